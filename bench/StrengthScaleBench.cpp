// StrengthScaleBench -- how a hero's blows weigh as it rises: a hero of each playable class, levelled to 1, 5, 10 and 20 with its points all in strength or spread evenly and wielding the weapon of its level, holds the button on one monster of its level at a time in the shipped game; the blows and seconds a monster takes to fall, and the seconds that monster would need to fell the hero.
#include "BenchShippedGame.h"
#include "SwappableApplication.h"

#include "app/Application.h"
#include "client/ClientApp.h"
#include "client/GameClient.h"
#include "client/PlayerClient.h"
#include "client/SkillListClient.h"
#include "core/Database.h"
#include "core/SafePointer.h"
#include "entities/Actor.h"
#include "entities/GameServices.h"
#include "entities/Inventory.h"
#include "entities/Item.h"
#include "entities/Player.h"
#include "entities/Projectile.h"
#include "rules/RulesEnums.h"
#include "rules/items/InventoryBase.h"
#include "server/Game.h"
#include "world/World.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr std::array<const char*, 3> kScaleClasses = {"ClassWarden", "ClassEmberwright", "ClassOutrider"};
constexpr int kScaleFightsEach = 6;
// A fight the hero has not won in this long is called off (a monster that never comes).
constexpr uint64_t kScaleGiveUpMs = 90 * 1000;
// The hero is healed back to full below this share: the monster's pace is what is measured.
constexpr float kScaleHealBelow = 0.3f;

// The hero's level, the weapon a hero of that level carries (the second for one too weak for the
// first), and two monsters of that level the spawns lay there.
struct ScaleStep {
    int32_t level;
    std::array<const char*, 2> weapons;
    std::array<const char*, 2> monsters;
};

constexpr std::array<ScaleStep, 4> kScaleSteps = {{
    {1, {"EmberKnife", "EmberKnife"}, {"MonsterGoblinScout", "MonsterWolf"}},
    {5, {"ForgeHammer", "EmberKnife"}, {"MonsterGoblinRaider", "MonsterSkeleton"}},
    {10, {"CinderBlade", "ForgeHammer"}, {"MonsterCaveBear", "MonsterGraveWight"}},
    {20, {"VigilGreatblade", "Splitmaul"}, {"MonsterAshRover", "MonsterGraveWight"}},
}};
constexpr std::array<const char*, 5> kScaleAttributes = {"Strength", "Dexterity", "Vitality", "Intelligence",
                                                          "Spirit"};

struct FightTally {
    int fights = 0;
    int hits = 0;
    int lost = 0;
    double seconds = 0.0;
    double damageTaken = 0.0;
};

struct HeldButtonTally {
    int fights = 0;
    int arrows = 0;
    int refused = 0;
    int refusalRuns = 0;
    int openedRefused = 0;
    int wounds = 0;
    int lost = 0;
    double seconds = 0.0;
    double firstSeconds = 0.0;
    double powerAtStart = 0.0;
};

// A hero levelled and armed as a build says, fighting monsters set beside it on a level of its own.
class StrengthScale : public BenchHeadlessHero {
public:
    explicit StrengthScale(const char* className) : BenchHeadlessHero("emberlode-strengthscalebench", className) {}

    bool EnterTheWorld(uint32_t seed)
    {
        if (!StartWorld(seed))
            return false;
        arena = gWorld->GetNeighbourLevel(Hero().position.level, 0);
        for (int32_t direction = 1; arena == -1 && direction < 8; ++direction)
            arena = gWorld->GetNeighbourLevel(Hero().position.level, direction);
        return arena != -1 && EnterArena();
    }

