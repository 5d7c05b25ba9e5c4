// UIRelationsMenuDraw -- the relations screen's own pictures: the relation graph between the cards on the ring, with its legend, and the power and influence charts over the covenant history.
#include "ui/widgets/UIRelationsMenu.h"

#include "core/ColorSystem.h"
#include "core/EngineEnums.h"
#include "render/ImmediateDraw.h"
#include "render/Renderer.h"
#include "render/TextMeasure.h"
#include "resources/fonts/ScreenText.h"
#include "rules/GameData.h"
#include "rules/GameSystemTuning.h"
#include "ui/UISystem.h"
#include "ui/UIWidget.h"
#include "ui/UiGameView.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Passed as the pattern, this draws an unbroken line; the treaty and trade patterns below stipple
// theirs, so the three lines a pair can have stay apart by look even where two colours match.
constexpr uint16_t kSolid = 0xFFFF;
constexpr uint16_t kTreatyPattern = 0xF0F0;
constexpr uint16_t kTradePattern = 0xCCCC;
// Colour-table entries for a card name or a chart series label: the first when selected, the
// second when not.
constexpr int32_t kColorSelected = 0;
constexpr int32_t kColorUnselected = 4;
// The treaty kind and route kind that draw no line.
constexpr int32_t kPeace = 1;
constexpr int32_t kNoRoute = 0;
// The chart's box in the 640 x 480 space.
constexpr float kChartLeft = 100.0f;
constexpr float kChartWidth = 440.0f;
constexpr float kChartTop = 100.0f;
constexpr float kChartHeight = 280.0f;
// The names at the lines' ends keep this far from the screen's right edge.
constexpr float kScreenWidth = 640.0f;
constexpr float kChartNameMargin = 4.0f;
// A name stands this far right of its line's end: set at the end itself, the line's thickness
// ran into its first letter.
constexpr float kChartNameGap = 4.0f;
// The legend above the chart, under the heading: a swatch and a name an entry, in rows as wide as
// the chart, each entry a column wide or as wide as its name needs.
constexpr float kLegendLeft = 100.0f;
constexpr float kLegendRight = kChartLeft + kChartWidth;
constexpr float kLegendTop = 42.0f;
constexpr float kLegendColumn = 110.0f;
constexpr float kLegendSwatch = 12.0f;
constexpr float kLegendNameGap = 4.0f;
constexpr float kLegendEntryGap = 10.0f;
constexpr float kLegendRow = 16.0f;
// Where a history point keeps the first influence value.
constexpr int32_t kFirstInfluenceValue = 5;

// The series' stats in the order of powerSeries and influenceSeries: series k reads entry k here,
// and the tuning's powerWeight is indexed by the same k.
constexpr int32_t kRelationsPowerStats[UIRelationsMenu::kPowerSeries] = {
    CovenantStat::House, CovenantStat::AbsoluteInfluence, CovenantStat::People, CovenantStat::Items,
    CovenantStat::LifeStone};
constexpr int32_t kRelationsInfluenceStats[UIRelationsMenu::kInfluenceSeries] = {
    CovenantStat::InfluenceAdventure, CovenantStat::InfluenceCompetition, CovenantStat::InfluenceWorld,
    CovenantStat::InfluenceTransferred};

// The covenant facts every picture reads. With no UI system a static NoGameView is read instead,
// so no drawing method needs its own null check.
const UiGameView& RelationsDrawView()
{
    static const NoGameView none;
    return gUISystem ? gUISystem->GetGameView() : static_cast<const UiGameView&>(none);
}

// Influence series each count once. A power series counts by the tuning's weight for its category,
// and as 0 with no game data, so every power value then sums to 0.
float RelationsWeight(bool power, int32_t category)
{
    if (!power)
        return 1.0f;
    return gGameData ? gGameData->GetTuning().powerWeight[static_cast<size_t>(category)] : 0.0f;
}

// category must lie in 0..kPowerSeries-1 for power and 0..kInfluenceSeries-1 for influence; it
// indexes the tables unchecked.
int32_t RelationsStatOf(bool power, int32_t category)
{
    return power ? kRelationsPowerStats[category] : kRelationsInfluenceStats[category];
}

} // namespace

