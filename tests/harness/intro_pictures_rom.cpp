#include "tests/harness/intro_pictures_rom.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/ram_layout.h"
#include "engine/display/scanline_effects.h"
#include "engine/text/font.h"
#include "flow/crest_spin.h"
#include "flow/new_game_intro.h"
#include "tests/harness/attract_screen_rom.h"
#include "tests/harness/choice_screens_rom.h"
#include "tests/harness/encoders.h"

namespace intro_pictures_rom {
namespace {

using choice_screens_rom::TileSheet;

// Each picture must end where the next ROM item begins.
constexpr uint32_t kIntroSpriteTiles = 0x08B938E8;  // to sprite tile 0x200
constexpr uint32_t kIntroSpriteColours = 0x08B93E60;
constexpr uint32_t kSecondPictureTiles = 0x08B92FA8;
constexpr uint32_t kSecondPictureColours = 0x08B938C8;
constexpr uint32_t kSecondPictureBlock = 0x08B9374C;
constexpr uint32_t kTitleImageTables = 0x08A90AD0;  // a table address per language
constexpr uint32_t kTitleCardColours = 0x08A99B20;  // the title card's palette source
constexpr int kTitleIds = 265;
constexpr int kTitleEntryWords = 3;
constexpr int kLanguages = 5;
constexpr int kBackdropTileRows = 20;  // 640 tiles: the picture's map shows them in order

void PutFitting(RomBuilder& rom, uint32_t address, uint32_t end, const std::vector<uint8_t>& bytes) {
  if (address + bytes.size() > end) std::abort();
  rom.PutBytes(address, bytes);
}

void PutBackdrop(RomBuilder& rom) {
  // A sky darkening upwards over two rows of hills, in colours 1-15.
  TileSheet sheet(32, kBackdropTileRows);
  for (int y = 0; y < 8 * kBackdropTileRows; ++y) {
    for (int x = 0; x < 256; ++x) {
      const int near = 130 - (x * 7 % 97 < 48 ? x * 7 % 97 : 97 - x * 7 % 97) / 3;
      const int far = 112 - (x * 3 % 151 < 75 ? x * 3 % 151 : 151 - x * 3 % 151) / 4;
      const int colour = y >= near ? 15 : y >= far ? 14 : 1 + y * 12 / 112;
      sheet.Pixel(x, y, colour > 13 || y < 112 ? colour : 13);
    }
  }
  PutFitting(rom, kBackdropTilesRom, kBackdropPalettesRom, EncodeLz77(sheet.Bytes()));
  // Palette 0 a blue dusk, palette 1 a warmer one; dark enough everywhere
  // that greyed text (16, 16, 16) reads on it at 3:1 and more, and the sky's
  // top rows so near black that words blended over them keep their colour.
  for (int i = 1; i < 14; ++i) {
    rom.Put16(kBackdropPalettesRom + 2u * i, Rgb(i / 3, i / 3, 2 + i));
    rom.Put16(kBackdropPalettesRom + 32u + 2u * i, Rgb(2 + i / 2, 1 + i / 3, 3 + i / 2));
  }
  for (const uint32_t palette : {kBackdropPalettesRom, kBackdropPalettesRom + 32u}) {
    rom.Put16(palette + 2u * 14, Rgb(3, 6, 4));
    rom.Put16(palette + 2u * 15, Rgb(1, 4, 2));
  }
}

void PutCrest(RomBuilder& rom) {
  // 256-colour tiles: tile 0 empty (the rest of the crest's layer), tiles
  // 1-4 a diamond each in colours 1-3.
  std::vector<uint8_t> tiles(5 * 64, 0);
  for (int tile = 1; tile <= 4; ++tile) {
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        const int d = std::abs(2 * x - 7) + std::abs(2 * y - 7);
        if (d <= 8)
          tiles[static_cast<size_t>(64 * tile + 8 * y + x)] = static_cast<uint8_t>(d <= 2   ? 3
                                                                                   : d <= 5 ? 2
                                                                                            : 1);
      }
    }
  }
  PutFitting(rom, kCrestTilesRom, kCrestByteMapRom, EncodeLz77(tiles));
  rom.Put16(kCrestColorsRom + 2, Rgb(24, 16, 4));
  rom.Put16(kCrestColorsRom + 4, Rgb(31, 24, 8));
  rom.Put16(kCrestColorsRom + 6, Rgb(31, 31, 24));
}

