// ClientEffectContext -- what live effects ask of the game client: its entities by number and by owner, the weather at the player, the camera's projection and level, level edges, and sounds at a place.
#pragma once

#include "resources/effects/EffectContext.h"

// The game client hands it to the effect system while it exists.
class ClientEffectContext : public EffectContext {
public:
    // The client's pause; a shown menu that wants its effects or models alive keeps them moving.
    bool IsPaused() override;
    bool WantsAnimationWhilePaused() override;
    EffectHost* GetEntity(int32_t number) override;
    // The entity hanging on the owner at the owner's attach point subId.
    EffectHost* FindEntityByOwner(EffectHost* owner, int32_t subId) override;
    void PlaySound(int32_t sound, const EffectPos& position) override;
    // The weather client's: the area's factor where the player stands, the rain and the wind.
    float GetAreaWeatherFactor() override;
    float GetWeatherStrength() override;
    Vector2 GetWind() override;
    // The client's own projection, as its clicks and overlays place things.
    Vector2 WorldToScreen(const EffectPos& position) override;
    // Across level edges as the world's positions go; drawn in the frame of the camera's level,
    // as the models are, so that an effect on an entity across an edge stays on it.
    EffectPos Add(const EffectPos& position, const Vector3& offset) override;
    Vector3 Delta(const EffectPos& from, const EffectPos& to) override;
    Vector3 ToRenderSpace(const EffectPos& position, int32_t cameraLevel) override;
};
