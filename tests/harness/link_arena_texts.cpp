#include "tests/harness/link_arena_texts.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "data/arena_effects_tables.h"
#include "link/arena_frame.h"
#include "link/arena_markers.h"
#include "link/link_arena_state.h"
#include "tests/harness/choice_screens_rom.h"
#include "tests/harness/encoders.h"
#include "tests/harness/readable_font.h"

namespace {

constexpr uint32_t kLinkArenaTitlePlate = 0x08A9BBD4;
constexpr uint32_t kLinkArenaTitlePalettes = 0x08A999E0;
constexpr uint32_t kLinkArenaTitlePaletteSets[] = {0, 64, 128, 192, 256};  // from kLinkArenaTitlePalettes
constexpr int kLinkArenaPlateShift = -384;  // a plate's palette lies before its title's
constexpr int kLinkArenaGreyShift = 32;     // the palette of a slot that cannot be chosen
constexpr int kLinkArenaPlateTiles = 22;
constexpr uint32_t kLinkArenaTitleStripTable = 0x087C0C78;  // by language

void PutLinkArenaColors(RomBuilder& rom, uint32_t palette,
                        std::initializer_list<std::pair<int, uint16_t>> colors) {
  for (const auto& [index, color] : colors) rom.Put16(palette + 2u * static_cast<uint32_t>(index), color);
}

std::map<int, std::string> AllLinkArenaTexts() {
  return {
      // The lobby's help, one entry each (two lines for practice).
      {1815, "Make a team first"},
      {1816, "Build and keep teams"},
      {1817, "Fight computer teams"},
      {1818, "Left/Right: how many"},
      {1819, "Fight linked players"},
      {1820, "See the best results"},
      {1821, "Set the arena rules"},
      // The team list: its actions' help, the practice help, the actions.
      {1822, "Make a new team"},
      {1823, "See a team's units"},
      {1824, "Swap two teams"},
      {1825, "Delete a team"},
      {1826, "Back to the lobby"},
      {1827, "Choose your team"},
      {1828, "Pick all teams, then Start"},
      {1829, "Choose an opponent"},
      {1865, "New"},
      {1866, "Units"},
      {1867, "Swap"},
      {1868, "Delete"},
      {1869, "Quit"},
      {1870, "Nobody"},
      {1871, "Choose"},
      // The rankings' and the rules' help lines.
      {1830, "Up/Down: scroll"},
      // A rules line says what the rule under the hand decides, whichever
      // value it has: the screen shows it by rule, not by value.
      {1831, "Show: others' units seen"},
      {1832, "Rank: by points or order"},
      {1833, "Items: own ones or basic"},
      // The linked battle's wait, rules and exchange screens.
      {1834, "Waiting for players"},
      {1835, "Please wait"},
      {1836, "Start: begin the battle"},
      {1837, "The rules of this battle"},
      {1840, "Who goes first?"},
      {1841, "You go first"},
      {1842, "Team 1 goes first"},
      {1843, "Team 2 goes first"},
      {1844, "Team 3 goes first"},
      {1845, "Team 4 goes first"},
      // The wait screen's line of a position without a joined team, by its
      // status: nobody there (or lost), seen on the cable, refused, joining.
      {1872, "Waiting"},
      {1873, "Answered"},
      {1874, "Refused"},
      {1875, "Joining"},
      {1888, "Trading teams"},
      // The battle's wrap-up box while the winner's bonus counts in, and
      // the linked battle's give-up and draw popups.
      {1848, "The last team stands"},
      {1849, " gave up"},
      {1851, "The battle is drawn"},
      // The banner over a fight's points: its 80 pixels, centred.
      {1876, "Points"},
      // The rankings: headers, the score's label, placings and team counts.
      {1877, "Team"},
      {1878, "Score"},
      {1879, "Pos"},
      {1880, "Teams"},
      {1890, "pts"},
      {1893, "1st"},
      {1894, "2nd"},
      {1895, "3rd"},
      {1896, "4th"},
      {1897, "/1"},
      {1898, "/2"},
      {1899, "/3"},
      {1900, "/4"},
      // The rules: names, then the options (rule 2's by score or by order;
      // its first option fits the four columns before the second one's row).
      // The hand points at an option's column, and rule 2's two columns
      // before it: the first and third rules' option words stand a space
      // in, clear of the hand, and "On" (column 26) ends well inside the
      // frame's edge at column 29.
      {1881, "Show"},
      {1882, "Rank"},
      {1883, "Items"},
      {1913, "Score"},
      {1914, "Order"},
      {1915, " Off"},
      {1916, " On"},
      // The dialogs: delete asks Erase/Back, the name entry's quit
      // Back/Stay.
      {290, "Erase"},
      {291, "Back"},
      {296, "Stay"},
      // The default rankings' team names.
      {673, "Alder"},
      {686, "Birch"},
      {707, "Cedar"},
      {675, "Damson"},
      {702, "Elm"},
      {703, "Fir"},
      {677, "Gorse"},
      {678, "Hazel"},
      {685, "Ivy"},
      {708, "Juniper"},
  };
}

}  // namespace

