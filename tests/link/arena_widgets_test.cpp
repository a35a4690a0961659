// The arena screens' sprite widgets: the scroll bar, the team list's sliding
// rows, the name-entry cursor, the rules pointer, the burst, the link
// players' markers and the result highlight.
#include "link/arena_widgets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "data/arena_frame_tables.h"
#include "engine/core/fast_routines.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_buffer.h"
#include "engine/ui/window.h"
#include "flow/screen_display.h"
#include "link/arena_frame.h"
#include "link/arena_markers.h"
#include "link/arena_shapes.h"
#include "link/link_arena_state.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "tests/harness/picture_text.h"
#include "tests/harness/road_extras_rom.h"
#include "tests/harness/ui/interface_test_support.h"

namespace {

class ArenaWidgetsTest : public InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    std::memset(&gLinkArena, 0, sizeof gLinkArena);
    RomBuilder rom;
    ExtendRomPastTables(rom);
    rom.Install();
  }
  // A picture of sprites alone: the layers shown no more.
  static void ShowSpritesOnly() {
    InstallFastRoutines();
    gDisplayRegisterShadow.displayControl = kDisplaySprites;
    SplitSpriteBuffer(0);
  }
  // One frame of the widgets, drawn to the console and rendered.
  std::vector<uint32_t> FramePicture() {
    ResetSpriteLists();
    UploadSpriteTail();
    RunFrame();
    FlushSpriteLayer(0);
    FlushDisplayRegisters();
    UploadBgMapsAndPalette();
    UploadSpriteTail();
    return RenderShownPicture();
  }
  // The x of every sprite of one shape in a layer, in queue order.
  static std::vector<int> XsOf(int layer, ArenaShape shape) {
    std::vector<int> xs;
    for (const QueuedSprite& s : QueuedInLayer(layer)) {
      if (s.list == ArenaShapeList(shape)) xs.push_back(s.x);
    }
    return xs;
  }
};

struct ArenaScrollCase {
  const char* name;
  int rows, visible, position;
  bool upArrow, downArrow;
  int thumbTop;     // -1: no thumb
  int thumbPieces;  // full pieces before the end piece
};

TEST_F(ArenaWidgetsTest, ScrollBarShowsItsArrowsAndThumbByThePosition) {
  // Ten rows, six visible: 10 track pieces, a 48-pixel thumb moving half a
  // pixel per pixel of position.
  const ArenaScrollCase cases[] = {
      {"first page: no up arrow", 10, 6, 0, false, true, 48, 6},
      {"one row down: both arrows", 10, 6, 16, true, true, 56, 6},
      {"last page: no down arrow", 10, 6, 64, true, false, 80, 6},
      {"every row visible: nothing", 6, 6, 0, false, false, -1, 0},
      {"more visible than rows: nothing", 4, 6, 32, false, false, -1, 0},
      {"no rows: nothing", 0, 6, 0, false, false, -1, 0},
      {"a short thumb: one piece and its end", 10, 3, 0, false, true, 48, 1},
      {"a thumb under a tile: not drawn", 40, 3, 0, false, true, 48, 0},
  };
  for (const ArenaScrollCase& c : cases) {
    SCOPED_TRACE(c.name);
    ArenaScrollBarState bar{};
    bar.x = 225;
    bar.y = 40;
    bar.rows = static_cast<uint8_t>(c.rows);
    bar.visible = static_cast<uint8_t>(c.visible);
    bar.position = static_cast<uint8_t>(c.position);
    ComputeArenaScrollThumb(&bar);
    ArenaScrollPiece pieces[kMaxArenaScrollPieces];
    const int count = LayoutArenaScrollBar(&bar, pieces);
    if (c.thumbTop < 0) {
      EXPECT_EQ(count, 0);
      continue;
    }
    const int length = 2 * c.visible - 2;
    bool up = false, down = false;
    std::vector<int> thumb, track;
    int end = -1, topCap = -1, bottomCap = -1;
    for (int i = 0; i < count; ++i) {
      const int shape = pieces[i].shape;
      const int y = pieces[i].y;
      if (shape >= kArenaShapeScrollUpArrow0 && shape < kArenaShapeScrollUpArrow0 + kArenaArrowFrames) {
        up = true;
        EXPECT_EQ(y, 39);
      } else if (shape >= kArenaShapeScrollDownArrow0 &&
                 shape < kArenaShapeScrollDownArrow0 + kArenaArrowFrames) {
        down = true;
        EXPECT_EQ(y, 40 + 8 * length + 9);
      } else if (shape == kArenaShapeScrollThumb) {
        thumb.push_back(y);
      } else if (shape == kArenaShapeScrollTrack) {
        track.push_back(y);
      } else if (shape == kArenaShapeScrollThumbEnd) {
        end = y;
      } else if (shape == kArenaShapeScrollTopCap) {
        topCap = y;
      } else if (shape == kArenaShapeScrollBottomCap) {
        bottomCap = y;
      }
    }
    EXPECT_EQ(up, c.upArrow);
    EXPECT_EQ(down, c.downArrow);
    ASSERT_EQ(track.size(), static_cast<size_t>(length));
    EXPECT_EQ(track.front(), 48);
    EXPECT_EQ(thumb.size(), static_cast<size_t>(c.thumbPieces));
    if (!thumb.empty()) {
      EXPECT_EQ(thumb.front(), c.thumbTop);
    }
    EXPECT_EQ(end, c.thumbPieces == 0 ? -1 : c.thumbTop + bar.thumbLength - 8);
    EXPECT_EQ(topCap, 40);
    EXPECT_EQ(bottomCap, 40 + 8 * length + 1);
  }
}

