// Sprites: the attribute memory decoded once per frame and sorted into the
// lines each sprite crosses, then drawn a line at a time into the packed
// sprite line and the sprite-window mask.
#include <algorithm>
#include <cstring>

#include "port/video/ppu_internal.h"
#include "port/video/sprite_entry.h"
#include "port/video/sprite_shapes.h"

namespace {

// An entry as decoded, placed on the frame's line.
struct Sprite : SpriteEntry {
  int16_t top, x0;              // bounding box's top line and left column
  int16_t clipLeft, clipRight;  // the columns it may be drawn in
  int16_t copyX0;               // left column of a repeated copy
  bool hasCopy;
  uint16_t paletteBase;  // bank x 16 for 16-colour sprites
  uint32_t key;          // composition key for the sprite line
  bool window;
};

constexpr uint8_t kSizes[3][4][2] = {
    {{8, 8}, {16, 16}, {32, 32}, {64, 64}},  // square
    {{16, 8}, {32, 8}, {32, 16}, {64, 32}},  // wide
    {{8, 16}, {8, 32}, {16, 32}, {32, 64}},  // tall
};

// Entries that fail to decode keep leftovers from earlier frames; only those listed in
// gLineSprites may be read.
Sprite gSprites[kSpriteCount];
// Per line the sprites crossing it, highest entry first, so that the
// lowest-numbered sprite is drawn last.
uint8_t gLineSprites[kPpuLines][kSpriteCount];
uint8_t gLineSpriteCount[kPpuLines];

uint16_t OamWord(const uint8_t* oam, int entry, int word) { return Load16(oam + entry * 8 + word * 2); }

// Decodes entry i and its line and key; false when it is not drawn at all.
bool DecodeSprite(const uint8_t* oam, int i, Sprite& s) {
  if (!DecodeSpriteEntry(oam, i, &s)) return false;
  s.top = static_cast<int16_t>(s.y < 160 ? s.y : s.y - 256);
  s.window = s.mode == 2;
  s.paletteBase = static_cast<uint16_t>(s.bpp8 ? 0 : s.bank << 4);
  s.key = SpriteKey(s.priority, s.mode == 1);
  return true;
}

// Where a sprite's tiles lie: tile-number steps from one row of tiles to the
// next and from one tile to the next across.
struct TileLayout {
  uint32_t tile;
  uint32_t rowStep;
  uint32_t step;
};

template <bool Bpp8>
TileLayout Layout(const SpriteEntry& s, bool oneDimensional) {
  // Tile numbers count 32-byte units, and a 256-colour tile takes two. In the one-dimensional
  // layout a 256-colour sprite 64 pixels wide steps 16 numbers per tile row; the two-dimensional
  // layout steps 32 whatever the size.
  const uint32_t step = Bpp8 ? 2 : 1;
  return {s.tile, oneDimensional ? (s.width / 8) * step : 32u, step};
}

// Byte address of the row `ty` of the tile holding column `tx`; past the end
// of VRAM for tiles that do not exist.
template <bool Bpp8>
uint32_t RowAddress(const TileLayout& l, int tx, int ty) {
  // With 16 colours, the two-dimensional layout, tile 10, tx 9 and ty 17, the tile is 10 + 2 x 32
  // + 1 = 75, and its row 1 lies at 0x10000 + 75 x 32 + 4 = 0x10964.
  const uint32_t t = l.tile + (ty >> 3) * l.rowStep + (tx >> 3) * l.step;
  return kSpriteTileBase + (t & 0xFFFF) * 32 + (ty & 7) * (Bpp8 ? 8 : 4);
}

template <bool Bpp8>
int Texel(const uint8_t* vram, const TileLayout& l, int tx, int ty) {
  // Two 16-colour pixels share a byte, the even column in the low four bits. Addresses past VRAM
  // give index 0, which is transparent.
  const uint32_t address = RowAddress<Bpp8>(l, tx, ty) + (Bpp8 ? (tx & 7) : (tx & 7) >> 1);
  if (address >= kPpuVramBytes) return 0;
  const uint8_t byte = vram[address];
  return Bpp8 ? byte : (byte >> ((tx & 1) * 4)) & 15;
}

// Where the pixels of one sprite go on this line.
struct Target {
  uint32_t* colours;
  uint8_t* window;
  const uint32_t* palette;  // sprite colours from the sprite's bank
  uint32_t key;
};

// Overwrites without comparing priorities: as each line's list runs from the highest entry to the
// lowest, the lowest-numbered sprite with an opaque pixel wins the column. Window sprites mark the
// mask only and add no colour. The caller must keep x inside the line.
template <bool Window>
void Put(Target to, int x, int index) {
  if constexpr (Window) {
    to.window[x] = 1;
  } else {
    to.colours[x] = to.palette[index] | to.key;
  }
}

// Mosaic column: the first column of the mosaic block, counted from the
// screen's left edge.
int MosaicColumn(int x0, int c, int blockWidth) { return c - (x0 + c) % blockWidth; }

template <bool Bpp8, bool Window>
void DrawRegular(const Sprite& s, int row, int c0, int c1, bool oneDimensional, Target to) {
  const uint8_t* vram = gPpuMemory.vram;
  const TileLayout l = Layout<Bpp8>(s, oneDimensional);
  const int ty = s.vflip ? s.height - 1 - row : row;
  const int tiles = s.width / 8;
  for (int k = c0 >> 3; k <= (c1 - 1) >> 3; ++k) {
    // A horizontal flip has two parts: the tiles are taken in reverse order here, and each row's
    // pixels are reversed after loading.
    const int tileColumn = s.hflip ? tiles - 1 - k : k;
    const uint32_t address = RowAddress<Bpp8>(l, tileColumn * 8, ty);
    if (address >= kPpuVramBytes) continue;
    uint64_t bits;
    if constexpr (Bpp8) {
      bits = Load64(vram + address);
      if (s.hflip) bits = MirrorRow8(bits);
    } else {
      bits = Load32(vram + address);
      if (s.hflip) bits = MirrorRow4(static_cast<uint32_t>(bits));
    }
    if (!bits) continue;
    // Trims the outer tiles to the range: c0 = 3 and c1 = 16 draw pixels 3 to 7 of tile 0 and 0 to
    // 7 of tile 1.
    const int first = std::max(c0 - k * 8, 0), last = std::min(c1 - k * 8, 8);
    const int x = s.x0 + k * 8;
    for (int i = first; i < last; ++i) {
      const int index = Bpp8 ? (bits >> (i * 8)) & 0xFF : (bits >> (i * 4)) & 0xF;
      if (index) Put<Window>(to, x + i, index);
    }
  }
}

template <bool Bpp8, bool Window>
void DrawRegularMosaic(const Sprite& s, int row, int c0, int c1, int blockWidth, bool oneDimensional,
                       Target to) {
  const TileLayout l = Layout<Bpp8>(s, oneDimensional);
  const int ty = s.vflip ? s.height - 1 - row : row;
  for (int c = c0; c < c1; ++c) {
    // With x0 = 5 and blocks of 4, column 6 is screen column 11 and samples column 3, at screen
    // column 8. Column 1 would sample -1, left of the box, and is skipped.
    const int source = MosaicColumn(s.x0, c, blockWidth);
    if (source < 0) continue;
    const int tx = s.hflip ? s.width - 1 - source : source;
    const int index = Texel<Bpp8>(gPpuMemory.vram, l, tx, ty);
    if (index) Put<Window>(to, s.x0 + c, index);
  }
}

template <bool Bpp8, bool Window, bool Mosaic>
void DrawAffine(const Sprite& s, int spriteLine, int c0, int c1, int blockWidth, bool oneDimensional,
                Target to) {
  const TileLayout l = Layout<Bpp8>(s, oneDimensional);
  const int dy = spriteLine - (s.top + s.boxHeight / 2);
  const int halfBox = s.boxWidth / 2, halfWidth = s.width / 2, halfHeight = s.height / 2;
  const unsigned width = s.width, height = s.height;
  // u and v are 8.8 source coordinates from the picture's centre, set up for column c0 and then
  // stepped by pa and pc. With pa = 0x100 and pb = 0, a 16-pixel picture in a box of its own size
  // starts at tx 0; in a doubled box it starts at -8, and nothing is drawn until column 8.
  int32_t u = (c0 - halfBox) * s.pa + dy * s.pb;
  int32_t v = (c0 - halfBox) * s.pc + dy * s.pd;
  for (int c = c0; c < c1; ++c, u += s.pa, v += s.pc) {
    int tx, ty;
    if constexpr (Mosaic) {
      const int source = MosaicColumn(s.x0, c, blockWidth);
      if (source < 0) continue;
      AffineSpriteSource(s, source - halfBox, dy, &tx, &ty);
    } else {
      tx = (u >> 8) + halfWidth;
      ty = (v >> 8) + halfHeight;
    }
    // The unsigned casts turn negative coordinates into huge ones, so one comparison covers both
    // edges.
    if (static_cast<unsigned>(tx) >= width || static_cast<unsigned>(ty) >= height) continue;
    const int index = Texel<Bpp8>(gPpuMemory.vram, l, tx, ty);
    if (index) Put<Window>(to, s.x0 + c, index);
  }
}

template <bool Bpp8, bool Window>
void DrawSprite(const Sprite& s, int spriteLine, int c0, int c1, int blockWidth, bool oneDimensional,
                Target to) {
  // Affine routines take the screen line because they measure from the box's centre; regular ones
  // take the row within the box. Blocks one column wide use the plain routines, as spriteLine
  // already carries the vertical mosaic.
  if (s.affine) {
    if (blockWidth > 1) {
      DrawAffine<Bpp8, Window, true>(s, spriteLine, c0, c1, blockWidth, oneDimensional, to);
    } else {
      DrawAffine<Bpp8, Window, false>(s, spriteLine, c0, c1, blockWidth, oneDimensional, to);
    }
  } else if (blockWidth > 1) {
    DrawRegularMosaic<Bpp8, Window>(s, spriteLine - s.top, c0, c1, blockWidth, oneDimensional, to);
  } else {
    DrawRegular<Bpp8, Window>(s, spriteLine - s.top, c0, c1, oneDimensional, to);
  }
}

using DrawRoutine = void (*)(const Sprite&, int, int, int, int, bool, Target);
constexpr DrawRoutine kDraw[2][2] = {
    {DrawSprite<false, false>, DrawSprite<false, true>},  // 16 colours: normal, window
    {DrawSprite<true, false>, DrawSprite<true, true>},    // 256 colours
};

// Columns and clip range of entry i; in a wide frame from its placement.
void PlaceSprite(int i, Sprite& s) {
  const int width = gPpuWidth;
  s.hasCopy = false;
  if (!gPpuWide.active || width <= 240) {
    // X wraps at 512: with width 240, X = 500 gives x0 = -12, while X = 300 gives -212, off screen
    // even for the widest box of 128.
    s.x0 = static_cast<int16_t>(s.x < width ? s.x : s.x - 512);
    s.clipLeft = 0;
    s.clipRight = static_cast<int16_t>(std::min(width, kPpuMaxLineWidth));
    return;
  }
  const PpuWidePlacement& p = gPpuWide.placements[i];
  const int x0 = s.x < p.wrap ? p.offset + s.x : p.offset + s.x - 512;
  s.x0 = static_cast<int16_t>(x0);
  // The line buffers end at the frame's edges, whatever the record says.
  s.clipLeft = static_cast<int16_t>(std::max<int>(p.clipLeft, 0));
  s.clipRight = static_cast<int16_t>(std::min<int>(p.clipRight, std::min(width, kPpuMaxLineWidth)));
  if (p.repeat == 0) return;
  // At most one copy is made, the left one first. With clip range 0 to 320, repeat 256 and a box
  // 32 wide, x0 = 270 copies to 14; for x0 = 10 a left copy would end at -214, so it goes to 266.
  if (x0 - p.repeat + s.boxWidth > p.clipLeft) {
    s.copyX0 = static_cast<int16_t>(x0 - p.repeat);
    s.hasCopy = true;
  } else if (x0 + p.repeat < p.clipRight) {
    s.copyX0 = static_cast<int16_t>(x0 + p.repeat);
    s.hasCopy = true;
  }
}

}  // namespace

