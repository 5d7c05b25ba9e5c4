// InGameHandlersTest -- the running game's requests about NPCs, the party, quests and diplomacy with their exact lines and refusals, the local selections, the quests an NPC offers and the skill-level tool.
#include "client/CovenantClient.h"
#include "client/InGameHandlers.h"
#include "client/PlayerClientWorld.h"
#include "client/PlayerCovenantClient.h"
#include "client/RecruitClient.h"
#include "core/UserVarSystem.h"
#include "covenants/PlayerCovenant.h"
#include "covenants/PlayerHouseRecords.h"
#include "entities/Actor.h"
#include "server/quests/Quest.h"

#include <climits>

namespace {

// Each test starts with a world the client has already joined. The helpers spawn host entities
// next to the player and run command lines, collecting whatever lines those commands queue for the
// host.
class InGameHandlersRequests : public PlayerClientWorld {
protected:
    void SetUp() override
    {
        // The world must exist before Join, because Join connects the client to it.
        StartWorldOnly();
        Join();
    }

    // A host entity beside the player, mirrored by the client.
    EntityClient* MirroredNeighbour(float dx)
    {
        // The neighbour is spawned dx units to the side of the host's player, on the same level,
        // so the player's updates cover it.
        Entity* neighbour = Spawn<Entity>(hostPlayer->position.x + dx, hostPlayer->position.y, hostPlayer->position.level);
        // Two frames are needed. Each frame receives before the host's frame sends, so an entity
        // reported in one frame reaches the client only in the next.
        ClientFrame(50);
        ClientFrame(50);
        // This is null if the client never mirrored the entity, so callers assert on it before
        // use.
        return gameClient->GetEntity(neighbour->entityNumber);
    }

    // The lines the commands queued, in order; the queue is emptied.
    std::vector<std::string> Run(std::initializer_list<const char*> lines)
    {
        // Every line must be accepted as a command. A failure prints the line that was refused.
        for (const char* line : lines)
            EXPECT_TRUE(ExecuteCommandLine(line)) << line;
        // The queue is copied before the frame because the frame's send takes the queued lines.
        std::vector<std::string> queued(app->GetQueuedLines().begin(), app->GetQueuedLines().end());
        // The elapsed time is zero, so the frame sends the queue without moving the host's clock.
        ClientFrame(0);
        return queued;
    }