// On the road's sheet, whose arrow points up as the sheet holds it, the
// bar's arrows point out of the list, up above it and down below it, and
// its caps close the track at both ends: the top cap just above its first
// piece, the bottom cap (the top one turned over) just below its last.
TEST_F(ArenaWidgetsTest, ScrollBarArrowsPointOutAndItsCapsCloseTheTrack) {
  RomBuilder rom;
  ExtendRomPastTables(rom);
  road_extras_rom::PutArenaWidgetSheets(rom);
  rom.Install();
  ShowSpritesOnly();
  ASSERT_TRUE(DecompressRomData(RomAddressAt(kArenaFrameGraphicsTable), kArenaSpriteGraphicsVram));
  // The bar's bank: its frame pieces (track and caps) white, its marks
  // (arrows and thumb) red, nothing else lit.
  constexpr uint16_t kFrameInk = 0x7FFF;
  constexpr uint16_t kMarkInk = 0x001F;
  constexpr int kBarFrameColour = 2;
  constexpr int kBarMarkColour = 4;
  std::fill(gPaletteBuffer, gPaletteBuffer + 512, 0);
  gPaletteBuffer[(16 + 3) * 16 + kBarFrameColour] = kFrameInk;
  gPaletteBuffer[(16 + 3) * 16 + kBarMarkColour] = kMarkInk;
  RequestPaletteUpload();
  constexpr int kX = 225;
  constexpr int kY = 40;
  constexpr int kLength = 2 * 6 - 2;                    // six rows shown: ten track pieces
  StartArenaScrollBar(kX, kY, 10, 6, 16, ProcTree(3));  // a row down: both arrows
  const std::vector<uint32_t> picture = FramePicture();
  // Per line of the picture, how wide each ink stands in the bar's column.
  auto width = [&](int y, uint16_t ink) {
    int count = 0;
    for (int x = kX; x < kX + 8; ++x) count += picture[static_cast<size_t>(240 * y + x)] == BgrToAbgr(ink);
    return count;
  };
  const int trackTop = kY + 8;
  const int trackEnd = kY + 8 + 8 * kLength;  // the line past its last piece
  std::vector<int> upArrow, downArrow, track, caps;
  for (int y = 0; y < 160; ++y) {
    const int mark = width(y, kMarkInk);
    const int frame = width(y, kFrameInk);
    if (mark > 0 && y < trackTop) upArrow.push_back(mark);
    if (mark > 0 && y >= trackEnd) downArrow.push_back(mark);
    if (frame > 0 && frame <= 2) track.push_back(y);
    if (frame > 2) caps.push_back(y);
  }
  ASSERT_GE(upArrow.size(), 2u);
  EXPECT_LT(upArrow.front(), upArrow.back()) << "the up arrow's tip at its top";
  ASSERT_GE(downArrow.size(), 2u);
  EXPECT_GT(downArrow.front(), downArrow.back()) << "the down arrow's tip at its bottom";
  ASSERT_FALSE(track.empty());
  EXPECT_EQ(track.front(), trackTop);
  EXPECT_EQ(track.back(), trackEnd - 1);
  std::vector<int> topCap, bottomCap;
  for (const int y : caps) (y < trackTop ? topCap : bottomCap).push_back(y);
  ASSERT_FALSE(topCap.empty());
  ASSERT_FALSE(bottomCap.empty());
  EXPECT_EQ(topCap.back(), trackTop - 1) << "the top cap just above the track";
  EXPECT_EQ(bottomCap.front(), trackEnd) << "the bottom cap just below the track's last piece";
  EXPECT_EQ(topCap.size(), bottomCap.size());
  ProcSystemInit();
}

