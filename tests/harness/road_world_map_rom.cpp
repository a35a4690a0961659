#include "tests/harness/road_world_map_rom.h"

#include <cstdlib>
#include <vector>

#include "data/world_map_tables.h"
#include "flow/world_map_screen.h"
#include "tests/harness/choice_screens_rom.h"
#include "tests/harness/encoders.h"
#include "tests/harness/event_script.h"
#include "tests/harness/world_map_units_rom.h"

namespace road_world_map {
namespace {

using choice_screens_rom::TileSheet;

enum CountryInk : uint8_t { kGrassInk = 1, kTuftInk = 2, kRiverInk = 3, kBankInk = 4 };

// The whole picture, 60 x 40 tiles row by row: grass with tufts, a river
// winding down from the top.
std::vector<uint8_t> Country() {
  TileSheet sheet(kWorldPictureColumns, kWorldPictureRows);
  for (int y = 0; y < 8 * kWorldPictureRows; ++y) {
    const int riverX = 150 + 24 * (y / 40 % 2 ? 40 - y % 40 : y % 40) / 40;
    for (int x = 0; x < 8 * kWorldPictureColumns; ++x) {
      const int d = std::abs(x - riverX);
      int ink = (x * 7 + y * 3) % 23 == 0 ? kTuftInk : kGrassInk;
      if (d < 6)
        ink = kRiverInk;
      else if (d < 8)
        ink = kBankInk;
      sheet.Pixel(x, y, ink);
    }
  }
  return sheet.Bytes();
}

std::vector<uint8_t> CountryColours() {
  std::vector<uint16_t> colours(4 * 16, 0);
  colours[kGrassInk] = kGrass;
  colours[kTuftInk] = Rgb(5, 15, 4);
  colours[kRiverInk] = kRiver;
  colours[kBankInk] = Rgb(20, 18, 10);
  std::vector<uint8_t> bytes;
  for (const uint16_t c : colours) {
    bytes.push_back(static_cast<uint8_t>(c));
    bytes.push_back(static_cast<uint8_t>(c >> 8));
  }
  return bytes;
}

// The lord standing, 16 x 16 as four tiles (upper left, upper right, lower
// left, lower right): a head, a coat, two legs; inks 1 outline, 2 skin,
// 3 coat, 4 legs.
std::vector<uint8_t> Figure() {
  TileSheet one(4, 1);
  auto dot = [&](int x, int y, int ink) { one.Pixel(8 * (2 * (y / 8) + x / 8) + x % 8, y % 8, ink); };
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const int dx = 2 * x - 15, dy = 2 * y - 7;
      const int head = dx * dx + dy * dy;
      int ink = 0;
      if (head <= 25)
        ink = 2;
      else if (head <= 49)
        ink = 1;
      else if (y >= 7 && y < 12 && x >= 4 && x < 12)
        ink = x == 4 || x == 11 ? 1 : 3;
      else if (y >= 12 && (x == 5 || x == 6 || x == 9 || x == 10))
        ink = 4;
      if (ink) dot(x, y, ink);
    }
  std::vector<uint8_t> tiles;
  for (int a = 0; a < world_map_units_rom::kAnimationCount; ++a)
    tiles.insert(tiles.end(), one.Bytes().begin(), one.Bytes().end());
  return tiles;
}

}  // namespace

uint32_t PutWorldMapPass(RomBuilder& rom, int classId) {
  rom.PutBytes(kWorldPictureTilesAddress, Country());
  rom.PutBytes(kWorldPicturePaletteAddress, CountryColours());
  rom.PutBytes(kWorldPicturePaletteMapAddress, EncodeLz77(std::vector<uint8_t>(kWorldPaletteMapBytes, 0)));
  world_map_units_rom::PutWalkingFigure(rom, classId, Figure());
  constexpr uint16_t kFadeSpeed = 8;
  constexpr uint16_t kStandFrames = 40;
  constexpr uint16_t kLord = 0, kLinear = 1;
  const uint16_t x = static_cast<uint16_t>(kWorldMapNodeTable[0].x);
  const uint16_t y = static_cast<uint16_t>(kWorldMapNodeTable[0].y);
  return EventScript()
      .Op(0x17, 0, {kFadeSpeed})
      // A straight walk: the slot, the curve, from, to, no delay, no
      // options, the frames; then its end awaited.
      .Op(0xA8, 0, {0, kLord, kLinear, static_cast<uint16_t>(x - kLordWalk), y, x, y, 0, 0, kLordWalkFrames})
      .Op(0xAC, 0, {0, kLord})
      .Op(0x0E, 0, {kStandFrames})
      .Op(0x17, 1, {kFadeSpeed})
      .Op(0xC1, 0)
      .End()
      .Place(rom);
}

}  // namespace road_world_map
