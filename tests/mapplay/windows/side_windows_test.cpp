// The hover windows of the player phase: which corner each window takes as
// the cursor crosses the quadrants and how they keep out of each other, the
// unit window's gauge, digits and HP/status alternation, the burst window's
// placement and timing, the terrain window's lines and the goal window's
// texts and rows.
#include "mapplay/windows/side_windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_layers.h"
#include "engine/display/vram_queue.h"
#include "engine/text/font.h"
#include "engine/text/line.h"
#include "engine/text/messages.h"
#include "events/text/face_portraits.h"
#include "flow/world_map.h"
#include "mapplay/camera_glide.h"
#include "mapplay/windows/window_staging.h"
#include "port/core/memory_map.h"
#include "rules/chapter_data.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/traps.h"
#include "rules/unit_table.h"
#include "tests/events/face_fixture.h"
#include "tests/harness/encoders.h"
#include "tests/harness/map/ascii_chapter.h"
#include "tests/harness/readable_font.h"
#include "tests/harness/ui/interface_test_support.h"
#include "tests/harness/world_map_nodes.h"

namespace {

constexpr int kSpriteLayer = 4;
constexpr uint16_t kGauge = 0x1140;
constexpr uint16_t kDigitSprite = 0x82E0;

// Fixed ROM places the windows read.
constexpr uint32_t kStatusNameTable = 0x08A90DCC;
constexpr uint32_t kPlayerPalette = 0x08ADBD0C;
constexpr uint32_t kEnemyPalette = 0x08ADBD2C;
constexpr uint32_t kAllyPalette = 0x08ADBD4C;
constexpr uint32_t kTerrainFrame = 0x08ADBDAC;
constexpr uint32_t kUnitFrame = 0x08ADBE04;
constexpr uint32_t kBurstTops[4] = {0x08ADBF34, 0x08ADBF48, 0x08ADBF5C, 0x08ADBF70};
constexpr uint32_t kBurstMiddle = 0x08ADBF84;
constexpr uint32_t kBurstBottoms[4] = {0x08ADBFBC, 0x08ADBFD0, 0x08ADBFE4, 0x08ADBFF8};
constexpr uint32_t kTerrainLabels = 0x08ADC00C;
constexpr uint32_t kValueLabels = 0x08ADC01C;
constexpr uint32_t kWallLabels = 0x08ADC024;
constexpr uint32_t kHundredBlock = 0x08ADC034;
constexpr uint32_t kGoalFrameTwoLines = 0x08ADC03C;
constexpr uint32_t kGoalFrameOneLine = 0x08ADC0C4;
constexpr uint32_t kShowsBonus = 0x08F07BA8;
constexpr uint32_t kFirstBonus = 0x08F08756;
constexpr uint32_t kSecondBonus = 0x08F08715;

// A width x height block whose entries are all `value`.
std::vector<uint8_t> SideWindowsBlock(int width, int height, uint16_t value) {
  std::vector<uint8_t> bytes = {static_cast<uint8_t>(width - 1), static_cast<uint8_t>(height - 1)};
  for (int i = 0; i < width * height; ++i) {
    bytes.push_back(static_cast<uint8_t>(value));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
  }
  return bytes;
}

// Quadrants of a 15 x 10 map with the camera at 0: x up to 7 left, y up
// to 4 upper.
const std::vector<std::string> kSideWindowsMap = {
    "...............",  //
    "............f..",  //
    "...A......B....",  //
    ".........#.....",  //
    "...............",  //
    "...............",  //
    "...C......D....",  //
    "...f...........",  //
    "...............",  //
    "...............",  //
};
constexpr int kWallX = 9;
constexpr int kWallY = 3;

struct Corners {
  int terrain;
  int unit;
  int goal;
  bool operator==(const Corners&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Corners& c) {
  return out << "{TI " << c.terrain << ", UI1 " << c.unit << ", PI " << c.goal << "}";
}

class SideWindowsTest : public AsciiChapterTest {
 protected:
  void SetUp() override {
    AsciiChapterTest::SetUp();
    ProcSystemInit();
    ResetSpriteLists();
    if (readableFont_) {
      PutReadableFont(rom_.Builder());
    } else {
      PutTestFont(rom_.Builder());
    }
    ExtendRomPastTables(rom_.Builder());
    RomBuilder& rom = rom_.Builder();
    rom.PutBytes(kTerrainFrame, SideWindowsBlock(7, 6, 0x0011));
    rom.PutBytes(kUnitFrame, SideWindowsBlock(13, 6, 0x0022));
    // The goal frames have room for 12 x 5 entries: the window's sixth row
    // stays empty.
    rom.PutBytes(kGoalFrameOneLine, SideWindowsBlock(12, 5, 0x0031));
    rom.PutBytes(kGoalFrameTwoLines, SideWindowsBlock(12, 5, 0x0032));
    rom.PutBytes(kTerrainLabels, SideWindowsBlock(1, 1, 0x0041));
    rom.PutBytes(kValueLabels, SideWindowsBlock(1, 1, 0x0042));
    rom.PutBytes(kWallLabels, SideWindowsBlock(1, 1, 0x0043));
    rom.PutBytes(kHundredBlock, SideWindowsBlock(1, 1, 0x0044));
    for (int i = 0; i < 4; ++i) {
      rom.PutBytes(kBurstTops[i], SideWindowsBlock(8, 1, static_cast<uint16_t>(0x50 + i)));
      rom.PutBytes(kBurstBottoms[i], SideWindowsBlock(8, 1, static_cast<uint16_t>(0x60 + i)));
    }
    rom.PutBytes(kBurstMiddle, SideWindowsBlock(8, 3, 0x0070));
    for (const auto& [address, color] : {std::pair{kPlayerPalette, 0x0101}, std::pair{kAllyPalette, 0x0202},
                                         std::pair{kEnemyPalette, 0x0303}}) {
      for (int i = 0; i < 16; ++i) rom.Put16(address + 2 * i, static_cast<uint16_t>(color));
    }
    GameOptions() = 0;
    gPlayState.fogVision = 0;
    gPlayState.turn = 1;
    BuildChapter(kSideWindowsMap, {{'A', 0x01}, {'B', 0x02}, {'C', 0x81}, {'D', 0x82}});
    InitDefaultFont();  // on the installed ROM's glyphs
    gMapScreenState = MapScreenState{};
    ClearTrapList();
  }

