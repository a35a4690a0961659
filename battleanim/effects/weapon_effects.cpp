/*
 * Carries the hand axe's flight and return, the unit's palette restore for the song, and the
 * starters of the weapon, dance and breath effects. Most starters only pass a fixed row to
 * StartEfxMember. The axe runs as one or two layers: a near throw is a single flight, while a far
 * throw flies out, then starts a return layer. Each layer keeps its sprite in `anim` and its sound
 * follower in link1.proc. Whichever layer comes last sets efxCommandRelease, so the release is set
 * once per throw.
 */
#include "battleanim/effects/weapon_effects.h"

#include "battleanim/anim_commands.h"
#include "battleanim/anim_instance.h"
#include "battleanim/battle_anim_data.h"
#include "battleanim/battle_anim_setup.h"
#include "battleanim/battle_sound.h"
#include "battleanim/effects/raster_effects.h"
#include "battleanim/effects/screen_flashes.h"
#include "battleanim/effects/status_quakes.h"
#include "battleanim/efx_display.h"
#include "data/spell_effects_weapons.h"
#include "engine/display/palette.h"

namespace {

constexpr int kWeaponSoundCurve = 1;
constexpr int kAxeFlightFront = 72;  // pixels in front of the caster
constexpr int kAxeNearFlight = 35;
constexpr int kAxeFarFlight = 10;
constexpr int kAxeReturn = 17;
constexpr uint32_t kAxeGfx = 0x0881A280;
constexpr int kAxeGfxBytes = 4096;

// A flight sprite 72 pixels in front of the caster, with its whirr.
void LaunchAxe(EffectProc* e, const uint32_t* scripts) {
  LoadEfxObjPalette(kFlyingWeaponPalette, kPaletteBytes);
  LoadEfxObjGfx(kAxeGfx, kAxeGfxBytes);
  e->anim = CreateEfxObjAnimFrom(e->owner, scripts, 120);
  if (e->anim && e->owner) {
    // A caster on the right throws toward smaller x: at x 176 the axe starts at 104, while a left
    // caster at 64 starts it at 136.
    e->anim->x =
        static_cast<int16_t>(e->owner->x + (IsAnimOnRight(e->owner) ? -kAxeFlightFront : kAxeFlightFront));
    e->anim->y = e->owner->y;
  }
  // The whirr follows the sprite; without one it follows the caster.
  e->link1.proc = StartEfxSoundFollower(kTeonoWhirrLayer, e->anim ? e->anim : e->owner);
  PlayEfxSound(kTeonoWhirrLayer.sound, kBattleSoundVolume, e->owner ? e->owner->x : 0, kWeaponSoundCurve);
}

// The flight gives its count back and drops its sprite before the whirr.
void LandAxe(EffectProc* e) {
  // Clearing `counted` first means the live count is given back once, even if this runs again.
  if (e->counted) {
    e->counted = 0;
    GiveBackEfxLiveSubProc();
  }
  // A sprite with state 0 is not deleted here, but the pointer is dropped in either case.
  if (e->anim && e->anim->state != 0) DeleteAnim(e->anim);
  e->anim = nullptr;
}

void StopWhirr(EffectProc* e) {
  if (e->link1.proc) ProcTerminate(e->link1.proc);
  e->link1.proc = nullptr;
}

}  // namespace

void StartTeonoFlight(Proc*, EffectProc* e) {
  const uint32_t scripts[4] = {0x0881AD20, 0x0881A988, 0x0881AD7C, 0x0881A9E4};
  // `timer2` is the flight's length in steps: 35 near, or 10 far, where the return layer adds 17
  // more.
  e->timer2 = static_cast<int16_t>(BattleAnimDistanceMode() == 0 ? kAxeNearFlight : kAxeFarFlight);
  LaunchAxe(e, scripts);
}

