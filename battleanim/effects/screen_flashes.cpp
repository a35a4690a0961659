/*
 * Marks a hit by swapping palettes for a few frames, on one side's HP bar or on the unit itself,
 * and starts the full-screen flashes and fades through StartEfxFade. The palette flashes are procs
 * built by StartFlashProc, whose scripts run timed routines and then restore the colours once. One
 * timer runs through the whole flash, and both the delay and the end are counted on it from the
 * start, so a longer delay shortens the time the colours show. The effect-end variant also freezes
 * the unit's script until its flash is over.
 */
#include "battleanim/effects/screen_flashes.h"

#include "battleanim/anim_commands.h"
#include "battleanim/anim_instance.h"
#include "battleanim/battle_anim_data.h"
#include "battleanim/effects/hp_bar_colours.h"
#include "battleanim/efx_display.h"
#include "battleanim/efx_framework.h"
#include "battleanim/efx_layers.h"
#include "data/hit_spark_tables.h"
#include "engine/core/proc.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"

namespace {

constexpr uint8_t kFlashLayerTag = 10;

void LoadRomBank(uint32_t address, int bank) {
  const uint16_t* colours = RomData<uint16_t>(address, kPaletteBytes);
  // Colours that cannot be read leave the bank as it was. The flag is shared by all calls, so one
  // warning is logged however many addresses fail.
  if (!colours) {
    static bool logged;
    if (!logged) LogWarning("battle flashes: colours at 0x%08X are not in the ROM; not shown", address);
    logged = true;
    return;
  }
  LoadPaletteData(colours, bank * kPaletteBytes, kPaletteBytes);
}

// The flashes keep the struck anim in `anim`, the delay in `timer2`, the
// frame they end at in `timer3` and the unit flash's value in `isMiss`.

// --- efxFlashHPBar -------------------------------------------------------------

void FlashHpBarDelay(Proc* proc) {
  EffectProc* flash = EfxProcOf(proc);
  // Delay 5 and end 11 give 5 waiting steps and then, as the timer runs on, 6 flash steps, 6 to
  // 11.
  if (++flash->timer >= flash->timer2) ProcStopRoutine(proc);
}

void FlashHpBarShow(Proc* proc) {
  EffectProc* flash = EfxProcOf(proc);
  const int side = IsAnimOnRight(flash->anim);
  LoadRomBank(HpBarFlashColours(side), HpBarPaletteBank(side));
  // Tested after the load, so the flash shows for one step even when the end is not past the
  // delay.
  if (++flash->timer >= flash->timer3) ProcStopRoutine(proc);
}

void FlashHpBarRestore(Proc* proc) {
  const int side = IsAnimOnRight(EfxProcOf(proc)->anim);
  LoadRomBank(HpBarRestColours(side), HpBarPaletteBank(side));
}

// --- efxFlashUnit ----------------------------------------------------------------

int UnitPaletteBank(const AnimInstance* anim) {
  return kFirstSpritePalette + BattleAnimPaletteBank(IsAnimOnRight(anim));
}

// Runs the flash; true in the frame it is over.
bool FlashUnitStep(Proc* proc) {
  EffectProc* flash = EfxProcOf(proc);
  ++flash->timer;
  // Delay 3 and end 8 show the flash on steps 3 to 8. An end below the delay finishes the flash
  // before its colours are loaded.
  if (flash->timer >= flash->timer2) {
    LoadRomBank(kSequenceFlashPalette, UnitPaletteBank(flash->anim));
    LoadSequenceFlashPalette(flash->anim);
    RequestPaletteUpload();
  }
  if (flash->timer < flash->timer3) return false;
  ProcStopRoutine(proc);
  return true;
}

void FlashUnitShow(Proc* proc) { FlashUnitStep(proc); }

void FlashUnitRestore(Proc* proc) {
  AnimInstance* anim = EfxProcOf(proc)->anim;
  // A side with no current palette has nothing to reload; the background is restored either way.
  if (const uint16_t* own = gBattleAnimCurrentPalette[IsAnimOnRight(anim)]) {
    LoadPaletteData(own, UnitPaletteBank(anim) * kPaletteBytes, kPaletteBytes);
  }
  RestoreSequenceBgPalette(anim);
  RequestPaletteUpload();
}

// The unit's script runs again once the flash is over.
void FlashUnitEffectEndShow(Proc* proc) {
  if (!FlashUnitStep(proc)) return;
  AnimInstance* anim = EfxProcOf(proc)->anim;
  anim->roundState |= kRoundStateActionDone;
  // The last flash step lets the unit go: the freeze and the timer value set by
  // StartFlashUnitEffectEnd are both undone here.
  anim->state &= ~kAnimStateFrozen;
  anim->timer = 0;
}

void FlashUnitEffectEndRestore(Proc* proc) {
  FlashUnitRestore(proc);
  EfxProcOf(proc)->anim->roundState |= kRoundStateActionDone;
}

}  // namespace

