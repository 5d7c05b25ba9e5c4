// FirstFightsBench -- a new hero of each playable class, as the shipped game makes it, sent into the levels beside the town to fight their monsters as a player clicking on them would: its wins and deaths, the minutes of game time it takes to reach level 2, and what it could spend at levels 2 and 3 (its purse and its loot sold) against the money price of a skill raise; a new warden the same with the right button held instead of the left.
#include "BenchShippedGame.h"
#include "SwappableApplication.h"

#include "app/Application.h"
#include "client/ClientApp.h"
#include "client/GameClient.h"
#include "client/PlayerClient.h"
#include "client/SkillListClient.h"
#include "core/DebugSystem.h"
#include "covenants/FactionSystem.h"
#include "entities/Actor.h"
#include "entities/Item.h"
#include "entities/ItemGround.h"
#include "entities/Player.h"
#include "platform/PosixTimerSystem.h"
#include "entities/SkillList.h"
#include "rules/Formulas.h"
#include "rules/GameData.h"
#include "rules/RulesEnums.h"
#include "rules/quests/QuestDefinition.h"
#include "rules/skills/SkillDefinition.h"
#include "server/Game.h"
#include "server/quests/GameQuests.h"
#include "server/quests/Quest.h"
#include "server/WorldHost.h"
#include "world/World.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr std::array<const char*, 3> kFirstFightsClasses = {"ClassWarden", "ClassEmberwright", "ClassOutrider"};
// Three new worlds a class, each laid out anew; the smoke run plays the first.
constexpr std::array<uint32_t, 3> kFirstFightsSeeds = {20261209, 77031, 5150};
// Twenty minutes of play, a third more than a hero should need for level 2; the smoke run plays two.
constexpr uint64_t kFirstFightsPlayMs = 20 * 60 * 1000;
constexpr uint64_t kFirstFightsSmokeMs = 2 * 60 * 1000;
// A monster the hero cannot reach or finish in this long is left for another.
constexpr uint64_t kFirstFightsGiveUpMs = 60 * 1000;
// The hero breathes between fights as a player would, from below half its health to most of it.
constexpr float kFirstFightsRestBelow = 0.5f;
constexpr float kFirstFightsRestUntil = 0.9f;
constexpr float kFirstFightsQuietDistance = 500.0f;
// A walk is clicked a stride at a time, twice a second.
constexpr float kFirstFightsStride = 160.0f;
constexpr uint64_t kFirstFightsStrideFrames = 10;

struct FirstFightsTally {
    int wins = 0;
    int deaths = 0;
    int monstersMet = 0;
    int lowestMonsterLevel = 100;
    int highestMonsterLevel = 0;
    double minutesToLevel2 = -1.0;
    double minutesPlayed = 0.0;
    // The lowest level a hero ended its play at.
    int levelReached = 100;
    // The fights fought while the hero was still level 1.
    int firstLevelWins = 0;
    int firstLevelDeaths = 0;
    int lootDropped = 0;
    int lootAboveLevel3 = 0;
    // What the hero could spend in this world, in copper: its purse and what the loot of its
    // kills would fetch sold (money lying on the ground at its amount).
    int lootWorth = 0;
    // Over the worlds, at the step the hero reached level 2 and level 3: the least it could spend,
    // the dearest over the worlds of the money its cheapest raise bought with points asked, and the
    // worlds where what it could spend paid that world's cheapest raise.
    int spendAtLevel2 = -1;
    int spendAtLevel3 = -1;
    int raisePriceAtLevel2 = 0;
    int raisePriceAtLevel3 = 0;
    int worldsPayingAtLevel2 = 0;
    int worldsPayingAtLevel3 = 0;
    double longestRiseSeconds = 0.0;
    // The level of the story's first target, as soon as the world has placed it.
    int storyTargetLevel = 0;
};

// The levels beside the town fought clear by a new hero, as a player clicking on their monsters would.
class FirstFights : public BenchHeadlessHero {
public:
    // The hero fights with the skill of the mouse button given: 0 the left, 1 the right.
    FirstFights(const char* className, int32_t button)
        : BenchHeadlessHero("emberlode-firstfightsbench", className), button(button)
    {
    }

    bool EnterTheWorld(uint32_t seed)
    {
        if (!StartWorld(seed))
            return false;
        int32_t town = BenchHostPlayer()->position.level;
        for (int32_t direction = 0; direction < 8; ++direction) {
            int32_t next = gWorld->GetNeighbourLevel(town, direction);
            if (next != -1 && std::find(levels.begin(), levels.end(), next) == levels.end())
                levels.push_back(next);
        }
        return !levels.empty();
    }

