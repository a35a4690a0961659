/*
 * Evaluates easing and keyframe curves in integer arithmetic, mostly in 12-bit fixed point where
 * 4096 stands for 1. The profile and power functions map a time to a progress value, and
 * EvalKeyframeCurve blends keys with a cubic. Interpolate instead works directly on whole steps
 * and values. Because the small helpers divide at each stage, the order of the operations affects
 * the rounding.
 */
#include "engine/core/curves.h"

#include <algorithm>

#include "port/core/firmware.h"

namespace {

constexpr int32_t kOne = 4096;

int32_t Div(int32_t numerator, int32_t denominator) { return BiosDivide(numerator, denominator); }

// (x * 4096) / 4096 steps as the curves take them.
int32_t MulFix(int32_t a, int32_t b) { return Div(WrapMul(a, b), kOne); }

// c^(power + 1) in 12-bit steps.
int32_t RaisePower(int32_t c, int32_t power) {
  // The exponent is one more than power: c = 2048 with power 2 goes 2048, 1024, 512, the cube of
  // one half.
  int32_t d = c;
  for (int32_t i = 0; i < power; ++i) d = MulFix(d, c);
  return d;
}

int32_t Abs(int32_t value) {
  // Negating as unsigned avoids signed overflow; the lowest int32_t comes back unchanged.
  return value < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(value)) : value;
}

const KeyframeParams kZeroParams = {};

const KeyframeParams& ParamsOfKey(const KeyframeCurve& curve, int key) {
  if (curve.params == nullptr) return kZeroParams;
  // Without an index table, the keys share the first parameter set.
  return curve.params[curve.paramIndex != nullptr ? curve.paramIndex[key] : 0];
}

// (1 - T)(1 +/- continuity)(1 +/- bias) / 2 in the steps of the original:
// continuity first, then bias, then the half.
int32_t TangentWeight(const KeyframeParams& p, int biasSign, int continuitySign) {
  // With zero parameters the result is 2048, one half, so a tangent becomes the mean of the
  // differences on its two sides.
  const int32_t inner = MulFix(kOne + continuitySign * p.continuity, kOne - p.tension);
  const int32_t outer = MulFix(kOne + biasSign * p.bias, inner);
  return MulFix(outer, 2048);
}

// The tangent's spacing factor g = 2 span / whole in 12-bit (0 when a
// spacing is empty), blended with |continuity|.
int32_t SpacingAdjust(int32_t span, int32_t whole, bool empty, int32_t continuity) {
  // For a span of 10 in a whole of 20 the quotient is 2048, and doubling gives 4096, so evenly
  // spaced keys leave the tangent unscaled.
  const int32_t g = empty ? 0 : MulFix(Div(WrapMul(span, kOne), whole), 8192);
  const int32_t c = Abs(continuity);
  return g + c - MulFix(g, c);
}

enum SegmentFlag { kNoFlag, kFirstSegment, kLastSegment };

}  // namespace

int32_t AccelDecelProfile(int32_t t, int32_t accel, int32_t decel) {
  int32_t sum = accel + decel;
  if (sum == 0) return t;
  // Ramps longer than the whole are shrunk in proportion, 4096 and 4096 becoming 2048 each. This
  // also keeps 8192 - sum above zero.
  if (sum > kOne) {
    accel = Div(WrapMul(accel, kOne), sum);
    decel = Div(WrapMul(decel, kOne), sum);
    sum = accel + decel;
  }
  // Half the top speed, chosen so that ramp up, steady part and ramp down together cover 4096.
  // With both ramps 2048 it is 4096, and t = 1024 then yields 512.
  const int32_t halfPeak = Div(16777216, 8192 - sum);
  if (t < accel) {
    const int32_t k = Div(WrapMul(halfPeak, kOne), accel != 0 ? accel : 1);
    return MulFix(t, MulFix(k, t));
  }
  if (t < kOne - decel) return MulFix(halfPeak, MulFix(t, 8192) - accel);
  const int32_t r = kOne - t;
  // A zero decel gets here only once t reaches 4096; the 1 avoids dividing by zero, and r = 0
  // gives exactly 4096 at the end.
  const int32_t k = Div(WrapMul(halfPeak, kOne), decel != 0 ? decel : 1);
  return kOne - MulFix(r, MulFix(k, r));
}

