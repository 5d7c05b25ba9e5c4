// PlayerItemsTest -- what a player does with items and points: pick-ups (a stack joining its kind counted at its own worth) and their refusals, identifying everything, skills and attributes bought, the front cells and the weapon sets.
#include "core/Database.h"
#include "entities/EntityWorld.h"
#include "entities/Inventory.h"
#include "entities/Item.h"
#include "entities/ItemGround.h"
#include "entities/NeutralCovenant.h"
#include "entities/Player.h"
#include "entities/Stash.h"
#include "entities/SkillList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

// The records the fixture loads. Money is capped at 500 and a skill point costs 4 money. Base
// strength is capped at 12, and the wanderer starts with 11. Dodge costs 2 points plus 1 per level
// held. Garnet stacks to 5 and is worth 40. Amulet takes one modifier. Satchel is a bag of 2
// cells. Heirloom is NoDrop, and the stash object is marked Stash.
constexpr const char* kItemsRecords = R"(
GameSystem
{
    MaxMoney 500
    IdentifyCost 10
    MoneyPerSkillPoint 4
    MaxBaseStrength 12
    InventorySize 30
    GridSize 32
}
Dodge
{
    Type Skill
    StatReq None
    BaseCost 2
    CostIncreasePerLevel 1
}
Drill
{
    Type SkillTree
    Skill Dodge
}
ClassWanderer
{
    Type Class
    HealthPerVit 5
    StartStrength 11
    StartVitality 10
    SkillTree Drill
}
Pebble
{
    Type Item
    ItemType Other
    MaxStack 3
}
Garnet
{
    Type Item
    ItemType Other
    MaxStack 5
    Value 40
}
Amulet
{
    Type Item
    ItemType Neck
    ModifiersAllowed 1
    MinLevel 3
}
Glinting
{
    Type MagicModifier
    Prefix 1
}
Satchel
{
    Type Item
    ItemType Bag
    BagSize 2
}
Coins
{
    Type Money
}
Heirloom
{
    Type Item
    ItemType Other
    NoDrop 1
}
ObjectCovenantStash
{
    Type Object
    Stash 1
}
)";

// A covenant whose storage is an inventory of its own.
class StorageCovenant : public NeutralCovenant {
public:
    // Only bag indices from Stash through StashBag8 map into the covenant's own inventory; any
    // other index gets null.
    InventoryBag* GetStorageBag(int32_t bag) const override
    {
        return bag >= InventoryGroupIndex::Stash && bag <= InventoryGroupIndex::StashBag8 ? storage.GetBag(bag) : nullptr;
    }
    // Because storage is mutable, the const getters can hand out non-const pointers into it.
    InventoryBase* GetStorage() const override { return &storage; }
    mutable Inventory storage;
};

class PlayerItemsWorld : public EntityWorld {
protected:
    PlayerItemsWorld()
    {
        // Player events are registered before any record is loaded or any player is spawned.
        Player::RegisterEventClass(events, types);
        LoadRecords(kItemsRecords);
    }

    // Builds a fresh player at (1000, 1000) and runs one zero-length update. Bag1 is then cut to
    // two cells, so a third backpack item has no room. The queued lines are cleared, so Sent and
    // line counts only see what the test itself triggers.
    Player* MakePlayer()
    {
        auto* player = Spawn<Player>(1000.0f, 1000.0f);
        player->SetUpNew(0);
        player->Update(0.0f);
        player->inventory->ResizeBag(InventoryGroupIndex::Bag1, 2);
        game.lines.clear();
        return player;
    }

    static std::unique_ptr<Item> Make(const char* name)
    {
        auto item = std::make_unique<Item>();
        item->SetEntryByName(name);
        return item;
    }

    // Drops the item ten units from the player's spot. A failed drop is marked as a test failure,
    // but the pointer is still returned.
    ItemGround* OnGround(std::unique_ptr<Item> item)
    {
        ItemGround* ground = ItemGround::Drop(At(1010.0f, 1000.0f), item, true, true, false);
        EXPECT_NE(ground, nullptr);
        return ground;
    }

    // Matches a substring in any queued line, so a message key with extra text around it still
    // counts.
    bool Sent(const std::string& text) const
    {
        return std::any_of(game.lines.begin(), game.lines.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }
};

} // namespace

// ---- Picking up -------------------------------------------------------------------------------------

