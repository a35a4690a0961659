/*
 * Runs the per-frame routines behind the special weapon picture, the spinning shield, the slashes,
 * the flashes, the mantle and chill overlays and the glow. The starters near the end mostly spawn
 * a proc in tree 3 through StartEffectProc, which stores the unit in `anim`; the step routines
 * then count `timer` and start layers, sounds or flashes at fixed frames. Effects that a command
 * waits for finish through ReleaseSide. Several starters refuse to run while
 * gEfxFlags.efxLiveSubProcs is nonzero, so each take of that count needs its give-back.
 */
#include "battleanim/effects/weapon_skill_efx.h"

#include <algorithm>

#include "battleanim/anim_commands.h"
#include "battleanim/anim_instance.h"
#include "battleanim/battle_anim_setup.h"
#include "battleanim/battle_sound.h"
#include "battleanim/effects/raster_effects.h"
#include "battleanim/effects/screen_flashes.h"
#include "battleanim/efx_display.h"
#include "battleanim/efx_framework.h"
#include "battleanim/efx_layers.h"
#include "battleanim/round_table.h"
#include "data/weapon_skill_efx_rows.h"
#include "engine/core/curves.h"
#include "engine/core/proc.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "port/core/memory_map.h"
#include "rules/battle_unit.h"

