// LifestoneSiegeBench -- how long a lone hero takes to end a rival house: a hero of each playable class, levelled to 1, 3, 5 and 8 and dressed as a hero of that level would be, set beside the first rival's stone in a new world of the shipped game and striking it with the left button's skill while the house's defenders come as the game sends them, either left unanswered or fought first, in a new world and in one half an hour old; the game seconds until the house ends, the stone's lowest share, the hero's deaths, and what the stone holds and grows back.
#include "BenchShippedGame.h"
#include "SwappableApplication.h"

#include "client/ClientApp.h"
#include "client/GameClient.h"
#include "client/PlayerClient.h"
#include "client/SkillListClient.h"
#include "core/Database.h"
#include "covenants/Covenant.h"
#include "entities/Actor.h"
#include "entities/GameServices.h"
#include "entities/Inventory.h"
#include "entities/Item.h"
#include "entities/Player.h"
#include "rules/RulesEnums.h"
#include "rules/covenants/CovenantDefinition.h"
#include "rules/items/InventoryBase.h"
#include "server/Game.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::array<const char*, 3> kSiegeClasses = {"ClassWarden", "ClassEmberwright", "ClassOutrider"};
constexpr uint32_t kSiegeSeed = 20261214;
// Ten game minutes of blows; the smoke run strikes for a quarter of one.
constexpr uint64_t kSiegeMs = 10 * 60 * 1000;
constexpr uint64_t kSiegeSmokeMs = 15 * 1000;
// The age of an older world when the siege begins: the rivals have had their first half hour,
// while the hero stood in the town.
constexpr uint64_t kSiegeOlderWorldMs = 30 * 60 * 1000;
// A defender this near the hero is on it: counted, and fought first by the hero who answers.
constexpr float kSiegeDefenderRange = 300.0f;
constexpr std::array<const char*, 5> kSiegeAttributes = {"Strength", "Dexterity", "Vitality", "Intelligence",
                                                          "Spirit"};

// What a hero of the level carries beyond the kit it was made with: the weapon of its level as
// StrengthScaleBench hands it (the second for one too weak for the first, else the kit's own), and
// the armour the first levels' spawns and vendors give up to that level. A piece its class may not
// wear is refused and left in the bag.
struct SiegeStep {
    int32_t level;
    std::array<const char*, 2> weapons;
    std::array<const char*, 5> armour;
};

constexpr std::array<SiegeStep, 4> kSiegeSteps = {{
    {1, {nullptr, nullptr}, {nullptr, nullptr, nullptr, nullptr, nullptr}},
    {3, {"ForgeHammer", nullptr}, {"PaddedCap", "TravellersCape", "OakBuckler", nullptr, nullptr}},
    {5, {"ForgeHammer", nullptr}, {"PaddedCap", "TravellersCape", "OakBuckler", "HideBoots", nullptr}},
    {8, {"CinderBlade", "ForgeHammer"}, {"PaddedCap", "TravellersCape", "OakBuckler", "HideBoots", "StuddedJerkin"}},
}};

struct SiegeTally {
    // Game seconds from the first blow until the house ended; -1 when it stood.
    double secondsToEnd = -1.0;
    float lowestShare = 1.0f;
    int deaths = 0;
    double firstDeathSeconds = -1.0;
    // The blows' sum on the stone and the stone's own growth, both over the siege.
    double damageDealt = 0.0;
    double regrown = 0.0;
    int mostDefendersOnHero = 0;
    int defendersFelled = 0;
    float heroLowestShare = 1.0f;
};

class LifestoneSiege : public BenchHeadlessHero {
public:
    explicit LifestoneSiege(const char* className) : BenchHeadlessHero("emberlode-lifestonesiegebench", className) {}

    static Player& Hero() { return *BenchHostPlayer(); }

    // The first covenant of a new world, a rival; null when the world has none first.
    static Covenant* Rival()
    {
        Covenant* rival = gGame->GetCovenantCount() > 0 ? gGame->GetCovenant(0) : nullptr;
        return rival && !rival->IsPlayerCovenant() ? rival : nullptr;
    }

    // Levels the hero to the level with its points spread evenly, and dresses it for that level.
    // False when the hero wields none of the step's weapons it was meant to.
    bool Rise(const SiegeStep& step)
    {
        Player& hero = Hero();
        while (hero.GetStat(CharacterStat::Level) < step.level)
            hero.LevelUp();
        // A capped attribute takes no point, so the spending stops when a raise spends nothing.
        for (int spent = 0, left = hero.GetStat(CharacterStat::AttributePointsLeft); left > 0; ++spent) {
            hero.RaiseAttribute(kSiegeAttributes[static_cast<size_t>(spent) % kSiegeAttributes.size()]);
            int32_t now = hero.GetStat(CharacterStat::AttributePointsLeft);
            if (now == left)
                break;
            left = now;
        }
        bool wielded = step.weapons[0] == nullptr;
        for (const char* weapon : step.weapons)
            wielded = wielded || (weapon && Wear(weapon));
        for (const char* piece : step.armour)
            if (piece)
                Wear(piece);
        hero.RecalculateStats(true);
        hero.Heal(hero.maxHealth, &hero, false);
        Frames(10);
        return wielded;
    }