const ProcCommand kEfxFlashHpBarScript[] = {
    ProcCmdName("efxFlashHPBar"),      ProcCmdSetTag(kFlashLayerTag),  ProcCmdSetRoutine(FlashHpBarDelay),
    ProcCmdSetRoutine(FlashHpBarShow), ProcCmdCall(FlashHpBarRestore), ProcCmdEnd(),
};

const ProcCommand kEfxFlashUnitScript[] = {
    ProcCmdName("efxFlashUnit"),
    ProcCmdSetTag(kFlashLayerTag),
    ProcCmdSetRoutine(FlashUnitShow),
    ProcCmdCall(FlashUnitRestore),
    ProcCmdEnd(),
};

const ProcCommand kEfxFlashUnitEffectEndScript[] = {
    ProcCmdName("efxFlashUnitEffectEnd"),
    ProcCmdSetTag(kFlashLayerTag),
    ProcCmdSetRoutine(FlashUnitEffectEndShow),
    ProcCmdCall(FlashUnitEffectEndRestore),
    ProcCmdEnd(),
};

namespace {

constexpr int kLateTree = 4;  // after the animations of the frame

Proc* StartFlashProc(const ProcCommand* script, AnimInstance* anim, int delay, int frames, int value) {
  Proc* proc = ProcTrySpawn(script, kLateTree);
  // The spawn can fail, and null then tells the caller that no flash will run.
  if (!proc) return nullptr;
  EffectProc* flash = EfxProcOf(proc);
  *flash = {};
  flash->isMiss = static_cast<uint8_t>(value);
  flash->timer2 = static_cast<int16_t>(delay);
  flash->timer3 = static_cast<int16_t>(frames);
  flash->anim = anim;
  return proc;
}

}  // namespace

// The flashes pass 0 where the fades below pass their fade length.
void StartFlashBgWhite(AnimInstance* anim, int frames) { StartEfxFade(kFlashBgWhiteLayer, anim, frames, 0); }
void StartFlashBgRed(AnimInstance* anim, int frames) { StartEfxFade(kFlashBgRedLayer, anim, frames, 0); }
void StartFlashBgBlack(AnimInstance* anim, int frames) { StartEfxFade(kFlashBgBlackLayer, anim, frames, 0); }
void StartFlashBg(AnimInstance* anim, int frames) { StartEfxFade(kFlashBgLayer, anim, frames, 0); }

void StartWhiteOut(AnimInstance* anim, int hold, int fade) { StartEfxFade(kWhiteOutLayer, anim, hold, fade); }
void StartWhiteIn(AnimInstance* anim, int hold, int fade) { StartEfxFade(kWhiteInLayer, anim, hold, fade); }
void StartBlackOut(AnimInstance* anim, int hold, int fade) { StartEfxFade(kBlackOutLayer, anim, hold, fade); }
void StartBlackIn(AnimInstance* anim, int hold, int fade) { StartEfxFade(kBlackInLayer, anim, hold, fade); }

// FlashHpBarDelay would spend a step even on a delay of 0, so in that case its routine is stopped
// at once.
void StartEfxFlashHPBar(AnimInstance* anim, int delay, int frames) {
  Proc* proc = StartFlashProc(kEfxFlashHpBarScript, anim, delay, frames, 0);
  // Without a delay the flash shows in the first frame.
  if (proc && delay == 0) ProcStopRoutine(proc);
}

void StartFlashUnit(AnimInstance* anim, int delay, int frames, int value) {
  StartFlashProc(kEfxFlashUnitScript, anim, delay, frames, value);
}

void StartFlashUnitEffectEnd(AnimInstance* anim, int delay, int frames, int value) {
  anim->roundState |= kRoundStateActionStarted;
  // The unit waits for the flash to let it go; without one it goes on.
  if (!StartFlashProc(kEfxFlashUnitEffectEndScript, anim, delay, frames, value)) {
    // Marked done at once, since no proc will come to do it.
    anim->roundState |= kRoundStateActionDone;
    return;
  }
  // Of the code here only FlashUnitEffectEndShow lifts this, so a change that ends the proc
  // earlier must also unfreeze the unit.
  anim->state |= kAnimStateFrozen;
  anim->timer = 2;
}
