#include "port/core/firmware.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <numbers>

#include "port/core/frame_driver.h"
#include "port/core/io_registers.h"
#include "port/core/lifecycle.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "port/core/video_writes.h"

namespace {

constexpr uint32_t kCountMask = 0x1FFFFF;
constexpr uint32_t kFillBit = 1u << 24;
constexpr uint32_t kWordUnitsBit = 1u << 26;

// Internal work RAM cleared by a reset: the top 512 bytes hold the firmware's
// own words and the interrupt stack, which a reset keeps.
constexpr uint32_t kIwramResetSize = 0x7E00;

struct RegisterRange {
  uint32_t first;
  uint32_t end;  // one past the last byte
};
// Display, DMA/timers and interrupt/wait-state registers. Sound, serial and
// key registers in between are left alone.
constexpr RegisterRange kResetRegisterRanges[] = {
    {0x000, 0x060},
    {0x0B0, 0x120},
    {0x200, 0x400},
};

constexpr uint32_t kTypeLz77 = 1;
constexpr uint32_t kTypeHuffman = 2;
constexpr uint32_t kTypeRunLength = 3;

// The compressed data as far as they may be read: up to the end of the
// console region holding them, or without a known end for memory outside
// the console's (the caller vouches for it).
struct Source {
  // `limit`: bytes the caller allows to be read, whatever the region holds.
  Source(const void* data, size_t limit)
      : bytes(static_cast<const uint8_t*>(data)), readable(ConsoleBytesToRegionEnd(data)) {
    if (readable == 0) readable = SIZE_MAX;
    if (limit < readable) readable = limit;
  }
  // Bytes that can be read from `offset` on.
  size_t From(size_t offset) const { return offset < readable ? readable - offset : 0; }
  bool Has(size_t offset, size_t count) const { return count <= From(offset); }
  uint32_t Word(size_t offset) const {
    uint32_t word;
    std::memcpy(&word, bytes + offset, sizeof word);
    return word;
  }

