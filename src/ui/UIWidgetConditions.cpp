// UIWidgetConditions -- the yes/no questions layout files ask by "UICondition" name, answered for one widget from the client's view of the game.
#include "ui/UIWidget.h"

#include "client/GlobalStats.h"
#include "client/PlayerClient.h"
#include "client/UserProfile.h"
#include "core/CommandSystem.h"
#include "core/Database.h"
#include "core/DatabaseEntry.h"
#include "core/EngineEnums.h"
#include "core/EnumTable.h"
#include "core/FileSystem.h"
#include "core/StringUtil.h"
#include "core/UserVarSystem.h"
#include "core/system/PlatformSystem.h"
#include "render/MiniMap.h"
#include "render/TextEvents.h"
#include "rules/GameData.h"
#include "ui/UIMenu.h"
#include "ui/UISystem.h"

#include <cmath>

namespace {

// Stat numbers of the local player's list the conditions read.
constexpr int32_t kConditionStatWatchedPower = 80;
constexpr int32_t kConditionStatXp = 85;
constexpr int32_t kConditionStatXpNeeded = 86;
constexpr int32_t kConditionStatAttributePoints = 93;
constexpr int32_t kConditionStatSkillPoints = 94;
constexpr int32_t kConditionStatScore = 112;
constexpr int32_t kConditionStatLives = 113;
constexpr int32_t kConditionQuestSlots = 6;
constexpr int32_t kConditionEquipmentSlots = 18;

// Every condition reads the game through this view. Without a UI system it returns a static
// NoGameView built on first use, so callers always get a reference and never test for null.
const UiGameView& ConditionView()
{
    static const NoGameView kNoGame;
    return gUISystem ? gUISystem->GetGameView() : static_cast<const UiGameView&>(kNoGame);
}

// Returns 0 both without a local player and when the stat cannot be read, so to the "> 0" tests
// below a missing stat and a zero stat look the same.
int32_t ConditionStat(int32_t index)
{
    int32_t value = 0;
    const UiGameView& view = ConditionView();
    return view.HasLocalPlayer() && view.GetPlayerStat(index, value) ? value : 0;
}

// Unlike ConditionStat, this keeps a missing stat apart from a zero one. `value` is only filled
// when the call returns true, because without a local player GetPlayerStat is never reached.
bool ConditionHasStat(int32_t index, int32_t& value)
{
    const UiGameView& view = ConditionView();
    return view.HasLocalPlayer() && view.GetPlayerStat(index, value);
}

// Returns an empty string when there is no user var system. Callers either parse the result with
// ParseInt or test it for emptiness.
std::string ConditionUserVar(std::string_view varName)
{
    return gUserVarSystem ? gUserVarSystem->GetStringByName(varName) : std::string();
}

// False without game data or when the class name is not found. The index >= 0 test keeps a missing
// class from matching a player whose class index is also negative.
bool ConditionPlayerClassIs(const char* className)
{
    if (!gGameData)
        return false;
    int32_t index = gGameData->FindCharacterClassIndex(className);
    return index >= 0 && ConditionView().GetClassIndex() == index;
}

// The game data decides from the character level and the beat flag, both read from user vars.
// Without game data the fallback allows play at level 1 or above, or once the flag is set; level 0
// with the flag "1" gives true.
bool ConditionCanPlayDifficulty(int32_t difficulty, const char* beatVar)
{
    int32_t level = ParseInt(ConditionUserVar("ParsedCharacterLevel"));
    bool beat = ParseInt(ConditionUserVar(beatVar)) != 0;
    return gGameData ? gGameData->MayPlayDifficulty(difficulty, level, beat) : level >= 1 || beat;
}

// Fills `out` with the entity the local player has selected. False without a local player or when
// the view has no entity for the selected number.
bool ConditionSelected(UiEntityFacts& out)
{
    const UiGameView& view = ConditionView();
    return view.HasLocalPlayer() && view.GetEntity(view.GetSelectedEntityNumber(), out);
}

// The adventure being played, not the one the new-character screen has chosen for the next game.
const DatabaseEntry* ConditionAdventureEntry()
{
    // An empty adventure name gives null at once, without a database lookup.
    std::string adventure = ConditionView().GetAdventureName();
    return gDatabase && !adventure.empty() ? gDatabase->FindEntryByName(adventure) : nullptr;
}

// True when the score stat reaches the adventure's minimum for the named trophy and the adventure
// awards trophies at all. Score 1200 against a minimum of 1000 with AwardTrophy 1 gives true; with
// AwardTrophy 0 the answer is false whatever the score.
bool ConditionScoreTrophy(const char* minimumKey)
{
    const DatabaseEntry* entry = ConditionAdventureEntry();
    if (!entry || !ConditionView().HasLocalPlayer())
        return false;
    return ConditionStat(kConditionStatScore) >= entry->GetInt(minimumKey) && entry->GetInt("AwardTrophy") != 0;
}

// Visits each unordered covenant pair once, including a covenant paired with itself, since b
// starts at a. With `routes` it looks for any trade route, otherwise for any treaty value other
// than 1. The first hit ends the scan, and no covenants gives false.
bool ConditionAnyCovenantPair(bool routes)
{
    const UiGameView& view = ConditionView();
    for (int32_t a = 0; a < view.GetCovenantCount(); ++a)
        for (int32_t b = a; b < view.GetCovenantCount(); ++b)
            if (routes ? view.HasTradeRoute(a, b) : view.GetTreaty(a, b) != 1)
                return true;
    return false;
}

} // namespace