    // Levels the hero up to the level, spending every point as the build says, and hands it the
    // first weapon it can wield; false when it can wield neither.
    bool Rise(int32_t level, bool allStrength, const std::array<const char*, 2>& weapons)
    {
        EnterArena();
        Player& hero = Hero();
        while (hero.GetStat(CharacterStat::Level) < level)
            hero.LevelUp();
        // A capped attribute takes no point, so the spending stops when a raise spends nothing.
        for (int spent = 0, left = hero.GetStat(CharacterStat::AttributePointsLeft); left > 0; ++spent) {
            hero.RaiseAttribute(kScaleAttributes[allStrength ? 0 : static_cast<size_t>(spent) % 5]);
            int32_t now = hero.GetStat(CharacterStat::AttributePointsLeft);
            if (now == left)
                break;
            left = now;
        }
        InventoryBase& inventory = *hero.inventory;
        inventory.DeleteAt(InventoryGroupIndex::Equipment, EquipedLocation::HandPrimary);
        inventory.DeleteAt(InventoryGroupIndex::Equipment, EquipedLocation::HandSecondary);
        bool wielded = false;
        for (size_t i = 0; i < weapons.size() && !wielded; ++i) {
            std::unique_ptr<ItemBase> item = std::make_unique<Item>();
            item->SetEntry(gDatabase->FindEntryByName(weapons[i]));
            item->ComputeStats();
            wielded = item->GetEntry() && inventory.AddItem(item, InventoryGroupIndex::Equipment);
        }
        hero.RecalculateStats(true);
        Frames(10);
        return wielded;
    }

    // A pack of the type and level beside the hero, each struck in turn as a player holding the
    // button on it strikes, until all fall. With healing the hero is topped up below a share of
    // its health, so that the monsters' pace can be read; without it a fall ends the fight. The
    // lowest share of its health the hero came down to.
    float Fight(const char* monsterType, int32_t level, int count, bool healing, FightTally& tally)
    {
        Player& hero = Hero();
        hero.stats.Set(CharacterStat::Xp, 0);
        hero.Heal(hero.maxHealth, &hero, false);
        std::vector<SafePointer> pack;
        for (int i = 0; i < count; ++i)
            if (Actor* foe = Spawn(monsterType, level, Beside(hero, i)))
                pack.emplace_back().Set(foe);
        auto next = [&pack]() -> Actor* {
            for (const SafePointer& kept : pack)
                if (auto* foe = kept.GetAs<Actor>(); foe && !foe->IsDead())
                    return foe;
            return nullptr;
        };
        uint64_t start = now;
        float lowest = 1.0f;
        for (Actor* foe = next(); foe && !hero.IsDead() && now - start < kScaleGiveUpMs; foe = next()) {
            Strike(foe->entityNumber);
            int32_t foeHealth = foe->health;
            int32_t heroHealth = hero.health;
            Frame();
            tally.hits += next() != foe || foe->health < foeHealth ? 1 : 0;
            tally.damageTaken += std::max(0, heroHealth - hero.health);
            lowest = std::min(lowest, static_cast<float>(hero.health) / static_cast<float>(hero.maxHealth));
            if (healing && hero.health < static_cast<int32_t>(static_cast<float>(hero.maxHealth) * kScaleHealBelow)) {
                ++tally.lost;
                hero.Heal(hero.maxHealth, &hero, false);
            }
        }
        ++tally.fights;
        tally.seconds += static_cast<double>(now - start) / 1000.0;
        if (hero.IsDead()) {
            ++tally.lost;
            RiseAgain();
        }
        for (const SafePointer& kept : pack)
            if (auto* foe = kept.GetAs<Actor>())
                foe->ScheduleDelete(0.0f);
        Frames(20);
        return lowest;
    }

