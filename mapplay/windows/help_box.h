// The help message box: a line of help text scrolling along the bottom of
// the battle map while a target or tile is picked, over a darkened band.
// This box is the map's own ticker ("BB"), not the engine's pointing help
// box.
#pragma once

#include <cstdint>

#include "engine/core/proc.h"
#include "engine/text/font.h"
#include "port/core/memory_map.h"

constexpr int kHelpBoxSlideSteps = 7;
constexpr int kHelpBoxMaxColumns = 13;
constexpr int kHelpBoxColumnPixels = 32;
constexpr int kHelpBoxLinePixels = 224;
constexpr int kHelpBoxSprites = 9;
constexpr int kHelpBoxSpriteLayer = 2;
constexpr uint16_t kHelpBoxTileBase = 0x4240;  // sprite palette 4, tiles from 0x06014800
constexpr uint32_t kHelpBoxFontVram = ObjTileAddress(0x240);
constexpr uint32_t kHelpBoxPalette = kSecondFontPaletteRom;  // 16 colours into sprite palette 4
constexpr int kHelpBoxSpritePalette = 4;
constexpr int kHelpBoxCameraRoom = 16;  // pixels the camera may go further down

constexpr int kHelpBandFirstLine = 140;
constexpr int kHelpBandLines = 21;  // lines 140 to 160
constexpr int kHelpBandFadeSteps = 8;
constexpr uint16_t kHelpBandBlendControl = 0xEC;  // brightness decrease of BG2, BG3 and the backdrop

// y of the ticker by slide index: it rises from 156 to 144 in its first
// seven frames.
extern const int16_t HelpBoxSlideTable[kHelpBoxSlideSteps];
// The sprite tile of each 32 x 16 column of the rendered text.
extern const uint16_t HelpBoxColumnTiles[kHelpBoxMaxColumns];
// Brightness decrease per screen line from line 140.
extern const uint8_t HelpBandDarkenTable[kHelpBandLines];

// User area of "BB".
struct HelpMessageBoxProc {
  const char* message;
  GlyphFont font;
  TextLine lines[2];      // 224 pixels each; the second goes on where the first ends
  int16_t scrollX;        // 31 down to 0 within the current column
  int16_t slideIndex;     // 6 down to 0
  int16_t columnCounter;  // the first column shown
  int16_t columnCount;    // the message's 32-pixel columns plus one, at most 13
};

extern const ProcCommand kHelpMessageBoxScript[];
extern const ProcCommand kHelpBandScript[];

void ShowHelpMessageBox(Proc* parent, int messageId);  // ends with the parent; nothing while help is off
void EndHelpMessageBox();                              // every box shown
bool IsHelpMessageBoxShown();

void HelpBandHook();  // per screen line: darkens the band, restores the other lines
