#include "tests/harness/prep_item_screens_rom.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <vector>

#include "engine/ui/decorations.h"
#include "screens/kit/item_tab_list.h"
#include "screens/prep_windows.h"
#include "screens/shop_helpers.h"
#include "tests/harness/attract_screen_rom.h"
#include "tests/harness/choice_screens_rom.h"
#include "tests/harness/encoders.h"

namespace prep_item_screens_rom {
namespace {

constexpr int kTileBytes = 32;
constexpr uint32_t kItemListFrameSecond = 0x08AE5114;
constexpr int kMapColumns = 30;
constexpr int kMapRows = 20;
// The screens add this base to every entry: the window tiles' palette and
// their first tile, where the screens load them.
constexpr uint16_t kStoredEntryBase = 0x4000 | 0x280;
// The last two: an edge band 4 pixels tall along the tile's top and along
// its bottom, clear elsewhere.
enum : uint16_t { kClearTile, kEdgeTile, kBodyTile, kDarkTile, kTopBandTile, kBottomBandTile };
constexpr int kBandRows = 4;

// The supply panel's strip: tiles and palette, two halves of 16 tiles.
constexpr uint32_t kPanelTiles = 0x08ADF408;
constexpr uint32_t kPanelTilesSecond = 0x08ADF5A0;
constexpr uint32_t kPanelPalette = 0x08ADF760;
constexpr int kPanelStripTiles = 16;
// The frame sprites: the box's pieces in the sheet's first 14 tiles; the
// Items panel's decoration (32 x 16) past them, tiles 16-19 and, a row of 32
// tiles further on, 48-51.
constexpr int kFrameSheetRowTiles = 32;
constexpr int kDecorationFirstTile = 16;
constexpr int kDecorationWidthTiles = 4;

std::vector<uint8_t> FilledTile(int color) {
  return std::vector<uint8_t>(kTileBytes, static_cast<uint8_t>(color | color << 4));
}

// A box piece: a band 2 pixels wide along the box's outer sides (a dark
// line inside it), the body colour elsewhere, so that words placed 4
// pixels in from the box's edge stand on the body, as the screens place
// them.
enum : uint8_t { kEdgeTop = 1, kEdgeBottom = 2, kEdgeLeft = 4, kEdgeRight = 8 };
std::vector<uint8_t> EdgeTile(uint8_t sides, int band, int dark, int body) {
  std::vector<uint8_t> tile(kTileBytes);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const int in = std::min({sides & kEdgeTop ? y : 8, sides & kEdgeBottom ? 7 - y : 8,
                               sides & kEdgeLeft ? x : 8, sides & kEdgeRight ? 7 - x : 8});
      const int color = in < 2 ? band : in == 2 ? dark : body;
      tile[static_cast<size_t>(y * 4 + x / 2)] |= static_cast<uint8_t>(color << (x % 2 ? 4 : 0));
    }
  }
  return tile;
}

// Diagonal stripes of two colours: a drawn tile, unlike any picture's.
std::vector<uint8_t> HatchTile(int stripe, int ground) {
  std::vector<uint8_t> tile(kTileBytes);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      tile[static_cast<size_t>(y * 4 + x / 2)] |=
          static_cast<uint8_t>(((x + y) % 4 == 0 ? stripe : ground) << (x % 2 ? 4 : 0));
  return tile;
}

void Append(std::vector<uint8_t>& bytes, const std::vector<uint8_t>& more) {
  bytes.insert(bytes.end(), more.begin(), more.end());
}

