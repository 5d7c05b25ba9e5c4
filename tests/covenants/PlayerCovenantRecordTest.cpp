// PlayerCovenantRecordTest -- the player covenant's record in its client's game update: exact bytes, read back in the client's order, the think-time flag and the recruit candidate the player's target makes.
#include "covenants/PlayerCovenantWorld.h"
#include "covenants/Recruit.h"
#include "entities/Inventory.h"

#include <gtest/gtest.h>

namespace {

// Each actor record here derives from ActorVillager, which sets Npc 1, and adds one more key; each
// MonsterType record wraps one of them. In the candidate test, only MonsterVillager and
// MonsterRecruiter are taken. A quest giver is refused when its NpcType is Steward but taken when
// it is Recruit.
constexpr const char* kCandidateRecords = R"(
ActorVillager
{
    Type Actor
    Base ActorTestBase
    Npc 1
}
ActorRescuee
{
    Type Actor
    Base ActorVillager
    CanBeRescued 1
}
ActorCourierTarget
{
    Type Actor
    Base ActorVillager
    CanReceiveDelivery 1
}
ActorEscortee
{
    Type Actor
    Base ActorVillager
    CanBeEscorted 1
}
ActorQuestGiver
{
    Type Actor
    Base ActorVillager
    GivesQuests 1
    NpcType Steward
}
ActorRecruiter
{
    Type Actor
    Base ActorVillager
    GivesQuests 1
    NpcType Recruit
}
MonsterVillager
{
    Type MonsterType
    Archetype ArchetypeTest
    Definition ActorVillager
}
MonsterRescuee
{
    Type MonsterType
    Archetype ArchetypeTest
    Definition ActorRescuee
}
MonsterCourierTarget
{
    Type MonsterType
    Archetype ArchetypeTest
    Definition ActorCourierTarget
}
MonsterEscortee
{
    Type MonsterType
    Archetype ArchetypeTest
    Definition ActorEscortee
}
MonsterQuestGiver
{
    Type MonsterType
    Archetype ArchetypeTest
    Definition ActorQuestGiver
}
MonsterRecruiter
{
    Type MonsterType
    Archetype ArchetypeTest
    Definition ActorRecruiter
}
)";

// The record as the client reads it, field by field; false when it is cut or runs on.
struct ClientCovenantPart {
    // The fields follow the order Read takes them off the wire. A field that Read never reaches
    // keeps its default.
    std::string name;
    int32_t homeLevel = 0;
    float homeX = 0.0f;
    float homeY = 0.0f;
    int32_t index = 0;
    // Read fills slots and entityNumbers in step, so entry i of each belongs to the same recruit.
    std::vector<int32_t> slots;
    std::vector<int32_t> entityNumbers;
    // This always holds four counters, in wire order. In the recruit test, two kWorldsLost and one
    // kWorldsWonAllied read back as {0, 2, 0, 1}.
    std::vector<int32_t> counters;
    int32_t maxNpcs = 0;
    int32_t maxLifestone = 0;
    int32_t money = 0;
    bool eliminated = false;
    bool beingRaided = false;
    bool thinking = false;
    bool raiding = false;
    int32_t target = 0;
    int32_t health = 0;
    int32_t maxHealth = 0;
    bool candidate = false;
    // This stays -1 when the candidate flag is false, because no recruit block is read then.
    int32_t candidateNumber = -1;

    // A recruit block: type, stat values, inventory, entity number, the values list with its
    // count, the word, the second list with its count.
    static bool ReadRecruit(MessageBuffer& buffer, int32_t& entityNumber)
    {
        // The type word is read and thrown away. Only the entity number and the fact that the
        // block parses matter to the tests.
        buffer.ReadInt();
        IntArray stats(RecruitBase::kStatCount);
        Inventory inventory;
        if (!stats.ReadValues(buffer) || !inventory.Read(buffer, false, 51))
            return false;
        entityNumber = buffer.ReadInt();
        // Each loop also stops at the first overrun. A huge count read from a cut buffer therefore
        // ends early instead of calling ReadInt count times.
        int32_t count = buffer.ReadInt();
        for (int32_t i = 0; i < count && !buffer.Overrun(); ++i)
            buffer.ReadInt();
        // The single unsigned word sits between the two counted lists and is skipped.
        buffer.ReadUInt();
        count = buffer.ReadInt();
        for (int32_t i = 0; i < count && !buffer.Overrun(); ++i)
            buffer.ReadInt();
        // Reads past the end are not checked one by one; the buffer's overrun state reports them
        // all at once here.
        return !buffer.Overrun();
    }

