// The second screen's 8 x 8 font for the printable ASCII codes 33..126.
#pragma once

#include <cstdint>

constexpr int kSecondScreenFirstGlyph = 33;
constexpr int kSecondScreenGlyphCount = 94;

// One byte per row from the top; bit 0 is the leftmost pixel. Blank until
// LoadSecondScreenFont has run.
extern uint8_t SecondScreenFont[kSecondScreenGlyphCount][8];

// Takes the shapes from the media library's own debug-text font, drawn by a
// software renderer off screen and read back. Runs once; later calls only
// report the first result. A failure logs and leaves the glyphs blank.
bool LoadSecondScreenFont();