  static void Frame() {
    ResetSpriteLists();
    ProcRunTree(gProcTreeRoots[3]);
  }
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  static void PutCursor(int x, int y) {
    gMapScreenState.cursorX = static_cast<int16_t>(x);
    gMapScreenState.cursorY = static_cast<int16_t>(y);
  }
  static SideWindowProc* Window(const ProcCommand* script) {
    Proc* proc = ProcFindByScript(script);
    return proc ? ProcUserArea<SideWindowProc>(proc) : nullptr;
  }
  static int CornerOf(const ProcCommand* script) {
    const SideWindowProc* window = Window(script);
    return window ? window->corner : -2;
  }
  static Corners Held() {
    return {CornerOf(kTerrainWindowScript), CornerOf(kUnitWindowScript), CornerOf(kGoalWindowScript)};
  }
  static uint16_t Bg(int bg, int x, int y) { return BgMapBuffer(bg)[y * 32 + x]; }

  bool readableFont_ = false;  // the letters a test reads, in place of the test font
  static std::vector<QueuedSprite> Digits() {
    std::vector<QueuedSprite> digits;
    for (const QueuedSprite& s : QueuedInLayer(kSpriteLayer)) {
      if (s.tileBase >= kDigitSprite && s.tileBase <= kDigitSprite + 10) digits.push_back(s);
    }
    return digits;
  }
};

// --- Corners -----------------------------------------------------------------------

TEST_F(SideWindowsTest, QuadrantsAndCornerCodesFollowTheTable) {
  struct Case {
    int x, y, cameraX, cameraY;
    int quadrant;
    Corners corners;  // terrain, unit, goal
  };
  const Case cases[] = {
      {7, 4, 0, 0, 0, {3, 1, 2}},     // screen (112, 64): still upper-left
      {8, 4, 0, 0, 1, {1, 0, 3}},     // 128: upper-right
      {7, 5, 0, 0, 2, {3, 0, 2}},     // y 80: lower
      {8, 5, 0, 0, 3, {1, 0, 2}},     //
      {10, 6, 48, 32, 0, {3, 1, 2}},  // the camera moves the screen position to (112, 64)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.quadrant);
    PutCursor(c.x, c.y);
    gMapScreenState.cameraX = static_cast<int16_t>(c.cameraX);
    gMapScreenState.cameraY = static_cast<int16_t>(c.cameraY);
    EXPECT_EQ(SideWindowCursorQuadrant(), c.quadrant);
    EXPECT_EQ(
        (Corners{SideWindowCornerCode(c.quadrant, kSideTerrainX),
                 SideWindowCornerCode(c.quadrant, kSideUnitX), SideWindowCornerCode(c.quadrant, kSideGoalX)}),
        c.corners);
  }
}

TEST_F(SideWindowsTest, UpperRightToUpperLeftTheUnitWindowWaitsForTheTerrainWindow) {
  PutCursor(12, 2);  // empty ground, upper-right
  InitMapSideWindows();
  Frames(12);
  ASSERT_EQ(Held(), (Corners{1, -1, 3}));
  // Onto unit A in the upper-left: the terrain window leaves the bottom-left
  // corner for the bottom-right one, which the goal window leaves for the
  // top-right; the unit window waits for the bottom-left corner.
  PutCursor(3, 2);
  const std::vector<Corners> expected = {
      {1, -1, 3},                           // all decide; the unit window finds its corner taken
      {1, -1, 3}, {1, -1, 3}, {1, -1, -1},  // the goal window has slid out
      {3, 1, 2},                            // the terrain window left: everyone takes the new corners
      {3, 1, 2},
  };
  for (size_t frame = 0; frame < expected.size(); ++frame) {
    SCOPED_TRACE(frame);
    Frame();
    EXPECT_EQ(Held(), expected[frame]);
  }
  // The terrain window's last columns left the bottom-left corner before the
  // unit window's first ones arrived there.
  Frames(8);
  EXPECT_EQ(Held(), (Corners{3, 1, 2}));
  EXPECT_EQ(Window(kTerrainWindowScript)->sliding, 0);
  EXPECT_EQ(Window(kUnitWindowScript)->sliding, 0);
  EXPECT_EQ(Bg(1, 29, 14), 0x1011);  // terrain frame, right edge
  EXPECT_EQ(Bg(1, 0, 14), 0x3022);   // unit frame, left edge
  EXPECT_EQ(Bg(1, 19, 0), 0x1031);   // goal frame, top-right
}

TEST_F(SideWindowsTest, NoTwoWindowsEverHoldOneCorner) {
  PutCursor(3, 2);
  InitMapSideWindows();
  const int tiles[][2] = {{10, 2}, {3, 6}, {10, 6}, {3, 2}, {12, 1}, {3, 7}, {10, 2}, {3, 2}};
  for (const auto& tile : tiles) {
    PutCursor(tile[0], tile[1]);
    for (int frame = 0; frame < 16; ++frame) {
      Frame();
      const Corners c = Held();
      SCOPED_TRACE(testing::Message() << tile[0] << "," << tile[1] << " frame " << frame);
      if (c.terrain >= 0) {
        EXPECT_NE(c.terrain, c.unit);
        EXPECT_NE(c.terrain, c.goal);
      }
      if (c.unit >= 0) {
        EXPECT_NE(c.unit, c.goal);
      }
    }
  }
}

TEST_F(SideWindowsTest, AChangeWithTheSameSignsOnlyRedraws) {
  PutCursor(3, 2);  // upper-left
  InitMapSideWindows();
  Frames(12);
  ASSERT_EQ(Held(), (Corners{3, 1, 2}));
  BgMapBuffer(0)[15 * 32 + 24] = 0xFFFF;  // inside the terrain window's text
  PutCursor(3, 7);                        // forest, lower-left: terrain and goal signs are the same
  for (int frame = 0; frame < 10; ++frame) {
    SCOPED_TRACE(frame);
    Frame();
    EXPECT_EQ(CornerOf(kTerrainWindowScript), 3);
    EXPECT_EQ(CornerOf(kGoalWindowScript), 2);
    EXPECT_EQ(Window(kTerrainWindowScript)->sliding, 0);
    EXPECT_EQ(Window(kTerrainWindowScript)->leaving, 0);
    EXPECT_EQ(Window(kGoalWindowScript)->sliding, 0);
  }
  EXPECT_NE(BgMapBuffer(0)[15 * 32 + 24], 0xFFFF) << "the terrain window was redrawn in place";
  EXPECT_EQ(Window(kTerrainWindowScript)->quadrant, 2);
  EXPECT_EQ(CornerOf(kUnitWindowScript), -1) << "no unit on the forest";
}

TEST_F(SideWindowsTest, ACameraGlideSlidesTheWindowsOutUntilItEnds) {
  PutCursor(3, 2);
  InitMapSideWindows();
  Frames(12);
  ASSERT_EQ(Held(), (Corners{3, 1, 2}));
  // A glide that stays running: its tree is not walked here.
  Proc* glide = ProcSpawn(kCameraGlideScript, 5);
  PutCursor(4, 2);  // the same quadrant
  Frame();
  EXPECT_EQ(Window(kTerrainWindowScript)->leaving, 1);
  Frames(3);
  EXPECT_EQ(CornerOf(kUnitWindowScript), -1);
  EXPECT_EQ(CornerOf(kGoalWindowScript), -1);
  for (int x = 23; x < 30; ++x) EXPECT_EQ(Bg(1, x, 14), 0) << x;
  Frames(10);
  EXPECT_EQ(CornerOf(kUnitWindowScript), -1) << "nothing comes back while the glide runs";
  EXPECT_EQ(Bg(1, 29, 14), 0);
  ProcTerminate(glide);
  Frames(8);
  EXPECT_EQ(Held(), (Corners{3, -1, 2}));  // no unit at (4, 2)
  EXPECT_EQ(Bg(1, 29, 14), 0x1011);
}

TEST_F(SideWindowsTest, TheGoalWindowMovesBetweenTopAndBottom) {
  PutCursor(3, 2);
  InitMapSideWindows();
  Frames(12);
  ASSERT_EQ(CornerOf(kGoalWindowScript), 2);
  ASSERT_EQ(Window(kGoalWindowScript)->counter, 0) << "a one-line goal";
  for (int y = 0; y < 5; ++y) EXPECT_EQ(Bg(1, 19, y), 0x1031) << y;
  EXPECT_EQ(Bg(1, 19, 5), 0);
  PutCursor(12, 1);  // upper-right: bottom-right
  Frames(12);
  EXPECT_EQ(CornerOf(kGoalWindowScript), 3);
  for (int y = 0; y < 7; ++y) EXPECT_EQ(Bg(1, 19, y), 0) << y;
  // One line: the window's six rows end at row 21, its empty rows below the
  // screen.
  for (int y = 16; y < 21; ++y) EXPECT_EQ(Bg(1, 30, y), 0x1031) << y;
  EXPECT_EQ(Bg(1, 30, 15), 0);
  PutCursor(3, 2);
  Frames(12);
  EXPECT_EQ(CornerOf(kGoalWindowScript), 2);
  EXPECT_EQ(Bg(1, 30, 17), 0);
  EXPECT_EQ(Bg(1, 30, 4), 0x1031);
}

TEST_F(SideWindowsTest, OptionsChooseTheWindows) {
  struct Case {
    const char* name;
    uint32_t options;
    uint8_t mapFlags;
    bool terrain, unit, burst, goal, banner;
  };
  const Case cases[] = {
      {"all", 0, 0, true, true, false, true, false},
      {"no terrain", 1u << 1, 0, false, true, false, true, false},
      {"burst", 1u << 2, 0, true, false, true, true, false},
      {"no unit window", 2u << 2, 0, true, false, false, true, false},
      {"no goal", 1u << 16, 0, true, true, false, false, false},
      {"preparations", 1u << 16, kMapFlagPreparations, true, true, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    GameOptions() = c.options;
    gMapScreenState.flags = c.mapFlags;
    InitMapSideWindows();
    EXPECT_EQ(ProcFindByScript(kTerrainWindowScript) != nullptr, c.terrain);
    EXPECT_EQ(ProcFindByScript(kUnitWindowScript) != nullptr, c.unit);
    EXPECT_EQ(ProcFindByScript(kUnitBurstWindowScript) != nullptr, c.burst);
    EXPECT_EQ(ProcFindByScript(kGoalWindowScript) != nullptr, c.goal);
    EXPECT_EQ(ProcFindByScript(kPrepBannerWindowScript) != nullptr, c.banner);
    EndMapSideWindows();
    EXPECT_EQ(ProcFindByScript(kTerrainWindowScript), nullptr);
    EXPECT_EQ(ProcFindByScript(kPrepBannerWindowScript), nullptr);
  }
}

TEST_F(SideWindowsTest, ThePreparationsBannerSlidesInWhereTheGoalWindowWouldBe) {
  gMapScreenState.flags = kMapFlagPreparations;
  PutCursor(3, 2);  // upper-left: top-right
  InitMapSideWindows();
  ASSERT_NE(ProcFindByScript(kPrepBannerWindowScript), nullptr);
  // The banner's y on each frame it is drawn, repeats left out.
  std::vector<int> ys;
  const auto run = [&](int frames) {
    for (int frame = 0; frame < frames; ++frame) {
      Frame();
      for (const QueuedSprite& s : QueuedInLayer(kSpriteLayer)) {
        if (s.tileBase != 0x2280) continue;
        EXPECT_EQ(s.x, 172);
        if (ys.empty() || ys.back() != s.y) ys.push_back(s.y);
      }
    }
  };
  run(16);
  PutCursor(12, 1);  // upper-right: bottom-right
  run(24);
  // In at the top 4 pixels a frame once the other windows rest (sprite y
  // wraps at 256), out again, and in at the bottom.
  EXPECT_EQ(ys, (std::vector<int>{240, 244, 248, 252, 0, 4,    //
                                  0, 252, 248, 244, 240, 236,  //
                                  160, 156, 152, 148, 144, 140}));
}

// The hover windows unpack their own tiles (labels, digits, the HP gauge
// from tile 0x140) to background tile 0x100, not the preparations banner's.
TEST_F(SideWindowsTest, TheWindowsUnpackTheirOwnTilesForTheLanguage) {
  constexpr uint32_t kSideWindowsTilesVram = 0x06002000;
  constexpr size_t kSideWindowsGaugeByte = 32 * 0x40;
  const std::vector<uint8_t> windowTiles(32 * 0x80, 0x5A);
  const std::vector<uint8_t> bannerTiles(32 * 0x80, 0xA5);
  RomBuilder& rom = rom_.Builder();
  const uint32_t language = 4u * static_cast<uint32_t>(TextLanguage());
  rom.Put32(kWindowGraphicsTable + language, rom.Add(EncodeLz77(windowTiles)));
  rom.Put32(kBannerGraphicsTable + language, rom.Add(EncodeLz77(bannerTiles)));
  rom_.Install();
  std::memset(ConsoleAddress<uint8_t>(kSideWindowsTilesVram), 0, windowTiles.size());
  InitMapSideWindows();
  const uint8_t* vram = ConsoleAddress<const uint8_t>(kSideWindowsTilesVram);
  EXPECT_EQ(vram[0], 0x5A);
  EXPECT_EQ(vram[kSideWindowsGaugeByte], 0x5A);
  EXPECT_EQ(vram[windowTiles.size() - 1], 0x5A);
}

// --- Unit window -----------------------------------------------------------------------

TEST_F(SideWindowsTest, HpGaugeTiles) {
  struct Case {
    int hp, maxHp;
    std::vector<int> tiles;  // offsets from the gauge's base
  };
  const Case cases[] = {
      {0, 0, {0, 6, 6, 6, 6, 6, 15}},         // no maximum: empty, nothing divided
      {1, 60, {0, 6, 6, 6, 6, 6, 15}},        // 50 / 60 rounds to nothing
      {3, 50, {3, 6, 6, 6, 6, 6, 15}},        //
      {7, 50, {5, 8, 6, 6, 6, 6, 15}},        // two steps into the first middle tile
      {30, 60, {5, 14, 14, 10, 6, 6, 15}},    // half
      {44, 50, {5, 14, 14, 14, 14, 13, 15}},  //
      {47, 50, {5, 14, 14, 14, 14, 14, 17}},  // into the last tile
      {60, 60, {5, 14, 14, 14, 14, 14, 20}},  // full
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hp << "/" << c.maxHp);
    uint16_t entries[7] = {};
    BuildHpGaugeTiles(entries, c.hp, c.maxHp);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(entries[i], kGauge + c.tiles[i]) << i;
  }
}

TEST_F(SideWindowsTest, HpDigits) {
  struct Case {
    int hp, maxHp;
    std::vector<int> digits;  // -1: not drawn
  };
  const Case cases[] = {
      {5, 9, {-1, 5, -1, 9}},       {9, 10, {-1, 9, 1, 0}},
      {45, 60, {4, 5, 6, 0}},       {99, 100, {9, 9, 10, 10}},  // the placeholder twice
      {120, 120, {10, 10, 10, 10}},
  };
  MapUnit* unit = UnitBySlot(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hp << "/" << c.maxHp);
    unit->hp = static_cast<int8_t>(c.hp);
    unit->maxHp = static_cast<int8_t>(c.maxHp);
    uint16_t row[7] = {};
    SideWindowProc window{};
    window.statusPosition = row;
    window.spriteX = 5;
    window.spriteY = 3;
    ResetSpriteLists();
    UpdateUnitHpDisplay(&window, unit);
    std::vector<int> shown;
    const int xs[4] = {57, 64, 81, 88};
    for (int i = 0; i < 4; ++i) {
      int digit = -1;
      for (const QueuedSprite& s : Digits()) {
        if (s.x == xs[i] && s.y == 24) digit = s.tileBase - kDigitSprite;
      }
      shown.push_back(digit);
    }
    EXPECT_EQ(shown, c.digits);
    EXPECT_EQ(row[0], 0x2120);
    EXPECT_EQ(row[4], 0x213E);
  }
}

TEST_F(SideWindowsTest, HpAndStatusAlternateEvery64Frames) {
  struct Case {
    int kind;
    bool namesStatus;     // the status phase shows the name and turns
    bool digitsInStatus;  // the HP digits stay drawn in the status phase
  };
  const Case cases[] = {
      {0, false, true},   // no status: HP all the time
      {3, true, false},   //
      {9, false, false},  // the HP entries stay, the digits do not
      {10, false, true},  // petrified: never leaves the HP phase
      {13, true, false},
  };
  MapUnit* unit = UnitBySlot(1);
  unit->hp = 15;
  unit->maxHp = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    unit->status = static_cast<uint16_t>(c.kind | 2 << 4);
    uint16_t row[7] = {};
    SideWindowProc window{};
    window.statusPosition = row;
    const uint16_t hp[7] = {0x2120, 0x2121, 0, 0, 0x213E, 0, 0};
    const uint16_t status[7] = {0x016F, 0x0170, 0x0171, 0x0172, 0x0173, 0, 0x112A};
    for (int counter : {0, 1, 63, 64, 65, 127, 128, 192}) {
      SCOPED_TRACE(counter);
      window.counter = static_cast<int16_t>(counter);
      ResetSpriteLists();
      UpdateUnitHpDisplay(&window, unit);
      const bool statusPhase = (counter / 64) % 2 == 1;
      const uint16_t* expected = statusPhase && c.namesStatus ? status : hp;
      EXPECT_EQ(std::vector<uint16_t>(row, row + 7), std::vector<uint16_t>(expected, expected + 7));
      const bool digits = !statusPhase || c.digitsInStatus;
      EXPECT_EQ(Digits().size(), digits ? 4u : 0u);
    }
  }
}

