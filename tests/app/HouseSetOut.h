// HouseSetOut -- a hero's house as a long game leaves it, and what a new world leaves of it, on the world host and in the client's mirror: the two roads into a new world leave the same.
#pragma once

#include "client/PlayerClient.h"
#include "client/PlayerCovenantClient.h"
#include "core/EngineEnums.h"
#include "covenants/PlayerCovenant.h"
#include "entities/Inventory.h"
#include "entities/Item.h"
#include "entities/Player.h"
#include "world/World.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

constexpr int32_t kWornHouseLives = 7;
constexpr int32_t kWornHousePurse = 777;

// A purse, influence, a guard's item at the first post and the stone a third down; the hero's
// lives his own. The guard stands, and the client shows the purse, some frames on.
inline void WearTheHouse(PlayerCovenant& own, Player& hero)
{
    own.statistics.Set(CovenantStat::Money, kWornHousePurse);
    own.statistics.Set(CovenantStat::InfluenceWorld, 55);
    own.SetHomeHealth(own.GetHomeMaxHealth() / 3);
    hero.stats.Set(CharacterStat::Lives, kWornHouseLives);
    std::unique_ptr<ItemBase> writ = std::make_unique<Item>();
    writ->SetEntryByName("WolfKennelWrit");
    ASSERT_TRUE(hero.inventory->PlaceItem(writ, InventoryGroupIndex::House, 0, 0));
}

inline bool TheHouseIsWorn(const PlayerCovenant& own, const PlayerClient& local)
{
    return own.GetGuard(0) && local.GetCovenant() &&
           local.GetCovenant()->statistics.Get(CovenantStat::Money) == kWornHousePurse;
}

// No purse, influence or guard, the stone whole, the lives kept, in the adventure given.
inline void ExpectTheHouseSetOut(const PlayerCovenant& own, const Player& hero, const PlayerClient& local,
                                  const std::string& adventure)
{
    EXPECT_EQ(own.statistics.Get(CovenantStat::Money), 0) << "the purse";
    ASSERT_NE(local.GetCovenant(), nullptr);
    EXPECT_EQ(local.GetCovenant()->statistics.Get(CovenantStat::Money), 0) << "the purse shown";
    EXPECT_EQ(own.statistics.Get(CovenantStat::InfluenceWorld), 0) << "the influence";
    EXPECT_GT(own.GetHomeMaxHealth(), 0);
    EXPECT_EQ(own.GetHomeHealth(), own.GetHomeMaxHealth()) << "the stone whole";
    EXPECT_EQ(hero.inventory->GetItem(InventoryGroupIndex::House, 0), nullptr) << "the guard's item";
    EXPECT_EQ(own.GetGuard(0), nullptr) << "the guard";
    EXPECT_EQ(hero.GetStat(CharacterStat::Lives), kWornHouseLives) << "his own lives";
    // A parity check only: one adventure ships and a name that is none falls back to it, so this
    // cannot tell the roads' adventures apart; WorldSaveTest proves the saved head's reading.
    ASSERT_NE(gWorld, nullptr);
    EXPECT_EQ(gWorld->GetAdventureName(), adventure);
}