  const uint8_t* bytes;
  size_t readable;
};

// Data of the installed ROM never change: a fault in them comes back each
// time the game reads them, so each ROM address is reported once per ROM
// installed (data elsewhere may change and are reported every time).
constexpr int kRomFaultMemory = 64;
const void* gRomFaults[kRomFaultMemory];
int gRomFaultCount;

bool FirstReportOf(const void* source) {
  const uintptr_t at = reinterpret_cast<uintptr_t>(source);
  if (at < kRomBase || at >= kRomBase + kRomRegionSize) return true;
  for (int n = 0; n < gRomFaultCount; ++n) {
    if (gRomFaults[n] == source) return false;
  }
  if (gRomFaultCount < kRomFaultMemory) gRomFaults[gRomFaultCount++] = source;
  return true;
}

bool LogSourceEnd(const char* decoder, const void* source, uint32_t written) {
  if (FirstReportOf(source)) {
    LogWarning("%s: data at %p run past the end of their memory region after %u output bytes", decoder,
               source, written);
  }
  return false;
}

uint32_t HeaderType(uint32_t header) { return (header >> 4) & 0x0F; }
uint32_t HeaderSize(uint32_t header) { return header >> 8; }

// Fills `count` units of `unit` bytes with the unit read once from the source.
void FillUnits(const void* source, uint8_t* destination, uint32_t count, size_t unit) {
  uint8_t value[4];
  std::memcpy(value, source, unit);
  for (uint32_t i = 0; i < count; ++i) std::memcpy(destination + size_t{i} * unit, value, unit);
}

// Truncates toward zero and keeps the low 32 bits, as the console's float to
// integer conversion into a register does; never undefined for huge values.
uint32_t TruncateToLow32(float value) {
  if (!std::isfinite(value)) return 0x80000000u;
  const double truncated = std::trunc(static_cast<double>(value));
  const double wrapped = std::fmod(truncated, 4294967296.0);  // exact for floats
  const int64_t whole = static_cast<int64_t>(wrapped);
  return static_cast<uint32_t>(whole);
}

int16_t TruncateToInt16(float value) {
  return static_cast<int16_t>(static_cast<uint16_t>(TruncateToLow32(value)));
}

int32_t TruncateToInt32(float value) { return static_cast<int32_t>(TruncateToLow32(value)); }

struct AffineMatrix {
  float cosScaleX, sinScaleX, sinScaleY, cosScaleY;
};

// Single precision throughout; saved screens and effects depend on the exact
// truncated values.
AffineMatrix ComputeAffine(int16_t scaleX, int16_t scaleY, uint16_t angle) {
  const float theta = static_cast<float>(angle >> 8) * std::numbers::pi_v<float> / 128.0f;
  const float c = std::cos(theta);
  const float s = std::sin(theta);
  const float sx = static_cast<float>(scaleX) / 256.0f;
  const float sy = static_cast<float>(scaleY) / 256.0f;
  return {c * sx, s * sx, s * sy, c * sy};
}

void Put16(uint8_t* at, int16_t value) { std::memcpy(at, &value, sizeof value); }

// A = arctangent of n / d for |n| <= |d|, as a 16-bit fraction of a turn
// (wrapping for negative ratios).
uint32_t OctantArcTan(int32_t n, int32_t d) {
  const int32_t t = (n * 16384) / d;
  const int32_t s = t * t / 16384;
  const int32_t a = -s;
  // Right shifts of negative products are arithmetic on purpose.
  int32_t b = ((a * 0xA9) >> 14) + 0x390;
  static constexpr int32_t kTerms[] = {0x91C, 0xFB6, 0x16AA, 0x2081, 0x3651};
  for (int32_t c : kTerms) b = ((b * a) >> 14) + c;
  b = ((b * a) >> 14) + 0xA2F9;
  return static_cast<uint32_t>(t * b) >> 16;
}

// Each decoder answers whether it output the whole size its header names.
bool DecompressLz77(const void* source, void* destination, size_t capacity, size_t limit) {
  const Source in(source, limit);
  if (!in.Has(0, 4)) return LogSourceEnd("LZ77", source, 0);
  const uint32_t header = in.Word(0);
  if (HeaderType(header) != kTypeLz77) {
    if (FirstReportOf(source)) {
      LogWarning("LZ77: bad header %08X at %p", header, source);
    }
    return false;
  }
  const uint32_t size = HeaderSize(header);
  if (size > capacity) {
    if (FirstReportOf(source)) {
      LogWarning("LZ77: %u bytes do not fit in %zu at %p", size, capacity, source);
    }
    return false;
  }
  size_t at = 4;
  uint8_t* out = static_cast<uint8_t*>(destination);
  uint32_t written = 0;
  while (written < size) {
    if (!in.Has(at, 1)) return LogSourceEnd("LZ77", source, written);
    const uint8_t flags = in.bytes[at++];
    for (int bit = 7; bit >= 0 && written < size; --bit) {
      if (!(flags & (1u << bit))) {
        if (!in.Has(at, 1)) return LogSourceEnd("LZ77", source, written);
        out[written++] = in.bytes[at++];
        continue;
      }
      if (!in.Has(at, 2)) return LogSourceEnd("LZ77", source, written);
      const uint32_t first = in.bytes[at];
      const uint32_t second = in.bytes[at + 1];
      at += 2;
      uint32_t length = (first >> 4) + 3;
      const uint32_t distance = (((first & 0x0F) << 8) | second) + 1;
      if (distance > written) {
        if (FirstReportOf(source)) {
          LogWarning("LZ77: reference %u bytes back at output byte %u at %p", distance, written, source);
        }
        return false;
      }
      if (length > size - written) length = size - written;
      // Byte by byte: an overlapping reference repeats its pattern.
      for (uint32_t i = 0; i < length; ++i, ++written) out[written] = out[written - distance];
    }
  }
  return true;
}

bool DecompressRunLength(const void* source, void* destination, size_t capacity, size_t limit) {
  const Source in(source, limit);
  if (!in.Has(0, 4)) return LogSourceEnd("RunLength", source, 0);
  const uint32_t size = HeaderSize(in.Word(0));
  if (size > capacity) {
    if (FirstReportOf(source)) {
      LogWarning("RunLength: %u bytes do not fit in %zu at %p", size, capacity, source);
    }
    return false;
  }
  size_t at = 4;
  uint8_t* out = static_cast<uint8_t*>(destination);
  uint32_t written = 0;
  while (written < size) {
    if (!in.Has(at, 1)) return LogSourceEnd("RunLength", source, written);
    const uint8_t flag = in.bytes[at++];
    if (flag & 0x80) {
      if (!in.Has(at, 1)) return LogSourceEnd("RunLength", source, written);
      uint32_t length = (flag & 0x7Fu) + 3;
      if (length > size - written) length = size - written;
      std::memset(out + written, in.bytes[at++], length);
      written += length;
    } else {
      uint32_t length = (flag & 0x7Fu) + 1;
      if (length > size - written) length = size - written;
      // The literals up to the region's end are still output.
      const bool cut = !in.Has(at, length);
      if (cut) length = static_cast<uint32_t>(in.From(at));
      std::memcpy(out + written, in.bytes + at, length);
      written += length;
      if (cut) return LogSourceEnd("RunLength", source, written);
      at += (flag & 0x7Fu) + 1;
    }
  }
  return true;
}

bool DecompressHuffman(const void* source, void* destination, size_t capacity, size_t limit) {
  const Source in(source, limit);
  if (!in.Has(0, 4)) return LogSourceEnd("HuffUnComp", source, 0);
  const uint32_t header = in.Word(0);
  const unsigned bitsPerSymbol = header & 0x0F;
  if (bitsPerSymbol != 4 && bitsPerSymbol != 8) {
    if (FirstReportOf(source)) {
      LogWarning("HuffUnComp: unsupported %u bits per symbol", bitsPerSymbol);
    }
    return false;
  }
  const uint32_t size = HeaderSize(header);
  if (size == 0) return true;
  const size_t wholeWords = (size_t{size} + 3) & ~size_t{3};
  if (wholeWords > capacity) {
    if (FirstReportOf(source)) {
      LogWarning("HuffUnComp: %zu bytes do not fit in %zu at %p", wholeWords, capacity, source);
    }
    return false;
  }
  if (!in.Has(4, 1)) return LogSourceEnd("HuffUnComp", source, 0);
  const uint8_t* base = in.bytes;
  constexpr size_t kRootOffset = 5;
  // Tree nodes live between the root and the bit stream; a child pointing
  // past them is a damaged tree. The stream follows the tree, so once a
  // stream word could be read the whole tree can be too.
  const size_t treeEnd = 4 + 2 * (size_t{base[4]} + 1);
  size_t streamAt = treeEnd;
  const uint32_t symbolMask = (1u << bitsPerSymbol) - 1;
  uint8_t* out = static_cast<uint8_t*>(destination);
  uint32_t written = 0;
  uint32_t word = 0;
  unsigned wordBits = 0;
  size_t node = kRootOffset;  // offsets from the header, whose address is word-aligned on the console
  while (written < size) {
    if (!in.Has(streamAt, 4)) return LogSourceEnd("HuffUnComp", source, written);
    const uint32_t bits = in.Word(streamAt);
    streamAt += 4;
    for (int bit = 31; bit >= 0 && written < size; --bit) {
      const unsigned right = (bits >> bit) & 1;
      const uint8_t value = base[node];
      const size_t child = ((node + 2) & ~size_t{1}) + (value & 0x3Fu) * 2 + right;
      if (child >= treeEnd) {
        if (FirstReportOf(source)) {
          LogWarning("HuffUnComp: tree node outside the tree at %p", source);
        }
        return false;
      }
      const bool isData = right ? (value & 0x40) : (value & 0x80);
      if (!isData) {
        node = child;
        continue;
      }
      word |= (base[child] & symbolMask) << wordBits;
      wordBits += bitsPerSymbol;
      node = kRootOffset;
      if (wordBits == 32) {
        std::memcpy(out + written, &word, sizeof word);
        written += 4;
        word = 0;
        wordBits = 0;
      }
    }
  }
  return true;
}

}  // namespace

