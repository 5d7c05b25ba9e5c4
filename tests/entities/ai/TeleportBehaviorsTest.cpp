// TeleportBehaviorsTest -- the blink away from a near enemy, the jump to a far leader and the raider's arrival at the raided home.
#include "entities/NeutralCovenant.h"
#include "entities/ai/BehaviorTeleport.h"
#include "entities/ai/BehaviorTeleportRaid.h"
#include "entities/ai/BehaviorTeleportToLeader.h"
#include "entities/ai/BehaviorWorld.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Actor at (400, 400) and enemy at (350, 400), exactly 50 apart; the hate is added and the target
// updated so the actor has a current enemy when the teleport checks.
class TeleportBehaviors : public BehaviorWorld {
protected:
    TeleportBehaviors()
    {
        teleport->actor = actor;
        teleport->tuning.minRange = 50.0f;
        teleport->tuning.teleportTime = 10.0f;
        actor->AddHate(enemy, 5.0f, 0);
        actor->UpdateHateTarget(0.05f);
    }

    // These members are initialised in declaration order before the constructor body runs, so the
    // actor and enemy exist when it uses them.
    Actor* actor = SpawnActor("MonsterTester", 5, 400.0f, 400.0f);
    Sentient* enemy = SpawnTarget(350.0f, 400.0f);
    std::unique_ptr<BehaviorTeleport> teleport = std::make_unique<BehaviorTeleport>();
};

} // namespace

TEST_F(TeleportBehaviors, ItBlinksOnlyWhileTheEnemyIsStrictlyNearer)
{
    // A distance of 50 equals minRange, so the strictly-less test is not met.
    EXPECT_FALSE(teleport->WantsToRun()) << "exactly MinRange";
    // Now 49.9 away, which is under minRange.
    enemy->SetPosition(At(350.1f, 400.0f));
    EXPECT_TRUE(teleport->WantsToRun());
    // The blink is a single step: it never asks to keep running.
    EXPECT_FALSE(teleport->ContinueRunning());
}

TEST_F(TeleportBehaviors, TheBlinkLands200AwayFromTheEnemyThenWaitsTenToElevenSeconds)
{
    // Enemy 30 away at x 370; a landing about 200 past it is near x 570, which lies inside the
    // window checked below.
    enemy->SetPosition(At(370.0f, 400.0f));
    ASSERT_TRUE(teleport->WantsToRun());
    teleport->Start();
    EXPECT_GT(actor->position.x, 560.0f);
    EXPECT_LT(actor->position.x, 680.0f);
    teleport->Stop();
    // The wait is teleportTime (10) plus something under one second.
    EXPECT_GE(teleport->teleportTimer.remaining, 10.0f);
    EXPECT_LT(teleport->teleportTimer.remaining, 11.0f);
    // An enemy only 10 away cannot start a blink while the timer still runs.
    enemy->SetPosition(At(actor->position.x - 10.0f, actor->position.y));
    EXPECT_FALSE(teleport->WantsToRun());
    // After 11 seconds the timer has run out, so the blink is allowed again.
    teleport->teleportTimer.Update(11.0f);
    EXPECT_TRUE(teleport->WantsToRun());
}

TEST_F(TeleportBehaviors, ADestinationOffEveryLevelLeavesTheActorWhereItIs)
{
    // Only level 0 exists, so a landing point off it has no level to fall onto.
    game.levelCount = 1;
    actor->SetPosition(At(400.0f, 10.0f));
    enemy->SetPosition(At(400.0f, 150.0f));  // the blink would end 190 south of the level's edge
    teleport->Start();
    EXPECT_EQ(actor->position.level, 0);
    EXPECT_FLOAT_EQ(actor->position.y, 10.0f);
}

// ---- To the leader ----------------------------------------------------------------------------------

