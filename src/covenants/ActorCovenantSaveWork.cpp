// ActorCovenant -- the rival's work in the world save: what it was doing, its timers, the raid it leads, where its recruits stood and the offers it waits on.
#include "covenants/ActorCovenant.h"

#include "core/DebugSystem.h"
#include "core/MessageBuffer.h"
#include "covenants/CovenantHost.h"
#include "covenants/Recruit.h"
#include "entities/Actor.h"
#include "entities/GameServices.h"
#include "entities/Item.h"
#include "world/World.h"

#include <algorithm>
#include <cmath>

namespace {

// A pending offer's record: the other's index, the type, the flag and the entry count, then the
// entries and its resend state of seven words.
constexpr size_t kActorCovenantOfferBytes = 4 * 4;
// Each offer entry is three words, side, kind and value, and ReadPendingOffers passes this as the
// fewest bytes one entry can take when it reads an entry count.
constexpr size_t kActorCovenantEntryBytes = 4 * 3;
// A recruit slot holds at least its presence word.
constexpr size_t kActorCovenantSlotBytes = 4;

// Accepts a covenant index from -1 up to kMaxCovenants - 1, with -1 standing for no covenant; the
// raid target, the raid partner and the adventure partner read from a save are all checked with
// it.
bool ActorCovenantIsIndexOrNone(int32_t value)
{
    return value >= -1 && value < kMaxCovenants;
}

// A place on a level of this world with a number for each coordinate.
bool ActorCovenantIsPlace(const WorldPos& place)
{
    // PlaceSavedRecruit uses this to choose between a recruit's saved position and the spot found
    // near home: the place must name a level that exists in the current world, and both
    // coordinates must be finite.
    return gWorld && gWorld->GetLevel(place.level) && std::isfinite(place.x) && std::isfinite(place.y);
}

} // namespace

// ReadWork reads these fields in exactly this order, so any field added or moved here must change
// there too. The timer and covenant counts go into the stream so that a reader built with
// different sizes rejects the save instead of misreading it.
void ActorCovenant::WriteWork(MessageBuffer& buffer) const
{
    buffer.WriteInt(activity);
    buffer.WriteInt(cachedActivity);
    buffer.WriteInt(kTimerCount);
    for (const RandomTimer& timer : timerSet)
        timer.Write(buffer);
    buffer.WriteTimeStamp(alertUntil);
    buffer.WriteTimeStamp(nextThinkTime);
    buffer.WriteFloat(lastHealthRatio);
    buffer.WriteFloat(recentDamage);
    buffer.WriteInt(kMaxCovenants);
    for (float damage : damageFrom)
        buffer.WriteFloat(damage);
    buffer.WriteBool(hasRallyPoint);
    WriteWorldPos(buffer, rallyPoint);
    buffer.WriteBool(raidUnderWay);
    buffer.WriteInt(targetCovenant);
    buffer.WriteTimeStamp(raidStart);
    buffer.WriteTimeStamp(lastRaidEnd);
    buffer.WriteInt(sharedRaidPartner);
    buffer.WriteFloat(sharedRaidTargetDamage);
    buffer.WriteFloat(sharedRaidPartnerDamage);
    buffer.WriteInt(adventurePartner);
    buffer.WriteInt(kMaxCovenants);
    for (int32_t xp : sharedAdventureXp)
        buffer.WriteInt(xp);
    buffer.WriteInt(buyWalkBag);
    buffer.WriteInt(buyWalkSlot);
    // ReadWorkRecruits rejects a count above GetRecruitSlots(). Each slot then starts with a
    // presence flag, and only present slots carry their fields.
    buffer.WriteInt(GetRecruitSlots());
    for (const auto& recruit : recruits) {
        buffer.WriteBool(recruit != nullptr);
        if (!recruit)
            continue;
        buffer.WriteBool(recruit->outWithParty);
        buffer.WriteInt(recruit->assignedLevel);
        buffer.WriteInt(recruit->winStreak);
        buffer.WriteInt(recruit->lossStreak);
        // A fallen covenant's members do not stand again: they have no place to come back to.
        const Actor* actor = eliminated ? nullptr : recruit->GetActor();
        // This flag tells the reader whether a position follows, so a fallen covenant's recruits,
        // or recruits with no creature, are written without one.
        buffer.WriteBool(actor != nullptr);
        if (actor)
            WriteWorldPos(buffer, actor->position);
    }
    WritePendingOffers(buffer);
}

