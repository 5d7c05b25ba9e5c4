// UISystemCommands -- the menu console commands and the interface's user vars.
#include "ui/UISystem.h"

#include "core/CommandSystem.h"
#include "core/DebugSystem.h"
#include "core/EnumTable.h"
#include "core/StringUtil.h"
#include "core/UserVarSystem.h"
#include "ui/UIMenu.h"
#include "ui/UIWidget.h"
#include "ui/widgets/UIItemSlot.h"
#include "ui/widgets/UIUseSlot.h"

#include <iterator>

namespace {

using CommandArgs = std::vector<std::string>;

// Returns by value, so a handler can read an optional parameter without checking the count; with
// args {"inventory"}, index 0 gives "inventory" and index 1 gives "".
std::string CommandsArg(const CommandArgs& args, size_t index)
{
    return index < args.size() ? args[index] : std::string();
}

// A user var to register: its name and the text passed to RegisterVar as its default.
struct CommandsVar {
    const char* name;
    const char* defaultText;
};

// RegisterUserVars pushes these in table order, so entry i here becomes userVars[i]; reordering
// the table changes which var each index of userVars reads.
constexpr CommandsVar kCommandsVars[] = {
    {"ui_inGameHealthBars", "1"},   {"ui_playerHealthBar", "0"},   {"ui_hardwareCursor", "1"},
    {"drawUI", "1"},                {"ui_showSimpleTips", "1"},    {"ui_constrainMouse", "0"},
    {"ui_showDamageNumbers", "1"},  {"ui_showXpNumbers", "1"},     {"ui_hideNumbersDuringRaids", "0"},
    {"ui_showUseHints", "1"},       {"ui_maxTextEventsShown", "10"}, {"ui_autoAttack", "1"},
    {"ui_disablePartyMemberDialog", "0"}, {"ui_useShowItemsToggle", "0"},
};
// Ties the table length to UISystem::kUserVarCount, so adding or removing a var without changing
// the count fails to compile.
static_assert(std::size(kCommandsVars) == UISystem::kUserVarCount);

} // namespace

void UISystem::RegisterUserVars()
{
    // Cleared first so that a second call does not append duplicates; with no user var system the
    // list stays empty rather than kUserVarCount long.
    userVars.clear();
    if (!gUserVarSystem)
        return;
    // Each var is registered with true as the third argument, and the returned var is kept in
    // table order.
    for (const CommandsVar& var : kCommandsVars)
        userVars.push_back(gUserVarSystem->RegisterVar(var.name, var.defaultText, true));
}

