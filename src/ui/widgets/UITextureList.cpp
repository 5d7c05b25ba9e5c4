// UITextureList -- a scrolling column of the pictures (or model thumbnails with their names) of one asset folder named by a user var; clicks and hovering write the entry's name into user vars.
#include "ui/widgets/UITextureList.h"

#include "core/ColorSystem.h"
#include "core/FileSystem.h"
#include "core/StringUtil.h"
#include "core/TextParser.h"
#include "core/Matrix.h"
#include "core/UserVarSystem.h"
#include "core/system/InputSystem.h"
#include "render/Renderer.h"
#include "render/TextMeasure.h"
#include "render/WorldView.h"
#include "resources/GraphicsDevice.h"
#include "resources/ResourceManager.h"
#include "resources/models/ModelResource.h"
#include "resources/fonts/ScreenText.h"
#include "resources/shaders/ShaderLookup.h"
#include "ui/UIMenu.h"
#include "ui/UISystem.h"
#include "ui/widgets/UIScrollBar.h"

#include <algorithm>
#include <array>

namespace {

// The colour-table entry of the hovered model's name.
constexpr int32_t kTextureListHoverColor = 2;
// The size a model is taken to have: its mesh carries no measure of its own.
constexpr float kTextureListModelSize = 30.0f;

UserVarRef TextureListRegister(const std::string& name)
{
    // An empty name, or no user-var system, gives a default-constructed reference.
    if (name.empty() || !gUserVarSystem)
        return {};
    return gUserVarSystem->RegisterVar(name, "", true);
}

Color TextureListColor(int32_t index)
{
    // White is the starting value handed by reference to the colour-table lookup.
    Color color{1.0f, 1.0f, 1.0f};
    ColorSystem::GetColorByIndex(color.r, color.g, color.b, index);
    return color;
}

} // namespace

UITextureList::UITextureList()
{
    // The outline is loaded once here and drawn over the hovered picture.
    canClick = true;
    if (gResourceManager)
        LoadTextureByName("Textures/skillOutline.tga", outline, TextureUsage::Overlay);
}

UITextureList::~UITextureList() = default;

// ---- The list ----

void UITextureList::ReleaseElements()
{
    elements.clear();
    names.clear();
}

void UITextureList::BuildList()
{
    // The old entries are cleared first, so a rebuild replaces the list instead of appending to
    // it.
    ReleaseElements();
    // The folder last read is kept so that Update rebuilds only when the user var changes.
    lastFolder = GetUserVarString();
    // A folder picker answers without a leading separator.
    std::string separator = !lastFolder.empty() && lastFolder.front() != '/' ? "/" : "";
    // Examples: "Icons" and "/Icons" both give "Textures/Icons"; an empty value gives "Textures";
    // with useModels set, "Chars" gives "Models/Chars".
    folderPath = (useModels ? "Models" : "Textures") + separator + lastFolder;
    // A trailing separator is trimmed, so "Icons/" also gives "Textures/Icons". The prefix check
    // in Draw relies on this form.
    if (!folderPath.empty() && folderPath.back() == '/')
        folderPath.pop_back();
    std::vector<std::string> found;
    if (gFileSystem) {
        if (useModels) {
            gFileSystem->ListFiles(folderPath, "mdl", found, kLocationAssets, false, false, true);
        } else {
            // The ctx and tga names go into one list and are sorted together by name below.
            gFileSystem->ListFiles(folderPath, "ctx", found, kLocationAssets, false, false, true);
            gFileSystem->ListFiles(folderPath, "tga", found, kLocationAssets, false, false, true);
        }
    }
    // Sorting gives a fixed order, so the same folder always lists its entries in the same rows.
    std::sort(found.begin(), found.end());
    for (const std::string& name : found) {
        // A separator is inserted unless the listed name already starts with one, so the character
        // after folderPath is always '/'.
        std::string full = folderPath + (!name.empty() && name.front() == '/' ? "" : "/") + name;
        ResourceHandle& handle = elements.emplace_back();
        if (gResourceManager && !useModels)
            LoadTextureByName(full, handle, TextureUsage::Overlay);
        else if (gResourceManager)
            gResourceManager->Load(full, handle);
        // `elements` and `names` grow in step, so index i refers to the same entry in both, which
        // Draw and SetEntryName rely on.
        names.push_back(full);
    }
    if (scrollBar)
        scrollBar->SetRange(static_cast<int32_t>(names.size()), GetPageSize());
}

void UITextureList::ApplyUserVar()
{
    BuildList();
}

