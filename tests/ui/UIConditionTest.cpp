// UIConditionTest -- every "UICondition" false with no game and true once the fact it asks about holds, read for one widget from a fake view of the game.
#include "ui/UiWorld.h"

#include "core/Database.h"
#include "platform/PosixPlatformSystem.h"
#include "render/TextEvents.h"
#include "rules/GameData.h"
#include "ui/UiNameTables.h"

#include <functional>

namespace {

// The platform of this build, answering as another system would when told to.
class AnsweringPlatform : public PosixPlatformSystem {
public:
    using PosixPlatformSystem::PosixPlatformSystem;
    // Each answer comes from the field below, not from the build; the condition loop resets both
    // to false before every case, so only the setups of cases 95 and 96 turn one on.
    bool IsWindows() const override { return windows; }
    bool IsMac() const override { return mac; }
    bool windows = false;
    bool mac = false;
};

// Points the database and game-data globals at members this fixture owns, and clears them,
// together with the platform and text-event globals a test may aim at its own members, when the
// fixture is destroyed, so a later test never sees a pointer to a dead member.
class UICondition : public UiWorld {
protected:
    UICondition()
    {
        gDatabase = &database;
        gGameData = &gameData;
    }
    ~UICondition() override
    {
        // Cleared here, before UiWorld's destructor clears its own globals, because platform and
        // textEvents belong to this class and are destroyed before the base class is.
        gPlatformSystem = nullptr;
        gTextEvents = nullptr;
        gGameData = nullptr;
        gDatabase = nullptr;
    }

    // Builds the records, the game data and a two-widget menu before each test; ASSERT_NE ends the
    // test early if C::It was not found, while parent is not checked.
    void SetUp() override
    {
        folder.Write("Assets/Database/database.dbl", "ui.dbr\n");
        // The record gives champion, elite and legendary minimum levels of 25, 50 and 75, four
        // records of Type Class that FindCharacterClassIndex looks up in cases 63 to 66, and an
        // adventure whose trophy bands start at 100, 200 and 300, against which cases 79 to 81 set
        // 100, 250 and 300.
        folder.Write("Assets/Database/ui.dbr",
                     "GameSystem\n{\n    DifficultyMinLevelNormal 1\n    DifficultyMinLevelChampion 25\n"
                     "    DifficultyMinLevelElite 50\n    DifficultyMinLevelLegendary 75\n}\n"
                     "Warrior\n{\n    Type Class\n}\nRogue\n{\n    Type Class\n}\n"
                     "Priest\n{\n    Type Class\n}\nMage\n{\n    Type Class\n}\n"
                     "AdventureTest\n{\n    BronzeTrophyMinScore 100\n    SilverTrophyMinScore 200\n"
                     "    GoldTrophyMinScore 300\n    AwardTrophy 1\n    VoiceFile \"Sounds/voice.ogg\"\n}\n");
        // The database must load before gameData reads from it; in the other order the game data
        // would not have the class and adventure records.
        database.Load();
        gameData.Load(database);
        // Menu C holds Parent and It, and It's parentWidget names C::Parent, so the tests can
        // reach both by path.
        WriteMenu("c.mnu", "name C\nWidget { internalName Parent }\nWidget { internalName It parentWidget C::Parent }\n");
        ui->RegisterCommands();
        widget = ui->FindWidgetByPath("C::It");
        ASSERT_NE(widget, nullptr);
        parent = ui->FindWidgetByPath("C::Parent");
    }

    // A local player in a running game, entity 1, with its own covenant 0.
    void Player()
    {
        // The covenant list grows to two only when it is empty, so index 1 exists for cases such
        // as 12 and 16 that read the other covenant.
        view.running = true;
        view.player = true;
        view.playerEntity = 1;
        view.entities[1] = UiEntityFacts{};
        view.playerCovenant = 0;
        if (view.covenants.empty())
            view.covenants.resize(2);
    }

    // An unlock of the profile, still new from the last game or not.
    void Unlock(const char* name, bool stillNew)
    {
        // Profile must be on, because the fake's GetProfile returns userProfile only then; with
        // stillNew false, every unlock added so far loses its new mark, not just this one.
        view.profile = true;
        view.userProfile.AddUnlock(name);
        if (!stillNew)
            view.userProfile.ClearNewUnlocks();
    }

