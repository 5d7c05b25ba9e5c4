// ShippedWorldSeamsTest -- the shipped game as a joined player meets its world objects, plagues, wins and rivals: a slamming-doors trap shuts the open doors near it, a needle lock's dart wounds the player, an ash rover's dart lands as its own blow, a disarmed trap's level is kept, a win with every monster slain pays the kill-all bonus, a plague takes its risen victim again, a rival's member and a hired guard spare a corpse they could still strike, a scroll bought in town takes its reader home, a warden mending with his house's stash still chosen heals himself, and the skill and quest records' own options reach the player: the bone king raises his dead only against a foe, the rallying cry only in a fight, tempering strengthens every blow, the hearth ward is the rite's ward, an outrider's quick shots hold his focus, a shaman's mend draws venom, a lesson is of the first level and names none, the urns lie in the barrows, a creature's errand goes back to it, a creature cries out at a foe it sights and at its first hurt, a quest the world hears of is heralded by sound, and a unique creature is sighted only where its area lets uniques roam, and the spy's fall sends the risen host where its dead walk; a passive that names a status effect strengthens that effect alone, and a shaman weighs his mend before he may reach for it; a friend's skill suits an escortee and the party, not a rival house's townsperson or a foe.
#include "server/WorldSaveWorld.h"

#include "covenants/FactionSystem.h"
#include "covenants/PlayerCovenant.h"
#include "entities/CombatSystem.h"
#include "entities/Inventory.h"
#include "entities/Item.h"
#include "entities/Projectile.h"
#include "entities/Skill.h"
#include "entities/StatusEffect.h"
#include "entities/SkillList.h"
#include "entities/Trap.h"
#include "entities/Vendor.h"
#include "entities/ai/BehaviorDestroyCorpse.h"
#include "rules/GameSystemTuning.h"
#include "rules/covenants/CovenantDefinition.h"
#include "rules/quests/QuestDefinition.h"
#include "rules/skills/SkillBase.h"
#include "rules/skills/SkillDefinition.h"
#include "server/ServerCommands.h"
#include "server/WorldHostResources.h"
#include "server/quests/Quest.h"
#include "world/AreaDefinition.h"
#include "world/Level.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int32_t kSeamsRivals = 2;
constexpr int32_t kSeamsStartingLevel = 4;
constexpr int32_t kSeamsStepsPerSecond = 20;

class ShippedWorldSeams : public WorldSaveWorld {
protected:
    // The shipped records (and the test's own after them), a world with rivals and a joined
    // player leading a covenant, standing in the town.
    void Start(const std::string& ownRecords = "", const char* characterClass = "ClassWarden",
               const std::vector<std::pair<int32_t, int32_t>>& bonuses = {})
    {
        ASSERT_NO_FATAL_FAILURE(LoadShippedRecords(ownRecords));
        // As the game's start-up registers them.
        Trap::RegisterEventClass(events, types);
        RemakeGameWithRivals();
        StartSpawnSystem();
        ServerCommands::Register(host->GetClientCommands());
        host->SetUpServer(false, kSeamsStartingLevel, 1, 1, kSeamsRivals, "Ada");
        int32_t classIndex = gameData.FindCharacterClassIndex(characterClass);
        ASSERT_NE(classIndex, -1) << characterClass;
        player = JoinWithCovenant(client, "Ember Hall", "Ada", classIndex, bonuses);
        ASSERT_NE(player, nullptr);
        ASSERT_NE(CovenantOf(player), nullptr);
    }

    // The player's client stands where the player stands and sends the lines.
    void Say(const std::string& line)
    {
        SendUpdate(client, UpdateAt(player->position, {line}));
        Frame(0);
    }

    // The player is warped there and its client follows, so the world makes the level ready.
    void GoTo(const WorldPos& where)
    {
        player->Warp(where);
        for (int32_t frame = 0; frame < 4; ++frame) {
            SendUpdate(client, UpdateAt(player->position));
            Frame(50);
        }
        client.ReceiveAll();
    }

    // The first level of the wilds: one a player may open gates on; past the last level without one.
    static int32_t Wilds()
    {
        int32_t wilds = 1;
        while (wilds < gWorld->GetLevelCount() &&
               !(gWorld->GetLevel(wilds)->area && gWorld->GetLevel(wilds)->area->playerCanCreateGate))
            ++wilds;
        return wilds;
    }

    // The lines of every game update the client has been sent since it last read.
    std::vector<std::string> ReceivedLines()
    {
        std::vector<std::string> lines;
        for (MessageBuffer& received : client.ReceiveAll()) {
            NetGameUpdateHead head;
            if (received.ReadInt() == NetMessageType::kGameUpdate && NetMessages::ReadGameUpdateHead(received, head))
                lines.insert(lines.end(), head.lines.begin(), head.lines.end());
        }
        return lines;
    }

    void StepSeconds(float seconds)
    {
        for (int32_t step = 0; step < static_cast<int32_t>(seconds * kSeamsStepsPerSecond); ++step)
            game->Update(1.0f / kSeamsStepsPerSecond);
    }

    // The shipped object of the record some tiles north of the player, through the level
    // filler's own road (the fixture's ground is open everywhere).
    template <class T>
    T* PlaceObject(const char* record, int32_t tilesAhead)
    {
        const DatabaseEntry* entry = database.FindEntryByName(record);
        EXPECT_NE(entry, nullptr) << record;
        float tile = gameData.GetTuning().tileSize;
        auto x = static_cast<int32_t>(player->position.x / tile);
        auto y = static_cast<int32_t>(player->position.y / tile) + tilesAhead;
        LevelFiller& filler = spawn.GetLevelFiller();
        return entry ? dynamic_cast<T*>(filler.PlaceLevelObject(player->position.level, x, y, entry,
                                                                entry->GetString("ModelName"), 0))
                     : nullptr;
    }

    // A monster of the shipped type beside the player, in the table.
    Actor* MonsterBeside(const char* type, float dx, float dy)
    {
        Actor* actor = spawn.SpawnMonster(gameData.FindMonsterType(type), 0, kSeamsStartingLevel, 0, true);
        EXPECT_NE(actor, nullptr) << type;
        if (!actor)
            return nullptr;
        WorldPos at = player->position;
        at.x += dx;
        at.y += dy;
        actor->SetPosition(at);
        EXPECT_NE(game->AddEntity(actor), -1);
        return actor;
    }

    static void Kill(Entity& victim, Entity* killer)
    {
        ApplyHit(&victim, killer, victim.health + 1000, Direction::North, false, false, false, false, false, false);
    }

    // A monster of the shipped type beside the player, struck down by it and lying as a corpse.
    Actor* CorpseBeside(const char* type, float dx, float dy)
    {
        Actor* corpse = MonsterBeside(type, dx, dy);
        if (!corpse)
            return nullptr;
        Kill(*corpse, player);
        for (int32_t step = 0; step < 100 && corpse->GetDeathState() != ActorDeathState::kDead; ++step)
            game->Update(0.05f);
        EXPECT_EQ(corpse->GetDeathState(), ActorDeathState::kDead) << "lying as a corpse";
        return corpse;
    }

    // The corpse destroyer of the actor's stack, as its archetype's records made it; null without one.
    static BehaviorDestroyCorpse* DestroyerOf(const Actor& actor)
    {
        for (const auto& behavior : actor.GetBehaviors())
            if (auto* found = dynamic_cast<BehaviorDestroyCorpse*>(behavior.get()))
                return found;
        return nullptr;
    }

    // A fresh trap of the shipped record on the owner, set off by the player and given time to
    // fire; tried again until the done test of the trap holds, as often as its chances need.
    template <class Done>
    void SetOffTrap(Entity& owner, const char* record, Done done)
    {
        for (int32_t attempt = 0; attempt < 40; ++attempt) {
            Trap trap;
            trap.SetOwner(&owner);
            trap.Load(database.FindEntryByName(record));
            trap.TryTrigger(player, 0.0f);
            StepSeconds(4.0f);
            if (done(trap))
                return;
        }
    }
};

} // namespace