// An unset condition field (0) and numbers at or past the name table's count answer false.
// Otherwise the groups are asked in this order and the first true answer stops the chain. A number
// that no group handles ends up false.
bool UIWidget::EvaluateCondition(int32_t condition) const
{
    if (condition <= 0 || condition >= UiNameTables::kConditionCount)
        return false;
    if (condition == UICondition::AlwaysTrue)
        return true;
    return EvaluateWidgetCondition(condition) || EvaluatePlayerCondition(condition) ||
           EvaluateSelectedCondition(condition) || EvaluateCovenantCondition(condition) ||
           EvaluateGameCondition(condition) || EvaluateProfileCondition(condition) ||
           EvaluateDataCondition(condition);
}

// Each group answers false for conditions outside it, so EvaluateCondition asks them in turn.
bool UIWidget::EvaluateWidgetCondition(int32_t condition) const
{
    switch (condition) {
    // Both parent cases answer false for a widget with no parent.
    case UICondition::ParentWidgetSelected: return parentWidget && parentWidget->selected;
    case UICondition::ParentWidgetVisible: return parentWidget && parentWidget->IsVisible();
    // The widget's text, with every "$$" removed, must equal the user var's string exactly, case
    // included. The answer is false while the user var system is missing or not ready.
    case 14: {
        if (!userVar.IsValid() || !gUserVarSystem || !gUserVarSystem->IsReady())
            return false;
        std::string plain = text;
        StringReplaceAll(plain, "$$", "");
        return plain == userVar.GetString();
    }
    case 15: return IsMaxed();
    // Compares the widget's sub-menu index with its menu's selected one; a widget without a menu
    // answers false.
    case 22: return menu && subMenuIndex == menu->selectedSubMenu;
    // Conditions 23 and 24 are opposite tests of the same parsed user var: nonzero against zero.
    case 23: return ParseInt(GetUserVarString()) != 0;
    case 24: return ParseInt(GetUserVarString()) == 0;
    case 25: return StringEqualsNoCase(GetUserVarString(), "delete");
    // An entity the widget refers to takes priority, even one with no maximum health, which
    // answers false. Only without an entity is the covenant's home health used. Below a quarter
    // counts: 24 of 100 is 0.24 and true, 25 of 100 is false.
    case UICondition::LowHealth: {
        UiEntityFacts entity;
        if (GetEntity(entity))
            return entity.maxHealth > 0 && static_cast<float>(entity.health) / entity.maxHealth < 0.25f;
        UiCovenantFacts covenant;
        return GetCovenant(covenant) && covenant.maxHomeHealth > 0 &&
               static_cast<float>(covenant.homeHealth) / covenant.maxHomeHealth < 0.25f;
    }
    case 34: {
        UiEntityFacts entity;
        return GetEntity(entity);
    }
    // The positive maximum is required so that an entity without health is never counted as being
    // at zero.
    case 35: {
        UiEntityFacts entity;
        return GetEntity(entity) && entity.maxHealth > 0 && entity.health <= 0;
    }
    case 36: {
        UiEntityFacts entity;
        return GetEntity(entity) && entity.maxHealth > 0;
    }
    case 37: {
        UiEntityFacts entity;
        return GetEntity(entity) && entity.power > 0;
    }
    case 41: {
        UiEntityFacts entity;
        return GetEntity(entity) && entity.hasTimedEvent;
    }
    case 61: {
        // The widget's text is read as a level and raised to at least 1. The result is true when
        // that level is below the minimum level of the difficulty named by the
        // WorldDifficultyLevel user var; text "5" against a minimum of 20 gives true.
        int32_t level = std::max(1, ParseInt(text));
        int32_t difficulty = EnumTable::LookupIn("WorldDifficultyLevel", ConditionUserVar("WorldDifficultyLevel"));
        return gGameData && level < gGameData->GetDifficultyMinLevel(difficulty);
    }
    // Unlike condition 14, this compares the user var with userVarValue without regard to case.
    case 74:
        return userVar.IsValid() && gUserVarSystem && gUserVarSystem->IsReady() &&
               StringEqualsNoCase(userVar.GetString(), userVarValue);
    // An empty user var string answers false without a lookup. Otherwise the answer is true when a
    // database entry has that name.
    case 75: return gDatabase && !GetUserVarString().empty() && gDatabase->FindEntryByName(GetUserVarString());
    default: return false;
    }
}

