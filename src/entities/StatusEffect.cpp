// StatusEffect -- a timed effect carried by a sentient on the host: its timers, its ticks, its stat shares, its absorption, bonus damage and reactions to its carrier's combat.
#include "entities/StatusEffect.h"

#include "core/Database.h"
#include "core/RandomSystem.h"
#include "core/ScratchList.h"
#include "entities/CombatSystem.h"
#include "entities/EntityCovenant.h"
#include "entities/GameServices.h"
#include "entities/Sentient.h"
#include "entities/Skill.h"
#include "rules/CharacterClass.h"
#include "rules/Formulas.h"
#include "rules/GameData.h"
#include "rules/StatPairList.h"
#include "rules/skills/SkillDefinition.h"

#include <algorithm>
#include <cmath>

namespace {

// The full ticks of a duration; 0 where either time is unusable, which leaves a merge to its
// restart alone.
int32_t StatusEffectFullTicks(float totalTime, float tickTime)
{
    // The tick time must be finite and above 0; the negated test also turns away NaN. For example,
    // totalTime 10 and tickTime 3 give 3.33, so 3 full ticks, while totalTime 2 and tickTime 3
    // give 0.67, which is below 1 and returns 0.
    if (!std::isfinite(tickTime) || !(tickTime > 0.0f))
        return 0;
    double ticks = static_cast<double>(totalTime) / static_cast<double>(tickTime);
    // A ratio above 1e9 returns 0, so the cast below always fits in int32_t.
    if (!std::isfinite(ticks) || ticks < 1.0 || ticks > 1e9)
        return 0;
    return static_cast<int32_t>(ticks);
}

bool StatusEffectCarrierDead(const Sentient& carrier)
{
    // A carrier whose maxHealth is 0 or less never counts as dead, whatever its health.
    return carrier.maxHealth > 0 && carrier.health <= 0;
}

} // namespace

StatusEffect::StatusEffect()
{
    // Each health tick clears this list and adds a single damage entry, so one slot is enough.
    tickDamage.Reserve(1);
}

StatusEffect::~StatusEffect()
{
    RemoveModelFromCarrier();
}

void StatusEffect::RemoveModelFromCarrier()
{
    if (owner && HasModel())
        owner->RemoveAttachment(effectTagName, effectModelName);
}

void StatusEffect::Recycle()
{
    // The model must come off before owner is cleared, because RemoveModelFromCarrier needs the
    // owner.
    RemoveModelFromCarrier();
    owner = nullptr;
    for (std::unique_ptr<Skill>& skill : ownSkills)
        skill.reset();
    source.Clear();
    instanceId = 0;
    succeeded = false;
    elementalType = 0;
    tickDamage.Clear();
    Forget();
}

// ---- Definition and carrier --------------------------------------------------------------------

void StatusEffect::SetDefinition(const DatabaseEntry* record, int32_t newLevel, SkillUser* source)
{
    // The base sets record, level and source first. A source that is not a Sentient leaves the
    // record's values unscaled and makes no own skills here.
    StatusEffectBase::SetDefinition(record, newLevel, source);
    auto* sourceSentient = dynamic_cast<Sentient*>(source);
    if (!sourceSentient)
        return;
    AdaptToSource(*sourceSentient);
    MakeOwnSkills();
}

void StatusEffect::AdaptToSource(Sentient& sourceSentient)
{
    const DatabaseEntry* record = GetEntry();
    // The source's dynamic stats change healthChange and totalTime in place, with this effect's
    // record as context.
    sourceSentient.ApplyDynamicStat(DynamicStat::HealthChange, nullptr, healthChange, record);
    sourceSentient.ApplyDynamicStat(DynamicStat::TotalTime, nullptr, totalTime, record);
    float power = 1.0f;
    sourceSentient.ApplyDynamicStat(DynamicStat::GeneralPower, nullptr, power, record);
    // Power starts at 1, and a result of exactly 1 skips the scaling. The scaled integers truncate
    // toward zero: with power 1.5, a value of 7 becomes 10 and -7 becomes -10.
    if (power == 1.0f)
        return;
    auto scaled = [power](int32_t value) { return static_cast<int32_t>(static_cast<float>(value) * power); };
    for (int32_t stat = 0; stat < kStatKeyCount; ++stat) {
        statChange.Set(stat, scaled(statChange.Get(stat)));
        statMult.Set(stat, scaled(statMult.Get(stat)));
    }
    powerLeechPerHit = scaled(powerLeechPerHit);
    absorbDamage = scaled(absorbDamage);
    healthChange *= power;
    powerChange *= power;
}

