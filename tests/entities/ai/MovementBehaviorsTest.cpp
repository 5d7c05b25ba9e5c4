// MovementBehaviorsTest -- approach's two ranges, following the leader, the way home with its blocked spot, the jump's tries and flight, and the adventurer's legs and goals.
#include "core/Event.h"
#include "core/EventSystem.h"
#include "entities/NeutralCovenant.h"
#include "entities/ai/BehaviorAdventure.h"
#include "entities/ai/BehaviorApproach.h"
#include "entities/ai/BehaviorAvoidLeader.h"
#include "entities/ai/BehaviorFollowLeader.h"
#include "entities/ai/BehaviorJump.h"
#include "entities/ai/BehaviorRetreat.h"
#include "entities/ai/BehaviorReturnHome.h"
#include "entities/ai/BehaviorWorld.h"

#include <gtest/gtest.h>

namespace {

class MovementBehaviors : public BehaviorWorld {
protected:
    // The behavior is owned by the test, and its only link is its actor.
    template <class T>
    std::unique_ptr<T> Bound()
    {
        auto behavior = std::make_unique<T>();
        behavior->actor = actor;
        return behavior;
    }

    Actor* actor = SpawnActor("MonsterTester", 5, 100.0f, 100.0f);
};

} // namespace

// At exactly 10 away the target is not beyond maxRange, but at 10.5 it is. Running continues until
// the target is strictly nearer than 4: at 4 it continues, at 3.9 it stops.
TEST_F(MovementBehaviors, ApproachStartsBeyondItsRangeAndRunsUntilNearerThanOptimal)
{
    Sentient* target = SpawnTarget(110.0f, 100.0f);
    actor->AddHate(target, 5.0f, 0);
    actor->UpdateHateTarget(0.05f);
    auto approach = Bound<BehaviorApproach>();
    approach->tuning.maxRange = 10.0f;
    approach->tuning.maxOptimalRange = 4.0f;
    EXPECT_FALSE(approach->WantsToRun()) << "exactly 10 away";
    target->SetPosition(At(110.5f, 100.0f));
    EXPECT_TRUE(approach->WantsToRun());
    target->SetPosition(At(104.0f, 100.0f));
    EXPECT_TRUE(approach->ContinueRunning()) << "4 away is not yet nearer than 4";
    target->SetPosition(At(103.9f, 100.0f));
    EXPECT_FALSE(approach->ContinueRunning());
}

// The leader is 300 away, beyond the range of 200, so following starts with a sprint, and Stop
// ends it. At 49 away, inside the optimal 50, following stops.
TEST_F(MovementBehaviors, FollowingSprintsAfterTheLeaderAndStopsSprintingAfter)
{
    Sentient* leader = SpawnTarget(400.0f, 100.0f);
    actor->SetLeader(leader);
    auto follow = Bound<BehaviorFollowLeader>();
    follow->tuning.maxRange = 200.0f;
    follow->tuning.maxOptimalRange = 50.0f;
    ASSERT_TRUE(follow->WantsToRun());
    follow->Start();
    EXPECT_TRUE(actor->sprinting);
    // Any of these three signs counts as the move having begun, whether at once or through a
    // pending path.
    EXPECT_TRUE(actor->moving || actor->repathNeeded || game.pathSearches > 0);
    follow->Stop();
    EXPECT_FALSE(actor->sprinting);
    leader->SetPosition(At(149.0f, 100.0f));
    EXPECT_FALSE(follow->ContinueRunning());
}

TEST_F(MovementBehaviors, AFreshReturnHomeWantsToRunAndStopsWithin100OfHome)
{
    // A fresh return home wants to run and aims at the home position. At 90 away, within 100, it
    // does not start, and at 0.4 away it stops.
    auto home = Bound<BehaviorReturnHome>();
    EXPECT_TRUE(home->WantsToRun());
    home->Start();
    EXPECT_EQ(home->goal.x, actor->homePosition.x);
    actor->SetPosition(At(190.0f, 100.0f));
    EXPECT_FALSE(home->WantsToRun());
    actor->SetPosition(At(100.4f, 100.0f));
    EXPECT_FALSE(home->ContinueRunning());
}

