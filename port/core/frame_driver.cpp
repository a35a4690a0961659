#include "port/core/frame_driver.h"

#include "port/core/lifecycle.h"

// NOT BUILT YET: the blanking period, the visible lines, sound, events,
// keys, save flush and pacing of a console frame.
void Port_RunFrame() {
  if (IsQuitRequested()) LeaveGameLoop();
}

// NOT BUILT YET: binding the video renderer to the console memories.
void BindPpuToConsoleMemory() {}

// NOT BUILT YET: the in-frame flag.
void ClearInFrameFlag() {}