TEST_F(ArenaWidgetsTest, ScrollBarOfNoRowsComputesNoThumbAndDrawsNothing) {
  Proc* bar = StartArenaScrollBar(217, 57, 0, 5, 0, ProcTree(3));
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(FindArenaScrollBar()->thumbLength, 0);
  EXPECT_EQ(FindArenaScrollBar()->thumbStep, 0);
  RunFrame();
  EXPECT_TRUE(QueuedInLayer(kArenaScrollBarLayer).empty());

  UpdateArenaScrollBar(10, 0);
  EXPECT_EQ(FindArenaScrollBar()->thumbLength, 8 * 5 * 8 / 10);
  RunFrame();
  EXPECT_FALSE(QueuedInLayer(kArenaScrollBarLayer).empty());
  UpdateArenaScrollBar(0, 0);
  RunFrame();
  EXPECT_TRUE(QueuedInLayer(kArenaScrollBarLayer).empty());
}

TEST_F(ArenaWidgetsTest, ScrollBarArrowsCountFasterTowardsTheScrolling) {
  StartArenaScrollBar(225, 40, 10, 6, 16, ProcTree(3));
  RunFrame();
  const ArenaScrollBarState* bar = FindArenaScrollBar();
  EXPECT_EQ(bar->upCounter, 1);
  EXPECT_EQ(bar->downCounter, 1);
  UpdateArenaScrollBar(10, 20);  // moving down
  RunFrame();
  EXPECT_EQ(bar->upCounter, 2);
  EXPECT_EQ(bar->downCounter, 4);
  for (int i = 0; i < 20; ++i) RunFrame();
  EXPECT_EQ(bar->downCounter, 24);
  for (int i = 0; i < 25; ++i) RunFrame();
  EXPECT_EQ(bar->downCounter, 0);  // wrapped past 48
}

TEST_F(ArenaWidgetsTest, MarkedActionRowsSlideOutOverEightFramesAndBack) {
  const bool markers[kTeamListPanelRows] = {false, true, false, false, false};
  gLinkArena.mode = 0;
  StartTeamListPanels(ProcTree(3), 3, markers);
  std::vector<int> marked, unmarked;
  for (int frame = 0; frame < 10; ++frame) {
    RunFrame();
    const std::vector<QueuedSprite> rows = QueuedInLayer(kTeamListRowLayer);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].list, ArenaShapeList(kArenaShapeActionRowMarked));
    EXPECT_EQ(rows[1].y, 48 + 16);
    unmarked.push_back(rows[0].x);
    marked.push_back(rows[1].x);
  }
  const int out = -8 & 0x1FF;
  EXPECT_EQ(unmarked, std::vector<int>(10, out));
  const std::vector<int> slide = {-8 & 0x1FF, -7 & 0x1FF, -6 & 0x1FF, -5 & 0x1FF, -4 & 0x1FF,
                                  -3 & 0x1FF, -2 & 0x1FF, -1 & 0x1FF, 0,          0};
  EXPECT_EQ(marked, slide);

  SetTeamListRowMarked(nullptr, 1, false);
  for (int frame = 0; frame < 8; ++frame) RunFrame();
  EXPECT_EQ(FindTeamListPanel()->offset[1], -8);

  // The frame piece on layer 11, the arena marker while the action column is
  // active, the team marker with priority 2 outside practice mode.
  EXPECT_EQ(XsOf(kTeamListOtherFrameLayer, kArenaShapeListFrame), std::vector<int>{kTeamListFrameX});
  EXPECT_EQ(XsOf(kArenaMarkerLayer, kArenaShapeMarker), std::vector<int>{192});
  SetTeamListActionColumn(nullptr, false);
  SetTeamListTeamMarker(nullptr, 72);
  RunFrame();
  EXPECT_TRUE(XsOf(kArenaMarkerLayer, kArenaShapeMarker).empty());
  const std::vector<QueuedSprite> layer4 = QueuedInLayer(kTeamListPracticeLayer);
  bool teamMarker = false;
  for (const QueuedSprite& s : layer4) {
    if (s.list != ArenaShapeList(kArenaShapeTeamMarker)) continue;
    teamMarker = true;
    EXPECT_EQ(s.x, 80);
    EXPECT_EQ(s.y, 80);
    EXPECT_EQ(s.tileBase, 0x800 + kArenaWidgetTiles);
  }
  EXPECT_TRUE(teamMarker);
}