namespace {

constexpr int kEffectTree = 3;
constexpr uint8_t kChillPaletteLayerTag = 10;
constexpr int kSlashGfxBytes = 4096;
constexpr int kEffectSpritePriority = 120;
constexpr int kOverlayPriority = 100;
constexpr uint16_t kRoundStateStrikeOver = 0x000C;  // bits 2 and 3: the strike is over

constexpr int kSpecialWeaponSound = 240;
constexpr int kSpecialWeaponSoundVolume = 256;
constexpr int kSpecialWeaponSoundX = 120;

// Lets the command that waits for the effect go on: the side's main and
// second-layer instances both get the release bit.
void ReleaseSide(const AnimInstance* anim) {
  // Each side owns two neighbouring slots, so the right side (1) covers slots 2 and 3. Empty slots
  // are skipped.
  const int side = IsAnimOnRight(anim);
  for (int layer = 0; layer < 2; ++layer) {
    if (AnimInstance* each = gBattleAnimSlots[side * 2 + layer]) each->roundState |= kRoundStateActionDone;
  }
}

// A sprite standing in for the unit's body: the unit's tiles and palette,
// its own priority bits kept.
void UseUnitTiles(AnimInstance* sprite, const AnimInstance* anim) {
  // Only bits 10 and 11 survive from the old value: 0x2C40 becomes 0x9F00 on the right and 0x7E00
  // on the left.
  sprite->oamBase =
      static_cast<uint16_t>((sprite->oamBase & 0xC00) | (IsAnimOnRight(anim) ? 0x9300 : 0x7200));
}

// Restarts the sprite on another script. `loopStart` moves along with `pc` so that a loop does not
// fall back into the old script, and the zeroed timer drops the old script's remaining wait. If
// the address gives no data, the sprite keeps its present script.
void AimSprite(AnimInstance* sprite, uint32_t address) {
  if (!sprite) return;
  if (const uint32_t* script = RomData<uint32_t>(address, 4)) {
    sprite->pc = sprite->loopStart = script;
    sprite->timer = 0;
  }
}

// Takes the pointer by reference and clears it, so the owner holds no deleted sprite and a second
// call does nothing.
void DropSprite(AnimInstance*& sprite) {
  if (sprite) DeleteAnim(sprite);
  sprite = nullptr;
}

// A proc that only names the effect; it ends in the frame it starts.
void StartNamedMarker(const ProcCommand* script) { ProcSpawn(script, kEffectTree); }

// Resets the proc's whole record before storing the unit, because the step routines count from
// timer 0 and read link1. Callers must fill in `variant` and link1 after this call, and must
// handle null when no proc was spawned.
EffectProc* StartEffectProc(const ProcCommand* script, AnimInstance* anim) {
  Proc* proc = ProcSpawn(script, kEffectTree);
  if (!proc) return nullptr;
  EffectProc* e = EfxProcOf(proc);
  *e = {};
  e->anim = anim;
  return e;
}

// Both bits must be set; 0x4 or 0x8 alone still counts as a running strike.
bool IsStrikeOver(const AnimInstance* anim) {
  return (anim->roundState & kRoundStateStrikeOver) == kRoundStateStrikeOver;
}

// The procs below keep the unit in `anim` and an effect sprite of their
// own in `link1.anim`.

// --- efxSRankWeaponEffect ---------------------------------------------------

// "efxSRankWeaponEffectSCR" writes the stretch into table A each frame by
// its scale; "efxSRankWeaponEffectSCR2" grows that scale over 40 frames and
// then ends both. The SCR proc is kept in SCR2's link1; the scale lives in
// the SCR proc's link1 values.
constexpr int kStretchFrames = 40;
// The scale has 12 fraction bits, so 0x40000 multiplies a table entry by 64.
constexpr int32_t kStretchScaleMax = 0x40000;
constexpr int kStretchHalf = 60;
constexpr int kStretchEdge = 136;

void SpecialWeaponStretchStep(Proc* proc) {
  const int32_t scale = EfxProcOf(proc)->link1.values[0];
  int16_t* lines = RasterWriteBufferA();
  for (int j = 0; j < kRasterLines; ++j) {
    int32_t value = 0;
    if (j < kRasterEffectLines) {
      const int32_t s = (kSRankStretchTable.lines[j] * scale) >> 12;
      if (s != 0) value = j < kStretchHalf ? std::max(s, j - kStretchEdge) : std::min(s, kStretchEdge - j);
    }
    lines[j] = static_cast<int16_t>(value);
  }
}

// Writes the scale for timers 0 to 40, which makes 41 steps: timer 20 gives 0x20000, half the full
// stretch. The step that writes the full scale also ends both procs. The stretch proc must stay
// alive until then, since its record is written on every step.
void SpecialWeaponStretchGrow(Proc* proc) {
  EffectProc* e = EfxProcOf(proc);
  Proc* stretch = e->link1.proc;
  EfxProcOf(stretch)->link1.values[0] = Interpolate(kCurveLinear, 0, kStretchScaleMax, e->timer, e->timer2);
  if (++e->timer <= e->timer2) return;
  ProcTerminate(stretch);
  ProcTerminate(proc);
}

const ProcCommand kEfxSRankWeaponEffectScrScript[] = {
    ProcCmdName("efxSRankWeaponEffectSCR"), ProcCmdSetRoutine(SpecialWeaponStretchStep), ProcCmdEnd()};
const ProcCommand kEfxSRankWeaponEffectScr2Script[] = {
    ProcCmdName("efxSRankWeaponEffectSCR2"), ProcCmdSetRoutine(SpecialWeaponStretchGrow), ProcCmdEnd()};

// The picture's stretch: BG1's vertical scroll per line for 45 frames, its
// table growing from flat to the full stretch over 40.
void StartSpecialWeaponStretch(AnimInstance* anim) {
  StartRestWin(anim, 45, 1);
  Proc* stretch = ProcTrySpawn(kEfxSRankWeaponEffectScrScript, kEffectTree);
  if (!stretch) return;
  *EfxProcOf(stretch) = {};
  // The reset leaves the scale at 0, so the table is flat until the grower first writes it.
  EfxProcOf(stretch)->anim = anim;
  Proc* grow = ProcTrySpawn(kEfxSRankWeaponEffectScr2Script, kEffectTree);
  if (!grow) {
    // The stretch routine has no end of its own; without the grower it would run on, so it is
    // ended here.
    ProcTerminate(stretch);
    return;
  }
  EffectProc* e = EfxProcOf(grow);
  *e = {};
  e->anim = anim;
  e->timer2 = kStretchFrames;
  e->link1.proc = stretch;
}

// The background starts on the first step and the stretch at timer 20. Its 45 frames reach about
// timer 65, so they are over before the side is released at 69.
void SpecialWeaponStep(Proc* proc) {
  EffectProc* e = EfxProcOf(proc);
  if (e->timer == 0) StartEfxBgLayer(kSpecialWeaponBgLayer, e->anim);
  if (e->timer == 20) StartSpecialWeaponStretch(e->anim);
  if (e->timer == 69) {
    ReleaseSide(e->anim);
    ProcTerminate(proc);
    return;
  }
  ++e->timer;
}

// --- efxYushaSpinShieldOBJ ------------------------------------------------------

struct SpinShieldScripts {
  // The left script comes first, so the 0 or 1 from IsAnimOnRight serves directly as the index.
  uint32_t first[2];  // left, right
  uint32_t second[2];
  uint32_t third[2];
};
constexpr SpinShieldScripts kSpinShieldScripts[2] = {
    {{0x0882C41C, 0x0882B17C}, {0x0882C520, 0x0882B280}, {0x0882C548, 0x0882B2A8}},
    {{0x0882E9BC, 0x0882D6EC}, {0x0882EAC0, 0x0882D7F0}, {0x0882EAE8, 0x0882D818}},
};

// First of four routines that the proc script runs in turn; ProcStopRoutine ends one and lets the
// script go on to the next. On the 69th step the sprite moves to its second script and the waiting
// begins.
void SpinShieldTurn(Proc* proc) {
  EffectProc* e = EfxProcOf(proc);
  if (++e->timer < 69) return;
  AimSprite(e->link1.anim, kSpinShieldScripts[e->variant].second[IsAnimOnRight(e->anim)]);
  ProcStopRoutine(proc);
}

void SpinShieldWaitStrike(Proc* proc) {
  if (IsStrikeOver(EfxProcOf(proc)->anim)) ProcStopRoutine(proc);
}

// Holds the shield until the HP bars have settled, so it closes only after the strike's damage has
// been shown.
void SpinShieldWaitBars(Proc* proc) {
  EffectProc* e = EfxProcOf(proc);
  if (!AreHpBarEffectsIdle()) return;
  AimSprite(e->link1.anim, kSpinShieldScripts[e->variant].third[IsAnimOnRight(e->anim)]);
  // SpinShieldTurn left the timer at 69; without this reset the fade would end on its first step
  // instead of its 20th.
  e->timer = 0;
  ProcStopRoutine(proc);
}

void SpinShieldFade(Proc* proc) {
  EffectProc* e = EfxProcOf(proc);
  if (++e->timer < 20) return;
  DropSprite(e->link1.anim);
  ProcTerminate(proc);
}

// --- efxHurtmutEff00OBJ / efxHurtmutEff01OBJ -------------------------------------

struct SlashStep {
  // The order here is right then left, the reverse of SpinShieldScripts, which is why SlashShow
  // turns the side into 0 for right and 1 for left.
  uint32_t script[2];  // right, left
  uint32_t tiles;
  int16_t sleep;
};
constexpr uint32_t kSlashPalette = 0x0882002C;
// The first index is the variant (0 near, 1 far), the second the step shown. The sleeps add up to
// 34 frames near and 79 far.
constexpr SlashStep kSlashSteps[2][2] = {
    {{{0x08821C18, 0x08821F84}, 0x0881EFA8, 26}, {{0x0882226C, 0x088224C8}, 0x0881F848, 8}},
    {{{0x08821C60, 0x08821FCC}, 0x0881EFA8, 58}, {{0x0882227C, 0x088224D8}, 0x0881F848, 21}},
};

// Shows the step `timer2` points at, so `variant`, `timer2` and link1.anim must be set before the
// call. Palette and tiles are loaded again for each step, since the second step uses other tiles.
void SlashShow(EffectProc* e) {
  const SlashStep& step = kSlashSteps[e->variant][e->timer2];
  AimSprite(e->link1.anim, step.script[IsAnimOnRight(e->anim) ? 0 : 1]);
  LoadEfxObjPalette(kSlashPalette, kPaletteBytes);
  LoadEfxObjGfx(step.tiles, kSlashGfxBytes);
  e->timer = step.sleep;
}

// `timer2`: the step shown; `timer`: the frames it still sleeps.
void SlashStep(Proc* proc) {
  EffectProc* e = EfxProcOf(proc);
  // The count drops before the test, so a sleep of 26 moves on at the 26th step.
  if (--e->timer > 0) return;
  if (++e->timer2 < 2) {
    SlashShow(e);
    return;
  }
  // Matches the TakeEfxLiveSubProc in StartHurtmutEffect. If it were left out, the starters that
  // test the live count would keep refusing.
  GiveBackEfxLiveSubProc();
  DropSprite(e->link1.anim);
  ProcTerminate(proc);
}

// --- efxMagfcast ---------------------------------------------------------------

void MagfcastStep(Proc* proc) {
  // Does no drawing: the proc lasts 20 steps while the background layer started beside it runs by
  // itself.
  if (++EfxProcOf(proc)->timer >= 20) ProcTerminate(proc);
}

// --- efxKingPika and efxFlashFX ---------------------------------------------------

void KingPikaStep(Proc* proc) {
  // The unit flash begins at timer 0 and the white background at 9. The side is released at 44, on
  // the 45th step, because the timer rises only after the switch.
  EffectProc* e = EfxProcOf(proc);
  switch (e->timer) {
    case 0: StartFlashUnit(e->anim, 1, 40, 0); break;
    case 9: StartFlashBgWhite(e->anim, 20); break;
    case 44:
      ReleaseSide(e->anim);
      ProcTerminate(proc);
      return;
    default: break;
  }
  ++e->timer;
}

void FlashFxStep(Proc* proc) {
  EffectProc* e = EfxProcOf(proc);
  // The white flash is given 5 frames, and the side is released at timer 5, when that span has
  // passed.
  if (e->timer == 0) StartFlashBgWhite(e->anim, 5);
  if (e->timer == 5) {
    ReleaseSide(e->anim);
    ProcTerminate(proc);
    return;
  }
  ++e->timer;
}

// --- efxMantBatabata and efxChillAnime --------------------------------------------

struct OverlayScripts {
  uint16_t animIds[2];  // kNoBattleAnim: unused
  uint32_t left, right;
};
// Animation ids with their own mantle scripts. Each id stands in one row only, since
// StartMantBatabata searches the whole table without stopping at a match.
constexpr OverlayScripts kMantleScripts[] = {
    {{108, 110}, 0x088326E8, 0x0883253C},           {{116, 117}, 0x08832A3C, 0x08832894},
    {{148, kNoBattleAnim}, 0x08832BFC, 0x08832B18}, {{156, 157}, 0x08832E08, 0x08832D04},
    {{185, 186}, 0x08833260, 0x08832FE4},           {{187, kNoBattleAnim}, 0x088333D0, 0x08833368},
};
constexpr uint32_t kMantleDefaultLeft = 0x08832390;
constexpr uint32_t kMantleDefaultRight = 0x088321FC;
constexpr uint32_t kChillAnimeLeft = 0x08986D30;
constexpr uint32_t kChillAnimeRight = 0x08986B2C;

// The sprite takes the side's place: it becomes the side's overlay, is drawn
// in front with the unit's own tiles, and the side's instances are hidden.
AnimInstance* StartSideOverlay(AnimInstance* anim, uint32_t left, uint32_t right) {
  // The same left and right scripts are passed for both pairs, so the overlay does not depend on
  // which pair is picked.
  const int side = IsAnimOnRight(anim);
  AnimInstance* sprite = CreateEfxObjAnim(anim, left, right, left, right);
  gSideOverlayAnims[side] = sprite;
  if (sprite) {
    sprite->priority = kOverlayPriority;
    // The priority was changed after the sprite was created, so the list has to be sorted again
    // for it to count.
    ResortAnimList();
    UseUnitTiles(sprite, anim);
  }
  HideSideAnims(side);
  return sprite;
}

// Undoes StartSideOverlay: the side's instances show again, the sprite is deleted and the global
// slot is cleared, so that nothing is left pointing at the deleted sprite.
void EndSideOverlay(EffectProc* e) {
  const int side = IsAnimOnRight(e->anim);
  ShowSideAnims(side);
  DropSprite(e->link1.anim);
  gSideOverlayAnims[side] = nullptr;
}

// Only x is copied, on each step, so the overlay keeps up with a unit that is moved sideways. Its
// y stays as it was at creation.
void FollowUnit(EffectProc* e) {
  if (e->link1.anim) e->link1.anim->x = e->anim->x;
}

// First half of the mantle's wait; it ends when the strike is over, and MantleWaitBars then holds
// the overlay until the HP bars are idle. Both halves keep following the unit.
void MantleWaitStrike(Proc* proc) {
  EffectProc* e = EfxProcOf(proc);
  FollowUnit(e);
  if (IsStrikeOver(e->anim)) ProcStopRoutine(proc);
}

void MantleWaitBars(Proc* proc) {
  EffectProc* e = EfxProcOf(proc);
  FollowUnit(e);
  if (!AreHpBarEffectsIdle()) return;
  EndSideOverlay(e);
  ProcTerminate(proc);
}

// Keeps the overlay for 20 steps. The side's own instances are shown again before the release, so
// the command that goes on finds them visible.
void ChillAnimeStep(Proc* proc) {
  EffectProc* e = EfxProcOf(proc);
  FollowUnit(e);
  if (++e->timer < 20) return;
  EndSideOverlay(e);
  ReleaseSide(e->anim);
  ProcTerminate(proc);
}

// --- efxChillEffect and its palette layer ------------------------------------------

void ChillEffectStep(Proc* proc);

// --- efxMagdhisEffect ------------------------------------------------------------

// The glow's background shows from the main proc's 17th frame for 73
// frames, drawn between the windows and the platforms; the main proc ends
// at its 100th frame. The layer proc is kept in link1.
constexpr int kMagdhisLayerFrame = 17;
constexpr int kMagdhisLayerFrames = 73;
constexpr int kMagdhisEndFrame = 100;
constexpr int kMagdhisSound = 320;
constexpr int kMagdhisScrollX = 16;

// Sets all four backgrounds in one call, in the order BG0 to BG3. On the GBA a lower number is
// drawn further in front.
void SetBgPriorities(int bg0, int bg1, int bg2, int bg3) {
  SetBgPriority(0, bg0);
  SetBgPriority(1, bg1);
  SetBgPriority(2, bg2);
  SetBgPriority(3, bg3);
}

// Does nothing without a layer. Otherwise it ends the layer, sets the priorities to 0, 1, 3, 2, so
// that BG3 lies in front of BG2 again, then clears the effect map and restores the blend.
void EndMagdhisLayer(EffectProc* e) {
  if (!e->link1.proc) return;
  ProcTerminate(e->link1.proc);
  e->link1.proc = nullptr;
  SetBgPriorities(0, 1, 3, 2);
  ClearEfxBgMap();
  RestoreEfxBlend();
}

// The timer rises first, so the first step is frame 1. The layer starts at 17 and is ended at 17 +
// 73 + 1 = 91, which leaves nine more frames before the proc ends at 100.
void MagdhisStep(Proc* proc) {
  EffectProc* e = EfxProcOf(proc);
  ++e->timer;
  if (e->timer == kMagdhisLayerFrame) {
    e->link1.proc = StartEfxBgLayer(kMagdhisBgLayer, e->anim);
    SetBgScroll(1, kMagdhisScrollX, 0);
    // For the glow BG1 drops to priority 2, behind BG2 at 1 and in front of BG3 at 3.
    SetBgPriorities(0, 2, 1, 3);
    PlayEfxSound(kMagdhisSound, kBattleSoundVolume, e->anim->x, 1);
  }
  // The layer takes its first step the frame after it starts.
  if (e->timer == kMagdhisLayerFrame + kMagdhisLayerFrames + 1) EndMagdhisLayer(e);
  // This must stay later than frame 91: the proc is what ends the layer and puts the priorities
  // back.
  if (e->timer >= kMagdhisEndFrame) ProcTerminate(proc);
}

}  // namespace

