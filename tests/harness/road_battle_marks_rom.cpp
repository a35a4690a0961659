#include "tests/harness/road_battle_marks_rom.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/harness/anim_set_writer.h"
#include "tests/harness/choice_screens_rom.h"
#include "tests/harness/encoders.h"
#include "tests/harness/readable_font.h"
#include "tests/harness/road_battle_pieces_rom.h"

namespace road_battle_marks {
namespace {

using choice_screens_rom::TileSheet;
using road_battle_pieces::Colours;
using road_battle_pieces::PutFixed;

// --- The level-up box's marks ------------------------------------------------
//
// The program shows a rising statistic with an arrow beside its figure, a
// sparkle over the figure and the gain after the arrow ("+1"): the arrows
// and sparkles from a small sheet it loads to sprite tile 160, the gain's
// glyphs copied tile by tile from two sheets of two tile rows (the lower
// row 32 tiles, 0x400 bytes, after the upper), each mark played as a list
// of frames. Every piece is an 8 x 8 sprite, so the pictures read the same
// whichever way sprite tiles are mapped.

constexpr uint32_t kArrowColours = 0x08A52E9C;  // sprite palettes 1 (rising) and 2 (falling)
constexpr uint32_t kArrowColoursEnd = kArrowColours + 64;
constexpr uint32_t kArrowTiles = 0x08A52EFC;
constexpr uint32_t kRisingShimmer = 0x08A52148;  // colours 9-15 of palette 1 walk along it
constexpr uint32_t kFallingShimmer = 0x08A52188;
constexpr uint32_t kSmallDigits = 0x08A5318C;  // digit d on tile d
constexpr uint32_t kGainFigures = 0x08808874;  // "+f" on tiles 2f - 2, 2f - 1
constexpr uint32_t kGainSheetEnd = kGainFigures + 0x800;
constexpr int kPlusTile = 24;
constexpr int kMinusTile = 26;
constexpr uint32_t kSparkleFrames = 0x0880986C;
constexpr uint32_t kRisingArrowFrames = 0x0880989C;
constexpr uint32_t kFallingArrowFrames = 0x088098CC;
constexpr uint32_t kFallingFigureFrames = 0x088098E8;
constexpr uint32_t kRisingFigureFrames = 0x08809924;
constexpr uint32_t kFramesEnd = 0x08809950;

// Inks of the arrows' palettes: an outline, a core, the gain's white; the
// shimmer's seven colours 9-15, which the program keeps changing.
enum MarkInk : uint8_t { kOutlineInk = 1, kCoreInk = 2, kFigureInk = 3, kShimmerFirst = 9 };
constexpr int kShimmerInks = 7;

// The arrows' sheet, two rows of 32 tiles, as the program loads it and
// copies the gains' glyphs into it. Its first 18 tiles of each row are the
// gain slots, one for each of the box's lines and each booster's gain (a
// line's or a gain's slot at 2 x (it - 1), a fall's at 16): the program
// copies the gain's digit into a slot's first tile and the one 32 tiles
// below it, and a fall's minus into the second pair; the sheet holds a plus
// in every second pair, which the minus replaces. The marks follow: each
// arrow two tiles (upper, lower), the small sparkle one, the large sparkle
// four (upper left, upper right, lower left, lower right).
constexpr int kSheetRowTiles = 32;
constexpr int kGainSlots = 9;
enum MarkTile {
  kRiseTop = 2 * kGainSlots,
  kRiseBottom,
  kFallTop,
  kFallBottom,
  kSmallStar,
  kLargeStar,
  kMarkTilesEnd = kLargeStar + 4,
};
static_assert(kSmallStar == kMarkSparkleFirstTile && kMarkTilesEnd == kMarkSparkleEndTile);

// A shape drawn into 8 x 8 tiles of a sheet: filled where `inside` says,
// shimmer inks from its top (or core ink where `core`), outlined.
template <typename Inside, typename Core>
void DrawShape(TileSheet& sheet, int firstTile, int tilesWide, int tilesHigh, Inside inside, Core core) {
  const int w = 8 * tilesWide, h = 8 * tilesHigh;
  auto in = [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h && inside(x, y); };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int ink = 0;
      if (in(x, y)) {
        ink = core(x, y) ? kCoreInk : kShimmerFirst + y * kShimmerInks / h;
      } else if (in(x - 1, y) || in(x + 1, y) || in(x, y - 1) || in(x, y + 1)) {
        ink = kOutlineInk;
      }
      if (!ink) continue;
      // Tile (x / 8, y / 8) of the shape is sheet tile firstTile + row * tilesWide + column.
      const int tile = firstTile + y / 8 * tilesWide + x / 8;
      sheet.Pixel(8 * tile + x % 8, y % 8, ink);
    }
}

std::vector<uint8_t> MarkSheet() {
  static_assert(kMarkTilesEnd <= kSheetRowTiles);
  TileSheet sheet(kSheetRowTiles, 2);
  // An arrow 8 x 16, its point up at row 2, its shaft to row 13.
  auto arrow = [](int x, int y) {
    if (y >= 2 && y < 8) return std::abs(2 * x - 7) <= 2 * (y - 2) + 1;
    return y >= 8 && y < 14 && x >= 2 && x <= 5;
  };
  DrawShape(sheet, kRiseTop, 1, 2, arrow, [](int, int) { return false; });
  DrawShape(
      sheet, kFallTop, 1, 2, [&](int x, int y) { return arrow(x, 15 - y); }, [](int, int) { return false; });
  // Four-pointed stars: a bright core, points along the axes.
  auto star = [](int size) {
    return [size](int x, int y) {
      const int dx = std::abs(2 * x - (size - 1)), dy = std::abs(2 * y - (size - 1));
      return dx * dy <= size + 2 && std::max(dx, dy) < size - 1;
    };
  };
  auto core = [](int size) {
    return [size](int x, int y) {
      return std::abs(2 * x - (size - 1)) + std::abs(2 * y - (size - 1)) <= size / 2;
    };
  };
  DrawShape(sheet, kSmallStar, 1, 1, star(8), core(8));
  // The large star's four tiles lie in one row of the sheet: drawn as a
  // 2 x 2 block, each tile to its place in the row.
  TileSheet block(2, 2);
  DrawShape(block, 0, 2, 2, star(16), core(16));
  std::vector<uint8_t>& bytes = sheet.Bytes();
  std::copy(block.Bytes().begin(), block.Bytes().end(), bytes.begin() + 32 * kLargeStar);
  // Each slot's plus, on the line the gain's digit stands on, its ink two
  // pixels in: "+2" reads as one word with the digit in the next tile.
  for (int slot = 0; slot < kGainSlots; ++slot)
    DrawReadableText(bytes, kSheetRowTiles, 8 * (2 * slot + 1) + 2, 0, "+", kFigureInk);
  return bytes;
}

// The shimmer: 22 colours, so that any seven from the first sixteen run
// light to dark and round again.
std::vector<uint8_t> Shimmer(uint16_t (*colour)(int level)) {
  std::vector<uint8_t> bytes;
  for (int i = 0; i < 16 + kShimmerInks - 1; ++i) {
    const int wave = i % 8 < 4 ? i % 8 : 8 - i % 8;  // 0..4..0
    const uint16_t c = colour(wave);
    bytes.push_back(static_cast<uint8_t>(c));
    bytes.push_back(static_cast<uint8_t>(c >> 8));
  }
  return bytes;
}
// Neither ramp holds a colour of the readable font's ink, so that an arrow
// never reads as a letter.
uint16_t FlameLevel(int level) { return Rgb(31, 8 + 2 * level, 0); }
uint16_t BlueLevel(int level) { return Rgb(6 + 4 * level, 12 + 4 * level, 31); }

std::vector<uint8_t> ArrowPalette(uint16_t (*colour)(int level)) {
  std::vector<uint8_t> bytes =
      Colours({{kFigureInk, kGainFigureColour}, {kOutlineInk, kArrowOutline}, {kCoreInk, Rgb(31, 31, 20)}});
  for (int n = 0; n < kShimmerInks; ++n) {
    const uint16_t c = colour(n < 4 ? 4 - n : n - 3);
    bytes[2 * (kShimmerFirst + n)] = static_cast<uint8_t>(c);
    bytes[2 * (kShimmerFirst + n) + 1] = static_cast<uint8_t>(c >> 8);
  }
  return bytes;
}

// A 32-tile-wide sheet of two tile rows with `text` drawn on the line the
// box's words stand on, from pixel `x`.
void GainText(std::vector<uint8_t>& sheet, int x, const std::string& text) {
  DrawReadableText(sheet, 32, x, 0, text, kFigureInk);
}

std::vector<uint8_t> GainSheet() {
  // "+f" two tiles wide, its plus two pixels in, as the plus and the small
  // digit later stand: the figure does not move when they replace it.
  std::vector<uint8_t> sheet(0x800, 0);
  for (int f = 1; f <= 9; ++f) GainText(sheet, 16 * (f - 1) + 2, "+" + std::to_string(f));
  GainText(sheet, 8 * kPlusTile + 2, "+");
  GainText(sheet, 8 * kMinusTile + 2, "-");
  return sheet;
}

std::vector<uint8_t> DigitSheet() {
  std::vector<uint8_t> sheet(0x800, 0);
  for (int d = 0; d <= 9; ++d) GainText(sheet, 8 * d, std::to_string(d));
  return sheet;
}

// A frame list: each {sprite list, frames}, then the end.
std::vector<uint8_t> FrameList(RomBuilder& rom,
                               std::initializer_list<std::pair<AnimSpriteListWriter, int>> frames) {
  std::vector<uint8_t> bytes;
  auto word = [&](uint32_t w) {
    for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<uint8_t>(w >> (8 * b)));
  };
  for (const auto& [list, duration] : frames) word(animword::Frame(list.Place(rom), duration));
  word(animword::kEnd);
  return bytes;
}

