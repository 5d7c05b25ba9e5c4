// LevelQueries -- what the world and spawn code ask of a generated level: blocks under tiles and points, random places, rolls and small queries.
#include "world/LevelQueries.h"

#include "core/RandomSystem.h"
#include "core/Vector.h"
#include "rules/GameData.h"
#include "world/AreaDefinition.h"
#include "world/AreaResource.h"
#include "world/Level.h"
#include "world/LevelCells.h"
#include "world/LevelData.h"
#include "world/LevelGenerator.h"
#include "world/World.h"

#include <cmath>
#include <unordered_set>

namespace {

// Brings the level's generation up to date before handing back its data, so callers see a fresh
// grid. The pointer can still be null, and the grid may still be ungenerated while the area file
// is loading, so every caller also checks data->generated.
LevelData* QueryData(Level& level)
{
    LevelGenerator::EnsureGenerated(level);
    return level.data.get();
}

// Reads the row-major grid without starting generation: entry = blockY * blocksPerRow + blockX, so
// block (3, 2) in a grid 8 blocks wide is entry 19. Missing data, an ungenerated grid and
// coordinates off the grid all give -1, the same value as an empty block.
int32_t QueryBlockAt(const Level& level, int32_t blockX, int32_t blockY)
{
    const LevelData* data = level.data.get();
    if (!data || !data->generated || blockX < 0 || blockY < 0 || blockX >= data->geometry.blocksPerRow ||
        blockY >= data->geometry.blocksPerColumn)
        return -1;
    return data->blockGrid[static_cast<size_t>(blockY * data->geometry.blocksPerRow + blockX)];
}

// Snaps a drawn point onto the world grid and normalizes it. Normalizing may carry the point onto
// a neighbouring level and change its level index, so callers compare point.level with the level
// they asked about.
WorldPos QuerySnapped(int32_t index, float x, float y)
{
    static const GameSystemTuning kDefaults;
    const GameSystemTuning& tuning = gGameData ? gGameData->GetTuning() : kDefaults;
    GridFrame grid{{tuning.gridOffset.x, tuning.gridOffset.y}, {tuning.gridSize.x, tuning.gridSize.y}};
    Vector2 snapped = SnapToGrid({x, y}, grid);
    WorldPos point{index, snapped.x, snapped.y, true};
    point.Normalize();
    return point;
}

} // namespace

