#include "tests/harness/status_screens_rom.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "rules/chapter_data.h"
#include "rules/supports.h"
#include "rules/unit_table.h"
#include "tests/harness/attract_screen_rom.h"
#include "tests/harness/choice_screens_rom.h"
#include "tests/harness/encoders.h"
#include "tests/harness/menu_texts.h"
#include "tests/harness/readable_font.h"

namespace status_screens_rom {
namespace {

using choice_screens_rom::CompressedTileBlock;
using choice_screens_rom::TileSheet;

constexpr int kNameTexts = 0xC40;         // character n's name is this text plus n
constexpr int kDescriptionTexts = 0xC44;  // and its description this plus n
constexpr int kClassNameText = 0xC48;
constexpr int kGoalText = 0xC49;

constexpr int kWordTop = 6;  // the capitals' top row in a 16-row text line

// The chapter status: its panels' picture (BG2, shown 36 pixels down, its
// tiles up to BG0's map), the marker's blank tiles, and the unit panel's
// dashes and separator.
constexpr uint32_t kChapterStatusFrameTiles = 0x08B0B408;
constexpr int kChapterStatusFrameFirstTile = 0x5800 / 32;  // BG2's tiles start at video RAM's
constexpr uint32_t kChapterStatusFrameMap = 0x08B0B2E0;
constexpr int kChapterStatusFrameShift = 36;
constexpr uint32_t kChapterStatusCardColours = 0x08B0B70C;  // the title card's second palette
constexpr uint32_t kChapterStatusMarkerTiles = 0x08B0A658;
constexpr uint32_t kChapterStatusLabelSheets = 0x08A910A0;  // per language
constexpr int kDashText = 1303;
constexpr int kNoneText = 1304;  // no status, no unit carried
constexpr int kSeparatorText = 1307;

// The picture is drawn in the window skin's colours (the screen loads the
// first window colour's palette into bank 2): panels of the skin's body in
// a light line, the title card's plate dark in the highlight's colour, the
// words in the light line's colour.
constexpr int kFramePaletteBank = 2;
constexpr int kSkinBodyInk = 1;
constexpr int kSkinLightInk = 7;
constexpr int kSkinBarInk = 10;
constexpr int kSkinDarkInk = 13;

// A panel: rectangles in screen pixels, [x0, x1) x [y0, y1), taken
// together; its outline is drawn where it meets anything else.
struct FrameRect {
  int x0, y0, x1, y1;
};
struct FramePanel {
  std::vector<FrameRect> rects;
  int fill, line;
};
// The layout is the road's own: the program places the figures, the unit's
// panel and the title card, and the panels go around them. On the left the
// chapter (the gold on top, the goal under it, narrower, clear of the
// unit's sprite, and the turn's line under the goal, left of the level's
// label), and under it the armies' counts with the play time, reaching a
// space past the enemies' two digits.
// The top panel's edge and the unit's panel beside it share one column of
// tiles, as the picture's 64 tiles require. On the right the shown
// unit: its name on top, right of the gold, its map sprite and face down the
// left, its level and HP along the bottom (their labels reach further left
// than the face, hence the step) and the A hint in the corner. The title
// card has a plate of its own set into that panel, so that its first line
// reads apart from the name above it.
const FramePanel kChapterStatusPanels[] = {
    {{{0, 42, 177, 62}, {0, 62, 110, 100}, {0, 100, 100, 126}}, kSkinBodyInk, kSkinLightInk},
    {{{0, 127, 121, 160}}, kSkinBodyInk, kSkinLightInk},
    {{{179, 42, 240, 62}, {114, 62, 240, 106}, {102, 106, 240, 126}, {123, 126, 240, 160}},
     kSkinBodyInk,
     kSkinLightInk},
    {{{152, 60, 228, 108}}, kSkinDarkInk, kSkinBarInk},
};

// The words' places: the top of the text line whose figures they label and
// the pixel the word starts at; a word with little room before its figure
// in the font's narrow label letters.
struct FrameWord {
  const char* word;
  int screenY;
  int x;
  bool narrow;
};
constexpr FrameWord kChapterStatusWords[] = {
    // The gold's help hand points at x 14, its box to x 19 as it wobbles:
    // the word starts right of it and ends a space (6 pixels) or more
    // before its figure's ink. The turn's line lies under the goal, its
    // word right of the counts' hand (box to x 21), its own hand mirrored
    // right of its third digit.
    {"Gold", 44, 20, false},   // six digits of gold from pixel 50, the icon's ink to 105
    {"Turn", 108, 26, false},  // the turn's number starts at pixel 58, three digits' ink to 79
    // In line with the counts' label above, a space clear of the panel's
    // edge: three digits of hours from pixel 26 leave it 16 pixels, its
    // ink to 18.
    {"Time", 140, 4, true},
};

std::string DrawnWord(const FrameWord& w) {
  return w.narrow ? ReadableLabelWord(w.word) : std::string(w.word);
}
constexpr int kFrameColumns = 30;
constexpr int kFrameRows = 16;                       // down to the screen's bottom edge
constexpr int kFrameTiles = (0x6000 - 0x5800) / 32;  // up to BG0's map

// A unit's status screen: the backdrop (BG3, tiles added from 0xC180) and
// the panel behind the page (BG1 from column 12, tiles added from 0x1220).
constexpr uint32_t kStatusBackdropTiles = 0x08A94924;
constexpr uint32_t kStatusBackdropPalettes = 0x08A97A1C;
constexpr uint32_t kStatusBackdropMap = 0x08A974CC;
constexpr int kStatusBackdropTileCount = 320;  // a full-size backdrop's
constexpr int kStatusBackdropTilesPerRow = 32;
constexpr uint32_t kStatusPanelTiles = 0x08A97A9C;
constexpr uint32_t kStatusPanelPalette = 0x08A988D8;
constexpr uint32_t kStatusPanelMap = 0x08A987B8;
constexpr int kStatusPageColumns = 18;
constexpr int kStatusPageFirstRow = 2;
constexpr int kScreenRows = 20;
constexpr int kScreenColumns = 30;

// The unit status screen's page graphics (sprite tile 0x240 on, 32 tiles a
// row): the three page titles, each 64 x 16 from row 0; the arrow's six
// frames, 8 x 16 each two columns apart, from row 2; the digits and the
// separator likewise from row 4; the rescue marker and the fixed sprite
// from row 6. All in the colour the title's cycle drives.
constexpr uint32_t kStatusPageGraphicsTable = 0x08A8EDC8;  // per language
constexpr uint32_t kStatusTitleTable = 0x08A8EC94;         // per language 3 x {list, x, y}
constexpr uint32_t kStatusTitleTileBases = 0x08A8ED32;
constexpr uint32_t kStatusTitleColors = 0x08A93870;  // per page 16 colours
constexpr int kLanguages = 5;
constexpr int kPageInk = 14;
constexpr int kSheetTilesPerRow = 32;
constexpr const char* kPageTitles[] = {"Stats", "Items", "Ranks"};
constexpr int kTitleTiles = 8;
constexpr int kTitleX = 128;
constexpr int kTitleY = 2;
constexpr int kArrowRow = 2, kDigitRow = 4, kMarkRow = 6;
constexpr int kArrowFrames = 6;

// The unit status page's labels the road's texts lack. Each stands in a
// line three columns wide: Mov and Con end before the gauge that starts two
// columns on, Tow before the carried unit's name 24 pixels on.
constexpr std::pair<int, const char*> kStatusLabels[] = {
    {1240, "Mov"},
    {1243, "Tow"},  // the unit it carries
    // Of the equipped weapon. The weapon's help box heads its range with it
    // too, its value 20 pixels on: a word that ends before.
    {1250, "Rng"},
};
// The statuses' names, from x 22 of their line to the turns left at its
// last column: 34 pixels, five letters.
constexpr std::pair<int, const char*> kStatusNames[] = {
    {1270, "Venom"},  // poison
    {1271, "Sleep"},
    {1272, "Mute"},  // silence
    {1273, "Rage"},  // berserk
};
// A weapon's range by its nearest and farthest reach (1284-1292), and any
// other, or none (1293).
constexpr std::pair<int, const char*> kRangeTexts[] = {
    {1284, "1"},   {1285, "1"},    {1286, "1-2"},  {1287, "1-3"}, {1288, "2"},
    {1289, "2-3"}, {1290, "3-10"}, {1291, "3-15"}, {1292, "All"}, {1293, "--"},
};

// The items page: the frame around its battle figures and the bar under
// the equipped weapon's row, drawn in the window skin's look (the page adds
// 0x3040 to its entries: tile 0x40 on of background 2's block, which holds
// the screen's picture from 0x8800, in the skin's palette B; the picture is
// the skin's tiles from its tile 0x40 on, so an entry names the skin tile
// it shows less 0x40), and the heading above the figures (BG0 tiles
// 0x60-0x6F in palette 7, from the language's table).
constexpr uint32_t kStatusPictureTiles = 0x08A91498;
constexpr uint32_t kItemsHeadingColours = 0x08A91AFC;
constexpr uint32_t kItemsFigureFrame = 0x08A91B1C;
constexpr uint32_t kItemsEquippedBar = 0x08A91B68;
constexpr uint32_t kItemsHeadingTable = 0x08A8EDDC;  // per language
constexpr int kItemsPageTileBase = 0x40;
constexpr int kItemsFrameColumns = 16;  // page columns 1-16
constexpr int kItemsFrameRows = 7;      // page rows 11-17
constexpr int kItemsBarColumns = 16;
constexpr int kItemsHeadingTiles = 8;  // 8 x 2 tiles
constexpr int kItemsHeadingInk = 3;
// The skin's second frame style: corners, edges and fill; the highlight bar.
// The fill is the skin's tile 9, below the picture's first tile, in the room
// where the statistics and ranks pages draw their gauges: the picture
// carries a copy of it after the skin's last tile, which the frame shows.
constexpr uint16_t kSkinFrame[] = {0x72, 0x73, 0x74, 0x75, 0x09, 0x76, 0x77, 0x78, 0x79};
constexpr uint16_t kSkinFill = 0x09;
constexpr uint16_t kSkinBar[] = {0x7A, 0x7B, 0x7C};

// Icons: 128 bytes each (four 4-bit tiles: top left, top right, bottom left,
// bottom right) and two palettes, the items' and the weapon kinds'.
constexpr uint32_t kIconGraphics = 0x087A39C0;
constexpr uint32_t kIconPalettes = 0x087AA9C0;
constexpr int kItemIcons = 112;        // icons 0-111 show items
constexpr int kWeaponKindIcon = 112;   // + kind
constexpr int kAffinityIcons = 7;      // after kAffinityIconBase, one per affinity
constexpr int kFirstRescueIcon = 129;  // the three rescue states' icons
constexpr int kRescueIcons = 3;
// The weapon kinds' names, two letters in their icon.
constexpr const char* kWeaponKindNames[] = {"Sw", "La", "Ax", "Bo", "St", "An", "Li", "Da"};
enum : uint8_t { kIconEdge = 1, kIconInk = 2, kIconFill = 3, kIconGem = 4 };

std::vector<uint8_t> PaletteBytes(const std::vector<uint16_t>& colours) {
  std::vector<uint8_t> bytes;
  for (const uint16_t c : colours) {
    bytes.push_back(static_cast<uint8_t>(c));
    bytes.push_back(static_cast<uint8_t>(c >> 8));
  }
  bytes.resize(32, 0);
  return bytes;
}

void PutNames(RulesRom& rom, int footClass) {
  RomBuilder& builder = rom.Builder();
  for (int n = 1; n <= static_cast<int>(std::size(kCharacterNames)); ++n) {
    rom.SetText(kNameTexts + n, kCharacterNames[n - 1]);
    builder.Put16(rules_rom::kCharacterSheets + sizeof(CharacterSheet) * (n - 1),
                  static_cast<uint16_t>(kNameTexts + n));
    // What R shows on a character where the game describes one (the
    // support viewer's list, the status page's name).
    rom.SetText(kDescriptionTexts + n, kCharacterDescriptions[n - 1]);
    builder.Put16(rules_rom::kCharacterSheets + sizeof(CharacterSheet) * (n - 1) +
                      offsetof(CharacterSheet, descriptionTextId),
                  static_cast<uint16_t>(kDescriptionTexts + n));
  }
  rom.SetText(kClassNameText, kClassName);
  builder.Put16(rules_rom::kClassSheets + sizeof(ClassSheet) * (footClass - 1), kClassNameText);
}

// Writes `bytes` at `address`, which must end before `next`.
void PutBefore(RomBuilder& rom, uint32_t address, uint32_t next, const std::vector<uint8_t>& bytes) {
  if (address + bytes.size() > next) {
    std::fprintf(stderr, "status screens: the data at 0x%08X runs into 0x%08X\n", address, next);
    std::abort();
  }
  rom.PutBytes(address, bytes);
}

}  // namespace

// The selection marker: a 64 x 32 sprite of four rows of eight tiles, 32
// tiles a row apart, an outline in colour 14, the colour the screen pulses.
constexpr int kMarkerColumns = 8, kMarkerRows = 4;

constexpr int kMarkerInk = 14;

static void PutMarkerSheet(RomBuilder& rom, TileSheet& marker) {
  std::vector<uint8_t>& bytes = marker.Bytes();
  bytes.resize(3 * 0x400 + 8 * 32);
  rom.PutBytes(kChapterStatusMarkerTiles, EncodeLz77(bytes));
}

void PutChapterStatusMarker(RomBuilder& rom) {
  TileSheet marker(32, kMarkerRows);
  marker.Box(0, 0, 8 * kMarkerColumns, 8 * kMarkerRows, kMarkerInk, 0);
  PutMarkerSheet(rom, marker);
}

// The marker stands at y 44, the top panel's words and figures from y 50
// (the goal's line crosses its bottom corners): each top corner is an arm
// of 6 pixels along the top and 4 down the side.
void PutChapterStatusMarkerCorners(RomBuilder& rom) {
  constexpr int kWidth = 8 * kMarkerColumns, kAlong = 6, kDown = 4;
  TileSheet marker(32, kMarkerRows);
  for (int n = 0; n < kAlong; ++n) {
    marker.Pixel(n, 0, kMarkerInk);
    marker.Pixel(kWidth - 1 - n, 0, kMarkerInk);
  }
  for (int n = 0; n < kDown; ++n) {
    marker.Pixel(0, n, kMarkerInk);
    marker.Pixel(kWidth - 1, n, kMarkerInk);
  }
  PutMarkerSheet(rom, marker);
}

std::vector<FrameWordPlace> ChapterStatusFrameWords() {
  std::vector<FrameWordPlace> places;
  for (const FrameWord& w : kChapterStatusWords)
    places.push_back({w.word, w.x, w.screenY + kWordTop, ReadableTextWidth(DrawnWord(w))});
  return places;
}

std::vector<SheetPicture> ChapterStatusMarkerPictures() { return {{0, kMarkerColumns, kMarkerRows}}; }

void PutChapterStatusFrame(RomBuilder& rom) {
  constexpr int kWidth = 8 * kFrameColumns, kHeight = 8 * kFrameRows;
  std::vector<int> owner(kWidth * kHeight, -1);
  for (size_t n = 0; n < std::size(kChapterStatusPanels); ++n)
    for (const FrameRect& r : kChapterStatusPanels[n].rects)
      for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x)
          owner[static_cast<size_t>((y - kChapterStatusFrameShift) * kWidth + x)] = static_cast<int>(n);
  auto ownerAt = [&](int x, int y) {
    const int row = y - kChapterStatusFrameShift;
    // Past the screen's edges nothing: the panels' outlines close there.
    if (x < 0 || x >= kWidth || row < 0 || y >= 8 * kScreenRows) return -2;
    return owner[static_cast<size_t>(row * kWidth + x)];
  };
  TileSheet canvas(kFrameColumns, kFrameRows);
  for (int row = 0; row < kHeight; ++row) {
    const int y = row + kChapterStatusFrameShift;
    for (int x = 0; x < kWidth; ++x) {
      const int n = ownerAt(x, y);
      if (n < 0) continue;
      bool edge = false;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) edge = edge || ownerAt(x + dx, y + dy) != n;
      const FramePanel& panel = kChapterStatusPanels[n];
      canvas.Pixel(x, row, edge ? panel.line : panel.fill);
    }
  }
  for (const FrameWord& w : kChapterStatusWords)
    canvas.Word(w.x, w.screenY - kChapterStatusFrameShift + kWordTop, DrawnWord(w), kSkinLightInk);

  // The canvas's tiles, each kept once.
  std::vector<uint8_t> sheet;
  std::vector<uint16_t> entries;
  for (int r = 0; r < kFrameRows; ++r) {
    for (int c = 0; c < kFrameColumns; ++c) {
      const auto first = canvas.Bytes().begin() + 32 * (r * kFrameColumns + c);
      const std::vector<uint8_t> tile(first, first + 32);
      size_t index = 0;
      while (index < sheet.size() / 32 &&
             !std::equal(tile.begin(), tile.end(), sheet.begin() + static_cast<std::ptrdiff_t>(32 * index)))
        ++index;
      if (index == sheet.size() / 32) sheet.insert(sheet.end(), tile.begin(), tile.end());
      entries.push_back(static_cast<uint16_t>(kFramePaletteBank << 12 |
                                              (kChapterStatusFrameFirstTile + static_cast<int>(index))));
    }
  }
  if (static_cast<int>(sheet.size() / 32) > kFrameTiles) {
    std::fprintf(stderr, "status screens: the chapter status picture takes %zu tiles\n", sheet.size() / 32);
    std::abort();
  }
  PutBefore(rom, kChapterStatusFrameTiles, kChapterStatusCardColours, EncodeLz77(sheet));
  PutBefore(rom, kChapterStatusFrameMap, kChapterStatusFrameTiles,
            CompressedTileBlock(kFrameColumns, kFrameRows, entries));
  // The road's selection marker stays blank: an outline at (0, 44) would
  // cross the panel's words the road's walks read.
  rom.PutBytes(kChapterStatusMarkerTiles, EncodeLz77(std::vector<uint8_t>(3 * 0x400 + 8 * 32, 0)));
}

