// The screen quakes' offset tables: one {x, y} offset a frame, ended by an
// entry with x = kQuakeOffsetEndX.
#pragma once

#include <cstdint>

struct QuakeOffset {
  int16_t x;
  int16_t y;
};
constexpr int16_t kQuakeOffsetEndX = 0x7FFF;
constexpr QuakeOffset kQuakeOffsetEnd = {kQuakeOffsetEndX, 0};

// The tables, named by their contents (Q0-Q16 shake the scene, H4 and H5 are
// the hit quakes of critical and heavy blows).
extern const QuakeOffset kQuakeTableQ0[], kQuakeTableQ1[], kQuakeTableQ2[], kQuakeTableQ3[], kQuakeTableQ4[],
    kQuakeTableQ5[], kQuakeTableQ6[], kQuakeTableQ7[], kQuakeTableQ8[], kQuakeTableQ9[], kQuakeTableQ10[],
    kQuakeTableQ11[], kQuakeTableQ12[], kQuakeTableQ13[], kQuakeTableQ14[], kQuakeTableQ15[],
    kQuakeTableQ16[], kQuakeTableH4[], kQuakeTableH5[];

// The presets of the pure quake.
struct QuakePreset {
  const QuakeOffset* table;
  uint8_t unused;  // 0 in every entry
};
constexpr int kQuakePresetCount = 16;
extern const QuakePreset kQuakePresets[kQuakePresetCount];

const QuakeOffset* EfxQuakeTable(int preset);     // 1-6; any other value: Q0
const QuakeOffset* EfxHitQuakeTable(int preset);  // 1-5; any other value: Q0
