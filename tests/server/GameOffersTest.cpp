// GameOffersTest -- deals between covenants on the game: what each kind of entry costs its giver, what carrying an accepted deal out moves, and the identify and chest timing.
#include "server/CommandWorld.h"

#include "entities/Item.h"
#include "rules/items/InventoryBase.h"
#include "rules/items/ItemBase.h"

#include <climits>

namespace {

// Adds two covenants beside mine from the base. Covenant 2 (third) is an onlooker to deals between
// mine and other. The log is cleared, so setup entries do not count.
class GameOffers : public CommandWorld {
protected:
    GameOffers()
    {
        other = AddCovenant();
        third = AddCovenant();
        log.clear();
    }

    // Each entry is {side, kind, value}. In these tests side 0 draws on the first covenant passed,
    // and sides 1 and 2 both draw on the second.
    static TradeOffer Deal(std::vector<TradeOfferEntry> entries)
    {
        TradeOffer offer;
        offer.entries = std::move(entries);
        return offer;
    }

    // Bag in the low 16 bits, slot in the high 16. For example, slot 3 contributes 3 << 16 =
    // 196608.
    static int32_t PackItem(int32_t bag, int32_t slot) { return bag | (slot << 16); }

    // Replaces any earlier inventory with one whose Bag1 has four slots, 0 to 3.
    static void GiveInventory(Covenant& covenant)
    {
        covenant.inventory = std::make_unique<InventoryBase>();
        covenant.inventory->ResizeBag(InventoryGroupIndex::Bag1, 4);
    }

    // Returns the raw pointer so that tests can check the same item's identity after a deal.
    // EXPECT rather than ASSERT means a failed placement does not stop the test.
    static ItemBase* PlaceItem(Covenant& covenant, int32_t slot)
    {
        std::unique_ptr<ItemBase> item = std::make_unique<ItemBase>();
        ItemBase* raw = item.get();
        EXPECT_TRUE(covenant.inventory->PlaceItem(item, InventoryGroupIndex::Bag1, slot, 0));
        return raw;
    }

    // The leader is spawned as a separate entity, and its own Money stat is what LeaderMoney
    // entries read and move.
    Sentient* MakeLeader(DealCovenant& covenant, int32_t money)
    {
        auto* leader = Spawn<Sentient>(300.0f, 300.0f);
        leader->stats.Set(CharacterStat::Money, money);
        covenant.leader = leader;
        return leader;
    }

    DealCovenant* other = nullptr;
    DealCovenant* third = nullptr;
};

} // namespace

// ---- Affording -------------------------------------------------------------------------------------

TEST_F(GameOffers, AnEmptyOfferAndFreeKindsPassEvenWithoutCovenants)
{
    // Two null covenants can afford an empty offer. Entries of kinds outside the costed ones pass
    // whatever their value.
    EXPECT_TRUE(game->CanAffordOffer(nullptr, nullptr, TradeOffer{}));
    TradeOffer free = Deal({{0, 2, 0}, {1, 3, 9}, {2, 4, 0}, {0, 5, 0}, {0, 9, 3}, {1, 10, 0}, {0, 11, 65538}});
    EXPECT_TRUE(game->CanAffordOffer(nullptr, nullptr, free));
}

// The four counters are the influence ones a covenant's total sums (adventure, competition,
// world, transferred); the others, the total among them, count for nothing.
TEST_F(GameOffers, InfluenceCountsTheGiversFourResourceCounters)
{
    // The four counters get 5, 10, 15 and 20, which sum to 50. Counters 0 to 3 and Money at 1000
    // add nothing, so 50 passes and 51 fails.
    for (int32_t i = 0; i < 4; ++i)
        other->statistics.Set(CovenantStat::InfluenceAdventure + i, 5 * (i + 1));
    for (int32_t stat : {0, 1, 2, 3})
        other->statistics.Set(stat, 1000);
    other->statistics.Set(CovenantStat::Money, 1000);
    EXPECT_TRUE(game->CanAffordOffer(mine, other, Deal({{1, TradeOfferKind::Influence, 50}})));
    EXPECT_FALSE(game->CanAffordOffer(mine, other, Deal({{1, TradeOfferKind::Influence, 51}})));
    // Side 2 draws on other just as side 1 does. Mine, at side 0, has no influence, so even 1
    // fails.
    EXPECT_TRUE(game->CanAffordOffer(mine, other, Deal({{2, TradeOfferKind::Influence, 50}})));
    EXPECT_FALSE(game->CanAffordOffer(mine, other, Deal({{0, TradeOfferKind::Influence, 1}})));
    // Without a second covenant, a side-1 entry fails even for 0.
    EXPECT_FALSE(game->CanAffordOffer(mine, nullptr, Deal({{1, TradeOfferKind::Influence, 0}})));
}

