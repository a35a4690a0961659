/*
 * Shows a framed help box made of sprites that grows from an anchor to fit its text, and lets the
 * player step through linked help items with a pointing hand. Opening an item fills a HelpBoxProc,
 * measures the text, sets the target rectangle and starts a separate text process, which draws
 * header lines and values through hooks and then starts the typewriter. The box process meanwhile
 * draws the frame and shrinks it when dismissed. The boxes share one help font and its text lines,
 * so the graphics must be loaded before a box opens.
 */
#include "engine/ui/help_box.h"

#include <algorithm>

#include "engine/core/curves.h"
#include "engine/core/key_state.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/core/ram_layout.h"
#include "engine/display/palette.h"
#include "engine/display/sprite_layers.h"
#include "engine/graphics/copy.h"
#include "engine/text/font.h"
#include "engine/text/line.h"
#include "engine/text/messages.h"
#include "engine/ui/common.h"
#include "engine/ui/decorations.h"
#include "engine/ui/window.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "port/core/video_writes.h"

// Filled in from outside; each hook is tested for null before use, and without them items count as
// plain text.
HelpBoxHooks gHelpBoxHooks;

namespace {

constexpr uint32_t kDefaultHelpVram = ObjTileAddress(0x180);
constexpr int kDefaultHelpPalette = 5;
constexpr int kHelpGraphicsBlocks = 5;
constexpr uint32_t kHelpPalette = 0x087B1504;

constexpr int kSoundHelpOpen = 112;
constexpr int kSoundHelpClose = 113;
constexpr int kClosingLabel = 99;
constexpr int kShrinkStride = 3;
constexpr int kEaseOutCurve = 5;
constexpr int kLinearCurve = 0;
constexpr int kFrameLayer = 0;
constexpr uint16_t kDismissKeys = kKeyB | kKeyR;
constexpr uint16_t kModalKeys = kKeyA | kKeyB | kKeyStart | kKeyR | kKeyL;
constexpr int kSkippedCode = 4;  // passed over by the typewriter

// Tiles of the frame pieces, from the attribute base.
constexpr int kTileInnerRightEdge = 26;
constexpr int kTileLabel = 123;

constexpr uint8_t kBodyColor = 6;

// The frame grows to 192 pixels at most, though its text lines hold 27
// tiles: a line of text goes on on the next line before a letter that
// would pass the frame, so that none is cut or hidden.
constexpr int kHelpFrameWidest = 192;
constexpr int kHelpLineRoom = kHelpFrameWidest;

struct HelpText {
  GlyphFont font;
  TextLine lines[kHelpTextLineCount];
  uint16_t attributeBase;  // palette in bits 12-15, OBJ tile of the graphics
};

struct HelpBrowserGlobals {
  int16_t scrollX;  // tiles added to every anchor
  int16_t scrollY;
  const HelpItem* lastShown;
  HelpItem popUpItem;  // the one-item list of the pop-up calls
};

HelpText gHelpText;
HelpBrowserGlobals gHelpBrowser;

struct HelpTextProcState {
  uint32_t item;
  uint32_t textId;
  // Set by the header step and read by the values step: the text line where the typewriter begins.
  uint16_t firstBodyLine;
};

struct TypewriterState {
  TypedText typed;
  GlyphFont* font;
  int16_t countdown;
  int16_t delay;
  int16_t perStep;
};

struct HintIconState {
  int16_t x;
  int16_t y;
  uint16_t attribute;
};

struct ModalHelpState {
  int16_t x;
  int16_t y;
  uint16_t textId;
};

// The help box draws into its own font's columns in every step and gives
// back the font its caller had selected: the screen it opens over may keep
// its own font selected across frames (a menu, a confirmation, a panel),
// and its next text would otherwise go into the default font's columns,
// over whatever they hold.
GlyphFont* TakeHelpFont() { return SwapFont(&gHelpText.font); }

int Language() {
  // The language comes from save memory; one out of range must not index past the tables.
  const int language = TextLanguage();
  return language < kLanguageCount ? language : 0;
}

// --- Frame and hint icon -------------------------------------------------

void QueueHelpPiece(SpritePiece piece, int x, int y, int tile) {
  QueueSprite(kFrameLayer, x, y, SpritePieceList(piece, kFlipNone), gHelpText.attributeBase + tile);
}

void HintIconDraw(Proc* proc) {
  const HintIconState* s = ProcUserArea<HintIconState>(proc);
  QueueSprite(0, s->x, s->y, SpritePieceList(kPiece32x16, kFlipNone), s->attribute + 11);
  QueueSprite(0, s->x + 32, s->y, SpritePieceList(kPiece8x16, kFlipNone), s->attribute + 15);
}

constexpr ProcCommand kHintIconScript[] = {
    ProcCmdSetRoutine(HintIconDraw),
    ProcCmdEnd(),
};

void HoldHintIcon() {
  if (Proc* hint = ProcFindByScript(kHintIconScript)) ++hint->holdCount;
}

void ReleaseHintIcon() {
  Proc* hint = ProcFindByScript(kHintIconScript);
  // An icon started after the hold was taken has a count of 0, which must not be lowered.
  if (hint && hint->holdCount != 0) --hint->holdCount;
}

Proc* StartOrReuseHintIcon(int x, int y, int attribute, Proc* parent) {
  Proc* proc = ProcFindByScript(kHintIconScript);
  if (!proc) proc = ProcSpawn(kHintIconScript, parent);
  *ProcUserArea<HintIconState>(proc) = {static_cast<int16_t>(x), static_cast<int16_t>(y),
                                        static_cast<uint16_t>(attribute)};
  return proc;
}

// --- Typewriter and help text --------------------------------------------

void TypewriterStep(Proc* proc) {
  TypewriterState* s = ProcUserArea<TypewriterState>(proc);
  // The countdown starts at 0, so the first call types at once. After that a delay of 2 types on
  // every second call; delays of 1 and 0 type on every call.
  if (--s->countdown > 0) return;
  s->countdown = s->delay;
  GlyphFont* callers = SwapFont(s->font);
  if (!TypeTextCodes(&s->typed, s->perStep, kSkippedCode)) ProcStopRoutine(proc);
  SelectFont(callers);
}

constexpr ProcCommand kTypewriterScript[] = {
    ProcCmdSetRoutine(TypewriterStep),
    ProcCmdEnd(),
};

struct TextSpeed {
  int16_t delay;
  int16_t perStep;
};

// By the text-speed option; the fastest shows the whole text at once.
constexpr TextSpeed kTextSpeeds[] = {{2, 1}, {1, 1}, {1, 2}, {0, 127}};

void StartHelpTextTypewriter(uint32_t textId, int firstLine) {
  GlyphFont* callers = TakeHelpFont();
  SelectGlyphSet(1);
  for (TextLine& line : gHelpText.lines) SetTextColor(&line, kBodyColor);
  // Two typewriters would write into the same lines, so the old one ends before the new one is
  // spawned.
  EndProcsOfScript(kTypewriterScript);
  GetMessageText(static_cast<int>(textId));
  const TextSpeed speed = kTextSpeeds[GetGameOption(OptionField::kTextSpeed)];
  Proc* proc = ProcSpawn(kTypewriterScript, 3);
  *ProcUserArea<TypewriterState>(proc) = {
      {ExpandMessageCodes(), gHelpText.lines, firstLine, kHelpTextLineCount, kHelpLineRoom},
      &gHelpText.font,
      0,
      speed.delay,
      speed.perStep};
  SelectFont(callers);
}

// Text lines the layout's headers take above the text.
int HeaderLineCount(int kind) {
  // HelpBoxTargetSize has to leave room for these lines: it adds 16 pixels for a staff or save
  // slot and normally 32 for a weapon. A new kind with headers needs an entry in both places.
  switch (kind) {
    case kHelpKindWeapon: return 2;
    case kHelpKindStaff:
    case kHelpKindSaveSlot: return 1;
    default: return 0;
  }
}

// A layout's lines come from the game; a plain box has none.
void DrawLayoutLines(int item, void (*draw)(int item, TextLine* lines)) {
  GlyphFont* callers = TakeHelpFont();
  SelectGlyphSet(0);
  if (draw && HelpItemKind(item) != kHelpKindPlain) draw(item, gHelpText.lines);
  SelectFont(callers);
}

void HelpTextHeaderStep(Proc* proc) {
  HelpTextProcState* s = ProcUserArea<HelpTextProcState>(proc);
  const int item = static_cast<int>(s->item);
  DrawLayoutLines(item, gHelpBoxHooks.drawHeaders);
  s->firstBodyLine = static_cast<uint16_t>(HeaderLineCount(HelpItemKind(item)));
  ProcStopRoutine(proc);
}

void HelpTextValuesStep(Proc* proc) {
  const HelpTextProcState* s = ProcUserArea<HelpTextProcState>(proc);
  DrawLayoutLines(static_cast<int>(s->item), gHelpBoxHooks.drawValues);
  StartHelpTextTypewriter(s->textId, s->firstBodyLine);
  ProcStopRoutine(proc);
}

// A routine holds the script until it calls ProcStopRoutine, which both steps do at the end of
// their single run. The sleep lets the box grow before text appears, and a close during it ends
// the process with nothing drawn.
constexpr ProcCommand kHelpTextScript[] = {
    ProcCmdSleep(6),
    ProcCmdSetRoutine(HelpTextHeaderStep),
    ProcCmdSetRoutine(HelpTextValuesStep),
    ProcCmdEnd(),
};

// --- The box ----------------------------------------------------------------

int16_t Interpolated(int curve, int start, int target, int step) {
  return static_cast<int16_t>(Interpolate(curve, start, target, step, kHelpBoxSteps));
}

void AnchorOf(const HelpItem* item, int* x, int* y) {
  *x = item->x + 8 * gHelpBrowser.scrollX;
  *y = item->y + 8 * gHelpBrowser.scrollY;
}

// A box holds the hint icon once, from its open step to its close step,
// however often it is reopened and dismissed between them.
void HelpBoxOpenStart(Proc* proc) {
  HelpBoxProc* box = ProcUserArea<HelpBoxProc>(proc);
  if (!box->holdsHint) HoldHintIcon();
  box->holdsHint = 1;
  if (!box->quiet) PlayInterfaceSound(kSoundHelpOpen);
}

void HelpBoxLetHintGo(HelpBoxProc* box) {
  if (box->holdsHint) ReleaseHintIcon();
  box->holdsHint = 0;
}

void HelpBoxGrowStep(Proc* proc) {
  HelpBoxProc* box = ProcUserArea<HelpBoxProc>(proc);
  HelpBoxAnimate(box, kEaseOutCurve);
  // The step stops at stepCount but the routine goes on, since the frame's sprites have to be
  // queued again while the box is open. The script leaves this routine when something sends it to
  // the closing label.
  if (box->step < box->stepCount) ++box->step;
}

void HelpBoxBeginShrink(Proc* proc) {
  HelpBoxProc* box = ProcUserArea<HelpBoxProc>(proc);
  HelpBoxLetHintGo(box);
  if (box->quiet) return;
  PlayInterfaceSound(kSoundHelpClose);
  // A box that glided here from another item still holds that glide's start, so size and position
  // are reset to make it shrink into the item shown now.
  ResetHelpBoxRectSize(box);
  int x;
  int y;
  AnchorOf(box->helpItem, &x, &y);
  box->startX = static_cast<int16_t>(x);
  box->startY = static_cast<int16_t>(y);
}

void HelpBoxShrinkStep(Proc* proc) {
  HelpBoxProc* box = ProcUserArea<HelpBoxProc>(proc);
  HelpBoxAnimate(box, kLinearCurve);
  // Closing takes 3 steps at a time: from step 7 the box is drawn at 7, 4 and 1, then the step is
  // -2 and the process ends.
  box->step = static_cast<int16_t>(box->step - kShrinkStride);
  if (box->step < 0) ProcTerminate(proc);
}

// ReopenClosingHelpBox and HelpBoxDismissedNotYetShrinking address commands 1 (the open call), 2
// (the grow routine) and 3 (the closing label) by index, so inserting or moving a command here
// means changing them too.
constexpr ProcCommand kHelpBoxScript[] = {
    ProcCmdYield(),
    ProcCmdCall(HelpBoxOpenStart),
    ProcCmdSetRoutine(HelpBoxGrowStep),
    ProcCmdLabel(kClosingLabel),
    ProcCmdCall(HelpBoxBeginShrink),
    ProcCmdSetRoutine(HelpBoxShrinkStep),
    ProcCmdEnd(),
};

// A dismissed box goes on shrinking and then ends, while the screen that
// opens it again takes its help as open: a box asked for again before it
// has gone opens again instead, from where it is drawn, as a box started
// anew does (its hint icon held and its sound played once more when it had
// begun to shrink, or had not yet opened; only its growth again when it had
// opened and the dismissal has not run).
bool HelpBoxDismissedNotYetShrinking(const Proc* proc) {
  // ProcGotoLabel parks the process on the label with no routine until it next runs; this
  // recognizes that gap between dismissal and shrinking.
  return proc->routine == nullptr && proc->currentCommand == &kHelpBoxScript[3];
}

void ReopenClosingHelpBox(Proc* proc) {
  const bool opened = ProcUserArea<HelpBoxProc>(proc)->holdsHint != 0;
  // The shrink has already let the hint go, so the open step must take it again. A box that is
  // still growing or fully open matches neither test and keeps running.
  if (proc->routine == HelpBoxShrinkStep) {
    ProcJumpToScript(proc, &kHelpBoxScript[1]);
  } else if (HelpBoxDismissedNotYetShrinking(proc)) {
    ProcJumpToScript(proc, &kHelpBoxScript[opened ? 2 : 1]);
  }
}

// A box popped up anew while another still shrinks stands beside it: every
// box that is not already closing closes, so that none stays open behind a
// screen that takes its help as closed.
void BeginClosingHelpBox(Proc* proc) {
  // Sending a closing box to the label once more would run the start of its closing, sound
  // included, a second time.
  if (proc->routine != HelpBoxShrinkStep && !HelpBoxDismissedNotYetShrinking(proc))
    ProcGotoLabel(proc, kClosingLabel);
}

// Help texts are measured and drawn with the help font's second glyph set.
// They are measured as the typewriter lays them out: a line wider than the
// frame's room goes on on the next line from its first letter that would
// pass the room, and code 4 takes no place.
void MeasureHelpText(int textId, int* width, int* height) {
  GlyphFont* callers = TakeHelpFont();
  SelectGlyphSet(1);
  GetMessageText(textId);
  const char* text = ExpandMessageCodes();
  *width = 0;
  *height = 0;
  // Bytes from 2 up are text, 1 ends a line and 0 the message; the cast keeps bytes above 127 from
  // counting as negative. An empty text measures 0 x 0, and a break right before the end adds no
  // line.
  while (static_cast<uint8_t>(*text) >= 2) {
    *height += kTextLineHeight;
    int x = 0;
    for (; static_cast<uint8_t>(*text) >= 2; ++text) {
      if (*text == kSkippedCode) continue;
      int glyph;
      DecodeGlyph(text, &glyph);
      // TypeTextCodes asks the same question with the same room, so the measured height matches
      // the lines typed later. A letter 8 wide at x 186 would reach 194, past 192, and adds a
      // line.
      if (TypedLineBreaksBefore(x, glyph, kHelpLineRoom)) {
        *height += kTextLineHeight;
        x = 0;
      }
      x += glyph;
      *width = std::max(*width, x);
    }
    if (*text == 0) break;
    ++text;
  }
  SelectFont(callers);
}

int HelpTextFirstLineWidth(int textId) {
  GlyphFont* callers = TakeHelpFont();
  SelectGlyphSet(1);
  GetMessageText(textId);
  const int width = TextWidth(ExpandMessageCodes());
  SelectFont(callers);
  return width;
}

// Sizes and places the box for its text, then starts the text.
void FitHelpBoxToText(HelpBoxProc* box, int anchorX, int anchorY) {
  int width;
  int height;
  MeasureHelpText(box->textId, &width, &height);
  HelpBoxTargetSize(box, width, height);
  HelpBoxTargetPosition(box, anchorX, anchorY);
  // Ends the previous text and clears its lines. It has to come before StartHelpBoxOpen, whose new
  // process it would otherwise end at once.
  CloseHelpBox();
  StartHelpBoxOpen(box->item, box->textId);
}

void PrepareHelpBox(HelpBoxProc* box, const HelpItem* item) {
  box->helpItem = item;
  box->step = 0;
  box->stepCount = kHelpBoxSteps;
  box->item = 0;
  box->textId = item->textId;
  // Runs last so that it can replace the item and text id set above; both are read afterwards,
  // when the box is sized.
  if (item->populate) item->populate(box);
}

void FillPopUpItem(int x, int y, int text, HelpItemPopulate populate) {
  // There is one such item, shared by the pop-up calls, so a new pop-up replaces the content
  // behind an earlier box. x and y are cut to 8 bits and must lie from 0 to 255.
  gHelpBrowser.popUpItem = {nullptr,
                            nullptr,
                            nullptr,
                            nullptr,
                            static_cast<uint8_t>(x),
                            static_cast<uint8_t>(y),
                            static_cast<uint16_t>(text),
                            nullptr,
                            populate};
  gHelpBrowser.scrollX = 0;
  gHelpBrowser.scrollY = 0;
}

void AtHandWhenNegative(int* x, int* y) {
  if (*x < 0 && *y < 0) {
    *x = GetPointingHandX();
    *y = GetPointingHandY();
  }
}

// --- Browser ----------------------------------------------------------------

HelpBrowserState* BrowserOf(Proc* browser) { return ProcUserArea<HelpBrowserState>(browser); }

int MoveBrowser(Proc* browser, const HelpItem* to, uint16_t arrival) {
  if (!to) return 0;
  HelpBrowserState* s = BrowserOf(browser);
  s->current = to;
  // The direction is stored before redirect runs, so a redirect that reads it knows which way the
  // browser came and can move on from an item that should be passed by.
  s->arrival = arrival;
  if (to->redirect) to->redirect(browser);
  return 1;
}

void HelpBrowserShowItem(Proc* proc) {
  HelpBrowserState* s = BrowserOf(proc);
  // Label 0 leads here after a move too, so redirect then runs a second time, now with arrival 0
  // for no direction.
  s->arrival = 0;
  if (s->current->redirect) s->current->redirect(proc);
  OpenHelpBoxForItem(s->current, 0);
}

void HelpBrowserStep(Proc* proc) {
  HelpBrowserState* s = BrowserOf(proc);
  int x;
  int y;
  AnchorOf(s->current, &x, &y);
  if (s->current->handPointsLeft) {
    DrawLeftPointingHand(x, y);
  } else {
    DrawPointingHand(x, y);
  }
  const uint16_t repeated = gKeyState->repeated;
  int moved = 0;
  // Directions are tried in turn and each starts from the item the one before reached, so Up and
  // Right together move diagonally in a single frame.
  if (repeated & kKeyUp) moved |= HelpBrowserMoveUp(proc);
  if (repeated & kKeyDown) moved |= HelpBrowserMoveDown(proc);
  if (repeated & kKeyLeft) moved |= HelpBrowserMoveLeft(proc);
  if (repeated & kKeyRight) moved |= HelpBrowserMoveRight(proc);
  // Dismissal wins over a move in the same frame: stopping the routine lets the script run on to
  // DismissHelpBoxStep.
  if (gKeyState->newPresses & kDismissKeys) {
    ProcStopRoutine(proc);
  } else if (moved) {
    PlayInterfaceSound(kSoundTargetChange);
    ProcGotoLabel(proc, 0);
  }
}

void DismissHelpBoxStep(Proc*) { DismissHelpBox(); }

constexpr ProcCommand kHelpBrowserScript[] = {
    ProcCmdName("HelpBrowser"),
    ProcCmdYield(),
    ProcCmdLabel(0),
    ProcCmdCall(HelpBrowserShowItem),
    ProcCmdSetRoutine(HelpBrowserStep),
    ProcCmdCall(DismissHelpBoxStep),
    ProcCmdEnd(),
};

// --- Modal help box -------------------------------------------------------

void ModalHelpOpen(Proc* proc) {
  const ModalHelpState* s = ProcUserArea<ModalHelpState>(proc);
  PlayInterfaceSound(kSoundHelpOpen);
  PopUpHelpBoxQuiet(s->x, s->y, s->textId);
}

void ModalHelpWait(Proc* proc) {
  if (gKeyState->newPresses & kModalKeys) ProcStopRoutine(proc);
}

void ModalHelpClose(Proc*) {
  PlayInterfaceSound(kSoundHelpClose);
  DismissHelpBox();
}

constexpr ProcCommand kModalHelpScript[] = {
    ProcCmdYield(),
    ProcCmdCall(ModalHelpOpen),
    ProcCmdSleep(8),
    ProcCmdSetRoutine(ModalHelpWait),
    ProcCmdCall(ModalHelpClose),
    ProcCmdSleep(8),
    ProcCmdEnd(),
};

void InitHelpText(void* objVram, int palette, int lineCount) {
  uint8_t* destination = objVram ? static_cast<uint8_t*>(objVram) : ConsoleAddress<uint8_t>(kDefaultHelpVram);
  palette = palette < 0 ? kDefaultHelpPalette : palette % 16;
  const uint32_t* table = ConsoleAddress<const uint32_t>(kHelpGraphicsTable);
  for (int k = 0; k < kHelpGraphicsBlocks; ++k) {
    VideoWriterScope writer("help box", 0);
    // The table holds one entry per language for each block. Unpacked blocks are 0x400 bytes, or
    // 32 tiles, apart and start at byte 0x360, which is tile 27.
    Decompress(RomData<void>(table[k * kLanguageCount + Language()], 4), destination + 0x360 + 0x400 * k);
  }
  InitSpriteFont(&gHelpText.font, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(destination)), palette);
  for (int i = 0; i < kHelpTextLineCount; ++i) {
    if (i < lineCount) {
      InitBoxedFullWidthTextLine(&gHelpText.lines[i]);
    } else {
      gHelpText.lines[i] = {};
    }
  }
  SelectFont(nullptr);
  LoadPaletteData(ConsoleAddress<const void>(kHelpPalette), (16 + palette) * kPaletteBytes, kPaletteBytes);
  // 32 bytes make a tile and the number wraps at 1024; tile 0x180 with palette 5 gives an
  // attribute base of 0x5180.
  const uint32_t tile = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(destination)) / 32 % 1024;
  gHelpText.attributeBase = static_cast<uint16_t>(palette * 4096 + tile);
}

}  // namespace

