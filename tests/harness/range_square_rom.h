// Synthetic range squares for test ROMs: the first square-tile frame and the
// three colour ramps at their fixed places, seven more frames in free space
// and the appear animation's table of the eight frames, which the program
// finds by its first entry. Frame n is 128 bytes of FrameByte(n); colour i of
// ramp r (blue, red, green) is RampColor(r, i), so a test can tell which
// frame and which colours reached the screen.
#pragma once

#include <cstdint>

class RomBuilder;

namespace range_square_rom {

constexpr uint8_t FrameByte(int frame) { return static_cast<uint8_t>(0x10 + frame); }
constexpr uint16_t RampColor(int ramp, int i) { return static_cast<uint16_t>(ramp * 0x100 + i); }

// Returns the frame table's address.
uint32_t PutSquares(RomBuilder& rom);

// The same places with squares a person reads as the ranges: blue, red and
// green squares with a clear rim between cells, growing as they appear, in
// gently pulsing colours. Returns the frame table's address.
uint32_t PutReadableSquares(RomBuilder& rom);

}  // namespace range_square_rom
