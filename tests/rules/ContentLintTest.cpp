// ContentLintTest -- the shipped game folder loads without a problem, planted faults of each kind are reported, and the roads check holds planted records to the roads they take or the reasons they leave them off.
#include "core/Database.h"
#include "core/LocSystem.h"
#include "rules/ContentSwitches.h"
#include "rules/PlantedGame.h"
#include "support/ShippedGame.h"

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

bool Reported(const std::vector<std::string>& problems, std::string_view part)
{
    // Matches by substring, so the tests name a fragment of a message, not the whole line. An
    // empty list is never reported.
    return std::any_of(problems.begin(), problems.end(),
                       [&](const std::string& problem) { return problem.find(part) != std::string::npos; });
}

TEST(ContentLint, ShippedGameHasNoProblems)
{
    // Fails instead of skipping when the game folder is not configured.
    ASSERT_FALSE(ShippedGameFolder().empty()) << "EMBERLODE_GAME_DIR not set";
    std::vector<std::string> problems = LintGameFolder(ShippedGameFolder());
    // Each problem becomes its own failure, so a single run lists every one.
    for (const std::string& problem : problems)
        ADD_FAILURE() << problem;
    // The roads the shipped adventure leaves dark, each with its reason, for whoever reads the run.
    for (const ContentSwitch& row : GetContentSwitches())
        if (row.reason)
            std::printf("Left off: %s %s: %s\n", GetContentRoadKindName(row.kind), row.name, row.reason);
}

TEST(ContentLint, ReportsEachKindOfPlantedFault)
{
    TempFolder folder;
    // The planted database holds several faults. A tag sits inside a comment line, and the Version
    // mixes a known tag, an unknown one and one nested in another's ~<...@@>~ brackets. The colour
    // name is unknown, a record's base does not exist, and GameSystem has no GameName.
    WritePlantedGame(folder, "// $$InAComment$$ is no use of a text\n"
                             "GameSystem\n{\n Type Info\n Version \"$$Known$$ $$Unknown~<$$Nested$$@@>~$$\"\n"
                             " ItemTypeColorHead Mauve\n}\n"
                             "Orphan\n{\n Base Nowhere\n Type Item\n}\n");
    std::vector<std::string> problems = LintGameFolder(folder.Path().string());
    EXPECT_TRUE(Reported(problems, "Database entry Orphan: base Nowhere not found"));
    EXPECT_TRUE(Reported(problems, "Unknown ColorType name Mauve"));
    EXPECT_TRUE(Reported(problems, "game.dbr: $$Unknown$$ has no text"));
    EXPECT_TRUE(Reported(problems, "game.dbr: $$Nested$$ has no text"));
    EXPECT_TRUE(Reported(problems, "GameSystem: GameName is empty"));
    // A tag that resolves, a tag inside a comment, and a Version that is not empty despite its
    // unknown texts must draw no report.
    EXPECT_FALSE(Reported(problems, "Known"));
    EXPECT_FALSE(Reported(problems, "InAComment"));
    EXPECT_FALSE(Reported(problems, "Version is empty"));

    // Overwriting game.dbr with a database that has no GameSystem record makes the lint report
    // that record as missing.
    folder.Write("Assets/Database/game.dbr", "Sword { Type Item }\n");
    EXPECT_TRUE(Reported(LintGameFolder(folder.Path().string()), "The record GameSystem is missing"));
}

// The roads check over a planted database.
std::vector<std::string> CheckPlantedRoads(const std::string& records, const std::vector<ContentRoad>& roads)
{
    TempFolder folder;
    WritePlantedGame(folder, records);
    // Held for the rest of the function, so it stays alive across the database load and the roads
    // check.
    GameFolderFiles game(folder.Path().string());
    LocSystem loc;
    Database database;
    database.Load();
    ContentLint lint(database, loc);
    // Only the roads check runs, so the problems returned hold road findings alone.
    CheckContentRoads(lint, roads);
    return lint.GetProblems();
}