int32_t UITextureList::GetPageSize() const
{
    // A partial row at the bottom is not counted, because the division is truncated; without a row
    // height the page is 0.
    if (elementSize[1] <= 0.0f)
        return 0;
    return static_cast<int32_t>(size[1] / (elementSize[1] + kEntryGap));
}

int32_t UITextureList::GetFirstShown() const
{
    return scrollBar ? scrollBar->position : 0;
}

int32_t UITextureList::GetLastShown() const
{
    if (names.empty())
        return -1;
    // With first shown 8, a page of 5 and 10 names, this gives min(12, 9) = 9. An empty list gives
    // -1, so the draw loop runs no rows.
    return std::min(GetFirstShown() + GetPageSize() - 1, static_cast<int32_t>(names.size()) - 1);
}

int32_t UITextureList::GetEntryAt(float y) const
{
    float below = y - GetScreenPosition().y;
    if (below < 0.0f || elementSize[1] + kEntryGap <= 0.0f || GetPageSize() == 0)
        return -1;
    // Rows are elementSize[1] + kEntryGap apart. A point 2.5 rows below the top lands on entry
    // first+2, and a point past the last shown entry gives -1.
    int32_t entry = GetFirstShown() + static_cast<int32_t>(below / (elementSize[1] + kEntryGap));
    return entry > GetLastShown() ? -1 : entry;
}

// ---- Frame and input ----

bool UITextureList::CursorOver(float& y) const
{
    if (!gInputSystem || !IsVisible())
        return false;
    auto x = static_cast<float>(gInputSystem->GetCursorX());
    // y is written before the hit test, so callers receive the cursor height even on a miss.
    y = static_cast<float>(gInputSystem->GetCursorY());
    return HitTest(x, y);
}

void UITextureList::SetEntryName(const UserVarRef& var, int32_t entry) const
{
    // An entry of -1 (no row under the cursor) leaves the user var as it was.
    if (entry < 0 || !var.IsValid() || !gUserVarSystem || !gUserVarSystem->IsReady())
        return;
    var.SetString(names[static_cast<size_t>(entry)]);
}

void UITextureList::Update(float seconds)
{
    UIWidget::Update(seconds);
    // The list is rebuilt only when the folder named by the user var differs from the one last
    // listed.
    if (GetUserVarString() != lastFolder)
        BuildList();
    float y = 0.0f;
    // While the cursor is over the list, the hovered entry's name is written every frame.
    if (highlightUserVar.IsValid() && CursorOver(y))
        SetEntryName(highlightUserVar, GetEntryAt(y));
}

void UITextureList::OnClick(int32_t button, bool down, int32_t /*x*/, int32_t y)
{
    if (!IsVisible() || !down)
        return;
    int32_t entry = GetEntryAt(static_cast<float>(y));
    // Button 0 writes textureUserVar and any other button writes textureUserVarAlt. The row is
    // found from y alone.
    SetEntryName(button == 0 ? textureUserVar : textureUserVarAlt, entry);
}

void UITextureList::Draw()
{
    if (!IsVisible() || !gScreenText)
        return;
    float cursorY = 0.0f;
    // The hovered row is found once per draw and is -1 when the cursor is outside.
    int32_t hovered = CursorOver(cursorY) ? GetEntryAt(cursorY) : -1;
    float x = GetScreenPosition().x;
    Color plain = TextureListColor(0);
    // For models, the name is lowered to the middle of the row. With a 40-high row and a 12-high
    // font, it is lowered 14 units; it never goes above the row's top.
    float nameDrop =
        useModels ? std::max(0.0f, (elementSize[1] - MeasureTextA("A", font.GetValue()).height) / 2.0f) : 0.0f;
    for (int32_t entry = GetFirstShown(); entry >= 0 && entry <= GetLastShown(); ++entry) {
        float y = GetScreenPosition().y + static_cast<float>(entry - GetFirstShown()) * (elementSize[1] + kEntryGap);
        if (useModels) {
            // The name beside its figure, in the middle of the row, and within the folder the
            // list shows: drawn at the figure's corner the figure stood over it, and the whole
            // path ran under the scroll bar.
            DrawModelThumbnail(elements[static_cast<size_t>(entry)], x, y);
            std::string_view name = names[static_cast<size_t>(entry)];
            // With folder "Models/Chars", the name "Models/Chars/a.mdl" is shown as "a.mdl"; the
            // +1 skips the separator that BuildList placed after folderPath.
            if (name.size() > folderPath.size() && name.compare(0, folderPath.size(), folderPath) == 0)
                name.remove_prefix(folderPath.size() + 1);
            gScreenText->DrawTextNarrow(font, name, static_cast<int32_t>(x + elementSize[0] + kEntryGap),
                                        static_cast<int32_t>(y + nameDrop),
                                        TextureListColor(entry == hovered ? kTextureListHoverColor : 0), false, 1.0f);
            continue;
        }
        const ResourceHandle& picture = elements[static_cast<size_t>(entry)];
        if (picture.IsValid())
            gScreenText->DrawShaderRect(picture, plain, x, y, x + elementSize[0], y + elementSize[1], 1.0f, false,
                                        false, 0);
        // The outline frames the hovered picture, drawn over it in the same rectangle.
        if (entry == hovered)
            gScreenText->DrawShaderRect(outline, plain, x, y, x + elementSize[0], y + elementSize[1], 1.0f, false,
                                        false, 0);
    }
}

