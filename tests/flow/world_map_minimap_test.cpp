// The world map's minimap: the corner it moves to for each quadrant of the
// cursor, the central band, the mapping of world points to its marks, the
// culling of marks and its slides when Select hides and shows it.
#include "flow/world_map_minimap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "data/world_map_tables.h"
#include "engine/core/proc.h"
#include "engine/display/anim_sprite.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_layers.h"
#include "flow/world_map.h"
#include "flow/world_map_cursor.h"
#include "flow/world_map_movement.h"
#include "flow/world_map_units.h"
#include "tests/harness/rules_fixture.h"
#include "tests/harness/ui/interface_test_support.h"
#include "tests/harness/world_map_units_rom.h"

namespace {

constexpr int kMinimapTestClass = 1;

// The picture's entry at (row, column) before its base.
uint16_t MinimapTestEntry(int row, int column) { return static_cast<uint16_t>(1 + row * 8 + column); }
// Each table gets its own high byte, so a colour tells both its table and its step: step 5 is
// 0x105 in the colour 9 table and 0x205 in the other.
uint16_t MinimapTestColor(uint32_t table, int step) {
  return static_cast<uint16_t>((table == kMinimapColor9Table ? 0x100 : 0x200) + step);
}

// Does nothing; the parent exists only to own the unit processes.
void MinimapTestParentIdle(Proc*) {}
constexpr ProcCommand kMinimapTestParentScript[] = {ProcCmdSetRoutine(MinimapTestParentIdle), ProcCmdEnd()};

class WorldMapMinimapTest : public RulesTest {
 protected:
  // The process trees, sprite lists, animation pool, world-map state and background maps are
  // shared globals, so they are reset before the picture and colours are written and the unit
  // processes started.
  void SetUp() override {
    RulesTest::SetUp();
    ProcSystemInit();
    ResetSpriteLists();
    ResetSpriteAnimPool();
    std::memset(&GetWorldMapState(), 0, sizeof(WorldMapState));
    for (int bg = 0; bg < 4; ++bg) FillBgMap(BgMapBuffer(bg), 0);
    RomBuilder& rom = rom_.Builder();
    // The two leading bytes are one less than the eight columns and eight rows that follow.
    // Entries are stored low byte first, and the first stored row is picture row 7, holding 57 to
    // 64, so a reader that ignored the flipped order would fail the row check in ColumnsShown.
    std::vector<uint8_t> block = {7, 7};
    for (int stored = 0; stored < 8; ++stored) {
      for (int column = 0; column < 8; ++column) {
        const uint16_t entry = MinimapTestEntry(7 - stored, column);  // bottom row first
        block.push_back(static_cast<uint8_t>(entry));
        block.push_back(static_cast<uint8_t>(entry >> 8));
      }
    }
    rom.PutBytes(kMinimapImageBlock, block);
    for (const uint32_t table : {kMinimapColor9Table, kMinimapColor7Table}) {
      for (int step = 0; step < 16; ++step) rom.Put16(table + 2u * step, MinimapTestColor(table, step));
    }
    world_map_units_rom::Install(rom_, {kMinimapTestClass});
    parent_ = ProcSpawn(kMinimapTestParentScript, 3);
    StartGmapUnitContainer(parent_, 640, 12);
    units_ = StartGmapMu(parent_);
  }

  static WorldMapState& State() { return GetWorldMapState(); }
  static void Cursor(int x, int y) {
    State().cursorX = x << 8;
    State().cursorY = y << 8;
  }
  // The corner sits from bit 4 upwards, so corner 2 adds 0x20. This replaces the whole flags byte,
  // dropping whatever else was set.
  static void ShowAt(int corner) {
    State().flags = static_cast<uint8_t>(kWorldMapMinimapShown | corner << 4);
  }
  // The sprite lists are emptied first, so they hold only what this frame queued. Just tree 3 is
  // run; a process under another root would not advance.
  void Frame() {
    ResetSpriteLists();
    ProcRunTree(gProcTreeRoots[3]);
  }
  static Proc* Minimap() { return ProcFindByScript(kGmapRaderScript); }

