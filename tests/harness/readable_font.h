// A font of the test ROMs' own drawing that a person and a test can both
// read: the printable characters as 5 x 7 letters (with descenders) in both
// glyph tables, the one-column glyphs of every language (digits, dash, signs
// and the letters of the labels) and the text palettes; the window skins of
// the four window colours; and a reader that turns a background's tile map
// back into text through that font. Nothing of it comes from any game.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/harness/attract_screen_rom.h"
#include "tests/harness/rom_builder.h"

// A blank one column wide: the labels a pointing hand points at begin with
// it, so that their letters start where the hand's finger ends.
constexpr char kColumnBlank = '\x7F';

// Both glyph tables, the special glyph tables of the five languages and the
// font, second font, help and talk text palettes.
void PutReadableFont(RomBuilder& rom);

// The window skins: primary and secondary tiles and palettes A, B and C of
// each window colour, framed after the engine's frame templates.
void PutReadableWindowSkins(RomBuilder& rom);
// The skins' tiles (the same in every window colour), uncompressed.
std::vector<uint8_t> ReadableWindowSkinTiles();

// The body colour of each window colour's skin (5-bit channels), and the
// colour of a menu's highlight bar in it.
constexpr uint16_t kReadableWindowBodies[4][3] = {{4, 6, 16}, {16, 4, 4}, {4, 12, 6}, {9, 9, 9}};
constexpr uint16_t ReadableHighlightBarColor(int windowColor) {
  const uint16_t* body = kReadableWindowBodies[windowColor];
  return Rgb(body[0] + 8, body[1] + 8, body[2] + 8);
}

// The glyph grid's first row within the 16 rows of a text line. A menu
// draws the highlight bar on the lower 8 rows of an item's text line and
// points the hand at its middle rows, so the letters stand low in the line:
// the small letters fill rows 8 to 12, on the bar, and the capitals reach up
// to row 6.
constexpr int kReadableGlyphTop = 6;

// The colour of plain ink in 4-bit tiles, and the colour a filled text
// line's empty pixels take: the reader reads both as text.
constexpr uint8_t kReadableInkColor = 2;
constexpr uint8_t kReadableFillColor = 4;
// The colour of greyed text (4.5:1 and more on the screens' backdrops).
constexpr uint16_t kReadableGreyedTextColor = Rgb(24, 24, 25);

// The width in pixels that `text` takes in the font, its last glyph's
// trailing blank column included.
int ReadableTextWidth(const std::string& text);

// `word` in the font's narrow label letters where it has them (codes of
// their own, read as the same letters): a label that a window places a
// fixed few pixels before a figure of three digits.
std::string ReadableLabelWord(const std::string& word);

// The longest start of `text` whose width in the font fits `room` pixels:
// what a place that ends a text on its last whole letter shows of it.
std::string ReadableTextWithin(const std::string& text, int room);
// The same for a text given the rest of its line (its field), whose last
// letter is judged by its ink: its blank column may pass the field.
std::string ReadableTextInField(const std::string& text, int field);

// `base` widened to `pixels` in the font's widest letter ('W') and then,
// while room is left, narrower ones: a name as wide as a field's room.
std::string ReadableWidened(const std::string& base, int pixels);

// Draws `text` in the font in colour `color` into 4-bit tiles laid out as
// rows of `tilesWide` tiles: the 16 rows of its text line from pixel row
// `top`, its first glyph at pixel `x`. Ink outside the tiles is dropped.
void DrawReadableText(std::vector<uint8_t>& tiles, int tilesWide, int x, int top, const std::string& text,
                      uint8_t color);

// One line of text read from a map: the map row of its top tiles and what it
// says. Glyphs further apart than a space are joined by one space; ink that
// no glyph explains reads as '?'.
struct ReadTextLine {
  int row;
  std::string text;
};

// Reading one line of text from its ink, for the map reader here and the
// reader of rendered pictures: column x of `ink` has bit r set where row r of
// the line's 16 is ink; the glyphs' top row is row 3 and their descenders
// end at row 11, so ink above or below them never matches a glyph. Reads
// left to right, the widest glyph that matches whole and is followed by a
// blank column first; a run of ink that none explains reads as one '?'.
struct InkLineReading {
  std::string text;
  int explained = 0;  // ink pixels of the glyphs read; 0 when none read
};
InkLineReading ReadInkColumns(const uint16_t* ink, int width);

