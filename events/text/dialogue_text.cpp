#include "events/text/dialogue_text.h"

#include <algorithm>
#include <cstring>

#include "battleanim/battle_anim.h"
#include "engine/core/key_state.h"
#include "engine/core/play_clock.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/core/ram_layout.h"
#include "engine/core/timed_procs.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_layers.h"
#include "engine/graphics/copy.h"
#include "engine/graphics/numbers.h"
#include "engine/text/font.h"
#include "engine/text/line.h"
#include "engine/text/messages.h"
#include "engine/ui/common.h"
#include "engine/ui/window.h"
#include "events/event_interpreter.h"
#include "events/event_presentation.h"
#include "events/text/dialogue_box.h"
#include "events/text/dialogue_draw.h"
#include "events/text/face_slots.h"
#include "flow/game_controller.h"
#include "flow/game_options.h"
#include "port/core/io_registers.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "port/core/video_writes.h"
#include "rules/mapview/map_camera.h"
#include "rules/mapview/map_cursor_shapes.h"
#include "screens/shops.h"

namespace {

TextLine gDialogueLines[kDialogueMaxLines];
GlyphFont gDialogueFont;
constexpr uint32_t kSpriteTextSheet = ObjTileAddress(0x200);
constexpr int kBoxFrameTileOffset = 0x200;
constexpr int kDialogueFontPalette = 2;
constexpr int kBoxPaletteBank = 3;
constexpr int kSpriteLineCursor = 4;
constexpr int kColorCount = 13;  // colour-expansion tables

// The control strings the event face commands build in internal work RAM.
constexpr int kFaceControlStringBytes = 6;
constexpr int kMoveControlStringBytes = 4;

// Keys.
constexpr uint16_t kKeyB = 0x002;
constexpr uint16_t kKeyStart = 0x008;
constexpr uint16_t kKeyRight = 0x010;
constexpr uint16_t kKeyLeft = 0x020;

constexpr int kSoundChoiceMove = 103;
constexpr int kSoundChoiceTake = 106;
constexpr int kSoundChoiceCancel = 107;

constexpr uint16_t kArrowBase = 4;
constexpr uint16_t kSpriteBoxArrowBase = 0xB2BF;
constexpr int kArrowLayer = 2;
constexpr int kSpriteBoxArrowLayer = 0;

constexpr int kBoxTailY = 8;
constexpr int kBoxHeight = 6;

// --- Text reading within its buffer -----------------------------------------

struct TextBuffer {
  const char* begin;
  size_t size;
};

// The end of the buffer a text lies in, or null for a caller's own string
// (which its zero ends). Texts of the message area and substituted strings
// are read no further than their buffers.
}  // namespace

const char* DialogueTextBufferEnd(const char* text) {
  const TextBuffer buffers[] = {
      {gMessageTextArea.decoded, sizeof gMessageTextArea.decoded},
      {gMessageTextArea.expandSource, sizeof gMessageTextArea.expandSource},
      {gMessageTextArea.expanded, sizeof gMessageTextArea.expanded},
      {gMessageTextArea.nameSource, sizeof gMessageTextArea.nameSource},
      {gMessageTextArea.nameExpanded, sizeof gMessageTextArea.nameExpanded},
      {gDialogue.numberText, sizeof gDialogue.numberText},
      {gDialogue.stringArg, sizeof gDialogue.stringArg},
      {GetTempStringBuffer(), kPlayerNameBytes},
      {ConsoleAddress<const char>(kEventFaceStringAddress), kFaceControlStringBytes},
      {ConsoleAddress<const char>(kEventFaceMoveStringAddress), kMoveControlStringBytes},
  };
  const auto at = reinterpret_cast<uintptr_t>(text);
  for (const TextBuffer& buffer : buffers) {
    const auto begin = reinterpret_cast<uintptr_t>(buffer.begin);
    if (at >= begin && at < begin + buffer.size) return buffer.begin + buffer.size;
  }
  return nullptr;
}

