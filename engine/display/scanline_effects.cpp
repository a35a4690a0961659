/*
 * Changes window edges, background scroll or palette colours from line to line while the screen is
 * drawn. Builders fill the back table, a swap makes it the front one, and the horizontal-blank
 * hooks take over the front table during vertical blanking and then feed its entries to the
 * registers. ResetScanlineTables must run before all of this, since the table pointers start out
 * null. Separate from the tables are the signed left and right edges kept per line for polygons
 * and circles, and a proc that scrolls a picture on background 3.
 */
#include "engine/display/scanline_effects.h"

#include <algorithm>
#include <cstring>

#include "engine/core/curves.h"
#include "engine/core/interrupts.h"
#include "engine/core/ram_layout.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/graphics/copy.h"
#include "port/core/firmware.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "port/core/video_writes.h"

ScanlineTables gScanlineTables;

namespace {

// Each background has an x and a y scroll register of two bytes, hence four bytes per background.
constexpr uint32_t kRegBg2OffsetX = kRegBgOffset + 4 * 2;
constexpr uint32_t kRegBg3OffsetX = kRegBgOffset + 4 * 3;
// At two bytes a colour and sixteen colours a bank, 0x22 is colour 17, which is colour 1 of bank
// 1, and 0x42 is colour 33, colour 1 of bank 2.
constexpr uint32_t kPaletteColor1Of1 = kPaletteBase + 0x22;
constexpr uint32_t kPaletteColor1Of2 = kPaletteBase + 0x42;

constexpr int kBackdropMapEntries = 640;  // 20 rows
constexpr int kBackdropDefaultBank = 14;

// Packs the left edge into the high byte and the right edge into the low byte. Clamping comes
// first so that neither edge spills into the other's byte: -5 and 50 give 0x0032.
uint16_t WindowSpan(int left, int right) {
  return static_cast<uint16_t>(std::clamp(left, 0, kScreenWidth) << 8 | std::clamp(right, 0, kScreenWidth));
}

// Writes of the hooks land in the line after the one just drawn. In the
// blanking period the front table becomes current and its line 0 is written.
// The write after line 159 would be for line 160, which is never shown (and
// lies past the end of a table's second half), so it is skipped.
template <typename Write>
void HookLine(int latchLine, Write write) {
  const int line = Reg16(kRegLineCounter);
  if (line >= latchLine) {
    // This repeats on the later blanking lines, so a swap made during blanking still counts for
    // the coming frame, while one made during drawing waits and does not split the picture.
    gScanlineTables.current = gScanlineTables.front;
    write(0);
  } else if (line + 1 < kScanlineLines) {
    write(line + 1);
  }
}

// Both bytes of the empty span are 0xF0, which is why a byte fill works. The second half of the
// table is left alone.
void ClearWindowLines(uint16_t* table) { std::memset(table, 0xF0, kScanlineLines * sizeof(uint16_t)); }

// The midpoint circle: calls plot(row offset, half width) for the rows
// centre +- x with half width y and centre +- y with half width x.
template <typename Plot>
void MidpointCircle(int radius, Plot plot) {
  int x = 0;
  int y = radius;
  // The error tells when y must shrink. While y stays the same, the outer row is plotted again
  // with a growing half width, so callers that overwrite a row end with its widest span. A
  // negative radius plots nothing.
  int error = radius;
  while (y >= x) {
    plot(x, y);
    plot(y, x);
    error += 1 - 2 * x;
    ++x;
    if (error < 0) {
      error += 2 * y - 2;
      --y;
    }
  }
}

void BuildCircle(uint16_t* table, int centerX, int centerY, int radius, bool evenRowsOnly) {
  MidpointCircle(radius, [&](int rowOffset, int halfWidth) {
    for (int row : {centerY + rowOffset, centerY - rowOffset}) {
      // The parity test is on the screen row, not on the offset from the centre, so the stripes
      // stay in place when the circle moves.
      if (row < 0 || row >= kScanlineLines || (evenRowsOnly && row % 2 != 0)) continue;
      table[row] = WindowSpan(centerX - halfWidth, centerX + halfWidth);
    }
  });
}

struct ScanlineWaveProc {
  uint16_t phase;
};

struct BackdropProc {
  uint16_t counter;
};

void BackdropScrollInit(Proc* proc) { ProcUserArea<BackdropProc>(proc)->counter = 0; }

void BackdropScrollStep(Proc* proc) {
  BackdropProc* backdrop = ProcUserArea<BackdropProc>(proc);
  ++backdrop->counter;
  // One pixel every four frames. When the counter wraps after 65536 frames, x has reached 16384, a
  // multiple of the 512 at which the scroll register wraps, so the picture does not jump.
  const int x = backdrop->counter / 4;
  SetBgScroll(3, x, 0);
  Reg16(kRegBg3OffsetX) = static_cast<uint16_t>(x);
}

constexpr ProcCommand kBackdropScript[] = {
    ProcCmdCall(BackdropScrollInit),
    ProcCmdSetRoutine(BackdropScrollStep),
    ProcCmdEnd(),
};

// Loads the backdrop tiles and returns the tile number of their first tile
// counted from background 3's tile base.
int LoadBackdropTiles(void* tileDestination) {
  uint8_t* tiles = tileDestination != nullptr ? static_cast<uint8_t*>(tileDestination)
                                              : ConsoleAddress<uint8_t>(kVramBase + BgTileBaseOffset(3));
  Decompress(ConsoleAddress(kBackdropTilesRom), tiles);
  // The number is taken from the distance to the start of video memory, so a destination passed in
  // must lie in video memory.
  return BgTileIndexOfAddress(3, static_cast<int>(reinterpret_cast<uintptr_t>(tiles) - kVramBase));
}

const uint16_t* RomBackdropPalette(int index) {
  return ConsoleAddress<const uint16_t>(kBackdropPalettesRom + index * kColorsPerPalette * 2);
}

}  // namespace