namespace LevelQueries {

// Uses the level's own geometry, or the current one when the level has no data yet. Example: with
// blockTileWidth 4, tileX 10 gives block column 2 and localX 2. On -1, localX and localY are left
// as they were.
int32_t TileToBlock(const Level& level, int32_t tileX, int32_t tileY, int32_t& localX, int32_t& localY)
{
    LevelGeometry g = level.data ? level.data->geometry : LevelGeometry::Current();
    if (tileX < 0 || tileY < 0 || tileX >= g.blocksPerRow * g.blockTileWidth || tileY >= g.blocksPerColumn * g.blockTileHeight)
        return -1;
    int32_t bx = tileX / g.blockTileWidth;
    int32_t by = tileY / g.blockTileHeight;
    localX = tileX - bx * g.blockTileWidth;
    localY = tileY - by * g.blockTileHeight;
    return by * g.blocksPerRow + bx;
}

int32_t WorldToBlock(const Level& level, float x, float y)
{
    LevelGeometry g = level.data ? level.data->geometry : LevelGeometry::Current();
    // The finite check must come first: NaN fails every comparison and would get past the sign
    // test, and casting it to an integer is undefined.
    if (!std::isfinite(x) || !std::isfinite(y) || x < 0.0f || y < 0.0f)
        return -1;
    // Floor division by the block size. With blockWidth 256, x = 600 falls in block column 2.
    float bx = std::floor(x / g.blockWidth);
    float by = std::floor(y / g.blockHeight);
    if (bx >= static_cast<float>(g.blocksPerRow) || by >= static_cast<float>(g.blocksPerColumn))
        return -1;
    return static_cast<int32_t>(by) * g.blocksPerRow + static_cast<int32_t>(bx);
}

ResourceHandle GetTileTexture(Level& level, int32_t tileX, int32_t tileY)
{
    // Keeps the level's own texture when it has none or no area is loaded. A border wall replaces
    // it only when the wall lookup returns a valid handle.
    ResourceHandle own = GetOwnTileTexture(level, tileX, tileY);
    AreaResource* area = LevelGenerator::GetArea(level);
    if (!own.IsValid() || !area)
        return own;
    ResourceHandle wall = LevelCells::GetBorderWallTexture(level, *area, tileX, tileY, own);
    return wall.IsValid() ? wall : own;
}

ResourceHandle GetOwnTileTexture(Level& level, int32_t tileX, int32_t tileY)
{
    // Generation is brought up to date before the tile is mapped, so the index and the grid entry
    // come from the same generated data.
    LevelData* data = QueryData(level);
    int32_t lx = 0;
    int32_t ly = 0;
    int32_t index = TileToBlock(level, tileX, tileY, lx, ly);
    AreaResource* area = LevelGenerator::GetArea(level);
    if (!data || !data->generated || index < 0 || !area)
        return {};
    return area->GetTileTexture(data->blockGrid[static_cast<size_t>(index)], lx, ly);
}

int32_t GetTileObject(Level& level, int32_t tileX, int32_t tileY, ResourceHandle& model, int32_t& value)
{
    LevelData* data = QueryData(level);
    int32_t lx = 0;
    int32_t ly = 0;
    int32_t index = TileToBlock(level, tileX, tileY, lx, ly);
    AreaResource* area = LevelGenerator::GetArea(level);
    // On any failure the model is reset and -1 returned; value is left untouched.
    if (!data || !data->generated || index < 0 || !area) {
        model.Reset();
        return -1;
    }
    return area->GetTileObject(data->blockGrid[static_cast<size_t>(index)], lx, ly, model, value);
}

// Does not start generation. It checks the grid's size first. Unless the level shows a bound area,
// the area definition's maxBlockWidth and maxBlockHeight also apply when they are at least 1: with
// maxBlockWidth 5, blockX 5 is out of bounds even if the grid is wider.
bool IsBlockInBounds(const Level& level, int32_t blockX, int32_t blockY)
{
    const LevelData* data = level.data.get();
    if (!data || blockX < 0 || blockY < 0 || blockX >= data->geometry.blocksPerRow || blockY >= data->geometry.blocksPerColumn)
        return false;
    if (data->boundArea || !level.area)
        return true;
    return !(level.area->maxBlockWidth >= 1 && blockX >= level.area->maxBlockWidth) &&
           !(level.area->maxBlockHeight >= 1 && blockY >= level.area->maxBlockHeight);
}

bool IsBlockEmpty(Level& level, int32_t blockX, int32_t blockY)
{
    LevelData* data = QueryData(level);
    // True only once the level is generated. Because QueryBlockAt answers -1 off the grid, a
    // coordinate outside the level also counts as empty; an ungenerated level answers false.
    return data && data->generated && QueryBlockAt(level, blockX, blockY) < 0;
}

bool IsBlockReachable(Level& level, int32_t blockX, int32_t blockY)
{
    LevelData* data = QueryData(level);
    // The QueryBlockAt test also keeps the visited lookup inside the grid, because off-grid
    // coordinates return -1 here first.
    if (!data || !data->generated || QueryBlockAt(level, blockX, blockY) < 0)
        return false;
    return data->visited[static_cast<size_t>(blockY * data->geometry.blocksPerRow + blockX)];
}

int32_t GetGridEntry(const Level& level, int32_t index)
{
    const LevelData* data = level.data.get();
    // The same lookup by flat grid index, bounded by the grid's real size; it does not start
    // generation.
    if (!data || !data->generated || index < 0 || index >= static_cast<int32_t>(data->blockGrid.size()))
        return -1;
    return data->blockGrid[static_cast<size_t>(index)];
}

int32_t RollBlockMonsters(Level& level, int32_t index, bool always)
{
    // Needs both generated data and an area definition, otherwise 0. QueryData runs first so that
    // GetGridEntry reads a fresh grid. A block flagged forceMonsters rolls as if always were set.
    if (!QueryData(level) || !level.area)
        return 0;
    AreaResource* area = LevelGenerator::GetArea(level);
    const AreaBlock* block = area ? area->GetBlock(GetGridEntry(level, index)) : nullptr;
    return level.area->RollMonstersPerBlock(always || (block && block->forceMonsters));
}

int32_t RollBlockChests(Level& level, int32_t index, bool always)
{
    // Works like RollBlockMonsters, with the block's forceChests flag and the area's chest roll.
    if (!QueryData(level) || !level.area)
        return 0;
    AreaResource* area = LevelGenerator::GetArea(level);
    const AreaBlock* block = area ? area->GetBlock(GetGridEntry(level, index)) : nullptr;
    return level.area->RollChestsPerBlock(always || (block && block->forceChests));
}

WorldPos RandomPointInLevel(Level& level)
{
    LevelData* data = level.data.get();
    // Only a level that already has data is brought up to date; without data, points are drawn
    // over the default geometry and accepted without a reachability test.
    if (data)
        LevelGenerator::EnsureGenerated(level);
    LevelGeometry g = data ? data->geometry : LevelGeometry::Current();
    const AreaDefinition* area = level.area;
    // The area's block limit narrows the draw. With maxBlockWidth 3 and blockWidth 256, x is drawn
    // scaled to 768 rather than to the whole level width.
    float width = area && area->maxBlockWidth >= 1 ? static_cast<float>(area->maxBlockWidth) * g.blockWidth
                                                   : static_cast<float>(g.levelTileWidth) * g.tileSize;
    float height = area && area->maxBlockHeight >= 1 ? static_cast<float>(area->maxBlockHeight) * g.blockHeight
                                                     : static_cast<float>(g.levelTileHeight) * g.tileSize;
    bool generated = data && data->generated;
    for (int32_t draw = 0; draw < kMaxPointDraws; ++draw) {
        float x = DrawRandomScaled(RandomStream::BlockPoints, width);
        float y = DrawRandomScaled(RandomStream::BlockPoints, height);
        WorldPos point = QuerySnapped(level.index, x, y);
        if (point.level != level.index)
            continue;
        int32_t index = WorldToBlock(level, point.x, point.y);
        // Before generation any point that stays on the level is accepted. After generation the
        // block under it must be on the grid and marked visited.
        if (!generated || (index >= 0 && data->visited[static_cast<size_t>(index)]))
            return point;
    }
    // Nothing reachable was drawn: the middle of the first reachable block, if any.
    for (int32_t index = 0; generated && index < g.BlockCount(); ++index) {
        if (data->visited[static_cast<size_t>(index)]) {
            // Index 10 in a grid 8 blocks wide is column 2, row 1, so the point returned is (2.5 *
            // blockWidth, 1.5 * blockHeight).
            float x = (static_cast<float>(index % g.blocksPerRow) + 0.5f) * g.blockWidth;
            float y = (static_cast<float>(index / g.blocksPerRow) + 0.5f) * g.blockHeight;
            return WorldPos{level.index, x, y, true};
        }
    }
    return WorldPos{-1, 0.0f, 0.0f, true};
}

WorldPos RandomPointInBlock(Level& level, int32_t blockX, int32_t blockY)
{
    // Neither block range nor generation is checked. Normalization moves a point past the level's
    // edge onto another level, and such draws are retried.
    LevelGeometry g = level.data ? level.data->geometry : LevelGeometry::Current();
    WorldPos point{level.index, 0.0f, 0.0f, true};
    for (int32_t draw = 0; draw < kMaxPointDraws; ++draw) {
        float x = static_cast<float>(blockX) * g.blockWidth + DrawRandomScaled(RandomStream::GameData, g.blockWidth);
        float y = static_cast<float>(blockY) * g.blockHeight + DrawRandomScaled(RandomStream::GameData, g.blockHeight);
        point = WorldPos{level.index, x, y, true};
        point.Normalize();
        if (point.level == level.index)
            return point;
    }
    return WorldPos{-1, 0.0f, 0.0f, true};
}

void ClearTileCellsAround(Level& level, int32_t tileX, int32_t tileY)
{
    LevelData* data = level.data.get();
    // An empty cell list has nothing built yet, so there is nothing to clear.
    if (!data || data->tileCells.empty())
        return;
    const LevelGeometry& g = data->geometry;
    for (int32_t y = tileY - 1; y <= tileY + 1; ++y) {
        for (int32_t x = tileX - 1; x <= tileX + 1; ++x) {
            // The 3 x 3 square is clipped at the level's edges, so a tile on the border resets
            // only its neighbours inside the level.
            if (x < 0 || y < 0 || x >= g.levelTileWidth || y >= g.levelTileHeight)
                continue;
            data->tileCells[static_cast<size_t>(y * g.levelTileWidth + x)] = {};
        }
    }
}

void InvalidateCachedBlocks(Level& level)
{
    LevelData* data = level.data.get();
    if (!data)
        return;
    // Clearing the movement, sight and built flags leaves the grid alone but makes every block's
    // cell bits be built again.
    std::fill(data->movementBits.begin(), data->movementBits.end(), false);
    std::fill(data->sightBits.begin(), data->sightBits.end(), false);
    std::fill(data->blockBuilt.begin(), data->blockBuilt.end(), false);
}

const DatabaseEntry* PickChestType(const Level& level)
{
    // A negative kind from the area, or a level with no area, gives null. Otherwise the kind
    // indexes the area's chest list.
    int32_t kind = level.area ? level.area->PickChestKind() : -1;
    return kind < 0 ? nullptr : level.area->chestKinds[static_cast<size_t>(kind)].entry;
}

const DatabaseEntry* PickTrapType(const Level& level)
{
    int32_t kind = level.area ? level.area->PickTrapKind() : -1;
    return kind < 0 ? nullptr : level.area->trapKinds[static_cast<size_t>(kind)].entry;
}

const Level& TopLevel(const Level& level)
{
    // Parent links are made by the layout, but a loop in them must not hang the caller.
    std::unordered_set<const Level*> visited{&level};
    const Level* top = &level;
    // insert reports false when a parent was already seen, so a cycle stops at the last new level
    // instead of looping.
    while (top->parent && visited.insert(top->parent).second)
        top = top->parent;
    return *top;
}

int32_t GetGateCount(const Level& level)
{
    return static_cast<int32_t>(level.gates.size());
}

LevelGate GetGate(const Level& level, int32_t i)
{
    // An index outside the list yields a gate at level -1.
    if (i < 0 || i >= GetGateCount(level))
        return LevelGate{WorldPos{-1, 0.0f, 0.0f, true}};
    return level.gates[static_cast<size_t>(i)];
}

int32_t GetDownwardGateTarget(const Level& level)
{
    // Gates are scanned in list order; only the first gate flagged leadsDown counts.
    for (int32_t i = 0; i < GetGateCount(level); ++i) {
        LevelGate gate = GetGate(level, i);
        if (gate.leadsDown)
            return gate.targetLevel;
    }
    return -1;
}

} // namespace LevelQueries
