// Actor -- the step: waking near players, sensing by sight and sound, choosing behaviours, walking paths, idling and the event handlers.
#include "entities/Actor.h"

#include "core/Event.h"
#include "core/EventSystem.h"
#include "core/MathUtil.h"
#include "core/RandomSystem.h"
#include "core/Vector.h"
#include "entities/BehaviorBase.h"
#include "entities/EntityCovenant.h"
#include "entities/Skill.h"
#include "entities/SkillList.h"
#include "rules/skills/SkillDefinition.h"
#include "rules/GameData.h"
#include "world/PathFinder.h"

#include <algorithm>
#include <cmath>

namespace {

// The path finder's direction codes as cell steps: 0 north (+y), then clockwise.
constexpr int32_t kActorStepX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
// Indexed together with kActorStepX. TakeNextWaypoint masks each code to 0..7 before using it.
constexpr int32_t kActorStepY[8] = {1, 1, 0, -1, -1, -1, 0, 1};

// Position changes shorter than this raise no kMoved notice in SetPosition.
constexpr float kActorMovedRange = 0.01f;
// SenseEnemies searches 1.5 times BaseAggressionRange, which is wider than the base range.
// IsSkippedBySight then applies each entity's own range.
constexpr float kActorSenseReach = 1.5f;
// Sense intervals vary by up to a quarter of SensesTime either way. With SensesTime 2, the timer
// runs between 1.5 and 2.5 seconds.
constexpr float kActorSenseJitter = 0.25f;
constexpr uint32_t kActorStealthedBit = 0x400;

// Grid geometry comes from the tuning data. Without game data a unit cell size is used, so
// snapping and cell comparison still work.
GridFrame ActorGrid()
{
    GridFrame grid;
    if (gGameData) {
        const GameSystemTuning& tuning = gGameData->GetTuning();
        grid.origin = {tuning.gridOffset.x, tuning.gridOffset.y};
        grid.cellSize = {tuning.gridSize.x, tuning.gridSize.y};
    } else {
        grid.cellSize = {1.0f, 1.0f};
    }
    return grid;
}

void ActorSnap(WorldPos& where)
{
    // Snaps only x and y to the grid and keeps the level. The position is normalized afterwards.
    Vector2 snapped = SnapToGrid({where.x, where.y}, ActorGrid());
    where.x = snapped.x;
    where.y = snapped.y;
    where.Normalize();
}

// Two grid-snapped positions name the same cell.
bool ActorSameCell(const WorldPos& a, const WorldPos& b)
{
    // Half a cell on each axis absorbs float drift between snapped positions. Positions on
    // different levels never match.
    Vector2 half = ActorGrid().cellSize * 0.5f;
    return a.level == b.level && std::fabs(a.x - b.x) < half.x && std::fabs(a.y - b.y) < half.y;
}

bool ActorIsStealthed(const Entity* entity)
{
    return (entity->entityState & kActorStealthedBit) != 0;
}

void ActorRestartSenses(RandomTimer& timer, float sensesTime)
{
    float jitter = 0.0f;
    // Every timer field gets the same jittered span, clamped at zero. Without a random system the
    // span is exactly SensesTime.
    if (gRandomSystem)
        jitter = (gRandomSystem->RandomFloat(RandomStream::GameData) * 2.0f - 1.0f) * kActorSenseJitter * sensesTime;
    timer.minimum = timer.maximum = timer.total = timer.remaining = std::max(0.0f, sensesTime + jitter);
    timer.running = 1;
}

// The hate a buff raises. The event carries the skill as its definition's entry id.
float ActorBuffHate(uint32_t skillWord, const Sentient& buffer)
{
    // The skill is looked up in the buffer's skill list. An unknown skill, or one without a
    // definition, raises no hate.
    const auto* skill =
        dynamic_cast<const Skill*>(buffer.skillList->FindSkillByEntryIndex(static_cast<int32_t>(skillWord)));
    return skill && skill->definition ? skill->GetHateChange(buffer) : 0.0f;
}

int ActorUseEntityEventId()
{
    // Returns -1 when there is no event system or no such event; GetAggressionRange then skips its
    // bonus.
    return gEventSystem ? gEventSystem->FindEvent("UseEntity") : -1;
}

float ActorLevelOf(const Entity* entity)
{
    return static_cast<float>(entity->GetStat(CharacterStat::Level));
}

} // namespace