    // The hero beside the stone, the client showing it; false when it does not come to stand there.
    bool StandBesideTheStone()
    {
        const Entity* stone = Rival() ? Rival()->GetHomeEntity() : nullptr;
        if (!stone)
            return false;
        WorldPos spot = stone->position.Offset(Vector2{60.0f, 0.0f});
        SpawnSearch search;
        search.entity = &Hero();
        gGameServices->FindSpawnPosition(spot, 4, search, true, spot);
        Hero().Warp(spot);
        for (int i = 0; i < 400 && !gGameClient->GetEntity(stone->entityNumber); ++i)
            Frame();
        Frames(10);
        return gGameClient->GetEntity(stone->entityNumber) != nullptr;
    }

    // The stone struck until the house ends or the time is up, the hero rising at home after a
    // fall and set beside the stone again (the walk back is not played). One who answers strikes
    // the nearest hostile defender on it before the stone: none is before the first blow on the
    // stone sets the houses at war.
    void Siege(uint64_t siegeMs, bool answer, SiegeTally& tally)
    {
        Covenant* rival = Rival();
        const Entity* stone = rival->GetHomeEntity();
        int32_t stoneNumber = stone->entityNumber;
        uint64_t start = now;
        while (now - start < siegeMs && !rival->eliminated) {
            Player& hero = Hero();
            if (hero.IsDead()) {
                if (tally.deaths++ == 0)
                    tally.firstDeathSeconds = static_cast<double>(now - start) / 1000.0;
                RiseIfFallen();
                StandBesideTheStone();
                continue;
            }
            Actor* defender = nullptr;
            int onHero = 0;
            for (Actor* actor : Defenders(*rival)) {
                if (actor->IsDead() || actor->position.level != hero.position.level ||
                    actor->position.Distance2D(hero.position) > kSiegeDefenderRange)
                    continue;
                ++onHero;
                if (actor->IsHostile(&hero) &&
                    (!defender ||
                     actor->position.Distance2D(hero.position) < defender->position.Distance2D(hero.position)))
                    defender = actor;
            }
            tally.mostDefendersOnHero = std::max(tally.mostDefendersOnHero, onHero);
            int32_t target = answer && defender ? defender->entityNumber : stoneNumber;
            Strike(target);
            int32_t before = stone->health;
            int32_t kills = hero.statistics.Get(PlayerStatistic::Kills);
            Frame();
            if (rival->eliminated)
                break;
            tally.damageDealt += std::max(0, before - stone->health);
            tally.regrown += std::max(0, stone->health - before);
            tally.defendersFelled += answer && target != stoneNumber ? Hero().statistics.Get(PlayerStatistic::Kills) - kills : 0;
            if (stone->maxHealth > 0)
                tally.lowestShare =
                    std::min(tally.lowestShare, static_cast<float>(stone->health) / static_cast<float>(stone->maxHealth));
            if (!Hero().IsDead())
                tally.heroLowestShare = std::min(tally.heroLowestShare, static_cast<float>(Hero().health) /
                                                                            static_cast<float>(Hero().maxHealth));
        }
        if (rival->eliminated) {
            tally.secondsToEnd = static_cast<double>(now - start) / 1000.0;
            tally.lowestShare = 0.0f;
        }
    }

    // The death screen's request and the wait the covenant sets.
    void RiseIfFallen()
    {
        if (!Hero().IsDead())
            return;
        Hero().RequestResurrect();
        for (int i = 0; i < 4000 && Hero().IsDead(); ++i)
            Frame();
    }

    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            Frame();
    }

private:
    // The house's members and its guards: those its stone's blows rouse.
    static std::vector<Actor*> Defenders(const Covenant& rival)
    {
        std::vector<Actor*> defenders;
        for (int32_t slot = 0; slot < rival.GetRecruitSlots(); ++slot)
            if (Actor* actor = rival.GetRecruitActor(slot))
                defenders.push_back(actor);
        for (int32_t slot = 0; slot < Covenant::kGuardSlots; ++slot)
            if (auto* guard = dynamic_cast<Actor*>(rival.GetGuard(slot)))
                defenders.push_back(guard);
        return defenders;
    }

    // The item made as the game makes one and worn in its slot; false when refused.
    static bool Wear(const char* record)
    {
        InventoryBase& inventory = *Hero().inventory;
        std::unique_ptr<ItemBase> item = std::make_unique<Item>();
        item->SetEntry(gDatabase->FindEntryByName(record));
        if (!item->GetEntry())
            return false;
        item->ComputeStats();
        ItemBase* made = item.get();
        return inventory.AddItem(item, InventoryGroupIndex::Bag1) && inventory.Equip(made, false);
    }

    static void Strike(int32_t entityNumber)
    {
        PlayerClient* local = gClientApp->GetLocalPlayer();
        EntityClient* shown = gGameClient->GetEntity(entityNumber);
        const auto* held = dynamic_cast<const SkillClient*>(local->GetSkillList().FindSkill(0, 0));
        if (shown && held && !held->pending && held->IsReady())
            local->TrySkill(0, shown);
    }
};

