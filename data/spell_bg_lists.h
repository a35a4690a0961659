// Whole per-frame address lists of spell backgrounds that the menu effects
// draw and the battle's boss effects share: the gaze background's tile
// maps, graphics and palettes (kind 7 of the menu effects), by frame value.
#pragma once

#include <cstdint>

constexpr int kSpellGazeFrames = 26;
extern const uint32_t kSpellGazeMaps[kSpellGazeFrames];
extern const uint32_t kSpellGazeGfx[kSpellGazeFrames];
extern const uint32_t kSpellGazePalettes[kSpellGazeFrames];
