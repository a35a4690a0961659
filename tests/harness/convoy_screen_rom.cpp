#include "tests/harness/convoy_screen_rom.h"

#include <array>
#include <utility>
#include <vector>

#include "tests/harness/attract_screen_rom.h"
#include "tests/harness/encoders.h"
#include "tests/harness/prep_item_screens_rom.h"

namespace convoy_screen_rom {
namespace {

// The screen's own words. The convoy's name (message 1402) and the notice of
// a refused exchange (2158) are the preparation screens' words, which the
// Items screen's commands and the other item screens read too.
constexpr std::pair<int, const char*> kConvoyTexts[] = {
    {1415, "Give or take?"},  // the ticker over the menu
    {1416, "Which to give?"}, {1417, "Which to take?"}, {1408, "Give"},
    {1409, "Take"},           {1432, "Give an item"},   {1433, "Take an item"},
    {1418, "No items"},       {1410, "Items"},  // over the convoy's count
};

// The tab strip over the list: 15 x 2 tiles (the top row's tiles first),
// the first 16 in one picture, the rest in a second; its colours.
constexpr uint32_t kStripTiles = 0x08ADF408;
constexpr uint32_t kStripTilesSecond = 0x08ADF5A0;
constexpr uint32_t kStripColours = 0x08ADF760;
constexpr int kStripColumns = 15;
constexpr int kTabs = 9;
constexpr int kFirstTabX = 4;  // the tab marker's x less the strip's
constexpr int kTabWidth = 12;
constexpr int kStripTop = 8;
enum : uint8_t { kStripBody = 1, kStripEdge = 2, kStripPicture = 3 };

// Each tab's picture, 8 x 8: sword, lance, axe, bow, staff, fire, light,
// dark, and a flask for the other items.
using TabPicture = std::array<const char*, 8>;
constexpr TabPicture kTabPictures[kTabs] = {
    {".......#", "......#.", ".....#..", "#...#...", ".#.#....", "..#.....", ".#.#....", "#......."},
    {".....###", "......##", ".....#.#", "....#...", "...#....", "..#.....", ".#......", "#......."},
    {".##.....", "####....", "####....", ".##.#...", "....#...", ".....#..", "......#.", ".......#"},
    {"..####..", ".#...#..", "#....#..", "#....#..", "#....#..", ".#...#..", "..####..", "........"},
    {"..##....", ".#..#...", "..##....", "...#....", "...#....", "...#....", "...#....", "...#...."},
    {"...#....", "..##....", "..###...", ".####...", ".#####..", "######..", ".####...", "..##...."},
    {"...#....", ".#.#.#..", "..###...", "#######.", "..###...", ".#.#.#..", "...#....", "........"},
    {"..###...", ".##.....", "##......", "##......", "##......", ".##.....", "..###...", "........"},
    {"...##...", "...##...", "..####..", ".#....#.", "#......#", "#......#", ".#....#.", "..####.."},
};

void PutTabStrip(RomBuilder& rom) {
  std::vector<uint8_t> tiles(32u * 32, 0);
  auto pixel = [&tiles](int x, int y, uint8_t colour) {
    const int tile = y / 8 * kStripColumns + x / 8;
    uint8_t& byte = tiles[static_cast<size_t>(32 * tile + 4 * (y % 8) + x % 8 / 2)];
    byte = static_cast<uint8_t>(x & 1 ? (byte & 0x0F) | colour << 4 : (byte & 0xF0) | colour);
  };
  // The strip's top row stays clear: the ticker's words pass over it.
  for (int y = kStripTop; y < 16; ++y)
    for (int x = 0; x < 8 * kStripColumns; ++x) pixel(x, y, kStripBody);
  for (int tab = 0; tab < kTabs; ++tab) {
    const int left = kFirstTabX + kTabWidth * tab;
    for (int y = kStripTop; y < 16; ++y) pixel(left + kTabWidth - 1, y, kStripEdge);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        if (kTabPictures[tab][static_cast<size_t>(y)][x] == '#')
          pixel(left + 2 + x, kStripTop + y, kStripPicture);
  }
  const std::vector<uint8_t> first(tiles.begin(), tiles.begin() + 32 * 16);
  const std::vector<uint8_t> second(tiles.begin() + 32 * 16, tiles.end());
  rom.PutBytes(kStripTiles, EncodeLz77(first));
  rom.PutBytes(kStripTilesSecond, EncodeLz77(second));
  std::vector<uint8_t> colours(32, 0);
  const uint16_t values[] = {0, Rgb(4, 6, 14), Rgb(14, 16, 24), Rgb(28, 26, 18)};
  for (int i = 1; i < 4; ++i) {
    colours[static_cast<size_t>(2 * i)] = static_cast<uint8_t>(values[i]);
    colours[static_cast<size_t>(2 * i + 1)] = static_cast<uint8_t>(values[i] >> 8);
  }
  rom.PutBytes(kStripColours, colours);
}

// The tab marker, a 16 x 16 sprite from the first tiles of the tab sheet
// (sprite rows of 32 tiles): a box around the chosen tab's picture, in the
// colour 13 that cycles through the marker's ramp.
constexpr uint32_t kTabSheet = 0x08ADF030;
constexpr uint32_t kTabMarkerRamp = 0x08AE51B4;
constexpr int kTabMarkerColour = 13;

void PutTabMarker(RomBuilder& rom) {
  std::vector<uint8_t> sheet(32u * 34, 0);
  for (int y = kStripTop; y < 16; ++y) {
    for (int x = 0; x < kTabWidth; ++x) {
      if (x > 0 && x < kTabWidth - 1 && y > kStripTop && y < 15) continue;
      const int tile = y / 8 * 32 + x / 8;
      uint8_t& byte = sheet[static_cast<size_t>(32 * tile + 4 * (y % 8) + x % 8 / 2)];
      byte = static_cast<uint8_t>(byte | kTabMarkerColour << 4 * (x % 2));
    }
  }
  rom.PutBytes(kTabSheet, EncodeLz77(sheet));
  for (int step = 0; step < 16; ++step) {
    const int level = step < 8 ? step : 15 - step;
    rom.Put16(kTabMarkerRamp + 2u * static_cast<uint32_t>(step), Rgb(31, 20 + level, 4 + 2 * level));
  }
}

}  // namespace

void PutConvoyScreenPictures(RulesRom& rom) {
  prep_item_screens_rom::PutPrepItemScreenPictures(rom.Builder());
  PutTabStrip(rom.Builder());
  PutTabMarker(rom.Builder());
  for (const auto& [id, text] : kConvoyTexts) rom.SetText(id, text);
}

}  // namespace convoy_screen_rom
