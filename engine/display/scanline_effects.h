// Per-line display values: double-buffered scanline tables whose entries the
// horizontal-blank hooks write into the window, scroll or palette registers
// line by line; per-line window edge tables for polygon and circle shapes;
// and the scrolling backdrop behind menus and title screens.
#pragma once

#include <cstdint>

#include "engine/core/proc.h"

// Two tables of 320 entries: 0-159 for a first register, 160-319 for a second.
constexpr int kScanlineTableEntries = 320;
constexpr int kScanlineLines = 160;
constexpr uint16_t kScanlineWindowEmpty = 0xF0F0;  // left 240, right 240

// The ROM's picture behind the scanline effects: compressed tiles and BG
// palettes 14-15.
constexpr uint32_t kBackdropTilesRom = 0x08B8BFE0;
constexpr uint32_t kBackdropPalettesRom = 0x08B90778;

struct ScanlineTables {
  uint16_t a[kScanlineTableEntries];
  uint16_t b[kScanlineTableEntries];
  uint16_t* front;    // shown from the next frame on
  uint16_t* back;     // being built
  uint16_t* current;  // shown in this frame
};
extern ScanlineTables gScanlineTables;

// Per-line window edges for polygon and circle effects.
struct WindowLineSpan {
  int16_t left;
  int16_t right;
};

void ResetScanlineTables();   // every window line empty; front A, back B, current A
void EnableScanlineWindow();  // window 0 driven line by line from the tables
void ClearScanlineHook();     // hook A = null
void SwapScanlineTables();    // the back table becomes the front one
void BuildCircleWindowAndSwap(int centerX, int centerY, int radius);
void BuildShapeWindowAndSwap(int centerX, int centerY, int radius);  // even lines only
void BuildCircleWindowShape(uint16_t* table, int centerX, int centerY, int radius);
void BuildStripedCircleShape(uint16_t* table, int centerX, int centerY, int radius);
void BuildScaledScanlineShape(int centerX, int startLine, int numerator, int denominator,
                              const uint8_t* profile);
void BuildScanlineGradient(int firstLine, int lastLine, uint16_t color1,
                           uint16_t color2);  // installs its hook
void ScanlineWaveInit(Proc* proc);
void ScanlineWaveStep(Proc* proc);  // background 2 wave in the second half of the back table, then swap
extern const ProcCommand kScanlineWaveScript[3];  // started by the battle-map effects

// Horizontal-blank hooks (hook A).
void HBlankWindowFromTable();
void HBlankWindowAndBg2ScrollFromTable();
void HBlankPaletteColorsFromTable();
void HBlankWindowEveryOtherLine();

void ResetWindowLineTable(WindowLineSpan* table);  // every line {240, -1}
void AddWindowLineSpan(WindowLineSpan* table, int x0, int y0, int x1, int y1);
WindowLineSpan* BuildCircleWindowLines(int radius);  // half-extents into the shared work buffer

// Scrolling backdrop on background 3; tileDestination null: background 3's tile base.
void StartScrollingBackdrop(Proc* parent, void* tileDestination, int paletteBank);
void StartScrollingBackdropBanded(Proc* parent, void* tileDestination, int firstBandRows, int secondBandRows,
                                  int firstRomPalette);
void EndScrollingBackdrop(Proc* proc = nullptr);  // also a script command
