// SkillDefinition -- the rules record of one skill: cost, targeting, values per skill level, requirements, use checks.
#include "rules/skills/SkillDefinition.h"

#include "core/Database.h"
#include "core/DatabaseEntry.h"
#include "core/EngineEnums.h"
#include "core/MathUtil.h"
#include "core/Vector.h"
#include "rules/GameData.h"
#include "rules/SkillUser.h"
#include "rules/StatPairList.h"
#include "rules/statuseffects/StatusEffectBase.h"

#include <algorithm>
#include <cmath>

namespace {

// The client asks only when the target is this far inside the host's limits.
constexpr float kClientMinRangeMargin = 1.25f;
constexpr float kClientMaxRangeMargin = 0.75f;

// Null when there is no database or the name is empty, so an unset key gives a null entry without
// any lookup.
const DatabaseEntry* FindSkillEntry(const std::string& name)
{
    return gDatabase && !name.empty() ? gDatabase->FindEntryByName(name) : nullptr;
}

// A bounds-checked read: an index below 0 or past the end gives a value-initialized T, which is 0
// for the numeric arrays here, instead of reading outside the array.
template <class T, size_t N> T Element(const std::array<T, N>& values, int32_t index)
{
    return index >= 0 && static_cast<size_t>(index) < N ? values[static_cast<size_t>(index)] : T{};
}

// Each name in the list sets the bit whose number is that entity state. An empty list gives 0,
// which MatchesEntityStates treats as no requirement.
uint32_t ReadStateMask(const DatabaseEntry& entry, const char* key)
{
    std::vector<std::string> names;
    entry.GetStringList(key, names, true, false);
    uint32_t mask = 0;
    for (const std::string& state : names)
        mask |= 1u << GetEntityStateByName(state);
    return mask;
}

} // namespace

// Both stat tables are sized to kStatKeyCount so ReadStatTables can set every index from 0 up.
SkillDefinition::SkillDefinition() : statChange(kStatKeyCount), statMult(kStatKeyCount) {}

SkillDefinition::~SkillDefinition() = default;

// The entry is stored before the null check. Loading null therefore drops the link to the old
// entry but keeps every field read earlier. The five readers dereference entry, so they run only
// after the check.
void SkillDefinition::Load(const DatabaseEntry* newEntry)
{
    entry = newEntry;
    if (!entry)
        return;
    name = entry->GetString("Name");
    desc = entry->GetString("Desc");
    baseName = entry->GetString("BaseName");
    textureName = entry->GetString("TextureName");
    soundName = entry->GetString("SoundName");
    std::string perLevelName = entry->GetString("PerLevel");
    // Looked up among the definitions gGameData already holds. Without game data, or with an empty
    // or unknown name, perLevel stays null and every AtLevel value is its base.
    perLevel = gGameData && !perLevelName.empty() ? gGameData->FindSkillDefinition(perLevelName) : nullptr;
    ReadUseAndTargeting();
    ReadDamageAndEffects();
    ReadCostsAndRequirements();
    ReadStatTables();
    ReadLinksAndFlags();
}