void LoadHelpBoxGfx(void* objVram, int palette) { InitHelpText(objVram, palette, kHelpTextLineCount); }

void LoadHelpBoxGfxTwoLines(void* objVram, int palette) { InitHelpText(objVram, palette, 2); }

// Clears and stops the text alone; the frame belongs to the box process and is left to the
// callers. The help font must be selected while the lines are cleared, as they lie in its columns.
void CloseHelpBox() {
  GlyphFont* callers = TakeHelpFont();
  for (TextLine& line : gHelpText.lines) FillTextLineBackground(&line);
  SelectFont(callers);
  EndProcsOfScript(kTypewriterScript);
  EndProcsOfScript(kHelpTextScript);
}

void StartHelpBoxOpen(int item, int textId) {
  Proc* proc = ProcSpawn(kHelpTextScript, 3);
  HelpTextProcState* s = ProcUserArea<HelpTextProcState>(proc);
  s->item = static_cast<uint32_t>(item);
  s->textId = static_cast<uint32_t>(textId);
  s->firstBodyLine = 0;
}

namespace {

void DrawInstantLines(const HelpTextInstant* state) {
  const char* text = state->text;
  for (TextLine* line : state->lines) {
    if (!line) break;
    // Worked out anew for each line, because `text` has by then moved on to that line's first
    // character.
    SetTextCursorX(line, CenteringOffset(line->width * 8, text));
    for (;;) {
      const uint8_t code = static_cast<uint8_t>(*text);
      if (code == 0) return;
      if (code == 1) {
        ++text;
        break;
      }
      if (code == 4 || code == 5) {
        ++text;
        continue;
      }
      text = DrawNextCharacter(line, text);
    }
  }
}

}  // namespace

