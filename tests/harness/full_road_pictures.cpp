// The full road's pictures: every tile sheet a screen decompresses from a
// fixed place or a per-language table is unpacked as the main road wrote
// it, each blank tile (and each copy of a one-colour placeholder tile) is
// given a numbered mark of its own (all but a blank first tile, which maps'
// empty cells name), and the sheet is packed again in its
// place. A sprite or map entry that reads another picture's tiles, or two
// loads in one tile range, then shows in the pixels instead of blending
// into blank. The class names' sprite font, which the main road cannot
// hold, is given one that fits its room.
#include "tests/harness/full_road_pictures.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <set>
#include <utility>

#include "battleanim/battle_anim_data.h"
#include "data/class_change_tables.h"
#include "data/rom_table_finder.h"
#include "engine/text/font.h"
#include "mapplay/anims/map_battle.h"
#include "port/core/firmware.h"
#include "port/core/memory_map.h"
#include "screens/arena.h"
#include "tests/harness/choice_screens_rom.h"
#include "tests/harness/encoders.h"
#include "tests/harness/full_road_rom.h"
#include "tests/harness/prep_item_screens_rom.h"
#include "tests/harness/status_screens_rom.h"

namespace full_road {

namespace {

// A sheet the road leaves out is given this many blank tiles to mark, or
// as many as its room takes.
constexpr size_t kMissingSheetTiles = 64;

// The title's sprite pictures that stand over its picture: the band of
// pieces across the name (tiles from 0, 29 columns by 4 rows), its
// semi-transparent copy (from tile 0x80) and the 16 x 16 piece beside it
// (tile 0x1E). The road draws nothing in them: their blank room is
// see-through, over the name and the subtitle under it.
std::vector<SheetPicture> TitleSpritePictures() { return {{0, 29, 4}, {0x80, 29, 4}, {0x1E, 2, 2}}; }

// Sheets at fixed places, each with the next address the program or the
// road's writers read data at: a sheet packed again must end before it. A
// sheet the road leaves out is given as many tiles as its screen shows
// (more would load over the tiles after it). A sprite sheet's first tile is
// inked too: no map's empty cells name it. A sheet whose pictures stand
// over others by design names the road's pictures in it, as a table's
// sheets do (below): their blank tiles stay see-through.
struct FixedSheet {
  uint32_t address;
  uint32_t end;
  size_t added = kMissingSheetTiles;
  bool sprites = false;
  std::vector<SheetPicture> (*pictures)() = nullptr;
};
constexpr FixedSheet kFixedSheets[] = {
    {0x087B15E4, 0x087B684C},  // the arena's phase badge
    {0x087B684C, 0x087B69AC},  // the wipe band (phase banners, credits)
    {0x087B9BE0, 0x087B9C78},  // rain
    {0x087B9C78, 0x087B9CB4},  // glow
    {0x087B9CF4, 0x087BA210},  // clouds
    {0x087CAE04, 0x087CAFE0},  // the standings' band
    {0x087CAFE0, 0x087CDAE0},  // the arena results' picture
    {0x087D19E4, 0x087D3090},  // the standings' backdrop
    {0x08A54240, 0x08A543A4},  // the world map's encounter
    {0x08A91498, 0x08A91AFC},  // the status screen's picture
    {0x08A94924, 0x08A974CC},  // the status screen's backdrop
    {0x08A97A9C, 0x08A987B8},  // the status screen's background
    // The chapter status's marker stands in front of the panels' picture,
    // round the top panel's words: the blank room inside it is see-through,
    // the tiles past it are inked.
    {0x08B0A658, 0x08B0B2C0, kMissingSheetTiles, false, status_screens_rom::ChapterStatusMarkerPictures},
    {0x08B0B408, 0x08B0B70C},  // the chapter status's screen
    {0x08B0D1A4, 0x08B0D3A4},  // the class reel's weapon icons
    {0x08B0DBEC, 0x08B0DD64},  // the class choice's and stats view's window
    {0x08B0E069, 0x08B0E0BD},  // the class reel's frame
    {0x08B0E218, 0x08B12874},  // the stats view's backdrop
    {0x08B18958, 0x08B1A900},  // the title's pictures
    {0x08B1A900, 0x08B1C088},
    {0x08B1C60C, 0x08B1D49C},
    // The title's sprites stand over its name and subtitle by design.
    {0x08B1D7A4, 0x08B21F04, kMissingSheetTiles, false, TitleSpritePictures},
    {0x08B21FA4, 0x08B229B8},
    {0x08B22C88, 0x08B23CC4},
    {0x08B240B0, 0x08B242AC},
    {0x08B242AC, 0x08B244B0},
    {0x08B244D0, 0x08B24DBC},
    {0x08B24EE0, 0x08B25C2C},
    {0x08B25FC0, 0x08B264A8},
    {0x08B26508, 0x08B26554},
    {0x08B26574, 0x08B2A12C},  // the prologue's layers
    {0x08B2A6C8, 0x08B2BE5C},
    {0x08B2C16C, 0x08B2CB7C},  // the opening's wipe
    {0x08B2D068, 0x08B2D7C8},  // the opening's first portrait
    {0x08B65E84, 0x08B65EB4},  // the opening's sprites
    {0x08B65ED4, 0x08B6634C},
    {0x08B68334, 0x08B68DEC},  // the opening's stars
    {0x08B68E0C, 0x08B69D2C},  // the opening's clouds
    {0x08B86310, 0x08B8679C},  // the boot logos
    {0x08B86984, 0x08B87544},
    {0x08B8BFE0, 0x08B90778},  // the epilogue's backdrop
    {0x090C08EC, 0x090C1188},  // the epilogue's frame
    {0x091184E0, 0x091195E8},  // the world map's units
    {0x091195E8, 0x09119C18},  // the world map's marks
    {0x09119C58, 0x09119CA4},  // the location window's icons
    {0x0911A0B0, 0x0911A17C},  // the world map's background
    {0x0911CB34, 0x09121968},  // the region map
    {0x09121F38, 0x09121FB0},  // the entry effect's beam
    {0x0912DA80, 0x0912DAC4},  // the region map's marker
    {0x0912DB04, 0x0912F9F0},  // the world map's cursor
    {0x087D8E34, 0x087D9428},  // the windows' second skin
    {0x087D9528, 0x087D9DD4},
    {0x087D9E14, 0x087DA6C8},  // each window colour's skin
    {0x087DA708, 0x087DAF88},
    {0x087DAFC8, 0x087DB804},
    {0x087DB864, 0x087DBAB8},  // the extra window
    {0x087D365C, 0x087D37A0},  // the arena's frame
    {0x087DC95C, 0x087DCD24},  // the battle's damage words
    {0x088033B4, 0x08803E68},  // the level-up screen's sprites
    {0x08A38E30, 0x08A39148},  // the self-thunder's first frame
    {0x08A42448, 0x08A427B0},  // the battle windows' frame
    {0x08A44E70, 0x08A452A8},  // the level-up window
    {0x08A52EFC, 0x08A5318C},  // the level-up arrows
    {0x08A539F4, 0x08A53B3C},  // the map's battle window
    {0x08A53EEC, 0x08A53F74},  // the gold label
    {0x08A54718, 0x08A54978},  // the item effects' column
    {0x08A992D4, 0x08A9973C},  // the options' row icons
    {0x08A9BBD4, 0x08A9D910},  // the chapter title's plates
    {0x08ADF030, 0x08ADF3E8},  // the item lists' tabs
    // The item lists' tab strip stands over the lists' frame: the blank room
    // round its letters is see-through.
    {0x08ADF408, 0x08ADF5A0, kMissingSheetTiles, false, prep_item_screens_rom::TabStripPictures},
    {0x08AE61BC, 0x08AE832C},  // the unit list's sprites
    {0x08AE90FC, 0x08AE91F0},  // the preparations' frame sprites
    {0x08AE91F0, 0x08AE94A0},  // the preparations' window
    {0x08AF2BA0, 0x08AF30F8},  // the save menu's frame
    {0x08B035C4, 0x08B03634},  // the sound room's meters
    {0x08B03694, 0x08B036B8},  // the sound room's picture
    {0x08B91BD8, 0x08B92DDC},  // the crest
    {0x08B92FA8, 0x08B9374C},
    {0x08B938E8, 0x08B93E60},            // the chapter intro's pictures
    {0x08B941EC, 0x08B945F0},            // the language choice's picture
    {0x08AE3430, 0x08AE34AC, 15, true},  // the page arrows: 32 x 8 pieces from tiles 0-11
    {0x08AE83CC, 0x08AE90BC},            // the menu pointer's bar
    {0x087B1374, 0x087B13B0, 2, true},
    {0x087B13B0, 0x087B13E4, 2, true},         // the cursors' second picture, top and bottom
    {kArenaBackdropTiles, kArenaBackdropMap},  // the arena keeper's backdrop
    // The small scroll arrows: six frames of two 8 x 8 pieces, tiles 0-11.
    {0x08AE5C2C, 0x08AE5D08, 12, true},
    // The menu sprite sheet: one row of six frames of the 16 x 8 arrow, as
    // its room (a sibling of the small arrows' twelve tiles) holds; the
    // stacked scroll arrows read all six, the blinking arrows and the
    // options' marker the first five.
    {0x08AE5B58, 0x08AE5C2C, 12, true},
    // The menu frame sprites: an edge run of four tiles and a corner. The
    // preparations' menu loads them and runs their process, but no screen
    // opens a box of them: no picture shows them.
    {0x08B0B76C, 0x08B0BAF8, 5, true},
    // The sprite boxes: a corner, a top edge run, a middle run, a side edge.
    // No screen starts them (the prompts' boxes are the preparations'
    // window boxes).
    {0x087DBB38, 0x087DBC14, 10, true},
    // The wall-hit marker loads at sprite tile 0x180, the poison marker at
    // 0x1C0: each ends before the next tiles in use (the poison marker's,
    // then the phase badge's and the sub-menus' at 0x200).
    {0x08A53F74, 0x08A54200, 64, true},
    {0x08A543A4, 0x08A546F8, 64, true},
};

// Tables of sheets, one per language (some a run of such rows: a sheet per
// language for each of a few pictures); the sheets they point at are packed
// anew in free space and the entries pointed there. A sheet of pictures
// that overlap other pictures or words by design (a window open inside over
// a prompt's words, a label over its panel, a panel beside a hand) names
// the road's pictures in it: their blank tiles stay see-through.
struct SheetTable {
  uint32_t address;
  int entries = kLanguageCount;
  std::vector<SheetPicture> (*pictures)() = nullptr;
};
constexpr SheetTable kSheetTables[] = {
    {0x087BF708},  // the arena's frames
    {0x087BF71C},  // the team list's panels
    {0x087BF9A0},  // the standings
    {0x087BFB34},  // the arena's rankings
    {0x087C0108},  // the lobby's buttons
    {0x087C0E70},  // the arena's banner texts
    {0x08A8EDC8},  // the status pages
    {0x08A8EDDC},  // the status labels
    // The chapter status's labels: the room past a short word is see-through.
    {0x08A910A0, kLanguageCount, ReadableChapterStatusLabelPictures},
    {0x08A91204},                      // the chapter status's cards
    {0x08ADE154},                      // the support viewer's list
    {0x08ADE28C},                      // the support viewer's title
    {0x090BF9FC},                      // the world map lord's labels
    {0x087AEEE4},                      // the preparations' key legend and the side windows' banner
    {0x087BF9B4},                      // the standings' second sheet
    {0x087C0340},                      // the arena's score panels
    {0x087DBC58},                      // the battle gauge's labels
    {0x08A90AE4, 5 * kLanguageCount},  // the help box's five pictures
    {0x08AEC838, kLanguageCount, choice_screens_rom::FileMenuSheetPictures},    // the save menu's panels
    {0x08AEC84C, kLanguageCount, ReadableFileMenuLabelPictures},                // the save menu's labels
    {0x08AED208, kLanguageCount, choice_screens_rom::ModeChoiceSheetPictures},  // the new game's modes
    {0x08AEDB44},                                                               // the sound room's panel
    {0x08B1891C},                                                               // the boot's words
    {0x08B8BE68},                                                               // the guide's sprites
    {0x08B8BE7C},                                                               // the guide's second sprites
    {0x090BF620},                                                               // the location window's frame
    {0x090C005C},                                                               // the world map's minimap
    {kMissMarkerGraphicsTable},                                                 // the map's miss word
    {kNoDamageGraphicsTable},                                                   // the map's no-damage word
};

// Tables of records that each name sheets, found as the program finds
// them: the finder's row, the first record read and where in a record the
// sheets' addresses stand.
struct RecordSheets {
  const char* row;
  int first;
  int fields[3];  // byte offsets; -1: none
};
constexpr RecordSheets kRecordSheets[] = {
    {"faces", 1, {0, 4, 16}},  // the portrait, the small portrait and the card
    {"map sprites", 0, {4, -1, -1}},
    {"moving-unit sprites", 0, {0, -1, -1}},
};

const RomTableRow* FindRow(const char* name) {
  for (int n = 0; n < kRomTableRowCount; ++n)
    if (std::strcmp(kRomTableRows[n].name, name) == 0) return &kRomTableRows[n];
  return nullptr;
}

// Colours the screens load from fixed places: the address and the number
// of colours (whole banks of 16, or a part of one); the last two the map
// battle's wall-hit and poison markers'.
struct ColourLoad {
  uint32_t address;
  int colours;
};
constexpr ColourLoad kColourLoads[] = {
    {0x087B1334, 32},  {0x087B14C4, 16}, {0x087B69AC, 16}, {0x087CE3C8, 48}, {0x087CE428, 16},
    {0x087CE4A8, 16},  {0x08A91AFC, 16}, {0x08A988D8, 16}, {0x08AE34CC, 16}, {0x08AE5154, 32},
    {0x08AE90BC, 16},  {0x08AEA8A8, 16}, {0x08B0B2C0, 16}, {0x08B0B70C, 16}, {0x08B0E1CD, 32},
    {0x08B12D28, 128}, {0x08B14920, 16}, {0x08B244B0, 16}, {0x08B24EC0, 16}, {0x08B26554, 16},
    {0x0909DB64, 16},  {0x090C1750, 16}, {0x090C3544, 16}, {0x09119C18, 32}, {0x09119C38, 16},
    {0x0911A000, 16},  {0x0911A17C, 16}, {0x0911C39C, 48}, {0x0911CB14, 16}, {0x09121EB8, 64},
    {0x09121FB0, 16},  {0x0912207C, 16}, {0x0912DAE4, 16}, {0x0912F9F0, 16}, {kArenaBackdropPalettes, 64},
    {0x08A54200, 16},  {0x08A546F8, 16},
};

// Loads coloured after those above, so that the banks above keep the hues
// they were given: the chapter status's marker and labels (the marker's
// sheet is inked in its colour 14, the one its pulse turns), and the title's
// four sprite banks (the file menu's prompt).
constexpr ColourLoad kLaterColourLoads[] = {
    {0x08B0A618, 32},
    {0x08B21F04, 64},
};

// The colour the chapter status's marker pulses (its colour 14 runs from
// it to black and back), which the road leaves black: a violet no text ink
// dims to, so that the marks of the sheet's tiles past the marker's own (a
// sprite that shows them reads the wrong tiles) read apart from the words
// they stand over.
constexpr uint32_t kMarkerPulseColour = 0x08B0B76A;
constexpr uint16_t kMarkerPulseViolet = 27 | 6 << 5 | 31 << 10;

uint32_t Read32(const RomBuilder& rom, uint32_t address) {
  uint32_t word = 0;
  rom.Read(address, &word, sizeof word);
  return word;
}

// Packs the tiles as LZ77 where `lz77` asks (some loads read a sheet with
// the LZ77 routine alone: the battle animations', the gauge's, the battle
// windows'), else in the smaller of LZ77 and run-length.
void PackTiles(std::vector<uint8_t>& packed, const std::vector<uint8_t>& tiles, bool lz77) {
  packed = EncodeLz77(tiles);
  if (lz77) return;
  std::vector<uint8_t> runs = EncodeRunLength(tiles);
  if (runs.size() < packed.size()) packed = std::move(runs);
}

// Whether the sheet at `address` is packed as LZ77: its copy stays so.
bool PackedAsLz77(const RomBuilder& rom, uint32_t address) { return (Read32(rom, address) & 0xFF) == 0x10; }

// The colour index most of the sheet's ink uses, so that a mark shows in the
// colours the sheet is loaded with; a sheet without ink takes one by its
// number.
int InkColour(const std::vector<uint8_t>& tiles, int sheet) {
  std::array<int, 16> uses{};
  for (const uint8_t byte : tiles) {
    ++uses[byte & 0xF];
    ++uses[byte >> 4];
  }
  uses[0] = 0;
  const auto most = std::max_element(uses.begin(), uses.end());
  return *most > 0 ? static_cast<int>(most - uses.begin()) : 1 + sheet % 15;
}

void SetPixel(Tile& tile, int x, int y, int colour) {
  uint8_t& byte = tile[static_cast<size_t>(y * 4 + x / 2)];
  byte = x % 2 ? static_cast<uint8_t>((byte & 0x0F) | colour << 4)
               : static_cast<uint8_t>((byte & 0xF0) | colour);
}

// The mark: a line on top, the sheet's number in the row under it (its
// high bits in the sixth row) and the tile's number in the two rows after
// (one bit a pixel), and two corner dots at the bottom.
void Mark(Tile& tile, int sheet, int index, int colour) {
  for (int x = 0; x < 8; ++x) {
    SetPixel(tile, x, 0, colour);
    if (sheet >> x & 1) SetPixel(tile, x, 2, colour);
    if (index >> x & 1) SetPixel(tile, x, 4, colour);
    if (index >> (8 + x) & 1) SetPixel(tile, x, 5, colour);
    if (sheet >> (8 + x) & 1) SetPixel(tile, x, 6, colour);
  }
  SetPixel(tile, 0, 7, colour);
  SetPixel(tile, 7, 7, colour);
}

bool OneColour(const Tile& tile) {
  const uint8_t first = tile[0];
  return (first >> 4) == (first & 0xF) &&
         std::all_of(tile.begin(), tile.end(), [&](uint8_t b) { return b == first; });
}

}  // namespace

std::vector<uint8_t> UnpackRomPicture(const RomBuilder& rom, uint32_t address) {
  const uint32_t header = Read32(rom, address);
  const uint32_t kind = header >> 4 & 0xF;
  const size_t size = header >> 8;
  if ((header & 0xF) != 0 || size == 0 || size > 0x40000) return {};
  std::vector<uint8_t> stream(size * 2 + 64);
  rom.Read(address, stream.data(), stream.size());
  std::vector<uint8_t> out((size + 3) & ~size_t{3}, 0);
  switch (kind) {
    case 0:
      if (size <= 4) return {};
      out.assign(stream.begin() + 4, stream.begin() + static_cast<std::ptrdiff_t>(size));
      return out;
    case 1: Lz77DecompressToRam(stream.data(), out.data(), out.size()); break;
    case 2: HuffUnComp(stream.data(), out.data(), out.size()); break;
    case 3: RunLengthDecompressToRam(stream.data(), out.data(), out.size()); break;
    default: return {};
  }
  out.resize(size);
  return out;
}

void InkTiles(std::vector<uint8_t>& tiles, int sheet, std::set<Tile>& seen, size_t limit,
              const std::set<size_t>& seeThrough) {
  const int colour = InkColour(tiles, sheet);
  for (size_t at = 0, index = 0; at + kTileBytes <= tiles.size() && index < limit;
       at += kTileBytes, ++index) {
    Tile tile;
    std::memcpy(tile.data(), tiles.data() + at, kTileBytes);
    const bool blank = std::all_of(tile.begin(), tile.end(), [](uint8_t b) { return b == 0; });
    const bool copy = !seen.insert(tile).second;
    if (!blank && !(copy && OneColour(tile))) continue;
    if (blank && seeThrough.count(index)) continue;
    // A one-colour placeholder's copies are marked in holes, a blank tile
    // in ink.
    Mark(tile, sheet, static_cast<int>(index), blank ? colour : 0);
    std::memcpy(tiles.data() + at, tile.data(), kTileBytes);
    seen.insert(tile);
  }
}

namespace {

// A sheet's blank first tile stays blank: a map's empty cells name it.
std::set<size_t> BlankFirstTile(const std::vector<uint8_t>& tiles) {
  if (tiles.size() < kTileBytes ||
      !std::all_of(tiles.begin(), tiles.begin() + kTileBytes, [](uint8_t b) { return b == 0; }))
    return {};
  return {0};
}

// Marks the sheet's tiles and packs it: all of them when the packed sheet
// fits `room`, else as many from its start as do. Answers the tiles marked.
size_t InkToFit(std::vector<uint8_t>& tiles, int sheet, std::set<Tile>& seen, size_t room, bool added,
                std::vector<uint8_t>& packed, bool lz77, const std::set<size_t>& seeThrough) {
  const size_t count = tiles.size() / kTileBytes;
  auto attempt = [&](size_t limit, std::set<Tile>& marks) {
    std::vector<uint8_t> marked = tiles;
    InkTiles(marked, sheet, marks, limit, seeThrough);
    std::vector<uint8_t> out;
    PackTiles(out, marked, lz77);
    return std::make_pair(out, marked);
  };
  size_t low = 0, high = count;
  if (std::set<Tile> marks = seen; attempt(count, marks).first.size() <= room) low = count;
  if (added) {
    // A sheet of its own: as many tiles as fit, each marked.
    while (high > 0) {
      std::set<Tile> marks = seen;
      tiles.resize(high * kTileBytes);
      if (attempt(high, marks).first.size() <= room) break;
      --high;
    }
    low = high;
  }
  while (low < high) {  // the most tiles whose marks still fit
    const size_t middle = (low + high + 1) / 2;
    std::set<Tile> marks = seen;
    if (attempt(middle, marks).first.size() <= room)
      low = middle;
    else
      high = middle - 1;
  }
  auto [out, marked] = attempt(low, seen);
  if (out.size() > room) return 0;
  packed = std::move(out);
  tiles = std::move(marked);
  return low;
}

// The blank tiles of `pictures` in the sheet.
std::set<size_t> SeeThroughTiles(const std::vector<uint8_t>& tiles,
                                 const std::vector<SheetPicture>& pictures) {
  constexpr int kRowTiles = 32;
  std::set<size_t> blank;
  for (const SheetPicture& picture : pictures) {
    for (int row = 0; row < picture.rows; ++row) {
      for (int column = 0; column < picture.columns; ++column) {
        const size_t tile = static_cast<size_t>(picture.tile + row * kRowTiles + column);
        if ((tile + 1) * kTileBytes > tiles.size()) continue;
        const auto first = tiles.begin() + static_cast<std::ptrdiff_t>(tile * kTileBytes);
        if (std::all_of(first, first + kTileBytes, [](uint8_t b) { return b == 0; })) blank.insert(tile);
      }
    }
  }
  return blank;
}

// The battle animations' sheets: each script's frames name theirs by
// address. Every script is given copies of its sheets, inked, and packed
// again with the copies' addresses; the catalogue's rows point at the new
// scripts (rows that shared a script share the new one).
void InkBattleAnimationSheets(RomBuilder& rom, std::vector<PictureInked>& inked, std::set<Tile>& seen,
                              int& sheet) {
  const RomTableRow* row = FindRow("battle animations");
  if (!row) return;
  rom.Install();
  const RomTableResult found = FindRomTable(*row);
  if (found.matches != 1) return;
  row->build(ConsoleAddress<const uint8_t>(found.address));
  // The row's shape: its label's room, then the section offsets and the
  // script's address; the second row's script tells the row's size.
  uint32_t label = 0, size = 0;
  constexpr uint32_t kFields = 5;
  for (uint32_t l = 12; l <= 32 && !size; l += 4) {
    if (ConsoleAddress<const uint8_t>(Read32(rom, found.address + l + 4)) != gBattleAnimEntries[0].script)
      continue;
    const uint32_t rowBytes = l + 4 * kFields;
    if (ConsoleAddress<const uint8_t>(Read32(rom, found.address + rowBytes + l + 4)) ==
        gBattleAnimEntries[1].script)
      label = l, size = rowBytes;
  }
  if (!size) return;
  std::map<uint32_t, uint32_t> scripts;
  for (uint32_t id = 0; id < static_cast<uint32_t>(row->count); ++id) {
    const uint32_t slot = found.address + id * size + label + 4;
    const uint32_t old = Read32(rom, slot);
    if (auto it = scripts.find(old); it != scripts.end()) {
      rom.Put32(slot, it->second);
      continue;
    }
    std::vector<uint8_t> script = UnpackRomPicture(rom, old);
    if (script.size() < 12) continue;
    std::map<uint32_t, uint32_t> copies;
    for (size_t at = 0; at + 12 <= script.size(); at += 4) {
      uint32_t word, address;
      std::memcpy(&word, &script[at], 4);
      if (word >> 24 != 0x86) continue;
      std::memcpy(&address, &script[at + 4], 4);
      if (!copies.count(address)) {
        std::vector<uint8_t> tiles = UnpackRomPicture(rom, address);
        if (tiles.size() < kTileBytes) continue;
        PictureInked entry{slot, address, sheet,   tiles.size() / kTileBytes,
                           0,    false,   address, BlankFirstTile(tiles)};
        std::vector<uint8_t> packed;
        entry.marked = InkToFit(tiles, sheet, seen, SIZE_MAX, false, packed, true, entry.seeThrough);
        entry.address = rom.Add(packed);
        copies[address] = entry.address;
        inked.push_back(entry);
        ++sheet;
      }
      std::memcpy(&script[at + 4], &copies[address], 4);
      at += 8;
    }
    // A script without sheets stays where it is (the first row's addresses
    // are the catalogue's fingerprint).
    if (copies.empty()) {
      scripts[old] = old;
      continue;
    }
    scripts[old] = rom.Add(EncodeLz77(script));
    rom.Put32(slot, scripts[old]);
  }
}

}  // namespace

std::vector<PictureInked> InkFullRoadSheets(RomBuilder& rom) {
  std::vector<PictureInked> inked;
  std::set<Tile> seen;  // one-colour tiles are copies across sheets too
  int sheet = 1;
  for (const FixedSheet& fixed : kFixedSheets) {
    std::vector<uint8_t> tiles = UnpackRomPicture(rom, fixed.address);
    PictureInked entry{fixed.address, fixed.address, sheet, 0, 0, tiles.empty(), fixed.address};
    if (tiles.empty()) tiles.assign(fixed.added * kTileBytes, 0);
    entry.tiles = tiles.size() / kTileBytes;
    if (!fixed.sprites) entry.seeThrough = BlankFirstTile(tiles);
    if (fixed.pictures) entry.seeThrough.merge(SeeThroughTiles(tiles, fixed.pictures()));
    std::vector<uint8_t> packed;
    entry.marked = InkToFit(tiles, sheet, seen, fixed.end - fixed.address, entry.added, packed,
                            !entry.added && PackedAsLz77(rom, fixed.address), entry.seeThrough);
    entry.tiles = tiles.size() / kTileBytes;
    if (entry.marked > 0) rom.PutBytes(fixed.address, packed);
    inked.push_back(entry);
    ++sheet;
  }
  auto inRom = [](uint32_t address) { return address >= 0x08000000 && address < 0x0A000000; };
  for (const SheetTable& sheets : kSheetTables) {
    const uint32_t table = sheets.address;
    std::map<uint32_t, uint32_t> moved;
    // A language the road gives no sheet keeps its empty entry (the start's
    // table search reads runs of sheet addresses as other tables); a table
    // the road leaves out entirely gets one sheet, for its first language.
    bool any = false;
    for (int n = 0; n < sheets.entries; ++n) any |= inRom(Read32(rom, table + 4u * static_cast<uint32_t>(n)));
    for (int n = 0; n < sheets.entries; ++n) {
      const uint32_t slot = table + 4u * static_cast<uint32_t>(n);
      const uint32_t address = Read32(rom, slot);
      if (any ? !inRom(address) : n > 0) continue;
      if (auto it = moved.find(address); it != moved.end()) {
        rom.Put32(slot, it->second);
        continue;
      }
      std::vector<uint8_t> tiles = address >= 0x08000000 && address < 0x0A000000
                                       ? UnpackRomPicture(rom, address)
                                       : std::vector<uint8_t>{};
      PictureInked entry{slot, address, sheet, 0, 0, tiles.empty(), address};
      if (tiles.empty()) tiles.assign(kMissingSheetTiles * kTileBytes, 0);
      entry.tiles = tiles.size() / kTileBytes;
      entry.seeThrough = BlankFirstTile(tiles);
      if (sheets.pictures) entry.seeThrough.merge(SeeThroughTiles(tiles, sheets.pictures()));
      std::vector<uint8_t> packed;
      entry.marked = InkToFit(tiles, sheet, seen, SIZE_MAX, entry.added, packed,
                              !entry.added && PackedAsLz77(rom, address), entry.seeThrough);
      entry.address = rom.Add(packed);
      rom.Put32(slot, entry.address);
      moved[address] = entry.address;
      inked.push_back(entry);
      ++sheet;
    }
  }
  for (const RecordSheets& records : kRecordSheets) {
    const RomTableRow* row = FindRow(records.row);
    if (!row) continue;
    rom.Install();  // the program's finder reads the installed ROM
    const RomTableResult found = FindRomTable(*row);
    if (found.matches != 1) continue;
    for (int record = records.first; record < row->count; ++record) {
      for (const int field : records.fields) {
        if (field < 0) continue;
        const uint32_t slot = found.address + static_cast<uint32_t>(record * row->recordSize + field);
        const uint32_t address = Read32(rom, slot);
        if (!inRom(address)) continue;
        std::vector<uint8_t> tiles = UnpackRomPicture(rom, address);
        if (tiles.size() < kTileBytes) continue;
        // Records that share a sheet are each given a copy of their own:
        // one drawn with another's record then shows.
        PictureInked entry{slot, address, sheet,   tiles.size() / kTileBytes,
                           0,    false,   address, BlankFirstTile(tiles)};
        std::vector<uint8_t> packed;
        entry.marked = InkToFit(tiles, sheet, seen, SIZE_MAX, false, packed, PackedAsLz77(rom, address),
                                entry.seeThrough);
        entry.address = rom.Add(packed);
        rom.Put32(slot, entry.address);
        inked.push_back(entry);
        ++sheet;
      }
    }
  }
  InkBattleAnimationSheets(rom, inked, seen, sheet);
  return inked;
}

namespace {

// Every tile a glyph's objects take, in rows of 32 tiles, each run of
// `group` tiles filled with a colour of its own turn.
std::vector<uint8_t> GlyphTiles(int group) {
  static constexpr int kWidths[3][4] = {{1, 2, 4, 8}, {2, 4, 4, 8}, {1, 1, 2, 4}};
  static constexpr int kHeights[3][4] = {{1, 2, 4, 8}, {1, 1, 2, 4}, {2, 4, 4, 8}};
  std::vector<uint8_t> tiles;
  for (const ClassNameGlyph& glyph : ClassNameGlyphs) {
    if (!glyph.sprites) continue;
    for (int i = 0; i < glyph.sprites[0]; ++i) {
      const uint16_t* object = glyph.sprites + 1 + 3 * i;
      const int shape = object[0] >> 14;
      const int size = object[1] >> 14;
      if (shape > 2) continue;
      const int first = object[2] & 0x3FF;
      for (int row = 0; row < kHeights[shape][size]; ++row) {
        for (int column = 0; column < kWidths[shape][size]; ++column) {
          const size_t tile = static_cast<size_t>(first + row * 32 + column);
          if (tiles.size() < (tile + 1) * kTileBytes) tiles.resize((tile + 1) * kTileBytes, 0);
          const int colour = 1 + static_cast<int>(tile) / group % 15;
          std::fill_n(tiles.begin() + static_cast<std::ptrdiff_t>(tile * kTileBytes), kTileBytes,
                      static_cast<uint8_t>(colour | colour << 4));
        }
      }
    }
  }
  return tiles;
}

}  // namespace

std::vector<uint8_t> FullRoadClassNameFontTiles() {
  // One-colour tiles pack into two bytes for each run of one colour, which
  // is what lets the font fit the 412 bytes before the reel's next
  // picture: the colour changes as often as the room allows. The shapes
  // are the glyphs' boxes, not letters.
  for (int group = 1;; group *= 2) {
    std::vector<uint8_t> tiles = GlyphTiles(group);
    if (kClassNameFontTilesRom + EncodeRunLength(tiles).size() <= kFullRoadClassNameFontEnd || group >= 32)
      return tiles;
  }
}

void InkIcons(RomBuilder& rom) {
  // An icon the road draws gets its number (from 1) in the blank ring round
  // its frame, one bit a pixel along each tile's outer row, so that every
  // tile of it differs from every other icon's; an icon the road leaves
  // blank gets a mark in each tile. The icons stand unpacked, side by side.
  constexpr int kIconSheet = 0xFFF;  // past every sheet's number
  for (int icon = 0; icon < kFullRoadIconCount; ++icon) {
    const uint32_t at = kFullRoadIcons + static_cast<uint32_t>(icon) * kFullRoadIconBytes;
    std::vector<uint8_t> tiles(kFullRoadIconBytes);
    rom.Read(at, tiles.data(), tiles.size());
    const bool blank = std::all_of(tiles.begin(), tiles.end(), [](uint8_t b) { return b == 0; });
    for (size_t tile = 0; tile < 4; ++tile) {
      Tile t;
      std::memcpy(t.data(), tiles.data() + tile * kTileBytes, kTileBytes);
      if (blank) {
        Mark(t, kIconSheet, icon * 4 + static_cast<int>(tile), 1);
      } else {
        const int row = tile < 2 ? 0 : 7;  // the ring's top or bottom row
        for (int x = 0; x < 8; ++x)
          if ((icon + 1) >> x & 1) SetPixel(t, x, row, 1);
      }
      std::memcpy(tiles.data() + tile * kTileBytes, t.data(), kTileBytes);
    }
    rom.PutBytes(at, tiles);
  }
}

std::vector<uint32_t> FullRoadColourBanks() {
  // Loads may share banks (a two-bank load whose second bank another
  // screen loads alone): each bank once, the later loads' after the others.
  std::vector<uint32_t> ordered;
  std::set<uint32_t> banks;
  const auto add = [&](const ColourLoad* first, const ColourLoad* last) {
    std::set<uint32_t> these;
    for (const ColourLoad* load = first; load != last; ++load)
      for (int bank = 0; bank * 16 < load->colours; ++bank)
        if (!banks.count(load->address + 32u * static_cast<uint32_t>(bank)))
          these.insert(load->address + 32u * static_cast<uint32_t>(bank));
    ordered.insert(ordered.end(), these.begin(), these.end());
    banks.insert(these.begin(), these.end());
  };
  add(std::begin(kColourLoads), std::end(kColourLoads));
  add(std::begin(kLaterColourLoads), std::end(kLaterColourLoads));
  return ordered;
}

int ColourAllBanks(RomBuilder& rom) {
  // A bank the road leaves black gets a ramp of a hue of its own; a bank
  // alike one before it has its colours' lowest red bits turned by its
  // number: the eye sees no change, a reading of the colours tells them
  // apart.
  std::set<std::array<uint16_t, 15>> seen;
  int changed = 0;
  int serial = 0;
  for (const uint32_t address : FullRoadColourBanks()) {
    ++serial;
    std::array<uint16_t, 16> colours{};
    rom.Read(address, colours.data(), sizeof colours);
    const bool black =
        std::all_of(colours.begin() + 1, colours.end(), [](uint16_t c) { return (c & 0x7FFF) == 0; });
    if (black) {
      for (int i = 1; i < 16; ++i) {
        const int level = 8 + i + i / 2;  // 9..30
        const int hue = serial % 6;
        const int r = hue == 0 || hue == 3 || hue == 4 ? level : level / 3;
        const int g = hue == 1 || hue == 3 || hue == 5 ? level : level / 3;
        const int b = hue == 2 || hue == 4 || hue == 5 ? level : level / 3;
        colours[static_cast<size_t>(i)] = static_cast<uint16_t>(r | g << 5 | b << 10);
      }
    }
    bool change = black;
    const std::array<uint16_t, 16> base = colours;
    auto inkOf = [](const std::array<uint16_t, 16>& c) {
      std::array<uint16_t, 15> out;
      std::copy(c.begin() + 1, c.end(), out.begin());
      return out;
    };
    for (int turn = 1; !seen.insert(inkOf(colours)).second && turn < 64; ++turn) {
      const uint16_t flip = static_cast<uint16_t>((turn & 3) | (turn >> 2 & 3) << 5 | (turn >> 4 & 3) << 10);
      for (int i = 1; i < 16; ++i) colours[static_cast<size_t>(i)] = base[static_cast<size_t>(i)] ^ flip;
      change = true;
    }
    if (!change) continue;
    rom.PutBytes(address, {reinterpret_cast<const uint8_t*>(colours.data()), sizeof colours});
    ++changed;
  }
  return changed;
}

namespace {

// The arena keeper's backdrop, which the main road leaves out: a map over
// the whole screen that shows each of the backdrop's tiles (inked with the
// other sheets) in each of its four banks, a band of rows a bank.
void PutArenaBackdropMap(RomBuilder& rom) {
  constexpr int kColumns = 30, kRows = 20, kBandRows = 5;
  const std::vector<uint8_t> tiles = UnpackRomPicture(rom, kArenaBackdropTiles);
  const int count = static_cast<int>(tiles.size() / kTileBytes);
  if (count < 2) return;
  std::vector<uint16_t> entries;
  for (int row = 0; row < kRows; ++row)
    for (int column = 0; column < kColumns; ++column)  // tile 0 is the sheet's blank one
      entries.push_back(
          static_cast<uint16_t>((1 + (row * kColumns + column) % (count - 1)) | row / kBandRows << 12));
  rom.PutBytes(kArenaBackdropMap, choice_screens_rom::CompressedTileBlock(kColumns, kRows, entries));
}

// The map battle's miss and no-damage words, which the main road leaves
// out: a word of each language in a 32 x 8 picture of its own, shown for a second over the unit and kept on
// the screen by the language's column limits.
void PutMapMarkerWords(RomBuilder& rom) {
  constexpr int kWordTiles = 4;
  // One frame of one 32 x 8 sprite, 16 left of and 16 above the place the
  // marker is given (the middle of its cell's bottom edge), for 60 frames;
  // then the animation ends.
  const uint16_t animation[] = {
      4,  16,                 // the frame table's and the animation list's offsets
      4,  0,                  // frame 0, 4 past the table
      1,  0x40F0, 0x41F0, 0,  // one wide 32 x 8 sprite at (-16, -16), tile 0
      4,  0,                  // animation 0, 4 past the list
      60, 0,      0,      1,  // frame 0 for 60 frames, then the end
  };
  const uint32_t file = rom.Add({reinterpret_cast<const uint8_t*>(animation), sizeof animation});
  // {leftmost column pair, rightmost, x at the left edge, x at the right}:
  // a word over a unit in the first or last columns is drawn there.
  const uint8_t limits[8] = {2, 26, 24, 0, 216, 0, 0, 0};
  struct Marker {
    uint32_t graphics, animations, limits;
    const char* word;
  };
  const Marker markers[] = {
      {kMissMarkerGraphicsTable, kMissMarkerAnimationTable, kMissMarkerLimits, "Miss"},
      {kNoDamageGraphicsTable, kNoDamageAnimationTable, kNoDamageLimits, "NoDmg"},
  };
  for (const Marker& marker : markers) {
    for (int language = 0; language < kLanguageCount; ++language) {
      std::vector<uint8_t> tiles(kWordTiles * kTileBytes, 0);
      DrawReadableWord(tiles, kWordTiles, 1, 0, marker.word, 1, 8);
      // The language's number, one bit a pixel, under the first letter
      // (which does not descend): a word of another language shows.
      Tile first;
      std::memcpy(first.data(), tiles.data(), kTileBytes);
      for (int x = 0; x < 8; ++x)
        if ((language + 1) >> x & 1) SetPixel(first, x, 7, 1);
      std::memcpy(tiles.data(), first.data(), kTileBytes);
      const uint32_t at = 4u * static_cast<uint32_t>(language);
      rom.Put32(marker.graphics + at, rom.Add(EncodeLz77(tiles)));
      rom.Put32(marker.animations + at, file);
      rom.PutBytes(marker.limits + 2 * at, {limits, sizeof limits});
    }
  }
}

// The map's wall-hit and poison markers, which the main road leaves out:
// each an animation file at its fixed place of 16 x 16 frames over the
// unit's cell, each frame four 8 x 8 sprites (so that a frame names its
// tiles whatever the sprite tile mapping), each animation its own tiles of
// the marker's inked sheet. The wall hit is placed at its cell's middle:
// animation 0 (the wall breaks) runs three frames, animation 1 (it holds)
// two; the poison marker is placed at its cell's lower left corner, three
// frames over the cell.
struct MarkerAnimation {
  uint32_t address;
  uint32_t end;                              // the next data the program reads
  int left, top;                             // the frames' upper left corner from the marker's place
  std::vector<std::vector<int>> animations;  // each frame's first tile, in turn
};

std::vector<uint16_t> MarkerAnimationFile(const MarkerAnimation& marker) {
  constexpr int kFrameTime = 10;
  std::vector<int> firstTiles;
  for (const std::vector<int>& animation : marker.animations)
    firstTiles.insert(firstTiles.end(), animation.begin(), animation.end());
  const size_t frames = firstTiles.size();
  // The header, then the frame table, the frames, the animation list and
  // the animations; offsets in bytes from the table or list they stand in.
  std::vector<uint16_t> file = {0, 0};
  const size_t table = file.size();
  file[0] = static_cast<uint16_t>(2 * table);
  file.resize(file.size() + frames);
  for (size_t frame = 0; frame < frames; ++frame) {
    file[table + frame] = static_cast<uint16_t>(2 * (file.size() - table));
    file.push_back(4);
    for (int piece = 0; piece < 4; ++piece) {
      const int x = marker.left + 8 * (piece % 2), y = marker.top + 8 * (piece / 2);
      file.push_back(static_cast<uint16_t>(y & 0xFF));   // square 8 x 8
      file.push_back(static_cast<uint16_t>(x & 0x1FF));  // size 0
      file.push_back(static_cast<uint16_t>(firstTiles[frame] + piece));
    }
  }
  const size_t list = file.size();
  file[1] = static_cast<uint16_t>(2 * list);
  file.resize(file.size() + marker.animations.size());
  size_t frame = 0;
  for (size_t n = 0; n < marker.animations.size(); ++n) {
    file[list + n] = static_cast<uint16_t>(2 * (file.size() - list));
    for (size_t step = 0; step < marker.animations[n].size(); ++step, ++frame)
      file.insert(file.end(), {kFrameTime, static_cast<uint16_t>(frame)});
    file.insert(file.end(), {0, 1});  // the end: the marker leaves
  }
  return file;
}

void PutMapMarkerAnimations(RomBuilder& rom) {
  const MarkerAnimation markers[] = {
      {kWallHitAnimation, 0x08A4D444, -8, -8, {{0, 4, 8}, {12, 16}}},
      {kPoisonMarkerAnimation, kWallHitAnimation, 0, -16, {{0, 4, 8}}},
  };
  for (const MarkerAnimation& marker : markers) {
    const std::vector<uint16_t> file = MarkerAnimationFile(marker);
    const size_t bytes = 2 * file.size();
    if (marker.address + bytes > marker.end) {
      std::fprintf(stderr, "full road: the marker animation at %08X outgrows its room\n", marker.address);
      std::abort();
    }
    std::vector<uint8_t> before(bytes);
    rom.Read(marker.address, before.data(), bytes);
    if (std::any_of(before.begin(), before.end(), [](uint8_t b) { return b != 0; })) {
      std::fprintf(stderr, "full road: the marker animation at %08X would overwrite the road's bytes\n",
                   marker.address);
      std::abort();
    }
    rom.PutBytes(marker.address, {reinterpret_cast<const uint8_t*>(file.data()), bytes});
  }
}

}  // namespace

void PutFullRoadPictures(RulesRom& rom) {
  RomBuilder& builder = rom.Builder();
  PutMapMarkerWords(builder);
  PutMapMarkerAnimations(builder);
  // The chapter status's marker shows where it stands, and its pulse, clear
  // of the words it frames: the room inside it stays see-through.
  status_screens_rom::PutChapterStatusMarkerCorners(builder);
  InkFullRoadSheets(builder);
  PutArenaBackdropMap(builder);

  ColourAllBanks(builder);
  uint16_t pulse = 0;
  builder.Read(kMarkerPulseColour, &pulse, sizeof pulse);
  if ((pulse & 0x7FFF) == 0) builder.Put16(kMarkerPulseColour, kMarkerPulseViolet);
  InkIcons(builder);
  builder.PutBytes(kClassNameFontTilesRom, EncodeRunLength(FullRoadClassNameFontTiles()));
}

}  // namespace full_road
