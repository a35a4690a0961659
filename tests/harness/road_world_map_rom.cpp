#include "tests/harness/road_world_map_rom.h"

#include <cstdlib>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "data/world_map_tables.h"
#include "engine/text/font.h"
#include "flow/world_map_cursor.h"
#include "flow/world_map_location_window.h"
#include "flow/world_map_main.h"
#include "flow/world_map_minimap.h"
#include "flow/world_map_screen.h"
#include "tests/harness/choice_screens_rom.h"
#include "tests/harness/encoders.h"
#include "tests/harness/event_script.h"
#include "tests/harness/map_interface_rom.h"
#include "tests/harness/road_base_save.h"
#include "tests/harness/world_map_units_rom.h"

namespace road_world_map {
namespace {

using choice_screens_rom::TileSheet;

enum CountryInk : uint8_t { kGrassInk = 1, kTuftInk = 2, kRiverInk = 3, kBankInk = 4 };

// The country's ink at world pixel (x, y): grass with tufts, a river
// winding down from the top.
int CountryInk(int x, int y) {
  const int riverX = 150 + 24 * (y / 40 % 2 ? 40 - y % 40 : y % 40) / 40;
  const int d = std::abs(x - riverX);
  if (d < 6) return kRiverInk;
  if (d < 8) return kBankInk;
  return (x * 7 + y * 3) % 23 == 0 ? kTuftInk : kGrassInk;
}

// The whole picture, 60 x 40 tiles row by row.
std::vector<uint8_t> Country() {
  TileSheet sheet(kWorldPictureColumns, kWorldPictureRows);
  for (int y = 0; y < 8 * kWorldPictureRows; ++y)
    for (int x = 0; x < 8 * kWorldPictureColumns; ++x) sheet.Pixel(x, y, CountryInk(x, y));
  return sheet.Bytes();
}

std::vector<uint8_t> ColourBytes(const std::vector<uint16_t>& colours) {
  std::vector<uint8_t> bytes;
  for (const uint16_t c : colours) {
    bytes.push_back(static_cast<uint8_t>(c));
    bytes.push_back(static_cast<uint8_t>(c >> 8));
  }
  return bytes;
}

std::vector<uint8_t> CountryColours() {
  std::vector<uint16_t> colours(4 * 16, 0);
  colours[kGrassInk] = kGrass;
  colours[kTuftInk] = Rgb(5, 15, 4);
  colours[kRiverInk] = kRiver;
  colours[kBankInk] = Rgb(20, 18, 10);
  return ColourBytes(colours);
}

// ---- The free cursor's displays ----

// The sheets' places in sprite tiles: the sheet loaded at sprite tile 0x80,
// the marks' sheet from tile 0x14, both in rows of 32.
constexpr int kIconSheetFirstTile = 0x80;
constexpr int kMarkSheetFirstTile = 0x14;
constexpr int kSpriteRowTiles = 32;
constexpr int kCursorTile = kWorldMapCursorTileValue / 32;  // a 16 x 16 sprite

// Inks of the icons (sprite bank 3) and the cursor (bank 4).
enum IconInk : uint8_t { kOutlineInk = 1, kWallInk = 2, kRoofInk = 3, kDoorInk = 4, kFlagInk = 5 };
constexpr int kCursorPulseInk = kWorldMapCursorColorIndex;

// A node's icon of `width` x `height` pixels with its top-left corner at
// (x, y) of `sheet`: a house, a tower or a keep by its size.
void DrawIcon(TileSheet& sheet, int x, int y, int width, int height) {
  if (width == 8) {
    sheet.Box(x + 1, y + 1, 6, 6, kOutlineInk, kFlagInk, true);
    return;
  }
  const int wallTop = y + height / 2 - 2;
  // The roof: a triangle over the wall.
  for (int row = y + 1; row < wallTop; ++row) {
    const int half = (row - y) * width / (2 * (wallTop - y));
    for (int column = x + width / 2 - half; column < x + width / 2 + half; ++column)
      sheet.Pixel(column, row, row == y + 1 || column == x + width / 2 - half ? kOutlineInk : kRoofInk);
  }
  sheet.Box(x + 2, wallTop, width - 4, y + height - 1 - wallTop, kOutlineInk, kWallInk);
  sheet.Box(x + width / 2 - 2, y + height - 7, 4, 6, kOutlineInk, kDoorInk);
  if (width == 32) {
    // A keep's flag on its roof.
    for (int row = y; row < y + 4; ++row) sheet.Pixel(x + width / 2, row, kOutlineInk);
    sheet.Box(x + width / 2 + 1, y, 4, 2, 0, kFlagInk);
  }
}

// The cursor: an arrow pointing down at the point below it, its body in
// the pulsing colour.
void DrawCursor(TileSheet& sheet, int x, int y) {
  for (int row = 0; row < 14; ++row) {
    const int half = row < 6 ? 3 : 13 - row;
    for (int column = 8 - half - 1; column <= 8 + half; ++column) {
      const bool edge = column == 8 - half - 1 || column == 8 + half || row == 0 || row == 13;
      sheet.Pixel(x + column, y + row, edge ? kOutlineInk : kCursorPulseInk);
    }
  }
}

// The node icons of the sheet that begins at `firstTile` in rows of
// `columns` tiles, as the icon table places them.
void DrawIconsOfSheet(TileSheet& sheet, int firstTile, int columns, int rows) {
  for (const WorldMapNodeIconDef& icon : kWorldMapNodeIconTable) {
    const int tile = icon.tileOffset;
    const int column = (tile - firstTile) % kSpriteRowTiles;
    const int row = (tile - firstTile) / kSpriteRowTiles;
    if (tile < firstTile || column + icon.width / 8 > columns || row + icon.height / 8 > rows) continue;
    DrawIcon(sheet, 8 * column, 8 * row, icon.width, icon.height);
  }
}

// The minimap's marks, 8 x 8 each at sprite tiles 0xF4 to 0xF7 (the marks'
// sheet's row 7): the lord and a monster (bank 9, in its colours 9 and 7,
// which follow the cursor's pulse) and the cursor and the story
// destination (the cursor's bank 4).
constexpr int kMinimapMarkRow = 7;
enum MinimapMarkInk : uint8_t { kMarkOutline = 1, kMonsterMarkInk = 5, kMarkPulseA = 7, kMarkPulseB = 9 };
void DrawMinimapMarks(TileSheet& sheet) {
  const int y = 8 * kMinimapMarkRow;
  sheet.Box(1, y + 1, 6, 6, kMarkPulseA, kMarkPulseB, true);
  sheet.Box(9, y + 1, 6, 6, kMarkOutline, kMonsterMarkInk, true);
  sheet.Box(17, y + 2, 4, 4, kOutlineInk, kCursorPulseInk);
  sheet.Box(25, y + 1, 6, 6, kOutlineInk, kFlagInk);
}

// The story destination's marker: a pennant, 16 x 16, drawn in the icon
// sheet's free corner (tiles 30-31 of its first two rows), and its
// animation, which the node-icon process plays as animation 1.
constexpr int kMarkerColumn = 30;
void DrawMarker(TileSheet& sheet) {
  const int x = 8 * kMarkerColumn;
  for (int row = 1; row < 15; ++row) sheet.Pixel(x + 4, row, kOutlineInk);
  for (int row = 1; row < 8; ++row)
    for (int column = 5; column < 5 + (8 - row) * 9 / 7 + 2; ++column)
      sheet.Pixel(x + column, row, column == 5 ? kOutlineInk : kFlagInk);
}
std::vector<uint8_t> MarkerAnimation() {
  constexpr uint16_t kShownFrames = 30;
  const uint16_t words[] = {4,   // the frame table at byte 4
                            6,   // the animation list at byte 6
                            14,  // frame 0 at byte 18, from the frame table
                            4,   // animation 0 at byte 10, from the list
                            4,   // animation 1, the same
                            // The animation: frame 0 shown, again and again.
                            kShownFrames, 0, 0, 0xFFFF,
                            // Frame 0: one 16 x 16 sprite of the pennant's tile.
                            1, 0, 1 << 14, kMarkerColumn, 0};
  std::vector<uint8_t> bytes;
  for (const uint16_t w : words) {
    bytes.push_back(static_cast<uint8_t>(w));
    bytes.push_back(static_cast<uint8_t>(w >> 8));
  }
  return bytes;
}

void PutSprites(RomBuilder& rom) {
  std::vector<uint16_t> colours(2 * 16, 0);
  // Bank 3: the icons.
  colours[kOutlineInk] = Rgb(6, 4, 2);
  colours[kWallInk] = Rgb(27, 25, 19);
  colours[kRoofInk] = Rgb(24, 7, 4);
  colours[kDoorInk] = Rgb(9, 7, 5);
  colours[kFlagInk] = Rgb(31, 28, 4);
  // Bank 4: the cursor and two of the minimap's marks.
  colours[16 + kOutlineInk] = Rgb(3, 3, 3);
  colours[16 + kFlagInk] = Rgb(31, 8, 6);
  colours[16 + kCursorPulseInk] = Rgb(31, 31, 10);
  rom.PutBytes(kWorldMapSpriteColorsRom, ColourBytes(colours));
  // The cursor's pulse, yellow to white and back.
  std::vector<uint16_t> pulse;
  for (int step = 0; step < kWorldMapCursorColorCount; ++step) {
    const int white = 2 * (step < 8 ? step : 15 - step);
    pulse.push_back(Rgb(31, 31, 10 + white));
  }
  rom.PutBytes(kWorldMapCursorColorsAddress, ColourBytes(pulse));

  TileSheet icons(kSpriteRowTiles, 4);
  DrawIconsOfSheet(icons, kIconSheetFirstTile, kSpriteRowTiles, 4);
  DrawMarker(icons);
  rom.PutBytes(kWorldMapMarkerAnimationAddress, MarkerAnimation());
  rom.PutBytes(kWorldMapUnitTilesRom, EncodeLz77(icons.Bytes()));
  TileSheet marks(kWorldMapMarkTilesPerRow, kWorldMapMarkTileRows);
  DrawIconsOfSheet(marks, kMarkSheetFirstTile, kWorldMapMarkTilesPerRow, kWorldMapMarkTileRows);
  const int cursorColumn = (kCursorTile - kMarkSheetFirstTile) % kSpriteRowTiles;
  const int cursorRow = (kCursorTile - kMarkSheetFirstTile) / kSpriteRowTiles;
  DrawCursor(marks, 8 * cursorColumn, 8 * cursorRow);
  DrawMinimapMarks(marks);
  rom.PutBytes(kWorldMapMarkTilesRom, EncodeLz77(marks.Bytes()));
}

// The location window: its frame of the window skin's tiles in a palette
// per side, the level label, digits and dash in two rows of 13 tiles, and
// the armory's and the vendor's icons.
enum LabelInk : uint8_t { kLabelInk = 1, kLabelShade = 2 };
enum ShopIconInk : uint8_t { kShopOutline = 1, kBladeInk = 2, kHiltInk = 3, kBagInk = 4 };

void PutLocationWindow(RomBuilder& rom) {
  const uint16_t bodies[] = {Rgb(10, 10, 12), Rgb(3, 6, 16), Rgb(14, 3, 4), Rgb(3, 11, 5)};
  const uint32_t palettes[] = {kLocationEmptyFramePalette, kLocationArmyFramePalette,
                               kLocationEnemyFramePalette, kLocationThirdFramePalette};
  for (size_t side = 0; side < std::size(palettes); ++side) {
    std::vector<uint16_t> colours(16, 0);
    colours[1] = bodies[side];
    colours[7] = Rgb(20, 24, 31);
    colours[13] = Rgb(2, 2, 4);
    rom.PutBytes(palettes[side], ColourBytes(colours));
  }
  rom.PutBytes(kLocationSmallFrame,
               choice_screens_rom::TileBlockBytes(
                   kLocationWindowWidth, kLocationWindowSmallHeight,
                   map_interface_rom::SkinFrameEntries(kLocationWindowWidth, kLocationWindowSmallHeight)));
  rom.PutBytes(kLocationBigFrame,
               choice_screens_rom::TileBlockBytes(
                   kLocationWindowWidth, kLocationWindowBigHeight,
                   map_interface_rom::SkinFrameEntries(kLocationWindowWidth, kLocationWindowBigHeight)));

  // "LV" over two tiles, then the digits 0 to 9 and the dash, each a tile
  // wide and two high.
  TileSheet labels(13, 2);
  labels.Word(1, 3, "LV", kLabelInk);
  for (int digit = 0; digit <= 9; ++digit)
    labels.Word(16 + 8 * digit + 1, 3, std::to_string(digit), kLabelInk);
  labels.Word(16 + 8 * 10 + 1, 3, "-", kLabelInk);
  // Language 0's alone: a row of several addresses of compressed sets in
  // the empty ROM around it reads as the moving-unit sprites' table to the
  // start-up's table finder. The other languages' windows go without them.
  rom.Put32(kLocationFrameTilesTable, rom.Add(EncodeLz77(labels.Bytes())));
  std::vector<uint16_t> labelColours(16, 0);
  labelColours[kLabelInk] = Rgb(31, 31, 31);
  labelColours[kLabelShade] = Rgb(6, 6, 8);
  rom.PutBytes(kLocationLabelPalette, ColourBytes(labelColours));

  // The shop icons: a sword and a purse, 8 x 8 each.
  TileSheet shops(2, 1);
  for (int n = 1; n < 7; ++n) shops.Pixel(n, 7 - n, kBladeInk);
  shops.Box(1, 4, 3, 3, 0, kHiltInk);
  shops.Box(9, 2, 6, 6, kShopOutline, kBagInk, true);
  shops.Pixel(12, 1, kShopOutline);
  rom.PutBytes(kLocationIconTiles, EncodeLz77(shops.Bytes()));
  std::vector<uint16_t> shopColours(16, 0);
  shopColours[kShopOutline] = Rgb(4, 3, 2);
  shopColours[kBladeInk] = Rgb(26, 28, 31);
  shopColours[kHiltInk] = Rgb(20, 14, 4);
  shopColours[kBagInk] = Rgb(22, 16, 8);
  shopColours[kMonsterMarkInk] = Rgb(31, 6, 6);
  rom.PutBytes(kLocationIconPalette, ColourBytes(shopColours));
}

// The minimap: the country in miniature, 8 x 8 tiles, in its own colours.
// A world point (x, y) is the miniature's (x * 63 / 480, y * 43 / 320): the
// picture is 64 x 44 pixels, edged with the river bank's ink.
constexpr int kMiniWidth = 64;
constexpr int kMiniHeight = 44;
void PutMinimap(RomBuilder& rom) {
  TileSheet mini(kMinimapTiles, kMinimapTiles);
  for (int y = 0; y < kMiniHeight; ++y)
    for (int x = 0; x < kMiniWidth; ++x) {
      const bool edge = x == 0 || y == 0 || x == kMiniWidth - 1 || y == kMiniHeight - 1;
      mini.Pixel(x, y, edge ? kBankInk : CountryInk(x * 480 / 63, y * 320 / 43));
    }
  // Language 0's alone, as the location window's labels.
  rom.Put32(kMinimapTilesTable, rom.Add(EncodeLz77(mini.Bytes())));
  const std::vector<uint8_t> country = CountryColours();
  rom.PutBytes(kMinimapPalette, std::span(country).first(2 * 16));
  std::vector<uint16_t> entries;
  for (int n = 0; n < kMinimapTiles * kMinimapTiles; ++n) entries.push_back(static_cast<uint16_t>(n));
  rom.PutBytes(kMinimapImageBlock, choice_screens_rom::TileBlockBytes(kMinimapTiles, kMinimapTiles, entries));
  // The lord's mark pulses blue to white, its edge darker.
  std::vector<uint16_t> body;
  std::vector<uint16_t> edge;
  for (int step = 0; step < 16; ++step) {
    const int light = 2 * (step < 8 ? step : 15 - step);
    body.push_back(Rgb(8 + light, 12 + light, 31));
    edge.push_back(Rgb(2 + light / 2, 3 + light / 2, 12));
  }
  rom.PutBytes(kMinimapColor9Table, ColourBytes(body));
  rom.PutBytes(kMinimapColor7Table, ColourBytes(edge));
}

// The lord's status window from the field menu: its label graphics (the
// frame pieces' tiles from the first on), the window colours of banks 6 to
// 8 and the frame pieces. Without them the pieces show the first label
// tile's place as the screen before left it, in a black bank.
constexpr uint32_t kLordStatusLabelTable = 0x090BF9FC;  // one address per text language
constexpr uint32_t kLordStatusWindowColours = 0x0911C39C;
constexpr uint32_t kLordStatusFramePieces[] = {0x0911C2CC, 0x0911C328, 0x0911C358, 0x0911C370, 0x0911C388};
enum LordStatusInk : uint8_t { kLordFrameInk = 1, kLordFrameEdge = 2, kLordLabelInk = 3 };

void PutLordStatusWindow(RomBuilder& rom) {
  // Tile 0: a frame piece's plain ground with its edge; then "LV", "E"
  // and "HP" in label ink.
  TileSheet labels(8, 1);
  labels.Box(0, 0, 8, 8, kLordFrameEdge, kLordFrameInk);
  labels.Word(8 + 1, 0, "LV", kLordLabelInk);
  labels.Word(24 + 1, 0, "E", kLordLabelInk);
  labels.Word(32 + 1, 0, "HP", kLordLabelInk);
  // Language 0's alone, as the location window's labels.
  rom.Put32(kLordStatusLabelTable, rom.Add(EncodeLz77(labels.Bytes())));
  std::vector<uint16_t> colours(3 * 16, 0);
  for (int bank = 0; bank < 3; ++bank) {
    colours[16 * bank + kLordFrameInk] = Rgb(4, 6, 14 + 4 * bank);
    colours[16 * bank + kLordFrameEdge] = Rgb(24, 26, 31);
    colours[16 * bank + kLordLabelInk] = Rgb(31, 31, 31);
  }
  rom.PutBytes(kLordStatusWindowColours, ColourBytes(colours));
  // Each piece a single cell of the frame's ground.
  for (const uint32_t piece : kLordStatusFramePieces)
    rom.PutBytes(piece, choice_screens_rom::TileBlockBytes(1, 1, {0}));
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

constexpr std::pair<int, const char*> kWorldMapWords[] = {
    // The names of the nodes the road shows (node 0's is the save's).
    {1588, "Ford"},
    {1589, "Ridge"},
    {1591, road_base_save::kBaseName},
    // The world-map menu and its help. The units', status's and options'
    // help are the map menu's (the same ids): their words are with the help
    // box's.
    {1575, "Units"},
    {1576, "Status"},
    {1577, "Guide"},
    {1578, "Options"},
    {1579, "Save"},
    {1735, "Read the guide"},
    {1627, "Save the game"},
    // The node menu and its help (the shops' help is the unit menu's shop
    // commands', with the help box's words).
    {1616, "Armory"},
    {1617, "Vendor"},
    {1618, "Secret"},
    {1619, "Items"},
    {1626, "Manage items"},
    // The base's item screen's first heading, by what it was opened for.
    {1620, "Armory:"},
    {1621, "Vendor:"},
    {1622, "Secret shop:"},
    {1623, "Items:"},
};

}  // namespace

void PutWorldMapWords(RulesRom& rom) {
  for (const auto& [id, text] : kWorldMapWords) rom.SetText(id, text);
}

void PutFreeCursorDisplays(RomBuilder& rom) {
  PutSprites(rom);
  PutLocationWindow(rom);
  PutMinimap(rom);
  PutLordStatusWindow(rom);
}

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