// Eight-pixel pieces: a tile at (dx, dy) from the mark's place.
AnimSpriteListWriter Pieces(std::initializer_list<std::array<int, 3>> pieces) {
  AnimSpriteListWriter list;
  for (const auto& [tile, dx, dy] : pieces)
    list.Sprite(0, static_cast<uint16_t>(tile), static_cast<int16_t>(dx), static_cast<int16_t>(dy));
  return list;
}

// Where the marks stand, from the places the program gives them: a row's
// mark at (x, y) has its figure's 16-row text line from y - 14 (the box's
// words), the statistic's value ending 13 pixels left of x; the sparkle
// starts 18 left and 4 up of the mark.
constexpr int kLineTop = -14;
constexpr int kArrowDx = -14;  // the arrow just after the value
constexpr int kFigureDx = -5;  // from x - 3: the plus after the arrow
// The sparkle over the value's figures (and over the level, for the level).
constexpr int kLargeStarDx = -11, kLargeStarDy = -9;
constexpr int kSmallStarDx = -7, kSmallStarDy = -5;

AnimSpriteListWriter ArrowAt(int top, int dy) {
  return Pieces({{top, kArrowDx, kLineTop + dy}, {top + 1, kArrowDx, kLineTop + 8 + dy}});
}

// The gain's four tiles: the program copies its glyphs to the row's own
// tiles 44, 45 (upper) and 76, 77 (lower) past the sprite's first.
AnimSpriteListWriter GainFigure() {
  return Pieces({{44, kFigureDx, kLineTop},
                 {45, kFigureDx + 8, kLineTop},
                 {76, kFigureDx, kLineTop + 8},
                 {77, kFigureDx + 8, kLineTop + 8}});
}

