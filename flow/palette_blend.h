// Colour arithmetic the attract-loop screens share: whole palettes blended
// toward one colour, colours scaled toward black.
#pragma once

#include <cstdint>

// Each 5-bit channel c of the 16 colours becomes (c x (16 - weight) + t x
// weight) / 16 with the target's channel t: weight 0 keeps the colours,
// 16 gives the target.
void BlendPaletteTowardColor(uint16_t* colors, uint16_t target, int weight);

// Each 5-bit channel of the colour times numerator / denominator.
uint16_t ScaleColor(uint16_t color, int numerator, int denominator);
