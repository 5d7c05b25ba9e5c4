// CovenantDefinition -- a "Covenant" record: how a kind of covenant looks, starts and judges relations, treaties and trades.
#include "rules/covenants/CovenantDefinition.h"

#include "core/ColorSystem.h"
#include "core/DatabaseEntry.h"
#include "core/DebugSystem.h"
#include "core/EnumTable.h"
#include "core/RandomSystem.h"
#include "core/StringUtil.h"

#include <cmath>

namespace {

constexpr float kNeutralRelation = 50.0f;
// Peace, War, BreakTreaty and BreakTradeRoute: the third-covenant actions that carry a weight.
constexpr int32_t kWeightedActions[] = {CovenantTreaty::Peace, CovenantTreaty::War, CovenantTreaty::BreakTreaty,
                                        CovenantTreaty::BreakTradeRoute};

// Keys made: key + DifficultyLevel.
std::string DifficultyKey(std::string_view key, int32_t difficulty)
{
    // Load calls RegisterRulesEnumTables before any read, so the "DifficultyLevel" table is
    // registered by then. For key "RelationStartRaid" and difficulty 1, the key is
    // "RelationStartRaid" followed by the table's name at 1.
    return std::string(key) + EnumTable::Find("DifficultyLevel")->GetName(difficulty);
}

template <size_t N>
void ReadByDifficulty(const DatabaseEntry& entry, std::string_view key, std::array<float, N>& out)
{
    // Array slot i takes the key of difficulty i. A key the record lacks reads 0, so a record may
    // give only some difficulties.
    for (size_t i = 0; i < N; ++i)
        out[i] = entry.GetFloat(DifficultyKey(key, static_cast<int32_t>(i)), 0.0f);
}

template <size_t N>
void ReadByTable(const DatabaseEntry& entry, std::string_view prefix, const char* tableName, std::array<float, N>& out)
{
    // Slot i pairs with the table's name at i, so the arrays sized by the tables' kCount line up
    // with the "CovenantTreaty" and "TradeRouteType" order. The named table must already be
    // registered when this runs.
    const EnumTable* table = EnumTable::Find(tableName);
    // Keys asked for: prefix + names(tableName).
    for (size_t i = 0; i < N; ++i)
        out[i] = entry.GetFloat(std::string(prefix) + table->GetName(static_cast<int32_t>(i)), 0.0f);
}

CovenantDefinition::ChanceLine ReadLine(const DatabaseEntry& entry, const std::string& key)
{
    float startX = entry.GetFloat(key + "StartX", 0.0f);
    float startY = entry.GetFloat(key + "StartY", 0.0f);
    float endX = entry.GetFloat(key + "EndX", 0.0f);
    float endY = entry.GetFloat(key + "EndY", 0.0f);
    CovenantDefinition::ChanceLine line;
    // Worked example: start (0, 0.1) and end (10, 0.6) give slope 0.05 and intercept 0.1, so At(4)
    // is 0.3.
    if (endX != startX)
        line.slope = (endY - startY) / (endX - startX);
    // This comes after the slope, so with equal x the slope stays 0 and the intercept is StartY, a
    // flat line. A record with none of the four keys gets the zero line.
    line.intercept = startY - line.slope * startX;
    return line;
}

int32_t ReadCovenantColor(const DatabaseEntry& entry)
{
    std::string text = entry.GetString("Color");
    if (text.empty())
        return 0;
    // Integer text is taken as an index as it stands; other text is looked up by name in the
    // "ColorType" table. Either way the result must fall in 0..ColorType::kCount-1, or it is
    // logged and replaced by 0, the same as no colour.
    int32_t index = IsIntegerText(text) ? ParseInt(text) : EnumTable::LookupIn("ColorType", text);
    if (index >= 0 && index < ColorType::kCount)
        return index;
    DebugSystem::Print(kPrintError, "Covenant %s: colour %s is outside the colour table\n",
                       std::string(entry.GetName()).c_str(), text.c_str());
    return 0;
}

// The lists are read by an index that comes from a treaty or route value; one the record does
// not reach is a content fault, not a reason to read past the list.
template <class List>
float CovenantAt(const List& list, int32_t index, const CovenantDefinition& definition, const char* what)
{
    // The sign test comes first, so a negative index is rejected before the cast to size_t could
    // turn it into a huge one.
    if (index >= 0 && static_cast<size_t>(index) < list.size())
        return list[static_cast<size_t>(index)];
    DebugSystem::Print(kPrintError, "Covenant %s: %s has no entry %d\n", definition.name.c_str(), what, index);
    return 0.0f;
}

} // namespace

