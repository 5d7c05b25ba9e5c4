// GameSystemTuning -- the game-wide tuning values of the "GameSystem" record, with their defaults and derived level geometry.
#include "rules/GameSystemTuning.h"

#include "core/DatabaseEntry.h"
#include "core/DebugSystem.h"
#include "core/EnumTable.h"
#include "core/MathUtil.h"
#include "core/StringUtil.h"
#include "rules/RulesKeys.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

using G = GameSystemTuning;

// Pairs a database key with a pointer to the tuning member it fills, so a single loop per type can
// write any listed field through tuning.*member.
template <class T>
struct Key {
    const char* name;
    T G::*member;
};

// Each int key is read with the member's current value as the fallback, so a key absent from the
// record keeps the constructor default. Each entry writes only its own member, so the order of
// entries does not matter.
constexpr Key<int32_t> kIntKeys[] = {
    {"MaxRaidGroupSize", &G::maxRaidGroupSize},
    {"MaxAdventureGroupSize", &G::maxAdventureGroupSize},
    {"LevelTileWidth", &G::levelTileWidth},
    {"LevelTileHeight", &G::levelTileHeight},
    {"BlockTileWidth", &G::blockTileWidth},
    {"BlockTileHeight", &G::blockTileHeight},
    {"RewardChestLevelBonus", &G::rewardChestLevelBonus},
    {"MinAiCovenants", &G::minAiCovenants},
    {"MaxAiCovenants", &G::maxAiCovenants},
    {"BonusFirstBloodScore", &G::bonusFirstBloodScore},
    {"BonusNoLivesLeftScore", &G::bonusNoLivesLeftScore},
    {"BonusBigPainScore", &G::bonusBigPainScore},
    {"BonusBigPainDamage", &G::bonusBigPainDamage},
    {"BonusOverkillScore", &G::bonusOverkillScore},
    {"BonusKillingSpreeScore", &G::bonusKillingSpreeScore},
    {"BonusKillingSpreeCount", &G::bonusKillingSpreeCount},
    {"BonusSpecificKillingSpreeScore", &G::bonusSpecificKillingSpreeScore},
    {"BonusSpecificKillingSpreeCount", &G::bonusSpecificKillingSpreeCount},
    {"BonusCourageSpreeScore", &G::bonusCourageSpreeScore},
    {"BonusCourageSpreeHealth", &G::bonusCourageSpreeHealth},
    {"BonusObjectKillingSpreeScore", &G::bonusObjectKillingSpreeScore},
    {"BonusObjectKillingSpreeCount", &G::bonusObjectKillingSpreeCount},
    {"BonusMassacreScore", &G::bonusMassacreScore},
    {"BonusMassacreCount", &G::bonusMassacreCount},
    {"BonusCloseCallScore", &G::bonusCloseCallScore},
    {"BonusCloseCallMinHealth", &G::bonusCloseCallMinHealth},
    {"BonusCloseCallMaxHealth", &G::bonusCloseCallMaxHealth},
    {"BonusNearDeathScore", &G::bonusNearDeathScore},
    {"BonusNearDeathMinHealth", &G::bonusNearDeathMinHealth},
    {"BonusNearDeathMaxHealth", &G::bonusNearDeathMaxHealth},
    {"AttributePointsPerLevel", &G::attributePointsPerLevel},
    {"BaseSkillPointsPerLevel", &G::baseSkillPointsPerLevel},
    {"LevelsBetweenSkillPointRaises", &G::levelsBetweenSkillPointRaises},
    {"SkillPointRaise", &G::skillPointRaise},
    {"MaxRecruits", &G::maxRecruits},
    {"MaxMoney", &G::maxMoney},
    {"WarpRings", &G::warpRings},
    {"RelocateRings", &G::relocateRings},
    {"BonusChestGoodDepth", &G::bonusChestGoodDepth},
    {"BonusChestGreatDepth", &G::bonusChestGreatDepth},
    {"BonusChestRings", &G::bonusChestRings},
    {"InventorySize", &G::inventorySize},
    {"BookshelfSize", &G::bookshelfSize},
    {"InventoryTempSlot", &G::inventoryTempSlot},
    {"IdentifyCost", &G::identifyCost},
    {"MaxLevel", &G::maxLevel},
    {"ScoreForSecret", &G::scoreForSecret},
    {"ScoreForSuperSecret", &G::scoreForSuperSecret},
    {"BronzeTrophyPoints", &G::bronzeTrophyPoints},
    {"SilverTrophyPoints", &G::silverTrophyPoints},
    {"GoldTrophyPoints", &G::goldTrophyPoints},
    {"LowHealthSoundWarningLevel", &G::lowHealthSoundWarningLevel},
    {"MaxInfluence", &G::maxInfluence},
    {"MinSellPercentPrice", &G::minSellPercentPrice},
    {RulesKeys::kSellFractionLevels, &G::sellFractionLevels},
};