    // A monster of the type beside the hero, struck or shot at with the button's skill whenever it
    // is ready, the power never topped up: the arrows loosed, the refusals for want of power (the
    // frames the ready skill was refused, and the runs of them), the foe's wounds and the lowest
    // health. A player's hold ends at a refusal; here the button is pressed again each frame.
    float FightWithHeldButton(const char* monsterType, int32_t button, HeldButtonTally& tally)
    {
        Player& hero = Hero();
        hero.Heal(hero.maxHealth, &hero, false);
        tally.powerAtStart += hero.GetStat(CharacterStat::Power);
        SafePointer kept;
        kept.Set(Spawn(monsterType, 1, Beside(hero, 0)));
        uint64_t start = now;
        float lowest = 1.0f;
        bool first = true;
        bool wasLoosed = true;
        std::set<int32_t> arrowsSeen;
        for (auto* foe = kept.GetAs<Actor>(); foe && !foe->IsDead() && !hero.IsDead() && now - start < kScaleGiveUpMs;
             foe = kept.GetAs<Actor>()) {
            PlayerClient* local = gClientApp->GetLocalPlayer();
            EntityClient* shown = gGameClient->GetEntity(foe->entityNumber);
            const auto* held = dynamic_cast<const SkillClient*>(local->GetSkillList().FindSkill(0, button));
            if (shown && held && !held->pending && held->IsReady()) {
                bool loosed = local->TrySkill(button, shown);
                tally.refused += loosed ? 0 : 1;
                tally.refusalRuns += !loosed && (first || wasLoosed) ? 1 : 0;
                tally.openedRefused += first && !loosed ? 1 : 0;
                first = false;
                wasLoosed = loosed;
            }
            int32_t foeHealth = foe->health;
            Frame();
            tally.arrows += CountNewArrows(arrowsSeen);
            tally.wounds += !kept.GetAs<Actor>() || foe->IsDead() || foe->health < foeHealth ? 1 : 0;
            lowest = std::min(lowest, static_cast<float>(hero.health) / static_cast<float>(hero.maxHealth));
        }
        if (++tally.fights == 1)
            tally.firstSeconds = static_cast<double>(now - start) / 1000.0;
        tally.seconds += static_cast<double>(now - start) / 1000.0;
        if (hero.IsDead()) {
            ++tally.lost;
            RiseAgain();
        }
        if (auto* foe = kept.GetAs<Actor>())
            foe->ScheduleDelete(0.0f);
        Frames(20);
        return lowest;
    }

    static Player& Hero() { return *BenchHostPlayer(); }

    // The arrows in flight now that were not the last frame's.
    static int CountNewArrows(std::set<int32_t>& seen)
    {
        std::set<int32_t> flying;
        for (int32_t number = 0; number < GameServices::kMaxEntities; ++number)
            if (dynamic_cast<Projectile*>(gGame->GetEntity(number)))
                flying.insert(number);
        int fresh = 0;
        for (int32_t number : flying)
            fresh += seen.count(number) ? 0 : 1;
        seen = std::move(flying);
        return fresh;
    }

private:
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            Frame();
    }

    // The hero on a level of its own: the level's dwellers are sent away.
    bool EnterArena()
    {
        Hero().Warp(gGame->GetStartPosition(arena));
        for (int i = 0; i < 400 && !(gWorld->IsLevelGenerated(arena) && Hero().position.level == arena); ++i)
            Frame();
        Frames(10);
        for (int32_t number = 0; number < GameServices::kMaxEntities; ++number)
            if (auto* actor = dynamic_cast<Actor*>(gGame->GetEntity(number));
                actor && !actor->IsPlayer() && actor->position.level == arena)
                actor->ScheduleDelete(0.0f);
        Frames(10);
        return Hero().position.level == arena;
    }

    // The place of a pack's i-th monster: a stride ahead of the hero, the pack side by side.
    static WorldPos Beside(const Player& hero, int i)
    {
        return hero.position.Offset(Vector2{90.0f, 40.0f * static_cast<float>(i)});
    }

    static Actor* Spawn(const char* monsterType, int32_t level, WorldPos spot)
    {
        const DatabaseEntry* type = gDatabase->FindEntryByName(monsterType);
        auto* foe = dynamic_cast<Actor*>(gGame->MakeMonster(nullptr, type, level, 0));
        if (!foe)
            return nullptr;
        SpawnSearch search;
        search.entity = foe;
        gGameServices->FindSpawnPosition(spot, 4, search, true, spot);
        foe->SetPosition(spot);
        if (gGame->AddEntity(foe) == -1) {
            delete foe;
            return nullptr;
        }
        return foe;
    }

    // The death screen's request, the wait the covenant sets, and the way back to the arena.
    void RiseAgain()
    {
        Hero().RequestResurrect();
        for (int i = 0; i < 4000 && Hero().IsDead(); ++i)
            Frame();
        EnterArena();
    }

    static void Strike(int32_t entityNumber)
    {
        PlayerClient* local = gClientApp->GetLocalPlayer();
        EntityClient* shown = gGameClient->GetEntity(entityNumber);
        const auto* held = dynamic_cast<const SkillClient*>(local->GetSkillList().FindSkill(0, 0));
        if (shown && held && !held->pending && held->IsReady())
            local->TrySkill(0, shown);
    }

    int32_t arena = -1;
};

