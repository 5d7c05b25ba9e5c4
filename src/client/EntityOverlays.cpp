// EntityOverlays -- what the client draws over each entity it sees: rising damage and experience texts, the health bar and the timer bar.
#include "client/EntityOverlays.h"

#include "client/ClientApp.h"
#include "client/EntityClient.h"
#include "client/ClientSight.h"
#include "client/ClientUi.h"
#include "client/GameClient.h"
#include "core/ColorCode.h"
#include "core/DatabaseEntry.h"
#include "core/LocSystem.h"
#include "core/MathUtil.h"
#include "core/ColorSystem.h"
#include "core/UserVarSystem.h"
#include "render/ImmediateDraw.h"
#include "render/Renderer.h"
#include "render/TextMeasure.h"
#include "resources/fonts/ScreenText.h"
#include "rules/GameData.h"
#include "client/ScreenConversion.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace {

// Text colours by whose entity it is: plain, then gain or experience.
constexpr int32_t kEntityOverlaysOwnColours[2] = {1, 2};
constexpr int32_t kEntityOverlaysCovenantColours[2] = {91, 57};
constexpr int32_t kEntityOverlaysOtherColours[2] = {0, 5};

// The overlay texts use the ladder's second font, as the floating texts of the frame do.
constexpr int32_t kEntityOverlaysFontPosition = 1;

// The font at ladder position 1, or -1 when there is no screen text. DrawText returns before it
// would use -1, but MeasureTextHeight and KeepClearOf pass it on to MeasureTextW unchanged.
int32_t EntityOverlaysFont()
{
    return gScreenText ? static_cast<int32_t>(gScreenText->GetLadderFont(kEntityOverlaysFontPosition)) : -1;
}

// An index outside the colour table falls back to index 0, so colour lookups never go past the
// table.
Color EntityOverlaysColour(int32_t index)
{
    if (index < 0 || index >= ColorType::kCount)
        index = 0;
    Color colour;
    ColorSystem::GetColorByIndex(colour.r, colour.g, colour.b, index);
    return colour;
}

// Both sides must have a covenant. An entity and a player that both hold -1 never count as sharing
// one.
bool EntityOverlaysOfCovenant(const EntityClient& entity, int32_t covenant)
{
    return entity.covenantIndex != -1 && covenant != -1 && entity.covenantIndex == covenant;
}

// War is read from the entity's covenant mirror, asked for without creating it. Indices below 0 or
// at or past GetCovenantCount answer false before any lookup.
bool EntityOverlaysAtWar(const EntityClient& entity, int32_t covenant)
{
    if (!gGameClient || entity.covenantIndex < 0 || covenant < 0 ||
        entity.covenantIndex >= gGameClient->GetCovenantCount())
        return false;
    const CovenantClient* mirror = gGameClient->GetCovenant(entity.covenantIndex, false);
    return mirror && mirror->IsAtWarWith(covenant);
}

} // namespace

// Without a user var system both refs stay invalid. GatherFrame then reads them as bars on and
// player bar off, the same as the registered defaults "1" and "0".
void EntityOverlays::RegisterVars()
{
    if (!gUserVarSystem)
        return;
    barsVar = gUserVarSystem->RegisterVar("ui_inGameHealthBars", "1");
    playerBarVar = gUserVarSystem->RegisterVar("ui_playerHealthBar", "0");
}

// Without a game client or game data, the clock and the three tuning values keep the defaults of
// OverlayFrame.
OverlayFrame EntityOverlays::GatherFrame() const
{
    OverlayFrame frame;
    frame.playerNumber = Client::GetLocalPlayerNumber();
    frame.playerCovenant = Client::GetPlayerCovenantIndex();
    if (gGameClient)
        frame.now = gGameClient->clock;
    if (gGameData) {
        const GameSystemTuning& tuning = gGameData->GetTuning();
        frame.riseSpeed = tuning.damageEventSpeed;
        frame.lifeSeconds = tuning.damageEventMaxTime;
        frame.fadeSeconds = tuning.damageEventFadeTime;
    }
    // The interface owns the switches and the raid rule that overrides them.
    const ClientUi* ui = gClientApp ? gClientApp->GetUi() : nullptr;
    // With no interface, damage and experience numbers are both shown.
    frame.showDamage = !ui || ui->ShowDamageNumbers();
    frame.showExperience = !ui || ui->ShowXpNumbers();
    frame.bars = !barsVar.IsValid() || barsVar.GetBool();
    frame.playerBar = playerBarVar.IsValid() && playerBarVar.GetBool();
    return frame;
}

