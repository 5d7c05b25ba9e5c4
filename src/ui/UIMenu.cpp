// UIMenu -- one named screen or panel: its widgets in draw order, its layout keys, its show and hide command lists, its pages, and the routing of drawing and input to its widgets.
#include "ui/UIMenu.h"

#include "audio/SoundSystem.h"
#include "client/ClientApp.h"
#include "core/CommandSystem.h"
#include "core/DebugSystem.h"
#include "core/StringUtil.h"
#include "core/TextParser.h"
#include "core/UserVarSystem.h"
#include "resources/ResourceManager.h"
#include "ui/UISystem.h"
#include "ui/UIWidget.h"

#include <algorithm>
#include <iterator>

namespace {

// Each keyword's position must equal its MenuKeyword value, because ReadProperty finds the
// matching index here and then switches on it. For example, "size" sits at index 2, which is
// kMenuSize. A new key needs an entry at the same place in both lists.
constexpr const char* kMenuKeywords[] = {
    "name", "position", "size", "alwaysOnTop", "alwaysOnBottom", "visible", "addShowCommand",
    "addShowStartCommand", "addShowEndCommand", "addHideCommand", "addPlayerChangedCommand", "addSubMenu",
    "fullScreen", "subMenu", "allowedToReload", "externalName", "inGameOnly", "parent", "alwaysHandleInput",
    "pausesGame", "hideWhenPaused", "MenuType", "Music", "loopSound",
};

enum MenuKeyword : int32_t {
    kMenuName, kMenuPosition, kMenuSize, kMenuAlwaysOnTop, kMenuAlwaysOnBottom, kMenuVisible, kMenuAddShowCommand,
    kMenuAddShowStartCommand, kMenuAddShowEndCommand, kMenuAddHideCommand, kMenuAddPlayerChangedCommand,
    kMenuAddSubMenu, kMenuFullScreen, kMenuSubMenu, kMenuAllowedToReload, kMenuExternalName, kMenuInGameOnly,
    kMenuParent, kMenuAlwaysHandleInput, kMenuPausesGame, kMenuHideWhenPaused, kMenuMenuType, kMenuMusic,
    kMenuLoopSound,
};

} // namespace

// The menu owns its widgets, so destroying it deletes them.
UIMenu::~UIMenu()
{
    DeleteWidgets();
}

void UIMenu::DeleteWidgets()
{
    for (UIWidget* widget : widgets)
        delete widget;
    widgets.clear();
    // The tabs point at widgets that were just deleted, so they are cleared with them; a later
    // CollectSubMenuTabs builds them again.
    subMenuTabs.clear();
}

bool UIMenu::IsEligible() const
{
    // Without a UI system there is no view, so an "inGameOnly" menu is never eligible, while a
    // "hideWhenPaused" menu stays eligible.
    const UiGameView* view = gUISystem ? &gUISystem->GetGameView() : nullptr;
    // The game's own menus (its windows, the fallen hero's) stand aside while an editor holds the
    // screen, and come back as they were when it closes.
    if (inGameOnly && !(view && view->IsGameRunning() && !view->IsEditorOpen()))
        return false;
    return !(hideWhenPaused && view && view->IsPaused());
}

void UIMenu::GetSize(float& width, float& height) const
{
    width = size[0];
    height = size[1];
}

// ---- Drawing and update ----

void UIMenu::Draw()
{
    if (!IsActive())
        return;
    // While each widget draws, the UI system's drawing record names this menu and that widget; the
    // caller's record is put back afterwards.
    UiDrawing kept = gUISystem ? gUISystem->drawing : UiDrawing{};
    for (UIWidget* widget : widgets) {
        if (gUISystem)
            gUISystem->drawing = {this, widget};
        widget->Draw();
    }
    if (gUISystem)
        gUISystem->drawing = kept;
    // The selected page draws after this menu's own widgets, so it lies over them.
    if (UIMenu* page = GetSelectedSubMenu())
        page->Draw();
}

