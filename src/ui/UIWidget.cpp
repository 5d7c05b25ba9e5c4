// UIWidget -- the base of every menu element: a textured rectangle with text, looks driven by conditions, command lists run on clicks and hot keys, a user var and a tooltip.
#include "ui/UIWidget.h"

#include "audio/SoundInstance.h"
#include "audio/SoundSystem.h"
#include "core/ColorSystem.h"
#include "core/CommandSystem.h"
#include "core/DebugSystem.h"
#include "core/LocSystem.h"
#include "core/StringUtil.h"
#include "core/UserVarSystem.h"
#include "core/VirtualKeys.h"
#include "core/system/TimerSystem.h"
#include "render/TextMeasure.h"
#include "resources/ResourceManager.h"
#include "resources/fonts/ScreenText.h"
#include "resources/shaders/ShaderLookup.h"
#include "resources/shaders/ShaderTextures.h"
#include "resources/textures/TextureResource.h"
#include "rules/GameData.h"
#include "ui/UIMenu.h"
#include "ui/UISystem.h"
#include "ui/UiGameView.h"

#include <cmath>

namespace {

// The white of the hot-key label and the selected colour's table entry.
constexpr int32_t kUIWidgetSelectedColor = 1;
// Table entries whose colour codes GetHotKeyHelp places round the localized hot-key help: the
// first goes before the help text, the second after it.
constexpr int32_t kUIWidgetHelpColor = 8;
constexpr int32_t kUIWidgetPopColor = 145;
// Opaque: a line under the words, however bright, does not show through them.
constexpr float kTextBackdropAlpha = 1.0f;
// Units of the backdrop round the words.
constexpr float kTextBackdropMargin = 2.0f;

// Looks up one entry of the colour system's table by index. The white starting value stands only
// for channels that GetColorByIndex leaves unwritten.
Color UIWidgetTableColor(int32_t index)
{
    Color color{1.0f, 1.0f, 1.0f};
    ColorSystem::GetColorByIndex(color.r, color.g, color.b, index);
    return color;
}

// Scales only the three colour channels. A blink multiplier of 0.5 turns (1, 0.8, 0.4) into (0.5,
// 0.4, 0.2), which dims both text and textures while blinking.
Color UIWidgetScaled(const Color& color, float factor)
{
    return Color{color.r * factor, color.g * factor, color.b * factor};
}

// Plays a UI sound on the first free channel. It does nothing when the handle is invalid, the
// sound system is missing or not initialised, or no channel is free. The owner is the local
// player's entity number, or -1 without a UI system, and every UI sound uses slot -1 and a zero
// position.
void UIWidgetPlaySound(const ResourceHandle& sound)
{
    if (!sound.IsValid() || !gSoundSystem || !gSoundSystem->IsInitialised())
        return;
    SoundInstance* channel = gSoundSystem->FindFreeChannel();
    if (!channel)
        return;
    int32_t owner = gUISystem ? gUISystem->GetGameView().GetPlayerEntityNumber() : -1;
    channel->Play(sound, SoundPos{}, owner, -1, false, 0.0f, 0.0f);
}

} // namespace

UIWidget::UIWidget()
{
    // Both colours start at table entry 0. Draw uses hoverColor only when hasHoverColor is set, so
    // these defaults never change the look on their own.
    color = UIWidgetTableColor(0);
    hoverColor = UIWidgetTableColor(0);
    // The second font of the game's list when it has more than one, else the first.
    if (gGameData && gResourceManager) {
        const std::string& fontName = gGameData->GetTextFontName(1);
        if (!fontName.empty())
            gResourceManager->Load(fontName, font);
    }
}

UIWidget::~UIWidget() = default;

// Widget positions are relative to their menu, and a widget with no menu uses its own position as
// screen coordinates. A widget at (10, 20) in a menu at (100, 50) lands at (110, 70).
Vector2 UIWidget::GetScreenPosition() const
{
    if (!menu)
        return {position[0], position[1]};
    return {position[0] + menu->position[0], position[1] + menu->position[1]};
}

// Inclusive on all four edges, so a point on the right or bottom border counts as inside, and even
// a 0x0 widget hits at its exact corner.
bool UIWidget::HitTest(float x, float y) const
{
    Vector2 corner = GetScreenPosition();
    float left = corner.x;
    float top = corner.y;
    return left <= x && x <= left + size[0] && top <= y && y <= top + size[1];
}

// By default the text goes at the corner plus textOffset. Only alignments from Center to
// CenterRight on a box with positive width and height override this; they ignore textOffset and
// centre vertically. For a 100x20 box at (0, 0) and 40x10 text, Center gives (30, 5), CenterLeft
// (0, 5), and the remaining right alignment (60, 5).
void UIWidget::GetTextPosition(float textWidth, float textHeight, float& x, float& y) const
{
    Vector2 corner = GetScreenPosition();
    x = corner.x + textOffset[0];
    y = corner.y + textOffset[1];
    if (textAlignment < TextOrientation::Center || textAlignment > TextOrientation::CenterRight)
        return;
    if (size[0] <= 0.0f || size[1] <= 0.0f)
        return;
    y = corner.y + size[1] / 2.0f - textHeight / 2.0f;
    if (textAlignment == TextOrientation::Center)
        x = corner.x + size[0] / 2.0f - textWidth / 2.0f;
    else if (textAlignment == TextOrientation::CenterLeft)
        x = corner.x;
    else
        x = corner.x + size[0] - textWidth;
}

