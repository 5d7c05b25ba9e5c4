// StatusEffectBase -- the part of a status effect that host and client share: its definition scaled to its level, its stacking, strength and worth, and its description text.
#include "rules/statuseffects/StatusEffectBase.h"

#include "core/Database.h"
#include "core/DatabaseEntry.h"
#include "core/EngineEnums.h"
#include "core/LocSystem.h"
#include "core/ScratchList.h"
#include "core/StringUtil.h"
#include "core/TimeStamp.h"
#include "rules/CharacterClass.h"
#include "rules/Formulas.h"
#include "rules/GameData.h"

#include <cmath>
#include <type_traits>

namespace {

// Durations in tooltips count as whole within five hundredths.
constexpr float kStatusEffectDurationPrecision = 0.05f;

// Gives no entry when the database is absent or the name is empty, so a record without the link
// field yields a null link rather than a lookup.
const DatabaseEntry* FindStatusEffectEntry(std::string_view name)
{
    return gDatabase && !name.empty() ? gDatabase->FindEntryByName(name) : nullptr;
}

std::string DurationText(float seconds)
{
    return FormatSeconds(seconds, DurationStyle::Words, kStatusEffectDurationPrecision);
}

std::string StatKey(const char* prefix, int32_t stat)
{
    // Builds a record key such as "StatChange" followed by the stat's name; the name is asked for
    // with false, while the tooltip code below asks for it with true.
    return prefix + GetCharacterStatName(stat, false);
}

std::string DynamicKey(const char* prefix, int32_t stat)
{
    return prefix + GetDynamicStatName(stat, false);
}

// The keys of the per-stat, per-dynamic-stat and per-damage-type tables, spelt once: an effect
// is loaded every time one is applied, and spelling some 350 keys anew each time costs more
// than the rest of the load.
struct StatusEffectKeyTables {
    // Each vector is indexed by stat, dynamic stat or damage type number, in the order
    // StatusEffectKeys fills it.
    std::vector<std::string> statChange, statMult;
    std::vector<std::string> dynamicChange, dynamicMult, defendingChange, defendingMult;
    std::vector<std::string> extraMin, extraMax, damageMult;
};

// Built once, on the first call, as a function-local static, which the language initialises only
// once even under concurrent first calls; every later call returns the same tables.
const StatusEffectKeyTables& StatusEffectKeys()
{
    static const StatusEffectKeyTables keys = [] {
        StatusEffectKeyTables made;
        // Entries are pushed in index order, so element i of each vector is the key for stat i, as
        // ReadStatTables and ReadCombatValues read them.
        for (int32_t i = 0; i < kStatKeyCount; ++i) {
            made.statChange.push_back(StatKey("StatChange", i));
            made.statMult.push_back(StatKey("StatMult", i));
        }
        for (int32_t j = 0; j < DynamicStat::kCount; ++j) {
            made.dynamicChange.push_back(DynamicKey("DynamicStatChange", j));
            made.dynamicMult.push_back(DynamicKey("DynamicStatMult", j));
            made.defendingChange.push_back(DynamicKey("DefendingDynamicStatChange", j));
            made.defendingMult.push_back(DynamicKey("DefendingDynamicStatMult", j));
        }
        for (int32_t t = 0; t < DamageType::kCount; ++t) {
            made.extraMin.push_back("ExtraMinDamagePercent" + GetDamageTypeName(t));
            made.extraMax.push_back("ExtraMaxDamagePercent" + GetDamageTypeName(t));
            made.damageMult.push_back("DamageMult" + GetDamageTypeName(t));
        }
        return made;
    }();
    return keys;
}

// A field's text as the database holds it, empty without the entry or the field.
std::string_view StatusEffectBaseText(const DatabaseEntry* entry, const char* key)
{
    // The view refers to the database field's own text, so it is empty, not an error, when either
    // the entry or the field is missing.
    const DatabaseField* field = entry ? entry->FindField(key) : nullptr;
    return field ? field->value : std::string_view();
}

} // namespace

int32_t StatMultToThousandths(float value)
{
    // std::lround rounds halves away from zero, so a stored multiplier is the nearest whole number
    // of scale units, with the sign kept.
    return static_cast<int32_t>(std::lround(static_cast<double>(value) * kStatMultScale));
}