// ---- The step --------------------------------------------------------------------------------

void Actor::Update(float seconds)
{
    // The base update runs first, and a dead actor only runs its death step. The order below
    // matters: sensing fills the hate list, UpdateHateTarget chooses from it, then skills and
    // behaviours act on that target. Walk then carries out the move orders they gave.
    Sentient::Update(seconds);
    if (IsDead()) {
        UpdateDeath();
        return;
    }
    UpdateActivity();
    if (!active)
        return;
    SenseEnemies();
    UpdateHateTarget(seconds);
    skillList->ChooseSkill(*this);
    UpdateBehaviors(seconds);
    // Walking waits until the actor's level is generated.
    if (gGameServices && gGameServices->IsLevelGenerated(position.level))
        Walk();
    Greet();
    FaceHome();
    Idle(false);
    FarFade();
}

void Actor::UpdateActivity()
{
    // The rest runs only when a running activity timer has just run out, and the timer restarts
    // right away. An actor that may not go inactive, that its covenant keeps active, or that a
    // player leads stays active.
    if (!activityTimer.running || activityTimer.remaining > 0.0f)
        return;
    if (gRandomSystem)
        activityTimer.Restart(*gRandomSystem);
    const EntityCovenant* covenant = GetCovenant();
    const Sentient* leader = GetLeader();
    bool leaderIsPlayer = false;
    if (leader && gGameServices) {
        const auto& players = gGameServices->GetPlayers();
        leaderIsPlayer = std::find(players.begin(), players.end(), leader) != players.end();
    }
    if (!mayGoInactive || (covenant && covenant->KeepsMemberActive(*this)) || leaderIsPlayer) {
        active = true;
        return;
    }
    const Sentient* nearest = gGameServices ? gGameServices->FindNearestPlayer(position) : nullptr;
    float distance = EntityDistance2D(this, nearest, false);
    // Waking needs only the nearest player within idleDistance. Going inactive also needs no
    // behaviour or a sleeping one, so an actor in a fight stays awake. Going inactive drops all
    // its hate.
    if (!active) {
        active = distance < idleDistance;
        return;
    }
    bool idleBehaviour = !currentBehavior || currentBehavior->GetType() == BehaviorType::kSleep;
    if (idleBehaviour && distance > idleDistance) {
        active = false;
        ClearHateList();
    }
}

void Actor::SenseEnemies()
{
    // Sensing only looks for a first target. An actor that already has a target, or that cannot
    // attack, does not scan.
    if (GetCurrentTarget() || !CanAttack() || !gGameServices)
        return;
    if (sensingTimer.running && sensingTimer.remaining > 0.0f)
        return;
    ActorRestartSenses(sensingTimer, DefFloat("SensesTime"));
    // The hits land in a scratch list kept by the game services, and they are read straight away.
    gGameServices->FindEntitiesInRadius(position, this, kActorSenseReach * DefFloat("BaseAggressionRange"),
                                        RadiusFilter::Every | RadiusFilter::NotSource, gGameServices->senseScratch,
                                        false);
    for (Entity* entity : gGameServices->senseScratch)
        if (!IsSkippedBySight(entity))
            AddToHateList(entity);
}

