// GlobalStats -- the all-time statistics of every character played on this machine: one record per player and covenant, kept in "chars/global.sts", and the holder of each best value.
#include "client/GlobalStats.h"

#include "client/ClientApp.h"
#include "client/EntityClient.h"
#include "client/PlayerClient.h"
#include "client/PlayerCovenantClient.h"
#include "core/DebugSystem.h"
#include "core/EngineEnums.h"
#include "core/File.h"
#include "core/FileSystem.h"
#include "core/MessageBuffer.h"
#include "rules/GameData.h"

#include <algorithm>
#include <cstdint>

// The process-wide instance. This file only defines it, starting as null, and never sets it.
GlobalStats* gGlobalStats = nullptr;

namespace {

// Load and Save both use this path under kLocationUser, and every warning names the file by it.
constexpr const char* kGlobalStatsPath = "chars/global.sts";
// The file's count word is trusted no further than the smallest record the bytes could hold:
// two empty names and two count words.
constexpr size_t kGlobalStatsMinRecordBytes = 10;
// The fun stats 8 to 15 hold remembered monsters in pairs: a type, then its packed kill word.
constexpr int32_t kGlobalStatsFirstMonster = 8;
constexpr int32_t kGlobalStatsLastMonster = 15;
// Scores one remembered-monster pair through the game data. With no game data every pair scores 0,
// so each monster rule in IsBetter then keeps the first record.
int32_t GlobalStatsKillScore(const GlobalStats::Record& record, int32_t pair)
{
    if (!gGameData)
        return 0;
    // The second pair's score counts from the level its packed word remembers; the others from 1.
    int32_t startLevel = pair == 10 ? (record.funStats.Get(pair + 1) >> 16) & 0xFF : 1;
    // For pair 10, a packed word of 0x00030000 in fun stat 11 gives a start level of 3. Only bits
    // 16 to 23 of that word count.
    return gGameData->GetKillScore(record.funStats, pair, startLevel);
}

} // namespace

// ---- The file ---------------------------------------------------------------------------------------

void GlobalStats::Load()
{
    // With no file system or no file, the list stays empty and keepFile stays false, so the first
    // Save writes a fresh file.
    if (!gFileSystem || !gFileSystem->FileExists(kGlobalStatsPath, kLocationUser))
        return;
    File* file = gFileSystem->Open(kGlobalStatsPath, kFileRead | kFileBinary, kLocationUser);
    if (!file)
        return;
    MessageBuffer buffer;
    bool read = gFileSystem->ReadIntoBuffer(file, buffer);
    gFileSystem->Close(file);
    if (!read) {
        DebugSystem::Print(kPrintWarning, "Couldn't read %s\n", kGlobalStatsPath);
        return;
    }
    // The version word is only peeked. The read position goes back to 0 because Read reads from
    // the start, version included.
    uint32_t version = buffer.ReadUInt();
    buffer.SetReadPos(0);
    // Read appends every record it read whole even when it returns false. Those records stay,
    // whichever branch below runs.
    bool whole = Read(buffer, kGlobalStatsPath);
    // Mended: a later program's file was set aside and a file of this program's layout began in
    // its place; it is read in the counted form and left as it is, whatever this run learns.
    if (version > kVersion) {
        // This test comes before the whole test, so a newer file is never set aside, even when it
        // read badly.
        keepFile = true;
        DebugSystem::Print(kPrintWarning, "%s has version %u, newer than this program's %u: it is read and never written over\n",
                           kGlobalStatsPath, version, kVersion);
        return;
    }
    // A whole file of this version or older is kept as loaded. The next Save rewrites it at
    // kVersion in the counted form.
    if (whole)
        return;
    // Mended: the next save wrote the records read before the damage over the whole file; and a
    // second damaged file took the name of the first, which was lost.
    std::string aside = gFileSystem->SetAsideUserFile(kGlobalStatsPath);
    // A non-empty name is where the damaged file now lies. Its old path is then free for the next
    // Save.
    if (!aside.empty()) {
        DebugSystem::Print(kPrintWarning, "%s kept aside as %s; the records begin again from what was read\n",
                           kGlobalStatsPath, aside.c_str());
        return;
    }
    // The damaged file still sits under its own name, so Save must not write the partial records
    // over it.
    keepFile = true;
    DebugSystem::Print(kPrintWarning, "Couldn't set %s aside; it is not written over\n", kGlobalStatsPath);
}

