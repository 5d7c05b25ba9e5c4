// AlliedVictoryEndToEndTest -- the shipped game offscreen, host and client in one process: the allied victory the host offers reaches the client's menu and is taken with a click, the won world played on from the win screen opens its reward chest, a winner setting out below a harder world's level is warned on choosing it, and a fallen covenant sees the loss screen, never the offer.
#include "app/HouseSetOut.h"
#include "app/OffscreenShots.h"

#include "client/GameClient.h"
#include "covenants/Covenant.h"
#include "entities/Chest.h"
#include "rules/RulesEnums.h"
#include "server/Game.h"
#include "server/WorldHost.h"
#include "server/quests/GameQuests.h"
#include "server/quests/Quest.h"
#include "world/World.h"
#include "rules/GameData.h"
#include "core/EngineEnums.h"
#include "core/LocSystem.h"
#include "ui/UISystem.h"
#include "ui/UIWidget.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

// The Accept button of the shipped "AlliedVictory" menu, in the middle.
constexpr int32_t kAcceptX = 240;
constexpr int32_t kAcceptY = 282;

class AlliedVictoryEndToEnd : public OffscreenShotGame {
protected:
    void SetUp() override
    {
        if (!std::getenv("EMBERLODE_GAME_DIR"))
            GTEST_SKIP() << "EMBERLODE_GAME_DIR not set";
        ASSERT_NO_FATAL_FAILURE(StartInANewWorld());
        own = HostCovenant();
        ASSERT_NE(own, nullptr);
        for (int32_t i = 0; i < gGame->GetCovenantCount(); ++i) {
            Covenant* covenant = gGame->GetCovenant(i);
            if (covenant && covenant != own && !covenant->eliminated)
                rivals.push_back(covenant);
        }
        ASSERT_FALSE(rivals.empty()) << "the shipped world has rivals";
    }

    void TearDown() override { KeepFailedFrame("AlliedVictoryEndToEnd"); }

    // Worlds saved in the user's folder so far.
    int32_t CountSavedWorlds() const
    {
        int32_t count = 0;
        std::filesystem::path chars = folder.Path() / "User" / "chars";
        if (std::filesystem::exists(chars))
            for (const auto& file : std::filesystem::directory_iterator(chars))
                count += file.path().extension() == ".wld" ? 1 : 0;
        return count;
    }

    // The host's chests made from the record.
    static int32_t CountChests(const char* record)
    {
        int32_t count = 0;
        for (int32_t number = 0; number < 1500; ++number) {
            auto* chest = dynamic_cast<Chest*>(gGame->GetEntity(number));
            count += chest && chest->GetNetRecord() && chest->GetNetRecord()->GetName() == record ? 1 : 0;
        }
        return count;
    }

    // The host's first chest made from the record; null when there is none.
    static Chest* FindChest(const char* record)
    {
        for (int32_t number = 0; number < 1500; ++number) {
            auto* chest = dynamic_cast<Chest*>(gGame->GetEntity(number));
            if (chest && chest->GetNetRecord() && chest->GetNetRecord()->GetName() == record)
                return chest;
        }
        return nullptr;
    }

    // The story's last quest solved in this world by the host's player, every rival allied and the
    // victory accepted with a click: the win screen shows.
    void EndTheStoryAndWinByAlliance()
    {
        Quest* story =
            gGame->GetQuests().StartQuest(gGameData->GetQuestDefinitions().FindIndex("QuestStoryUrns"), nullptr, -1);
        ASSERT_NE(story, nullptr);
        story->SetSolvedBit(*HostPlayer());
        for (Covenant* rival : rivals)
            gGame->AnnounceDiplomacy(rival->index, own->index, CovenantTreaty::Alliance, true);
        FramesUntil([] { return Shown("AlliedVictory"); }, 20);
        ClickAt(kAcceptX, kAcceptY);
        FramesUntil([] { return Shown("WinGame"); }, 40);
        ASSERT_TRUE(Shown("WinGame"));
    }

