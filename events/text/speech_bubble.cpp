#include "events/text/speech_bubble.h"

#include <algorithm>
#include <cstring>

#include "engine/core/callback_procs.h"
#include "engine/core/interrupts.h"
#include "engine/core/key_state.h"
#include "engine/core/play_state.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_layers.h"
#include "engine/graphics/copy.h"
#include "engine/text/font.h"
#include "engine/text/line.h"
#include "engine/text/messages.h"
#include "engine/ui/common.h"
#include "engine/ui/window.h"
#include "events/event_interpreter.h"
#include "events/event_presentation.h"
#include "events/text/dialogue_box.h"
#include "events/text/dialogue_draw.h"
#include "events/text/dialogue_text.h"
#include "events/text/face_slots.h"
#include "flow/game_options.h"
#include "port/core/io_registers.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "rules/chapter_data.h"

BubbleState gBubble;

namespace {

constexpr uint32_t kDefaultTextVram = ObjTileAddress(0x180);
constexpr int kDefaultPalette = 21;
constexpr uint32_t kNameVram = ObjTileAddress(0x3C0);
constexpr int kNamePalette = 18;
constexpr uint32_t kPlatePaletteRom = 0x087BC630;  // into sprite palette 1
constexpr uint32_t kPlateGraphicsRom = 0x087BC580;
constexpr uint32_t kPlateVram = ObjTileAddress(0x3C8);
constexpr int kNamePlateCenterWidth = 48;
constexpr int kNameColumns = 8;
constexpr int kTileMask = 0x3FF;

constexpr int kTextColor = 11;
constexpr int kTextColorAlt = 12;
constexpr int kTypingSound = 110;
constexpr int kTextSpeedSilentOption = 1;
constexpr int kFastPerStep = 127;
constexpr int kHighTileOffset = 1024;
constexpr int kTalkerBlinkKind = 3;
constexpr int kListenerBlinkKind = 1;

constexpr uint8_t kEscapeName = 0x23;
constexpr uint8_t kEscapeColorToggle = 0x21;

// Frames of the pause codes 0x04..0x07. Kept: the last pause is 128 frames
// here, twice the other engines'.
constexpr int16_t kPauseFrames[] = {8, 16, 32, 128};

// Choice option messages.
constexpr uint32_t kChoiceMessages[2][2] = {{0x825, 0x826}, {0x829, 0x82A}};

// Tail kinds: box right of the anchor, left of it, and the alternative.
constexpr int kTailRight = 2;
constexpr int kTailLeft = 3;
constexpr int kTailAlt = 5;
constexpr int kPlateClearedTiles = 7;

// Labels of BubbleMainProc.
constexpr int kBubbleLabelClose = 0;
constexpr int kLabelFadeStart = 1;
constexpr int kLabelFadeIn = 2;
constexpr int kLabelText = 3;
constexpr int kLabelHalt = 4;
constexpr int kBubbleLabelEnd = 5;
// Labels of BubbleTextProc.
constexpr int kLabelType = 0;
constexpr int kLabelScroll = 1;
constexpr int kLabelClearLines = 2;

// The name plate: six 32 x 8 pieces of the plate graphics (three across,
// two down) and two 32 x 16 pieces of the name's text line.
constexpr uint16_t kSize32x8 = 0x4000;   // attribute 1, wide shape
constexpr uint16_t kSize32x16 = 0x8000;  // attribute 1, wide shape
constexpr uint16_t kPlateFrameShape[] = {
    6,  kSpriteShapeWide | 0, kSize32x8 | 0,  0,  kSpriteShapeWide | 0, kSize32x8 | 32,
    4,  kSpriteShapeWide | 0, kSize32x8 | 64, 8,  kSpriteShapeWide | 8, kSize32x8 | 0,
    32, kSpriteShapeWide | 8, kSize32x8 | 32, 36, kSpriteShapeWide | 8, kSize32x8 | 64,
    40,
};
constexpr uint16_t kPlateNameShape[] = {
    2, kSpriteShapeWide | 0, kSize32x16 | 0, 0, kSpriteShapeWide | 0, kSize32x16 | 32, 4,
};
constexpr int kPlateX = -16;
constexpr int kPlateY = -24;
constexpr int kPlateNameX = -8;
constexpr int kPlateNameY = -20;
constexpr uint16_t kPlateFrameAttribute = 0x13C8;
constexpr uint16_t kPlateNameAttribute = 0x23C0;
constexpr int kPlateSpriteLayer = 0;
constexpr int kTextSpriteLayer = 2;

constexpr int kBubbleLastLine = 160;
constexpr int kBlendStartLead = 32;
constexpr int kBlendEndLag = 4;
constexpr int kNamePlateRows = 28;  // four rows up, modulo 32

BubbleMainProc* MainOf(Proc* proc) { return ProcUserArea<BubbleMainProc>(proc); }

int BubbleLayer() { return static_cast<int>(gBubble.flags >> kBubbleLayerShift & 3); }
int ShownRows(const BubbleMainProc* b) { return b->height / 2; }
int LineCount(const BubbleMainProc* b) { return b->height / 2 + 1; }

Proc* FindBubble() { return ProcFindByScript(kBubbleMainScript); }
Proc* FindBubbleText() { return ProcFindByScript(kBubbleTextScript); }

// Compressed ROM data into video RAM, when both ends fit.
void DecompressRomToVram(uint32_t source, uint32_t destination, const char* what) {
  if (!IsRomRange(source, 4)) {
    LogWarning("speech bubble: %s at 0x%08X lies outside the ROM", what, source);
    return;
  }
  const uint32_t size = CompressedDataSize(ConsoleAddress<const void>(source));
  if (!VramSpanFits(ConsoleAddress<const void>(destination), size)) {
    LogWarning("speech bubble: %s (%u bytes) does not fit video RAM at 0x%08X", what, size, destination);
    return;
  }
  Decompress(ConsoleAddress<const void>(source), ConsoleAddress<void>(destination));
}

void LoadRomPalette(uint32_t source, int palette) {
  LoadPaletteData(ConsoleAddress<const void>(source), palette * kPaletteBytes, kPaletteBytes);
}

// The bubble keeps its own copy: the choice's option texts are decoded into
// the shared buffer the message came from.
void CopyBubbleText(const char* text) {
  const size_t length = strnlen(text, kDecodedMessageBytes - 1);
  if (length == kDecodedMessageBytes - 1 && text[length] != 0) {
    LogWarning("speech bubble: the text has no end within %d bytes; it is cut there",
               kDecodedMessageBytes - 1);
  }
  std::memcpy(gBubble.text, text, length);
  gBubble.text[length] = 0;
}

// Escapes take two bytes, but never the text's end.
const char* SkipEscape(const char* text) { return text[1] == 0 ? text + 1 : text + 2; }

int GlyphWidthOf(const char* text) {
  int width = 0;
  DecodeGlyph(text, &width);
  return width;
}

void ForEachLine(const BubbleMainProc* b, void (*action)(TextLine* line)) {
  SelectFont(&gBubble.font);
  for (int i = 0; i < LineCount(b); ++i) action(&gBubble.lines[i]);
  SelectFont(nullptr);
}

void ClearLine(TextLine* line) {
  if (line->width != 0) FillTextLine(line, 0);
}

// The width of the line the text goes on next and its y offset from the
// text's origin; both place the key arrow.
void MeasureBubbleLine(BubbleMainProc* b) {
  SelectFont(&gBubble.font);
  int width = 0;
  int y = kTextLineHeight * b->currentLine;
  for (const char* p = b->text;;) {
    const uint8_t c = static_cast<uint8_t>(*p);
    if (c == kCodeEnd || c == kCodeWaitKey || c == 0x18 || c == 0x19) break;
    if (c == kCodeNewline) {
      y += kTextLineHeight;
      width = 0;
      ++p;
    } else if (c == kCodeNewPage || (c >= 0x04 && c <= 0x07) || c == 0x16 || c == 0x17) {
      ++p;
    } else if (c == kCodeEscape) {
      p = SkipEscape(p);
    } else {
      width += GlyphWidthOf(p);
      ++p;
    }
  }
  SelectFont(nullptr);
  b->nextWidth = static_cast<int16_t>(width);
  b->nextYOffset = static_cast<int16_t>(y);
}

// The speaker's name after the name escape, up to a line break; false when
// the text ends first.
bool ReadBubbleName(BubbleMainProc* b) {
  const char* start = b->text + 2;
  const char* end = start;
  while (*end != 0 && *end != kCodeNewline) ++end;
  if (*end == 0) {
    LogWarning("speech bubble: the name reaches no line break before the text ends; no plate");
    return false;
  }
  size_t length = static_cast<size_t>(end - start);
  if (length >= sizeof(gBubble.name)) {
    LogWarning("speech bubble: a name of %zu bytes is cut to %zu", length, sizeof(gBubble.name) - 1);
    length = sizeof(gBubble.name) - 1;
  }
  std::memcpy(gBubble.name, start, length);
  gBubble.name[length] = 0;
  b->text = end;
  return true;
}

void ShowNamePlate() {
  gBubble.flags |= kBubbleNamePlate;
  InitSpriteFont(&gBubble.nameFont, kNameVram, kNamePalette);
  SelectGlyphSet(1);
  InitTextLine(&gBubble.nameLine, kNameColumns);
  ClearTextLine(&gBubble.nameLine);
  DrawTextInRoom(&gBubble.nameLine, 0, kNamePlateCenterWidth, 0, gBubble.name);
  SelectFont(nullptr);
  LoadRomPalette(kFontPaletteRom, 16 + 2);
  LoadRomPalette(kPlatePaletteRom, 16 + 1);
  DecompressRomToVram(kPlateGraphicsRom, kPlateVram, "the name plate");
}

void ClearBoxRows(const BubbleMainProc* b) {
  uint16_t* map = BgMapBuffer(BubbleLayer());
  for (int row = b->y - 1; row < b->y + b->height + 1; ++row) {
    if (row < 0 || row >= 32) continue;
    std::memset(map + 32 * row, 0, 32 * sizeof(uint16_t));
  }
  RequestBgMapUpload(0xF);
}

void FaceSlotNotTalking(int slot) {
  if (gFaceSlots[slot]) SetFaceSlotDisplayBits(slot, GetFaceSlotDisplayBits(slot) & ~kFaceTalking);
}

// The text step sets both slots' blink kinds on every step; empty slots are
// passed over rather than warned about each frame.
void SetBlinkKindIfFace(int slot, int kind) {
  Proc* face = gFaceSlots[slot];
  if (face && FaceOf(face)->blink) SetFaceSlotBlinkKind(slot, kind);
}

Proc* FirstFace() {
  for (Proc& proc : gProcPool) {
    if (ProcIsLive(&proc) && (proc.scriptStart == kFaceScript || proc.scriptStart == kFaceNoAnimScript))
      return &proc;
  }
  return nullptr;
}

void DrawBubbleTextSprites(Proc* main) {
  const BubbleMainProc* b = MainOf(main);
  const int layer = BubbleLayer();
  const int ox = 8 * b->x - GetBgScrollWord(layer);
  const int oy = 8 * b->y - GetBgScrollY(layer);
  if (gBubble.flags & kBubbleNamePlate) {
    QueueSprite(kPlateSpriteLayer, ox + kPlateX, oy + kPlateY, kPlateFrameShape, kPlateFrameAttribute);
    QueueSprite(kPlateSpriteLayer, ox + kPlateNameX, oy + kPlateNameY, kPlateNameShape, kPlateNameAttribute);
  }
  // The narrow pieces at a row's end take the high-tile offset too: the
  // row's tiles all lie there.
  const int base = b->attributeBase + ((gBubble.flags & kBubbleHighTiles) ? kHighTileOffset : 0);
  const int groups = b->width / 4;
  const uint16_t* wide = SpritePieceList(kPiece32x16, kFlipNone);
  const uint16_t* narrow = SpritePieceList(kPiece8x16, kFlipNone);
  for (int i = 0; i < ShownRows(b); ++i) {
    const int rowBase = base + 64 * i;
    for (int j = 0; j < groups; ++j) {
      QueueSprite(kTextSpriteLayer, ox + 32 * j, oy + 16 * i, wide, rowBase + 4 * j);
    }
    for (int k = 0; k < b->width % 4; ++k) {
      QueueSprite(kTextSpriteLayer, ox + 32 * groups + 8 * k, oy + 16 * i, narrow, rowBase + 4 * groups + k);
    }
  }
}

// ---- BubbleMainProc ----

void InitBubble(Proc* proc) {
  BubbleMainProc* b = MainOf(proc);
  b->started = 1;
  b->countdown = 0;
  b->countdownSpare = 0;
  const int speedOverride = static_cast<int>(gBubble.flags >> kBubbleSpeedShift & 7);
  b->speed = static_cast<int8_t>(speedOverride ? speedOverride - 1 : GetTextSpeedFrames());
  b->perStep = static_cast<int8_t>(b->speed == 0 ? kFastPerStep : 1);
  b->currentLine = 0;
  b->colorToggle = 0;

  if (static_cast<uint8_t>(b->text[0]) == kCodeEscape && static_cast<uint8_t>(b->text[1]) == kEscapeName &&
      ReadBubbleName(b)) {
    ShowNamePlate();
  }
  // The frame wholly on the screen: the text's lines break inside it.
  const int room = BubbleRoomTiles(b->x, gBubble.flags);
  if (b->width < 0 || b->height < 0) {
    int width = 0;
    int height = 0;
    MeasureBubbleText(b->text, &width, &height, 8 * room);
    b->width = static_cast<int8_t>((width + 7) / 8);
    b->height = static_cast<int8_t>(height / 8 > kBubbleMaxRows ? kBubbleMaxRows + 1 : height / 8);
  }
  if (b->width > room) {
    LogWarning("speech bubble: %d tiles wide; the box takes %d", b->width, room);
    b->width = static_cast<int8_t>(room);
  }
  if (b->height > kBubbleMaxRows) {
    LogWarning("speech bubble: %d rows high; the box takes %d", b->height, kBubbleMaxRows);
    b->height = kBubbleMaxRows;
  }

  const int layer = BubbleLayer();
  if (!(gBubble.flags & kBubbleNoBox)) {
    const bool left = gBubble.flags & kBubbleBoxLeft;
    const int frameLeft = left ? b->x - b->width - 2 : b->x + 1;
    const int frameTop = b->y - b->height - 1;
    DrawWindowFrameTiles(layer, frameLeft, frameTop, b->width + 2, b->height + 2);
    if (!(gBubble.flags & kBubbleNoTail)) {
      const int kind = (gBubble.flags & kBubbleTailAlt) ? kTailAlt : left ? kTailLeft : kTailRight;
      DrawSpeechTail(layer, left ? b->x - 1 : b->x, b->y - 2, kind);
    }
    if ((gBubble.flags & kBubbleNamePlate) && frameTop >= 0 && frameTop < 32) {
      uint16_t* row = BgMapBuffer(layer) + 32 * frameTop;
      for (int k = 0; k < kPlateClearedTiles; ++k) {
        if (frameLeft + k >= 0 && frameLeft + k < 32) row[frameLeft + k] = 0;
      }
    }
    RequestBgMapUpload(0xF);
    b->x = static_cast<int16_t>(left ? b->x - b->width - 1 : b->x + 2);
    b->y = static_cast<int16_t>(b->y - b->height);
  }

  StartFrameCallback(DrawBubbleTextSprites, proc);
  SelectFont(&gBubble.font);
  for (int i = 0; i < LineCount(b); ++i) {
    InitFullWidthTextLine(&gBubble.lines[i]);
    SetTextColor(&gBubble.lines[i], kTextColor);
    ClearLine(&gBubble.lines[i]);
  }
  SelectFont(nullptr);

  SetBgScroll(layer, 0, 0);
  if (gBubble.flags & kBubbleNoBox) {
    b->fadeLevel = kBubbleFadeSteps;
    ProcGotoLabel(proc, kLabelText);
    return;
  }
  const int start = (b->y + ((gBubble.flags & kBubbleNamePlate) ? kNamePlateRows : 0) - 1) & 31;
  const int end = (b->y + b->height + 1) & 31;
  gBubble.flags = (gBubble.flags & ~0x3FFu) | static_cast<uint32_t>(start) |
                  static_cast<uint32_t>(end) << kBubbleBlendEndShift;
  gBubble.blendControl = BubbleBlendControl(layer);
  if (gBubble.flags & kBubbleNoFadeIn) {
    gBubble.blendWeights = kBubbleWeightsShown;
    b->fadeLevel = kBubbleFadeSteps;
    ProcGotoLabel(proc, kLabelText);
  } else {
    gBubble.blendWeights = kBubbleWeightsHidden;
  }
  if (!(gBubble.flags & kBubbleNoHBlank)) SetHBlankHookB(BubbleHBlank);
}

void BubbleFadeStart(Proc* proc) { MainOf(proc)->fadeLevel = 0; }

void BubbleFadeInStep(Proc* proc) {
  BubbleMainProc* b = MainOf(proc);
  if (b->fadeLevel < kBubbleFadeSteps) ++b->fadeLevel;
  gBubble.blendWeights = BubbleFadeWeights(b->fadeLevel);
  if (b->fadeLevel >= kBubbleFadeSteps) ProcStopRoutine(proc);
}

void BeginBubbleText(Proc* proc) {
  BubbleMainProc* b = MainOf(proc);
  ForEachLine(b, ClearLine);
  b->currentLine = 0;
  b->arrowBrokeLine = 0;
  b->choiceLineReady = 0;
  MeasureBubbleLine(b);
  ProcTerminate(FindBubbleText());
  ProcSpawn(kBubbleTextScript, proc);
}

void BubbleSkipCheck(Proc* proc) {
  if (!(gKeyState->newPresses & kSkipKeys) || (gBubble.flags & kBubbleNoSkip)) return;
  SetEventSkipFlag();
  ProcTerminate(FindBubbleText());
  ProcGotoLabel(proc, kBubbleLabelClose);
}

void CloseBubble(Proc* proc) {
  BubbleMainProc* b = MainOf(proc);
  ForEachLine(b, ClearLine);
  FaceSlotNotTalking(0);
  ProcTerminate(FindBubbleText());
  if (gBubble.flags & kBubbleNoBox) {
    ProcGotoLabel(proc, kBubbleLabelEnd);
    return;
  }
  b->fadeLevel = kBubbleFadeSteps;
  if (gBubble.flags & kBubbleFadeFaceOut) {
    if (Proc* face = FirstFace()) FadeOutFace(face);
  }
}

void BubbleFadeOutStep(Proc* proc) {
  BubbleMainProc* b = MainOf(proc);
  if (b->fadeLevel > 0) --b->fadeLevel;
  gBubble.blendWeights = BubbleFadeWeights(b->fadeLevel);
  if (b->fadeLevel == 0) {
    gBubble.flags &= ~kBubbleNamePlate;
    ProcStopRoutine(proc);
  }
}

void ClearBubbleBox(Proc* proc) { ClearBoxRows(MainOf(proc)); }

void EndBubbleCleanup(Proc* proc) {
  const BubbleMainProc* b = MainOf(proc);
  FaceSlotNotTalking(0);
  // A box that was never drawn leaves the layer's rows alone.
  if (b->started && !(gBubble.flags & kBubbleNoBox)) ClearBoxRows(b);
  RequestBgMapUpload(0xF);
  SetHBlankHookB(nullptr);
}

// ---- BubbleTextProc ----

enum class StepEnd { kGoOn, kStop, kStopQuiet };

// True when `width` pixels more would end the current line past the box,
// after words already on it.
bool LineIsFull(const BubbleMainProc* b, int width) {
  const int cursor = TextCursorX(&gBubble.lines[b->currentLine]);
  return cursor > 0 && cursor + width > 8 * b->width;
}

// What follows goes on the next line, scrolling from the last row.
StepEnd StepToNextLine(Proc* proc, BubbleMainProc* b) {
  if (b->currentLine + 1 < ShownRows(b)) {
    ++b->currentLine;
    return StepEnd::kGoOn;
  }
  b->scrollCount = 1;
  ProcGotoLabel(proc, kLabelScroll);
  return StepEnd::kStop;
}

StepEnd BubbleTextCode(Proc* proc, BubbleMainProc* b, int talker) {
  Proc* main = proc->parent;
  const uint8_t c = static_cast<uint8_t>(*b->text);
  switch (c) {
    case kCodeEnd:
      if (gBubble.flags & kBubbleHaltAtEnd) {
        gBubble.flags &= ~kBubbleHaltAtEnd;
        ProcGotoLabel(main, kLabelHalt);
      } else {
        ProcGotoLabel(main, kBubbleLabelClose);
      }
      ProcTerminate(proc);
      return StepEnd::kStopQuiet;
    case kCodeNewline: ++b->text; return StepToNextLine(proc, b);
    case kCodeNewPage:
      ++b->text;
      if (*b->text == kCodeNewline) ++b->text;
      if (gBubble.flags & kBubbleClearPage) {
        ProcGotoLabel(proc, kLabelClearLines);
      } else {
        b->scrollCount = static_cast<uint8_t>(b->currentLine + 1);
        ProcGotoLabel(proc, kLabelScroll);
      }
      return StepEnd::kStop;
    case kCodeWaitKey: {
      // The arrow stays wholly inside the box, after the line's last
      // letter: on a line too full for it, it starts the next line (the
      // measure counts that line), after a scroll when it must; the wait is
      // read again there.
      if (LineIsFull(b, kDialogueKeyArrowRoom)) {
        b->arrowBrokeLine = 1;
        return StepToNextLine(proc, b);
      }
      ++b->text;
      // The line the arrow started is the one a new line right after the
      // wait would start: that code is read with the wait, leaving no empty
      // line.
      if (b->arrowBrokeLine && *b->text == kCodeNewline) ++b->text;
      b->arrowBrokeLine = 0;
      // After the words typed on the line: the same place as the measured
      // width of an unbroken line, and the right one on a broken line.
      const int x = TextCursorX(&gBubble.lines[b->currentLine]) + 8 * b->x + 4;
      const int y = kTextLineHeight * b->currentLine + 8 * b->y + 8;
      if (gBubble.flags & kBubbleHighTiles) {
        StartDialogueWaitKeyAt(proc, x, y, kHighTileOffset);
      } else {
        StartDialogueWaitKey(proc, x, y);
      }
      MeasureBubbleLine(b);
      return StepEnd::kStopQuiet;
    }
    case 0x04:
    case 0x05:
    case 0x06:
    case 0x07:
      ++b->text;
      b->countdown = kPauseFrames[c - 0x04];
      return StepEnd::kStop;
    case kCodeToggleMouth:
    case kCodeToggleSmile:
      ++b->text;
      if (gFaceSlots[talker]) {
        const uint32_t bits = GetFaceSlotDisplayBits(talker);
        SetFaceSlotDisplayBits(talker, c == kCodeToggleSmile ? bits | kFaceSmile : bits & ~kFaceSmile);
      }
      return StepEnd::kGoOn;
    case 0x18:
    case 0x19: {
      // The options take the next line the box shows: from the last row,
      // the lines scroll one up first and the choice is read again on the
      // emptied row, never on the hidden line below it. The game's bubbles
      // are two rows high (events, the class change) or measured, which
      // counts the options' row, so a question keeps a row beside its
      // options; only a caller's own one-row bubble would scroll it away.
      if (!b->choiceLineReady) {
        if (b->currentLine + 1 >= ShownRows(b)) {
          b->choiceLineReady = 1;
          b->scrollCount = 1;
          ProcGotoLabel(proc, kLabelScroll);
          return StepEnd::kStop;
        }
        ++b->currentLine;
      }
      b->choiceLineReady = 0;
      const uint32_t* def = kChoiceMessages[(gBubble.flags & kBubbleAltChoice) ? 1 : 0];
      StartBubbleChoice(def, &gBubble.lines[b->currentLine], 8 * b->x, 8 * (b->y + 2 * b->currentLine),
                        kTextColor, c == 0x18 ? 1 : 2, proc);
      ++b->text;
      return StepEnd::kStop;
    }
    case kCodeEscape:
      if (static_cast<uint8_t>(b->text[1]) == kEscapeColorToggle) b->colorToggle ^= 1;
      b->text = SkipEscape(b->text);
      return StepEnd::kGoOn;
    default: {
      // A letter that would end past the box starts the next line: the
      // line breaks after its last whole letter and loses none.
      if (LineIsFull(b, GlyphWidthOf(b->text))) return StepToNextLine(proc, b);
      TextLine* line = &gBubble.lines[b->currentLine];
      SetTextColor(line, b->colorToggle ? kTextColorAlt : kTextColor);
      b->text = DrawTwoByteGlyph(line, b->text);
      const int speedOption = static_cast<int>(GetGameOption(OptionField::kTextSpeed));
      if (speedOption != kTextSpeedSilentOption && !(gBubble.flags & kBubbleSilent)) {
        PlayInterfaceSound(kTypingSound);
      }
      return StepEnd::kGoOn;
    }
  }
}

void BubbleTextStep(Proc* proc) {
  BubbleMainProc* b = MainOf(proc->parent);
  int perStep;
  if ((gKeyState->newPresses & kFastForwardKeys) && !(gBubble.flags & kBubbleNoFastForward)) {
    perStep = kFastPerStep;
  } else {
    if (--b->countdown > 0) return;
    b->countdown = b->speed;
    perStep = b->perStep;
  }
  const int talker = BubbleTalkerSlotByte() == 1 ? 1 : 0;
  SetBlinkKindIfFace(talker, kTalkerBlinkKind);
  SetBlinkKindIfFace(1 - talker, kListenerBlinkKind);

  StepEnd end = StepEnd::kGoOn;
  SelectFont(&gBubble.font);
  for (int n = 0; n < perStep && end == StepEnd::kGoOn; ++n) end = BubbleTextCode(proc, b, talker);
  SelectFont(nullptr);

  if (gFaceSlots[talker]) {
    const uint32_t bits = GetFaceSlotDisplayBits(talker);
    SetFaceSlotDisplayBits(talker, end == StepEnd::kStopQuiet ? bits & ~kFaceTalking : bits | kFaceTalking);
  }
}

// One pixel row up through every line, as one strip per tile column.
void ShiftLinesUp(const BubbleMainProc* b) {
  const int lines = LineCount(b);
  for (int column = 0; column < 32; ++column) {
    uint32_t* previous = nullptr;
    for (int i = 0; i < lines; ++i) {
      const TextLine& line = gBubble.lines[i];
      if (line.width == 0) continue;
      for (int half = 0; half < 2; ++half) {
        const uint32_t address = gBubble.font.vramBase +
                                 static_cast<uint32_t>(kSpriteColumnBytes * (line.firstColumn + column)) +
                                 static_cast<uint32_t>(half * kSpriteTileRowBytes);
        uint32_t* tile = ConsoleAddress<uint32_t>(address);
        if (!VramSpanFits(tile, kSpriteColumnBytes)) continue;
        for (int row = 0; row < 8; ++row) {
          if (previous) *previous = tile[row];
          previous = &tile[row];
        }
      }
    }
    if (previous) *previous = 0;
  }
}

void BubbleScrollBegin(Proc* proc) { MainOf(proc->parent)->scrollFrame = 0; }

void BubbleScrollStep(Proc* proc) {
  BubbleMainProc* b = MainOf(proc->parent);
  ShiftLinesUp(b);
  if (++b->scrollFrame < kTextLineHeight * b->scrollCount) return;
  for (int i = 0; i < LineCount(b); ++i) gBubble.lines[i].cursorX = 0;
  b->currentLine = static_cast<int8_t>(b->currentLine + 1 - b->scrollCount);
  if (b->currentLine < 0) b->currentLine = 0;
  MeasureBubbleLine(b);
  ProcStopRoutine(proc);
}

void ClearBubbleLines(Proc* proc) {
  BubbleMainProc* b = MainOf(proc->parent);
  ForEachLine(b, ClearLine);
  b->currentLine = 0;
  MeasureBubbleLine(b);
}

// ---- BubbleChoiceProc ----

struct BubbleChoiceProc {
  int16_t option;
  int16_t x;
  int16_t y;
  int16_t optionX[2];  // each option's x from the line's start
};

void BubbleChoiceStep(Proc* proc) {
  BubbleChoiceProc* choice = ProcUserArea<BubbleChoiceProc>(proc);
  const uint16_t pressed = gKeyState->newPresses;
  if (pressed & kKeyB) {
    PlayInterfaceSound(kSoundCancel);
    SetDialogueChoice(0);
    ProcStopRoutine(proc);
    return;
  }
  if (pressed & kKeyA) {
    PlayInterfaceSound(kSoundConfirm);
    SetDialogueChoice(choice->option);
    ProcStopRoutine(proc);
    return;
  }
  if ((pressed & kKeyLeft) && choice->option == 2) {
    PlayInterfaceSound(kSoundTargetChange);
    choice->option = 1;
  }
  if ((pressed & kKeyRight) && choice->option == 1) {
    PlayInterfaceSound(kSoundTargetChange);
    choice->option = 2;
  }
  DrawPointingHand(choice->x + choice->optionX[choice->option - 1] - kPointingHandClearance, choice->y);
}

Proc* StartBubble(int x, int y, int width, int height, const char* text, uint32_t vram, int palette,
                  Proc* parent) {
  if (Proc* running = FindBubble()) {
    BubbleMainProc* b = MainOf(running);
    CopyBubbleText(text);
    b->text = gBubble.text;
    if (b->started) ProcGotoLabel(running, b->fadeLevel >= kBubbleFadeSteps ? kLabelText : kLabelFadeIn);
    return running;
  }
  gBubble.flags = (gBubble.flags & 0x3FF) | 1u << kBubbleLayerShift;
  ClearDialogueFlags();
  CopyBubbleText(text);
  Proc* proc = ProcSpawnBlockingOrTree3(kBubbleMainScript, parent);
  BubbleMainProc* b = MainOf(proc);
  *b = {};
  b->text = gBubble.text;
  b->x = static_cast<int16_t>(x);
  b->y = static_cast<int16_t>(y);
  b->width = static_cast<int8_t>(width < 0 ? -1 : width > 127 ? 127 : width);
  b->height = static_cast<int8_t>(height < 0 ? -1 : height > 127 ? 127 : height);
  b->vram = vram ? vram : kDefaultTextVram;
  const int objPalette = palette < 0 ? kDefaultPalette : (palette & 0xF) | 0x10;
  InitSpriteFont(&gBubble.font, b->vram, objPalette);
  // The bubble measures and types with the second glyph set, as the other
  // sprite-text engines do.
  SelectGlyphSet(1);
  SelectFont(nullptr);
  LoadRomPalette(kTalkTextPaletteRom, gBubble.font.paletteIndex);
  b->attributeBase = static_cast<uint16_t>((objPalette & 0xF) << 12 | (b->vram / 32 & kTileMask));
  return proc;
}

}  // namespace

