/*
 * Draws a frame in two passes: RenderReferenceFrame first runs the callbacks and copies registers
 * and palettes into a LineState per line, then hands the lines to DrawLine. In between it walks
 * the states in order to settle where each line's affine background starts. DrawLine collects the
 * line's sprites once, then asks for four background colours and one SpritePoint per column, and
 * ComposePixel stacks these, applies windows and mixes the front two. Along this path colour 0
 * means "no pixel", which works because ReferenceColour sets the top byte, so that even black is
 * nonzero.
 */
#include "tests/port/video/reference_renderer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {

// Tile addresses built from registers can pass this limit, so the tile readers check against it
// before touching the array.
constexpr uint32_t kVramBytes = 0x18000;
constexpr uint32_t kReferenceRendererSpriteTileBase = 0x10000;
constexpr uint32_t kWhite = 0xFFFFFFFF;

// Backgrounds are layers 0 to 3, and these two continue the numbering. The numbers double as bit
// positions in both target halves of the blend control. In a window's layer set bit 4 is the
// sprites too, but bit 5 there allows colour effects and has nothing to do with the backdrop.
constexpr int kLayerSprites = 4;
constexpr int kLayerBackdrop = 5;

// Display control bits.
constexpr uint16_t kOneDimensionalSprites = 0x0040;
constexpr uint16_t kForcedBlank = 0x0080;
// Shifted left by the background number to test backgrounds 1 to 3, so the four bits must stay
// adjacent.
constexpr uint16_t kBackground0On = 0x0100;
constexpr uint16_t kReferenceRendererSpritesOn = 0x1000;
// Shifted left by the window number: window 1 is 0x4000.
constexpr uint16_t kWindow0On = 0x2000;
constexpr uint16_t kSpriteWindowOn = 0x8000;

// Register offsets in the I/O block.
constexpr int kReferenceRendererDisplayControl = 0x000;
constexpr int kAffineA = 0x020;
constexpr int kAffineB = 0x022;
constexpr int kAffineC = 0x024;
constexpr int kAffineD = 0x026;
constexpr int kReferenceRendererAffineX = 0x028;
constexpr int kReferenceRendererAffineY = 0x02C;
constexpr int kWindowInside = 0x048;
constexpr int kWindowOutside = 0x04A;
constexpr int kMosaic = 0x04C;
constexpr int kBlendControl = 0x050;
constexpr int kBlendWeights = 0x052;
constexpr int kBrightness = 0x054;

int BackgroundControlOffset(int bg) { return 0x008 + 2 * bg; }