    // The levels beside the town one after another, each fought clear, until the time is up; the
    // minute the hero reaches level 2 is noted on the way.
    void Play(uint64_t playMs, FirstFightsTally& tally)
    {
        uint64_t start = now;
        for (int32_t level : levels) {
            if (now - start >= playMs)
                break;
            if (!EnterLevel(level))
                continue;
            tally.lowestMonsterLevel = std::min(tally.lowestMonsterLevel, gWorld->GetLevelMonsterLevel(level));
            tally.highestMonsterLevel = std::max(tally.highestMonsterLevel, gWorld->GetLevelMonsterLevel(level));
            tally.monstersMet += CountMonsters(level);
            while (now - start < playMs && Step(level, tally)) {
                if (tally.minutesToLevel2 < 0.0 && Hero().GetStat(CharacterStat::Level) >= 2)
                    tally.minutesToLevel2 = static_cast<double>(now - start) / 60000.0;
                NoteSpending(tally);
            }
        }
        tally.minutesPlayed += static_cast<double>(now - start) / 60000.0;
        tally.levelReached = std::min(tally.levelReached, Hero().GetStat(CharacterStat::Level));
    }

private:
    static Player& Hero() { return *BenchHostPlayer(); }

    bool EnterLevel(int32_t level)
    {
        Hero().Warp(gGame->GetStartPosition(level));
        auto arrived = [level] { return gWorld->IsLevelGenerated(level) && Hero().position.level == level; };
        for (int i = 0; i < 400 && !arrived(); ++i)
            Frame();
        // A few more steps for the level's creatures to reach the client.
        for (int i = 0; i < 10; ++i)
            Frame();
        return arrived();
    }

    // Every creature that sets on the hero on sight, as the creatures' own sight reads standings:
    // the beasts, whom the players only dislike, hunt a hero as the goblins do, and are fought back.
    static bool IsFoe(const Actor* actor, int32_t level)
    {
        return actor && !actor->IsDead() && !actor->IsPlayer() && actor->position.level == level &&
               gGame->GetRelationship(BenchHostPlayer(), actor) <= FactionSystem::kDisliked;
    }

    static int CountMonsters(int32_t level)
    {
        int count = 0;
        for (int32_t number = 0; number < GameServices::kMaxEntities; ++number)
            count += IsFoe(dynamic_cast<Actor*>(gGame->GetEntity(number)), level) ? 1 : 0;
        return count;
    }

    Actor* NearestMonster(int32_t level) const
    {
        Actor* best = nullptr;
        for (int32_t number = 0; number < GameServices::kMaxEntities; ++number) {
            auto* actor = dynamic_cast<Actor*>(gGame->GetEntity(number));
            if (!IsFoe(actor, level) || std::find(leftAlone.begin(), leftAlone.end(), number) != leftAlone.end())
                continue;
            if (!best || actor->position.Distance2D(Hero().position) < best->position.Distance2D(Hero().position))
                best = actor;
        }
        return best;
    }

    // One frame of the hunt: the nearest monster struck as a player holding the button on it
    // would, or walked to while it is too far to be seen; false once the level has none left.
    bool Step(int32_t level, FirstFightsTally& tally)
    {
        if (Hero().IsDead()) {
            ++tally.deaths;
            tally.firstLevelDeaths += Hero().GetStat(CharacterStat::Level) == 1 ? 1 : 0;
            Rise(level, tally);
            return true;
        }
        Actor* foe = NearestMonster(level);
        if (!foe)
            return false;
        if (foe->entityNumber != engaged) {
            engaged = foe->entityNumber;
            engagedSince = now;
        } else if (now - engagedSince > kFirstFightsGiveUpMs) {
            leftAlone.push_back(engaged);
            return true;
        }
        PlayerClient* local = gClientApp->GetLocalPlayer();
        EntityClient* shown = gGameClient->GetEntity(foe->entityNumber);
        const auto* held = dynamic_cast<const SkillClient*>(local->GetSkillList().FindSkill(0, button));
        if (!shown && (now / kFrameMs) % kFirstFightsStrideFrames == 0)
            BenchStrideToward(*local, foe->position, kFirstFightsStride);
        else if (shown && !(foe->flags & EntityFlag::Hidden) && held && !held->pending && held->IsReady())
            local->TrySkill(button, shown);
        if (!storyTargetSeen)
            storyTargetSeen = ReadStoryTarget(tally);
        int32_t kills = Hero().statistics.Get(PlayerStatistic::Kills);
        bool firstLevel = Hero().GetStat(CharacterStat::Level) == 1;
        Frame();
        if (Hero().statistics.Get(PlayerStatistic::Kills) > kills) {
            tally.wins += Hero().statistics.Get(PlayerStatistic::Kills) - kills;
            tally.firstLevelWins += firstLevel ? Hero().statistics.Get(PlayerStatistic::Kills) - kills : 0;
            CountLoot(level, tally);
            Rest(level);
        }
        return true;
    }

