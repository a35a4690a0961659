#include "tests/harness/readable_font.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <optional>

#include "engine/display/shadows.h"
#include "engine/ui/window.h"
#include "port/core/memory_map.h"
#include "tests/harness/attract_screen_rom.h"
#include "tests/harness/encoders.h"

namespace {

// ROM places the engine reads the font and the skins from.
constexpr uint32_t kMainGlyphTable = 0x08798340;
constexpr uint32_t kSecondGlyphTable = 0x0879B248;
constexpr uint32_t kSpecialGlyphTables = 0x08793DDC;  // one table address per language
constexpr uint32_t kTextPalettes[] = {
    0x087B14C4,  // main font
    0x087B14E4,  // second font
    0x087B1504,  // help box
    0x087B1524,  // talk text
};
constexpr uint32_t kTextColorCycle = 0x087B1584;  // 16 colours the highlighted text runs through
constexpr int kLanguages = 5;
constexpr int kSpecialEntries = 64;

struct SkinPlaces {
  uint32_t paletteA, primaryTiles, paletteC;
};
constexpr SkinPlaces kSkins[kWindowColorCount] = {
    {0x087D9DD4, 0x087D9528, 0x087D9DF4},
    {0x087DA6C8, 0x087D9E14, 0x087DA6E8},
    {0x087DAF88, 0x087DA708, 0x087DAFA8},
    {0x087DB804, 0x087DAFC8, 0x087DB824},
};
constexpr uint32_t kSecondaryTiles = 0x087D8E34;

// A glyph drawn on a grid of 9 rows: 7 above the base line, 2 for
// descenders. '#' is ink. Leading blank columns are trimmed; the advance is
// the ink's width plus one blank column.
struct Drawing {
  char code;
  std::initializer_list<const char*> rows;
};

// clang-format off
const Drawing kDrawings[] = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {"###", ".#.", ".#.", ".#.", ".#.", ".#.", "###"}},
    {'J', {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
    {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
    {'a', {".....", ".....", ".###.", "....#", ".####", "#...#", ".####"}},
    {'b', {"#....", "#....", "####.", "#...#", "#...#", "#...#", "####."}},
    {'c', {"....", "....", ".###", "#...", "#...", "#...", ".###"}},
    {'d', {"....#", "....#", ".####", "#...#", "#...#", "#...#", ".####"}},
    {'e', {".....", ".....", ".###.", "#...#", "#####", "#....", ".###."}},
    {'f', {"..##", ".#..", "####", ".#..", ".#..", ".#..", ".#.."}},
    {'g', {".....", ".....", ".####", "#...#", "#...#", ".####", "....#", "....#", ".###."}},
    {'h', {"#....", "#....", "####.", "#...#", "#...#", "#...#", "#...#"}},
    {'i', {".#.", "...", "##.", ".#.", ".#.", ".#.", "###"}},
    {'j', {"...#", "....", "..##", "...#", "...#", "...#", "...#", "#..#", ".##."}},
    {'k', {"#...", "#...", "#..#", "#.#.", "##..", "#.#.", "#..#"}},
    {'l', {"##.", ".#.", ".#.", ".#.", ".#.", ".#.", "###"}},
    {'m', {".....", ".....", "##.#.", "#.#.#", "#.#.#", "#.#.#", "#.#.#"}},
    {'n', {".....", ".....", "####.", "#...#", "#...#", "#...#", "#...#"}},
    {'o', {".....", ".....", ".###.", "#...#", "#...#", "#...#", ".###."}},
    {'p', {".....", ".....", "####.", "#...#", "#...#", "####.", "#....", "#...."}},
    {'q', {".....", ".....", ".####", "#...#", "#...#", ".####", "....#", "....#"}},
    {'r', {"....", "....", "#.##", "##..", "#...", "#...", "#..."}},
    {'s', {".....", ".....", ".####", "#....", ".###.", "....#", "####."}},
    {'t', {".#..", ".#..", "####", ".#..", ".#..", ".#..", "..##"}},
    {'u', {".....", ".....", "#...#", "#...#", "#...#", "#...#", ".####"}},
    {'v', {".....", ".....", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'w', {".....", ".....", "#...#", "#...#", "#.#.#", "#.#.#", ".#.#."}},
    {'x', {".....", ".....", "#...#", ".#.#.", "..#..", ".#.#.", "#...#"}},
    {'y', {".....", ".....", "#...#", "#...#", "#...#", ".####", "....#", "....#", ".###."}},
    {'z', {".....", ".....", "#####", "...#.", "..#..", ".#...", "#####"}},
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", "#####"}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"####.", "....#", "....#", ".###.", "....#", "....#", "####."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {'6', {".###.", "#....", "#....", "####.", "#...#", "#...#", ".###."}},
    {'7', {"#####", "....#", "...#.", "..#..", "..#..", "..#..", "..#.."}},
    {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "....#", ".###."}},
    {'!', {"#", "#", "#", "#", "#", ".", "#"}},
    {'"', {"#.#", "#.#"}},
    {'#', {".....", ".#.#.", "#####", ".#.#.", "#####", ".#.#."}},
    {'$', {"..#..", ".####", "#.#..", ".###.", "..#.#", "####.", "..#.."}},
    {'%', {".....", "##..#", "##.#.", "..#..", ".#.##", "#..##"}},
    {'&', {".##..", "#..#.", ".##..", "#.#.#", "#..#.", "#..#.", ".##.#"}},
    {'\'', {"#", "#"}},
    {'(', {".#", "#.", "#.", "#.", "#.", "#.", ".#"}},
    {')', {"#.", ".#", ".#", ".#", ".#", ".#", "#."}},
    {'*', {".....", "#.#.#", ".###.", "#####", ".###.", "#.#.#"}},
    {'+', {".....", "..#..", "..#..", "#####", "..#..", "..#.."}},
    {',', {"..", "..", "..", "..", "..", ".#", ".#", "#."}},
    {'-', {"....", "....", "....", "####"}},
    {'.', {".", ".", ".", ".", ".", ".", "#"}},
    {'/', {"....#", "...#.", "...#.", "..#..", ".#...", ".#...", "#...."}},
    {':', {".", ".", "#", ".", ".", "#"}},
    {';', {"..", "..", ".#", "..", "..", ".#", ".#", "#."}},
    {'<', {"...#", "..#.", ".#..", "#...", ".#..", "..#.", "...#"}},
    {'=', {"....", "....", "####", "....", "####"}},
    {'>', {"#...", ".#..", "..#.", "...#", "..#.", ".#..", "#..."}},
    {'?', {".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.."}},
    {'@', {".###.", "#...#", "#.###", "#.#.#", "#.###", "#....", ".###."}},
    {'[', {"##", "#.", "#.", "#.", "#.", "#.", "##"}},
    {'\\', {"#....", ".#...", ".#...", "..#..", "...#.", "...#.", "....#"}},
    {']', {"##", ".#", ".#", ".#", ".#", ".#", "##"}},
    {'^', {"..#..", ".#.#.", "#...#"}},
    {'_', {".....", ".....", ".....", ".....", ".....", ".....", ".....", "#####"}},
    {'`', {"#.", ".#"}},
    {'{', {"..#", ".#.", ".#.", "#..", ".#.", ".#.", "..#"}},
    {'|', {"#", "#", "#", "#", "#", "#", "#", "#", "#"}},
    {'}', {"#..", ".#.", ".#.", "..#", ".#.", ".#.", "#.."}},
    {'~', {".....", ".....", ".##.#", "#.##."}},
};
// clang-format on

// The narrow digits of the one-column "100" pair.
const Drawing kNarrowOne = {'1', {".#.", "##.", ".#.", ".#.", ".#.", ".#.", "###"}};
const Drawing kNarrowZero = {'0', {"###", "#.#", "#.#", "#.#", "#.#", "#.#", "###"}};
// The experience's one-column E, which the screens put in the column right
// after the level's last digit, and the equipped weapon's, right after its
// uses: narrow and 4 pixels into its column, so that a space parts it from
// the number before and a blank from the digits after.
const Drawing kNarrowE = {'E', {"###", "#..", "#..", "##.", "#..", "#..", "###"}};
// Narrow letters for the labels a window puts a fixed few pixels before a
// figure of up to three digits (the item stat window's attack, hit,
// critical and avoid leave 12 pixels of ink from a label's place to 6
// pixels before the figure's first digit, as a space parts two words; the
// chapter status's play time 16 before three digits of hours):
// each at the code of its letter with the top bit set, read as that letter.
const struct {
  uint8_t code;
  Drawing drawing;
} kNarrowLabelLetters[] = {
    {'A' | 0x80, {'A', {".##.", "#..#", "#..#", "####", "#..#", "#..#", "#..#"}}},
    {'C' | 0x80, {'C', {".##", "#..", "#..", "#..", "#..", "#..", ".##"}}},
    {'T' | 0x80, {'T', {"###", ".#.", ".#.", ".#.", ".#.", ".#.", ".#."}}},
    {'e' | 0x80, {'e', {"...", "...", ".#.", "#.#", "###", "#..", ".##"}}},
    {'i' | 0x80, {'i', {"#", ".", "#", "#", "#", "#", "#"}}},
    {'k' | 0x80, {'k', {"#..", "#..", "#.#", "#.#", "##.", "#.#", "#.#"}}},
    {'o' | 0x80, {'o', {"...", "...", ".#.", "#.#", "#.#", "#.#", ".#."}}},
    {'r' | 0x80, {'r', {"..", "..", "##", "#.", "#.", "#.", "#."}}},
    {'t' | 0x80, {'t', {".#.", ".#.", "###", ".#.", ".#.", ".#.", "..#"}}},
    {'v' | 0x80, {'v', {"...", "...", "#.#", "#.#", "#.#", "#.#", ".#."}}},
};
constexpr int kExperienceGlyph = 29;
constexpr int kEquippedGlyph = 53;
constexpr int kExperienceGlyphShift = 4;

// The letters and signs of the special glyph table's fixed places; the
// digits fill places 0-9 and 10-19.
constexpr struct {
  int index;
  char code;
} kSpecialLetters[] = {
    {20, '-'}, {21, '+'}, {22, '/'}, {24, 'S'}, {25, 'A'}, {26, 'B'}, {27, 'C'},
    {28, 'D'}, {30, 'G'}, {32, ':'}, {50, '-'}, {53, 'E'}, {54, 'S'}, {55, 'A'},
    {56, 'B'}, {57, 'C'}, {58, 'D'}, {59, 'E'}, {63, '?'},
};
// The two-letter labels the screens put in a pair of columns right before
// their figures (the hit points', the level's): each word is drawn across
// its pair from the first column's start, its letters a blank apart, so
// that the pair's last five columns stay blank and a figure whose first
// digit takes the column after reads apart from the word, as a space parts
// two words.
constexpr struct {
  int index;
  char first, second;
} kLabelPairs[] = {{34, 'H', 'P'}, {36, 'L', 'V'}};
constexpr int kHundredGlyph = 40;  // "10" here, "0" in the next place

constexpr int kInk = 2;           // the 2-bit value of every set pixel
constexpr int kSpaceAdvance = 6;  // blank runs this long or longer read as a space
constexpr int kDigitAdvance = 7;
constexpr int kScreenRows = 20;  // tile rows of the 160 lines shown

// A glyph as ink columns (bit r = row r of 16) without leading blanks.
struct Shape {
  std::vector<uint16_t> columns;
  std::string text;
};

Shape ShapeOf(const Drawing& drawing) {
  Shape shape{{}, std::string(1, drawing.code)};
  int row = kReadableGlyphTop;
  for (const char* line : drawing.rows) {
    for (int x = 0; line[x]; ++x) {
      if (static_cast<int>(shape.columns.size()) <= x) shape.columns.resize(static_cast<size_t>(x) + 1, 0);
      if (line[x] == '#') shape.columns[static_cast<size_t>(x)] |= static_cast<uint16_t>(1 << row);
    }
    ++row;
  }
  while (!shape.columns.empty() && shape.columns.front() == 0) shape.columns.erase(shape.columns.begin());
  while (!shape.columns.empty() && shape.columns.back() == 0) shape.columns.pop_back();
  return shape;
}

// Shapes side by side, `gap` blank columns apart.
Shape Joined(const Shape& left, const Shape& right, int gap) {
  Shape joined = left;
  joined.columns.resize(joined.columns.size() + static_cast<size_t>(gap), 0);
  joined.columns.insert(joined.columns.end(), right.columns.begin(), right.columns.end());
  joined.text += right.text;
  return joined;
}

// Every drawing, then the narrow digits of the "100" pair and the narrow
// label letters: the shapes the reader knows.
const std::vector<Shape>& ReaderShapes() {
  static const std::vector<Shape> shapes = [] {
    std::vector<Shape> all;
    for (const Drawing& d : kDrawings) all.push_back(ShapeOf(d));
    all.push_back(ShapeOf(kNarrowOne));
    all.push_back(ShapeOf(kNarrowZero));
    all.push_back(ShapeOf(kNarrowE));
    for (const auto& letter : kNarrowLabelLetters) all.push_back(ShapeOf(letter.drawing));
    return all;
  }();
  return shapes;
}

// The shape drawn for a text byte: a narrow label letter's at its code,
// else the printable character's (the narrow shapes come after the
// drawings, so they are never found there); null for the space.
const Shape* ShapeFor(char code) {
  const auto byte = static_cast<uint8_t>(code);
  if (byte & 0x80) {
    const size_t first = ReaderShapes().size() - std::size(kNarrowLabelLetters);
    for (size_t n = 0; n < std::size(kNarrowLabelLetters); ++n)
      if (kNarrowLabelLetters[n].code == byte) return &ReaderShapes()[first + n];
    return nullptr;
  }
  for (const Shape& s : ReaderShapes()) {
    if (s.text[0] == code) return &s;
  }
  return nullptr;
}

// The 72-byte ROM glyph record of a shape whose ink starts `shift` pixels
// into the glyph.
std::vector<uint8_t> GlyphRecord(const Shape* shape, int code, int shift, int advance) {
  std::vector<uint8_t> record(72, 0);
  record[4] = static_cast<uint8_t>(code);
  record[5] = static_cast<uint8_t>(advance);
  if (!shape) return record;
  for (int row = 0; row < 16; ++row) {
    uint32_t bits = 0;
    for (size_t x = 0; x < shape->columns.size(); ++x) {
      if (shape->columns[x] >> row & 1)
        bits |= static_cast<uint32_t>(kInk) << (2 * (static_cast<int>(x) + shift));
    }
    for (int b = 0; b < 4; ++b)
      record[8 + 4 * static_cast<size_t>(row) + static_cast<size_t>(b)] = bits >> (8 * b) & 0xFF;
  }
  return record;
}

// Text colours: what each colour-expansion table makes of the ink, and the
// colour empty pixels take in the filled tables.
constexpr uint8_t kInkColors[] = {2, 3, 5, 6, 8, 11, 12, 14};
constexpr uint8_t kFilledColor = kReadableFillColor;

std::vector<uint8_t> PaletteBytes(const std::array<uint16_t, 16>& colors) {
  std::vector<uint8_t> bytes;
  for (const uint16_t c : colors)
    bytes.insert(bytes.end(), {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8)});
  return bytes;
}

std::array<uint16_t, 16> TextColors() {
  std::array<uint16_t, 16> colors{};
  colors[1] = Rgb(12, 12, 12);
  colors[2] = Rgb(31, 31, 31);  // plain text
  colors[3] = Rgb(31, 31, 31);
  colors[kFilledColor] = Rgb(2, 3, 8);
  colors[5] = kReadableGreyedTextColor;
  colors[6] = Rgb(31, 31, 31);
  colors[8] = Rgb(31, 27, 8);    // values
  colors[11] = Rgb(14, 24, 31);  // labels
  colors[12] = Rgb(31, 18, 6);
  colors[14] = Rgb(12, 31, 12);  // highlighted
  colors[15] = Rgb(31, 31, 31);
  return colors;
}

// The colours the highlighted text runs through: up and back down.
std::array<uint16_t, 16> TextColorCycle() {
  std::array<uint16_t, 16> cycle{};
  for (int i = 0; i < 16; ++i) {
    const int level = i < 8 ? i : 15 - i;
    cycle[static_cast<size_t>(i)] = Rgb(31, 20 + level, 4 + 3 * level);
  }
  return cycle;
}

// Window skin colours; none of them is a text colour, so the reader passes
// over frames.
constexpr uint8_t kSkinBody = 1;
constexpr uint8_t kSkinLight = 7;
constexpr uint8_t kSkinBar = 10;
constexpr uint8_t kSkinDark = 13;
constexpr int kSkinTiles = 0x80;
constexpr int kBarTiles[] = {0x7A, 0x7B, 0x7C};  // left end, middle, right end
constexpr int kBarRows = 6;

std::vector<uint8_t> SkinPalette(int color) {
  const uint16_t* body = kReadableWindowBodies[color];
  std::array<uint16_t, 16> colors{};
  colors[kSkinBody] = Rgb(body[0], body[1], body[2]);
  colors[kSkinLight] = Rgb(28, 28, 30);
  colors[kSkinBar] = ReadableHighlightBarColor(color);
  colors[kSkinDark] = Rgb(2, 2, 4);
  return PaletteBytes(colors);
}

// Palette C: the colours of the status screens' gauges, which the engine
// draws in entries 4 (outline), 14 and 3 (empty), 1 and 5 (filled), 13 and
// 12 (a bonus): a dark trough, green for the unit's own points, orange for
// a bonus, each a lighter row over a darker one.
std::vector<uint8_t> GaugePalette() {
  std::array<uint16_t, 16> colors{};
  colors[4] = Rgb(3, 4, 10);
  colors[14] = Rgb(7, 9, 19);
  colors[3] = Rgb(5, 6, 14);
  colors[1] = Rgb(12, 28, 14);
  colors[5] = Rgb(6, 20, 8);
  colors[13] = Rgb(30, 20, 8);
  colors[12] = Rgb(24, 14, 4);
  return PaletteBytes(colors);
}

// Sides of a frame tile: from its places in the templates.
enum : uint8_t { kTop = 1, kBottom = 2, kLeft = 4, kRight = 8, kUsed = 16 };

std::vector<uint8_t> SkinTiles() {
  std::array<uint8_t, kSkinTiles> sides{};
  for (const auto& style : kFrameTemplates) {
    for (int place = 0; place < kFrameTemplateEntries; ++place) {
      const int row = place / 4;
      const int column = place % 4;
      uint8_t& s = sides[style[place] & 0x3FF & (kSkinTiles - 1)];
      s |= kUsed | (row == 0 ? kTop : 0) | (row == 3 ? kBottom : 0) | (column == 0 ? kLeft : 0) |
           (column == 3 ? kRight : 0);
    }
  }
  // The target windows' name tab widens with pieces of its own: its top
  // edge (0x04), the body (0x50, 0x52) and the right edge under its corner
  // (0x51, 0x53).
  constexpr uint8_t kTabPieces[][2] = {{0x04, kTop}, {0x50, 0}, {0x51, kRight}, {0x52, 0}, {0x53, kRight}};
  for (const auto& piece : kTabPieces) sides[piece[0]] |= static_cast<uint8_t>(kUsed | piece[1]);
  std::vector<uint8_t> tiles(kSkinTiles * 32, 0);
  auto put = [&](int tile, int x, int y, uint8_t color) {
    uint8_t& byte = tiles[static_cast<size_t>(tile * 32 + y * 4 + x / 2)];
    byte = static_cast<uint8_t>(x & 1 ? (byte & 0x0F) | color << 4 : (byte & 0xF0) | color);
  };
  for (int tile = 1; tile < kSkinTiles; ++tile) {
    const uint8_t s = sides[static_cast<size_t>(tile)];
    const int bar = static_cast<int>(std::find(std::begin(kBarTiles), std::end(kBarTiles), tile) - kBarTiles);
    if (!(s & kUsed) && bar == 3) continue;
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        // The bar lies on the lower tile of an item's line: its rows 8 to 13,
        // the small letters' rows and one below, from end to end.
        uint8_t color = bar < 3 && y < kBarRows ? kSkinBar : kSkinBody;
        const bool outer = (s & kTop && y == 0) || (s & kBottom && y == 7) || (s & kLeft && x == 0) ||
                           (s & kRight && x == 7);
        const bool inner = (s & kTop && y == 1) || (s & kBottom && y == 6) || (s & kLeft && x == 1) ||
                           (s & kRight && x == 6);
        if (inner) color = kSkinLight;
        if (outer) color = kSkinDark;
        put(tile, x, y, color);
      }
    }
  }
  return tiles;
}