// Bars draws only the bars; Texts draws the stone figures and the rising texts; Both draws all
// three. Running Bars over every entity before Texts lets the later KeepClear calls see every bar
// box.
void EntityOverlays::Draw(const EntityClient& entity, const OverlayFrame& frame, OverlayCanvas& canvas,
                          OverlayLayer layer)
{
    if (layer != OverlayLayer::Texts)
        DrawBars(entity, frame, canvas);
    if (layer != OverlayLayer::Bars) {
        DrawFigures(entity, frame, canvas);
        DrawTexts(entity, frame, canvas);
    }
}

bool EntityOverlays::IsExperienceText(std::string_view text)
{
    // The size test keeps a bare "xp" out: "25xp" counts, "xp" does not.
    return text.size() > 2 && text.ends_with("xp");
}

bool EntityOverlays::IsGainText(std::string_view text)
{
    // "+5" counts, but "+" alone does not. The second form needs '^' first, '+' at index 5 and at
    // least one character after it, so it is at least 7 characters long.
    return (text.size() > 1 && text[0] == '+') || (text.size() > 6 && text[0] == '^' && text[5] == '+');
}

float EntityOverlays::GetFade(float age, const OverlayFrame& frame)
{
    // The fade window ends at lifeSeconds and starts fadeSeconds before that. With life 3 and fade
    // 1, the window runs from age 2 to age 3, and age 2.5 sits halfway through it.
    return InterpolationFactor(frame.lifeSeconds - frame.fadeSeconds, frame.lifeSeconds, age);
}

void EntityOverlays::DrawTexts(const EntityClient& entity, const OverlayFrame& frame, OverlayCanvas& canvas)
{
    if (entity.damageTexts.empty() || entity.IsHidden() || (!frame.showDamage && !frame.showExperience))
        return;
    // The colour pair is picked in this order: the player's own entity, then the player's
    // covenant, then everyone else. Index 1 of the pair is for experience or gain texts, index 0
    // for the rest.
    const int32_t* colours = entity.entityNumber == frame.playerNumber ? kEntityOverlaysOwnColours
                             : EntityOverlaysOfCovenant(entity, frame.playerCovenant) ? kEntityOverlaysCovenantColours
                                                                                       : kEntityOverlaysOtherColours;
    // A zero or negative zoom counts as 1, so the fixed sizes below are never divided by zero.
    float scale = canvas.GetScale() > 0.0f ? canvas.GetScale() : 1.0f;
    Vector2 top = canvas.GetEntityTop(entity);
    // At zoom 2, kTextLift 32 puts the texts 16 units above the entity's top.
    float base = top.y - kTextLift / scale;
    // The first text's bottom may go no lower than base. After that, limit follows the texts
    // already drawn.
    float limit = base;
    // Newest first, each above the one drawn before it.
    for (auto entry = entity.damageTexts.rbegin(); entry != entity.damageTexts.rend(); ++entry) {
        const std::string& text = entry->second;
        bool experience = canvas.IsExperienceText(text);
        if (experience ? !frame.showExperience : !frame.showDamage)
            continue;
        // The age in seconds from the text's timestamp to this frame's clock. It drives both the
        // rise and the fade.
        float age = TimeStamp::Difference(entry->first, frame.now).GetTotalSeconds();
        // Above the words another creature at the same place raised (a foe at the hero's side),
        // and a struck stone's figures, rather than over them.
        float y = canvas.KeepClear(text, top.x, std::min(base - age * frame.riseSpeed, limit), kTextGap);
        // As an example, with base 100, riseSpeed 20 and age 1.5 the rising position is 70, unless
        // limit is higher on screen.
        float alpha = 1.0f - GetFade(age, frame);
        // The next, older text may put its bottom no lower than gap below this text's top. For y
        // 70, height 12 and gap 2, limit becomes 60.
        limit = y - canvas.MeasureTextHeight(text) + kTextGap;
        canvas.DrawText(text, top.x, y, colours[experience || IsGainText(text) ? 1 : 0], alpha);
    }
}

