// ShippedLootTest -- what the shipped creatures of the first levels drop when a player kills them (often enough that a newcomer finds loot in the first few fights), the chests and creatures of every level dropping as many items as their records' chances say, every jewel of the drop table made with its affix, every rarity a roll reaches made at every level, the charms a warden's draw of fortune deals, and a trader's plain goods priced as plain.
#include "server/WorldSaveWorld.h"

#include "entities/Actor.h"
#include "entities/Chest.h"
#include "entities/Inventory.h"
#include "entities/Item.h"
#include "entities/ItemGround.h"
#include "entities/Player.h"
#include "entities/Skill.h"
#include "entities/Vendor.h"
#include "rules/CharacterClass.h"
#include "rules/items/ItemDefinition.h"
#include "rules/skills/SkillDefinition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

constexpr int32_t kShippedLootKillsPerLevel = 150;
constexpr int32_t kShippedLootFirstLevel = 1;
constexpr int32_t kShippedLootLastLevel = 3;
constexpr float kShippedLootStep = 0.05f;

class ShippedLoot : public WorldSaveWorld {
protected:
    void SetUp() override
    {
        int32_t firstSecret = -1;
        ASSERT_NO_FATAL_FAILURE(StartShippedWorldWithAPlayer(firstSecret));
    }

    int32_t CountGroundItems() const
    {
        int32_t count = 0;
        for (int32_t i = 0; i < Game::kMaxEntities; ++i)
            if (Entity* entity = game->GetEntity(i); entity && entity->IsGroundItem())
                ++count;
        return count;
    }

    // A creature the level's areas spawn, struck down by the player where it stands; answers how
    // many items it left on the ground (-1 when the level spawned none this time) and its rarity.
    int32_t KillOne(int32_t level, int32_t* rarity = nullptr)
    {
        WorldPos spot = spawn.GetLevelFiller().RandomPointInLevel(level);
        if (spot.level != level)
            return -1;
        Actor* monster = spawn.PlaceSpawnedMonster(spawn.TrySpawnMonster(level, 1.0f, 0, 0), spot);
        if (!monster)
            return -1;
        player->SetPosition(monster->position);
        int32_t before = CountGroundItems();
        monster->TakeDamage(monster->maxHealth + 1000, player, false, false);
        // The loot falls as the dying starts, on the corpse's next step.
        monster->Update(kShippedLootStep);
        int32_t dropped = CountGroundItems() - before;
        if (rarity)
            *rarity = monster->monsterRarity;
        // The corpse and its loot go, so the table never fills over many kills.
        TakeAway(monster);
        return dropped;
    }

    // The source and every item on the ground leave the table.
    void TakeAway(Entity* source)
    {
        for (int32_t i = 0; i < Game::kMaxEntities; ++i) {
            Entity* entity = game->GetEntity(i);
            if (entity && (entity->IsGroundItem() || entity == source)) {
                game->RemoveEntity(entity);
                delete entity;
            }
        }
    }

    // Items a source drops by its record: with the chance, the least count and one more for each
    // further place at the count chance (DropItems); the mean and variance summed over the sources.
    struct Tally {
        void Add(float chance, int32_t least, int32_t most, float countChance, int32_t dropped)
        {
            double p = chance;
            double m = least;
            double n = most - least;
            double q = countChance;
            double mean = p * (m + n * q);
            expected += mean;
            variance += p * (m * m + 2.0 * m * n * q + n * q * (1.0 - q) + n * n * q * q) - mean * mean;
            got += dropped;
            ++sources;
        }
        // Within four standard deviations of what the chances give.
        bool AsPromised() const { return std::abs(got - expected) < 4.0 * std::sqrt(variance); }
        std::string Figures(const char* per) const
        {
            return std::to_string(got / sources) + " items per " + per + " over " + std::to_string(sources) +
                   ", the records promise " + std::to_string(expected / sources);
        }
        double expected = 0.0;
        double variance = 0.0;
        double got = 0.0;
        int32_t sources = 0;
    };
};

} // namespace

// Before: a normal creature dropped an item one kill in eight, so six kills often left nothing.
TEST_F(ShippedLoot, TheFirstLevelsCreaturesDropAnItemAtLeastOneKillInThree)
{
    for (int32_t level = kShippedLootFirstLevel; level <= kShippedLootLastLevel; ++level) {
        int32_t kills = 0;
        int32_t withLoot = 0;
        int32_t items = 0;
        for (int32_t attempt = 0; attempt < kShippedLootKillsPerLevel * 4 && kills < kShippedLootKillsPerLevel; ++attempt) {
            int32_t dropped = KillOne(level);
            if (dropped < 0)
                continue;
            ++kills;
            withLoot += dropped > 0 ? 1 : 0;
            items += dropped;
        }
        ASSERT_EQ(kills, kShippedLootKillsPerLevel) << "level " << level << " spawns its creatures";
        EXPECT_GE(withLoot * 3, kills) << "level " << level << ": " << withLoot << " of " << kills
                                       << " kills left loot, " << items << " items in all";
    }
}