// Read the same way as the int keys. Some names come from RulesKeys constants, which keeps them
// shared with other readers of those keys.
constexpr Key<float> kFloatKeys[] = {
    {"MinIdentifyTime", &G::minIdentifyTime},
    {"CreatingGateTime", &G::creatingGateTime},
    {"BaseIdentifyTime", &G::baseIdentifyTime},
    {"IdentifyTimeIncreasePerLevel", &G::identifyTimeIncreasePerLevel},
    {"IdentifyTimeDecreasePerLevel", &G::identifyTimeDecreasePerLevel},
    {"MinChestOpenTime", &G::minChestOpenTime},
    {"BaseChestOpenTime", &G::baseChestOpenTime},
    {"ChestOpenTimeIncreasePerLevel", &G::chestOpenTimeIncreasePerLevel},
    {"ChestOpenTimeDecreasePerLevel", &G::chestOpenTimeDecreasePerLevel},
    {"TileSize", &G::tileSize},
    {"SunriseStart", &G::sunriseStart},
    {"SunsetEnd", &G::sunsetEnd},
    {"RealToWorldTimeFactor", &G::realToWorldTimeFactor},
    {"BaseItemTimeOnGround", &G::baseItemTimeOnGround},
    {"MonsterRespawnTime", &G::monsterRespawnTime},
    {"RespawnMinPlayerDistance", &G::respawnMinPlayerDistance},
    {"BonusOverkillDamageMult", &G::bonusOverkillDamageMult},
    {"BonusKillingSpreeTime", &G::bonusKillingSpreeTime},
    {"BonusSpecificKillingSpreeTime", &G::bonusSpecificKillingSpreeTime},
    {"BonusObjectKillingSpreeTime", &G::bonusObjectKillingSpreeTime},
    {"BonusMassacreTime", &G::bonusMassacreTime},
    {"ResurrectHealthPercent", &G::resurrectHealthPercent},
    {"ResurrectPowerPercent", &G::resurrectPowerPercent},
    {RulesKeys::kMoneyPerSkillPoint, &G::moneyPerSkillPoint},
    {"BaseXpNeededEachLevel", &G::baseXpNeededEachLevel},
    {RulesKeys::kXpMultPerLevelAbove, &G::xpMultPerLevelAbove},
    {RulesKeys::kXpMultPerLevelBelow, &G::xpMultPerLevelBelow},
    {"SecretDiscoveryXpMult", &G::secretDiscoveryXpMult},
    {"LevelDiscoveryXpMult", &G::levelDiscoveryXpMult},
    {"GuardHateMult", &G::guardHateMult},
    {"LeaderXpShare", &G::leaderXpShare},
    {"MonsterSkillPointsPerLevel", &G::monsterSkillPointsPerLevel},
    {"KillAllMonstersScoreMult", &G::killAllMonstersScoreMult},
    {"FoundAllSecretsScoreMult", &G::foundAllSecretsScoreMult},
    {"MaxSelectedEntityDistance", &G::maxSelectedEntityDistance},
    {"MinSelectionSize", &G::minSelectionSize},
    {"DamageEventMaxTime", &G::damageEventMaxTime},
    {"DamageEventSpeed", &G::damageEventSpeed},
    {"DamageEventFadeTime", &G::damageEventFadeTime},
    {"OverHeadIconSize", &G::overHeadIconSize},
    {"OverHeadIconAlpha", &G::overHeadIconAlpha},
    {"UseHintFadeInSpeed", &G::useHintFadeInSpeed},
    {"UseHintFadeOutSpeed", &G::useHintFadeOutSpeed},
    {"UseHintSize", &G::useHintSize},
    {"PvpDamageMult", &G::pvpDamageMult},
    {"ArmorAbsorbMultiplier", &G::armorAbsorbMultiplier},
    {"ArmorMinAbsorbPercent", &G::armorMinAbsorbPercent},
    {"ResistanceAbsorbMultiplier", &G::resistanceAbsorbMultiplier},
    {"ResistanceMinAbsorbPercent", &G::resistanceMinAbsorbPercent},
    {"ResistanceDotMultiplier", &G::resistanceDotMultiplier},
    {RulesKeys::kTypicalDamageBase, &G::typicalDamageBase},
    {RulesKeys::kTypicalDamagePerLevel, &G::typicalDamagePerLevel},
    {"InfluenceMultDestroyedCovenant", &G::influenceMultDestroyedCovenant},
    {"InfluenceMultCombatXp", &G::influenceMultCombatXp},
    {"InfluenceMultSecretXp", &G::influenceMultSecretXp},
    {"InfluenceMultQuestXp", &G::influenceMultQuestXp},
    {"InfluenceMultExplorationXp", &G::influenceMultExplorationXp},
    {"HardGoalEachLevel", &G::hardGoalEachLevel},
    {"EasyGoalEachLevel", &G::easyGoalEachLevel},
    {"TaxPeriod", &G::taxPeriod},
    {"PurgeEntitiesThreshold", &G::purgeEntitiesThreshold},
    {"TaxMult", &G::taxMult},
    {"MinSellPercent", &G::minSellPercent},
    {"MaxSellPercent", &G::maxSellPercent},
    {RulesKeys::kSellFractionStart, &G::sellFractionStart},
    {RulesKeys::kSellFractionEnd, &G::sellFractionEnd},
    {"TradeAdditionPercent", &G::tradeAdditionPercent},
    {"RumorFailureChancePartial", &G::rumorFailureChancePartial},
    {"RumorFailureChanceComplete", &G::rumorFailureChanceComplete},
    {"RumorFailureChanceUnknownBackfire", &G::rumorFailureChanceUnknownBackfire},
    {"RumorFailureChanceCompleteBackfire", &G::rumorFailureChanceCompleteBackfire},
    {"RumorMinPercentChange", &G::rumorMinPercentChange},
    {"RumorMaxPercentChange", &G::rumorMaxPercentChange},
    {"MoneyChance", &G::moneyChance},
    {"MinMoneyPerLevel", &G::minMoneyPerLevel},
    {"MaxMoneyPerLevel", &G::maxMoneyPerLevel},
    {"StartMoneyDropsBase", &G::startMoneyDropsBase},
    {"StartMoneyDropsPerLevel", &G::startMoneyDropsPerLevel},
    {"PotentialRecruitArriveChance", &G::potentialRecruitArriveChance},
    {"PotentialRecruitArriveTime", &G::potentialRecruitArriveTime},
};

