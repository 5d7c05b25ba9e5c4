// Covenant -- a covenant of the world host as the game runs it: construction, the home, the plain virtual answers, offers and the record of the game update.
#include "covenants/Covenant.h"

#include "core/MessageBuffer.h"
#include "covenants/CovenantHost.h"
#include "covenants/Recruit.h"
#include "entities/Actor.h"
#include "entities/Entity.h"
#include "entities/Inventory.h"
#include "entities/Item.h"
#include "rules/RulesEnums.h"
#include "rules/covenants/CovenantDefinition.h"

// The guards and relic displays start as one empty safe pointer per slot. Every multiplier starts
// at 1.0, so a multiplier no rule has set leaves the value it scales unchanged.
Covenant::Covenant() : guards(kGuardSlots), relicDisplays(kRelicSlots), multipliers(kMultiplierCount, 1.0f)
{
    inventory = std::make_unique<Inventory>();
}

// The records go first: each schedules its attached actor's removal while the game still runs.
Covenant::~Covenant()
{
    // The records are cleared in the body, so they are destroyed before the other members and the
    // base classes. Left to the implicit order, the recruits vector would outlive the members
    // declared after it.
    recruits.clear();
}

// ---- The home ----------------------------------------------------------------------------------

void Covenant::SetHomeHealth(int32_t health)
{
    if (Entity* lifestone = GetHomeEntity())
        lifestone->health = health;
}

int32_t Covenant::GetHomeHealth() const
{
    const Entity* lifestone = GetHomeEntity();
    return lifestone ? lifestone->health : 0;
}

void Covenant::SetHomeMaxHealth(int32_t maxHealth)
{
    Entity* lifestone = GetHomeEntity();
    if (!lifestone)
        return;
    lifestone->maxHealth = maxHealth;
    // Lowering the maximum pulls health down with it: health 80 under a new maximum of 60 becomes
    // 60. Raising the maximum leaves health where it was.
    lifestone->health = std::min(lifestone->health, maxHealth);
}

int32_t Covenant::GetHomeMaxHealth() const
{
    const Entity* lifestone = GetHomeEntity();
    return lifestone ? lifestone->maxHealth : 0;
}

WorldPos Covenant::GetHomePosition() const
{
    // The position comes from the stored homeLevel, homeX and homeY, not from the entity, so it
    // still answers after the home entity is gone.
    WorldPos where;
    where.level = homeLevel;
    where.x = homeX;
    where.y = homeY;
    return where;
}

Entity* Covenant::GetHomeEntity() const
{
    // Every home getter and setter goes through here, so a deleted home reads as null and they
    // fall back to 0 or do nothing.
    return home.GetAs<Entity>();
}

int32_t Covenant::GetHomeStat(int32_t stat) const
{
    if (stat == CharacterStat::Armor)
        return GetBestMemberValue(kBestArmor);
    if (stat == CharacterStat::Defense)
        return GetBestMemberValue(kBestDefense);
    // Resistances map onto consecutive best-member places: stat ResistancePhysical+2 reads place
    // kBestResistance+2, which is 5. Regeneration (place 0) is never reached from here.
    if (stat >= CharacterStat::ResistancePhysical && stat <= CharacterStat::ResistanceMagic)
        return GetBestMemberValue(kBestResistance + stat - CharacterStat::ResistancePhysical);
    return 0;
}

// ---- The game ----------------------------------------------------------------------------------

const CovenantBase* Covenant::GetPartner(int32_t other) const
{
    // Without a host there are no partners, and the game time below is a default TimeStamp.
    return gCovenantHost ? gCovenantHost->GetCovenant(other) : nullptr;
}

TimeStamp Covenant::GetGameTime() const
{
    return gCovenantHost ? gCovenantHost->GetGameClock() : TimeStamp{};
}

bool Covenant::IsRaiding() const
{
    // A targetCovenant of -1 means no target, so the treaty lookup is skipped.
    return targetCovenant != -1 && GetTreatyState(targetCovenant) == CovenantTreaty::Raid;
}

bool Covenant::IsBeingRaidedExcept(const Covenant* except) const
{
    if (!gCovenantHost)
        return false;
    for (int32_t i = 0; i < gCovenantHost->GetCovenantCount(); ++i) {
        const Covenant* other = gCovenantHost->GetCovenant(i);
        // The treaty checked is this covenant's toward the other, not the other's toward this one.
        // Null entries, the excluded covenant and this covenant itself never count.
        if (other && other != except && other != this && other->targetCovenant == index &&
            GetTreatyState(i) == CovenantTreaty::Raid)
            return true;
    }
    return false;
}

