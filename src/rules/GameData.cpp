// GameData -- the game's definition lists and tuning values, read from the game database once at start-up.
#include "rules/GameData.h"

#include "core/ColorCode.h"
#include "core/Database.h"
#include "core/DebugSystem.h"
#include "rules/CharacterClass.h"
#include "rules/Formulas.h"
#include "rules/RulesEnums.h"
#include "rules/chat/NpcChat.h"
#include "rules/covenants/CovenantDefinition.h"
#include "rules/covenants/CovenantTrait.h"
#include "rules/monsters/Attachment.h"
#include "rules/monsters/MonsterArchetype.h"
#include "rules/monsters/MonsterDefinition.h"
#include "rules/monsters/MonsterEnhancement.h"
#include "rules/monsters/MonsterType.h"
#include "rules/quests/QuestDefinition.h"
#include "rules/skills/SkillDefinition.h"
#include "rules/skills/SkillTree.h"
#include "rules/statuseffects/StatusEffectBase.h"

#include <algorithm>
#include <array>

// Null until an instance is assigned. The destructor clears it only while it still points at the
// object being destroyed, and ClampLevel checks it before reading the tuning.
GameData* gGameData = nullptr;

namespace {

// Returns a copy of the table entry. For an index outside the table it prints an error line naming
// the table and its valid range, then returns the caller's neutral fallback. A negative index is
// caught by the first test, before the size_t cast could turn it into a huge value.
template <class T, size_t N>
T GameDataAt(const std::array<T, N>& table, int32_t index, T fallback, const char* what)
{
    if (index >= 0 && static_cast<size_t>(index) < N)
        return table[static_cast<size_t>(index)];
    DebugSystem::Print(kPrintError, "GameData %s index %d outside 0..%zu\n", what, index, N - 1);
    return fallback;
}

// A static empty string, so GetTextFontName can return a reference that stays valid after the call
// when the font list is empty.
const std::string kGameDataNoText;

} // namespace

GameData::GameData()
{
    // The enum tables are registered at construction, so the name-based reads in the tuning and
    // record loaders can find them.
    RegisterRulesEnumTables();
}

GameData::~GameData()
{
    // Clears the global only when it names this object, so destroying some other instance leaves
    // the live pointer in place.
    if (gGameData == this)
        gGameData = nullptr;
}

void GameData::Load(const Database& database)
{
    // The tuning is read before any record list, so a loader that reads the tuning sees loaded
    // values. The item records are given the same GameSystem entry. A missing entry still loads
    // the tuning, which then keeps its defaults after an error line.
    gameSystemEntry = database.FindEntryByName("GameSystem");
    tuning.Load(gameSystemEntry);
    itemRecords.Load(database, gameSystemEntry);
    LoadSkillRecords(database);
    LoadMonsterRecords(database);
    LoadCovenantRecords(database);
    LoadQuestRecords(database);
}

std::string GameData::GetNameById(std::string_view key) const
{
    return gameSystemEntry ? gameSystemEntry->GetString(key) : std::string();
}

GameData::LevelPosition GameData::GetGatePosition(int32_t) const
{
    // The index is ignored: every index names the single town gate on level 0, which is always
    // marked valid.
    return LevelPosition{0, tuning.townGatePosition.x, tuning.townGatePosition.y, true};
}

const std::string& GameData::GetTextFontName(int32_t n) const
{
    if (tuning.fonts.empty())
        return kGameDataNoText;
    // An index outside the list falls back to font 0 instead of failing.
    if (n < 0 || static_cast<size_t>(n) >= tuning.fonts.size())
        n = 0;
    return tuning.fonts[static_cast<size_t>(n)];
}

int32_t GameData::GetAttributeCap(int32_t attribute) const
{
    return GameDataAt(tuning.attributeCap, attribute, 0, "attribute cap");
}

float GameData::GetDeathScoreMult(int32_t deaths) const
{
    // A negative death count, or one past the list, scores at factor 1 without a log, unlike the
    // tables read through GameDataAt.
    if (deaths < 0 || static_cast<size_t>(deaths) >= tuning.deathScoreMult.size())
        return 1.0f;
    return tuning.deathScoreMult[static_cast<size_t>(deaths)];
}

int32_t GameData::GetDifficultyMinLevel(int32_t difficulty) const
{
    return GameDataAt(tuning.difficultyMinLevel, difficulty, 1, "difficulty minimum level");
}

bool GameData::MayPlayDifficulty(int32_t difficulty, int32_t level, bool beatBelow) const
{
    // Having beaten the difficulty below opens this one whatever the level.
    return beatBelow || level >= GetDifficultyMinLevel(difficulty);
}

int32_t GameData::GetDifficultyMonsterLevelStart(int32_t difficulty) const
{
    return GameDataAt(tuning.difficultyMonsterLevelStart, difficulty, 1, "difficulty monster level");
}

float GameData::GetDifficultyTimeMult(int32_t difficulty) const
{
    return GameDataAt(tuning.difficultyTimeMult, difficulty, 1.0f, "difficulty time factor");
}

int32_t GameData::GetDifficultyLivesChange(int32_t difficulty) const
{
    return GameDataAt(tuning.difficultyLivesChange, difficulty, 0, "difficulty lives change");
}

float GameData::GetXpMultMonster(int32_t rarity) const
{
    return GameDataAt(tuning.xpMultMonster, rarity, 1.0f, "monster experience factor");
}

int32_t GameData::GetItemTypeColor(int32_t itemType) const
{
    return GameDataAt(tuning.itemTypeColor, itemType, 0, "item type colour");
}

std::string GameData::GetItemQualityColorCode(int32_t quality) const
{
    return MakeColorCode(GameDataAt(tuning.itemQualityColor, quality, kNormalTextColor, "item quality colour"));
}

std::string GameData::GetMonsterRarityColorCode(int32_t rarity) const
{
    return MakeColorCode(GameDataAt(tuning.monsterRarityColor, rarity, kNormalTextColor, "monster rarity colour"));
}

int32_t GameData::GetTreatyColor(int32_t treaty) const
{
    return GameDataAt(tuning.treatyColor, treaty, 0, "treaty colour");
}

int32_t GameData::GetTradeRouteColor(int32_t kind) const
{
    return GameDataAt(tuning.tradeRouteColor, kind, 0, "trade route colour");
}

float GameData::GetValueEachPoint(int32_t value) const
{
    return GameDataAt(tuning.valueEachPoint, value, 0.0f, "ValueEachPoint");
}

int32_t GameData::XpNeededForLevel(int32_t level) const
{
    return ::XpNeededForLevel(tuning, level);
}

float GameData::GetMonsterMoney(int32_t level) const
{
    // The average of the minimum and maximum per-level money, times the drop chance as a percent,
    // times the level. Example: min 2, max 4, chance 50 and level 10 give 3 x 0.5 x 10 = 15.
    return 0.5f * (tuning.minMoneyPerLevel + tuning.maxMoneyPerLevel) * tuning.moneyChance / 100.0f *
           static_cast<float>(level);
}

float GameData::GetDisarmTrapChance(int32_t disarmValue, int32_t ownerLevel)
{
    float difference = static_cast<float>(int64_t{disarmValue} - ownerLevel);
    // The difference is taken in 64 bits. Example: disarm value 12 against owner level 10 gives
    // 0.6. Ten levels below the owner gives 0, and ten above gives 1.
    return std::clamp(0.5f + 0.05f * difference, 0.0f, 1.0f);
}
