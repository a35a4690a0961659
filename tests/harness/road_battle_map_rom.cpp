#include "tests/harness/road_battle_map_rom.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "battleanim/battle_scene.h"
#include "engine/ui/decorations.h"
#include "rules/map_grids.h"
#include "tests/harness/choice_screens_rom.h"
#include "tests/harness/encoders.h"
#include "tests/harness/map_interface_rom.h"
#include "tests/harness/readable_font.h"
#include "tests/harness/road_battle_pieces_rom.h"
#include "tests/harness/rules_rom.h"

namespace road_battle_map {
namespace {

using choice_screens_rom::TileBlockBytes;
using choice_screens_rom::TileSheet;
using namespace road_battle_pieces;

// --- The forecast -----------------------------------------------------------------

// Its frames, 10 columns wide, drawn from the window skin's tiles: the
// acting unit's part (its name, both sides' figures) in the acting unit's
// palette, the target's part (its name and weapon, from row `targetRow`) in
// the target's, which the program loads into the next palette bank.
constexpr uint32_t kForecastCompactFrame = 0x087B6B9C;
constexpr uint32_t kForecastDetailedFrame = 0x087B6CE0;
constexpr uint32_t kForecastMarkTiles = 0x087B6E74;
constexpr int kForecastColumns = 10;
constexpr uint16_t kNextPalette = 0x1000;

std::vector<uint8_t> ForecastFrame(int rows, int targetRow) {
  std::vector<uint16_t> entries = map_interface_rom::SkinFrameEntries(kForecastColumns, rows);
  for (int row = targetRow; row < rows; ++row)
    for (int column = 0; column < kForecastColumns; ++column)
      entries[static_cast<size_t>(row * kForecastColumns + column)] += kNextPalette;
  return TileBlockBytes(kForecastColumns, rows, entries);
}

void PutForecastFrames(RomBuilder& rom) {
  PutFixed(rom, kForecastCompactFrame, ForecastFrame(16, 11), kForecastDetailedFrame);
  PutFixed(rom, kForecastDetailedFrame, ForecastFrame(20, 15), kForecastMarkTiles);
}

// --- The HP windows of a map battle ------------------------------------------------

// Their tiles (from BG1's tile 1) are a framed window's; each army's colours
// give the window's body (colour 1, which the program darkens towards the
// window's bottom) and frame (colour 2).
constexpr uint32_t kHudWindowTiles = 0x08A539F4;
constexpr uint32_t kHudArmyColours = 0x08A53B3C;  // player, enemy, other army, fourth group
constexpr uint32_t kHudSingleFrame = 0x08A53BBC;
constexpr uint32_t kHudRightFrame = 0x08A53C40;  // the first actor's, of two
constexpr uint32_t kHudLeftFrame = 0x08A53C08;   // the second's
constexpr uint32_t kHudGaugeTiles = 0x08A53C80;  // BG0 tiles 0x2B-0x3F
constexpr uint32_t kHudDigitTiles = 0x08A53D5C;  // BG0 tiles 0x20-0x2A
constexpr uint32_t kHudDigitTilesEnd = 0x08A53E28;
constexpr int kHudBodyInk = 1;
constexpr int kHudFrameInk = 2;
// The window: 11 x 5, the name on rows 1-2 from its third column, the HP
// figures (columns 1-3) and the bar (4-10) on row 3; the bar's end, five
// pixels wide, stands inside the right edge's column. Of two windows side
// by side the second's right edge is the first's left.
constexpr int kHudColumns = 11;
constexpr int kHudRows = 5;

// The figures and the bar in the program's interface palette (bank 5),
// at indexes its other pictures leave free.
constexpr int kHudFigureInk = 5;
constexpr int kHudBarInk = 6;
constexpr int kHudSpentInk = 7;
constexpr uint16_t kValueColour = Rgb(31, 27, 8);  // the font's colour of values

std::vector<uint8_t> HudFrame() {
  return EncodeLz77(TileBlockBytes(kHudColumns, kHudRows, BoxEntries(kHudColumns, kHudRows)));
}

// The bar's cells: a cell `width` units wide from pixel `from`, `lit` of
// them lit; one unit a pixel column.
std::vector<uint8_t> BarCell(int from, int width, int lit) {
  TileSheet tile(1, 1);
  for (int x = from; x < from + width; ++x)
    for (int y = 2; y < 6; ++y) tile.Pixel(x, y, x - from < lit ? kHudBarInk : kHudSpentInk);
  return tile.Bytes();
}

void PutHpWindows(RomBuilder& rom) {
  TileSheet tiles(kWindowTileCount, 1);
  FramedTiles(tiles, 0, kHudBodyInk, kHudFrameInk);
  PutFixed(rom, kHudWindowTiles, EncodeLz77(tiles.Bytes()), kHudArmyColours);
  for (int army = 0; army < kArmies; ++army)
    rom.PutBytes(kHudArmyColours + 32u * static_cast<uint32_t>(army),
                 Colours({{kHudBodyInk, kArmyBodies[army]}, {kHudFrameInk, kArmyFrames[army]}}));
  PutFixed(rom, kHudSingleFrame, HudFrame(), kHudLeftFrame);
  PutFixed(rom, kHudLeftFrame, HudFrame(), kHudRightFrame);
  PutFixed(rom, kHudRightFrame, HudFrame(), kHudGaugeTiles);
  // The bar: a first cell of five units (0-5 lit), five of eight (0-8), a
  // last of five (0-5).
  std::vector<uint8_t> bar;
  auto cells = [&](int from, int width) {
    for (int lit = 0; lit <= width; ++lit) {
      const std::vector<uint8_t> cell = BarCell(from, width, lit);
      bar.insert(bar.end(), cell.begin(), cell.end());
    }
  };
  cells(3, 5);
  cells(0, 8);
  cells(0, 5);
  PutFixed(rom, kHudGaugeTiles, EncodeLz77(bar), kHudDigitTiles);
  // The figures 0-9 and the dash an HP of 100 or more shows.
  std::vector<uint8_t> digits;
  for (const char* glyph : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "-"}) {
    const std::vector<uint8_t> tile = GlyphTile(glyph, kHudFigureInk);
    digits.insert(digits.end(), tile.begin(), tile.end());
  }
  PutFixed(rom, kHudDigitTiles, EncodeLz77(digits), kHudDigitTilesEnd);
  rom.Put16(kInterfaceSpritePalette + 2 * kHudFigureInk, kValueColour);
  rom.Put16(kInterfaceSpritePalette + 2 * kHudBarInk, Rgb(8, 28, 8));
  rom.Put16(kInterfaceSpritePalette + 2 * kHudSpentInk, Rgb(4, 6, 4));
}

// The experience window after a staff's use: a framed line (BG0 from tile
// 0x200, the battle scene's experience tiles) with "EXP" on its top edge,
// the figures on columns 1-2 and the bar on 3-15; 17 x 3 at the program's
// place.
constexpr uint32_t kExpWindowMap = 0x08A5398C;
constexpr int kExpColumns = 17;
constexpr int kExpRows = 3;
constexpr int kExpWordTile = 10;  // "EXP", three tiles, in the scene's label tiles

void PutExpWindow(RomBuilder& rom) {
  std::vector<uint16_t> entries = BoxEntries(kExpColumns, kExpRows);
  for (int n = 0; n < 3; ++n) entries[static_cast<size_t>(4 + n)] = static_cast<uint16_t>(kExpWordTile + n);
  PutFixed(rom, kExpWindowMap, TileBlockBytes(kExpColumns, kExpRows, entries), kHudWindowTiles);
}

// --- The terrain window ---------------------------------------------------------------

constexpr uint32_t kTerrainFrame = 0x08ADBDAC;
constexpr uint32_t kUnitFrame = 0x08ADBE04;
constexpr uint32_t kTerrainLabels = 0x08ADC00C;
constexpr uint32_t kValueLabels = 0x08ADC01C;
constexpr uint32_t kTerrainShowsBonus = 0x08F07BA8;
constexpr uint32_t kTerrainSecondBonus = 0x08F08715;
constexpr uint32_t kTerrainFirstBonus = 0x08F08756;
constexpr int kTerrainNameTexts = 0xA41;  // after the road fighters' texts

}  // namespace