TEST_F(PlayerItemsWorld, MoneyFromTheGroundIsCappedAtTheMaximum)
{
    Player* player = MakePlayer();
    player->stats.Set(CharacterStat::Money, 450);
    auto coins = Make("Coins");
    coins->money = 80;
    ItemGround* ground = OnGround(std::move(coins));
    ASSERT_TRUE(player->PickUpItem(ground->entityNumber));
    // 450 held plus 80 picked up is 530, which is cut to MaxMoney 500.
    EXPECT_EQ(player->stats.Get(CharacterStat::Money), 500);
}

TEST_F(PlayerItemsWorld, AnItemGoesIntoTheBackpackAndAFullBackpackLosesNothing)
{
    Player* player = MakePlayer();
    ItemGround* first = OnGround(Make("Amulet"));
    ASSERT_TRUE(player->PickUpItem(first->entityNumber));
    EXPECT_NE(player->inventory->GetItem(InventoryGroupIndex::Bag1, 0), nullptr);
    // The second amulet fills Bag1's last cell, so the third is refused.
    ASSERT_TRUE(player->PickUpItem(OnGround(Make("Amulet"))->entityNumber));
    ItemGround* third = OnGround(Make("Amulet"));
    EXPECT_FALSE(player->PickUpItem(third->entityNumber));
    EXPECT_TRUE(Sent("$$NoRoomInInventory$$"));
    EXPECT_NE(third->GetItem(), nullptr);  // still on the ground
    // After a step the refused item's ground entity is still in the table under its number, so a
    // failed pick-up has not removed it.
    game.Step();
    EXPECT_EQ(game.GetEntity(third->entityNumber), third);
}

TEST_F(PlayerItemsWorld, AStackPickedUpOntoOneOfItsKindMergesAndIsNoTrapDisarmed)
{
    Player* player = MakePlayer();
    ASSERT_TRUE(player->PickUpItem(OnGround(Make("Garnet"))->entityNumber));
    auto pair = Make("Garnet");
    pair->SetStackCount(2);
    int32_t pairWorth = pair->GetValue(true);
    // This checks that worth grows with the stack count, so a pair is worth more than one garnet.
    ASSERT_GT(pairWorth, Make("Garnet")->GetValue(true));
    ASSERT_TRUE(player->PickUpItem(OnGround(std::move(pair))->entityNumber));
    const ItemBase* held = player->inventory->GetItem(InventoryGroupIndex::Bag1, 0);
    ASSERT_NE(held, nullptr);
    // One garnet plus the pair gives 3, which is under the MaxStack of 5, so everything fits in
    // cell 0.
    EXPECT_EQ(held->GetStackCount(), 3);
    EXPECT_EQ(player->inventory->GetItem(InventoryGroupIndex::Bag1, 1), nullptr) << "merged, not placed apart";
    // The statistic that once kept an item's worth is the sheet's best trap disarmed.
    EXPECT_EQ(player->statistics.Get(PlayerStatistic::BestTrapDisarmed), 0) << "a pair worth " << pairWorth;
}

TEST_F(PlayerItemsWorld, ADeadPlayerPicksUpNothing)
{
    Player* player = MakePlayer();
    ItemGround* ground = OnGround(Make("Pebble"));
    player->health = 0;
    EXPECT_FALSE(player->PickUpItem(ground->entityNumber));
    // kMaxEntities is one past the last table slot, so this number can name no entity.
    EXPECT_FALSE(player->PickUpItem(GameServices::kMaxEntities));
    EXPECT_NE(ground->GetItem(), nullptr);
}

// ---- Identifying --------------------------------------------------------------------------------------

// Nothing to identify costs nothing, and the player hears why nothing happened.
TEST_F(PlayerItemsWorld, IdentifyingNothingCostsNothingAndSaysSo)
{
    Player* player = MakePlayer();
    auto pebble = Make("Pebble");
    std::unique_ptr<ItemBase> owned = std::move(pebble);
    player->inventory->AddItem(owned, InventoryGroupIndex::Bag1);
    player->stats.Set(CharacterStat::Money, 100);
    player->IdentifyAll();
    EXPECT_EQ(player->stats.Get(CharacterStat::Money), 100);
    // Exactly one line means the refusal message is the only thing sent.
    EXPECT_EQ(game.lines.size(), 1u);
    EXPECT_TRUE(Sent("$$NothingToIdentify$$"));
}

