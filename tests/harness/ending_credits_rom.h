// Synthetic pictures of the ending's logo sequence and credits, placed at
// the ROM addresses those screens read: small compressed tiles of known
// bytes, maps whose entries name their picture and row, and palettes of one
// colour each, so that a test sees what was loaded where. No data of any
// real cartridge is used.
#pragma once

#include <cstdint>

#include "tests/harness/rom_builder.h"

// The logo sequence. Band tiles are bytes of 0xB0; picture k's tiles bytes
// of 0x30 + k and its map entries all k + 1; the logo's tiles of variant v
// in language l bytes of 0x50 + 8 v + l.
constexpr uint8_t kEndingBandTileByte = 0xB0;
constexpr uint8_t EndingPictureTileByte(int k) { return static_cast<uint8_t>(0x30 + k); }
constexpr uint16_t EndingPictureMapEntry(int k) { return static_cast<uint16_t>(k + 1); }
constexpr uint8_t EndingLogoTileByte(int variant, int language) {
  return static_cast<uint8_t>(0x50 + 8 * variant + language);
}
constexpr uint16_t EndingLogoColor(int variant) { return static_cast<uint16_t>(variant ? 0x0C63 : 0x1084); }
constexpr uint16_t kEndingBandColor = 0x2108;
constexpr uint16_t kEndingPictureColor = 0x0421;
void PutEndingLogoPictures(RomBuilder& rom);

// The credits. Section s's tiles are bytes of 0x10 + s and its map is a
// whole 32 x 32 block whose row r holds CreditsMapValue(s, r) before the
// roll adds its base. Illustration i (its index among the nine) has chunk
// n's tiles bytes of 0x80 + 10 i + n, a 1 x 1 map of 0x300 + i and colours
// CreditsIllustrationColor(i).
constexpr uint16_t CreditsMapValue(int section, int row) { return static_cast<uint16_t>(32 * section + row); }
constexpr uint8_t CreditsSectionTileByte(int section) { return static_cast<uint8_t>(0x10 + section); }
constexpr uint8_t CreditsChunkByte(int illustration, int chunk) {
  return static_cast<uint8_t>(0x80 + 10 * illustration + chunk);
}
constexpr uint16_t CreditsIllustrationMap(int illustration) {
  return static_cast<uint16_t>(0x300 + illustration);
}
constexpr uint16_t CreditsIllustrationColor(int illustration) {
  return static_cast<uint16_t>(0x100 + illustration);
}
constexpr uint16_t kCreditsTextColor = 0x7BDE;
void PutCreditsPictures(RomBuilder& rom);
// The index among the nine illustrations of a table entry's illustration.
int CreditsIllustrationIndex(const void* illustration);
