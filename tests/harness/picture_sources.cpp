#include "tests/harness/picture_sources.h"

#include <algorithm>

#include "port/core/frame_driver.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "port/video/sprite_entry.h"
#include "tests/harness/picture_text.h"

namespace {

// The registers that set the windows, as one line of the picture is drawn
// with them.
struct LineWindows {
  uint16_t display;
  uint16_t h[2], v[2];
  uint16_t inside, outside;
};

LineWindows WindowsNow() {
  LineWindows w;
  w.display = Reg16(kRegDisplayControl);
  for (int k = 0; k < 2; ++k) {
    w.h[k] = Reg16(kRegWindowH + 2u * static_cast<uint32_t>(k));
    w.v[k] = Reg16(kRegWindowV + 2u * static_cast<uint32_t>(k));
  }
  w.inside = Reg16(kRegWindowIn);
  w.outside = Reg16(kRegWindowOut);
  return w;
}

// Each line's windows as the renderer draws the line: the frame driver's
// line events (the horizontal-blank transfers and interrupts, which may set
// a window's bounds line by line) played before each line, as for the
// renderer, on the console as it stands. Everything they change is put
// back, as if the picture had only been looked at. With no window on, the
// lines need not be played.
void ReadLineWindows(LineWindows* lines) {
  const LineWindows now = WindowsNow();
  if (!(now.display & kDisplayWindowBits)) {
    std::fill_n(lines, kScreenHeight, now);
    return;
  }
  static std::vector<uint8_t> saved;  // kept: the checker reads every few frames
  KeepMachineState(&saved);
  for (int line = 0; line < kScreenHeight; ++line) {
    OnScanline(line);
    lines[line] = WindowsNow();
  }
  PutMachineStateBack(saved);
}

const uint8_t* Vram() { return ConsoleAddress<const uint8_t>(kVramBase); }

// The sprite's place and shape, as the renderer decodes its entry into
// `entry`; `drawn` false for a sprite the picture leaves out (hidden or of
// no shape). An affine sprite's place and shape are its box's. The fourth
// mode draws as a regular sprite, as the renderer draws it. A box from a y
// below 160 starts there, however tall it is (a double-size box from y
// 129-159 is cut at the picture's bottom, not wrapped to its top); from 160
// on it wraps to the top where it reaches the picture, and is otherwise
// kept below it, where a column run off the picture continues.
PictureSprite DecodeSprite(int n, SpriteEntry* entry) {
  PictureSprite s{};
  if (!DecodeSpriteEntry(ConsoleAddress<const uint8_t>(kOamBase), n, entry)) return s;
  s.width = entry->boxWidth;
  s.height = entry->boxHeight;
  s.x = entry->x < kScreenWidth ? entry->x : entry->x - 512;
  s.y = entry->y;
  if (s.y >= kScreenHeight && s.y + s.height > 256) s.y -= 256;
  s.bank = entry->bank;
  s.priority = entry->priority;
  s.semiTransparent = entry->mode == 1;
  s.window = entry->mode == 2;
  s.drawn = entry->mode != 2;
  return s;
}

// Calls `pixel(x, y, colour)` for each opaque pixel of sprite `s` (its
// entry `entry`), on the picture or not: the renderer's own rule, an
// affine sprite sampled through its group's parameters within its box.
template <typename Pixel>
void EachSpritePixel(const SpriteEntry& entry, const PictureSprite& s, Pixel pixel) {
  const bool oneDimensional = Reg16(kRegDisplayControl) & 0x40;
  const uint8_t* vram = Vram();
  for (int r = 0; r < s.height; ++r) {
    for (int c = 0; c < s.width; ++c) {
      const int index = SpriteBoxTexel(entry, vram, c, r, oneDimensional);
      if (index) pixel(s.x + c, s.y + r, entry.bpp8 ? index : 16 * s.bank + index);
    }
  }
}

bool OnPicture(int x, int y) { return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight; }

}  // namespace

