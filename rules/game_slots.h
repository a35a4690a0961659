// Game slots and suspend data: the running game's PlayState and its saved forms.
#pragma once

#include <cstdint>

#include "engine/core/play_state.h"

struct MapUnit;

// A unit in a game slot or a link-arena team: 36 bytes, its numbers packed
// into a 160-bit field at the front.
constexpr int kSavedUnitBytes = 36;

void PackSavedUnit(const MapUnit* unit, uint8_t destination[kSavedUnitBytes]);
// HP comes back at the maximum; every field the form does not hold starts
// cleared, support marks included.
void UnpackSavedUnit(const uint8_t source[kSavedUnitBytes], MapUnit* unit);

// At start-up: drops a suspend save made on an extra map that is no longer stored.
void IsSuspendOnExtraMap();

// Writes the suspend save into the older suspend block (entry 3).
void SaveSuspendedGame(int entry);
