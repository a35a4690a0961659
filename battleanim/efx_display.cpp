/*
 * Loads effect graphics, palettes and maps from ROM into the current resource set, and prepares
 * the blend, window and scroll settings they are shown with. Compressed tiles and maps are
 * unpacked into staging buffers first; tiles then go to video RAM through the copy queue, while
 * maps are copied into the background's map buffer and an upload is requested. The side sequences
 * use a larger buffer: a decompressed map is placed in it, and scrolling copies a 32 x 32 window
 * of it to BG3. A load whose address RomData does not resolve leaves its target as it was. The
 * remaining helpers edit map rectangles, encode gauges and build scaled sprite lists.
 */
#include "battleanim/efx_display.h"

#include <algorithm>
#include <cstring>

#include "battleanim/anim_instance.h"
#include "battleanim/anim_script.h"
#include "battleanim/battle_anim_setup.h"
#include "battleanim/efx_framework.h"
#include "engine/core/ewram_data.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/display/vram_queue.h"
#include "engine/graphics/copy.h"
#include "engine/graphics/tilemaps.h"
#include "port/core/firmware.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"

EfxResources gEfxResources;
EWRAM_DATA uint16_t gSequenceBgBuffer[kSequenceBgColumns * kSequenceBgRows];
EWRAM_DATA uint16_t gBattleBgBuffer[kBattleBgBufferRows * kBattleBgBufferColumns];
int16_t gDragonBodyX;
int16_t gDragonBodyY;

namespace {

constexpr uint16_t kEfxWindowBits = 0xE000;  // windows 0, 1 and the sprite window
constexpr uint16_t kEfxWindow0Bit = 0x2000;

EWRAM_DATA uint8_t gEfxBgGfxBuffer[kEfxBgGfxBufferSize];
// Holds the last decompressed map until another load replaces it. PutEfxTileBuffer and
// PlaceSequenceBackground read it later, so no other map may be decompressed between the two
// steps.
EWRAM_DATA uint8_t gEfxBgTileBuffer[kEfxBgTileBufferSize];
EWRAM_DATA uint8_t gEfxObjGfxBuffer[kEfxObjGfxBufferSize];

constexpr uint32_t kSpecialSequencePalette = 0x089D2590;
constexpr uint32_t kDragonSequencePalette = 0x08A38E10;
constexpr int kSequenceBgPaletteBank = 6;            // + side
constexpr int kSequenceObjPaletteBanks[2] = {7, 9};  // sprite banks by side
constexpr int kSequenceBgMapSize = 32;
constexpr uint16_t kTileMapHFlip = 0x400;
constexpr int kScaledListSpriteLimit = 128;

// A null bgMap marks a set that has not been filled in, so the first use installs the battle set
// and callers need no set-up call. A borrowed set must have a map for the same reason, or it is
// replaced here.
const EfxResources& Res() {
  if (!gEfxResources.bgMap) UseBattleEfxResources();
  return gEfxResources;
}

// The bank and base are added to the entry, not masked in. Entry 0x0005 with bank 1 and base 0x100
// becomes 0x1105, but an entry already in bank 2 would land in bank 3. Flip bits in the source
// survive.
uint16_t EntryWith(uint16_t entry, int palette, int base) {
  return static_cast<uint16_t>(entry + (palette << 12) + base);
}

// Decompresses one ROM map into the tile buffer; false when the address
// holds no data of the ROM.
bool DecompressEfxMap(uint32_t address) {
  // The packed length is not known here, so only the first four bytes are asked for; the buffer's
  // capacity is passed as the limit on the output.
  const uint8_t* source = RomData(address, 4);
  if (!source) return false;
  DecompressBounded(source, Res().bgTileBuffer, Res().bgTileCapacity);
  return true;
}

// Copies a width x height packed map into the effect map, mirrored for an
// animation on the left.
void PutEfxMap(const uint16_t* source, bool right, int width, int height) {
  // The limits keep the copy inside the 32 x 32 map buffer. The width is also the distance between
  // source rows, so it must be the width the map was packed with.
  width = std::clamp(width, 0, kMapBufferWidth);
  height = std::clamp(height, 0, kMapBufferWidth);
  const EfxResources& res = Res();
  if (right) {
    CopyTilemapRect(source, res.bgMap, width, height, res.bgPalette, res.bgTileBase);
  } else {
    CopyTilemapRectFlipped(source, res.bgMap, width, height, res.bgPalette, res.bgTileBase);
  }
  // The request is a bit mask by background number: BG1 gives 2.
  RequestBgMapUpload(1 << res.bg);
}

void PutTileBuffer(bool right, int width, int height) {
  // An entry takes two bytes, so the battle set's 0x1000 bytes hold 2048 entries. A larger
  // rectangle loses its bottom rows instead of reading past the buffer: 32 x 100 is cut to 64 rows
  // here, then to 32 in PutEfxMap.
  const int entries = Res().bgTileCapacity / 2;
  if (width * height > entries) height = entries / std::max(width, 1);
  PutEfxMap(reinterpret_cast<const uint16_t*>(Res().bgTileBuffer), right, width, height);
}

void LoadEfxTilemapImpl(bool right, uint32_t map, int width, int height) {
  if (!DecompressEfxMap(map)) return;
  PutTileBuffer(right, width, height);
}

}  // namespace