namespace {

// The backdrop: a navy field with a lighter diagonal weave, at the size a
// full backdrop takes (320 tiles from 0x0600B000, each drawn on the screen
// somewhere); the panel behind the page: a lighter field in a one-pixel
// frame, the page's 18 columns wide from row 2 down.
void PutUnitStatusBackground(RomBuilder& rom) {
  // As many distinct tiles as a full-size backdrop has (each the weave with
  // its number in a row of lighter dots), so that whatever else the screen
  // loads where the backdrop lies shows as a load over a shown tile.
  TileSheet backdrop(kStatusBackdropTilesPerRow, kStatusBackdropTileCount / kStatusBackdropTilesPerRow);
  for (int tile = 0; tile < kStatusBackdropTileCount; ++tile) {
    const int left = tile % kStatusBackdropTilesPerRow * 8;
    const int top = tile / kStatusBackdropTilesPerRow * 8;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        const bool mark = y == 7 && (tile >> x & 1) != 0;
        backdrop.Pixel(left + x, top + y, (x + y) % 8 == 0 || mark ? 2 : 1);
      }
  }
  PutBefore(rom, kStatusBackdropTiles, kStatusBackdropMap, EncodeLz77(backdrop.Bytes()));
  rom.PutBytes(kStatusBackdropPalettes, PaletteBytes({0, Rgb(3, 4, 10), Rgb(5, 7, 15)}));
  std::vector<uint16_t> cells(kScreenColumns * kScreenRows);
  for (size_t cell = 0; cell < cells.size(); ++cell)
    cells[cell] = static_cast<uint16_t>(cell % kStatusBackdropTileCount);
  rom.PutBytes(kStatusBackdropMap, CompressedTileBlock(kScreenColumns, kScreenRows, cells));