namespace {

// A sprite dialogue's box shows 28 columns of each line, one more than a
// sprite line's clear reaches: that last column (both tile rows) is cleared
// too, or a longer line's last glyphs would stay beside the next page.
constexpr int kSpriteLineClearedColumns = 27;
constexpr int kDialogueTileBytes = 32;

void ClearSpriteDialogueLine(TextLine* line) {
  ClearTextLineTiles(line);
  if (line->width == 0) return;
  TextLine last = *line;
  last.firstColumn = static_cast<uint16_t>(last.firstColumn + kSpriteLineClearedColumns);
  last.cursorX = 0;
  uint8_t* top = reinterpret_cast<uint8_t*>(CurrentFont()->tileAddress(&last));
  for (uint8_t* tile : {top, top + kSpriteTileRowBytes}) {
    // Kept within video memory, as the rest of the line's clear is.
    if (!VramSpanFits(tile, kDialogueTileBytes)) continue;
    std::memset(tile, 0, kDialogueTileBytes);
    NoteVideoWrite(tile, kDialogueTileBytes, TextLineWriter(line));
  }
}

void SetTextPosition(const char* text) {
  gDialogue.text = text;
  gDialogue.textEnd = DialogueTextBufferEnd(text);
}

// The byte `offset` after the text position; 0 at and past its buffer's end.
uint8_t Peek(int offset) {
  const char* at = gDialogue.text + offset;
  if (gDialogue.textEnd && at >= gDialogue.textEnd) return 0;
  return static_cast<uint8_t>(*at);
}

void Advance(int bytes) {
  const char* next = gDialogue.text + bytes;
  if (gDialogue.textEnd && next > gDialogue.textEnd) next = gDialogue.textEnd;
  gDialogue.text = next;
}

bool AtBufferEnd() { return gDialogue.textEnd && gDialogue.text >= gDialogue.textEnd; }

// --- Lines, maps and faces ---------------------------------------------------

bool SpriteText() { return gDialogue.flags & kDialogueSpriteText; }

// The tile columns of a sprite dialogue's line that its box shows and its
// page scroll moves.
int SpriteLineColumns() { return (gDialogue.flags & kDialogueTwoLineSprites) ? 28 : 25; }

void UploadBg0() {
  if (!SpriteText()) RequestOneBgMapUpload(0);
}

// The dialogue draws into its own font's columns on every step: the
// screen it runs on selects other fonts for its menus between the steps
// (a class choice's menu and confirmation while its description still
// scrolls), and those fonts' columns are not the dialogue lines'. The
// caller's font is selected again when the step ends.
GlyphFont* TakeDialogueFont() { return SwapFont(&gDialogueFont); }

TextLine* LineForRow(int row) {
  if (gDialogue.lines == 0) return nullptr;
  return DialogueTextLine((gDialogue.firstLine + row) % gDialogue.lines);
}

// A line on the BG0 map at a tile, clipped to the map.
void PutLineAt(TextLine* line, int x, int y) {
  if (!line || x < 0 || x >= 32 || y < 0 || y >= 31) return;
  PutTextLineOnMapClipped(line, BgMapBuffer(0) + y * 32 + x, 32 - x);
}

void BlankBg0Block(int x, int y, int width, int height) {
  uint16_t* map = BgMapBuffer(0);
  for (int row = y; row < y + height; ++row) {
    for (int column = x; column < x + width; ++column) {
      if (row >= 0 && row < 32 && column >= 0 && column < 32) map[row * 32 + column] = 0;
    }
  }
}

// The face at a speaker position, when one of the face slots still holds it.
Proc* FaceAt(int position) {
  if (position < 0 || position >= kDialogueSpeakerCount) return nullptr;
  Proc* face = gDialogue.faces[position];
  if (!face) return nullptr;
  for (Proc* slot : gFaceSlots) {
    if (slot == face) return face;
  }
  return nullptr;
}

Proc* SpeakerFace() { return FaceAt(gDialogue.speaker); }

uint32_t RestingBits(uint32_t bits) {
  return (bits & ~0x38u) | (gDialogue.smileToggle == 1 ? kFaceSmile : 0);
}

void StopSpeakerTalking() {
  if (Proc* face = SpeakerFace()) SetFaceDisplayBits(face, RestingBits(GetFaceDisplayBits(face)));
}

bool ValidColor(int color) { return color >= 0 && color < kColorCount; }

void ApplyColorToLines() {
  for (int i = 0; i < gDialogue.lines; ++i) SetTextColor(&gDialogueLines[i], gDialogue.color);
}

void SetColorChecked(int color) {
  if (!ValidColor(color)) {
    LogWarning("dialogue: colour %d has no colour table; kept %d", color, gDialogue.color);
    return;
  }
  gDialogue.color = static_cast<uint8_t>(color);
  ApplyColorToLines();
}

int WidthTiles(const char* text, bool stopAtFirstChange) {
  return (MeasureDialogueWidth(text, stopAtFirstChange) + 7) / 8 + 2;
}

void ResetLineState() {
  gDialogue.currentLine = 0;
  gDialogue.soundPlayed = 0;
  gDialogue.lineStarted = 0;
  gDialogue.firstLine = 0;
}

// --- Pause, halt and key wait -------------------------------------------------

struct PauseProc {
  int16_t count;
};

void PauseStep(Proc* proc) {
  PauseProc* pause = ProcUserArea<PauseProc>(proc);
  if (pause->count <= 0) {
    ProcStopRoutine(proc);
    return;
  }
  --pause->count;
}

void StartPause(Proc* main, int frames) {
  if (Proc* proc = ProcSpawnBlocking(kDialoguePauseScript, main)) {
    ProcUserArea<PauseProc>(proc)->count = static_cast<int16_t>(frames);
  }
}

struct WaitKeyProc {
  int16_t x;
  int16_t y;
  uint16_t extra;
};

// The arrow bobs by (frame / 2) mod 16: 0 for 0-9, 1 for 10 and 15, 2 for 11-14.
constexpr int kArrowBobMost = 2;
constexpr int kArrowHeight = 8;
int ArrowBob(uint32_t frame) {
  const int index = static_cast<int>(frame / 2 % 16);
  if (index < 10) return 0;
  return index == 10 || index == 15 ? 1 : 2;
}

// Where the two-line sprite box stands; none placed, the places the text
// position gives.
struct SpriteBoxPlace {
  bool placed;
  int shift;
  int bottom;
};
SpriteBoxPlace sSpriteBox;

// A sprite of `height` rows (`reach` more as it moves) at `y` of the text
// position's places, in the two-line sprite box: moved with the box and
// lifted so that it never reaches below it. A last line's arrow would bob
// past the box's lowest row at the place the text position gives.
int InSpriteBox(int y, int height, int reach) {
  if (!sSpriteBox.placed) return y;
  return std::min(y + sSpriteBox.shift, sSpriteBox.bottom + 1 - height - reach);
}

void WaitKeyStep(Proc* proc) {
  const WaitKeyProc* wait = ProcUserArea<WaitKeyProc>(proc);
  const int bob = ArrowBob(ReadPlayFrameCounter());
  if (gDialogue.flags & kDialogueTwoLineSprites) {
    const int y = InSpriteBox(wait->y, kArrowHeight, kArrowBobMost) + bob;
    QueueSprite(kSpriteBoxArrowLayer, wait->x, y, DialogueKeyArrowShape(), kSpriteBoxArrowBase + wait->extra);
  } else {
    const int y = wait->y + bob;
    QueueSprite(kArrowLayer, wait->x, y, DialogueKeyArrowShape(), kArrowBase + wait->extra);
  }
  if (gKeyState->newPresses & kFastForwardKeys) ProcStopRoutine(proc);
}

// --- Page clearing and line scrolling ------------------------------------------

struct ScrollProc {
  int16_t scroll;
  int16_t distance;
};

void BlankBelowText() {
  BlankBg0Block(gDialogue.textX, gDialogue.textY + 4, gDialogue.width - 1, 2 * gDialogue.lines + 1);
  UploadBg0();
}

void SetBg0ScrollY(int y) { SetBgScroll(0, GetBgScrollWord(0), y); }

void ClearPageStart(Proc* proc) {
  BlankBelowText();
  ScrollProc* scroll = ProcUserArea<ScrollProc>(proc);
  scroll->scroll = 0;
  const int shown = gDialogue.currentLine + 1 < gDialogue.lines ? gDialogue.currentLine + 1 : gDialogue.lines;
  scroll->distance =
      static_cast<int16_t>(gDialogue.currentLine == 0 ? kTextLineHeight : kTextLineHeight * shown);
}

void ClearPageStep(Proc* proc) {
  ScrollProc* scroll = ProcUserArea<ScrollProc>(proc);
  ++scroll->scroll;
  SetBg0ScrollY(scroll->scroll);
  if (scroll->scroll < scroll->distance) return;
  SetBg0ScrollY(0);
  FillBgMap(BgMapBuffer(0), 0);
  UploadBg0();
  ResetLineState();
  GlyphFont* callers = TakeDialogueFont();
  ClearDialogueTextLines();
  SelectFont(callers);
  ProcStopRoutine(proc);
}

void ScrollLineStart(Proc* proc) {
  BlankBelowText();
  ProcUserArea<ScrollProc>(proc)->scroll = 0;
}

void ScrollLineStep(Proc* proc) {
  ScrollProc* scroll = ProcUserArea<ScrollProc>(proc);
  ++scroll->scroll;
  SetBg0ScrollY(scroll->scroll);
  if (scroll->scroll < kTextLineHeight) return;
  if (gDialogue.currentLine > 0) --gDialogue.currentLine;
  ++gDialogue.firstLine;
  SetBg0ScrollY(0);
  const int lines = gDialogue.lines;
  for (int i = 0; i + 1 < lines; ++i) PutLineAt(LineForRow(i), gDialogue.textX, gDialogue.textY + 2 * i);
  if (lines > 0) {
    BlankBg0Block(gDialogue.textX, gDialogue.textY + 2 * (lines - 1), gDialogue.width - 1, 3);
    if (TextLine* last = LineForRow(lines - 1)) {
      GlyphFont* callers = TakeDialogueFont();
      ClearTextLine(last);
      SetTextColor(last, gDialogue.color);
      SelectFont(callers);
    }
  }
  UploadBg0();
  ProcStopRoutine(proc);
}

// --- Choices -------------------------------------------------------------------

// The first hand's box starts at the choice's x, after the words typed
// before it on the line; the second's after the first option's room.
static_assert(kDialogueChoiceHandRoom == 1 + kPointingHandReach + kPointingHandClearance);

// The hand's sprite stands 2 rows below its y and is 16 rows tall.
constexpr int kHandRows = 2 + 16;

struct ChoiceProc {
  uint16_t option;
  int16_t x;  // the choice's start on the screen
  int16_t y;
  const DialogueChoiceDef* def;
  int16_t optionX[2];  // each option's x from the choice's start
};

void Highlight(const DialogueChoiceDef* def, int option) {
  if (def && option >= 1 && option <= 2 && def->options[option - 1].highlight) {
    def->options[option - 1].highlight();
  }
}

void ChoiceStep(Proc* proc) {
  ChoiceProc* choice = ProcUserArea<ChoiceProc>(proc);
  const uint16_t pressed = gKeyState->newPresses;
  if (pressed & kKeyB) {
    PlayInterfaceSound(kSoundChoiceCancel);
    SetDialogueChoice(0);
    ProcStopRoutine(proc);
    return;
  }
  if (pressed & kKeyA) {
    PlayInterfaceSound(kSoundChoiceTake);
    SetDialogueChoice(choice->option);
    ProcStopRoutine(proc);
    return;
  }
  if ((pressed & kKeyLeft) && choice->option == 2) {
    PlayInterfaceSound(kSoundChoiceMove);
    choice->option = 1;
    Highlight(choice->def, 1);
  } else if ((pressed & kKeyRight) && choice->option == 1) {
    PlayInterfaceSound(kSoundChoiceMove);
    choice->option = 2;
    Highlight(choice->def, 2);
  }
  const int y =
      (gDialogue.flags & kDialogueTwoLineSprites) ? InSpriteBox(choice->y, kHandRows, 0) : choice->y;
  DrawPointingHand(choice->x + choice->optionX[choice->option - 1] - kPointingHandClearance, y);
}

// --- Sprite-text page shift ------------------------------------------------------

struct ShiftProc {
  uint32_t sheet;
  int16_t columns;
  int16_t frame;
  uint32_t fill;
};

// Pending values of the shift being started (its first step runs inside the start).
ShiftProc gPendingShift;

constexpr int kShiftRows = 32;  // 4 tiles of 8 pixel rows
constexpr uint32_t kSheetRowBytes = 1024;
constexpr int kShiftFrames = 16;

uint32_t* ShiftRow(uint32_t sheet, int column, int row) {
  const uint32_t at = sheet + static_cast<uint32_t>(column) * 32 +
                      static_cast<uint32_t>(row / 8) * kSheetRowBytes + static_cast<uint32_t>(row % 8) * 4;
  uint32_t* word = ConsoleAddress<uint32_t>(at);
  return VramSpanFits(word, 4) ? word : nullptr;
}

void BeginSpriteTextShift(Proc* proc) { *ProcUserArea<ShiftProc>(proc) = gPendingShift; }

void SpriteTextShiftStep(Proc* proc) {
  ShiftProc* shift = ProcUserArea<ShiftProc>(proc);
  for (int column = 0; column < shift->columns; ++column) {
    for (int row = 0; row < kShiftRows; ++row) {
      uint32_t* word = ShiftRow(shift->sheet, column, row);
      if (!word) continue;
      const uint32_t* below = row + 1 < kShiftRows ? ShiftRow(shift->sheet, column, row + 1) : nullptr;
      *word = below ? *below : shift->fill;
    }
  }
  if (++shift->frame >= kShiftFrames) ProcTerminate(proc);
}

int IsSpriteTextShifting(Proc*) { return ProcFindByScript(kSpriteTextShiftScript) != nullptr ? 1 : 0; }

void EndSpriteTextShift(Proc*) { ProcTerminateAllByScript(kSpriteTextShiftScript); }

const ProcCommand kSpriteTextShiftWaitScript[] = {
    ProcCmdSetOnEnd(EndSpriteTextShift),
    ProcCmdRepeatWhile(IsSpriteTextShifting),
    ProcCmdEnd(),
};

void BeginSpriteTextScroll(Proc* proc) {
  const bool twoLine = gDialogue.flags & kDialogueTwoLineSprites;
  gPendingShift = {kSpriteTextSheet, static_cast<int16_t>(SpriteLineColumns()), 0,
                   twoLine ? 0u : 0x44444444u};
  ProcSpawn(kSpriteTextShiftScript, 0);
  ProcSpawnBlocking(kSpriteTextShiftWaitScript, proc);
}

void FinishSpriteTextScroll(Proc*) {
  if (gDialogue.currentLine > 0) --gDialogue.currentLine;
  TextLine* second = DialogueTextLine(1);
  if (!second) return;
  GlyphFont* callers = TakeDialogueFont();
  if (gDialogue.flags & kDialogueTwoLineSprites) {
    ClearSpriteDialogueLine(second);
    SetTextColor(second, 0);
  } else {
    FillTextLineBackground(second);
    SetTextColor(second, 6);
  }
  SetTextCursorX(second, kSpriteLineCursor);
  SelectFont(callers);
}

// --- Key watch and the main process --------------------------------------------

void DialogueKeyWatch(Proc* proc) {
  if (ProcFindByScript(kDialogueClearPageScript) || ProcFindByScript(kDialogueScrollLineScript)) return;
  const uint16_t pressed = gKeyState->newPresses;
  if (!(gDialogue.flags & kDialogueNoSkip) && (pressed & (kKeyB | kKeyStart))) {
    SetEventSkipFlag();
    StopSpeakerTalking();
    ProcTerminate(proc);
    ProcTerminateAllByScript(kDialogueMainScript);
    FillBgMap(BgMapBuffer(0), 0);
    FillBgMap(BgMapBuffer(1), 0);
    RequestBgMapUpload(0x3);
    return;
  }
  if (!ProcFindByScript(kDialogueWaitKeyScript) && !(gDialogue.flags & kDialogueNoFastForward) &&
      (pressed & kFastForwardKeys)) {
    gDialogue.fastForward = 1;
  }
}

void EndDialogueWatchers(Proc*) {
  ProcTerminateAllByScript(kDialogueKeyWatchScript);
  ProcTerminateAllByScript(kDialogueClearPageScript);
}

void BeginDialogueMain(Proc*) {
  if (!SpriteText()) {
    LoadMapSpriteGraphics();
    SetBgScroll(0, 0, 0);
    SetBgScroll(1, 0, 0);
  }
  ProcSpawn(kDialogueKeyWatchScript, 3);
}

void PlayTypingSound() {
  if (gDialogue.flags & kDialogueSilent) return;
  if (gDialogue.flags & kDialogueTwoLineSprites) {
    PlayInterfaceSound(kSoundTypingSprite);
    return;
  }
  if (GetTextSpeedFrames() == 1 && !(ReadPlayFrameCounter() & 1)) return;
  if (gDialogue.fastForward) {
    if (gDialogue.soundPlayed) return;
    gDialogue.soundPlayed = 1;
  }
  PlayInterfaceSound(kSoundTyping);
}

int GlyphWidthAt() {
  const char glyph[2] = {static_cast<char>(Peek(0)), 0};
  int width = 0;
  DecodeGlyph(glyph, &width);
  return width;
}

// The glyph at the text position, drawn into the current line.
void DrawGlyph() {
  const char glyph[2] = {static_cast<char>(Peek(0)), 0};
  if (TextLine* line = LineForRow(gDialogue.currentLine)) DrawTwoByteGlyph(line, glyph);
  Advance(1);
}

// --- Code interpretation ---------------------------------------------------------

// A substituted string starts at `text`; its escape is at the text position.
// One already being printed is not left for another: the escape is passed over.
bool Substitute(const char* text) {
  if (gDialogue.resume) {
    LogWarning("dialogue: a substitution inside a substituted string is skipped");
    Advance(2);
    return false;
  }
  gDialogue.resume = gDialogue.text;
  gDialogue.resumeEnd = gDialogue.textEnd;
  SetTextPosition(text);
  return true;
}

// The pixels of text a line of the open box holds: its width less its
// frame's two columns (a battle scene's box has its own); a dialogue that
// opened no box of its own (yet) is held to the widest box, and to the
// columns its lines have on the screen from where they start. A sprite
// dialogue's line holds the columns its box shows and its scroll moves.
int DialogueLineRoom() {
  if (SpriteText()) return 8 * SpriteLineColumns();
  if (gDialogue.boxWidth < 3) return std::min(kDialogueWidestLine, 8 * (kScreenColumns - gDialogue.textX));
  const int tiles =
      PlaceDialogueBox(0, kBoxTailY, gDialogue.boxWidth, kBoxHeight, IsBattleAnimActive()).width;
  return 8 * (tiles - 2);
}

// True when `width` pixels more would end the current line past its box,
// after words already on it: what follows starts the next line, as after a
// new line code.
bool BreakLineBefore(int width) {
  const TextLine* line = LineForRow(gDialogue.currentLine);
  if (!line || !gDialogue.lineStarted || TextCursorX(line) == 0) return false;
  if (TextCursorX(line) + width <= DialogueLineRoom()) return false;
  ++gDialogue.currentLine;
  gDialogue.lineStarted = 0;
  return true;
}

// Whether the waiting key arrow broke its line: the line it starts is the
// one a new line code right after the wait would start, so that code is
// read with the wait and leaves no empty line.
bool sArrowBrokeLine;

// What `width` pixels more at the end of the current line lead to.
enum LineBreak { kNoBreak, kNextLine, kScrollFirst };

// When `width` pixels more would end past the current line's room, the next
// line is made ready, in a box or in the sprite lines: kScrollFirst when a
// scroll must run before (what follows is read again after it).
LineBreak BreakToNextLine(Proc* main, int width) {
  if (!BreakLineBefore(width)) return kNoBreak;
  if (!SpriteText()) return PrepareDialogueLine(main) == 1 ? kScrollFirst : kNextLine;
  if (gDialogue.currentLine >= gDialogue.lines) {
    gDialogue.fastForward = 0;
    ProcSpawnBlocking(kSpriteTextScrollScript, main);
    return kScrollFirst;
  }
  gDialogue.lineStarted = 1;
  return kNextLine;
}

// True when the key arrow would end past the current line's room: the
// next line is made ready for it, and true is returned when a scroll must
// run before.
bool ArrowStartsNextLine(Proc* main) {
  const LineBreak broke = BreakToNextLine(main, kDialogueKeyArrowRoom);
  if (broke == kNoBreak) return false;
  sArrowBrokeLine = true;
  return broke == kScrollFirst;
}

int StartChoice(Proc* main, int code) {
  const DialogueChoiceDef* def = code <= 0x19 ? &kPlainDialogueChoice : &kShopDialogueChoice;
  const int preselected = (code & 1) ? 2 : 1;
  const int options = MeasureDialogueChoiceWidth(static_cast<uint32_t>(def->options[0].messageId),
                                                 static_cast<uint32_t>(def->options[1].messageId));
  // Options that would run past the box, or past the sprite lines' columns,
  // start the next line, after a scroll when it must; the choice is read
  // again there.
  if (BreakToNextLine(main, std::max(options, kDialogueChoiceRoom)) == kScrollFirst) return kDialogueWait;
  TextLine* line = LineForRow(gDialogue.currentLine);
  const int x = gDialogue.textX;
  const int y = gDialogue.textY + 2 * gDialogue.currentLine;
  uint16_t* map = x < 32 && y < 31 ? BgMapBuffer(0) + y * 32 + x : nullptr;
  Advance(1);
  StartDialogueChoice(def, line, map, preselected, gDialogue.color, main);
  return kDialogueWait;
}

int InterpretEscape(Proc* main, bool* again) {
  const uint8_t n = Peek(1);
  if (n <= kEscColorLast) {
    SetColorChecked(Peek(2));
    Advance(3);
    return kDialogueWait;
  }
  switch (n) {
    case kEscHalt:
      Advance(2);
      ProcSpawnBlocking(kDialogueHaltScript, main);
      return kDialogueWait;
    case kEscNumber:
      if (!gDialogue.resume) FormatNumber(gDialogue.numberArg, gDialogue.numberText);
      *again = true;
      Substitute(gDialogue.numberText);
      return kDialogueWait;
    case kEscString:
      *again = true;
      Substitute(gDialogue.stringArg);
      return kDialogueWait;
    case kEscSharedString:
      *again = true;
      Substitute(GetTempStringBuffer());
      return kDialogueWait;
    case 0x21:
      ToggleDialogueTextColor();
      Advance(2);
      *again = true;
      return kDialogueWait;
    case 0x07:
    case 0x08: Advance(2); return kDialogueWait;
    case 0x24:
      Advance(2);
      if (gDialogue.callback) gDialogue.callback(main);
      return kDialogueWait;
    case 0x25:
      gDialogue.boxStyle = static_cast<uint8_t>((gDialogue.boxStyle & 1) ^ 3);
      Advance(2);
      return kDialogueWait;
    default: break;
  }
  if (n >= kEscMoveFirst && n <= kEscMoveLast) {
    MoveDialogueFace(gDialogue.speaker, n - kEscMoveFirst);
    gDialogue.speaker = static_cast<uint8_t>(n - kEscMoveFirst);
    Advance(2);
    return kDialogueWait;
  }
  if (n >= 0x16 && n <= 0x1F) {
    Proc* face = SpeakerFace();
    if (!face) {
      LogWarning("dialogue: escape %02X with no face at speaker %d does nothing", n, gDialogue.speaker);
    } else if (n <= 0x1B) {
      constexpr int kBlinkKinds[6] = {0, 1, 3, 2, 4, 5};
      SetFaceBlinkKind(face, kBlinkKinds[n - 0x16]);
    } else {
      constexpr int kEyeModes[4] = {kEyeModeBlink, kEyeModeClosed, kEyeModeHalfClosed, kEyeModeWink};
      SetFaceEyeMode(face, kEyeModes[n - 0x1C]);
    }
    Advance(2);
    return kDialogueWait;
  }
  LogWarning("dialogue: unknown escape %02X ends the text", n);
  return kDialogueEnd;
}

// Code 0x10 and the speakers and faces right after it, all in one call,
// exchanges of portraits included. A group loads each position at most once,
// so that a hostile text cannot start waits and exchanges without bound in
// one frame; a second face for a position is read at the next step.
void LoadFaceGroup(Proc* main) {
  unsigned loaded = 0;
  for (;;) {
    const uint8_t code = Peek(0);
    if (code >= kCodeSpeaker0 && code <= kCodeSpeaker7) {
      StopSpeakerTalking();
      gDialogue.speaker = static_cast<uint8_t>(code - kCodeSpeaker0);
      Advance(1);
      continue;
    }
    if (code != kCodeFace) return;
    if (gDialogue.textEnd && gDialogue.text + 3 > gDialogue.textEnd) {
      LogWarning("dialogue: a face code is cut by the end of its buffer");
      Advance(3);
      return;
    }
    const int position = gDialogue.speaker < kDialogueSpeakerCount ? gDialogue.speaker : 1;
    if (loaded & (1u << position)) {
      LogWarning("dialogue: position %d gets a second face in one group; it waits a step", position);
      return;
    }
    loaded |= 1u << position;
    if (gDialogue.faces[position] && !FaceAt(position)) {
      LogWarning("dialogue: the face at position %d had ended", position);
      gDialogue.faces[position] = nullptr;
    }
    // LoadDialogueFace reads the code at the text position.
    const char face[3] = {static_cast<char>(code), static_cast<char>(Peek(1)), static_cast<char>(Peek(2))};
    const char* at = gDialogue.text;
    gDialogue.text = face;
    LoadDialogueFace(main);
    gDialogue.text = at;
    Advance(3);
  }
}

int InterpretOnce(Proc* main, bool* again) {
  *again = false;
  while (Peek(0) >= kCodeRemeasureFirst && Peek(0) <= kCodeRemeasureLast) {
    Advance(1);
    const bool owned = static_cast<uint8_t>(gDialogue.boxOwner) == gDialogue.speaker &&
                       gDialogue.boxWidth == gDialogue.width;
    gDialogue.width = static_cast<uint8_t>(WidthTiles(gDialogue.text, owned));
  }
  const uint8_t code = Peek(0);
  if (code == kCodeEnd && AtBufferEnd()) LogWarning("dialogue: the text reached the end of its buffer");
  switch (code) {
    case kCodeEnd:
      if (gDialogue.resume) {
        gDialogue.text = gDialogue.resume;
        gDialogue.textEnd = gDialogue.resumeEnd;
        gDialogue.resume = nullptr;
        gDialogue.resumeEnd = nullptr;
        Advance(2);
        *again = true;
      }
      return kDialogueEnd;
    case kCodeNewline:
      if (gDialogue.lineStarted) {
        ++gDialogue.currentLine;
      } else if (gDialogue.currentLine == 1) {
        gDialogue.currentLine = 2;
      }
      gDialogue.lineStarted = 0;
      Advance(1);
      return kDialogueGoOn;
    case kCodeNewPage:
      if (gDialogue.flags & kDialogueTwoLineSprites) {
        gDialogue.currentLine = 0;
        for (int i = 0; i < 2; ++i) {
          if (TextLine* line = DialogueTextLine(i)) {
            ClearSpriteDialogueLine(line);
            SetTextCursorAndColor(line, kSpriteLineCursor, 0);
          }
        }
        Advance(2);
      } else if (gDialogue.flags & kDialogueClearInPlace) {
        ClearDialogueLines();
        Advance(1);
      } else {
        Advance(1);
        ProcSpawnBlocking(kDialogueClearPageScript, main);
      }
      return kDialogueWait;
    case kCodeWaitKey: {
      // The arrow stays wholly inside the box, after the line's last letter:
      // on a line too full for it, it starts the next line (the box's width
      // is measured so, and is held to the screen), after a scroll when it
      // must; the wait is read again there.
      if (ArrowStartsNextLine(main)) return kDialogueWait;
      const TextLine* line = LineForRow(gDialogue.currentLine);
      const int x = (line ? TextCursorX(line) : 0) + 8 * gDialogue.textX + 4;
      const int y = kTextLineHeight * gDialogue.currentLine + 8 * gDialogue.textY + 8;
      Advance(1);
      if (sArrowBrokeLine && Peek(0) == kCodeNewline) Advance(1);
      sArrowBrokeLine = false;
      StartDialogueWaitKey(main, x, y);
      return kDialogueWait;
    }
    case 0x04:
    case 0x05:
    case 0x06:
    case kCodePause64:
      Advance(1);
      if (gDialogue.fastForward) return kDialogueGoOn;
      StartPause(main, 8 << (code - kCodePause8));
      return kDialogueWait;
    case kCodeFace: LoadFaceGroup(main); return kDialogueWait;
    case kCodeRemoveFace: {
      Proc* face = SpeakerFace();
      if (!face) {
        LogWarning("dialogue: no face at speaker %d to remove", gDialogue.speaker);
        Advance(1);
        return kDialogueWait;
      }
      if (static_cast<uint8_t>(gDialogue.boxOwner) == gDialogue.speaker) ResetDialogueBox();
      FadeOutFace(face);
      gDialogue.faces[gDialogue.speaker] = nullptr;
      Advance(1);
      StartWaitFrames(main, 16);
      return kDialogueWait;
    }
    case kCodeCloseBox:
      ResetDialogueBox();
      Advance(1);
      return kDialogueWait;
    case kCodeToggleMouth:
      gDialogue.mouthOn ^= 1;
      Advance(1);
      return kDialogueWait;
    case kCodeToggleSmile:
      gDialogue.smileToggle ^= 1;
      Advance(1);
      return kDialogueWait;
    case 0x18:
    case 0x19:
    case 0x1A:
    case kCodeChoiceLast: return StartChoice(main, code);
    case kCodeKeepPriority:
      gDialogue.flags |= kDialogueKeepFacePriority;
      Advance(1);
      return kDialogueWait;
    case kCodeFreePriority:
      gDialogue.flags &= static_cast<uint16_t>(~kDialogueKeepFacePriority);
      Advance(1);
      return kDialogueWait;
    case kCodeEscape: return InterpretEscape(main, again);
    case kCodeTwoByte:
      if (Peek(1) != 0x40) return kDialogueGlyph;
      Advance(2);
      if (TextLine* line = LineForRow(gDialogue.currentLine)) AdvanceTextCursor(line, kHalfSpace);
      if (gDialogue.fastForward || gDialogue.speed <= 0) return kDialogueGoOn;
      StartPause(main, 8);
      return kDialogueWait;
    default: break;
  }
  if (code >= kCodeSpeaker0 && code <= kCodeSpeaker7) {
    StopSpeakerTalking();
    gDialogue.speaker = static_cast<uint8_t>(code - kCodeSpeaker0);
    Advance(1);
    return kDialogueWait;
  }
  return kDialogueGlyph;
}

}  // namespace

