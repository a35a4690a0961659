/*
 * Drives the visible parts of the staff effects: blend ramps, extra sprites, a background brought
 * in front of the units, timed sounds, a sprite window and a palette tint. The step routines count
 * calls in an EffectProc and end their own proc, and the same fields (timer, isMiss, work) mean
 * something different in each routine. Berserk is the most entangled: its background turns the
 * target into a window shape, a clone routine redraws the target on top, and the background's
 * blend weights are read later by the sequence tint. The timeline calls turn a row into an
 * instance and arguments, and the starters pass a data entry to StartEfxMember.
 */
#include "battleanim/effects/staff_effects.h"

#include "battleanim/anim_instance.h"
#include "battleanim/anim_script.h"
#include "battleanim/battle_anim_setup.h"
#include "battleanim/battle_sound.h"
#include "battleanim/effects/hit_reactions.h"
#include "battleanim/effects/screen_flashes.h"
#include "battleanim/effects/status_quakes.h"
#include "battleanim/efx_display.h"
#include "data/spell_effects_staves.h"
#include "engine/core/curves.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "port/core/memory_map.h"
#include "rules/battle_unit.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_sprites.h"
#include "rules/mapview/move_unit.h"
#include "rules/unit_table.h"

namespace {

// Bits 10 and 11 of a sprite's attribute 2 hold its priority, and a lower number is drawn further
// in front.
constexpr uint16_t kSpritePriorityBits = 0x0C00;
constexpr uint16_t kSpritePriority1 = 0x0400;
constexpr uint16_t kSpritePriority2 = 0x0800;
// Bits 10 and 11 of attribute 0 are the sprite mode. Bit 11 alone is mode 2, in which the sprite's
// pixels are not drawn but mark out the sprite window.
constexpr uint32_t kWindowSpriteMode = 0x0800;  // attribute 0 bit 11

// Both priority bits are cleared before the new ones go in. Merely or-ing 0x0400 onto a sprite
// that already has 0x0800 would give 0x0C00, priority 3, behind everything. A null instance is
// accepted, so callers can pass an absent owner or overlay.
void SetSpritePriority(AnimInstance* anim, uint16_t bits) {
  if (anim) anim->oamBase = static_cast<uint16_t>((anim->oamBase & ~kSpritePriorityBits) | bits);
}

}  // namespace

// --- The healing staves ------------------------------------------------------

Proc* StartLiveAlpha(AnimInstance* anim, int delay, int duration, int direction) {
  Proc* proc = StartEfxRoutineLayer(kLiveAlphaLayer, anim);
  if (!proc) return nullptr;
  EffectProc* e = EfxProcOf(proc);
  e->timer = static_cast<int16_t>(delay);
  e->timer2 = static_cast<int16_t>(duration);
  // isMiss carries the direction here and says nothing about a miss; any value but 0 makes the
  // ramp fall.
  e->isMiss = static_cast<uint8_t>(direction);
  return proc;
}

// First the delay runs out (every caller gives 1 or more); then the steps
// 0 to the duration each set the blend; the run after them ends.
void StepLiveAlpha(Proc* proc, EffectProc* e) {
  // work[0] is the phase, 0 while waiting and 1 while ramping. With a delay of 3 the first three
  // calls only count down, and the fourth sets the first weight.
  if (e->work[0] == 0) {
    e->timer = static_cast<int16_t>(e->timer - 1);
    if (e->timer <= 0) {
      e->timer = 0;
      e->work[0] = 1;
    }
    return;
  }
  // The test is strictly greater, so the step where timer equals the duration still runs and the
  // end weight is reached. A duration of 16 gives 17 weight steps, timer 0 to 16.
  if (e->timer > e->timer2) {
    ProcTerminate(proc);
    return;
  }
  const int from = e->isMiss ? kBlendWeightMax : 0;
  const int to = e->isMiss ? 0 : kBlendWeightMax;
  // Only the first weight moves. The second stays at its maximum, so the scene keeps its full
  // brightness and the light is added to it instead of fading across.
  SetBlendEffect(kBlendAlpha, Interpolate(kCurveLinear, from, to, e->timer, e->timer2), kBlendWeightMax, 0);
  e->timer = static_cast<int16_t>(e->timer + 1);
}

