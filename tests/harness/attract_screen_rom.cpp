#include "tests/harness/attract_screen_rom.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "engine/text/font.h"
#include "tests/harness/choice_screens_rom.h"
#include "tests/harness/encoders.h"
#include "tests/harness/opening_rom.h"
#include "tests/harness/readable_font.h"

namespace attract_screen_rom {

void PutFitting(RomBuilder& rom, uint32_t address, uint32_t end, const std::vector<uint8_t>& bytes) {
  if (address + bytes.size() > end) std::abort();
  rom.PutBytes(address, bytes);
}

std::vector<uint8_t> ColourBytes(std::initializer_list<std::pair<int, uint16_t>> colours) {
  std::vector<uint8_t> bytes(32, 0);
  for (const auto& [index, colour] : colours) {
    bytes[2u * static_cast<size_t>(index)] = static_cast<uint8_t>(colour);
    bytes[2u * static_cast<size_t>(index) + 1] = static_cast<uint8_t>(colour >> 8);
  }
  return bytes;
}

}  // namespace attract_screen_rom

namespace {

void PutPicture(RomBuilder& rom, uint32_t address, size_t size, uint8_t value) {
  rom.PutBytes(address, EncodeLz77(std::vector<uint8_t>(size, value)));
}

// A compressed tile block, one row of the entries.
void PutTileBlock(RomBuilder& rom, uint32_t address, std::initializer_list<uint16_t> entries) {
  std::vector<uint8_t> block = {static_cast<uint8_t>(entries.size() - 1), 0};
  for (const uint16_t entry : entries) {
    block.push_back(static_cast<uint8_t>(entry));
    block.push_back(static_cast<uint8_t>(entry >> 8));
  }
  rom.PutBytes(address, EncodeLz77(block));
}

uint32_t AddTileBlock(RomBuilder& rom, std::initializer_list<uint16_t> entries) {
  const uint32_t address = rom.Allocate(64);
  PutTileBlock(rom, address, entries);
  return address;
}

// Colours of the readable screens: 0 clear, 1 the ground, 2 white ink, 8
// yellow ink, 11 blue ink (the readable letters' ink colours).
constexpr int kGround = 1;
constexpr int kWhiteInk = 2;
constexpr int kYellowInk = 8;
constexpr int kBlueInk = 11;
constexpr int kScreenTilesWide = 30;
constexpr int kScreenTilesHigh = 20;
constexpr int kGlyphRows = 10;  // a line of the letters, descenders included

// Words drawn one by one, a reader's space apart (the letters' own spacing
// of a space is narrower).
constexpr int kWordGap = 6;
std::vector<std::string> SplitWords(const std::string& text) {
  std::vector<std::string> words;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = std::min(text.find(' ', start), text.size());
    if (end > start) words.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return words;
}
int WordsWidth(const std::string& text) {
  int width = -kWordGap;
  for (const std::string& word : SplitWords(text)) width += ReadableTextWidth(word) + kWordGap;
  return width;
}
void DrawWords(choice_screens_rom::TileSheet& sheet, int x, int y, const std::string& text, int ink) {
  for (const std::string& word : SplitWords(text)) {
    sheet.Word(x, y, word, ink);
    x += ReadableTextWidth(word) + kWordGap;
  }
}

// A line of words centred on the screen, its letters' top at pixel row `y`.
struct ScreenWords {
  int y;
  std::string text;
  int ink;
};

// A screen's picture: the words over a band of the ground colour from pixel
// row `groundTop` to `groundBottom` (none when equal), elsewhere clear.
choice_screens_rom::TileSheet DrawScreen(std::initializer_list<ScreenWords> lines, int groundTop,
                                         int groundBottom) {
  choice_screens_rom::TileSheet sheet(kScreenTilesWide, kScreenTilesHigh);
  if (groundBottom > groundTop)
    sheet.Box(0, groundTop, 8 * kScreenTilesWide, groundBottom - groundTop, 0, kGround);
  for (const ScreenWords& line : lines) {
    DrawWords(sheet, (8 * kScreenTilesWide - WordsWidth(line.text)) / 2, line.y, line.text, line.ink);
  }
  return sheet;
}

// Tiles shared by the screens drawn on them: each distinct tile once, the
// clear one first (tile 0, what an empty map entry shows).
class ScreenTiles {
 public:
  ScreenTiles() { Index(std::vector<uint8_t>(32, 0)); }
  // The screen's map entries, row by row, `columns` wide (past the picture's
  // 30 columns they are clear), each tile number plus `added`.
  std::vector<uint16_t> Entries(choice_screens_rom::TileSheet& sheet, int columns, int rows, uint16_t added) {
    std::vector<uint16_t> entries;
    for (int row = 0; row < rows; ++row) {
      for (int column = 0; column < columns; ++column) {
        if (column >= kScreenTilesWide || row >= kScreenTilesHigh) {
          entries.push_back(added);
          continue;
        }
        const auto at = sheet.Bytes().begin() + 32 * (row * kScreenTilesWide + column);
        entries.push_back(static_cast<uint16_t>(Index(std::vector<uint8_t>(at, at + 32)) + added));
      }
    }
    return entries;
  }
  // A tile block of the screen (the writer stores it bottom row first).
  std::vector<uint8_t> Block(choice_screens_rom::TileSheet& sheet, uint16_t added) {
    return choice_screens_rom::CompressedTileBlock(kScreenTilesWide, kScreenTilesHigh,
                                                   Entries(sheet, kScreenTilesWide, kScreenTilesHigh, added));
  }
  // The block Huffman-coded, which the screens unpack as well.
  std::vector<uint8_t> HuffmanBlock(choice_screens_rom::TileSheet& sheet, uint16_t added) {
    return EncodeHuffman(
        choice_screens_rom::TileBlockBytes(kScreenTilesWide, kScreenTilesHigh,
                                           Entries(sheet, kScreenTilesWide, kScreenTilesHigh, added)),
        8);
  }
  // A 32-column map, 20 rows, top row first, compressed.
  std::vector<uint8_t> Map(choice_screens_rom::TileSheet& sheet, uint16_t added) {
    std::vector<uint8_t> bytes;
    for (const uint16_t entry : Entries(sheet, 32, kScreenTilesHigh, added))
      bytes.insert(bytes.end(), {static_cast<uint8_t>(entry), static_cast<uint8_t>(entry >> 8)});
    return EncodeLz77(bytes);
  }
  std::vector<uint8_t> Compressed() const { return EncodeLz77(tiles_); }

