// FirstMinutesBench -- the first quarter hour beyond the town of a new hero of each playable class, played three ways: one who walks out by the road and stands just past the hedge, one who walks on across the next level and never answers a blow, and one who holds the left button on each foe that comes at him or that he sees. Its minutes to the first death and its deaths; what killed it (the kind of the nearest foe on it, and how many were on it); how far off its foes were when they set on it; the damage it took a second under attack against the health it won back a second.
#include "BenchShippedGame.h"

#include "client/GameClient.h"
#include "client/SkillListClient.h"
#include "covenants/FactionSystem.h"
#include "entities/Actor.h"
#include "rules/GameData.h"
#include "rules/GameSystemTuning.h"
#include "rules/RulesEnums.h"
#include "rules/monsters/MonsterType.h"
#include "server/Game.h"
#include "world/LevelData.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr std::array<const char*, 3> kFirstMinutesClasses = {"ClassWarden", "ClassEmberwright", "ClassOutrider"};
enum FirstMinutesWay : int32_t { kStandsPastTheHedge = 0, kWalksOn = 1, kFightsBack = 2 };
constexpr std::array<const char*, 3> kFirstMinutesWays = {"stands past the hedge", "walks on", "fights back"};
// Three new worlds a way, each laid out anew; the smoke run plays a minute of the first.
constexpr std::array<uint32_t, 3> kFirstMinutesSeeds = {20261209, 77031, 5150};
constexpr uint64_t kFirstMinutesPlayMs = 15 * 60 * 1000;
constexpr uint64_t kFirstMinutesSmokeMs = 60 * 1000;
// The town holds no wild creature: the hero is put on the road inside the hedge, this far from
// the town's side, and walks out from there; he stands this far past the side, or walks on this far.
constexpr float kFirstMinutesInsideTheHedge = 160.0f;
constexpr float kFirstMinutesStandPast = 250.0f;
constexpr float kFirstMinutesWalkPast = 3600.0f;
constexpr float kFirstMinutesStride = 160.0f;
constexpr uint64_t kFirstMinutesStrideFrames = 10;
// A foe this near is seen and fought by the one who fights back.
constexpr float kFirstMinutesSight = 380.0f;
// A foe this near with the hero for its target is on him.
constexpr float kFirstMinutesOnHim = 400.0f;

struct FirstMinutesTally {
    int worlds = 0;
    int deaths = 0;
    int kills = 0;
    // Summed over the worlds; a world without a death counts its whole play.
    double minutesToFirstDeath = 0.0;
    double earliestDeath = -1.0;
    std::map<std::string, int> killers;
    int foesOnHimAtDeaths = 0;
    int mostOnHimAtADeath = 0;
    std::vector<float> setOnFrom;
    double damageTaken = 0.0;
    double secondsUnderAttack = 0.0;
    double healthWonBack = 0.0;
    double damageWithNoFoeOnHim = 0.0;
    // From the last moment at full health (or the walk out, for one risen) to the fall, summed over
    // the deaths.
    double secondsFromFirstBlow = 0.0;
    double secondsHurt = 0.0;
};

class FirstMinutes : public BenchHeadlessHero {
public:
    FirstMinutes(const char* className, FirstMinutesWay way)
        : BenchHeadlessHero("emberlode-firstminutesbench", className), way(way)
    {
    }

    // A new world and the town's road found: the middle of its first passage and the way out.
    bool EnterTheWorld(uint32_t seed)
    {
        if (!StartWorld(seed))
            return false;
        town = Hero().position.level;
        return FindTheRoad();
    }

    void Play(uint64_t playMs, FirstMinutesTally& tally)
    {
        uint64_t start = now;
        bool died = false;
        ++tally.worlds;
        WalkOutOfTown();
        while (now - start < playMs) {
            if (Hero().IsDead()) {
                double minutes = static_cast<double>(now - start) / 60000.0;
                if (!died)
                    tally.minutesToFirstDeath += minutes;
                if (!died && (tally.earliestDeath < 0.0 || minutes < tally.earliestDeath))
                    tally.earliestDeath = minutes;
                died = true;
                CountDeath(tally);
                Rise();
                WalkOutOfTown();
                continue;
            }
            Step(tally);
        }
        if (!died)
            tally.minutesToFirstDeath += static_cast<double>(playMs) / 60000.0;
        tally.kills += Hero().statistics.Get(PlayerStatistic::Kills);
    }

private:
    static Player& Hero() { return *BenchHostPlayer(); }

    static bool IsFoe(const Actor* actor)
    {
        return actor && !actor->IsDead() && !actor->IsPlayer() && !actor->npc &&
               gGame->GetRelationship(BenchHostPlayer(), actor) <= FactionSystem::kDisliked;
    }

    static bool OnHim(const Actor& foe)
    {
        return foe.GetCurrentTarget() == &Hero() && foe.position.Distance2D(Hero().position) < kFirstMinutesOnHim;
    }