// --- scripts -----------------------------------------------------------------------

const ProcCommand kEfxSpecalEffectScript[] = {ProcCmdName("efxSpecalEffect"), ProcCmdEnd()};
const ProcCommand kEfxSRankWeaponEffectScript[] = {ProcCmdName("efxSRankWeaponEffect"),
                                                   ProcCmdSetRoutine(SpecialWeaponStep), ProcCmdEnd()};
const ProcCommand kEfxYushaSpinShieldScript[] = {ProcCmdName("efxYushaSpinShield"), ProcCmdEnd()};
// The order of the routines is the shield's life: turn, wait for the strike, wait for the bars,
// fade. Only the last one ends the proc itself.
const ProcCommand kEfxYushaSpinShieldObjScript[] = {
    ProcCmdName("efxYushaSpinShieldOBJ"),    ProcCmdSetRoutine(SpinShieldTurn),
    ProcCmdSetRoutine(SpinShieldWaitStrike), ProcCmdSetRoutine(SpinShieldWaitBars),
    ProcCmdSetRoutine(SpinShieldFade),       ProcCmdEnd()};
const ProcCommand kEfxHurtmutEff00Script[] = {ProcCmdName("efxHurtmutEff00"), ProcCmdEnd()};
const ProcCommand kEfxHurtmutEff00ObjScript[] = {ProcCmdName("efxHurtmutEff00OBJ"),
                                                 ProcCmdSetRoutine(SlashStep), ProcCmdEnd()};
