// PlayerCovenantClient -- the covenant's block in the character file (every version since the first), the history file beside it and the global inventory "Chars/global.sav", each read whole and applied only when sound.
#include "client/PlayerCovenantClient.h"

#include "client/InventoryClient.h"
#include "core/DebugSystem.h"
#include "core/FileSystem.h"
#include "core/MessageBuffer.h"
#include "world/World.h"

#include <climits>

namespace {

// Files before these versions gave the covenant no name of its own.
constexpr const char* kPlayerCovenantOldName = "Test";

} // namespace

// ---- The character file's block ----------------------------------------------------------------------

void PlayerCovenantClient::WriteSaved(MessageBuffer& buffer) const
{
    // The block is the slot count, then one recruit record per slot; an empty slot is written as a
    // default-constructed RecruitClient, so every slot takes a full record and the reader can step
    // through them in order.
    buffer.WriteInt(GetRecruitSlots());
    for (const auto& recruit : recruits) {
        if (recruit) {
            recruit->Write(buffer);
        } else {
            RecruitClient none;
            none.Write(buffer);
        }
    }
    // The fields from here on must stay in the order ParseBlock reads them: health, max health,
    // money, name, the two stored indices, then the totals list and the statistics list.
    buffer.WriteInt(GetHomeHealth());
    buffer.WriteInt(GetHomeMaxHealth());
    buffer.WriteInt(statistics.Get(CovenantStat::Money));
    buffer.WriteString(name);
    buffer.WriteInt(storedIndices[0]);
    buffer.WriteInt(storedIndices[1]);
    trackedTotals.Write(buffer);
    statistics.Write(buffer);
}

bool PlayerCovenantClient::ParseSavedRecruit(MessageBuffer& buffer, int32_t version, int32_t slot,
                                             SavedStaging& out) const
{
    // The record is always read in full, so the buffer moves past it even when the slot is then
    // dropped; only a failed read ends the block.
    auto recruit = std::make_unique<RecruitClient>();
    if (!recruit->Read(version, buffer))
        return false;
    // A slot past this game's slots, or one naming no creature, is read and left empty.
    if (slot < GetRecruitSlots() && recruit->definitionEntry != -1)
        out.recruits[static_cast<size_t>(slot)] = std::move(recruit);
    return true;
}

// Files from kSavedSlotsVersion up to kSavedSlotCountVersion hold exactly kOldSavedSlots slots,
// each led by a present flag; every other version leads with a slot count. Only counted files at
// or after kSavedSlotCountVersion must fit this game's slots; earlier counted files may hold more,
// whose records are read and dropped.
bool PlayerCovenantClient::ParseSavedRecruits(MessageBuffer& buffer, int32_t version, SavedStaging& out) const
{
    out.recruits.clear();
    out.recruits.resize(recruits.size());
    if (version < kSavedSlotsVersion || version >= kSavedSlotCountVersion) {
        // Each record takes at least its name's NUL byte.
        int32_t count = 0;
        if (!buffer.ReadCount(count, 1) || count > RecruitBase::kMaxListEntries ||
            (version >= kSavedSlotCountVersion && count > GetRecruitSlots())) {
            DebugSystem::Print(kPrintWarning, "The covenant's block holds %d recruit slots\n", count);
            return false;
        }
        for (int32_t slot = 0; slot < count; ++slot)
            if (!ParseSavedRecruit(buffer, version, slot, out))
                return false;
        return true;
    }
    for (int32_t slot = 0; slot < kOldSavedSlots; ++slot) {
        // The overrun is checked right after the flag, so a file cut short here stops before a
        // recruit is read from nothing.
        bool present = buffer.ReadBool();
        if (buffer.Overrun())
            return false;
        if (present && !ParseSavedRecruit(buffer, version, slot, out))
            return false;
    }
    return true;
}

