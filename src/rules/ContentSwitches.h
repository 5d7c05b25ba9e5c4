// ContentSwitches -- the record keys the rules read to switch a step on or to choose a branch, each set by a shipped record or left off for a stated reason.
#pragma once

#include <span>

class ContentLint;

// A road the code builds is one a player meets only when a record takes it: each key here is set
// by some record of the game database, or the row says in a sentence why the adventure leaves it
// off.
struct ContentSwitch {
    const char* key;
    // Null: a record must set the key.
    const char* reason;
    // The value that leaves the step off (the key's default); any other value, or any text, sets it.
    const char* off = "0";
};

std::span<const ContentSwitch> GetContentSwitches();

// Reports a key without a reason that no record sets, and a key with a reason that some record
// now sets, so that the reason stays true.
void CheckContentSwitches(ContentLint& lint);
