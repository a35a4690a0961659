/*
 * Shows the saved top ten in two ways: a list the player scrolls, and a result screen that scrolls
 * by itself to a new entry. SetUpRankingList reads the table from the save and draws all the rows
 * on BG1 once; after that, scrolling just moves BG1 behind a window. TallyArenaResults changes
 * gArenaRanking in memory alone, so the table must be read before it and written back after it.
 * Without that write the result screen, which reads the save again, would not show the new row.
 */
#include "link/arena_results.h"

#include <cstring>

#include "data/arena_frame_tables.h"
#include "engine/core/ewram_data.h"
#include "engine/core/key_state.h"
#include "engine/core/proc.h"
#include "engine/display/palette.h"
#include "engine/display/scanline_effects.h"
#include "engine/display/shadows.h"
#include "engine/graphics/tilemaps.h"
#include "engine/sound/music_control.h"
#include "engine/text/font.h"
#include "engine/text/line.h"
#include "engine/text/messages.h"
#include "flow/screen_display.h"
#include "link/arena_effects.h"
#include "link/arena_frame.h"
#include "link/arena_markers.h"
#include "link/arena_modes.h"
#include "link/arena_widgets.h"
#include "link/link_arena.h"
#include "link/link_arena_state.h"
#include "link/link_lobby.h"
#include "link/link_packets.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"

// Kept with the highest score first, which TallyArenaResults relies on to find a new entry's
// place.
EWRAM_DATA ArenaRankingRow gArenaRanking[kLinkArenaRankingRows];

