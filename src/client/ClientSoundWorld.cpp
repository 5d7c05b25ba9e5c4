// ClientSoundWorld -- the sound system's view of the client's game: the listener at the local player, entities' places from their mirrors, level frames from the world, the game's pause.
#include "client/ClientSoundWorld.h"

#include "client/ClientApp.h"
#include "client/ClientUi.h"
#include "client/EntityClient.h"
#include "client/GameClient.h"
#include "client/LocalPlayerLink.h"
#include "world/World.h"

namespace {

LocalPlayerLink* ClientSoundWorldLink()
{
    // Null unless the client app is active; each caller then falls back to the base SoundWorld
    // answer.
    return gClientApp && gClientApp->IsActive() ? gClientApp->GetLink() : nullptr;
}

// Level frames need the world and a level of its list.
bool ClientSoundWorldKnows(const SoundPos& position)
{
    // The level must be an index in [0, level count).
    return gWorld && position.level >= 0 && position.level < gWorld->GetLevelCount();
}

} // namespace

SoundPos ClientSoundWorld::GetListenerReference() const
{
    LocalPlayerLink* link = ClientSoundWorldLink();
    if (!link)
        return SoundWorld::GetListenerReference();
    // The listener is at the local player's ground point, at height 0.
    return ClientSoundPos(link->GetPosition());
}

SoundDelta ClientSoundWorld::DeltaTo(const SoundPos& from, const SoundPos& to) const
{
    // Both ends must be on known levels; otherwise the base world measures the delta.
    if (!ClientSoundWorldKnows(from) || !ClientSoundWorldKnows(to))
        return SoundWorld::DeltaTo(from, to);
    // The level-aware ground offset comes from WorldPos; height is a plain difference, to.z -
    // from.z.
    Vector2 delta = WorldPos{from.level, from.x, from.y, true}.DeltaTo(WorldPos{to.level, to.x, to.y, true});
    return {delta.x, delta.y, to.z - from.z};
}

void ClientSoundWorld::Normalize(SoundPos& position) const
{
    // A position on an unknown level is left unchanged.
    if (!ClientSoundWorldKnows(position))
        return;
    WorldPos at{position.level, position.x, position.y, true};
    at.Normalize();
    position.level = at.level;
    position.x = at.x;
    position.y = at.y;
}

bool ClientSoundWorld::FindEntityPosition(int32_t entity, SoundPos& out) const
{
    const EntityClient* mirror = gGameClient ? gGameClient->GetEntity(entity) : nullptr;
    if (!mirror)
        return false;
    // Only level, x and y come from the mirror; the caller's height in out.z is kept.
    out = SoundPos{mirror->position.level, mirror->position.x, mirror->position.y, out.z};
    return true;
}

int32_t ClientSoundWorld::GetLocalPlayerEntity() const
{
    LocalPlayerLink* link = ClientSoundWorldLink();
    // -1 when no game is active.
    return link ? link->GetEntityNumber() : -1;
}

bool ClientSoundWorld::IsPaused() const
{
    return gClientApp && gClientApp->IsActive() && gClientApp->IsPaused();
}

bool ClientSoundWorld::AreStreamsHeld() const
{
    const ClientUi* ui = gClientApp ? gClientApp->GetUi() : nullptr;
    return ui && ui->IsBusyCursorShown();
}
