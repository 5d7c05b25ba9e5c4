// UIList -- a scrolling column of text rows from a list provider or a folder's file names, with one selected row or a set of ticked rows, bound to user vars.
#include "ui/widgets/UIList.h"

#include "core/ColorCode.h"
#include "core/ColorSystem.h"
#include "core/FileSystem.h"
#include "core/LocSystem.h"
#include "core/StringUtil.h"
#include "core/TextParser.h"
#include "core/UserVarSystem.h"
#include "core/system/TimerSystem.h"
#include "render/TextMeasure.h"
#include "resources/ResourceManager.h"
#include "resources/fonts/ScreenText.h"
#include "resources/shaders/ShaderLookup.h"
#include "ui/UIMenu.h"
#include "ui/UISystem.h"
#include "ui/widgets/UIScrollBar.h"

#include <algorithm>

namespace {

// Colour-table entries of a selected or ticked row and of a disabled one.
constexpr int32_t kListSelectedColor = 1;
constexpr int32_t kListDisabledColor = 4;
// A row that can be ticked shows a box of this side (no taller than its row) at its left, its
// words this far past the box: a list of names alone gave a newcomer nothing to tick.
constexpr float kListBoxSide = 16.0f;
constexpr float kListBoxGap = 4.0f;

// Gives back an invalid reference for an empty name or when no user var system exists, so a layout
// key with no name leaves that var unbound; ListSetVar and FillFromFolder check IsValid before
// using it.
UserVarRef ListRegisterVar(const std::string& name)
{
    if (name.empty() || !gUserVarSystem)
        return {};
    return gUserVarSystem->RegisterVar(name, "", true);
}

// The write is skipped for an unbound var and while the user var system is not ready; the value is
// not kept for later.
void ListSetVar(const UserVarRef& var, std::string_view value)
{
    if (var.IsValid() && gUserVarSystem && gUserVarSystem->IsReady())
        var.SetString(value);
}

// Whole rows in a span; a layout's huge size stays within what a row index can hold.
int32_t ListWholeRows(float rows)
{
    // Also keeps the cast to int32_t in range: 3.7 rows gives 3, 1e30 gives 16777216, and zero,
    // negative or NaN gives 0, since a NaN fails the comparison.
    constexpr float kListMaxRows = 1 << 24;
    return rows > 0.0f ? static_cast<int32_t>(std::min(rows, kListMaxRows)) : 0;
}

// A file's name without its extension: cut at the first "." after the last "/".
std::string ListRowName(const std::string& fileName)
{
    // Example: "saves/slot1.sav" has its slash at 5, the search starts at 6 and finds the dot at
    // 11, giving "saves/slot1"; "x.tar.gz" gives "x"; "a.b/c" has no dot after the slash and is
    // returned whole. The folder part is kept.
    size_t slash = fileName.rfind('/');
    size_t dot = fileName.find('.', slash == std::string::npos ? 0 : slash + 1);
    return dot == std::string::npos ? fileName : fileName.substr(0, dot);
}

} // namespace

UIList::UIList()
{
    canClick = true;
}

UIList::~UIList() = default;

// ---- Rows ----

void UIList::FillFromFolder()
{
    // A bound, ready directory var overrides the layout's directory on each fill, and its value is
    // stored in directory, so it still applies while the var is not ready.
    if (directoryVar.IsValid() && gUserVarSystem && gUserVarSystem->IsReady())
        directory = directoryVar.GetString();
    // Without a file system the rows stay empty, since Fill has already cleared them.
    if (!gFileSystem)
        return;
    std::vector<std::string> names;
    gFileSystem->ListFiles(directory, extension, names, static_cast<FileLocation>(fileLocation), false, false, true);
    for (const std::string& fileName : names) {
        auto row = std::make_unique<ListEntry>();
        // Each folder row shows the file name without its extension and is enabled, so it can be
        // clicked and is drawn without the disabled colour.
        row->name = ListRowName(fileName);
        row->enabled = 1;
        rows.push_back(std::move(row));
    }
}

