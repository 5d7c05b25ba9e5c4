// ServerCommandsItemsTest -- the player's item request lines through the real command system and game: moves, drops, trade with a vendor, gifts to creatures, pick-ups, points, the weapon sets and the front cells, and a vendor's goods that only trade can move.
#include "server/CommandWorld.h"

#include "core/StringUtil.h"
#include "entities/Inventory.h"
#include "entities/Item.h"
#include "entities/ItemGround.h"
#include "entities/Vendor.h"
#include "rules/GameData.h"
#include "rules/items/ItemRecords.h"

#include <algorithm>

namespace {

class ServerCommandsItems : public CommandWorld {
protected:
    // Runs before each test body and ends by clearing both line lists, so every later count of
    // client or player lines sees only the test's own lines.
    ServerCommandsItems()
    {
        // Four cells each in Main and Bag1 and two in Backup; tests that need a bag full or
        // missing resize these again.
        player->inventory->ResizeBag(InventoryGroupIndex::Main, 4);
        player->inventory->ResizeBag(InventoryGroupIndex::Bag1, 4);
        player->inventory->ResizeBag(InventoryGroupIndex::Backup, 2);
        EXPECT_TRUE(player->IsAlive());
        game->GetClientLines().clear();
        game->GetPlayerLines().clear();
    }

    // Builds an unplaced Item whose record is picked by name; the caller owns it until an
    // inventory takes it over.
    static std::unique_ptr<ItemBase> Make(const char* name)
    {
        auto item = std::make_unique<Item>();
        item->SetEntryByName(name);
        return item;
    }

    // Places a named item in one cell and hands back a plain pointer, so tests can check later by
    // identity that the same object moved, through At().
    ItemBase* Put(const char* name, int32_t bag, int32_t slot)
    {
        std::unique_ptr<ItemBase> item = Make(name);
        // The pointer is read before PlaceItem, which is handed the unique_ptr itself and takes
        // the item over when it places it.
        ItemBase* raw = item.get();
        EXPECT_TRUE(player->inventory->PlaceItem(item, bag, slot, kPlaceAnyGroup)) << name;
        return raw;
    }

    // Reads one player cell; an empty cell reads as nullptr, which many checks compare against.
    ItemBase* At(int32_t bag, int32_t slot) const { return player->inventory->GetItem(bag, slot); }

    // A vendor the player trades with, holding one blade in cell 4 of its stock.
    Vendor* OpenShop()
    {
        // Spawned at x 120; the interaction makes the vendor the target that the trade lines and
        // the stock moves act on.
        auto* vendor = Spawn<Vendor>(120.0f, 100.0f);
        player->SetInteraction(22, vendor->entityNumber);
        std::unique_ptr<ItemBase> blade = Make("Blade");
        blade->SetIdentified(true);
        EXPECT_TRUE(vendor->inventory->PlaceItem(blade, Vendor::kStockBag, 4, kPlaceAnyGroup));
        return vendor;
    }

    // Told to the player's own client alone.
    int32_t Said(const std::string& key) const
    {
        // Counts lines addressed to the player's entity that begin with "msg 4" and hold the key
        // anywhere, so the same key sent to another entity or under another prefix is not counted.
        const auto& lines = game->GetPlayerLines();
        return static_cast<int32_t>(std::count_if(lines.begin(), lines.end(), [&](const auto& line) {
            return line.first == player->entityNumber && line.second.find("msg 4") == 0 &&
                   line.second.find(key) != std::string::npos;
        }));
    }

    // Coins are the player's Money stat, which the trade and identify tests set directly before
    // running a line.
    int32_t Money() const { return player->stats.Get(CharacterStat::Money); }
};

} // namespace

// ---- Moving and dropping ------------------------------------------------------------------------------