void StatusEffect::MakeOwnSkills()
{
    // This order fixes the slots of ownSkills: on hit, when hit, when missed, when killed.
    const std::string_view names[kOwnSkillCount] = {onHitSkill, whenHitSkill, whenMissedSkill, whenKilledSkill};
    for (int32_t i = 0; i < kOwnSkillCount; ++i) {
        std::unique_ptr<Skill>& skill = ownSkills[i];
        // Any skill from an earlier definition is dropped, even when its slot now finds no
        // definition.
        skill.reset();
        // A name that finds no definition makes no skill: nothing fires where no rules say what.
        const SkillDefinition* definition =
            gGameData && !names[i].empty() ? gGameData->FindSkillDefinition(names[i]) : nullptr;
        if (!definition)
            continue;
        skill = std::make_unique<Skill>();
        skill->definition = definition;
        skill->treeIndex = 0;
        skill->indexInTree = 0;
    }
}

void StatusEffect::SetOwner(Sentient* carrier)
{
    // The model comes off the old carrier before the switch, so moving an effect never leaves the
    // model behind.
    RemoveModelFromCarrier();
    owner = carrier;
    if (owner && HasModel())
        Entity::CreateAttachment(nullptr, owner, effectModelName, effectTagName, 1.0f);
    // Own skills follow the carrier, so they act for whoever holds the effect now.
    for (std::unique_ptr<Skill>& skill : ownSkills)
        if (skill)
            skill->SetOwner(carrier);
}

// ---- Life ----------------------------------------------------------------------------------------

void StatusEffect::Start()
{
    // The fade needs no random system, but the timers below do.
    if (owner && alpha < 1.0f)
        owner->FadeTo(alpha, kFadeSeconds);
    if (!gRandomSystem)
        return;
    // The tick timer restarts before the forever check, so a forever effect still ticks.
    RestartTickTimer();
    if (forever)
        return;
    // The record's time stays as it is: a merge restarts from it again.
    float duration = totalTime;
    if (strengthTime > 0.0f && owner)
        duration *= GetStrengthFactor(strengthTime, owner->GetStat(CharacterStat::Level));
    // With minimum equal to maximum, the timer runs for exactly the strength-scaled duration.
    durationTimer.minimum = durationTimer.maximum = duration;
    durationTimer.Restart(*gRandomSystem);
}

void StatusEffect::End()
{
    if (!owner)
        return;
    if (alpha < 1.0f)
        owner->FadeTo(1.0f, kFadeSeconds);
    // succeeded is set only by Tick when checkSuccess is on, so the follow-up effect comes only
    // after at least one tick. It goes on the owner, with the owner as source, at this level.
    if (succeeded && successEndEffect)
        owner->AddStatusEffect(successEndEffect, owner, level);
}

void StatusEffect::RestartTickTimer()
{
    // For example, tickTime 2 and randomizeTickTime 0.25 give a spread of 0.5, so the next tick
    // falls between 1.5 and 2.5 seconds.
    float spread = tickTime * randomizeTickTime;
    tickTimer.minimum = tickTime - spread;
    tickTimer.maximum = tickTime + spread;
    tickTimer.Restart(*gRandomSystem);
}

bool StatusEffect::Update(Sentient& carrier, float seconds)
{
    // Timers advance before every check. A true return means the effect should be removed.
    RandomTimer::UpdateList(timers, seconds);
    if (finished)
        return true;
    bool dead = StatusEffectCarrierDead(carrier);
    if (removeOnDeath && dead)
        return true;
    if (IsBroken(carrier))
        return true;
    // A dead carrier that does not lose the effect keeps it frozen: no ticks, and no expiry by
    // time.
    if (dead)
        return false;
    if (tickTimer.running && tickTimer.remaining <= 0.0f)
        Tick(carrier);
    // A forever effect never ends by time.
    return !forever && durationTimer.IsExpired();
}

