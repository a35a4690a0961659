// The opening: its column streaming and line hooks, the backdrop, a run
// without keys and a skip at any point, which must leave nothing running.
#include "flow/opening.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "data/native_functions.h"
#include "data/opening_data.h"
#include "engine/core/interrupts.h"
#include "engine/core/ram_layout.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "tests/flow/attract_screen_support.h"
#include "tests/harness/opening_rom.h"

namespace {

// Exercises the opening on emulated console memory at three depths. Single routines are called
// directly after their inputs are laid out in map pages, registers or the test ROM, and their
// results are read from the display shadows, video memory or sprite queues. Step routines are run
// on a held process that the test steers by hand. Whole runs spawn the script under a controller
// and advance it frame by frame, watching the process's current routine to know where it stands.
// The backdrop tests need the ROM installed and its row tables built before anything scrolls.
constexpr uint32_t kPageA = kOpeningPageAddress;
constexpr uint32_t kPageB = kOpeningPageAddress + kOpeningPageBytes;
// Marks map entries that no stream touched. It must differ from everything a stream can write
// here: 0x100 to 0x11F, 0x200 to 0x21F, the same with 0xF000 added, and 0 for a cleared column.
constexpr uint16_t kUntouched = 0xEEEE;
// Keeps a process alive without a script step of its own, so that a test can set its routine and
// state and call the routine by hand.
constexpr ProcCommand kHeldScript[] = {ProcCmdHalt(), ProcCmdEnd()};

// Page A's column c holds 0x100 + c, page B's 0x200 + c, on every row.
void FillPages() {
  for (int row = 0; row < 32; ++row) {
    for (int column = 0; column < 32; ++column) {
      // Both ranges stay below 0x400, so a palette number in the top four bits never collides with
      // them: 0x100 in palette 15 reads 0xF100.
      ConsoleAddress<uint16_t>(kPageA)[row * 32 + column] = static_cast<uint16_t>(0x100 + column);
      ConsoleAddress<uint16_t>(kPageB)[row * 32 + column] = static_cast<uint16_t>(0x200 + column);
    }
  }
}

// The map buffer's columns that were written, with their row 0 and row 19
// entries (equal on every row of the pages).
struct Written {
  int bufferColumn;
  uint16_t entry;
};

// Scans from column 0 up, so the result is in buffer order, not in the order of streaming. A
// stream that wraps from column 31 to 0 is therefore expected as 0, 1, 31.
std::vector<Written> WrittenColumns(int bg) {
  std::vector<Written> written;
  const uint16_t* map = BgMapBuffer(bg);
  for (int column = 0; column < 32; ++column) {
    // A column cleared to 0 still counts as written, because 0 is not the marker.
    if (map[column] == kUntouched) continue;
    // The picture is 20 rows high, so row 19 must match row 0 and row 20 must still hold the
    // marker in each written column.
    EXPECT_EQ(map[19 * 32 + column], map[column]) << "column " << column << " row 19";
    EXPECT_EQ(map[20 * 32 + column], kUntouched) << "row 20 is below the picture";
    written.push_back({column, map[column]});
  }
  return written;
}

// Lets GoogleTest compare whole vectors of columns. It is found through the type's namespace, so
// it has to stay in the same one as the struct.
bool operator==(const Written& a, const Written& b) {
  return a.bufferColumn == b.bufferColumn && a.entry == b.entry;
}

// GoogleTest picks this up by its name and argument type, and shows a failing column as {3, 0x103}
// rather than as raw bytes.
void PrintTo(const Written& w, std::ostream* out) {
  *out << "{" << w.bufferColumn << ", 0x" << std::hex << w.entry << "}";
}

class OpeningStreamTest : public InterfaceTest {};

// Forward, the new columns run from previous / 8 + 1 to position / 8, with column 0 included when
// previous is 0: 264 from 240 gives 31, 32 and 33, and the last two land in buffer columns 0 and 1
// from page B. The scroll is position + 16. Backward, the left edge is the pages' total width less
// width and position: 512 - 200 - 40 = 272, column 34, and the move from 16 (column 37) writes 34
// to 36, which are page B's 2 to 4.
TEST_F(OpeningStreamTest, ColumnsWrittenTheirValuesAndTheScroll) {
  struct Case {
    const char* name;
    bool backward;
    int position, previous, width;
    bool pageB, palette15;
    // Has to be listed by ascending buffer column, the order in which the map is scanned.
    std::vector<Written> written;
    int scrollX;
  };
  const Case cases[] = {
      {"forward from 0",
       false,
       40,
       0,
       0,
       true,
       false,
       {{0, 0x100}, {1, 0x101}, {2, 0x102}, {3, 0x103}, {4, 0x104}, {5, 0x105}},
       56},
      {"forward on", false, 40, 16, 0, true, false, {{3, 0x103}, {4, 0x104}, {5, 0x105}}, 56},
      {"forward into page B", false, 264, 240, 0, true, false, {{0, 0x200}, {1, 0x201}, {31, 0x11F}}, 280},
      {"forward past 31 without page B",
       false,
       264,
       240,
       0,
       false,
       false,
       {{0, 0}, {1, 0}, {31, 0x11F}},
       280},
      {"forward past 63", false, 520, 496, 0, true, false, {{0, 0}, {1, 0}, {31, 0x21F}}, 536},
      {"forward in palette 15", false, 8, 0, 0, true, true, {{0, 0xF100}, {1, 0xF101}}, 24},
      {"backward from 0 (taken as -8)", true, 0, 0, 200, true, false, {{7, 0x207}}, 312},
      {"backward on", true, 40, 16, 200, true, false, {{2, 0x202}, {3, 0x203}, {4, 0x204}}, 272},
      {"backward without page B", true, 16, 8, 200, false, false, {{5, 0x105}}, 40},
      {"backward past column 0", true, 384, 360, 200, true, false, {{23, 0}, {24, 0}, {25, 0}}, 0x10000 - 72},
      {"backward in palette 15", true, 0, 0, 200, true, true, {{7, 0xF207}}, 312},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FillPages();
    // All cases share one map buffer, so the marker is laid down again or columns of the case
    // before would count as written.
    FillBgMap(BgMapBuffer(1), kUntouched);
    if (c.backward) {
      // Address 0 for page B means there is none. The pages are then 256 pixels wide: the forward
      // stream clears columns past 31, and the backward edge is 256 - 200 - 16 = 40.
      StreamBgColumnsBackward(c.position, c.previous, c.width, 1, kPageA, c.pageB ? kPageB : 0, c.palette15);
    } else {
      StreamBgColumnsForward(c.position, c.previous, c.width, 1, kPageA, c.pageB ? kPageB : 0, c.palette15);
    }
    EXPECT_EQ(WrittenColumns(1), c.written);
    // The shadow holds 16 bits, so an edge left of the pages wraps: 512 - 200 - 384 = -72 is
    // stored as 0x10000 - 72.
    EXPECT_EQ(gDisplayRegisterShadow.bgOffset[1].x, static_cast<uint16_t>(c.scrollX));
    EXPECT_EQ(gDisplayRegisterShadow.bgOffset[1].y, 0);
  }
}

// ---- Line hooks ----

struct LineValues {
  // The map's byte offset in video memory, not the block number that the register holds.
  int bg2MapBase;
  uint16_t blend;
};

// What each line of a frame leaves in the registers, the hook run at each
// of the 228 lines; a frame before it sets the state the frame starts from.
std::vector<LineValues> RunHookOverFrame(void (*hook)()) {
  std::vector<LineValues> values(kLinesPerFrame);
  // BG2's control register is the third of the 16-bit background controls, hence + 4. The two low
  // bits are set on purpose so that a test can see the hook leave them alone.
  Reg16(kRegBgControl + 4) = 0x0003;
  Reg16(kRegBlendControl) = 0;
  // The second pass overwrites the values of the first. Only then do the early lines show what the
  // end of the previous frame left, which matters for a hook that writes only at certain lines.
  for (int pass = 0; pass < 2; ++pass) {
    for (int line = 0; line < kLinesPerFrame; ++line) {
      // The hook finds out which line it is on from this register, so the register has to be set
      // before the call.
      Reg16(kRegLineCounter) = static_cast<uint16_t>(line);
      hook();
      // Bits 8 to 12 are the map's block number and a block is 0x800 bytes: block 29 gives 0xE800,
      // block 30 gives 0xF000.
      values[static_cast<size_t>(line)] = {(Reg16(kRegBgControl + 4) & kBgMapBaseMask) >> 8 << 11,
                                           Reg16(kRegBlendControl)};
    }
  }
  return values;
}

class OpeningLineHookTest : public InterfaceTest {};

// The three splits are the two ends of the screen and its middle.
TEST_F(OpeningLineHookTest, SplitScreenHookSwitchesBg2AndTheBlendAtTheSplitLine) {
  for (const int split : {0, 80, 160}) {
    SCOPED_TRACE(split);
    OpeningSplitLine() = static_cast<int16_t>(split);
    const std::vector<LineValues> values = RunHookOverFrame(SplitScreenLineHook);
    for (int line = 0; line < kLinesPerFrame; ++line) {
      SCOPED_TRACE(line);
      const bool below = split == 0 || (line >= split && line <= kScreenHeight);
      EXPECT_EQ(values[static_cast<size_t>(line)].bg2MapBase, below ? 0xE800 : 0xF000);
      // The two values differ in bit 2 alone, which makes BG2 a first target of the blend.
      EXPECT_EQ(values[static_cast<size_t>(line)].blend, below ? 0x0C42 : 0x0C46);
      EXPECT_EQ(Reg16(kRegBgControl + 4) & 3, 3) << "only the map base changes";
    }
  }
}

TEST_F(OpeningLineHookTest, DarkBandHookDarkensFromItsLineToTheEndOfTheScreen) {
  OpeningDarkLine() = 120;
  const std::vector<LineValues> values = RunHookOverFrame(DarkBandLineHook);
  for (int line = 0; line < kLinesPerFrame; ++line) {
    SCOPED_TRACE(line);
    const bool dark = line >= 120 && line <= kScreenHeight;
    EXPECT_EQ(values[static_cast<size_t>(line)].blend, dark ? 0x0CCF : 0x0C46);
  }
}

// Scene code writes the requested lines and the hooks read the other pair. The copier joins the
// two once per frame, so a split cannot move while the picture is being drawn.
TEST_F(OpeningLineHookTest, TheHooksReadTheLinesCopiedAtTheVerticalBlank) {
  OpeningSplitLineRequested() = 40;
  OpeningDarkLineRequested() = 130;
  EXPECT_EQ(OpeningSplitLine(), 0);
  // Spawned into tree 0, the tree that is run for the vertical blank. Each RunTree(0) below
  // therefore stands for one blank.
  ASSERT_NE(ProcSpawn(kWipeLineCopierScript, 0), nullptr);
  RunTree(0);
  EXPECT_EQ(OpeningSplitLine(), 40);
  OpeningSplitLineRequested() = 50;
  EXPECT_EQ(OpeningSplitLine(), 40) << "no change before the next vertical blank";
  RunTree(0);
  EXPECT_EQ(OpeningSplitLine(), 50);
  EXPECT_EQ(OpeningDarkLine(), 130);
}

// ---- The backdrop ----

class OpeningBackdropTest : public InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    opening_rom::PutBackdropTables(rom);
    ExtendRomPastTables(rom);
    rom.Install();
    // Both builders read the tables through console addresses, so they can run only after the ROM
    // has been installed.
    BuildOpeningBackdropRowTiles(ConsoleAddress<const uint8_t>(opening_rom::kTilesTable));
    BuildOpeningBackdropRowMaps(ConsoleAddress<const uint8_t>(opening_rom::kMapsTable));
  }

  // A slot is 0x400 bytes, 32 tiles of 32 bytes. The 22 slots fill 0x8000 to 0xD7FF and so end
  // below the map at 0xE800.
  static uint8_t* SlotTiles(int slot) { return ConsoleAddress<uint8_t>(kVramBase + 0x8000 + 0x400 * slot); }
  static uint16_t* MapRow(int row) { return ConsoleAddress<uint16_t>(kVramBase + 0xE800) + 32 * row; }

  RomBuilder rom;
};