// A tile block of `rows` rows of the screen's width: an edge outline around
// the given columns and rows, clear elsewhere, so that the layers behind
// show through it. A thin frame draws its top and bottom edges as bands of
// 4 pixels at the outer side of their rows. Rows are stored bottom first.
std::vector<uint8_t> FrameBlock(int rows, int left, int top, int right, int bottom, bool thin = false) {
  std::vector<uint8_t> block = {kMapColumns - 1, static_cast<uint8_t>(rows - 1)};
  for (int stored = 0; stored < rows; ++stored) {
    const int row = rows - 1 - stored;
    for (int column = 0; column < kMapColumns; ++column) {
      uint16_t tile = kClearTile;
      const bool inside = column >= left && column <= right && row >= top && row <= bottom;
      if (inside && (column == left || column == right || row == top || row == bottom)) tile = kEdgeTile;
      if (thin && inside && column != left && column != right && row == top) tile = kTopBandTile;
      if (thin && inside && column != left && column != right && row == bottom) tile = kBottomBandTile;
      const uint16_t entry = static_cast<uint16_t>(kStoredEntryBase + tile);
      block.push_back(static_cast<uint8_t>(entry));
      block.push_back(static_cast<uint8_t>(entry >> 8));
    }
  }
  return EncodeLz77(block);
}

// The ROM keeps these pictures close together: each must end before the
// next one's address.
void PutBefore(RomBuilder& rom, uint32_t address, uint32_t next, const std::vector<uint8_t>& stream) {
  if (address + stream.size() > next) {
    std::fprintf(stderr, "prep item screens: the picture at 0x%08X runs into 0x%08X\n", address, next);
    std::abort();
  }
  rom.PutBytes(address, stream);
}

}  // namespace

void PutPrepItemScreenPictures(RomBuilder& rom) {
  std::vector<uint8_t> window;
  for (const int color : {0, kEdgeColor, kBodyColor, kDarkColor}) Append(window, FilledTile(color));
  for (const bool top : {true, false}) {
    std::vector<uint8_t> band(kTileBytes, 0);
    const size_t first = top ? 0 : 4 * static_cast<size_t>(8 - kBandRows);
    std::fill_n(band.begin() + static_cast<std::ptrdiff_t>(first), 4 * kBandRows,
                static_cast<uint8_t>(kEdgeColor | kEdgeColor << 4));
    Append(window, band);
  }
  PutBefore(rom, kPrepWindowTiles, kPrepWindowTiles + 0x200, EncodeLz77(window));

  // Box pieces 0-13: corners and edges with their band in the edge colour,
  // the fill (5) the body colour. The sheet's other tiles hold a hatch of
  // the body and dark colours, so that a sprite reading them shows, and so
  // that the sheet, with the full road's marks on its placeholders, packs
  // within its room (a mark of its own on each of 35 blank or one-colour
  // tiles would not). The Items panel's decoration (tiles 16-19 and 48-51)
  // shows the hatch too: a striped strip over the panel's corner. A plaque
  // framed as the boxes are read as a window that had lost its words.
  const std::vector<uint8_t> hatch = HatchTile(kBodyColor, kDarkColor);
  std::vector<uint8_t> frames;
  for (int tile = 0; tile < kFrameSheetRowTiles + kDecorationFirstTile + kDecorationWidthTiles; ++tile) {
    uint8_t sides = 0;
    switch (tile) {
      case 0: sides = kEdgeTop | kEdgeLeft; break;
      case 1: sides = kEdgeTop; break;
      case 3: sides = kEdgeTop | kEdgeRight; break;
      case 4: sides = kEdgeLeft; break;
      case 9: sides = kEdgeRight; break;
      case 10: sides = kEdgeBottom | kEdgeLeft; break;
      case 11: sides = kEdgeBottom; break;
      case 13: sides = kEdgeBottom | kEdgeRight; break;
      default: break;
    }
    if (sides != 0)
      Append(frames, EdgeTile(sides, kEdgeColor, kDarkColor, kBodyColor));
    else
      Append(frames, tile == 5 ? FilledTile(kBodyColor) : hatch);
  }
  PutBefore(rom, kPrepFrameSpriteTiles, kPrepWindowTiles, EncodeLz77(frames));

  // The panels' rows and faces stand from line 76 (background 0 is drawn 4
  // lines lower from line 72) to line 155: the panel frame's top and bottom
  // edges are thin, on lines 72-75 and 156-159.
  PutBefore(rom, kItemsPanelFrame, kItemsGridFrame, FrameBlock(kMapRows, 0, 9, 29, 19, true));
  PutBefore(rom, kItemsGridFrame, kItemListFrame, FrameBlock(9, 0, 0, 29, 8));
  PutBefore(rom, kItemListFrame, kItemListFrameSecond, FrameBlock(kMapRows, 15, 4, 29, 19));

  std::vector<uint8_t> strip;
  for (int tile = 0; tile < kPanelStripTiles; ++tile) Append(strip, FilledTile(1 + tile % 2));
  PutBefore(rom, kPanelTiles, kPanelTilesSecond, EncodeLz77(strip));
  PutBefore(rom, kPanelTilesSecond, kPanelPalette, EncodeLz77(strip));
  std::vector<uint8_t> colors(32, 0);
  for (int i = 1; i < 16; ++i) {
    const uint16_t c = static_cast<uint16_t>(i * 2 | (31 - i) << 10);
    colors[2 * i] = static_cast<uint8_t>(c);
    colors[2 * i + 1] = static_cast<uint8_t>(c >> 8);
  }
  rom.PutBytes(kPanelPalette, colors);
}