void StrengthScaleOfAClass(benchmark::State& state)
{
    const char* className = kScaleClasses[static_cast<size_t>(state.range(0))];
    bool allStrength = state.range(1) != 0;
    state.SetLabel(std::string(className) + (allStrength ? " all strength" : " even spread"));
    bool smoke = std::getenv("EMBERLODE_BENCH_SMOKE") != nullptr;
    for (auto _ : state) {
        StrengthScale game(className);
        if (!game.EnterTheWorld(20261213)) {
            state.SkipWithError("the shipped game did not start or its town has no neighbour");
            return;
        }
        for (const ScaleStep& step : kScaleSteps) {
            if (smoke && step.level > 1)
                break;
            std::string at = "L" + std::to_string(step.level);
            state.counters[at + "_wields"] = game.Rise(step.level, allStrength, step.weapons) ? 1 : 0;
            Player& hero = StrengthScale::Hero();
            state.counters[at + "_str"] = hero.GetStat(CharacterStat::Strength);
            state.counters[at + "_hp"] = hero.maxHealth;
            state.counters[at + "_dmg"] =
                (hero.GetStat(CharacterStat::MinDamage) + hero.GetStat(CharacterStat::MaxDamage)) / 2;
            for (size_t kind = 0; kind < step.monsters.size(); ++kind) {
                FightTally tally;
                for (int i = 0; i < (smoke ? 1 : kScaleFightsEach); ++i)
                    game.Fight(step.monsters[kind], step.level, 1, true, tally);
                std::string name = at + "_m" + std::to_string(kind);
                double fights = std::max(1, tally.fights);
                state.counters[name + "_hits"] = tally.hits / fights;
                state.counters[name + "_secs"] = tally.seconds / fights;
                state.counters[name + "_lost"] = tally.lost;
                // The seconds the monster's pace would need to fell the hero from full health.
                state.counters[name + "_felled_s"] =
                    tally.damageTaken > 0.0 ? hero.maxHealth * tally.seconds / tally.damageTaken : 0.0;
            }
        }
    }
}

// A new warden, as the shipped game makes it, holding the button on a pack of wolves of its level
// (a pair, then three, as the levels beyond the town lay them): the packs it fells, its falls, and
// the lowest share of its health it comes down to.
void WolfPackAtLevelOne(benchmark::State& state)
{
    bool smoke = std::getenv("EMBERLODE_BENCH_SMOKE") != nullptr;
    constexpr int kPacks = 24;
    int size = static_cast<int>(state.range(0));
    for (auto _ : state) {
        StrengthScale game("ClassWarden");
        if (!game.EnterTheWorld(5150)) {
            state.SkipWithError("the shipped game did not start or its town has no neighbour");
            return;
        }
        FightTally tally;
        float lowest = 1.0f;
        double lowestSum = 0.0;
        for (int i = 0; i < (smoke ? 1 : kPacks); ++i) {
            float low = game.Fight("MonsterWolf", 1, size, false, tally);
            lowest = std::min(lowest, low);
            lowestSum += low;
        }
        state.counters["packs"] = tally.fights;
        state.counters["deaths"] = tally.lost;
        state.counters["lowest_health"] = lowest;
        state.counters["mean_lowest_health"] = lowestSum / std::max(1, tally.fights);
        state.counters["mean_secs"] = tally.seconds / std::max(1, tally.fights);
    }
}