    using Lines = std::vector<std::string>;
};

// All five NPC requests queue nothing until the selection is marked as an NPC. After that, each
// request names the selected entity's number.
TEST_F(InGameHandlersRequests, RequestsAboutTheSelectedNpcNameIt)
{
    EntityClient* npc = MirroredNeighbour(40.0f);
    ASSERT_NE(npc, nullptr);
    const char* npcLines[] = {"npcRecruit 1", "npcDirectRemove", "npcRescue", "npcDelivery", "npcEscort"};
    // No selection, then a selection that is no NPC: nothing.
    for (const char* line : npcLines)
        EXPECT_TRUE(Run({line}).empty()) << line;
    player->SetTarget(npc, false);
    for (const char* line : npcLines)
        EXPECT_TRUE(Run({line}).empty()) << line;
    // Only the client's mirror is marked as an NPC; the host entity stays as it was spawned.
    npc->isNpc = true;
    std::string n = std::to_string(npc->entityNumber);
    // For example, entity number 12 gives "recruit 12 1" and then "recruit 12 0", each argument
    // passed through as written.
    EXPECT_EQ(Run({"npcRecruit 1", "npcRecruit 0"}), (Lines{"recruit " + n + " 1", "recruit " + n + " 0"}));
    EXPECT_EQ(Run({"npcDirectRemove", "npcRescue", "npcDelivery", "npcEscort"}),
              (Lines{"removeNpc " + n, "rescue " + n, "delivery " + n, "escort " + n}));
}

TEST_F(InGameHandlersRequests, PartyRequestsNameTheMemberAtThatPlace)
{
    // With an empty party, even place 0 names no one, so nothing is queued.
    EXPECT_TRUE(Run({"npcRemove 0", "clientForceFood 0", "clientForcePotion 0"}).empty());
    player->party = {700, 701};
    // With the party {700, 701}, places 1, 0 and 1 name 701, 700 and 701, and each request's
    // prefix is changed to the host's word.
    EXPECT_EQ(Run({"npcRemove 1", "clientForceFood 0", "clientForcePotion 1"}),
              (Lines{"removeNpc 701", "forceFood 700", "forcePotion 701"}));
    // Place 2 is one past the end, -1 is below it, and 2147483647 is the largest int. None of them
    // reaches the queue.
    EXPECT_TRUE(Run({"npcRemove 2", "clientForceFood -1", "clientForcePotion 2147483647"}).empty());
}

TEST_F(InGameHandlersRequests, QuestLinesCarryWholeNumbersOnly)
{
    vars.SetStringByName("SelectedQuest", "4");
    vars.SetStringByName("QuestToDecline", "9");
    // Skipping takes SelectedQuest, so it queues 4 rather than the 9 that declining takes.
    EXPECT_EQ(Run({"ClientAcceptQuest", "ClientDeclineQuest", "ClientSkipQuest"}),
              (Lines{"acceptQuest 4", "declineQuest 9", "skipQuest 4"}));
    // Text that is no number would reach the host as quest 0.
    vars.SetStringByName("SelectedQuest", "abc");
    // An empty string is refused just like letters.
    vars.SetStringByName("QuestToDecline", "");
    EXPECT_TRUE(Run({"ClientAcceptQuest", "ClientDeclineQuest", "ClientSkipQuest"}).empty());
    // The whole text must be one number. Two numbers separated by a space are refused rather than
    // read as 4.
    vars.SetStringByName("SelectedQuest", "4 5");
    EXPECT_TRUE(Run({"ClientAcceptQuest"}).empty());
}

TEST_F(InGameHandlersRequests, SkippingAnEmptyOrUnknownQuestSlotAsksToSkipNone)
{
    vars.SetStringByName("QuestToSkip", "6");
    // Slot 6, slot 0 and the negative slot -3 all become "skipQuest -1" for this freshly joined
    // player, and none of them is refused.
    EXPECT_EQ(Run({"ClientSkipPlayerQuest"}), Lines{"skipQuest -1"});
    vars.SetStringByName("QuestToSkip", "0");
    EXPECT_EQ(Run({"ClientSkipPlayerQuest"}), Lines{"skipQuest -1"});
    vars.SetStringByName("QuestToSkip", "-3");
    EXPECT_EQ(Run({"ClientSkipPlayerQuest"}), Lines{"skipQuest -1"});
}

TEST_F(InGameHandlersRequests, DiplomacyNeedsACovenantTheClientKnows)
{
    // Before the client knows any covenant, neither a declaration of war nor a rumor is queued.
    EXPECT_TRUE(Run({"War", "startRumorClient 2"}).empty());
    gameClient->GetCovenant(0, true);
    gameClient->GetCovenant(1, true);
    gameClient->selectedCovenant = 1;
    // The rumor line carries the selected covenant first and the command's argument second:
    // selected covenant 1 with argument 2 gives "startRumor 1 2".
    EXPECT_EQ(Run({"War", "startRumorClient 2"}), (Lines{"declareWar 1", "startRumor 1 2"}));
    // A non-numeric rumor argument is refused even though the covenant is known.
    EXPECT_TRUE(Run({"startRumorClient high"}).empty());
    // Covenant 2 was never made known to the client, so both requests are dropped.
    gameClient->selectedCovenant = 2;
    EXPECT_TRUE(Run({"War", "startRumorClient 2"}).empty());
}

TEST_F(InGameHandlersRequests, AnAttributeNameGoesOnAsOneWord)
{
    EXPECT_EQ(Run({"ClientIncrementAttribute Strength"}), Lines{"IncAtrb Strength"});
    // A quoted name containing a space, or an empty quoted name, would not go on as a single word,
    // so nothing is queued.
    EXPECT_TRUE(Run({"ClientIncrementAttribute \"Strength 5\"", "ClientIncrementAttribute \"\""}).empty());
}

TEST_F(InGameHandlersRequests, LocalSelectionsChangeTheTargetAndQueueNothing)
{
    EntityClient* member = MirroredNeighbour(40.0f);
    ASSERT_NE(member, nullptr);
    // The party holds only the mirrored neighbour, so place 0 is the only valid one.
    player->party = {member->entityNumber};
    EXPECT_TRUE(Run({"selectPartyMember 0"}).empty());
    EXPECT_EQ(player->GetInteractionTarget(), member);
    // Places out of range leave the earlier selection in place.
    EXPECT_TRUE(Run({"selectPartyMember 1", "selectPartyMember -1"}).empty());
    EXPECT_EQ(player->GetInteractionTarget(), member);
    player->pendingSkill = 3;
    EXPECT_TRUE(Run({"selectPlayer"}).empty());
    // Selecting the player targets its body and drops the pending skill, marked as -1.
    EXPECT_EQ(player->GetInteractionTarget(), player->GetBody());
    EXPECT_EQ(player->pendingSkill, -1);
    // Already selected: nothing changes.
    player->pendingSkill = 3;
    // The player is already the target here, so the pending skill stays at 3.
    Run({"selectPlayer"});
    EXPECT_EQ(player->pendingSkill, 3);
}

TEST_F(InGameHandlersRequests, TheEquipmentScreenNeedsASelection)
{
    // This clears the selection, so the equipment screen has nothing to open on.
    player->SetTarget(nullptr, true);
    Run({"npcEquipment"});
    EXPECT_NE(player->interactionMode, InGameHandlers::kModeNpcEquipment);
    EntityClient* npc = MirroredNeighbour(40.0f);
    ASSERT_NE(npc, nullptr);
    npc->isNpc = true;
    player->SetTarget(npc, false);
    // Opening the screen only changes the local interaction mode and sends nothing to the host.
    EXPECT_TRUE(Run({"npcEquipment"}).empty());
    EXPECT_EQ(player->interactionMode, InGameHandlers::kModeNpcEquipment);
}

TEST_F(InGameHandlersRequests, NoQuestsAreOfferedWithoutALivingSelection)
{
    // The rows start out with three entries so the test can show that the call clears them rather
    // than appending to them.
    std::vector<ListEntry> rows(3);
    commands.CallInfoProc("getAvailableQuests", rows);
    EXPECT_TRUE(rows.empty());
    EntityClient* npc = MirroredNeighbour(40.0f);
    ASSERT_NE(npc, nullptr);
    // The offers mix a plausible index, a negative number and a very large number. None of them
    // matches a quest the client holds here.
    npc->questOffers = {0, 5, -1, 1500};
    player->SetTarget(npc, false);
    // The world holds no quests here: the numbers name none.
    commands.CallInfoProc("getAvailableQuests", rows);
    EXPECT_TRUE(rows.empty());
}

TEST(InGameHandlersSkillLevel, PointsPayACostThatGrowsByOneEachLevel)
{
    // The cost starts at the first argument and grows by one per level. With cost 1 and 10 points,
    // levels cost 1, 2, 3 and 4, a running total of 10, so the result is 4 levels. With 3 points,
    // 1 + 2 gives 2 levels.
    EXPECT_EQ(InGameHandlers::CalculateSkillLevel(1, 10), 4);
    EXPECT_EQ(InGameHandlers::CalculateSkillLevel(1, 3), 2);
    // A first level costing 5 cannot be bought with 4 points, so the result is 0; with 5 points it
    // is 1.
    EXPECT_EQ(InGameHandlers::CalculateSkillLevel(5, 4), 0);
    EXPECT_EQ(InGameHandlers::CalculateSkillLevel(5, 5), 1);
    // Negative points buy nothing.
    EXPECT_EQ(InGameHandlers::CalculateSkillLevel(3, -7), 0);
    // A negative cost would pay points back without end.
    EXPECT_EQ(InGameHandlers::CalculateSkillLevel(-1, 10), 0);
    // The smallest int as a cost is refused just like -1, even when the points are the largest
    // int.
    EXPECT_EQ(InGameHandlers::CalculateSkillLevel(INT_MIN, INT_MAX), 0);
    // A free first level, then 1, 2, 3...: the largest n with n(n-1)/2 <= points.
    EXPECT_EQ(InGameHandlers::CalculateSkillLevel(0, INT_MAX), 65536);
}

TEST_F(InGameHandlersRequests, TheSkillLevelToolPrintsToTheConsole)
{
    // A negative cost prints a level of 0 instead of being rejected.
    Run({"calculateSkillLevel 1 10", "calculateSkillLevel -5 100"});
    std::vector<std::string> lines = debug.GetConsoleLines();
    ASSERT_GE(lines.size(), 2u);
    // The two results are the last two console lines, in the order the commands ran.
    EXPECT_EQ(lines[lines.size() - 2], "Skill level = 4\n");
    EXPECT_EQ(lines.back(), "Skill level = 0\n");
}

} // namespace