TEST_F(MovementBehaviors, AFailedWayHomeInSightIsNotTriedAgainUntilTheActorLeavesTheSpot)
{
    SpawnTarget(700.0f, 100.0f, true);  // a player within the idle distance of 500
    auto home = Bound<BehaviorReturnHome>();
    home->Start();
    actor->SetPosition(At(400.0f, 100.0f));
    // A failure seen by a player ends the run without teleporting. The failed spot is then refused
    // until the actor has moved more than 0.5 from it.
    home->OnNotifyCurrent(ActorNotice::kPathFailed, nullptr);
    EXPECT_TRUE(home->done);
    EXPECT_FALSE(home->teleportWanted);
    EXPECT_FALSE(home->WantsToRun());
    actor->SetPosition(At(400.5f, 100.0f));
    EXPECT_FALSE(home->WantsToRun()) << "0.5 away is still the spot";
    actor->SetPosition(At(400.6f, 100.0f));
    EXPECT_TRUE(home->WantsToRun());
}

TEST_F(MovementBehaviors, AFailedWayHomeUnseenPutsTheActorHome)
{
    auto home = Bound<BehaviorReturnHome>();
    home->Start();
    // Unseen and marked gaveUp, a failure asks for a teleport. Stop then puts the actor within 64
    // of home and clears gaveUp.
    actor->gaveUp = true;
    actor->SetPosition(At(400.0f, 100.0f));
    home->OnNotifyCurrent(ActorNotice::kPathFailed, nullptr);
    EXPECT_TRUE(home->teleportWanted);
    home->Stop();
    EXPECT_NEAR(actor->position.x, 100.0f, 64.0f);
    EXPECT_NEAR(actor->position.y, 100.0f, 64.0f);
    EXPECT_FALSE(actor->gaveUp);

    // Moved elsewhere before the stop (a covenant sending it off), it stays where it was sent.
    home->Start();
    actor->SetPosition(At(400.0f, 100.0f));
    home->OnNotifyCurrent(ActorNotice::kPathFailed, nullptr);
    // If the actor is moved after the failure, Stop leaves it where it is and drops the teleport
    // request.
    actor->SetPosition(At(900.0f, 100.0f));
    home->Stop();
    EXPECT_FLOAT_EQ(actor->position.x, 900.0f);
    EXPECT_FALSE(home->teleportWanted);
}

TEST_F(MovementBehaviors, RetreatRunsBelowItsLowHealthFractionAndRestsAfter)
{
    Sentient* target = SpawnTarget(300.0f, 100.0f);
    actor->AddHate(target, 5.0f, 0);
    actor->UpdateHateTarget(0.05f);
    auto retreat = Bound<BehaviorRetreat>();
    // With lowHealth 0.25 and max health 100, 25 is not below the line but 24 is. Stop starts a
    // rest of 2 to 2.2 seconds, and a 2.2-second update ends it.
    retreat->tuning.lowHealth = 0.25f;
    retreat->tuning.retreatTime = 2.0f;
    actor->maxHealth = 100;
    actor->health = 25;
    EXPECT_FALSE(retreat->WantsToRun()) << "exactly a quarter";
    actor->health = 24;
    ASSERT_TRUE(retreat->WantsToRun());
    retreat->Stop();
    EXPECT_GE(retreat->restTimer.remaining, 2.0f);
    EXPECT_LT(retreat->restTimer.remaining, 2.2f);
    EXPECT_FALSE(retreat->WantsToRun()) << "resting";
    retreat->restTimer.Update(2.2f);
    EXPECT_TRUE(retreat->WantsToRun());
}

TEST_F(MovementBehaviors, RetreatHearsASuccessfulHitOnlyWithOnHit)
{
    Sentient* target = SpawnTarget(300.0f, 100.0f);
    actor->AddHate(target, 5.0f, 0);
    actor->UpdateHateTarget(0.05f);
    auto retreat = Bound<BehaviorRetreat>();
    // A "SuccessfulHit" event is ignored unless onHit is set. Stop clears the hit flag it leaves
    // behind.
    Event hit;
    hit.name = "SuccessfulHit";
    retreat->HandleEvent(hit);
    EXPECT_FALSE(retreat->WantsToRun());
    retreat->tuning.onHit = true;
    retreat->HandleEvent(hit);
    EXPECT_TRUE(retreat->WantsToRun());
    retreat->Stop();
    EXPECT_FALSE(retreat->wasHit);
}

