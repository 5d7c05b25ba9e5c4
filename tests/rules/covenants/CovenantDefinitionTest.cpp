// CovenantDefinitionTest -- Covenant definitions and traits: starting relations, per-difficulty keys, lists read by index, chance lines, offer weights.
#include "rules/RulesEnums.h"
#include "rules/covenants/CovenantDefinition.h"
#include "rules/covenants/CovenantTrait.h"
#include "rules/monsters/RecordWorld.h"

namespace {

// Shared is a BaseOnly record that the others inherit from. Its keys therefore reach Rival and
// Other, but Shared never becomes a definition. Its two RelationChangeCancelledTreaty lines build
// a two-entry list that is read by treaty index.
const std::string kCovenantDefinitionRecords = RecordWorld::Records({
    "Shared: Type Covenant; BaseOnly 1; RelationForPeaceTreatyEasy 10; RelationForPeaceTreatyVeryHard 40; "
        "RelationChangeCancelledTreaty 0; RelationChangeCancelledTreaty -5; RelationChangeCancelledTradeRoute -1; "
        "AgreementBreakTreatyMultAlliance 3; AgreementBreakTradeMultHuge 2; DemandChanceStartX 0; "
        "DemandChanceStartY 40; DemandChanceEndX 100; DemandChanceEndY 0; GiftChanceStartX 50; GiftChanceStartY 7; "
        "GiftChanceEndX 50; GiftChanceEndY 99; MinCrystals 10; MaxCrystals 20; DemandChanceCrystals 3; "
        "GiftChanceInfluence 1; TradeChanceItem 4; DemandChanceWar 6; TradeChanceWar 2; TradeChanceBreakTradeRoute 5; "
        "MinComparisionInfluenceNumKills 5",
    "Rival: Base Shared; Trait Brave; Trait Nobody; NumTraits 2; StartingRelation Other 35; "
        "StartingRelation Human 60.5; StartingRelation Broken; StartingRelation Also Broken; "
        "StartingRelation Nowhere 10",
    "Other: Base Shared",
    "Brave: Type CovenantTrait; Name \"$$Brave$$\"; Desc \"$$BraveDesc$$\"; "
        "TextureName \"textures/traits/brave.tga\"; StatusEffect Rival; NoRandom 1; Multiplier 2 1.5; Multiplier 14 3; "
        "Multiplier -1 3; Multiplier 4",
});

// Every test reads the same world: tuning with HardGoalEachLevel 2 plus the records above.
class CovenantDefinitions : public RecordWorld {
protected:
    CovenantDefinitions() { LoadRecords("HardGoalEachLevel 2", kCovenantDefinitionRecords); }

    // Rival is index 0 because definitions follow database order and the BaseOnly Shared is
    // skipped.
    const CovenantDefinition& Rival() { return *gameData.GetCovenantDefinition(0); }
};

} // namespace

TEST_F(CovenantDefinitions, ListsAndLinksLoadInDatabaseOrder)
{
    EXPECT_EQ(gameData.GetCovenantDefinitionCount(), 2);  // the BaseOnly record is no definition
    // Lookup by name ignores case, and Other follows Rival at index 1.
    EXPECT_EQ(gameData.FindCovenantDefinitionIndex("other"), 1);
    // A BaseOnly record is not a definition, so its name is not found.
    EXPECT_EQ(gameData.FindCovenantDefinitionIndex("Shared"), -1);
    // One past the two definitions reads as null rather than past the list.
    EXPECT_EQ(gameData.GetCovenantDefinition(2), nullptr);
    // The trait list keeps every named trait in record order, Nobody included, even though Nobody
    // has no record and is only logged.
    EXPECT_EQ(Rival().traitNames, (std::vector<std::string>{"Brave", "Nobody"}));
    // The two bad StartingRelation lines, the trait and the definition that do not exist, and
    // the trait's two bad Multiplier indices and its line without a number.
    EXPECT_EQ(CountLogged("^c005Covenant Rival: no CovenantTrait record Nobody\n"), 1);
    EXPECT_EQ(CountLogged("^c005Covenant Rival: StartingRelation names no definition Nowhere\n"), 1);
    EXPECT_EQ(CountProblems(), 7);
}

TEST_F(CovenantDefinitions, StartingRelationsByDefinitionName)
{
    EXPECT_FLOAT_EQ(Rival().GetStartingRelation("other"), 35.0f);
    EXPECT_FLOAT_EQ(Rival().GetStartingRelation("Human"), 60.5f);
    // A definition with no StartingRelation entry starts at 50.
    EXPECT_FLOAT_EQ(Rival().GetStartingRelation("Stranger"), 50.0f);
    // Five StartingRelation lines leave three entries; the two without a usable number add none.
    EXPECT_EQ(Rival().startingRelations.size(), 3u);
}

