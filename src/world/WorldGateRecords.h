// WorldGateRecords -- the rules both halves keep a character's known gates by: the lists' entries (the town's level at every world difficulty) and where a known gate stands.
#pragma once

#include "world/WorldPos.h"

#include <cstdint>

class ItemPtrList;

// The record of the town's world gate; without it a world has no world gate.
constexpr const char* kTownGateRecord = "ObjectTownGate";
// The kind of a gate that leads to a free spot beside its partner, and the record such a pair is
// made of when its maker names none.
constexpr int32_t kLinkedGateKind = 1;
constexpr const char* kLinkedGateRecord = "ObjectGate";

// Empties the list and fills it with one entry (level 0, difficulty) per world difficulty when
// the world has a town level and the database the town gate's record; the host's lists and the
// client's carry their flags without a count, so both must make the same entries.
void FillWorldGateRecords(ItemPtrList& out);
// Where the known gate of the level stands: on the town's level its world gate, where the game
// lays it; elsewhere the level's own gate of the world's layout (level -1 for none).
WorldPos FindKnownGatePosition(int32_t level);
