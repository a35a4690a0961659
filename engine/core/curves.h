// Fixed-point motion curves (12 fractional bits, 4096 = 1.0). Divisions
// follow the console firmware's signed division; products wrap as 32-bit
// values.
#pragma once

#include <cstdint>

// Product of two 32-bit values, wrapping as the console's multiply does.
inline int32_t WrapMul(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// One parameter entry of a keyframe curve (12 bytes); the evaluator reads
// the first three fields.
struct KeyframeParams {
  int16_t tension;     // 12-bit, -4096..4096
  int16_t bias;        // 12-bit
  int16_t continuity;  // 12-bit
  int16_t reserved[3];
};
static_assert(sizeof(KeyframeParams) == 12);

// A keyframe spline through keys placed at chosen frames.
struct KeyframeCurve {
  int16_t componentCount;        // values per key
  int16_t keyCount;              // n
  const int16_t* keyTimes;       // n frame numbers, ascending
  const int32_t* keyValues;      // n x componentCount 12-bit values
  const int16_t* paramIndex;     // n parameter entry numbers, or null: entry 0 for every key
  const KeyframeParams* params;  // parameter entries, or null: all zero
};

int32_t AccelDecelProfile(int32_t t, int32_t accel, int32_t decel);  // 0..4096 along a smooth start and stop
int32_t PowerEaseOut12(int32_t t, int32_t length, int32_t power);    // 1 - (1 - x)^(power + 1)
int32_t PowerEaseInOut12(int32_t t, int32_t length, int32_t power);  // eased in, then out, around the middle
// Writes one value per component at `time` (frames x 4096); returns the segment, or -1 without keys.
int EvalKeyframeCurve(const KeyframeCurve* curve, int32_t time, int32_t* out);

// Easing from start to end over total steps: 0 linear, 1-3 ease-in of power
// 2-4, 4-5 ease-out of power 2-3.
constexpr int kCurveLinear = 0;
int32_t Interpolate(int kind, int32_t start, int32_t end, int32_t step, int32_t total);
int32_t EvalAccelCurveFraction(int32_t step, int32_t total, int32_t accel, int32_t decel);