TEST_F(ServerCommandsItems, MoveItemMovesBetweenCellsAndSaysWhenTheCellRefuses)
{
    // The line's bag word 2 addresses Bag1, as the checks on Bag1 cells after each move show.
    ItemBase* pebble = Put("Pebble", InventoryGroupIndex::Bag1, 0);
    // Bag1 cell 0 to Bag1 cell 3: the pebble arrives and the source cell is left empty.
    Run("moveItem 2 0 2 3");
    EXPECT_EQ(At(InventoryGroupIndex::Bag1, 3), pebble);
    EXPECT_EQ(At(InventoryGroupIndex::Bag1, 0), nullptr);
    Run("moveItem 2 3 1 14");  // a pebble is no weapon
    EXPECT_EQ(At(InventoryGroupIndex::Bag1, 3), pebble);
    EXPECT_EQ(Said("$$CantMoveItemHere$$"), 1);
    Run("moveItem 2 0 2 1");  // nothing there: no request
    // Cell 99 lies beyond Bag1's four cells: refused with the same message, so the count goes from
    // 1 to 2, while the empty-source line before it added none.
    Run("moveItem 2 3 2 99");
    EXPECT_EQ(Said("$$CantMoveItemHere$$"), 2);
    EXPECT_EQ(At(InventoryGroupIndex::Bag1, 3), pebble);
}

TEST_F(ServerCommandsItems, AVendorsGoodsMoveOnlyByTrade)
{
    Vendor* vendor = OpenShop();
    ItemBase* blade = vendor->GetStockItem(4);
    // Bag word 15 names the vendor's stock: neither the move nor the drop takes the blade from
    // stock cell 4, and Bag1 cell 0 stays empty.
    Run("moveItem 15 4 2 0");
    Run("dropItem 15 4");
    EXPECT_EQ(vendor->GetStockItem(4), blade);
    EXPECT_EQ(At(InventoryGroupIndex::Bag1, 0), nullptr);
    Put("Pebble", InventoryGroupIndex::Bag1, 0);
    // The other way is shut too: the player's pebble is not pushed into stock cell 5 and stays in
    // Bag1.
    Run("moveItem 2 0 15 5");
    EXPECT_EQ(vendor->GetStockItem(5), nullptr);
    EXPECT_NE(At(InventoryGroupIndex::Bag1, 0), nullptr);
}

TEST_F(ServerCommandsItems, DropItemLaysTheItemOnTheGroundBesideThePlayer)
{
    Put("Pebble", InventoryGroupIndex::Bag1, 2);
    // Counting before and after shows the drop adds exactly one entity, the ground item.
    int32_t before = game->CountEntities();
    Run("dropItem 2 2");
    EXPECT_EQ(At(InventoryGroupIndex::Bag1, 2), nullptr);
    ASSERT_EQ(game->CountEntities(), before + 1);
    ItemGround* ground = nullptr;
    // Scans entity numbers upward and keeps the first ItemGround found; the drop made the only
    // one.
    for (int32_t number = 0; number < GameServices::kMaxEntities && !ground; ++number)
        ground = dynamic_cast<ItemGround*>(game->GetEntity(number));
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(ground->GetItem()->GetEntry()->GetName(), "Pebble");
    // Beside the player is taken here as within 100 units along x.
    EXPECT_LT(std::abs(ground->position.x - player->position.x), 100.0f);
    // Picked up again through its own request.
    Run("pickupEntity " + std::to_string(ground->entityNumber));
    // The pickup lands in Bag1 cell 0, the first free cell, not cell 2 where it was dropped from.
    ASSERT_NE(At(InventoryGroupIndex::Bag1, 0), nullptr);
    EXPECT_EQ(At(InventoryGroupIndex::Bag1, 0)->GetEntry()->GetName(), "Pebble");
}