// The player sets off the shipped slamming-doors trap of a chest: every open door near it shuts
// as a user's closing shuts it (a double door through its first half, both halves solid again);
// a door beyond the trap's reach stays open.
TEST_F(ShippedWorldSeams, TheSlammingDoorsTrapShutsTheOpenDoorsNearItsOwner)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    auto* chest = PlaceObject<Chest>("Chest", 3);
    auto* single = PlaceObject<Door>("Door", 5);
    auto* wide = PlaceObject<Door>("DoorDouble", 7);
    auto* far = PlaceObject<Door>("Door", 20);
    ASSERT_TRUE(chest && single && wide && far);
    ASSERT_NE(wide->GetPartner(), nullptr);
    ASSERT_LT(EntityDistance2D(chest, wide, false), 400.0f) << "within the shipped ShutDoorDistance";
    ASSERT_GT(EntityDistance2D(chest, far, false), 400.0f) << "beyond the shipped ShutDoorDistance";
    for (Door* door : {single, wide, far}) {
        door->Use(player);
        StepSeconds(2.0f);
        ASSERT_EQ(door->GetState(), DoorState::Open);
        ASSERT_FALSE(door->alwaysBlocks);
    }
    SetOffTrap(*chest, "TrapSlammingDoors", [&](const Trap&) { return single->GetState() != DoorState::Open; });
    StepSeconds(2.0f);
    for (Door* door : {single, wide}) {
        EXPECT_EQ(door->GetState(), DoorState::Closed) << door->GetEntry()->GetName();
        EXPECT_TRUE(door->alwaysBlocks) << door->GetEntry()->GetName();
    }
    EXPECT_TRUE(wide->GetPartner()->alwaysBlocks) << "the second half shuts with the first";
    EXPECT_EQ(far->GetState(), DoorState::Open) << "beyond the trap's reach";
}

// A new outrider's dexterity already knows the shipped deft hands: it disarms the traps of chests
// it opens, and keeps the highest of their levels, which its sheet shows as its best trap disarmed.
// Before, no shipped record gave a character DisarmTrap, and no trap was ever disarmed.
TEST_F(ShippedWorldSeams, ADisarmedTrapsLevelIsKeptAsThePlayersBest)
{
    ASSERT_NO_FATAL_FAILURE(Start("", "ClassOutrider"));
    auto* chest = PlaceObject<Chest>("Chest", 3);
    ASSERT_NE(chest, nullptr);
    ASSERT_GT(player->GetStat(CharacterStat::DisarmTrap), 0) << "the outrider's deft hands";
    struct Row {
        int32_t trapLevel;
        int32_t best;
    };
    for (const Row& row : {Row{5, 5}, Row{3, 5}, Row{8, 8}}) {
        chest->level = row.trapLevel;
        // Disarmed when it triggers, it is spent without going off.
        bool spent = false;
        SetOffTrap(*chest, "TrapGustVent", [&](const Trap& trap) { return spent = trap.IsSpent() && !trap.IsTriggered(); });
        ASSERT_TRUE(spent) << "level " << row.trapLevel;
        EXPECT_EQ(player->statistics.Get(PlayerStatistic::BestTrapDisarmed), row.best) << "level " << row.trapLevel;
    }
}

// A warden, who has no hand for traps, sets off the shipped needle in the lock of a chest of the
// first level: its dart wounds him by no more than the dart's 4 to 9. The dart used to be resolved
// as a blow of the trap, which has no attack to hit with, so that it never wounded anyone.
TEST_F(ShippedWorldSeams, TheNeedleLocksDartWoundsThePlayerWhoSetsItOff)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    auto* chest = PlaceObject<Chest>("Chest", 3);
    ASSERT_NE(chest, nullptr);
    chest->level = 1;
    int32_t full = player->health;
    SetOffTrap(*chest, "TrapNeedleLock", [&](const Trap&) { return player->health < full; });
    EXPECT_LT(player->health, full) << "the dart wounds the player";
    EXPECT_GE(player->health, full - 9) << "by no more than the dart's damage";
}

// An ash rover throws its shipped dart at a warden beyond the reach of its strike: the dart lands
// as the rover's own blow, which may miss, and wounds him by no more than twice (a critical) the
// bare hands of a goblin of the fourth level, 4 + 1.8 a level made a fifth stronger by the
// strength of that level, some 15. Without the blow the dart carries no damage and never wounds.
TEST_F(ShippedWorldSeams, AnAshRoversDartLandsAsItsOwnBlow)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    int32_t wilds = Wilds();
    ASSERT_LT(wilds, gWorld->GetLevelCount());
    GoTo(At(2048.0f, 2048.0f, wilds));
    const DatabaseEntry* dart = database.FindEntryByName("SkillMonsterDartThrow");
    ASSERT_NE(dart, nullptr) << "the rover's dart";
    Actor* rover = MonsterBeside("MonsterAshRover", 200.0f, 0.0f);
    ASSERT_NE(rover, nullptr);
    ASSERT_TRUE(rover->KnowsSkill(dart->GetId()));
    // It has seen him: he is its foe.
    rover->AddHate(player, 1.0f, 0);
    int32_t full = player->health;
    bool thrown = false;
    float apart = 0.0f;
    for (int32_t step = 0; step < 30 * kSeamsStepsPerSecond && player->health == full; ++step) {
        game->Update(1.0f / kSeamsStepsPerSecond);
        apart = EntityDistance2D(rover, player, false);
        for (int32_t number = 0; number < Game::kMaxEntities; ++number)
            if (auto* flying = dynamic_cast<Projectile*>(game->GetEntity(number)); flying && flying->GetSource() == rover)
                thrown = true;
    }
    EXPECT_TRUE(thrown) << "a dart flew";
    ASSERT_LT(player->health, full) << "the dart wounds the warden";
    EXPECT_GT(apart, 80.0f) << "the first wound comes from beyond the rover's strike";
    EXPECT_GE(player->health, full - 30) << "by no more than a critical of the rover's own blow";
}

// A win with every level of the world filled and every monster slain pays the shipped kill-all
// factor and counts statistic 23; while one monster lives the game says so.
TEST_F(ShippedWorldSeams, AWinWithEveryMonsterSlainPaysTheKillAllBonus)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    for (int32_t level = 0; level < gWorld->GetLevelCount(); ++level) {
        if (!gWorld->IsLevelValid(level))
            continue;
        // The world announces the level made; the game fills it.
        game->generated.insert(level);
        game->LoadLevel(level);
        ASSERT_TRUE(game->IsLevelPopulated(level)) << "level " << level;
    }
    // Two more wild ones beside the player, whatever the levels held.
    ASSERT_NE(MonsterBeside("MonsterGoblinScout", 200.0f, 0.0f), nullptr);
    ASSERT_NE(MonsterBeside("MonsterGoblinScout", 0.0f, 200.0f), nullptr);
    std::vector<Actor*> monsters;
    for (int32_t number = 0; number < Game::kMaxEntities; ++number)
        if (auto* actor = dynamic_cast<Actor*>(game->GetEntity(number));
            actor && !actor->npc && actor->covenantIndex < 0 && !actor->IsDead())
            monsters.push_back(actor);
    ASSERT_GT(monsters.size(), 1u);
    for (size_t i = 1; i < monsters.size(); ++i)
        Kill(*monsters[i], nullptr);
    EXPECT_FALSE(game->AreAllMonstersDead()) << "one still lives";
    Kill(*monsters.front(), nullptr);
    EXPECT_TRUE(game->AreAllMonstersDead());

    player->stats.Set(CharacterStat::Score, 1000);
    TimeStamp clock;
    clock.seconds = static_cast<float>(game->GetGameTime());
    clock.Normalize();
    double timed = std::floor(1000.0 * gWorld->GetTimeScoreMult(clock));
    game->WinWorld(true);
    EXPECT_EQ(player->stats.Get(CharacterStat::Score),
              static_cast<int32_t>(std::floor(timed * gameData.GetTuning().killAllMonstersScoreMult)));
    EXPECT_EQ(player->statistics.Get(PlayerStatistic::AllMonstersKilled), 1);
}

