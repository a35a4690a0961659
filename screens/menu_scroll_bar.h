// The menu scroll bar "menu_scroll": a sprite track beside a scrolling list,
// with a thumb that follows the visible part, end caps and animated arrows
// towards the rows not in view. One runs at a time; every operation finds it
// by its script and does nothing when none runs.
#pragma once

#include <cstdint>

struct Proc;

constexpr uint32_t kMenuScrollBarTiles = 0x08ADEF70;    // compressed, tiles 0-15 used
constexpr uint32_t kMenuScrollBarPalette = 0x08ADF010;  // 32 bytes
constexpr int kMenuScrollBarLayer = 4;
constexpr int kMenuScrollBarArrowCycle = 48;  // animation counter values: six frames of 8

// Tiles of the bar graphics.
constexpr int kScrollBarTileTrack = 0;
constexpr int kScrollBarTileFullThumb = 8;  // 1-7: a thumb piece that many pixels long
constexpr int kScrollBarTileEndCap = 9;
constexpr int kScrollBarTileArrow = 10;  // + frame 0..5; the up arrow flipped

struct MenuScrollBarState {
  int16_t x;
  uint8_t y;
  uint8_t height;  // tiles
  uint16_t offset;
  uint16_t previousOffset;
  uint16_t totalRows;
  uint8_t visibleRows;
  uint8_t upCounter;
  uint8_t downCounter;
  uint16_t tileBase;
  uint16_t paletteBits;
};

// One sprite of the bar, as drawn this frame (tests and the draw share it).
struct ScrollBarPiece {
  int16_t tile;  // tile offset from the bar's base, 0..15
  int16_t y;     // screen y
  uint8_t vflip;
};
constexpr int kMaxScrollBarPieces = 48;

// The sprites of a bar in the drawing state, in drawing order; the count.
int LayoutMenuScrollBar(const MenuScrollBarState* bar, ScrollBarPiece* pieces);

Proc* StartMenuScrollBar(Proc* parent);
Proc* StartMenuScrollBarAt(Proc* parent, int x, int y, int vramOffset, int paletteBank);
void MenuScrollBarLoadGraphics(int vramOffset, int paletteBank);
void MenuScrollBarMove(int x, int y);
void MenuScrollBarSetRange(int height, int offset, int totalRows, int visibleRows);
void MenuScrollBarRestart();  // the drawing state
void MenuScrollBarHide();     // halted until restarted
void EndMenuScrollBar();
MenuScrollBarState* FindMenuScrollBar();