  // Tiles: 0 empty, 1 the field, 2-5 the top, bottom, left and right edges,
  // 6-9 the corners top-left, top-right, bottom-left, bottom-right.
  enum {
    kEmpty,
    kField,
    kTop,
    kBottom,
    kLeft,
    kRight,
    kTopLeft,
    kTopRight,
    kBottomLeft,
    kBottomRight,
    kTiles
  };
  TileSheet panel(kTiles, 1);
  for (int t = kField; t < kTiles; ++t) {
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        const bool top = (t == kTop || t == kTopLeft || t == kTopRight) && y == 0;
        const bool bottom = (t == kBottom || t == kBottomLeft || t == kBottomRight) && y == 7;
        const bool left = (t == kLeft || t == kTopLeft || t == kBottomLeft) && x == 0;
        const bool right = (t == kRight || t == kTopRight || t == kBottomRight) && x == 7;
        panel.Pixel(8 * t + x, y, top || bottom || left || right ? 2 : 1);
      }
    }
  }
  rom.PutBytes(kStatusPanelTiles, EncodeLz77(panel.Bytes()));
  rom.PutBytes(kStatusPanelPalette, PaletteBytes({0, Rgb(6, 8, 17), Rgb(18, 20, 28)}));
  std::vector<uint16_t> rows;
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kStatusPageColumns; ++c) {
      const bool first = c == 0, last = c == kStatusPageColumns - 1;
      int tile = kEmpty;
      if (r == kStatusPageFirstRow)
        tile = first ? kTopLeft : last ? kTopRight : kTop;
      else if (r == kScreenRows - 1)
        tile = first ? kBottomLeft : last ? kBottomRight : kBottom;
      else if (r > kStatusPageFirstRow)
        tile = first ? kLeft : last ? kRight : kField;
      rows.push_back(static_cast<uint16_t>(tile));
    }
  }
  rom.PutBytes(kStatusPanelMap, CompressedTileBlock(kStatusPageColumns, kScreenRows, rows));
}

