/*
 * Plays the skill banners and the triangle attack as procs spawned in tree 3, each with its
 * working state in its own user area. A banner proc freezes the battle animations, steps a frame
 * table that loads maps, tiles and palettes into the effect background, then sets the done bits
 * and unfreezes. The triangle attack runs in three layers: a starter proc picks the pegasus or
 * armour variant from the attacker's class, the variant's main proc counts frames, and at fixed
 * counts it spawns short-lived sprite procs, backgrounds, flashes and quakes. The battle scene is
 * held by roundState bits for banners and by gTriangleAttackDone for the triangle attack. Spawn
 * functions clear the user area first, so fields must be filled after that.
 */
#include "battleanim/effects/skill_banners.h"

#include <cstring>

#include "battleanim/anim_commands.h"
#include "battleanim/anim_instance.h"
#include "battleanim/battle_anim_setup.h"
#include "battleanim/battle_sound.h"
#include "battleanim/effects/quake_follower.h"
#include "battleanim/effects/raster_effects.h"
#include "battleanim/effects/screen_flashes.h"
#include "battleanim/effects/status_quakes.h"
#include "battleanim/efx_display.h"
#include "battleanim/efx_framework.h"
#include "battleanim/efx_layers.h"
#include "data/skill_banner_data.h"
#include "engine/core/curves.h"
#include "engine/core/proc.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/display/vram_queue.h"
#include "engine/graphics/copy.h"
#include "engine/graphics/tilemaps.h"
#include "port/core/memory_map.h"
#include "rules/battle_unit.h"
#include "rules/items.h"
#include "rules/unit_table.h"

// A value of 1 does not mean the show is over: the armour variant sets it at frame 91 but keeps
// running until frame 120, and TriangleStart may set it before the variant's first step.
uint32_t gTriangleAttackDone;