TEST_F(ServerCommandsItems, AnItemBeyondThePlayersReachIsNotPickedUp)
{
    Put("Pebble", InventoryGroupIndex::Bag1, 2);
    Run("dropItem 2 2");
    ItemGround* ground = nullptr;
    for (int32_t number = 0; number < GameServices::kMaxEntities && !ground; ++number)
        ground = dynamic_cast<ItemGround*>(game->GetEntity(number));
    ASSERT_NE(ground, nullptr);
    int32_t number = ground->entityNumber;
    // From another level and from across this one: the item stays where it lies.
    for (WorldPos away : {CommandWorld::At(100.0f, 100.0f, 2), CommandWorld::At(700.0f, 100.0f)}) {
        player->SetPosition(away);
        Run("pickupEntity " + std::to_string(number));
        // After each refused pickup the ground entity still holds its number.
        EXPECT_EQ(game->GetEntity(number), ground);
        EXPECT_EQ(player->inventory->CountItems(InventoryGroupIndex::Bag1), 0);
    }
    // Standing on the item's own position the same line succeeds.
    player->SetPosition(ground->position);
    Run("pickupEntity " + std::to_string(number));
    EXPECT_EQ(player->inventory->CountItems(InventoryGroupIndex::Bag1), 1);
}

TEST_F(ServerCommandsItems, AnItemsPickupTextIsToldWhenItIsTakenAndOnlyThen)
{
    // Counts player lines that begin with the keepsake-found message and also name the keepsake.
    auto told = [&] {
        const auto& lines = game->GetPlayerLines();
        return std::count_if(lines.begin(), lines.end(), [&](const auto& line) {
            return line.first == player->entityNumber && line.second.find("msg 2 \"$$KeepsakeFound") == 0 &&
                   line.second.find("Keepsake") != std::string::npos;
        });
    };
    // Both items are dropped from Bag1 cell 2 in turn, leaving two ground items.
    for (const char* name : {"Pebble", "Keepsake"}) {
        Put(name, InventoryGroupIndex::Bag1, 2);
        Run("dropItem 2 2");
    }
    std::vector<int32_t> lying;
    // Every ground item's number is kept, not just the first, so both are asked for in the same
    // order twice.
    for (int32_t number = 0; number < GameServices::kMaxEntities; ++number)
        if (dynamic_cast<ItemGround*>(game->GetEntity(number)))
            lying.push_back(number);
    ASSERT_EQ(lying.size(), 2u);
    // Every cell full: the keepsake stays where it lies, and nothing is told of it.
    for (int32_t bag = InventoryGroupIndex::Main; bag <= InventoryGroupIndex::Bag4; ++bag)
        player->inventory->ResizeBag(bag, 0);
    // With every bag from Main to Bag4 at zero cells neither pickup finds room, and nothing is
    // told.
    for (int32_t number : lying)
        Run("pickupEntity " + std::to_string(number));
    EXPECT_EQ(told(), 0);
    // Only Bag1 gets four cells back; both items fit there.
    player->inventory->ResizeBag(InventoryGroupIndex::Bag1, 4);
    for (int32_t number : lying)
        Run("pickupEntity " + std::to_string(number));
    EXPECT_EQ(player->inventory->CountItems(InventoryGroupIndex::Bag1), 2);
    EXPECT_EQ(told(), 1) << "the keepsake's text, once; the pebble has none";
}

// A coin pile is only counted, and lies where it was until the next step lets it go: asked for
// again before then, by the same player or by another beside it, it pays nothing more.
TEST_F(ServerCommandsItems, APileAskedForTwiceBeforeAStepIsPaidOnce)
{
    // A second player at x 110 with no money stands beside the pile, to show another picker gets
    // nothing either.
    auto* other = Spawn<Player>(110.0f, 100.0f);
    other->SetUpNew(0);
    other->stats.Set(CharacterStat::Money, 0);
    auto coins = std::make_unique<Item>();
    coins->SetEntryByName("Coins");
    coins->money = 50;
    // The 50-coin pile is laid on the player's own position, within reach of both players.
    ItemGround* pile = ItemGround::Drop(player->position, coins, true, false, false);
    ASSERT_NE(pile, nullptr);
    int32_t number = pile->entityNumber;
    std::string line = "pickupEntity " + std::to_string(number);
    // Two pickups by the player and one by the other before any step: the player ends with 50, the
    // other with 0.
    Run(line);
    Run(line);
    commands.Execute(line, other);
    EXPECT_EQ(Money(), 50);
    EXPECT_EQ(other->stats.Get(CharacterStat::Money), 0);
    // One step of 0.05 seconds removes the pile's entity.
    game->Update(0.05f);
    EXPECT_EQ(game->GetEntity(number), nullptr) << "gone at the step";
}

