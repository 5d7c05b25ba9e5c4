// Game -- the game's side of the level objects: linked gate pairs and the world's gates, secret levels and secrets found, relocation of blocked objects.
#include "server/Game.h"

#include "core/Database.h"
#include "core/DatabaseEntry.h"
#include "core/DebugSystem.h"
#include "core/EngineEnums.h"
#include "core/StringUtil.h"
#include "entities/Gate.h"
#include "entities/Sentient.h"
#include "rules/GameData.h"
#include "rules/quests/QuestBase.h"
#include "server/quests/GameQuests.h"
#include "server/quests/Quest.h"
#include "world/Level.h"
#include "world/LevelGenerator.h"
#include "world/LevelQueries.h"
#include "world/World.h"
#include "world/WorldGateRecords.h"

namespace {

constexpr const char* kGameSecretSound = "Sounds/secretFound.ogg";
constexpr float kGameSecretSoundRadius = 100.0f;
// Solid kinds that keep a relocated object off a spot: Normal, Gate and Transparent.
constexpr uint32_t kGameRelocateMask = 7;

// The tuning comes from the game data when it exists, else from a default-constructed static copy,
// so callers always get a valid reference and need no null check.
const GameSystemTuning& GameObjectTuning()
{
    static const GameSystemTuning kGameObjectDefaults;
    return gGameData ? gGameData->GetTuning() : kGameObjectDefaults;
}

} // namespace

LinkedGates Game::CreateLinkedGates(const DatabaseEntry* record, const WorldPos& a, const WorldPos& b, int32_t kind)
{
    return Gate::CreateLinkedPair(record, a, b, kind);
}

// Returns the secret level after the last one handed out, without consuming it. For example, with
// the first at 10 and a count of 3: lastSecretLevel -1 gives 10, 11 gives 12, and 12 gives 13,
// which is past the range, so -1. It also returns -1 with no world or when that level isn't
// loaded.
int32_t Game::PeekSecretLevel() const
{
    if (!gWorld)
        return -1;
    int32_t first = gWorld->GetFirstSecretLevel();
    int32_t next = lastSecretLevel < first ? first : lastSecretLevel + 1;
    if (next >= first + gWorld->GetSecretLevelCount() || !gWorld->GetLevel(next))
        return -1;
    return next;
}

// Advances lastSecretLevel only on success, so once the range is used up every call keeps
// returning -1.
int32_t Game::NextLevelInRange()
{
    int32_t next = PeekSecretLevel();
    if (next != -1)
        lastSecretLevel = next;
    return next;
}

void Game::OnSecretFound(Sentient& player, int32_t level)
{
    player.SendMessage("$$SecretFound$$", 2);
    player.QueueWorldEvent(kGameSecretSound, kGameSecretSoundRadius, 0.0f);
    player.stats.Add(CharacterStat::SecretsFound, 1);
    // Experience is based on the level's monster level, or 1 when the level is unknown.
    int32_t base = gWorld && gWorld->GetLevel(level) ? gWorld->GetLevelMonsterLevel(level) : 1;
    int32_t gained = player.GainExperience(base, 1, 1.0f);
    // The experience line goes to clients only when something was actually gained.
    if (gained > 0)
        QueueClientCommand(StringFormat("dmg %d +%d$$xp$$", player.entityNumber, gained));
    int32_t score = GameObjectTuning().scoreForSecret;
    // A score of zero or less turns off the score award and its client line.
    if (score <= 0)
        return;
    player.stats.Add(CharacterStat::Score, score);
    std::string colour = StringFormat("%c%c%03d", '^', 'f', 6);
    QueueClientCommand(StringFormat("dmg %d %s+%d$$ScorePrint$$", player.entityNumber, colour.c_str(), score));
}

void Game::CollectQuests(std::vector<const QuestBase*>& out) const
{
    out.clear();
    for (const auto& quest : quests->GetList())
        if (quest)
            out.push_back(quest.get());
}

// Each relocatable entity on this level whose spot is blocked by one of the masked solid kinds is
// moved to the first free spot. The search runs ring by ring from 0 up to relocateRings inclusive.
// An entity with no free spot within those rings stays where it is.
void Game::RelocateBlockedEntities(int32_t level)
{
    std::vector<int32_t> numbers;
    CollectLevelEntities(level, numbers);
    int32_t rings = GameObjectTuning().relocateRings;
    for (int32_t number : numbers) {
        Entity* entity = GetEntity(number);
        // The level check skips collected entities that now stand on another level.
        if (!entity || !entity->relocatable || entity->position.level != level ||
            IsSpotFreeForBody(entity->position, entity, kGameRelocateMask))
            continue;
        SpawnSearch search;
        search.entity = entity;
        search.solidMask = kGameRelocateMask;
        for (int32_t ring = 0; ring <= rings; ++ring) {
            WorldPos spot;
            if (FindSpawnPositionInRing(entity->position, ring, search, spot)) {
                entity->SetPosition(spot);
                // Position and move target are both set, as for the town gate, so they agree.
                entity->SetMoveTarget(spot);
                break;
            }
        }
    }
}

// The records are filled before the world and database checks, so the clients get them even when
// no gate can be built.
void Game::CreateWorldGates()
{
    // The clients size their gate lists by the same rule, town gate or not.
    FillWorldGateRecords(gateRecords);
    if (!gWorld || !gDatabase)
        return;
    const DatabaseEntry* townRecord = gDatabase->FindEntryByName(Gate::kTownRecord);
    if (townRecord && gWorld->GetLevel(0) && gGameData) {
        auto* town = new Gate();
        // Mended: only loaded from its record, the gate went to the clients without it, a gate
        // with no name, no hover text and no click.
        town->SetEntry(townRecord);
        town->kind = GateKind::World;
        GameData::LevelPosition spot = gGameData->GetGatePosition(0);
        WorldPos where{spot.level, spot.x, spot.y, true};
        town->SetPosition(where);
        town->SetMoveTarget(where);
        // AddEntity returns -1 when it refuses the gate; the gate is then deleted here, since
        // nothing else holds it.
        if (AddEntity(town) == -1)
            delete town;
    }
    const DatabaseEntry* pairRecord = gDatabase->FindEntryByName(Gate::kDefaultRecord);
    // Only logged: building the pairs still goes on.
    if (!townRecord || !pairRecord)
        DebugSystem::Print(2, "Couldn't find the world gate records %s and %s\n", Gate::kTownRecord, Gate::kDefaultRecord);
    for (int32_t index = 0; index < gWorld->GetLevelCount(); ++index) {
        const Level* level = gWorld->GetLevel(index);
        for (int32_t i = 0; level && i < LevelQueries::GetGateCount(*level); ++i) {
            LevelGate gate = LevelQueries::GetGate(*level, i);
            // Each pair once: from the end with the lower level (or the lower gate on one level).
            bool first = gate.targetLevel > index || (gate.targetLevel == index && gate.partnerGate > i);
            if (!first || !gWorld->GetLevel(gate.targetLevel))
                continue;
            WorldPos here = LevelGenerator::FindGate(index, i);
            WorldPos there = LevelGenerator::FindGate(gate.targetLevel, gate.partnerGate);
            // A negative level from FindGate means that gate has no place, so the pair is skipped.
            if (here.level >= 0 && there.level >= 0)
                CreateLinkedGates(pairRecord, here, there, GateKind::Linked);
        }
    }
}