// A key that no record sets and no reason excuses is reported, a value at the key's off value
// setting nothing; so is a reason that a record has since made untrue, a road of another kind
// that nothing names, and a row for a road the program no longer builds. An unlock kind is
// taken by an unlock record alone.
TEST(ContentLint, HoldsTheRecordsToTheSwitchesTheyTakeOrTheReasonsTheyLeaveThemOff)
{
    // The needed and excused keys are the first key rows without and with a reason in the real
    // switch table. The test therefore follows whatever that table holds.
    std::span<const ContentSwitch> switches = GetContentSwitches();
    auto needed = std::find_if(switches.begin(), switches.end(),
                               [](const ContentSwitch& row) { return !row.reason && row.kind == ContentRoadKind::Key; });
    auto excused = std::find_if(switches.begin(), switches.end(),
                                [](const ContentSwitch& row) { return row.reason && row.kind == ContentRoadKind::Key; });
    // Without both kinds of row the expectations below could not be reached.
    ASSERT_TRUE(needed != switches.end() && excused != switches.end());
    std::string neededKey = needed->name;
    std::string excusedKey = excused->name;
    // "LitByName" is set by an item, so a road held to skills is not taken by it.
    std::vector<ContentRoad> roads = {
        {ContentRoadKind::Key, neededKey, {neededKey}, "", false, {}},
        {ContentRoadKind::Key, excusedKey, {excusedKey}, "", false, {}},
        {ContentRoadKind::Key, "Lit<*>", {}, "Lit*", false, {}},
        {ContentRoadKind::Key, "Skill.LitByName", {"LitByName"}, "", false, {DatabaseEntryType::Skill}},
        {ContentRoadKind::UnlockKind, "PlantedKind", {"PlantedKind"}, "", false, {}},
        {ContentRoadKind::UnlockKind, "PlantedAward", {"PlantedAward"}, "", false, {}},
        {ContentRoadKind::Command, "plantedCommand", {}, "", false, {}},
        {ContentRoadKind::Condition, "PlantedCondition", {}, "", true, {}}};
    // The planted record Plain (an item) sets the needed key to the given value, plus PlantedKind
    // and LitByName. The item Lit sets the excused key. The unlock record Award sets PlantedAward.
    auto plant = [&](const std::string& neededValue) {
        return CheckPlantedRoads("GameSystem\n{\n Type Info\n GameName g\n Version v\n}\n"
                                 "Plain\n{\n Type Item\n " + neededKey + " " + neededValue + "\n PlantedKind 5\n"
                                 " LitByName 1\n}\n"
                                 "Lit\n{\n Type Item\n " + excusedKey + " 1\n}\n"
                                 "Award\n{\n Type Unlock\n PlantedAward 1\n}\n",
                                 roads);
    };
    // At the row's off value, Plain's setting counts as setting nothing, so the needed key should
    // be reported.
    std::vector<std::string> problems = plant(needed->off);
    EXPECT_TRUE(Reported(problems, "Record key " + neededKey +
                                       ": nothing shipped takes it, and no reason says why it is left off"));
    // Lit sets the excused key even though its row carries a reason, so the reason is reported as
    // untrue.
    EXPECT_TRUE(Reported(problems, "Record key " + excusedKey + ": Lit sets it, but its reason says it is left off"));
    // PlantedKind is set only by the item Plain, and an unlock kind counts only from an unlock
    // record.
    EXPECT_TRUE(Reported(problems, "Unlock kind PlantedKind: nothing shipped takes it"));
    // That road is held to skills, and LitByName is set only by an item.
    EXPECT_TRUE(Reported(problems, "Record key Skill.LitByName: nothing shipped takes it"));
    // Award is an unlock record that sets PlantedAward, so this unlock road counts as taken.
    EXPECT_FALSE(Reported(problems, "Unlock kind PlantedAward"));
    EXPECT_TRUE(Reported(problems, "Command plantedCommand: nothing shipped takes it"));
    // The condition road, built with its fifth field true, draws no report even though no record
    // names it.
    EXPECT_FALSE(Reported(problems, "Condition PlantedCondition"));
    EXPECT_FALSE(Reported(problems, "Lit<*>"));
    // Every other row names a road the planted program does not build.
    const ContentSwitch& unbuilt = switches.back();
    // The message is the road kind's name, a space, then the row's name.
    EXPECT_TRUE(Reported(problems, std::string(GetContentRoadKindName(unbuilt.kind)) + " " + unbuilt.name +
                                       ": the program has no such road, but a row names it"));
    // With 7 in place of the off value, Plain really sets the needed key and no report about it
    // remains.
    EXPECT_FALSE(Reported(plant("7"), "Record key " + neededKey + ":"));
}

TEST(ContentLint, ReportsEntityLinksThatLeadNowhere)
{
    TempFolder folder;
    WritePlantedGame(folder, "GameSystem\n{\n GameName \"g\"\n Version \"v\"\n LevelUpEffect \"Effects/gone.mdl\"\n}\n"
                             "Sword\n{\n Type Item\n ModelName \"Models/Items/Ground/blaed.mdl\"\n}\n"
                             "Boost\n{\n Type StatusEffect\n}\n"
                             "Hook\n{\n Type Attachment\n Alternative \"models/none.mdl weapon\"\n}\n"
                             "Crate\n{\n UseStatusEffect Sword\n Attachment Nothing\n Attachment Hook\n}\n"
                             "Barrel\n{\n UseStatusEffect Boost\n Attachment Hook\n}\n");
    std::vector<std::string> problems = LintGameFolder(folder.Path().string());
    // Sword exists but is an item, so naming it as a status effect is reported.
    EXPECT_TRUE(Reported(problems, "Crate: UseStatusEffect names no status effect Sword"));
    EXPECT_TRUE(Reported(problems, "Crate: Attachment names no attachment record Nothing"));
    // Only the first word of Alternative, the model path before " weapon", is checked as a model.
    EXPECT_TRUE(Reported(problems, "Hook: Alternative names the missing model models/none.mdl"));
    EXPECT_TRUE(Reported(problems, "GameSystem: LevelUpEffect names the missing model Effects/gone.mdl"));
    EXPECT_TRUE(Reported(problems, "Sword: ModelName names the missing model Models/Items/Ground/blaed.mdl"));
    // Barrel links to Boost, which is a status effect, and Hook, which is an attachment record, so
    // neither link is reported.
    EXPECT_FALSE(Reported(problems, "Barrel"));
    // Crate's second attachment, Hook, exists, so only its first, Nothing, is reported.
    EXPECT_FALSE(Reported(problems, "attachment record Hook"));
}