bool UIWidget::EvaluatePlayerCondition(int32_t condition) const
{
    const UiGameView& view = ConditionView();
    int32_t value = 0;
    switch (condition) {
    // Without a local player ConditionStat gives 0, so both point checks fail.
    case 1: return ConditionStat(kConditionStatAttributePoints) > 0;
    case 2: return ConditionStat(kConditionStatSkillPoints) > 0;
    // True when some filled quest slot is complete, and also when no slot is filled at all. It is
    // false only when slots are filled and none is complete. With slots 0 and 2 filled and slot 2
    // complete, the loop returns true at slot 2.
    case 5: {
        if (!view.HasLocalPlayer())
            return false;
        bool anyFilled = false;
        for (int32_t slot = 0; slot < kConditionQuestSlots; ++slot) {
            if (!view.IsQuestSlotFilled(slot))
                continue;
            anyFilled = true;
            if (view.IsQuestSlotComplete(slot))
                return true;
        }
        return !anyFilled;
    }
    // Needs the player's own entity to be found and the watched skill to report a cost. It is true
    // when that cost exceeds the power stat; a cost of 40 against 25 power gives true.
    case 30: {
        int32_t cost = 0;
        UiEntityFacts player;
        return view.HasLocalPlayer() && view.GetEntity(view.GetPlayerEntityNumber(), player) &&
               view.GetWatchedSkillCost(cost) && cost > ConditionStat(kConditionStatWatchedPower);
    }
    // The threshold is nine tenths of the experience needed, rounded up. A need of 1000 gives 900,
    // so 901 is true and 900 false; a need of 1005 gives 905. A zero or missing need answers
    // false.
    case 31:
        // Mended: the two stats were read the other way round (the experience needed against nine
        // tenths of the experience), which held at every level: the bar blinked from the first minute.
        return ConditionHasStat(kConditionStatXp, value) && ConditionStat(kConditionStatXpNeeded) > 0 &&
               value > static_cast<int32_t>(std::ceil(ConditionStat(kConditionStatXpNeeded) * 0.9));
    // Both cases require the parent widget to be selected and read the user var as a quest slot,
    // which must be 0 to 5. Case 38 asks whether the slot holds a quest, case 39 whether its quest
    // can be skipped.
    case 38:
    case 39: {
        if (!EvaluateWidgetCondition(UICondition::ParentWidgetSelected) || !view.HasLocalPlayer())
            return false;
        int32_t slot = ParseInt(GetUserVarString());
        if (slot < 0 || slot >= kConditionQuestSlots)
            return false;
        return condition == 38 ? view.IsQuestSlotFilled(slot) : view.CanSkipQuestSlot(slot);
    }
    case 40: {
        // The user var is read as a quest number. The answer is true for a quest the player does
        // not hold and can skip.
        int32_t quest = ParseInt(GetUserVarString());
        return view.HasLocalPlayer() && !view.HoldsQuest(quest) && view.CanSkipQuest(quest);
    }
    case 48: return view.HasLocalPlayer() && view.HasRunningTimedQuest();
    case 55: return view.HasLocalPlayer() && view.GetInteractionMode() == 14;
    case 57: return view.HasLocalPlayer() && view.GetActiveItemSet() == 0;
    case 58: return view.HasLocalPlayer() && view.GetActiveItemSet() == 1;
    case 60: {
        if (!view.HasLocalPlayer())
            return false;
        // A single filled equipment location makes the answer false. The condition holds only when
        // all 18 are empty.
        for (int32_t location = 0; location < kConditionEquipmentSlots; ++location)
            if (view.IsEquipmentFilled(location))
                return false;
        return true;
    }
    // Each class name is looked up in the game data on every call; a class missing from the data
    // makes its condition false.
    case 63: return ConditionPlayerClassIs("Warrior");
    case 64: return ConditionPlayerClassIs("Rogue");
    case 65: return ConditionPlayerClassIs("Priest");
    case 66: return ConditionPlayerClassIs("Mage");
    case 68: return view.HasLocalPlayer() && view.GetPlayerFlagBit(65);
    case 70: return view.HasLocalPlayer() && view.GetPlayerFlagBit(66);
    case 82: return ConditionStat(kConditionStatLives) > 0;
    // Conditions 89 to 94 map onto quest slots 0 to 5 by subtracting 89, so condition 91 checks
    // slot 2.
    case 89: case 90: case 91: case 92: case 93: case 94:
        return view.HasLocalPlayer() && view.IsQuestSlotFilled(condition - 89);
    default: return false;
    }
}