// Writes only the offers that have entries, because an empty entry list means there is no offer to
// that covenant. Each record carries the other covenant's index, so the reader can put it back in
// the same slot.
void ActorCovenant::WritePendingOffers(MessageBuffer& buffer) const
{
    // The count must equal the number of records the loop below writes. Both use the same
    // empty-entries test.
    int32_t count = 0;
    for (const PendingOffer& pending : pendingOffers)
        count += pending.offer.entries.empty() ? 0 : 1;
    buffer.WriteInt(count);
    for (int32_t other = 0; other < kMaxCovenants; ++other) {
        const PendingOffer& pending = pendingOffers[static_cast<size_t>(other)];
        if (pending.offer.entries.empty())
            continue;
        buffer.WriteInt(other);
        buffer.WriteInt(pending.offer.type);
        buffer.WriteBool(pending.offer.itemsOnly);
        buffer.WriteInt(static_cast<int32_t>(pending.offer.entries.size()));
        for (const OfferEntry& entry : pending.offer.entries) {
            buffer.WriteInt(entry.side);
            buffer.WriteInt(entry.kind);
            buffer.WriteInt(entry.value);
        }
        buffer.WriteFloat(pending.interval);
        buffer.WriteBool(pending.running);
        buffer.WriteBool(pending.open);
        buffer.WriteFloat(pending.minimum);
        buffer.WriteFloat(pending.maximum);
        buffer.WriteFloat(pending.total);
        buffer.WriteFloat(pending.remaining);
        buffer.WriteInt(pending.resendsLeft);
    }
}

// Fields are assigned as they are read, so a false return can leave this covenant partly
// overwritten. Timers go into savedTimers rather than the live ones, and workRead is set only when
// everything has been read, which PlaceSaved checks before it uses them.
bool ActorCovenant::ReadWork(MessageBuffer& buffer)
{
    int32_t readActivity = buffer.ReadInt();
    int32_t readWish = buffer.ReadInt();
    int32_t timers = buffer.ReadInt();
    // The second word is checked against the wish range WishStay..WishSiege, not the activity
    // range, before it is stored in cachedActivity.
    if (buffer.Overrun() || readActivity < Ready || readActivity > AdventuringWithCovenant || readWish < WishStay ||
        readWish > WishSiege || timers != kTimerCount)
        return false;
    activity = readActivity;
    cachedActivity = readWish;
    // The saved timers wait here because PlaceSaved calls SetUpTimers first and only then copies
    // these values over the live timers.
    for (RandomTimer& timer : savedTimers)
        if (!timer.Read(buffer) || timer.remaining < 0.0f || timer.total < 0.0f)
            return false;
    if (!buffer.ReadFiniteTimeStamp(alertUntil) || !buffer.ReadFiniteTimeStamp(nextThinkTime))
        return false;
    lastHealthRatio = buffer.ReadFloat();
    recentDamage = buffer.ReadFloat();
    int32_t count = 0;
    if (buffer.Overrun() || !std::isfinite(lastHealthRatio) || !std::isfinite(recentDamage) ||
        !buffer.ReadCount(count, sizeof(float)) || count != kMaxCovenants)
        return false;
    for (float& damage : damageFrom)
        if (damage = buffer.ReadFloat(); !std::isfinite(damage))
            return false;
    hasRallyPoint = buffer.ReadBool();
    // The rally point is always read, whatever hasRallyPoint says, to match the writer.
    if (buffer.Overrun() || !ReadWorldPos(buffer, rallyPoint) || !ReadRaid(buffer))
        return false;
    adventurePartner = buffer.ReadInt();
    if (buffer.Overrun() || !ActorCovenantIsIndexOrNone(adventurePartner) ||
        !buffer.ReadCount(count, sizeof(int32_t)) || count != kMaxCovenants)
        return false;
    for (int32_t& xp : sharedAdventureXp)
        xp = buffer.ReadInt();
    buyWalkBag = buffer.ReadInt();
    buyWalkSlot = buffer.ReadInt();
    // Recruit work comes before the offers, in the same order WriteWork emits them.
    if (buffer.Overrun() || !ReadWorkRecruits(buffer) || !ReadPendingOffers(buffer))
        return false;
    // This flag is the only thing that lets PlaceSaved restore the saved timers and reopen a raid
    // gate.
    workRead = true;
    return true;
}