TEST_F(ServerCommandsItems, ABagIsDroppedOnlyWhenEmpty)
{
    // The satchel sits in Main cell 1, and Bag2 is given two cells holding a pebble.
    ItemBase* satchel = Put("Satchel", InventoryGroupIndex::Main, 1);
    player->inventory->ResizeBag(InventoryGroupIndex::Bag2, 2);
    Put("Pebble", InventoryGroupIndex::Bag2, 0);
    // Refused while Bag2 holds the pebble; once DeleteAt empties Bag2 the same line drops the
    // satchel.
    Run("dropItem 0 1");
    EXPECT_EQ(At(InventoryGroupIndex::Main, 1), satchel);
    player->inventory->DeleteAt(InventoryGroupIndex::Bag2, 0);
    Run("dropItem 0 1");
    EXPECT_EQ(At(InventoryGroupIndex::Main, 1), nullptr);
}

TEST_F(ServerCommandsItems, AVendorsCellCannotBeDroppedOnItsOwnCounter)
{
    OpenShop();
    // The player's own inventory gets a bag at the stock bag's index with a pebble in it, so
    // "dropItem 15 0" names that cell; it is refused with its message and the pebble stays.
    player->inventory->ResizeBag(Vendor::kStockBag, 2);
    Put("Pebble", Vendor::kStockBag, 0);
    Run("dropItem 15 0");
    EXPECT_EQ(Said("$$CantDropItem$$"), 1);
    EXPECT_NE(At(Vendor::kStockBag, 0), nullptr);
}

// ---- Trade ------------------------------------------------------------------------------------------

TEST_F(ServerCommandsItems, SellAndBuyLinesTradeWithTheVendorDealtWith)
{
    Put("Blade", InventoryGroupIndex::Bag1, 1);
    // With no vendor as interaction target the sell line does nothing and the blade stays.
    Run("sellItem 2 1");  // nobody to sell to
    EXPECT_NE(At(InventoryGroupIndex::Bag1, 1), nullptr);
    Vendor* vendor = OpenShop();
    player->stats.Set(CharacterStat::Money, 100);
    // The blade sells for 30: money goes from 100 to 130.
    Run("sellItem 2 1");
    EXPECT_EQ(At(InventoryGroupIndex::Bag1, 1), nullptr);
    EXPECT_EQ(Money(), 130);
    ItemBase* stocked = vendor->GetStockItem(4);
    // Buying the stock blade costs 60, from 130 to 70, and the object bought is the very one from
    // stock cell 4, now in Bag1 cell 0.
    Run("buyItem 15 4");
    EXPECT_EQ(At(InventoryGroupIndex::Bag1, 0), stocked);
    EXPECT_EQ(Money(), 70);
    EXPECT_EQ(vendor->GetStockItem(4), nullptr);
    // Buying the now empty stock cell and a buy naming the player's own Bag1 cell change neither
    // money nor the cell.
    Run("buyItem 15 4");
    Run("buyItem 2 0");
    EXPECT_EQ(Money(), 70);
    EXPECT_EQ(At(InventoryGroupIndex::Bag1, 0), stocked);
}

