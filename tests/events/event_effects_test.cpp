// The small event effects: the tile flash's frames, the screen shake, the
// pulsing marker's colours, and the helpers of the event family.
#include "events/event_effects.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "battleanim/efx_palette.h"
#include "engine/core/play_clock.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "port/core/io_registers.h"
#include "tests/events/event_fixture.h"
#include "tests/harness/encoders.h"

namespace {

constexpr uint32_t kFlashTiles = 0x087BBC54;
constexpr uint32_t kFlashPalette = 0x087BC39C;
constexpr uint32_t kFlashFrameMap = 0x087BC3BC;
constexpr uint32_t kMarkerColours = 0x087BE0DC;
constexpr uint32_t kSparklePalette = 0x083CC214;
constexpr uint32_t kSparkleTiles = 0x083CC234;
constexpr uint32_t kSparkleMaps = 0x083CD018;

class EventEffectsTest : public EventTest {
 protected:
  void SetUp() override {
    EventTest::SetUp();
    // Cleared after the base set-up so that a camera position left by an earlier test cannot shift
    // the scroll values and camera checks below.
    std::memset(&gMapScreenState, 0, sizeof gMapScreenState);
  }
  void TearDown() override {
    // This runs after every test, so ending the shake must also work when none is running. Effects
    // and events end before the base fixture is torn down.
    EndScreenShake();
    EndAllEvents();
    EventTest::TearDown();
  }