    bool Read(MessageBuffer& buffer)
    {
        name = buffer.ReadString();
        homeLevel = buffer.ReadInt();
        homeX = buffer.ReadFloat();
        homeY = buffer.ReadFloat();
        index = buffer.ReadInt();
        Inventory inventory;
        if (!inventory.Read(buffer, false, 51))
            return false;
        // The number of recruit entries comes first. Each entry is its slot word followed by a
        // full recruit block.
        int32_t count = buffer.ReadInt();
        for (int32_t i = 0; i < count && !buffer.Overrun(); ++i) {
            slots.push_back(buffer.ReadInt());
            int32_t number = -1;
            if (!ReadRecruit(buffer, number))
                return false;
            entityNumbers.push_back(number);
        }
        // The four counters come right after the last recruit, with no count of their own.
        for (int32_t i = 0; i < 4; ++i)
            counters.push_back(buffer.ReadInt());
        maxNpcs = buffer.ReadInt();
        maxLifestone = buffer.ReadInt();
        money = buffer.ReadInt();
        eliminated = buffer.ReadBool();
        beingRaided = buffer.ReadBool();
        thinking = buffer.ReadBool();
        raiding = buffer.ReadBool();
        target = buffer.ReadInt();
        health = buffer.ReadInt();
        maxHealth = buffer.ReadInt();
        candidate = buffer.ReadBool();
        // The candidate's recruit block is present only when the flag before it is true.
        if (candidate && !ReadRecruit(buffer, candidateNumber))
            return false;
        // This fails on trailing bytes as well as on a short buffer. Either fault means the
        // writer's layout and this reader's disagree.
        return !buffer.Overrun() && buffer.GetReadPos() == buffer.Size();
    }
};

} // namespace

class PlayerCovenantRecord : public PlayerCovenantWorld {
protected:
    PlayerCovenantRecord() : PlayerCovenantWorld(kCandidateRecords) {}

    // The same buffer is written and then read. The read position is rewound to 0 so that Read
    // starts at the name.
    static MessageBuffer Update(PlayerCovenant& covenant)
    {
        MessageBuffer buffer;
        covenant.WriteUpdate(buffer);
        buffer.SetReadPos(0);
        return buffer;
    }

    // An actor of the monster type the player targets.
    Actor* Targeted(Player& player, const char* type)
    {
        // The actor is spawned at level 3 and its stats are recalculated before the player selects
        // it. This gives the covenant's next Update a fully set-up target to judge.
        Actor* actor = SpawnActor(type, 3, 150.0f, 100.0f);
        actor->RecalculateStats(true);
        player.SetSelectedTarget(actor);
        return actor;
    }
};

// The bytes are built by hand. This pins both the order and the width of every field, which a
// round trip through ClientCovenantPart could not do on its own.
TEST_F(PlayerCovenantRecord, ANewCovenantWithoutAHouseSendsTheseBytes)
{
    PlayerCovenant& covenant = AddPlayerCovenant();
    MessageBuffer expected;
    expected.WriteString("Human");
    expected.WriteInt(-1);
    expected.WriteFloat(0.0f);
    expected.WriteFloat(0.0f);
    expected.WriteInt(covenant.index);
    covenant.inventory->Write(expected, false);
    // These sixteen words are, in order: recruit count 0, the four counters, maxNpcs 4,
    // maxLifestone 100, money 0, the flags eliminated, beingRaided, thinking and raiding, target
    // -1, health 0, maxHealth 0, and the candidate flag. Each flag is given as an int word of 0.
    for (int32_t word : {0, 0, 0, 0, 0, 4, 100, 0, 0, 0, 0, 0, -1, 0, 0, 0})
        expected.WriteInt(word);
    MessageBuffer written = Update(covenant);
    ASSERT_EQ(written.Size(), expected.Size());
    EXPECT_EQ(std::vector<uint8_t>(written.Data(), written.Data() + written.Size()),
              std::vector<uint8_t>(expected.Data(), expected.Data() + expected.Size()));
}

