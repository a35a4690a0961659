// Event commands that set the scene around the dialogue: songs and sound
// effects, screen fades, palette tints, full-screen pictures with their
// cross-fades and colour fades, and hiding the battle map behind a scene
// (bank 1, opcodes 0x12-0x18 and 0x21-0x24).
#pragma once

#include <cstdint>

#include "engine/core/proc.h"

int EvMusic(Proc* proc);
int EvMusicFade(Proc* proc);
int EvMusicPush(Proc* proc);
int EvMusicVolume(Proc* proc);
int EvSound(Proc* proc);
int EvFade(Proc* proc);
int EvPaletteBlend(Proc* proc);
int EvBackground(Proc* proc);
int EvClearBackground(Proc* proc);  // also the picture-to-map cross-fade while skipping
int EvHideMap(Proc* proc);
int EvShowMap(Proc* proc);

// Tint levels of each palette bank (256 = the colour unchanged); a tint
// moves from the start levels to its target.
constexpr int kPaletteTintBanks = 32;
constexpr int kTintLevelUnchanged = 256;
struct PaletteTintLevels {
  int16_t red, green, blue;
  int16_t startRed, startGreen, startBlue;
};
extern PaletteTintLevels gPaletteTintLevels[kPaletteTintBanks];

// The palette banks a tint's h2 names: low byte the first bank, high byte
// the count, clipped to the 32 banks.
uint32_t TintBankMask(uint16_t range);

// The tint proc's script (for waits and tests).
extern const ProcCommand kEventTintScript[];

// The full-screen pictures: a ROM table of 54 {graphics at a compression
// header, tilemap with a size header, 8 palette banks}, found at start-up
// (id 55 asks for a random one of 0..52), and one wide picture of ten
// graphics blocks with its tilemap and palette.
constexpr int kEventBackgroundCount = 54;
constexpr int kEventBackgroundRandomId = 55;
constexpr int kEventBackgroundRandomCount = 53;
constexpr int kEventBackgroundRecordSize = 12;
struct EventBackground {
  const void* graphics;
  const uint8_t* tilemap;
  const uint16_t* palette;
};
extern EventBackground gEventBackgroundTable[kEventBackgroundCount];
extern int gEventBackgroundTableFound;

constexpr int kEventWideBackgroundBlocks = 10;
constexpr int kEventWideBackgroundRecordSize = 4 * (kEventWideBackgroundBlocks + 2);
struct EventWideBackground {
  const void* graphics[kEventWideBackgroundBlocks];
  const uint8_t* tilemap;
  const uint16_t* palette;
};
extern EventWideBackground gEventWideBackground;
extern int gEventWideBackgroundFound;

bool EventBackgroundTableFingerprint(const uint8_t* records, uint32_t address);
void BuildEventBackgroundTable(const uint8_t* records);
bool EventWideBackgroundFingerprint(const uint8_t* records, uint32_t address);
void BuildEventWideBackground(const uint8_t* records);

// Loads picture `id` of the style the text type gives (1 table, 2 wide)
// into BG3; returns the command result (6 for a map text type or a table id
// outside the table).
int LoadEventBackground(int type, int id);

// Colour fades of the picture colours (range 0: colours 128-255) toward or
// from `color`, as blocking children of the event; `step` per frame of 256.
void BeginColFadeOut(int step, int range, int color, Proc* event);
void BeginColFadeIn(int step, int range, int color, Proc* event);

// Background copies of the cross-fades.
void CopyBgTileBlocks(int from, int to);           // ten 2 KB blocks of tile graphics
void CopyBgTilemap(int from, int to);              // the 32 x 32 map buffer
void TintBgTilemapPalette(int bg, int bankDelta);  // each entry's palette bank moved by the delta
void CopyPaletteBanks(int from, int to, int count);
void SavePaletteBanks();  // banks 0-5
void RestorePaletteBanks();
