/*
 * Fills a synthetic ROM with the pictures of the ending's logo sequence and credits. The logo part
 * writes to fixed addresses, while the credits part takes its addresses from CreditsSectionTable,
 * so that data lands where the table points. Tiles and full-size maps are LZ77-compressed;
 * illustration maps and palettes are stored plainly. Illustrations() fixes the numbering that both
 * the placed values and CreditsIllustrationIndex use, so a change to its order changes them
 * together.
 */
#include "tests/harness/ending_credits_rom.h"

#include <vector>

#include "data/ending_credits_data.h"
#include "engine/text/font.h"
#include "tests/harness/encoders.h"

namespace {

constexpr int kMapSide = 32;

void PutFilled(RomBuilder& rom, uint32_t address, size_t size, uint8_t value) {
  rom.PutBytes(address, EncodeLz77(std::vector<uint8_t>(size, value)));
}

enum class BlockPacking { kCompressed, kPlain };

// A tile block of `width` x `height` entries, compressed or as it stands;
// `entry`(map row, column) gives each, stored bottom row first as the block
// format keeps them.
template <typename Entry>
void PutBlock(RomBuilder& rom, uint32_t address, int width, int height, BlockPacking packing, Entry entry) {
  // The two leading bytes hold each side minus one, so a 32 x 32 block starts with 31, 31 and
  // sides of up to 256 fit.
  std::vector<uint8_t> block = {static_cast<uint8_t>(width - 1), static_cast<uint8_t>(height - 1)};
  for (int stored = 0; stored < height; ++stored) {
    for (int column = 0; column < width; ++column) {
      // With a height of 32, the first stored row is map row 31 and the last is row 0.
      const uint16_t value = entry(height - 1 - stored, column);
      block.push_back(static_cast<uint8_t>(value));
      block.push_back(static_cast<uint8_t>(value >> 8));
    }
  }
  // Compression covers the size bytes too: a 32 x 32 block is 2 + 2048 bytes before encoding.
  rom.PutBytes(address, packing == BlockPacking::kCompressed ? EncodeLz77(block) : block);
}

// The nine illustrations in table order, the route-2 one first.
std::vector<const CreditsIllustration*> Illustrations() {
  std::vector<const CreditsIllustration*> found;
  for (const CreditsSectionEntry& entry : CreditsSectionTable) {
    for (const CreditsIllustration* shown : {entry.route2Illustration, entry.illustration}) {
      // Compares with the last one found only, so an illustration named by both fields or by
      // neighbouring sections is listed once. Null fields are skipped.
      if (shown && (found.empty() || found.back() != shown)) found.push_back(shown);
    }
  }
  return found;
}

}  // namespace

void PutEndingLogoPictures(RomBuilder& rom) {
  PutFilled(rom, 0x087B684C, 64 * 32, kEndingBandTileByte);
  rom.Put16Run(0x087B69AC, 16, kEndingBandColor);
  const uint32_t tiles[] = {0x0909996C, 0x0909A434, 0x0909AFD4, 0x0909BA64, 0x0909C3E4, 0x0909CAF4};
  const uint32_t maps[] = {0x0909D114, 0x0909D2E0, 0x0909D4B8, 0x0909D67C, 0x0909D844, 0x0909D9DC};
  for (int k = 0; k < 6; ++k) {
    PutFilled(rom, tiles[k], 64, EndingPictureTileByte(k));
    // A bare map of 1024 entries without the size bytes PutBlock adds. The high byte can be 0
    // because entries run from 1 to 6.
    std::vector<uint8_t> map;
    for (int i = 0; i < kMapSide * kMapSide; ++i) {
      map.push_back(static_cast<uint8_t>(EndingPictureMapEntry(k)));
      map.push_back(0);
    }
    rom.PutBytes(maps[k], EncodeLz77(map));
  }
  rom.Put16Run(0x0909DB64, 16, kEndingPictureColor);
  const uint32_t tables[] = {0x090A8AC4, 0x090A8AD8};
  const uint32_t colors[] = {0x090A0B50, 0x090A0B70};
  for (int v = 0; v < 2; ++v) {
    for (int l = 0; l < kLanguageCount; ++l) {
      // The logo goes wherever the builder has room, so it must be added first; its address then
      // fills slot l of the variant's pointer table. Variant 1 in language 2 gets tile bytes of
      // 0x5A.
      const uint32_t logo = rom.Add(EncodeLz77(std::vector<uint8_t>(64, EndingLogoTileByte(v, l))));
      rom.Put32(tables[v] + 4 * static_cast<uint32_t>(l), logo);
    }
    rom.Put16Run(colors[v], 16, EndingLogoColor(v));
  }
}

void PutCreditsPictures(RomBuilder& rom) {
  rom.Put16Run(0x090C3544, 16, kCreditsTextColor);
  for (int s = 0; s < kCreditsSectionCount; ++s) {
    const CreditsSectionPicture* picture = CreditsSectionTable[s].picture;
    // A section without a picture is skipped but keeps its number, so tile and map values still
    // follow the table index.
    if (!picture) continue;
    PutFilled(rom, picture->tiles, 64, CreditsSectionTileByte(s));
    // The column is ignored, so a row is uniform: section 2, row 5 holds 69 throughout.
    PutBlock(rom, picture->map, kMapSide, kMapSide, BlockPacking::kCompressed,
             [s](int row, int) { return CreditsMapValue(s, row); });
  }
  const std::vector<const CreditsIllustration*> shown = Illustrations();
  for (int i = 0; i < static_cast<int>(shown.size()); ++i) {
    for (int n = 0; n < kCreditsIllustrationChunks; ++n)
      PutFilled(rom, shown[i]->tiles[n], 64, CreditsChunkByte(i, n));
    PutBlock(rom, shown[i]->map, 1, 1, BlockPacking::kPlain,
             [i](int, int) { return CreditsIllustrationMap(i); });
    rom.Put16Run(shown[i]->palettes, 96, CreditsIllustrationColor(i));
  }
}

// Matches by address, not by content. Null or a pointer from outside the table gives -1.
int CreditsIllustrationIndex(const void* illustration) {
  const std::vector<const CreditsIllustration*> shown = Illustrations();
  for (int i = 0; i < static_cast<int>(shown.size()); ++i)
    if (shown[i] == illustration) return i;
  return -1;
}
