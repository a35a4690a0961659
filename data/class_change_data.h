// The class change show's program data: its timeline of events and
// sounds, the light sprites and background layers it starts, their frame
// tables and the address lists of the backgrounds' 37 frames (the tile
// maps and graphics found in the ROM at start-up, the palettes known).
#pragma once

#include <cstdint>

#include "battleanim/efx_layers.h"
#include "data/efx_frame_table_index.h"
#include "data/rom_table_finder.h"

// What the show does at one frame of its counter (0 in its first step).
enum ClassChangeEvent : uint8_t {
  kClassChangeOpen,          // scrolls at rest, status colours held, windows off, gain light on the old
  kClassChangeFirstBg,       // the first background over the old class, effect blend
  kClassChangeOldFadeOut,    // the old class's blend ramp
  kClassChangeOldWhite,      // the old class fades to white
  kClassChangeFlash,         // a white flash, the effect background 8 lines down
  kClassChangeOldDiffusion,  // diffusion light on the old
  kClassChangeHideOld,       // the right side's animations hidden
  kClassChangeOldPriority,   // the old class's sprites at priority 1
  kClassChangeDropOnNew,     // drop light on the new
  kClassChangeSecondBg,      // the second background over the new class
  kClassChangeShowNew,       // the left side shown, a flash, the new class flashes
  kClassChangeNewPriority,   // the new class at priority 1, the glow ends, white-in
  kClassChangeFinish,        // the OBJ-window finish, the clone, ramps, raster and sound 317
  kClassChangeNewDiffusion,  // diffusion light on the new
  kClassChangeEnd,           // the timeline ends; the show is done from the next step
};

struct ClassChangeEventRow {
  uint16_t frame;
  ClassChangeEvent event;
};
constexpr int kClassChangeEventCount = 15;
extern const ClassChangeEventRow kClassChangeEvents[kClassChangeEventCount];

// Sounds at the old class's x, by the counter's value in their step.
struct ClassChangeSoundRow {
  uint16_t frame;
  uint16_t sound;
};
constexpr int kClassChangeSoundCount = 16;
extern const ClassChangeSoundRow kClassChangeSounds[kClassChangeSoundCount];

constexpr int kClassChangeFrames = 572;  // steps of the timeline; done from the next
constexpr int kClassChangeFinishFrames = 130;
constexpr uint16_t kClassChangeFinishSound = 317;

// The three light sprites.
extern const EfxObjLayer kClasschgObjGain;
extern const EfxObjLayer kClasschgObjDrop;
extern const EfxObjLayer kClasschgObjDiffusion;
constexpr uint32_t kClasschgObjGfx = 0x089D25D0;
constexpr uint32_t kClasschgObjPalette = 0x089D29C8;

// The two background passes: frames 0-16, then 17-36.
constexpr int kClasschgBgFrameCount = 37;
extern const EfxFrame kClasschgBgFirstFrames[];
extern const EfxFrame kClasschgBgSecondFrames[];
constexpr int kClasschgBgFirstLength = 100;
constexpr int kClasschgBgSecondLength = 62;
constexpr int kClasschgFrameTableCheckCount = 2;
extern const EfxFrameTableCheck kClasschgFrameTableChecks[];  // no bound: see efx_frame_table_index.h
extern const EfxBgLayer kClasschgBgFirst;
extern const EfxBgLayer kClasschgBgSecond;
extern const uint32_t kClasschgBgPalettes[kClasschgBgFrameCount];
extern uint32_t gClasschgBgMaps[kClasschgBgFrameCount];
extern uint32_t gClasschgBgGfx[kClasschgBgFrameCount];
extern const RomAddressList kClasschgBgMapList;
extern const RomAddressList kClasschgBgGfxList;

// The finish's palette; its tiles and map are the silhouette background's.
constexpr uint32_t kClasschgFinPalette = 0x089D25B0;