// Puts the low byte first whatever the host's byte order, and needs no alignment. It reads offset
// + 1 as well, so the offset must stop one short of the end.
uint16_t Read16(const uint8_t* bytes, uint32_t offset) {
  return static_cast<uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

// Takes bits firstBit to firstBit + bitCount - 1 as an unsigned number: Field(0x0414, 8, 5) is 4.
// The mask needs bitCount below 32.
int Field(uint32_t value, int firstBit, int bitCount) {
  return static_cast<int>((value >> firstBit) & ((1u << bitCount) - 1));
}

// The reference point registers hold 28-bit signed values.
int32_t ReadReferencePoint(const uint8_t* io, int offset) {
  const uint32_t raw = Read16(io, offset) | static_cast<uint32_t>(Read16(io, offset + 2)) << 16;
  // The left shift drops the four bits above the 28, and the signed right shift copies bit 27 down
  // as the sign. 0xF0000300 reads as 0x300, and 0x0FFFF800 as -2048, which is -8.0.
  return static_cast<int32_t>(raw << 4) >> 4;
}

// What one line is drawn from: the register block and palettes as they stood
// after the line's callback.
struct LineState {
  std::array<uint8_t, 0x400> io;
  std::array<uint16_t, 256> backgroundPalette;
  std::array<uint16_t, 256> spritePalette;
  // Counts 1/256 of a pixel. RenderReferenceFrame fills it in a separate walk after all states are
  // copied, since it depends on the lines before.
  int32_t affineX;  // latched reference point the affine background starts from
  int32_t affineY;
};

// A borrowed view handed to the pixel functions. It owns nothing, so the LineState and the console
// memories must outlive it.
struct Line {
  const LineState* state;
  const uint8_t* vram;
  const uint8_t* oam;
  int number;
  int width;
  uint8_t layerSet;
  // Can differ from the display control in state->io, because an affine layer set uses the
  // frame-start value. Layer and window switches must be tested here and not through Register.
  uint16_t flags;  // display control bits that switch layers for this line

  uint16_t Register(int offset) const { return Read16(state->io.data(), offset); }
};

// Colour index of pixel (fx, fy) of a background tile, or 0 for none (a zero
// index or an address past the end of VRAM).
int BackgroundTileIndex(const uint8_t* vram, uint32_t charBase, int tile, bool colour256, int fx, int fy) {
  if (colour256) {
    // 64 bytes a tile, one byte a pixel.
    const uint32_t address = charBase + tile * 64 + fy * 8 + fx;
    return address < kVramBytes ? vram[address] : 0;
  }
  // 32 bytes a tile, two pixels a byte with the left one in the low half: fx 5 is the high half of
  // byte 2 of its row.
  const uint32_t address = charBase + tile * 32 + fy * 4 + fx / 2;
  if (address >= kVramBytes) return 0;
  return fx % 2 ? vram[address] >> 4 : vram[address] & 0xF;
}

uint32_t TextBackgroundPixel(const Line& line, int bg, int column) {
  // The path runs from screen column to map position, map entry, tile pixel and palette entry; 0
  // comes back wherever the background is transparent.
  const uint16_t control = line.Register(BackgroundControlOffset(bg));
  const int hOffset = Field(line.Register(0x010 + 4 * bg), 0, 9);
  const int vOffset = Field(line.Register(0x012 + 4 * bg), 0, 9);
  // Bit 0 of the size doubles the width and bit 1 the height, which is what the tests below pick
  // out.
  const int size = Field(control, 14, 2);
  const int mapWidth = size & 1 ? 512 : 256;
  const int mapHeight = size & 2 ? 512 : 256;
  // A map of one screen block's width covers only the 240-pixel picture.
  const int columnsDrawn = mapWidth == 512 ? line.width : std::min(240, line.width);
  if (column >= columnsDrawn) return 0;

  int blockWidth = 1;
  int sourceLine = line.number;
  // Mosaic snaps the screen position to the start of its block before the scroll offsets are
  // added, so blocks stay fixed on screen while the map scrolls. With a block width of 4, column 6
  // shows what column 4 shows.
  if (control & 0x40) {
    const uint16_t mosaic = line.Register(kMosaic);
    blockWidth = Field(mosaic, 0, 4) + 1;
    sourceLine -= sourceLine % (Field(mosaic, 4, 4) + 1);
  }
  const int y = (sourceLine + vOffset) % mapHeight;
  const int x = (column - column % blockWidth + hOffset) % mapWidth;

  // Screen blocks are 256x256 pieces numbered left to right, then down. In a 512x512 map, x 300
  // and y 260 give 1 + 2 = 3; in a 256x512 map the lower half is block 1, as mapWidth / 256 is
  // then 1.
  const int screenBlock = x / 256 + (y >= 256 ? mapWidth / 256 : 0);
  const uint32_t entryAddress =
      Field(control, 8, 5) * 0x800 + screenBlock * 0x800 + ((y / 8 % 32) * 32 + x / 8 % 32) * 2;
  const uint16_t entry = entryAddress < kVramBytes ? Read16(line.vram, entryAddress) : 0;

  // The flip bits mirror inside the 8x8 tile; the map position has already been chosen and does
  // not change.
  const int fx = entry & 0x400 ? 7 - x % 8 : x % 8;
  const int fy = entry & 0x800 ? 7 - y % 8 : y % 8;
  const bool colour256 = control & 0x80;
  const int index =
      BackgroundTileIndex(line.vram, Field(control, 2, 2) * 0x4000, entry & 0x3FF, colour256, fx, fy);
  if (index == 0) return 0;
  // A 16-colour tile picks its bank from the top four bits of the entry: bank 3, index 5 is
  // palette entry 53. A 256-colour tile ignores the bank bits.
  const int paletteEntry = colour256 ? index : Field(entry, 12, 4) * 16 + index;
  return ReferenceColour(line.state->backgroundPalette[paletteEntry]);
}

uint32_t AffineBackgroundPixel(const Line& line, int column) {
  const uint16_t control = line.Register(BackgroundControlOffset(2));
  // 0 to 3 give a square map of 128, 256, 512 or 1024 pixels.
  const int size = 128 << Field(control, 14, 2);
  const int32_t a = static_cast<int16_t>(line.Register(kAffineA));
  const int32_t c = static_cast<int16_t>(line.Register(kAffineC));
  // Only A and C act along the line; B and D are already summed into affineX and affineY. The
  // signed shift rounds down, so a position just left of the map becomes -1 and fails the range
  // test, where a division would give 0.
  int tx = (line.state->affineX + column * a) >> 8;
  int ty = (line.state->affineY + column * c) >> 8;
  // The size is a power of two, so the mask also brings negative positions back in range: -1
  // becomes 127 in a map of 128.
  if (control & 0x2000) {
    tx &= size - 1;
    ty &= size - 1;
  } else if (tx < 0 || tx >= size || ty < 0 || ty >= size) {
    return 0;
  }
  // Unlike a text map, this one has one byte per tile, no flips or banks, and rows of size / 8
  // bytes without screen blocks.
  const uint32_t mapAddress = Field(control, 8, 5) * 0x800 + tx / 8 + (ty / 8) * (size / 8);
  const int tile = mapAddress < kVramBytes ? line.vram[mapAddress] : 0;
  const int index = BackgroundTileIndex(line.vram, Field(control, 2, 2) * 0x4000, tile, true, tx % 8, ty % 8);
  return index ? ReferenceColour(line.state->backgroundPalette[index]) : 0;
}

// Chooses how a background is read. With the affine layer set, background 2 is affine, 3 is
// absent, and 0 and 1 remain text layers.
uint32_t BackgroundPixel(const Line& line, int bg, int column) {
  if (!(line.flags & (kBackground0On << bg))) return 0;
  if (line.layerSet == kPpuLayersAffineBg2) {
    if (bg == 3) return 0;
    if (bg == 2) return AffineBackgroundPixel(line, column);
  }
  return TextBackgroundPixel(line, bg, column);
}

// Indexed by shape, then size, giving width and height. Shape 3 has no row, so it must be rejected
// before the lookup.
constexpr int kSpriteSizes[3][4][2] = {
    {{8, 8}, {16, 16}, {32, 32}, {64, 64}},  // square
    {{16, 8}, {32, 8}, {32, 16}, {64, 32}},  // wide
    {{8, 16}, {8, 32}, {16, 32}, {32, 64}},  // tall
};

// One OAM entry that crosses the line being drawn.
struct Sprite {
  uint16_t attr0, attr1, attr2;
  bool affine;
  int mode;
  int width, height;        // the picture
  int boxWidth, boxHeight;  // what it covers on screen
  int top, left;
  int spriteLine;  // the line sampled, after vertical mosaic
  bool horizontalMosaic;
  int mosaicWidth;
  int16_t pa, pb, pc, pd;
};

// The entries that draw on this line, lowest index first.
std::vector<Sprite> SpritesOnLine(const Line& line) {
  // Dropping entries that miss the line keeps the per-column work small. The order of the entries
  // must be kept, because SpritesAt lets the first opaque one win.
  std::vector<Sprite> sprites;
  const uint16_t mosaic = line.Register(kMosaic);
  const bool mosaicSet = Field(mosaic, 8, 8) != 0;
  const int mosaicHeight = Field(mosaic, 12, 4) + 1;
  for (int index = 0; index < 128; ++index) {
    const uint8_t* entry = line.oam + index * 8;
    Sprite s{};
    s.attr0 = Read16(entry, 0);
    s.attr1 = Read16(entry, 2);
    s.attr2 = Read16(entry, 4);
    s.affine = s.attr0 & 0x100;
    const int shape = Field(s.attr0, 14, 2);
    // Bit 0x200 has two meanings: it hides an ordinary sprite, but doubles the box of an affine
    // one, as the scale below does.
    if ((!s.affine && (s.attr0 & 0x200)) || shape == 3) continue;
    s.mode = Field(s.attr0, 10, 2);
    const int size = Field(s.attr1, 14, 2);
    s.width = kSpriteSizes[shape][size][0];
    s.height = kSpriteSizes[shape][size][1];
    const int scale = s.affine && (s.attr0 & 0x200) ? 2 : 1;
    s.boxWidth = s.width * scale;
    s.boxHeight = s.height * scale;

    const int y = Field(s.attr0, 0, 8);
    // Rows 160 to 255 stand for sprites that hang over the top edge: 250 becomes -6.
    s.top = y < 160 ? y : y - 256;
    if (line.number < s.top || line.number >= s.top + s.boxHeight) continue;
    const bool usesMosaic = (s.attr0 & 0x1000) && mosaicSet;
    s.spriteLine = usesMosaic ? line.number - line.number % mosaicHeight : line.number;
    if (s.spriteLine < s.top) continue;

    const int x = Field(s.attr1, 0, 9);
    // The limit is the line width, so a wider picture can place sprites in its extra columns: x
    // 300 stays 300 at width 320, but is -212 at width 240.
    s.left = x < line.width ? x : x - 512;
    if (s.left + s.boxWidth <= 0 || s.left >= line.width) continue;
    s.mosaicWidth = Field(mosaic, 8, 4) + 1;
    s.horizontalMosaic = usesMosaic && s.mosaicWidth > 1;

    if (s.affine) {
      // The parameters are spread through OAM, one in the last two bytes of each of four
      // successive entries. Group 2 starts at entry 8, so its pa is at byte 70. They are read
      // whether or not those entries draw anything themselves.
      const int group = Field(s.attr1, 9, 5);
      s.pa = static_cast<int16_t>(Read16(line.oam, (group * 4 + 0) * 8 + 6));
      s.pb = static_cast<int16_t>(Read16(line.oam, (group * 4 + 1) * 8 + 6));
      s.pc = static_cast<int16_t>(Read16(line.oam, (group * 4 + 2) * 8 + 6));
      s.pd = static_cast<int16_t>(Read16(line.oam, (group * 4 + 3) * 8 + 6));
    }
    sprites.push_back(s);
  }
  return sprites;
}

// Sprite palette entry of the sprite's pixel at screen column x, or -1 when
// it has no opaque pixel there.
int SpritePaletteEntry(const Line& line, const Sprite& s, int x) {
  int c = x - s.left;
  if (c < 0 || c >= s.boxWidth) return -1;
  if (s.horizontalMosaic) {
    // Snaps the screen column as the vertical mosaic snaps the line. With left 2 and blocks of 4,
    // column 3 gives 1 - 3 = -2 and is empty, while column 5 gives 3 - 1 = 2, the same as column
    // 4.
    c -= x % s.mosaicWidth;
    if (c < 0) return -1;
  }
  int tx;
  int ty;
  if (s.affine) {
    // The transform turns around the centre of the box, and half the picture size is added
    // afterwards to return to picture coordinates. For a 32x32 picture in a 64x64 box at scale 1,
    // box column 16 gives -16 + 16 = 0, the first picture column.
    const int dx = c - s.boxWidth / 2;
    const int dy = s.spriteLine - (s.top + s.boxHeight / 2);
    tx = ((dx * s.pa + dy * s.pb) >> 8) + s.width / 2;
    ty = ((dx * s.pc + dy * s.pd) >> 8) + s.height / 2;
    if (tx < 0 || tx >= s.width || ty < 0 || ty >= s.height) return -1;
  } else {
    const int row = s.spriteLine - s.top;
    // Flips belong to ordinary sprites alone: in an affine entry the same two bits are part of the
    // parameter group number.
    tx = s.attr1 & 0x1000 ? s.width - 1 - c : c;
    ty = s.attr1 & 0x2000 ? s.height - 1 - row : row;
  }

  const bool colour256 = s.attr0 & 0x2000;
  const int tile = s.attr2 & 0x3FF;
  // Tile numbers count units of 32 bytes, so a 256-colour tile takes two of them.
  const int tileStep = colour256 ? 2 : 1;
  // One-dimensional mapping stores the sprite's tile rows back to back; otherwise tiles lie on a
  // sheet 32 numbers wide. For a 16-pixel-wide 256-colour sprite at tile 64, the second row starts
  // at 68 or at 96.
  const int tilesPerRow = line.flags & kOneDimensionalSprites ? s.width / 8 * tileStep : 32;
  const uint32_t t = tile + (ty / 8) * tilesPerRow + (tx / 8) * tileStep;
  const uint32_t tileAddress = kReferenceRendererSpriteTileBase + (t % 65536) * 32;
  int index;
  if (colour256) {
    const uint32_t address = tileAddress + (ty % 8) * 8 + tx % 8;
    if (address >= kVramBytes) return -1;
    index = line.vram[address];
  } else {
    const uint32_t address = tileAddress + (ty % 8) * 4 + (tx % 8) / 2;
    if (address >= kVramBytes) return -1;
    index = tx % 2 ? line.vram[address] >> 4 : line.vram[address] & 0xF;
  }
  // Index 0 is transparent at both colour depths, and must be caught before the bank is added,
  // which would hide it.
  if (index == 0) return -1;
  return colour256 ? index : Field(s.attr2, 12, 4) * 16 + index;
}

// What the sprites leave at one column: the lowest-numbered entry with an
// opaque pixel there gives the colour, whatever the priorities; window
// sprites only mark the sprite window.
struct SpritePoint {
  // 0 while no opaque sprite has been met; priority and semiTransparent mean something only once
  // this is set.
  uint32_t colour = 0;
  int priority = 0;
  bool semiTransparent = false;
  bool window = false;
};

SpritePoint SpritesAt(const Line& line, const std::vector<Sprite>& sprites, int x) {
  SpritePoint point;
  // The loop does not stop at the first coloured pixel, because a later window sprite may still
  // mark this column.
  for (const Sprite& s : sprites) {
    const int entry = SpritePaletteEntry(line, s, x);
    if (entry < 0) continue;
    // A window sprite's opaque pixels mark the window but neither give a colour nor cover the
    // sprites after it.
    if (s.mode == 2) {
      point.window = true;
    } else if (point.colour == 0) {
      point.colour = ReferenceColour(line.state->spritePalette[entry]);
      point.priority = Field(s.attr2, 10, 2);
      point.semiTransparent = s.mode == 1;
    }
  }
  return point;
}

bool InsideWindow(const Line& line, int window, int x) {
  if (!(line.flags & (kWindow0On << window))) return false;
  const uint16_t horizontal = line.Register(0x040 + 2 * window);
  const uint16_t vertical = line.Register(0x044 + 2 * window);
  const int left = Field(horizontal, 8, 8);
  // The first edge is inside and the last is outside, so equal edges enclose nothing. When the
  // first exceeds the last the window wraps: 200 and 40 cover columns 0 to 39 and 200 onwards.
  // Clamping comes before that comparison, so top 200 and bottom 255 become 200 and 160, and cover
  // all 160 lines.
  const int right = std::min(Field(horizontal, 0, 8), line.width);
  const int top = Field(vertical, 8, 8);
  const int bottom = std::min(160, Field(vertical, 0, 8));
  const int y = line.number;
  const bool insideVertically = bottom < top ? (y < bottom || y >= top) : (top <= y && y < bottom);
  const bool insideHorizontally = left > right ? (x < right || x >= left) : (left <= x && x < right);
  return insideVertically && insideHorizontally;
}

// Layers allowed at column x (bits 0-5; bit 5 allows colour effects).
int LayerSetAt(const Line& line, int x, bool spriteWindowPixel) {
  // With both windows and the sprite window off, nothing is masked and effects are allowed.
  if (!(line.flags & 0xE000)) return 0x3F;
  // The later assignments override the earlier ones, so their order is the precedence: window 0,
  // window 1, sprite window, outside.
  int set = Field(line.Register(kWindowOutside), 0, 6);
  if ((line.flags & kSpriteWindowOn) && spriteWindowPixel) set = Field(line.Register(kWindowOutside), 8, 6);
  if (InsideWindow(line, 1, x)) set = Field(line.Register(kWindowInside), 8, 6);
  if (InsideWindow(line, 0, x)) set = Field(line.Register(kWindowInside), 0, 6);
  return set;
}

// Recovers the 5-bit level that ReferenceColour shifted up, so effects are computed on console
// levels and not on 8-bit ones.
int Channel(uint32_t pixel, int channel) { return (pixel >> (3 + 8 * channel)) & 31; }

// Each result must be within 0 to 31, or it would spill into the next channel; the effects below
// clamp for this reason.
template <typename Mix>
uint32_t MixChannels(uint32_t first, uint32_t second, Mix mix) {
  uint32_t result = 0xFF000000;
  for (int channel = 0; channel < 3; ++channel) {
    result |= static_cast<uint32_t>(mix(Channel(first, channel), Channel(second, channel)))
              << (3 + 8 * channel);
  }
  return result;
}

// The weights are in sixteenths and must be 0 to 16; ComposePixel clamps them when it builds this.
struct Effects {
  uint16_t blendControl;
  int eva, evb, evy;

  uint32_t Blend(uint32_t top, uint32_t second) const {
    // Adds both products before the shift, so just one rounding takes place. Level 31 with weight
    // 8 over level 0 gives 248 >> 4 = 15.
    return MixChannels(top, second, [&](int c1, int c2) { return std::min(31, (c1 * eva + c2 * evb) >> 4); });
  }
  uint32_t Brighten(uint32_t top) const {
    // Moves towards 31 by a share of the remaining distance: level 16 at weight 8 gains 120 >> 4 =
    // 7 and becomes 23.
    return MixChannels(top, 0, [&](int c1, int) { return std::min(31, c1 + (((31 - c1) * evy) >> 4)); });
  }
  uint32_t Darken(uint32_t top) const {
    // The part taken away is rounded down, not the result: 31 at weight 8 loses 15 and becomes 16.
    return MixChannels(top, 0, [&](int c1, int) { return std::max(0, c1 - ((c1 * evy) >> 4)); });
  }
  bool FirstTarget(int layer) const { return blendControl & (1 << layer); }
  bool SecondTarget(int layer) const { return blendControl & (1 << (8 + layer)); }
  int Kind() const { return Field(blendControl, 6, 2); }
};

struct LayerPixel {
  int layer;
  uint32_t colour;
};

uint32_t ComposePixel(const Line& line, int x, const uint32_t (&backgrounds)[4], const SpritePoint& sprite) {
  const int allowed = LayerSetAt(line, x, sprite.window);

  // Front to back: lower priority value first, then lower background number.
  int order[4] = {0, 1, 2, 3};
  const auto priority = [&](int bg) { return Field(line.Register(BackgroundControlOffset(bg)), 0, 2); };
  // Stability matters: equal priorities keep the lower background number in front.
  std::stable_sort(order, order + 4, [&](int a, int b) { return priority(a) < priority(b); });

  LayerPixel visible[6];
  int count = 0;
  bool spritePending =
      (line.flags & kReferenceRendererSpritesOn) && (allowed & (1 << kLayerSprites)) && sprite.colour != 0;
  for (int bg : order) {
    // The sprite goes in before the first background of equal or higher priority value, so it wins
    // ties. That background need not have a pixel here, as those after it are no closer to the
    // front.
    if (spritePending && priority(bg) >= sprite.priority) {
      visible[count++] = {kLayerSprites, sprite.colour};
      spritePending = false;
    }
    if ((allowed & (1 << bg)) && backgrounds[bg] != 0) visible[count++] = {bg, backgrounds[bg]};
  }
  if (spritePending) visible[count++] = {kLayerSprites, sprite.colour};
  // The backdrop is added whatever the window allows, so visible[0] exists; four backgrounds, one
  // sprite and this fill the six places at most.
  visible[count++] = {kLayerBackdrop, ReferenceColour(line.state->backgroundPalette[0])};

  const LayerPixel& top = visible[0];
  // A backdrop standing alone is its own second layer and can blend with itself.
  const LayerPixel& second = count > 1 ? visible[1] : visible[0];
  if (!(allowed & 0x20)) return top.colour;

  const Effects effects{line.Register(kBlendControl), std::min(16, Field(line.Register(kBlendWeights), 0, 5)),
                        std::min(16, Field(line.Register(kBlendWeights), 8, 5)),
                        std::min(16, Field(line.Register(kBrightness), 0, 5))};
  // Must come before the general switch, which would demand a first-target bit from the sprite.
  if (top.layer == kLayerSprites && sprite.semiTransparent) {
    // Semi-transparent sprites blend whenever the layer below is a second
    // target, and otherwise brighten or darken without being a first target.
    if (effects.SecondTarget(second.layer)) return effects.Blend(top.colour, second.colour);
    if (effects.Kind() == 3) return effects.Darken(top.colour);
    if (effects.Kind() == 2) return effects.Brighten(top.colour);
    return top.colour;
  }
  // Blending needs both layers selected; brightening and darkening look at the front one alone.
  switch (effects.Kind()) {
    case 1:
      if (effects.FirstTarget(top.layer) && effects.SecondTarget(second.layer)) {
        return effects.Blend(top.colour, second.colour);
      }
      return top.colour;
    case 2: return effects.FirstTarget(top.layer) ? effects.Brighten(top.colour) : top.colour;
    case 3: return effects.FirstTarget(top.layer) ? effects.Darken(top.colour) : top.colour;
    default: return top.colour;
  }
}

void DrawLine(const Line& line, uint32_t* out) {
  // With sprites off the list is empty, so the sprite window marks no pixels either.
  const std::vector<Sprite> sprites =
      line.flags & kReferenceRendererSpritesOn ? SpritesOnLine(line) : std::vector<Sprite>{};
  for (int x = 0; x < line.width; ++x) {
    const uint32_t backgrounds[4] = {BackgroundPixel(line, 0, x), BackgroundPixel(line, 1, x),
                                     BackgroundPixel(line, 2, x), BackgroundPixel(line, 3, x)};
    out[x] = ComposePixel(line, x, backgrounds, SpritesAt(line, sprites, x));
  }
}

}  // namespace