AnimInstance* CreateEfxObjAnimFrom(const AnimInstance* anim, const uint32_t* scripts, int priority) {
  // The table order is near-left, near-right, far-left, far-right. A unit on the right in distance
  // mode 1 takes entry 2 + 1 = 3.
  const int far = BattleAnimDistanceMode() == 0 ? 0 : 2;
  const uint32_t address = scripts[far + IsAnimOnRight(anim)];
  const uint32_t* script = RomData<uint32_t>(address, 4);
  // Null can thus mean a missing script as well as no free instance; callers must check before
  // using the result.
  if (!script) return nullptr;
  return CreateEfxObjAnimOn(anim, script, priority);
}

AnimInstance* CreateEfxObjAnimOn(const AnimInstance* anim, const uint32_t* script, int priority) {
  AnimInstance* created = CreateAnim(script, priority);
  if (!created) return nullptr;
  // The sprite takes its tile, priority and palette from the current set. The position is copied
  // once, so later movement of the source animation does not carry over.
  created->oamBase = Res().oamBase;
  created->x = anim ? anim->x : 0;
  created->y = anim ? anim->y : 0;
  return created;
}

namespace {

// Reads the colours as a ring, returning to index 0 at the end: start 3, length 5 and n 4 give
// colours 3, 4, 0, 1. A start at or past the length begins at 0; a negative one would read before
// the table.
void CycleColors(const uint16_t* colors, uint16_t* destination, int start, int length, int n) {
  int k = start;
  for (int i = 0; i < n; ++i) {
    if (k >= length) k = 0;
    destination[i] = colors[k++];
  }
}

// A 32 x 32 map into a columns x rows buffer at (column, row), clipped to the buffer.
void CopyIntoBuffer(const uint16_t* src, uint16_t* buffer, int columns, int rows, int column, int row,
                    bool mirrored, int palette) {
  for (int y = 0; y < kSequenceBgMapSize; ++y) {
    const int r = row + y;
    if (r < 0 || r >= rows) continue;
    for (int x = 0; x < kSequenceBgMapSize; ++x) {
      // Clipping is done cell by cell, so a map may begin outside the buffer. At column -15, the
      // map's columns 15 to 31 land in buffer columns 0 to 16.
      const int c = column + x;
      if (c < 0 || c >= columns) continue;
      const uint16_t* row0 = src + y * kSequenceBgMapSize;
      // Mirroring reads the row from its right end and toggles the flip bit, so a tile that was
      // already flipped becomes plain again.
      buffer[r * columns + c] = mirrored
                                    ? EntryWith(row0[kSequenceBgMapSize - 1 - x], palette, 0) ^ kTileMapHFlip
                                    : EntryWith(row0[x], palette, 0);
    }
  }
}

bool SequenceShowsBackground() {
  const uint8_t kind = GetActiveEfxValue();
  return kind == kSideEfxSpecial || kind == kSideEfxDragon;
}

void LoadSixteenColors(uint32_t address, int bank) {
  const uint16_t* colors = RomData<uint16_t>(address, kPaletteBytes);
  if (!colors) return;
  LoadPaletteData(colors, bank * kPaletteBytes, kPaletteBytes);
}

}  // namespace

