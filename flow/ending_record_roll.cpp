/*
 * Rolls the chapter clear records up the screen and then shows the ending's last picture, each as
 * a proc that blocks its parent. The record roll keeps a scroll position and a row counter.
 * Whenever the position reaches the next 16-pixel row, one record, blank row or total is drawn
 * just below the visible window, on a small ring of map rows and text lines that is reused once
 * old rows have left the window. The setup steps must run in script order, since the font, window
 * and lines have to be ready before the first row is drawn. The final screen loads a picture by
 * text language and waits for a key.
 */
#include "flow/ending_record_roll.h"

#include "engine/core/interrupts.h"
#include "engine/core/key_state.h"
#include "engine/core/ram_layout.h"
#include "engine/display/palette.h"
#include "engine/display/screen_effects.h"
#include "engine/display/shadows.h"
#include "engine/graphics/numbers.h"
#include "engine/graphics/tilemaps.h"
#include "engine/sound/music_control.h"
#include "engine/text/glyph_cache.h"
#include "engine/text/line.h"
#include "engine/text/messages.h"
#include "flow/screen_display.h"
#include "port/core/io_registers.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "rules/chapter_data.h"
#include "rules/save/play_records.h"
#include "screens/play_record_screens.h"
#include "screens/save_menu_drawing.h"