void UIList::Fill()
{
    // Rows are rebuilt from nothing, but selectedRow and ticked are plain indexes and are left
    // alone here; Refresh and RefreshContents each bring them back in line with the new rows.
    rows.clear();
    // A named info proc takes priority over the folder; with a proc named but no command system,
    // the list stays empty.
    if (infoProc.empty()) {
        FillFromFolder();
    } else if (gCommandSystem) {
        // The provider fills a vector by value; each entry is then moved into its own separately
        // owned ListEntry.
        std::vector<ListEntry> provided;
        gCommandSystem->CallInfoProc(infoProc, provided);
        for (ListEntry& entry : provided)
            rows.push_back(std::make_unique<ListEntry>(std::move(entry)));
    }
    // resize keeps existing ticks by index, adds false for new rows and cuts the rest: ticks
    // [t,f,t] with 5 rows become [t,f,t,f,f]. Without canSelectMultiple, ticked is not sized at
    // all.
    if (canSelectMultiple)
        ticked.resize(rows.size(), false);
    // The bar is given the total row count and the number of whole rows that fit, e.g. 25 rows in
    // a list 100 high with itemHeight 10 gives 25 and 10.
    if (scrollBar)
        scrollBar->SetRange(static_cast<int32_t>(rows.size()), GetVisibleRows());
}

void UIList::Refresh()
{
    // The ticks of the last show go with the selection: the rows may be other rows now.
    ticked.clear();
    // itemSelectedVar is set to "0" before the selection drops to -1, and Select sets it to "1"
    // only if row 0 exists; an empty list with selectFirstItem therefore leaves it at "0".
    Fill();
    ListSetVar(itemSelectedVar, "0");
    selectedRow = -1;
    if (selectFirstItem)
        Select(0);
}

void UIList::RefreshContents()
{
    // Unlike Refresh, ticks are kept by index, and the user var is written again with the value of
    // whatever entry now sits at the selected index.
    Fill();
    // With no rows at all the index stays as it was; reads check it against the rows.
    if (selectedRow >= static_cast<int32_t>(rows.size()) && !rows.empty())
        selectedRow = 0;
    // With refreshEachFrame set, this write of the user vars runs on every frame.
    if (NamesRow(selectedRow))
        Select(selectedRow);
}

void UIList::Select(int32_t row)
{
    // Out-of-range rows, including -1, are ignored, and the previous selection and vars stay as
    // they were.
    if (!NamesRow(row))
        return;
    selectedRow = row;
    const ListEntry& entry = *rows[static_cast<size_t>(row)];
    // userVarHoldsName starts true, so the var gets the shown name unless the layout asks for the
    // row's value.
    ListSetVar(userVar, userVarHoldsName ? entry.name : entry.value);
    ListSetVar(itemSelectedVar, "1");
}

int32_t UIList::GetVisibleRows() const
{
    // Only whole rows count: a list 95 high with itemHeight 10 has 9 visible rows. A zero or
    // negative row height gives 0.
    return itemHeight > 0 ? ListWholeRows(size[1] / static_cast<float>(itemHeight)) : 0;
}

int32_t UIList::GetFirstVisibleRow() const
{
    // The bar's position is the index of the top row in view; without a bar the list starts at row
    // 0.
    return scrollBar ? scrollBar->position : 0;
}

int32_t UIList::RowAt(int32_t x, int32_t y) const
{
    // The row is the distance below the list's top divided by the row height, plus the scroll
    // offset.
    if (itemHeight <= 0 || !HitTest(static_cast<float>(x), static_cast<float>(y)))
        return -1;
    // Example: list top at y 200, itemHeight 10, a click at y 237 and scroll position 5 give 3.7,
    // cut to 3, plus 5 = row 8. A click past the last row gives -1.
    int32_t row = ListWholeRows((static_cast<float>(y) - GetScreenPosition().y) / static_cast<float>(itemHeight)) +
                  GetFirstVisibleRow();
    return NamesRow(row) ? row : -1;
}

void UIList::GetSelectedValues(std::vector<std::string>& out) const
{
    // In single-select mode the ticks are ignored and at most one value is appended. out is only
    // appended to, never cleared.
    if (!canSelectMultiple) {
        if (NamesRow(selectedRow))
            out.push_back(rows[static_cast<size_t>(selectedRow)]->value);
        return;
    }
    // Bounded by both vectors, as ticked is sized to the rows only when canSelectMultiple was set
    // at fill time.
    for (size_t row = 0; row < rows.size() && row < ticked.size(); ++row)
        if (ticked[row])
            out.push_back(rows[row]->value);
}

