// Sound-chip synthesis: once per console frame the registers are read as the
// game left them and one frame's worth of 48 kHz stereo output is produced.
#pragma once

#include <cstdint>

constexpr uint32_t kCyclesPerFrame = 280896;  // processor cycles in one console frame

// Zeroes the chip's state, then primes the chunk position and the noise register.
void ResetSoundChipState();
// Synthesises one console frame of sound and queues it (QueueAudioSamples).
void MixSoundChipFrame();

// On the console the sound DMA copies the direct-sound FIFOs' bytes from the
// game's two mixing buffers. The synthesis stands in for that DMA: while both
// channels run it asks this routine for the next 16 bytes of buffer A and of
// buffer B each time it has played the last ones. The sound driver installs
// it; false, or no routine, plays those 16 samples as silence.
using DirectSoundChunkSource = bool (*)(const int8_t** a, const int8_t** b);
void SetDirectSoundChunkSource(DirectSoundChunkSource source);
