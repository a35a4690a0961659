#include "events/text/talk_engine.h"

#include <algorithm>
#include <cstring>

#include "engine/core/curves.h"
#include "engine/core/key_state.h"
#include "engine/core/play_clock.h"
#include "engine/display/palette.h"
#include "engine/display/sprite_layers.h"
#include "engine/graphics/copy.h"
#include "engine/text/font.h"
#include "engine/text/line.h"
#include "engine/ui/common.h"
#include "engine/ui/help_box.h"
#include "events/event_presentation.h"
#include "events/text/dialogue_box.h"
#include "events/text/dialogue_text.h"
#include "events/text/face_slots.h"
#include "events/text/speech_bubble.h"
#include "flow/game_options.h"
#include "port/core/io_registers.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "rules/chapter_data.h"

TalkGraphics gTalk;
uint16_t gTalkFlags;

namespace {

// Graphics in the ROM.
constexpr uint32_t kAltFrameImages[] = {0x08A93F64, 0x08A93FD8, 0x08A94050, 0x08A940F8, 0x08A94168};
constexpr uint32_t kNormalFrameOffsets[] = {0x360, 0x760, 0xB60, 0xF60, 0x1360};
constexpr uint32_t kAltFrameOffsets[] = {0x360, 0x760, 0xB60, 0xF80, 0x1380};
constexpr int kFrameImageCount = 5;
constexpr uint32_t kAltPalette = 0x087B1544;

// The talk choice: its two options' message ids.
constexpr uint32_t kTalkChoice[] = {0x825, 0x826};

constexpr int kSoundTyping = 110;
constexpr int kSoundAltTyping = 741;
constexpr int kSoundAltOpen = 742;
constexpr int kSoundAltClose = 743;

constexpr int kGrowFrames = 12;
constexpr int kScrollFrames = 16;
constexpr int kLinePixelRows = 16;
constexpr int kLineColumns = 32;
constexpr uint32_t kBackgroundFill = 0x44444444;

// Text colours.
constexpr int kColorPlain = 1;
constexpr int kColorNormal = 6;
constexpr int kColorToggled = 10;

// Labels of the main and text scripts.
constexpr int kMainLabelKeys = 0;
constexpr int kMainLabelHalted = 1;
constexpr int kMainLabelClose = 2;
constexpr int kMainLabelFinished = 3;
constexpr int kTextLabelTyping = 0;
constexpr int kTextLabelWaitLock = 1;
constexpr int kTextLabelScrollLine = 4;
constexpr int kTextLabelScrollPage = 5;
constexpr int kTextLabelResize = 6;

// Tile offsets of the frame pieces from the attribute base.
constexpr int kTileTopEdgeMark = 29;
constexpr int kTileBottomEdgeMark = 61;
constexpr int kTileAltRightEdgeMark = 126;

// Escapes (0x80 n) the talk reads; every other one resizes the box.
constexpr uint8_t kEscColorToggle = 0x21;
constexpr uint8_t kEscStop = 0x25;

// The codes the talk acts on; every other byte prints as a character.
bool IsTalkControl(uint8_t code) {
  return code <= kCodePause64 || (code >= kCodeRemeasureFirst && code <= kCodeRemeasureLast) ||
         code == kCodeChoiceFirst || code == kCodeChoiceFirst + 1 || code == kCodeEscape;
}

bool IsPlain() { return gTalkFlags & kTalkPlain; }
bool IsAltStyle() { return gTalkFlags & kTalkAltStyle; }

// The lines this talk creates: plain mode asks for its own count.
int WantedLineCount() {
  if (IsPlain()) return gTalkFlags >> 8;
  return (gTalkFlags & (kTalkAltStyle | kTalkThreeLines)) == kTalkAltStyle ? kTalkLineCount : 3;
}

TextLine* TalkLine(int index) {
  return index >= 0 && index < gTalk.lineCount ? &gTalk.lines[index] : nullptr;
}

// Text lines a talk may type into: what the box asks for, within the lines
// that exist. A normal-style box may measure four or five lines while only
// three exist; the text then scrolls within those three.
uint8_t UsableLines(int wanted) {
  const int lines = std::clamp(wanted, 0, static_cast<int>(gTalk.lineCount));
  if (lines < wanted) {
    LogWarning("talk: text of %d lines in a box of %d; it scrolls within them", wanted, lines);
  }
  return static_cast<uint8_t>(lines);
}

// Runs `work` with the talk font current, then puts the previous font back.
template <typename Work>
void WithTalkFont(Work work) {
  GlyphFont* previous = SwapFont(&gTalk.font);
  work();
  SelectFont(previous);
}

void SetFaceTalking(bool on) {
  const uint32_t bits = GetFaceSlotDisplayBits(0);
  SetFaceSlotDisplayBits(0, on ? bits | kFaceTalking : bits & ~kFaceTalking);
}

Proc* TalkBox() { return ProcFindByScript(kTalkBoxScript); }
// The box's corner, or the screen's origin without a box.
int TalkBoxX() { return TalkBox() ? ProcUserArea<TalkBoxProc>(TalkBox())->x : 0; }
int TalkBoxY() { return TalkBox() ? ProcUserArea<TalkBoxProc>(TalkBox())->y : 0; }
Proc* TalkMain() { return ProcFindByScript(kTalkMainScript); }

// --- Reading ----------------------------------------------------------------

// A text and where reading it must stop: reading past the end gives 0.
struct TalkReader {
  const uint8_t* at;
  const uint8_t* end;  // null: only the text's own end mark stops it