bool IsInk(int color) {
  return std::find(std::begin(kInkColors), std::end(kInkColors), color) != std::end(kInkColors);
}

}  // namespace

void PutReadableFont(RomBuilder& rom) {
  std::vector<uint32_t> glyphs(256, 0);
  for (int code = 0x20; code < 0x7F; ++code) {
    const Shape* shape = ShapeFor(static_cast<char>(code));
    int advance = shape ? static_cast<int>(shape->columns.size()) + 1 : kSpaceAdvance;
    // The engine draws numbers from their last digit back, a digit 7 pixels
    // wide: the digits take 7 pixels, as the game's own font's do.
    if (code >= '0' && code <= '9') advance = kDigitAdvance;
    glyphs[static_cast<size_t>(code)] = rom.Add(GlyphRecord(shape, code, 0, advance));
  }
  for (const auto& letter : kNarrowLabelLetters) {
    const Shape* shape = ShapeFor(static_cast<char>(letter.code));
    glyphs[letter.code] =
        rom.Add(GlyphRecord(shape, letter.code, 0, static_cast<int>(shape->columns.size()) + 1));
  }
  glyphs[static_cast<uint8_t>(kColumnBlank)] = rom.Add(GlyphRecord(nullptr, kColumnBlank, 0, 8));
  for (const uint32_t table : {kMainGlyphTable, kSecondGlyphTable}) {
    for (int code = 0; code < 256; ++code)
      rom.Put32(table + 4u * static_cast<uint32_t>(code), glyphs[static_cast<size_t>(code)]);
  }
  // One-column glyphs sit in the middle of their column, so that neighbours
  // read as one word.
  auto centred = [&rom](char code) {
    const Shape* shape = ShapeFor(code);
    return rom.Add(GlyphRecord(shape, code, (8 - static_cast<int>(shape->columns.size())) / 2, 8));
  };
  std::vector<uint32_t> special(kSpecialEntries, 0);
  for (int digit = 0; digit < 10; ++digit) {
    special[static_cast<size_t>(digit)] = special[static_cast<size_t>(digit) + 10] =
        centred(static_cast<char>('0' + digit));
  }
  for (const auto& letter : kSpecialLetters)
    special[static_cast<size_t>(letter.index)] = centred(letter.code);
  for (const auto& pair : kLabelPairs) {
    const Shape word = Joined(*ShapeFor(pair.first), *ShapeFor(pair.second), 1);
    Shape halves[2] = {word, word};
    halves[0].columns.resize(8, 0);
    halves[1].columns.erase(halves[1].columns.begin(), halves[1].columns.begin() + 8);
    for (int half = 0; half < 2; ++half)
      special[static_cast<size_t>(pair.index + half)] =
          rom.Add(GlyphRecord(&halves[half], half ? pair.second : pair.first, 0, 8));
  }
  const Shape experience = ShapeOf(kNarrowE);
  special[kExperienceGlyph] = special[kEquippedGlyph] =
      rom.Add(GlyphRecord(&experience, 'E', kExperienceGlyphShift, 8));
  const Shape one = ShapeOf(kNarrowOne);
  const Shape zero = ShapeOf(kNarrowZero);
  const Shape ten = Joined(one, zero, 1);
  special[kHundredGlyph] = rom.Add(GlyphRecord(&ten, 0, 0, 8));
  special[kHundredGlyph + 1] = rom.Add(GlyphRecord(&zero, 0, 0, 8));
  std::vector<uint8_t> table;
  for (const uint32_t at : special) {
    for (int b = 0; b < 4; ++b) table.push_back(static_cast<uint8_t>(at >> (8 * b)));
  }
  const uint32_t specialTable = rom.Add(table);
  for (int language = 0; language < kLanguages; ++language) {
    rom.Put32(kSpecialGlyphTables + 4u * static_cast<uint32_t>(language), specialTable);
  }
  for (const uint32_t palette : kTextPalettes) rom.PutBytes(palette, PaletteBytes(TextColors()));
  rom.PutBytes(kTextColorCycle, PaletteBytes(TextColorCycle()));
}