void DrawHelpTextInstant(HelpTextInstant* state) {
  GlyphFont* callers = SwapFont(state->font);
  DrawInstantLines(state);
  SelectFont(callers);
}

// Builds a frame of varying size from fixed sprites, letting pieces overlap where the size is no
// multiple of theirs. The body pieces show the tiles that the help text lines are drawn into.
void DrawHelpBoxFrame(int x, int y, int width, int height, int noLabel) {
  const int w = std::clamp(width, 32, kHelpFrameWidest);
  const int h = std::clamp(height, 16, 48);
  const int columns = (w + 31) / 32;
  const int rows = (h + 15) / 16;
  // True when the width exceeds a multiple of 32 by 9 to 24 pixels: 112 + 7 = 119 has bit 16 set,
  // so the fourth column is 16 wide and starts at 96; 96 + 7 = 103 has not.
  const bool narrow = (width + 7) & 0x10;
  const bool oddWidth = width % 16 != 0;

  for (int k = columns - 1; k >= 0; --k) {
    const bool narrowColumn = narrow && k == columns - 1;
    for (int j = rows; j >= 0; --j) {
      // The lowest rows are pulled up to end at the frame's bottom: for h 40 the rows stand at 0,
      // 16, 24 and 24. Each row's tiles lie 64 further on.
      const int py = y + std::min(16 * j + 16, h) - 16;
      if (narrowColumn) {
        QueueHelpPiece(kPiece16x16, x + 32 * k, py, 64 * j + 4 * k);
      } else {
        QueueHelpPiece(kPiece32x16, x + std::min(32 * k + 32, w) - 32, py, 64 * j + 4 * k);
      }
    }
  }

  const SpritePiece endPiece = narrow ? kPiece16x8 : kPiece32x8;
  const int endX = narrow ? x + 32 * (columns - 1) : x + std::min(32 * columns, w) - 32;
  QueueHelpPiece(endPiece, endX, y - 8, kBoxTileTopEdge);
  QueueHelpPiece(endPiece, endX, y + h, kBoxTileBottomEdge);
  if (w > 32) {
    for (int k = columns - 1; k >= 1; --k) {
      const int px = x + std::min(32 * k, w) - 32;
      QueueHelpPiece(kPiece32x8, px, y - 8, kBoxTileTopEdge);
      QueueHelpPiece(kPiece32x8, px, y + h, kBoxTileBottomEdge);
    }
  }

  for (int j = rows; j >= 0; --j) {
    const int py = y + std::min(16 * j + 16, h) - 16;
    QueueHelpPiece(kPiece8x16, x - 8, py, kBoxTileLeftEdge);
    QueueHelpPiece(kPiece8x16, x + w, py, kBoxTileRightEdge);
    if (oddWidth) QueueHelpPiece(kPiece8x16, x + w - 8, py, kTileInnerRightEdge);
  }

  QueueHelpPiece(kPiece8x8, x - 8, y - 8, kBoxTileTopLeft);
  QueueHelpPiece(kPiece8x8, x + w, y - 8, kBoxTileTopRight);
  QueueHelpPiece(kPiece8x8, x - 8, y + h, kBoxTileBottomLeft);
  QueueHelpPiece(kPiece8x8, x + w, y + h, kBoxTileBottomRight);
  if (oddWidth) {
    QueueHelpPiece(kPiece8x8, x + w - 8, y - 8, kBoxTileTopEdge);
    QueueHelpPiece(kPiece8x8, x + w - 8, y + h, kBoxTileBottomEdge);
  }

  if (!noLabel) {
    // The label keeps OBJ palette 0.
    QueueSprite(kFrameLayer, x, y - 11, SpritePieceList(kPiece32x16, kFlipNone),
                (gHelpText.attributeBase & 0x0FFF) + kTileLabel);
  }
}

