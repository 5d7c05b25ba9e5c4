// UISkillSlot -- one skill of the local player on screen: its icon, cool-down sweep, level and next price, used by a right click or the hot key, dragged to quick-use slots, raised in the "IncreaseSkill" mode.
#include "ui/widgets/UISkillSlot.h"

#include "client/ClientApp.h"
#include "client/ClientMessages.h"
#include "client/GameClient.h"
#include "client/PlayerClient.h"
#include "core/ColorSystem.h"
#include "core/DatabaseEntry.h"
#include "core/EngineEnums.h"
#include "core/LocSystem.h"
#include "core/StringUtil.h"
#include "core/TextParser.h"
#include "render/Renderer.h"
#include "resources/ResourceManager.h"
#include "resources/fonts/ScreenText.h"
#include "resources/shaders/ScreenPrimitives.h"
#include "resources/shaders/ShaderBatch.h"
#include "resources/shaders/ShaderLookup.h"
#include "rules/CharacterClass.h"
#include "rules/GameData.h"
#include "rules/skills/SkillDefinition.h"
#include "rules/skills/SkillText.h"
#include "rules/statuseffects/StatusEffectBase.h"
#include "ui/UIMenu.h"
#include "ui/UISystem.h"
#include "ui/UiNameTables.h"

#include <cmath>

namespace {

// Colour-table entries. The price number is drawn in the unaffordable or affordable entry, and
// kSkillSlotPop is written after the tooltip's coloured lines.
constexpr int32_t kSkillSlotWhite = 0;
constexpr int32_t kSkillSlotUnaffordable = 1;
constexpr int32_t kSkillSlotAffordable = 2;
constexpr int32_t kSkillSlotOutline = 61;
constexpr int32_t kSkillSlotDim = 148;
constexpr int32_t kSkillSlotRed = 1;
constexpr int32_t kSkillSlotPop = 145;
// The enemy's three distraction states a skill may require.
constexpr uint32_t kSkillSlotEnemyDistracted = (1u << EntityState::EnemyMinorDistraction) |
                                               (1u << EntityState::EnemyDecentDistraction) |
                                               (1u << EntityState::EnemyMajorDistraction);
// Textures of the slot load with these flags.
constexpr int32_t kSkillSlotTextureUsage = 6;

Color SkillSlotColor(int32_t index)
{
    // Unlike TableColor, the index is passed through with no range check.
    Color color{1.0f, 1.0f, 1.0f};
    ColorSystem::GetColorByIndex(color.r, color.g, color.b, index);
    return color;
}

PlayerClient* SkillSlotPlayer()
{
    return UISlotBase::GetPlayer();
}

// A player of a game: the set-up's preview player asks the world host for nothing.
PlayerClient* SkillSlotPlayerInGame()
{
    PlayerClient* player = UISlotBase::GetPlayer();
    return player && !player->displayOnly ? player : nullptr;
}

// Equal points and price count as affordable. Example: 3 points left and a price of 3 give
// kSkillSlotAffordable.
int32_t SkillSlotPriceColor(const PlayerClient& player, int32_t price)
{
    return player.GetStat(CharacterStat::SkillPointsLeft) < price ? kSkillSlotUnaffordable : kSkillSlotAffordable;
}

const CharacterClass* SkillSlotClass(const PlayerClient& player)
{
    return gGameData ? gGameData->GetCharacterClass(player.GetStat(CharacterStat::Class)) : nullptr;
}

// A segment one pixel wide as a thin quad across the two points.
void SkillSlotAppendLine(ShaderBatch& batch, float x0, float y0, float x1, float y1, const Color& color)
{
    // A zero length, or NaN, draws nothing. The normal is half a pixel to each side, so the quad
    // is one pixel across. Example: (0,0) to (10,0) gives the corners (0,0.5), (0,-0.5), (10,-0.5)
    // and (10,0.5).
    float dx = x1 - x0;
    float dy = y1 - y0;
    float length = std::sqrt(dx * dx + dy * dy);
    if (!batch.IsActive() || !(length > 0.0f))
        return;
    float nx = -dy / length * 0.5f;
    float ny = dx / length * 0.5f;
    // The writer's triangles are 0 2 1 and 0 3 2: the corners go in reversed after the first, so
    // that the quad keeps its winding.
    const ScreenVertex corners[4] = {
        {x0 + nx, y0 + ny, 0.0f, 0.0f, 0.0f, color, 1.0f},
        {x0 - nx, y0 - ny, 0.0f, 0.0f, 0.0f, color, 1.0f},
        {x1 - nx, y1 - ny, 0.0f, 0.0f, 0.0f, color, 1.0f},
        {x1 + nx, y1 + ny, 0.0f, 0.0f, 0.0f, color, 1.0f},
    };
    ScreenPrimitives::AppendVertexQuad(batch, corners);
}

} // namespace