TEST_F(CovenantDefinitions, PerDifficultyKeysAndIndexedLists)
{
    EXPECT_FLOAT_EQ(Rival().GetRelationForPeaceTreaty(DifficultyLevel::Easy), 10.0f);
    // No RelationForPeaceTreatyAverage key is written, so that difficulty reads 0.
    EXPECT_FLOAT_EQ(Rival().GetRelationForPeaceTreaty(DifficultyLevel::Average), 0.0f);
    EXPECT_FLOAT_EQ(Rival().GetRelationForPeaceTreaty(DifficultyLevel::VeryHard), 40.0f);
    EXPECT_FLOAT_EQ(Rival().GetRelationChangeCancelledTreaty(CovenantTreaty::Peace), -5.0f);
    // The cancelled-trade-route list holds the single -1, so index 0 is its only entry.
    EXPECT_FLOAT_EQ(Rival().GetRelationChangeCancelledTradeRoute(0), -1.0f);
    // Per-kind keys are the base name followed by the enum's name, as Alliance and Huge show.
    EXPECT_FLOAT_EQ(Rival().GetAgreementBreakTreatyMult(CovenantTreaty::Alliance), 3.0f);
    EXPECT_FLOAT_EQ(Rival().GetAgreementBreakTradeMult(TradeRouteType::Huge), 2.0f);

    // The error count is taken here so that only the six reads below are measured.
    int before = CountErrors();
    // Indices the record's lists do not reach read as 0 and are logged, never read past.
    EXPECT_FLOAT_EQ(Rival().GetRelationChangeCancelledTreaty(CovenantTreaty::War), 0.0f);
    EXPECT_FLOAT_EQ(Rival().GetRelationChangeCancelledTreaty(-1), 0.0f);
    EXPECT_FLOAT_EQ(Rival().GetRelationChangeCancelledTradeRoute(TradeRouteType::Tiny), 0.0f);
    // No RelationForTradeRoute line exists, so even index 0 is out of range.
    EXPECT_FLOAT_EQ(Rival().GetRelationForTradeRoute(0), 0.0f);
    EXPECT_FLOAT_EQ(Rival().GetAgreementBreakTreatyMult(CovenantTreaty::kCount), 0.0f);
    EXPECT_FLOAT_EQ(Rival().GetRelationForPeaceTreaty(-1), 0.0f);
    EXPECT_EQ(CountErrors() - before, 6);
}

TEST_F(CovenantDefinitions, ChanceLinesRollsAndOfferWeights)
{
    EXPECT_FLOAT_EQ(Rival().demandChance.At(0.0f), 40.0f);
    // The demand line runs from (0, 40) to (100, 0), so at 25 it reads 40 - 25 x 40 / 100 = 30.
    EXPECT_FLOAT_EQ(Rival().demandChance.At(25.0f), 30.0f);
    EXPECT_FLOAT_EQ(Rival().giftChance.At(80.0f), 7.0f);  // both ends at one x: flat
    // With no TradeChance keys the line reads 0 here.
    EXPECT_FLOAT_EQ(Rival().tradeChance.At(50.0f), 0.0f);

    // A copy of the random state predicts the one GameData draw that Roll makes between
    // MinCrystals 10 and MaxCrystals 20.
    RandomSystem expected = Copy();
    float roll = expected.RandomRange(RandomStream::GameData, 10.0f, 20.0f);
    EXPECT_FLOAT_EQ(Rival().Roll("MinCrystals", "MaxCrystals"), roll);

    using Candidate = CovenantDefinition::OfferCandidate;
    // Each expected weight is the Shared key for that candidate and flag pair:
    // DemandChanceCrystals 3, GiftChanceInfluence 1 and TradeChanceItem 4. Crystals with both
    // flags false gets 0.
    EXPECT_FLOAT_EQ(Rival().GetOfferChance(Candidate::Crystals, true, true, 0), 3.0f);
    EXPECT_FLOAT_EQ(Rival().GetOfferChance(Candidate::Crystals, false, false, 0), 0.0f);
    EXPECT_FLOAT_EQ(Rival().GetOfferChance(Candidate::Influence, false, true, 0), 1.0f);
    EXPECT_FLOAT_EQ(Rival().GetOfferChance(Candidate::StoredItem, true, false, 0), 4.0f);
    // For a third covenant the treaty picks the key: DemandChanceWar 6, TradeChanceWar 2 or
    // TradeChanceBreakTradeRoute 5.
    EXPECT_FLOAT_EQ(Rival().GetOfferChance(Candidate::ThirdCovenant, true, false, CovenantTreaty::War), 6.0f);
    EXPECT_FLOAT_EQ(Rival().GetOfferChance(Candidate::ThirdCovenant, false, true, CovenantTreaty::War), 0.0f);
    EXPECT_FLOAT_EQ(Rival().GetOfferChance(Candidate::ThirdCovenant, false, false, CovenantTreaty::War), 2.0f);
    EXPECT_FLOAT_EQ(
        Rival().GetOfferChance(Candidate::ThirdCovenant, false, false, CovenantTreaty::BreakTradeRoute), 5.0f);
    // Raid has no chance key in the record, so its weight is 0.
    EXPECT_FLOAT_EQ(Rival().GetOfferChance(Candidate::ThirdCovenant, true, false, CovenantTreaty::Raid), 0.0f);

    EXPECT_EQ(Rival().GetMinComparisonInfluence(gameData.GetTuning(), 3), 2000);  // 100 x 2 x 2 x 5
}

TEST_F(CovenantDefinitions, TraitsLinkTheirEffectAndReadMultipliersByIndex)
{
    // Only Brave is a trait record; Nobody exists only as a name in Rival's list.
    ASSERT_EQ(gameData.GetCovenantTraitCount(), 1);
    // The trait is found by name without regard to case.
    const CovenantTrait& brave = *gameData.GetCovenantTrait(gameData.FindCovenantTraitIndex("brave"));
    // StatusEffect Rival links to the database entry of that name, here the covenant record
    // itself.
    EXPECT_EQ(brave.statusEffect, database.FindEntryByName("Rival"));
    EXPECT_TRUE(brave.noRandom);
    EXPECT_FLOAT_EQ(brave.GetMultiplier(2), 1.5f);
    // Multiplier 4 has no value, so index 4 keeps the default of 1.
    EXPECT_FLOAT_EQ(brave.GetMultiplier(4), 1.0f);
    // An index that no line sets reads 1, and 14 also reads 1 because its line was rejected.
    EXPECT_FLOAT_EQ(brave.GetMultiplier(13), 1.0f);
    EXPECT_FLOAT_EQ(brave.GetMultiplier(14), 1.0f);
}
