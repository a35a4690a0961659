#include "flow/screen_display.h"

#include <algorithm>
#include <cstring>

#include "engine/core/ram_layout.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/graphics/copy.h"
#include "engine/graphics/tilemaps.h"
#include "port/core/io_registers.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"

namespace {

constexpr int kPictureHeaderBytes = 4;
constexpr int kPictureMapBytes = kBgMapEntries * 2;
constexpr int kPictureMapRows = 32;
constexpr uint32_t kBlockSizeBytes = 2;  // a tile block starts with its width and height less one

// Each missing piece is logged once, whichever screen asks, for the first
// few pieces: a ROM without the screens' data would otherwise log every
// frame of every fade.
LoggedPlaces sLogged;

bool Unlogged(uint32_t address) { return FirstTimeLogged(sLogged, address); }

// Address 0 is what an empty table entry holds: the entry was logged where
// it lies (RomAddressAt), and nothing is read at 0.
void LogMissing(uint32_t address) {
  if (address == 0 || !Unlogged(address)) return;
  LogWarning("screen pictures: no ROM data at 0x%08X; that picture is left out", address);
}

const uint8_t* CompressedAt(uint32_t address) {
  const uint8_t* data = address != 0 ? RomData(address, kPictureHeaderBytes) : nullptr;
  if (!data) LogMissing(address);
  return data;
}

}  // namespace

const uint16_t* RomColors(uint32_t address, int count) {
  const uint16_t* colors =
      address != 0 ? RomData<uint16_t>(address, sizeof(uint16_t) * static_cast<size_t>(count)) : nullptr;
  if (!colors) LogMissing(address);
  return colors;
}

void LoadRomColors(uint32_t address, int byteOffset, int count) {
  if (const uint16_t* colors = RomColors(address, count)) LoadPaletteData(colors, byteOffset, 2 * count);
}

uint32_t RomAddressAt(uint32_t entry) {
  const uint8_t* at = RomData(entry, 4);
  const uint32_t address = at ? ReadUnaligned32(at) : 0;
  if (address == 0 && Unlogged(entry))
    LogWarning("screen pictures: the table entry at 0x%08X holds no address; that picture is left out",
               entry);
  return address;
}

bool DecompressRomData(uint32_t address, uint32_t destination) {
  const uint8_t* data = CompressedAt(address);
  if (!data) return false;
  Decompress(data, ConsoleAddress<void>(destination));
  return true;
}

void LoadRomTileBlock(uint32_t address, int bg, int added) { LoadRomTileBlockAt(address, bg, 0, added); }

void LoadRomTileBlockAt(uint32_t address, int bg, int row, int added) {
  LoadRomTileBlockToMap(address, BgMapBuffer(bg) + row * kMapBufferWidth, kPictureMapRows - row, added);
}

namespace {

// A block of `bytes` readable bytes copied into the map, when it is whole
// and fits: a larger one would be written past the map buffer, a short one
// would copy what lies beyond it.
void CopyCheckedTileBlock(uint32_t address, const uint8_t* block, uint32_t bytes, uint16_t* map, int rows,
                          int added) {
  if (bytes < kBlockSizeBytes) {
    LogMissing(address);
    return;
  }
  if (block[0] >= kMapBufferWidth || block[1] >= rows) {
    LogWarning("screen pictures: the tile block at 0x%08X is %dx%d, larger than a map", address, block[0] + 1,
               block[1] + 1);
    return;
  }
  if (bytes < kBlockSizeBytes + 2u * (block[0] + 1u) * (block[1] + 1u)) {
    LogMissing(address);
    return;
  }
  CopyTileBlockWithBase(map, block, added);
}

}  // namespace

void LoadRomTileBlockToMap(uint32_t address, uint16_t* map, int rows, int added) {
  const uint8_t* packed = CompressedAt(address);
  if (!packed) return;
  // What does not fit the work area would leave the block to whatever the
  // work area held.
  const uint32_t size = CompressedDataSize(packed);
  if (size > static_cast<uint32_t>(kSharedWorkBufferSize)) {
    LogMissing(address);
    return;
  }
  Decompress(packed, SharedWorkBuffer());
  CopyCheckedTileBlock(address, SharedWorkBuffer(), size, map, rows, added);
}

void LoadRomPlainTileBlockAt(uint32_t address, int bg, int row, int added) {
  LoadRomPlainTileBlockToMap(address, BgMapBuffer(bg) + row * kMapBufferWidth, kPictureMapRows - row, added);
}

void LoadRomPlainTileBlockToMap(uint32_t address, uint16_t* map, int rows, int added) {
  const uint8_t* header = RomData(address, kBlockSizeBytes);
  if (!header) {
    LogMissing(address);
    return;
  }
  const uint32_t bytes = kBlockSizeBytes + 2u * (header[0] + 1u) * (header[1] + 1u);
  const uint8_t* block = RomData(address, bytes);
  CopyCheckedTileBlock(address, header, block ? bytes : 0, map, rows, added);
}

void LoadRomBgMap(uint32_t address, int bg) {
  const uint8_t* data = CompressedAt(address);
  if (!data) return;
  Decompress(data, SharedWorkBuffer());
  const int size = std::min<int>(static_cast<int>(CompressedDataSize(data)), kPictureMapBytes);
  std::memcpy(BgMapBuffer(bg), SharedWorkBuffer(), static_cast<size_t>(size));
}
