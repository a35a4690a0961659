// What the level-up box and the HP windows share: loading their graphics
// from fixed ROM places (each checked to lie in the ROM), the sound they
// play, and their common clean-up. The public routines are in
// map_battle_hud.h.
#pragma once

#include <cstdint>

#include "engine/core/proc.h"

// Compressed graphics at a ROM address decompressed to a console address
// with room for `capacity` bytes; false (logged once) when missing.
bool LoadHudCompressed(uint32_t source, uint32_t destination, uint32_t capacity);
// Raw bytes from the ROM; false (logged once) when missing.
bool CopyHudRomBytes(uint32_t source, uint32_t destination, uint32_t size);
// `count` palettes from the ROM into the palette buffer from `palette`.
bool LoadHudPalettes(uint32_t source, int palette, int count);
// The word at a language table's entry for the current language, or 0.
uint32_t HudLanguageWord(uint32_t table);
// The ROM data at an address when `size` bytes of it lie in the ROM, else
// null (logged once).
const uint8_t* HudRomData(uint32_t address, uint32_t size);
void LogHudDataMissing(uint32_t address);

void PlayHudSound(int song);  // unless sound effects are off

// The HP windows' and the experience bar's end: no line hook, no text.
void ClearMapHudLayers(Proc* proc);

// Window 0 over the full width between two lines, with the layers inside
// and outside it; and window 0 off.
// Layer masks for the window's inside and outside: bit n background n, bit 4 sprites.
constexpr int kHudAllLayers = 0x1F;
constexpr int kHudBg23AndSprites = 0x1C;
void SetHudWindow(int top, int bottom, int inside, int outside);
void SetHudWindowLines(int top, int bottom);
void HudWindowsOff();
