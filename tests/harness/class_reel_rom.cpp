/*
 * Writes a set of letter glyphs and the table of their addresses into a ROM being built. Both go
 * through AddressOf, so a table entry points where the glyph is put, whichever of the two
 * functions runs first.
 */
#include "tests/harness/class_reel_rom.h"

#include <vector>

#include "tests/harness/encoders.h"

namespace class_reel_rom {
namespace {

bool HasOwnGlyph(int c) {
  return c == ' ' || c == '-' || c == '.' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::vector<uint8_t> Glyph(int code) {
  return EncodeLz77(std::vector<uint8_t>(kGlyphBytes, static_cast<uint8_t>(code)));
}

uint32_t GlyphAddress(int code) {
  switch (code) {
    case ' ': return kSpaceGlyph;
    case 'A': return kLetterAGlyph;
    case 'X': return kLetterXGlyph;
    default: return 0;
  }
}

// Codes with their own glyph other than the three fixed ones, in a block.
constexpr uint32_t kOtherGlyphs = 0x08A41000;
// Room per code: 256 equal bytes pack into one literal and 15 back-references, 40 bytes with
// header, flags and padding, so neighbours do not overlap.
constexpr uint32_t kGlyphStride = 0x100;

uint32_t AddressOf(int code) {
  if (!HasOwnGlyph(code)) return kLetterXGlyph;
  if (const uint32_t fixed = GlyphAddress(code)) return fixed;
  return kOtherGlyphs + kGlyphStride * static_cast<uint32_t>(code);
}

}  // namespace

void PutLetterGlyphs(RomBuilder& rom) {
  for (int code = 0; code < 128; ++code) {
    if (!HasOwnGlyph(code)) continue;
    rom.PutBytes(AddressOf(code), Glyph(code));
  }
}

void PutLetterTable(RomBuilder& rom, uint32_t table) {
  for (int code = 0; code < 128; ++code) rom.Put32(table + 4 * static_cast<uint32_t>(code), AddressOf(code));
}

}  // namespace class_reel_rom