TEST_F(MovementBehaviors, ARetreatPointOffEveryLevelGivesNoMove)
{
    Sentient* target = SpawnTarget(150.0f, 100.0f);
    actor->AddHate(target, 5.0f, 0);
    actor->UpdateHateTarget(0.05f);
    auto retreat = Bound<BehaviorRetreat>();
    // A distance of 1e7 puts the retreat point off every level, so Start neither moves the actor
    // nor searches for a path.
    retreat->tuning.retreatDistance = 1.0e7f;
    int32_t searches = game.pathSearches;
    retreat->Start();
    EXPECT_FALSE(actor->moving);
    EXPECT_EQ(game.pathSearches, searches);
}

TEST_F(MovementBehaviors, AvoidLeaderStepsAwayFromTheLeaderIntoAFreeCell)
{
    Sentient* leader = SpawnTarget(100.0f, 90.0f);  // south of the actor
    actor->SetLeader(leader);
    auto avoid = Bound<BehaviorAvoidLeader>();
    // With minRange 10, a leader exactly 10 away triggers the behavior, while 10.1 away does not.
    avoid->tuning.minRange = 10.0f;
    ASSERT_TRUE(avoid->WantsToRun());
    leader->SetPosition(At(100.0f, 89.9f));
    EXPECT_FALSE(avoid->WantsToRun());
    leader->SetPosition(At(100.0f, 90.0f));
    avoid->Start();
    EXPECT_FALSE(avoid->done);
    // The chosen destination lies north, on the far side from the leader.
    EXPECT_GT(actor->moveDestination.y, 100.0f) << "north, away from the leader";
    // With every cell blocked for a body, Start ends the run at once.
    game.bodyBlocked = [](const WorldPos&) { return true; };
    auto boxed = Bound<BehaviorAvoidLeader>();
    boxed->Start();
    EXPECT_TRUE(boxed->done);
}

// ---- Jumping ---------------------------------------------------------------------------------------

TEST_F(MovementBehaviors, JumpTriesOncePerAttemptTimeInsideItsBand)
{
    Sentient* target = SpawnTarget(300.0f, 100.0f);
    actor->AddHate(target, 5.0f, 0);
    actor->UpdateHateTarget(0.05f);
    auto jump = Bound<BehaviorJump>();
    // With the default band and attempt time, one try starts a timer of exactly 5 seconds. Further
    // asks are refused until it runs out.
    jump->tuning.attemptChance = 1.0f;
    EXPECT_TRUE(jump->WantsToRun()) << "200 away, inside 100..300";
    EXPECT_FLOAT_EQ(jump->attemptTimer.remaining, 5.0f) << "exactly the attempt time";
    EXPECT_FALSE(jump->WantsToRun()) << "the attempt timer runs";
    jump->attemptTimer.Update(5.0f);
    // At 301 away, beyond the band, no try is made and the timer is not restarted.
    target->SetPosition(At(401.0f, 100.0f));
    EXPECT_FALSE(jump->WantsToRun()) << "beyond the band";
    EXPECT_FALSE(jump->attemptTimer.running && jump->attemptTimer.remaining > 0.0f) << "no try spent";
    target->SetPosition(At(400.0f, 100.0f));
    jump->tuning.attemptChance = 0.0f;
    // At 300, inside the band, a failed chance still spends the try and restarts the timer.
    EXPECT_FALSE(jump->WantsToRun()) << "the try fails its chance";
    EXPECT_GT(jump->attemptTimer.remaining, 0.0f) << "but it is spent";
}

TEST_F(MovementBehaviors, JumpDefaultsStandOnlyWithoutADataEntry)
{
    // The defaults of 100 and 0.5 hold only for a behavior that never loaded data. Loading an
    // entry with only MaxRange sets the other jump values to 0.
    BehaviorJump untouched;
    EXPECT_FLOAT_EQ(untouched.tuning.minRange, 100.0f);
    EXPECT_FLOAT_EQ(untouched.tuning.attemptChance, 0.5f);
    BehaviorJump loaded;
    loaded.LoadData(*database.FindEntryByName("ApproachClose"));  // MaxRange 20 and no other jump key
    EXPECT_FLOAT_EQ(loaded.tuning.maxRange, 20.0f);
    EXPECT_FLOAT_EQ(loaded.tuning.minRange, 0.0f);
    EXPECT_FLOAT_EQ(loaded.tuning.attemptTime, 0.0f);
}