namespace {

constexpr int kBannerSound = 977;
constexpr int kTriPegasusSound = 616;
constexpr int kTriArmorSound = 226;
constexpr int kBannerStatusState = 12;
constexpr int kBannerStepFrames = 10;  // plus the distance offset
constexpr int kPaletteLoadBytes = 32;

// The animation's x goes along with the sound; a null animation counts as x 0.
void PlaySoundAt(int sound, const AnimInstance* anim) { PlayEfxSound(sound, 256, anim ? anim->x : 0, 1); }

// --- freezing the battle animations ----------------------------------------------

// The banner's animation and all four battle instances.
template <typename Fn>
void ForEachFrozenAnim(AnimInstance* anim, Fn fn) {
  // `anim` may be null, and it may itself sit in one of the slots. The `slot != anim` test keeps
  // fn from running on it a second time.
  if (anim) fn(anim);
  for (AnimInstance* slot : gBattleAnimSlots) {
    if (slot && slot != anim) fn(slot);
  }
}

// Started is set together with the freeze; ReleaseAllAnims later adds the done bit and leaves the
// started bit as it is.
void FreezeAllAnims(AnimInstance* anim) {
  ForEachFrozenAnim(anim, [](AnimInstance* a) {
    a->roundState |= kRoundStateActionStarted;
    a->state |= kAnimStateFrozen;
  });
}

void ReleaseAllAnims(AnimInstance* anim) {
  ForEachFrozenAnim(anim, [](AnimInstance* a) {
    a->roundState |= kRoundStateActionDone;
    // ~ promotes to int, so the mask is cast back to 16 bits; the other state flags survive.
    a->state &= static_cast<uint16_t>(~kAnimStateFrozen);
  });
}

// --- the banner picture ----------------------------------------------------------

// One frame of the banner's pictures drawn for `target`'s side; the frame
// table's value (EFX_FRAME_END when the pictures are over).
uint16_t StepBannerPicture(EffectProc* e, const AnimInstance* target) {
  const EfxBgLayer& row = kSkillBannerLayer;
  const uint16_t v = StepEfxFrameTable(&e->timer, &e->frameIndex, e->frameTable);
  // Markers, the end among them, and picture numbers beyond the tables go back to the caller
  // before anything is indexed. Callers compare the result with EFX_FRAME_END, so any other value
  // means "keep stepping".
  if (v >= kEfxFrameMarkers || v >= kSkillBannerPictures) return v;
  LoadEfxTilemap(target, e->gfxTableA[v], e->gfxTableB[v]);
  LoadEfxBgGfx(row.frameGfx[v], kEfxBgGfxBufferSize);
  LoadEfxBgPalette(row.framePalettes[v], kPaletteLoadBytes);
  // The maps are 30 columns wide; the two beyond them repeat the corner.
  const EfxResources& res = CurrentEfxResources();
  // With the layer scrolled by ScrollBannerToward, columns 30 and 31 come into view, so they need
  // defined contents. This has to follow LoadEfxTilemap, which supplies the corner cell, and
  // precede the upload request.
  const uint16_t corner = res.bgMap[0];
  for (int y = 0; y < kEfxMapHeight; ++y) {
    res.bgMap[y * kMapBufferWidth + 30] = corner;
    res.bgMap[y * kMapBufferWidth + 31] = corner;
  }
  // The upload takes a bit mask of backgrounds, not a background number.
  RequestBgMapUpload(1 << res.bg);
  SetupEfxBlend();
  return v;
}

// Which clean-up happens is up to the layer's end flags; without them the map or the blend stays
// as the banner left it.
void EndBannerPicture() {
  if (kSkillBannerLayer.end & kEfxEndClearMap) ClearEfxBgMap();
  if (kSkillBannerLayer.end & kEfxEndRestoreBlend) RestoreEfxBlend();
}

// Returns the cleared effect state, so timer and frameIndex start at 0. The caller must store its
// own values, such as work[0], after this call or the clearing would wipe them.
EffectProc* SpawnBanner(const ProcCommand* script, AnimInstance* anim) {
  Proc* proc = ProcSpawn(script, 3);
  EffectProc* e = EfxProcOf(proc);
  *e = {};
  e->link2.anim = anim;
  e->frameTable = kSkillBannerLayer.frames;
  e->gfxTableA = kSkillBannerLayer.nearMaps;
  // A layer without separate far maps uses the near ones at both distances, so StepBannerPicture
  // can index both tables without a null check.
  e->gfxTableB = kSkillBannerLayer.farMaps ? kSkillBannerLayer.farMaps : kSkillBannerLayer.nearMaps;
  e->anim = nullptr;
  SetupEfxBlend();
  return e;
}

void ScrollBannerToward(const AnimInstance* side) {
  // 232 is 256 - 24, and a map of 32 columns is 256 pixels wide, so the two sides are shifted by
  // the same 24 pixels in opposite directions. Distance mode 0 leaves the offset untouched.
  if (BattleAnimDistanceMode() != 0) SetEfxBgOffset(IsAnimOnRight(side) ? 232 : 24, 0);
}

// --- efxSkillType01BG ------------------------------------------------------------

void SkillType01Step(Proc* proc) {
  EffectProc* e = EfxProcOf(proc);
  // Work continues past this line just once, on the step that reports the end; the animations stay
  // frozen until then.
  if (StepBannerPicture(e, e->link2.anim) != EFX_FRAME_END) return;
  EndBannerPicture();
  ReleaseAllAnims(e->link2.anim);
  ProcTerminate(proc);
}

constexpr ProcCommand kSkillType01Script[] = {
    ProcCmdName("efxSkillType01BG"),
    ProcCmdSetRoutine(SkillType01Step),
    ProcCmdEnd(),
};

// --- efxSkillCommonBG --------------------------------------------------------------

// `work[0]` keeps statusOnEnd.

AnimInstance* BannerOpponent(EffectProc* e) { return GetOpponentAnim(e->link2.anim); }

// Freezing is the script's first routine here, whereas BeginSkillType01Banner freezes at once when
// it is called.
void CommonFreeze(Proc* proc) {
  FreezeAllAnims(EfxProcOf(proc)->link2.anim);
  ProcStopRoutine(proc);
}

// The pan starts on the call that finds the timer at 0, and the routine ends when the incremented
// timer equals the distance offset plus 10. With an offset of 0 that is the tenth call; a larger
// offset gives the camera more time.
void CommonPanThere(Proc* proc) {
  EffectProc* e = EfxProcOf(proc);
  if (e->timer++ == 0) StartFarAttackPan(e->link2.anim, -1);
  if (e->timer == GetEfxDistanceOffset() + kBannerStepFrames) ProcStopRoutine(proc);
}

void CommonSound(Proc* proc) {
  PlaySoundAt(kBannerSound, EfxProcOf(proc)->link2.anim);
  ProcStopRoutine(proc);
}

// The pictures are drawn for the opponent's side, where the camera has just panned. The status
// colour changes once they have run out, and only for a work[0] of exactly 1.
void CommonPictures(Proc* proc) {
  EffectProc* e = EfxProcOf(proc);
  AnimInstance* opponent = BannerOpponent(e);
  if (StepBannerPicture(e, opponent) != EFX_FRAME_END) return;
  if (e->work[0] == 1) SetStatusEfxState(opponent, kBannerStatusState);
  EndBannerPicture();
  ProcStopRoutine(proc);
}

// Mirrors CommonPanThere, but the pan starts from the opponent, which brings the view back to the
// banner's own side.
void CommonPanBack(Proc* proc) {
  EffectProc* e = EfxProcOf(proc);
  AnimInstance* opponent = BannerOpponent(e);
  if (e->timer++ == 0) StartFarAttackPan(opponent, -1);
  if (e->timer == GetEfxDistanceOffset() + kBannerStepFrames) {
    // The opponent gets its done bit here but remains frozen until CommonRelease clears the flag.
    opponent->roundState |= kRoundStateActionDone;
    ProcStopRoutine(proc);
  }
}

void CommonRelease(Proc* proc) {
  ReleaseAllAnims(EfxProcOf(proc)->link2.anim);
  ProcStopRoutine(proc);
}

// The order matters: the freeze comes before the camera moves, and the release comes last, so the
// battle animations hold still through both pans and the pictures. Each routine hands over by
// calling ProcStopRoutine.
constexpr ProcCommand kSkillCommonScript[] = {
    ProcCmdName("efxSkillCommonBG"),   ProcCmdSetRoutine(CommonFreeze),
    ProcCmdSetRoutine(CommonPanThere), ProcCmdSetRoutine(CommonSound),
    ProcCmdSetRoutine(CommonPictures), ProcCmdSetRoutine(CommonPanBack),
    ProcCmdSetRoutine(CommonRelease),  ProcCmdEnd(),
};

}  // namespace