// Empty for a widget outside any menu. The loop warnings print it before the internal name.
std::string UIWidget::GetMenuName() const
{
    return menu ? menu->name : std::string();
}

// Skips the reload when the name is unchanged and either the texture is already valid or both
// names are empty, so a same-named texture that failed to load is tried again on each call. The
// tiled flags choose the repeat usage only at load time, so they must be set before the texture.
void UIWidget::SetTexture(const std::string& newName)
{
    if (newName == textureName && (texture.IsValid() || newName.empty()))
        return;
    texture.Reset();
    textureName = newName;
    if (!newName.empty() && gResourceManager)
        LoadTextureByName(newName, texture,
                          (tiled || tiledToFit) ? TextureUsage::OverlayRepeat : TextureUsage::Overlay);
}

// Hover textures always load with the plain overlay usage, whatever the tiling flags, and
// DrawTextured draws them untiled at full alpha.
void UIWidget::SetHoverTexture(const std::string& newName)
{
    if (newName == hoverTextureName && (hoverTexture.IsValid() || newName.empty()))
        return;
    hoverTexture.Reset();
    hoverTextureName = newName;
    if (!newName.empty())
        LoadTextureByName(newName, hoverTexture, TextureUsage::Overlay);
}

// Applies the same StringExpandNewlines step that RefreshText applies to built text, so set text
// and built text are treated alike.
void UIWidget::SetText(const std::string& newText)
{
    text = newText;
    StringExpandNewlines(text);
}

// Routes commands through the owning menu when there is one, so that menu's handling applies; a
// widget with no menu falls back to the UI system's static runner.
void UIWidget::RunCommandList(const std::vector<std::string>& lines)
{
    if (menu)
        menu->RunCommandList(lines);
    else
        UISystem::RunCommandList(lines);
}

// Single command lines follow the same rule: the menu handles them when present, else the global
// command line executor runs them.
void UIWidget::HandleWidgetCommand(const std::string& line)
{
    if (menu)
        menu->HandleMenuCommand(line);
    else
        ExecuteCommandLine(line);
}

// All three sound methods go through UIWidgetPlaySound, so hover, click and other UI sounds follow
// the same availability rules.
void UIWidget::PlayHoverSound() const
{
    UIWidgetPlaySound(hoverSound);
}

void UIWidget::PlayClickSound() const
{
    UIWidgetPlaySound(clickSound);
}

void UIWidget::PlayUiSound(const ResourceHandle& sound)
{
    UIWidgetPlaySound(sound);
}

// Returns empty both when the var is unset and when the user var system is missing or not ready,
// so a caller cannot tell an empty value from an unavailable one.
std::string UIWidget::GetUserVarString() const
{
    if (!userVar.IsValid() || !gUserVarSystem || !gUserVarSystem->IsReady())
        return {};
    return userVar.GetString();
}

// Only the UI system's focusWidget gets the non-hot keys that HandleHotKey passes on to HandleKey.
bool UIWidget::HasKeyFocus() const
{
    return gUISystem && gUISystem->focusWidget == this;
}

// ---- Entities and covenants ----

int32_t UIWidget::GetEntityNumber() const
{
    // -1 means no entity: no UI system, no local player, a negative party index, or an entity type
    // this switch does not map. The server and client player kinds resolve to the same local
    // player, and both selected kinds resolve to the same selection.
    if (!gUISystem)
        return -1;
    const UiGameView& view = gUISystem->GetGameView();
    if (!view.HasLocalPlayer())
        return -1;
    switch (entityType) {
    case UIEntity::PlayerServer:
    case UIEntity::PlayerClient:
        return view.GetPlayerEntityNumber();
    case UIEntity::Selected:
    case UIEntity::SelectedRecruit:
        return view.GetSelectedEntityNumber();
    case UIEntity::PartyMember:
        return entityIndex < 0 ? -1 : view.GetPartyMember(entityIndex);
    default:
        return -1;
    }
}

// Short-circuits on -1, so the game view is asked only about a real number. gUISystem is non-null
// at that point, because GetEntityNumber returns -1 without it.
bool UIWidget::GetEntity(UiEntityFacts& out) const
{
    int32_t number = GetEntityNumber();
    return number >= 0 && gUISystem->GetGameView().GetEntity(number, out);
}

