/*
 * Checks the routines that unpack, copy and rearrange graphics data on its way to work RAM and
 * video memory, either at once or through the transfer queue. A compressed stream starts with a
 * header that gives its kind and size; an unknown kind, or a size that would pass the end of video
 * memory, is reported and leaves the destination as it was. The tile helpers spread tightly packed
 * rows over rows of 32 tiles, or pack a bitmap with a byte a pixel into tiles with four bits a
 * pixel.
 */
#include "engine/graphics/copy.h"

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/display/vram_queue.h"
#include "port/core/memory_map.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/encoders.h"
#include "tests/harness/rom_builder.h"

namespace {

using CopyBytes = std::vector<uint8_t>;

class CopyTest : public ConsoleTest {};

// Tiles with runs and repeats, so every encoder has something to do.
CopyBytes TileData(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  CopyBytes bytes(size);
  // The first 24 bytes of each 64 are one run, and the rest take only six values. The fixed seed
  // makes the data the same in every run.
  for (size_t i = 0; i < size; ++i) bytes[i] = i % 64 < 24 ? 0x11 : static_cast<uint8_t>(random() % 6);
  return bytes;
}

TEST_F(CopyTest, DecompressesEveryKindIntoRamAndVram) {
  const CopyBytes plain = TileData(1536, 3);
  struct Kind {
    const char* name;
    CopyBytes stream;
    size_t size;         // bytes produced
    uint32_t sizeField;  // the header's size: raw data count their header
  };
  const Kind kinds[] = {
      {"raw", EncodeRaw(plain), 1536, 1540},
      {"raw halfwords", EncodeRaw(std::span(plain).first(1534)), 1534, 1538},
      {"lz77", EncodeLz77(plain), 1536, 1536},
      {"huffman 4", EncodeHuffman(plain, 4), 1536, 1536},
      {"huffman 8", EncodeHuffman(plain, 8), 1536, 1536},
      {"run-length", EncodeRunLength(plain), 1536, 1536},
  };
  RomBuilder rom;
  std::vector<uint32_t> addresses;
  for (const Kind& kind : kinds) addresses.push_back(rom.Add(kind.stream));
  rom.Install();
  // The hardware's video memory cannot be written a single byte at a time, so a decoder that works
  // in RAM may still fail there; both are tried.
  const uint32_t destinations[] = {kEwramBase + 0x1000, kVramBase + 0x8000};
  for (size_t k = 0; k < std::size(kinds); ++k) {
    SCOPED_TRACE(kinds[k].name);
    const void* source = ConsoleAddress(addresses[k]);
    // 1534 is even but not a multiple of four, so this stream cannot be copied in whole words.
    const size_t size = kinds[k].name == std::string("raw halfwords") ? 1534 : plain.size();
    // The second letter tells the raw kinds from "run-length". A raw header counts its own 4
    // bytes, so 1536 bytes of data give 1540.
    EXPECT_EQ(CompressedDataSize(source),
              kinds[k].name[0] == 'r' && kinds[k].name[1] == 'a' ? size + 4 : size);
    for (uint32_t destination : destinations) {
      uint8_t* out = ConsoleAddress(destination);
      // 0xEE does not occur in the tile data, so a byte that was missed or written past the end
      // shows up.
      std::memset(out, 0xEE, plain.size() + 8);
      StderrCapture capture;
      Decompress(source, out);
      EXPECT_EQ(capture.Take(), "") << kinds[k].name;
      EXPECT_EQ(std::memcmp(out, plain.data(), size), 0)
          << kinds[k].name << " at " << std::hex << destination;
      EXPECT_EQ(out[plain.size()], 0xEE) << kinds[k].name << " wrote past its size";
    }
  }
}

TEST_F(CopyTest, DecompressionThatWouldLeaveVideoRamIsRefused) {
  const CopyBytes plain = TileData(256, 5);
  for (const CopyBytes& stream : {EncodeRaw(plain), EncodeLz77(plain), EncodeRunLength(plain)}) {
    SCOPED_TRACE(testing::Message() << "stream type " << (stream[0] >> 4));
    // There is room for 128 of the 256 bytes. The first byte must stay 0xEE too, because the
    // stream is refused before writing and not cut short.
    uint8_t* out = ConsoleAddress(kVramBase + kVramSize - 128);
    std::memset(out, 0xEE, 128);
    StderrCapture capture;
    Decompress(stream.data(), out);
    EXPECT_NE(capture.Take(), "");
    EXPECT_EQ(out[0], 0xEE);
  }
}

TEST_F(CopyTest, UnknownKindWritesNothing) {
  // The high half of the first byte is the kind, here 4, which no decoder takes.
  const uint8_t stream[8] = {0x40, 4, 0, 0, 1, 2, 3, 4};
  uint8_t* out = ConsoleAddress(kEwramBase);
  StderrCapture capture;
  Decompress(stream, out);
  EXPECT_NE(capture.Take(), "");
  EXPECT_EQ(out[0], 0);
}

TEST_F(CopyTest, CopyDataTakesHalfwordsUnlessTheSizeIsAWholeBlock) {
  CopyBytes source(64);
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i + 1);
  uint8_t* out = ConsoleAddress(kEwramBase);
  CopyData(source.data(), out, 7);  // three halfwords: the odd byte is left
  EXPECT_EQ(out[5], 6);
  EXPECT_EQ(out[6], 0);
  // Two whole blocks of 32 bytes take the other copy path.
  CopyData(source.data(), out, 64);
  EXPECT_EQ(std::memcmp(out, source.data(), 64), 0);
}

