/*
 * Runs the map's tile and palette animations against small frame lists built into a test ROM, and
 * reads the results back from video RAM and the palette buffer. A test adds its lists, loads
 * chapter 1 with them, starts the animations and then walks proc tree 0 once per frame. The lists
 * must be in place before the start. The same start and stop calls also set and clear the
 * weather's line hook, so the tests watch that hook along with the nesting lock count. The last
 * tests feed oversized entries and addresses beyond the ROM, and expect clipped or skipped copies
 * with a message on stderr.
 */
#include "rules/mapview/map_animations.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/interrupts.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/display/palette.h"
#include "engine/display/sprite_buffer.h"
#include "engine/display/sprite_layers.h"
#include "port/core/memory_map.h"
#include "rules/chapter_data.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/mapview/weather.h"
#include "tests/harness/map/map_fixture.h"

namespace {

constexpr int kMapAnimationsChapter = 1;
constexpr int kTileListAsset = 200;
constexpr int kPaletteListAsset = 201;

// Turns the console address of the animated tiles into a host pointer that the tests can read and
// fill.
uint8_t* AnimVram() { return ConsoleAddress<uint8_t>(kMapTileAnimVram); }

class MapAnimationsTest : public MapTest {
 protected:
  void SetUp() override {
    MapTest::SetUp();
    ProcSystemInit();
    ResetSpriteLists();
    SplitSpriteBuffer(0);
  }

  // The hook is global and starting the animations may set it, so it is cleared before the next
  // test.
  void TearDown() override { SetHBlankHookB(nullptr); }

  // Tile frames: (duration, size, fill byte) each; an end marker follows.
  struct TileFrame {
    int duration;
    int size;
    uint8_t fill;
  };
  // Each frame's tiles go into the ROM first, because the entry has to hold their address. The
  // all-zero entry ends the list and makes the animation wrap.
  uint32_t AddTileList(const std::vector<TileFrame>& frames) {
    std::vector<uint8_t> list;
    for (const TileFrame& frame : frames) {
      const uint32_t tiles =
          rom_.Builder().Add(std::vector<uint8_t>(static_cast<size_t>(frame.size), frame.fill));
      PutEntry(list, frame.duration, frame.size, tiles);
    }
    PutEntry(list, 0, 0, 0);
    return rom_.Builder().Add(list);
  }

  // Palette frames: (duration, count, first, colour) each; an end marker follows.
  struct PaletteFrame {
    int duration;
    int count;
    int first;
    uint16_t color;
  };
  // Unlike a tile entry, this one opens with the address, followed by one byte each for duration,
  // count and first colour and a zero byte, 8 bytes in all.
  uint32_t AddPaletteList(const std::vector<PaletteFrame>& frames) {
    std::vector<uint8_t> list;
    for (const PaletteFrame& frame : frames) {
      const std::vector<uint16_t> colors(static_cast<size_t>(frame.count), frame.color);
      const uint32_t address = rom_.AddPalette(colors);
      for (int b = 0; b < 4; ++b) list.push_back(static_cast<uint8_t>(address >> (8 * b)));
      list.push_back(static_cast<uint8_t>(frame.duration));
      list.push_back(static_cast<uint8_t>(frame.count));
      list.push_back(static_cast<uint8_t>(frame.first));
      list.push_back(0);
    }
    for (int b = 0; b < 8; ++b) list.push_back(0);
    return rom_.Builder().Add(list);
  }

  // Chapter 1 with the given lists (0: none), loaded and current.
  void LoadChapterWithLists(uint32_t tileList, uint32_t paletteList, int weather = 0) {
    // The chapter info is completed with the list assets and added again before LoadMap makes the
    // chapter current. A list of 0 leaves its asset field as it came.
    ChapterInfo info = AddChapterMap(kMapAnimationsChapter, MapPlan{});
    if (tileList) {
      rom_.PutChapterAsset(kTileListAsset, tileList);
      info.tileAnimAsset = kTileListAsset;
    }
    if (paletteList) {
      rom_.PutChapterAsset(kPaletteListAsset, paletteList);
      info.paletteAnimAsset = kPaletteListAsset;
    }
    rom_.AddChapter(kMapAnimationsChapter, info);
    LoadMap(kMapAnimationsChapter);
    // Has to be set before the animations start, since the start picks the line hook by the
    // weather.
    gPlayState.weather = static_cast<uint8_t>(weather);
  }

  // One vertical blank's walk of tree 0.
  static void Frame() { ProcRunTree(gProcTreeRoots[0]); }

  // Null when no tile animation is running.
  static Proc* AnimProc() { return ProcFindByScript(kMapTileAnimScript); }