// Writes every field, so it also ends a borrow whatever the borrowed set contained.
void UseBattleEfxResources() {
  EfxResources& res = gEfxResources;
  res.bg = 1;
  res.bgPalette = kEfxBgPalette;
  res.objPalette = kEfxObjPalette;
  res.bgTileBase = kEfxBgTileBase;
  res.oamBase = kEfxOamBase;
  res.bgMap = BgMapBuffer(1);
  res.bgTiles = ConsoleAddress<uint8_t>(kEfxBgTilesAddress);
  res.objTiles = ConsoleAddress<uint8_t>(kEfxObjTilesAddress);
  res.bgGfxBuffer = gEfxBgGfxBuffer;
  res.bgTileBuffer = gEfxBgTileBuffer;
  res.objGfxBuffer = gEfxObjGfxBuffer;
  res.bgGfxCapacity = kEfxBgGfxBufferSize;
  res.bgTileCapacity = kEfxBgTileBufferSize;
  res.objGfxCapacity = kEfxObjGfxBufferSize;
}

// The struct is copied, so the caller's own may go away, but the buffers it points to must stay
// valid until the set is replaced.
void BorrowEfxResources(const EfxResources& borrowed) { gEfxResources = borrowed; }
const EfxResources& CurrentEfxResources() { return Res(); }

void ResetEfxBgOffset() { SetBgScroll(Res().bg, 0, 0); }
void SetEfxBgOffset(int x, int y) { SetBgScroll(Res().bg, x, y); }

void ClearEfxBgMap() {
  FillBgMap(Res().bgMap, 0);
  RequestBgMapUpload(1 << Res().bg);
}

// Weights of 16 and 16 add both layers at full strength, which brightens instead of averaging. The
// targets are fixed for BG1 and do not follow the background number of a borrowed set.
void SetupEfxBlend() {
  SetBlendEffect(kBlendAlpha, 16, 16, 0);
  SetBlendFirstTargets(0, 1, 0, 0, 0);
  SetBlendSecondTargets(0, 0, 1, 1, 1);
  SetBlendBackdropSecond(1);
  OpenEfxScreenWindow();
  // Outside: BG0, BG2, BG3 and sprites without the colour effects.
  DisplayRegisterShadow& shadow = gDisplayRegisterShadow;
  // Bits 1 and 5 are absent from 0x1D, which hides BG1 and turns the colour effects off outside
  // the window. Window 0 starts out covering the whole screen, so this shows once an effect
  // narrows it. The high byte belongs to the sprite window and is kept.
  shadow.windowOut = static_cast<uint16_t>((shadow.windowOut & 0xFF00) | 0x1D);
}

void OpenEfxScreenWindow() {
  DisplayRegisterShadow& shadow = gDisplayRegisterShadow;
  shadow.displayControl = static_cast<uint16_t>((shadow.displayControl & ~kEfxWindowBits) | kEfxWindow0Bit);
  // The high byte is the near edge and the low byte the far one, so a plain 240 means left 0,
  // right 240; the vertical range works the same way.
  shadow.windowH[0] = 240;  // x 0-240
  shadow.windowV[0] = 160;  // y 0-160
  // The low byte governs window 0, and 0x3F enables the four backgrounds, sprites and colour
  // effects. Window 1's high byte is preserved.
  shadow.windowIn = static_cast<uint16_t>((shadow.windowIn & 0xFF00) | 0x3F);
}