TEST_F(CopyTest, TileRowsLandInVideoRamRowsOf32Tiles) {
  CopyBytes tiles(2 * 3 * 32);
  for (size_t i = 0; i < tiles.size(); ++i) tiles[i] = static_cast<uint8_t>(i * 7 + 1);
  uint8_t* vram = ConsoleAddress(kVramBase);
  // A row of three tiles is 96 bytes in the source, but a row in video memory is 32 * 32 = 1024
  // bytes, so the second row is read at 96 and written at 1024.
  CopyTileRowsFast(tiles.data(), vram, 3, 2);
  EXPECT_EQ(std::memcmp(vram, tiles.data(), 96), 0);
  EXPECT_EQ(std::memcmp(vram + 1024, tiles.data() + 96, 96), 0);
  // The gap after the third tile is left alone; a straight copy would have put 161 here.
  EXPECT_EQ(vram[96], 0);
}

TEST_F(CopyTest, BitmapBecomesFourBitTilesRowOfTilesByRowOfTiles) {
  // 2 x 2 tiles: pixel (x, y) = (x + 3y) & 15, with high bits that must be dropped.
  CopyBytes bitmap(16 * 16);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) bitmap[y * 16 + x] = static_cast<uint8_t>(0x30 | ((x + 3 * y) & 15));
  }
  CopyBytes tiles(4 * 32);
  ConvertBitmapToTiles(bitmap.data(), tiles.data(), 2, 2);
  for (int tile = 0; tile < 4; ++tile) {
    for (int row = 0; row < 8; ++row) {
      for (int px = 0; px < 8; ++px) {
        const int x = (tile % 2) * 8 + px;
        const int y = (tile / 2) * 8 + row;
        // Each tile row is 4 bytes, with the left pixel of a pair in the low half. For tile 3, row
        // 2, px 5 the byte is 96 + 8 + 2 = 106 and the high half holds pixel (13, 10), which is
        // (13 + 30) & 15 = 11.
        const uint8_t packed = tiles[tile * 32 + row * 4 + px / 2];
        EXPECT_EQ(px % 2 ? packed >> 4 : packed & 15, (x + 3 * y) & 15) << tile << " " << row << " " << px;
      }
    }
  }
}

TEST_F(CopyTest, QueuedTileRowsGoToRowsOf32Tiles) {
  // The queue keeps the address of the source and not its bytes, so the tiles must outlive the
  // call.
  static const uint8_t tiles[2 * 3 * 32] = {};
  CopyTileRowsToVram(tiles, ConsoleAddress(kVramBase + 0x4000), 3, 2);
  ASSERT_EQ(gVramTransferQueue.count, 2u);
  EXPECT_EQ(gVramTransferQueue.entries[1].source, reinterpret_cast<uintptr_t>(tiles + 96));
  EXPECT_EQ(gVramTransferQueue.entries[1].destination, kVramBase + 0x4400u);
  EXPECT_EQ(gVramTransferQueue.entries[1].size, 96);
  // 96 bytes are three whole blocks of 32, hence words.
  EXPECT_EQ(gVramTransferQueue.entries[1].mode, kVramCopyWords);
}

}  // namespace
