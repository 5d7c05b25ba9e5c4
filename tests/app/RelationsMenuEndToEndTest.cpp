// RelationsMenuEndToEndTest -- the shipped covenant relations screen in an offscreen window over a game with covenants: opened by its key, the lines between the cards on screen, the longest covenant name kept on its card and off every other card's words, every card deselected by right clicks, a raid with two ticked recruits ordered from its page and carried out by the world host, a rumour about a rival priced on its page, refused while the store is short and paid for and told once it is not, a rival's offer shown on its page and accepted there, a rival asked on the trade page offering for the hero's goods, war declared from a rival's page and shown there at once, a shared adventure ended from the first page and by a raid, a long name kept whole, a rival named once, a deal kept to the rival it was built for, and each rival's page showing only the offer and the goods that rival itself put.
#include "app/OffscreenShots.h"

#include "client/ClientApp.h"
#include "client/GameClient.h"
#include "client/PlayerCovenantClient.h"
#include "client/TradeWindow.h"
#include "core/ColorSystem.h"
#include "core/LocSystem.h"
#include "core/StringUtil.h"
#include "core/UserVarSystem.h"
#include "covenants/ActorCovenant.h"
#include "covenants/Covenant.h"
#include "covenants/PendingOffer.h"
#include "covenants/PlayerCovenant.h"
#include "entities/Actor.h"
#include "entities/Inventory.h"
#include "entities/Item.h"
#include "entities/Player.h"
#include "entities/Sentient.h"
#include "render/TextEvents.h"
#include "render/TextMeasure.h"
#include "resources/fonts/ScreenText.h"
#include "rules/GameData.h"
#include "rules/GameSystemTuning.h"
#include "rules/covenants/DiplomacyText.h"
#include "server/Game.h"
#include "server/WorldHost.h"
#include "ui/UISystem.h"
#include "ui/widgets/UIList.h"
#include "ui/UIWidget.h"
#include "ui/widgets/UIRelationsMenu.h"
#include "world/TradeOfferEntry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

class RelationsMenuEndToEnd : public OffscreenShotGame {
protected:
    void SetUp() override
    {
        if (!std::getenv("EMBERLODE_GAME_DIR"))
            GTEST_SKIP() << "EMBERLODE_GAME_DIR not set";
        StartShippedGame();
    }

    void TearDown() override { KeepFailedFrame("RelationsMenuEndToEnd"); }

    void PressAt(int32_t x, int32_t y, uint8_t button)
    {
        PushMotion(x, y);
        app.RunFrame();
        for (bool down : {true, false}) {
            SDL_Event event{};
            event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            event.button.button = button;
            event.button.x = x;
            event.button.y = y;
            ASSERT_EQ(SDL_PushEvent(&event), 1);
            app.RunFrame();
        }
    }

    static UIRelationsMenu* Relations()
    {
        return dynamic_cast<UIRelationsMenu*>(gUISystem->FindMenu("CovenantRelations"));
    }

    // Where covenant i's card stands, read from the screen as laid out.
    static std::array<int32_t, 2> CardCentre(int32_t i)
    {
        const UIMenu& card = *Relations()->covenantCards[static_cast<size_t>(i)].card;
        return {static_cast<int32_t>(std::lround(card.position[0] + 32.0f)),
                static_cast<int32_t>(std::lround(card.position[1] + 32.0f))};
    }

    // Pixels of a line's colours (red to green, no blue) in the 9 x 9 box round the point.
    static int LinePixels(const TargaImage& image, int32_t x, int32_t y)
    {
        int count = 0;
        for (int dy = -4; dy <= 4; ++dy)
            for (int dx = -4; dx <= 4; ++dx) {
                std::array<int, 3> p = PixelAt(image, x + dx, y + dy);
                count += std::max(p[0], p[1]) > 110 && p[2] < 60;
            }
        return count;
    }

    // The box the widget's words are drawn in, read from the screen: the pixels that change by
    // much when the widget is hidden for a picture (the words; their dark ground changes them
    // little), [x0, x1) x [y0, y1) in the window's units; all zero when none do.
    std::array<int32_t, 4> WordsBox(UIWidget& widget)
    {
        TargaImage shown = Screenshot();
        widget.SetVisible(false);
        TargaImage hidden = Screenshot();
        widget.SetVisible(true);
        std::array<int32_t, 4> box = {640, 480, 0, 0};
        for (int y = 0; y < shown.GetHeight(); ++y)
            for (int x = 0; x < shown.GetWidth(); ++x) {
                std::array<int, 3> a = PixelAt(shown, x, y);
                std::array<int, 3> b = PixelAt(hidden, x, y);
                if (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) <= kWordsChange)
                    continue;
                // The picture starts two rows down the window.
                box = {std::min(box[0], x), std::min(box[1], y + 2), std::max(box[2], x + 1), std::max(box[3], y + 3)};
            }
        if (box[2] <= box[0])
            return {0, 0, 0, 0};
        // The glyphs reach a pixel past the box the words are measured in.
        return {box[0] + 1, box[1] + 1, box[2] - 1, box[3] - 1};
    }
    static constexpr int kWordsChange = 150;

    // Every card's visible words: the card's number, the widget and the box they are drawn in.
    struct CardWords {
        int32_t card;
        const UIWidget* widget;
        std::array<int32_t, 4> box;
    };
    std::vector<CardWords> AllCardWords(int32_t count)
    {
        std::vector<CardWords> all;
        for (int32_t i = 0; i < count; ++i)
            for (UIWidget* words : Relations()->covenantCards[static_cast<size_t>(i)].card->GetWidgets())
                if (words->IsVisible() && (!words->text.empty() || !words->displayText.empty()))
                    all.push_back({i, words, WordsBox(*words)});
        return all;
    }

    // Whether the words of one box, or the dark backdrop 2 units round them, cover the other's.
    static bool Covers(const std::array<int32_t, 4>& a, const std::array<int32_t, 4>& b)
    {
        constexpr int32_t margin = 2;
        return a[0] - margin < b[2] && b[0] < a[2] + margin && a[1] - margin < b[3] && b[1] < a[3] + margin;
    }

    // Lit pixels of the legend's first line, x 90 to 150 about y 136 (the picture may be a few
    // pixels short of the window).
    static int LegendPixels(const TargaImage& image)
    {
        int best = 0;
        for (int y = 128; y <= 140; ++y) {
            int count = 0;
            for (int x = 90; x < 150; ++x) {
                std::array<int, 3> p = PixelAt(image, x, y);
                count += p[0] + p[1] + p[2] > 450;
            }
            best = std::max(best, count);
        }
        return best;
    }

    // Red pixels of the quick rumour's row on the diplomacy page.
    static int RedRumorPixels(const TargaImage& image)
    {
        return CountPixels(image, 102, 270, 538, 296, [](const std::array<int, 3>& p) {
            return p[0] > 150 && p[0] > p[1] + 70 && p[0] > p[2] + 70;
        });
    }

    // The world host's words about a rumour on that covenant, as the screen's texts hold them.
    static int RumorLines(const Covenant& target)
    {
        int count = 0;
        for (const TextEvents::Record& record : gTextEvents->GetRecords())
            count += record.text.rfind("$$Rumor", 0) == 0 &&
                     record.text.find(DiplomacyText::CovenantLine(target)) != std::string::npos;
        return count;
    }

    // The words the screen text draws while the picture is taken.
    class DrawnWords : public ScreenTextWatcher {
    public:
        void OnText(std::u16string_view shown, const std::vector<Box>&) override
        {
            drawn.push_back(WideToNarrow(std::u16string(shown)));
        }
        void OnRect(int32_t, float, float, float, float, float) override {}
        std::vector<std::string> drawn;
    };
    std::vector<std::string> WordsDrawn()
    {
        DrawnWords words;
        gScreenText->SetWatcher(&words);
        Frame();
        gScreenText->SetWatcher(nullptr);
        return words.drawn;
    }

    // How many of the texts on screen and in the log hold the words.
    static int HeardLines(const std::string& words)
    {
        int count = 0;
        for (const TextEvents::Record& record : gTextEvents->GetRecords())
            count += record.text.find(words) != std::string::npos;
        return count;
    }

    // Whether the words of the key are drawn whole, as the screen text draws them, that often.
    static int64_t DrawnTimes(const std::vector<std::string>& drawn, const char* key)
    {
        std::string words = gLocSystem->Translate(key);
        return std::count(drawn.begin(), drawn.end(), words);
    }

    // Two of the world's creatures join the player's covenant on the host, as recruiting them would.
    static void GiveTwoRecruits(PlayerCovenant& covenant)
    {
        int32_t given = 0;
        for (int32_t number = 0; number < 1500 && given < 2; ++number) {
            auto* actor = dynamic_cast<Actor*>(gGame->GetEntity(number));
            // A rival's member at its home is not the world's to give.
            if (!actor || dynamic_cast<Player*>(actor) || actor->IsDead() || covenant.IsMember(*actor) ||
                actor->covenantIndex != -1)
                continue;
            covenant.AddRecruit(*actor);
            given += covenant.IsMember(*actor) ? 1 : 0;
        }
        ASSERT_EQ(given, 2);
    }
};

} // namespace