// Near, the 35th step lands the axe, sets the release and ends the proc. Far, the 10th step only
// lands it and sets work[0], and the step after that starts the return.
void StepTeonoFlight(Proc* proc, EffectProc* e) {
  if (e->work[0]) {
    // The frame after a far flight: the axe turns back. The return starts
    // before the whirr ends, so it cannot take the whirr's place in this
    // walk of the tree and step at once.
    StartEfxRoutineLayer(kTeonoReturnLayer, e->owner);
    StopWhirr(e);
    ProcTerminate(proc);
    return;
  }
  e->timer = static_cast<int16_t>(e->timer + 1);
  if (e->timer < e->timer2) return;
  LandAxe(e);
  if (BattleAnimDistanceMode() != 0) {
    // No release here: StepTeonoReturn sets it once the axe is back.
    e->work[0] = 1;
    return;
  }
  gEfxFlags.efxCommandRelease = 1;
  StopWhirr(e);
  ProcTerminate(proc);
}

void StartTeonoReturn(Proc*, EffectProc* e) {
  const uint32_t scripts[4] = {0x0881AD9C, 0x0881AA04, 0x0881AD9C, 0x0881AA04};
  LaunchAxe(e, scripts);
}

void StepTeonoReturn(Proc* proc, EffectProc* e) {
  e->timer = static_cast<int16_t>(e->timer + 1);
  if (e->timer < kAxeReturn) return;
  LandAxe(e);
  gEfxFlags.efxCommandRelease = 1;
  StopWhirr(e);
  ProcTerminate(proc);
}

void EfxCallRestoreSongPalette(Proc* mainProc, const EfxTimelineRow& row) {
  AnimInstance* unit = EfxRowInstance(mainProc, row);
  if (!unit) return;
  const int side = IsAnimOnRight(unit);
  // Without a palette of its own the unit keeps the loaded colours, and its status effect still
  // resumes.
  if (const uint16_t* own = gBattleAnimCurrentPalette[side]) {
    LoadPaletteData(own, (kFirstSpritePalette + BattleAnimPaletteBank(side)) * kPaletteBytes, kPaletteBytes);
  }
  ResumeStatusEfx(unit);
}

void BeginTeonoEffect(AnimInstance* anim) { StartEfxMember(kTeonoStarter, anim); }
void BeginArrowEffect(AnimInstance* anim) { StartEfxMember(kArrowStarter, anim); }

// The look is checked before the member starts, so an unknown look starts nothing at all.
void BeginTeyariEffect(AnimInstance* anim, int look) {
  const EfxObjLayer* sprite = TeyariLookLayer(look);
  if (!sprite || !StartEfxMember(kTeyariStarter, anim)) return;
  StartEfxObjLayer(*sprite, anim);
}

void BeginSongEffect(AnimInstance* anim) { StartEfxMember(kSongStarter, anim); }
void BeginDanceEffect(AnimInstance* anim) { StartEfxMember(kDanceStarter, anim); }

void BeginShooterEffect(AnimInstance* anim) {
  constexpr uint16_t kBoltWinding = 310;
  if (StartEfxMember(kShooterStarter, anim))
    PlayEfxSound(kBoltWinding, kBattleSoundVolume, anim->x, kWeaponSoundCurve);
}

void BeginHurtmutEffect(AnimInstance* anim) { StartEfxMember(kHurtmutStarter, anim); }
void BeginFirebreathEffect(AnimInstance* anim) { StartEfxMember(kFirebreathStarter, anim); }
void BeginIcebreathEffect(AnimInstance* anim) { StartEfxMember(kIcebreathStarter, anim); }
void BeginDarkbreathEffect(AnimInstance* anim) { StartEfxMember(kDarkbreathStarter, anim); }

void BeginDanceparaEffect(AnimInstance* anim, int colouring) {
  // Colourings 1 to 4 map to indexes 0 to 3; other values are ignored and never reach the array.
  if (colouring < 1 || colouring > 4) return;
  StartEfxMember(kDanceparaStarters[colouring - 1], anim);
}
