// The arena screens' frame: title pictures, colour cycles that hold while a
// screen fades, the lobby buttons and the item-uses operation.
#include "link/arena_frame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "data/arena_frame_tables.h"
#include "engine/core/fast_routines.h"
#include "engine/core/play_clock.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_buffer.h"
#include "link/arena_markers.h"
#include "link/arena_shapes.h"
#include "link/arena_widgets.h"
#include "link/link_arena_state.h"
#include "link/link_lobby.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "port/video/ppu.h"
#include "rules/unit_table.h"
#include "tests/harness/link_arena_texts.h"
#include "tests/harness/picture_text.h"
#include "tests/harness/ui/interface_test_support.h"

namespace {

// This table holds one four-byte pointer per language, each to an LZ77-packed strip that carries
// all the title pictures.
constexpr uint32_t kArenaFrameTitleStripTable = 0x087C0C78;

// Every colour table a cycle reads: colour k of the table at A is
// (A & 0x7F0) + k, so that tables and colours tell apart.
uint16_t ArenaFrameTableColor(uint32_t table, int k) { return static_cast<uint16_t>((table & 0x7F0) + k); }
void PutArenaFrameColorTables(RomBuilder& rom) {
  for (const ArenaColorCycleRow& row : kArenaColorCycles) {
    // Colours are 16 bits wide, hence the step of two bytes. Every table gets 16 entries, the
    // range that the expected index is reduced to.
    for (int k = 0; k < 16; ++k) rom.Put16(row.romTable + 2 * k, ArenaFrameTableColor(row.romTable, k));
  }
}

class ArenaFrameTest : public InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    // The arena state is global, so a mode or opponent count set by one test would otherwise carry
    // over into the next.
    std::memset(&gLinkArena, 0, sizeof gLinkArena);
  }
  // Tests place their own data in the builder first and call this last.
  static void Install(RomBuilder& rom) {
    ExtendRomPastTables(rom);
    rom.Install();
  }
};

TEST_F(ArenaFrameTest, TitlePicturesStartThreeToARowOfTheStrip) {
  // Pictures in a row start 320 bytes apart and rows of pictures 2048 bytes apart. Picture 4 is
  // the second in the second row: 2048 + 320 = 2368.
  const int expected[kArenaTitlePictureCount] = {0, 320, 640, 2048, 2368, 2688, 4096};
  for (int p = 0; p < kArenaTitlePictureCount; ++p) EXPECT_EQ(ArenaTitlePictureOffset(p), expected[p]) << p;
}

TEST_F(ArenaFrameTest, TitlePictureCopiesItsTwoTileRowsAndDrawsAt20By8) {
  RomBuilder rom;
  // Three rows of pictures at 2048 bytes each make 6144; the last row holds only picture 6.
  std::vector<uint8_t> strip(6144);
  // i * 7 alone would repeat every 256 bytes. Adding i >> 8 makes bytes 1024 apart differ by 4, so
  // a copy taken from the wrong tile row fails the comparison.
  for (size_t i = 0; i < strip.size(); ++i) strip[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
  const uint32_t packed = rom.Add(EncodeLz77(strip));
  // All five languages share one strip, so the result does not depend on the language in force.
  for (int language = 0; language < 5; ++language)
    rom.Put32(kArenaFrameTitleStripTable + 4 * language, packed);
  Install(rom);

  for (const int picture : {0, 4, 5}) {
    // Clearing the tiles keeps the picture of the previous pass from satisfying the comparison.
    std::memset(ConsoleAddress<void>(kArenaTitleObjVram), 0, 0x800);
    Proc* title = StartArenaTitlePicture(ProcTree(3), picture, 0);
    ASSERT_NE(title, nullptr);
    const int offset = ArenaTitlePictureOffset(picture);
    EXPECT_EQ(0,
              std::memcmp(ConsoleAddress<void>(kArenaTitleObjVram), &strip[offset], kArenaTitlePictureBytes))
        << picture;
    // The second tile row of a picture lies 1024 bytes after its first in the strip. For picture 4
    // that is 2368 + 1024 = 3392.
    EXPECT_EQ(0, std::memcmp(ConsoleAddress<void>(kArenaTitleSecondRowObjVram), &strip[offset + 1024],
                             kArenaTitlePictureBytes))
        << picture;
  }
  // A new title ends the old one.
  EXPECT_EQ(ProcCountByScript(nullptr), 1);
  RunFrame();
  const std::vector<QueuedSprite> drawn = QueuedInLayer(kArenaTitleLayer);
  // Three titles were started in the loop, yet only the last may draw.
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].x, kArenaTitleX);
  EXPECT_EQ(drawn[0].y, kArenaTitleY);
  EXPECT_EQ(drawn[0].tileBase, kArenaTitleAttribute);
  EXPECT_EQ(drawn[0].list, ArenaShapeList(kArenaShapeTitle));
  EndArenaTitlePicture();
  RunFrame();
  EXPECT_TRUE(QueuedInLayer(kArenaTitleLayer).empty());
}