namespace {

// The roll's pictures.
constexpr uint32_t kRollTextColors = 0x090C3050;  // banks 14-15
constexpr uint32_t kRollFrameBlock = 0x090C3090;

// The final screen's pictures: one per language.
constexpr uint32_t kFinalScreenColors = 0x090C1750;  // bank 14
constexpr uint32_t kFinalTilesTable = 0x090BE5BC;
constexpr uint32_t kFinalBlockTable = 0x090BE5D0;
constexpr uint32_t kFinalTilesVram = kVramBase + 0x1000;

constexpr int kRollSong = 70;
constexpr int kFinalSong = 86;
constexpr int kFinalSongFadeIn = 7;
constexpr int kFadeSpeed = 4;
// In 1/64 pixel a frame: 32 is half a pixel, so a 16-pixel row takes 32 frames, or 16 while A is
// held and the speed counts twice.
constexpr int kRollSpeed = 32;

// Messages.
constexpr int kMsgChapter = 313;
constexpr int kMsgSideChapter = 314;
constexpr int kMsgJoinedChapters = 315;
constexpr int kMsgPrologue = 316;
constexpr int kMsgTurnsUnit = 319;
constexpr int kMsgTotal = 321;

// Text lines: 9 left and 9 right parts of rows, then the unit and the chapter word.
constexpr int kLeftLines = 0;
constexpr int kRightLines = 9;
constexpr int kLineRing = 9;
constexpr int kUnitLine = 18;
constexpr int kChapterWordLine = 19;
constexpr int kLeftWidth = 5;
constexpr int kRightWidth = 13;
constexpr int kUnitWidth = 4;
constexpr int kChapterWordWidth = 2;

constexpr int kTitleColor = 0;
constexpr int kRollNumberColor = 2;
constexpr int kLabelColor = 3;

// A row's columns: the title or the total's word, then the turns
// right-aligned.
constexpr int kRecordTitleColumn = 8;
constexpr int kTotalWordColumn = 12;
constexpr int kTurnsColumn = 23;

// Sixteen rows of two tiles fill the 32-tile height of the map, so the scroll can wrap round it
// without a seam.
constexpr int kMapRowRing = 16;
constexpr int kPixelsPerRow = 16;
constexpr int kPositionPerPixel = 64;
constexpr int kPositionPerRow = kPixelsPerRow * kPositionPerPixel;
constexpr int kRowPhaseMask = 0x3C0;  // bits 6-9: the picture moved by a multiple of 16 pixels
constexpr int kFirstScrollY = -136;

constexpr uint16_t kWindowTop = 24;
constexpr uint16_t kWindowBottom = 136;
constexpr uint16_t kAllLayers = 0x1F;
constexpr uint16_t kBackdropLayers = 0x1C;  // BG2, BG3 and sprites
constexpr uint16_t kLayerBits = 0x1F00;

// Records joined with the record that follows.
bool IsJoinedChapter(int chapter) { return chapter == 21 || chapter == 22 || chapter == 34 || chapter == 35; }

// A record keeps the chapter in bits 0-6 and the turns in the nine bits above, so turns reach 511
// at most. For example 0x0605 is chapter 5 with 12 turns.
int RecordChapter(uint32_t record) { return static_cast<int>(record & 0x7F); }
int RecordTurns(uint32_t record) { return static_cast<int>(record >> 7 & 0x1FF); }

// An uncompressed tile block onto a background's map buffer, clipped to
// the map; nothing when the ROM does not hold it whole.
void StampRomTileBlock(uint32_t address, int bg, int added) {
  // The block starts with two bytes, its width and height less one, followed by two bytes a tile.
  // Sizes 29 and 19 mean 30 x 20 tiles, 1202 bytes in all, so the header has to be read before the
  // full length can be checked.
  const uint8_t* size = RomData(address, 2);
  const uint8_t* block = size ? RomData(address, 2 + 2u * (size[0] + 1u) * (size[1] + 1u)) : nullptr;
  if (!block) {
    LogWarning("ending: no tile block at 0x%08X; that picture is left out", address);
    return;
  }
  StampTilemapBlock(BgMapBuffer(bg), block, 0, 0, added);
}

EndingRecordRollState* RollOf(Proc* proc) { return ProcUserArea<EndingRecordRollState>(proc); }

uint16_t* RowMap(int row) { return BgMapBuffer(1) + 2 * kMapBufferWidth * (row % kMapRowRing); }

void PutMessage(TextLine* line, uint16_t* map, int color, int message) {
  SetTextCursorAndColor(line, 0, color);
  DrawTextString(line, GetMessageText(message));
  PutTextLineOnMap(line, map);
}

// A word on a row's right part, which the turns right-aligned at column 23
// follow: a joined pair of records reaches four digits and the total five,
// into the word's line. The word keeps its whole letters clear of the
// figure's first digit, so that no digit covers a letter.
void PutMessageBeforeTurns(TextLine* line, uint16_t* map, int column, int color, int message, int turns) {
  // The column of the figure's first digit. A total of 12345 starts at 23 + 1 - 5 = 19, which
  // leaves the word at column 12 seven columns.
  const int figureColumn = kTurnsColumn + 1 - CountDecimalDigits(turns);
  SetTextCursorAndColor(line, 0, color);
  DrawTextWithin(line, GetMessageText(message), NameRoomBeforeFigure(figureColumn - column));
  PutTextLineOnMap(line, map + column);
}

int IsFadeInRunning(Proc*) { return IsBrightnessFadeInRunning(); }
int IsFadeOutRunning(Proc*) { return IsBrightnessFadeOutRunning(); }
void FadeIn(Proc*) { StartBrightnessFadeIn(kFadeSpeed); }
void FadeOut(Proc*) { StartBrightnessFadeOut(kFadeSpeed); }

// ---- The record roll ----

void SetupEndingRecordRoll(Proc* proc) {
  EndingRecordRollState* s = RollOf(proc);
  s->recordIndex = 0;
  s->position = 0;
  s->speed = kRollSpeed;
  s->rowCounter = 0;
  s->recordCount = static_cast<uint8_t>(CountChapterClearRecords());
  // Layers and windows go off while pictures and text are loaded; LoadEndingRecordRollBackdrop
  // turns the layers on again.
  gDisplayRegisterShadow.displayControl &= static_cast<uint16_t>(~(kLayerBits | kDisplayWindowBits));
  ClearHBlankHook();
  ConfigureBackgrounds(nullptr);
  ClearBlendEffect();
  InitDefaultFont();
  LoadRomColors(kRollTextColors, kPaletteBytes * 14, 2 * kColorsPerPalette);
  StampRomTileBlock(kRollFrameBlock, 3, 0xE000);
  RequestOneBgMapUpload(3);
}

void InitEndingRecordRollText(Proc* proc) {
  EndingRecordRollState* s = RollOf(proc);
  SetBgScroll(1, 0, kFirstScrollY);
  DisplayRegisterShadow& shadow = gDisplayRegisterShadow;
  shadow.displayControl |= kDisplayWindow0;
  shadow.windowH[0] = kScreenWidth;
  shadow.windowV[0] = static_cast<uint16_t>(kWindowTop << 8 | kWindowBottom);
  shadow.windowIn = kAllLayers;
  shadow.windowOut = kBackdropLayers;
  for (int i = 0; i < kLineRing; ++i) {
    InitTextLine(&s->lines[kLeftLines + i], kLeftWidth);
    InitTextLine(&s->lines[kRightLines + i], kRightWidth);
  }
  // These two lines stand outside the ring and are drawn once. Rows only point their map cells at
  // them, so clearing or changing them later would alter every row on screen that uses them.
  InitTextLine(&s->lines[kUnitLine], kUnitWidth);
  InitTextLine(&s->lines[kChapterWordLine], kChapterWordWidth);
  SetTextCursorAndColor(&s->lines[kUnitLine], 0, kTitleColor);
  DrawTextString(&s->lines[kUnitLine], GetMessageText(kMsgTurnsUnit));
  SetTextCursorAndColor(&s->lines[kChapterWordLine], 0, kLabelColor);
  DrawTextString(&s->lines[kChapterWordLine], GetMessageText(kMsgChapter));
}

void LoadEndingRecordRollBackdrop(Proc*) {
  FillBgMap(BgMapBuffer(2), 0);
  FillBgMap(BgMapBuffer(3), 0);
  // A lower priority number is in front, so the text on BG1 stays above the backdrop on BG2 and
  // BG3.
  for (int bg = 0; bg < kBgCount; ++bg) SetBgPriority(bg, bg);
  gDisplayRegisterShadow.displayControl |= kLayerBits;
  SetBgScroll(2, 0, 0);
  SetBgScroll(3, 0, 0);
  SetBlendEffect(kBlendAlpha, 6, 16, 0);
  SetBlendFirstTargets(0, 0, 1, 0, 0);
  SetBlendSecondTargets(0, 0, 0, 1, 0);
  SetBlendBackdropFirst(0);
  SetBlendBackdropSecond(0);
  LoadRecordBackdrop();
  RequestBgMapUpload(1 << 2 | 1 << 3);
  StartSaveMenuBackground();
  ChangeMusic(kRollSong, nullptr);
}

// Empties the two tile rows as well as the row's lines in the ring. Both may still hold an older
// row, so DrawEndingRecordRow starts with this too, and the blank rows around the total consist of
// nothing else.
void ClearEndingRecordRow(EndingRecordRollState* s, int row) {
  uint16_t* map = RowMap(row);
  for (int i = 0; i < 2 * kMapBufferWidth; ++i) map[i] = 0;
  ClearTextLine(&s->lines[kLeftLines + row % kLineRing]);
  ClearTextLine(&s->lines[kRightLines + row % kLineRing]);
  RequestOneBgMapUpload(1);
}

// A record (or the total for -1) as a row; true when it used the record
// after it as well.
bool DrawEndingRecordRow(EndingRecordRollState* s, int record, int row) {
  ClearEndingRecordRow(s, row);
  uint16_t* map = RowMap(row);
  TextLine* left = &s->lines[kLeftLines + row % kLineRing];
  TextLine* right = &s->lines[kRightLines + row % kLineRing];
  if (record < 0) {
    const int total = TotalTurnsOfRecords();
    PutMessageBeforeTurns(right, map, kTotalWordColumn, kLabelColor, kMsgTotal, total);
    PrintNumber(map + kTurnsColumn, kRollNumberColor, total);
    PutTextLineOnMap(&s->lines[kUnitLine], map + kTurnsColumn + 1);
    return false;
  }
  const uint32_t value = *GetChapterClearRecordPtr(record);
  const int chapter = RecordChapter(value);
  const ChapterInfo* info = GetChapterInfo(chapter);
  const int number = info->chapterNumber / 2;
  // PrintNumber takes the last digit's cell, so the number grows to the right from column 4: 9
  // sits at 4, while 12 has lastDigit 1 and covers 4 and 5.
  const int lastDigit = CountDecimalDigits(number) - 1;
  int turns = RecordTurns(value);
  bool joined = false;
  if (IsJoinedChapter(chapter)) {
    PutMessage(left, map + 3, kLabelColor, kMsgJoinedChapters);
    // The last record has nothing to join: it stands alone.
    if (record + 1 < s->recordCount) {
      turns += RecordTurns(*GetChapterClearRecordPtr(record + 1));
      joined = true;
    }
  } else if (chapter == 0) {
    PutMessage(left, map + 3, kLabelColor, kMsgPrologue);
  } else if (chapter == 5) {
    // This row shows two words, but the ring gives it one left line. The first word therefore
    // comes from the shared line, and the left line holds the word after the number.
    PutTextLineOnMap(&s->lines[kChapterWordLine], map + 3);
    PrintNumber(map + 4 + lastDigit, kRollNumberColor, number);
    PutMessage(left, map + 5 + lastDigit, kRollNumberColor, kMsgSideChapter);
  } else {
    PutMessage(left, map + 3, kLabelColor, kMsgChapter);
    PrintNumber(map + 4 + lastDigit, kRollNumberColor, number);
  }
  PutMessageBeforeTurns(right, map, kRecordTitleColumn, kTitleColor, info->titleTextId, turns);
  // The figure goes on after the word because their cells can overlap. A 13-tile title line from
  // column 8 reaches column 20, where a joined 511 + 511 = 1022 turns has its first digit. The
  // total's word line from column 12 even reaches the unit's column 24.
  PrintNumber(map + kTurnsColumn, kRollNumberColor, turns);
  PutTextLineOnMap(&s->lines[kUnitLine], map + kTurnsColumn + 1);
  return joined;
}

void ScrollEndingRecordRoll(Proc* proc) {
  EndingRecordRollState* s = RollOf(proc);
  const int p = s->position;
  SetBgScroll(1, 0, p / kPositionPerPixel + kFirstScrollY);
  // True during the one pixel of scroll that starts a row. At half a pixel a frame that pixel can
  // last two frames, and the row counter, already raised by then, prevents a second draw. A step
  // of more than 64 could jump over the pixel, after which the counter would never match again and
  // the roll would not end.
  if ((p & kRowPhaseMask) == 0 && p / kPositionPerRow == s->rowCounter) {
    const int i = s->recordIndex;
    const int n = s->recordCount;
    if (i >= n + 3) {
      ProcStopRoutine(proc);
      return;
    }
    if (i < n) {
      // A joined pair uses up two records but only one row, which is why records and rows are
      // counted separately.
      if (DrawEndingRecordRow(s, i, s->rowCounter)) ++s->recordIndex;
    } else if (i == n + 1) {
      DrawEndingRecordRow(s, -1, s->rowCounter);
    } else {
      ClearEndingRecordRow(s, s->rowCounter);
    }
    ++s->recordIndex;
    ++s->rowCounter;
  }
  s->position += s->speed;
  if (gKeyState->held & kKeyA) s->position += s->speed;
}

// Called once the fade-out is over, so the moving background that LoadEndingRecordRollBackdrop
// started disappears unseen.
void EndEndingRecordRoll(Proc*) { EndSaveMenuBackground(); }

// ---- The final screen ----

EndingFinalScreenState* FinalOf(Proc* proc) { return ProcUserArea<EndingFinalScreenState>(proc); }

void SetupEndingFinalScreen(Proc* proc) {
  FinalOf(proc)->frameCounter = 0;
  ConfigureBackgrounds(nullptr);
  LoadRomColors(kFinalScreenColors, kPaletteBytes * 14, kColorsPerPalette);
  const uint32_t language = static_cast<uint32_t>(TextLanguage());
  // Both tables hold one 4-byte address for each language. A zero address skips that part of the
  // picture, and the screen still runs and waits for its key.
  if (const uint32_t tiles = RomAddressAt(kFinalTilesTable + 4 * language))
    DecompressRomData(tiles, kFinalTilesVram);
  // Added to the map cells: palette 14 and tile 0x80, which at 32 bytes a tile is the 0x1000
  // offset of kFinalTilesVram.
  if (const uint32_t block = RomAddressAt(kFinalBlockTable + 4 * language))
    LoadRomTileBlock(block, 2, 0xE080);
  RequestOneBgMapUpload(2);
  PlaySongFadeIn(kFinalSong, kFinalSongFadeIn, nullptr);
  ClearBlendEffect();
}

void EndingFinalScreenStep(Proc* proc) {
  ++FinalOf(proc)->frameCounter;
  // Only a fresh press counts, so A still held down from speeding up the roll does not close the
  // picture.
  if (gKeyState->newPresses & (kKeyA | kKeyStart)) ProcStopRoutine(proc);
}

void FadeOutFinalSong(Proc*) { FadeOutMusic(kFadeSpeed); }

// Darkened to black, which keeps the screen black for the title.
void FinishEndingFinalScreen(Proc*) {
  SetBlendEffect(kBlendDarken, 0, 0, 16);
  SetBlendFirstTargets(1, 1, 1, 1, 1);
}

}  // namespace

