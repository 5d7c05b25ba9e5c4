// ShippedPlayTest -- the shipped game with its rivals, played by a client that joined through the datagram queue: a death's debt and soul stone by who killed, the stones kept by the world save, the tutorial's bargain done by a deal the player's covenant makes, an amount named again in an offer held to the giver's stock as one, the tutorial restarted and skipped, the tutorial played lesson by lesson to its end, its lessons dealt only between the first player and the game's own tutor, a rival's leader rising back on its adventure level, and a rival's adventures beyond the town, after a rest too.
#include "server/WorldSaveWorld.h"

#include "core/DatabaseEntry.h"
#include "core/FileSystem.h"
#include "covenants/ActorCovenant.h"
#include "covenants/PlayerCovenant.h"
#include "covenants/Recruit.h"
#include "entities/CombatSystem.h"
#include "entities/EntityQuest.h"
#include "entities/Inventory.h"
#include "entities/SoulStone.h"
#include "entities/StatusEffect.h"
#include "rules/RulesEnums.h"
#include "server/ServerCommands.h"
#include "server/quests/GameQuests.h"
#include "server/quests/Quest.h"
#include "support/LogLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr int32_t kShippedPlayRivals = 3;
// Two recruits besides the leader for each rival.
constexpr int32_t kShippedPlayStartingLevel = 4;
// The shipped "XpDebtPerDeath" and "SoulStoneXpReduction".
constexpr double kShippedPlayDebtShare = 0.1;
constexpr double kShippedPlayStoneShare = 0.5;
constexpr int32_t kShippedPlayStepsPerMinute = 20 * 60;

// The "ObjectType" line of a shipped model file, as the model loader reads it.
std::string ShippedPlayObjectType(std::string_view model)
{
    FileBuffer file = gFileSystem->LoadWholeFile(model);
    std::istringstream lines{std::string(file.Text())};
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string key;
        std::string value;
        if (words >> key >> value && key == "ObjectType")
            return value;
    }
    return {};
}

class ShippedPlay : public WorldSaveWorld {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LoadShippedRecords());
        RemakeGameWithRivals();
        StartSpawnSystem();
        spawn.GetLevelFiller().SetModelObjectTypeLookup(&ShippedPlayObjectType);
        ServerCommands::Register(host->GetClientCommands());
        host->SetUpServer(false, kShippedPlayStartingLevel, 1, 1, kShippedPlayRivals, "Ada");
        player = JoinWithCovenant(client, "Ember Hall", "Ada");
        ASSERT_NE(player, nullptr);
        ASSERT_NE(CovenantOf(player), nullptr);
        ASSERT_NE(Rival(0), nullptr);
    }

    ActorCovenant* Rival(int32_t i) const { return dynamic_cast<ActorCovenant*>(game->GetCovenant(i)); }

    // The player's client stands where the player stands and sends the line.
    void Say(const std::string& line)
    {
        SendUpdate(client, UpdateAt(player->position, {line}));
        Frame(0);
    }

    std::vector<SoulStone*> Stones() const
    {
        std::vector<SoulStone*> stones;
        for (int32_t number = 0; number < Game::kMaxEntities; ++number)
            if (auto* stone = dynamic_cast<SoulStone*>(game->GetEntity(number)))
                stones.push_back(stone);
        return stones;
    }

    int32_t CountTeleports() const
    {
        int32_t count = 0;
        for (int32_t number = 0; number < Game::kMaxEntities; ++number)
            if (const Entity* entity = game->GetEntity(number);
                entity && entity->modelName.find("teleport.mdl") != std::string::npos)
                ++count;
        return count;
    }

    // The world number of the first quest of the type in the game's list; -1 when none.
    int32_t FindQuestOfType(int32_t type) const
    {
        const auto& list = game->GetQuests().GetList();
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i] && list[i]->type == type)
                return static_cast<int32_t>(i);
        return -1;
    }

    // The tutorial's steps in the game's list.
    int32_t CountTutorialSteps() const
    {
        const auto& list = game->GetQuests().GetList();
        return static_cast<int32_t>(std::count_if(list.begin(), list.end(), [](const std::unique_ptr<Quest>& quest) {
            return quest && ((quest->type >= QuestType::TutorialEquipWeapon &&
                              quest->type <= QuestType::TutorialCovenantTrade) ||
                             quest->type == QuestType::TutorialGetQuest);
        }));
    }

    // The tutors in the entity table, a fading one too.
    int32_t CountTutors() const
    {
        int32_t count = 0;
        for (int32_t number = 0; number < Game::kMaxEntities; ++number)
            if (const Entity* entity = game->GetEntity(number); entity && entity->GetNpcType() == NpcType::Tutor)
                ++count;
        return count;
    }

    // The game's tutor, after a few frames for the step that places it.
    Entity* TutorOnceThere()
    {
        for (int32_t frame = 0; frame < 5 && !game->GetTutor(); ++frame)
            Frame(50);
        return game->GetTutor();
    }

    void StepSeconds(int32_t seconds)
    {
        for (int32_t step = 0; step < seconds * 20; ++step)
            game->Update(0.05f);
    }

    // Steps until the actor stands again, at most the minutes given: the teleport effects shown in
    // the step it rose, or -1 when it never rose.
    int32_t StepUntilRisen(const Actor& actor, int32_t minutes)
    {
        for (int32_t step = 0; step < minutes * kShippedPlayStepsPerMinute; ++step) {
            int32_t teleports = CountTeleports();
            game->Update(0.05f);
            if (!actor.IsDead())
                return CountTeleports() - teleports;
        }
        return -1;
    }
};

} // namespace

