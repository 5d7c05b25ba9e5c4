// ClientInputTest -- the input commands as the input system runs them: the order in which keys and clicks are offered and where each stops, the desktop keys dropped, repeats kept from the bindings, the console's band, the forwarded server command and the wheel's zoom within its bounds.
#include "client/ClientApp.h"
#include "client/ClientInput.h"
#include "client/ClientUi.h"
#include "client/ScreenConversion.h"
#include "core/CommandSystem.h"
#include "core/DebugSystem.h"
#include "core/TextParser.h"
#include "core/UserVarSystem.h"
#include "core/VirtualKeys.h"
#include "core/system/InputSystem.h"
#include "resources/textures/TextureTools.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Reports the cursor at the origin and ignores everything else; the held keys used by the chord
// test come from the base class's OnKeyDown and OnKeyUp.
class ClientInputKeys : public InputSystem {
public:
    bool GetCursorPos(int32_t& x, int32_t& y) override
    {
        x = 0;
        y = 0;
        return true;
    }
    void SetCursorPos(int32_t, int32_t) override {}
    void ConfineCursor(bool) override {}
    bool Init() override { return true; }
    void Shutdown() override {}
    void ReadKeyboard() override {}
};

// Every taker notes what it was offered and takes it when told to.
class ClientInputUi : public ClientUi {
public:
    void RunMenuLine(const std::string&) override {}
    std::string GetStartTopic() const override { return {}; }
    std::vector<std::string> GetGameStartLines() const override { return {}; }
    void OnNewWorld() override {}
    bool IsBusyCursorShown() const override { return false; }
    // All three handlers note themselves as "ui", so key, click and wheel show the interface's
    // place in the order.
    bool HandleKey(int32_t, bool, bool) override { return Note("ui"); }
    bool HandleMouseButton(int32_t, bool, int32_t, int32_t) override { return Note("ui"); }
    bool HandleWheel(bool) override { return Note("ui"); }
    // When set, a click is expected to end after the interface, map and editor, before the world.
    bool IsBlockingMenuShown() const override { return blocking; }

    // Records the taker in the shared list and claims the input only when it is the one named in
    // takes; offered must point at a list first, which the fixture's constructor sees to.
    bool Note(const std::string& taker)
    {
        offered->push_back(taker);
        return taker == takes;
    }

    std::vector<std::string>* offered = nullptr;
    // Empty means no taker claims, so each input is offered all the way round.
    std::string takes;
    bool blocking = false;
};

class ClientInputTest : public ::testing::Test {
protected:
    // Points each global at this fixture's own systems, so every command line run below acts on
    // these members.
    ClientInputTest()
    {
        gDebugSystem = &debug;
        gCommandSystem = &commands;
        gUserVarSystem = &vars;
        gVirtualKeys = &keys;
        gInputSystem = &input;
        commands.RegisterCommands();
        vars.RegisterCommands();
        keys.RegisterCommands();
        TextureTools::RegisterCommands();
        app.RegisterCommands();
        gClientApp = &app;
        ui.offered = &offered;
        app.SetUi(&ui);
        // Hook, editor and map all note under their own names and claim only when takes matches,
        // like the interface.
        app.SetKeyHook([this](int32_t, bool, bool) { return ui.Note("hook"); });
        app.GetHooks().editorKey = [this](int32_t, bool) { return ui.Note("editor"); };
        app.GetHooks().editorClick = [this](int32_t, bool, int32_t, int32_t) { return ui.Note("editor"); };
        app.GetHooks().worldMapClick = [this](int32_t, bool, int32_t, int32_t) { return ui.Note("map"); };
        // The key 30 runs "bound" through the bindings.
        commands.RegisterCommand(
            "bound", [this](const std::vector<std::string>&) { ui.Note("bindings"); }, "", "", "");
        // Only the name "K" maps to key 30, and 30 back to "K"; every other name is unknown.
        keys.SetKeyNames([](std::string_view name) { return name == "K" ? 30 : -1; },
                         [](int key) { return key == 30 ? std::string("K") : std::string(); });
        // Binds key 30 to "bound", whose handler notes "bindings", so the bindings' place shows in
        // the order.
        std::string binding = "Taker K bound\n";
        TextParser parser(binding.data(), binding.size());
        keys.ReadBinding(parser, "test.cfg");
    }
    ~ClientInputTest() override
    {
        // Cleared so no global is left pointing at members about to be destroyed.
        gClientApp = nullptr;
        gInputSystem = nullptr;
        gVirtualKeys = nullptr;
        gUserVarSystem = nullptr;
        gCommandSystem = nullptr;
        gDebugSystem = nullptr;
    }