// Booleans are stored as integers: any non-zero value reads as true. An absent key keeps the
// default through its 1/0 encoding.
constexpr Key<bool> kBoolKeys[] = {
    {"LevelUpOnDungeonDepth", &G::levelUpOnDungeonDepth},
    {"ClearKeysOnDungeonDepth", &G::clearKeysOnDungeonDepth},
    {"SpawnConnectingGates", &G::spawnConnectingGates},
    {"UsingCovenants", &G::usingCovenants},
    {"WinConditionCovenantsEliminated", &G::winConditionCovenantsEliminated},
    {"WinConditionAllQuestsSolved", &G::winConditionAllQuestsSolved},
    {"ConfirmWin", &G::confirmWin},
    {"ForceWin", &G::forceWin},
    {"UsesSaveGames", &G::usesSaveGames},
    {"LimitedLives", &G::limitedLives},
    {"AutoTarget", &G::autoTarget},
    {"UseNewCharSkillBonuses", &G::useNewCharSkillBonuses},
    {"ShowSelectedEntityIcon", &G::showSelectedEntityIcon},
    {"EitherButtonToUseItem", &G::eitherButtonToUseItem},
    {"ShowLineOfSight", &G::showLineOfSight},
    {"ShowSkillDetails", &G::showSkillDetails},
    {"ShowStatusEffectDetails", &G::showStatusEffectDetails},
    {"ShowDescriptionHint", &G::showDescriptionHint},
    {"ShowRightClickHint", &G::showRightClickHint},
};

// Strings keep their default when the key is absent.
constexpr Key<std::string> kStringKeys[] = {
    {"GameName", &G::gameName},
    {"Version", &G::version},
    {"TutorialQuest", &G::tutorialQuest},
    {"WonGameText", &G::wonGameText},
    {"LostGameText", &G::lostGameText},
    {"SoundNameIdentifying", &G::soundNameIdentifying},
    {"SoundNameDoneIdentifying", &G::soundNameDoneIdentifying},
    {"SoundNameOpeningChest", &G::soundNameOpeningChest},
    {"SoundNameSearchingSecretStash", &G::soundNameSearchingSecretStash},
    {"SoundNameSearchingDeadBody", &G::soundNameSearchingDeadBody},
    {"SoundNameCreatingGate", &G::soundNameCreatingGate},
    {"SoundNameTimeTick", &G::soundNameTimeTick},
    {"SoundNameLowHealth", &G::soundNameLowHealth},
    {"LevelUpEffect", &G::levelUpEffect},
    {"BonusChestNormalName", &G::bonusChestNormalName},
    {"BonusChestDecentName", &G::bonusChestDecentName},
    {"BonusChestGoodName", &G::bonusChestGoodName},
    {"BonusChestGreatName", &G::bonusChestGreatName},
};