TEST_F(PlayerItemsWorld, IdentifyingEverythingNeedsTheWholeCost)
{
    Player* player = MakePlayer();
    auto amulet = Make("Amulet");
    amulet->SetLevel(5);
    // A level 5 amulet with the Glinting modifier is left unidentified, so it has a non-zero
    // identify cost.
    ASSERT_TRUE(amulet->AddAffix(gameData.GetItemRecords().FindMagicModifier("Glinting"), 0.5f));
    amulet->SetIdentified(false);
    Item* held = amulet.get();
    std::unique_ptr<ItemBase> owned = std::move(amulet);
    player->inventory->AddItem(owned, InventoryGroupIndex::Bag1);
    int32_t cost = held->GetIdentifyCost();
    ASSERT_GT(cost, 0);
    // One coin short: nothing is identified and nothing is charged.
    player->stats.Set(CharacterStat::Money, cost - 1);
    player->IdentifyAll();
    EXPECT_TRUE(Sent("$$DontHaveEnoughMoneyToIdentifyEverything$$"));
    EXPECT_TRUE(held->IsUnidentified());
    player->stats.Set(CharacterStat::Money, cost + 5);
    player->IdentifyAll();
    EXPECT_FALSE(held->IsUnidentified());
    // Paying cost + 5 leaves exactly 5, so the whole cost is taken once.
    EXPECT_EQ(player->stats.Get(CharacterStat::Money), 5);
}

TEST_F(PlayerItemsWorld, SharedBagsAreNeitherPaidForNorIdentified)
{
    Player* player = MakePlayer();
    player->inventory->ResizeBag(InventoryGroupIndex::Bag2, 2);
    // Items in a shared bag are skipped: the amulet stays unidentified, the 100 coins are
    // untouched, and the player hears that there is nothing to identify.
    player->inventory->GetBag(InventoryGroupIndex::Bag2)->SetShared(true);
    auto amulet = Make("Amulet");
    amulet->SetLevel(5);
    ASSERT_TRUE(amulet->AddAffix(gameData.GetItemRecords().FindMagicModifier("Glinting"), 0.5f));
    amulet->SetIdentified(false);
    Item* held = amulet.get();
    std::unique_ptr<ItemBase> owned = std::move(amulet);
    ASSERT_TRUE(player->inventory->AddItem(owned, InventoryGroupIndex::Bag2));
    player->stats.Set(CharacterStat::Money, 100);
    player->IdentifyAll();
    EXPECT_TRUE(held->IsUnidentified());
    EXPECT_EQ(player->stats.Get(CharacterStat::Money), 100);
    EXPECT_TRUE(Sent("$$NothingToIdentify$$"));
}

// ---- Points -------------------------------------------------------------------------------------------

TEST_F(PlayerItemsWorld, ASkillIsBoughtWithPointsAndMoney)
{
    Player* player = MakePlayer();
    int32_t stat = CharacterStat::Skill1;
    int32_t level = player->stats.Get(stat);
    // For example, at level 0 this is 2 points and 4 × 2 = 8 money; with 7 money the raise is
    // refused.
    int32_t points = 2 + level;  // base cost and one more per level held
    player->stats.Set(CharacterStat::SkillPointsLeft, points);
    player->stats.Set(CharacterStat::Money, 4 * points - 1);
    // The first tree's first skill, which the test expects to raise Skill1.
    player->RaiseSkill(0, 0);
    EXPECT_TRUE(Sent("$$NotEnoughMoneyToRaiseSkill"));
    EXPECT_EQ(player->stats.Get(stat), level);
    player->stats.Set(CharacterStat::Money, 4 * points);
    player->RaiseSkill(0, 0);
    EXPECT_EQ(player->stats.Get(stat), level + 1);
    EXPECT_EQ(player->stats.Get(CharacterStat::LastSkillRaised), stat);
    // A successful raise spends every point and every coin that was set, leaving both at zero.
    EXPECT_EQ(player->stats.Get(CharacterStat::SkillPointsLeft), 0);
    EXPECT_EQ(player->stats.Get(CharacterStat::Money), 0);
}

TEST_F(PlayerItemsWorld, LoweringASkillChargesThreeTimesTheRefundsMoney)
{
    Player* player = MakePlayer();
    int32_t stat = CharacterStat::Skill1;
    player->stats.Set(stat, 3);
    // Lowering from 3 refunds the cost of the 2→3 step: base 2 plus 1 for each of the 2 levels
    // held, which is 4 points. The charge is 3 × 4 money × 4 = 48, and 47 is refused.
    int32_t refund = 2 + 2;  // the cost of going from level 2 to 3
    player->stats.Set(CharacterStat::SkillPointsLeft, 50);
    player->stats.Set(CharacterStat::Money, 3 * 4 * refund - 1);
    player->LowerSkill(0, 0);
    EXPECT_TRUE(Sent("$$NotEnoughMoneyToLowerSkill"));
    EXPECT_EQ(player->stats.Get(stat), 3);
    player->stats.Set(CharacterStat::Money, 3 * 4 * refund);
    player->LowerSkill(0, 0);
    EXPECT_EQ(player->stats.Get(stat), 2);
    // The refund adds its 4 points to the 50 already left.
    EXPECT_EQ(player->stats.Get(CharacterStat::SkillPointsLeft), 50 + refund);
    EXPECT_EQ(player->stats.Get(CharacterStat::Money), 0);
}