void PutUnitStatusPageGraphics(RomBuilder& rom) {
  TileSheet sheet(kSheetTilesPerRow, 8);
  for (int page = 0; page < 3; ++page) {
    sheet.Word(8 * kTitleTiles * page + 2, kWordTop - 4, kPageTitles[page], kPageInk);
    // Two 32 x 16 pieces side by side.
    const std::vector<uint8_t> list = {2, 0, 0x00, 0x40, 0x00, 0x80, 0, 0, 0x00, 0x40, 0x20, 0x80, 4, 0};
    const uint32_t at = rom.Add(list);
    for (int language = 0; language < kLanguages; ++language) {
      const uint32_t entry = kStatusTitleTable + 24u * language + 8u * page;
      rom.Put32(entry, at);
      rom.Put16(entry + 4, kTitleX);
      rom.Put16(entry + 6, kTitleY);
    }
    rom.Put16(kStatusTitleTileBases + 2u * page, static_cast<uint16_t>(kTitleTiles * page));
    for (int k = 0; k < 16; ++k) {
      const int level = 20 + (k < 8 ? k : 15 - k);
      rom.Put16(kStatusTitleColors + 32u * page + 2u * k, Rgb(31, level, level / 2));
    }
  }
  // The arrow: a left-pointing wedge that narrows and widens as it spins.
  for (int f = 0; f < kArrowFrames; ++f) {
    const int width = 1 + (f < 3 ? 3 - f : f - 2);
    for (int y = 2; y < 14; ++y) {
      const int reach = 6 - std::abs(y - 8);
      for (int x = 0; x < 8; ++x)
        if (x >= 7 - reach && x < 7 - reach + width + 1)
          sheet.Pixel(8 * 2 * f + x, 8 * kArrowRow + y, kPageInk);
    }
  }
  // The digits, the separator and the marker are shown 8 x 8, from the
  // upper tile of their pair: their ink stays in it.
  for (int d = 0; d <= 10; ++d)
    sheet.Word(8 * 2 * d + 1, 8 * kDigitRow, d == 10 ? "/" : std::to_string(d), kPageInk);
  // The marker: a ring. The two fixed sprites beside the title and the
  // unit's picture stay clear: the road has nothing to show there.
  for (int y = 0; y < 8; ++y)
    for (int x = 1; x < 7; ++x)
      if (y == 0 || y == 7 || x == 1 || x == 6) sheet.Pixel(x, 8 * kMarkRow + y, kPageInk);
  const uint32_t address = rom.Add(EncodeLz77(sheet.Bytes()));
  for (int language = 0; language < kLanguages; ++language)
    rom.Put32(kStatusPageGraphicsTable + 4u * language, address);
}