const ProcCommand kScanlineWaveScript[3] = {
    ProcCmdCall(ScanlineWaveInit),
    ProcCmdSetRoutine(ScanlineWaveStep),
    ProcCmdEnd(),
};

// Empties the window halves of both tables; the second halves keep their values.
void ResetScanlineTables() {
  ClearWindowLines(gScanlineTables.a);
  ClearWindowLines(gScanlineTables.b);
  gScanlineTables.front = gScanlineTables.a;
  gScanlineTables.back = gScanlineTables.b;
  gScanlineTables.current = gScanlineTables.a;
}

void EnableScanlineWindow() {
  DisplayRegisterShadow& shadow = gDisplayRegisterShadow;
  // Clears the enable bits of window 0, window 1 and the sprite window, then sets the one of
  // window 0.
  shadow.displayControl = static_cast<uint16_t>((shadow.displayControl & 0x1FFF) | 0x2000);
  shadow.windowH[0] = WindowSpan(0, kScreenWidth);
  shadow.windowV[0] = 0 << 8 | kScanlineLines;
  shadow.windowIn &= static_cast<uint16_t>(~0x001F);  // inside window 0: no layer
  shadow.windowOut |= 0x001F;                         // outside: all five layers
  SetHBlankHookA(HBlankWindowFromTable);
}

// Stops the per-line writes of whichever hook sits in slot A, the gradient's too. Window 0 stays
// enabled in the shadow.
void ClearScanlineHook() { SetHBlankHookA(nullptr); }

// The current pointer is not touched. Until the hook latches the new front table, current may
// still point to the table that is now the back one, so building again before then changes lines
// on display.
void SwapScanlineTables() { std::swap(gScanlineTables.front, gScanlineTables.back); }

void BuildCircleWindowShape(uint16_t* table, int centerX, int centerY, int radius) {
  BuildCircle(table, centerX, centerY, radius, false);
}

void BuildStripedCircleShape(uint16_t* table, int centerX, int centerY, int radius) {
  BuildCircle(table, centerX, centerY, radius, true);
}

void BuildCircleWindowAndSwap(int centerX, int centerY, int radius) {
  // The back table still holds an older shape, and the circle writes just the rows it covers.
  ClearWindowLines(gScanlineTables.back);
  BuildCircleWindowShape(gScanlineTables.back, centerX, centerY, radius);
  SwapScanlineTables();
}

void BuildShapeWindowAndSwap(int centerX, int centerY, int radius) {
  ClearWindowLines(gScanlineTables.back);
  // Odd rows keep the empty span from the clearing above.
  BuildStripedCircleShape(gScanlineTables.back, centerX, centerY, radius);
  SwapScanlineTables();
}