TEST_F(ArenaFrameTest, TitlePictureWithoutTheStripLeavesTheSpriteTilesAlone) {
  RomBuilder rom;
  Install(rom);
  // A nonzero fill shows up a clearing of the tiles as well as a copy into them.
  std::memset(ConsoleAddress<void>(kArenaTitleObjVram), 0x5A, 0x800);
  StderrCapture capture;
  EXPECT_NE(StartArenaTitlePicture(ProcTree(3), 6, 0), nullptr);
  EXPECT_EQ(ConsoleAddress<uint8_t>(kArenaTitleObjVram)[0], 0x5A);
}

// Each widget that cycles colours, started on its own.
struct ArenaFrameCycleCase {
  const char* name;
  ArenaColorCycle cycle;
  // A plain function pointer suffices, because the lambdas in the table capture nothing.
  Proc* (*start)();
};

Proc* ArenaFrameStartPracticePanel() {
  // The mode has to be set before the panel starts and runs, since the same panel is expected to
  // use a different colour cycle in practice than in other modes.
  gLinkArena.mode = kArenaModePractice;
  return StartTeamListPanels(ProcTree(3), 3, nullptr);
}
Proc* ArenaFrameStartOtherPanel() {
  gLinkArena.mode = 2;
  return StartTeamListPanels(ProcTree(3), 3, nullptr);
}
Proc* ArenaFrameStartPrompt() {
  Proc* proc = ArenaFrameStartPracticePanel();
  // The prompt needs a running panel to attach to, so it is started on the practice one, and the
  // panel is what gets returned.
  StartTeamListStartPrompt(proc, 16);
  return proc;
}
Proc* ArenaFrameStartMarkers() {
  Proc* proc = StartLinkPlayerMarkers(80, 32, ProcTree(3));
  SetLinkPlayerSelection(2);
  return proc;
}

// These cycles follow the play clock. The select burst is left to its own test, as its colour goes
// by its own frame count.
const ArenaFrameCycleCase kArenaFrameCycleCases[] = {
    {"result highlight", kArenaCycleRankHighlight, [] { return StartRankHighlight(14, 40, ProcTree(3)); }},
    {"link player markers", kArenaCyclePlayerMarkers, ArenaFrameStartMarkers},
    {"name-entry cursor", kArenaCycleNameCursor, [] { return StartNameEntryCursor(ProcTree(3), 8, 80); }},
    {"team list, practice", kArenaCycleListPractice, ArenaFrameStartPracticePanel},
    {"team list, other modes", kArenaCycleListOther, ArenaFrameStartOtherPanel},
    {"start prompt", kArenaCycleStartPrompt, ArenaFrameStartPrompt},
};