Proc* StartReblowObj(AnimInstance* caster, int direction) {
  Proc* proc = StartEfxRoutineLayer(kReblowObjLayer, caster);
  // As in StartLiveAlpha, the direction travels in isMiss.
  if (proc) EfxProcOf(proc)->isMiss = static_cast<uint8_t>(direction);
  return proc;
}

// Waits, shows its sprite at a fixed place for a while, then ends.
void StepReblowObj(Proc* proc, EffectProc* e) {
  // Counting from 0, direction 0 shows its sprite on call 43 and ends on call 111 (43 + 68);
  // direction 1 shows it on call 31 and ends on call 92 (31 + 61).
  const int direction = e->isMiss ? 1 : 0;
  const int wait = direction ? 31 : 43;
  const int life = direction ? 61 : 68;
  e->timer = static_cast<int16_t>(e->timer + 1);
  if (e->timer == wait) {
    const bool right = e->owner && IsAnimOnRight(e->owner);
    const bool near = BattleAnimDistanceMode() == 0;
    uint32_t script = direction ? 0x088B8358 : 0x088B82E4;
    if (right) script -= 0x1600;  // the right side's copy of the script
    // The side has already been settled by the address, so all four script slots get the same one
    // and it makes no difference which of them is picked.
    const uint32_t scripts[4] = {script, script, script, script};
    e->anim = CreateEfxObjAnimFrom(e->owner, scripts, 120);
    if (e->anim) {
      if (direction == 0) {
        // The left and right places mirror each other on the 240 pixel wide screen: 112 + 128, 136
        // + 104, 100 + 140 and 76 + 164 all make 240.
        e->anim->x = static_cast<int16_t>(near ? (right ? 112 : 128) : (right ? 136 : 104));
        e->anim->y = 78;
      } else {
        e->anim->x = static_cast<int16_t>(near ? (right ? 100 : 140) : (right ? 76 : 164));
        e->anim->y = 64;
      }
    }
    return;
  }
  if (e->timer >= wait + life) ProcTerminate(proc);  // the on-end deletes the sprite
}

// --- The area heal's foreground ----------------------------------------------

// The heal's light in front of BG2 and behind the units: BG1 comes between
// BG2 and BG3, the caster and its overlay are drawn above it.
void StartReserveBg2(Proc*, EffectProc* e) {
  LoadEfxBgGfx(kHealLargeBgGfx, 5376);
  SetBgPriority(0, 0);
  SetBgPriority(2, 1);
  SetBgPriority(1, 2);
  SetBgPriority(3, 3);
  SetDragonStageFlag();
  const int side = e->owner ? IsAnimOnRight(e->owner) : 0;
  // At equal priority the hardware draws sprites over backgrounds. Priority 1 therefore lifts the
  // caster and its overlay above BG2, while a sprite at priority 2 stays behind BG2 but above the
  // light on BG1.
  SetSpritePriority(e->owner, kSpritePriority1);
  SetSpritePriority(gSideOverlayAnims[side], kSpritePriority1);
  SetupEfxBlend();
  // BG1 is blended with BG3 only, so the light mixes where BG3 lies directly beneath it and is
  // opaque over anything else.
  SetBlendFirstTargets(0, 1, 0, 0, 0);
  SetBlendSecondTargets(0, 0, 0, 1, 0);
  e->frameTable = kReserveBg2Frames;
}

void StepReserveBg2(Proc* proc, EffectProc* e) {
  const int side = e->owner ? IsAnimOnRight(e->owner) : 0;
  // The overlay is looked up again on each call, so one that enters the slot after the layer has
  // begun is raised too.
  SetSpritePriority(gSideOverlayAnims[side], kSpritePriority1);
  const uint16_t v = StepEfxFrameTable(&e->timer, &e->frameIndex, e->frameTable);
  if (v == EFX_FRAME_END) {
    ClearEfxBgMap();
    // Each background goes back to the priority of its own number. This and the two sprite
    // priorities below undo StartReserveBg2; without them the next scene would keep the heal's
    // layering.
    for (int bg = 0; bg < kBgCount; ++bg) SetBgPriority(bg, bg);
    SetSpritePriority(e->owner, kSpritePriority2);
    SetSpritePriority(gSideOverlayAnims[side], kSpritePriority2);
    RestoreEfxBlend();
    ProcTerminate(proc);
    return;
  }
  // The frame value only tells that a new frame has begun. The same map is loaded whichever value
  // it is, and marker values load nothing.
  if (v < kEfxFrameMarkers) LoadEfxTilemap(e->owner, kReserveBg2Map, kReserveBg2Map);
}

