#include "tests/harness/choice_screens_rom.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "data/save_menu_data.h"
#include "engine/ui/window.h"
#include "events/chapter_title.h"
#include "tests/harness/attract_screen_rom.h"
#include "tests/harness/encoders.h"
#include "tests/harness/readable_font.h"

namespace choice_screens_rom {
namespace {

constexpr int kSheetRowTiles = 32;  // sprites read their tiles in rows of 32

// ---- The language choice ----

constexpr uint32_t kLanguageLabels[] = {0x08412CA8, 0x08412CB0, 0x08B94188, 0x08B94191, 0x08412CB8};
// Each label ends before the next one's address (8, 8, 9 and 9 bytes).
constexpr const char* kLanguageNames[] = {"English", "Deutsch", "Francais", "Italiano", "Espanol"};
constexpr const char* kLanguageTags[] = {"EN", "DE", "FR", "IT", "ES"};
constexpr uint32_t kLanguageBackdropMap = 0x08B94610;     // compressed block, window skin tiles
constexpr uint32_t kLanguagePictureTiles = 0x08B941EC;    // compressed, to sprite tile 0x80
constexpr uint32_t kLanguagePictureColours = 0x08B945F0;  // sprite palette 2
constexpr uint32_t kLanguagePictureLists = 0x08B94174;    // a sprite list per language
constexpr int kLanguagePictureTile = 0x80;

// ---- The file menu ----

constexpr uint32_t kMenuSpriteColours = 0x08AFA174;  // sprite palettes 2-9
constexpr int kMenuFirstSpritePalette = 2;
constexpr int kHighlightColours = 16;
// A slot panel's palettes: chapter title palettes by the panel's flags.
constexpr uint32_t kTitlePalettes = 0x08A999E0;
constexpr uint32_t kTitlePaletteSets[] = {0, 64, 128, 192, 256};  // from kTitlePalettes
constexpr int kPanelFrameShift = -384;  // the panel's plate palette lies before its title's
constexpr int kOtherSlotShift = 32;
constexpr uint32_t kTitleImageTables = 0x08A90AD0;  // a table address per language
constexpr uint32_t kTitlePlate = 0x08A9BBD4;        // compressed, 128 tiles
// The sheet's pictures, by sprite tile: an entry's frame and the top bar,
// 128 x 24 each. The extras' and the picker's labels stand round them
// (readable_font draws them).
constexpr int kEntryFrameTile = 0x180;
constexpr int kTopBarTile = 0x190;
constexpr int kHandTile = 0x080;
constexpr int kSparkTile = 0x018;
// The slot list's R-button hint, 40 x 16: tiles 11-15 of the sheet's first
// two rows, in the interface's sprite colours.
constexpr int kHintTile = 0x00B;
// The prompt's window, 96 x 24: its two upper rows of tiles from 0x0C0,
// its last one from 0x1E0.
constexpr int kPromptWindowTile = 0x0C0;
constexpr int kPromptWindowLastRowTile = 0x1E0;
constexpr int kResumeStaticMarkTile = 0x010;  // 16 x 16
// The clock: a colon and ten digits, 8 x 8 each (the seconds), and ten
// digits and a colon, 8 x 16 each (the hours and minutes).
constexpr int kSmallColonTile = 0x017;
constexpr int kSmallDigitTile = 0x036;
constexpr int kBigDigitTile = 0x000;
constexpr int kBigColonTile = 0x00A;
constexpr int kResumeMarkTile = 0x140;                 // the resume animation's tile base
constexpr uint32_t kResumeMarkerAnimRom = 0x08AFA2B4;  // the resume mark's animation
constexpr uint32_t kHintColours = 0x08AE90BC;
constexpr int kTitleLanguages = 5;
constexpr uint32_t kEmptySlotTitle = 255;  // the title an empty slot's panel shows

// ---- The mode choice ----

constexpr uint32_t kModeSpriteColours = 0x08B001A4;  // sprite palettes 1-10
constexpr uint32_t kModeFrameMap = 0x08B002E4;       // compressed block, window skin tiles
constexpr size_t kModeFrameMapRoom = 0x08B00340 - kModeFrameMap;
constexpr int kModeSheetFirstTile = 0x40;  // the sheet is loaded at sprite tile 0x40
// The pictures by sprite tile: the hand (16 x 16), each mode's panel and its
// label over it (64 x 16 each, 8 tiles apart), the header's frame and its
// word over it (128 x 16 each, side by side in two rows).
constexpr int kModeHandTile = 0x40;
constexpr int kModePanelTile = 0x80;
constexpr int kModeLabelTile = 0xC0;
constexpr int kModeHeaderTile = 0x100;
constexpr int kModeHeaderWordTile = 0x110;
constexpr int kModeHeaderWidth = 128;
constexpr const char* kModeLabels[] = {"Easy", "Mid", "Hard"};
constexpr const char* kModeTexts[] = {
    "The first mode.\x01"
    "Fewer foes,\x01"
    "more time.",
    "The second mode.\x01"
    "Every chapter\x01"
    "as it is.",
    "The third mode.\x01"
    "Strong foes,\x01"
    "little rest.",
};
constexpr int kModeTextIds[] = {299, 300, 301};

void PutColours(RomBuilder& rom, uint32_t address, std::initializer_list<std::pair<int, uint16_t>> colours) {
  for (const auto& [index, colour] : colours) rom.Put16(address + 2u * static_cast<uint32_t>(index), colour);
}

// A window frame of the skin's templates (style 0) on a `columns` x `rows`
// block, as tile numbers without their palette.
std::vector<uint16_t> FrameEntries(int columns, int rows, int x, int y, int width, int height,
                                   std::vector<uint16_t> entries = {}) {
  std::vector<uint16_t> map(32u * 32u, 0);
  PaintMenuFrame(map.data(), x, y, width, height, -0x1000, 0);
  if (entries.empty()) entries.assign(static_cast<size_t>(columns) * static_cast<size_t>(rows), 0);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c)
      if (const uint16_t entry = map[static_cast<size_t>(r) * 32 + static_cast<size_t>(c)])
        entries[static_cast<size_t>(r) * static_cast<size_t>(columns) + static_cast<size_t>(c)] = entry;
  return entries;
}

// A panel's words: the glyphs' top row, and the gap that reads as a space.
constexpr int kPanelTitleTop = 11;
constexpr int kWordGap = 6;

// Draws the shape `inside` holds within a `width` x 16 box at (x, y) in
// `body`, outlined by a pixel in `outline` wherever it touches the shape.
template <typename Inside>
void DrawOutlined(TileSheet& sheet, int x, int y, int width, Inside inside, int body, int outline) {
  for (int py = 0; py < 16; ++py) {
    for (int px = 0; px < width; ++px) {
      if (inside(px, py)) {
        sheet.Pixel(x + px, y + py, body);
        continue;
      }
      bool edge = false;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) edge = edge || inside(px + dx, py + dy);
      if (edge) sheet.Pixel(x + px, y + py, outline);
    }
  }
}

