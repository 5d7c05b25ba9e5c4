// Actor -- damage and its credit, the way from dying to corpse to gone, the loot, the death skill and rising again.
#include "entities/Actor.h"

#include "core/EventSystem.h"
#include "core/MathUtil.h"
#include "core/Vector.h"
#include "core/RandomSystem.h"
#include "entities/EntityCovenant.h"
#include "entities/Skill.h"
#include "rules/monsters/MonsterType.h"

#include <algorithm>
#include <cmath>

namespace {

// The fall is played at a higher priority than the lying pose, so the lying pose only takes over
// once the fall has finished.
constexpr int32_t kActorDyingPriority = 13;
constexpr int32_t kActorDeadPriority = 12;

// Cancels the entity's timed actions of the named event. It does nothing when there is no event
// system, the name is unknown or there are no game services.
void ActorCancelPending(const char* eventName, const Entity* entity)
{
    int id = gEventSystem ? gEventSystem->FindEvent(eventName) : -1;
    if (id >= 0 && gGameServices)
        gGameServices->CancelTimedActions(id, entity);
}

// Pins minimum, maximum, total and remaining to the same value, so the timer runs exactly that
// long with no random spread, then starts it.
void ActorSetTimer(RandomTimer& timer, float seconds)
{
    timer.minimum = timer.maximum = timer.total = timer.remaining = seconds;
    timer.running = 1;
}

} // namespace

// The base class applies the damage first, so health below already includes this blow. Only
// sentient attackers gain hate, as kind 1 with the damage amount as the hate added. At the first
// blow that leaves health at or below zero, the killer is chosen and the credit tables are
// emptied, so later blows on the corpse start a new tally.
void Actor::OnDamageTaken(int32_t amount, Entity* attacker, bool overTime, bool quiet)
{
    Sentient::OnDamageTaken(amount, attacker, overTime, quiet);
    active = true;
    if (dynamic_cast<Sentient*>(attacker)) {
        AddToHateList(attacker);
        AddHate(attacker, static_cast<float>(amount), 1);
    }
    AddDamageCredit(attacker, amount);
    if (maxHealth > 0 && health <= 0) {
        killerCredit.Set(PickKiller(attacker));
        creditCovenants.clear();
        creditAmounts.clear();
    }
}

// Credit is summed per covenant. Example: members of one covenant deal 10 and then 5, giving a
// single entry of 15. A null attacker or one without a covenant earns no credit.
void Actor::AddDamageCredit(Entity* attacker, int32_t amount)
{
    const EntityCovenant* covenant = attacker ? attacker->GetCovenant() : nullptr;
    if (!covenant)
        return;
    auto found = std::find(creditCovenants.begin(), creditCovenants.end(), covenant);
    if (found != creditCovenants.end()) {
        creditAmounts[static_cast<size_t>(found - creditCovenants.begin())] += amount;
        return;
    }
    creditCovenants.push_back(covenant);
    creditAmounts.push_back(amount);
}

// A covenant qualifies if it credits at any distance or if its leader stands within 250 units of
// the actor. Strict > means the earliest entry wins a tie. Example: far covenant A with 30 and
// near covenant B with 20 gives B.
Entity* Actor::PickKiller(Entity* attacker) const
{
    const EntityCovenant* best = nullptr;
    int32_t bestAmount = 0;
    for (size_t i = 0; i < creditCovenants.size(); ++i) {
        const EntityCovenant* covenant = creditCovenants[i];
        const Entity* leader = covenant ? covenant->GetLeader() : nullptr;
        bool eligible = !covenant || covenant->CreditsAtAnyDistance() ||
                        (leader && Vector2Length(position.DeltaTo(leader->position)) <= kKillerLeaderRange);
        if (!eligible)
            continue;
        if (!best || creditAmounts[i] > bestAmount) {
            best = covenant;
            bestAmount = creditAmounts[i];
        }
    }
    Entity* leader = best ? best->GetLeader() : nullptr;
    if (!leader)
        return attacker;
    // The attacker keeps the kill when it belongs to the winning covenant; otherwise that
    // covenant's leader takes it. With no winner, or a winner without a leader, the attacker is
    // returned, possibly null.
    return attacker && attacker->GetCovenant() == best ? attacker : leader;
}

// ---- The death states ------------------------------------------------------------------------

void Actor::UpdateDeath()
{
    if (DefBool("HiddenWhenDead"))
        flags |= EntityFlag::Hidden;
    switch (deathState) {
    // kAlive here is a dead actor whose death has not yet been handled.
    case ActorDeathState::kAlive:
        OnDeathStart();
        // Played once and let go: a held fall would keep its priority over the corpse's lying
        // pose, the fall would never end, and the corpse would neither fade nor rise again.
        if (!PlayAnimation("dying", kActorDyingPriority, AnimationMode::ReturnToIdle, false))
            OnDyingDone();
        break;
    case ActorDeathState::kDying:
        if (PlayAnimation("dead", kActorDeadPriority, AnimationMode::Loop, false))
            OnDyingDone();
        break;
    case ActorDeathState::kDead:
        // The death timer is on the entity's timer list and advances with every step.
        PlayAnimation("dead", kActorDeadPriority, AnimationMode::Loop, false);
        // If Resurrect refuses, the state stays kDead with the timer expired, so the rise is tried
        // again at every step.
        if (deathTimer.IsExpired()) {
            if (GetResurrectDelay() <= 0.0f)
                StartFading();
            else
                Resurrect();
        }
        break;
    case ActorDeathState::kFading:
        PlayAnimation("dead", kActorDeadPriority, AnimationMode::Loop, false);
        // The timer runs 5.5 seconds and the alpha fade 5.0, so the corpse stays fully transparent
        // for half a second before removal.
        if (deathTimer.IsExpired())
            deathState = ActorDeathState::kRemove;
        break;
    default:
        // The corpse leaves the table only by its own "delete", scheduled once.
        if (!deleteScheduled) {
            deleteScheduled = true;
            ScheduleDelete(0.0f);
        }
        break;
    }
}

