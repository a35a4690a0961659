// The chapter map: grid layout, camera limits, terrain from the tile
// configuration, map changes, the edge fix-up, and refusal of data that
// would reach outside the buffers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/core/ram_layout.h"
#include "engine/display/palette.h"
#include "tests/harness/map/map_fixture.h"

namespace {

class MapGridsTest : public MapTest {
 protected:
  // Metatile number x + 10 * y at each cell, so every cell tells where it came from.
  static std::vector<int> Numbered(int width, int height) {
    std::vector<int> numbers;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) numbers.push_back((x + 10 * y) % kMetatiles);
    return numbers;
  }

  void LoadQuietly(int chapter) {
    StderrCapture log;
    LoadMap(chapter);
  }
};

// Rows of 7 cells are 9 bytes apart, and four margin rows lie above and below the 5 map rows. A
// grid is thus 13 * 9 = 117 bytes, with row pointers from -4 to 8. FillMapGrid has to cover the
// margins too, and leaves the filled grid as the working map.
TEST_F(MapGridsTest, EveryGridAddressesItsMarginRowsAndFillsEveryByte) {
  MapPlan plan;
  plan.width = 7;
  plan.height = 5;
  AddChapterMap(0, plan);
  LoadQuietly(0);
  ASSERT_EQ(gBattleMapGrids.width, 7);
  ASSERT_EQ(gBattleMapGrids.height, 5);
  uint8_t** grids[] = {gBattleMapGrids.UnitMap,  gBattleMapGrids.TerrainMap, gBattleMapGrids.MovementMap,
                       gBattleMapGrids.RangeMap, gBattleMapGrids.FogMap,     gBattleMapGrids.HiddenMap,
                       gBattleMapGrids.AuxMap};
  for (int g = 0; g < 7; ++g) {
    SCOPED_TRACE("grid " + std::to_string(g));
    uint8_t** grid = grids[g];
    for (int row = -4; row <= 5 + 3; ++row) EXPECT_EQ(grid[row], grid[-4] + (row + 4) * (7 + 2));
    // These are the bytes just outside the grid: grid[8][9] lies 12 * 9 + 9 = 117 bytes from its
    // start. The fill must leave both alone.
    const uint8_t before = grid[-4][-1];
    const uint8_t after = grid[8][9];
    FillMapGrid(grid, 0xA5);
    for (int i = 0; i < (5 + 8) * (7 + 2); ++i) ASSERT_EQ(grid[-4][i], 0xA5) << "byte " << i;
    EXPECT_EQ(grid[-4][-1], before);
    EXPECT_EQ(grid[8][9], after);
    EXPECT_EQ(WorkingMap(), grid);
  }
}

// A metatile is 16 pixels wide and high and the screen is 240 by 160, so a map of 20 by 12 leaves
// 320 - 240 = 80 and 192 - 160 = 32 to scroll. 15 by 10 just fills the screen and leaves 0.
TEST_F(MapGridsTest, CameraLimitsFollowTheMapSize) {
  struct Case {
    int width, height, maxX, maxY;
  };
  for (const Case& c : {Case{15, 10, 0, 0}, Case{20, 12, 80, 32}, Case{64, 64, 784, 864}}) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    ConsoleTest::SetUp();
    rom_ = RulesRom();
    MapPlan plan;
    plan.width = c.width;
    plan.height = c.height;
    AddChapterMap(1, plan);
    LoadQuietly(1);
    EXPECT_EQ(gMapScreenState.cameraMaxX, c.maxX);
    EXPECT_EQ(gMapScreenState.cameraMaxY, c.maxY);
  }
}

