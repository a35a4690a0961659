/*
 * Keeps display state in ordinary memory and copies it to the console in separate steps. The
 * setters change only the register shadow, and FlushDisplayRegisters later writes that out whole.
 * Map buffers and the palette go out through UploadBgMapsAndPalette, and only where a request flag
 * is set. The stamping, blitting and filling routines raise no flag, so their caller must request
 * the upload. SetBgMapBase must run before a background's map can be uploaded, since it also
 * records where the buffer goes. ConfigureBackgrounds sets all of this up, and clears the first
 * tiles in video RAM directly.
 */
#include "engine/display/shadows.h"

#include <algorithm>
#include <cstring>

#include "engine/core/ewram_data.h"
#include "engine/core/ram_layout.h"
#include "engine/display/palette.h"
#include "engine/display/sprite_buffer.h"
#include "engine/graphics/tilemaps.h"
#include "port/core/firmware.h"
#include "port/core/io_registers.h"
#include "port/core/video_writes.h"

DisplayRegisterShadow gDisplayRegisterShadow;
MapBgPrioritiesHook gMapBgPrioritiesHook;

namespace {

EWRAM_DATA uint16_t gBgMapBuffers[kBgCount][kBgMapEntries];
// Zero means no map base was set yet. A base at offset 0 stays distinct from that, because
// SetBgMapBase adds kVramBase.
uint32_t gBgMapDestinations[kBgCount];  // console addresses in video RAM

// Backgrounds 0 to 2 share the tile block at 0, and the four maps of 0x800 bytes fill 0x6000 to
// 0x7FFF, right up to background 3's tiles at 0x8000. Tile numbers from 768 (0x6000 / 32) on
// backgrounds 0 to 2 would therefore show map data as tiles.
constexpr BgLayoutEntry kDefaultBgLayout[kBgCount] = {
    {0x0000, 0x6000, 0},  // 0
    {0x0000, 0x6800, 0},  // 1
    {0x0000, 0x7000, 0},  // 2
    {0x8000, 0x7800, 0},  // 3
};

// The value must already be shifted to the field's place. Bits outside the mask are dropped, so an
// oversized value wraps inside its field instead of spilling into its neighbours: priority 5 is
// stored as 1.
void SetBits(uint16_t& field, uint16_t mask, int value) {
  field = static_cast<uint16_t>((field & ~mask) | (value & mask));
}

// Four 16-bit matrix terms come first, then the two 32-bit origin values at offsets 8 and 12, 16
// bytes in all.
void WriteAffine(uint32_t base, const AffineShadow& affine) {
  Reg16(base + 0) = static_cast<uint16_t>(affine.pa);
  Reg16(base + 2) = static_cast<uint16_t>(affine.pb);
  Reg16(base + 4) = static_cast<uint16_t>(affine.pc);
  Reg16(base + 6) = static_cast<uint16_t>(affine.pd);
  Reg32(base + 8) = static_cast<uint32_t>(affine.x);
  Reg32(base + 12) = static_cast<uint32_t>(affine.y);
}

// Only bit 0 of each argument counts, so 2 reads as off. Backgrounds 0 and 2 plus sprites give 1 +
// 4 + 16 = 0x15.
int TargetBits(int bg0, int bg1, int bg2, int bg3, int sprites) {
  return (bg0 & 1) | (bg1 & 1) << 1 | (bg2 & 1) << 2 | (bg3 & 1) << 3 | (sprites & 1) << 4;
}

// Copies through memcpy because a block pointer may be odd, where a direct 16-bit read would be
// misaligned.
uint16_t ReadHalfword(const uint8_t* at) {
  uint16_t value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

}  // namespace

void FlushDisplayRegisters() {
  const DisplayRegisterShadow& s = gDisplayRegisterShadow;
  Reg16(kRegDisplayControl) = s.displayControl;
  Reg16(kRegDisplayStatus) = s.displayStatus;
  for (int n = 0; n < kBgCount; ++n) Reg16(kRegBgControl + 2 * n) = s.bgControl[n];
  for (int n = 0; n < kBgCount; ++n) {
    // Each background has a pair of 16-bit scroll registers, hence the stride of 4 with y two
    // bytes after x.
    Reg16(kRegBgOffset + 4 * n) = s.bgOffset[n].x;
    Reg16(kRegBgOffset + 4 * n + 2) = s.bgOffset[n].y;
  }
  for (int w = 0; w < 2; ++w) Reg16(kRegWindowH + 2 * w) = s.windowH[w];
  for (int w = 0; w < 2; ++w) Reg16(kRegWindowV + 2 * w) = s.windowV[w];
  Reg16(kRegWindowIn) = s.windowIn;
  Reg16(kRegWindowOut) = s.windowOut;
  Reg16(kRegMosaic) = s.mosaic;
  Reg16(kRegBlendControl) = s.blendControl;
  Reg8(kRegBlendAlpha) = s.blendAlpha[0];
  Reg8(kRegBlendAlpha + 1) = s.blendAlpha[1];
  Reg8(kRegBlendBrightness) = s.blendBrightness;
  WriteAffine(kRegBg2Affine, s.bg2Affine);
  WriteAffine(kRegBg3Affine, s.bg3Affine);
}

void UploadBgMapsAndPalette() {
  uint8_t& flags = BgMapUploadFlags();
  for (int n = 0; n < kBgCount; ++n) {
    // A map whose base was never set has no destination; the console's write
    // to its firmware area would have been ignored.
    if (!(flags & (1 << n)) || gBgMapDestinations[n] == 0) continue;
    // The copy length is counted in 32-bit words: 1024 entries of 2 bytes make 512. Only this one
    // 32 x 32 screen is sent, whatever screen size the control bits select.
    BiosFastBlockCopy(gBgMapBuffers[n], ConsoleAddress<void>(gBgMapDestinations[n]),
                      sizeof gBgMapBuffers[n] / 4);
  }
  // Clears every request, including those skipped above for lack of a destination; such a map has
  // to be requested again once its base is set.
  flags = 0;
  uint8_t& palette = PaletteUploadRequest();
  if (palette != 1) return;
  palette = 0;
  BiosFastBlockCopy(gPaletteBuffer, ConsoleAddress<void>(kPaletteBase), sizeof gPaletteBuffer / 4);
}

uint16_t* BgControlShadow(int bg) {
  if (bg < 0 || bg >= kBgCount) return nullptr;
  return &gDisplayRegisterShadow.bgControl[bg];
}

// Reads the shadow, so a base set this frame counts even before the flush. The two-bit field gives
// 0, 0x4000, 0x8000 or 0xC000. The index is not checked here, unlike in BgControlShadow.
int BgTileBaseOffset(int bg) {
  return ((gDisplayRegisterShadow.bgControl[bg] & kBgTileBaseMask) >> 2) * 0x4000;
}

// Counts in 32-byte units, the size of a 16-colour tile. With a tile base of 0x8000, offset 0x8040
// is tile 2.
int BgTileIndexOfAddress(int bg, int vramOffset) { return (vramOffset - BgTileBaseOffset(bg)) / 32; }

int BgMapBaseOffset(int bg) { return ((gDisplayRegisterShadow.bgControl[bg] & kBgMapBaseMask) >> 8) * 0x800; }

// The offset is rounded down to a 16 KB block: 0x5000 selects block 1, the same as 0x4000.
void SetBgTileBase(int bg, int offset) {
  SetBits(gDisplayRegisterShadow.bgControl[bg], kBgTileBaseMask, (offset / 0x4000) << 2);
}

// The control bits and the upload destination have to change together, or the console would
// display one area while the buffer is copied to another. An unaligned offset therefore leaves
// both as they were. Offset 0x6800 is block 13, stored as 0x0D00.
void SetBgMapBase(int bg, int offset) {
  if (offset % 0x800 != 0) return;
  SetBits(gDisplayRegisterShadow.bgControl[bg], kBgMapBaseMask, (offset / 0x800) << 8);
  gBgMapDestinations[bg] = kVramBase + static_cast<uint32_t>(offset);
}

void SetBgScreenSize(int bg, int size) {
  SetBits(gDisplayRegisterShadow.bgControl[bg], kBgScreenSizeMask, size << 14);
}

void SetBgColorMode(int bg, int bitsPerPixel) {
  SetBits(gDisplayRegisterShadow.bgControl[bg], kBgColor256, bitsPerPixel == 8 ? kBgColor256 : 0);
}

void SetBgPriority(int bg, int priority) {
  SetBits(gDisplayRegisterShadow.bgControl[bg], kBgPriorityMask, priority);
}

int GetBgPriority(int bg) { return gDisplayRegisterShadow.bgControl[bg] & kBgPriorityMask; }

// Negative positions wrap to 16 bits; the console uses the low 9, so -8 scrolls like 504.
void SetBgScroll(int bg, int x, int y) {
  if (bg < 0 || bg >= kBgCount) return;
  gDisplayRegisterShadow.bgOffset[bg] = {static_cast<uint16_t>(x), static_cast<uint16_t>(y)};
}

void ConfigureBackgrounds(const BgLayoutEntry* layout) {
  if (!layout) layout = kDefaultBgLayout;
  DisplayRegisterShadow& s = gDisplayRegisterShadow;
  // Clears priority, colour mode and every other control bit as well, so anything set before this
  // call must be set again after it.
  for (uint16_t& control : s.bgControl) control = 0;
  for (int n = 0; n < kBgCount; ++n) {
    SetBgTileBase(n, layout[n].tileBase);
    SetBgMapBase(n, layout[n].mapBase);
    SetBgScreenSize(n, layout[n].screenSize);
    SetBgScroll(n, 0, 0);
    FillBgMap(gBgMapBuffers[n], 0);
    // Tiles 0 and 1 of the block, so tile 0 is empty.
    std::memset(ConsoleAddress<void>(kVramBase + static_cast<uint32_t>(BgTileBaseOffset(n))), 0, 64);
  }
  // Has to follow the clearing of the control shadows above, which would otherwise wipe the
  // priorities the hook sets.
  if (gMapBgPrioritiesHook) gMapBgPrioritiesHook();
  RequestBgMapUpload(0xF);
  // An empty head leaves all 128 sprite entries to the tail, which is uploaded after finished
  // frames.
  SplitSpriteBuffer(0);
  gPaletteBuffer[0] = 0;
  RequestPaletteUpload();
  // Keeps bits 3 to 6 only. The display mode returns to 0, forced blanking and the three window
  // enables go off, and the four backgrounds and sprites go on.
  s.displayControl = static_cast<uint16_t>((s.displayControl & 0x78) | 0x1F00);
}

uint16_t* BgMapBuffer(int bg) { return gBgMapBuffers[bg]; }

int BgMapBufferIndexOf(const void* address) {
  const auto* at = static_cast<const uint8_t*>(address);
  for (int n = 0; n < kBgCount; ++n) {
    const auto* begin = reinterpret_cast<const uint8_t*>(gBgMapBuffers[n]);
    if (at >= begin && at < begin + sizeof gBgMapBuffers[n]) return n;
  }
  return -1;
}

void FillBgMap(uint16_t* map, uint16_t entry) {
  std::fill(map, map + kBgMapEntries, entry);
  KVD_NOTE_MAP_WRITE(map, map + kBgMapEntries - 1);
}

void RequestBgMapUpload(int mask) { BgMapUploadFlags() |= static_cast<uint8_t>(mask); }
void RequestOneBgMapUpload(int bg) { BgMapUploadFlags() |= static_cast<uint8_t>(1 << bg); }
void CancelBgMapUpload(int mask) { BgMapUploadFlags() &= static_cast<uint8_t>(~mask); }
void RequestPaletteUpload() { PaletteUploadRequest() = 1; }
void CancelPaletteUpload() { PaletteUploadRequest() = 0; }

// Replaces the effect bits 6 and 7 only; the chosen targets in blendControl stay, so
// ClearBlendEffect keeps them too.
void SetBlendEffect(int effect, int firstWeight, int secondWeight, int brightness) {
  DisplayRegisterShadow& s = gDisplayRegisterShadow;
  SetBits(s.blendControl, 0x00C0, effect << 6);
  s.blendAlpha[0] = static_cast<uint8_t>(firstWeight);
  s.blendAlpha[1] = static_cast<uint8_t>(secondWeight);
  s.blendBrightness = static_cast<uint8_t>(brightness);
}

void SetBlendFirstTargets(int bg0, int bg1, int bg2, int bg3, int sprites) {
  SetBits(gDisplayRegisterShadow.blendControl, 0x001F, TargetBits(bg0, bg1, bg2, bg3, sprites));
}

void SetBlendSecondTargets(int bg0, int bg1, int bg2, int bg3, int sprites) {
  SetBits(gDisplayRegisterShadow.blendControl, 0x1F00, TargetBits(bg0, bg1, bg2, bg3, sprites) << 8);
}

void SetBlendBackdropFirst(int flag) {
  SetBits(gDisplayRegisterShadow.blendControl, 0x0020, flag ? 0x0020 : 0);
}

void SetBlendBackdropSecond(int flag) {
  SetBits(gDisplayRegisterShadow.blendControl, 0x2000, flag ? 0x2000 : 0);
}

void ClearBlendEffect() { SetBlendEffect(0, 16, 0, 0); }

// The block starts with its width and height, each stored less one, followed by 16-bit entries.
// The added value goes onto the whole entry, so it can move the palette bits as well as the tile
// number.
void StampTilemapBlock(uint16_t* map, const void* block, int x, int y, int added) {
  const auto* bytes = static_cast<const uint8_t*>(block);
  const int width = bytes[0] + 1;
  const int height = bytes[1] + 1;
  // The first term cuts the right side and the second takes off what lies left of the map. Width 4
  // at x = -1 gives 4 - 1 = 3 visible columns, starting from stored column 1; at x = 30 it gives
  // 2, starting from 0.
  const int visibleWidth = std::min(width, 32 - x) + std::min(x, 0);
  const int visibleHeight = std::min(height, 32 - y) + std::min(y, 0);
  if (visibleWidth <= 0 || visibleHeight <= 0) return;
  const int firstColumn = std::max(0, -x);
  const int firstRow = std::max(0, -y);
  const uint8_t* entries = bytes + 2;
  // Stored rows run from the bottom row up.
  for (int row = firstRow; row < firstRow + visibleHeight; ++row) {
    const uint8_t* stored = entries + 2 * width * (height - 1 - row);
    uint16_t* out = map + (y + row) * 32 + x;
    for (int column = firstColumn; column < firstColumn + visibleWidth; ++column) {
      out[column] = static_cast<uint16_t>(ReadHalfword(stored + 2 * column) + added);
    }
  }
  const uint16_t* first = map + (y + firstRow) * 32 + x + firstColumn;
  KVD_NOTE_MAP_WRITE(first, first + (visibleHeight - 1) * 32 + visibleWidth - 1);
}

// The source is not bounds-checked, so the part left after clipping must lie inside it. The map is
// returned even when nothing was copied.
uint16_t* BlitTileRectToBgMap(const uint16_t* source, int sourceColumn, int sourceRow, int bg, int x, int y,
                              int width, int height) {
  uint16_t* map = BgMapBuffer(bg & (kBgCount - 1));
  // Above or left of the map: those source rows and columns are skipped.
  if (y < 0) {
    // Subtracting a negative y moves the source down: y = -2 with height 5 skips two source rows
    // and leaves three to copy at row 0.
    sourceRow -= y;
    height += y;
    y = 0;
  }
  if (x < 0) {
    sourceColumn -= x;
    width += x;
    x = 0;
  }
  // Must come before the clamps below: with x and y under the map width, both clamped sizes stay
  // at least 1.
  if (height <= 0 || width <= 0 || x >= kMapBufferWidth || y >= kMapBufferWidth) return map;
  width = std::min(width, kMapBufferWidth - x);
  height = std::min(height, kMapBufferWidth - y);
  for (int row = 0; row < height; ++row) {
    const uint16_t* from = source + (sourceRow + row) * kMapBufferWidth + sourceColumn;
    std::copy(from, from + width, map + (y + row) * kMapBufferWidth + x);
  }
  const uint16_t* first = map + y * kMapBufferWidth + x;
  KVD_NOTE_MAP_WRITE(first, first + (height - 1) * kMapBufferWidth + width - 1);
  return map;
}

// Works on one-byte entries with rows 1 << rowShift bytes apart, so a shift of 5 means 32 per row.
// Stored rows again run from the bottom up. Nothing is clipped, so the destination must hold the
// whole block, and sums wrap at 256.
void StampByteTilemap(uint8_t* destination, const void* block, int added, int rowShift) {
  const auto* bytes = static_cast<const uint8_t*>(block);
  // A size byte with its top bit set makes the whole block be ignored, which limits width and
  // height to 128.
  if ((bytes[0] | bytes[1]) & 0x80) return;
  const int width = bytes[0] + 1;
  const int height = bytes[1] + 1;
  for (int row = 0; row < height; ++row) {
    const uint8_t* stored = bytes + 2 + width * (height - 1 - row);
    uint8_t* out = destination + (row << rowShift);
    for (int column = 0; column < width; ++column) out[column] = static_cast<uint8_t>(stored[column] + added);
  }
  KVD_NOTE_MAP_WRITE(destination, destination + ((height - 1) << rowShift) + width - 1);
}

void ClearBg0MapBuffer() {
  VideoWriterScope writer("map", KVD_CALLER_ADDRESS);
  FillBgMap(gBgMapBuffers[0], 0);
  RequestOneBgMapUpload(0);
}

// Answers from the shadow because the console's scroll registers cannot be read back.
int GetBgScrollWord(int bg) { return bg >= 0 && bg < kBgCount ? gDisplayRegisterShadow.bgOffset[bg].x : 0; }

int GetBgScrollY(int bg) { return bg >= 0 && bg < kBgCount ? gDisplayRegisterShadow.bgOffset[bg].y : 0; }

// The mode is ORed in unmasked, so a value beyond the mode field would switch on other display
// control bits.
void SetDisplayMode(int mode) {
  uint16_t& control = gDisplayRegisterShadow.displayControl;
  control = static_cast<uint16_t>((control & ~kDisplayModeMask) | mode);
}

// Mode and window bits survive. The layers are ORed in unmasked, so the argument must hold layer
// bits only.
void ShowOnlyLayers(uint16_t layers) {
  uint16_t& control = gDisplayRegisterShadow.displayControl;
  control = static_cast<uint16_t>((control & ~kDisplayAllLayers) | layers);
}