float MultiplierPercent(float multiplier)
{
    if (multiplier >= 0.0f)
        return multiplier * 100.0f;
    return (1.0f / (1.0f - multiplier) - 1.0f) * 100.0f;
}

StatusEffectBase::StatusEffectBase() : statChange(kStatKeyCount), statMult(kStatKeyCount)
{
    // Both timers start listed, and timers holds pointers to these two member timers.
    durationTimer.listed = 1;
    tickTimer.listed = 1;
    timers = {&durationTimer, &tickTimer};
}

int32_t StatusEffectBase::GetInt(std::string_view key) const
{
    int32_t own = SimpleData::GetInt(key);
    // Level 1, level 0 or no per-level entry returns the record's own value; only from level 2 on
    // is the per-level increment added, once for each level above the first.
    if (!perLevel || level <= 1)
        return own;
    return AddPerLevel(own, perLevel->GetInt(key), level - 1);
}

float StatusEffectBase::GetFloat(std::string_view key) const
{
    float own = SimpleData::GetFloat(key);
    if (!perLevel || level <= 1)
        return own;
    // Summed in double: own 2.0, per-level 0.5 and level 3 give 2.0 + 0.5 x 2 = 3.0.
    return static_cast<float>(static_cast<double>(own) +
                              static_cast<double>(perLevel->GetFloat(key, 0.0f)) * static_cast<double>(level - 1));
}

void StatusEffectBase::SetDefinition(const DatabaseEntry* definition, int32_t newLevel, SkillUser*)
{
    level = ClampLevel(newLevel);
    SetEntry(definition);
}

void StatusEffectBase::Forget()
{
    // Returns the effect to its constructed state for entry, level, finished and the two timers;
    // the values read from a definition stay until the next Load writes them all.
    entry = nullptr;
    level = 0;
    finished = false;
    durationTimer = RandomTimer{};
    tickTimer = RandomTimer{};
    durationTimer.listed = 1;
    tickTimer.listed = 1;
}

// Every field is written, so loading another definition leaves nothing of the earlier one:
// the stat tables are cleared first rather than added to.
void StatusEffectBase::Load(const DatabaseEntry* newEntry)
{
    entry = newEntry;
    statChange.Clear();
    statMult.Clear();
    // These links are set only when aura or checkSuccess turn out true, so they are cleared here,
    // or a link from the previous definition would survive.
    auraStatusEffect = nullptr;
    successEndEffect = nullptr;
    // The per-level entry has to be found before the reads below, because GetInt and GetFloat
    // scale every value they return by it and the level.
    perLevel = entry ? FindStatusEffectEntry(StatusEffectBaseText(entry, "PerLevel")) : nullptr;
    ReadTimingAndFlags();
    ReadStatTables();
    ReadCombatValues();
    ReadLinksAndSkills();
}

void StatusEffectBase::ReadTimingAndFlags()
{
    auto text = [this](const char* key) { return StatusEffectBaseText(entry, key); };
    name = text("Name");
    desc = text("Desc");
    textureName = text("TextureName");
    healthChange = GetFloat("HealthChange");
    // Stored as a fraction: a record value of 5 becomes 0.05.
    healthChangePercent = GetFloat("HealthChangePercent") / 100.0f;
    damageType = GetDamageTypeByName(text("DamageType"));
    powerChange = GetFloat("PowerChange");
    powerChangePercent = GetFloat("PowerChangePercent") / 100.0f;
    tickTime = GetFloat("TickTime");
    randomizeTickTime = GetFloat("RandomizeTickTime");
    totalTime = GetFloat("TotalTime");
    basicRegen = GetBool("BasicRegen");
    isPublic = GetBool("Public");
    forever = GetBool("Forever");
    mustFocus = GetBool("MustFocus");
    mustPartiallyFocus = GetBool("MustPartiallyFocus");
    mustRemainUnknown = GetBool("MustRemainUnknown");
    mustHaveNoEnemy = GetBool("MustHaveNoEnemy");
    printFailure = GetBool("PrintFailure");
    effectType = GetStatusEffectTypeByName(text("EffectType"));
    combinedStatusEffect = text("CombinedStatusEffect");
    groupName = text("GroupName");
    statusType = GetStatusTypeByName(text("StatusType"));
    removeOnEvent = GetSimpleEventByName(text("RemoveOnEvent"));
    damageOnHit = GetInt("DamageOnHit");
    damageOnHitPercent = GetFloat("DamageOnHitPercent");
    removeOnDeath = GetBool("RemoveOnDeath");
    effectModelName = text("EffectModelName");
    onHitEffectModelName = text("OnHitEffectModelName");
    whenHitEffectModelName = text("WhenHitEffectModelName");
    // Read from the entry directly rather than through GetFloat, so the effect time does not grow
    // with the level, unlike the values around it.
    effectTime = entry ? entry->GetFloat("EffectTime", 0.0f) : 0.0f;
    effectTagName = text("EffectTagName");
    itemSetEffect = GetBool("ItemSetEffect");
}