const DialogueChoiceDef kPlainDialogueChoice = {{{0x825, nullptr}, {0x826, nullptr}}};
const DialogueChoiceDef kShopDialogueChoice = {{{0x827, ShopShowBuyList}, {0x828, ShopShowSellList}}};

const ProcCommand kDialogueMainScript[] = {
    ProcCmdSetTag(kDialogueProcTag), ProcCmdSetOnEnd(EndDialogueWatchers), ProcCmdSleep(1),
    ProcCmdCall(BeginDialogueMain),  ProcCmdSetRoutine(DialogueMainStep),  ProcCmdEnd(),
};
const ProcCommand kDialogueKeyWatchScript[] = {
    ProcCmdSetTag(kDialogueProcTag),
    ProcCmdSetRoutine(DialogueKeyWatch),
    ProcCmdEnd(),
};
const ProcCommand kDialoguePauseScript[] = {
    ProcCmdSetTag(kDialogueProcTag),
    ProcCmdSleep(1),
    ProcCmdSetRoutine(PauseStep),
    ProcCmdEnd(),
};
const ProcCommand kDialogueWaitKeyScript[] = {
    ProcCmdSetTag(kDialogueProcTag),
    ProcCmdSleep(8),
    ProcCmdSetRoutine(WaitKeyStep),
    ProcCmdSleep(1),
    ProcCmdEnd(),
};
const ProcCommand kDialogueHaltScript[] = {
    ProcCmdHalt(),
    ProcCmdEnd(),
};
const ProcCommand kDialogueClearPageScript[] = {
    ProcCmdSetTag(kDialogueProcTag),
    ProcCmdCall(ClearPageStart),
    ProcCmdSetRoutine(ClearPageStep),
    ProcCmdEnd(),
};
const ProcCommand kDialogueScrollLineScript[] = {
    ProcCmdSetTag(kDialogueProcTag),
    ProcCmdCall(ScrollLineStart),
    ProcCmdSetRoutine(ScrollLineStep),
    ProcCmdSleep(1),
    ProcCmdEnd(),
};
const ProcCommand kDialogueChoiceScript[] = {
    ProcCmdSleep(8),
    ProcCmdSetRoutine(ChoiceStep),
    ProcCmdEnd(),
};
const ProcCommand kSpriteTextScrollScript[] = {
    ProcCmdSetTag(kDialogueProcTag),
    ProcCmdCall(BeginSpriteTextScroll),
    ProcCmdSleep(0),
    ProcCmdCall(FinishSpriteTextScroll),
    ProcCmdSleep(1),
    ProcCmdEnd(),
};
const ProcCommand kSpriteTextShiftScript[] = {
    ProcCmdCall(BeginSpriteTextShift),
    ProcCmdSetRoutine(SpriteTextShiftStep),
    ProcCmdEnd(),
};

