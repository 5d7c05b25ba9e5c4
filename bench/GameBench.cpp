// GameBench -- the server game's fixed step over a full entity table of stand-in creatures and objects (its 99th percentile and its allocations), adds, radius and ring searches, movers, a long trace and many timed actions, each search checked against a walk of the table.
#include "BenchDataWorld.h"
#include "BenchAllocations.h"
#include "BenchIterations.h"
#include "core/EventSystem.h"
#include "core/RandomSystem.h"
#include "core/TypeRegistry.h"
#include "covenants/Covenant.h"
#include "entities/GameServices.h"
#include "entities/Sentient.h"
#include "entities/StatusEffect.h"
#include "server/quests/Quest.h"
#include "server/Game.h"
#include "world/Level.h"
#include "world/World.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <set>
#include <vector>

namespace {

// Positions are drawn as level size times a random fraction, so both axes of each level span this
// size, and the plates' and actors' search radii are measured against it.
constexpr float kGameBenchLevelSize = 4096.0f;
// Game seconds per fixed step. The actors move at 40 units per second, so one step moves an actor
// 2 units.
constexpr float kGameBenchStep = 0.05f;

// Open ground: the levels are not generated, so the cell answers are the world's stand-in.
class GameBenchGame : public Game {
public:
    // A cell reads as blocked only when its level is not one IsKnownLevel accepts, so within the
    // three built levels nothing stops movement, sight or bodies.
    bool IsCellBlocked(const WorldPos& position) const override { return !IsKnownLevel(position.level); }
    bool IsCellSightBlocked(const WorldPos& position) const override { return !IsKnownLevel(position.level); }
    bool IsBodyBlocked(const WorldPos& position, float) const override { return !IsKnownLevel(position.level); }
};

// A monster until monsters exist: each of its behaviours thinks every step; the first looks for
// enemies, the second walks, the others weigh their chances.
class GameBenchActor : public Entity {
public:
    // Room for the whole table: a crowd larger than any met in the warm-up grows no list in a
    // measured step.
    explicit GameBenchActor(int32_t behaviours) : behaviours(behaviours) { enemies.reserve(GameServices::kMaxEntities); }
    // Each step runs the base update, searches 400 units into the reused enemies list, then either
    // takes the 2-unit step or reverses its heading. It reverses when the step would leave every
    // level (level -1) or more than 12 entities are near; in that case it stays put for that step.
    void Update(float seconds) override
    {
        Entity::Update(seconds);
        gGameServices->FindEntitiesInRadius(position, this, 400.0f, 0x51, enemies, false);
        WorldPos next = position.Offset({heading.x * 40.0f * seconds, heading.y * 40.0f * seconds});
        if (next.level == -1 || enemies.size() > 12)
            heading = {-heading.x, -heading.y};
        else
            SetPosition(next);
        // The loop starts at 2, so behaviours 4 add 0.05 per entity found (0.01 × (2+3)), and
        // behaviours 6 add 0.14 (0.01 × (2+3+4+5)).
        for (int32_t i = 2; i < behaviours; ++i)
            weight += static_cast<float>(enemies.size()) * 0.01f * static_cast<float>(i);
    }
    int32_t behaviours;
    Vector2 heading{1.0f, 0.0f};
    float weight = 0.0f;
    std::vector<Entity*> enemies;
};

// Reports itself as a chest that needs no update; half of FillTable's 400 objects are these.
class GameBenchChest : public Entity {
public:
    bool IsChest() const override { return true; }
    bool NeedsUpdate() const override { return false; }
};

// A pressure plate: asks who stands on it every step.
class GameBenchPlate : public Entity {
public:
    GameBenchPlate() { standing.reserve(GameServices::kMaxEntities); }
    void Update(float seconds) override
    {
        Entity::Update(seconds);
        // Cleared first so the list holds only this step's answer, with no numbers left over from
        // earlier steps.
        standing.clear();
        gGameServices->CollectEntitiesNear(position, 32.0f, true, standing);
    }
    std::vector<int32_t> standing;
};

class GameBenchQuest : public Quest {
public:
    // Built with no owner, as a level-1, count-1 quest aimed at the given level.
    explicit GameBenchQuest(int32_t target) : Quest(nullptr)
    {
        level = 1;
        count = 1;
        targetLevel = target;
    }
};

// Every hook answers null, zero, false or nothing. The only exceptions are Update, which adds the
// step to clock, and PayUpkeep, which counts into upkeeps. The game's covenant passes therefore
// run with no leader, member or home.
class GameBenchCovenant : public Covenant {
public:
    void Start(int32_t, int32_t) override {}
    void SetUpFirstWorld() override {}
    void Update(float seconds) override { clock += seconds; }
    void PayUpkeep() override { ++upkeeps; }
    Entity* GetLeader() const override { return nullptr; }
    bool IsMember(const Sentient&) const override { return false; }
    WorldPos GetHomePosition() const override { return {}; }
    Entity* GetHomeEntity() const override { return nullptr; }
    int32_t GetHomeStat(int32_t) const override { return 0; }
    void RecomputeTotals() override {}
    void ModifyMemberStat(int32_t, int32_t&, int32_t) const override {}
    void OnMemberDied(Sentient&) override {}
    void RecordMemberExperience(int32_t, int32_t, float) override {}
    void OnMemberGainedExperience(Sentient&, int32_t) override {}
    bool IsRaiding() const override { return false; }
    bool IsBeingRaided() const override { return false; }
    bool HasActiveAdventure() const override { return false; }
    bool GetTravelDestination(WorldPos&) const override { return false; }
    float clock = 0.0f;
    int32_t upkeeps = 0;
};

// Three levels in a row, the game behind gGameServices, events, types and a seeded stream.
class GameBenchWorld {
public:
    // The random, event and type globals are set before the entity event class is registered and
    // the levels are built. gWorld is set before the game is made, and the game is published
    // through gGameServices only after ResetLevels.
    GameBenchWorld() : random(4242)
    {
        gRandomSystem = &random;
        gEventSystem = &events;
        gTypeRegistry = &types;
        Entity::RegisterEventClass(events, types);
        BenchLevelsInARow(world, kGameBenchLevelSize, 3);
        gWorld = &world;
        game = std::make_unique<GameBenchGame>();
        game->ResetLevels();
        gGameServices = game.get();
    }