 private:
  int Index(const std::vector<uint8_t>& tile) {
    const auto [at, added] = index_.try_emplace(tile, static_cast<int>(index_.size()));
    if (added) tiles_.insert(tiles_.end(), tile.begin(), tile.end());
    return at->second;
  }
  std::map<std::vector<uint8_t>, int> index_;
  std::vector<uint8_t> tiles_;
};

}  // namespace

void PutReadableBootScreens(RomBuilder& rom) {
  // The first screen: the words on BG1 over a navy ground, the prompt alone
  // on BG0 (the layer that pulses), one set for every language.
  ScreenTiles first;
  auto words = DrawScreen({{32, kBootScreenWords[0], kWhiteInk},
                           {56, kBootScreenWords[1], kBlueInk},
                           {72, kBootScreenWords[2], kBlueInk},
                           {88, kBootScreenWords[3], kBlueInk}},
                          0, 160);
  auto prompt = DrawScreen({{124, kBootPromptWords, kYellowInk}}, 0, 0);
  // Huffman-coded: the ten maps of the languages' list must not read as the
  // map effects' list of ten frames (LZ77 tile maps) to the start-up finder.
  const uint32_t wordsBlock = rom.Add(first.HuffmanBlock(words, 0));
  const uint32_t promptBlock = rom.Add(first.HuffmanBlock(prompt, 0));
  const uint32_t tiles = rom.Add(first.Compressed());
  for (uint32_t l = 0; l < kLanguageCount; ++l) {
    rom.Put32(0x08B1891C + 4 * l, tiles);
    rom.Put32(0x08B18930 + 8 * l, wordsBlock);
    rom.Put32(0x08B18930 + 8 * l + 4, promptBlock);
  }
  const uint16_t navy = Rgb(4, 6, 16);
  rom.PutBytes(0x08B8B7F8, attract_screen_rom::ColourBytes({{kGround, navy},
                                                            {kWhiteInk, Rgb(31, 31, 31)},
                                                            {kYellowInk, Rgb(31, 27, 8)},
                                                            {kBlueInk, Rgb(14, 24, 31)}}));
  // The second screen: a picture on BG0, then one on BG1 (its tiles from
  // VRAM tile 0x100, its entries in palette 1), each where the screen's
  // fixed addresses leave room.
  ScreenTiles logoFirst, logoSecond;
  auto one =
      DrawScreen({{64, kBootLogoWords[0][0], kWhiteInk}, {84, kBootLogoWords[0][1], kBlueInk}}, 48, 112);
  auto two =
      DrawScreen({{64, kBootLogoWords[1][0], kWhiteInk}, {84, kBootLogoWords[1][1], kYellowInk}}, 48, 112);
  attract_screen_rom::PutFitting(rom, 0x08B861B8, 0x08B86310, logoFirst.Block(one, 0));
  attract_screen_rom::PutFitting(rom, 0x08B86310, 0x08B8679C, logoFirst.Compressed());
  attract_screen_rom::PutFitting(rom, 0x08B867BC, 0x08B86984, logoSecond.Block(two, 0));
  attract_screen_rom::PutFitting(rom, 0x08B86984, 0x08B87544, logoSecond.Compressed());
  const std::vector<uint8_t> colours = attract_screen_rom::ColourBytes(
      {{kGround, Rgb(3, 10, 6)}, {kWhiteInk, Rgb(31, 31, 31)}, {kBlueInk, Rgb(14, 24, 31)}});
  rom.PutBytes(0x08B8679C, colours);
  rom.PutBytes(0x08B87544,
               attract_screen_rom::ColourBytes(
                   {{kGround, Rgb(10, 4, 12)}, {kWhiteInk, Rgb(31, 31, 31)}, {kYellowInk, Rgb(31, 27, 8)}}));
  rom.PutBytes(0x08B87544 + 32, std::vector<uint8_t>(64, 0));
}