TEST_F(GameOffers, InfluenceSumsDoNotOverflow)
{
    // Summing four INT_MAX counters would overflow 32 bits. INT_MAX must still be affordable, so
    // the sum cannot wrap negative.
    for (int32_t i = 0; i < 4; ++i)
        mine->statistics.Set(CovenantStat::InfluenceAdventure + i, INT_MAX);
    EXPECT_TRUE(game->CanAffordOffer(mine, other, Deal({{0, TradeOfferKind::Influence, INT_MAX}})));
}

TEST_F(GameOffers, LeaderMoneyWithoutALeaderAffordsOnlyNothing)
{
    // Without a leader only 0 passes. With a leader holding 40, exactly 40 passes and 41 fails.
    EXPECT_TRUE(game->CanAffordOffer(mine, other, Deal({{0, TradeOfferKind::LeaderMoney, 0}})));
    EXPECT_FALSE(game->CanAffordOffer(mine, other, Deal({{0, TradeOfferKind::LeaderMoney, 1}})));
    MakeLeader(*mine, 40);
    EXPECT_TRUE(game->CanAffordOffer(mine, other, Deal({{0, TradeOfferKind::LeaderMoney, 40}})));
    EXPECT_FALSE(game->CanAffordOffer(mine, other, Deal({{0, TradeOfferKind::LeaderMoney, 41}})));
}

TEST_F(GameOffers, AnItemMustLieWhereTheValueSays)
{
    GiveInventory(*mine);
    PlaceItem(*mine, 3);
    int32_t held = PackItem(InventoryGroupIndex::Bag1, 3);
    EXPECT_TRUE(game->CanAffordOffer(mine, other, Deal({{0, TradeOfferKind::Item, held}})));
    // Only bag and slot together find the item. The neighbouring slots 2 and 4 (4 lies past the
    // four-slot bag), the same slot in Bag2, both halves at 0xFFFF, -1 and INT_MAX all fail.
    for (int32_t value : {PackItem(InventoryGroupIndex::Bag1, 2), PackItem(InventoryGroupIndex::Bag1, 4),
                          PackItem(InventoryGroupIndex::Bag2, 3), PackItem(0xFFFF, 0xFFFF), -1, INT_MAX})
        EXPECT_FALSE(game->CanAffordOffer(mine, other, Deal({{0, TradeOfferKind::Item, value}}))) << value;
    // The same value on side 1 fails, because other has no inventory.
    EXPECT_FALSE(game->CanAffordOffer(mine, other, Deal({{1, TradeOfferKind::Item, held}})));
}

TEST_F(GameOffers, CovenantMoneyNeedsTheEleventhCounter)
{
    mine->statistics.Set(CovenantStat::Money, 70);
    EXPECT_TRUE(game->CanAffordOffer(mine, other, Deal({{0, TradeOfferKind::CovenantMoney, 70}})));
    EXPECT_FALSE(game->CanAffordOffer(mine, other, Deal({{0, TradeOfferKind::CovenantMoney, 71}})));
    // After SetCount with Money's index, even an amount of 0 is refused.
    mine->statistics.SetCount(CovenantStat::Money);
    EXPECT_FALSE(game->CanAffordOffer(mine, other, Deal({{0, TradeOfferKind::CovenantMoney, 0}})));
}

TEST_F(GameOffers, OneUnaffordableEntryFailsTheOffer)
{
    mine->statistics.Set(CovenantStat::Money, 10);
    // The 10 alone would pass, but the 11 exceeds the 10 held, and that single entry fails the
    // whole offer.
    EXPECT_FALSE(game->CanAffordOffer(
        mine, other, Deal({{0, TradeOfferKind::CovenantMoney, 10}, {0, TradeOfferKind::CovenantMoney, 11}})));
}

