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

// A game slot: 3,536 bytes, blocks 0..2 of save memory.
constexpr int kGameSlotCount = 3;
constexpr int kGameSlotBytes = 3536;
constexpr int kSavedPlayerUnits = 51;

// Places in a game slot.
constexpr uint32_t kSlotUnitsOffset = 76;
constexpr uint32_t kSlotWorldMapRandomOffset = 1912;
constexpr uint32_t kSlotZeroOffset = 1920;
constexpr uint32_t kSlotConvoyOffset = 1948;
constexpr uint32_t kSlotPermanentFlagsOffset = 3436;
constexpr uint32_t kSlotBonusWordOffset = 3464;
constexpr uint32_t kSlotWorldMapOffset = 3468;
constexpr uint32_t kSlotBestPlayRecordsOffset = 3504;

// PlayState's packed word: first bit and width of its fields.
// Packed units: an item takes 14 bits; a coordinate or experience at the
// field's all-ones value means "none", 255 in the unit record.
constexpr int kPackedItemBits = 14;
constexpr uint32_t kPackedNoCoordinate = 63;
constexpr uint8_t kUnpackedNone = 255;

constexpr int kPackedNewGameBit = 0;
constexpr int kPackedBit8 = 8;
constexpr int kPackedEvaluationFirst = 12;
constexpr int kPackedEvaluationWidth = 9;
constexpr int kPackedExtraMapIdFirst = 21;
constexpr int kPackedExtraMapIdWidth = 10;
constexpr int kPackedClearMarksFirst = 31;
constexpr int kPackedClearMarksWidth = 5;

// The convoy as saved: 100 kinds, then 100 six-bit use counts packed from
// the least significant bit, then a zero byte.
constexpr int kPackedConvoyBytes = 176;
void PackConvoy(uint8_t out[kPackedConvoyBytes]);
void UnpackConvoy(const uint8_t packed[kPackedConvoyBytes]);

void SaveGame(int slot);
// Continuing a game ends the suspended one.
void LoadGame(int slot);
// Reads a slot into the running game and leaves the suspend save as it is,
// for a reader that only borrows the slot's units (the arena's team
// building): the suspended chapter can still be resumed afterwards.
void LoadGameKeepingSuspend(int slot);
// difficultyBit < 0: the options word's own difficulty bit is kept. With
// kNoGameSlot the game is reset and nothing is written to a slot; any other
// slot outside 0..2 is refused.
constexpr int kNoGameSlot = -1;
void InitNewGameSave(int slot, bool hardMode, int route, int difficultyBit);
void CopyGameSlot(int from, int to);  // the copy keeps the old slot number
// Erases a game slot, and the suspend save when it belongs to that slot.
void SelectValidSuspendBlock(int slot);
inline void EraseGameSlot(int slot) { SelectValidSuspendBlock(slot); }

bool ReadSavedPlayState(int entry, PlayState* out);  // false when the slot is not valid
bool ReadSavedWorldMapState(int entry, uint8_t out[34]);
bool SlotHasPermanentFlag138(int entry);
uint32_t GetSaveExtraWord();
void SetSaveExtraWord(uint32_t value);

bool PlayStateHasProgress(const PlayState& state);  // completed, or past chapter 0
bool IsHardMode();

// Whether a game slot or suspend block entry is valid and where the fixed
// layout puts a block of its kind: an entry that points elsewhere, or at a
// block of another size, is not trusted; nor is a block with a unit record
// whose class the game does not have (logged once).
bool IsSaveBlockInPlace(int index, int kind);