int HelpItemKind(int item) {
  if (item == 0 || !gHelpBoxHooks.itemKind) return kHelpKindPlain;
  return gHelpBoxHooks.itemKind(item);
}

void PopUpHelpBox(int x, int y, int textId) {
  FillPopUpItem(x, y, textId, nullptr);
  OpenHelpBoxForItem(&gHelpBrowser.popUpItem, 0);
}

void PopUpItemHelpBox(int x, int y, int item) {
  // Without the game nothing describes the item.
  if (!gHelpBoxHooks.itemValue) return;
  // The item number travels in the text id field. PrepareHelpBox copies it to the box and then
  // calls itemValue, which can turn it into the item and text to show.
  FillPopUpItem(x, y, item, gHelpBoxHooks.itemValue);
  OpenHelpBoxForItem(&gHelpBrowser.popUpItem, 0);
}

void PopUpHelpBoxQuiet(int x, int y, int textId) {
  AtHandWhenNegative(&x, &y);
  FillPopUpItem(x, y, textId, nullptr);
  OpenHelpBoxForItem(&gHelpBrowser.popUpItem, 1);
}

void PopUpHelpBoxAt(int x, int y, int textId) {
  AtHandWhenNegative(&x, &y);
  FillPopUpItem(x, y, textId, nullptr);
  // Spawns a box without looking for a running one, so it does not glide over from there. Start
  // and target position are the same, 8 pixels in from the point given, and the box grows in
  // place.
  Proc* proc = ProcSpawn(kHelpBoxScript, 3);
  HelpBoxProc* box = ProcUserArea<HelpBoxProc>(proc);
  box->quiet = 1;
  box->holdsHint = 0;
  PrepareHelpBox(box, &gHelpBrowser.popUpItem);
  ResetHelpBoxRectSize(box);
  int width;
  int height;
  MeasureHelpText(box->textId, &width, &height);
  HelpBoxTargetSize(box, width, height);
  box->startX = box->targetX = static_cast<int16_t>(x + 8);
  box->startY = box->targetY = static_cast<int16_t>(y + 8);
  CloseHelpBox();
  StartHelpBoxOpen(0, box->textId);
  gHelpBrowser.lastShown = box->helpItem;
}