// Unlike the entity lookup, this needs no local player. EnemyCovenant uses entityIndex directly as
// the covenant index, while SortedCovenantByPower passes it to the game view as a rank.
int32_t UIWidget::GetCovenantIndex() const
{
    if (!gUISystem)
        return -1;
    const UiGameView& view = gUISystem->GetGameView();
    switch (entityType) {
    case UIEntity::PlayerCovenant:
    case UIEntity::PlayerCovenantServer:
        return view.GetPlayerCovenantIndex();
    case UIEntity::EnemyCovenant:
        return entityIndex;
    case UIEntity::SortedCovenantByPower:
        return view.GetCovenantByPower(entityIndex);
    default:
        return -1;
    }
}

bool UIWidget::GetCovenant(UiCovenantFacts& out) const
{
    if (!gUISystem)
        return false;
    int32_t index = GetCovenantIndex();
    // Entity types ordered before PlayerCovenant describe an entity, so the covenant becomes that
    // entity's own and replaces the index from GetCovenantIndex. This relies on every entity kind
    // preceding the covenant kinds in the enum.
    if (entityType < UIEntity::PlayerCovenant) {
        UiEntityFacts entity;
        if (!GetEntity(entity))
            return false;
        index = entity.covenant;
    }
    return index >= 0 && gUISystem->GetGameView().GetCovenant(index, out);
}

// Positive when the widget's entity outranks the player. A widget without an entity counts as
// level 0, so against a level 7 player it gives -7. The result is 0 when there is no local player
// or the player's facts cannot be read.
int32_t UIWidget::GetEntityLevelDifference() const
{
    if (!gUISystem)
        return 0;
    const UiGameView& view = gUISystem->GetGameView();
    UiEntityFacts player;
    if (!view.HasLocalPlayer() || !view.GetEntity(view.GetPlayerEntityNumber(), player))
        return 0;
    UiEntityFacts entity;
    return (GetEntity(entity) ? entity.level : 0) - player.level;
}

// Only a widget whose text source is the location area name yields text, namely the player's level
// name. ShowHistory uses that name as the story file for such a widget.
std::string UIWidget::GetLocationText() const
{
    constexpr int32_t kLocationAreaNameSource = 19;
    if (GetTextSourceType() != kLocationAreaNameSource || !gUISystem)
        return {};
    const UiGameView& view = gUISystem->GetGameView();
    return view.HasLocalPlayer() ? view.GetPlayerLevelName() : std::string();
}

// ---- Text sources ----

void UIWidget::AddTextSource(int32_t type, const std::string& argument, bool toHighlight)
{
    (toHighlight ? highlightTextSource : textSource).push_back(TextSourceElement{type, -1, argument});
}

// A first element of type 0 counts as no source, the same test RefreshText applies to textSource.
bool UIWidget::HasHighlightTextSource() const
{
    return !highlightTextSource.empty() && highlightTextSource.front().type != 0;
}

// Widgets with a source rebuild their text on every draw. The text is built in a member buffer and
// swapped in, so builtText then holds the previous text until it is cleared before the next build.
// Widgets without a source keep whatever SetText stored.
void UIWidget::RefreshText()
{
    if (textSource.empty() || textSource.front().type == 0)
        return;
    builtText.clear();
    AppendText(textSource, builtText);
    StringExpandNewlines(builtText);
    text.swap(builtText);
}

// The flag is set whether or not the write happened, so a call made before the var system is ready
// marks the value as applied and later calls never write it.
void UIWidget::ApplyUserVar()
{
    if (userVarApplied)
        return;
    if (userVar.IsValid() && gUserVarSystem && gUserVarSystem->IsReady())
        userVar.SetString(userVarValue);
    userVarApplied = true;
}

// ---- Update, visibility, drawing ----

void UIWidget::Update(float /*seconds*/)
{
    // colorSource 1 takes the entity's class colour and 2 the covenant's table colour. If the
    // lookup fails, the last colour stays; any other colorSource leaves color untouched.
    if (colorSource == 1) {
        UiEntityFacts entity;
        if (GetEntity(entity) && entity.hasClass)
            color = entity.classColor;
    } else if (colorSource == 2) {
        UiCovenantFacts covenant;
        if (GetCovenant(covenant))
            color = UIWidgetTableColor(covenant.colorIndex);
    }
    // A parent-linked widget copies its parent's menu-relative position plus parentLinkOffset on
    // every update, so moving the parent moves it too.
    if (parentLinked && parentWidget) {
        position[0] = parentWidget->position[0] + parentLinkOffset[0];
        position[1] = parentWidget->position[1] + parentLinkOffset[1];
    }
}

bool UIWidget::IsVisible() const
{
    if (!visible)
        return false;
    // A loop written in the layout files (parents, or conditions on each other's visibility)
    // ends at its repeat, hidden, instead of recursing forever.
    if (visibilityBusy) {
        if (!loopLogged) {
            loopLogged = true;
            DebugSystem::Print(kPrintWarning, "Widget %s::%s: its visibility depends on itself\n",
                               GetMenuName().c_str(), internalName.c_str());
        }
        return false;
    }
    // The busy flag brackets the whole evaluation, parent first and then the conditions, and it
    // must be cleared before returning or every later call would report a loop.
    visibilityBusy = true;
    bool shown = !(parentLinked && parentWidget && !parentWidget->IsVisible());
    // The hide condition is tested first; when it holds, the show condition is never evaluated.
    if (shown && hideCondition != 0 && EvaluateCondition(hideCondition))
        shown = false;
    if (shown && showCondition != 0)
        shown = EvaluateCondition(showCondition);
    visibilityBusy = false;
    return shown;
}