// Killed by nothing, by its own hand or by a creature of no covenant, the player owes a tenth of
// its level's experience and a stone holding half of that lies where it fell; killed by a
// rival's leader it owes nothing and leaves nothing. The stones are kept by the world save.
TEST_F(ShippedPlay, ADeathOutsideTheCovenantsFightsOwesDebtAndLeavesAStoneHoldingItsShare)
{
    Actor* goblin = spawn.SpawnMonster(gameData.FindMonsterType("MonsterGoblinScout"), 0, 1, 0, true);
    ASSERT_NE(goblin, nullptr);
    ASSERT_NE(game->AddEntity(goblin), -1);
    Entity* rivalLeader = Rival(0)->GetLeader();
    ASSERT_NE(rivalLeader, nullptr);
    struct Row {
        const char* killer;
        Entity* entity;
        bool owes;
    };
    std::vector<int32_t> amounts;
    for (const Row& row : {Row{"nothing", nullptr, true}, Row{"the player", player, true},
                           Row{"a goblin", goblin, true}, Row{"a rival's leader", rivalLeader, false}}) {
        player->Resurrect(false);
        ASSERT_FALSE(player->IsDead()) << row.killer;
        player->stats.Set(CharacterStat::XpDebt, 0);
        WorldPos fell = player->position;
        int32_t needed = player->stats.Get(CharacterStat::XpNeeded);
        ASSERT_GT(needed, 0);
        std::vector<SoulStone*> before = Stones();
        ApplyHit(player, row.entity, player->health + 1000, Direction::North, false, false, false, false, false, false);
        ASSERT_TRUE(player->IsDead()) << row.killer;
        int32_t debt = row.owes ? static_cast<int32_t>(std::ceil(needed * kShippedPlayDebtShare)) : 0;
        EXPECT_EQ(player->stats.Get(CharacterStat::XpDebt), debt) << row.killer;
        std::vector<SoulStone*> after = Stones();
        ASSERT_EQ(after.size(), before.size() + (row.owes ? 1u : 0u)) << row.killer;
        for (SoulStone* stone : after) {
            if (std::find(before.begin(), before.end(), stone) != before.end())
                continue;
            EXPECT_EQ(stone->GetAmount(), static_cast<int32_t>(std::floor(debt * kShippedPlayStoneShare))) << row.killer;
            EXPECT_EQ(stone->position.level, fell.level) << row.killer;
            EXPECT_FLOAT_EQ(stone->position.x, fell.x) << row.killer;
            EXPECT_FLOAT_EQ(stone->position.y, fell.y) << row.killer;
            EXPECT_EQ(stone->GetEntry()->GetName(), SoulStone::kRecordName);
            amounts.push_back(stone->GetAmount());
        }
    }
    ASSERT_EQ(amounts.size(), 3u);
    EXPECT_GT(amounts.front(), 0);

    ASSERT_TRUE(game->SaveWorld("Ada"));
    RemakeGameWithRivals();
    ASSERT_EQ(game->LoadWorld("Ada", kShippedPlayStartingLevel, kShippedPlayRivals), Game::WorldLoadResult::Loaded);
    std::vector<int32_t> kept;
    for (SoulStone* stone : Stones())
        kept.push_back(stone->GetAmount());
    EXPECT_EQ(kept, amounts) << "each stone comes back as a stone with what it holds";
    EXPECT_EQ(CountLinesHolding(debug, "World save"), 0);
}

// The bargain waits through a deal the rival turns down and through one the rival made and the
// player took; the gift the player's covenant offers and the rival takes completes it, turns it
// in and brings the tutorial's next step.
TEST_F(ShippedPlay, TheTutorialsBargainIsDoneByADealThePlayersCovenantMakes)
{
    game->GetQuests().StartQuest(database.FindEntryByName("QuestTutorialBargain"), nullptr, -1);
    int32_t bargain = FindQuestOfType(QuestType::TutorialCovenantTrade);
    ASSERT_NE(bargain, -1);
    ASSERT_TRUE(player->HasQuest(bargain)) << "the tutorial hands its steps to the player";
    player->stats.Set(CharacterStat::Money, 100);
    ActorCovenant* rival = Rival(0);
    PlayerCovenant* mine = CovenantOf(player);
    std::string r = std::to_string(rival->index);

    Say("offer 0 " + r + " 1 6 1000000");
    EXPECT_EQ(player->stats.Get(CharacterStat::Money), 100) << "a fortune asked of the rival is refused";
    EXPECT_TRUE(player->HasQuest(bargain));

    TradeOffer asked;
    asked.entries = {{1, TradeOfferKind::LeaderMoney, 5}};
    asked.itemsOnly = true;
    rival->SendOffer(*mine, asked);
    Say("acceptOffer 0 " + r + " 1 6 5");
    EXPECT_EQ(player->stats.Get(CharacterStat::Money), 95) << "the rival's own deal is carried out";
    EXPECT_TRUE(player->HasQuest(bargain)) << "but it is no bargain the player's covenant made";
    ASSERT_NE(game->GetQuests().GetQuest(bargain), nullptr);
    EXPECT_FALSE(game->GetQuests().GetQuest(bargain)->IsComplete());

    int32_t rivalMoney = rival->GetMoney();
    Say("offer 0 " + r + " 0 6 10");
    EXPECT_EQ(rival->GetMoney(), rivalMoney + 10) << "the rival takes the gift";
    EXPECT_FALSE(player->HasQuest(bargain)) << "the bargain is turned in";
    EXPECT_EQ(FindQuestOfType(QuestType::TutorialCovenantTrade), -1);
    int32_t next = FindQuestOfType(QuestType::TutorialInvestigateHouse);
    ASSERT_NE(next, -1) << "the tutorial's next step follows";
    EXPECT_TRUE(player->HasQuest(next));
}

