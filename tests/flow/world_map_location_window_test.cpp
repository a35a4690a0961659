// The world map's location window: the cursor's quadrant, where the window
// stands, its slides, the redraw for a neighbouring node, shop icons, the
// unit part and the lowest clears of the scratch images.
#include "flow/world_map_location_window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "data/world_map_tables.h"
#include "data/world_map_window_tables.h"
#include "engine/core/proc.h"
#include "engine/core/ram_layout.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_layers.h"
#include "engine/text/font.h"
#include "engine/text/line.h"
#include "flow/world_map.h"
#include "flow/world_map_movement.h"
#include "tests/harness/rules_fixture.h"
#include "tests/harness/ui/interface_test_support.h"

namespace {

// A frame block's image entry at (row, column): tells its place.
uint16_t LocationFrameEntry(int row, int column) {
  // With at most 9 rows and 13 columns the column fits in the low four bits, so the row can be
  // read back with a shift: (8, 12) gives 0x18C. The 0x100 keeps the value of (0, 0) from being 0,
  // which the tests read as an empty cell.
  return static_cast<uint16_t>(0x100 + row * 0x10 + column);
}

constexpr int kLocationCharacter = 1;
constexpr int kLocationClass = 60;
constexpr int kLocationCharacterName = 3001;
constexpr int kLocationClassName = 3002;
constexpr uint32_t kLocationClassPortraitColors = 0x087AB220;  // small portrait 0x7F04
constexpr uint32_t kLocationAltPortraitColors = 0x087AB240;    // small portrait 0x7F02

// Node places used below (the cursor put on a node's point stands on it).
constexpr int kLocationNode0 = 0;  // (152, 88)
constexpr int kLocationNode3 = 3;  // (120, 152)
constexpr int kLocationNode4 = 4;  // (152, 152)

// Fixture for the window run as a process and for direct calls of its fill, build and draw
// functions. The world map state, the background buffers and the palette buffer are shared
// globals, so a test that loops over cases has to reset whatever an earlier case could have left
// behind.
class WorldMapLocationWindowTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    ProcSystemInit();
    ResetSpriteLists();
    std::memset(&GetWorldMapState(), 0, sizeof(WorldMapState));
    RomBuilder& rom = rom_.Builder();
    PutTestFont(rom);
    PutFrameBlock(rom, kLocationSmallFrame, kLocationWindowSmallHeight);
    PutFrameBlock(rom, kLocationBigFrame, kLocationWindowBigHeight);
    int n = 1;
    // The palettes are filled with the bytes 1 to 6, one value per palette. Any single colour
    // therefore tells which palette was loaded: the empty frame's colours are 0x0101, the army
    // frame's 0x0202.
    for (const uint32_t palette :
         {kLocationEmptyFramePalette, kLocationArmyFramePalette, kLocationEnemyFramePalette,
          kLocationThirdFramePalette, kLocationClassPortraitColors, kLocationAltPortraitColors}) {
      rom.PutBytes(palette, std::vector<uint8_t>(32, static_cast<uint8_t>(n++)));
    }
    CharacterSheet lord = Character(kLocationCharacter, 1);
    lord.nameTextId = kLocationCharacterName;
    // Goes with the small portrait 0x7F02, whose colours the face test expects for this character.
    lord.altPortrait = 2;
    rom_.PutCharacter(kLocationCharacter, lord);
    rom_.PutClass(1, Class(1));
    ClassSheet monster = Class(kLocationClass);
    monster.nameTextId = kLocationClassName;
    rom_.PutClass(kLocationClass, monster);
    rom_.SetText(kLocationCharacterName, "Lord");
    rom_.SetText(kLocationClassName, "Wight");
    rom_.Install();
    InitDefaultFont();
  }

  // The block is stored bottom row first.
  static void PutFrameBlock(RomBuilder& rom, uint32_t address, int height) {
    // The block's header holds width and height less one, so the 9-row window starts with the
    // bytes 12 and 8.
    std::vector<uint8_t> block = {kLocationWindowWidth - 1, static_cast<uint8_t>(height - 1)};
    for (int stored = 0; stored < height; ++stored) {
      for (int column = 0; column < kLocationWindowWidth; ++column) {
        // Stored row 0 is the image's lowest row: with height 4 it carries the entries of row 3. A
        // loader that kept the stored order would show up as reversed row numbers in
        // FrameRowsShown.
        const uint16_t entry = LocationFrameEntry(height - 1 - stored, column);
        // Map entries are 16 bits wide and little-endian, so the low byte goes first.
        block.push_back(static_cast<uint8_t>(entry));
        block.push_back(static_cast<uint8_t>(entry >> 8));
      }
    }
    rom.PutBytes(address, block);
  }

  static WorldMapState& State() { return GetWorldMapState(); }
  static void Show(int node) { State().nodeStates[node] |= kWorldMapNodeShown; }
  // Cursor positions carry 8 fraction bits while node places are whole pixels, hence the shift: x
  // 152 becomes 38912. The camera below is kept in whole pixels.
  static void CursorOn(int node) {
    const WorldMapNodeDef* def = GetWorldMapNodeDef(node);
    State().cursorX = def->x << 8;
    State().cursorY = def->y << 8;
  }
  static void Camera(int x, int y) {
    State().cameraX = static_cast<int16_t>(x);
    State().cameraY = static_cast<int16_t>(y);
  }

  static Proc* Window() { return ProcFindByScript(kLocationWindowScript); }
  // Reads the user area of the running window process, so it may be used only while that process
  // exists, between StartLocationWindow and EndLocationWindow.
  static WorldMapLocationWindow* Record() { return ProcUserArea<WorldMapLocationWindow>(Window()); }
  // Runs only tree 3, which is where a window started with a null parent is expected to run here.
  // The sprite lists are emptied first so that sprites don't pile up over the frames.
  void Frame() {
    ResetSpriteLists();
    ProcRunTree(gProcTreeRoots[3]);
  }

  // The frame rows shown at screen column `column`: for each screen row from
  // the top, the image row its frame entry came from; stops at an empty row.
  static std::vector<int> FrameRowsShown(int column) {
    std::vector<int> rows;
    // Ten rows are one more than the big window has, so a row left over below it appears as an
    // extra element instead of going unseen.
    for (int row = 0; row < 10; ++row) {
      const uint16_t entry = BgMapBuffer(1)[row * 32 + column];
      if (entry == 0) break;
      // Undoes LocationFrameEntry after the tile base is taken off: the cell from row 3, column 12
      // leaves 0x3C, and the shift gives 3.
      rows.push_back((entry - kLocationFrameBase - 0x100) >> 4);
    }
    return rows;
  }
  // The lowest `count` rows of an image `height` rows high, which is what a half-slid window
  // shows: Tail(9, 3) is {6, 7, 8}. A count of 0 gives an empty list, the window fully out.
  static std::vector<int> Tail(int height, int count) {
    std::vector<int> rows;
    for (int row = height - count; row < height; ++row) rows.push_back(row);
    return rows;
  }
  static uint16_t TextEntry(int row, int column) {
    return WorldMapTextImage()[(kLocationImageRow + row) * 32 + kLocationImageColumn + column];
  }
};

