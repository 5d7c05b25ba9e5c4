// TwoBeastsBench -- a new level-1 hero of each playable class set on by two level-1 beasts of the shipped game (two wolves, two goblin scouts, or one of each), alone with them on a cleared level beside the town, fighting back with the left button's skill as a newcomer clicking on them would; and the same hero standing still among three: its wins and falls, the seconds a fight lasts, the health it loses a second, and the share of that health lost to deep wounds' bleeding and while stunned.
#include "BenchShippedGame.h"

#include "client/EntityClient.h"
#include "client/GameClient.h"
#include "client/PlayerClient.h"
#include "client/SkillListClient.h"
#include "core/Database.h"
#include "entities/Actor.h"
#include "entities/StatusEffect.h"
#include "server/Game.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr std::array<const char*, 3> kTwoBeastsClasses = {"ClassWarden", "ClassEmberwright", "ClassOutrider"};
struct TwoBeastsPack {
    const char* label;
    std::vector<const char*> beasts;
};
const std::array<TwoBeastsPack, 4> kTwoBeastsPacks = {{
    {"two wolves", {"MonsterWolf", "MonsterWolf"}},
    {"two goblin scouts", {"MonsterGoblinScout", "MonsterGoblinScout"}},
    {"a wolf and a goblin scout", {"MonsterWolf", "MonsterGoblinScout"}},
    {"standing among three", {"MonsterWolf", "MonsterGoblinScout", "MonsterWolf"}},
}};
// Eight new worlds a pack, each laid out anew; the smoke run fights in the first.
constexpr std::array<uint32_t, 8> kTwoBeastsSeeds = {20261209, 77031, 5150, 11, 22, 33, 44, 55};
// Three minutes at most; a fight not over by then counts as neither.
constexpr int kTwoBeastsMaxFrames = 3 * 60 * 20;
// The beasts come on from a few strides off, as a pair that has seen the hero does.
constexpr float kTwoBeastsApart = 150.0f;
constexpr float kTwoBeastsNear = 600.0f;

struct TwoBeastsTally {
    int wins = 0;
    int falls = 0;
    int undecided = 0;
    int worlds = 0;
    double seconds = 0.0;
    double healthLost = 0.0;
    double bleedLost = 0.0;
    double lostWhileStunned = 0.0;
    double startHealth = 0.0;
    double healthLeftOnWin = 0.0;
    int stuns = 0;
    int deepWounds = 0;
};

class TwoBeasts : public BenchHeadlessHero {
public:
    explicit TwoBeasts(const char* className) : BenchHeadlessHero("emberlode-twobeastsbench", className) {}

    // The hero on the first level beside the town with no one else on it; false when it never got there.
    bool EnterEmptyLevel(uint32_t seed)
    {
        if (!StartWorld(seed))
            return false;
        Player& hero = *BenchHostPlayer();
        int32_t level = -1;
        for (int32_t direction = 0; direction < 8 && level == -1; ++direction)
            level = gWorld->GetNeighbourLevel(hero.position.level, direction);
        if (level == -1)
            return false;
        hero.Warp(gGame->GetStartPosition(level));
        for (int i = 0; i < 400 && !(gWorld->IsLevelGenerated(level) && hero.position.level == level); ++i)
            Frame();
        ClearOthers({});
        for (int i = 0; i < 10; ++i)
            Frame();
        return hero.position.level == level;
    }