// The team marker marks a team row from the 8 pixels before the names'
// column (x 88, where the list's frame starts): in either mode none of its
// pieces reaches the first letters of the name beside it.
TEST_F(ArenaWidgetsTest, TheTeamMarkerStandsBeforeTheTeamNamesColumn) {
  for (const int mode : {0, static_cast<int>(kArenaModePractice)}) {
    SCOPED_TRACE(mode);
    ProcSystemInit();
    std::memset(&gLinkArena, 0, sizeof gLinkArena);
    gLinkArena.mode = static_cast<uint8_t>(mode);
    StartTeamListPanels(ProcTree(3), 3, nullptr);
    SetTeamListActionColumn(nullptr, false);
    SetTeamListTeamMarker(nullptr, 40);
    RunFrame();
    int pieces = 0;
    for (const QueuedSprite& s : QueuedInLayer(kTeamListPracticeLayer)) {
      if (s.list != ArenaShapeList(kArenaShapeTeamMarker)) continue;
      for (const SpritePieceBox& box : QueuedPieceBoxes(s)) {
        ++pieces;
        EXPECT_GE(box.x0, 80);
        EXPECT_LE(box.x1, kTeamListFrameX) << "a piece over the name's first letters";
        EXPECT_GE(box.y0, 48);
        EXPECT_LE(box.y1, 64) << "within the marked row";
      }
    }
    EXPECT_GT(pieces, 0);
  }
}

TEST_F(ArenaWidgetsTest, PracticeEntriesStandInTheirOwnPalettesAndFollowTheSlide) {
  const bool markers[kTeamListPanelRows] = {false, false, true, false, false};
  gLinkArena.mode = kArenaModePractice;
  Proc* panel = StartTeamListPanels(ProcTree(3), 3, markers);
  SetTeamListRowOffsets(panel, -21);
  RunFrame();
  std::vector<QueuedSprite> entries, highlights;
  for (const QueuedSprite& s : QueuedInLayer(kTeamListPracticeLayer)) {
    if (s.list == ArenaShapeList(kArenaShapePracticeEntry)) entries.push_back(s);
    if (s.list == ArenaShapeList(kArenaShapePracticeHighlight)) highlights.push_back(s);
  }
  ASSERT_EQ(entries.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(entries[i].x, (-21 + 6) & 0x1FF);
    EXPECT_EQ(entries[i].y, 32 + 24 * i);
    // Entry i in team i's colours, which the screen loads into bank 3 + i.
    EXPECT_EQ(entries[i].tileBase, ((3 + i) << 12) + (1 << 10) + kArenaWidgetTiles) << i;
  }
  ASSERT_EQ(highlights.size(), 1u);
  EXPECT_EQ(highlights[0].y, 32 + 48);
  // Offsets hold in practice mode; an inactive action column lowers the priority.
  SetTeamListActionColumn(nullptr, false);
  RunFrame();
  for (const QueuedSprite& s : QueuedInLayer(kTeamListPracticeLayer)) {
    if (s.list != ArenaShapeList(kArenaShapePracticeEntry)) continue;
    EXPECT_EQ(s.x, (-21 + 6) & 0x1FF);
    EXPECT_EQ((s.tileBase >> 10) & 3, 3);
  }
  EXPECT_EQ(XsOf(kTeamListFrameLayer, kArenaShapeListFrame), std::vector<int>{kTeamListFrameX});
}

