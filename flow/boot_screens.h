// The boot screens the controller shows after the language choice: a first
// screen that waits for a key, then a second one that may be skipped.
#pragma once

#include <cstdint>

#include "engine/core/proc.h"

// Who may skip the second screen.
enum BootScreenMode : int32_t {
  kBootScreenModeFirst = 0,      // the first screen: nobody
  kBootScreenModeLogo = 1,       // the second screen's first picture: only after a soft reset
  kBootScreenModeSkippable = 2,  // from its second picture on: B or Start
};

// The boot-screens process's record.
struct BootScreensState {
  int32_t mode;
  int32_t stepCounter;  // frames of the current fade
  int32_t waitTimer;    // frames left of the current hold
  int32_t fadeOutCounter;
};

extern const ProcCommand kBootScreensScript[];  // started as the controller's blocking child
