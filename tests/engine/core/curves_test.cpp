/*
 * Pins the easing and keyframe functions to exact integer results, truncation included. The
 * profile, the power eases and the keyframe times are fixed point, with 4096 standing for 1, while
 * Interpolate goes from a to b in plain integers over n steps. Each keyframe test builds its own
 * Curve and adjusts it before evaluating.
 */
#include "engine/core/curves.h"

#include "tests/harness/console_fixture.h"

namespace {

class CurvesTest : public ConsoleTest {};

TEST_F(CurvesTest, AccelDecelProfileAtItsKeyPoints) {
  struct Case {
    int32_t t, accel, decel, expected;
  };
  const Case cases[] = {
      {1234, 0, 0, 1234},        // no profile: linear
      {2048, 2048, 2048, 2048},  // a triangle peaks in the middle
      {0, 2048, 2048, 0},       {4096, 2048, 2048, 4096}, {1024, 2048, 2048, 512},  // t^2 / (a (2 - s))
      {2730, 4096, 2048, 2729},  // parts rescaled to 2730 and 1365: cruising from here
      {1000, 1024, 1024, 650},   // accelerating: t^2 / (a (2 - s))
      {2048, 1024, 1024, 2047},  // cruising: (2t - a) / (2 - s)
      {3500, 1024, 1024, 3865},  // decelerating: 1 - r^2 / (d (2 - s))
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AccelDecelProfile(c.t, c.accel, c.decel), c.expected)
        << c.t << " " << c.accel << " " << c.decel;
  }
  // The sweep crosses both joins, at 1500 and 4096 - 900 = 3196, and must not step backwards;
  // starting from -1 lets the first position be 0.
  int32_t previous = -1;
  for (int32_t t = 0; t <= 4096; t += 64) {
    const int32_t position = AccelDecelProfile(t, 1500, 900);
    EXPECT_GE(position, previous) << t;
    previous = position;
  }
}

TEST_F(CurvesTest, PowerEasesAtTheirKeyPoints) {
  // The last argument is one less than the exponent: 1 gives 1 - 0.5^2 = 0.75, or 3072, and 0 is
  // linear.
  EXPECT_EQ(PowerEaseOut12(50, 100, 1), 3072);
  EXPECT_EQ(PowerEaseOut12(50, 100, 0), 2048);
  EXPECT_EQ(PowerEaseOut12(100, 100, 3), 4096);
  EXPECT_EQ(PowerEaseOut12(25, 100, 2), 4096 - 1728);  // 1 - 0.75^3
  // A quarter of the way gives 0.5^2 / 2 = 0.125, or 512; three quarters mirrors it at 4096 - 512.
  EXPECT_EQ(PowerEaseInOut12(25, 100, 1), 512);
  EXPECT_EQ(PowerEaseInOut12(50, 100, 1), 2048);
  EXPECT_EQ(PowerEaseInOut12(75, 100, 1), 3584);
  EXPECT_EQ(PowerEaseInOut12(100, 100, 1), 4096);
  EXPECT_EQ(PowerEaseInOut12(30, 100, 0), 1228);
}

// The curve member points into this object's own arrays, so tests can change times in place, but a
// copied Curve would still read the original's.
struct Curve {
  int16_t times[4] = {0, 10, 20, 30};
  int32_t values[8] = {0, 100, 4096, 300, 8192, -500, 12288, 0};  // x linear, y anything
  int16_t index[4] = {0, 0, 0, 0};
  KeyframeParams params[2] = {{}, {4096, 0, 0, {}}};
  KeyframeCurve curve = {2, 4, times, values, nullptr, nullptr};
};

TEST_F(CurvesTest, KeyframeCurvePassesThroughEvenlySpacedKeys) {
  Curve c;
  int32_t out[2];
  for (int key = 0; key < 4; ++key) {
    EvalKeyframeCurve(&c.curve, c.times[key] * 4096, out);
    EXPECT_EQ(out[0], c.values[2 * key]) << key;
    EXPECT_EQ(out[1], c.values[2 * key + 1]) << key;
  }
  // Time 15 is halfway between keys 1 and 2, and the return value is the earlier key's index.
  EXPECT_EQ(EvalKeyframeCurve(&c.curve, 15 * 4096, out), 1);
  EXPECT_EQ(out[0], 6144);  // linear keys stay linear between them
}

TEST_F(CurvesTest, KeyframeCurveHoldsTheEndKeysOutsideItsRange) {
  Curve c;
  // Moves the first key off 0, so that time 1 falls before it without being the time 0 case
  // checked below.
  c.times[0] = 5;
  int32_t out[2];
  EXPECT_EQ(EvalKeyframeCurve(&c.curve, 4096, out), 0);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 100);
  EXPECT_EQ(EvalKeyframeCurve(&c.curve, 99 * 4096, out), 3);
  EXPECT_EQ(out[0], 12288);
  EXPECT_EQ(out[1], 0);
  EXPECT_EQ(EvalKeyframeCurve(&c.curve, 0, out), 0);  // time 0: key 0 everywhere
  EXPECT_EQ(out[0], 0);
  c.curve.keyCount = 0;
  out[0] = 77;
  EXPECT_EQ(EvalKeyframeCurve(&c.curve, 4096, out), -1);
  EXPECT_EQ(out[0], 77);
}

TEST_F(CurvesTest, KeyframeTensionFlattensTheTangents) {
  Curve c;
  c.index[1] = c.index[2] = 1;  // keys 1 and 2 take the full-tension entry
  c.curve.paramIndex = c.index;
  c.curve.params = c.params;
  int32_t out[2];
  EvalKeyframeCurve(&c.curve, 12 * 4096 + 2048, out);  // a quarter into segment 1
  EXPECT_EQ(out[0], 4096 + 640);                       // smoothstep: 3u^2 - 2u^3 of 4096
}

TEST_F(CurvesTest, InterpolationShapesAtTheirKeyPoints) {
  struct Case {
    int kind;
    int32_t a, b, t, n, expected;
  };
  // Truncation applies to the part added or taken away: kind 4 at 1/3 is 100 - 400 / 9 = 100 - 44
  // = 56. In the last row exact arithmetic would give 490, but the wrapped product and divisor
  // give 0.
  const Case cases[] = {
      {0, 0, 100, 1, 3, 33},
      {4, 0, 100, 1, 3, 56},
      {1, 0, 100, 1, 3, 11},
      {2, 0, 100, 1, 3, 3},
      {3, 0, 100, 2, 3, 19},
      {5, 0, 100, 1, 3, 71},
      {0, 100, 0, 1, 3, 67},
      {6, 0, 100, 1, 3, 0},
      {2, 5, 9, 7, 0, 9},
      {0, -50, 50, 3, 4, 25},
      {4, 10, 20, 0, 5, 10},
      {5, 10, 20, 5, 5, 20},
      // 32-bit wrap: 70000 x 70000 x 1000 overflows and wraps like the console's product.
      {1, 0, 1000, 70000, 100000,
       static_cast<int32_t>(static_cast<uint32_t>(1000) * 70000u * 70000u) /
           static_cast<int32_t>(100000u * 100000u)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << &c - cases);
    EXPECT_EQ(Interpolate(c.kind, c.a, c.b, c.t, c.n), c.expected) << c.kind << " " << c.t << "/" << c.n;
  }
}

}  // namespace
