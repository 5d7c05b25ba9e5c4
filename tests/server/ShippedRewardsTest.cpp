// ShippedRewardsTest -- what the shipped game hands out as its host runs it: every quest that promises armour or a weapon lays one of its kind at every item level, drawn within its record's spread about the quest's level and sometimes above it, every item lies at the size its ground model is made for, and a creature raised a level is the creature set up at it with its class's values.
#include "server/WorldSaveWorld.h"

#include "entities/ItemGround.h"
#include "rules/items/ItemDefinition.h"
#include "rules/quests/QuestDefinition.h"
#include "server/spawn/SpawnTable.h"

#include <gtest/gtest.h>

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

    // The kinds of the items lying in the world, taken out of it so that the next drop finds the
    // same room.
    std::vector<const ItemDefinition*> TakeGroundItems()
    {
        std::vector<const ItemDefinition*> taken;
        for (int32_t number = 0; number < Game::kMaxEntities; ++number)
            if (auto* ground = dynamic_cast<ItemGround*>(game->GetEntity(number))) {
                taken.push_back(ground->GetItem()->GetDefinition());
                game->RemoveEntity(ground);
                delete ground;
            }
        return taken;
    }

    // A world quest of the record at the level, taken, done and handed in by the player; what it
    // laid.
    std::vector<const ItemDefinition*> TurnIn(const QuestDefinition& definition, int32_t level, uint32_t seed)
    {
        auto made = std::make_unique<Quest>(&game->GetQuests());
        made->Setup(definition.GetEntry(), level, seed, 1, game->GetElapsed());
        int32_t number = game->GetQuests().AddQuest(std::move(made));
        // A quest the story hands out is the player's as soon as it starts.
        EntityQuest* held = player->HasQuest(number) ? nullptr : player->AcceptQuest(number);
        for (int32_t slot = 0; !held && slot < Player::kQuestSlotCount; ++slot)
            if (EntityQuest* quest = player->GetQuestSlot(slot); quest && !quest->IsEmpty() && quest->questId == number)
                held = quest;
        EXPECT_NE(held, nullptr);
        if (held) {
            held->SetComplete();
            player->CompleteQuest(number);
        }
        if (Quest* left = game->GetQuests().GetQuest(number))
            game->GetQuests().DeleteQuest(*left);
        return TakeGroundItems();
    }
};

// Mended: no shipped quest record gave its tries, so the quests that promise "a piece of armour"
// or "a weapon", the story's among them, said so and laid nothing.
TEST_F(ShippedRewards, EveryQuestThatPromisesArmourOrAWeaponLaysOneOfItsKindAtEveryItemLevel)
{
    constexpr int32_t kTurnIns = 10;
    auto armour = [](int32_t kind) {
        return (kind >= ItemRequirement::ArmorCloth && kind <= ItemRequirement::ArmorPlate) ||
               kind == ItemRequirement::Shield || kind == ItemRequirement::Cape;
    };
    auto weapon = [](int32_t kind) {
        return kind >= ItemRequirement::WeaponDagger && kind <= ItemRequirement::WeaponStaff;
    };
    int32_t promising = 0;
    uint32_t seed = 1;
    for (const auto& definition : gameData.GetQuestDefinitions()) {
        if (!definition->armorReward && !definition->weaponReward)
            continue;
        ++promising;
        SCOPED_TRACE(std::string(definition->GetEntry()->GetName()));
        for (int32_t level = 1; level <= spawn.GetMaxNormalItemLevel(); ++level)
            for (int32_t turnIn = 0; turnIn < kTurnIns; ++turnIn) {
                std::vector<const ItemDefinition*> laid = TurnIn(*definition, level, seed++);
                ASSERT_EQ(laid.size(), 1u) << "level " << level;
                int32_t kind = laid.front()->itemRequirement;
                ASSERT_TRUE(definition->armorReward ? armour(kind) : weapon(kind))
                    << "level " << level << ": " << laid.front()->GetEntry()->GetName();
            }
    }
    EXPECT_GE(promising, 5) << "the armourer's, the weaponsmith's, the cleared level's, the warlord's and the story's";
}

