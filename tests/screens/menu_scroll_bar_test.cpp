/*
 * Checks the scroll bar first as plain layout, then as a running process. ScrollBarLayout fills a
 * bar state by hand and turns the resulting pieces into comparable values, so tiles, positions,
 * flips and piece order are all compared. The fixture's tests drive a live bar through its range,
 * hide, restart and end calls, and look at its arrow counters and queued sprites after frames have
 * run.
 */
#include "screens/menu_scroll_bar.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/display/sprite_layers.h"
#include "tests/harness/ui/interface_test_support.h"

namespace {

struct ScrollBarSprite {
  int tile;
  int y;
  bool vflip;
  bool operator==(const ScrollBarSprite&) const = default;
};

// Lets a failed comparison print readable pieces.
std::ostream& operator<<(std::ostream& out, const ScrollBarSprite& s) {
  return out << "{" << s.tile << ", " << s.y << (s.vflip ? ", v" : "") << "}";
}

// The offset is in sixteenths of a row: 80 is 5 rows, and 208 is 13, the last position of 20 rows
// with 7 visible.
std::vector<ScrollBarSprite> ScrollBarLayout(int height, int offset, int total, int visible) {
  MenuScrollBarState bar{};
  bar.y = 40;
  bar.height = static_cast<uint8_t>(height);
  bar.offset = static_cast<uint16_t>(offset);
  bar.totalRows = static_cast<uint16_t>(total);
  bar.visibleRows = static_cast<uint8_t>(visible);
  ScrollBarPiece pieces[kMaxScrollBarPieces];
  const int count = LayoutMenuScrollBar(&bar, pieces);
  std::vector<ScrollBarSprite> sprites;
  for (int i = 0; i < count; ++i) sprites.push_back({pieces[i].tile, pieces[i].y, pieces[i].vflip != 0});
  return sprites;
}

// The track's empty tiles for a bar at y 40.
std::vector<ScrollBarSprite> ScrollBarTrack(int height) {
  std::vector<ScrollBarSprite> track;
  for (int i = 0; i < height; ++i) track.push_back({0, 41 + 8 * i, false});
  return track;
}

std::vector<ScrollBarSprite> ScrollBarJoin(std::vector<ScrollBarSprite> a,
                                           const std::vector<ScrollBarSprite>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(MenuScrollBarLayoutTest, ThumbArrowsAndCapsFollowTheVisibleRows) {
  struct Case {
    const char* name;
    int height, offset, total, visible;
    std::vector<ScrollBarSprite> after;  // what follows the track
  };
  // A thumb piece's tile number is its height in pixels. With 8 tiles of track, 64 * 7 / 20 gives
  // 22, drawn as 8 + 8 + 6 from y 41. At the end the thumb starts at 82, and pieces of 8, 8 and 7
  // reach the track's end at 41 + 64 = 105, one pixel more than the usual 22. Tile 10 is an arrow,
  // flipped for up, and tile 9 a cap, flipped at the bottom.
  const Case cases[] = {
      {"at the top: no up arrow, a 22-pixel thumb, the down arrow",
       8,
       0,
       20,
       7,
       {{8, 41, false}, {8, 49, false}, {6, 57, false}, {10, 106, false}, {9, 33, false}, {9, 105, true}}},
      {"scrolled 5 rows: the thumb top truncates to 15",
       8,
       80,
       20,
       7,
       {{10, 32, true},
        {8, 56, false},
        {8, 64, false},
        {6, 72, false},
        {10, 106, false},
        {9, 33, false},
        {9, 105, true}}},
      {"at the end: the thumb is finished to the track's end, no down arrow",
       8,
       208,
       20,
       7,
       {{10, 32, true}, {8, 82, false}, {8, 90, false}, {7, 98, false}, {9, 33, false}, {9, 105, true}}},
      {"at the end with a thumb under 8 pixels: the finishing piece is a full 8",
       1,
       16,
       9,
       8,
       {{10, 32, true}, {8, 41, false}, {9, 33, false}, {9, 49, true}}},
      {"at the end with nothing left to finish: no piece of 0 pixels",
       2,
       16,
       2,
       1,
       {{10, 32, true}, {8, 49, false}, {9, 33, false}, {9, 57, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ScrollBarLayout(c.height, c.offset, c.total, c.visible),
              ScrollBarJoin(ScrollBarTrack(c.height), c.after));
  }
}

TEST(MenuScrollBarLayoutTest, AListThatFitsShowsNoBar) {
  EXPECT_TRUE(ScrollBarLayout(4, 0, 3, 4).empty());
  EXPECT_TRUE(ScrollBarLayout(4, 0, 4, 4).empty());
  // No rows at all counts as fitting too.
  EXPECT_TRUE(ScrollBarLayout(4, 0, 0, 0).empty());
}

class MenuScrollBarTest : public InterfaceTest {
 protected:
  int QueuedBarSprites() { return static_cast<int>(QueuedInLayer(kMenuScrollBarLayer).size()); }
};

TEST_F(MenuScrollBarTest, ScrollingRunsTheArrowOfTheDirectionThreeStepsAhead) {
  StartMenuScrollBar(ProcTree(3));
  MenuScrollBarSetRange(8, 0, 20, 7);
  RunFrame();
  // The pointer stays in use across frames, so later lines read and set the live bar's own
  // counters.
  MenuScrollBarState* bar = FindMenuScrollBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->tileBase, 0x390);
  EXPECT_EQ(bar->paletteBits, 0x1000);
  EXPECT_EQ(bar->upCounter, 1);
  EXPECT_EQ(bar->downCounter, 1);

  MenuScrollBarSetRange(8, 4, 20, 7);
  RunFrame();
  EXPECT_EQ(bar->upCounter, 2);
  // One step for the frame and three more for scrolling down: 1 + 1 + 3 = 5, while the up arrow
  // takes its single step.
  EXPECT_EQ(bar->downCounter, 5);
  RunFrame();  // unchanged offset: one step each
  EXPECT_EQ(bar->downCounter, 6);

  MenuScrollBarSetRange(8, 0, 20, 7);
  RunFrame();
  EXPECT_EQ(bar->upCounter, 7);
  EXPECT_EQ(bar->downCounter, 7);

  // The counters wrap to 0 at 48, even when a jump passes it.
  bar->downCounter = 46;
  MenuScrollBarSetRange(8, 16, 20, 7);
  RunFrame();
  // 46 + 4 would be 50, and the counter restarts at 0 rather than keeping the 2 left over.
  EXPECT_EQ(bar->downCounter, 0);
}

TEST_F(MenuScrollBarTest, HideStopsTheDrawingUntilRestartAndEndRemovesIt) {
  StartMenuScrollBar(ProcTree(3));
  MenuScrollBarSetRange(8, 0, 20, 7);
  RunFrame();
  // Eight track tiles, then three thumb pieces, the down arrow and two caps.
  EXPECT_EQ(QueuedBarSprites(), 8 + 6);

  MenuScrollBarHide();
  RunFrame();
  RunFrame();
  EXPECT_EQ(QueuedBarSprites(), 0);

  MenuScrollBarRestart();
  RunFrame();
  RunFrame();
  EXPECT_EQ(QueuedBarSprites(), 8 + 6);

  EndMenuScrollBar();
  EXPECT_EQ(FindMenuScrollBar(), nullptr);
  MenuScrollBarSetRange(1, 2, 3, 1);  // none runs: nothing happens
}

}  // namespace