// --- Set-up -------------------------------------------------------------------

void SetupDialogueLines(int tileBase, int lines, bool boxGraphics) {
  const uint32_t bg0Tiles = kVramBase + static_cast<uint32_t>(BgTileBaseOffset(0));
  SetUpGlyphFont(&gDialogueFont, bg0Tiles + static_cast<uint32_t>(tileBase & 0x3FF) * 32, tileBase & 0x3FF,
                 kDialogueFontPalette);
  SelectFont(&gDialogueFont);
  UseAltFontGlyphs();
  if (lines < 0 || lines > kDialogueMaxLines) {
    LogWarning("SetupDialogueLines: %d lines; the dialogue holds %d", lines, kDialogueMaxLines);
    lines = lines < 0 ? 0 : kDialogueMaxLines;
  }
  gDialogue.lines = static_cast<uint8_t>(lines);
  for (int i = 0; i < lines; ++i) {
    InitTextLine(&gDialogueLines[i], kDialogueLineTiles);
    SetTextColor(&gDialogueLines[i], 1);
  }
  if (boxGraphics) {
    Decompress(
        ConsoleAddress<const void>(kDialogueBoxFrames[kDialogueBoxFrameSteps - 1]),
        ConsoleAddress<void>(kVramBase + static_cast<uint32_t>(BgTileBaseOffset(1)) + kBoxFrameTileOffset));
    LoadPaletteData(ConsoleAddress<const void>(kDialogueBoxPalette), kBoxPaletteBank * 32, 32);
  }
  ClearDialogueFaceSlots();
}