void PutReadableOpeningCaption(RomBuilder& rom) {
  // BG2 (tiles at its own base, entries in palette 2, written straight to
  // its map in video memory) shows from the opening's first frame until
  // the prologue brightens to white.
  ScreenTiles caption;
  auto words = DrawScreen({{40, kOpeningWords[0], kWhiteInk},
                           {56, kOpeningWords[1], kWhiteInk},
                           {88, kOpeningWords[2], kYellowInk},
                           {104, kOpeningWords[3], kYellowInk}},
                          28, 124);
  attract_screen_rom::PutFitting(rom, 0x08B2A12C, 0x08B2A6A8, caption.Map(words, 0x2000));
  attract_screen_rom::PutFitting(rom, 0x08B26574, 0x08B2A12C, caption.Compressed());
  rom.PutBytes(0x08B2C14C,
               attract_screen_rom::ColourBytes(
                   {{kGround, Rgb(4, 4, 10)}, {kWhiteInk, Rgb(31, 31, 31)}, {kYellowInk, Rgb(31, 27, 8)}}));
}

void PutReadableWipeScenesCaption(RomBuilder& rom) {
  // Its map entries are stored 0x1F00 above the palette-14 entries of its
  // tiles, which sit 0x100 tiles into its tile area: tile i is stored as i.
  ScreenTiles caption;
  auto words = DrawScreen({{56, kWipeScenesWords[0], kWhiteInk},
                           {72, kWipeScenesWords[1], kWhiteInk},
                           {88, kWipeScenesWords[2], kWhiteInk}},
                          0, 0);
  attract_screen_rom::PutFitting(rom, 0x08B2CB7C, 0x08B2D048, caption.Map(words, 0));
  attract_screen_rom::PutFitting(rom, 0x08B2C16C, 0x08B2CB7C, caption.Compressed());
  // The layer's own colours, which it fades to from white: white too.
  rom.Put16Run(0x08B2D048 + 2, 15, Rgb(31, 31, 31));
}