void UIMenu::Update(float seconds)
{
    if (!IsActive())
        return;
    for (UIWidget* widget : widgets)
        widget->Update(seconds);
    if (UIMenu* page = GetSelectedSubMenu())
        page->Update(seconds);
    // While a "pausesGame" menu is active, it asks for the automatic pause again every frame.
    if (pausesGame && gClientApp)
        gClientApp->SetAutoPause();
}

// ---- Input ----

bool UIMenu::HandleKey(int32_t key, bool down, bool repeat)
{
    // TakesInput lets an "alwaysHandleInput" menu see keys while hidden. Keys reach only this
    // menu's widgets, not its page, and the first widget that answers stops the search.
    if (!TakesInput())
        return false;
    for (UIWidget* widget : widgets)
        if (widget->HandleHotKey(key, down, repeat))
            return true;
    return false;
}

bool UIMenu::HandleMouseButton(int32_t button, bool down, int32_t x, int32_t y)
{
    if (!TakesInput())
        return false;
    // Widgets are asked in list order, lowest draw order first. The selected page is asked only if
    // none of them takes the press.
    for (UIWidget* widget : widgets)
        if (widget->HandleMouseButton(button, down, x, y))
            return true;
    UIMenu* page = GetSelectedSubMenu();
    return page && page->HandleMouseButton(button, down, x, y);
}

bool UIMenu::HandleMouseWheel(bool up)
{
    if (!TakesInput())
        return false;
    for (UIWidget* widget : widgets)
        if (widget->HandleMouseWheel(up))
            return true;
    return false;
}

UIWidget* UIMenu::WidgetAt(int32_t x, int32_t y, bool skipHelpBoxes)
{
    if (!IsActive())
        return nullptr;
    // The list is walked from its end, so where widgets overlap, the one drawn last (on top) is
    // returned.
    for (auto it = widgets.rbegin(); it != widgets.rend(); ++it) {
        UIWidget* widget = *it;
        if (skipHelpBoxes && widget->IsHelpBox())
            continue;
        if (widget->canClick && widget->HitTest(static_cast<float>(x), static_cast<float>(y)) && widget->IsVisible())
            return widget;
    }
    UIMenu* page = GetSelectedSubMenu();
    return page ? page->WidgetAt(x, y, skipHelpBoxes) : nullptr;
}

bool UIMenu::HasFaceAt(int32_t x, int32_t y) const
{
    if (!IsActive())
        return false;
    // Only a textured, visible widget that is not a help box counts as a face, so an untextured
    // widget at the point does not stop the click.
    for (const UIWidget* widget : widgets)
        if (!widget->textureName.empty() && !widget->IsHelpBox() && widget->IsVisible() &&
            widget->HitTest(static_cast<float>(x), static_cast<float>(y)))
            return true;
    const UIMenu* page = GetSelectedSubMenu();
    return page && page->HasFaceAt(x, y);
}

void UIMenu::GetFaces(std::vector<std::array<float, 4>>& out) const
{
    if (!IsActive())
        return;
    for (const UIWidget* widget : widgets)
        if (!widget->IsHelpBox() && widget->IsVisible())
            widget->AddFaces(out);
    if (const UIMenu* page = GetSelectedSubMenu())
        page->GetFaces(out);
}

// The first widget in list order that shows highlight info, holds the point, is visible and gives
// help text supplies the tooltip; the page is asked only when none does.
bool UIMenu::GetHighlightInfo(int32_t x, int32_t y, std::string& text, std::string& title, float position[2],
                              float extent[2], float& backgroundAlpha)
{
    if (!IsActive())
        return false;
    for (UIWidget* widget : widgets) {
        if (!widget->showHighlightInfo || !widget->HitTest(static_cast<float>(x), static_cast<float>(y)) ||
            !widget->IsVisible() || !widget->GetHelpText(x, y, text, title))
            continue;
        // A protected zone, when the widget has one, frames the tooltip in place of the widget's
        // own position and size.
        if (widget->hasProtectedZone) {
            widget->GetProtectedZonePosition(position[0], position[1]);
            extent[0] = widget->protectedZone[2];
            extent[1] = widget->protectedZone[3];
        } else {
            position[0] = widget->GetScreenPosition().x;
            position[1] = widget->GetScreenPosition().y;
            extent[0] = widget->size[0];
            extent[1] = widget->size[1];
        }
        backgroundAlpha = widget->highlightBackgroundAlpha;
        return true;
    }
    UIMenu* page = GetSelectedSubMenu();
    return page && page->GetHighlightInfo(x, y, text, title, position, extent, backgroundAlpha);
}