// --- The sleep's three sounds ------------------------------------------------

void StepSleepSe(Proc* proc, EffectProc* e) {
  constexpr uint16_t kSnore = 284;
  e->timer = static_cast<int16_t>(e->timer + 1);
  // The sounds fall on calls 1, 55 and 120. The last one shares its call with the end of the
  // layer, so the sound has to be played before the test below.
  if (e->timer == 1 || e->timer == 1 + 54 || e->timer == 1 + 54 + 65) {
    PlayEfxSound(kSnore, kBattleSoundVolume, e->owner ? e->owner->x : 0, 1);
  }
  if (e->timer >= 1 + 54 + 65) ProcTerminate(proc);
}

// --- Berserk -----------------------------------------------------------------

namespace {

// Shared by the background and the clone. If the clone stopped before the background, the target
// would be left as a bare window shape with nothing drawn in it.
constexpr int kBerserkFrames = 74;

// One frame of the ROM's sprite list at 0x085D4F84, then the end; the steps
// give the sprite its real scripts.
constexpr uint32_t kBerserkHoldScript[2] = {0x085D4F84 | 1, kAnimWordEnd};

struct BerserkStep {
  uint32_t script;
  uint32_t gfx;
  uint8_t sleep;
};
// The scripts alternate between two tile sources, which is why StepBerserkObj reloads the tiles on
// every step. The sleeps add up to 64 (five 7s, four 3s less one place, and 17 at the end), so the
// sprite's layer ends before the 74 calls of the background.
constexpr BerserkStep kBerserkSteps[] = {
    {0x088CD8D8, 0x088CC97C, 7},  {0x088CDC9C, 0x088CCE14, 3}, {0x088CD8EC, 0x088CC97C, 7},
    {0x088CDCA8, 0x088CCE14, 3},  {0x088CD900, 0x088CC97C, 7}, {0x088CDCB4, 0x088CCE14, 3},
    {0x088CD914, 0x088CC97C, 7},  {0x088CDCC0, 0x088CCE14, 3}, {0x088CD928, 0x088CC97C, 7},
    {0x088CDCCC, 0x088CCE14, 17},
};
constexpr int kBerserkStepCount = static_cast<int>(sizeof kBerserkSteps / sizeof kBerserkSteps[0]);
static_assert(kBerserkStepCount == 10);

}  // namespace

void StartBerserkObj(Proc*, EffectProc* e) {
  e->anim = CreateAnim(kBerserkHoldScript, 120);
  if (!e->anim) return;
  e->anim->oamBase = CurrentEfxResources().oamBase;
  // This must follow the assignment of oamBase, which would otherwise overwrite the priority.
  SetSpritePriority(e->anim, kSpritePriority1);
  // The place is copied once; the sprite does not follow the target if it moves afterwards.
  if (e->owner) {
    e->anim->x = e->owner->x;
    e->anim->y = e->owner->y;
  }
}

// Each step sets the sprite's script and tiles, then sleeps; the step
// after the last ends the layer.
void StepBerserkObj(Proc* proc, EffectProc* e) {
  // A sleep of 7 set on one call lets six calls return, and the seventh falls through to the next
  // step, so the steps lie exactly 7 calls apart.
  if (e->timer > 0) {
    e->timer = static_cast<int16_t>(e->timer - 1);
    if (e->timer > 0) return;
  }
  if (e->frameIndex >= kBerserkStepCount) {
    ProcTerminate(proc);
    return;
  }
  const BerserkStep& step = kBerserkSteps[e->frameIndex++];
  if (e->anim) {
    if (const uint32_t* script = RomData<uint32_t>(step.script, 4)) {
      // loopStart is set with pc so that a loop returns into the new script and not the old one.
      // The timer is cleared so that the rest of the old frame's time is not waited out first.
      e->anim->pc = e->anim->loopStart = script;
      e->anim->timer = 0;
    }
  }
  LoadEfxObjPalette(0x088CD234, kPaletteBytes);
  LoadEfxObjGfx(step.gfx, 4096);
  e->timer = step.sleep;
}