  // The flash's graphics; each frame-map entry is its own index, so a shown
  // frame names its block.
  void PlaceFlashGraphics() {
    const std::vector<uint8_t> tiles(64, 0x11);
    Rom().PutBytes(kFlashTiles, EncodeLz77(tiles));
    Rom().PutBytes(kFlashPalette, std::vector<uint8_t>(32, 0));
    std::vector<uint8_t> map;
    // Writes 1024 two-byte entries, low byte first, so entry 228 is stored as E4 00.
    for (int i = 0; i < 32 * 32; ++i) {
      map.push_back(static_cast<uint8_t>(i));
      map.push_back(static_cast<uint8_t>(i >> 8));
    }
    Rom().PutBytes(kFlashFrameMap, EncodeLz77(map));
  }
};

// Each frame of the flash as {column, row} and the frames it stays.
using Shown = std::vector<std::pair<int, int>>;

// Turns a block position into the map entry at its top left corner, the value the flash test reads
// back. Column 4, row 7 gives 4 + 32 * 7 = 228.
Shown EachShown(const std::vector<std::pair<int, int>>& blocks, int frames) {
  Shown shown;
  for (const auto& [column, row] : blocks) shown.push_back({column + 32 * row, frames});
  return shown;
}

TEST_F(EventEffectsTest, FlashFramesAndHoldingA) {
  PlaceFlashGraphics();
  // The last frame stays one frame more: the end of the table is read in
  // the frame after it.
  auto lastLonger = [](Shown shown) {
    ++shown.back().second;
    return shown;
  };
  // Sixteen blocks in playing order: columns 0, 4, ... 28 of row 0, then the same columns of row
  // 7, so entries 0 to 28 and then 224 to 252.
  std::vector<std::pair<int, int>> forward;
  for (int row : {0, 7})
    for (int column = 0; column < 32; column += 4) forward.push_back({column, row});
  const std::vector<std::pair<int, int>> reverse(forward.rbegin(), forward.rend());
  auto without = [](std::vector<std::pair<int, int>> blocks) {
    blocks.erase(blocks.begin());
    return blocks;
  };
  // The first block is seen for one frame and the others for two. With the longer last frame that
  // makes 1 + 14 * 2 + 3 = 32 recorded frames. With A held the first block is not seen at all,
  // which leaves 14 + 2 = 16.
  Shown forwardSlow = EachShown(without(forward), 2);
  forwardSlow.insert(forwardSlow.begin(), {0, 1});
  Shown reverseSlow = EachShown(without(reverse), 2);
  reverseSlow.insert(reverseSlow.begin(), {28 + 32 * 7, 1});
  struct Case {
    const char* name;
    int variant;
    uint16_t flags;
    uint16_t keys;
    Shown shown;
  };
  const Case cases[] = {
      {"forward", 0, 0, 0, lastLonger(forwardSlow)},
      {"forward with A: one frame each", 0, 0, kKeyA, lastLonger(EachShown(without(forward), 1))},
      {"reverse", 1, 0, 0, lastLonger(reverseSlow)},
      {"reverse with A", 1, 0, kKeyA, lastLonger(EachShown(without(reverse), 1))},
      {"not fast: A does nothing", 0, kEventFlagTextOptionB, kKeyA, lastLonger(forwardSlow)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one fixture, so the previous case's event must be gone and slot 1 back at 0,
    // or the frame loop would stop at once.
    EndAllEvents();
    SetEventSlot(1, 0);
    const uint8_t* at =
        Place(EventScript().Op(0x41, c.variant, {0x0203}).Op(0x41, 15).SetSlot(1, 1).Sleep(0, 100).End());
    StartEvent(at, kEventKindSystem);
    // Set after the event has started, so these are the flags the running event sees. Other flags
    // keep their values.
    Main()->flags = static_cast<uint16_t>((Main()->flags & ~kEventFlagScreenFaded) | c.flags);
    Shown shown;
    // The limit of 80 frames stops the loop if the event never resumes; the slot check after it
    // then fails.
    for (int frame = 0; frame < 80 && Slot(1) == 0; ++frame) {
      Frame(c.keys);
      const int entry = BgMapBuffer(0)[0];
      // Shown entries start at 0x5100, which is palette bank 5 and tile 0x100. Lower values mean
      // nothing is drawn yet or the map is already cleared, and such frames are not counted.
      if (!IsTileFlashRunning() || entry < 0x5100) continue;
      const int block = entry - 0x5100;
      // Consecutive frames with the same block are merged into one pair with a count, the form of
      // the expected lists.
      if (!shown.empty() && shown.back().first == block) {
        ++shown.back().second;
      } else {
        shown.push_back({block, 1});
      }
    }
    EXPECT_EQ(Slot(1), 1u) << "the event waits for the flash";
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(BgMapBuffer(0)[0], 0) << "cleared at the end";
    // Row 6, column 3 is the far corner of a 4 by 7 area, the spacing of the blocks above, so the
    // clearing is checked at both ends.
    EXPECT_EQ(BgMapBuffer(0)[32 * 6 + 3] & 0xF000, 0);
  }
}

// A shake started while one runs changes its kind and variant in place.
TEST_F(EventEffectsTest, ARestartedShakeChangesInPlace) {
  gMapScreenState.cameraX = 32;
  StartScreenShake(0, 0, true);
  StartScreenShake(1, 1, true);
  int shakes = 0;
  // Counts live procs by name, because a second shake running beside the first would not show in a
  // simple running check. The name is tested for null before it is compared.
  for (int i = 0; i < kMaxProcs; ++i)
    shakes +=
        ProcIsLive(&gProcPool[i]) && gProcPool[i].name && std::strcmp(gProcPool[i].name, "ScreenShake") == 0;
  EXPECT_EQ(shakes, 1);
  for (uint32_t frame = 1; frame <= 4; ++frame) {
    // The counter is set by hand before each run of the tree, so the frame on which the shake
    // moves is fixed.
    WritePlayFrameCounter(frame);
    ProcRunTree(gProcTreeRoots[3]);
  }
  EXPECT_EQ(gMapScreenState.cameraX, 32) << "the map camera is left";
  EXPECT_EQ(GetBgScrollY(3), 2) << "background 3 moves down on frame 3";
}

// Ending a map shake leaves the camera on a multiple of 4 pixels, whatever
// the shake left.
TEST_F(EventEffectsTest, TheShakeEndsOnAMultipleOfFour) {
  struct Case {
    int variant;
    int16_t cameraX;
    int16_t cameraY;
    int frames;
    int16_t endX;
    int16_t endY;
  };
  // Each end value is the start rounded down to a multiple of 4: 34 gives 32, 19 gives 16 and 66
  // gives 64. The frame counts vary so that the shake is stopped at different points.
  const Case cases[] = {
      {0, 32, 48, 1, 32, 48}, {0, 32, 48, 2, 32, 48}, {0, 33, 49, 2, 32, 48},
      {0, 34, 50, 3, 32, 48}, {1, 64, 19, 2, 64, 16}, {1, 66, 18, 5, 64, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "variant " << c.variant << " from " << c.cameraX << ", " << c.cameraY
                                    << " for " << c.frames);
    gMapScreenState.cameraX = c.cameraX;
    gMapScreenState.cameraY = c.cameraY;
    StartScreenShake(0, c.variant, false);
    for (int frame = 1; frame <= c.frames; ++frame) {
      WritePlayFrameCounter(static_cast<uint32_t>(frame));
      ProcRunTree(gProcTreeRoots[3]);
    }
    EndScreenShake();
    EXPECT_FALSE(IsScreenShakeRunning());
    EXPECT_EQ(gMapScreenState.cameraX, c.endX);
    EXPECT_EQ(gMapScreenState.cameraY, c.endY);
  }
}

// The marker darkens from white over the first 16 counts and brightens back
// over the next 16, on a quadratic curve.
TEST_F(EventEffectsTest, MarkerLevelsOverACycle) {
  // The level changes every second count. With k as half the count within its 16, rounded down,
  // the first half is 16 - k * k / 4 and the second k * k / 4, both in whole numbers. Count 10 has
  // k = 5 and gives 16 - 6 = 10; count 26 gives 6.
  const int expected[32] = {16, 16, 16, 16, 15, 15, 14, 14, 12, 12, 10, 10, 7, 7, 4,  4,
                            0,  0,  0,  0,  1,  1,  2,  2,  4,  4,  6,  6,  9, 9, 12, 12};
  for (int counter = 0; counter < 32; ++counter) {
    SCOPED_TRACE(counter);
    EXPECT_EQ(PulsingMarkerLevel(counter), expected[counter]);
  }
}

TEST_F(EventEffectsTest, MarkerColoursAndCounter) {
  // Colours are stored low byte first with red in the lowest five bits: black, red 10, and full
  // red with blue. The next write fills the rest of the 16-colour bank with zeros.
  Rom().PutBytes(kMarkerColours, std::vector<uint8_t>{0x00, 0x00, 0x0A, 0x00, 0x1F, 0x7C});
  Rom().PutBytes(kMarkerColours + 6, std::vector<uint8_t>(26, 0));
  Place(EventScript().End());
  struct Case {
    int counter;
    int next;
    uint16_t black;
    uint16_t red10;
  };
  const Case cases[] = {
      {0, 1, 0x7FFF, 0x7FFF},  // level 16: white
      {16, 17, 0x0000, 0x000A},
      {24, 25, 0x1CE7, 0x1CEF},  // level 4: c + (31 - c) / 4
      {31, 0, 0x5EF7, 0x5EF9},   // level 12; the counter wraps
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.counter);
    EXPECT_EQ(DrawPulsingMarker(3, 4, c.counter), c.next);
    EXPECT_EQ(gPaletteBuffer[16 * 18 + 0], c.black);
    EXPECT_EQ(gPaletteBuffer[16 * 18 + 1], c.red10);
  }
}

TEST_F(EventEffectsTest, FadeToWhiteRoundsDown) {
  struct Case {
    uint16_t colour;
    int level;
    uint16_t result;
  };
  // Each five-bit channel moves by (31 - c) * level / 16, rounded down. For 0x000A at level 5, red
  // goes from 10 to 10 + 6 = 16 and the other two from 0 to 9, which packs to 0x2530.
  const Case cases[] = {
      {0x0000, 0, 0x0000}, {0x0000, 16, 0x7FFF}, {0x0000, 8, 0x3DEF},
      {0x000A, 5, 0x2530}, {0x7FFF, 3, 0x7FFF},  {0x7C00, 1, 0x7C21},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.colour << " level " << std::dec << c.level);
    uint16_t palette[48] = {};
    palette[16] = c.colour;
    // Marks the banks on either side, so a fade that starts too early or runs on too far is
    // noticed.
    palette[0] = palette[32] = 0x1234;
    FadePaletteToWhite(palette, 1, 1, c.level);
    EXPECT_EQ(palette[16], c.result);
    EXPECT_EQ(palette[0], 0x1234);
    EXPECT_EQ(palette[32], 0x1234) << "only the chosen bank";
  }
}

