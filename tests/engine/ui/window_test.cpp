/*
 * Checks window and menu frames, row highlights, window skin loading and the pointing hand by
 * calling the drawing functions and reading back the memory they change. Each test starts with all
 * background maps filled with one marker value, so a cell written with zero differs from one never
 * written. The drawing tests then compare map cells, upload flags and scroll shadows. The loader
 * test installs a small ROM image first, then looks at video RAM, the palette buffer and the
 * transfer queue, while the hand test reads queued sprites.
 */
#include "engine/ui/window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/play_state.h"
#include "engine/core/ram_layout.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/display/vram_queue.h"
#include "port/core/memory_map.h"
#include "tests/harness/ui/interface_test_support.h"

namespace {

constexpr uint16_t kUntouched = 0xEEEE;

class WindowTest : public InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    // Runs after the base setup and covers every background, so a write to the wrong layer shows
    // up as well as one outside the rectangle.
    for (int bg = 0; bg < kBgCount; ++bg) FillBgMap(BgMapBuffer(bg), kUntouched);
  }

  // Rows of a map rectangle as template indices ('0'-'9', 'a'-'f' for
  // e10-e15), '.' for an untouched cell and '?' for anything else.
  static std::vector<std::string> Cells(const uint16_t* map, int x, int y, int width, int height, int style,
                                        int tileBase = 0) {
    std::vector<std::string> rows;
    for (int r = y; r < y + height; ++r) {
      std::string row;
      for (int c = x; c < x + width; ++c) {
        const uint16_t entry = map[r * 32 + c];
        char cell = entry == kUntouched ? '.' : '?';
        // Counts down so that the last match, the lowest index, is the one kept when several
        // template entries are equal.
        for (int e = kFrameTemplateEntries - 1; e >= 0; --e) {
          if (entry == static_cast<uint16_t>(kFrameTemplates[style][e] + tileBase))
            cell = "0123456789abcdef"[e];
        }
        row += cell;
      }
      rows.push_back(row);
    }
    return rows;
  }
};

using WindowRows = std::vector<std::string>;

// Cells read as the lowest template index of their entry, since templates
// repeat some entries. Style 1 tells the edges, corners and interior apart,
// style 2 the upper band's edge from the later bands'.
TEST_F(WindowTest, FramesWriteInOrderSoThatEdgesAndCornersWin) {
  struct Case {
    const char* name;
    int width;
    int height;
    int style;
    bool window;  // PaintWindowFrame instead of PaintMenuFrame
    WindowRows expected;
  };
  const Case cases[] = {
      {"2x2 keeps its four corners", 2, 2, 1, false, {"03", "cf"}},
      {"odd interior spills into the edge", 5, 5, 1, false, {"01113", "45557", "45557", "45557", "cdddf"}},
      {"even height", 5, 4, 2, false, {"01223", "45667", "86667", "cdddf"}},
      {"title band", 5, 5, 3, true, {".....", "45557", "8999b", "8999b", "cdddf"}},
      {"title band of height 2", 4, 2, 3, true, {"....", "cddf"}},
  };
  for (const Case& c : cases) {
    // Refilled for each case, since the cells left by the previous frame would otherwise hide ones
    // this frame fails to write.
    for (int bg = 0; bg < kBgCount; ++bg) FillBgMap(BgMapBuffer(bg), kUntouched);
    // The nonzero base proves that PaintMenuFrame adds it to each entry; Cells adds the same base
    // before comparing. PaintWindowFrame takes no base, so its cells are compared with the bare
    // template.
    const int tileBase = c.window ? 0 : 0x2000;
    if (c.window) {
      PaintWindowFrame(3, 4, c.width, c.height, c.style);
    } else {
      PaintMenuFrame(BgMapBuffer(1), 3, 4, c.width, c.height, tileBase, c.style);
    }
    EXPECT_EQ(Cells(BgMapBuffer(1), 3, 4, c.width, c.height, c.style, tileBase), c.expected) << c.name;
    // The row above the frame, one cell wider on both sides, must stay untouched.
    EXPECT_EQ(Cells(BgMapBuffer(1), 2, 3, c.width + 2, 1, c.style), WindowRows{std::string(c.width + 2, '.')})
        << c.name;
  }
}