// Each of these is a single text field parsed by ParsePair, so one number sets both halves.
constexpr Key<FloatPair> kPairKeys[] = {
    {"GridSize", &G::gridSize},
    {"GridOffset", &G::gridOffset},
    {"StartPosition", &G::startPosition},
    {"TownGatePosition", &G::townGatePosition},
    {"DrawDistance", &G::drawDistance},
    {"PurgeEntitiesTime", &G::purgeEntitiesTime},
};

// Up to two numbers separated by blanks; one number sets both, none keeps the fallback.
FloatPair ParsePair(std::string_view text, FloatPair fallback)
{
    // At most two tokens are read; anything after the second is ignored.
    float numbers[2] = {};
    int found = 0;
    size_t position = 0;
    while (found < 2) {
        // Only spaces and tabs count as separators.
        position = text.find_first_not_of(" \t", position);
        if (position == std::string_view::npos)
            break;
        // The npos from find_first_of is capped at the text's size, so the last token runs to the
        // end. Example: "32 16" gives {32, 16}, "8" gives {8, 8}, and "" or "  " keeps the
        // fallback.
        size_t end = std::min(text.find_first_of(" \t", position), text.size());
        numbers[found++] = ParseFloat(text.substr(position, end - position));
        position = end;
    }
    if (found == 0)
        return fallback;
    return FloatPair{numbers[0], found == 2 ? numbers[1] : numbers[0]};
}

// A "ColorType" name or an index; an unknown name or an index outside the table is logged and
// keeps the fallback.
int32_t ReadTuningColor(const DatabaseEntry& entry, const std::string& key, int32_t fallback)
{
    // An empty or missing field keeps the fallback without a log.
    std::string text = entry.GetString(key);
    if (text.empty())
        return fallback;
    // Text that is not an integer is taken as a ColorType name. Integer text is taken as a direct
    // table index.
    if (!IsIntegerText(text)) {
        const EnumTable* colors = EnumTable::Find("ColorType");
        int32_t index = colors->IndexOf(text);
        if (index >= 0)
            return index;
        colors->Lookup(text);  // for its "Unknown ColorType name" line
        return fallback;
    }
    int32_t index = ParseInt(text);
    // Valid indexes are 0..ColorType::kCount - 1. A value outside that range, negative included,
    // logs and keeps the fallback.
    if (index >= 0 && index < ColorType::kCount)
        return index;
    DebugSystem::Print(kPrintError, "GameSystem %s: colour %s is outside the colour table\n", key.c_str(),
                       text.c_str());
    return fallback;
}

// key + each name of the table, in value order; an empty name reads nothing.
template <class T, size_t N, class Read>
void ReadByName(const DatabaseEntry& entry, std::string_view prefix, const char* tableName, std::array<T, N>& out,
                Read read)
{
    // A table that is not registered reads nothing, leaving every entry of out at its default.
    const EnumTable* table = EnumTable::Find(tableName);
    // Keys asked for: prefix + names(tableName).
    for (size_t i = 0; i < N && table; ++i) {
        // Matching is by position: entry i of the array takes the table's name for value i, so the
        // array and the enum table must agree in order. For example, prefix "XpMultMonster" and a
        // name N ask for the key "XpMultMonster" + N.
        const std::string& name = table->GetName(static_cast<int32_t>(i));
        if (!name.empty())
            out[i] = read(entry, std::string(prefix) + name, out[i]);
    }
}

// ReadFloat, ReadInt and ReadString adapt the entry's getters to the reader signature ReadByName
// calls: entry, key and the current value as fallback.
float ReadFloat(const DatabaseEntry& entry, const std::string& key, float fallback)
{
    return entry.GetFloat(key, fallback);
}

int32_t ReadInt(const DatabaseEntry& entry, const std::string& key, int32_t fallback)
{
    return entry.GetInt(key, fallback);
}

std::string ReadString(const DatabaseEntry& entry, const std::string& key, const std::string& fallback)
{
    return entry.GetString(key, fallback);
}