TEST_F(ServerCommandsItems, AVendorBeyondThePlayersReachNeitherBuysNorSells)
{
    Put("Blade", InventoryGroupIndex::Bag1, 1);
    Vendor* vendor = OpenShop();
    ItemBase* stocked = vendor->GetStockItem(4);
    player->stats.Set(CharacterStat::Money, 100);
    // Kept so the player can step back beside the vendor after the loop.
    WorldPos beside = player->position;
    // The vendor dealt with stays the interaction target while the player stands on another
    // level, and across this one: neither line moves an item or a coin.
    for (WorldPos away : {CommandWorld::At(120.0f, 100.0f, 2), CommandWorld::At(700.0f, 100.0f)}) {
        player->SetPosition(away);
        // The interaction target survives each move, so only distance decides the refusals.
        ASSERT_EQ(player->GetInteractionTarget(), vendor);
        Run("sellItem 2 1");
        Run("buyItem 15 4");
        EXPECT_NE(At(InventoryGroupIndex::Bag1, 1), nullptr);
        EXPECT_EQ(vendor->GetStockItem(4), stocked);
        EXPECT_EQ(Money(), 100);
    }
    // Back beside it, the same lines trade.
    player->SetPosition(beside);
    // The same trade numbers as above: +30 for the sale, −60 for the buy, ending at 70.
    Run("sellItem 2 1");
    Run("buyItem 15 4");
    EXPECT_EQ(At(InventoryGroupIndex::Bag1, 0), stocked);
    EXPECT_EQ(vendor->GetStockItem(4), nullptr);
    EXPECT_EQ(Money(), 70);
}

// ---- Creatures -------------------------------------------------------------------------------------------

TEST_F(ServerCommandsItems, GiftsToAMonsterAreRefusedWithTheirMessage)
{
    // A plain Actor with 10 health, close at x 140, takes the part of the monster.
    auto* monster = Spawn<Actor>(140.0f, 100.0f);
    monster->maxHealth = monster->health = 10;
    ItemBase* ration = Put("Ration", InventoryGroupIndex::Bag1, 0);
    std::string number = std::to_string(monster->entityNumber);
    // forceUse of Bag1 cell 0 and forceFood are each refused with the monster message: two in all.
    Run("forceUse " + number + " 2 0");
    Run("forceFood " + number);
    EXPECT_EQ(Said("$$InvalidCantGiveItemsMonsters$$"), 2);
    Run("forcePotion " + number);  // no potion carried: nothing to give
    EXPECT_EQ(Said("$$InvalidCantGiveItemsMonsters$$"), 2);
    EXPECT_EQ(Said("$$NoDraughtToGive$$"), 1);
    // The ration stays in its cell through all three lines.
    EXPECT_EQ(At(InventoryGroupIndex::Bag1, 0), ration);
}

// Mended: these six took a creature at any distance. Beyond the player's reach each line is no
// request at all, the gift keys' told as out of range; beside it, the same line reaches the quests
// or the refusal.
TEST_F(ServerCommandsItems, RequestsAboutACreatureNeedItBesideThePlayer)
{
    // One creature at x 900, out of reach, and one at x 140, within it.
    auto* far = Spawn<Actor>(900.0f, 100.0f);
    far->maxHealth = far->health = 10;
    auto* near = Spawn<Actor>(140.0f, 100.0f);
    near->maxHealth = near->health = 10;
    Put("Ration", InventoryGroupIndex::Bag1, 0);
    const std::pair<const char*, const char*> requests[] = {
        {"forceUse %d 2 0", nullptr}, {"forceFood %d", "$$OutOfRange$$"}, {"forcePotion %d", "$$OutOfRange$$"},
        {"rescue %d", nullptr},       {"escort %d", nullptr},             {"delivery %d", nullptr}};
    // Both logs are cleared and the snapshot compared for each line, so the only trace a far line
    // may leave is the single out-of-range line of the two gift keys.
    for (const auto& [request, said] : requests) {
        game->GetPlayerLines().clear();
        log.clear();
        std::string before = Snapshot();
        Run(StringFormat(request, far->entityNumber));
        EXPECT_EQ(Snapshot(), before) << request;
        EXPECT_EQ(game->GetPlayerLines().size(), said ? 1u : 0u) << request;
        if (said) {
            EXPECT_EQ(Said(said), 1) << request;
        }
    }
    // Beside the player the gift is refused with its message, and the delivery is offered.
    Run(StringFormat("forceFood %d", near->entityNumber));
    ASSERT_FALSE(game->GetPlayerLines().empty());
    EXPECT_NE(game->GetPlayerLines().back().second.find("InvalidCantGiveItemsMonsters"), std::string::npos);
    Run(StringFormat("delivery %d", near->entityNumber));
    // The near delivery reaches the log, named by the creature's entity number.
    EXPECT_EQ(log, std::vector<std::string>{"delivery " + std::to_string(near->entityNumber)});
}