bool SpriteShapeSize(int shape, int size, int* width, int* height) {
  if (shape < 0 || shape > 2 || size < 0 || size > 3) {
    *width = *height = 0;
    return false;
  }
  *width = kSizes[shape][size][0];
  *height = kSizes[shape][size][1];
  return true;
}

bool DecodeSpriteEntry(const uint8_t* oam, int n, SpriteEntry* s) {
  const uint16_t a0 = OamWord(oam, n, 0), a1 = OamWord(oam, n, 1), a2 = OamWord(oam, n, 2);
  const int shape = a0 >> 14;
  s->affine = a0 & 0x100;
  // Bit 9 hides a regular sprite but doubles the box of an affine one, so it has meaning only
  // together with the affine bit. On false the remaining fields are not set.
  if (shape == 3 || (!s->affine && (a0 & 0x200))) return false;
  const int size = a1 >> 14;
  s->width = kSizes[shape][size][0];
  s->height = kSizes[shape][size][1];
  const bool doubleSize = s->affine && (a0 & 0x200);
  s->boxWidth = static_cast<int16_t>(doubleSize ? 2 * s->width : s->width);
  s->boxHeight = static_cast<int16_t>(doubleSize ? 2 * s->height : s->height);
  s->y = static_cast<int16_t>(a0 & 0xFF);
  s->x = static_cast<int16_t>(a1 & 0x1FF);
  s->mode = static_cast<uint8_t>((a0 >> 10) & 3);
  s->mosaic = a0 & 0x1000;
  s->bpp8 = a0 & 0x2000;
  // In an affine entry these bits belong to the group number, so they must not count as flips.
  s->hflip = !s->affine && (a1 & 0x1000);
  s->vflip = !s->affine && (a1 & 0x2000);
  s->tile = a2 & 0x3FF;
  s->bank = static_cast<uint8_t>(a2 >> 12);
  s->priority = static_cast<uint8_t>((a2 >> 10) & 3);
  s->pa = s->pb = s->pc = s->pd = 0;
  if (s->affine) {
    // A group's four parameters sit in the fourth word of four consecutive entries: group 3 uses
    // entries 12 to 15.
    const int group = (a1 >> 9) & 0x1F;
    s->pa = static_cast<int16_t>(OamWord(oam, group * 4 + 0, 3));
    s->pb = static_cast<int16_t>(OamWord(oam, group * 4 + 1, 3));
    s->pc = static_cast<int16_t>(OamWord(oam, group * 4 + 2, 3));
    s->pd = static_cast<int16_t>(OamWord(oam, group * 4 + 3, 3));
  }
  return true;
}