// The colour a cycle's colour i shows at a play clock, from the tables'
// contents placed by PutArenaFrameColorTables.
uint16_t ArenaFrameExpectedColor(ArenaColorCycle cycle, int i, uint32_t clock) {
  // Most kinds move one entry every two clock frames. At clock 141, t is 70, so rolling colour 3
  // shows entry (70 + 3) % 16 = 9 and a triangle cycle reads its step 70 % 32 = 6.
  const uint32_t t = clock / 2;
  uint32_t index = 0;
  switch (kArenaColorCycles[cycle].kind) {
    // Only this kind depends on i: neighbouring colours show neighbouring entries, so the pattern
    // travels along the range. The others give all their colours one entry.
    case kArenaCycleRolling: index = (t + i) % 16; break;
    case kArenaCycleTriangle: index = kArenaTriangle[t % 32]; break;
    case kArenaCycleReverseTriangle: index = kArenaReverseTriangle[t % 32]; break;
    // One entry lasts four clock frames, so a full round takes 64. Clock 141 gives 35 % 16 = 3.
    case kArenaCycleQuarterClock: index = (clock / 4) % 16; break;
    case kArenaCycleByStep: index = 0; break;
  }
  return ArenaFrameTableColor(kArenaColorCycles[cycle].romTable, static_cast<int>(index));
}

TEST_F(ArenaFrameTest, FadeBusyFreezesEveryCycleWhichResumesInPhaseWithThePlayClock) {
  RomBuilder rom;
  PutArenaFrameColorTables(rom);
  Install(rom);
  for (const ArenaFrameCycleCase& c : kArenaFrameCycleCases) {
    SCOPED_TRACE(c.name);
    // Dropping the procs of the previous case leaves only this widget's cycle writing to the
    // palette.
    ProcSystemInit();
    std::memset(gPaletteBuffer, 0, sizeof gPaletteBuffer);
    const ArenaColorCycleRow& row = kArenaColorCycles[c.cycle];
    ASSERT_NE(c.start(), nullptr);

    // The flag goes up before the first frame runs, so the zeroed colours must survive all 40
    // frames of the hold.
    SetArenaFadeBusy();
    for (uint32_t clock = 100; clock < 140; ++clock) {
      WritePlayFrameCounter(clock);
      RunFrame();
    }
    for (int i = 0; i < row.count; ++i) EXPECT_EQ(gPaletteBuffer[row.firstColor + i], 0) << i;

    ClearArenaFadeBusy();
    // The expected colour comes from the clock alone, so a cycle that counted its own frames would
    // be out of step after the hold. The clocks 141, 142 and 150 fall in the first half of the 32
    // triangle steps (6, 7 and 11), and 175 falls in the second (23).
    for (const uint32_t clock : {141u, 142u, 150u, 175u}) {
      WritePlayFrameCounter(clock);
      RunFrame();
      for (int i = 0; i < row.count; ++i) {
        EXPECT_EQ(gPaletteBuffer[row.firstColor + i], ArenaFrameExpectedColor(c.cycle, i, clock))
            << "clock " << clock << " colour " << i;
      }
    }
  }
}

TEST_F(ArenaFrameTest, SelectBurstTakesColour366ByItsFrameAndHoldsWhileFadeBusy) {
  RomBuilder rom;
  PutArenaFrameColorTables(rom);
  Install(rom);
  const uint16_t base = ArenaFrameTableColor(kArenaColorCycles[kArenaCycleSelectBurst].romTable, 0);
  ASSERT_NE(StartArenaSelectBurst(ProcTree(3), 100, 60), nullptr);
  // The first frame shows entry 0 and the fifth entry 4, without the test setting the play clock.
  for (int frame = 0; frame < 5; ++frame) {
    RunFrame();
    EXPECT_EQ(gPaletteBuffer[366], base + frame);
  }
  // Without the hold, this sixth frame would move on to entry 5.
  SetArenaFadeBusy();
  RunFrame();
  EXPECT_EQ(gPaletteBuffer[366], base + 4);
}