// The same marks for the map's level-up box and the item use's booster, as
// one sprite animation file the program plays from its address: animation
// 0 the sparkle, 1 and 2 the rising and the falling arrow, 3 and 4 the
// rising and the falling figure, 5 and 6 the booster's arrows (drawn as 1
// and 2). Each arrow and figure holds its last frame, looping on it, so it
// stands still while it shows; the sparkle ends after its three frames, so
// that the value it flashes over shows again beside the arrow and the gain.
constexpr uint32_t kMarkerAnimation = 0x08A48090;
constexpr uint32_t kMarkerAnimationEnd = 0x08A48290;

std::vector<uint8_t> MarkerAnimationFile() {
  using Piece = std::array<int, 3>;  // tile, dx, dy
  const auto arrow = [](int top, int dy) {
    return std::vector<Piece>{{top, kArrowDx, kLineTop + dy}, {top + 1, kArrowDx, kLineTop + 8 + dy}};
  };
  const std::vector<std::vector<Piece>> frames = {
      {{kSmallStar, kSmallStarDx, kSmallStarDy}},
      {{kLargeStar, kLargeStarDx, kLargeStarDy},
       {kLargeStar + 1, kLargeStarDx + 8, kLargeStarDy},
       {kLargeStar + 2, kLargeStarDx, kLargeStarDy + 8},
       {kLargeStar + 3, kLargeStarDx + 8, kLargeStarDy + 8}},
      arrow(kRiseTop, 0),
      arrow(kFallTop, 0),
      // The gain from its slot (the figure's tile base): the sign's pair,
      // then the digit's.
      {{1, kFigureDx, kLineTop},
       {0, kFigureDx + 8, kLineTop},
       {kSheetRowTiles + 1, kFigureDx, kLineTop + 8},
       {kSheetRowTiles, kFigureDx + 8, kLineTop + 8}},
  };
  enum { kSmallFrame, kLargeFrame, kRiseFrame, kFallFrame, kFigureFrame };
  constexpr uint16_t kHeld = 255;        // the longest a command shows its frame
  constexpr uint16_t kEndAnimation = 1;  // after a duration of 0: the animation ends
  const std::vector<std::vector<uint16_t>> animations = {
      {3, kSmallFrame, 6, kLargeFrame, 4, kSmallFrame, 0, kEndAnimation},
      {kHeld, kRiseFrame, 0, 0xFFFF},
      {kHeld, kFallFrame, 0, 0xFFFF},
      {kHeld, kFigureFrame, 0, 0xFFFF},
      {kHeld, kFigureFrame, 0, 0xFFFF},
      {kHeld, kRiseFrame, 0, 0xFFFF},
      {kHeld, kFallFrame, 0, 0xFFFF},
  };
  // The header's two offsets, the frame table, the animation list, the
  // animations, the frames (a count, three attribute words a piece, then
  // the pieces' source tiles, none uploaded).
  std::vector<uint16_t> words = {0, 0};
  const size_t frameTable = words.size();
  words.resize(words.size() + frames.size());
  const size_t animationList = words.size();
  words.resize(words.size() + animations.size());
  for (size_t a = 0; a < animations.size(); ++a) {
    words[animationList + a] = static_cast<uint16_t>(2 * (words.size() - animationList));
    words.insert(words.end(), animations[a].begin(), animations[a].end());
  }
  for (size_t f = 0; f < frames.size(); ++f) {
    words[frameTable + f] = static_cast<uint16_t>(2 * (words.size() - frameTable));
    words.push_back(static_cast<uint16_t>(frames[f].size()));
    for (const auto& [tile, dx, dy] : frames[f]) {
      words.push_back(static_cast<uint16_t>(dy & 0xFF));  // a square 8 x 8 piece
      words.push_back(static_cast<uint16_t>(dx & 0x1FF));
      words.push_back(static_cast<uint16_t>(tile));
    }
    for (size_t piece = 0; piece < frames[f].size(); ++piece) words.push_back(0);
  }
  words[0] = static_cast<uint16_t>(2 * frameTable);
  words[1] = static_cast<uint16_t>(2 * animationList);
  std::vector<uint8_t> bytes;
  for (const uint16_t w : words) {
    bytes.push_back(static_cast<uint8_t>(w));
    bytes.push_back(static_cast<uint8_t>(w >> 8));
  }
  return bytes;
}

}  // namespace

