// The help message box: how a text is laid out over the two sprite lines and
// how many columns the ticker cycles through, the ticker's scroll and rise,
// the option that turns it off, the camera room it takes and gives back, and
// the darkened band with its fades.
#include "mapplay/windows/help_box.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/interrupts.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_layers.h"
#include "engine/ui/common.h"
#include "mapplay/camera_glide.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "rules/mapview/map_camera.h"
#include "rules/mapview/map_screen_state.h"
#include "tests/harness/map/ascii_chapter.h"
#include "tests/harness/ui/interface_test_support.h"

namespace {

// Or-ed into GameOptions() to turn the help box off; SetUp assigns the whole option word without
// this bit, so the other tests run with help shown.
constexpr uint32_t kHelpOff = 1u << 15;
// Each table holds one 32-bit glyph address per character code, so the entry for '8' (56) lies 224
// bytes in.
constexpr uint32_t kHelpBoxGlyphTables[] = {0x08798340u, 0x0879B248u};
constexpr uint32_t kSecondLineVram = kHelpBoxFontVram + 64 * 32;  // its top tiles, 32 columns
constexpr int kFirstTextId = 0x900;

const ProcCommand kHelpBoxParentScript[] = {ProcCmdName("PARENT"), ProcCmdHalt(), ProcCmdEnd()};

// Text of `width` pixels in the test font: '8' is 8 pixels wide, '1' one.
std::string TextOfWidth(int width) { return std::string(width / 8, '8') + std::string(width % 8, '1'); }

struct TickerSprite {
  int x;
  int y;
  int tile;
};

// Fixture that builds a small ROM and chapter, then spawns a parent process in tree 3. A box is
// shown under that parent and driven by RunFrame, which runs the same tree.
class HelpBoxTest : public AsciiChapterTest {
 protected:
  void SetUp() override {
    AsciiChapterTest::SetUp();
    PutFont();
    rom_.PutBytes(kHelpBoxPalette, std::vector<uint8_t>(32, 0x21));
    // Ids follow the order of kWidths, so width 100, at index 2, gets text 0x902. TextId repeats
    // this mapping and must stay in step with it.
    for (size_t i = 0; i < std::size(kWidths); ++i)
      rom_.SetText(kFirstTextId + static_cast<int>(i), TextOfWidth(kWidths[i]));
    // 15 x 12 tiles: the camera's lowest y is 32.
    BuildChapter(std::vector<std::string>(12, std::string(15, '.')), {});
    // The palette, glyphs, texts and chapter are put in before this call; add further ROM content
    // above it.
    rom_.Install();
    ProcSystemInit();
    ResetSpriteLists();
    InitDefaultFont();
    GameOptions() = kOptionSoundEffectsOff;
    SetCursorTile(0, 0);
    gMapScreenState.cameraX = gMapScreenState.cameraY = 0;
    parent_ = ProcSpawn(kHelpBoxParentScript, 3);
  }

  // Glyphs '1' (1 pixel) and '8' (8 pixels) in both glyph sets, each with a
  // dot at its top-left pixel.
  void PutFont() {
    // The dot matters as much as the width: it makes drawn text leave nonzero bytes in VRAM, which
    // SecondLineDrawn looks for.
    for (int width : {1, 8}) {
      std::vector<uint8_t> record(72, 0);
      record[5] = static_cast<uint8_t>(width);
      record[8] = 3;
      const uint32_t glyph = rom_.Builder().Add(record);
      for (uint32_t table : kHelpBoxGlyphTables) rom_.Builder().Put32(table + 4 * ('0' + width), glyph);
    }
  }

  // Gives -1 for a width that is not in kWidths, so a test with a new width has to add it there
  // first.
  static int TextId(int width) {
    for (size_t i = 0; i < std::size(kWidths); ++i)
      if (kWidths[i] == width) return kFirstTextId + static_cast<int>(i);
    return -1;
  }

  // Looks the process up afresh on every call, since the box ends during tests; null means that no
  // box is running.
  static HelpMessageBoxProc* Box() {
    Proc* proc = ProcFindByScript(kHelpMessageBoxScript);
    return proc ? ProcUserArea<HelpMessageBoxProc>(proc) : nullptr;
  }

