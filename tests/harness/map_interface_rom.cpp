#include "tests/harness/map_interface_rom.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/display/palette.h"
#include "engine/ui/window.h"
#include "mapplay/path_arrow.h"
#include "mapplay/windows/phase_display.h"
#include "mapplay/windows/side_windows.h"
#include "mapplay/windows/target_info_windows.h"
#include "rules/mapview/map_camera.h"
#include "rules/mapview/map_sprites.h"
#include "tests/harness/choice_screens_rom.h"
#include "tests/harness/encoders.h"
#include "tests/harness/readable_font.h"

namespace map_interface_rom {
namespace {

constexpr int kLanguages = 5;

// The interface sheet: 4 rows of 18 tiles, which the map copies into the
// first 18 tiles of the first 4 rows of sprite tiles (32 a row).
constexpr int kSheetTilesWide = 18;
constexpr int kSheetRows = 4;
constexpr int kObjTilesWide = 32;
constexpr int kHandTile = 0;
constexpr int kCursorTile = 2;
constexpr int kTrailCursorTile = 36;
constexpr int kMarkerTile = 3;
constexpr int kMinimapFrameTile = 40;

// Sprite palette 0: the hand's and the cursor's colours; colour 14 is the
// minimap's frame, whose grey the minimap pulses while it shows.
enum : uint8_t { kClear, kOutline, kHandFill, kCursorFill, kCursorEdge, kMinimapFrame = 14 };

// A picture drawn in rows of characters: '.' clear, '#' outline, 'o' the
// hand, '+' the cursor, '=' the cursor's edge, '~' the minimap's frame.
uint8_t ColorOf(char c) {
  switch (c) {
    case '#': return kOutline;
    case 'o': return kHandFill;
    case '+': return kCursorFill;
    case '=': return kCursorEdge;
    case '~': return kMinimapFrame;
    default: return kClear;
  }
}

// The hand points right with its tip on rows 7 and 8, which the menus place
// on the middle of an item's letters: a small pointer, four columns wide
// (6 to 9), so that at the far end of its wobble it stops short of the
// item's first letter, and on the options screen, whose values stand 15
// pixels apart, it stays clear of the value left of the chosen one.
// clang-format off
constexpr std::initializer_list<const char*> kHand = {
    "................",
    "................",
    "................",
    "................",
    "......o.........",
    "......oo........",
    "......ooo.......",
    "......oooo......",
    "......oooo......",
    "......ooo.......",
    "......oo........",
    "......o.........",
    "................",
    "................",
    "................",
    "................",
};
// The cursor's top-left corner; the cursor flips it for the other three.
constexpr std::initializer_list<const char*> kCursorCorner = {
    "======..",
    "=++++=..",
    "=+====..",
    "=+=.....",
    "=+=.....",
    "===.....",
    "........",
    "........",
};
// The markers' arrow (the forecast's weapon triangle, rising and falling
// figures): it points up; the falling marker shows it upside down.
constexpr std::initializer_list<const char*> kMarkerArrow = {
    "...==...",
    "..=++=..",
    ".=++++=.",
    "=++++++=",
    "===++===",
    "..=++=..",
    "..=++=..",
    "..====..",
};
// The top-left corner of the frame round the camera's view on the minimap,
// which flips it for the other three.
constexpr std::initializer_list<const char*> kMinimapFrameCorner = {
    "~~~~~~..",
    "~.......",
    "~.......",
    "~.......",
    "~.......",
    "~.......",
    "........",
    "........",
};
// clang-format on

// Puts `rows` with its top-left pixel on sprite tile `objTile` of the sheet.
void Draw(std::vector<uint8_t>& sheet, int objTile, std::initializer_list<const char*> rows) {
  const int left = objTile % kObjTilesWide * 8;
  const int top = objTile / kObjTilesWide * 8;
  int y = top;
  for (const char* row : rows) {
    for (int dx = 0; row[dx]; ++dx) {
      const int x = left + dx;
      const size_t at = 32u * static_cast<size_t>(y / 8 * kSheetTilesWide + x / 8) +
                        4u * static_cast<size_t>(y % 8) + static_cast<size_t>(x % 8 / 2);
      const uint8_t color = ColorOf(row[dx]);
      sheet[at] = static_cast<uint8_t>(x & 1 ? (sheet[at] & 0x0F) | color << 4 : (sheet[at] & 0xF0) | color);
    }
    ++y;
  }
}

std::vector<uint8_t> PaletteBytes(std::initializer_list<uint16_t> colors) {
  std::vector<uint8_t> bytes(kPaletteBytes, 0);
  size_t i = 0;
  for (const uint16_t c : colors) {
    bytes[i++] = static_cast<uint8_t>(c);
    bytes[i++] = static_cast<uint8_t>(c >> 8);
  }
  return bytes;
}

// Each language gets its own copy: the start-up search must not take a row
// of equal addresses for one of the tables it looks for.
void PutPerLanguage(RomBuilder& rom, uint32_t table, const std::vector<uint8_t>& compressed) {
  for (int language = 0; language < kLanguages; ++language)
    rom.Put32(table + 4u * static_cast<uint32_t>(language), rom.Add(compressed));
}

// A zero word and then addresses of compressed pictures no larger than a
// walking-graphics buffer read as a moving-unit sprite table to the
// program's start-up search, which then finds two and takes neither. A word
// before such a table that is no ROM address keeps the search from it.
void PutGuardBefore(RomBuilder& rom, uint32_t table) { rom.Put32(table - 4, 0xFFFFFFFF); }

// --- The phase banner ---------------------------------------------------------

// The band: three rows of 32 tiles, the army's name on its first two.
constexpr int kBandTilesWide = 32;
constexpr int kBandTileRows = 3;
// The band slides in from the left and rests 8 pixels to the right: the
// words' middle then stands in the screen's.
constexpr int kBandTextMiddle = 120 - 8;
// Its colours: the reader's ink and fill, and the wipe's shade.
constexpr uint8_t kWipeShade = 3;
// The wipe's tiles: nine 16 x 16 steps from clear to covered, each the
// left and right tiles of a pair on one row of 32 tiles and the pair below
// on the next.
constexpr int kWipeSteps = 9;
constexpr int kWipeRowTiles = 32;
constexpr int kWipeTiles = 2 * kWipeRowTiles;

struct Banner {
  uint32_t texts;  // the table of each language's text image
  uint32_t colors;
  const char* name;
  uint16_t band;
};
const Banner kBanners[] = {
    {kPhaseBannerTextTables[0], kPhaseBannerObjColors[0], "Player phase", Rgb(2, 4, 14)},
    {kPhaseBannerTextTables[1], kPhaseBannerObjColors[1], "Partner phase", Rgb(2, 12, 3)},
    {kPhaseBannerTextTables[2], kPhaseBannerObjColors[2], "Enemy phase", Rgb(14, 2, 2)},
};

std::vector<uint8_t> BandImage(const std::string& name) {
  std::vector<uint8_t> tiles(32u * kBandTilesWide * kBandTileRows, kReadableFillColor * 0x11);
  DrawReadableText(tiles, kBandTilesWide, kBandTextMiddle - ReadableTextWidth(name) / 2, 0, name,
                   kReadableInkColor);
  return tiles;
}

// Step s covers the left 2 s columns of its 16 x 16 pair.
std::vector<uint8_t> WipeTiles() {
  std::vector<uint8_t> tiles(32u * kWipeTiles, 0);
  for (int step = 0; step < kWipeSteps; ++step) {
    for (int half = 0; half < 2; ++half) {
      for (int column = 0; column < 2; ++column) {
        const size_t tile = static_cast<size_t>(2 * step + column + kWipeRowTiles * half);
        for (int y = 0; y < 8; ++y) {
          for (int x = 0; x < 8; ++x) {
            if (8 * column + x >= 2 * step) continue;
            uint8_t& byte = tiles[32 * tile + 4u * static_cast<size_t>(y) + static_cast<size_t>(x / 2)];
            byte = static_cast<uint8_t>(byte | kWipeShade << (4 * (x & 1)));
          }
        }
      }
    }
  }
  return tiles;
}

}  // namespace

void PutMapInterfaceSheet(RomBuilder& rom) {
  std::vector<uint8_t> sheet(32u * kSheetTilesWide * kSheetRows, 0);
  Draw(sheet, kHandTile, kHand);
  Draw(sheet, kCursorTile, kCursorCorner);
  Draw(sheet, kTrailCursorTile, kCursorCorner);
  Draw(sheet, kMarkerTile, kMarkerArrow);
  Draw(sheet, kMinimapFrameTile, kMinimapFrameCorner);
  PutPerLanguage(rom, kMapUiSheetsAddress, EncodeLz77(sheet));
  PutGuardBefore(rom, kMapUiSheetsAddress);
  const std::vector<uint8_t> colors = PaletteBytes({0, Rgb(2, 2, 4), kHandColor, kCursorColor, Rgb(8, 5, 0)});
  rom.PutBytes(kMapUiPalettesAddress, colors);
  rom.PutBytes(kMapUiPalettesAddress + kPaletteBytes, colors);
}

void PutArmyColors(RomBuilder& rom) {
  const uint16_t armies[] = {kPlayerUnitColor, kEnemyUnitColor, kPartnerUnitColor, kActedUnitColor};
  for (int palette = 0; palette < 4; ++palette) {
    for (int i = 0; i < kColorsPerPalette; ++i) {
      rom.Put16(kMapSpritePalettesRom + static_cast<uint32_t>(kPaletteBytes * palette + 2 * i),
                i == 0 ? 0 : armies[palette]);
    }
  }
}

void PutPhaseBanners(RomBuilder& rom) {
  rom.PutBytes(kWipeBandTilesRom, EncodeLz77(WipeTiles()));
  // The three tables lie one after another, the player's first.
  PutGuardBefore(rom, kPhaseBannerTextTables[0]);
  static_assert(kPhaseBannerTextTables[2] == kPhaseBannerTextTables[0] + 4 * kLanguages);
  static_assert(kPhaseBannerTextTables[1] == kPhaseBannerTextTables[2] + 4 * kLanguages);
  for (const Banner& banner : kBanners) {
    PutPerLanguage(rom, banner.texts, EncodeLz77(BandImage(banner.name)));
    // The ink in white, the wipe's shade dark, the band in the army's colour.
    rom.PutBytes(banner.colors, PaletteBytes({0, 0, Rgb(31, 31, 31), Rgb(1, 1, 4), banner.band}));
  }
}

void PutHpDigits(RomBuilder& rom) {
  constexpr int kDigits = 10;
  std::vector<uint8_t> tiles(32u * kDigits, 0);
  // Each digit on a one-tile strip of its own, its letters' top row on the
  // tile's first: a text line's rows 6 to 12 fall on rows 0 to 6.
  for (int digit = 0; digit < kDigits; ++digit) {
    std::vector<uint8_t> strip(2 * 32u, 0);
    DrawReadableText(strip, 1, 1, -6, std::string(1, static_cast<char>('0' + digit)), kReadableInkColor);
    std::copy(strip.begin(), strip.begin() + 32, tiles.begin() + 32 * digit);
  }
  rom.PutBytes(kHpDigitGraphics, EncodeLz77(tiles));

  // The gauge, 21 tiles from background tile 0x140: the left end filled
  // 0 to 5 columns, the middle 0 to 7 and (tile 14) all 8, the right end 0
  // to 5; filled columns light, the rest dark, in the skin's colours.
  constexpr int kFirstWindowTile = 0x100;
  constexpr int kGaugeTile = 0x140 - kFirstWindowTile;
  constexpr int kWindowTiles = 0x80;
  constexpr uint8_t kGaugeEmpty = 13;
  constexpr uint8_t kGaugeFull = 7;
  constexpr int kHpLabelTile = 0x120;
  constexpr int kHpSeparatorTile = 0x13E;
  std::vector<uint8_t> window(32u * kWindowTiles, 0);
  auto gauge = [&](int tile, int from, int to, int filled) {
    for (int y = 2; y < 6; ++y) {
      for (int x = from; x < to; ++x) {
        const uint8_t color = x - from < filled ? kGaugeFull : kGaugeEmpty;
        uint8_t& byte = window[32u * static_cast<size_t>(kGaugeTile + tile) + 4u * static_cast<size_t>(y) +
                               static_cast<size_t>(x / 2)];
        byte = static_cast<uint8_t>(byte | color << (4 * (x & 1)));
      }
    }
  };
  for (int n = 0; n <= 5; ++n) gauge(n, 3, 8, n);
  for (int n = 0; n <= 8; ++n) gauge(6 + n, 0, 8, n);
  for (int n = 0; n <= 5; ++n) gauge(15 + n, 0, 5, n);
  // The HP label (tiles 0x120 and 0x121) and the separator between the HP
  // and its maximum (0x13E), on the row the HP digits stand on, in the
  // labels' palette 2, whose colour 2 is the text's plain ink.
  auto label = [&](int tile, int tiles, int x, const std::string& text) {
    std::vector<uint8_t> strip(2 * 32u * static_cast<size_t>(tiles), 0);
    DrawReadableText(strip, tiles, x, -6, text, kReadableInkColor);
    std::copy(strip.begin(), strip.begin() + 32 * tiles, window.begin() + 32 * (tile - kFirstWindowTile));
  };
  label(kHpLabelTile, 2, 0, "HP");
  label(kHpSeparatorTile, 1, 2, "/");
  // The terrain window's labels, "Def" over "Avo" (three tiles each from the
  // first window tile), and its bonus digits 0 to 9 (tiles 0x128-0x131).
  constexpr int kTerrainLabelTile = 0x100;
  constexpr int kTerrainDigitTile = 0x128;
  label(kTerrainLabelTile, 3, 1, "Def");
  label(kTerrainLabelTile + 3, 3, 1, "Avo");
  for (int digit = 0; digit < kDigits; ++digit)
    label(kTerrainDigitTile + digit, 1, 1, std::string(1, static_cast<char>('0' + digit)));
  PutPerLanguage(rom, kWindowGraphicsTable, EncodeLz77(window));
  PutGuardBefore(rom, kWindowGraphicsTable);
}

namespace {

// The frame as a plain tile block (rows from the bottom up).
std::vector<uint8_t> SkinFrameBlock(int columns, int rows) {
  return choice_screens_rom::TileBlockBytes(columns, rows, SkinFrameEntries(columns, rows));
}

}  // namespace

std::vector<uint16_t> SkinFrameEntries(int columns, int rows) {
  std::vector<uint16_t> map(32u * 32u, 0);
  PaintMenuFrame(map.data(), 0, 0, columns, rows, -0x1000, 0);
  std::vector<uint16_t> entries;
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < columns; ++column)
      entries.push_back(map[static_cast<size_t>(32 * row + column)]);
  return entries;
}