// A 16 x 16 hand pointing right: a palm with a finger, body `body`,
// outlined in `outline`. It fills the upper rows of its picture: a prompt's
// hand stands 8 into its window, and points at the words there while
// keeping off the window's lower border.
void DrawHand(TileSheet& sheet, int x, int y, int body, int outline) {
  DrawOutlined(
      sheet, x, y, 16,
      [](int px, int py) {
        const bool palm = px >= 1 && px <= 8 && py >= 2 && py <= 9;
        const bool finger = px >= 8 && px <= 14 && py >= 3 && py <= 5;
        const bool thumb = px >= 5 && px <= 8 && py >= 1 && py <= 2;
        return palm || finger || thumb;
      },
      body, outline);
}

int SheetX(int tile) { return 8 * (tile % kSheetRowTiles); }
int SheetY(int tile) { return 8 * (tile / kSheetRowTiles); }

}  // namespace

TileSheet::TileSheet(int tilesPerRow, int rows)
    : tilesPerRow_(tilesPerRow),
      bytes_(32u * static_cast<size_t>(tilesPerRow) * static_cast<size_t>(rows), 0) {}

void TileSheet::Pixel(int x, int y, int colour) {
  if (x < 0 || y < 0 || x >= 8 * tilesPerRow_) return;
  const size_t at = 32u * static_cast<size_t>(y / 8 * tilesPerRow_ + x / 8) +
                    4u * static_cast<size_t>(y % 8) + static_cast<size_t>(x % 8 / 2);
  if (at >= bytes_.size()) return;
  const int shift = 4 * (x % 2);
  bytes_[at] = static_cast<uint8_t>((bytes_[at] & ~(0xF << shift)) | colour << shift);
}

