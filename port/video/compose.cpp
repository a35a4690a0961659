// Layer composition for one line: the window layer sets, the two front
// visible layers at every column, then the colour effect (alpha blending,
// brightening, darkening) and the output pixels.
#include <algorithm>
#include <cstring>

#include "port/video/ppu_internal.h"

namespace {

// Window layer-set bits: 0-3 backgrounds, 4 sprites, 5 colour effects.
constexpr uint8_t kLayerSprites = 1 << 4;
constexpr uint8_t kEffectsAllowed = 1 << 5;
constexpr uint8_t kEveryLayerSet = 0x3F;
constexpr int kBackdropLayer = 5;

// Packed pixels carry the key in the top byte (ppu_internal.h) and, in the
// low bits that every colour leaves 0, whether their layer is a first or a
// second target of the line's blend control.
constexpr int32_t kFirstTarget = 1;
constexpr int32_t kSecondTarget = 2;
constexpr int32_t kSemiTransparent = 0x01000000;
constexpr int32_t kColourBits = 0x00F8F8F8;

// Columns are combined four at a time; the per-line arrays are sized so
// that the width rounded up to a multiple of four stays inside them.
using Vec = int32_t __attribute__((vector_size(16)));
using Vec16 = int16_t __attribute__((vector_size(16)));
constexpr int kLanes = 4;
static_assert(kPpuMaxLineWidth % kLanes == 0);

Vec Splat(int32_t v) { return Vec{} + v; }
Vec LoadVec(const void* p) {
  Vec v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
void StoreVec(void* p, Vec v) { std::memcpy(p, &v, sizeof v); }
void FillVec(int32_t* p, int count, int32_t value) {
  for (int x = 0; x < count; x += kLanes) StoreVec(p + x, Splat(value));
}
Vec Select(Vec mask, Vec a, Vec b) { return (a & mask) | (b & ~mask); }
Vec Min(Vec a, Vec b) { return Select(a < b, a, b); }
Vec Max(Vec a, Vec b) { return Select(a < b, b, a); }
Vec16 Min16(Vec16 a, Vec16 b) { return a < b ? a : b; }

// Not visible: behind every packed pixel.
constexpr int32_t kAbsent = 0x7FFFFFFF;

// Per column: the front and second visible layer as packed pixels, and the
// window layer set.
alignas(16) int32_t gTop[kPpuMaxLineWidth];
alignas(16) int32_t gSecond[kPpuMaxLineWidth];
alignas(16) int32_t gLayerSet[kPpuMaxLineWidth];

// Inserts one layer line into the per-column front two. A layer pixel is
// visible when it is not 0 and, with windows, its layer is in the column's
// set; it is packed as (pixel AND colourMask) OR key.
template <bool Windowed, bool WithSecond>
void InsertLayer(const uint32_t* line, uint32_t colourMask, uint32_t key, int32_t layer, int count) {
  const Vec mask = Splat(static_cast<int32_t>(colourMask)), keyBits = Splat(static_cast<int32_t>(key));
  for (int x = 0; x < count; x += kLanes) {
    const Vec p = LoadVec(line + x);
    Vec visible = p != 0;
    if (Windowed) visible &= (LoadVec(gLayerSet + x) & layer) != 0;
    const Vec v = Select(visible, (p & mask) | keyBits, Splat(kAbsent));
    const Vec top = LoadVec(gTop + x);
    StoreVec(gTop + x, Min(top, v));
    if (WithSecond) StoreVec(gSecond + x, Min(LoadVec(gSecond + x), Max(top, v)));
  }
}

using InsertRoutine = void (*)(const uint32_t*, uint32_t, uint32_t, int32_t, int);
constexpr InsertRoutine kInsert[2][2] = {
    {InsertLayer<false, false>, InsertLayer<false, true>},  // without windows: front only, front two
    {InsertLayer<true, false>, InsertLayer<true, true>},    // with windows
};

// The 5-bit channels of packed pixels, red and blue in the two 16-bit
// halves of one lane, green in the low half of another.
Vec16 RedBlue(Vec p) { return (Vec16)((p >> 3) & 0x001F001F); }
Vec16 Green(Vec p) { return (Vec16)((p >> 11) & 0x1F); }
Vec Join(Vec16 redBlue, Vec16 green) { return ((Vec)redBlue & 0x001F001F) << 3 | ((Vec)green & 0x1F) << 11; }

struct Coefficients {
  int16_t eva, evb, evy;
};

// min(31, (c1 x EVA + c2 x EVB) >> 4) per channel.
[[gnu::always_inline]] inline Vec AlphaBlend(Vec top, Vec second, const Coefficients& k) {
  const auto mix = [&](Vec16 a, Vec16 b) { return Min16((a * k.eva + b * k.evb) >> 4, Vec16{} + 31); };
  return Join(mix(RedBlue(top), RedBlue(second)), mix(Green(top), Green(second)));
}

// c + ((31 - c) x EVY) >> 4, or c - (c x EVY) >> 4, per channel.
template <bool Brighten>
[[gnu::always_inline]] inline Vec Fade(Vec p, const Coefficients& k) {
  const auto fade = [&](Vec16 c) {
    return Brighten ? c + (((31 - c) * k.evy) >> 4) : c - ((c * k.evy) >> 4);
  };
  return Join(fade(RedBlue(p)), fade(Green(p)));
}

// The colour effect of `Mode` on four columns. A semi-transparent sprite in
// front blends with a second target whatever the mode, and is otherwise
// faded by modes 2 and 3 without its first-target bit being asked.
template <int Mode, bool Windowed>
[[gnu::always_inline]] inline Vec Effect(int x, const Coefficients& k) {
  const Vec top = LoadVec(gTop + x), second = LoadVec(gSecond + x);
  Vec allowed = Splat(-1);
  if (Windowed) allowed = (LoadVec(gLayerSet + x) & kEffectsAllowed) != 0;
  const Vec semi = (top & kSemiTransparent) != 0;
  const Vec first = (top & kFirstTarget) != 0;
  const Vec secondTarget = (second & kSecondTarget) != 0;
  if (Mode == 1) return Select(allowed & secondTarget & (semi | first), AlphaBlend(top, second, k), top);
  const Vec blend = allowed & semi & secondTarget;
  Vec result = Select(blend, AlphaBlend(top, second, k), top);
  if (Mode >= 2) result = Select(allowed & ~blend & (semi | first), Fade<Mode == 2>(top, k), result);
  return result;
}

Vec Opaque(Vec p) { return (p & kColourBits) | Splat(static_cast<int32_t>(0xFF000000u)); }

template <int Mode, bool Windowed, bool Effects>
void FinishLine(uint32_t* out, int width, const Coefficients& k) {
  const auto columns = [&](int x) {
    return Opaque(Effects ? Effect<Mode, Windowed>(x, k) : LoadVec(gTop + x));
  };
  const int whole = width - width % kLanes;
  for (int x = 0; x < whole; x += kLanes) StoreVec(out + x, columns(x));
  if (whole < width) {
    uint32_t last[kLanes];
    StoreVec(last, columns(whole));
    std::copy(last, last + (width - whole), out + whole);
  }
}

using FinishRoutine = void (*)(uint32_t*, int, const Coefficients&);
constexpr FinishRoutine kFinish[4][2] = {
    {FinishLine<0, false, true>, FinishLine<0, true, true>},  // only semi-transparent sprites
    {FinishLine<1, false, true>, FinishLine<1, true, true>},  // alpha blending
    {FinishLine<2, false, true>, FinishLine<2, true, true>},  // brighten
    {FinishLine<3, false, true>, FinishLine<3, true, true>},  // darken
};

struct WindowEdges {
  int left, right;  // right clamped to the line width; left may lie beyond it
};

WindowEdges HorizontalEdges(uint16_t reg, int width) {
  int left = reg >> 8, right = reg & 0xFF;
  if (gPpuWide.active && width > 240) {
    // Into frame columns: a window that touches an edge of the 240-pixel
    // picture reaches the same edge of the wide frame.
    const int lx = gPpuWide.leftExtra, r = std::min(right, 240);
    if (r < left) {
      left += lx;
      right = r == 0 ? 0 : r + lx;
    } else if (r == left) {
      left = right = 0;
    } else {
      left = left == 0 ? 0 : left + lx;
      right = r >= 240 ? width : r + lx;
    }
  }
  return {left, std::min(right, width)};
}

bool InsideVertically(uint16_t reg, int line) {
  const int top = reg >> 8, bottom = std::min(reg & 0xFF, kPpuLines);
  return bottom < top ? (line < bottom || line >= top) : (top <= line && line < bottom);
}

void FillWindow(WindowEdges w, uint8_t set, int width) {
  if (w.left > w.right) {
    std::fill_n(gLayerSet, w.right, set);
    if (w.left < width) std::fill(gLayerSet + w.left, gLayerSet + width, set);
  } else if (w.left < w.right) {
    std::fill(gLayerSet + w.left, gLayerSet + w.right, set);
  }
}

// Which layers some column allows, and which every column allows.
struct LayerSetSummary {
  uint8_t any, all;
};

// Fills the layer set of every column.
LayerSetSummary BuildLayerSets(const uint8_t* regs, int line, uint16_t displayControl, int width) {
  const uint16_t inside = Reg16(regs, kRegWindowIn), outside = Reg16(regs, kRegWindowOut);
  const uint8_t outsideSet = outside & 0x3F, spriteWindowSet = (outside >> 8) & 0x3F;
  LayerSetSummary summary{outsideSet, outsideSet};
  FillVec(gLayerSet, kPpuMaxLineWidth, outsideSet);
  if (displayControl & kDisplaySpriteWindow) {
    for (int x = 0; x < width; ++x) gLayerSet[x] = tSpriteWindowMask[x] ? spriteWindowSet : gLayerSet[x];
    summary.any |= spriteWindowSet;
    summary.all &= spriteWindowSet;
  }
  // Window 1 first so that window 0 overrides it.
  for (int k = 1; k >= 0; --k) {
    if (!(displayControl & (kDisplayWindow0 << k))) continue;
    if (!InsideVertically(Reg16(regs, kRegWindowV + 2 * k), line)) continue;
    const uint8_t set = k == 0 ? inside & 0x3F : (inside >> 8) & 0x3F;
    FillWindow(HorizontalEdges(Reg16(regs, kRegWindowH + 2 * k), width), set, width);
    summary.any |= set;
    summary.all &= set;
  }
  return summary;
}

}  // namespace

void ComposeScanline(int line, const uint32_t* const bgLines[4], const uint32_t* spriteLine,
                     SpriteLineResult sprites, uint16_t displayControl) {
  const uint8_t* regs = CurrentRegisters();
  const int width = gPpuWidth;
  const int count = (width + kLanes - 1) / kLanes * kLanes;
  const bool windowed = displayControl & (kDisplayWindow0 | kDisplayWindow1 | kDisplaySpriteWindow);
  const LayerSetSummary sets = windowed ? BuildLayerSets(regs, line, displayControl, width)
                                        : LayerSetSummary{kEveryLayerSet, kEveryLayerSet};
  const uint8_t used = sets.any;
  const bool spritesShown = sprites.drawn && (displayControl & kDisplaySprites) && (used & kLayerSprites);

  const uint16_t control = Reg16(regs, kRegBlendControl);
  const int mode = (control >> 6) & 3;
  const bool semi = spritesShown && sprites.semiTransparent;
  const bool effects = (used & kEffectsAllowed) && (mode != 0 || semi);
  // The second layer matters only to alpha blending and semi-transparent
  // sprites.
  const bool withSecond = effects && (mode == 1 || semi);
  const auto targets = [&](int layer) {
    return ((control >> layer) & 1) * kFirstTarget | ((control >> (8 + layer)) & 1) * kSecondTarget;
  };

  const int32_t backdrop = static_cast<int32_t>((gPpuColours.backdrop & kColourBits) | kBackdropKey << 24) |
                           targets(kBackdropLayer);
  FillVec(gTop, count, backdrop);
  if (withSecond) FillVec(gSecond, count, backdrop);
  // Layers that every column allows skip the per-column window test.
  const auto insert = [&](const uint32_t* layerLine, uint32_t colourMask, uint32_t key, uint8_t layer) {
    kInsert[!(sets.all & layer)][withSecond](layerLine, colourMask, key, layer, count);
  };
  for (int bg = 0; bg < 4; ++bg) {
    const uint8_t layer = 1 << bg;
    if (!(displayControl & (kDisplayBg0 << bg)) || !(used & layer)) continue;
    insert(bgLines[bg], kColourBits, BgKey(bg, Reg16(regs, kRegBgControl + 2 * bg) & 3) | targets(bg), layer);
  }
  if (spritesShown) insert(spriteLine, 0xFFFFFFFFu, targets(4), kLayerSprites);

  uint32_t* out = PpuOutputBuffer() + line * gPpuStride;
  if (!effects) {
    FinishLine<0, false, false>(out, width, Coefficients{});
    return;
  }
  const uint16_t alpha = Reg16(regs, kRegBlendAlpha);
  const Coefficients k{static_cast<int16_t>(std::min(16, alpha & 0x1F)),
                       static_cast<int16_t>(std::min(16, (alpha >> 8) & 0x1F)),
                       static_cast<int16_t>(std::min(16, Reg16(regs, kRegBlendBrightness) & 0x1F))};
  kFinish[mode][windowed](out, width, k);
}
