// Background 2 while a map animation plays: its tiles from 0x160 in palette 4,
// and the routines every effect uses to draw there and wipe it.
#pragma once

#include <cstdint>

#include "engine/core/proc.h"

constexpr int kEffectBg = 2;
constexpr int kEffectTileOffset = 0x160 * 32;  // tile 0x160 of background 2
constexpr int kEffectPaletteBank = 4;
constexpr int kEffectEntryBase = 0x4160;  // palette 4, tile 0x160

// The effect background's map buffer, and its upload on the next frame.
uint16_t* EffectMap();
void UploadEffectMap();
// Empties the effect background and uploads it.
void ClearEffectMap();
// A compressed tile map in the ROM (two size bytes, then entries) stamped at
// a cell; nothing when the address is null or outside the ROM.
void StampRomTilemap(uint32_t address, int x, int y);
// ClearEffectMap as a script step.
void ClearEffectBgStep(Proc*);