void TileSheet::Box(int x, int y, int width, int height, int border, int fill, bool round) {
  for (int py = 0; py < height; ++py) {
    for (int px = 0; px < width; ++px) {
      const bool edgeX = px == 0 || px == width - 1;
      const bool edgeY = py == 0 || py == height - 1;
      if (round && edgeX && edgeY) continue;
      const int colour = (edgeX || edgeY) && border ? border : fill;
      if (colour) Pixel(x + px, y + py, colour);
    }
  }
}

int TileSheet::Word(int x, int y, const std::string& word, int ink) {
  return DrawReadableWord(bytes_, tilesPerRow_, x, y, word, ink);
}

std::vector<uint8_t> CompressedTileBlock(int columns, int rows, const std::vector<uint16_t>& entries) {
  return EncodeLz77(TileBlockBytes(columns, rows, entries));
}

std::vector<uint8_t> TileBlockBytes(int columns, int rows, const std::vector<uint16_t>& entries) {
  // A block stores its rows from the bottom one up.
  std::vector<uint8_t> block = {static_cast<uint8_t>(columns - 1), static_cast<uint8_t>(rows - 1)};
  for (int row = rows - 1; row >= 0; --row) {
    for (int column = 0; column < columns; ++column) {
      const uint16_t entry =
          entries[static_cast<size_t>(row) * static_cast<size_t>(columns) + static_cast<size_t>(column)];
      block.push_back(static_cast<uint8_t>(entry));
      block.push_back(static_cast<uint8_t>(entry >> 8));
    }
  }
  return block;
}

void PutLanguageChoicePictures(RomBuilder& rom) {
  for (size_t n = 0; n < std::size(kLanguageLabels); ++n) {
    rom.PutText(kLanguageLabels[n], kLanguageNames[n]);
    rom.Put8(kLanguageLabels[n] + static_cast<uint32_t>(std::strlen(kLanguageNames[n])), 0);
  }
  // Language n's picture: a 32 x 32 card with its tag and n + 1 dots, from
  // sheet tile 4 n (sprite tile 0x80 + 4 n).
  TileSheet sheet(kSheetRowTiles, 4);
  for (int n = 0; n < 5; ++n) {
    const int x = 32 * n;
    sheet.Box(x, 0, 32, 32, 1, 2, true);
    sheet.Word(x + 9, 5, kLanguageTags[n], 3);
    for (int dot = 0; dot <= n; ++dot) sheet.Box(x + 4 + 5 * dot, 24, 3, 3, 0, 3);
    const uint16_t list[] = {1, 0x0000, 0x8000, static_cast<uint16_t>(kLanguagePictureTile + 4 * n)};
    rom.Put32(kLanguagePictureLists + 4u * static_cast<uint32_t>(n),
              rom.Add({reinterpret_cast<const uint8_t*>(list), sizeof list}));
  }
  rom.PutBytes(kLanguagePictureTiles, EncodeLz77(sheet.Bytes()));
  PutColours(rom, kLanguagePictureColours, {{1, Rgb(31, 31, 31)}, {2, Rgb(4, 8, 20)}, {3, Rgb(31, 26, 6)}});
  // A window around the labels and one around the picture, in the skin's tiles.
  constexpr int kColumns = 30, kRows = 20;
  std::vector<uint16_t> entries = FrameEntries(kColumns, kRows, 15, 1, 15, 17);
  entries = FrameEntries(kColumns, kRows, 5, 5, 6, 6, entries);
  rom.PutBytes(kLanguageBackdropMap, CompressedTileBlock(kColumns, kRows, entries));
}