void BeginSkillType01Banner(AnimInstance* anim) {
  SpawnBanner(kSkillType01Script, anim);
  ScrollBannerToward(anim);
  FreezeAllAnims(anim);
  PlaySoundAt(kBannerSound, anim);
}

void BeginSkillCommonBanner(AnimInstance* anim, int statusOnEnd) {
  EffectProc* e = SpawnBanner(kSkillCommonScript, anim);
  // Has to come after SpawnBanner, which clears the whole state.
  e->work[0] = static_cast<int16_t>(statusOnEnd);
  ScrollBannerToward(GetOpponentAnim(anim));
}

// --- triangle attack ---------------------------------------------------------------

namespace {

constexpr int kPegasusPartnerClass = 0x49;
constexpr int kPegasusWaitingClass = 0x48;
constexpr int kArmorFirstClass = 9;
constexpr int kArmorLastClass = 12;
constexpr int kArmorPartnerClassA = 11;
constexpr int kArmorPartnerClassB = 12;
constexpr int kArmorLanceType = 2;
constexpr int kArmorWaitingItem = 0x28;
// Ten frames after the second partner's background appears at frame 57.
constexpr int kPegasusDoneFrame = 67;
// Twelve frames after the second charge starts at 79 and five before its flash at 96, so the scene
// may go on while that flash and quake are still to come.
constexpr int kArmorDoneFrame = 91;

// A missing unit or class gives 0, which is neither in the armour range nor one of the pegasus
// ids.
int ClassIdOf(const MapUnit* unit) { return unit && unit->unitClass ? unit->unitClass->number : 0; }

struct TriangleVariantState {
  AnimInstance* anim;
  int16_t timer;
  // Despite the name these are not class ids but the small selector values from
  // TrianglePegasusValues or TriangleArmorValues, used to choose graphics.
  int32_t partnerClass[2];
  int32_t partnerWeapon[2];
  // Kept apart from the values because a present partner can also have 0 for both.
  uint8_t hasPartner[2];
};

struct TriangleStarterState {
  AnimInstance* anim;
};

struct TriPegasusObjState {
  AnimInstance* anim;
  // timer counts steps and timer2 is the last count still shown; the proc ends once timer exceeds
  // it, after timer2 + 1 steps.
  int16_t timer, timer2;
  AnimInstance* sprite;
};

struct TriArmorObjState {
  AnimInstance* anim;
  int16_t timer, timer2;
  AnimInstance* sprite1;
  AnimInstance* sprite2;
};

struct TriArmorObj2State {
  AnimInstance* anim;
  int16_t timer, timer2;
  uint8_t which;
  uint8_t partnerClass;
  int16_t startX, endX;
  AnimInstance* sprite;
};

// The partner's palette (LZ77, its first 16 colours used) decompressed into
// `buffer`; null when it cannot be read.
const uint8_t* DecompressPartnerPalette(int which, uint8_t* buffer, int capacity) {
  const uint32_t address = gBattleAnimSetup.secondPalette[which];
  const uint8_t* source = address ? RomData<uint8_t>(address, 4) : nullptr;
  if (!source) return nullptr;
  // The capacity bounds the output, so `buffer` must really hold that many bytes.
  DecompressBounded(source, buffer, static_cast<size_t>(capacity));
  return buffer;
}

void LoadPartnerObjPalette(int which, int bank) {
  const EfxResources& res = CurrentEfxResources();
  // The sprite tile buffer doubles as scratch space here and its contents are lost. Callers
  // therefore load the palette first and their tiles afterwards.
  const uint8_t* colours = DecompressPartnerPalette(which, res.objGfxBuffer, res.objGfxCapacity);
  if (colours) LoadPaletteData(colours, (kFirstSpritePalette + bank) * kPaletteBytes, kPaletteLoadBytes);
}

// The same script is passed for all four variants, so side and distance make no difference to the
// picture.
AnimInstance* CreateFromScript(AnimInstance* anim, uint32_t script) {
  return CreateEfxObjAnim(anim, script, script, script, script);
}

// --- ekrTriPegasusKnightOBJ ------------------------------------------------------------

void TriPegasusObjStep(Proc* proc) {
  TriPegasusObjState* s = ProcUserArea<TriPegasusObjState>(proc);
  if (++s->timer > s->timer2) {
    if (s->sprite) DeleteAnim(s->sprite);
    s->sprite = nullptr;
    ProcTerminate(proc);
  }
}

constexpr ProcCommand kTriPegasusObjScript[] = {
    ProcCmdName("ekrTriPegasusKnightOBJ"),
    ProcCmdSetRoutine(TriPegasusObjStep),
    ProcCmdEnd(),
};

// --- ekrTriArmorKnightOBJ ----------------------------------------------------------------

void TriArmorObjStep(Proc* proc) {
  TriArmorObjState* s = ProcUserArea<TriArmorObjState>(proc);
  // `a` runs from 32 down to 0, so the two sprites close in on the animation from both sides. With
  // timer2 at 20 they start at x + 32 and x - 32 and meet at x on the 21st step, which also
  // deletes them.
  const int a = Interpolate(0, 32, 0, s->timer, s->timer2);
  // Either sprite can be null: the second stays so when there is no second partner.
  if (s->sprite1) s->sprite1->x = static_cast<int16_t>(s->anim->x + a);
  if (s->sprite2) s->sprite2->x = static_cast<int16_t>(s->anim->x - a);
  if (++s->timer > s->timer2) {
    if (s->sprite1) DeleteAnim(s->sprite1);
    if (s->sprite2) DeleteAnim(s->sprite2);
    ProcTerminate(proc);
  }
}

constexpr ProcCommand kTriArmorObjScript[] = {
    ProcCmdName("ekrTriArmorKnightOBJ"),
    ProcCmdSetRoutine(TriArmorObjStep),
    ProcCmdEnd(),
};

// --- ekrTriArmorKnightOBJ2 -------------------------------------------------------------

constexpr int kChargeHoldFrames = 20;

void TriArmorChargeMove(Proc* proc) {
  TriArmorObj2State* s = ProcUserArea<TriArmorObj2State>(proc);
  if (s->sprite) s->sprite->x = static_cast<int16_t>(Interpolate(1, s->startX, s->endX, s->timer, s->timer2));
  if (++s->timer > s->timer2) {
    // The hold counts from 0 again; without the reset it would begin at 6 and end early.
    s->timer = 0;
    s->timer2 = kChargeHoldFrames;
    ProcStopRoutine(proc);
  }
}

// With timer2 at 5 the move takes 6 steps and the hold 21, about 27 in all. The first charge,
// begun at frame 48, is thus gone before the second one loads its tiles and palette at frame 79.
void TriArmorChargeHold(Proc* proc) {
  TriArmorObj2State* s = ProcUserArea<TriArmorObj2State>(proc);
  if (++s->timer > kChargeHoldFrames) {
    if (s->sprite) DeleteAnim(s->sprite);
    ProcTerminate(proc);
  }
}

constexpr ProcCommand kTriArmorObj2Script[] = {
    ProcCmdName("ekrTriArmorKnightOBJ2"),
    ProcCmdSetRoutine(TriArmorChargeMove),
    ProcCmdSetRoutine(TriArmorChargeHold),
    ProcCmdEnd(),
};

// --- ekrTriPegasusKnight ------------------------------------------------------------------

void TriPegasusStep(Proc* proc) {
  TriangleVariantState* s = ProcUserArea<TriangleVariantState>(proc);
  AnimInstance* anim = s->anim;
  AnimInstance* opponent = GetOpponentAnim(anim);
  // Each background appears as its flash runs out: a 6-frame flash at 28 leads to the background
  // at 34, and one at 51 to the background at 57, hiding the change. Sprites belong to the
  // attacker's side, flashes and backgrounds to the opponent's. Without a second partner its steps
  // are skipped, but the frame count still runs to 67.
  switch (++s->timer) {
    case 10: StartTriPegasusSprite(anim, 0, s->partnerClass[0], s->partnerWeapon[0]); break;
    case 28: StartFlashBgWhite(opponent, 6); break;
    case 34:
      StartTriPegasusBg(opponent, 0, s->partnerClass[0], s->partnerWeapon[0]);
      if (s->hasPartner[1]) StartTriPegasusSprite(anim, 1, s->partnerClass[1], s->partnerWeapon[1]);
      PlaySoundAt(kTriPegasusSound, anim);
      break;
    case 51:
      if (s->hasPartner[1]) StartFlashBgWhite(opponent, 6);
      break;
    case 57:
      if (s->hasPartner[1]) {
        StartTriPegasusBg(opponent, 1, s->partnerClass[1], s->partnerWeapon[1]);
        PlaySoundAt(kTriPegasusSound, anim);
      }
      break;
    case kPegasusDoneFrame:
      gTriangleAttackDone = 1;
      ProcTerminate(proc);
      break;
    default: break;
  }
}

constexpr ProcCommand kTriPegasusScript[] = {
    ProcCmdName("ekrTriPegasusKnight"),
    ProcCmdSetRoutine(TriPegasusStep),
    ProcCmdEnd(),
};

// --- ekrTriArmorKnight ---------------------------------------------------------------------

void TriArmorStep(Proc* proc) {
  TriangleVariantState* s = ProcUserArea<TriangleVariantState>(proc);
  AnimInstance* anim = s->anim;
  // The pair closes in from frame 1, then each charge is followed by a flash and quake: 48 leads
  // to 60, and 79 to 96. The second half is skipped without a second partner, yet frames 91 and
  // 120 are still reached, so the flag is set either way.
  switch (++s->timer) {
    case 1:
      // -1 tells StartTriArmorPair to leave the second sprite out; a plain 0 would be taken as a
      // real partner's value.
      StartTriArmorPair(anim, s->partnerClass[0], s->hasPartner[1] ? s->partnerClass[1] : -1,
                        s->partnerWeapon[0], s->partnerWeapon[1]);
      PlaySoundAt(kTriArmorSound, anim);
      break;
    case 48:
      StartTriArmorCharge(anim, 0, s->partnerClass[0], s->partnerWeapon[0]);
      PlaySoundAt(kTriArmorSound, anim);
      break;
    case 60:
      StartFlashBgWhite(anim, 4);
      StartTriangleQuake(anim, 10);
      break;
    case 79:
      if (s->hasPartner[1]) {
        StartTriArmorCharge(anim, 1, s->partnerClass[1], s->partnerWeapon[1]);
        PlaySoundAt(kTriArmorSound, anim);
      }
      break;
    case kArmorDoneFrame: gTriangleAttackDone = 1; break;
    case 96:
      if (s->hasPartner[1]) {
        StartFlashBgWhite(anim, 4);
        StartTriangleQuake(anim, 10);
      }
      break;
    case 120: ProcTerminate(proc); break;
    default: break;
  }
}

constexpr ProcCommand kTriArmorScript[] = {
    ProcCmdName("ekrTriArmorKnight"),
    ProcCmdSetRoutine(TriArmorStep),
    ProcCmdEnd(),
};

// --- ekrTriangle ----------------------------------------------------------------------------

void TriangleStart(Proc* proc) {
  // Runs a single time and then ends itself. It waits for a proc step because BeginTriangleAttack
  // stores the animation after spawning it.
  AnimInstance* anim = ProcUserArea<TriangleStarterState>(proc)->anim;
  const BattleUnit* attacker = IsAnimOnRight(anim) ? gBattleAnimSetup.rightUnit : gBattleAnimSetup.leftUnit;
  // No attacker gives class 0, which selects the pegasus variant.
  const int classId = attacker ? ClassIdOf(&attacker->unit) : 0;
  const bool armour = IsTriangleArmorClass(classId);

  Proc* variant = ProcSpawn(armour ? kTriArmorScript : kTriPegasusScript, 3);
  TriangleVariantState* s = ProcUserArea<TriangleVariantState>(variant);
  *s = {};
  s->anim = anim;
  // Both entries are filled even for a missing partner, whose values are 0 and whose hasPartner is
  // false.
  for (int which = 0; which < 2; ++which) {
    const MapUnit* partner = gBattleAnimSetup.trianglePartner[which];
    const TrianglePartnerValues v = armour ? TriangleArmorValues(partner) : TrianglePegasusValues(partner);
    s->partnerClass[which] = v.partnerClass;
    s->partnerWeapon[which] = v.partnerWeapon;
    s->hasPartner[which] = partner != nullptr;
  }

  if (armour) {
    const BattleUnit* right = gBattleAnimSetup.rightUnit;
    gTriangleAttackDone = right && ItemIndexOf(right->weaponBefore) == kArmorWaitingItem ? 0 : 1;
  } else {
    // For class 0x48 the flag stays 0 until TriPegasusStep reaches frame 67. For other classes it
    // is 1 right away, and the show plays alongside whatever the scene does next.
    gTriangleAttackDone = classId == kPegasusWaitingClass ? 0 : 1;
  }
  ProcTerminate(proc);
}

constexpr ProcCommand kTriangleScript[] = {
    ProcCmdName("ekrTriangle"),
    ProcCmdSetRoutine(TriangleStart),
    ProcCmdEnd(),
};

}  // namespace