void PutReadableOpeningBackdrop(RomBuilder& rom) {
  constexpr int kRows = opening_rom::kRows;
  constexpr int kWordsEvery = 96;  // pixels between two pairs of lines
  choice_screens_rom::TileSheet picture(kScreenTilesWide, kRows);
  picture.Box(0, 0, 8 * kScreenTilesWide, 8 * kRows, 0, kGround);
  for (int top = 40; top + 40 < 8 * kRows; top += kWordsEvery) {
    DrawWords(picture, (8 * kScreenTilesWide - WordsWidth(kMontageWords[0])) / 2, top, kMontageWords[0],
              kWhiteInk);
    DrawWords(picture, (8 * kScreenTilesWide - WordsWidth(kMontageWords[1])) / 2, top + 16, kMontageWords[1],
              kYellowInk);
  }
  std::vector<std::vector<uint8_t>> rows;
  for (int row = 0; row < kRows; ++row) {
    const auto at = picture.Bytes().begin() + opening_rom::kRowTileBytes * row;
    rows.emplace_back(at, at + opening_rom::kRowTileBytes);
  }
  opening_rom::PutBackdropPicture(rom, rows);
  rom.PutBytes(0x08B860B8,
               attract_screen_rom::ColourBytes(
                   {{kGround, Rgb(6, 4, 12)}, {kWhiteInk, Rgb(31, 31, 31)}, {kYellowInk, Rgb(31, 27, 8)}}));
}

namespace {

// A text scene's portrait: where its two sheets and its colours lie.
struct TextScenePortrait {
  uint32_t sheet1, colors, sheet2;
};
// The twelve scenes' portraits, as the opening reads them.
const std::vector<std::vector<TextScenePortrait>>& TextScenePortraits() {
  static const std::vector<std::vector<TextScenePortrait>> scenes = {
      {{0x08B50234, 0x08B50AA4, 0x08B5075C},
       {0x08B50AC4, 0x08B513EC, 0x08B51054},
       {0x08B5140C, 0x08B51DF0, 0x08B51A88}},
      {{0x08B51E10, 0x08B52818, 0x08B5241C},
       {0x08B53290, 0x08B53DA4, 0x08B53928},
       {0x08B52838, 0x08B53270, 0x08B52EB8},
       {0x08B53DC4, 0x08B54870, 0x08B54480}},
      {{0x08B54890, 0x08B55110, 0x08B54DE4}, {0x08B55130, 0x08B559D0, 0x08B55658}},
      {{0x08B559F0, 0x08B56460, 0x08B5609C},
       {0x08B56480, 0x08B56F90, 0x08B56BB8},
       {0x08B56FB0, 0x08B57AD0, 0x08B57770}},
      {{0x08B57AF0, 0x08B58580, 0x08B581F0},
       {0x08B585A0, 0x08B59084, 0x08B58CDC},
       {0x08B590A4, 0x08B59ACC, 0x08B59764}},
      {{0x08B59AEC, 0x08B5A44C, 0x08B5A0F0}, {0x08B5A46C, 0x08B5AD88, 0x08B5A9E4}},
      {{0x08B5ADA8, 0x08B5B664, 0x08B5B344},
       {0x08B5C878, 0x08B5D120, 0x08B5CE54},
       {0x08B5B684, 0x08B5BFC8, 0x08B5BC4C},
       {0x08B5BFE8, 0x08B5C858, 0x08B5C538}},
      {{0x08B5D140, 0x08B5DABC, 0x08B5D700}, {0x08B5DADC, 0x08B5E3C8, 0x08B5E040}},
      {{0x08B60E7C, 0x08B61784, 0x08B61440},
       {0x08B617A4, 0x08B6201C, 0x08B61CF8},
       {0x08B6203C, 0x08B62900, 0x08B625B4}},
      {{0x08B5E3E8, 0x08B5EEEC, 0x08B5EB44},
       {0x08B5EF0C, 0x08B5F908, 0x08B5F554},
       {0x08B5F928, 0x08B603E4, 0x08B60088},
       {0x08B60404, 0x08B60E5C, 0x08B60AC0}},
      {{0x08B62920, 0x08B63268, 0x08B62F4C},
       {0x08B63288, 0x08B63C1C, 0x08B6391C},
       {0x08B63C3C, 0x08B644CC, 0x08B64164}},
      {{0x08B644EC, 0x08B65184, 0x08B64D80}, {0x08B651A4, 0x08B65E64, 0x08B65A68}},
  };
  return scenes;
}

// A card of 96 x 64 pixels in the two pieces the plates are drawn as: a
// 64 x 64 piece of tiles 0-63 and a 32 x 64 piece of tiles 64-95, each
// laid out row by row (the opening maps sprite tiles in one dimension).
constexpr int kCardTilesWide = 12;
constexpr int kCardTilesHigh = 8;
constexpr int kPortraitSheetBytes = 0xF00;
constexpr uint16_t kCardLayout[] = {2, 0x0000, 0xC000, 0, 0x8000, 0xC000 | 64, 64};

std::vector<uint8_t> CardSheet(int scene, int portrait) {
  constexpr int kBorder = 3, kFill = 1;
  choice_screens_rom::TileSheet card(kCardTilesWide, kCardTilesHigh);
  card.Box(0, 0, 8 * kCardTilesWide, 8 * kCardTilesHigh, kBorder, kFill, true);
  const std::string first = TextSceneWords(scene), second = "portrait " + std::to_string(portrait);
  DrawWords(card, (8 * kCardTilesWide - WordsWidth(first)) / 2, 16, first, kWhiteInk);
  DrawWords(card, (8 * kCardTilesWide - WordsWidth(second)) / 2, 36, second, kYellowInk);
  std::vector<uint8_t> sheet(kPortraitSheetBytes, 0);
  for (int row = 0; row < kCardTilesHigh; ++row) {
    for (int column = 0; column < kCardTilesWide; ++column) {
      const int tile = column < 8 ? 8 * row + column : 64 + 4 * row + column - 8;
      std::memcpy(&sheet[32u * static_cast<size_t>(tile)],
                  &card.Bytes()[32u * static_cast<size_t>(row * kCardTilesWide + column)], 32);
    }
  }
  return EncodeLz77(sheet);
}

}  // namespace

