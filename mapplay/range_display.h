// The movement and attack range squares on BG2: the display process
// "E_MOVELIMITVIEW" with its appear animation "MLVCHC", shared by the player
// phase, the preparations screen, the menus and the event interpreter.
#pragma once

#include <cstdint>

#include "engine/core/proc.h"
#include "port/core/memory_map.h"

struct MapUnit;

// Kind bits of a range display.
constexpr uint16_t kRangeKindMove = 0x1;           // blue squares, palette slot 8
constexpr uint16_t kRangeKindAttack = 0x2;         // red squares, palette slot 10
constexpr uint16_t kRangeKindStaff = 0x4;          // green squares, palette slot 10
constexpr uint16_t kRangeKindBlueInSlot10 = 0x10;  // blue squares, palette slot 10

// The square tiles and their colour ramps in the ROM. A ramp holds 48
// colours; each frame shows 16 of them from a moving start.
constexpr uint32_t kRangeSquareFirstFrameRom = 0x08A94470;
constexpr int kRangeSquareFrameBytes = 128;  // four 4-bit tiles
constexpr int kRangeSquareFrameCount = 8;
constexpr uint32_t kRangeBlueRampRom = 0x08A944F0;
constexpr uint32_t kRangeRedRampRom = 0x08A94550;
constexpr uint32_t kRangeGreenRampRom = 0x08A945B0;
// Where the squares' tiles go: the plain squares, and those drawn over an
// entry that was already set.
constexpr uint32_t kRangeSquareTilesVram = kVramBase + 0x5000;
constexpr uint32_t kRangeSquareOverTilesVram = kVramBase + 0x5080;

// User areas of the two processes.
struct RangeDisplayState {
  uint16_t mask;  // kind bits
};
struct RangeSquaresAppearState {
  uint16_t frame;  // next entry of the frame table
};

extern const ProcCommand kRangeDisplayScript[];        // "E_MOVELIMITVIEW"
extern const ProcCommand kRangeSquaresAppearScript[];  // "MLVCHC"

void ShowUnitRanges(MapUnit* unit);  // movement and attack ranges of the unit
void ShowRangesInMode(uint16_t mask);
void DrawRangeDisplay();
void EndRangeDisplay();  // ends every range display

// The appear animation's frame table: eight ROM addresses of square-tile
// frames, the first at kRangeSquareFirstFrameRom. The program finds it in
// the ROM at start (its address differs between ROMs); 0 when not found.
extern uint32_t gRangeSquareFrames[kRangeSquareFrameCount];
bool RangeSquareFrameTableFingerprint(const uint8_t* records, uint32_t address);
void BuildRangeSquareFrameTable(const uint8_t* records);  // null: no table