// Reads the raid block in writer order. Both covenant indices must be -1 or valid, the time stamps
// must be finite and the shared damages must be finite.
bool ActorCovenant::ReadRaid(MessageBuffer& buffer)
{
    raidUnderWay = buffer.ReadBool();
    targetCovenant = buffer.ReadInt();
    if (buffer.Overrun() || !ActorCovenantIsIndexOrNone(targetCovenant) ||
        !buffer.ReadFiniteTimeStamp(raidStart) || !buffer.ReadFiniteTimeStamp(lastRaidEnd))
        return false;
    sharedRaidPartner = buffer.ReadInt();
    sharedRaidTargetDamage = buffer.ReadFloat();
    sharedRaidPartnerDamage = buffer.ReadFloat();
    return !buffer.Overrun() && ActorCovenantIsIndexOrNone(sharedRaidPartner) &&
           std::isfinite(sharedRaidTargetDamage) && std::isfinite(sharedRaidPartnerDamage);
}

// The recruit records must already be loaded, because each saved slot's presence flag has to match
// them. A count below the slot total leaves the later slots' fields as they were.
bool ActorCovenant::ReadWorkRecruits(MessageBuffer& buffer)
{
    int32_t count = 0;
    if (!buffer.ReadCount(count, kActorCovenantSlotBytes) || count > GetRecruitSlots())
        return false;
    // Refilled on every read so no place from an earlier load is left behind. A slot saved without
    // standing keeps a default WorldPos.
    savedPlaces.assign(recruits.size(), WorldPos{});
    for (int32_t slot = 0; slot < count; ++slot) {
        Recruit* recruit = recruits[static_cast<size_t>(slot)].get();
        bool present = buffer.ReadBool();
        // The slots' work follows their records: a slot that differs is not this covenant's.
        if (buffer.Overrun() || present != (recruit != nullptr))
            return false;
        if (!recruit)
            continue;
        recruit->outWithParty = buffer.ReadBool();
        recruit->assignedLevel = buffer.ReadInt();
        recruit->winStreak = buffer.ReadInt();
        recruit->lossStreak = buffer.ReadInt();
        bool standing = buffer.ReadBool();
        WorldPos& place = savedPlaces[static_cast<size_t>(slot)];
        // assignedLevel may be -1, but both streaks must be zero or more.
        if (buffer.Overrun() || recruit->assignedLevel < -1 || recruit->winStreak < 0 || recruit->lossStreak < 0 ||
            (standing && !ReadWorldPos(buffer, place)))
            return false;
    }
    return true;
}