// Runs the same routine as the 00 script under another name; the difference in look and timing
// comes from `variant`.
const ProcCommand kEfxHurtmutEff01ObjScript[] = {ProcCmdName("efxHurtmutEff01OBJ"),
                                                 ProcCmdSetRoutine(SlashStep), ProcCmdEnd()};
const ProcCommand kEfxMagfcastScript[] = {ProcCmdName("efxMagfcast"), ProcCmdSetRoutine(MagfcastStep),
                                          ProcCmdEnd()};
const ProcCommand kEfxSunakemuriScript[] = {ProcCmdName("efxSunakemuri"), ProcCmdEnd()};
const ProcCommand kEfxLokmsunaScript[] = {ProcCmdName("efxLokmsuna"), ProcCmdEnd()};
const ProcCommand kEfxKingPikaScript[] = {ProcCmdName("efxKingPika"), ProcCmdSetRoutine(KingPikaStep),
                                          ProcCmdEnd()};
const ProcCommand kEfxFlashFxScript[] = {ProcCmdName("efxFlashFX"), ProcCmdSetRoutine(FlashFxStep),
                                         ProcCmdEnd()};
const ProcCommand kEfxMantBatabataScript[] = {ProcCmdName("efxMantBatabata"),
                                              ProcCmdSetRoutine(MantleWaitStrike),
                                              ProcCmdSetRoutine(MantleWaitBars), ProcCmdEnd()};