TEST_F(SideWindowsTest, StatusNamesComeFromTheLanguagesGraphicsByKind) {
  // Language 0's names: every 160-byte name filled with its own index.
  std::vector<uint8_t> names(1280 + 160);
  for (size_t i = 0; i < names.size(); ++i) names[i] = static_cast<uint8_t>(i / 160 + 1);
  const uint32_t graphics = rom_.Builder().Add(names);
  rom_.Builder().Put32(kStatusNameTable, graphics);
  rom_.Install();
  struct Case {
    int kind;
    int name;  // index of the 160-byte name; -1 none copied
  };
  const Case cases[] = {{1, 0}, {2, 1}, {5, 4}, {8, 7}, {9, -1}, {11, 8}, {12, 0}, {13, 8}, {14, 0}, {15, 0}};
  MapUnit* unit = UnitBySlot(1);
  const uint8_t* vram = ConsoleAddress<const uint8_t>(0x06002DE0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    std::memset(ConsoleAddress<uint8_t>(0x06002DE0), 0xEE, 160);
    unit->status = static_cast<uint16_t>(c.kind);
    uint16_t row[7] = {};
    SideWindowProc window{};
    window.statusPosition = row;
    window.counter = 64;
    UpdateUnitHpDisplay(&window, unit);
    const uint8_t expected = c.name < 0 ? 0xEE : static_cast<uint8_t>(c.name + 1);
    EXPECT_EQ(vram[0], expected);
    EXPECT_EQ(vram[159], expected);
  }
}