// The line goes to the renderer's immediate drawing and also to the screen text's WatchLine; each
// is skipped while its global is null.
void RelationsCanvas::DrawLine(float x0, float y0, float x1, float y1, float width, const Color& color,
                               uint16_t pattern)
{
    if (gRenderer)
        gRenderer->GetImmediateDraw().DrawLine(x0, y0, x1, y1, width, color, pattern);
    if (gScreenText)
        gScreenText->WatchLine(x0, y0, x1, y1, width);
}

void RelationsCanvas::DrawText(const std::string& text, float x, float y, const Color& color)
{
    // The position is cut to whole pixels before it reaches the screen text.
    if (gScreenText)
        gScreenText->DrawTextNarrow(font, text, static_cast<int32_t>(x), static_cast<int32_t>(y), color, true, 1.0f);
}

RelationsCanvas& UIRelationsMenu::Canvas()
{
    // Every picture draws through this, so a canvas set by SetCanvas catches all of the screen's
    // own lines and texts.
    return canvas ? *canvas : ownCanvas;
}

Color UIRelationsMenu::TableColor(int32_t index)
{
    Color color{1.0f, 1.0f, 1.0f};
    // Only -1 and below or 149 and above fall back to entry 0.
    ColorSystem::GetColorByIndex(color.r, color.g, color.b, index < 0 || index > kLastColor ? 0 : index);
    return color;
}

Color UIRelationsMenu::RelationColor(float relation)
{
    // With no UI system both bounds are 0, so every relation is red up to 0 and green above it.
    // The middle branch divides only when low < relation < high, so it never divides by zero.
    // Example: low -50, high 50, relation 0 gives (0.5, 0.5, 0).
    float low = gUISystem ? gUISystem->settings.minRelationForColoring : 0.0f;
    float high = gUISystem ? gUISystem->settings.maxRelationForColoring : 0.0f;
    if (relation <= low)
        return Color{1.0f, 0.0f, 0.0f};
    if (relation >= high)
        return Color{0.0f, 1.0f, 0.0f};
    return Color{(high - relation) / (high - low), (relation - low) / (high - low), 0.0f};
}

void UIRelationsMenu::Draw()
{
    if (!IsShown())
        return;
    UIMenu* page = GetCurrentPage();
    if (!page)
        return;
    // The main page and the two charts draw their pages themselves inside their own methods. Every
    // page about one covenant also draws the chosen covenant's name; the win progress page and the
    // charts do not.
    switch (currentPage) {
    case kMainPage: DrawGraph(); break;
    case kPowerComparePage: DrawChart(true); break;
    case kInfluenceComparePage: DrawChart(false); break;
    case kWinProgressPage: page->Draw(); break;
    default:
        page->Draw();
        selectedNameWidget->Draw();
        break;
    }
}

// ---- The relation graph ----

void UIRelationsMenu::DrawGraph()
{
    // The page goes first, so the lines and cards lie over it.
    if (UIMenu* page = GetCurrentPage())
        page->Draw();
    bool treatyDrawn = false;
    bool tradeDrawn = false;
    const UiGameView& view = RelationsDrawView();
    int32_t count = CoveredCount();
    // Each unordered pair is visited once (j > i). It is drawn only when either card is selected,
    // both covenants are known, and neither is defeated.
    for (int32_t i = 0; i < count; ++i) {
        for (int32_t j = i + 1; j < count; ++j) {
            UiCovenantFacts a;
            UiCovenantFacts b;
            bool eitherSelected = covenantCards[static_cast<size_t>(i)].selected ||
                                  covenantCards[static_cast<size_t>(j)].selected;
            if (!eitherSelected || !view.GetCovenant(i, a) || !view.GetCovenant(j, b) || a.defeated || b.defeated)
                continue;
            DrawPair(i, j, treatyDrawn, tradeDrawn);
        }
    }
    // The cards go after the lines, so the line ends lie under them. The legend goes last, because
    // it must know which stippled kinds appeared.
    DrawCards();
    DrawLegend(treatyDrawn, tradeDrawn);
}

