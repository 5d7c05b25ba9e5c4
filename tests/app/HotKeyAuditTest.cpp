// HotKeyAuditTest -- the shipped game's keys checked as a player meets them: every action a menu's hot key names is bound by the shipped settings, every bound action is on the help screen with the key it has now, and every button that opens a window says its key in its tooltip.
#include "app/OffscreenShots.h"

#include "core/VirtualKeys.h"
#include "ui/UIMenu.h"
#include "ui/UISystem.h"
#include "ui/UIWidget.h"

#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Fixture shared by the three tests below: each test starts from the shipped game, and the static
// helpers read the live bindings and the loaded menus through gVirtualKeys and gUISystem.
class HotKeyAudit : public OffscreenShotGame {
protected:
    void SetUp() override
    {
        // The tests need the shipped game's files, so without this variable every test is skipped
        // instead of failed; StartShippedGame runs only after the check passes.
        if (!std::getenv("EMBERLODE_GAME_DIR"))
            GTEST_SKIP() << "EMBERLODE_GAME_DIR not set";
        StartShippedGame();
    }

    // Every action the settings define, in their order.
    static std::vector<std::string> ActionNames()
    {
        // WriteBindings fills one text with a line per action; only the second
        // whitespace-separated word of each line is kept as the action name.
        std::string lines;
        gVirtualKeys->WriteBindings(lines);
        std::istringstream in(lines);
        std::vector<std::string> names;
        std::string word;
        std::string name;
        // The loop ends at the first line that lacks two words, so a blank or one-word line ends
        // the list early.
        while (in >> word >> name) {
            names.push_back(name);
            // Skips the rest of the line, up to 65536 characters, so the next read starts on the
            // next line; a longer line would be read again from where the skip stopped.
            in.ignore(1 << 16, '\n');
        }
        return names;
    }

    // The help screen's widget that shows the action's key; null when it has none.
    static UIWidget* HelpRowOf(const std::string& action)
    {
        // Returns null when there is no help menu at all as well as when no row matches, so
        // callers cannot tell the two apart.
        UIMenu* help = gUISystem->FindMenu("HelpScreen");
        if (!help)
            return nullptr;
        // The first widget whose text source is named after the action is taken as its row; a
        // later duplicate is never seen.
        for (UIWidget* widget : help->GetWidgets())
            if (widget->GetTextSourceText() == action)
                return widget;
        return nullptr;
    }

    // A widget counts as opening a window when any one of its command lines starts with one of
    // these four verbs; rfind with position 0 is a prefix test. The trailing space stops a longer
    // word such as "showMenus" from matching.
    static bool OpensAWindow(const UIWidget& widget)
    {
        for (const std::string& line : widget.commands)
            for (const char* verb : {"toggleMenu ", "pushMenu ", "pushPopMenu ", "showMenu "})
                if (line.rfind(verb, 0) == 0)
                    return true;
        return false;
    }

    static int LitPixels(const TargaImage& image, int x0, int y0, int x1, int y1)
    {
        // Counts the pixels in the rectangle whose second channel is above 160 and greater than
        // the first channel; the tests treat these pixels as key text.
        return CountPixels(image, x0, y0, x1, y1, [](const auto& p) { return p[1] > 160 && p[0] < p[1]; });
    }
};