bool IsTriangleArmorClass(int classId) { return classId >= kArmorFirstClass && classId <= kArmorLastClass; }

TrianglePartnerValues TrianglePegasusValues(const MapUnit* partner) {
  if (!partner) return {0, 0};
  const int weapon = UnitActiveWeapon(partner);
  // 0 is a real weapon type, so being unarmed has to be ruled out separately. Class 0x49 with a
  // type 0 weapon gives {1, 1}; the same class unarmed gives {1, 0}.
  return {ClassIdOf(partner) == kPegasusPartnerClass ? 1 : 0,
          weapon != 0 && ItemWeaponType(weapon) == 0 ? 1 : 0};
}

TrianglePartnerValues TriangleArmorValues(const MapUnit* partner) {
  if (!partner) return {0, 0};
  const int classId = ClassIdOf(partner);
  const int weapon = UnitActiveWeapon(partner);
  // 0 covers unarmed partners and other weapon types, 1 a type 2 weapon, and 2 the type 2 item
  // 0x28. A class 11 partner holding that item gives {1, 2}; a class 9 partner holding it gives
  // {0, 2}.
  int weaponValue = 0;
  if (weapon != 0 && ItemWeaponType(weapon) == kArmorLanceType) {
    weaponValue = ItemIndexOf(weapon) == kArmorWaitingItem ? 2 : 1;
  }
  return {classId == kArmorPartnerClassA || classId == kArmorPartnerClassB ? 1 : 0, weaponValue};
}