  // The minimap's columns on the screen at a corner: for each screen column
  // of the corner's 8, the picture column it shows there (-1: none). Rows
  // are checked to match.
  static std::vector<int> ColumnsShown(int corner) {
    // Corners count left to right, then top to bottom. The right ones start at column 22 and the
    // lower ones at row 12, so the 8 by 8 picture ends exactly at the edge of the 30 by 20 tile
    // screen.
    static const int kColumns[] = {0, 22, 0, 22};
    static const int kRows[] = {0, 0, 12, 12};
    std::vector<int> columns;
    for (int c = 0; c < 8; ++c) {
      // The map is 32 entries wide. Test entries start at 1, so 0 can only mean an empty cell.
      const uint16_t top = BgMapBuffer(0)[kRows[corner] * 32 + kColumns[corner] + c];
      int column = -1;
      if (top != 0) {
        // Undoes MinimapTestEntry for row 0: base + 5 is picture column 4. The same column is then
        // expected seven rows down, which catches a picture drawn at the wrong height.
        column = top - kMinimapImageBase - 1;
        EXPECT_EQ(BgMapBuffer(0)[(kRows[corner] + 7) * 32 + kColumns[corner] + c],
                  kMinimapImageBase + MinimapTestEntry(7, column));
      }
      columns.push_back(column);
    }
    return columns;
  }
  static std::vector<int> Full() { return {0, 1, 2, 3, 4, 5, 6, 7}; }
  static std::vector<int> None() { return std::vector<int>(8, -1); }

  // A unit needs both its entry in the world-map state and its placed counterpart under units_;
  // the position is given last, after the slot is shown.
  void PlaceUnit(int slot, int x, int y) {
    State().units[slot] = {kWorldMapUnitShown | kWorldMapUnitClassId, 0, kMinimapTestClass};
    PlaceWorldMapUnitByClass(units_, slot, kMinimapTestClass, -1, 0);
    ShowWorldMapUnitSlot(units_, slot);
    SetWorldMapUnitPosition(units_, slot, x, y);
  }

