// ContentSwitches -- the roads the program builds (the record keys it reads, its console commands, the menus' lists and conditions, the unlock kinds), each taken by the shipped content or left off for a stated reason.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class ContentLint;

// The kinds of road, in the order the check counts them. An unlock kind is a key of the unlock
// record's reader: a condition the unlock judge tests, taken only by an "Unlock" record. A setting
// is a user var the program holds, taken when a shipped ".cfg" line sets it on (not at its off
// value, 0 or empty), or a screen or a key sets it.
enum class ContentRoadKind : int32_t { Key, UnlockKind, Command, List, Condition, Setting };
constexpr int32_t kContentRoadKindCount = 6;

// One road, as the program's own lists give it: the keys its sources read, the commands, list
// providers and conditions it registers.
struct ContentRoad {
    ContentRoadKind kind = ContentRoadKind::Key;
    // The key, a family of keys ("DamageMult<DamageType>"), the command, list provider or condition.
    std::string name;
    // A key or unlock kind: the keys any of which a record sets to take it (the key itself, or
    // each of its family's); for a family whose names the data gives, the pattern of its keys
    // ("NextHelpTopic*", where * is any name).
    std::vector<std::string> keys;
    std::string pattern;
    // A setting: whether a shipped ".cfg" line sets it on, or a shipped screen or a key binding sets
    // it, and the settings its effect needs on are taken too.
    // A command, list or condition: whether what the shipped content runs reaches it: a shipped
    // menu or key binding names it, or the program's own code runs it from a place it reaches of
    // itself or through a command already reached (not from a left-off command's handler). The
    // gathering is lexical and one level deep, so it errs toward counting a road as taken.
    bool named = false;
    // A key or unlock kind: the record kinds (DatabaseEntryType values) whose readers ask it, so
    // that only a record of one of them takes it; empty for a key its readers ask of any record.
    std::vector<int32_t> recordTypes;
};

// A road the shipped adventure leaves off and why; or, without a reason, a key whose off value
// is not 0, which a record must still take.
struct ContentSwitch {
    ContentRoadKind kind;
    const char* name;
    const char* reason;
    // A key's value that takes no road (its default): a record with another value, or any text,
    // takes it.
    const char* off = "0";
};

std::span<const ContentSwitch> GetContentSwitches();

// "Record key", "Unlock kind", "Command", "List", "Condition", "Setting".
const char* GetContentRoadKindName(ContentRoadKind kind);

struct ContentRoadCounts {
    int32_t taken[kContentRoadKindCount] = {};
    int32_t leftOff[kContentRoadKindCount] = {};
};

// Reports a road that nothing takes and no reason excuses; a reason that the content (or a menu,
// a binding or the code) has since made untrue; and a row for a road the program does not build,
// so that the table stays the program's.
ContentRoadCounts CheckContentRoads(ContentLint& lint, std::span<const ContentRoad> roads);