TEST_F(PlayerCovenantRecord, RecruitsInSlotsZeroAndThreeReadBackInTheClientsOrder)
{
    PlayerCovenant& covenant = AddPlayerCovenant();
    CovenantSettingsBlock block;
    block.loaded = true;
    // The recruits are listed as slot 3 first and slot 0 second. They read back as {0, 3}, so the
    // record follows slot order, not the order they were loaded in.
    block.recruits = {{3, Id("MonsterTester"), 5}, {0, Id("MonsterTester"), 2}};
    block.statistics[CovenantStat::Money] = 640;
    block.statistics[CovenantStat::MaxNPCs] = 6;
    block.statistics[CovenantStat::MaxLifeStone] = 150;
    block.health = 55;
    block.maxHealth = 75;
    MessageBuffer settings = Written(block);
    ASSERT_TRUE(covenant.ReadSettings(settings));
    // Placing the covenant in the world spawns the recruit actors that the entity numbers below
    // come from. It also moves homeLevel from the -1 seen for a new covenant to 0.
    covenant.PlaceInWorld();
    covenant.CountWorldResult(Covenant::kWorldsLost);
    covenant.CountWorldResult(Covenant::kWorldsLost);
    covenant.CountWorldResult(Covenant::kWorldsWonAllied);
    // Setting a target makes the raiding flag true and sends target 1.
    covenant.targetCovenant = 1;
    MessageBuffer buffer = Update(covenant);
    ClientCovenantPart record;
    ASSERT_TRUE(record.Read(buffer));
    EXPECT_EQ(record.name, "Ember Hall");
    EXPECT_EQ(record.homeLevel, 0);
    EXPECT_FLOAT_EQ(record.homeX, covenant.GetHomeEntity()->position.x);
    EXPECT_EQ(record.slots, (std::vector<int32_t>{0, 3}));
    EXPECT_EQ(record.entityNumbers,
              (std::vector<int32_t>{covenant.GetRecruitActor(0)->entityNumber, covenant.GetRecruitActor(3)->entityNumber}));
    EXPECT_EQ(record.counters, (std::vector<int32_t>{0, 2, 0, 1}));
    EXPECT_EQ(record.maxNpcs, 6);
    EXPECT_EQ(record.maxLifestone, 150);
    EXPECT_EQ(record.money, 640);
    EXPECT_TRUE(record.raiding);
    EXPECT_EQ(record.target, 1);
    EXPECT_EQ(record.health, 55);
    EXPECT_EQ(record.maxHealth, 75);
    EXPECT_FALSE(record.candidate);
}

TEST_F(PlayerCovenantRecord, TheThinkFlagComparesDaysHoursMinutesThenSecondsStrictly)
{
    PlayerCovenant& covenant = AddPlayerCovenant();
    struct Case {
        TimeStamp stamp;
        bool after;
    };
    // The clock is day 2, 5:30 and 10 seconds. A case's flag is true only when nextThinkTime is
    // strictly after it.
    host.clock = {2, 5, 30, 10.0f};
    const Case cases[] = {
        {{2, 5, 30, 10.0f}, false},  // equal in every field
        {{2, 5, 30, 10.5f}, true},   // equal minutes, later seconds
        {{2, 5, 30, 9.5f}, false},   // equal minutes, earlier seconds
        {{2, 5, 31, 0.0f}, true},    // a later minute decides before the seconds
        {{2, 5, 29, 59.0f}, false},  // an earlier minute, whatever its seconds
        {{2, 6, 0, 0.0f}, true},     // a later hour
        {{3, 0, 0, 0.0f}, true},     // a later day
        {{1, 23, 59, 59.0f}, false}, // an earlier day
    };
    for (const Case& check : cases) {
        // For each case, nextThinkTime is set and the whole record is read. The flag is taken from
        // a full, valid parse.
        covenant.nextThinkTime = check.stamp;
        MessageBuffer buffer = Update(covenant);
        ClientCovenantPart record;
        ASSERT_TRUE(record.Read(buffer));
        EXPECT_EQ(record.thinking, check.after) << check.stamp.days << ":" << check.stamp.hours << ":"
                                                << check.stamp.minutes << ":" << check.stamp.seconds;
    }
}

