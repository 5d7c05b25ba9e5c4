// SentientBench -- a sentient's stat recomputation with six status effects, then with full equipment and twenty skills, and the heap allocations of its steady-state update.
#include "BenchAllocations.h"
#include "BenchGameFolder.h"
#include "core/Database.h"
#include "core/DebugSystem.h"
#include "core/RandomSystem.h"
#include "entities/Inventory.h"
#include "entities/Item.h"
#include "entities/Sentient.h"
#include "entities/SkillList.h"
#include "entities/StatusEffect.h"
#include "platform/PosixFileSystem.h"
#include "platform/PosixPlatformSystem.h"
#include "rules/GameData.h"
#include "rules/skills/SkillDefinition.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

// Six effects as a buffed and poisoned fighter carries them: attribute and stat changes,
// percentages and dynamic-stat shares, each lasting and ticking once a second.
void SentientBenchAddEffects(Sentient& sentient)
{
    // Offsets from Strength run 0 to 4 and then wrap, so the sixth effect (i = 5) adds 8 to the
    // stat the first effect raised by 3.
    for (int32_t i = 0; i < 6; ++i) {
        auto effect = std::make_unique<StatusEffect>();
        effect->forever = true;
        effect->tickTime = 1.0f;
        effect->effectType = StatusEffectType::Normal;
        effect->statChange.Set(CharacterStat::Strength + i % 5, 3 + i);
        // These values scale with i: for i = 0 every one is 0, and for i = 5 armor is 50,
        // MaxHealth 500 and Defense -250.
        effect->statChange.Set(CharacterStat::Armor, 10 * i);
        effect->statChange.Set(CharacterStat::ResistanceFire + i % 5, 5);
        effect->statMult.Set(CharacterStat::MaxHealth, 100 * i);
        effect->statMult.Set(CharacterStat::Defense, -50 * i);
        effect->dynamicStatChange[DynamicStat::PowerRegen] = 0.5f;
        effect->damageMult[DamageType::Fire] = 0.1f;
        // Ownership of the effect moves into the sentient, so the unique pointer is empty from
        // here on.
        sentient.AttachStatusEffect(std::move(effect), nullptr);
    }
}

class SentientBenchWorld {
public:
    // The fixed seed makes every run draw the same numbers. The destructor nulls the global, so a
    // second live world would be left with a null pointer once the first is destroyed.
    SentientBenchWorld() : random(1234)
    {
        gRandomSystem = &random;
        // Five base attributes from BaseStrength onward get 20 to 24.
        for (int32_t i = 0; i < 5; ++i)
            sentient.stats.Set(CharacterStat::BaseStrength + i, 20 + i);
        SentientBenchAddEffects(sentient);
        // The recalculation with true runs once here; every timed loop calls it with false.
        sentient.RecalculateStats(true);
    }
    ~SentientBenchWorld() { gRandomSystem = nullptr; }

    RandomSystem random;
    Sentient sentient;
};

// The shipped database and game data, for items and skills of real records.
class SentientBenchGame {
public:
    // Globals are published in dependency order: the file system gets its root folders before it
    // is exposed, the database loads through it, and game data loads from the database.
    SentientBenchGame()
        : platform((std::filesystem::temp_directory_path() / "emberlode-sentientbench").string()),
          files(BenchTempGameFolder("emberlode-sentientbench"))
    {
        gDebugSystem = &debug;
        gPlatformSystem = &platform;
        files.SetRootFolders("Assets");
        gFileSystem = &files;
        gDatabase = &database;
        database.Load();
        gGameData = &gameData;
        gameData.Load(database);
    }

    // Globals are cleared in reverse order of setting, so none still points at a member while the
    // members are destroyed in reverse declaration order.
    ~SentientBenchGame()
    {
        gGameData = nullptr;
        gDatabase = nullptr;
        gFileSystem = nullptr;
        gPlatformSystem = nullptr;
        gDebugSystem = nullptr;
    }

    DebugSystem debug;
    PosixPlatformSystem platform;
    PosixFileSystem files;
    Database database;
    GameData gameData;
};