void CovenantDefinition::Load(const DatabaseEntry* newEntry)
{
    *this = CovenantDefinition();
    // The reset just above drops everything from an earlier load, so lists such as
    // startingRelations start empty. A null entry leaves the object at those defaults.
    entry = newEntry;
    if (!entry)
        return;
    // This must come before any lookup: the colour, difficulty-key, table-key and treaty-name
    // reads below all go through enum tables.
    RegisterRulesEnumTables();
    const DatabaseEntry& e = *entry;
    // Every float key the record lacks reads 0.
    auto f = [&e](const char* key) { return e.GetFloat(key, 0.0f); };
    name = e.GetName();
    displayName = e.GetString("Name");
    secondName = e.GetString("SecondName");
    color = ReadCovenantColor(e);
    smallCrestName = e.GetString("SmallCrestName");
    std::string difficulty = e.GetString("MinWorldDifficulty");
    // An absent key means difficulty 0; a given one is looked up as a "WorldDifficultyLevel" name.
    minWorldDifficulty = difficulty.empty() ? 0 : GetWorldDifficultyLevelByName(difficulty);
    e.GetStringList("Trait", traitNames, true, true);
    numTraits = e.GetInt("NumTraits");
    e.GetStringList("StartingItem", startingItems, true, true);
    std::vector<std::string> lines;
    e.GetStringList("StartingRelation", lines, true, false);
    // A line that does not parse is logged and dropped, and the rest keep their order. A
    // definition named twice keeps both pairs, and GetStartingRelation finds the first.
    for (const std::string& line : lines) {
        std::pair<std::string, float> relation;
        if (ParseNameValue(line, relation.first, relation.second))
            startingRelations.push_back(std::move(relation));
        else
            DebugSystem::Print(kPrintError, "Covenant %s: bad StartingRelation line \"%s\"\n", name.c_str(),
                               line.c_str());
    }

    lifestoneRegenMult = f("LifestoneRegenMult");
    lifestoneHealthMult = f("LifestoneHealthMult");
    minRezTime = f("MinRezTime");
    maxRezTime = f("MaxRezTime");
    heroRezTimeMult = f("HeroRezTimeMult");
    destroyBonusIfRaiding = f("DestroyBonusIfRaiding");

    genericValueChunkPercent = f("GenericValueChunkPercent");
    relationChangeInfluenceMaxPerTrade = f("RelationChangeInfluenceMaxPerTrade");
    relationChangeMultMyInfluence = f("RelationChangeMultMyInfluence");
    relationChangeMultTheirInfluence = f("RelationChangeMultTheirInfluence");
    relationChangeCrystalsMaxPerTrade = f("RelationChangeCrystalsMaxPerTrade");
    relationChangeMultMyCrystals = f("RelationChangeMultMyCrystals");
    relationChangeMultTheirCrystals = f("RelationChangeMultTheirCrystals");
    relationForAgreementWar = f("RelationForAgreementWar");
    relationForAgreementPeace = f("RelationForAgreementPeace");
    relationForAgreementBreakTreaty = f("RelationForAgreementBreakTreaty");
    relationForAgreementBreakTrade = f("RelationForAgreementBreakTrade");
    agreementWarMult = f("AgreementWarMult");
    agreementPeaceMult = f("AgreementPeaceMult");
    agreementBonusMinRelation = f("AgreementBonusMinRelation");
    agreementBonusMult = f("AgreementBonusMult");
    crystalsPercentNeededForTradeRoute = f("CrystalsPercentNeededForTradeRoute");
    minComparisionInfluenceNumKills = e.GetInt("MinComparisionInfluenceNumKills");
    minComparisionCrystals = e.GetInt("MinComparisionCrystals");
    adventure.relation = f("RelationForAdventure");
    adventure.changeHigherLevel = f("RelationForAdventureChangeHigherLevel");
    adventure.changeLowerLevel = f("RelationForAdventureChangeLowerLevel");
    adventure.minimum = f("RelationForAdventureMin");

    demandChance = ReadLine(e, "DemandChance");
    tradeChance = ReadLine(e, "TradeChance");
    giftChance = ReadLine(e, "GiftChance");
    rumorChance = ReadLine(e, "RumorChance");

    // These lists keep whatever length the record gives. The getters test each index against that
    // length rather than assume one entry per treaty or route kind.
    e.GetFloatList("RelationChangeCancelledTreaty", relationChangeCancelledTreaty, true, true);
    e.GetFloatList("RelationChangeCancelledTradeRoute", relationChangeCancelledTradeRoute, true, true);
    e.GetFloatList("RelationForTradeRoute", relationForTradeRoute, true, true);
    e.GetFloatList("RelationChangeTradeRouteStart", relationChangeTradeRouteStart, true, true);
    ReadByTable(e, "AgreementBreakTreatyMult", "CovenantTreaty", agreementBreakTreatyMult);
    ReadByTable(e, "AgreementBreakTradeMult", "TradeRouteType", agreementBreakTradeMult);
    // Each of these four reads one key per difficulty, for example "RelationStartRaid" plus each
    // "DifficultyLevel" name.
    ReadByDifficulty(e, "RelationForPeaceTreaty", relationForPeaceTreaty);
    ReadByDifficulty(e, "RelationStartRaid", relationStartRaid);
    ReadByDifficulty(e, "PositiveRelationMult", positiveRelationMult);
    ReadByDifficulty(e, "NegativeRelationMult", negativeRelationMult);

    demandChanceCrystals = f("DemandChanceCrystals");
    giftChanceCrystals = f("GiftChanceCrystals");
    demandChanceInfluence = f("DemandChanceInfluence");
    giftChanceInfluence = f("GiftChanceInfluence");
    tradeChanceItem = f("TradeChanceItem");
    // Keys asked for: {"DemandChance", "TradeChance"} + {"Peace", "War", "BreakTreaty", "BreakTradeRoute"}.
    for (size_t i = 0; i < std::size(kWeightedActions); ++i) {
        // Slot i of both arrays belongs to kWeightedActions[i]. With i = 1 that is War, read from
        // "DemandChance" and "TradeChance", each followed by War's table name.
        const std::string& action = EnumTable::Find("CovenantTreaty")->GetName(kWeightedActions[i]);
        demandChanceAction[i] = e.GetFloat("DemandChance" + action, 0.0f);
        tradeChanceAction[i] = e.GetFloat("TradeChance" + action, 0.0f);
    }
}