TEST_F(PlayerCovenantRecord, AnotherCovenantsRaidAndEliminationAreFlagged)
{
    PlayerCovenant& covenant = AddPlayerCovenant();
    PlainCovenant& raider = AddCovenant();
    // At first only the raider's target points here. With no Raid treaty yet, beingRaided must
    // stay false.
    raider.targetCovenant = covenant.index;
    MessageBuffer peace = Update(covenant);
    ClientCovenantPart record;
    ASSERT_TRUE(record.Read(peace));
    EXPECT_FALSE(record.beingRaided) << "a target without the raid treaty is no raid";
    covenant.SetTreatyState(raider.index, CovenantTreaty::Raid);
    // The end a won world gives every covenant is no fall: the flag is the felled house's.
    covenant.eliminated = true;
    // Setting eliminated directly still sends false. The sent flag therefore comes from what
    // Eliminate does, not from this field alone.
    MessageBuffer won = Update(covenant);
    ClientCovenantPart ended;
    ASSERT_TRUE(ended.Read(won));
    EXPECT_FALSE(ended.eliminated);
    covenant.eliminated = false;
    // The house's fall, which kills its members.
    covenant.Eliminate(nullptr, true, false);
    // The fall made peace with all: the raid goes on for the record.
    covenant.SetTreatyState(raider.index, CovenantTreaty::Raid);
    MessageBuffer raided = Update(covenant);
    ClientCovenantPart second;
    ASSERT_TRUE(second.Read(raided));
    EXPECT_TRUE(second.beingRaided);
    EXPECT_TRUE(second.eliminated);
    // The eliminated covenant has no target of its own, so raiding is false and target is -1. This
    // holds even while another covenant raids it.
    EXPECT_FALSE(second.raiding);
    EXPECT_EQ(second.target, -1);
}

TEST_F(PlayerCovenantRecord, OnlyAFriendlyFreeNpcOnNoErrandBecomesTheCandidate)
{
    PlayerCovenant& covenant = AddPlayerCovenant();
    Player* player = AddPlayer(covenant);
    struct Case {
        const char* definition;
        bool candidate;
    };
    // MonsterTester is not built on ActorVillager, so it is refused. Each pass spawns and targets
    // a fresh actor, and the earlier actors stay in the world.
    for (const Case& check : {Case{"MonsterVillager", true}, Case{"MonsterRescuee", false},
                              Case{"MonsterCourierTarget", false}, Case{"MonsterEscortee", false},
                              Case{"MonsterQuestGiver", false}, Case{"MonsterRecruiter", true},
                              Case{"MonsterTester", false}}) {
        Actor* actor = Targeted(*player, check.definition);
        // The candidate is chosen from the player's selected target during Update, not when the
        // target is selected.
        covenant.Update(0.05f);
        EXPECT_EQ(covenant.GetCandidate()->GetActor() == actor, check.candidate) << check.definition;
        MessageBuffer buffer = Update(covenant);
        ClientCovenantPart record;
        ASSERT_TRUE(record.Read(buffer)) << check.definition;
        EXPECT_EQ(record.candidate, check.candidate) << check.definition;
        if (check.candidate) {
            EXPECT_EQ(record.candidateNumber, actor->entityNumber);
            // Only pointed at: the NPC keeps its own covenant and takes no recruit effect.
            EXPECT_EQ(actor->covenantIndex, -1);
            EXPECT_TRUE(actor->GetStatusEffects().empty());
        }
    }
    // A villager that hates the player, is dead or serves a covenant is no candidate.
    Actor* hostile = Targeted(*player, "MonsterVillager");
    // A hate list entry naming the player is enough to refuse an otherwise valid villager.
    hostile->AddToHateList(player);
    covenant.Update(0.05f);
    EXPECT_EQ(covenant.GetCandidate()->GetActor(), nullptr);
    Actor* serving = Targeted(*player, "MonsterVillager");
    // Any covenant index other than -1 marks the villager as serving.
    serving->covenantIndex = 7;
    covenant.Update(0.05f);
    EXPECT_EQ(covenant.GetCandidate()->GetActor(), nullptr);
    Actor* dead = Targeted(*player, "MonsterVillager");
    covenant.Update(0.05f);
    ASSERT_EQ(covenant.GetCandidate()->GetActor(), dead);
    // The villager is accepted first and then killed. The next Update clears it, which shows the
    // candidate is rechecked on every step.
    dead->health = 0;
    covenant.Update(0.05f);
    EXPECT_EQ(covenant.GetCandidate()->GetActor(), nullptr) << "the candidate is emptied first every step";
}