// An allied victory ends every covenant as a fall without a foe: a rival still standing lets its
// members go (they fade out and leave the world) and its lifestone goes dark, while the player's
// own covenant, ended with the rest, is no fallen house, so the won world runs on for its chest.
TEST_F(ShippedWorldSeams, AnAlliedVictoryDisbandsTheStandingRivalsAndIsNoFallOfThePlayersHouse)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    // A covenant's step lights its lifestone.
    StepSeconds(1.0f);
    std::vector<std::pair<int32_t, const Entity*>> members;
    std::vector<const Entity*> lifestones;
    for (int32_t i = 0; i < game->GetCovenantCount(); ++i) {
        auto* rival = dynamic_cast<ActorCovenant*>(game->GetCovenant(i));
        if (!rival)
            continue;
        ASSERT_FALSE(rival->eliminated);
        ASSERT_NE(rival->GetHomeEntity(), nullptr);
        ASSERT_GT(rival->GetHomeEntity()->lightFalloff, 0.0f) << "a lit lifestone";
        lifestones.push_back(rival->GetHomeEntity());
        for (int32_t slot = 0; slot < rival->GetRecruitSlots(); ++slot)
            if (const Actor* actor = rival->GetRecruitActor(slot))
                members.emplace_back(actor->entityNumber, actor);
    }
    ASSERT_FALSE(lifestones.empty());
    ASSERT_FALSE(members.empty());
    game->WinWorld(false);
    StepSeconds(6.0f);
    for (const auto& [number, actor] : members)
        EXPECT_NE(game->GetEntity(number), actor) << "member " << number << " left the world";
    for (const Entity* lifestone : lifestones)
        EXPECT_EQ(lifestone->lightFalloff, 0.0f) << "a dark lifestone";
    EXPECT_TRUE(CovenantOf(player)->eliminated);
    EXPECT_FALSE(game->IsPlayerCovenantDefeated()) << "a win is no fall";
    EXPECT_FALSE(host->IsPaused()) << "the won world runs on";
}

// A plague's victims rise from death with its sickness on them again; one the plague never took
// rises healthy.
TEST_F(ShippedWorldSeams, APlaguesVictimRisesWithItsSicknessAgain)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    const DatabaseEntry* sickness = database.FindEntryByName("StatusEffectPlague");
    ASSERT_NE(sickness, nullptr);
    auto rise = [this] {
        Kill(*player, nullptr);
        ASSERT_TRUE(player->IsDead());
        for (int32_t frame = 0; frame < 200 && player->IsDead(); ++frame) {
            Say("resurrect");
            StepSeconds(0.5f);
        }
        ASSERT_FALSE(player->IsDead());
    };
    Quest& plague = PutQuest(1, "QuestPlague", 0x3000u);
    ASSERT_EQ(plague.type, QuestType::Plague);
    // Its first carrier may be anyone: the test names the victims itself.
    plague.members.clear();
    rise();
    EXPECT_FALSE(player->HasStatusEffect(sickness->GetId())) << "not its victim";
    plague.members.push_back({SafePointer(player), player->covenantIndex, -1});
    rise();
    EXPECT_TRUE(player->HasStatusEffect(sickness->GetId())) << "its victim";
}

// The shipped corpse destroyer of a bone caller sends a slain goblin's corpse away, unless the
// caller belongs to a covenant and could still strike the corpse.
TEST_F(ShippedWorldSeams, ARivalsMemberSparesACorpseItCouldStillStrike)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    for (bool member : {false, true}) {
        // Each row far from the other's leftovers, beyond the destroyer's reach.
        float x = member ? 700.0f : 120.0f;
        Actor* corpse = CorpseBeside("MonsterGoblinScout", x, 80.0f);
        ASSERT_NE(corpse, nullptr);
        ASSERT_EQ(corpse->GetDeathState(), ActorDeathState::kDead);
        Actor* caller = MonsterBeside("MonsterBoneCaller", x, 0.0f);
        ASSERT_NE(caller, nullptr);
        caller->covenantIndex = member ? 0 : -1;
        ASSERT_EQ(caller->GetCovenant() != nullptr, member);
        ASSERT_GT(caller->GetHitChanceAgainst(*corpse), 0.0f);
        BehaviorDestroyCorpse* destroyer = DestroyerOf(*caller);
        ASSERT_NE(destroyer, nullptr) << "the shipped summoner's stack destroys corpses";
        destroyer->Start();
        EXPECT_EQ(corpse->GetDeathState(), member ? ActorDeathState::kDead : ActorDeathState::kRemove)
            << (member ? "a rival's member" : "a wild one");
        caller->covenantIndex = -1;
    }
}

// A bound wight hired by the shipped writ to guard the player's house spares a corpse beside its
// post that it could still strike, as a covenant's member does; let go from the covenant, the
// same wight sends the corpse away. Before, no hired kind's stack destroyed corpses.
TEST_F(ShippedWorldSeams, AHiredWightGuardingTheHouseSparesACorpseItCouldStillStrike)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    auto writ = std::make_unique<Item>();
    writ->SetEntryByName("WightBindingSigil");
    ASSERT_NE(writ->GetDefinition(), nullptr);
    std::unique_ptr<ItemBase> placed = std::move(writ);
    ASSERT_TRUE(player->inventory->PlaceItem(placed, InventoryGroupIndex::House, 0, 0));
    // The player's step sees what its house bag holds.
    game->Update(0.05f);
    auto* wight = dynamic_cast<Actor*>(CovenantOf(player)->GetGuard(0));
    ASSERT_NE(wight, nullptr) << "the writ's guard stands at its post";
    BehaviorDestroyCorpse* destroyer = DestroyerOf(*wight);
    ASSERT_NE(destroyer, nullptr) << "the hired undead's stack destroys corpses";
    player->SetPosition(wight->position);
    Actor* corpse = CorpseBeside("MonsterGoblinScout", 60.0f, 0.0f);
    ASSERT_NE(corpse, nullptr);
    ASSERT_GT(wight->GetHitChanceAgainst(*corpse), 0.0f);
    destroyer->Start();
    EXPECT_EQ(corpse->GetDeathState(), ActorDeathState::kDead) << "spared by the covenant's guard";
    wight->covenantIndex = -1;
    destroyer->Start();
    EXPECT_EQ(corpse->GetDeathState(), ActorDeathState::kRemove) << "sent away by a wight of no covenant";
}