    // The first side of the town a passage opens in: its opening's middle on the side, and the
    // way out across it (the sides face +y, -x, +x and -y).
    bool FindTheRoad()
    {
        const Level* level = gWorld->GetLevel(town);
        const GameSystemTuning& tuning = gGameData->GetTuning();
        const LevelGeometry geometry = LevelGeometry::Current();
        if (!level)
            return false;
        for (int32_t side = 0; side < kLevelSideCount; ++side) {
            int32_t opening = level->sideOpenings[static_cast<size_t>(side)];
            if (level->sideKinds[static_cast<size_t>(side)] != kLevelSidePassage || opening < 0)
                continue;
            float along = (static_cast<float>(opening) + 0.5f) * (side == 0 || side == 3 ? geometry.blockWidth : geometry.blockHeight);
            static constexpr std::array<Vector2, 4> kOut = {Vector2{0, 1}, Vector2{-1, 0}, Vector2{1, 0}, Vector2{0, -1}};
            out = kOut[static_cast<size_t>(side)];
            roadEnd = WorldPos{town, side == 1 ? 0.0f : side == 2 ? tuning.levelWidth : along,
                               side == 0 ? tuning.levelHeight : side == 3 ? 0.0f : along, true};
            return true;
        }
        return false;
    }

    // Put on the road inside the hedge, then walked out along it.
    void WalkOutOfTown()
    {
        WorldPos inside = roadEnd.Offset(out * -kFirstMinutesInsideTheHedge);
        Hero().Warp(inside);
        for (int i = 0; i < 400 && (Hero().position.Distance2D(inside) > 64.0f || !Ready()); ++i)
            Frame();
        for (int i = 0; i < 10; ++i)
            Frame();
        goal = roadEnd.Offset(out * (way == kStandsPastTheHedge ? kFirstMinutesStandPast : kFirstMinutesWalkPast));
        onHim.clear();
        lastOnHim.clear();
        fullHealthUntil = now;
    }

    // One frame: the walk on (back and forth across the next level for one who walks on), the
    // foe struck for one who fights back, and the counts.
    void Step(FirstMinutesTally& tally)
    {
        PlayerClient* local = gClientApp->GetLocalPlayer();
        Actor* foe = way == kFightsBack ? ChooseFoe() : nullptr;
        EntityClient* shown = foe ? gGameClient->GetEntity(foe->entityNumber) : nullptr;
        const auto* blow = dynamic_cast<const SkillClient*>(local->GetSkillList().FindSkill(0, 0));
        bool strideFrame = (now / kFrameMs) % kFirstMinutesStrideFrames == 0;
        if (shown && !(foe->flags & EntityFlag::Hidden)) {
            if (blow && !blow->pending && blow->IsReady())
                local->TrySkill(0, shown);
        } else if (strideFrame && Hero().position.Distance2D(goal) > 48.0f) {
            BenchStrideToward(*local, goal, kFirstMinutesStride);
        } else if (strideFrame && way != kStandsPastTheHedge) {
            bool outward = goal.Distance2D(roadEnd) > kFirstMinutesStandPast * 2;
            goal = roadEnd.Offset(out * (outward ? kFirstMinutesStandPast : kFirstMinutesWalkPast));
        }
        int32_t health = Hero().health;
        Frame();
        Count(health, tally);
    }

    // The foe on the hero, else the nearest in sight.
    static Actor* ChooseFoe()
    {
        Actor* best = nullptr;
        float bestRank = 0.0f;
        for (int32_t number = 0; number < GameServices::kMaxEntities; ++number) {
            auto* actor = dynamic_cast<Actor*>(gGame->GetEntity(number));
            if (!IsFoe(actor))
                continue;
            float distance = actor->position.Distance2D(Hero().position);
            if (!OnHim(*actor) && distance > kFirstMinutesSight)
                continue;
            float rank = OnHim(*actor) ? distance : distance + 10000.0f;
            if (!best || rank < bestRank) {
                best = actor;
                bestRank = rank;
            }
        }
        return best;
    }

    // The health lost and won back over the frame, each foe that set on the hero since the last
    // with how far off it was, and the foes on him while he still stood.
    void Count(int32_t healthBefore, FirstMinutesTally& tally)
    {
        constexpr double seconds = static_cast<double>(kFrameMs) / 1000.0;
        int32_t change = Hero().health - healthBefore;
        std::vector<const Actor*> on;
        for (int32_t number = 0; number < GameServices::kMaxEntities; ++number) {
            auto* actor = dynamic_cast<Actor*>(gGame->GetEntity(number));
            bool setOn = IsFoe(actor) && actor->GetCurrentTarget() == &Hero();
            bool was = std::find(onHim.begin(), onHim.end(), number) != onHim.end();
            if (setOn && !was) {
                onHim.push_back(number);
                tally.setOnFrom.push_back(actor->position.Distance2D(Hero().position));
            } else if (!setOn && was) {
                std::erase(onHim, number);
            }
            if (setOn && OnHim(*actor))
                on.push_back(actor);
        }
        if (Hero().IsDead())
            return;
        lastOnHim = on;
        if (Hero().health >= Hero().maxHealth)
            fullHealthUntil = now;
        if (!on.empty()) {
            tally.secondsUnderAttack += seconds;
            tally.damageTaken += change < 0 ? -change : 0;
        } else if (Hero().health < Hero().maxHealth || change > 0) {
            tally.secondsHurt += seconds;
            tally.healthWonBack += change > 0 ? change : 0;
            tally.damageWithNoFoeOnHim += change < 0 ? -change : 0;
        }
    }