// key is "TownSpot" and the type's name; the facing is read beside it.
TownSpot ReadTownSpot(const DatabaseEntry& entry, const std::string& key, const TownSpot& fallback)
{
    // The field holds "level x y". A missing or unreadable number, a negative level or a
    // non-finite coordinate returns the whole fallback spot untouched.
    std::istringstream text(entry.GetString(key));
    TownSpot spot;
    if (!(text >> spot.level >> spot.x >> spot.y) || spot.level < 0 || !std::isfinite(spot.x) || !std::isfinite(spot.y))
        return fallback;
    // Keys asked for: "TownFacing" + NpcType.
    spot.facing = std::clamp(entry.GetInt("TownFacing" + key.substr(std::string_view("TownSpot").size()), 0), 0, 7);
    // The facing comes from the "TownFacing" key with the same type suffix, defaults to 0 and is
    // clamped into 0..7. set is raised only on this path, after a successful parse.
    spot.set = true;
    return spot;
}

// Every scalar is read with the current member as its default, so keys missing from the record
// leave the constructor values in place. Each table writes only its own members.
void ReadScalars(G& tuning, const DatabaseEntry& entry)
{
    // Keys asked for: kIntKeys.
    for (const auto& key : kIntKeys)
        tuning.*key.member = entry.GetInt(key.name, tuning.*key.member);
    // Keys asked for: kFloatKeys.
    for (const auto& key : kFloatKeys)
        tuning.*key.member = entry.GetFloat(key.name, tuning.*key.member);
    // Keys asked for: kBoolKeys.
    for (const auto& key : kBoolKeys)
        tuning.*key.member = entry.GetInt(key.name, tuning.*key.member ? 1 : 0) != 0;
    // Keys asked for: kStringKeys.
    for (const auto& key : kStringKeys)
        tuning.*key.member = entry.GetString(key.name, tuning.*key.member);
    // Keys asked for: kPairKeys.
    for (const auto& key : kPairKeys)
        tuning.*key.member = ParsePair(entry.GetString(key.name), tuning.*key.member);
}