    // The game is emptied and destroyed while every global still points at a live object; the
    // globals are then nulled. Because this runs before the members are destroyed, no torch
    // outlives the timer it points to in flicker.
    ~GameBenchWorld()
    {
        game->Reset();
        game.reset();
        gGameServices = nullptr;
        gWorld = nullptr;
        gTypeRegistry = nullptr;
        gEventSystem = nullptr;
        gRandomSystem = nullptr;
    }

    WorldPos Uniform()
    {
        return {random.RandomInt(RandomStream::GameData, 3), random.RandomFloat(RandomStream::GameData) * kGameBenchLevelSize,
                random.RandomFloat(RandomStream::GameData) * kGameBenchLevelSize, true};
    }

    // Near one of a few camps on level 1.
    WorldPos Clustered()
    {
        // Example: camp 2 puts the centre at x = 600 + 2 × 900 = 2400, y = 2000. The offset's
        // length is 150 times a random fraction, so points fall within 150 units of the centre.
        float camp = static_cast<float>(random.RandomInt(RandomStream::GameData, 4));
        Vector2 offset = random.RandomDirection2D(RandomStream::GameData) * (random.RandomFloat(RandomStream::GameData) * 150.0f);
        return {1, 600.0f + camp * 900.0f + offset.x, 2000.0f + offset.y, true};
    }

    // The position is set before AddEntity so the game files the entity where it stands. When
    // AddEntity answers -1 the entity is deleted here and null is returned, so callers must check.
    template <class T, class... Args>
    T* Add(const WorldPos& where, Args... args)
    {
        auto* entity = new T(args...);
        entity->SetPosition(where);
        if (game->AddEntity(entity) == -1) {
            delete entity;
            return nullptr;
        }
        return entity;
    }

    // A plain entity that deletes itself 0.5 plus up to 2 seconds later. These are the entries
    // that leave the table and that Replenish refills.
    void AddEffect()
    {
        if (Entity* effect = Add<Entity>(Uniform()))
            effect->ScheduleDelete(0.5f + random.RandomFloat(RandomStream::GameData) * 2.0f);
    }