bool Actor::IsSkippedBySight(Entity* entity) const
{
    // Returning true means the entity is ignored.
    if (!entity || entity->maxHealth < 1 || entity->health < 1)
        return true;
    if (entity->flags & (EntityFlag::Unnoticed | EntityFlag::Hidden))
        return true;
    const auto* sentient = dynamic_cast<const Sentient*>(entity);
    if (sentient && sentient->GetLeader() && (sentient->GetLeader()->flags & EntityFlag::Unnoticed))
        return true;
    // Only relationships 0 and 1 can be noticed.
    int32_t relation = gGameServices->GetRelationship(entity, this);
    if (relation != 0 && relation != 1)
        return true;
    float distance = Vector2Length(position.DeltaTo(entity->position));
    float range = GetAggressionRange(entity);
    if (distance > range)
        return true;
    // A stealthed entity is noticed only by chance. With range 10, distance 8 and
    // EnemyStealthedAggressionChance 1, the chance is 0.2. Any distance under half the range
    // counts as half, so the chance never exceeds half the definition value. Without a random
    // system a stealthed entity is never noticed.
    if (ActorIsStealthed(entity)) {
        float near = std::max(distance, 0.5f * range);
        float chance = (1.0f - near / range) * DefFloat("EnemyStealthedAggressionChance");
        if (!gRandomSystem || chance < gRandomSystem->RandomFloat(RandomStream::GameData))
            return true;
    }
    // Line of sight is tested last, after the cheaper checks.
    return !CanSee(entity);
}

float Actor::GetAggressionRange(const Entity* entity) const
{
    if (!entity)
        return 0.0f;
    // The base range depends on this actor's own Hidden flag, not on the entity's.
    float base = (flags & EntityFlag::Hidden) ? DefFloat("BaseHidingAggressionRange") : DefFloat("BaseAggressionRange");
    float factor = 1.0f;
    // An actor in a covenant uses a factor of 1.25 against entities that have a covenant,
    // otherwise 1. Other actors scale by level difference, clamped to 0.25..2: being 5 levels
    // above the entity gives 1.5.
    if (covenantIndex >= 0 && GetCovenant())
        factor = entity->GetCovenant() ? 1.25f : 1.0f;
    else
        factor = std::clamp(1.0f + (ActorLevelOf(this) - ActorLevelOf(entity)) / 10.0f, 0.25f, 2.0f);
    if (ActorIsStealthed(entity))
        factor *= DefFloat("EnemyStealthedAggressionMultiplier");
    if (const auto* sentient = dynamic_cast<const Sentient*>(entity)) {
        // escape starts at 1, so if the stat leaves it unchanged the factor stays as it was.
        float escape = 1.0f;
        sentient->ApplyDynamicStat(DynamicStat::EscapeNotice, nullptr, escape);
        factor *= escape;
    }
    float range = base * factor;
    if (gGameServices) {
        int useEntity = ActorUseEntityEventId();
        // An entity busy with a UseEntity action is noticed from 1.5 times as far, and
        // relationship 0 widens the range by a further 1.25.
        if (useEntity >= 0 && gGameServices->FindTimedAction(useEntity, entity))
            range *= 1.5f;
        if (gGameServices->GetRelationship(this, entity) == 0)
            range *= 1.25f;
    }
    return range;
}

void Actor::AddBehavior(std::unique_ptr<BehaviorBase> behavior)
{
    if (behavior)
        behaviors.push_back(std::move(behavior));
}

void Actor::UpdateBehaviors(float seconds)
{
    // The timers of every behaviour tick, not just those of the running one, so WantsToRun sees
    // current timers during selection. Only the selected behaviour thinks.
    for (const auto& behavior : behaviors)
        RandomTimer::UpdateList(behavior->timers, seconds);
    SelectBehavior();
    if (currentBehavior)
        currentBehavior->Think(seconds);
}

void Actor::SelectBehavior()
{
    // Behaviours rank by list order, first highest. A locked behaviour blocks every change. One
    // that will not continue is stopped and cleared, so the walk below may pick any behaviour. A
    // higher one that wants to run preempts the current one, which is stopped before the new one
    // starts with done reset.
    if (currentBehavior && currentBehavior->IsLocked())
        return;
    if (currentBehavior && !currentBehavior->ContinueRunning()) {
        currentBehavior->Stop();
        currentBehavior = nullptr;
    }
    // The walk ends at the current behaviour: those below it are not asked while it goes on.
    for (const auto& behavior : behaviors) {
        if (behavior.get() == currentBehavior)
            return;
        if (!behavior->WantsToRun())
            continue;
        if (currentBehavior)
            currentBehavior->Stop();
        currentBehavior = behavior.get();
        currentBehavior->done = false;
        currentBehavior->Start();
        return;
    }
}

