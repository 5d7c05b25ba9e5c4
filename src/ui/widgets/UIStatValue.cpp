// UIStatValue -- one number of the game state (a character, fun or covenant stat, a record, health or power) shown as text with a detailed tooltip.
#include "ui/widgets/UIStatValue.h"

#include "client/SavedMonsterText.h"
#include "core/ColorSystem.h"
#include "core/EnumTable.h"
#include "core/LocSystem.h"
#include "core/StringUtil.h"
#include "core/TextParser.h"
#include "core/TimeStamp.h"
#include "rules/CharacterClass.h"
#include "rules/Formulas.h"
#include "rules/GameData.h"
#include "rules/IntArray.h"
#include "ui/UISystem.h"
#include "ui/UiGameView.h"

#include <cmath>

namespace {

// The colour code that returns to the colour before.
constexpr int32_t kStatValuePopColor = 145;
// The player's five attributes sit at stat indexes 5 to 9; subtracting the first gives 0 to 4, the
// index used for the base value, the skills' bonus and the game data's cap.
constexpr int32_t kStatValueFirstAttribute = 5;
constexpr int32_t kStatValueLastAttribute = 9;
constexpr int32_t kStatValueMinDamage = 88;
constexpr int32_t kStatValuePower = 80;
constexpr int32_t kStatValueCovenantMoney = 10;

// The table a stat type's names belong to; null for a type outside them.
const char* StatValueTableOf(int32_t type)
{
    // Each global type shares its table with the matching local type, and both covenant types
    // share one, so a "stat" line resolves names the same way for each pair.
    switch (type) {
    case StatType::Normal:
    case StatType::GlobalNormal: return "CharacterStat";
    case StatType::Fun:
    case StatType::GlobalFun: return "CharacterFunStat";
    case StatType::Covenant:
    case StatType::PlayerCovenant: return "CovenantStat";
    case StatType::CovenantFun: return "CovenantFunStat";
    case StatType::GlobalOther:
    case StatType::Other: return "StatOtherIndex";
    default: return nullptr;
    }
}

// A stat the view does not hold reads 0.
template <typename Getter> int32_t StatValueRead(Getter getter)
{
    // The value starts at 0 and is used only on success, so a getter that fails after writing
    // still yields 0.
    int32_t value = 0;
    return getter(value) ? value : 0;
}

} // namespace

UIStatValue::~UIStatValue() = default;

// ---- Values ----

int32_t UIStatValue::GetValue(int32_t offset) const
{
    // An index outside the stat lists (none given, or the second of two stats past the last)
    // reads 0 rather than whatever lies beyond.
    if (statIndex < 0)
        return 0;
    // The offset reads a neighbouring stat in the same list: the time and monster conversions pass
    // 1 to get the stat after `statIndex` as their second part.
    return ReadStat(statIndex + offset);
}

int32_t UIStatValue::GetSecondValue() const
{
    return secondStatIndex < 0 ? 0 : ReadStat(secondStatIndex);
}

// The order of tests decides the source: the local player's view serves every type, a selected
// recruit only Normal stats and the Other damage-per-second, and any other entity only Other
// stats, with the covenant ones tried first.
int32_t UIStatValue::ReadStat(int32_t index) const
{
    if (!gUISystem)
        return 0;
    if (entityType == UIEntity::PlayerClient)
        return ReadPlayerStat(index);
    bool recruitReading = statType == StatType::Normal || (statType == StatType::Other && index == StatOtherIndex::Dps);
    if (entityType == UIEntity::SelectedRecruit && recruitReading)
        return ReadRecruitStat(index);
    if (statType != StatType::Other)
        return 0;
    const UiGameView& view = gUISystem->GetGameView();
    UiCovenantFacts covenant;
    if (GetCovenant(covenant)) {
        switch (index) {
        case StatOtherIndex::CovenantHealth: return covenant.homeHealth;
        case StatOtherIndex::CovenantMaxHealth: return covenant.maxHomeHealth;
        case StatOtherIndex::CovenantPower: return covenant.strength;
        // The maximum is the strength of the covenant at power rank 0, so a covenant's power bar
        // reads against the strongest covenant rather than a fixed cap.
        case StatOtherIndex::CovenantMaxPower: {
            UiCovenantFacts strongest;
            return view.GetCovenant(view.GetCovenantByPower(0), strongest) ? strongest.strength : 0;
        }
        default: break;
        }
    }
    // Indexes the covenant switch does not take, or a widget with no covenant, fall through to the
    // entity's own health, power and timed-event values.
    return ReadEntityStat(index);
}

