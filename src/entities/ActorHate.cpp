// Actor -- the hate list: who the actor hates, how much, whom it targets, whom it may hate at all, and its chance to strike.
#include "entities/Actor.h"

#include "core/RandomSystem.h"
#include "entities/CombatSystem.h"
#include "entities/EntityCovenant.h"
#include "rules/GameData.h"

#include <algorithm>

namespace {

// An entity stays a possible target only while it exists, has positive maximum and current health,
// can take damage and lacks the Hidden flag. UpdateHateTarget sets the hate of any entry that
// fails this to -1.
bool ActorIsValidTarget(const Entity* entity)
{
    return entity && entity->maxHealth >= 1 && entity->health >= 1 && entity->IsDamageable() &&
           (entity->flags & EntityFlag::Hidden) == 0;
}

// Null counts as untargetable, so AddToHateList and AddHate return at once when handed null.
bool ActorIsUntargetable(const Entity* entity)
{
    return !entity || (entity->flags & EntityFlag::NeverHated) != 0;
}

// The game's players are the clients' sentients.
bool ActorIsPlayer(const Entity* entity)
{
    // Without the game services there is no player list, so nothing counts as a player. Otherwise
    // the test is a linear search by pointer.
    if (!entity || !gGameServices)
        return false;
    const auto& players = gGameServices->GetPlayers();
    return std::find(players.begin(), players.end(), entity) != players.end();
}

// Each entry caches its reach answer for a random span between kReachMinSeconds and
// kReachMaxSeconds. Without a random system the bounds are set but the timer is not restarted.
void ActorRestartReach(RandomTimer& timer)
{
    timer.minimum = Actor::kReachMinSeconds;
    timer.maximum = Actor::kReachMaxSeconds;
    if (gRandomSystem)
        timer.Restart(*gRandomSystem);
}

} // namespace

// Returns the cached answer while the entry's reach timer still counts down. Once it has lapsed,
// or never ran, the timer is restarted first and CanReach is asked again, so each entry's path
// searches are spread over time. An entity that is gone counts as unreachable.
bool HateEntry::IsReachable(Actor& actor)
{
    if (reachTimer.running && reachTimer.remaining > 0.0f)
        return reachable;
    ActorRestartReach(reachTimer);
    const Entity* target = entity.GetAs<Entity>();
    reachable = target && actor.CanReach(target);
    return reachable;
}

// FindHateEntry refuses duplicates, so each entity appears at most once. A new entry starts with
// its reach timer running, and the entity is told this actor is engaged with it. ClearHateList and
// the two remove functions undo that engagement.
void Actor::AddToHateList(Entity* entity)
{
    if (ActorIsUntargetable(entity) || !IsRelatedTo(entity) || FindHateEntry(entity))
        return;
    HateEntry entry;
    entry.entity.Set(entity);
    ActorRestartReach(entry.reachTimer);
    entity->AddEngaged(this);
    hateList.push_back(std::move(entry));
}

// Linear search comparing each stored handle with the raw pointer. Returns null when the entity is
// not listed.
HateEntry* Actor::FindHateEntry(const Entity* entity)
{
    for (HateEntry& entry : hateList)
        if (entry.entity.Get() == entity)
            return &entry;
    return nullptr;
}

void Actor::AddHate(Entity* entity, float amount, int32_t kind)
{
    if (ActorIsUntargetable(entity) || !IsRelatedTo(entity))
        return;
    HateEntry* entry = FindHateEntry(entity);
    // A missing entry is created through AddToHateList, which may still refuse it; the second
    // lookup detects that refusal.
    if (!entry) {
        AddToHateList(entity);
        entry = FindHateEntry(entity);
        if (!entry)
            return;
    }
    // Only kinds 1 and 2 let the sentient's dynamic stats adjust the amount. Other kinds, such as
    // the 4 that buff events pass, reach the entry unchanged by stats.
    if (const auto* sentient = dynamic_cast<const Sentient*>(entity)) {
        if (kind == 1)
            sentient->ApplyDynamicStat(DynamicStat::HateChange, nullptr, amount);
        else if (kind == 2)
            sentient->ApplyDynamicStat(DynamicStat::HealingHate, nullptr, amount);
        if (sentient->IsGuard() && gGameData)
            amount = gGameData->GetTuning().guardHateMult;
    }
    // The hate sound plays only on an entry's first positive hate, for example an entry at 0
    // receiving 5.
    if (entry->hate == 0.0f && amount > 0.0f)
        PlayActorSound(DefString("OnHateSound"));
    // Healing hate is scaled by the definition's HealingHateMult. With 40 healed and a multiplier
    // of 0.5, the entry's hate grows by 20.
    if (kind == 2)
        amount *= DefFloat("HealingHateMult");
    entry->hate += amount;
}