// The sparkle holds the event while its fourteen maps play (53 frames),
// over the unit; afterwards the blending is off again.
TEST_F(EventEffectsTest, TheSparkleHoldsTheEventUntilItEnds) {
  Rom().PutBytes(kSparklePalette, std::vector<uint8_t>(32, 0x1F));
  const std::vector<uint8_t> tiles(64, 0x22);
  Rom().PutBytes(kSparkleTiles, EncodeLz77(tiles));
  for (int k = 0; k < 14; ++k) {
    // The two size bytes hold one less than the width and height, so 4, 4 means 5 by 5, or 25
    // entries. That takes 52 bytes of the 76 between one map and the next.
    std::vector<uint8_t> block = {4, 4};
    for (int i = 0; i < 25; ++i) block.insert(block.end(), {static_cast<uint8_t>(k), 0});
    Rom().PutBytes(kSparkleMaps + 76 * k, block);
  }
  rom_.PutCharacter(1, Character(1, 1));
  rom_.PutClass(1, Class(1));
  const uint8_t* at = Place(EventScript().Op(0x44, 0, {1}).SetSlot(1, 1).Sleep(0, 100).End());
  MapUnit* unit = PlainUnit(1);
  unit->x = 3;
  unit->y = 4;
  SetEventSlot(1, 0);
  StartEvent(at, kEventKindSystem);
  int frames = 0;
  bool scrolled = false;
  for (; frames < 120 && Slot(1) == 0; ++frames) {
    Frame();
    // The scroll wraps at 256, so 224 and 216 put the map's corner at pixel 32, 40. The unit's
    // 16-pixel tile starts at 48, 64, so the 40-pixel square is centred on it within a tile and
    // ends at its lower edge. The result is kept once seen, since the scroll need not hold until
    // the last frame.
    scrolled |= GetBgScrollWord(2) == 224 && GetBgScrollY(2) == 216;
  }
  EXPECT_EQ(Slot(1), 1u);
  // The range leaves some frames for the script to start and to resume around the 53 of the
  // animation.
  EXPECT_GE(frames, 53);
  EXPECT_LT(frames, 64);
  EXPECT_TRUE(scrolled) << "background 2 stands over the unit";
  // Bits 6 and 7 of the blend control select the colour effect; zero means none.
  EXPECT_EQ(gDisplayRegisterShadow.blendControl & 0xC0, 0);
}

