// The title screen, started from the controller's script; what the player
// chose comes back through the controller's next action (0 A or Start,
// 1 nobody pressed anything).
#pragma once

#include <cstdint>

#include "engine/core/proc.h"

enum TitleScreenMode : uint8_t {
  kTitleStatic = 0,
  kTitleAnimated = 1,
};

// The title process's record.
struct TitleScreenState {
  uint8_t mode;
  uint16_t stepCounter;  // frames of the current multi-frame step
  uint32_t waitCounter;  // frames spent waiting for a key
};

// The press-start prompt's record.
struct TitlePromptState {
  uint16_t frameCounter;
  uint16_t blinkPhase;  // 0..31
};

extern const ProcCommand kTitleScreenScript[];
extern const ProcCommand kTitlePromptScript[];

void StartTitleScreen(Proc* controller);          // static title, title song
void StartTitleScreenAnimated(Proc* controller);  // animated title, music unchanged
void StartTitleScreenQuiet(Proc* controller);     // static title, music unchanged