// ---- Movement --------------------------------------------------------------------------------

void Actor::MoveTo(const WorldPos& where)
{
    Order(where, nullptr);
}

void Actor::MoveToEntity(Entity* entity)
{
    if (!entity)
        return;
    Order(entity->position, entity);
}

void Actor::Order(const WorldPos& where, Entity* entity)
{
    // Order only records the destination and target; the search happens later in Walk. Once
    // repathNeeded is set it stays set until a search clears it, even if a later order could have
    // kept the path.
    WorldPos destination = where;
    ActorSnap(destination);
    // Behaviours repeat their order every step: a path still being walked to the same goal is
    // kept rather than searched again.
    bool keep = KeepsPathFor(destination, entity) || ResumesPathFor(entity);
    moveDestination = destination;
    moving = true;
    repathNeeded = repathNeeded || !keep;
    moveTargetEntity.Set(entity);
}

bool Actor::KeepsPathFor(const WorldPos& destination, const Entity* entity) const
{
    // A path walked to its end is kept too: the walk gives the arrival.
    if (!moving || repathNeeded || !pathMemo.valid || entity != moveTargetEntity.GetAs<Entity>())
        return false;
    if (ActorSameCell(destination, pathMemo.goal))
        return true;
    if (!entity)
        return false;
    // A target on the move is followed along the path made for where it was, for a while, and
    // from afar until it has moved a good part of the way: the first steps would be the same.
    double now = gGameServices ? gGameServices->GetGameTime() : 0.0;
    // For an entity target, a search younger than kRepathSeconds keeps the path. After that it is
    // kept while the target's drift from the recorded goal stays below kRepathShare of the
    // distance left. With a share s and 20 units to go, a drift under 20·s keeps it.
    if (now - pathMemo.time < kRepathSeconds)
        return true;
    float moved = Vector2Length(pathMemo.goal.DeltaTo(destination));
    return moved < kRepathShare * Vector2Length(position.DeltaTo(destination));
}

bool Actor::ResumesPathFor(const Entity* entity)
{
    // Behaviours that take turns stop a chase and order it again at once: the stopped path
    // is taken up again rather than searched anew.
    double now = gGameServices ? gGameServices->GetGameTime() : 0.0;
    // Only an actor that is idle, with no search pending, takes back stoppedPath. The order must
    // be toward the same entity, within kRepathSeconds of a search that found steps not yet
    // arrived at. stoppedPath is emptied, so it is resumed at most once.
    if (moving || repathNeeded || !entity || !pathMemo.valid || !pathMemo.hadSteps || pathMemo.arrived ||
        entity != pathMemo.entity.GetAs<Entity>() || now - pathMemo.time >= kRepathSeconds)
        return false;
    path = stoppedPath;
    stoppedPath.count = 0;
    return true;
}

void Actor::StopMoving()
{
    // The path is saved for ResumesPathFor before it is emptied. The search record is left as it
    // is, for the resume check.
    stoppedPath = path;
    moving = false;
    repathNeeded = false;
    path.count = 0;
    moveTargetEntity.Clear();
}

bool Actor::CanReach(const Entity* target)
{
    // Three answers, in order: a recent successful search toward this very target, then standing
    // within reach already, then a full search. The full search keeps no path and is counted in
    // pathSearches.
    double now = gGameServices ? gGameServices->GetGameTime() : 0.0;
    // The reach answer is itself kept about a second, so a move search as recent answers too.
    if (pathMemo.valid && pathMemo.found && target == pathMemo.entity.GetAs<Entity>() && now - pathMemo.time < kReachMaxSeconds)
        return true;
    if (gPathFinder && gPathFinder->EndsAtStart(this, position, target->position, target))
        return true;
    ++pathSearches;
    return gGameServices && gGameServices->FindPath(*this, position, target->position, target, nullptr);
}