void PutLevelupMarks(RomBuilder& rom) {
  PutFixed(rom, kMarkerAnimation, MarkerAnimationFile(), kMarkerAnimationEnd);
  PutFixed(rom, kArrowColours, ArrowPalette(FlameLevel), kArrowColours + 32);
  PutFixed(rom, kArrowColours + 32, ArrowPalette(BlueLevel), kArrowColoursEnd);
  PutFixed(rom, kRisingShimmer, Shimmer(FlameLevel), kFallingShimmer);
  rom.PutBytes(kFallingShimmer, Shimmer(BlueLevel));
  PutFixed(rom, kArrowTiles, EncodeLz77(MarkSheet()), kSmallDigits);
  rom.PutBytes(kSmallDigits, DigitSheet());
  PutFixed(rom, kGainFigures, GainSheet(), kGainSheetEnd);

  const AnimSpriteListWriter smallStar = Pieces({{kSmallStar, kSmallStarDx, kSmallStarDy}});
  const AnimSpriteListWriter largeStar = Pieces({{kLargeStar, kLargeStarDx, kLargeStarDy},
                                                 {kLargeStar + 1, kLargeStarDx + 8, kLargeStarDy},
                                                 {kLargeStar + 2, kLargeStarDx, kLargeStarDy + 8},
                                                 {kLargeStar + 3, kLargeStarDx + 8, kLargeStarDy + 8}});
  PutFixed(rom, kSparkleFrames, FrameList(rom, {{smallStar, 3}, {largeStar, 6}, {smallStar, 4}}),
           kRisingArrowFrames);
  // The rising arrow climbs into place; the falling one drops.
  PutFixed(rom, kRisingArrowFrames,
           FrameList(rom, {{ArrowAt(kRiseTop, 4), 2}, {ArrowAt(kRiseTop, 2), 2}, {ArrowAt(kRiseTop, 0), 1}}),
           kFallingArrowFrames);
  PutFixed(rom, kFallingArrowFrames, FrameList(rom, {{ArrowAt(kFallTop, 0), 1}}), kFallingFigureFrames);
  PutFixed(rom, kFallingFigureFrames, FrameList(rom, {{GainFigure(), 1}}), kRisingFigureFrames);
  PutFixed(rom, kRisingFigureFrames, FrameList(rom, {{GainFigure(), 1}}), kFramesEnd);
}

