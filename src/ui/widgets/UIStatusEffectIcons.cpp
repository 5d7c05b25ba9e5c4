// UIStatusEffectIcons -- a row of up to ten icons of the status effects on an entity, each with the effect's name and description as its tooltip.
#include "ui/widgets/UIStatusEffectIcons.h"

#include "core/StringUtil.h"
#include "core/TextParser.h"
#include "core/TimeStamp.h"
#include "resources/ResourceManager.h"
#include "resources/fonts/ScreenText.h"
#include "resources/shaders/ShaderLookup.h"
#include "ui/UISystem.h"

#include <cmath>

namespace {

// The database entry type of a monster enhancement.
constexpr int32_t kStatusIconsEnhancement = 6;
// The texture usage the icons load with.
constexpr int32_t kStatusIconsLoadFlags = 5;

} // namespace

// ---- One slot ----

void StatusEffectData::Load()
{
    // Releasing the old icon first means that a definition with record -1 or no icon name leaves
    // the slot without a valid icon. Draw and AddFaces then skip that slot, but it still keeps its
    // place in the row.
    icon.Reset();
    if (record == -1 || effect.iconName.empty() || !gResourceManager)
        return;
    LoadTextureByName(effect.iconName, icon, kStatusIconsLoadFlags);
}

void StatusEffectData::SetEffect(const UiStatusEffectFacts* shown)
{
    if (!shown) {
        hasEffect = false;
        effect = UiStatusEffectFacts{};
        record = -1;
        icon.Reset();
        return;
    }
    hasEffect = true;
    // The facts are copied on every call, so the name, description and time left stay current. The
    // icon is loaded again only when the record differs: record 12 followed by 12 keeps the icon,
    // while 12 followed by 15 reloads it.
    bool changed = shown->record != record;
    effect = *shown;
    // The same definition keeps the icon it loaded.
    if (changed) {
        record = shown->record;
        Load();
    }
}

// ---- The row ----

UIStatusEffectIcons::~UIStatusEffectIcons() = default;

void UIStatusEffectIcons::Refresh(bool withTexts)
{
    UiEntityFacts entity;
    int32_t number = GetEntityNumber();
    // Any failure clears the list, so no stale icons remain: no UI system, a negative entity
    // number, no entity facts, or a failed query.
    if (!gUISystem || number < 0 || !GetEntity(entity) ||
        !gUISystem->GetGameView().GetStatusEffects(number, effects, withTexts))
        effects.clear();
    if (!enhancementsOnly) {
        // With every effect shown, count is capped at kMaxIcons. With 3 effects, slots 0–2 are
        // filled and slots 3–9 are emptied, which releases their icons.
        count = std::min(static_cast<int32_t>(effects.size()), kMaxIcons);
        for (int32_t slot = 0; slot < kMaxIcons; ++slot)
            icons[static_cast<size_t>(slot)].SetEffect(slot < count ? &effects[static_cast<size_t>(slot)] : nullptr);
        return;
    }
    // Only the first ten effects are looked at; the slots past the count are left as they were.
    count = 0;
    // Effects with entry types 6, 2, 6 fill slots 0 and 1, and count becomes 2. SetEffect copies
    // the facts, so the slots do not point into `effects` when it is refilled.
    for (size_t i = 0; i < effects.size() && i < static_cast<size_t>(kMaxIcons); ++i)
        if (effects[i].entryType == kStatusIconsEnhancement)
            icons[static_cast<size_t>(count++)].SetEffect(&effects[i]);
}

void UIStatusEffectIcons::Draw()
{
    if (!IsVisible())
        return;
    // The effects are fetched again at every draw, but without texts; only the tooltip asks for
    // those.
    Refresh(false);
    if (!gScreenText)
        return;
    for (int32_t slot = 0; slot < count; ++slot) {
        const ResourceHandle& picture = icons[static_cast<size_t>(slot)].GetIcon();
        if (picture.IsValid()) {
            std::array<float, 4> at = IconRect(slot);
            gScreenText->DrawShaderRect(picture, color, at[0], at[1], at[2], at[3], 1.0f, false, false, 0);
        }
    }
}

