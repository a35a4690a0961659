// A synthetic world picture and its roads, placed at the ROM addresses the
// world map's screen reads. No data of any real cartridge is used.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/harness/rom_builder.h"

// Picture tile t (t = row * 60 + column) is filled with bytes of t & 0xF,
// but for its first two bytes, which hold t, so every tile tells where it
// came from.
std::vector<uint8_t> WorldPictureTile(int column, int row);
// Palette-map entry of a picture tile: (column + 2 * row) % 4.
int WorldPicturePaletteEntry(int column, int row);
// The two 64-colour palettes: colour i of the picture's palette and of its
// fade target.
uint16_t WorldPictureColor(int i);
uint16_t WorldPictureFadeColor(int i);

// One record of a route's line data.
struct RouteLineRecord {
  uint8_t x;
  uint8_t y;
  uint8_t width;
  uint8_t height;
  std::vector<uint16_t> entries;  // width * height
};
// The line data of a route at the address the route table gives it.
void PutRouteLineData(RomBuilder& rom, int route, const std::vector<RouteLineRecord>& records);
// Every route: one record of two entries, route * 2 + 1 and route * 2 + 2,
// at the tile of its node A.
std::vector<RouteLineRecord> DefaultRouteLines(int route);

// The picture, its palette map and both palettes, and every route's default
// line data.
void PutWorldMapPicture(RomBuilder& rom);
