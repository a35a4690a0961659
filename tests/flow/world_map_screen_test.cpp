// The world map's background screen: the picture streamed into the video
// window as the camera moves, the camera glides and the node icons.
#include "flow/world_map_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <random>
#include <vector>

#include "data/world_map_tables.h"
#include "engine/core/curves.h"
#include "engine/core/proc.h"
#include "engine/display/anim_sprite.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "flow/world_map.h"
#include "port/core/memory_map.h"
#include "tests/harness/ui/interface_test_support.h"
#include "tests/harness/world_map_rom.h"

// Jobs are compared byte by byte, so every field counts. Both operators stand outside the unnamed
// namespace: argument-dependent lookup for a type of the global namespace would not find them in
// there when std::vector compares jobs or the test library prints them.
bool operator==(const WorldMapTileCopyJob& a, const WorldMapTileCopyJob& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// The int{...} conversions make the one-byte fields print as numbers; streamed as they are, they
// would come out as characters.
std::ostream& operator<<(std::ostream& out, const WorldMapTileCopyJob& job) {
  return out << "{source " << int{job.sourceColumn} << ", " << int{job.sourceRow} << "; window "
             << int{job.windowColumn} << ", " << int{job.windowRow} << "; " << int{job.width} << " x "
             << int{job.rows} << "}";
}

namespace {

using Jobs = std::vector<WorldMapTileCopyJob>;

// Takes the place in the picture, then the place in the window, then the size, in tiles. The
// window place is not wrapped to 32 here: column 33 is written as 33.
WorldMapTileCopyJob Job(int sourceColumn, int sourceRow, int windowColumn, int windowRow, int width,
                        int rows) {
  return {static_cast<int8_t>(sourceColumn),  static_cast<int8_t>(sourceRow),
          static_cast<uint8_t>(windowColumn), static_cast<uint8_t>(windowRow),
          static_cast<int8_t>(width),         static_cast<int8_t>(rows)};
}

class WorldMapScreenTest : public InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    // The world map state is global, so it is cleared to keep one test's camera, nodes and routes
    // out of the next.
    std::memset(&GetWorldMapState(), 0, sizeof(WorldMapState));
    PutWorldMapPicture(rom);
    rom.Install();
  }

  void Start() { screen = StartGmapScreen(5); }
  // A frame of the screen, then its vertical blank.
  void Frame() {
    // Last frame's sprites are dropped first, so that QueuedInLayer counts only what this frame
    // queues.
    ResetSpriteLists();
    // Tree 5 must run before tree 0: the screen queues its tile copies in the first, and the
    // copier carries them out and empties the queue in the second.
    RunTree(5);
    RunTree(0);
  }
  static void SetCamera(int x, int y) {
    GetWorldMapState().cameraX = static_cast<int16_t>(x);
    GetWorldMapState().cameraY = static_cast<int16_t>(y);
  }
  // Reads the copier's jobs still waiting. To see those of a camera move, call it after tree 5 and
  // before tree 0, as a whole Frame() leaves the queue empty.
  Jobs Queued() const {
    const WorldMapScreenCopier* copier =
        ProcUserArea<WorldMapScreenCopier>(WorldMapScreenOf(screen)->copyProc);
    return Jobs(copier->jobs, copier->jobs + copier->count);
  }

  // Every window tile the camera shows holds its picture tile, and its map
  // cell the tile's palette bank. Returns the number of wrong tiles.
  static int WrongVisibleTiles(int cameraX, int cameraY) {
    const int tx = cameraX / 8;
    const int ty = cameraY / 8;
    // A screen is 30 by 20 tiles, and a camera inside a tile shows part of one more. Camera x 20
    // gives tx 2 and 31 columns, 2 to 32.
    const int columns = cameraX % 8 ? 31 : 30;
    const int rows = cameraY % 8 ? 21 : 20;
    const uint8_t* window = ConsoleAddress<const uint8_t>(kWorldMapWindowAddress);
    const uint16_t* map = BgMapBuffer(kWorldMapScreenBg);
    int wrong = 0;
    for (int y = ty; y < ty + rows && y < kWorldPictureRows; ++y) {
      for (int x = tx; x < tx + columns && x < kWorldPictureColumns; ++x) {
        // The window holds 32 by 32 tiles and wraps on both axes, so picture tile (33, 23) lies in
        // slot 23 * 32 + 1 = 737.
        const int slot = (y % 32) * 32 + x % 32;
        const std::vector<uint8_t> tile = WorldPictureTile(x, y);
        const bool tileRight = std::memcmp(window + slot * kWorldTileBytes, tile.data(), tile.size()) == 0;
        // The shift binds before the or: the palette bank goes into bits 12 and up, and the slot
        // itself is the tile number.
        const bool cellRight =
            map[slot] == (slot | (kWorldPictureFirstBank + WorldPicturePaletteEntry(x, y)) << 12);
        if (!tileRight || !cellRight) ++wrong;
      }
    }
    return wrong;
  }

  RomBuilder rom;
  Proc* screen = nullptr;
};