void PutIntroSprites(RomBuilder& rom) {
  // The sheet is loaded at sprite tile 0x200: the banner from its tile 0, the
  // flying pair's 32 x 32 stars at 0x10 and 0x14, the sparkle at 0x18.
  TileSheet sheet(32, 4);
  for (const int tile : {0x10, 0x14}) {
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        const int d = std::abs(2 * x - 31) * std::abs(2 * y - 31);
        if (d < 40 || std::abs(2 * x - 31) + std::abs(2 * y - 31) < 12)
          sheet.Pixel(8 * tile + x, y, d < 12 ? 2 : 1);
      }
  }
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      if (std::abs(2 * x - 15) + std::abs(2 * y - 15) < 8) sheet.Pixel(8 * 0x18 + x, y, 2);
  sheet.Box(0, 30, 128, 1, 0, 1);  // the banner: a gold line
  PutFitting(rom, kIntroSpriteTiles, kIntroSpriteColours, EncodeLz77(sheet.Bytes()));
  rom.Put16(kIntroSpriteColours + 2, Rgb(31, 24, 8));
  rom.Put16(kIntroSpriteColours + 4, Rgb(31, 31, 31));
  rom.Put16(kIntroSpriteColours + 6, Rgb(4, 6, 14));
}

void PutSecondPicture(RomBuilder& rom) {
  // A lattice of small diamonds that drifts over the sky.
  TileSheet tiles(2, 1);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      if (std::abs(2 * x - 7) + std::abs(2 * y - 7) < 6) tiles.Pixel(8 + x, y, 1);
  PutFitting(rom, kSecondPictureTiles, kSecondPictureBlock, EncodeLz77(tiles.Bytes()));
  std::vector<uint16_t> entries;
  for (int r = 0; r < 32; ++r)
    for (int c = 0; c < 32; ++c) entries.push_back((r + c) % 4 == 0 ? 1 : 0);
  PutFitting(rom, kSecondPictureBlock, kSecondPictureColours,
             choice_screens_rom::CompressedTileBlock(32, 32, entries));
  rom.Put16(kSecondPictureColours + 2, Rgb(20, 24, 31));
}

// The sine table (4096 = 1), with the cosine's last quarter after it: the
// title sequence turns and zooms its sprites by its first entries, and the
// file menu's backdrop waves by it.
void PutSineTable(RomBuilder& rom) {
  constexpr int kEntries = 256 + kRomCosineOffset;
  for (int k = 0; k < kEntries; ++k) {
    const double value = std::round(4096.0 * std::sin(2.0 * 3.14159265358979323846 * k / 256.0));
    rom.Put16(kRomSineTableAddress + 2u * static_cast<uint32_t>(k),
              static_cast<uint16_t>(static_cast<int16_t>(value)));
  }
}