void SetupSpriteDialogueLines(int tileBase, int lines, int objPalette) {
  InitSpriteFont(&gDialogueFont, kObjVramBase + static_cast<uint32_t>(tileBase & 0x3FF) * 32, objPalette);
  SelectFont(&gDialogueFont);
  SelectGlyphSet(1);
  const int bank = 16 + (objPalette & 15);
  LoadPaletteData(ConsoleAddress<const void>(kSecondFontPaletteRom), bank * 32, 32);
  gPaletteBuffer[bank * 16 + 4] = 0x7247;
  gPaletteBuffer[bank * 16 + 14] = 0x31AE;
  gPaletteBuffer[bank * 16 + 15] = 0x7FFF;
  if (lines < 0 || lines > kDialogueMaxLines) {
    LogWarning("SetupSpriteDialogueLines: %d lines; the dialogue holds %d", lines, kDialogueMaxLines);
    lines = lines < 0 ? 0 : kDialogueMaxLines;
  }
  gDialogue.lines = static_cast<uint8_t>(lines);
  for (int i = 0; i < lines; ++i) {
    InitFullWidthTextLine(&gDialogueLines[i]);
    ClearSpriteDialogueLine(&gDialogueLines[i]);
    SetTextCursorAndColor(&gDialogueLines[i], kSpriteLineCursor, 0);
  }
}