// The town's trader sells the shipped scroll that takes its reader home: bought, and used out in
// the wilds, it starts the creating-gate action the client is told of, stays in the pack, and
// after the shipped delay opens the player's gate pair, its far gate by the covenant's house.
// Before, no shipped item carried "TeleportHome".
TEST_F(ShippedWorldSeams, AnItemThatTakesItsUserHomeOpensTheGatePairAfterTheDelay)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    auto* trader = dynamic_cast<Vendor*>(game->GetTownNpc(NpcType::VendorBasic));
    ASSERT_NE(trader, nullptr);
    player->SetPosition(trader->position.Offset(Vector2{gameData.GetTuning().gridSize.x, 0.0f}));
    player->stats.Set(CharacterStat::Money, 100000);
    trader->MeetCustomer(player);
    // Its goods are drawn anew as the trader renews them.
    int32_t offered = -1;
    for (int32_t restock = 0; restock < 40 && offered < 0; ++restock) {
        trader->Restock();
        for (int32_t slot = 0; slot < Vendor::kStockSize && offered < 0; ++slot)
            if (const Item* goods = trader->GetStockItem(slot); goods && goods->GetDefinition()->teleportHome)
                offered = slot;
    }
    ASSERT_NE(offered, -1) << "the trader sells a scroll that takes its reader home";
    NetClientUpdate buying = UpdateAt(player->position, {StringFormat("buyItem %d %d", Vendor::kStockBag, offered)});
    buying.interactionMode = 22;
    buying.target = trader->entityNumber;
    SendUpdate(client, buying);
    Frame(50);
    const int32_t bag = InventoryGroupIndex::Bag1;
    int32_t slot = 0;
    auto homeward = [](const ItemBase* item) {
        return item && item->GetDefinition() && item->GetDefinition()->teleportHome;
    };
    while (slot < player->inventory->GetSlotCount(bag) && !homeward(player->inventory->GetItem(bag, slot)))
        ++slot;
    const ItemBase* held = player->inventory->GetItem(bag, slot);
    ASSERT_TRUE(homeward(held)) << "bought";
    int32_t wilds = Wilds();
    ASSERT_LT(wilds, gWorld->GetLevelCount()) << "the shipped world has levels a player may open gates on";
    GoTo(At(2048.0f, 2048.0f, wilds));
    ASSERT_EQ(player->GetGate(false, false), nullptr);
    client.ReceiveAll();
    Say(StringFormat("useItem %d %d", bag, slot));
    Frame(50);
    std::vector<std::string> lines = ReceivedLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        StringFormat("timer %d %f %d", player->entityNumber, gameData.GetTuning().creatingGateTime,
                                     TimedAction::CreatingGate)),
              lines.end());
    EXPECT_EQ(player->inventory->GetItem(bag, slot), held) << "the item stays";
    StepSeconds(gameData.GetTuning().creatingGateTime - 0.5f);
    EXPECT_EQ(player->GetGate(false, false), nullptr) << "not before the delay";
    StepSeconds(1.0f);
    Entity* gate = player->GetGate(false, false);
    Entity* homeGate = player->GetGate(false, true);
    ASSERT_NE(gate, nullptr);
    ASSERT_NE(homeGate, nullptr);
    EXPECT_EQ(gate->position.level, wilds);
    EXPECT_LT(EntityDistance2D(homeGate, CovenantOf(player)->GetHomeEntity(), false), 1000.0f);
}

// A warden who has clicked a stash of his house, the covenant's or his own, still has it chosen
// when he mends from the skill bar: the client names no target for the mend, the host falls back
// to the chosen stash, and the mend must still heal the warden, as a chest is no one to heal.
// Before, the stash took the heal and the renewal, and the hurt warden stayed as hurt as he was.
TEST_F(ShippedWorldSeams, AWardenMendingWithHisStashChosenHealsHimself)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    const SkillBase* mend = player->skillList->FindSkillByName("SkillWardenMend");
    ASSERT_NE(mend, nullptr);
    ASSERT_GE(mend->GetLevel(), 1);
    const float cell = gameData.GetTuning().gridSize.x;
    // The client's mode for a clicked stash.
    constexpr int32_t kStashMode = 10;
    // The shipped mend's first level heals 25 at once; standing still heals far less.
    constexpr int32_t kShippedMendHeal = 25;
    for (const char* record : {PlayerCovenant::kCovenantStashRecord, PlayerCovenant::kPlayerStashRecord}) {
        Entity* stash = nullptr;
        for (int32_t number = 0; number < Game::kMaxEntities && !stash; ++number)
            if (Entity* entity = game->GetEntity(number); entity && entity->covenantIndex == player->covenantIndex &&
                                                          entity->GetEntry()->GetName() == record)
                stash = entity;
        ASSERT_NE(stash, nullptr) << record;
        GoTo(stash->position.Offset(Vector2{cell, 0.0f}));
        player->health = player->maxHealth / 4;
        player->stats.Set(CharacterStat::Power, player->stats.Get(CharacterStat::MaxPower));
        const int32_t hurt = player->health;
        NetClientUpdate update = UpdateAt(player->position);
        update.interactionMode = kStashMode;
        update.target = stash->entityNumber;
        update.lines.push_back(StringFormat("useSkill %d %d -1 %d %f %f", mend->treeIndex, mend->indexInTree,
                                            player->position.level, static_cast<double>(player->position.x),
                                            static_cast<double>(player->position.y)));
        SendUpdate(client, update);
        Frame(0);
        StepSeconds(2.0f);
        EXPECT_GE(player->health - hurt, kShippedMendHeal) << record;
        // Past the mend's reuse time and its renewal before the next stash.
        StepSeconds(12.0f);
    }
}

// A friend's skill chooses the folk of no house and the player's own, and his party; not a rival
// house's townsperson, nor a foe. The shipped escortee carries the townsfolk's flag and no town
// post, and a warden's mend aimed at it found no one to heal.
TEST_F(ShippedWorldSeams, AFriendsSkillIsValidTargetForTheEscorteeAndThePartyAlone)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    auto* mend = static_cast<Skill*>(player->skillList->FindSkillByName("SkillWardenMend"));
    ASSERT_NE(mend, nullptr);
    int32_t rival = player->covenantIndex == 0 ? 1 : 0;
    ASSERT_NE(dynamic_cast<ActorCovenant*>(game->GetCovenant(rival)), nullptr);
    struct Row {
        const char* who;
        const char* type;
        int32_t covenant;
        bool party;
        bool valid;
    } rows[] = {{"an escortee", "NpcEscortClassWarden", -1, false, true},
                {"a rival house's townsperson", "NpcEscortClassWarden", rival, false, false},
                {"a party member", "MonsterGoblinScout", -1, true, true},
                {"a foe", "MonsterGoblinScout", -1, false, false}};
    float x = 60.0f;
    for (const Row& row : rows) {
        Actor* actor = MonsterBeside(row.type, x, 40.0f);
        x += 60.0f;
        ASSERT_NE(actor, nullptr) << row.who;
        actor->covenantIndex = row.covenant;
        if (row.party)
            player->AddCompanion(actor, 4);
        EXPECT_EQ(mend->IsValidTarget(actor), row.valid) << row.who;
        EXPECT_EQ(player->ChooseSkillTarget(*mend, actor) == actor, row.valid) << row.who;
    }
}

// A new outrider sets out with his focus full and is eight minutes on the road before his first
// foe, a goblin a few steps off: the aimed shot he holds ready is loosed, not refused for want of
// focus. His focus ebbed faster than it came back out of a fight, to nothing by the first foe.
TEST_F(ShippedWorldSeams, AnOutriderLongOnTheRoadStillHasTheFocusForHisFirstAimedShot)
{
    ASSERT_NO_FATAL_FAILURE(Start("", "ClassOutrider"));
    const SkillBase* shot = player->skillList->FindSkillByName("SkillWardenAimedShot");
    ASSERT_NE(shot, nullptr);
    ASSERT_GE(shot->GetLevel(), 1);
    const int32_t cost = shot->definition->GetPowerAtLevel(shot->GetLevel());
    ASSERT_GT(cost, 0) << "the shot is paid in focus";
    EXPECT_EQ(player->GetStat(CharacterStat::Power), player->GetStat(CharacterStat::MaxPower)) << "sets out full";
    constexpr float kRoadSeconds = 480.0f;
    StepSeconds(kRoadSeconds);
    int32_t wilds = Wilds();
    ASSERT_LT(wilds, gWorld->GetLevelCount());
    GoTo(At(2048.0f, 2048.0f, wilds));
    EXPECT_GE(player->GetStat(CharacterStat::Power), cost) << "after " << kRoadSeconds << " s out of a fight";
    Actor* goblin = MonsterBeside("MonsterGoblinScout", 150.0f, 0.0f);
    ASSERT_NE(goblin, nullptr);
    // On the first side of eight with nothing of the town between them.
    const WorldPos here = player->position;
    for (int32_t side = 0; side < 8 && !player->CanSee(goblin); ++side) {
        float angle = static_cast<float>(side) * 0.785398f;
        goblin->SetPosition(here.Offset(Vector2{std::cos(angle), std::sin(angle)} * 150.0f));
    }
    ASSERT_TRUE(player->CanSee(goblin));
    const int32_t full = goblin->health;
    ReceivedLines();
    Say(StringFormat("useSkill %d %d %d %d %f %f", shot->treeIndex, shot->indexInTree, goblin->entityNumber,
                     goblin->position.level, static_cast<double>(goblin->position.x),
                     static_cast<double>(goblin->position.y)));
    StepSeconds(2.0f);
    Frame(0);
    std::string refusals;
    for (const std::string& line : ReceivedLines())
        if (line.find("NotEnoughPower") != std::string::npos)
            refusals += line + "\n";
    EXPECT_EQ(refusals, "");
    EXPECT_LT(goblin->health, full) << "the arrow wounds the goblin";
}