TEST_F(HotKeyAudit, EveryHotKeyIsBoundEveryBindingIsOnTheHelpScreenAndEveryWindowButtonSaysItsKey)
{
    std::vector<std::string> actions = ActionNames();
    // At least 20 actions must be read; fewer points to a parse of the bindings that stopped
    // early.
    ASSERT_GE(actions.size(), 20u) << "the windows, the quick-use bar and the console";
    for (const std::string& action : actions) {
        int code = gVirtualKeys->FindByName(action, true);
        std::string key = gVirtualKeys->GetBoundKeyName(code);
        EXPECT_FALSE(key.empty()) << action << " has no key in the shipped settings";
        UIWidget* row = HelpRowOf(action);
        // ASSERT ends the test at the first action missing from the help screen, so later actions
        // go unchecked.
        ASSERT_NE(row, nullptr) << action << " is not on the help screen";
        // The row must show the key the action has now, not a fixed text.
        EXPECT_EQ(row->BuildText(row->textSource), key) << action;
    }

    std::set<std::string> windows;
    for (UIMenu* menu : gUISystem->GetMenus())
        for (UIWidget* widget : menu->GetWidgets()) {
            std::string where = menu->name + "::" + widget->internalName;
            // A code below kFirstCode is not an action code and passes; at or above it, the action
            // must have a key bound.
            for (int code : {widget->hotKey, widget->altHotKey}) {
                bool named = code >= VirtualKeys::kFirstCode;
                EXPECT_TRUE(!named || !gVirtualKeys->GetBoundKeyName(code).empty()) << where << " names an unbound action";
            }
            // Only widgets whose main hot key names an action, and that open a window, must say
            // their key.
            if (widget->hotKey < VirtualKeys::kFirstCode || !OpensAWindow(*widget))
                continue;
            windows.insert(where);
            // The text passed in stands for the tooltip's opening words; the test checks only that
            // the bound key's name appears somewhere in the result.
            std::string help = widget->GetHotKeyHelp("$$open$$");
            EXPECT_FALSE(widget->name.empty()) << where << " has no tooltip to carry its key";
            EXPECT_NE(help.find(gVirtualKeys->GetBoundKeyName(widget->hotKey)), std::string::npos) << where << ": " << help;
        }
    // Each of these eight widgets must have been collected above, so each one needs an action hot
    // key and an opening command.
    for (const char* button : {"InGame::InventoryButton", "InGame::CharacterButton", "InGame::SkillsButton",
                               "InGame::QuestsButton", "InGame::MapButton", "InGame::RelationsButton",
                               "InGame::MenuButton", "InGame::TradeKey"})
        EXPECT_EQ(windows.count(button), 1u) << button << " opens its window by a bound key";
}

