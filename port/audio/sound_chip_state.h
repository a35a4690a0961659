// State of the console's sound chip as the synthesis keeps it.
#pragma once

#include <cstdint>

// NOT BUILT YET: the sound-chip synthesis fills in this record.
struct SoundChipState {
  uint32_t reserved;
};

void ResetSoundChipState();
// Synthesises one console frame of sound and queues it.
void MixSoundChipFrame();