TEST_F(MapGridsTest, TileGraphicsAndPaletteLoadWithTheMap) {
  ChapterInfo info = AddChapterMap(0, {});
  ChapterInfo second = AddChapterMap(1, {});
  // Chapter 1 names one asset for both tile sets, so the same 0x22 bytes must turn up at both
  // addresses, while chapter 0 has no second set.
  second.tileset2Asset = second.tilesetAsset;
  rom_.PutChapterAsset(second.tilesetAsset, rom_.AddCompressed(std::vector<uint8_t>(64, 0x22)));
  rom_.AddChapter(1, second);
  std::vector<uint16_t> palette(160);
  for (int i = 0; i < 160; ++i) palette[i] = static_cast<uint16_t>(0x100 + i);
  rom_.PutChapterAsset(info.paletteAsset, rom_.AddPalette(palette));
  // Marks the second set's memory and the colour just below the map's 160, so that a write where
  // none belongs shows up.
  std::memset(ConsoleAddress<void>(0x0600C000), 0x77, 64);
  gPaletteBuffer[95] = 0x5555;
  LoadQuietly(0);
  EXPECT_EQ(*ConsoleAddress<uint8_t>(0x06008000), 0x11);
  EXPECT_EQ(*ConsoleAddress<uint8_t>(0x06008000 + 63), 0x11);
  EXPECT_EQ(*ConsoleAddress<uint8_t>(0x0600C000), 0x77) << "no second tile set";
  EXPECT_EQ(gPaletteBuffer[95], 0x5555);
  EXPECT_EQ(gPaletteBuffer[96], 0x100);
  EXPECT_EQ(gPaletteBuffer[255], 0x100 + 159);
  gPlayState.chapter = 1;
  LoadChapterTileset(1);
  EXPECT_EQ(*ConsoleAddress<uint8_t>(0x06008000), 0x22);
  EXPECT_EQ(*ConsoleAddress<uint8_t>(0x0600C000), 0x22);
  EXPECT_EQ(gPaletteBuffer[96], 0x1234) << "chapter 1's own palette";
}

TEST_F(MapGridsTest, MetatilesAndTerrainComeFromTheMapAndConfiguration) {
  MapPlan plan;
  plan.width = 16;
  plan.height = 11;
  plan.numbers = Numbered(16, 11);
  // Terrain follows a formula of its own, so a mix-up of number and terrain is noticed: metatile 5
  // has terrain 5 * 3 + 1 = 16.
  for (int n = 0; n < kMetatiles; ++n) plan.terrainOf.push_back((n * 3 + 1) % 65);
  AddChapterMap(2, plan);
  LoadQuietly(2);
  for (int y = 0; y < 11; ++y) {
    for (int x = 0; x < 16; ++x) {
      const int number = (x + 10 * y) % kMetatiles;
      ASSERT_EQ(MetatileNumberAt(x, y), number) << x << "," << y;
      ASSERT_EQ(gBattleMapGrids.TerrainMap[y][x], (number * 3 + 1) % 65) << x << "," << y;
      ASSERT_EQ(TerrainAtMetatile(x, y), (number * 3 + 1) % 65);
      ASSERT_EQ(TerrainAt(x, y), (number * 3 + 1) % 65);
    }
  }
  // The extra row of the metatile map and the terrain margins are zeros.
  for (int x = 0; x < 16; ++x) EXPECT_EQ(gMetatileMap[11][x], 0);
  EXPECT_EQ(gBattleMapGrids.TerrainMap[-1][3], 0);
  EXPECT_EQ(gBattleMapGrids.TerrainMap[11][3], 0);
  EXPECT_EQ(gBattleMapGrids.TerrainMap[4][16], 0);
  EXPECT_EQ(TerrainAt(16, 0), 0);
  EXPECT_EQ(TerrainAt(-1, 0), 0);
  // A map value is the metatile number times 4, which is also the index of its first tile entry,
  // so 5 * 4 with 2 picks the third tile of metatile 5. The terrain bytes start at 0x2000, one for
  // each metatile.
  EXPECT_EQ(TileConfigEntry(5 * 4, 2), Entry(5, 2));
  EXPECT_EQ(GetTileConfigBuffer()[0x2000 + 5], (5 * 3 + 1) % 65);
}