bool PlayerCovenantClient::ParseBlock(MessageBuffer& buffer, int32_t version)
{
    // Parsing writes only into the staging copy, so a block that fails halfway leaves the live
    // covenant as it was; ApplyBlock moves it in afterwards.
    SavedStaging& s = savedStaging;
    if (!ParseSavedRecruits(buffer, version, s))
        return false;
    s.health = buffer.ReadInt();
    s.maxHealth = buffer.ReadInt();
    s.money = buffer.ReadInt();
    s.name = version < kSavedNameVersion ? std::string(kPlayerCovenantOldName) : buffer.ReadString();
    // Files older than kSavedIndicesVersion keep -1 for both indices.
    s.indices = {-1, -1};
    if (version >= kSavedIndicesVersion) {
        s.indices[0] = buffer.ReadInt();
        s.indices[1] = buffer.ReadInt();
    }
    s.hasLists = version >= kSavedNameVersion;
    s.totals.Clear();
    s.statistics.Clear();
    // Lists are skipped once the buffer has overrun; the check below then reports the block as cut
    // short.
    if (s.hasLists && !buffer.Overrun()) {
        // Counted lists start at kSavedCountedListsVersion; older files hold a fixed run of
        // kTrackedValues totals and CovenantStat::kCount statistics.
        bool read = version >= kSavedCountedListsVersion
                        ? s.totals.Read(buffer) && s.statistics.Read(buffer)
                        : s.totals.ReadValues(buffer, kTrackedValues) &&
                              s.statistics.ReadValues(buffer, CovenantStat::kCount);
        if (!read)
            return false;
    }
    // The plain integer reads report no failure themselves, so this one check catches a block cut
    // short anywhere among them.
    if (buffer.Overrun()) {
        DebugSystem::Print(kPrintWarning, "The covenant's block (version %d) is cut short\n", version);
        return false;
    }
    return true;
}

void PlayerCovenantClient::ApplyBlock()
{
    SavedStaging& s = savedStaging;
    // Only slots present in both lists are moved; a staged slot left empty empties the live slot
    // too.
    for (size_t slot = 0; slot < recruits.size() && slot < s.recruits.size(); ++slot)
        recruits[slot] = std::move(s.recruits[slot]);
    SetHomeMaxHealth(s.maxHealth);
    // Max health is set first and health is clamped to it: a saved health of 120 with a max of 100
    // loads as 100.
    SetHomeHealth(std::min(s.health, s.maxHealth));
    // A file with the statistics list holds the money there too, as it stood when saved.
    statistics.Set(CovenantStat::Money, s.money);
    if (s.hasLists) {
        trackedTotals.CopyFrom(s.totals);
        statistics.CopyFrom(s.statistics);
    }
    name = std::move(s.name);
    storedIndices = s.indices;
    // Set only after every field above has been moved in.
    loaded = true;
}

bool PlayerCovenantClient::ReadSaved(MessageBuffer& buffer, int32_t version)
{
    if (!ParseBlock(buffer, version))
        return false;
    ApplyBlock();
    return true;
}

// ---- The history file ---------------------------------------------------------------------------------

void PlayerCovenantClient::WriteHistory(MessageBuffer& buffer) const
{
    // Header: version, difficulty, layout seed and the first sample's minute, then the sample
    // count and each sample as its length and values; with no world, difficulty and seed are
    // written as 0.
    buffer.WriteInt(kHistoryFileVersion);
    buffer.WriteInt(gWorld ? gWorld->GetDifficulty() : 0);
    buffer.WriteUInt(gWorld ? gWorld->GetLayoutSeed() : 0u);
    buffer.WriteInt(firstSampleMinute);
    buffer.WriteInt(static_cast<int32_t>(history.size()));
    for (const std::vector<int32_t>& sample : history) {
        buffer.WriteInt(static_cast<int32_t>(sample.size()));
        for (int32_t value : sample)
            buffer.WriteInt(value);
    }
}