void UISystem::RegisterMenuCommands()
{
    // With no command system nothing is registered, including the story and help topic commands
    // below.
    if (!gCommandSystem)
        return;
    CommandSystem& commands = *gCommandSystem;
    // byName turns a member taking one string into a handler that passes the first argument, or ""
    // if there is none; "showMenu inventory" calls ShowMenu("inventory").
    auto byName = [this](void (UISystem::*operation)(const std::string&)) {
        return [this, operation](const CommandArgs& args) { (this->*operation)(CommandsArg(args, 0)); };
    };
    commands.RegisterCommand("showMenu", byName(&UISystem::ShowMenu), "Shows a menu", "menuName", "s");
    commands.RegisterCommand("hideMenu", byName(&UISystem::HideMenu), "Hides a menu", "menuName", "s");
    commands.RegisterCommand("pushMenu", byName(&UISystem::PushMenuByName), "Pushes the menu on to the menu stack",
                             "menuName", "s");
    commands.RegisterCommand(
        "popMenu",
        [this](const CommandArgs& args) {
            // With no name, the top entry is popped; with a name, that menu is taken out wherever
            // it sits in the stack. args[0] is only read once it is known to be non-empty.
            if (CommandsArg(args, 0).empty())
                PopMenu();
            else
                RemoveMenuByName(args[0]);
        },
        "Pops off the top menu on to the menu stack", "menuName", "S");
    commands.RegisterCommand("toggleMenu", byName(&UISystem::ToggleMenu), "toggles a menus visibility", "menuName",
                             "s");
    commands.RegisterCommand("pushPopMenu", byName(&UISystem::PushPopMenu), "toggles a menus visibility using push/pop",
                             "menuName", "s");
    commands.RegisterCommand(
        "refreshWidget",
        [this](const CommandArgs& args) {
            // An unknown widget path is ignored without a message.
            if (UIWidget* widget = FindWidgetByPath(CommandsArg(args, 0)))
                widget->Reload();
        },
        "Refreshes a widget", "widgetName", "s");
    commands.RegisterCommand(
        "selectWidget",
        [this](const CommandArgs& args) {
            // The second argument is parsed as an integer: any non-zero value selects and 0
            // deselects.
            if (UIWidget* widget = FindWidgetByPath(CommandsArg(args, 0)))
                widget->SetSelected(ParseInt(CommandsArg(args, 1)) != 0);
        },
        "Selects or widget (or deselects)", "widgetName selected", "sb");
    commands.RegisterCommand("setCovenantDir", [this](const CommandArgs&) { SetCovenantDir(); },
                             "Sets up the covenant directory", "", "");
    // The whole argument list is forwarded, because SendWidgetCommand reads the widget path from
    // args[0] itself.
    commands.RegisterCommand("widgetCommand", [this](const CommandArgs& args) { SendWidgetCommand(args); },
                             "Sends a command to a widget",
                             "widgetName widgetCommand parm1 parm2 parm3 parm4 parm5 parm6", "ssSSSSSS");
    commands.RegisterCommand("sendCommandToMenu", [this](const CommandArgs& args) { SendMenuCommand(args); },
                             "Sends a command to a menu", "menuName command parm1 parm2 parm3 parm4 parm5 parm6",
                             "sSSSSSS");
    commands.RegisterCommand("reloadMenus", [this](const CommandArgs&) { LoadMenus(true); },
                             "Reloads all of the menus", "", "");
    // Whatever EnumTable::LookupIn returns for the name is stored in uiMode directly, with no
    // check here for an unknown name.
    commands.RegisterCommand(
        "setUIMode",
        [this](const CommandArgs& args) { uiMode = EnumTable::LookupIn("UIMode", CommandsArg(args, 0)); },
        "Sets the UI mode", "modeName", "s");
    commands.RegisterCommand(
        "sellHighlightedItem",
        [this](const CommandArgs&) {
            // Each refuses with its own message where it does not apply: a vendor's offer is bought.
            if (auto* slot = dynamic_cast<UIItemSlot*>(GetWidgetUnderCursor(false))) {
                // The dynamic_cast drops any widget that is not an item slot, and also the case
                // where nothing is under the cursor. Help boxes are not skipped here (false).
                slot->Sell();
                slot->Buy();
            }
        },
        "Sells the highlighted item", "", "");
    commands.RegisterCommand(
        "clearUseSlot",
        [this](const CommandArgs&) {
            // Only a use slot under the cursor is cleared; any other widget, or none, does
            // nothing.
            if (auto* slot = dynamic_cast<UIUseSlot*>(GetWidgetUnderCursor(false)))
                slot->Clear();
        },
        "Clears the highlighted use slot", "", "");
    RegisterStoryCommands();
    commands.RegisterCommand(
        "setFocus",
        [this](const CommandArgs& args) {
            if (UIWidget* widget = FindWidgetByPath(CommandsArg(args, 0)))
                focusWidget = widget;
        },
        "Sets the focus to the specified widget", "widgetName", "s");
    // RegisterHelpTopicCommands dereferences gCommandSystem without testing it, so it relies on
    // the null check at the top of this method.
    RegisterHelpTopicCommands();
    // UpdateCursorShape keeps the busy cursor until busyFrames exceeds settings.minBusyFrames.
    commands.RegisterCommand(
        "uiBusy",
        [this](const CommandArgs&) { ShowBusyCursor(); },
        "Tells the ui that the system is busy", "", "");
}

void UISystem::SetCovenantDir()
{
    if (!gUserVarSystem)
        return;
    // Reads CovenantName and writes "chars/" plus that name into CovenantDir. "Ironhand" gives
    // "chars/Ironhand", while "../Ironhand" is rejected.
    std::string covenant = gUserVarSystem->GetStringByName("CovenantName");
    // The name becomes a folder under "chars/": anything that could leave it changes nothing.
    bool unsafe = covenant.find('/') != std::string::npos || covenant.find('\\') != std::string::npos ||
                  covenant.find("..") != std::string::npos;
    // The cast to unsigned char keeps bytes above 0x7F, such as UTF-8 letters, from being
    // negative, so only bytes below 0x20 and DEL are rejected.
    for (char c : covenant)
        unsafe = unsafe || static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    if (unsafe) {
        DebugSystem::Print(kPrintWarning, "setCovenantDir: the covenant name \"%s\" cannot name a folder\n",
                           covenant.c_str());
        // On rejection CovenantDir keeps whatever value it had before.
        return;
    }
    // RegisterVar yields the var (registering it with an empty default if needed), and its value
    // is then set.
    gUserVarSystem->RegisterVar("CovenantDir", "", true).SetString("chars/" + covenant);
}

void UISystem::SendWidgetCommand(const std::vector<std::string>& args)
{
    // The first argument is the widget path. It is not sent to the widget: {"hud.map","zoom","2"}
    // sends "widgetCommand zoom 2".
    UIWidget* widget = FindWidgetByPath(CommandsArg(args, 0));
    if (!widget)
        return;
    std::string line = "widgetCommand";
    // The arguments are joined with single spaces and no quoting, so an argument that contains
    // spaces cannot be told apart from several arguments.
    for (size_t i = 1; i < args.size(); ++i)
        line += " " + args[i];
    widget->HandleWidgetCommand(line);
}

void UISystem::SendMenuCommand(const std::vector<std::string>& args)
{
    UIMenu* menu = FindMenu(CommandsArg(args, 0));
    // Both a known menu and a command word are needed, otherwise nothing is sent.
    if (!menu || args.size() < 2)
        return;
    // Unlike SendWidgetCommand, the line starts with the command itself and has no prefix:
    // {"inventory","sort","name"} sends "sort name".
    std::string line = args[1];
    for (size_t i = 2; i < args.size(); ++i)
        line += " " + args[i];
    menu->HandleMenuCommand(line);
}