void PutReadableOpeningTextScenes(RomBuilder& rom) {
  // The plate's frame and every window shape: the card.
  for (const uint32_t layout : {0x08B18258u, 0x08B18278u, 0x08B182A6u, 0x08B182E6u, 0x08B18318u, 0x08B18350u})
    rom.PutBytes(layout, {reinterpret_cast<const uint8_t*>(kCardLayout), sizeof kCardLayout});
  // Each picture must end before the next thing the opening reads.
  std::vector<uint32_t> starts;
  for (const auto& scene : TextScenePortraits())
    for (const TextScenePortrait& p : scene) starts.insert(starts.end(), {p.sheet1, p.colors, p.sheet2});
  std::sort(starts.begin(), starts.end());
  auto end = [&](uint32_t at) { return *std::upper_bound(starts.begin(), starts.end(), at); };
  // The shadow copies are left empty: the cards stand alone.
  const std::vector<uint8_t> noShadow = EncodeLz77(std::vector<uint8_t>(kPortraitSheetBytes, 0));
  const std::vector<uint8_t> colours = attract_screen_rom::ColourBytes(
      {{1, Rgb(4, 6, 16)}, {kWhiteInk, Rgb(31, 31, 31)}, {3, Rgb(31, 24, 8)}, {kYellowInk, Rgb(31, 27, 8)}});
  for (size_t scene = 0; scene < TextScenePortraits().size(); ++scene) {
    const auto& portraits = TextScenePortraits()[scene];
    for (size_t n = 0; n < portraits.size(); ++n) {
      const TextScenePortrait& p = portraits[n];
      attract_screen_rom::PutFitting(rom, p.sheet1, end(p.sheet1),
                                     CardSheet(static_cast<int>(scene) + 1, static_cast<int>(n) + 1));
      attract_screen_rom::PutFitting(rom, p.sheet2, end(p.sheet2), noShadow);
      rom.PutBytes(p.colors, colours);
    }
  }
}