// The bytes a decompression will write, as its header declares them.
static void NoteDecompressedWrite(const void* source, void* destination, size_t capacity,
                                  VideoWriter writer) {
  if (!gVideoWriteObserver || !source) return;
  uint32_t header;
  std::memcpy(&header, source, sizeof header);
  const size_t bytes = header >> 8 < capacity ? header >> 8 : capacity;
  NoteVideoWrite(destination, static_cast<uint32_t>(bytes), writer);
}

void ForgetRomDataFaults() { gRomFaultCount = 0; }

void BiosBlockCopy(const void* source, void* destination, uint32_t control) {
  const uint32_t count = control & kCountMask;
  const size_t unit = (control & kWordUnitsBit) ? 4 : 2;
  if (count == 0) return;
  NoteVideoWrite(destination, static_cast<uint32_t>(count * unit), {"block copy", KVD_CALLER_ADDRESS});
  if (control & kFillBit) {
    FillUnits(source, static_cast<uint8_t*>(destination), count, unit);
  } else {
    std::memmove(destination, source, size_t{count} * unit);
  }
}

void BiosFastBlockCopy(const void* source, void* destination, uint32_t control) {
  const uint32_t count = ((control & kCountMask) + 7) & ~7u;
  if (count == 0) return;
  NoteVideoWrite(destination, count * 4, {"block copy", KVD_CALLER_ADDRESS});
  if (control & kFillBit) {
    FillUnits(source, static_cast<uint8_t*>(destination), count, 4);
  } else {
    std::memmove(destination, source, size_t{count} * 4);
  }
}