TEST_F(SideWindowsTest, FactionPalettes) {
  struct Case {
    int id;
    uint16_t color;
  };
  // The fourth side (0xC0 on) has no palette of its own: the enemies'.
  const Case cases[] = {{0x01, 0x0101}, {0x3F, 0x0101}, {0x41, 0x0202},
                        {0x81, 0x0303}, {0xC1, 0x0303}, {0xFF, 0x0303}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    gPaletteBuffer[3 * 16 + 1] = 0;
    LoadSideWindowFactionPalette(c.id);
    EXPECT_EQ(gPaletteBuffer[3 * 16 + 1], c.color);
  }
}

TEST_F(SideWindowsTest, TheUnitWindowShowsTheHoveredUnitAndAFourthSideUnitInEnemyColours) {
  MapUnit* fourth = UnitBySlot(0xC1);
  *fourth = *UnitBySlot(0x81);
  fourth->id = 0xC1;
  gBattleMapGrids.UnitMap[6][3] = 0xC1;  // stands where C stood
  PutCursor(3, 6);
  InitMapSideWindows();
  Frames(12);
  ASSERT_EQ(CornerOf(kUnitWindowScript), 0);  // lower-left: top-left
  EXPECT_EQ(Bg(1, 0, 0), 0x3022);
  EXPECT_EQ(gPaletteBuffer[3 * 16 + 1], 0x0303);
  // The gauge of 20 / 20 at row 4, column 5.
  EXPECT_EQ(Bg(0, 5, 4), kGauge + 5);
  EXPECT_EQ(Bg(0, 11, 4), kGauge + 20);
  EXPECT_EQ(Digits().size(), 4u);
}

