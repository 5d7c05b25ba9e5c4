// FirstLevelsTest -- what a new hero meets in the shipped world: its first hunts are set on the levels beyond the town, the creatures there are of kinds made for their level, the wild ones slain there come back once no one stands near, a deep wound a creature opens bleeds about the blow that opened it, every blow is heard by its kind, and a thing left on the ground is heard fading.
#include "server/WorldSaveWorld.h"

#include "server/WorldHostResources.h"

#include "core/Database.h"
#include "core/SafePointer.h"
#include "entities/CombatSystem.h"
#include "entities/Item.h"
#include "entities/ItemGround.h"
#include "entities/Player.h"
#include "entities/SkillList.h"
#include "rules/skills/SkillBase.h"
#include "rules/skills/SkillDefinition.h"
#include "rules/GameSystemTuning.h"
#include "rules/monsters/MonsterType.h"
#include "world/AreaDefinition.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <tuple>
#include <string>
#include <vector>

namespace {

class FirstLevels : public WorldSaveWorld {
protected:
    // The shipped world made anew from the seed, its first player standing in the town, and the
    // steps that draw a new world's first quests.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LoadShippedRecords());
        StartSpawnSystem();
    }

    void StartWorld(uint32_t seed)
    {
        if (host->IsActive())
            host->EndServer();
        RemakeGame();
        random.SetState(RandomStream::GameData, seed);
        host->SetUpServer(false, 0, 1, 1, 0, "Ada");
        player = new Player();
        ASSERT_NE(game->AddEntity(player), -1);
        player->SetPosition(game->GetStartPosition(0));
        for (int i = 0; i < kFirstQuestSteps; ++i)
            game->Update(kStep);
        ASSERT_FALSE(game->GetQuests().GetList().empty()) << "a new world begins with quests";
    }

    // The levels the running quests hunt on, the town's own errands left out.
    std::set<int32_t> HuntedLevels() const
    {
        std::set<int32_t> levels;
        for (const auto& quest : game->GetQuests().GetList())
            if (quest && !kTownErrands.count(quest->type))
                levels.insert(quest->targetLevel);
        return levels;
    }

    int32_t CountWildCreaturesOn(int32_t level) const
    {
        int32_t count = 0;
        for (int32_t number = 0; number < Game::kMaxEntities; ++number)
            if (const auto* actor = dynamic_cast<const Actor*>(game->GetEntity(number));
                actor && actor->position.level == level && !actor->npc && actor->covenantIndex < 0 && !actor->IsDead())
                ++count;
        return count;
    }

    // A creature of the shipped record set down a step from the hero on the first level beyond
    // the town, the hero standing there and no one else near to join in.
    Actor* FaceOff(const char* record)
    {
        player->SetUpNew(gGameData->FindCharacterClassIndex("ClassWarden"));
        player->SetPosition(At(1600.0f, 2048.0f, 1));
        std::vector<Entity*> near;
        game->FindEntitiesInRadius(player->position, player, 2500.0f,
                                   RadiusFilter::Every | RadiusFilter::NotSource | RadiusFilter::Creatures, near, false);
        for (Entity* entity : near) {
            game->RemoveEntity(entity);
            delete entity;
        }
        auto* creature = dynamic_cast<Actor*>(game->MakeMonster(nullptr, gDatabase->FindEntryByName(record), 1, 0));
        if (!creature)
            return nullptr;
        creature->SetPosition(player->position.Offset(Vector2{60.0f, 0.0f}));
        if (game->AddEntity(creature) == -1) {
            delete creature;
            return nullptr;
        }
        return creature;
    }

    // The names of the sounds queued at the entity, in order, from the last time they were cleared.
    std::vector<std::string> SoundsAt(int32_t number) const
    {
        std::vector<std::string> names;
        for (const GameSoundRecord& sound : game->GetSounds())
            if (sound.entityNumber == number && sound.sound >= 0)
                names.push_back(game->GetResourceNames()[static_cast<size_t>(sound.sound)]);
        return names;
    }

    // The host names each sound the game queues through the resource manager; here the sounds
    // are made from their names alone, as nothing plays them.
    static constexpr std::initializer_list<const char*> kSoundKinds = {"wav", "snd", "ogg"};
    inline static const std::set<int32_t> kTownErrands = {QuestType::TownAttack, QuestType::Thief,
                                                          QuestType::Assassin, QuestType::MonsterScout,
                                                          QuestType::TownTraps};
    static constexpr float kStep = 0.05f;
    static constexpr int kFirstQuestSteps = 20;
};