namespace {

// Each query returns a field the test sets, and everyone counts as a member.
class PartnerCovenant : public NeutralCovenant {
public:
    bool IsMember(const Sentient&) const override { return true; }
    int32_t GetPartnerIndex() const override { return partner; }
    int32_t GetRaidTarget() const override { return raidTarget; }
    bool IsRecruitRaiding(const Actor&) const override { return inParty; }
    bool IsRaiding() const override { return raiding; }

    int32_t partner = -1;
    int32_t raidTarget = -1;
    bool inParty = true;
    bool raiding = true;
};

// Follower at x 100 and leader at x 500 are 400 apart, beyond maxRange 300; maxOptimalRange 40 is
// used as the half-size of the arrival box.
class LeaderTeleport : public BehaviorWorld {
protected:
    LeaderTeleport()
    {
        follower->SetLeader(leader);
        jump->tuning.maxRange = 300.0f;
        jump->tuning.maxOptimalRange = 40.0f;
    }

    // Resets the index so the follower no longer refers to covenant objects that were local to a
    // test.
    ~LeaderTeleport() override { follower->covenantIndex = -1; }

    Actor* follower = SpawnActor("MonsterTester", 5, 100.0f, 100.0f);
    Actor* leader = SpawnActor("MonsterTester", 5, 500.0f, 100.0f);
    std::unique_ptr<BehaviorTeleportToLeader> jump = BoundTo<BehaviorTeleportToLeader>(follower);
};

} // namespace

TEST_F(LeaderTeleport, AFarLeaderIsJoinedInsideTheArrivalBoxAndTheHateIsDropped)
{
    // 400 away exceeds maxRange 300.
    EXPECT_TRUE(jump->WantsToRun());
    Sentient* enemy = SpawnTarget(90.0f, 100.0f);
    follower->AddHate(enemy, 5.0f, 0);
    jump->Start();
    EXPECT_FALSE(jump->ContinueRunning()) << "one step per run";
    // Each axis may be off by the 40 of maxOptimalRange plus 32.
    EXPECT_LE(std::abs(follower->position.x - 500.0f), 40.0f + 32.0f);
    EXPECT_LE(std::abs(follower->position.y - 100.0f), 40.0f + 32.0f);
    EXPECT_TRUE(follower->GetHateList().empty());
}

TEST_F(LeaderTeleport, TenBlockedTriesLeaveTheActorWhereItIs)
{
    // Every line check reports blocked, so no try can succeed.
    game.lineBlocked = [](const WorldPos&, const WorldPos&) { return true; };
    jump->Start();
    EXPECT_FLOAT_EQ(follower->position.x, 100.0f);
    EXPECT_FLOAT_EQ(follower->position.y, 100.0f);
}

TEST_F(LeaderTeleport, NoJumpToADeadLeaderOrOneWithinRange)
{
    leader->health = 0;
    EXPECT_FALSE(jump->WantsToRun());
    leader->health = leader->maxHealth;
    // 300 away equals maxRange, so a jump needs the leader strictly farther.
    leader->SetPosition(At(400.0f, 100.0f));
    EXPECT_FALSE(jump->WantsToRun()) << "exactly MaxRange";
}

TEST_F(LeaderTeleport, APartneredActorFollowsOnlyOnLevel0AndStaysAtThePartnersHomeWithoutItsLeader)
{
    // Two levels, so the leader can be moved onto level 1 below.
    game.levelCount = 2;
    PartnerCovenant own;
    NeutralCovenant partner;
    // Partner covenant 1's home is checked before the leader, so the jump is refused here and
    // allowed once that home is moved far off.
    partner.home = At(-300.0f, 100.0f);  // 400 from the follower, 800 from its leader
    game.covenants = {&own, &partner};
    own.partner = 1;
    follower->covenantIndex = 0;
    EXPECT_FALSE(jump->WantsToRun()) << "at the partner's home, the leader far from it";
    partner.home = At(2000.0f, 100.0f);
    EXPECT_TRUE(jump->WantsToRun());
    leader->SetPosition(At(500.0f, 100.0f, 1));
    EXPECT_FALSE(jump->WantsToRun()) << "the leader is not on level 0";
}