void PutFileMenuPictures(RulesRom& rules) {
  RomBuilder& rom = rules.Builder();
  // The backdrop: a checker of two dark blues (BG palette 8) under a frame
  // around the screen (BG palette 7), both of tiles of their own.
  TileSheet backdrop(2, 1);
  backdrop.Box(0, 0, 8, 8, 0, 1);
  backdrop.Box(8, 0, 8, 8, 0, 2);
  rom.PutBytes(kSaveBackdropTilesRom, EncodeLz77(backdrop.Bytes()));
  PutColours(rom, kSaveBackdropColorsRom, {{1, Rgb(2, 4, 10)}, {2, Rgb(4, 7, 15)}});
  std::vector<uint8_t> map = {29, 19};
  for (int r = 0; r < 20; ++r) {
    for (int c = 0; c < 30; ++c) {
      map.push_back(static_cast<uint8_t>((c / 2 + r / 2) % 2));
      map.push_back(0);
    }
  }
  rom.PutBytes(kSaveBackdropMapRom, map);
  TileSheet frame(2, 1);
  frame.Box(8, 0, 8, 8, 0, 1);
  rom.PutBytes(kSaveFrameTilesRom, EncodeLz77(frame.Bytes()));
  PutColours(rom, kSaveFrameColorsRom, {{1, Rgb(14, 18, 31)}});
  std::vector<uint16_t> ring(30u * 20u, 0);
  for (int r = 0; r < 20; ++r)
    for (int c = 0; c < 30; ++c)
      if (r == 0 || r == 19 || c == 0 || c == 29)
        ring[static_cast<size_t>(r) * 30 + static_cast<size_t>(c)] = 1;
  rom.PutBytes(kSaveFrameMapRom, CompressedTileBlock(30, 20, ring));

  // The language's sprite sheet, tile rows 0-15 (the labels come after).
  TileSheet sheet(kSheetRowTiles, 16);
  // An entry's frame: one colour, lit when chosen; its label stands in it.
  sheet.Box(SheetX(kEntryFrameTile), SheetY(kEntryFrameTile), 128, 24, 1, 1, true);
  sheet.Box(SheetX(kTopBarTile), SheetY(kTopBarTile), 128, 24, 2, 1, true);  // the top bar
  // The suspended game's marker: a pause button, two light bars on a red
  // disc (colours no text takes).
  for (int y = 0; y < 14; ++y) {
    const int half = y < 7 ? 3 + y : 16 - y;  // the disc's half width on row y
    sheet.Box(SheetX(kResumeStaticMarkTile) + 8 - std::min(half, 7), 1 + y, 2 * std::min(half, 7), 1, 0, 1);
  }
  sheet.Box(SheetX(kResumeStaticMarkTile) + 5, 4, 2, 8, 0, 3);
  sheet.Box(SheetX(kResumeStaticMarkTile) + 9, 4, 2, 8, 0, 3);
  // The same mark for the resume entry's slot list, where it stands as an
  // animation of one frame (its tiles from 0x140, drawn round its middle).
  for (int y = 0; y < 14; ++y) {
    const int half = y < 7 ? 3 + y : 16 - y;
    sheet.Box(SheetX(kResumeMarkTile) + 8 - std::min(half, 7), SheetY(kResumeMarkTile) + 1 + y,
              2 * std::min(half, 7), 1, 0, 1);
  }
  sheet.Box(SheetX(kResumeMarkTile) + 5, SheetY(kResumeMarkTile) + 4, 2, 8, 0, 3);
  sheet.Box(SheetX(kResumeMarkTile) + 9, SheetY(kResumeMarkTile) + 4, 2, 8, 0, 3);
  {
    // File: the frame table's and the animation list's offsets; one frame of
    // one 16 x 16 sprite at (-8, -8), in bank 3 (the file's base) + 2 = the
    // marker's bank 5; animation 0 shows it and loops.
    const uint16_t words[] = {4, 20, 4, 0, 1, 0x00F8, 0x41F8, 0x2000, 0, 0, 2, 0x0010, 0, 0x0000, 0xFFFF};
    for (size_t i = 0; i < std::size(words); ++i)
      rom.Put16(kResumeMarkerAnimRom + 2u * static_cast<uint32_t>(i), words[i]);
  }
  DrawHand(sheet, SheetX(kHandTile), SheetY(kHandTile), 1, 2);
  sheet.Box(SheetX(kSparkTile) + 3, SheetY(kSparkTile) + 2, 2, 4, 0, 3);  // sparks: a dot and a dash
  sheet.Box(SheetX(kSparkTile + 1) + 2, SheetY(kSparkTile) + 3, 4, 2, 0, 3);
  // The hint says what R does here: the R button, and "Info" beside it.
  sheet.Box(SheetX(kHintTile), 2, 11, 12, 2, 1, true);
  sheet.Word(SheetX(kHintTile) + 3, 4, "R", 2);
  sheet.Word(SheetX(kHintTile) + 14, 4, "Info", 1);
  // The prompt's window, 96 x 24: a frame around the words and the hand,
  // open inside, for the words (on a background) to show through.
  TileSheet prompt(12, 3);
  prompt.Box(0, 0, 96, 24, 2, 0, true);
  prompt.Box(1, 1, 94, 22, 1, 0, true);
  for (int row = 0; row < 3; ++row) {
    const int first = row < 2 ? kPromptWindowTile + kSheetRowTiles * row : kPromptWindowLastRowTile;
    std::copy_n(prompt.Bytes().begin() + 32 * 12 * row, 32 * 12, sheet.Bytes().begin() + 32 * first);
  }
  DrawReadableFileMenuPanelLabels(sheet.Bytes());
  // The clock's digits: the small ones fill their 8 x 8 tile from the top,
  // the large ones stand 8 lower in their 8 x 16 tile, which the menu draws
  // 8 higher: all read on one line with the colons, the large one 7 lower
  // in its 8 x 16 tile, which the menu draws 7 higher. The clock's places
  // are 8 pixels apart, a digit's five columns from the second of its
  // place: each colon's column stands midway between the digits either
  // side, the fourth of its place.
  constexpr int kClockColonColumn = 3;
  sheet.Word(SheetX(kBigColonTile) + kClockColonColumn, SheetY(kBigColonTile) + 7, ":", 1);
  sheet.Word(SheetX(kSmallColonTile) + kClockColonColumn, SheetY(kSmallColonTile) - 1, ":",
             1);  // drawn 1 lower, next to the seconds
  for (int digit = 0; digit < 10; ++digit) {
    const std::string text(1, static_cast<char>('0' + digit));
    sheet.Word(SheetX(kSmallDigitTile + digit) + 1, SheetY(kSmallDigitTile), text, 1);
    sheet.Word(SheetX(kBigDigitTile + digit) + 1, SheetY(kBigDigitTile) + 8, text, 1);
  }
  // The chapter title plate a slot's panel stands on: 160 x 32 of its first
  // 20 tile columns (four rows of 32 tiles), under the title drawn 8 lower.
  TileSheet plate(kSheetRowTiles, 4);
  plate.Box(0, 0, 160, 32, 1, 2, true);
  rom.PutBytes(kTitlePlate, EncodeLz77(plate.Bytes()));
  const uint32_t sheetAddress = rom.Add(EncodeLz77(sheet.Bytes()));
  // Every language, the last too: the sheet holds labels the menu shows.
  // Its last word, the one before the labels' table, is no zero word, so
  // the start-up search takes no table from there.
  for (int language = 0; language < 5; ++language)
    rom.Put32(kSaveMenuPanelLabelSheets + 4u * static_cast<uint32_t>(language), sheetAddress);
  rom.Put32(kSaveMenuPanelLabelSheets - 4, 0xFFFFFFFF);

  auto spritePalette = [](int palette) {
    return kMenuSpriteColours + 32u * static_cast<uint32_t>(palette - kMenuFirstSpritePalette);
  };
  PutColours(rom, spritePalette(2), {{1, Rgb(6, 10, 22)}, {2, Rgb(20, 24, 31)}});                  // bars
  PutColours(rom, spritePalette(3), {{1, kHandColour}, {2, Rgb(6, 6, 10)}, {3, Rgb(31, 24, 8)}});  // hand
  PutColours(rom, spritePalette(4), {{1, Rgb(31, 31, 31)}});                                       // labels
  PutColours(rom, spritePalette(5), {{1, Rgb(31, 10, 14)}, {2, Rgb(6, 6, 10)}});  // marker: no text colour
  PutColours(rom, spritePalette(6), {{1, kOtherEntryColour}});                    // the entries not chosen
  PutColours(rom, spritePalette(7), {{1, Rgb(31, 31, 31)}});                      // the clock
  PutColours(rom, kHintColours, {{1, Rgb(24, 26, 31)}, {2, Rgb(8, 10, 20)}, {3, Rgb(31, 24, 8)}});
  // The chosen entry's and slot's colour pulses through violets, which no
  // text takes: the frames around words read as no letter.
  for (int i = 0; i < kHighlightColours; ++i) {
    const int k = i < 8 ? i : 15 - i;
    PutColours(rom, kSaveMenuHighlightCycle, {{i, Rgb(20 + k, 6 + k, 28)}});
  }
  // Panels: the frame's palette (title palette flags | 1) and the title's;
  // the flags' 2 marks a slot not under the cursor.
  // The same in every set a slot's route, mode and difficulty choose.
  for (const uint32_t set : kTitlePaletteSets) {
    for (const bool chosen : {true, false}) {
      const uint32_t title = kTitlePalettes + set + (chosen ? 0u : static_cast<uint32_t>(kOtherSlotShift));
      const uint32_t frameColours = title + static_cast<uint32_t>(kPanelFrameShift);
      const uint16_t words = chosen ? Rgb(31, 31, 31) : Rgb(16, 16, 16);
      PutColours(rom, frameColours,
                 {{1, chosen ? Rgb(24, 10, 28) : Rgb(10, 12, 18)},
                  {2, chosen ? Rgb(6, 9, 20) : kOtherPanelFill},
                  {3, words}});
      // Colours 1 and 2 too: the road's title pictures draw with them.
      PutColours(rom, title, {{1, words}, {2, chosen ? Rgb(31, 20, 4) : Rgb(16, 12, 6)}, {3, words}});
    }
  }
  // Erase's word also heads the arena's delete question.
  rules.SetText(290, "Erase");
  rules.SetText(292, "No");
  rules.SetText(293, "Yes");
  rules.SetText(294, "Copy");
  rules.SetText(295, "Save");
}

