// StoryVoiceEndToEndTest -- the shipped game offscreen on the null sound device, driven by SDL clicks: the class's story and the adventure's are read aloud on the new-character screen, at the volume the sound options' voices slider sets, and fall silent as they close; the interface page's box silences the storyteller and keeps the choice; a forced voice speaks anyway; a won adventure earns the shipped award, which the win screen reports; the shipped awards climb from a win's score and level and the classes it was won with.
#include "app/OffscreenShots.h"

#include "audio/OpenAlSoundDriver.h"
#include "audio/SoundInstance.h"
#include "audio/SoundSystem.h"
#include "client/ClientProfiles.h"
#include "client/GameClient.h"
#include "core/CommandSystem.h"
#include "core/Database.h"
#include "core/LocSystem.h"
#include "core/StringUtil.h"
#include "core/UserVarSystem.h"
#include "resources/ResourceManager.h"
#include "ui/UIMenu.h"
#include "ui/UISystem.h"
#include "ui/UIWidget.h"

#include <string>
#include <vector>

namespace {

class StoryVoiceEndToEnd : public OffscreenShotGame {
protected:
    void SetUp() override
    {
        if (!std::getenv("EMBERLODE_GAME_DIR"))
            GTEST_SKIP() << "EMBERLODE_GAME_DIR not set";
        StartShippedGame();
        ASSERT_TRUE(gSoundSystem && gSoundSystem->IsInitialised()) << "the null device stands in for a sound card";
    }

    // The sound the storyteller speaks before a game (no entity owns it); -1 when silent.
    static int32_t StoryVoice()
    {
        SoundInstance* channel = gSoundSystem->FindOwnerChannel(-1, kSoundSlotDialog);
        return channel && channel->IsActive() ? channel->GetResource() : -1;
    }

    // A new character of the class chosen on the new-character screen, whose run ends in a win
    // with the score and level given; then left from the win screen for the title.
    void WinAs(const char* record, int32_t score, int32_t level)
    {
        ClickAt(320, 196);
        ASSERT_TRUE(Shown("NewCharacter"));
        ASSERT_NO_FATAL_FAILURE(ChooseInBox("NewCharacter::Classes", record));
        ClickAt(330, 133);
        TypeKeys("Ashguard");
        ClickAt(440, 408);
        ASSERT_TRUE(WaitForTheGame());
        HostPlayer()->stats.Set(CharacterStat::Score, score);
        HostPlayer()->stats.Set(CharacterStat::Level, level);
        FramesUntil([score, level] {
            return Local()->GetStat(CharacterStat::Score) == score && Local()->GetStat(CharacterStat::Level) == level;
        });
        TypeOnConsole("adventureWon");
        FramesUntil([] { return Shown("WinGame"); });
        ASSERT_TRUE(Shown("WinGame"));
        // The one trophy the score earned is marked, under the score each trophy asks.
        const DatabaseEntry* world = gDatabase->FindEntryByName("World");
        ASSERT_NE(world, nullptr);
        std::string bands;
        std::string earned;
        for (const char* trophy : {"Bronze", "Silver", "Gold"}) {
            int32_t least = world->GetInt(std::string(trophy) + "TrophyMinScore");
            bands += MakeLocToken((std::string("ScoreFor") + trophy + "Trophy").c_str(), "%s",
                                  FormatThousands(least).c_str());
            earned = score >= least ? trophy : earned;
        }
        for (const char* trophy : {"Bronze", "Silver", "Gold"})
            EXPECT_EQ(Visible(std::string("WinGame::Trophy") + trophy), earned == trophy) << trophy << " at " << score;
        const UIWidget* scores = gUISystem->FindWidgetByPath("WinGame::TrophyScores");
        ASSERT_NE(scores, nullptr);
        EXPECT_EQ(scores->BuildText(scores->textSource), bands);
        ClickOn(*gUISystem->FindWidgetByPath("WinGame::Leave"));
        ASSERT_TRUE(Shown("Main"));
    }

    static bool Visible(const std::string& path)
    {
        const UIWidget* widget = gUISystem->FindWidgetByPath(path);
        return widget && widget->IsVisible();
    }

    // The shipped awards past the first that the profile holds, in the order of their records.
    static std::vector<std::string> Ladder()
    {
        std::vector<std::string> held;
        for (const char* award : {"SilverStandardAward", "GoldStandardAward", "ThreeRoadsAward", "VeteranAward", "RenownAward"})
            if (gGameClient->GetProfiles().IsUnlocked(award))
                held.emplace_back(award);
        return held;
    }