void SkillDefinition::ReadUseAndTargeting()
{
    const DatabaseEntry& e = *entry;
    power = e.GetInt("Power");
    powerAdded = e.GetInt("PowerAdded");
    powerAddedOnKill = GetBool("PowerAddedOnKill");
    needsEnemy = GetBool("NeedsEnemy");
    needsFriend = GetBool("NeedsFriend");
    animation = e.GetString("Animation");
    castingAnimation = e.GetString("CastingAnimation");
    attack = GetBool("Attack");
    magicAttack = GetBool("MagicAttack");
    requiredEnemyStatus = GetStatusTypeByName(e.GetString("RequiredEnemyStatus"));
    enemyEvent = GetSimpleEventByName(e.GetString("EnemyEvent"));
    castTime = e.GetFloat("CastTime", 0.0f);
    self = GetBool("Self");
    skillType = GetSkillTypeByName(e.GetString("SkillType"));
    basePriority = e.GetFloat("BasePriority", 0.0f);
    saveForToughEnemies = GetBool("SaveForToughEnemies");
    combatOnly = GetBool("CombatOnly");
    minRange = e.GetFloat("MinRange", 0.0f);
    maxRange = e.GetFloat("MaxRange", 0.0f);
    lineOfSightDegrees = e.GetFloat("LineOfSightDegrees", 0.0f);
    extraEnemies = e.GetInt("ExtraEnemies");
    allEnemies = GetBool("AllEnemies");
    victimMustMove = GetBool("VictimMustMove");
    allAllies = GetBool("AllAllies");
    hateChange = e.GetFloat("HateChange", 0.0f);
    silentHateChange = e.GetFloat("SilentHateChange", 0.0f);
    reduceAllHate = e.GetFloat("ReduceAllHate", 0.0f);
    randomHateVictim = GetBool("RandomHateVictim");
    useAllRage = GetBool("UseAllRage");
    interrupt = GetBool("Interrupt");
    alwaysWorks = GetBool("AlwaysWorks");
    dontLookAtTarget = GetBool("DontLookAtTarget");
    // One mask needs any one of its states and the other needs all of its states. Both are tested
    // by MatchesEntityStates.
    requiredStatesOne = ReadStateMask(e, "RequiredEntityState-One");
    requiredStatesAll = ReadStateMask(e, "RequiredEntityState-All");
    reuseTime = e.GetFloat("ReuseTime", 0.0f);
    useCheckTime = e.GetFloat("UseCheckTime", 0.0f);
    useCheckChance = e.GetFloat("UseCheckChance", 0.0f);
}

void SkillDefinition::ReadDamageAndEffects()
{
    const DatabaseEntry& e = *entry;
    projectile = e.GetString("Projectile");
    projMinDamage = e.GetInt("ProjMinDamage");
    projMaxDamage = e.GetInt("ProjMaxDamage");
    projRadiusMinDamage = e.GetInt("ProjRadiusMinDamage");
    projRadiusMaxDamage = e.GetInt("ProjRadiusMaxDamage");
    projDamageType = GetDamageTypeByName(e.GetString("ProjDamageType"));
    projRadius = e.GetFloat("ProjRadius", 0.0f);
    projNormalAttack = GetBool("ProjNormalAttack");
    projMagicAttack = GetBool("ProjMagicAttack");
    projStatusEffect = GetBool("ProjStatusEffect");
    e.GetIntList("ProjAdditionalDir", projAdditionalDir, true, false);
    projectileOnKill = GetBool("ProjectileOnKill");
    heal = e.GetInt("Heal");
    healPercent = e.GetFloat("HealPercent", 0.0f);
    explosion = GetBool("Explosion");
    // The explosion fields are read only when Explosion is set. Otherwise they are reset to 0, 0
    // and Physical, so a reload without Explosion drops the old values.
    explosionDamage = explosion ? e.GetInt("ExplosionDamage") : 0;
    explosionRange = explosion ? e.GetFloat("ExplosionRange", 0.0f) : 0.0f;
    explosionDamageType = explosion ? GetDamageTypeByName(e.GetString("ExplosionDamageType")) : DamageType::Physical;
    damagePerExtraRage = e.GetFloat("DamagePerExtraRage", 0.0f);
    minDamage = e.GetInt("MinDamage");
    maxDamage = e.GetInt("MaxDamage");
    damageType = GetDamageTypeByName(e.GetString("DamageType"));
    dispelEffectName = e.GetString("DispelEffectName");
    dispelEffectStrength = e.GetInt("DispelEffectStrength");
    cureEffectName = e.GetString("CureEffectName");
    cureEffectStrength = e.GetFloat("CureEffectStrength", 0.0f);
    alertFaction = e.GetString("AlertFaction");
    alertHateMult = e.GetFloat("AlertHateMult", 0.0f);
    targetEffect = e.GetString("TargetEffect");
    areaEffect = e.GetString("AreaEffect");
    effectTime = e.GetFloat("EffectTime", 0.0f);
    // Keys asked for: "DamageMult" + DamageType.
    for (int32_t t = 0; t < DamageType::kCount; ++t)
        damageMult[t] = e.GetFloat("DamageMult" + GetDamageTypeName(t), 0.0f);
    // Read apart from the per-type table. When it is non-zero it overrides every type in
    // GetDamageMultAtLevel.
    damageMultAll = e.GetFloat("DamageMultAll", 0.0f);

    // Both effects are dropped first, so an entry without StatusEffect keeps none from an earlier
    // Load.
    statusEffect.reset();
    statusEffectPerLevel.reset();
    std::string effectName = e.GetString("StatusEffect");
    if (effectName.empty())
        return;
    // Built at level 1 with no owner. When the effect's entry names its own per-level record, a
    // second effect is built from it, and GetStatusEffectPerLevel returns that one.
    statusEffect = std::make_unique<StatusEffectBase>();
    statusEffect->SetDefinition(FindSkillEntry(effectName), 1, nullptr);
    if (statusEffect->perLevel) {
        statusEffectPerLevel = std::make_unique<StatusEffectBase>();
        statusEffectPerLevel->SetDefinition(statusEffect->perLevel, 1, nullptr);
    }
}