void PutReadableWindowSkins(RomBuilder& rom) {
  const std::vector<uint8_t> stream = EncodeLz77(SkinTiles());
  rom.PutBytes(kSecondaryTiles, stream);
  for (int color = 0; color < kWindowColorCount; ++color) {
    const std::vector<uint8_t> palette = SkinPalette(color);
    rom.PutBytes(kSkins[color].primaryTiles, stream);
    for (const uint32_t at : {kSkins[color].paletteA, kWindowColorPalettes[color]}) rom.PutBytes(at, palette);
    rom.PutBytes(kSkins[color].paletteC, GaugePalette());
  }
}

std::vector<uint8_t> ReadableWindowSkinTiles() { return SkinTiles(); }

std::array<uint16_t, 16> ReadableTextColors() { return TextColors(); }

std::vector<uint16_t> ReadableInkColors() {
  std::vector<uint16_t> colors;
  for (const uint8_t index : kInkColors) colors.push_back(TextColors()[index]);
  for (const uint16_t c : TextColorCycle()) colors.push_back(c);
  return colors;
}

InkLineReading ReadInkColumns(const uint16_t* ink, int width) {
  // The shapes by their first ink column, widest first: the widest that
  // matches wins, so that the "10" of the one-column "100" reads whole.
  static const std::map<uint16_t, std::vector<const Shape*>> byFirstColumn = [] {
    std::map<uint16_t, std::vector<const Shape*>> index;
    for (const Shape& shape : ReaderShapes()) index[shape.columns.front()].push_back(&shape);
    for (auto& [column, shapes] : index) {
      std::stable_sort(shapes.begin(), shapes.end(),
                       [](const Shape* a, const Shape* b) { return a->columns.size() > b->columns.size(); });
    }
    return index;
  }();
  InkLineReading reading;
  int blank = 0;
  for (int x = 0; x < width;) {
    if (!ink[x]) {
      ++blank;
      ++x;
      continue;
    }
    if (!reading.text.empty())
      reading.text += blank >= 3 * kSpaceAdvance ? "  " : blank >= kSpaceAdvance ? " " : "";
    blank = 0;
    const Shape* best = nullptr;
    const auto candidates = byFirstColumn.find(ink[x]);
    if (candidates != byFirstColumn.end()) {
      for (const Shape* shape : candidates->second) {
        const int end = x + static_cast<int>(shape->columns.size());
        if (end > width || !std::equal(shape->columns.begin(), shape->columns.end(), ink + x)) continue;
        if (end < width && ink[end]) continue;
        best = shape;
        break;
      }
    }
    if (best) {
      reading.text += best->text;
      for (const uint16_t column : best->columns) reading.explained += std::popcount(column);
      x += static_cast<int>(best->columns.size());
    } else {
      reading.text += '?';
      while (x < width && ink[x]) ++x;
    }
  }
  return reading;
}