// The camera is the point less half a screen, (120, 80), held within 0 to 240 and 0 to 160. Point
// (300, 200) gives (180, 120), while (400, 300) would give (280, 220) and is held at (240, 160).
TEST_F(WorldMapScreenTest, CenteringTheCameraKeepsItOnThePicture) {
  struct Case {
    int x, y, cameraX, cameraY;
  };
  const Case cases[] = {
      {100, 50, 0, 0}, {400, 300, 240, 160}, {300, 200, 180, 120}, {120, 80, 0, 0}, {360, 240, 240, 160},
  };
  for (const Case& c : cases) {
    int x = -1;
    int y = -1;
    CenterCameraOnWorldPoint(c.x, c.y, &x, &y);
    EXPECT_EQ(x, c.cameraX) << c.x;
    EXPECT_EQ(y, c.cameraY) << c.y;
  }
}

TEST_F(WorldMapScreenTest, TheStartShowsThePictureAtTheOriginAndTakesItsPalette) {
  Start();
  Frame();
  EXPECT_EQ(WrongVisibleTiles(0, 0), 0);
  // The three samples fall in different palette banks: 0 in the first, 17 in the second and 63 in
  // the fourth.
  for (const int i : {0, 17, 63})
    EXPECT_EQ(gPaletteBuffer[16 * kWorldPictureFirstBank + i], WorldPictureColor(i));
  EXPECT_EQ(GetBgScrollWord(kWorldMapScreenBg), 0);
  EXPECT_TRUE(Queued().empty());
}