void BiosResetRegions(uint32_t flags) {
  if (flags & 0x01) std::memset(ConsoleAddress(kEwramBase), 0, kEwramSize);
  if (flags & 0x02) std::memset(ConsoleAddress(kIwramBase), 0, kIwramResetSize);
  if (flags & 0x04) std::memset(ConsoleAddress(kPaletteBase), 0, kPaletteSize);
  if (flags & 0x08) {
    NoteVideoWrite(ConsoleAddress(kVramBase), kVramSize, {"video reset", 0});
    std::memset(ConsoleAddress(kVramBase), 0, kVramSize);
  }
  if (flags & 0x10) std::memset(ConsoleAddress(kOamBase), 0, kOamSize);
  // Bits 5 and 6 (serial and sound registers) are ignored.
  if (flags & 0x80) {
    for (const RegisterRange& range : kResetRegisterRanges) {
      std::memset(ConsoleAddress(kIoBase + range.first), 0, range.end - range.first);
    }
    Reg16(kRegKeyInput) = kAllKeys;  // active low: no key pressed
  }
}

int32_t BiosDivide(int32_t numerator, int32_t denominator) {
  if (denominator == 0) return numerator >= 0 ? 1 : -1;
  if (numerator == INT32_MIN && denominator == -1) return INT32_MIN;
  return numerator / denominator;
}

int32_t BiosModulo(int32_t numerator, int32_t denominator) {
  if (denominator == 0) return 0;
  if (numerator == INT32_MIN && denominator == -1) return 0;
  return numerator % denominator;
}

int32_t BiosDivideSwapped(int32_t denominator, int32_t numerator) {
  return BiosDivide(numerator, denominator);
}

uint32_t BiosSquareRoot(uint32_t value) {
  // 64-bit squares: (r + 1)^2 no longer fits 32 bits near the top root 65535.
  uint64_t root = static_cast<uint64_t>(std::sqrt(static_cast<double>(value)));
  while (root * root > value) --root;
  while ((root + 1) * (root + 1) <= value) ++root;
  return static_cast<uint32_t>(root);
}

uint16_t BiosArcTan2(int32_t xArgument, int32_t yArgument) {
  const int32_t x = static_cast<int16_t>(xArgument);
  const int32_t y = static_cast<int16_t>(yArgument);
  if (y == 0) return static_cast<uint16_t>(x & 0x8000);
  if (x == 0) return y >= 0 ? 0x4000 : 0xC000;
  // Magnitudes in 32 bits match the console's unsigned 16-bit comparison,
  // -32768 included.
  const int32_t absX = x < 0 ? -x : x;
  const int32_t absY = y < 0 ? -y : y;
  uint32_t angle;
  if (y > 0) {
    if (absX >= absY) {
      angle = OctantArcTan(y, x);
      if (x < 0) angle ^= 0x8000;
    } else {
      angle = 0x4000 - OctantArcTan(x, y);
    }
  } else if (x < 0) {
    angle = absY < absX ? OctantArcTan(y, x) ^ 0x8000 : 0xC000 - OctantArcTan(x, y);
  } else {
    angle = x >= absY ? OctantArcTan(y, x) : 0xC000 - OctantArcTan(x, y);
  }
  return static_cast<uint16_t>(angle);
}

