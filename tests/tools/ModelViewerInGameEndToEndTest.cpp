// ModelViewerInGameEndToEndTest -- the model viewer opened on the console of a running game: a model chosen with a click in its list is drawn in the view, pixels read back; either editor stands in the world's place for clicks and the help topic's button, and puts the game's windows and news aside while it is open, its own refusals read over it.
#include "app/OffscreenShots.h"

#include "client/ClientInput.h"
#include "core/LocSystem.h"
#include "core/StringUtil.h"
#include "render/TextEvents.h"
#include "resources/fonts/ScreenText.h"
#include "tools/ModelEditor.h"
#include "ui/UIMenu.h"
#include "ui/UISystem.h"

#include <algorithm>
#include <cstdlib>
#include <tuple>

namespace {

class ModelViewerInGame : public OffscreenShotGame {
protected:
    // The viewer's panel stands at x 430 and over; its model list's first cell, 32 wide, at
    // (436, 364) in the panel's own layout.
    static constexpr int32_t kPanelLeft = 430;
    static constexpr int32_t kFirstModelX = 452;
    static constexpr int32_t kFirstModelY = 380;
    // Its "Models" button, which shows the list of models to show.
    static constexpr int32_t kModelsX = 485;
    static constexpr int32_t kModelsY = 331;

    void SetUp() override
    {
        if (!std::getenv("EMBERLODE_GAME_DIR"))
            GTEST_SKIP() << "EMBERLODE_GAME_DIR not set";
        StartInANewWorld();
    }
    void TearDown() override { KeepFailedFrame("ModelViewerInGame"); }

    // Pixels round the view's middle, left of the panel and above the game's bar, that are not
    // near black: the viewer clears to black.
    static int LitPixels(const TargaImage& image)
    {
        return CountPixels(image, 120, 110, kPanelLeft, 370,
                           [](const auto& p) { return std::max({p[0], p[1], p[2]}) > 24; });
    }
};

} // namespace

TEST_F(ModelViewerInGame, AModelClickedInTheListIsDrawnInPlaceOfTheWorld)
{
    TargaImage world = Screenshot();
    ASSERT_GT(LitPixels(world), 20000) << "the world fills the view";
    TypeOnConsole("modelEditor 1");
    ASSERT_TRUE(gModelEditor->IsActive());
    Frames(1);
    EXPECT_NE(gModelEditor->GetModel(), nullptr) << "the viewer opens on the first model of its list";
    EXPECT_GT(LitPixels(Screenshot()), 300) << "and draws it";
    // Taken away, the view is cleared.
    gUserVarSystem->SetStringByName("ModelEditorModel", "");
    Frames(1);
    TargaImage empty = Screenshot();
    // Only the game's overlays (the player's bar, a notice) stay lit.
    EXPECT_LT(LitPixels(empty), 400) << "without a model the view is cleared";

    ClickAt(kModelsX, kModelsY);
    ClickAt(kFirstModelX, kFirstModelY);
    ClickAt(kFirstModelX, kFirstModelY);
    ASSERT_NE(gModelEditor->GetModel(), nullptr) << "the click chose a model";
    TargaImage shown = Screenshot();
    EXPECT_GT(LitPixels(shown), LitPixels(empty) + 300) << "the chosen model is drawn";
    EXPECT_LT(LitPixels(shown), 60000) << "over a cleared view, not over the world";
    for (int i = 0; i < 3; ++i)
        TypeOnConsole("ModelEditorZoomIn");
    EXPECT_GT(LitPixels(Screenshot()), LitPixels(shown)) << "nearer, it is larger";

    TypeOnConsole("modelEditor 0");
    EXPECT_GT(LitPixels(Screenshot()), 20000) << "closed, the world is back";
}

// Each editor stands in the world's place. A left press on the area editor's grid with no brush
// chosen, and one on the model viewer's view, move the hero nowhere and say nothing of a way (the
// grid's press had the player told "No way leads there"); the blinking help topic's button, which
// stands on the game's own screen, is not drawn over the viewer, whose panel puts that screen away.
// A click neither editor takes (the middle button's) is not swallowed: it goes on past them, as
// with no editor open, and nothing takes it.
TEST_F(ModelViewerInGame, AClickOnAnEditorsViewIsNoWalkAndTheHelpButtonStandsAside)
{
    ClearTheStage();
    TypeOnConsole("addHelpTopic Welcome");
    UIMenu* button = gUISystem->FindMenu("WelcomeButton");
    ASSERT_TRUE(button && button->IsShown());
    // The button's blue in its place over four frames, a blink's halves among them.
    auto buttonBlue = [this, button] {
        auto x = static_cast<int>(button->position[0]);
        auto y = static_cast<int>(button->position[1]);
        int blue = 0;
        for (int shot = 0; shot < 4; ++shot)
            blue += CountPixels(Screenshot(639, 479, 300), x, y, x + 32, y + 32,
                                [](const auto& p) { return p[2] > 120 && p[2] > p[0] + 40; });
        return blue;
    };
    Player* hero = HostPlayer();
    // The area editor clears to blue itself: the button is looked for over the viewer's black.
    const std::tuple<const char*, const char*, bool> editors[] = {{"editor 1", "editor 0", false},
                                                                 {"modelEditor 1", "modelEditor 0", true}};
    for (const auto& [open, close, black] : editors) {
        SCOPED_TRACE(open);
        TypeOnConsole(open);
        Frames(2);
        gTextEvents->RemoveAll();
        WorldPos stood = hero->position;
        ClickAt(200, 200);
        Frames(30);
        EXPECT_LT(hero->position.Distance2D(stood), 2.0f) << "the hero walked";
        for (const TextEvents::Record& record : gTextEvents->GetRecords())
            EXPECT_EQ(record.text.find("$$NoWayThere$$"), std::string::npos);
        EXPECT_FALSE(Client::OnButtonPress(2, true, 200, 200)) << "the middle button's press taken";
        EXPECT_FALSE(Client::OnButtonPress(2, false, 200, 200));
        if (black) {
            EXPECT_EQ(buttonBlue(), 0) << "the help topic's button drawn over the viewer";
        }
        TypeOnConsole(close);
        Frames(2);
    }
    EXPECT_GT(buttonBlue(), 50) << "back on the game's own screen, the button is there";
}