void SkillDefinition::ReadCostsAndRequirements()
{
    const DatabaseEntry& e = *entry;
    baseCost = e.GetInt("BaseCost");
    costIncreasePerLevel = e.GetInt("CostIncreasePerLevel");
    monstersToSpawn = e.GetInt("MonstersToSpawn");
    minMonstersToSpawn = e.GetInt("MinMonstersToSpawn");
    maxMonstersToSpawn = e.GetInt("MaxMonstersToSpawn");
    // These are reset before the test. A skill that spawns nothing therefore keeps null entries
    // and Normal rarity. The three monster keys are read only when MonstersToSpawn or
    // MaxMonstersToSpawn is above 0.
    monsterArchetype = nullptr;
    monsterType = nullptr;
    minMonsterRarity = MonsterRarity::Normal;
    if (monstersToSpawn > 0 || maxMonstersToSpawn > 0) {
        monsterArchetype = FindSkillEntry(e.GetString("MonsterArchetype"));
        monsterType = FindSkillEntry(e.GetString("MonsterType"));
        minMonsterRarity = GetMonsterRarityByName(e.GetString("MinMonsterRarity"));
    }
    itemRequirement = GetItemRequirementByName(e.GetString("ItemRequirement"));
    weaponType = GetItemRequirementByName(e.GetString("WeaponType"));
    requiresShield = GetBool("RequiresShield");
    // When set, the level comes from points in this stat through GetLevelForPoints, and the skill
    // costs 0 skill points.
    statReq = GetCharacterStatByName(e.GetString("StatReq"));
    pointsReq = e.GetInt("PointsReq");
    maxSkillLevel = e.GetInt("MaxSkillLevel");
    startingSkillLevel = e.GetInt("StartingSkillLevel");
}

void SkillDefinition::ReadStatTables()
{
    const DatabaseEntry& e = *entry;
    // Both tables are cleared, then every index from 0 to kStatKeyCount - 1 is set again from its
    // StatChange and StatMult keys, so no value from an earlier Load remains.
    statChange.Clear();
    statMult.Clear();
    // Keys asked for: {"StatChange", "StatMult"} + CharacterStat[BaseStrength..Lives].
    for (int32_t i = 0; i < kStatKeyCount; ++i) {
        std::string stat = GetCharacterStatName(i, false);
        statChange.Set(i, e.GetInt("StatChange" + stat));
        // Kept as an integer, and GetStatMultAtLevel divides by kStatMultScale to give a float
        // back.
        statMult.Set(i, StatMultToThousandths(e.GetFloat("StatMult" + stat, 0.0f)));
    }
    // Keys asked for: {"DynamicStatChange", "DynamicStatMult", "DefendingDynamicStatChange",
    // "DefendingDynamicStatMult"} + DynamicStat.
    for (int32_t j = 0; j < DynamicStat::kCount; ++j) {
        std::string stat = GetDynamicStatName(j, false);
        dynamicStatChange[j] = e.GetFloat("DynamicStatChange" + stat, 0.0f);
        dynamicStatMult[j] = e.GetFloat("DynamicStatMult" + stat, 0.0f);
        defendingDynamicStatChange[j] = e.GetFloat("DefendingDynamicStatChange" + stat, 0.0f);
        defendingDynamicStatMult[j] = e.GetFloat("DefendingDynamicStatMult" + stat, 0.0f);
    }
}