TEST_F(RelationsMenuEndToEnd, TheKeyOpensTheRingWhoseLinesRightClicksClearAndTheRaidPageOrdersARaid)
{
    EnterTheWorld();
    ASSERT_TRUE(gClientApp->IsActive());
    int32_t count = gGameClient->GetCovenantCount();
    ASSERT_GE(count, 3) << "a new game has rival covenants";
    Tap(SDL_SCANCODE_R);
    ASSERT_NE(Relations(), nullptr);
    ASSERT_TRUE(Relations()->IsShown());
    Frames(2);

    // Each chord between neighbouring cards shows a line at its middle.
    TargaImage lines = Screenshot();
    for (int32_t i = 0; i < count; ++i) {
        std::array<int32_t, 2> a = CardCentre(i);
        std::array<int32_t, 2> b = CardCentre((i + 1) % count);
        EXPECT_GT(LinePixels(lines, (a[0] + b[0]) / 2, (a[1] + b[1]) / 2), 6) << i;
    }
    EXPECT_GT(LegendPixels(lines), 40);
    // The key that opened the ring closes it, and opens it again.
    Tap(SDL_SCANCODE_R);
    EXPECT_FALSE(Relations()->IsShown());
    Tap(SDL_SCANCODE_R);
    ASSERT_TRUE(Relations()->IsShown());
    Frames(2);

    for (int32_t i = 0; i < count; ++i)
        PressAt(CardCentre(i)[0], CardCentre(i)[1], SDL_BUTTON_RIGHT);
    TargaImage none = Screenshot();
    for (int32_t i = 0; i < count; ++i) {
        EXPECT_FALSE(Relations()->covenantCards[static_cast<size_t>(i)].selected) << i;
        std::array<int32_t, 2> a = CardCentre(i);
        std::array<int32_t, 2> b = CardCentre((i + 1) % count);
        EXPECT_EQ(LinePixels(none, (a[0] + b[0]) / 2, (a[1] + b[1]) / 2), 0) << i;
    }
    EXPECT_GT(LegendPixels(none), 40) << "the legend's first line stays";
    UIWidget* callOff = gUISystem->FindWidgetByPath("RelationsMain::StopRaid");
    ASSERT_NE(callOff, nullptr);
    EXPECT_FALSE(callOff->IsVisible()) << "no raid to call off";

    // A rival's card, its raid page, two recruits ticked and the raid started.
    int32_t own = gClientApp->GetLocalPlayer()->GetCovenant()->index;
    int32_t rival = own == 1 ? 2 : 1;
    auto* covenant = dynamic_cast<PlayerCovenant*>(gGame->GetCovenant(own));
    ASSERT_NE(covenant, nullptr);
    GiveTwoRecruits(*covenant);
    Frames(3);
    PressAt(CardCentre(rival)[0], CardCentre(rival)[1], SDL_BUTTON_LEFT);
    EXPECT_EQ(Relations()->GetCurrentPage(), gUISystem->FindMenu("RelationsDiplomacy"));
    ClickAt(86, 451);
    ASSERT_EQ(Relations()->GetCurrentPage(), gUISystem->FindMenu("RelationsRaid"));
    ASSERT_GE(gClientApp->GetLocalPlayer()->GetCovenant()->GetRecruitCount(), 2);
    ClickAt(320, 150);
    ClickAt(320, 170);
    ClickAt(86, 451);
    Frames(4);
    Player* host = HostPlayer();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(covenant->targetCovenant, rival);
    EXPECT_EQ(host->CountCompanions(), 2);

    // The raid under way is called off from the page R opens on, where its control stands only
    // while the raid holds: the party breaks up and the hero is home again.
    FramesUntil([&] { return host->position.Distance2D(gGame->GetCovenant(rival)->GetHomePosition()) < 600.0f; });
    Tap(SDL_SCANCODE_R);
    ASSERT_TRUE(Relations()->IsShown());
    ASSERT_EQ(Relations()->GetCurrentPage(), gUISystem->FindMenu("RelationsMain"));
    Frames(2);
    ASSERT_NE(callOff, nullptr);
    ASSERT_TRUE(callOff->IsVisible());
    // Before the click, the control says that the war goes on without the raid.
    PushMotion(CentreOf(*callOff)[0], CentreOf(*callOff)[1]);
    Frames(3);
    EXPECT_NE(ReadTooltip().text.find("$$RelationsStopRaidHelp$$"), std::string::npos) << ReadTooltip().text;
    gTextEvents->RemoveAll();
    ClickOn(*callOff);
    FramesUntil([&] { return covenant->targetCovenant == -1; });
    EXPECT_EQ(covenant->targetCovenant, -1);
    // The raid's end is told, and the war it leaves stands undeclared. Mended: the player read
    // that his covenant declared war on the rival as he called the raid off.
    Frames(2);
    EXPECT_EQ(covenant->GetTreatyState(rival), CovenantTreaty::War) << "the war goes on";
    EXPECT_EQ(HeardLines("$$XHasStoppedRaidingY"), 1);
    EXPECT_EQ(HeardLines("$$XDeclaresWarOnY"), 0);
    EXPECT_EQ(host->CountCompanions(), 0);
    FramesUntil([&] { return host->position.Distance2D(covenant->GetHomePosition()) < 600.0f; });
    EXPECT_LT(host->position.Distance2D(covenant->GetHomePosition()), 600.0f) << "home again";
    Frames(4);
    EXPECT_FALSE(callOff->IsVisible()) << "the raid is over";
}

// A rival's leader adventuring in the player's party, its offer of it answered Yes on its page:
// the first page of R offers to end it only while it holds, and the host ends it on both sides.
// Taken up again, it ends when the player rides out on a raid. Mended: the raid sent the partner
// home but the adventure held on, with nothing left on screen to end it.
TEST_F(RelationsMenuEndToEnd, ASharedAdventureIsEndedFromTheFirstPage)
{
    EnterTheWorld();
    int32_t own = gClientApp->GetLocalPlayer()->GetCovenant()->index;
    int32_t rival = own == 1 ? 2 : 1;
    auto* mine = dynamic_cast<PlayerCovenant*>(gGame->GetCovenant(own));
    Covenant* partner = gGame->GetCovenant(rival);
    ASSERT_TRUE(mine && partner && partner->GetLeader());
    UIWidget* part = gUISystem->FindWidgetByPath("RelationsMain::StopAdventure");
    ASSERT_NE(part, nullptr);
    Tap(SDL_SCANCODE_R);
    ASSERT_TRUE(Relations() && Relations()->IsShown());
    Frames(2);
    EXPECT_FALSE(part->IsVisible()) << "no adventure to end";
    Tap(SDL_SCANCODE_R);

    // The rival asks, and the player says Yes on the page R opens on.
    auto acceptAdventure = [&] {
        Offer together;
        together.type = ActorCovenant::kTradeOffer;
        together.entries = {{2, TradeOfferKind::SharedAdventure, 0}};
        partner->SendOffer(*mine, together);
        Frames(4);
        Tap(SDL_SCANCODE_R);
        ASSERT_TRUE(Relations()->IsShown());
        ASSERT_EQ(Relations()->GetCurrentPage(), gUISystem->FindMenu("RelationsTradeRequest"));
        const UIWidget* yes = gUISystem->FindWidgetByPath("RelationsTradeRequest::Accept");
        ASSERT_NE(yes, nullptr);
        ClickOn(*yes);
        Frames(6);
        if (Relations()->IsShown())
            Tap(SDL_SCANCODE_R);
    };
    acceptAdventure();
    ASSERT_EQ(mine->adventurePartner, rival);
    Player* host = HostPlayer();
    ASSERT_EQ(host->CountCompanions(), 1);
    Frames(4);
    Tap(SDL_SCANCODE_R);
    ASSERT_TRUE(Relations()->IsShown());
    ASSERT_EQ(Relations()->GetCurrentPage(), gUISystem->FindMenu("RelationsMain"));
    Frames(2);
    ASSERT_TRUE(part->IsVisible());
    ClickOn(*part);
    FramesUntil([&] { return mine->adventurePartner == -1; });
    EXPECT_EQ(mine->adventurePartner, -1);
    EXPECT_EQ(partner->adventurePartner, -1) << "the partner is told";
    EXPECT_EQ(host->CountCompanions(), 0);
    Frames(4);
    EXPECT_FALSE(part->IsVisible()) << "the adventure is over";

    // Together again, the hero rides out alone against a third covenant from its raid page.
    Tap(SDL_SCANCODE_R);
    acceptAdventure();
    ASSERT_EQ(mine->adventurePartner, rival) << "the same rival is taken up again";
    int32_t third = 0;
    while (third == own || third == rival)
        ++third;
    ASSERT_LT(third, gGameClient->GetCovenantCount());
    Tap(SDL_SCANCODE_R);
    ASSERT_EQ(Relations()->GetCurrentPage(), gUISystem->FindMenu("RelationsMain"));
    Frames(2);
    PressAt(CardCentre(third)[0], CardCentre(third)[1], SDL_BUTTON_LEFT);
    ClickAt(86, 451);
    ASSERT_EQ(Relations()->GetCurrentPage(), gUISystem->FindMenu("RelationsRaid"));
    ClickAt(86, 451);
    FramesUntil([&] { return mine->targetCovenant == third; });
    ASSERT_EQ(mine->targetCovenant, third);
    EXPECT_EQ(mine->adventurePartner, -1) << "the raid ended the adventure";
    EXPECT_EQ(partner->adventurePartner, -1) << "on both sides";
    EXPECT_EQ(host->CountCompanions(), 0);
}