// The model list's figures stay in their rows: the buttons above the list and the panel beside
// it look the same whether the list shows figures or none (a figure taller than its row was drawn
// over the folder buttons above the list).
TEST_F(ModelViewerInGame, TheListsFiguresStayInTheirRows)
{
    TypeOnConsole("modelEditor 1");
    Frames(2);
    TargaImage figures = Screenshot();
    TypeOnConsole("setUserVar ModelEditorModelDir /nowhere");
    Frames(2);
    TargaImage none = Screenshot();
    EXPECT_GT(ChangedPixels(figures, none, 436, 364, 468, 470, 40), 200) << "the figures are drawn in the list";
    // The folder buttons' row, over the list.
    EXPECT_EQ(ChangedPixels(figures, none, 436, 340, 634, 362, 40), 0);
}

namespace {

// The menu each text of a frame is drawn by, empty for none (a notice, the log, an overlay).
class DrawingMenus : public ScreenTextWatcher {
public:
    void OnText(std::u16string_view shown, const std::vector<Box>&) override
    {
        const UIMenu* menu = gUISystem ? gUISystem->drawing.menu : nullptr;
        drawn.emplace_back(menu ? menu->name : std::string(), WideToNarrow(std::u16string(shown)));
    }
    void OnRect(int32_t, float, float, float, float, float) override {}
    std::vector<std::pair<std::string, std::string>> drawn;
};

} // namespace

// Either editor holds the screen alone: the fallen hero's window and the news said in the game
// stand aside while it is open, and come back when it closes. The death window stayed over the
// area editor, and the news over the model viewer's one model.
TEST_F(ModelViewerInGame, EitherEditorPutsTheGamesWindowsAndNewsAsideUntilItCloses)
{
    ClearTheStage();
    HostPlayer()->TakeDamage(HostPlayer()->health + 100, nullptr, false, true);
    FramesUntil([] {
        const UIWidget* resurrect = gUISystem->FindWidgetByPath("PlayerDead::Resurrect");
        return Shown("PlayerDead") && resurrect && resurrect->IsVisible();
    }, 40);
    ASSERT_TRUE(Shown("PlayerDead"));
    // The words a frame draws with no menu (a notice, the log) that hold the text.
    auto drawnAlone = [this](const std::string& key) {
        DrawingMenus words;
        gScreenText->SetWatcher(&words);
        Frames(1);
        gScreenText->SetWatcher(nullptr);
        const std::string said = gLocSystem->Translate(key);
        return std::any_of(words.drawn.begin(), words.drawn.end(), [&](const auto& one) {
            return one.first.empty() && one.second.find(said) != std::string::npos;
        });
    };
    const std::tuple<const char*, const char*, const char*> editors[] = {{"editor 1", "editor 0", "Editor"},
                                                                        {"modelEditor 1", "modelEditor 0", "ModelEditor"}};
    for (const auto& [open, close, menu] : editors) {
        SCOPED_TRACE(open);
        gTextEvents->AddTextEvent("$$LifestoneIsDamaged$$", 320.0f, 240.0f, 30.0f, 5, true, false);
        gTextEvents->AddNewsLine("$$LifestoneIsDamaged$$", 10.0f, 300.0f, 30.0f);
        TypeOnConsole(open);
        Frames(2);
        ASSERT_TRUE(Shown(menu));
        EXPECT_FALSE(Shown("PlayerDead")) << "the death window over the editor";
        DrawingMenus words;
        gScreenText->SetWatcher(&words);
        Frames(1);
        gScreenText->SetWatcher(nullptr);
        for (const auto& [by, text] : words.drawn)
            EXPECT_EQ(by.rfind(menu, 0), 0u) << "\"" << text << "\" drawn by " << (by.empty() ? "no menu" : by);
        // The editor's own refusal is read over it: its file picker's OK with no area chosen said
        // nothing to see, only its sound.
        if (std::string(menu) == "Editor") {
            TypeOnConsole("EditorOpen 0");
            ASSERT_TRUE(Shown("EditorPickArea"));
            const UIWidget* ok = gUISystem->FindWidgetByPath("EditorPickArea::Pickerok");
            ASSERT_NE(ok, nullptr);
            Vector2 at = ok->GetScreenPosition();
            ClickAt(static_cast<int32_t>(at.x + ok->size[0] / 2), static_cast<int32_t>(at.y + ok->size[1] / 2));
            EXPECT_TRUE(drawnAlone("$$NothingSelected$$")) << "the picker's refusal is not drawn";
            TypeOnConsole("hideMenu EditorPickArea");
        }
        TypeOnConsole(close);
        Frames(2);
        EXPECT_TRUE(Shown("PlayerDead")) << "the death window is back";
        EXPECT_TRUE(drawnAlone("$$LifestoneIsDamaged$$")) << "the news held under the editor is not back";
        gTextEvents->RemoveAll();
    }
}
