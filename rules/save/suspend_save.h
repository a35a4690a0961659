// Suspend saves: the whole game in the middle of a chapter, written after
// actions and at phase changes into the older of two blocks, so that a torn
// write always leaves the previous suspend whole.
#pragma once

#include <cstdint>

#include "engine/core/play_state.h"

struct MapUnit;

// A unit in a suspend block: 52 bytes with its map state.
constexpr int kSuspendUnitBytes = 52;
constexpr int kSuspendPlayerUnits = 51;
constexpr int kSuspendEnemyUnits = 50;
constexpr int kSuspendOtherUnits = 10;

// Places in a suspend block.
constexpr uint32_t kSuspendActionOffset = 80;
constexpr uint32_t kSuspendPlayerUnitsOffset = 144;
constexpr uint32_t kSuspendBestPlayRecordsOffset = 2796;
constexpr uint32_t kSuspendArmyUnitsOffset = 2848;
constexpr uint32_t kSuspendTrapsOffset = 5968;
constexpr uint32_t kSuspendConvoyOffset = 6480;
constexpr uint32_t kSuspendCharacterRecordsOffset = 6656;
constexpr uint32_t kSuspendChapterRecordsOffset = 7776;
constexpr uint32_t kSuspendHiddenMenuOffset = 7968;
constexpr uint32_t kSuspendPermanentFlagsOffset = 7984;
constexpr uint32_t kSuspendChapterFlagsOffset = 8009;
constexpr uint32_t kSuspendWorldMapOffset = 8016;
constexpr uint32_t kSuspendPlayRecordOffset = 8052;
constexpr uint32_t kSuspendEventCounterOffset = 8068;

// The selected suspend block: 0 (block A), 1 (block B), or none.
constexpr uint8_t kNoSuspendBlock = 127;
extern uint8_t gSelectedSuspendBlock;

void PackSuspendUnit(const MapUnit* unit, uint8_t destination[kSuspendUnitBytes]);
void UnpackSuspendUnit(const uint8_t source[kSuspendUnitBytes], MapUnit* unit);

// Every function takes entry 3 (the pair of suspend blocks); any other entry
// does nothing and answers false.
void SaveSuspendedGame(int entry);
bool IsSuspendSaveValid(int entry);  // selects the newer valid block
void LoadSuspendedGame(int entry);   // from the selected block
bool ReadSuspendPlayState(int entry, PlayState* out);
bool IsNewerSuspendInBlockB();  // header byte 99 is 1

// The scripted strike list pointer a suspend block carries is followed only
// when null or inside the installed ROM, aligned, with room for 7 entries.
bool IsScriptedStrikeListTrusted(const void* list);