// Mended: the town was a hunting ground of monster level 1, so a new hero's first quests were
// all set there and nothing slain on the first levels beyond it ever came back.
TEST_F(FirstLevels, ANewHerosHuntsAreSetBeyondTheTownOnTheFirstLevels)
{
    for (uint32_t seed : {0x1234u, 0xBEEFu, 0x5EEDu, 0xC0FFEEu}) {
        StartWorld(seed);
        if (HasFatalFailure())
            return;
        std::set<int32_t> hunted = HuntedLevels();
        EXPECT_EQ(hunted.count(0), 0u) << "seed " << seed << ": no hunt in the town";
        EXPECT_TRUE(hunted.count(1) || hunted.count(2)) << "seed " << seed << ": a hunt beyond the town's gate";
    }
}

TEST_F(FirstLevels, CreaturesSlainOnAHuntedLevelComeBackOnceNoOneStandsNear)
{
    StartWorld(0x1234u);
    std::set<int32_t> hunted = HuntedLevels();
    int32_t level = hunted.count(1) ? 1 : 2;
    ASSERT_TRUE(hunted.count(level)) << "a hunt on a first level";
    // A row of the level's own creatures across its middle, far from the hero in the town.
    constexpr int kSlain = 20;
    for (int i = 0; i < kSlain; ++i) {
        WorldPos home = At(1200.0f + 90.0f * static_cast<float>(i), 2048.0f, level);
        Actor* creature = gSpawnSystem->TrySpawnMonsterAt(level, home, MonsterRarity::Normal);
        for (int tries = 0; !creature && tries < 50; ++tries)
            creature = gSpawnSystem->TrySpawnMonsterAt(level, home, MonsterRarity::Normal);
        ASSERT_NE(creature, nullptr) << "the level's table has a creature for it";
        creature->homeSet = true;
        creature->homePosition = creature->position;
        creature->health = 0;
        HandleKill(creature, player);
    }
    ASSERT_NE(game->GetRespawnQueue(level), nullptr);
    EXPECT_EQ(game->GetRespawnQueue(level)->size(), static_cast<size_t>(kSlain));
    int32_t before = CountWildCreaturesOn(level);

    float wait = gGameData->GetTuning().monsterRespawnTime * 1.06f;
    for (float waited = 0.0f; waited < wait; waited += kStep)
        game->Update(kStep);
    EXPECT_TRUE(game->GetRespawnQueue(level)->empty()) << "each slain creature's turn came, none kept waiting";
    EXPECT_GT(CountWildCreaturesOn(level), before) << "some came back, as each comes back by its area's chance";
}

// A new hero of each class struck by a level-1 wolf or goblin scout, and by a level-10 cave bear
// of a deeper level: the deep wound the blow may open, which carries the blow's damage, bleeds
// about that damage again over its time. It bled four a second for six seconds whatever the blow,
// a third of a new outrider's health for a wolf's bite of three, the most of what two beasts took
// from a new hero who fought them back.
TEST_F(FirstLevels, ADeepWoundBleedsAboutTheBlowThatOpenedIt)
{
    StartWorld(0x1234u);
    if (HasFatalFailure())
        return;
    struct Row {
        const char* creature;
        int32_t level;
    };
    for (const char* className : {"ClassWarden", "ClassEmberwright", "ClassOutrider"}) {
        for (const Row& row : {Row{"MonsterWolf", 1}, Row{"MonsterGoblinScout", 1}, Row{"MonsterCaveBear", 10}}) {
            SCOPED_TRACE(testing::Message() << className << " struck by a level-" << row.level << " " << row.creature);
            Player* hero = player;
            hero->SetUpNew(gGameData->FindCharacterClassIndex(className));
            auto* creature = dynamic_cast<Actor*>(
                game->MakeMonster(nullptr, gDatabase->FindEntryByName(row.creature), row.level, 0));
            ASSERT_NE(creature, nullptr);
            WorldPos beside = hero->position;
            beside.x += 30.0f;
            creature->SetPosition(beside);
            ASSERT_NE(game->AddEntity(creature), -1);
            int32_t blow = 0;
            for (int tries = 0; tries < 50 && blow <= 0; ++tries)
                blow = ResolveAttack(creature, hero, nullptr, true, 1.0f);
            ASSERT_GT(blow, 0) << "a blow landed";
            hero->health = hero->maxHealth;
            hero->AddStatusEffectByName("StatusEffectDeepWound", creature, blow);
            // Stunned where it stands, so that no second blow follows at once; it is kept in the
            // world because a wound ends with the one who opened it.
            creature->AddStatusEffectByName("StatusEffectStunningBlow", nullptr, 20);
            int32_t bled = 0;
            for (float waited = 0.0f; waited < 7.0f; waited += kStep) {
                int32_t before = hero->health;
                game->Update(kStep);
                bled += std::max(0, before - hero->health);
            }
            EXPECT_LE(bled, 2 * blow + 2) << "a blow of " << blow << " bled " << bled << " of the hero's "
                                          << hero->maxHealth;
            EXPECT_GE(2 * bled + 2, blow) << "a blow of " << blow << " bled only " << bled;
            creature->ScheduleDelete(0.0f);
            game->Update(kStep);
        }
    }
}