// ---- Recruits of the player's covenant ------------------------------------------------------------------

namespace {

// A creature a recruit can be; an NPC, so that the player may select it as one.
constexpr const char* kInGameHandlersRecruitRecords = R"(
ClassHandlersRecruit
{
    Type Class
    BaseSpeed 140
    HealthPerVit 4
    StartVitality 10
}
ArchetypeHandlersRecruit
{
    Type MonsterArchetype
    FactionName "Recruits"
}
ActorHandlersRecruit
{
    Type Actor
    Class ClassHandlersRecruit
    Npc 1
}
MonsterHandlersRecruit
{
    Type MonsterType
    Archetype ArchetypeHandlersRecruit
    Definition ActorHandlersRecruit
    Name "$$MonsterHandlersRecruit$$"
    MinLevel 1
    MaxLevel 30
}
ObjectPedestal
{
    Type Object
}
)";

// Covenants are switched on with four recruit slots. The player is made with a client covenant
// mirror, and each test joins by itself so it can first fill the mirror from a saved block.
class InGameHandlersRecruits : public PlayerClientWorld {
protected:
    void SetUp() override
    {
        StartWorld("UsingCovenants 1\nMaxRecruits 4\nStartPosition 0.5 0.5\n",
                   std::string(kPlayerHouseRecords) + kInGameHandlersRecruitRecords);
        MakePlayer();
        // The fixture owns the mirror, and the player only points at it, so the mirror must
        // outlive the player's use of it.
        mirror = std::make_unique<PlayerCovenantClient>();
        player->SetCovenant(mirror.get());
    }