// A move loads rows previous / 8 + 21 to position / 8 + 20. From 8 to 70 that is rows 22 to 28.
// Row 99 is the last: 640 from 624 would reach row 100 but loads 99 only, and 656 from 640 loads
// nothing.
TEST_F(OpeningBackdropTest, AMoveLoadsTheRowsItUncoversIntoTheirSlotsAndMapRows) {
  struct Case {
    int position, previous;
    std::vector<int> rows;
  };
  const Case cases[] = {
      {0, 0, {}},       {8, 0, {21}},     {16, 0, {21, 22}}, {70, 8, {22, 23, 24, 25, 26, 27, 28}},
      {624, 616, {98}}, {640, 624, {99}}, {656, 640, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.position << " from " << c.previous);
    // The slots and the map are filled with a marker before each move. What no longer starts with
    // the marker afterwards was loaded by this move.
    std::memset(ConsoleAddress<uint8_t>(kVramBase + 0x8000), 0xAA, 22 * 0x400);
    std::memset(MapRow(0), 0xAA, 32 * 32 * 2);
    ScrollOpeningBackdrop(c.position, c.previous);
    EXPECT_EQ(gDisplayRegisterShadow.bgOffset[2].x, 0);
    // The offset falls as the position grows and wraps in 16 bits: at 624 it is 96 - 624 = -528,
    // stored as 65008.
    EXPECT_EQ(gDisplayRegisterShadow.bgOffset[2].y, static_cast<uint16_t>(96 - c.position));
    std::vector<int> loadedSlots;
    std::vector<int> loadedMapRows;
    for (int slot = 0; slot < 22; ++slot)
      if (SlotTiles(slot)[0] != 0xAA) loadedSlots.push_back(slot);
    for (int row = 0; row < 32; ++row)
      if (MapRow(row)[0] != 0xAAAA) loadedMapRows.push_back(row);
    std::vector<int> wantSlots;
    std::vector<int> wantMapRows;
    for (const int row : c.rows) {
      // Rows count from the bottom of the picture while slots and map rows count from the top. Row
      // 21 goes to slot 78 % 22 = 12 and map row 31 - 21 = 10; row 99 goes to slot 0 and map row
      // 31 - 3 = 28.
      wantSlots.push_back((99 - row) % 22);
      wantMapRows.push_back(31 - row % 32);
    }
    // Ascending rows give descending slots and map rows, with jumps where they wrap, whereas the
    // scan above collected them in ascending order.
    std::sort(wantSlots.begin(), wantSlots.end());
    std::sort(wantMapRows.begin(), wantMapRows.end());
    EXPECT_EQ(loadedSlots, wantSlots);
    EXPECT_EQ(loadedMapRows, wantMapRows);
    for (const int row : c.rows) {
      SCOPED_TRACE(testing::Message() << "row " << row);
      const int slot = (99 - row) % 22;
      EXPECT_EQ(SlotTiles(slot)[0], opening_rom::RowTileByte(row));
      // Byte 959 is the last of 30 tiles of 32 bytes. The two tiles after it must keep the marker.
      EXPECT_EQ(SlotTiles(slot)[959], opening_rom::RowTileByte(row));
      EXPECT_EQ(SlotTiles(slot)[960], 0xAA) << "30 tiles of the slot's 32";
      // The flip and palette bits come from the ROM's map entry, and the tile number is replaced
      // by the slot's own. Row 21 in slot 12 uses tiles 384 to 413; the highest possible number,
      // 21 * 32 + 29 = 701, still fits the ten bits.
      for (int column = 0; column < 30; ++column)
        EXPECT_EQ(MapRow(31 - row % 32)[column],
                  (opening_rom::RowMapEntry(row, column) & 0xFC00) | (slot * 32 + column));
      EXPECT_EQ(MapRow(31 - row % 32)[30], 0xAAAA);
    }
  }
}

