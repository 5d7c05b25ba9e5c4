// ClearOfEachOtherEndToEndTest -- the shipped game offscreen, driven by SDL: what the screen writes stays clear of other words and of the world a player walks on. The death window and the covenant's notices leave the message log to be read, and those notices leave the open world map; each class's hero stands clear of the words under it on the new-character screen; the help topics' buttons keep to the top edge, and a click on the play area under them walks; a hero risen while the window was away, back by a click on the world, is offered Rise again at his next fall.
#include "app/OffscreenShots.h"

#include "core/UserVarSystem.h"
#include "covenants/TradeOffer.h"
#include "entities/CombatSystem.h"
#include "render/TextEvents.h"
#include "render/TextMeasure.h"
#include "resources/fonts/ScreenText.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// A rectangle of the 640 x 480 interface: left, top, right, bottom.
using UiRect = std::array<float, 4>;

bool Overlap(const UiRect& a, const UiRect& b)
{
    return a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3];
}

std::string Describe(const UiRect& r)
{
    char text[96];
    std::snprintf(text, sizeof text, "(%.0f,%.0f)-(%.0f,%.0f)", r[0], r[1], r[2], r[3]);
    return text;
}

UiRect RectOf(const UIWidget& widget)
{
    Vector2 at = widget.GetScreenPosition();
    return {at.x, at.y, at.x + widget.size[0], at.y + widget.size[1]};
}

class ClearOfEachOther : public NewWorldShotGame {
protected:
    // Where the message log may write: as many lines as it shows, stacked up from its place, as wide
    // as the screen lets a line run.
    static UiRect LogBand()
    {
        float line = MeasureTextA("T", static_cast<int32_t>(gScreenText->GetLadderFont(0))).height;
        auto lines = static_cast<float>(gUserVarSystem->GetIntByName("ui_maxTextEventsShown"));
        Vector2 log = gUISystem->GetLogPosition();
        return {log.x - 2.0f, log.y + line - lines * line, 640.0f, log.y + line};
    }

    // The widget's rectangle, where it shows, is clear of the log's band.
    static void ExpectClearOfTheLog(const UIWidget& widget)
    {
        if (!widget.IsVisible())
            return;
        UiRect band = LogBand();
        EXPECT_FALSE(Overlap(RectOf(widget), band))
            << widget.GetMenuName() << "::" << widget.internalName << " " << Describe(RectOf(widget))
            << " lies over the message log " << Describe(band);
    }
};

class ClearOfEachOtherNewCharacter : public OffscreenShotGame {
protected:
    void SetUp() override
    {
        if (!std::getenv("EMBERLODE_GAME_DIR"))
            GTEST_SKIP() << "EMBERLODE_GAME_DIR not set";
        ASSERT_NO_FATAL_FAILURE(StartShippedGame());
    }
    void TearDown() override { KeepFailedFrame("ClearOfEachOtherNewCharacter"); }
};

} // namespace