TEST_F(PlayerItemsWorld, AnAttributeRisesBelowItsCapWhilePointsAreLeft)
{
    Player* player = MakePlayer();
    player->stats.Set(CharacterStat::AttributePointsLeft, 3);
    player->RaiseAttribute("Strength");
    // Strength starts at 11 from the class, and one point takes it to the cap of 12.
    EXPECT_EQ(player->stats.Get(CharacterStat::BaseStrength), 12);
    player->RaiseAttribute("Strength");  // the cap of 12
    // Neither of these names spends a point, so only one of the 3 points is used.
    player->RaiseAttribute("Luck");
    player->RaiseAttribute("BaseStrength");
    EXPECT_EQ(player->stats.Get(CharacterStat::BaseStrength), 12);
    EXPECT_EQ(player->stats.Get(CharacterStat::AttributePointsLeft), 2);
    player->stats.Set(CharacterStat::AttributePointsLeft, 0);
    int32_t spirit = player->stats.Get(CharacterStat::BaseSpirit);
    // With no points left, a raise changes nothing.
    player->RaiseAttribute("Spirit");
    EXPECT_EQ(player->stats.Get(CharacterStat::BaseSpirit), spirit);
}

// ---- Moving ------------------------------------------------------------------------------------------

TEST_F(PlayerItemsWorld, ThePowerupCellsFillFromTheFront)
{
    Player* player = MakePlayer();
    constexpr int32_t cells = InventoryBase::kPowerupBag;
    // The powerup bag gets four cells, and the satchel is placed in cell 2, leaving cells 0 and 1
    // empty.
    ASSERT_TRUE(player->inventory->ResizeBag(cells, 4));
    std::unique_ptr<ItemBase> satchel = Make("Satchel");
    ItemBase* held = satchel.get();
    ASSERT_TRUE(player->inventory->PlaceItem(satchel, cells, 2, 0));
    player->CloseFrontSlotGaps(0);
    EXPECT_EQ(player->inventory->GetItem(cells, 0), held);
    // A second call with 1 leaves the item at the front as well.
    player->CloseFrontSlotGaps(1);
    EXPECT_EQ(player->inventory->GetItem(cells, 0), held);
}

TEST_F(PlayerItemsWorld, TheWeaponSetsTradePlaces)
{
    Player* player = MakePlayer();
    player->inventory->ResizeBag(InventoryGroupIndex::Backup, 2);
    std::unique_ptr<ItemBase> spare = Make("Pebble");
    ItemBase* held = spare.get();
    // The pebble sits in the backup set's first cell and the primary hand starts empty.
    ASSERT_TRUE(player->inventory->PlaceItem(spare, InventoryGroupIndex::Backup, 0, kPlaceAnyGroup));
    player->SwapWeaponSets();
    // A swap moves the backup cell into the primary hand and empties the backup cell.
    EXPECT_EQ(player->inventory->GetItem(InventoryGroupIndex::Equipment, EquipedLocation::HandPrimary), held);
    EXPECT_EQ(player->inventory->GetItem(InventoryGroupIndex::Backup, 0), nullptr);
    player->SwapWeaponSets();
    // Swapping again brings the item back, so two swaps restore the start.
    EXPECT_EQ(player->inventory->GetItem(InventoryGroupIndex::Backup, 0), held);
}

// ---- The covenant's stash ------------------------------------------------------------------------------