const ProcCommand kEfxChillAnimeScript[] = {ProcCmdName("efxChillAnime"), ProcCmdSetRoutine(ChillAnimeStep),
                                            ProcCmdEnd()};
const ProcCommand kEfxChillEffectScript[] = {ProcCmdName("efxChillEffect"),
                                             ProcCmdSetRoutine(ChillEffectStep), ProcCmdEnd()};
const ProcCommand kEfxMagdhisEffectScript[] = {ProcCmdName("efxMagdhisEffect"),
                                               ProcCmdSetRoutine(MagdhisStep), ProcCmdEnd()};
// Uncounted: the chill's main proc keeps its own time.
const EfxBgColLayer kChillBgColLayer = {
    .header = EfxHeader("efxChillEffectBGCOL", kEfxLayerBgCol, kEffectTree, kChillPaletteLayerTag, 1),
    .frames = kChillBgColFrames,
    .transform = kEfxColorsByRoutine,
    .colors = ChillPaletteFrame,
};

namespace {

// Starts the background and its palette layer together on the first step, flashes black at timers
// 2 and 16, and ends at 35. It does not release the side.
void ChillEffectStep(Proc* proc) {
  EffectProc* e = EfxProcOf(proc);
  switch (e->timer) {
    case 0:
      StartEfxBgLayer(kChillBgLayer, e->anim);
      StartEfxBgColLayer(kChillBgColLayer, e->anim);
      break;
    case 2:
    case 16: StartFlashBgBlack(e->anim, 5); break;
    case 35: ProcTerminate(proc); return;
    default: break;
  }
  ++e->timer;
}

}  // namespace