const ProcCommand kBubbleMainScript[] = {
    ProcCmdName("BubbleMainProc"),
    ProcCmdSetOnEnd(EndBubbleCleanup),
    ProcCmdYield(),
    ProcCmdCall(InitBubble),
    ProcCmdLabel(kLabelFadeStart),
    ProcCmdCall(BubbleFadeStart),
    ProcCmdLabel(kLabelFadeIn),
    ProcCmdSetRoutine(BubbleFadeInStep),
    ProcCmdLabel(kLabelText),
    ProcCmdCall(BeginBubbleText),
    ProcCmdSetRoutine(BubbleSkipCheck),
    ProcCmdLabel(kLabelHalt),
    ProcCmdHalt(),
    ProcCmdLabel(kBubbleLabelClose),
    ProcCmdCall(CloseBubble),
    ProcCmdSetRoutine(BubbleFadeOutStep),
    ProcCmdCall(ClearBubbleBox),
    ProcCmdYield(),
    ProcCmdLabel(kBubbleLabelEnd),
    ProcCmdEnd(),
};

const ProcCommand kBubbleTextScript[] = {
    ProcCmdName("BubbleTextProc"),
    ProcCmdLabel(kLabelType),
    ProcCmdSetRoutine(BubbleTextStep),
    ProcCmdLabel(kLabelScroll),
    ProcCmdCall(BubbleScrollBegin),
    ProcCmdSetRoutine(BubbleScrollStep),
    ProcCmdGoto(kLabelType),
    ProcCmdLabel(kLabelClearLines),
    ProcCmdCall(ClearBubbleLines),
    ProcCmdGoto(kLabelType),
    ProcCmdEnd(),
};