std::array<float, 4> UIStatusEffectIcons::IconRect(int32_t slot) const
{
    // Slot n is moved n times the offset from the widget's corner. With the defaults (offset 18,0
    // and size 16,16), slot 2 spans from x+36 to x+52, leaving a 2-unit gap between icons.
    float x = GetScreenPosition().x + static_cast<float>(slot) * offset[0];
    float y = GetScreenPosition().y + static_cast<float>(slot) * offset[1];
    return {x, y, x + iconSize[0], y + iconSize[1]};
}

void UIStatusEffectIcons::AddFaces(std::vector<std::array<float, 4>>& out) const
{
    UIWidget::AddFaces(out);
    // Only slots below the count left by the last Refresh that have a valid icon add a rectangle.
    for (int32_t slot = 0; slot < count; ++slot)
        if (icons[static_cast<size_t>(slot)].GetIcon().IsValid())
            out.push_back(IconRect(slot));
}

bool UIStatusEffectIcons::GetHelpText(int32_t x, int32_t y, std::string& out, std::string& /*title*/)
{
    Refresh(true);
    for (int32_t slot = 0; slot < count; ++slot) {
        // Whole-number edges, both included.
        auto left = static_cast<int32_t>(GetScreenPosition().x + static_cast<float>(slot) * offset[0]);
        auto top = static_cast<int32_t>(GetScreenPosition().y + static_cast<float>(slot) * offset[1]);
        auto right = static_cast<int32_t>(GetScreenPosition().x + static_cast<float>(slot) * offset[0] + iconSize[0]);
        auto bottom = static_cast<int32_t>(GetScreenPosition().y + static_cast<float>(slot) * offset[1] + iconSize[1]);
        if (x < left || x > right || y < top || y > bottom)
            continue;
        const StatusEffectData& icon = icons[static_cast<size_t>(slot)];
        // A hit on a slot with no effect still reports the point as handled and leaves the text
        // untouched.
        if (!icon.HasEffect())
            return true;
        const UiStatusEffectFacts& effect = icon.GetEffect();
        out = effect.displayName + "\n" + effect.description;
        // A negative time left means no time line is added.
        if (effect.secondsLeft < 0.0f)
            return true;
        // The newline is added only if the text does not already end with one; a text ending
        // "Name\n" from an empty description gets none.
        if (!out.empty() && out.back() != '\n')
            out += "\n";
        out += "$$TimeLeft$$: " + FormatSeconds(effect.secondsLeft, DurationStyle::Clock, 0.05f);
        return true;
    }
    // False is returned only when no counted slot lies under the point.
    return false;
}

bool UIStatusEffectIcons::ReadProperty(const std::string& key, TextParser& parser)
{
    const std::string& file = gUISystem ? gUISystem->loadingFile : std::string();
    if (StringEqualsNoCase(key, "offset") || StringEqualsNoCase(key, "iconSize")) {
        // Both keys read two floats in the same way into their own pair.
        float* pair = StringEqualsNoCase(key, "offset") ? offset : iconSize;
        pair[0] = ReadLayoutFloat(parser, file);
        pair[1] = ReadLayoutFloat(parser, file);
    } else if (StringEqualsNoCase(key, "enhancementsOnly")) {
        enhancementsOnly = parser.GetBool(false);
    } else {
        return UIWidget::ReadProperty(key, parser);
    }
    // Handled keys return false; any other key returns whatever the base class returns.
    return false;
}

void UIStatusEffectIcons::CopyFrom(const UIWidget& source)
{
    UIWidget::CopyFrom(source);
    const auto* other = dynamic_cast<const UIStatusEffectIcons*>(&source);
    // Only the layout settings are copied; the slots and the effect list are not.
    if (!other || other == this)
        return;
    std::copy(std::begin(other->offset), std::end(other->offset), offset);
    std::copy(std::begin(other->iconSize), std::end(other->iconSize), iconSize);
    enhancementsOnly = other->enhancementsOnly;
    // The icons are refreshed from the entity at the copy's first draw.
    count = 0;
}