int32_t PowerEaseOut12(int32_t t, int32_t length, int32_t power) {
  const int32_t x = Div(WrapMul(t, kOne), length);
  if (power == 0) return x;
  // The distance from the end, taken as positive on both sides, so past the end the curve falls
  // back. Halfway with power 1, c is 2048 and the result 4096 - 1024 = 3072.
  const int32_t c = x <= kOne ? kOne - x : x - kOne;
  return kOne - RaisePower(c, power);
}

int32_t PowerEaseInOut12(int32_t t, int32_t length, int32_t power) {
  if (power == 0) return Div(WrapMul(t, kOne), length);
  const int32_t half = Div(length, 2);
  // The first half eases in to 2048 and the second eases out from there. For length 8 and power 1,
  // t = 2 gives 512 and t = 6 gives 3584.
  if (t < half) return Div(RaisePower(Abs(Div(WrapMul(t, kOne), half)), power), 2);
  const int32_t e = Div(WrapMul(t - half, kOne), half);
  const int32_t c = e <= kOne ? kOne - e : e - kOne;
  return Div(kOne - RaisePower(c, power), 2) + 2048;
}

// Takes time in 12-bit steps against whole key times, so key time 10 is reached at 40960. Returns
// the segment's first key, or -1 without keys, leaving out unwritten.
int EvalKeyframeCurve(const KeyframeCurve* curve, int32_t time, int32_t* out) {
  const int n = curve->keyCount;
  if (n <= 0) return -1;
  const int16_t* times = curve->keyTimes;
  auto keyTime12 = [&](int k) { return WrapMul(times[k], kOne); };
  // At time 0 the four keys used below all become key 0, so its value comes out exactly.
  const int last = time == 0 ? 0 : n - 1;

  int segment;
  int32_t evalTime;
  SegmentFlag flag;
  if (time < keyTime12(0)) {
    segment = 0;
    // Times outside the keys are moved to the end key, which makes u zero and returns that key's
    // value.
    evalTime = keyTime12(0);
    flag = kFirstSegment;
  } else if (time > keyTime12(n - 1)) {
    segment = n - 1;
    evalTime = keyTime12(n - 1);
    flag = n - 1 == 0 ? kFirstSegment : kLastSegment;
  } else {
    segment = n - 1;
    for (int i = 0; i + 1 < n; ++i) {
      // A time exactly on an inner key matches the earlier segment, at its far end.
      if (keyTime12(i) <= time && time <= keyTime12(i + 1)) {
        segment = i;
        break;
      }
    }
    evalTime = time;
    flag = segment == 0 ? kFirstSegment : segment == n - 1 ? kLastSegment : kNoFlag;
  }

  // Repeats the end keys where a neighbour would fall outside the curve.
  auto clampKey = [&](int k) { return std::min(std::max(k, 0), last); };
  const int a = clampKey(segment - 1);
  const int b = clampKey(segment);
  const int c = clampKey(segment + 1);
  const int d = clampKey(segment + 2);
  const KeyframeParams& pb = ParamsOfKey(*curve, b);
  const KeyframeParams& pc = ParamsOfKey(*curve, c);
  const int32_t k1 = TangentWeight(pb, +1, +1);
  const int32_t k2 = TangentWeight(pb, -1, -1);
  const int32_t k3 = TangentWeight(pc, +1, -1);
  const int32_t k4 = TangentWeight(pc, -1, +1);
  const int32_t tA = times[a], tB = times[b], tC = times[c], tD = times[d];
  // The flags mark spacings that are zero, which SpacingAdjust must not divide by.
  const int32_t adjustOut = SpacingAdjust(tC - tB, tC - tA, tC == tB || tC == tA, pb.continuity);
  const int32_t adjustIn = SpacingAdjust(tC - tB, tD - tB, tD == tC || tD == tB, pc.continuity);

  int32_t u;
  if (segment + 1 < n) {
    // Only the numerator is in 12-bit steps, so the quotient is the 12-bit fraction: halfway
    // between keys 10 and 20 it is 20480 / 10 = 2048.
    u = Div(evalTime - keyTime12(segment), times[segment + 1] - times[segment]);
  } else {
    u = evalTime - keyTime12(segment);
  }

  const int components = curve->componentCount;
  for (int i = 0; i < components; ++i) {
    const int32_t va = curve->keyValues[a * components + i];
    const int32_t vb = curve->keyValues[b * components + i];
    const int32_t vc = curve->keyValues[c * components + i];
    const int32_t vd = curve->keyValues[d * components + i];
    int32_t tangentOut;
    if (flag == kFirstSegment) {
      // No key lies before the first segment, so both weights apply to the one difference there
      // is.
      tangentOut = MulFix(vc - vb, k1 + k2);
    } else {
      tangentOut = MulFix(MulFix(vb - va, k1) + MulFix(vc - vb, k2), adjustOut);
    }
    int32_t tangentIn;
    if (flag == kLastSegment) {
      tangentIn = MulFix(vc - vb, k3 + k4);
    } else {
      tangentIn = MulFix(MulFix(vc - vb, k3) + MulFix(vd - vc, k4), adjustIn);
    }
    // Coefficients of a Hermite cubic: u = 0 gives vb, and u = 4096 gives vc up to rounding, with
    // the two tangents as end slopes.
    const int32_t p3 = MulFix(vb, 8192) - MulFix(vc, 8192) + tangentOut + tangentIn;
    const int32_t p2 = MulFix(vc, 12288) - MulFix(vb, 12288) - MulFix(tangentOut, 8192) - tangentIn;
    out[i] = MulFix(MulFix(MulFix(p3, u) + p2, u) + tangentOut, u) + vb;
  }
  return segment;
}