int32_t UIStatValue::ReadPlayerStat(int32_t index) const
{
    const UiGameView& view = gUISystem->GetGameView();
    switch (statType) {
    case StatType::Normal: return StatValueRead([&](int32_t& v) { return view.GetPlayerStat(index, v); });
    case StatType::Fun: return StatValueRead([&](int32_t& v) { return view.GetPlayerFunStat(index, v); });
    case StatType::PlayerCovenant:
        return StatValueRead([&](int32_t& v) { return view.GetCovenantStat(view.GetPlayerCovenantIndex(), index, v); });
    case StatType::CovenantFun:
        return StatValueRead(
            [&](int32_t& v) { return view.GetCovenantFunStat(view.GetPlayerCovenantIndex(), index, v); });
    case StatType::Covenant:
        return StatValueRead([&](int32_t& v) { return view.GetCovenantStat(covenantNumber, index, v); });
    case StatType::GlobalNormal:
    case StatType::GlobalFun:
    // Global stats read the best value recorded for the index rather than the player's own.
    case StatType::GlobalOther: return view.GetGlobalStatBest(statType, index);
    case StatType::Other: break;
    default: return 0;
    }
    UiEntityFacts player;
    if (!view.HasLocalPlayer() || !view.GetEntity(view.GetPlayerEntityNumber(), player))
        return 0;
    switch (index) {
    case StatOtherIndex::Health: return player.health;
    case StatOtherIndex::MaxHealth: return player.maxHealth;
    // The timed event is a float kept as hundredths, truncated: 2.567 reads 256.
    case StatOtherIndex::TimedEvent: return static_cast<int32_t>(player.timedEvent * 100.0f);
    case StatOtherIndex::MaxTimedEvent: return static_cast<int32_t>(player.maxTimedEvent * 100.0f);
    // Other indexes the entity facts do not hold come from the player's computed values.
    default: return view.GetPlayerComputedValue(index);
    }
}

int32_t UIStatValue::ReadRecruitStat(int32_t index) const
{
    const IntArray* stats = gUISystem->GetGameView().GetSelectedRecruitStats();
    if (!stats)
        return 0;
    // Only Normal and the Other damage-per-second reach here, so any non-Normal type means the
    // damage rate, in hundredths.
    return statType == StatType::Normal ? stats->Get(index) : GetDpsHundredths(*stats);
}

int32_t UIStatValue::ReadEntityStat(int32_t index) const
{
    UiEntityFacts entity;
    if (!GetEntity(entity))
        return 0;
    switch (index) {
    case StatOtherIndex::Health: return entity.health;
    case StatOtherIndex::MaxHealth: return entity.maxHealth;
    case StatOtherIndex::Power: return entity.power;
    case StatOtherIndex::MaxPower: return entity.maxPower;
    case StatOtherIndex::TimedEvent: return static_cast<int32_t>(entity.timedEvent * 100.0f);
    case StatOtherIndex::MaxTimedEvent: return static_cast<int32_t>(entity.maxTimedEvent * 100.0f);
    default: return 0;
    }
}

// ---- Tests ----

bool UIStatValue::IsMaxed() const
{
    // A widget with no second stat is never maxed; with one, 100 of 100 or anything above the
    // second stat counts as maxed.
    return secondStatIndex != -1 && GetValue() >= GetSecondValue();
}

bool UIStatValue::IsPlayerAttribute() const
{
    return entityType == UIEntity::PlayerClient && statType == StatType::Normal &&
           statIndex >= kStatValueFirstAttribute && statIndex <= kStatValueLastAttribute;
}

int32_t UIStatValue::GetBaseAttribute() const
{
    int32_t base = 0;
    // The base of attribute stat 7 is the player stat at index 2.
    return gUISystem && gUISystem->GetGameView().GetPlayerStat(statIndex - kStatValueFirstAttribute, base) ? base : 0;
}

int32_t UIStatValue::GetAttributeTarget() const
{
    // The target is base plus the skills' bonus: base 20 and bonus 3 give 23, so a current value
    // of 25 tests as increased and 21 as decreased.
    return GetBaseAttribute() + gUISystem->GetGameView().GetSkillAttributeBonus(statIndex - kStatValueFirstAttribute);
}

bool UIStatValue::IsIncreased() const
{
    return IsPlayerAttribute() && GetValue() > GetAttributeTarget();
}

bool UIStatValue::IsDecreased() const
{
    return IsPlayerAttribute() && GetValue() < GetAttributeTarget();
}