void PutSideWindowFrames(RomBuilder& rom) {
  // The unit window (13 x 6) in its army's palette 3, the goal window of
  // one line (12 x 4: its text on rows 1 and 2) and of two (12 x 5) in the
  // skin's palette.
  constexpr uint32_t kUnitFrame = 0x08ADBE04;
  constexpr uint32_t kGoalFrameTwoLines = 0x08ADC03C;
  constexpr uint32_t kGoalFrameOneLine = 0x08ADC0C4;
  rom.PutBytes(kUnitFrame, SkinFrameBlock(13, 6));
  // The target windows' name tab, 10 x 3: the window's top (its top edge)
  // and two rows of its body, which hold the unit's name and map sprite
  // and run on into the window under them (the window's frame leaves its
  // first row to the tab).
  std::vector<uint16_t> tab = {0x01, 0x03, 0x03, 0x03, 0x03, 0x03, 0x03, 0x03, 0x03, 0x05};
  for (int row = 1; row < 3; ++row)
    for (int column = 0; column < 10; ++column) tab.push_back(column == 0 ? 0x06 : column == 9 ? 0x0A : 0x09);
  rom.PutBytes(kNameTabBlock, choice_screens_rom::TileBlockBytes(10, 3, tab));
  rom.PutBytes(kGoalFrameTwoLines, SkinFrameBlock(12, 5));
  rom.PutBytes(kGoalFrameOneLine, SkinFrameBlock(12, 4));
  // Each army's window palette: the skin's frame colours (7 light, 13 dark)
  // around a body (1) in the army's colour, dark enough for white letters;
  // the light edge bluish, so that blended over the map it reads as no ink.
  constexpr uint32_t kArmyPalettes[] = {0x08ADBD0C, 0x08ADBD4C, 0x08ADBD2C};  // player, partner, enemy
  constexpr uint16_t kArmyBodies[] = {Rgb(3, 6, 16), Rgb(3, 11, 5), Rgb(14, 3, 4)};
  for (int army = 0; army < 3; ++army) {
    std::vector<uint8_t> colors(kPaletteBytes, 0);
    auto put = [&colors](int index, uint16_t colour) {
      colors[static_cast<size_t>(2 * index)] = static_cast<uint8_t>(colour);
      colors[static_cast<size_t>(2 * index + 1)] = static_cast<uint8_t>(colour >> 8);
    };
    put(1, kArmyBodies[army]);
    put(7, Rgb(20, 24, 31));
    put(13, Rgb(2, 2, 4));
    rom.PutBytes(kArmyPalettes[army], colors);
  }
}