void StatusEffectBase::ReadStatTables()
{
    const StatusEffectKeyTables& keys = StatusEffectKeys();
    // Keys asked for: {"StatChange", "StatMult"} + CharacterStat[BaseStrength..Lives].
    for (int32_t i = 0; i < kStatKeyCount; ++i) {
        // Changes are whole points; multipliers go through StatMultToThousandths so that the
        // IntArray can hold them.
        statChange.Set(i, GetInt(keys.statChange[static_cast<size_t>(i)]));
        statMult.Set(i, StatMultToThousandths(GetFloat(keys.statMult[static_cast<size_t>(i)])));
    }
    // Keys asked for: {"DynamicStatChange", "DynamicStatMult", "DefendingDynamicStatChange",
    // "DefendingDynamicStatMult"} + DynamicStat.
    for (int32_t j = 0; j < DynamicStat::kCount; ++j) {
        auto k = static_cast<size_t>(j);
        dynamicStatChange[k] = GetFloat(keys.dynamicChange[k]);
        dynamicStatMult[k] = GetFloat(keys.dynamicMult[k]);
        defendingDynamicStatChange[k] = GetFloat(keys.defendingChange[k]);
        defendingDynamicStatMult[k] = GetFloat(keys.defendingMult[k]);
    }
    cantAttack = GetBool("CantAttack");
    cantUseSkills = GetBool("CantUseSkills");
    cantUseSpells = GetBool("CantUseSpells");
    cantMove = GetBool("CantMove");
    // Cleared before the bits are ORed in, so no state of a previous definition remains.
    entityStates = 0;
    ScratchList<std::string_view> states;
    if (entry)
        entry->GetStringViews("EntityState", *states, true, false);
    for (std::string_view state : *states)
        entityStates |= 1u << GetEntityStateByName(state);
}

void StatusEffectBase::ReadCombatValues()
{
    damageBreaks = GetBool("DamageBreaks");
    skillUseBreaks = GetBool("SkillUseBreaks");
    attackedBreaks = GetBool("AttackedBreaks");
    powerLeechPerHit = GetInt("PowerLeechPerHit");
    powerBurnPerHitPercent = GetFloat("PowerBurnPerHitPercent");
    strength = GetInt("Strength");
    // The current strength starts at full, so ScaleByStrength leaves values unchanged until
    // something lowers it.
    currentStrength = strength;
    absorbDamage = GetInt("AbsorbDamage");
    absorbAllDamage = GetBool("AbsorbAllDamage");
    absorbDamageAwayFromPlayer = GetFloat("AbsorbDamageAwayFromPlayer");
    absorbDamagePercent = GetFloat("AbsorbDamagePercent");
    absorbTrapDamageOnly = GetBool("AbsorbTrapDamageOnly");
    // Keys asked for: {"ExtraMinDamagePercent", "ExtraMaxDamagePercent"} + DamageType.
    for (int32_t t = 0; t < DamageType::kCount; ++t) {
        // StatusEffectKeys returns the same static tables on each call, so asking for them per
        // iteration builds nothing new.
        extraMinDamagePercent[t] = GetInt(StatusEffectKeys().extraMin[static_cast<size_t>(t)]);
        extraMaxDamagePercent[t] = GetInt(StatusEffectKeys().extraMax[static_cast<size_t>(t)]);
    }
    extraMinDamagePercentElemental = GetInt("ExtraMinDamagePercentElemental");
    extraMaxDamagePercentElemental = GetInt("ExtraMaxDamagePercentElemental");
    // Stored as a fraction, like the health and power percents.
    lifeSteal = GetFloat("LifeSteal") / 100.0f;
    // Without the key the carrier stays opaque; only a record asking for it hides its carrier.
    alpha = entry ? entry->GetFloat("Alpha", 1.0f) : 1.0f;
    aura = GetBool("Aura");
    auraOffensive = GetBool("AuraOffensive");
    // Stays zero for a non-aura effect, whatever the record holds.
    auraDistance = 0.0f;
    if (aura) {
        auraDistance = GetFloat("AuraDistance");
        auraStatusEffect = FindStatusEffectEntry(StatusEffectBaseText(entry, "AuraStatusEffect"));
    }
    // Keys asked for: "DamageMult" + DamageType.
    for (int32_t t = 0; t < DamageType::kCount; ++t)
        damageMult[t] = GetFloat(StatusEffectKeys().damageMult[static_cast<size_t>(t)]);
}