void SkillDefinition::ReadLinksAndFlags()
{
    const DatabaseEntry& e = *entry;
    passive = GetBool("Passive");
    std::vector<std::string> names;
    // Names that match no definition in gGameData are dropped, so the list holds only definitions
    // already loaded.
    e.GetStringList("Skill", names, true, false);
    enhancedSkills.clear();
    for (const std::string& skillName : names) {
        if (const SkillDefinition* skill = gGameData ? gGameData->FindSkillDefinition(skillName) : nullptr)
            enhancedSkills.push_back(skill);
    }
    // These names are matched against database entries, not status effect objects, and names with
    // no entry are dropped.
    e.GetStringList("EnhanceStatusEffect", names, true, false);
    enhancedStatusEffects.clear();
    for (const std::string& effectName : names) {
        if (const DatabaseEntry* effect = FindSkillEntry(effectName))
            enhancedStatusEffects.push_back(effect);
    }
    reverseProjectile = GetBool("ReverseProjectile");
    linked = e.GetString("Linked");
    linkedEnd = GetBool("LinkedEnd");
    haltsPowerDrop = GetBool("HaltsPowerDrop");
    projectileDamage = GetBool("ProjectileDamage");
    radiusDamage = GetBool("RadiusDamage");
    basicSkill = GetBool("BasicSkill");
    stopAttacking = GetBool("StopAttacking");
    hardCodedLocation = GetBool("HardCodedLocation");
    canAutoAttack = GetBool("CanAutoAttack");
    windDistance = e.GetFloat("WindDistance", 0.0f);
    windPower = e.GetFloat("WindPower", 0.0f);
    shutDoorDistance = e.GetFloat("ShutDoorDistance", 0.0f);
    unhide = GetBool("Unhide");
    hide = GetBool("Hide");
    suicide = GetBool("Suicide");
    blink = GetBool("Blink");
    teleport = GetBool("Teleport");
    showAttackTime = GetBool("ShowAttackTime");
    showSkillHint = GetBool("ShowSkillHint");
    noAttackers = GetBool("NoAttackers");
    noiseRange = e.GetFloat("NoiseRange", 0.0f);
    comparePointsMult = e.GetFloat("ComparePointsMult", 0.0f);
    turnLeft = GetBool("TurnLeft");
    turnRight = GetBool("TurnRight");
    statusEffectOnSelf = GetBool("StatusEffectOnSelf");
    changePowerupTries = e.GetInt("ChangePowerupTries");
    upgradeItemType = GetItemTypeByName(e.GetString("UpgradeItemType"));
    // Null when the key is empty or names no entry.
    addItemInList = FindSkillEntry(e.GetString("AddItemInList"));
    applyStatsOnIncrease = GetBool("ApplyStatsOnIncrease");
    waitForAnim = GetBool("WaitForAnim");
    tryToDisappear = GetBool("TryToDisappear");
}

// ---- Values at a level ----

float SkillDefinition::GetDamageMultAtLevel(int32_t type, int32_t level) const
{
    // A non-zero DamageMultAll wins for every type and follows its own per-level rule. Otherwise
    // the value is the type's base plus (level - 1) times PerLevel's value for that type: base 0.2
    // with 0.05 per level gives 0.2 + 3 x 0.05 = 0.35 at level 4.
    if (damageMultAll != 0.0f)
        return GetDamageMultAllAtLevel(level);
    float base = Element(damageMult, type);
    level = ClampLevel(level);
    if (!perLevel || level == 0)
        return base;
    return static_cast<float>(static_cast<double>(base) +
                              static_cast<double>(level - 1) * static_cast<double>(Element(perLevel->damageMult, type)));
}

