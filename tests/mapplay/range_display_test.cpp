// The range display: which kinds a unit's ranges show, the squares drawn for
// the visible part of the map, the colour ramps, the squares' appear
// animation and the clear when the display ends.
#include "mapplay/range_display.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "data/rom_table_finder.h"
#include "engine/core/play_clock.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "port/core/memory_map.h"
#include "rules/action_data.h"
#include "rules/items.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/movement_ranges.h"
#include "tests/harness/map/ascii_chapter.h"
#include "tests/harness/range_square_rom.h"

namespace {

// Runs the range display on a small chapter drawn in ASCII and checks what it leaves in shared
// state. The fixture writes items and square graphics into a test ROM, builds the chapter, then
// hands over the frame table's address. Tests start a display from a unit or from a bare mask of
// kinds, step its process tree by hand, and read back the movement and range grids, the BG2
// buffer, the palette buffer and video memory. Because that state outlives a display, tests that
// loop over cases end the running one before they start the next.
constexpr int kRangeDisplayWeapon = 1;  // range 1-2
constexpr int kRangeDisplayStaff = 2;   // range 1
constexpr uint32_t kRangeDisplayMovingAgain = 0x40;

using range_square_rom::FrameByte;
using range_square_rom::RampColor;
constexpr int kBlue = 0;
constexpr int kRed = 1;
constexpr int kGreen = 2;
constexpr int kNoRamp = -1;

class RangeDisplayTest : public AsciiChapterTest {
 protected:
  void SetUp() override {
    AsciiChapterTest::SetUp();
    ProcSystemInit();
  }

  // Puts the squares' frames, their table and the ramps into the ROM; the
  // next chapter build installs them.
  uint32_t PutSquareData() { return range_square_rom::PutSquares(rom_.Builder()); }

  // Unit 1 at 'A' with the foot class (move 5), a 1-2 weapon and a staff in
  // the ROM; the display's data installed and its frame table known.
  MapUnit* Build(const std::vector<std::string>& rows) {
    ItemSheet weapon = Item(kRangeDisplayWeapon, kItemWeapon, 0, 30, 10);
    // The high digit is the nearest distance and the low digit the farthest: 0x12 reaches 1 to 2
    // tiles, and the staff's 0x11 only the adjacent ones.
    weapon.range = 0x12;
    rom_.PutItem(kRangeDisplayWeapon, weapon);
    ItemSheet staff = Item(kRangeDisplayStaff, kItemStaff, 4, 10, 10);
    staff.range = 0x11;
    rom_.PutItem(kRangeDisplayStaff, staff);
    // The graphics must go in before BuildChapter, which installs the ROM; the returned console
    // address is turned into a pointer only after that.
    const uint32_t table = PutSquareData();
    BuildChapter(rows, {{'A', 1}});
    BuildRangeSquareFrameTable(ConsoleAddress<const uint8_t>(table));
    // With nothing spent the unit has its full 5 steps, and with the camera at the origin a map
    // cell and its screen cell have the same coordinates. Tests that need other values set them
    // after Build.
    gActionData.movementSpent = 0;
    gMapScreenState.cameraX = gMapScreenState.cameraY = 0;
    return UnitBySlot(1);
  }

  static Proc* Display() { return ProcFindByScript(kRangeDisplayScript); }
  static Proc* Appear() { return ProcFindByScript(kRangeSquaresAppearScript); }
  // Steps only the processes under root 4, once per call, so a test decides exactly how many
  // frames have passed.
  static void RunFrame() { ProcRunTree(gProcTreeRoots[4]); }

  // Each test frame is filled with a single byte value, FrameByte(n), so comparing every byte with
  // one value tells which frame was copied and that the copy is complete.
  static bool VramHolds(uint32_t address, uint8_t value) {
    const uint8_t* bytes = ConsoleAddress<const uint8_t>(address);
    for (int n = 0; n < kRangeSquareFrameBytes; ++n) {
      if (bytes[n] != value) return false;
    }
    return true;
  }