bool UIWidget::EvaluateSelectedCondition(int32_t condition) const
{
    // Each case reads the current selection afresh; no selection or no local player answers false.
    UiEntityFacts selectedEntity;
    switch (condition) {
    case 17: return ConditionSelected(selectedEntity) && (selectedEntity.rank == 1 || selectedEntity.rank == 2);
    case 18: return ConditionSelected(selectedEntity) && (selectedEntity.rank == 3 || selectedEntity.rank == 4);
    case 19: return ConditionSelected(selectedEntity) && selectedEntity.rank == 5;
    case 20: return ConditionSelected(selectedEntity) && selectedEntity.rank == 6;
    case 21: return ConditionSelected(selectedEntity) && selectedEntity.rank == 7;
    case 26:
        // Case 26 is a vendor that has neither of the flags tested by cases 27 and 28.
        return ConditionSelected(selectedEntity) && selectedEntity.isVendor && !selectedEntity.isGuardVendor &&
               !selectedEntity.isGambler;
    case 27: return ConditionSelected(selectedEntity) && selectedEntity.isGuardVendor;
    case 28: return ConditionSelected(selectedEntity) && selectedEntity.isGambler;
    case 32: return ConditionSelected(selectedEntity) && selectedEntity.offersQuest;
    case 33: return ConditionSelected(selectedEntity) && selectedEntity.offersQuest && selectedEntity.kind == 11;
    case 62: {
        const UiGameView& view = ConditionView();
        UiCovenantFacts own;
        // A negative selected number is refused, so it cannot match a negative recruit value in
        // the player's covenant.
        int32_t selectedNumber = view.GetSelectedEntityNumber();
        return view.GetCovenantState(view.GetPlayerCovenantIndex(), own) && selectedNumber >= 0 &&
               own.potentialRecruit == selectedNumber;
    }
    default: return false;
    }
}