bool UIList::GetSelectedValue(std::string& out) const
{
    // Reads only selectedRow, so with canSelectMultiple this reports the selected row and not the
    // ticked ones.
    if (!NamesRow(selectedRow))
        return false;
    out = rows[static_cast<size_t>(selectedRow)]->value;
    return true;
}

// ---- Frames, clicks and drawing ----

void UIList::Update(float seconds)
{
    UIWidget::Update(seconds);
    // When set, the rows are refilled from the provider or folder on every frame, so they follow
    // their source at the cost of a fill per frame.
    if (refreshEachFrame)
        RefreshContents();
}

void UIList::SetVisible(bool on)
{
    // The list's scroll bar is a separate widget, so it is shown and hidden here along with the
    // list.
    visible = on;
    if (scrollBar)
        scrollBar->SetVisible(on);
}

void UIList::PressDoubleClickRedirect() const
{
    // The redirect path is looked up in this list's menu first, then across the UI system; if
    // neither finds it, the double click does nothing more.
    UIWidget* target = menu ? menu->FindWidget(doubleClickRedirect) : nullptr;
    if (!target && gUISystem)
        target = gUISystem->FindWidgetByPath(doubleClickRedirect);
    if (target)
        target->PressAtCentre(0, true);
}

void UIList::OnClick(int32_t button, bool down, int32_t x, int32_t y)
{
    // Only a press of button 0 acts; releases and other buttons are ignored.
    if (button != 0 || !down)
        return;
    int32_t row = RowAt(x, y);
    // A click below the last row or on a disabled row changes nothing, not even the selection.
    if (row < 0 || rows[static_cast<size_t>(row)]->enabled == 0)
        return;
    // In command mode the row's value is run as a command, and the row is neither selected nor
    // ticked.
    if (runCommandOnSelect) {
        // Copied: the command may reload the menus and destroy this list's rows.
        std::string line = rows[static_cast<size_t>(row)]->value;
        HandleWidgetCommand(line);
        return;
    }
    if (canSelectMultiple) {
        // A tick toggles without changing the selection. The index is within ticked because Fill
        // sizes ticked to the rows when canSelectMultiple is set.
        ticked[static_cast<size_t>(row)] = !ticked[static_cast<size_t>(row)];
        return;
    }
    Select(row);
    TimeStamp now = gTimerSystem ? gTimerSystem->GetClock() : TimeStamp{};
    // A double click needs a redirect, the same row as the last click and the UI system's timing
    // test. The stamp and row are stored after the test, so a third quick click is compared with
    // the second.
    bool twice = !doubleClickRedirect.empty() && selectedRow == lastClickRow && gUISystem &&
                 gUISystem->IsDoubleClick(lastClickTime, now);
    lastClickTime = now;
    lastClickRow = selectedRow;
    if (twice)
        PressDoubleClickRedirect();
}

std::string UIList::RowText(int32_t row) const
{
    const ListEntry& entry = *rows[static_cast<size_t>(row)];
    // A row is marked when it is selected, or when it is ticked in multi-select mode; the size
    // check covers a ticked vector shorter than the rows.
    bool marked = row == selectedRow || (canSelectMultiple && static_cast<size_t>(row) < ticked.size() &&
                                         ticked[static_cast<size_t>(row)]);
    // Marked comes before disabled, so a disabled row that was selected, as selectFirstItem can
    // do, shows the selected colour.
    if (marked)
        return MakeColorCode(kListSelectedColor) + MakeInlineCode('l', 0) + entry.name;
    if (entry.enabled == 0)
        return MakeColorCode(kListDisabledColor) + entry.name;
    return entry.name;
}