bool Actor::ReplaySearch(const WorldPos& from, const WorldPos& goal, const Entity* toward)
{
    double now = gGameServices ? gGameServices->GetGameTime() : 0.0;
    // True means the recorded search stands in for a new one. It must be younger than
    // kRepathSeconds and aimed at the same entity, or at none.
    if (!pathMemo.valid || now - pathMemo.time >= kRepathSeconds || toward != pathMemo.entity.GetAs<Entity>())
        return false;
    // A target on the move is searched for at most every kRepathSeconds: until then the last
    // answer stands, a path walked to its end standing for an arrival.
    if (toward)
        return !pathMemo.found || !pathMemo.hadSteps || pathMemo.arrived;
    // Only an answer without steps is replayed: a path with steps is walked, not asked again.
    return !pathMemo.hadSteps && ActorSameCell(from, pathMemo.from) && ActorSameCell(goal, pathMemo.goal);
}

bool Actor::SearchPath(const WorldPos& from)
{
    // repathNeeded is cleared first, so a failure is not retried at every waypoint. The record
    // stores snapped start and goal, so nearby positions compare equal. A replay empties the path
    // and keeps the old found answer, and a replayed failure also ends the move with kPathFailed.
    repathNeeded = false;
    const Entity* toward = moveTargetEntity.GetAs<Entity>();
    const WorldPos& target = toward ? toward->position : moveDestination;
    WorldPos start = from;
    WorldPos goal = target;
    ActorSnap(start);
    ActorSnap(goal);
    bool found = pathMemo.found;
    if (ReplaySearch(start, goal, toward)) {
        path.count = 0;
    } else {
        // Standing within reach needs no search.
        found = gPathFinder && gPathFinder->EndsAtStart(this, from, target, toward);
        if (found)
            path.count = 0;
        else
            ++pathSearches;
        // When EndsAtStart succeeds, FindPath is skipped. The record then shows found with no
        // steps, so ReplaySearch replays it.
        found = found || (gGameServices && gGameServices->FindPath(*this, from, target, toward, &path));
        pathMemo.from = start;
        pathMemo.goal = goal;
        pathMemo.entity.Set(toward ? moveTargetEntity.Get() : nullptr);
        pathMemo.time = gGameServices ? gGameServices->GetGameTime() : 0.0;
        pathMemo.valid = true;
        pathMemo.found = found;
        pathMemo.hadSteps = found && path.count > 0;
        pathMemo.arrived = false;
        // Marks a path searched during this Walk call, so a blocked step does not search again.
        pathFresh = true;
    }
    if (!found) {
        path.count = 0;
        moving = false;
        Notify(ActorNotice::kPathFailed, nullptr);
    }
    return found;
}

bool Actor::TakeNextWaypoint(const WorldPos& from)
{
    // The cursor is clamped into the step array and the code masked to 0..7, so neither table can
    // be overrun. Each step moves one cell: code 2 from (3,4) on a unit grid gives (4,4).
    int32_t code = path.steps[static_cast<size_t>(std::clamp(path.cursor, 0, PathRecord::kMaxSteps - 1))] & 7;
    GridFrame grid = ActorGrid();
    currentWaypoint = from;
    currentWaypoint.x += static_cast<float>(kActorStepX[code]) * grid.cellSize.x;
    currentWaypoint.y += static_cast<float>(kActorStepY[code]) * grid.cellSize.y;
    currentWaypoint.Normalize();
    currentPathCell = code;
    // After the last step the path reads as empty, so Walk reports arrival once this waypoint is
    // reached.
    if (++path.cursor >= path.count)
        path.count = 0;
    if (!HasClearLineFrom(currentWaypoint)) {
        // A kept path may have been crossed since it was made: a new one goes round (a failed
        // search has given its own notice).
        if (!pathFresh && moving)
            return SearchPath(from) && path.count > 0 && TakeNextWaypoint(from);
        moving = false;
        Notify(ActorNotice::kPathFailed, nullptr);
        return false;
    }
    FaceTowards(currentWaypoint, false);
    headingToWaypoint = true;
    return true;
}