UISkillSlot::UISkillSlot()
{
    canClick = true;
    showHotKey = true;
    // No button runs the click list: presses reach the slot only through OnClick.
    clickButton = 6;
    // A skill's description is read over the skill page under it: its box hides that wholly.
    highlightBackgroundAlpha = 1.0f;
    // Without a resource manager both textures stay unloaded, and the slot still builds.
    if (!gResourceManager)
        return;
    LoadTextureByName("Textures/outline.tga", outline, kSkillSlotTextureUsage);
    LoadTextureByName("Textures/white.tga", sweep, TextureUsage::Overlay);
}

UISkillSlot::~UISkillSlot() = default;

bool UISkillSlot::ReadProperty(const std::string& key, TextParser& parser)
{
    // This one key reads two integers, the tree first and then the index in it.
    if (StringEqualsNoCase(key, "skillIndex")) {
        skillTree = parser.GetInt(false);
        skillIndex = parser.GetInt(false);
        return false;
    }
    int32_t* numbers[] = {&minPointsToShow, &maxPointsToShow};
    const char* numberKeys[] = {"minPointsToShow", "maxPointsToShow"};
    for (size_t i = 0; i < std::size(numbers); ++i)
        if (StringEqualsNoCase(key, numberKeys[i])) {
            *numbers[i] = parser.GetInt(false);
            return false;
        }
    bool* flags[] = {&canPickup, &iconOnly, &hideNumbers, &manaHint, &fullDisplay};
    const char* flagKeys[] = {"canPickup", "iconOnly", "hideNumbers", "manaHint", "fullDisplay"};
    for (size_t i = 0; i < std::size(flags); ++i)
        if (StringEqualsNoCase(key, flagKeys[i])) {
            *flags[i] = parser.GetBool(false);
            return false;
        }
    // The outline is reset first, so a missing resource manager leaves the slot with no outline
    // rather than the constructor's.
    if (StringEqualsNoCase(key, "outlineShader")) {
        outline.Reset();
        if (gResourceManager)
            LoadTextureByName(parser.ReadString(false), outline, kSkillSlotTextureUsage);
        return false;
    }
    return UIWidget::ReadProperty(key, parser);
}

void UISkillSlot::CopyFrom(const UIWidget& source)
{
    // The base part is always copied. A source of another widget type, or the slot itself, stops
    // after that.
    UISlotBase::CopyFrom(source);
    const auto* slot = dynamic_cast<const UISkillSlot*>(&source);
    if (!slot || slot == this)
        return;
    skillTree = slot->skillTree;
    skillIndex = slot->skillIndex;
    skill = slot->skill;
    cachedLevel = slot->cachedLevel;
    readyHintShown = slot->readyHintShown;
    canPickup = slot->canPickup;
    minPointsToShow = slot->minPointsToShow;
    maxPointsToShow = slot->maxPointsToShow;
    iconOnly = slot->iconOnly;
    hideNumbers = slot->hideNumbers;
    manaHint = slot->manaHint;
    outline = slot->outline;
    sweep = slot->sweep;
}

// ---- The skill ----

SkillClient* UISkillSlot::FindSkill() const
{
    PlayerClient* player = SkillSlotPlayer();
    // A slot with an unset tree or index, or no player, finds nothing. A found entry that is no
    // SkillClient also gives null, through the cast.
    if (!player || skillTree < 0 || skillIndex < 0)
        return nullptr;
    return dynamic_cast<SkillClient*>(player->GetSkillList().FindSkill(skillTree, skillIndex));
}

int32_t UISkillSlot::SkillEntryId() const
{
    const DatabaseEntry* entry = skill && skill->definition ? skill->definition->GetEntry() : nullptr;
    // -1 when the slot has no skill, definition or database entry; CanPayForSkill is asked with
    // that id.
    return entry ? entry->GetId() : -1;
}

void UISkillSlot::GetSlotRef(int32_t& kind, int32_t& a, int32_t& b) const
{
    // Kind 1 marks a skill reference. a and b are the tree and the index that SetSlotRef takes
    // back.
    kind = 1;
    a = skillTree;
    b = skillIndex;
}

void UISkillSlot::SetSlotRef(int32_t tree, int32_t skillIndexInTree)
{
    skillTree = tree;
    skillIndex = skillIndexInTree;
}