// A reward is drawn at a level about its quest's as the quest's record says: up to a few below it,
// further at higher levels and rarer draws, and one time in ten a level or two above it. A laid
// item's level is the reach its kind is drawn over, so an item drawn only above the quest's level
// shows a draw above it, and one drawn only well below shows the spread.
TEST_F(ShippedRewards, AQuestRewardIsDrawnWithinItsRecordsSpreadAndSometimesAboveItsLevel)
{
    constexpr int32_t kTurnIns = 60;
    auto reach = [this](const ItemDefinition* definition) -> const SpawnEntry* {
        for (int32_t table : {SpawnSystem::NormalItems, SpawnSystem::SetItems, SpawnSystem::UniqueItems,
                              SpawnSystem::Artifacts})
            for (const SpawnEntry& entry : spawn.GetTable(table).GetEntries())
                if (entry.definition == definition->GetEntry())
                    return &entry;
        return nullptr;
    };
    // The lowest level a reward may be drawn at (the rarest draws spread twice as far) and the
    // highest (two above).
    struct Row {
        int32_t level;
        int32_t lowest;
        int32_t highest;
    };
    int32_t above = 0;
    int32_t wellBelow = 0;
    int32_t laid = 0;
    uint32_t seed = 1;
    for (const auto& definition : gameData.GetQuestDefinitions()) {
        if (!definition->armorReward && !definition->weaponReward)
            continue;
        SCOPED_TRACE(std::string(definition->GetEntry()->GetName()));
        for (const Row& row : {Row{4, 2, 6}, Row{8, 4, 10}, Row{12, 8, 14}, Row{18, 12, 20}})
            for (int32_t turnIn = 0; turnIn < kTurnIns; ++turnIn)
                for (const ItemDefinition* item : TurnIn(*definition, row.level, seed++)) {
                    const SpawnEntry* entry = reach(item);
                    ASSERT_NE(entry, nullptr) << item->GetEntry()->GetName();
                    ++laid;
                    EXPECT_TRUE(entry->maxLevel >= row.lowest && entry->minLevel <= row.highest)
                        << "level " << row.level << ": " << item->GetEntry()->GetName() << " drawn over "
                        << entry->minLevel << ".." << entry->maxLevel;
                    above += entry->minLevel > row.level;
                    // Below the two levels a draw of any rarity reaches with no spread of its own.
                    wellBelow += entry->maxLevel < row.level - 2;
                }
    }
    EXPECT_GT(laid, 1000);
    // One draw in ten lies above, of which only some fall to a kind drawn only there.
    EXPECT_GT(above * 100, laid) << above << " of " << laid << " above the quest's level";
    EXPECT_LT(above * 10, laid) << above << " of " << laid << " above the quest's level";
    EXPECT_GT(wellBelow * 100, laid) << wellBelow << " of " << laid << " well below the quest's level";
}

// Mended: the padded cap lay at 1.6 times its size, its "Scale" being the worn helmet's. An item's
// scale is also the size it lies at, and the ground models are made at the size items lie at.
TEST_F(ShippedRewards, EveryItemLiesAtTheSizeItsGroundModelIsMadeFor)
{
    int32_t laid = 0;
    for (const auto& definition : gameData.GetItemRecords().GetItemDefinitions()) {
        auto item = std::make_unique<Item>();
        item->SetEntry(definition->GetEntry());
        item->ResolveDefinition();
        ItemGround* ground = ItemGround::Drop(player->position, item, true, true, false);
        ASSERT_NE(ground, nullptr) << definition->GetEntry()->GetName();
        EXPECT_EQ(ground->GetScale(), 1.0f) << definition->GetEntry()->GetName() << " on " << ground->modelName;
        ++laid;
        TakeGroundItems();
    }
    EXPECT_GT(laid, 40);
}

// Mended: a class value at a level and a level-up's gain were two forms of one rule that
// differed: a per-level value read a hair short (1.8 as 1.7999999) lost its point at every fifth
// level, so a generic creature's blow, its level-0 value plus 1.8 a level, came a point short at
// levels 5, 10, 15 and 20. A creature set up at a level and one set up a level below and raised to
// it are one creature.
TEST_F(ShippedRewards, ACreatureRaisedALevelIsTheCreatureSetUpAtItWithItsClassValues)
{
    const MonsterType* goblin = gameData.FindMonsterType("MonsterGoblinScout");
    ASSERT_NE(goblin, nullptr);
    struct Row {
        int32_t level;
        int32_t maxDamage;
    };
    for (const Row& row : {Row{5, 11}, Row{10, 20}, Row{15, 29}, Row{20, 38}}) {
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
