// Screen scaffolds as step lists: what a full-screen screen does around its
// own work. A scaffold runs as a blocking child of the screen, carrying out
// its steps in order within a frame until a step waits (frames, a fade, a
// child screen).
#pragma once

#include <cstdint>

struct Proc;

enum ScaffoldStepKind : uint8_t {
  kStepEnd,
  kStepPauseLogic,
  kStepResumeLogic,
  kStepLockMapAnimations,
  kStepUnlockMapAnimations,
  kStepFadeOut,  // brightness to black at the value's speed, waited for
  kStepFadeIn,   // from black, waited for
  kStepMusicFadeOut,
  kStepReloadMapGraphics,
  kStepCall,      // the routine with the screen
  kStepRunChild,  // the routine with the scaffold, which starts a blocking child under it; waited for
  kStepWait,      // the value's frames
};

struct ScaffoldStep {
  uint8_t kind;
  uint8_t value;  // fade speed or frames
  void (*routine)(Proc* proc);
};

// The battle-map screen: pause, fade out, lock; and the reverse with the map
// graphics reloaded.
extern const ScaffoldStep kBattleMapScreenEnter[];
extern const ScaffoldStep kBattleMapScreenLeave[];

struct ScaffoldState {
  const ScaffoldStep* steps;
  Proc* screen;
  uint16_t index;
  uint16_t waitFrames;
  uint8_t waitKind;  // ScaffoldStepKind of the wait under way, kStepEnd for none
};

Proc* StartScaffold(const ScaffoldStep* steps, Proc* screen);  // blocking child of the screen