  Proc* parent_ = nullptr;
  Proc* units_ = nullptr;
};

TEST_F(WorldMapMinimapTest, TheCornerByTheCurrentCornerAndTheCursorsQuadrant) {
  // Cursor points with the camera at 0: quadrants 0..3 and the band.
  const int points[5][2] = {{20, 20}, {200, 20}, {20, 130}, {200, 130}, {100, 20}};
  // Rows are the current corner, columns the cursor's quadrant, with the band last. Only the
  // diagonal moves: corners 0, 1 and 2 go to 3, and corner 3 goes to 2. In all other cells the
  // minimap stays where it is.
  const int want[4][5] = {{3, 0, 0, 0, 0}, {1, 3, 1, 1, 1}, {2, 2, 3, 2, 2}, {3, 3, 3, 2, 3}};
  for (int corner = 0; corner < 4; ++corner) {
    for (int quadrant = 0; quadrant < 5; ++quadrant) {
      SCOPED_TRACE(testing::Message() << "corner " << corner << " quadrant " << quadrant);
      // The former minimap and its picture must go, or its columns could be taken for those of the
      // new one.
      ProcTerminateAllByScript(kGmapRaderScript);
      FillBgMap(BgMapBuffer(0), 0);
      ShowAt(corner);
      Cursor(points[quadrant][0], points[quadrant][1]);
      ProcSpawn(kGmapRaderScript, 3);
      // One frame to start and four steps of the slide, the same count SelectSlidesItOutAndBackIn
      // goes through step by step.
      for (int frame = 0; frame < 5; ++frame) Frame();
      EXPECT_EQ(MinimapCorner(), want[corner][quadrant]);
      EXPECT_EQ(ColumnsShown(want[corner][quadrant]), Full());
    }
  }
}

TEST_F(WorldMapMinimapTest, TheBandKeepsItAndItsOwnQuadrantMovesIt) {
  ShowAt(0);
  State().cursorShown = 1;
  Cursor(200, 20);  // quadrant 1: stays at the top-left
  StartWorldMapMinimap(nullptr);
  for (int frame = 0; frame < 6; ++frame) Frame();
  ASSERT_EQ(ColumnsShown(0), Full());
  // 64 + 8 = 72 is the band's first position, so the last point tests its left edge.
  for (const int x : {150, 100, 64}) {  // within the band: screen x + 8 from 72 to 167
    Cursor(x, 20);
    Frame();
    EXPECT_EQ(ColumnsShown(0), Full()) << x;
    EXPECT_EQ(ProcUserArea<WorldMapMinimap>(Minimap())->closing, 0);
  }
  // A hidden cursor doesn't push the minimap away, even from the quadrant it covers.
  State().cursorShown = 0;
  Cursor(20, 20);  // quadrant 0, but the cursor is hidden
  Frame();
  EXPECT_EQ(ProcUserArea<WorldMapMinimap>(Minimap())->closing, 0);
  State().cursorShown = 1;
  Cursor(21, 20);
  // Closing begins in the very frame that finds the shown cursor in the minimap's own quadrant.
  // Four more frames slide it out, and five more choose the corner and slide it in.
  Frame();
  EXPECT_EQ(ProcUserArea<WorldMapMinimap>(Minimap())->closing, 1);
  for (int frame = 0; frame < 4; ++frame) Frame();
  EXPECT_EQ(ColumnsShown(0), None()) << "slid out";
  for (int frame = 0; frame < 5; ++frame) Frame();
  EXPECT_EQ(MinimapCorner(), 3);
  EXPECT_EQ(ColumnsShown(3), Full()) << "and in at the bottom-right";
}

TEST_F(WorldMapMinimapTest, SelectSlidesItOutAndBackIn) {
  ShowAt(1);
  Cursor(20, 20);
  StartWorldMapMinimap(nullptr);
  // This first frame comes before the slide; the four steps that follow show 1, 2, 5 and 8
  // columns.
  Frame();
  // Right corners grow from the screen's column 29 leftwards.
  const std::vector<std::vector<int>> in = {
      {-1, -1, -1, -1, -1, -1, -1, 0},
      {-1, -1, -1, -1, -1, -1, 0, 1},
      {-1, -1, -1, 0, 1, 2, 3, 4},
      Full(),
  };
  for (const std::vector<int>& columns : in) {
    Frame();
    EXPECT_EQ(ColumnsShown(1), columns);
  }
  Frame();
  // The flag is changed directly, standing in for the key. The next frame only notices it, and the
  // slide out starts on the one after, going through 5, 2, 1 and 0 columns.
  State().flags &= static_cast<uint8_t>(~kWorldMapMinimapShown);  // Select
  Frame();
  const std::vector<std::vector<int>> out = {
      {-1, -1, -1, 0, 1, 2, 3, 4},
      {-1, -1, -1, -1, -1, -1, 0, 1},
      {-1, -1, -1, -1, -1, -1, -1, 0},
      None(),
  };
  for (const std::vector<int>& columns : out) {
    Frame();
    EXPECT_EQ(ColumnsShown(1), columns);
  }
  // Far more frames than a slide takes, to show that the minimap doesn't return while the flag is
  // clear.
  for (int frame = 0; frame < 10; ++frame) Frame();
  EXPECT_EQ(ColumnsShown(1), None()) << "stays hidden";
  State().flags |= kWorldMapMinimapShown;  // Select again
  Frame();
  for (int frame = 0; frame < 4; ++frame) Frame();
  EXPECT_EQ(ColumnsShown(1), Full());
}

TEST_F(WorldMapMinimapTest, LeftCornersShowTheRightPartFirst) {
  ShowAt(2);
  // Quadrant 1 differs from corner 2, so the cursor doesn't disturb the slide.
  Cursor(200, 20);
  StartWorldMapMinimap(nullptr);
  Frame();
  const std::vector<std::vector<int>> in = {
      {7, -1, -1, -1, -1, -1, -1, -1},
      {6, 7, -1, -1, -1, -1, -1, -1},
      {3, 4, 5, 6, 7, -1, -1, -1},
      Full(),
  };
  // Screen column c shows picture column c less the origin: at -7, column 0 shows 7, and at -3,
  // columns 0 to 4 show 3 to 7. Only the column slides; the row is 12 throughout.
  const int origins[] = {-7, -6, -3, 0};
  for (int step = 0; step < 4; ++step) {
    Frame();
    EXPECT_EQ(ColumnsShown(2), in[step]);
    EXPECT_EQ(ProcUserArea<WorldMapMinimap>(Minimap())->originColumn, origins[step]);
    EXPECT_EQ(ProcUserArea<WorldMapMinimap>(Minimap())->originRow, 12);
  }
}

TEST_F(WorldMapMinimapTest, MarksMapWorldPointsIntoTheMiniature) {
  // The marks' colours follow this process's colorStep, so it must exist before DrawMinimap is
  // called; step 5 is looked for in the palette at the end.
  Proc* cursor = StartGmapCursor(3, kWorldMapCursorTileValue, kWorldMapCursorPalette, nullptr);
  ProcUserArea<WorldMapCursor>(cursor)->colorStep = 5;
  State().nodeStates[28] = kWorldMapNodeShown | kWorldMapNodeMarked;  // node 28 at (344, 40)
  // The 480 by 320 world shrinks to 63 by 43 with the fraction dropped. World (479, 319) gives
  // (62, 42); the mark is queued one pixel left and seven down, at (61, 49), plus eight pixels for
  // each tile of the origin.
  const struct {
    int originColumn, originRow, cursorX, cursorY;
    int x, y;  // where the cursor's mark is queued
  } cases[] = {
      {0, 0, 0, 0, -1, 7},
      {0, 0, 479, 319, 61, 49},
      {22, 12, 0, 0, 175, 103},
      {22, 12, 479, 319, 237, 145},
      {-7, 0, 240, 160, 31 - 56 - 1, 21 + 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "origin " << c.originColumn << "," << c.originRow << " cursor "
                                    << c.cursorX << "," << c.cursorY);
    ResetSpriteLists();
    Cursor(c.cursorX, c.cursorY);
    // A local minimap is drawn directly, so the origin is just what the row says and no slide
    // changes it.
    WorldMapMinimap minimap{};
    minimap.originColumn = static_cast<int8_t>(c.originColumn);
    minimap.originRow = static_cast<int8_t>(c.originRow);
    DrawMinimap(&minimap);
    const std::vector<QueuedSprite> queued = QueuedInLayer(0);
    // No unit is shown, so only two marks are left, the node's before the cursor's.
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[0].tileBase, kMinimapDestinationMark);
    EXPECT_EQ(queued[0].x, 45 + c.originColumn * 8 - 1)
        << "node 28: (344 * 63 / 480, 40 * 43 / 320) = (45, 5)";
    EXPECT_EQ(queued[0].y, 5 + c.originRow * 8 + 7);
    EXPECT_EQ(queued[1].tileBase, kMinimapCursorMark);
    EXPECT_EQ(queued[1].x, c.x);
    EXPECT_EQ(queued[1].y, c.y);
    EXPECT_EQ(ListSize(queued[1].list), 0) << "one 8 by 8 sprite";
    EXPECT_EQ(ListShape(queued[1].list), 0);
  }
  // Object palettes follow the 16 background ones, so this is object palette 9, colours 9 and 7.
  EXPECT_EQ(gPaletteBuffer[(16 + 9) * 16 + 9], MinimapTestColor(kMinimapColor9Table, 5));
  EXPECT_EQ(gPaletteBuffer[(16 + 9) * 16 + 7], MinimapTestColor(kMinimapColor7Table, 5));
}