void PutReadableClassReelStars(RomBuilder& rom) {
  // Sprite palettes 14 and 15: a gold rim, the rest the letters' white.
  std::vector<uint16_t> colours(32, Rgb(31, 31, 31));
  colours[0] = colours[16] = 0;
  colours[1] = colours[17] = Rgb(31, 24, 8);
  rom.PutBytes(0x08B0D3A4, {reinterpret_cast<const uint8_t*>(colours.data()), 2 * colours.size()});
  // The tiles from sprite tile 0x300 in rows of 32: no weapon icons (the
  // road's classes use none), the spark at 0x310, an 8 x 8 plus, and the
  // star at 0x312, 16 x 16 with four points.
  choice_screens_rom::TileSheet tiles(32, 2);
  tiles.Box(8 * 0x10 + 3, 1, 2, 6, 0, 2);
  tiles.Box(8 * 0x10 + 1, 3, 6, 2, 0, 2);
  constexpr int kStarX = 8 * 0x12;
  tiles.Box(kStarX + 1, 7, 14, 2, 0, 1);
  tiles.Box(kStarX + 7, 1, 2, 14, 0, 1);
  tiles.Box(kStarX + 5, 5, 6, 6, 0, 1, true);
  tiles.Box(kStarX + 6, 6, 4, 4, 0, 2);
  attract_screen_rom::PutFitting(rom, 0x08B0D1A4, 0x08B0D3A4, EncodeLz77(tiles.Bytes()));
}

void PutReadableTitleScreen(RomBuilder& rom) {
  // BG1 (tiles from VRAM tile 0x180, palette 14): the sky. BG0 (tiles from
  // VRAM tile 0x280, palette 15): the name on a band across the screen.
  ScreenTiles back, front;
  choice_screens_rom::TileSheet sky(kScreenTilesWide, kScreenTilesHigh);
  sky.Box(0, 0, 8 * kScreenTilesWide, 160, 0, kGround);
  auto name = DrawScreen({{40, kTitleWords[0], kWhiteInk}, {64, kTitleWords[1], kYellowInk}}, 24, 96);
  attract_screen_rom::PutFitting(rom, 0x08B18958, 0x08B1A900, EncodeLz77(std::vector<uint8_t>(32, 0)));
  attract_screen_rom::PutFitting(rom, 0x08B1C088, 0x08B1C5EC, back.Map(sky, 0x180));
  attract_screen_rom::PutFitting(rom, 0x08B1A900, 0x08B1C088, back.Compressed());
  attract_screen_rom::PutFitting(rom, 0x08B1D49C, 0x08B1D784, front.Map(name, 0));
  attract_screen_rom::PutFitting(rom, 0x08B1C60C, 0x08B1D49C, front.Compressed());
  rom.PutBytes(0x08B1C5EC, attract_screen_rom::ColourBytes({{kGround, Rgb(3, 5, 12)}}));
  rom.PutBytes(0x08B1D784, attract_screen_rom::ColourBytes({{kGround, kTitleFrontColor},
                                                            {kWhiteInk, Rgb(31, 31, 31)},
                                                            {kYellowInk, Rgb(31, 27, 8)}}));
  // The sprites: nothing but the prompt, whose colour 8 blinks through
  // shades of white bright enough to read.
  constexpr int kPromptInk = 8;
  PutPicture(rom, 0x08B1D7A4, 0x3000, 0);
  for (const uint32_t colors : {0x08B244B0u, 0x08B22C68u, 0x08B24090u, 0x08B25FA0u, 0x08B24EC0u})
    rom.Put16Run(colors, 16, Rgb(3, 3, 3));
  rom.Put16Run(0x08B21F04, 64, 0);
  for (int i = 0; i < 16; ++i)
    rom.Put16(0x08B21F84 + 2 * static_cast<uint32_t>(i), Rgb(16 + i, 16 + i, 16 + i));
  // The prompt's sprites show sheet columns 26-31 of tile rows 13-14 (its
  // left half) and 15-16 (its right half); the sheet is loaded from row 12.
  choice_screens_rom::TileSheet line(12, 2);
  DrawWords(line, (96 - WordsWidth(kTitlePromptWords)) / 2, 3, kTitlePromptWords, kPromptInk);
  choice_screens_rom::TileSheet sheet(32, 8);
  for (int half = 0; half < 2; ++half)
    for (int row = 0; row < 2; ++row)
      for (int column = 0; column < 6; ++column)
        std::memcpy(&sheet.Bytes()[32u * static_cast<size_t>((1 + 2 * half + row) * 32 + 26 + column)],
                    &line.Bytes()[32u * static_cast<size_t>(row * 12 + 6 * half + column)], 32);
  const uint32_t prompt = rom.Add(EncodeLz77(sheet.Bytes()));
  for (uint32_t l = 0; l < kLanguageCount; ++l) rom.Put32(0x08B179C0 + 4 * l, prompt);
}