void UIRelationsMenu::DrawPair(int32_t i, int32_t j, bool& treatyDrawn, bool& tradeDrawn)
{
    const UiGameView& view = RelationsDrawView();
    int32_t local = view.GetPlayerCovenantIndex();
    float ax = 0.0f;
    float ay = 0.0f;
    float bx = 0.0f;
    float by = 0.0f;
    // Slots come from RingSlot, so the local covenant's lines always start at ring slot 0.
    RingPosition(RingSlot(i, local), covenantCount, ax, ay);
    RingPosition(RingSlot(j, local), covenantCount, bx, by);
    float dx = bx - ax;
    float dy = by - ay;
    float degrees = dx == 0.0f && dy == 0.0f ? 0.0f : std::atan2(dy, dx) * (180.0f / 3.1415927f);
    degrees = std::fmod(degrees, 360.0f);
    if (degrees < 0.0f)
        degrees += 360.0f;
    if (degrees > 180.0f)
        degrees -= 360.0f;
    float normal = (degrees + 90.0f) * 0.017453293f;
    float nx = std::cos(normal);
    float ny = std::sin(normal);
    float length = std::sqrt(nx * nx + ny * ny);
    nx /= length;
    ny /= length;
    RelationsCanvas& out = Canvas();
    if (showRelations.GetInt() != 0)
        out.DrawLine(ax, ay, bx, by, 3.0f, RelationColor(view.GetRelation(i, j)), kSolid);
    int32_t treaty = view.GetTreaty(i, j);
    // Peace draws no treaty line. The flag tells the legend that a treaty line was drawn this
    // frame.
    if (showTreaties.GetInt() != 0 && treaty != kPeace) {
        Color color = TableColor(gGameData ? gGameData->GetTreatyColor(treaty) : 0);
        out.DrawLine(ax + 4.0f * nx, ay + 4.0f * ny, bx + 4.0f * nx, by + 4.0f * ny, 4.0f, color, kTreatyPattern);
        treatyDrawn = true;
    }
    int32_t route = view.GetTradeRouteKind(i, j);
    // Route kind 0 draws no line. The flag feeds the legend as the treaty flag does.
    if (showTradeRoutes.GetInt() != 0 && route != kNoRoute) {
        Color color = TableColor(gGameData ? gGameData->GetTradeRouteColor(route) : 0);
        out.DrawLine(ax - 4.0f * nx, ay - 4.0f * ny, bx - 4.0f * nx, by - 4.0f * ny, 1.0f, color, kTradePattern);
        tradeDrawn = true;
    }
}

void UIRelationsMenu::DrawCards()
{
    const UiGameView& view = RelationsDrawView();
    // A defeated covenant's name always takes the unselected colour and shows its eliminated sign.
    // Both are set every frame before its card is updated and drawn.
    for (int32_t i = 0; i < CoveredCount(); ++i) {
        Card& card = covenantCards[static_cast<size_t>(i)];
        UiCovenantFacts covenant;
        bool eliminated = view.GetCovenant(i, covenant) && covenant.defeated;
        card.nameWidget->color = TableColor(!card.selected || eliminated ? kColorUnselected : kColorSelected);
        card.eliminatedSign->visible = eliminated;
        card.card->Update(0.0f);
        card.card->Draw();
    }
}

void UIRelationsMenu::DrawLegend(bool treatyDrawn, bool tradeDrawn)
{
    RelationsCanvas& out = Canvas();
    Color color = TableColor(0);
    // The relation sample always shows. With simplify off, all three samples show. With it on, the
    // treaty and trade samples show only when such a line was drawn this frame.
    bool full = simplify.GetInt() == 0;
    out.DrawLine(80.0f, 136.0f, 160.0f, 136.0f, 2.5f, color, kSolid);
    if (full || treatyDrawn)
        out.DrawLine(80.0f, 231.0f, 160.0f, 231.0f, 4.0f, color, kTreatyPattern);
    if (full || tradeDrawn)
        out.DrawLine(80.0f, 326.0f, 160.0f, 326.0f, 1.0f, color, kTradePattern);
}

// ---- The charts ----

void UIRelationsMenu::ComputeRange(bool power, float range[2]) const
{
    const UiGameView& view = RelationsDrawView();
    range[0] = 0.0f;
    range[1] = 0.0f;
    const Series* series = power ? powerSeries.data() : influenceSeries.data();
    int32_t categories = power ? kPowerSeries : kInfluenceSeries;
    // For each shown series, this finds the lowest and highest current value over the covered
    // covenants, weights them, and adds them to the two ends. Example: power weights 2 and 1,
    // house values 3..10 and people 0..5 give [2*3+0, 2*10+5] = [6, 25].
    for (int32_t k = 0; k < categories; ++k) {
        if (!series[k].shown)
            continue;
        int32_t lowest = std::numeric_limits<int32_t>::max();
        int32_t highest = std::numeric_limits<int32_t>::min();
        for (int32_t c = 0; c < CoveredCount(); ++c) {
            int32_t value = 0;
            view.GetCovenantStat(c, RelationsStatOf(power, k), value);
            lowest = std::min(lowest, value);
            highest = std::max(highest, value);
        }
        // This is true only when there are no covered covenants, and then the series adds nothing.
        if (lowest > highest)
            continue;
        float weight = RelationsWeight(power, k);
        range[0] += weight * static_cast<float>(lowest);
        range[1] += weight * static_cast<float>(highest);
    }
}