  uint8_t Peek(int ahead) const {
    if (end && at + ahead >= end) return 0;
    return at[ahead];
  }
  void Skip(int count) { at = end && at + count > end ? end : at + count; }
  // An escape and its byte; an escape that ends the text stops at the end
  // mark instead of reading past it.
  void SkipEscape() {
    if (Peek(1) == kCodeEnd) {
      LogWarning("talk: an escape at the end of the text");
      Skip(1);
    } else {
      Skip(2);
    }
  }
};

// Where a known text buffer that holds `text` ends, or null.
const char* EndOfBufferHolding(const char* text) {
  struct Buffer {
    const char* start;
    int size;
  };
  const MessageTextArea& area = gMessageTextArea;
  const Buffer buffers[] = {
      {area.decoded, kDecodedMessageBytes},     {area.expandSource, kDecodedMessageBytes},
      {area.expanded, kExpandedMessageBytes},   {area.nameSource, kNameExpansionBytes},
      {area.nameExpanded, kNameExpansionBytes}, {gTalk.text, kTalkTextBytes},
  };
  const auto at = reinterpret_cast<uintptr_t>(text);
  for (const Buffer& buffer : buffers) {
    const auto start = reinterpret_cast<uintptr_t>(buffer.start);
    if (at >= start && at < start + static_cast<uintptr_t>(buffer.size)) return buffer.start + buffer.size;
  }
  return nullptr;
}

TalkReader ReaderFor(const char* text, const char* end) {
  return {reinterpret_cast<const uint8_t*>(text), reinterpret_cast<const uint8_t*>(end)};
}

int GlyphWidth(uint8_t code) {
  const char byte[2] = {static_cast<char>(code), 0};
  int width = 0;
  DecodeGlyph(byte, &width);
  return width;
}

void LogRanOut(const char* what, const TalkReader& reader) {
  if (reader.end && reader.at >= reader.end) LogWarning("%s: the text runs to the end of its buffer", what);
}

int TalkChoiceWidth() { return MeasureDialogueChoiceWidth(kTalkChoice[0], kTalkChoice[1]); }

// The widest line the box shows: its text spans one column past its width.
constexpr int kTalkWidestLine = kTalkMaxWidth + 8;

// The box never grows past its widest line, so a choice whose options would
// run past it after `words` pixels of their line starts the next line; a
// choice at a line's start stays, however wide.
bool ChoiceWraps(int words) { return words > 0 && words + TalkChoiceWidth() > kTalkWidestLine; }

// Nor does a word: a letter that would end past the widest line after
// `words` pixels starts the next line, so a word wider than the box breaks
// after its last whole letter there and loses none.
bool LetterWraps(int words, int letter) { return words > 0 && words + letter > kTalkWidestLine; }

// The key arrow stands 2 pixels after its line's words and is 8 wide.
constexpr int kTalkArrowRoom = 2 + 8;

// The arrow wholly inside the box: a line too full for it leaves it the
// next line, which the box counts and typing steps to.
bool ArrowWraps(int words, int room) { return words > 0 && words + kTalkArrowRoom > room; }

// The pixels a box of `width` shows inside its frame: one column past the
// width, rounded up to whole columns.
int TalkInsideWidth(int width) { return 8 * ((std::clamp(width, 32, kTalkMaxWidth) + 7) / 8 + 1); }

void MeasureBounded(TalkReader reader, int* width, int* height) {
  int maxWidth = 0;
  int maxHeight = 0;
  int line = 0;
  int h = kTextLineHeight;
  for (;;) {
    const bool atEnd = reader.end && reader.at >= reader.end;
    const uint8_t code = reader.Peek(0);
    if (atEnd || code == kCodeEnd || (code >= kCodeRemeasureFirst && code <= kCodeRemeasureLast)) {
      LogRanOut("MeasureTalkText", reader);
      maxWidth = std::max(maxWidth, line);
      maxHeight = std::max(maxHeight, h);
      break;
    }
    switch (code) {
      case kCodeNewline:
        h += kTextLineHeight;
        maxWidth = std::max(maxWidth, line);
        line = 0;
        reader.Skip(1);
        break;
      case kCodeNewPage:
      case kCodeWaitKey:
        if (code == kCodeWaitKey && ArrowWraps(line, kTalkWidestLine)) {
          h += kTextLineHeight;
          maxWidth = std::max(maxWidth, line);
          line = 0;
        }
        maxHeight = std::max(maxHeight, h);
        h = 0;
        // Room for the key arrow after a line that waits: its offset and its
        // own 8 pixels, as the box rounds its width down to whole columns
        // and a line of odd width would leave its last column on the frame.
        maxWidth = std::max(maxWidth, line + (code == kCodeWaitKey ? kTalkArrowRoom : 0));
        line = 0;
        reader.Skip(1);
        break;
      case kCodePause8:
      case kCodePause8 + 1:
      case kCodePause8 + 2:
      case kCodePause64: reader.Skip(1); break;
      case kCodeChoiceFirst:
      case kCodeChoiceFirst + 1:
        // The options follow the words on their line, or start the next.
        if (ChoiceWraps(line)) {
          h += kTextLineHeight;
          maxWidth = std::max(maxWidth, line);
          line = 0;
        }
        line += TalkChoiceWidth();
        reader.Skip(1);
        break;
      case kCodeEscape: reader.SkipEscape(); break;
      default: {
        const int letter = GlyphWidth(code);
        if (LetterWraps(line, letter)) {
          h += kTextLineHeight;
          maxWidth = std::max(maxWidth, line);
          line = 0;
        }
        line += letter;
        reader.Skip(1);
        break;
      }
    }
  }
  *width = maxWidth;
  *height = maxHeight;
}

int LineWidthBounded(TalkReader reader) {
  int width = 0;
  for (;;) {
    if (reader.end && reader.at >= reader.end) {
      LogRanOut("MeasureTalkLineWidth", reader);
      break;
    }
    const uint8_t code = reader.Peek(0);
    if (code == kCodeEnd || code == kCodeWaitKey) break;
    if (code == kCodeNewline) {
      width = 0;
    } else if (code == kCodeChoiceFirst || code == kCodeChoiceFirst + 1) {
      if (ChoiceWraps(width)) width = 0;
      width += TalkChoiceWidth();
    } else if (code == kCodeEscape) {
      reader.SkipEscape();
      continue;
    } else if (code != kCodeNewPage && !(code >= kCodePause8 && code <= kCodePause64) &&
               !(code >= kCodeRemeasureFirst && code <= kCodeRemeasureLast)) {
      const int letter = GlyphWidth(code);
      if (LetterWraps(width, letter)) width = 0;
      width += letter;
    }
    reader.Skip(1);
  }
  return width + 2;
}

// The message (or the handed-over text) in the talk's own buffer.
const char* LoadTalkText(int messageId) {
  if (!gTalk.textGiven) {
    GetMessageText(messageId);
    const char* expanded = ExpandMessageCodes();
    std::memset(gTalk.text, 0, sizeof gTalk.text);
    std::memcpy(gTalk.text, expanded, strnlen(expanded, kExpandedMessageBytes));
  }
  return gTalk.text;
}

const char* TalkTextEnd() { return gTalk.text + kTalkTextBytes; }

// --- Graphics ---------------------------------------------------------------

void DecompressFromRom(uint32_t source, uint32_t destination) {
  if (!IsRomRange(source, 4)) {
    LogWarning("talk: graphics at 0x%08X are outside the ROM", source);
    return;
  }
  if (destination < kVramBase || destination >= kVramBase + kVramSize) {
    LogWarning("talk: graphics for 0x%08X are outside video RAM", destination);
    return;
  }
  Decompress(ConsoleAddress<const void>(source), ConsoleAddress<void>(destination));
}

void LoadTalkPalette(uint32_t source, int palette) {
  if (!IsRomRange(source, kPaletteBytes)) {
    LogWarning("talk: colours at 0x%08X are outside the ROM", source);
    return;
  }
  LoadPaletteData(ConsoleAddress<const void>(source), palette * kPaletteBytes, kPaletteBytes);
}

void LoadTalkGraphics(uint32_t vram, int palette) {
  const int p = palette < 0 ? kTalkDefaultPalette : ((palette & 0xF) | 0x10);
  if (IsAltStyle()) {
    for (int k = 0; k < kFrameImageCount; ++k)
      DecompressFromRom(kAltFrameImages[k], vram + kAltFrameOffsets[k]);
  } else {
    // A language the tables do not have reads the first one's images.
    const int language = TextLanguage() < kTextLanguageCount ? TextLanguage() : 0;
    for (int k = 0; k < kFrameImageCount; ++k) {
      const uint32_t entry =
          kHelpGraphicsTable + 4u * static_cast<uint32_t>(language + kTextLanguageCount * k);
      if (!IsRomRange(entry, 4)) {
        LogWarning("talk: no frame image %d for language %d", k, language);
        continue;
      }
      DecompressFromRom(*ConsoleAddress<const uint32_t>(entry), vram + kNormalFrameOffsets[k]);
    }
  }
  ClearDialogueFlags();

  int lines = WantedLineCount();
  if (lines > kTalkLineCount) {
    LogWarning("talk: %d plain lines asked for; %d exist", lines, kTalkLineCount);
    lines = kTalkLineCount;
  }
  WithTalkFont([&] {
    InitSpriteFont(&gTalk.font, vram, p & 0xF);
    for (int i = 0; i < kTalkLineCount; ++i) {
      if (i < lines) {
        InitBoxedFullWidthTextLine(&gTalk.lines[i]);
      } else {
        gTalk.lines[i] = {};
      }
    }
    SelectGlyphSet(1);
  });
  gTalk.lineCount = static_cast<uint8_t>(lines);
  LoadTalkPalette(IsPlain() ? kFontPaletteRom : IsAltStyle() ? kAltPalette : kTalkTextPaletteRom, p);
  gTalk.attributeBase = static_cast<uint16_t>(p << 12 | ((vram / 32) & 0x3FF));
  if (IsAltStyle()) PlayInterfaceSound(kSoundAltOpen);
}

// Every line filled with the box's background (plain mode: clear).
void FillTalkLines() {
  WithTalkFont([] {
    for (int i = 0; i < gTalk.lineCount; ++i) {
      if (IsPlain()) {
        ClearTextLineTiles(&gTalk.lines[i]);
      } else {
        FillTextLineBackground(&gTalk.lines[i]);
      }
    }
  });
}

void ResetTalkTextLines() {
  FillTalkLines();
  EndProcsOfScript(kTalkTextScript);
  EndProcsOfScript(kTalkTextStarterScript);
}

// One pixel row (4 bytes) of a line's column, or null outside video RAM.
uint32_t* LinePixelRow(int line, int column, int row) {
  const uint32_t tile =
      gTalk.font.vramBase + static_cast<uint32_t>(kSpriteColumnBytes) *
                                static_cast<uint32_t>(gTalk.lines[line].firstColumn + column);
  const uint32_t address = tile + (row >= 8 ? static_cast<uint32_t>(kSpriteTileRowBytes) : 0u) +
                           4u * static_cast<uint32_t>(row & 7);
  if (address < kVramBase || address + 4 > kVramBase + kVramSize) return nullptr;
  return ConsoleAddress<uint32_t>(address);
}

void ScrollLinesOnePixel(int lines, int columns) {
  const uint32_t fill = IsPlain() ? 0 : kBackgroundFill;
  columns = std::min(columns, kLineColumns);
  lines = std::min(lines, static_cast<int>(gTalk.lineCount));
  for (int line = 0; line < lines; ++line) {
    for (int column = 0; column < columns; ++column) {
      for (int row = 0; row < kLinePixelRows; ++row) {
        uint32_t* to = LinePixelRow(line, column, row);
        if (!to) continue;
        const uint32_t* from = row + 1 < kLinePixelRows ? LinePixelRow(line, column, row + 1)
                               : line + 1 < lines       ? LinePixelRow(line + 1, column, 0)
                                                        : nullptr;
        *to = from ? *from : fill;
      }
    }
  }
}

// --- Box ----------------------------------------------------------------------

void QueueTalkPiece(SpritePiece piece, int x, int y, int tile) {
  QueueSprite(kTalkSpriteLayer, x, y, SpritePieceList(piece, kFlipNone), gTalk.attributeBase + tile);
}

void DrawBoxAt(TalkBoxProc* box, int width, int height) {
  box->drawnWidth = static_cast<int16_t>(width);
  box->drawnHeight = static_cast<int16_t>(height);
  DrawTalkBox(box->x, box->y, width, height);
}

void TalkBoxGrowStep(Proc* proc) {
  TalkBoxProc* box = ProcUserArea<TalkBoxProc>(proc);
  DrawBoxAt(box, Interpolate(5, box->startWidth, box->targetWidth, box->step, box->duration),
            Interpolate(5, box->startHeight, box->targetHeight, box->step, box->duration));
  if (box->step < box->duration) ++box->step;
}

void BeginTalkBoxShrink(Proc* proc) {
  TalkBoxProc* box = ProcUserArea<TalkBoxProc>(proc);
  box->duration = static_cast<int16_t>(box->duration / 3);
  box->step = box->duration;
}

void TalkBoxShrinkStep(Proc* proc) {
  TalkBoxProc* box = ProcUserArea<TalkBoxProc>(proc);
  if (box->step < 0) {
    EndProcsOfScript(kTalkLockScript);
    ProcTerminate(proc);
    return;
  }
  DrawBoxAt(box, Interpolate(0, box->startWidth, box->targetWidth, box->step, box->duration),
            Interpolate(0, box->startHeight, box->targetHeight, box->step, box->duration));
  --box->step;
}

void StartTalkBox(int x, int y, int messageId) {
  EndProcsOfScript(kTalkBoxScript);
  Proc* proc = ProcSpawn(kTalkBoxScript, 3);
  TalkBoxProc* box = ProcUserArea<TalkBoxProc>(proc);
  *box = {};
  box->startWidth = kBoxStartWidth;
  box->startHeight = kBoxStartHeight;
  box->duration = static_cast<int16_t>(IsPlain() ? 0 : kGrowFrames);
  box->messageId = messageId;

  int w = 0;
  int h = 0;
  const char* text = LoadTalkText(messageId);
  WithTalkFont([&] {
    SelectGlyphSet(1);
    MeasureBounded(ReaderFor(text, TalkTextEnd()), &w, &h);
  });
  const int width = std::min(w & 0xF8, kTalkMaxWidth);
  box->targetWidth = static_cast<int16_t>(width);
  box->targetHeight = static_cast<int16_t>(h);
  if (gTalkFlags & kTalkCentred) {
    box->x = static_cast<int16_t>(x - 4 * (w / 8) + 108);
    box->y = static_cast<int16_t>(y + (144 - h) / 2);
  } else if (IsPlain()) {
    box->x = static_cast<int16_t>(x);
    box->y = static_cast<int16_t>(y);
  } else {
    int boxY = y + 8;
    if (!(gTalkFlags & kTalkUnclamped)) {
      if (x + width > 224) x = 224 - width;
      if (h + y + 8 > 144) boxY = 136 - h;
    }
    box->x = static_cast<int16_t>(x + 8);
    box->y = static_cast<int16_t>(boxY);
  }

  ResetTalkTextLines();
  Proc* starterProc = ProcSpawn(kTalkTextStarterScript, 3);
  TalkTextStarterProc* starter = ProcUserArea<TalkTextStarterProc>(starterProc);
  starter->messageId = messageId;
  starter->widthTiles = static_cast<uint8_t>(std::clamp(w / 8, 0, 255));
  starter->lines = static_cast<uint8_t>(std::min(h / kTextLineHeight, kTalkLineCount));
}

// --- Main process -------------------------------------------------------------

void InitTalk(Proc* proc) {
  const TalkMainProc* main = ProcUserArea<TalkMainProc>(proc);
  LoadTalkGraphics(main->vram ? main->vram : kTalkDefaultVram, main->palette == 255 ? -1 : main->palette);
  StartTalkBox(main->x, main->y, main->messageId);
}

void TalkKeyCheck(Proc* proc) {
  if ((gKeyState->newPresses & kSkipKeys) && !(gTalkFlags & (kTalkPauseAtEnd | kTalkNoSkip))) {
    ProcGotoLabel(proc, kMainLabelClose);
  }
}

void EndTalkBox(Proc*) {
  if (IsAltStyle()) PlayInterfaceSound(kSoundAltClose);
  WithTalkFont([] { SelectGlyphSet(0); });
  ResetTalkTextLines();
  if (Proc* box = TalkBox()) ProcStopRoutine(box);
}

// --- Text process -------------------------------------------------------------

void StartTalkText(Proc* proc) {
  const TalkTextStarterProc* starter = ProcUserArea<TalkTextStarterProc>(proc);
  WithTalkFont([] {
    for (int i = 0; i < gTalk.lineCount; ++i) SetTextColor(&gTalk.lines[i], IsPlain() ? 0 : kColorNormal);
  });
  EndProcsOfScript(kTalkTextScript);
  Proc* textProc = ProcSpawn(kTalkTextScript, 3);
  TalkTextProc* t = ProcUserArea<TalkTextProc>(textProc);
  *t = {};
  t->text = gTalk.text;
  t->end = TalkTextEnd();
  t->widthTiles = starter->widthTiles;
  t->lines = UsableLines(starter->lines);
  t->speed = static_cast<int16_t>(GetTextSpeedFrames());
  Proc* main = TalkMain();
  const bool animate = !main || ProcUserArea<TalkMainProc>(main)->animate;
  t->perStep = static_cast<int16_t>(t->speed == 0 || !animate ? kTalkBurst : 1);
}

// Whether the waiting key arrow broke its line onto the next.
bool sArrowBrokeLine;

void InitTalkText(Proc* proc) {
  TalkTextProc* t = ProcUserArea<TalkTextProc>(proc);
  sArrowBrokeLine = false;
  WithTalkFont([&] { t->lineWidth = static_cast<int16_t>(LineWidthBounded(ReaderFor(t->text, t->end))); });
}

void PauseTalk(Proc* textProc) {
  if (Proc* main = TalkMain()) ProcGotoLabel(main, kMainLabelHalted);
  ProcGotoLabel(textProc, kTextLabelWaitLock);
  EndProcsOfScript(kTalkLockScript);
}

void EndOfText(Proc* proc) {
  if (gTalkFlags & kTalkPauseAtEnd) {
    PauseTalk(proc);
  } else {
    ProcStopRoutine(proc);
  }
}

// Lines cleared and the rest of the text measured; the box then takes the
// new size over two frames.
void StartResize(Proc* proc, TalkTextProc* t, TalkReader* reader) {
  if (reader->Peek(0) == kCodeNewline) reader->Skip(1);
  Proc* boxProc = TalkBox();
  if (!boxProc) return;
  const TalkBoxProc* box = ProcUserArea<TalkBoxProc>(boxProc);
  FillTalkLines();
  t->currentLine = 0;
  int w = 0;
  int h = 0;
  MeasureBounded(*reader, &w, &h);
  t->oldWidth = box->targetWidth;
  t->oldHeight = box->targetHeight;
  t->newWidth = static_cast<int16_t>(std::min(w & 0xF8, kTalkMaxWidth));
  t->newHeight = static_cast<int16_t>(h);
  t->counter = 0;
  ProcGotoLabel(proc, kTextLabelResize);
}

// A letter that would end past the widest line has stepped to the next
// line before it is typed.
void TypeCharacter(TalkTextProc* t, TalkReader* reader) {
  if (TextLine* line = TalkLine(t->currentLine)) {
    SetTextColor(line, IsPlain() ? kColorPlain : t->colorToggle ? kColorToggled : kColorNormal);
    DrawTwoByteGlyph(line, reinterpret_cast<const char*>(reader->at));
  }
  reader->Skip(1);
  if (t->speed != 1 || (ReadPlayFrameCounter() & 1))
    PlayInterfaceSound(IsAltStyle() ? kSoundAltTyping : kSoundTyping);
}

// Steps to the next line, as a new line does; true when the last line must
// scroll first, which stops the frame.
bool StepToNextLine(Proc* proc, TalkTextProc* t) {
  if (t->currentLine + 1 >= t->lines) {
    t->counter = 0;
    ProcGotoLabel(proc, kTextLabelScrollLine);
    return true;
  }
  ++t->currentLine;
  return false;
}

// Interprets up to `allowed` characters; returns at every code that stops.
void InterpretTalkText(Proc* proc, TalkTextProc* t, int allowed) {
  TalkReader reader = ReaderFor(t->text, t->end);
  const auto stop = [&] { t->text = reinterpret_cast<const char*>(reader.at); };
  for (int n = 0; n < allowed;) {
    const uint8_t code = reader.Peek(0);
    if (IsTalkControl(code) && (gTalkFlags & kTalkAnimateFace)) SetFaceTalking(false);
    switch (code) {
      case kCodeEnd:
        LogRanOut("talk", reader);
        EndOfText(proc);
        return stop();
      case kCodeNewline:
        reader.Skip(1);
        if (StepToNextLine(proc, t)) return stop();
        break;
      case kCodeNewPage:
        reader.Skip(1);
        if (reader.Peek(0) == kCodeNewline) reader.Skip(1);
        if (reader.Peek(0) == kCodeEnd) {
          EndOfText(proc);
        } else if (IsAltStyle()) {
          FillTalkLines();
          t->counter = 0;
          t->currentLine = 0;
        } else {
          t->counter = 0;
          ProcGotoLabel(proc, kTextLabelScrollPage);
        }
        return stop();
      case kCodeWaitKey: {
        TextLine* line = TalkLine(t->currentLine);
        const int inside =
            TalkBox() ? TalkInsideWidth(ProcUserArea<TalkBoxProc>(TalkBox())->targetWidth) : kTalkWidestLine;
        if (line && ArrowWraps(TextCursorX(line), inside)) {
          // The wait stays unread; its arrow starts the next line, after a
          // scroll when it must.
          t->lineWidth = 2;
          sArrowBrokeLine = true;
          if (StepToNextLine(proc, t)) return stop();
          continue;
        }
        reader.Skip(1);
        // The line the arrow started is the one a new line right after the
        // wait would start: that code is read with the wait, leaving no
        // empty line.
        if (sArrowBrokeLine && reader.Peek(0) == kCodeNewline) reader.Skip(1);
        sArrowBrokeLine = false;
        StartDialogueWaitKey(proc, TalkBoxX() + t->lineWidth,
                             TalkBoxY() + kTextLineHeight * t->currentLine + 8);
        t->lineWidth = static_cast<int16_t>(LineWidthBounded(reader));
        return stop();
      }
      case kCodePause8:
      case kCodePause8 + 1:
      case kCodePause8 + 2:
      case kCodePause64:
        t->countdown = static_cast<int16_t>(8 << (code - kCodePause8));
        reader.Skip(1);
        return stop();
      case kCodeRemeasureFirst:
      case kCodeRemeasureFirst + 1:
      case kCodeRemeasureLast:
        reader.Skip(1);
        StartResize(proc, t, &reader);
        return stop();
      case kCodeChoiceFirst:
      case kCodeChoiceFirst + 1: {
        TextLine* line = TalkLine(t->currentLine);
        if (line && ChoiceWraps(TextCursorX(line))) {
          // The choice stays unread and starts the next line, after a
          // scroll when it must.
          if (StepToNextLine(proc, t)) return stop();
          continue;
        }
        if (line) {
          StartBubbleChoice(kTalkChoice, line, TalkBoxX(), TalkBoxY() + kTextLineHeight * t->currentLine,
                            kColorNormal, code == kCodeChoiceFirst ? 1 : 2, proc);
        } else {
          LogWarning("talk: a choice on line %d, which does not exist", t->currentLine);
        }
        reader.Skip(1);
        return stop();
      }
      case kCodeEscape:
        switch (reader.Peek(1)) {
          case kEscColorToggle:
            t->colorToggle ^= 1;
            reader.Skip(2);
            continue;  // not a character
          case kEscHalt:
            PauseTalk(proc);
            reader.Skip(2);
            return stop();
          case kEscStop: reader.Skip(2); return stop();
          default:
            reader.SkipEscape();
            StartResize(proc, t, &reader);
            return stop();
        }
      default:
        if (TextLine* line = TalkLine(t->currentLine);
            line && LetterWraps(TextCursorX(line), GlyphWidth(code))) {
          // The letter stays unread and starts the next line, after a
          // scroll when it must.
          if (StepToNextLine(proc, t)) return stop();
          continue;
        }
        TypeCharacter(t, &reader);
        break;
    }
    ++n;
  }
  stop();
}

void TalkTextStep(Proc* proc) {
  TalkTextProc* t = ProcUserArea<TalkTextProc>(proc);
  int allowed;
  if ((gKeyState->newPresses & kFastForwardKeys) && !(gTalkFlags & kTalkNoFastForward)) {
    allowed = kTalkBurst;
  } else {
    t->countdown = static_cast<int16_t>(t->countdown - 1);
    if (t->countdown > 0) return;
    t->countdown = t->speed;
    allowed = t->perStep;
  }
  if (gTalkFlags & kTalkAnimateFace) SetFaceTalking(true);
  WithTalkFont([&] { InterpretTalkText(proc, t, allowed); });
}

void TalkWaitLock(Proc* proc) {
  if (!ProcFindByScript(kTalkLockScript)) return;
  if (Proc* main = TalkMain()) ProcGotoLabel(main, kMainLabelKeys);
  ProcGotoLabel(proc, kTextLabelTyping);
}

void TalkScrollLineStep(Proc* proc) {
  TalkTextProc* t = ProcUserArea<TalkTextProc>(proc);
  // The box's interior: the text's last column may be partly filled.
  ScrollLinesOnePixel(t->lines, t->widthTiles + 1);
  if (++t->counter < kScrollFrames) return;
  if (TextLine* line = TalkLine(t->currentLine)) SetTextCursorX(line, 0);
  ProcStopRoutine(proc);
}

void TalkNextScrollLine(Proc* proc) {
  TalkTextProc* t = ProcUserArea<TalkTextProc>(proc);
  if (t->currentLine <= 0) return;
  --t->currentLine;
  t->counter = 0;
  ProcGotoLabel(proc, kTextLabelScrollPage);
}

void TalkResizeStep(Proc* proc) {
  TalkTextProc* t = ProcUserArea<TalkTextProc>(proc);
  Proc* boxProc = TalkBox();
  if (boxProc && t->counter == 0) {
    TalkBoxProc* box = ProcUserArea<TalkBoxProc>(boxProc);
    box->targetWidth = static_cast<int16_t>(((t->oldWidth + t->newWidth) / 2) & ~7);
    box->targetHeight = static_cast<int16_t>(((t->oldHeight + t->newHeight) / 2) & ~7);
    t->counter = 1;
    return;
  }
  if (boxProc) {
    TalkBoxProc* box = ProcUserArea<TalkBoxProc>(boxProc);
    box->targetWidth = t->newWidth;
    box->targetHeight = t->newHeight;
  }
  t->widthTiles = static_cast<uint8_t>(t->newWidth / 8);
  t->lines = UsableLines(t->newHeight >= kTalkMaxHeight ? kTalkLineCount : t->newHeight / kTextLineHeight);
  ProcStopRoutine(proc);
}

void EndTalkText(Proc*) {
  if (Proc* main = TalkMain()) ProcGotoLabel(main, kMainLabelFinished);
}

void StartTalkMain(int x, int y, int messageId, Proc* parent) {
  // The whole earlier talk ends, not only its main process: a halted talk's
  // text would see the new lock, resume and send the new main process past
  // its start, and a box shrinking away would end the new lock with its
  // own. The new talk's first frame ends the box and text anyway.
  EndTalk();
  gTalkFlags = 0;
  Proc* proc = ProcSpawnBlockingOrTree3(kTalkMainScript, parent);
  if (proc) {
    TalkMainProc* main = ProcUserArea<TalkMainProc>(proc);
    *main = {};
    main->x = static_cast<int16_t>(x);
    main->y = static_cast<int16_t>(y);
    main->messageId = messageId;
    main->palette = 255;
    main->animate = 1;
  }
  ProcSpawn(kTalkLockScript, 0);
}

}  // namespace