void BeginTriangleAttack(AnimInstance* anim) {
  Proc* proc = ProcSpawn(kTriangleScript, 3);
  ProcUserArea<TriangleStarterState>(proc)->anim = anim;
  // Clears a 1 left from an earlier attack, so the scene cannot pass before TriangleStart has
  // decided.
  gTriangleAttackDone = 0;
}

void StartTriPegasusSprite(AnimInstance* anim, int which, int partnerClass, int partnerWeapon) {
  Proc* proc = ProcSpawn(kTriPegasusObjScript, 3);
  TriPegasusObjState* s = ProcUserArea<TriPegasusObjState>(proc);
  *s = {};
  s->anim = anim;
  // `& 1` keeps the index inside the two-entry choice for any `which`.
  s->timer2 = kTriPegasusSpriteLife[which & 1];
  s->sprite = CreateFromScript(anim, kTriPegasusSpriteScripts[which & 1]);
  LoadPartnerObjPalette(which & 1, CurrentEfxResources().objPalette);
  LoadEfxObjGfx(TriPegasusGfxFor(partnerClass, partnerWeapon).spriteTiles, 0x1000);
}

void StartTriPegasusBg(AnimInstance* opponent, int which, int partnerClass, int partnerWeapon) {
  // Without a layer there is nothing to colour, so palette and tiles are left alone.
  if (!StartEfxBgLayer(kTriPegasusBgLayers[which & 1], opponent)) return;
  const EfxResources& res = CurrentEfxResources();
  // The partner's colours go in after the layer has started, so that they replace the layer's own.
  // If they cannot be read, the palette stays as it was. The tile buffer is scratch space here,
  // hence the tiles load last.
  if (DecompressPartnerPalette(which & 1, res.bgGfxBuffer, res.bgGfxCapacity)) {
    LoadPaletteData(res.bgGfxBuffer, res.bgPalette * kPaletteBytes, kPaletteLoadBytes);
  }
  LoadEfxBgGfx(TriPegasusGfxFor(partnerClass, partnerWeapon).bgTiles, kEfxBgGfxBufferSize);
}