bool PlayerCovenantClient::ReadHistory(MessageBuffer& buffer)
{
    int32_t version = buffer.ReadInt();
    int32_t difficulty = buffer.ReadInt();
    uint32_t seed = buffer.ReadUInt();
    int32_t first = buffer.ReadInt();
    // The count must be at most kMaxHistorySamples and first plus count must fit an int32: a first
    // minute of INT32_MAX - 2 with 5 samples is refused.
    int32_t count = 0;
    // Each sample takes at least its count word.
    if (buffer.Overrun() || version < 1 || version > kHistoryFileVersion || first < 0 ||
        !buffer.ReadCount(count, sizeof(int32_t)) || count > kMaxHistorySamples || first > INT32_MAX - count)
        return false;
    // Samples are read into a local deque; the live history changes only after the whole file has
    // been read without overrun.
    std::deque<std::vector<int32_t>> read(static_cast<size_t>(count));
    for (std::vector<int32_t>& sample : read) {
        int32_t values = 0;
        // A sample holds at most kMaxCovenants * kSampledStats values.
        if (!buffer.ReadCount(values, sizeof(int32_t)) || values > kMaxCovenants * kSampledStats)
            return false;
        sample.resize(static_cast<size_t>(values));
        for (int32_t& value : sample)
            value = buffer.ReadInt();
    }
    if (buffer.Overrun())
        return false;
    ClearHistory();
    history = std::move(read);
    firstSampleMinute = first;
    // The difficulty and seed are kept so KeepHistoryOnlyFor can tell whether this history belongs
    // to the joined world.
    historyDifficulty = difficulty;
    historySeed = seed;
    return true;
}

bool PlayerCovenantClient::SaveHistory(const std::string& path) const
{
    MessageBuffer buffer;
    WriteHistory(buffer);
    // With no file system nothing is written and the save counts as failed.
    bool landed = gFileSystem && WriteBufferToFile(path, buffer);
    if (!landed)
        DebugSystem::Print(kPrintWarning, "Couldn't save the covenants' history %s\n", path.c_str());
    return landed;
}

bool PlayerCovenantClient::LoadHistory(const std::string& path)
{
    // The file is closed before parsing, so every path out leaves it closed.
    File* file = gFileSystem ? gFileSystem->Open(path, kFileRead | kFileBinary, kLocationUser) : nullptr;
    if (!file)
        return false;
    MessageBuffer buffer;
    bool read = gFileSystem->ReadIntoBuffer(file, buffer);
    gFileSystem->Close(file);
    if (!read || !ReadHistory(buffer)) {
        DebugSystem::Print(kPrintWarning, "Couldn't read the covenants' history %s\n", path.c_str());
        return false;
    }
    return true;
}

void PlayerCovenantClient::KeepHistoryOnlyFor(int32_t difficulty, uint32_t worldSeed)
{
    // A history recorded for another difficulty or seed is dropped.
    if (difficulty != historyDifficulty || worldSeed != historySeed)
        ClearHistory();
    // From now on it is this world's: a hello again from the same host keeps it.
    historyDifficulty = difficulty;
    historySeed = worldSeed;
}

// ---- The global inventory -----------------------------------------------------------------------------

bool PlayerCovenantClient::LoadGlobalInventory()
{
    File* file = gFileSystem ? gFileSystem->Open(kGlobalInventoryPath, kFileRead | kFileBinary) : nullptr;
    if (!file)
        return false;
    MessageBuffer buffer;
    bool read = gFileSystem->ReadIntoBuffer(file, buffer);
    gFileSystem->Close(file);
    // The version is read only from a buffer that filled; otherwise 0 stands and the read fails
    // below anyway.
    int32_t version = read ? buffer.ReadInt() : 0;
    // The inventory is built apart and replaces the current one only when its read succeeds.
    auto loadedInventory = std::make_unique<InventoryClient>();
    if (!read || buffer.Overrun() || !loadedInventory->Read(buffer, true, version)) {
        DebugSystem::Print(kPrintWarning, "Couldn't read %s\n", kGlobalInventoryPath);
        return false;
    }
    inventory = std::move(loadedInventory);
    hasInventory = true;
    return true;
}
