// ActorCovenant -- the rival's diplomatic mind: relation drift, fear and wishes, war, pacts and routes given up, and raids through a raid gate.
#include "covenants/ActorCovenant.h"

#include "core/Database.h"
#include "core/RandomSystem.h"
#include "covenants/CovenantHost.h"
#include "covenants/Recruit.h"
#include "entities/Actor.h"
#include "entities/Gate.h"
#include "entities/GameServices.h"
#include "rules/RulesEnums.h"
#include "rules/covenants/CovenantDefinition.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Name of the database entry that MakeRaidGate looks up for each raid gate; when the database or
// the entry is missing, the gate is still made, only without an entry.
constexpr const char* kActorCovenantRaidGateRecord = "ObjectRaidGate";
// Multipliers read here: the relation wanted for peace, and a cancelled treaty's weight.
constexpr int32_t kActorCovenantPeaceMultiplier = 8;
// A raid's party stands within these rings of the home.
constexpr int32_t kActorCovenantRaidRings = 5;
// The smallest stop total that keeps a raid going.
constexpr float kActorCovenantStopRaidFloor = 0.01f;

// The home's health over its maximum; 0 without a maximum.
float ActorCovenantHealthFraction(const Covenant& covenant)
{
    // A maximum of zero or below gives 0 rather than dividing by it; LifeStoneHarm reads that as a
    // home below any positive danger level. For example, 300 health of 400 gives 0.75.
    int32_t most = covenant.GetHomeMaxHealth();
    return most > 0 ? static_cast<float>(covenant.GetHomeHealth()) / static_cast<float>(most) : 0.0f;
}

// The seconds in a stamp, for comparing durations.
double ActorCovenantSeconds(const TimeStamp& stamp)
{
    // Days are widened to double before any multiplying, so long games cannot overflow. For
    // example, 1 day 2 h 3 min 4 s gives ((24 + 2) x 60 + 3) x 60 + 4 = 93784 seconds.
    return ((static_cast<double>(stamp.days) * 24.0 + stamp.hours) * 60.0 + stamp.minutes) * 60.0 + stamp.seconds;
}

} // namespace

// Without a definition this gives 0, so every relation change rolled through it becomes no change.
float ActorCovenant::Roll(std::string_view minKey, std::string_view maxKey) const
{
    return Definition() ? Definition()->Roll(minKey, maxKey) : 0.0f;
}

// The levels are tested from the most severe up, and the first one the fraction falls below wins.
// The returned name is a suffix that callers append to "FearMult", "RaidChanceMult" or
// "StopRaidChanceChange". With levels of 0.25, 0.5 and 0.75, a fraction of 0.4 gives
// "LifeStoneThreatened". A null result means no adjustment.
const char* ActorCovenant::LifeStoneHarm(float healthFraction) const
{
    if (healthFraction < DefinitionFloat("LifeStoneDangerLevel"))
        return "LifeStoneDanger";
    if (healthFraction < DefinitionFloat("LifeStoneThreatenedLevel"))
        return "LifeStoneThreatened";
    if (healthFraction < DefinitionFloat("LifeStoneDamagedLevel"))
        return "LifeStoneDamaged";
    return nullptr;
}

// ---- Relations and fear ---------------------------------------------------------------------------------

float ActorCovenant::GetRelationForPeaceTreaty(const Covenant& other) const
{
    // The definition's wanted relation for the difficulty is scaled by a stat multiplier, and fear
    // of the other lowers it. For example, a wanted 40 with a multiplier of 1.5 and a fear of 10
    // gives 50. An index outside the arrays counts as no fear.
    float wanted = Definition() ? Definition()->GetRelationForPeaceTreaty(difficultyLevel) : 0.0f;
    float feared = other.index >= 0 && other.index < kMaxCovenants ? fear[static_cast<size_t>(other.index)] : 0.0f;
    return wanted * GetFloatStat(kActorCovenantPeaceMultiplier) - feared;
}

// Positive while the current relation lies below the relation needed for peace. For example,
// needing 50 with a relation of 30 gives 20. DiplomacyPass declares war when this is positive, and
// WantsToRaid raises its chance with it. A covenant that cannot be found gives 0.
float ActorCovenant::WarPressure(int32_t other) const
{
    const Covenant* them = gCovenantHost ? gCovenantHost->GetCovenant(other) : nullptr;
    return them ? GetRelationForPeaceTreaty(*them) - GetRelation(other) : 0.0f;
}

