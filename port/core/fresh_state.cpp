#include "port/core/fresh_state.h"

#include "port/audio/sound_chip.h"
#include "port/core/data_areas.h"
#include "port/core/dma.h"
#include "port/core/frame_driver.h"
#include "port/core/memory_map.h"

void ResetGameState() {
  RestoreGameDataAreas();
  ClearConsoleMemory();
  // The console's key register shows the keys held at the moment it starts;
  // the game reads it once before its first frame (the erase-save keys at
  // power-on), so it may not wait for the end of a frame.
  RefreshKeyRegister();
  ResetDmaChannels();
  ResetSoundChipState();
  // A soft reset taken inside a frame would otherwise leave the driver
  // believing it is still in that frame and ignore every later one.
  ClearInFrameFlag();
  BindPpuToConsoleMemory();
}