// The position is frame * 624 / 1072 rounded down: frame 536 gives 312, frame 1071 gives 623. From
// frame 1072 on it holds at 624.
TEST_F(OpeningBackdropTest, ThePositionFollowsItsLineAndStaysAt624) {
  Proc* proc = ProcSpawn(kHeldScript, 3);
  OpeningState* s = OpeningStateOf(proc);
  struct Case {
    int frame;
    int position;
  };
  const Case cases[] = {{0, 0}, {536, 312}, {1071, 623}, {1072, 624}, {1073, 624}, {4000, 624}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    *s = {};
    s->backdropFrame = static_cast<uint16_t>(c.frame);
    // An arbitrary value that is not on the line, which shows that the old position is saved
    // before the new one is worked out.
    s->backdropPosition = 5;
    StepOpeningBackdropScroll(proc);
    EXPECT_EQ(s->backdropPrevious, 5);
    EXPECT_EQ(s->backdropPosition, c.position);
    // The frame counter runs on even when the position no longer moves.
    EXPECT_EQ(s->backdropFrame, c.frame + 1);
  }
}

TEST_F(OpeningBackdropTest, StarsAppearAfterTheirFrame) {
  Proc* proc = ProcSpawn(kHeldScript, 3);
  OpeningState* s = OpeningStateOf(proc);
  *s = {};
  struct Case {
    int t;
    size_t stars;
  };
  for (const Case& c : {Case{28, 0}, Case{29, 0}, Case{30, 1}, Case{142, 41}, Case{143, 42}, Case{209, 42}}) {
    SCOPED_TRACE(c.t);
    // The step queues its sprites anew at each call, so the queue is emptied first; otherwise
    // stars of earlier cases would be counted as well.
    ResetSpriteLists();
    s->stepCounter = static_cast<uint16_t>(c.t);
    // A step clears its process's routine when it has finished, so the routine is put back before
    // each case.
    proc->routine = LoadOpeningBackdropRows;
    LoadOpeningBackdropRows(proc);
    EXPECT_EQ(QueuedInLayer(0).size(), c.stars);
  }
  ResetSpriteLists();
  s->stepCounter = 30;
  LoadOpeningBackdropRows(proc);
  const std::vector<QueuedSprite> first = QueuedInLayer(0);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].x, 88);
  EXPECT_EQ(first[0].y, 112);
  EXPECT_EQ(first[0].tileBase, 0x308A);
}