void ActorCovenant::RecomputeWishes(int32_t other)
{
    // Rejected before `u` indexes the fixed per-covenant arrays.
    if (other < 0 || other >= kMaxCovenants)
        return;
    auto u = static_cast<size_t>(other);
    float relation = GetRelation(other);
    // Trade wish is linear in fear and relation and may go negative. ReceiveOffer and
    // OnOfferExecuted multiply the other side's surplus by it.
    tradeWish[u] = fear[u] * DefinitionFloat("TradeFactorFear") + relation * DefinitionFloat("TradeFactorRelation");
    // Demand wish grows as relation rises above the cutoff and is clamped at zero. For example,
    // with fear 0, factor 0.5, cutoff 60 and relation 80, it is 10. ReceiveOffer draws a random
    // share of it when a demand arrives.
    demandWish[u] = std::max(0.0f, fear[u] * DefinitionFloat("DemandFactorFear") +
                                       DefinitionFloat("DemandFactorRelation") *
                                           (relation - DefinitionFloat("DemandFactorRelationCutoff")));
}

void ActorCovenant::RecomputeFear(int32_t other)
{
    const Covenant* them = gCovenantHost ? gCovenantHost->GetCovenant(other) : nullptr;
    // The upper bound guards the write into `fear`; `them` already came from the host.
    if (!them || other >= kMaxCovenants)
        return;
    // Fear is a running product of multipliers that starts from BaseFear. The home's own damage
    // level picks the first multiplier.
    float f = DefinitionFloat("BaseFear");
    float own = ActorCovenantHealthFraction(*this);
    if (const char* harm = LifeStoneHarm(own))
        f *= DefinitionFloat(std::string("FearMult") + harm);
    // Positive when this home is healthier than theirs. For example, 0.8 against 0.3 gives 0.5.
    float d = own - ActorCovenantHealthFraction(*them);
    // Raids and wars are judged by the same lifestone gaps.
    float wellGap = DefinitionFloat("WinningRaidWellLifeStoneDifference");
    float gap = DefinitionFloat("WinningRaidLifeStoneDifference");
    // Applies at most one of the two winning multipliers and at most one of the two losing ones.
    // With a well gap of 0.4 and a gap of 0.1, a d of 0.5 applies only the "well" key, and a d of
    // -0.2 applies only the plain losing key.
    auto winning = [&](const char* well, const char* win, const char* badly, const char* lose) {
        if (d > wellGap)
            f *= DefinitionFloat(well);
        else if (d > gap)
            f *= DefinitionFloat(win);
        if (d < -wellGap)
            f *= DefinitionFloat(badly);
        else if (d < -gap)
            f *= DefinitionFloat(lose);
    };
    // Multiplies by the key's value once per count. For example, 0.9 with two pacts gives 0.81. A
    // count of zero or less reads no key at all.
    auto power = [&f, this](const char* key, int32_t count) {
        if (count > 0)
            f *= std::pow(DefinitionFloat(key), static_cast<float>(count));
    };
    // A raid between the two, in either direction, outranks a war. Pacts and alliances are weighed
    // only when neither applies.
    if (targetCovenant == other || them->targetCovenant == index) {
        winning("FearMultWinningRaidWell", "FearMultWinningRaid", "FearMultLosingRaidBadly", "FearMultLosingRaid");
    } else if (GetTreatyState(other) == CovenantTreaty::War) {
        winning("FearMultWinningWarWell", "FearMultWinningWar", "FearMultLosingWarBadly", "FearMultLosingWar");
    } else {
        power("FearMultProtectionPacts", CountProtectionPartnersOf(*this));
        power("FearMultEnemyProtectionPacts", CountProtectionPartnersOf(*them));
        power("FearMultAlliances", CountAlliesOf(*this));
        power("FearMultEnemyAlliances", CountAlliesOf(*them));
    }
    // Each side raiding some third covenant applies its own multiplier.
    if (targetCovenant != -1 && targetCovenant != other)
        f *= DefinitionFloat("FearMultAlreadyRaidingSomeone");
    if (them->targetCovenant != -1 && them->targetCovenant != index)
        f *= DefinitionFloat("FearMultEnemyAlreadyRaidingSomeone");
    // Wars and incoming raids on each side raise their multipliers once per count.
    power("FearMultOtherWars", CountWars(nullptr));
    power("FearMultEnemyOtherWars", them->CountWars(nullptr));
    power("FearMultBeingRaided", CountCovenantsTargeting(nullptr));
    power("FearMultEnemyBeingRaided", them->CountCovenantsTargeting(nullptr));
    // The other's strength over this one's, clamped into the definition's bounds. For example, 300
    // against 200 gives 1.5 before clamping. A strength of zero skips the step rather than
    // dividing by it.
    int32_t strength = ComputeStrength();
    if (strength > 0)
        f *= std::clamp(static_cast<float>(them->ComputeStrength()) / static_cast<float>(strength),
                        DefinitionFloat("MinPowerDiff"), DefinitionFloat("MaxPowerDiff"));
    // A value that is no number would poison every later product.
    fear[static_cast<size_t>(other)] = std::isfinite(f) ? std::min(f, DefinitionFloat("MaxFear")) : 0.0f;
}