// Every offer slot is cleared first, so only offers in the save survive. A record is rejected if
// its index is out of range, its type falls outside Trade..Preview, it has no entries or too many,
// or any time value is negative or not finite.
bool ActorCovenant::ReadPendingOffers(MessageBuffer& buffer)
{
    int32_t count = 0;
    // There is at most one offer per other covenant, so a count above kMaxCovenants cannot be
    // right.
    if (!buffer.ReadCount(count, kActorCovenantOfferBytes) || count > kMaxCovenants)
        return false;
    for (PendingOffer& pending : pendingOffers)
        pending = PendingOffer{};
    for (int32_t i = 0; i < count; ++i) {
        int32_t other = buffer.ReadInt();
        Offer offer;
        offer.type = buffer.ReadInt();
        offer.itemsOnly = buffer.ReadBool();
        int32_t entries = 0;
        if (buffer.Overrun() || other < 0 || other >= kMaxCovenants || offer.type < TradeOfferType::Trade ||
            offer.type > TradeOfferType::Preview || !buffer.ReadCount(entries, kActorCovenantEntryBytes) ||
            entries < 1 || entries > Offer::kMaxEntries)
            return false;
        for (int32_t e = 0; e < entries; ++e) {
            OfferEntry entry;
            entry.side = buffer.ReadInt();
            entry.kind = buffer.ReadInt();
            entry.value = buffer.ReadInt();
            if (buffer.Overrun() || entry.side < 0 || entry.side > Offer::kMaxSide ||
                entry.kind < TradeOfferKind::kFirst || entry.kind > TradeOfferKind::kLast)
                return false;
            offer.entries.push_back(entry);
        }
        PendingOffer& pending = pendingOffers[static_cast<size_t>(other)];
        // A second record for the same covenant fails the whole read, not just that record.
        if (!pending.offer.entries.empty())
            return false;
        pending.offer = std::move(offer);
        pending.interval = buffer.ReadFloat();
        pending.running = buffer.ReadBool();
        pending.open = buffer.ReadBool();
        pending.minimum = buffer.ReadFloat();
        pending.maximum = buffer.ReadFloat();
        pending.total = buffer.ReadFloat();
        pending.remaining = buffer.ReadFloat();
        pending.resendsLeft = buffer.ReadInt();
        for (float value : {pending.interval, pending.minimum, pending.maximum, pending.total, pending.remaining})
            if (!std::isfinite(value) || value < 0.0f)
                return false;
        if (buffer.Overrun() || pending.resendsLeft < 0)
            return false;
        // Clamping runs only after every value has been checked, so it works on finite,
        // non-negative numbers.
        ClampSavedOfferTime(other);
    }
    return true;
}

// An offer waits at most its resends' minutes: a longer wait from a save would overflow the
// seconds its player is told and keep the offer from ever lapsing.
void ActorCovenant::ClampSavedOfferTime(int32_t other)
{
    PendingOffer& pending = pendingOffers[static_cast<size_t>(other)];
    // The interval is clamped first, so total and remaining are compared against the clamped
    // value. For example, with a limit of 30, an interval of 45, a total of 40 and a remaining of
    // 10, the result is interval 30, total 30 and remaining 10.
    if (pending.interval <= kOfferResendSeconds && pending.total <= pending.interval &&
        pending.remaining <= pending.interval && pending.resendsLeft <= PendingOffer::kResends)
        return;
    DebugSystem::Print(kPrintWarning, "Covenant %s: its saved offer to covenant %d waits longer than an offer may; "
                                      "it waits the longest an offer may\n",
                       GetName().c_str(), other);
    pending.interval = std::min(pending.interval, kOfferResendSeconds);
    pending.total = std::min(pending.total, pending.interval);
    pending.remaining = std::min(pending.remaining, pending.interval);
    pending.resendsLeft = std::min(pending.resendsLeft, PendingOffer::kResends);
}

// Every offer is rebound to its goods. If the other covenant is not in the host yet, or there is
// no host, the offer is kept with awaitsJoin set, whatever was found. Otherwise it is dropped when
// goods are missing. An offer to this covenant's own index always ends with held false and is
// dropped.
void ActorCovenant::TakeBackPendingOffers()
{
    for (int32_t other = 0; other < kMaxCovenants; ++other) {
        PendingOffer& pending = pendingOffers[static_cast<size_t>(other)];
        if (pending.offer.entries.empty())
            continue;
        bool held = other != index && FindOfferedGoodsAgain(other);
        // Goods of a covenant not yet in the game (the player's, before it joins) are found once it
        // is, and the offer is made to it again then.
        if (other != index && !(gCovenantHost && gCovenantHost->GetCovenant(other)))
            pending.awaitsJoin = true;
        else if (!held)
            DropSavedOffer(other);
    }
}

// Builds pending.goods in step with the entries, one pointer each, and leaves it null where
// nothing is found. Only a missing item for an Item entry makes the result false.
bool ActorCovenant::FindOfferedGoodsAgain(int32_t other)
{
    PendingOffer& pending = pendingOffers[static_cast<size_t>(other)];
    pending.goods.clear();
    bool held = true;
    for (const OfferEntry& entry : pending.offer.entries) {
        ItemBase* goods = FindOfferedItem(entry, other);
        held = held && (entry.kind != TradeOfferKind::Item || goods);
        pending.goods.emplace_back(goods);
    }
    return held;
}