// A burst of news fills the message log; a rival raids the player's house and puts an offer to it;
// then the hero falls. The covenant's alarm, its notice of the offer and the death window stand
// clear of every line the log may show, so the fall's cost, told there, is read while the hero
// waits to rise. The open world map takes the alarm and the notice away with the buttons beside
// them, as it stands in the world's place.
TEST_F(ClearOfEachOther, TheDeathWindowAndTheCovenantNoticesLeaveTheMessageLogToBeRead)
{
    for (int i = 0; i < 10; ++i)
        gGameServices->SendMessage("The most influential covenant is now the Lantern Order, and then again not", 0);
    PlayerCovenant* own = HostCovenant();
    ASSERT_NE(own, nullptr);
    int32_t rivalIndex = own->index == 1 ? 2 : 1;
    Covenant* rival = gGame->GetCovenant(rivalIndex);
    ASSERT_NE(rival, nullptr);
    rival->targetCovenant = own->index;
    own->SetTreatyState(rivalIndex, CovenantTreaty::Raid);
    TradeOffer offer;
    offer.type = TradeOfferType::Gift;
    offer.entries.push_back(TradeOfferEntry{0, TradeOfferKind::CovenantMoney, 5});
    own->ReceiveOffer(*rival, offer);
    Frames(6);
    UIWidget* alarm = gUISystem->FindWidgetByPath("InGame::CovenantAlarm");
    UIWidget* waiting = gUISystem->FindWidgetByPath("InGame::OfferWaiting");
    ASSERT_TRUE(alarm && alarm->IsVisible());
    ASSERT_TRUE(waiting && waiting->IsVisible());
    ExpectClearOfTheLog(*alarm);
    ExpectClearOfTheLog(*waiting);

    Tap(SDL_SCANCODE_M);
    ASSERT_TRUE(Shown("WorldMap"));
    EXPECT_FALSE(alarm->IsVisible()) << "the alarm over the world map";
    EXPECT_FALSE(waiting->IsVisible()) << "the offer's notice over the world map";
    Tap(SDL_SCANCODE_M);
    ASSERT_FALSE(Shown("WorldMap"));

    Player* player = HostPlayer();
    ApplyHit(player, nullptr, player->health + 100, Direction::North, false, false, false, false, false, false);
    UIWidget* rise = gUISystem->FindWidgetByPath("PlayerDead::Resurrect");
    ASSERT_NE(rise, nullptr);
    FramesUntil([rise] { return rise->IsVisible(); }, 40);
    ASSERT_TRUE(rise->IsVisible());
    bool costTold = false;
    for (const TextEvents::Record* line : gTextEvents->GetShownLogRecords())
        costTold = costTold || line->text.find("YourFallCostLifestone") != std::string::npos;
    EXPECT_TRUE(costTold) << "the fall's cost is among the log's lines";
    for (const UIWidget* widget : gUISystem->FindMenu("PlayerDead")->GetWidgets())
        ExpectClearOfTheLog(*widget);
    // The leave's words stand inside its button's metal by the house margin of two units (the
    // metal a thirty-second of its width each side). Mended: letters on the borders.
    TargaImage shot = Screenshot();
    const UIWidget* leave = gUISystem->FindWidgetByPath("PlayerDead::Leave");
    ASSERT_NE(leave, nullptr);
    float across = static_cast<float>(shot.GetWidth()) / 640.0f;
    float down = static_cast<float>(shot.GetHeight()) / 480.0f;
    Vector2 corner = leave->GetScreenPosition();
    int first = -1;
    int last = -1;
    for (int y = static_cast<int>((corner.y + 4.0f) * down); y < static_cast<int>((corner.y + leave->size[1] - 4.0f) * down); ++y)
        for (int x = static_cast<int>(corner.x * across); x < static_cast<int>((corner.x + leave->size[0]) * across); ++x)
            if (std::array<int, 3> p = ScreenPixelAt(shot, x, y); std::min({p[0], p[1], p[2]}) > 170) {
                first = first < 0 || x < first ? x : first;
                last = std::max(last, x);
            }
    ASSERT_GE(first, 0) << "no words on the leave's button";
    float metal = leave->size[0] / 32.0f + 2.0f;
    EXPECT_GE(static_cast<float>(first) / across - corner.x, metal) << "the leave's words from its left end";
    EXPECT_GE(corner.x + leave->size[0] - static_cast<float>(last + 1) / across, metal) << "the leave's words from its right end";
}

// Each class's hero, drawn in its frame, leaves the words under it alone: with the hero taken out
// of the frame nothing changes under "Its story", though the frame round it changes.
TEST_F(ClearOfEachOtherNewCharacter, EachClassesHeroStandsClearOfItsStorysWords)
{
    ClickAt(320, 196);
    ASSERT_TRUE(Shown("NewCharacter"));
    UIWidget* label = gUISystem->FindWidgetByPath("NewCharacter::ClassStoryLabel");
    UIWidget* frame = gUISystem->FindWidgetByPath("NewCharacter::ClassModelFrame");
    ASSERT_TRUE(label && frame);
    UiRect words = RectOf(*label);
    UiRect around = RectOf(*frame);
    for (const char* name : {"ClassWarden", "ClassEmberwright", "ClassOutrider"}) {
        SCOPED_TRACE(name);
        ASSERT_NO_FATAL_FAILURE(ChooseInBox("NewCharacter::Classes", name));
        Frames(3);
        TargaImage hero = Screenshot();
        TypeOnConsole("setUserVar PlayerClass none");
        Frames(2);
        TargaImage empty = Screenshot();
        auto changed = [&](const UiRect& r) {
            return ChangedPixels(hero, empty, static_cast<int>(r[0]), static_cast<int>(r[1]), static_cast<int>(r[2]),
                                 static_cast<int>(r[3]), 60);
        };
        EXPECT_GT(changed(around), 500) << "the hero is drawn in the frame";
        EXPECT_EQ(changed(words), 0) << "the hero is drawn under the story's words " << Describe(words);
    }
}

