#include "mapplay/windows/help_box.h"

#include <cstddef>

#include "engine/core/interrupts.h"
#include "engine/core/play_state.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_layers.h"
#include "engine/text/line.h"
#include "engine/text/messages.h"
#include "engine/ui/common.h"
#include "port/core/io_registers.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "rules/mapview/map_camera.h"
#include "rules/mapview/map_layers.h"
#include "rules/mapview/map_screen_state.h"

const int16_t HelpBoxSlideTable[kHelpBoxSlideSteps] = {144, 145, 146, 148, 150, 153, 156};

const uint16_t HelpBoxColumnTiles[kHelpBoxMaxColumns] = {
    0x00, 0x04, 0x08, 0x0C, 0x10, 0x14, 0x18,  // the first text line
    0x44, 0x48, 0x4C, 0x50, 0x54, 0x58,        // the second, from its fifth column
};

const uint8_t HelpBandDarkenTable[kHelpBandLines] = {1, 2, 3, 4, 5, 6, 7, 7, 7, 7, 7,
                                                     7, 7, 7, 7, 7, 7, 7, 7, 7, 7};

namespace {

constexpr int kLastScrollX = kHelpBoxColumnPixels - 1;
// The second line's pixel 0 stands for pixel 192 of the text: its columns
// 4 and on continue where the first line's 28 shown columns end.
constexpr int kSecondLineOrigin = kHelpBoxLinePixels - 4 * 8;
// The band's fade counter is MapScreenState byte 0x38.
static_assert(offsetof(MapScreenState, unused56) == 0x38);
uint8_t& BandFadeCounter() { return gMapScreenState.unused56[0]; }

HelpMessageBoxProc* BoxOf(Proc* proc) { return ProcUserArea<HelpMessageBoxProc>(proc); }

// The column count reached 14 or 15 for texts of 400 pixels or more, past
// the 13 columns the two lines hold: it is held at 13.
bool gColumnClampLogged;

int ColumnCountFor(int textWidth) {
  const int count = (textWidth + 16) / kHelpBoxColumnPixels + 1;
  if (count <= kHelpBoxMaxColumns) return count;
  if (!gColumnClampLogged) {
    gColumnClampLogged = true;
    LogWarning("help box: a text %d pixels wide needs %d columns; %d are shown", textWidth, count,
               kHelpBoxMaxColumns);
  }
  return kHelpBoxMaxColumns;
}

// Draws the text into the two sprite lines: a glyph that carries the first
// line past its end is drawn again on the second, which goes on from there.
// Drawing stops at the second line's end, past which nothing is shown.
void LayOutText(HelpMessageBoxProc* box) {
  TextLine* line = &box->lines[0];
  const char* text = box->message;
  while (static_cast<uint8_t>(*text) > 1) {
    const int start = TextCursorX(line);
    const char* next = DrawNextCharacter(line, text);
    if (line == &box->lines[0] && TextCursorX(line) > kHelpBoxLinePixels) {
      line = &box->lines[1];
      SetTextCursorX(line, start - kSecondLineOrigin);
      DrawNextCharacter(line, text);
    } else if (line == &box->lines[1] && TextCursorX(line) > kHelpBoxLinePixels) {
      break;
    }
    text = next;
  }
}

void HelpBoxStart(Proc* proc) {
  HelpMessageBoxProc* box = BoxOf(proc);
  box->scrollX = kLastScrollX;
  box->slideIndex = kHelpBoxSlideSteps - 1;
  ProcSpawn(kHelpBandScript, 3);
}

void HelpBoxStep(Proc* proc) {
  HelpMessageBoxProc* box = BoxOf(proc);
  const int y = HelpBoxSlideTable[box->slideIndex];
  const uint16_t* piece = SpritePieceList(kPiece32x16, kFlipNone);
  for (int k = 0; k < kHelpBoxSprites; ++k) {
    const int column = (box->columnCounter + k) % box->columnCount;
    QueueSprite(kHelpBoxSpriteLayer, box->scrollX - kHelpBoxColumnPixels + kHelpBoxColumnPixels * k, y, piece,
                HelpBoxColumnTiles[column] + kHelpBoxTileBase);
  }
  if (box->slideIndex > 0) --box->slideIndex;
  if (--box->scrollX < 0) {
    box->scrollX = kLastScrollX;
    // Kept within the cycle so that the counter never overflows.
    box->columnCounter = static_cast<int16_t>((box->columnCounter + 1) % box->columnCount);
  }
}

void HelpBandFadeIn(Proc*);

void StopBandFadeIn(Proc* proc) {
  if (proc->routine == HelpBandFadeIn) ProcStopRoutine(proc);
}

void HelpBoxEnd(Proc*) {
  MapScreenState& s = gMapScreenState;
  s.cameraMaxY = static_cast<int16_t>(s.cameraMaxY - kHelpBoxCameraRoom);
  StartCameraScrollDownIfNeeded(nullptr);
  ProcForEachWithScript(kHelpBandScript, StopBandFadeIn);
}

void HelpBandStart(Proc*) {
  BandFadeCounter() = kHelpBandFadeSteps;
  SetHBlankHookA(HelpBandHook);
}

void HelpBandFadeIn(Proc*) {
  uint8_t& counter = BandFadeCounter();
  if (counter > 0) --counter;
}

void HelpBandFadeOut(Proc* proc) {
  uint8_t& counter = BandFadeCounter();
  if (++counter < kHelpBandFadeSteps) return;
  counter = kHelpBandFadeSteps;
  SetHBlankHookA(nullptr);
  ProcStopRoutine(proc);
}

}  // namespace

