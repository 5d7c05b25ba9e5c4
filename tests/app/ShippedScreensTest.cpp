// ShippedScreensTest -- the shipped game's own screens in an offscreen window, driven by clicks and keys pushed through SDL: the title screen, a new character made and taken into the world with its rivals at their starting level, the in-game screen with its windows and game menu, leaving back to the title, and the options kept in the user's settings.
#include "app/OffscreenShots.h"

#include "client/ClientApp.h"
#include "client/ClientMessages.h"
#include "client/EntityOverlays.h"
#include "client/PlayerClient.h"
#include "client/ScreenConversion.h"
#include "covenants/PlayerCovenant.h"
#include "core/Database.h"
#include "core/DatabaseEntry.h"
#include "core/EngineEnums.h"
#include "covenants/ActorCovenant.h"
#include "entities/CombatSystem.h"
#include "rules/Formulas.h"
#include "core/UserVarSystem.h"
#include "entities/Player.h"
#include "server/Game.h"
#include "server/WorldHost.h"
#include "core/LocSystem.h"
#include "core/StringUtil.h"
#include "render/TextEvents.h"
#include "render/Renderer.h"
#include "render/TextMeasure.h"
#include "resources/GraphicsDevice.h"
#include "resources/ResourceManager.h"
#include "resources/fonts/ScreenText.h"
#include "rules/GameData.h"
#include "rules/GameSystemTuning.h"
#include "ui/UIMenu.h"
#include "ui/UISystem.h"
#include "ui/UIWidget.h"
#include "ui/widgets/UIStatValue.h"

#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

class ShippedScreens : public OffscreenShotGame {
protected:
    void SetUp() override
    {
        if (!std::getenv("EMBERLODE_GAME_DIR"))
            GTEST_SKIP() << "EMBERLODE_GAME_DIR not set";
        StartShippedGame();
    }

    static bool OnStackTop(const char* menuName)
    {
        const auto& stack = gUISystem->GetMenuStack();
        return !stack.empty() && stack.back() == gUISystem->FindMenu(menuName);
    }

    static std::string Var(const char* name) { return gUserVarSystem->GetStringByName(name); }

    // Pixels of the box whose red is well above their green and blue, as the filled health bar's are.
    static int RedPixels(const TargaImage& image, int x0, int y0, int x1, int y1)
    {
        return CountPixels(image, x0, y0, x1, y1,
                           [](const auto& p) { return p[0] > 120 && p[0] > 2 * p[1] && p[0] > 2 * p[2]; });
    }

    // Pixels of the box bright enough to be text or the frames' bronze.
    static int LitPixels(const TargaImage& image, int x0, int y0, int x1, int y1)
    {
        return CountPixels(image, x0, y0, x1, y1, [](const auto& p) { return p[0] + p[1] + p[2] > 300; });
    }

    // Every screen's last screenshot is kept beside the staged game folder for a person to look at;
    // a failed check names it.
    void KeepScreen(const std::string& screen)
    {
        if (lastShot.empty())
            return;
        std::filesystem::path kept =
            std::filesystem::path(std::getenv("EMBERLODE_GAME_DIR")).parent_path() / ("ShippedScreens-" + screen + ".tga");
        std::filesystem::copy_file(lastShot, kept, std::filesystem::copy_options::overwrite_existing);
        if (HasFailure())
            ADD_FAILURE() << "the screenshot is kept in " << kept.string();
        lastShot.clear();
    }

    // The bronze of a button's face: warm, red over green over blue.
    static bool IsBronze(const std::array<int, 3>& p) { return p[0] > 25 && p[0] > p[1] && p[1] > p[2]; }

    // The window a key brings up in the world is drawn within its box and leaves the quick-use
    // bar's slots and their key numbers whole.
    void ExpectTheBarWholeUnder(SDL_Scancode key, const char* menu, int x0, int y0, int x1, int y1)
    {
        EnterTheWorld("Ashguard");
        ASSERT_TRUE(Shown("InGame"));
        TargaImage bare = Screenshot();
        Tap(key);
        ASSERT_TRUE(Shown(menu));
        TargaImage open = Screenshot();
        EXPECT_EQ(ChangedPixels(bare, open, 8, 398, 300, 436, 60), 0) << menu << " covers the quick-use bar";
        EXPECT_GT(ChangedPixels(bare, open, x0, y0, x1, y1, 60), 5000) << menu << " is drawn";
    }
};