    // The selected entity, 2.
    UiEntityFacts& Selected()
    {
        // Calls Player first so the player's entity 1 also exists, then creates entity 2 through
        // operator[] and hands back a reference for the case to fill in.
        Player();
        view.selectedEntity = 2;
        return view.entities[2];
    }

    void UserVar(const std::string& value)
    {
        // Binds the widget's user var to ui_conditionVar, registered with an empty default, and
        // stores the value as a string, e.g. "17" for case 40, whose quest 17 must then be
        // skippable.
        widget->userVar = vars.RegisterVar("ui_conditionVar", "", true);
        widget->userVar.SetString(value);
    }

    Database database;
    GameData gameData;
    UIWidget* widget = nullptr;
    UIWidget* parent = nullptr;
    TextEvents textEvents;
    // The platform's user folder lies inside the temporary folder, which UiWorld builds before
    // this member; case 99 writes User/Chars/Ash.wld there for the profile named Ash.
    AnsweringPlatform platform{folder.Path().string() + "/User"};
};

// Each case pairs a condition number with a setup meant to make it true; the loop wipes the shared
// state, checks that the condition is false, runs the setup and checks that it is true.
TEST_F(UICondition, EveryConditionIsFalseWithoutItsFactAndTrueWithIt)
{
    using Setup = std::function<void()>;
    const std::vector<std::pair<int32_t, Setup>> cases = {
        {1, [&] { Player(); view.stats[93] = 1; }},
        {2, [&] { Player(); view.stats[94] = 2; }},
        {3, [&] { view.profile = true; view.profileValues[94] = 1; }},
        {5, [&] { Player(); view.questSlots = {0, 3}; view.completeSlots = {3}; }},
        {6, [&] { widget->parentWidget = parent; parent->selected = true; }},
        {7, [&] { widget->parentWidget = parent; }},
        {8, [&] { Player(); view.treaties[{1, 0}] = 3; }},
        {9, [&] { Player(); view.covenants[0].hasPendingDiplomacy = true; }},
        {10, [&] { Player(); view.covenants[0].beingRaided = true; }},
        {11, [&] { Player(); view.covenants[0].beingAttacked = true; }},
        {12, [&] { Player(); view.treaties[{0, 1}] = 6; view.covenants[1].beingRaided = true; }},
        {13, [&] { Player(); view.covenants[0].raiding = true; }},
        {14, [&] { widget->text = "$$Hard$$"; UserVar("Hard"); }},
        {16, [&] { Player(); widget->entityType = UIEntity::EnemyCovenant; widget->entityIndex = 1;
                   // Case 16 reads the treaty from covenant 0, the player's, to covenant 1, the
                   // index named by the widget's enemy-covenant entity; a treaty the fake does not
                   // hold reads as 1.
                   view.treaties[{0, 1}] = 2; }},
        {17, [&] { Selected().rank = 2; }},
        {18, [&] { Selected().rank = 3; }},
        {19, [&] { Selected().rank = 5; }},
        {20, [&] { Selected().rank = 6; }},
        {21, [&] { Selected().rank = 7; }},
        {22, [&] { widget->subMenuIndex = 0; Menu("C").selectedSubMenu = 0; }},
        {23, [&] { UserVar("1"); }},
        {25, [&] { UserVar("DELETE"); }},
        {26, [&] { Selected().isVendor = true; }},
        {27, [&] { Selected().isGuardVendor = true; }},
        {28, [&] { Selected().isGambler = true; }},
        {29, [&] { Player(); view.entities[1].maxHealth = 100; view.entities[1].health = 24; }},
        {30, [&] { Player(); view.stats[80] = 5; view.watchedCost = 6; }},
        {31, [&] { Player(); view.stats[85] = 100; view.stats[86] = 91; }},
        {32, [&] { Selected().offersQuest = true; }},
        {33, [&] { Selected().offersQuest = true; view.entities[2].kind = 11; }},
        {34, [&] { Player(); }},
        {35, [&] { Player(); view.entities[1].maxHealth = 10; }},
        {36, [&] { Player(); view.entities[1].maxHealth = 10; }},
        {37, [&] { Player(); view.entities[1].power = 1; }},
        {38, [&] { Player(); widget->parentWidget = parent; parent->selected = true; UserVar("4"); view.questSlots = {4}; }},
        {39, [&] { Player(); widget->parentWidget = parent; parent->selected = true; UserVar("2"); view.skippableSlots = {2}; }},
        {40, [&] { Player(); UserVar("17"); view.skippableQuests = {17}; }},
        {41, [&] { Player(); view.entities[1].hasTimedEvent = true; }},
        {42, [&] { vars.SetStringByName("resumeGameChar", "Ash"); }},
        {43, [&] { vars.SetStringByName("ParsedCharacterLevel", "25"); }},
        {44, [&] { vars.SetStringByName("ParsedCharacterBeatChampion", "1"); }},
        {45, [&] { vars.SetStringByName("ParsedCharacterLevel", "75"); }},
        {46, [&] { view.worldEvents = {35}; }},
        {47, [&] { view.worldEvents = {45}; }},
        {48, [&] { Player(); view.timedQuest = true; }},
        {49, [&] { Player(); view.covenants[0].defeated = true; }},
        {50, [&] { view.running = true; view.won = true; }},
        {51, [&] { view.confirmWin = true; }},
        {55, [&] { Player(); view.interactionMode = 14; }},
        {57, [&] { Player(); view.itemSet = 0; }},
        {58, [&] { Player(); view.itemSet = 1; }},
        {59, [&] {}},
        {60, [&] { Player(); }},
        {61, [&] { vars.SetStringByName("WorldDifficultyLevel", "Champion"); widget->text = "24"; }},
        {62, [&] { Selected(); view.covenants[0].potentialRecruit = 2; }},
        {63, [&] { view.classIndex = gameData.FindCharacterClassIndex("Warrior"); }},
        {64, [&] { view.classIndex = gameData.FindCharacterClassIndex("Rogue"); }},
        {65, [&] { view.classIndex = gameData.FindCharacterClassIndex("Priest"); }},
        {66, [&] { view.classIndex = gameData.FindCharacterClassIndex("Mage"); }},
        {68, [&] { Player(); view.flagBits = {65}; }},
        {69, [&] { view.profile = true; view.hardcoreRecord = 25; }},
        {70, [&] { Player(); view.flagBits = {66}; }},
        {71, [&] { view.profile = true; view.hardcoreRecord = 30; }},
        {72, [&] { view.profile = true; }},
        {73, [&] { view.profile = true; Unlock("ashenvale", false); widget->unlockName = "AshenVale"; }},
        {74, [&] { UserVar("Fast"); widget->userVarValue = "fast"; }},
        {75, [&] { UserVar("AdventureTest"); }},
        {76, [&] { view.profile = true; widget->conditionText = "AdventureTest"; view.trophies["AdventureTest"] = 1; }},
        {77, [&] { view.profile = true; UserVar("AdventureTest"); view.trophies["AdventureTest"] = 2; }},
        {78, [&] { view.profile = true; widget->conditionText = "AdventureTest"; view.trophies["AdventureTest"] = 3; }},
        {79, [&] { view.profile = true; Player(); view.stats[112] = 100; view.adventureName = "AdventureTest"; }},
        {80, [&] { view.profile = true; Player(); view.stats[112] = 250; view.adventureName = "AdventureTest"; }},
        {81, [&] { view.profile = true; Player(); view.stats[112] = 300; view.adventureName = "AdventureTest"; }},
        {82, [&] { Player(); view.stats[113] = 1; }},
        {83, [&] { view.profile = true; vars.SetStringByName("WorldName", "AdventureTest");
                   vars.SetStringByName("PlayerClass", "Mage"); view.classWins = {"AdventureTest/Mage"}; }},
        {84, [&] { Unlock("Adventure3", false); }},
        {85, [&] { Unlock("BeastiaryEntryUnlockWolf", true); }},
        {86, [&] { Unlock("SuperSecretCave", true); }},
        {87, [&] { Unlock("SuperSecretCave", true); }},
        {88, [&] { Unlock("classMage", true); widget->unlockName = "ClassMage"; }},
        {89, [&] { Player(); view.questSlots = {0}; }},
        {90, [&] { Player(); view.questSlots = {1}; }},
        {91, [&] { Player(); view.questSlots = {2}; }},
        {92, [&] { Player(); view.questSlots = {3}; }},
        {93, [&] { Player(); view.questSlots = {4}; }},
        {94, [&] { Player(); view.questSlots = {5}; }},
        // A line put away from the log waits above, to be scrolled back to; fresh lines past the
        // rows shown do not, as scrolling back reaches only the lines put away.
        {56, [&] {
             // Case 56 needs the text-event system; the pointer stays set for the cases after it
             // and is cleared by the fixture's destructor.
             gTextEvents = &textEvents;
             for (int line = 0; line < 11; ++line)
                 textEvents.AddTextEvent("line", 0.0f, 0.0f, 5.0f, TextEvents::kLogKind, false, true);
             textEvents.NextTextEvent();
         }},
        // The system the game runs on answers; this build's answers false to both.
        {95, [&] { platform.windows = true; }},
        {96, [&] { platform.mac = true; }},
        {97, [&] { view.rewardMultiplier = 1.5f; }},
        {98, [&] { commands.RegisterInfoProc("getSupportedLanguages", [](std::vector<ListEntry>& rows) {
                       // Case 98 holds once this info proc reports two rows; before the setup
                       // registers it, the check is false.
                       rows.resize(2);
                   }); }},
        {99, [&] { view.profile = true; view.profileName = "Ash"; folder.Write("User/Chars/Ash.wld", "x"); }},
        {100, [&] { view.adventureName = "AdventureTest"; }},
        {101, [&] { Player(); view.covenants[0].adventurePartner = 2; }},
    };
    // A set, so a condition listed twice leaves it smaller than cases.size() and fails the final
    // check.
    std::set<int32_t> covered;
    // Stays set for every case so that 95 and 96 ask the answering platform; the fixture's
    // destructor clears it.
    gPlatformSystem = &platform;
    for (const auto& [condition, setup] : cases) {
        // A fresh view each time keeps one case's facts, such as Player's covenants or a profile,
        // from making the next condition true before its setup runs.
        view = FakeGameView{};
        platform.windows = platform.mac = false;
        UIWidget fresh;
        // Copying a default widget wipes the text, user var, parent, entity and unlock fields the
        // last case set; the menu is set again right after, so the widget points at menu C, whose
        // submenu case 22 reads.
        widget->CopyFrom(fresh);
        widget->menu = &Menu("C");
        // With the parent unselected and submenu 1 chosen, cases 6, 22, 38 and 39 stay false until
        // their setup selects the parent or submenu 0.
        parent->selected = false;
        Menu("C").selectedSubMenu = 1;
        // Empties every var some case writes, so that, e.g., a level of 25 left by case 43 cannot
        // leak into the false check of case 45.
        for (const char* name : {"resumeGameChar", "ParsedCharacterLevel", "ParsedCharacterBeatChampion",
                                 "WorldDifficultyLevel", "WorldName", "PlayerClass", "rel_simplify"})
            vars.SetStringByName(name, "");
        // Every case runs with rel_simplify at "1", the setting under which the last test shows 52
        // and 53 depending on treaties and routes.
        vars.SetStringByName("rel_simplify", "1");
        // AlwaysTrue is exempt from the false check because it holds with no fact at all.
        if (condition != ::UICondition::AlwaysTrue) {
            EXPECT_FALSE(widget->EvaluateCondition(condition)) << "condition " << condition << " without its fact";
        }
        setup();
        EXPECT_TRUE(widget->EvaluateCondition(condition)) << "condition " << condition;
        covered.insert(condition);
    }
    EXPECT_EQ(covered.size(), cases.size());
}

} // namespace