const ProcCommand kBubbleChoiceScript[] = {
    ProcCmdName("BubbleChoiceProc"),
    ProcCmdSleep(8),
    ProcCmdSetRoutine(BubbleChoiceStep),
    ProcCmdSleep(5),
    ProcCmdEnd(),
};

Proc* StartBubbleText(int x, int y, int width, int height, int messageId, uint32_t vram, int palette,
                      Proc* parent) {
  const char* text = GetMessageText(messageId);
  for (const char* p = text; *p != 0; ++p) {
    if (static_cast<uint8_t>(*p) != kCodeEscape) continue;
    if (static_cast<uint8_t>(p[1]) == kEscSharedString) {
      text = ExpandMessageCodes();
      break;
    }
    if (p[1] == 0) break;
    ++p;
  }
  return StartBubble(x, y, width, height, text, vram, palette, parent);
}

Proc* StartBubbleTextString(int x, int y, int width, int height, const char* text, uint32_t vram, int palette,
                            Proc* parent) {
  return StartBubble(x, y, width, height, text, vram, palette, parent);
}

void SetBubbleTextAttr(uint32_t attributes) { gBubble.flags = (gBubble.flags & 0x3FF) | attributes << 10; }

void EndBubbleText() { EndProcsOfScript(kBubbleMainScript); }

