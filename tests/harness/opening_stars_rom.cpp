#include "tests/harness/opening_stars_rom.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "data/opening_data.h"
#include "tests/harness/attract_screen_rom.h"
#include "tests/harness/choice_screens_rom.h"
#include "tests/harness/encoders.h"

namespace {

// A sprite's size from its shape (attribute 0) and size (attribute 1) bits.
struct StarPieceSize {
  int width, height;
};
StarPieceSize PieceSizeOf(uint16_t shapeWord, uint16_t sizeWord) {
  static constexpr StarPieceSize kSizes[3][4] = {
      {{8, 8}, {16, 16}, {32, 32}, {64, 64}},
      {{16, 8}, {32, 8}, {32, 16}, {64, 32}},
      {{8, 16}, {8, 32}, {16, 32}, {32, 64}},
  };
  return kSizes[shapeWord >> 14 & 3][sizeWord >> 14 & 3];
}

// A star of four points and a round heart, its points `reach` pixels out
// from (cx, cy) across and `rise` up and down.
void DrawStar(choice_screens_rom::TileSheet& canvas, int cx, int cy, int reach, int rise, int point,
              int heart) {
  for (int d = -reach; d <= reach; ++d) canvas.Pixel(cx + d, cy, point);
  for (int d = -rise; d <= rise; ++d) canvas.Pixel(cx, cy + d, point);
  const int core = reach >= 8 ? 2 : reach >= 4 ? 1 : 0;
  for (int dy = -core; dy <= core; ++dy)
    for (int dx = -core; dx <= core; ++dx)
      if (dx * dx + dy * dy <= core * core + 1) canvas.Pixel(cx + dx, cy + dy, heart);
}

}  // namespace

void PutReadableOpeningStars(RomBuilder& rom) {
  // The sheet the opening unpacks at sprite tile 0x8A (tiles in one
  // dimension), each star type's pictures at the tiles of its variants'
  // tile words: a picture drawn whole, then cut into the pieces of the
  // type's layout. Pictures alternate between warm and cold colours.
  constexpr uint32_t kStarTiles = 0x08B68334;
  constexpr uint32_t kStarColours = 0x08B68DEC;  // sprite palette 3
  constexpr int kFirstTile = 0x8A;
  constexpr int kSheetTiles = 0x146 - kFirstTile;
  constexpr int kWarm = 1, kCold = 2, kHeart = 3;
  std::vector<uint8_t> sheet(32u * kSheetTiles, 0);
  int picture = 0;
  for (const OpeningStarType& type : kOpeningStarTypes) {
    // The picture's extent: the plain layout's pieces.
    const uint16_t* layout = type.plain;
    int width = 0, height = 0;
    for (int n = 0; n < layout[0]; ++n) {
      const uint16_t* piece = layout + 1 + 3 * n;
      const StarPieceSize size = PieceSizeOf(piece[0], piece[1]);
      width = std::max(width, (piece[1] & 0x1FF) + size.width);
      height = std::max(height, (piece[0] & 0xFF) + size.height);
    }
    for (int variant = 0; variant < type.variantCount; variant += 2, ++picture) {
      choice_screens_rom::TileSheet canvas(width / 8, height / 8);
      const int reach = std::max(2, std::min(width, 40) / 2 - 2 - 2 * (picture % 2));
      const int rise = std::max(2, std::min(height, 32) / 2 - 2 - (picture % 2));
      DrawStar(canvas, width / 2, height / 2, reach, rise, picture % 2 ? kCold : kWarm, kHeart);
      const int first = (type.tileWords[variant] & 0x3FF) - kFirstTile;
      for (int n = 0; n < layout[0]; ++n) {
        const uint16_t* piece = layout + 1 + 3 * n;
        const StarPieceSize size = PieceSizeOf(piece[0], piece[1]);
        const int x0 = piece[1] & 0x1FF, y0 = piece[0] & 0xFF;
        choice_screens_rom::TileSheet cut(size.width / 8, size.height / 8);
        for (int y = 0; y < size.height; ++y)
          for (int x = 0; x < size.width; ++x) {
            const uint8_t byte = canvas.Bytes()[static_cast<size_t>(
                32 * ((y0 + y) / 8 * (width / 8) + (x0 + x) / 8) + 4 * ((y0 + y) % 8) + (x0 + x) % 8 / 2)];
            if (const int colour = byte >> 4 * ((x0 + x) % 2) & 0xF) cut.Pixel(x, y, colour);
          }
        std::copy(cut.Bytes().begin(), cut.Bytes().end(),
                  sheet.begin() + 32 * static_cast<std::ptrdiff_t>(first + piece[2]));
      }
    }
  }
  attract_screen_rom::PutFitting(rom, kStarTiles, kStarColours, EncodeLz77(sheet));
  // Not the letters' colours: the reader of the screen passes over them.
  rom.PutBytes(kStarColours,
               attract_screen_rom::ColourBytes(
                   {{kWarm, kOpeningStarWarm}, {kCold, kOpeningStarCold}, {kHeart, kOpeningStarHeart}}));
}