namespace {

// --- The critical blow's spark ------------------------------------------------
//
// A star of eight rays around a white core, over the struck fighter, fading
// out over sixteen steps of its colours. The program lays the map as it
// is for a fighter on the right and mirrors it for one on the left; the
// effect layer is added onto the scene, so its black is nothing.

constexpr uint32_t kSparkTiles = 0x0882764C;
constexpr uint32_t kSparkColours = 0x0882872C;  // step v at + 32 v
constexpr uint32_t kSparkNearMap = 0x0882892C;
constexpr uint32_t kSparkFarMap = 0x08828DCC;
constexpr uint32_t kSparkMapsEnd = 0x088293AC;
constexpr int kSparkSteps = 16;
constexpr int kSparkTilesWide = 8;  // a 64 x 64 block of its own tiles, from tile 1
constexpr int kEffectMapColumns = 30, kEffectMapRows = 20;
// The block's place for the right fighter: around his chest.
constexpr int kSparkColumn = 14, kSparkRow = 4;
enum SparkInk : uint8_t { kSparkCore = 1, kSparkInner = 2, kSparkOuter = 3 };

std::vector<uint8_t> SparkTiles() {
  constexpr int kSize = 8 * kSparkTilesWide;
  TileSheet block(kSparkTilesWide, kSparkTilesWide);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const int dx = 2 * x - (kSize - 1), dy = 2 * y - (kSize - 1);  // half pixels
      const int r2 = dx * dx + dy * dy;
      const int ax = std::abs(dx), ay = std::abs(dy);
      const int along = std::max(ax, ay), across = std::min(ax, ay);
      const int diagonal = std::abs(ax - ay);  // 0 on the diagonals
      int ink = 0;
      if (r2 <= 14 * 14) {
        ink = kSparkCore;
      } else if (across <= 3 && along <= 62) {
        ink = along <= 40 ? kSparkInner : kSparkOuter;  // the four long rays
      } else if (diagonal <= 3 && along <= 34) {
        ink = along <= 24 ? kSparkInner : kSparkOuter;  // the four short ones
      }
      if (ink) block.Pixel(x, y, ink);
    }
  // Tile 0 stays empty for the map's clear entries.
  std::vector<uint8_t> tiles(32, 0);
  const std::vector<uint8_t>& bytes = block.Bytes();
  tiles.insert(tiles.end(), bytes.begin(), bytes.end());
  return tiles;
}

std::vector<uint8_t> SparkMap() {
  std::vector<uint16_t> entries(kEffectMapColumns * kEffectMapRows, 0);
  for (int r = 0; r < kSparkTilesWide; ++r)
    for (int c = 0; c < kSparkTilesWide; ++c)
      entries[static_cast<size_t>((kSparkRow + r) * kEffectMapColumns + kSparkColumn + c)] =
          static_cast<uint16_t>(1 + r * kSparkTilesWide + c);
  return EncodeLz77(road_battle_pieces::EntryBytes(entries));
}

// Full for the first steps, then fading to nothing.
uint16_t Faded(int red, int green, int blue, int step) {
  constexpr int kFading = 10;
  const int left = std::min(kSparkSteps - step, kFading);
  return Rgb(red * left / kFading, green * left / kFading, blue * left / kFading);
}