TEST_F(HotKeyAudit, TheHelpScreenShowsAKeyReboundOnTheKeysScreen)
{
    Tap(SDL_SCANCODE_H);
    ASSERT_TRUE(Shown("HelpScreen"));
    TargaImage before = Screenshot();
    EXPECT_GT(LitPixels(before, 258, 214, 328, 366), 40) << "the left column's keys";
    EXPECT_GT(LitPixels(before, 500, 214, 570, 324), 30) << "the right column's keys";
    EXPECT_GT(LitPixels(before, 340, 320, 484, 362), 30) << "the quick-use keys";
    EXPECT_GT(LitPixels(before, 418, 386, 580, 430), 30) << "the party's food and draught keys";
    KeepFailedFrame("helpkeys");
    UIWidget* character = gUISystem->FindWidgetByPath("HelpScreen::CharacterWindowKey");
    ASSERT_NE(character, nullptr);
    // "C" is the character sheet's shipped key; the rebind below has to change it.
    EXPECT_EQ(character->BuildText(character->textSource), "C");

    // Back to the title, Options, Keys: the character sheet's key becomes J.
    Tap(SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(Shown("Main"));
    Tap(SDL_SCANCODE_O);
    ASSERT_TRUE(Shown("Options"));
    // This point on the Options screen opens KeyBindings, as the next assertion checks.
    ClickAt(400, 366);
    ASSERT_TRUE(Shown("KeyBindings"));
    UIWidget* characterKey = gUISystem->FindWidgetByPath("KeyBindings::CharacterKey");
    ASSERT_NE(characterKey, nullptr);
    // A click on the action's button and then a key press rebind it.
    ClickOn(*characterKey);
    Tap(SDL_SCANCODE_J);
    // Two Escapes lead from KeyBindings back to the title, through Options.
    Tap(SDL_SCANCODE_ESCAPE);
    Tap(SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(Shown("Main"));
    Tap(SDL_SCANCODE_H);
    ASSERT_TRUE(Shown("HelpScreen"));
    // The same widget pointer is read again, so the help text is rebuilt from the live binding
    // when it is asked for.
    EXPECT_EQ(character->BuildText(character->textSource), "J");
}

// Every action the settings define has its button on the keys screen, drawn inside the window,
// and a click on it and a key pressed bind that action, as the saved settings and the button say.
TEST_F(HotKeyAudit, TheKeysScreenListsEveryActionAndRebindsEachByItsOwnButton)
{
    Tap(SDL_SCANCODE_O);
    ASSERT_TRUE(Shown("Options"));
    ClickAt(400, 366);
    ASSERT_TRUE(Shown("KeyBindings"));
    UIMenu* keys = gUISystem->FindMenu("KeyBindings");
    UIWidget* panel = gUISystem->FindWidgetByPath("KeyBindings::Panel");
    ASSERT_NE(panel, nullptr);
    // Keys no shipped action holds, one for each action.
    const std::vector<std::pair<SDL_Scancode, std::string>> freeKeys = {
        {SDL_SCANCODE_F9, "F9"}, {SDL_SCANCODE_F10, "F10"}, {SDL_SCANCODE_F11, "F11"}, {SDL_SCANCODE_J, "J"},
        {SDL_SCANCODE_K, "K"}, {SDL_SCANCODE_L, "L"}, {SDL_SCANCODE_N, "N"}, {SDL_SCANCODE_U, "U"},
        {SDL_SCANCODE_V, "V"}, {SDL_SCANCODE_X, "X"}, {SDL_SCANCODE_Y, "Y"}, {SDL_SCANCODE_Z, "Z"},
        {SDL_SCANCODE_B, "B"}, {SDL_SCANCODE_G, "G"}, {SDL_SCANCODE_E, "E"}, {SDL_SCANCODE_D, "D"},
        {SDL_SCANCODE_A, "A"}, {SDL_SCANCODE_F, "F"}, {SDL_SCANCODE_O, "O"}, {SDL_SCANCODE_9, "9"},
        {SDL_SCANCODE_0, "0"}, {SDL_SCANCODE_F13, "F13"}, {SDL_SCANCODE_F14, "F14"}, {SDL_SCANCODE_F15, "F15"},
        {SDL_SCANCODE_MINUS, "Minus"}, {SDL_SCANCODE_EQUALS, "Equals"}, {SDL_SCANCODE_SEMICOLON, "Semicolon"},
        {SDL_SCANCODE_APOSTROPHE, "Apostrophe"}, {SDL_SCANCODE_SLASH, "Slash"}, {SDL_SCANCODE_BACKSLASH, "Backslash"},
        {SDL_SCANCODE_INSERT, "Insert"}, {SDL_SCANCODE_PAUSE, "Pause"}, {SDL_SCANCODE_APPLICATION, "Menu"},
        {SDL_SCANCODE_CALCULATOR, "Calculator"}, {SDL_SCANCODE_MAIL, "Mail"}};
    std::vector<std::string> actions = ActionNames();
    // Each action needs its own free key, so the list must be at least as long as the action list.
    ASSERT_LE(actions.size(), freeKeys.size());
    for (size_t n = 0; n < actions.size(); ++n) {
        const std::string& action = actions[n];
        UIWidget* button = nullptr;
        // If several widgets carry the command, the last one found is kept.
        for (UIWidget* widget : keys->GetWidgets())
            for (const std::string& line : widget->commands)
                if (line == "setUserVar KeyAction " + action)
                    button = widget;
        ASSERT_NE(button, nullptr) << action << " has no button on the keys screen";
        // All four edges of the button must lie inside the panel's rectangle.
        EXPECT_GE(button->position[0], panel->position[0]) << action;
        EXPECT_GE(button->position[1], panel->position[1]) << action;
        EXPECT_LE(button->position[0] + button->size[0], panel->position[0] + panel->size[0]) << action;
        EXPECT_LE(button->position[1] + button->size[1], panel->position[1] + panel->size[1]) << action;

        ClickAt(static_cast<int32_t>(button->position[0] + button->size[0] / 2),
                static_cast<int32_t>(button->position[1] + button->size[1] / 2));
        // The click must set KeyAction before the key press, or the key would go to another
        // action.
        ASSERT_EQ(gUserVarSystem->GetStringByName("KeyAction"), action);
        Tap(freeKeys[n].first);
        // Bindings pile up one after another; the keys are all different, so no rebind takes
        // another action's key.
        EXPECT_EQ(gVirtualKeys->GetBoundKeyName(gVirtualKeys->FindByName(action, true)), freeKeys[n].second) << action;
        // The settings file is read again after each rebind, so every key must be saved as soon as
        // it is bound.
        std::string settings = folder.Read("User/user.cfg");
        EXPECT_NE(settings.find("VirtualKey " + action + " " + freeKeys[n].second), std::string::npos) << action;
        EXPECT_FALSE(Shown("DuplicateKey")) << action;
    }
    KeepFailedFrame("keys-all");
}

} // namespace