void Actor::Walk()
{
    // This step's distance, step length times movement speed, is spent across as many waypoints as
    // it covers. A pending search runs only while standing on a waypoint, so a segment is never
    // left halfway.
    float step = (gGameServices ? gGameServices->GetStepLength() : 0.0f) * GetMovementSpeed();
    WorldPos where = position;
    pathFresh = false;
    if (waypointReached && repathNeeded)
        SearchPath(where);
    bool moved = false;
    while (step > 0.0f) {
        if (!headingToWaypoint) {
            // An empty path with no waypoint in hand ends the move. The search record marks the
            // arrival, kArrived goes out only if a move was under way, and the order is wiped.
            if (path.count < 1) {
                pathMemo.arrived = true;
                if (moving)
                    Notify(ActorNotice::kArrived, nullptr);
                moving = false;
                repathNeeded = false;
                path.count = 0;
                moveTargetEntity.Clear();
                break;
            }
            // Standing between waypoints with no heading, the walk stops.
            if (!waypointReached || !TakeNextWaypoint(where))
                break;
        }
        WorldPos target = currentWaypoint;
        // The waypoint is brought into the walker's level frame before the delta is taken.
        target.ToLevelFrame(where.level);
        Vector2 delta{target.x - where.x, target.y - where.y};
        float length = Vector2Length(delta);
        float travelled = std::min(length, step);
        WorldPos before = where;
        if (length > 0.0f) {
            where.x += delta.x / length * travelled;
            where.y += delta.y / length * travelled;
        }
        where.Normalize();
        // Mended: the one it walks to may have come nearer since the path was made, and the
        // waypoint then lay inside its body; the walk ends where the two bodies meet.
        if (StepsIntoTarget(before, where)) {
            where = before;
            headingToWaypoint = false;
            waypointReached = true;
            path.count = 0;
            break;
        }
        moved = moved || travelled > 0.0f;
        // Reaching the waypoint carries the leftover distance on: a length of 0.3 with a step of 1
        // leaves 0.7. Snapping stops float drift from building up, and a pending search runs from
        // the cell just reached.
        if (length <= step) {
            headingToWaypoint = false;
            waypointReached = true;
            step -= length;
            ActorSnap(where);
            if (repathNeeded)
                SearchPath(where);
        } else {
            // Stopping short keeps the heading, and no search runs until the waypoint is reached.
            waypointReached = false;
            step = 0.0f;
        }
    }
    SetPosition(where);
    if (moved) {
        PlayAnimation("walk", 5, AnimationMode::Loop, false);
        return;
    }
    if (stanceWord == 3) {
        stanceWord = 1;
        RecalculateStats(false);
    }
    if (IsPlayingAnimation("walk"))
        StopAnimation("walk");
}

bool Actor::StepsIntoTarget(const WorldPos& from, const WorldPos& to) const
{
    const Entity* toward = moveTargetEntity.GetAs<Entity>();
    if (!toward)
        return false;
    // The walk ends only when the step lands closer than the two radii and nearer than before, so
    // an actor already overlapping may still step away.
    float apart = radius + toward->radius;
    float after = to.Distance2D(toward->position);
    return after < apart && after < from.Distance2D(toward->position);
}

void Actor::SetPosition(const WorldPos& newPosition)
{
    if (!position.IsWithinRange(newPosition, kActorMovedRange))
        Notify(ActorNotice::kMoved, nullptr);
    Sentient::SetPosition(newPosition);
    // The first position ever set also becomes home, unless a home was set earlier.
    if (!positioned) {
        positioned = true;
        if (!homeSet)
            homePosition = newPosition;
    }
}