// The small portrait's tiles lie where no background's map is uploaded: the
// picture stays the portrait once the maps reach video memory.
TEST_F(SideWindowsTest, TheUnitWindowsPortraitKeepsItsTilesWhenTheMapsAreUploaded) {
  constexpr int kFace = 1;
  const face_rom::Face face = face_rom::AddFace(rom_.Builder(), kFace);
  face_rom::PutRecord(rom_.Builder(), face_rom::kTableAddress, kFace, face);
  rom_.Install();
  BuildFaceTable(ConsoleAddress<const uint8_t>(face_rom::kTableAddress));
  static CharacterSheet portrayed;
  MapUnit* unit = UnitBySlot(0x01);
  portrayed = *unit->character;
  portrayed.portraitId = kFace;
  portrayed.altPortrait = 0;
  unit->character = &portrayed;
  ConfigureBackgrounds(nullptr);
  PutCursor(3, 2);
  InitMapSideWindows();
  Frames(12);
  ASSERT_GE(CornerOf(kUnitWindowScript), 0);
  RunVramTransferQueue();
  UploadBgMapsAndPalette();
  const int column = CornerOf(kUnitWindowScript) & 2 ? 17 : 0;
  const int row = CornerOf(kUnitWindowScript) & 1 ? 14 : 0;
  const uint16_t entry = Bg(0, column + 1, row + 1);
  const uint8_t* tile = ConsoleAddress<const uint8_t>(kVramBase + 32u * (entry & 0x3FFu));
  const std::vector<uint8_t> shown(tile, tile + 32 * 16);
  EXPECT_EQ(shown, std::vector<uint8_t>(32 * 16, kFace + 1)) << "tile 0x" << std::hex << (entry & 0x3FF);
}

// --- Burst window ----------------------------------------------------------------------

