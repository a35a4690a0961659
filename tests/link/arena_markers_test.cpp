// The arena marker sprite, the rankings' numeral and rule icon blocks and the
// covered units' marker bob.
#include "link/arena_markers.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/display/shadows.h"
#include "link/arena_shapes.h"
#include "tests/harness/ui/interface_test_support.h"

namespace {

// Checks three drawing helpers through what they leave behind: sprites queued in the marker layer,
// entries written to a tile map, and the up and down offsets returned for a clock value. The first
// test needs frames run, since the marker is a proc that queues its sprite per frame; the other
// two call plain functions and compare tables.
class ArenaMarkersTest : public InterfaceTest {};

TEST_F(ArenaMarkersTest, OneMarkerRunsAtATimeAndDrawsEveryFrame) {
  StartArenaMarker(192, 16, ProcTree(3));
  // The second start replaces the first, so one proc is left and the sprite stands at 40, 24.
  StartArenaMarker(40, 24, ProcTree(3));
  EXPECT_EQ(ProcCountByScript(nullptr), 1);
  for (int frame = 0; frame < 3; ++frame) {
    RunFrame();
    const std::vector<QueuedSprite> drawn = QueuedInLayer(kArenaMarkerLayer);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].x, 40);
    EXPECT_EQ(drawn[0].y, 24);
    EXPECT_EQ(drawn[0].list, ArenaShapeList(kArenaShapeMarker));
    EXPECT_EQ(drawn[0].tileBase, kArenaMarkerAttribute);
  }
  EndArenaMarker();
  RunFrame();
  EXPECT_TRUE(QueuedInLayer(kArenaMarkerLayer).empty());
}

TEST_F(ArenaMarkersTest, RankNumeralAndRuleIconBlocks) {
  uint16_t map[32 * 32] = {};
  PutRankNumeralBlock(&map[3], 0);
  // Rank 9 goes to row 18. Its first entry is 0x6080 + 3 * 9 = 0x609B, and the row below adds
  // 0x20, giving 0x60BB.
  PutRankNumeralBlock(&map[2 * 9 * 32 + 3], 9);
  PutRuleIconBlock(&map[20], false);
  // The rule icon is 2 x 2 with consecutive tiles: 0x6078 to 0x607B for false, four further for
  // true.
  PutRuleIconBlock(&map[2 * 32 + 20], true);
  const struct {
    int at;
    uint16_t entry;
  } cases[] = {
      {3, 0x6080},           {4, 0x6081},           {5, 0x6082},
      {32 + 3, 0x60A0},      {32 + 5, 0x60A2},      {18 * 32 + 3, 0x609B},
      {18 * 32 + 5, 0x609D}, {19 * 32 + 3, 0x60BB}, {19 * 32 + 5, 0x60BD},
      {20, 0x6078},          {21, 0x6079},          {32 + 20, 0x607A},
      {32 + 21, 0x607B},     {64 + 20, 0x607C},     {64 + 21, 0x607D},
      {96 + 20, 0x607E},     {96 + 21, 0x607F},     {6, 0},
      {64 + 3, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(map[c.at], c.entry) << c.at;
  PutRankNumeralBlock(&map[0], 10);  // no such rank: nothing written
  PutRankNumeralBlock(&map[0], -1);
  EXPECT_EQ(map[0], 0);
}

TEST_F(ArenaMarkersTest, CoveredMarkerBobsOverThirtyTwoFrames) {
  const struct {
    uint32_t clock;
    int up;
  } cases[] = {{0, 2}, {6, 2}, {7, 2}, {9, 3}, {12, 3}, {16, 4}, {22, 4}, {25, 3}, {31, 2}, {32, 2}, {48, 4}};
  for (const auto& c : cases) {
    const ArenaCoveredBob bob = ArenaCoveredMarkerBob(c.clock);
    // The rise swings between 2 and 4, peaking at clock 16; clocks 32 and 48 repeat 0 and 16.
    EXPECT_EQ(bob.up, c.up) << c.clock;
    EXPECT_EQ(bob.down, 8 - c.up) << c.clock;
  }
}

}  // namespace