TEST_F(ServerCommandsItems, UseItemCountsAnItemWithAUse)
{
    Put("Ration", InventoryGroupIndex::Bag1, 0);
    Run("useItem 2 0");
    // The ration's use counts 1 in ItemsUsed; using empty cell 3 leaves it at 1.
    EXPECT_EQ(player->statistics.Get(PlayerStatistic::ItemsUsed), 1);
    Run("useItem 2 3");
    EXPECT_EQ(player->statistics.Get(PlayerStatistic::ItemsUsed), 1);
}

// ---- Points, identifying, sets and the front cells ---------------------------------------------------

TEST_F(ServerCommandsItems, AttributeAndIdentifyLinesSpendPointsAndMoney)
{
    // One attribute point only: the second IncAtrb finds none left, so strength rises by one.
    player->stats.Set(CharacterStat::AttributePointsLeft, 1);
    int32_t strength = player->stats.Get(CharacterStat::BaseStrength);
    Run("IncAtrb Strength");
    Run("IncAtrb Strength");
    EXPECT_EQ(player->stats.Get(CharacterStat::BaseStrength), strength + 1);
    EXPECT_EQ(player->stats.Get(CharacterStat::AttributePointsLeft), 0);
    // A level-5 amulet with the Glinting affix, set unidentified, gives IdentifyAll something to
    // charge for.
    auto* amulet = static_cast<Item*>(Put("Amulet", InventoryGroupIndex::Bag1, 0));
    amulet->SetLevel(5);
    ASSERT_TRUE(amulet->AddAffix(gameData.GetItemRecords().FindMagicModifier("Glinting"), 0.5f));
    amulet->SetIdentified(false);
    // Before any money is set the line is refused with its message; with 1000 the amulet is
    // identified and part of the money spent.
    Run("IdentifyAll");
    EXPECT_EQ(Said("$$DontHaveEnoughMoneyToIdentifyEverything$$"), 1);
    player->stats.Set(CharacterStat::Money, 1000);
    Run("IdentifyAll");
    EXPECT_FALSE(amulet->IsUnidentified());
    EXPECT_LT(Money(), 1000);
}

// The time is the tuning's for the amulet's "MinLevel" (3) against the player's level, never the
// identify price: base 4, 2 more per level the player lacks, 1 less per level above, 1 at least.
TEST_F(ServerCommandsItems, UsingAnUnidentifiedItemTakesTheIdentifyTimeOfItsLevel)
{
    struct Case {
        int32_t playerLevel;
        float seconds;
    };
    // Traced from base 4: level 3 equals MinLevel, 4 s; level 1 lacks 2, 4+2×2=8; level 5 is 2
    // above, 4−2=2; level 9 is 6 above, 4−6=−2, raised to the least of 1.
    for (Case c : {Case{3, 4.0f}, Case{1, 8.0f}, Case{5, 2.0f}, Case{9, 1.0f}}) {
        player->stats.Set(CharacterStat::Level, c.playerLevel);
        auto* amulet = static_cast<Item*>(Put("Amulet", InventoryGroupIndex::Bag1, 0));
        ASSERT_TRUE(amulet->AddAffix(gameData.GetItemRecords().FindMagicModifier("Glinting"), 0.5f));
        amulet->SetIdentified(false);
        game->GetClientLines().clear();
        Run("useItem 2 0");
        ASSERT_FALSE(game->GetClientLines().empty()) << c.playerLevel;
        // The use announces its time on the client line "timer <entity> <seconds> 2".
        EXPECT_EQ(game->GetClientLines().back(), StringFormat("timer %d %f 2", player->entityNumber, c.seconds))
            << c.playerLevel;
        // 0.1 s short of the time the amulet is still unidentified; 0.2 s more passes it and
        // identifies it.
        game->Update(c.seconds - 0.1f);
        EXPECT_TRUE(amulet->IsUnidentified()) << c.playerLevel;
        game->Update(0.2f);
        EXPECT_FALSE(amulet->IsUnidentified()) << c.playerLevel;
        // Removed so the next case places a fresh amulet in the same cell.
        player->inventory->DeleteAt(InventoryGroupIndex::Bag1, 0);
    }
}