    // The foes on the hero in his last frame standing: how many, and the kind of the nearest.
    void CountDeath(FirstMinutesTally& tally) const
    {
        ++tally.deaths;
        const Actor* nearest = nullptr;
        for (const Actor* actor : lastOnHim)
            if (!nearest || actor->position.Distance2D(Hero().position) < nearest->position.Distance2D(Hero().position))
                nearest = actor;
        int on = static_cast<int>(lastOnHim.size());
        tally.foesOnHimAtDeaths += on;
        tally.mostOnHimAtADeath = std::max(tally.mostOnHimAtADeath, on);
        const MonsterType* kind = nearest ? nearest->GetMonsterType() : nullptr;
        std::string name = kind ? kind->name : "none on him";
        std::erase(name, '$');
        ++tally.killers[name];
        tally.secondsFromFirstBlow += static_cast<double>(now - fullHealthUntil) / 1000.0;
    }

    void Rise()
    {
        Hero().RequestResurrect();
        for (int i = 0; i < 4000 && Hero().IsDead(); ++i)
            Frame();
    }

    FirstMinutesWay way;
    int32_t town = -1;
    WorldPos roadEnd;
    Vector2 out;
    WorldPos goal;
    std::vector<int32_t> onHim;
    // Read only at a death, before the next frame: the dead foes' records outlive it.
    std::vector<const Actor*> lastOnHim;
    uint64_t fullHealthUntil = 0;
};

void FirstMinutesOfAClass(benchmark::State& state)
{
    const char* className = kFirstMinutesClasses[static_cast<size_t>(state.range(0))];
    auto way = static_cast<FirstMinutesWay>(state.range(1));
    state.SetLabel(std::string(className) + ", " + kFirstMinutesWays[static_cast<size_t>(way)]);
    FirstMinutesTally tally;
    bool smoke = std::getenv("EMBERLODE_BENCH_SMOKE") != nullptr;
    for (auto _ : state) {
        for (size_t world = 0; world < (smoke ? 1 : kFirstMinutesSeeds.size()); ++world) {
            FirstMinutes game(className, way);
            if (!game.EnterTheWorld(kFirstMinutesSeeds[world])) {
                state.SkipWithError("the shipped game did not start or its town has no road out");
                return;
            }
            game.Play(smoke ? kFirstMinutesSmokeMs : kFirstMinutesPlayMs, tally);
        }
    }
    std::vector<float>& from = tally.setOnFrom;
    std::sort(from.begin(), from.end());
    auto share = [](double part, double whole) { return whole > 0.0 ? part / whole : 0.0; };
    state.counters["worlds"] = tally.worlds;
    state.counters["deaths"] = tally.deaths;
    state.counters["kills"] = tally.kills;
    state.counters["min_to_first_death"] = share(tally.minutesToFirstDeath, tally.worlds);
    state.counters["earliest_death_min"] = tally.earliestDeath;
    state.counters["s_from_full_health_to_death"] = share(tally.secondsFromFirstBlow, tally.deaths);
    state.counters["foes_on_him_at_death"] = share(tally.foesOnHimAtDeaths, tally.deaths);
    state.counters["most_on_him_at_death"] = tally.mostOnHimAtADeath;
    state.counters["set_on_him"] = static_cast<double>(from.size());
    state.counters["set_on_from_median"] = from.empty() ? 0.0 : from[from.size() / 2];
    state.counters["set_on_from_farthest"] = from.empty() ? 0.0 : from.back();
    state.counters["set_on_beyond_300"] =
        static_cast<double>(std::count_if(from.begin(), from.end(), [](float d) { return d > 300.0f; }));
    state.counters["damage_per_s_attacked"] = share(tally.damageTaken, tally.secondsUnderAttack);
    state.counters["regen_per_s_hurt"] = share(tally.healthWonBack, tally.secondsHurt);
    state.counters["seconds_attacked"] = tally.secondsUnderAttack;
    state.counters["damage_with_no_foe_on_him"] = tally.damageWithNoFoeOnHim;
    for (const auto& [kind, count] : tally.killers)
        state.counters["killed_by_" + kind] = count;
}

} // namespace

BENCHMARK(FirstMinutesOfAClass)
    ->ArgsProduct({{0, 1, 2}, {kStandsPastTheHedge, kWalksOn, kFightsBack}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
