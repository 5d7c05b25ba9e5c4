// Covenant -- attacks on a member, a guard or the home (war on the attacker's covenant, the defenders roused, the home's fall) and the covenant's elimination.
#include "covenants/Covenant.h"

#include "core/LocSystem.h"
#include "covenants/CovenantHost.h"
#include "entities/Actor.h"
#include "entities/CombatSystem.h"
#include "entities/Player.h"
#include "rules/RulesEnums.h"

#include <algorithm>
#include <cmath>

namespace {

// A hit this close to the house sets the covenant thinking again at once.
constexpr float kCovenantAttacksHomeRange = 200.0f;
// How long one striker's blows on the home are summed before they are set against its growth.
constexpr float kCovenantAttacksWatchSeconds = 20.0f;
// A pause in one striker's blows longer than this, far longer than any blow takes, ends its sum:
// the next blow begins another.
constexpr float kCovenantAttacksPauseSeconds = 5.0f;
// Said where refusals are: the player acts, and what the act does not do is told there.
constexpr int32_t kCovenantAttacksNoticeKind = 5;
// Said where refusals are and kept in the log: it is said once.
constexpr int32_t kCovenantAttacksOnceKind = 2;

} // namespace

void Covenant::ForEachDefender(const std::function<void(Actor&)>& order) const
{
    for (int32_t slot = 0; slot < GetRecruitSlots(); ++slot)
        if (Actor* actor = GetRecruitActor(slot))
            order(*actor);
    for (int32_t slot = 0; slot < kGuardSlots; ++slot)
        if (auto* guard = dynamic_cast<Actor*>(GetGuard(slot)))
            order(*guard);
}

void Covenant::OnMemberDamaged(Entity& victim, Entity* attacker, int32_t damage)
{
    OnMemberAttacked(victim, attacker, damage, false);
}

void Covenant::OnHomeBlowTurned(Entity& attacker)
{
    // Mended: a blow the stone's armour took whole was never summed, so the hero whose blows
    // all fail was never told that they do not outpace its growth.
    Entity* home = GetHomeEntity();
    if (attacker.covenantIndex == index || !home)
        return;
    TellHomeArmour(attacker, *home);
    WatchHomeBlows(attacker, 0);
}

// The stone wears its best member's armour, which nothing on it shows: the first blow it turns
// aside tells a player once why, and how hard a blow must be to get through.
void Covenant::TellHomeArmour(Entity& attacker, const Entity& home)
{
    auto* player = dynamic_cast<Player*>(&attacker);
    if (!player || std::find(toldOfArmour.begin(), toldOfArmour.end(), attacker.entityNumber) != toldOfArmour.end())
        return;
    toldOfArmour.push_back(attacker.entityNumber);
    player->SendMessage(MakeLocToken("LifestoneWearsBestArmour", "%d %d", GetHomeStat(CharacterStat::Armor),
                                     GetMostTurnedAside(attacker, home)),
                        kCovenantAttacksOnceKind);
}

void Covenant::OnMemberAttacked(Entity& victim, Entity* attacker, int32_t damage, bool flag)
{
    if (!attacker || attacker == &victim)
        return;
    // A member's splash on another member is no act of war: no war, hate or defence follows.
    bool own = attacker->covenantIndex == index;
    Covenant* enemy = !own && gCovenantHost ? gCovenantHost->GetCovenant(attacker->covenantIndex) : nullptr;
    if (enemy) {
        if (GetTreatyState(enemy->index) != CovenantTreaty::War)
            gCovenantHost->AnnounceDiplomacy(index, enemy->index, CovenantTreaty::War, false);
        ForEachDefender([attacker](Actor& defender) { defender.AddToHateList(attacker); });
    }
    if (!flag && victim.position.Distance2D(GetHomePosition()) < kCovenantAttacksHomeRange)
        ResetThinkTimer();
    if (&victim != GetHomeEntity())
        return;
    if (victim.maxHealth > 0 && victim.health <= 0) {
        Eliminate(attacker, true, true);
        return;
    }
    if (own)
        return;
    ForEachDefender([attacker, damage](Actor& defender) {
        defender.AddHate(attacker, static_cast<float>(damage), 0);
    });
    WatchHomeBlows(*attacker, damage);
}

// The stone grows back every minute by its sturdiest member's health, so a weak striker's blows
// are healed as they land and the stone seems untouched: the striker is told, with both rates.
void Covenant::WatchHomeBlows(Entity& attacker, int32_t damage)
{
    TimeStamp now = GetGameTime();
    auto since = [&now](const TimeStamp& then) { return TimeStamp::Difference(then, now).GetTotalSeconds(); };
    // Mended: a sum ran on over a pause in the blows, and the rate taken over the pause was told
    // as the blows' own.
    std::erase_if(homeBlows, [&since](const HomeBlows& sum) {
        return since(sum.last) > kCovenantAttacksPauseSeconds || since(sum.start) < 0.0f;
    });
    // Another striker's blows between this one's neither end its sum nor swell it.
    auto mine = std::find_if(homeBlows.begin(), homeBlows.end(), [&attacker](const HomeBlows& sum) {
        return sum.attacker == attacker.entityNumber && sum.side == attacker.covenantIndex;
    });
    if (mine == homeBlows.end())
        mine = homeBlows.insert(homeBlows.end(), {attacker.entityNumber, attacker.covenantIndex, now, now, 0});
    mine->damage += damage;
    mine->last = now;
    float watched = since(mine->start);
    if (watched < kCovenantAttacksWatchSeconds)
        return;
    // As the step grows it: halved while the stone is below half.
    float growth = static_cast<float>(GetBestMemberValue(kBestRegeneration));
    if (GetHomeMaxHealth() < 1 || GetHomeHealthRatio() < 0.5f)
        growth *= 0.5f;
    float blows = static_cast<float>(mine->damage) * 60.0f / watched;
    *mine = {attacker.entityNumber, attacker.covenantIndex, now, now, 0};
    auto* striker = dynamic_cast<Sentient*>(&attacker);
    if (striker && blows <= growth)
        striker->SendMessage(MakeLocToken("LifestoneOutgrowsBlows", "%d %d", static_cast<int32_t>(std::lround(blows)),
                                          static_cast<int32_t>(std::lround(growth))),
                             kCovenantAttacksNoticeKind);
}

void Covenant::Eliminate(Entity*, bool killMembers, bool credit)
{
    if (eliminated)
        return;
    if (credit && gCovenantHost)
        gCovenantHost->OnCovenantDestroyed(*this, PickMostHatedCovenant());
    eliminated = true;
    ClearStatistics();
    for (int32_t stat = CovenantStat::InfluenceAdventure; stat <= CovenantStat::InfluenceTransferred; ++stat)
        statistics.Set(stat, 0);
    // No war is fought with a fallen covenant, and no route to it pays or costs anything more.
    if (gCovenantHost) {
        gCovenantHost->SetPeaceWithAll(index);
        gCovenantHost->ClearTradeRoutesOfAll(index);
    }
    if (killMembers) {
        KillAllMembers();
        RemoveAllGuards();
    } else {
        DisbandMembers();
    }
    for (int32_t other = 0; other < kMaxCovenants; ++other)
        ClearOfferTo(other, true);
    SetLifestoneGlow(0.0f);
    RecomputeBonuses();
}