void OpenHelpBoxForItem(const HelpItem* item, int quiet) {
  int anchorX;
  int anchorY;
  AnchorOf(item, &anchorX, &anchorY);
  Proc* proc = ProcFindByScript(kHelpBoxScript);
  HelpBoxProc* box = proc ? ProcUserArea<HelpBoxProc>(proc) : nullptr;
  // Has to happen while the routine still tells whether the box is closing; an open box is left
  // running and just gets a new target.
  if (box) ReopenClosingHelpBox(proc);
  if (box) {
    // The box glides from where it is.
    box->startX = box->x;
    box->startY = box->y;
    box->startWidth = box->width;
    box->startHeight = box->height;
  } else {
    box = ProcUserArea<HelpBoxProc>(ProcSpawn(kHelpBoxScript, 3));
    // A running box keeps the quiet flag it was opened with; `quiet` applies to a new one.
    box->quiet = static_cast<uint8_t>(quiet);
    box->holdsHint = 0;
    box->startX = static_cast<int16_t>(anchorX);
    box->startY = static_cast<int16_t>(anchorY);
    ResetHelpBoxRectSize(box);
  }
  // Sets the step back to 0, which makes the grow routine play from the start rectangle stored
  // above.
  PrepareHelpBox(box, item);
  FitHelpBoxToText(box, anchorX, anchorY);
  gHelpBrowser.lastShown = item;
}