TEST_F(GameOffers, ItemsOnlyMeansMoneyAndItemsAlone)
{
    EXPECT_TRUE(Game::IsItemsOnlyOffer(TradeOffer{}));
    // Kinds 6 and 7 pass, and so does an empty offer. One entry of kind 8 or kind 1 is enough to
    // disqualify it.
    EXPECT_TRUE(Game::IsItemsOnlyOffer(Deal({{0, 6, 1}, {1, 7, 2}})));
    EXPECT_FALSE(Game::IsItemsOnlyOffer(Deal({{0, 6, 1}, {1, 8, 2}})));
    EXPECT_FALSE(Game::IsItemsOnlyOffer(Deal({{0, 1, 1}})));
}

// ---- Carrying a deal out -----------------------------------------------------------------------------

TEST_F(GameOffers, BothCovenantsAreToldOfTheDealFirst)
{
    // Each party is told its own side and partner before any entry takes effect. With no second
    // covenant, nothing is logged at all.
    game->ExecuteOffer(Deal({{0, TradeOfferKind::SharedAdventure, 0}}), mine, other);
    std::vector<std::string> expected = {"executed 0 as 0 with 1", "executed 1 as 1 with 0", "adventure 0 1"};
    EXPECT_EQ(log, expected);
    log.clear();
    game->ExecuteOffer(Deal({{0, TradeOfferKind::SharedAdventure, 0}}), mine, nullptr);
    EXPECT_TRUE(log.empty());
}

TEST_F(GameOffers, OnlyTheLivingOnlookersHearOfADealAfterwards)
{
    game->ExecuteOffer(Deal({{0, TradeOfferKind::LeaderMoney, 0}}), mine, other);
    using Reports = std::vector<std::pair<int32_t, int32_t>>;
    // Only covenant 2, the party to neither deal, hears the report. Once it is eliminated, the
    // second deal does not reach it, so it still holds one report.
    EXPECT_EQ(third->reportsHeard, (Reports{{mine->index, other->index}}));
    EXPECT_TRUE(other->reportsHeard.empty());
    third->eliminated = true;
    game->ExecuteOffer(Deal({{0, TradeOfferKind::LeaderMoney, 0}}), other, mine);
    EXPECT_EQ(third->reportsHeard.size(), 1u);
}

// Counter three is the transferred one: the totals the covenants' steps sum again keep the deal.
TEST_F(GameOffers, InfluenceLeavesCounterThreeWithoutAFloor)
{
    mine->statistics.Set(CovenantStat::InfluenceAdventure, 100);
    mine->statistics.Set(CovenantStat::InfluenceTransferred, 10);
    other->statistics.Set(CovenantStat::InfluenceTransferred, 5);
    // Mine's transferred counter goes 10 − 30 = −20 while adventure stays at 100, so the total is
    // 80. Other's goes 5 + 30 = 35.
    game->ExecuteOffer(Deal({{0, TradeOfferKind::Influence, 30}}), mine, other);
    EXPECT_EQ(mine->statistics.Get(CovenantStat::InfluenceTransferred), -20);
    EXPECT_EQ(mine->statistics.Get(CovenantStat::InfluenceAdventure), 100);
    EXPECT_EQ(mine->GetTotalInfluence(), 80);
    EXPECT_EQ(other->statistics.Get(CovenantStat::InfluenceTransferred), 35);
    EXPECT_EQ(other->GetTotalInfluence(), 35);
}

TEST_F(GameOffers, TreatiesNameTheSecondCovenantFirst)
{
    // Whatever the side, each treaty line lists covenant 1 before 0. Kinds 2, 3, 4 and 5 show up
    // as treaty values 1, 4, 5 and 6.
    game->ExecuteOffer(Deal({{0, 2, 0}, {1, 3, 0}, {0, 4, 0}, {2, 5, 0}}), mine, other);
    std::vector<std::string> expected = {"executed 0 as 0 with 1", "executed 1 as 1 with 0",
                                         "treaty 1 0 1 0",          "treaty 1 0 4 0",
                                         "treaty 1 0 5 0",          "treaty 1 0 6 0"};
    EXPECT_EQ(log, expected);
}

TEST_F(GameOffers, LeaderMoneyIsFlooredForTheGiverAndCappedForTheTaker)
{
    Sentient* giver = MakeLeader(*other, 30);
    Sentient* taker = MakeLeader(*mine, 980);
    // Side 1 takes from other's leader: 30 − 50 floors at 0, while mine's 980 + 50 = 1030 stops at
    // 1000.
    game->ExecuteOffer(Deal({{1, TradeOfferKind::LeaderMoney, 50}}), mine, other);
    EXPECT_EQ(giver->stats.Get(CharacterStat::Money), 0);
    EXPECT_EQ(taker->stats.Get(CharacterStat::Money), 1000);
}

