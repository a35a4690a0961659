// The emulated hardware state: zeroed at every (re)start and stored byte for
// byte in quick saves, so it holds plain data only.
#pragma once

#include "port/audio/sound_chip_state.h"
#include "port/core/dma.h"

struct HardwareState {
  DmaChannelState dma[kDmaChannelCount];
  SoundChipState sound;
};

extern HardwareState gHardwareState;