const ProcCommand kTalkMainScript[] = {
    ProcCmdName("TalkMain"),
    ProcCmdYield(),
    ProcCmdCall(InitTalk),
    ProcCmdLabel(kMainLabelKeys),
    ProcCmdSetRoutine(TalkKeyCheck),
    ProcCmdLabel(kMainLabelHalted),
    ProcCmdHalt(),
    ProcCmdLabel(kMainLabelFinished),
    ProcCmdSleep(6),
    ProcCmdLabel(kMainLabelClose),
    ProcCmdCall(EndTalkBox),
    ProcCmdSleep(10),
    ProcCmdEnd(),
};

const ProcCommand kTalkBoxScript[] = {
    ProcCmdName("TalkBox"),
    ProcCmdSetRoutine(TalkBoxGrowStep),
    ProcCmdCall(BeginTalkBoxShrink),
    ProcCmdSetRoutine(TalkBoxShrinkStep),
    ProcCmdEnd(),
};

const ProcCommand kTalkTextStarterScript[] = {
    ProcCmdName("TalkTextStarter"),
    ProcCmdSleep(6),
    ProcCmdCall(StartTalkText),
    ProcCmdEnd(),
};

const ProcCommand kTalkTextScript[] = {
    ProcCmdName("TalkText"),
    ProcCmdYield(),
    ProcCmdCall(InitTalkText),
    ProcCmdLabel(kTextLabelTyping),
    ProcCmdSetRoutine(TalkTextStep),
    ProcCmdGoto(2),
    ProcCmdLabel(kTextLabelWaitLock),
    ProcCmdSetRoutine(TalkWaitLock),
    ProcCmdLabel(kTextLabelScrollLine),
    ProcCmdSetRoutine(TalkScrollLineStep),
    ProcCmdGoto(kTextLabelTyping),
    ProcCmdLabel(kTextLabelScrollPage),
    ProcCmdSetRoutine(TalkScrollLineStep),
    ProcCmdCall(TalkNextScrollLine),
    ProcCmdGoto(kTextLabelTyping),
    ProcCmdLabel(kTextLabelResize),
    ProcCmdSetRoutine(TalkResizeStep),
    ProcCmdGoto(kTextLabelTyping),
    ProcCmdLabel(2),
    ProcCmdCall(EndTalkText),
    ProcCmdEnd(),
};