TEST_F(GameOffers, AnItemChangesCovenantsAndNeverGetsLost)
{
    GiveInventory(*mine);
    GiveInventory(*other);
    ItemBase* item = PlaceItem(*mine, 1);
    // The item leaves mine's slot 1 and lands in other's first free slot, 0.
    game->ExecuteOffer(Deal({{0, TradeOfferKind::Item, PackItem(InventoryGroupIndex::Bag1, 1)}}), mine, other);
    EXPECT_EQ(mine->inventory->GetItem(InventoryGroupIndex::Bag1, 1), nullptr);
    EXPECT_EQ(other->inventory->GetItem(InventoryGroupIndex::Bag1, 0), item);

    // Fills other's slots 1 to 3, so other's four-slot bag is full and the next item has nowhere
    // to go.
    for (int32_t slot = 1; slot < 4; ++slot)
        PlaceItem(*other, slot);
    ItemBase* kept = PlaceItem(*mine, 2);
    game->ExecuteOffer(Deal({{0, TradeOfferKind::Item, PackItem(InventoryGroupIndex::Bag1, 2)}}), mine, other);
    // The refused item stays where it was in mine's slot 2.
    EXPECT_EQ(mine->inventory->GetItem(InventoryGroupIndex::Bag1, 2), kept);

    // Mine's slot 3 is empty, so this deal moves nothing and other keeps its four items.
    game->ExecuteOffer(Deal({{0, TradeOfferKind::Item, PackItem(InventoryGroupIndex::Bag1, 3)}}), mine, other);
    EXPECT_EQ(other->inventory->CountItems(InventoryGroupIndex::Bag1), 4);
}

TEST_F(GameOffers, CovenantMoneyIsFlooredForTheGiver)
{
    other->statistics.Set(CovenantStat::Money, 15);
    mine->statistics.Set(CovenantStat::Money, 1);
    // Other holds 15 of the 20 and floors at 0, yet mine still gains the full 20: 1 + 20 = 21.
    game->ExecuteOffer(Deal({{2, TradeOfferKind::CovenantMoney, 20}}), mine, other);
    EXPECT_EQ(other->statistics.Get(CovenantStat::Money), 0);
    EXPECT_EQ(mine->statistics.Get(CovenantStat::Money), 21);
}

TEST_F(GameOffers, RoutesAndAdventuresGoFirstToSecond)
{
    // Even from side 1, the route and adventure lines list the first covenant before the second.
    game->ExecuteOffer(Deal({{1, TradeOfferKind::TradeRoute, 3}, {1, TradeOfferKind::SharedAdventure, 0}}), mine,
                       other);
    std::vector<std::string> expected = {"executed 0 as 0 with 1", "executed 1 as 1 with 0", "route 0 1 3 0",
                                         "adventure 0 1"};
    EXPECT_EQ(log, expected);
}

TEST_F(GameOffers, JointActionsAgainstAThirdCovenant)
{
    // Packs the action in the low 16 bits and the target covenant in the high 16. For example,
    // joint(2, 2) = 2 + 131072 = 131074.
    auto joint = [](int32_t action, int32_t covenant) { return action | (covenant << 16); };
    game->ExecuteOffer(Deal({{0, 11, joint(2, 2)}, {0, 11, joint(3, 2)}, {1, 11, joint(9, 2)},
                             {0, 11, joint(10, 2)}, {0, 11, joint(1, 2)}, {0, 11, joint(4, 2)},
                             {0, 11, joint(2, 3)}, {0, 11, joint(2, 0xFFFF)}}),
                       mine, other);
    // No line names covenant 3 or 0xFFFF, so the last two entries, which target covenants that do
    // not exist, add nothing.
    std::vector<std::string> expected = {"executed 0 as 0 with 1",
                                         "executed 1 as 1 with 0",
                                         "treaty 0 2 2 0",
                                         "treaty 1 2 2 0",
                                         "joint raid 0 1 2",
                                         "joint raid 1 0 2",
                                         "treaty 1 2 1 0",
                                         "route 0 2 0 0",
                                         "offer from 0 type 0 items 0 [ 2/2/0 ]"};
    EXPECT_EQ(log, expected);
}