void DismissHelpBox() {
  if (!ProcFindByScript(kHelpBoxScript)) return;
  CloseHelpBox();
  ProcForEachWithScript(kHelpBoxScript, BeginClosingHelpBox);
}

void RemoveHelpBox() {
  Proc* proc = ProcFindByScript(kHelpBoxScript);
  if (!proc) return;
  CloseHelpBox();
  // The process ends without its closing steps, so the hint icon has to be released here or it
  // would stay held.
  HelpBoxLetHintGo(ProcUserArea<HelpBoxProc>(proc));
  ProcTerminate(proc);
}

void DismissHelpBoxAndEnd(Proc* proc) {
  DismissHelpBox();
  ProcTerminate(proc);
}

HelpBoxProc* FindHelpBox() { return FirstProcState<HelpBoxProc>(kHelpBoxScript); }

void ResetHelpBoxRectSize(HelpBoxProc* box) {
  box->startWidth = kBoxStartWidth;
  box->startHeight = kBoxStartHeight;
}

void SetHelpBoxAnchorScrolled(HelpBoxProc* box, int x, int y) {
  box->startX = static_cast<int16_t>(x + 8 * gHelpBrowser.scrollX);
  box->startY = static_cast<int16_t>(y + 8 * gHelpBrowser.scrollY);
}

