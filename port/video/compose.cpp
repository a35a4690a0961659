// Layer composition for one line: the window layer sets, the two front
// visible layers at every column, then the colour effect (alpha blending,
// brightening, darkening) and the output pixels.
#include <algorithm>
#include <cstring>

#include "port/video/ppu_internal.h"

namespace {

// Window layer-set bits.
constexpr uint8_t kLayerSprites = 1 << 4;
constexpr uint8_t kEffectsAllowed = 1 << 5;
constexpr uint8_t kAllLayers = 0x3F;

// Per column: the front and second visible layer as packed pixels.
uint32_t gTop[kPpuMaxLineWidth];
uint32_t gSecond[kPpuMaxLineWidth];
uint8_t gLayerSet[kPpuMaxLineWidth];

struct Effect {
  uint8_t firstBySlot;   // first-target layers by key slot
  uint8_t secondBySlot;  // second-target layers by key slot
  int eva, evb;
  uint8_t brighten[32], darken[32];
};

// Layer bits (0-3 backgrounds, 4 sprites, 5 backdrop) to key slots (0
// sprites, 1-4 backgrounds, 7 backdrop).
uint8_t LayersBySlot(uint32_t layers) {
  return static_cast<uint8_t>((layers >> 4 & 1) | (layers & 0xF) << 1 | (layers >> 5 & 1) << 7);
}
int Slot(uint32_t pixel) { return (pixel >> 25) & 7; }
bool IsSemiTransparentSprite(uint32_t pixel) { return pixel & 0x01000000u; }
bool InSet(uint8_t bySlot, uint32_t pixel) { return (bySlot >> Slot(pixel)) & 1; }

uint32_t Channel(uint32_t pixel, int shift) { return (pixel >> shift) & 31; }

uint32_t AlphaBlend(uint32_t top, uint32_t second, const Effect& e) {
  uint32_t out = 0;
  for (int shift = 3; shift <= 19; shift += 8) {
    const uint32_t c =
        std::min<uint32_t>(31, (Channel(top, shift) * e.eva + Channel(second, shift) * e.evb) >> 4);
    out |= c << shift;
  }
  return out;
}

uint32_t Remap(uint32_t pixel, const uint8_t* table) {
  return uint32_t{table[Channel(pixel, 3)]} << 3 | uint32_t{table[Channel(pixel, 11)]} << 11 |
         uint32_t{table[Channel(pixel, 19)]} << 19;
}

// Inserts one layer into the per-column front two: v is the layer's packed
// pixel, or all ones where it is not visible.
void Insert(int x, uint32_t v) {
  const uint32_t top = gTop[x];
  gTop[x] = std::min(top, v);
  gSecond[x] = std::min(gSecond[x], std::max(top, v));
}

template <bool Windowed>
void InsertBackground(const uint32_t* line, uint32_t key, uint8_t layer, int width) {
  for (int x = 0; x < width; ++x) {
    const uint32_t p = line[x];
    const bool visible = p != 0 && (!Windowed || (gLayerSet[x] & layer));
    Insert(x, visible ? (p & 0x00FFFFFFu) | key : 0xFFFFFFFFu);
  }
}

template <bool Windowed>
void InsertSprites(const uint32_t* line, int width) {
  for (int x = 0; x < width; ++x) {
    const uint32_t p = line[x];
    const bool visible = p != 0 && (!Windowed || (gLayerSet[x] & kLayerSprites));
    Insert(x, visible ? p : 0xFFFFFFFFu);
  }
}

template <int Mode>
uint32_t ApplyEffect(uint32_t top, uint32_t second, const Effect& e) {
  if (IsSemiTransparentSprite(top)) {
    // Kept: a semi-transparent sprite blends with any second target whatever
    // the effect field, and is otherwise brightened or darkened without its
    // own first-target bit being asked.
    if (InSet(e.secondBySlot, second)) return AlphaBlend(top, second, e);
    if (Mode == 2) return Remap(top, e.brighten);
    if (Mode == 3) return Remap(top, e.darken);
    return top;
  }
  if (Mode == 0 || !InSet(e.firstBySlot, top)) return top;
  if (Mode == 1) return InSet(e.secondBySlot, second) ? AlphaBlend(top, second, e) : top;
  return Remap(top, Mode == 2 ? e.brighten : e.darken);
}

template <int Mode, bool Windowed>
void FinishLine(uint32_t* out, int width, const Effect& e) {
  for (int x = 0; x < width; ++x) {
    uint32_t p = gTop[x];
    if (!Windowed || (gLayerSet[x] & kEffectsAllowed)) p = ApplyEffect<Mode>(p, gSecond[x], e);
    out[x] = (p & 0x00FFFFFFu) | 0xFF000000u;
  }
}

using FinishRoutine = void (*)(uint32_t*, int, const Effect&);
constexpr FinishRoutine kFinish[4][2] = {
    {FinishLine<0, false>, FinishLine<0, true>},  // no effect
    {FinishLine<1, false>, FinishLine<1, true>},  // alpha blending
    {FinishLine<2, false>, FinishLine<2, true>},  // brighten
    {FinishLine<3, false>, FinishLine<3, true>},  // darken
};

struct WindowEdges {
  int left, right;  // right clamped to the line width; left may lie beyond it
};

WindowEdges HorizontalEdges(uint16_t reg, int width) { return {reg >> 8, std::min(reg & 0xFF, width)}; }

bool InsideVertically(uint16_t reg, int line) {
  const int top = reg >> 8, bottom = std::min(reg & 0xFF, kPpuLines);
  return bottom < top ? (line < bottom || line >= top) : (top <= line && line < bottom);
}

void FillWindow(WindowEdges w, uint8_t set, int width) {
  if (w.left > w.right) {
    std::memset(gLayerSet, set, w.right);
    if (w.left < width) std::memset(gLayerSet + w.left, set, width - w.left);
  } else if (w.left < w.right) {
    std::memset(gLayerSet + w.left, set, w.right - w.left);
  }
}

// Fills the layer set of every column; returns the union of the sets used.
uint8_t BuildLayerSets(const uint8_t* regs, int line, uint16_t displayControl, int width) {
  const uint16_t inside = Reg16(regs, kRegWindowInside), outside = Reg16(regs, kRegWindowOutside);
  const uint8_t outsideSet = outside & 0x3F, spriteWindowSet = (outside >> 8) & 0x3F;
  uint8_t used = outsideSet;
  std::memset(gLayerSet, outsideSet, width);
  if (displayControl & kDcSpriteWindow) {
    for (int x = 0; x < width; ++x) gLayerSet[x] = tSpriteWindowMask[x] ? spriteWindowSet : gLayerSet[x];
    used |= spriteWindowSet;
  }
  // Window 1 first so that window 0 overrides it.
  for (int k = 1; k >= 0; --k) {
    if (!(displayControl & (kDcWindow0 << k))) continue;
    if (!InsideVertically(Reg16(regs, kRegWindowV + 2 * k), line)) continue;
    const uint8_t set = k == 0 ? inside & 0x3F : (inside >> 8) & 0x3F;
    FillWindow(HorizontalEdges(Reg16(regs, kRegWindowH + 2 * k), width), set, width);
    used |= set;
  }
  return used;
}

void SetUpEffect(const uint8_t* regs, Effect& e) {
  const uint16_t control = Reg16(regs, kRegBlendControl);
  const uint16_t alpha = Reg16(regs, kRegBlendAlpha);
  const int evy = std::min(16, Reg16(regs, kRegBrightness) & 0x1F);
  e.firstBySlot = LayersBySlot(control & 0x3F);
  e.secondBySlot = LayersBySlot((control >> 8) & 0x3F);
  e.eva = std::min(16, alpha & 0x1F);
  e.evb = std::min(16, (alpha >> 8) & 0x1F);
  for (int c = 0; c < 32; ++c) {
    e.brighten[c] = static_cast<uint8_t>(c + (((31 - c) * evy) >> 4));
    e.darken[c] = static_cast<uint8_t>(c - ((c * evy) >> 4));
  }
}

}  // namespace