// The effect background is seen only through the target's silhouette: the
// target becomes the sprite window, and BG1 shows inside it.
void StartBerserkBg(Proc*, EffectProc* e) {
  const EfxResources& res = CurrentEfxResources();
  LoadEfxBgPalette(0x088CC95C, kPaletteBytes);
  LoadEfxBgGfx(kSilhouetteBgGfx, 8192);
  if (const uint16_t* map = RomData<uint16_t>(kSilhouetteBgMap, 32 * 32 * 2)) {
    CopyTilemapRect(map, res.bgMap, 32, 32, res.bgPalette, res.bgTileBase);
    RequestBgMapUpload(1 << res.bg);
  }
  SetupEfxBlend();
  // The weights 14 and 8 serve twice. They blend the background on screen, and during a sequence
  // InitSequenceTint reads them back from the register shadow as its mixing weights, so changing
  // them changes the tint as well.
  SetBlendEffect(kBlendAlpha, 14, 8, 0);
  StartSequenceTint();
  constexpr uint16_t kWindow0 = 0x2000, kWindow1 = 0x4000, kSpriteWindow = 0x8000;
  DisplayRegisterShadow& shadow = gDisplayRegisterShadow;
  // Windows 0 and 1 take precedence over the sprite window in hardware; left on, they would hide
  // the silhouette wherever they cover it.
  shadow.displayControl =
      static_cast<uint16_t>((shadow.displayControl & ~(kWindow0 | kWindow1)) | kSpriteWindow);
  // Inside the sprite window: BG1-3, sprites and colour effects.
  constexpr uint16_t kInsideSpriteWindow = 0x3E;
  // The high byte of this register rules the inside of the sprite window. The low byte, for the
  // area outside all windows, is kept as the scene set it.
  shadow.windowOut = static_cast<uint16_t>((shadow.windowOut & 0x00FF) | (kInsideSpriteWindow << 8));
  SetBlendFirstTargets(0, 1, 0, 0, 0);
  SetBlendSecondTargets(0, 0, 1, 1, 1);
  SetBlendBackdropSecond(1);
  if (e->owner) {
    // From here the target's own pixels are no longer drawn; StepBerserkClone supplies them. The
    // bit stays until the last call of StepBerserkBg takes it off.
    e->owner->oamAttrAdd |= kWindowSpriteMode;
    SetSpritePriority(e->owner, kSpritePriority1);
  }
}

void StepBerserkBg(Proc* proc, EffectProc* e) {
  const EfxResources& res = CurrentEfxResources();
  // Lowering the vertical scroll by one each call makes the picture drift down one pixel per call.
  SetBgScroll(res.bg, GetBgScrollWord(res.bg), GetBgScrollY(res.bg) - 1);
  e->timer = static_cast<int16_t>(e->timer + 1);
  if (e->timer < kBerserkFrames) return;
  ClearEfxBgMap();
  RestoreEfxBlend();
  StopSequenceTint();
  if (e->owner) {
    e->owner->oamAttrAdd &= ~kWindowSpriteMode;
    SetSpritePriority(e->owner, kSpritePriority2);
  }
  ProcTerminate(proc);
}

// The target drawn over its own window, as it would be without it.
void StepBerserkClone(Proc* proc, EffectProc* e) {
  if (e->owner) {
    // The clone is a copy by value, so clearing the window bit here leaves the real instance
    // acting as the window. The copy is gone when the block ends, hence it is drawn at once and
    // again on each call.
    AnimInstance copy = *e->owner;
    copy.oamAttrAdd &= ~kWindowSpriteMode;
    SetSpritePriority(&copy, kSpritePriority2);
    DrawAnimSpritesNow(&copy);
  }
  e->timer = static_cast<int16_t>(e->timer + 1);
  if (e->timer >= kBerserkFrames) ProcTerminate(proc);
}

