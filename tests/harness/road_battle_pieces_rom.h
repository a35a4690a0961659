// The pieces the road's battle pictures are made of: colours, a framed
// window's tiles and their boxes, glyph tiles in the readable font, and
// placing a piece at a fixed ROM address without running into the next.
// No data of any real cartridge is used.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "tests/harness/choice_screens_rom.h"

class RomBuilder;

namespace road_battle_pieces {

// A palette of 16 colours: `entries` {index, colour}, the others black.
std::vector<uint8_t> Colours(std::initializer_list<std::pair<int, uint16_t>> entries);

// Every window's colours keep the readable font's at their indexes (the
// texts drawn on it take them); a window's body and frame take two indexes
// the font leaves free, in the colours of its army.
constexpr int kBodyInk = 9;
constexpr int kFrameInk = 10;
constexpr int kWhiteInk = 15;  // the font's white: the figures and labels drawn on windows
constexpr uint16_t kWhite = 0x7FFF;
constexpr uint16_t kArmyBodies[4] = {0x4062, 0x0450, 0x0D04, 0x0CA6};  // player, enemy, other, fourth
constexpr uint16_t kArmyFrames[4] = {0x6D46, 0x14FA, 0x1B28, 0x1A5A};
constexpr int kArmies = 4;

// The readable font's colours with a window's body and frame.
std::vector<uint8_t> FontColoursWith(uint16_t body, uint16_t frame);

// A framed window's tiles, from a sheet's tile `first`: empty, body, the
// frame's four sides and four corners (and, where a window has it, the "HP"
// label on the body).
enum WindowTile {
  kClear,
  kBody,
  kTop,
  kBottom,
  kLeftSide,
  kRightSide,
  kTopLeft,
  kTopRight,
  kBottomLeft,
  kBottomRight,
  kHpLabel,
  kWindowTileCount = kHpLabel + 2
};
void FramedTiles(choice_screens_rom::TileSheet& sheet, int first, int body, int frame);

// A framed box of `columns` x `rows` window tiles, row by row (entries
// relative to the window tiles' first).
std::vector<uint16_t> BoxEntries(int columns, int rows, int first = 0);

// Map entries as the bytes a ROM holds them in.
std::vector<uint8_t> EntryBytes(const std::vector<uint16_t>& entries);

// Puts a piece at a fixed address; it must end before `next`, the next fixed
// address the program reads (a piece that would not fits fails the test
// that builds the ROM).
void PutFixed(RomBuilder& rom, uint32_t address, const std::vector<uint8_t>& bytes, uint32_t next);

// An 8 x 8 tile with `text` in the readable font: capitals and digits in
// rows 0 to 6, in colour `ink`.
std::vector<uint8_t> GlyphTile(const std::string& text, int ink);

}  // namespace road_battle_pieces