// --- starters --------------------------------------------------------------------

bool ChillPaletteFrame(int frame, uint16_t* colours) {
  // The palettes lie back to back, so `frame` times the palette size gives the offset. No range is
  // checked here: the frame must lie within the strip.
  const uint16_t* source =
      RomData<uint16_t>(kChillPaletteStrip + static_cast<uint32_t>(frame) * kPaletteBytes, kPaletteBytes);
  // On false, `colours` has not been touched.
  if (!source) return false;
  for (int i = 0; i < kColorsPerPalette; ++i) colours[i] = ChillColour(source[i]);
  return true;
}

// Shifts a 15-bit colour toward blue. Green is kept, the old blue is dropped, and the new blue is
// taken from red. White 0x7FFF gives red 19, green 31 and blue 23, or 0x5FF3; a red of 10 gives
// red 0 and blue 2, since both differences stop at 0.
uint16_t ChillColour(uint16_t colour) {
  const int red = colour & 0x1F;
  const int green = (colour >> 5) & 0x1F;
  const int newRed = std::max(red - 12, 0);
  const int newBlue = std::max(red - 8, 0);
  return static_cast<uint16_t>(newRed | (green << 5) | (newBlue << 10));
}

// Picks the dust's palette address from the terrain id. A result of 0 means no palette, and
// StartSunakemuriEffect then loads none. Only terrain 20 looks at the screen edge; ids outside 1
// to 64 give 0.
uint32_t SunakemuriPaletteFor(int terrain, bool nearScreenEdge) {
  constexpr uint32_t kSandy = 0x08831C84;
  constexpr uint32_t kGrey = 0x08831C64;
  constexpr uint32_t kPlain = 0x08831C44;
  switch (terrain) {
    case 6:
    case 7:
    case 8:
    case 9:
    case 11:
    case 23:
    case 24:
    case 29:
    case 30:
    case 31:
    case 32:
    case 33:
    case 36:
    case 45:
    case 48:
    case 49:
    case 50:
    case 55:
    case 62: return kSandy;
    case 16:
    case 21:
    case 22:
    case 54:
    case 60: return kGrey;
    case 20: return nearScreenEdge ? kPlain : kGrey;
    case 44:
    case 46:
    case 52:
    case 53: return 0;
    default: return terrain >= 1 && terrain <= 64 ? kPlain : 0;
  }
}