void SelectDialogueFont() {
  SelectFont(&gDialogueFont);
  SelectGlyphSet(1);
}

TextLine* DialogueTextLine(int index) {
  if (index < 0 || index >= gDialogue.lines || index >= kDialogueMaxLines) return nullptr;
  return &gDialogueLines[index];
}

// --- Starting and ending --------------------------------------------------------

Proc* OpenDialogue(int x, int y, const char* text, Proc* parent) {
  // One dialogue at a time: its state is the one gDialogue record, so a new
  // dialogue ends one still running instead of piling up beside it (an
  // event that opens dialogues without waiting would fill the process pool).
  CloseDialogue();
  gDialogue.textX = static_cast<uint8_t>(x);
  gDialogue.textY = static_cast<uint8_t>(y);
  SetTextPosition(text ? text : "");
  gDialogue.resume = nullptr;
  gDialogue.resumeEnd = nullptr;
  gDialogue.color = 1;
  gDialogue.currentLine = 0;
  gDialogue.firstLine = 0;
  gDialogue.soundPlayed = 0;
  gDialogue.speed = static_cast<int8_t>(GetTextSpeedFrames());
  gDialogue.speedCounter = 0;
  gDialogue.lineStarted = 0;
  sArrowBrokeLine = false;
  gDialogue.mouthOn = 1;
  gDialogue.smileToggle = 0;
  gDialogue.speaker = kDialogueNoSpeaker;
  gDialogue.fastForward = 0;
  gDialogue.boxOwner = -1;
  gDialogue.boxWidth = 0;  // an earlier dialogue's box is no room for this one's lines
  gDialogue.flags = 0;
  gDialogue.callback = nullptr;
  gDialogue.boxStyle = 0;
  gDialogue.width = static_cast<uint8_t>(WidthTiles(gDialogue.text, false));
  sSpriteBox = {};
  return ProcSpawnBlockingOrTree3(kDialogueMainScript, parent);
}