TEST_F(WindowTest, WindowFramesClearTheSameCellsOfTheTextLayer) {
  BgMapUploadFlags() = 0;
  SetBgScroll(0, 5, 6);
  SetBgScroll(1, 7, 8);
  // Covers columns 2-5 and rows 3-5. Style 3 leaves row 3 alone, so the clearing of layer 0 starts
  // at row 4 and ends at column 5; column 6 keeps its marker.
  PaintWindowFrame(2, 3, 4, 3, 3);
  const uint16_t* bg0 = BgMapBuffer(0);
  EXPECT_EQ(bg0[3 * 32 + 2], kUntouched);  // a title-band frame paints no top row
  EXPECT_EQ(bg0[4 * 32 + 2], 0);
  EXPECT_EQ(bg0[5 * 32 + 5], 0);
  EXPECT_EQ(bg0[5 * 32 + 6], kUntouched);
  // Bits 0 and 1: both the text layer and the frame layer are marked for upload. The scroll
  // offsets set above must also be back at zero.
  EXPECT_EQ(BgMapUploadFlags(), 3);
  EXPECT_EQ(gDisplayRegisterShadow.bgOffset[0].x, 0);
  EXPECT_EQ(gDisplayRegisterShadow.bgOffset[1].y, 0);
}

TEST_F(WindowTest, FramesPastTheBufferDoNotSpillIntoTheNextOne) {
  // A map has 32 rows, so rows 32 and 33 of this frame, and of the clear below, fall outside it.
  // They would land in the first 64 entries checked next.
  PaintMenuFrame(BgMapBuffer(1), 0, 30, 6, 4, 0, 0);
  ClearMapRect(BgMapBuffer(1), 0, 31, 4, 3);
  for (int i = 0; i < 64; ++i) ASSERT_EQ(BgMapBuffer(2)[i], kUntouched) << i;
  // The part inside the buffer is still cleared: row 31 is its last row.
  EXPECT_EQ(BgMapBuffer(1)[31 * 32], 0);
}

TEST_F(WindowTest, HighlightBarAndPlainFillOnTheRowBelow) {
  BgMapUploadFlags() = 0;
  // Given row 5, the bar appears on row 6, in columns 3-6: a left cap, two middle cells and a
  // right cap, each with 0x100 added. Only bit 2 is flagged, for background 2.
  HighlightMenuRow(2, 0x100, 3, 5, 4);
  const uint16_t* row = BgMapBuffer(2) + 6 * 32;
  EXPECT_EQ(row[2], kUntouched);
  EXPECT_EQ(row[3], 0x117A);
  EXPECT_EQ(row[4], 0x117B);
  EXPECT_EQ(row[5], 0x117B);
  EXPECT_EQ(row[6], 0x117C);
  EXPECT_EQ(row[7], kUntouched);
  EXPECT_EQ(BgMapUploadFlags(), 4);
  UnhighlightMenuRow(2, 0x100, 3, 5, 4);
  for (int c = 3; c < 7; ++c) EXPECT_EQ(row[c], 0x1109);
  // Clears layers 0 and 1 to their last entry, 1023, and leaves layer 2 as it was.
  ClearTextLayers();
  EXPECT_EQ(BgMapBuffer(0)[0], 0);
  EXPECT_EQ(BgMapBuffer(1)[1023], 0);
  EXPECT_EQ(BgMapBuffer(2)[0], kUntouched);
}

