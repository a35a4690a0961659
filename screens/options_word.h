// The options word by the options screen's option numbers, and the settings
// the link arena imposes.
#pragma once

#include <cstdint>

constexpr int kOptionNumberCount = 17;  // 0..16; 9 has no storage

// The value of option k as the screen shows it (0..3); 0 for k 9 and k above
// 16. Option 0 reads the battle display mode as shown, not as stored.
int GetOptionValue(uint8_t k);
// Writes option k, masked to its width; every other bit is kept. Nothing for
// k 9 and k above 16.
void StoreOptionValue(uint8_t k, int value);
// The arena's settings: alternate battle palettes, the remembered cursor,
// text speed 2; speed, music, sounds, window colour, battle display and
// forecast back to 0; everything else kept.
void ForceArenaOptions();