void TurnEfxWindowsOff() { gDisplayRegisterShadow.displayControl &= static_cast<uint16_t>(~kEfxWindowBits); }

void RestoreEfxBlend() { ClearBlendEffect(); }

void RestoreEfxBlendAndPalette() {
  RestoreEfxBlend();
  RequestPaletteUpload();
}

// The size counts decompressed bytes to transfer and does not limit the decompression itself. It
// is held to the staging buffer, so a request for 0x3000 in the battle set queues 0x2000.
void LoadEfxBgGfx(uint32_t address, int size) {
  const uint8_t* source = RomData(address, 4);
  if (!source) return;
  const EfxResources& res = Res();
  DecompressBounded(source, res.bgGfxBuffer, res.bgGfxCapacity);
  QueueVramCopy(res.bgGfxBuffer, res.bgTiles, std::clamp(size, 0, static_cast<int>(res.bgGfxCapacity)));
}

void LoadEfxObjGfx(uint32_t address, int size) {
  const uint8_t* source = RomData(address, 4);
  if (!source) return;
  const EfxResources& res = Res();
  DecompressBounded(source, res.objGfxBuffer, res.objGfxCapacity);
  QueueVramCopy(res.objGfxBuffer, res.objTiles, std::clamp(size, 0, static_cast<int>(res.objGfxCapacity)));
}

void LoadEfxBgPalette(uint32_t address, int size) {
  const int offset = Res().bgPalette * kPaletteBytes;
  // Sizes are in bytes and may span several banks: 64 fills this bank and the next. The limit is
  // what remains of the palette buffer after the bank's offset, and it is applied before the ROM
  // range is checked.
  size = std::clamp(size, 0, kPaletteBufferColors * 2 - offset);
  const uint8_t* source = RomData(address, static_cast<size_t>(size));
  if (!source || size == 0) return;
  LoadPaletteData(source, offset, size);
}

void LoadEfxObjPalette(uint32_t address, int size) {
  // Sprite palettes follow the background ones in the same buffer, so the sprite bank number is
  // counted from the first sprite palette.
  const int offset = (kFirstSpritePalette + Res().objPalette) * kPaletteBytes;
  size = std::clamp(size, 0, kPaletteBufferColors * 2 - offset);
  const uint8_t* source = RomData(address, static_cast<size_t>(size));
  if (!source || size == 0) return;
  LoadPaletteData(source, offset, size);
}

void LoadEfxTilemap(const AnimInstance* anim, uint32_t nearMap, uint32_t farMap) {
  LoadEfxTilemapForSide(IsAnimOnRight(anim), nearMap, farMap);
}

void LoadEfxTilemapForSide(int isRight, uint32_t nearMap, uint32_t farMap) {
  const uint32_t map = BattleAnimDistanceMode() == 0 ? nearMap : farMap;
  LoadEfxTilemapImpl(isRight != 0, map, kEfxMapWidth, kEfxMapHeight);
}

bool DecompressEfxTilemap(uint32_t map) { return DecompressEfxMap(map); }

// Needs a map already in the tile buffer. One decompression can serve several calls with different
// heights.
void PutEfxTileBuffer(const AnimInstance* anim, int width, int height) {
  PutTileBuffer(IsAnimOnRight(anim) != 0, width, height);
}

void LoadEfxTilemapSized(const AnimInstance* anim, uint32_t map, int width, int height) {
  LoadEfxTilemapImpl(IsAnimOnRight(anim) != 0, map, width, height);
}

void LoadEfxTilemapSizedPlain(uint32_t map, int width, int height) {
  // The right-hand case is the one that copies without mirroring, hence the fixed true.
  LoadEfxTilemapImpl(true, map, width, height);
}