TEST_F(MapGridsTest, BlockedCellsAndChangeMarkersApplyAtLoad) {
  MapPlan plan;
  plan.numbers = Numbered(15, 10);
  plan.changes = {{4, 2, 3, 2, 1, Values({50, 51})}};
  AddChapterMap(0, plan);
  rom_.Install();
  StderrCapture log;
  // The load is spelled out here because the marker and the blocker must already be in the trap
  // list when InitChapterMap runs, and they must be added after the list is cleared.
  LoadChapterTable();
  gPlayState.chapter = 0;
  ClearTrapList();
  AddMapChangeMarker(4);
  AddTrap(6, 6, kTrapBlocker, 0);
  InitChapterMap(0);
  EXPECT_EQ(MetatileNumberAt(2, 3), 50);
  EXPECT_EQ(MetatileNumberAt(3, 3), 51);
  EXPECT_EQ(gBattleMapGrids.TerrainMap[3][2], 50);
  // The blocker zeroes the cell in the terrain grid alone; the terrain looked up through the
  // metatile stays as it was.
  EXPECT_EQ(gBattleMapGrids.TerrainMap[6][6], 0);
  EXPECT_EQ(TerrainAtMetatile(6, 6), (6 + 10 * 6) % kMetatiles);
}

TEST_F(MapGridsTest, MapChanges) {
  MapPlan plan;
  plan.numbers = Numbered(15, 10);
  // A record gives id, x, y, width, height and then its cells row by row. Changes 1 and 2 share
  // columns 3 and 4 of rows 2 and 3, which the undo and lookup checks build on.
  plan.changes = {
      {1, 2, 2, 3, 2, Values({40, 0, 41, 42, 43, 0})},                             // zeros leave cells alone
      {2, 3, 2, 2, 2, Values({50, 51, 52, 53})},                                   // overlaps change 1
      {3, 13, 8, 4, 3, Values({60, 61, 62, 63, 60, 61, 62, 63, 60, 61, 62, 63})},  // past the edges
      {5, 0, 0, 1, 1, {}},                                                         // no data
  };
  AddChapterMap(0, plan);
  LoadQuietly(0);
  const auto original = [](int x, int y) { return (x + 10 * y) % kMetatiles; };

  SCOPED_TRACE("zero cells");
  ApplyMapChange(1);
  EXPECT_EQ(MetatileNumberAt(2, 2), 40);
  EXPECT_EQ(MetatileNumberAt(3, 2), original(3, 2));
  EXPECT_EQ(MetatileNumberAt(4, 2), 41);
  EXPECT_EQ(MetatileNumberAt(2, 3), 42);
  EXPECT_EQ(MetatileNumberAt(3, 3), 43);
  EXPECT_EQ(MetatileNumberAt(4, 3), original(4, 3));

  SCOPED_TRACE("undo restores the chapter's data, not the earlier change");
  ApplyMapChange(2);
  EXPECT_EQ(MetatileNumberAt(3, 2), 50);
  UndoMapChange(2);
  EXPECT_EQ(MetatileNumberAt(3, 2), original(3, 2));
  EXPECT_EQ(MetatileNumberAt(4, 3), original(4, 3));
  EXPECT_EQ(MetatileNumberAt(2, 2), 40);  // outside change 2

  SCOPED_TRACE("the last record containing a cell");
  // The lookup goes by the records, not by what has been applied: (3, 3) answers 2 although that
  // change was undone, and (14, 9) answers 3 before change 3 is applied.
  EXPECT_EQ(GetMapChangeIdAt(2, 2), 1);
  EXPECT_EQ(GetMapChangeIdAt(3, 3), 2);
  EXPECT_EQ(GetMapChangeIdAt(10, 0), -1);
  EXPECT_EQ(GetMapChangeIdAt(14, 9), 3);
  ASSERT_NE(GetMapChangeRecord(2), nullptr);
  EXPECT_EQ(GetMapChangeRecord(2)->x, 3);
  EXPECT_EQ(GetMapChangeRecord(9), nullptr);

  SCOPED_TRACE("a rectangle past the edge is clipped");
  // Two columns and two rows of this 4 by 3 rectangle lie on the map. Cell (14, 9) takes value 1 *
  // 4 + 1 = 5, so clipping must not shorten the step from one data row to the next. The start of
  // row 9 and the extra row 10 would show cells that ran over.
  ApplyMapChange(3);
  EXPECT_EQ(MetatileNumberAt(13, 8), 60);
  EXPECT_EQ(MetatileNumberAt(14, 9), 61);
  for (int x = 0; x < 3; ++x) EXPECT_EQ(MetatileNumberAt(x, 9), original(x, 9));
  for (int x = 0; x < 15; ++x) EXPECT_EQ(gMetatileMap[10][x], 0);
  UndoMapChange(3);
  EXPECT_EQ(MetatileNumberAt(14, 9), original(14, 9));

  SCOPED_TRACE("unknown ids and empty data change nothing");
  ApplyMapChange(9);
  ApplyMapChange(5);
  EXPECT_EQ(MetatileNumberAt(0, 0), original(0, 0));
}