// The conditions that end an effect before its time, in the order they are asked.
bool StatusEffect::IsBroken(Sentient& carrier)
{
    // Being seen is the only break that sends a message. The message depends on whether the effect
    // still waits for its first successful tick.
    if (mustRemainUnknown && IsSeenByEnemy(carrier)) {
        if (printFailure)
            carrier.SendMessage(checkSuccess && !succeeded ? "$$InViewOfEnemies$$" : "$$SpottedByEnemy$$", 5);
        return true;
    }
    if (mustHaveNoEnemy && carrier.GetCurrentEnemy())
        return true;
    if ((mustFocus || mustPartiallyFocus) && carrier.TraitP())
        return true;
    return itemSetEffect && !carrier.IsItemSetComplete(GetEntry());
}

bool StatusEffect::IsSeenByEnemy(const Sentient& carrier)
{
    // Without game services, no enemy is ever found.
    if (!gGameServices)
        return false;
    ScratchList<Entity*> nearby;
    // This gathers hostile living entities within kUnknownRange, leaving out the carrier. Only a
    // sentient that passes the carrier's CanSee check counts.
    gGameServices->FindEntitiesInRadius(carrier.position, &carrier, kUnknownRange,
                                        RadiusFilter::Hostile | RadiusFilter::Living | RadiusFilter::NotSource, *nearby,
                                        false);
    return std::any_of(nearby->begin(), nearby->end(), [&carrier](const Entity* enemy) {
        return dynamic_cast<const Sentient*>(enemy) && carrier.CanSee(enemy);
    });
}

void StatusEffect::Tick(Sentient& carrier)
{
    // Each part runs only when it has a non-zero flat or percentage value.
    if (healthChange != 0.0f || healthChangePercent != 0.0f)
        TickHealth(carrier);
    if (powerChange != 0.0f || powerChangePercent != 0.0f)
        TickPower(carrier);
    if (basicRegen)
        carrier.RegenerateTick();
    if (aura)
        TickAura(carrier);
    if (checkSuccess)
        succeeded = true;
    if (gRandomSystem)
        RestartTickTimer();
}

void StatusEffect::TickHealth(Sentient& carrier)
{
    if (!IsActiveNow() || !gRandomSystem)
        return;
    // For example, if the strength-scaled flat part is -5 and a carrier with MaxHealth 200 has
    // healthChangePercent -0.01, the amount is -5 + -2 = -7. It is rounded at random, then dealt
    // as 7 damage of damageType.
    float amount = ScaleByStrength(healthChange) + static_cast<float>(carrier.GetStat(CharacterStat::MaxHealth)) * healthChangePercent;
    int32_t n = gRandomSystem->RandomRound(amount);
    // Negative amounts deal damage, positive ones heal, and 0 does nothing.
    if (n < 0) {
        tickDamage.Clear();
        tickDamage.Add(damageType, static_cast<float>(-n), static_cast<float>(-n));
        DealDamage(source.GetAs<Entity>(), &carrier, tickDamage, true, false);
    } else if (n > 0) {
        carrier.Heal(n, source.GetAs<Entity>(), informOthers);
    }
}

void StatusEffect::TickPower(Sentient& carrier)
{
    if (!IsActiveNow() || !gRandomSystem)
        return;
    const CharacterClass* settings = carrier.GetClass();
    // A carrier with no class is not blocked here.
    if (isPowerRegen && settings && !settings->canRegenPower)
        return;
    float amount = powerChange + static_cast<float>(carrier.GetStat(CharacterStat::MaxPower)) * powerChangePercent;
    int32_t n = gRandomSystem->RandomRound(amount);
    if (n > 0) {
        int32_t cap = carrier.GetStat(CharacterStat::MaxPower);
        // Power is capped only when MaxPower is above 0. Losses are floored by SubtractFloored.
        if (cap > 0)
            carrier.stats.AddCapped(CharacterStat::Power, n, cap);
        else
            carrier.stats.Add(CharacterStat::Power, n);
    } else if (n < 0) {
        carrier.stats.SubtractFloored(CharacterStat::Power, -n);
    }
}