  // One frame of tree 3, returning the ticker's sprites.
  static std::vector<TickerSprite> RunFrame() {
    // Emptying the lists first keeps the previous frame's sprites out of the result.
    ResetSpriteLists();
    ProcRunTree(gProcTreeRoots[3]);
    std::vector<TickerSprite> sprites;
    for (const QueuedSprite& s : QueuedInLayer(kHelpBoxSpriteLayer))
      sprites.push_back({s.x, s.y, s.tileBase});
    return sprites;
  }

  // Checks 32 tiles of 32 bytes for any nonzero byte. It cannot tell new glyphs from leftovers, so
  // a case expecting false also needs that VRAM to be clear.
  static bool SecondLineDrawn() {
    const uint8_t* tiles = ConsoleAddress<const uint8_t>(kSecondLineVram);
    return std::any_of(tiles, tiles + 32 * 32, [](uint8_t b) { return b != 0; });
  }

  // What the hook leaves in the blend registers for each line.
  struct LineBlend {
    uint16_t control;
    uint16_t alpha;
    uint16_t brightness;
  };
  static std::vector<LineBlend> RenderLines() {
    std::vector<LineBlend> lines;
    for (int line = 0; line < 228; ++line) {
      Reg16(kRegLineCounter) = static_cast<uint16_t>(line == 0 ? 227 : line - 1);
      RunHBlankHooks();
      lines.push_back({Reg16(kRegBlendControl), Reg16(kRegBlendAlpha), Reg16(kRegBlendBrightness)});
    }
    return lines;
  }