// ---- Plain answers -----------------------------------------------------------------------------

void Covenant::UpdatePeopleStatistic()
{
    // The base kind has no people to count and stores 0; the kinds override this to sum their
    // recruits.
    statistics.Set(CovenantStat::People, 0);
}

void Covenant::UpdateItemsStatistic()
{
    statistics.Set(CovenantStat::Items, 0);
}

Item* Covenant::GetInventoryItem(int32_t bag, int32_t slot) const
{
    // The dynamic_cast turns any stored ItemBase that is not an Item into null here, while
    // GetStoredItem still returns it.
    return inventory ? dynamic_cast<Item*>(inventory->GetItem(bag, slot)) : nullptr;
}

void Covenant::DeleteInventoryItem(int32_t bag, int32_t slot)
{
    if (inventory)
        inventory->DeleteAt(bag, slot);
}

InventoryBag* Covenant::GetInventoryBag(int32_t bag) const
{
    return inventory ? inventory->GetBag(bag) : nullptr;
}

void Covenant::CountRaidParty(int32_t& alive, int32_t& fallen) const
{
    alive = 0;
    fallen = 0;
}

float Covenant::GetFloatStat(int32_t m) const
{
    // An index from a caller's table must not read past the multipliers.
    return m >= 0 && m < kMultiplierCount ? multipliers[static_cast<size_t>(m)] : 1.0f;
}

float Covenant::GetRelationForPeaceTreaty(const Covenant&) const
{
    const CovenantDefinition* own = GetDefinition();
    // The answer depends only on this covenant's definition and difficulty, never on the covenant
    // passed in.
    return own ? own->GetRelationForPeaceTreaty(GetDifficultyLevel()) : 0.0f;
}

float Covenant::GetTreatyCancelChange(int32_t treaty) const
{
    const CovenantDefinition* own = GetDefinition();
    return own ? own->GetRelationChangeCancelledTreaty(treaty) : 0.0f;
}

void Covenant::SendOffer(Covenant& to, const Offer& offer)
{
    // An empty offer is not sent, because ReceiveOffer reads an empty offer as withdrawing the
    // last one.
    if (!offer.entries.empty())
        to.ReceiveOffer(*this, offer);
}

ItemBase* Covenant::GetStoredItem(int32_t bag, int32_t slot) const
{
    return inventory ? inventory->GetItem(bag, slot) : nullptr;
}

std::unique_ptr<ItemBase> Covenant::RemoveStoredItem(int32_t bag, int32_t slot)
{
    return inventory ? inventory->RemoveAt(bag, slot) : nullptr;
}

bool Covenant::GiveStoredItem(std::unique_ptr<ItemBase>& item, int32_t bag)
{
    return inventory && inventory->AddItem(item, bag);
}

void Covenant::ForgetCovenant(const Covenant& other)
{
    // Every slot is visited, including empty ones; a slot without an actor is skipped.
    for (int32_t slot = 0; slot < GetRecruitSlots(); ++slot)
        if (Actor* actor = GetRecruitActor(slot))
            actor->RemoveCovenantFromHateList(&other);
}

void Covenant::ResetThinkTimer()
{
    // The delay counts from the game clock, or from a default TimeStamp when there is no host. The
    // sum is normalized before IsThinkDelayed compares against it.
    nextThinkTime = GetGameTime();
    nextThinkTime.seconds += kThinkDelaySeconds;
    nextThinkTime.Normalize();
}

WorldPos Covenant::GetRallyPoint() const
{
    WorldPos point;
    // Level -1 marks the absence of a rally point, matching HasRallyPoint answering false here.
    point.level = -1;
    return point;
}

// ---- Offers ------------------------------------------------------------------------------------

const PendingOffer* Covenant::GetPendingOfferRecord(int32_t other) const
{
    // The pointer refers into the fixed array, so it stays valid as long as this covenant does. An
    // index outside 0..kMaxCovenants-1 gives null.
    return other >= 0 && other < kMaxCovenants ? &pendingOffers[static_cast<size_t>(other)] : nullptr;
}