TEST_F(ArenaWidgetsTest, StartPromptGrowsBySixteenAFrameToFullSize) {
  gLinkArena.mode = kArenaModePractice;
  Proc* panel = StartTeamListPanels(ProcTree(3), 2, nullptr);
  RunFrame();
  EXPECT_TRUE(XsOf(kTeamListPracticeLayer, kArenaShapeStartPrompt).empty());
  EXPECT_FALSE(IsTeamListStartPromptRunning(panel));
  StartTeamListStartPrompt(panel, 16);
  EXPECT_TRUE(IsTeamListStartPromptRunning(nullptr));
  std::vector<int> counters;
  for (int frame = 0; frame < 16; ++frame) {
    RunFrame();
    counters.push_back(FindTeamListPanel()->promptCounter);
    EXPECT_EQ(XsOf(kTeamListPracticeLayer, kArenaShapeStartPrompt), std::vector<int>{120});
  }
  EXPECT_EQ(counters.front(), 32);
  EXPECT_EQ(counters[14], 256);
  EXPECT_EQ(counters.back(), 256);
}

TEST_F(ArenaWidgetsTest, NameEntryCursorHalvesTheDistanceEachFrame) {
  Proc* cursor = StartNameEntryCursor(ProcTree(3), 0, 0);
  SetNameEntryCursor(cursor, 100, 64, 24, 2, 0);
  const int xs[] = {50, 75, 87, 93, 96, 98, 99, 99};
  const int ys[] = {32, 48, 56, 60, 62, 63, 63, 63};
  for (int frame = 0; frame < 8; ++frame) {
    RunFrame();
    bool highlight = false;
    for (const QueuedSprite& s : QueuedInLayer(kNameCursorLayer)) {
      if (s.list == ArenaShapeList(ArenaShapeAt(kArenaShapeKeyHighlight0, 2))) {
        highlight = true;
        EXPECT_EQ(s.x, xs[frame]) << frame;
        EXPECT_EQ(s.y, ys[frame]) << frame;
      }
    }
    EXPECT_TRUE(highlight);
  }
  EXPECT_EQ(XsOf(kNameCursorLayer, kArenaShapeCaret), std::vector<int>{96 + 24});
  EXPECT_EQ(XsOf(kNameCursorLayer, kArenaShapeButtonHint), (std::vector<int>{196, 196}));
}

// The key highlight frames its key from the cursor's place: its left end's
// bar at the place's x, its right end's at the far side of its last square;
// a single key's one square shows both ends.
TEST_F(ArenaWidgetsTest, TheKeyHighlightFramesItsKeyWithBothEnds) {
  ShowSpritesOnly();
  // The sheet's ends: the left end a bar down its first column, the right
  // end one down its last (16 x 16 squares, 32 tiles to a sheet row).
  auto bar = [](int tile, int column) {
    uint8_t* tiles = ConsoleAddress<uint8_t>(kArenaSpriteGraphicsVram);
    for (int half : {0, 32}) {
      for (int y = 0; y < 8; ++y) {
        uint8_t& pair = tiles[32 * (tile + half + column / 8) + 4 * y + column % 8 / 2];
        pair = static_cast<uint8_t>(column % 2 ? pair | 0x10 : pair | 0x01);
      }
    }
  };
  bar(8 + 32 * 4, 0);
  bar(12 + 32 * 4, 15);
  // The highlight pulses: it stands in its colour cycle's bank.
  gPaletteBuffer[(16 + (ArenaColorCycleAttribute(kArenaCycleNameCursor) >> 12)) * 16 + 1] = 0x7C00;
  const uint32_t mark = BgrToAbgr(0x7C00);
  struct Case {
    int size;
    int right;  // the right bar's x from the place
  };
  for (const Case& c : {Case{0, 15}, Case{1, 31}}) {
    SCOPED_TRACE(c.size);
    ProcSystemInit();
    Proc* cursor = StartNameEntryCursor(ProcTree(3), 100, 80);
    SetNameEntryCursor(cursor, 100, 80, 0, c.size, 0);
    const std::vector<uint32_t> picture = FramePicture();
    auto at = [&](int x, int y) { return picture[static_cast<size_t>(240 * y + x)]; };
    for (int y = 80; y < 96; ++y) {
      EXPECT_EQ(at(100, y), mark) << "left, line " << y;
      EXPECT_EQ(at(100 + c.right, y), mark) << "right, line " << y;
      EXPECT_NE(at(99, y), mark) << y;
      EXPECT_NE(at(101 + c.right, y), mark) << y;
    }
    EXPECT_NE(at(100, 79), mark);
    EXPECT_NE(at(100, 96), mark);
  }
}