PictureSprite ShownSpriteBox(int n, const PictureSprite& sprite) {
  SpriteEntry entry{};
  if (!DecodeSpriteEntry(ConsoleAddress<const uint8_t>(kOamBase), n, &entry) || !entry.affine) return sprite;
  int x0 = sprite.width, y0 = sprite.height, x1 = -1, y1 = -1;
  for (int r = 0; r < sprite.height; ++r) {
    for (int c = 0; c < sprite.width; ++c) {
      int tx, ty;
      AffineSpriteSource(entry, c - sprite.width / 2, r - sprite.height / 2, &tx, &ty);
      if (tx < 0 || ty < 0 || tx >= entry.width || ty >= entry.height) continue;
      x0 = std::min(x0, c);
      y0 = std::min(y0, r);
      x1 = std::max(x1, c);
      y1 = std::max(y1, r);
    }
  }
  PictureSprite shown = sprite;
  if (x1 < 0) {
    shown.width = shown.height = 0;
    return shown;
  }
  shown.x += x0;
  shown.y += y0;
  shown.width = x1 - x0 + 1;
  shown.height = y1 - y0 + 1;
  return shown;
}

namespace {

// Whether `at` lies inside a window's span, wrapping as the console does.
bool InsideSpan(int at, int first, int end, int limit) {
  end = std::min(end, limit);
  return end < first ? (at < end || at >= first) : (first <= at && at < end);
}

// Each row walks its cells once: the eight pixels of a cell share its map
// entry and tile row.
void DrawLayer(int layer, PictureSources* out) {
  const TextLayer text = ReadTextLayer(layer);
  const uint32_t charBase = text.charBase;
  const bool bpp8 = text.bpp8;
  const int widthMask = (text.size & 1 ? 512 : 256) - 1;
  const int heightMask = (text.size & 2 ? 512 : 256) - 1;
  const uint8_t* vram = Vram();
  int32_t* granules = out->layerGranule[layer].data();
  int32_t* cells = out->layerCell[layer].data();
  int16_t* colours = out->layerColour[layer].data();
  for (int y = 0; y < kScreenHeight; ++y) {
    const int py = (y + text.scrollY) & heightMask;
    int lastMx = -1;
    uint32_t cell = 0;
    uint16_t entry = 0;
    uint32_t row = 0;
    bool readable = false;
    for (int x = 0; x < kScreenWidth; ++x) {
      const int px = (x + text.scrollX) & widthMask;
      const int mx = px / 8;
      if (mx != lastMx) {
        lastMx = mx;
        cell = TextLayerCell(text, mx, py / 8);
        readable = cell + 2 <= kBgVramSize;
        if (readable) {
          entry = *ConsoleAddress<const uint16_t>(kVramBase + cell);
          const int ty = entry & 0x800 ? 7 - py % 8 : py % 8;
          row = charBase + (entry & 0x3FFu) * (bpp8 ? 64u : 32u) + static_cast<uint32_t>(ty) * (bpp8 ? 8 : 4);
          readable = row + (bpp8 ? 8 : 4) <= kBgVramSize;
        }
      }
      const int p = y * kScreenWidth + x;
      granules[p] = cells[p] = -1;
      if (!readable) continue;
      const int tx = entry & 0x400 ? 7 - px % 8 : px % 8;
      int index;
      if (bpp8) {
        index = vram[row + static_cast<uint32_t>(tx)];
      } else {
        const uint8_t byte = vram[row + static_cast<uint32_t>(tx / 2)];
        index = tx % 2 ? byte >> 4 : byte & 0xF;
      }
      if (!index) continue;
      granules[p] = static_cast<int32_t>(row / 32);
      colours[p] = static_cast<int16_t>(bpp8 ? index : 16 * (entry >> 12) + index);
      cells[p] = static_cast<int32_t>(cell);
    }
  }
}

}  // namespace

