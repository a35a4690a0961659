// The class reel's large letters in a synthetic ROM: one compressed 16 x 32
// glyph per character code, every byte of which is the code itself, and
// the table of 128 glyph addresses. The space, 'A' and 'X' sit at the
// addresses the program knows them by; codes without a glyph of their own
// point at 'X'.
#pragma once

#include <cstdint>

#include "tests/harness/rom_builder.h"

namespace class_reel_rom {

constexpr uint32_t kLetterTable = 0x08A40000;
constexpr uint32_t kSpaceGlyph = 0x08A39148;
constexpr uint32_t kLetterAGlyph = 0x08A37320;
constexpr uint32_t kLetterXGlyph = 0x08A37F1C;
constexpr int kGlyphBytes = 256;

void PutLetterGlyphs(RomBuilder& rom);  // the glyphs, placed once
void PutLetterTable(RomBuilder& rom, uint32_t table = kLetterTable);

}  // namespace class_reel_rom