namespace {

// A widget whose stat is at its top.
class MaxedWidget : public UIWidget {
public:
    bool IsMaxed() const override { return true; }
};

// Checks the conditions that no setup makes true, two conditions that must agree, and edge cases
// of level parsing, quest slots, returning to a game, unlocks and a widget override.
TEST_F(UICondition, TheNeverTrueTheAlwaysAgreeingAndTheUnusualCases)
{
    view.profile = true;
    view.running = true;
    view.player = true;
    view.hardcoreRecord = 24;
    // A plain platform of this build, which answers false to both system questions, tried
    // alongside no platform at all.
    PosixPlatformSystem thisBuild(folder.Path().string() + "/User");
    for (PlatformSystem* system : {static_cast<PlatformSystem*>(nullptr), static_cast<PlatformSystem*>(&thisBuild)}) {
        gPlatformSystem = system;
        // Besides 0, 4, 54, 56, 95, 96 and 102, the out-of-range numbers -1 and 1000 are false; 56
        // stays false here because no text-event system is set.
        for (int32_t condition : {0, 4, 54, 56, 95, 96, 102, -1, 1000})
            EXPECT_FALSE(widget->EvaluateCondition(condition)) << condition;
    }
    gPlatformSystem = nullptr;
    // For records below 25, at 25 and above it, conditions 69 and 71 give the same answer.
    for (int32_t record : {0, 24, 25, 99}) {
        view.hardcoreRecord = record;
        EXPECT_EQ(widget->EvaluateCondition(69), widget->EvaluateCondition(71)) << record;
    }
    // Text that is no number counts as level 1, below the champion's 25.
    vars.SetStringByName("WorldDifficultyLevel", "Champion");
    // Case 61's text of 24 is also below Champion's minimum of 25; text 25 equals the minimum and
    // fails.
    widget->text = "many";
    EXPECT_TRUE(widget->EvaluateCondition(61));
    widget->text = "25";
    EXPECT_FALSE(widget->EvaluateCondition(61));
    // A filled slot is no valid selected quest while the parent is not selected.
    view.questSlots = {0};
    // The user var names slot 0, which is filled, yet 38 fails because parent->selected was never
    // set.
    widget->parentWidget = parent;
    widget->userVar = vars.RegisterVar("ui_slot", "0", true);
    EXPECT_FALSE(widget->EvaluateCondition(38));
    // The main menu before any game may return to the game; a defeated covenant may not.
    view = FakeGameView{};
    // A default view has no running game, which 67 accepts.
    EXPECT_TRUE(widget->EvaluateCondition(67));
    view.running = true;
    view.playerCovenant = 0;
    view.covenants.resize(1);
    view.covenants[0].defeated = true;
    EXPECT_FALSE(widget->EvaluateCondition(67));
    // A user var that reads as 0 is not set.
    EXPECT_TRUE(widget->EvaluateCondition(24));
    // An unlock held since an earlier game is no longer new.
    view.profile = true;
    // Added without ClearNewUnlocks, so the unlock is still new and 86 to 88 hold for the widget's
    // unlockName.
    view.userProfile.AddUnlock("SuperSecretAwardCave");
    widget->unlockName = "SuperSecretAwardCave";
    for (int32_t condition : {86, 87, 88})
        EXPECT_TRUE(widget->EvaluateCondition(condition)) << condition;
    // Once the new marks are cleared, 85 to 88 fail for the same unlock.
    view.userProfile.ClearNewUnlocks();
    for (int32_t condition : {85, 86, 87, 88})
        EXPECT_FALSE(widget->EvaluateCondition(condition)) << condition;
    // 73 still holds after the clear, as in case 73, whose unlock was cleared too; cases 73 and 88
    // give names that differ from the unlock only in letter case.
    EXPECT_TRUE(widget->EvaluateCondition(73));
    MaxedWidget maxed;
    // Condition 15 asks the widget's IsMaxed, which is true only in the override.
    EXPECT_TRUE(maxed.EvaluateCondition(15));
    EXPECT_FALSE(widget->EvaluateCondition(15));
}

TEST_F(UICondition, TreatiesAndRoutesShowOnlyWhenSimplifiedRelationsHoldOne)
{
    // With three covenants, a treaty of 4 from 1 to 2 and a route from 0 to 2 are what bring back
    // 52 and 53 under rel_simplify "1"; at "0" both hold with neither.
    view.covenants.resize(3);
    vars.SetStringByName("rel_simplify", "0");
    EXPECT_TRUE(widget->EvaluateCondition(52));
    EXPECT_TRUE(widget->EvaluateCondition(53));
    vars.SetStringByName("rel_simplify", "1");
    EXPECT_FALSE(widget->EvaluateCondition(52));
    EXPECT_FALSE(widget->EvaluateCondition(53));
    view.treaties[{1, 2}] = 4;
    view.routes.insert({0, 2});
    EXPECT_TRUE(widget->EvaluateCondition(52));
    EXPECT_TRUE(widget->EvaluateCondition(53));
    // A covenant's own low home health speaks when the widget has no entity.
    view.playerCovenant = 1;
    widget->entityType = UIEntity::PlayerCovenant;
    view.covenants[1].maxHomeHealth = 400;
    view.covenants[1].homeHealth = 100;
    EXPECT_FALSE(widget->EvaluateCondition(::UICondition::LowHealth));
    view.covenants[1].homeHealth = 99;
    EXPECT_TRUE(widget->EvaluateCondition(::UICondition::LowHealth));
}

} // namespace