// Only textured widgets add a face, as a screen-space rectangle given as left, top, right, bottom.
void UIWidget::AddFaces(std::vector<std::array<float, 4>>& out) const
{
    if (textureName.empty())
        return;
    Vector2 corner = GetScreenPosition();
    out.push_back({corner.x, corner.y, corner.x + size[0], corner.y + size[1]});
}

void UIWidget::FitSizeToTexture()
{
    // Only a widget with no size at all takes the texture's pixel size; one with either dimension
    // set, say 0x40, keeps it. Until the texture is available the size stays 0x0, and the next
    // draw tries again.
    if (size[0] != 0.0f || size[1] != 0.0f)
        return;
    if (const TextureResource* picture = ShaderTextures::GetShaderTexture(texture)) {
        size[0] = static_cast<float>(picture->GetWidth());
        size[1] = static_cast<float>(picture->GetHeight());
    }
}

bool UIWidget::BlinkAllowsDraw(float& multiplier) const
{
    multiplier = 1.0f;
    // Draws at full strength when there is no blink condition, when it is false, or while
    // UISystem::IsBlinkOn(0.5f) reports on. In the off phase it draws dimmed by blinkIntensity,
    // and an intensity of 0 or less skips the draw.
    if (blinkCondition == 0 || !EvaluateCondition(blinkCondition) || UISystem::IsBlinkOn(0.5f))
        return true;
    multiplier = blinkIntensity;
    return multiplier > 0.0f;
}

void UIWidget::Draw()
{
    // Text and texture are exclusive: a widget with any text draws only its text and returns, so
    // its texture, highlight, glow and hot-key label are never drawn.
    if (!IsVisible() || !draw)
        return;
    RefreshText();
    if (!texture.IsValid() && text.empty() && displayText.empty())
        return;
    float multiplier = 1.0f;
    if (!BlinkAllowsDraw(multiplier) || !gScreenText)
        return;
    bool hovered = gUISystem && gUISystem->hoverWidget == this;
    if (!displayText.empty() || !text.empty()) {
        Color shade = color;
        // The hover colour outranks the selected colour. The selected colour shows for a toggled
        // selectable widget or whenever selectedCondition holds.
        if (hasHoverColor && hovered)
            shade = hoverColor;
        else if ((selectable && selected) || (selectedCondition != 0 && EvaluateCondition(selectedCondition)))
            shade = UIWidgetTableColor(kUIWidgetSelectedColor);
        // displayText, already a wide string, takes precedence over the narrow text, which still
        // needs translating.
        if (displayText.empty())
            PrepareDrawnText(text);
        else
            PrepareDrawnText(displayText);
        DrawText(GetScreenPosition(), drawnText, UIWidgetScaled(shade, multiplier), useTextBackdrop);
        return;
    }
    DrawTextured(multiplier);
    DrawHotKeyLabel();
}

// Caches by source string, so translation and wrapping are redone only when the source, font or
// box width changes. Clearing drawnDisplay makes the wide overload miss its cache after a switch
// between the two kinds of text.
void UIWidget::PrepareDrawnText(const std::string& source)
{
    if (source == drawnSource && DrawnTextFits())
        return;
    drawnSource = source;
    drawnDisplay.clear();
    FitDrawnText(gLocSystem ? gLocSystem->TranslateToWide(source) : NarrowToWide(source));
}

void UIWidget::PrepareDrawnText(const WString& shown)
{
    // The wide overload clears drawnSource for the same reason, so switching back to narrow text
    // rebuilds.
    if (shown == drawnDisplay && DrawnTextFits())
        return;
    drawnDisplay = shown;
    drawnSource.clear();
    FitDrawnText(shown);
}

bool UIWidget::DrawnTextFits() const
{
    // A drawnFont of -1 always forces a rebuild; FitDrawnText sets it while the font still
    // measures nothing.
    return font == drawnFont && drawnFont != -1 && size[0] == drawnBoxWidth;
}

void UIWidget::FitDrawnText(WString shown)
{
    drawnFont = font;
    drawnBoxWidth = size[0];
    drawnText = std::move(shown);
    // Words longer than the box break into lines inside it rather than run over its frame.
    float room = TextRoom();
    // With wrapText the wrap width is the box less both backdrop margins, so a 100-wide box wraps
    // at 96. Otherwise text wraps only when it runs more than half a unit past TextRoom: with a
    // left offset of 10 the room is 90, a 90.4-wide line stays whole, and a 91-wide line wraps at
    // 90.
    if (wrapText || (room > 0.0f && MeasureTextW(font, drawnText).width > room + 0.5f))
        drawnText = WrapTextW(font.GetValue(), drawnText, wrapText ? size[0] - 2.0f * kTextBackdropMargin : room);
    // A font still loading measures nothing, and would wrap nothing: prepared again next time.
    if (!drawnText.empty() && MeasureTextW(font, drawnText).width <= 0.0f)
        drawnFont = -1;
}