// Gifts typed on the player's offer line: what the player's side names of a kind is held against
// its stock as one amount, so naming money, crystals, influence or a carried thing again makes
// nothing for either side; the whole stock named once or in parts still goes.
TEST_F(ShippedPlay, AnAmountNamedSeveralTimesIsHeldAgainstTheGiversStockAsOne)
{
    ActorCovenant* rival = Rival(0);
    PlayerCovenant* mine = CovenantOf(player);
    const ItemBase* carried = player->inventory->GetItem(InventoryGroupIndex::Bag1, 0);
    ASSERT_NE(carried, nullptr) << "a new character carries something";
    std::string item = " 0 7 " + std::to_string(TradeOfferEntry::PackItemPlace(InventoryGroupIndex::Bag1, 0));
    std::string hundreds;
    for (int i = 0; i < 32; ++i)
        hundreds += " 0 6 100";
    auto holdings = [&] {
        return std::vector<int32_t>{player->stats.Get(CharacterStat::Money), rival->GetMoney(),
                                    mine->statistics.Get(CovenantStat::Money),
                                    rival->statistics.Get(CovenantStat::Money), mine->GetTotalInfluence(),
                                    rival->GetTotalInfluence()};
    };
    // The entries, then the money and the crystals that move.
    const std::tuple<std::string, int32_t, int32_t> cases[] = {
        {" 0 6 60 0 6 60", 0, 0}, {hundreds, 0, 0},  {" 0 6 3200", 0, 0},     {" 0 8 60 0 8 60", 0, 0},
        {" 0 1 60 0 1 60", 0, 0}, {item + item, 0, 0}, {" 0 6 100", 100, 0}, {" 0 6 40 0 6 60 0 8 100", 100, 100}};
    for (const auto& [entries, money, crystals] : cases) {
        player->stats.Set(CharacterStat::Money, 100);
        mine->statistics.Set(CovenantStat::Money, 100);
        mine->statistics.Add(CovenantStat::InfluenceTransferred, 100 - mine->GetTotalInfluence());
        std::vector<int32_t> had = holdings();
        Say("offer 0 " + std::to_string(rival->index) + entries);
        EXPECT_EQ(holdings(), (std::vector<int32_t>{had[0] - money, had[1] + money, had[2] - crystals,
                                                    had[3] + crystals, had[4], had[5]}))
            << entries;
        EXPECT_EQ(player->inventory->GetItem(InventoryGroupIndex::Bag1, 0), carried) << entries;
    }
}

// The shipped tutorial played from the tutor's "Show me the way" to its end by its client, as a
// newcomer does: each lesson is not taken back before its acts (modes, targets and lines sent
// through the connection), is done by them, shows on the tutor's offers, is handed in there
// ("solveQuest", as the hand-in window sends it) with its news and pay, and brings the next; the
// bargain hands itself in by the deal; the last ends the tutorial and the tutor goes. Mended: the
// lessons went back to nobody, so the chain stalled after its first, and the house tour counted
// five of its six places.
TEST_F(ShippedPlay, TheTutorialIsPlayedLessonByLessonToItsEndEachHandedInAtTheTutor)
{
    using namespace QuestType;
    PlayerCovenant* mine = CovenantOf(player);
    const float cell = gameData.GetTuning().gridSize.x;
    // What the client does: beside the entity, in the mode with it as target, the line sent; no
    // entity is a line sent where the player stands.
    struct Act {
        const Entity* entity;
        int32_t mode;
        std::string line;
    };
    auto act = [&](const Act& a) {
        if (a.entity)
            player->SetPosition(a.entity->position.Offset(Vector2{cell, 0.0f}));
        NetClientUpdate update = UpdateAt(player->position);
        if (!a.line.empty())
            update.lines.push_back(a.line);
        update.interactionMode = a.mode;
        update.target = a.entity ? a.entity->entityNumber : -1;
        SendUpdate(client, update);
        Frame(50);
    };
    auto house = [&](std::string_view record) -> Entity* {
        for (int32_t number = 0; number < Game::kMaxEntities; ++number)
            if (Entity* entity = game->GetEntity(number); entity && entity->covenantIndex == mine->index &&
                                                          entity->GetEntry()->GetName() == record)
                return entity;
        return nullptr;
    };
    auto held = [&](int32_t type) {
        int32_t number = FindQuestOfType(type);
        return number != -1 && player->HasQuest(number) ? number : -1;
    };
    auto town = [&](int32_t type) { return dynamic_cast<Actor*>(game->GetTownNpc(type)); };
    ASSERT_NE(TutorOnceThere(), nullptr) << "a newcomer's town has its tutor";
    act({game->GetTutor(), 24, "RestartTutorial"});
    // The restart sends the tutor before it away and brings another; the first is let go.
    StepSeconds(6);
    ASSERT_EQ(CountTutors(), 1);
    // The work of the first quest giver that has some, once the world's first quests are out.
    Act work{nullptr, 0, ""};
    for (int32_t type = NpcType::Warmaster; type <= NpcType::Steward && !work.entity; ++type) {
        std::vector<int32_t> offered;
        town(type)->GetOfferedQuests(offered);
        if (!offered.empty())
            work = {town(type), 24, "acceptQuest " + std::to_string(offered.front())};
    }
    ASSERT_NE(work.entity, nullptr) << "no quest giver has work";
    player->stats.Set(CharacterStat::Money, 100);
    struct Lesson {
        const char* name;
        int32_t type;
        std::vector<Act> acts;
        int32_t next;
        bool handedInAtTheTutor = true;
    };
    const Lesson lessons[] = {
        {"Arm Yourself (the newcomer holds a weapon)", TutorialEquipWeapon, {}, TutorialGetQuest},
        {"Ask for Work", TutorialGetQuest, {work}, TutorialTalkToQuestGivers},
        {"Meet the Quest Givers", TutorialTalkToQuestGivers,
         {{town(NpcType::Warmaster), 24, ""}, {town(NpcType::Apothecary), 24, ""}, {town(NpcType::Steward), 24, ""}},
         TutorialTalkToVendors},
        {"Meet the Traders", TutorialTalkToVendors,
         {{town(NpcType::VendorBasic), 22, ""}, {town(NpcType::VendorWeapon), 22, ""},
          {town(NpcType::VendorArmor), 22, ""}, {town(NpcType::VendorGuard), 22, ""}, {town(NpcType::Gambler), 22, ""}},
         TutorialCovenantTrade},
        {"A First Bargain (a gift the rival takes)", TutorialCovenantTrade,
         {{nullptr, 0, "offer 0 " + std::to_string(Rival(0)->index) + " 0 6 10"}}, TutorialInvestigateHouse, false},
        {"Know Your House", TutorialInvestigateHouse,
         {{mine->GetHouseGate(), 14, ""}, {mine->GetHomeEntity(), 19, ""}, {mine->GetPedestal(0), 16, ""},
          {house(PlayerCovenant::kPlayerStashRecord), 10, ""}, {house(PlayerCovenant::kBookshelfRecord), 11, ""},
          {house(PlayerCovenant::kCovenantStashRecord), 10, ""}},
         -1},
    };
    for (const Lesson& lesson : lessons) {
        SCOPED_TRACE(lesson.name);
        int32_t number = held(lesson.type);
        ASSERT_NE(number, -1) << "the lesson is the player's";
        EXPECT_EQ(CountTutorialSteps(), 1) << "one lesson at a time";
        if (!player->IsQuestComplete(number)) {
            act({game->GetTutor(), 25, "solveQuest"});
            EXPECT_EQ(held(lesson.type), number) << "not taken back before it is done";
        }
        for (const Act& a : lesson.acts) {
            ASSERT_TRUE(a.entity || a.mode == 0) << "the town or the house lacks a place of the lesson";
            act(a);
        }
        if (lesson.handedInAtTheTutor) {
            ASSERT_TRUE(player->IsQuestComplete(number)) << "done by its acts";
            std::vector<int32_t> offered;
            dynamic_cast<Actor*>(game->GetTutor())->GetOfferedQuests(offered);
            EXPECT_NE(std::find(offered.begin(), offered.end(), number), offered.end()) << "the tutor's to take back";
            int32_t xp = player->stats.Get(CharacterStat::Xp);
            client.ReceiveAll();
            act({game->GetTutor(), 25, "solveQuest"});
            std::vector<std::string> lines = UpdateLines(client);
            auto news = [](const std::string& line) { return line.find("QuestSolved") != std::string::npos; };
            EXPECT_EQ(std::count_if(lines.begin(), lines.end(), news), 1) << "the news of it";
            EXPECT_GT(player->stats.Get(CharacterStat::Xp), xp) << "paid";
        }
        EXPECT_FALSE(player->HasQuest(number)) << "handed in";
        EXPECT_EQ(FindQuestOfType(lesson.type), -1);
        EXPECT_EQ(lesson.next == -1 || held(lesson.next) != -1, true) << "the next lesson follows";
    }
    EXPECT_EQ(CountTutorialSteps(), 0) << "the last lesson ends the chain";
    EXPECT_TRUE(player->GetCharacterFlag(CharacterFlag::kTutorialOver));
    EXPECT_EQ(game->GetTutor(), nullptr);
    EXPECT_EQ(CountTutors(), 1) << "the tutor fades out first";
    StepSeconds(6);
    EXPECT_EQ(CountTutors(), 0) << "then it is gone";
}