// Mended: an always-magic ring or amulet that found no affix it could take was never made, and
// the drop it was to be was lost: one drop in seven at the first levels, one in four at level 13.
// On every level of the shipped world, the chests its filler makes, opened by the player, and the
// creatures of its own table, struck down by the player, leave on the ground what the chances of
// their records give.
TEST_F(ShippedLoot, ChestsAndCreaturesOfEveryLevelDropAsManyItemsAsTheirRecordsPromise)
{
    constexpr int32_t kChests = 300;
    constexpr int32_t kKills = 400;
    const float countChance = 0.5f + static_cast<float>(player->GetStat(CharacterStat::ItemsChance)) * 0.005f;
    Tally chests;
    Tally kills;
    int32_t ways = 0;
    for (int32_t level = 1; level < gWorld->GetLevelCount(); ++level) {
        for (int32_t i = 0; i < kChests; ++i) {
            Chest* chest = spawn.GetLevelFiller().CreateChest(nullptr, level, 0);
            ASSERT_NE(chest, nullptr) << "level " << level;
            chest->SetPosition(spawn.GetLevelFiller().RandomPointInLevel(level));
            ASSERT_NE(game->AddEntity(chest), -1);
            player->SetPosition(chest->position);
            chest->Use(player);
            // A chest that opens the way into a secret level holds no loot.
            if (chest->secretLink)
                ++ways;
            else
                chests.Add(chest->itemChance, chest->minItems, chest->maxItems, countChance, CountGroundItems());
            TakeAway(chest);
        }
        for (int32_t i = 0, attempt = 0; i < kKills && attempt < kKills * 4; ++attempt) {
            int32_t rarity = 0;
            int32_t dropped = KillOne(level, &rarity);
            if (dropped < 0)
                continue;
            const SpawnSystem::MonsterLoot& loot = spawn.GetMonsterLoot(rarity);
            kills.Add(loot.itemChance, loot.minItems, loot.maxItems, countChance, dropped);
            ++i;
        }
    }
    EXPECT_TRUE(chests.AsPromised()) << chests.Figures("chest opened");
    EXPECT_TRUE(kills.AsPromised()) << kills.Figures("creature slain");
    EXPECT_GT(ways, 0) << "some chests open the way into a secret level instead";
    RecordProperty("drops", chests.Figures("chest opened") + "; " + kills.Figures("creature slain"));
}

// Mended: a ring or amulet, which must be magic, drew each of its four tries at an affix between
// the prefixes and the suffixes and could take only suffixes, so one drop in sixteen was never
// made. Each always-magic record of the drop table, made at every level the table drops it at,
// is lost less than one time in a hundred.
TEST_F(ShippedLoot, AJewelTheTableDropsIsMadeWithTheAffixItMustHave)
{
    constexpr int32_t kMakesPerLevel = 300;
    int32_t made = 0;
    int32_t lost = 0;
    for (const SpawnEntry& entry : spawn.GetTable(SpawnSystem::NormalItems).GetEntries()) {
        if (entry.definition->GetInt("AlwaysMagic") == 0)
            continue;
        for (int32_t level = entry.minLevel; level <= entry.maxLevel; ++level) {
            SpawnSystem::ItemRequest request;
            request.baseLevel = level;
            request.definition = entry.definition;
            for (int32_t i = 0; i < kMakesPerLevel; ++i) {
                std::unique_ptr<Item> jewel = spawn.GenerateItem(request);
                (jewel ? made : lost) += 1;
                EXPECT_TRUE(!jewel || !jewel->GetAffixes().empty()) << entry.definition->GetName();
            }
        }
    }
    ASSERT_GT(made, 0) << "the shipped drops hold jewels";
    EXPECT_LT(lost * 100, made + lost) << lost << " of " << made + lost << " jewels lost";
    RecordProperty("jewels", std::to_string(lost) + " of " + std::to_string(made + lost) + " lost");
}