// ---- The diplomacy pass ------------------------------------------------------------------------------------

void ActorCovenant::DriftRelation(int32_t u)
{
    const Covenant* them = gCovenantHost ? gCovenantHost->GetCovenant(u) : nullptr;
    // A covenant never drifts its relation with itself.
    if (!them || them == this)
        return;
    // Natural hate is taken off on every pass before the treaty's own drift is added.
    ChangeRelation(u, -naturalHate[static_cast<size_t>(u)], false);
    // The current treaty picks which range the relation drifts by; no treaty, peace and war all
    // use the "Normal" range.
    switch (GetTreatyState(u)) {
    case CovenantTreaty::NonAggressionPact:
        ChangeRelation(u, Roll("RelationChangeMinNonAggression", "RelationChangeMaxNonAggression"), true);
        break;
    case CovenantTreaty::MutualProtectionPact:
        ChangeRelation(u, Roll("RelationChangeMinMutualProtection", "RelationChangeMaxMutualProtection"), true);
        break;
    case CovenantTreaty::Alliance:
        ChangeRelation(u, Roll("RelationChangeMinAlliance", "RelationChangeMaxAlliance"), true);
        break;
    default: ChangeRelation(u, Roll("RelationChangeMinNormal", "RelationChangeMaxNormal"), false); break;
    }
    if (IsAtWarWith(u)) {
        // The war's length runs from the treaty's time stamp to now. Once it passes MaxWarTime
        // while the relation is still below MaxWarRelation, a long-war change is added on each
        // pass.
        TimeStamp lasted = TimeStamp::Difference(GetTreatyTimeStamp(u), GetGameTime());
        lasted.Normalize();
        if (ActorCovenantSeconds(lasted) > DefinitionFloat("MaxWarTime") && GetRelation(u) < DefinitionFloat("MaxWarRelation"))
            ChangeRelation(u, Roll("RelationChangeMinLongWar", "RelationChangeMaxLongWar"), true);
    }
    // A badly hurt rival home shifts the relation by its own roll.
    if (ActorCovenantHealthFraction(*them) < DefinitionFloat("MaxWeakLifeStone"))
        ChangeRelation(u, Roll("RelationChangeMinWeakLifeStone", "RelationChangeMaxWeakLifeStone"), false);
    // `gCovenantHost` is set here because `them` came from it. Each third covenant `w` can shift
    // the relation with `u`: a pact partner of this covenant at war with `u`, a common enemy, or
    // `u` holding a pact with this covenant's enemy.
    for (int32_t w = 0; w < gCovenantHost->GetCovenantCount(); ++w) {
        if (w == index || w == u)
            continue;
        bool pact = HasPactWith(w);
        if (pact && them->IsAtWarWith(w))
            ChangeRelation(u, Roll("RelationChangeMinEnemyOfFriend", "RelationChangeMaxEnemyOfFriend"), false);
        else if (!pact && IsAtWarWith(w)) {
            if (them->IsAtWarWith(w))
                ChangeRelation(u, Roll("RelationChangeMinEnemyOfEnemy", "RelationChangeMaxEnemyOfEnemy"), true);
            if (them->HasPactWith(w))
                ChangeRelation(u, Roll("RelationChangeMinFriendOfEnemy", "RelationChangeMaxFriendOfEnemy"), false);
        }
    }
}