TEST_F(ArenaFrameTest, LobbyButtonsDrawInTheirStatesAttributeAndTheHighlightPulsesGrey) {
  RomBuilder rom;
  Install(rom);
  // In a sprite's third attribute the top four bits pick the palette and bits 10 and 11 the
  // priority. State 2 gives 0x3000, palette 3, and colour 305 = 256 + 3 * 16 + 1 belongs to that
  // palette.
  const uint16_t expected[] = {0x5400, 0x4400, 0x3000, 0x4000};
  for (int state = 0; state < 4; ++state) {
    ProcSystemInit();
    // The marker has unequal channels (20, 17 and 4), so no grey of the pulse can be mistaken for
    // it.
    gPaletteBuffer[kArenaButtonGreyColor] = 0x1234;
    Proc* button = StartLobbyButton(ProcTree(3), 72, 56, 3, state);
    RunFrame();
    const std::vector<QueuedSprite> drawn = QueuedInLayer(kLobbyButtonLayer);
    ASSERT_EQ(drawn.size(), 1u) << state;
    EXPECT_EQ(drawn[0].x, 72);
    EXPECT_EQ(drawn[0].y, 56);
    EXPECT_EQ(drawn[0].tileBase, expected[state] + kArenaWidgetTiles) << state;
    EXPECT_EQ(drawn[0].list, ArenaShapeList(ArenaShapeAt(kArenaShapeLobbyButton0, 3)));
    // Only the highlighted button touches colour 305.
    EXPECT_EQ(gPaletteBuffer[kArenaButtonGreyColor] == 0x1234, state != 2) << state;
    MoveLobbyButton(button, -80, 160);
    RunFrame();
    // Sprite x positions are nine bits wide, so -80 wraps to 512 - 80 = 432.
    EXPECT_EQ(QueuedInLayer(kLobbyButtonLayer)[0].x, -80 & 0x1FF);
  }

  // A fresh button makes the pulse start from its first level.
  ProcSystemInit();
  StartLobbyButton(ProcTree(3), 0, 0, 0, 2);
  std::vector<int> levels;
  for (int frame = 0; frame < 34; ++frame) {
    RunFrame();
    const uint16_t color = gPaletteBuffer[kArenaButtonGreyColor];
    const int level = color & 31;
    // Equal red, green and blue make a grey; level 16, for example, is 0x4210.
    EXPECT_EQ(color, (level << 10) | (level << 5) | level);
    levels.push_back(level);
  }
  // Levels climb from 16 to 31 and fall back, with both ends shown for two frames, so the pulse
  // repeats after 32 frames. The last two of the 34 frames show the new round beginning.
  const std::vector<int> pulse = {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 31,
                                  30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 16, 17};
  EXPECT_EQ(levels, pulse);

  // Fade-busy holds the grey where it was.
  SetArenaFadeBusy();
  // The pulse never goes below level 16, so any write during the hold would replace this zero.
  gPaletteBuffer[kArenaButtonGreyColor] = 0;
  RunFrame();
  EXPECT_EQ(gPaletteBuffer[kArenaButtonGreyColor], 0);
}

