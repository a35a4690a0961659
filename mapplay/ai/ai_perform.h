// "E_CPPERFORM": a computer player's decision played out on the map: the
// camera on the unit, the walk along its path, the cursor on the target,
// the action by decision kind, traps and events after it, and the closing
// placement and counter weapon. The target cursor is shared with the link
// arena.
#pragma once

#include <cstdint>

#include "engine/core/proc.h"

extern const ProcCommand kAiPerformScript[];       // "E_CPPERFORM"
extern const ProcCommand kAiTargetCursorScript[];  // the target cursor (unnamed)

// Answers 1 when the action is over; called once per frame.
using AiActionRoutine = int (*)(Proc* proc);

// The user area of "E_CPPERFORM".
struct AiPerformState {
  AiActionRoutine actionRoutine;
  uint8_t frames;  // frames since the action started
  uint8_t shown;   // 1 when the walk is shown on screen
};

// The user area of the target cursor.
struct AiTargetCursorState {
  int32_t x;  // map pixels
  int32_t y;
  int32_t style;
  uint16_t frames;
};

// The cursor shows for this many frames unless A or Start is held.
constexpr int kAiTargetCursorFrames = 47;
constexpr int kAiTargetCursorStyle = 2;

// The steps of "E_CPPERFORM".
void ResumePhaseMusic(Proc* proc);
void AiPerformCamera(Proc* proc);
void AiPerformMove(Proc* proc);
void AiPerformTargetCamera(Proc* proc);
void AiPerformAction(Proc* proc);
void AiPerformStep(Proc* proc);
void AiPerformFinish(Proc* proc);

// The cursor at map pixel (x, y) as a blocking child of the parent.
void StartAiTargetCursor(int x, int y, int style, Proc* parent);
void AiTargetCursorStep(Proc* proc);