void Actor::Warp(const WorldPos& target)
{
    // Warping discards both the current and the saved path. It marks the actor as standing on a
    // waypoint, so the next Walk can search or set off at once.
    Sentient::Warp(target);
    StopMoving();
    stoppedPath.count = 0;
    headingToWaypoint = false;
    waypointReached = true;
}

void Actor::RegisterPathBlockers(PathFinder& finder, const Vector2& halfSizes, int32_t solidTypeMask) const
{
    if (!gGameServices)
        return;
    // Kept between searches, one list for every actor: a search allocates nothing once warm.
    static thread_local std::vector<int32_t> numbers;
    numbers.clear();
    // The radius is the length of the half-size vector, so the query covers the box's corners;
    // each hit is then checked against the box itself.
    gGameServices->CollectEntitiesNear(position, Vector2Length(halfSizes), false, numbers);
    for (int32_t number : numbers) {
        const Entity* other = gGameServices->GetEntity(number);
        // Only entities with netFlag set and a solidType of 0..30 whose bit is in solidTypeMask
        // become obstacles.
        if (!other || other == this || !other->netFlag || other->solidType < 0 || other->solidType > 30)
            continue;
        if ((solidTypeMask & (1 << other->solidType)) == 0)
            continue;
        if (position.IsWithinExtents(other->position, halfSizes.x, halfSizes.y))
            finder.AddNearbyEntity(other);
    }
}

bool Actor::IsNearestPlayerWithin(float range) const
{
    const Sentient* nearest = gGameServices ? gGameServices->FindNearestPlayer(position) : nullptr;
    if (!nearest)
        return false;
    WorldPos there = nearest->position;
    // Distance is measured in this actor's level frame. With no player the result is false.
    there.ToLevelFrame(position.level);
    return std::hypot(there.x - position.x, there.y - position.y) <= range;
}

void Actor::SnapToWorldGrid(WorldPos& where)
{
    ActorSnap(where);
}

// ---- Looks -----------------------------------------------------------------------------------

void Actor::Idle(bool flag)
{
    if (flags & EntityFlag::Hidden)
        PlayAnimation("idleHiding", flag ? 1 : 3, AnimationMode::Loop, false);
    else
        PlayAnimation("idle", flag ? 1 : 2, AnimationMode::Loop, false);
}

void Actor::Greet()
{
    // Only the first player counts. The actor turns toward that player when it has this actor
    // selected, is within MaxLookAtDistance, and no behaviour above kIdle is running.
    if (!FacesPlayer() || !gGameServices || gGameServices->GetPlayers().empty())
        return;
    const Sentient* player = gGameServices->GetPlayers().front();
    if (!player || player->GetSelectedEntity() != this)
        return;
    if (EntityDistance2D(this, player, false) >= DefFloat("MaxLookAtDistance") || !CanTurn())
        return;
    if (currentBehavior && currentBehavior->GetType() > BehaviorType::kIdle)
        return;
    FaceEntity(player, false);
}

void Actor::FaceHome()
{
    const EntityCovenant* covenant = GetCovenant();
    if (!covenant)
        return;
    // Guards, and NPCs with neither leader nor companion, face their covenant's home entity when
    // no behaviour above kIdle is running. The second argument is true except for guards.
    bool alone = npc && !GetLeader() && !FirstCompanion();
    if (!guard && !alone)
        return;
    if (currentBehavior && currentBehavior->GetType() > BehaviorType::kIdle)
        return;
    if (const Entity* home = covenant->GetHomeEntity())
        FaceEntity(home, !guard);
}

void Actor::FarFade()
{
    // Fades to the definition's Alpha (default 1) when the nearest hated entity is within
    // InvisibleDistance, and to 0 beyond it. A non-positive distance, or no hated entity, leaves
    // alpha alone.
    float invisible = DefFloat("InvisibleDistance");
    if (invisible <= 0.0f)
        return;
    Entity* nearest = FindNearestHated();
    if (!nearest)
        return;
    float wanted = EntityDistance2D(this, nearest, false) <= invisible ? DefFloat("Alpha", 1.0f) : 0.0f;
    if (alpha != wanted)
        FadeTo(wanted, kFarFadeSeconds);
}