namespace {

constexpr uint32_t kRankingFrameMap = 0x087CEC44;
constexpr uint32_t kResultPicture = 0x087CAFE0;
constexpr int kRankingGraphicsTileOffset = 0xF00;
constexpr int kRankingColorBank = 6;
constexpr int kRankingFrameObjectBank = 3;
constexpr int kRankingRowsBg = 1;

constexpr int kRankingLineColumns = 22;
constexpr int kResultLineColumns = 24;
constexpr int kRankingVisibleRows = 5;
constexpr int kRankingLastTopRow = kLinkArenaRankingRows - kRankingVisibleRows;
constexpr int kRankingRowPixels = 16;
constexpr int kRankingFirstRowScroll = 200;  // row 0 at the top of the window
constexpr int kRankingListTop = 58;
constexpr int kRankingListBottom = 136;

// A row's name from x 4 and its score's last digit at x 84. The name's
// field runs up to the row's own score, the next thing on the line: beside
// the widest score a battle gives (four digits) that is 56 pixels, which
// hold a name of nine of the widest letters whole, and more beside a
// shorter score. A wider name ends on its last whole letter there, whose
// blank column keeps it apart from the first digit.
constexpr int kRankingNameX = 4;
constexpr int kRankingScoreX = 84;
static_assert(kRankingScoreX - kNumberDigitStep * (kArenaScoreDigits - 1) - kRankingNameX == 56);
// The score is right-aligned, so each further digit takes 8 pixels from the name: a score of 7
// leaves 80, 950 leaves 64 and 1200 leaves 56. A score of 0 still counts as one digit.
int RankingNameRoom(uint32_t score) {
  int digits = 1;
  for (uint32_t rest = score / 10; rest != 0; rest /= 10) ++digits;
  return kRankingScoreX - kNumberDigitStep * (digits - 1) - kRankingNameX;
}
constexpr int kRankingHeaderTexts[] = {1877, 1878, 1879, 1880};
constexpr int kRankingHeaderX[] = {12, 84, 120, 150};
constexpr int kRankingHelp = 1830;
constexpr int kRankingScoreLabel = 1890;
// Placings 0 to 3 use texts 1893 to 1896, right up to the first team count text.
constexpr int kRankingFirstPlacingText = 1893;
constexpr int kRankingFirstTeamCountText = 1897;

// The rankings screen.
constexpr int kRankingStepPixels = 4;
constexpr int kRankingStepFrames = 3;  // after the first 4 pixels
constexpr int kRankingScrollBarX = 217;
constexpr int kRankingScrollBarY = 57;
constexpr int kRankingScrollBarBase = 56;
constexpr int kRankingMarkerX = 192;
constexpr int kRankingMarkerY = 16;

// The result screen.
constexpr int kResultWait = 60;
constexpr int kResultStepPixels = 2;
constexpr int kResultFramesPerRow = kRankingRowPixels / kResultStepPixels;
constexpr int kResultHighlightX = 14;
constexpr int kResultWindow1Top = 24;
constexpr int kResultWindow1Bottom = 56;

// The row text lines, which every screen allocates anew.
EWRAM_DATA TextLine gRankingLines[kLinkArenaRankingRows];
// The new entry's row, for the result screen that starts next.
int8_t gResultScreenRow;

ArenaRankingsState* Rankings(Proc* proc) { return ProcUserArea<ArenaRankingsState>(proc); }
BattleResultState* Result(Proc* proc) { return ProcUserArea<BattleResultState>(proc); }

void DrawRankingRow(int row) {
  const ArenaRankingRow& r = gArenaRanking[row];
  // A stored name may fill all 15 bytes and lack its terminator.
  char name[kLinkArenaNameBytes + 1] = {};
  std::memcpy(name, r.name, kLinkArenaNameBytes);
  TextLine* line = &gRankingLines[row];
  ClearTextLine(line);
  SetTextCursorAndColor(line, kRankingNameX, 0);
  const uint32_t score = ArenaResultScore(r.result);
  DrawTextWithin(line, name, RankingNameRoom(score));
  DrawArenaNumber(line, kRankingScoreX, 2, static_cast<int>(score));
  DrawTextAt(line, 93, 0, GetMessageText(kRankingScoreLabel));
  DrawTextAt(line, 128, 2, GetMessageText(kRankingFirstPlacingText + ArenaResultPlacing(r.result)));
  DrawTextAt(line, 154, 0, GetMessageText(kRankingFirstTeamCountText + ArenaResultTeamsLessOne(r.result)));
  // Each row is two map rows high, so ranking row 3 starts at map row 6.
  uint16_t* map = BgMapBuffer(kRankingRowsBg) + 2 * row * kMapBufferWidth;
  PutTextLineOnMap(line, map + 6);
  PutRankNumeralBlock(map + 3, row);
  // Column 20 is x (20 - 6) x 8 = 112 of the text line, between the texts at 93 and 128. The icon
  // is put on after the line, whose own tiles would otherwise replace it.
  PutRuleIconBlock(map + 20, ArenaResultRule2(r.result));
}

void DrawHeader() {
  TextLine* header = &gArenaWork.messageLines[0];
  ClearTextLine(header);
  for (int i = 0; i < 4; ++i)
    DrawTextAt(header, kRankingHeaderX[i], 0, GetMessageText(kRankingHeaderTexts[i]));
  PutTextLineOnMap(header, BgMapBuffer(0) + 5 * kMapBufferWidth + 5);
}

// What both screens share: frame, backdrop, graphics, text lines, header and
// the ten rows as saved.
void SetUpRankingList(Proc* proc, bool result) {
  ClearLinkArenaBgs();
  ResetLinkArenaDisplay();
  StartScrollingBackdropBanded(proc, nullptr, result ? 20 : 18, result ? 0 : 2, 0);
  DecompressRomData(
      RomAddressAt(kArenaRankingGraphicsTable + 4u * TextLanguage()),
      kVramBase + static_cast<uint32_t>(BgTileBaseOffset(kRankingRowsBg) + kRankingGraphicsTileOffset));
  LoadRomColors(kArenaRankingColors, kRankingColorBank * kPaletteBytes, 16);
  DecompressRomData(RomAddressAt(kArenaFrameGraphicsTable + 4u * TextLanguage()), kArenaSpriteGraphicsVram);
  if (result) {
    DecompressRomData(kResultPicture, kArenaPictureVram);
    LoadRomColors(kArenaColorCycles[kArenaCycleRankHighlight].romTable,
                  (kFirstSpritePalette + kRankingFrameObjectBank) * kPaletteBytes, 16);
  } else {
    LoadRomColors(kArenaFramePalettes, (kFirstSpritePalette + kRankingFrameObjectBank) * kPaletteBytes, 16);
  }
  LoadRomTileBlockToMap(kRankingFrameMap, BgMapBuffer(2) + 4 * kMapBufferWidth + 1, 28, 1 << 12);
  SelectLinkArenaFont();
  ReloadFontPalette();
  // The font tiles are reset before the lines are set up, and the lines are set up before anything
  // is drawn into them.
  ResetFontTiles();
  const int columns = result ? kResultLineColumns : kRankingLineColumns;
  for (TextLine& line : gRankingLines) InitTextLine(&line, columns);
  for (TextLine& line : gArenaWork.messageLines) InitTextLine(&line, kArenaMessageColumns);
  DrawHeader();
  // This overwrites gArenaRanking, so an entry that was tallied but not saved is lost here.
  ReadLinkArenaRanking(gArenaRanking);
  for (int row = 0; row < kLinkArenaRankingRows; ++row) DrawRankingRow(row);
}

void SetListWindow0() {
  // Window 0 spans the full width over the list and shows BG1, while windowOut leaves BG1 out, so
  // rows that scroll past the edges are clipped. The high byte of windowIn belongs to window 1 and
  // is kept.
  DisplayRegisterShadow& d = gDisplayRegisterShadow;
  d.windowH[0] = 240;
  d.windowV[0] = static_cast<uint16_t>(kRankingListTop << 8 | kRankingListBottom);
  d.windowIn = static_cast<uint16_t>((d.windowIn & 0xFF00) | kArenaWindowAllLayers);
  d.windowOut = 0x1D;  // BG0, BG2, BG3 and sprites
}

int Bg1Scroll() { return GetBgScrollY(kRankingRowsBg); }
void ScrollRows(int pixels) { SetBgScroll(kRankingRowsBg, 0, Bg1Scroll() + pixels); }
// Comes to 0 at the top of the list, as (56 + 200) & 0xFF, and to 80 with row 5 on top, as (56 +
// 280) & 0xFF.
int ScrollBarPosition() { return (kRankingScrollBarBase + Bg1Scroll()) & 0xFF; }

// ---- "SIORESULT" ----

void RankingsSetUp(Proc* proc) {
  ArenaRankingsState* s = Rankings(proc);
  SetUpRankingList(proc, false);
  SetBgScroll(kRankingRowsBg, 0, kRankingFirstRowScroll);
  s->top = 0;
  s->counter = 0;
  ShowLinkArenaMessage(kRankingHelp, 1);
  SetListWindow0();
  gDisplayRegisterShadow.displayControl =
      static_cast<uint16_t>((gDisplayRegisterShadow.displayControl & ~kDisplayWindowBits) | kDisplayWindow0);
  // The scroll bar's start position is computed from BG1's scroll, so that has to be set by now.
  StartArenaScrollBar(kRankingScrollBarX, kRankingScrollBarY, kLinkArenaRankingRows, kRankingVisibleRows,
                      ScrollBarPosition(), proc);
  StartArenaTitlePicture(proc, kArenaTitleRankings, 0);
  SetArenaBlend();
  StartArenaMarker(kRankingMarkerX, kRankingMarkerY, proc);
  RequestBgMapUpload(0xF);
}

void RankingsStep(Proc* proc) {
  ArenaRankingsState* s = Rankings(proc);
  // A step of one row takes four frames of 4 pixels: one on the key press and three here. The
  // counter's sign holds the direction, positive for up, and keys are not read until it is back at
  // 0. Going from row 0 to row 1 scrolls 200, 204, 208, 212, 216.
  if (s->counter != 0) {
    ScrollRows(s->counter > 0 ? -kRankingStepPixels : kRankingStepPixels);
    s->counter = static_cast<int16_t>(s->counter > 0 ? s->counter - 1 : s->counter + 1);
    UpdateArenaScrollBar(kLinkArenaRankingRows, ScrollBarPosition());
    return;
  }
  const uint16_t repeated = gKeyState->repeated;
  // At the top row Up falls through to the other tests, as Down does at the last one. A frame that
  // starts a scroll ignores B.
  if ((repeated & kKeyUp) && s->top > 0) {
    PlayLinkArenaSe(kArenaSoundCursor);
    ScrollRows(-kRankingStepPixels);
    --s->top;
    s->counter = kRankingStepFrames;
  } else if ((repeated & kKeyDown) && s->top < kRankingLastTopRow) {
    PlayLinkArenaSe(kArenaSoundCursor);
    ScrollRows(kRankingStepPixels);
    ++s->top;
    s->counter = -kRankingStepFrames;
  } else if (gKeyState->newPresses & kKeyB) {
    PlayLinkArenaSe(kArenaSoundBack);
    ProcStopRoutine(proc);
    return;
  }
  UpdateArenaScrollBar(kLinkArenaRankingRows, ScrollBarPosition());
}

// ---- The result screen ----

void ResultSetUp(Proc* proc) {
  BattleResultState* s = Result(proc);
  SetUpRankingList(proc, true);
  s->row = gResultScreenRow;
  // The list starts at its lower end, with rows 5 to 9 in view, and climbs to the target.
  s->top = kRankingLastTopRow;
  s->target = static_cast<int8_t>(ResultScreenTopRow(s->row));
  s->frame = 0;
  s->step = 0;
  SetBgScroll(kRankingRowsBg, 0, kRankingFirstRowScroll + kRankingRowPixels * kRankingLastTopRow);
  DisplayRegisterShadow& d = gDisplayRegisterShadow;
  SetListWindow0();
  d.windowH[1] = 240;
  d.windowV[1] = static_cast<uint16_t>(kResultWindow1Top << 8 | kResultWindow1Bottom);
  // Sprites are left out of window 1, so the highlight does not show just above the list while its
  // row is still out of view there.
  d.windowIn = static_cast<uint16_t>((d.windowIn & 0x00FF) | 0x0D << 8);  // BG0, BG2, BG3
  d.displayControl =
      static_cast<uint16_t>((d.displayControl & ~kDisplayWindowBits) | kDisplayWindow0 | kDisplayWindow1);
  SetArenaBlend();
  s->highlight = StartRankHighlight(kResultHighlightX, kRankingRowPixels * s->row - 24, proc);
  RequestBgMapUpload(0xF);
}

void ResultScrollStep(Proc* proc) {
  BattleResultState* s = Result(proc);
  // The count is not reset, so after the first 59 frames every later call goes on to scroll.
  if (++s->frame < kResultWait) return;
  // Rows 7 to 9 have the starting position as their target, so the list does not move for them.
  if (s->top == s->target) {
    ProcStopRoutine(proc);
    return;
  }
  ScrollRows(-kResultStepPixels);
  // The rows move down the screen by the same 2 pixels, which keeps the highlight on its row.
  if (RankHighlightState* highlight = FindRankHighlight()) highlight->y += kResultStepPixels;
  // Eight frames make one row of 16 pixels, so the longest way, from 5 to 0, takes 40 frames.
  if (++s->step == kResultFramesPerRow) {
    s->step = 0;
    if (--s->top == s->target) ProcStopRoutine(proc);
  }
}

void ResultWaitForA(Proc* proc) {
  if (!(gKeyState->newPresses & kKeyA)) return;
  FadeOutMusic(0);
  ProcStopRoutine(proc);
}

void ClearFadeBusy(Proc*) { ClearArenaFadeBusy(); }
void SetFadeBusy(Proc*) { SetArenaFadeBusy(); }
void EndBackdrop(Proc*) { EndScrollingBackdrop(); }

}  // namespace