TEST_F(WindowTest, LoadersTakeTheWindowColourAtTheMomentTheyRun) {
  RomBuilder rom;
  const std::vector<uint8_t> tiles2(64, 0x22);
  const std::vector<uint8_t> tiles3(64, 0x33);
  const std::vector<uint8_t> secondary(96, 0x5A);
  PutCompressed(rom, 0x087DA708, tiles2);     // primary tiles, colour 2
  PutCompressed(rom, 0x087DAFC8, tiles3);     // primary tiles, colour 3
  PutCompressed(rom, 0x087D8E34, secondary);  // secondary tiles, every colour
  // Each colour value carries its source in the high digit and its index in the low one, so 0x205
  // can only be entry 5 of palette A.
  for (int i = 0; i < 16; ++i) {
    rom.Put16(0x087DAF88 + 2 * i, static_cast<uint16_t>(0x200 + i));  // palette A, colour 2
    rom.Put16(0x087D9488 + 2 * i, static_cast<uint16_t>(0x300 + i));  // palette B, colour 3
    rom.Put16(0x087DB824 + 2 * i, static_cast<uint16_t>(0x400 + i));  // palette C, colour 3
  }
  rom.Install();
  const uint8_t* vram = ConsoleAddress(kVramBase);

  // The window colour sits in the options from bit 10 up. The later value also sets bit 9, which
  // must not disturb the colour read.
  GameOptions() = 2 << 10;
  LoadWindowSkinPrimary();
  EXPECT_EQ(vram[63], 0x22);
  EXPECT_EQ(gPaletteBuffer[16 + 5], 0x205);

  GameOptions() = 3 << 10 | 0x200;
  EXPECT_EQ(vram[0], 0x22);  // nothing changes before the next load
  LoadWindowTilesPrimary(nullptr);
  EXPECT_EQ(vram[0], 0x33);
  // With -1 each loader picks its own bank: palette B goes to bank 1, palette C to bank 6. An
  // explicit bank, such as 4 below, is used as given.
  LoadWindowPaletteB(-1);
  EXPECT_EQ(gPaletteBuffer[16 + 15], 0x30F);
  LoadWindowPaletteC(-1);
  EXPECT_EQ(gPaletteBuffer[6 * 16], 0x400);
  LoadWindowSkinSecondaryAt(0x800, 4);
  EXPECT_EQ(vram[0x800 + 95], 0x5A);
  EXPECT_EQ(gPaletteBuffer[4 * 16 + 1], 0x301);

  ClearVramTransferQueue();
  // This loader queues its tiles instead, so the check is on the one pending transfer, whose 96
  // bytes match the secondary tiles.
  LoadWindowSkinByIndex(-1);
  ASSERT_EQ(gVramTransferQueue.count, 1u);
  EXPECT_EQ(gVramTransferQueue.entries[0].destination, kVramBase);
  EXPECT_EQ(gVramTransferQueue.entries[0].size, 96);
}

TEST_F(WindowTest, TheHandGlidesOnConsecutiveFramesAndWobblesWithTheClock) {
  PlayFrameCounter() = 111;
  DrawPointingHand(100, 40);  // the first draw jumps to its place
  PlayFrameCounter() = 112;
  // One frame after the last draw, the hand goes halfway: (100 + 140) / 2 = 120 and (40 + 60) / 2
  // = 50.
  DrawPointingHand(140, 60);
  EXPECT_EQ(GetPointingHandX(), 120);
  EXPECT_EQ(GetPointingHandY(), 50);
  PlayFrameCounter() = 114;  // a frame without the hand: no glide
  DrawPointingHand(20, 10);
  EXPECT_EQ(GetPointingHandX(), 20);
  // All three draws stay queued in order. The wobble shifts only the sprite's x, so the stored
  // position remains 120 while the sprite sits at 120 + 4 - 14 = 110.
  const std::vector<QueuedSprite> hand = QueuedInLayer(kPointingHandLayer);
  ASSERT_EQ(hand.size(), 3u);
  EXPECT_EQ(hand[0].x, 100 + 3 - 14);  // wobble entry 15
  EXPECT_EQ(hand[1].x, 120 + 4 - 14);  // entry 16
  EXPECT_EQ(hand[1].y, 50);
  EXPECT_EQ(hand[1].list[1], 2);  // two pixels below the position
  EXPECT_EQ(hand[2].x, 20 + 4 - 14);

  DrawWobblingHand(60, 70);  // neither glides nor is remembered
  EXPECT_EQ(GetPointingHandX(), 20);
  // No wobble here: x is 60 - 12 = 48, and 0x40 becomes tile base 2, at 32 bytes a tile.
  DrawStaticPointingHandAt(60, 70, 0x40);
  const std::vector<QueuedSprite> still = QueuedInLayer(kStaticPointingHandLayer);
  ASSERT_EQ(still.size(), 1u);
  EXPECT_EQ(still[0].x, 48);
  EXPECT_EQ(still[0].tileBase, 2);
}

}  // namespace