// With nobody in the covenant to take along, the raid page says so where the list would be,
// instead of an empty box under "Tick who rides with you".
TEST_F(RelationsMenuEndToEnd, TheRaidPageSaysSoWhenNobodyCanRideAlong)
{
    EnterTheWorld();
    ASSERT_TRUE(gClientApp->IsActive());
    ASSERT_EQ(gClientApp->GetLocalPlayer()->GetCovenant()->GetRecruitCount(), 0);
    Tap(SDL_SCANCODE_R);
    ASSERT_NE(Relations(), nullptr);
    Frames(2);
    int32_t own = gClientApp->GetLocalPlayer()->GetCovenant()->index;
    int32_t rival = own == 1 ? 2 : 1;
    PressAt(CardCentre(rival)[0], CardCentre(rival)[1], SDL_BUTTON_LEFT);
    ClickAt(86, 451);
    ASSERT_EQ(Relations()->GetCurrentPage(), gUISystem->FindMenu("RelationsRaid"));
    Frames(2);
    auto* list = dynamic_cast<UIList*>(gUISystem->FindWidgetByPath("RelationsRaid::RaidNpcList"));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->rows.empty());
    TargaImage page = Screenshot();
    int32_t x = static_cast<int32_t>(list->GetScreenPosition().x);
    int32_t y = static_cast<int32_t>(list->GetScreenPosition().y);
    int32_t right = x + static_cast<int32_t>(list->size[0]);
    EXPECT_GT(BrightPixels(page, x, y, right, y + 40, 150), 40) << "the list's place says why it is empty";
    EXPECT_EQ(BrightPixels(page, right, y, 638, y + 60, 150), 0) << "the words run out of the list";
}

// Both charts stand on drawn axes, with the covenants' legend above them.
TEST_F(RelationsMenuEndToEnd, TheChartsHaveAxesAndALegend)
{
    EnterTheWorld();
    ASSERT_TRUE(gClientApp->IsActive());
    Tap(SDL_SCANCODE_R);
    ASSERT_NE(Relations(), nullptr);
    Frames(2);
    for (int32_t button : {394, 426}) {
        SCOPED_TRACE(button);
        ClickAt(86, button);
        Frames(2);
        TargaImage chart = Screenshot();
        EXPECT_GT(BrightPixels(chart, 98, 110, 102, 370, 120), 400) << "the value axis";
        EXPECT_GT(BrightPixels(chart, 110, 378, 530, 382, 120), 350) << "the time axis";
        EXPECT_GT(CountPixels(chart, 100, 42, 540, 74, [](const auto& p) { return std::max({p[0], p[1], p[2]}) > 120; }),
                  100)
            << "the legend";
        Tap(SDL_SCANCODE_ESCAPE);
        Frames(1);
        if (!Relations()->IsShown())
            Tap(SDL_SCANCODE_R);
        Frames(2);
    }
}

