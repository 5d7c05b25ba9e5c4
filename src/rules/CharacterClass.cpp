// CharacterClass -- a character class record: its power, its stat rules and its skill trees.
#include "rules/CharacterClass.h"

#include "core/DatabaseEntry.h"
#include "core/DebugSystem.h"
#include "core/EnumTable.h"
#include "rules/Formulas.h"
#include "rules/GameData.h"
#include "rules/skills/SkillDefinition.h"
#include "rules/skills/SkillTree.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Indexed by PowerGain::Value: Load reads powerGainOn[i] from key i, so this order must follow the
// enum's.
constexpr const char* kPowerGainKeys[PowerGain::kCount] = {
    "PowerGainOnHit",          "PowerGainOnDamage",      "PowerGainOnBlockOrParry", "PowerGainOnCriticalHit",
    "PowerGainOnCrushingBlow", "PowerGainOnDeepWounds", "PowerGainOnKill",
};
// Indexed by attribute number 0..4 together with kStartAttributeKeys, in the order of
// attributePerLevel and startAttributes.
constexpr const char* kAttributePerLevelKeys[] = {"StrengthPerLevel", "DexterityPerLevel", "VitalityPerLevel",
                                                  "IntelligencePerLevel", "SpiritPerLevel"};
constexpr const char* kStartAttributeKeys[] = {"StartStrength", "StartDexterity", "StartVitality",
                                               "StartIntelligence", "StartSpirit"};

// A decimal of the records is read a hair either side of itself: nudged away from zero, 4 +
// 1.8 x 5 comes to 13, not 12.9999998.
constexpr double kClassLevelNudge = 1e-4;

// Clamping first keeps the cast in range, because converting a double outside the int32 range to
// int32 is undefined.
int32_t ClassLevelToInt(double value)
{
    return static_cast<int32_t>(std::clamp(value, double{INT32_MIN}, double{INT32_MAX}));
}

// For the key "Armor" this reads "Armor" and "ArmorPerLevel"; either one missing reads as 0.
ClassLevelValue ReadClassLevelValue(const DatabaseEntry& entry, const std::string& key)
{
    return {entry.GetFloat(key, 0.0f), entry.GetFloat(key + "PerLevel", 0.0f)};
}

// Three finite numbers, blank-separated; anything else is logged and gives black.
Color ReadClassColor(const DatabaseEntry& entry, const char* key)
{
    std::string text = entry.GetString(key);
    // A missing or empty key gives the default colour without a warning.
    if (text.empty())
        return {};
    float parts[3] = {};
    const char* at = text.c_str();
    for (float& part : parts) {
        char* end = nullptr;
        // strtof skips leading blanks, and end == at means no number was found; any text after the
        // third number is ignored.
        part = std::strtof(at, &end);
        if (end == at || !std::isfinite(part)) {
            DebugSystem::Print(kPrintWarning, "Class %s: %s needs three numbers\n",
                               std::string(entry.GetName()).c_str(), key);
            return {};
        }
        at = end;
    }
    // Each part is clamped into 0..1, so "0.5 2 -1" gives 0.5, 1, 0.
    return {std::clamp(parts[0], 0.0f, 1.0f), std::clamp(parts[1], 0.0f, 1.0f), std::clamp(parts[2], 0.0f, 1.0f)};
}

} // namespace

int32_t ClassLevelValue::At(int32_t level) const
{
    // This is worked in double. Base 4 and perLevel 1.8 (stored as 1.79999995) at level 5 give
    // 12.99999976; the nudge lifts that to 13.0000998, and trunc gives 13. For -2.5 the nudge goes
    // down to -2.5001, and trunc still gives -2.
    double value = static_cast<double>(base) + static_cast<double>(perLevel) * ClampLevel(level);
    return ClassLevelToInt(std::trunc(value + std::copysign(kClassLevelNudge, value)));
}

int32_t ClassLevelValue::GainAt(int32_t level) const
{
    // Above zero the truncation is the floor and the nudge is upward, and the floor of a whole
    // base plus the gains is the base plus the floor of the gains.
    auto reached = [this](int32_t at) {
        // For perLevel 0.5, level 3 gives floor(1.5001) - floor(1.0001) = 0, and level 4 gives
        // floor(2.0001) - 1 = 1. For -0.5 at level 1 it is floor(-0.4999) - floor(0.0001) = -1.
        return std::floor(static_cast<double>(perLevel) * ClampLevel(at) + kClassLevelNudge);
    };
    // The base plays no part here; only the gains reached at the two levels are compared.
    return ClassLevelToInt(reached(level) - reached(level - 1));
}