void ActorCovenant::DiplomacyPass()
{
    // Without a host there is nothing to weigh, and no timer is restarted.
    if (!gCovenantHost)
        return;
    StartTimer(RelationsTimer);
    int32_t count = gCovenantHost->GetCovenantCount();
    // All relations drift before any covenant is judged, so every later test reads this pass's
    // relations.
    for (int32_t u = 0; u < count; ++u)
        DriftRelation(u);
    // Damage forgotten per pass is the per-second rate times the time between passes. For example,
    // 0.5 per second every 60 s forgets 30.
    float forget = DefinitionFloat("DamageForgetPerSec") * DefinitionFloat("TimeBetweenRandomRelationChanges");
    // Also bounded by kMaxCovenants, because the fear, wish and damage arrays are fixed at that
    // size.
    for (int32_t u = 0; u < count && u < kMaxCovenants; ++u) {
        Covenant* them = gCovenantHost->GetCovenant(u);
        if (!them || them == this || them->eliminated)
            continue;
        auto slot = static_cast<size_t>(u);
        // Fear comes first because RecomputeWishes reads it.
        RecomputeFear(u);
        RecomputeWishes(u);
        // Remembered damage from each covenant fades toward zero and never goes below it.
        damageFrom[slot] = std::max(0.0f, damageFrom[slot] - forget);
        int32_t treaty = GetTreatyState(u);
        // A pact is left once the relation falls below its required relation plus the treaty's
        // cancel change. For example, with a required 40 and a cancel change of -10, a relation
        // under 30 breaks it. An alliance uses AllianceMeasure instead.
        bool leave = (treaty == CovenantTreaty::NonAggressionPact &&
                      DefinitionFloat("RelationForNonAggresionPact") - GetRelation(u) + GetTreatyCancelChange(treaty) > 0.0f) ||
                     (treaty == CovenantTreaty::MutualProtectionPact &&
                      DefinitionFloat("RelationForMutualProtectionPact") - GetRelation(u) + GetTreatyCancelChange(treaty) > 0.0f) ||
                     (treaty == CovenantTreaty::Alliance && AllianceMeasure(*them, 0) > 0.0f);
        // Leaving a pact announces a step back to peace.
        if (leave)
            gCovenantHost->AnnounceDiplomacy(index, them->index, CovenantTreaty::Peace, false);
        // A trade route is given up by the same rule, using the route's required relation and its
        // cancel change.
        int32_t route = GetTradeRouteKind(u);
        if (route > 0 && Definition() &&
            Definition()->GetRelationForTradeRoute(route) - GetRelation(u) +
                    Definition()->GetRelationChangeCancelledTradeRoute(route) > 0.0f)
            gCovenantHost->SetTradeRoute(this, them, TradeRouteType::None, false);
        // War is declared only when not already at war. A pending offer is withdrawn first, and
        // any adventure shared with that covenant ends.
        if (!IsAtWarWith(u) && WarPressure(u) > 0.0f) {
            WithdrawOffer(u, false);
            gCovenantHost->AnnounceDiplomacy(index, them->index, CovenantTreaty::War, false);
            if (activity == AdventuringWithCovenant && adventurePartner == u)
                StopAdventuringWith(*this);
        }
        // MakeOffer returns at once while an offer to `u` is still pending.
        MakeOffer(u);
        MaybeStartRumor(u);
        // A raid starts only when no raid is already targeted, because WantsToRaid refuses
        // otherwise.
        if (WantsToRaid(u, false, 0.0f))
            StartRaid(u);
    }
    // Damage from attackers outside any covenant fades once per pass, at the same rate as the
    // per-covenant damage.
    recentDamage = std::max(0.0f, recentDamage - forget);
}

float ActorCovenant::GetTreatyCancelChange(int32_t treaty) const
{
    // The base cancel change scaled by this covenant's stat multiplier.
    return Covenant::GetTreatyCancelChange(treaty) * GetFloatStat(10);
}