  // Looks only at cells inside the current map, so anything the grids hold past its width and
  // height doesn't count.
  static int CountNonZero(uint8_t** grid) {
    int count = 0;
    for (int y = 0; y < gBattleMapGrids.height; ++y)
      for (int x = 0; x < gBattleMapGrids.width; ++x) count += grid[y][x] != 0;
    return count;
  }
};

// 9 by 7 cells with the unit at (4, 3): its 5 steps are cut by the map's edges, which does not
// matter to the tests that use this map.
const std::vector<std::string> kOpen = {
    ".........", ".........", ".........", "....A....", ".........", ".........", ".........",
};

TEST_F(RangeDisplayTest, KindsFollowWhatTheUnitCanUseAndTheViewCounter) {
  struct Case {
    const char* name;
    std::vector<uint16_t> items;
    int counter;
    uint32_t state;
    // Bit 0x1 is movement, 0x2 attack and 0x4 staff, so movement with a weapon's reach is 0x3 and
    // with a staff's 0x5.
    uint16_t mask;
  };
  const Case cases[] = {
      {"nothing usable", {}, 0, 0, 0x1},
      {"a weapon", {kRangeDisplayWeapon}, 0, 0, 0x3},
      {"a staff", {kRangeDisplayStaff}, 0, 0, 0x5},
      {"both, even counter: weapons", {kRangeDisplayWeapon, kRangeDisplayStaff}, 2, 0, 0x3},
      {"both, odd counter: staves", {kRangeDisplayStaff, kRangeDisplayWeapon}, 1, 0, 0x5},
      {"moving again: movement only", {kRangeDisplayWeapon}, 0, kRangeDisplayMovingAgain, 0x1},
  };
  MapUnit* unit = Build(kOpen);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A display that is still running keeps the kinds it started with, so without this the second
    // case would read the first one's mask.
    EndRangeDisplay();
    std::memset(unit->items, 0, sizeof unit->items);
    for (size_t n = 0; n < c.items.size(); ++n) unit->items[n] = c.items[n];
    unit->state = c.state;
    gMapScreenState.rangeViewCounter = static_cast<uint8_t>(c.counter);
    // The 7s serve both branches below: they must survive when the unit is moving again, and must
    // be gone when only movement is shown.
    FillMapGrid(gBattleMapGrids.RangeMap, 7);
    ShowUnitRanges(unit);
    ASSERT_NE(Display(), nullptr);
    EXPECT_EQ(ProcUserArea<RangeDisplayState>(Display())->mask, c.mask);
    if (c.state & kRangeDisplayMovingAgain) {
      // The range grid is left as the action left it.
      EXPECT_EQ(gBattleMapGrids.RangeMap[0][0], 7);
    } else {
      // Compares two truths: the grid has marked cells exactly when the mask holds more than the
      // movement bit.
      EXPECT_EQ(CountNonZero(gBattleMapGrids.RangeMap) != 0, c.mask != 0x1)
          << GridText(gBattleMapGrids.RangeMap);
    }
  }
}

// Only the unit's magic rank changes between the two cases. The mask stays 0x3 in both, because
// the unit still holds a weapon; it is the range grid that comes out empty once the rank is above
// zero.
TEST_F(RangeDisplayTest, SealingZonesKeepAMagicUsersReachOut) {
  constexpr int kSealer = 3;
  constexpr uint32_t kSealsMagic = 0x4000000;
  CharacterSheet sealer = Character(kSealer, kFootClass);
  sealer.abilities = kSealsMagic;
  // Has to precede Build, which installs the ROM that CharacterSheetOf reads from later.
  rom_.PutCharacter(kSealer, sealer);
  std::vector<std::string> rows = kOpen;
  // The farthest cells are the bottom corners: (0, 6) is 4 + 6 = 10 steps from (4, 0).
  rows[0][4] = 'S';  // within 10 steps of every cell
  MapUnit* unit = Build(rows);
  MapUnit* enemy = UnitBySlot(0x81);
  // BuildChapter was given unit 1 alone, so the enemy's record is filled in by hand; the refresh
  // comes after its position is set so that the maps include it.
  WipeUnitRecord(enemy);
  enemy->character = CharacterSheetOf(kSealer);
  enemy->unitClass = ClassSheetOf(kFootClass);
  enemy->x = 4;
  enemy->y = 0;
  RefreshUnitAndFogMaps();
  unit->items[0] = kRangeDisplayWeapon;
  const std::pair<const char*, int> cases[] = {{"no magic rank", 0}, {"an anima rank", 1}};
  for (const auto& [name, anima] : cases) {
    SCOPED_TRACE(name);
    EndRangeDisplay();
    unit->weaponExp[5] = static_cast<uint8_t>(anima);
    ShowUnitRanges(unit);
    EXPECT_EQ(ProcUserArea<RangeDisplayState>(Display())->mask, 0x3);
    EXPECT_EQ(CountNonZero(gBattleMapGrids.RangeMap) == 0, anima != 0) << GridText(gBattleMapGrids.RangeMap);
  }
}

