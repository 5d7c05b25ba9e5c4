// ShippedRewardsTest -- what the shipped game hands out as its host runs it: a creature raised a level is the creature set up at it with its class's values.
#include "server/WorldSaveWorld.h"

#include "entities/CombatSystem.h"
#include "entities/ItemGround.h"
#include "rules/items/ItemDefinition.h"
#include "rules/quests/QuestDefinition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

class ShippedRewards : public WorldSaveWorld {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LoadShippedRecords());
        RemakeGameWithRivals();
        StartSpawnSystem();
        host->SetUpServer(false, 0, 1, 1, 0, "Ada");
        player = JoinWithCovenant(client, "Ember Hall", "Ada");
        ASSERT_NE(player, nullptr);
    }

};

// Mended: a class value at a level and a level-up's gain were two forms of one rule that
// differed: a per-level value read a hair short (1.8 as 1.7999999) lost its point at every fifth
// level, so a generic creature's 4 + 1.8 a level made 12, 21, 30 and 39 at levels 5, 10, 15 and
// 20. A creature set up at a level and one set up a level below and raised to it are one creature.
TEST_F(ShippedRewards, ACreatureRaisedALevelIsTheCreatureSetUpAtItWithItsClassValues)
{
    const MonsterType* goblin = gameData.FindMonsterType("MonsterGoblinScout");
    ASSERT_NE(goblin, nullptr);
    struct Row {
        int32_t level;
        int32_t maxDamage;
    };
    for (const Row& row : {Row{5, 13}, Row{10, 22}, Row{15, 31}, Row{20, 40}}) {
        std::unique_ptr<Actor> set(spawn.SpawnMonster(goblin, MonsterRarity::Normal, row.level, 0, true));
        std::unique_ptr<Actor> raised(spawn.SpawnMonster(goblin, MonsterRarity::Normal, row.level - 1, 0, true));
        ASSERT_TRUE(set && raised);
        raised->LevelUp();
        EXPECT_EQ(set->stats.Get(CharacterStat::MaxDamage), row.maxDamage) << "level " << row.level;
        // The skill stats are left out: the set-up gives the first the level, a level-up leaves it.
        for (int32_t stat = CharacterStat::BaseStrength; stat < CharacterStat::Num; ++stat)
            if (stat < CharacterStat::Skill1 || stat > CharacterStat::Skill60) {
                EXPECT_EQ(raised->stats.Get(stat), set->stats.Get(stat)) << "level " << row.level << ", stat " << stat;
            }
    }
}

} // namespace
