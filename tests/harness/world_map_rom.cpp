/*
 * Builds a world picture whose tiles, palette entries, colours and route records can all be
 * computed again from their position or number. The small functions give the value for one tile,
 * colour or route, and PutWorldMapPicture loops over them to fill the ROM, so a test can call the
 * same functions for the values it expects. Only the palette map is compressed. A test's own route
 * lines must be put after PutWorldMapPicture, which writes default lines at each route's address.
 */
#include "tests/harness/world_map_rom.h"

#include "data/world_map_tables.h"
#include "flow/world_map_routes.h"
#include "flow/world_map_screen.h"
#include "tests/harness/encoders.h"

std::vector<uint8_t> WorldPictureTile(int column, int row) {
  const int t = row * kWorldPictureColumns + column;
  std::vector<uint8_t> tile(kWorldTileBytes, static_cast<uint8_t>(t & 0xF));
  tile[0] = static_cast<uint8_t>(t);
  tile[1] = static_cast<uint8_t>(t >> 8);
  return tile;
}

int WorldPicturePaletteEntry(int column, int row) { return (column + 2 * row) % 4; }

uint16_t WorldPictureColor(int i) {
  // The top field tells the two halves of 32 apart: colour 1 is 0x03C1 and colour 33 is 0x07C1.
  return static_cast<uint16_t>(i % 32 | (31 - i % 32) << 5 | (i / 32) << 10);
}
uint16_t WorldPictureFadeColor(int i) {
  return static_cast<uint16_t>((31 - i % 32) | (i % 32) << 5 | 31 << 10);
}

void PutRouteLineData(RomBuilder& rom, int route, const std::vector<RouteLineRecord>& records) {
  std::vector<uint8_t> bytes;
  for (const RouteLineRecord& r : records) {
    bytes.insert(bytes.end(), {r.x, r.y, r.width, r.height});
    for (const uint16_t entry : r.entries) {
      bytes.push_back(static_cast<uint8_t>(entry));
      bytes.push_back(static_cast<uint8_t>(entry >> 8));
    }
  }
  // The end marker stands where the next record's x would be; an empty list still writes it.
  bytes.insert(bytes.end(), {kRouteLineDataEnd, 0, 0, 0});
  rom.PutBytes(GetWorldMapRouteDef(route)->lineData, bytes);
}

std::vector<RouteLineRecord> DefaultRouteLines(int route) {
  const WorldMapNodeDef* a = GetWorldMapNodeDef(GetWorldMapRouteDef(route)->nodeA);
  const uint16_t first = static_cast<uint16_t>(route * 2 + 1);
  return {
      {static_cast<uint8_t>(a->x / 8), static_cast<uint8_t>(a->y / 8), 2, 1, {first, uint16_t(first + 1)}}};
}

void PutWorldMapPicture(RomBuilder& rom) {
  std::vector<uint8_t> picture;
  picture.reserve(kWorldPictureColumns * kWorldPictureRows * kWorldTileBytes);
  for (int row = 0; row < kWorldPictureRows; ++row) {
    for (int column = 0; column < kWorldPictureColumns; ++column) {
      const std::vector<uint8_t> tile = WorldPictureTile(column, row);
      picture.insert(picture.end(), tile.begin(), tile.end());
    }
  }
  rom.PutBytes(kWorldPictureTilesAddress, picture);

  std::vector<uint8_t> paletteMap(kWorldPaletteMapBytes, 0);
  for (int row = 0; row < kWorldPictureRows; ++row) {
    for (int column = 0; column < kWorldPictureColumns; ++column) {
      const int entry = WorldPicturePaletteEntry(column, row);
      // Two tiles share a byte, the even column in the low four bits, hence the OR into zeroed
      // bytes: column 3 of row 1 has entry 1 and adds 0x10 to byte 1 of its row.
      paletteMap[row * kWorldPaletteMapRowBytes + column / 2] |=
          static_cast<uint8_t>(entry << (column & 1) * 4);
    }
  }
  rom.PutBytes(kWorldPicturePaletteMapAddress, EncodeLz77(paletteMap));

  std::vector<uint8_t> colors;
  std::vector<uint8_t> fadeColors;
  for (int i = 0; i < kWorldPictureColors; ++i) {
    for (const auto& [list, color] :
         {std::pair{&colors, WorldPictureColor(i)}, std::pair{&fadeColors, WorldPictureFadeColor(i)}}) {
      list->push_back(static_cast<uint8_t>(color));
      list->push_back(static_cast<uint8_t>(color >> 8));
    }
  }
  rom.PutBytes(kWorldPicturePaletteAddress, colors);
  rom.PutBytes(kWorldPictureFadePaletteAddress, fadeColors);

  for (int route = 0; route < kWorldMapRouteCount; ++route)
    PutRouteLineData(rom, route, DefaultRouteLines(route));
}