void PutSlotTitleImages(RomBuilder& rom, const std::vector<std::pair<int, std::string>>& titles,
                        bool inkedEnds) {
  // A title image: 64 tiles, two rows of 32; a panel shows its first 20
  // columns, the title from x 6, before the panel's slot name.
  auto image = [&rom, inkedEnds](const std::string& words) {
    TileSheet sheet(32, 2);
    if (inkedEnds) sheet.Box(128, 0, 128, 16, 0, 1);
    int x = 6;
    for (size_t at = 0; at < words.size();) {  // words a space apart
      const size_t end = std::min(words.find(' ', at), words.size());
      x = sheet.Word(x, kPanelTitleTop - 8, words.substr(at, end - at), 3) + kWordGap;
      at = end + 1;
    }
    return rom.Add(EncodeLz77(sheet.Bytes()));
  };
  const uint32_t blank = image("");
  std::vector<uint32_t> addresses(kTitleIdCount, blank);
  for (const auto& [id, words] : titles) addresses[static_cast<size_t>(id)] = image(words);
  // A word that is no ROM address before the table keeps the program's
  // start-up search from taking equal addresses for a sprite table.
  std::vector<uint8_t> table(4u + 12u * kTitleIdCount, 0xFF);
  for (int id = 0; id < kTitleIdCount; ++id)
    std::memcpy(&table[4u + 12u * static_cast<size_t>(id)], &addresses[static_cast<size_t>(id)], 4);
  const uint32_t address = rom.Add(table) + 4u;
  for (int language = 0; language < kTitleLanguages; ++language)
    rom.Put32(kTitleImageTables + 4u * static_cast<uint32_t>(language), address);
}