// A second partner's class of -1: there is none, and only the first's
// sprite is shown.
void StartTriArmorPair(AnimInstance* anim, int partnerClass1, int partnerClass2, int partnerWeapon1,
                       int partnerWeapon2) {
  Proc* proc = ProcSpawn(kTriArmorObjScript, 3);
  TriArmorObjState* s = ProcUserArea<TriArmorObjState>(proc);
  *s = {};
  s->anim = anim;
  s->timer2 = 20;
  const EfxResources& res = CurrentEfxResources();
  constexpr int kPairTileBytes = 0x800;
  struct PairSide {
    int partnerClass, partnerWeapon, bank;
    uint16_t oamBase;
    AnimInstance** sprite;
  };
  // The numbers belong together. The top digit of oamBase repeats the bank (8 and 0xA = 10), and
  // its low ten bits give the first tile, 0x40 and 0x80. Those are 64 tiles apart, and 64 tiles of
  // 32 bytes are the 0x800 bytes of kPairTileBytes.
  const PairSide sides[2] = {{partnerClass1, partnerWeapon1, 8, 0x8840, &s->sprite1},
                             {partnerClass2, partnerWeapon2, 10, 0xA880, &s->sprite2}};
  // A buffer of its own, because objGfxBuffer already holds the first partner's tiles when the
  // second palette is decompressed.
  uint8_t paletteScratch[kPaletteLoadBytes * 8];
  for (int which = 0; which < 2; ++which) {
    const PairSide& side = sides[which];
    // Leaves the side's sprite pointer null from the clearing above, which is why later uses test
    // it.
    if (side.partnerClass < 0) continue;
    const TriArmorGfx gfx = TriArmorGfxFor(side.partnerClass, side.partnerWeapon);
    AnimInstance* sprite = CreateFromScript(anim, gfx.pairScript);
    *side.sprite = sprite;
    if (sprite) sprite->oamBase = side.oamBase;
    if (DecompressPartnerPalette(which, paletteScratch, sizeof(paletteScratch))) {
      LoadPaletteData(paletteScratch, (kFirstSpritePalette + side.bank) * kPaletteBytes, kPaletteLoadBytes);
    }
    const uint8_t* tiles = RomData<uint8_t>(gfx.pairTiles, 4);
    if (tiles) DecompressBounded(tiles, res.objGfxBuffer + which * kPairTileBytes, kPairTileBytes);
  }
  // One copy carries both halves, so it waits until the loop has filled them.
  QueueVramCopy(res.objGfxBuffer, res.objTiles, 2 * kPairTileBytes);
  // Same places as TriArmorObjStep computes at timer 0, so the sprites do not jump on the first
  // step.
  if (s->sprite1) s->sprite1->x = static_cast<int16_t>(anim->x + 32);
  if (s->sprite2) s->sprite2->x = static_cast<int16_t>(anim->x - 32);
}