// A skin tile as an entry the items page adds its base to (16-bit sums).
uint16_t PageEntry(uint16_t skinTile) { return static_cast<uint16_t>(skinTile - kItemsPageTileBase); }

void PutItemsPagePictures(RomBuilder& rom) {
  const std::vector<uint8_t> skin = ReadableWindowSkinTiles();
  std::vector<uint8_t> picture(skin.begin() + 32 * kItemsPageTileBase, skin.end());
  const uint16_t fillTile = static_cast<uint16_t>(skin.size() / 32);
  picture.insert(picture.end(), skin.begin() + 32 * kSkinFill, skin.begin() + 32 * (kSkinFill + 1));
  PutBefore(rom, kStatusPictureTiles, kItemsHeadingColours, EncodeLz77(picture));
  std::vector<uint16_t> frame;
  for (int r = 0; r < kItemsFrameRows; ++r) {
    const int band = r == 0 ? 0 : r == kItemsFrameRows - 1 ? 2 : 1;
    for (int c = 0; c < kItemsFrameColumns; ++c) {
      const int place = c == 0 ? 0 : c == kItemsFrameColumns - 1 ? 2 : 1;
      const uint16_t tile = kSkinFrame[3 * band + place];
      frame.push_back(PageEntry(tile == kSkinFill ? fillTile : tile));
    }
  }
  PutBefore(rom, kItemsFigureFrame, kItemsEquippedBar,
            CompressedTileBlock(kItemsFrameColumns, kItemsFrameRows, frame));
  std::vector<uint16_t> bar(kItemsBarColumns, PageEntry(kSkinBar[1]));
  bar.front() = PageEntry(kSkinBar[0]);
  bar.back() = PageEntry(kSkinBar[2]);
  rom.PutBytes(kItemsEquippedBar, CompressedTileBlock(kItemsBarColumns, 1, bar));
  // The heading over the battle figures, in the labels' ink.
  PutBefore(rom, kItemsHeadingColours, kItemsFigureFrame, PaletteBytes({0, 0, 0, ReadableInkColors()[5]}));
  TileSheet heading(kItemsHeadingTiles, 2);
  heading.Word(4, kWordTop, "Combat", kItemsHeadingInk);
  // A copy for each language: a row of equal addresses right after the page
  // graphics' would read as a moving-unit sprite table to the program's
  // start-up search.
  for (int language = 0; language < kLanguages; ++language)
    rom.Put32(kItemsHeadingTable + 4u * language, rom.Add(EncodeLz77(heading.Bytes())));
}