bool GlobalStats::Read(MessageBuffer& buffer, std::string_view path)
{
    // Read takes the version and count itself. The version then picks each record's layout in
    // ReadRecord.
    uint32_t version = buffer.ReadUInt();
    int32_t count = buffer.ReadInt();
    if (buffer.Overrun()) {
        DebugSystem::Print(kPrintWarning, "%.*s is cut before its record count\n", static_cast<int>(path.size()),
                           path.data());
        return false;
    }
    // A negative count reads nothing and returns true. A count larger than the bytes allow stops
    // at the first record with fewer than 10 bytes left.
    for (int32_t i = 0; i < count; ++i) {
        size_t offset = buffer.GetReadPos();
        auto record = std::make_unique<Record>();
        if (buffer.BytesLeft() < kGlobalStatsMinRecordBytes || !ReadRecord(buffer, version, *record)) {
            DebugSystem::Print(kPrintWarning, "%.*s: record %d at offset %zu is not whole; the records before it are kept\n",
                               static_cast<int>(path.size()), path.data(), i, offset);
            return false;
        }
        // Records are appended to those already held. Reading two buffers keeps both sets, even of
        // the same player and covenant, and FindOrAddRecord then finds the first.
        records.push_back(std::move(record));
    }
    return true;
}

bool GlobalStats::ReadRecord(MessageBuffer& buffer, uint32_t version, Record& out)
{
    out.player = buffer.ReadString();
    out.covenant = buffer.ReadString();
    // Both names are checked for overrun before any stat is read.
    if (buffer.Overrun())
        return false;
    // The clamp keeps a huge version word from turning negative as an int32_t. For example,
    // 0xFFFFFFFF becomes 2147483647.
    auto fileVersion = static_cast<int32_t>(std::min<uint32_t>(version, INT32_MAX));
    // From version 50 on, each list carries its own count. Older files hold bare values whose
    // number comes from the version. A newer file from Load also takes the counted branch.
    bool read = version >= kCountedVersion
                    ? out.stats.Read(buffer) && out.funStats.Read(buffer)
                    : out.stats.ReadValues(buffer, PlayerClient::BareStatCount(fileVersion)) &&
                          out.funStats.ReadValues(buffer, PlayerClient::BareFunStatCount(fileVersion));
    // This runs whatever the read result was. Read discards a record that failed.
    PlayerClient::ForgetItemWorth(out.funStats, fileVersion);
    return read;
}

void GlobalStats::Write(MessageBuffer& buffer) const
{
    // Every Save writes kVersion and the counted form, so a bare-form file comes back in the
    // counted layout.
    buffer.WriteUInt(kVersion);
    buffer.WriteInt(static_cast<int32_t>(records.size()));
    for (const auto& record : records) {
        buffer.WriteString(record->player);
        buffer.WriteString(record->covenant);
        record->stats.Write(buffer);
        record->funStats.Write(buffer);
    }
}

bool GlobalStats::Save() const
{
    if (!gFileSystem)
        return false;
    // Load sets keepFile for a newer file, or for a damaged one it could not set aside.
    if (keepFile) {
        DebugSystem::Print(kPrintDeveloper, "%s is left as it is: the records of this run are not written\n",
                           kGlobalStatsPath);
        return false;
    }
    // The whole buffer is built before the file is opened, so a failed open leaves the old file as
    // it was.
    MessageBuffer buffer;
    Write(buffer);
    File* file = gFileSystem->Open(kGlobalStatsPath, kFileWrite | kFileBinary, kLocationUser);
    if (!file) {
        DebugSystem::Print(kPrintWarning, "Couldn't open %s for writing\n", kGlobalStatsPath);
        return false;
    }
    if (!gFileSystem->WriteBuffer(file, buffer)) {
        // On a failed write the file is abandoned, not closed. Only a Close that succeeds replaces
        // the old file.
        gFileSystem->Abandon(file);
        DebugSystem::Print(kPrintWarning, "Couldn't write %s; the old one is kept\n", kGlobalStatsPath);
        return false;
    }
    if (!gFileSystem->Close(file)) {
        DebugSystem::Print(kPrintWarning, "Couldn't replace %s; the old one is kept\n", kGlobalStatsPath);
        return false;
    }
    return true;
}

// ---- Records ----------------------------------------------------------------------------------------

GlobalStats::Record& GlobalStats::FindOrAddRecord(std::string_view player, std::string_view covenant,
                                                  const IntArray& stats, const IntArray& funStats)
{
    // A linear search with exact, case-sensitive comparisons. The first match wins.
    for (const auto& record : records)
        if (record->player == player && record->covenant == covenant)
            return *record;
    auto record = std::make_unique<Record>();
    record->player = player;
    record->covenant = covenant;
    record->stats.CopyFrom(stats);
    record->funStats.CopyFrom(funStats);
    records.push_back(std::move(record));
    // The reference stays valid as the vector grows, because each record lives on the heap behind
    // its unique_ptr.
    return *records.back();
}

