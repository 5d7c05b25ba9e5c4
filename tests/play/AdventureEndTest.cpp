// AdventureEndTest -- two adventures played to their ends through the shipped program's screens by SDL input: one won (the last rival's stone felled by the player, the victory claimed, the win screen and the profile's record of it, Save & go to the title and the won world taken up again), one lost (the player's house felled, the loss screen, back at the title with the character's last save as it was).
#include "play/PlayThroughGame.h"

#include "client/ClientProfiles.h"
#include "client/UserProfile.h"
#include "core/EnumTable.h"
#include "covenants/Covenant.h"
#include "covenants/PlayerCovenant.h"
#include "entities/Actor.h"
#include "entities/Chest.h"
#include "entities/CombatSystem.h"
#include "rules/RulesEnums.h"
#include "server/Game.h"
#include "ui/UIMenu.h"
#include "ui/UISystem.h"
#include "ui/UIWidget.h"
#include "ui/widgets/UIList.h"
#include "world/World.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace {

class AdventureEnd : public PlayThroughGame {
protected:
    void SetUp() override
    {
        if (!std::getenv("EMBERLODE_GAME_DIR"))
            GTEST_SKIP() << "EMBERLODE_GAME_DIR not set";
        StartShippedGame();
    }

    void TearDown() override { KeepFailedFrame("AdventureEnd"); }

    // A profile and a new character in the smallest world the new-character screen offers, its
    // fewest rivals; a fatal failure when the game never starts.
    void StartAnAdventure(const std::string& profile, const std::string& hero)
    {
        ASSERT_NO_FATAL_FAILURE(MakeProfile(profile));
        ASSERT_NO_FATAL_FAILURE(FillNewCharacter(hero, "Ashguard"));
        ASSERT_NO_FATAL_FAILURE(ChooseInBox("NewCharacter::Rivals", "3"));
        Press("NewCharacter::Start");
        ASSERT_TRUE(WaitForTheGame()) << "Start took the character into a world";
        ASSERT_NE(HostCovenant(), nullptr);
    }

    // A click on the middle of a shipped menu's widget.
    void Press(const char* path)
    {
        UIWidget* widget = gUISystem->FindWidgetByPath(path);
        ASSERT_NE(widget, nullptr) << path;
        ClickOn(*widget);
    }

    // The host's rival covenants still standing.
    static std::vector<Covenant*> StandingRivals()
    {
        std::vector<Covenant*> rivals;
        for (int32_t i = 0; i < gGame->GetCovenantCount(); ++i) {
            Covenant* covenant = gGame->GetCovenant(i);
            if (covenant && !covenant->IsPlayerCovenant() && !covenant->eliminated)
                rivals.push_back(covenant);
        }
        return rivals;
    }

    // Clicks on the stone, a short fight's worth of frames apart, until its covenant has fallen;
    // the player is kept on his feet meanwhile, as the stone's guards strike back.
    void StrikeUntilFallen(const Entity& stone, const Covenant& covenant)
    {
        for (int32_t round = 0; round < 200 && !covenant.eliminated; ++round) {
            const EntityClient* shown = gGameClient->GetEntity(stone.entityNumber);
            if (!shown || !ClickEntity(*shown))
                return;
            Frames(8);
            HostPlayer()->health = HostPlayer()->maxHealth;
        }
    }

    // Pixels of the box whose colour is the win screen's gold heading.
    static int GoldPixels(const TargaImage& image, int x0, int y0, int x1, int y1)
    {
        return CountPixels(image, x0, y0, x1, y1,
                           [](const std::array<int, 3>& p) { return p[0] > 180 && p[1] > 120 && p[2] < 140; });
    }

    static int RedPixels(const TargaImage& image, int x0, int y0, int x1, int y1)
    {
        return CountPixels(image, x0, y0, x1, y1, [](const std::array<int, 3>& p) {
            return p[0] > 120 && p[0] > 2 * p[1] && p[0] > 2 * p[2];
        });
    }

    // A menu condition as the shipped menus' widgets read it.
    static bool Holds(const char* condition)
    {
        UIWidget probe;
        return probe.EvaluateCondition(EnumTable::LookupIn("UICondition", condition));
    }

    std::string Saved(const char* file) const
    {
        std::filesystem::path path = folder.Path() / "User/chars" / file;
        return std::filesystem::exists(path) ? folder.Read(std::string("User/chars/") + file) : std::string();
    }
};

