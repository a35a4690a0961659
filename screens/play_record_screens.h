// The play-record screens: current and best values side by side, reached
// from the map menu or from an event, and the animation of new bests.
#pragma once

#include <cstdint>

#include "engine/core/proc.h"

// What the screen shows; the event screen's update moves values between
// the columns.
struct PlayRecordScreenState {
  uint32_t savedClock;  // the play clock when the screen started
  uint32_t currentDefeated;
  uint32_t bestDefeated;
  uint32_t defeatedTarget;  // old best + current: where the move stops
  int kind;                 // the kind PlayRecordUpdate looks at next (1..4)
};
extern PlayRecordScreenState gPlayRecordScreen;

// The records' backdrop, which the ending's record roll shows too: a
// picture on BG3 (palettes 8-15) with a frame on BG2 (palette 7) to blend
// over it; the map buffers are filled, their upload is left to the caller.
void LoadRecordBackdrop();
void SetUpPlayRecordScreen(Proc* proc);
void EndPlayRecordScreen(Proc* proc);
void StartPlayRecordScreenChild(Proc* parent);   // the map menu's screen, blocking
void PlayRecordNewBest(Proc* parent, int kind);  // blocking child

extern const ProcCommand kPlayRecordMenuScreen[];
extern const ProcCommand kPlayRecordEventScreen[];
extern const ProcCommand kPlayRecordUpdate[];