namespace {

// `text`'s glyphs into 4-bit tiles laid out `tilesPerRow` to a row: `rows`
// rows of each from the glyph grid's top at pixel row `y`, from pixel column
// `x`, a space `space` pixels wide. Ink outside the tiles is dropped; returns
// the column after the text.
int DrawGlyphRows(std::vector<uint8_t>& tiles, int tilesPerRow, int x, int y, const std::string& text,
                  int ink, int rows, int space) {
  const int right = 8 * tilesPerRow;
  for (const char c : text) {
    const Shape* shape = ShapeFor(c);
    if (!shape) {
      x += space;
      continue;
    }
    for (const uint16_t column : shape->columns) {
      for (int row = 0; row < rows; ++row) {
        const int py = y + row;
        if (!(column >> (kReadableGlyphTop + row) & 1) || x < 0 || x >= right || py < 0) continue;
        const size_t at = 32u * static_cast<size_t>(py / 8 * tilesPerRow + x / 8) +
                          4u * static_cast<size_t>(py % 8) + static_cast<size_t>(x % 8 / 2);
        if (at >= tiles.size()) continue;
        tiles[at] = static_cast<uint8_t>((tiles[at] & (0xF0 >> 4 * (x % 2))) | ink << (4 * (x % 2)));
      }
      ++x;
    }
    ++x;
  }
  return x;
}

}  // namespace

