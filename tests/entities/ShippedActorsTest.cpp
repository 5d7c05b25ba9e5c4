// ShippedActorsTest -- every shipped monster type sets up at levels 1 and 20 without a warning, senses a fake player, takes it as its target and dies into a corpse that leaves the table.
#include "core/DatabaseEntry.h"
#include "core/EventSystem.h"
#include "core/RandomSystem.h"
#include "core/TypeRegistry.h"
#include "entities/Actor.h"
#include "entities/FakeGameServices.h"
#include "entities/SkillList.h"
#include "rules/monsters/MonsterDefinition.h"
#include "rules/monsters/MonsterType.h"
#include "rules/ShippedRulesWorld.h"
#include "support/LogLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

namespace {

// Fixture over the shipped rules. For each test it installs its own event system, type registry,
// seeded random system and fake game services as the globals, and registers the Entity and Actor
// event classes.
class ShippedActors : public ShippedRulesWorld {
protected:
    // A fixed seed makes each run draw the same random numbers.
    ShippedActors() : random(0x5eed)
    {
        gEventSystem = &events;
        gTypeRegistry = &types;
        gRandomSystem = &random;
        gGameServices = &fake;
        Entity::RegisterEventClass(events, types);
        Actor::RegisterEventClass(events, types);
    }

    ~ShippedActors() override
    {
        // Entities are destroyed while the globals still point at these members. Only after that
        // are the globals cleared, in the reverse of the order they were set.
        fake.DestroyAll();
        gGameServices = nullptr;
        gRandomSystem = nullptr;
        gTypeRegistry = nullptr;
        gEventSystem = nullptr;
    }

    // Members are destroyed in reverse order, so fake goes first and events last.
    EventSystem events;
    TypeRegistry types;
    RandomSystem random;
    FakeGameServices fake;
};

} // namespace

TEST_F(ShippedActors, EveryMonsterTypeSetsUpSensesAndDiesIntoACorpse)
{
    ASSERT_GT(gameData.GetMonsterTypeCount(), 0);
    // The substring "arning" matches both "Warning" and "warning". This count is the baseline for
    // the check at the end of the test.
    int warningsBefore = CountLinesHolding(game.debug, "arning");
    // The player stands at x 60 on level 0 and each actor at x 0, 60 apart, so every actor has a
    // player in reach to sense and target.
    Sentient* player = new Sentient();
    player->maxHealth = player->health = 100;
    WorldPos where;
    where.level = 0;
    where.x = 60.0f;
    player->SetPosition(where);
    ASSERT_NE(fake.AddEntity(player), -1);
    // The player is listed among the fake's players as well as among its entities.
    fake.players.push_back(player);
    fake.relationship = 0;
    for (int32_t i = 0; i < gameData.GetMonsterTypeCount(); ++i) {
        const MonsterType* type = gameData.GetMonsterType(i);
        // Each monster type is set up twice, once at level 1 and once at level 20.
        for (int32_t level : {1, 20}) {
            // A death skill of the one before may have hurt the player.
            player->health = player->maxHealth;
            auto* actor = new Actor();
            actor->SetUpFromMonsterType(type, level, false);
            where.x = 0.0f;
            actor->SetPosition(where);
            int32_t number = fake.AddEntity(actor);
            ASSERT_NE(number, -1);
            // Failures from here on carry the type's record name.
            SCOPED_TRACE(type->GetEntry()->GetName());
            EXPECT_GT(actor->maxHealth, 0);
            actor->SetActive(true);
            // The actor is kept active so the Update calls below go on running it.
            actor->mayGoInactive = false;
            // One update runs before the actor's strike skill and target are checked.
            actor->Update(FakeGameServices::kStep);
            // Town folk (would-be recruits) and traders neither carry the monsters' blow nor hunt
            // players.
            if (!type->definition->npc && !type->vendor) {
                EXPECT_NE(actor->skillList->FindSkillByName("SkillMonsterStrike"), nullptr);
                EXPECT_EQ(actor->GetCurrentTarget(), player);
            }
            // Damage equal to maxHealth, dealt by the player.
            actor->TakeDamage(actor->maxHealth, player, false, false);
            // The town's own folk cannot be hurt: they stand through the blow.
            if (actor->flags & EntityFlag::Invulnerable) {
                EXPECT_FALSE(actor->IsDead());
                // An actor that survives the blow will not leave the table by dying, so it is
                // taken off the fake and deleted here.
                fake.RemoveEntity(actor);
                delete actor;
                continue;
            }
            // Steps the actor and the fake until the entity number no longer holds this actor, for
            // at most 2000 steps. The check after it expects the number to be empty, so a corpse
            // that lingers fails the test.
            for (int step = 0; step < 2000 && fake.GetEntity(number) == actor; ++step) {
                actor->Update(FakeGameServices::kStep);
                fake.Step();
            }
            EXPECT_EQ(fake.GetEntity(number), nullptr);
        }
    }
    // No new warning may appear across all types at both levels.
    EXPECT_EQ(CountLinesHolding(game.debug, "arning"), warningsBefore);
}