// ---- Timing ------------------------------------------------------------------------------------------

class GameTiming : public CommandWorld {
protected:
    // Sets Min 2, Base 10, +1.5 per level and −3 per level under the given key prefix. Keys under
    // other prefixes stay unset.
    void Tune(const std::string& prefix)
    {
        LoadRecords("GameSystem\n{\n    Min" + prefix + " 2\n    Base" + prefix + " 10\n    " + prefix +
                    "IncreasePerLevel 1.5\n    " + prefix + "DecreasePerLevel 3\n}\n");
    }
};

TEST_F(GameTiming, IdentifyTimeGrowsForAWeakerPlayerAndShrinksToTheFloor)
{
    Tune("IdentifyTime");
    // Equal levels give the base, 10. When the first level is higher, (9, 7) gives 10 + 2 × 1.5 =
    // 13. When it is lower, (7, 9) gives 10 − 2 × 3 = 4, and (7, 10) gives 10 − 9 = 1, which rises
    // to the minimum of 2.
    EXPECT_FLOAT_EQ(game->GetIdentifyTime(7, 7), 10.0f);
    EXPECT_FLOAT_EQ(game->GetIdentifyTime(9, 7), 13.0f);
    EXPECT_FLOAT_EQ(game->GetIdentifyTime(7, 9), 4.0f);
    EXPECT_FLOAT_EQ(game->GetIdentifyTime(7, 10), 2.0f);
    EXPECT_FLOAT_EQ(game->GetIdentifyTime(1, 100), 2.0f);
    // The chest keys were never set, so chest time reads as 0.
    EXPECT_FLOAT_EQ(game->GetChestOpenTime(9, 7), 0.0f);
}

// "IdentifyCost 10": the item's level requirement (at least 1) times ten, nothing once identified,
// and the same for every identifier.
TEST_F(GameTiming, IdentifyingCostsTheItemsOwnPrice)
{
    Player* weak = player;
    auto* strong = Spawn<Player>(200.0f, 100.0f);
    strong->stats.Set(CharacterStat::Level, 40);
    const MagicModifier* glinting = gameData.GetItemRecords().FindMagicModifier("Glinting");
    ASSERT_NE(glinting, nullptr);
    struct Case {
        const char* record;
        bool magic;
        bool identified;
        int32_t cost;
    };
    const Case cases[] = {{"Amulet", true, false, 30}, {"Blade", true, false, 10}, {"Amulet", true, true, 0},
                          {"Amulet", false, false, 0}};
    // Each case builds a fresh item, so neither the affix nor the identified flag carries into the
    // next case.
    for (const Case& c : cases) {
        Item item;
        item.SetEntryByName(c.record);
        if (c.magic) {
            // ASSERT inside the loop stops the whole test if the affix cannot be added.
            ASSERT_TRUE(item.AddAffix(glinting, 0.5f)) << c.record;
        }
        item.SetIdentified(c.identified);
        // Level 1 and level 40 identifiers must be charged the same, and an unidentified item
        // without an affix costs nothing.
        EXPECT_EQ(game->GetIdentifyCost(item, *weak), c.cost) << c.record << c.magic << c.identified;
        EXPECT_EQ(game->GetIdentifyCost(item, *strong), c.cost) << c.record << c.magic << c.identified;
    }
}

TEST_F(GameTiming, ChestOpenTimeHasItsOwnKeys)
{
    Tune("ChestOpenTime");
    // The same arithmetic as identify time, read from the ChestOpenTime keys, while identify time
    // stays 0.
    EXPECT_FLOAT_EQ(game->GetChestOpenTime(3, 3), 10.0f);
    EXPECT_FLOAT_EQ(game->GetChestOpenTime(4, 2), 13.0f);
    EXPECT_FLOAT_EQ(game->GetChestOpenTime(2, 4), 4.0f);
    EXPECT_FLOAT_EQ(game->GetIdentifyTime(4, 2), 0.0f);
}

TEST_F(GameTiming, ExtremeLevelsDoNotOverflow)
{
    Tune("IdentifyTime");
    // The level difference would overflow a 32-bit int. It must still floor at 2 one way and
    // exceed 1e9 the other way, so it cannot wrap.
    EXPECT_FLOAT_EQ(game->GetIdentifyTime(INT_MIN, INT_MAX), 2.0f);
    EXPECT_GT(game->GetIdentifyTime(INT_MAX, INT_MIN), 1e9f);
}
