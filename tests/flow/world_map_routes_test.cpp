// The world map's roads: the route map drawn from the routes' line data,
// its window on background 2 following the camera, the fade-in of a newly
// opened route, and the picture's palette fade.
#include "flow/world_map_routes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/sound/music_player.h"
#include "flow/world_map.h"
#include "flow/world_map_screen.h"
#include "tests/harness/song_writer.h"
#include "tests/harness/ui/interface_test_support.h"
#include "tests/harness/world_map_rom.h"

namespace {

constexpr int kRevealSoundPlayer = 5;
// The shift binds first, so this is 0xE000 + 640 = 0xE280: tile 640 in palette 14.
constexpr uint16_t kRouteBase = 640 | 14 << 12;  // the world map's route tiles and palette
constexpr int kRouteBg = 2;
constexpr int kRevealBg = 1;

// Tests add their line data to `rom` first, then call Install, set the open routes and start the
// screen. Data put in after Install would not be in the installed image.
class WorldMapRoutesTest : public InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    std::memset(&GetWorldMapState(), 0, sizeof(WorldMapState));
    PutWorldMapPicture(rom);
    SongWriter songs(rom);
    songs.SetAllPlayers();
    // A track holding just an end command will do, because the tests ask only whether the player
    // was given a song.
    const TrackWriter track = TrackWriter().Command(song::kEnd);
    songs.SetSong(kRouteRevealSound, songs.AddSong({&track, 1}, 0), kRevealSoundPlayer);
  }
  void Install() {
    rom.Install();
    SoundInit();
  }

  // Replaces the list from its start and sets the count; older entries past the count stay in the
  // array. Nothing checks the capacity, so the caller must keep the list short enough.
  static void Open(std::initializer_list<int> routes) {
    WorldMapState& state = GetWorldMapState();
    state.openRouteCount = 0;
    for (const int route : routes) state.openRoutes[state.openRouteCount++] = static_cast<uint8_t>(route);
  }
  // The screen with its route layer, started and past its first frame.
  void StartScreen() {
    screen = StartGmapScreen(5);
    // The route layer belongs to the screen process, which hands over its pointer; Layer() works
    // only after this.
    routes = WorldMapScreenOf(screen)->routeProc;
    Frame();
    Frame();
  }
  // Steps three trees in a fixed order. The screen runs in tree 5; the palette fade tests step
  // tree 3 alone instead.
  void Frame() {
    ResetSpriteLists();
    RunTree(3);
    RunTree(5);
    RunTree(0);
  }
  WorldMapRouteLayer* Layer() const { return WorldMapRouteLayerOf(routes); }
  static void SetCamera(int x, int y) {
    GetWorldMapState().cameraX = static_cast<int16_t>(x);
    GetWorldMapState().cameraY = static_cast<int16_t>(y);
  }
  // The background map is 32 by 32 and wraps, so route map column 40, row 35 is found at column 8,
  // row 3, entry 104.
  static uint16_t Cell(int bg, int column, int row) { return BgMapBuffer(bg)[(row % 32) * 32 + column % 32]; }
  static bool Played() { return GetMusicPlayer(kRevealSoundPlayer)->song != 0; }
  static bool MapEmpty(int bg) {
    const uint16_t* map = BgMapBuffer(bg);
    return std::all_of(map, map + kBgMapEntries, [](uint16_t entry) { return entry == 0; });
  }

  // The non-zero entries of the route map, by index.
  static std::vector<std::pair<int, uint16_t>> RouteMapEntries() {
    std::vector<std::pair<int, uint16_t>> entries;
    // Zero counts as empty, and indexes come out in rising order, so expected lists must be sorted
    // by row and then column.
    for (int i = 0; i < kWorldMapRouteMapEntries; ++i) {
      if (WorldMapRouteMap()[i]) entries.emplace_back(i, WorldMapRouteMap()[i]);
    }
    return entries;
  }

  RomBuilder rom;
  Proc* screen = nullptr;
  Proc* routes = nullptr;
};

// Turns an entry of the line data into a map entry: 3 becomes 0xE283, tile 643 in palette 14.
uint16_t At(int entry) { return static_cast<uint16_t>(entry + kRouteBase); }
// With 60 columns, column 58 of row 10 is 658, and two further on is 660, the first column of row
// 11.
int Index(int column, int row) { return row * kWorldMapRouteMapColumns + column; }