TEST_F(MovementBehaviors, AFlightNeedsARateAndTheEndMarkerAfterTheStart)
{
    // 100 units between markers 2 and 6 is 4 frames, which at 20 frames a second is 0.2 seconds,
    // giving 500 units a second. A rate of 0 or less, or an end marker not after the start, fails.
    WorldPos from = At(100.0f, 100.0f);
    WorldPos to = At(200.0f, 100.0f);
    Vector2 velocity{};
    EXPECT_FALSE(BehaviorJump::FlightVelocity(from, to, 2, 6, 0.0f, velocity)) << "rate 0";
    EXPECT_FALSE(BehaviorJump::FlightVelocity(from, to, 2, 6, -10.0f, velocity));
    EXPECT_FALSE(BehaviorJump::FlightVelocity(from, to, 4, 4, 20.0f, velocity)) << "equal markers";
    EXPECT_FALSE(BehaviorJump::FlightVelocity(from, to, 6, 2, 20.0f, velocity));
    ASSERT_TRUE(BehaviorJump::FlightVelocity(from, to, 2, 6, 20.0f, velocity));
    EXPECT_FLOAT_EQ(velocity.x, 500.0f) << "100 units over 4 frames at 20 a second";
    EXPECT_FLOAT_EQ(velocity.y, 0.0f);
}

TEST_F(MovementBehaviors, AJumpThatCannotStartEndsTheRunAndLeavesTheActorStanding)
{
    Sentient* target = SpawnTarget(300.0f, 100.0f);
    actor->AddHate(target, 5.0f, 0);
    actor->UpdateHateTarget(0.05f);
    auto jump = Bound<BehaviorJump>();
    WorldPos before = actor->position;
    // With no jump animation the run ends at once: not jumping, not locked, and Stop leaves the
    // position unchanged.
    jump->Start();  // the test actor has no "jump" animation
    EXPECT_TRUE(jump->done);
    EXPECT_FALSE(jump->jumping);
    EXPECT_FALSE(jump->IsLocked());
    jump->Stop();
    EXPECT_FLOAT_EQ(actor->position.x, before.x);
}

// ---- Adventuring ------------------------------------------------------------------------------------

namespace {

// A covenant whose leader, active adventure and optional travel destination the tests set
// directly.
class TravellingCovenant : public NeutralCovenant {
public:
    Entity* GetLeader() const override { return leader; }
    bool HasActiveAdventure() const override { return active; }
    bool GetTravelDestination(WorldPos& out) const override
    {
        // The output is written only when a destination is set.
        if (hasDestination)
            out = destination;
        return hasDestination;
    }

    Entity* leader = nullptr;
    bool active = true;
    bool hasDestination = false;
    WorldPos destination;
};

class Adventuring : public BehaviorWorld {
protected:
    Adventuring()
    {
        // The traveller is an adventurer, with 100-unit legs and two failures allowed. The fake's
        // level point lies at x 900.
        traveller->adventurer = true;
        adventure->tuning.stepDistance = 100.0f;
        adventure->tuning.maxFailuresToChangeFinalGoal = 2;
        game.levelPoint = At(900.0f, 100.0f);
    }

    // Reset because tests attach local covenants by index.
    ~Adventuring() override { traveller->covenantIndex = -1; }

    Actor* traveller = SpawnActor("MonsterTester", 5, 100.0f, 100.0f);
    std::unique_ptr<BehaviorAdventure> adventure = BoundTo<BehaviorAdventure>(traveller);
};

} // namespace

TEST_F(Adventuring, OnlyAdventurersOrACovenantsLeaderOnAnActiveAdventureTravel)
{
    // The adventurer flag alone is enough. Without it, only the leader of a covenant on an active
    // adventure travels.
    EXPECT_TRUE(adventure->WantsToRun());
    traveller->adventurer = false;
    EXPECT_FALSE(adventure->WantsToRun()) << "no covenant";
    TravellingCovenant covenant;
    game.covenants.push_back(&covenant);
    traveller->covenantIndex = 0;
    EXPECT_FALSE(adventure->WantsToRun()) << "not the covenant's leader";
    covenant.leader = traveller;
    EXPECT_TRUE(adventure->WantsToRun());
    covenant.active = false;
    EXPECT_FALSE(adventure->WantsToRun()) << "no adventure under way";
}