    // The character file's block with one recruit, in slot 2.
    MessageBuffer SavedBlock() const
    {
        MessageBuffer buffer;
        // There are four slots, as many as MaxRecruits in the tuning. Every slot except 2 is
        // written as an empty recruit.
        buffer.WriteInt(4);
        for (int32_t slot = 0; slot < 4; ++slot) {
            RecruitClient recruit;
            if (slot == 2) {
                recruit.definitionEntry = database.FindEntryByName("MonsterHandlersRecruit")->GetId();
                recruit.stats.Set(CharacterStat::Level, 5);
            }
            recruit.Write(buffer);
        }
        // The values after the recruits are written in the order ReadSaved reads them. The tests
        // here check only the recruit in slot 2.
        buffer.WriteInt(40);
        buffer.WriteInt(90);
        buffer.WriteInt(55);
        buffer.WriteString("Ember Hall");
        buffer.WriteInt(2);
        buffer.WriteInt(5);
        IntArray(PlayerCovenantClient::kTrackedValues).Write(buffer);
        IntArray(CovenantStat::kCount).Write(buffer);
        return buffer;
    }

    // The queue is copied without running a frame, so lines from several commands collect until
    // the test reads them.
    std::vector<std::string> Queued() const { return {app->GetQueuedLines().begin(), app->GetQueuedLines().end()}; }

    std::unique_ptr<PlayerCovenantClient> mirror;
};

TEST_F(InGameHandlersRecruits, InvitingAndKickingOutNameTheRecruitsSlot)
{
    MessageBuffer block = SavedBlock();
    ASSERT_TRUE(mirror->ReadSaved(block, PlayerClient::kFileVersion));
    Join();
    auto* covenant = dynamic_cast<PlayerCovenant*>(game->GetCovenant(hostPlayer->covenantIndex));
    ASSERT_NE(covenant, nullptr);
    // The host gives an actor to the recruit in slot 2 of the player's covenant.
    Actor* actor = covenant->GetRecruitActor(2, hostPlayer);
    ASSERT_NE(actor, nullptr);
    // Beside the player, so that the updates show it.
    actor->SetPosition(WorldPos{hostPlayer->position.level, hostPlayer->position.x + 40.0f, hostPlayer->position.y, true});
    for (int i = 0; i < 2; ++i)
        ClientFrame(50);
    // The mirror learns slot 2's entity number from the updates of the two frames.
    ASSERT_NE(mirror->GetRecruit(2), nullptr);
    EntityClient* recruit = gameClient->GetEntity(mirror->GetRecruit(2)->entityNumber);
    ASSERT_NE(recruit, nullptr);
    ASSERT_TRUE(recruit->isNpc);
    ExecuteCommandLine("npcDirectInvite");
    // With no selection, an invite queues nothing.
    EXPECT_TRUE(Queued().empty());
    player->SetTarget(recruit, false);
    ExecuteCommandLine("npcDirectInvite");
    ExecuteCommandLine("npcDirectKick");
    // Both requests carry slot 2, not the recruit's entity number.
    EXPECT_EQ(Queued(), (std::vector<std::string>{"invite 2", "kickout 2"}));
}

