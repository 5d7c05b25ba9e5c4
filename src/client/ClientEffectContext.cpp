// ClientEffectContext -- what live effects ask of the game client: its entities by number and by owner, the weather at the player, the camera's projection and level, level edges, and sounds at a place.
#include "client/ClientEffectContext.h"

#include "audio/SoundSystem.h"
#include "client/ClientApp.h"
#include "client/ClientUi.h"
#include "client/EntityClient.h"
#include "client/GameClient.h"
#include "client/ScreenConversion.h"
#include "client/WeatherClient.h"
#include "render/Renderer.h"
#include "world/World.h"
#include "world/WorldPos3.h"

namespace {

// The model views' places (level -1) lie in no level of the world: they never cross an edge,
// or a mote left of a model's centre would be carried a level away.
WorldPos3 ClientEffectWorldPos(const EffectPos& position)
{
    bool inWorld = gWorld && position.level >= 0 && position.level < gWorld->GetLevelCount();
    return {position.level, position.point.x, position.point.y, position.point.z, inWorld};
}

} // namespace

bool ClientEffectContext::IsPaused()
{
    return Client::IsPaused();
}

bool ClientEffectContext::WantsAnimationWhilePaused()
{
    return gClientApp && gClientApp->GetUi() && gClientApp->GetUi()->WantsEffectsWhilePaused();
}

EffectHost* ClientEffectContext::GetEntity(int32_t number)
{
    EntityClient* entity = gGameClient ? gGameClient->GetEntity(number) : nullptr;
    return entity ? &entity->GetEffectHost() : nullptr;
}

EffectHost* ClientEffectContext::FindEntityByOwner(EffectHost* owner, int32_t subId)
{
    // Every host the client hands out is an entity's own.
    auto* ownerHost = dynamic_cast<EntityEffectHost*>(owner);
    EntityClient* found =
        ownerHost && gGameClient ? gGameClient->FindEntityByOwner(&ownerHost->GetEntity(), subId) : nullptr;
    return found ? &found->GetEffectHost() : nullptr;
}

void ClientEffectContext::PlaySound(int32_t sound, const EffectPos& position)
{
    if (sound == -1 || !gSoundSystem || !gSoundSystem->IsInitialised())
        return;
    SoundPos where{position.level, position.point.x, position.point.y, position.point.z};
    gSoundSystem->PlayOwnedSound(sound, where, -1, 0, false, 0.0f, 0.0f);
}

float ClientEffectContext::GetAreaWeatherFactor()
{
    return WeatherClient::GetPlayerAreaWeatherMult();
}

float ClientEffectContext::GetWeatherStrength()
{
    return gGameClient ? gGameClient->GetWeather().intensity : 0.0f;
}

Vector2 ClientEffectContext::GetWind()
{
    if (!gGameClient)
        return {};
    const WeatherClient& weather = gGameClient->GetWeather();
    return {weather.windX, weather.windY};
}

Vector2 ClientEffectContext::WorldToScreen(const EffectPos& position)
{
    return Client::WorldToScreenRaised(WorldPos{position.level, position.point.x, position.point.y},
                                       position.point.z);
}

EffectPos ClientEffectContext::Add(const EffectPos& position, const Vector3& offset)
{
    WorldPos3 moved = ClientEffectWorldPos(position).Add(offset);
    return {moved.level, {moved.x, moved.y, moved.z}};
}

Vector3 ClientEffectContext::Delta(const EffectPos& from, const EffectPos& to)
{
    return ClientEffectWorldPos(from).DeltaTo(ClientEffectWorldPos(to));
}

Vector3 ClientEffectContext::ToRenderSpace(const EffectPos& position, int32_t cameraLevel)
{
    return Renderer::ToCameraLevel(cameraLevel, ClientEffectWorldPos(position));
}