const ProcCommand kTalkLockScript[] = {
    ProcCmdName("TalkLock"),
    ProcCmdHalt(),
    ProcCmdEnd(),
};

void StartTalk(int x, int y, int messageId, Proc* parent) {
  gTalk.textGiven = 0;
  StartTalkMain(x, y, messageId, parent);
}

void StartTalkOnText(int x, int y, const char* text, Proc* parent) {
  const size_t length = strnlen(text, kTalkTextBytes);
  if (length > kExpandedMessageBytes) {
    LogWarning("StartTalkOnText: the text is cut to %d bytes", kExpandedMessageBytes);
  }
  std::memset(gTalk.text, 0, sizeof gTalk.text);
  std::memcpy(gTalk.text, text, std::min(length, static_cast<size_t>(kExpandedMessageBytes)));
  gTalk.textGiven = 1;
  StartTalkMain(x, y, 0, parent);
}

void SetTalkFlags(int flags) { gTalkFlags = static_cast<uint16_t>(flags); }

void EndTalk() {
  EndProcsOfScript(kTalkMainScript);
  EndProcsOfScript(kTalkLockScript);
  EndProcsOfScript(kTalkBoxScript);
  EndProcsOfScript(kTalkTextScript);
  EndProcsOfScript(kTalkTextStarterScript);
}

