// Encoders for the console's compressed data formats, for building synthetic
// ROM contents. Each result starts with the 32-bit little-endian header (type
// in bits 4-7, decompressed size in bits 8-31) and is padded with zeros to a
// multiple of 4 bytes so that data placed after it stays word-aligned.
// Inputs of 2^24 bytes or more do not fit the header: std::length_error.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

// Type 0, as the game's decompression dispatch reads it: the size field
// counts the 4 header bytes, the bytes follow unchanged.
std::vector<uint8_t> EncodeRaw(std::span<const uint8_t> bytes);

// Type 1: greedy longest-match LZ77 (references 3..18 bytes, 1..4096 back).
std::vector<uint8_t> EncodeLz77(std::span<const uint8_t> bytes);

// Type 3: runs of 3..130 equal bytes and literal stretches of 1..128 bytes.
std::vector<uint8_t> EncodeRunLength(std::span<const uint8_t> bytes);

// Type 2 with 4 or 8 bits per symbol (4: low nibble of each byte first).
// The decoder writes whole 32-bit words, so the last word is completed with
// zero bytes: a destination receives the size rounded up to 4 bytes.
// Other symbol widths: std::invalid_argument.
std::vector<uint8_t> EncodeHuffman(std::span<const uint8_t> bytes, unsigned bitsPerSymbol);