void HelpBoxTargetSize(HelpBoxProc* box, int textWidth, int textHeight) {
  int width;
  int height;
  // Rounds up to a multiple of 16: 50 becomes 64 and 48 stays 48.
  const int rounded = (textWidth + 15) & 0xF0;
  switch (HelpItemKind(box->item)) {
    case kHelpKindSaveSlot:
      width = 128;
      height = textHeight + 16;
      break;
    case kHelpKindWeapon:
      width = std::max(rounded, 144);
      // Kept: a description whose first line is at most 8 pixels wide gets 16 pixels less.
      height = textHeight + (HelpTextFirstLineWidth(box->textId) > 8 ? 32 : 16);
      break;
    case kHelpKindStaff:
      width = std::max(rounded, 96);
      height = textHeight + 16;
      break;
    default:
      width = rounded;
      height = textHeight;
      break;
  }
  box->targetWidth = static_cast<int16_t>(width);
  box->targetHeight = static_cast<int16_t>(height);
}

void HelpBoxTargetPosition(HelpBoxProc* box, int x, int y) {
  const int width = box->targetWidth;
  const int height = box->targetHeight;
  // The box is set left of the anchor by a sixth of its outer width plus 16, then kept on the
  // 240-pixel screen. With x 200 and width 96, 200 - 18 - 16 = 166 would end at 278, so tx becomes
  // 128.
  int tx = static_cast<int16_t>(x - (width + 16) / 6 - 16);
  if (tx < 0) tx = 0;
  if (tx + width + 16 > 240) tx = 224 - width;
  const int ty = y + 16 + height + 16 <= 160 ? y + 16 : y - height - 16;
  box->targetX = static_cast<int16_t>(tx + 8);
  box->targetY = static_cast<int16_t>(ty + 8);
}