// Each colour cycle pulses the bank its piece is drawn in: the key
// highlight and the caret (411-415), the team list's frame (398, or 318 in
// practice), the start prompt (398), the burst (366), the player markers'
// pointer (401-415) and the result highlight (305-319).
TEST_F(ArenaWidgetsTest, EachPulsingPieceStandsInItsCyclesBank) {
  struct Case {
    const char* name;
    ArenaColorCycle cycle;
    std::function<void()> start;
    std::vector<ArenaShape> pieces;
  };
  const bool noMarkers[kTeamListPanelRows] = {};
  const Case cases[] = {
      {"name entry",
       kArenaCycleNameCursor,
       [] { StartNameEntryCursor(ProcTree(3), 100, 80); },
       {ArenaShapeAt(kArenaShapeKeyHighlight0, 0), kArenaShapeCaret}},
      {"team list",
       kArenaCycleListOther,
       [&] {
         gLinkArena.mode = kArenaModeTerminal;
         StartTeamListPanels(ProcTree(3), 3, noMarkers);
       },
       {kArenaShapeListFrame}},
      {"practice list",
       kArenaCycleListPractice,
       [&] {
         gLinkArena.mode = kArenaModePractice;
         StartTeamListPanels(ProcTree(3), 3, noMarkers);
       },
       {kArenaShapeListFrame}},
      {"start prompt",
       kArenaCycleStartPrompt,
       [&] {
         gLinkArena.mode = kArenaModePractice;
         StartTeamListStartPrompt(StartTeamListPanels(ProcTree(3), 3, noMarkers), 8);
       },
       {kArenaShapeStartPrompt}},
      {"burst",
       kArenaCycleSelectBurst,
       [] { StartArenaSelectBurst(ProcTree(3), 100, 80); },
       {kArenaShapeBurstTopLeft, kArenaShapeBurstBottomRight}},
      {"player markers",
       kArenaCyclePlayerMarkers,
       [] {
         StartLinkPlayerMarkers(80, 32, ProcTree(3));
         SetLinkPlayerSelection(1);
       },
       {kArenaShapePlayerPointerLeft, kArenaShapePlayerPointerRight}},
      {"result highlight",
       kArenaCycleRankHighlight,
       [] { StartRankHighlight(40, 80, ProcTree(3)); },
       {kArenaShapeRankHighlight}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    c.start();
    RunFrame();
    const int bank = kArenaColorCycles[c.cycle].firstColor / 16 - 16;
    for (ArenaShape piece : c.pieces) {
      int found = 0;
      for (int layer = 0; layer < 16; ++layer) {
        for (const QueuedSprite& s : QueuedInLayer(layer)) {
          if (s.list != ArenaShapeList(piece)) continue;
          ++found;
          EXPECT_EQ(s.tileBase >> 12, bank) << "piece " << static_cast<int>(piece);
        }
      }
      EXPECT_GT(found, 0) << "piece " << static_cast<int>(piece);
    }
  }
  ProcSystemInit();
}

TEST_F(ArenaWidgetsTest, RulesPointerShowsAChangeOfRuleHalfWayForOneFrame) {
  Proc* pointer = StartRulesPointer(ProcTree(3));
  SetRulesPointer(pointer, 0, 64, 48);
  RunFrame();
  SetRulesPointer(pointer, 1, 64, 72);
  std::vector<int> handY;
  for (int frame = 0; frame < 3; ++frame) {
    RunFrame();
    const std::vector<QueuedSprite> hands = QueuedInLayer(kStaticPointingHandLayer);
    ASSERT_FALSE(hands.empty());
    handY.push_back(hands.back().y);
    EXPECT_EQ(XsOf(kRulesBulletLayer, kArenaShapeRuleBullet), (std::vector<int>{32, 32, 32}));
  }
  EXPECT_EQ(handY, (std::vector<int>{60, 72, 72}));

  ProcSystemInit();
  StartRulesBullets();
  RunFrame();
  EXPECT_EQ(XsOf(kRulesBulletLayer, kArenaShapeRuleBullet).size(), 3u);
}

TEST_F(ArenaWidgetsTest, SelectBurstRunsFifteenFramesAroundItsPoint) {
  ASSERT_NE(StartArenaSelectBurst(ProcTree(3), 100, 60), nullptr);
  int frames = 0;
  for (int frame = 0; frame < 20; ++frame) {
    RunFrame();
    const std::vector<QueuedSprite> corners = QueuedInLayer(kSelectBurstLayer);
    if (corners.empty()) continue;
    ASSERT_EQ(corners.size(), 4u);
    const ArenaBurstSpread spread = kArenaBurstSpreads[frame];
    EXPECT_EQ(corners[0].x, 100 - spread.c);
    EXPECT_EQ(corners[0].y, 60 - spread.b);
    EXPECT_EQ(corners[3].x, 100 + spread.c + 16);
    EXPECT_EQ(corners[3].y, 60 + spread.b);
    ++frames;
  }
  EXPECT_EQ(frames, kArenaBurstFrames);
  EXPECT_EQ(ProcCountByScript(nullptr), 0);

  // With every proc taken the burst is left out.
  ProcSystemInit();
  constexpr ProcCommand kArenaWidgetsIdle[] = {ProcCmdHalt(), ProcCmdEnd()};
  while (ProcFreeCount() > 0) ProcSpawn(kArenaWidgetsIdle, ProcTree(3));
  EXPECT_EQ(StartArenaSelectBurst(ProcTree(3), 0, 0), nullptr);
}

TEST_F(ArenaWidgetsTest, LinkPlayerLabelsGrowWhenSelectedAndShrinkBack) {
  StartLinkPlayerMarkers(80, 32, ProcTree(3));
  RunFrame();
  std::vector<QueuedSprite> drawn = QueuedInLayer(kLinkMarkerLayer);
  ASSERT_EQ(drawn.size(), 8u);
  for (int i = 0; i < kLinkPlayerPositions; ++i) {
    EXPECT_EQ(drawn[2 * i].x, 80);
    EXPECT_EQ(drawn[2 * i].y, 32 + 24 * i);
    // Position i's colours lie in bank 3 + i (palette offsets 608 + 32 i).
    EXPECT_EQ(drawn[2 * i].tileBase >> 12, 3 + i);
    EXPECT_EQ(drawn[2 * i + 1].tileBase >> 12, 3 + i);
    EXPECT_EQ(drawn[2 * i + 1].x, 32);
  }
  SetLinkPlayerSelection(1);
  auto* markers = ProcUserArea<LinkPlayerMarkersState>(FindLinkPlayerMarkers());
  for (int frame = 0; frame < 12; ++frame) RunFrame();
  EXPECT_EQ(markers->scale[1], kLinkLabelLarge);
  EXPECT_EQ(markers->scale[0], kLinkLabelNatural);
  EXPECT_EQ(XsOf(kLinkMarkerLayer, kArenaShapePlayerPointerLeft), std::vector<int>{8});
  SetLinkPlayerSelection(3);
  for (int frame = 0; frame < 5; ++frame) RunFrame();
  EXPECT_EQ(markers->scale[1], kLinkLabelLarge - 40);
  EXPECT_EQ(markers->scale[3], kLinkLabelNatural + 40);
  EndLinkPlayerMarkers();
  EXPECT_EQ(FindLinkPlayerMarkers(), nullptr);
}

TEST_F(ArenaWidgetsTest, RankHighlightShowsOnlyInsideTheList) {
  StartRankHighlight(14, 0, ProcTree(3));
  const struct {
    int y;
    bool shown;
  } cases[] = {{30, false}, {31, true}, {152, true}, {153, false}, {-24, false}};
  for (const auto& c : cases) {
    FindRankHighlight()->y = static_cast<int16_t>(c.y);
    RunFrame();
    EXPECT_EQ(QueuedInLayer(kRankHighlightLayer).size(), c.shown ? 1u : 0u) << c.y;
  }
}

// The pieces that are a text's ground or frame: where their boxes stand and
// in which priority, against the text the screens write there. An action
// row lies under its label's two tile rows (the label at row 5 + 2i of
// background 0), behind background 0; the team column's frame ends above
// the first team row (y 40); the name's frame stands behind the name on
// background 0, the result highlight behind the ranking rows and the key
// highlight behind the key labels on background 1.
TEST_F(ArenaWidgetsTest, TextGroundsStandUnderTheirTextsAndFramesClearOfThem) {
  struct Box {
    int sprite;  // the queued sprite's place among those of its shape
    int top, bottom, priority;
  };
  // Every piece's box of the queued sprites of `shape` in `layer`.
  auto boxes = [](int layer, ArenaShape shape) {
    static constexpr int kHeights[3][4] = {{8, 16, 32, 64}, {8, 8, 16, 32}, {16, 32, 32, 64}};
    std::vector<Box> found;
    int sprite = 0;
    for (const QueuedSprite& s : QueuedInLayer(layer)) {
      if (s.list != ArenaShapeList(shape)) continue;
      for (int n = 0; n < s.list[0]; ++n) {
        const uint16_t attr0 = s.list[1 + 3 * n];
        const uint16_t attr1 = s.list[2 + 3 * n];
        const int top = static_cast<int8_t>(s.y + (attr0 & 0xFF));
        const int height = kHeights[attr0 >> 14 & 3][attr1 >> 14];
        found.push_back({sprite, top, top + height - 1, s.tileBase >> 10 & 3});
      }
      ++sprite;
    }
    return found;
  };
  struct Case {
    const char* name;
    std::function<void()> start;
    int layer;
    ArenaShape shape;
    int top, bottom;  // the rows every piece's box of the first sprite lies within
    int step;         // the next sprite's rows, further down
    int priority;     // the least priority (behind the text's layer)
  };
  const bool marked[kTeamListPanelRows] = {true, false, false, false, false};
  const Case cases[] = {
      {"the marked action row under its label", [&] { StartTeamListPanels(ProcTree(3), 1, marked); },
       kTeamListRowLayer, kArenaShapeActionRowMarked, 40, 55, 0, 1},
      {"the action rows under their labels", [] { StartTeamListPanels(ProcTree(3), 3, nullptr); },
       kTeamListRowLayer, kArenaShapeActionRow, 40, 55, 16, 1},
      {"the list frame above the team rows", [] { StartTeamListPanels(ProcTree(3), 3, nullptr); },
       kTeamListOtherFrameLayer, kArenaShapeListFrame, 32, 39, 0, 0},
      {"the practice list frame above the team rows",
       [] {
         gLinkArena.mode = kArenaModePractice;
         StartTeamListPanels(ProcTree(3), 3, nullptr);
       },
       kTeamListFrameLayer, kArenaShapeListFrame, 32, 39, 0, 0},
      {"the practice entries under their names",
       [] {
         gLinkArena.mode = kArenaModePractice;
         StartTeamListPanels(ProcTree(3), 4, nullptr);
       },
       kTeamListPracticeLayer, kArenaShapePracticeEntry, 40, 55, 24, 1},
      {"the entry being filled under its name",
       [] {
         gLinkArena.mode = kArenaModePractice;
         const bool third[kTeamListPanelRows] = {false, false, true, false, false};
         StartTeamListPanels(ProcTree(3), 4, third);
       },
       kTeamListPracticeLayer, kArenaShapePracticeHighlight, 88, 103, 0, 1},
      {"the name's frame behind the name", [] { StartNameEntryCursor(ProcTree(3), 0, 0); }, kNameCursorLayer,
       kArenaShapeNameFrameRight, 32, 47, 0, 1},
      {"the name frame's end behind the name", [] { StartNameEntryCursor(ProcTree(3), 0, 0); },
       kNameCursorLayer, kArenaShapeNameFrameLeft, 32, 47, 0, 1},
      {"the key highlight behind its key's label", [] { StartNameEntryCursor(ProcTree(3), 0, 0); },
       kNameCursorLayer, kArenaShapeKeyHighlight0, 0, 15, 0, 2},
      {"the result highlight behind the rows", [] { StartRankHighlight(14, 56, ProcTree(3)); },
       kRankHighlightLayer, kArenaShapeRankHighlight, 56, 71, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    std::memset(&gLinkArena, 0, sizeof gLinkArena);
    c.start();
    RunFrame();
    const std::vector<Box> found = boxes(c.layer, c.shape);
    ASSERT_FALSE(found.empty());
    for (const Box& box : found) {
      EXPECT_GE(box.top, c.top + c.step * box.sprite) << box.sprite;
      EXPECT_LE(box.bottom, c.bottom + c.step * box.sprite) << box.sprite;
      EXPECT_GE(box.priority, c.priority) << box.sprite;
    }
  }
}

}  // namespace