// ---- Showing and hiding ----

void UIMenu::Show()
{
    // A show list that shows this menu again would recurse forever; the inner show is dropped.
    if (inShowOrHide) {
        DebugSystem::Print(kPrintWarning, "Menu %s: its show or hide commands show or hide it again\n", name.c_str());
        return;
    }
    inShowOrHide = true;
    // firstTime is read before the flag is set, so it is true only on the first Show of the menu's
    // life. Order of steps: start commands, OnShow, each widget's user var and OnMenuShown, end
    // commands, then the sound.
    bool firstTime = !hasBeenShown;
    hasBeenShown = true;
    RunCommandList(showStartCommands);
    OnShow(firstTime);
    for (UIWidget* widget : widgets) {
        widget->ApplyUserVar();
        widget->OnMenuShown(firstTime);
    }
    RunCommandList(showEndCommands);
    StartLoopSound();
    inShowOrHide = false;
}

void UIMenu::Hide()
{
    if (inShowOrHide) {
        DebugSystem::Print(kPrintWarning, "Menu %s: its show or hide commands show or hide it again\n", name.c_str());
        return;
    }
    inShowOrHide = true;
    // The hide commands run before OnHide and before the widgets hear of the hide.
    RunCommandList(hideCommands);
    OnHide();
    // A thing carried from a window that closes goes back to its place rather than stay on the cursor.
    if (gUISystem && gUISystem->dragWidget && gUISystem->dragWidget->menu == this)
        gUISystem->CancelDrag();
    for (UIWidget* widget : widgets)
        widget->OnMenuHidden();
    // Hiding a "pausesGame" menu clears "pausedAuto" while the client app is active.
    if (pausesGame && gClientApp && gClientApp->IsActive() && gUserVarSystem)
        gUserVarSystem->SetStringByName("pausedAuto", "0");
    StopLoopSound();
    inShowOrHide = false;
}

void UIMenu::StartLoopSound() const
{
    if (!loopSound.IsValid() || !gSoundSystem || !gSoundSystem->IsInitialised())
        return;
    // Without a UI system the sound gets no owner (-1).
    int32_t owner = gUISystem ? gUISystem->GetGameView().GetPlayerEntityNumber() : -1;
    gSoundSystem->PlayOwnedSound(loopSound, SoundPos{}, owner, -1, true, 0.0f, 0.0f);
}

void UIMenu::StopLoopSound() const
{
    if (loopSound.IsValid() && gSoundSystem)
        gSoundSystem->StopResource(loopSound);
}

void UIMenu::SetVisible(bool on, bool quiet)
{
    // When the state does not change, nothing happens, so the show or hide lists never run twice
    // in a row. The flag is set only after Show or Hide, so the lists still see the old state. A
    // quiet call skips the hover update; loading uses this before the UI system is set up.
    if (on == visible)
        return;
    if (on)
        Show();
    else
        Hide();
    visible = on;
    if (!quiet && gUISystem)
        gUISystem->RecomputeHover();
}

void UIMenu::HideOrPop()
{
    // A menu on the stack is removed by the UI system rather than hidden; its visible flag is left
    // as it was.
    if (pushed) {
        if (gUISystem)
            gUISystem->RemoveMenu(this);
        return;
    }
    SetVisible(false, false);
}

// ---- Commands ----

void UIMenu::RunCommandList(const std::vector<std::string>& lines)
{
    // A page forwards its lists up to its parent, so commands such as "hide" or "selectSubMenu"
    // act on the top menu. The walk ends because SetParent and AddSubMenu refuse rings.
    if (parent) {
        parent->RunCommandList(lines);
        return;
    }
    // A line may change the list it came from (a reload, a copy of widgets): run a copy.
    std::vector<std::string> copy = lines;
    for (const std::string& line : copy)
        HandleMenuCommand(line);
}