// ---- Raids ---------------------------------------------------------------------------------------------

namespace {

// Home entity at (600, 300) and raider at (100, 300), 500 apart; raiders (covenant 0) target
// raided (covenant 1).
class RaidTeleport : public BehaviorWorld {
protected:
    RaidTeleport()
    {
        // The entity is placed first because raided.home is copied from its position.
        home->SetPosition(At(600.0f, 300.0f));
        raided.homeEntity = home;
        raided.home = home->position;
        game.covenants = {&raiders, &raided};
        raiders.raidTarget = 1;
        raider->covenantIndex = 0;
        raid->tuning.maxRange = 300.0f;
        raid->tuning.maxRangeWithEnemy = 50.0f;
    }

    // Resets the index so the raider no longer refers to these fixture covenants.
    ~RaidTeleport() override { raider->covenantIndex = -1; }

    class HomeCovenant : public NeutralCovenant {
    public:
        Entity* GetHomeEntity() const override { return homeEntity; }
        Entity* homeEntity = nullptr;
    };

    PartnerCovenant raiders;
    HomeCovenant raided;
    Entity* home = Spawn<Entity>(600.0f, 300.0f);
    Actor* raider = SpawnActor("MonsterTester", 5, 100.0f, 300.0f);
    std::unique_ptr<BehaviorTeleportRaid> raid = BoundTo<BehaviorTeleportRaid>(raider);
};

} // namespace

TEST_F(RaidTeleport, ARaiderFarFromTheRaidedHomeArrivesAtItsSpawnPointWithItsHateCleared)
{
    // Enemy 60 away, above maxRangeWithEnemy 50, so the raid may still start.
    Sentient* enemy = SpawnTarget(40.0f, 300.0f);
    raider->AddHate(enemy, 5.0f, 0);
    raider->UpdateHateTarget(0.05f);
    ASSERT_TRUE(raid->WantsToRun()) << "the enemy is 60 away";
    raid->Start();
    // The arrival is 200 along x from the home entity at 600.
    EXPECT_NEAR(raider->position.x, 800.0f, 32.0f) << "200 along x from the home entity";
    EXPECT_NEAR(raider->position.y, 300.0f, 32.0f);
    EXPECT_TRUE(raider->GetHateList().empty());
}

TEST_F(RaidTeleport, EveryConditionOfTheRaidIsNeeded)
{
    ASSERT_TRUE(raid->WantsToRun());
    raiders.inParty = false;
    EXPECT_FALSE(raid->WantsToRun()) << "not in the raiding party";
    raiders.inParty = true;
    raiders.raiding = false;
    EXPECT_FALSE(raid->WantsToRun()) << "no raid under way (its target not at Raid)";
    raiders.raiding = true;
    raiders.raidTarget = 5;
    EXPECT_FALSE(raid->WantsToRun()) << "no raided covenant";
    raiders.raidTarget = 1;
    // Covenant 5 does not exist, yet the raid still runs.
    raiders.partner = 5;
    EXPECT_TRUE(raid->WantsToRun()) << "the adventure partner has no say in a raid";
    raiders.partner = -1;
    // 299 from the home, under maxRange 300.
    raider->SetPosition(At(301.0f, 300.0f));
    EXPECT_FALSE(raid->WantsToRun()) << "nearer than MaxRange to the raided home";
    raider->SetPosition(At(300.0f, 300.0f));
    EXPECT_TRUE(raid->WantsToRun()) << "exactly MaxRange";
}

TEST_F(RaidTeleport, AnEnemyTooNearKeepsTheRaiderFighting)
{
    // Enemy 40 away, under maxRangeWithEnemy 50.
    Sentient* enemy = SpawnTarget(60.0f, 300.0f);
    raider->AddHate(enemy, 5.0f, 0);
    raider->UpdateHateTarget(0.05f);
    EXPECT_FALSE(raid->WantsToRun()) << "40 away, below 50";
}