TEST_F(ArenaFrameTest, PracticeButtonsArrowsSettleAfterAKick) {
  RomBuilder rom;
  Install(rom);
  gLinkArena.practiceOpponents = 2;
  Proc* button = StartLobbyButton(ProcTree(3), 96, 36, kLobbyPracticeEntry, 2);
  // The arguments are the left and right arrow offsets, then their speeds. At rest these are 0, 52
  // and 4, so this kick pushes the left arrow out by six pixels and speeds it up.
  KickLobbyButtonArrows(button, -6, 52, 31, 4);  // Left
  std::vector<int> leftX;
  // The left arrow moves at clocks 0, 4, 8, 12, 16 and 20, taking its offset from -6 through -5 at
  // the first frame to 0, so 28 frames let it settle.
  for (uint32_t clock = 0; clock < 28; ++clock) {
    WritePlayFrameCounter(clock);
    RunFrame();
    const std::vector<QueuedSprite> arrows = QueuedInLayer(kLobbyArrowLayer);
    // The queue holds the left arrow, the right arrow and the opponent count, in that order.
    ASSERT_EQ(arrows.size(), 3u);
    leftX.push_back(arrows[0].x);
    EXPECT_EQ(arrows[1].x, 96 + 52 + 73);
    EXPECT_EQ(arrows[2].x, 96 + 80);
    EXPECT_EQ(arrows[2].y, 36 + 9);
    EXPECT_EQ(arrows[2].list, ArenaShapeList(ArenaShapeAt(kArenaShapeOpponentCount0, 2)));
  }
  // Every fourth clock frame the left arrow moves a pixel back, from -6 to 0.
  EXPECT_EQ(leftX.front(), 96 - 5 + 75);
  EXPECT_EQ(leftX[4], 96 - 4 + 75);
  EXPECT_EQ(leftX.back(), 96 + 75);
  // The fast arrow's speed falls back to 4.
  EXPECT_EQ(LobbyButton(button)->leftSpeed, 4);

  KickLobbyButtonArrows(button, 0, 58, 4, 31);  // Right
  // The clock runs on from the first loop. It passes eight multiples of four, enough for the right
  // arrow to return the six pixels from 58 to 52.
  for (uint32_t clock = 28; clock < 60; ++clock) {
    WritePlayFrameCounter(clock);
    RunFrame();
  }
  EXPECT_EQ(LobbyButton(button)->rightOffset, 52);
  EXPECT_EQ(LobbyButton(button)->leftOffset, 0);
}

TEST_F(ArenaFrameTest, SetUnitItemsFullUsesKeepsEmptySlots) {
  MapUnit unit{};
  // The high byte holds the uses and the low byte the item. 0x0100 has a zero low byte but still
  // becomes 0xFF00, so a slot counts as empty only when its whole word is zero.
  const uint16_t before[kUnitItemSlots] = {0x0501, 0x0000, 0x1E2D, 0x0000, 0x0100};
  const uint16_t after[kUnitItemSlots] = {0xFF01, 0x0000, 0xFF2D, 0x0000, 0xFF00};
  std::memcpy(unit.items, before, sizeof before);
  SetUnitItemsFullUses(&unit);
  for (int slot = 0; slot < kUnitItemSlots; ++slot) EXPECT_EQ(unit.items[slot], after[slot]) << slot;

  std::memcpy(unit.items, before, sizeof before);
  SetUnitItemFullUses(&unit, 2);
  // Slot 1 is empty and slot 5 lies past the five words placed here; neither call may disturb the
  // slots checked below.
  SetUnitItemFullUses(&unit, 1);
  SetUnitItemFullUses(&unit, 5);
  EXPECT_EQ(unit.items[0], 0x0501);
  EXPECT_EQ(unit.items[1], 0x0000);
  EXPECT_EQ(unit.items[2], 0xFF2D);
  // A null unit must be accepted and ignored.
  SetUnitItemsFullUses(nullptr);
}