// The last rival's stone falls to the player's blows (the others fell to the host's own
// elimination, as a long war leaves a world); the host asks before it ends the adventure, the
// player claims the victory, and the win screen shows, the profile holding the won adventure and
// its award. Save & go leaves for the title with the character and its world saved, and the won
// world, taken up again, runs: no loss, no second win, no pause. Mended: the win screen never
// showed (the switch that shows it was shipped off), and a won world held itself still.
TEST_F(AdventureEnd, AWonAdventureFromTheLastRivalsFallToTheTitleAndBack)
{
    ASSERT_NO_FATAL_FAILURE(StartAnAdventure("Tamsin", "Brannoc"));
    std::vector<Covenant*> rivals = StandingRivals();
    ASSERT_EQ(rivals.size(), 3u) << "the rivals chosen on the new-character screen";
    for (size_t i = 0; i + 1 < rivals.size(); ++i)
        rivals[i]->Eliminate(nullptr, true, true);
    Covenant& last = *rivals.back();
    auto* stone = const_cast<Entity*>(last.GetHomeEntity());
    ASSERT_NE(stone, nullptr);
    stone->health = std::min(stone->health, 3);
    // At war, as a click on a rival's stone strikes it only then.
    gGame->AnnounceDiplomacy(HostCovenant()->index, last.index, CovenantTreaty::War, false);
    ASSERT_NE(StandBeside(*stone), nullptr) << "the client shows the last rival's stone";
    StrikeUntilFallen(*stone, last);
    ASSERT_TRUE(last.eliminated) << "the last rival fell to the player's blows";

    ASSERT_TRUE(FramesUntil(40, [] { return Shown("ConfirmWin"); })) << "the host asks for the player's word";
    KeepStep("won-1-confirm");
    // "Not yet" puts the question off; the game menu asks it again while the win waits.
    Press("ConfirmWin::No");
    Frames(30);
    EXPECT_FALSE(Shown("ConfirmWin")) << "put off";
    EXPECT_FALSE(gGame->IsGameOver()) << "nothing ends before the answer";
    for (int i = 0; i < 4 && !Shown("GameMenu"); ++i)
        Tap(SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(Shown("GameMenu"));
    Press("GameMenu::ClaimVictory");
    ASSERT_TRUE(FramesUntil(10, [] { return Shown("ConfirmWin"); })) << "asked again from the game menu" << AtStep();
    EXPECT_FALSE(Shown("GameMenu"));
    Press("ConfirmWin::Yes");
    ASSERT_TRUE(FramesUntil(40, [] { return Shown("WinGame"); })) << "the win screen" << AtStep();
    TargaImage won = KeepStep("won-2-winscreen");
    UIWidget* heading = gUISystem->FindWidgetByPath("WinGame::Heading");
    ASSERT_NE(heading, nullptr);
    int32_t headingTop = static_cast<int32_t>(heading->GetScreenPosition().y);
    EXPECT_GT(GoldPixels(won, 150, headingTop - 2, 490, headingTop + 22), 60) << "the win screen's heading" << AtStep();
    EXPECT_FALSE(Shown("InGame")) << "the win screen stands alone";
    EXPECT_FALSE(Shown("LoseGame")) << "a won world's ended covenants are no fall";
    EXPECT_FALSE(Holds("LostGame")) << "the list's covenants all ended, the player's own not defeated";
    EXPECT_TRUE(Holds("CanReturnToGame"));
    EXPECT_EQ(HostCovenant()->worldResults.Get(Covenant::kWorldsWon), 1);
    EXPECT_FALSE(gWorldHost->IsPaused()) << "a won world is not held still as a lost one is";
    const UserProfile* profile = gGameClient->GetProfiles().GetCurrent();
    ASSERT_NE(profile, nullptr);
    EXPECT_GE(profile->FindRecordIndexByName(gWorld->GetAdventureName()), 0) << "the won adventure is recorded";
    EXPECT_TRUE(profile->HasUnlock("FirstVictoryAward")) << "and the award the win earns";

    Press("WinGame::Save");
    ASSERT_TRUE(FramesUntil(10, [] { return Shown("Main"); })) << "Save & go leads to the title";
    EXPECT_FALSE(gClientApp->IsActive());
    EXPECT_FALSE(Saved("brannoc.chr").empty());
    EXPECT_FALSE(Saved("brannoc.wld").empty());
    KeepStep("won-3-title");

    // A second run reads the profile back and takes the won world up again.
    app.ShutDown();
    ASSERT_TRUE(app.StartUp()) << "the second run starts";
    gUserVarSystem->SetStringByName("r_screenshotType", "2");
    app.RunFrame();
    EXPECT_TRUE(gGameClient->GetProfiles().IsUnlocked("FirstVictoryAward")) << "the profile kept the award";
    ClickAt(320, 280);
    ASSERT_TRUE(Shown("LoadCharacter"));
    ClickAt(150, 100);
    ClickAt(480, 408);
    ASSERT_TRUE(WaitForTheGame()) << "the won character resumed";
    uint32_t steps = gWorldHost->GetStepCount();
    Frames(60);
    KeepStep("won-4-resumed");
    EXPECT_GT(gWorldHost->GetStepCount(), steps + 40) << "the won world runs";
    EXPECT_FALSE(Shown("LoseGame"));
    EXPECT_FALSE(Shown("ConfirmWin"));
    EXPECT_FALSE(Shown("WinGame")) << "a world is won once";
    EXPECT_TRUE(Shown("InGame"));
    EXPECT_FALSE(Holds("LostGame")) << "the won world taken up again";
    EXPECT_TRUE(Holds("CanReturnToGame"));
}

// The player's house falls to a rival's blow: the loss screen shows over an ended game, and its
// one way leads to the title. The loss writes nothing and deletes nothing: the character's last
// save stands as it was and is offered on the load screen.
TEST_F(AdventureEnd, ALostAdventureFromTheHousesFallToTheTitle)
{
    // An autosave a few seconds into the game, where the shipped one comes after minutes.
    gUserVarSystem->SetStringByName("autoSaveTime", "5");
    ASSERT_NO_FATAL_FAILURE(StartAnAdventure("Tamsin", "Corwen"));
    ASSERT_TRUE(WaitUntil(80, [this] { return !Saved("corwen.chr").empty() && !Saved("corwen.wld").empty(); }))
        << "the autosave wrote the character and its world";
    std::string character = Saved("corwen.chr");
    std::string world = Saved("corwen.wld");

    PlayerCovenant* own = HostCovenant();
    auto* home = const_cast<Entity*>(own->GetHomeEntity());
    ASSERT_NE(home, nullptr);
    Actor* raider = nullptr;
    for (Covenant* rival : StandingRivals())
        for (int32_t slot = 0; slot < rival->GetRecruitSlots() && !raider; ++slot)
            raider = rival->GetRecruitActor(slot);
    ASSERT_NE(raider, nullptr) << "a rival has a member to strike with";
    // The blow lands as the combat's own hits land.
    ApplyHit(home, raider, home->health, 0, false, false, false, false, false, false);
    ASSERT_TRUE(own->eliminated) << "the blow felled the house";

    ASSERT_TRUE(FramesUntil(20, [] { return Shown("LoseGame"); })) << "the loss screen";
    TargaImage lost = KeepStep("lost-1-losescreen");
    EXPECT_GT(RedPixels(lost, 150, 148, 490, 172), 60) << "the loss screen's red heading" << AtStep();
    EXPECT_FALSE(gClientApp->IsActive()) << "the game ended with the loss";
    EXPECT_FALSE(Shown("InGame"));
    EXPECT_EQ(own->worldResults.Get(Covenant::kWorldsLost), 1);
    EXPECT_TRUE(gWorldHost->IsPaused()) << "the lost world holds still behind its loss";

    Press("LoseGame::Leave");
    ASSERT_TRUE(FramesUntil(10, [] { return Shown("Main"); })) << "the loss leads to the title";
    EXPECT_FALSE(Shown("LoseGame"));
    KeepStep("lost-2-title");
    EXPECT_EQ(Saved("corwen.chr"), character) << "the loss wrote nothing over the last save";
    EXPECT_EQ(Saved("corwen.wld"), world);
    ClickAt(320, 280);
    ASSERT_TRUE(Shown("LoadCharacter"));
    auto* list = dynamic_cast<UIList*>(gUISystem->FindWidgetByPath("LoadCharacter::Characters"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->rows.size(), 1u) << "the last save is offered";
}

} // namespace