// The integer form of the per-level rule, base plus increment x (level - 1): base 5 with 2 per
// level gives 9 at level 3.
int32_t SkillDefinition::GetStatChangeAtLevel(int32_t stat, int32_t level) const
{
    int32_t base = statChange.Get(stat);
    level = ClampLevel(level);
    if (!perLevel || level == 0)
        return base;
    return AddPerLevel(base, perLevel->statChange.Get(stat), level - 1);
}

// Level 0 gives a neutral 1.0. A stat with no base and no increment gives 0.0, the no-multiplier
// mark, so callers must test for 0 rather than multiply by it. The increment counts only from
// level 2 on, so at level 1 only the base is tested. Example in stored units: base 1100 and
// increment 50 at level 3 give (1100 + 2 x 50) / kStatMultScale.
float SkillDefinition::GetStatMultAtLevel(int32_t stat, int32_t level) const
{
    level = ClampLevel(level);
    if (level == 0)
        return 1.0f;
    int32_t base = statMult.Get(stat);
    int32_t increment = perLevel && level > 1 ? perLevel->statMult.Get(stat) : 0;
    if (base == 0 && increment == 0)
        return 0.0f;
    return static_cast<float>((base + static_cast<double>(level - 1) * increment) / kStatMultScale);
}

namespace {

// Shared by the four dynamic tables. The value is the base at index stat, plus (level - 1) times
// the matching entry of the increments table when one is given. Both reads go through Element, so
// an index out of range counts as 0.
float DynamicAtLevel(const std::array<float, DynamicStat::kCount>& own,
                     const std::array<float, DynamicStat::kCount>* increments, int32_t stat, int32_t level)
{
    float base = Element(own, stat);
    level = ClampLevel(level);
    if (!increments || level == 0)
        return base;
    return static_cast<float>(static_cast<double>(base) +
                              static_cast<double>(level - 1) * static_cast<double>(Element(*increments, stat)));
}

} // namespace

// Each of the four passes the PerLevel record's table of the same kind, or null so that only the
// base is used.
float SkillDefinition::GetDynamicStatChangeAtLevel(int32_t stat, int32_t level) const
{
    return DynamicAtLevel(dynamicStatChange, perLevel ? &perLevel->dynamicStatChange : nullptr, stat, level);
}

float SkillDefinition::GetDynamicStatMultAtLevel(int32_t stat, int32_t level) const
{
    return DynamicAtLevel(dynamicStatMult, perLevel ? &perLevel->dynamicStatMult : nullptr, stat, level);
}

float SkillDefinition::GetDefendingDynamicStatChangeAtLevel(int32_t stat, int32_t level) const
{
    return DynamicAtLevel(defendingDynamicStatChange, perLevel ? &perLevel->defendingDynamicStatChange : nullptr,
                          stat, level);
}

float SkillDefinition::GetDefendingDynamicStatMultAtLevel(int32_t stat, int32_t level) const
{
    return DynamicAtLevel(defendingDynamicStatMult, perLevel ? &perLevel->defendingDynamicStatMult : nullptr, stat,
                          level);
}

int32_t SkillDefinition::GetHealAtLevel(int32_t level, std::optional<int32_t> targetAmount) const
{
    int32_t amount = AtLevel(&SkillDefinition::heal, level);
    if (healPercent > 0.0f && targetAmount)
        amount += static_cast<int32_t>(static_cast<float>(*targetAmount) * healPercent);
    return amount;
}

// Each bound follows the per-level rule on its own before both are added as one pair.
void SkillDefinition::AddDamageAtLevel(StatPairList& damage, int32_t level) const
{
    damage.Add(damageType, static_cast<float>(AtLevel(&SkillDefinition::minDamage, level)),
               static_cast<float>(AtLevel(&SkillDefinition::maxDamage, level)));
}

void SkillDefinition::AddProjectileDamageAtLevel(StatPairList& damage, int32_t level) const
{
    damage.Add(projDamageType, static_cast<float>(AtLevel(&SkillDefinition::projMinDamage, level)),
               static_cast<float>(AtLevel(&SkillDefinition::projMaxDamage, level)));
}

