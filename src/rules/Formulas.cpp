// Formulas -- the game-wide rules arithmetic that needs no record class: experience, hit chance, money, prices, trade routes.
#include "rules/Formulas.h"

#include "core/ColorCode.h"
#include "core/DebugSystem.h"
#include "core/EngineEnums.h"
#include "core/MathUtil.h"
#include "core/StringUtil.h"
#include "core/TimeStamp.h"
#include "rules/GameData.h"
#include "rules/GameSystemTuning.h"
#include "rules/IntArray.h"

#include <algorithm>
#include <cmath>

namespace {

// Repeated single-precision products, as the curve is defined; the count is bounded so that a
// wild level cannot stall the caller.
float RepeatedProduct(float factor, int64_t times)
{
    // The product starts at 1, so a count of 0 or less leaves the factor unapplied. Example:
    // RepeatedProduct(2, 3) is 8 and RepeatedProduct(2, 0) is 1. The count is capped at
    // kLevelLimit on every pass of the loop.
    float product = 1.0f;
    for (int64_t i = 0; i < std::min<int64_t>(times, kLevelLimit); ++i)
        product *= factor;
    return product;
}

// Returns a pointer into the tuning's own route table, valid only as long as that tuning is. A
// kind outside the table prints an error line and gives null, and both callers turn that null into
// 0.
const TradeRouteTuning* FindRoute(const GameSystemTuning& tuning, int32_t kind)
{
    if (kind >= 0 && kind < TradeRouteType::kCount)
        return &tuning.tradeRoutes[static_cast<size_t>(kind)];
    DebugSystem::Print(kPrintError, "Trade route kind %d outside 0..%d\n", kind, TradeRouteType::kCount - 1);
    return nullptr;
}

} // namespace

// Example: MinDamage 10, MaxDamage 20 and AttackSpeed 1500 give 30 / (2 x 1500 / 1000) = 30 / 3 =
// 10 per second. Because of the early return below, the result is never negative.
float GetDamagePerSecond(const IntArray& stats)
{
    int32_t low = stats.Get(CharacterStat::MinDamage);
    int32_t high = stats.Get(CharacterStat::MaxDamage);
    int32_t speed = stats.Get(CharacterStat::AttackSpeed);
    if (low < 1 || high < 1 || speed <= 0)
        return 0.0f;
    return (static_cast<float>(low) + static_cast<float>(high)) / (2.0f * static_cast<float>(speed) / 1000.0f);
}

// Below the largest int32, so that the conversion cannot overflow.
constexpr float kMaxDpsHundredths = 2.0e9f;

// Converting a float past the int32 range to an integer is undefined, so the product is capped
// before the cast. Example: 10 damage per second gives 1000.
int32_t GetDpsHundredths(const IntArray& stats)
{
    return static_cast<int32_t>(std::min(GetDamagePerSecond(stats) * 100.0f, kMaxDpsHundredths));
}

int32_t ClampLevel(int32_t level)
{
    // Before the game data exists there is no tuning to read, so kLevelLimit bounds the level
    // instead. A negative level becomes 0.
    return std::clamp(level, 0, gGameData ? gGameData->GetTuning().maxLevel : kLevelLimit);
}

