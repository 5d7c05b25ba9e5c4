// UiNameTables -- the words layout files use for conditions, entities, text sources, colour sources, UI modes, text orientation and font types.
#include "ui/UiNameTables.h"

#include "core/EnumTable.h"

#include <iterator>

namespace {

// Names in value order: a name's position is the value the header gives it, so
// ParentWidgetSelected is at 6, UserVarSet at 23 and AlwaysTrue at 59, as UICondition says. A name
// inserted before the end shifts every later value and breaks those matches, so new names go last,
// as "AdventuringTogether" does at 101.
constexpr const char* kUiConditionNames[] = {
    "None", "AttributePoints", "SkillPoints", "UserPoints", "CovenantPoints", "QuestNotice",
    "ParentWidgetSelected", "ParentWidgetVisible", "AtWar", "OutstandingDiplomacyRequest", "BeingRaided",
    "BeingRaidedOrAttacked", "FriendBeingRaided", "Raiding", "TextMatchesUserVar", "StatMaxed",
    "ImportantCovenant", "ChampionMonster", "EliteMonster", "UniqueMonster", "LegendMonster", "BossMonster",
    "SubmenuSelected", "UserVarSet", "UserVarNotSet", "UserVarDeleteVerification", "NormalVendor",
    "GuardVendor", "Gambler", "LowHealth", "LowMana", "NearLevelUp", "HasQuestAvailable", "TutorialQuest",
    "EntityValid", "EntityDead", "EntityHasHealth", "EntityHasPower", "ValidSelectedQuest",
    "CanSkipSelectedPlayerQuest", "CanSkipSelectedQuest", "ValidTimedEvent", "CanResumeGame",
    "CanPlayChampion", "CanPlayElite", "CanPlayLegendary", "TownBeingAttacked", "TownBeingSieged",
    "TimedQuest", "LostGame", "WonGame", "ConfirmWin", "ShowTreaties", "ShowTradeRoutes", "MiniMapOn",
    "GateMapOn", "ExtraTextEvents", "ItemSet1", "ItemSet2", "AlwaysTrue", "NothingEquipped",
    "BelowDifficultyMinLevel", "PotentialRecruit", "PlayerWarrior", "PlayerRogue", "PlayerPriest",
    "PlayerMage", "CanReturnToGame", "Hardcore", "CanPlayHardcore", "LonerChallenge", "CanPlayLonerChallenge",
    "UserLoaded", "Unlocked", "UserVarMatchesDefault", "ValidDatabaseEntry", "BestTrophyBronze",
    "BestTrophySilver", "BestTrophyGold", "ScoreTrophyBronze", "ScoreTrophySilver", "ScoreTrophyGold",
    "LivesLeft", "ClassWonAdventure", "TutorialRecommended", "NewBeastiaryUnlocked", "NewAwardUnlocked",
    "NewSuperSecretUnlocked", "SpecificUnlockUnlocked", "ValidQuest0", "ValidQuest1", "ValidQuest2",
    "ValidQuest3", "ValidQuest4", "ValidQuest5", "IsWindows", "IsMac", "AdventureTimed",
    "MultiLanguageSupport", "HaveUserAdventureSave", "HasStoryVoice",
    // The game's own: the relations screen's first page offers to end a shared adventure only while one holds.
    "AdventuringTogether",
};
// UIEntity's nine values are these positions, from PlayerServer at 0 to SortedCovenantByPower at
// 8. Reordering this list and leaving the enum unchanged would give code one entity and layout
// files another.
constexpr const char* kUiEntityNames[] = {
    "PlayerServer", "PlayerClient", "Selected", "SelectedRecruit", "PartyMember", "PlayerCovenant",
    "PlayerCovenantServer", "EnemyCovenant", "SortedCovenantByPower",
};
// The header names no text source values, yet the count check below holds this list at 98 names,
// so "OfferingCovenant", the last, stands at 97.
constexpr const char* kUiTextSourceNames[] = {
    "None", "PlayerName", "PlayerNameAndTitle", "PlayerTitle", "PlayerClassName", "PowerName", "PowerSources",
    "SelectedFullName", "SelectedName", "SelectedTitle", "EntityName", "EntityNameSimple", "EntityLevel",
    "UserVar", "SpecifiedUserVar", "CovenantName", "CovenantShortName", "ColoredCovenantName",
    "ColoredCovenantShortName", "AreaName", "WorldName", "SkillTreeName", "ShelfName", "QuestText",
    "QuestTitle", "PotentialQuestText", "SolvedQuestText", "SolvedQuestTitle", "DiplomacyResponse",
    "NpcChatText", "TimedEventType", "Version", "SelectedCharacterClassDescription", "CovenantInfluenceRank",
    "CovenantPowerRank", "CovenantTaxesSimple", "CovenantTaxes", "CovenantTaxesVerbose", "CovenantHas",
    "CovenantOffers", "SubmenuName", "TextFile", "TextFileDirect", "TextFileUserVar", "RecruitSkills",
    "HelpTopic", "HelpTopicTitle", "TomesOnBookshelf", "ShortestTimeQuestTitle", "ShortestTimeQuestTime",
    "GameTime", "ColoredGameTime", "Text", "RelationWithPlayerCovenant", "VirtualKeyRealKeyName",
    "BagCapacity", "IdentifyAll", "HotKey", "NamedHotKey", "MilitaryWinProgress", "MilitaryWinRemaining",
    "DiplomaticWinProgress", "DiplomaticWinRemaining", "AllianceWinProgress", "AllianceWinRemaining",
    "RaidingCovenant", "RumorText", "WonGameText", "LostGameText", "SkillName", "UserName", "UserDifficulty",
    "UserTotalScore", "UserTotalStat", "UserTotalFunStat", "UserBestStat", "UserBestFunStat", "TrophyScores",
    "UnlockText", "UnlockTextSimple", "NumTrophies", "NumAdventuresClassWon", "WorldTimes", "TimeScoreBonus",
    "DeathsScoreBonus", "KillAllMonstersScoreBonus", "FoundAllSecretsScoreBonus", "AdventureHighestStat",
    "AdventureLowestStat", "AdventureHighestFunStat", "AdventureLowestFunStat", "PlayerStat",
    "AdventureNumSecrets", "NewUnlocks", "AdventureEpilog", "UserMonsterStatKills", "UserMonsterStatDeaths",
    // The game's own: the rival whose offer waits, named on the HUD and on the pages that lead back to it.
    "OfferingCovenant",
};
// Three names, as the kColorSourceCount check requires.
constexpr const char* kUiColorSourceNames[] = {"None", "EntityClass", "Covenant"};
// The positions match UIMode: Normal is 0 and IncreaseSkill is 1.
constexpr const char* kUiModeNames[] = {"Normal", "IncreaseSkill"};
// The positions match TextOrientation's values, 0 to 3. This list and the font list have no count
// check, so only the enum keeps them aligned.
constexpr const char* kUiTextOrientationNames[] = {"BottomLeft", "Center", "CenterLeft", "CenterRight"};
// Entries 1 to 4 are the positions of the game's "Fonts" list.
constexpr const char* kUiFontTypeNames[] = {"None", "Medium", "Large", "Huge", "Bold"};

// Each check stops the build when a list and its header count differ, as adding a condition name
// without raising kConditionCount from 102 would.
static_assert(std::size(kUiConditionNames) == UiNameTables::kConditionCount);
static_assert(std::size(kUiEntityNames) == UiNameTables::kEntityCount);
static_assert(std::size(kUiTextSourceNames) == UiNameTables::kTextSourceCount);
static_assert(std::size(kUiColorSourceNames) == UiNameTables::kColorSourceCount);
static_assert(std::size(kUiModeNames) == UiNameTables::kModeCount);

// Each entry gives the table name layout files use, the default value 0 and its name list. The
// lists are constexpr arrays in this file, so the pointers stay valid for the whole run.
constexpr EnumTable::NameList kUiTables[] = {
    {"UICondition", 0, kUiConditionNames},        {"UIEntity", 0, kUiEntityNames},
    {"UITextSource", 0, kUiTextSourceNames},      {"UIColorSource", 0, kUiColorSourceNames},
    {"UIMode", 0, kUiModeNames},                  {"TextOrientation", 0, kUiTextOrientationNames},
    {"FontType", 0, kUiFontTypeNames},
};

} // namespace

// Registers all seven lists in the order of kUiTables. Nothing here remembers an earlier call, so
// each call hands every list to EnumTable again.
void UiNameTables::Register()
{
    // The loop runs over the array itself, so a table added to kUiTables is registered with no
    // other change here.
    for (const EnumTable::NameList& list : kUiTables)
        EnumTable::RegisterNames(list);
}