TEST(ContentLint, ReportsAurasThatPileUpAndEffectSkillsThatLeadNowhere)
{
    TempFolder folder;
    WritePlantedGame(folder, "GameSystem\n{\n GameName \"g\"\n Version \"v\"\n}\n"
                             "Blister\n{\n Type StatusEffect\n TotalTime 2\n}\n"
                             "Singe\n{\n Type StatusEffect\n EffectType OnlyOne\n GroupName \"S\"\n}\n"
                             "Pyre\n{\n Type StatusEffect\n Aura 1\n AuraStatusEffect Blister\n}\n"
                             "Hearth\n{\n Type StatusEffect\n Aura 1\n AuraStatusEffect Singe\n}\n"
                             "Sting\n{\n Type Skill\n}\n"
                             "Spite\n{\n Type StatusEffect\n WhenHitSkill Sting\n OnHitSkill Nothing\n}\n");
    std::vector<std::string> problems = LintGameFolder(folder.Path().string());
    // Blister gives no EffectType, so it counts as Normal and cannot serve as an aura effect.
    // Singe is OnlyOne with a group name, so Hearth is accepted.
    EXPECT_TRUE(Reported(problems, "Pyre: AuraStatusEffect Blister is of the Normal type"));
    EXPECT_FALSE(Reported(problems, "Hearth"));
    // Sting exists as a skill, so only the OnHitSkill naming Nothing is reported.
    EXPECT_TRUE(Reported(problems, "Spite: OnHitSkill names no skill Nothing"));
    EXPECT_FALSE(Reported(problems, "WhenHitSkill"));
}

} // namespace

TEST(ContentLint, ReportsCovenantsThatCannotWeighADeal)
{
    TempFolder folder;
    WritePlantedGame(folder, "GameSystem\n{\n GameName \"g\"\n Version \"v\"\n}\n"
                             "CovenantDefaultsPlanted\n{\n Type Covenant\n BaseOnly 1\n Name \"$$Known$$\"\n"
                             " GenericValueChunkPercent 0.05\n MinComparisionCrystals 50\n"
                             " MinComparisionInfluenceNumKills 5\n}\n"
                             "CovenantSound\n{\n Base CovenantDefaultsPlanted\n}\n"
                             "CovenantFlat\n{\n Base CovenantDefaultsPlanted\n GenericValueChunkPercent 0\n"
                             " MinComparisionCrystals 0\n}\n"
                             "CovenantBare\n{\n Type Covenant\n Name \"$$Known$$\"\n GenericValueChunkPercent -0.1\n"
                             " MinComparisionCrystals 1\n}\n");
    std::vector<std::string> problems = LintGameFolder(folder.Path().string());
    // CovenantFlat overrides the chunk percent and crystals to 0 but inherits 5 kills from its
    // base, so only the first two keys are reported.
    EXPECT_TRUE(Reported(problems, "CovenantFlat: GenericValueChunkPercent is not above 0"));
    EXPECT_TRUE(Reported(problems, "CovenantFlat: MinComparisionCrystals is below 1"));
    EXPECT_FALSE(Reported(problems, "CovenantFlat: MinComparisionInfluenceNumKills"));
    EXPECT_TRUE(Reported(problems, "CovenantBare: GenericValueChunkPercent is not above 0"));
    // CovenantBare has no base, so its absent kill count is below 1. Its crystals of exactly 1
    // pass.
    EXPECT_TRUE(Reported(problems, "CovenantBare: MinComparisionInfluenceNumKills is below 1"));
    EXPECT_FALSE(Reported(problems, "CovenantBare: MinComparisionCrystals"));
    EXPECT_TRUE(Reported(problems, "CovenantBare: SmallCrestName is empty"));
    // "MinComparision" covers both comparison keys. Neither the base-only record nor
    // CovenantSound, which inherits it unchanged, may draw a report on them.
    for (const char* key : {"GenericValueChunkPercent", "MinComparision"}) {
        EXPECT_FALSE(Reported(problems, std::string("CovenantSound: ") + key));
        EXPECT_FALSE(Reported(problems, std::string("CovenantDefaultsPlanted: ") + key));
    }
}