const std::map<int, std::string>& LinkArenaTexts() {
  static const std::map<int, std::string> texts = AllLinkArenaTexts();
  return texts;
}

void PutLinkArenaTexts(RulesRom& rom) {
  for (const auto& [id, text] : LinkArenaTexts()) {
    if (!rom.HasText(id)) rom.SetText(id, text);
  }
}

void PutLinkArenaRankingGraphics(RomBuilder& rom) {
  // Tiles 0x60-0xBF laid out 32 to a row as the maps read them: the rule
  // icons (0x78-0x7F, four tiles each, two above two) on the first row, the
  // rank numerals (three tiles each, at 0x80 + 3 k above 0xA0 + 3 k) on
  // the next two. Framed blocks, each with its mark in the frame's colour.
  constexpr int kFirstTile = 0x60;
  constexpr int kRowTiles = 32;
  constexpr uint8_t kFrame = 13;  // the window skins' dark and light colours
  constexpr uint8_t kFill = 7;
  auto framed = [&](std::vector<uint8_t>& sheet, int tilesWide, int left, int top, int width, int height) {
    for (int y = top; y < top + height; ++y) {
      for (int x = left; x < left + width; ++x) {
        const bool edge = x == left || y == top || x == left + width - 1 || y == top + height - 1;
        const uint8_t color = edge ? kFrame : kFill;
        uint8_t& byte =
            sheet[static_cast<size_t>(32 * (y / 8 * tilesWide + x / 8) + 4 * (y % 8) + x % 8 / 2)];
        byte = static_cast<uint8_t>(x & 1 ? (byte & 0x0F) | color << 4 : (byte & 0xF0) | color);
      }
    }
  };
  // A mark centred in a block; the text line's letters stand 3 rows down.
  auto mark = [&](std::vector<uint8_t>& sheet, int tilesWide, int left, int top, int width,
                  const std::string& text) {
    DrawReadableText(sheet, tilesWide, left + (width - ReadableTextWidth(text) + 1) / 2, top, text, kFrame);
  };
  std::vector<uint8_t> sheet(static_cast<size_t>(32 * kRowTiles * 3));
  // The rule icons: by score (off), by order (on), alike but for the
  // letter, as the results show them in one column. The rules screen puts
  // each two columns before its word, on the rule's row, and scrolls their
  // layer 2 pixels right: each leaves its right 5 columns blank, so that
  // neither covers a word nor touches one (3 blank columns before it). Each letter stands a blank row inside
  // its frame, so that the frame's edge never joins it (an "O" touching the top edge reads "U").
  struct Icon {
    const char* mark;
    int top;
    int markTop;  // the capitals stand kReadableGlyphTop rows below it
  };
  const Icon icons[] = {{"S", 0, -2}, {"O", 0, -2}};
  constexpr int kIconWidth = 11;
  for (int icon = 0; icon < 2; ++icon) {
    std::vector<uint8_t> block(32 * 4);
    framed(block, 2, 0, icons[icon].top, kIconWidth, 16 - icons[icon].top);
    mark(block, 2, 0, icons[icon].markTop, kIconWidth, icons[icon].mark);
    std::copy(block.begin(), block.end(), sheet.begin() + 32 * (0x78 + 4 * icon - kFirstTile));
  }
  for (int rank = 0; rank < kRankNumeralCount; ++rank) {
    framed(sheet, kRowTiles, 24 * rank, 8, 24, 16);
    mark(sheet, kRowTiles, 24 * rank, 8, 24, std::to_string(rank + 1));
  }
  const std::vector<uint8_t> tiles(sheet.begin() + 32 * (0x78 - kFirstTile), sheet.end());
  const uint32_t packed = rom.Add(EncodeLz77(tiles));
  for (uint32_t language = 0; language < 5; ++language)
    rom.Put32(kArenaRankingGraphicsTable + 4 * language, packed);
  // Their colours: a dark slate body in a steel frame.
  std::vector<uint8_t> palette(32, 0);
  for (const auto& [index, color] :
       {std::pair{kFill, kLinkArenaBlockBody}, std::pair{kFrame, kLinkArenaBlockFrame}}) {
    palette[static_cast<size_t>(2 * index)] = static_cast<uint8_t>(color);
    palette[static_cast<size_t>(2 * index + 1)] = static_cast<uint8_t>(color >> 8);
  }
  rom.PutBytes(kArenaRankingColors, palette);
}