// Each live entry loses the given share of its hate: fraction 0.25 takes 100 to 75. The -1 marker
// of invalid entries moves toward zero too, to -0.75.
void Actor::ScaleDownHate(float fraction)
{
    for (HateEntry& entry : hateList)
        if (entry.entity)
            entry.hate -= fraction * entry.hate;
}

void Actor::UpdateHateTarget(float seconds)
{
    // Entries whose entity is gone could never be chosen again; they are dropped here.
    hateList.erase(std::remove_if(hateList.begin(), hateList.end(), [](const HateEntry& entry) { return !entry.entity; }),
                   hateList.end());
    // The current target seeds the best choice. Another entry must then beat its hate strictly, or
    // tie it and be nearer, to take over, so the target does not flicker between equal hates.
    Entity* current = GetCurrentTarget();
    HateEntry* currentEntry = current ? FindHateEntry(current) : nullptr;
    Entity* best = nullptr;
    float bestHate = -1.0f;
    if (currentEntry && ActorIsValidTarget(current) && currentEntry->IsReachable(*this)) {
        best = current;
        bestHate = currentEntry->hate;
    }
    for (HateEntry& entry : hateList) {
        // Reach timers tick down here once per step, so IsReachable's cached answers lapse with
        // game time.
        if (entry.reachTimer.running)
            entry.reachTimer.remaining = std::max(0.0f, entry.reachTimer.remaining - seconds);
        Entity* entity = entry.entity.GetAs<Entity>();
        if (!ActorIsValidTarget(entity)) {
            entry.hate = -1.0f;
            continue;
        }
        // Clamping at zero lets a valid entry with no hate still beat the starting -1. So a valid,
        // reachable entry is chosen whenever one exists.
        entry.hate = std::max(entry.hate, 0.0f);
        if (entry.hate > bestHate) {
            // Reach is asked only when the entry would win, which spares path searches for losing
            // entries.
            if (entry.IsReachable(*this)) {
                best = entity;
                bestHate = entry.hate;
            }
        } else if (entry.hate == bestHate && entity != best && entry.IsReachable(*this)) {
            // Ties go to the entity nearer in 2D distance.
            if (EntityDistance2D(this, entity, false) < EntityDistance2D(this, best, false))
                best = entity;
        }
    }
    // OnSightSound plays whenever the choice switches to a different, non-null target. If no entry
    // is valid and reachable, the target is cleared below.
    if (best && best != current)
        PlayActorSound(DefString("OnSightSound"));
    currentTarget.Set(best);
}

// Every entity still present is told the engagement is over before the list and the target are
// cleared.
void Actor::ClearHateList()
{
    for (HateEntry& entry : hateList)
        if (Entity* entity = entry.entity.GetAs<Entity>())
            entity->RemoveEngaged(this);
    hateList.clear();
    currentTarget.Clear();
}

