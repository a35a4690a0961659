// The movement and attack range squares on BG2: the display process
// "E_MOVELIMITVIEW" with its appear animation "MLVCHC", shared by the player
// phase, the preparations screen, the menus and the event interpreter.
#pragma once

#include <cstdint>

#include "engine/core/proc.h"

struct MapUnit;

// Kind bits of a range display.
constexpr uint16_t kRangeKindMove = 0x1;           // blue squares, palette slot 8
constexpr uint16_t kRangeKindAttack = 0x2;         // red squares, palette slot 10
constexpr uint16_t kRangeKindStaff = 0x4;          // green squares, palette slot 10
constexpr uint16_t kRangeKindBlueInSlot10 = 0x10;  // blue squares, palette slot 10

extern const ProcCommand kRangeDisplayScript[];        // "E_MOVELIMITVIEW"
extern const ProcCommand kRangeSquaresAppearScript[];  // "MLVCHC"

void ShowUnitRanges(MapUnit* unit);  // movement and attack ranges of the unit
void ShowRangesInMode(uint16_t mask);
void DrawRangeDisplay();
void EndRangeDisplay();  // ends every range display
