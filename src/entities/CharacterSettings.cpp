// CharacterSettings -- the character record a joining client sends, read whole and checked before any of it reaches the player.
#include "entities/CharacterSettings.h"

#include "core/DebugSystem.h"
#include "core/EngineEnums.h"
#include "core/MessageBuffer.h"
#include "entities/EntityQuest.h"
#include "entities/GameServices.h"
#include "entities/Inventory.h"
#include "rules/CharacterRecordLimits.h"

namespace {

// Logs the reason at debug level 2 and always returns false, so a reader can end with return
// CharacterSettingsRefuse(...), and ReadParty can place it after || as the failing branch.
bool CharacterSettingsRefuse(const char* reason)
{
    DebugSystem::Print(2, "Character record refused: %s\n", reason);
    return false;
}

// A gate that was never opened keeps level -1.
bool CharacterSettingsGateLevelKnown(const WorldPos& where)
{
    // Level -1 passes even without game services. Any other level needs the services to know it,
    // so with gGameServices null every opened gate is refused.
    return where.level == -1 || (gGameServices && gGameServices->IsKnownLevel(where.level));
}

// Reads a count, then that many ints, and replaces whatever out held. The 4 passed with the count
// matches one int's bytes, as the 8 in ReadNew matches one {stat, level} pair. Values read past
// the end are not caught here: Read's final Overrun test refuses the record.
bool CharacterSettingsReadInts(MessageBuffer& buffer, std::vector<int32_t>& out)
{
    int32_t count = 0;
    if (!buffer.ReadCount(count, 4))
        return false;
    out.resize(static_cast<size_t>(count));
    for (int32_t& value : out)
        value = buffer.ReadInt();
    return true;
}

// The list is first filled from the game's gate records, so the flags land on one entry per gate.
bool CharacterSettingsReadFlags(MessageBuffer& buffer, const ItemPtrList& gateRecords, ItemPtrList& out)
{
    out.EnsureLoaded(gateRecords);
    return out.ReadFlags(buffer);
}

} // namespace

CharacterSettings::CharacterSettings() = default;
CharacterSettings::~CharacterSettings() = default;

// A name longer than 63 bytes is cut, not refused. Single field reads are not checked one by one:
// the Overrun test after the kind's reader catches any record that ended early.
bool CharacterSettings::Read(MessageBuffer& buffer, bool withSkillBonuses, const ItemPtrList& gateRecords)
{
    if (buffer.BytesLeft() < 4)
        return CharacterSettingsRefuse("no marker");
    loaded = buffer.ReadInt() != 0;
    name = buffer.ReadString();
    if (name.size() > kMaxNameBytes)
        name.resize(kMaxNameBytes);
    bool read = loaded ? ReadLoaded(buffer, gateRecords) : ReadNew(buffer, withSkillBonuses);
    if (!read)
        return false;
    if (buffer.Overrun())
        return CharacterSettingsRefuse("cut short");
    return true;
}

bool CharacterSettings::ReadNew(MessageBuffer& buffer, bool withSkillBonuses)
{
    classIndex = buffer.ReadInt();
    if (const char* refused = CharacterRecordLimits::CheckClass(classIndex))
        return CharacterSettingsRefuse(refused);
    if (withSkillBonuses) {
        int32_t count = 0;
        // A count above kMaxSkillBonuses (60) is refused before any pair is read. Each pair must
        // name a stat from kFirstSkillStat to kLastSkillStat and a level from 0 to kMaxLevel, and
        // the first bad pair refuses the whole record.
        if (!buffer.ReadCount(count, 8) || count > kMaxSkillBonuses)
            return CharacterSettingsRefuse("skill bonus count");
        for (int32_t i = 0; i < count; ++i) {
            int32_t stat = buffer.ReadInt();
            int32_t level = buffer.ReadInt();
            if (stat < kFirstSkillStat || stat > kLastSkillStat || level < 0 || level > CharacterRecordLimits::kMaxLevel)
                return CharacterSettingsRefuse("skill bonus outside the skills");
            skillBonuses.emplace_back(stat, level);
        }
    }
    // Read whether or not skill bonus pairs were sent.
    hardcore = buffer.ReadInt() != 0;
    loner = buffer.ReadInt() != 0;
    return true;
}