bool EntityOverlays::ShowsHealthBar(const EntityClient& entity, const OverlayFrame& frame)
{
    // The player's own bar follows only the playerBar switch, before any of the tests below, so
    // fading or hiding does not change it.
    if (entity.entityNumber == frame.playerNumber)
        return frame.playerBar;
    if (entity.GetAlpha() < kMinBarAlpha || entity.isPlayerBody || entity.IsHidden() || (entity.flags & kFlagNoBar))
        return false;
    // A wounded entity with health above 0 shows its bar. An entity at 0 health must qualify
    // through one of the later rules.
    if (entity.health > 0 && entity.health < entity.maxHealth)
        return true;
    // A rival's stone grows back between blows, often to full: its bar stays while the two
    // covenants fight, so that the player striking it sees it hold, fall or grow back.
    if (entity.isLifeStone && !entity.IsDead() && EntityOverlaysAtWar(entity, frame.playerCovenant))
        return true;
    if (entity.IsMonster() && !entity.givesQuests && !entity.IsDead() && !entity.isVendor)
        return true;
    if (entity.isNpc && !entity.IsDead() && entity.covenantIndex != -1)
        return true;
    // Rescue and delivery targets need full opacity; quest targets and escorts show their bar at
    // any alpha of 0.4 or more.
    bool opaque = entity.GetAlpha() >= 1.0f;
    return (entity.canBeRescued && opaque) || (entity.flags & kFlagQuestTarget) ||
           (entity.canReceiveDelivery && opaque) || entity.canBeEscorted;
}

int32_t EntityOverlays::GetHealthBarColour(const EntityClient& entity, const OverlayFrame& frame)
{
    // Colour 2 for the player and the player's covenant. Colour 1 for renegades, thieves,
    // covenant-less non-NPCs and covenants at war. Colour 5 for covenant-less NPCs. Colour 6 for
    // covenants not at war.
    if (entity.entityNumber == frame.playerNumber || EntityOverlaysOfCovenant(entity, frame.playerCovenant))
        return 2;
    if (entity.isNpcRenegade || entity.isNpcThief)
        return 1;
    if (entity.covenantIndex == -1)
        return entity.isNpc ? 5 : 1;
    return EntityOverlaysAtWar(entity, frame.playerCovenant) ? 1 : 6;
}

float EntityOverlays::GetHealthFill(const EntityClient& entity)
{
    // A maximum below 1 gives a full bar instead of a division by zero. For example, 30 of 120
    // gives 0.25, and health past the maximum clamps to 1.
    if (entity.maxHealth < 1)
        return 1.0f;
    return std::clamp(static_cast<float>(entity.health) / static_cast<float>(entity.maxHealth), 0.0f, 1.0f);
}

float EntityOverlays::GetTimerFill(const EntityClient& entity)
{
    // Written as a negated test so that a NaN duration also gives 0.
    if (!(entity.timerDuration > 0.0f))
        return 0.0f;
    return std::clamp(entity.timerElapsed / entity.timerDuration, 0.0f, 1.0f);
}

