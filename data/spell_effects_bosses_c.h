// Three boss members of the spell effect family: the dragon lord's breath
// (index 71), the evil eye (67) and the gyre of rocks (70). Each is a
// starter row and a timeline of rows of the effect skeleton's descriptors;
// the few routines they need are in battleanim/effects/boss_effects_naglfar.
#pragma once

#include <cstdint>

#include "battleanim/efx_layers.h"
#include "data/efx_frame_table_index.h"

extern const EfxStarterRow kDrzDrakbreathStarter;  // 71
extern const EfxStarterRow kEvilEyeStarter;        // 67
extern const EfxStarterRow kNaglfarStarter;        // 70

// The breath's two layers that the breath itself never starts.
extern const EfxStaticBgLayer kDrzDrakbreathBgLayer;
extern const EfxBgColLayer kDrzDrakbreathBgColLayer;

// The eye's sprite scripts by the target's side (left, right, left, right).
extern const EfxObjLayer kEvilEyeObjLayer;
// The eye's sprite, which the menu's gaze effect shows too.
constexpr uint32_t kEvilEyeObjScript = 0x08909BE4;
constexpr uint32_t kEvilEyeObjPalette = 0x08909A20;
constexpr uint32_t kEvilEyeObjGfx = 0x089096C8;

// The black-out of the battle background (tree 0, uncounted).
extern const EfxRoutineLayer kNaglfarBlackLayer;
constexpr int kNaglfarBlackRamp = 30;
// The palette banks the black-out darkens: BG banks 4-15 and the sprite
// banks of the two battle animations (sprite banks 7 and 9).
constexpr int kNaglfarBlackFirstBgBank = 4;
constexpr int kNaglfarBlackBgBanks = 12;
constexpr int kNaglfarBlackSpriteBanks[2] = {16 + 7, 16 + 9};

// The rock gyre: one rock sprite on each of 35 runs of the gyre's 76.
extern const EfxRoutineLayer kNaglfarRockGyreLayer;
extern const EfxRoutineLayer kNaglfarRockLayer;
constexpr int kNaglfarRockGyreRuns = 76;
constexpr int kNaglfarRockLifetime = 2;
constexpr uint32_t kNaglfarRockPalette = 0x0893F9C8;
constexpr uint32_t kNaglfarRockGfx = 0x0893EF5C;
// The rock scripts S1..S6, 8 bytes apart.
constexpr uint32_t kNaglfarRockScripts = 0x0893FACC;
constexpr int kNaglfarRockScriptStride = 8;

struct NaglfarRockRow {
  uint8_t run;      // the gyre's step (1 first) it appears on
  uint32_t script;  // ROM address
  int16_t x, y;     // absolute screen position
};
constexpr int kNaglfarRockRowCount = 35;
extern const NaglfarRockRow kNaglfarRockGyre[kNaglfarRockRowCount];

// The two position sets of the single rock start: offsets by script 0..5.
constexpr int kNaglfarRockSetSize = 6;
extern const EfxPoint kNaglfarRockSets[2][kNaglfarRockSetSize];

// The frame the gyre's strike jumps its timer to on a miss (+ d), and the
// variant the jump selects so that no row of that frame runs.
constexpr int kNaglfarMissJumpFrame = 314;
constexpr uint8_t kNaglfarMissedVariant = 1;

// The family's frame tables with the frames each is meant to last.
constexpr int kBossCFrameTableCheckCount = 7;
extern const EfxFrameTableCheck kBossCFrameTableChecks[];  // no bound: see efx_frame_table_index.h