int SpriteBoxTexel(const SpriteEntry& s, const uint8_t* vram, int column, int row, bool oneDimensional) {
  int tx, ty;
  // Only the affine path is tested against the picture's size; for a regular sprite, column and
  // row must already lie inside the box. The result leaves out the bank, so a 16-colour sprite
  // gives 0 to 15.
  if (s.affine) {
    AffineSpriteSource(s, column - s.boxWidth / 2, row - s.boxHeight / 2, &tx, &ty);
    if (static_cast<unsigned>(tx) >= static_cast<unsigned>(s.width) ||
        static_cast<unsigned>(ty) >= static_cast<unsigned>(s.height))
      return 0;
  } else {
    tx = s.hflip ? s.width - 1 - column : column;
    ty = s.vflip ? s.height - 1 - row : row;
  }
  return s.bpp8 ? Texel<true>(vram, Layout<true>(s, oneDimensional), tx, ty)
                : Texel<false>(vram, Layout<false>(s, oneDimensional), tx, ty);
}

// Placement depends on gPpuWidth and gPpuWide, so both must be set before this runs.
void PrepareSpriteFrame() {
  std::memset(gLineSpriteCount, 0, sizeof gLineSpriteCount);
  const uint8_t* oam = gPpuMemory.oam;
  for (int i = kSpriteCount - 1; i >= 0; --i) {
    Sprite& s = gSprites[i];
    if (!DecodeSprite(oam, i, s)) continue;
    PlaceSprite(i, s);
    const int first = std::max<int>(s.top, 0), last = std::min<int>(s.top + s.boxHeight, kPpuLines);
    for (int line = first; line < last; ++line) gLineSprites[line][gLineSpriteCount[line]++] = i;
  }
}