void PlaceDialogueSpriteBox(int shift, int bottom) { sSpriteBox = {true, shift, bottom}; }

Proc* OpenDialogueById(int x, int y, int messageId) {
  return OpenDialogue(x, y, GetMessageText(messageId), nullptr);
}

Proc* OpenDialogueControlString(int x, int y, const char* text) { return OpenDialogue(x, y, text, nullptr); }

void CloseDialogue() { ProcTerminateAllByScript(kDialogueMainScript); }

void ClearDialogueTextLines() {
  for (int i = 0; i < gDialogue.lines && i < kDialogueMaxLines; ++i) {
    ClearTextLine(&gDialogueLines[i]);
    SetTextColor(&gDialogueLines[i], ValidColor(gDialogue.color) ? gDialogue.color : 1);
  }
}

void ClearDialogueLines() {
  ResetLineState();
  ClearDialogueTextLines();
}

void SetDialogueTextColor(int color) { SetColorChecked(color); }

void ToggleDialogueTextColor() { SetColorChecked(gDialogue.color == 1 ? 4 : 1); }

bool IsDialogueRunning() { return ProcFindByScript(kDialogueMainScript) != nullptr; }
bool IsDialogueHalted() { return ProcFindByScript(kDialogueHaltScript) != nullptr; }
void ResumeDialogue() { ProcTerminateAllByScript(kDialogueHaltScript); }