TEST_F(ArenaFrameTest, ArenaDisplayLayoutAndBlends) {
  RomBuilder rom;
  for (int k = 0; k < 32; ++k) rom.Put16(0x087CE4A8 + 2 * k, static_cast<uint16_t>(0x7000 + k));
  Install(rom);
  // This sets the three window enable bits, 13 to 15, so that finding them clear later means
  // something.
  gDisplayRegisterShadow.displayControl = 0xFF00;
  ResetLinkArenaDisplay();
  const int maps[kBgCount] = {0x6000, 0x6800, 0x7000, 0x7800};
  const int tiles[kBgCount] = {0, 0, 0, 0x8000};
  for (int bg = 0; bg < kBgCount; ++bg) {
    EXPECT_EQ(BgMapBaseOffset(bg), maps[bg]) << bg;
    EXPECT_EQ(BgTileBaseOffset(bg), tiles[bg]) << bg;
    EXPECT_EQ(GetBgPriority(bg), bg);
  }
  // The 32 colours fill two sprite palettes, 8 and 9, since sprite colours begin at 256 and 128 /
  // 16 = 8.
  for (int k = 0; k < 32; ++k) EXPECT_EQ(gPaletteBuffer[256 + 128 + k], 0x7000 + k) << k;

  SetArenaBlendNoWindows();
  // Bit 6 selects alpha blending, bit 2 makes background 2 the first target and bit 11 makes
  // background 3 the second. The weights are in sixteenths: all of background 2 plus a quarter of
  // background 3.
  EXPECT_EQ(gDisplayRegisterShadow.blendControl, (1 << 6) | (1 << 2) | (1 << 11));
  EXPECT_EQ(gDisplayRegisterShadow.blendAlpha[0], 16);
  EXPECT_EQ(gDisplayRegisterShadow.blendAlpha[1], 4);
  EXPECT_EQ(gDisplayRegisterShadow.displayControl & 0xE000, 0);
  ClearArenaBlend();
  // Only the two effect bits are checked; with both clear no blending takes place, whatever
  // targets remain.
  EXPECT_EQ(gDisplayRegisterShadow.blendControl & 0xC0, 0);
}

// The dialogs' window hides what lies under it: its sprite shows the
// graphics loaded for it, in their palette, over its whole box and no
// further.
TEST_F(ArenaFrameTest, TheConfirmationWindowShowsItsOwnGraphicsOverItsBox) {
  RomBuilder rom;
  PutLinkArenaWindowGraphics(rom);
  Install(rom);
  InstallFastRoutines();
  // With only sprites enabled, no background can supply the colours being looked for.
  gDisplayRegisterShadow.displayControl = kDisplaySprites;
  SplitSpriteBuffer(0);
  UploadSpriteTail();
  LoadArenaWindowGraphics();
  ResetSpriteLists();
  DrawArenaWindow(64, 88);
  // Drawing only queues the window. Its layer, the registers, the palette and the sprite buffer
  // must all be passed on before the picture is rendered.
  FlushSpriteLayer(0);
  FlushDisplayRegisters();
  UploadBgMapsAndPalette();
  UploadSpriteTail();
  const std::vector<uint32_t> picture = RenderShownPicture();
  // The picture is stored row by row, 240 pixels to a row.
  auto at = [&](int x, int y) { return picture[static_cast<size_t>(240 * y + x)]; };
  const uint32_t body = BgrToAbgr(kLinkArenaWindowBody);
  const uint32_t frame = BgrToAbgr(kLinkArenaWindowFrame);
  struct Place {
    int x, y;
    uint32_t shows;
  };
  // The box is 128 by 32 pixels, from (64, 88) to (191, 119). Two opposite corners show the frame,
  // and the pixels diagonally inside them already show the body.
  const Place places[] = {
      {64, 88, frame}, {191, 119, frame}, {65, 89, body}, {128, 104, body}, {190, 118, body}};
  for (const Place& p : places) EXPECT_EQ(at(p.x, p.y), p.shows) << p.x << "," << p.y;
  // Each quarter's lower piece is its upper one upside down: the frame
  // closes along the whole bottom row and no line crosses the middle.
  const Place rows[] = {{65, 88, frame}, {65, 103, body}, {65, 104, body}, {65, 119, frame}};
  for (const Place& row : rows) {
    for (int x = row.x; x < 191; ++x) EXPECT_EQ(at(x, row.y), row.shows) << x << "," << row.y;
  }
  // Each point lies one pixel outside a different edge. What shows there is left open, as long as
  // it is neither window colour.
  for (const Place& p : {Place{63, 100, 0}, Place{192, 100, 0}, Place{100, 87, 0}, Place{100, 120, 0}}) {
    EXPECT_NE(at(p.x, p.y), body) << p.x << "," << p.y;
    EXPECT_NE(at(p.x, p.y), frame) << p.x << "," << p.y;
  }
}

}  // namespace
