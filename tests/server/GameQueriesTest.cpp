// GameQueriesTest -- the radius filter against a walk of the whole table, spawn rings at their edges, clear lines, line traces by their masks, and places that are no number.
#include "server/GameWorld.h"

#include "core/RandomSystem.h"
#include "entities/Sentient.h"

#include <cmath>
#include <limits>
#include <set>

namespace {

// Reports itself as a projectile and nothing else, so filter bit 0x80 has entities to select.
class QueryProjectile : public Entity {
public:
    bool IsProjectile() const override { return true; }
};

// Reports itself as a chest and nothing else, so filter bit 0x800 has entities to select.
class QueryChest : public Entity {
public:
    bool IsChest() const override { return true; }
};

class GameQueries : public GameWorld {
protected:
    // The radius bits as the table of the game's rules states them, applied to every entity of
    // the table by exact distance.
    std::set<int32_t> Oracle(const WorldPos& centre, const Entity* source, float radius, uint32_t filter,
                             bool addSourceRadius) const
    {
        // The source's own radius widens the search: a radius of 100 with a source of radius 20
        // searches 120.
        if (addSourceRadius && source)
            radius += source->radius;
        std::set<int32_t> kept;
        // Walks every slot up to kMaxEntities instead of any grid, so an entity the grid misses or
        // keeps twice shows up as a difference from the real search.
        for (int32_t i = 0; i < GameServices::kMaxEntities; ++i) {
            const Entity* e = game->GetEntity(i);
            // Off every level is in no grid.
            if (!e || e->position.level == -1 || Vector2Length(centre.DeltaTo(e->position)) - e->radius > radius)
                continue;
            // Living needs both a positive maximum and positive health, so an entity with
            // maxHealth 0 is never living and bit 0x40 always drops it.
            bool living = e->maxHealth > 0 && e->health > 0;
            // True only when both the entity and the source are Sentient; a null source makes it
            // false, so bits 0x8 and 0x200 include nothing without a source.
            bool sentients = dynamic_cast<const Sentient*>(e) && dynamic_cast<const Sentient*>(source);
            int32_t relation = game->GetRelationship(source, e);
            // An exclusion wins over any inclusion: with filter 0x1 | 0x10 every entity in range
            // is kept except the source itself.
            bool excluded = ((filter & 0x10) && e == source) || ((filter & 0x40) && !living) ||
                            ((filter & 0x1000) && !(source && source->IsRelatedTo(e))) ||
                            ((filter & 0x2000) && !e->IsCreature()) ||
                            ((filter & 0x100) && source && source->IsFriendly(e)) ||
                            ((filter & 0x400) && e->covenantIndex >= 0);
            // At least one inclusion bit must match; a filter with no inclusion bit set keeps
            // nothing. Bit 0x20 takes the dead: a maximum above zero and health below 1.
            bool included = (filter & 0x1) || ((filter & 0x2) && source && source->IsFriendly(e)) ||
                            ((filter & 0x8) && sentients && relation > 2) ||
                            ((filter & 0x200) && sentients && relation > 1) ||
                            ((filter & 0x4) && source && source->IsHostile(e)) ||
                            ((filter & 0x20) && e->maxHealth > 0 && e->health < 1) ||
                            ((filter & 0x80) && e->IsProjectile()) || ((filter & 0x800) && e->IsChest());
            if (!excluded && included)
                kept.insert(i);
        }
        return kept;
    }

    std::set<int32_t> Found(const WorldPos& centre, const Entity* source, float radius, uint32_t filter,
                            bool addSourceRadius) const
    {
        std::vector<Entity*> found;
        game->FindEntitiesInRadius(centre, source, radius, filter, found, addSourceRadius);
        std::set<int32_t> numbers;
        for (Entity* entity : found)
            numbers.insert(entity->entityNumber);
        // The set drops repeats, so equal sizes show that FindEntitiesInRadius returned no entity
        // twice.
        EXPECT_EQ(numbers.size(), found.size());
        return numbers;
    }