void PutEmptySlotTitle(RomBuilder& rom) {
  TileSheet sheet(32, 2);
  sheet.Word(6, kPanelTitleTop - 8, "Empty", 3);
  const uint32_t image = rom.Add(EncodeLz77(sheet.Bytes()));
  const std::vector<uint8_t> bytes = rom.Bytes();
  auto word = [&bytes](uint32_t address) {
    uint32_t value = 0;
    std::memcpy(&value, &bytes[address - 0x08000000u], 4);
    return value;
  };
  for (int language = 0; language < kTitleLanguages; ++language) {
    const uint32_t table = word(kTitleImageTables + 4u * static_cast<uint32_t>(language));
    rom.Put32(table + 12u * kEmptySlotTitle, image);
  }
}

void PutModeChoicePictures(RulesRom& rules) {
  RomBuilder& rom = rules.Builder();
  // The sheet is loaded at sprite tile 0x40: its tile t is sprite tile 0x40 + t.
  auto at = [](int spriteTile) { return spriteTile - kModeSheetFirstTile; };
  TileSheet sheet(kSheetRowTiles, 8);
  // The hand stands at the screen's left edge: one column in, for its
  // outline to show whole there (its fingertip's outline is the one left out).
  DrawHand(sheet, SheetX(at(kModeHandTile)) + 1, SheetY(at(kModeHandTile)), 1, 2);
  // A panel is 64 x 16 from x 8; its picture leaves the first 10 columns
  // to the hand at x 0.
  for (int mode = 0; mode < 3; ++mode) {
    const int panel = at(kModePanelTile + 8 * mode), label = at(kModeLabelTile + 8 * mode);
    sheet.Box(SheetX(panel) + 10, SheetY(panel), 48, 16, 1, 2, true);
    sheet.Word(SheetX(label) + 14, SheetY(label) + 3, kModeLabels[mode], 1);
    rules.SetText(kModeTextIds[mode], kModeTexts[mode]);
  }
  // The header: a frame (palette 2) and its word over it (palette 4).
  // The header: 128 x 16, its word in the middle.
  sheet.Box(SheetX(at(kModeHeaderTile)), SheetY(at(kModeHeaderTile)), kModeHeaderWidth, 16, 1, 2, true);
  sheet.Word(SheetX(at(kModeHeaderWordTile)) + (kModeHeaderWidth - ReadableTextWidth("Mode")) / 2,
             SheetY(at(kModeHeaderWordTile)) + 3, "Mode", 1);
  const uint32_t sheetAddress = rom.Add(EncodeLz77(sheet.Bytes()));
  for (int language = 0; language < 5; ++language)
    rom.Put32(kNewGameModeSheets + 4u * static_cast<uint32_t>(language), sheetAddress);
  // A zero word before addresses of small compressed pictures reads as a
  // moving-unit sprite table to the program's start-up search; a word that
  // is no ROM address keeps it from taking them.
  rom.Put32(kNewGameModeSheets - 4, 0xFFFFFFFF);
  auto palette = [](int p) { return kModeSpriteColours + 32u * static_cast<uint32_t>(p - 1); };
  PutColours(rom, palette(2), {{1, kModeHeaderFrameColour}, {2, Rgb(6, 9, 20)}});
  PutColours(rom, palette(3), {{1, kHandColour}, {2, Rgb(6, 6, 10)}, {3, Rgb(31, 24, 8)}});  // hand, sparks
  PutColours(rom, palette(4), {{1, Rgb(31, 31, 31)}});
  for (int mode = 0; mode < 3; ++mode) {
    // Colour 1 of each panel palette is also the colour its frame keeps
    // while not lit; the lit one pulses.
    PutColours(rom, palette(5 + 2 * mode), {{1, Rgb(31, 24, 8)}, {2, Rgb(6, 9, 20)}});
    PutColours(rom, palette(6 + 2 * mode), {{1, Rgb(10, 12, 18)}, {2, kOtherPanelFill}});
  }
  // A window on the left around the panels: it must end before the
  // menu's colours that follow it in the ROM.
  constexpr int kColumns = 9, kRows = 17;
  const std::vector<uint8_t> frame =
      CompressedTileBlock(kColumns, kRows, FrameEntries(kColumns, kRows, 0, 5, kColumns, 12));
  if (frame.size() > kModeFrameMapRoom) std::abort();
  rom.PutBytes(kModeFrameMap, frame);
}