TEST_F(ServerCommandsItems, SwitchItemSetTradesTheWeaponSets)
{
    // The blade starts in Backup cell 0; one switch puts it in the primary hand and a second
    // returns it.
    ItemBase* blade = Put("Blade", InventoryGroupIndex::Backup, 0);
    Run("switchItemSet");
    EXPECT_EQ(At(InventoryGroupIndex::Equipment, EquipedLocation::HandPrimary), blade);
    Run("switchItemSet");
    EXPECT_EQ(At(InventoryGroupIndex::Backup, 0), blade);
}

TEST_F(ServerCommandsItems, ShiftLinesTurnThePowerupCellsEachTheirWay)
{
    constexpr int32_t cells = InventoryBase::kPowerupBag;
    ItemBase* first = Put("Ration", cells, 0);
    ItemBase* second = Put("Pebble", cells, 1);
    ItemBase* third = Put("Satchel", cells, 2);
    // Down exchanges cells 0 and 2, giving Satchel, Pebble, Ration, with the middle cell
    // untouched.
    Run("shiftPowerupsDown");  // the first to the third cell
    EXPECT_EQ(At(cells, 0), third);
    EXPECT_EQ(At(cells, 2), first);
    // Up then exchanges cells 0 and 1, giving Pebble, Satchel, Ration.
    Run("shiftPowerupsUp");  // the first to the second cell
    EXPECT_EQ(At(cells, 0), second);
    EXPECT_EQ(At(cells, 1), third);
    EXPECT_EQ(At(cells, 2), first);
    EXPECT_EQ(Said("$$CantMoveItemHere$$"), 0);
    // Using the first powerup closes the gap it leaves behind.
    player->inventory->DeleteAt(cells, 0);
    Put("Ration", cells, 0);
    Run("useItem 2 0");
    EXPECT_EQ(At(cells, 0), third);
    EXPECT_EQ(At(cells, 1), first);
    EXPECT_EQ(At(cells, 2), nullptr);
}

TEST_F(ServerCommandsItems, AShiftThatFindsNoThirdCellIsRefusedOnce)
{
    constexpr int32_t cells = InventoryBase::kPowerupBag;
    // With only two cells a down shift has no third cell to reach: refused once and both items
    // stay.
    ASSERT_TRUE(player->inventory->ResizeBag(cells, 2));
    ItemBase* first = Put("Ration", cells, 0);
    ItemBase* second = Put("Pebble", cells, 1);
    Run("shiftPowerupsDown");
    EXPECT_EQ(Said("$$CantMoveItemHere$$"), 1);
    EXPECT_EQ(At(cells, 0), first);
    EXPECT_EQ(At(cells, 1), second);
    Run("shiftPowerupsUp");  // the two trade places
    EXPECT_EQ(At(cells, 0), second);
    // The up shift works with two cells and adds no refusal, so the count stays 1.
    EXPECT_EQ(Said("$$CantMoveItemHere$$"), 1);
}