void UIList::Draw()
{
    if (!IsVisible() || !gScreenText || itemHeight <= 0)
        return;
    float x = GetScreenPosition().x;
    float y = GetScreenPosition().y;
    float offset = 0.0f;
    int32_t first = GetFirstVisibleRow();
    int32_t visibleRows = GetVisibleRows();
    // emptyText is drawn only when there are no rows, at the list's top-left, in the widget's
    // colour and not cut to the width.
    if (rows.empty() && !emptyText.empty()) {
        WString shown = gLocSystem ? gLocSystem->TranslateToWide(emptyText) : NarrowToWide(emptyText);
        gScreenText->DrawText(font, shown, static_cast<int32_t>(x), static_cast<int32_t>(y), color, useTextBackdrop,
                              1.0f);
        return;
    }
    float indent = GetTextIndent();
    // The loop stops at the end of the page, at the last row, or when a row would run past the
    // list's height.
    for (int32_t row = first; row < first + visibleRows && NamesRow(row); ++row) {
        // Example: a list 95 high with itemHeight 10 draws rows at offsets 0 to 80; the next row
        // at 90 would reach 100 and is not drawn.
        if (offset + static_cast<float>(itemHeight) > size[1])
            break;
        // fittedRows is indexed by place on screen, not by row, so scrolling one row changes each
        // slot's source and each slot is fitted again.
        auto place = static_cast<size_t>(row - first);
        if (fittedRows.size() <= place)
            fittedRows.resize(place + 1);
        FittedRow& fitted = fittedRows[place];
        std::string text = RowText(row);
        // A row whose translation is empty leaves drawn empty, so that row is fitted again on
        // every frame.
        if (text != fitted.source || size[0] != fitted.width || fitted.drawn.empty()) {
            fitted.drawn = FitRowText(text);
            fitted.source = std::move(text);
            fitted.width = size[0];
        }
        // The box sits at the list's left edge, and the words are moved right by GetTextIndent so
        // the two do not overlap.
        DrawTickBox(row, x, y + offset);
        gScreenText->DrawText(font, fitted.drawn, static_cast<int32_t>(x + indent), static_cast<int32_t>(y + offset),
                              color, useTextBackdrop, 1.0f);
        offset += static_cast<float>(itemHeight);
    }
}

float UIList::GetTextIndent() const
{
    // Example: itemHeight 10 gives a box of side 10 and an indent of 14; itemHeight 30 gives a box
    // of 16 and an indent of 20.
    return canSelectMultiple ? std::min(kListBoxSide, static_cast<float>(itemHeight)) + kListBoxGap : 0.0f;
}

// A disabled row has no box: it cannot be ticked.
void UIList::DrawTickBox(int32_t row, float x, float y) const
{
    auto index = static_cast<size_t>(row);
    // Without a loaded box texture no box is drawn, but GetTextIndent still moves the words right.
    if (!canSelectMultiple || rows[index]->enabled == 0 || !boxTexture.IsValid())
        return;
    float side = std::min(kListBoxSide, static_cast<float>(itemHeight));
    // The box is centred in its row: itemHeight 30 and side 16 put its top 7 below the row's top.
    float top = y + (static_cast<float>(itemHeight) - side) * 0.5f;
    // In the plain colour of the game's own check boxes.
    Color plain{1.0f, 1.0f, 1.0f};
    // Colour-table entry 0 is read into plain, which starts white.
    ColorSystem::GetColorByIndex(plain.r, plain.g, plain.b, 0);
    gScreenText->DrawShaderRect(boxTexture.GetValue(), plain, x, top, x + side, top + side, 1.0f, false, false, 0);
    // The tick is drawn in the same rectangle over the box, and only for ticked rows.
    if (index < ticked.size() && ticked[index])
        gScreenText->DrawShaderRect(tickTexture.GetValue(), plain, x, top, x + side, top + side, 1.0f, false, false,
                                    0);
}

WString UIList::FitRowText(const std::string& text) const
{
    WString wide = gLocSystem ? gLocSystem->TranslateToWide(text) : NarrowToWide(text);
    // The room leaves out the tick box's indent. A zero or negative width skips the fitting, and
    // the text is returned whole.
    float room = size[0] - GetTextIndent();
    if (size[0] <= 0.0f || MeasureTextW(font, wide).width <= room)
        return wide;
    const std::u16string_view dots = u"...";
    // Characters are cut one at a time from the end until the text plus the dots fits. Example:
    // room 50, 6 per character and 18 for the dots keep 5 characters (48). If even the dots alone
    // do not fit, the text is emptied and "..." is returned.
    while (!wide.empty() && MeasureTextW(font, wide + std::u16string(dots)).width > room)
        wide.pop_back();
    return wide + std::u16string(dots);
}

