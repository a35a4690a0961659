// The boss attack "efxIvaldi": its own routines beside its rows in
// data/spell_effects_bosses_a. Three backgrounds one after the other, a
// white-out over the flash palette, a fourth background that scrolls down,
// and three showers of sprites at fixed screen positions.
#pragma once

#include <cstdint>

#include "battleanim/efx_layers.h"

struct AnimInstance;
struct Proc;

void BeginIvaldiEffect(AnimInstance* anim);  // index 63

// One sprite of a shower: its screen position and its script choice (a
// pair of the pair list, or for the rising sprites 1 or 2).
struct IvaldiDrop {
  int16_t x, y;
  uint8_t choice;
};

enum IvaldiDropKind : uint8_t {
  kIvaldiDropStill,   // "efxIvaldiOBJ1"
  kIvaldiDropRising,  // "efxIvaldiOBJ2": 16 pixels up a frame
};

// A shower: an emitter owned by the caster whose particles are its drops,
// each made by IvaldiShowerDrop.
struct IvaldiShowerLayer {
  EfxEmitterLayer emitter;
  const IvaldiDrop* drops;
  IvaldiDropKind kind;
  int16_t dropLifetime;
};

// The showers' own part: drop n of the shower whose emitter is `layer`.
void IvaldiShowerDrop(const EfxEmitterLayer& layer, AnimInstance* owner, int n);

// Start operations.
void LoadIvaldiObjGfx();
Proc* StartIvaldiShower(const IvaldiShowerLayer& shower, AnimInstance* caster);
// A still sprite of pair `kind` (1-5 of the pair list, else pair A) of
// `owner`'s side, made on owner's opponent at (x, y).
Proc* StartIvaldiObj1(AnimInstance* owner, int lifetime, int x, int y, int kind);
// A rising sprite: script 0x088D3790 for choice 1, else 0x088D3784.
Proc* StartIvaldiObj2(AnimInstance* owner, int lifetime, int x, int y, int choice);
Proc* StartIvaldiWout(AnimInstance* target, int flashFrames, int duration);
Proc* StartIvaldiBg4(AnimInstance* owner);

// Timeline calls.
void IvaldiObjGfxRow(Proc* mainProc, const EfxTimelineRow& row);
void IvaldiShowerRow(Proc* mainProc, const EfxTimelineRow& row);  // args[0]: 0 side wash, 1 fall, 2 uprise
void IvaldiClearBgRow(Proc* mainProc, const EfxTimelineRow& row);
void IvaldiWoutRow(Proc* mainProc, const EfxTimelineRow& row);  // the blend targets, the white-out
void IvaldiBg4Row(Proc* mainProc, const EfxTimelineRow& row);   // quake, alpha blend, fourth background