void UIWidget::MeasureShownText(const WString& shown)
{
    // Caches the last string and font, so DrawText measures only when one of them changes; a font
    // of -1 marks the cache stale.
    if (font == measuredFont && measuredFont != -1 && shown == measuredText)
        return;
    measuredText = shown;
    measuredFont = font;
    TextSize measured = MeasureTextW(font, shown);
    measuredSize[0] = measured.width;
    measuredSize[1] = measured.height;
    // A font still loading measures nothing: measured again next time.
    if (measured.width <= 0.0f && !shown.empty())
        measuredFont = -1;
}

void UIWidget::DrawText(const Vector2& at, const WString& shown, const Color& shade, bool backdrop)
{
    if (!gScreenText)
        return;
    MeasureShownText(shown);
    float x = 0.0f;
    float y = 0.0f;
    // GetTextPosition works from the widget's own corner; subtracting that corner and adding at
    // moves the same alignment to any origin. Positions are truncated to whole units, and the
    // backdrop uses the same truncated point.
    GetTextPosition(measuredSize[0], measuredSize[1], x, y);
    Vector2 corner = GetScreenPosition();
    auto left = static_cast<int32_t>(x - corner.x + at.x);
    auto top = static_cast<int32_t>(y - corner.y + at.y);
    if (backdrop)
        DrawTextBackdrop(static_cast<float>(left), static_cast<float>(top));
    gScreenText->DrawText(font, shown, left, top, shade, backdrop, 1.0f);
}

void UIWidget::DrawText(const Vector2& at, const std::string& shown, const Color& shade, bool backdrop)
{
    // Widens into a member buffer whose contents MeasureShownText compares against, so redrawing
    // the same narrow text keeps the measurement cache.
    NarrowToWide(shown, widenedText);
    DrawText(at, widenedText, shade, backdrop);
}

void UIWidget::DrawPlainText(const Vector2& at)
{
    bool hovered = gUISystem && gUISystem->hoverWidget == this;
    // Draws the raw text with no translation or wrapping, in the hover or normal colour; the
    // selected colour does not apply here.
    DrawText(at, text, hasHoverColor && hovered ? hoverColor : color, useTextBackdrop);
}

float UIWidget::TextRoom() const
{
    // A box with no width gives 0 room, which turns off wrapping by room in FitDrawnText.
    if (size[0] <= 0.0f)
        return 0.0f;
    // Centred alignment on a box with height uses the full width, since GetTextPosition ignores
    // textOffset there; otherwise the left offset is taken off.
    bool centred = textAlignment >= TextOrientation::Center && textAlignment <= TextOrientation::CenterRight &&
                   size[1] > 0.0f;
    return centred ? size[0] : size[0] - textOffset[0];
}

// The dark ground the words are written on: what lies under the widget (a line of the relations
// graph) does not run through them. The glyphs reach a pixel past their measured box.
void UIWidget::DrawTextBackdrop(float x, float y) const
{
    // Nothing is drawn before the text has been measured, or while the font measures zero width.
    if (!gUISystem || measuredSize[0] <= 0.0f)
        return;
    // The measured box grows by kTextBackdropMargin on every side: text measured at 50x12 at (10,
    // 20) gets a backdrop from (8, 18) to (62, 34).
    gScreenText->DrawShaderRect(gUISystem->GetHighlightShader(), UIWidgetTableColor(0), x - kTextBackdropMargin,
                                y - kTextBackdropMargin, x + measuredSize[0] + kTextBackdropMargin,
                                y + measuredSize[1] + kTextBackdropMargin, kTextBackdropAlpha, false, false, 0);
}

void UIWidget::DrawTextured(float multiplier)
{
    // Layers over the same rectangle in order: the base or hover texture, then the highlight box
    // when DrawsHighlightBox allows it, then the glow.
    FitSizeToTexture();
    Vector2 corner = GetScreenPosition();
    float x0 = corner.x;
    float y0 = corner.y;
    float x1 = x0 + size[0];
    float y1 = y0 + size[1];
    Color tint = UIWidgetScaled(color, multiplier);
    // The hover texture replaces the base texture only for the hovered widget, and ignores alpha
    // and the tiling flags.
    if (hoverTexture.IsValid() && gUISystem && gUISystem->hoverWidget == this)
        gScreenText->DrawShaderRect(hoverTexture, tint, x0, y0, x1, y1, 1.0f, false, false, 0);
    else
        gScreenText->DrawShaderRect(texture, tint, x0, y0, x1, y1, alpha, tiled, tiledToFit, 0);
    if (!gUISystem)
        return;
    if (DrawsHighlightBox())
        gScreenText->DrawShaderRect(gUISystem->GetHighlightShader(), UIWidgetTableColor(0), x0, y0, x1, y1, 0.75f,
                                    false, false, 0);
    if (glowCondition != 0 && EvaluateCondition(glowCondition)) {
        // The glow strength is sin(2t), clamped at 0, with t being GetTime divided by 1000. It
        // peaks at 1 when t is about 0.785 and stays at 0 from about 1.57 to 3.14, so it pulses
        // and then rests dark for an equal span.
        float seconds = gTimerSystem ? static_cast<float>(gTimerSystem->GetTime()) / 1000.0f : 0.0f;
        float glow = std::max(0.0f, std::sin(2.0f * seconds));
        gScreenText->DrawShaderRect(gUISystem->GetGlowShader(), UIWidgetTableColor(0), x0, y0, x1, y1, glow, false,
                                    false, 0);
    }
}