// ---- Whole runs under the controller ----

class OpeningRunTest : public AttractScreenTest {
 protected:
  // The whole script also needs the portrait and scene pictures, which the backdrop tests do
  // without.
  void SetUp() override {
    AttractScreenTest::SetUp();
    opening_rom::PutBackdropTables(rom);
    opening_rom::PutOpeningPictures(rom);
    ExtendRomPastTables(rom);
    rom.Install();
    BuildOpeningBackdropRowTiles(ConsoleAddress<const uint8_t>(opening_rom::kTilesTable));
    BuildOpeningBackdropRowMaps(ConsoleAddress<const uint8_t>(opening_rom::kMapsTable));
  }

  // A frame: the main loop's trees, then the vertical blank's tree 0.
  void OpeningFrame(uint16_t held = 0) {
    Frame(held);
    // The copier of the wipe lines lives in tree 0. Without this call the line hooks would never
    // see a requested line.
    RunTree(0);
  }

  // Looked up by script each time, so that an ended opening gives null rather than a stale
  // pointer.
  Proc* Opening() const { return ProcFindByScript(kOpeningScript); }

  // Frames until the opening has ended; -1 past the limit.
  int RunToTheEnd(int limit = 4000) {
    for (int frame = 1; frame <= limit; ++frame) {
      OpeningFrame();
      // Checked after the frame has run, so the smallest result is 1.
      if (!Opening()) return frame;
    }
    return -1;
  }

