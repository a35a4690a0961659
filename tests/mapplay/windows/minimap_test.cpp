// The map overview: which piece shows each terrain, where the picture sits,
// the rotating zoom's window spans, camera scrolling on the 16-pixel grid,
// closing, and the tiles the picture takes (within the layers' budget).
#include "mapplay/windows/minimap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/key_state.h"
#include "engine/core/play_clock.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/core/ram_layout.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_layers.h"
#include "engine/ui/common.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_camera.h"
#include "rules/mapview/map_screen_state.h"
#include "tests/harness/encoders.h"
#include "tests/harness/rules_fixture.h"

namespace {

// Checks the map overview by calling its functions directly on small hand-made maps and reading
// back proc fields, register shadows, tiles and palettes. The fixture supplies a sine table, a
// terrain and a unit grid and a set of marked pieces; each map tile becomes one 4 x 4 pixel piece,
// and four pieces make a background tile. Terrain goes to layer 1 and unit dots to layer 0. The
// tests follow the life of the picture from placing and zooming in through scrolling with the keys
// to closing. Grids, camera, cursor and window tables are global, so a test sets them before each
// case.
constexpr uint32_t kSineAddress = 0x080D80DC;
// The highest group of pieces starts at 96 and has 16 link patterns, so the last number is 111.
constexpr int kPieces = 112;

// Provides a proc with a user area for a MinimapProc; the script halts and the tests call the
// minimap routines on it themselves.
const ProcCommand kMinimapHolderScript[] = {ProcCmdName("HOLDER"), ProcCmdHalt(), ProcCmdEnd()};

// Owns the memory behind the two map grids; gBattleMapGrids points into these members, so the
// pointers are good just for the life of the fixture.
class MinimapTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    ProcSystemInit();
    ResetSpriteLists();
    InitKeyState(gKeyState);
    ConfigureBackgrounds(nullptr);
    GameOptions() = kOptionSoundEffectsOff;
    // A sine table of 256 steps per turn and its cosine's 64 entries past it.
    std::vector<uint8_t> sine;
    // Values are scaled to 4096 and stored low byte first: step 64 is 4096, bytes 0x00 and 0x10.
    // The extra 64 entries let cosine be read as sine a quarter turn further on.
    for (int i = 0; i < 256 + 64; ++i) {
      const auto value = static_cast<int16_t>(std::lround(4096 * std::sin(2 * M_PI * i / 256)));
      sine.push_back(static_cast<uint8_t>(value));
      sine.push_back(static_cast<uint8_t>(value >> 8));
    }
    rom_.PutBytes(kSineAddress, sine);
    rom_.Install();
    SetMap(15, 10);
    FillPieces();
  }

  // A map of the given size, every tile terrain 1 and without units.
  void SetMap(int width, int height) {
    terrain_.assign(kGridBytes, 0);
    units_.assign(kGridBytes, 0);
    for (int row = 0; row < kGridRows; ++row) {
      // Row pointers start one byte into the row and the maps start kGridMarginRows down, so index
      // -1 is valid in both directions. Code that looks at a tile's neighbours can then read past
      // the map's edge, where the terrain is 0.
      terrainRows_[row] = &terrain_[row * kGridStride + 1];
      unitRows_[row] = &units_[row * kGridStride + 1];
    }
    gBattleMapGrids.width = static_cast<int16_t>(width);
    gBattleMapGrids.height = static_cast<int16_t>(height);
    gBattleMapGrids.TerrainMap = terrainRows_ + kGridMarginRows;
    gBattleMapGrids.UnitMap = unitRows_ + kGridMarginRows;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) gBattleMapGrids.TerrainMap[y][x] = 1;
    }
    MapScreenState& screen = gMapScreenState;
    screen.cameraX = screen.cameraY = 0;
    // The camera can move by what the map exceeds the 240 x 160 screen: 40 tiles give 640 - 240 =
    // 400, and a map of 15 x 10 gives 0.
    screen.cameraMaxX = static_cast<int16_t>(std::max(0, width * 16 - 240));
    screen.cameraMaxY = static_cast<int16_t>(std::max(0, height * 16 - 160));
  }

  // Piece n's four rows read (n, row) in their two bytes.
  static void FillPieces() {
    uint8_t* set = SharedWorkBuffer();
    // A piece fills two of the four bytes in each of its rows. The 0xEE in the remaining bytes
    // shows up in PiecesOf when the wrong half or a row too many is copied.
    std::memset(set, 0xEE, kPieces * 32);
    for (int n = 0; n < kPieces; ++n) {
      for (int row = 0; row < 4; ++row) {
        set[n * 32 + row * 4] = static_cast<uint8_t>(n);
        set[n * 32 + row * 4 + 1] = static_cast<uint8_t>(row);
      }
    }
  }

  // Tiles have 16 colours and therefore take 32 bytes each, counted from the start of video
  // memory.
  static uint8_t* Tile(int number) { return ConsoleAddress<uint8_t>(0x06000000 + 32 * number); }

  // The pieces a rendered tile was built from: top-left, top-right,
  // bottom-left, bottom-right; -1 where a quadrant is not a whole piece.
  static std::vector<int> PiecesOf(int number) {
    const uint8_t* tile = Tile(number);
    std::vector<int> pieces;
    for (int quadrant = 0; quadrant < 4; ++quadrant) {
      // The lower quadrants start 16 bytes, or four rows, down and the right ones 2 bytes, or four
      // pixels, across: quadrant 3 begins at byte 18.
      const uint8_t* first = tile + (quadrant / 2) * 16 + (quadrant % 2) * 2;
      int piece = first[0];
      for (int row = 0; row < 4; ++row) {
        // Needs the piece number and the row number to fit in all four rows. A cleared quadrant
        // therefore gives -1 and not piece 0, because its second row would have to hold a 1.
        if (first[row * 4] != piece || first[row * 4 + 1] != row) piece = -1;
      }
      pieces.push_back(piece);
    }
    return pieces;
  }

  static Proc* Holder() {
    Proc* proc = ProcSpawn(kMinimapHolderScript, 3);
    *ProcUserArea<MinimapProc>(proc) = MinimapProc{};
    return proc;
  }

  std::vector<uint8_t> terrain_;
  std::vector<uint8_t> units_;
  uint8_t* terrainRows_[kGridRows];
  uint8_t* unitRows_[kGridRows];
};

