// The battle map's camera scroll "GENS".
#pragma once

#include <cstdint>

#include "engine/core/proc.h"

extern const ProcCommand kCameraGlideScript[];

// User area of "GENS". The starters fill target, start and tile; the first
// frame fills the rest.
struct CameraGlideState {
  int16_t targetX;  // camera pixels to reach
  int16_t targetY;
  int16_t startX;  // camera pixels when the scroll began
  int16_t startY;
  int16_t tileX;  // the tile the scroll brings into view
  int16_t tileY;
  int16_t distance;   // the larger of the two pixel distances
  int16_t remaining;  // pixels still to travel along the larger axis
  int32_t stepIndex;  // next entry of CameraScrollStepTable; 0 ends
  uint8_t xMajor;     // 1 when the x distance is the larger
};

// The longest scroll: the camera's full y travel on a 64 x 64 tile map
// (1024 pixels less the 160-pixel screen).
constexpr int kLongestCameraScroll = 64 * 16 - 160;

// Index of the last step-table entry a scroll of the distance fills.
constexpr int CameraScrollLastStep(int distance) {
  int speed = 1;
  int left = distance;
  for (int i = 1;; ++i) {
    if (speed < 16) ++speed;
    const int step = speed / 2;
    if (left - step < 0) return i;
    left -= step;
  }
}

constexpr int kCameraScrollStepTableSize = CameraScrollLastStep(kLongestCameraScroll) + 1;
static_assert(kCameraScrollStepTableSize == 117,
              "14 speeding-up steps, 101 of 8 pixels, entry 0 and a 0 remainder");

// Step lengths in pixels of the running scroll, consumed from the end;
// rebuilt by every new scroll.
extern uint8_t CameraScrollStepTable[kCameraScrollStepTableSize];

// Fills CameraScrollStepTable for the distance; returns the last entry's index.
int BuildCameraScrollSteps(int distance);

// Starts a scroll of the map camera: a blocking child of the parent, or in
// tree 3 without one. Returns the process (null when it already ended).
Proc* StartCameraGlide(Proc* parent, const CameraGlideState& glide);