bool UIStatValue::IsBaseMaxed() const
{
    // No cap test runs until the client knows the shown entity's class.
    if (!IsPlayerAttribute() || !gUISystem->GetGameView().GetEntityClass(GetEntityNumber()) || !gGameData)
        return false;
    // A cap of 0 is the game data's "no cap".
    int32_t cap = gGameData->GetAttributeCap(statIndex - kStatValueFirstAttribute);
    return cap > 0 && GetBaseAttribute() >= cap;
}

// ---- Texts ----

std::string UIStatValue::FormatConvertedValue() const
{
    int32_t value = GetValue();
    switch (conversionType) {
    case StatConversionType::Money:
    case StatConversionType::MoneyShort: return FormatMoney(value);
    case StatConversionType::CovenantMoney: return StringFormat("%d $$Crystals$$", value);
    // Hundredths shown with one decimal: 1234 reads "12.3".
    case StatConversionType::Float: return StringFormat("%.1f", static_cast<float>(value) / 100.0f);
    // The stat after `statIndex` is passed first and the stat itself second.
    case StatConversionType::TimeInTwoStats: return FormatDurationShort(GetValue(1), value);
    case StatConversionType::MonsterType:
    case StatConversionType::MonsterTypeAtPlayerLevel:
        return SavedMonsterText(value, GetValue(1), conversionType == StatConversionType::MonsterTypeAtPlayerLevel);
    case StatConversionType::Percent: {
        int32_t whole = GetSecondValue();
        // The second stat is the whole: 30 of 120 reads "25%"; a whole of 0 or less reads "0%"
        // instead of dividing by zero.
        float share = whole > 0 ? static_cast<float>(value) / static_cast<float>(whole) * 100.0f : 0.0f;
        return StringFormat("%.0f%%", share);
    }
    case StatConversionType::Level: return StringFormat("$$LevelAbrev$$ %d", value);
    case StatConversionType::LargeNumber: return FormatThousands(value);
    default: return {};
    }
}

std::string UIStatValue::BuildValueText(bool withMaxedSuffix) const
{
    std::string text;
    // Only one colour is applied, with maxed taking precedence over increased, and increased over
    // decreased.
    if (maxedColor != 0 && IsMaxed())
        text = ColorSystem::MakeColorCode(maxedColor);
    else if (increasedColor != 0 && IsIncreased())
        text = ColorSystem::MakeColorCode(increasedColor);
    else if (decreasedColor != 0 && IsDecreased())
        text = ColorSystem::MakeColorCode(decreasedColor);
    bool coloured = !text.empty();
    // With a name shown, the tooltip's plain call yields only the name, wrapped in $$ markers; the
    // call asking for the suffix always yields the value.
    if (showName && !withMaxedSuffix) {
        text += "$$" + statName + "$$";
    } else {
        if (showStringValue)
            text += GetRecordHolderText();
        else if (conversionType != StatConversionType::None && !coloured)
            // Taken over whole rather than copied: a worth on screen is built every frame.
            text = FormatConvertedValue();
        else if (conversionType != StatConversionType::None)
            text += FormatConvertedValue();
        else if (secondStatIndex != -1)
            text += StringFormat("%d %s %d", GetValue(), divider.c_str(), GetSecondValue());
        else
            text += StringFormat("%d", GetValue());
        if (withMaxedSuffix && IsMaxed())
            text += " (maxed)";
    }
    // The closing code goes out only when a colour was opened, so an uncoloured value leaves the
    // surrounding text's colour alone.
    if (coloured)
        text += ColorSystem::MakeColorCode(kStatValuePopColor);
    return text;
}

std::string UIStatValue::BuildBaseValueText() const
{
    bool maxed = IsBaseMaxed();
    // " (maxed)" follows whenever the base is at its cap; the colour is added only when a maxed
    // colour is set.
    bool coloured = maxedColor != 0 && maxed;
    std::string text = coloured ? ColorSystem::MakeColorCode(maxedColor) : std::string();
    text += StringFormat("%d", GetBaseAttribute());
    if (maxed)
        text += " (maxed)";
    if (coloured)
        text += ColorSystem::MakeColorCode(kStatValuePopColor);
    return text;
}

std::string UIStatValue::GetRecordHolderText() const
{
    bool global = statType == StatType::GlobalNormal || statType == StatType::GlobalFun ||
                  statType == StatType::GlobalOther;
    // Non-global types and a widget with no stat give an empty holder name.
    if (!global || !gUISystem || statIndex < 0)
        return {};
    return gUISystem->GetGameView().GetGlobalStatHolder(statType, statIndex);
}

// ---- Drawing and the tooltip ----

