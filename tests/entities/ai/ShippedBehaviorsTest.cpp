// ShippedBehaviorsTest -- the shipped behaviour records pass the lint with the behaviour checks, planted faults are reported, every shipped archetype's stack builds without a log line, the covenants' member kinds span the levels with a member's behaviours, and the shipped tuning names records that exist.
#include "core/Database.h"
#include "core/DebugSystem.h"
#include "entities/ai/BehaviorEatCorpse.h"
#include "entities/ai/BehaviorFactory.h"
#include "entities/ai/BehaviorLint.h"
#include "entities/ai/BehaviorPray.h"
#include "entities/ai/BehaviorRanged.h"
#include "entities/ai/BehaviorRetreat.h"
#include "entities/ai/BehaviorSpawner.h"
#include "entities/ai/BehaviorStack.h"
#include "rules/GameData.h"
#include "rules/PlantedGame.h"
#include "rules/monsters/MonsterArchetype.h"
#include "rules/monsters/MonsterType.h"
#include "support/ShippedGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace {

// Opens the folder at gameDir, mounts its asset archives, then runs the content lint in English
// with the behaviour checks added; each returned string is one reported problem.
std::vector<std::string> ShippedBehaviorsLint(const std::string& gameDir)
{
    GameFolderFiles game(gameDir);
    game.files.MountAssetArchives();
    return ContentLint::CheckGameContent(game.debug, "English", BehaviorLintChecks());
}

// True when any problem contains part as a substring, so a test can match a fragment of a message
// rather than its full wording; an empty list gives false.
bool ShippedBehaviorsReported(const std::vector<std::string>& problems, std::string_view part)
{
    return std::any_of(problems.begin(), problems.end(),
                       [&](const std::string& problem) { return problem.find(part) != std::string::npos; });
}

// The shipped records as the game holds them, with every archetype's behaviour stack built.
struct ShippedStacks {
    // The globals are pointed at the members before anything loads, and the order database, game
    // data, stacks is kept because gameData.Load reads the loaded database.
    ShippedStacks() : shipped(ShippedGameFolder())
    {
        gDatabase = &database;
        gGameData = &gameData;
        database.Load();
        gameData.Load(database);
        BuildBehaviorStacks(stacks);
    }
    // Clears the globals so no later test is left holding pointers to members that are being
    // destroyed; this runs even when an ASSERT returns from the test early.
    ~ShippedStacks()
    {
        gGameData = nullptr;
        gDatabase = nullptr;
    }

    // Declared first, so it is constructed before the database and game data and destroyed after
    // them.
    GameFolderFiles shipped;
    Database database;
    GameData gameData;
    BehaviorStackList stacks;
};

} // namespace

TEST(ShippedBehaviors, RecordsHaveNoProblems)
{
    // Without a game folder there is nothing to lint, so the test stops here instead of passing on
    // an empty problem list.
    ASSERT_FALSE(ShippedGameFolder().empty()) << "EMBERLODE_GAME_DIR not set";
    // Each problem becomes its own failure, so one run lists every fault rather than stopping at
    // the first.
    for (const std::string& problem : ShippedBehaviorsLint(ShippedGameFolder()))
        ADD_FAILURE() << problem;
}

TEST(ShippedBehaviors, ReportsEachKindOfPlantedFault)
{
    TempFolder folder;
    // A minimal game: the two info records, a stack naming one real kind (Melee) and one that does
    // not exist (Dance), and an archetype pointing at a missing stack and using that stack record
    // as its MeleeData.
    WritePlantedGame(folder, "GameSystem\n{\n Type Info\n GameName G\n Version V\n}\n"
                             "CombatSystem\n{\n Type Info\n CombatEventTime 1\n}\n"
                             "Dancers\n{\n Type BehaviorStack\n Behavior Melee\n Behavior Dance\n}\n"
                             "ArchetypeOdd\n{\n Type MonsterArchetype\n BehaviorStack Nowhere\n"
                             " MeleeData Dancers\n}\n");
    std::vector<std::string> problems = ShippedBehaviorsLint(folder.Path());
    // Each of the three planted faults must be reported, matched by fragment.
    for (const char* part : {"Behavior names no behaviour kind Dance", "BehaviorStack names no behaviour stack Nowhere",
                             "MeleeData names no behaviour data Dancers"})
        EXPECT_TRUE(ShippedBehaviorsReported(problems, part)) << part;
    // Melee is a real kind, so no report may name it; this keeps the lint from passing by flagging
    // every Behavior line.
    EXPECT_FALSE(ShippedBehaviorsReported(problems, "kind Melee"));
}