void UIWidget::DrawHotKeyLabel() const
{
    // Drawn in white, two units in from the left edge at the top; HotKeyLabel may choose a smaller
    // font and shorten the name.
    if (!showHotKey || hotKey == -1 || !gScreenText)
        return;
    int32_t labelFont = font;
    std::string name = HotKeyLabel(labelFont);
    if (name.empty())
        return;
    gScreenText->DrawTextNarrow(labelFont, name, static_cast<int32_t>(GetScreenPosition().x + 2.0f),
                                static_cast<int32_t>(GetScreenPosition().y), Color{1.0f, 1.0f, 1.0f}, false, 1.0f);
}

// A key's name wider than the widget would lie over its neighbours, and the player must still see
// which key fires it: the smallest font first, then the name's leading letters that fit.
std::string UIWidget::HotKeyLabel(int32_t& labelFont) const
{
    std::string name = GetKeyDisplayName(hotKey);
    auto fits = [this, &name](int32_t candidate) {
        // A name fits when its width plus two units of inset is no more than the widget width, so
        // in a 30-wide widget a 29-wide name does not fit.
        return MeasureTextW(candidate, NarrowToWide(name)).width + 2.0f <= size[0];
    };
    labelFont = font;
    if (fits(labelFont))
        return name;
    // The fallback is GetLadderFont(0). Letters are dropped from the end until the rest fits; if
    // nothing is left, no label is drawn.
    labelFont = gScreenText->GetLadderFont(0);
    while (!name.empty() && !fits(labelFont))
        name.pop_back();
    return name;
}

// ---- Mouse ----

namespace {

bool UIWidgetMouseBound(int32_t code, int32_t button)
{
    // Only codes at or above kFirstCode are looked up as bindings; lower codes never match a mouse
    // button or a bound key.
    return code >= VirtualKeys::kFirstCode && gVirtualKeys && gVirtualKeys->IsBoundTo(code, button, VirtualKeys::kMouse);
}

bool UIWidgetKeyBound(int32_t code, int32_t key)
{
    return code >= VirtualKeys::kFirstCode && gVirtualKeys &&
           gVirtualKeys->IsBoundTo(code, key, VirtualKeys::kKeyboard);
}

} // namespace

bool UIWidget::HandleMouseButton(int32_t button, bool down, int32_t x, int32_t y)
{
    // A bound hot key fires on press before the clickable and hit-test checks. Otherwise a press
    // inside the widget runs verification, commands, activation, the selection toggle, the sound
    // and repeat arming, in that order.
    if (!IsVisible())
        return false;
    // A mouse button fires a hot key only through the bindings, never by its number.
    if ((hotKey != -1 || altHotKey != -1) && down &&
        (UIWidgetMouseBound(hotKey, button) || UIWidgetMouseBound(altHotKey, button))) {
        RunClickCommands();
        return true;
    }
    if (!canClick)
        return false;
    // The release is handled before the hit test, so an armed repeat ends even after the cursor
    // has left the widget. It returns false, so the release is not consumed.
    if (!down) {
        if (button == clickButton && mouseCanRepeat && repeatArmed) {
            EndMouseRepeat();
            if (gUISystem)
                gUISystem->ClearWidgetPress(this);
        }
        return false;
    }
    if (!HitTest(static_cast<float>(x), static_cast<float>(y)))
        return false;
    if (button == clickButton) {
        // A failing verifyProc, or having no command system to call it, runs the fail commands
        // instead and still consumes the click.
        if (!verifyProc.empty() && !(gCommandSystem && gCommandSystem->CallVerifyProc(verifyProc))) {
            RunCommandList(failCommands);
            return true;
        }
        RunClickCommands();
        OnActivate();
        if (selectable)
            selected = !selected;
        PlayClickSound();
        // repeatArmed prevents a second BeginMouseRepeat while one runs, but each press is still
        // recorded with the UI system.
        if (mouseCanRepeat) {
            if (!repeatArmed)
                BeginMouseRepeat();
            if (gUISystem)
                gUISystem->RecordWidgetPress(this, button);
        }
    } else if (button == 1) {
        // Runs only when button 1 is not the click button; if clickButton is 1, the right-click
        // commands never run from here.
        RunCommandList(rightClickCommands);
    }
    // Buttons other than 0 and 1 inside the widget are not consumed and skip OnClick.
    if (button != 0 && button != 1)
        return false;
    OnClick(button, down, x, y);
    return true;
}