ItemBase* Covenant::FindOfferedItem(const OfferEntry& entry, int32_t other) const
{
    // Side 0 means this covenant gives the item; any other side means the covenant of the index,
    // looked up through the host.
    const Covenant* giver = entry.side == 0 ? this : (gCovenantHost ? gCovenantHost->GetCovenant(other) : nullptr);
    if (entry.kind != TradeOfferKind::Item || !giver)
        return nullptr;
    // The value is split through uint32_t so the high half shifts in as zeros. For example, value
    // 0x00030002 gives bag 2 and slot 3, and value -1 gives bag 65535 and slot 65535.
    auto bag = static_cast<int32_t>(static_cast<uint32_t>(entry.value) & 0xFFFFu);
    auto slot = static_cast<int32_t>(static_cast<uint32_t>(entry.value) >> 16);
    return giver->GetStoredItem(bag, slot);
}

bool Covenant::HoldsOfferedGoods(int32_t other, int32_t side) const
{
    const PendingOffer* pending = GetPendingOfferRecord(other);
    // Stored goods must line up one-to-one with the offer's entries; a size mismatch, or no record
    // at all, answers false.
    if (!pending || pending->goods.size() != pending->offer.entries.size())
        return false;
    for (size_t i = 0; i < pending->goods.size(); ++i) {
        const OfferEntry& entry = pending->offer.entries[i];
        // Only item entries of the asked side are checked, and every nonzero side counts as the
        // same side. A missing good, or a cell now holding a different object, fails. An offer
        // with no such entries passes.
        if (entry.kind == TradeOfferKind::Item && (entry.side == 0) == (side == 0) &&
            (!pending->goods[i] || FindOfferedItem(entry, other) != pending->goods[i].Get()))
            return false;
    }
    return true;
}

void Covenant::ClearOfferTo(int32_t other, bool notify)
{
    // An index out of range does nothing at all, not even notify.
    if (other < 0 || other >= kMaxCovenants)
        return;
    PendingOffer& pending = pendingOffers[static_cast<size_t>(other)];
    pending.offer = Offer{};
    pending.goods.clear();
    pending.running = false;
    pending.awaitsJoin = false;
    Covenant* to = gCovenantHost ? gCovenantHost->GetCovenant(other) : nullptr;
    if (notify && to)
        to->ReceiveOffer(*this, pending.offer);
}

// ---- The record of the game update -------------------------------------------------------------

void Covenant::Write(MessageBuffer& buffer) const
{
    // The fields are written in a fixed order, and a reader must take them back in exactly this
    // order.
    buffer.WriteInt(GetDefinitionIndex());
    buffer.WriteString(GetName());
    buffer.WriteInt(homeLevel);
    buffer.WriteFloat(homeX);
    buffer.WriteFloat(homeY);
    buffer.WriteInt(eliminated ? 1 : 0);
    // This loop writes the four influence counters, InfluenceAdventure through
    // InfluenceTransferred inclusive.
    for (int32_t stat = CovenantStat::InfluenceAdventure; stat <= CovenantStat::InfluenceTransferred; ++stat)
        buffer.WriteInt(statistics.Get(stat));
    for (int32_t stat : {CovenantStat::GuardCosts, CovenantStat::People, CovenantStat::Items, CovenantStat::LifeStone,
                         CovenantStat::House, CovenantStat::Money})
        buffer.WriteInt(statistics.Get(stat));
    buffer.WriteInt(leaderLevel);
    buffer.WriteInt(GetHomeHealth());
    buffer.WriteInt(GetHomeMaxHealth());
    int32_t count = gCovenantHost ? gCovenantHost->GetCovenantCount() : 0;
    // A record toward an index past 31 cannot exist: it reads, and is written, as a fresh one.
    for (int32_t other = 0; other < count; ++other) {
        // Four values are written per covenant the host knows of, this one included. The record's
        // length therefore grows with the covenant count, and with no host it holds no relation
        // entries.
        buffer.WriteFloat(GetRelation(other));
        buffer.WriteInt(GetTreatyState(other));
        buffer.WriteInt(GetTradeRouteKind(other));
        buffer.WriteTimeStamp(GetRelationTimeStamp(other));
    }
    buffer.WriteInt(GetAdventureInfo());
    // The count comes first; positions holding a negative id are skipped, so only real trait ids
    // follow it.
    buffer.WriteInt(GetTraitCount());
    for (int32_t position = 0; position < kMaxCovenantTraits; ++position)
        if (GetTraitId(position) >= 0)
            buffer.WriteInt(GetTraitId(position));
    const Entity* leader = GetLeader();
    // The leader's money, or 0 when there is no leader.
    buffer.WriteInt(leader ? leader->GetStat(CharacterStat::Money) : 0);
    buffer.WriteInt(IsBeingRaided() ? 1 : 0);
    buffer.WriteInt(targetCovenant);
}