void BuildScaledScanlineShape(int centerX, int startLine, int numerator, int denominator,
                              const uint8_t* profile) {
  uint16_t* table = gScanlineTables.back;
  ClearWindowLines(table);
  int line = startLine;
  int halfWidth = 0;
  uint16_t span = kScanlineWindowEmpty;
  for (; *profile != 255 && line >= 0; ++profile, --line) {
    halfWidth = BiosDivide(WrapMul(*profile, numerator), denominator);
    span = WindowSpan(centerX - halfWidth, centerX + halfWidth - 1);
    // Lines below the screen still use up profile bytes, so a shape may start there and rise into
    // view.
    if (halfWidth > 0 && line < kScanlineLines) table[line] = span;
  }
  // An empty profile, a negative start or a last width of 0 leaves the remaining lines empty.
  if (halfWidth <= 0) return;
  for (; line >= 0; --line) {
    if (line < kScanlineLines) table[line] = span;
  }
}

void BuildScanlineGradient(int firstLine, int lastLine, uint16_t color1, uint16_t color2) {
  uint16_t* table = gScanlineTables.back;
  const uint16_t colors[2] = {color1, color2};
  for (int half = 0; half < 2; ++half) {
    const uint16_t color = colors[half];
    // Halves the three channels at once. The shift moves the lowest bit of a channel into the one
    // below, and the mask removes it: 0x7FFF becomes 0x3DEF, 15 in each channel.
    const uint16_t halved = static_cast<uint16_t>((color >> 1) & 0x3DEF);
    for (int line = 0; line < kScanlineLines; ++line) {
      uint16_t value = color;
      // Full colour above firstLine, half brightness below lastLine, and a blend of the two
      // between them.
      if (line > lastLine) {
        value = halved;
      } else if (line >= firstLine) {
        value = 0;
        for (int shift : {0, 5, 10}) {
          const int channel = Interpolate(0, color >> shift & 31, halved >> shift & 31, line - firstLine,
                                          lastLine - firstLine);
          value = static_cast<uint16_t>(value | (channel & 31) << shift);
        }
      }
      table[half * kScanlineLines + line] = value;
    }
  }
  SwapScanlineTables();
  SetHBlankHookA(HBlankPaletteColorsFromTable);
}

void ScanlineWaveInit(Proc* proc) { ProcUserArea<ScanlineWaveProc>(proc)->phase = 0; }

void ScanlineWaveStep(Proc* proc) {
  ScanlineWaveProc* wave = ProcUserArea<ScanlineWaveProc>(proc);
  // The phase may wrap at 65536, a multiple of the 256 steps of the sine.
  const int phase = wave->phase++;
  const int16_t* sine = RomSineTable();
  // The window half is not written here. As the tables swap on each step, the window halves of
  // both are shown in turn and need equal spans for a steady window.
  uint16_t* offsets = gScanlineTables.back + kScanlineLines;
  for (int k = 0; k < kScanlineLines / 2; ++k) {
    // The high byte of the sine, as a signed value: -16..16 pixels.
    offsets[2 * k] = static_cast<uint16_t>(sine[(phase + 16 * k) & 255] >> 8);
    // Neighbouring lines are 8 steps apart, so a full wave spans 32 lines.
    offsets[2 * k + 1] = static_cast<uint16_t>(sine[(phase + 16 * k + 8) & 255] >> 8);
  }
  SwapScanlineTables();
}

void HBlankWindowFromTable() {
  HookLine(kScanlineLines, [](int line) { Reg16(kRegWindowH) = gScanlineTables.current[line]; });
}

void HBlankWindowAndBg2ScrollFromTable() {
  HookLine(kScanlineLines, [](int line) {
    Reg16(kRegWindowH) = gScanlineTables.current[line];
    Reg16(kRegBg2OffsetX) = gScanlineTables.current[kScanlineLines + line];
  });
}

void HBlankPaletteColorsFromTable() {
  HookLine(kScanlineLines, [](int line) {
    *ConsoleAddress<uint16_t>(kPaletteColor1Of1) = gScanlineTables.current[line];
    *ConsoleAddress<uint16_t>(kPaletteColor1Of2) = gScanlineTables.current[kScanlineLines + line];
  });
}

void HBlankWindowEveryOtherLine() {
  const int line = Reg16(kRegLineCounter);
  // Each value holds for two lines: nothing is written before an odd line.
  if ((line + 1) % 2 != 0) return;
  HookLine(kScanlineLines - 1, [](int next) { Reg16(kRegWindowH) = gScanlineTables.current[next]; });
}