namespace {

// One piece of the path arrow, 16 x 16: 1 the band, 2 its outline.
using ArrowPiece = std::array<std::array<uint8_t, 16>, 16>;

// The band, 6 pixels wide through the middle, out to the edges named
// (right, down, left, up), and a middle joining them.
enum : int { kToRight = 1, kToDown = 2, kToLeft = 4, kToUp = 8 };
ArrowPiece Band(int edges) {
  ArrowPiece piece{};
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const bool across = y >= 5 && y <= 10, along = x >= 5 && x <= 10;
      const bool middle = across && along;
      if (middle || (across && ((edges & kToRight && x > 10) || (edges & kToLeft && x < 5))) ||
          (along && ((edges & kToDown && y > 10) || (edges & kToUp && y < 5))))
        piece[static_cast<size_t>(y)][static_cast<size_t>(x)] = 1;
    }
  }
  return piece;
}

// A quarter turn clockwise: what points right points down.
ArrowPiece Turned(const ArrowPiece& piece) {
  ArrowPiece turned{};
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) turned[static_cast<size_t>(x)][static_cast<size_t>(15 - y)] = piece[y][x];
  return turned;
}

// The outline: every clear pixel beside the band, inside the piece (the
// band runs on into the next piece across an edge).
ArrowPiece Outlined(ArrowPiece piece) {
  ArrowPiece outlined = piece;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      if (piece[y][x]) continue;
      const bool beside = (x > 0 && piece[y][x - 1] == 1) || (x < 15 && piece[y][x + 1] == 1) ||
                          (y > 0 && piece[y - 1][x] == 1) || (y < 15 && piece[y + 1][x] == 1);
      if (beside) outlined[static_cast<size_t>(y)][static_cast<size_t>(x)] = 2;
    }
  }
  return outlined;
}