void UIWidget::PressAtCentre(int32_t button, bool down)
{
    // Presses or releases at the widget's middle, so the hit test passes for any size.
    HandleMouseButton(button, down, static_cast<int32_t>(GetScreenPosition().x + size[0] * 0.5f),
                      static_cast<int32_t>(GetScreenPosition().y + size[1] * 0.5f));
}

void UIWidget::OnClick(int32_t button, bool down, int32_t /*x*/, int32_t /*y*/)
{
    // On a left press with setVarOnButtonPress set, the var receives the text with every "$$"
    // removed, so "$$Yes$$" becomes "Yes".
    if (button != 0 || !down || !setVarOnButtonPress || text.empty())
        return;
    if (userVar.IsValid() && gUserVarSystem && gUserVarSystem->IsReady()) {
        std::string value = text;
        StringReplaceAll(value, "$$", "");
        userVar.SetString(value);
    }
}

// ---- Keys ----

bool UIWidget::HandleHotKey(int32_t key, bool down, bool repeat)
{
    // Repeats are ignored only when the widget asks for it. A hot key matches by raw code or
    // through a binding and fires only on press; any other key reaches HandleKey only for the
    // widget that holds key focus.
    if (ignoreRepeatedKeys && repeat)
        return false;
    if (!IsVisible())
        return false;
    if ((hotKey != -1 || altHotKey != -1) && down &&
        (key == hotKey || key == altHotKey || UIWidgetKeyBound(hotKey, key) || UIWidgetKeyBound(altHotKey, key))) {
        RunClickCommands();
        OnActivate();
        return true;
    }
    if (HasKeyFocus())
        return HandleKey(key, down);
    return false;
}

int32_t UIWidget::FindKeyCode(const std::string& keyName)
{
    // Virtual key names are tried first, then localized key names; an empty name, or a missing
    // localization system after a failed lookup, returns 2.
    if (keyName.empty())
        return 2;
    if (gVirtualKeys) {
        int32_t code = gVirtualKeys->FindByName(keyName, true);
        if (code >= 0)
            return code;
    }
    return gLocSystem ? gLocSystem->FindKeyName(keyName, true) : 2;
}

std::string UIWidget::GetKeyDisplayName(int32_t code)
{
    std::string shown = gVirtualKeys ? gVirtualKeys->GetBoundKeyName(code) : std::string();
    // The bound name wins; the localized key name is looked up only for codes inside the raw key
    // range.
    if (shown.empty() && gLocSystem && code >= 0 && code < VirtualKeys::kKeyCount)
        shown = gLocSystem->GetKeyName(code);
    return shown;
}

const std::string& UIWidget::GetHotKeyHelp(const std::string& action) const
{
    // Rebuilds a mutable member and returns a reference to it, so the result is valid only until
    // the next call on this widget; with no hot key it is empty.
    hotKeyHelp.clear();
    if (hotKey == -1)
        return hotKeyHelp;
    std::string keyName = GetKeyDisplayName(hotKey);
    // "$$", the key and "$$" round a list as long as every token's work buffer takes.
    constexpr auto room = [](std::string_view key) { return key.size() + 4 + kLocWorkBufferBytes; };
    char token[room("PressHotKeyAction")];
    size_t length = action.empty()
                        ? WriteLocToken(token, room("PressHotKey"), "PressHotKey", "%s", keyName.c_str())
                        : WriteLocToken(token, sizeof token, "PressHotKeyAction", "%s %s", keyName.c_str(), action.c_str());
    // The localized token sits between the help colour code and the closing colour code.
    hotKeyHelp += ColorSystem::MakeColorCode(kUIWidgetHelpColor);
    hotKeyHelp.append(token, length);
    hotKeyHelp += ColorSystem::MakeColorCode(kUIWidgetPopColor);
    return hotKeyHelp;
}

// ---- Tooltip ----