void PutBootScreenPictures(RomBuilder& rom) {
  for (uint32_t l = 0; l < kLanguageCount; ++l) {
    rom.Put32(0x08B1891C + 4 * l,
              rom.Add(EncodeLz77(std::vector<uint8_t>(32, static_cast<uint8_t>(0x10 + l)))));
    rom.Put32(0x08B18930 + 8 * l,
              AddTileBlock(rom, {static_cast<uint16_t>(0x100 + l), static_cast<uint16_t>(0x180 + l)}));
    rom.Put32(0x08B18930 + 8 * l + 4, AddTileBlock(rom, {static_cast<uint16_t>(0x300 + l)}));
  }
  rom.Put16Run(0x08B8B7F8, 16, kBootFirstScreenColor);
  PutPicture(rom, 0x08B86310, 64, 0x21);
  PutTileBlock(rom, 0x08B861B8, {0x41, 0x42});
  PutPicture(rom, 0x08B86984, 64, 0x43);
  PutTileBlock(rom, 0x08B867BC, {0x44});
  rom.Put16Run(0x08B8679C, 16, kBootLogoFirstColor);
  rom.Put16Run(0x08B87544, 48, kBootLogoSecondColor);
}

void PutTitleScreenPictures(RomBuilder& rom) {
  for (const uint32_t tiles : {0x08B18958u, 0x08B1A900u, 0x08B1C60Cu, 0x08B1D7A4u, 0x08B240B0u, 0x08B242ACu,
                               0x08B21FA4u, 0x08B22C88u, 0x08B25FC0u, 0x08B26508u, 0x08B24EE0u, 0x08B244D0u})
    PutPicture(rom, tiles, 64, 0x11);
  for (const uint32_t map : {0x08B1C088u, 0x08B1D49Cu, 0x08B229B8u, 0x08B23CC4u, 0x08B25C2Cu, 0x08B24DBCu})
    PutPicture(rom, map, 64, 0x05);
  rom.Put16Run(0x08B1C5EC, 16, kTitleBackColor);
  rom.Put16Run(0x08B1D784, 16, kTitleFrontColor);
  for (const uint32_t colors : {0x08B244B0u, 0x08B22C68u, 0x08B24090u, 0x08B25FA0u, 0x08B24EC0u})
    rom.Put16Run(colors, 16, Rgb(3, 3, 3));
  rom.Put16Run(0x08B264A8, 48, Rgb(4, 4, 4));
  rom.Put16Run(0x08B26554, 16, Rgb(5, 5, 5));
  rom.Put16Run(0x08B21F04, 64, Rgb(6, 6, 6));
  for (int i = 0; i < 16; ++i) rom.Put16(0x08B21F84 + 2 * static_cast<uint32_t>(i), TitlePromptShade(i));
  const uint32_t prompt = rom.Add(EncodeLz77(std::vector<uint8_t>(32, 0x77)));
  for (uint32_t l = 0; l < kLanguageCount; ++l) rom.Put32(0x08B179C0 + 4 * l, prompt);
}