TEST_F(WorldMapRoutesTest, TheRouteMapHoldsTheOpenRoutesInListOrder) {
  // Route 0's two-row record runs on past the map's right edge into the
  // next row; route 8, drawn after it, overwrites one of its entries.
  PutRouteLineData(rom, 0, {{58, 10, 3, 2, {1, 2, 3, 4, 5, 6}}});
  // Route 0's six entries fill indexes 658 to 663, so its 5 lies at column 2 of row 11, where this
  // route writes its 8. The later route in the list wins.
  PutRouteLineData(rom, 8, {{19, 11, 1, 1, {7}}, {2, 11, 2, 1, {8, 9}}});
  Install();
  Open({0, 8});
  StartScreen();
  using Entries = std::vector<std::pair<int, uint16_t>>;
  EXPECT_EQ(RouteMapEntries(), (Entries{{Index(58, 10), At(1)},
                                        {Index(59, 10), At(2)},
                                        {Index(0, 11), At(3)},
                                        {Index(1, 11), At(4)},
                                        {Index(2, 11), At(8)},
                                        {Index(3, 11), At(9)},
                                        {Index(19, 11), At(7)}}));
  EXPECT_EQ(Cell(kRouteBg, 19, 11), At(7)) << "shown on background 2";
  EXPECT_EQ(Cell(kRouteBg, 3, 11), At(9));
  Open({8, 0});
  // The list has been changed directly, so the layer has to be asked to build its map again.
  RequestWorldMapRouteRedraw();
  Frame();
  EXPECT_EQ(WorldMapRouteMap()[Index(2, 11)], At(5)) << "the other order";
  EXPECT_EQ(Cell(kRouteBg, 2, 11), At(5));
}

TEST_F(WorldMapRoutesTest, ACameraMoveCopiesTheEdgesThatComeIntoView) {
  struct Case {
    const char* name;
    int fromX, fromY, toX, toY;
    int written;  // background 2 cells
  };
  // The window is 31 columns by 21 rows, cut off at the map's edge of 60 by 40. A step on both
  // axes writes 21 + 31 - 1 = 51 cells, as row and column share a corner. At camera y 160 the
  // window starts at row 20 and 20 rows remain; at x 240 it starts at column 30 and 30 columns
  // remain.
  const Case cases[] = {
      {"a few pixels", 0, 0, 3, 5, 0},
      {"one tile right: a column", 0, 0, 8, 0, 21},
      {"one tile left", 16, 0, 8, 0, 21},
      {"one tile down: a row", 0, 0, 0, 8, 31},
      {"one tile up", 0, 16, 0, 8, 31},
      {"one tile on both axes", 0, 0, 8, 8, 51},
      {"two tiles right: the window", 0, 0, 16, 0, 21 * 31},
      {"two tiles down", 0, 0, 0, 16, 21 * 31},
      {"row 40 is past the map", 0, 152, 0, 160, 0},
      {"column 60 is past the map", 232, 0, 240, 0, 0},
      {"off column 30", 240, 0, 232, 0, 21},
      {"the window at row 20", 0, 160, 16, 160, 20 * 31},
      {"the window at column 30", 0, 0, 240, 0, 21 * 30},
  };
  Install();
  StartScreen();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetCamera(c.fromX, c.fromY);
    Frame();
    // The marker goes in after the layer has settled at the starting camera, so only cells written
    // by the second move lose it. It is not zero because empty route cells are written as zero.
    FillBgMap(BgMapBuffer(kRouteBg), 0xFFFF);
    SetCamera(c.toX, c.toY);
    Frame();
    const uint16_t* map = BgMapBuffer(kRouteBg);
    EXPECT_EQ(std::count_if(map, map + kBgMapEntries, [](uint16_t entry) { return entry != 0xFFFF; }),
              c.written);
  }
}