// Mended: a second client at the tutor took the first player's lesson and handed it in, and a
// tutor fading out after a skip took a done lesson back and began the next, one no tutor would
// take. Only the first player deals in lessons, and only with the game's own tutor.
TEST_F(ShippedPlay, OnlyTheFirstPlayerDealsInLessonsAndOnlyWithTheGamesOwnTutor)
{
    TestClient second(6393);
    Player* other = JoinWithCovenant(second, "Ash Hall", "Bea");
    ASSERT_NE(other, nullptr);
    const float cell = gameData.GetTuning().gridSize.x;
    // Beside the NPC, in the mode with it as target, the line sent; the sender's lines come back.
    auto at = [&](TestClient& from, Player* sender, const Entity* npc, int32_t mode, const std::string& line) {
        sender->SetPosition(npc->position.Offset(Vector2{cell, 0.0f}));
        client.ReceiveAll();
        second.ReceiveAll();
        NetClientUpdate update = UpdateAt(sender->position, {line});
        update.interactionMode = mode;
        update.target = npc->entityNumber;
        SendUpdate(from, update);
        Frame(0);
        return UpdateLines(from);
    };
    // "Show me the way": the first lesson, and a new tutor once the one before has gone.
    ASSERT_NE(TutorOnceThere(), nullptr);
    at(client, player, game->GetTutor(), 24, "RestartTutorial");
    StepSeconds(6);
    Entity* tutor = TutorOnceThere();
    ASSERT_NE(tutor, nullptr);
    int32_t lesson = FindQuestOfType(QuestType::TutorialEquipWeapon);
    ASSERT_NE(lesson, -1);
    ASSERT_TRUE(player->HasQuest(lesson));
    ASSERT_TRUE(player->IsQuestComplete(lesson)) << "the newcomer holds a weapon";
    struct Row {
        const char* what;
        bool fromFirst;
        int32_t mode;
        std::string line;
        bool refused;
        bool handedIn;
    };
    const Row rows[] = {
        {"the second client takes the lesson", false, 24, "acceptQuest " + std::to_string(lesson), true, false},
        // As a player once the first, who kept it, would.
        {"the second client hands in the lesson it holds", false, 25, "solveQuest", true, false},
        {"the first player hands it in", true, 25, "solveQuest", false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.line == "solveQuest" && !row.fromFirst) {
            EntityQuest* held = other->AcceptQuest(lesson);
            ASSERT_NE(held, nullptr);
            held->SetComplete();
        }
        std::vector<std::string> lines =
            at(row.fromFirst ? client : second, row.fromFirst ? player : other, tutor, row.mode, row.line);
        auto refusal = [](const std::string& line) {
            return line.find("$$TutorialFirstPlayerOnly$$") != std::string::npos;
        };
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(), refusal), row.refused ? 1 : 0);
        EXPECT_EQ(game->GetTutor(), tutor) << "the tutor stays";
        EXPECT_FALSE(player->GetCharacterFlag(CharacterFlag::kTutorialOver));
        EXPECT_EQ(player->HasQuest(lesson), !row.handedIn);
        EXPECT_EQ(FindQuestOfType(QuestType::TutorialEquipWeapon) == lesson, !row.handedIn);
        EXPECT_EQ(FindQuestOfType(QuestType::TutorialGetQuest) != -1, row.handedIn) << "the next lesson";
        if (row.line != "solveQuest") {
            EXPECT_FALSE(other->HasQuest(lesson)) << "not the second player's";
        }
    }

    // The next lesson done by its act, work taken from a quest giver, then the tutorial skipped.
    int32_t work = FindQuestOfType(QuestType::TutorialGetQuest);
    ASSERT_NE(work, -1);
    Actor* giver = nullptr;
    std::vector<int32_t> offered;
    for (int32_t type = NpcType::Warmaster; type <= NpcType::Steward && !giver; ++type)
        if (auto* town = dynamic_cast<Actor*>(game->GetTownNpc(type))) {
            town->GetOfferedQuests(offered);
            giver = offered.empty() ? nullptr : town;
        }
    ASSERT_NE(giver, nullptr) << "no quest giver has work";
    at(client, player, giver, 24, "acceptQuest " + std::to_string(offered.front()));
    ASSERT_TRUE(player->HasQuest(offered.front())) << "the work taken";
    Frame(50);
    ASSERT_TRUE(player->IsQuestComplete(work));
    Say("SkipTutorial");
    ASSERT_EQ(game->GetTutor(), nullptr);
    ASSERT_EQ(game->GetEntity(tutor->entityNumber), tutor) << "still fading out";
    dynamic_cast<Actor*>(tutor)->GetOfferedQuests(offered);
    EXPECT_TRUE(offered.empty()) << "a tutor on its way lists no lesson";
    at(client, player, tutor, 25, "solveQuest");
    EXPECT_TRUE(player->HasQuest(work)) << "not taken back there";
    EXPECT_EQ(FindQuestOfType(QuestType::TutorialTalkToQuestGivers), -1) << "no lesson after the tutorial's end";
}