void PutLinkArenaWindowGraphics(RomBuilder& rom, const std::vector<uint8_t>& right) {
  // Two rows of sprite tiles, 32 to a row: the window's upper half at the
  // left, framed on its top and sides (the lower half, the same flipped,
  // closes it), and `right` beside it.
  constexpr int kRowTiles = 32;
  constexpr int kHalfTiles = 16;
  constexpr int kTilesHigh = 2;
  std::vector<uint8_t> tiles(static_cast<size_t>(32 * kRowTiles * kTilesHigh));
  for (int py = 0; py < 8 * kTilesHigh; ++py) {
    for (int px = 0; px < 8 * kHalfTiles; ++px) {
      const bool edge = px == 0 || py == 0 || px == 8 * kHalfTiles - 1;
      const uint8_t color = edge ? 2 : 1;
      const size_t tile = static_cast<size_t>(py / 8 * kRowTiles + px / 8);
      uint8_t& byte = tiles[32 * tile + static_cast<size_t>(4 * (py % 8) + px % 8 / 2)];
      byte = static_cast<uint8_t>(px & 1 ? (byte & 0x0F) | color << 4 : (byte & 0xF0) | color);
    }
  }
  for (size_t at = 0; at < right.size() && at < 32u * kHalfTiles * kTilesHigh; at += 32) {
    const size_t tile = at / 32 / kHalfTiles * kRowTiles + kHalfTiles + at / 32 % kHalfTiles;
    std::copy_n(right.begin() + static_cast<std::ptrdiff_t>(at), 32,
                tiles.begin() + static_cast<std::ptrdiff_t>(32 * tile));
  }
  const uint32_t packed = rom.Add(EncodeLz77(tiles));
  for (uint32_t language = 0; language < 5; ++language)
    rom.Put32(kArenaWindowGraphicsTable + 4 * language, packed);
  std::vector<uint8_t> palette(32, 0);
  for (const auto& [index, color] : {std::pair{1, kLinkArenaWindowBody}, std::pair{2, kLinkArenaWindowFrame},
                                     std::pair{3, kLinkArenaWindowWords}}) {
    palette[static_cast<size_t>(2 * index)] = static_cast<uint8_t>(color);
    palette[static_cast<size_t>(2 * index + 1)] = static_cast<uint8_t>(color >> 8);
  }
  rom.PutBytes(kArenaWindowPalette, palette);
}

void PutLinkArenaBlankSpriteSheets(RomBuilder& rom) {
  struct Sheet {
    uint32_t table;
    uint32_t bytes;  // up to the next sheet's place in video RAM
  };
  const Sheet sheets[] = {
      {kArenaFrameGraphicsTable, kArenaStandingsGraphicsVramA - kArenaSpriteGraphicsVram},
      {kArenaStandingsGraphicsTableA, kArenaStandingsGraphicsVramB - kArenaStandingsGraphicsVramA},
      {kArenaStandingsGraphicsTableB, kArenaStandingsGraphicsVramB - kArenaStandingsGraphicsVramA},
  };
  for (const Sheet& sheet : sheets) {
    const uint32_t packed = rom.Add(EncodeLz77(std::vector<uint8_t>(sheet.bytes, 0)));
    for (uint32_t language = 0; language < 5; ++language) rom.Put32(sheet.table + 4 * language, packed);
  }
}

void PutLinkArenaSlotPanels(RomBuilder& rom, const std::vector<std::pair<int, std::string>>& titles,
                            bool inkedEnds) {
  choice_screens_rom::TileSheet plate(32, 4);
  plate.Box(0, 0, 8 * kLinkArenaPlateTiles, 32, 2, 1);
  if (inkedEnds) plate.Box(8 * kLinkArenaPlateTiles, 0, 8 * (32 - kLinkArenaPlateTiles), 32, 0, 2);
  rom.PutBytes(kLinkArenaTitlePlate, EncodeLz77(plate.Bytes()));
  for (const uint32_t set : kLinkArenaTitlePaletteSets) {
    for (const bool usable : {true, false}) {
      const uint32_t title = kLinkArenaTitlePalettes + set + (usable ? 0u : kLinkArenaGreyShift);
      const uint32_t plateColors = title + static_cast<uint32_t>(kLinkArenaPlateShift);
      PutLinkArenaColors(
          rom, plateColors,
          {{1, usable ? kLinkArenaBlockBody : kLinkArenaGreyPlateBody}, {2, kLinkArenaBlockFrame}});
      PutLinkArenaColors(rom, title, {{3, usable ? kLinkArenaTitleWords : kLinkArenaGreyTitleWords}});
    }
  }
  choice_screens_rom::PutSlotTitleImages(rom, titles, inkedEnds);
}

