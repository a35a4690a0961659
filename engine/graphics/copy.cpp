// Decompression by kind, block copies and bitmap-to-tile conversion.
#include "engine/graphics/copy.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "engine/display/vram_queue.h"
#include "port/core/data_areas.h"
#include "port/core/firmware.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "port/core/rom_image.h"
#include "port/core/video_writes.h"

namespace {

using Decompressor = void (*)(const void* source, void* destination, size_t capacity);

// Kind 0: the size field counts the 4 header bytes.
void CopyRaw(const void* source, void* destination, size_t capacity) {
  uint32_t header;
  std::memcpy(&header, source, sizeof header);
  // A field of 36 leaves 32 bytes to copy after the header; a field of 4 or less means there is no
  // data and nothing is written.
  const int size = static_cast<int>(header >> 8) - 4;
  if (size <= 0) return;
  // Data that would overrun the room are refused whole, so the destination is never left half
  // written.
  if (static_cast<size_t>(size) > capacity) {
    LogWarning("Decompress: %d raw bytes do not fit in %zu at %p", size, capacity, source);
    return;
  }
  CopyData(static_cast<const uint8_t*>(source) + 4, destination, size);
}

// Both functions of a pair undo the same format; DecompressBounded takes toVram when the
// destination lies in video memory, toRam otherwise.
struct DecompressEntry {
  Decompressor toRam;
  Decompressor toVram;
};

// Indexed by the kind in the header, so the order must follow CompressionKind. Raw and Huffman
// data use one function for either destination.
const DecompressEntry kDecompressors[] = {
    {CopyRaw, CopyRaw},                                     // 0 raw
    {Lz77DecompressToRam, Lz77DecompressToVram},            // 1 LZ77
    {HuffUnComp, HuffUnComp},                               // 2 Huffman
    {RunLengthDecompressToRam, RunLengthDecompressToVram},  // 3 run-length
};
// This checks the number of entries, not their order: a new kind needs its entry at the matching
// position.
static_assert(std::size(kDecompressors) == kCompressionRunLength + 1);

bool InDataArea(const DataArea& area, const uint8_t* at) { return at >= area.begin && at < area.end; }

// Room from the destination to the end of the console region or program data
// area holding it. Other native memory belongs to the caller, which sizes it.
size_t DestinationCapacity(const void* destination) {
  // Zero from ConsoleBytesToRegionEnd means the address is in no console region, so the program's
  // own data areas are tried next.
  if (const size_t room = ConsoleBytesToRegionEnd(destination); room != 0) return room;
  const uint8_t* at = static_cast<const uint8_t*>(destination);
  // The room runs to the end of the whole area, not of the object at the destination. A caller
  // that needs a tighter limit passes it to DecompressBounded.
  for (const DataArea& area : {GameDataArea(), GameBssArea(), EwramDataArea()}) {
    if (InDataArea(area, at)) return static_cast<size_t>(area.end - at);
  }
  return SIZE_MAX;
}

// Only the first address is tested; how far the data reach is left to the capacity.
bool InVram(const void* address) {
  const uintptr_t at = reinterpret_cast<uintptr_t>(address);
  return at >= kVramBase && at < kVramBase + kVramSize;
}

}  // namespace

void Decompress(const void* source, void* destination) {
  VideoWriterScope writer("decompress", KVD_CALLER_ADDRESS);
  // SIZE_MAX sets no limit of the caller's own, so the room found from the destination is what
  // bounds the output.
  DecompressBounded(source, destination, SIZE_MAX);
}

void DecompressBounded(const void* source, void* destination, size_t capacity) {
  VideoWriterScope writer("decompress", KVD_CALLER_ADDRESS);
  // An address outside the console's memory (a table entry the ROM lacks)
  // reads as nothing rather than stopping the program.
  if (source == nullptr) {
    static bool logged;
    if (!logged) {
      LogWarning(
          "Decompress: no data at the address given; nothing decompressed (further cases are not logged)");
      logged = true;
    }
    return;
  }
  uint32_t header;
  // Copied bytewise because the source need not be aligned to four bytes; at least four bytes must
  // be readable there.
  std::memcpy(&header, source, sizeof header);
  // A first byte of 0x10 gives kind 1 and 0x28 gives kind 2. The low four bits are not looked at
  // here.
  const unsigned kind = (header >> 4) & 0xF;
  // Four bits can hold 0 to 15, so kinds 4 to 15 must be turned away before the table is indexed.
  if (kind >= std::size(kDecompressors)) {
    LogWarning("Decompress: unknown kind %u at %p", kind, source);
    return;
  }
  // The smaller of this room and the caller's capacity is what the decompressor gets.
  const size_t room = DestinationCapacity(destination);
  const DecompressEntry& entry = kDecompressors[kind];
  (InVram(destination) ? entry.toVram : entry.toRam)(source, destination, capacity < room ? capacity : room);
}

// A header of 0x00080010 gives 0x800, or 2048 bytes. The kind is not checked, and for raw data the
// result includes the four header bytes.
uint32_t CompressedDataSize(const void* source) {
  uint32_t header;
  std::memcpy(&header, source, sizeof header);
  return header >> 8;
}

