// WorldGateRecords -- the rules both halves keep a character's known gates by: the lists' entries (the town's level at every world difficulty) and where a known gate stands.
#include "world/WorldGateRecords.h"

#include "core/Database.h"
#include "core/EngineEnums.h"
#include "rules/GameData.h"
#include "rules/items/ItemPtrList.h"
#include "world/World.h"

void FillWorldGateRecords(ItemPtrList& out)
{
    out.DeleteAll();
    if (!gWorld || !gWorld->GetLevel(0) || !gDatabase || !gDatabase->FindEntryByName(kTownGateRecord))
        return;
    for (int32_t worldDifficulty = 0; worldDifficulty < WorldDifficultyLevel::kCount; ++worldDifficulty)
        out.Add(0, worldDifficulty);
}

WorldPos FindKnownGatePosition(int32_t level)
{
    // Mended: the town's area lays its level a gate place of its own, where no gate stands, and
    // the town's gate once woken was marked and travelled to there.
    if (level == 0 && gWorld && gWorld->GetLevel(0) && gGameData && gDatabase &&
        gDatabase->FindEntryByName(kTownGateRecord)) {
        GameData::LevelPosition gate = gGameData->GetGatePosition(0);
        return WorldPos{gate.level, gate.x, gate.y, true};
    }
    return gWorld ? gWorld->GetLevelGatePos(level) : WorldPos{-1, 0.0f, 0.0f, true};
}