Proc* StartDialogueWaitKey(Proc* parent, int x, int y) { return StartDialogueWaitKeyAt(parent, x, y, 0); }

Proc* StartDialogueWaitKeyAt(Proc* parent, int x, int y, int extra) {
  Proc* proc = ProcSpawnBlocking(kDialogueWaitKeyScript, parent);
  if (proc) {
    *ProcUserArea<WaitKeyProc>(proc) = {static_cast<int16_t>(x), static_cast<int16_t>(y),
                                        static_cast<uint16_t>(extra)};
  }
  return proc;
}

void StartDialogueChoice(const DialogueChoiceDef* def, TextLine* line, uint16_t* mapPosition, int preselected,
                         int color, Proc* parent) {
  int cursor = 0;
  int16_t optionX[2] = {kDialogueChoiceHandRoom, kDialogueChoiceRoom / 2 + kDialogueChoiceHandRoom};
  if (line) {
    cursor = TextCursorX(line);
    // Decoded aside: the shared buffer may hold the text being typed.
    char option[kDecodedMessageBytes];
    for (int n = 0; n < 2; ++n) {
      if (n == 1) optionX[1] = static_cast<int16_t>(TextCursorX(line) - cursor + kDialogueChoiceHandRoom);
      DrawTextAt(line, cursor + optionX[n], color,
                 GetMessageTextInto(static_cast<int>(def->options[n].messageId), option));
    }
    if (mapPosition) PutTextLineOnMap(line, mapPosition);
    UploadBg0();
  }
  Proc* proc = ProcSpawnBlocking(kDialogueChoiceScript, parent);
  if (proc) {
    int column = 0;
    int row = 0;
    if (mapPosition) {
      const int entry = static_cast<int>(mapPosition - BgMapBuffer(0));
      column = entry % 32;
      row = entry / 32;
    }
    *ProcUserArea<ChoiceProc>(proc) = {static_cast<uint16_t>(preselected),
                                       static_cast<int16_t>(column * 8 + cursor - GetBgScrollWord(0)),
                                       static_cast<int16_t>(row * 8 - GetBgScrollY(0)),
                                       def,
                                       {optionX[0], optionX[1]}};
  }
  Highlight(def, preselected);
}

// --- The per-frame step -----------------------------------------------------------

int InterpretDialogueCode(Proc* main) {
  bool again = true;
  int result = kDialogueEnd;
  while (again) result = InterpretOnce(main, &again);
  return result;
}

int PrepareDialogueLine(Proc* main) {
  const bool owned =
      static_cast<uint8_t>(gDialogue.boxOwner) == gDialogue.speaker && gDialogue.boxWidth == gDialogue.width;
  if (owned || gDialogue.speaker == kDialogueNoSpeaker || (gDialogue.flags & kDialogueNoSpeakerBoxes)) {
    if (gDialogue.lines > 0 && gDialogue.currentLine >= gDialogue.lines) {
      gDialogue.fastForward = 0;
      ProcSpawnBlocking(kDialogueScrollLineScript, main);
      return 1;
    }
    if (!gDialogue.lineStarted) {
      PutLineAt(LineForRow(gDialogue.currentLine), gDialogue.textX,
                gDialogue.textY + 2 * gDialogue.currentLine);
      UploadBg0();
      gDialogue.lineStarted = 1;
    }
    if (gDialogue.mouthOn) {
      if (Proc* face = SpeakerFace())
        SetFaceDisplayBits(face, RestingBits(GetFaceDisplayBits(face)) | kFaceTalking);
    }
    return 0;
  }
  gDialogue.width =
      static_cast<uint8_t>(WidthTiles(gDialogue.resume ? gDialogue.resume : gDialogue.text, false));
  ResetDialogueBox();
  int anchor = DialogueSpeakerX(gDialogue.speaker);
  anchor = anchor < 0 ? 0 : anchor > 30 ? 30 : anchor;
  StartDialogueBoxOpen(main, anchor, kBoxTailY, gDialogue.width, kBoxHeight);
  gDialogue.boxOwner = static_cast<int8_t>(gDialogue.speaker);
  gDialogue.boxWidth = gDialogue.width;
  if (!(gDialogue.flags & kDialogueKeepFacePriority)) SetDialogueSideLayers(gDialogue.speaker);
  return 1;
}

static void DialogueStepInOwnFont(Proc* main);

void DialogueMainStep(Proc* main) {
  GlyphFont* callers = TakeDialogueFont();
  DialogueStepInOwnFont(main);
  SelectFont(callers);
}

static void DialogueStepInOwnFont(Proc* main) {
  if (IsDialogueFaceSliding()) return;
  if (!gDialogue.fastForward) {
    gDialogue.speedCounter = static_cast<int8_t>(gDialogue.speedCounter + 1);
    if (gDialogue.speedCounter < gDialogue.speed) return;
    gDialogue.speedCounter = 0;
  }
  for (;;) {
    StopSpeakerTalking();
    switch (InterpretDialogueCode(main)) {
      case kDialogueEnd: ProcStopRoutine(main); return;
      case kDialogueWait:
        gDialogue.speedCounter = gDialogue.speed;
        gDialogue.fastForward = 0;
        return;
      case kDialogueGoOn: break;
      default:
        if (SpriteText()) {
          if (gDialogue.currentLine >= gDialogue.lines) {
            gDialogue.fastForward = 0;
            ProcSpawnBlocking(kSpriteTextScrollScript, main);
            return;
          }
          gDialogue.lineStarted = 1;
          // Its lines break inside the box's columns as a box's do.
          if (BreakLineBefore(GlyphWidthAt())) continue;
        } else if (PrepareDialogueLine(main) == 1) {
          return;
        } else if (BreakLineBefore(GlyphWidthAt())) {
          continue;  // the letter stays unread and starts the next line
        }
        DrawGlyph();
        PlayTypingSound();
        break;
    }
    if (!gDialogue.fastForward && gDialogue.speed > 0) return;
  }
}

// --- Tools ------------------------------------------------------------------------

void DrawTextLinesFromString(TextLine* lines, const char* text, uint16_t* mapPosition, int count) {
  if (!lines || !text) return;
  for (int i = 0; i < count; ++i) {
    while (static_cast<uint8_t>(*text) > 1) text = DrawTwoByteGlyph(&lines[i], text);
    if (mapPosition) PutTextLineOnMap(&lines[i], mapPosition + 64 * i);
    if (*text == 0) return;
    ++text;
  }
}