void Actor::RemoveFromHateList(const Entity* entity)
{
    if (!entity)
        return;
    if (currentTarget.Get() == entity)
        currentTarget.Clear();
    // An index loop is used because erase shifts the later elements; i advances only when nothing
    // was erased.
    for (size_t i = 0; i < hateList.size();) {
        if (hateList[i].entity.Get() == entity) {
            const_cast<Entity*>(entity)->RemoveEngaged(this);
            hateList.erase(hateList.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

void Actor::RemoveCovenantFromHateList(const EntityCovenant* covenant)
{
    if (!covenant || !gGameServices)
        return;
    // An entry goes when its entity's covenantIndex looks up to the given covenant. The target is
    // cleared first if that entity is the current target.
    for (size_t i = 0; i < hateList.size();) {
        Entity* entity = hateList[i].entity.GetAs<Entity>();
        if (entity && gGameServices->GetCovenant(entity->covenantIndex) == covenant) {
            if (currentTarget.Get() == entity)
                currentTarget.Clear();
            entity->RemoveEngaged(this);
            hateList.erase(hateList.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

// Picks the smallest 2D distance. An entry whose entity is gone counts as kNoEntityDistance, and
// the first entry seeds the best even then, so the result can be null for a non-empty list. An
// empty list also gives null.
Entity* Actor::FindNearestHated() const
{
    Entity* best = nullptr;
    float bestDistance = 0.0f;
    bool first = true;
    for (const HateEntry& entry : hateList) {
        Entity* entity = entry.entity.GetAs<Entity>();
        float distance = entity ? EntityDistance2D(this, entity, false) : kNoEntityDistance;
        if (first || distance < bestDistance) {
            best = entity;
            bestDistance = distance;
            first = false;
        }
    }
    return best;
}

// While this actor has a maximum health above 0 and health at or below 0, every related entity
// counts as hostile. Otherwise only a listed, non-null entity does.
bool Actor::IsHostile(const Entity* other) const
{
    if (maxHealth > 0 && health <= 0 && IsRelatedTo(other))
        return true;
    return std::any_of(hateList.begin(), hateList.end(),
                       [other](const HateEntry& entry) { return other && entry.entity.Get() == other; });
}

float Actor::GetHitChanceAgainst(const Entity& target) const
{
    const auto* other = dynamic_cast<const Actor*>(&target);
    // The chance is zero when the target cannot be attacked, or when it is an actor whose
    // definition sets CanBeAttacked false. Otherwise the combat system's hit chance is returned.
    if (!target.CanBeAttacked() || (other && other->definition && !other->DefBool("CanBeAttacked")))
        return 0.0f;
    return GetHitChance(*this, target, nullptr);
}

// Decides whom this actor may hate at all; the tests run as refusals first. Null and itself are
// refused. NPCs skip entities that cannot be attacked. Monster foes and NPCs refuse each other,
// and monster foes refuse players. Members of the same covenant (index 0 or above) are refused. A
// non-actor is then related, and so is any attackable actor when this actor is not an NPC.
bool Actor::IsRelatedTo(const Entity* other) const
{
    if (!other || other == this)
        return false;
    if (npc && !other->CanBeAttacked())
        return false;
    const auto* otherActor = dynamic_cast<const Actor*>(other);
    bool otherIsPlayer = ActorIsPlayer(other);
    if (monsterFoe && (otherIsPlayer || (otherActor && otherActor->npc)))
        return false;
    if (npc && otherActor && otherActor->monsterFoe)
        return false;
    if (covenantIndex >= 0 && covenantIndex == other->covenantIndex)
        return false;
    if (!otherActor)
        return true;
    if (otherActor->definition && !otherActor->DefBool("CanBeAttacked"))
        return false;
    if (!npc)
        return true;
    // An NPC led by a player follows its leader. It relates to the other entity only if the leader
    // does and that entity already holds a party member as hostile, or is targeted by another
    // party member.
    const Sentient* leader = GetLeader();
    if (!ActorIsPlayer(leader))
        return true;
    if (!leader->IsRelatedTo(other))
        return false;
    std::vector<Sentient*> group;
    leader->CollectParty(group);
    for (const Sentient* member : group) {
        if (other->IsHostile(member))
            return true;
        if (member != this && member->GetCurrentTarget() == other)
            return true;
    }
    return false;
}

bool Actor::IsEngaged(bool targetingMe, bool targetingMyParty, bool visibleOnly, float range) const
{
    // Adds to the base check: the actor is also engaged when any hated entity currently targets
    // it.
    if (Sentient::IsEngaged(targetingMe, targetingMyParty, visibleOnly, range))
        return true;
    return std::any_of(hateList.begin(), hateList.end(), [this](const HateEntry& entry) {
        const Entity* entity = entry.entity.GetAs<Entity>();
        return entity && entity->GetCurrentTarget() == this;
    });
}