// ---- Raids -----------------------------------------------------------------------------------------------

bool ActorCovenant::WantsToRaid(int32_t u, bool ignoreSlowStart, float factor) const
{
    const Covenant* them = gCovenantHost ? gCovenantHost->GetCovenant(u) : nullptr;
    // A covenant that already has a raid target never wants another.
    if (!them || them == this || them->eliminated || targetCovenant != -1 || !them->IsAvailable())
        return false;
    // The chance starts at 1 and rises with war pressure read as a percentage. For example, a
    // pressure of 20 with a multiplier of 2 gives 1 + 0.2 x 2 = 1.4. A result at or below zero, or
    // one that is not a number, refuses.
    float c = 1.0f + WarPressure(u) / 100.0f * DefinitionFloat("RaidChanceMultBadRelations");
    if (!(c > 0.0f))
        return false;
    // A factor of zero or less means no factor. ComposeOffer passes one when it weighs a joint
    // raid.
    if (factor > 0.0f)
        c *= factor;
    // Early in the game the chance is scaled by the share of the slow start that has passed. For
    // example, 300 s into a 1200 s slow start gives a quarter.
    float slow = DefinitionFloat("SlowStartTime");
    double elapsed = ActorCovenantSeconds(GetGameTime());
    // A slow start of no length is none.
    if (!ignoreSlowStart && slow > 0.0f && elapsed < slow)
        c *= static_cast<float>(elapsed / slow);
    if (IsAtWarWithPartnerOf(*them))
        c *= DefinitionFloat("RaidChanceMultEnemyOfAlly");
    // Picks the key suffix from this covenant's treaty with `w`. Any other state reads the "Trade"
    // key.
    auto byTreaty = [this](int32_t w, const char* prefix) {
        switch (GetTreatyState(w)) {
        case CovenantTreaty::Alliance: return DefinitionFloat(std::string(prefix) + "Alliance");
        case CovenantTreaty::MutualProtectionPact: return DefinitionFloat(std::string(prefix) + "MutualProtectionPact");
        case CovenantTreaty::NonAggressionPact: return DefinitionFloat(std::string(prefix) + "NonAggressionPact");
        default: return DefinitionFloat(std::string(prefix) + "Trade");
        }
    };
    // The other is busy raiding someone, and more so if that someone is this covenant's pact
    // partner.
    if (them->targetCovenant != -1) {
        c *= DefinitionFloat("RaidChanceMultEnemyRaiding");
        if (HasPactWith(them->targetCovenant))
            c *= byTreaty(them->targetCovenant, "RaidChanceMultEnemyRaidingFriend");
    }
    // Every pact partner already raiding `u` applies its own treaty multiplier.
    if (them->IsBeingRaided()) {
        c *= DefinitionFloat("RaidChanceMultEnemyBeingRaided");
        for (int32_t w = 0; w < gCovenantHost->GetCovenantCount(); ++w) {
            const Covenant* ally = gCovenantHost->GetCovenant(w);
            if (ally && ally != this && HasPactWith(w) && ally->targetCovenant == u)
                c *= byTreaty(w, "RaidChanceMultEnemyBeingRaidedByFriend");
        }
    }
    if (IsBeingRaided())
        c *= DefinitionFloat("RaidChanceMultBeingRaided");
    // Raiding again soon after the last raid ended applies a multiplier.
    TimeStamp since = TimeStamp::Difference(lastRaidEnd, GetGameTime());
    since.Normalize();
    if (ActorCovenantSeconds(since) < DefinitionFloat("MinimumTimeBetweenRaids"))
        c *= DefinitionFloat("RaidChanceMultRaidedLately");
    float own = ActorCovenantHealthFraction(*this);
    if (const char* harm = LifeStoneHarm(own))
        c *= DefinitionFloat(std::string("RaidChanceMult") + harm);
    // No random draw is taken here: the product must reach 1, so the same state always gives the
    // same answer.
    return c >= 1.0f;
}