// --- The sequence tint -------------------------------------------------------

namespace {

constexpr uint32_t kSequenceTintColours = 0x08998D64;
constexpr uint16_t kTintListEnd = 0x8000;
constexpr int kTintBgBank = 6;
constexpr int kTintSpriteBank = 7;

// StartSequenceTint and StopSequenceTint both ask this, so the kind must not change between them,
// or the tint would run on without its palette being reloaded.
bool SequenceTakesTint() {
  const uint8_t kind = GetActiveEfxValue();
  return kind != 0 && kind != 3;
}

void InitSequenceTint(Proc* proc) {
  EffectProc* e = EfxProcOf(proc);
  *e = {};
  // The weights are saved before RestoreEfxBlend, which may change them. The blend and the effect
  // background are then dropped, because in a sequence the tint is worked into the palette
  // instead.
  e->work[2] = gDisplayRegisterShadow.blendAlpha[0];
  e->work[3] = gDisplayRegisterShadow.blendAlpha[1];
  e->link1.data = RomData<uint16_t>(GetSequenceBgPalette(), kPaletteBytes);
  e->link2.data = RomData<uint16_t>(kSequenceTintColours, 2);
  RestoreEfxBlend();
  ClearEfxBgMap();
}

void StepSequenceTint(Proc* proc) {
  EffectProc* e = EfxProcOf(proc);
  const uint16_t* source = static_cast<const uint16_t*>(e->link1.data);
  const uint16_t* list = static_cast<const uint16_t*>(e->link2.data);
  if (!source || !list) return;
  uint16_t mixed[kColorsPerPalette];
  // The mix always begins from the sequence's own palette, not from the last result, so the tint
  // does not build up from call to call.
  MixTintPalette16(source, mixed, list[e->work[1]], e->work[2], e->work[3]);
  for (int i = 0; i < kColorsPerPalette; ++i) {
    gPaletteBuffer[kTintBgBank * kColorsPerPalette + i] = mixed[i];
    gPaletteBuffer[(kFirstSpritePalette + kTintSpriteBank) * kColorsPerPalette + i] = mixed[i];
  }
  RequestPaletteUpload();
  ++e->work[0];
  ++e->work[1];
  // Looks ahead at the next colour, two bytes per entry, so that the end mark itself is never
  // mixed in. A list of three colours runs 0, 1, 2, 0.
  const uint16_t* next = RomData<uint16_t>(kSequenceTintColours + 2u * static_cast<uint32_t>(e->work[1]), 2);
  if (!next || *next == kTintListEnd) e->work[1] = 0;
}

constexpr ProcCommand kSequenceTintScript[] = {
    ProcCmdYield(),
    ProcCmdCall(InitSequenceTint),
    ProcCmdSetRoutine(StepSequenceTint),
    ProcCmdEnd(),
};

}  // namespace

void StartSequenceTint() {
  if (!SequenceTakesTint()) return;
  ProcTrySpawn(kSequenceTintScript, 3);
}

// Ends the tint's proc and then reloads both palettes, since the proc has been writing mixed
// colours over the background and the sprite bank.
void StopSequenceTint() {
  if (!SequenceTakesTint()) return;
  ProcTerminateAllByScript(kSequenceTintScript);
  LoadSequencePaletteToBg(0);
  LoadSequencePaletteToObj(0);
}

void MixTintPalette16(const uint16_t* source, uint16_t* destination, uint16_t tint, int firstWeight,
                      int secondWeight) {
  for (int i = 0; i < kColorsPerPalette; ++i) {
    uint16_t out = 0;
    for (int shift = 0; shift < 15; shift += 5) {
      const int t = (tint >> shift) & 31;
      const int c = (source[i] >> shift) & 31;
      const int sum = t * firstWeight + c * secondWeight;
      // 512 is the first sum whose sixteenth, 32, no longer fits in five bits. With weights 14 and
      // 8, a tint of 16 over a colour of 10 gives 304 / 16 = 19, while a tint of 31 gives 514 and
      // is held at 31.
      const int channel = sum >= 512 ? 31 : sum / 16;
      out = static_cast<uint16_t>(out | channel << shift);
    }
    destination[i] = out;
  }
}