void LoadEfxTilemapFullScreen(const AnimInstance* anim, uint32_t nearMap, uint32_t farMap) {
  const uint32_t map = BattleAnimDistanceMode() == 0 ? nearMap : farMap;
  // All 30 x 20 x 2 = 1200 bytes are checked because the map is read straight from ROM. The tile
  // buffer is not touched, so a map decompressed earlier stays there.
  const uint16_t* source = RomData<uint16_t>(map, kEfxMapWidth * kEfxMapHeight * 2);
  if (!source) return;
  PutEfxMap(source, IsAnimOnRight(anim) != 0, kEfxMapWidth, kEfxMapHeight);
}

AnimInstance* CreateEfxObjAnim(const AnimInstance* anim, uint32_t nearLeft, uint32_t nearRight,
                               uint32_t farLeft, uint32_t farRight) {
  const uint32_t scripts[4] = {nearLeft, nearRight, farLeft, farRight};
  return CreateEfxObjAnimFrom(anim, scripts, 120);
}

AnimInstance* CreateEfxObjAnimLow(const AnimInstance* anim, uint32_t nearLeft, uint32_t nearRight,
                                  uint32_t farLeft, uint32_t farRight) {
  const uint32_t scripts[4] = {nearLeft, nearRight, farLeft, farRight};
  return CreateEfxObjAnimFrom(anim, scripts, 20);
}

// The destination is the start of a whole palette buffer; the offset to the battle set's bank is
// added here, even while another set is borrowed.
void CycleEfxBgColors(const uint16_t* colors, uint16_t* destination, int start, int length, int n) {
  CycleColors(colors, destination + kColorsPerPalette * kEfxBgPalette, start, length, n);
  RequestPaletteUpload();
}

void CycleEfxObjColors(const uint16_t* colors, uint16_t* destination, int start, int length, int n) {
  CycleColors(colors, destination + kColorsPerPalette * (kFirstSpritePalette + kEfxObjPalette), start, length,
              n);
  RequestPaletteUpload();
}

// Writes exactly where it is told and requests no upload, unlike the two functions above; the
// caller must do that for the colours to show.
void CopyColorRing(const uint16_t* colors, uint16_t* destination, int start, int length, int n) {
  CycleColors(colors, destination, start, length, n);
}

void FillTilemapRect(uint16_t* dst, int width, int height, int palette, int value) {
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      dst[y * kMapBufferWidth + x] = static_cast<uint16_t>(value + ((palette & 15) << 12));
  }
}

void AddToTilemapRect(uint16_t* dst, int width, int height, int palette, int base) {
  // The palette is added to the bank already present: entry 0x1005 with palette 2 and base 0x10
  // becomes 0x3015. Compare RecolorTilemapRect, which replaces the bank.
  const int added = (palette == -1 ? 0 : palette << 12) + (base == -1 ? 0 : base);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      dst[y * kMapBufferWidth + x] = static_cast<uint16_t>(dst[y * kMapBufferWidth + x] + added);
  }
}

void RecolorTilemapRect(uint16_t* dst, int width, int height, int palette, int base) {
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint16_t& entry = dst[y * kMapBufferWidth + x];
      // The old bank is cleared first, so entry 0x1005 with palette 2 and base 0x10 becomes
      // 0x2015. The base is added afterwards and must be small enough not to carry into the flip
      // or bank bits.
      if (palette != -1) entry = static_cast<uint16_t>((entry & 0x0FFF) | (palette << 12));
      if (base != -1) entry = static_cast<uint16_t>(entry + base);
    }
  }
}

void CopyTilemapRect(const uint16_t* src, uint16_t* dst, int width, int height, int palette, int base) {
  CopyTilemapRectPitch(src, -1, dst, kMapBufferWidth, width, height, palette, base);
}

void CopyTilemapRectPitch(const uint16_t* src, int srcPitch, uint16_t* dst, int dstPitch, int width,
                          int height, int palette, int base) {
  const int srcStep = srcPitch == -1 ? width : srcPitch;
  const int dstStep = dstPitch == -1 ? width : dstPitch;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) dst[y * dstStep + x] = EntryWith(src[y * srcStep + x], palette, base);
  }
}