bool UIList::GetOtherWordsBox(std::array<float, 4>& box) const
{
    float height = 0.0f;
    if (!rows.empty()) {
        // Rows in view are those left after the scroll position, up to a page: 25 rows scrolled to
        // 20 with a 10-row page gives 5. A position past the end gives 0, and so no box.
        int32_t shown = std::min(static_cast<int32_t>(rows.size()) - GetFirstVisibleRow(), GetVisibleRows());
        height = static_cast<float>(std::max(shown, 0) * itemHeight);
    } else if (!emptyText.empty()) {
        height = MeasureTextW(font, gLocSystem ? gLocSystem->TranslateToWide(emptyText) : NarrowToWide(emptyText)).height;
    }
    if (height <= 0.0f)
        return false;
    Vector2 at = GetScreenPosition();
    // The box is clipped to the list's height, so tall emptyText never claims more than the
    // widget.
    box = {at.x, at.y, at.x + size[0], at.y + std::min(height, size[1])};
    return true;
}

bool UIList::OnShownScrollBar(int32_t x, int32_t y) const
{
    return scrollBar && scrollBar->IsVisible() && scrollBar->HitTest(static_cast<float>(x), static_cast<float>(y));
}

// The menu offers a press to the list before its bar, which comes after it: a click on the bar's
// arrow ran the row beneath it and the rows past the first page could not be reached.
bool UIList::HandleMouseButton(int32_t button, bool down, int32_t x, int32_t y)
{
    // Returning false leaves the press to the scroll bar.
    if (OnShownScrollBar(x, y))
        return false;
    return UIWidget::HandleMouseButton(button, down, x, y);
}

bool UIList::GetHelpText(int32_t x, int32_t y, std::string& text, std::string& title)
{
    if (OnShownScrollBar(x, y))
        return false;
    // Over a row, the entry's helpText is the help and its extra field is the title.
    int32_t row = RowAt(x, y);
    if (row < 0)
        return false;
    text = rows[static_cast<size_t>(row)]->helpText;
    title = rows[static_cast<size_t>(row)]->extra;
    return true;
}

// ---- Attaching, layout and copies ----

void UIList::OnAttach()
{
    // Outside a menu no bar is made, no textures load and the list is not filled here.
    if (!menu)
        return;
    // The bar's offset is added to the list's layout position, not to its screen position.
    float place[2] = {position[0] + scrollBarOffset[0], position[1] + scrollBarOffset[1]};
    // A nonzero offset or size means the layout placed the bar; with all four at zero, MakeFor
    // gets null for both.
    bool placed = scrollBarOffset[0] != 0.0f || scrollBarOffset[1] != 0.0f || scrollBarSize[0] != 0.0f ||
                  scrollBarSize[1] != 0.0f;
    scrollBar = UIScrollBar::MakeFor(*this, placed ? place : nullptr, placed ? scrollBarSize : nullptr);
    // Textures load only while boxTexture is invalid, so a list attached again, or a copy made
    // from a list with textures, keeps its handles.
    if (canSelectMultiple && gResourceManager && !boxTexture.IsValid()) {
        LoadTextureByName("Textures/UI/checkbox_uncheck.tga", boxTexture, TextureUsage::Overlay);
        LoadTextureByName("Textures/UI/checkbox.tga", tickTexture, TextureUsage::Overlay);
    }
    // Filled now as well: a menu read with "visible 1" was shown before its widgets existed.
    Fill();
}