// Without the band the screen splits at its middle, and the middle itself belongs to the left and
// upper side: cursor 112 gives 112 + 8 = 120, still left, and 113 gives 121, right. Likewise 72
// gives 80, still upper, and 73 lower. The result counts 0 and 1 on top, 2 and 3 below.
TEST_F(WorldMapLocationWindowTest, TheQuadrantWithAndWithoutTheBand) {
  struct QuadrantCase {
    int cameraX, cameraY, cursorX, cursorY;
    bool band;
    int want;
  };
  // Screen point = cursor - camera + 8.
  const QuadrantCase cases[] = {
      {0, 0, 112, 72, false, 0},   {0, 0, 113, 72, false, 1},   {0, 0, 112, 73, false, 2},
      {0, 0, 113, 73, false, 3},   {40, 16, 152, 88, false, 0}, {39, 15, 152, 88, false, 3},
      {0, 0, 63, 20, true, 0},     {0, 0, 64, 20, true, 4},     {0, 0, 159, 20, true, 4},
      {0, 0, 160, 20, true, 1},    {0, 0, 20, 39, true, 0},     {0, 0, 20, 40, true, 4},
      {0, 0, 20, 103, true, 4},    {0, 0, 20, 104, true, 2},    {0, 0, 200, 130, true, 3},
      {100, 50, 164, 90, true, 4},
  };
  for (const QuadrantCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "camera " << c.cameraX << "," << c.cameraY << " cursor " << c.cursorX
                                    << "," << c.cursorY << (c.band ? " with the band" : ""));
    Camera(c.cameraX, c.cameraY);
    State().cursorX = c.cursorX << 8;
    State().cursorY = c.cursorY << 8;
    // The margins 32 and 48 make a band around the middle: screen y 48 to 111 and screen x 72 to
    // 167. Being inside it on one axis is enough for the result 4, as cursor (64, 20) shows with x
    // 72 but y 28. With margins of 0 there is no band.
    EXPECT_EQ(c.band ? ScreenQuadrantOfCursor(32, 32, 48, 48) : ScreenQuadrantOfCursor(0, 0, 0, 0), c.want);
  }
}

