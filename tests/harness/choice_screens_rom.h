// Pictures of our own drawing for the screens that wait for a choice before
// the map: the language choice (its labels, a framed backdrop and a picture
// per language), the title's file menu and the save-slot picker (backdrop,
// entry frames, the slot panels, the hands and the prompt with its words)
// and the new-game mode choice (window frame, header, three panels with
// their labels, the hand and the modes' descriptions). The chosen entry of
// each is drawn brighter than the others. Nothing of it comes from a game.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/harness/attract_screen_rom.h"
#include "tests/harness/readable_font.h"
#include "tests/harness/rom_builder.h"
#include "tests/harness/rules_rom.h"

namespace choice_screens_rom {

// The colours of the entries not chosen: the file menu's entry frames and
// the fill of the slot panels and the mode panels. The chosen one shows
// none of them.
constexpr uint16_t kOtherEntryColour = Rgb(7, 9, 16);
constexpr uint16_t kOtherPanelFill = Rgb(3, 4, 9);
// The hands' colour on the file menu, the slot lists and the mode choice,
// which no text takes: a hand beside a word reads as no letter.
constexpr uint16_t kHandColour = Rgb(26, 20, 31);
// The mode choice's header frame, a colour no other picture of its screen
// takes.
constexpr uint16_t kModeHeaderFrameColour = Rgb(14, 18, 31);

// 4-bit tiles laid out as the display reads sprites and pictures: rows of
// `tilesPerRow` tiles, drawn by pixel.
class TileSheet {
 public:
  TileSheet(int tilesPerRow, int rows);
  void Pixel(int x, int y, int colour);
  // A rectangle of `fill` with a one-pixel `border` (0: none); `round`
  // leaves its corners empty.
  void Box(int x, int y, int width, int height, int border, int fill, bool round = false);
  int Word(int x, int y, const std::string& word, int ink);  // the column after it
  std::vector<uint8_t>& Bytes() { return bytes_; }
  int TilesPerRow() const { return tilesPerRow_; }

 private:
  int tilesPerRow_;
  std::vector<uint8_t> bytes_;
};

// A compressed width/height-prefixed tile block, `columns` x `rows` of
// `entries` (row by row).
std::vector<uint8_t> CompressedTileBlock(int columns, int rows, const std::vector<uint16_t>& entries);
// The same block uncompressed.
std::vector<uint8_t> TileBlockBytes(int columns, int rows, const std::vector<uint16_t>& entries);

// The language choice: labels, picture sprites and their palette, the
// framed backdrop drawn from the window skin's tiles.
void PutLanguageChoicePictures(RomBuilder& rom);

// The file menu and the slot picker: backdrop, frames, panels, hands,
// prompt and their colours, the prompt's words.
void PutFileMenuPictures(RulesRom& rom);

// The chapter title images the slot panels show, by title id, the words
// on a panel's line before its slot name; other ids show none. With
// `inkedEnds` the tiles past the 16 columns a panel shows are filled, as
// in a ROM whose images are not blank there.
void PutSlotTitleImages(RomBuilder& rom, const std::vector<std::pair<int, std::string>>& titles,
                        bool inkedEnds = false);

// Once a table of title images is in place (one picture for every id), the
// title an empty slot's panel shows reads "Empty".
void PutEmptySlotTitle(RomBuilder& rom);

// The new-game mode choice: frame, header, panels, labels, hand, colours
// and the three descriptions.
void PutModeChoicePictures(RulesRom& rom);

// The pictures the road draws in the file menu's language sheet (from
// sprite tile 0) and in the mode choice's sheet (from its first tile,
// sprite tile 0x40).
std::vector<SheetPicture> FileMenuSheetPictures();
std::vector<SheetPicture> ModeChoiceSheetPictures();

}  // namespace choice_screens_rom