void Actor::PlayActorSound(const std::string& name) const
{
    // Empty names are skipped. Otherwise the sound is queued as a world event at the actor's
    // position with kActorSoundRadius.
    if (name.empty() || !gGameServices)
        return;
    WorldEventRequest request;
    request.name = name;
    request.entityNumber = entityNumber;
    request.position = position;
    request.radius = kActorSoundRadius;
    gGameServices->QueueWorldEvent(request);
}

// ---- Being attacked and the event handlers ---------------------------------------------------

void Actor::OnAttackedBy(Entity* attacker)
{
    // Self-inflicted hits are ignored. Otherwise the party is alerted through the leader if there
    // is one, the attacker is hated, and help is called over this actor's aggression range toward
    // the attacker.
    if (attacker == this)
        return;
    Sentient* leader = GetLeader();
    (leader ? leader : this)->AlertParty(attacker);
    Notify(SentientNotice::kAttacked, attacker);
    AddToHateList(attacker);
    if (!gGameServices)
        return;
    gGameServices->CallForHelp(*this, attacker, GetAggressionRange(attacker));
    if (questFigure)
        gGameServices->OnQuestFigureAttacked(*this, attacker);
}

void Actor::OnEnemyHealed(Event& event)
{
    // The healed, the healer and the amount are read in that order from the start of the params.
    // Healing someone this actor holds as hostile makes it hate the healer by the amount, as
    // healing hate. Self-heals are ignored.
    event.params.SetReadPos(0);
    auto* healed = dynamic_cast<Sentient*>(event.ReadEntity());
    auto* healer = dynamic_cast<Sentient*>(event.ReadEntity());
    int32_t amount = event.params.ReadInt();
    if (healed && healer && healed != healer && IsHostile(healed))
        AddHate(healer, static_cast<float>(amount), 2);
}

void Actor::OnEnemyBuffed(Event& event)
{
    // Same layout as a heal, with the skill's entry id in place of the amount. Only a positive
    // hate change is added.
    event.params.SetReadPos(0);
    auto* buffed = dynamic_cast<Sentient*>(event.ReadEntity());
    auto* buffer = dynamic_cast<Sentient*>(event.ReadEntity());
    uint32_t skillWord = event.params.ReadUInt();
    if (!buffed || !buffer || !IsHostile(buffed))
        return;
    float hate = ActorBuffHate(skillWord, *buffer);
    if (hate > 0.0f)
        AddHate(buffer, hate, 4);
}

void Actor::OnPassToBehavior(Event& event)
{
    if (!currentBehavior)
        return;
    // The params are rewound so the behaviour reads the event from its start.
    event.params.SetReadPos(0);
    currentBehavior->HandleEvent(event);
}

void Actor::OnHeardSound(Event& event)
{
    // A sound is heeded only from a source in relationship 0 or 1. It is also limited to once per
    // jittered senses interval. The source is added only when not already hostile and when it can
    // be reached.
    event.params.SetReadPos(0);
    auto* source = dynamic_cast<Sentient*>(event.ReadEntity());
    if (!source || !CanAttack() || !gGameServices)
        return;
    int32_t relation = gGameServices->GetRelationship(source, this);
    if (relation != 0 && relation != 1)
        return;
    if (hearingTimer.running && hearingTimer.remaining > 0.0f)
        return;
    ActorRestartSenses(hearingTimer, DefFloat("SensesTime"));
    if (!IsHostile(source) && CanReach(source))
        AddToHateList(source);
}

void Actor::OnEnemyKilled(Event& event)
{
    event.params.SetReadPos(0);
    // A null result from the cast is ignored by RemoveFromHateList.
    RemoveFromHateList(dynamic_cast<Entity*>(event.ReadEntity()));
}

void Actor::OnOfferQuest(Event&)
{
    if (gGameServices)
        gGameServices->OfferNpcQuest(*this, nullptr);
}