void UIStatValue::Draw()
{
    // The text is rebuilt before each draw, and `showStat` false draws an empty text.
    text = showStat ? BuildValueText(false) : std::string();
    StringExpandNewlines(text);
    UIWidget::Draw();
}

// The lines an attribute of value k gives, by the class's rates.
std::string UIStatValue::BuildAttributeLines(const CharacterClass& rates, int32_t k) const
{
    auto value = static_cast<float>(k);
    const char* power = rates.powerName.c_str();
    switch (statIndex) {
    case kStatValueFirstAttribute:
        // By the strength rate: a rate of 0.01 at value 20 gives "+20.0%".
        return StringFormat("  +%.1f%% $$Damage$$\n\n", value * rates.damageMultPerStr * 100.0f);
    case kStatValueFirstAttribute + 1:
        // Both dexterity figures are floored: a rate of 0.5 at 15 gives +7.
        return StringFormat("  +%d $$Defense$$\n", static_cast<int32_t>(std::floor(rates.defensePerDex * value))) +
               StringFormat("  +%d $$Attack$$\n\n", static_cast<int32_t>(std::floor(rates.attackPerDex * value)));
    case kStatValueFirstAttribute + 2:
        return StringFormat("  +%.1f $$Health$$\n\n", rates.healthPerVit * value);
    case kStatValueFirstAttribute + 3: {
        // The power gain is integer rate times value; the regeneration line appears only for a
        // positive rate and adds the class's base regeneration.
        std::string lines = StringFormat("  +%d %s\n", rates.powerPerInt * k, power);
        if (rates.powerRegenPerInt > 0.0f)
            lines += StringFormat("  +%.2f %s $$RegenEverySecond$$\n",
                                    rates.powerRegenPerInt * value + rates.basePowerRegen, power);
        return lines + StringFormat("  +%.1f%% $$CriticalHitSpellChance$$\n\n", rates.criticalPerInt * value);
    }
    // The last attribute, index 9: its regeneration and power lines appear only when they add
    // something, the resistance line always.
    default: {
        std::string lines;
        if (rates.powerRegenPerSpr > 0.0f)
            lines += StringFormat("  +%.1f %s $$RegenEverySecond$$\n",
                                    rates.powerRegenPerSpr * value + rates.basePowerRegen, power);
        lines += StringFormat("  +%.1f $$ToElementalResistances$$\n", rates.resistancePerSpr * value);
        if (rates.powerPerSpr * k != 0)
            lines += StringFormat("  +%d %s\n", rates.powerPerSpr * k, power);
        // Every block ends in a blank line, so the current and next-point blocks stand apart in
        // the tooltip.
        return lines + "\n";
    }
    }
}

std::string UIStatValue::BuildTooltip() const
{
    // The default tooltip is the stat's name over its value; the branches below replace it for the
    // power stat, the attributes, damage and covenant money.
    std::string tooltip = "$$" + statName + "$$\n" + BuildValueText(false);
    // The rates are those of the class of the entity shown, as the client knows it.
    const CharacterClass* rates = gUISystem ? gUISystem->GetGameView().GetEntityClass(GetEntityNumber()) : nullptr;
    if (statType == StatType::Normal) {
        std::string header = highlightText.empty() ? "$$" + statName + "$$\n\n" : highlightText + "\n\n";
        if (statIndex == kStatValuePower && rates) {
            // Power is titled with the class's own name for power rather than the stat's name.
            tooltip = rates->powerName + "\n" + BuildValueText(false);
        } else if (statIndex >= kStatValueFirstAttribute && statIndex <= kStatValueLastAttribute) {
            tooltip = header + "$$BaseAmount$$: " + BuildBaseValueText() + "\n" + "$$CurrentAmount$$: " +
                      BuildValueText(true) + "\n";
            // The class's figures show twice: at the current value and at one point more, e.g. at
            // 20 and then "at 21".
            int32_t k = GetValue();
            if (rates)
                tooltip += BuildAttributeLines(*rates, k) +
                           StringFormat("$$StatAt$$ %d $$%s$$:\n", k + 1, statName.c_str()) +
                           BuildAttributeLines(*rates, k + 1);
            tooltip += BuildBonusSkillLine();
        } else if (statIndex == kStatValueMinDamage) {
            // The minimum-damage stat pairs with its second stat, as in "4 - 9".
            tooltip = "$$Damage$$\n\n" + StringFormat("%d %s %d $$DamagePerSuccessulHit$$", GetValue(),
                                                        divider.c_str(), GetSecondValue());
        }
    } else if (statType == StatType::Covenant && statIndex == kStatValueCovenantMoney) {
        tooltip = "$$Money$$\n\n" + StringFormat("%d $$Crystals$$", GetValue());
    }
    // The figure tooltips may replace the text for their own stats; highlight text and its source
    // are added after, whatever branch ran.
    BuildFigureTooltip(tooltip);
    if (!highlightText.empty())
        tooltip += highlightText;
    if (HasHighlightTextSource())
        tooltip += BuildText(highlightTextSource);
    return tooltip;
}