void ActorCovenant::StartRaid(int32_t u)
{
    Covenant* them = gCovenantHost ? gCovenantHost->GetCovenant(u) : nullptr;
    // Eliminated or unknown targets, and this covenant itself, are never raided.
    if (!them || them == this || them->eliminated)
        return;
    // Adventuring ends first, because the recruits are about to be sent out as the raid party.
    StopAdventuringWith(*this);
    // The target is set before the gate is made and the host is told. StopRaid later does nothing
    // until EndRaid clears it again.
    targetCovenant = u;
    raidStart = GetGameTime();
    raidUnderWay = true;
    MakeRaidGate();
    gCovenantHost->StartRaid(index, them->index);
    // A pending offer to the raided covenant is withdrawn.
    WithdrawOffer(u, false);
    ReturnHome(false);
    ChooseRaidParty();
}

void ActorCovenant::MakeRaidGate()
{
    // One gate a covenant: a raid on a new target takes the old gate down first.
    if (Entity* old = raidGate.GetAs<Entity>())
        old->ScheduleDelete(0.0f);
    raidGate.Clear();
    // Once the game services accept the new gate, `raidGate` refers to it. If adding fails, it is
    // deleted here so that nothing is left behind.
    auto* gate = new Gate();
    if (const DatabaseEntry* record = gDatabase ? gDatabase->FindEntryByName(kActorCovenantRaidGateRecord) : nullptr)
        gate->SetEntry(record);
    gate->SetPosition(GetSpawnPointNearHome());
    gate->covenantIndex = index;
    if (gGameServices && gGameServices->AddEntity(gate) != -1)
        raidGate.Set(gate);
    else
        delete gate;
}

void ActorCovenant::ChooseRaidParty()
{
    // Every flag is cleared first, so only the recruits picked below are out with the party.
    for (const auto& recruit : recruits)
        if (recruit)
            recruit->outWithParty = false;
    // Without a leader no party goes out at all.
    Recruit* leader = FindLeaderRecruit();
    if (!leader)
        return;
    leader->outWithParty = true;
    Actor* head = leader->GetActor();
    if (head)
        LeaveParty(*head);
    // Followers number half of the recruit slots left after the leader, rounded down. For example,
    // 7 slots give 3 followers.
    for (int32_t n = 0; n < (GetRecruitSlots() - 1) / 2; ++n) {
        Recruit* best = nullptr;
        float bestDraw = -1.0f;
        for (const auto& recruit : recruits) {
            if (!recruit || recruit->outWithParty)
                continue;
            // Each round takes the remaining recruit with the highest fresh draw, which makes a
            // uniformly random pick.
            float draw = DrawRandomFloat();
            if (draw > bestDraw) {
                best = recruit.get();
                bestDraw = draw;
            }
        }
        if (!best)
            break;
        best->outWithParty = true;
        if (Actor* follower = best->GetActor(); follower && head)
            head->AddCompanion(follower, GetRecruitSlots() + 1);
    }
    // Each raider sets out bearing the raided home on its hate list.
    const Covenant* raided = gCovenantHost ? gCovenantHost->GetCovenant(targetCovenant) : nullptr;
    // The lifestone of the raided home is the entity each raider is set to hate.
    Entity* lifestone = raided ? raided->GetHomeEntity() : nullptr;
    for (const auto& recruit : recruits) {
        Actor* actor = recruit && recruit->outWithParty ? recruit->GetActor() : nullptr;
        if (!actor || !gGameServices)
            continue;
        if (lifestone)
            actor->AddToHateList(lifestone);
        SpawnSearch search;
        search.entity = actor;
        WorldPos spot;
        // Each raider is warped to a free spot within five rings of this home. If no spot is
        // found, it stays where it was.
        if (gGameServices->FindSpawnPosition(GetHomePosition(), kActorCovenantRaidRings, search, true, spot))
            actor->Warp(spot);
        actor->RecalculateStats(false);
    }
}