void StatusEffectBase::ReadLinksAndSkills()
{
    auto text = [this](const char* key) { return StatusEffectBaseText(entry, key); };
    // Unlike GetFloat, this reads the record's own value without per-level scaling, so the
    // strength curve is the same at every level.
    auto plainFloat = [this](const char* key) { return entry ? entry->GetFloat(key, 0.0f) : 0.0f; };
    onlyWhenRaiding = GetBool("OnlyWhenRaiding");
    onlyWhenBeingRaided = GetBool("OnlyWhenBeingRaided");
    isPowerRegen = GetBool("isPowerRegen");
    informOthers = GetBool("InformOthers");
    onHitSkill = text("OnHitSkill");
    whenHitSkill = text("WhenHitSkill");
    whenMissedSkill = text("WhenMissedSkill");
    whenKilledSkill = text("WhenKilledSkill");
    skillChance = GetFloat("SkillChance");
    strengthTime = GetFloat("StrengthTime");
    strengthEffectEasy = plainFloat("StrengthEffectEasy");
    strengthEffectHard = plainFloat("StrengthEffectHard");
    checkSuccess = GetBool("CheckSuccess");
    if (checkSuccess)
        successEndEffect = FindStatusEffectEntry(StatusEffectBaseText(entry, "SuccessEndEffect"));
}

bool StatusEffectBase::IsInSameGroup(const StatusEffectBase* other) const
{
    // A finished effect never groups with anything, so a new effect is not stacked against one
    // that is ending.
    if (!other || finished || other->finished)
        return false;
    // OnlyOneExact effects group only with the same definition; every other type groups by group
    // name.
    if (effectType == StatusEffectType::OnlyOneExact)
        return other->entry == entry;
    return other->groupName == groupName;
}

void StatusEffectBase::ReduceHealthChange(float amount)
{
    // Only a damaging effect (negative health change) is reduced; healing and neutral effects are
    // left as they are.
    if (healthChange >= 0.0f)
        return;
    // The level is rebuilt from the damage left: -30 at level 3 is -10 per level; reducing by 12
    // leaves -18, and ceil(-18 / -10) = ceil(1.8) gives level 2. At level 0 there is no per-level
    // amount and the level is kept.
    float perLevelAmount = level != 0 ? healthChange / static_cast<float>(level) : 0.0f;
    healthChange += amount;
    if (perLevelAmount != 0.0f)
        level = static_cast<int32_t>(std::ceil(healthChange / perLevelAmount));
    // Reduced to zero or past it, the effect is marked finished.
    if (healthChange >= 0.0f)
        finished = true;
}

float StatusEffectBase::ScaleByStrength(float value) const
{
    // At full strength the value passes through unchanged; otherwise it scales in proportion, so
    // strength 4, current 3 and value 20 give 15. A full strength below 1 gives 0.
    if (currentStrength == strength)
        return value;
    if (strength < 1)
        return 0.0f;
    return value * static_cast<float>(currentStrength) / static_cast<float>(strength);
}

