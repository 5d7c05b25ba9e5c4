// EffectContext -- the client's services that live effects use: pause, entity look-ups, weather, camera, sound and level edges.
#pragma once

#include "core/Vector.h"
#include "resources/effects/EffectPos.h"

#include <cstdint>

class EffectHost;

// The client derives from this and hands it to the effect system. What every client must say
// (its weather, its camera and its level frames) is pure; the effect system's own stand-in
// while no client is installed is the WorldlessEffectContext below.
class EffectContext {
public:
    virtual ~EffectContext() = default;

    virtual bool IsPaused() { return false; }
    // Some menu shown over a pause still wants effects to move.
    virtual bool WantsAnimationWhilePaused() { return false; }
    // The entity the local player's record names as hidden (a first-person or camera entity).
    // No client of this game has either kind, so none is hidden: everyone's answer.
    virtual EffectHost* GetHiddenEntity() { return nullptr; }
    // The client entity of that number; null for -1 or an empty slot.
    virtual EffectHost* GetEntity(int32_t) { return nullptr; }
    // The client entity owned by the owner with that sub-id, or null.
    virtual EffectHost* FindEntityByOwner(EffectHost*, int32_t) { return nullptr; }

    // The weather factor of the area where the local player stands, and the weather's strength
    // and wind there (the wind not yet scaled by the area's factor).
    virtual float GetAreaWeatherFactor() = 0;
    virtual float GetWeatherStrength() = 0;
    virtual Vector2 GetWind() = 0;

    // The camera projection of a position (higher points stand higher on the screen).
    virtual Vector2 WorldToScreen(const EffectPos& position) = 0;
    // Plays a sound resource at the position when sound is on and a channel is free.
    virtual void PlaySound(int32_t, const EffectPos&) {}

    // The position moved by the vector, carried into the neighbouring level past an edge.
    virtual EffectPos Add(const EffectPos& position, const Vector3& offset) = 0;
    // The vector from one position to the other, the other taken into the first's level frame.
    virtual Vector3 Delta(const EffectPos& from, const EffectPos& to) = 0;
    // The position in the frame of the camera's level of the view being drawn.
    virtual Vector3 ToRenderSpace(const EffectPos& position, int32_t cameraLevel) = 0;
};

// What the effect system answers before a client is installed (and for the model views of a
// program without one): never paused, no entities, no weather, one level without edges, the
// ground seen from straight above.
class WorldlessEffectContext : public EffectContext {
public:
    float GetAreaWeatherFactor() override { return 0.0f; }
    float GetWeatherStrength() override { return 0.0f; }
    Vector2 GetWind() override { return {}; }
    Vector2 WorldToScreen(const EffectPos& position) override { return {position.point.x, position.point.y}; }
    EffectPos Add(const EffectPos& position, const Vector3& offset) override
    {
        return {position.level, position.point + offset};
    }
    Vector3 Delta(const EffectPos& from, const EffectPos& to) override { return to.point - from.point; }
    Vector3 ToRenderSpace(const EffectPos& position, int32_t) override { return position.point; }
};
