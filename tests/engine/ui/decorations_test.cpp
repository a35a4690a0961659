/*
 * Checks the interface's sprite decorations by starting their processes, running frames and
 * comparing what reaches the sprite queue, video RAM and palette buffer. The tests first install a
 * ROM whose compressed graphics are tiles of one byte value, so a loaded picture can be recognised
 * by a single byte. A change made through a decoration's functions shows in the queue after the
 * next RunFrame, which is why frames and checks alternate. Single-sprite entries are compared as
 * Piece values; larger compositions are read from their sprite lists.
 */
#include "engine/ui/decorations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/core/fast_routines.h"
#include "engine/core/play_state.h"
#include "engine/core/ram_layout.h"
#include "engine/display/palette.h"
#include "engine/text/font.h"
#include "engine/ui/common.h"
#include "engine/ui/window.h"
#include "port/core/memory_map.h"
#include "tests/harness/ui/interface_test_support.h"

namespace {

class UiDecorationsTest : public InterfaceTest {
 protected:
  // Tile data of one byte value, compressed at a ROM address.
  static void PutTiles(RomBuilder& rom, uint32_t address, uint8_t value, size_t size = 64) {
    // The default 64 bytes are two 4-bit tiles.
    PutCompressed(rom, address, std::vector<uint8_t>(size, value));
  }
  // The pointer's graphics in the ROM, and the game's blinking map arrow
  // recorded where it is drawn.
  static void RecordPointerMapArrows();
  // A pair of scroll arrows of the ROM's graphics, shown at the two places.
  static void StartSideArrows(int x1, int y1, int x2, int y2) {
    RomBuilder rom;
    PutTiles(rom, 0x08AE5C2C, 0x11);
    // The graphics must be in the installed image before the arrows are started and given their
    // place in video RAM.
    rom.Install();
    StartScrollArrows(ProcTree(3));
    // 0x400 is a byte offset into the sprite tiles and 2 the palette, so the arrows' tile base
    // becomes 0x400 / 32 + 2 * 4096 = 8224.
    SetScrollArrowsGfx(0, 0x400, 2);
    SetScrollArrowsShown(3);
    SetScrollArrowsPosition(x1, y1, x2, y2);
  }
};

struct Piece {
  int x;
  int y;
  int tile;
  int shape;  // 0 square, 1 wide, 2 tall
  int size;
  int flips;
  bool operator==(const Piece&) const = default;
};

// Lets a failed comparison print the pieces as readable values.
std::ostream& operator<<(std::ostream& out, const Piece& p) {
  return out << "{" << p.x << "," << p.y << " tile " << p.tile << " shape " << p.shape << "/" << p.size
             << " flips " << p.flips << "}";
}

// One-sprite compositions of a layer as pieces.
std::vector<Piece> Pieces(int layer) {
  std::vector<Piece> pieces;
  // The tile is the queue entry's base alone; a tile number inside the sprite list is not added.
  for (const QueuedSprite& q : QueuedInLayer(layer)) {
    pieces.push_back({q.x, q.y, q.tileBase, ListShape(q.list), ListSize(q.list), ListFlips(q.list)});
  }
  return pieces;
}

TEST_F(UiDecorationsTest, CursorSpritesShowOnlyInsideTheirClipBoxes) {
  RomBuilder rom;
  PutTiles(rom, 0x087B1374, 0x61);
  PutTiles(rom, 0x087B13B0, 0x62);
  rom.Install();
  MenuCursorSpritesStart(ProcTree(3));
  MenuCursorSpritesSetPosition(0, 100, 50, 0);
  MenuCursorSpritesSetPosition(1, 240, 50, 0);  // past the default box
  MenuCursorSpritesSetPosition(2, 100, 10, 2);
  SetMenuCursorSpriteClip(2, 0, 0, 100, 100);  // x1 is outside
  MenuCursorSpritesSetPosition(3, 0, 0, 2);
  RunFrame();
  // The hand is drawn 12 pixels left of its place and 2 below: 100, 50 gives 88, 52, and x 0 gives
  // -12, kept in nine bits as 500. Cursors 1 and 2 are missing because a box's far edge is already
  // outside: x 240 in the default box, x 100 in the one set above.
  EXPECT_EQ(Pieces(3), (std::vector<Piece>{{88, 52, 0, 0, 1, 0}, {-12 & 0x1FF, 2, 6, 0, 1, 0}}));
  EXPECT_EQ(*ConsoleAddress(0x06010000 + 32 * 6), 0x61);
  // The second graphic goes 32 tiles after the first, to tile 38; byte 63 is the last of its two
  // tiles.
  EXPECT_EQ(*ConsoleAddress(0x06010000 + 32 * 38 + 63), 0x62);

  PauseMenuCursorSprites();
  RunFrame();
  EXPECT_TRUE(Pieces(3).empty());
  ResumeMenuCursorSprites();
  DisableAllMenuCursorSprites();
  // Placing a cursor enables it again, so just this one of the four is queued.
  MenuCursorSpritesSetPosition(1, 20, 30, 0);
  RunFrame();
  EXPECT_EQ(Pieces(3).size(), 1u);
  EndMenuCursorSprites();
  MenuCursorSpritesSetPosition(1, 20, 30, 0);  // nothing runs: nothing happens
  EXPECT_EQ(ProcCountByScript(nullptr), 0);
}

TEST_F(UiDecorationsTest, MenuPointerBarHasEndsAndMiddlesAndCyclesItsColour) {
  RomBuilder rom;
  PutTiles(rom, 0x08AE83CC, 0x70);
  // Each colour carries its own index, so the palette entry checked below tells which of the 64
  // was taken.
  for (int i = 0; i < 64; ++i) rom.Put16(0x08AE832C + 2 * i, static_cast<uint16_t>(0x1000 + i));
  rom.Install();
  GameOptions() = 1 << 10;
  PlayFrameCounter() = 37;
  StartMenuPointer(ProcTree(3));
  LoadMenuPointerGfx(0x800, 3);
  EXPECT_EQ(*ConsoleAddress(0x06010800), 0x70);
  RunFrame();
  EXPECT_TRUE(QueuedInLayer(kPointingHandLayer).empty()) << "hidden until placed";

  // The byte offset gives tile 64, the palette goes into bits 12 and up, and the 5 passed when
  // placing is added: 64 + 12288 + 5 = 12357.
  const int tile = 0x800 / 32 + 3 * 4096 + 5;
  PlaceMenuPointer(40, 60, 1, 5);
  RunFrame();
  EXPECT_EQ(QueuedInLayer(kPointingHandLayer).size(), 1u);
  EXPECT_EQ(Pieces(4), (std::vector<Piece>{{40, 68, tile, 0, 0, 0}, {48, 68, tile + 2, 0, 0, 0}}));
  // This option setting selects the colours from 16 on, and the colour moves one step every four
  // frames: 37 / 4 = 9, so entry 25, 0x1019.
  EXPECT_EQ(gPaletteBuffer[(16 + 3) * 16 + 14], 0x1000 + 16 + 37 / 4);

  // A bar of length n has n + 1 pieces 8 pixels apart. Length 1 is just the two ends at x 40 and
  // 48; length 3 puts two middles between ends at 40 and 64; length 0 draws no bar.
  PlaceMenuPointer(40, 60, 3, 5);
  RunFrame();
  EXPECT_EQ(Pieces(4), (std::vector<Piece>{{40, 68, tile, 0, 0, 0},
                                           {48, 68, tile + 1, 0, 0, 0},
                                           {56, 68, tile + 1, 0, 0, 0},
                                           {64, 68, tile + 2, 0, 0, 0}}));
  PlaceMenuPointer(40, 60, 0, 5);
  RunFrame();
  EXPECT_TRUE(Pieces(4).empty());
  HideMenuPointer();
  RunFrame();
  EXPECT_TRUE(QueuedInLayer(kPointingHandLayer).empty());
}

// The hook is a plain function pointer and cannot carry a test's own list, so the calls are
// gathered in a global.
std::vector<std::pair<int, int>> gMapArrows;
void RecordMapArrow(int x, int y) { gMapArrows.push_back({x, y}); }

void UiDecorationsTest::RecordPointerMapArrows() {
  RomBuilder rom;
  PutTiles(rom, 0x08AE83CC, 0x70);
  rom.Install();
  // The hooks and the list outlast a test. The list is emptied here, and a test that calls this
  // has to set gInterfaceHooks back to empty itself.
  gInterfaceHooks.drawBlinkingMapArrow = RecordMapArrow;
  gMapArrows.clear();
}

TEST_F(UiDecorationsTest, ThePointersMarkerIsTheGamesBlinkingMapArrow) {
  RecordPointerMapArrows();
  StartMenuPointer(ProcTree(3));
  LoadMenuPointerGfx(0x800, 3);
  PlaceMenuPointer(40, 60, 0, 5);
  RunFrame();
  EXPECT_TRUE(gMapArrows.empty());
  SetMenuPointerMarker(1);
  RunFrame();
  // The marker is drawn 2 pixels below the pointer's given y of 60.
  EXPECT_EQ(gMapArrows, (std::vector<std::pair<int, int>>{{40, 62}}));
  gInterfaceHooks = {};
  RunFrame();
  EXPECT_EQ(QueuedInLayer(kPointingHandLayer).size(), 1u) << "without the game only the hand shows";
  // Still the one call from before: the frame without a hook added none.
  EXPECT_EQ(gMapArrows.size(), 1u);
}

// A pointer started on the pool entry of one that showed its marker: the
// process's user area keeps what the last one left, and a new pointer shows
// no marker until a screen asks for one.
TEST_F(UiDecorationsTest, ANewPointerShowsNoMarkerWhateverItsEntryHeld) {
  RecordPointerMapArrows();
  StartMenuPointer(ProcTree(3));
  // Sets the marker in the process's user area, so that the entry is freed with the value a new
  // pointer must not inherit.
  SetMenuPointerMarker(1);
  EndMenuPointer();
  StartMenuPointer(ProcTree(3));  // the entry just freed
  PlaceMenuPointer(40, 60, 0, 0);
  RunFrame();
  EXPECT_TRUE(gMapArrows.empty());
  EXPECT_EQ(QueuedInLayer(kPointingHandLayer).size(), 1u);
  gInterfaceHooks = {};
}

TEST_F(UiDecorationsTest, ANudgedScrollArrowJumpsOutAndCreepsBack) {
  StartSideArrows(100, 50, 140, 52);
  NudgeScrollArrow(2);  // the first arrow
  std::vector<int> firstX;
  for (int frame = 1; frame <= 32; ++frame) {
    RunFrame();
    const std::vector<QueuedSprite> arrows = QueuedInLayer(13);
    ASSERT_EQ(arrows.size(), 2u);
    firstX.push_back(arrows[0].x);
    if (frame == 2) {
      EXPECT_EQ(arrows[0].tileBase, 0x400 / 32 + 2 * 4096 + 1);  // four times as fast
      EXPECT_EQ(arrows[1].tileBase, 0x400 / 32 + 2 * 4096);
      EXPECT_EQ(arrows[1].x, 140);
      // Both arrows share one picture; the second is that picture mirrored.
      EXPECT_EQ(arrows[1].list[2] & kSpriteHFlip, kSpriteHFlip);
    }
  }
  std::vector<int> expected;
  // The arrow is 4 pixels out at x 96 from frame 1, then moves back a pixel at frames 7, 15, 23
  // and 31: at frame 30, 31 / 8 = 3 gives 99, and from frame 31 it rests at 100.
  for (int frame = 1; frame <= 32; ++frame) expected.push_back(frame < 31 ? 100 - 4 + (frame + 1) / 8 : 100);
  EXPECT_EQ(firstX, expected);
}

// Side arrows at the picture's edges, nudged outward, stop at the edges:
// their 8 pixels stay on the picture through the whole jump.
TEST_F(UiDecorationsTest, ASideArrowNudgedAtThePicturesEdgeStopsThere) {
  // The 4-pixel jump would take the arrows to x -2 and 234. They are held at 0 and at 232, where
  // the 8 pixels end at the picture's width of 240.
  StartSideArrows(2, 50, 230, 50);
  NudgeScrollArrow(0);
  NudgeScrollArrow(1);
  std::vector<int> left, right;
  for (int frame = 1; frame <= 32; ++frame) {
    RunFrame();
    const std::vector<QueuedSprite> arrows = QueuedInLayer(13);
    ASSERT_EQ(arrows.size(), 2u);
    left.push_back(arrows[0].x);
    right.push_back(arrows[1].x);
  }
  EXPECT_EQ(*std::min_element(left.begin(), left.end()), 0) << "the left one jumps to the edge";
  EXPECT_EQ(*std::max_element(right.begin(), right.end()), 232) << "the right one's 8 pixels end at 240";
  EXPECT_EQ(left.back(), 2);
  EXPECT_EQ(right.back(), 230);
}

TEST_F(UiDecorationsTest, PageArrowsDrawTheirFrameCompositions) {
  RomBuilder rom;
  PutTiles(rom, 0x08AE3430, 0x22);
  rom.Install();
  StartPageArrows(5, 0x400, 2, 2048, 1024, ProcTree(3));
  SetPageArrow(0, -40, -1, 1);
  SetPageArrow(2, 184, 255, 3);
  HidePageArrow(2);
  RunFrame();
  RunFrame();
  const std::vector<QueuedSprite> arrows = QueuedInLayer(5);
  ASSERT_EQ(arrows.size(), 1u);
  // Places wrap to the sizes of the hardware fields: -40 in nine bits is 472, and -1 in eight bits
  // is 255.
  EXPECT_EQ(arrows[0].x, 472);
  // 1024 is the semi-transparent mode bit of a sprite's first attribute and travels with y; 2048
  // in the tile base is priority 2.
  EXPECT_EQ(arrows[0].y, 255 + 1024);
  EXPECT_EQ(arrows[0].tileBase, 2048 + 2 * 4096 + 0x400 / 32);
  const uint16_t* list = arrows[0].list;
  // The list is a count followed by three attribute words per sprite, so sprite i starts at 1 + 3
  // * i.
  ASSERT_EQ(list[0], 9);
  // Row 1, column 3: tile 0 mirrored at x 64; row 2 starts 4 pixels down.
  EXPECT_EQ(list[1 + 3 * 2], 0x4000);
  EXPECT_EQ(list[2 + 3 * 2], 0x4000 | kSpriteHFlip | 64);
  EXPECT_EQ(list[3 + 3 * 2], 0);
  EXPECT_EQ(list[1 + 3 * 3], 0x4000 | 4);
  EXPECT_EQ(list[3 + 3 * 3], 6);
}

TEST_F(UiDecorationsTest, BoxesAreBuiltFromCornersAndRunsOfPieces) {
  RomBuilder rom;
  PutTiles(rom, 0x08B0B76C, 0x33);
  PutTiles(rom, 0x087DBB38, 0x44);
  rom.Install();
  StartMenuFrameSprites(ProcTree(3));
  SetMenuFrameSpritesVram(0x2000);
  // The box is 7 x 3 tiles, so its right corners are at x 10 + 6 * 8 = 58 and its lower ones at y
  // 20 + 2 * 8 = 36.
  ShowMenuFrameSprite(0, 10, 20, 7, 3, 5);
  ShowMenuFrameSprite(1, 0, 0, 1, 5, 0);  // one tile wide: not drawn
  RunFrame();
  const int t = 0x2000 / 32 + 5;
  EXPECT_EQ(Pieces(13), (std::vector<Piece>{
                            {10, 20, t + 4, 0, 0, kFlipH},
                            {58, 20, t + 4, 0, 0, kFlipNone},
                            {10, 36, t + 4, 0, 0, kFlipHV},
                            {58, 36, t + 4, 0, 0, kFlipV},
                            {18, 20, t, 1, 1, 0},  // top edge: 5 tiles as 32 x 8 + 8 x 8
                            {50, 20, t, 0, 0, 0},
                            {18, 36, t, 1, 1, 0},
                            {50, 36, t, 0, 0, 0},
                            {10, 28, t, 1, 1, 0},  // inner row: 7 tiles as 32 + 16 + 8
                            {42, 28, t, 1, 0, 0},
                            {58, 28, t, 0, 0, 0},
                        }));
  // The tiles are wiped so that the 0x33 found after resuming can only come from a new load.
  std::memset(ConsoleAddress(0x06012000), 0, 64);
  PauseMenuFrameSprites();
  RunFrame();
  EXPECT_TRUE(Pieces(13).empty());
  ResumeMenuFrameSprites();
  EXPECT_EQ(*ConsoleAddress(0x06012000), 0x33) << "resuming reloads the graphics";

  // The boxes take their colours from background palette 1. Its colour 3 is marked beforehand
  // because the copy into sprite palette 6 is made at the start.
  gPaletteBuffer[16 + 3] = 0x1234;
  StartSpriteBoxes(0x400, 6, ProcTree(3));
  EXPECT_EQ(gPaletteBuffer[(16 + 6) * 16 + 3], 0x1234);
  SetSpriteBox(0, 9, 0, 0, 3, 3, 2);
  RunFrame();
  const int b = 0x400 / 32 + 6 * 4096 + 2;
  // Four tiles are enough for a box: one corner and one side are mirrored to the opposite places,
  // the top edge is flipped for the bottom, and the inside has its own.
  EXPECT_EQ(Pieces(9), (std::vector<Piece>{
                           {0, 0, b, 0, 0, kFlipNone},
                           {16, 0, b, 0, 0, kFlipH},
                           {0, 16, b, 0, 0, kFlipV},
                           {16, 16, b, 0, 0, kFlipHV},
                           {8, 0, b + 1, 0, 0, kFlipNone},
                           {8, 16, b + 1, 0, 0, kFlipV},
                           {0, 8, b + 9, 0, 0, kFlipNone},
                           {16, 8, b + 9, 0, 0, kFlipH},
                           {8, 8, b + 5, 0, 0, kFlipNone},
                       }));
  HideSpriteBox(0);
  RunFrame();
  EXPECT_TRUE(Pieces(9).empty());
}

TEST_F(UiDecorationsTest, TheTickerTypesEveryIntervalCountsAnIntervalOfZeroAsOneAndKeepsTheScreensFont) {
  RomBuilder rom;
  PutTestFont(rom);
  ExtendRomPastTables(rom);
  rom.Install();
  InstallFastRoutines();
  InitDefaultFont();
  // The parent halts and does not end by itself, so its hold count can be watched before and after
  // the ticker; each case then terminates it.
  constexpr static ProcCommand kParent[] = {ProcCmdHalt(), ProcCmdEnd()};
  struct Case {
    int interval;
    int perStep;
    std::vector<int> typed;  // characters shown after each frame
  };
  // With interval 3 and two characters a step, typing happens in frames 1, 4 and 7, and the last
  // step finds just one of the five letters left. Interval 0 types in each frame, and the count
  // stays at 5 once the text is used up.
  const Case cases[] = {
      {3, 2, {2, 2, 2, 4, 4, 4, 5, 5}},
      {0, 1, {1, 2, 3, 4, 5, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "interval " << c.interval << ", " << c.perStep << " per step");
    Proc* parent = ProcSpawn(kParent, 3);
    StartScrollingTextTicker(0x1000, 3, "ABCDE", 1, c.interval, c.perStep, parent);
    EXPECT_EQ(parent->holdCount, 1);
    EXPECT_EQ(CurrentFont(), &gDefaultFont) << "started";
    // The screen under the ticker keeps its own font selected across frames:
    // the ticker's steps give it back.
    GlyphFont screen{};
    SetUpGlyphFont(&screen, 0x06004000, 0x200, 2);
    std::vector<int> typed;
    for (size_t i = 0; i < c.typed.size(); ++i) {
      RunFrame();
      EXPECT_EQ(CurrentFont(), &screen) << "frame " << i;
      int columns = 0;
      // A typed letter is recognised by the first byte of its column's tile being set, so the
      // count of such columns is the number of letters shown.
      for (int column = 0; column < 8; ++column) columns += *ConsoleAddress(0x06011000 + 32 * column) != 0;
      typed.push_back(columns);
    }
    EXPECT_EQ(typed, c.typed) << c.interval;
    // The screen's font is local to this pass of the loop and must be deselected before it goes.
    SelectFont(nullptr);
    // The process outlives its last letter; after these frames it must have released the parent.
    for (int i = 0; i < 2; ++i) RunFrame();
    EXPECT_EQ(parent->holdCount, 0) << "the ticker ended with its text";
    ProcTerminate(parent);
  }
}

}  // namespace