void UIMenu::HandleMenuCommand(const std::string& line)
{
    if (parent) {
        parent->HandleMenuCommand(line);
        return;
    }
    // Only lines whose first word is "menuCommand" are handled here. For example, "menuCommand
    // selectSubMenu 2" selects page 2, and with no index it selects page 0. Any other line goes to
    // the command system. An unknown subcommand, or "menuCommand" alone, does nothing.
    std::vector<std::string> words = CommandSystem::ParseLine(line);
    if (words.empty() || words[0] != "menuCommand") {
        ExecuteCommandLine(line);
        return;
    }
    if (words.size() < 2)
        return;
    const std::string& command = words[1];
    if (StringEqualsNoCase(command, "selectSubMenu"))
        SelectSubMenu(words.size() > 2 ? ParseInt(words[2]) : 0);
    else if (StringEqualsNoCase(command, "hide"))
        HideOrPop();
    else if (StringEqualsNoCase(command, "unselectAll"))
        for (UIWidget* widget : widgets)
            widget->SetSelected(false);
    else if (StringEqualsNoCase(command, "saveUserVars"))
        SaveUserVars();
    else if (StringEqualsNoCase(command, "applyUserVars"))
        ApplyUserVars();
    else if (StringEqualsNoCase(command, "restoreUserVars"))
        RestoreUserVars();
    else if (StringEqualsNoCase(command, "resetToDefaultUserVars"))
        ResetToDefaultUserVars();
}

// ---- User vars of option screens ----

void UIMenu::SaveUserVars()
{
    // The two lists are parallel: entry i of each belongs to the same var. They are emptied even
    // when there is no var system.
    savedUserVarNames.clear();
    savedUserVarValues.clear();
    if (!gUserVarSystem)
        return;
    for (const UIWidget* widget : widgets) {
        if (!widget->userVar.IsValid())
            continue;
        savedUserVarNames.push_back(widget->userVar.GetName());
        savedUserVarValues.push_back(widget->userVar.GetString());
    }
}

void UIMenu::ApplyUserVars()
{
    if (!gUserVarSystem)
        return;
    bool restart = false;
    // The widgets have already changed the vars. One "vidRestart" line is sent if any saved var
    // that needs it now differs from its saved value. That line is not a menu command, so it
    // reaches the command system.
    for (size_t i = 0; i < savedUserVarNames.size() && i < savedUserVarValues.size(); ++i) {
        const UserVar* var = gUserVarSystem->FindVar(savedUserVarNames[i]);
        if (var && var->NeedsVidRestart() && var->GetString() != savedUserVarValues[i])
            restart = true;
    }
    if (restart)
        HandleMenuCommand("vidRestart");
}

void UIMenu::RestoreUserVars()
{
    if (!gUserVarSystem)
        return;
    for (size_t i = 0; i < savedUserVarNames.size() && i < savedUserVarValues.size(); ++i) {
        // A var missing from the system is registered with an empty default before the saved value
        // is set.
        UserVar* var = gUserVarSystem->GetVar(gUserVarSystem->RegisterVar(savedUserVarNames[i], "").GetIndex());
        // Set stores the readings, marks the change, records a missing default and saves a "Save" var.
        if (var)
            var->Set(savedUserVarValues[i]);
    }
}

void UIMenu::ResetToDefaultUserVars()
{
    if (!gUserVarSystem)
        return;
    // Only the vars named by the last SaveUserVars are reset; before any save, nothing is.
    for (const std::string& varName : savedUserVarNames) {
        UserVar* var = gUserVarSystem->FindVar(varName);
        if (var)
            var->Set(var->GetDefault());
    }
}

// ---- Widgets ----