    PlayerCovenant* own = nullptr;
    std::vector<Covenant*> rivals;
};

// Every rival allied with the player's covenant: the host offers the allied victory, the client
// saves the running game and shows the offer, and a click on Accept wins the world with the
// medium reward, once.
TEST_F(AlliedVictoryEndToEnd, EveryRivalAlliedOffersTheVictoryAndAcceptWinsTheMediumReward)
{
    EXPECT_FALSE(Shown("AlliedVictory"));
    int32_t savedBefore = CountSavedWorlds();
    for (Covenant* rival : rivals)
        gGame->AnnounceDiplomacy(rival->index, own->index, CovenantTreaty::Alliance, true);
    FramesUntil([] { return Shown("AlliedVictory"); }, 20);
    ASSERT_TRUE(Shown("AlliedVictory")) << "the client shows the host's offer";
    EXPECT_TRUE(gGame->IsAlliedVictoryPending());
    EXPECT_GT(CountSavedWorlds(), savedBefore) << "the running game is saved before the offer";

    ClickAt(kAcceptX, kAcceptY);
    FramesUntil([] { return gGame->IsGameOver() && gGameClient->gameOverShown; }, 40);
    EXPECT_TRUE(gGame->IsGameOver());
    EXPECT_TRUE(gGameClient->gameOverShown) << "the client took the win";
    EXPECT_FALSE(Shown("AlliedVictory"));
    EXPECT_FALSE(Shown("LoseGame"));
    Frames(20);
    EXPECT_EQ(own->worldResults.Get(Covenant::kWorldsWonAllied), 1);
    EXPECT_EQ(own->worldResults.Get(Covenant::kWorldsWon), 0);
    EXPECT_EQ(CountChests("ChestRewardMedium"), 1);
    EXPECT_EQ(CountChests("ChestRewardLarge"), 0);
    EXPECT_FALSE(gGameClient->alliedVictoryShown) << "the host took its offer back";
}

// The victory taken, the win screen shows what the win earned; Play on closes it, and the won
// world runs on: the reward chest the host announced opens to a click, as any chest does. Mended:
// the win ended the player's covenant with the rest, and the host held a world whose player's
// covenant had fallen still for good, so the chest never opened.
TEST_F(AlliedVictoryEndToEnd, AWonWorldPlayedOnRunsAndItsRewardChestOpens)
{
    for (Covenant* rival : rivals)
        gGame->AnnounceDiplomacy(rival->index, own->index, CovenantTreaty::Alliance, true);
    FramesUntil([] { return Shown("AlliedVictory"); }, 20);
    ASSERT_TRUE(Shown("AlliedVictory"));
    ClickAt(kAcceptX, kAcceptY);
    FramesUntil([] { return Shown("WinGame"); }, 40);
    ASSERT_TRUE(Shown("WinGame")) << "the win screen follows the accepted victory";
    EXPECT_FALSE(Shown("InGame")) << "the win screen stands alone";
    UIWidget* playOn = gUISystem->FindWidgetByPath("WinGame::PlayOn");
    ASSERT_NE(playOn, nullptr);
    ClickOn(*playOn);
    Frames(2);
    EXPECT_FALSE(Shown("WinGame"));
    EXPECT_TRUE(Shown("InGame")) << "the game's own screen is back";
    EXPECT_FALSE(Shown("LoseGame"));

    Chest* chest = FindChest("ChestRewardMedium");
    ASSERT_NE(chest, nullptr);
    ASSERT_TRUE(chest->IsClosed());
    EntityClient* shown = StandBeside(*chest);
    ASSERT_NE(shown, nullptr) << "the client shows the reward chest";
    uint32_t steps = gWorldHost->GetStepCount();
    ClickOn(*shown);
    FramesUntil([chest] { return !chest->IsClosed(); }, 400);
    EXPECT_FALSE(chest->IsClosed()) << "the reward chest opens";
    EXPECT_GT(gWorldHost->GetStepCount(), steps) << "the won world runs";
    EXPECT_FALSE(gWorldHost->IsPaused());
}