// These are the per-enum tables. Most go through ReadByName; spawn categories, attribute caps,
// power weights, worths and trade routes build their keys directly.
void ReadTables(G& tuning, const DatabaseEntry& entry)
{
    // The difficulty tables are indexed by WorldDifficultyLevel, the same indexing the GameData
    // difficulty getters use.
    ReadByName(entry, "DifficultyTimeMult", "WorldDifficultyLevel", tuning.difficultyTimeMult, ReadFloat);
    ReadByName(entry, "DifficultyLivesChange", "WorldDifficultyLevel", tuning.difficultyLivesChange, ReadInt);
    ReadByName(entry, "DifficultyMonsterLevelStart", "WorldDifficultyLevel", tuning.difficultyMonsterLevelStart,
               ReadInt);
    ReadByName(entry, RulesKeys::kDifficultyMinLevel, "WorldDifficultyLevel", tuning.difficultyMinLevel, ReadInt);
    ReadByName(entry, "MonsterDefenseMult", "WorldDifficultyLevel", tuning.monsterDefenseMult, ReadFloat);
    ReadByName(entry, "MonsterAttackMult", "WorldDifficultyLevel", tuning.monsterAttackMult, ReadFloat);
    ReadByName(entry, "MonsterHealthMult", "WorldDifficultyLevel", tuning.monsterHealthMult, ReadFloat);
    ReadByName(entry, "MonsterDamageMult", "WorldDifficultyLevel", tuning.monsterDamageMult, ReadFloat);
    ReadByName(entry, "MonsterResistanceMult", "WorldDifficultyLevel", tuning.monsterResistanceMult, ReadFloat);
    ReadByName(entry, "MonsterSpeedMult", "WorldDifficultyLevel", tuning.monsterSpeedMult, ReadFloat);
    // Keys asked for: {"SpawnCategoryXpMult", "SpawnCategoryScoreMult"} + 0..7.
    for (int32_t i = 0; i < kSpawnCategoryCount; ++i) {
        // Spawn categories use numeric suffixes rather than enum names, so the keys are
        // "SpawnCategoryXpMult0" up to kSpawnCategoryCount - 1.
        tuning.spawnCategoryXpMult[i] =
            entry.GetFloat("SpawnCategoryXpMult" + std::to_string(i), tuning.spawnCategoryXpMult[i]);
        tuning.spawnCategoryScoreMult[i] =
            entry.GetFloat("SpawnCategoryScoreMult" + std::to_string(i), tuning.spawnCategoryScoreMult[i]);
    }
    // Ground time is indexed by ItemRarity and the monster experience factors by MonsterRarity.
    ReadByName(entry, "TimeOnGroundMult", "ItemRarity", tuning.timeOnGroundMult, ReadFloat);
    ReadByName(entry, "XpMultMonster", "MonsterRarity", tuning.xpMultMonster, ReadFloat);
    // The colour tables go through ReadTuningColor, so each accepts a ColorType name or an index
    // and logs a bad value.
    ReadByName(entry, RulesKeys::kItemTypeColor, "ItemType", tuning.itemTypeColor, ReadTuningColor);
    ReadByName(entry, RulesKeys::kItemQualityColor, "ItemRarity", tuning.itemQualityColor, ReadTuningColor);
    ReadByName(entry, RulesKeys::kMonsterRarityColor, "MonsterRarity", tuning.monsterRarityColor, ReadTuningColor);
    ReadByName(entry, RulesKeys::kTreatyColor, "CovenantTreaty", tuning.treatyColor, ReadTuningColor);
    ReadByName(entry, RulesKeys::kTradeRouteColor, "TradeRouteType", tuning.tradeRouteColor, ReadTuningColor);
    ReadByName(entry, "DirectDamagePercent", "DamageType", tuning.directDamagePercent, ReadFloat);
    ReadByName(entry, "DamageOverTimePercent", "DamageType", tuning.damageOverTimePercent, ReadFloat);
    // Sound and effect names are strings keyed by AttackSoundType; an absent key keeps the default
    // name.
    ReadByName(entry, "CombatEffect", "AttackSoundType", tuning.combatEffect, ReadString);
    ReadByName(entry, "AttackSound", "AttackSoundType", tuning.attackSound, ReadString);
    ReadByName(entry, "RumorCostPerLevel", "RumorLevel", tuning.rumorCostPerLevel, ReadFloat);
    ReadByName(entry, "RumorChance", "RumorLevel", tuning.rumorChance, ReadFloat);
    // Town spots read "TownSpot" + the NpcType name, and ReadTownSpot builds the matching facing
    // key from the same suffix.
    ReadByName(entry, "TownSpot", "NpcType", tuning.townSpots, ReadTownSpot);
    // Keys asked for: "Max" + CharacterStat[BaseStrength..BaseSpirit].
    for (int32_t i = 0; i < kAttributeCount; ++i)
        tuning.attributeCap[i] = entry.GetInt("Max" + GetCharacterStatName(CharacterStat::BaseStrength + i, false),
                                              tuning.attributeCap[i]);
    // Keys asked for: "PowerWeight" + {"House", "AbsoluteInfluence", "People", "Items", "LifeStone"}.
    for (int32_t i = 0; i < kPowerWeightCount; ++i) {
        // Each weight is keyed by the CovenantStat name of the stat at that position in
        // kPowerWeightStats. The weight array therefore follows that list's order, not the enum's.
        std::string key = RulesKeys::kPowerWeight + EnumTable::Find("CovenantStat")->GetName(kPowerWeightStats[i]);
        tuning.powerWeight[i] = entry.GetFloat(key, tuning.powerWeight[i]);
    }
    // Worths are read for every value of ValueEachPoint::kCount, in index order.
    const EnumTable* worths = EnumTable::Find("ValueEachPoint");
    // Keys asked for: "ValueEachPoint" + ValueEachPoint.
    for (int32_t i = 0; i < ValueEachPoint::kCount; ++i)
        tuning.valueEachPoint[i] = entry.GetFloat("ValueEachPoint" + worths->GetName(i), tuning.valueEachPoint[i]);
    const EnumTable* routes = EnumTable::Find("TradeRouteType");
    // Keys asked for: "TradeRoute" + TradeRouteType + {"Start", "MaxPercent", "IncreasePerHour"}.
    for (int32_t kind = 0; kind < TradeRouteType::kCount; ++kind) {
        // Example: a route named R asks for "TradeRouteRStart", "TradeRouteRMaxPercent" and
        // "TradeRouteRIncreasePerHour". A key that is missing keeps that field's current value.
        std::string prefix = "TradeRoute" + routes->GetName(kind);
        TradeRouteTuning& route = tuning.tradeRoutes[kind];
        route.start = entry.GetFloat(prefix + "Start", route.start);
        route.maxPercent = entry.GetFloat(prefix + "MaxPercent", route.maxPercent);
        route.increasePerHour = entry.GetFloat(prefix + "IncreasePerHour", route.increasePerHour);
    }
}