    // The table fills with 400 actors (odd ones at the camps, behaviours cycling 4, 5, 6) and 300
    // sentients carrying 2 or 3 endless armour effects of 0, 5 and 10. It then adds 400 objects
    // (half of them chests), 100 torches, 100 plates and 200 short effects: 1500 in all. It also
    // adds 10 quests, 4 covenants and 30 respawns due from 1.0 to 3.9 seconds.
    void FillTable()
    {
        for (int32_t i = 0; i < 400; ++i)
            Add<GameBenchActor>(i % 2 ? Clustered() : Uniform(), 4 + i % 3);
        for (int32_t i = 0; i < 300; ++i) {
            auto* sentient = Add<Sentient>(Uniform());
            for (int32_t k = 0; k < 2 + i % 2; ++k) {
                auto effect = std::make_unique<StatusEffect>();
                effect->forever = true;
                effect->tickTime = 1.0f;
                effect->statChange.Set(CharacterStat::Armor, 5 * k);
                sentient->AttachStatusEffect(std::move(effect), nullptr);
            }
            sentient->RecalculateStats(true);
        }
        for (int32_t i = 0; i < 400; ++i) {
            if (i % 2)
                Add<GameBenchChest>(Uniform());
            else
                Add<Entity>(Uniform());
        }
        for (int32_t i = 0; i < 100; ++i) {
            Entity* torch = Add<Entity>(Uniform());
            // The timer is owned by flicker; the torch holds only a raw pointer to it.
            flicker.emplace_back(std::make_unique<RandomTimer>());
            flicker.back()->minimum = 0.1f;
            flicker.back()->maximum = 0.3f;
            flicker.back()->Restart(random);
            torch->timers.push_back(flicker.back().get());
        }
        for (int32_t i = 0; i < 100; ++i)
            Add<GameBenchPlate>(Uniform());
        for (int32_t i = 0; i < 200; ++i)
            AddEffect();
        for (int32_t i = 0; i < 10; ++i)
            game->GetWorldQuests().push_back(std::make_unique<GameBenchQuest>(i % 3));
        for (int32_t i = 0; i < 4; ++i)
            game->AddCovenant(std::make_unique<GameBenchCovenant>());
        for (int32_t i = 0; i < 30; ++i)
            game->QueueRespawn(i % 3, 1.0f + static_cast<float>(i) * 0.1f, Uniform());
    }

    // What the world host does after each step (the lines and sounds sent), and the effects
    // that ended come back elsewhere, so the table stays full.
    void Replenish()
    {
        game->GetClientLines().clear();
        game->ClearSounds();
        // Only the expiring effects are topped up, so each timed step starts with every slot
        // filled.
        while (game->CountEntities() < GameServices::kMaxEntities)
            AddEffect();
    }

    // Counts every entity whose body reaches the circle. Example: with radius 100, an entity of
    // radius 16 whose centre is 110 away gives 110 − 16 = 94 ≤ 100, so it is counted. A set makes
    // the comparison independent of the order the grid returns.
    std::set<int32_t> BruteForce(const WorldPos& centre, float radius) const
    {
        std::set<int32_t> numbers;
        for (int32_t i = 0; i < GameServices::kMaxEntities; ++i) {
            const Entity* entity = game->GetEntity(i);
            if (entity && entity->position.level != -1 &&
                Vector2Length(centre.DeltaTo(entity->position)) - entity->radius <= radius)
                numbers.insert(i);
        }
        return numbers;
    }

    RandomSystem random;
    EventSystem events;
    TypeRegistry types;
    World world;
    std::unique_ptr<GameBenchGame> game;
    std::vector<std::unique_ptr<RandomTimer>> flicker;
};

// Takes its copy by value, so sorting leaves the caller's vector alone. Example with 2000 steps:
// 0.5 gives index 1000, 0.99 gives 1980, and 1.0 gives 2000, clamped to 1999, the maximum. An
// empty list gives 0.
double GameBenchPercentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    size_t index = std::min(values.size() - 1, static_cast<size_t>(fraction * static_cast<double>(values.size())));
    return values[index];
}