// The screen's pages lie on the full-screen pages' backdrop, the same picture as the display's
// options show beside their panel. Mended: drawn as a repeating picture it was held at its edge, and
// its last row ran down the screen in stripes, a dark one down the left of every page.
TEST_F(RelationsMenuEndToEnd, ThePagesLieOnTheFullScreenPagesBackdrop)
{
    EnterTheWorld();
    ASSERT_TRUE(gClientApp->IsActive());
    Tap(SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(Shown("GameMenu"));
    ClickOn(*gUISystem->FindWidgetByPath("GameMenu::Options"));
    ClickOn(*gUISystem->FindWidgetByPath("Options::Video"));
    ASSERT_TRUE(Shown("OptionsVideo"));
    // Left of the options' panel, as bare on the first page and the charts.
    constexpr int x0 = 4, y0 = 120, x1 = 56, y1 = 340;
    TargaImage options = Screenshot();
    while (!gUISystem->GetMenuStack().empty())
        Tap(SDL_SCANCODE_ESCAPE);
    Tap(SDL_SCANCODE_R);
    ASSERT_TRUE(Relations() && Relations()->IsShown());
    gTextEvents->RemoveAll();
    for (const char* page : {"ShowRelations", "ShowPowerCompare", "ShowInfluenceCompare"}) {
        Relations()->HandleMenuCommand(page);
        Frames(2);
        EXPECT_EQ(ChangedPixels(options, Screenshot(), x0, y0, x1, y1, 3), 0) << page;
    }
}

// The lines join the cards' centres, where each card writes its covenant's names: the words stay
// as they are whether the lines are drawn under them or not.
TEST_F(RelationsMenuEndToEnd, TheLinesBetweenTheCardsRunUnderTheCovenantsNamesNotOverThem)
{
    EnterTheWorld();
    int32_t count = gGameClient->GetCovenantCount();
    ASSERT_GE(count, 3) << "a new game has rival covenants";
    Tap(SDL_SCANCODE_R);
    ASSERT_TRUE(Relations() && Relations()->IsShown());
    Frames(2);
    // The notices over the screen (the level's name on arrival) are not the cards' to keep.
    gTextEvents->RemoveAll();
    TargaImage lined = Screenshot();
    for (const char* var : {"rel_showRelations", "rel_showTreaties", "rel_showTradeRoutes"})
        gUserVarSystem->SetStringByName(var, "0");
    TargaImage bare = Screenshot();
    for (int32_t i = 0; i < count; ++i) {
        const UIMenu& card = *Relations()->covenantCards[static_cast<size_t>(i)].card;
        // The name in the middle of the card, the coloured name over it and the lines beside it.
        int32_t written = 0;
        for (UIWidget* words : card.GetWidgets()) {
            if (!words->IsVisible() || (words->text.empty() && words->displayText.empty()))
                continue;
            std::array<int32_t, 4> box = WordsBox(*words);
            written += box[2] > box[0] ? 1 : 0;
            EXPECT_LE(ChangedPixels(lined, bare, box[0], box[1], box[2], box[3], 60), 2)
                << "a line crosses the words \"" << WideToNarrow(words->displayText) << words->text << "\" on card " << i;
        }
        EXPECT_GE(written, 5) << "card " << i << " writes its two names and three lines";
    }
    // Drawn at all: the lines between neighbours still show between the cards.
    std::array<int32_t, 2> a = CardCentre(0);
    std::array<int32_t, 2> b = CardCentre(1);
    EXPECT_GT(LinePixels(lined, (a[0] + b[0]) / 2, (a[1] + b[1]) / 2), 6);
    EXPECT_EQ(LinePixels(bare, (a[0] + b[0]) / 2, (a[1] + b[1]) / 2), 0);
}

// The longest covenant name the new-character screen takes, of its widest letter: on the ring the
// player's card keeps it within the card, and no card's words (or their backdrops) cover another's.
TEST_F(RelationsMenuEndToEnd, TheLongestCovenantNameStaysOnItsCardAndCoversNoOtherWords)
{
    // As many rivals as the screen offers, so the ring is as tight as it gets.
    ClickAt(320, 196);
    ASSERT_NO_FATAL_FAILURE(ChooseInBox("NewCharacter::Rivals", "6"));
    ASSERT_EQ(gUserVarSystem->GetStringByName("NumCovenants"), "6");
    EnterTheWorld(std::string(30, 'W'));
    ASSERT_EQ(gUserVarSystem->GetStringByName("CovenantName"), std::string(24, 'W')) << "the field takes 24 letters";
    int32_t count = gGameClient->GetCovenantCount();
    ASSERT_GE(count, 4) << "every rival the shipped world takes, and the player's own";
    Tap(SDL_SCANCODE_R);
    ASSERT_TRUE(Relations() && Relations()->IsShown());
    Frames(2);
    int32_t own = gClientApp->GetLocalPlayer()->GetCovenant()->index;
    const UIMenu& card = *Relations()->covenantCards[static_cast<size_t>(own)].card;
    std::array<int32_t, 4> name = WordsBox(*Relations()->covenantCards[static_cast<size_t>(own)].nameWidget);
    ASSERT_GT(name[2], name[0]) << "the name is written";
    EXPECT_GE(name[0], static_cast<int32_t>(card.position[0]));
    EXPECT_LE(name[2], static_cast<int32_t>(card.position[0] + 64.0f)) << "the name keeps to the card's width";
    EXPECT_GE(name[1], static_cast<int32_t>(card.position[1]));
    EXPECT_LE(name[3], static_cast<int32_t>(card.position[1] + 64.0f));

    std::vector<CardWords> all = AllCardWords(count);
    EXPECT_GE(all.size(), static_cast<size_t>(5 * count)) << "each card its two names and three lines";
    for (size_t a = 0; a < all.size(); ++a)
        for (size_t b = a + 1; b < all.size(); ++b)
            EXPECT_FALSE(Covers(all[a].box, all[b].box))
                << "card " << all[a].card << " \"" << WideToNarrow(all[a].widget->displayText) << all[a].widget->text
                << "\" and card " << all[b].card << " \"" << WideToNarrow(all[b].widget->displayText) << all[b].widget->text << "\"";
}

TEST_F(RelationsMenuEndToEnd, ARumourAboutARivalIsPricedOnItsPageRefusedWhileTheStoreIsShortAndPaidOnceItIsNot)
{
    EnterTheWorld();
    int32_t own = gClientApp->GetLocalPlayer()->GetCovenant()->index;
    int32_t rival = own == 1 ? 2 : 1;
    Covenant* store = gGame->GetCovenant(own);
    const Covenant* target = gGame->GetCovenant(rival);
    ASSERT_NE(store, nullptr);
    ASSERT_NE(target, nullptr);
    int32_t cost = static_cast<int32_t>(std::ceil(gGameData->GetTuning().rumorCostPerLevel[0] * target->leaderLevel));
    ASSERT_GT(cost, 0);
    store->statistics.Set(CovenantStat::Money, cost - 1);
    Tap(SDL_SCANCODE_R);
    ASSERT_TRUE(Relations()->IsShown());
    Frames(3);
    PressAt(CardCentre(rival)[0], CardCentre(rival)[1], SDL_BUTTON_LEFT);
    ASSERT_EQ(Relations()->GetCurrentPage(), gUISystem->FindMenu("RelationsDiplomacy"));
    ASSERT_EQ(gGameClient->selectedCovenant, rival) << "the rumour is about the covenant whose card was clicked";
    Frames(2);

    // Each of the three kinds with its price; the store one crystal short shows the quick one red.
    for (int32_t kind = 0; kind < 3; ++kind) {
        const char* rows[] = {"RumorQuickLabel", "RumorPlannedLabel", "RumorCraftedLabel"};
        const UIWidget* row = gUISystem->FindWidgetByPath(std::string("RelationsDiplomacy::") + rows[kind]);
        ASSERT_NE(row, nullptr) << kind;
        int32_t price = static_cast<int32_t>(
            std::ceil(gGameData->GetTuning().rumorCostPerLevel[static_cast<size_t>(kind)] * target->leaderLevel));
        EXPECT_EQ(row->text, StringFormat("$$RumorText%d$$", kind + 1) +
                                 MakeLocToken("RumorCost", "%s%d", ColorSystem::MakeColorCode(1).c_str(), price))
            << kind;
    }
    EXPECT_GT(RedRumorPixels(Screenshot()), 20);
    const UIWidget* purse = gUISystem->FindWidgetByPath("RelationsDiplomacy::RumorPurse");
    ASSERT_NE(purse, nullptr);
    EXPECT_EQ(purse->text, StringFormat("%d $$Crystals$$", cost - 1)) << "the store the prices are measured against";
    int32_t before = RumorLines(*target);
    ClickAt(320, 283);
    Frames(4);
    EXPECT_EQ(store->statistics.Get(CovenantStat::Money), cost - 1) << "a store short of the price pays nothing";
    EXPECT_EQ(RumorLines(*target), before) << "and nothing is told";

    store->statistics.Set(CovenantStat::Money, cost * 3);
    Frames(4);
    EXPECT_EQ(RedRumorPixels(Screenshot()), 0) << "the price is within the store now";
    ClickAt(320, 283);
    Frames(4);
    EXPECT_EQ(store->statistics.Get(CovenantStat::Money), cost * 2) << "the world host took the price";
    EXPECT_GT(RumorLines(*target), before) << "and told how the rumour about the rival went";
    EXPECT_EQ(Relations()->GetCurrentPage(), gUISystem->FindMenu("RelationsDiplomacy")) << "the page stays";
}

// War declared outright from the rival's page, not only by a raid reaching its home.
TEST_F(RelationsMenuEndToEnd, WarIsDeclaredOnARivalFromItsPage)
{
    EnterTheWorld();
    int32_t own = gClientApp->GetLocalPlayer()->GetCovenant()->index;
    int32_t rival = own == 1 ? 2 : 1;
    const Covenant* target = gGame->GetCovenant(rival);
    ASSERT_NE(target, nullptr);
    ASSERT_NE(target->GetTreatyState(own), CovenantTreaty::War);
    Tap(SDL_SCANCODE_R);
    ASSERT_TRUE(Relations()->IsShown());
    Frames(3);
    PressAt(CardCentre(rival)[0], CardCentre(rival)[1], SDL_BUTTON_LEFT);
    ASSERT_EQ(Relations()->GetCurrentPage(), gUISystem->FindMenu("RelationsDiplomacy"));
    Frames(2);
    const UIWidget* war = gUISystem->FindWidgetByPath("RelationsDiplomacy::WarButton");
    ASSERT_NE(war, nullptr) << "the page offers war";
    EXPECT_EQ(DrawnTimes(WordsDrawn(), "$$RelationsAtWar$$"), 0) << "no war yet";
    ClickOn(*war);
    FramesUntil([&] { return target->GetTreatyState(own) == CovenantTreaty::War; });
    EXPECT_EQ(target->GetTreatyState(own), CovenantTreaty::War) << "the world host carried the declaration out";
    EXPECT_EQ(gGame->GetCovenant(own)->GetTreatyState(rival), CovenantTreaty::War);
    // The page shows the war once the game update brings it, where the button stood. Mended: the
    // page stayed as it was, and the news went to the log behind the screen.
    Frames(2);
    ASSERT_EQ(Relations()->GetCurrentPage(), gUISystem->FindMenu("RelationsDiplomacy"));
    std::vector<std::string> drawn = WordsDrawn();
    EXPECT_EQ(DrawnTimes(drawn, "$$RelationsAtWar$$"), 1);
    EXPECT_EQ(DrawnTimes(drawn, "$$RelationsDeclareWar$$"), 0) << "war cannot be declared twice";
}

// The trade page asks the rival what it would pay for the hero's goods: it offers money for the
// tunic he carries, the offer is seen on its page and taken with Yes, the tunic going and the money
// coming; asked again with nothing more it wants, the page says it offers nothing. Mended: no
// screen asked a rival for an offer, and a rival never offered to buy the player's goods.
TEST_F(RelationsMenuEndToEnd, ARivalAskedOnTheTradePageOffersForTheHerosGoods)
{
    EnterTheWorld();
    int32_t own = gClientApp->GetLocalPlayer()->GetCovenant()->index;
    int32_t rival = own == 1 ? 2 : 1;
    Covenant* buyer = gGame->GetCovenant(rival);
    ASSERT_NE(buyer, nullptr);
    auto* leader = dynamic_cast<Sentient*>(buyer->GetLeader());
    ASSERT_NE(leader, nullptr);
    leader->stats.Set(CharacterStat::Money, 100000);
    Player* host = HostPlayer();
    ASSERT_NE(host, nullptr);
    // The hero carries the tunic alone.
    for (int32_t bag = InventoryGroupIndex::Bag1; bag <= InventoryGroupIndex::Bag4; ++bag)
        for (int32_t slot = 0; slot < host->inventory->GetSlotCount(bag); ++slot)
            host->inventory->DeleteAt(bag, slot);
    std::unique_ptr<ItemBase> tunic = std::make_unique<Item>();
    tunic->SetEntryByName("QuiltedTunic");
    std::string name = tunic->GetDisplayName();
    ASSERT_TRUE(host->inventory->PlaceItem(tunic, InventoryGroupIndex::Bag1, 0, kPlaceAnyGroup));
    int32_t money = host->stats.Get(CharacterStat::Money);
    Frames(4);

    Tap(SDL_SCANCODE_R);
    ASSERT_TRUE(Relations() && Relations()->IsShown());
    Frames(2);
    PressAt(CardCentre(rival)[0], CardCentre(rival)[1], SDL_BUTTON_LEFT);
    ClickOn(*gUISystem->FindWidgetByPath("RelationsDiplomacy::TradeButton"));
    Frames(2);
    ASSERT_EQ(Relations()->GetCurrentPage(), gUISystem->FindMenu("RelationsTrade"));
    const UIWidget* ask = gUISystem->FindWidgetByPath("RelationsTrade::AskButton");
    ASSERT_TRUE(ask && ask->IsVisible()) << "the page asks the rival for an offer";
    EXPECT_EQ(DrawnTimes(WordsDrawn(), "$$RelationsAskForOffer$$"), 1) << "its words on one line";
    ClickOn(*ask);
    const UIWidget* waits = gUISystem->FindWidgetByPath("RelationsTrade::OfferWaits");
    ASSERT_NE(waits, nullptr);
    FramesUntil([&] { return waits->IsVisible(); });
    ASSERT_TRUE(waits->IsVisible()) << "the rival's offer waits";
    const UIWidget* response = gUISystem->FindWidgetByPath("RelationsTrade::Response");
    ASSERT_NE(response, nullptr);
    // Turned down and asked again, the rival offers again. Mended: the ask looked past the tunic
    // and said it made no offer.
    ClickOn(*gUISystem->FindWidgetByPath("RelationsTrade::SeeOffer"));
    ClickOn(*gUISystem->FindWidgetByPath("RelationsTradeRequest::Reject"));
    FramesUntil([&] { return !waits->IsVisible() && !buyer->GetPendingOffer(own); });
    ClickOn(*gUISystem->FindWidgetByPath("RelationsTradeRequest::TradeButton"));
    Frames(2);
    ASSERT_EQ(Relations()->GetCurrentPage(), gUISystem->FindMenu("RelationsTrade"));
    ClickOn(*ask);
    FramesUntil([&] { return waits->IsVisible(); });
    ASSERT_TRUE(waits->IsVisible()) << "offered again; the answer: " << response->text;
    // Asked while its offer waits, the rival keeps it and says so.
    ClickOn(*ask);
    FramesUntil([&] { return response->text.find("$$DiplomacyResponse29$$") != std::string::npos; });
    EXPECT_NE(response->text.find("$$DiplomacyResponse29$$"), std::string::npos) << response->text;
    ClickOn(*gUISystem->FindWidgetByPath("RelationsTrade::SeeOffer"));
    Frames(2);
    ASSERT_EQ(Relations()->GetCurrentPage(), gUISystem->FindMenu("RelationsTradeRequest"));
    auto* asked = dynamic_cast<UIList*>(gUISystem->FindWidgetByPath("RelationsTradeRequest::Asked"));
    auto* given = dynamic_cast<UIList*>(gUISystem->FindWidgetByPath("RelationsTradeRequest::Given"));
    ASSERT_TRUE(asked && given);
    ASSERT_EQ(asked->rows.size(), 1u);
    EXPECT_EQ(gLocSystem->Translate(asked->rows[0]->name), gLocSystem->Translate(name)) << "the tunic is asked for";
    ASSERT_EQ(given->rows.size(), 1u) << "and money given";
    ClickOn(*gUISystem->FindWidgetByPath("RelationsTradeRequest::Accept"));
    FramesUntil([&] { return !host->inventory->GetItem(InventoryGroupIndex::Bag1, 0); });
    EXPECT_EQ(host->inventory->GetItem(InventoryGroupIndex::Bag1, 0), nullptr) << "the tunic went";
    EXPECT_GT(host->stats.Get(CharacterStat::Money), money) << "the money came";

    // Nothing more it wants: the page says so.
    ClickOn(*gUISystem->FindWidgetByPath("RelationsTradeRequest::TradeButton"));
    Frames(2);
    ASSERT_EQ(Relations()->GetCurrentPage(), gUISystem->FindMenu("RelationsTrade"));
    ClickOn(*ask);
    FramesUntil([&] { return response->text.find("$$DiplomacyResponse27$$") != std::string::npos; });
    EXPECT_NE(response->text.find("$$DiplomacyResponse27$$"), std::string::npos) << response->text;
    EXPECT_FALSE(waits->IsVisible()) << "no offer waits";

    // A demand for tribute is not dodged by asking for an offer for a tunic it would buy.
    tunic = std::make_unique<Item>();
    tunic->SetEntryByName("QuiltedTunic");
    ASSERT_TRUE(host->inventory->PlaceItem(tunic, InventoryGroupIndex::Bag1, 0, kPlaceAnyGroup));
    Offer demand;
    demand.type = ActorCovenant::kDemandOffer;
    demand.entries = {{1, TradeOfferKind::CovenantMoney, 5}};
    buyer->SendOffer(*gGame->GetCovenant(own), demand);
    FramesUntil([&] { return waits->IsVisible(); });
    ClickOn(*ask);
    FramesUntil([&] { return response->text.find("$$DiplomacyResponse29$$") != std::string::npos; });
    EXPECT_NE(response->text.find("$$DiplomacyResponse29$$"), std::string::npos) << response->text;
    const Offer* waiting = buyer->GetPendingOffer(own);
    ASSERT_NE(waiting, nullptr);
    EXPECT_EQ(waiting->type, ActorCovenant::kDemandOffer) << "the demand still waits";
}

// A rival's offer on its own page: R opens on it, its terms in two lists (what the player's covenant
// would give, what the rival gives; the time it waits is the save and resume test's), and Yes there
// accepts it, the world host carrying it out. Mended: the page showed only that an offer waited.
TEST_F(RelationsMenuEndToEnd, ARivalsOfferIsShownOnItsPageAndAcceptedThere)
{
    EnterTheWorld();
    int32_t own = gClientApp->GetLocalPlayer()->GetCovenant()->index;
    int32_t rival = own == 1 ? 2 : 1;
    Covenant* mine = gGame->GetCovenant(own);
    Covenant* maker = gGame->GetCovenant(rival);
    ASSERT_TRUE(mine && maker);
    maker->statistics.Set(CovenantStat::Money, 100);
    int32_t before = mine->statistics.Get(CovenantStat::Money);
    Offer gift;
    gift.type = ActorCovenant::kGiftOffer;
    gift.entries = {{0, TradeOfferKind::CovenantMoney, 5}};
    maker->SendOffer(*mine, gift);
    Frames(4);
    Tap(SDL_SCANCODE_R);
    ASSERT_TRUE(Relations() && Relations()->IsShown());
    ASSERT_EQ(Relations()->GetCurrentPage(), gUISystem->FindMenu("RelationsTradeRequest"));
    Frames(2);

    auto* asked = dynamic_cast<UIList*>(gUISystem->FindWidgetByPath("RelationsTradeRequest::Asked"));
    auto* given = dynamic_cast<UIList*>(gUISystem->FindWidgetByPath("RelationsTradeRequest::Given"));
    ASSERT_TRUE(asked && given) << "the page lists the terms";
    EXPECT_TRUE(asked->rows.empty()) << "a gift asks nothing";
    ASSERT_EQ(given->rows.size(), 1u);
    EXPECT_EQ(gLocSystem->Translate(given->rows[0]->name).rfind("5 ", 0), 0u) << given->rows[0]->name;
    TargaImage page = Screenshot();
    Vector2 at = given->GetScreenPosition();
    EXPECT_GT(BrightPixels(page, static_cast<int>(at.x), static_cast<int>(at.y), static_cast<int>(at.x + given->size[0]),
                           static_cast<int>(at.y) + 16, 150),
              15)
        << "the term is drawn";

    // The pages of the player's own deal and of the rival's answer to it say whose offer waits and
    // where, and take the player back to it.
    std::string name = gLocSystem->Translate(gGameClient->GetCovenant(rival, false)->GetShownName());
    const UIMenu* request = gUISystem->FindMenu("RelationsTradeRequest");
    for (const char* way : {"", "RelationsTrade::ItemsButton", "RelationsTrade::AnswerButton"}) {
        SCOPED_TRACE(way);
        const UIWidget* trade = gUISystem->FindWidgetByPath("RelationsTradeRequest::TradeButton");
        ASSERT_NE(trade, nullptr);
        ClickOn(*trade);
        if (*way != '\0') {
            const UIWidget* button = gUISystem->FindWidgetByPath(way);
            ASSERT_NE(button, nullptr);
            ClickOn(*button);
        }
        Frames(2);
        const UIMenu* page = Relations()->GetCurrentPage();
        ASSERT_TRUE(page && page != request);
        const UIWidget* where = gUISystem->FindWidgetByPath(page->name + "::OfferWaits");
        ASSERT_TRUE(where && where->IsVisible()) << page->name;
        EXPECT_NE(gLocSystem->Translate(where->text).find(name), std::string::npos) << where->text;
        const UIWidget* back = gUISystem->FindWidgetByPath(page->name + "::SeeOffer");
        ASSERT_TRUE(back && back->IsVisible());
        ClickOn(*back);
        Frames(2);
        ASSERT_EQ(Relations()->GetCurrentPage(), request);
    }

    const UIWidget* yes = gUISystem->FindWidgetByPath("RelationsTradeRequest::Accept");
    ASSERT_NE(yes, nullptr);
    ClickOn(*yes);
    Frames(6);
    EXPECT_EQ(mine->statistics.Get(CovenantStat::Money), before + 5) << "the world host carried the gift out";
    EXPECT_EQ(maker->GetPendingOffer(own), nullptr);
    EXPECT_TRUE(given->rows.empty()) << "and it is no longer listed";
}

// A long covenant name keeps its words whole on the ring ("Cinderfold" broke into "Cinderfo" and
// "ld"); a rival's page names it once, in its colour (its description line wrote the name a second
// time under it); a deal built with one rival is gone when the player turns to another, whose goods
// and terms it never named; and the card's rank lines say in their tooltips what they count.
TEST_F(RelationsMenuEndToEnd, ARivalIsNamedOnceAndADealStaysWithTheRivalItWasBuiltFor)
{
    EnterTheWorld("Cinderfold Lodge of Ash");
    int32_t own = gClientApp->GetLocalPlayer()->GetCovenant()->index;
    int32_t first = own == 1 ? 2 : 1;
    int32_t second = own == 0 || first == 0 ? 3 - first : 0;
    ASSERT_NE(second, own);
    Tap(SDL_SCANCODE_R);
    ASSERT_TRUE(Relations() && Relations()->IsShown());
    Frames(2);
    // The player's covenant's long name keeps its long word whole, over its card and in it.
    std::vector<std::string> ring = WordsDrawn();
    EXPECT_EQ(std::count_if(ring.begin(), ring.end(),
                            [](const std::string& words) { return words.find("Cinderfold") != std::string::npos; }),
              2);

    // The influence line's tooltip.
    const UIMenu& card = *Relations()->covenantCards[static_cast<size_t>(first)].card;
    PushMotion(static_cast<int32_t>(card.position[0] + 80.0f), static_cast<int32_t>(card.position[1] + 7.0f));
    Frames(3);
    EXPECT_NE(ReadTooltip().text.find("$$CovenantInfluenceRankHelp$$"), std::string::npos) << ReadTooltip().text;

    PressAt(CardCentre(first)[0], CardCentre(first)[1], SDL_BUTTON_LEFT);
    ASSERT_EQ(Relations()->GetCurrentPage(), gUISystem->FindMenu("RelationsDiplomacy"));
    Frames(2);
    std::string name = gLocSystem->Translate(gGameClient->GetCovenant(first, false)->GetShownName());
    std::vector<std::string> drawn = WordsDrawn();
    EXPECT_EQ(std::count_if(drawn.begin(), drawn.end(),
                            [&name](const std::string& words) { return gLocSystem->Translate(words).find(name) != std::string::npos; }),
              1)
        << name << " written on its page";

    // A pact put into a deal with the first rival through the trade window's own rows.
    Tap(SDL_SCANCODE_R);
    Tap(SDL_SCANCODE_T);
    ASSERT_TRUE(Shown("Trade"));
    auto* treaties = dynamic_cast<UIList*>(gUISystem->FindWidgetByPath("Trade::PlayerTreaties"));
    ASSERT_TRUE(treaties && !treaties->rows.empty());
    Vector2 row = treaties->GetScreenPosition();
    ClickAt(static_cast<int32_t>(row.x) + 40, static_cast<int32_t>(row.y) + 8);
    Frames(2);
    ASSERT_FALSE(gGameClient->GetTrade().GetOffer().empty()) << "a deal built with " << name;
    Tap(SDL_SCANCODE_ESCAPE);
    Tap(SDL_SCANCODE_R);
    ASSERT_TRUE(Relations()->IsShown());
    Relations()->SwitchTo(UIRelationsMenu::kMainPage);
    Frames(2);
    PressAt(CardCentre(second)[0], CardCentre(second)[1], SDL_BUTTON_LEFT);
    ASSERT_EQ(Relations()->selectedCovenant, second);
    Tap(SDL_SCANCODE_R);
    Tap(SDL_SCANCODE_T);
    ASSERT_TRUE(Shown("Trade"));
    Frames(2);
    EXPECT_TRUE(gGameClient->GetTrade().GetOffer().empty()) << "the deal built for another rival";
    for (const char* list : {"Trade::PlayerOffer", "Trade::OtherOffer"}) {
        auto* offer = dynamic_cast<UIList*>(gUISystem->FindWidgetByPath(list));
        ASSERT_NE(offer, nullptr);
        EXPECT_TRUE(offer->rows.empty()) << list;
    }
}

// Two rivals offer the player one of their goods each, from the same cell of their stores, the
// second heard last: the first's page names the first's goods, and a third rival, who offered
// nothing, shows no offer in the trade window. Mended: the pages named the goods of whichever
// rival was heard last, and a rival with no offer showed the last one heard.
TEST_F(RelationsMenuEndToEnd, EachRivalsPageShowsOnlyTheOfferAndTheGoodsThatRivalPut)
{
    EnterTheWorld();
    int32_t own = gClientApp->GetLocalPlayer()->GetCovenant()->index;
    std::vector<ActorCovenant*> rivals;
    std::vector<int32_t> indices;
    for (int32_t i = 0; i < gGame->GetCovenantCount() && rivals.size() < 3; ++i)
        if (auto* rival = dynamic_cast<ActorCovenant*>(gGame->GetCovenant(i)); rival && i != own) {
            rivals.push_back(rival);
            indices.push_back(i);
        }
    ASSERT_EQ(rivals.size(), 3u);
    // Each of the first two puts a different thing in the first cell of its goods and offers it.
    std::vector<std::string> names;
    for (size_t r = 0; r < 2; ++r) {
        std::unique_ptr<ItemBase> goods = std::make_unique<Item>();
        goods->SetEntryByName(r == 0 ? "TravelBread" : "HealingDraught");
        names.push_back(goods->GetDisplayName());
        rivals[r]->inventory->DeleteAt(ActorCovenant::kGoodsBag, 0);
        ASSERT_TRUE(rivals[r]->inventory->PlaceItem(goods, ActorCovenant::kGoodsBag, 0, kPlaceAnyGroup));
        const ItemBase* placed = rivals[r]->inventory->GetItem(ActorCovenant::kGoodsBag, 0);
        ASSERT_TRUE(placed && placed->GetDisplayName() == names[r]) << "the goods stand in the first cell";
        Offer gift;
        gift.type = ActorCovenant::kGiftOffer;
        gift.entries = {{0, TradeOfferKind::Item, TradeOfferEntry::PackItemPlace(ActorCovenant::kGoodsBag, 0)}};
        rivals[r]->SendOffer(*gGame->GetCovenant(own), gift);
        Frames(3);
    }
    ASSERT_NE(gLocSystem->Translate(names[0]), gLocSystem->Translate(names[1]));

    auto* given = dynamic_cast<UIList*>(gUISystem->FindWidgetByPath("RelationsTradeRequest::Given"));
    const UIWidget* ignore = gUISystem->FindWidgetByPath("RelationsTradeRequest::Ignore");
    ASSERT_TRUE(given && ignore);
    for (size_t r = 0; r < 2; ++r) {
        SCOPED_TRACE(names[r]);
        Tap(SDL_SCANCODE_R);
        ASSERT_TRUE(Relations() && Relations()->IsShown());
        ASSERT_EQ(Relations()->GetCurrentPage(), gUISystem->FindMenu("RelationsTradeRequest"));
        ASSERT_EQ(gGameClient->selectedCovenant, indices[r]) << "the screen opens on the rival still asking";
        Frames(2);
        ASSERT_EQ(given->rows.size(), 1u);
        EXPECT_EQ(gLocSystem->Translate(given->rows[0]->name), gLocSystem->Translate(names[r]))
            << "the goods this rival offered";
        // Ignored, the offer waits unasked and the screen opens elsewhere.
        ClickOn(*ignore);
        Frames(2);
        if (Relations()->IsShown())
            Tap(SDL_SCANCODE_R);
    }

    Tap(SDL_SCANCODE_R);
    ASSERT_TRUE(Relations()->IsShown());
    ASSERT_EQ(Relations()->GetCurrentPage(), gUISystem->FindMenu("RelationsMain"));
    PressAt(CardCentre(indices[2])[0], CardCentre(indices[2])[1], SDL_BUTTON_LEFT);
    ASSERT_EQ(Relations()->selectedCovenant, indices[2]);
    Tap(SDL_SCANCODE_R);
    Tap(SDL_SCANCODE_T);
    ASSERT_TRUE(Shown("Trade"));
    ASSERT_EQ(gGameClient->selectedCovenant, indices[2]);
    Frames(2);
    for (const char* list : {"Trade::IncomingAsked", "Trade::IncomingGiven"}) {
        auto* rows = dynamic_cast<UIList*>(gUISystem->FindWidgetByPath(list));
        ASSERT_NE(rows, nullptr);
        EXPECT_TRUE(rows->rows.empty()) << list << ": another rival's offer, first row "
                                        << (rows->rows.empty() ? "" : rows->rows[0]->name);
    }
}

// Two rivals ally while the player's covenant fights one of them, the other's trade route open
// with his: the news names the new ally taking up the war for its ally, and the route that war
// closes. Mended: the player read that his covenant declared war on the new ally and closed its
// route, which he never did.
TEST_F(RelationsMenuEndToEnd, ARivalJoiningItsAllysWarOnThePlayerIsToldAsItsOwnWar)
{
    EnterTheWorld();
    int32_t own = gClientApp->GetLocalPlayer()->GetCovenant()->index;
    Covenant* mine = gGame->GetCovenant(own);
    ASSERT_NE(mine, nullptr);
    std::vector<Covenant*> rivals;
    for (int32_t i = 0; i < gGame->GetCovenantCount(); ++i)
        if (Covenant* rival = gGame->GetCovenant(i); rival && i != own && !rival->eliminated)
            rivals.push_back(rival);
    ASSERT_GE(rivals.size(), 2u);
    Covenant* foe = rivals[0];
    gGame->AnnounceDiplomacy(own, foe->index, CovenantTreaty::War, false);
    // The new ally: a rival the war drew in on neither side.
    Covenant* ally = nullptr;
    for (size_t r = 1; r < rivals.size() && !ally; ++r)
        if (rivals[r]->GetTreatyState(own) != CovenantTreaty::War && rivals[r]->GetTreatyState(own) != CovenantTreaty::Raid)
            ally = rivals[r];
    ASSERT_NE(ally, nullptr);
    gGame->SetTradeRoute(mine, ally, 1, false);
    Frames(4);
    ASSERT_EQ(mine->GetTradeRouteKind(ally->index), 1);
    gTextEvents->RemoveAll();

    gGame->AnnounceDiplomacy(ally->index, foe->index, CovenantTreaty::Alliance, false);
    Frames(4);
    EXPECT_EQ(ally->GetTreatyState(own), CovenantTreaty::War) << "the ally takes up its ally's war";
    EXPECT_EQ(mine->GetTradeRouteKind(ally->index), 0) << "and the route closes";
    std::string joins = MakeLocToken("DeclareWarHonorTreaty", "%s %s %s %s %s", DiplomacyText::CovenantLine(*ally).c_str(),
                                     DiplomacyText::Treaty(CovenantTreaty::Alliance).c_str(),
                                     DiplomacyText::CovenantLine(*foe).c_str(),
                                     DiplomacyText::Treaty(CovenantTreaty::War).c_str(),
                                     DiplomacyText::CovenantLine(*mine).c_str());
    std::string closed = MakeLocToken("XTradeRouteWithYClosedByWar", "%s %s %s", DiplomacyText::CovenantLine(*ally).c_str(),
                                      DiplomacyText::TradeRoute(1).c_str(), DiplomacyText::CovenantLine(*mine).c_str());
    EXPECT_EQ(HeardLines(joins), 1) << "the ally named, and why it fights";
    EXPECT_GE(HeardLines(closed), 1) << "the route closed by that war";
    EXPECT_EQ(HeardLines("$$XDeclaresWarOnY"), 0);
    EXPECT_EQ(HeardLines("$$XCancelledYTradeRouteWithZ"), 0);
}

// R, a rival's card, Trade, then "Your offer": the page says it deals in goods only and where the
// rest is dealt, and each of its lists says so when it stands empty (the hero carries nothing that
// can be traded). A rival's demand for tribute is called a demand on its page, whose "They give"
// says nothing is given, on every page and notice that leads to it, and in the words that end it,
// turned down or run out, where an offer is still called an offer. Mended: the lists stood empty
// without a word, and a demand read as an offer.
TEST_F(RelationsMenuEndToEnd, TheGoodsPageSaysWhatItHoldsAndADemandIsCalledADemand)
{
    EnterTheWorld();
    int32_t own = gClientApp->GetLocalPlayer()->GetCovenant()->index;
    int32_t rival = own == 1 ? 2 : 1;
    Player* host = HostPlayer();
    ASSERT_NE(host, nullptr);
    // The bags the goods are listed from, emptied.
    for (int32_t bag = InventoryGroupIndex::Bag1; bag <= InventoryGroupIndex::Bag4; ++bag)
        for (int32_t slot = 0; slot < host->inventory->GetSlotCount(bag); ++slot)
            host->inventory->DeleteAt(bag, slot);
    Frames(4);
    Tap(SDL_SCANCODE_R);
    ASSERT_TRUE(Relations() && Relations()->IsShown());
    Frames(2);
    PressAt(CardCentre(rival)[0], CardCentre(rival)[1], SDL_BUTTON_LEFT);
    ASSERT_EQ(Relations()->GetCurrentPage(), gUISystem->FindMenu("RelationsDiplomacy"));
    for (const char* button : {"RelationsDiplomacy::TradeButton", "RelationsTrade::ItemsButton"}) {
        const UIWidget* next = gUISystem->FindWidgetByPath(button);
        ASSERT_NE(next, nullptr) << button;
        ClickOn(*next);
        Frames(2);
    }
    ASSERT_EQ(Relations()->GetCurrentPage(), gUISystem->FindMenu("RelationsTradeItems"));
    auto* yours = dynamic_cast<UIList*>(gUISystem->FindWidgetByPath("RelationsTradeItems::PlayerItems"));
    auto* theirs = dynamic_cast<UIList*>(gUISystem->FindWidgetByPath("RelationsTradeItems::OtherItems"));
    ASSERT_TRUE(yours && theirs);
    FramesUntil([yours] { return yours->rows.empty(); });
    ASSERT_TRUE(yours->rows.empty()) << "nothing the hero carries can be traded";
    std::vector<std::string> drawn = WordsDrawn();
    // The page says what it deals in, in as many lines as its box wraps the words into.
    std::string help = gLocSystem->Translate("$$RelationsTradeItemsHelp$$");
    std::string lines;
    for (std::string line : drawn) {
        std::replace(line.begin(), line.end(), '\n', ' ');
        if (!line.empty() && help.find(line) != std::string::npos)
            lines += (lines.empty() ? "" : " ") + line;
    }
    EXPECT_EQ(lines, help);
    EXPECT_EQ(DrawnTimes(drawn, "$$TradeNoGoodsYours$$"), 1);
    EXPECT_EQ(DrawnTimes(drawn, "$$TradeNoGoodsTheirs$$"), theirs->rows.empty() ? 1 : 0);
    EXPECT_EQ(DrawnTimes(drawn, "$$TradeDealSideEmpty$$"), 2) << "both sides of the deal, nothing in them yet";
    Tap(SDL_SCANCODE_R);
    ASSERT_FALSE(Relations()->IsShown());

    // The rival demands a share of the covenant's influence, giving nothing.
    Covenant* maker = gGame->GetCovenant(rival);
    ASSERT_NE(maker, nullptr);
    Offer demand;
    demand.type = ActorCovenant::kDemandOffer;
    demand.entries = {{1, TradeOfferKind::Influence, 14}};
    maker->SendOffer(*gGame->GetCovenant(own), demand);
    Frames(4);
    Tap(SDL_SCANCODE_R);
    ASSERT_TRUE(Relations()->IsShown());
    ASSERT_EQ(Relations()->GetCurrentPage(), gUISystem->FindMenu("RelationsTradeRequest"));
    Frames(2);
    const UIWidget* label = gUISystem->FindWidgetByPath("RelationsTradeRequest::OfferLabel");
    auto* asked = dynamic_cast<UIList*>(gUISystem->FindWidgetByPath("RelationsTradeRequest::Asked"));
    auto* given = dynamic_cast<UIList*>(gUISystem->FindWidgetByPath("RelationsTradeRequest::Given"));
    ASSERT_TRUE(label && asked && given);
    EXPECT_NE(label->text.find("$$XCovenantDemands"), std::string::npos) << label->text;
    EXPECT_EQ(asked->rows.size(), 1u) << "the tribute asked";
    EXPECT_TRUE(given->rows.empty());
    EXPECT_EQ(DrawnTimes(WordsDrawn(), "$$TradeNothing$$"), 1) << "\"They give\" says nothing is given";

    // Every word about the waiting proposal on the pages on from it and on the in-game screen:
    // a demand's, then a gift's. Mended: the heading, the answer, the other pages' notice and
    // their button, and the in-game notice called a demand an offer.
    struct Words {
        const char* widget;
        const char* demand;
        const char* offer;
    };
    const Words words[] = {
        {"RelationsTradeRequest::Heading", "$$RelationsTradeDemand", "$$RelationsTradeRequest"},
        {"RelationsTradeRequest::Response", "$$DiplomacyResponse12$$", "$$DiplomacyResponse7$$"},
        {"RelationsTrade::OfferWaits", "$$RelationsDemandWaits", "$$RelationsOfferWaits"},
        {"RelationsTrade::SeeOfferLabel", "$$RelationsSeeDemand", "$$RelationsSeeOffer"},
        {"RelationsTradeItems::OfferWaits", "$$RelationsDemandWaits", "$$RelationsOfferWaits"},
        {"RelationsTradeItems::SeeOfferLabel", "$$RelationsSeeDemand", "$$RelationsSeeOffer"},
        {"RelationsTradeResponse::OfferWaits", "$$RelationsDemandWaits", "$$RelationsOfferWaits"},
        {"RelationsTradeResponse::SeeOfferLabel", "$$RelationsSeeDemand", "$$RelationsSeeOffer"},
        {"InGame::OfferWaiting", "$$HudDemandWaiting", "$$HudOfferWaiting"},
    };
    const UIMenu* request = gUISystem->FindMenu("RelationsTradeRequest");
    auto readPages = [&](bool isDemand) {
        size_t read = 0;
        auto readPage = [&](const std::string& page) {
            for (const Words& row : words) {
                if (std::string(row.widget).rfind(page + "::", 0) != 0)
                    continue;
                SCOPED_TRACE(row.widget);
                const UIWidget* widget = gUISystem->FindWidgetByPath(row.widget);
                ASSERT_TRUE(widget && widget->IsVisible());
                EXPECT_NE(widget->text.find(isDemand ? row.demand : row.offer), std::string::npos) << widget->text;
                EXPECT_NE(gLocSystem->Translate(widget->text).find(isDemand ? "demand" : "offer"), std::string::npos)
                    << gLocSystem->Translate(widget->text);
                ++read;
            }
        };
        ASSERT_EQ(Relations()->GetCurrentPage(), request);
        readPage(request->name);
        for (const char* way : {"", "RelationsTrade::ItemsButton", "RelationsTrade::AnswerButton"}) {
            SCOPED_TRACE(way);
            ClickOn(*gUISystem->FindWidgetByPath("RelationsTradeRequest::TradeButton"));
            if (*way != '\0')
                ClickOn(*gUISystem->FindWidgetByPath(way));
            Frames(2);
            readPage(Relations()->GetCurrentPage()->name);
            ClickOn(*gUISystem->FindWidgetByPath(Relations()->GetCurrentPage()->name + "::SeeOffer"));
            Frames(2);
            ASSERT_EQ(Relations()->GetCurrentPage(), request);
        }
        Tap(SDL_SCANCODE_R);
        ASSERT_FALSE(Relations()->IsShown());
        Frames(2);
        readPage("InGame");
        EXPECT_EQ(read, std::size(words));
    };
    // Turned down by a click on No, then put again and left to run out on the world host: the
    // words that end it still say what it was. Mended: both told a demand as an offer.
    auto refuseThenLapse = [&](bool isDemand, const Offer& proposal) {
        Tap(SDL_SCANCODE_R);
        ASSERT_EQ(Relations()->GetCurrentPage(), request);
        ClickOn(*gUISystem->FindWidgetByPath("RelationsTradeRequest::Reject"));
        const UIWidget* response = gUISystem->FindWidgetByPath("RelationsTradeRequest::Response");
        const char* refused = isDemand ? "$$DiplomacyResponse26$$" : "$$DiplomacyResponse22$$";
        FramesUntil([&] { return response->text.find(refused) != std::string::npos; });
        EXPECT_NE(response->text.find(refused), std::string::npos) << response->text;
        EXPECT_NE(gLocSystem->Translate(response->text).find(isDemand ? "demand" : "offer"), std::string::npos)
            << gLocSystem->Translate(response->text);
        EXPECT_EQ(maker->GetPendingOffer(own), nullptr) << "the world host heard the No";
        // The page still names what was answered. Mended: once answered, a demand was headed "An
        // offer" and its maker said to offer.
        for (const Words& row : {words[0], Words{"RelationsTradeRequest::OfferLabel", "$$XCovenantDemands",
                                                  "$$XCovenantOffers"}}) {
            const UIWidget* widget = gUISystem->FindWidgetByPath(row.widget);
            ASSERT_NE(widget, nullptr);
            EXPECT_NE(widget->text.find(isDemand ? row.demand : row.offer), std::string::npos)
                << row.widget << ": " << widget->text;
        }
        Tap(SDL_SCANCODE_R);
        ASSERT_FALSE(Relations()->IsShown());
        // An offer waits out its time only while the world runs: the hero has left the start.
        if (!gGame->IsWorldAwake()) {
            WorldPos town = host->position;
            host->Warp(gGame->GetStartPosition(1));
            Frames(4);
            host->Warp(town);
            Frames(10);
            ASSERT_TRUE(gGame->IsWorldAwake());
        }
        maker->SendOffer(*gGame->GetCovenant(own), proposal);
        ASSERT_NE(maker->GetPendingOfferRecord(own), nullptr);
        auto& waiting = const_cast<PendingOffer&>(*maker->GetPendingOfferRecord(own));
        waiting.resendsLeft = 0;
        waiting.remaining = 1.0f;
        // The newest word of a lapse, past those already heard.
        int heard = HeardLines("Lapsed");
        std::string lapsed;
        FramesUntil([&] { return HeardLines("Lapsed") > heard; }, 60);
        for (const TextEvents::Record& record : gTextEvents->GetRecords())
            if (record.text.find("Lapsed") != std::string::npos)
                lapsed = record.text;
        EXPECT_EQ(lapsed.rfind(isDemand ? "$$DemandLapsed" : "$$OfferLapsed", 0), 0u) << lapsed;
        EXPECT_NE(gLocSystem->Translate(lapsed).find(isDemand ? "demand" : "offer"), std::string::npos)
            << gLocSystem->Translate(lapsed);
        EXPECT_EQ(maker->GetPendingOffer(own), nullptr) << "it ran out";
    };
    {
        SCOPED_TRACE("a demand");
        readPages(true);
        refuseThenLapse(true, demand);
    }
    maker->ClearOfferTo(own, true);
    maker->statistics.Set(CovenantStat::Money, 100);
    Offer gift;
    gift.type = ActorCovenant::kGiftOffer;
    gift.entries = {{0, TradeOfferKind::CovenantMoney, 5}};
    maker->SendOffer(*gGame->GetCovenant(own), gift);
    Frames(4);
    Tap(SDL_SCANCODE_R);
    ASSERT_TRUE(Relations()->IsShown());
    Frames(2);
    SCOPED_TRACE("a gift");
    readPages(false);
    refuseThenLapse(false, gift);
}