namespace {

int32_t WrapAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int32_t WrapSub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// Here power is the exponent itself, unlike in RaisePower.
int32_t WrapPow(int32_t value, int power) {
  int32_t result = value;
  for (int i = 1; i < power; ++i) result = WrapMul(result, value);
  return result;
}

}  // namespace

// Kinds 0 to 3 ease in with the exponent kind + 1; 4 and 5 ease out with the square and cube of
// the steps left. From 0 to 100 at step 5 of 10, kind 0 gives 50, kind 1 gives 25 and kind 4 gives
// 75. An unknown kind gives 0, not start.
int32_t Interpolate(int kind, int32_t start, int32_t end, int32_t step, int32_t total) {
  if (total == 0) return end;
  const int32_t span = WrapSub(end, start);
  const int32_t left = WrapSub(total, step);
  switch (kind) {
    case 0: return WrapAdd(start, BiosDivide(WrapMul(span, step), total));
    case 1: return WrapAdd(start, BiosDivide(WrapMul(span, WrapPow(step, 2)), WrapPow(total, 2)));
    case 2: return WrapAdd(start, BiosDivide(WrapMul(span, WrapPow(step, 3)), WrapPow(total, 3)));
    case 3: return WrapAdd(start, BiosDivide(WrapMul(span, WrapPow(step, 4)), WrapPow(total, 4)));
    case 4: return WrapSub(end, BiosDivide(WrapMul(span, WrapPow(left, 2)), WrapPow(total, 2)));
    case 5: return WrapSub(end, BiosDivide(WrapMul(span, WrapPow(left, 3)), WrapPow(total, 3)));
    default: return 0;
  }
}

int32_t EvalAccelCurveFraction(int32_t step, int32_t total, int32_t accel, int32_t decel) {
  // Step 30 of 60 becomes time 2048; total is the divisor and is not checked here.
  return AccelDecelProfile(BiosDivide(WrapMul(step, 4096), total), accel, decel);
}