// The nearest record of the chain that gives a list gives all of it: lists replace, never add up.
void ReadLists(G& tuning, const DatabaseEntry& entry)
{
    // Fonts and DeathScoreMult are read straight into the tuning's vectors.
    entry.GetStringList("Fonts", tuning.fonts, true, true);
    entry.GetFloatList("DeathScoreMult", tuning.deathScoreMult, true, true);
    std::vector<std::string> offsets;
    // Hint offsets are read as text first, and each entry is then parsed as a pair. An entry with
    // no number becomes FloatPair{}.
    entry.GetStringList("UseHintOffset", offsets, true, true);
    // push_back appends, and Load resets the tuning first, so the vector starts empty and holds
    // only this record's offsets.
    for (const std::string& offset : offsets)
        tuning.useHintOffsets.push_back(ParsePair(offset, FloatPair{}));
}

// A size of 0 or less (or not a number) would leave every cell computation dividing by
// nothing: such a value is refused for the default.
template <class T>
void RequirePositive(T& value, T fallback, const char* key)
{
    // Written as value > 0 so that NaN, which fails every comparison, is also replaced. Zero and
    // negative values fall through as well.
    if (value > T{})
        return;
    // Printed as an error because the data's value is thrown away for the default.
    DebugSystem::Print(kPrintError, "GameSystem %s must be above 0; the default is used\n", key);
    value = fallback;
}

// The level's cell counts are 32-bit products of these: a size past the bound would ask for
// gigabytes per level, so it is held to the bound.
template <class T>
void RequireAtMost(T& value, T bound, const char* key)
{
    // NaN fails this test too and is replaced by the bound.
    if (value <= bound)
        return;
    // Printed as a warning, not an error, because the value is held in range instead of being
    // replaced by the default.
    DebugSystem::Print(kPrintWarning, "GameSystem %s %g is above %g; %g is used\n", key, static_cast<double>(value),
                       static_cast<double>(bound), static_cast<double>(bound));
    value = bound;
}

void DeriveGeometry(G& tuning)
{
    // The fallbacks come from a freshly built tuning, so they always equal the constructor's
    // initial values.
    const G defaults;
    // The upper bounds run before the positivity checks. A NaN size is therefore first set to its
    // bound, and only zero or negative values reach RequirePositive.
    RequireAtMost(tuning.levelTileWidth, G::kMaxLevelTiles, "LevelTileWidth");
    RequireAtMost(tuning.levelTileHeight, G::kMaxLevelTiles, "LevelTileHeight");
    RequireAtMost(tuning.tileSize, G::kMaxTileSize, "TileSize");
    RequirePositive(tuning.levelTileWidth, defaults.levelTileWidth, "LevelTileWidth");
    RequirePositive(tuning.levelTileHeight, defaults.levelTileHeight, "LevelTileHeight");
    RequirePositive(tuning.blockTileWidth, defaults.blockTileWidth, "BlockTileWidth");
    RequirePositive(tuning.blockTileHeight, defaults.blockTileHeight, "BlockTileHeight");
    RequirePositive(tuning.tileSize, defaults.tileSize, "TileSize");
    // Both grid components must be positive, though only x enters the cell count below.
    RequirePositive(tuning.gridSize.x, defaults.gridSize.x, "GridSize");
    RequirePositive(tuning.gridSize.y, defaults.gridSize.y, "GridSize");

    // Integer division: tiles that do not fill a whole block are dropped. Example: 100 tiles wide
    // with 16-tile blocks gives 6 blocks per row.
    tuning.blocksPerRow = tuning.levelTileWidth / tuning.blockTileWidth;
    tuning.blocksPerColumn = tuning.levelTileHeight / tuning.blockTileHeight;
    // Only gridSize.x sets the count, rounded to the nearest whole. Example: tile size 32 and grid
    // 8 give 4 cells per tile. Grid 100 gives floor(0.32 + 0.5) = 0, which the check below raises
    // to 1.
    tuning.cellsPerTile = FloorToInt(tuning.tileSize / tuning.gridSize.x + 0.5f);
    if (tuning.cellsPerTile < 1) {
        DebugSystem::Print(kPrintError, "GameSystem GridSize %g is above twice TileSize %g; one cell per tile is used\n",
                           tuning.gridSize.x, tuning.tileSize);
        // A count of 0 would make every cell count below 0, so at least one cell per tile is kept.
        tuning.cellsPerTile = 1;
    }
    // Capped because the per-block and per-level cell counts below are products of this count and
    // the tile counts.
    RequireAtMost(tuning.cellsPerTile, G::kMaxCellsPerTile, "cells per tile (TileSize over GridSize)");
    // Example: 4 cells per tile and 16-tile blocks give 64 cells along each block side.
    tuning.cellsPerBlockX = tuning.cellsPerTile * tuning.blockTileWidth;
    tuning.cellsPerBlockY = tuning.cellsPerTile * tuning.blockTileHeight;
    // Example: 4 cells per tile and 100 tiles give 400 cells along each level side. The 32-bit
    // product stays bounded because both factors were capped above.
    tuning.cellsPerLevelX = tuning.cellsPerTile * tuning.levelTileWidth;
    tuning.cellsPerLevelY = tuning.cellsPerTile * tuning.levelTileHeight;
    // World sizes are tile counts times tileSize. The halves are precomputed beside them.
    tuning.levelWidth = static_cast<float>(tuning.levelTileWidth) * tuning.tileSize;
    tuning.levelHeight = static_cast<float>(tuning.levelTileHeight) * tuning.tileSize;
    tuning.halfLevelWidth = tuning.levelWidth * 0.5f;
    tuning.halfLevelHeight = tuning.levelHeight * 0.5f;
    tuning.blockWidth = static_cast<float>(tuning.blockTileWidth) * tuning.tileSize;
    tuning.blockHeight = static_cast<float>(tuning.blockTileHeight) * tuning.tileSize;
}