TextLayer ReadTextLayer(int layer) {
  const uint16_t control = Reg16(kRegBgControl + 2u * static_cast<uint32_t>(layer));
  TextLayer text{};
  text.charBase = (control >> 2 & 3) * 0x4000u;
  text.bpp8 = control & 0x80;
  text.screenBase = (control >> 8 & 0x1F) * 0x800u;
  text.size = control >> 14 & 3;
  text.scrollX = Reg16(kRegBgOffset + 4u * static_cast<uint32_t>(layer)) & 0x1FF;
  text.scrollY = Reg16(kRegBgOffset + 4u * static_cast<uint32_t>(layer) + 2) & 0x1FF;
  text.priority = control & 3;
  return text;
}

uint32_t TextLayerCell(const TextLayer& layer, int mx, int my) {
  uint32_t block = 0;
  if (mx >= 32) block += 1;
  if (my >= 32) block += layer.size == 3 ? 2 : 1;
  return layer.screenBase + block * 0x800u + 2u * static_cast<uint32_t>((my % 32) * 32 + mx % 32);
}

PictureSources::PictureSources() {
  for (int layer = 0; layer < 4; ++layer) {
    layerGranule[layer].assign(kPicturePixels, -1);
    layerCell[layer].assign(kPicturePixels, -1);
    layerColour[layer].assign(kPicturePixels, -1);
  }
  sprite.assign(kPicturePixels, -1);
  spriteColour.assign(kPicturePixels, -1);
  top.assign(kPicturePixels, kSourceBackdrop);
  through.assign(kPicturePixels, kSourceBackdrop);
  allowed.assign(kPicturePixels, 0x3F);
  translucent.assign(kPicturePixels, 0);
}

std::vector<int> SpritePicturePixels(int n) {
  std::vector<int> pixels;
  SpriteEntry entry;
  const PictureSprite s = DecodeSprite(n, &entry);
  if (!s.drawn) return pixels;
  EachSpritePixel(entry, s, [&](int x, int y, int) {
    if (OnPicture(x, y)) pixels.push_back(y * kScreenWidth + x);
  });
  return pixels;
}

bool SpriteHasPixels(int n) {
  SpriteEntry entry;
  const PictureSprite s = DecodeSprite(n, &entry);
  bool any = false;
  if (s.drawn) EachSpritePixel(entry, s, [&](int, int, int) { any = true; });
  return any;
}