// The unit's end: the band out to the right from a round middle.
ArrowPiece StartRight() {
  ArrowPiece piece = Band(kToRight);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      if ((x - 7.5) * (x - 7.5) + (y - 7.5) * (y - 7.5) <= 4.5 * 4.5)
        piece[static_cast<size_t>(y)][static_cast<size_t>(x)] = 1;
  return piece;
}

// The destination's end: the band from the left, and a head pointing right.
ArrowPiece HeadRight() {
  ArrowPiece piece{};
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const bool band = x < 6 && y >= 5 && y <= 10;
      const bool head = x >= 6 && x <= 14 && std::abs(y - 7.5) <= (14 - x) * 6.5 / 8 + 0.5;
      if (band || head) piece[static_cast<size_t>(y)][static_cast<size_t>(x)] = 1;
    }
  }
  return piece;
}

ArrowPiece TurnedTimes(ArrowPiece piece, int quarters) {
  for (int n = 0; n < quarters; ++n) piece = Turned(piece);
  return piece;
}

}  // namespace

void PutPathArrow(RomBuilder& rom) {
  // The pieces by their first sprite tile (2D, 32 tiles a row), from 0x2F0:
  // the unit's end towards right, down, left, up; the corners joining right
  // and down, left and down, right and up, left and up; the heads pointing
  // right, down, left, up; two upright and two level straights.
  constexpr int kFirstTile = 0x2F0;
  constexpr int kTiles = 0x40;  // to the last piece's lower right tile
  const std::pair<int, ArrowPiece> pieces[] = {
      {0x2F0, StartRight()},
      {0x2F2, TurnedTimes(StartRight(), 1)},
      {0x2F4, TurnedTimes(StartRight(), 2)},
      {0x2F6, TurnedTimes(StartRight(), 3)},
      {0x2F8, Band(kToRight | kToDown)},
      {0x2FA, Band(kToLeft | kToDown)},
      {0x2FC, Band(kToRight | kToUp)},
      {0x2FE, Band(kToLeft | kToUp)},
      {0x300, HeadRight()},
      {0x302, TurnedTimes(HeadRight(), 1)},
      {0x304, TurnedTimes(HeadRight(), 2)},
      {0x306, TurnedTimes(HeadRight(), 3)},
      {0x308, Band(kToUp | kToDown)},
      {0x30A, Band(kToUp | kToDown)},
      {0x30C, Band(kToLeft | kToRight)},
      {0x30E, Band(kToLeft | kToRight)},
  };
  std::vector<uint8_t> tiles(32u * kTiles, 0);
  for (const auto& [first, band] : pieces) {
    const ArrowPiece piece = Outlined(band);
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        const int tile = first + (y / 8) * 32 + x / 8 - kFirstTile;
        uint8_t& byte = tiles[static_cast<size_t>(32 * tile + 4 * (y % 8) + x % 8 / 2)];
        byte =
            static_cast<uint8_t>(byte | piece[static_cast<size_t>(y)][static_cast<size_t>(x)] << 4 * (x % 2));
      }
    }
  }
  const std::vector<uint8_t> compressed = EncodeLz77(tiles);
  if (kArrowGraphicsRom + compressed.size() > kArrowPaletteRom) {
    std::fprintf(stderr, "map interface: the path arrow's pictures run into its colours\n");
    std::abort();
  }
  rom.PutBytes(kArrowGraphicsRom, compressed);
  // A light band in a dark outline, in no colour of the units, the cursor,
  // the ranges or the text.
  rom.PutBytes(kArrowPaletteRom, PaletteBytes({0, kPathArrowColor, Rgb(2, 3, 8)}));
}