// The neighbours of a cell with terrain 60 pick its metatile: left alone gives 0x2DC, above alone
// 0x2D8 and both 0x358. With 23 on the left and 60 at the lower left it becomes 0x35C, unless 23
// also lies above, which gives 0x358 again.
TEST_F(MapGridsTest, EdgeFixUpTakesItsLookFromTheNeighbours) {
  // Metatile number = terrain; cell (x, y) of the 5 x 4 map below.
  constexpr int E = 60;
  struct Case {
    const char* what;
    int x, y;
    std::vector<int> numbers;
    int expected;  // metatile value, or -1 unchanged
  };
  // Cell (x, y) is entry x + 5 * y. For (1, 1) that is entry 6, with entry 1 above, 5 to the left
  // and 10 at the lower left.
  const std::vector<Case> cases = {
      {"row 0, left in the set", 1, 0, {32, E, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0x2DC},
      {"row 0, left not in the set", 1, 0, {5, E, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, -1},
      {"column 0, above in the set",
       0,
       1,
       {45, 0, 0, 0, 0, E, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       0x2D8},
      {"above and left in the set",
       1,
       1,
       {0, 33, 0, 0, 0, 23, E, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       0x358},
      {"left 23, lower-left 60, above not 23",
       1,
       1,
       {0, 5, 0, 0, 0, 23, E, 0, 0, 0, E, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       0x35C},
      {"left 23, lower-left 60, above 23",
       1,
       1,
       {0, 23, 0, 0, 0, 23, E, 0, 0, 0, E, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       0x358},
      {"neither in the set", 2, 2, {0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 8, E, 0, 0, 0, 0, 0, 0, 0}, -1},
      {"last row, lower-left is the margin",
       1,
       3,
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 23, E, 0, 0, 0},
       0x2DC},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ConsoleTest::SetUp();
    rom_ = RulesRom();
    MapPlan plan;
    plan.width = 5;
    plan.height = 4;
    plan.numbers = c.numbers;
    AddChapterMap(0, plan);
    LoadQuietly(0);
    EXPECT_EQ(gMetatileMap[c.y][c.x], E * 4) << "only the reload fixes edges outside the one chapter";
    ReloadChapterMapLayout();
    EXPECT_EQ(gMetatileMap[c.y][c.x], c.expected < 0 ? E * 4 : c.expected);
    // The fix-up changes the look alone; the terrain grid still holds 60.
    EXPECT_EQ(gBattleMapGrids.TerrainMap[c.y][c.x], E);
  }
}

TEST_F(MapGridsTest, ReloadAfterChangeRebuildsUnitAndTerrainGridsWithoutChanges) {
  MapPlan plan;
  plan.numbers = Numbered(15, 10);
  plan.changes = {{1, 0, 0, 1, 1, Values({33})}};
  AddChapterMap(0, plan);
  MapPlan other;
  other.width = 20;
  other.height = 12;
  AddChapterMap(1, other);
  LoadQuietly(0);
  AddMapChangeMarker(1);
  ReloadChapterMapLayout();
  EXPECT_EQ(MetatileNumberAt(0, 0), 33);
  gBattleMapGrids.UnitMap[3][3] = 9;
  // Unlike ReloadChapterMapLayout, this reload does not apply the marked change, so the cell goes
  // back from 33 to the chapter's own 0. It also empties the unit grid.
  ReloadMapAfterChange(0);
  EXPECT_EQ(MetatileNumberAt(0, 0), 0);
  EXPECT_EQ(gBattleMapGrids.UnitMap[3][3], 0);
  ReloadMapAfterChange(1);
  EXPECT_EQ(gBattleMapGrids.width, 20);
  EXPECT_EQ(gMapScreenState.cameraMaxX, 80);
  // The wider map moves the row pointers apart: 20 cells plus 2 margin bytes.
  EXPECT_EQ(gBattleMapGrids.UnitMap[1], gBattleMapGrids.UnitMap[0] + 22);
}

// Data that only an unverified ROM can hold: each is refused or read
// within the buffers (the sanitizer build checks the latter).
TEST_F(MapGridsTest, HostileMapsAreRefused) {
  struct Case {
    const char* what;
    int width, height;
    int values;  // metatile values actually written
    const char* message;
  };
  const Case cases[] = {
      {"65 wide", 65, 10, 650, "maps are 1 to 64"},
      {"65 high", 10, 65, 650, "maps are 1 to 64"},
      {"no width", 0, 10, 0, "maps are 1 to 64"},
      {"shorter than its size", 20, 20, 399, "too few"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ConsoleTest::SetUp();
    rom_ = RulesRom();
    ChapterInfo info = AddChapterMap(0, {});
    // Size and cell data are given apart, so a map can claim more than it holds: 20 * 20 = 400
    // cells against 399 written.
    const std::vector<uint16_t> values(static_cast<size_t>(c.values), 4);
    const uint32_t map = rom_.AddMap(c.width, c.height, values);
    rom_.PutChapterAsset(info.mapAsset, map);
    rom_.Install();
    {
      // The capture ends with this block, before EXPECT_DEATH looks for the message on its child
      // process's error output.
      StderrCapture log;
      LoadChapterTable();
    }
    gPlayState.chapter = 0;
    EXPECT_DEATH(InitChapterMap(0), c.message);
  }
}

TEST_F(MapGridsTest, OversizedDataAreRefusedBeforeDecompressing) {
  ChapterInfo info = AddChapterMap(0, {});
  // The data is merely four bytes longer than the buffer, so the message has to come from the size
  // check.
  const std::vector<uint8_t> big(kTileConfigCapacity + 4, 1);
  rom_.PutChapterAsset(info.tileConfigAsset, rom_.AddCompressed(big));
  rom_.Install();
  {
    StderrCapture log;
    LoadChapterTable();
  }
  EXPECT_DEATH(InitChapterMap(0), "tile configuration: .* do not fit");
}

TEST_F(MapGridsTest, MetatilesPastAShortConfigurationReadAsZero) {
  MapPlan plan;
  plan.numbers = Numbered(15, 10);
  // These 320 bytes end well before 0x2000, where terrain begins, so even metatiles with tile
  // entries get terrain 0.
  plan.configBytes = 40 * 8;  // entries of metatiles 0..39, no terrain at all
  AddChapterMap(0, plan);
  LoadQuietly(0);
  EXPECT_EQ(GetTileConfigSize(), 40 * 8);
  EXPECT_EQ(TileConfigEntry(39 * 4, 3), Entry(39, 3));
  // Metatile 40 is the first past the end, and 0xFFFC is the largest 16-bit map value that is a
  // multiple of 4.
  EXPECT_EQ(TileConfigEntry(40 * 4, 0), 0);
  EXPECT_EQ(TileConfigEntry(0xFFFC, 3), 0);
  EXPECT_EQ(TileConfigTerrain(4), 0);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 15; ++x) ASSERT_EQ(gBattleMapGrids.TerrainMap[y][x], 0);
}

TEST_F(MapGridsTest, MapChangeDataOutsideConsoleMemoryIsNotFollowed) {
  MapPlan plan;
  plan.changes = {{1, 0, 0, 2, 2, Values({9, 9, 9, 9})}};
  AddChapterMap(0, plan);
  LoadQuietly(0);
  // Point the change's data word at unmapped space.
  const MapChangeRecord* record = GetMapChangeRecord(1);
  ASSERT_NE(record, nullptr);
  // The record's pointer is itself its console address, so it tells the builder where to patch the
  // data word at offset 8. The image has to be installed again for the patch to count.
  const uint32_t recordAddress = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(record));
  rom_.Builder().Put32(recordAddress + 8, 0x01000000);
  rom_.Install();
  ApplyMapChange(1);
  EXPECT_EQ(MetatileNumberAt(0, 0), 0);
}

}  // namespace
