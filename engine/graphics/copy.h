// Decompression by the data's own header, block copies, queued and immediate
// tile-row copies into video RAM, and bitmap-to-tile conversion.
#pragma once

#include <cstddef>
#include <cstdint>

// Kinds of compressed data (header bits 4-7).
enum CompressionKind : uint8_t {
  kCompressionRaw = 0,
  kCompressionLz77 = 1,
  kCompressionHuffman = 2,
  kCompressionRunLength = 3,
};

void Decompress(const void* source, void* destination);  // by the header's kind
// The same into a buffer of `capacity` bytes: data that would not fit are
// refused with a warning, as at the end of a console region.
void DecompressBounded(const void* source, void* destination, size_t capacity);
uint32_t CompressedDataSize(const void* source);  // header >> 8
// The declared size of the compressed data a ROM address starts with, when
// it starts with the header of a known kind; 0 otherwise. For start-up
// searches that must tell pictures from other data.
uint32_t RomCompressedSizeAt(uint32_t address);
void CopyData(const void* source, void* destination, int size);      // halfword or fast word copy
void CopyByteRun(const void* source, void* destination, int count);  // byte copy
void FillU16(uint16_t* destination, int count, uint16_t value);      // count halfwords
void CopyTileRowsToVram(const void* source, void* destination, int width, int rows);  // queued rows
void CopyTileRowsFast(const void* source, void* destination, int width, int rows);    // immediate rows
void ConvertBitmapToTiles(const uint8_t* bitmap, void* destination, int width, int height);
void ConvertTileFromBitmap(const uint8_t* bitmap, void* destinationTile, int width);