float UITextureList::GetModelScale(const ResourceHandle& handle) const
{
    if (autoScaleModelSize <= 0.0f)
        return 1.0f;
    const auto* model = gResourceManager && handle.IsValid()
                            ? dynamic_cast<const ModelResource*>(gResourceManager->Get(handle))
                            : nullptr;
    if (!model || !model->mesh.IsValid())
        return 1.0f;
    // The scale only shrinks models. An autoScaleModelSize of 15 gives 0.5 and 45 gives 1. Without
    // a model or mesh the scale is 1.
    return autoScaleModelSize < kTextureListModelSize ? autoScaleModelSize / kTextureListModelSize : 1.0f;
}

// The camera looks at the model's middle, so the figure sits in its rectangle.
void UITextureList::DrawModelThumbnail(const ResourceHandle& handle, float x, float y) const
{
    if (!gRenderer || !handle.IsValid())
        return;
    float scale = GetModelScale(handle);
    // The last value is half the scaled model size; at scale 0.5 that is 30 × 0.5 × 0.5 = 7.5.
    gRenderer->DrawModelInWidget({handle.GetValue(), modelPose, scale, kTextureListModelSize * scale * 0.5f}, x, y,
                                 elementSize[0], elementSize[1]);
}

void UITextureList::SetVisible(bool on)
{
    visible = on;
    if (scrollBar)
        scrollBar->SetVisible(on);
}

void UITextureList::OnAttach()
{
    if (!menu)
        return;
    // The scroll bar is made only once the list joins a menu, and its range is set from the
    // entries already listed.
    scrollBar = UIScrollBar::MakeFor(*this, nullptr, nullptr);
    scrollBar->SetRange(static_cast<int32_t>(names.size()), GetPageSize());
}

// ---- Layout and copies ----

bool UITextureList::ReadProperty(const std::string& key, TextParser& parser)
{
    const std::string& file = gUISystem ? gUISystem->loadingFile : std::string();
    if (StringEqualsNoCase(key, "elementSize")) {
        elementSize[0] = ReadLayoutFloat(parser, file);
        elementSize[1] = ReadLayoutFloat(parser, file);
    } else if (StringEqualsNoCase(key, "textureUserVar")) {
        // User vars are registered as the layout is read, so an empty name leaves the reference in
        // its default state.
        textureUserVar = TextureListRegister(parser.ReadString(false));
    } else if (StringEqualsNoCase(key, "textureUserVarAlt")) {
        textureUserVarAlt = TextureListRegister(parser.ReadString(false));
    } else if (StringEqualsNoCase(key, "highlightUserVar")) {
        highlightUserVar = TextureListRegister(parser.ReadString(false));
    } else if (StringEqualsNoCase(key, "useModels")) {
        useModels = parser.GetBool(false);
    } else if (StringEqualsNoCase(key, "autoScaleModelSize")) {
        autoScaleModelSize = ReadLayoutFloat(parser, file);
    } else {
        return UIWidget::ReadProperty(key, parser);
    }
    // Handled keys return false; any other key returns whatever the base class returns.
    return false;
}

void UITextureList::CopyFrom(const UIWidget& source)
{
    UIWidget::CopyFrom(source);
    const auto* other = dynamic_cast<const UITextureList*>(&source);
    if (!other || other == this)
        return;
    folderPath = other->folderPath;
    lastFolder = other->lastFolder;
    std::copy(std::begin(other->elementSize), std::end(other->elementSize), elementSize);
    textureUserVar = other->textureUserVar;
    textureUserVarAlt = other->textureUserVarAlt;
    highlightUserVar = other->highlightUserVar;
    // The copy makes its own scroll bar when it joins a menu.
    scrollBar = nullptr;
    useModels = other->useModels;
    modelPose = other->modelPose;
    outline = other->outline;
    autoScaleModelSize = other->autoScaleModelSize;
    // The list and its handles are copied, so the copy shows the same entries without a rebuild
    // until the folder user var changes.
    names = other->names;
    elements = other->elements;
}
