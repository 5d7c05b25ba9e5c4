// UISystemStack -- the menu stack, the active-menu order rebuilt from the menus and the stack, the widget under the cursor and the cursor's shape.
#include "ui/UISystem.h"

#include "core/DebugSystem.h"
#include "core/UserVarSystem.h"
#include "core/system/InputSystem.h"
#include "render/WorldMap.h"
#include "ui/UIMenu.h"
#include "ui/UIWidget.h"
#include "ui/widgets/UIHelp.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <vector>

namespace {

bool StackShownFullScreen(const UIMenu* menu)
{
    return menu->IsShown() && menu->fullScreen;
}

// A menu that takes part by its own flags: eligible and visible, or offered input though it is not shown.
bool StackIsCandidate(const UIMenu* menu, bool includeInputMenus)
{
    bool eligible = menu->IsEligible();
    if (eligible && menu->visible)
        return true;
    return (!eligible || (!menu->visible && !menu->pushed)) && menu->alwaysHandleInput && includeInputMenus;
}

} // namespace

void UISystem::BuildActiveMenuList(bool includeInputMenus, std::vector<UIMenu*>& out) const
{
    out.clear();
    for (UIMenu* menu : menus)
        if (!menu->pushed && !menu->subMenu && menu->alwaysOnTop && StackIsCandidate(menu, includeInputMenus))
            out.push_back(menu);
    // Every stacked entry from the top down, with no test, as far as a shown full-screen one.
    for (auto it = menuStack.rbegin(); it != menuStack.rend(); ++it) {
        out.push_back(*it);
        if (StackShownFullScreen(*it))
            return;
    }
    // In a game the help topics' buttons go aside with the game's own screen when an editor takes
    // its place.
    bool helpButtons = !helpButtonMenus.empty() && (!GetGameView().IsGameRunning() || IsGameScreenShown());
    for (UIMenu* menu : menus) {
        if (menu->pushed || menu->subMenu || menu->alwaysOnTop || menu->alwaysOnBottom ||
            !StackIsCandidate(menu, includeInputMenus) || (!helpButtons && IsHelpButton(menu)))
            continue;
        out.push_back(menu);
        if (StackShownFullScreen(menu))
            break;
    }
    for (UIMenu* menu : menus)
        if (!menu->pushed && !menu->subMenu && menu->alwaysOnBottom && StackIsCandidate(menu, includeInputMenus))
            out.push_back(menu);
}

UIWidget* UISystem::GetWidgetUnderCursor(bool skipHelpBoxes)
{
    BuildActiveMenuList(true, activeMenus);
    int32_t x = gInputSystem ? gInputSystem->GetCursorX() : 0;
    int32_t y = gInputSystem ? gInputSystem->GetCursorY() : 0;
    for (UIMenu* menu : activeMenus)
        if (UIWidget* widget = menu->WidgetAt(x, y, skipHelpBoxes))
            return widget;
    return nullptr;
}

void UISystem::PushMenu(UIMenu* menu)
{
    if (!menu)
        return;
    menuStack.push_back(menu);
    if (menu->pushed)
        return;
    menu->Show();
    menu->pushed = true;
    RecomputeHover();
}

void UISystem::PopMenu()
{
    if (menuStack.empty())
        return;
    UIMenu* menu = menuStack.back();
    if (menu->pushed) {
        menu->Hide();
        menu->pushed = false;
        RecomputeHover();
    }
    // The hide lists may have changed the stack; the entry read above is the one taken off.
    auto found = std::find(menuStack.rbegin(), menuStack.rend(), menu);
    if (found != menuStack.rend())
        menuStack.erase(std::next(found).base());
}

void UISystem::RemoveMenu(UIMenu* menu)
{
    if (!menu)
        return;
    bool found = false;
    while (!menuStack.empty()) {
        UIMenu* entry = menuStack.back();
        menuStack.pop_back();
        if (entry == menu) {
            found = true;
            break;
        }
        stackScratch.push_back(entry);
    }
    while (!stackScratch.empty()) {
        menuStack.push_back(stackScratch.back());
        stackScratch.pop_back();
    }
    if (!found || !menu->pushed)
        return;
    menu->Hide();
    menu->pushed = false;
    RecomputeHover();
}

bool UISystem::AnyShownFullScreen(const std::vector<UIMenu*>& list)
{
    for (const UIMenu* menu : list)
        if (StackShownFullScreen(menu))
            return true;
    return false;
}

bool UISystem::IsFullScreenMenuShown() const
{
    for (const UIMenu* menu : menus)
        if (StackShownFullScreen(menu))
            return true;
    return false;
}

bool UISystem::IsFullScreenMenuActive() const
{
    BuildActiveMenuList(false, fullScreenTestMenus);
    return AnyShownFullScreen(fullScreenTestMenus);
}