TEST_F(SideWindowsTest, BurstWindowPlacement) {
  struct Case {
    int x, y;  // the unit's tile; the camera is at 0
    int k, column, row;
  };
  const Case cases[] = {
      {0, 1, 3, 0, 5},     // near the top: below; at the left edge
      {5, 1, 4, 9, 5},     //
      {13, 1, 5, 20, 5},   // right edge: ux 208
      {5, 4, 4, 9, 11},    // uy 64, goal window at the top: below
      {10, 4, 1, 19, 2},   // uy 64, upper-right: the goal window is at the bottom: above
      {5, 5, 4, 9, 13},    // uy 80, lower-left: goal at the top
      {0, 8, 0, 0, 10},    // low: above
      {14, 8, 2, 22, 10},  //
      {6, 6, 1, 11, 6},    // uy 96: above
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    FillBgMap(BgMapBuffer(1), 0);
    MapUnit* unit = UnitBySlot(1);
    unit->x = static_cast<uint8_t>(c.x);
    unit->y = static_cast<uint8_t>(c.y);
    PutCursor(c.x, c.y);
    SideWindowProc window{};
    DrawUnitBurstWindow(&window, unit);
    EXPECT_EQ(window.burst[0], c.column);
    EXPECT_EQ(window.burst[1], c.row);
    EXPECT_EQ(window.burst[2], 8);
    EXPECT_EQ(window.burst[3], 5);
    const int top = c.k < 3 ? 0 : c.k - 2;
    const int bottom = c.k < 3 ? c.k : 3;
    EXPECT_EQ(Bg(1, c.column, c.row), 0x3100 + 0x50 + top);
    EXPECT_EQ(Bg(1, c.column + 7, c.row + 2), 0x3100 + 0x70);
    EXPECT_EQ(Bg(1, c.column, c.row + 4), 0x3100 + 0x60 + bottom);
    EXPECT_EQ(window.spriteX, c.column + 1);
    EXPECT_EQ(window.spriteY, c.row + 3);
  }
}

TEST_F(SideWindowsTest, TheBurstWindowIsDrawnOnTheEighthRestingFrameAndGoesWhenTheCursorLeaves) {
  GameOptions() = 1u << 1 | 1u << 2 | 1u << 16;  // the burst window alone
  PutCursor(5, 5);
  InitMapSideWindows();
  ASSERT_NE(ProcFindByScript(kUnitBurstWindowScript), nullptr);
  Frames(3);
  PutCursor(3, 6);  // onto C
  for (int frame = 1; frame <= 7; ++frame) {
    Frame();
    EXPECT_EQ(Window(kUnitBurstWindowScript)->burst[2], 0) << frame;
  }
  Frame();
  EXPECT_EQ(Window(kUnitBurstWindowScript)->burst[2], 8);
  const int column = Window(kUnitBurstWindowScript)->burst[0];
  const int row = Window(kUnitBurstWindowScript)->burst[1];
  EXPECT_EQ(Bg(1, column, row + 1), 0x3170);
  Frame();
  EXPECT_EQ(Digits().size(), 4u);
  PutCursor(4, 6);
  Frame();
  EXPECT_EQ(Window(kUnitBurstWindowScript)->burst[2], 0);
  for (int y = row; y < row + 6; ++y) {
    for (int x = column; x < column + 9; ++x) EXPECT_EQ(Bg(1, x, y), 0) << x << "," << y;
  }
  EXPECT_TRUE(Digits().empty());
}

// --- Terrain window --------------------------------------------------------------------

TEST_F(SideWindowsTest, TerrainBonusDigits) {
  struct Case {
    int terrain;
    int8_t shows;
    int first, second;
    uint16_t firstTens, firstUnits, secondTens, secondUnits;  // 0: empty
  };
  const Case cases[] = {
      {ascii_terrain::kForest, 1, 1, 20, 0, 0x2129, 0x212A, 0x2128},
      {ascii_terrain::kMountain, 2, 30, 5, 0x212B, 0x2128, 0, 0x212D},
      {ascii_terrain::kPlain, 0, 7, 7, 0, 0, 0, 0},  // the table hides them
      {ascii_terrain::kWater, -1, 7, 7, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.terrain);
    rom_.Builder().Put8(kShowsBonus + c.terrain, static_cast<uint8_t>(c.shows));
    rom_.Builder().Put8(kFirstBonus + c.terrain, static_cast<uint8_t>(c.first));
    rom_.Builder().Put8(kSecondBonus + c.terrain, static_cast<uint8_t>(c.second));
    rom_.Install();
    gBattleMapGrids.TerrainMap[0][0] = static_cast<uint8_t>(c.terrain);
    PutCursor(0, 0);
    SideWindowProc window{};
    InitTextLine(&window.lines[0], 5);
    DrawTerrainWindow(&window);
    EXPECT_EQ(gWindowStagingMaps.text[14][1], 0x2141);  // the labels
    EXPECT_EQ(gWindowStagingMaps.text[14][4], c.firstTens);
    EXPECT_EQ(gWindowStagingMaps.text[14][5], c.firstUnits);
    EXPECT_EQ(gWindowStagingMaps.text[15][4], c.secondTens);
    EXPECT_EQ(gWindowStagingMaps.text[15][5], c.secondUnits);
    EXPECT_EQ(gWindowStagingMaps.frame[11][0], 0x1011);
  }
}