// The font's ink colours (15-bit): every text palette's text colours and the
// colours the highlighted text runs through.
std::vector<uint16_t> ReadableInkColors();
// The text palette itself, by index (the colours the engine draws text in).
std::array<uint16_t, 16> ReadableTextColors();

// Reads a 32 x `rows` map of 4-bit tiles whose tile data starts at `tiles`
// (`tileBytes` long). Tiles with a colour that no text colour uses (window
// frames, pictures) read as empty. Only rows where a glyph reads are given.
std::vector<ReadTextLine> ReadMapText(const uint16_t* map, int rows, const uint8_t* tiles, size_t tileBytes);

// The text background `bg`'s map buffer shows through its tile data in video
// RAM; empty when the display hides the background.
std::vector<ReadTextLine> ReadBgText(int bg);

// `text` with each run of spaces read as one: the blanks between places on
// a line, whatever their width.
std::string OneSpaced(const std::string& text);

// The pixel columns from `fromX` up to `toX` where background `bg`'s map
// shows ink (any colour but 0) on map rows `row` and `row` + 1: where a
// text line put there has letters, whatever their colours.
std::vector<int> BgInkColumns(int bg, int row, int fromX, int toX);

// Lines of text by their place, followed from poll to poll: a line is
// reported once it reads the same two polls running, so that text being
// drawn, moved or faded in shows once, as it settles.
class SettledTextLines {
 public:
  // Takes `now` as already reported.
  void Start(const std::map<int, std::string>& now) { reported_ = seen_ = now; }
  // "<name><place>: <text>" for a line that reads anew, "<name><place>
  // cleared" for one that no longer reads; by place.
  std::vector<std::string> Poll(std::map<int, std::string> now, const std::string& name);

 private:
  std::map<int, std::string> reported_;
  std::map<int, std::string> seen_;  // at the last poll
};

// Follows the text the tile maps of the shown backgrounds in `mask` hold
// (ReadBgText), whatever covers it in the picture: for what the picture
// cannot show, such as a list under an opaque layer.
class ScreenTextWatch {
 public:
  explicit ScreenTextWatch(int mask = 0) : mask_(mask) {}
  bool Active() const { return mask_ != 0; }
  // Takes what the maps hold now as already reported.
  void Start();
  // "map BG0 row 3: Items" for a row that reads anew, "map BG0 row 3
  // cleared" for one that no longer reads.
  std::vector<std::string> Poll();

 private:
  int mask_;
  SettledTextLines rows_[4];
};

// Draws `word` in the readable letters into 4-bit tiles laid out
// `tilesPerRow` to a row (a sprite sheet or a background picture), the
// letters' top row at pixel row `y`, from pixel column `x`, in colour `ink`;
// `rows` rows of each letter (7 and up to 3 of descender). Returns the
// column after the word.
int DrawReadableWord(std::vector<uint8_t>& tiles, int tilesPerRow, int x, int y, const std::string& word,
                     int ink, int rows = 10);

// A picture the road draws in a sprite sheet, in the sheet's tiles (rows
// of 32): its first tile and its width and height in tiles. Its blank
// tiles are see-through by design (the room round a word in its label, a
// window open inside): a mark there would cover what stands behind.
struct SheetPicture {
  int tile;
  int columns;
  int rows;
};

// The title's file menu's labels as words, 112 x 16 each: the main list's
// in their sheet; the extras' and the picker's in the language's panel
// sheet, which a ROM without the menu's pictures gets with them alone.
void PutReadableFileMenuLabels(RomBuilder& rom);
// The extras' and the picker's labels drawn into a panel sheet (32 tiles a
// row, twelve rows at least) at the tiles the menu reads them from.
void DrawReadableFileMenuPanelLabels(std::vector<uint8_t>& sheet);
// The labels' pictures: in the main list's sheet, and in the panel sheet.
std::vector<SheetPicture> ReadableFileMenuLabelPictures();
std::vector<SheetPicture> ReadableFileMenuPanelLabelPictures();
// The words of an entry's label and of an extra's, by the position of its
// bit; "" for a bit that names none.
const char* ReadableFileMenuEntryLabel(int bit);
const char* ReadableFileMenuExtraLabel(int bit);

// The chapter status screen's label sheet for every language: the words
// for the party's count, the enemies' count and the map's A (find the
// unit), capitals only 7 rows high and no descenders, each in its 32 x 8
// cell side by side on one row of tiles, with their palette.
void PutReadableChapterStatusLabels(RomBuilder& rom);
// The labels' pictures in their sheet: a 32 x 8 label for each word.
std::vector<SheetPicture> ReadableChapterStatusLabelPictures();
