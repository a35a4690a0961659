/*
 * Darkens ten background palette banks for a spell and flashes weapon icons white, each through a
 * proc script that runs one routine per frame. The glow's routines darken, hold and brighten in
 * turn; each frame they rebuild the colours from a saved copy, and the end flag moves them out of
 * the hold. The icon routine walks a looping table of levels until its proc is ended. Outside
 * calls reach the running procs through two global pointers, and nearly all of them check first
 * that the pointer still leads to a live proc of the right script.
 */
#include "battleanim/spell_cast_fx.h"

#include <cstring>

#include "battleanim/efx_framework.h"
#include "battleanim/efx_palette.h"
#include "data/weapon_icon_flash_table.h"
#include "engine/core/curves.h"
#include "engine/core/proc.h"
#include "engine/display/icons.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"

Proc* gSpellCastFxProc;
uint16_t gSpellCastPaletteBackup[kSpellCastBanks * 16];

namespace {

constexpr int kSmallEfxTag = 10;

// ---- The cast glow ----

constexpr int kCastTree = 4;
constexpr int kCastStepLength = 4;
constexpr int kCastDarkLevel = 8;

struct SpellCastFx {
  int16_t endFlag;
  int16_t counter;
  int16_t stepLength;
};

SpellCastFx* CastOf(Proc* proc) { return ProcUserArea<SpellCastFx>(proc); }

uint16_t* CastBanks() { return gPaletteBuffer + kSpellCastFirstBank * kColorsPerPalette; }

// Starting from the backup keeps the darkening from piling up frame after frame. It also means
// that anything else written to these banks while the glow runs is overwritten on the next frame.
void RestoreAndDarken(int level) {
  std::memcpy(CastBanks(), gSpellCastPaletteBackup, sizeof gSpellCastPaletteBackup);
  FadePaletteToBlack(gPaletteBuffer, kSpellCastFirstBank, kSpellCastBanks, level);
  RequestPaletteUpload();
}

// True on the call that follows the full level: with a step length of 4 the counter shows 0 to 4,
// so a fade takes five frames, at levels 0, 2, 4, 6, 8 when darkening.
bool CountStep(SpellCastFx* cast) { return ++cast->counter == cast->stepLength + 1; }

void DarkenForSpellCast(Proc* proc) {
  SpellCastFx* cast = CastOf(proc);
  RestoreAndDarken(Interpolate(kCurveLinear, 0, kCastDarkLevel, cast->counter, cast->stepLength));
  if (CountStep(cast)) ProcStopRoutine(proc);
}

void HoldSpellCastDark(Proc* proc) {
  SpellCastFx* cast = CastOf(proc);
  RestoreAndDarken(kCastDarkLevel);
  // The flag is read only here, so an end requested during the darkening waits until full dark has
  // been reached and shown for a frame.
  if (cast->endFlag == 1) {
    // The darkening leaves the counter at 5; the brightening must count from 0 again.
    cast->counter = 0;
    ProcStopRoutine(proc);
  }
}

void UndarkenAfterSpellCast(Proc* proc) {
  SpellCastFx* cast = CastOf(proc);
  RestoreAndDarken(Interpolate(kCurveLinear, kCastDarkLevel, 0, cast->counter, cast->stepLength));
  if (!CountStep(cast)) return;
  // A null pointer tells the next start to take a fresh backup.
  gSpellCastFxProc = nullptr;
  std::memcpy(CastBanks(), gSpellCastPaletteBackup, sizeof gSpellCastPaletteBackup);
  ProcTerminate(proc);
}

constexpr ProcCommand kSpellCastScript[] = {
    ProcCmdName("efxSpellCast"),
    ProcCmdSetTag(kSmallEfxTag),
    ProcCmdSetRoutine(DarkenForSpellCast),
    ProcCmdSetRoutine(HoldSpellCastDark),
    ProcCmdSetRoutine(UndarkenAfterSpellCast),
    ProcCmdEnd(),
};

// The script comparison guards against a stale pointer whose proc now runs another script.
bool IsLive(const Proc* proc, const ProcCommand* script) {
  return proc && ProcIsLive(proc) && proc->scriptStart == script;
}

// ---- The weapon icon ----

constexpr int kIconTree = 3;
constexpr int kLeftIconBank = 29;
constexpr int kRightIconBank = 30;
constexpr int kIconPaletteShown = 0;

struct WeaponIconFlash {
  int16_t timer;       // frames left of the current level
  int16_t frameIndex;  // the next entry of the table
  const WeaponIconFlashFrame* frameTable;
  int16_t level;
  int16_t hold;
  int16_t sides[2];  // left, right
};

Proc* gWeaponIconFlashProc;

WeaponIconFlash* IconOf(Proc* proc) { return ProcUserArea<WeaponIconFlash>(proc); }

// The decrement follows the load, so an entry of 3 frames lasts three calls and the fourth loads
// the next one. Each entry therefore needs a count of at least 1.
void StepIconLevel(WeaponIconFlash* icon) {
  if (icon->timer == 0) {
    if (icon->frameIndex >= kWeaponIconFlashFrameCount) icon->frameIndex = 0;
    const WeaponIconFlashFrame& frame = icon->frameTable[icon->frameIndex++];
    icon->level = frame.level;
    icon->timer = frame.frames;
  }
  --icon->timer;
}

constexpr int IconBank(int side) { return side ? kRightIconBank : kLeftIconBank; }

void StepWeaponIconFlash(Proc* proc) {
  WeaponIconFlash* icon = IconOf(proc);
  // Returning before the step freezes timer and level, so the flash later resumes where it paused.
  if (icon->hold) return;
  ResetIconSlots();
  StepIconLevel(icon);
  for (int side = 0; side < 2; ++side) {
    if (!icon->sides[side]) continue;
    // The plain palette is reloaded each frame so that the fade to white starts from the true
    // colours, not from the last faded ones.
    LoadIconPalette(kIconPaletteShown, IconBank(side));
    FadePaletteToWhite(gPaletteBuffer, IconBank(side), 1, icon->level);
  }
  RequestPaletteUpload();
}

void RestoreWeaponIconPalettes(Proc* proc) {
  WeaponIconFlash* icon = IconOf(proc);
  ResetIconSlots();
  for (int side = 0; side < 2; ++side) {
    if (icon->sides[side]) LoadIconPalette(kIconPaletteShown, IconBank(side));
  }
}

constexpr ProcCommand kWeaponIconScript[] = {
    ProcCmdName("efxWeaponIcon"),
    ProcCmdSetTag(kSmallEfxTag),
    ProcCmdSetOnEnd(RestoreWeaponIconPalettes),
    ProcCmdSetRoutine(StepWeaponIconFlash),
    ProcCmdEnd(),
};

}  // namespace

