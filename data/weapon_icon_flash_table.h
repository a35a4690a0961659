// The weapon icon's flash: the levels towards white (out of 16) an
// effective weapon's icon palette takes, each for a number of frames; one
// pass is 32 frames, then it starts again.
#pragma once

#include <cstdint>

struct WeaponIconFlashFrame {
  int8_t level;
  int8_t frames;
};

constexpr int kWeaponIconFlashFrameCount = 11;
extern const WeaponIconFlashFrame kWeaponIconFlashFrames[kWeaponIconFlashFrameCount];