// Topics waiting to be read put their buttons along the top edge, in the strip of the effect
// icons; a click on the play area under them walks the hero, and opens no topic, while a click on
// a button opens its topic.
TEST_F(ClearOfEachOther, HelpButtonsKeepToTheTopEdgeAndAClickUnderThemWalks)
{
    ClearTheStage();
    TakeTheTownGateAway();
    TypeOnConsole("addHelpTopic Death");
    TypeOnConsole("addHelpTopic LowRelation");
    Frames(2);
    UIWidget* effects = gUISystem->FindWidgetByPath("InGame::StatusEffects");
    ASSERT_NE(effects, nullptr);
    float edge = RectOf(*effects)[3] + 4.0f;
    float size = gUISystem->GetSettings().helpTopicButtonSize;
    for (const char* name : {"WelcomeButton", "DeathButton", "LowRelationButton"}) {
        UIMenu* button = gUISystem->FindMenu(name);
        ASSERT_TRUE(button && button->IsShown()) << name;
        EXPECT_LE(button->position[1] + size, edge) << name << " stands below the top edge's strip, in the play area";
    }

    WorldPos before = HostPlayer()->position;
    ClickAtUi(320, static_cast<int32_t>(edge) + 20);
    Frames(30);
    EXPECT_FALSE(Shown("helpTopic")) << "the click under the buttons opened a topic";
    EXPECT_GT(HostPlayer()->position.Distance2D(before), 20.0f) << "the click under the buttons did not walk";

    UIMenu* welcome = gUISystem->FindMenu("WelcomeButton");
    float half = size * 0.5f;
    ClickAtUi(static_cast<int32_t>(welcome->position[0] + half), static_cast<int32_t>(welcome->position[1] + half));
    EXPECT_TRUE(Shown("helpTopic")) << "a click on a button opens its topic";
}

// The hero falls by a blow, presses Rise again and leaves the window for another while the
// lifestone's wait runs: the game holds still on his side, and the world host raises him all the
// same. The click that brings the window back lands on the world. At his next fall
// the death window opens again, and its Rise again raises him. Mended: that click closed the
// death window for good, so the next fall showed nothing to rise by.
TEST_F(ClearOfEachOther, AHeroRisenWhileTheWindowWasAwayIsOfferedRiseAgainAtHisNextFall)
{
    auto focus = [](Uint8 change) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = change;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    };
    Player* player = HostPlayer();
    UIWidget* rise = gUISystem->FindWidgetByPath("PlayerDead::Resurrect");
    ASSERT_NE(rise, nullptr);
    ApplyHit(player, nullptr, player->health + 100, Direction::North, false, false, false, false, false, false);
    FramesUntil([rise] { return rise->IsVisible(); }, 40);
    ASSERT_TRUE(rise->IsVisible());
    ClickOn(*rise);
    const EntityClient* body = Local()->GetBody();
    FramesUntil([body] { return body->timerDuration > 0.0f && body->timerDuration - body->timerElapsed < 1.0f; }, 1200);
    ASSERT_TRUE(player->IsDead());
    // The window goes away, and comes back a frame later, until it goes away in the frame the
    // world host raises him: a frame that steps the world while the game stands still.
    for (int i = 0; i < 60 && player->IsDead(); ++i) {
        ASSERT_NO_FATAL_FAILURE(focus(SDL_WINDOWEVENT_FOCUS_LOST));
        Frame();
        if (player->IsDead()) {
            ASSERT_NO_FATAL_FAILURE(focus(SDL_WINDOWEVENT_FOCUS_GAINED));
            Frame();
        }
    }
    ASSERT_FALSE(player->IsDead()) << "risen at the lifestone";
    Frame();
    ASSERT_FALSE(body->IsDead()) << "the game has word of the rise";

    // The window's return and the click on the world come in one frame.
    ASSERT_NO_FATAL_FAILURE(focus(SDL_WINDOWEVENT_FOCUS_GAINED));
    int32_t x = 320 * gGraphicsSystem->GetViewWidth() / 640;
    int32_t y = 330 * gGraphicsSystem->GetViewHeight() / 480;
    PushMotion(x, y);
    ASSERT_NO_FATAL_FAILURE(PushButton(true, x, y));
    app.RunFrame();
    ASSERT_NO_FATAL_FAILURE(PushButton(false, x, y));
    Frames(10);

    ApplyHit(player, nullptr, player->health + 100, Direction::North, false, false, false, false, false, false);
    FramesUntil([rise] { return rise->IsVisible(); }, 40);
    ASSERT_TRUE(player->IsDead());
    ASSERT_TRUE(Shown("PlayerDead")) << "the death window at the second fall";
    ASSERT_TRUE(rise->IsVisible()) << "Rise again at the second fall";
    ClickOn(*rise);
    Frames(6);
    FramesUntil([player] { return !player->IsDead(); }, static_cast<int>(body->timerDuration * 20.0f) + 60);
    EXPECT_FALSE(player->IsDead()) << "risen by the death window's Rise again";
}