namespace {

constexpr uint32_t kMinimapTileSet = 0x08AEC3A8;  // compressed
constexpr uint32_t kMinimapTerrainPalette = 0x08AEC780;
constexpr uint32_t kMinimapUnitPalette = 0x08AEC7A0;
constexpr int kMinimapPieces = 128;  // the classification's pieces stay below
constexpr int kMinimapPlainPiece = 1;
constexpr int kMinimapForestPiece = 8;
// The units' dots by army, as the minimap picks them (unit id >> 6: the
// player's piece 29, the partner's 31, the enemy's 30), and the colour each
// takes in the units' palette.
constexpr int kMinimapDots[][2] = {{29, 1}, {31, 2}, {30, 3}};
// The terrain's colours: plains, forests, anything else.
constexpr uint8_t kMinimapPlainInk = 1, kMinimapForestInk = 2, kMinimapOtherInk = 3;

}  // namespace

void PutMinimap(RomBuilder& rom) {
  std::vector<uint8_t> tiles(kMinimapPieces * 32, 0);
  const auto fill = [&](int piece, uint8_t ink, bool dot) {
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 4; x += 2) {
        // A dot leaves its corners clear.
        const bool cornerRow = y == 0 || y == 3;
        const uint8_t left = dot && cornerRow && x == 0 ? 0 : ink;
        const uint8_t right = dot && cornerRow && x == 2 ? 0 : ink;
        tiles[static_cast<size_t>(piece * 32 + y * 4 + x / 2)] = static_cast<uint8_t>(left | right << 4);
      }
    }
  };
  for (int piece = 1; piece < kMinimapPieces; ++piece) {
    const uint8_t ink = piece == kMinimapPlainPiece    ? kMinimapPlainInk
                        : piece == kMinimapForestPiece ? kMinimapForestInk
                                                       : kMinimapOtherInk;
    fill(piece, ink, false);
  }
  std::array<uint16_t, 16> units{};
  for (const auto& [piece, ink] : kMinimapDots) fill(piece, static_cast<uint8_t>(ink), true);
  units[1] = kPlayerUnitColor;
  units[2] = kPartnerUnitColor;
  units[3] = kEnemyUnitColor;
  rom.PutBytes(kMinimapTileSet, EncodeLz77(tiles));
  std::array<uint16_t, 16> terrain{};
  terrain[kMinimapPlainInk] = kMinimapPlainColor;
  terrain[kMinimapForestInk] = kMinimapForestColor;
  terrain[kMinimapOtherInk] = Rgb(14, 14, 14);
  for (int i = 0; i < 16; ++i) {
    rom.Put16(kMinimapTerrainPalette + 2u * static_cast<uint32_t>(i), terrain[static_cast<size_t>(i)]);
    rom.Put16(kMinimapUnitPalette + 2u * static_cast<uint32_t>(i), units[static_cast<size_t>(i)]);
  }
}

}  // namespace map_interface_rom