// Plays at most once per side until the flag is cleared. The flag is set before the weapon is
// checked, so a side with an ordinary weapon is also marked as done. Both early returns release
// the side, because the command waiting for this effect would otherwise not go on.
void StartSpecialWeaponEffect(AnimInstance* anim) {
  const int side = IsAnimOnRight(anim);
  if (gEfxFlags.efxSpecialWeaponShown[side]) {
    ReleaseSide(anim);
    return;
  }
  gEfxFlags.efxSpecialWeaponShown[side] = 1;
  const BattleUnit* unit = side ? gBattleAnimSetup.rightUnit : gBattleAnimSetup.leftUnit;
  if (!unit || !IsSpecialWeaponItem(unit->weaponBefore)) {
    ReleaseSide(anim);
    return;
  }
  StartNamedMarker(kEfxSpecalEffectScript);
  PlayEfxSound(kSpecialWeaponSound, kSpecialWeaponSoundVolume, kSpecialWeaponSoundX, 0);
  // The background layer starts on the proc's first step, so the offset has to be reset before
  // that.
  ResetEfxBgOffset();
  StartEffectProc(kEfxSRankWeaponEffectScript, anim);
}

void StartYushaSpinShield(AnimInstance* anim, int variant) {
  StartNamedMarker(kEfxYushaSpinShieldScript);
  EffectProc* e = StartEffectProc(kEfxYushaSpinShieldObjScript, anim);
  if (!e) return;
  // Keeps only the lowest bit, so the index stays within the two rows: a variant of 3 becomes 1.
  e->variant = static_cast<uint8_t>(variant & 1);
  const SpinShieldScripts& s = kSpinShieldScripts[e->variant];
  e->link1.anim = CreateEfxObjAnim(anim, s.first[0], s.first[1], s.first[0], s.first[1]);
  if (e->link1.anim) UseUnitTiles(e->link1.anim, anim);
}

void StartHurtmutEffect(AnimInstance* anim) {
  // Refused while another counted effect is live, before anything is spawned or loaded.
  if (gEfxFlags.efxLiveSubProcs != 0) return;
  StartNamedMarker(kEfxHurtmutEff00Script);
  const int variant = BattleAnimDistanceMode() == 0 ? 0 : 1;
  EffectProc* e = StartEffectProc(variant == 0 ? kEfxHurtmutEff00ObjScript : kEfxHurtmutEff01ObjScript, anim);
  if (!e) return;
  // Taken only once the proc exists, so the count always has a SlashStep that will give it back.
  TakeEfxLiveSubProc();
  e->variant = static_cast<uint8_t>(variant);
  // The placeholder script only gets the sprite created; SlashShow below points it at the real
  // one. If no sprite is made, the proc still runs its steps and gives its count back.
  if (AnimInstance* sprite = CreateAnim(kEfxPlaceholderScript, kEffectSpritePriority)) {
    sprite->oamBase = CurrentEfxResources().oamBase;
    sprite->x = anim->x;
    sprite->y = anim->y;
    e->link1.anim = sprite;
  }
  SlashShow(e);
}