// Every worn slot and one tome on the bookshelf: eighteen items of the shipped records, each
// with an affix where the item takes one.
void SentientBenchEquip(Sentient& sentient)
{
    // PaddedCap appears twice, at index 1 and at the last index.
    const char* names[] = {"WardensHelm", "PaddedCap",    "QuiltedTunic", "StuddedJerkin", "LinkedHauberk",
                           "HideBoots",   "IronGauntlets", "PlateGreaves", "OakBuckler",    "EmberKnife",
                           "LeadSling",   "ForgeHammer",  "AshwoodStaff", "CinderBlade",   "Splitmaul",
                           "VigilGreatblade", "EmberwakeCleaver", "PaddedCap"};
    const auto& affixes = gGameData->GetItemRecords().GetMagicModifiers();
    InventoryBase& inventory = *sentient.inventory;
    // The equipment bag gets EquipedLocation::None slots, one for each index below that value.
    inventory.ResizeBag(InventoryGroupIndex::Equipment, EquipedLocation::None);
    inventory.ResizeBag(InventoryGroupIndex::Bookshelf, 1);
    for (int32_t i = 0; i < 18; ++i) {
        auto item = std::make_unique<Item>();
        item->SetEntry(gDatabase->FindEntryByName(names[i]));
        // The guard avoids a modulo by zero. Affixes cycle by index: with seven modifiers, item 9
        // gets modifier 2.
        if (affixes.GetCount() > 0)
            item->AddAffix(affixes.Get(i % affixes.GetCount()), 0.5f);
        // PlaceItem takes an ItemBase pointer, so ownership is moved into one of that type.
        std::unique_ptr<ItemBase> owned(item.release());
        // Indices below EquipedLocation::None go to the equipment slot of the same number. Every
        // later index goes to bookshelf slot 0, the bag's only slot.
        int32_t bag = i < EquipedLocation::None ? InventoryGroupIndex::Equipment : InventoryGroupIndex::Bookshelf;
        int32_t slot = i < EquipedLocation::None ? i : 0;
        inventory.PlaceItem(owned, bag, slot, kPlaceAnyGroup | kPlaceIgnoreOffHand);
    }
}

// Twenty skills of the shipped records, each at level 3 or by its requirement.
void SentientBenchLearn(Sentient& sentient)
{
    int32_t learned = 0;
    // Skill entries without a game-data definition are skipped, and the walk stops once twenty are
    // learned or the entries run out.
    for (const DatabaseEntry* entry = gDatabase->GetNextEntryOfType(DatabaseEntryType::Skill); entry && learned < 20;
         entry = gDatabase->GetNextEntryOfType(DatabaseEntryType::Skill, entry)) {
        const SkillDefinition* definition = gGameData->FindSkillDefinition(entry->GetName());
        if (!definition)
            continue;
        // The last two arguments run from (0, 0) to (0, 14) for the first fifteen skills, then
        // from (1, 0) to (1, 4) for the last five.
        sentient.skillList->AddSkill(definition, &sentient, learned / 15, learned % 15);
        ++learned;
    }
    // Every stat from Skill1 through Skill60 gets 3, whatever number of skills was learned.
    for (int32_t stat = CharacterStat::Skill1; stat <= CharacterStat::Skill60; ++stat)
        sentient.stats.Set(stat, 3);
    sentient.stats.Set(CharacterStat::Level, 10);
}

void SentientRecalculateStatsEquipped(benchmark::State& state)
{
    // The game is built first so its globals exist when the world, equipment and skills need them.
    // Being declared first, it is also destroyed after the world.
    SentientBenchGame game;
    SentientBenchWorld world;
    SentientBenchEquip(world.sentient);
    SentientBenchLearn(world.sentient);
    // One full recalculation takes in the equipment and skills before timing starts.
    world.sentient.RecalculateStats(true);
    for (auto _ : state) {
        world.sentient.RecalculateStats(false);
        // Passing the stats buffer to DoNotOptimize keeps the recalculation's output observable,
        // so the loop body is not dropped.
        benchmark::DoNotOptimize(world.sentient.stats.GetValues().data());
    }
    // One item per iteration makes the reported rate recalculations per second.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    // These report the items and skills actually held after setup, not the eighteen and twenty
    // attempted.
    state.counters["items"] = world.sentient.inventory->CountItems(InventoryGroupIndex::Equipment) +
                              world.sentient.inventory->CountItems(InventoryGroupIndex::Bookshelf);
    state.counters["skills"] = static_cast<double>(world.sentient.skillList->GetSkills().size());
}

// No game is loaded here, so only the six effects and the base attributes feed the recalculation.
void SentientRecalculateStats(benchmark::State& state)
{
    SentientBenchWorld world;
    for (auto _ : state) {
        world.sentient.RecalculateStats(false);
        benchmark::DoNotOptimize(world.sentient.stats.GetValues().data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void SentientSteadyUpdate(benchmark::State& state)
{
    SentientBenchWorld world;
    // The first updates may size the lists the later ones reuse.
    for (int32_t i = 0; i < 100; ++i)
        world.sentient.Update(0.05f);
    // Resetting after the warm-up keeps its allocations out of the count. Counting is switched on
    // only around Update, so the benchmark loop's own allocations are excluded.
    BenchAllocations::Reset();
    int64_t updates = 0;
    for (auto _ : state) {
        BenchAllocations::SetCounting(true);
        world.sentient.Update(0.05f);
        BenchAllocations::SetCounting(false);
        ++updates;
    }
    // The zero check avoids a division when the loop ran no iterations.
    state.counters["allocations_per_update"] =
        updates ? static_cast<double>(BenchAllocations::Count()) / static_cast<double>(updates) : 0.0;
}

} // namespace

BENCHMARK(SentientRecalculateStats)->Unit(benchmark::kMicrosecond);
BENCHMARK(SentientSteadyUpdate)->Unit(benchmark::kMicrosecond);
// Five repetitions are run, and only their aggregates are reported rather than each run.
BENCHMARK(SentientRecalculateStatsEquipped)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
