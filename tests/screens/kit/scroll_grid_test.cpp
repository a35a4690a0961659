/*
 * Checks a scrolling list that keeps a cursor, a scroll offset in pixels and rings of text lines
 * and tile rows. A test sets the state, feeds one key state per update and checks the answer, the
 * new state and the calls made to draw a row, place the hand or move the help. The callbacks write
 * those calls as strings into one shared list, which the fixture clears before each test. In the
 * normal mode input waits until a scroll has come to rest; the smooth mode takes it during the
 * glide.
 */
#include "screens/kit/scroll_grid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/key_state.h"
#include "port/core/io_registers.h"

namespace {

// What the callbacks saw, in order.
std::vector<std::string> gScrollGridCalls;

void ScrollGridTestDrawRow(Proc*, int row, int textLine, int tileRow) {
  gScrollGridCalls.push_back("row " + std::to_string(row) + " line " + std::to_string(textLine) + " tiles " +
                             std::to_string(tileRow));
}
void ScrollGridTestHand(Proc*, int x, int y) {
  gScrollGridCalls.push_back("hand " + std::to_string(x) + "," + std::to_string(y));
}
void ScrollGridTestHelp(Proc*, int x, int y) {
  gScrollGridCalls.push_back("help " + std::to_string(x) + "," + std::to_string(y));
}

// The party item list's geometry: 7 rows from y 40, hand at x 128, the
// cursor kept one row off each edge, eight text lines.
ScrollGridDesc ScrollGridTestList() {
  ScrollGridDesc desc{};
  desc.visibleRows = 7;
  desc.edgeRows = 1;
  desc.textRing = 8;
  // One column that stops at its ends, fast stepping with L allowed, the hand's origin at 128, 40
  // and rows 16 pixels high.
  desc.cursor = {1, kCursorStopAtEnds, 1, 128, 40, 0, 16, nullptr};
  desc.drawRow = ScrollGridTestDrawRow;
  desc.placeHand = ScrollGridTestHand;
  desc.moveHelp = ScrollGridTestHelp;
  return desc;
}

// L stays in the held keys but is taken out of the repeated and new ones, so it acts as a
// modifier.
KeyState ScrollGridKeys(uint16_t held, bool fresh = true) {
  KeyState keys{};
  keys.held = held;
  keys.repeated = held & ~kKeyL;
  keys.newPresses = fresh ? held & ~kKeyL : 0;
  return keys;
}

class ScrollGridTest : public ::testing::Test {
 protected:
  void SetUp() override { gScrollGridCalls.clear(); }
  // Frames with the keys until the scroll comes to rest; the frames taken.
  int SettleFrames(uint16_t keys) {
    int frames = 0;
    // The view rests when the scroll is a whole number of rows; the limit of 10 ends the loop if
    // it never gets there.
    while (state.scroll % kGridRowHeight != 0 && frames < 10) {
      const KeyState k = ScrollGridKeys(keys);
      EXPECT_EQ(UpdateScrollGrid(&desc, &state, nullptr, 40, &k), kGridScrolling);
      ++frames;
    }
    return frames;
  }
  ScrollGridDesc desc = ScrollGridTestList();
  ScrollGridState state{};
};

TEST_F(ScrollGridTest, AMoveInsideTheViewPlacesTheHandAndTheHelp) {
  InitScrollGrid(&state, 2, 0);
  const KeyState down = ScrollGridKeys(kKeyDown);
  EXPECT_EQ(UpdateScrollGrid(&desc, &state, nullptr, 40, &down), kGridMoved);
  EXPECT_EQ(state.cursor, 3);
  // Row 3 stands at y 40 + 16 * 3 = 88.
  EXPECT_EQ(gScrollGridCalls, (std::vector<std::string>{"hand 128,88", "help 128,88"}));
}

TEST_F(ScrollGridTest, ReachingTheEdgeRowDrawsTheIncomingRowAndScrollsWithoutInput) {
  InitScrollGrid(&state, 5, 0);
  // The cursor moves to row 6, the last of the seven shown. One row has to stay beyond it, so row
  // 7 is drawn and the view moves by 4 pixels a frame: one step now and three more to reach 16.
  // The help goes to 40 + 16 * 6 - 16 = 120.
  const KeyState down = ScrollGridKeys(kKeyDown);
  EXPECT_EQ(UpdateScrollGrid(&desc, &state, nullptr, 40, &down), kGridScrollStart);
  EXPECT_EQ(state.cursor, 6);
  EXPECT_EQ(state.scroll, 4);
  // The help box goes where the cursor will rest; the hand stays on the edge row.
  EXPECT_EQ(gScrollGridCalls, (std::vector<std::string>{"row 7 line 7 tiles 14", "help 128,120"}));
  // Keys held during the scroll are not read.
  EXPECT_EQ(SettleFrames(kKeyDown), 3);
  EXPECT_EQ(state.cursor, 6);
  EXPECT_EQ(state.scroll, 16);
}

TEST_F(ScrollGridTest, LDoublesTheScrollStep) {
  InitScrollGrid(&state, 5, 0);
  const KeyState fast = ScrollGridKeys(kKeyDown | kKeyL);
  EXPECT_EQ(UpdateScrollGrid(&desc, &state, nullptr, 40, &fast), kGridScrollStart);
  EXPECT_EQ(state.scroll, 8);
  // No key is held here, yet a single frame covers the remaining 8 pixels: the step chosen at the
  // start lasts for the whole scroll.
  EXPECT_EQ(SettleFrames(0), 1);
  EXPECT_EQ(state.scroll, 16);
}

TEST_F(ScrollGridTest, TheLastRowAndTheFirstRowDoNotScroll) {
  InitScrollGrid(&state, 38, 16 * 33);  // rows 33-39 shown
  const KeyState down = ScrollGridKeys(kKeyDown);
  EXPECT_EQ(UpdateScrollGrid(&desc, &state, nullptr, 40, &down), kGridMoved);
  // The cursor may enter the edge row here, as no row follows row 39.
  EXPECT_EQ(state.cursor, 39);
  InitScrollGrid(&state, 1, 0);
  const KeyState up = ScrollGridKeys(kKeyUp);
  EXPECT_EQ(UpdateScrollGrid(&desc, &state, nullptr, 40, &up), kGridMoved);
  EXPECT_EQ(state.scroll, 0);
}

TEST_F(ScrollGridTest, RowsWrapInTheirRingsOfSixteenTileRowPairsAndTextLines) {
  struct Case {
    int row, line, tiles;
  };
  const Case cases[] = {{15, 7, 30}, {16, 0, 0}, {31, 7, 30}, {32, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    EXPECT_EQ(ScrollGridTextLine(&desc, c.row), c.line);
    EXPECT_EQ(ScrollGridTileRow(c.row), c.tiles);
  }
  // Scrolling up from row 16 at the top brings row 15 in at the ring's end.
  InitScrollGrid(&state, 17, 16 * 16);
  // The view starts at row 16, so the cursor going from 17 to 16 reaches the upper edge row.
  const KeyState up = ScrollGridKeys(kKeyUp);
  EXPECT_EQ(UpdateScrollGrid(&desc, &state, nullptr, 40, &up), kGridScrollStart);
  EXPECT_EQ(gScrollGridCalls.front(), "row 15 line 7 tiles 30");
  EXPECT_EQ(state.scroll, 16 * 16 - 4);
}

TEST_F(ScrollGridTest, TheShopsSmoothFollowTakesInputWhileTheViewGlides) {
  desc.smoothFollow = 1;
  desc.visibleRows = 5;
  InitScrollGrid(&state, 3, 0);
  const KeyState down = ScrollGridKeys(kKeyDown);
  EXPECT_EQ(UpdateScrollGrid(&desc, &state, nullptr, 10, &down), kGridScrollStart);
  EXPECT_EQ(state.firstRow, 1);
  EXPECT_EQ(state.scroll, 4) << "the glide starts on the frame the first row moves";
  EXPECT_EQ(gScrollGridCalls.front(), "row 5 line 5 tiles 10");
  // A second press during the glide moves the cursor and the first row at once, while the scroll
  // only goes on by its 4 pixels and falls behind.
  EXPECT_EQ(UpdateScrollGrid(&desc, &state, nullptr, 10, &down), kGridScrollStart);  // mid-glide
  EXPECT_EQ(state.cursor, 5);
  EXPECT_EQ(state.firstRow, 2);
  EXPECT_EQ(state.scroll, 8);
  const KeyState none = ScrollGridKeys(0);
  int frames = 0;
  while (UpdateScrollGrid(&desc, &state, nullptr, 10, &none) == kGridScrolling && frames < 10) ++frames;
  // From 8 to 32 there are 24 pixels, six updates of 4. Five answer kGridScrolling; the sixth
  // gives another answer and ends the loop.
  EXPECT_EQ(frames, 5);
  EXPECT_EQ(state.scroll, 32);
}

}  // namespace