bool UIList::ReadProperty(const std::string& key, TextParser& parser)
{
    const std::string& file = gUISystem ? gUISystem->loadingFile : std::string();
    if (StringEqualsNoCase(key, "itemHeight")) {
        itemHeight = parser.GetInt(false);
        // Example: a layout value of 0 or -5 becomes 10.
        if (itemHeight < 1)
            itemHeight = kDefaultItemHeight;
    } else if (StringEqualsNoCase(key, "directoryVar")) {
        directoryVar = ListRegisterVar(parser.ReadString(false));
    } else if (StringEqualsNoCase(key, "ItemSelectedUserVar")) {
        itemSelectedVar = ListRegisterVar(parser.ReadString(false));
    } else if (StringEqualsNoCase(key, "directory")) {
        directory = parser.ReadString(false);
    } else if (StringEqualsNoCase(key, "extension")) {
        extension = parser.ReadString(false);
    } else if (StringEqualsNoCase(key, "fileType")) {
        // Any fileType word other than user, in any letter case, reads from the assets.
        fileLocation = StringEqualsNoCase(parser.ReadString(false), "user") ? kLocationUserCopy : kLocationAssets;
    } else if (StringEqualsNoCase(key, "infoProc")) {
        infoProc = parser.ReadString(false);
    } else if (StringEqualsNoCase(key, "refreshEachFrame")) {
        refreshEachFrame = parser.GetBool(false);
    } else if (StringEqualsNoCase(key, "canSelectMultiple")) {
        canSelectMultiple = parser.GetBool(false);
    } else if (StringEqualsNoCase(key, "runCommandOnSelect")) {
        runCommandOnSelect = parser.GetBool(false);
    } else if (StringEqualsNoCase(key, "userVarHoldsName")) {
        userVarHoldsName = parser.GetBool(false);
    } else if (StringEqualsNoCase(key, "doubleClickRedirect")) {
        doubleClickRedirect = parser.ReadString(false);
    } else if (StringEqualsNoCase(key, "emptyText")) {
        emptyText = parser.ReadString(false);
    } else if (StringEqualsNoCase(key, "selectFirstItem")) {
        selectFirstItem = parser.GetBool(false);
    } else if (StringEqualsNoCase(key, "scrollBarOffset")) {
        // Each of these keys reads two layout floats, x then y.
        scrollBarOffset[0] = ReadLayoutFloat(parser, file);
        scrollBarOffset[1] = ReadLayoutFloat(parser, file);
    } else if (StringEqualsNoCase(key, "scrollBarSize")) {
        scrollBarSize[0] = ReadLayoutFloat(parser, file);
        scrollBarSize[1] = ReadLayoutFloat(parser, file);
    } else {
        // Unknown keys go to the base widget, and its result is passed back; each key handled here
        // returns false.
        return UIWidget::ReadProperty(key, parser);
    }
    return false;
}

void UIList::CopyFrom(const UIWidget& source)
{
    UIWidget::CopyFrom(source);
    const auto* other = dynamic_cast<const UIList*>(&source);
    // Copying onto itself, or from a widget of another kind, keeps only the base copy.
    if (!other || other == this)
        return;
    rows.clear();
    // Each entry is copied into a new ListEntry, so the two lists never share rows.
    for (const std::unique_ptr<ListEntry>& row : other->rows)
        rows.push_back(std::make_unique<ListEntry>(*row));
    directory = other->directory;
    extension = other->extension;
    fileLocation = other->fileLocation;
    itemHeight = other->itemHeight;
    selectedRow = other->selectedRow;
    ticked = other->ticked;
    lastClickRow = other->lastClickRow;
    lastClickTime = other->lastClickTime;
    directoryVar = other->directoryVar;
    itemSelectedVar = other->itemSelectedVar;
    infoProc = other->infoProc;
    refreshEachFrame = other->refreshEachFrame;
    canSelectMultiple = other->canSelectMultiple;
    runCommandOnSelect = other->runCommandOnSelect;
    // The copy makes its own scroll bar when it joins a menu.
    scrollBar = nullptr;
    std::copy(std::begin(other->scrollBarOffset), std::end(other->scrollBarOffset), scrollBarOffset);
    std::copy(std::begin(other->scrollBarSize), std::end(other->scrollBarSize), scrollBarSize);
    userVarHoldsName = other->userVarHoldsName;
    doubleClickRedirect = other->doubleClickRedirect;
    selectFirstItem = other->selectFirstItem;
    emptyText = other->emptyText;
    // The copied handles mean OnAttach on the copy loads no textures when the source already had
    // them.
    boxTexture = other->boxTexture;
    tickTexture = other->tickTexture;
}