TEST_F(InGameHandlersRecruits, AnNpcThatIsNoRecruitIsNeitherInvitedNorKickedOut)
{
    Join();
    Entity* stranger = Spawn<Entity>(hostPlayer->position.x + 40.0f, hostPlayer->position.y, hostPlayer->position.level);
    for (int i = 0; i < 2; ++i)
        ClientFrame(50);
    EntityClient* npc = gameClient->GetEntity(stranger->entityNumber);
    ASSERT_NE(npc, nullptr);
    npc->isNpc = true;
    player->SetTarget(npc, false);
    ExecuteCommandLine("npcDirectInvite");
    ExecuteCommandLine("npcDirectKick");
    // Without a covenant mirror the player has no recruits, so even an invite queues nothing.
    player->SetCovenant(nullptr);
    ExecuteCommandLine("npcDirectInvite");
    EXPECT_TRUE(Queued().empty());
}

// Three rival covenants beside the player's: one eliminated, two allied with the player's.
TEST_F(InGameHandlersRecruits, CovenantCountsAndNamesFollowTheUpdate)
{
    Join();
    int32_t own = hostPlayer->covenantIndex;
    for (int32_t i = 0; i < 3; ++i) {
        auto covenant = std::make_unique<PlayerCovenant>();
        covenant->SetDefinitionByName("Human");
        covenant->name = "Rival " + std::to_string(i);
        covenant->eliminated = i == 1;
        // The rivals are appended after the covenants the world already holds, so their indices
        // follow the existing ones.
        game->AddCovenant(std::move(covenant));
    }
    int32_t count = game->GetCovenantCount();
    for (int32_t i = 0; i < count; ++i)
        if (i != own && game->GetCovenant(i)->name != "Rival 1")
            game->GetCovenant(i)->SetTreatyState(own, CovenantTreaty::Alliance);
    for (int32_t i = 0; i < 3; ++i)
        ClientFrame(50);
    // After three frames the client mirrors every covenant the host holds.
    ASSERT_EQ(gameClient->GetCovenantCount(), count);
    for (int32_t i = 0; i < count; ++i) {
        const CovenantClient* mirror = gameClient->GetCovenant(i, false);
        ASSERT_NE(mirror, nullptr);
        EXPECT_EQ(mirror->eliminated, game->GetCovenant(i)->eliminated) << i;
        // The treaty toward the player's covenant is compared only for the other covenants.
        if (i != own) {
            EXPECT_EQ(mirror->GetTreatyState(own), game->GetCovenant(i)->GetTreatyState(own)) << i;
        }
    }
    int32_t last = count - 1;
    EXPECT_EQ(gameClient->GetCovenantName(last), "Rival 2");
    EXPECT_EQ(gameClient->GetCovenantText(last), game->GetCovenant(last)->GetDisplayName());
    // An index one past the end, or -1, gives an empty name instead of failing.
    EXPECT_TRUE(gameClient->GetCovenantName(count).empty());
    EXPECT_TRUE(gameClient->GetCovenantName(-1).empty());
    // No world quest has been added, so no town attack or siege is open.
    EXPECT_FALSE(gameClient->HasOpenWorldEvent(QuestType::TownAttack));
    EXPECT_FALSE(gameClient->HasOpenWorldEvent(QuestType::Siege));
}

// ---- World quests ---------------------------------------------------------------------------------------

constexpr const char* kInGameHandlersQuests = R"(
QuestHandlersHunt
{
    Type Quest
    QuestType KillMonsters
    Count 3
}
QuestHandlersTown
{
    Type Quest
    QuestType TownAttack
    Count 3
}
QuestHandlersSiege
{
    Type Quest
    QuestType Siege
    HasWorldLevel 1
    MinCount 3
    MaxCount 3
}
)";

// The world holds three quest definitions: a hunt, a town attack and a siege. The client is joined
// before each test.
class InGameHandlersQuests : public PlayerClientWorld {
protected:
    void SetUp() override
    {
        StartWorldOnly("", kInGameHandlersQuests);
        Join();
    }

    // A world quest of the definition, as the host keeps them, in the next free entry.
    void AddWorldQuest(const char* name, uint32_t seed)
    {
        auto quest = std::make_unique<Quest>(nullptr);
        quest->Setup(database.FindEntryByName(name), 3, seed, 0, TimeStamp{});
        // Quests are appended, so the first one added is quest 0 and the second is quest 1.
        game->GetWorldQuests().push_back(std::move(quest));
    }
};