void ComposePictureSources(PictureSources* out) {
  const uint16_t display = Reg16(kRegDisplayControl);
  const int mode = display & 7;
  // The sprites, the front one (lowest number) last so that it stays.
  std::fill(out->sprite.begin(), out->sprite.end(), int16_t{-1});
  std::vector<uint8_t> spriteWindow(kPicturePixels, 0);
  const bool spritesOn = display & kDisplaySprites;
  for (int n = kPictureSprites - 1; n >= 0; --n) {
    PictureSprite& s = out->sprites[n];
    SpriteEntry entry;
    s = DecodeSprite(n, &entry);
    if (!spritesOn || (!s.drawn && !s.window)) continue;
    if (s.x >= kScreenWidth || s.y >= kScreenHeight || s.x + s.width <= 0 || s.y + s.height <= 0) continue;
    EachSpritePixel(entry, s, [&](int x, int y, int colour) {
      if (!OnPicture(x, y)) return;
      const int p = y * kScreenWidth + x;
      if (s.window) {
        spriteWindow[static_cast<size_t>(p)] = 1;
        return;
      }
      ++s.pixels;
      out->sprite[static_cast<size_t>(p)] = static_cast<int16_t>(n);
      out->spriteColour[static_cast<size_t>(p)] = static_cast<int16_t>(256 + colour);
    });
  }
  // The layers.
  for (int layer = 0; layer < 4; ++layer) {
    const bool text = mode == 0 || (mode == 1 && layer < 2);
    out->layerDrawn[layer] = text && (display >> (8 + layer) & 1);
    if (out->layerDrawn[layer]) {
      DrawLayer(layer, out);
    } else {
      std::fill(out->layerGranule[layer].begin(), out->layerGranule[layer].end(), -1);
      std::fill(out->layerCell[layer].begin(), out->layerCell[layer].end(), -1);
    }
  }
  // The windows' layer sets, line by line as the lines are drawn.
  static LineWindows lines[kScreenHeight];
  ReadLineWindows(lines);
  for (int y = 0; y < kScreenHeight; ++y) {
    const LineWindows& w = lines[y];
    const bool windowed = w.display & kDisplayWindowBits;
    for (int x = 0; x < kScreenWidth; ++x) {
      const int p = y * kScreenWidth + x;
      uint8_t set = 0x3F;
      if (windowed) {
        set = w.outside & 0x3F;
        if ((w.display & kDisplaySpriteWindow) && spriteWindow[static_cast<size_t>(p)])
          set = w.outside >> 8 & 0x3F;
        for (int k = 1; k >= 0; --k) {
          if (!(w.display & (kDisplayWindow0 << k))) continue;
          const uint16_t h = w.h[k], v = w.v[k];
          if (InsideSpan(x, h >> 8, h & 0xFF, kScreenWidth) && InsideSpan(y, v >> 8, v & 0xFF, kScreenHeight))
            set = (k == 0 ? w.inside : w.inside >> 8) & 0x3F;
        }
      }
      out->allowed[static_cast<size_t>(p)] = set;
    }
  }
  // The two front sources of each pixel, and whether the second blends
  // through the first.
  const uint16_t blend = Reg16(kRegBlendControl);
  const int effect = blend >> 6 & 3;
  const int secondWeight = Reg16(kRegBlendAlpha) >> 8 & 0x1F;
  // The layers in front-to-back order (by priority, then number), read once.
  int order[4], orderPriority[4];
  const int32_t* granules[4];
  for (int layer = 0; layer < 4; ++layer) {
    order[layer] = layer;
    orderPriority[layer] = ReadTextLayer(layer).priority;
    granules[layer] = out->layerGranule[layer].data();
  }
  std::stable_sort(order, order + 4, [&](int a, int b) { return orderPriority[a] < orderPriority[b]; });
  for (int layer = 0; layer < 4; ++layer) orderPriority[layer] = ReadTextLayer(order[layer]).priority;
  for (int p = 0; p < kPicturePixels; ++p) {
    const uint8_t set = out->allowed[static_cast<size_t>(p)];
    uint8_t front[2] = {kSourceBackdrop, kSourceBackdrop};
    int found = 0;
    const int n = out->sprite[static_cast<size_t>(p)];
    const int spritePriority = n >= 0 && (set & 0x10) ? out->sprites[n].priority : 4;
    bool spriteTaken = false;
    for (int k = 0; k < 4 && found < 2; ++k) {
      const int layer = order[k];
      if (!spriteTaken && spritePriority <= orderPriority[k]) {
        front[found++] = kSourceSprite;
        spriteTaken = true;
        if (found == 2) break;
      }
      if ((set >> layer & 1) && granules[layer][p] >= 0) front[found++] = static_cast<uint8_t>(layer);
    }
    if (!spriteTaken && found < 2 && spritePriority < 4) front[found++] = kSourceSprite;
    out->top[static_cast<size_t>(p)] = front[0];
    const bool semiSprite = front[0] == kSourceSprite && out->sprites[n].semiTransparent;
    const bool firstTarget = blend >> front[0] & 1;
    const bool secondTarget = front[1] != kSourceBackdrop && (blend >> (8 + front[1]) & 1);
    const bool blends =
        secondTarget && secondWeight > 0 && (semiSprite || (effect == 1 && firstTarget && (set & 0x20)));
    out->through[static_cast<size_t>(p)] = blends ? front[1] : kSourceBackdrop;
    out->translucent[static_cast<size_t>(p)] = effect == 1 && front[0] < 4 && firstTarget && (set & 0x20);
  }
}