    // The target of the story quest a new character is handed, once it stands in the world.
    static bool ReadStoryTarget(FirstFightsTally& tally)
    {
        for (const auto& quest : gGame->GetQuests().GetList()) {
            if (!quest || !quest->definition || quest->definition->questSolvedBit == -1)
                continue;
            const Entity* target = quest->GetTargetEntity();
            if (!target)
                return false;
            tally.storyTargetLevel = std::max(tally.storyTargetLevel, target->GetStat(CharacterStat::Level));
            return true;
        }
        return false;
    }

    // The death screen's request, the wait the covenant sets, and the way back to the level.
    void Rise(int32_t level, FirstFightsTally& tally)
    {
        uint64_t fell = now;
        Hero().RequestResurrect();
        for (int i = 0; i < 4000 && Hero().IsDead(); ++i)
            Frame();
        tally.longestRiseSeconds = std::max(tally.longestRiseSeconds, static_cast<double>(now - fell) / 1000.0);
        EnterLevel(level);
    }

    // The cheapest raise the hero could make with its skill points, in money (none: -1).
    static int CheapestRaisePrice()
    {
        const SkillList* skills = Hero().skillList.get();
        int cheapest = -1;
        for (int32_t tree = 0; skills && tree < 4; ++tree)
            for (int32_t index = 0; index < 12; ++index) {
                const SkillBase* skill = skills->FindSkill(tree, index);
                const SkillDefinition* definition = skill ? skill->definition : nullptr;
                if (!definition || definition->statReq != CharacterStat::None)
                    continue;
                int32_t level = Hero().GetStat(skill->GetSlotNumber());
                if (definition->HasMaxLevel() && level >= definition->GetMaxLevel())
                    continue;
                int price = GetSkillPointMoney(gGameData->GetTuning(), definition->GetCostForLevel(level));
                cheapest = cheapest < 0 ? price : std::min(cheapest, price);
            }
        return cheapest;
    }

    // At the step the hero first stands at level 2, then 3: what it could spend against a raise.
    void NoteSpending(FirstFightsTally& tally)
    {
        int32_t heroLevel = Hero().GetStat(CharacterStat::Level);
        for (int32_t at : {2, 3}) {
            if (heroLevel < at || noted[static_cast<size_t>(at - 2)])
                continue;
            noted[static_cast<size_t>(at - 2)] = true;
            int spend = Hero().GetStat(CharacterStat::Money) + tally.lootWorth;
            int price = CheapestRaisePrice();
            int& least = at == 2 ? tally.spendAtLevel2 : tally.spendAtLevel3;
            least = least < 0 ? spend : std::min(least, spend);
            int& dearest = at == 2 ? tally.raisePriceAtLevel2 : tally.raisePriceAtLevel3;
            dearest = std::max(dearest, price);
            (at == 2 ? tally.worldsPayingAtLevel2 : tally.worldsPayingAtLevel3) += price >= 0 && spend >= price ? 1 : 0;
        }
    }

    // Every item the fights left on the level's ground, counted once, by the level it asks.
    void CountLoot(int32_t level, FirstFightsTally& tally)
    {
        for (int i = 0; i < 10; ++i)
            Frame();
        for (int32_t number = 0; number < GameServices::kMaxEntities; ++number) {
            auto* ground = dynamic_cast<ItemGround*>(gGame->GetEntity(number));
            const Item* item = ground ? ground->GetItem() : nullptr;
            auto seen = [ground](const SafePointer& kept) { return kept.GetAs<ItemGround>() == ground; };
            if (!item || ground->display || ground->position.level != level ||
                std::any_of(lootSeen.begin(), lootSeen.end(), seen))
                continue;
            lootSeen.emplace_back().Set(ground);
            ++tally.lootDropped;
            tally.lootAboveLevel3 += item->GetRequiredLevel() > 3 ? 1 : 0;
            tally.lootWorth += item->money > 0 ? item->money : item->GetSellPrice();
        }
    }