float CovenantDefinition::Roll(std::string_view minKey, std::string_view maxKey) const
{
    // Both bounds come from the entry through SimpleData's getter and are passed on in the order
    // given.
    float low = GetFloat(minKey);
    float high = GetFloat(maxKey);
    return DrawRandomRange(RandomStream::GameData, low, high);
}

float CovenantDefinition::GetStartingRelation(std::string_view definitionName) const
{
    // Names compare without case, and the first matching line wins.
    for (const auto& [otherName, value] : startingRelations)
        if (StringEqualsNoCase(otherName, definitionName))
            return value;
    return kNeutralRelation;
}

float CovenantDefinition::GetRelationChangeCancelledTreaty(int32_t treaty) const
{
    return CovenantAt(relationChangeCancelledTreaty, treaty, *this, "RelationChangeCancelledTreaty");
}

float CovenantDefinition::GetRelationChangeCancelledTradeRoute(int32_t kind) const
{
    return CovenantAt(relationChangeCancelledTradeRoute, kind, *this, "RelationChangeCancelledTradeRoute");
}

float CovenantDefinition::GetRelationForTradeRoute(int32_t kind) const
{
    return CovenantAt(relationForTradeRoute, kind, *this, "RelationForTradeRoute");
}

float CovenantDefinition::GetRelationChangeTradeRouteStart(int32_t kind) const
{
    return CovenantAt(relationChangeTradeRouteStart, kind, *this, "RelationChangeTradeRouteStart");
}

