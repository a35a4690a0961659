// The Gorgon, DarkLongMons and CrimsonEye boss members of the spell effect
// family: each a starter row and a timeline of rows over descriptor layers;
// their own routines are in battleanim/effects/boss_effects_gorgon and
// boss_effects_crimson_eye.
#pragma once

#include <cstdint>

#include "battleanim/effects/boss_effects_gorgon.h"
#include "battleanim/efx_layers.h"
#include "data/efx_frame_table_index.h"

extern const EfxStarterRow kGorgonStarter;        // index 69
extern const EfxStarterRow kDarkLongMonsStarter;  // index 68
extern const EfxStarterRow kCrimsonEyeStarter;    // index 66

// The frame tables of the three members, for the length check.
constexpr int kBossBFrameTableCheckCount = 7;
extern const EfxFrameTableCheck kBossBFrameTableChecks[];  // no bound: see efx_frame_table_index.h

// The keep sets of the bank fades: K0 the battle gauge's banks (BG 2 and 3,
// sprite banks 0, 5, 6, 11-14), K1 with the effect background's bank, K2
// with the effect sprites' bank. Bank 31 is never kept.
constexpr uint32_t kKeepGauge = PaletteBankBit(2) | PaletteBankBit(3) | PaletteBankBit(16) |
                                PaletteBankBit(21) | PaletteBankBit(22) | PaletteBankBit(27) |
                                PaletteBankBit(28) | PaletteBankBit(29) | PaletteBankBit(30);
constexpr uint32_t kKeepGaugeAndBg = kKeepGauge | PaletteBankBit(1);
constexpr uint32_t kKeepGaugeAndObj = kKeepGauge | PaletteBankBit(18);

struct BankFadeSteps {
  const BankFadeStep* steps;
  uint8_t count;
};
extern const BankFadeSteps kGorgonFade1Steps;
extern const BankFadeSteps kGorgonFade2Steps;
extern const BankFadeSteps kDarkLongMonsFadeSteps;
extern const BankFadeSteps kCrimsonEyeFadeSteps;

// Routine layers.
extern const EfxRoutineLayer kBankFadeLayer;  // tree 0, uncounted
extern const EfxRoutineLayer kGorgonEyeLayer;
extern const EfxRoutineLayer kGorgonObjTwisterLayer;
extern const EfxRoutineLayer kGorgonTwisterPieceLayer;
extern const EfxRoutineLayer kGorgonBgFinishLayer;
extern const EfxRoutineLayer kDarkLongMonsObjLayer;
extern const EfxRoutineLayer kDarkLongMonsBg01Layer;
extern const EfxRoutineLayer kCrimsonEyeBgFinish1Layer;
extern const HookedBgLayerData kGorgonBgFinishData;
extern const HookedBgLayerData kDarkLongMonsBg01Data;
extern const HookedBgLayerData kCrimsonEyeBgFinish1Data;

extern const EfxBgLayer kGorgonBgDirtLayer;
extern const EfxBgLayer kGorgonBgTwisterLayer;
extern const EfxBgLayer kDarkLongMonsBg02Layer;
extern const EfxBgLayer kCrimsonEyeBgLayer;

// Gorgon's eye and twister sprites.
constexpr uint32_t kGorgonEyeScript = 0x0892B448;
constexpr uint32_t kGorgonEyeCloseScript = 0x0892B438;
constexpr uint32_t kGorgonEyeGfx = 0x0892A364;
constexpr uint32_t kGorgonEyePalette = 0x0892AA10;
constexpr uint32_t kGorgonBgFinishPalette = 0x0893E068;
constexpr uint32_t kCrimsonEyeBgFinishPalette = 0x088F6050;
// The orb and twister sprites share their tiles and colours.
constexpr uint32_t kOrbScript = 0x088F5F98;
constexpr uint32_t kOrbGfx = 0x088F5BA4;
constexpr uint32_t kOrbPalette = 0x088F5F00;

// The twister pieces by direction 0-5: the x step a frame and the start
// offset from the base.
constexpr int kTwisterDirections = 6;
extern const int8_t kTwisterDriftSteps[kTwisterDirections];
extern const int8_t kTwisterStartOffsets[kTwisterDirections];

struct TwisterPieceRow {
  uint8_t frame;  // of the twister's timer before its raise
  uint8_t affine;
  uint8_t direction;
  uint8_t lifetime;
};
constexpr int kTwisterPieceCount = 3;
extern const TwisterPieceRow kTwisterPieces[kTwisterPieceCount];

// --- CrimsonEye ----------------------------------------------------------------

// The tilted ring: 90 phases of 4 degrees, (x, y) = (-round(30 sin),
// round(30 cos)), built from the formula when the program is compiled.
constexpr int kCrimsonRingPhases = 90;
struct RingPoint {
  int8_t x, y;
};
struct CrimsonEyeRingTable {
  RingPoint points[kCrimsonRingPhases];
};
extern const CrimsonEyeRingTable kCrimsonEyeRing;

// The screen points the sparks fly towards.
constexpr int kSparkRingPoints = 32;
extern const EfxPoint kCrimsonEyeSparkRing[kSparkRingPoints];

extern const EfxRoutineLayer kCrimsonEyeObjLayer;
extern const EfxEmitterLayer kCrimsonEyeObjFinishLayer;
extern const EfxRoutineLayer kCrimsonEyeFinishPieceLayer;
constexpr uint32_t kSparkScriptFlagSet = 0x088F5FA8;
constexpr uint32_t kSparkScriptFlagClear = 0x088F5FB0;
constexpr uint32_t kCrimsonEyeBgFinish1Palette = 0x088FCE48;