void GameUpdateFullTable(benchmark::State& state)
{
    GameBenchWorld bench;
    bench.FillTable();
    // Warm-up: lists, pools and grid nodes grow to what the crowd needs.
    for (int32_t i = 0; i < 4000; ++i) {
        bench.game->Update(kGameBenchStep);
        bench.Replenish();
    }
    std::vector<double> stepMs;
    BenchAllocations::Reset();
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        // Allocations are counted only inside Update. The clock starts just before this call, and
        // Replenish runs untimed and uncounted.
        BenchAllocations::SetCounting(true);
        bench.game->Update(kGameBenchStep);
        BenchAllocations::SetCounting(false);
        stepMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        state.PauseTiming();
        bench.Replenish();
        state.ResumeTiming();
    }
    state.counters["entities"] = bench.game->CountEntities();
    state.counters["p50_ms"] = GameBenchPercentile(stepMs, 0.50);
    state.counters["p99_ms"] = GameBenchPercentile(stepMs, 0.99);
    state.counters["max_ms"] = GameBenchPercentile(stepMs, 1.0);
    // Total allocations over every measured step divided by the step count.
    state.counters["allocations_per_step"] =
        stepMs.empty() ? 0.0 : static_cast<double>(BenchAllocations::Count()) / static_cast<double>(stepMs.size());
}

void GameAddTwoHundred(benchmark::State& state)
{
    GameBenchWorld bench;
    bench.FillTable();
    std::vector<Entity*> removed;
    for (auto _ : state) {
        // Untimed: the entities in slots 0, 7, …, 1393 are removed and deleted, one step runs, and
        // 200 fresh entities are made with positions set directly. Only the 200 AddEntity calls
        // below are timed.
        state.PauseTiming();
        for (int32_t i = 0; i < 200; ++i) {
            Entity* entity = bench.game->GetEntity(i * 7);
            if (entity) {
                bench.game->RemoveEntity(entity);
                delete entity;
            }
        }
        bench.game->Update(kGameBenchStep);
        std::vector<Entity*> fresh;
        for (int32_t i = 0; i < 200; ++i) {
            fresh.push_back(new Entity());
            fresh.back()->position = bench.Uniform();
        }
        state.ResumeTiming();
        for (Entity* entity : fresh)
            benchmark::DoNotOptimize(bench.game->AddEntity(entity));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 200);
}

void GameRadiusQueries(benchmark::State& state)
{
    GameBenchWorld bench;
    // range(0) is the radius and range(1) chooses the camps over the uniform spread.
    bool clustered = state.range(1) != 0;
    for (int32_t i = 0; i < 1500; ++i)
        bench.Add<Entity>(clustered ? bench.Clustered() : bench.Uniform());
    float radius = static_cast<float>(state.range(0));
    std::vector<WorldPos> centres;
    for (int32_t i = 0; i < 64; ++i)
        centres.push_back(clustered ? bench.Clustered() : bench.Uniform());
    int64_t mismatches = 0;
    std::vector<int32_t> found;
    // Each of the 64 centres is checked against the table walk before timing. If one disagrees the
    // run is skipped, and its measured loop does not run.
    for (const WorldPos& centre : centres) {
        found.clear();
        bench.game->CollectEntitiesNear(centre, radius, true, found);
        mismatches += std::set<int32_t>(found.begin(), found.end()) != bench.BruteForce(centre, radius);
    }
    if (mismatches)
        state.SkipWithError("a radius search disagreed with the walk of the table");
    size_t next = 0;
    int64_t hits = 0;
    for (auto _ : state) {
        found.clear();
        // The centres cycle, so any run longer than 64 queries repeats them in order.
        bench.game->CollectEntitiesNear(centres[next++ % centres.size()], radius, true, found);
        hits += static_cast<int64_t>(found.size());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    // Guarded because a skipped run has zero iterations.
    state.counters["found_per_query"] = state.iterations() ? static_cast<double>(hits) / static_cast<double>(state.iterations()) : 0.0;
}

void GameMovers(benchmark::State& state)
{
    GameBenchWorld bench;
    std::vector<Entity*> movers;
    for (int32_t i = 0; i < 500; ++i)
        movers.push_back(bench.Add<Entity>(bench.Uniform()));
    for (auto _ : state) {
        for (Entity* mover : movers) {
            // Each mover steps 30 units in a random direction. One that would leave every level is
            // put at a fresh uniform position instead.
            WorldPos next = mover->position.Offset(bench.random.RandomDirection2D(RandomStream::GameData) * 30.0f);
            mover->SetPosition(next.level == -1 ? bench.Uniform() : next);
        }
    }
    // Checked after the timed moves, with 32 searches of 500 units, so a grid that failed to
    // follow SetPosition shows here as an error.
    int64_t mismatches = 0;
    for (int32_t q = 0; q < 32; ++q) {
        WorldPos centre = bench.Uniform();
        std::vector<int32_t> found;
        bench.game->CollectEntitiesNear(centre, 500.0f, true, found);
        mismatches += std::set<int32_t>(found.begin(), found.end()) != bench.BruteForce(centre, 500.0f);
    }
    if (mismatches)
        state.SkipWithError("the grid lost a mover");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 500);
}

