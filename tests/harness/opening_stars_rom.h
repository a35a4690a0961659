// The opening's star field on the road: a star of four points for each of
// its stars' pictures, warm and cold ones by turns, in colours that are not
// the letters'. Without them the stars are blocks of whatever the sprite
// tiles held. The pictures follow the star types' layouts, which are game
// data, so this fixture lives apart from the engine-level opening pictures.
#pragma once

#include <cstdint>

#include "tests/harness/attract_screen_rom.h"
#include "tests/harness/rom_builder.h"

constexpr uint16_t kOpeningStarWarm = Rgb(31, 28, 16);
constexpr uint16_t kOpeningStarCold = Rgb(18, 24, 31);
constexpr uint16_t kOpeningStarHeart = Rgb(31, 31, 26);
void PutReadableOpeningStars(RomBuilder& rom);