TEST_F(WorldMapRoutesTest, ARandomCameraWalkAlwaysShowsTheRouteMap) {
  Install();
  StartScreen();
  // Each cell gets a different non-zero number, 1 to 2400, so a copy from a wrong row or column
  // cannot pass unnoticed.
  for (int i = 0; i < kWorldMapRouteMapEntries; ++i) WorldMapRouteMap()[i] = static_cast<uint16_t>(i + 1);
  // The map was changed behind the layer's back, and a camera at rest copies nothing, so the copy
  // has to be asked for.
  Layer()->flags |= kRouteLayerCopyWindow;
  Frame();
  // The fixed seed repeats the same walk on each run, so a failing step can be found again.
  std::mt19937 random(7);
  int x = 0;
  int y = 0;
  for (int step = 0; step < 300; ++step) {
    // About one step in eight jumps anywhere, which exercises the whole-window copy; the others
    // exercise the edges.
    if (random() % 8 == 0) {
      x = static_cast<int>(random() % 241);
      y = static_cast<int>(random() % 161);
    } else {
      // A step is -9 to +9 pixels, so it may cross no tile border, one, or two: from 7 to 16 goes
      // from tile 0 to tile 2.
      x = std::clamp(x + static_cast<int>(random() % 19) - 9, 0, 240);
      y = std::clamp(y + static_cast<int>(random() % 19) - 9, 0, 160);
    }
    SetCamera(x, y);
    Frame();
    const int tx = x / 8;
    const int ty = y / 8;
    int wrong = 0;
    // At the far edges part of the window lies past the map and has no entry to compare, so the
    // loops stop at the map's last row and column.
    for (int row = ty; row < std::min(ty + 21, kWorldMapRouteMapRows); ++row) {
      for (int column = tx; column < std::min(tx + 31, kWorldMapRouteMapColumns); ++column) {
        wrong += Cell(kRouteBg, column, row) != WorldMapRouteMap()[Index(column, row)];
      }
    }
    ASSERT_EQ(wrong, 0) << "step " << step << " at camera " << x << ", " << y;
    ASSERT_EQ(GetBgScrollWord(kRouteBg), x);
    ASSERT_EQ(GetBgScrollY(kRouteBg), y);
  }
}

TEST_F(WorldMapRoutesTest, ARouteOpenedOver30FramesFadesInOnBackground1) {
  Install();
  Open({0});
  StartScreen();
  SetBgPriority(kRevealBg, 1);
  SetBgPriority(kWorldMapScreenBg, 3);
  // The layer's saved priority is set to match background 1's, so the check after the fade has a
  // known value to find restored.
  Layer()->savedPriority = 1;
  const WorldMapRouteDef* route = GetWorldMapRouteDef(1);
  const WorldMapNodeDef* node = GetWorldMapNodeDef(route->nodeA);
  const int column = node->x / 8;
  const int row = node->y / 8;
  // The cell must start empty, or the later checks could not tell when the route appears.
  ASSERT_EQ(Cell(kRouteBg, column, row), 0);

  OpenWorldMapRoute(1, 30);
  std::vector<int> weights;
  bool bg1ShowedTheRoute = false;
  bool bg2ShowedItEarly = false;
  int frames = 0;
  int lastCounter = 0;
  // The limit of 60 frames keeps a fade-in that never ends from hanging the test.
  while ((Layer()->animation & kRouteLayerRevealRuns) && frames < 60) {
    Frame();
    ++frames;
    // Samples once for each new counter value, since the counter need not move in every frame.
    // Value 30 is left out because the blend is taken down as the fade-in completes.
    if (Layer()->revealCounter != lastCounter && Layer()->revealCounter < 30) {
      lastCounter = Layer()->revealCounter;
      weights.push_back(gDisplayRegisterShadow.blendAlpha[0]);
      EXPECT_EQ(gDisplayRegisterShadow.blendAlpha[0] + gDisplayRegisterShadow.blendAlpha[1], 16);
      // Bit 1 makes background 1 the first target, bit 6 selects alpha blending and bit 11 makes
      // background 3 the second target.
      EXPECT_EQ(gDisplayRegisterShadow.blendControl, 0x0842) << "alpha: background 1 over background 3";
      EXPECT_EQ(GetBgPriority(kRevealBg), 3) << "raised to the picture's priority";
      bg1ShowedTheRoute |= Cell(kRevealBg, column, row) == At(3);
      bg2ShowedItEarly |= Cell(kRouteBg, column, row) != 0;
    }
  }
  std::vector<int> expected;
  // Division truncates: step 1 gives 0, step 2 gives 1, step 15 gives 8 and step 29 gives 15, so
  // weight 16 is not seen during the samples.
  for (int k = 1; k < 30; ++k) expected.push_back(k * 16 / 30);
  EXPECT_EQ(weights, expected);
  EXPECT_TRUE(Played()) << "sound 784";
  EXPECT_TRUE(bg1ShowedTheRoute);
  EXPECT_FALSE(bg2ShowedItEarly);
  EXPECT_EQ(Cell(kRouteBg, column, row), At(3)) << "background 2 took background 1's map";
  EXPECT_TRUE(MapEmpty(kRevealBg));
  EXPECT_EQ(GetBgPriority(kRevealBg), 1);
  EXPECT_EQ(gDisplayRegisterShadow.blendControl & 0x3FFF, 0);
  EXPECT_EQ(GetBgScrollWord(kRevealBg), 0);
  // Two more frames show that later updates of the layer do not wipe the finished route.
  Frame();
  Frame();
  EXPECT_EQ(Cell(kRouteBg, column, row), At(3)) << "and keeps it";
}