// --- Timeline calls ----------------------------------------------------------

void EfxCallLiveAlpha(Proc* mainProc, const EfxTimelineRow& row) {
  StartLiveAlpha(EfxRowInstance(mainProc, row), row.args[0], row.args[1], row.args[2]);
}

void EfxCallReblowObj(Proc* mainProc, const EfxTimelineRow& row) {
  StartReblowObj(EfxRowInstance(mainProc, row), row.args[0]);
}

void EfxCallHpBarLive(Proc* mainProc, const EfxTimelineRow& row) {
  if (AnimInstance* healed = EfxRowInstance(mainProc, row)) StartHpBarLive(healed);
}

void EfxCallFixedSound(Proc*, const EfxTimelineRow& row) {
  PlayEfxSound(row.args[0], kBattleSoundVolume, row.args[1], row.args[2]);
}

void EfxCallFlashUnit(Proc* mainProc, const EfxTimelineRow& row) {
  StartFlashUnit(EfxRowInstance(mainProc, row), row.args[0], row.args[1], row.args[2]);
}

void EfxCallStopMusic(Proc*, const EfxTimelineRow&) { StopEfxMusicPlayer(); }

void EfxCallStatusColour(Proc* mainProc, const EfxTimelineRow& row) {
  AnimInstance* target = EfxRowInstance(mainProc, row);
  // Here isMiss does have its own meaning: a strike that missed leaves the target's colour alone.
  if (!target || EfxProcOf(mainProc)->isMiss) return;
  if (GetStatusEfxState(target) == 0) SetStatusEfxState(target, row.args[0]);
}

void EfxCallRestWake(Proc* mainProc, const EfxTimelineRow& row) {
  constexpr int kSleepStatus = 11;
  constexpr uint32_t kAsleepStateBits = 0x442;
  AnimInstance* target = EfxRowInstance(mainProc, row);
  if (!target) return;
  const BattleUnit* unit = BattleAnimUnit(IsAnimOnRight(target));
  if (unit && UnitStatusKind(&unit->unit) == kSleepStatus) {
    SetStatusEfxState(target, 0);
    // The battle unit is only used to find the map's own record by id. The state bits are cleared
    // there, before the refreshes below redraw the map from it.
    if (MapUnit* mapUnit = UnitBySlot(unit->unit.id)) mapUnit->state &= ~kAsleepStateBits;
    RefreshUnitAndFogMaps();
    RefreshUnitSprites();
    MoveUnitEndAll();
  }
  // For a sleeper this repeats the call above with the same result; for any other target it is the
  // only one.
  SetStatusEfxState(target, 0);
}

// --- Starters ----------------------------------------------------------------

void BeginLiveEffect(AnimInstance* anim) { StartEfxMember(kLiveStarter, anim); }
void BeginReliveEffect(AnimInstance* anim) { StartEfxMember(kReliveStarter, anim); }
void BeginRecoverEffect(AnimInstance* anim) { StartEfxMember(kRecoverStarter, anim); }
void BeginReblowEffect(AnimInstance* anim) { StartEfxMember(kReblowStarter, anim); }
void BeginReserveEffect(AnimInstance* anim) { StartEfxMember(kReserveStarters[0], anim); }
void BeginReserveAltEffect(AnimInstance* anim) { StartEfxMember(kReserveStarters[1], anim); }
void BeginRestEffect(AnimInstance* anim) { StartEfxMember(kRestStarter, anim); }
void BeginSilenceEffect(AnimInstance* anim) { StartEfxMember(kSilenceStarter, anim); }
void BeginSleepEffect(AnimInstance* anim) { StartEfxMember(kSleepStarter, anim); }
void BeginHammarneEffect(AnimInstance* anim) { StartEfxMember(kHammarneStarter, anim); }
void BeginBerserkEffect(AnimInstance* anim) { StartEfxMember(kBerserkStarter, anim); }
void BeginMshieldEffect(AnimInstance* anim) { StartEfxMember(kMshieldStarter, anim); }