    static int32_t SoundNamed(const char* path)
    {
        ResourceHandle handle;
        gResourceManager->Load(path, handle);
        return handle;
    }
};

TEST_F(StoryVoiceEndToEnd, TheClassStoryIsReadAloudUntilClosedAndTheInterfacePageSilencesIt)
{
    // The sound options' voices slider, a quarter of the way along, sets the voices' volume.
    ClickAt(320, 238);
    ASSERT_TRUE(Shown("Options"));
    ClickAt(250 + 170 / 4, 234);
    EXPECT_NEAR(std::stof(gUserVarSystem->GetStringByName("s_volumeDialog")), 0.25f, 0.02f);
    EXPECT_NE(folder.Read("User/user.cfg").find("s_volumeDialog 0.2"), std::string::npos);
    Tap(SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(Shown("Main"));

    ClickAt(320, 196);
    ASSERT_TRUE(Shown("NewCharacter"));
    ClickAt(530, 300);
    ASSERT_TRUE(Shown("StoryCharacter"));
    int32_t warden = SoundNamed("Sounds/Voices/storywarden.ogg");
    ASSERT_NE(warden, -1) << "the cue is shipped";
    EXPECT_EQ(StoryVoice(), warden);
    SoundInstance* voice = gSoundSystem->FindOwnerChannel(-1, kSoundSlotDialog);
    ASSERT_NE(voice, nullptr);
    EXPECT_NEAR(voice->GetGain(), 0.25f, 0.02f) << "the story is read at the voices' volume";
    EXPECT_NEAR(dynamic_cast<OpenAlSoundDriver&>(*gSoundSystem->GetDriver()).ReadSourceGain(voice->GetSourceHandle()),
                0.25f, 0.02f)
        << "as OpenAL plays it";
    Tap(SDL_SCANCODE_ESCAPE);
    EXPECT_FALSE(Shown("StoryCharacter"));
    EXPECT_EQ(StoryVoice(), -1) << "closing the story stops its voice";

    // Title, Options, Interface: the storyteller silenced by its box, and the choice kept.
    Tap(SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(Shown("Main"));
    ClickAt(320, 238);
    ASSERT_TRUE(Shown("Options"));
    ClickAt(545, 366);
    ASSERT_TRUE(Shown("OptionsInterface"));
    ClickAt(158, 192);
    EXPECT_EQ(gUserVarSystem->GetStringByName("s_muteVoice"), "1");
    std::string settings = folder.Read("User/user.cfg");
    EXPECT_NE(settings.find("s_muteVoice 1"), std::string::npos) << settings;
    Tap(SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(Shown("Options"));
    Tap(SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(Shown("Main"));

    ClickAt(320, 196);
    ClickAt(530, 300);
    ASSERT_TRUE(Shown("StoryCharacter"));
    EXPECT_EQ(StoryVoice(), -1) << "silenced";
    // A forced voice speaks through the silence, and starting it again replaces, never doubles.
    gCommandSystem->Execute("playStoryVoice PlayerClass 1");
    gCommandSystem->Execute("playStoryVoice PlayerClass 1");
    EXPECT_EQ(StoryVoice(), warden);
    int32_t speaking = 0;
    for (int32_t i = 0; i < SoundSystem::kChannelCount; ++i) {
        SoundInstance* channel = gSoundSystem->GetChannel(i);
        speaking += channel && channel->IsActive() && channel->GetSlot() == kSoundSlotDialog ? 1 : 0;
    }
    EXPECT_EQ(speaking, 1);
    // A record with no voice, and a var naming no record, stop the one speaking and play nothing.
    gUserVarSystem->SetStringByName("StoryProbe", "ClassMonsterGeneric");
    gCommandSystem->Execute("playStoryVoice StoryProbe 1");
    EXPECT_EQ(StoryVoice(), -1);
    gUserVarSystem->SetStringByName("StoryProbe", "NoSuchRecord");
    gCommandSystem->Execute("playStoryVoice StoryProbe 1");
    EXPECT_EQ(StoryVoice(), -1);
}

// The adventure's story, opened by its button on the new-character screen, is read aloud in the
// adventure's own voice, as a class's is, and falls silent as it closes, by the key or by the same
// button. Mended: it was read in silence, the adventure's voice shipped and never played.
TEST_F(StoryVoiceEndToEnd, TheAdventuresStoryIsReadAloudUntilClosed)
{
    ClickAt(320, 196);
    ASSERT_TRUE(Shown("NewCharacter"));
    const UIWidget* button = gUISystem->FindWidgetByPath("NewCharacter::WorldStory");
    ASSERT_NE(button, nullptr);
    ClickOn(*button);
    ASSERT_TRUE(Shown("Story"));
    int32_t world = SoundNamed("Sounds/Voices/storyworld.ogg");
    ASSERT_NE(world, -1) << "the cue is shipped";
    EXPECT_EQ(StoryVoice(), world) << "the adventure's story is read aloud";
    Tap(SDL_SCANCODE_ESCAPE);
    EXPECT_FALSE(Shown("Story"));
    EXPECT_EQ(StoryVoice(), -1) << "closing the story stops its voice";

    ClickOn(*button);
    ASSERT_TRUE(Shown("Story"));
    EXPECT_EQ(StoryVoice(), world);
    // The button's right end stands clear of the story's window.
    ClickAt(552, 238);
    EXPECT_FALSE(Shown("Story")) << "the button closes the story it opened";
    EXPECT_EQ(StoryVoice(), -1) << "and its voice";
}

TEST_F(StoryVoiceEndToEnd, AWonAdventureEarnsTheShippedAwardAndTheWinScreenReportsIt)
{
    TypeOnConsole("setUserVar NewUserName Tamsin");
    TypeOnConsole("newUser");
    ASSERT_EQ(gGameClient->GetProfiles().GetUserName(), "Tamsin");
    EnterTheWorld();
    ASSERT_NE(HostPlayer(), nullptr);
    EXPECT_FALSE(gGameClient->GetProfiles().IsUnlocked("FirstVictoryAward"));

    TypeOnConsole("adventureWon");
    Frames(5);
    EXPECT_TRUE(gGameClient->GetProfiles().IsUnlocked("FirstVictoryAward")) << "the adventure's own award";
    EXPECT_FALSE(gGameClient->GetProfiles().IsUnlocked("HundredKillsAward")) << "no foe was defeated";
    EXPECT_FALSE(gGameClient->GetProfiles().IsUnlocked("ArchetypeGoblin"));
    UIWidget* report = gUISystem->FindWidgetByPath("WinGame::Unlocks");
    ASSERT_NE(report, nullptr);
    std::string text = report->BuildText(report->textSource);
    EXPECT_NE(text.find("$$AwardUnlock"), std::string::npos) << text;
    EXPECT_NE(text.find("FirstVictoryAward"), std::string::npos) << text;
    // The screen names the award by its title, not by the name the profile keeps.
    EXPECT_EQ(gLocSystem->Translate(text), "Award earned: " + gLocSystem->Translate("$$FirstVictoryAward$$") + "\n");
    for (const auto& unlock : gGameClient->GetProfiles().GetUnlocks())
        EXPECT_TRUE(gLocSystem->HasText(unlock->GetName())) << "the title of " << unlock->GetName();
    const UnlockClient* award = gGameClient->GetProfiles().FindUnlock("FirstVictoryAward");
    ASSERT_NE(award, nullptr);
    std::string description;
    award->BuildDescription(description, false);
    EXPECT_EQ(description.rfind("$$FirstVictoryAward$$\n", 0), 0u) << description;
}

// Twenty-five foes felled in a won adventure earn the goblins' unlock, which the win screen names
// as what it is, an honour. Mended: it was named a new page of a bestiary that no screen shows.
TEST_F(StoryVoiceEndToEnd, TheGoblinsUnlockIsNamedOnTheWinScreenAsTheHonourItIs)
{
    TypeOnConsole("setUserVar NewUserName Tamsin");
    TypeOnConsole("newUser");
    EnterTheWorld();
    ASSERT_NE(HostPlayer(), nullptr);
    HostPlayer()->statistics.Set(PlayerStatistic::Kills, 25);
    FramesUntil([] { return Local()->funStats.Get(PlayerStatistic::Kills) == 25; });
    TypeOnConsole("adventureWon");
    FramesUntil([] { return Shown("WinGame"); });
    ASSERT_TRUE(Shown("WinGame"));
    EXPECT_TRUE(gGameClient->GetProfiles().IsUnlocked("ArchetypeGoblin"));
    UIWidget* report = gUISystem->FindWidgetByPath("WinGame::Unlocks");
    ASSERT_NE(report, nullptr);
    std::string text = gLocSystem->Translate(report->BuildText(report->textSource));
    EXPECT_EQ(text, "Award earned: First Victory\nHonour earned: Bane of the Goblins\n");
}

// The profile's ladder on the shipped records: a bronze win at level 10 earns only the first
// award; a gold one at level 30 climbs to silver, gold, the veteran's and, with those, renown in
// one evaluation; the third class to win adds the three roads.
TEST_F(StoryVoiceEndToEnd, TheShippedAwardsClimbWithTheWinsScoresLevelsAndClasses)
{
    TypeOnConsole("setUserVar NewUserName Tamsin");
    TypeOnConsole("newUser");
    ASSERT_NO_FATAL_FAILURE(WinAs("ClassWarden", 3000, 10));
    EXPECT_TRUE(gGameClient->GetProfiles().IsUnlocked("FirstVictoryAward"));
    EXPECT_EQ(Ladder(), std::vector<std::string>{}) << "a bronze trophy's score, at level 10";

    ASSERT_NO_FATAL_FAILURE(WinAs("ClassEmberwright", 12000, 30));
    EXPECT_EQ(Ladder(), (std::vector<std::string>{"SilverStandardAward", "GoldStandardAward", "VeteranAward", "RenownAward"}));

    ASSERT_NO_FATAL_FAILURE(WinAs("ClassOutrider", 100, 2));
    EXPECT_EQ(Ladder(), (std::vector<std::string>{"SilverStandardAward", "GoldStandardAward", "ThreeRoadsAward",
                                                  "VeteranAward", "RenownAward"}))
        << "each class has won; the best run of the adventure is still the gold one";
    // The profiles screen marks that best trophy, and its trophies button glows for the points won.
    TypeOnConsole("showMenu Profiles");
    Frames(2);
    EXPECT_FALSE(Visible("Profiles::BestTrophyBronze"));
    EXPECT_FALSE(Visible("Profiles::BestTrophySilver"));
    EXPECT_TRUE(Visible("Profiles::BestTrophyGold"));
    const UIWidget* trophies = gUISystem->FindWidgetByPath("Profiles::Trophies");
    ASSERT_NE(trophies, nullptr);
    EXPECT_TRUE(trophies->glowCondition != 0 && trophies->EvaluateCondition(trophies->glowCondition));
    TypeOnConsole("hideMenu Profiles");
    const UnlockClient* veteran = gGameClient->GetProfiles().FindUnlock("VeteranAward");
    ASSERT_NE(veteran, nullptr);
    std::string text;
    veteran->BuildDescription(text, true);
    EXPECT_EQ(gLocSystem->Translate(text), "Win an adventure with a hero of level 30 or more.");
}

// The new-character screen marks a class that has won the chosen adventure, the road to the
// award every class's win earns: none before a win, then the winner's alone, its tooltip saying why.
TEST_F(StoryVoiceEndToEnd, TheNewCharacterScreenMarksTheClassesThatHaveWonTheAdventure)
{
    TypeOnConsole("setUserVar NewUserName Tamsin");
    TypeOnConsole("newUser");
    ClickAt(320, 196);
    ASSERT_TRUE(Shown("NewCharacter"));
    ASSERT_NO_FATAL_FAILURE(ChooseInBox("NewCharacter::Classes", "ClassWarden"));
    Frames(2);
    EXPECT_FALSE(Visible("NewCharacter::ClassWon")) << "no adventure won yet";
    Tap(SDL_SCANCODE_ESCAPE);
    Frames(2);
    ASSERT_TRUE(Shown("Main"));

    ASSERT_NO_FATAL_FAILURE(WinAs("ClassWarden", 3000, 10));
    ClickAt(320, 196);
    ASSERT_TRUE(Shown("NewCharacter"));
    for (const char* record : {"ClassWarden", "ClassEmberwright", "ClassOutrider"}) {
        ASSERT_NO_FATAL_FAILURE(ChooseInBox("NewCharacter::Classes", record));
        Frames(2);
        EXPECT_EQ(Visible("NewCharacter::ClassWon"), std::string(record) == "ClassWarden") << record;
    }
    ASSERT_NO_FATAL_FAILURE(ChooseInBox("NewCharacter::Classes", "ClassWarden"));
    Frames(2);
    const UIWidget* mark = gUISystem->FindWidgetByPath("NewCharacter::ClassWon");
    ASSERT_NE(mark, nullptr);
    auto [x, y] = CentreOf(*mark);
    MoveCursorToUi(x, y);
    Frames(3);
    EXPECT_EQ(gLocSystem->Translate(ReadTooltip().text), "A hero of this class has won this adventure.");
}

} // namespace
