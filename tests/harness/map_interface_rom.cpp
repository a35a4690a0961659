#include "tests/harness/map_interface_rom.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/display/palette.h"
#include "mapplay/windows/phase_display.h"
#include "mapplay/windows/side_windows.h"
#include "rules/mapview/map_camera.h"
#include "rules/mapview/map_sprites.h"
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

// Sprite palette 0: the hand's and the cursor's colours.
enum : uint8_t { kClear, kOutline, kHandFill, kCursorFill, kCursorEdge };

// A picture drawn in rows of characters: '.' clear, '#' outline, 'o' the
// hand, '+' the cursor, '=' the cursor's edge.
uint8_t ColorOf(char c) {
  switch (c) {
    case '#': return kOutline;
    case 'o': return kHandFill;
    case '+': return kCursorFill;
    case '=': return kCursorEdge;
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
  PutPerLanguage(rom, kWindowGraphicsTable, EncodeLz77(window));
  PutGuardBefore(rom, kWindowGraphicsTable);
}

}  // namespace map_interface_rom