void CopyTilemapRectFlipped(const uint16_t* src, uint16_t* dst, int width, int height, int palette,
                            int base) {
  CopyTilemapRectMirrored(src, -1, dst, kMapBufferWidth, width, height, palette, base);
}

void CopyTilemapRectMirrored(const uint16_t* src, int srcPitch, uint16_t* dst, int dstPitch, int width,
                             int height, int palette, int base) {
  const int srcStep = srcPitch == -1 ? width : srcPitch;
  const int dstStep = dstPitch == -1 ? width : dstPitch;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Column x goes to width - 1 - x, so in a 30-column map column 0 lands in 29. Toggling the
      // flip bit turns each tile's picture too; without it the tiles would merely change places.
      dst[y * dstStep + width - 1 - x] = EntryWith(src[y * srcStep + x], palette, base) ^ kTileMapHFlip;
    }
  }
}

void RemapTilemapBanks(uint16_t* dst, int width, int height) {
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint16_t& entry = dst[y * kMapBufferWidth + x];
      const int bank = entry >> 12;
      // Adding 5 to the bank cannot overflow in this range, as 10 becomes 15. Moved entries fall
      // outside the range, so a second pass changes nothing.
      if (bank >= 6 && bank <= 10) entry = static_cast<uint16_t>(entry + (5 << 12));
    }
  }
}

void ClearSequenceBgBuffer(uint32_t value) {
  for (int i = 0; i < kSequenceBgColumns * kSequenceBgRows; ++i) {
    // The value packs two entries, low half first: 0x00020001 fills the buffer with 1, 2, 1, 2.
    // Rows are 66 entries, an even number, so each row starts with the low half.
    gSequenceBgBuffer[i] = static_cast<uint16_t>(i % 2 == 0 ? value : value >> 16);
  }
}

void FillBattleBgBuffer(uint32_t value) {
  for (int i = 0; i < kBattleBgBufferRows * kBattleBgBufferColumns; ++i) {
    gBattleBgBuffer[i] = static_cast<uint16_t>(i % 2 == 0 ? value : value >> 16);
  }
}

void PlaceSequenceBackground(int x, int y) {
  if (!SequenceShowsBackground()) return;
  // Expects a full 32 x 32 map in the tile buffer. The position is in pixels and is reduced to
  // whole tiles.
  CopyIntoBuffer(reinterpret_cast<const uint16_t*>(Res().bgTileBuffer), gSequenceBgBuffer, kSequenceBgColumns,
                 kSequenceBgRows, x / 8, y / 8, true, kSequenceBgPaletteBank);
}

// The three positions become columns 18, 11 and -15; the last leaves only the map's right 17
// columns visible in the buffer. This changes the buffer alone, so ScrollSequenceBackground must
// follow to bring it to the screen.
void ResetSequenceBackground() {
  switch (BattleAnimDistanceMode()) {
    case 0: PlaceSequenceBackground(144, 0); break;
    case 1: PlaceSequenceBackground(88, 0); break;
    case 2: PlaceSequenceBackground(-120, 0); break;
    default: break;
  }
}

void ScrollSequenceBackground(int x, int y) {
  const uint8_t kind = GetActiveEfxValue();
  if (kind != kSideEfxSpecial && kind != kSideEfxDragon) return;
  if (kind == kSideEfxDragon) {
    // The dragon's background moves against its body. With x 0 and a body at 10, x becomes -122,
    // which splits into tile -16 and fine scroll 6, since -16 x 8 + 6 = -122.
    x -= gDragonBodyX + 112;
    y -= gDragonBodyY - 8;
  }
  // The hardware scroll carries just the 0 to 7 pixel remainder; whole tiles are handled by
  // choosing another window of the buffer, which is wider than the 32-column map.
  SetBgScroll(3, x & 7, y & 7);
  // Column 33 is the middle of the 66, so an unscrolled background shows columns 33 to 64 and can
  // move both ways.
  CopySequenceBgWindow(BgMapBuffer(3), 33 + ScrollTileOf(x), ScrollTileOf(y), kSequenceBgMapSize,
                       kSequenceBgMapSize);
  RequestBgMapUpload(8);
}