// 5 steps less 3 spent leave 2. From (4, 3), the cell (6, 3) costs exactly 2 and is reached, while
// (7, 3) would cost 3 and stays at or above kReachableCost.
TEST_F(RangeDisplayTest, TheSpentCostShortensTheMovement) {
  MapUnit* unit = Build(kOpen);
  gActionData.movementSpent = 3;
  ShowUnitRanges(unit);
  EXPECT_EQ(gBattleMapGrids.MovementMap[3][6], 2);
  EXPECT_GE(gBattleMapGrids.MovementMap[3][7], kReachableCost) << GridText(gBattleMapGrids.MovementMap);
}

TEST_F(RangeDisplayTest, SquaresCoverTheVisibleCellsFromTheCamera) {
  std::vector<std::string> rows(14, std::string(20, '.'));
  rows[6][8] = 'A';
  MapUnit* unit = Build(rows);
  unit->items[0] = kRangeDisplayWeapon;
  gActionData.movementSpent = 3;  // 2 steps, then a 1-2 reach
  // The view is 15 by 10 cells, so this camera shows columns 3 to 17 and rows 2 to 11. The unit at
  // (8, 6) reaches 4 cells in all, columns 4 to 12 and rows 2 to 10, so no square is cut off.
  gMapScreenState.cameraX = 3 * 16;
  gMapScreenState.cameraY = 2 * 16;
  // Whatever the layer held before: every view cell is written over, red
  // squares in their second form; cells outside the view keep it.
  const uint16_t kBefore = 0x0ABC;
  uint16_t* bg2 = BgMapBuffer(2);
  FillBgMap(bg2, kBefore);
  // Sets the three window enable bits so that the check after the call can see the display switch
  // them off.
  gDisplayRegisterShadow.displayControl |= 0xE000;
  ShowUnitRanges(unit);

  int blue = 0;
  int red = 0;
  for (int row = 0; row < 10; ++row) {
    for (int column = 0; column < 15; ++column) {
      const int x = 3 + column;
      const int y = 2 + row;
      uint16_t expected = 0;
      // Movement is tested first because a cell can be in both grids, and a reachable cell must be
      // blue. The unit's own cell counts as reachable.
      if (gBattleMapGrids.MovementMap[y][x] < 128) {
        // The top digit of an entry is its palette and the low ten bits its tile: 0x4280 is
        // palette 4, tile 0x280; 0x5284 is palette 5, tile 0x284, four tiles on, where the second
        // set of squares starts.
        expected = 0x4280;
        ++blue;
      } else if (gBattleMapGrids.RangeMap[y][x]) {
        expected = 0x5284;
        ++red;
      }
      for (int corner = 0; corner < 4; ++corner) {
        SCOPED_TRACE(testing::Message() << "cell " << x << "," << y << " corner " << corner);
        // A cell covers 2 by 2 entries in a map 32 wide; corners run left to right, then down. The
        // unit's cell is column 5, row 4, so its corner 3 is entry (8 + 1) * 32 + 10 + 1 = 299.
        const uint16_t entry = bg2[(2 * row + corner / 2) * 32 + 2 * column + corner % 2];
        EXPECT_EQ(entry, expected ? expected + corner : 0);
      }
    }
  }
  // A diamond of radius 2 and the ring of 1-2 around it, all in view.
  EXPECT_EQ(blue, 13);
  // All cells within 4 steps number 41; taking away the 13 within 2 steps leaves 28.
  EXPECT_EQ(red, 28);
  EXPECT_EQ(bg2[2 * (6 - 2) * 32 + 2 * (8 - 3)], 0x4280) << "the unit's own tile";
  EXPECT_EQ(bg2[30], kBefore) << "metatile column 15";
  EXPECT_EQ(bg2[20 * 32 + 4], kBefore) << "metatile row 10";
  EXPECT_TRUE(gMapScreenState.flags & kMapFlagRangeSquares);
  EXPECT_EQ(gDisplayRegisterShadow.displayControl & 0xE000, 0);
  // The two blend weights are in sixteenths, so 10 and 6 add up to the full brightness.
  EXPECT_EQ(gDisplayRegisterShadow.blendAlpha[0], 10);
  EXPECT_EQ(gDisplayRegisterShadow.blendAlpha[1], 6);
}