// The two routines run one after the other, so pressing A during the wait or the scroll does
// nothing. The backdrop ends after the fade to black, when its removal cannot be seen.
const ProcCommand kBattleResultScript[] = {
    ProcCmdCall(ResultSetUp),
    ProcCmdCall(StartChildBankFadeFromBlackSpeed32),
    ProcCmdYield(),
    ProcCmdCall(ClearFadeBusy),
    ProcCmdSetRoutine(ResultScrollStep),
    ProcCmdSetRoutine(ResultWaitForA),
    ProcCmdCall(SetFadeBusy),
    ProcCmdCall(StartChildBankFadeToBlackSpeed32),
    ProcCmdYield(),
    ProcCmdCall(EndBackdrop),
    ProcCmdEnd(),
};

const ProcCommand kResultsScript[] = {
    ProcCmdName("SIORESULT"),
    ProcCmdCall(RankingsSetUp),
    ProcCmdCall(StartChildBankFadeFromBlackSpeed32),
    ProcCmdYield(),
    ProcCmdCall(ClearFadeBusy),
    ProcCmdSetRoutine(RankingsStep),
    ProcCmdCall(SetFadeBusy),
    ProcCmdCall(StartChildBankFadeToBlackSpeed32),
    ProcCmdYield(),
    ProcCmdCall(EndBackdrop),
    ProcCmdEnd(),
};