void ComposeScanline(int line, const uint32_t* const bgLines[4], const uint32_t* sprites,
                     uint16_t displayControl) {
  const uint8_t* regs = CurrentRegisters();
  const int width = gPpuWidth;
  const bool windowed = displayControl & (kDcWindow0 | kDcWindow1 | kDcSpriteWindow);
  const uint8_t used = windowed ? BuildLayerSets(regs, line, displayControl, width) : kAllLayers;

  const uint32_t backdrop = (gPpuColours.backdrop & 0x00FFFFFFu) | kBackdropKey << 24;
  std::fill_n(gTop, width, backdrop);
  std::fill_n(gSecond, width, backdrop);
  for (int bg = 0; bg < 4; ++bg) {
    const uint8_t layer = 1 << bg;
    if (!(displayControl & (kDcBg0 << bg)) || !(used & layer)) continue;
    const uint32_t key = BgKey(bg, Reg16(regs, kRegBgControl + 2 * bg) & 3);
    (windowed ? InsertBackground<true> : InsertBackground<false>)(bgLines[bg], key, layer, width);
  }
  if (sprites && (displayControl & kDcSprites) && (used & kLayerSprites)) {
    (windowed ? InsertSprites<true> : InsertSprites<false>)(sprites, width);
  }

  Effect e;
  SetUpEffect(regs, e);
  const int mode = (Reg16(regs, kRegBlendControl) >> 6) & 3;
  kFinish[mode][windowed](PpuOutputBuffer() + line * gPpuStride, width, e);
}