void GameRings(benchmark::State& state)
{
    GameBenchWorld bench;
    for (int32_t i = 0; i < 1500; ++i)
        bench.Add<Entity>(bench.Clustered());
    // The body is a local entity never added to the table; its 16-unit radius is what the search
    // must fit.
    Entity body;
    body.radius = 16.0f;
    SpawnSearch search;
    search.entity = &body;
    int32_t rings = static_cast<int32_t>(state.range(0));
    WorldPos out;
    for (auto _ : state)
        benchmark::DoNotOptimize(bench.game->FindSpawnPosition({1, 600.0f, 2000.0f, true}, rings, search, false, out));
}

void GameDiagonalTrace(benchmark::State& state)
{
    GameBenchWorld bench;
    for (int32_t i = 0; i < 1500; ++i)
        bench.Add<Entity>(bench.Uniform());
    Entity* hit = nullptr;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            bench.game->TraceLine({0, 10.0f, 10.0f, true}, {0, 4000.0f, 4000.0f, true}, 4u, nullptr, nullptr, hit));
}

void GameTimedActions(benchmark::State& state)
{
    GameBenchWorld bench;
    std::vector<Entity*> targets;
    for (int32_t i = 0; i < 1000; ++i)
        targets.push_back(bench.Add<Entity>(bench.Uniform()));
    int fadeId = Entity::GetFadeToEventId();
    for (auto _ : state) {
        state.PauseTiming();
        // 5000 actions, five per target, with delays of 10 to 16 seconds. Each call's step is
        // 0.05, so 20 updates come to 1 second.
        for (int32_t i = 0; i < 5000; ++i)
            bench.game->ScheduleTimedAction(targets[static_cast<size_t>(i % 1000)], bench.events.MakeEvent(fadeId),
                                            10.0f + static_cast<float>(i % 7));
        state.ResumeTiming();
        for (int32_t i = 0; i < 20; ++i)
            bench.game->UpdateTimedActions(kGameBenchStep);
        state.PauseTiming();
        // Cleared outside the timing so each iteration schedules into an empty list.
        bench.game->ClearTimedActions();
        state.ResumeTiming();
    }
    state.counters["actions"] = 5000;
}

} // namespace

BENCHMARK(GameUpdateFullTable)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(2000));
BENCHMARK(GameAddTwoHundred)->Unit(benchmark::kMicrosecond);
// Four radii times two layouts give eight runs.
BENCHMARK(GameRadiusQueries)->ArgsProduct({{100, 250, 500, 1000}, {0, 1}})->Unit(benchmark::kMicrosecond);
BENCHMARK(GameMovers)->Unit(benchmark::kMicrosecond);
// Ring counts 0 to 7 give eight runs.
BENCHMARK(GameRings)->DenseRange(0, 7)->Unit(benchmark::kMicrosecond);
BENCHMARK(GameDiagonalTrace)->Unit(benchmark::kMicrosecond);
BENCHMARK(GameTimedActions)->Unit(benchmark::kMillisecond);