SpriteLineResult RenderSpriteLine(int line, bool oneDimensional, uint32_t* out) {
  const int width = gPpuWidth;
  // Cleared before the early return, so a line without sprites also leaves an empty mask. The
  // sprite line itself then keeps old pixels, which the false result marks as not to be used.
  std::memset(tSpriteWindowMask, 0, width);
  const int count = gLineSpriteCount[line];
  if (count == 0) return {false, false};
  std::memset(out, 0, width * sizeof(uint32_t));

  // Taken from the line's own registers, so mosaic can change between lines. 0x3100 means blocks 2
  // wide and 4 high.
  const uint16_t mosaic = Reg16(CurrentRegisters(), kRegMosaic);
  const int blockWidth = ((mosaic >> 8) & 0xF) + 1;
  const int blockHeight = ((mosaic >> 12) & 0xF) + 1;
  const bool mosaicOn = (mosaic & 0xFF00) != 0;

  Target to{out, tSpriteWindowMask, nullptr, 0};
  bool semiTransparent = false;
  for (int k = 0; k < count; ++k) {
    const Sprite& s = gSprites[gLineSprites[line][k]];
    const bool useMosaic = s.mosaic && mosaicOn;
    int spriteLine = line;
    if (useMosaic) {
      spriteLine = line - line % blockHeight;
      if (spriteLine < s.top) continue;
    }
    const auto draw = [&](const Sprite& at) {
      if (at.x0 + at.boxWidth <= at.clipLeft || at.x0 >= at.clipRight) return;
      const int c0 = std::max(at.clipLeft - at.x0, 0), c1 = std::min<int>(at.clipRight - at.x0, at.boxWidth);
      // Set even if the sprite's pixels here turn out transparent or are covered later; it only
      // says that such pixels may exist.
      semiTransparent |= (at.key & 0x01000000u) != 0;
      to.palette = gPpuColours.spriteRgb + at.paletteBase;
      to.key = at.key;
      kDraw[at.bpp8][at.window](at, spriteLine, c0, c1, useMosaic ? blockWidth : 1, oneDimensional, to);
    };
    draw(s);
    if (s.hasCopy) {
      // The copy differs only in its left column, from which draw works out the clipping and the
      // mosaic grid afresh.
      Sprite copy = s;
      copy.x0 = s.copyX0;
      draw(copy);
    }
  }
  return {true, semiTransparent};
}