void CopyData(const void* source, void* destination, int size) {
  VideoWriterScope writer("copy", KVD_CALLER_ADDRESS);
  if (size <= 0) return;
  // The fast copy works in blocks of eight words, hence the test for 32 bytes. A size of 64 goes
  // as 16 words, 34 as 17 halfwords; an odd size is rounded down to whole halfwords.
  if (size % 32 == 0) {
    BiosFastBlockCopy(source, destination, static_cast<uint32_t>(size / 4));
  } else {
    BiosBlockCopy(source, destination, static_cast<uint32_t>(size / 2));
  }
}

void CopyByteRun(const void* source, void* destination, int count) {
  VideoWriterScope writer("copy", KVD_CALLER_ADDRESS);
  // The plain loop below reports its own write. A negative count is reported as 0, since the cast
  // would turn it into a huge length.
  NoteVideoWrite(destination, static_cast<uint32_t>(count > 0 ? count : 0), gVideoWriter);
  const uint8_t* from = static_cast<const uint8_t*>(source);
  uint8_t* to = static_cast<uint8_t*>(destination);
  for (int i = 0; i < count; ++i) to[i] = from[i];
}

void FillU16(uint16_t* destination, int count, uint16_t value) {
  VideoWriterScope writer("fill", KVD_CALLER_ADDRESS);
  NoteVideoWrite(destination, static_cast<uint32_t>(count > 0 ? 2 * count : 0), gVideoWriter);
  for (int i = 0; i < count; ++i) destination[i] = value;
}

void CopyTileRowsFast(const void* source, void* destination, int width, int rows) {
  VideoWriterScope writer("tile rows", KVD_CALLER_ADDRESS);
  const uint8_t* from = static_cast<const uint8_t*>(source);
  uint8_t* to = static_cast<uint8_t*>(destination);
  for (int row = 0; row < rows; ++row) {
    // A destination row is 1024 bytes, 32 tiles of 32 bytes, while the source rows are packed. The
    // count is in words: 8 per tile.
    BiosFastBlockCopy(from, to + row * 1024, static_cast<uint32_t>(width * 8));
    from += width * 32;
  }
}

// The bitmap holds one byte per pixel and `width` counts tiles, so the next pixel row is 8 x width
// bytes on.
void ConvertTileFromBitmap(const uint8_t* bitmap, void* destinationTile, int width) {
  VideoWriterScope writer("bitmap tiles", KVD_CALLER_ADDRESS);
  NoteVideoWrite(destinationTile, 32, gVideoWriter);
  uint8_t* tile = static_cast<uint8_t*>(destinationTile);
  for (int row = 0; row < 8; ++row) {
    const uint8_t* pixels = bitmap + row * width * 8;
    for (int pair = 0; pair < 4; ++pair) {
      // The left pixel goes into the low four bits: pixels 1 and 2 become 0x21. Colours above 15
      // lose their upper bits.
      tile[row * 4 + pair] =
          static_cast<uint8_t>((pixels[2 * pair] & 0xF) | (pixels[2 * pair + 1] & 0xF) << 4);
    }
  }
}

void ConvertBitmapToTiles(const uint8_t* bitmap, void* destination, int width, int height) {
  VideoWriterScope writer("bitmap tiles", KVD_CALLER_ADDRESS);
  uint8_t* tiles = static_cast<uint8_t*>(destination);
  for (int ty = 0; ty < height; ++ty) {
    for (int tx = 0; tx < width; ++tx) {
      // With a width of 4, tile (1, 1) starts at pixel byte (32 + 1) x 8 = 264, which is 8 rows of
      // 32 plus 8, and is written as tile 5, at byte 160.
      ConvertTileFromBitmap(bitmap + (ty * 8 * width + tx) * 8, tiles + (ty * width + tx) * 32, width);
    }
  }
}

void CopyTileRowsToVram(const void* source, void* destination, int width, int rows) {
  VideoWriterScope writer("tile rows", KVD_CALLER_ADDRESS);
  const uint8_t* from = static_cast<const uint8_t*>(source);
  uint8_t* to = static_cast<uint8_t*>(destination);
  for (int row = 0; row < rows; ++row) {
    // Each row takes one of the queue's 32 entries, and rows that find it full are dropped. Just
    // the address is queued, so the source must stay valid and unchanged until
    // RunVramTransferQueue.
    QueueVramCopy(from, to + row * 1024, width * 32);
    from += width * 32;
  }
}

uint32_t RomCompressedSizeAt(uint32_t address) {
  // All four header bytes must lie in the ROM before they are read.
  if (!IsInstalledRomRange(address, 4)) return 0;
  const uint32_t header = ReadUnaligned32(ConsoleAddress<const uint8_t>(address));
  const uint32_t kind = header & 0xFF;
  // The whole low byte is compared, which is stricter than Decompress. Both 0x24 and 0x28 are
  // Huffman data; raw data give 0 here although Decompress accepts them.
  if (kind != 0x10 && kind != 0x24 && kind != 0x28 && kind != 0x30) return 0;
  return header >> 8;
}