void StartTriArmorCharge(AnimInstance* anim, int which, int partnerClass, int partnerWeapon) {
  Proc* proc = ProcSpawn(kTriArmorObj2Script, 3);
  TriArmorObj2State* s = ProcUserArea<TriArmorObj2State>(proc);
  *s = {};
  s->anim = anim;
  s->timer2 = 5;
  s->which = static_cast<uint8_t>(which);
  s->partnerClass = static_cast<uint8_t>(partnerClass);
  const TriArmorGfx gfx = TriArmorGfxFor(partnerClass, partnerWeapon);
  s->sprite = CreateFromScript(anim, gfx.chargeScript);
  // Both charges end at x - 16 but cover different distances: with x at 100 the first goes from
  // 116 to 84, the second from 88 to 84.
  s->startX = static_cast<int16_t>(which == 0 ? anim->x + 16 : anim->x - 12);
  s->endX = static_cast<int16_t>(anim->x - 16);
  if (s->sprite) {
    s->sprite->y = static_cast<int16_t>(s->sprite->y + (which == 0 ? 10 : 2));
    s->sprite->priority = which == 0 ? 120 : 20;
    // The priority was changed after the sprite joined the list, so the list has to be sorted
    // again for it to count.
    ResortAnimList();
    s->sprite->x = s->startX;
  }
  LoadPartnerObjPalette(which & 1, CurrentEfxResources().objPalette);
  LoadEfxObjGfx(gfx.chargeTiles, 0x1000);
}