// A war between two rivals: the one that starts it thinks less of the other by the shipped
// "RelationChangeMinWarStart".."RelationChangeMaxWarStart", as each side is told of its changed
// treaty; a loss is weighed by both houses' traits (multiplier 5: a warlike house's grow) and by
// the enemy's word for the world's difficulty ("Average").
TEST_F(ShippedWorldSeams, ARivalThatGoesToWarThinksLessOfItsEnemy)
{
    constexpr int32_t kRelationLosses = 5;
    ASSERT_NO_FATAL_FAILURE(Start());
    std::vector<Covenant*> rivals;
    for (int32_t i = 0; i < game->GetCovenantCount(); ++i)
        if (auto* rival = dynamic_cast<ActorCovenant*>(game->GetCovenant(i)))
            rivals.push_back(rival);
    ASSERT_GE(rivals.size(), 2u);
    Covenant& first = *rivals[0];
    Covenant& second = *rivals[1];
    ASSERT_NE(first.GetTreatyState(second.index), CovenantTreaty::War);
    float before = first.GetRelation(second.index);
    game->AnnounceDiplomacy(first.index, second.index, CovenantTreaty::War, false);
    ASSERT_EQ(first.GetTreatyState(second.index), CovenantTreaty::War);
    float fallen = before - first.GetRelation(second.index);
    const CovenantDefinition* definition = first.GetDefinition();
    ASSERT_NE(definition, nullptr);
    ASSERT_NE(second.GetDefinition(), nullptr);
    const float weight = first.GetFloatStat(kRelationLosses) * second.GetFloatStat(kRelationLosses) *
                         second.GetDefinition()->GetFloat("NegativeRelationMultAverage");
    EXPECT_GE(fallen, -definition->GetFloat("RelationChangeMaxWarStart") * weight - 0.001f);
    EXPECT_LE(fallen, -definition->GetFloat("RelationChangeMinWarStart") * weight + 0.001f);
}

// A player who lets one quest go has its other quests' copies brought up to the progress their
// world quests made meanwhile.
TEST_F(ShippedWorldSeams, LettingAQuestGoBringsThePlayersOtherQuestsUpToDate)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    for (int32_t step = 0; step < 20; ++step)
        game->Update(0.05f);
    const auto& list = game->GetQuests().GetList();
    std::vector<int32_t> numbers;
    for (size_t i = 0; i < list.size() && numbers.size() < 2; ++i)
        if (list[i] && list[i]->count > 1 && !player->HasQuest(static_cast<int32_t>(i)))
            numbers.push_back(static_cast<int32_t>(i));
    ASSERT_EQ(numbers.size(), 2u) << "a new world begins with quests to count";
    for (int32_t number : numbers)
        ASSERT_NE(player->AcceptQuest(number), nullptr);
    auto slotOf = [this](int32_t number) {
        for (int32_t slot = 0; slot < Player::kQuestSlotCount; ++slot)
            if (const EntityQuest* held = player->GetQuestSlot(slot); held && !held->IsEmpty() && held->questId == number)
                return slot;
        return -1;
    };
    Quest& kept = *list[static_cast<size_t>(numbers[0])];
    kept.progress = kept.count - 1;
    EntityQuest* copy = player->GetQuestSlot(slotOf(numbers[0]));
    ASSERT_NE(copy, nullptr);
    ASSERT_LT(copy->progress, kept.progress);
    Say(StringFormat("skipQuest %d", slotOf(numbers[1])));
    EXPECT_FALSE(player->HasQuest(numbers[1]));
    EXPECT_EQ(copy->progress, kept.count - 1);
}

// The bone king calls up his dead only against a foe: left alone on his level, the player out of
// his sight but near enough to keep him awake, he raises none; with the player to fight, he does.
// He raised a pair every half minute while he stood idle, filling the level with skeletons.
TEST_F(ShippedWorldSeams, TheBoneKingRaisesHisDeadOnlyAgainstAFoe)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    GoTo(At(2048.0f, 2048.0f, Wilds()));
    const MonsterType* skeleton = gameData.FindMonsterType("MonsterSkeleton");
    auto skeletons = [&] {
        int32_t count = 0;
        for (int32_t number = 0; number < Game::kMaxEntities; ++number)
            if (auto* actor = dynamic_cast<Actor*>(game->GetEntity(number));
                actor && actor->GetMonsterType() == skeleton && actor->IsAlive())
                ++count;
        return count;
    };
    const int32_t before = skeletons();
    // Beyond the shipped aggression reach (220, sensed at half as much again), within the idle distance.
    Actor* king = MonsterBeside("MonsterBoneKing", 600.0f, 0.0f);
    ASSERT_NE(king, nullptr);
    StepSeconds(60.0f);
    ASSERT_EQ(king->GetCurrentEnemy(), nullptr) << "the king found the player";
    EXPECT_EQ(skeletons(), before) << "dead raised with no foe to fight";
    // He has seen the player: the player is his foe.
    king->AddHate(player, 1.0f, 0);
    player->health = player->maxHealth = 100000;
    StepSeconds(30.0f);
    EXPECT_GT(skeletons(), before) << "no dead raised against the player";
}

// A warden's rallying cry is raised only in a fight: alone in the wilds it is refused, the moment
// not being right for it; with a goblin at him, it rallies.
TEST_F(ShippedWorldSeams, TheRallyingCryIsRaisedOnlyInAFight)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    const SkillBase* cry = player->skillList->FindSkillByName("SkillWardenRallyingCry");
    ASSERT_NE(cry, nullptr);
    player->stats.Set(CharacterStat::SkillPointsLeft, 10);
    Say(StringFormat("increaseSkill %d %d", cry->treeIndex, cry->indexInTree));
    ASSERT_EQ(cry->GetLevel(), 1);
    GoTo(At(2048.0f, 2048.0f, Wilds()));
    const DatabaseEntry* aura = database.FindEntryByName("StatusEffectRallyingAura");
    auto cryOut = [&] {
        player->stats.Set(CharacterStat::Power, player->stats.Get(CharacterStat::MaxPower));
        ReceivedLines();
        Say(StringFormat("useSkill %d %d -1 %d %f %f", cry->treeIndex, cry->indexInTree, player->position.level,
                         static_cast<double>(player->position.x), static_cast<double>(player->position.y)));
        StepSeconds(1.0f);
        Frame(0);
        std::vector<std::string> lines = ReceivedLines();
        return std::any_of(lines.begin(), lines.end(),
                           [](const std::string& line) { return line.find("MissingRequirement") != std::string::npos; });
    };
    EXPECT_TRUE(cryOut()) << "raised with no foe about";
    EXPECT_FALSE(player->HasStatusEffect(aura->GetId()));
    Actor* goblin = MonsterBeside("MonsterGoblinScout", 60.0f, 0.0f);
    ASSERT_NE(goblin, nullptr);
    goblin->AddHate(player, 1.0f, 0);
    player->AddEngaged(goblin);
    StepSeconds(0.5f);
    EXPECT_FALSE(cryOut()) << "refused in a fight";
    EXPECT_TRUE(player->HasStatusEffect(aura->GetId()));
}

