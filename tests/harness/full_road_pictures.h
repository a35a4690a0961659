// The full road's pictures, for its writer and the tests that check them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

#include "tests/harness/readable_font.h"
#include "tests/harness/rom_builder.h"

namespace full_road {

// A picture sheet the full road reworks: where the program finds it (a
// fixed place, a per-language table's entry, a record's field, or a battle
// animation script's word), where its data now
// stands, its number in the marks, its tiles and how many of them from its
// start were marked (a fixed place's room may take the marks of only some),
// and whether the main road left it out (the full road adds one).
struct PictureInked {
  uint32_t from;
  uint32_t address;
  int sheet;
  size_t tiles;
  size_t marked;
  bool added;
  uint32_t before = 0;  // where the main road's sheet stood (none when added)
  // The blank tiles left blank: a blank first tile (maps' empty cells name
  // it) but a sprite sheet's, and the blank tiles of the road's own
  // pictures in the sheet, see-through by design (see SheetPicture).
  std::set<size_t> seeThrough = {};
};

// The data of the compressed or plain picture at `address`, unpacked; empty
// when none stands there.
std::vector<uint8_t> UnpackRomPicture(const RomBuilder& rom, uint32_t address);

constexpr size_t kTileBytes = 32;
using Tile = std::array<uint8_t, kTileBytes>;

// Gives each blank tile, and each further copy of a one-colour tile (`seen`
// holds the tiles of the sheets before), a mark with the sheet's number and
// the tile's; the tiles in `seeThrough` stay as they are.
void InkTiles(std::vector<uint8_t>& tiles, int sheet, std::set<Tile>& seen, size_t limit = SIZE_MAX,
              const std::set<size_t>& seeThrough = {});

// Every sheet the full road reworks, as it did it.
std::vector<PictureInked> InkFullRoadSheets(RomBuilder& rom);

// The icons: unpacked, four tiles each, side by side at a fixed place.
constexpr uint32_t kFullRoadIcons = 0x087A39C0;
constexpr int kFullRoadIconCount = 224;
constexpr size_t kFullRoadIconBytes = 4 * kTileBytes;
// Gives every icon marks of its own (see the writer).
void InkIcons(RomBuilder& rom);

// The 32-byte colour banks the screens load from fixed places.
std::vector<uint32_t> FullRoadColourBanks();
// Gives each bank the road leaves black colours of its own, and each bank
// alike one before it colours that tell it apart; answers how many.
int ColourAllBanks(RomBuilder& rom);

// The class names' sprite font of the full road, unpacked: every tile a
// glyph takes, from the font's first tile.
std::vector<uint8_t> FullRoadClassNameFontTiles();
// Where the class reel's next picture starts: the font's room ends there.
constexpr uint32_t kFullRoadClassNameFontEnd = 0x08B0E069;

}  // namespace full_road