void EntityOverlays::DrawBars(const EntityClient& entity, const OverlayFrame& frame, OverlayCanvas& canvas)
{
    if (!frame.bars)
        return;
    bool health = ShowsHealthBar(entity, frame);
    // The timer bar shows only while the timer is running: an elapsed time of 0, or one that has
    // reached the duration, hides it.
    bool timer = entity.timerElapsed > 0.0f && entity.timerDuration > 0.0f &&
                 entity.timerElapsed < entity.timerDuration;
    if (!health && !timer)
        return;
    float scale = canvas.GetScale() > 0.0f ? canvas.GetScale() : 1.0f;
    Vector2 top = canvas.GetEntityTop(entity);
    // At zoom 2, the 30 by 4 bar is drawn 15 by 2.
    float width = kBarWidth / scale;
    float height = kBarHeight / scale;
    float left = top.x - width * 0.5f;
    float y = top.y - kBarLift / scale;
    // The background is filled at full width first and the fill is drawn over it. A fill of 0
    // gives right equal to left, which the screen canvas neither draws nor records.
    auto bar = [&](float barTop, float fill, int32_t colour) {
        canvas.FillRect(left, barTop, left + width, barTop + height, kBarBackgroundColour, 1.0f);
        canvas.FillRect(left, barTop, left + width * fill, barTop + height, colour, 1.0f);
    };
    if (health)
        bar(y, GetHealthFill(entity), GetHealthBarColour(entity, frame));
    if (timer)
        bar(y + kTimerGap / scale, GetTimerFill(entity), kTimerColour);
}

void EntityOverlays::DrawFigures(const EntityClient& entity, const OverlayFrame& frame, OverlayCanvas& canvas)
{
    // A stone's health runs to hundreds, a blow's to a few: the bar alone does not move for them,
    // its number under it does. The player's own stone is never struck by the player.
    if (!frame.bars || !entity.isLifeStone || EntityOverlaysOfCovenant(entity, frame.playerCovenant) ||
        !ShowsHealthBar(entity, frame))
        return;
    float scale = canvas.GetScale() > 0.0f ? canvas.GetScale() : 1.0f;
    Vector2 top = canvas.GetEntityTop(entity);
    // As the bar's own bottom is reckoned, to the last bit: a hair's overlap would lift them over it.
    float under = top.y - kBarLift / scale + kBarHeight / scale;
    // For example, 340 health of 500 reads "340/500".
    std::string number = StringFormat("%d/%d", entity.health, entity.maxHealth);
    // Drawn after every bar and clear of them: the bars of the beasts that guard a stone ran
    // across its figures.
    float y = canvas.KeepClearOfBars(number, top.x, under + canvas.MeasureTextHeight(number), kTextGap);
    canvas.DrawText(number, top.x, y, kHealthNumberColour, 1.0f);
}

bool OverlayCanvas::IsExperienceText(const std::string& text) const
{
    // Texts holding a "$$" token are translated before the test, because only the translated words
    // end in "xp". Other texts are tested as they are.
    if (gLocSystem && text.find("$$") != std::string::npos)
        return EntityOverlays::IsExperienceText(gLocSystem->Translate(text));
    return EntityOverlays::IsExperienceText(text);
}

// ---- The screen --------------------------------------------------------------------------------

Vector2 ScreenOverlayCanvas::GetEntityTop(const EntityClient& entity) const
{
    // The drawn box, not the pick box: a click's least height would lift a low beast's marks
    // far over its head.
    ScreenBox box = Client::GetEntityDrawnBox(entity);
    // The horizontal centre of the drawn box, and its y2 edge.
    return Vector2{(box.x1 + box.x2) * 0.5f, box.y2};
}

float ScreenOverlayCanvas::GetScale() const
{
    return ScreenConversion::CurrentView().zoom;
}

float ScreenOverlayCanvas::MeasureTextHeight(const std::string& text) const
{
    return MeasureTextW(EntityOverlaysFont(), Shown(text)).height;
}

bool ScreenOverlayCanvas::IsExperienceText(const std::string& text) const
{
    return Find(text).experience;
}