void CharacterClass::Load(const DatabaseEntry* newEntry)
{
    *this = CharacterClass();
    entry = newEntry;
    if (!entry)
        return;
    auto real = [this](const char* key) { return entry->GetFloat(key, 0.0f); };
    name = entry->GetString("Name");
    desc = entry->GetString("Desc");
    // Must come after the read of name, which is its default.
    title = entry->GetString("Title", name);
    powerName = entry->GetString("PowerName");
    male = GetBool("Male");
    modelName = entry->GetString("ModelName");
    // Without the EquipedLocation table, every skin surface stays -1; position i is looked up by
    // location value i.
    const EnumTable* locations = EnumTable::Find("EquipedLocation");
    // Keys asked for: "SkinSurface" + EquipedLocation.
    for (size_t i = 0; i < skinSurfaces.size(); ++i)
        skinSurfaces[i] = locations ? entry->GetInt("SkinSurface" + locations->GetName(static_cast<int32_t>(i)), -1) : -1;
    baseSpeed = real("BaseSpeed");
    for (int32_t i = 0; i < PowerGain::kCount; ++i)
        powerGainOn[i] = real(kPowerGainKeys[i]);
    damageMultPerStr = real("DamageMultPerStr");
    defensePerDex = real("DefensePerDex");
    attackPerDex = real("AttackPerDex");
    healthPerVit = real("HealthPerVit");
    healthPerLevel = real("HealthPerLevel");
    powerPerInt = entry->GetInt("PowerPerInt");
    powerPerSpr = entry->GetInt("PowerPerSpr");
    powerRegenPerInt = real("PowerRegenPerInt");
    powerRegenPerSpr = real("PowerRegenPerSpr");
    healthRegenPerSpr = real("HealthRegenPerSpr");
    resistancePerSpr = real("ResistancePerSpr");
    criticalPerInt = real("CriticalPerInt");
    // Missing keys read as -1 here, while the other integers are read without a default of their
    // own.
    maxPower = entry->GetInt("MaxPower", -1);
    powerStart = entry->GetInt("PowerStart", -1);
    powerRegen = entry->GetInt("PowerRegen");
    basePowerRegen = real("BasePowerRegen");
    canRegenPower = GetBool("CanRegenPower");
    canDrainPower = GetBool("CanDrainPower");
    combatPowerRegenMultiplier = real("CombatPowerRegenMultiplier");
    combatHealthRegenMultiplier = real("CombatHealthRegenMultiplier");
    powerRegenOutsideCombat = real("PowerRegenOutsideCombat");
    powerDirection = GetBool("PowerDirection");
    powerDecay = real("PowerDecay");
    powerTimer = real("PowerTimer");
    specificMissTypePercent = real("SpecificMissTypePercent");
    maxPowerOnLevelUp = GetBool("MaxPowerOnLevelUp");
    // Both arrays have five entries, so one loop covers both key tables.
    for (size_t i = 0; i < attributePerLevel.size(); ++i) {
        attributePerLevel[i] = real(kAttributePerLevelKeys[i]);
        startAttributes[i] = entry->GetInt(kStartAttributeKeys[i]);
    }
    minDamage = ReadClassLevelValue(*entry, "MinDamage");
    maxDamage = ReadClassLevelValue(*entry, "MaxDamage");
    armor = ReadClassLevelValue(*entry, "Armor");
    resistance = ReadClassLevelValue(*entry, "Resistance");
    primaryColor = ReadClassColor(*entry, "PrimaryColor");
    secondaryColor = ReadClassColor(*entry, "SecondaryColor");

    std::vector<std::string> treeNames;
    entry->GetStringList("SkillTree", treeNames, true, true);
    // Logged once; the loop below keeps the first four names and drops the rest.
    if (treeNames.size() > kMaxSkillTrees)
        DebugSystem::Print(kPrintWarning, "Class %.*s has more than %d skill trees\n",
                           static_cast<int>(entry->GetName().size()), entry->GetName().data(), kMaxSkillTrees);
    for (const std::string& treeName : treeNames) {
        if (treeCount == kMaxSkillTrees)
            break;
        // A missing GameData or an unknown name still takes a position and leaves null there, so
        // the later trees keep their indexes.
        skillTrees[treeCount++] = gGameData ? gGameData->FindSkillTree(treeName) : nullptr;
    }
}

int32_t CharacterClass::GetAttributeAtLevel(int32_t attribute, int32_t level) const
{
    if (attribute < 0 || attribute >= static_cast<int32_t>(startAttributes.size()))
        return 0;
    size_t i = static_cast<size_t>(attribute);
    // For example, start 10 with 1.5 a level at level 3 (within range) gives 14.5, nudged to
    // 14.5001 and truncated to 14.
    return ClassLevelValue{static_cast<float>(startAttributes[i]), attributePerLevel[i]}.At(level);
}

int32_t CharacterClass::GetAttributeGainAtLevel(int32_t attribute, int32_t level) const
{
    if (attribute < 0 || attribute >= static_cast<int32_t>(attributePerLevel.size()))
        return 0;
    return ClassLevelValue{0.0f, attributePerLevel[static_cast<size_t>(attribute)]}.GainAt(level);
}

const SkillTree* CharacterClass::GetSkillTree(int32_t treeIndex) const
{
    // Positions at or past treeCount are never read, though the array holds four.
    return treeIndex >= 0 && treeIndex < treeCount ? skillTrees[treeIndex] : nullptr;
}

bool CharacterClass::AllowsSkill(int32_t skillEntryId) const
{
    if (skillEntryId == 0)
        return true;
    // A linear scan of every tree's skills; null trees, skills and entries are skipped rather than
    // matched.
    for (int32_t t = 0; t < treeCount; ++t) {
        if (!skillTrees[t])
            continue;
        for (const SkillDefinition* skill : skillTrees[t]->skills) {
            if (skill && skill->GetEntry() && skill->GetEntry()->GetId() == skillEntryId)
                return true;
        }
    }
    return false;
}