// A move of one tile queues just the new edge, and a move of two tiles or more on an axis the
// whole 32 by 22 window. From x 16 to 24 the first column becomes 3, so the new one is 3 + 30 =
// 33. A job is split where it would cross window column 32: the row from column 2 to 32 becomes 30
// tiles and 1.
TEST_F(WorldMapScreenTest, ACameraMoveQueuesTheTilesThatComeIntoView) {
  struct Case {
    const char* name;
    int fromX, fromY, toX, toY;
    Jobs jobs;
  };
  const Case cases[] = {
      {"no move", 16, 16, 16, 16, {}},
      {"a pixel within the tile", 16, 16, 23, 17, {}},
      {"one tile right", 16, 16, 24, 16, {Job(33, 2, 33, 2, 1, 21)}},
      {"one tile left", 24, 16, 16, 16, {Job(2, 2, 2, 2, 1, 21)}},
      {"one tile down", 16, 16, 16, 24, {Job(2, 23, 2, 23, 30, 1), Job(32, 23, 32, 23, 1, 1)}},
      {"one tile up", 16, 24, 16, 16, {Job(2, 2, 2, 2, 30, 1), Job(32, 2, 32, 2, 1, 1)}},
      {"one tile down at column 0", 0, 16, 0, 24, {Job(0, 23, 0, 23, 31, 1)}},
      {"one tile on both axes",
       16,
       16,
       24,
       24,
       {Job(33, 3, 33, 3, 1, 21), Job(3, 23, 3, 23, 29, 1), Job(32, 23, 32, 23, 2, 1)}},
      {"two tiles right: the whole window",
       16,
       16,
       32,
       16,
       {Job(4, 2, 4, 2, 28, 22), Job(32, 2, 32, 2, 4, 22)}},
      {"two tiles up: the whole window", 0, 40, 0, 24, {Job(0, 3, 0, 3, 32, 22)}},
      {"onto column 30 the new column is taken mod 60", 232, 0, 240, 0, {Job(0, 0, 60, 0, 1, 21)}},
      {"off column 30", 240, 0, 232, 0, {Job(29, 0, 29, 0, 1, 21)}},
      {"onto row 20 the new row is taken mod 40", 0, 152, 0, 160, {Job(0, 0, 0, 40, 31, 1)}},
      {"a column at row 20 stops at the picture's end", 0, 160, 8, 160, {Job(31, 20, 31, 20, 1, 20)}},
      {"past column 30 the camera stays", 240, 0, 300, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh process system and a new screen, so no copier or camera of the case
    // before takes part.
    ProcSystemInit();
    Start();
    SetCamera(c.fromX, c.fromY);
    // This whole frame brings the window to the starting camera and empties the queue, so the jobs
    // read below come from the second move alone.
    Frame();
    SetCamera(c.toX, c.toY);
    // Only tree 5 runs here, which leaves the jobs in the queue to be compared before tree 0
    // copies them.
    RunTree(5);
    EXPECT_EQ(Queued(), c.jobs);
    RunTree(0);
    EXPECT_TRUE(Queued().empty()) << "copied in the vertical blank";
    // The screen's own camera is used, not the requested one: in the last case x 300 is asked for
    // and the screen stays at 240.
    EXPECT_EQ(WrongVisibleTiles(WorldMapScreenOf(screen)->cameraX, WorldMapScreenOf(screen)->cameraY), 0);
    EXPECT_EQ(GetBgScrollWord(kWorldMapScreenBg), WorldMapScreenOf(screen)->cameraX);
    EXPECT_EQ(GetBgScrollY(kWorldMapScreenBg), c.toY);
  }
}

TEST_F(WorldMapScreenTest, ARandomCameraWalkAlwaysShowsThePicture) {
  Start();
  Frame();
  // The fixed seed gives the same walk on each run, so a failing step can be repeated.
  std::mt19937 random(45);
  int x = 0;
  int y = 0;
  int wrongSteps = 0;
  // The walk stops after three wrong steps, as one bad copy can spoil many of the steps that
  // follow.
  for (int step = 0; step < 500 && wrongSteps < 3; ++step) {
    if (random() % 8 == 0) {  // a jump
      x = static_cast<int>(random() % (kWorldMapCameraMaxX + 1));
      y = static_cast<int>(random() % (kWorldMapCameraMaxY + 1));
    } else {
      // Each step moves by -9 to 9 pixels. That is enough to cross two tile borders, as from x 7
      // to 16, so the walk meets both edge copies and whole-window copies. The cast comes before
      // the subtraction because the generator's numbers are unsigned and would wrap below zero.
      x = std::clamp(x + static_cast<int>(random() % 19) - 9, 0, kWorldMapCameraMaxX);
      y = std::clamp(y + static_cast<int>(random() % 19) - 9, 0, kWorldMapCameraMaxY);
    }
    SetCamera(x, y);
    Frame();
    const int wrong = WrongVisibleTiles(x, y);
    if (wrong) ++wrongSteps;
    EXPECT_EQ(wrong, 0) << "step " << step << " at camera " << x << ", " << y;
  }
}

TEST_F(WorldMapScreenTest, RedrawRequestsCopyTheWindowRefillTheMapAndReloadThePalette) {
  Start();
  SetCamera(40, 24);
  Frame();
  // The window's 32 * 32 tiles of 32 bytes, the map and one color are spoiled behind the screen's
  // back. The camera then stays where it is, so only the redraw flags can bring them back.
  std::memset(ConsoleAddress<uint8_t>(kWorldMapWindowAddress), 0, 32 * 1024);
  FillBgMap(BgMapBuffer(kWorldMapScreenBg), 0);
  gPaletteBuffer[16 * kWorldPictureFirstBank] = 0;
  WorldMapScreenOf(screen)->redraw = kWorldMapRedrawMap | kWorldMapRedrawWindow | kWorldMapRedrawPalette;
  Frame();
  // The screen clears the requests once it has served them; otherwise it would redraw on every
  // frame.
  EXPECT_EQ(WorldMapScreenOf(screen)->redraw, 0);
  EXPECT_EQ(WrongVisibleTiles(40, 24), 0);
  EXPECT_EQ(gPaletteBuffer[16 * kWorldPictureFirstBank], WorldPictureColor(0));
}

TEST_F(WorldMapScreenTest, EndingTheScreenEndsItsCopier) {
  Start();
  // The copier is fetched before the screen ends, since it is reached through the screen's own
  // data.
  Proc* copier = WorldMapScreenOf(screen)->copyProc;
  EXPECT_EQ(ProcFindByScript(kGmapScreenVSyncScript), copier);
  ProcTerminate(screen);
  EXPECT_EQ(ProcFindByScript(kGmapScreenVSyncScript), nullptr);
}

TEST_F(WorldMapScreenTest, AFullCopyQueueDropsTheJobAndSaysSoOnce) {
  Start();
  Proc* copier = WorldMapScreenOf(screen)->copyProc;
  StderrCapture log;
  // No frame runs in this test, so nothing empties the queue and it fills to its capacity.
  for (int i = 0; i < kWorldMapTileCopyJobCapacity; ++i)
    EXPECT_TRUE(QueueWorldMapTileCopy(copier, Job(i, 0, i, 0, 1, 1)));
  EXPECT_FALSE(QueueWorldMapTileCopy(copier, Job(9, 0, 9, 0, 1, 1)));
  EXPECT_FALSE(QueueWorldMapTileCopy(copier, Job(10, 0, 10, 0, 1, 1)));
  EXPECT_EQ(Queued().size(), static_cast<size_t>(kWorldMapTileCopyJobCapacity));
  const std::string text = log.Take();
  EXPECT_NE(text.find("copy queue is full"), std::string::npos) << text;
  // The first and the last match are the same place, so two refused jobs left a single message.
  EXPECT_EQ(text.find("copy queue is full"), text.rfind("copy queue is full")) << "once";
}

TEST_F(WorldMapScreenTest, ACameraFarBelowThePictureReadsNothingPastIt) {
  // Rows are taken as they come; tiles past the picture are not in the ROM
  // image and are left out, and the palette map is read mod 40. The route
  // layer and the icons follow the same camera.
  Start();
  StartWorldMapNodeIcons(5, 0, 3, 10, screen);
  // All routes are opened and all nodes shown, so that the route layer and the icons have
  // everything to draw at these cameras.
  for (int route = 0; route < kWorldMapRouteCount; ++route) GetWorldMapState().openRoutes[route] = route;
  GetWorldMapState().openRouteCount = kWorldMapRouteCount;
  std::memset(GetWorldMapState().nodeStates, kWorldMapNodeShown, kWorldMapNodeCount);
  Frame();
  StderrCapture log;
  // Camera y 300 starts at row 37 of 40, and 164 at row 20 with a partial 21st row, already one
  // past the end. The return to 0 must then show the whole picture again.
  for (const int y : {300, 164, 300, 0}) {
    SetCamera(120, y);
    Frame();
  }
  EXPECT_EQ(WrongVisibleTiles(120, 0), 0);
}

// --- Camera glides.

class WorldMapScrollTest : public WorldMapScreenTest {
 protected:
  // The glide runs in tree 3 and writes the camera into the world map state, so these tests need
  // no screen.
  static void Step() { ProcRunTree(gProcTreeRoots[3]); }
  static int CameraX() { return GetWorldMapState().cameraX; }
  static int CameraY() { return GetWorldMapState().cameraY; }
  static void ExpectEndedOn(int x, int y) {
    EXPECT_EQ(CameraX(), x);
    EXPECT_EQ(CameraY(), y);
    EXPECT_FALSE(IsWorldMapScrollRunning());
    EXPECT_EQ(FindGmapScrollManage(), nullptr);
  }
};

// The glide takes its delay and then its duration: 3 steps at the start point, 9 eased ones, and a
// tenth that lands exactly on the target and ends the process.
TEST_F(WorldMapScrollTest, AGlideWaitsItsDelayThenEasesInAndOutToItsTarget) {
  // A camera away from the start point shows that starting the glide moves it at once, even with a
  // delay to come.
  SetCamera(5, 5);
  StartWorldMapScroll(0, 0, 100, 60, 10, 3);
  EXPECT_EQ(CameraX(), 0) << "the camera starts at the start at once";
  EXPECT_TRUE(IsWorldMapScrollRunning());
  EXPECT_NE(FindGmapScrollManage(), nullptr);
  for (int frame = 0; frame < 3; ++frame) {
    Step();
    EXPECT_EQ(CameraX(), 0) << "delay frame " << frame;
  }
  for (int elapsed = 1; elapsed < 10; ++elapsed) {
    Step();
    // Times and the eased fraction are in 4096ths. A fraction of 2048 puts x at 100 * 2048 / 4096
    // = 50, and the division drops any remainder.
    const int f = PowerEaseInOut12(elapsed * 4096, 10 * 4096, 1);
    EXPECT_EQ(CameraX(), 100 * f / 4096) << elapsed;
    EXPECT_EQ(CameraY(), 60 * f / 4096) << elapsed;
  }
  Step();
  ExpectEndedOn(100, 60);
}

TEST_F(WorldMapScrollTest, HalfWayTheGlideIsHalfWay) {
  StartWorldMapScroll(0, 0, 100, 60, 10, 0);
  for (int frame = 0; frame < 5; ++frame) Step();
  EXPECT_EQ(CameraX(), 50);
  EXPECT_EQ(CameraY(), 30);
}

TEST_F(WorldMapScrollTest, EndingAGlideEarlyPutsTheCameraOnItsTarget) {
  StartWorldMapScroll(10, 20, 200, 150, 40, 0);
  for (int frame = 0; frame < 7; ++frame) Step();
  // Makes sure the glide is still under way after 7 of its 40 frames, so that the end below really
  // cuts it short.
  EXPECT_NE(CameraX(), 200);
  EndWorldMapScroll();
  ExpectEndedOn(200, 150);
}

TEST_F(WorldMapScrollTest, NegativeStartsTakeTheCameraAndANegativeTargetXTheStartX) {
  SetCamera(30, 40);
  // Only the start x is negative, yet both start coordinates come from the camera: the given start
  // y of 0 gives way to 40. A negative target x keeps x at the start's 30, while the target y
  // stays as given.
  StartWorldMapScroll(-1, 0, -1, 100, 8, 0);
  const WorldMapScroll* scroll = ProcUserArea<WorldMapScroll>(FindGmapScrollManage());
  EXPECT_EQ(scroll->fromX, 30);
  EXPECT_EQ(scroll->fromY, 40);
  EXPECT_EQ(scroll->toX, 30);
  EXPECT_EQ(scroll->toY, 100);
  EXPECT_EQ(scroll->duration, 8 * 4096);
}

// --- Node icons.

class WorldMapNodeIconsTest : public WorldMapScreenTest {
 protected:
  // Without a screen the icons follow the camera in the world map state as it is, even off the
  // picture, which the edge cases below rely on.
  void StartIcons() { icons = StartWorldMapNodeIcons(5, 0, 3, 10, nullptr); }
  WorldMapNodeIcons* Icons() const { return ProcUserArea<WorldMapNodeIcons>(icons); }
  Proc* icons = nullptr;
};

// An icon is queued while its corner lies from -32 up to but not including 272 across and 192
// down. Node 0's corner is (144, 80): camera x 176 puts it at -32, drawn, and 177 at -33, not
// drawn; camera x -127 puts it at 271, drawn, and -128 at 272, not drawn.
TEST_F(WorldMapNodeIconsTest, IconsFartherThan32PixelsOutsideTheScreenAreNotQueued) {
  // Node 0 stands at (152, 88) with a 16 by 16 icon anchored at (8, 8); node
  // 15 at (72, 232) with an 8 by 8 one anchored at (4, 4).
  struct Case {
    int node, cameraX, cameraY;
    bool drawn;
  };
  const Case cases[] = {
      {0, 176, 0, true},   {0, 177, 0, false},  {0, 0, 112, true},    {0, 0, 113, false},
      {0, -127, 0, true},  {0, -128, 0, false}, {15, 0, 37, true},    {15, 0, 36, false},
      {15, 0, -39, false}, {15, 0, 160, true},  {0, 100, -111, true}, {0, 100, -112, false},
  };
  StartIcons();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "node " << c.node << " camera " << c.cameraX << ", " << c.cameraY);
    // All other nodes are hidden, so a queued sprite can only be the case's own.
    std::memset(GetWorldMapState().nodeStates, 0, kWorldMapNodeCount);
    GetWorldMapState().nodeStates[c.node] = kWorldMapNodeShown;
    SetCamera(c.cameraX, c.cameraY);
    Frame();
    const std::vector<QueuedSprite> queued = QueuedInLayer(kWorldMapIconLayer);
    ASSERT_EQ(queued.size(), c.drawn ? 1u : 0u);
    if (!c.drawn) continue;
    const WorldMapNodeDef* node = GetWorldMapNodeDef(c.node);
    const WorldMapNodeIconDef* icon = GetWorldMapNodeIcon(c.node, false);
    // Sprite places are kept in 9 bits across and 8 down, so a corner at -32 is queued as x 480 or
    // y 224.
    EXPECT_EQ(queued[0].x, (node->x - icon->anchorX - c.cameraX) & 0x1FF);
    EXPECT_EQ(queued[0].y, (node->y - icon->anchorY - c.cameraY) & 0xFF);
    EXPECT_EQ(queued[0].list, icon->sprite);
    // The 3 is the palette given to StartIcons, placed in bits 12 and up, and 0x800 is priority 2
    // in bits 10 and 11.
    EXPECT_EQ(queued[0].tileBase, icon->tileOffset + 3 * 4096 + 0x800);
  }
}