void DeriveXpTable(G& tuning, const DatabaseEntry* entry)
{
    // A MaxLevel outside 1..kLevelLimit is printed and clamped. This bounds the table's size and
    // ensures slot 1 always exists.
    if (tuning.maxLevel < 1 || tuning.maxLevel > kLevelLimit) {
        DebugSystem::Print(kPrintError, "GameSystem MaxLevel %d is outside 1..%d\n", tuning.maxLevel, kLevelLimit);
        tuning.maxLevel = std::clamp(tuning.maxLevel, 1, kLevelLimit);
    }
    // maxLevel + 1 slots, so the table is indexed by level directly; slot 0 stays 0.
    tuning.xpNeeded.assign(static_cast<size_t>(tuning.maxLevel) + 1, 0);
    // The factor carries forward: a level without its own XpFactorLevel key reuses the previous
    // level's factor, and product multiplies the factors of every level up to the current one.
    float factor = 1.0f;
    float product = 1.0f;
    // Keys asked for: "XpFactorLevel" + 2..1000.
    for (int32_t level = 1; level <= tuning.maxLevel; ++level) {
        if (level >= 2) {
            std::string key = RulesKeys::kXpFactorLevel + std::to_string(level);
            // With a null entry no key is read, so every factor stays 1 and each level needs the
            // base amount.
            if (entry && entry->FindField(key))
                factor = entry->GetFloat(key, factor);
            product *= factor;
        }
        // Each need is rounded up. Example: base 100, factor 1.5 at level 2 and no later keys give
        // level 1 100, level 2 150 and level 3 225.
        tuning.xpNeeded[static_cast<size_t>(level)] = CeilToInt(tuning.baseXpNeededEachLevel * product);
    }
}

} // namespace

// Multipliers of 1 and minimum levels of 1 are the neutral values filled here. Tables not listed
// keep whatever their member declarations give them.
GameSystemTuning::GameSystemTuning()
{
    difficultyTimeMult.fill(1.0f);
    difficultyMonsterLevelStart.fill(1);
    difficultyMinLevel.fill(1);
    timeOnGroundMult.fill(1.0f);
    xpMultMonster.fill(1.0f);
    for (auto* table : {&monsterDefenseMult, &monsterAttackMult, &monsterHealthMult, &monsterDamageMult,
                        &monsterResistanceMult, &monsterSpeedMult})
        table->fill(1.0f);
    spawnCategoryXpMult.fill(1.0f);
    spawnCategoryScoreMult.fill(1.0f);
}

// Resets to a fresh default first, so a reload never keeps values from an earlier record or
// appends to earlier lists. Derivation runs even without an entry, so the geometry and the
// experience table are always computed, from defaults when nothing was read.
void GameSystemTuning::Load(const DatabaseEntry* entry)
{
    *this = GameSystemTuning();
    // ReadByName and ReadTables look enum tables up by name, so registration has to come before
    // any reading.
    RegisterRulesEnumTables();
    if (entry) {
        ReadScalars(*this, *entry);
        ReadTables(*this, *entry);
        ReadLists(*this, *entry);
    } else {
        // Without an entry nothing is read, and every value stays at its constructor default.
        DebugSystem::Print(kPrintError, "GameSystem database entry not found!\n");
    }
    // Derivation follows reading, so sizes from the record are checked before the cell counts and
    // world sizes are built from them.
    DeriveGeometry(*this);
    // The experience table comes last and takes the entry so it can read the per-level
    // XpFactorLevel keys.
    DeriveXpTable(*this, entry);
}
