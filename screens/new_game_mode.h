// The new-game mode choice: three modes, asked before a new game's slot.
#pragma once

#include <cstdint>

#include "engine/core/proc.h"
#include "engine/text/font.h"

constexpr uint8_t kNewGameModeCancelled = 3;
constexpr int kNewGameModeCount = 3;

struct ModeChoiceState {
  uint8_t choice;
  Proc* cursorProc;
  TextLine lines[5];
};

struct ModeCursorState {
  uint8_t moveFlags;  // bit 0 start a move, bit 1 moving
  uint8_t frame;
  uint8_t highlighted;
  int16_t x, y;
  int16_t startX, startY;
  int16_t targetX, targetY;
  int16_t deltaX, deltaY;
  uint16_t moveFrame;
};

constexpr uint8_t kModeCursorStartMove = 1;
constexpr uint8_t kModeCursorMoving = 2;

extern const ProcCommand kNewGameModeScript[];
extern const ProcCommand kModeCursorScript[];

void StartNewGameModeChoice(Proc* menu);   // blocking child of the menu
void SetNewGameMode(int mode, int extra);  // into the running title "savemenu"; nothing without one
Proc* StartModeCursor(Proc* parent);
void SetModeCursorTarget(ModeCursorState* cursor, int x, int y);
void StepModeCursor(ModeCursorState* cursor);  // the move's per-frame step
void NewGameModeInput(Proc* proc);