void PutLinkArenaScorePanels(RomBuilder& rom) {
  // As a language's panel picture names what the panel shows, the road's
  // heads its panel with a word, over the plate where the points stand
  // (their line from the panel's tile row 1, its digits' ink in pixel rows
  // 14-20, at most four digits in columns 1-4). The plate ends in the
  // middle of tile row 2, so that no tile of the picture is of one colour
  // throughout.
  // The word and the plate take colours no other arena picture sets in the
  // four banks (the screens that load them read colours 1-5).
  constexpr int kWordInk = 7;
  constexpr int kPlateInk = 6;
  constexpr uint16_t kPlateColour = 2 | 2 << 5 | 5 << 10;
  choice_screens_rom::TileSheet panel(6, 4);
  panel.Box(0, 0, 48, 32, 2, 1);
  // The word stands in the frame's top edge, the edge open around it: its
  // last row ends a text line's height before the points' line does, so
  // the two read as two lines.
  const std::string word = "Points";
  const int wordX = (48 - ReadableTextWidth(word)) / 2;
  panel.Box(wordX - 2, 0, ReadableTextWidth(word) + 3, 1, 0, 1);
  panel.Word(wordX, 1, word, kWordInk);
  panel.Box(4, 11, 40, 11, 0, kPlateInk);
  const uint32_t packed = rom.Add(EncodeLz77(panel.Bytes()));
  for (uint32_t language = 0; language < 5; ++language)
    rom.Put32(kArenaPanelGraphicsTable + 4 * language, packed);
  // Dark red, blue, green and gold bodies in a light frame.
  const uint16_t bodies[] = {10 | 2 << 5 | 2 << 10, 2 | 4 << 5 | 12 << 10, 2 | 9 << 5 | 3 << 10,
                             11 | 9 << 5 | 1 << 10};
  for (uint32_t team = 0; team < 4; ++team) {
    PutLinkArenaColors(rom, kArenaFramePalettes + 32 * team,
                       {{1, bodies[team]},
                        {2, kLinkArenaBlockFrame},
                        {kWordInk, kLinkArenaTitleWords},
                        {kPlateInk, kPlateColour}});
  }
  PutLinkArenaColors(rom, kArenaPanelGreyPalette,
                     {{1, kLinkArenaGreyPlateBody},
                      {2, kLinkArenaBlockFrame},
                      {kWordInk, kLinkArenaGreyTitleWords},
                      {kPlateInk, kPlateColour}});
}

void PutLinkArenaTitleStrip(RomBuilder& rom, const std::vector<std::string>& words) {
  constexpr int kPerRow = 3;
  constexpr int kPictureWidth = 80;
  constexpr int kPictureHeight = 16;
  constexpr int kGlyphTop = 3;  // a text line's glyphs start 3 rows down
  const int rows = 2 * ((static_cast<int>(words.size()) + kPerRow - 1) / kPerRow);
  choice_screens_rom::TileSheet strip(32, rows);
  for (size_t p = 0; p < words.size(); ++p) {
    const int x = kPictureWidth * static_cast<int>(p % kPerRow) + 2;
    const int y = kPictureHeight * static_cast<int>(p / kPerRow) + kGlyphTop;
    strip.Word(x, y, words[p], 3);
  }
  const uint32_t packed = rom.Add(EncodeLz77(strip.Bytes()));
  for (uint32_t language = 0; language < 5; ++language)
    rom.Put32(kLinkArenaTitleStripTable + 4 * language, packed);
  PutLinkArenaColors(rom, kArenaFramePalettes, {{3, kLinkArenaTitleWords}});
}

void PutLinkArenaStandingsBands(RomBuilder& rom) {
  // Tiles: the body, the top edge and the bottom edge.
  choice_screens_rom::TileSheet tiles(3, 1);
  for (int tile = 0; tile < 3; ++tile) tiles.Box(8 * tile, 0, 8, 8, 0, 1);
  for (int x = 0; x < 8; ++x) {
    tiles.Pixel(8 + x, 0, 2);
    tiles.Pixel(16 + x, 7, 2);
  }
  rom.PutBytes(kArenaStandingsBandTiles, EncodeLz77(tiles.Bytes()));
  constexpr int kWide = 30;
  constexpr int kHigh = 3;
  std::vector<uint8_t> block = {kWide - 1, kHigh - 1};
  constexpr uint8_t kRowTiles[kHigh] = {1, 0, 2};  // top edge, body, bottom edge
  for (const uint8_t tile : kRowTiles) {
    for (int column = 0; column < kWide; ++column) block.insert(block.end(), {tile, 0});
  }
  rom.PutBytes(kArenaStandingsOwnBand, block);
  // The cycle's colours: a slow swell of teal.
  for (int i = 0; i < 16; ++i) {
    const int k = i < 8 ? i : 15 - i;
    PutLinkArenaColors(rom, kArenaColorCycles[kArenaCycleStandings].romTable,
                       {{i, static_cast<uint16_t>(2 | (8 + k) << 5 | (10 + k) << 10)}});
  }
}