bool IsBubbleRunning() { return FindBubble() != nullptr; }

Proc* StartBubbleChoice(const uint32_t* def, TextLine* line, int x, int y, int color, int preselected,
                        Proc* parent) {
  // Each option stands past its hand's place, as the dialogue's do: the
  // first after the words already on the line (none on the bubble's fresh
  // line; the talk's choice shares its line), the second from the first's
  // end, each hand clear of both options' words.
  const auto first = static_cast<int16_t>(TextCursorX(line) + kDialogueChoiceHandRoom);
  DrawTextAt(line, first, color, GetMessageText(static_cast<int>(def[0])));
  const auto second = static_cast<int16_t>(TextCursorX(line) + kDialogueChoiceHandRoom);
  DrawTextAt(line, second, color, GetMessageText(static_cast<int>(def[1])));
  Proc* proc = ProcSpawnBlocking(kBubbleChoiceScript, parent);
  if (!proc) return nullptr;
  BubbleChoiceProc* choice = ProcUserArea<BubbleChoiceProc>(proc);
  choice->option = static_cast<int16_t>(preselected);
  choice->x = static_cast<int16_t>(x);
  choice->y = static_cast<int16_t>(y);
  choice->optionX[0] = first;
  choice->optionX[1] = second;
  return proc;
}