    // Empties the record, runs the line (which must parse) and returns the takers in the order
    // they were offered it.
    std::vector<std::string> Offered(const std::string& line)
    {
        offered.clear();
        EXPECT_TRUE(commands.Execute(line)) << line;
        return offered;
    }

    DebugSystem debug;
    CommandSystem commands;
    UserVarSystem vars;
    VirtualKeys keys;
    ClientInputKeys input;
    ClientApp app;
    ClientInputUi ui;
    std::vector<std::string> offered;
};

using Takers = std::vector<std::string>;

TEST_F(ClientInputTest, AKeyGoesToTheHookTheInterfaceTheEditorThenTheBindingsAndTheFirstTakerEndsIt)
{
    // Arguments are key, pressed and repeat; with no claimer the press passes all four takers.
    EXPECT_EQ(Offered("keyPress 30 1 0"), (Takers{"hook", "ui", "editor", "bindings"}));
    ui.takes = "ui";
    EXPECT_EQ(Offered("keyPress 30 1 0"), (Takers{"hook", "ui"}));
    ui.takes = "hook";
    EXPECT_EQ(Offered("keyPress 30 1 0"), (Takers{"hook"}));
    // A repeat reaches all but the bindings.
    ui.takes.clear();
    // The same press marked as a repeat stops short of the bindings.
    EXPECT_EQ(Offered("keyPress 30 1 1"), (Takers{"hook", "ui", "editor"}));
}

TEST_F(ClientInputTest, TheDesktopsKeysReachNoTaker)
{
    struct Chord {
        int held;
        int key;
    };
    for (Chord chord : {Chord{Client::kKeyLeftAlt, Client::kKeyEnter}, Chord{Client::kKeyRightAlt, Client::kKeyTab},
                        Chord{Client::kKeyLeftCtrl, Client::kKeyEscape}, Chord{Client::kKeyRightCtrl, Client::kKeyEscape}}) {
        // Held through the input system and released after each case, so one chord never leaks
        // into the next.
        input.OnKeyDown(chord.held);
        EXPECT_TRUE(Offered("keyPress " + std::to_string(chord.key) + " 1 0").empty()) << chord.key;
        input.OnKeyUp(chord.held);
    }
    // Escape alone, or with Alt, still goes round.
    input.OnKeyDown(Client::kKeyLeftAlt);
    // Three takers: hook, interface and editor, as for any unbound key with no claimer.
    EXPECT_EQ(Offered("keyPress 1 1 0").size(), 3u);
}

TEST_F(ClientInputTest, WhileShownTheConsoleIsTheKeyHookAndKeepsTheClicksOfItsBand)
{
    // Without the app's own hook, the shown console is the only key hook.
    app.SetKeyHook(nullptr);
    debug.GetConsole().SetShown(true);
    EXPECT_TRUE(Offered("keyPress 30 1 0").empty()) << "the console takes every key while shown";
    // At y 239 the click lies in the console's band and is kept; at 240 it is outside and goes
    // round as usual.
    EXPECT_TRUE(Offered("buttonPress 0 1 100 239").empty());
    EXPECT_EQ(Offered("buttonPress 0 1 100 240"), (Takers{"ui", "map", "editor"}));
    debug.GetConsole().SetShown(false);
    EXPECT_EQ(Offered("buttonPress 0 1 100 100"), (Takers{"ui", "map", "editor"}));
}

