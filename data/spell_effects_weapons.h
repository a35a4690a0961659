// The weapon, song and breath members of the spell effect family: the
// neutral effect (index 0), the thrown and shot weapons (1-13, 16), the
// song and the dance with the dance's four colourings (14, 15, 58-61) and
// the breaths (18-21). Each is a starter row and a timeline of rows of the
// effect skeleton's descriptors.
#pragma once

#include "battleanim/efx_layers.h"
#include "data/efx_frame_table_index.h"

// The dark breath's colour strip; the thunderstorm's layer takes its first
// palette.
constexpr uint32_t kDarkbreathColorStrip = 0x08848E5C;

// "efxDummymagic": the hit mark at once, the turn mark and the end ten
// frames on; no glow and no miss flag.
extern const EfxStarterRow kDummymagicStarter;  // index 0
extern const EfxTimeline kDummymagicTimeline;

extern const EfxStarterRow kTeonoStarter;          // 1
extern const EfxStarterRow kArrowStarter;          // 2
extern const EfxStarterRow kTeyariStarter;         // 3-13, with the look's sprite
extern const EfxStarterRow kSongStarter;           // 14
extern const EfxStarterRow kDanceStarter;          // 15
extern const EfxStarterRow kShooterStarter;        // 16
extern const EfxStarterRow kHurtmutStarter;        // 18
extern const EfxStarterRow kFirebreathStarter;     // 19
extern const EfxStarterRow kIcebreathStarter;      // 20
extern const EfxStarterRow kDarkbreathStarter;     // 21
extern const EfxStarterRow kDanceparaStarters[4];  // 58-61

// The breaths' sprite tiles, and the fire breath's sprite scripts (left,
// right), background tiles and map, which the dragon lord's breath shares.
constexpr uint32_t kBreathSpriteGfx = 0x0881E288;
constexpr uint32_t kFirebreathLeftScript = 0x08823048;
constexpr uint32_t kFirebreathRightScript = 0x08823C00;
constexpr uint32_t kFirebreathBgGfx = 0x08964CFC;
constexpr uint32_t kFirebreathBgMap = 0x08966114;

// The colours of the hand axe and the arrow.
constexpr uint32_t kFlyingWeaponPalette = 0x0881A680;

extern const EfxRoutineLayer kTeonoFlightLayer;
extern const EfxRoutineLayer kTeonoReturnLayer;
extern const EfxSoundFollower kTeonoWhirrLayer;

// The thrown spear's looks: effect index 3..13, its sprite and the class
// ids whose units throw it.
constexpr int kFirstThrownLook = 3;
constexpr int kThrownLookCount = 11;
struct ThrownLook {
  uint8_t index;
  uint8_t pairB;  // 1: the second pair of sprite scripts
  uint32_t palette;
  uint32_t gfx;
  uint8_t classes[2];  // 0 unused
};
extern const ThrownLook kThrownLooks[kThrownLookCount];
// The look of a thrown weapon in the hands of a class: the first look that
// names the class, else 3.
int ThrownLookForClass(int classNumber);
// The sprite layer of look 3..13; null for any other.
const EfxObjLayer* TeyariLookLayer(int look);

// The breath's whitening: the one palette of "efxFirebreathBGCOL"
// brightened toward white by the frame value.
extern const EfxBgColLayer kFirebreathBgColLayer;

// The family's frame tables with the frames each is meant to last.
constexpr int kWeaponFrameTableCheckCount = 4;
extern const EfxFrameTableCheck kWeaponFrameTableChecks[];  // no bound: see efx_frame_table_index.h