// --- A plain hit's spark ----------------------------------------------------
//
// A small burst on the struck fighter's chest: a 16 x 16 star that grows
// for its first steps and shrinks for its last, in warm colours only (the
// critical's white stays the critical's). The program loads its tiles and
// its one set of colours when the hit lands, then lays one of ten maps a
// step, mirrored for a fighter on the left.

constexpr uint32_t kHitSparkTiles = 0x088293AC;
constexpr uint32_t kHitSparkColours = 0x08829774;
constexpr uint32_t kHitSparkMaps[] = {
    0x08829794, 0x08829860, 0x08829960, 0x08829A70, 0x08829B7C,
    0x08829C80, 0x08829D6C, 0x08829E40, 0x08829EFC, 0x08829FA4,
};
constexpr uint32_t kHitSparkMapsEnd = 0x08829FA4 + 0x100;
constexpr int kHitSparkSizes = 3;  // small, large, middle: four tiles each, from tile 1
constexpr int kHitSparkSizeOfStep[std::size(kHitSparkMaps)] = {0, 0, 1, 1, 1, 1, 2, 2, 2, 0};
constexpr int kHitSparkColumn = 16, kHitSparkRow = 7;
enum HitSparkInk : uint8_t { kHitSparkCore = 1, kHitSparkRay = 2 };

std::vector<uint8_t> HitSparkTiles() {
  std::vector<uint8_t> tiles(32, 0);  // tile 0 stays empty for the map's clear entries
  for (const int reach : {4, 7, 6}) {
    TileSheet block(2, 2);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        const int dx = std::abs(2 * x - 15), dy = std::abs(2 * y - 15);  // half pixels
        const int along = std::max(dx, dy), across = std::min(dx, dy);
        if (dx * dx + dy * dy <= 4 * 4) {
          block.Pixel(x, y, kHitSparkCore);
        } else if (across <= 1 && along <= 2 * reach + 1) {
          block.Pixel(x, y, kHitSparkRay);
        }
      }
    const std::vector<uint8_t>& bytes = block.Bytes();
    tiles.insert(tiles.end(), bytes.begin(), bytes.end());
  }
  return tiles;
}

std::vector<uint8_t> HitSparkMap(int size) {
  std::vector<uint16_t> entries(kEffectMapColumns * kEffectMapRows, 0);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c)
      entries[static_cast<size_t>((kHitSparkRow + r) * kEffectMapColumns + kHitSparkColumn + c)] =
          static_cast<uint16_t>(1 + 4 * size + 2 * r + c);
  return EncodeLz77(road_battle_pieces::EntryBytes(entries));
}

}  // namespace

void PutCriticalSpark(RomBuilder& rom) {
  PutFixed(rom, kSparkTiles, EncodeLz77(SparkTiles()), kSparkColours);
  for (int v = 0; v < kSparkSteps; ++v) {
    const uint16_t core = v == 0 ? kCriticalSparkFirst : Faded(31, 31, 31, v);
    rom.PutBytes(
        kSparkColours + 32u * static_cast<uint32_t>(v),
        Colours(
            {{kSparkCore, core}, {kSparkInner, Faded(31, 28, 8, v)}, {kSparkOuter, Faded(31, 14, 2, v)}}));
  }
  const std::vector<uint8_t> map = SparkMap();
  PutFixed(rom, kSparkNearMap, map, kSparkFarMap);
  PutFixed(rom, kSparkFarMap, map, kSparkMapsEnd);
}

void PutHitSpark(RomBuilder& rom) {
  PutFixed(rom, kHitSparkTiles, EncodeLz77(HitSparkTiles()), kHitSparkColours);
  PutFixed(rom, kHitSparkColours, Colours({{kHitSparkCore, Rgb(31, 26, 6)}, {kHitSparkRay, Rgb(31, 16, 2)}}),
           kHitSparkMaps[0]);
  for (size_t v = 0; v < std::size(kHitSparkMaps); ++v) {
    const uint32_t next = v + 1 < std::size(kHitSparkMaps) ? kHitSparkMaps[v + 1] : kHitSparkMapsEnd;
    PutFixed(rom, kHitSparkMaps[v], HitSparkMap(kHitSparkSizeOfStep[v]), next);
  }
}

}  // namespace road_battle_marks