 private:
  // Writes 8 bytes, low byte first: duration, size, tile address. Duration 3 and size 64 become 03
  // 00 40 00, then the four address bytes.
  static void PutEntry(std::vector<uint8_t>& list, int duration, int size, uint32_t tiles) {
    list.push_back(static_cast<uint8_t>(duration));
    list.push_back(static_cast<uint8_t>(duration >> 8));
    list.push_back(static_cast<uint8_t>(size));
    list.push_back(static_cast<uint8_t>(size >> 8));
    for (int b = 0; b < 4; ++b) list.push_back(static_cast<uint8_t>(tiles >> (8 * b)));
  }
};

TEST_F(MapAnimationsTest, TileFramesStayDurationPlusOneFramesAndWrap) {
  LoadChapterWithLists(AddTileList({{3, 64, 0x11}, {1, 64, 0x22}}), 0);
  std::memset(AnimVram(), 0, 64);
  StartMapTileAnimations();
  // frame by frame: the first entry for 4 frames, the second for 2, then the first again.
  const uint8_t expected[] = {0x11, 0x11, 0x11, 0x11, 0x22, 0x22, 0x11, 0x11};
  for (size_t f = 0; f < std::size(expected); ++f) {
    SCOPED_TRACE("frame " + std::to_string(f + 1));
    Frame();
    EXPECT_EQ(AnimVram()[0], expected[f]);
    // Offset 63 is the last byte of a 64-byte frame, so a copy that stops short shows up.
    EXPECT_EQ(AnimVram()[63], expected[f]);
  }
}

TEST_F(MapAnimationsTest, PaletteFramesCycleFromColour96AndRequestUpload) {
  // First colour 4 counts from 96, so three colours fill 100 to 102 and the next entry's two fill
  // 100 and 101. Duration 1 holds each entry for two frames.
  LoadChapterWithLists(0, AddPaletteList({{1, 3, 4, 0x1111}, {1, 2, 4, 0x2222}}));
  StartMapTileAnimations();
  // The colour just past the first entry's range, to catch a copy that runs one too far.
  gPaletteBuffer[103] = 0;
  Frame();
  EXPECT_EQ(gPaletteBuffer[100], 0x1111);
  EXPECT_EQ(gPaletteBuffer[102], 0x1111);
  EXPECT_EQ(gPaletteBuffer[103], 0);
  Frame();
  EXPECT_EQ(gPaletteBuffer[100], 0x1111);
  Frame();
  EXPECT_EQ(gPaletteBuffer[100], 0x2222);
  // The second entry has only two colours, so colour 102 keeps the value from the first.
  EXPECT_EQ(gPaletteBuffer[102], 0x1111);

  StopMapPaletteAnimation();
  gPaletteBuffer[100] = 0;
  // Four frames are a full round of both entries, so a palette animation still running would have
  // written colour 100.
  for (int f = 0; f < 4; ++f) Frame();
  EXPECT_EQ(gPaletteBuffer[100], 0) << "stopped";
  RestartMapPaletteAnimation();
  Frame();
  Frame();
  EXPECT_EQ(gPaletteBuffer[100], 0x1111) << "from the list's start";
}

TEST_F(MapAnimationsTest, LocksNestAndTheLastUnlockRestarts) {
  LoadChapterWithLists(AddTileList({{1, 32, 0x11}, {1, 32, 0x22}}), 0, 3);
  StartMapTileAnimations();
  EXPECT_EQ(gMapScreenState.animationLockCount, 0);
  EXPECT_EQ(kHBlankHookB.Get(), &WeatherBackdropGradientLine);
  Frame();
  EXPECT_EQ(AnimVram()[0], 0x11);
  // Any colour but black, so that the lock's change to the backdrop can be seen.
  gPaletteBuffer[0] = 0x7FFF;

  LockMapAnimations();
  LockMapAnimations();
  EXPECT_EQ(gMapScreenState.animationLockCount, 2);
  EXPECT_EQ(kHBlankHookB.Get(), nullptr) << "the weather's line hook goes with the first lock";
  EXPECT_EQ(gPaletteBuffer[0], 0) << "black backdrop";
  // Clearing the tiles makes a later copy visible. Entries last two frames here, so three frames
  // without a copy show that the animation is held.
  std::memset(AnimVram(), 0, 32);
  for (int f = 0; f < 3; ++f) Frame();
  EXPECT_EQ(AnimVram()[0], 0) << "held";

  UnlockMapAnimations();
  EXPECT_EQ(gMapScreenState.animationLockCount, 1);
  for (int f = 0; f < 3; ++f) Frame();
  EXPECT_EQ(AnimVram()[0], 0) << "still held after one unlock";
  EXPECT_EQ(kHBlankHookB.Get(), nullptr);

  UnlockMapAnimations();
  EXPECT_EQ(gMapScreenState.animationLockCount, 0);
  EXPECT_EQ(kHBlankHookB.Get(), &WeatherBackdropGradientLine) << "weather set up again";
  // The restart must leave one tile animation proc, not a second beside the first.
  EXPECT_EQ(ProcCountByScript(kMapTileAnimScript), 1);
  Frame();
  EXPECT_EQ(AnimVram()[0], 0x11) << "restarted from the list's start";
  Frame();
  Frame();
  EXPECT_EQ(AnimVram()[0], 0x22);

  UnlockMapAnimations();  // at 0: nothing
  EXPECT_EQ(gMapScreenState.animationLockCount, 0);
  // The second entry was copied on the frame before, so its timer has one frame left: nothing is
  // written next, and the frame after wraps to 0x11. A restart would have copied 0x11 at once.
  std::memset(AnimVram(), 0, 32);
  Frame();
  EXPECT_EQ(AnimVram()[0], 0) << "not restarted: the second entry's timer runs on";
  Frame();
  EXPECT_EQ(AnimVram()[0], 0x11);
}

TEST_F(MapAnimationsTest, EndingTheAnimationsRemovesTheWeatherHook) {
  // Without a tile or palette list, the start still sets the weather's hook.
  LoadChapterWithLists(0, 0, 5);
  StartMapTileAnimations();
  EXPECT_EQ(kHBlankHookB.Get(), &WeatherGlowLine);
  EndMapTileAnimations();
  EXPECT_EQ(AnimProc(), nullptr);
  EXPECT_EQ(kHBlankHookB.Get(), nullptr);
}

TEST_F(MapAnimationsTest, HostileFramesAreClippedToVideoRamAndTheBackgroundColours) {
  StderrCapture log;
  std::vector<uint8_t> tiles(0xFFFF);
  // 7 is odd, so the pattern repeats only every 256 bytes, and a copy shifted by a few bytes would
  // not match.
  for (size_t i = 0; i < tiles.size(); ++i) tiles[i] = static_cast<uint8_t>(i * 7 + 1);
  const uint32_t tileAddress = rom_.Builder().Add(tiles);
  // Duration 1 and size 0xFFFF, written by hand so that the entry can point at the patterned tiles
  // instead of a plain fill.
  std::vector<uint8_t> tileList = {1, 0, 0xFF, 0xFF};
  for (int b = 0; b < 4; ++b) tileList.push_back(static_cast<uint8_t>(tileAddress >> (8 * b)));
  tileList.insert(tileList.end(), 8, 0);
  const uint32_t list = rom_.Builder().Add(tileList);
  // The first colour is 96 + 150 = 246, and 20 colours would reach 265. Only the ten up to 255 may
  // be written.
  LoadChapterWithLists(list, AddPaletteList({{1, 20, 150, 0x4321}}));
  gPaletteBuffer[256] = 0x0555;
  StartMapTileAnimations();
  Frame();

  // The bytes between the animated tiles and the end of video RAM, which is all that the copy may
  // fill.
  constexpr uint32_t kRoom = kVramBase + kVramSize - kMapTileAnimVram;
  EXPECT_EQ(AnimVram()[0], tiles[0]);
  EXPECT_EQ(AnimVram()[kRoom - 1], tiles[kRoom - 1]) << "copied up to the end of video RAM";
  EXPECT_EQ(gPaletteBuffer[246], 0x4321);
  EXPECT_EQ(gPaletteBuffer[255], 0x4321);
  EXPECT_EQ(gPaletteBuffer[256], 0x0555) << "sprite colours untouched";
  const std::string text = log.Take();
  EXPECT_NE(text.find("end of video RAM"), std::string::npos) << text;
  EXPECT_NE(text.find("background colours"), std::string::npos) << text;
}

TEST_F(MapAnimationsTest, ListsOutsideTheRomAreNotWalked) {
  struct Case {
    const char* name;
    uint32_t tiles;  // the entry's tile address
    bool listOutside;
  };
  const Case cases[] = {
      {"list outside the ROM", 0, true},
      {"tiles outside the ROM", 0x09FFFF00, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StderrCapture log;
    std::vector<uint8_t> entry = {1, 0, 32, 0};
    for (int b = 0; b < 4; ++b) entry.push_back(static_cast<uint8_t>(c.tiles >> (8 * b)));
    entry.insert(entry.end(), 8, 0);
    LoadChapterWithLists(rom_.Builder().Add(entry), 0);
    // The list itself is valid, so its table entry is redirected after loading and before the
    // start that looks it up. The ROM is writable only for this one store.
    if (c.listOutside) {
      SetRomReadOnly(false);
      *ConsoleAddress<uint32_t>(kChapterAssetTable + 4 * kTileListAsset) = 0x0A000000;
      SetRomReadOnly(true);
    }
    // A marker that must survive both frames, showing that nothing was copied.
    std::memset(AnimVram(), 0x5A, 32);
    StartMapTileAnimations();
    Frame();
    Frame();
    EXPECT_EQ(AnimVram()[0], 0x5A);
    EXPECT_NE(log.Take().find("outside the ROM"), std::string::npos);
    // Ends this case's animation so that the next case does not start beside it.
    EndMapTileAnimations();
  }
}

}  // namespace