const ProcCommand kHelpMessageBoxScript[] = {
    ProcCmdName("BB"),
    ProcCmdSetOnEnd(HelpBoxEnd),
    ProcCmdYield(),
    ProcCmdCall(HelpBoxStart),
    ProcCmdSetRoutine(HelpBoxStep),
    ProcCmdHalt(),
    ProcCmdEnd(),
};

const ProcCommand kHelpBandScript[] = {
    ProcCmdEndFirstOther(),
    ProcCmdCall(HelpBandStart),
    ProcCmdSetRoutine(HelpBandFadeIn),
    ProcCmdSetRoutine(HelpBandFadeOut),
    ProcCmdEnd(),
};

void ShowHelpMessageBox(Proc* parent, int messageId) {
  if (GetGameOption(OptionField::kHelpMessagesOff)) return;
  Proc* proc = ProcSpawn(kHelpMessageBoxScript, parent);
  HelpMessageBoxProc* box = BoxOf(proc);
  box->message = GetMessageText(messageId);

  InitSpriteFont(&box->font, kHelpBoxFontVram, kHelpBoxSpritePalette);
  SelectGlyphSet(1);
  if (IsRomRange(kHelpBoxPalette, kPaletteBytes)) {
    LoadPaletteData(ConsoleAddress<const void>(kHelpBoxPalette), (16 + kHelpBoxSpritePalette) * kPaletteBytes,
                    kPaletteBytes);
  }
  for (TextLine& line : box->lines) {
    InitFullWidthTextLine(&line);
    // The whole line, both tile rows: a sprite line's clear stops after 27
    // tiles, but the ticker's seventh column shows tiles 24-27 (and the
    // second line's last column the same of its own).
    FillTextLine(&line, 0);
    SetTextCursorAndColor(&line, 0, 0);
  }
  LayOutText(box);
  box->columnCount = static_cast<int16_t>(ColumnCountFor(TextWidth(box->message)));
  box->columnCounter = static_cast<int16_t>(box->columnCount - 1);
  SelectFont(nullptr);

  RestoreMapBgAfterHelp();
  gMapScreenState.cameraMaxY = static_cast<int16_t>(gMapScreenState.cameraMaxY + kHelpBoxCameraRoom);
}

void EndHelpMessageBox() { ProcTerminateAllByScript(kHelpMessageBoxScript); }

bool IsHelpMessageBoxShown() { return ProcFindByScript(kHelpMessageBoxScript) != nullptr; }

// Runs in the horizontal blank before every line: one compare picks the
// band or the shadow's values.
void HelpBandHook() {
  const unsigned band = static_cast<unsigned>(Reg16(kRegLineCounter) + 1 - kHelpBandFirstLine);
  if (band < kHelpBandLines) {
    const int level = HelpBandDarkenTable[band] - BandFadeCounter();
    Reg16(kRegBlendControl) = kHelpBandBlendControl;
    Reg16(kRegBlendBrightness) = static_cast<uint16_t>(level < 0 ? 0 : level);
    return;
  }
  const DisplayRegisterShadow& r = gDisplayRegisterShadow;
  Reg16(kRegBlendControl) = r.blendControl;
  Reg16(kRegBlendAlpha) = static_cast<uint16_t>(r.blendAlpha[0] | r.blendAlpha[1] << 8);
  Reg16(kRegBlendBrightness) = r.blendBrightness;
}