// A tempered weapon's blows land harder whatever they carry: its least blow rises as its greatest
// does. The tempering raised only the greatest, by a point.
TEST_F(ShippedWorldSeams, TemperingMakesEveryBlowLandHarder)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    auto* strike = static_cast<const Skill*>(player->skillList->FindSkillByName("SkillWardenStrike"));
    const SkillBase* tempering = player->skillList->FindSkillByName("SkillWardenTempering");
    ASSERT_TRUE(strike && tempering);
    StatPairList before;
    player->BuildDamageList(strike, before);
    player->stats.Set(CharacterStat::SkillPointsLeft, 10);
    Say(StringFormat("increaseSkill %d %d", tempering->treeIndex, tempering->indexInTree));
    ASSERT_EQ(tempering->GetLevel(), 1);
    StatPairList after;
    player->BuildDamageList(strike, after);
    const StatPair* was = before.Find(DamageType::Physical, false);
    const StatPair* now = after.Find(DamageType::Physical, false);
    ASSERT_TRUE(was && now);
    EXPECT_GT(now->a, was->a) << "the least blow";
    EXPECT_GT(now->b, was->b) << "the greatest blow";
}

// An emberwright's hearth ward is the rite's ward called by the fire: a level of one is a level of
// the other. The two were bought apart, each for its own points.
TEST_F(ShippedWorldSeams, TheHearthWardAndTheRitesWardAreOneSkill)
{
    ASSERT_NO_FATAL_FAILURE(Start("", "ClassEmberwright"));
    const SkillBase* hearth = player->skillList->FindSkillByName("SkillEmberwrightHearthWard");
    const SkillBase* ward = player->skillList->FindSkillByName("SkillWardenWard");
    ASSERT_TRUE(hearth && ward);
    ASSERT_EQ(ward->GetLevel(), 0);
    player->stats.Set(CharacterStat::SkillPointsLeft, 10);
    player->stats.Set(CharacterStat::Money, 1000);
    Say(StringFormat("increaseSkill %d %d", hearth->treeIndex, hearth->indexInTree));
    ASSERT_EQ(hearth->GetLevel(), 1);
    EXPECT_EQ(ward->GetLevel(), 1);
    Say(StringFormat("increaseSkill %d %d", ward->treeIndex, ward->indexInTree));
    EXPECT_EQ(hearth->GetLevel(), 2);
    EXPECT_EQ(player->stats.Get(CharacterStat::SkillPointsLeft), 10 - 2 - 3) << "each level bought once";
}

// Trophy upgrades are kept under the upgraded skill's own place: two of the hearth ward's (the
// flame tree's fourth skill) and one of the ward's give a new emberwright both wards at 3. Mended:
// the hearth ward's went into its own level stat, which no skill reads since the link.
TEST_F(ShippedWorldSeams, ANewEmberwrightsHearthWardUpgradesAreHerWardsLevels)
{
    ASSERT_NO_FATAL_FAILURE(Start("", "ClassEmberwright", {{CharacterStat::Skill4, 2}, {CharacterStat::Skill18, 1}}));
    const SkillBase* hearth = player->skillList->FindSkillByName("SkillEmberwrightHearthWard");
    const SkillBase* ward = player->skillList->FindSkillByName("SkillWardenWard");
    ASSERT_TRUE(hearth && ward);
    ASSERT_EQ(hearth->treeIndex * kSkillsPerTree + hearth->indexInTree + kFirstSkillStat, CharacterStat::Skill4);
    ASSERT_EQ(ward->GetSlotNumber(), CharacterStat::Skill18);
    EXPECT_EQ(hearth->GetLevel(), 3);
    EXPECT_EQ(ward->GetLevel(), 3);
}

// An outrider loosing a quick shot every six seconds keeps his focus from ebbing: each shot holds
// it for the class's eight seconds. The shots, earning nothing, let it ebb.
TEST_F(ShippedWorldSeams, AnOutridersQuickShotsHoldHisFocus)
{
    ASSERT_NO_FATAL_FAILURE(Start("", "ClassOutrider"));
    const SkillBase* shot = player->skillList->FindSkillByName("SkillOutriderQuickShot");
    ASSERT_NE(shot, nullptr);
    GoTo(At(2048.0f, 2048.0f, Wilds()));
    Actor* goblin = MonsterBeside("MonsterGoblinScout", 150.0f, 0.0f);
    ASSERT_NE(goblin, nullptr);
    goblin->health = goblin->maxHealth = 100000;
    const WorldPos here = player->position;
    for (int32_t side = 0; side < 8 && !player->CanSee(goblin); ++side) {
        float angle = static_cast<float>(side) * 0.785398f;
        goblin->SetPosition(here.Offset(Vector2{std::cos(angle), std::sin(angle)} * 150.0f));
    }
    ASSERT_TRUE(player->CanSee(goblin));
    int32_t ebbing = 0;
    for (int32_t shots = 0; shots < 8; ++shots) {
        goblin->stats.Set(CharacterStat::Movement, 0);
        Say(StringFormat("useSkill %d %d %d %d %f %f", shot->treeIndex, shot->indexInTree, goblin->entityNumber,
                         goblin->position.level, static_cast<double>(goblin->position.x),
                         static_cast<double>(goblin->position.y)));
        for (int32_t step = 0; step < 6 * kSeamsStepsPerSecond; ++step) {
            game->Update(1.0f / kSeamsStepsPerSecond);
            if (shots > 0 && player->stats.Get(CharacterStat::PowerRising) == 0)
                ++ebbing;
        }
    }
    EXPECT_EQ(ebbing, 0) << "steps the focus ebbed between shots";
    EXPECT_LT(goblin->health, goblin->maxHealth) << "the shots land";
}

// A goblin shaman mending a kinsman of his band draws two thirds of the venom out of him: the venom
// bites on at a third of its strength, while it bites a goblin of no band as hard as before. Nothing of a mend
// touched the venom.
TEST_F(ShippedWorldSeams, AShamansMendDrawsTheVenomOutOfHisKin)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    GoTo(At(2048.0f, 2048.0f, Wilds()));
    const DatabaseEntry* venom = database.FindEntryByName("StatusEffectVenom");
    Actor* mended = MonsterBeside("MonsterGoblinScout", 400.0f, 0.0f);
    Actor* left = MonsterBeside("MonsterGoblinScout", 400.0f, 100.0f);
    Actor* shaman = MonsterBeside("MonsterGoblinShaman", 450.0f, 50.0f);
    ASSERT_TRUE(venom && mended && left && shaman);
    // A band, as a quest's or a rival's is made.
    shaman->AddCompanion(mended, 10);
    auto* mend = static_cast<Skill*>(shaman->skillList->FindSkillByName("SkillMonsterMend"));
    ASSERT_NE(mend, nullptr);
    for (Actor* goblin : {mended, left}) {
        goblin->health = goblin->maxHealth / 2;
        // As the warden's venom arrow lays it.
        goblin->AddStatusEffect(venom, player, 1);
    }
    mend->Use(shaman, mended, SkillStage::Request, false);
    ASSERT_GT(mend->GetRemainingReuseTime(), 0.0f) << "the mend was refused";
    const int32_t mendedFrom = mended->health;
    const int32_t leftFrom = left->health;
    StepSeconds(6.0f);
    // The bite is the inflicter's, strengthened by the hero's passives, and both goblins heal a
    // little meanwhile: so the mended goblin loses at most half of what the other loses, and more
    // than nothing.
    const int32_t bitten = leftFrom - left->health;
    const int32_t mendedBitten = mendedFrom - mended->health;
    EXPECT_LE(2 * mendedBitten, bitten) << "the venom bit the mended goblin nearly as hard";
    EXPECT_GT(mendedBitten, 0) << "the venom is gone, not weakened";
}