void PutShopSprites(RomBuilder& rom) {
  constexpr uint8_t kLabelLine = kDarkColor;
  std::vector<uint8_t> label(12 * kTileBytes, 0);
  for (int tile = 0; tile < 6; ++tile)
    for (int x = 0; x < 4; ++x)
      label[static_cast<size_t>(tile * kTileBytes + x)] = kLabelLine << 4 | kLabelLine;
  rom.PutBytes(kGoldLabelTiles, EncodeLz77(label));

  // The menu sprite sheet: one row of six frames of the 16 x 8 arrow (the
  // stacked scroll arrows run all six, the blinking arrows the first five),
  // the arrow bobbing down, then again a row shorter, so that each frame
  // reads apart.
  constexpr int kArrowFrames = 6;
  std::vector<uint8_t> arrows(2 * kArrowFrames * kTileBytes, 0);
  for (int frame = 0; frame < kArrowFrames; ++frame) {
    const int bob = frame % 3;
    const int rows = 6 - frame / 3;
    for (int y = bob; y < bob + rows; ++y) {
      const int row = y - bob;
      for (int x = 0; x < 16; ++x) {
        if (x < 7 - row || x > 8 + row) continue;
        const int tile = 2 * frame + x / 8;
        uint8_t& pair = arrows[static_cast<size_t>(tile * kTileBytes + y * 4 + x % 8 / 2)];
        pair = static_cast<uint8_t>(pair | 1 << (x % 2 ? 4 : 0));
      }
    }
  }
  rom.PutBytes(kMenuSpriteSheet, EncodeLz77(arrows));
  constexpr uint16_t kArrowColor = 4 | 20 << 5 | 8 << 10;  // no colour of the font
  rom.Put16(kMenuSpritePalette + 2, kArrowColor);
}

