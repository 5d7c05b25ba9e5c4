// RecordReaderKinds -- the kinds of record each reader of the program's sources asks its keys of, so that a key counts as taken only when a record of such a kind sets it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A group of readers and the record kinds they read: a status effect's reader asks its keys of
// status effects, so a quest that sets a key of the same name takes the quest's road, not the
// effect's. A group without kinds reads whatever record it is handed (an entity's name, a tuning
// record found by name), so any record takes its keys.
struct RecordReaderGroup {
    std::string name;
    // DatabaseEntryType values; empty for any record.
    std::vector<int32_t> kinds;
    // Each a source path ("rules/quests/QuestDefinition.cpp"), a reading function of one
    // ("client/UnlockClient.cpp#Load"), or a folder ending in "/"; the longest that fits a reader wins.
    std::vector<std::string> readers;
};

// The program's groups. The "DatabaseEntryType" table must be registered.
std::vector<RecordReaderGroup> GetRecordReaderGroups();

// The group of a reader ("file#function", as the scan gives it); null when no group names it.
const RecordReaderGroup* FindRecordReaderGroup(const std::vector<RecordReaderGroup>& groups, const std::string& reader);