bool ActorCovenant::ShouldStopRaid()
{
    const Covenant* them = gCovenantHost ? gCovenantHost->GetCovenant(targetCovenant) : nullptr;
    // Losing the target, or being eliminated, ends the raid at once without waiting for the timer.
    if (eliminated || !them || !them->IsAvailable() || them->eliminated)
        return true;
    RandomTimer& timer = Timer(StopRaidTimer);
    // The first call only starts the timer. Later calls judge only when it expires and restart it
    // each time, so a raid is weighed once per interval.
    if (!timer.running) {
        StartTimer(StopRaidTimer);
        return false;
    }
    if (!timer.IsExpired())
        return false;
    StartTimer(StopRaidTimer);
    // A raid on a covenant this one is no longer at war with stops at the first judgement.
    if (!IsAtWarWith(targetCovenant))
        return true;
    float s = 1.0f;
    float own = ActorCovenantHealthFraction(*this);
    // A damaged home replaces the base of 1, and the changes below are added. For example, 1 - 0.5
    // + (-0.6) gives -0.1, which stops the raid.
    if (const char* harm = LifeStoneHarm(own))
        s = 1.0f + DefinitionFloat(std::string("StopRaidChanceChange") + harm);
    float d = own - ActorCovenantHealthFraction(*them);
    float wellGap = DefinitionFloat("WinningRaidWellLifeStoneDifference");
    float gap = DefinitionFloat("WinningRaidLifeStoneDifference");
    if (d > wellGap)
        s += DefinitionFloat("StopRaidChanceChangeWinningRaidWell");
    else if (d > gap)
        s += DefinitionFloat("StopRaidChanceChangeWinningRaid");
    if (d < -wellGap)
        s += DefinitionFloat("StopRaidChanceChangeLosingRaidBadly");
    else if (d < -gap)
        s += DefinitionFloat("StopRaidChanceChangeLosingRaid");
    // Another covenant raiding the same target adds its change.
    if (them->IsBeingRaidedExcept(this))
        s += DefinitionFloat("StopRaidChanceChangeBeingRaided");
    TimeStamp lasted = TimeStamp::Difference(raidStart, GetGameTime());
    lasted.Normalize();
    double seconds = ActorCovenantSeconds(lasted);
    // The raid's length since raidStart picks at most one of the long and medium changes.
    if (seconds > DefinitionFloat("LongRaidTime"))
        s += DefinitionFloat("StopRaidChanceChangeLongRaid");
    else if (seconds > DefinitionFloat("MediumRaidTime"))
        s += DefinitionFloat("StopRaidChanceChangeMediumRaid");
    // Stopping takes a total at or below the floor; any larger total keeps the raid going.
    return s <= kActorCovenantStopRaidFloor;
}

float ActorCovenant::TotalDamageTaken(const Covenant& covenant)
{
    // For an ActorCovenant, the null call returns damage taken from no covenant. Damage taken from
    // every other covenant is added to it.
    float total = covenant.GetDamageFrom(nullptr);
    for (int32_t c = 0; gCovenantHost && c < gCovenantHost->GetCovenantCount(); ++c)
        if (const Covenant* from = gCovenantHost->GetCovenant(c); from && from != &covenant)
            total += covenant.GetDamageFrom(from);
    return total;
}

void ActorCovenant::JudgeSharedRaid()
{
    Covenant* partner = gCovenantHost ? gCovenantHost->GetCovenant(sharedRaidPartner) : nullptr;
    const Covenant* them = gCovenantHost ? gCovenantHost->GetCovenant(targetCovenant) : nullptr;
    // The partner is cleared before any early return, so a shared raid is judged at most once.
    sharedRaidPartner = -1;
    if (!partner || !them || GetHomeMaxHealth() <= 0)
        return;
    // Damage done during the raid is the current totals less the baselines stored in
    // sharedRaidTargetDamage and sharedRaidPartnerDamage.
    float total = TotalDamageTaken(*them) - sharedRaidTargetDamage;
    float byPartner = them->GetDamageFrom(partner) - sharedRaidPartnerDamage;
    // The partner did its share if it did some but not all of the damage, or if its fraction
    // passes the minimum. For example, 30 of 100 against a minimum of 0.2 gives 0.3 and counts.
    bool fairShare = (byPartner > 0.0f && byPartner < total) ||
                     (total != 0.0f && byPartner / total > DefinitionFloat("SharedRaidMinDamagePercent"));
    float change = fairShare ? ChangeRelation(partner->index, Roll("SharedRaidSuccessMinRelation", "SharedRaidSuccessMaxRelation"), true)
                             : ChangeRelation(partner->index, Roll("SharedRaidFailureMinRelation", "SharedRaidFailureMaxRelation"), false);
    // The partner is told of the change this covenant made to its relation with it.
    partner->DescribeRelationChange(this, change);
}