// An icon: a framed square with `draw`'s pixels inside.
template <typename Draw>
std::vector<uint8_t> FramedIcon(Draw draw) {
  TileSheet square(4, 1);  // the four tiles side by side, in icon order
  auto pixel = [&square](int x, int y, int colour) {
    square.Pixel(8 * (y / 8 * 2 + x / 8) + x % 8, y % 8, colour);
  };
  for (int y = 1; y < 15; ++y)
    for (int x = 1; x < 15; ++x) {
      const bool edge = x == 1 || x == 14 || y == 1 || y == 14;
      if ((x == 1 || x == 14) && (y == 1 || y == 14)) continue;
      pixel(x, y, edge ? kIconEdge : kIconFill);
    }
  draw(pixel);
  return square.Bytes();
}

// An icon showing two letters in a framed square.
std::vector<uint8_t> LetteredIcon(const char* letters) {
  return FramedIcon([&](auto pixel) {
    TileSheet sheet(2, 2);
    sheet.Word(2, kWordTop, letters, kIconInk);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        const uint8_t byte =
            sheet.Bytes()[static_cast<size_t>(32 * (y / 8 * 2 + x / 8) + 4 * (y % 8) + x % 8 / 2)];
        if ((byte >> 4 * (x % 2)) & 0xF) pixel(x, y, kIconInk);
      }
  });
}