bool UIWidget::EvaluateCovenantCondition(int32_t condition) const
{
    // The player's covenant facts are fetched once, before the switch, even for cases that never
    // read them. `hasOwn` guards every read of `own`.
    const UiGameView& view = ConditionView();
    int32_t ownIndex = view.GetPlayerCovenantIndex();
    UiCovenantFacts own;
    bool hasOwn = view.GetCovenantState(ownIndex, own);
    switch (condition) {
    // Needs a running game. It scans the other covenants for treaty value 2 or 3, read in the
    // other-to-own direction.
    case 8:
        if (!view.IsGameRunning() || !hasOwn)
            return false;
        for (int32_t other = 0; other < view.GetCovenantCount(); ++other) {
            int32_t treaty = view.GetTreaty(other, ownIndex);
            if (other != ownIndex && (treaty == 2 || treaty == 3))
                return true;
        }
        return false;
    case 9: return hasOwn && own.hasPendingDiplomacy;
    case 10: return hasOwn && own.beingRaided;
    case 11: return hasOwn && (own.beingRaided || own.beingAttacked);
    // A defeated own covenant answers false at once. Otherwise the scan looks own-to-other for
    // treaty 5 or 6 with a covenant that is being raided.
    case 12:
        if (!hasOwn || own.defeated)
            return false;
        for (int32_t other = 0; other < view.GetCovenantCount(); ++other) {
            UiCovenantFacts friendly;
            int32_t treaty = view.GetTreaty(ownIndex, other);
            if (other != ownIndex && (treaty == 5 || treaty == 6) && view.GetCovenantState(other, friendly) &&
                friendly.beingRaided)
                return true;
        }
        return false;
    case 13: return hasOwn && own.raiding;
    case 101: return hasOwn && own.adventurePartner >= 0;
    case 16: {
        // Uses the widget's own covenant index. When it has none and its entity type is below
        // PlayerCovenant, the covenant of the entity it refers to is used instead. The answer is
        // true for the player's own covenant, or when either treaty direction holds 2 or 3.
        int32_t index = GetCovenantIndex();
        if (index < 0 && entityType < UIEntity::PlayerCovenant) {
            UiEntityFacts entity;
            index = GetEntity(entity) ? entity.covenant : -1;
        }
        if (index < 0 || !hasOwn)
            return false;
        int32_t there = view.GetTreaty(index, ownIndex);
        int32_t back = view.GetTreaty(ownIndex, index);
        return index == ownIndex || there == 2 || there == 3 || back == 2 || back == 3;
    }
    case 49: return view.IsGameRunning() && hasOwn && own.defeated;
    // With rel_simplify at zero both answers are simply true. Otherwise case 52 scans treaties and
    // case 53 scans trade routes.
    case 52: return ParseInt(ConditionUserVar("rel_simplify")) == 0 || ConditionAnyCovenantPair(false);
    case 53: return ParseInt(ConditionUserVar("rel_simplify")) == 0 || ConditionAnyCovenantPair(true);
    // True outside a running game. Inside one it is true unless the player's covenant is defeated,
    // and a missing own covenant counts as not defeated.
    case 67: return !view.IsGameRunning() || !(hasOwn && own.defeated);
    default: return false;
    }
}

bool UIWidget::EvaluateGameCondition(int32_t condition) const
{
    const UiGameView& view = ConditionView();
    switch (condition) {
    // Any non-empty resumeGameChar value counts.
    case 42: return !ConditionUserVar("resumeGameChar").empty();
    // Each harder difficulty checks the beat flag of the difficulty below it.
    case 43: return ConditionCanPlayDifficulty(WorldDifficultyLevel::Champion, "ParsedCharacterBeatNormal");
    case 44: return ConditionCanPlayDifficulty(WorldDifficultyLevel::Elite, "ParsedCharacterBeatChampion");
    case 45: return ConditionCanPlayDifficulty(WorldDifficultyLevel::Legendary, "ParsedCharacterBeatElite");
    case 46: return view.HasActiveWorldEvent(35);
    case 47: return view.HasActiveWorldEvent(45);
    case 50: return view.IsGameRunning() && view.IsGameWon() && !view.IsWinConfirmed();
    case 51: return view.IsConfirmWinPending();
    // The machine's records, not the profile's: without a profile the challenges open all the same.
    case 69:
    // Cases 69 and 71 give the same answer: the best recorded character level, judged by
    // LevelOpensChallenges.
    case 71:
        return GlobalStats::LevelOpensChallenges(
            view.GetGlobalStatBest(GlobalStats::kGroupCharacter, CharacterStat::Level));
    case 97: return view.GetAdventureRewardMultiplier() > 1.0f;
    default: return false;
    }
}

