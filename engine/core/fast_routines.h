// Fast routine slots: one indirection point for each of a handful of hot
// routines, filled once at start. The engine fills its own; the movement
// flood fill belongs to the game, which fills its two slots after these.
#pragma once

#include <cstdint>

#include "engine/core/ram_layout.h"

using GlyphRowsRoutine = void (*)(const uint16_t* colorTable, uint32_t* destination, const uint32_t* rows,
                                  int shift);
using MessageDecodeRoutine = void (*)(const uint8_t* source, uint8_t* destination);
using SpriteListRoutine = void (*)(int x, int y, const uint16_t* list, int tileBase);
using RelaxCellRoutine = void (*)(int direction, int dx, int dy);
using MovementFillRoutine = void (*)();

struct FastRoutineSlots {
  GlyphRowsRoutine drawGlyphRows;
  MessageDecodeRoutine messageDecode;
  SpriteListRoutine spriteList;
  SpriteListRoutine secondSpriteList;
  MovementFillRoutine movementFill;
};

extern FastRoutineSlots gFastRoutineSlots;
// The cell-relaxation slot is the one kept in internal RAM.
inline constexpr ConsolePointerCell<void(int, int, int)> kRelaxMoveMapCellSlot{kRelaxMoveMapCellSlotAddress};

void InstallFastRoutines();  // fills the engine's four slots
void CallDrawGlyphRows(const uint16_t* colorTable, uint32_t* destination, const uint32_t* rows, int shift);
void CallMessageDecode(const uint8_t* source, uint8_t* destination);
void DrawSpriteList(int x, int y, const uint16_t* list, int tileBase);        // the main sprite writer
void DrawSpriteListSecond(int x, int y, const uint16_t* list, int tileBase);  // the second sprite writer
void CallRelaxMoveMapCell(int direction, int dx, int dy);  // nothing while the slot is empty
void CallMovementMapFill();                                // nothing while the slot is empty