// Blow after blow between a new hero and a goblin, each is heard where it lands by the sound of
// its kind, the kind told by the line the blow prints for the players: a hit, a critical, a
// crushing blow and a deep wound, a block, a parry or deflection, and a miss each sound their own.
TEST_F(FirstLevels, EveryBlowIsHeardByTheSoundOfItsKind)
{
    StartWorld(0x1234u);
    if (HasFatalFailure())
        return;
    WorldHostResources sounds{*host, (folder.Path() / "User").string(), kSoundKinds};
    Actor* goblin = FaceOff("MonsterGoblinScout");
    ASSERT_NE(goblin, nullptr);
    // The text after "dmg <target> " names the kind; a stunning blow's says nothing of its kind.
    auto kindOf = [](const std::string& shown) -> std::string {
        for (const auto& [start, kind] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"$$CritHitPrint", "critical"}, {"$$CrushHitPrint", "crushing"}, {"$$DeepHitPrint", "deep wound"},
                 {"$$StunHitPrint", ""}, {"$$Block$$", "block"}, {"$$Parry$$", "parry"},
                 {"$$Deflection$$", "parry"}, {"$$Dodge$$", "miss"}, {"$$Evade$$", "miss"}})
            if (shown.rfind(start, 0) == 0)
                return kind;
        return "hit";
    };
    std::map<std::string, std::set<std::string>> heard;
    for (int blow = 0; blow < 800; ++blow) {
        bool heroStrikes = blow % 2 == 0;
        Sentient* attacker = heroStrikes ? static_cast<Sentient*>(player) : goblin;
        Sentient* target = heroStrikes ? static_cast<Sentient*>(goblin) : player;
        target->health = target->maxHealth;
        game->ClearClientLines();
        game->ClearSounds();
        ResolveAttack(attacker, target, nullptr, true, 1.0f);
        std::string prefix = "dmg " + std::to_string(target->entityNumber) + " ";
        std::string kind = "miss";
        for (const std::string& line : game->GetClientLines())
            if (line.rfind(prefix, 0) == 0)
                kind = kindOf(line.substr(prefix.size()));
        std::vector<std::string> blows;
        for (const std::string& name : SoundsAt(target->entityNumber))
            if (name.rfind("Sounds/Combat/", 0) == 0)
                blows.push_back(name);
        ASSERT_EQ(blows.size(), 1u) << "blow " << blow << ", a " << kind << ", is heard once";
        if (!kind.empty())
            heard[kind].insert(blows[0]);
    }
    std::set<std::string> distinct;
    for (const auto& [kind, names] : heard) {
        std::printf("%s: %s\n", kind.c_str(), names.begin()->c_str());
        EXPECT_EQ(names.size(), 1u) << "every " << kind << " sounds alike";
        EXPECT_TRUE(distinct.insert(*names.begin()).second) << "a " << kind << " sounds as another kind does";
    }
    for (const char* kind : {"hit", "critical", "block", "parry", "miss"})
        EXPECT_EQ(heard.count(kind), 1u) << "no " << kind << " in 800 blows";
}

// A thing left lying on the ground fades after its time there, and is heard going.
TEST_F(FirstLevels, AThingLeftOnTheGroundIsHeardFadingAway)
{
    StartWorld(0x1234u);
    if (HasFatalFailure())
        return;
    WorldHostResources sounds{*host, (folder.Path() / "User").string(), kSoundKinds};
    player->SetPosition(At(1600.0f, 2048.0f, 1));
    auto item = std::make_unique<Item>();
    item->SetEntry(gDatabase->FindEntryByName("EmberKnife"));
    ItemGround* ground = ItemGround::Drop(player->position, item, false, false, false);
    ASSERT_NE(ground, nullptr);
    SafePointer lying;
    lying.Set(ground);
    WorldPos where = ground->position;
    game->ClearSounds();
    float waited = 0.0f;
    for (; waited < 200.0f && lying.GetAs<ItemGround>(); waited += 0.25f)
        game->Update(0.25f);
    EXPECT_EQ(lying.GetAs<ItemGround>(), nullptr) << "still lying after 200 s";
    int32_t heard = 0;
    for (const GameSoundRecord& sound : game->GetSounds())
        heard += sound.sound >= 0 && sound.position.Distance2D(where) < 1.0f &&
                 game->GetResourceNames()[static_cast<size_t>(sound.sound)] == "Sounds/Items/fade.wav";
    EXPECT_EQ(heard, 1) << "it went after " << waited << " s";
}