TEST_F(InGameHandlersQuests, AnNpcOffersTheWorldQuestsItNamesInItsOrder)
{
    AddWorldQuest("QuestHandlersHunt", 11);
    AddWorldQuest("QuestHandlersHunt", 12);
    Entity* giver = Spawn<Entity>(hostPlayer->position.x + 40.0f, hostPlayer->position.y, hostPlayer->position.level);
    // The giver is given health so that its mirror counts as alive.
    giver->maxHealth = 10;
    giver->health = 10;
    for (int i = 0; i < 2; ++i)
        ClientFrame(50);
    ASSERT_EQ(gameClient->GetQuestCount(), 2);
    EntityClient* npc = gameClient->GetEntity(giver->entityNumber);
    ASSERT_NE(npc, nullptr);
    ASSERT_TRUE(npc->IsAlive());
    // Only two quests exist, so 7 and -1 are passed over. The rows keep the offered order: quest 1
    // first, then quest 0, each value being the index as text.
    npc->questOffers = {1, 7, -1, 0};
    player->SetTarget(npc, false);
    std::vector<ListEntry> rows;
    commands.CallInfoProc("getAvailableQuests", rows);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].value, "1");
    EXPECT_EQ(rows[1].value, "0");
    EXPECT_FALSE(rows[0].name.empty());
    // A dead giver offers nothing.
    npc->health = 0;
    commands.CallInfoProc("getAvailableQuests", rows);
    EXPECT_TRUE(rows.empty());
}

TEST_F(InGameHandlersQuests, AnOpenTownAttackIsToldApartFromOtherQuests)
{
    AddWorldQuest("QuestHandlersHunt", 11);
    for (int i = 0; i < 2; ++i)
        ClientFrame(50);
    // A hunt alone opens neither kind of world event.
    EXPECT_FALSE(gameClient->HasOpenWorldEvent(QuestType::TownAttack));
    EXPECT_FALSE(gameClient->HasOpenWorldEvent(QuestType::Siege));
    AddWorldQuest("QuestHandlersTown", 12);
    for (int i = 0; i < 2; ++i)
        ClientFrame(50);
    ASSERT_EQ(gameClient->GetQuestCount(), 2);
    ASSERT_NE(gameClient->GetQuests()[1], nullptr);
    // The town attack is quest 1, and it alone makes an event open. No siege was added, so that
    // check stays false.
    EXPECT_TRUE(gameClient->HasOpenWorldEvent(QuestType::TownAttack));
    EXPECT_FALSE(gameClient->HasOpenWorldEvent(QuestType::Siege));
}

// The "[Here] " mark of a quest's title follows the level the player stands on, never the
// character's level: a hero of level 1 in town sees no mark on a quest aimed at level index 1.
TEST_F(InGameHandlersQuests, TheHereMarkFollowsTheLevelThePlayerStandsOnNotTheCharactersLevel)
{
    AddWorldQuest("QuestHandlersSiege", 13);
    Entity* giver = Spawn<Entity>(hostPlayer->position.x + 40.0f, hostPlayer->position.y, hostPlayer->position.level);
    giver->maxHealth = 10;
    giver->health = 10;
    for (int i = 0; i < 2; ++i)
        ClientFrame(50);
    EntityClient* npc = gameClient->GetEntity(giver->entityNumber);
    ASSERT_NE(npc, nullptr);
    npc->questOffers = {0};
    player->SetTarget(npc, false);
    struct Case {
        int32_t characterLevel;
        int32_t standingOn;
        bool marked;
    };
    // A row is marked exactly when the player stands on level 1. Character levels 1 and 3 both get
    // the mark there, and standing on levels 0 or 2 gets none.
    for (const Case& c : {Case{1, 0, false}, Case{1, 1, true}, Case{3, 1, true}, Case{1, 2, false}}) {
        player->stats.Set(CharacterStat::Level, c.characterLevel);
        player->position.level = c.standingOn;
        std::vector<ListEntry> rows;
        commands.CallInfoProc("getAvailableQuests", rows);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].name.starts_with("$$QuestTitlePlayerInQuestLevel$$"), c.marked)
            << "level " << c.characterLevel << " standing on " << c.standingOn << ": " << rows[0].name;
    }
    ASSERT_NE(gameClient->GetQuests()[0], nullptr);
    EXPECT_EQ(gameClient->GetQuests()[0]->targetLevel, 1) << "a siege is aimed at level index 1";
}

} // namespace