bool UIStatValue::GetHelpText(int32_t x, int32_t y, std::string& out, std::string& title)
{
    // A redirect hands the tooltip to the widget at that path; skipping itself keeps the call from
    // recursing into this widget, and a target with no text falls back to this widget's own
    // tooltip.
    if (!highlightRedirect.empty() && gUISystem) {
        UIWidget* target = gUISystem->FindWidgetByPath(highlightRedirect);
        if (target && target != this && target->GetHelpText(x, y, out, title))
            return true;
    }
    if (!gUISystem || !gUISystem->GetGameView().HasLocalPlayer())
        return false;
    if (statType == StatType::Normal) {
        UiEntityFacts entity;
        // Normal stats need an entity with a known class, since their tooltip lines come from the
        // class's rates.
        if (!GetEntity(entity) || !entity.hasClass)
            return false;
    }
    // Only `out` is filled; `title` is left as the caller passed it.
    out = BuildTooltip();
    return true;
}

// ---- Layout and copies ----

bool UIStatValue::ReadStatKeyword(const std::string& key, TextParser& parser)
{
    if (StringEqualsNoCase(key, "stat")) {
        // A "stat" line reads three strings: the type, the stat's name and an optional second
        // stat's name.
        std::string typeName = parser.ReadString(false);
        statName = parser.ReadString(false);
        std::string secondName = parser.ReadString(false);
        statType = EnumTable::LookupIn("StatType", typeName);
        // A type outside the name tables leaves both indexes as they were.
        if (const char* table = StatValueTableOf(statType)) {
            statIndex = EnumTable::LookupIn(table, statName);
            // An empty second name clears the second stat, which turns off the "value divider
            // second" form and the maxed test.
            secondStatIndex = secondName.empty() ? -1 : EnumTable::LookupIn(table, secondName);
        }
    } else if (StringEqualsNoCase(key, "showName")) {
        // This keyword takes an integer, any nonzero meaning true, while the other flags read as
        // booleans.
        showName = parser.GetInt(false) != 0;
    } else if (StringEqualsNoCase(key, "divider")) {
        divider = parser.ReadString(false);
    } else if (StringEqualsNoCase(key, "conversionType")) {
        conversionType = EnumTable::LookupIn("StatConversionType", parser.ReadString(false));
    } else if (StringEqualsNoCase(key, "showStringValue")) {
        showStringValue = parser.GetBool(false);
    } else if (StringEqualsNoCase(key, "showStat")) {
        showStat = parser.GetBool(false);
    } else if (StringEqualsNoCase(key, "maxedColor")) {
        // Colours are looked up by name in the colour table; a colour of 0 turns its test off in
        // the value text.
        maxedColor = EnumTable::LookupIn("ColorType", parser.ReadString(false));
    } else if (StringEqualsNoCase(key, "increasedColor")) {
        increasedColor = EnumTable::LookupIn("ColorType", parser.ReadString(false));
    } else if (StringEqualsNoCase(key, "decreasedColor")) {
        decreasedColor = EnumTable::LookupIn("ColorType", parser.ReadString(false));
    } else {
        return false;
    }
    return true;
}

bool UIStatValue::ReadProperty(const std::string& key, TextParser& parser)
{
    if (ReadStatKeyword(key, parser))
        return false;
    // Keys this class does not know go to the base widget.
    return UIWidget::ReadProperty(key, parser);
}

void UIStatValue::CopyFrom(const UIWidget& source)
{
    UIWidget::CopyFrom(source);
    // A source of another widget kind copies only the base layout; copying onto itself is skipped
    // after the base copy.
    const auto* other = dynamic_cast<const UIStatValue*>(&source);
    if (!other || other == this)
        return;
    statName = other->statName;
    divider = other->divider;
    showName = other->showName;
    showStringValue = other->showStringValue;
    statType = other->statType;
    statIndex = other->statIndex;
    secondStatIndex = other->secondStatIndex;
    covenantNumber = other->covenantNumber;
    conversionType = other->conversionType;
    showStat = other->showStat;
    maxedColor = other->maxedColor;
    increasedColor = other->increasedColor;
    decreasedColor = other->decreasedColor;
}