TEST_F(SideWindowsTest, WallsAndValueTerrainsShowTheirMapChangeValue) {
  struct Case {
    const char* name;
    int terrain;
    int value;
    int labelRow;
    uint16_t label;
    int valueRow;
    uint16_t tens, units, hundredCell;  // hundredCell: column 4 of the value row
  };
  const Case cases[] = {
      {"wall 25", 27, 25, 14, 0x2143, 15, 0x212A, 0x212D, 0x212A},
      {"snag 7", 51, 7, 14, 0x2143, 15, 0, 0x212F, 0},
      {"wall 10: its tens digit", 27, 10, 14, 0x2143, 15, 0x2129, 0x2128, 0x2129},
      {"wall 100", 27, 100, 14, 0x2143, 15, 0, 0, 0x0144},
      {"terrain 39", 39, 12, 14, 0x0142, 14, 0x2129, 0x212A, 0x2129},
      {"terrain 41", 41, 3, 14, 0x0142, 14, 0, 0x212B, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearTrapList();
    AddTrap(kWallX, kWallY, 2, c.value);
    gBattleMapGrids.TerrainMap[kWallY][kWallX] = static_cast<uint8_t>(c.terrain);
    PutCursor(kWallX, kWallY);
    SideWindowProc window{};
    InitTextLine(&window.lines[0], 5);
    DrawTerrainWindow(&window);
    EXPECT_EQ(gWindowStagingMaps.text[c.labelRow][1], c.label);
    EXPECT_EQ(gWindowStagingMaps.text[c.valueRow][4], c.value == 100 ? c.hundredCell : c.tens);
    if (c.value != 100) {
      EXPECT_EQ(gWindowStagingMaps.text[c.valueRow][5], c.units);
    }
  }
}

// --- Goal window -----------------------------------------------------------------------

class GoalWindowTest : public SideWindowsTest {
 protected:
  void SetUp() override {
    SideWindowsTest::SetUp();
    for (const auto& [id, text] : std::vector<std::pair<int, std::string>>{{384, "Skirmish"},
                                                                           {419, "Left"},
                                                                           {420, "turns"},
                                                                           {421, "Hold done"},
                                                                           {1303, "??"},
                                                                           {1307, "/"},
                                                                           {900, "Rout"}}) {
      rom_.SetText(id, text);
    }
    // A second build plays chapter 2, which is a story chapter or a
    // skirmish by its node's mark.
    BuildChapter(kSideWindowsMap, {{'A', 0x01}, {'B', 0x02}, {'C', 0x81}, {'D', 0x82}});
    rom_.Install();
    Info()->textField140 = 900;
  }
  static ChapterInfo* Info() { return const_cast<ChapterInfo*>(GetChapterInfo(gPlayState.chapter)); }

  // The pixels of a line's columns.
  static std::vector<uint8_t> Pixels(const TextLine& line) {
    const uint8_t* first =
        ConsoleAddress<const uint8_t>(gDefaultFont.vramBase + kBgColumnBytes * uint32_t{line.firstColumn});
    return {first, first + kBgColumnBytes * line.width};
  }
  // A reference line drawn piece by piece: (x, colour, text or number).
  struct Piece {
    int x;
    int color;
    int message;  // -1: the number
    int number;
    bool centred;
  };
  static std::vector<uint8_t> Reference(int width, const std::vector<Piece>& pieces) {
    TextLine line;
    InitTextLine(&line, width);
    for (const Piece& p : pieces) {
      if (p.message < 0) {
        DrawNumberAt(&line, p.x, p.color, p.number);
      } else {
        const std::string text = GetMessageText(p.message);
        if (p.centred) {
          DrawTextInRoom(&line, 0, 64, p.color, text.c_str());
        } else {
          DrawTextAt(&line, p.x, p.color, text.c_str());
        }
      }
    }
    return Pixels(line);
  }
  SideWindowProc* StartGoal() {
    PutCursor(3, 2);
    Proc* proc = ProcSpawn(kGoalWindowScript, 3);
    return ProcUserArea<SideWindowProc>(proc);
  }
};

TEST_F(GoalWindowTest, GoalKinds) {
  struct Case {
    int kind;
    int lines;
  };
  const Case cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 0}, {4, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    ProcSystemInit();
    ResetFontTiles();
    Info()->goalKind = static_cast<uint8_t>(c.kind);
    Info()->goalBytes[2] = 10;
    gPlayState.turn = 3;
    SideWindowProc* window = StartGoal();
    EXPECT_EQ(window->counter, c.lines);
    EXPECT_EQ(Pixels(window->lines[0]), Reference(8, {{0, 0, 900, 0, true}}));
    Frames(8);
    EXPECT_EQ(Bg(1, 19, 0), c.lines ? 0x1032 : 0x1031);
  }
}