bool CharacterSettings::ReadLoaded(MessageBuffer& buffer, const ItemPtrList& gateRecords)
{
    maxHealth = buffer.ReadInt();
    health = buffer.ReadInt();
    classIndex = buffer.ReadInt();
    if (const char* refused = CharacterRecordLimits::CheckClass(classIndex))
        return CharacterSettingsRefuse(refused);
    if (!CharacterSettingsReadInts(buffer, stats) || !CharacterSettingsReadInts(buffer, statistics))
        return CharacterSettingsRefuse("stat count");
    if (const char* refused = CharacterRecordLimits::CheckStats(stats))
        return CharacterSettingsRefuse(refused);
    // A fresh inventory replaces any earlier one and reads the saved form at kRecordVersion (51).
    inventory = std::make_unique<Inventory>();
    if (!inventory->Read(buffer, false, kRecordVersion))
        return CharacterSettingsRefuse("inventory");
    if (!ReadQuests(buffer))
        return CharacterSettingsRefuse("quest record");
    if (!buffer.ReadBoolVector(characterFlags))
        return CharacterSettingsRefuse("character flags");
    if (!ReadGates(buffer))
        return false;
    difficulty = buffer.ReadInt();
    worldWord = buffer.ReadUInt();
    if (!ReadParty(buffer, gateRecords))
        return false;
    hasPosition = buffer.ReadInt() != 0;
    // Unlike a gate, the position may not keep level -1. The known-level test lets -1 through, so
    // -1 is refused separately here.
    if (hasPosition && (!ReadWorldPos(buffer, position) || !CharacterSettingsGateLevelKnown(position) ||
                        position.level == -1))
        return CharacterSettingsRefuse("position");
    if (!ReadSkillGiftLevels(buffer))
        return false;
    livesCounted = buffer.ReadInt() != 0;
    return true;
}

bool CharacterSettings::ReadSkillGiftLevels(MessageBuffer& buffer)
{
    std::vector<int32_t> words;
    if (!CharacterSettingsReadInts(buffer, words))
        return CharacterSettingsRefuse("skill gift count");
    if (const char* refused = CharacterRecordLimits::CheckSkillGifts(words))
        return CharacterSettingsRefuse(refused);
    // Pairs are taken two words at a time. Reading words[i + 1] relies on the even count the
    // record requires, with CheckSkillGifts run first.
    for (size_t i = 0; i < words.size(); i += 2)
        skillGiftLevels.emplace_back(words[i], words[i + 1]);
    return true;
}

bool CharacterSettings::ReadQuests(MessageBuffer& buffer)
{
    // Each of the six slots consumes one record. Where no quest object is made, the record is
    // passed over with QuestBase::Skip to keep the stream aligned, and the slot stays null.
    for (std::unique_ptr<EntityQuest>& quest : quests) {
        quest = gGameServices ? gGameServices->CreatePlayerQuest() : nullptr;
        if (!quest) {
            if (!QuestBase::Skip(buffer, false, kRecordVersion))
                return false;
            continue;
        }
        quest->Read(buffer, true, false, kRecordVersion);
        if (buffer.Overrun())
            return false;
    }
    return true;
}

bool CharacterSettings::ReadGates(MessageBuffer& buffer)
{
    // When the marker is 0 the stream holds no gate positions or explored levels, and those fields
    // keep their defaults.
    gatesKept = buffer.ReadInt() != 0;
    if (!gatesKept)
        return true;
    if (!ReadWorldPos(buffer, playerGate) || !ReadWorldPos(buffer, raidGate))
        return CharacterSettingsRefuse("gate position");
    if (!CharacterSettingsGateLevelKnown(playerGate) || !CharacterSettingsGateLevelKnown(raidGate))
        return CharacterSettingsRefuse("gate level");
    if (!buffer.ReadBoolVector(exploredLevels))
        return CharacterSettingsRefuse("explored levels");
    return true;
}

bool CharacterSettings::ReadParty(MessageBuffer& buffer, const ItemPtrList& gateRecords)
{
    partyKept = buffer.ReadInt() != 0;
    // Without the kept party only the second list's flags follow; firstGates and recruitIndices
    // stay empty.
    if (!partyKept)
        return CharacterSettingsReadFlags(buffer, gateRecords, secondGates) ||
               CharacterSettingsRefuse("gate flags");
    if (!CharacterSettingsReadFlags(buffer, gateRecords, firstGates) ||
        !CharacterSettingsReadFlags(buffer, gateRecords, secondGates))
        return CharacterSettingsRefuse("gate flags");
    if (!CharacterSettingsReadInts(buffer, recruitIndices))
        return CharacterSettingsRefuse("party count");
    // Each recruit index must lie in 0..1023, and a single index outside that range refuses the
    // record.
    for (int32_t index : recruitIndices)
        if (index < 0 || index >= kMaxRecruitIndex)
            return CharacterSettingsRefuse("recruit index");
    return true;
}