// Mended: a roll that reached the set, unique or artifact table at a level none of its records
// covered made no item, and the drop was lost (about one ordinary drop in eight hundred, and a
// unique monster's drops several times as often). A roll begun at each of those rarities, at every
// base level a drop is rolled at, makes its item.
TEST_F(ShippedLoot, EveryRarityARollReachesIsMadeAtEveryLevel)
{
    constexpr int32_t kMakesPerLevel = 20;
    for (int32_t rarity : {ItemRarity::Set, ItemRarity::Unique, ItemRarity::Artifact})
        for (int32_t level = 1; level <= 100; ++level) {
            SpawnSystem::ItemRequest request;
            request.baseLevel = level;
            request.minRarity = rarity;
            int32_t lost = 0;
            for (int32_t i = 0; i < kMakesPerLevel; ++i)
                lost += spawn.GenerateItem(request) == nullptr;
            EXPECT_EQ(lost, 0) << "rarity " << rarity << " at level " << level;
        }
}

// The warden's draw of fortune through the game's own item draws: the charm in the first bag's
// front cell is dealt again from the shipped charms, the potion beside it never touched. Each use
// keeps the cheapest charm of its draws, so the cheaper one ends more uses than the dearer.
// Mended: the test asked the twentieth use to end on the cheaper charm, which the draws of its
// seed gave before and no rule promises (about three uses in five end so).
TEST_F(ShippedLoot, TheDrawOfFortuneDealsTheShippedCharmsAndLeavesAPotionAlone)
{
    player->stats.Set(CharacterStat::Level, 4);
    ASSERT_TRUE(player->inventory->ResizeBag(InventoryGroupIndex::Bag1, 10));
    for (auto [name, cell] : {std::pair{"EmberCharmSpirit", 0}, std::pair{"HealingDraught", 1}}) {
        auto item = std::make_unique<Item>();
        item->SetEntry(database.FindEntryByName(name));
        item->SetStackCount(1);
        item->ComputeStats();
        item->ResolveDefinition();
        std::unique_ptr<ItemBase> owned(item.release());
        ASSERT_TRUE(player->inventory->PlaceItem(owned, InventoryGroupIndex::Bag1, cell, 0)) << name;
    }
    Skill draw;
    draw.definition = gameData.FindSkillDefinition("SkillWardenFortunesDraw");
    ASSERT_NE(draw.definition, nullptr);
    auto nameIn = [this](int32_t cell) {
        const ItemBase* item = player->inventory->GetItem(InventoryGroupIndex::Bag1, cell);
        return item && item->GetEntry() ? std::string(item->GetEntry()->GetName()) : std::string("-");
    };
    constexpr int32_t kUses = 400;
    int32_t changed = 0;
    int32_t cheaper = 0;
    for (int use = 0; use < kUses; ++use) {
        std::string before = nameIn(0);
        draw.ApplyFurtherEffects(*player, nullptr);
        EXPECT_TRUE(nameIn(0).starts_with("EmberCharm")) << nameIn(0);
        EXPECT_EQ(nameIn(1), "HealingDraught");
        changed += nameIn(0) != before ? 1 : 0;
        cheaper += nameIn(0) == "EmberCharmMending" ? 1 : 0;
    }
    EXPECT_GT(cheaper * 2, kUses) << cheaper << " of " << kUses << " uses ended on the cheaper charm";
    EXPECT_GE(changed, 1);
}

// Mended: a base that can take no affix kept the rarity its roll drew, and that quality's price
// factor with it: a loaf among the trader's random goods cost up to four times the loaf among his
// staples, and showed nothing for it. The town trader's goods, restocked many times: each that
// took no affix is of Normal quality and priced as a plain one of its record (a set, unique or
// artifact piece keeps its record's).
TEST_F(ShippedLoot, ATradersGoodsThatTookNoAffixArePlainAndPricedAsThePlainOnes)
{
    auto* trader = dynamic_cast<Vendor*>(game->GetTownNpc(NpcType::VendorBasic));
    ASSERT_NE(trader, nullptr) << "the shipped town has its trader";
    trader->MeetCustomer(player);
    constexpr int32_t kRestocks = 60;
    int32_t plain = 0;
    int32_t magic = 0;
    for (int32_t restock = 0; restock < kRestocks; ++restock) {
        trader->Restock();
        for (int32_t slot = 0; slot < Vendor::kStockSize; ++slot) {
            const Item* goods = trader->GetStockItem(slot);
            // A set, unique or artifact piece is of its record's quality, affixes or none.
            if (!goods || !goods->GetDefinition() || goods->GetDefinition()->quality >= ItemRarity::Set)
                continue;
            if (!goods->GetAffixes().empty()) {
                ++magic;
                EXPECT_GT(goods->GetQuality(), ItemRarity::Normal) << goods->GetEntry()->GetName();
                continue;
            }
            ++plain;
            Item same;
            same.SetEntry(goods->GetEntry());
            same.ResolveDefinition();
            same.SetStackCount(goods->GetStackCount());
            same.SetLevel(goods->GetLevel());
            same.ComputeStats();
            EXPECT_EQ(goods->GetQuality(), ItemRarity::Normal) << goods->GetEntry()->GetName() << " in slot " << slot;
            EXPECT_EQ(goods->GetPrice(), same.GetPrice()) << goods->GetEntry()->GetName() << " in slot " << slot;
        }
    }
    EXPECT_GT(plain, kRestocks) << "plain goods stocked";
    RecordProperty("goods", std::to_string(plain) + " plain, " + std::to_string(magic) + " with affixes");
}