void LifestoneSiegeOfAClass(benchmark::State& state)
{
    auto classIndex = static_cast<size_t>(state.range(0));
    const SiegeStep& step = kSiegeSteps[static_cast<size_t>(state.range(1))];
    // 0: the stone alone in a new world, 1: the defenders fought first, 2: the stone alone in a
    // world half an hour old.
    int64_t way = state.range(2);
    bool answer = way == 1;
    bool older = way == 2;
    constexpr std::array<const char*, 3> kWays = {", the stone alone", ", defenders fought first",
                                                  ", the stone alone after the world's first half hour"};
    state.SetLabel(std::string(kSiegeClasses[classIndex]) + " level " + std::to_string(step.level) +
                   kWays[static_cast<size_t>(way)]);
    bool smoke = std::getenv("EMBERLODE_BENCH_SMOKE") != nullptr;
    for (auto _ : state) {
        // The smoke run strikes once: the first class at level one, leaving the defenders.
        if (smoke && (classIndex != 0 || step.level != 1 || way != 0))
            continue;
        LifestoneSiege game(kSiegeClasses[classIndex]);
        if (!game.StartWorld(kSiegeSeed) || !LifestoneSiege::Rival()) {
            state.SkipWithError("the shipped game did not start or its world has no rival first");
            return;
        }
        for (uint64_t aged = 0; older && aged < kSiegeOlderWorldMs; aged += BenchHeadlessHero::kFrameMs)
            game.Frame();
        game.RiseIfFallen();
        state.counters["fallen_before"] = LifestoneSiege::Rival()->eliminated ? 1 : 0;
        if (LifestoneSiege::Rival()->eliminated)
            continue;
        state.counters["wields"] = game.Rise(step) ? 1 : 0;
        if (!game.StandBesideTheStone()) {
            state.SkipWithError("the hero did not come to stand beside the rival's stone");
            return;
        }
        Covenant* rival = LifestoneSiege::Rival();
        Player& hero = LifestoneSiege::Hero();
        int32_t sturdiest = 0;
        int32_t highestMember = 0;
        int members = 0;
        for (int32_t slot = 0; slot < rival->GetRecruitSlots(); ++slot)
            if (const Actor* member = rival->GetRecruitActor(slot)) {
                ++members;
                sturdiest = std::max(sturdiest, member->maxHealth);
                highestMember = std::max(highestMember, member->GetStat(CharacterStat::Level));
            }
        state.counters["hero_hp"] = hero.maxHealth;
        state.counters["hero_dmg"] = (hero.GetStat(CharacterStat::MinDamage) + hero.GetStat(CharacterStat::MaxDamage)) / 2;
        state.counters["stone_max"] = rival->GetHomeEntity()->maxHealth;
        state.counters["stone_regen_min"] = std::ceil(rival->GetDefinition()->lifestoneRegenMult * sturdiest);
        state.counters["members"] = members;
        state.counters["member_top_level"] = highestMember;
        SiegeTally tally;
        game.Siege(smoke ? kSiegeSmokeMs : kSiegeMs, answer, tally);
        double minutes = std::max(1.0 / 60.0, (tally.secondsToEnd >= 0.0 ? tally.secondsToEnd : (smoke ? 15.0 : 600.0)) / 60.0);
        state.counters["secs_to_end"] = tally.secondsToEnd;
        state.counters["stone_lowest"] = tally.lowestShare;
        state.counters["deaths"] = tally.deaths;
        state.counters["first_death_s"] = tally.firstDeathSeconds;
        state.counters["blows_per_min"] = tally.damageDealt / minutes;
        state.counters["regrown_per_min"] = tally.regrown / minutes;
        state.counters["most_defenders"] = tally.mostDefendersOnHero;
        state.counters["defenders_felled"] = tally.defendersFelled;
        state.counters["hero_lowest"] = tally.heroLowestShare;
    }
}

} // namespace

BENCHMARK(LifestoneSiegeOfAClass)
    ->ArgsProduct({{0, 1, 2}, {0, 1, 2, 3}, {0, 1, 2}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