bool IsTalkRunning() { return TalkMain() != nullptr; }
bool IsTalkLocked() { return ProcFindByScript(kTalkLockScript) != nullptr; }

void MeasureTalkText(const char* text, int* width, int* height) {
  MeasureBounded(ReaderFor(text, EndOfBufferHolding(text)), width, height);
}

int MeasureTalkLineWidth(const char* text) {
  return LineWidthBounded(ReaderFor(text, EndOfBufferHolding(text)));
}

void DrawTalkBox(int x, int y, int width, int height) {
  const int h = std::clamp(height, 16, kTalkMaxHeight);
  const int rows = (h + 15) / 16;
  const int g = (std::clamp(width, 32, kTalkMaxWidth) + 7) / 8;
  const int columns = g + 1;

  if (IsPlain()) {
    const int lines = gTalkFlags >> 8;
    for (int line = 0; line < lines; ++line) {
      for (int c = 0; c < (width + 31) / 32; ++c) {
        QueueTalkPiece(kPiece32x16, x + 32 * c, y + 16 * line, 64 * line + 4 * c);
      }
    }
    return;
  }

  for (int row = rows; row >= 0; --row) {
    const int py = y - 16 + std::min(h, 16 * (row + 1));
    int c = 0;
    for (; c + 4 <= columns; c += 4) QueueTalkPiece(kPiece32x16, x + 8 * c, py, 64 * row + c);
    if (c + 2 <= columns) {
      QueueTalkPiece(kPiece16x16, x + 8 * c, py, 64 * row + c);
      c += 2;
    }
    if (c < columns) QueueTalkPiece(kPiece8x16, x + 8 * c, py, 64 * row + c);
  }

  int j = 0;
  for (; j + 2 <= columns; j += 2) {
    QueueTalkPiece(kPiece16x8, x + 8 * j, y - 8, (j + 6) % 10 == 0 ? kTileTopEdgeMark : kBoxTileTopEdge);
    QueueTalkPiece(kPiece16x8, x + 8 * j, y + h, j % 8 == 2 ? kTileBottomEdgeMark : kBoxTileBottomEdge);
  }
  if (j < columns) {
    QueueTalkPiece(kPiece8x8, x + 8 * j, y - 8, kBoxTileTopEdge);
    QueueTalkPiece(kPiece8x8, x + 8 * j, y + h, kBoxTileBottomEdge);
  }

  const int right = x + 8 * columns;
  for (int row = rows; row >= 0; --row) {
    const int py = y - 16 + std::min(h, 16 * (row + 1));
    const bool alt = IsAltStyle();
    QueueTalkPiece(kPiece8x16, x - 8, py, alt ? kBoxTileLeftEdge + 32 * (row & 1) : kBoxTileLeftEdge);
    QueueTalkPiece(kPiece8x16, right, py, alt && row == h / 32 ? kTileAltRightEdgeMark : kBoxTileRightEdge);
  }

  QueueTalkPiece(kPiece8x8, x - 8, y - 8, kBoxTileTopLeft);
  QueueTalkPiece(kPiece8x8, right, y - 8, kBoxTileTopRight);
  QueueTalkPiece(kPiece8x8, x - 8, y + h, kBoxTileBottomLeft);
  QueueTalkPiece(kPiece8x8, right, y + h, kBoxTileBottomRight);
}