void ActorCovenant::EndRaid()
{
    // The shared raid is judged while the target is still set, since the judgement reads it.
    JudgeSharedRaid();
    Covenant* them = gCovenantHost ? gCovenantHost->GetCovenant(targetCovenant) : nullptr;
    if (them && gCovenantHost)
        gCovenantHost->StopRaid(index, them->index);
    // The target is cleared before StopRaid, which brings the party home only when no target
    // remains.
    targetCovenant = -1;
    StopRaid();
}

void ActorCovenant::StopRaid()
{
    // Told for either side of a raid: only the side that led one has a party to bring home.
    if (!raidUnderWay || targetCovenant != -1)
        return;
    raidUnderWay = false;
    sharedRaidPartner = -1;
    // Read by WantsToRaid to slow the next raid.
    lastRaidEnd = GetGameTime();
    if (Entity* gate = raidGate.GetAs<Entity>())
        gate->ScheduleDelete(0.0f);
    raidGate.Clear();
    for (const auto& recruit : recruits) {
        if (!recruit || !recruit->outWithParty)
            continue;
        recruit->outWithParty = false;
        Actor* actor = recruit->GetActor();
        if (!actor)
            continue;
        // Each returning raider is warped near home and its hate list is cleared, so it does not
        // go on chasing the raided lifestone.
        actor->Warp(FindSpotNearHome(actor));
        actor->ClearHateList();
        actor->RecalculateStats(false);
    }
    // Once the party is back, the covenant's activity is set to Home.
    activity = Home;
}

// ---- What others do to this covenant --------------------------------------------------------------------

void ActorCovenant::OnWarStarted(int32_t other)
{
    // The change applies only if the treaty state has already become war.
    if (GetTreatyState(other) == CovenantTreaty::War)
        ChangeRelation(other, Roll("RelationChangeMinWarStart", "RelationChangeMaxWarStart"), false);
}

void ActorCovenant::OnRaidStarted(Covenant& raider)
{
    ChangeRelation(raider.index, Roll("RelationChangeMinRaidStart", "RelationChangeMaxRaidStart"), false);
    // A pending offer to the raider is withdrawn.
    WithdrawOffer(raider.index, false);
}

void ActorCovenant::OnWarDeclaredOn(Covenant& declarer)
{
    // Caps the relation with the declarer at a rolled war-start change plus
    // AgreementWarMaxRelation. For example, with a roll of -5 and a maximum of 20, a relation of
    // 40 drops to 15 and a relation of 10 stays.
    float lowest = Roll("RelationChangeMinWarStart", "RelationChangeMaxWarStart") + DefinitionFloat("AgreementWarMaxRelation");
    if (GetRelation(declarer.index) > lowest)
        SetRelation(declarer.index, lowest);
    WithdrawOffer(declarer.index, false);
    if (activity == AdventuringWithCovenant && adventurePartner == declarer.index)
        StopAdventuringWith(*this);
}

float ActorCovenant::GetDamageFrom(const Covenant* other) const
{
    // A null covenant stands for attackers outside any covenant.
    if (!other)
        return recentDamage;
    return other->index >= 0 && other->index < kMaxCovenants ? damageFrom[static_cast<size_t>(other->index)] : 0.0f;
}

void ActorCovenant::OnMemberAttacked(Entity& victim, Entity* attacker, int32_t damage, bool flag)
{
    // Only positive damage to this covenant's own members is counted. It is credited to the
    // attacker's covenant slot, or to recentDamage when the attacker has no covenant. Indices past
    // the arrays are dropped, and the base handler still runs.
    if (victim.covenantIndex == index && attacker && damage > 0) {
        int32_t from = attacker->covenantIndex;
        if (from >= 0 && from < kMaxCovenants)
            damageFrom[static_cast<size_t>(from)] += static_cast<float>(damage);
        else if (from < 0)
            recentDamage += static_cast<float>(damage);
    }
    Covenant::OnMemberAttacked(victim, attacker, damage, flag);
}