void UIMenu::AddWidget(UIWidget* widget)
{
    if (!widget)
        return;
    // The counter gives each placement a rising number, which SortWidgets uses to break ties.
    widget->placement = ++placements;
    // While a layout is read, widgets are only appended; LoadBody sorts them once at the end.
    if (readingLayout) {
        widgets.push_back(widget);
        return;
    }
    // The list stays sorted (draw orders read from files are finite, and a changed one is sorted
    // again), so the first widget of a greater or equal order is found by halving.
    auto place = std::partition_point(widgets.begin(), widgets.end(),
                                      [widget](const UIWidget* other) { return other->drawOrder < widget->drawOrder; });
    // Inserting before any equal draw order puts the newest widget first among equals. For
    // example, with orders 1, 3, 3, 5, a new widget of order 3 goes in at index 1.
    widgets.insert(place, widget);
}

void UIMenu::SortWidgets()
{
    std::sort(widgets.begin(), widgets.end(), [](const UIWidget* a, const UIWidget* b) {
        // For equal draw orders, the higher placement number (placed later) comes first, matching
        // AddWidget's insertion.
        return a->drawOrder != b->drawOrder ? a->drawOrder < b->drawOrder : a->placement > b->placement;
    });
}

void UIMenu::ResortWidget(UIWidget* widget)
{
    // A widget not in this menu is ignored. A re-added widget takes a new placement number, so it
    // goes first among widgets of its draw order.
    auto found = std::find(widgets.begin(), widgets.end(), widget);
    if (found == widgets.end())
        return;
    widgets.erase(found);
    AddWidget(widget);
}

UIWidget* UIMenu::FindWidget(const std::string& widgetName) const
{
    // The first widget whose internal name matches wins.
    for (UIWidget* widget : widgets)
        if (widget->internalName == widgetName)
            return widget;
    return nullptr;
}

void UIMenu::AddWidgetsFrom(const UIMenu* source)
{
    if (!source || source == this)
        return;
    // The template's widgets replace this menu's; tabs are emptied with them and are not collected
    // again here.
    DeleteWidgets();
    for (const UIWidget* widget : source->widgets) {
        // Widgets made by their owner are skipped, since the owner makes them again.
        if (widget->IsMadeByOwner())
            continue;
        UIWidget* copy = UISystem::CloneWidget(widget);
        AddWidget(copy);
        copy->menu = this;
        copy->OnAttach();
    }
}

// ---- Pages ----

bool UIMenu::HasAncestor(const UIMenu* menu) const
{
    // Links are refused before they close a ring, so the walk ends; the bound is a second guard.
    int32_t steps = 0;
    // The walk starts at this menu, so a menu counts as its own ancestor.
    for (const UIMenu* at = this; at && steps < 1024; at = at->parent, ++steps)
        if (at == menu)
            return true;
    return false;
}

bool UIMenu::HoldsPage(const UIMenu* menu) const
{
    // Depth-first search down every page. The target is checked before the seen list, and the seen
    // list stops a page shared by two branches from being walked twice. The menu itself is not
    // counted.
    std::vector<const UIMenu*> pending(subMenus.begin(), subMenus.end());
    std::vector<const UIMenu*> seen;
    while (!pending.empty()) {
        const UIMenu* page = pending.back();
        pending.pop_back();
        if (page == menu)
            return true;
        if (std::find(seen.begin(), seen.end(), page) != seen.end())
            continue;
        seen.push_back(page);
        pending.insert(pending.end(), page->subMenus.begin(), page->subMenus.end());
    }
    return false;
}

bool UIMenu::SetParent(UIMenu* candidate)
{
    // A ring of parents would send every forwarded command and page walk round it without end.
    if (candidate && (candidate->HasAncestor(this) || HoldsPage(candidate))) {
        DebugSystem::Print(kPrintWarning, "Menu %s: parent %s would make a ring of menus; the line is left out\n",
                           name.c_str(), candidate->name.c_str());
        return false;
    }
    parent = candidate;
    return true;
}

void UIMenu::AddSubMenu(UIMenu* page)
{
    if (!page)
        return;
    // A page is refused if it is this menu, above it in the chain of parents, or holds this menu
    // below it. It then has its parent set directly, so SetParent's checks are not repeated.
    if (page == this || HasAncestor(page) || page->HoldsPage(this)) {
        DebugSystem::Print(kPrintWarning, "Menu %s: page %s would make a ring of menus; the line is left out\n",
                           name.c_str(), page->name.c_str());
        return;
    }
    subMenus.push_back(page);
    page->parent = this;
    // A hidden page is shown at once, quietly until the UI system is set up.
    if (!page->visible)
        page->SetVisible(true, !(gUISystem && gUISystem->IsSetUp()));
}