int ReadableTextWidth(const std::string& text) {
  int width = 0;
  for (const char c : text) {
    const Shape* shape = ShapeFor(c);
    width += c >= '0' && c <= '9' ? kDigitAdvance
             : shape              ? static_cast<int>(shape->columns.size()) + 1
                                  : kSpaceAdvance;
  }
  return width;
}

std::string ReadableLabelWord(const std::string& word) {
  std::string narrow = word;
  for (char& c : narrow)
    for (const auto& letter : kNarrowLabelLetters)
      if (letter.drawing.code == c) c = static_cast<char>(letter.code);
  return narrow;
}

std::string ReadableTextWithin(const std::string& text, int room) {
  std::string cut = text;
  while (!cut.empty() && ReadableTextWidth(cut) > room) cut.pop_back();
  return cut;
}

std::string ReadableTextInField(const std::string& text, int field) {
  // The last letter by its ink, its blank column past the field; a space
  // only by its advance.
  std::string cut;
  int used = 0;
  for (const char c : text) {
    const Shape* shape = ShapeFor(c);
    const int advance = ReadableTextWidth(std::string(1, c));
    const int ink = shape ? static_cast<int>(shape->columns.size()) : 0;
    if (used + advance > field && (ink == 0 || used + ink > field)) break;
    cut += c;
    used += advance;
  }
  return cut;
}