TEST_F(GoalWindowTest, SecondLines) {
  struct Case {
    const char* name;
    int nodeKind;
    int kind;
    int fog;
    int turn;
    int language;
    std::vector<Piece> second;
    bool firstIsSkirmish;
  };
  // Enemies alive: C and D.
  const Case cases[] = {
      {"rout", 0, 1, 0, 1, 0, {{16, 0, 419, 0, false}, {48, 2, -1, 2, false}}, false},
      {"rout under fog", 0, 1, 1, 1, 0, {{16, 0, 419, 0, false}, {40, 1, 1303, 0, false}}, false},
      {"rout, language 2", 0, 1, 0, 1, 2, {{12, 0, 419, 0, false}, {48, 2, -1, 2, false}}, false},
      {"skirmish of a hold-out chapter",
       2,
       2,
       0,
       1,
       0,
       {{16, 0, 419, 0, false}, {48, 2, -1, 2, false}},
       true},
      {"skirmish under fog", 2, 0, 1, 1, 0, {{16, 0, 419, 0, false}, {40, 1, 1303, 0, false}}, true},
      {"hold out",
       0,
       2,
       0,
       3,
       0,
       {{10, 2, -1, 3, false}, {18, 0, 1307, 0, false}, {34, 2, -1, 9, false}, {42, 0, 420, 0, false}},
       false},
      {"hold out, language 3",
       0,
       2,
       0,
       3,
       3,
       {{6, 0, 420, 0, false}, {39, 2, -1, 3, false}, {47, 0, 1307, 0, false}, {63, 2, -1, 9, false}},
       false},
      {"hold out at the limit", 0, 2, 0, 9, 0, {{0, 4, 421, 0, true}}, false},
      {"hold out past the limit", 0, 2, 0, 12, 0, {{0, 4, 421, 0, true}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    ResetFontTiles();
    ASSERT_TRUE(ArrangeChapterNodeKind(c.nodeKind));
    Info()->goalKind = static_cast<uint8_t>(c.kind);
    Info()->goalBytes[2] = 10;
    gPlayState.fogVision = static_cast<uint8_t>(c.fog);
    gPlayState.turn = static_cast<uint16_t>(c.turn);
    SetLanguage(c.language);
    SideWindowProc* window = StartGoal();
    EXPECT_EQ(window->counter, 1);
    EXPECT_EQ(Pixels(window->lines[0]), Reference(8, {{0, 0, c.firstIsSkirmish ? 384 : 900, 0, true}}));
    const std::vector<uint8_t> second = Pixels(window->lines[1]);
    EXPECT_EQ(second, Reference(9, c.second));
    EXPECT_NE(std::count(second.begin(), second.end(), 0), static_cast<long>(second.size()))
        << "nothing drawn";
    SetLanguage(0);
  }
}

// The hold-out line as a player reads it, in the readable font: turns of
// up to three digits against limits of up to three (the chapter's turn byte
// is one byte, so the limit is at most 254; a turn at or past it, up to the
// most turns, shows the done message).
class GoalWindowPictureTest : public GoalWindowTest {
 protected:
  void SetUp() override {
    readableFont_ = true;
    GoalWindowTest::SetUp();
    Info()->goalKind = kGoalHoldOut;
  }
  // The window's second line read from BG0 once the window rests at the
  // top right; every font column but the window's two lines' keeps what it
  // held before.
  std::string SecondLine(int turn, int limit, int language) {
    ProcSystemInit();
    ResetFontTiles();
    FillBgMap(BgMapBuffer(0), 0);
    constexpr int kColumns = 64;
    auto* font = ConsoleAddress<uint8_t>(gDefaultFont.vramBase);
    std::memset(font, 0x77, kColumns * kBgColumnBytes);
    Info()->goalBytes[2] = static_cast<uint8_t>(limit + 1);
    gPlayState.turn = static_cast<uint16_t>(turn);
    SetLanguage(language);
    const SideWindowProc* window = StartGoal();
    Frames(8);
    SetLanguage(0);
    const int end = window->lines[1].firstColumn + window->lines[1].width;
    EXPECT_EQ(window->lines[0].firstColumn, 0);
    EXPECT_EQ(window->lines[1].firstColumn, window->lines[0].width);
    for (int i = end * kBgColumnBytes; i < kColumns * kBgColumnBytes; ++i)
      if (font[i] != 0x77) {
        ADD_FAILURE() << "font column " << i / kBgColumnBytes << " written";
        break;
      }
    std::string line;
    for (const ReadTextLine& read :
         ReadMapText(BgMapBuffer(0), 32, ConsoleAddress<const uint8_t>(kVramBase), 0x10000))
      if (read.row == 3) line = read.text;
    return line;
  }
};

TEST_F(GoalWindowPictureTest, TurnsAndLimitsOfUpToThreeDigitsReadWhole) {
  struct Case {
    int turn;
    int limit;
    const char* reads;
  };
  // Below 100 the places are the window's own: the label follows the
  // limit's last digit with no blank of its own between them. From 100 the
  // label ("turns", 30 pixels) has no room whole and is left out; a limit
  // of exactly 100 is the first with three digits.
  const Case cases[] = {
      {1, 99, "1/99turns"},  {98, 99, "98/99turns"},  {99, 99, "Hold done"},   {1, 100, "1/100"},
      {99, 100, "99/100"},   {100, 100, "Hold done"}, {1, 254, "1/254"},       {99, 254, "99/254"},
      {100, 254, "100/254"}, {253, 254, "253/254"},   {254, 254, "Hold done"}, {kMostTurns, 254, "Hold done"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.turn << " of " << c.limit);
    EXPECT_EQ(SecondLine(c.turn, c.limit, 0), c.reads);
  }
  // A language that puts the label first: the numbers from the line's
  // start, no label.
  const std::string first = SecondLine(100, 101, 3);
  EXPECT_EQ(first.rfind("100", 0), 0u) << first;
  EXPECT_EQ(first.find("turns"), std::string::npos) << first;
}

// After three-digit numbers the label starts at x 58 of the line's 72
// pixels: the widest label within them shows whole, one a letter wider is
// left out rather than shown cut.
TEST_F(GoalWindowPictureTest, TheLabelAfterThreeDigitsShowsOnlyWhole) {
  constexpr int kLineEnd = 72;
  constexpr int kLabelX = 58;
  std::string fits = "t";
  while (kLabelX + ReadableTextWidth(fits + "t") <= kLineEnd) fits += 't';
  ASSERT_LE(kLabelX + ReadableTextWidth(fits), kLineEnd);
  const struct {
    std::string label;
    std::string reads;
  } cases[] = {{fits, "1/254" + fits}, {fits + "t", "1/254"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    rom_.SetText(420, c.label);
    rom_.Install();
    Info()->textField140 = 900;
    Info()->goalKind = kGoalHoldOut;
    EXPECT_EQ(SecondLine(1, 254, 0), c.reads);
  }
}

TEST_F(GoalWindowTest, ATwoLineWindowEndsOnRow19AtTheBottom) {
  Info()->goalKind = 1;
  PutCursor(12, 1);  // upper-right: bottom-right
  ProcSpawn(kGoalWindowScript, 3);
  Frames(8);
  // Rows 14-19: the frame's five rows, then the window's empty sixth row.
  for (int y = 14; y < 19; ++y) EXPECT_EQ(Bg(1, 19, y), 0x1032) << y;
  EXPECT_EQ(Bg(1, 19, 19), 0);
  EXPECT_EQ(Bg(1, 19, 13), 0);
  // The second line's lower half on the window's fifth row.
  EXPECT_NE(Bg(0, 20, 18), 0);
  EXPECT_EQ(Bg(0, 20, 20), 0);
  EXPECT_EQ(Bg(1, 18, 19), 0);
}

TEST_F(GoalWindowTest, CopyGoalWindowStripRows) {
  struct Case {
    int quadrant;
    int rows;
    int lines;
    int firstRow;  // screen rows the strip fills
  };
  const Case cases[] = {{0, 1, 0, 0},  {0, 6, 1, 0},  {1, 1, 1, 19},
                        {1, 3, 1, 17}, {1, 6, 0, 16}, {1, 6, 1, 14}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.quadrant << " " << c.rows << " " << c.lines);
    FillBgMap(BgMapBuffer(1), 0);
    for (int r = 0; r < 6; ++r) gWindowStagingMaps.frame[10 + r][20] = static_cast<uint16_t>(0x100 + r);
    CopyGoalWindowStrip(c.quadrant, c.rows, c.lines);
    const int firstStaged = c.quadrant == 1 ? 0 : 6 - c.rows;  // bottom corner: top rows; top: bottom rows
    for (int r = 0; r < c.rows; ++r) EXPECT_EQ(Bg(1, 19, c.firstRow + r), 0x100 + firstStaged + r) << r;
    EXPECT_EQ(Bg(1, 19, c.firstRow + c.rows), 0);
  }
}

}  // namespace
