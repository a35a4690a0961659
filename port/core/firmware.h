// Stand-ins for the console firmware's routines: copies and fills, memory
// resets, arithmetic, affine set-up, decompression, the vertical-blank wait,
// sleep and soft reset. Addresses are native pointers; console addresses are
// valid ones because the console memories are mapped where the console has
// them. None of these routines keeps state.
#pragma once

#include <cstddef>
#include <cstdint>

// Control word: bits 0-20 unit count, bit 24 fill, bit 26 32-bit units (else 16-bit).
void BiosBlockCopy(const void* source, void* destination, uint32_t control);
// Control word: bits 0-20 word count (rounded up to a multiple of 8), bit 24 fill.
void BiosFastBlockCopy(const void* source, void* destination, uint32_t control);
// Clears the regions whose flag bits are set: 0 EWRAM, 1 IWRAM (top 512 bytes kept),
// 2 palette, 3 VRAM, 4 OAM, 7 registers (key register then reads all released).
void BiosResetRegions(uint32_t flags);

// Signed division truncating toward zero; a zero divisor gives +1 or -1 by the numerator's sign.
int32_t BiosDivide(int32_t numerator, int32_t denominator);
// Remainder with the numerator's sign; 0 for a zero divisor and for INT32_MIN % -1.
int32_t BiosModulo(int32_t numerator, int32_t denominator);
// BiosDivide with the arguments swapped.
int32_t BiosDivideSwapped(int32_t denominator, int32_t numerator);
// Largest r with r * r <= value.
uint32_t BiosSquareRoot(uint32_t value);
// Angle of (x, y) (signed 16-bit values), 0x10000 per turn: 0 right, 0x4000 +y.
uint16_t BiosArcTan2(int32_t x, int32_t y);

// 20-byte source record of BiosBgAffineSetup.
struct BgAffineSource {
  int32_t textureX;  // 24.8
  int32_t textureY;  // 24.8
  int16_t displayX;
  int16_t displayY;
  int16_t scaleX;  // 8.8
  int16_t scaleY;  // 8.8
  uint16_t angle;  // high byte: 256 steps per turn
  uint16_t unused;
};
static_assert(sizeof(BgAffineSource) == 20);

// 16-byte destination record of BiosBgAffineSetup.
struct BgAffineDest {
  int16_t pa, pb, pc, pd;  // 8.8
  int32_t x, y;            // 24.8
};
static_assert(sizeof(BgAffineDest) == 16);

// 8-byte source record of BiosObjAffineSetup.
struct ObjAffineSource {
  int16_t scaleX;  // 8.8
  int16_t scaleY;  // 8.8
  uint16_t angle;  // high byte: 256 steps per turn
  uint16_t unused;
};
static_assert(sizeof(ObjAffineSource) == 8);

// `count` BgAffineSource records into BgAffineDest records (none when count <= 0).
void BiosBgAffineSetup(const void* sources, void* destinations, int32_t count);
// `count` ObjAffineSource records into pa..pd at destination + 0, 1, 2, 3 strides each.
void BiosObjAffineSetup(const void* sources, void* destination, int32_t count, int32_t strideBytes);

// Decompressors. Data start with a 32-bit little-endian header: bits 4-7 type
// (1 LZ77, 2 Huffman, 3 run-length), bits 8-31 decompressed size in bytes.
// `capacity` is the number of bytes the destination can take; data that would
// write past it are refused with a warning. Callers writing into console
// memory pass ConsoleBytesToRegionEnd(destination) (port/core/memory_map.h).
// Data in console memory are read no further than the end of the region
// holding them (ConsoleBytesToRegionEnd(source)): a stream that would read
// past it stops there with a warning, keeping what it has output so far.
// Data outside the console's memory (native buffers) have no known end and
// are read as far as their stream goes; the caller vouches for them.
// The Ram and Vram entry points behave identically (byte writes).
// A fault in data of the installed ROM is logged the first time only: the
// game reads the same data again and again, and they do not change.

// LZ77 (type 1); a reference reaching before the output start stops decoding.
void Lz77DecompressToRam(const void* source, void* destination, size_t capacity);
// Same as Lz77DecompressToRam, for video memory destinations.
void Lz77DecompressToVram(const void* source, void* destination, size_t capacity);
// Run-length (type not checked).
void RunLengthDecompressToRam(const void* source, void* destination, size_t capacity);
// Same as RunLengthDecompressToRam, for video memory destinations.
void RunLengthDecompressToVram(const void* source, void* destination, size_t capacity);
// Huffman with 4 or 8 bits per symbol (header bits 0-3); writes whole 32-bit
// words, so the size rounded up to a multiple of 4 must fit in `capacity`.
void HuffUnComp(const void* source, void* destination, size_t capacity);
// Any of the three types, reading no more than `sourceBytes` bytes of the
// data (nor past their region's end): for data whose stored length is all
// that may be trusted. True when the whole size the header names was output;
// any other type answers false.
bool DecompressWithin(const void* source, size_t sourceBytes, void* destination, size_t capacity);
// Forgets the ROM faults logged: a new ROM is installed.
void ForgetRomDataFaults();

// Runs one console frame (Port_RunFrame).
void WaitForVBlank();
// Where the console would halt until woken: nothing to do here.
void SleepHaltStub();
// Where the console would resume after a halt: nothing to do here.
void SleepWakeStub();
// Jumps to the soft-reset point; does not return.
[[noreturn]] void BiosSoftReset();