bool UIWidget::GetHelpText(int32_t x, int32_t y, std::string& out, std::string& title)
{
    // helpBusy marks a redirection in progress. Meeting it again means the chain of
    // highlightRedirect paths has come back here, so the chain stops with no tooltip. loopLogged
    // is shared with the visibility warning, so this widget prints only the first of the two.
    if (helpBusy) {
        if (!loopLogged) {
            loopLogged = true;
            DebugSystem::Print(kPrintWarning, "Widget %s::%s: its tooltip redirection leads back to it\n",
                               GetMenuName().c_str(), internalName.c_str());
        }
        return false;
    }
    // A redirect target that answers supplies the whole tooltip; if the target is missing or gives
    // nothing, this widget's own text is used.
    if (!highlightRedirect.empty() && gUISystem) {
        UIWidget* target = gUISystem->FindWidgetByPath(highlightRedirect);
        if (target) {
            helpBusy = true;
            bool answered = target->GetHelpText(x, y, out, title);
            helpBusy = false;
            if (answered)
                return true;
        }
    }
    bool answered = false;
    if (GetTextSourceType() == 12) {
        int32_t difference = GetEntityLevelDifference();
        // Bands of entity level minus player level: -5 or lower is very easy, -4 to -2 easy, -1 to
        // 2 average, 3 to 4 hard, exactly 5 very hard, and 6 or more impossible.
        if (difference <= -5)
            out = "Very easy";
        else if (difference <= -2)
            out = "Easy";
        else if (difference <= 2)
            out = "Average";
        else if (difference <= 4)
            out = "Hard";
        else if (difference == 5)
            out = "Very hard";
        else
            out = "Impossible";
    } else if (!name.empty()) {
        // Written into the caller's room: the tooltip of a button under a still cursor is asked
        // for every frame.
        out = name;
        out += '\n';
        // A named widget returns at once with its name and hot-key help, skipping the highlight
        // text and sources.
        out += GetHotKeyHelp("$$open$$");
        return true;
    }
    if (!highlightText.empty()) {
        // Replaces whatever out held; the highlight text source is then appended on a new line
        // after it.
        out = highlightText;
        answered = true;
    }
    if (HasHighlightTextSource()) {
        if (answered)
            out += "\n";
        AppendText(highlightTextSource, out);
        answered = true;
    }
    // A widget that blocks the mouse returns true even when nothing was written.
    return answered || blocksMouse;
}

void UIWidget::GetProtectedZonePosition(float& x, float& y) const
{
    // The protected zone is stored relative to the menu, like the widget's position.
    x = protectedZone[0] + (menu ? menu->position[0] : 0.0f);
    y = protectedZone[1] + (menu ? menu->position[1] : 0.0f);
}

// ---- Copies ----

void UIWidget::CopyFrom(const UIWidget& source)
{
    // Copies fields one by one; fields not listed, such as the drawn and measured text caches and
    // the busy and logged flags, keep the target's values.
    if (&source == this)
        return;
    std::copy(std::begin(source.position), std::end(source.position), position);
    std::copy(std::begin(source.size), std::end(source.size), size);
    // Handles are copied together with their names, so calling SetTexture on the copy with the
    // same name skips the reload.
    texture = source.texture;
    textureName = source.textureName;
    hoverTexture = source.hoverTexture;
    hoverTextureName = source.hoverTextureName;
    glowTexture = source.glowTexture;
    color = source.color;
    colorSource = source.colorSource;
    hoverColor = source.hoverColor;
    hasHoverColor = source.hasHoverColor;
    visible = source.visible;
    draw = source.draw;
    canClick = source.canClick;
    mouseCanRepeat = source.mouseCanRepeat;
    hotKey = source.hotKey;
    altHotKey = source.altHotKey;
    showHotKey = source.showHotKey;
    // menu and parentWidget are copied as pointers, so the copy shares the source's menu and
    // parent.
    menu = source.menu;
    parentWidget = source.parentWidget;
    parentWidgetPath = source.parentWidgetPath;
    text = source.text;
    displayText = source.displayText;
    std::copy(std::begin(source.textOffset), std::end(source.textOffset), textOffset);
    textSource = source.textSource;
    highlightTextSource = source.highlightTextSource;
    userVar = source.userVar;
    setVarOnButtonPress = source.setVarOnButtonPress;
    userVarValue = source.userVarValue;
    userVarApplied = source.userVarApplied;
    name = source.name;
    internalName = source.internalName;
    showCondition = source.showCondition;
    hideCondition = source.hideCondition;
    glowCondition = source.glowCondition;
    blinkCondition = source.blinkCondition;
    selectedCondition = source.selectedCondition;
    conditionText = source.conditionText;
    blinkIntensity = source.blinkIntensity;
    entityType = source.entityType;
    entityIndex = source.entityIndex;
    selectable = source.selectable;
    selected = source.selected;
    drawOrder = source.drawOrder;
    clickButton = source.clickButton;
    ignoreRepeatedKeys = source.ignoreRepeatedKeys;
    highlightBackgroundAlpha = source.highlightBackgroundAlpha;
    highlightText = source.highlightText;
    textAlignment = source.textAlignment;
    clickSound = source.clickSound;
    hoverSound = source.hoverSound;
    commands = source.commands;
    rightClickCommands = source.rightClickCommands;
    failCommands = source.failCommands;
    subMenuIndex = source.subMenuIndex;
    showHighlightInfo = source.showHighlightInfo;
    font = source.font;
    useTextBackdrop = source.useTextBackdrop;
    wrapText = source.wrapText;
    tiled = source.tiled;
    tiledToFit = source.tiledToFit;
    verifyProc = source.verifyProc;
    blocksMouse = source.blocksMouse;
    alpha = source.alpha;
    subMenuTab = source.subMenuTab;
    highlightRedirect = source.highlightRedirect;
    hasProtectedZone = source.hasProtectedZone;
    std::copy(std::begin(source.protectedZone), std::end(source.protectedZone), protectedZone);
    repeatArmed = source.repeatArmed;
    parentLinked = source.parentLinked;
    std::copy(std::begin(source.parentLinkOffset), std::end(source.parentLinkOffset), parentLinkOffset);
    unlockName = source.unlockName;
}