void PutTitleImage(RomBuilder& rom) {
  // 64 tiles, two rows of 32; tile 0 stays empty (it fills the title's
  // layer) and so do the last three of each row (the map shows the image
  // three columns in).
  // The word and its underline keep to the image's first 64 pixels: the
  // chapter status shows them as the first of its title card's three lines
  // (the image's pixels 0-63, 64-95 and 96-159 on lines of their own).
  // A road chapter's number stands in the image's pixels 64-95: the second
  // line of the chapter status's card, and after the word on a save
  // panel's one line.
  auto titleImage = [&rom](const std::string& number) {
    TileSheet image(32, 2);
    image.Box(6, 14, 52, 1, 0, 2);
    image.Word(12, 3, "Chapter", 1);
    if (!number.empty()) image.Word(66, 3, number, 1);
    return rom.Add(EncodeLz77(image.Bytes()));
  };
  const uint32_t address = titleImage("");
  // Every other id's entry names the one image. A word that is no ROM
  // address before them keeps the program's start-up search from taking
  // their equal addresses for a moving-unit sprite table.
  std::vector<uint8_t> table(4u + 4u * kTitleEntryWords * kTitleIds, 0xFF);
  for (int id = 0; id < kTitleIds; ++id) std::memcpy(&table[4u + 4u * kTitleEntryWords * id], &address, 4);
  for (int chapter = 0; chapter < kRoadTitledChapters; ++chapter) {
    const uint32_t own = titleImage(std::to_string(chapter));
    std::memcpy(&table[4u + 4u * kTitleEntryWords * RoadChapterTitleId(chapter)], &own, 4);
  }
  const uint32_t tableAddress = rom.Add(table) + 4u;
  for (int language = 0; language < kLanguages; ++language)
    rom.Put32(kTitleImageTables + 4u * language, tableAddress);
  rom.Put16(kTitleCardColours + 2, Rgb(31, 31, 31));
  rom.Put16(kTitleCardColours + 4, Rgb(31, 20, 4));
}

constexpr const char* kIntroPageWords[kNewGameIntroPages] = {
    "A quiet land...", "...kept its old crest.", "It turns again.",   "Roads open,",
    "armies gather,",  "a lord rides out.",      "The story begins.",
};

}  // namespace

void PutNewGameIntroPages(RomBuilder& rom, int holdFrames) {
  // Words on tile rows 9 and 10 of a 30 x 11 block; tile 0 stays empty.
  constexpr int kColumns = 30, kRows = 11, kTextRow = 9, kTextTiles = 26;
  for (int language = 0; language < kLanguageCount; ++language) {
    std::vector<uint8_t> list;
    for (int page = 0; page < kNewGameIntroPages; ++page) {
      TileSheet tiles(kTextTiles + 1, 2);
      tiles.Word(8 + 4, 3, kIntroPageWords[page], 1);
      // The sheet's rows: tile 1 + c on the first, 1 + kTextTiles + c on the second.
      std::vector<uint8_t> packed(32u * (1 + 2 * kTextTiles), 0);
      for (int row = 0; row < 2; ++row)
        for (int c = 0; c < kTextTiles; ++c)
          std::memcpy(&packed[32u * (1 + row * kTextTiles + c)],
                      &tiles.Bytes()[32u * (row * (kTextTiles + 1) + 1 + c)], 32);
      std::vector<uint16_t> entries(kColumns * kRows, 0);
      for (int row = 0; row < 2; ++row)
        for (int c = 0; c < kTextTiles; ++c)
          entries[(kTextRow + row) * kColumns + 2 + c] = static_cast<uint16_t>(1 + row * kTextTiles + c);
      NewGameIntroPage record = {};
      record.tiles = rom.Add(EncodeLz77(packed));
      record.tileBlock = rom.Add(choice_screens_rom::CompressedTileBlock(kColumns, kRows, entries));
      record.holdFrames = static_cast<int16_t>(holdFrames);
      const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
      list.insert(list.end(), bytes, bytes + sizeof record);
    }
    rom.Put32(kNewGameIntroPageListsRom + 4u * static_cast<uint32_t>(language), rom.Add(list));
  }
}

void PutChapterIntroPictures(RomBuilder& rom) {
  PutBackdrop(rom);
  PutCrest(rom);
  PutIntroSprites(rom);
  PutSecondPicture(rom);
  PutSineTable(rom);
  PutTitleImage(rom);
}

}  // namespace intro_pictures_rom