  // Shared by the full run and the skips, because both ways out owe the next screen the same
  // state. It covers the opening, the processes it spawns, the line hook and the display control
  // bits.
  void ExpectNothingLeftRunning() {
    EXPECT_EQ(ProcFindByScript(kOpeningScript), nullptr);
    for (const ProcCommand* child : {kOpeningSkipWatcherScript, kOpeningPrologueFadeScript,
                                     kOpeningBrightenScript, kOpeningWhiteningScript, kWipeLineCopierScript,
                                     kBackdropDarkenOutScript, kBackdropDarkenInScript, kOpeningCloudScript})
      EXPECT_EQ(ProcFindByScript(child), nullptr);
    // A hook left installed would go on changing BG2's map base and the blend at each line of
    // whatever screen comes next.
    EXPECT_EQ(kHBlankHookA.Get(), nullptr);
    EXPECT_EQ(gDisplayRegisterShadow.displayControl & kDisplayWindowBits, 0);
    EXPECT_EQ(gDisplayRegisterShadow.displayControl & kDisplayOneDimensionalSprites, 0);
    EXPECT_EQ(gDisplayRegisterShadow.displayControl & kDisplayAllLayers, 0);
  }
};

// The script's frames: the starting yields and calls, then every step's
// length as the script's table gives it.
constexpr int kPrologueFrames = 89 + 273;
// The two brackets are the two wipe scenes, 150 and 157 frames. With the frames around them the
// sum is 324.
constexpr int kWipeFrames = 1 + 7 + (22 + 1 + 17 + 17 + 57 + 36) + (7 + 22 + 1 + 17 + 17 + 57 + 36) + 9;
// Six portraits of 127 frames each, with 41 frames before the first and 41 between one and the
// next: 1008 in all.
constexpr int kPortraitFrames = 41 + 6 * (17 + 31 + 31 + 31 + 17) + 5 * 41;
constexpr int kStarFieldFrames = 41 + 210;
// One bracket for each of the twelve text scenes, 333 frames together. Scene 2's 8 frames of
// loading are also measured on their own further down.
constexpr int kTextSceneFrames = (39 + 21) + (8 + 19) + (9 + 17) + (10 + 16) + (11 + 14) + (12 + 12) +
                                 (13 + 11) + (14 + 10) + (15 + 9) + (16 + 8) + (17 + 7) + (19 + 6);
constexpr int kEndingFrames = 49 + 49 + 32;
// 362 + 324 + 1008 + 251 + 333 + 130 = 2408 frames. With the 4 added in the test below, a run
// takes 2412, well inside the limit of 4000.
constexpr int kScriptFrames =
    kPrologueFrames + kWipeFrames + kPortraitFrames + kStarFieldFrames + kTextSceneFrames + kEndingFrames;

TEST_F(OpeningRunTest, WithoutKeysItPlaysEveryStepAndEndsWhite) {
  StartUnderController(kOpeningScript);
  ASSERT_NE(Opening(), nullptr);
  const int frames = RunToTheEnd();
  // Two frames before the first step (the start's yields) and two after the
  // closing label (the end step's sleep).
  EXPECT_EQ(frames, kScriptFrames + 4);
  EXPECT_EQ(NextActions(), std::vector<int>{3});
  EXPECT_EQ(gPaletteBuffer[0], 0x7FFF);
  EXPECT_EQ(OpeningBackdropColor(), 0x7FFF);
  ExpectNothingLeftRunning();
}

