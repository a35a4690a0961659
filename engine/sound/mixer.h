// The sound area and the PCM mixer: once per frame the song players run and
// the sample channels are mixed into two 8-bit buffers, which the port's
// sound-chip synthesis takes 16 bytes at a time.
#pragma once

#include <cstdint>

#include "engine/sound/records.h"

// Next 16 bytes of mixing buffers A and B; false when there is no sound area.
// SoundAreaInit installs it as the sound chip's direct-sound chunk source.
bool TakeMixedSoundChunk(const int8_t** a, const int8_t** b);
void ResetSoundBufferCursor();

void SoundAreaInit(SoundArea* area);    // zeroes the area, starts DMA and timer
void MixSoundFrame();                   // players, tone channels, sample channels
void RestartSoundDmaOnVBlank();         // start of every vertical blank
void SetSoundMode(uint32_t mode);       // reverb, channels, volume, rate, bias
void SetSoundFrequency(uint32_t mode);  // frequency index in bits 16..19
void SoundDmaOff();                     // blocks the driver, clears the buffers
void SoundDmaOn();
void ClearMixChannel(void* record);  // 64 bytes
uint32_t MulHigh32(uint32_t a, uint32_t b);