    // Carried into the level it lands on, as every position of a moving entity is.
    WorldPos Place(RandomSystem& stream, float spread)
    {
        int32_t level = stream.RandomInt(RandomStream::GameData, 3);
        // Each axis lands around 2048 by the draw less a half times the spread: a draw of 0.9 with
        // spread 8000 gives 2048 + 0.4 * 8000 = 5248.
        WorldPos place = At(2048.0f + (stream.RandomFloat(RandomStream::GameData) - 0.5f) * spread,
                            2048.0f + (stream.RandomFloat(RandomStream::GameData) - 0.5f) * spread, level);
        place.Normalize();
        return place;
    }
};

TEST_F(GameQueries, EveryFilterAndItsNearestAgreeWithAWalkOfTheWholeTable)
{
    RandomSystem stream(77);
    std::vector<Entity*> all;
    for (int32_t i = 0; i < 300; ++i) {
        // Four kinds, sentient, projectile, chest and plain, so that each type-based bit meets
        // both matching and non-matching entities.
        int32_t kind = stream.RandomInt(RandomStream::GameData, 4);
        Entity* entity = kind == 0 ? Spawn<Sentient>(0, 0) : kind == 1 ? Spawn<QueryProjectile>(0, 0)
                                                       : kind == 2 ? Spawn<QueryChest>(0, 0) : Spawn(0, 0);
        entity->SetPosition(Place(stream, 8000.0f));
        entity->radius = stream.RandomFloat(RandomStream::GameData) * 30.0f;
        // Health and maximum are drawn small so that zero appears in both, mixing living, dead and
        // health-less entities.
        entity->maxHealth = stream.RandomInt(RandomStream::GameData, 3);
        entity->health = stream.RandomInt(RandomStream::GameData, 3);
        // The draw less one gives covenant indices from -1 upward, so bit 0x400 meets both
        // entities without a covenant and those with one.
        entity->covenantIndex = stream.RandomInt(RandomStream::GameData, 3) - 1;
        all.push_back(entity);
    }
    // Links some neighbouring Sentient pairs as companions, so the queries run over entities with
    // and without companions.
    for (int32_t k = 0; k + 1 < 300; k += 3)
        if (auto* leader = dynamic_cast<Sentient*>(all[static_cast<size_t>(k)]))
            if (auto* companion = dynamic_cast<Sentient*>(all[static_cast<size_t>(k + 1)]))
                leader->AddCompanion(companion, 4);
    // The fourteen bits the oracle knows; each query sets each bit when its draw comes out zero.
    const uint32_t bits[] = {0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x40, 0x80, 0x100, 0x200, 0x400, 0x800, 0x1000, 0x2000};
    for (int32_t query = 0; query < 600; ++query) {
        uint32_t filter = 0;
        for (uint32_t bit : bits)
            if (stream.RandomInt(RandomStream::GameData, 4) == 0)
                filter |= bit;
        // The oracle and the real search both ask GetRelationship, so whatever this value makes it
        // return is compared alike.
        game->relationship = stream.RandomInt(RandomStream::GameData, 5);
        // Every fifth query has no source, which takes the null-source paths of both the oracle
        // and the search.
        const Entity* source = query % 5 == 0 ? nullptr : all[static_cast<size_t>(stream.RandomInt(RandomStream::GameData, 300))];
        // On odd queries with a source, the centre is the source's own position, so the source
        // always lies in range.
        WorldPos centre = source && query % 2 ? source->position : Place(stream, 8000.0f);
        float radius = stream.RandomFloat(RandomStream::GameData) * 1200.0f;
        // Every third query adds the source's radius.
        bool wide = query % 3 == 0;
        std::set<int32_t> kept = Oracle(centre, source, radius, filter, wide);
        ASSERT_EQ(Found(centre, source, radius, filter, wide), kept) << "query " << query << " filter " << filter;
        // Random places tie on no distance, so the nearest is one entity.
        const Entity* nearest = nullptr;
        for (int32_t number : kept) {
            const Entity* entity = game->GetEntity(number);
            // Measures centre to centre, not to the edge; the strict comparison keeps the first
            // kept entity, and nullptr stays when nothing was kept.
            if (!nearest || Vector2Length(centre.DeltaTo(entity->position)) < Vector2Length(centre.DeltaTo(nearest->position)))
                nearest = entity;
        }
        ASSERT_EQ(game->FindNearestEntity(centre, source, radius, filter, wide), nearest) << "query " << query;
    }
}

TEST_F(GameQueries, RingZeroTestsOnlyTheCentreAndANegativeMaximumTestsNothing)
{
    int32_t asked = 0;
    game->bodyBlocked = [&asked](const WorldPos&) {
        ++asked;
        return true;
    };
    Entity body;
    SpawnSearch search;
    search.entity = &body;
    WorldPos out;
    // Ring 0 asks the blocked hook once, for the centre alone, and fails when that one answer is
    // blocked.
    EXPECT_FALSE(game->FindSpawnPosition(At(500, 500), 0, search, false, out));
    EXPECT_EQ(asked, 1);
    asked = 0;
    // A negative maximum asks nothing at all, yet the call succeeds with the centre when its
    // fourth argument is true.
    EXPECT_TRUE(game->FindSpawnPosition(At(500, 500), -1, search, true, out));
    EXPECT_EQ(asked, 0);
    EXPECT_FLOAT_EQ(out.x, 500.0f);
    // Without the hook the game's own body test answers, and the centre at 500, 500 passes it.
    game->bodyBlocked = nullptr;
    EXPECT_TRUE(game->FindSpawnPosition(At(500, 500), 0, search, false, out));
    EXPECT_FLOAT_EQ(out.y, 500.0f);
}

TEST_F(GameQueries, RingsCarryIntoTheNeighbourLevelOnlyWhenAllowed)
{
    // Every place on level 0 is blocked, so only a place carried into another level can succeed.
    game->bodyBlocked = [](const WorldPos& where) { return where.level == 0; };
    Entity body;
    SpawnSearch search;
    search.entity = &body;
    WorldPos out;
    // Five units short of the level's far edge, so one ring step crosses it.
    WorldPos edge = At(RowWorld::kLevelSize - 5.0f, 1000, 0);
    // Without otherLevels the ring stays on level 0, where everything is blocked.
    EXPECT_FALSE(game->FindSpawnPositionInRing(edge, 1, search, out));
    search.otherLevels = true;
    ASSERT_TRUE(game->FindSpawnPositionInRing(edge, 1, search, out));
    EXPECT_EQ(out.level, 1);
    // The step carried past the edge lands on level 1: kLevelSize - 5 + 32 wraps to x = 27.
    EXPECT_NEAR(out.x, 32.0f - 5.0f, 1e-3f);
}

TEST_F(GameQueries, AClearLineMaskOfZeroMeansNormalAndTransparentBlockers)
{
    Entity* target = Spawn(1300, 1000);
    Entity* blocker = Spawn(1150, 1000);
    blocker->radius = 20.0f;
    // Solid types 0 and 2 block when the mask is zero.
    for (int32_t type : {0, 2}) {
        blocker->solidType = type;
        EXPECT_FALSE(game->HasClearLine(At(1000, 1000), target, 0)) << type;
    }
    // Types 1 and 3 pass a zero mask but block when their own bit is asked: type 1 by mask 2, type
    // 3 by mask 8.
    for (int32_t type : {1, 3}) {
        blocker->solidType = type;
        EXPECT_TRUE(game->HasClearLine(At(1000, 1000), target, 0)) << type;
        EXPECT_FALSE(game->HasClearLine(At(1000, 1000), target, 1u << type)) << type;
    }
    target->flags |= EntityFlag::IgnoresObstacles;
    game->cellBlocked = [](const WorldPos&) { return true; };
    // A target that ignores obstacles is reachable even with every cell blocked and mask 7.
    EXPECT_TRUE(game->HasClearLine(At(1000, 1000), target, 7)) << "always reachable";
}

// Two bodies one inside the other (followers that took one cell) part: a step that nowhere comes
// nearer the other is clear, one across it is not.
TEST_F(GameQueries, ABodyInsideAnotherStepsOutButNotAcrossIt)
{
    Entity* mover = Spawn(1000, 1000);
    Entity* other = Spawn(1008, 1000);
    mover->radius = 16.0f;
    other->radius = 16.0f;
    EXPECT_TRUE(game->HasClearLine(At(980, 1000), mover, 0)) << "away";
    EXPECT_TRUE(game->HasClearLine(At(1000, 1020), mover, 0)) << "aside";
    // From 1000 to 1030 the mover passes through the other's centre at 1008.
    EXPECT_FALSE(game->HasClearLine(At(1030, 1000), mover, 0)) << "across the other's middle";
    // Moving to 1004 brings the centres from 8 apart to 4 apart, nearer than before.
    EXPECT_FALSE(game->HasClearLine(At(1004, 1000), mover, 0)) << "deeper in";
}

TEST_F(GameQueries, ATraceStopsAtTheFirstBlockedCellOfTheRightKind)
{
    // Only a band of cells with x between 1200 and 1264 is blocked for movement.
    game->cellBlocked = [](const WorldPos& where) { return where.x > 1200.0f && where.x < 1264.0f; };
    Entity* hit = nullptr;
    // True means blocked: mask 4 meets the band, and hit stays null because no entity stopped the
    // line.
    EXPECT_TRUE(game->TraceLine(At(1000, 1000), At(1500, 1000), 4u, nullptr, nullptr, hit));
    EXPECT_EQ(hit, nullptr);
    // The sight hook is still unset here, so the band does not stop mask 1.
    EXPECT_FALSE(game->TraceLine(At(1000, 1000), At(1500, 1000), 1u, nullptr, nullptr, hit)) << "mask 1 asks sight";
    game->sightBlocked = game->cellBlocked;
    EXPECT_TRUE(game->TraceLine(At(1000, 1000), At(1500, 1000), 1u, nullptr, nullptr, hit));
    // Ending at 1190 stops short of the band, so the trace is clear.
    EXPECT_FALSE(game->TraceLine(At(1000, 1000), At(1190, 1000), 4u, nullptr, nullptr, hit));
}

TEST_F(GameQueries, ATraceOfTwoEqualPointsTestsNoCellOnlyEntities)
{
    game->cellBlocked = [](const WorldPos&) { return true; };
    Entity* shooter = Spawn(1000, 1000);
    Entity* blocker = Spawn(1005, 1000);
    blocker->radius = 10.0f;
    Entity* hit = nullptr;
    // Counts the cell questions asked from here on, to show that equal end points ask none.
    game->cellQuestions = 0;
    EXPECT_FALSE(game->TraceLine(At(1000, 1000), At(1000, 1000), 1u, shooter, nullptr, hit))
        << "a plain entity blocks sight only when flagged";
    EXPECT_EQ(game->cellQuestions, 0);
    EXPECT_FALSE(game->TraceLine(At(1000, 1000), At(1000, 1000), 4u, shooter, nullptr, hit)) << "kind 0 is not in mask 4";
    // Mask 5 is stopped by the plain blocker, which masks 1 and 4 alone each passed, and hit names
    // it.
    EXPECT_TRUE(game->TraceLine(At(1000, 1000), At(1000, 1000), 5u, shooter, nullptr, hit));
    EXPECT_EQ(hit, blocker);
    // With alwaysBlocks set, even the sight-only mask 1 stops at the blocker.
    blocker->alwaysBlocks = true;
    EXPECT_TRUE(game->TraceLine(At(1000, 1000), At(1000, 1000), 1u, shooter, nullptr, hit));
    EXPECT_EQ(hit, blocker);
}

TEST_F(GameQueries, ATraceNeverStopsOnItsShooterOrTheIgnoredEntity)
{
    Entity* shooter = Spawn(1000, 1000);
    shooter->radius = 30.0f;
    shooter->alwaysBlocks = true;
    Entity* target = Spawn(1200, 1000);
    target->radius = 30.0f;
    target->alwaysBlocks = true;
    Entity* hit = nullptr;
    // Both the shooter and the target always block, yet neither stops a trace that names them.
    EXPECT_FALSE(game->TraceLine(At(1000, 1000), At(1200, 1000), 1u, shooter, target, hit));
    // Once the target is no longer named as ignored, it stops the line.
    EXPECT_TRUE(game->TraceLine(At(1000, 1000), At(1200, 1000), 1u, shooter, nullptr, hit));
    EXPECT_EQ(hit, target);
    // The gate sits 10 above the line with radius 20, so the line passes through it.
    Entity* gate = Spawn(1100, 1010);
    gate->radius = 20.0f;
    gate->solidType = 1;
    // Mask 2 is bit 1 shifted by solid type 1, so the gate stops it; mask 4 does not.
    EXPECT_TRUE(game->TraceLine(At(1000, 1000), At(1200, 1000), 2u, shooter, target, hit));
    EXPECT_EQ(hit, gate);
    EXPECT_FALSE(game->TraceLine(At(1000, 1000), At(1200, 1000), 4u, shooter, target, hit));
    // With netFlag cleared the gate counts as not solid and no longer stops mask 2.
    gate->netFlag = false;
    EXPECT_FALSE(game->TraceLine(At(1000, 1000), At(1200, 1000), 2u, shooter, target, hit)) << "not solid";
}

TEST_F(GameQueries, ATraceCrossesIntoTheNeighbourLevel)
{
    std::vector<int32_t> levels;
    // Records the level of each cell asked; only level 1 beyond x = 100 is blocked.
    game->cellBlocked = [&levels](const WorldPos& where) {
        levels.push_back(where.level);
        return where.level == 1 && where.x > 100.0f;
    };
    Entity* hit = nullptr;
    // The end at x = 90 on level 1 never reaches the blocked part, and the last cell asked lies on
    // level 1.
    EXPECT_FALSE(game->TraceLine(At(RowWorld::kLevelSize - 100, 50, 0), At(90, 50, 1), 4u, nullptr, nullptr, hit));
    EXPECT_EQ(levels.back(), 1);
    // Running on to x = 300 on level 1 enters the blocked part.
    EXPECT_TRUE(game->TraceLine(At(RowWorld::kLevelSize - 100, 50, 0), At(300, 50, 1), 4u, nullptr, nullptr, hit));
}

TEST_F(GameQueries, PlacesThatAreNoNumberAreBlockedAndFindNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    Entity* target = Spawn(1000, 1000);
    Entity* hit = nullptr;
    game->cellQuestions = 0;
    for (float bad : {nan, inf, -inf}) {
        // A start or end that is NaN or infinite counts as blocked, whatever the mask.
        EXPECT_TRUE(game->TraceLine(At(bad, 1000), At(1000, 1000), 4u, nullptr, nullptr, hit));
        EXPECT_TRUE(game->TraceLine(At(1000, 1000), At(1000, bad), 1u, target, nullptr, hit));
        EXPECT_FALSE(game->HasClearLine(At(bad, 1000), target, 0));
        std::vector<int32_t> numbers;
        // A centre that is no number finds nothing, even with a huge radius.
        game->CollectEntitiesNear(At(bad, bad), 1e9f, true, numbers);
        EXPECT_TRUE(numbers.empty());
        // A radius that is no number finds nothing either.
        game->CollectEntitiesNear(At(1000, 1000), bad, true, numbers);
        EXPECT_TRUE(numbers.empty());
    }
    // A far end would take billions of steps: refused as blocked before any cell is asked.
    EXPECT_TRUE(game->TraceLine(At(1000, 1000), At(1e30f, 1000), 4u, nullptr, nullptr, hit));
    // The counter also covers the loop above, so traces with ends that are no number asked no cell
    // either.
    EXPECT_EQ(game->cellQuestions, 0);
}

TEST(GameWorldCells, TheRealGameAnswersBlockedForPlacesThatAreNoNumber)
{
    // Built with 2, level 1 is known and level 2 is not, as the last checks show.
    RowWorld row(2);
    Game game;
    game.ResetLevels();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(game.IsCellBlocked({0, nan, 10.0f, true}));
    EXPECT_TRUE(game.IsCellSightBlocked({0, 10.0f, nan, true}));
    EXPECT_TRUE(game.IsBodyBlocked({0, nan, nan, true}, 10.0f));
    // A body radius that is NaN is blocked even at an ordinary place.
    EXPECT_TRUE(game.IsBodyBlocked({0, 10.0f, 10.0f, true}, nan));
    EXPECT_TRUE(game.IsCellBlocked({5, 10.0f, 10.0f, true})) << "no such level";
    EXPECT_FALSE(game.IsKnownLevel(2));
    EXPECT_TRUE(game.IsKnownLevel(1));
}

} // namespace