// A rival's leader that falls while its covenant adventures rises at home and is taken back to
// a random point of its adventure level (picking one first when it has none), between two
// teleports; at home, or a companion rather than the leader, it stays where it rose.
TEST_F(ShippedPlay, ARivalsLeaderRisingWhileItsCovenantAdventuresGoesBackToItsAdventureLevel)
{
    ActorCovenant* rival = Rival(0);
    Actor* goblin = spawn.SpawnMonster(gameData.FindMonsterType("MonsterGoblinScout"), 0, 1, 0, true);
    ASSERT_NE(goblin, nullptr);
    ASSERT_NE(game->AddEntity(goblin), -1);
    Recruit* leader = nullptr;
    Recruit* companion = nullptr;
    for (int32_t slot = 0; slot < rival->GetRecruitSlots(); ++slot)
        if (Recruit* recruit = rival->GetRecruitRecord(slot); recruit && recruit->GetActor())
            (recruit->isHero ? leader : companion) = recruit;
    ASSERT_NE(leader, nullptr);
    ASSERT_NE(companion, nullptr);
    int32_t adventureLevel = gWorld->GetLevelCount() - 1;
    ASSERT_GT(adventureLevel, 0);
    struct Row {
        const char* what;
        int32_t activity;
        Recruit* recruit;
        int32_t level;
        bool goesBack;
    };
    for (const Row& row : {Row{"the leader adventuring", ActorCovenant::Adventuring, leader, adventureLevel, true},
                           Row{"the leader with no level yet", ActorCovenant::Adventuring, leader, -1, true},
                           Row{"the leader at home", ActorCovenant::Home, leader, adventureLevel, false},
                           Row{"a companion adventuring", ActorCovenant::Adventuring, companion, adventureLevel, false}}) {
        rival->activity = row.activity;
        row.recruit->assignedLevel = row.level;
        Actor* actor = row.recruit->GetActor();
        ASSERT_NE(actor, nullptr) << row.what;
        ApplyHit(actor, goblin, actor->health + 100000, Direction::North, false, false, false, false, false, false);
        ASSERT_TRUE(actor->IsDead()) << row.what;
        int32_t teleports = StepUntilRisen(*actor, 5);
        ASSERT_NE(teleports, -1) << row.what << " never rose";
        if (row.goesBack) {
            ASSERT_NE(row.recruit->assignedLevel, -1) << row.what;
            EXPECT_EQ(actor->position.level, row.recruit->assignedLevel) << row.what;
            EXPECT_EQ(teleports, 2) << row.what;
        } else {
            EXPECT_EQ(actor->position.level, rival->GetHomePosition().level) << row.what;
            EXPECT_EQ(teleports, 0) << row.what;
        }
    }
}