// The win screen offers the winner a new world. Its level, the first, opens no harder world, but
// the story's last quest solved in this Normal world does: the Champion world is offered, and the
// hero sets out in it with its name, level and covenant, the won world and its screen gone; its
// house as a saved character's from the list sets out.
TEST_F(AlliedVictoryEndToEnd, AWinnerWhoEndedTheStorySetsOutFromTheWinScreenInTheChampionWorld)
{
    ASSERT_EQ(gWorld->GetDifficulty(), WorldDifficultyLevel::Normal);
    ASSERT_NO_FATAL_FAILURE(WearTheHouse(*HostCovenant(), *HostPlayer()));
    FramesUntil([] { return TheHouseIsWorn(*HostCovenant(), *Local()); });
    ASSERT_TRUE(TheHouseIsWorn(*HostCovenant(), *Local())) << "the guard stands and the purse is shown";
    std::string adventure = gWorld->GetAdventureName();
    gUserVarSystem->SetStringByName("WorldName", "");
    int32_t level = HostPlayer()->GetStat(CharacterStat::Level);
    std::string name = HostPlayer()->playerName;
    ASSERT_NO_FATAL_FAILURE(EndTheStoryAndWinByAlliance());
    UIWidget* newWorld = gUISystem->FindWidgetByPath("WinGame::NewWorld");
    ASSERT_NE(newWorld, nullptr) << "the win screen offers a new world";
    ClickOn(*newWorld);
    ASSERT_TRUE(Shown("NewWorld"));
    EXPECT_FALSE(Shown("WinGame"));
    UIWidget* champion = gUISystem->FindWidgetByPath("NewWorld::WorldChampion");
    UIWidget* elite = gUISystem->FindWidgetByPath("NewWorld::WorldElite");
    ASSERT_TRUE(champion && elite);
    EXPECT_TRUE(champion->IsVisible()) << "the Normal world's story ended opens the Champion world";
    EXPECT_FALSE(elite->IsVisible());
    ClickOn(*champion);
    ClickOn(*gUISystem->FindWidgetByPath("NewWorld::StartHere"));
    FramesUntil([] { return gWorld->GetDifficulty() == WorldDifficultyLevel::Champion && Shown("InGame"); }, 60);
    EXPECT_EQ(gWorld->GetDifficulty(), WorldDifficultyLevel::Champion);
    EXPECT_TRUE(Shown("InGame"));
    EXPECT_FALSE(Shown("NewWorld"));
    EXPECT_FALSE(gGame->IsGameOver()) << "the won world gave way to a running one";
    ASSERT_NE(HostPlayer(), nullptr);
    EXPECT_EQ(HostPlayer()->playerName, name);
    EXPECT_EQ(HostPlayer()->GetStat(CharacterStat::Level), level);
    EXPECT_EQ(HostCovenant(), own) << "its covenant came along";
    int32_t standing = 0;
    for (int32_t i = 0; i < gGame->GetCovenantCount(); ++i)
        standing += gGame->GetCovenant(i) && gGame->GetCovenant(i) != own && !gGame->GetCovenant(i)->eliminated;
    EXPECT_GT(standing, 0) << "new rivals stand";
    Frames(20);
    EXPECT_FALSE(Shown("WinGame")) << "the new world is not won";
    ExpectTheHouseSetOut(*HostCovenant(), *HostPlayer(), *Local(), adventure);
}