void ScreenOverlayCanvas::FillRect(float left, float top, float right, float bottom, int32_t colour, float alpha)
{
    // The box is recorded even without a renderer, so the layout is the same whether or not
    // anything is drawn. Both the background and the fill are recorded.
    if (right > left)
        barBoxes.push_back({left, top, right, bottom});
    if (gRenderer && right > left)
        gRenderer->GetImmediateDraw().DrawScreenQuad(-1, left, top, right, bottom, EntityOverlaysColour(colour), alpha,
                                                     QuadTexRect{0.0f, 0.0f, 1.0f, 1.0f}, GL_CLAMP_TO_EDGE,
                                                     GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void ScreenOverlayCanvas::DrawText(const std::string& text, float x, float y, int32_t colour, float alpha)
{
    if (!gScreenText)
        return;
    int32_t font = EntityOverlaysFont();
    const WString& shown = Shown(text);
    TextSize size = MeasureTextW(font, shown);
    // The box uses the unrounded position and is what KeepClearOf tests later texts against.
    drawnBoxes.push_back({x - size.width * 0.5f, y - size.height, x + size.width * 0.5f, y});
    // Rounded to whole pixels for the screen text; the recorded box keeps the float values.
    gScreenText->DrawText(font, shown, static_cast<int32_t>(std::lround(x - size.width * 0.5f)),
                          static_cast<int32_t>(std::lround(y - size.height)), EntityOverlaysColour(colour), false, alpha);
}

float ScreenOverlayCanvas::KeepClear(const std::string& text, float x, float y, float gap) const
{
    return KeepClearOf(text, x, y, gap, false);
}

float ScreenOverlayCanvas::KeepClearOfBars(const std::string& text, float x, float y, float gap) const
{
    return KeepClearOf(text, x, y, gap, true);
}

// Each pass lifts the bottom y above the first box it meets. Text boxes are tested first, with gap
// as slack; bar boxes are tested only when ofBars is set, with no slack. For example, a text 12
// high at y 70 meets a text box spanning 60 to 72 (70-12+2 < 72 and 60+2 < 70), so y moves to 62.
// At 62 the test 62 < 62 fails, so the text is clear.
float ScreenOverlayCanvas::KeepClearOf(const std::string& text, float x, float y, float gap, bool ofBars) const
{
    TextSize size = MeasureTextW(EntityOverlaysFont(), Shown(text));
    float left = x - size.width * 0.5f;
    float right = x + size.width * 0.5f;
    // A text's box has blank edges that another's may share; a bar has none.
    auto meets = [&](const std::array<float, 4>& box, float slack) {
        return left < box[2] && box[0] < right && y - size.height + slack < box[3] && box[1] + slack < y;
    };
    // Each move goes above a box met, so each box is passed at most once.
    for (size_t moves = 0; moves <= drawnBoxes.size() + barBoxes.size(); ++moves) {
        auto met = std::find_if(drawnBoxes.begin(), drawnBoxes.end(), [&](const auto& box) { return meets(box, gap); });
        if (met != drawnBoxes.end()) {
            y = (*met)[1] + gap;
            continue;
        }
        auto bar = ofBars ? std::find_if(barBoxes.begin(), barBoxes.end(), [&](const auto& box) { return meets(box, 0.0f); })
                          : barBoxes.end();
        if (bar == barBoxes.end())
            break;
        y = (*bar)[1];
    }
    return y;
}

void ScreenOverlayCanvas::BeginFrame()
{
    // Clearing the box lists means the texts are kept clear only of what this frame has drawn.
    drawnBoxes.clear();
    barBoxes.clear();
    // Cache entries not used since the last call are dropped, and the rest are marked unused. A
    // rising text stays cached while it is drawn every frame, and is dropped after the first frame
    // it is missing.
    std::erase_if(shownTexts, [](const ShownText& entry) { return !entry.drawn; });
    for (ShownText& entry : shownTexts)
        entry.drawn = false;
}

const WString& ScreenOverlayCanvas::Shown(const std::string& text) const
{
    return Find(text).shown;
}

ScreenOverlayCanvas::ShownText& ScreenOverlayCanvas::Find(const std::string& text) const
{
    // A linear search on the untranslated source text.
    auto found = std::find_if(shownTexts.begin(), shownTexts.end(),
                              [&text](const ShownText& entry) { return entry.source == text; });
    if (found == shownTexts.end()) {
        WString wide = NarrowToWide(text);
        if (gLocSystem && wide.find(u"$$") != WString::npos)
            wide = gLocSystem->Translate(wide);
        // Experience is judged on the translated words, the same way as in
        // OverlayCanvas::IsExperienceText.
        bool experience = EntityOverlays::IsExperienceText(WideToNarrow(wide));
        found = shownTexts.insert(shownTexts.end(), ShownText{text, std::move(wide), experience});
    }
    // Marks the entry as used, so the next BeginFrame keeps it.
    found->drawn = true;
    return *found;
}