// Where terrain links, the piece is a base plus one bit for each linked side: left 1, right 2, up
// 4, down 8. Terrain 25 with 25 on the right and above gives 0x20 + 2 + 4.
TEST_F(MinimapTest, EachTerrainShowsItsPiece) {
  // Neighbours of the tile at (2, 2) of a 5 x 5 map; 1 elsewhere.
  struct Case {
    const char* name;
    int terrain;
    int left, right, up, down;
    int upLeft, upRight, downLeft, downRight;
    int want;
  };
  constexpr int P = 1;  // plain neighbour
  // For 38 and 58 the rule follows from where another such tile lies: left or right is edge 1,
  // above or below edge 2, up-right or down-left edge 3, up-left or down-right edge 4, none edge
  // 5. Within a rule the order decides: with 21 above and 22 below, above wins and gives 84.
  const Case cases[] = {
      {"plain listed as empty", 0, P, P, P, P, P, P, P, P, 0},
      {"terrain 65 and above", 65, P, P, P, P, P, P, P, P, 0},
      {"terrain 200", 200, P, P, P, P, P, P, P, P, 0},
      {"a listed single piece", 31, P, P, P, P, P, P, P, P, 14},
      {"terrain 2 links left and down", 2, 2, P, P, 2, P, P, P, P, 64 + 1 + 8},
      {"terrain 2 links all four", 2, 2, 2, 2, 2, P, P, P, P, 64 + 15},
      {"other terrain links to itself", 25, P, 25, 25, P, P, P, P, P, 0x20 + 2 + 4},
      {"road joins bridges and water", 16, 19, 21, P, 54, P, P, P, P, 96 + 1 + 2 + 8},
      {"water reads 0, 54 and 61 as itself", 21, 0, 54, 61, 22, P, P, P, P, 0x30 + 7},
      {"54 is water 21", 54, 21, P, P, P, P, P, P, P, 0x30 + 1},
      {"60 reads 0, 23, 26, 63 as itself", 60, 0, 23, 26, 63, P, P, P, P, 48 + 15},
      {"30 with 30 on the right", 30, 30, 30, P, P, P, P, P, P, 22},
      {"30 with 30 on the left", 30, 30, P, P, P, P, P, P, P, 23},
      {"30 alone", 30, P, P, P, P, P, P, P, P, 7},
      {"45 beside 45", 45, P, P, P, 45, P, P, P, P, 18},
      {"45 alone", 45, P, P, P, P, P, P, P, P, 17},
      // The bridge's first match.
      {"bridge: 19 beside wins over 19 below", 19, 19, P, P, 19, P, P, P, P, 16},
      {"bridge: 19 below", 52, P, P, 16, 19, P, P, P, P, 24},
      {"bridge: 16 beside wins over 16 above", 19, 16, P, 16, P, P, P, P, P, 24},
      {"bridge: 16 above", 19, P, P, 16, P, P, P, P, P, 16},
      {"bridge: 22 beside wins over 22 below", 19, P, 22, P, 22, P, P, P, P, 24},
      {"bridge: 60 below", 19, P, P, P, 60, P, P, P, P, 16},
      {"bridge: nothing", 19, P, P, P, P, P, P, P, P, 0},
      // The edge rules, first match.
      {"edge 1: water above", 38, 38, P, 21, 22, P, P, P, P, 80 + 4},
      {"edge 1: water below", 38, P, 38, P, 54, P, P, P, P, 80 + 0},
      {"edge 1: 15 above", 58, 58, P, 15, P, P, P, P, P, 80 + 12},
      {"edge 1: otherwise", 38, 38, P, P, P, P, P, P, P, 80 + 8},
      {"edge 2: water right", 38, P, 22, 38, P, P, P, P, P, 80 + 2},
      {"edge 2: water left", 38, 21, P, P, 38, P, P, P, P, 80 + 6},
      {"edge 2: 15 right", 38, P, 15, 38, P, P, P, P, P, 80 + 13},
      {"edge 2: otherwise", 38, P, P, P, 38, P, P, P, P, 80 + 9},
      {"edge 3: water up-left", 38, P, P, P, P, 21, 38, P, P, 80 + 5},
      {"edge 3: water down-right", 38, P, P, P, P, P, P, 38, 54, 80 + 1},
      {"edge 3: 15 up-left", 38, P, P, P, P, 15, P, 38, P, 80 + 14},
      {"edge 3: otherwise", 38, P, P, P, P, P, 38, P, P, 80 + 10},
      {"edge 4: water up-right", 38, P, P, P, P, P, 22, P, 38, 80 + 3},
      {"edge 4: water down-left", 38, P, P, P, P, 38, P, 21, P, 80 + 7},
      {"edge 4: 15 up-right", 38, P, P, P, P, P, 15, P, 38, 80 + 15},
      {"edge 4: otherwise", 38, P, P, P, P, 38, P, P, P, 80 + 11},
      {"edge 5: alone", 58, P, P, P, P, P, P, P, P, 80 + 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetMap(5, 5);
    // The grid is indexed by row first, so t[1][2] is the tile above the middle one. On a 5 x 5
    // map all eight neighbours lie inside.
    uint8_t** t = gBattleMapGrids.TerrainMap;
    t[2][2] = static_cast<uint8_t>(c.terrain);
    t[2][1] = static_cast<uint8_t>(c.left);
    t[2][3] = static_cast<uint8_t>(c.right);
    t[1][2] = static_cast<uint8_t>(c.up);
    t[3][2] = static_cast<uint8_t>(c.down);
    t[1][1] = static_cast<uint8_t>(c.upLeft);
    t[1][3] = static_cast<uint8_t>(c.upRight);
    t[3][1] = static_cast<uint8_t>(c.downLeft);
    t[3][3] = static_cast<uint8_t>(c.downRight);
    EXPECT_EQ(ClassifyMinimapTile(2, 2), c.want);
  }
}

TEST_F(MinimapTest, ShortMapsAreCentredAndTallOnesScrollWithTheCamera) {
  struct Case {
    const char* name;
    int height;
    bool cameraAtBottom;
    int wantTop;     // of the picture
    int wantBottom;  // top + 4 x height
  };
  const Case cases[] = {
      {"36 high: centred", 36, false, 80 - 72, 80 + 72},
      {"36 high: centred whatever the camera", 36, true, 80 - 72, 80 + 72},
      {"37 high, camera at the top", 37, false, 8, 8 + 148},
      {"37 high, camera at the bottom", 37, true, 152 - 148, 152},
      {"60 high, camera at the bottom", 60, true, 152 - 240, 152},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetMap(20, c.height);
    if (c.cameraAtBottom) gMapScreenState.cameraY = gMapScreenState.cameraMaxY;
    Proc* proc = Holder();
    PlaceMinimap(proc);
    const MinimapProc* map = ProcUserArea<MinimapProc>(proc);
    EXPECT_EQ(map->left, 120 - 40);
    EXPECT_EQ(map->top, c.wantTop);
    EXPECT_EQ(map->top + 4 * c.height, c.wantBottom);
    // Scrolling a layer by minus the top moves its content down by the top. Both layers must get
    // the same value or the dots would slip off their terrain.
    EXPECT_EQ(GetBgScrollY(1), static_cast<uint16_t>(-c.wantTop));
    EXPECT_EQ(GetBgScrollY(0), static_cast<uint16_t>(-c.wantTop));
  }
}

TEST_F(MinimapTest, TheZoomEndsOnTheUnrotatedPictureAndShrinksToNothing) {
  struct Case {
    const char* name;
    int width, height;
  };
  const Case cases[] = {{"15 x 10", 15, 10}, {"30 x 20", 30, 20}, {"8 x 36", 8, 36}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetMap(c.width, c.height);
    Proc* proc = Holder();
    MinimapProc* map = ProcUserArea<MinimapProc>(proc);
    // Half the picture's size in pixels: 4 pixels per tile, halved.
    map->halfWidth = static_cast<int16_t>(2 * c.width);
    map->halfHeight = static_cast<int16_t>(2 * c.height);
    SetupMinimapWindow(proc);
    proc->routine = ZoomInMinimap;
    int frames = 0;
    // The zoom clears proc->routine when it is done, which ends the loop; the limit of 100 keeps a
    // zoom that does not finish from hanging the test.
    while (proc->routine && frames < 100) {
      ZoomInMinimap(proc);
      ++frames;
    }
    EXPECT_EQ(frames, 17);
    EXPECT_EQ(gDisplayRegisterShadow.blendBrightness, 4);
    // Fetched after the zoom, because the building and the finished table change places and an
    // earlier pointer could lead to the wrong one.
    const WindowLineSpan* lines = gMinimapWindowLines.finished;
    const int w = 2 * c.width;
    const int h = 2 * c.height;
    for (int line = 0; line < kScanlineLines; ++line) {
      SCOPED_TRACE("line " + std::to_string(line));
      if (line < 80 - h || line >= 80 + h) {
        // A right bound below the left one marks a line on which the window shows nothing.
        EXPECT_LT(lines[line].right, lines[line].left);  // empty
      } else {
        EXPECT_EQ(lines[line].left, 120 - w);
        EXPECT_EQ(lines[line].right, 120 + w);
        EXPECT_EQ(lines[line].left + lines[line].right, 240);
      }
    }

    // Has to come before the first zoom-out step, which then runs for 17 frames like the way in
    // and ends with every line empty.
    BeginMinimapZoomOut(proc);
    proc->routine = ZoomOutMinimap;
    frames = 0;
    while (proc->routine && frames < 100) {
      ZoomOutMinimap(proc);
      ++frames;
    }
    EXPECT_EQ(frames, 17);
    EXPECT_EQ(gDisplayRegisterShadow.blendBrightness, 0);
    for (int line = 0; line < kScanlineLines; ++line) {
      EXPECT_LT(gMinimapWindowLines.finished[line].right, gMinimapWindowLines.finished[line].left) << line;
    }
  }
}

TEST_F(MinimapTest, TheHookWritesTheNextLinesBoundsAndTakesTheFinishedTableAfterTheLastLine) {
  Proc* proc = Holder();
  SetupMinimapWindow(proc);
  gMinimapWindowLines.inUse[5] = {10, 50};
  gMinimapWindowLines.building[0] = {20, 30};
  std::swap(gMinimapWindowLines.building, gMinimapWindowLines.finished);
  Reg16(kRegLineCounter) = 4;
  MinimapHBlankHook();
  EXPECT_EQ(Reg16(kRegWindowH), 10 << 8 | 50);
  Reg16(kRegLineCounter) = 160;
  MinimapHBlankHook();
  EXPECT_EQ(gMinimapWindowLines.inUse, gMinimapWindowLines.finished);
  EXPECT_EQ(Reg16(kRegWindowH), 20 << 8 | 30);
}

// Adds a map larger than the screen and a proc whose routine is UpdateMinimap, so the camera has
// room to move in both directions.
class MinimapCameraTest : public MinimapTest {
 protected:
  void SetUp() override {
    MinimapTest::SetUp();
    SetMap(40, 30);  // camera maxima 400 and 320
    proc_ = Holder();
    proc_->routine = UpdateMinimap;
  }
  // One interactive frame with these keys held.
  void Frame(uint16_t held = 0) {
    // Feeding the keys comes first because the update reads them; the update is called directly,
    // without the proc tree.
    FeedKeyState(gKeyState, held);
    ResetSpriteLists();
    UpdateMinimap(proc_);
  }
  static std::string Camera() {
    return std::to_string(gMapScreenState.cameraX) + "," + std::to_string(gMapScreenState.cameraY);
  }
  Proc* proc_ = nullptr;
};

// A tile is crossed in two steps of 8 pixels. Keys are read when the camera stands on a multiple
// of 16, so the Left held in the fifth frame is ignored while the downward step finishes.
TEST_F(MinimapCameraTest, TheCameraTakesANewStepOnlyOnTheGrid) {
  std::string trail;
  const uint16_t frames[] = {kKeyRight, 0, 0, kKeyDown | kKeyUp, kKeyLeft, kKeyLeft | kKeyRight, 0};
  for (uint16_t held : frames) {
    Frame(held);
    trail += Camera() + " ";
  }
  // Released mid-tile, the step still completes; down wins over up and
  // right over left.
  EXPECT_EQ(trail, "8,0 16,0 16,0 16,8 16,16 24,16 32,16 ");
  EXPECT_EQ(ProcUserArea<MinimapProc>(proc_)->cameraMoved, 1);
}

TEST_F(MinimapCameraTest, TheCameraStopsAtTheMapsEdges) {
  Frame(kKeyLeft | kKeyUp);
  EXPECT_EQ(Camera(), "0,0");
  gMapScreenState.cameraX = gMapScreenState.cameraMaxX;
  Frame(kKeyRight);
  EXPECT_EQ(Camera(), "400,0");
}

// The camera moves before the closing test: from 24 with step 8 it lands on 32 and B closes, while
// B with Right at 32 leaves for 40 and does not.
TEST_F(MinimapCameraTest, BOrStartClosesOnlyOnTheGrid) {
  struct Case {
    const char* name;
    int cameraX;
    int stepX;
    uint16_t press;
    bool closes;
  };
  const Case cases[] = {
      {"B on the grid", 32, 0, kKeyB, true},
      {"Start on the grid", 32, 0, kKeyStart, true},
      {"B between tiles, landing on the grid", 24, 8, kKeyB, true},
      {"B leaving the grid", 32, 8, kKeyB | kKeyRight, false},
      {"B still between tiles", 8, 0, kKeyB, false},
      {"A does not close", 32, 0, kKeyA, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A case that closed has cleared the routine, so it is set again before the next one.
    proc_->routine = UpdateMinimap;
    ProcUserArea<MinimapProc>(proc_)->stepX = c.stepX;
    gMapScreenState.cameraX = static_cast<int16_t>(c.cameraX);
    // A frame without keys makes the following key a new press even when the case before used the
    // same one.
    FeedKeyState(gKeyState, 0);
    Frame(c.press);
    EXPECT_EQ(proc_->routine == nullptr, c.closes);
  }
}

// Held, the effect bits say alpha blending with weights 8 and 8 on layer 1; released, they say
// darkening by 4 on layers 2 and 3. The frame after the release has to restore the targets as well
// as the effect.
TEST_F(MinimapCameraTest, HalfTransparentWhileLOrRIsHeld) {
  Frame(kKeyL);
  EXPECT_EQ(gDisplayRegisterShadow.blendControl & 0xC0, 1 << 6);
  EXPECT_EQ(gDisplayRegisterShadow.blendAlpha[0], 8);
  EXPECT_EQ(gDisplayRegisterShadow.blendAlpha[1], 8);
  EXPECT_EQ(gDisplayRegisterShadow.blendControl & 0x3F, 0x02);  // BG1 first
  Frame(kKeyR);
  EXPECT_EQ(gDisplayRegisterShadow.blendControl & 0xC0, 1 << 6);
  Frame();
  EXPECT_EQ(gDisplayRegisterShadow.blendControl & 0xC0, 3 << 6);
  EXPECT_EQ(gDisplayRegisterShadow.blendBrightness, 4);
  EXPECT_EQ(gDisplayRegisterShadow.blendControl & 0x3F, 0x0C);  // BG2 and BG3 first
}

// The view is 15 x 10 tiles, so its centre is the camera's tile plus 7 and 5: a camera at 32, 0
// gives 9, 5. Pressing against the edge counts as moving although the camera stays where it is.
TEST_F(MinimapCameraTest, ClosingPutsTheCursorAtTheViewsCentreWhenTheCameraMoved) {
  struct Case {
    const char* name;
    std::vector<uint16_t> frames;
    int wantX, wantY;
  };
  const Case cases[] = {
      {"never moved", {0, 0}, 3, 4},
      {"moved right two tiles", {kKeyRight, 0, kKeyRight, 0}, 2 + 7, 5},
      {"moved and came back", {kKeyRight, 0, kKeyLeft, 0}, 7, 5},
      {"pushed against the edge", {kKeyUp}, 7, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gMapScreenState.cameraX = gMapScreenState.cameraY = 0;
    *ProcUserArea<MinimapProc>(proc_) = MinimapProc{};
    SetCursorTile(3, 4);
    // A key frame followed by an empty one completes a whole tile, so the camera is back on the
    // grid before closing.
    for (uint16_t held : c.frames) Frame(held);
    CloseMinimap(proc_);
    EXPECT_EQ(gMapScreenState.cursorX, c.wantX);
    EXPECT_EQ(gMapScreenState.cursorY, c.wantY);
  }
}

// Tiles are handed out from 1 in reading order, terrain first and then the dots if the block has
// units. This gives 1, then 2 and 3, then 4 and 5, and 6 for the first block of the second row.
TEST_F(MinimapTest, ABlockTakesOneTileAndASecondForItsUnitDots) {
  // A 6 x 3 map: blocks (0, 0) without units, (1, 0) with a player unit at
  // its bottom-left and an enemy at its top-right, (2, 0) with an other-army
  // unit; the bottom row's blocks hang off the map.
  SetMap(6, 3);
  uint8_t** t = gBattleMapGrids.TerrainMap;
  t[0][0] = 31;  // piece 14
  t[1][1] = 37;  // piece 26
  uint8_t** u = gBattleMapGrids.UnitMap;
  // The three values stand for three armies and get different dots: 0x01 piece 29, 0x81 piece 30
  // and 0x41 piece 31.
  u[1][2] = 0x01;
  u[0][3] = 0x81;
  u[0][4] = 0x41;
  // Filled with ones so that a 0 in the dot layer proves the entry was written for a block without
  // units.
  std::memset(BgMapBuffer(0), 0xFF, kBgMapEntries * 2);
  RenderMinimap(0, -1);
  const uint16_t* dots = BgMapBuffer(0);
  const uint16_t* terrain = BgMapBuffer(1);
  struct Block {
    const char* name;
    int bx, by;
    int terrainTile, dotTile;  // 0: none
    std::vector<int> terrainPieces, dotPieces;
  };
  const Block blocks[] = {
      {"no units", 0, 0, 1, 0, {14, 1, 1, 26}, {}},
      {"two units", 1, 0, 2, 3, {1, 1, 1, 1}, {0, 30, 29, 0}},
      {"one unit", 2, 0, 4, 5, {1, 1, 1, 1}, {31, 0, 0, 0}},
      {"half off the map", 0, 1, 6, 0, {1, 1, 0, 0}, {}},
  };
  for (const Block& b : blocks) {
    SCOPED_TRACE(b.name);
    const int entry = b.by * 32 + b.bx;
    EXPECT_EQ(terrain[entry], (3 << 12) + b.terrainTile);
    EXPECT_EQ(PiecesOf(b.terrainTile), b.terrainPieces);
    if (b.dotTile) {
      EXPECT_EQ(dots[entry], (4 << 12) + b.dotTile);
      EXPECT_EQ(PiecesOf(b.dotTile), b.dotPieces);
    } else {
      EXPECT_EQ(dots[entry], 0);
    }
  }
}

// 32 x 32 blocks with two tiles each make 2048, but the space holds 768. Blocks that no longer fit
// must share the last tile, 767, kept blank, and have no dots.
TEST_F(MinimapTest, TheLargestMapStaysWithinTheLayersCharacterSpace) {
  // 64 x 64 with a unit on every tile would need 2048 tiles.
  SetMap(64, 64);
  for (int y = 0; y < 64; ++y) {
    // The value starts at 1, so no tile is without a unit.
    for (int x = 0; x < 64; ++x) gBattleMapGrids.UnitMap[y][x] = static_cast<uint8_t>(1 + (x + y) % 0xC0);
  }
  const int limit = MinimapTileLimit();
  ASSERT_EQ(limit, 0x6000 / 32);  // the first map buffer begins there
  const int blank = limit - 1;
  // Filled beforehand so that the zeros expected at the end show the render cleared it.
  std::memset(Tile(blank), 0x77, 32);
  // A copy of the 2048 bytes after the limit, compared at the end to catch tiles written past the
  // space.
  std::vector<uint8_t> pastTheSpace(Tile(limit), Tile(limit) + 2048);
  RenderMinimap(0, -1);
  const uint16_t* dots = BgMapBuffer(0);
  const uint16_t* terrain = BgMapBuffer(1);
  int highest = 0;
  int blankBlocks = 0;
  for (int entry = 0; entry < 32 * 32; ++entry) {
    SCOPED_TRACE("block " + std::to_string(entry));
    // The low ten bits of a map entry are the tile number; the palette sits above them.
    const int tile = terrain[entry] & 0x3FF;
    highest = std::max({highest, tile, dots[entry] & 0x3FF});
    if (tile == blank) {
      ++blankBlocks;
      EXPECT_EQ(dots[entry], 0);
    }
  }
  // Tile numbers may reach the shared blank tile but not go beyond it.
  EXPECT_EQ(highest, blank);
  EXPECT_GT(blankBlocks, 0);
  // The first block still has its dots; the shared tile is blank.
  EXPECT_EQ(dots[0], (4 << 12) + 2);
  EXPECT_EQ(std::vector<uint8_t>(Tile(blank), Tile(blank) + 32), std::vector<uint8_t>(32, 0));
  EXPECT_EQ(std::vector<uint8_t>(Tile(limit), Tile(limit) + 2048), pastTheSpace);
}

// A map past the layers' character space says so once, however often it is
// drawn; one within it says nothing.
TEST_F(MinimapTest, AMapPastTheCharacterSpaceIsReportedOnce) {
  struct Case {
    const char* name;
    int size;
    int reports;
  };
  // 15 x 15 makes 8 x 8 blocks, at most 128 tiles, well within the 768.
  const Case cases[] = {{"15 x 15 full of units", 15, 0}, {"64 x 64 full of units", 64, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    SetMap(c.size, c.size);
    for (int y = 0; y < c.size; ++y) {
      for (int x = 0; x < c.size; ++x)
        gBattleMapGrids.UnitMap[y][x] = static_cast<uint8_t>(1 + (x + y) % 0xC0);
    }
    // Opened after the set-up, so the log holds just what the two draws write.
    StderrCapture capture;
    RenderMinimap(0, -1);
    RenderMinimap(0, -1);
    const std::string log = capture.Take();
    int reports = 0;
    for (size_t at = log.find("minimap:"); at != std::string::npos; at = log.find("minimap:", at + 1))
      ++reports;
    EXPECT_EQ(reports, c.reports) << log;
  }
}

// Every frame the unit palette (background palette 4) takes the flash
// variant the frame counter picks, each channel of colours 1 to 15 raised by
// 3 per step and held at 31; the view frame's grey pulses with the counter.
TEST_F(MinimapCameraTest, UnitDotsFlashAndTheViewFramePulsesWithTheFrameCounter) {
  uint16_t* units = &gPaletteBuffer[4 * 16];
  for (int color = 0; color < 16; ++color) {
    const int v = 2 * color;  // 0..30 in each channel
    // The same value in red, green and blue, five bits each, so one number checks all three
    // channels.
    units[color] = static_cast<uint16_t>(v | v << 5 | v << 10);
  }
  // Has to follow the filling of the palette, since the flash variants are worked out from the
  // colours found there.
  BuildMinimapFlashPalettes(proc_);
  struct Case {
    uint32_t frame;
    int step;   // flash variant: 3 x step added
    int pulse;  // the frame's grey is 16 + pulse
  };
  // The pulse rises with the counter for 16 frames and falls for 16: frame 13 gives 13, frame 20
  // gives 31 - 20 = 11, and frame 60, which is 28 in its round, gives 3.
  const Case cases[] = {
      {0, 0, 0},  {4, 4, 4},  {8, 7, 8},  {13, 6, 13}, {20, 4, 11},
      {31, 2, 0}, {60, 0, 3}, {64, 0, 0}, {72, 7, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("frame " + std::to_string(c.frame));
    WritePlayFrameCounter(c.frame);
    Frame();
    for (int color = 0; color < 16; ++color) {
      // At step 7, 21 is added: colour 3 goes from 6 to 27, colour 15 from 30 to 51 and is held at
      // 31. Colour 0 stays 0.
      const int v = color == 0 ? 0 : std::min(31, 2 * color + 3 * c.step);
      EXPECT_EQ(units[color], v | v << 5 | v << 10) << "colour " << color;
    }
    const int grey = 16 + c.pulse;
    // Entries from 256 on are the sprite palettes, so this is colour 14 of the first one.
    EXPECT_EQ(gPaletteBuffer[256 + 14], grey | grey << 5 | grey << 10);
  }
}

}  // namespace