// Uses the projectile's damage type as well, with the radius bounds in place of the direct ones.
void SkillDefinition::AddProjectileRadiusDamageAtLevel(StatPairList& damage, int32_t level) const
{
    damage.Add(projDamageType, static_cast<float>(AtLevel(&SkillDefinition::projRadiusMinDamage, level)),
               static_cast<float>(AtLevel(&SkillDefinition::projRadiusMaxDamage, level)));
}

// ---- Levels and requirements ----

int32_t SkillDefinition::GetCostForLevel(int32_t n) const
{
    // Example: BaseCost 3 and CostIncreasePerLevel 2 make raising the skill from level 4 cost 3 +
    // 2 x 4 = 11.
    return AddPerLevel(baseCost, costIncreasePerLevel, ClampLevel(n));
}

int32_t SkillDefinition::GetMaxLevel() const
{
    // A basic skill is capped at 1 whatever MaxSkillLevel says.
    return basicSkill ? 1 : maxSkillLevel;
}

// The level is 0 below PointsReq, or when StatReq or PointsReq is unset. Without PerLevel,
// reaching PointsReq gives level 1 and more points add nothing. Otherwise each step adds a level,
// where the step is PerLevel's PointsReq, or this one's when that is not positive. PointsReq 10,
// step 5 and 27 points give (27 - 10) / 5 + 1 = 4, capped by MaxSkillLevel when one is set. The
// subtraction is done in 64 bits.
int32_t SkillDefinition::GetLevelForPoints(int32_t points) const
{
    if (statReq == CharacterStat::None || pointsReq == 0 || points < pointsReq)
        return 0;
    if (!perLevel)
        return 1;
    int32_t step = perLevel->pointsReq > 0 ? perLevel->pointsReq : pointsReq;
    int32_t level = static_cast<int32_t>((int64_t{points} - pointsReq) / step + 1);
    return HasMaxLevel() ? std::min(level, GetMaxLevel()) : level;
}

// Follows the same order as SkillBase::GetLevel, but reads the given stats instead of an owner's.
// A basic skill is 1, a StatReq skill goes through GetLevelForPoints, and any other reads the
// value at skillStat.
int32_t SkillDefinition::GetLevelFromStats(const IntArray& stats, int32_t skillStat) const
{
    if (basicSkill)
        return 1;
    if (statReq != CharacterStat::None)
        return GetLevelForPoints(stats.Get(statReq));
    return stats.Get(skillStat);
}

// The need is PointsReq plus PerLevel's PointsReq times level, summed in 64 bits, and the
// shortfall is clamped to 0..INT32_MAX. Example: PointsReq 10, 5 per level, level 2 and 14 points
// give 10 + 10 - 14 = 6.
int32_t SkillDefinition::GetMissingRequirementPoints(int32_t level, const IntArray& stats) const
{
    if (statReq == CharacterStat::None)
        return 0;
    int64_t need = pointsReq;
    if (perLevel && level > 0)
        need += int64_t{perLevel->pointsReq} * level;
    int64_t missing = need - stats.Get(statReq);
    return static_cast<int32_t>(std::clamp<int64_t>(missing, 0, INT32_MAX));
}

int32_t SkillDefinition::GetMainDamageType() const
{
    if (maxDamage > 0)
        return damageType;
    if (projMaxDamage > 0)
        return projDamageType;
    return DamageType::Physical;
}

// The any-of mask needs at least one of its bits in stateBits and is skipped when 0. The all-of
// mask needs every one of its bits, which 0 always meets. Example: any-of 0b0110 and all-of 0b1000
// pass with 0b1010 but fail with 0b0010.
bool SkillDefinition::MatchesEntityStates(uint32_t stateBits) const
{
    if (requiredStatesOne != 0 && (requiredStatesOne & stateBits) == 0)
        return false;
    return (requiredStatesAll & stateBits) == requiredStatesAll;
}