TEST_F(WorldMapRoutesTest, ARouteOpenedOverOneFrameShowsAtTheNextFrameWithoutSound) {
  Install();
  Open({0});
  StartScreen();
  const WorldMapNodeDef* node = GetWorldMapNodeDef(GetWorldMapRouteDef(1)->nodeA);
  const uint16_t blend = gDisplayRegisterShadow.blendControl;
  // One frame and none must behave alike: no fade-in, no change of the blend and no sound.
  for (const int frames : {1, 0}) {
    SCOPED_TRACE(frames);
    // Takes route 1 off the list again, so that the second pass opens it anew.
    Open({0});
    OpenWorldMapRoute(1, frames);
    Frame();
    EXPECT_EQ(Cell(kRouteBg, node->x / 8, node->y / 8), At(3));
    EXPECT_EQ(Layer()->animation, 0);
    EXPECT_EQ(gDisplayRegisterShadow.blendControl, blend);
    EXPECT_FALSE(Played());
  }
}

TEST_F(WorldMapRoutesTest, NoRevealSoundWhileSoundEffectsAreOff) {
  Install();
  StartScreen();
  // The option is set before the route opens; 40 frames then cover the whole fade-in of 30.
  GameOptions() |= kOptionSoundEffectsOff;
  OpenWorldMapRoute(1, 30);
  for (int frame = 0; frame < 40; ++frame) Frame();
  EXPECT_FALSE(Played());
}

TEST_F(WorldMapRoutesTest, ASkippedEventCompletesTheFadeIn) {
  Install();
  StartScreen();
  OpenWorldMapRoute(1, 30);
  for (int frame = 0; frame < 12; ++frame) Frame();
  // After 12 frames the fade-in must be under way, otherwise the call below would have nothing to
  // complete.
  ASSERT_EQ(Layer()->animation, kRouteLayerRevealRuns);
  RedrawWorldMapRoutes();
  const WorldMapNodeDef* node = GetWorldMapNodeDef(GetWorldMapRouteDef(1)->nodeA);
  // The results are checked before another frame runs, so RedrawWorldMapRoutes must finish
  // everything within the call.
  EXPECT_EQ(Layer()->animation, 0);
  EXPECT_EQ(Cell(kRouteBg, node->x / 8, node->y / 8), At(3)) << "fully drawn";
  EXPECT_TRUE(MapEmpty(kRevealBg));
  EXPECT_EQ(gDisplayRegisterShadow.blendControl & 0x3FFF, 0) << "blend cleared";
  // A layer still caught in its fade-in would not follow this move.
  SetCamera(64, 40);
  Frame();
  Frame();
  EXPECT_EQ(GetBgScrollWord(kRouteBg), 64) << "the layer follows the camera again";
}

TEST_F(WorldMapRoutesTest, AFullListOpensNothing) {
  Install();
  StartScreen();
  // Setting the count alone fills the list; opening a route must then leave the layer idle and not
  // write past the array.
  GetWorldMapState().openRouteCount = kWorldMapOpenRouteCapacity;
  OpenWorldMapRoute(1, 30);
  EXPECT_EQ(Layer()->animation, 0);
}

TEST_F(WorldMapRoutesTest, RecordsOutsideTheMapAndDataPastTheRomAreSkipped) {
  PutRouteLineData(
      rom, 0, {{58, 39, 4, 1, {1, 2, 3, 4}}, {70, 0, 1, 1, {5}}, {0, 45, 2, 1, {6, 7}}, {5, 5, 1, 1, {8}}});
  // Route 31's data are the last of the image: a record claiming more
  // entries than the ROM holds.
  PutRouteLineData(rom, 31, {{1, 1, 255, 255, {9}}});
  Install();
  // Capturing starts before the screen does, because the messages appear while the route map is
  // built.
  StderrCapture log;
  Open({0, 31});
  StartScreen();
  using Entries = std::vector<std::pair<int, uint16_t>>;
  // The first record starts at index 39 * 60 + 58 = 2398, so two of its four entries fit into the
  // 2400. Column 70 and row 45 are dropped whole, and the record after them is still drawn.
  EXPECT_EQ(RouteMapEntries(),
            (Entries{{Index(5, 5), At(8)}, {Index(58, 39), At(1)}, {Index(59, 39), At(2)}}));
  const std::string text = log.Take();
  EXPECT_NE(text.find("outside the 60 by 40 route map"), std::string::npos) << text;
  // Equal first and last positions mean one message, although several records lie outside.
  EXPECT_EQ(text.find("outside the 60 by 40"), text.rfind("outside the 60 by 40")) << "once";
  EXPECT_NE(text.find("route 31 has no line data"), std::string::npos) << text;
}