TEST_F(WorldMapNodeIconsTest, OnlyShownNodesAreDrawnTranslucentOnesWithTheBlendBit) {
  StartIcons();
  WorldMapState& state = GetWorldMapState();
  state.nodeStates[2] = kWorldMapNodeShown;
  state.nodeStates[3] = kWorldMapNodeShown | kWorldMapNodeMarked;
  // Marked but not shown, so this node must not be queued.
  state.nodeStates[4] = kWorldMapNodeMarked;
  Icons()->translucentNodes = 1u << 3;
  Frame();
  const std::vector<QueuedSprite> queued = QueuedInLayer(kWorldMapIconLayer);
  ASSERT_EQ(queued.size(), 2u);
  // Sprites are queued in node order: the first is node 2 and the second node 3, whose bit is set
  // in the translucent mask. Bit 0x400 beside y selects the sprite's blend mode.
  EXPECT_EQ(queued[0].y & 0x400, 0);
  EXPECT_EQ(queued[1].y & 0x400, 0x400);
  StopWorldMapNodeIconsDrawing(icons);
  Frame();
  EXPECT_TRUE(QueuedInLayer(kWorldMapIconLayer).empty());
  StartWorldMapNodeIconsDrawing(icons);
  Frame();
  EXPECT_EQ(QueuedInLayer(kWorldMapIconLayer).size(), 2u);
}