// A creature of each family cries out in its family's voice at the first hurt the player does it,
// and not at the next; it cried out already as it sighted him. A renegade or a thief is a person,
// no goblin: it goes at the player in silence.
TEST_F(ShippedWorldSeams, ACreatureCriesOutAtAFoeItSightsAndAtItsFirstHurt)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    GoTo(At(2048.0f, 2048.0f, Wilds()));
    // The host names the sounds through the resource manager; they are made from their names alone.
    WorldHostResources sounds{*host, (folder.Path() / "User").string(), {"wav", "snd"}};
    player->health = player->maxHealth = 100000;
    // This world has no factions: it scripts how any two regard each other, here as the wild kinds
    // regard a player, so that every family's cries are heard. That the shipped factions make a
    // goblin a foe of the hero is the client's test of the goblin's cry reaching it.
    game->relationship = FactionSystem::kHostile;
    struct Row {
        const char* creature;
        const char* sighted;  // empty: no creature's cry at all
        const char* hurt;
    };
    const Row rows[] = {
        {"MonsterGoblinScout", "Sounds/Creatures/goblin_sight.wav", "Sounds/Creatures/goblin_hate.wav"},
        {"MonsterSkeleton", "Sounds/Creatures/undead_sight.wav", "Sounds/Creatures/undead_hate.wav"},
        {"MonsterWolf", "Sounds/Creatures/beast_sight.wav", "Sounds/Creatures/beast_hate.wav"},
        {"NpcRenegadeClassWarden", "", ""},
        {"NpcThief", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.creature);
        game->ClearSounds();
        Actor* creature = MonsterBeside(row.creature, 60.0f, 0.0f);
        ASSERT_NE(creature, nullptr);
        auto count = [&](const std::string& name) {
            int32_t heard = 0;
            for (const GameSoundRecord& sound : game->GetSounds()) {
                if (sound.entityNumber != creature->entityNumber || sound.sound < 0)
                    continue;
                const std::string& played = game->GetResourceNames()[static_cast<size_t>(sound.sound)];
                heard += name.empty() ? played.rfind("Sounds/Creatures/", 0) == 0 : played == name;
            }
            return heard;
        };
        const int32_t cries = *row.sighted ? 1 : 0;
        StepSeconds(1.0f);
        EXPECT_EQ(count(row.sighted), cries) << "the cry at a foe sighted";
        EXPECT_EQ(count(row.hurt), 0) << "no hurt cry before a hurt";
        int32_t dealt = 0;
        for (int tries = 0; tries < 50 && dealt <= 0; ++tries)
            dealt = ResolveAttack(player, creature, nullptr, true, 1.0f);
        ASSERT_GT(dealt, 0) << "the player's blow landed";
        ResolveAttack(player, creature, nullptr, true, 1.0f);
        EXPECT_EQ(count(row.hurt), cries) << "the cry at the first hurt, and not at the next";
        game->RemoveEntity(creature);
        delete creature;
    }
}

// A quest the whole world hears of, as it comes into being, is heralded to the player by sound
// as well as by its news.
TEST_F(ShippedWorldSeams, AQuestTheWorldHearsOfIsHeraldedBySound)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    // The host names the sound through the resource manager; it is made from its name alone.
    WorldHostResources sounds{*host, (folder.Path() / "User").string(), {"ogg"}};
    for (const char* record : {"QuestUniqueMonster", "QuestRenegade", "QuestSiege", "QuestThief",
                               "QuestTownTraps"}) {
        SCOPED_TRACE(record);
        const QuestDefinition* definition = gameData.FindQuestDefinition(database.FindEntryByName(record));
        ASSERT_NE(definition, nullptr);
        // The unique creature roams only the deep hollows, which a hero reaches later.
        player->stats.Set(CharacterStat::Level, definition->hasUniqueMonster ? 9 : kSeamsStartingLevel);
        game->ClearSounds();
        Quest* quest = nullptr;
        for (int32_t attempt = 0; attempt < 10 && !quest; ++attempt)
            quest = game->GetQuests().StartQuestFromDefinition(definition);
        ASSERT_NE(quest, nullptr);
        int32_t heralded = 0;
        for (const GameSoundRecord& sound : game->GetSounds())
            heralded += sound.entityNumber == player->entityNumber && sound.sound >= 0 &&
                        game->GetResourceNames()[static_cast<size_t>(sound.sound)] == "Sounds/Quests/announce.ogg";
        EXPECT_EQ(heralded, 1) << "heralded once";
    }
}

// A unique creature is sighted only on a level whose area lets unique creatures roam: the deep
// hollows, never the borderlands round the town, whatever the hero's level.
TEST_F(ShippedWorldSeams, AUniqueCreatureIsSightedOnlyWhereItsAreaLetsUniquesRoam)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    const QuestDefinition* definition = gameData.FindQuestDefinition(database.FindEntryByName("QuestUniqueMonster"));
    ASSERT_NE(definition, nullptr);
    int32_t sighted = 0;
    std::vector<std::string> misplaced;
    for (int32_t heroLevel = 1; heroLevel <= 16; ++heroLevel) {
        player->stats.Set(CharacterStat::Level, heroLevel);
        for (int32_t attempt = 0; attempt < 6; ++attempt) {
            Quest* quest = game->GetQuests().StartQuestFromDefinition(definition);
            if (!quest)
                continue;
            ++sighted;
            const Level* where = gWorld->GetLevel(quest->targetLevel);
            if (!where || !where->area || !where->area->uniqueMonstersAllowed)
                misplaced.push_back(where && where->area && where->area->record
                                        ? std::string(where->area->record->GetName())
                                        : "level " + std::to_string(quest->targetLevel));
            game->GetQuests().DeleteQuest(*quest);
        }
    }
    EXPECT_GT(sighted, 0) << "the unique creature is sighted somewhere in the adventure";
    EXPECT_EQ(misplaced.size(), 0u) << misplaced.size() << " of " << sighted << " sightings, the first in "
                                    << (misplaced.empty() ? "" : misplaced.front());
}

// The spy's fall sends the story on to the risen host, at hero levels 1 to 10, in four worlds: the
// host's kills count only on the level its words name, so it goes to a level where the world can
// spawn its dead. On any other the host could not rise at all, and the story would pass it by.
// While it stands its dead are drawn there more often, and less often again once it is gone.
TEST_F(ShippedWorldSeams, TheSpysFallSendsTheRisenHostWhereItsDeadWalk)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    GameQuests& quests = game->GetQuests();
    auto running = [&quests](const char* record) -> Quest* {
        for (const auto& quest : quests.GetList())
            if (quest && !quest->ended && quest->definition->GetEntry()->GetName() == record)
                return quest.get();
        return nullptr;
    };
    // Of a thousand creatures the level draws, how many are of the kind.
    auto share = [](int32_t level, const MonsterType* kind) {
        const Level* where = gWorld->GetLevel(level);
        int32_t drawn = 0;
        for (int32_t i = 0; i < 1000 && where && where->area; ++i)
            drawn += where->area->PickMonster() == kind ? 1 : 0;
        return drawn;
    };
    int32_t falls = 0;
    int32_t unfollowed = 0;
    int32_t unraised = 0;
    std::vector<std::string> stranded;
    for (uint32_t worldSeed : {11u, 12u, 13u, 14u}) {
        random.Seed(worldSeed);
        game->StartNewWorld(kSeamsStartingLevel, 1, 1, kSeamsRivals);
        game->Update(0.05f);
        for (int32_t heroLevel = 1; heroLevel <= 10; ++heroLevel) {
            SCOPED_TRACE("world " + std::to_string(worldSeed) + ", hero level " + std::to_string(heroLevel));
            player->stats.Set(CharacterStat::Level, heroLevel);
            if (!running("QuestStoryScout"))
                quests.StartQuestByName("QuestStoryScout");
            if (Quest* scout = running("QuestStoryScout")) {
                ASSERT_NE(player->AcceptQuest(scout->questId), nullptr);
                ASSERT_NE(scout->GetTargetEntity(), nullptr);
                Kill(*scout->GetTargetEntity(), player);
                StepSeconds(0.5f);
            }
            ++falls;
            if (Quest* risen = running("QuestStoryHost"); !risen) {
                ++unfollowed;
            } else if (!quests.CanMonsterAppear(risen->targetLevel, *risen->QuestBase::target)) {
                const Level* where = gWorld->GetLevel(risen->targetLevel);
                stranded.push_back(where && where->area && where->area->record
                                       ? std::string(where->area->record->GetName())
                                       : "level " + std::to_string(risen->targetLevel));
            }
            // While the host stands its dead rise more often on its level, and no longer once it is gone.
            Quest* risen = running("QuestStoryHost");
            const int32_t level = risen ? risen->targetLevel : -1;
            const MonsterType* dead = risen ? risen->QuestBase::target : nullptr;
            const int32_t standing = share(level, dead);
            // The next fall comes from a story not yet told.
            for (const auto& quest : quests.GetList())
                if (quest && quest->definition->questSolvedBit != -1)
                    quests.DeleteQuest(*quest);
            const int32_t gone = share(level, dead);
            unraised += risen && !(standing > gone + 100 && gone > 0) ? 1 : 0;
            for (const char* record : {"QuestStoryScout", "QuestStoryHost"})
                player->SetCharacterFlag(quests.GetSolvedBitBase() +
                                             gameData.FindQuestDefinition(database.FindEntryByName(record))->questSolvedBit,
                                         false);
        }
    }
    EXPECT_EQ(unfollowed, 0) << unfollowed << " of " << falls << " falls started no host";
    EXPECT_EQ(unraised, 0) << unraised << " of " << falls - unfollowed
                           << " hosts left their dead no more common while they stood, or no less once gone";
    EXPECT_EQ(stranded.size(), 0u) << stranded.size() << " of " << falls - unfollowed
                                   << " hosts went where none of their dead can spawn, the first to "
                                   << (stranded.empty() ? "" : stranded.front());
}