// A new hero of each class raised to level 3, no point spent: a skill that takes its level from
// an attribute the class's level gains raise (a warden's and an outrider's deft hands follow their
// dexterity) rose with no word, and a newcomer did not know why its number had grown. Each rank a
// level-up gives by itself is told, by the skill's name, at that level-up.
TEST_F(FirstLevels, EverySkillRankALevelUpGivesByItselfIsToldAtThatLevelUp)
{
    StartWorld(0x1234u);
    if (HasFatalFailure())
        return;
    int32_t risen = 0;
    for (const char* className : {"ClassWarden", "ClassEmberwright", "ClassOutrider"}) {
        auto* hero = new Player();
        ASSERT_NE(game->AddEntity(hero), -1);
        hero->SetPosition(game->GetStartPosition(0));
        hero->SetUpNew(gGameData->FindCharacterClassIndex(className));
        ASSERT_EQ(hero->GetStat(CharacterStat::Level), 1) << className;
        // The skill list follows the class on the hero's next update.
        game->Update(kStep);
        ASSERT_NE(hero->skillList, nullptr);
        ASSERT_FALSE(hero->skillList->GetSkills().empty()) << className;
        auto levels = [hero] {
            std::map<const SkillBase*, int32_t> held;
            for (const auto& skill : hero->skillList->GetSkills())
                held[skill.get()] = skill->GetLevel();
            return held;
        };
        for (int32_t level = 2; level <= 3; ++level) {
            std::map<const SkillBase*, int32_t> before = levels();
            game->GetPlayerLines().clear();
            hero->LevelUp();
            ASSERT_EQ(hero->GetStat(CharacterStat::Level), level);
            for (const auto& [skill, rank] : levels()) {
                if (rank == before[skill])
                    continue;
                ++risen;
                const std::string& name = skill->definition->name;
                std::printf("%s at level %d: %s %d -> %d\n", className, level, name.c_str(), before[skill], rank);
                bool told = false;
                for (const auto& [to, line] : game->GetPlayerLines())
                    told = told || (to == hero->entityNumber && line.find(name) != std::string::npos &&
                                    line.find(std::to_string(rank)) != std::string::npos);
                EXPECT_TRUE(told) << className << " at level " << level << ": " << name << " rose to " << rank
                                  << " unsaid";
            }
        }
    }
    EXPECT_GT(risen, 0) << "the shipped classes' level gains raise some skill by level 3";
}

// A new hero's first road: every creature the levels beyond the town's gate bring forth, its rarity
// rolled, is of a kind whose level window reaches down to the level it comes at.
TEST_F(FirstLevels, TheCreaturesBeyondTheTownAreOfKindsMadeForTheirLevel)
{
    constexpr int kSpawnsPerLevel = 400;
    for (uint32_t seed : {0x1234u, 0xBEEFu, 0x5EEDu, 0xC0FFEEu}) {
        StartWorld(seed);
        if (HasFatalFailure())
            return;
        std::map<std::tuple<int32_t, std::string, int32_t, int32_t>, int> seen;
        for (int32_t level : {1, 2}) {
            int32_t spawned = 0;
            for (int i = 0; i < kSpawnsPerLevel; ++i) {
                WorldPos home = At(1200.0f + 90.0f * static_cast<float>(i % 20), 2048.0f, level);
                Actor* creature = gSpawnSystem->TrySpawnMonsterAt(level, home, MonsterRarity::Normal);
                if (!creature)
                    continue;
                ++spawned;
                const MonsterType* kind = creature->GetMonsterType();
                ASSERT_NE(kind, nullptr);
                int32_t at = creature->GetStat(CharacterStat::Level);
                ++seen[{level, kind->GetNameToken(), creature->monsterRarity, at}];
                // The level's area draws its kinds from a few levels above its own.
                const AreaDefinition* area = gWorld->GetLevel(level)->area;
                ASSERT_NE(area, nullptr);
                int32_t reach = std::max(area->maxMonsterLevelOffset, area->maxDesiredMonsterLevelOffset);
                EXPECT_LE(kind->GetMinLevel(), at + reach) << "seed " << seed << " level " << level << ": " << kind->name;
                game->RemoveEntity(creature);
                delete creature;
            }
            EXPECT_GT(spawned, kSpawnsPerLevel / 4) << "seed " << seed << ": level " << level << " brought forth too few to judge";
        }
        for (const auto& [key, count] : seen)
            std::printf("seed %x level %d: %s rarity %d at level %d x%d\n", seed, std::get<0>(key),
                        std::get<1>(key).c_str(), std::get<2>(key), std::get<3>(key), count);
    }
}

} // namespace