// A winner below the Champion world's level, whose won story opens that world all the same, is
// warned on choosing it: the level shows in red, and its tooltip says why. The warning goes with
// the Normal world chosen again, and a winner of the Champion world's own level is offered that
// world with no warning.
TEST_F(AlliedVictoryEndToEnd, AWinnerBelowTheHarderWorldsLevelIsWarnedOnChoosingIt)
{
    HostPlayer()->stats.Set(CharacterStat::Level, 20);
    FramesUntil([] { return Local()->GetStat(CharacterStat::Level) == 20; });
    ASSERT_NO_FATAL_FAILURE(EndTheStoryAndWinByAlliance());
    ClickOn(*gUISystem->FindWidgetByPath("WinGame::NewWorld"));
    ASSERT_TRUE(Shown("NewWorld"));
    UIWidget* normal = gUISystem->FindWidgetByPath("NewWorld::WorldNormal");
    UIWidget* champion = gUISystem->FindWidgetByPath("NewWorld::WorldChampion");
    UIWidget* level = gUISystem->FindWidgetByPath("NewWorld::Level");
    ASSERT_TRUE(normal && champion && level);
    ASSERT_TRUE(champion->IsVisible()) << "the story won opens the Champion world below its level";
    // The level's figures in red, on the blink's dim beat as well: the screen's gold is not.
    auto [x, y] = CentreOf(*level);
    auto red = [x = x, y = y](const TargaImage& shot) {
        return CountPixels(shot, x - 50, y - 11, x + 50, y + 11,
                           [](const auto& p) { return p[0] > 90 && p[1] * 2 < p[0] && p[2] * 2 < p[0]; });
    };
    EXPECT_EQ(red(Screenshot()), 0) << "the Normal world is the hero's own";

    ClickOn(*champion);
    EXPECT_GT(red(Screenshot()), 20) << "a level 20 hero chose the Champion world unwarned";
    MoveCursorToUi(x, y);
    Frames(3);
    EXPECT_EQ(gLocSystem->Translate(ReadTooltip().text),
              "Red while the world chosen is made for heroes of a higher level: its foes will outmatch yours.");
    ClickOn(*normal);
    EXPECT_EQ(red(Screenshot()), 0) << "the Normal world chosen again";

    // Back on the win screen at the Champion world's own level: the same choice, no warning.
    ClickOn(*gUISystem->FindWidgetByPath("NewWorld::BackToWin"));
    ASSERT_TRUE(Shown("WinGame"));
    int32_t least = gGameData->GetDifficultyMinLevel(WorldDifficultyLevel::Champion);
    HostPlayer()->stats.Set(CharacterStat::Level, least);
    FramesUntil([least] { return Local()->GetStat(CharacterStat::Level) == least; });
    ClickOn(*gUISystem->FindWidgetByPath("WinGame::NewWorld"));
    ASSERT_TRUE(Shown("NewWorld"));
    ClickOn(*champion);
    ASSERT_EQ(gUserVarSystem->GetStringByName("WorldDifficultyLevel"), "Champion");
    EXPECT_EQ(red(Screenshot()), 0) << "a hero of level " << least << " chose the Champion world";
}

// The player's covenant falls: the client shows the loss, and at no frame the allied-victory
// offer (nor saves the lost game as the offer would).
TEST_F(AlliedVictoryEndToEnd, AFallenCovenantSeesTheLossAndNeverTheOffer)
{
    bool offered = false;
    auto watch = [this, &offered](int32_t frames) {
        for (int32_t i = 0; i < frames; ++i) {
            Frame();
            offered = offered || Shown("AlliedVictory") || gGameClient->alliedVictoryShown;
        }
    };
    watch(10);
    ASSERT_FALSE(gGame->IsAlliedVictoryPending()) << "no rival is an ally yet";
    int32_t savedBefore = CountSavedWorlds();
    own->Eliminate(nullptr, true, true);
    for (int32_t i = 0; i < 40 && !Shown("LoseGame"); ++i)
        watch(1);
    EXPECT_TRUE(Shown("LoseGame"));
    watch(20);
    EXPECT_TRUE(gGame->IsGameOver());
    EXPECT_FALSE(gGame->IsAlliedVictoryPending());
    EXPECT_FALSE(offered) << "a loss is no allied victory";
    EXPECT_EQ(CountSavedWorlds(), savedBefore);
    EXPECT_EQ(own->worldResults.Get(Covenant::kWorldsLost), 1);
    EXPECT_EQ(own->worldResults.Get(Covenant::kWorldsWonAllied), 0);
}

} // namespace
