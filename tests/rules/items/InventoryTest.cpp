// InventoryTest -- the placement and stacking matrix, moves and swaps, bag rows, equipping and copies.
#include "rules/items/ItemFormulas.h"
#include "ItemWorld.h"

namespace {

using G = InventoryGroupIndex::Value;
using L = EquipedLocation::Value;

// Each test starts from a fresh TestInventory, and its items come from ItemWorld's Make and Plant.
class Inventory : public ItemWorld {
protected:
    TestInventory inventory;
};

TEST_F(Inventory, PlacementMatrixByGroupAndKind)
{
    // One row per placement: the item record, the group, the cell, and whether CanPlace should
    // accept it.
    struct Case {
        const char* item;
        int32_t bag;
        int32_t slot;
        bool accepted;
    };
    // In these rows Main and Stash take Pack but refuse Helm, and Equipment matches each slot's
    // kind. House and Bookshelf cells take set kinds, and Heirloom goes only into carried bags.
    // Cells outside a group's range and the unknown group 27 are refused. Backup keeps the
    // two-hander in cell 0 and the off-hand kinds in cell 1.
    const Case cases[] = {
        {"Pack", G::Main, 0, true},           {"Helm", G::Main, 0, false},
        {"Pack", G::Stash, 7, true},          {"Helm", G::Stash, 0, false},
        {"Helm", G::Equipment, L::Head, true}, {"Helm", G::Equipment, L::Chest, false},
        {"Band", G::Equipment, L::Ring2, true}, {"Pack", G::Equipment, L::Head, false},
        {"Helm", G::Bag3, 5, true},           {"Pack", G::Bag1, 0, true},
        {"Tonic", G::StashBag8, 0, true},     {"Helm", G::Loot, 0, true},
        {"Ward", G::House, 3, true},          {"Idol", G::House, 3, false},
        {"Idol", G::House, 4, true},          {"Ward", G::House, 4, false},
        {"Primer", G::Bookshelf, 2, true},    {"Primer", G::Bookshelf, 1, false},
        {"Helm", G::Bookshelf, 2, false},     {"Heirloom", G::Bag4, 0, true},
        {"Heirloom", G::Stash, 0, false},     {"Heirloom", G::StashBag1, 0, false},
        {"Heirloom", G::Loot, 0, false},      {"Helm", G::Bag1, 8, false},
        {"Helm", G::Bag1, -1, false},         {"Helm", 27, 0, false},
        {"GreatAxe", G::Backup, 0, true},     {"Dagger", G::Backup, 1, true},
        {"Buckler", G::Backup, 1, true},      {"Buckler", G::Backup, 0, false},
        {"Tonic", G::Backup, 0, false},       {"Dagger", G::Backup, 2, false},
    };
    for (const Case& c : cases) {
        auto item = Make(c.item);
        int32_t expected = c.accepted ? kPlaceEmpty : kPlaceRefused;
        // An acceptable empty cell yields kPlaceEmpty; when a row fails, the message names it.
        EXPECT_EQ(inventory.CanPlace(*item, c.bag, c.slot, 0), expected) << c.item << " in " << c.bag << "/" << c.slot;
    }
}

TEST_F(Inventory, StacksMergeOnlyTheirOwnKindUpToTheLimit)
{
    Plant(inventory, "Tonic", G::Bag1, 0, 4);
    Plant(inventory, "Helm", G::Bag1, 1);
    // A plain tonic dropped on the stack of 4 can merge.
    EXPECT_EQ(inventory.CanPlace(*Make("Tonic"), G::Bag1, 0, 0), kPlaceMerge);
    EXPECT_EQ(inventory.CanPlace(*Make("Helm"), G::Bag1, 1, 0), kPlaceRefused);  // helms do not stack
    EXPECT_EQ(inventory.CanPlace(*Make("Band"), G::Bag1, 0, 0), kPlaceRefused);
    auto magic = Make("Tonic");
    magic->SetQuality(ItemRarity::Common);
    magic->AddAffix(Affix("Fox"), 0.5f);
    // A tonic with an affix and a set quality no longer matches the plain stack, so it is refused.
    EXPECT_EQ(inventory.CanPlace(*magic, G::Bag1, 0, 0), kPlaceRefused);

    auto three = Make("Tonic", 3);
    EXPECT_FALSE(inventory.PlaceItem(three, G::Bag1, 0, 0));  // 4 + 3 is past 5: nothing moves
    // A refused placement leaves the item with the caller.
    EXPECT_NE(three, nullptr);
    EXPECT_EQ(inventory.GetItem(G::Bag1, 0)->GetStackCount(), 4);
    auto one = Make("Tonic");
    EXPECT_TRUE(inventory.PlaceItem(one, G::Bag1, 0, 0));
    // On success the inventory takes the item and nulls the caller's pointer.
    EXPECT_EQ(one, nullptr);
    EXPECT_EQ(inventory.GetItem(G::Bag1, 0)->GetStackCount(), 5);
    // The stack limit is 5: 4 + 1 reached it, so one more is refused.
    EXPECT_EQ(inventory.CanPlace(*Make("Tonic"), G::Bag1, 0, 0), kPlaceRefused);  // full
}

TEST_F(Inventory, AddItemFillsStacksThenTheFirstFreeCell)
{
    // The bag has three cells: cell 0 holds 4 tonics, cell 1 a helm and cell 2 holds 3, so the
    // stacks have room for 1 + 2 = 3.
    inventory.ResizeBag(G::Bag2, 3);
    Plant(inventory, "Tonic", G::Bag2, 0, 4);
    Plant(inventory, "Helm", G::Bag2, 1);
    Plant(inventory, "Tonic", G::Bag2, 2, 3);
    auto tonics = Make("Tonic", 4);
    const InventoryBag* bag = inventory.GetBag(G::Bag2);
    EXPECT_FALSE(bag->HasFreeSlot(*tonics));
    // HasFreeSlot counts the room left on matching stacks, so 3 fits and 4 does not.
    EXPECT_TRUE(bag->HasFreeSlot(*Make("Tonic", 3)));
    EXPECT_FALSE(bag->HasFreeSlot(*Make("Helm")));
    ASSERT_FALSE(inventory.AddItem(tonics, G::Bag2));  // room for 3 only, no free cell
    // The failed add is all or nothing: the first stack still holds 4.
    EXPECT_EQ(inventory.GetItem(G::Bag2, 0)->GetStackCount(), 4);
    tonics->SetStackCount(3);
    // Three tonics fill cell 0 with one and cell 2 with two.
    ASSERT_TRUE(inventory.AddItem(tonics, G::Bag2));
    EXPECT_EQ(inventory.GetItem(G::Bag2, 0)->GetStackCount(), 5);
    EXPECT_EQ(inventory.GetItem(G::Bag2, 2)->GetStackCount(), 5);

    inventory.DeleteAt(G::Bag2, 1);
    auto more = Make("Tonic", 2);
    // The raw pointer is kept because AddItem nulls more on success.
    ItemBase* raw = more.get();
    ASSERT_TRUE(inventory.AddItem(more, G::Bag2));
    // With both stacks at 5, the two tonics go to the first free cell, the helm's old cell 1.
    EXPECT_EQ(raw->GetSlot(), 1);
    EXPECT_TRUE(inventory.HasRoom(*Make("Helm"), G::Bag3));
    // Bag2 now has no empty cell, and its stacks take no helm.
    EXPECT_FALSE(inventory.HasRoom(*Make("Helm"), G::Bag2));
    inventory.DeleteAt(G::Bag2, 1);
    EXPECT_TRUE(bag->HasFreeSlot(*Make("Helm"))) << "an empty slot takes anything";
}

TEST_F(Inventory, MovesMergeSwapOrRefuse)
{
    Plant(inventory, "Tonic", G::Bag1, 0, 4);
    Plant(inventory, "Tonic", G::Bag1, 1, 3);
    ASSERT_TRUE(inventory.MoveItem(G::Bag1, 1, G::Bag1, 0));
    // Moving 3 onto 4 tops the target up to 5 and leaves 2 behind.
    EXPECT_EQ(inventory.GetItem(G::Bag1, 0)->GetStackCount(), 5);
    EXPECT_EQ(inventory.GetItem(G::Bag1, 1)->GetStackCount(), 2);  // the rest stays behind

    ItemBase* helm = Plant(inventory, "Helm", G::Bag1, 2);
    // Items that cannot merge trade cells.
    ASSERT_TRUE(inventory.MoveItem(G::Bag1, 2, G::Bag1, 1));  // swapped with the tonics
    EXPECT_EQ(inventory.GetItem(G::Bag1, 1), helm);
    EXPECT_EQ(inventory.GetItem(G::Bag1, 2)->GetStackCount(), 2);

    // Despite its name, head is the Band in cell 3.
    ItemBase* head = Plant(inventory, "Band", G::Bag1, 3);
    // A ring does not fit the head slot.
    EXPECT_FALSE(inventory.MoveItem(G::Bag1, 3, G::Equipment, L::Head));
    ASSERT_TRUE(inventory.MoveItem(G::Bag1, 1, G::Equipment, L::Head));
    // A ring cannot take the helm's place, so neither moves.
    EXPECT_FALSE(inventory.MoveItem(G::Bag1, 3, G::Equipment, L::Head));
    EXPECT_EQ(inventory.GetItem(G::Bag1, 3), head);
    EXPECT_FALSE(inventory.MoveItem(G::Bag1, 5, G::Bag1, 6));  // nothing there
    // A move onto the same cell is refused.
    EXPECT_FALSE(inventory.MoveItem(G::Bag1, 3, G::Bag1, 3));
}

TEST_F(Inventory, BagsHoldingItemsStayAndNeverEnterThemselves)
{
    Plant(inventory, "Pack", G::Main, 0);
    // The pack in Main 0 opens Bag1, so it cannot go into its own contents.
    EXPECT_FALSE(inventory.MoveItem(G::Main, 0, G::Bag1, 0));  // into its own contents
    EXPECT_TRUE(inventory.MoveItem(G::Main, 0, G::Main, 1));
    Plant(inventory, "Helm", G::Bag2, 0);
    // The pack now in Main 1 opens Bag2, where the helm lies, so it cannot leave its place.
    EXPECT_FALSE(inventory.MoveItem(G::Main, 1, G::Main, 2));
    EXPECT_FALSE(inventory.MoveItem(G::Main, 1, G::Bag3, 0));
    // Stash cell i opens StashBag i + 1, and cell 8 opens no group.
    EXPECT_EQ(InventoryBase::GetContentGroup(G::Stash, 7), G::StashBag8);
    EXPECT_EQ(InventoryBase::GetContentGroup(G::Stash, 8), -1);
}

TEST_F(Inventory, ABagSetIntoAPlaceOpensItsCellsThereAndTakesThemAlongWhenItLeaves)
{
    // StashBag1 starts with no cells, so the pack's own size shows once it stands in Stash 0.
    inventory.ResizeBag(G::StashBag1, 0);
    Plant(inventory, "Pack", G::Bag1, 0);
    EXPECT_EQ(inventory.GetSlotCount(G::StashBag1), 0);
    EXPECT_EQ(inventory.GetSlotCount(G::Bag1), 8) << "a bag lying in a bag opens nothing";
    ASSERT_TRUE(inventory.MoveItem(G::Bag1, 0, G::Stash, 0));
    // The pack opens 6 cells where it stands.
    EXPECT_EQ(inventory.GetSlotCount(G::StashBag1), 6);
    // The helm lies in the last of those 6 cells.
    ItemBase* helm = Plant(inventory, "Helm", G::StashBag1, 5);
    ASSERT_NE(helm, nullptr);
    EXPECT_FALSE(inventory.MoveItem(G::Stash, 0, G::Bag1, 0)) << "a bag holding items stays";
    EXPECT_EQ(inventory.GetItem(G::StashBag1, 5), helm);
    inventory.DeleteAt(G::StashBag1, 5);
    // Once empty, the pack may leave, and its cells leave with it.
    ASSERT_TRUE(inventory.MoveItem(G::Stash, 0, G::Bag1, 0));
    EXPECT_EQ(inventory.GetSlotCount(G::StashBag1), 0) << "no cells where no bag stands";

    // Two empty bags trading places: each place takes the size of the bag that comes.
    inventory.ResizeBag(G::Bag2, 0);
    ASSERT_TRUE(inventory.MoveItem(G::Bag1, 0, G::Main, 1));
    Plant(inventory, "Pouch", G::Stash, 0);
    // The pack in Main 1 sizes Bag2 to 6, and the pouch in Stash 0 sizes StashBag1 to 3.
    EXPECT_EQ(inventory.GetSlotCount(G::Bag2), 6);
    EXPECT_EQ(inventory.GetSlotCount(G::StashBag1), 3);
    // Swapping the two bags swaps the sizes of their places.
    ASSERT_TRUE(inventory.MoveItem(G::Main, 1, G::Stash, 0));
    EXPECT_EQ(inventory.GetSlotCount(G::Bag2), 3);
    EXPECT_EQ(inventory.GetSlotCount(G::StashBag1), 6);
    // A place roomier than the bag set into it keeps its cells.
    Plant(inventory, "Pouch", G::Main, 2);
    // The pouch's 3 cells are fewer than Bag3's 8, so Bag3 stays at 8.
    EXPECT_EQ(inventory.GetSlotCount(G::Bag3), 8);
}

TEST_F(Inventory, EquipPicksTheFreeOfTwoSlotsAndHonoursRequirements)
{
    ItemBase* first = Plant(inventory, "Band", G::Bag1, 0);
    ItemBase* second = Plant(inventory, "Band", G::Bag1, 1);
    // Equip with false takes the first free ring slot, Ring1 and then Ring2.
    ASSERT_TRUE(inventory.Equip(first, false));
    ASSERT_TRUE(inventory.Equip(second, false));
    EXPECT_EQ(inventory.GetItem(G::Equipment, L::Ring1), first);
    EXPECT_EQ(inventory.GetItem(G::Equipment, L::Ring2), second);
    ItemBase* third = Plant(inventory, "Band", G::Bag1, 2);
    // With both ring slots full and true passed, the third band goes to Ring2, and the band it
    // replaces takes the third's old cell.
    ASSERT_TRUE(inventory.Equip(third, true));
    EXPECT_EQ(inventory.GetItem(G::Equipment, L::Ring2), third);
    EXPECT_EQ(inventory.GetItem(G::Bag1, 2), second);

    IntArray weak = Stats(1, 1);
    // ownerStats points at a local array, which must outlive the calls that read it.
    inventory.ownerStats = &weak;
    ItemBase* sword = Plant(inventory, "Sword", G::Bag1, 3);
    // Stats(1, 1) fall short of the sword's needs, so both Equip and the slot check refuse it,
    // while Stats(2, 10) pass.
    EXPECT_FALSE(inventory.Equip(sword, false));
    EXPECT_FALSE(CanEquipItemInSlot(inventory, sword, G::Equipment, L::HandPrimary, ItemSlotType::HandPrimary));
    IntArray strong = Stats(2, 10);
    inventory.ownerStats = &strong;
    EXPECT_TRUE(CanEquipItemInSlot(inventory, sword, G::Equipment, L::HandPrimary, ItemSlotType::HandPrimary));
    EXPECT_TRUE(inventory.Equip(sword, false));
    EXPECT_FALSE(inventory.Equip(Make("Helm").get(), false));  // not in this inventory
}

TEST_F(Inventory, TwoHandedWeaponsClearTheOffHand)
{
    ItemBase* buckler = Plant(inventory, "Buckler", G::Equipment, L::HandSecondary);
    ItemBase* axe = Plant(inventory, "GreatAxe", G::Bag1, 0);
    // A plain move cannot put the two-hander beside the buckler.
    EXPECT_FALSE(inventory.MoveItem(G::Bag1, 0, G::Equipment, L::HandPrimary));
    // Equip clears the off hand instead, moving the buckler into Bag1.
    ASSERT_TRUE(inventory.Equip(axe, false));
    EXPECT_EQ(inventory.GetItem(G::Equipment, L::HandPrimary), axe);
    EXPECT_EQ(inventory.GetItem(G::Equipment, L::HandSecondary), nullptr);
    EXPECT_EQ(buckler->GetGroup(), G::Bag1);
    // The off hand stays shut while the two-hander is held.
    EXPECT_FALSE(inventory.MoveItem(buckler->GetGroup(), buckler->GetSlot(), G::Equipment, L::HandSecondary));

    // The spare set pairs only what the hands pair, whichever of its hands is filled first.
    TestInventory spare;
    Plant(spare, "Buckler", G::Backup, 1);
    // With the buckler in Backup 1, cell 0 refuses the two-hander but takes the dagger.
    EXPECT_EQ(spare.CanPlace(*Make("GreatAxe"), G::Backup, 0, 0), kPlaceRefused);
    EXPECT_EQ(spare.CanPlace(*Make("Dagger"), G::Backup, 0, 0), kPlaceEmpty);
    spare.DeleteAt(G::Backup, 1);
    Plant(spare, "GreatAxe", G::Backup, 0);
    // With the two-hander in cell 0, cell 1 refuses both the buckler and the dagger.
    EXPECT_EQ(spare.CanPlace(*Make("Buckler"), G::Backup, 1, 0), kPlaceRefused);
    EXPECT_EQ(spare.CanPlace(*Make("Dagger"), G::Backup, 1, 0), kPlaceRefused);

    // With no free carried cell the off-hand item stays and nothing moves.
    TestInventory full;
    // Every carried bag loses its cells except one cell in Bag1, which the axe fills.
    for (int32_t bag = G::Bag1; bag <= G::Bag4; ++bag)
        full.ResizeBag(bag, 0);
    full.ResizeBag(G::Bag1, 1);
    ItemBase* axe2 = Plant(full, "GreatAxe", G::Bag1, 0);
    Plant(full, "Buckler", G::Equipment, L::HandSecondary);
    // The cell the axe would leave is not counted as room for the buckler, so Equip fails and both
    // items stay.
    EXPECT_FALSE(full.Equip(axe2, false));
    EXPECT_EQ(full.GetItem(G::Bag1, 0), axe2);
    EXPECT_NE(full.GetItem(G::Equipment, L::HandSecondary), nullptr);
}

TEST_F(Inventory, SlotQueriesAndResizing)
{
    Plant(inventory, "Helm", G::Bag1, 5);
    const InventoryBag* bag = inventory.GetBag(G::Bag1);
    // AreSlotsFree takes a start and a count: cells 0 to 4 are free, but 0 to 5 includes the helm.
    EXPECT_TRUE(bag->AreSlotsFree(0, 5));
    EXPECT_FALSE(bag->AreSlotsFree(0, 6));
    // An empty range counts as free; a range running past the eighth cell or starting below 0 does
    // not.
    EXPECT_TRUE(bag->AreSlotsFree(6, 0));
    EXPECT_FALSE(bag->AreSlotsFree(7, 2));
    EXPECT_FALSE(bag->AreSlotsFree(-1, 1));
    EXPECT_FALSE(inventory.ResizeBag(G::Bag1, 5));  // would cut the helm off
    // Six cells still hold the helm at cell 5.
    EXPECT_TRUE(inventory.ResizeBag(G::Bag1, 6));
    EXPECT_FALSE(inventory.ResizeBag(G::Bag1, InventoryBase::kMaxBagSlots + 1));
}

TEST_F(Inventory, CopiesCloneEveryItemAndIdentifyAllSkipsSharedBags)
{
    ItemBase* sword = Plant(inventory, "Sword", G::Bag1, 0);
    sword->SetQuality(ItemRarity::Common);
    sword->AddAffix(Affix("Keen"), 0.25f);
    Plant(inventory, "Helm", G::Stash, 0)->SetQuality(ItemRarity::Rare);
    ItemBase* shared = Plant(inventory, "Sword", G::Bag2, 0);
    shared->SetQuality(ItemRarity::Common);
    shared->AddAffix(Affix("Keen"), 0.25f);
    inventory.GetBag(G::Bag2)->SetShared(true);
    // The sword in the shared Bag2 adds nothing to the identify-all cost.
    EXPECT_EQ(GetIdentifyAllCost(inventory), 50);

    TestInventory copy;
    // CopyFrom clones the items and keeps Bag2's shared flag.
    copy.CopyFrom(inventory);
    ItemBase* clone = copy.GetItem(G::Bag1, 0);
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone, sword);
    EXPECT_EQ(clone->GetIntAt(CharacterStat::Strength), 3);
    EXPECT_TRUE(copy.GetBag(G::Bag2)->IsShared());
    // Deleting the originals leaves the copy's items in place, so the copy holds items of its own.
    inventory.DeleteAll();
    EXPECT_EQ(copy.CountItems(G::Bag1), 1);
    EXPECT_EQ(inventory.CountItems(G::Bag1), 0);
}

} // namespace