// With both lists empty the skill enhances everything, null arguments included. Otherwise a match
// by pointer in either list is enough, and a null argument matches nothing.
bool SkillDefinition::IsEnhancedBy(const SkillDefinition* skill, const DatabaseEntry* statusEffectEntry) const
{
    if (enhancedSkills.empty() && enhancedStatusEffects.empty())
        return true;
    if (skill && std::find(enhancedSkills.begin(), enhancedSkills.end(), skill) != enhancedSkills.end())
        return true;
    return statusEffectEntry && std::find(enhancedStatusEffects.begin(), enhancedStatusEffects.end(),
                                          statusEffectEntry) != enhancedStatusEffects.end();
}

// ---- Use checks ----

int32_t SkillDefinition::CheckUse(const IntArray& stats, int32_t level, const SkillUser* user,
                                  const SkillUser* target, uint32_t stateBits) const
{
    // The power cost at the given level is compared with the Power stat of the stats passed in,
    // not with the user's own.
    if (GetPowerAtLevel(level) > stats.Get(CharacterStat::Power))
        return SkillUse::NotEnoughPower;
    // A missing user fails this check as well as a missing or non-enemy target.
    if (needsEnemy && (!target || !user || !user->IsEnemy(*target)))
        return SkillUse::NoEnemyTarget;
    // Any target will do here, friend or foe.
    if (combatOnly && !target)
        return SkillUse::NoCombatTarget;
    if (!MatchesEntityStates(stateBits))
        return SkillUse::StatesNotMet;
    // Range and sight are tested only for skills that need an enemy, and after the states check,
    // so an out-of-range skill with unmet states reports StatesNotMet.
    if (needsEnemy && !IsTargetInRangeAndSight(user, target))
        return SkillUse::OutOfRangeOrSight;
    return SkillUse::Usable;
}

// A null user or target fails. MinRange and MaxRange are each tested only when positive, and the
// sight cone only when its width is positive.
bool SkillDefinition::IsTargetInRangeAndSight(const SkillUser* user, const SkillUser* target) const
{
    if (!user || !target)
        return false;
    if (minRange > 0.0f || maxRange > 0.0f) {
        float distance = user->GetDistance2D(*target, true);
        if (minRange > 0.0f && distance < minRange)
            return false;
        if (maxRange > 0.0f && distance > maxRange)
            return false;
    }
    Vector2 toTarget = user->GetDeltaTo(*target);
    // A target on the user's own spot lies in no direction from it, so no facing turns from it.
    if (lineOfSightDegrees > 0.0f && Vector2Normalize(toTarget) > 0.0f) {
        // The facing is the user's axis direction for its direction index. With both vectors
        // normalized, the dot product is the cosine of the angle between them, so the target must
        // lie within half the cone width. A 90-degree cone accepts dot products of cos 45 degrees,
        // about 0.707, and above.
        Vector2 facing = AxisVector2FromIndex(user->GetDirectionIndex());
        Vector2Normalize(facing);
        float dot = facing.x * toTarget.x + facing.y * toTarget.y;
        if (dot < std::cos(lineOfSightDegrees * 0.5f * kDegreesToRadians))
            return false;
    }
    return true;
}

// Returns true when neither limit is set. Otherwise the target must not be too near by the
// client's margin, and must lie within 0.75 of MaxRange when MaxRange is positive.
bool SkillDefinition::IsTargetWellInRange(const SkillUser* user, const SkillUser* target) const
{
    if (!user || !target)
        return false;
    if (minRange <= 0.0f && maxRange <= 0.0f)
        return true;
    if (IsTargetTooNear(user, target))
        return false;
    float farthest = maxRange * kClientMaxRangeMargin;
    return !(farthest > 0.0f && user->GetDistance2D(*target, true) > farthest);
}

// With MinRange 4, a target at 4.5 units is already too near here, since 4.5 < 4 x 1.25 = 5,
// though the host would accept it.
bool SkillDefinition::IsTargetTooNear(const SkillUser* user, const SkillUser* target) const
{
    if (!user || !target || minRange <= 0.0f)
        return false;
    return user->GetDistance2D(*target, true) < minRange * kClientMinRangeMargin;
}