TEST_F(PlayerItemsWorld, AtTheCovenantStashItemsMoveIntoTheCovenantsBagsAndBackUnderTheSameRules)
{
    Player* player = MakePlayer();
    player->inventory->ResizeBag(InventoryGroupIndex::Bag1, 4);
    StorageCovenant covenant;
    game.covenants.push_back(&covenant);
    // The player belongs to the covenant at index 0, which is the one just pushed.
    player->covenantIndex = 0;
    covenant.storage.ResizeBag(InventoryGroupIndex::Stash, 8);
    std::unique_ptr<ItemBase> satchel = Make("Satchel");
    ASSERT_TRUE(covenant.storage.PlaceItem(satchel, InventoryGroupIndex::Stash, 0, 0));
    // Placing the satchel in stash cell 0 gives StashBag1 the satchel's BagSize of 2 cells.
    ASSERT_EQ(covenant.storage.GetSlotCount(InventoryGroupIndex::StashBag1), 2);
    auto* stash = Spawn<Stash>(1010.0f, 1000.0f);
    stash->SetEntry(database.FindEntryByName("ObjectCovenantStash"));
    std::unique_ptr<ItemBase> pebble = Make("Pebble");
    ItemBase* kept = pebble.get();
    ASSERT_TRUE(player->inventory->PlaceItem(pebble, InventoryGroupIndex::Bag1, 0, 0));
    std::unique_ptr<ItemBase> heirloom = Make("Heirloom");
    ASSERT_TRUE(player->inventory->PlaceItem(heirloom, InventoryGroupIndex::Bag1, 1, 0));

    // Groups 2 and 16 are Bag1 and StashBag1, as the checks below show. Without an open stash the
    // move is ignored.
    player->MoveItem(2, 0, 16, 1);
    EXPECT_EQ(player->inventory->GetItem(InventoryGroupIndex::Bag1, 0), kept) << "no stash open";
    // Interaction 10 with the stash entity opens it, and the same move now stores the pebble.
    player->SetInteraction(10, stash->entityNumber);
    player->MoveItem(2, 0, 16, 1);
    EXPECT_EQ(covenant.storage.GetItem(InventoryGroupIndex::StashBag1, 1), kept);
    EXPECT_EQ(player->inventory->GetItem(InventoryGroupIndex::Bag1, 0), nullptr);

    // Refused, with the message, and nothing moves: what must stay carried, a cell past the
    // stored bag's two, the stored bag while it holds an item.
    game.lines.clear();
    player->MoveItem(2, 1, 16, 0);
    player->MoveItem(2, 1, 16, 2);
    player->MoveItem(15, 0, 2, 0);
    EXPECT_NE(player->inventory->GetItem(InventoryGroupIndex::Bag1, 1), nullptr);
    EXPECT_EQ(covenant.storage.GetItem(InventoryGroupIndex::StashBag1, 1), kept);
    EXPECT_NE(covenant.storage.GetItem(InventoryGroupIndex::Stash, 0), nullptr);
    // Three messages, one for each of the three refused moves.
    EXPECT_EQ(std::count_if(game.lines.begin(), game.lines.end(),
                            [](const std::string& line) { return line.find("$$CantMoveItemHere$$") != std::string::npos; }),
              3);

    // Swapped with what the player holds, then taken back; the emptied bag moves within the
    // covenant's places and its cells go with it.
    std::unique_ptr<ItemBase> amulet = Make("Amulet");
    ItemBase* worn = amulet.get();
    ASSERT_TRUE(player->inventory->PlaceItem(amulet, InventoryGroupIndex::Bag1, 0, 0));
    // Moving onto the occupied cell swaps the two items: the amulet goes into the stash and the
    // pebble comes back to Bag1.
    player->MoveItem(2, 0, 16, 1);
    EXPECT_EQ(covenant.storage.GetItem(InventoryGroupIndex::StashBag1, 1), worn);
    EXPECT_EQ(player->inventory->GetItem(InventoryGroupIndex::Bag1, 0), kept);
    player->MoveItem(16, 1, 2, 0);
    EXPECT_EQ(player->inventory->GetItem(InventoryGroupIndex::Bag1, 0), worn);
    EXPECT_EQ(covenant.storage.GetItem(InventoryGroupIndex::StashBag1, 1), kept);
    // Bag1 was resized to four cells, so cell 2 is free for the pebble.
    player->MoveItem(16, 1, 2, 2);
    EXPECT_EQ(player->inventory->GetItem(InventoryGroupIndex::Bag1, 2), kept);
    // Moving the emptied satchel from stash cell 0 to cell 3 moves its cells from StashBag1 to
    // StashBag4, so stash cell n backs StashBag n+1.
    player->MoveItem(15, 0, 15, 3);
    EXPECT_EQ(covenant.storage.GetSlotCount(InventoryGroupIndex::StashBag1), 0);
    EXPECT_EQ(covenant.storage.GetSlotCount(InventoryGroupIndex::StashBag4), 2);
    // The game's list must drop its pointer to the local covenant before the covenant goes out of
    // scope.
    game.covenants.clear();
}