int32_t AddPerLevel(int32_t base, int32_t perLevel, int32_t steps)
{
    // Each operand is widened before the multiply. Example: perLevel 1,000,000 x steps 5,000 is
    // 5e9, which is clamped to INT32_MAX instead of wrapping.
    int64_t sum = int64_t{base} + int64_t{perLevel} * int64_t{steps};
    return static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

std::string FormatMoney(int32_t copper)
{
    int32_t gold = 0, silver = 0, rest = 0;
    // Copper of 0 or less leaves all three parts at 0, so only the copper part is written.
    // Example: 123456 gives gold 12, silver (1234 % 100) 34 and copper 56.
    if (copper > 0) {
        gold = copper / 10000;
        silver = (copper / 100) % 100;
        rest = copper % 100;
    }
    const std::string normal = MakeColorCode(kNormalTextColor);
    std::string text;
    // Room for all three parts of the largest amount, each written straight in: a worth on screen
    // is written again every frame, and a part joined apart is one allocation more.
    text.reserve(64);
    // Each part gets its own colour code and is followed by the normal colour, so text after an
    // amount is not tinted.
    auto part = [&text, &normal](int32_t color, const std::string& amount) {
        text += MakeColorCode(color);
        text += amount;
        text += normal;
    };
    if (gold >= 1)
        part(kGoldColor, StringFormat("%d$$GP$$ ", gold));
    // Silver is written whenever gold is, even at 0. Example: 10005 copper gives 1 gold, 0 silver
    // and 5 copper, all three shown.
    if (gold >= 1 || silver >= 1)
        part(kSilverColor, StringFormat("%d$$SP$$ ", silver));
    part(kCopperColor, StringFormat("%d$$CP$$", rest));
    return text;
}

int32_t XpNeededForLevel(const GameSystemTuning& tuning, int32_t level)
{
    // A table of fewer than two entries has no slot for level 1, so every level then needs 0
    // points.
    if (tuning.xpNeeded.size() < 2)
        return 0;
    // Slot 0 is never read here. Any level below 1 reads level 1, and a level past the table reads
    // the last slot.
    int32_t last = static_cast<int32_t>(tuning.xpNeeded.size()) - 1;
    return tuning.xpNeeded[static_cast<size_t>(std::clamp(level, 1, last))];
}

int32_t GetLevelForAmount(const GameSystemTuning& tuning, int32_t amount)
{
    // The running threshold is the sum of the per-level needs, kept in 64 bits so a long curve
    // cannot wrap. Example: with needs 100, 150 and 200, amount 100 stays at level 1 (it is not
    // above 100), 101 reaches level 2 (the threshold becomes 250) and 251 reaches level 3.
    int32_t level = 1;
    int64_t threshold = XpNeededForLevel(tuning, 1);
    while (level < tuning.maxLevel && amount > threshold) {
        ++level;
        threshold += XpNeededForLevel(tuning, level);
    }
    return level;
}

float LevelDifferenceXpFactor(const GameSystemTuning& tuning, int32_t a, int32_t b)
{
    // Equal levels skip pow, so the factor is exactly 1 whatever the tuning holds.
    if (a == b)
        return 1.0f;
    // pow, not a loop: a level difference read from a save may be in the billions.
    double base = a > b ? tuning.xpMultPerLevelAbove : tuning.xpMultPerLevelBelow;
    double factor = std::pow(base, std::abs(static_cast<double>(a) - static_cast<double>(b)));
    // std::clamp passes a NaN through unchanged, so a NaN factor, for example from a NaN tuning
    // value, is turned into 0 here.
    if (std::isnan(factor))
        return 0.0f;
    // A pow result that overflows to infinity is held to kMaxLevelDifferenceXpFactor. Example:
    // base 1.1 and a difference of 3 give about 1.331.
    return static_cast<float>(std::clamp(factor, 0.0, static_cast<double>(kMaxLevelDifferenceXpFactor)));
}

float LevelDifferenceFactor(int32_t attack, int32_t defense)
{
    // Both levels 0 would divide 0 by 0: no defense means a sure hit.
    if (defense <= 0)
        return 1.0f;
    // Worked in 64 bits because attack x 3 can exceed int32. Example: attack 10 gives A = 15.
    // Against defense 10 the result is 1 - 0.5 x 10 / 15, about 0.667. Against defense 30 it is
    // 0.5 x 15 / 30 = 0.25. A negative attack gives a negative share, which the clamp turns into
    // 0.
    int64_t scaled = int64_t{attack} * 3 / 2;  // attack x 1.5 truncated toward 0
    float factor = scaled >= defense ? 1.0f - 0.5f * static_cast<float>(defense) / static_cast<float>(scaled)
                                     : 0.5f * static_cast<float>(scaled) / static_cast<float>(defense);
    return std::clamp(factor, 0.0f, 1.0f);
}

float ResistanceAbsorbFraction(const GameSystemTuning& tuning, int32_t resistance, int32_t level)
{
    // level - 1 is taken in 64 bits so that INT32_MIN does not overflow. Example: base 10, per
    // level 5 and level 3 give a typical hit of 20.
    float typical = tuning.typicalDamageBase + static_cast<float>(int64_t{level} - 1) * tuning.typicalDamagePerLevel;
    // Written as a negated comparison so that a NaN typical damage also takes the early return.
    if (!(typical > 0.0f))
        return 1.0f;
    // Example: multiplier 1, resistance 10 and min absorb percent 0.5 give 10 x 1.5 x 0.5 = 7.5
    // absorbed. Against a typical hit of 20 that is a fraction of 0.375.
    float absorbed = tuning.resistanceAbsorbMultiplier * static_cast<float>(resistance) *
                     (tuning.resistanceMinAbsorbPercent + 1.0f) * 0.5f;
    if (absorbed >= typical)
        return 1.0f;
    // A negative resistance gives a negative absorbed amount, which is raised to 0.
    return std::max(absorbed / typical, 0.0f);
}

int32_t GetSkillPointMoney(const GameSystemTuning& tuning, int32_t points)
{
    return FloorToInt(tuning.moneyPerSkillPoint * static_cast<float>(points));
}

float GetSellPercent(const GameSystemTuning& tuning, int32_t value)
{
    // A bound of 0 or less would divide by zero below, so it returns the minimum percent directly.
    // Example: MinSellPercent 10, MaxSellPercent 50, bound 1000 and value 250 give 50 - 40 x 0.25
    // = 40.
    if (value >= tuning.minSellPercentPrice || tuning.minSellPercentPrice <= 0)
        return tuning.minSellPercent;
    float share = static_cast<float>(value) / static_cast<float>(tuning.minSellPercentPrice);
    return tuning.maxSellPercent - (tuning.maxSellPercent - tuning.minSellPercent) * share;
}

float LerpByLevel(const GameSystemTuning& tuning, int32_t level)
{
    // A level count of 0 or less would divide by zero, so the end value is returned.
    if (tuning.sellFractionLevels <= 0)
        return tuning.sellFractionEnd;
    // Example: start 0.2, end 0.6 and count 10 give t = 0.5 at level 5, so 0.4. At level 20, t is
    // clamped to 1, giving 0.6.
    float t = std::clamp(static_cast<float>(level) / static_cast<float>(tuning.sellFractionLevels), 0.0f, 1.0f);
    return tuning.sellFractionStart + (tuning.sellFractionEnd - tuning.sellFractionStart) * t;
}

int32_t GetTradeRouteIncome(const GameSystemTuning& tuning, int32_t kind, const TimeStamp& elapsed, int32_t base)
{
    const TradeRouteTuning* route = FindRoute(tuning, kind);
    if (!route)
        return 0;
    // Income grows linearly from start by increasePerHour for each 3600 seconds. It is capped at
    // maxPercent x base, and adding 0.5 before the floor rounds to the nearest whole. Example:
    // start 0, 5 per hour and 4 hours give 20; with maxPercent 0.1 and base 100 the cap makes it
    // 10.
    float grown = route->start + elapsed.GetTotalSeconds() * route->increasePerHour / 3600.0f;
    return FloorToInt(std::min(grown, route->maxPercent * static_cast<float>(base)) + 0.5f);
}

int32_t GetTradeRouteStartingLoss(const GameSystemTuning& tuning, int32_t kind)
{
    const TradeRouteTuning* route = FindRoute(tuning, kind);
    // Both divisors come from the data. A route that starts in profit follows the same
    // formula: its start enters squared, so the figure stays positive.
    if (!route || route->increasePerHour <= 0.0f || tuning.taxPeriod <= 0.0f)
        return 0;
    // Example: start -10, increase 5 per hour and TaxPeriod 600 give S = 10 and 0.5 x 10 x (10 /
    // 5) x (3600 / 600) = 60.
    float loss = -route->start;
    return CeilToInt(0.5f * loss * (loss / route->increasePerHour) * (3600.0f / tuning.taxPeriod));
}

int32_t GetMinComparisonInfluence(const GameSystemTuning& tuning, int32_t level, int32_t numKills)
{
    float factor = 1.0f;
    // Level 1 keeps the factor at 1. The 64-bit widening keeps level - 1 and 1 - level from
    // overflowing at the int32 ends. Example: HardGoalEachLevel 2, level 3 and 5 kills give 100 x
    // 4 x 5 = 2000.
    if (level > 1)
        factor = RepeatedProduct(tuning.hardGoalEachLevel, int64_t{level} - 1);
    else if (level < 1)
        factor = RepeatedProduct(tuning.easyGoalEachLevel, 1 - int64_t{level});
    return FloorToInt(100.0f * factor * static_cast<float>(numKills));
}

float GetAdventureThreshold(const AdventureThresholdValues& values, int32_t otherLeaderLevel, int32_t ownLeaderLevel)
{
    // The difference is taken in 64 bits before the float conversion. Example: relation 50 and
    // changeHigherLevel 5, with the other leader 3 levels above, give 65. With changeLowerLevel -5
    // and the other leader 3 levels below, the result is 35, unless the minimum is higher.
    float difference = static_cast<float>(int64_t{otherLeaderLevel} - ownLeaderLevel);
    float threshold = values.relation;
    if (difference > 0.0f)
        threshold += difference * values.changeHigherLevel;
    else if (difference < 0.0f)
        threshold += -difference * values.changeLowerLevel;
    return std::max(threshold, values.minimum);
}