void UIMenu::SelectSubMenu(int32_t index)
{
    // The index is not checked. One outside the pages (such as the default -1) leaves no page
    // selected, so none is drawn or asked. Tab i is selected only when i equals the index; with
    // three tabs and index 1, only the second tab is selected.
    selectedSubMenu = index;
    for (size_t i = 0; i < subMenuTabs.size(); ++i)
        subMenuTabs[i]->SetSelected(static_cast<int32_t>(i) == index);
}

UIMenu* UIMenu::GetSubMenu(int32_t index) const
{
    if (index < 0 || index >= static_cast<int32_t>(subMenus.size()))
        return nullptr;
    return subMenus[static_cast<size_t>(index)];
}

void UIMenu::ForgetMenu(const UIMenu* gone)
{
    // Every copy of the menu among the pages is removed.
    if (parent == gone)
        parent = nullptr;
    subMenus.erase(std::remove(subMenus.begin(), subMenus.end(), gone), subMenus.end());
}

void UIMenu::OnPlayerChanged()
{
    // The player-changed commands run before the widgets hear of the change.
    RunCommandList(playerChangedCommands);
    for (UIWidget* widget : widgets)
        widget->OnPlayerChanged();
}

void UIMenu::RefreshContents()
{
    // A page chain that leads back to a menu stops there.
    std::vector<UIMenu*> seen;
    // The walk follows the chain of selected pages, reloading each one's widgets. The seen list
    // ends it if the chain comes back to a menu already reloaded.
    for (UIMenu* page = this; page && std::find(seen.begin(), seen.end(), page) == seen.end();
         page = page->GetSelectedSubMenu()) {
        seen.push_back(page);
        for (UIWidget* widget : page->widgets)
            widget->Reload();
    }
}

bool UIMenu::WantsEffects() const
{
    if (!IsActive())
        return false;
    return std::any_of(widgets.begin(), widgets.end(), [](const UIWidget* widget) { return widget->WantsEffects(); });
}

void UIMenu::NotifyWidgets(int32_t value)
{
    for (UIWidget* widget : widgets)
        widget->Notify(value);
}

// ---- Layout files ----