float StatusEffectBase::GetValue() const
{
    auto worth = [](int32_t kind) { return gGameData ? gGameData->GetValueEachPoint(kind) : 0.0f; };
    // Only whole ticks count: a total of 10 seconds with 3-second ticks gives 3 ticks; a zero tick
    // time gives none.
    float ticks = tickTime > 0.0f ? std::floor(totalTime / tickTime) : 0.0f;
    float minutes = totalTime / 60.0f;
    // Without game data every per-point worth is 0, so the value is 0.
    float value = ticks * worth(ValueEachPoint::HealthChangeOverTime) * healthChange +
                  ticks * worth(ValueEachPoint::PowerChangeOverTime) * powerChange;
    // The loops walk CharacterStat numbers from Strength to Spirit and from ResistancePhysical to
    // ResistanceMagic, so they count whatever stats lie between those numbers, each weighted by
    // the minutes the effect lasts.
    for (int32_t stat = CharacterStat::Strength; stat <= CharacterStat::Spirit; ++stat)
        value += static_cast<float>(statChange.Get(stat)) * worth(ValueEachPoint::TemporaryAttribute) * minutes;
    for (int32_t stat = CharacterStat::ResistancePhysical; stat <= CharacterStat::ResistanceMagic; ++stat)
        value += static_cast<float>(statChange.Get(stat)) * worth(ValueEachPoint::TemporaryResistance) * minutes;
    value += static_cast<float>(statChange.Get(CharacterStat::MagicChance)) *
             worth(ValueEachPoint::TemporaryMagicChance) * minutes;
    return value;
}

float StatusEffectBase::GetStrengthFactor(float s, int32_t n) const
{
    float target = static_cast<float>(n);
    // Above the target each extra point adds (easy - 1): s = 5, n = 4 and easy 1.2 give 1.2.
    if (s > target)
        return 1.0f + (s - target) * (strengthEffectEasy - 1.0f);
    if (s == target)
        return 1.0f;
    // Below the target each whole level short multiplies by hard, and the fraction blends toward
    // easy: s = 2.5, n = 4, hard 0.5 and easy 1.2 give 0.5 x (1 - 0.5 x -0.2) = 0.55; s = 3 gives
    // 0.5 x 1.2 = 0.6.
    float fraction = s - std::trunc(s);
    float levelsShort = target - std::ceil(s);
    return std::pow(strengthEffectHard, levelsShort) * (1.0f - (1.0f - fraction) * (1.0f - strengthEffectEasy));
}

bool StatusEffectBase::HasCriticalMult() const
{
    // Only a positive multiplier counts; a negative one does not make these true.
    return dynamicStatMult[DynamicStat::CriticalHit] > 0.0f || dynamicStatMult[DynamicStat::CriticalHeal] > 0.0f ||
           dynamicStatMult[DynamicStat::MagicCriticalHit] > 0.0f;
}

bool StatusEffectBase::HasCrushingBlowMult() const
{
    return dynamicStatMult[DynamicStat::CrushingBlow] > 0.0f ||
           dynamicStatMult[DynamicStat::MagicCrushingBlow] > 0.0f;
}

bool StatusEffectBase::HasDeepWoundsMult() const
{
    return dynamicStatMult[DynamicStat::DeepWounds] > 0.0f;
}

// ---- Description ----

namespace {

// The values of an effect at the level shown: own + (level - 1) x the per-level effect's.
struct LevelRule {
    // own is the effect described; per is the per-level effect, which may be null; level is the
    // level shown, clamped by BuildDescription.
    const StatusEffectBase& own;
    const StatusEffectBase* per;
    int32_t level;