std::vector<SheetPicture> FileMenuSheetPictures() {
  // The clock's label (16 x 8 from tile 0x014) is a picture the road leaves
  // out: its tiles are no picture's.
  std::vector<SheetPicture> pictures = {
      {kResumeStaticMarkTile, 2, 2}, {kHintTile, 5, 2},
      {kSmallColonTile, 1, 1},       {kSparkTile, 2, 1},
      {kSmallDigitTile, 10, 1},      {kBigDigitTile, 10, 2},
      {kBigColonTile, 1, 2},         {kHandTile, 2, 2},
      {kPromptWindowTile, 12, 2},    {kPromptWindowLastRowTile, 12, 1},
      {kResumeMarkTile, 2, 2},       {kEntryFrameTile, 16, 3},
      {kTopBarTile, 16, 3},
  };
  for (const SheetPicture& label : ReadableFileMenuPanelLabelPictures()) pictures.push_back(label);
  return pictures;
}

std::vector<SheetPicture> ModeChoiceSheetPictures() {
  std::vector<SheetPicture> pictures = {{kModeHandTile - kModeSheetFirstTile, 2, 2},
                                        {kModeHeaderTile - kModeSheetFirstTile, 16, 2},
                                        {kModeHeaderWordTile - kModeSheetFirstTile, 16, 2}};
  for (int mode = 0; mode < 3; ++mode) {
    pictures.push_back({kModePanelTile + 8 * mode - kModeSheetFirstTile, 8, 2});
    pictures.push_back({kModeLabelTile + 8 * mode - kModeSheetFirstTile, 8, 2});
  }
  return pictures;
}

}  // namespace choice_screens_rom