uint32_t ReferenceColour(uint16_t colour) {
  const uint32_t red = colour & 31;
  const uint32_t green = (colour >> 5) & 31;
  const uint32_t blue = (colour >> 10) & 31;
  // The low three bits of a channel stay 0, so level 31 becomes 0xF8 and not 0xFF.
  return 0xFF000000 | red << 3 | green << 11 | blue << 19;
}

// The output needs room for 160 times the returned width, and its rows are packed at that width,
// not at the width asked for.
int RenderReferenceFrame(const PpuMemoryBinding& memory, int width, uint8_t layerSet,
                         PpuLineCallback lineCallback, uint32_t* out) {
  const int lineWidth = width >= 1 && width <= 319 ? width : 320;
  // Forced blank is decided once, before the first line's callback.
  const uint16_t frameControl = Read16(memory.io, kReferenceRendererDisplayControl);
  if (frameControl & kForcedBlank) {
    std::fill(out, out + kReferenceLines * lineWidth, kWhite);
    return lineWidth;
  }

  // All callbacks run before any line is drawn; each line keeps its own copy
  // of the registers and palettes. (Without a callback nothing changes
  // between lines, so the copies all equal the live memory.)
  const int32_t frameX = ReadReferencePoint(memory.io, kReferenceRendererAffineX);
  const int32_t frameY = ReadReferencePoint(memory.io, kReferenceRendererAffineY);
  std::vector<LineState> states(kReferenceLines);
  for (int number = 0; number < kReferenceLines; ++number) {
    if (lineCallback) lineCallback(number);
    LineState& state = states[number];
    std::memcpy(state.io.data(), memory.io, state.io.size());
    std::memcpy(state.backgroundPalette.data(), memory.backgroundPalette, sizeof(state.backgroundPalette));
    std::memcpy(state.spritePalette.data(), memory.spritePalette, sizeof(state.spritePalette));
  }

  // A reference point register restarts the affine background only on a line
  // where its value changed; otherwise the point steps by B and D per line.
  int32_t previousX = frameX, currentX = frameX;
  int32_t previousY = frameY, currentY = frameY;
  // Must visit the lines in order, since each start point builds on the steps of the lines before.
  for (LineState& state : states) {
    const int32_t registerX = ReadReferencePoint(state.io.data(), kReferenceRendererAffineX);
    const int32_t registerY = ReadReferencePoint(state.io.data(), kReferenceRendererAffineY);
    if (registerX != previousX) currentX = registerX;
    if (registerY != previousY) currentY = registerY;
    state.affineX = currentX;
    state.affineY = currentY;
    currentX += static_cast<int16_t>(Read16(state.io.data(), kAffineB));
    currentY += static_cast<int16_t>(Read16(state.io.data(), kAffineD));
    // Remembers the register and not the running point, so writing the same value again does not
    // count as a change. X and Y are compared separately, and one can restart without the other.
    previousX = registerX;
    previousY = registerY;
  }

  for (int number = 0; number < kReferenceLines; ++number) {
    const LineState& state = states[number];
    // With an affine layer set the frame-start value switches the layers
    // for the whole frame.
    const uint16_t flags = layerSet == kPpuLayersAffineBg2
                               ? frameControl
                               : Read16(state.io.data(), kReferenceRendererDisplayControl);
    const Line line{&state, memory.vram, memory.oam, number, lineWidth, layerSet, flags};
    DrawLine(line, out + number * lineWidth);
  }
  return lineWidth;
}