// Once the player has stepped out of the town, a rival's party adventures on a level of the
// world, never in the town where no monster lives: at its first going out and after a rest alike.
// Its leader is taken there, stays there while the adventure lasts, and is taken home after.
TEST_F(ShippedPlay, ARivalAdventuresBeyondTheTownAtFirstAndAfterARest)
{
    ActorCovenant* rival = Rival(0);
    Recruit* leader = nullptr;
    for (int32_t slot = 0; slot < rival->GetRecruitSlots(); ++slot)
        if (Recruit* recruit = rival->GetRecruitRecord(slot); recruit && recruit->isHero)
            leader = recruit;
    ASSERT_NE(leader, nullptr);
    Actor* actor = leader->GetActor();
    ASSERT_NE(actor, nullptr);
    // The rivals keep the peace, their diplomacy's clock stopped: no raid keeps the party home.
    for (int32_t i = 0; i < kShippedPlayRivals; ++i)
        Rival(i)->timerSet[ActorCovenant::RelationsTimer].running = 0;
    WorldPos town = player->position;
    player->position.level = 1;
    game->Update(0.05f);
    player->position = town;
    const int32_t home = rival->GetHomePosition().level;
    auto stepWhile = [this](int32_t minutes, const auto& condition) {
        for (int32_t step = 0; step < minutes * kShippedPlayStepsPerMinute && condition(); ++step)
            game->Update(0.05f);
    };
    for (int32_t adventure = 0; adventure < 2; ++adventure) {
        stepWhile(30, [&] { return rival->activity != ActorCovenant::Adventuring; });
        ASSERT_EQ(rival->activity, ActorCovenant::Adventuring) << "adventure " << adventure << " never began";
        const int32_t level = leader->assignedLevel;
        ASSERT_NE(level, home) << "adventure " << adventure << " is in the town";
        ASSERT_TRUE(game->IsKnownLevel(level)) << adventure;
        // There its leader roams at will; taken elsewhere, it heads back for the level's start.
        EXPECT_TRUE(rival->HasActiveAdventure()) << adventure;
        WorldPos destination;
        EXPECT_FALSE(rival->GetTravelDestination(destination)) << adventure;
        WorldPos there = actor->position;
        actor->Warp(town);
        EXPECT_TRUE(rival->GetTravelDestination(destination) && destination.level == level) << adventure;
        actor->Warp(there);
        int32_t offLevel = 0;
        stepWhile(20, [&] {
            if (rival->activity != ActorCovenant::Adventuring)
                return false;
            offLevel += actor->position.level != level ? 1 : 0;
            return true;
        });
        EXPECT_EQ(offLevel, 0) << "adventure " << adventure << ": the leader was not on level " << level;
        ASSERT_NE(rival->activity, ActorCovenant::Adventuring) << "adventure " << adventure << " never ended";
        EXPECT_EQ(actor->position.level, home) << "adventure " << adventure;
        EXPECT_FALSE(rival->HasActiveAdventure()) << adventure;
    }
}

// Restarting the tutorial begins its chain of steps anew from the first, never beside a step
// already running; skipping it sends the tutor away (faded out, then gone, and none comes back)
// and drops every recruit quest.
TEST_F(ShippedPlay, TheTutorialRestartsFromItsFirstStepAndASkipSendsTheTutorAwayWithTheRecruitQuests)
{
    game->GetQuests().StartQuest(database.FindEntryByName("QuestTutorialBargain"), nullptr, -1);
    ASSERT_NE(FindQuestOfType(QuestType::TutorialCovenantTrade), -1);
    for (int32_t round = 0; round < 2; ++round) {
        Say("RestartTutorial");
        int32_t first = FindQuestOfType(QuestType::TutorialEquipWeapon);
        ASSERT_NE(first, -1) << round;
        EXPECT_TRUE(player->HasQuest(first)) << round;
        EXPECT_EQ(CountTutorialSteps(), 1) << "one chain, at its first step, after restart " << round;
    }
    EXPECT_FALSE(player->GetCharacterFlag(CharacterFlag::kTutorialOver));
    ASSERT_NE(TutorOnceThere(), nullptr) << "a player in the tutorial has a tutor";
    auto hire = std::make_unique<Quest>(&game->GetQuests());
    hire->Setup(database.FindEntryByName("QuestRecruit"), 2, 91, 0, TimeStamp{});
    int32_t recruitQuest = game->GetQuests().AddQuest(std::move(hire));
    ASSERT_NE(game->GetQuests().GetQuest(recruitQuest), nullptr);

    Say("SkipTutorial");
    EXPECT_TRUE(player->GetCharacterFlag(CharacterFlag::kTutorialOver));
    EXPECT_EQ(game->GetTutor(), nullptr);
    EXPECT_EQ(game->GetQuests().GetQuest(recruitQuest), nullptr) << "a skipped tutorial takes the recruit quests";
    EXPECT_GE(CountTutors(), 1) << "the tutor fades out first";
    StepSeconds(6);
    EXPECT_EQ(CountTutors(), 0) << "then it is gone, and none comes back for a player past the tutorial";
    EXPECT_EQ(game->GetTutor(), nullptr);
}

// A war neither side wants ends as a third covenant bound by a pact to one side asks: the other
// side agrees to make peace and offers it, and peace is made when the first takes it (the player's
// covenant by its player's answer); the peace ends a raid between them. The side asked may be the
// player's covenant, which agrees by its player's answer and offers the peace itself. Mended: the
// agreed peace was offered to its own giver in the enemy's name and carried out by nobody, so no
// war ever ended.
TEST_F(ShippedPlay, AWarNeitherSideWantsEndsInThePeaceAThirdCovenantAsksFor)
{
    PlayerCovenant* mine = CovenantOf(player);
    struct Row {
        Covenant* side;
        Covenant* enemy;
        bool raided;
    };
    for (auto [side, enemy, raided] : {Row{Rival(0), Rival(1), false}, Row{Rival(0), Rival(1), true},
                                       Row{Rival(0), mine, false}, Row{mine, Rival(1), false}}) {
        std::string sides = std::to_string(side->index);
        game->AnnounceDiplomacy(Rival(2)->index, enemy->index, CovenantTreaty::NonAggressionPact, true);
        Rival(2)->SetRelation(enemy->index, 100.0f);
        game->AnnounceDiplomacy(side->index, enemy->index, CovenantTreaty::War, true);
        if (auto* raider = dynamic_cast<ActorCovenant*>(side); raider && raided)
            raider->StartRaid(enemy->index);
        side->SetRelation(enemy->index, 100.0f);
        enemy->SetRelation(side->index, 100.0f);
        TradeOffer demand;
        demand.type = TradeOfferType::Demand;
        demand.entries = {{1, TradeOfferKind::JointAction,
                           TradeOfferEntry::PackAgreement(TradeOfferAction::ProposePeace, enemy->index)}};
        Rival(2)->SendOffer(*side, demand);
        if (side == mine) {
            client.ReceiveAll();
            Frame(0);
            std::string asked = std::to_string(TradeOfferType::Demand) + " " + std::to_string(Rival(2)->index) +
                                " 1 " + std::to_string(TradeOfferKind::JointAction) + " " +
                                std::to_string(demand.entries.front().value);
            std::vector<std::string> heard = UpdateLines(client);
            EXPECT_EQ(std::count(heard.begin(), heard.end(), "offerToPlayer " + asked), 1);
            EXPECT_EQ(mine->GetTreatyState(enemy->index), CovenantTreaty::War) << "until the player answers";
            Say("acceptOffer " + asked);
        }
        if (enemy == mine) {
            client.ReceiveAll();
            Frame(0);
            std::vector<std::string> heard = UpdateLines(client);
            EXPECT_EQ(std::count(heard.begin(), heard.end(), "offerToPlayer 0 " + sides + " 2 2 0"), 1);
            EXPECT_EQ(mine->GetTreatyState(side->index), CovenantTreaty::War) << "until the player answers";
            Say("acceptOffer 0 " + sides + " 2 2 0");
        }
        EXPECT_EQ(side->GetTreatyState(enemy->index), CovenantTreaty::Peace) << enemy->index << raided;
        EXPECT_EQ(enemy->GetTreatyState(side->index), CovenantTreaty::Peace) << enemy->index << raided;
        EXPECT_EQ(side->targetCovenant, -1) << enemy->index << raided;
    }
}