void UISkillSlot::Update(float seconds)
{
    UIWidget::Update(seconds);
    PlayerClient* player = SkillSlotPlayer();
    if (!player)
        return;
    // The skill pointer and level are refreshed here every frame, and Draw, DrawPrice and the hint
    // read them. A slot whose skill is not found shows the black texture.
    skill = FindSkill();
    cachedLevel = skill ? skill->GetLevel() : -1;
    if (!skill || !skill->definition) {
        SetTexture("Textures/black.tga");
        return;
    }
    PlaceInTree();
    SetTexture(skill->definition->textureName);
    bool usable = cachedLevel > 0 && skill->IsReady() &&
                  skill->GetUseRefusal(player->stats, player->GetSkillTarget(), player->statusFlags) ==
                      SkillUse::Usable;
    // In the full display, and while not dragged, the icon dims only when manaHint is set and the
    // power is lacking. Anywhere else it dims whenever the skill cannot be used now: unlearned,
    // cooling down, or refused for the current target and states.
    bool dim = fullDisplay && !IsDragged() ? manaHint && !player->CanPayForSkill(SkillEntryId()) : !usable;
    color = SkillSlotColor(dim ? kSkillSlotDim : kSkillSlotWhite);
    UpdateReadyHint(*player);
}

void UISkillSlot::UpdateReadyHint(PlayerClient& player)
{
    if (!skill->definition->showSkillHint || cachedLevel <= 0)
        return;
    if (!skill->definition->MatchesEntityStates(player.statusFlags)) {
        readyHintShown = false;
        return;
    }
    // The hint is queued only on the change from not ready to ready. A mismatch of entity states
    // resets it, so the hint comes again once the states match and the skill is ready.
    bool ready = skill->GetRemainingReuseTime() <= 0.0f && player.CanPayForSkill(SkillEntryId());
    if (ready && !readyHintShown) {
        player.QueueUseHint(this, texture.GetValue());
    }
    readyHintShown = ready;
}

void UISkillSlot::PlaceInTree()
{
    if (!fullDisplay || drawnAtCursor || skill->definition->hardCodedLocation || !menu)
        return;
    float width = 0.0f;
    float height = 0.0f;
    menu->GetSize(width, height);
    // The layout values are fractions of the menu's size, and the slot is centred on that point.
    // Example: layoutX 0.5, menu width 400 and slot width 32 give x = 184.
    position[0] = skill->layoutX * width - size[0] / 2.0f;
    position[1] = skill->layoutY * height - size[1] / 2.0f;
}

bool UISkillSlot::IsVisible() const
{
    // A slot whose skill the player lacks counts as hidden, whatever the widget's own flag says.
    return UIWidget::IsVisible() && FindSkill() != nullptr;
}

// ---- Drawing ----

void UISkillSlot::Draw()
{
    if (!IsVisible() || !SkillSlotPlayer() || !skill || !gScreenText)
        return;
    int32_t level = skill->GetLevel();
    // -1 leaves that bound open. Example: minPointsToShow 1 hides the slot until the skill is
    // learned.
    if ((minPointsToShow != -1 && level < minPointsToShow) || (maxPointsToShow != -1 && level > maxPointsToShow))
        return;
    UIWidget::Draw();
    if (iconOnly)
        return;
    float x = GetScreenPosition().x;
    float y = GetScreenPosition().y;
    // A ready skill draws no sweep. Otherwise the sweep covers the part of the icon given by the
    // reuse fraction.
    float share = skill->IsReady() ? 0.0f : skill->GetReuseFraction();
    if (share > 0.0f) {
        Color black = SkillSlotColor(10);
        Renderer::DrawPieQuad(sweep, black, x, y, size[0], size[1], 0.75f, share);
    }
    // Only a learned skill gets the outline and the level number.
    if (level > 0) {
        gScreenText->DrawShaderRect(outline, SkillSlotColor(kSkillSlotOutline), x, y, x + size[0], y + size[1], 1.0f,
                                    false, false, 0);
        DrawLevel();
    }
    // The price of the next level shows for a skill not learned yet too.
    DrawPrice();
}

void UISkillSlot::DrawLevel()
{
    if (!fullDisplay || IsDragged() || hideNumbers || !skill->definition || skill->definition->basicSkill)
        return;
    // Centred under the icon on its dark ground, as the slot's own words are placed.
    textAlignment = TextOrientation::Center;
    Vector2 corner = GetScreenPosition();
    // The number sits 7 pixels above the icon's bottom edge.
    DrawText(Vector2{corner.x, corner.y + size[1] - 7.0f}, StringFormat("%d", skill->GetLevel()),
             SkillSlotColor(kSkillSlotWhite), true);
}