    // Only with no monster near: one that comes on is fought.
    void Rest(int32_t level)
    {
        Player& hero = Hero();
        Actor* near = NearestMonster(level);
        auto share = [&hero] { return static_cast<float>(hero.health) / static_cast<float>(hero.maxHealth); };
        if (hero.IsDead() || share() >= kFirstFightsRestBelow ||
            (near && near->position.Distance2D(hero.position) < kFirstFightsQuietDistance))
            return;
        gClientApp->GetLocalPlayer()->StopMoving();
        for (int i = 0; i < 2400 && share() < kFirstFightsRestUntil && !hero.IsDead(); ++i)
            Frame();
    }

    int32_t button;
    std::vector<int32_t> levels;
    std::vector<int32_t> leftAlone;
    int32_t engaged = -1;
    bool storyTargetSeen = false;
    // Whether level 2 and level 3 have been noted in this world.
    std::array<bool, 2> noted{};
    uint64_t engagedSince = 0;
    // Held safely: a new item may take the place of one picked up or gone.
    std::vector<SafePointer> lootSeen;
};

void FirstFightsWithAButton(benchmark::State& state, const char* className, int32_t button)
{
    FirstFightsTally tally;
    bool smoke = std::getenv("EMBERLODE_BENCH_SMOKE") != nullptr;
    double minutesToLevel2 = 0.0;
    int worldsAtLevel2 = 0;
    for (auto _ : state) {
        for (size_t world = 0; world < (smoke ? 1 : kFirstFightsSeeds.size()); ++world) {
            FirstFights game(className, button);
            if (!game.EnterTheWorld(kFirstFightsSeeds[world])) {
                state.SkipWithError("the shipped game did not start or its town has no neighbour");
                return;
            }
            tally.minutesToLevel2 = -1.0;
            tally.lootWorth = 0;
            game.Play(smoke ? kFirstFightsSmokeMs : kFirstFightsPlayMs, tally);
            if (tally.minutesToLevel2 >= 0.0) {
                minutesToLevel2 = std::max(minutesToLevel2, tally.minutesToLevel2);
                ++worldsAtLevel2;
            }
        }
    }
    int fights = tally.wins + tally.deaths;
    state.counters["wins"] = tally.wins;
    state.counters["deaths"] = tally.deaths;
    state.counters["win_rate"] = fights > 0 ? static_cast<double>(tally.wins) / fights : 0.0;
    // The slowest world's minutes; the worlds where level 2 never came are counted apart.
    state.counters["minutes_to_level2"] = minutesToLevel2;
    state.counters["worlds_at_level2"] = worldsAtLevel2;
    state.counters["minutes_played"] = tally.minutesPlayed;
    state.counters["level_reached"] = tally.levelReached;
    state.counters["level1_wins"] = tally.firstLevelWins;
    state.counters["level1_deaths"] = tally.firstLevelDeaths;
    state.counters["monsters_met"] = tally.monstersMet;
    state.counters["lowest_monster_level"] = tally.lowestMonsterLevel;
    state.counters["highest_monster_level"] = tally.highestMonsterLevel;
    state.counters["loot_dropped"] = tally.lootDropped;
    state.counters["loot_above_level3"] = tally.lootAboveLevel3;
    state.counters["longest_rise_s"] = tally.longestRiseSeconds;
    state.counters["story_target_level"] = tally.storyTargetLevel;
    state.counters["spend_at_level2_cp"] = tally.spendAtLevel2;
    state.counters["spend_at_level3_cp"] = tally.spendAtLevel3;
    state.counters["raise_price_at_level2_cp"] = tally.raisePriceAtLevel2;
    state.counters["raise_price_at_level3_cp"] = tally.raisePriceAtLevel3;
    state.counters["worlds_paying_a_raise_at_level2"] = tally.worldsPayingAtLevel2;
    state.counters["worlds_paying_a_raise_at_level3"] = tally.worldsPayingAtLevel3;
}

void FirstFightsOfAClass(benchmark::State& state)
{
    const char* className = kFirstFightsClasses[static_cast<size_t>(state.range(0))];
    state.SetLabel(className);
    FirstFightsWithAButton(state, className, 0);
}

// A new warden holding the right button, its Cleave, on each monster instead of the left.
void WardenFirstFightsWithTheRightButton(benchmark::State& state)
{
    state.SetLabel("ClassWarden, the right button");
    FirstFightsWithAButton(state, "ClassWarden", 1);
}

} // namespace

BENCHMARK(WardenFirstFightsWithTheRightButton)->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK(FirstFightsOfAClass)
    ->DenseRange(0, static_cast<int64_t>(kFirstFightsClasses.size()) - 1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
