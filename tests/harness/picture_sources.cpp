#include "tests/harness/picture_sources.h"

#include <algorithm>
#include <cstring>

#include "port/core/frame_driver.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "port/video/sprite_entry.h"
#include "tests/harness/picture_text.h"

namespace {

// The register block each line of the picture is drawn with.
using LineRegisters = uint8_t[kPpuRegisterBytes];

uint16_t LineReg16(const uint8_t* io, uint32_t offset) {
  return static_cast<uint16_t>(io[offset] | io[offset + 1] << 8);
}

// Each line's registers as the renderer draws the line: the frame driver's
// line events (the horizontal-blank transfers, interrupts and hooks, which
// may set a layer's offsets or a window's bounds line by line: a line
// scroll, a panel sliding over part of the screen) played before each line,
// as for the renderer, on the console as it stands, which is the state the
// picture's first line starts from once the blanking period has run.
// Everything they change is put back, as if the picture had only been
// looked at.
void PlayLineRegisters(LineRegisters* lines) {
  static std::vector<uint8_t> saved;  // kept: the checker reads every few frames
  KeepMachineState(&saved);
  const uint8_t* io = ConsoleAddress<const uint8_t>(kIoBase);
  for (int line = 0; line < kScreenHeight; ++line) {
    OnScanline(line);
    std::memcpy(lines[line], io, kPpuRegisterBytes);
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

// Line y of the layer, drawn with the layer's registers of that line; the
// line walks its cells once: the eight pixels of a cell share its map entry
// and tile row.
void DrawLayerLine(int layer, const TextLayer& text, int y, PictureSources* out) {
  const uint32_t charBase = text.charBase;
  const bool bpp8 = text.bpp8;
  const int widthMask = (text.size & 1 ? 512 : 256) - 1;
  const int heightMask = (text.size & 2 ? 512 : 256) - 1;
  const uint8_t* vram = Vram();
  int32_t* granules = out->layerGranule[layer].data();
  int32_t* cells = out->layerCell[layer].data();
  int16_t* colours = out->layerColour[layer].data();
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

// The layer as the registers `io` set it.
TextLayer TextLayerOf(const uint8_t* io, int layer) {
  const uint16_t control = LineReg16(io, kRegBgControl + 2u * static_cast<uint32_t>(layer));
  TextLayer text{};
  text.charBase = (control >> 2 & 3) * 0x4000u;
  text.bpp8 = control & 0x80;
  text.screenBase = (control >> 8 & 0x1F) * 0x800u;
  text.size = control >> 14 & 3;
  text.scrollX = LineReg16(io, kRegBgOffset + 4u * static_cast<uint32_t>(layer)) & 0x1FF;
  text.scrollY = LineReg16(io, kRegBgOffset + 4u * static_cast<uint32_t>(layer) + 2) & 0x1FF;
  text.priority = control & 3;
  return text;
}

}  // namespace

TextLayer ReadTextLayer(int layer) { return TextLayerOf(ConsoleAddress<const uint8_t>(kIoBase), layer); }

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

void ComposePictureSources(PictureSources* out, const uint8_t (*drawnLines)[kPpuRegisterBytes]) {
  // Each line as it is drawn: with the registers the line was drawn with,
  // or those its line events give it played now.
  static LineRegisters lines[kScreenHeight];
  if (drawnLines) {
    std::memcpy(lines, drawnLines, sizeof lines);
  } else {
    PlayLineRegisters(lines);
  }
  const uint16_t display = Reg16(kRegDisplayControl);
  // The sprites, the front one (lowest number) last so that it stays.
  std::fill(out->sprite.begin(), out->sprite.end(), int16_t{-1});
  std::vector<uint8_t> spriteWindow(kPicturePixels, 0);
  bool spritesOn[kScreenHeight];
  for (int y = 0; y < kScreenHeight; ++y)
    spritesOn[y] = LineReg16(lines[y], kRegDisplayControl) & kDisplaySprites;
  const bool anySprites =
      (display & kDisplaySprites) || std::count(spritesOn, spritesOn + kScreenHeight, true);
  for (int n = kPictureSprites - 1; n >= 0; --n) {
    PictureSprite& s = out->sprites[n];
    SpriteEntry entry;
    s = DecodeSprite(n, &entry);
    if (!anySprites || (!s.drawn && !s.window)) continue;
    if (s.x >= kScreenWidth || s.y >= kScreenHeight || s.x + s.width <= 0 || s.y + s.height <= 0) continue;
    EachSpritePixel(entry, s, [&](int x, int y, int colour) {
      if (!OnPicture(x, y) || !spritesOn[y]) return;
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
  // The layers, line by line.
  for (int layer = 0; layer < 4; ++layer) {
    out->layerDrawn[layer] = false;
    std::fill(out->layerGranule[layer].begin(), out->layerGranule[layer].end(), -1);
    std::fill(out->layerCell[layer].begin(), out->layerCell[layer].end(), -1);
    TextLayer& shown = out->layers[layer];
    shown = ReadTextLayer(layer);
    shown.rowsKnown = true;
    std::fill_n(shown.rowY, 64, kRowNotShown);
    std::fill_n(shown.rowScrollX, 64, int16_t{0});
  }
  for (int y = 0; y < kScreenHeight; ++y) {
    const uint16_t lineDisplay = LineReg16(lines[y], kRegDisplayControl);
    const int mode = lineDisplay & 7;
    for (int layer = 0; layer < 4; ++layer) {
      const bool textMode = mode == 0 || (mode == 1 && layer < 2);
      if (!textMode || !(lineDisplay >> (8 + layer) & 1)) continue;
      out->layerDrawn[layer] = true;
      const TextLayer text = TextLayerOf(lines[y], layer);
      DrawLayerLine(layer, text, y, out);
      const int py = (y + text.scrollY) & ((text.size & 2 ? 512 : 256) - 1);
      TextLayer& shown = out->layers[layer];
      if (shown.rowY[py / 8] == kRowNotShown) {
        shown.rowY[py / 8] = static_cast<int16_t>(y - py % 8);
        shown.rowScrollX[py / 8] = static_cast<int16_t>(text.scrollX);
      }
    }
  }
  // The windows' layer sets, line by line.
  for (int y = 0; y < kScreenHeight; ++y) {
    const uint8_t* io = lines[y];
    const uint16_t lineDisplay = LineReg16(io, kRegDisplayControl);
    const bool windowed = lineDisplay & kDisplayWindowBits;
    const uint16_t inside = LineReg16(io, kRegWindowIn), outside = LineReg16(io, kRegWindowOut);
    for (int x = 0; x < kScreenWidth; ++x) {
      const int p = y * kScreenWidth + x;
      uint8_t set = 0x3F;
      if (windowed) {
        set = outside & 0x3F;
        if ((lineDisplay & kDisplaySpriteWindow) && spriteWindow[static_cast<size_t>(p)])
          set = outside >> 8 & 0x3F;
        for (int k = 1; k >= 0; --k) {
          if (!(lineDisplay & (kDisplayWindow0 << k))) continue;
          const uint16_t h = LineReg16(io, kRegWindowH + 2u * static_cast<uint32_t>(k));
          const uint16_t v = LineReg16(io, kRegWindowV + 2u * static_cast<uint32_t>(k));
          if (InsideSpan(x, h >> 8, h & 0xFF, kScreenWidth) && InsideSpan(y, v >> 8, v & 0xFF, kScreenHeight))
            set = (k == 0 ? inside : inside >> 8) & 0x3F;
        }
      }
      out->allowed[static_cast<size_t>(p)] = set;
    }
  }
  // The two front sources of each pixel, and whether the second blends
  // through the first, by each line's priorities and blend.
  const int32_t* granules[4];
  for (int layer = 0; layer < 4; ++layer) granules[layer] = out->layerGranule[layer].data();
  for (int y = 0; y < kScreenHeight; ++y) {
    const uint8_t* io = lines[y];
    const uint16_t blend = LineReg16(io, kRegBlendControl);
    const int effect = blend >> 6 & 3;
    const int secondWeight = LineReg16(io, kRegBlendAlpha) >> 8 & 0x1F;
    // The layers in front-to-back order (by priority, then number).
    int order[4], orderPriority[4], priority[4];
    for (int layer = 0; layer < 4; ++layer) {
      order[layer] = layer;
      priority[layer] = TextLayerOf(io, layer).priority;
    }
    std::stable_sort(order, order + 4, [&](int a, int b) { return priority[a] < priority[b]; });
    for (int k = 0; k < 4; ++k) orderPriority[k] = priority[order[k]];
    for (int p = y * kScreenWidth; p < (y + 1) * kScreenWidth; ++p) {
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
}