// A sparkle map whose size runs past its bytes leaves the sparkle out, with
// a log line, and the event goes on.
TEST_F(EventEffectsTest, NoSparkleWithAnOversizedMap) {
  // Size bytes of 31, 31 ask for 32 by 32 entries, 2048 bytes, far more than the 76 a map has. The
  // fault is in the last map, so checking only the first would miss it.
  Rom().PutBytes(kSparkleMaps + 76 * 13, std::vector<uint8_t>{31, 31});
  rom_.PutCharacter(1, Character(1, 1));
  const uint8_t* at = Place(EventScript().Op(0x44, 0, {1}).SetSlot(1, 1).Sleep(0, 100).End());
  PlainUnit(1)->x = 3;
  SetEventSlot(1, 0);
  // The capture must be in place before the event starts, or the log line could be lost.
  StderrCapture capture;
  StartEvent(at, kEventKindSystem);
  // Four frames are far fewer than the 53 of a played sparkle, so a set slot shows that the event
  // did not wait for one.
  Frames(4);
  EXPECT_EQ(Slot(1), 1u);
  EXPECT_NE(capture.Take().find("sparkle map 13"), std::string::npos);
}

TEST_F(EventEffectsTest, Helpers) {
  gPlayState.flags = 0;
  EXPECT_EQ(PromotedAutoLevelCount(), 9);
  gPlayState.flags = 0x40;
  EXPECT_EQ(PromotedAutoLevelCount(), 19);
  // Nothing is checked after this call; it only has to accept a null pointer and return.
  EmptyLinkTraceHook(nullptr, 7);
}

}  // namespace