void CopySequenceBgWindow(uint16_t* map, int column, int row, int columns, int rows) {
  for (int r = 0; r < rows && r < kMapBufferWidth; ++r) {
    const int sourceRow = row + r;
    if (sourceRow < 0 || sourceRow >= kSequenceBgRows) continue;
    for (int c = 0; c < columns && c < kMapBufferWidth; ++c) {
      const int sourceColumn = column + c;
      if (sourceColumn < 0 || sourceColumn >= kSequenceBgColumns) continue;
      map[r * kMapBufferWidth + c] = gSequenceBgBuffer[sourceRow * kSequenceBgColumns + sourceColumn];
    }
  }
}

uint32_t GetSequenceBgPalette() {
  switch (GetActiveEfxValue()) {
    case kSideEfxSpecial: return kSpecialSequencePalette;
    case kSideEfxDragon: return kDragonSequencePalette;
    default: return 0;
  }
}

void LoadSequencePaletteToBg(int side) {
  // Side 0 uses bank 6 and side 1 bank 7. Without a sequence the address is 0, and the bank
  // changes only if RomData resolves it.
  LoadSixteenColors(GetSequenceBgPalette(), kSequenceBgPaletteBank + (side & 1));
}

void LoadSequencePaletteToObj(int side) {
  LoadSixteenColors(GetSequenceBgPalette(), kFirstSpritePalette + kSequenceObjPaletteBanks[side & 1]);
}

void RestoreSequenceBgPalette(const AnimInstance* anim) {
  if (SequenceShowsBackground()) LoadSequencePaletteToBg(IsAnimOnRight(anim));
}

// Overwrites the same bank that RestoreSequenceBgPalette reloads, so a flash is ended by calling
// that function for the same animation.
void LoadSequenceFlashPalette(const AnimInstance* anim) {
  if (SequenceShowsBackground())
    LoadSixteenColors(kSequenceFlashPalette, kSequenceBgPaletteBank + IsAnimOnRight(anim));
}

// Each of the 11 cells stands for up to 4 points, 44 in all, and its code depends on how many
// points it has and how many are filled. Current 10 of maximum 18 gives 0, 0, 2, 4, 11 and then
// kGaugeNoTile; 20 of 20 gives five 0s, the cap 14 and then kGaugeNoTile. A maximum of 0 leaves
// the output unwritten.
void BuildBattleHpGaugeTiles(uint8_t* out, int current, int maximum) {
  if (maximum == 0) return;
  bool capped = false;
  for (int k = 0; k < kBattleHpGaugeCells; ++k) {
    const int first = 4 * k;
    const int points = std::clamp(maximum - first, 0, 4);
    const int filled = std::clamp(current - first, 0, points);
    switch (points) {
      case 4: out[k] = static_cast<uint8_t>(4 - filled); break;
      case 3: out[k] = static_cast<uint8_t>(8 - filled); break;
      case 2: out[k] = static_cast<uint8_t>(11 - filled); break;
      case 1: out[k] = static_cast<uint8_t>(13 - filled); break;
      default:
        // The end cap closes a gauge whose last cell is whole.
        out[k] = !capped && maximum % 4 == 0 ? 14 : kGaugeNoTile;
        // Set at the first cell without points, whether or not a cap was drawn, so at most one cap
        // appears.
        capped = true;
        break;
    }
  }
}