TEST_F(ClientInputTest, TheClickHookThenTheOpenDropDownTakeEveryClickFirst)
{
    class Drop : public ClientDropDown {
    public:
        bool OnDropDownPress(int32_t, bool) override { return owner->Note("drop"); }
        ClientInputUi* owner = nullptr;
    } drop;
    drop.owner = &ui;
    app.SetOpenDropDown(&drop);
    // takes is empty, so the drop-down declines, yet nothing after it is offered: an open
    // drop-down ends the click whatever it answers.
    EXPECT_EQ(Offered("buttonPress 0 1 10 10"), (Takers{"drop"}));
    app.SetClickHook([this](int32_t, bool, int32_t, int32_t) { return ui.Note("click"); });
    // The click hook comes before the still-open drop-down and, declining too, ends the release
    // alone.
    EXPECT_EQ(Offered("buttonPress 1 0 10 10"), (Takers{"click"}));
    app.SetClickHook(nullptr);
    app.SetOpenDropDown(nullptr);
    // A blocking menu ends the click before the world.
    ui.blocking = true;
    offered.clear();
    // Called directly so its answer can be checked: false, with the interface, map and editor
    // still offered first.
    EXPECT_FALSE(Client::OnButtonPress(0, true, 10, 10));
    EXPECT_EQ(offered, (Takers{"ui", "map", "editor"}));
}

TEST_F(ClientInputTest, AServerCommandIsQueuedAsItsWordsWithSingleBlanks)
{
    ASSERT_TRUE(commands.Execute("serverCommand kill 12"));
    ASSERT_TRUE(commands.Execute("serverCommand useItem 1 2 3 4 5 6 7 8"));
    // Queued in the order the commands ran, each line being the words after the command name.
    EXPECT_EQ(app.GetQueuedLines(), (std::deque<std::string>{"kill 12", "useItem 1 2 3 4 5 6 7 8"}));
}

TEST_F(ClientInputTest, TheWheelZoomsWithinTheClampedBoundsUnlessTheInterfaceTakesIt)
{
    vars.SetStringByName("zoom", "1.4");
    vars.SetStringByName("zoomMax", "1.4");
    // zoom already equals zoomMax, so scrolling down leaves it at 1.4, while scrolling up takes
    // one step of 0.1 to 1.3.
    ASSERT_TRUE(commands.Execute("mouseScrollDown"));
    EXPECT_FLOAT_EQ(ParseFloat(vars.GetStringByName("zoom")), 1.4f);
    ASSERT_TRUE(commands.Execute("mouseScrollUp"));
    EXPECT_FLOAT_EQ(ParseFloat(vars.GetStringByName("zoom")), 1.3f);
    vars.SetStringByName("zoomMax", "5");
    vars.SetStringByName("zoomMin", "0.01");
    // The bounds are clamped first (5 to 3, 0.01 to 0.1), then the step takes zoom from 1.3 up to
    // 1.4.
    ASSERT_TRUE(commands.Execute("mouseScrollDown"));
    EXPECT_FLOAT_EQ(ParseFloat(vars.GetStringByName("zoomMax")), 3.0f);
    EXPECT_FLOAT_EQ(ParseFloat(vars.GetStringByName("zoomMin")), 0.1f);
    EXPECT_FLOAT_EQ(ParseFloat(vars.GetStringByName("zoom")), 1.4f);
    ui.takes = "ui";
    // The interface claims the wheel, so zoom stays at 1.4.
    ASSERT_TRUE(commands.Execute("mouseScrollDown"));
    EXPECT_FLOAT_EQ(ParseFloat(vars.GetStringByName("zoom")), 1.4f);
    // A zoom that is no number counts as 1 for the screen.
    vars.SetStringByName("zoom", "nan");
    EXPECT_FLOAT_EQ(ScreenConversion::CurrentView().zoom, 1.0f);
}

} // namespace
