// What the screen checker's overlap look knows of the words on the picture,
// shared by its two halves: the layers' elements (screen_checker.cpp) and
// the sprites over words (screen_checker_sprites.cpp).
#pragma once

#include <cstdint>
#include <string>

#include "tests/harness/picture_sources.h"

// A layer as the overlap look reads it.
struct OverlapLayer {
  bool on = false;  // a text-mode layer drawn from its map buffer
  TextLayer text;
  // Per buffer entry: the element it shows (a line's writer, an icon's,
  // kNumberElement), -1 none. A line's entry counts only where its tile
  // has ink.
  int element[1024];
};

// How the overlap look sorts a writer.
constexpr int8_t kOtherWriter = 0;
constexpr int8_t kLineWriter = 1;   // a text line: its glyphs and its puts on a map
constexpr int8_t kGlyphWriter = 2;  // a special glyph: a number's digits, put on a map one by one
constexpr int8_t kIconWriter = 3;
// The element of a number's cells: its digits are put without a report.
constexpr int kNumberElement = -3;
// A sprite's box and a cell that share fewer pixels across than this in
// either direction do not overlap.
constexpr int kOverlapMargin = 3;

// What a load drew, as the looks at elements sort it (bits).
constexpr int8_t kDrawnFace = 1;    // a portrait's sheet
constexpr int8_t kDrawnFigure = 2;  // a unit's map sprite
constexpr int8_t kDrawnIcon = 4;    // the icon sheet's

// A sprite by its attributes' address, as findings name it.
std::string OverlapSpriteName(const uint16_t* at);

// The box on the picture of the layer's buffer entry `index`; false where
// it lies wholly off the picture.
bool OverlapCellBox(const TextLayer& text, int index, int* x, int* y);

// While the checker looks at a frame just presented: the picture presented
// (240 x 160); null otherwise.
const uint32_t* PresentedPicture();