    // The beasts set down round the hero at level 1, and the fight until it or they fall.
    bool Fight(const std::vector<const char*>& beasts, bool fightBack, TwoBeastsTally& tally)
    {
        Player& hero = *BenchHostPlayer();
        hero.health = hero.maxHealth;
        std::vector<int32_t> pack;
        for (size_t i = 0; i < beasts.size(); ++i) {
            auto* foe = dynamic_cast<Actor*>(gGame->MakeMonster(nullptr, gDatabase->FindEntryByName(beasts[i]), 1, 0));
            if (!foe)
                return false;
            WorldPos at = hero.position;
            at.x += i % 2 == 0 ? kTwoBeastsApart : -kTwoBeastsApart;
            at.y += i >= 2 ? kTwoBeastsApart : 0.0f;
            foe->SetPosition(at);
            int32_t number = gGame->AddEntity(foe);
            if (number == -1)
                return false;
            pack.push_back(number);
        }
        ++tally.worlds;
        tally.startHealth += hero.health;
        int32_t last = hero.health;
        bool stunned = false;
        bool wounded = false;
        int frame = 0;
        auto packLeft = [&pack] {
            return std::any_of(pack.begin(), pack.end(), [](int32_t number) {
                auto* actor = dynamic_cast<Actor*>(gGame->GetEntity(number));
                return actor && !actor->IsDead();
            });
        };
        for (; frame < kTwoBeastsMaxFrames && !hero.IsDead() && packLeft(); ++frame) {
            if (fightBack)
                StrikeNearest(pack);
            double bleeding = 0.0;
            bool stunnedNow = false;
            bool woundedNow = false;
            for (const auto& effect : hero.GetStatusEffects()) {
                if (effect->IsExpired())
                    continue;
                stunnedNow |= effect->groupName == "Stun";
                if (effect->groupName == "DeepWound" && effect->IsActiveNow()) {
                    woundedNow = true;
                    if (effect->tickTime > 0.0f)
                        bleeding += -effect->healthChange / effect->tickTime * (kFrameMs / 1000.0);
                }
            }
            Frame();
            int32_t lost = std::max(0, last - hero.health);
            last = hero.health;
            tally.healthLost += lost;
            // The bleeding's expected ticks: a tick and a blow may fall in the same step.
            tally.bleedLost += bleeding;
            tally.lostWhileStunned += stunnedNow ? lost : 0;
            tally.stuns += stunnedNow && !stunned ? 1 : 0;
            tally.deepWounds += woundedNow && !wounded ? 1 : 0;
            stunned = stunnedNow;
            wounded = woundedNow;
            ClearOthers(pack);
        }
        tally.seconds += static_cast<double>(frame) * kFrameMs / 1000.0;
        if (hero.IsDead()) {
            ++tally.falls;
        } else if (!packLeft()) {
            ++tally.wins;
            tally.healthLeftOnWin += static_cast<double>(hero.health) / hero.maxHealth;
        } else {
            ++tally.undecided;
        }
        return true;
    }

private:
    // The left button's skill on the nearest beast still standing, whenever the bar allows it.
    static void StrikeNearest(const std::vector<int32_t>& pack)
    {
        Player& hero = *BenchHostPlayer();
        Actor* best = nullptr;
        for (int32_t number : pack) {
            auto* actor = dynamic_cast<Actor*>(gGame->GetEntity(number));
            if (actor && !actor->IsDead() &&
                (!best || actor->position.Distance2D(hero.position) < best->position.Distance2D(hero.position)))
                best = actor;
        }
        PlayerClient* local = gClientApp->GetLocalPlayer();
        EntityClient* shown = best ? gGameClient->GetEntity(best->entityNumber) : nullptr;
        const auto* held = dynamic_cast<const SkillClient*>(local->GetSkillList().FindSkill(0, 0));
        if (shown && held && !held->pending && held->IsReady())
            local->TrySkill(0, shown);
    }

    // Every other creature of the level that would set on the hero is taken away.
    static void ClearOthers(const std::vector<int32_t>& pack)
    {
        const Player& hero = *BenchHostPlayer();
        for (int32_t number = 0; number < GameServices::kMaxEntities; ++number) {
            auto* actor = dynamic_cast<Actor*>(gGame->GetEntity(number));
            if (!actor || actor->IsPlayer() || actor->IsDead() || actor->position.level != hero.position.level ||
                std::find(pack.begin(), pack.end(), number) != pack.end() ||
                actor->position.Distance2D(hero.position) > kTwoBeastsNear)
                continue;
            actor->ScheduleDelete(0.0f);
        }
    }
};

void TwoBeastsOnANewHero(benchmark::State& state)
{
    const char* className = kTwoBeastsClasses[static_cast<size_t>(state.range(0))];
    const TwoBeastsPack& pack = kTwoBeastsPacks[static_cast<size_t>(state.range(1))];
    bool fightBack = pack.beasts.size() == 2;
    state.SetLabel(std::string(className) + (fightBack ? ", fighting back, " : ", ") + pack.label);
    bool smoke = std::getenv("EMBERLODE_BENCH_SMOKE") != nullptr;
    TwoBeastsTally tally;
    for (auto _ : state) {
        for (size_t world = 0; world < (smoke ? 1 : kTwoBeastsSeeds.size()); ++world) {
            TwoBeasts game(className);
            if (!game.EnterEmptyLevel(kTwoBeastsSeeds[world]) || !game.Fight(pack.beasts, fightBack, tally)) {
                state.SkipWithError("the shipped game did not start, or the beasts could not be placed");
                return;
            }
        }
    }
    double seconds = tally.seconds > 0.0 ? tally.seconds : 1.0;
    double lost = tally.healthLost > 0.0 ? tally.healthLost : 1.0;
    state.counters["wins"] = tally.wins;
    state.counters["falls"] = tally.falls;
    state.counters["undecided"] = tally.undecided;
    state.counters["seconds_a_fight"] = tally.worlds > 0 ? tally.seconds / tally.worlds : 0.0;
    state.counters["start_health"] = tally.worlds > 0 ? tally.startHealth / tally.worlds : 0.0;
    state.counters["health_lost_per_s"] = tally.healthLost / seconds;
    state.counters["health_left_on_win"] = tally.wins > 0 ? tally.healthLeftOnWin / tally.wins : 0.0;
    state.counters["bleed_share"] = tally.bleedLost / lost;
    state.counters["stunned_share"] = tally.lostWhileStunned / lost;
    state.counters["stuns"] = tally.stuns;
    state.counters["deep_wounds"] = tally.deepWounds;
}

} // namespace

BENCHMARK(TwoBeastsOnANewHero)->ArgsProduct({{0, 1, 2}, {0, 1, 2, 3}})->Iterations(1)->Unit(benchmark::kSecond);