// Every item's icon a gem in a framed square; each weapon kind's its name's
// two letters in a framed square, which the ranks page puts beside its rank.
void PutIcons(RomBuilder& rom) {
  const std::vector<uint8_t> item = FramedIcon([](auto pixel) {
    for (int y = 4; y < 12; ++y)
      for (int x = 4; x < 12; ++x)
        if (std::abs(2 * x - 15) + std::abs(2 * y - 15) <= 8) pixel(x, y, kIconGem);
  });
  for (int n = 0; n < kItemIcons; ++n) rom.PutBytes(kIconGraphics + 128u * n, item);
  for (int kind = 0; kind < static_cast<int>(std::size(kWeaponKindNames)); ++kind)
    rom.PutBytes(kIconGraphics + 128u * static_cast<uint32_t>(kWeaponKindIcon + kind),
                 LetteredIcon(kWeaponKindNames[kind]));
  // The items' palette, then the weapon kinds': their names in the text's
  // plain ink, so that they read (the options screen's title takes the
  // same colour 2 of that palette).
  rom.PutBytes(kIconPalettes, PaletteBytes({0, Rgb(20, 16, 8), 0, Rgb(8, 6, 3), kItemIconGem}));
  rom.PutBytes(kIconPalettes + 32,
               PaletteBytes({0, Rgb(16, 18, 26), ReadableInkColors().front(), Rgb(5, 6, 14)}));
}

}  // namespace

