#include "engine/sound_mixer.h"

// NOT BUILT YET: the sound area and its mixing buffers.
bool TakeMixedSoundChunk(const int8_t**, const int8_t**) { return false; }

// NOT BUILT YET: the sound DMA restart.
void RestartSoundDmaOnVBlank() {}