// The quest records' own options reach the player: a lesson is of the first level whoever takes it
// and names no level; the cinder urns lie in the barrows; a creature's errand is handed back to the
// creature, not to the warmaster who never takes it.
TEST_F(ShippedWorldSeams, TheQuestRecordsOptionsReachThePlayer)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    player->stats.Set(CharacterStat::Level, 6);
    int32_t barrow = -1;
    for (int32_t level = 0; level < gWorld->GetLevelCount(); ++level)
        if (const Level* record = gWorld->GetLevel(level);
            barrow == -1 && record->area && record->area->record && record->area->record->GetName() == "AreaBarrowMouth")
            barrow = level;
    ASSERT_NE(barrow, -1) << "the borderlands end at the barrows";
    struct Row {
        const char* record;
        std::function<void(const Quest&, const std::string&)> check;
    };
    const Row rows[] = {
        {"QuestTutorialArm",
         [](const Quest& quest, const std::string& text) {
             EXPECT_EQ(quest.level, 1);
             EXPECT_EQ(text.find("$$QuestLevel$$"), std::string::npos) << text;
         }},
        {"QuestStoryUrns", [&](const Quest& quest, const std::string&) { EXPECT_EQ(quest.targetLevel, barrow); }},
        {"QuestMonsterQuest",
         [&](const Quest& quest, const std::string& text) {
             EXPECT_NE(text.find("TalkToMonster"), std::string::npos) << text;
             EXPECT_EQ(text.find("TalkToNpcType"), std::string::npos) << text;
             const Entity* warmaster = game->GetTownNpc(NpcType::Warmaster);
             EXPECT_TRUE(warmaster && !quest.IsFor(*warmaster)) << "the town's warmaster takes the creature's errand";
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.record);
        const QuestDefinition* definition = gameData.FindQuestDefinition(database.FindEntryByName(row.record));
        ASSERT_NE(definition, nullptr);
        Quest* quest = nullptr;
        for (int32_t attempt = 0; attempt < 10 && !quest; ++attempt)
            quest = game->GetQuests().StartQuestFromDefinition(definition);
        ASSERT_NE(quest, nullptr);
        player->AcceptQuest(quest->questId);
        EntityQuest* held = nullptr;
        for (int32_t slot = 0; slot < Player::kQuestSlotCount && !held; ++slot)
            if (EntityQuest* copy = player->GetQuestSlot(slot); copy && !copy->IsEmpty() && copy->questId == quest->questId)
                held = copy;
        ASSERT_NE(held, nullptr);
        row.check(*quest, held->BuildText(player->stats.Get(CharacterStat::Level), game->GetGameClock(), "Ada"));
        player->AbandonQuest(quest->questId);
    }
}

// A passive that names a status effect strengthens that effect as its bearer lays it, and no
// other: the crafty goblin's venom lasts longer than a plain goblin's, his bleeding no longer.
// The effects laid took their power from no passive that named one.
TEST_F(ShippedWorldSeams, APassiveThatNamesAnEffectStrengthensThatEffectAlone)
{
    ASSERT_NO_FATAL_FAILURE(Start("SkillTestVenomCraft\n"
                                  "{\n"
                                  "    Type Skill\n"
                                  "    BasicSkill 1\n"
                                  "    Passive 1\n"
                                  "    EnhanceStatusEffect StatusEffectVenom\n"
                                  "    DynamicStatChangeTotalTime 4\n"
                                  "}\n"));
    GoTo(At(2048.0f, 2048.0f, Wilds()));
    Actor* crafty = MonsterBeside("MonsterGoblinScout", 400.0f, 0.0f);
    Actor* plain = MonsterBeside("MonsterGoblinScout", 400.0f, 100.0f);
    ASSERT_TRUE(crafty && plain);
    ASSERT_NE(crafty->LearnSkill(gameData.FindSkillDefinition("SkillTestVenomCraft")), nullptr);
    // Each effect on a victim of its own, where no other inflicter's effect joins it.
    auto lasts = [&](const char* record, Actor* source) {
        const DatabaseEntry* entry = database.FindEntryByName(record);
        EXPECT_NE(entry, nullptr) << record;
        Actor* victim = MonsterBeside("MonsterGoblinScout", 450.0f, 50.0f);
        if (!victim)
            return 0.0f;
        victim->AddStatusEffect(entry, source, 1);
        for (const auto& effect : victim->GetStatusEffects())
            if (effect->GetEntry() == entry && effect->source.GetAs<Actor>() == source)
                return effect->totalTime;
        ADD_FAILURE() << record << " was not laid";
        return 0.0f;
    };
    EXPECT_FLOAT_EQ(lasts("StatusEffectVenom", crafty), lasts("StatusEffectVenom", plain) + 4.0f);
    EXPECT_FLOAT_EQ(lasts("StatusEffectDeepWound", crafty), lasts("StatusEffectDeepWound", plain));
}

// A goblin caster weighs his skill before he may reach for it: the shaman's mend and the warlord's
// war cry are held back from his choice of skills until a check, some seconds on, arms it, and a
// check arms it often enough that it is armed within a few. He could reach for it at every step.
TEST_F(ShippedWorldSeams, AGoblinCasterWeighsHisSkillBeforeHeMayReachForIt)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    GoTo(At(2048.0f, 2048.0f, Wilds()));
    const struct {
        const char* monster;
        const char* skill;
    } casters[] = {{"MonsterGoblinShaman", "SkillMonsterMend"}, {"MonsterGoblinWarlord", "SkillMonsterWarCry"}};
    for (const auto& [monster, skill] : casters) {
        SCOPED_TRACE(skill);
        Actor* caster = MonsterBeside(monster, 450.0f, 50.0f);
        ASSERT_NE(caster, nullptr);
        auto* weighed = static_cast<Skill*>(caster->skillList->FindSkillByName(skill));
        ASSERT_NE(weighed, nullptr);
        const float check = weighed->definition->GetUseCheckTimeAtLevel(weighed->GetLevel());
        ASSERT_GT(check, 0.0f) << "never weighed";
        game->Update(1.0f / kSeamsStepsPerSecond);
        float waited = 1.0f / kSeamsStepsPerSecond;
        for (; waited < 30.0f && !weighed->armed; waited += 1.0f / kSeamsStepsPerSecond)
            game->Update(1.0f / kSeamsStepsPerSecond);
        EXPECT_TRUE(weighed->armed) << "never armed in 30 s";
        EXPECT_GE(waited, 0.9f * check) << "armed before the first check";
    }
}