// The ramps colour the squares: the blue squares' entries (0x4280) take
// background palette 4 and the red ones' (0x5280) palette 5; slots 8 and 10
// of 8 colours are those palettes (byte offsets 0x82 and 0xA2 into the
// palette: their colours 1 on, colour 0 staying clear).
TEST_F(RangeDisplayTest, RampsCycleEveryTwoFramesInTheSquaresPalettes) {
  struct Case {
    const char* name;
    uint16_t mask;
    uint32_t frame;
    int blueSquaresRamp;  // in palette 4
    int redSquaresRamp;   // in palette 5
  };
  const Case cases[] = {
      {"movement at frame 0", 0x1, 0, kBlue, kNoRamp},
      {"movement and attack at frame 5", 0x3, 5, kBlue, kRed},
      {"movement and staff at frame 63", 0x5, 63, kBlue, kGreen},
      {"wraps at frame 64", 0x3, 64, kBlue, kRed},
      {"blue in slot 10 at frame 100", 0x10, 100, kNoRamp, kBlue},
  };
  Build(kOpen);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EndRangeDisplay();
    // Emptied so that a palette without a ramp can be checked as still zero, and no colours are
    // left from the previous case.
    std::memset(gPaletteBuffer, 0, sizeof gPaletteBuffer);
    ShowRangesInMode(c.mask);
    // Written after the display starts and just before its step, so the ramp is taken from exactly
    // this frame.
    WritePlayFrameCounter(c.frame);
    RunFrame();
    // The ramp moves one colour every 2 frames and repeats after 32 moves: frame 5 gives 2, frame
    // 63 gives 31, frame 64 gives 0 again, and frame 100 gives 50 - 32 = 18.
    const int t = static_cast<int>(c.frame / 2 % 32);
    for (int i = 0; i < 15; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(gPaletteBuffer[16 * 4 + 1 + i],
                c.blueSquaresRamp == kNoRamp ? 0 : RampColor(c.blueSquaresRamp, t + i));
      EXPECT_EQ(gPaletteBuffer[16 * 5 + 1 + i],
                c.redSquaresRamp == kNoRamp ? 0 : RampColor(c.redSquaresRamp, t + i));
    }
  }
}

TEST_F(RangeDisplayTest, EndingClearsTheSquaresOfMovementKinds) {
  struct Case {
    const char* name;
    uint16_t mask;
    bool cleared;
  };
  const Case cases[] = {
      {"movement", 0x3, true},
      {"blue in slot 10", 0x10, true},
      {"attack only", 0x2, false},
  };
  MapUnit* unit = Build(kOpen);
  unit->items[0] = kRangeDisplayWeapon;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // This first display fills the movement and range grids from the unit; the second one, started
    // from the mask alone, draws from those grids.
    ShowUnitRanges(unit);
    EndRangeDisplay();
    ShowRangesInMode(c.mask);
    gMapScreenState.flags |= kMapFlagCursorInRange;
    // The unit's own cell (4, 3), entry 200. It is blue whatever the mask says, which proves there
    // were squares on the layer to clear.
    const uint16_t before = BgMapBuffer(2)[2 * 3 * 32 + 2 * 4];
    ASSERT_EQ(before, 0x4280);
    EndRangeDisplay();
    EXPECT_EQ(Display(), nullptr);
    EXPECT_EQ(Appear(), nullptr);
    // Both flags go in every case, even for attack only, where the squares themselves stay in the
    // buffer.
    EXPECT_EQ(gMapScreenState.flags & (kMapFlagRangeSquares | kMapFlagCursorInRange), 0);
    int nonZero = 0;
    for (int n = 0; n < kBgMapEntries; ++n) nonZero += BgMapBuffer(2)[n] != 0;
    EXPECT_EQ(nonZero == 0, c.cleared);
  }
}