uint16_t BubbleBlendControl(int layer) { return static_cast<uint16_t>(((1 << layer) * 257 + 64) ^ 0x3F00); }

uint16_t BubbleFadeWeights(int level) {
  if (level >= kBubbleFadeSteps) return kBubbleWeightsShown;
  return static_cast<uint16_t>((0x1000 - 256 * level) | level);
}

int BubbleRoomTiles(int x, uint32_t flags) {
  int room = 30 - x;
  if (!(flags & kBubbleNoBox)) room = (flags & kBubbleBoxLeft) ? x - 2 : 30 - (x + 1) - 2;
  return std::clamp(room, 1, kBubbleMaxWidth);
}

void MeasureBubbleText(const char* text, int* width, int* height, int room) {
  SelectFont(&gBubble.font);
  SelectGlyphSet(1);
  int widest = 0;
  int lineWidth = 0;
  int tallest = 0;
  int pageHeight = 16;
  bool arrowBroke = false;
  // Words that fill the line leave what follows the next, as typing does.
  auto breakBefore = [&](int more) {
    if (lineWidth == 0 || lineWidth + more <= room) return false;
    if (lineWidth > widest) widest = lineWidth;
    lineWidth = 0;
    pageHeight += 16;
    return true;
  };
  for (const char* p = text;;) {
    const uint8_t c = static_cast<uint8_t>(*p);
    if (c == kCodeWaitKey && breakBefore(kDialogueKeyArrowRoom)) arrowBroke = true;
    if (c == kCodeNewline && arrowBroke) {
      // Read with the wait whose arrow started this line.
      arrowBroke = false;
      ++p;
      continue;
    }
    if (c != kCodeWaitKey) arrowBroke = false;
    if (c <= kCodeNewPage || c == 0x18 || c == 0x19 || c == kCodeWaitKey) {
      // Room for the key arrow after the line: it stands 4 pixels after
      // the words and is 8 wide, so 8 alone would put its last columns on
      // the frame.
      if (c == kCodeWaitKey) lineWidth += kDialogueKeyArrowRoom;
      if (lineWidth > widest) widest = lineWidth;
      lineWidth = 0;
    }
    if (c == 0x18 || c == 0x19) {
      // The options take the line the choice moves to.
      const uint32_t* def = kChoiceMessages[(gBubble.flags & kBubbleAltChoice) ? 1 : 0];
      lineWidth = MeasureDialogueChoiceWidth(def[0], def[1]);
    }
    if (c == kCodeNewline || c == 0x18 || c == 0x19) pageHeight += 16;
    if (c == kCodeEnd || c == kCodeNewPage) {
      if (pageHeight > tallest) tallest = pageHeight;
      pageHeight = 0;
    }
    if (c == kCodeEnd) break;
    if (c == kCodeEscape) {
      p = SkipEscape(p);
      continue;
    }
    if (c > 0x03 && !(c >= 0x04 && c <= 0x07) && c != 0x16 && c != 0x17 && c != 0x18 && c != 0x19) {
      const int glyph = GlyphWidthOf(p);
      breakBefore(glyph);
      lineWidth += glyph;
    }
    ++p;
  }
  SelectFont(nullptr);
  *width = widest;
  *height = tallest;
}

void BubbleHBlank() {
  int line = Reg16(kRegLineCounter) + 1;
  if (line > kBubbleLastLine) line = 0;
  const uint32_t flags = gBubble.flags;
  const int start = static_cast<int>(flags & kBubbleBlendStartMask);
  const int end = static_cast<int>(flags >> kBubbleBlendEndShift & kBubbleBlendStartMask);
  if (8 * start == line + kBlendStartLead) {
    Reg16(kRegBlendControl) = gBubble.blendControl;
    Reg16(kRegBlendAlpha) = gBubble.blendWeights;
  }
  if (line == 0 || line == 8 * end + kBlendEndLag) {
    Reg16(kRegBlendControl) = gDisplayRegisterShadow.blendControl;
    Reg8(kRegBlendAlpha) = gDisplayRegisterShadow.blendAlpha[0];
    Reg8(kRegBlendAlpha + 1) = gDisplayRegisterShadow.blendAlpha[1];
  }
}
