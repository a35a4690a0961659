// Whole per-frame address lists of spell backgrounds that both the battle
// effects and the small menu effects draw: Lightning's tile maps, graphics
// and palettes, Mistyrain's tile maps and graphics, and the maps, graphics
// and palettes of the gaze (kind 7) and stone (kind 8) backgrounds. Indexed
// by the frame value of the layer's frame table.
#pragma once

#include <cstdint>

constexpr int kSpellLightningFrames = 33;
extern const uint32_t kSpellLightningMaps[kSpellLightningFrames];
extern const uint32_t kSpellLightningGfx[kSpellLightningFrames];
extern const uint32_t kSpellLightningPalettes[kSpellLightningFrames];

constexpr int kSpellMistyrainFrames = 41;
extern const uint32_t kSpellMistyrainMaps[kSpellMistyrainFrames];
extern const uint32_t kSpellMistyrainGfx[kSpellMistyrainFrames];

constexpr int kSpellGazeFrames = 26;
extern const uint32_t kSpellGazeMaps[kSpellGazeFrames];
extern const uint32_t kSpellGazeGfx[kSpellGazeFrames];
extern const uint32_t kSpellGazePalettes[kSpellGazeFrames];

constexpr int kSpellStoneFrames = 19;
extern const uint32_t kSpellStoneMaps[kSpellStoneFrames];
extern const uint32_t kSpellStoneGfx[kSpellStoneFrames];