float UIRelationsMenu::ChartValue(bool power, int32_t covenant, int32_t point) const
{
    const UiGameView& view = RelationsDrawView();
    const Series* series = power ? powerSeries.data() : influenceSeries.data();
    int32_t categories = power ? kPowerSeries : kInfluenceSeries;
    float sum = 0.0f;
    for (int32_t k = 0; k < categories; ++k) {
        if (!series[k].shown)
            continue;
        // A point taken before the covenant existed reads its values as 0.
        int32_t value = 0;
        // Point -1 reads current stats. A history point keeps the power categories at 0..4 and the
        // influence ones from kFirstInfluenceValue on, so influence category 2 reads value 7.
        if (point < 0)
            view.GetCovenantStat(covenant, RelationsStatOf(power, k), value);
        else
            view.GetHistoryValue(point, covenant, (power ? 0 : kFirstInfluenceValue) + k, value);
        sum += static_cast<float>(value) * RelationsWeight(power, k);
    }
    return sum;
}

void UIRelationsMenu::ChartPoint(bool power, int32_t covenant, int32_t step, int32_t steps, const float range[2],
                                 float& x, float& y) const
{
    int32_t points = RelationsDrawView().GetHistoryCount();
    // History points are spread evenly by integer division. Example: 50 history points and 20
    // steps give a spacing of 50/21 = 2, so steps 0..19 read points 0, 2, ..., 38 and step 20
    // reads the current values.
    int32_t point = step * (points / (steps + 1));
    float value = ChartValue(power, covenant, step == steps ? -1 : point);
    // A range wholly above 0 still starts its axis at 0. Example: range [6, 25] and value 15 give
    // t = 15/25 = 0.6. When the top is not above 0, every point gets t = 0 and lies on the chart's
    // bottom.
    float lower = range[0] > 0.0f ? 0.0f : range[0];
    float t = range[1] > 0.0f ? (value - lower) / (range[1] - lower) : 0.0f;
    // Without history there is one point only: it stands at the chart's right edge.
    x = steps > 0 ? static_cast<float>(step) / static_cast<float>(steps) * kChartWidth + kChartLeft
                  : kChartLeft + kChartWidth;
    // Screen y grows downward, so t = 1 lands on kChartTop. With the example's t = 0.6, y = 100 +
    // 0.4*280 = 212.
    y = kChartTop + (1.0f - t) * kChartHeight;
}

void UIRelationsMenu::DrawChart(bool power)
{
    UIMenu* page = GetCurrentPage();
    const Series* series = power ? powerSeries.data() : influenceSeries.data();
    int32_t categories = power ? kPowerSeries : kInfluenceSeries;
    // The page's series labels are named Power0..Power4 or Influence0..Influence3. Each takes the
    // selected colour while its series is shown, so the labels act as toggles.
    for (int32_t k = 0; k < categories; ++k) {
        std::string label = StringFormat(power ? "Power%d" : "Influence%d", k);
        if (UIWidget* widget = page ? page->FindWidget(label) : nullptr)
            widget->color = TableColor(series[k].shown ? kColorSelected : kColorUnselected);
    }
    if (page)
        page->Draw();
    // Mended: the chart's names were drawn in no font, and so not at all; they take the page's
    // axis words' font.
    if (UIWidget* words = page ? page->FindWidget("YAxisLabel") : nullptr)
        Canvas().font = words->font.GetValue();
    const UiGameView& view = RelationsDrawView();
    // Without the covenant mirror the page and labels still draw, but no lines, names or legend
    // do.
    if (!view.HasCovenantMirror())
        return;
    // At most 20 steps, so each covenant's line has at most 21 points, the last of them its
    // current values.
    int32_t steps = std::min(view.GetHistoryCount(), kMaxChartSteps);
    float* range = power ? powerRange : influenceRange;
    // The range is kept in the member arrays, so it stays readable after the frame.
    ComputeRange(power, range);
    RelationsCanvas& out = Canvas();
    std::vector<ChartEndName>& names = chartEndNames;
    // Cleared rather than remade: the vector keeps its capacity between frames.
    names.clear();
    for (int32_t c = 0; c < CoveredCount(); ++c) {
        UiCovenantFacts covenant;
        if (!view.GetCovenant(c, covenant))
            continue;
        Color color = TableColor(covenant.colorIndex);
        float x = 0.0f;
        float y = 0.0f;
        // Each segment's end becomes the next one's start. After the loop, x and y hold the
        // current-value point, where the name is placed.
        ChartPoint(power, c, 0, steps, range, x, y);
        for (int32_t s = 0; s < steps; ++s) {
            float nextX = 0.0f;
            float nextY = 0.0f;
            ChartPoint(power, c, s + 1, steps, range, nextX, nextY);
            out.DrawLine(x, y, nextX, nextY, 3.0f, color, kSolid);
            x = nextX;
            y = nextY;
        }
        names.push_back(ChartEndName{"^f015" + covenant.name, x + kChartNameGap, y, color});
    }
    DrawChartEndNames(names);
    DrawChartLegend();
}