    // Below level 2, or without a per-level effect, every accessor returns own's value alone.
    bool Scales() const { return per && level > 1; }
    float F(float StatusEffectBase::*field) const
    {
        // Reads the same member of both effects through a member pointer: own 2.0, per 0.5 and
        // level 4 give 3.5.
        return Scales() ? own.*field + static_cast<float>(level - 1) * per->*field : own.*field;
    }
    int32_t I(int32_t StatusEffectBase::*field) const
    {
        return Scales() ? AddPerLevel(own.*field, per->*field, level - 1) : own.*field;
    }
    // For array members; if constexpr chooses at compile time between AddPerLevel for whole
    // numbers and plain multiplication for floats.
    template <size_t N, class T> T A(std::array<T, N> StatusEffectBase::*field, int32_t i) const
    {
        T value = (own.*field)[static_cast<size_t>(i)];
        if (!Scales())
            return value;
        T increment = (per->*field)[static_cast<size_t>(i)];
        if constexpr (std::is_integral_v<T>)
            return AddPerLevel(value, increment, level - 1);
        else
            return value + static_cast<T>(level - 1) * increment;
    }
    int32_t Stat(IntArray StatusEffectBase::*field, int32_t i) const
    {
        int32_t value = (own.*field).Get(i);
        return Scales() ? AddPerLevel(value, (per->*field).Get(i), level - 1) : value;
    }
};

void AppendStatLines(std::string& text, const LevelRule& rule)
{
    const StatusEffectBase& own = rule.own;
    // A line is written only when own's value is nonzero; a per-level increment alone never adds
    // one. The same holds in the other Append functions.
    for (int32_t i = 0; i < kStatKeyCount; ++i) {
        std::string statName = GetCharacterStatName(i, true);
        int32_t change = rule.Stat(&StatusEffectBase::statChange, i);
        if (change != 0) {
            // These three stats are percents and get a % sign; health regen is held in hundredths,
            // so 250 shows as +2.5.
            if (i == CharacterStat::ExtraMoney || i == CharacterStat::ItemsChance || i == CharacterStat::MagicChance)
                StringAppendFormat(text, "%+d%% %s\n", change, statName.c_str());
            else if (i == CharacterStat::HealthRegen)
                StringAppendFormat(text, "%+.1f %s\n", change / 100.0, statName.c_str());
            else
                StringAppendFormat(text, "%+d %s\n", change, statName.c_str());
        }
        int32_t mult = own.statMult.Get(i);
        if (mult == 0)
            continue;
        float m = static_cast<float>(mult) / kStatMultScale;
        // The stored multipliers are turned back into fractions before adding: own 0.2 with per
        // 0.05 at level 3 gives 0.3, shown as +30%.
        if (rule.Scales() && rule.per->statMult.Get(i) != 0)
            m += static_cast<float>(rule.level - 1) * static_cast<float>(rule.per->statMult.Get(i)) / kStatMultScale;
        StringAppendFormat(text, "%+.0f%% %s\n", MultiplierPercent(m), statName.c_str());
    }
}

void AppendDynamicLines(std::string& text, const LevelRule& rule, const std::string& powerWord, bool hasClass)
{
    const StatusEffectBase& own = rule.own;
    for (int32_t j = 0; j < DynamicStat::kCount; ++j) {
        std::string statName = GetDynamicStatName(j, true);
        // Chance changes are shown only when positive, while multipliers show whenever nonzero, so
        // a reducing multiplier still gets a line.
        if (own.dynamicStatChange[j] > 0.0f)
            text += MakeLocToken("XChanceOfDynamicStat", "%.1f%% %s",
                                 rule.A(&StatusEffectBase::dynamicStatChange, j), statName.c_str()) + "\n";
        if (own.dynamicStatMult[j] != 0.0f) {
            // With a class the power-gain line uses that class's power word; without one it keeps
            // the dynamic stat's own name.
            std::string shown = j == DynamicStat::PowerGainMult && hasClass ? powerWord + " $$Gain$$" : statName;
            StringAppendFormat(text, "%+.0f%% %s\n",
                               MultiplierPercent(rule.A(&StatusEffectBase::dynamicStatMult, j)), shown.c_str());
        }
        if (own.defendingDynamicStatChange[j] > 0.0f)
            text += MakeLocToken("XChanceOfDynamicStat", "%.1f%% %s",
                                 rule.A(&StatusEffectBase::defendingDynamicStatChange, j), statName.c_str()) + "\n";
        if (own.defendingDynamicStatMult[j] != 0.0f)
            StringAppendFormat(text, "%+.0f%% %s\n",
                               MultiplierPercent(rule.A(&StatusEffectBase::defendingDynamicStatMult, j)),
                               statName.c_str());
    }
}

void AppendHealthAndPowerLines(std::string& text, const LevelRule& rule, float duration, const std::string& powerWord)
{
    const StatusEffectBase& own = rule.own;
    float tick = rule.F(&StatusEffectBase::tickTime);
    // duration is the value BuildDescription worked out, already scaled by strength, so the tick
    // count follows the shown duration.
    float ticks = tick > 0.0f ? std::floor(duration / tick) : 0.0f;
    float health = rule.F(&StatusEffectBase::healthChange);
    // Damage is shown per tick; forever healing is shown as a single amount; timed healing as its
    // total, so 5 per tick, 2-second ticks and 10 seconds give +25.0.
    if (health < 0.0f)
        text += MakeLocToken("XDamageEveryY", "%.1f %s", -health, DurationText(tick).c_str()) + "\n";
    else if (health > 0.0f && own.forever)
        text += MakeLocToken("XHealthEachSecond", "+%.1f", health) + "\n";
    else if (health > 0.0f)
        text += MakeLocToken("XHealthOverY", "+%.1f %s", ticks * health, DurationText(duration).c_str()) + "\n";
    if (own.healthChangePercent != 0.0f && tick > 0.0f) {
        // The fraction is turned back into a percent per second: 0.02 every 4 seconds gives 0.5%.
        float percentPerSecond = own.healthChangePercent * 100.0f / tick;
        if (percentPerSecond > 0.0f)
            text += MakeLocToken("RegeneratesXHealthPerSecond", "%.1f%%", percentPerSecond) + "\n";
        else
            StringAppendFormat(text, "%.1f%% $$DamagePerSecond$$\n", percentPerSecond);
    }
    float lifeSteal = rule.F(&StatusEffectBase::lifeSteal);
    if (lifeSteal > 0.0f)
        StringAppendFormat(text, "%.0f%% $$LifeStolenPerHit$$\n", lifeSteal * 100.0f);
    float power = rule.F(&StatusEffectBase::powerChange);
    // A forever power change is shown with own's unscaled tick time; otherwise as the total over
    // the shown duration.
    if (power != 0.0f && own.forever)
        text += MakeLocToken("XPowerEveryY", "%.1f %s %s", power, powerWord.c_str(),
                             DurationText(own.tickTime).c_str()) + "\n";
    else if (power != 0.0f)
        text += MakeLocToken("XPowerOverY", "%.1f %s %s", ticks * power, powerWord.c_str(),
                             DurationText(duration).c_str()) + "\n";
    if (own.powerChangePercent > 0.0f && tick > 0.0f)
        text += MakeLocToken("RegeneratesPowerPerSecond", "%.1f%%", own.powerChangePercent * 100.0f / tick) + "\n";
}

void AppendHitLines(std::string& text, const LevelRule& rule, const std::string& powerWord)
{
    const StatusEffectBase& own = rule.own;
    if (int32_t leech = rule.I(&StatusEffectBase::powerLeechPerHit); leech != 0)
        text += MakeLocToken("LeachesXPowerPerHit", "%d %s", leech, powerWord.c_str()) + "\n";
    if (int32_t damage = rule.I(&StatusEffectBase::damageOnHit); damage != 0)
        text += MakeLocToken("CausesXDamageEachTimeHit", "%d", damage) + "\n";
    if (float percent = rule.F(&StatusEffectBase::damageOnHitPercent); percent > 0.0f)
        text += MakeLocToken("CausesXPercentDamageEachTimeHit", "%.0f%%", percent * 100.0f) + "\n";
    if (own.powerBurnPerHitPercent > 0.0f)
        text += MakeLocToken("BurnsXPowerEachSuccessfulHit", "%.0f%%", own.powerBurnPerHitPercent * 100.0f) + "\n";
    for (int32_t t = 0; t < DamageType::kCount; ++t) {
        // One line per damage type carries both the minimum and the maximum extra percent, written
        // if either of own's is positive.
        if (own.extraMinDamagePercent[t] > 0 || own.extraMaxDamagePercent[t] > 0)
            text += MakeLocToken("SkillXToYDamageType", "+%d %d%% $$%s$$",
                                 rule.A(&StatusEffectBase::extraMinDamagePercent, t),
                                 rule.A(&StatusEffectBase::extraMaxDamagePercent, t), GetDamageTypeName(t).c_str()) + "\n";
    }
    if (own.extraMinDamagePercentElemental > 0 || own.extraMaxDamagePercentElemental > 0)
        text += MakeLocToken("XToYRandomElementalDamage", "+%d %d%%",
                             rule.I(&StatusEffectBase::extraMinDamagePercentElemental),
                             rule.I(&StatusEffectBase::extraMaxDamagePercentElemental)) + "\n";
    for (int32_t t = 0; t < DamageType::kCount; ++t) {
        if (own.damageMult[t] == 0.0f)
            continue;
        // Unlike every other value, the increment counts whenever a per-level effect is given.
        float m = own.damageMult[t];
        if (rule.per)
            m += static_cast<float>(rule.level - 1) * rule.per->damageMult[t];
        StringAppendFormat(text, "%+.0f%% $$%s$$ $$damage$$\n", MultiplierPercent(m), GetDamageTypeName(t).c_str());
    }
    if (int32_t absorb = rule.I(&StatusEffectBase::absorbDamage); absorb != 0)
        text += MakeLocToken("AbsorbsUpToXDamage", "%d", absorb) + "\n";
    if (own.absorbAllDamage)
        text += "$$AbsorbsAllDamage$$\n";
}

void AppendConditionLines(std::string& text, const StatusEffectBase& own)
{
    // The freeze token replaces the separate lines only when attack, skills and movement are all
    // barred; in that case the spells line is left out. A ban on attacking alone adds no line.
    if (own.cantAttack && own.cantUseSkills && own.cantMove) {
        text += "$$FreezesTarget$$\n";
    } else {
        if (own.cantUseSpells)
            text += "$$PreventsUsingSpells$$\n";
        if (own.cantUseSkills)
            text += "$$PreventsUsingSkills$$\n";
        if (own.cantMove)
            text += "$$PreventsMovement$$\n";
    }
    if (own.damageBreaks)
        text += "$$AnyDamageBreaksEffect$$\n";
    if (own.mustFocus)
        text += "$$MustFocusToKeepEffect$$\n";
    if (own.mustPartiallyFocus)
        text += "$$AttackingOrSkillDisruptsEeffect$$\n";
    if (own.entityStates != 0) {
        text += "$$Causes$$:";
        for (int32_t n = 0; n < EntityState::kCount; ++n) {
            if (own.entityStates & (1u << n))
                StringAppendFormat(text, " $$%s$$", GetEntityStateName(n).c_str());
        }
        text += "\n";
    }
    if (own.onlyWhenRaiding)
        text += "$$OnlyActiveWhenRaiding$$\n";
}

} // namespace