void Actor::StartFading()
{
    // Called only from kDead, after the death timer has expired and there is no resurrection
    // delay.
    deathState = ActorDeathState::kFading;
    ActorSetTimer(deathTimer, kFadeOutSeconds);
    FadeTo(0.0f, kFadeAlphaSeconds);
}

void Actor::OnDeathStart()
{
    // Loot must drop before deathHandled is set at the end, because DropLoot returns early once
    // that flag is on; this keeps it to a single drop.
    DropLoot(true);
    deathState = ActorDeathState::kDying;
    ActorCancelPending("IdentifyItem", this);
    ActorCancelPending("UseSkill", this);
    ActorCancelPending("Attack", this);
    ClearHateList();
    if (gGameServices) {
        // A figure with a quest role goes to the quest-figure handler. A plain NPC outside any
        // covenant goes to the NPC handler.
        bool questRole = DefBool("CanBeRescued") || DefBool("CanReceiveDelivery") || DefBool("CanBeEscorted");
        if (questRole || questFigure)
            gGameServices->OnQuestFigureDied(*this);
        else if (npc && !GetCovenant())
            gGameServices->OnQuestNpcDied(*this);
        gGameServices->OnActorDeath(*this);
        if (monsterType && monsterType->GetInt("SpecialKill") != 0)
            gGameServices->RescanSpecialKills();
    }
    deathHandled = true;
}

void Actor::DropLoot(bool useKillerMoneyFactor)
{
    if (deathHandled || guard || npc || !gGameServices)
        return;
    Entity* killer = GetKillerCredit();
    // The money factor is 0 when there is no killer or the caller asks not to use the killer's
    // factor.
    float moneyFactor = killer && useKillerMoneyFactor ? killer->GetLootMoneyFactor() : 0.0f;
    float itemsChance = DefFloat("LootExtraItemsChance");
    float magicChance = DefFloat("LootExtraMagicChance");
    if (killer) {
        itemsChance += static_cast<float>(killer->GetStat(CharacterStat::ItemsChance));
        magicChance += static_cast<float>(killer->GetStat(CharacterStat::MagicChance));
        const auto* sentient = dynamic_cast<const Sentient*>(killer);
        if (const Sentient* leader = sentient ? sentient->GetLeader() : nullptr) {
            // A leader adds half of its stat, rounded down: a leader with 7 adds 3.
            itemsChance += std::floor(0.5f * static_cast<float>(leader->GetStat(CharacterStat::ItemsChance)));
            magicChance += std::floor(0.5f * static_cast<float>(leader->GetStat(CharacterStat::MagicChance)));
        }
    }
    gGameServices->DropMonsterLoot(*this, moneyFactor, itemsChance, magicChance);
    if (killer)
        killer->OnVictimLooted(this);
}

void Actor::StartDeathTimer()
{
    // A covenant member with a positive resurrection delay lies dead for that delay; any other
    // actor lies for its DeathFadeTime.
    float delay = GetCovenant() ? GetResurrectDelay() : 0.0f;
    ActorSetTimer(deathTimer, delay > 0.0f ? delay : DefFloat("DeathFadeTime"));
}

void Actor::OnDyingDone()
{
    deathState = ActorDeathState::kDead;
    StartDeathTimer();
    // The death skill is requested with no target once the corpse is down.
    if (deathSkill)
        deathSkill->Use(this, nullptr, SkillStage::Request, true);
}

float Actor::GetResurrectDelay() const
{
    const EntityCovenant* covenant = GetCovenant();
    return covenant ? covenant->GetResurrectionTime(this) : 0.0f;
}

bool Actor::Resurrect()
{
    // A rise is allowed only for a raisable type below spawn category 5 that is dead and lying in
    // the kDead state.
    if (!DefBool("CanBeRaised") || spawnCategory >= 5 || !IsDead() || deathState != ActorDeathState::kDead)
        return false;
    flags &= ~EntityFlag::Hidden;
    deathState = ActorDeathState::kAlive;
    health = maxHealth;
    PlayAnimation("idle", AnimationPriority::kIdle, AnimationMode::ReturnToIdle, true);
    if (EntityCovenant* covenant = GetCovenant()) {
        Warp(covenant->GetResurrectPosition(*this));
        covenant->TeleportMember(*this);
    } else if (gGameServices) {
        SpawnSearch search;
        search.entity = this;
        WorldPos spot;
        if (gGameServices->FindSpawnPosition(position, kResurrectRings, search, false, spot))
            Warp(spot);
    }
    netFlag = true;
    visibleToWorld = false;
    if (gGameServices)
        gGameServices->NotifyObjectsOfKind33(*this);
    return true;
}

void Actor::ConsumeCorpse()
{
    // The fade is skipped entirely; the next UpdateDeath sees kRemove and schedules the delete.
    if (IsDead() && (!GetCovenant() || GetResurrectDelay() <= 0.0f))
        deathState = ActorDeathState::kRemove;
}