std::string ReadableWidened(const std::string& base, int pixels) {
  std::string name = base;
  for (const char c : std::string("WMrl.")) {
    const bool widest = c == 'W' || c == 'M';
    while (ReadableTextWidth(name + c) <= pixels) {
      name += c;
      if (!widest) break;
    }
  }
  return name;
}

void DrawReadableText(std::vector<uint8_t>& tiles, int tilesWide, int x, int top, const std::string& text,
                      uint8_t color) {
  DrawGlyphRows(tiles, tilesWide, x, top + kReadableGlyphTop, text, color, 16 - kReadableGlyphTop,
                kSpaceAdvance);
}

std::vector<ReadTextLine> ReadMapText(const uint16_t* map, int rows, const uint8_t* tiles, size_t tileBytes) {
  constexpr int kWidth = 32 * 8;
  // The ink of each cell as 8 columns of 8-bit row masks. A tile of any
  // colour that is neither a text colour nor a text line's filled
  // background is a picture: it reads as empty.
  std::vector<std::array<uint8_t, 8>> cells(static_cast<size_t>(rows) * 32);
  for (size_t cell = 0; cell < cells.size(); ++cell) {
    const uint16_t entry = map[cell];
    const size_t tile = entry & 0x3FF;
    if ((tile + 1) * 32 > tileBytes) continue;
    std::array<uint8_t, 8> ink{};
    bool text = true;
    for (int y = 0; y < 8 && text; ++y) {
      for (int x = 0; x < 8; ++x) {
        const uint8_t byte = tiles[tile * 32 + static_cast<size_t>(y) * 4 + static_cast<size_t>(x) / 2];
        const int color = x & 1 ? byte >> 4 : byte & 0xF;
        if (color != 0 && color != kFilledColor && !IsInk(color)) text = false;
        const int tx = entry & 0x400 ? 7 - x : x;
        const int ty = entry & 0x800 ? 7 - y : y;
        if (IsInk(color)) ink[static_cast<size_t>(tx)] |= static_cast<uint8_t>(1 << ty);
      }
    }
    if (text) cells[cell] = ink;
  }
  std::vector<ReadTextLine> lines;
  for (int row = 0; row < rows; ++row) {
    // A text line's columns: bit r is row r of its 16.
    std::array<uint16_t, kWidth> ink{};
    for (int x = 0; x < kWidth; ++x) {
      const size_t top = static_cast<size_t>(row) * 32 + static_cast<size_t>(x) / 8;
      ink[static_cast<size_t>(x)] = cells[top][static_cast<size_t>(x) % 8];
      if (row + 1 < rows)
        ink[static_cast<size_t>(x)] |=
            static_cast<uint16_t>(cells[top + 32][static_cast<size_t>(x) % 8] << 8);
    }
    InkLineReading reading = ReadInkColumns(ink.data(), kWidth);
    if (reading.explained) lines.push_back({row, std::move(reading.text)});
  }
  return lines;
}

std::vector<ReadTextLine> ReadBgText(int bg) {
  if (!(gDisplayRegisterShadow.displayControl >> (8 + bg) & 1)) return {};
  const int base = BgTileBaseOffset(bg);
  const auto* tiles = ConsoleAddress<const uint8_t>(kVramBase + static_cast<uint32_t>(base));
  std::vector<ReadTextLine> lines =
      ReadMapText(BgMapBuffer(bg), 32, tiles, 0x10000 - static_cast<size_t>(base));
  // Only the rows the vertical scroll brings into the 160 lines shown.
  const int top = gDisplayRegisterShadow.bgOffset[bg].y / 8;
  std::erase_if(lines, [top](const ReadTextLine& line) {
    const int first = (line.row - top + 32) % 32;
    return first > kScreenRows && first != 31;
  });
  return lines;
}