// --- The palette fade.

class WorldMapPalFadeTest : public WorldMapRoutesTest {
 protected:
  void SetUp() override {
    WorldMapRoutesTest::SetUp();
    Install();
    for (int i = 0; i < kWorldPictureColors; ++i)
      gPaletteBuffer[kGmapPalFadeFirstColor + i] = WorldPictureColor(i);
  }
  // Computes the expected colour apart from the fade: each 5-bit channel moves t / 64 of the way.
  // The division truncates towards zero, so at t = 32 a channel going from 31 to 0 gives 31 - 15 =
  // 16, and one from 0 to 31 gives 15.
  static uint16_t Mix(int i, int t) {
    const uint16_t s = WorldPictureColor(i);
    const uint16_t d = WorldPictureFadeColor(i);
    uint16_t color = 0;
    for (const int shift : {0, 5, 10}) {
      const int a = s >> shift & 31;
      const int b = d >> shift & 31;
      color = static_cast<uint16_t>(color | (a + (b - a) * t / 64) << shift);
    }
    return color;
  }
  static uint16_t Color(int i) { return gPaletteBuffer[kGmapPalFadeFirstColor + i]; }
};

TEST_F(WorldMapPalFadeTest, TheFadeMixesTheTwoPalettesByItsCounter) {
  StartGmapPalFade(nullptr, 40);
  EXPECT_TRUE(IsGmapPalFadeActive());
  EXPECT_EQ(Color(5), WorldPictureColor(5)) << "at 0";
  for (int frame = 0; frame < 20; ++frame) RunTree(3);
  // Frame 20 of 40 is t = 20 * 64 / 40 = 32.
  for (const int i : {0, 5, 31, 40, 63}) EXPECT_EQ(Color(i), Mix(i, 32)) << "at N/2, colour " << i;
  EXPECT_EQ(Color(kWorldPictureColors), 0) << "only 64 colours";
  for (int frame = 20; frame < 39; ++frame) RunTree(3);
  EXPECT_TRUE(IsGmapPalFadeActive());
  // The counter is scaled to 64ths and truncated: 39 * 64 / 40 is 62, so the last step before the
  // end is not yet the target.
  EXPECT_EQ(Color(7), Mix(7, 39 * 64 / 40));
  RunTree(3);
  for (const int i : {0, 5, 63}) EXPECT_EQ(Color(i), WorldPictureFadeColor(i)) << "at N";
  EXPECT_FALSE(IsGmapPalFadeActive());
}

TEST_F(WorldMapPalFadeTest, NoFramesOrAnEarlyEndSetTheTargetAtOnce) {
  StartGmapPalFade(nullptr, 0);
  EXPECT_FALSE(IsGmapPalFadeActive());
  EXPECT_EQ(Color(9), WorldPictureFadeColor(9));
  // Blanks one colour as a marker, so that the target found later must have been written by the
  // fade that is ended early.
  gPaletteBuffer[kGmapPalFadeFirstColor + 9] = 0;
  StartGmapPalFade(nullptr, 100);
  for (int frame = 0; frame < 10; ++frame) RunTree(3);
  EndGmapPalFade();
  EXPECT_FALSE(IsGmapPalFadeActive());
  EXPECT_EQ(Color(9), WorldPictureFadeColor(9));
  gPaletteBuffer[kGmapPalFadeFirstColor + 9] = 0;
  // With no fade running the call must leave the palette alone, and the blanked colour shows
  // whether it did.
  EndGmapPalFade();
  EXPECT_EQ(Color(9), 0) << "without a fade there is nothing to end";
}

TEST_F(WorldMapPalFadeTest, AParentWaitsForTheFade) {
  static constexpr ProcCommand kParent[] = {ProcCmdHalt(), ProcCmdEnd()};
  Proc* parent = ProcSpawn(kParent, 3);
  StartGmapPalFade(parent, 4);
  // The fade holds its parent from the moment it starts and lets go in the frame it ends, here the
  // fourth.
  EXPECT_EQ(parent->holdCount, 1);
  for (int frame = 0; frame < 4; ++frame) RunTree(3);
  EXPECT_EQ(parent->holdCount, 0);
}

}  // namespace