TEST_F(WorldMapNodeIconsTest, TheMarkerCommandsMoveTheMarker) {
  StartIcons();
  EXPECT_EQ(Icons()->flags & kNodeIconsDrawMarker, 0) << "off at the start";
  // The marked node changes even while the marker is not drawn; the second argument decides the
  // drawing.
  SetWorldMapNodeMarker(7, false);
  EXPECT_EQ(Icons()->markedNode, 7);
  EXPECT_EQ(Icons()->flags & kNodeIconsDrawMarker, 0);
  SetWorldMapNodeMarker(9, true);
  EXPECT_EQ(Icons()->markedNode, 9);
  EXPECT_EQ(Icons()->flags & kNodeIconsDrawMarker, kNodeIconsDrawMarker);
}

TEST_F(WorldMapNodeIconsTest, TheMarkerIsAnimatedOnItsNodesIconUntilTheIconsEnd) {
  // An animation of one frame, one sprite, looping.
  const std::vector<uint8_t> animation = {4, 0, 8, 0, 8, 0, 0, 0, 12, 0, 12, 0, 1,    0,
                                          0, 0, 0, 0, 0, 0, 4, 0, 0,  0, 0,  0, 0xFF, 0xFF};
  rom.PutBytes(kWorldMapMarkerAnimationAddress, animation);
  // The picture must be installed again with the animation in it before the icons start, because
  // they set up the marker's animation at their start.
  rom.Install();
  StartIcons();
  ASSERT_NE(Icons()->marker, nullptr);
  EXPECT_EQ(Icons()->marker->tileBase, 128 + 3 * 4096 + 0x800) << "tile 128, palette 3, priority 2";
  GetWorldMapState().nodeStates[0] = kWorldMapNodeShown | kWorldMapNodeMarked;
  Frame();
  EXPECT_TRUE(QueuedInLayer(kWorldMapMarkerLayer).empty()) << "off at the start";
  SetWorldMapNodeMarker(0, true);
  // Bit 0 stands for node 0, and the marker must take on its node's translucency.
  Icons()->translucentNodes = 1;
  // Node 0 at (152, 88): a 16 by 16 icon anchored at (8, 8), its marker at
  // (10, 2) from the icon's corner.
  struct Case {
    int cameraX, cameraY;
    bool drawn;
  };
  // The marker has its own limits, the same as an icon's but measured from its own corner, (144 +
  // 10, 80 + 2) = (154, 82). Camera y 114 puts it at -32, drawn, and 115 at -33, not drawn; camera
  // x -117 puts it at 271, drawn, and -118 at 272, not drawn.
  for (const Case& c : {Case{0, 0, true}, Case{0, 114, true}, Case{0, 115, false}, Case{186, 0, true},
                        Case{187, 0, false}, Case{-117, 0, true}, Case{-118, 0, false}}) {
    SCOPED_TRACE(testing::Message() << "camera " << c.cameraX << ", " << c.cameraY);
    SetCamera(c.cameraX, c.cameraY);
    Frame();
    const std::vector<QueuedSprite> queued = QueuedInLayer(kWorldMapMarkerLayer);
    ASSERT_EQ(queued.size(), c.drawn ? 1u : 0u);
    if (!c.drawn) continue;
    EXPECT_EQ(queued[0].x, (154 - c.cameraX) & 0x1FF);
    EXPECT_EQ(queued[0].y, ((82 - c.cameraY) & 0xFF) | 0x400) << "translucent with its node";
  }
  // The handle is kept before the icons end, as their process data must not be read afterwards.
  SpriteAnimHandle* marker = Icons()->marker;
  ProcTerminate(icons);
  EXPECT_EQ(marker->file, nullptr) << "freed";
}

TEST_F(WorldMapNodeIconsTest, IconsFollowTheScreensDrawingCamera) {
  Start();
  // With a screen given, the icons use the camera it draws with. The requested x of -50 is held at
  // 0, so the icon stands at x 144 over its place in the picture and not at 194.
  icons = StartWorldMapNodeIcons(5, 0, 3, 10, screen);
  GetWorldMapState().nodeStates[0] = kWorldMapNodeShown;
  SetCamera(-50, 20);  // the screen keeps its camera on the picture
  Frame();
  Frame();
  const std::vector<QueuedSprite> queued = QueuedInLayer(kWorldMapIconLayer);
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0].x, 152 - 8);
  EXPECT_EQ(queued[0].y, 88 - 8 - 20);
}

}  // namespace