// A routine set here holds the script until it stops itself, so the 120-frame pause begins with
// the roll at rest and the total in view. Each fade call only starts its fade; the repeat after it
// does the waiting.
const ProcCommand kEndingRecordRollScript[] = {
    ProcCmdName("EndingRecordRoll"),
    ProcCmdYield(),
    ProcCmdCall(SetupEndingRecordRoll),
    ProcCmdCall(InitEndingRecordRollText),
    ProcCmdCall(LoadEndingRecordRollBackdrop),
    ProcCmdCall(FadeIn),
    ProcCmdRepeatWhile(IsFadeInRunning),
    ProcCmdSetRoutine(ScrollEndingRecordRoll),
    ProcCmdSleep(120),
    ProcCmdCall(FadeOut),
    ProcCmdRepeatWhile(IsFadeOutRunning),
    ProcCmdCall(EndEndingRecordRoll),
    ProcCmdSleep(60),
    ProcCmdEnd(),
};

// The music and the picture fade out together, but only the picture's fade is waited for, followed
// by 60 more frames.
const ProcCommand kEndingFinalScreenScript[] = {
    ProcCmdName("EndingFinalScreen"),     ProcCmdSleep(30),
    ProcCmdCall(SetupEndingFinalScreen),  ProcCmdCall(FadeIn),
    ProcCmdRepeatWhile(IsFadeInRunning),  ProcCmdSetRoutine(EndingFinalScreenStep),
    ProcCmdCall(FadeOutFinalSong),        ProcCmdCall(FadeOut),
    ProcCmdRepeatWhile(IsFadeOutRunning), ProcCmdSleep(60),
    ProcCmdCall(FinishEndingFinalScreen), ProcCmdEnd(),
};

void StartEndingRecordRoll(Proc* parent) { ProcSpawnBlocking(kEndingRecordRollScript, parent); }

void StartEndingFinalScreen(Proc* parent) { ProcSpawnBlocking(kEndingFinalScreenScript, parent); }
