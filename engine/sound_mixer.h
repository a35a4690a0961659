// The sound driver's hand-off to the port's sound-chip synthesis.
#pragma once

#include <cstdint>

// Next 16 bytes of mixing buffers A and B; false when there is no sound area.
bool TakeMixedSoundChunk(const int8_t** a, const int8_t** b);
// Restarts the mixing buffers' sound DMA at the start of every vertical blank.
void RestartSoundDmaOnVBlank();