void UIRelationsMenu::DrawChartEndNames(std::vector<ChartEndName>& names)
{
    RelationsCanvas& out = Canvas();
    // A name longer than the room right of the chart ran off the screen: it breaks between its
    // words into lines that fit, each name as tall as its lines.
    float line = 0.0f;
    // line ends as the smallest name height, taken as one text line's height for the spacing
    // below.
    for (ChartEndName& name : names) {
        float room = kScreenWidth - kChartNameMargin - name.x;
        if (MeasureTextA(name.text, out.font).width > room)
            name.text = WideToNarrow(WrapTextW(out.font, NarrowToWide(name.text), room));
        name.height = MeasureTextA(name.text, out.font).height;
        line = line > 0.0f ? std::min(line, name.height) : name.height;
    }
    // Top to bottom by their lines' ends, each name's top half a line above its end, then pushed
    // down below the one before it, and the whole column pulled up when it ran below the chart.
    std::stable_sort(names.begin(), names.end(),
                     [](const ChartEndName& a, const ChartEndName& b) { return a.y < b.y; });
    float below = kChartTop - line / 2.0f;
    for (ChartEndName& name : names) {
        name.y = std::max(name.y - line / 2.0f, below);
        below = name.y + name.height;
    }
    float above = kChartTop + kChartHeight + line / 2.0f;
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        it->y = std::min(it->y, above - it->height);
        above = it->y;
    }
    for (const ChartEndName& name : names)
        out.DrawText(name.text, name.x, name.y, name.color);
}

void UIRelationsMenu::DrawChartLegend()
{
    const UiGameView& view = RelationsDrawView();
    RelationsCanvas& out = Canvas();
    // Mended: in fixed columns a long name ran under the next entry's swatch. An entry that would
    // run past the row's end starts the next row.
    float x = kLegendLeft;
    float y = kLegendTop;
    // Each entry is its swatch, a gap and the measured name. A row breaks only after its first
    // entry, so a name wider than a whole row still gets a row of its own.
    for (int32_t c = 0; c < CoveredCount(); ++c) {
        UiCovenantFacts covenant;
        if (!view.GetCovenant(c, covenant))
            continue;
        Color color = TableColor(covenant.colorIndex);
        std::string name = "^f015" + covenant.name;
        float words = kLegendSwatch + kLegendNameGap + MeasureTextA(name, out.font).width;
        if (x > kLegendLeft && x + words > kLegendRight) {
            x = kLegendLeft;
            y += kLegendRow;
        }
        // The swatch is a solid line half a row thick across the row's middle.
        out.DrawLine(x, y + kLegendRow / 2.0f, x + kLegendSwatch, y + kLegendRow / 2.0f, kLegendRow / 2.0f, color,
                     kSolid);
        out.DrawText(name, x + kLegendSwatch + kLegendNameGap, y, color);
        // An entry advances at least one column. Example: a name 150 wide gives an entry of
        // 12+4+150 = 166, so the next one starts 176 further right.
        x += std::max(kLegendColumn, words + kLegendEntryGap);
    }
}