// Bits 0-1 hold the placing, 2-3 the teams less one, 4 the rule and 5-31 the score. Placing 1,
// teamsLessOne 3, rule2 1 and score 100 give 1 + 12 + 16 + 3200 = 3229. Values too wide for their
// field are cut, so rule2 must be 0 or 1: a 2 would be stored as 0.
uint32_t PackArenaResult(int placing, int teamsLessOne, int rule2, uint32_t score) {
  return ((static_cast<uint32_t>(teamsLessOne) << 2) & 0xC) | (static_cast<uint32_t>(placing) & 3) |
         ((static_cast<uint32_t>(rule2) << 4) & 0x10) | (score << 5);
}

void ReadLinkArenaRanking(ArenaRankingRow rows[kLinkArenaRankingRows]) {
  uint8_t bytes[kLinkArenaRankingBytes];
  // The byte array selects the overload for raw save bytes, not this function. The bytes are
  // copied straight into the rows, so the layout of ArenaRankingRow is also the saved layout.
  ReadLinkArenaRanking(bytes);
  std::memcpy(rows, bytes, sizeof bytes);
}

void WriteLinkArenaRanking(const ArenaRankingRow rows[kLinkArenaRankingRows]) {
  uint8_t bytes[kLinkArenaRankingBytes];
  std::memcpy(bytes, rows, sizeof bytes);
  WriteLinkArenaRanking(bytes);
}

