// The console's four tone channels as the sound driver plays them: notes,
// envelopes, panning and their registers.
#pragma once

#include <cstdint>

#include "engine/sound/records.h"

extern MixChannel gToneChannels[kToneChannelCount];

void SoundInitPsgChannels(MixChannel* records);  // the tone-channel half of SoundInit
void UpdatePsgChannels();                        // once per mix, before the samples
void PsgChannelOff(int toneChannel);             // 1..4
uint32_t PsgKeyToFrequency(int toneChannel, int key, int fine);
void PsgPanAndGoal(MixChannel* channel);  // routing and envelope goals
