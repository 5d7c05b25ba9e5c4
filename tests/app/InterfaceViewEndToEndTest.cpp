// InterfaceViewEndToEndTest -- the shipped game offscreen: the menus' conditions and stat values read the client's own state through the installed view, each seen to change with the game.
#include "app/OffscreenShots.h"

#include "client/QuestClient.h"
#include "core/CommandSystem.h"
#include "core/EnumTable.h"
#include "core/TextParser.h"
#include "entities/Inventory.h"
#include "rules/Formulas.h"
#include "rules/RulesEnums.h"
#include "rules/monsters/MonsterType.h"
#include "rules/quests/QuestDefinition.h"
#include "server/quests/GameQuests.h"
#include "server/quests/Quest.h"
#include "ui/widgets/UIStatValue.h"
#include "world/World.h"

#include <functional>
#include <memory>

namespace {

// The world quests looked through for one the world has made: far more than a new world holds.
constexpr int32_t kWorldQuestsLookedAt = 64;

class InterfaceViewEndToEnd : public OffscreenShotGame {
protected:
    void SetUp() override
    {
        if (!std::getenv("EMBERLODE_GAME_DIR"))
            GTEST_SKIP() << "EMBERLODE_GAME_DIR not set";
        StartShippedGame();
    }
    void TearDown() override { KeepFailedFrame("InterfaceViewEndToEnd"); }

    bool Holds(const char* condition) const
    {
        return probe.EvaluateCondition(EnumTable::LookupIn("UICondition", condition));
    }

    // A stat value's text as a layout's keywords make it.
    static std::string StatText(const std::string& keywords)
    {
        std::unique_ptr<UIWidget> widget(gUISystem->CreateWidget("StatValue"));
        std::string block = keywords + "\n}";
        TextParser parser(block.data(), block.size());
        widget->ReadProperties(parser);
        return static_cast<UIStatValue&>(*widget).BuildValueText(false);
    }