TEST_F(WorldMapLocationWindowTest, ItStandsTopLeftOnlyForTheTopRightQuadrant) {
  // Node 0 at (152, 88) lands in each quadrant by the camera.
  const struct {
    // The node's screen point is (152 - cameraX + 8, 88 - cameraY + 8). Camera (40, 16) puts it at
    // (120, 80), quadrant 0; one pixel less in x moves it to the right half, one less in y to the
    // lower half. Column 17 plus 13 columns ends at column 29, the last on screen.
    int cameraX, cameraY, column;
  } cases[] = {{40, 16, 17}, {39, 16, 0}, {40, 15, 17}, {39, 15, 17}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "camera " << c.cameraX << "," << c.cameraY);
    ProcSystemInit();
    // The window of the case before is still in these buffers and would count as a frame on the
    // wrong side.
    for (const int bg : {0, 1}) FillBgMap(BgMapBuffer(bg), 0);
    Show(kLocationNode0);
    CursorOn(kLocationNode0);
    Camera(c.cameraX, c.cameraY);
    StartLocationWindow(nullptr);
    // One frame finds the node, three slide the window in and the last one shows it at rest.
    for (int frame = 0; frame < 5; ++frame) Frame();
    EXPECT_EQ(FrameRowsShown(c.column), Tail(4, 4));
    EXPECT_EQ(FrameRowsShown(c.column + 12).size(), 4u) << "13 columns";
    EXPECT_TRUE(FrameRowsShown(c.column == 0 ? 17 : 0).empty()) << "nothing on the other side";
    EXPECT_TRUE(BgMapBuffer(1)[c.column + 13] == 0);
    EndLocationWindow();
  }
}