GlobalStats::Record* GlobalStats::FindLocalRecord()
{
    // The covenant name is part of the key, so the same character under another covenant name gets
    // its own record.
    PlayerClient* player = gClientApp ? gClientApp->GetLocalPlayer() : nullptr;
    PlayerCovenantClient* covenant = gClientApp ? gClientApp->GetPlayerCovenant() : nullptr;
    if (!player || !covenant)
        return nullptr;
    // A record added here starts as a copy of the player's stats at this moment.
    return &FindOrAddRecord(player->characterName, covenant->GetName(), player->stats, player->funStats);
}

void GlobalStats::TakeLocalPlayer()
{
    Record* record = FindLocalRecord();
    if (!record)
        return;
    // FindLocalRecord returned a record, so gClientApp and its local player were present.
    const PlayerClient& player = *gClientApp->GetLocalPlayer();
    record->stats.CopyFrom(player.stats);
    record->funStats.CopyFrom(player.funStats);
    SetOtherStat(StatOtherIndex::Dps, player.GetDpsHundredths());
    // Without a body, the max-health other stat keeps its last value.
    if (const EntityClient* body = player.GetBody())
        SetOtherStat(kOtherMaxHealth, body->maxHealth);
    SetOtherStat(StatOtherIndex::EquipmentWorth, player.GetBagValue(InventoryGroupIndex::Equipment));
    SetOtherStat(StatOtherIndex::InventoryWorth, player.GetCarriedValue());
}

void GlobalStats::SetOtherStat(int32_t index, int32_t value)
{
    if (Record* record = FindLocalRecord())
        record->otherStats.Set(index, value);
}

// ---- Best values ------------------------------------------------------------------------------------

int32_t GlobalStats::Value(const Record& record, int32_t group, int32_t stat)
{
    // Any group other than these two reads the other stats. A stat outside the list reads 0, so
    // every record ties and the first one holds.
    const IntArray& list = group == kGroupCharacter ? record.stats : group == kGroupFun ? record.funStats : record.otherStats;
    return stat >= 0 && stat < list.GetCount() ? list.Get(stat) : 0;
}

bool GlobalStats::IsBetter(const Record& later, const Record& holder, int32_t group, int32_t stat)
{
    if (group == kGroupCharacter && stat == CharacterStat::Level) {
        int32_t a = Value(later, group, stat);
        int32_t b = Value(holder, group, stat);
        // Equal levels fall back to experience. Level 30 with 5000 xp beats level 30 with 4000.
        return a > b || (a == b && Value(later, group, CharacterStat::Xp) > Value(holder, group, CharacterStat::Xp));
    }
    if (group == kGroupFun && stat == 4) {
        // Fun stat 4 is ranked by fun stat 5 first, and by 4 only on a tie.
        int32_t a = Value(later, group, 5);
        int32_t b = Value(holder, group, 5);
        return a > b || (a == b && Value(later, group, 4) > Value(holder, group, 4));
    }
    if (group == kGroupFun && stat >= kGlobalStatsFirstMonster && stat <= kGlobalStatsLastMonster) {
        // Clearing the low bit maps either member of a pair to its first index: 9 becomes 8, and
        // 15 becomes 14.
        int32_t pair = stat & ~1;
        int32_t s = GlobalStatsKillScore(later, pair);
        int32_t h = GlobalStatsKillScore(holder, pair);
        if (pair == 8)
            return s > h;
        // The last pair remembers the weakest monster worth a score: the smallest above 0 holds.
        if (pair == 14)
            return s > 0 && (s < h || h == 0);
        // Pairs 10 and 12 need a score above 0 and above the holder's.
        return s > 0 && s > h;
    }
    // The test is strictly greater, so on equal values the earlier record keeps holding.
    return Value(later, group, stat) > Value(holder, group, stat);
}

std::string GlobalStats::MakeLabel(const Record& record)
{
    std::string label = record.player + " (";
    // Without game data, or with an empty class name, the label is just "player (covenant)". The
    // token text is left as it is.
    std::string className = gGameData ? gGameData->GetCharacterClassDisplayName(record.stats.Get(CharacterStat::Class))
                                      : std::string();
    if (!className.empty())
        label += className + " $$JournalFrom$$ ";
    return label + record.covenant + ")";
}

GlobalStats::Holder GlobalStats::GetRecordHolder(int32_t group, int32_t stat) const
{
    const Record* holder = nullptr;
    for (const auto& record : records)
        if (!holder || IsBetter(*record, *holder, group, stat))
            holder = record.get();
    if (!holder)
        return {};
    return {MakeLabel(*holder), Value(*holder, group, stat), holder};
}

bool GlobalStats::AllowsChallenges() const
{
    // With no records the value is 0, which is below kChallengeLevel, so the challenges stay shut.
    return LevelOpensChallenges(GetRecordHolder(kGroupCharacter, CharacterStat::Level).value);
}
