// Tables of the save-file menu and the new-game mode choice.
#pragma once

#include <cstdint>

// The first word of the slot prompt by entry (the position of its bit);
// the second word is always kSaveMenuPromptSecondWord.
extern const uint32_t kSaveMenuPromptWords[8];
constexpr int kSaveMenuPromptSecondWord = 292;

// ROM tables of per-language compressed sprite sheets.
constexpr uint32_t kSaveMenuEntryLabelSheets = 0x08AEC84C;
constexpr uint32_t kSaveMenuPanelLabelSheets = 0x08AEC838;
constexpr uint32_t kNewGameModeSheets = 0x08AED208;

// The menu's backdrop, which the play-record screens and the ending's
// record roll show too: a picture on BG3 with a frame on BG2 over it.
constexpr uint32_t kSaveBackdropTilesRom = 0x08AEDE78;   // compressed, to BG3's tile base
constexpr uint32_t kSaveBackdropColorsRom = 0x08AF25EC;  // BG palettes 8-15
constexpr uint32_t kSaveBackdropMapRom = 0x08AF26EC;     // a tile block
constexpr uint32_t kSaveFrameTilesRom = 0x08AF2BA0;      // compressed, to BG2's tile base + 0x4C00
constexpr uint32_t kSaveFrameColorsRom = 0x08AF30F8;     // BG palette 7
constexpr uint32_t kSaveFrameMapRom = 0x08AF3118;        // a compressed tile block
constexpr int kSaveBackdropMapBase = 0x8000;             // palette 8
constexpr uint32_t kSaveFrameTileOffset = 0x4C00;
constexpr int kSaveFrameMapBase = 0x7260;  // palette 7, the tile at 0x4C00

// The menu's palettes, which the mode choice loads too.
struct SaveMenuPaletteLoad {
  uint32_t source;
  int offset;  // bytes into the palette buffer
  int bytes;
};
extern const SaveMenuPaletteLoad kSaveMenuPalettes[4];
// The colour cycle of a highlighted frame or panel: 16 colours.
constexpr uint32_t kSaveMenuHighlightCycle = 0x08AFA294;

// Where the mode choice's hand points for each mode, and each mode's text.
struct ModeCursorSpot {
  int8_t x, y;
};
extern const ModeCursorSpot kModeCursorSpots[3];
extern const uint16_t kNewGameModeTexts[3];