TEST_F(OpeningRunTest, FromTheWipeScenesOnPaletteLoadsKeepTheBlackBackdrop) {
  StartUnderController(kOpeningScript);
  bool between = false;
  int checked = 0;
  for (int frame = 0; frame < 4000 && Opening(); ++frame) {
    OpeningFrame();
    // The frame just run may have ended the opening, and the lines below read its routine.
    if (!Opening()) break;
    // The saved colour turns black as scene A loads; entry 0 follows at the
    // next palette load, the whitening's, before the window opens.
    if (Opening()->routine == GrowWipeWindowA) between = true;
    if (Opening()->routine == LoadOpeningBackdropRows) break;
    if (!between) continue;
    ++checked;
    ASSERT_EQ(OpeningBackdropColor(), 0) << "frame " << frame;
    ASSERT_EQ(gPaletteBuffer[0], 0) << "frame " << frame;
  }
  // Keeps the test from passing without having looked at anything. The portrait scenes alone,
  // which lie between the two marks, last 1008 frames.
  EXPECT_GT(checked, 1000);
}

TEST_F(OpeningRunTest, APaletteLoadPutsTheSavedColourBackIntoEntryZero) {
  OpeningBackdropColor() = 0x7FFF;
  // The size is in bytes: 8 banks of 16 two-byte colours, entries 0 to 127. Only entry 0 is taken
  // from the saved colour instead of the ROM.
  LoadPaletteKeepBackdrop(0x08B860B8, 0, 8 * 32);
  EXPECT_EQ(gPaletteBuffer[0], 0x7FFF);
  EXPECT_EQ(gPaletteBuffer[1], opening_rom::kBackdropColor);
  EXPECT_EQ(gPaletteBuffer[127], opening_rom::kBackdropColor);
}

