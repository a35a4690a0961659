/*
 * Pins down the exact output of two random number generators: the main one, whose state is three
 * words, and a secondary one that can supply its seed. The tests seed a generator first, because
 * its state is shared by the calls that follow, and then compare states or rolls with fixed
 * numbers. Capturing and restoring the state lets several rolls start from the same point.
 */
#include "engine/core/random.h"

#include "tests/harness/console_fixture.h"

namespace {

class RandomTest : public ConsoleTest {};

RandomState State() {
  RandomState state;
  CaptureRandomState(&state);
  return state;
}

TEST_F(RandomTest, SeedsStartFromTableTriplesAndStepByTheSeed) {
  struct Case {
    int seed;
    RandomState state;
  };
  const Case cases[] = {
      {0, {0xA36E, 0x924E, 0xB784}},   // entries 0, 1, 2
      {1, {0xBA5D, 0x924E, 0xB784}},   // entries 1, 2, 3 and one step
      {-1, {0xA794, 0xA36E, 0x924E}},  // r = -1: entries 7, 0, 1; k = -1: no steps
  };
  for (const Case& c : cases) {
    SeedRandom(c.seed);
    const RandomState state = State();
    EXPECT_EQ(state.s0, c.state.s0) << c.seed;
    EXPECT_EQ(state.s1, c.state.s1) << c.seed;
    EXPECT_EQ(state.s2, c.state.s2) << c.seed;
  }
  // The loop ended on seed -1, so the draws below need a fresh seed of 0.
  SeedRandom(0);
  EXPECT_EQ(NextRandom(), 0x1A12);
  EXPECT_EQ(NextRandom(), 0x544D);
  EXPECT_EQ(NextRandom(), 0xD47E);
}

TEST_F(RandomTest, StartUpSequenceGivesThePublishedStateAndPercents) {
  SeedSecondaryRandom(0x42D690E9);
  const uint32_t seed = NextSecondaryRandom();
  EXPECT_EQ(seed, 0x3C7CA4D2u);
  // The secondary generator's first value seeds the main one. RollPercentTwiceAveragesTwoDraws
  // starts from the same seed and so meets the same 47 and 66.
  SeedRandom(static_cast<int>(seed));
  const RandomState state = State();
  EXPECT_EQ(state.s0, 0x3671);
  EXPECT_EQ(state.s1, 0x90EA);
  EXPECT_EQ(state.s2, 0x1496);
  for (int expected : {47, 66, 60, 46, 77}) EXPECT_EQ(RandomPercent(), expected);
}

TEST_F(RandomTest, SecondaryStepsFromZeroAndOne) {
  SeedSecondaryRandom(0);
  EXPECT_EQ(NextSecondaryRandom(), 1u);
  EXPECT_EQ(NextSecondaryRandom(), 10u);
  SeedSecondaryRandom(0xFFFFFFFF);
  EXPECT_LT(NextSecondaryRandom(), 1u << 30);
}

TEST_F(RandomTest, EdgeRollsStillStepOnce) {
  SeedRandom(5);
  for (int i = 0; i < 200; ++i) {
    const RandomState before = State();
    // Finds the value one step ahead. Each roll below restarts from the same state and must leave
    // that value in s0, even when its answer is certain. The last roll also leaves the state one
    // step on for the next pass.
    const uint16_t next = NextRandom();
    for (int roll = 0; roll < 3; ++roll) {
      RestoreRandomState(&before);
      const bool result = roll == 0 ? RollPercent(0) : roll == 1 ? RollPercent(100) : RandomBelow(1) == 0;
      EXPECT_EQ(result, roll != 0);
      EXPECT_EQ(State().s0, next);
    }
  }
}

TEST_F(RandomTest, RandomBelowScalesTheValueAndWrapsTheProduct) {
  // The next value after SeedRandom(0) is 0x1A12 = 6674.
  struct Case {
    int n;
    int expected;
  };
  const Case cases[] = {
      {100, 10},                             // 667,400 / 65,536
      {-100, -10},                           // rounds towards zero
      {0x40000, 6674 * 4}, {0x7FFFFFFF, 0},  // the product wraps to -6674
      {0x10000001, 8192},                    // the product wraps to 0x20000000 + 6674
  };
  for (const Case& c : cases) {
    SeedRandom(0);
    EXPECT_EQ(RandomBelow(c.n), c.expected) << c.n;
  }
}

TEST_F(RandomTest, RollPercentTwiceAveragesTwoDraws) {
  SeedRandom(0x3C7CA4D2);
  // Percents 47 and 66: mean 56.
  EXPECT_TRUE(RollPercentTwice(57));
  // Reseeding replays the same two draws. A mean of 56 succeeds against 57 but not against 56, so
  // the comparison is strict.
  SeedRandom(0x3C7CA4D2);
  EXPECT_FALSE(RollPercentTwice(56));
}

TEST_F(RandomTest, CaptureAndRestoreReplayTheSameFuture) {
  SeedRandom(17);
  RandomState saved;
  CaptureRandomState(&saved);
  const uint16_t first = NextRandom();
  const uint16_t second = NextRandom();
  RestoreRandomState(&saved);
  EXPECT_EQ(NextRandom(), first);
  EXPECT_EQ(NextRandom(), second);
}

}  // namespace