std::string OneSpaced(const std::string& text) {
  std::string out;
  for (const char c : text)
    if (c != ' ' || out.empty() || out.back() != ' ') out += c;
  return out;
}

std::vector<int> BgInkColumns(int bg, int row, int fromX, int toX) {
  const auto* tiles = ConsoleAddress<const uint8_t>(kVramBase + static_cast<uint32_t>(BgTileBaseOffset(bg)));
  std::vector<int> inked;
  for (int x = fromX; x < toX; ++x) {
    bool ink = false;
    for (int r = row; r < row + 2; ++r) {
      const size_t tile = BgMapBuffer(bg)[(r % 32) * 32 + x / 8 % 32] & 0x3FF;
      for (int y = 0; y < 8; ++y)
        ink |= (tiles[32 * tile + 4 * static_cast<size_t>(y) + x % 8 / 2] >> (x % 2 * 4) & 15) != 0;
    }
    if (ink) inked.push_back(x);
  }
  return inked;
}

std::vector<std::string> SettledTextLines::Poll(std::map<int, std::string> now, const std::string& name) {
  std::vector<std::string> lines;
  std::map<int, std::string> places = now;
  places.insert(seen_.begin(), seen_.end());
  places.insert(reported_.begin(), reported_.end());
  for (const auto& [place, unused] : places) {
    const auto at = now.find(place);
    const auto before = seen_.find(place);
    const bool shown = at != now.end();
    const bool held = shown == (before != seen_.end()) && (!shown || at->second == before->second);
    if (!held) continue;
    const auto was = reported_.find(place);
    if (!shown && was != reported_.end()) {
      lines.push_back(name + std::to_string(place) + " cleared");
      reported_.erase(was);
    } else if (shown && (was == reported_.end() || was->second != at->second)) {
      lines.push_back(name + std::to_string(place) + ": " + at->second);
      reported_[place] = at->second;
    }
  }
  seen_ = std::move(now);
  return lines;
}

namespace {

std::map<int, std::string> TextRows(int bg) {
  std::map<int, std::string> rows;
  for (const ReadTextLine& line : ReadBgText(bg)) rows[line.row] = line.text;
  return rows;
}

}  // namespace

void ScreenTextWatch::Start() {
  for (int bg = 0; bg < 4; ++bg) {
    if (mask_ >> bg & 1) rows_[bg].Start(TextRows(bg));
  }
}

std::vector<std::string> ScreenTextWatch::Poll() {
  std::vector<std::string> lines;
  for (int bg = 0; bg < 4; ++bg) {
    if (!(mask_ >> bg & 1)) continue;
    for (std::string& line : rows_[bg].Poll(TextRows(bg), "map BG" + std::to_string(bg) + " row "))
      lines.push_back(std::move(line));
  }
  return lines;
}

namespace {

// The title's file menu's labels, 112 x 16 each (14 x 2 tiles of sheets 32
// tiles wide), in sprite palette 4. The main list's six stand in one
// compressed sheet a language (the addresses at kFileMenuLabelSheets),
// which the menu loads to sprite tile 0x200, two side by side on each of
// its three pairs of rows, by the entry's bit; the sheet ends before the
// chapter title plate the menu loads at sprite tile 0x2C0. The extras'
// and the picker's stand in the language's panel sheet (the addresses at
// kFileMenuPanelSheets), loaded to sprite tile 0, at the tiles below, round
// the menu's other pictures there, which choice_screens_rom draws.
constexpr uint32_t kFileMenuLabelSheets = 0x08AEC84C;
constexpr uint32_t kFileMenuPanelSheets = 0x08AEC838;
constexpr uint32_t kFileMenuLabelColors = 0x08AFA174 + 2 * 32;  // the menu's sprite palettes 2-9
constexpr int kLabelSheetTiles = 0xC0;
constexpr int kPanelLabelSheetTiles = 0x180;  // the rows up to the last label's
// The rows the language's sheet fills: past the labels, the list frames,
// the top bar and the prompt's last row (blank in a sheet of labels alone),
// so that each load of the sheet clears what another screen left there.
constexpr int kPanelSheetTiles = 0x200;
constexpr int kLabelColumns = 14;
constexpr int kLabelRows = 2;
constexpr int kLabelInk = 1;
constexpr int kLabelGlyphTop = 1;  // the capitals' first row in the label
constexpr int kMainListLabels = 6;
// A word's narrow gap for a space (a one-word picture's own words).
constexpr int kWordSpace = 3;
// The panel sheet's labels: save, load, then the extras by bit (none for
// bit 3, which names no extra).
constexpr int kSaveLabelTile = 0x040;
constexpr int kLoadLabelTile = 0x04E;
constexpr int kExtrasLabelTiles[] = {0x082, 0x090, 0x0CE, -1, 0x10E, 0x142, 0x100};

// By the position of the entry's or extra's bit. A label has the room for
// a few words: the widest fills it.
constexpr const char* kEntryLabels[] = {"Renew the kept game", "Load a saved game", "Clone a saved game",
                                        "Erase a saved game",  "New game",          "Extras",
                                        "Save the game here",  "Load a saved game"};
constexpr const char* kExtrasLabels[] = {"Arena of links", "Sound room",  "Bonds of the army", "",
                                         "After the war",  "Bonus items", "Map of the past"};

int MainListLabelTile(int index) { return 64 * (index / 2) + kLabelColumns * (index % 2); }

// `words` drawn into the 14 x 2 tiles of a label at `tile` of `sheet`.
void DrawLabel(std::vector<uint8_t>& sheet, int tile, const std::string& words) {
  if (ReadableTextWidth(words) > 8 * kLabelColumns - 1) std::abort();  // past the label's right edge
  DrawGlyphRows(sheet, 32, 8 * (tile % 32) + 1, 8 * (tile / 32) + kLabelGlyphTop, words, kLabelInk,
                16 - kReadableGlyphTop, kSpaceAdvance);
}

// The panel sheet's labels and their tiles.
std::vector<std::pair<int, const char*>> PanelLabels() {
  std::vector<std::pair<int, const char*>> labels = {{kSaveLabelTile, kEntryLabels[6]},
                                                     {kLoadLabelTile, kEntryLabels[7]}};
  for (size_t n = 0; n < std::size(kExtrasLabels); ++n)
    if (*kExtrasLabels[n]) labels.push_back({kExtrasLabelTiles[n], kExtrasLabels[n]});
  return labels;
}

bool IsRomAddress(uint32_t word) { return word >= 0x08000000 && word < 0x0A000000; }

}  // namespace