bool UIWidget::EvaluateProfileCondition(int32_t condition) const
{
    const UiGameView& view = ConditionView();
    // Every case here answers false without a profile. That includes 72, which otherwise is always
    // true, so 72 amounts to asking whether a profile exists.
    if (!view.HasProfile())
        return false;
    const UserProfile* profile = view.GetProfile();
    switch (condition) {
    case 3: return view.GetProfileValue(94) > 0;
    case 72: return true;
    case 73: return profile && profile->HasUnlock(unlockName);
    // Cases 76 to 78 look up the trophy band for GetNameValue; case 78 accepts band 3 and above.
    case 76: return view.GetTrophyBand(GetNameValue()) == 1;
    case 77: return view.GetTrophyBand(GetNameValue()) == 2;
    case 78: return view.GetTrophyBand(GetNameValue()) >= 3;
    // Each score trophy is checked against its own minimum, separately from the others.
    case 79: return ConditionScoreTrophy("BronzeTrophyMinScore");
    case 80: return ConditionScoreTrophy("SilverTrophyMinScore");
    case 81: return ConditionScoreTrophy("GoldTrophyMinScore");
    case 83: return view.ClassWonAdventure(ConditionUserVar("WorldName"), ConditionUserVar("PlayerClass"));
    // True for a profile with neither the TutorialCompleted unlock nor the Adventure2 unlock.
    case 84: return profile && !profile->HasUnlock("TutorialCompleted") && !profile->HasUnlock("Adventure2");
    case 85: return profile && profile->NewUnlockContains("BeastiaryEntryUnlock");
    // Case 86 holds whenever case 87 does, since it also accepts a new "SuperSecret" unlock.
    case 86: return profile && (profile->NewUnlockContains("Award") || profile->NewUnlockContains("SuperSecret"));
    case 87: return profile && profile->NewUnlockContains("SuperSecret");
    case 88: return profile && profile->IsNewUnlock(unlockName);
    case 99:
        // Looks in the user location for the "wld" character file built from the profile's name.
        return gFileSystem &&
               gFileSystem->FileExists(PlayerClient::CharacterFilePath(CharacterFileBase(view.GetProfileName()), "wld"),
                                       kLocationUser);
    default: return false;
    }
}

bool UIWidget::EvaluateDataCondition(int32_t condition) const
{
    switch (condition) {
    case 98: {
        // Without a command system the list stays empty. Only two or more supported languages give
        // true.
        std::vector<ListEntry> languages;
        if (gCommandSystem)
            gCommandSystem->CallInfoProc("getSupportedLanguages", languages);
        return languages.size() >= 2;
    }
    case 100: {
        const DatabaseEntry* entry = ConditionAdventureEntry();
        // True when the adventure being played names a voice file.
        return entry && !entry->GetString("VoiceFile").empty();
    }
    case 54: return gMiniMap && gMiniMap->IsVisible();
    case 56: return gTextEvents && gTextEvents->GetExtraTextEventCount() > 0;
    case 95: return gPlatformSystem && gPlatformSystem->IsWindows();
    case 96: return gPlatformSystem && gPlatformSystem->IsMac();
    default: return false;
    }
}

std::string UIWidget::GetNameValue() const
{
    // The conditionText field wins; the user var's string is used only when it is empty.
    return conditionText.empty() ? GetUserVarString() : conditionText;
}