void ActorCovenant::DropSavedOffer(int32_t other)
{
    DebugSystem::Print(kPrintWarning, "Covenant %s: its saved offer to covenant %d names what is not there; it is dropped\n",
                       GetName().c_str(), other);
    // Resetting the whole record empties its entries, which every other method reads as no offer.
    pendingOffers[static_cast<size_t>(other)] = PendingOffer{};
}

void ActorCovenant::PlaceSavedRecruit(Recruit& recruit, const WorldPos& place)
{
    // The covenant index is set before Spawn, so the new creature is made for this covenant.
    recruit.covenantIndex = index;
    Actor* actor = recruit.Spawn(this, true);
    if (!actor)
        return;
    WorldPos home = FindSpotNearHome(actor);
    // The home spot is always computed and kept as homePosition, even when the saved place is
    // used.
    actor->SetPosition(ActorCovenantIsPlace(place) ? place : home);
    actor->homePosition = home;
    // A refused creature is gone; its record stays, to be spawned again later.
    if (!gGameServices || gGameServices->AddEntity(actor) == -1) {
        // The record lets go of the creature before it is deleted, so it never points at freed
        // memory.
        recruit.SetActor(nullptr, true);
        delete actor;
    }
}

// Rebuilds the covenant in a fixed order: home, relics, guards, recruits, then the party, bonuses,
// lifestone health and timers. Saved timer values and the raid gate are restored only if ReadWork
// completed.
void ActorCovenant::PlaceSaved()
{
    WorldPos where;
    where.level = homeLevel;
    where.x = homeX;
    where.y = homeY;
    MakeHome(where);
    // Only house slots holding an Item are handled. Relic slots run from kFirstRelicSlot to
    // kHouseSlots, and guard slots run from 0 to kGuardSlots.
    for (int32_t slot = kFirstRelicSlot; slot < kHouseSlots; ++slot)
        if (auto* relic = dynamic_cast<Item*>(GetHouseItem(slot)))
            PlaceRelic(relic, slot);
    for (int32_t slot = 0; slot < kGuardSlots; ++slot) {
        auto* guard = dynamic_cast<Item*>(GetHouseItem(slot));
        if (guard && !guard->IsGuardFallen())
            SpawnGuard(guard, slot);
    }
    for (size_t slot = 0; slot < recruits.size(); ++slot)
        if (recruits[slot] && !eliminated)
            PlaceSavedRecruit(*recruits[slot], slot < savedPlaces.size() ? savedPlaces[slot] : WorldPos{});
    // Those out with the party follow its leader again.
    Recruit* leader = FindLeaderRecruit();
    // Followers are attached only when the leader has a creature, and the leader is never added as
    // its own companion.
    Actor* head = leader ? leader->GetActor() : nullptr;
    for (const auto& recruit : recruits)
        if (Actor* follower = recruit && recruit->outWithParty ? recruit->GetActor() : nullptr;
            head && follower && follower != head)
            head->AddCompanion(follower, GetRecruitSlots() + 1);
    RecomputeBonuses();
    // As it stood: a fallen covenant's lifestone keeps the health its members gave it.
    SetHomeMaxHealth(savedHomeMaxHealth);
    // These are set after RecomputeBonuses, so the saved values are the last written. Health is
    // capped at the saved maximum.
    SetHomeHealth(std::min(savedHomeHealth, savedHomeMaxHealth));
    SetUpTimers();
    if (!workRead)
        return;
    // Only the running state, bounds, total and remaining are copied, so any other field of each
    // live timer stays as SetUpTimers made it.
    for (int32_t id = 0; id < kTimerCount; ++id) {
        RandomTimer& timer = Timer(id);
        const RandomTimer& saved = savedTimers[static_cast<size_t>(id)];
        timer.running = saved.running;
        timer.minimum = saved.minimum;
        timer.maximum = saved.maximum;
        timer.total = saved.total;
        timer.remaining = saved.remaining;
    }
    // A gate is rebuilt only for a raid still under way, and never for a fallen covenant.
    if (raidUnderWay && !eliminated)
        MakeRaidGate();
}