int32_t UISkillSlot::ShownPrice() const
{
    if (!fullDisplay || IsDragged() || hideNumbers || !skill || !skill->definition || skill->definition->basicSkill)
        return 0;
    int32_t level = skill->GetLevel();
    int32_t maximum = skill->GetMaxLevel();
    // A price of 0 means none is shown. A maximum of 0 means no cap. Example: level 3 of at most 3
    // gives 0, and level 2 gives the cost that GetCostForLevel(2) returns.
    return maximum == 0 || level < maximum ? skill->GetCostForLevel(level) : 0;
}

void UISkillSlot::DrawPrice()
{
    if (!fullDisplay || IsDragged() || hideNumbers || !skill->definition)
        return;
    int32_t price = ShownPrice();
    PlayerClient* player = SkillSlotPlayer();
    if (price > 0 && player) {
        textAlignment = TextOrientation::BottomLeft;
        Vector2 corner = GetScreenPosition();
        // The price is drawn 6 pixels right of the icon, at its middle height, in the colour for
        // whether the points left cover it.
        DrawText(Vector2{corner.x + size[0] + 6.0f, corner.y + size[1] / 2.0f}, StringFormat("%d", price),
                 SkillSlotColor(SkillSlotPriceColor(*player, price)), true);
    }
    // The link line is drawn even when no price shows, as long as the early checks above passed.
    DrawLinkLine();
}

// From the parent skill's slot to this slot, centre to centre. A link may cross trees, so the
// parent's slot is the one of the shown pages that holds it; none is drawn while it is not shown.
void UISkillSlot::DrawLinkLine()
{
    const auto* parent = dynamic_cast<const SkillClient*>(skill->parent);
    if (!skill->definition->linkedEnd || !parent || !gUISystem)
        return;
    const UISkillSlot* from = nullptr;
    // The search covers every shown menu's widgets. When several full-display slots hold the
    // parent, the last one found is used.
    for (const UIMenu* page : gUISystem->GetMenus()) {
        if (!page->IsShown())
            continue;
        for (const UIWidget* widget : page->GetWidgets())
            if (const auto* slot = dynamic_cast<const UISkillSlot*>(widget);
                slot && slot != this && slot->fullDisplay && slot->skill == parent && slot->IsVisible())
                from = slot;
    }
    if (!from)
        return;
    float fromX = from->GetScreenPosition().x + from->size[0] / 2.0f;
    float fromY = from->GetScreenPosition().y + from->size[1] / 2.0f;
    float toX = GetScreenPosition().x + size[0] / 2.0f;
    float toY = GetScreenPosition().y + size[1] / 2.0f;
    Color white = SkillSlotColor(kSkillSlotWhite);
    // The line is drawn through the sweep texture's batch, as one thin quad.
    gScreenText->DrawShaderWith(
        sweep, [&](ShaderBatch& batch) { SkillSlotAppendLine(batch, fromX, fromY, toX, toY, white); }, 0);
}

// ---- Clicks ----

void UISkillSlot::OnClick(int32_t button, bool down, int32_t /*x*/, int32_t /*y*/)
{
    if (!down)
        return;
    // Button 1 uses the skill, and only presses are handled. Button 0 raises the skill in the
    // IncreaseSkill mode, drops a skill slot being dragged, or else picks this slot up.
    if (button == 1) {
        OnActivate();
        return;
    }
    if (button != 0 || !gUISystem)
        return;
    if (gUISystem->uiMode == UIMode::IncreaseSkill) {
        // Only a display-only player stops the command. With no player at all it is still queued.
        if (SkillSlotPlayer() && !SkillSlotPlayerInGame())
            return;
        Client::QueueServerCommand(StringFormat("increaseSkill %d %d ", skillTree, skillIndex));
        return;
    }
    // A second left click while any skill slot is dragged ends the drag instead of starting
    // another.
    if (dynamic_cast<UISkillSlot*>(gUISystem->dragWidget)) {
        gUISystem->dragWidget = nullptr;
        return;
    }
    if (FindSkill() && canPickup)
        gUISystem->dragWidget = this;
}

void UISkillSlot::OnActivate()
{
    PlayerClient* player = SkillSlotPlayerInGame();
    // A preview player, or a slot without a tree and index, uses nothing.
    if (player && skillTree >= 0 && skillIndex >= 0)
        player->UseSkill(skillTree, skillIndex, nullptr);
}

// ---- Tooltip ----