// Every covenant's influence comes from its members' experience by one rule, the player's too, and
// no gain lifts it past "MaxInfluence", a deal's neither. Mended: the player's covenant earned
// nothing from experience, and a deal added past the cap.
TEST_F(ShippedPlay, EveryCovenantsInfluenceComesFromItsMembersExperienceWithinTheCap)
{
    PlayerCovenant* mine = CovenantOf(player);
    ActorCovenant* rival = Rival(0);
    const GameSystemTuning& tuning = gameData.GetTuning();
    struct Row {
        Covenant* covenant;
        Entity* member;
        int32_t kind;
        float mult;
        int32_t counter;
    };
    const float combat = tuning.influenceMultCombatXp;
    for (const Row& row : {Row{mine, player, 0, combat, CovenantStat::InfluenceAdventure},
                           Row{mine, player, ExperienceKind::kSecret, tuning.influenceMultSecretXp,
                               CovenantStat::InfluenceWorld},
                           Row{rival, rival->GetLeader(), 0, combat, CovenantStat::InfluenceAdventure}}) {
        auto* member = dynamic_cast<Sentient*>(row.member);
        ASSERT_NE(member, nullptr);
        int32_t level = member->stats.Get(CharacterStat::Level);
        int32_t before = row.covenant->statistics.Get(row.counter);
        int32_t xp = member->GainExperience(level, row.kind, 1.0f);
        double gain = std::floor(100.0 * std::pow(tuning.hardGoalEachLevel, level - 1) * xp * row.mult);
        auto expected = static_cast<int32_t>(
            std::floor(gain * row.covenant->GetFloatStat(Covenant::kInfluenceExperienceMultiplier)));
        EXPECT_GT(expected, 0);
        EXPECT_EQ(row.covenant->statistics.Get(row.counter) - before, expected)
            << row.covenant->index << " " << row.kind;
    }

    for (int32_t stat = CovenantStat::InfluenceAdventure; stat < CovenantStat::InfluenceTransferred; ++stat)
        mine->statistics.Set(stat, 0);
    mine->statistics.Set(CovenantStat::InfluenceTransferred, tuning.maxInfluence - 10);
    rival->statistics.Set(CovenantStat::InfluenceTransferred, 1000);
    TradeOffer gift;
    gift.type = TradeOfferType::Gift;
    gift.entries = {{0, TradeOfferKind::Influence, 500}};
    rival->SendOffer(*mine, gift);
    Say("acceptOffer 2 " + std::to_string(rival->index) + " 0 1 500");
    EXPECT_EQ(rival->statistics.Get(CovenantStat::InfluenceTransferred), 500) << "the deal was carried out";
    EXPECT_EQ(mine->GetTotalInfluence(), tuning.maxInfluence);
    // A giver over the cap (a lower cap than it gained under) gives exactly what it gives.
    rival->statistics.Set(CovenantStat::InfluenceAdventure, tuning.maxInfluence + 1000);
    mine->statistics.Set(CovenantStat::InfluenceTransferred, 0);
    rival->SendOffer(*mine, gift);
    Say("acceptOffer 2 " + std::to_string(rival->index) + " 0 1 500");
    EXPECT_EQ(rival->statistics.Get(CovenantStat::InfluenceTransferred), 0) << "the giver over the cap";
}

// A rival that destroys another opens the fallen's reward chest for itself: its finds are stored
// with its goods, or sold into its money (its leader's purse) where no cell takes them; no chest
// is laid in the world.
TEST_F(ShippedPlay, ARivalThatDestroysAnotherTakesItsRewardChestsItems)
{
    ActorCovenant* victor = Rival(0);
    ActorCovenant* fallen = Rival(1);
    auto* leader = dynamic_cast<Sentient*>(victor->GetLeader());
    ASSERT_NE(leader, nullptr);
    auto held = [victor, leader] {
        int32_t goods = 0;
        for (int32_t slot = 0; slot < ActorCovenant::kGoodsSlots; ++slot)
            goods += victor->GetStoredItem(ActorCovenant::kGoodsBag, slot) ? 1 : 0;
        return std::make_pair(goods, leader->stats.Get(CharacterStat::Money));
    };
    const auto before = held();
    const int32_t entities = game->CountEntities();
    game->OnCovenantDestroyed(*fallen, victor);
    const auto after = held();
    EXPECT_TRUE(after.first > before.first || after.second > before.second)
        << "goods " << before.first << " -> " << after.first << ", money " << before.second << " -> " << after.second;
    EXPECT_EQ(game->CountEntities(), entities) << "the chest stays out of the world";
}