TEST_F(WorldMapLocationWindowTest, SlidesInAndOutSmallAndBig) {
  // The rows visible after each slide frame. The way out is not the way in reversed for the big
  // window: it comes in with 3, 7 and 9 rows but leaves with 6, 2 and 0.
  const struct {
    bool big;
    std::vector<int> in;
    std::vector<int> out;
  } cases[] = {{false, {1, 3, 4}, {3, 1, 0}}, {true, {3, 7, 9}, {6, 2, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.big ? "big" : "small");
    ProcSystemInit();
    std::memset(&GetWorldMapState(), 0, sizeof(WorldMapState));
    Show(kLocationNode0);
    CursorOn(kLocationNode0);
    Camera(40, 16);  // quadrant 0: right side
    // A shown unit standing on the node is what makes the window big. The fields are flags, node
    // and id.
    if (c.big) State().units[0] = {kWorldMapUnitShown, kLocationNode0, kLocationCharacter};
    const int height = c.big ? 9 : 4;
    StartLocationWindow(nullptr);
    Frame();
    EXPECT_TRUE(FrameRowsShown(17).empty()) << "the first frame finds the node";
    for (const int rows : c.in) {
      Frame();
      EXPECT_EQ(FrameRowsShown(17), Tail(height, rows)) << "the window comes down from the top edge";
      // The sliding mark is dropped in the same frame that shows the full height, not in the one
      // after.
      EXPECT_EQ(Record()->sliding, rows != height);
    }
    Frame();
    EXPECT_EQ(FrameRowsShown(17), Tail(height, height)) << "shown";
    State().cursorX += 64 << 8;  // off every shown node
    // This frame notices that the cursor has left the node; the row counts in `out` start with the
    // next one.
    Frame();
    for (const int rows : c.out) {
      Frame();
      EXPECT_EQ(FrameRowsShown(17), Tail(height, rows));
    }
    EXPECT_EQ(Record()->corner, kLocationCornerNone);
    EXPECT_EQ(Record()->closing, 0);
    Frame();
    EXPECT_TRUE(FrameRowsShown(17).empty()) << "waits for a node";
    EndLocationWindow();
  }
}

TEST_F(WorldMapLocationWindowTest, ANeighbouringNodeRedrawsAtOnceWithoutASlide) {
  Show(kLocationNode3);
  Show(kLocationNode4);
  // Only node 4 has a unit, so going between the two nodes also changes the height between 4 and 9
  // rows. The id is a class number here because of the class flag.
  State().units[4] = {kWorldMapUnitShown | kWorldMapUnitClassId, kLocationNode4, kLocationClass};
  CursorOn(kLocationNode3);
  Camera(0, 0);  // both nodes in quadrant 3
  StartLocationWindow(nullptr);
  for (int frame = 0; frame < 5; ++frame) Frame();
  ASSERT_EQ(FrameRowsShown(17), Tail(4, 4));
  CursorOn(kLocationNode4);
  // A single frame must do it all. A slide would need one frame to notice the change and several
  // more to move.
  Frame();
  EXPECT_EQ(FrameRowsShown(17), Tail(9, 9)) << "the big window at once";
  EXPECT_EQ(Record()->shownNode, kLocationNode4);
  EXPECT_EQ(Record()->sliding, 0);
  EXPECT_EQ(Record()->closing, 0);
  CursorOn(kLocationNode3);
  Frame();
  // FrameRowsShown reads on until an empty cell, so rows 4 to 8 of the big window would lengthen
  // the list if they were still there.
  EXPECT_EQ(FrameRowsShown(17), Tail(4, 4)) << "and the small one back, the big one's rows erased";
}

TEST_F(WorldMapLocationWindowTest, ANodeOnTheOtherSideTakesTheWindowThereAndLeavesNoneBehind) {
  // Camera (30, 16): node 1 (88, 72) in quadrant 0, node 0 (152, 88) in 1.
  Show(kLocationNode0);
  Show(1);
  CursorOn(1);
  Camera(30, 16);
  StartLocationWindow(nullptr);
  for (int frame = 0; frame < 5; ++frame) Frame();
  ASSERT_EQ(FrameRowsShown(17), Tail(4, 4));
  // The window changes sides in one frame when the node changes, in both directions. This differs
  // from the same node crossing into another quadrant, where the window slides out and in again.
  for (const int node : {kLocationNode0, 1, kLocationNode0}) {
    SCOPED_TRACE(testing::Message() << "to node " << node);
    CursorOn(node);
    Frame();
    const int here = node == 1 ? 17 : 0;
    EXPECT_EQ(FrameRowsShown(here), Tail(4, 4));
    EXPECT_TRUE(FrameRowsShown(17 - here).empty()) << "the other side erased";
    EXPECT_EQ(Record()->corner, node == 1 ? kLocationCornerRight : 0);
    EXPECT_EQ(Window()->routine != nullptr, true) << "stays shown";
  }
  // The loop ended on node 0, so the window stands on the left. One frame notices the empty ground
  // and three slide it out.
  State().cursorX += 64 << 8;  // off the nodes: slides out where it stands
  for (int frame = 0; frame < 4; ++frame) Frame();
  EXPECT_TRUE(FrameRowsShown(0).empty());
  EXPECT_TRUE(FrameRowsShown(17).empty());
}

TEST_F(WorldMapLocationWindowTest, CrossingToTheTopRightQuadrantSlidesOutAndBackInOnTheLeft) {
  Show(kLocationNode0);
  CursorOn(kLocationNode0);
  Camera(40, 16);  // the node's point in quadrant 0
  StartLocationWindow(nullptr);
  for (int frame = 0; frame < 5; ++frame) Frame();
  ASSERT_EQ(FrameRowsShown(17).size(), 4u);
  // One pixel moves the screen point from x 120 to 121, over the middle, while the cursor still
  // counts as standing on the node.
  State().cursorX += 1 << 8;  // the same node, quadrant 1
  // One frame to notice and three to slide out; the next four find the node again and slide in on
  // the new side.
  for (int frame = 0; frame < 4; ++frame) Frame();
  EXPECT_TRUE(FrameRowsShown(17).empty()) << "slid out on the right";
  for (int frame = 0; frame < 4; ++frame) Frame();
  EXPECT_EQ(FrameRowsShown(0), Tail(4, 4)) << "and in on the left";
}

TEST_F(WorldMapLocationWindowTest, ShopIconsUnlessTheNodeIsMarked) {
  const struct {
    int node;
    bool marked;
    uint16_t armory, vendor;
  } cases[] = {
      {5, false, kLocationArmoryIcon, kLocationVendorIcon},
      {5, true, 0, 0},
      {2, false, kLocationArmoryIcon, 0},
      {11, false, 0, kLocationVendorIcon},
      {0, false, 0, 0},
  };
  // FillLocationWindow is called without the window process, so the record is made by hand. Its
  // two text lines need their tiles before the fill draws names into them.
  WorldMapLocationWindow window{};
  InitTextLine(&window.nodeName, 8);
  InitTextLine(&window.unitName, 8);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "node " << c.node << (c.marked ? " marked" : ""));
    State().nodeStates[c.node] = c.marked ? kWorldMapNodeShown | kWorldMapNodeMarked : kWorldMapNodeShown;
    // Icons left from another node must go.
    WorldMapTextImage()[kLocationImageRow * 32 + kLocationImageColumn + 9] = 0x7777;
    WorldMapTextImage()[kLocationImageRow * 32 + kLocationImageColumn + 10] = 0x7777;
    FillLocationWindow(&window, c.node);
    EXPECT_EQ(TextEntry(0, 9), c.armory);
    EXPECT_EQ(TextEntry(0, 10), c.vendor);
  }
}