bool UISkillSlot::GetHelpText(int32_t x, int32_t y, std::string& text, std::string& title)
{
    PlayerClient* player = SkillSlotPlayer();
    SkillClient* shown = FindSkill();
    if (!player || !shown || !shown->definition || iconOnly)
        return false;
    // The freshly found skill is stored here, because the tooltip may be asked for before Update
    // has set it.
    skill = shown;
    text.clear();
    GetDescription(*skill->definition, player->stats, SkillSlotClass(*player), skill->GetSlotNumber(), false, text);
    AppendPointsLeft(*player, text);
    text += "\n" + GetHotKeyHelp("$$use$$");
    // Refusals are listed only outside the full display, or while the slot is dragged.
    if (!fullDisplay || IsDragged())
        AppendUseRefusals(*player, text);
    OfferHelpTopics();
    std::string own;
    // The widget's own help text is added after the skill's. The result is true once the skill is
    // known, even when that own text is empty.
    if (UIWidget::GetHelpText(x, y, own, title))
        text += own;
    return true;
}

// The red or green number beside a slot was not understood: under the cost of the next point,
// which it is, the points left to pay it with, in the number's own colour.
void UISkillSlot::AppendPointsLeft(const PlayerClient& player, std::string& text) const
{
    int32_t price = ShownPrice();
    if (price <= 0)
        return;
    // The points-left line takes the price number's colour, and kSkillSlotPop restores the colour
    // for the text after it.
    text += ColorSystem::MakeColorCode(SkillSlotPriceColor(player, price));
    StringAppendFormat(text, "\n  $$SkillPointsLeft$$: %d", player.GetStat(CharacterStat::SkillPointsLeft));
    text += ColorSystem::MakeColorCode(kSkillSlotPop);
}

void UISkillSlot::AppendUseRefusals(const PlayerClient& player, std::string& text) const
{
    text += ColorSystem::MakeColorCode(kSkillSlotRed);
    // The remaining reuse time is rounded up. Example: 0.2 seconds left gives the one-second line,
    // and 2.1 seconds gives 3 seconds.
    int32_t seconds = static_cast<int32_t>(std::ceil(skill->GetRemainingReuseTime()));
    if (seconds == 1)
        text += "\n$$CantUseForAnotherSecond$$";
    else if (seconds > 1)
        text += "\n" + MakeLocToken("CantUseForAnotherXSeconds", "%d", seconds);
    if (!player.CanPayForSkill(SkillEntryId())) {
        const CharacterClass* characterClass = SkillSlotClass(player);
        // The class's own name for its power when it has one, otherwise the generic token.
        std::string powerName = characterClass && !characterClass->powerName.empty() ? characterClass->powerName
                                                                                     : std::string("$$Power$$");
        text += "\n" + MakeLocToken("NotEnoughPower", "%s", powerName.c_str());
    }
    // The foe the slot's use would go to: a hero fighting on his own, no foe chosen by a click,
    // was told he needed an enemy while two struck him, and the key took the one he fought.
    const EntityClient* target = player.GetSkillTarget();
    if (skill->definition->needsEnemy && (!target || !player.IsEnemy(*target)))
        text += "\n$$NeedAnEnemy$$";
    text += ColorSystem::MakeColorCode(kSkillSlotPop);
}

// Each topic shows its button once; a topic already read does nothing.
void UISkillSlot::OfferHelpTopics() const
{
    if (!gUISystem)
        return;
    const SkillDefinition& definition = *skill->definition;
    if (skill->ShowsCombatPercents())
        gUISystem->AddHelpTopic("FindCombatPercents");
    const StatusEffectBase* effect = definition.GetStatusEffect();
    bool distracts = effect && effect->statusType == StatusType::Distracted;
    // A skill that inflicts a distraction, or one whose requiredStatesOne asks for any of the
    // three enemy distraction states, offers the distraction topic.
    if (distracts || (definition.requiredStatesOne & kSkillSlotEnemyDistracted) != 0)
        gUISystem->AddHelpTopic("Distractions");
    if (definition.requiredStatesOne != 0)
        gUISystem->AddHelpTopic("StateRequirements");
}

void UISkillSlot::ReportUnavailable()
{
    SkillClient* shown = FindSkill();
    // The message is shown only for a known skill below level 1, and only while a game client
    // exists.
    if (!shown || !shown->definition || shown->GetLevel() >= 1 || !gGameClient)
        return;
    gGameClient->GetMessages().ShowMessage(MakeLocToken("DontHaveXSkill", "%s", shown->definition->baseName.c_str()),
                                           false);
}