void PutSymbolIcons(RomBuilder& rom) {
  for (int affinity = 1; affinity <= kAffinityIcons; ++affinity) {
    const char letters[] = {'a', static_cast<char>('0' + affinity), '\0'};
    rom.PutBytes(kIconGraphics + 128u * static_cast<uint32_t>(kAffinityIconBase + affinity),
                 LetteredIcon(letters));
  }
  for (int rescue = 0; rescue < kRescueIcons; ++rescue) {
    const char letters[] = {'r', static_cast<char>('1' + rescue), '\0'};
    rom.PutBytes(kIconGraphics + 128u * static_cast<uint32_t>(kFirstRescueIcon + rescue),
                 LetteredIcon(letters));
  }
}

void PutStatusTitleHues(RomBuilder& rom) {
  // Page 1 stays orange; page 2 turns green, page 3 blue, each with the
  // same rise and fall of its colour 14's cycle.
  for (uint32_t page = 1; page < 3; ++page) {
    for (uint32_t k = 0; k < 16; ++k) {
      const int level = 20 + static_cast<int>(k < 8 ? k : 15 - k);
      rom.Put16(kStatusTitleColors + 32u * page + 2u * k,
                page == 1 ? Rgb(level / 2, 31, level) : Rgb(level / 2, level, 31));
    }
  }
}

void PutGoal(RulesRom& rom, int chapter) {
  // The ROM record holds the fields from byte 8 of the chapter record on,
  // after a 4-byte name address.
  rom.Builder().Put16(rules_rom::kChapterRecords + kRomChapterRecordSize * static_cast<uint32_t>(chapter) +
                          offsetof(ChapterInfo, textField140) - 4,
                      kGoalText);
}

void PutStatusScreenPictures(RulesRom& rom, int footClass, int first, int second) {
  RomBuilder& builder = rom.Builder();
  PutNames(rom, footClass);
  rom.SetText(kGoalText, kGoal);
  PutGoal(rom, first);
  PutGoal(rom, second);
  if (!rom.HasText(kDashText)) rom.SetText(kDashText, "--");
  if (!rom.HasText(kNoneText)) rom.SetText(kNoneText, "--");
  if (!rom.HasText(kSeparatorText)) rom.SetText(kSeparatorText, "/");
  PutReadableChapterStatusLabels(builder);
  PutChapterStatusFrame(builder);
  // The unit status pages' labels: the map windows' share most of them.
  PutReadableMapWindowTexts(rom);
  for (const auto& [id, text] : kStatusLabels)
    if (!rom.HasText(id)) rom.SetText(id, text);
  for (const auto& [id, text] : kStatusNames)
    if (!rom.HasText(id)) rom.SetText(id, text);
  for (const auto& [id, text] : kRangeTexts)
    if (!rom.HasText(id)) rom.SetText(id, text);
  PutUnitStatusBackground(builder);
  PutUnitStatusPageGraphics(builder);
  PutItemsPagePictures(builder);
  PutIcons(builder);
  PutSymbolIcons(builder);
  // Five equal addresses of compressed data read as a moving-unit sprite
  // table to the program's start-up search; a word before them that is no
  // ROM address keeps the search from taking them.
  for (const uint32_t table : {kChapterStatusLabelSheets, kStatusPageGraphicsTable})
    builder.Put32(table - 4, 0xFFFFFFFF);
}

}  // namespace status_screens_rom