void StatusEffect::TickAura(Sentient& carrier)
{
    if (!IsActiveNow() || !gGameServices || !auraStatusEffect)
        return;
    // Friendly auras spread only from carriers that share auras; offensive ones always spread.
    if (!auraOffensive && !carrier.sharesAuras)
        return;
    uint32_t filter = auraOffensive ? kOffensiveAuraFilter : kFriendlyAuraFilter;
    ScratchList<Entity*> nearby;
    gGameServices->FindEntitiesInRadius(carrier.position, &carrier, auraDistance, filter, *nearby, false);
    // Every sentient reached gets the aura effect at this effect's level, with the carrier as
    // source.
    for (Entity* entity : *nearby)
        if (auto* reached = dynamic_cast<Sentient*>(entity))
            reached->AddStatusEffect(auraStatusEffect, &carrier, level);
}

void StatusEffect::CombineWith(const StatusEffect& newer)
{
    // A named combination swaps in that record and returns without restarting the timers.
    if (!combinedStatusEffect.empty()) {
        if (gDatabase)
            if (const DatabaseEntry* combined = gDatabase->FindEntryByName(combinedStatusEffect))
                SetEntry(combined);
        return;
    }
    // With no health change, the merge keeps the current level and timers.
    if (healthChange == 0.0f)
        return;
    // For example, totalTime 10 and tickTime 1 give full 10. With 4 seconds remaining, left is 4.
    // If newer has -6 and this has -5, combined is (10*-6 + 4*-5)/10 = -8. Level 3 becomes
    // round(-8/-5*3) = round(4.8) = 5.
    int32_t full = StatusEffectFullTicks(totalTime, tickTime);
    if (full > 0) {
        float remaining = durationTimer.running ? durationTimer.remaining : 0.0f;
        int32_t left = StatusEffectFullTicks(remaining, tickTime);
        float combined = (static_cast<float>(full) * newer.healthChange + static_cast<float>(left) * healthChange) /
                         static_cast<float>(full);
        // healthChange is non-zero here. A non-finite ratio gives level 1, and a finite one is
        // clamped and kept at 1 or more.
        double scaledLevel = std::round(static_cast<double>(combined) / healthChange * level);
        level = std::isfinite(scaledLevel)
                    ? std::max(1, ClampLevel(static_cast<int32_t>(std::clamp(scaledLevel, 0.0, 1e6))))
                    : 1;
        healthChange = combined;
    }
    // Reached both when no full tick fits and after a merged value; timers restart from totalTime.
    Start();
}

// ---- What the effect counts for ---------------------------------------------------------------

bool StatusEffect::Counts() const
{
    // An item-set effect counts only while its owner has the complete set.
    return !finished && IsActiveNow() && (!itemSetEffect || (owner && owner->IsItemSetComplete(GetEntry())));
}

void StatusEffect::GetStatChange(int32_t stat, int32_t& total, int32_t pass) const
{
    if (!Counts())
        return;
    // Pass 0 adds only the stats from Strength to Spirit, pass 1 adds every stat, and any other
    // pass adds nothing.
    if (pass == 0 && stat >= CharacterStat::Strength && stat <= CharacterStat::Spirit)
        total += statChange.Get(stat);
    else if (pass == 1)
        total += statChange.Get(stat);
    // cantMove also wipes whatever earlier effects already added to Movement.
    if (stat == CharacterStat::Movement && cantMove)
        total = 0;
}

float StatusEffect::GetStatMult(int32_t stat) const
{
    // statMult stores integers scaled by kStatMultScale.
    return Counts() ? static_cast<float>(statMult.Get(stat)) / kStatMultScale : 0.0f;
}

bool StatusEffect::IsActiveNow() const
{
    // When both raid flags are set, both conditions must hold. An owner with no covenant is never
    // active under a raid flag.
    if (!onlyWhenRaiding && !onlyWhenBeingRaided)
        return true;
    const EntityCovenant* covenant = owner ? owner->GetCovenant() : nullptr;
    if (!covenant)
        return false;
    return (!onlyWhenRaiding || covenant->IsRaiding()) && (!onlyWhenBeingRaided || covenant->IsBeingRaided());
}