void StartMagfcastEffect(AnimInstance* anim, int variant) {
  if (gEfxFlags.efxLiveSubProcs != 0) return;
  const int animId = gBattleAnimSetup.animId[IsAnimOnRight(anim)];
  // Animations other than these three use the second pair of layers: variant 0 becomes 2 and
  // variant 1 becomes 3.
  if (animId != 106 && animId != 107 && animId != 148) variant += 2;
  // Keeps the index inside kMagfcastBgLayers after the shift.
  variant = std::clamp(variant, 0, kMagfcastVariantCount - 1);
  ResetEfxBgOffset();
  StartEffectProc(kEfxMagfcastScript, anim);
  StartEfxBgLayer(kMagfcastBgLayers[variant], anim);
  // The executor lowers the count before it runs a byte: the byte that
  // started this glow lies just past the count.
  if (variant == 3 && anim->commandCount < kAnimCommandQueueBytes)
    DispatchAnimSoundCommand(anim, anim->commands[anim->commandCount]);
}

void StartSunakemuriEffect(AnimInstance* anim, int variant) {
  if (gEfxFlags.efxLiveSubProcs != 0) return;
  StartNamedMarker(kEfxSunakemuriScript);
  if (!StartEfxObjLayer(kSunakemuriObjLayers[std::clamp(variant, 0, kSunakemuriVariantCount - 1)], anim))
    return;
  // The terrain is that of the unit's own side.
  const int terrain = gBattleAnimSetup.gauge.terrainId[IsAnimOnRight(anim)];
  const uint32_t palette = SunakemuriPaletteFor(terrain, terrain == 20 && IsAnimNearScreenEdge(anim));
  // Loaded after the layer has started, so the terrain's colours are the ones that stay; with 0
  // the palette is left alone.
  if (palette) LoadEfxObjPalette(palette, kPaletteBytes);
}

void StartLokmsunaEffect(AnimInstance* anim) {
  // The same guard as the dust and the slashes: nothing starts while a counted effect is live.
  if (gEfxFlags.efxLiveSubProcs != 0) return;
  StartNamedMarker(kEfxLokmsunaScript);
  StartEfxObjLayer(kLokmsunaObjLayer, anim);
}

void StartKingPikaEffect(AnimInstance* anim) { StartEffectProc(kEfxKingPikaScript, anim); }

void StartFlashFxEffect(AnimInstance* anim) { StartEffectProc(kEfxFlashFxScript, anim); }

void StartMantBatabata(AnimInstance* anim) {
  const int animId = gBattleAnimSetup.animId[IsAnimOnRight(anim)];
  // These defaults stay in use when no row names the side's animation.
  uint32_t left = kMantleDefaultLeft;
  uint32_t right = kMantleDefaultRight;
  for (const OverlayScripts& row : kMantleScripts) {
    if (row.animIds[0] == animId || row.animIds[1] == animId) {
      left = row.left;
      right = row.right;
    }
  }
  EffectProc* e = StartEffectProc(kEfxMantBatabataScript, anim);
  // The proc comes before the overlay: only its routines show the side again, so without a proc
  // the side must not be hidden.
  if (!e) return;
  e->link1.anim = StartSideOverlay(anim, left, right);
}

void StartChillAnime(AnimInstance* anim, int /*variant*/) {
  EffectProc* e = StartEffectProc(kEfxChillAnimeScript, anim);
  // As with the mantle, the side is hidden only if there is a proc to show it again.
  if (!e) return;
  e->link1.anim = StartSideOverlay(anim, kChillAnimeLeft, kChillAnimeRight);
}

void StartChillEffect(AnimInstance* anim) {
  // Must come before the proc's first step, which starts the background layer.
  ResetEfxBgOffset();
  StartEffectProc(kEfxChillEffectScript, anim);
}

void StartMagdhisEffect(AnimInstance* anim) {
  ResetEfxBgOffset();
  StartEffectProc(kEfxMagdhisEffectScript, anim);
}

void StartSongObj(AnimInstance* anim) {
  // The sound plays at the unit's x, and only if the sprite layer started.
  if (StartEfxObjLayer(kSongObjLayer, anim)) PlayEfxSound(238, kBattleSoundVolume, anim->x, 1);
}

void StartDanceObj(AnimInstance* anim) {
  if (StartEfxObjLayer(kDanceObjLayer, anim)) PlayEfxSound(225, kBattleSoundVolume, anim->x, 1);
}