  // 223 and 225 lie on either side of 224 pixels, or 28 tiles, where the text starts to need the
  // second line.
  static constexpr int kWidths[] = {16, 40, 100, 200, 223, 225, 400, 448};
  Proc* parent_ = nullptr;
};

TEST_F(HelpBoxTest, TextWidthGivesTheColumnsAndTheSecondLine) {
  struct Case {
    int width;
    int columns;
    bool secondLine;
  };
  // The expected counts fit (width + 16) / 32 rounded down, plus 1, up to a ceiling of 13. Width
  // 100 gives 116 / 32 = 3, so 4 columns; 400 would give 14 and is held at 13.
  const Case cases[] = {
      {16, 2, false},  // 16 pixels of margin make a second column
      {40, 2, false}, {223, 8, false}, {225, 8, true}, {400, 13, true}, {448, 13, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    // Starts each case with fresh processes. The old parent_ is no longer valid after this, so it
    // is spawned again.
    ProcSystemInit();
    parent_ = ProcSpawn(kHelpBoxParentScript, 3);
    ShowHelpMessageBox(parent_, TextId(c.width));
    ASSERT_NE(Box(), nullptr);
    EXPECT_EQ(Box()->columnCount, c.columns);
    // The ticker starts on the last column, so the text enters behind it.
    EXPECT_EQ(Box()->columnCounter, c.columns - 1);
    EXPECT_EQ(SecondLineDrawn(), c.secondLine);
    // Over two full cycles every sprite shows one of the text's columns.
    for (int frame = 0; frame < 2 * 32 * c.columns; ++frame) {
      // A column is 32 pixels wide and passes at one pixel a frame, so 2 columns take 64 frames a
      // cycle and 128 for two.
      const std::vector<TickerSprite> sprites = RunFrame();
      ASSERT_EQ(sprites.size(), static_cast<size_t>(kHelpBoxSprites));
      for (const TickerSprite& s : sprites) {
        const uint16_t* end = HelpBoxColumnTiles + c.columns;
        ASSERT_NE(std::find(HelpBoxColumnTiles, end, s.tile - kHelpBoxTileBase), end) << "tile " << s.tile;
      }
    }
    EndHelpMessageBox();
  }
}

// A text of 200 pixels shows seven columns, the last the first line's tiles
// 24-27: all four are cleared, so what an earlier picture left in tile 27
// does not show beside the text.
TEST_F(HelpBoxTest, TheLastShownColumnShowsNothingPastTheText) {
  // Fills four rows of 32 tiles with a nonzero pattern, so any byte the box fails to clear stays
  // visible to the check.
  std::memset(ConsoleAddress<uint8_t>(kHelpBoxFontVram), 0x11, 128 * 32);
  ShowHelpMessageBox(parent_, TextId(200));
  ASSERT_NE(Box(), nullptr);
  ASSERT_EQ(Box()->columnCount, 7);
  // The upper and lower halves of a text line lie 32 tiles apart, hence tiles 27 and 59.
  for (const int tile : {27, 32 + 27}) {
    const uint8_t* bytes =
        ConsoleAddress<const uint8_t>(kHelpBoxFontVram + 32u * static_cast<uint32_t>(tile));
    EXPECT_TRUE(std::all_of(bytes, bytes + 32, [](uint8_t b) { return b == 0; })) << "tile " << tile;
  }
  EndHelpMessageBox();
}

TEST_F(HelpBoxTest, TickerScrollsOnePixelAFrameAndRepeatsEveryCycle) {
  ShowHelpMessageBox(parent_, TextId(100));
  const int count = Box()->columnCount;
  ASSERT_EQ(count, 4);
  std::vector<std::vector<TickerSprite>> frames;
  for (int frame = 0; frame < 2 * 32 * count + 8; ++frame) frames.push_back(RunFrame());

  // The first frame: the blank column at x -1, then the text from column 0.
  ASSERT_EQ(frames[0].size(), static_cast<size_t>(kHelpBoxSprites));
  for (int k = 0; k < kHelpBoxSprites; ++k) {
    SCOPED_TRACE(k);
    // Sprite x is compared as a signed 9-bit value: 0x1FF shifted left by 7 is 0xFF80, or -128 as
    // int16_t, and shifting back gives -1. The sprites then stand at -1, 31, 63 and so on.
    EXPECT_EQ(static_cast<int16_t>(frames[0][k].x << 7) >> 7, 31 - 32 + 32 * k);
    // With 4 columns the sprites start at column 3, then show 0, 1, 2 and wrap around.
    EXPECT_EQ(frames[0][k].tile, HelpBoxColumnTiles[(count - 1 + k) % count] + kHelpBoxTileBase);
  }
  EXPECT_EQ(frames[1][0].x & 0x1FF, (30 - 32) & 0x1FF);
  // With 4 columns a cycle is 128 frames, so f runs from 8 to 135 and a full cycle of starting
  // points is compared with the next one.
  for (size_t f = 8; f + 32 * count < frames.size(); ++f) {
    SCOPED_TRACE(f);
    for (int k = 0; k < kHelpBoxSprites; ++k) {
      EXPECT_EQ(frames[f][k].x, frames[f + 32 * count][k].x);
      EXPECT_EQ(frames[f][k].tile, frames[f + 32 * count][k].tile);
    }
    // One column on, the sprites show other columns.
    EXPECT_NE(frames[f][0].tile, frames[f + 32][0].tile);
  }
}

TEST_F(HelpBoxTest, TickerRisesFrom156To144InSevenFrames) {
  ShowHelpMessageBox(parent_, TextId(40));
  std::vector<int> ys;
  // The steps shrink from 3 pixels to 1; the two frames after the seventh show that the box stays
  // at 144. Using at(0) makes a frame without sprites throw instead of reading past the end.
  for (int frame = 0; frame < 9; ++frame) ys.push_back(RunFrame().at(0).y);
  EXPECT_EQ(ys, (std::vector<int>{156, 153, 150, 148, 146, 145, 144, 144, 144}));
}

TEST_F(HelpBoxTest, HelpMessagesOffShowNothing) {
  GameOptions() |= kHelpOff;
  // Taken before the call, so the last check shows that no camera room was claimed.
  const int16_t limit = gMapScreenState.cameraMaxY;
  ShowHelpMessageBox(parent_, TextId(40));
  RunFrame();
  EXPECT_EQ(ProcFindByScript(kHelpMessageBoxScript), nullptr);
  EXPECT_EQ(ProcFindByScript(kHelpBandScript), nullptr);
  EXPECT_FALSE(IsHelpMessageBoxShown());
  EXPECT_EQ(gMapScreenState.cameraMaxY, limit);
}

TEST_F(HelpBoxTest, EndingGivesTheCameraRoomBackAndScrollsUp) {
  struct Case {
    const char* name;
    bool endParent;
  };
  for (const Case& c : {Case{"EndHelpMessageBox", false}, Case{"the parent ends", true}}) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    parent_ = ProcSpawn(kHelpBoxParentScript, 3);
    // Puts the camera at its lowest y, so the 16 extra pixels the box grants, 32 to 48, are the
    // only way further down.
    gMapScreenState.cameraY = 32;
    ASSERT_EQ(gMapScreenState.cameraMaxY, 32);

    ShowHelpMessageBox(parent_, TextId(40));
    EXPECT_TRUE(IsHelpMessageBoxShown());
    EXPECT_EQ(gMapScreenState.cameraMaxY, 48);
    for (int frame = 0; frame < 3; ++frame) RunFrame();
    gMapScreenState.cameraY = 48;  // the camera used the room

    // Ending the parent must clean up just as the direct call does, so both ways go through the
    // same checks.
    if (c.endParent) {
      ProcTerminate(parent_);
    } else {
      EndHelpMessageBox();
    }
    // No frame runs between the end and these checks: the limit drops at once, while the camera,
    // still at 48, is brought back by a glide over later frames.
    EXPECT_FALSE(IsHelpMessageBoxShown());
    EXPECT_EQ(gMapScreenState.cameraMaxY, 32);
    ASSERT_NE(ProcFindByScript(kCameraGlideScript), nullptr);
    // The limit of 60 frames keeps a glide that does not finish from hanging the test.
    for (int frame = 0; frame < 60 && ProcFindByScript(kCameraGlideScript); ++frame) RunFrame();
    EXPECT_EQ(gMapScreenState.cameraY, 32);
  }
}

TEST_F(HelpBoxTest, BandDarkensLines140To160AndRestoresTheRest) {
  DisplayRegisterShadow& r = gDisplayRegisterShadow;
  // Values unlike the band's own, so lines outside it show whether the shadow settings were put
  // back.
  r.blendControl = 0x3F41;
  r.blendAlpha[0] = 5;
  r.blendAlpha[1] = 11;
  r.blendBrightness = 3;
  ShowHelpMessageBox(parent_, TextId(40));
  RunFrame();
  ASSERT_EQ(kHBlankHookA.Get(), &HelpBandHook);
  bool sawRest = false;
  for (int frame = 0; frame < 10; ++frame) {
    RunFrame();
    // Despite its name, this byte holds the fade: 0 is the full band, and higher values take that
    // much off the darkness.
    const int counter = gMapScreenState.unused56[0];
    SCOPED_TRACE(counter);
    const std::vector<LineBlend> lines = RenderLines();
    for (int line = 0; line < 228; ++line) {
      SCOPED_TRACE(line);
      if (line >= 140 && line <= 160) {
        const int table = line < 146 ? line - 139 : 7;
        EXPECT_EQ(lines[line].control, kHelpBandBlendControl);
        EXPECT_EQ(lines[line].brightness, std::max(0, table - counter));
      } else {
        EXPECT_EQ(lines[line].control, 0x3F41);
        EXPECT_EQ(lines[line].alpha, 5 | 11 << 8);
        EXPECT_EQ(lines[line].brightness, 3);
      }
    }
    sawRest |= counter == 0;
  }
  // Without this the loop could pass on half-faded frames alone, leaving the full band unchecked.
  EXPECT_TRUE(sawRest);
}

TEST_F(HelpBoxTest, BandFadesOutOverEightFramesThenItsHookIsGone) {
  ShowHelpMessageBox(parent_, TextId(40));
  // Lets the fade-in finish, so the fade-out counts up from 0.
  for (int frame = 0; frame < 12; ++frame) RunFrame();
  ASSERT_EQ(gMapScreenState.unused56[0], 0);

  EndHelpMessageBox();
  std::vector<int> counters;
  for (int frame = 0; frame < 8; ++frame) {
    // Checked before the frame runs, so the hook must still be in place going into the eighth
    // frame and gone after it. At counter 8 even the darkest lines, at 7, are down to 0.
    EXPECT_EQ(kHBlankHookA.Get(), &HelpBandHook) << frame;
    RunFrame();
    counters.push_back(gMapScreenState.unused56[0]);
  }
  EXPECT_EQ(counters, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(kHBlankHookA.Get(), nullptr);
  // The band's process is given one more frame after its hook is removed before it has to be gone.
  RunFrame();
  EXPECT_EQ(ProcFindByScript(kHelpBandScript), nullptr);
}

}  // namespace