TEST_F(RangeDisplayTest, SquaresAppearFrameByFrame) {
  Build(kOpen);
  std::memset(ConsoleAddress<uint8_t>(kRangeSquareTilesVram), 0, 2 * kRangeSquareFrameBytes);
  ShowRangesInMode(0x1);
  EXPECT_TRUE(VramHolds(kRangeSquareOverTilesVram, FrameByte(0)));
  // The first step already shows frame 2, and the step that shows the last frame also ends the
  // animation, so the check after the loop needs no extra step.
  for (int frame = 2; frame < kRangeSquareFrameCount; ++frame) {
    SCOPED_TRACE(frame);
    ASSERT_NE(Appear(), nullptr);
    RunFrame();
    EXPECT_TRUE(VramHolds(kRangeSquareTilesVram, FrameByte(frame)));
  }
  EXPECT_EQ(Appear(), nullptr) << "ends after the last frame";
  EXPECT_NE(Display(), nullptr);

  // Redrawn while on screen: the whole squares at once, both sets.
  std::memset(ConsoleAddress<uint8_t>(kRangeSquareTilesVram), 0, 2 * kRangeSquareFrameBytes);
  ShowRangesInMode(0x3);
  EXPECT_EQ(ProcUserArea<RangeDisplayState>(Display())->mask, 0x1) << "the kinds stay";
  EXPECT_TRUE(VramHolds(kRangeSquareTilesVram, FrameByte(0)));
  EXPECT_TRUE(VramHolds(kRangeSquareOverTilesVram, FrameByte(0)));

  // A new display over squares still shown skips the animation.
  ProcTerminateAllByScript(kRangeDisplayScript);
  gMapScreenState.flags |= kMapFlagRangeSquares;
  std::memset(ConsoleAddress<uint8_t>(kRangeSquareTilesVram), 0, 2 * kRangeSquareFrameBytes);
  ShowRangesInMode(0x1);
  EXPECT_EQ(Appear(), nullptr);
  EXPECT_TRUE(VramHolds(kRangeSquareTilesVram, FrameByte(0)));
  EXPECT_TRUE(VramHolds(kRangeSquareOverTilesVram, FrameByte(0)));
}

TEST_F(RangeDisplayTest, AMissingFrameTableLeavesTheSquaresBlankAndSaysSoOnce) {
  Build(kOpen);
  // Replaces the table Build registered. The capture starts after this call, so the message it
  // catches comes from showing or stepping the display.
  BuildRangeSquareFrameTable(nullptr);
  std::memset(ConsoleAddress<uint8_t>(kRangeSquareTilesVram), 0, kRangeSquareFrameBytes);
  StderrCapture capture;
  ShowRangesInMode(0x1);
  // Several steps, so that a message written on every frame would show up more than once.
  for (int n = 0; n < 8; ++n) RunFrame();
  const std::string log = capture.Take();
  EXPECT_TRUE(VramHolds(kRangeSquareTilesVram, 0));
  const std::string line = "range display:";
  const size_t first = log.find(line);
  ASSERT_NE(first, std::string::npos) << log;
  EXPECT_EQ(log.find(line, first + 1), std::string::npos) << log;
}

TEST_F(RangeDisplayTest, TheFrameTableIsFoundByItsFirstFrame) {
  const RomTableRow* row = nullptr;
  for (int n = 0; n < kRomTableRowCount; ++n) {
    if (std::string(kRomTableRows[n].name) == "range square frames") row = &kRomTableRows[n];
  }
  ASSERT_NE(row, nullptr);
  const uint32_t table = PutSquareData();
  rom_.Install();
  RomTableResult found = FindRomTable(*row);
  EXPECT_EQ(found.matches, 1);
  EXPECT_EQ(found.address, table);

  // Offset 12 is the fourth 4-byte pointer. The first frame is unchanged and still matches, so
  // this shows that one later pointer out of range is enough to reject the table.
  rom_.Builder().Put32(table + 12, 0x0A000000);  // a frame past the ROM
  rom_.Install();
  found = FindRomTable(*row);
  EXPECT_EQ(found.matches, 0);
}

}  // namespace