TEST(ShippedBehaviors, EveryArchetypesStackBuildsSilentlyEndsInSleepAndTogetherTheyUseEveryKind)
{
    ASSERT_FALSE(ShippedGameFolder().empty()) << "EMBERLODE_GAME_DIR not set";
    GameFolderFiles shipped(ShippedGameFolder());
    Database database;
    GameData gameData;
    gDatabase = &database;
    gGameData = &gameData;
    database.Load();
    gameData.Load(database);
    // Lines already on the console from loading are counted first, so only lines added by the
    // stack build fail the test.
    size_t before = shipped.debug.GetConsoleLines().size();
    BehaviorStackList stacks;
    BuildBehaviorStacks(stacks);
    std::vector<std::string> lines = shipped.debug.GetConsoleLines();
    for (size_t i = before; i < lines.size(); ++i)
        ADD_FAILURE() << lines[i];
    // Counts archetypes whose record names a BehaviorStack; each such archetype must yield exactly
    // one built stack.
    int32_t named = 0;
    for (int32_t i = 0; i < gameData.GetArchetypes().GetCount(); ++i)
        named += gameData.GetArchetypes().Get(i)->GetEntry()->GetString("BehaviorStack").empty() ? 0 : 1;
    EXPECT_EQ(static_cast<int32_t>(stacks.size()), named);
    EXPECT_GE(named, 4);
    std::set<int32_t> kinds;
    // Each stack must be non-empty and end in Sleep, and every kind it uses is gathered so the
    // loop below can demand that kinds 0 to kCount - 1 all appear somewhere.
    for (const auto& stack : stacks) {
        ASSERT_FALSE(stack->behaviors.empty());
        EXPECT_EQ(stack->behaviors.back()->GetType(), BehaviorType::kSleep);
        for (const auto& behavior : stack->behaviors)
            kinds.insert(behavior->GetType());
    }
    for (int32_t kind = 0; kind < BehaviorType::kCount; ++kind)
        EXPECT_TRUE(kinds.count(kind)) << "no shipped stack uses " << GetBehaviorName(kind);
    // Every kind whose tuning comes from a data entry has its default one.
    for (const char* kind : {"Idle", "Approach", "Retreat", "Spawner", "RaiseDead", "DestroyCorpse", "EatCorpse",
                             "FollowLeader", "AvoidLeader", "TeleportToLeader", "TeleportRaid", "Pray",
                             "LifestoneRegen", "Adventure", "Jump"})
        EXPECT_NE(database.FindEntryByName(std::string("BehaviorDataDefault") + kind), nullptr) << kind;
    // Cleared by hand, since this test sets the globals itself instead of using ShippedStacks.
    gGameData = nullptr;
    gDatabase = nullptr;
}

