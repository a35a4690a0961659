// Raster, window and alpha effects of the battle effects: two double-buffered
// per-line tables that horizontal-blank hooks read one entry per line, the
// procs that fill them, and the alpha fade.
#pragma once

#include <cstdint>

struct AnimInstance;
struct Proc;

constexpr int kRasterLines = 160;        // one entry per visible line
constexpr int kRasterEffectLines = 120;  // the lines the waves and stretches write

// One per-line table: two buffers, the one a writer fills chosen by table A's
// selector (1: the first, 0: the second), the one shown and its read cursor.
struct RasterLineTable {
  int16_t buffers[2][kRasterLines];
  uint8_t selector;
  uint8_t displayed;  // index of the buffer the hooks read
  uint16_t cursor;    // next line the hooks read; kRasterLines: none left
};

// Table A: the effect background's scroll per line; table B: a second
// register per line (BG2 vertical scroll or window spans).
struct RasterLineTables {
  RasterLineTable a;
  RasterLineTable b;
};
extern RasterLineTables gRasterLineTables;

// The buffers writers fill this frame (the ones not shown).
int16_t* RasterWriteBufferA();
int16_t* RasterWriteBufferB();

// 256 entries of min(15, floor(16 sin(2 pi k / 256))).
int16_t RasterWaveValue(int k);

// Horizontal-blank hooks; each does nothing in the vertical blank.
void HBlankBg1ScrollX();
void HBlankBg1ScrollY();
void HBlankBg2YBg1X();
void HBlankBg2YBg1Y();
void HBlankBg2Y();

// Per-line BG1 scroll for `frames` vertical blanks: mode 0 horizontal, 1 and
// 2 vertical (2 also flips table B); the tables start zeroed.
void StartRestWin(AnimInstance* anim, int frames, int mode);
// The same with both buffers filled with `fill`.
void StartRestWinH(AnimInstance* anim, int frames, int fill, int mode);
// A sine wave across lines 0-119 of table A for `frames` frames.
Proc* StartRestRst(AnimInstance* anim, int frames, int phaseStep, int amplitude, int phaseSpeed);
// Lines 0-119 of table A at -(k / 2): the effect background at twice its height.
Proc* StartTwobaiRst(AnimInstance* anim, int frames);
// Lines 0-119 of table A at the current BG1 horizontal scroll.
Proc* StartDummyRst(AnimInstance* anim, int frames);
// A blend ramp from `from` to `to` over `frames` after `delay`: mode 0 alpha,
// 1 brighten, 2 alpha with the second weight from 8 to 16.
Proc* StartEfxAlpha(AnimInstance* anim, int delay, int frames, int from, int to, int mode);

// The level-up screen's band offsets and band scale, which the band procs
// read every frame.
struct LevelupBandScroll {
  int16_t a;      // lines 72-159
  int16_t b;      // lines 40-71
  int16_t scale;  // the opening band's scale (4096: whole)
};
extern LevelupBandScroll gLevelupBandScroll;

// Both tables' write buffers: 0 above line 40, b on lines 40-71, a below.
void BuildLevelupScrollTables();
// The same every frame ("efxPartsofScroll").
Proc* StartEfxPartsofScroll();
// The opening band every frame ("efxPartsofScroll2"): lines 40-71 from the
// band profile by the scale, -32 where the line falls outside the band.
Proc* StartEfxPartsofScroll2();

// Window spans into lines 0-119 of table B for `frames` frames: each frame the
// next index of `frameList` picks a shape of `shapes` (120 pairs of left and
// right; left 0x7FFF: no window), shifted to the opponent's side; index
// 0xFFFF clears the lines and the list stays there.
constexpr uint16_t kRasterShapeListEnd = 0xFFFF;
constexpr int16_t kRasterShapeNoWindow = 0x7FFF;
Proc* StartRestWinShapes(AnimInstance* anim, int frames, const uint16_t* frameList,
                         const int16_t* const* shapes);
// A circle window at (centreX, centreY) in table B for `frames` frames: each
// frame the next of `radiusCount` radii, the last repeating.
Proc* StartCircleWin(AnimInstance* anim, int frames, const int16_t* radii, int radiusCount, int centreX,
                     int centreY);

// A looping quake of `preset` for `frames` frames that moves BG2, the windows
// and gauge, both sides and, during a side sequence, BG3; then all at rest.
Proc* StartMagicQuake(AnimInstance* anim, int frames, int preset);
// The triangle attack's: preset 0, both sides in every distance mode, never
// BG3.
Proc* StartTriangleQuake(AnimInstance* anim, int frames);