// A new hero of the class holding a button on a goblin scout or a wolf, twenty fights in a row
// (one in the smoke run), its power never topped up: with the power the world gives it, from none,
// and after seven minutes out of a fight (where a warden's resolve falls away and an outrider's
// focus creeps back). The arrows loosed and the wounds dealt a ten seconds, the refusals for want
// of power, the first fight's length and the mean one, the lowest health.
void HeldAtLevelOne(benchmark::State& state, const char* className, int32_t button)
{
    constexpr std::array<const char*, 2> kFoes = {"MonsterGoblinScout", "MonsterWolf"};
    bool smoke = std::getenv("EMBERLODE_BENCH_SMOKE") != nullptr;
    const int fights = smoke ? 1 : 20;
    const char* foeType = kFoes[static_cast<size_t>(state.range(0))];
    constexpr std::array<const char*, 3> kStarts = {" from the power the world gives", " from no power",
                                                    " after seven minutes out of a fight"};
    int64_t startKind = state.range(1);
    state.SetLabel(std::string(foeType) + kStarts[static_cast<size_t>(startKind)] +
                   (button == 1 ? ", the right button" : ", the left button"));
    for (auto _ : state) {
        StrengthScale game(className);
        if (!game.EnterTheWorld(20261213)) {
            state.SkipWithError("the shipped game did not start or its town has no neighbour");
            return;
        }
        if (startKind == 1)
            StrengthScale::Hero().stats.Set(CharacterStat::Power, 0);
        for (int i = 0; startKind == 2 && !smoke && i < 7 * 60 * 20; ++i)
            game.Frame();
        HeldButtonTally tally;
        float lowest = 1.0f;
        for (int i = 0; i < fights; ++i)
            lowest = std::min(lowest, game.FightWithHeldButton(foeType, button, tally));
        double per10 = 10.0 / std::max(0.001, tally.seconds);
        state.counters["refused_frames_per10s"] = tally.refused * per10;
        state.counters["refusal_runs"] = tally.refusalRuns;
        state.counters["opened_refused"] = tally.openedRefused;
        state.counters["arrows_per10s"] = tally.arrows * per10;
        state.counters["wounds_per10s"] = tally.wounds * per10;
        state.counters["power_at_end"] = StrengthScale::Hero().GetStat(CharacterStat::Power);
        state.counters["mean_secs"] = tally.seconds / std::max(1, tally.fights);
        state.counters["first_secs"] = tally.firstSeconds;
        state.counters["deaths"] = tally.lost;
        state.counters["lowest_health"] = lowest;
        state.counters["power_at_start"] = tally.powerAtStart / std::max(1, tally.fights);
    }
}

// A new outrider holding the right button: its Quick Shot.
void QuickShotHeldAtLevelOne(benchmark::State& state)
{
    HeldAtLevelOne(state, "ClassOutrider", 1);
}

// A new warden holding the right button, its Cleave, and the left, its plain blow, for the measure.
void CleaveHeldAtLevelOne(benchmark::State& state)
{
    HeldAtLevelOne(state, "ClassWarden", static_cast<int32_t>(state.range(2)));
}

} // namespace

BENCHMARK(QuickShotHeldAtLevelOne)->ArgsProduct({{0, 1}, {0, 1, 2}})->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK(CleaveHeldAtLevelOne)
    ->ArgsProduct({{0, 1}, {0, 1, 2}, {1, 0}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

BENCHMARK(WolfPackAtLevelOne)->DenseRange(2, 3)->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK(StrengthScaleOfAClass)
    ->ArgsProduct({{0, 1, 2}, {1, 0}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