int DrawReadableWord(std::vector<uint8_t>& tiles, int tilesPerRow, int x, int y, const std::string& word,
                     int ink, int rows) {
  return DrawGlyphRows(tiles, tilesPerRow, x, y, word, ink, rows, kWordSpace);
}

const char* ReadableFileMenuEntryLabel(int bit) {
  return bit >= 0 && bit < static_cast<int>(std::size(kEntryLabels)) ? kEntryLabels[bit] : "";
}

const char* ReadableFileMenuExtraLabel(int bit) {
  return bit >= 0 && bit < static_cast<int>(std::size(kExtrasLabels)) ? kExtrasLabels[bit] : "";
}

void DrawReadableFileMenuPanelLabels(std::vector<uint8_t>& sheet) {
  if (sheet.size() < 32u * kPanelLabelSheetTiles) std::abort();
  for (const auto& [tile, words] : PanelLabels()) DrawLabel(sheet, tile, words);
}

void PutReadableFileMenuLabels(RomBuilder& rom) {
  std::vector<uint8_t> sheet(32u * kLabelSheetTiles, 0);
  for (int n = 0; n < kMainListLabels; ++n) DrawLabel(sheet, MainListLabelTile(n), kEntryLabels[n]);
  const uint32_t address = rom.Add(EncodeLz77(sheet));
  for (int language = 0; language < kLanguages; ++language)
    rom.Put32(kFileMenuLabelSheets + 4u * language, address);
  rom.Put16(kFileMenuLabelColors + 2 * kLabelInk, Rgb(31, 31, 31));
  // The extras' and the picker's labels stand in the panel sheet: a ROM
  // without the menu's other pictures gets a sheet of them alone (the
  // menu's pictures, written after, draw them in theirs), for every
  // language. A zero word and then equal addresses of compressed data no
  // larger than a walking-graphics buffer read as a moving-unit sprite
  // table to the program's start-up search, which then finds two and takes
  // neither: the word before the labels' table, the last language's panel
  // sheet, is so never zero.
  uint32_t first = 0;
  rom.Read(kFileMenuPanelSheets, &first, sizeof first);
  if (IsRomAddress(first)) return;
  std::vector<uint8_t> panel(32u * kPanelSheetTiles, 0);
  DrawReadableFileMenuPanelLabels(panel);
  const uint32_t panelAddress = rom.Add(EncodeLz77(panel));
  for (int language = 0; language < kLanguages; ++language)
    rom.Put32(kFileMenuPanelSheets + 4u * language, panelAddress);
}

std::vector<SheetPicture> ReadableFileMenuLabelPictures() {
  std::vector<SheetPicture> pictures;
  for (int n = 0; n < kMainListLabels; ++n)
    pictures.push_back({MainListLabelTile(n), kLabelColumns, kLabelRows});
  return pictures;
}

std::vector<SheetPicture> ReadableFileMenuPanelLabelPictures() {
  std::vector<SheetPicture> pictures;
  for (const auto& label : PanelLabels()) pictures.push_back({label.first, kLabelColumns, kLabelRows});
  return pictures;
}

namespace {

// The chapter status's labels, each in a 32 x 8 cell of four tiles side by
// side. The third says what A does there: the map's camera finds the unit
// shown.
const char* const kStatusLabels[] = {"Units", "Foes", "A:Find"};
constexpr int kStatusLabelTiles = 4;

}  // namespace

void PutReadableChapterStatusLabels(RomBuilder& rom) {
  constexpr uint32_t kStatusLabelSheets = 0x08A910A0;  // per language
  constexpr uint32_t kStatusLabelColors = 0x08B0A618;  // the marker's bank, then the labels'
  std::vector<uint8_t> sheet(32u * 24, 0);             // the first 24 tiles of a row: the marker's follow
  for (size_t n = 0; n < std::size(kStatusLabels); ++n)
    DrawReadableWord(sheet, 32, 8 * kStatusLabelTiles * static_cast<int>(n), 0, kStatusLabels[n],
                     kReadableInkColor, 7);
  const uint32_t address = rom.Add(EncodeLz77(sheet));
  for (int language = 0; language < kLanguages; ++language)
    rom.Put32(kStatusLabelSheets + 4u * language, address);
  rom.Put16(kStatusLabelColors + 32 + 2 * kReadableInkColor, Rgb(31, 31, 31));
}

std::vector<SheetPicture> ReadableChapterStatusLabelPictures() {
  std::vector<SheetPicture> pictures;
  for (size_t n = 0; n < std::size(kStatusLabels); ++n)
    pictures.push_back({kStatusLabelTiles * static_cast<int>(n), kStatusLabelTiles, 1});
  return pictures;
}