TEST_F(ShippedActors, TheHealerBufferSummonerAndStalkerKnowTheirSkills)
{
    // Each pair names a monster record and a skill it must know in addition to the common strike.
    const std::pair<const char*, const char*> expected[] = {{"MonsterGoblinShaman", "SkillMonsterMend"},
                                                            {"MonsterGoblinWarlord", "SkillMonsterWarCry"},
                                                            {"MonsterBoneKing", "SkillMonsterRaiseDead"},
                                                            {"MonsterAshfang", "SkillMonsterStalk"},
                                                            {"MonsterSkeleton", "SkillMonsterBoneBurst"}};
    for (const auto& [typeName, skillName] : expected) {
        const MonsterType* type = gameData.FindMonsterType(typeName);
        ASSERT_NE(type, nullptr) << typeName;
        Actor actor;
        // Set up on the stack at level 15, without being added to the fake.
        actor.SetUpFromMonsterType(type, 15, false);
        EXPECT_NE(actor.skillList->FindSkillByName(skillName), nullptr) << typeName << " " << skillName;
        EXPECT_NE(actor.skillList->FindSkillByName("SkillMonsterStrike"), nullptr) << typeName;
    }
    Actor skeleton;
    skeleton.SetUpFromMonsterType(gameData.FindMonsterType("MonsterSkeleton"), 5, false);
    // The skeleton is checked for a death skill and for MusicCrypt as its music.
    ASSERT_NE(skeleton.deathSkill, nullptr);
    ASSERT_NE(skeleton.GetMusic(), nullptr);
    EXPECT_EQ(skeleton.GetMusic()->GetName(), "MusicCrypt");
}

// A chief's hoard: the warlord, the bone king and Ashfang hand their loot the extra chances of more
// finds and finer ones that their records give; a scout hands none. The killer carries no chances
// of its own.
TEST_F(ShippedActors, TheChiefsLootCarriesTheExtraChancesOfTheirRecords)
{
    // The killer is an entity in the fake but is not listed among its players.
    Sentient* killer = new Sentient();
    killer->maxHealth = killer->health = 100;
    ASSERT_NE(fake.AddEntity(killer), -1);
    // The leading space makes each suffix match whole numbers: " 10 10" does not match a hook
    // ending in "110 10", while "10 10" would.
    const std::pair<const char*, const char*> expected[] = {{"MonsterGoblinWarlord", " 20 15"},
                                                            {"MonsterBoneKing", " 20 15"},
                                                            {"MonsterAshfang", " 10 10"},
                                                            {"MonsterGoblinScout", " 0 0"}};
    for (const auto& [typeName, chances] : expected) {
        const MonsterType* type = gameData.FindMonsterType(typeName);
        ASSERT_NE(type, nullptr) << typeName;
        auto* actor = new Actor();
        actor->SetUpFromMonsterType(type, 15, false);
        ASSERT_NE(fake.AddEntity(actor), -1);
        // The hooks are cleared for each actor, so the loot hook found is the one made by this
        // actor's death.
        fake.hooks.clear();
        actor->TakeDamage(actor->maxHealth, killer, false, false);
        auto isLoot = [](const std::string& hook) { return hook.starts_with("loot "); };
        // Steps at most 40 times, stopping as soon as a hook starts with "loot ".
        for (int step = 0; step < 40 && std::none_of(fake.hooks.begin(), fake.hooks.end(), isLoot); ++step) {
            actor->Update(FakeGameServices::kStep);
            fake.Step();
        }
        auto loot = std::find_if(fake.hooks.begin(), fake.hooks.end(), isLoot);
        ASSERT_NE(loot, fake.hooks.end()) << typeName;
        // The loot hook must end with the two chance numbers given for the record.
        EXPECT_TRUE(loot->ends_with(chances)) << typeName << ": " << *loot;
    }
}