TEST_F(WorldMapLocationWindowTest, TheUnitPartFacesNamesAndLevels) {
  const struct {
    const char* name;
    int slot;
    uint8_t flags;
    int id;
    int level;  // of the character's unit; -1: no unit in the table
    uint32_t framePalette;
    uint32_t portraitColors;
    const char* text;
    // Upper and lower tile of each digit, the lower one 0x20 further on. The upper tile is 0x5235
    // plus the digit: level 12 gives 0x5236 and 0x5237, level 7 gives 0x523C with the tens cell
    // left at 0.
    uint16_t tens[2], units[2];
  } cases[] = {
      {"a class unit",
       4,
       kWorldMapUnitClassId,
       kLocationClass,
       0,
       kLocationEnemyFramePalette,
       kLocationClassPortraitColors,
       "Wight",
       {kLocationDashTop, kLocationDashBottom},
       {kLocationDashTop, kLocationDashBottom}},
      {"the lord at level 12",
       0,
       0,
       kLocationCharacter,
       12,
       kLocationArmyFramePalette,
       kLocationAltPortraitColors,
       "Lord",
       {0x5236, 0x5256},
       {0x5237, 0x5257}},
      {"level 7: no tens digit",
       0,
       0,
       kLocationCharacter,
       7,
       kLocationArmyFramePalette,
       kLocationAltPortraitColors,
       "Lord",
       {0, 0},
       {0x523C, 0x525C}},
      {"a third-colour slot without a unit record",
       2,
       0,
       kLocationCharacter,
       -1,
       kLocationThirdFramePalette,
       kLocationAltPortraitColors,
       "Lord",
       {kLocationDashTop, kLocationDashBottom},
       {kLocationDashTop, kLocationDashBottom}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::memset(&GetWorldMapState(), 0, sizeof(WorldMapState));
    // The last case relies on an empty unit table; a record left from the level cases would give
    // it digits instead of dashes.
    WipeAllUnitRecords();
    if (c.level >= 0) {
      MapUnit* unit = PlainUnit(1);
      unit->level = static_cast<int8_t>(c.level);
    }
    ClearLocationImageBuffers();
    InitDefaultFont();
    WorldMapLocationWindow window{};
    InitTextLine(&window.nodeName, 8);
    InitTextLine(&window.unitName, 8);
    State().nodeStates[kLocationNode0] = kWorldMapNodeShown;
    // The casts are required because the flag sum and the id are ints, which may not be narrowed
    // inside braces.
    State().units[c.slot] = {static_cast<uint8_t>(kWorldMapUnitShown | c.flags), kLocationNode0,
                             static_cast<int16_t>(c.id)};
    FillLocationWindow(&window, kLocationNode0);
    EXPECT_EQ(window.big, 1);
    // The frame's colours follow the unit's slot, not its kind: slot 0 takes the army palette,
    // slot 2 the third and slot 4 the enemy one. The first colour is enough to tell them apart, as
    // SetUp fills each palette with one value.
    EXPECT_EQ(gPaletteBuffer[8 * 16], *RomData<uint16_t>(c.framePalette)) << "frame colours in bank 8";
    EXPECT_EQ(gPaletteBuffer[4 * 16], *RomData<uint16_t>(c.portraitColors)) << "the face's small portrait";
    EXPECT_EQ(TextEntry(4, 1), 0x4000 + kLocationFaceTile) << "the face at row 4, column 1";
    // The face is 4 by 4 tiles numbered row by row, so its last cell is 3 * 4 + 3 = 15 past the
    // first. The 0x4000 selects palette bank 4, where the portrait's colours were checked.
    EXPECT_EQ(TextEntry(7, 4), 0x4000 + kLocationFaceTile + 15);
    EXPECT_EQ(TextEntry(6, 6), kLocationLevelLabelTop);
    EXPECT_EQ(TextEntry(7, 7), kLocationLevelLabelBottom + 1);
    EXPECT_EQ(TextEntry(6, 8), c.tens[0]);
    EXPECT_EQ(TextEntry(7, 8), c.tens[1]);
    EXPECT_EQ(TextEntry(6, 9), c.units[0]);
    EXPECT_EQ(TextEntry(7, 9), c.units[1]);
    // The name line holds what a line of the same font shows for the text,
    // centred in 68 pixels in colour 5.
    TextLine expected{};
    InitTextLine(&expected, 8);
    DrawTextAt(&expected, CenteringOffset(68, c.text), 5, c.text);
    const uint8_t* drawn = ConsoleAddress<uint8_t>(gDefaultFont.vramBase + 64u * window.unitName.firstColumn);
    const uint8_t* wanted = ConsoleAddress<uint8_t>(gDefaultFont.vramBase + 64u * expected.firstColumn);
    // Each text column is two 32-byte tiles, one above the other, so the line's 8 columns take 8 *
    // 64 bytes.
    EXPECT_EQ(std::memcmp(drawn, wanted, 8 * 64), 0) << "the unit's name";
    EXPECT_EQ(TextEntry(5, 5), TextEntry(4, 5) + 1) << "the name line's lower half under its upper";
  }
}

TEST_F(WorldMapLocationWindowTest, TheBigWindowsLowestClearsStayInsideEachImage) {
  // What lies past each image's spare row, and the spare row's cells the
  // window's last column reaches.
  const uint32_t afterText = kWorldMapTextImageAddress + kWorldMapImageBytes;
  const uint32_t afterFrame = kWorldMapFrameImageAddress + kWorldMapImageBytes;
  ClearLocationImageBuffers();
  *ConsoleAddress<uint16_t>(afterFrame) = 0xBEEF;
  // Row 20 lies just below the screen's 20 rows. Filled with 0x5555, a cell tells whether a clear
  // reached it: 0 if so, the mark if not.
  for (const uint32_t image : {kWorldMapTextImageAddress, kWorldMapFrameImageAddress}) {
    for (int column = 0; column < 32; ++column) ConsoleAddress<uint16_t>(image)[20 * 32 + column] = 0x5555;
  }
  WorldMapLocationWindow window{};
  InitTextLine(&window.nodeName, 8);
  InitTextLine(&window.unitName, 8);
  // Set by hand because BuildLocationWindowImage is tested here without the fill that otherwise
  // sets the record.
  window.big = 1;
  window.classId = kLocationClass;
  BuildLocationWindowImage(&window);
  // A clear running on past the frame image's spare row would overwrite this mark.
  EXPECT_EQ(*ConsoleAddress<uint16_t>(afterFrame), 0xBEEF);
  const uint16_t* frameSpare = WorldMapFrameImage() + 20 * 32;
  EXPECT_EQ(frameSpare[0], 0) << "the lowest row's 13th and 14th cells wrap into the spare row";
  EXPECT_EQ(frameSpare[1], 0);
  EXPECT_EQ(frameSpare[2], 0x5555) << "and no further";
  EXPECT_EQ(ConsoleAddress<uint16_t>(afterText)[0], 0) << "the text image's clears end a row higher";
  // The frame's last column read back through the same addressing.
  DrawLocationWindowRows(0, 9, true);
  // Row 8 and column 12 are the big window's last cell, the one most easily lost when the clears
  // and the drawing disagree about where a row wraps.
  EXPECT_EQ(BgMapBuffer(1)[8 * 32 + 17 + 12], kLocationFrameBase + LocationFrameEntry(8, 12));
  EXPECT_EQ(BgMapBuffer(1)[8 * 32 + 17 + 13], 0) << "13 columns drawn, the 14th cleared";
}

}  // namespace