TEST_F(OpeningRunTest, ASkipAtAnyPointEndsWithNothingLeftRunning) {
  struct Case {
    const char* name;
    // Asked before each frame with the live opening. The first two cases tell frame 0 from frame 1
    // by whether the skip watcher exists yet, so one key press comes before there is a process to
    // see it.
    std::function<bool(Proc*)> when;
  };
  const Case cases[] = {
      {"frame 0", [](Proc*) { return ProcFindByScript(kOpeningSkipWatcherScript) == nullptr; }},
      {"frame 1", [](Proc*) { return ProcFindByScript(kOpeningSkipWatcherScript) != nullptr; }},
      {"inside a wipe scene with the split hook",
       [](Proc* o) { return o->routine == GrowWipeWindowA && kHBlankHookA.Get() == SplitScreenLineHook; }},
      {"a portrait scene", [](Proc* o) { return o->routine == SlidePortraitOn; }},
      {"a text scene", [](Proc* o) { return o->routine == SlideOpeningPlates3; }},
      {"the last frame",
       [](Proc* o) {
         // The script sleeps in other places too. The white saved colour singles out the closing
         // sleep, and a counter of 1 its final frame.
         return o->routine == ProcSleepRoutine && o->sleepCounter == 1 && OpeningBackdropColor() == 0x7FFF;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a fresh machine, since the case before has run the opening to its end.
    SetUp();
    ForgetNextActions();
    StartUnderController(kOpeningScript);
    bool reached = false;
    for (int frame = 0; frame < 4000 && Opening(); ++frame) {
      if (c.when(Opening())) {
        reached = true;
        break;
      }
      OpeningFrame();
    }
    ASSERT_TRUE(reached);
    // The key is held for one frame only, the one right after the condition was met.
    OpeningFrame(kKeyB);
    const int frames = RunToTheEnd(4);
    // RunToTheEnd gives -1 when the opening outlives the limit, so the lower bound catches a skip
    // that was missed.
    EXPECT_GE(frames, 1);
    EXPECT_LE(frames, 3) << "the end step, then its frame of sleep";
    // A skip leaves action 2 where a full run leaves 3, and a black backdrop where a full run
    // leaves a white one.
    EXPECT_EQ(NextActions(), std::vector<int>{2});
    EXPECT_EQ(gPaletteBuffer[0], 0) << "a black backdrop";
    ExpectNothingLeftRunning();
  }
}

TEST_F(OpeningRunTest, TheBlinkCounterRunsOnAcrossTheTextScenes) {
  StartUnderController(kOpeningScript);
  Proc* opening = Opening();
  for (int frame = 0; frame < 4000 && opening->routine != LoadOpeningTextScene2; ++frame) OpeningFrame();
  ASSERT_EQ(opening->routine, LoadOpeningTextScene2);
  ASSERT_EQ(OpeningStateOf(opening)->stepCounter, 1) << "its first frame has run";
  EXPECT_EQ(OpeningStateOf(opening)->blinkCounter, 39 + 1) << "scene 1's 39 frames, then this one";
  // Scene 2 blinks over 18 frames: at 40, phase 4 of 18, weight 26 x 4 / 18.
  EXPECT_EQ(gDisplayRegisterShadow.blendAlpha[0], 5);
  OpeningFrame();
  EXPECT_EQ(OpeningStateOf(opening)->blinkCounter, 41);
  // 41 is phase 5 of 18, and 26 x 5 / 18 = 7.2 is cut to 7. A counter restarted with the scene
  // would give another weight.
  EXPECT_EQ(gDisplayRegisterShadow.blendAlpha[0], 7);
}

// ---- Text scenes ----

// A step routine run frame by frame on a held process until it clears
// itself; the frames it took.
int RunStep(Proc* proc, ProcRoutine step, const std::function<void(int)>& afterFrame) {
  proc->routine = step;
  for (int t = 0; t < 1000; ++t) {
    // Emptied before each frame so that the callback sees the sprites of that frame alone.
    ResetSpriteLists();
    step(proc);
    afterFrame(t);
    // The callback has already seen the last frame by now, so it ran exactly as often as the count
    // returned.
    if (proc->routine != step) return t + 1;
  }
  return -1;
}

TEST_F(OpeningRunTest, ATextScenesPortraitsLoadOneSlotAFrameFromItsSecondFrame) {
  Proc* proc = ProcSpawn(kHeldScript, 3);
  *OpeningStateOf(proc) = {};
  for (const OpeningPortraitSlot& slot : kOpeningPortraitSlots) {
    std::memset(ConsoleAddress<void>(slot.sheet1), 0xAA, kOpeningPortraitSheetBytes);
    std::memset(ConsoleAddress<void>(slot.sheet2), 0xAA, kOpeningPortraitSheetBytes);
  }
  const int frames = RunStep(proc, LoadOpeningTextScene2, [](int t) {
    for (int slot = 0; slot < 4; ++slot) {
      SCOPED_TRACE(testing::Message() << "t " << t << " slot " << slot);
      const OpeningPortraitSlot& place = kOpeningPortraitSlots[slot];
      // Frame 0 loads nothing and slot s is filled at t = s + 1, so slot 3 is complete at t = 4
      // although the step goes on to its eighth frame.
      const bool loaded = t >= slot + 1;
      const uint8_t* sheet1 = ConsoleAddress<uint8_t>(place.sheet1);
      const uint8_t* sheet2 = ConsoleAddress<uint8_t>(place.sheet2);
      EXPECT_EQ(sheet1[0], loaded ? opening_rom::SheetByte(2, slot, 0) : 0xAA);
      EXPECT_EQ(sheet1[kOpeningPortraitSheetBytes - 1], loaded ? opening_rom::SheetByte(2, slot, 0) : 0xAA);
      EXPECT_EQ(sheet2[0], loaded ? opening_rom::SheetByte(2, slot, 1) : 0xAA);
      // The byte after a slot's second sheet is the first byte of the next slot's first sheet,
      // which arrives one frame later. After slot 3 there is no further slot, and the memory there
      // was never given the marker, so it stays 0.
      EXPECT_EQ(sheet2[kOpeningPortraitSheetBytes],
                slot == 3 ? 0 : (t >= slot + 2 ? opening_rom::SheetByte(2, slot + 1, 0) : 0xAA))
          << "nothing past the sheet";
    }
  });
  EXPECT_EQ(frames, 8);
}

TEST_F(OpeningRunTest, PlatesComeInOneAfterTheOtherWithTheirSlotsTiles) {
  Proc* proc = ProcSpawn(kHeldScript, 3);
  *OpeningStateOf(proc) = {};
  for (const int n : {1, 2, 3, 12}) {
    SCOPED_TRACE(n);
    const OpeningTextScene& scene = kOpeningTextScenes[n - 1];
    const ProcRoutine steps[] = {SlideOpeningPlates1, SlideOpeningPlates2, SlideOpeningPlates3,
                                 SlideOpeningPlates12};
    // The array holds only four of the step routines, so scene 12 sits at index 3.
    const ProcRoutine step = steps[n == 12 ? 3 : n - 1];
    std::vector<int> shownPerFrame;
    const int frames = RunStep(proc, step, [&](int) {
      const std::vector<QueuedSprite> frames = QueuedInLayer(1);
      const std::vector<QueuedSprite> shadows = QueuedInLayer(2);
      const std::vector<QueuedSprite> windows = QueuedInLayer(0);
      ASSERT_EQ(shadows.size(), frames.size());
      ASSERT_EQ(windows.size(), frames.size());
      for (size_t s = 0; s < frames.size(); ++s) {
        const int slot = static_cast<int>(s);
        // Each slot has two palettes and 240 tiles, the first half for the plate and the second
        // for its shadow. Slot 1 gives palette 2 with tile 240 for the plate, and palette 3 with
        // tile 360 for the shadow.
        EXPECT_EQ(frames[s].tileBase, (2 * slot) << 12 | 240 * slot);
        EXPECT_EQ(shadows[s].tileBase, (2 * slot + 1) << 12 | (240 * slot + 120));
        EXPECT_EQ(windows[s].tileBase, frames[s].tileBase);
        // Bits 10 and 11 of this word are the sprite's mode: 1 blends it with what lies behind, 2
        // makes it a window shape that is not drawn itself.
        EXPECT_EQ(shadows[s].list[1] & 0x0C00, 0x0400) << "semi-transparent";
        EXPECT_EQ(windows[s].list[1] & 0x0C00, 0x0800) << "a sprite-window shape";
        EXPECT_EQ(shadows[s].x, frames[s].x);
      }
      shownPerFrame.push_back(static_cast<int>(frames.size()));
    });
    EXPECT_EQ(frames, scene.plateFrames);
    // Plate k, counted from 0, joins at t = k * kOpeningPlateStagger, and the count then stays at
    // the scene's number of plates.
    for (int t = 0; t < frames; ++t)
      EXPECT_EQ(shownPerFrame[static_cast<size_t>(t)],
                std::min<int>(scene.plates, t / kOpeningPlateStagger + 1))
          << "t " << t;
  }
}

// ---- The native routine table ----

class OpeningNativeTableTest : public OpeningRunTest {};

// Entries 38 and 120 are checked as well, which pins both ends of the block: a routine added or
// dropped inside it shifts the later indices and fails here.
TEST_F(OpeningNativeTableTest, EntriesFrom39To119AreTheOpeningsRoutines) {
  for (int i = 39; i <= 119; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(kNativeFunctionTable[i].argument, kNativeArgumentOpeningProc);
    EXPECT_GE(kNativeFunctionTable[i].address, 0x080C7548u);
    EXPECT_LE(kNativeFunctionTable[i].address, 0x080CCB10u);
  }
  EXPECT_NE(kNativeFunctionTable[38].argument, kNativeArgumentOpeningProc);
  EXPECT_NE(kNativeFunctionTable[120].argument, kNativeArgumentOpeningProc);
  struct Case {
    int index;
    uint32_t address;
    NativeRoutine routine;
  };
  const Case cases[] = {
      {39, 0x080C7548, NativeThunk<SetupOpeningScene>},
      {40, 0x080C781C, NativeThunk<IsPrologueFadeRunning>},
      {61, 0x080C8E88, NativeThunk<ApplyOpeningScroll>},
      {103, 0x080CAE00, NativeThunk<LoadOpeningBackdropRows>},
      {117, 0x080CC564, NativeThunk<SlideOpeningPlates12>},
      {118, 0x080CC6A0, NativeThunk<EndOpeningSequence>},
      {119, 0x080CCB10, NativeThunk<InitOpeningSequence>},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(kNativeFunctionTable[c.index].address, c.address);
    // Each routine has its own instance of the thunk template, so comparing the pointers shows
    // which routine an address leads to.
    EXPECT_EQ(LookupNativeFunction(c.address), c.routine);
  }
}

TEST_F(OpeningNativeTableTest, ScriptsReachTheBuiltRoutinesThroughTheTable) {
  Proc* proc = ProcSpawn(kHeldScript, 3);
  ForgetNextActions();
  // Goes by address, the way a script calls a native routine. The calls build on one another: the
  // setup spawns the skip watcher, the query is asked without and with a fade, and the end step
  // must then remove both children.
  LookupNativeFunction(0x080CCB10)(proc);
  EXPECT_EQ(NextActions(), std::vector<int>{3});
  EXPECT_NE(ProcFindByScript(kOpeningSkipWatcherScript), nullptr);
  EXPECT_EQ(LookupNativeFunction(0x080C781C)(proc), 0) << "no prologue fade yet";
  // Spawned as a child of the process, which is how the query and the end step come to find it.
  ProcSpawn(kOpeningPrologueFadeScript, proc);
  EXPECT_EQ(LookupNativeFunction(0x080C781C)(proc), 1);
  LookupNativeFunction(0x080CC6A0)(proc);
  EXPECT_EQ(ProcFindByScript(kOpeningSkipWatcherScript), nullptr);
  EXPECT_EQ(ProcFindByScript(kOpeningPrologueFadeScript), nullptr);
}

}  // namespace