std::string& StatusEffectBase::BuildDescription(std::string& out, const StatusEffectBase* perLevelEffect,
                                                int32_t showLevel, int32_t enemyLevel,
                                                const CharacterClass* characterClass) const
{
    // The level is clamped before it scales anything, so every accessor sees the same level.
    LevelRule rule{*this, perLevelEffect, ClampLevel(showLevel)};
    std::string powerWord = characterClass ? characterClass->powerName : "$$Power$$";
    std::string text;
    float duration = rule.F(&StatusEffectBase::totalTime);
    // Forever effects and those without a total time show no duration; otherwise, with a strength
    // time, the duration is scaled by the strength factor against the enemy level, and that level
    // is named.
    if (duration > 0.0f && !forever) {
        if (strengthTime > 0.0f)
            duration *= GetStrengthFactor(rule.F(&StatusEffectBase::strengthTime), enemyLevel);
        text += "$$Duration$$: " + DurationText(duration);
        if (strengthTime > 0.0f)
            text += " (" + MakeLocToken("LevelXEnemy", "%d", enemyLevel) + ")";
        text += "\n";
    }
    if (!desc.empty())
        text.append("\n").append(desc).append("\n");
    // The detail lines appear only when game data exists and its tuning asks for them; without
    // them the text is the duration and the description alone.
    if (gGameData && gGameData->GetTuning().showStatusEffectDetails) {
        AppendStatLines(text, rule);
        AppendDynamicLines(text, rule, powerWord, characterClass != nullptr);
        AppendHealthAndPowerLines(text, rule, duration, powerWord);
        AppendHitLines(text, rule, powerWord);
        AppendConditionLines(text, *this);
    }
    // Built in a local string and moved in, so out is replaced rather than added to, and the same
    // reference is returned for chaining.
    out = std::move(text);
    return out;
}