TEST_F(Adventuring, ItWalksLegsOfTheStepDistanceTowardsAPointOfItsLevel)
{
    // The first Think picks the level point once and sets a 100-unit leg towards it, from x 100 to
    // 200. Arriving clears only the leg, and the next leg reaches 300 without a new pick.
    adventure->Think(FakeGameServices::kStep);
    EXPECT_EQ(game.levelPointPicks, 1);
    ASSERT_TRUE(adventure->hasFinalGoal);
    ASSERT_TRUE(adventure->hasStepGoal);
    EXPECT_NEAR(adventure->stepGoal.x, 200.0f, 16.0f) << "one leg of 100 towards x 900";
    EXPECT_NEAR(adventure->stepGoal.y, 100.0f, 16.0f);
    EXPECT_TRUE(traveller->moving);
    traveller->SetPosition(adventure->stepGoal);
    adventure->OnNotifyCurrent(ActorNotice::kArrived, nullptr);
    EXPECT_FALSE(adventure->hasStepGoal);
    EXPECT_TRUE(adventure->hasFinalGoal);
    adventure->Think(FakeGameServices::kStep);
    EXPECT_NEAR(adventure->stepGoal.x, 300.0f, 16.0f);
    EXPECT_EQ(game.levelPointPicks, 1) << "the same final goal";
}

TEST_F(Adventuring, TheLastStretchGoesStraightToTheGoalAndArrivingThereChoosesAnother)
{
    // The goal is only 50 away, less than a leg, so no leg is set and the move goes straight
    // there. Arriving clears the final goal, and the next Think picks again.
    game.levelPoint = At(150.0f, 100.0f);
    adventure->Think(FakeGameServices::kStep);
    EXPECT_FALSE(adventure->hasStepGoal) << "nearer than a leg";
    EXPECT_NEAR(traveller->moveDestination.x, 150.0f, 16.0f);
    adventure->OnNotifyCurrent(ActorNotice::kArrived, nullptr);
    EXPECT_FALSE(adventure->hasFinalGoal);
    adventure->Think(FakeGameServices::kStep);
    EXPECT_EQ(game.levelPointPicks, 2);
}

TEST_F(Adventuring, RepeatedFailuresGiveUpTheFinalGoal)
{
    // With two failures allowed, the third drops the final goal and resets the failure count to 0.
    adventure->Think(FakeGameServices::kStep);
    adventure->OnNotifyCurrent(ActorNotice::kPathFailed, nullptr);
    adventure->OnNotifyCurrent(ActorNotice::kPathFailed, nullptr);
    EXPECT_TRUE(adventure->hasFinalGoal) << "two failures are allowed";
    EXPECT_FALSE(adventure->hasStepGoal);
    adventure->OnNotifyCurrent(ActorNotice::kPathFailed, nullptr);
    EXPECT_FALSE(adventure->hasFinalGoal);
    EXPECT_EQ(adventure->failures, 0);
}

TEST_F(Adventuring, StandingStillMoreThan20StepsDropsBothGoals)
{
    // Twenty still steps keep the goals. The 21st drops both goals, resets the stuck count and
    // picks a new goal in the same Think.
    adventure->Think(FakeGameServices::kStep);
    for (int32_t step = 0; step < 20; ++step) {
        traveller->StopMoving();
        adventure->Think(FakeGameServices::kStep);
    }
    EXPECT_TRUE(adventure->hasFinalGoal);
    adventure->Think(FakeGameServices::kStep);
    EXPECT_EQ(adventure->stuckCount, 0);
    EXPECT_EQ(game.levelPointPicks, 2) << "both goals dropped and chosen afresh in the same step";
}

TEST_F(Adventuring, ACovenantsDestinationIsTheGoalAndStoppingForgetsIt)
{
    // The covenant's destination replaces the level point, so there are no picks, and the first
    // leg runs from y 100 to 200. Stop forgets the goal and halts the move.
    TravellingCovenant covenant;
    covenant.hasDestination = true;
    covenant.destination = At(100.0f, 700.0f);
    game.covenants.push_back(&covenant);
    traveller->covenantIndex = 0;
    adventure->Think(FakeGameServices::kStep);
    EXPECT_EQ(game.levelPointPicks, 0);
    EXPECT_NEAR(adventure->stepGoal.y, 200.0f, 16.0f);
    adventure->Stop();
    EXPECT_FALSE(adventure->hasFinalGoal);
    EXPECT_FALSE(traveller->moving);
}

TEST_F(Adventuring, NoLevelNoGoal)
{
    // On level 3 no goal is chosen and the traveller does not move.
    traveller->SetPosition(At(100.0f, 100.0f, 3));
    adventure->Think(FakeGameServices::kStep);
    EXPECT_FALSE(adventure->hasFinalGoal);
    EXPECT_FALSE(traveller->moving);
}