namespace {

// A menu the size of the screen (the in-game screen, the world map's frame, the relations screen
// and its pages) is the screen a notice stands on; any smaller menu shown is a window.
bool StackIsWindow(const UIMenu& menu)
{
    return !menu.alwaysOnBottom && !menu.fullScreen && (menu.size[0] < 640.0f || menu.size[1] < 480.0f);
}

// Each visible widget that shows a picture or words: the menu's own, those it draws beside its
// list, and its page's; and the rows a list shows, which are never a backdrop. The widgets drawn
// beside the list are gathered into the room kept in extras.
template <typename Visit>
void StackForEachShown(const UIMenu& menu, std::vector<const UIWidget*>& extras, const Visit& visit)
{
    extras.clear();
    menu.GetDrawnExtras(extras);
    auto offer = [&visit](const UIWidget& widget) {
        if (widget.IsHelpBox() || !widget.IsVisible())
            return;
        std::array<float, 4> rows{};
        if (widget.GetOtherWordsBox(rows))
            visit(rows, false);
        if (!widget.text.empty() || !widget.displayText.empty() || !widget.textureName.empty()) {
            Vector2 at = widget.GetScreenPosition();
            visit(std::array<float, 4>{at.x, at.y, at.x + widget.size[0], at.y + widget.size[1]}, true);
        }
    };
    for (const UIWidget* widget : menu.GetWidgets())
        offer(*widget);
    for (const UIWidget* widget : extras)
        offer(*widget);
    if (const UIMenu* page = menu.GetSelectedSubMenu())
        StackForEachShown(*page, extras, visit);
}

void StackWidgetBoxes(const UIMenu& menu, std::vector<const UIWidget*>& extras, std::vector<FrameUi::WidgetBox>& out)
{
    if (StackIsWindow(menu)) {
        // A window is what it shows (the death screen's widgets come and go within its rectangle).
        std::array<float, 4> whole = {640.0f, 480.0f, 0.0f, 0.0f};
        StackForEachShown(menu, extras, [&whole](const std::array<float, 4>& box, bool) {
            whole = {std::min(whole[0], box[0]), std::min(whole[1], box[1]), std::max(whole[2], box[2]),
                     std::max(whole[3], box[3])};
        });
        if (whole[0] < whole[2] && whole[1] < whole[3])
            out.push_back({whole, true});
        return;
    }
    StackForEachShown(menu, extras, [&out](const std::array<float, 4>& box, bool mayBeBackdrop) {
        // A backdrop of a quarter of the screen or more is the screen itself, room a notice may
        // stand on.
        constexpr float kFaceArea = 640.0f * 480.0f / 4.0f;
        if (!mayBeBackdrop || (box[2] - box[0]) * (box[3] - box[1]) < kFaceArea)
            out.push_back({box, false});
    });
}

} // namespace

void UISystem::GetWindowBoxes(std::vector<WidgetBox>& out) const
{
    out.clear();
    // The menus drawn: none behind a menu that fills the screen.
    BuildActiveMenuList(false, boxMenus);
    for (const UIMenu* menu : boxMenus)
        if (menu->IsShown() && menu != helpTopMenu && menu != helpBottomMenu)
            StackWidgetBoxes(*menu, boxExtras, out);
}

bool UISystem::IsBlockingMenuShown() const
{
    // Only a shown menu blocks: a menu pushed twice (the game menu's button clicked under the
    // game menu) and closed once leaves an entry behind, which must not hold every click.
    for (const UIMenu* menu : menuStack)
        if (menu->IsShown() && menu->IsEligible())
            return true;
    return IsFullScreenMenuActive();
}

bool UISystem::AnyActiveMenuShowsModel()
{
    BuildActiveMenuList(false, activeMenus);
    for (const UIMenu* menu : activeMenus) {
        if (!menu->IsShown())
            continue;
        for (const UIWidget* widget : menu->GetWidgets())
            if (widget->ShowsModel())
                return true;
    }
    return false;
}

bool UISystem::AnyWidgetWantsEffects()
{
    BuildActiveMenuList(false, activeMenus);
    return std::any_of(activeMenus.begin(), activeMenus.end(), [](const UIMenu* menu) { return menu->WantsEffects(); });
}

bool UISystem::WantsEffectsWhilePaused()
{
    return AnyWidgetWantsEffects() || AnyActiveMenuShowsModel();
}

std::string UISystem::GetActiveMenuMusic()
{
    BuildActiveMenuList(false, activeMenus);
    for (const UIMenu* menu : activeMenus)
        if (!menu->music.empty())
            return menu->music;
    return {};
}

int32_t UISystem::ChooseCursorShape()
{
    if (dragWidget)
        return kCursorDragging;
    // Mended: the world's shape (a hand, a sword) showed over the console as its tooltip once did.
    if (gDebugSystem && gInputSystem && gDebugSystem->GetConsole().CoversRow(gInputSystem->GetCursorY()))
        return 1;
    if (gUserVarSystem && gUserVarSystem->IsReady() && gUserVarSystem->GetIntByName("drawWorldMap") != 0)
        return gWorldMap && gWorldMap->IsDragging() ? kCursorGrabbing : 1;
    if (GetWidgetUnderCursor(false) || IsFullScreenMenuActive())
        return 1;
    const UiGameView& view = GetGameView();
    // The thing a click means: the one whose label the cursor rests on, else the one under it.
    auto* labels = dynamic_cast<UIHelp*>(helpBottomBox);
    int32_t entity = labels ? labels->LabelUnderCursor() : -1;
    if (entity < 0)
        entity = view.GetHoveredEntity();
    switch (entity >= 0 ? view.GetInteractionFor(entity) : 0) {
    case 2: return 2;
    case 10: case 11: case 23: return 3;
    case 12: case 13: case 14: case 15: case 18: case 19: case 20: case 21: return 4;
    case 5: case 6: case 7: case 8: case 9: case 22: case 24: case 25: case 26: case 27: case 28: return 6;
    default: return 1;
    }
}

void UISystem::UpdateCursorShape()
{
    if (!setUp)
        return;
    int32_t shape = ChooseCursorShape();
    if (currentCursor == kCursorBusy && busyFrames <= settings.minBusyFrames)
        return;
    SetCursor(shape);
}