void StartSpellCastFx() {
  if (GetActiveEfxValue() != 0) return;
  Proc* proc = ProcSpawn(kSpellCastScript, kCastTree);
  *CastOf(proc) = {0, 0, kCastStepLength};
  if (gSpellCastFxProc) {
    // The first start's backup stays: it holds the colours from before
    // any glow darkened them.
    if (IsLive(gSpellCastFxProc, kSpellCastScript)) ProcTerminate(gSpellCastFxProc);
  } else {
    std::memcpy(gSpellCastPaletteBackup, CastBanks(), sizeof gSpellCastPaletteBackup);
  }
  gSpellCastFxProc = proc;
}

// Turns true as soon as the end is requested, even if the glow is still darkening.
bool IsSpellCastFxEnding() {
  return gSpellCastFxProc != nullptr && ProcIsLive(gSpellCastFxProc) &&
         CastOf(gSpellCastFxProc)->endFlag == 1;
}

void EndSpellCastFx() {
  if (IsLive(gSpellCastFxProc, kSpellCastScript)) CastOf(gSpellCastFxProc)->endFlag = 1;
}

void AbortSpellCastFx() {
  if (IsLive(gSpellCastFxProc, kSpellCastScript)) ProcTerminate(gSpellCastFxProc);
  gSpellCastFxProc = nullptr;
}

void StartWeaponIconFlash(int left, int right) {
  Proc* proc = ProcSpawn(kWeaponIconScript, kIconTree);
  WeaponIconFlash* icon = IconOf(proc);
  *icon = {};
  // The zeroed timer and index make the first step load entry 0 at once.
  icon->frameTable = kWeaponIconFlashFrames;
  icon->sides[0] = static_cast<int16_t>(left);
  icon->sides[1] = static_cast<int16_t>(right);
  gWeaponIconFlashProc = proc;
}

void EndWeaponIconFlash() {
  if (IsLive(gWeaponIconFlashProc, kWeaponIconScript)) ProcTerminate(gWeaponIconFlashProc);
  gWeaponIconFlashProc = nullptr;
}

void HoldWeaponIconFlash() {
  if (IsLive(gWeaponIconFlashProc, kWeaponIconScript)) IconOf(gWeaponIconFlashProc)->hold = 1;
}

void ResumeWeaponIconFlash() {
  if (IsLive(gWeaponIconFlashProc, kWeaponIconScript)) IconOf(gWeaponIconFlashProc)->hold = 0;
}

Proc* WeaponIconFlashProc() {
  return IsLive(gWeaponIconFlashProc, kWeaponIconScript) ? gWeaponIconFlashProc : nullptr;
}