void ResetWindowLineTable(WindowLineSpan* table) {
  // The reversed edges let the first span added to a line win both the minimum and the maximum.
  for (int line = 0; line < kScanlineLines; ++line) table[line] = {kScreenWidth, -1};
}

void AddWindowLineSpan(WindowLineSpan* table, int x0, int y0, int x1, int y1) {
  // A level edge covers no line and would divide by zero below. The neighbouring edges supply its
  // end points.
  if (y0 == y1) return;
  if (y0 > y1) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  // 16.16 fixed point from the upper end; shifts of negative values are arithmetic.
  const int32_t slope = BiosDivide(WrapMul(x1 - x0, 65536), y1 - y0);
  for (int y = std::max(y0, 0); y < std::min(y1, kScanlineLines); ++y) {
    const int32_t fixed = WrapMul(x0, 65536) + WrapMul(y - y0, slope);
    const int x = std::clamp(fixed >> 16, 0, kScreenWidth);
    table[y].left = static_cast<int16_t>(std::min<int>(table[y].left, x));
    table[y].right = static_cast<int16_t>(std::max<int>(table[y].right, x));
  }
}

static_assert(kScanlineLines * sizeof(WindowLineSpan) <= kSharedWorkBufferSize);

// The edges are relative to the circle's centre, so the user of the table adds the position.
// Radius 30 fills rows 0 to 60 with the widest at row 30; rows further down keep what the shared
// buffer held.
WindowLineSpan* BuildCircleWindowLines(int radius) {
  WindowLineSpan* table = reinterpret_cast<WindowLineSpan*>(SharedWorkBuffer());
  const int center = std::min(radius, kScanlineLines / 2);
  MidpointCircle(radius, [&](int rowOffset, int halfWidth) {
    for (int row : {center + rowOffset, center - rowOffset}) {
      if (row < 0 || row >= kScanlineLines) continue;
      table[row] = {static_cast<int16_t>(-halfWidth), static_cast<int16_t>(halfWidth)};
    }
  });
  return table;
}

void StartScrollingBackdrop(Proc* parent, void* tileDestination, int paletteBank) {
  if (paletteBank < 0) paletteBank = kBackdropDefaultBank;
  // Two palettes are loaded, so the bank after paletteBank is overwritten too.
  LoadPaletteData(RomBackdropPalette(0), paletteBank * kColorsPerPalette * 2, 2 * kColorsPerPalette * 2);
  const int firstTile = LoadBackdropTiles(tileDestination);
  uint16_t* map = BgMapBuffer(3);
  // The bank sits in the top four bits of an entry: bank 14 with first tile 0 makes entry 33
  // 0xE021. The first tile may be at most 384, or the last number passes 1023 and runs into the
  // flip bits.
  for (int i = 0; i < kBackdropMapEntries; ++i)
    map[i] = static_cast<uint16_t>(paletteBank * 4096 + firstTile + i);
  NoteVideoWrite(map, 2 * kBackdropMapEntries, {"scrolling backdrop map", 0});
  ProcSpawn(kBackdropScript, parent);
}

void StartScrollingBackdropBanded(Proc* parent, void* tileDestination, int firstBandRows, int secondBandRows,
                                  int firstRomPalette) {
  LoadPaletteData(RomBackdropPalette(firstRomPalette), 14 * kColorsPerPalette * 2, 2 * kColorsPerPalette * 2);
  const int firstTile = LoadBackdropTiles(tileDestination);
  uint16_t* map = BgMapBuffer(3);
  // With 4 and 6 rows, entries 128 to 319 use bank 15 and the rest bank 14.
  const int firstBandEnd = firstBandRows * 32;
  const int secondBandEnd = firstBandEnd + secondBandRows * 32;
  for (int i = 0; i < kBackdropMapEntries; ++i) {
    const int bank = i >= firstBandEnd && i < secondBandEnd ? 15 : 14;
    map[i] = static_cast<uint16_t>(bank * 4096 + firstTile + i);
  }
  NoteVideoWrite(map, 2 * kBackdropMapEntries, {"scrolling backdrop map", 0});
  ProcSpawn(kBackdropScript, parent);
}

// Ends the scrolling alone; tiles, map and palettes stay loaded.
void EndScrollingBackdrop(Proc*) { ProcTerminateAllByScript(kBackdropScript); }
