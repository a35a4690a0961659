/*
 * Turns colours, window tiles, map entries and glyphs into the low-byte-first values and 32-byte
 * tiles that the battle scene is built from. FramedTiles draws each piece at its WindowTile number
 * and BoxEntries names the pieces by those same numbers, so both depend on the enum's order.
 * Nothing is kept between calls; PutFixed alone writes to the ROM.
 */
#include "tests/harness/road_battle_pieces_rom.h"

#include <gtest/gtest.h>

#include <array>

#include "tests/harness/readable_font.h"
#include "tests/harness/rom_builder.h"

namespace road_battle_pieces {

// Each index must lie in 0 to 15, as nothing checks it; of two entries for one index the later
// wins.
std::vector<uint8_t> Colours(std::initializer_list<std::pair<int, uint16_t>> entries) {
  std::vector<uint8_t> bytes(32, 0);
  for (const auto& [index, colour] : entries) {
    bytes[static_cast<size_t>(2 * index)] = static_cast<uint8_t>(colour);
    bytes[static_cast<size_t>(2 * index + 1)] = static_cast<uint8_t>(colour >> 8);
  }
  return bytes;
}

std::vector<uint8_t> FontColoursWith(uint16_t body, uint16_t frame) {
  std::vector<uint8_t> bytes(32, 0);
  const std::array<uint16_t, 16> text = ReadableTextColors();
  for (int i = 0; i < 16; ++i) {
    const uint16_t c = i == kBodyInk ? body : i == kFrameInk ? frame : text[static_cast<size_t>(i)];
    bytes[static_cast<size_t>(2 * i)] = static_cast<uint8_t>(c);
    bytes[static_cast<size_t>(2 * i + 1)] = static_cast<uint8_t>(c >> 8);
  }
  return bytes;
}

// Leaves kClear and the label tiles as they are, so callers add a label themselves.
void FramedTiles(choice_screens_rom::TileSheet& sheet, int first, int body, int frame) {
  auto tile = [&](int t, auto ink) {
    // Tile numbers run on into the sheet's next row: with 16 per row, tile 18 starts at x 16, y 8.
    const int tx = 8 * ((first + t) % sheet.TilesPerRow()), ty = 8 * ((first + t) / sheet.TilesPerRow());
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) sheet.Pixel(tx + x, ty + y, ink(x, y));
  };
  auto framed = [&](bool top, bool bottom, bool left, bool right) {
    return [=](int x, int y) {
      return (top && y < 2) || (bottom && y > 5) || (left && x < 2) || (right && x > 5) ? frame : body;
    };
  };
  tile(kBody, framed(false, false, false, false));
  tile(kTop, framed(true, false, false, false));
  tile(kBottom, framed(false, true, false, false));
  tile(kLeftSide, framed(false, false, true, false));
  tile(kRightSide, framed(false, false, false, true));
  tile(kTopLeft, framed(true, false, true, false));
  tile(kTopRight, framed(true, false, false, true));
  tile(kBottomLeft, framed(false, true, true, false));
  tile(kBottomRight, framed(false, true, false, true));
}

std::vector<uint16_t> BoxEntries(int columns, int rows, int first) {
  std::vector<uint16_t> entries;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      const bool top = r == 0, bottom = r == rows - 1, left = c == 0, right = c == columns - 1;
      int t = kBody;
      // Top is tested before bottom and left before right, so a box one row high gets top pieces
      // only. In a 15 x 4 box the first entry is `first` + 6, the last `first` + 9.
      if (top)
        t = left ? kTopLeft : right ? kTopRight : kTop;
      else if (bottom)
        t = left ? kBottomLeft : right ? kBottomRight : kBottom;
      else if (left)
        t = kLeftSide;
      else if (right)
        t = kRightSide;
      entries.push_back(static_cast<uint16_t>(first + t));
    }
  return entries;
}

std::vector<uint8_t> EntryBytes(const std::vector<uint16_t>& entries) {
  std::vector<uint8_t> bytes;
  for (const uint16_t e : entries)
    bytes.insert(bytes.end(), {static_cast<uint8_t>(e), static_cast<uint8_t>(e >> 8)});
  return bytes;
}

void PutFixed(RomBuilder& rom, uint32_t address, const std::vector<uint8_t>& bytes, uint32_t next) {
  // A piece may end exactly at `next`. A failed EXPECT_LE doesn't return, so the bytes are still
  // put.
  EXPECT_LE(address + bytes.size(), next)
      << std::hex << "the piece at 0x" << address << " runs into 0x" << next;
  rom.PutBytes(address, bytes);
}

std::vector<uint8_t> GlyphTile(const std::string& text, int ink) {
  std::vector<uint8_t> tile(32, 0);
  // An offset of -6 puts the capitals' top at row 0; text drawn with -5 stands one row lower.
  DrawReadableText(tile, 1, 0, -6, text, static_cast<uint8_t>(ink));
  return tile;
}

}  // namespace road_battle_pieces