// The first cell covers 0 to 5, eleven cells cover 8 points each from 6 to 93, and the last covers
// the rest. For 50 the codes are 6, five times 16, then 12 (the cell starting at 46: 8 + 4), five
// times 7, and 17. The value must not be negative.
void BuildExpGaugeTiles(uint8_t* out, int value) {
  out[0] = static_cast<uint8_t>(value < 6 ? value : 6);
  for (int n = 1; n <= 11; ++n) {
    const int s = 8 * n - 2;
    out[n] = static_cast<uint8_t>(value < s ? 7 : value >= s + 8 ? 16 : 8 + value - s);
  }
  out[12] = static_cast<uint8_t>(value < 94 ? 17 : value <= 98 ? 18 + value - 94 : 23);
}

// Writes four matrix blocks, then the sprites, then the terminator. A factor of 256 keeps the size
// and 512 halves it, because the hardware matrix maps screen to picture. Neither factor may be 0,
// since positions are divided by them.
void BuildScaledSpriteList(const uint8_t* source, uint8_t* destination, int xScale, int yScale) {
  struct AffineSource {
    int16_t sx, sy;
    uint16_t angle, unused;
  };
  const AffineSource request = {static_cast<int16_t>(xScale), static_cast<int16_t>(yScale), 0, 0};
  int16_t matrix[4];
  BiosObjAffineSetup(&request, matrix, 1, 2);
  // Plain, flipped horizontally, vertically, and both.
  constexpr int kSigns[4][4] = {{1, 1, 1, 1}, {-1, -1, 1, 1}, {1, 1, -1, -1}, {-1, -1, -1, -1}};
  // Affine sprites have no flip bits in hardware, so each flip combination gets its own matrix
  // with the signs changed.
  for (int m = 0; m < 4; ++m) {
    const uint32_t tag = kAnimAffineBlockTag | 4;
    std::memcpy(destination, &tag, 4);
    for (int p = 0; p < 4; ++p) {
      const int16_t value = static_cast<int16_t>(matrix[p] * kSigns[m][p]);
      std::memcpy(destination + 4 + 2 * p, &value, 2);
    }
    destination += 12;
  }
  for (int n = 0; n < kScaledListSpriteLimit; ++n, source += 12, destination += 12) {
    if (AnimReadableBytes(source) < 12) return;  // a list cut short by the end of its data: no terminator
    uint32_t attributes;
    std::memcpy(&attributes, source, 4);
    // Leaving here keeps both pointers at the terminator's place, which the copy after the loop
    // relies on.
    if (attributes == 1) break;
    std::memcpy(destination, source, 12);
    const uint32_t index = (attributes >> 28) & 3;  // the flip bits choose the matrix
    // Clears the flip and matrix-index bits, puts the index in their place and sets the affine
    // bit. 0x90000000, flipped horizontally, becomes 0x82000100. The affine bit is added, so
    // source sprites must not have it set already.
    const uint32_t scaled = (attributes & 0xC1FFFFFF) + (index << 25) + 0x100;
    std::memcpy(destination, &scaled, 4);
    const int w = SpriteWidthOf(attributes) / 2;
    const int h = SpriteHeightOf(attributes) / 2;
    int16_t x, y;
    std::memcpy(&x, source + 6, 2);
    std::memcpy(&y, source + 8, 2);
    // The centre is scaled, but the sprite's box keeps its size, so the unscaled half width is
    // subtracted again. A 32-wide sprite at x -40 with factor 512 gives 8 - 16 - 20 = -28: its
    // centre moves from -24 to -12.
    const int16_t nx = static_cast<int16_t>(BiosDivide(256 * w, xScale) - w + BiosDivide(256 * x, xScale));
    const int16_t ny = static_cast<int16_t>(BiosDivide(256 * h, yScale) - h + BiosDivide(256 * y, yScale));
    std::memcpy(destination + 6, &nx, 2);
    std::memcpy(destination + 8, &ny, 2);
  }
  // The terminator and its three halfwords.
  if (AnimReadableBytes(source) >= 10) std::memcpy(destination, source, 10);
}