TEST_F(WorldMapMinimapTest, MarksPastTheLeftEdgeAreCulledAndMonstersGoByHeight) {
  // Sliding in from the left, origin column -7: a mark's x is its miniature
  // x less 56. The cursor shows from miniature x 25 (world 191), the lord
  // and the monsters from 27 (world 206).
  const struct {
    // The points sit on either side of the rounding: 190 * 63 / 480 is 24 and 191 gives 25; 205
    // gives 26 and 206 gives 27.
    const char* name;
    int slot;  // -1: the cursor
    int worldX;
    bool queued;
  } cases[] = {
      {"cursor", -1, 190, false}, {"cursor", -1, 191, true},  {"lord", 0, 205, false},
      {"lord", 0, 206, true},     {"monster", 5, 205, false}, {"monster", 5, 206, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << " at " << c.worldX);
    ResetSpriteLists();
    // Removes the unit placed by the previous row, whose mark would otherwise be counted again.
    std::memset(State().units, 0, sizeof State().units);
    Cursor(c.slot < 0 ? c.worldX : 0, 100);
    if (c.slot >= 0) PlaceUnit(c.slot, c.worldX, 100);
    WorldMapMinimap minimap{};
    minimap.originColumn = -7;
    DrawMinimap(&minimap);
    // The slot alone decides the mark looked for: 0 is the lord, and the other slot used here, 5,
    // a monster.
    const uint16_t mark = c.slot < 0    ? kMinimapCursorMark
                          : c.slot == 0 ? kMinimapLordMark
                                        : kMinimapMonsterMark;
    int found = 0;
    for (const QueuedSprite& sprite : QueuedInLayer(0)) found += sprite.tileBase == mark;
    EXPECT_EQ(found, c.queued ? 1 : 0);
  }

  ResetSpriteLists();
  std::memset(State().units, 0, sizeof State().units);
  // Slots 4, 5 and 6 stand at y 200, 40 and 120, so slot order and height order differ and the
  // test can tell them apart.
  PlaceUnit(4, 100, 200);
  PlaceUnit(5, 120, 40);
  PlaceUnit(6, 140, 120);
  WorldMapMinimap minimap{};
  DrawMinimap(&minimap);
  std::vector<int> heights;
  for (const QueuedSprite& sprite : QueuedInLayer(0)) {
    if (sprite.tileBase == kMinimapMonsterMark) heights.push_back(sprite.y);
  }
  // Works out to 12, 23 and 33, which are slots 5, 6 and 4.
  const std::vector<int> want = {40 * 43 / 320 + 7, 120 * 43 / 320 + 7, 200 * 43 / 320 + 7};
  EXPECT_EQ(heights, want) << "queued in order of increasing y";
  // Only the shown bit is cleared; the unit itself stays placed, so the flag alone must suppress
  // the mark. The lists are emptied next, or the three earlier marks would be counted too.
  State().units[6].flags &= static_cast<uint8_t>(~kWorldMapUnitShown);
  ResetSpriteLists();
  DrawMinimap(&minimap);
  int monsters = 0;
  for (const QueuedSprite& sprite : QueuedInLayer(0)) monsters += sprite.tileBase == kMinimapMonsterMark;
  EXPECT_EQ(monsters, 2) << "a hidden slot has no mark";
}

}  // namespace