void PutTerrainName(RulesRom& rom, int terrain, const char* name, int textId) {
  RomBuilder& builder = rom.Builder();
  rom.SetText(textId, name);
  builder.Put16(kTerrainNameTable + 2u * static_cast<uint32_t>(terrain), static_cast<uint16_t>(textId));
  builder.Put8(kTerrainShowsBonus + static_cast<uint32_t>(terrain), 1);
  builder.Put8(kTerrainFirstBonus + static_cast<uint32_t>(terrain), 0);
  builder.Put8(kTerrainSecondBonus + static_cast<uint32_t>(terrain), 0);
}

namespace {

void PutTerrainWindow(RulesRom& rom) {
  RomBuilder& builder = rom.Builder();
  // The frame, 7 x 6 below the window's first row; the labels "Def" over
  // "Avo" (the window graphics' first six tiles), the figures beside them.
  PutFixed(builder, kTerrainFrame, TileBlockBytes(7, 6, map_interface_rom::SkinFrameEntries(7, 6)),
           kUnitFrame);
  PutFixed(builder, kTerrainLabels, TileBlockBytes(3, 2, {0, 1, 2, 3, 4, 5}), kValueLabels);
  // Each road terrain's name and bonuses: the road's class stands on them
  // with neither defence nor avoid.
  const struct {
    int terrain;
    const char* name;
  } terrains[] = {{kPlainTerrain, kPlainName}, {kForestTerrain, kForestName}};
  int text = kTerrainNameTexts;
  for (const auto& [terrain, name] : terrains) PutTerrainName(rom, terrain, name, text++);
}

// --- The heal staff's pulse --------------------------------------------------------

// Rings of light around the healed unit, 6 x 6 tiles on the map's effect
// layer: the program loads the picture and turns its colours through the
// layer's palette while it blends the layer in and out.
constexpr uint32_t kHealPulseTiles = 0x08A55E44;
constexpr uint32_t kHealPulseTilesEnd = 0x08A55FB8;  // the next staff's picture
constexpr uint32_t kHealPulseColours = 0x08A5646C;
constexpr uint32_t kHealPulseColoursEnd = 0x08A564AC;
constexpr int kHealPulseCells = 6;
constexpr int kHealPulseRingWidth = 3;
constexpr int kHealPulseRings = 8;

void PutHealPulse(RomBuilder& rom) {
  constexpr int kSize = 8 * kHealPulseCells;
  TileSheet sheet(kHealPulseCells, kHealPulseCells);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const int distance = (std::abs(2 * x - (kSize - 1)) + std::abs(2 * y - (kSize - 1))) / 2;
      if (distance < kSize / 2)
        sheet.Pixel(x, y, static_cast<uint8_t>(1 + distance / kHealPulseRingWidth % kHealPulseRings));
    }
  PutFixed(rom, kHealPulseTiles, EncodeLz77(sheet.Bytes()), kHealPulseTilesEnd);
  std::vector<uint8_t> colours(32, 0);
  for (int c = 1; c < 16; ++c) {
    const int light =
        c <= kHealPulseRings ? kHealPulseRings - c : c - kHealPulseRings;  // brightest at colour 1
    const uint16_t colour = Rgb(8 + 2 * light, 20 + light, 12 + 2 * light);
    colours[2 * c] = static_cast<uint8_t>(colour);
    colours[2 * c + 1] = static_cast<uint8_t>(colour >> 8);
  }
  PutFixed(rom, kHealPulseColours, colours, kHealPulseColoursEnd);
}

}  // namespace

void PutMapBattleWindows(RulesRom& rom) {
  PutForecastFrames(rom.Builder());
  PutHpWindows(rom.Builder());
  PutExpWindow(rom.Builder());
  PutTerrainWindow(rom);
  PutHealPulse(rom.Builder());
}

}  // namespace road_battle_map
