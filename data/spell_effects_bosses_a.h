// The boss attacks "efxIvaldi" (index 63) and "efxDarkGrado" (index 65) of
// the spell effect family: their starter rows, timelines of rows and the
// program's tables their own routines in battleanim/effects read.
#pragma once

#include <cstdint>

#include "battleanim/effects/boss_effects_ivaldi.h"
#include "battleanim/efx_layers.h"
#include "data/efx_frame_table_index.h"
#include "data/spell_effects_fire.h"
#include "port/core/interrupt_table.h"

extern const EfxStarterRow kIvaldiStarter;
extern const EfxStarterRow kMaohFlashStarter;
extern const EfxStarterRow kDarkGradoStarter;

// "efxMaohFlash": the sprite set, the eye pairs (target on the left, on the
// right), the thunder sprites' script and places (x for a caster on the
// left), the second background and the pulsing colours.
constexpr uint32_t kMaohFlashObjPalette = 0x089E5F80;
constexpr uint32_t kMaohFlashObjGfx = 0x089E5BC4;
constexpr uint32_t kMaohFlashEyeRPair[2] = {0x089E63A8, 0x089E618C};
constexpr uint32_t kMaohFlashEyeLPair[2] = {0x089E63C0, 0x089E61A4};
constexpr uint32_t kMaohFlashBoltScript = 0x089E6390;
struct MaohFlashBolt {
  int16_t run, x, y;
};
constexpr int kMaohFlashBoltCount = 10;
extern const MaohFlashBolt kMaohFlashBolts[kMaohFlashBoltCount];
constexpr int kMaohFlashBg2Values = 3;
extern const EfxFrame kMaohFlashBg2Frames[];
extern const uint32_t kMaohFlashBg2Maps[kMaohFlashBg2Values];
extern const uint32_t kMaohFlashBg2Gfx[kMaohFlashBg2Values];
extern const uint32_t kMaohFlashBg2Palettes[kMaohFlashBg2Values];
extern const EfxFrame kMaohFlashBgColFrames[];
constexpr uint32_t kMaohFlashPulseColors = 0x08A34488;
constexpr uint32_t kMaohFlashBgColPalette = kElfireColorStrip;

// "efxIvaldi": the sprite set, the six script pairs (left caster, right
// caster) A, B, C, D, D, D, the two rising scripts and the three showers
// (side wash, fall, uprise).
constexpr uint32_t kIvaldiObjPalette = 0x088D3134;
constexpr uint32_t kIvaldiObjGfx = 0x088D2D04;
constexpr int kIvaldiPairCount = 6;
extern const uint32_t kIvaldiPairs[kIvaldiPairCount][2];
constexpr uint32_t kIvaldiRiseScriptFirst = 0x088D3790;
constexpr uint32_t kIvaldiRiseScriptLast = 0x088D3784;
constexpr int kIvaldiShowerCount = 3;
extern const IvaldiShowerLayer kIvaldiShowers[kIvaldiShowerCount];
extern const EfxFrame kIvaldiBg4Frames[];
constexpr uint32_t kIvaldiBg4Map = 0x088E2324;  // 30 x 32 entries
constexpr uint32_t kIvaldiBg4Gfx = 0x088E0CCC;
constexpr uint32_t kIvaldiBg4Palette = 0x088E2304;

// "efxDarkGradoBG01": frame table, tile maps, graphics and colours by value.
extern const EfxFrame kDarkGradoBg01Frames[];
constexpr int kDarkGradoBg01Values = 11;
extern const uint32_t kDarkGradoBg01Maps[kDarkGradoBg01Values];
extern const uint32_t kDarkGradoBg01Gfx[kDarkGradoBg01Values];
constexpr uint32_t kDarkGradoBg01Palette = 0x088E6CFC;

// The stretch hook for the first background's entry shown (1-4, as group
// 0-3) and its countdown (0-3).
extern const InterruptHandler kDarkGradoStretchHooks[4][4];

// "efxDarkGradoBG02": the first phase with its 0xFFFA marker, then the
// drifting second phase.
extern const EfxFrame kDarkGradoBg02Frames[];
constexpr int kDarkGradoBg02Values = 16;
extern const uint32_t kDarkGradoBg02Maps[kDarkGradoBg02Values];
extern const uint32_t kDarkGradoBg02Gfx[kDarkGradoBg02Values];
constexpr uint32_t kDarkGradoBg02Palettes = 0x088F2E9C;  // + 32 v
extern const EfxFrame kDarkGradoBg02DriftFrames[];
extern const uint32_t kDarkGradoBg02DriftMaps[1];
extern const uint32_t kDarkGradoBg02DriftGfx[1];
constexpr uint32_t kDarkGradoBg02DriftPalette = 0x088F58F0;

// The sprites of the two showers.
constexpr uint32_t kDarkGradoObj01Palette = 0x088E2C38;
constexpr uint32_t kDarkGradoObj01Gfx = 0x088E2818;
constexpr uint32_t kDarkGradoObj02Palette = 0x088E330C;
constexpr uint32_t kDarkGradoObj02Gfx = 0x088E2E98;

// The seven piece paths of 20 offsets, and the four piece scripts.
constexpr int kDarkGradoPaths = 7;
constexpr int kDarkGradoPathPoints = 20;
extern const EfxPoint kDarkGradoPiecePaths[kDarkGradoPaths][kDarkGradoPathPoints];
constexpr int kDarkGradoPieceScripts = 4;
extern const uint32_t kDarkGradoPieceScriptRom[kDarkGradoPieceScripts];

// The straight pieces: scripts by the owner's side (left, right) and the
// six {x shift, speed} pairs each of the two kinds takes in turn.
struct DarkGradoShiftSpeed {
  int16_t shift;
  int16_t speed;  // 1/256 pixel a frame
};
constexpr int kDarkGradoPieceCycle = 6;
extern const DarkGradoShiftSpeed kDarkGradoPieceACycle[kDarkGradoPieceCycle];
extern const DarkGradoShiftSpeed kDarkGradoPieceBCycle[kDarkGradoPieceCycle];
constexpr uint32_t kDarkGradoPieceAScripts[2] = {0x088E34BC, 0x088E33E0};
constexpr uint32_t kDarkGradoPieceBScripts[2] = {0x088E34D0, 0x088E33F4};

constexpr int kBossAFrameTableCheckCount = 12;
extern const EfxFrameTableCheck kBossAFrameTableChecks[];  // no bound: see efx_frame_table_index.h