float CovenantDefinition::GetAgreementBreakTreatyMult(int32_t treaty) const
{
    return CovenantAt(agreementBreakTreatyMult, treaty, *this, "AgreementBreakTreatyMult");
}

float CovenantDefinition::GetAgreementBreakTradeMult(int32_t kind) const
{
    return CovenantAt(agreementBreakTradeMult, kind, *this, "AgreementBreakTradeMult");
}

float CovenantDefinition::GetRelationForPeaceTreaty(int32_t difficulty) const
{
    return CovenantAt(relationForPeaceTreaty, difficulty, *this, "RelationForPeaceTreaty");
}

float CovenantDefinition::GetRelationStartRaid(int32_t difficulty) const
{
    return CovenantAt(relationStartRaid, difficulty, *this, "RelationStartRaid");
}

float CovenantDefinition::GetPositiveRelationMult(int32_t difficulty) const
{
    return CovenantAt(positiveRelationMult, difficulty, *this, "PositiveRelationMult");
}

float CovenantDefinition::GetNegativeRelationMult(int32_t difficulty) const
{
    return CovenantAt(negativeRelationMult, difficulty, *this, "NegativeRelationMult");
}

float CovenantDefinition::GetOfferChance(OfferCandidate candidate, bool demand, bool gift, int32_t action) const
{
    switch (candidate) {
    // Crystals and influence return inside the switch, and a stored item ignores both flags. Only
    // ThirdCovenant breaks out to the action lookup below.
    case OfferCandidate::Crystals: return demand ? demandChanceCrystals : gift ? giftChanceCrystals : 0.0f;
    case OfferCandidate::Influence: return demand ? demandChanceInfluence : gift ? giftChanceInfluence : 0.0f;
    case OfferCandidate::StoredItem: return tradeChanceItem;
    case OfferCandidate::ThirdCovenant: break;
    }
    // Example: action War with demand false and gift true yields 0. With both flags false it
    // yields tradeChanceAction[1], the "TradeChance" key for War.
    for (size_t i = 0; i < std::size(kWeightedActions); ++i)
        if (kWeightedActions[i] == action)
            return demand ? demandChanceAction[i] : gift ? 0.0f : tradeChanceAction[i];
    return 0.0f;
}

int32_t CovenantDefinition::GetMinComparisonInfluence(const GameSystemTuning& tuning, int32_t leaderLevel) const
{
    // The :: qualifier calls the free function of that name; unqualified, lookup would find this
    // member and call it again.
    return ::GetMinComparisonInfluence(tuning, leaderLevel, minComparisionInfluenceNumKills);
}

float CovenantDefinition::GetAdventureThreshold(int32_t otherLeaderLevel, int32_t ownLeaderLevel) const
{
    // Same qualification as above, passing the loaded adventure values.
    return ::GetAdventureThreshold(adventure, otherLeaderLevel, ownLeaderLevel);
}

bool CovenantDefinition::ParseNameValue(std::string_view line, std::string& name, float& value)
{
    // Only spaces are trimmed, not tabs. For "Dark Elves  -20 ", the trailing space goes and the
    // last blank splits off "-20". The head "Dark Elves " then loses its trailing space, giving
    // name "Dark Elves" and value -20.
    while (!line.empty() && line.back() == ' ')
        line.remove_suffix(1);
    size_t blank = line.rfind(' ');
    // A line without a blank, such as "75", or whose last word is not a number, such as "Human
    // high", fails here.
    if (blank == std::string_view::npos || !IsNumberText(line.substr(blank + 1)))
        return false;
    std::string_view head = line.substr(0, blank);
    while (!head.empty() && head.back() == ' ')
        head.remove_suffix(1);
    float number = ParseFloat(line.substr(blank + 1));
    // A head of only spaces, as in " 75", fails too, as does a number that does not come out
    // finite.
    if (head.empty() || !std::isfinite(number))
        return false;
    // The outputs are written only on success, so a failed parse leaves the caller's name and
    // value as they were.
    name.assign(head);
    value = number;
    return true;
}