void HelpBoxAnimate(HelpBoxProc* box, int curveKind) {
  // Growing and shrinking share this: the step runs up towards the target or back down to the
  // start rectangle. The quiet flag doubles as the frame's noLabel.
  box->x = Interpolated(curveKind, box->startX, box->targetX, box->step);
  box->y = Interpolated(curveKind, box->startY, box->targetY, box->step);
  box->width = Interpolated(curveKind, box->startWidth, box->targetWidth, box->step);
  box->height = Interpolated(curveKind, box->startHeight, box->targetHeight, box->step);
  DrawHelpBoxFrame(box->x, box->y, box->width, box->height, box->quiet);
}

Proc* StartHelpItemBrowser(const HelpItem* first, Proc* parent) {
  return StartHelpItemBrowserScrolled(first, parent, 0, 0);
}

int HelpBrowserHandSweep(int* left, int* top, int* right, int* bottom) {
  Proc* proc = ProcFindByScript(kHelpBrowserScript);
  // Without a browser the four outputs are left untouched, so callers have to check the result
  // first.
  if (!proc) return 0;
  const HelpItem* item = BrowserOf(proc)->current;
  int x;
  int y;
  AnchorOf(item, &x, &y);
  int fromX = x;
  int fromY = y;
  // The hand glides from where it was drawn this frame or the one before.
  if (PlayFrameCounter() - GetPointingHandFrame() <= 1) {
    fromX = GetPointingHandX();
    fromY = GetPointingHandY();
  }
  // The area spans both the hand's old and new place: gliding from y 50 to 66 gives top 52 and
  // bottom 83, the last line included.
  const int minX = std::min(x, fromX);
  const int maxX = std::max(x, fromX);
  if (item->handPointsLeft) {
    *left = minX - kPointingHandTip;
    *right = maxX + kPointingHandReach;
  } else {
    *left = minX - kPointingHandReach;
    *right = maxX + kPointingHandTip;
  }
  // The sprite stands 2 pixels below the hand's y.
  *top = std::min(y, fromY) + 2;
  *bottom = std::max(y, fromY) + 2 + 15;
  return 1;
}

Proc* StartHelpItemBrowserScrolled(const HelpItem* first, Proc* parent, int scrollX, int scrollY) {
  // The scroll must be in place before the browser shows its first item, whose anchor is worked
  // out from it. `first` must not be null, as the steps follow it directly.
  gHelpBrowser.scrollX = static_cast<int16_t>(scrollX);
  gHelpBrowser.scrollY = static_cast<int16_t>(scrollY);
  Proc* proc = ProcSpawnBlocking(kHelpBrowserScript, parent);
  *BrowserOf(proc) = {first, 0};
  return proc;
}

int HelpBrowserMoveUp(Proc* browser) {
  return MoveBrowser(browser, BrowserOf(browser)->current->up, kHelpArrivedUp);
}

int HelpBrowserMoveDown(Proc* browser) {
  return MoveBrowser(browser, BrowserOf(browser)->current->down, kHelpArrivedDown);
}

int HelpBrowserMoveLeft(Proc* browser) {
  return MoveBrowser(browser, BrowserOf(browser)->current->left, kHelpArrivedLeft);
}

int HelpBrowserMoveRight(Proc* browser) {
  const HelpItem* current = BrowserOf(browser)->current;
  if (gHelpBoxHooks.blocksMoveRight && gHelpBoxHooks.blocksMoveRight(current)) return 0;
  return MoveBrowser(browser, current->right, kHelpArrivedRight);
}

const HelpItem* LastHelpItemShown() { return gHelpBrowser.lastShown; }

Proc* ShowModalHelpBox(int x, int y, int textId, Proc* parent) {
  Proc* proc = ProcSpawnBlocking(kModalHelpScript, parent);
  *ProcUserArea<ModalHelpState>(proc) = {static_cast<int16_t>(x), static_cast<int16_t>(y),
                                         static_cast<uint16_t>(textId)};
  return proc;
}

void ShowHelpHintIcon(int x, int y, int palette, Proc* parent) {
  LoadPaletteData(ConsoleAddress<const void>(kInterfaceSpritePalette), (16 + palette) * kPaletteBytes,
                  kPaletteBytes);
  StartOrReuseHintIcon(x, y, palette * 4096, parent);
}

// Loads no colours: attribute 0 draws with sprite palette 0, which the caller has to fill.
void ShowHelpHintIconInTree(int x, int y, int tree) { StartOrReuseHintIcon(x, y, 0, ProcTree(tree)); }

void ShowHelpHintIconBlocking(int x, int y, Proc* parent) {
  // The draw routine does not stop by itself, so the parent waits until HideHelpHintIcon ends the
  // icon. If an icon already runs it is just moved, and this parent is not held.
  if (!ProcFindByScript(kHintIconScript)) ProcSpawnBlocking(kHintIconScript, parent);
  StartOrReuseHintIcon(x, y, 0, parent);
}

void MoveHelpHintIcon(int x, int y) {
  if (HintIconState* s = FirstProcState<HintIconState>(kHintIconScript)) {
    s->x = static_cast<int16_t>(x);
    s->y = static_cast<int16_t>(y);
  }
}

void HideHelpHintIcon() { EndProcsOfScript(kHintIconScript); }