// No shipped class holds a gear skill, so the class test finds no armour or weapon that suits any
// class, and a trader that asked it turned gear away for every class alike. Mended: the trader's
// gear comes in the share its draws give, whatever the player's class.
TEST_F(ShippedLoot, ATradersArmourAndWeaponsComeInTheShareItsDrawsGiveForEveryClass)
{
    auto* trader = dynamic_cast<Vendor*>(game->GetTownNpc(NpcType::VendorBasic));
    ASSERT_NE(trader, nullptr) << "the shipped town has its trader";
    auto isGear = [](const Item& item) {
        int32_t kind = item.GetDefinition() ? item.GetDefinition()->itemRequirement : ItemRequirement::None;
        return kind >= ItemRequirement::ArmorCloth && kind <= ItemRequirement::Cape;
    };
    int32_t classes = 0;
    for (int32_t index = 0; const CharacterClass* chosen = gameData.GetCharacterClass(index); ++index) {
        if (!chosen->GetEntry() || chosen->GetEntry()->GetInt("PlayerClass") == 0)
            continue;
        ++classes;
        std::string name(chosen->GetEntry()->GetName());
        player->SetClass(index, true);
        trader->MeetCustomer(player);
        // The draws as the trader makes them, before any of its own tests but "CanSpawnOnVendor".
        const DatabaseEntry* record = trader->GetEntry();
        ShopItemRequest request;
        request.level = trader->GetStockLevel();
        request.minSpread = record->GetInt("MinSpread");
        request.maxSpread = record->GetInt("MaxSpread");
        request.aboveChance = record->GetFloat("AboveLevelChance", 0.0f);
        request.aboveSpread = record->GetInt("AboveLevelSpread");
        request.magicBonus = record->GetInt("MagicChance");
        double draws = 0.0;
        double gearDraws = 0.0;
        for (int32_t draw = 0; draw < 3000; ++draw) {
            std::unique_ptr<Item> item = game->GenerateShopItem(request);
            if (!item || !item->GetEntry() || item->GetEntry()->GetInt("CanSpawnOnVendor") == 0)
                continue;
            ++draws;
            gearDraws += isGear(*item) ? 1.0 : 0.0;
        }
        double goods = 0.0;
        double gear = 0.0;
        int32_t suits = 0;
        for (int32_t restock = 0; restock < 80; ++restock) {
            trader->Restock();
            for (int32_t slot = 0; slot < Vendor::kStockSize; ++slot) {
                const Item* item = trader->GetStockItem(slot);
                if (!item || trader->GetSlotKind(slot) != Vendor::kRandomGoodsSlot)
                    continue;
                ++goods;
                gear += isGear(*item) ? 1.0 : 0.0;
                suits += isGear(*item) && Item::MeetsItemRequirement(*player, *item) ? 1 : 0;
            }
        }
        ASSERT_GT(draws, 1000.0) << name;
        ASSERT_GT(goods, 500.0) << name;
        double drawn = gearDraws / draws;
        double stocked = gear / goods;
        // Four standard deviations of the two shares' difference.
        double spread = 4.0 * std::sqrt(drawn * (1.0 - drawn) * (1.0 / draws + 1.0 / goods));
        EXPECT_NEAR(stocked, drawn, spread) << name << ": " << gear << " pieces of gear in " << goods
                                            << " goods stocked; " << gearDraws << " in " << draws << " drawn";
        EXPECT_EQ(suits, 0) << name << ": a class now holds gear skills; let the trader steer toward them again";
        RecordProperty(name, std::to_string(static_cast<int>(gear)) + " of " + std::to_string(static_cast<int>(goods)) +
                                 " goods stocked are gear, " + std::to_string(static_cast<int>(gearDraws)) + " of " +
                                 std::to_string(static_cast<int>(draws)) + " drawn; " + std::to_string(suits) +
                                 " suit the class");
    }
    EXPECT_GE(classes, 1);
}