// The covenants' members are the kinds with a guard writ ("GuardItem"): more than one over the
// world's levels, each level with one at least, each writ hiring its own kind, and every kind with a
// member's ways: to the raid, to its leader, at its leader's side, to blows and home.
TEST(ShippedBehaviors, TheCovenantsMembersAreSeveralKindsOverTheLevelsEachWithAMembersWays)
{
    ASSERT_FALSE(ShippedGameFolder().empty()) << "EMBERLODE_GAME_DIR not set";
    // ShippedStacks loads everything and builds the stacks; its destructor resets the globals even
    // if an ASSERT below ends the test early.
    ShippedStacks records;
    const GameData& gameData = records.gameData;
    std::set<int32_t> levels;
    int32_t kinds = 0;
    for (int32_t i = 0; i < gameData.GetMonsterTypeCount(); ++i) {
        const MonsterType* type = gameData.GetMonsterType(i);
        // Only monster types naming a GuardItem count as covenant member kinds; every other type
        // is skipped.
        std::string writName = type->GetEntry()->GetString("GuardItem");
        if (writName.empty())
            continue;
        ++kinds;
        std::string name(type->GetEntry()->GetName());
        const DatabaseEntry* writ = records.database.FindEntryByName(writName);
        ASSERT_NE(writ, nullptr) << name;
        // The writ's Guard field must name this very type; a writ reached from one kind but naming
        // another fails here.
        EXPECT_EQ(writ->GetString("Guard"), name) << writName << " hires another kind";
        // Levels are capped at 20: a type spanning 15 to 30 marks 15 through 20, and one whose
        // minimum is above 20 marks none.
        for (int32_t level = type->GetMinLevel(); level <= std::min(type->GetMaxLevel(), 20); ++level)
            levels.insert(level);
        // Gathers the kinds used by every stack owned by this type's archetype.
        std::set<int32_t> ways;
        for (const auto& stack : records.stacks)
            if (stack->owner == type->archetype)
                for (const auto& behavior : stack->behaviors)
                    ways.insert(behavior->GetType());
        for (int32_t way : {BehaviorType::kTeleportRaid, BehaviorType::kTeleportToLeader, BehaviorType::kFollowLeader,
                            BehaviorType::kMelee, BehaviorType::kReturnHome, BehaviorType::kAdventure})
            EXPECT_TRUE(ways.count(way)) << name << " has no " << GetBehaviorName(way);
    }
    EXPECT_GE(kinds, 2);
    // Every level from 1 to 20 must be covered by at least one member kind's range.
    for (int32_t level = 1; level <= 20; ++level)
        EXPECT_TRUE(levels.count(level)) << "no member kind of level " << level;
}

TEST(ShippedBehaviors, TheShippedTuningNamesRecordsThatExist)
{
    ASSERT_FALSE(ShippedGameFolder().empty()) << "EMBERLODE_GAME_DIR not set";
    GameFolderFiles shipped(ShippedGameFolder());
    Database database;
    GameData gameData;
    gDatabase = &database;
    gGameData = &gameData;
    database.Load();
    gameData.Load(database);
    BehaviorStackList stacks;
    BuildBehaviorStacks(stacks);
    // Returns the first behaviour of the given kind in a stack owned by the named archetype, or
    // null when no such stack or behaviour exists.
    auto prototype = [&](const char* archetype, int32_t kind) -> const BehaviorBase* {
        for (const auto& stack : stacks)
            if (stack->owner == gameData.FindArchetype(archetype))
                for (const auto& behavior : stack->behaviors)
                    if (behavior->GetType() == kind)
                        return behavior.get();
        return nullptr;
    };
    // dynamic_cast gives null when the found behaviour is not of the expected class, so each
    // following ASSERT checks the class as well as the lookup.
    const auto* spawner = dynamic_cast<const BehaviorSpawner*>(prototype("ArchetypeBoneCaller", BehaviorType::kSpawner));
    ASSERT_NE(spawner, nullptr);
    EXPECT_NE(spawner->tuning.spawnEntry, nullptr) << "the cinderling record";
    const auto* ranged = dynamic_cast<const BehaviorRanged*>(prototype("ArchetypeBoneCaller", BehaviorType::kRanged));
    ASSERT_NE(ranged, nullptr);
    EXPECT_NE(database.FindEntryByName(ranged->tuning.projName), nullptr);
    const auto* eater = dynamic_cast<const BehaviorEatCorpse*>(prototype("ArchetypeBeast", BehaviorType::kEatCorpse));
    ASSERT_NE(eater, nullptr);
    EXPECT_NE(eater->tuning.statusEffect, nullptr);
    EXPECT_GT(eater->tuning.maxCorpsesToEat, 0);
    const auto* retreat = dynamic_cast<const BehaviorRetreat*>(prototype("ArchetypeGoblinCantor", BehaviorType::kRetreat));
    ASSERT_NE(retreat, nullptr);
    EXPECT_FLOAT_EQ(retreat->tuning.lowHealth, 0.4f) << "the cantor's own retreat data over the default";
    // The skill that prayer uses must be defined in the game data.
    EXPECT_NE(gameData.FindSkillDefinition(BehaviorPray::kPrayerSkill), nullptr);
    for (const char* archetype : {"ArchetypeUndead", "ArchetypeBeast", "ArchetypeBoneCaller"})
        EXPECT_NE(gameData.FindArchetype(archetype)->soundGroup, nullptr) << archetype;
    gGameData = nullptr;
    gDatabase = nullptr;
}