void PutLabelledTabs(RomBuilder& rom, const char* const (&letters)[9], uint16_t ink) {
  constexpr int kStripColumns = 15;
  constexpr int kTabWidth = 12;
  constexpr int kLetterInk = 3;
  constexpr int kFirstHalfBytes = kPanelStripTiles * kTileBytes;
  // The chosen tab's box is a 16 x 16 sprite over the strip's two tile rows
  // from the strip's top (x 4 + 12 x tab in the strip): its frame, 13 pixels
  // wide and 11 high from the sprite's fifth row, stands round the tab's
  // letter with a blank pixel or more on each side, so that no letter loses
  // a row or a column under it. The letters stand in the strip's middle,
  // below the line of the convoy's ticker, whose words end before the
  // strip: its letters' rows end where the box's top begins. The strip's
  // lower tile row stands in front of the lists' frame.
  constexpr int kFirstBoxX = 4;
  constexpr int kBoxY = 4, kBoxWidth = 13, kBoxHeight = 11;
  constexpr int kLetterX = 3, kLetterY = kBoxY + 2;
  choice_screens_rom::TileSheet strip(kStripColumns, 2);
  for (int tab = 0; tab < 9; ++tab)
    strip.Word(kFirstBoxX + kTabWidth * tab + kLetterX, kLetterY, letters[tab], kLetterInk);
  const std::vector<uint8_t>& bytes = strip.Bytes();
  PutBefore(rom, kPanelTiles, kPanelTilesSecond,
            EncodeLz77(std::vector<uint8_t>(bytes.begin(), bytes.begin() + kFirstHalfBytes)));
  PutBefore(rom, kPanelTilesSecond, kPanelPalette,
            EncodeLz77(std::vector<uint8_t>(bytes.begin() + kFirstHalfBytes, bytes.end())));
  rom.Put16(kPanelPalette + 2 * kLetterInk, ink);

  // The box, from the sheet's first tile (sprite rows of 32 tiles).
  constexpr uint32_t kTabMarkerTiles = 0x08ADF030;
  constexpr int kMarkerColor = 13;
  choice_screens_rom::TileSheet marker(32, 2);
  marker.Box(0, kBoxY, kBoxWidth, kBoxHeight, kMarkerColor, 0);
  rom.PutBytes(kTabMarkerTiles, EncodeLz77(marker.Bytes()));
  // The box pulses through magentas, a hue no text's ink has: in a yellow
  // of the highlighted text's it would read as part of the letter it frames.
  for (int step = 0; step < 16; ++step) {
    const int level = step < 8 ? step : 15 - step;
    rom.Put16(kItemTabMarkerRamp + 2u * static_cast<uint32_t>(step), Rgb(31, 6 + level, 16 + 2 * level));
  }
}

std::vector<SheetPicture> TabStripPictures() { return {{0, kPanelStripTiles, 1}}; }

void PutItemTabArrows(RomBuilder& rom) {
  constexpr uint32_t kArrowsEnd = 0x08AE5D08;  // the next picture's
  constexpr int kFrames = 6;
  constexpr int kOutline = 2, kFill = 3;  // the interface sprite palette's dark and gold
  // The point's column in each frame: the arrow leans out a pixel and back.
  // Its outline keeps off the tile's right column, so that the mirrored
  // second arrow, at the strip's right end, stands a pixel clear of the
  // last tab's box.
  constexpr int kPointX[kFrames] = {2, 2, 1, 1, 1, 2};
  constexpr int kHalfRows = 8;
  choice_screens_rom::TileSheet sheet(2 * kFrames, 1);
  for (int frame = 0; frame < kFrames; ++frame) {
    // A triangle from its point to a base 8 rows high three columns on.
    const auto inside = [&](int x, int y) {
      const int k = x - kPointX[frame];
      return k >= 0 && k <= 3 && y >= 7 - k && y <= 8 + k;
    };
    for (int y = 0; y < 2 * kHalfRows; ++y)
      for (int x = 0; x < 8; ++x) {
        const bool edge =
            !inside(x, y) && (inside(x - 1, y) || inside(x + 1, y) || inside(x, y - 1) || inside(x, y + 1));
        const int colour = inside(x, y) ? kFill : edge ? kOutline : 0;
        if (colour == 0) continue;
        const int tile = y < kHalfRows ? frame : kFrames + frame;
        sheet.Pixel(8 * tile + x, y % kHalfRows, colour);
      }
  }
  PutBefore(rom, kSmallArrowTiles, kArrowsEnd, EncodeLz77(sheet.Bytes()));
}

void PutWindowColourRamps(RomBuilder& rom) {
  for (int color = 0; color < kWindowColorCount; ++color) {
    for (int i = 0; i < 16; ++i) {
      const uint16_t rgb = static_cast<uint16_t>(2 * i | (color * 8) << 5 | (31 - i) << 10);
      rom.Put16(kWindowColorPalettes[color] + 2u * static_cast<uint32_t>(i), i == 0 ? 0 : rgb);
    }
  }
}

}  // namespace prep_item_screens_rom
