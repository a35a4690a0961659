// The staging tile maps of the map windows: the windows draw here first and
// copy strips to the screen, which lets them slide in and out a few columns
// at a time. The forecast window uses the top-left corner; the hover windows
// share the rest.
#pragma once

#include <cstdint>

constexpr int kStagingColumns = 32;
constexpr int kStagingRows = 20;

// Two 32 x 20 maps back to back: row r of the frame map is staging row
// 20 + r.
struct WindowStagingMaps {
  uint16_t text[kStagingRows][kStagingColumns];   // numbers, names, icons, labels: shown on BG0
  uint16_t frame[kStagingRows][kStagingColumns];  // window frames: shown on BG1
};
static_assert(sizeof(WindowStagingMaps) == 2 * kStagingRows * kStagingColumns * 2);

extern WindowStagingMaps gWindowStagingMaps;
