// Covenant -- storing an offer that waits for its answer, the members' stats recomputed, and where members stand and rise.
#include "covenants/Covenant.h"

#include "core/DebugSystem.h"
#include "covenants/CovenantHost.h"
#include "entities/Actor.h"
#include "entities/GameServices.h"
#include "entities/Player.h"
#include "rules/RulesEnums.h"
#include "rules/items/ItemBase.h"

namespace {

// Rings searched around the home when a member is placed near it, and around the chosen base when
// a member respawns.
constexpr int32_t kCovenantPlacementHomeRings = 4;
constexpr int32_t kCovenantPlacementRespawnRings = 5;

// A free spot for the entity on the first ring around the centre that has one, neighbouring
// levels allowed; the centre itself when none does.
WorldPos CovenantPlacementSpotNear(const WorldPos& centre, const Entity* entity, int32_t rings)
{
    // The result starts as the centre, so without gGameServices the centre itself comes back.
    WorldPos spot = centre;
    SpawnSearch search;
    search.entity = entity;
    search.otherLevels = true;
    if (gGameServices)
        gGameServices->FindSpawnPosition(centre, rings, search, true, spot);
    return spot;
}

} // namespace

// An index outside 0..kMaxCovenants-1 only logs a warning and stores nothing. Goods gets one item
// per offer entry, in entry order; interval, total and remaining all start at the interval, and
// resendsLeft at kResends.
void Covenant::StorePendingOffer(const Offer& offer, int32_t other, float interval)
{
    if (other < 0 || other >= kMaxCovenants) {
        DebugSystem::Print(kPrintWarning, "Covenant %d: no pending offer toward covenant %d\n", index, other);
        return;
    }
    // Any earlier offer to the same covenant is withdrawn before the new one takes its slot.
    ClearOfferTo(other, false);
    PendingOffer& pending = pendingOffers[static_cast<size_t>(other)];
    pending.offer = offer;
    for (const OfferEntry& entry : offer.entries)
        pending.goods.emplace_back(FindOfferedItem(entry, other));
    pending.interval = pending.total = pending.remaining = interval;
    pending.running = true;
    pending.resendsLeft = PendingOffer::kResends;
}

// The entity passed as except, if any, is left out; the leader is recomputed only when it is a
// Sentient.
void Covenant::RecalculateMemberStats(const Entity* except)
{
    for (int32_t slot = 0; slot < GetRecruitSlots(); ++slot)
        if (Actor* actor = GetRecruitActor(slot); actor && actor != except)
            actor->RecalculateStats(false);
    if (auto* player = dynamic_cast<Sentient*>(GetPlayer()); player && player != except)
        player->RecalculateStats(false);
}

WorldPos Covenant::FindSpotNearHome(const Entity* entity) const
{
    return CovenantPlacementSpotNear(GetHomePosition(), entity, kCovenantPlacementHomeRings);
}

WorldPos Covenant::GetResurrectPosition(const Sentient& member) const
{
    // Only actors get the respawn rules; any other member comes back at the home position itself,
    // with no free-spot search.
    const auto* actor = dynamic_cast<const Actor*>(&member);
    return actor ? GetRespawnPosition(*actor) : GetHomePosition();
}

WorldPos Covenant::GetRespawnPosition(const Actor& actor) const
{
    WorldPos base;
    const auto* player = dynamic_cast<const Player*>(GetLeader());
    // The base is chosen in this order: a recruit raiding the target under a Raid treaty starts at
    // the spawn point near home; a member of the leader's party starts at its own home position
    // while the leader lives or has no health at all; any other uses a free spot within four rings
    // of home. A five-ring search around that base gives the result.
    if (targetCovenant != -1 && HasRelation(targetCovenant) &&
        GetTreatyState(targetCovenant) == CovenantTreaty::Raid && IsRecruitRaiding(actor))
        base = GetSpawnPointNearHome();
    else if (player && player->IsInParty(&actor) && (player->maxHealth <= 0 || player->health > 0))
        base = actor.homePosition;
    else
        base = FindSpotNearHome(&actor);
    return CovenantPlacementSpotNear(base, &actor, kCovenantPlacementRespawnRings);
}
