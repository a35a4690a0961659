// A font of the test ROMs' own drawing that a person and a test can both
// read: the printable characters as 5 x 7 letters (with descenders) in both
// glyph tables, the one-column glyphs of every language (digits, dash, signs
// and the letters of the labels) and the text palettes; the window skins of
// the four window colours; and a reader that turns a background's tile map
// back into text through that font. Nothing of it comes from any game.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/harness/rom_builder.h"

// Both glyph tables, the special glyph tables of the five languages and the
// font, second font, help and talk text palettes.
void PutReadableFont(RomBuilder& rom);

// The window skins: primary and secondary tiles and palettes A, B and C of
// each window colour, framed after the engine's frame templates.
void PutReadableWindowSkins(RomBuilder& rom);

// One line of text read from a map: the map row of its top tiles and what it
// says. Glyphs further apart than a space are joined by one space; ink that
// no glyph explains reads as '?'.
struct ReadTextLine {
  int row;
  std::string text;
};

// Reads a 32 x `rows` map of 4-bit tiles whose tile data starts at `tiles`
// (`tileBytes` long). Tiles with a colour that no text colour uses (window
// frames, pictures) read as empty. Only rows where a glyph reads are given.
std::vector<ReadTextLine> ReadMapText(const uint16_t* map, int rows, const uint8_t* tiles, size_t tileBytes);

// The text background `bg`'s map buffer shows through its tile data in video
// RAM; empty when the display hides the background.
std::vector<ReadTextLine> ReadBgText(int bg);

// Follows the text the backgrounds in `mask` show from poll to poll. A row
// is reported once it reads the same two polls running, so that text being
// drawn or faded in shows once, as it settles.
class ScreenTextWatch {
 public:
  explicit ScreenTextWatch(int mask = 0) : mask_(mask) {}
  bool Active() const { return mask_ != 0; }
  // Takes what the backgrounds show now as already reported.
  void Start();
  // "BG0 row 3: Items" for a row that reads anew, "BG0 row 3 cleared" for
  // one that no longer reads.
  std::vector<std::string> Poll();

 private:
  int mask_;
  std::map<int, std::string> reported_[4];  // by row
  std::map<int, std::string> seen_[4];      // at the last poll
};

// Draws `word` in the readable letters into 4-bit tiles laid out
// `tilesPerRow` to a row (a sprite sheet or a background picture), the
// letters' top row at pixel row `y`, from pixel column `x`, in colour `ink`;
// `rows` rows of each letter (7 and up to 3 of descender). Returns the
// column after the word.
int DrawReadableWord(std::vector<uint8_t>& tiles, int tilesPerRow, int x, int y, const std::string& word,
                     int ink, int rows = 10);

// The title's file menu's entry and extras labels, as words.
void PutReadableFileMenuLabels(RomBuilder& rom);
