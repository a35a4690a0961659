// Bit fields of little-endian byte arrays: n bits starting at bit k, where
// bit k is bit (k mod 8) of byte k / 8. Packed records (saved units, the
// play state's rank word) keep fields that straddle bytes and are not
// aligned, so they are read and written here rather than through C
// bit-fields, whose layout the compiler chooses.
#pragma once

#include <cstdint>

// The `count` bits (1..32) at bit `first` of `bytes`.
inline uint32_t ReadBitField(const uint8_t* bytes, int first, int count) {
  uint64_t value = 0;
  const int lastByte = (first + count - 1) / 8;
  for (int i = lastByte; i >= first / 8; --i) value = value << 8 | bytes[i];
  value >>= first % 8;
  return static_cast<uint32_t>(value & ((uint64_t{1} << count) - 1));
}

// Stores the low `count` bits (1..32) of `value` at bit `first`; the bits
// around the field keep their values.
inline void WriteBitField(uint8_t* bytes, int first, int count, uint32_t value) {
  const uint64_t mask = (uint64_t{1} << count) - 1;
  const uint64_t bits = (value & mask) << (first % 8);
  const uint64_t keep = ~(mask << (first % 8));
  const int firstByte = first / 8;
  const int lastByte = (first + count - 1) / 8;
  for (int i = firstByte; i <= lastByte; ++i) {
    const int shift = (i - firstByte) * 8;
    bytes[i] = static_cast<uint8_t>((bytes[i] & (keep >> shift)) | (bits >> shift));
  }
}