    UIWidget probe;
    UIWidget parent;
};

TEST_F(InterfaceViewEndToEnd, EveryConditionOnTheClientsStateChangesWithTheGame)
{
    const UiGameView& view = gUISystem->GetGameView();
    // The new-character screen's class box chooses the class being made.
    ClickAtUi(320, 196);
    ASSERT_NO_FATAL_FAILURE(ChooseInBox("NewCharacter::Classes", "ClassWarden"));
    EXPECT_EQ(view.GetClassIndex(), gGameData->FindCharacterClassIndex("ClassWarden"));
    // The emberwright, as her second skill costs power: LowMana watches it.
    ASSERT_NO_FATAL_FAILURE(ChooseInBox("NewCharacter::Classes", "ClassEmberwright"));
    EXPECT_EQ(view.GetClassIndex(), gGameData->FindCharacterClassIndex("ClassEmberwright"));
    EnterTheWorld();
    ASSERT_NE(Local(), nullptr);
    // In the world the class is the hero's, whatever the new-character screen shows next.
    gUserVarSystem->SetStringByName("PlayerClass", "ClassWarden");
    EXPECT_EQ(view.GetClassIndex(), gGameData->FindCharacterClassIndex("ClassEmberwright"));
    EXPECT_TRUE(Holds("ItemSet1"));
    probe.parentWidget = &parent;
    parent.selected = true;
    probe.userVar = gUserVarSystem->RegisterVar("ui_probeQuest", "0");
    // The story's first quest, taken at the steward's word into slot 0, may be skipped once the
    // character has solved it before.
    Quest* first = nullptr;
    for (int32_t index = 0; !first && index < kWorldQuestsLookedAt; ++index)
        if (Quest* quest = gGame->GetQuests().GetQuest(index); quest && quest->type == QuestType::StoryKillBemmelScout)
            first = quest;
    ASSERT_NE(first, nullptr) << "the story's first quest";
    ASSERT_NE(HostPlayer()->AcceptQuest(first->questId), nullptr);
    FramesUntil([&] { return Local()->GetQuestSlot(0) != nullptr; });
    ASSERT_NE(Local()->GetQuestSlot(0), nullptr);
    std::string story = std::to_string(Local()->GetQuestSlot(0)->questId);
    GameQuests& quests = gGame->GetQuests();
    const std::vector<std::pair<const char*, std::function<void()>>> rows = {
        {"ItemSet2", [&] { Tap(SDL_SCANCODE_W); }},
        {"NothingEquipped", [&] {
             for (int32_t slot = 0; slot < 18; ++slot)
                 HostPlayer()->inventory->RemoveAt(InventoryGroupIndex::Equipment, slot);
         }},
        {"TownBeingAttacked", [&] { quests.StartQuestOfType(QuestType::TownAttack, nullptr); }},
        {"TownBeingSieged", [&] { quests.StartQuestOfType(QuestType::Siege, nullptr); }},
        // A rescue is never made twice: the world's own, when it has made one, is taken.
        {"TimedQuest", [&] {
             Quest* rescue = quests.StartQuestOfType(QuestType::RescueNpc, nullptr);
             for (int32_t index = 0; !rescue && index < kWorldQuestsLookedAt; ++index)
                 if (Quest* quest = quests.GetQuest(index); quest && quest->type == QuestType::RescueNpc)
                     rescue = quest;
             ASSERT_NE(rescue, nullptr) << "no rescue quest";
             HostPlayer()->AcceptQuest(rescue->questId);
         }},
        {"CanSkipSelectedPlayerQuest", [&] {
             int32_t bit = Local()->GetQuestSlot(0)->definition->questSolvedBit;
             HostPlayer()->SetCharacterFlag(gWorld->GetDifficulty() + bit, true);
         }},
        // Given up, the quest stays the world's.
        {"CanSkipSelectedQuest", [&] { probe.userVar.SetString(story); TypeOnConsole("skipQuest 0"); }},
        {"LowMana", [&] { HostPlayer()->stats.Set(CharacterStat::Power, 0); }},
        // Every rival gone wins the world, which waits for the player's word.
        {"ConfirmWin", [&] {
             for (int32_t i = 0; i < gGame->GetCovenantCount(); ++i)
                 if (Covenant* rival = gGame->GetCovenant(i); rival && rival != HostCovenant())
                     rival->Eliminate(nullptr, true, true);
         }},
        {"GateMapOn", [&] { OpenTheMapAtTheGate(); }},
    };
    for (const auto& [condition, make] : rows) {
        EXPECT_FALSE(Holds(condition)) << condition << " before its fact";
        // A fact that could not be made ends the test here, not in the rows after it.
        ASSERT_NO_FATAL_FAILURE(make()) << condition;
        Frames(4);
        EXPECT_TRUE(Holds(condition)) << condition;
    }
    EXPECT_FALSE(Holds("ItemSet1"));
    // The host's word of the win holds until its next update; then the client takes the win.
    ASSERT_TRUE(ExecuteCommandLine("adventureWon"));
    EXPECT_TRUE(Holds("WonGame"));
    Frames(4);
    EXPECT_TRUE(view.IsGameWon() && view.IsWinConfirmed() && !Holds("WonGame"));

    // The game menu pauses the game, and a menu hidden while paused goes.
    UIMenu* inGame = gUISystem->FindMenu("InGame");
    inGame->hideWhenPaused = true;
    EXPECT_TRUE(inGame->IsEligible());
    for (int i = 0; i < 4 && !Shown("GameMenu"); ++i)
        Tap(SDL_SCANCODE_ESCAPE);
    Frames(2);
    EXPECT_TRUE(view.IsPaused());
    EXPECT_FALSE(inGame->IsEligible());
}

TEST_F(InterfaceViewEndToEnd, StatValuesReadTheCovenantsWorldsTheSelectedRecruitAndARememberedMonster)
{
    EnterTheWorld();
    ASSERT_NE(Local(), nullptr);
    const char* worlds = "entityType PlayerClient stat CovenantFun WorldsConquered";
    EXPECT_EQ(StatText(worlds), "0");
    HostCovenant()->CountWorldResult(PlayerCovenant::kWorldsWon);
    // The strongest monster the character defeated: its kind, its level 7 and the character's 3.
    int32_t kind = 0;
    while (gGameData->GetMonsterType(kind)->renegade || gGameData->GetMonsterType(kind)->thief)
        ++kind;
    HostPlayer()->statistics.Set(CharacterFunStat::StrongestMonsterDefeated, kind);
    HostPlayer()->statistics.Set(CharacterFunStat::StrongestMonsterDefeatedInfo, 7 | 3 << 16);
    Frames(4);
    EXPECT_EQ(StatText(worlds), "1");
    std::string monster = "entityType PlayerClient stat Fun StrongestMonsterDefeated\nconversionType MonsterType";
    std::string named = gGameData->GetMonsterType(kind)->name + " ($$SavedMonsterTextLevel$$ 7)";
    EXPECT_EQ(StatText(monster), named);
    EXPECT_EQ(StatText(monster + "AtPlayerLevel"), named + " $$SavedMonsterTextAtLevel$$ 3");

    // The covenant's recruit, clicked: its screen's figures are the recruit's.
    Actor* recruit = FindActorOfKind(NpcType::Recruit);
    ASSERT_NE(recruit, nullptr);
    HostCovenant()->AddRecruit(*recruit);
    EntityClient* shown = BesideThePlayer(*recruit);
    ASSERT_NE(shown, nullptr);
    ClickOn(*shown);
    ASSERT_TRUE(Shown("NpcInCovenantMenu"));
    ASSERT_GT(recruit->stats.Get(CharacterStat::Level), 0);
    EXPECT_EQ(StatText("entityType SelectedRecruit stat Normal Level"),
              std::to_string(recruit->stats.Get(CharacterStat::Level)));
    ASSERT_GT(GetDpsHundredths(recruit->stats), 0);
    EXPECT_EQ(StatText("entityType SelectedRecruit stat Other Dps"), std::to_string(GetDpsHundredths(recruit->stats)));
}

} // namespace