// A save made in the middle of a fight: the wild monsters the player fought come back where they
// stood, of their kind, level and rarity, with the health the fight left them; one killed lies
// there again as a corpse. A quest's own figure is left to its quest, which makes it again.
TEST_F(ShippedPlay, MonstersInAFightComeBackWithTheirHealthAfterAResume)
{
    struct Foe {
        std::string type;
        int32_t level;
        int32_t rarity;
        int32_t health;
        int32_t maxHealth;
        bool dead;
        int32_t cellX;
        int32_t cellY;
        int32_t levelIndex;
        std::vector<std::string> enhancements;
        bool operator<(const Foe& other) const
        {
            return std::tie(type, rarity, health) < std::tie(other.type, other.rarity, other.health);
        }
        bool operator==(const Foe& other) const
        {
            return std::tie(type, level, rarity, health, maxHealth, dead, cellX, cellY, levelIndex, enhancements) ==
                   std::tie(other.type, other.level, other.rarity, other.health, other.maxHealth, other.dead,
                            other.cellX, other.cellY, other.levelIndex, other.enhancements);
        }
    };
    auto foes = [this] {
        std::vector<Foe> found;
        for (int32_t number = 0; number < Game::kMaxEntities; ++number) {
            const auto* actor = dynamic_cast<const Actor*>(game->GetEntity(number));
            if (!actor || actor->covenantIndex >= 0 || game->IsTownNpc(*actor) || !actor->GetMonsterType() ||
                actor->questFigure || actor->npc)
                continue;
            found.push_back({std::string(actor->GetMonsterType()->GetEntry()->GetName()),
                             actor->stats.Get(CharacterStat::Level), actor->monsterRarity, actor->health,
                             actor->maxHealth, actor->IsDead(), static_cast<int32_t>(actor->position.x / 40.0f),
                             static_cast<int32_t>(actor->position.y / 40.0f), actor->position.level, {}});
            for (const auto& effect : actor->GetStatusEffects())
                if (effect->GetEntry() && effect->GetEntry()->GetType() == DatabaseEntryType::MonsterEnhancement)
                    found.back().enhancements.emplace_back(effect->GetEntry()->GetName());
            std::sort(found.back().enhancements.begin(), found.back().enhancements.end());
        }
        std::sort(found.begin(), found.end());
        return found;
    };
    ASSERT_TRUE(foes().empty()) << "the town holds no wild monster to begin with";
    struct Row {
        const char* type;
        int32_t rarity;
        int32_t level;
        int32_t wound;
    };
    int32_t placed = 0;
    // A rare one carries the enhancements its rarity drew: they are what it comes back with.
    for (const Row& row : {Row{"MonsterGoblinScout", MonsterRarity::Normal, 3, 5},
                           Row{"MonsterGoblinShaman", MonsterRarity::Normal, 4, 3},
                           Row{"MonsterGoblinScout", MonsterRarity::Rare, 5, 9},
                           Row{"MonsterGoblinRaider", MonsterRarity::Normal, 5, 100000}}) {
        Actor* foe = spawn.SpawnMonster(gameData.FindMonsterType(row.type), row.rarity, row.level, 0,
                                        row.rarity == MonsterRarity::Normal);
        ASSERT_NE(foe, nullptr) << row.type;
        WorldPos near = player->position;
        near.x += 120.0f * static_cast<float>(++placed);
        foe = spawn.PlaceSpawnedMonster(foe, near);
        ASSERT_NE(foe, nullptr) << row.type;
        ASSERT_GT(foe->maxHealth, row.wound == 100000 ? 0 : row.wound) << row.type;
        ApplyHit(foe, player, row.wound, Direction::North, false, false, false, false, false, false);
        foe->AddHate(player, 1.0f, 0);
    }
    std::vector<Foe> fought = foes();
    ASSERT_EQ(fought.size(), 4u);
    ASSERT_EQ(std::count_if(fought.begin(), fought.end(), [](const Foe& foe) { return foe.dead; }), 1);
    ASSERT_TRUE(std::any_of(fought.begin(), fought.end(), [](const Foe& foe) { return foe.enhancements.size() > 1; }))
        << "the rare one drew enhancements beside its rarity's";

    ASSERT_TRUE(game->SaveWorld("Ada"));
    RemakeGameWithRivals();
    ASSERT_EQ(game->LoadWorld("Ada", kShippedPlayStartingLevel, kShippedPlayRivals), Game::WorldLoadResult::Loaded);
    EXPECT_EQ(foes(), fought) << "each foe where it stood, with the health the fight left it";
    EXPECT_EQ(CountLinesHolding(debug, "World save"), 0);
}

// A creature another raised in a fight is no creature of its level: left out of the save, it does
// not come back as a wild one that would rise again wherever it last stood once killed.
TEST_F(ShippedPlay, ARaisedCreatureIsNotKeptAsAWildOneByTheSave)
{
    auto count = [this](std::string_view type) {
        int32_t found = 0;
        for (int32_t number = 0; number < Game::kMaxEntities; ++number) {
            const auto* actor = dynamic_cast<const Actor*>(game->GetEntity(number));
            found += actor && actor->GetMonsterType() && actor->GetMonsterType()->GetEntry() &&
                     actor->GetMonsterType()->GetEntry()->GetName() == type;
        }
        return found;
    };
    float step = 0.0f;
    for (const char* type : {"MonsterGoblinScout", "MonsterSkeleton"}) {
        Actor* foe = spawn.SpawnMonster(gameData.FindMonsterType(type), MonsterRarity::Normal, 3, 0, true);
        ASSERT_NE(foe, nullptr) << type;
        WorldPos near = player->position;
        near.x += (step += 120.0f);
        foe = spawn.PlaceSpawnedMonster(foe, near);
        ASSERT_NE(foe, nullptr) << type;
        // As a summoning skill marks what it raised.
        foe->summoned = std::string_view(type) == "MonsterSkeleton";
    }
    ASSERT_EQ(count("MonsterSkeleton"), 1);
    ASSERT_TRUE(game->SaveWorld("Ada"));
    RemakeGameWithRivals();
    ASSERT_EQ(game->LoadWorld("Ada", kShippedPlayStartingLevel, kShippedPlayRivals), Game::WorldLoadResult::Loaded);
    EXPECT_EQ(count("MonsterGoblinScout"), 1) << "the wild one comes back";
    EXPECT_EQ(count("MonsterSkeleton"), 0) << "the raised one is not made again as a wild one";
}