// Returns the new entry's row, or -1 with the table unchanged if it does not get in. An equal
// score goes below the older one: a new 300 in 500, 300, 300, 100 lands in row 3. A score of 0
// therefore gets no row, even among rows that are still 0.
int TallyArenaResults(int placing, int teamsLessOne, int rule2, uint32_t score) {
  const uint32_t word = PackArenaResult(placing, teamsLessOne, rule2, score);
  const uint32_t newScore = ArenaResultScore(word);
  int row = 0;
  while (row < kLinkArenaRankingRows && ArenaResultScore(gArenaRanking[row].result) >= newScore) ++row;
  if (row == kLinkArenaRankingRows) return -1;
  // Row 9 drops out; the rows from the new one move down.
  for (int r = kLinkArenaRankingRows - 1; r > row; --r) gArenaRanking[r] = gArenaRanking[r - 1];
  gArenaRanking[row].result = word;
  std::memcpy(gArenaRanking[row].name, gLinkArena.teamNames[gLinkState->ownId & 3], kLinkArenaNameBytes);
  return row;
}

// Puts the row third of the five in view where the list allows it: row 4 gives 2, so rows 2 to 6
// show. Near the ends the result stays within 0 to 5, and -1 gives 0.
int ResultScreenTopRow(int row) {
  if (row >= 7) return kRankingLastTopRow;
  if (row <= 2) return 0;
  return row - 2;
}

void StartBattleResultScreen(int row, Proc* parent) {
  // ResultSetUp picks the row up from here, so it is stored before the script is spawned.
  gResultScreenRow = static_cast<int8_t>(row);
  ProcSpawnBlocking(kBattleResultScript, parent);
}