void BiosBgAffineSetup(const void* sources, void* destinations, int32_t count) {
  const uint8_t* in = static_cast<const uint8_t*>(sources);
  uint8_t* out = static_cast<uint8_t*>(destinations);
  for (; count > 0; --count, in += sizeof(BgAffineSource), out += sizeof(BgAffineDest)) {
    BgAffineSource src;
    std::memcpy(&src, in, sizeof src);
    const AffineMatrix m = ComputeAffine(src.scaleX, src.scaleY, src.angle);
    const float dx = static_cast<float>(src.displayX);
    const float dy = static_cast<float>(src.displayY);
    const float cx = static_cast<float>(src.textureX) / 256.0f;
    const float cy = static_cast<float>(src.textureY) / 256.0f;
    BgAffineDest dst;
    dst.pa = TruncateToInt16(m.cosScaleX * 256.0f);
    dst.pb = TruncateToInt16(-m.sinScaleX * 256.0f);
    dst.pc = TruncateToInt16(m.sinScaleY * 256.0f);
    dst.pd = TruncateToInt16(m.cosScaleY * 256.0f);
    dst.x = TruncateToInt32((cx - (m.cosScaleX * dx - m.sinScaleX * dy)) * 256.0f);
    dst.y = TruncateToInt32((cy - (m.sinScaleY * dx + m.cosScaleY * dy)) * 256.0f);
    std::memcpy(out, &dst, sizeof dst);
  }
}

void BiosObjAffineSetup(const void* sources, void* destination, int32_t count, int32_t strideBytes) {
  const uint8_t* in = static_cast<const uint8_t*>(sources);
  uint8_t* out = static_cast<uint8_t*>(destination);
  const ptrdiff_t stride = strideBytes;
  for (; count > 0; --count, in += sizeof(ObjAffineSource), out += 4 * stride) {
    ObjAffineSource src;
    std::memcpy(&src, in, sizeof src);
    const AffineMatrix m = ComputeAffine(src.scaleX, src.scaleY, src.angle);
    Put16(out, TruncateToInt16(m.cosScaleX * 256.0f));
    Put16(out + stride, TruncateToInt16(-m.sinScaleX * 256.0f));
    Put16(out + 2 * stride, TruncateToInt16(m.sinScaleY * 256.0f));
    Put16(out + 3 * stride, TruncateToInt16(m.cosScaleY * 256.0f));
  }
}

void Lz77DecompressToRam(const void* source, void* destination, size_t capacity) {
  NoteDecompressedWrite(source, destination, capacity, {"decompress", KVD_CALLER_ADDRESS});
  DecompressLz77(source, destination, capacity, SIZE_MAX);
}

void Lz77DecompressToVram(const void* source, void* destination, size_t capacity) {
  NoteDecompressedWrite(source, destination, capacity, {"decompress", KVD_CALLER_ADDRESS});
  DecompressLz77(source, destination, capacity, SIZE_MAX);
}

void RunLengthDecompressToRam(const void* source, void* destination, size_t capacity) {
  NoteDecompressedWrite(source, destination, capacity, {"decompress", KVD_CALLER_ADDRESS});
  DecompressRunLength(source, destination, capacity, SIZE_MAX);
}

void RunLengthDecompressToVram(const void* source, void* destination, size_t capacity) {
  NoteDecompressedWrite(source, destination, capacity, {"decompress", KVD_CALLER_ADDRESS});
  DecompressRunLength(source, destination, capacity, SIZE_MAX);
}

void HuffUnComp(const void* source, void* destination, size_t capacity) {
  NoteDecompressedWrite(source, destination, capacity, {"decompress", KVD_CALLER_ADDRESS});
  DecompressHuffman(source, destination, capacity, SIZE_MAX);
}

bool DecompressWithin(const void* source, size_t sourceBytes, void* destination, size_t capacity) {
  if (sourceBytes < 4) return LogSourceEnd("Decompress", source, 0);
  uint32_t header;
  std::memcpy(&header, source, sizeof header);
  switch (HeaderType(header)) {
    case kTypeLz77: return DecompressLz77(source, destination, capacity, sourceBytes);
    case kTypeHuffman: return DecompressHuffman(source, destination, capacity, sourceBytes);
    case kTypeRunLength: return DecompressRunLength(source, destination, capacity, sourceBytes);
    default: return false;
  }
}

void WaitForVBlank() { Port_RunFrame(); }

void SleepHaltStub() {}

void SleepWakeStub() {}

void BiosSoftReset() { JumpToSoftReset(); }