bool UIMenu::ReadProperty(const std::string& key, TextParser& parser)
{
    // The case-insensitive search leaves index at -1 for an unknown key, which falls to the
    // default case.
    int32_t index = -1;
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(kMenuKeywords)); ++i)
        if (StringEqualsNoCase(key, kMenuKeywords[i])) {
            index = i;
            break;
        }
    switch (index) {
    case kMenuName: name = parser.ReadString(false); break;
    case kMenuPosition:
        UIWidget::ReadLayoutVector(parser, filePath, position);
        break;
    case kMenuSize:
        UIWidget::ReadLayoutVector(parser, filePath, size);
        break;
    case kMenuAlwaysOnTop: alwaysOnTop = parser.GetBool(false); break;
    case kMenuAlwaysOnBottom: alwaysOnBottom = parser.GetBool(false); break;
    // The key goes through SetVisible, so the show lists run while loading, with only the commands
    // read before this key. It stays quiet until the UI system is set up.
    case kMenuVisible: SetVisible(parser.GetBool(false), !(gUISystem && gUISystem->IsSetUp())); break;
    case kMenuAddShowCommand:
    // "addShowCommand" is the same as "addShowStartCommand".
    case kMenuAddShowStartCommand: showStartCommands.push_back(parser.ReadString(false)); break;
    case kMenuAddShowEndCommand: showEndCommands.push_back(parser.ReadString(false)); break;
    case kMenuAddHideCommand: hideCommands.push_back(parser.ReadString(false)); break;
    case kMenuAddPlayerChangedCommand: playerChangedCommands.push_back(parser.ReadString(false)); break;
    case kMenuAddSubMenu: {
        std::string pageName = parser.ReadString(false);
        // The name is kept even when the page is not found or is refused; AddSubMenu ignores a
        // null page.
        subMenuNames.push_back(pageName);
        if (gUISystem)
            AddSubMenu(gUISystem->FindMenu(pageName));
        break;
    }
    case kMenuFullScreen: fullScreen = parser.GetBool(false); break;
    case kMenuSubMenu: subMenu = parser.GetBool(false); break;
    case kMenuAllowedToReload: allowedToReload = parser.GetBool(false); break;
    case kMenuExternalName: externalName = parser.ReadString(false); break;
    // The key takes no value and always sets the flag.
    case kMenuInGameOnly: inGameOnly = true; break;
    case kMenuParent:
        parentName = parser.ReadString(false);
        // A refused parent leaves its name cleared. A name that finds no menu passes null, which
        // clears the parent and keeps the name.
        if (!SetParent(gUISystem ? gUISystem->FindMenu(parentName) : nullptr))
            parentName.clear();
        break;
    case kMenuAlwaysHandleInput: alwaysHandleInput = parser.GetBool(false); break;
    case kMenuPausesGame: pausesGame = parser.GetBool(false); break;
    case kMenuHideWhenPaused: hideWhenPaused = parser.GetBool(false); break;
    // The value is read and discarded.
    case kMenuMenuType: parser.ReadString(false); break;
    case kMenuMusic: music = parser.ReadString(false); break;
    case kMenuLoopSound: {
        std::string soundName = parser.ReadString(false);
        // The handle is reset first, so an empty name or a missing resource manager leaves no loop
        // sound.
        loopSound = ResourceHandle();
        if (gResourceManager && !soundName.empty())
            gResourceManager->Load(soundName, loopSound);
        break;
    }
    default:
        DebugSystem::Print(kPrintDeveloper, "Unknown menu parm %s\n", key.c_str());
        return false;
    }
    return true;
}

void UIMenu::LoadBody(TextParser& parser)
{
    std::string token;
    bool pending = false;
    readingLayout = true;
    // A token held over from a broken widget is handled again before the next token is read.
    while (pending || parser.NextToken(token)) {
        pending = false;
        // A token that the UI system turns into a widget starts a widget block; any other token is
        // a menu key, which reads its own value from the parser.
        UIWidget* widget = gUISystem ? gUISystem->CreateWidget(token) : nullptr;
        if (!widget) {
            ReadProperty(token, parser);
            continue;
        }
        std::string typeName = token;
        // The line of the type name is kept for the log message.
        int32_t line = parser.GetLineNumber();
        token.clear();
        if (!parser.NextToken(token) || token != "{") {
            // The widget is dropped; the token taken for its brace is read again as the next item.
            DebugSystem::Print(kPrintWarning, "%s line %d: %s without \"{\"; the widget is left out\n",
                               filePath.c_str(), line, typeName.c_str());
            delete widget;
            // The held token is reused unless input has ended (empty) or it is "}". For example,
            // in "Button Label {" the Button is dropped and "Label" is read as the next widget.
            pending = !token.empty() && token != "}";
            continue;
        }
        if (!widget->ReadProperties(parser)) {
            DebugSystem::Print(kPrintWarning, "%s line %d: %s block not closed; the widget is left out\n",
                               filePath.c_str(), line, typeName.c_str());
            delete widget;
            continue;
        }
        // The widget is placed before its menu is set and OnAttach runs, matching AddWidgetsFrom.
        AddWidget(widget);
        widget->menu = this;
        widget->OnAttach();
    }
    readingLayout = false;
    // One sort after reading sets the order that AddWidget's insertion would have produced.
    SortWidgets();
}

void UIMenu::CollectSubMenuTabs()
{
    subMenuTabs.clear();
    for (UIWidget* widget : widgets) {
        if (!widget->subMenuTab)
            continue;
        subMenuTabs.push_back(widget);
        // Every tab found calls SelectSubMenu(0) again, so in the end page 0 is selected and only
        // the first tab is marked. With no tabs, the selection is left as it was.
        SelectSubMenu(0);
    }
}