TEST_F(ShippedScreens, FromTheTitleANewCharacterEntersTheWorldAndTheGameMenuLeavesItForTheTitle)
{
    ASSERT_TRUE(Shown("Main")) << "the title screen is what the game shows first";
    TargaImage title = Screenshot();
    // The title's letters across the top and the first button's bronze face under them.
    EXPECT_GT(LitPixels(title, 160, 70, 480, 120), 200);
    EXPECT_TRUE(IsBronze(PixelAt(title, 250, 196)));
    KeepScreen("title");

    ClickAt(320, 196);
    ASSERT_TRUE(Shown("NewCharacter"));
    EXPECT_FALSE(Shown("Main"));
    EXPECT_FALSE(Var("PlayerName").empty()) << "a new character starts with a name drawn for its class";
    TargaImage form = Screenshot();
    EXPECT_GT(LitPixels(form, 200, 42, 440, 72), 100) << "the heading is drawn";
    KeepScreen("newcharacter");

    // The drawn name is replaced by a typed one.
    ClickAt(330, 101);
    for (int i = 0; i < 24; ++i)
        Tap(SDL_SCANCODE_BACKSPACE);
    TypeKeys("Brannoc");
    EXPECT_EQ(Var("PlayerName"), "Brannoc");

    // Without a covenant name the start is refused and says why.
    ClickAt(440, 408);
    EXPECT_EQ(Var("LastError"), "$$ErrorCovenantNameEmpty$$");
    EXPECT_TRUE(Shown("NewCharacter"));
    EXPECT_FALSE(gClientApp->IsActive());

    // The covenants' difficulty is the setting the rivals are made with.
    ClickAt(398, 207);
    EXPECT_EQ(Var("CovenantDifficultyLevel"), "Hard");
    ASSERT_NO_FATAL_FAILURE(ChooseInBox("NewCharacter::Rivals", "4"));
    EXPECT_EQ(Var("NumCovenants"), "4");
    // Hardcore is not offered before a character of the profile has come far enough.
    ClickAt(208, 308);
    EXPECT_EQ(Var("PlayerHardcore"), "");

    // Enter in the covenant's field presses Start.
    ClickAt(330, 133);
    TypeKeys("Ashguard");
    Tap(SDL_SCANCODE_RETURN);
    for (int i = 0; i < 60 && !(HostPlayer() && gClientApp->IsActive()); ++i) {
        now += 50;
        app.RunFrame();
    }
    ASSERT_NE(HostPlayer(), nullptr) << "Start made a world host with the player";
    EXPECT_EQ(HostPlayer()->playerName, "Brannoc");
    // The rivals start at the shipped starting level, each leader with its purse.
    int32_t rivals = 0;
    for (int32_t i = 0; i < gGame->GetCovenantCount(); ++i)
        if (const auto* rival = dynamic_cast<const ActorCovenant*>(gGame->GetCovenant(i))) {
            ++rivals;
            EXPECT_GT(rival->GetMoney(), 0) << "rival " << i << " started with an empty purse";
            EXPECT_EQ(rival->GetDifficultyLevel(), DifficultyLevel::Hard) << "rival " << i;
        }
    EXPECT_GT(rivals, 0);
    EXPECT_FALSE(Shown("NewCharacter"));
    // The in-game screen shows once the first game update has come.
    for (int i = 0; i < 10; ++i) {
        now += 50;
        app.RunFrame();
    }
    ASSERT_TRUE(Shown("InGame"));
    TargaImage hud = Screenshot();
    EXPECT_GT(RedPixels(hud, 10, 445, 170, 455), 300) << "the health bar is filled";
    KeepScreen("ingame");

    // Escape brings the game menu up and takes it down again.
    Tap(SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(OnStackTop("GameMenu"));
    EXPECT_TRUE(IsBronze(PixelAt(Screenshot(), 250, 196))) << "the game menu's first button";
    KeepScreen("gamemenu");
    Tap(SDL_SCANCODE_ESCAPE);
    EXPECT_FALSE(Shown("GameMenu"));

    // C opens the character sheet, its button closes it, and Escape closes it before the game menu opens.
    Tap(SDL_SCANCODE_C);
    ASSERT_TRUE(Shown("Character"));
    TargaImage sheet = Screenshot();
    EXPECT_GT(LitPixels(sheet, 40, 150, 160, 250), 100) << "the attributes' names";
    KeepScreen("character");
    Tap(SDL_SCANCODE_ESCAPE);
    EXPECT_FALSE(Shown("Character"));
    EXPECT_FALSE(Shown("GameMenu"));
    ClickAt(480, 457);
    EXPECT_TRUE(Shown("Character")) << "the in-game screen's button opens it too";
    ClickAt(16 + 260, 4 + 16);
    EXPECT_FALSE(Shown("Character"));

    // The menu button, then Quit: asked first, and No keeps the game.
    ClickAt(582, 457);
    ASSERT_TRUE(OnStackTop("GameMenu"));
    ClickAt(320, 118 + 192);
    ASSERT_TRUE(OnStackTop("ConfirmQuit")) << "Quit asks before what was not saved is lost";
    EXPECT_TRUE(app.IsRunning());
    ClickAt(180 + 205, 166 + 85);
    EXPECT_TRUE(OnStackTop("GameMenu"));
    EXPECT_TRUE(app.IsRunning());
    EXPECT_TRUE(gClientApp->IsActive());

    // Then leaving without saving, asked and confirmed.
    ClickAt(320, 130 + 150);
    ASSERT_TRUE(OnStackTop("ConfirmExit"));
    ClickAt(180 + 75, 166 + 85);
    EXPECT_FALSE(gClientApp->IsActive());
    EXPECT_TRUE(Shown("Main"));
    EXPECT_FALSE(Shown("InGame"));
    EXPECT_TRUE(gUISystem->GetMenuStack().empty());
}

TEST_F(ShippedScreens, TheOptionsScreenSetsTheVolumesAndSwitchesAndTheUserSettingsKeepThem)
{
    ClickAt(320, 238);
    ASSERT_TRUE(Shown("Options"));
    TargaImage options = Screenshot();
    EXPECT_GT(LitPixels(options, 250, 74, 390, 100), 100) << "the heading is drawn";
    KeepScreen("options");
    // A quarter of the way along the music slider.
    ClickAt(250 + 170 / 4, 206);
    EXPECT_NEAR(std::stof(Var("s_volumeMusic")), 0.25f, 0.02f);
    ClickAt(98, 288);
    EXPECT_EQ(Var("ui_showDamageNumbers"), "0");
    std::string settings = folder.Read("User/user.cfg");
    EXPECT_NE(settings.find("s_volumeMusic 0.2"), std::string::npos) << settings;
    EXPECT_NE(settings.find("ui_showDamageNumbers 0"), std::string::npos) << settings;

    Tap(SDL_SCANCODE_ESCAPE);
    EXPECT_FALSE(Shown("Options"));
    EXPECT_TRUE(Shown("Main"));
}

// The keyboard chosen on the options screen turns the keys into its own characters: on the German
// one the keys a US keyboard calls Y and Z swap, so a console line typed as "yoom" sets "zoom". The
// choice is kept in the user's settings.
TEST_F(ShippedScreens, TheKeyboardChosenOnTheOptionsScreenTurnsTheKeysIntoItsCharacters)
{
    ClickAt(320, 238);
    ASSERT_TRUE(Shown("Options"));
    auto* box = dynamic_cast<UIDropDownBox*>(gUISystem->FindWidgetByPath("Options::Keyboard"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetShownText(), "US");
    ASSERT_NO_FATAL_FAILURE(ChooseInBox("Options::Keyboard", "2"));
    EXPECT_EQ(Var("loc_keyboardType"), "2");
    EXPECT_EQ(box->GetShownText(), "German");
    EXPECT_NE(folder.Read("User/user.cfg").find("loc_keyboardType 2"), std::string::npos);
    Tap(SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(Shown("Main"));

    Tap(SDL_SCANCODE_GRAVE);
    TypeLine("setUserVar yoom 1.3");
    Tap(SDL_SCANCODE_GRAVE);
    EXPECT_EQ(Var("zoom"), "1.3");
}

TEST_F(ShippedScreens, HelpOpensFromTheTitleAndItsBackButtonReturns)
{
    Tap(SDL_SCANCODE_H);
    ASSERT_TRUE(Shown("HelpScreen"));
    TargaImage help = Screenshot();
    EXPECT_GT(LitPixels(help, 84, 96, 556, 200), 300) << "the help text is drawn";
    KeepScreen("help");
    // Its Back button stands at the bottom left, under the keys' first column.
    UIWidget* back = gUISystem->FindWidgetByPath("HelpScreen::Back");
    ASSERT_NE(back, nullptr);
    ClickOn(*back);
    EXPECT_FALSE(Shown("HelpScreen"));
    EXPECT_TRUE(Shown("Main"));
}

TEST_F(ShippedScreens, TheDeathScreenComesWhenThePlayerFallsAndItsButtonRaisesHimAgain)
{
    EnterTheWorld("Ashguard");
    Player* player = HostPlayer();
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(Shown("InGame"));
    UIWidget* rise = gUISystem->FindWidgetByPath("PlayerDead::Resurrect");
    ASSERT_NE(rise, nullptr);
    EXPECT_FALSE(rise->IsVisible()) << "the death screen waits for a death";

    // The world strikes the player down, as a monster's blow would.
    player->TakeDamage(player->health + 100, nullptr, false, true);
    for (int i = 0; i < 40 && !rise->IsVisible(); ++i)
        Frames(1);
    ASSERT_TRUE(rise->IsVisible());
    TargaImage dead = Screenshot();
    // The window's own points, from its top left corner.
    UIMenu* window = gUISystem->FindMenu("PlayerDead");
    ASSERT_NE(window, nullptr);
    auto left = static_cast<int>(window->position[0]);
    auto top = static_cast<int>(window->position[1]);
    EXPECT_GT(RedPixels(dead, left + 10, top + 6, left + 250, top + 34), 50) << "the heading in its red";
    EXPECT_TRUE(IsBronze(PixelAt(dead, left + 56, top + 72))) << "the button's face";
    KeepScreen("playerdead");

    ClickOn(*rise);
    Frames(4);
    ClickOn(*rise);
    Frames(4);
    EXPECT_LE(player->health, 0) << "a second press keeps the lifestone's wait";
    EXPECT_TRUE(rise->IsVisible());
    // The covenant may make the fallen wait before the lifestone raises them.
    for (int i = 0; i < 1200 && (player->health <= 0 || rise->IsVisible()); ++i)
        Frames(1);
    EXPECT_GT(player->health, 0) << "the resurrect request reached the world host";
    EXPECT_FALSE(rise->IsVisible());
}

// The lifestone makes its fallen leader wait: the first press of Rise again starts the wait, the
// fallen hero's bar shows it clear of the death window, the lifestone's notice is written clear of
// the window, and the hero rises with no second press.
TEST_F(ShippedScreens, RiseAgainAnswersTheFirstPressWithTheWaitShownClearOfTheNotices)
{
    EnterTheWorld("Ashguard");
    Player* player = HostPlayer();
    ASSERT_NE(player, nullptr);
    PlayerCovenant* covenant = HostCovenant();
    ASSERT_NE(covenant, nullptr);
    ASSERT_NE(covenant->GetHomeEntity(), nullptr);
    Entity* lifestone = gGame->GetEntity(covenant->GetHomeEntity()->entityNumber);
    ASSERT_NE(lifestone, nullptr);
    UIWidget* rise = gUISystem->FindWidgetByPath("PlayerDead::Resurrect");
    ASSERT_NE(rise, nullptr);

    // The lifestone struck below half its health, then its leader falls.
    lifestone->health = lifestone->maxHealth * 2 / 5;
    Frames(4);
    player->TakeDamage(player->health + 100, nullptr, false, true);
    FramesUntil([rise] { return rise->IsVisible(); }, 40);
    ASSERT_TRUE(rise->IsVisible());
    const TextEvents::Record* notice = gTextEvents->FindTextEvent(5);
    ASSERT_NE(notice, nullptr) << "the lifestone's notice";
    UIMenu* window = gUISystem->FindMenu("PlayerDead");
    UIWidget* panel = gUISystem->FindWidgetByPath("PlayerDead::Panel");
    ASSERT_TRUE(window && panel);
    float left = window->position[0];
    float top = window->position[1];
    float right = left + panel->size[0];
    float bottom = top + panel->size[1];
    auto clear = [&](float x0, float y0, float x1, float y1) {
        return x1 <= left || right <= x0 || y1 <= top || bottom <= y0;
    };
    EXPECT_TRUE(clear(notice->x, notice->y, notice->x + notice->width, notice->y + notice->height))
        << "the notice is written over the death window";

    ClickOn(*rise);
    Frames(6);
    ASSERT_LE(player->health, 0) << "the lifestone makes its leader wait";
    const EntityClient* body = Local()->GetBody();
    ASSERT_NE(body, nullptr);
    EXPECT_GT(body->timerDuration, 1.0f) << "the first press started the wait the hero's bar shows";
    ScreenBox box = Client::GetEntityScreenBox(*body);
    // The bar stands above the hero's box.
    float barTop = std::min(box.y1, box.y2) - EntityOverlays::kBarLift;
    EXPECT_TRUE(clear(std::min(box.x1, box.x2), barTop, std::max(box.x1, box.x2), std::max(box.y1, box.y2)))
        << "the fallen hero or his bar is under the window";
    KeepScreen("playerdead-waiting");

    // The window says how long the wait is, in the heading's place, and counts it down.
    UIWidget* waiting = gUISystem->FindWidgetByPath("PlayerDead::Waiting");
    UIWidget* heading = gUISystem->FindWidgetByPath("PlayerDead::Heading");
    ASSERT_NE(waiting, nullptr);
    ASSERT_NE(heading, nullptr);
    EXPECT_TRUE(waiting->IsVisible());
    EXPECT_FALSE(heading->IsVisible());
    auto secondsLeft = [body] { return static_cast<int>(std::ceil(body->timerDuration - body->timerElapsed)); };
    int before = secondsLeft();
    TargaImage counting = Screenshot();
    EXPECT_EQ(waiting->text, MakeLocToken("Resurrecting", "%d", before));
    EXPECT_GE(before, 40) << "the leader's 45 seconds, less the frames since the press";
    int headingTop = static_cast<int>(window->position[1]) + 10;
    auto headingLeft = static_cast<int>(window->position[0]);
    EXPECT_GT(CountPixels(counting, headingLeft + 10, headingTop, headingLeft + 250, headingTop + 20,
                          [](const auto& p) { return p[0] > 200 && p[1] > 150 && p[2] < 160; }),
              50)
        << "the count in gold where the heading stood";
    Frames(60);
    Screenshot();
    EXPECT_EQ(waiting->text, MakeLocToken("Resurrecting", "%d", before - 3)) << "three seconds on";

    // The rest of the wait in slow frames, as a loaded machine draws them, of which the host runs
    // only a quarter second of steps each: the count still shows for as long as the hero lies.
    int slowFrames = 0;
    for (int i = 0; i < 400 && !(player->health > 0 && !rise->IsVisible()); ++i) {
        now += 350;
        Frame();
        slowFrames += player->health <= 0 && !waiting->IsVisible() ? 1 : 0;
    }
    EXPECT_EQ(slowFrames, 0) << "frames in which the fallen hero lay with no count shown";
    EXPECT_GT(player->health, 0) << "risen after the wait, with no second press";
}

// A new character's lives are counted: the adventure's lives with its world difficulty's change,
// less the one it plays. The death screen shows how many rises are left, a rise spends one and
// says what is left, and with none left the fallen hero stays down and the screen says so.
TEST_F(ShippedScreens, TheDeathScreenCountsTheLivesLeftAndWithNoneLeftTheHeroStaysDown)
{
    EnterTheWorld("Ashguard");
    Player* player = HostPlayer();
    ASSERT_NE(player, nullptr);
    UIWidget* rise = gUISystem->FindWidgetByPath("PlayerDead::Resurrect");
    UIWidget* panel = gUISystem->FindWidgetByPath("PlayerDead::Panel");
    UIWidget* none = gUISystem->FindWidgetByPath("PlayerDead::NoLivesLeft");
    auto* lives = dynamic_cast<UIStatValue*>(gUISystem->FindWidgetByPath("PlayerDead::Lives"));
    ASSERT_NE(rise, nullptr);
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(none, nullptr);
    ASSERT_NE(lives, nullptr);
    ASSERT_EQ(Var("WorldDifficultyLevel"), "Normal") << "a newcomer's world";
    const DatabaseEntry* adventure = gDatabase->FindEntryByName("World");
    const DatabaseEntry* rules = gDatabase->FindEntryByName("GameSystem");
    ASSERT_TRUE(adventure && rules);
    int32_t given = adventure->GetInt("PlayerLives") + rules->GetInt("DifficultyLivesChangeNormal") - 1;
    EXPECT_EQ(player->stats.Get(CharacterStat::Lives), given) << "the lives a new character is given";
    EXPECT_GE(given, 9) << "a newcomer's three falls in its first twelve minutes leave two thirds of its rises";

    ApplyHit(player, nullptr, player->health + 100, Direction::North, false, false, false, false, false, false);
    FramesUntil([rise] { return rise->IsVisible(); }, 40);
    Frames(2);
    ASSERT_TRUE(rise->IsVisible());
    EXPECT_TRUE(lives->IsVisible());
    EXPECT_FALSE(none->IsVisible());
    EXPECT_EQ(lives->GetValue(), given) << "the client's mirror of the host's count";
    // The fall spends none of the count and the rise spends one, so the count is of rises.
    UIWidget* label = gUISystem->FindWidgetByPath("PlayerDead::LivesLabel");
    ASSERT_NE(label, nullptr);
    std::string named = StringToLower(gLocSystem->Translate(label->text));
    EXPECT_NE(named.find("rise"), std::string::npos) << named << ": the count is of the rises left";
    const std::string noun = named.substr(0, named.find(' '));
    TargaImage counted = Screenshot();
    // The line of lives, from the window's top left corner.
    Vector2 corner = panel->GetScreenPosition();
    auto left = static_cast<int>(corner.x);
    auto top = static_cast<int>(corner.y);
    EXPECT_GT(LitPixels(counted, left + 40, top + 34, left + 220, top + 54), 40) << "the label and the count of lives";
    KeepScreen("playerdead-lives");

    ClickOn(*rise);
    FramesUntil([player, rise] { return player->health > 0 && !rise->IsVisible(); }, 1200);
    ASSERT_GT(player->health, 0);
    EXPECT_EQ(player->stats.Get(CharacterStat::Lives), given - 1) << "a rise spends a life";
    std::string toldLeft;
    for (const TextEvents::Record& record : gTextEvents->GetRecords())
        if (record.text == MakeLocToken("XLivesLeft", "%d", given - 1))
            toldLeft = gLocSystem->Translate(record.text);
    EXPECT_FALSE(toldLeft.empty()) << "the rise says how many are left";
    // The window and the rise's message count the same thing, so they name it alike.
    EXPECT_NE(StringToLower(toldLeft).find(noun), std::string::npos)
        << "\"" << toldLeft << "\" against the window's \"" << named << "\"";

    // The last life spent: the hero falls and does not rise, however long it waits.
    player->stats.Set(CharacterStat::Lives, 0);
    ApplyHit(player, nullptr, player->health + 100, Direction::North, false, false, false, false, false, false);
    FramesUntil([panel] { return panel->IsVisible(); }, 40);
    Frames(2);
    ASSERT_TRUE(panel->IsVisible());
    EXPECT_FALSE(rise->IsVisible()) << "no Rise again with no life to rise with";
    EXPECT_TRUE(none->IsVisible()) << "the screen says why";
    EXPECT_FALSE(lives->IsVisible());
    TargaImage spent = Screenshot();
    EXPECT_GT(LitPixels(spent, left + 40, top + 34, left + 220, top + 54), 40) << "the line in the count's place";
    KeepScreen("playerdead-nolives");
    Tap(SDL_SCANCODE_RETURN);
    TypeOnConsole("serverCommand resurrect");
    Frames(3);
    const TextEvents::Record* told = gTextEvents->FindTextEvent(ClientMessages::kRefusalEventId);
    EXPECT_TRUE(told && told->text == "$$NoLivesLeft$$") << "a request to rise is told why not";
    Frames(1200);
    EXPECT_LE(player->health, 0) << "still down after the lifestone's wait";
    EXPECT_TRUE(panel->IsVisible());
}

TEST_F(ShippedScreens, TheInventoryOpensByItsKeyAndItsButtonAndShowsWhatIsWorn)
{
    EnterTheWorld("Ashguard");
    ASSERT_TRUE(Shown("InGame"));
    Tap(SDL_SCANCODE_I);
    ASSERT_TRUE(Shown("Inventory"));
    TargaImage pack = Screenshot();
    // The window sits at (348, 4): the worn tunic's icon fills the chest place, the head place is empty.
    int chest = LitPixels(pack, 348 + 226, 4 + 60, 348 + 256, 4 + 90);
    int head = LitPixels(pack, 348 + 26, 4 + 60, 348 + 56, 4 + 90);
    EXPECT_GT(chest, head + 40) << chest << " lit in the chest place, " << head << " in the empty head place";
    KeepScreen("inventory");
    Tap(SDL_SCANCODE_ESCAPE);
    EXPECT_FALSE(Shown("Inventory"));
    EXPECT_FALSE(Shown("GameMenu"));
    ClickAt(379, 457);
    EXPECT_TRUE(Shown("Inventory")) << "the in-game screen's button opens it too";
    ClickAt(348 + 268, 4 + 16);
    EXPECT_FALSE(Shown("Inventory"));
}

TEST_F(ShippedScreens, TheCharacterSheetShowsTheDamageRateAndWhatTheCharacterWearsAndCarriesIsWorth)
{
    EnterTheWorld("Ashguard");
    PlayerClient* player = Local();
    ASSERT_NE(player, nullptr);
    Tap(SDL_SCANCODE_C);
    ASSERT_TRUE(Shown("Character"));
    auto shown = [](const char* path) { return dynamic_cast<UIStatValue*>(gUISystem->FindWidgetByPath(path)); };
    UIStatValue* dps = shown("Character::Dps");
    UIStatValue* wornWorth = shown("Character::EquipmentWorth");
    UIStatValue* carriedWorth = shown("Character::InventoryWorth");
    ASSERT_TRUE(dps && wornWorth && carriedWorth);
    // The starting knife gives a damage rate, the tunic a worth, and the satchel's goods more.
    const IntArray& stats = player->stats;
    double rate = (stats.Get(CharacterStat::MinDamage) + stats.Get(CharacterStat::MaxDamage)) * 1000.0 /
                  (2.0 * stats.Get(CharacterStat::AttackSpeed));
    ASSERT_GT(rate, 0.0);
    EXPECT_NEAR(dps->GetValue(), rate * 100.0, 1.0) << "in hundredths";
    int32_t worn = player->GetBagValue(InventoryGroupIndex::Equipment);
    EXPECT_GT(worn, 0);
    EXPECT_GT(player->GetCarriedValue(), worn) << "the satchel's goods count too";
    EXPECT_EQ(wornWorth->FormatConvertedValue(), FormatMoney(worn));
    EXPECT_EQ(carriedWorth->FormatConvertedValue(), FormatMoney(player->GetCarriedValue()));
    TargaImage sheet = Screenshot();
    EXPECT_GT(LitPixels(sheet, 40, 348, 266, 428), 150) << "the three new rows are drawn inside the sheet";
    KeepScreen("character-worth");
}

// The sheet's lower rows lie over the in-game bar: with the bar hidden under it, not one of the
// sheet's pixels there may change, or the bar's words show through between its rows.
TEST_F(ShippedScreens, TheCharacterSheetHidesTheInGameBarUnderIt)
{
    EnterTheWorld("Ashguard");
    Tap(SDL_SCANCODE_C);
    ASSERT_TRUE(Shown("Character"));
    TargaImage over = Screenshot();
    TypeOnConsole("hideMenu InGame");
    ASSERT_FALSE(Shown("InGame"));
    TargaImage bare = Screenshot();
    int changed = 0;
    int barChanged = 0;
    for (int y = 398; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            bool differs = PixelAt(over, x, y) != PixelAt(bare, x, y);
            (x >= 16 && x < 296 ? changed : barChanged) += differs ? 1 : 0;
        }
    EXPECT_GT(barChanged, 500) << "the bar beside the sheet went with its menu";
    EXPECT_EQ(changed, 0) << "pixels of the sheet change with what lies under it";
    KeepScreen("character-over-bar");
}

// The quest window stands above the quick-use bar: its slots and their key numbers stay whole under
// the open window (its frame ran ten pixels over them).
TEST_F(ShippedScreens, TheQuestWindowLeavesTheQuickUseBarWhole)
{
    ExpectTheBarWholeUnder(SDL_SCANCODE_Q, "Quests", 140, 28, 500, 390);
    KeepScreen("quests-over-bar");
}

// The game menu Escape brings up stands above the quick-use bar too (its frame ran twelve pixels
// over the slots and their key numbers).
TEST_F(ShippedScreens, TheGameMenuLeavesTheQuickUseBarWhole)
{
    ExpectTheBarWholeUnder(SDL_SCANCODE_ESCAPE, "GameMenu", 170, 130, 470, 390);
    KeepScreen("gamemenu-over-bar");
}

// The most money a character may hold, written in gold, silver and copper, fits the sheet's money
// box (it ran out of the box over the "Money" label).
TEST_F(ShippedScreens, TheCharacterSheetHoldsTheMostMoneyACharacterMayHaveInItsBox)
{
    EnterTheWorld("Ashguard");
    Player* player = HostPlayer();
    ASSERT_NE(player, nullptr);
    ASSERT_GT(gGameData->GetTuning().maxMoney, 1000000);
    player->stats.Set(CharacterStat::Money, gGameData->GetTuning().maxMoney);
    FramesUntil([] { return Local() && Local()->GetStat(CharacterStat::Money) > 1000000; }, 20);
    Tap(SDL_SCANCODE_C);
    ASSERT_TRUE(Shown("Character"));
    SettleLoads();
    auto* money = dynamic_cast<UIStatValue*>(gUISystem->FindWidgetByPath("Character::Money"));
    ASSERT_NE(money, nullptr);
    std::string words = gLocSystem->Translate(money->BuildValueText(false));
    ASSERT_NE(words.find("gp"), std::string::npos) << words;
    TextSize size = MeasureTextW(money->font, gLocSystem->TranslateToWide(money->BuildValueText(false)));
    EXPECT_GT(size.width, 0.0f);
    EXPECT_LE(size.width, money->size[0] + 1.0f) << words << " in a box of " << money->size[0];
    Screenshot();
    KeepScreen("character-most-money");
}

TEST_F(ShippedScreens, TheKeysScreenBindsAnActionToThePressedKeyAndWarnsOfAKeyInUse)
{
    ClickAt(320, 238);
    ASSERT_TRUE(Shown("Options"));
    ClickAt(400, 366);
    ASSERT_TRUE(Shown("KeyBindings"));
    UIWidget* characterKey = gUISystem->FindWidgetByPath("KeyBindings::CharacterKey");
    UIWidget* menuKey = gUISystem->FindWidgetByPath("KeyBindings::MenuKey");
    ASSERT_NE(characterKey, nullptr);
    ASSERT_NE(menuKey, nullptr);
    ClickOn(*characterKey);
    EXPECT_EQ(Var("KeyAction"), "VirtualCharacterWindow");
    EXPECT_EQ(Var("KeyPrompt"), "1");
    // The screen asks for the key while it waits for one, and no longer once it has it.
    UIWidget* prompt = gUISystem->FindWidgetByPath("KeyBindings::Prompt");
    ASSERT_NE(prompt, nullptr);
    EXPECT_TRUE(prompt->IsVisible());
    EXPECT_EQ(prompt->text, "$$KeysPrompt$$");
    Tap(SDL_SCANCODE_K);
    EXPECT_EQ(Var("KeyPrompt"), "0");
    EXPECT_FALSE(prompt->IsVisible());
    std::string settings = folder.Read("User/user.cfg");
    EXPECT_NE(settings.find("VirtualKey VirtualCharacterWindow K"), std::string::npos) << settings;
    TargaImage keys = Screenshot();
    const int32_t keyLeft = static_cast<int32_t>(characterKey->position[0]);
    const int32_t keyTop = static_cast<int32_t>(characterKey->position[1]);
    // Inside the button's frame, whose own lit border would pass for a name.
    EXPECT_GT(LitPixels(keys, keyLeft + 6, keyTop + 6, keyLeft + 90, keyTop + 20), 10)
        << "the bound key's name on its button";
    KeepScreen("keys");

    // K already belongs to the character sheet: the game menu's action takes it, the sheet takes
    // the menu's old key rather than both sharing K, and the warning says so.
    ClickOn(*menuKey);
    Tap(SDL_SCANCODE_K);
    ASSERT_TRUE(OnStackTop("DuplicateKey"));
    EXPECT_EQ(Var("KeySwappedAction"), "$$CharacterWindow$$") << "the warning names the action that lost the key";
    Screenshot();
    KeepScreen("duplicatekey");
    settings = folder.Read("User/user.cfg");
    EXPECT_NE(settings.find("VirtualKey VirtualGameMenu K"), std::string::npos) << settings;
    EXPECT_NE(settings.find("VirtualKey VirtualCharacterWindow Escape"), std::string::npos) << settings;
    ClickAt(320, 257);
    EXPECT_TRUE(OnStackTop("KeyBindings")) << "the warning closes back to the keys";
    Tap(SDL_SCANCODE_ESCAPE);
    EXPECT_TRUE(OnStackTop("Options"));
}

// The same screens in a larger window: the 640 x 480 layout is scaled over 1024 x 768.
class ShippedScreensLarge : public ShippedScreens {
protected:
    void SetUp() override
    {
        if (!std::getenv("EMBERLODE_GAME_DIR"))
            GTEST_SKIP() << "EMBERLODE_GAME_DIR not set";
        StartShippedGameAt(1024, 768);
    }

    // A point of the 640 x 480 layout in the window's pixels.
    static int Scaled(int units) { return units * 8 / 5; }
};

TEST_F(ShippedScreensLarge, TheTitleScreenIsScaledToTheWindowAndItsButtonsTakeClicksWhereTheyAreDrawn)
{
    ASSERT_TRUE(Shown("Main"));
    PushMotion(1023, 767);
    app.RunFrame();
    TargaImage title = Screenshot();
    ASSERT_GT(title.GetWidth(), 1000);
    EXPECT_TRUE(IsBronze(PixelAt(title, Scaled(250), Scaled(196)))) << "the first button's face";
    EXPECT_GT(LitPixels(title, Scaled(160), Scaled(70), Scaled(480), Scaled(120)), 400) << "the title's letters";
    KeepScreen("title-1024x768");
    ClickAt(Scaled(320), Scaled(196));
    EXPECT_TRUE(Shown("NewCharacter"));
}

// Every letter of each shipped font drawn white on black at 1.6 window pixels a unit, through the
// larger fonts as the game draws by default and through each font's own page. Every glyph's last
// column and first row are clear, so nothing lights from the last quarter unit of its box to the
// next letter's pen, nor in the top half unit of its box. The scaled letter's edges are filtered
// with the texels round its place on the font page, so a neighbouring glyph there would show as
// a faint line.
TEST_F(ShippedScreensLarge, LettersScaledToTheWindowShowNothingOfTheirNeighboursOnTheFontPage)
{
    struct FontRow {
        const char* name;
        int width;
        int height;
    };
    const FontRow fonts[] = {{"Textures/Fonts/font_small.fnt", 6, 10},
                             {"Textures/Fonts/font_medium.fnt", 12, 20},
                             {"Textures/Fonts/font_large.fnt", 18, 30},
                             {"Textures/Fonts/font_huge.fnt", 24, 40},
                             {"Textures/Fonts/font_bold.fnt", 12, 20}};
    const float scale = 1024.0f / 640.0f;
    // The first window pixel whose middle lies at or past the place in units.
    auto first = [&](float units) { return static_cast<int>(std::ceil(units * scale - 0.5f)); };
    for (const char* larger : {"1", "0"}) {
        gUserVarSystem->SetStringByName("r_higherResFonts", larger);
        for (const FontRow& row : fonts) {
            ResourceHandle font;
            gResourceManager->Load(row.name, font);
            ASSERT_NE(gResourceManager->Get(font), nullptr) << row.name;
            std::vector<uint8_t> rgba;
            gGraphicsDevice->AcquireContext();
            gGraphicsDevice->Clear(kClearColorBuffer | kClearDepthBuffer, Color{0.0f, 0.0f, 0.0f}, 1.0f);
            gRenderer->Begin2D();
            // Each line starts a unit further right, so that the letters' edges fall at every
            // place between two pixels.
            for (int line = 0; line < 6; ++line) {
                std::string letters;
                for (int c = 32 + line * 16; c < 48 + line * 16 && c < 127; ++c)
                    letters += static_cast<char>(c);
                gScreenText->DrawTextNarrow(font, letters, 8 + line, 8 + line * (row.height + 6),
                                            Color{1.0f, 1.0f, 1.0f}, false, 1.0f);
            }
            ASSERT_TRUE(gGraphicsDevice->ReadPixels({0, 0, 1024, 768}, rgba));
            gGraphicsDevice->ReleaseContext();
            auto litIn = [&](float x0, float y0, float x1, float y1) {
                int lit = 0;
                for (int y = first(y0); y < first(y1); ++y)
                    for (int x = first(x0); x < first(x1); ++x) {
                        const uint8_t* pixel = rgba.data() + (static_cast<size_t>(767 - y) * 1024 + x) * 4;
                        lit += std::max({pixel[0], pixel[1], pixel[2]}) > 24 ? 1 : 0;
                    }
                return lit;
            };
            std::string bleeding;
            std::string unseen;
            for (int c = 33; c < 127; ++c) {
                int line = (c - 32) / 16;
                float x = static_cast<float>(8 + line + (c - 32) % 16 * (row.width + 1));
                float y = static_cast<float>(8 + line * (row.height + 6));
                float right = x + static_cast<float>(row.width);
                if (litIn(right - 0.25f, y, right + 1.0f, y + static_cast<float>(row.height)) > 0 ||
                    litIn(x, y, right, y + 0.5f) > 0)
                    bleeding += static_cast<char>(c);
                if (litIn(x, y, right, y + static_cast<float>(row.height)) == 0)
                    unseen += static_cast<char>(c);
            }
            EXPECT_EQ(bleeding, "") << row.name << " with r_higherResFonts " << larger;
            EXPECT_EQ(unseen, "") << row.name << " with r_higherResFonts " << larger;
        }
    }
}

} // namespace
