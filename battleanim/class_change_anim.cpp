/*
 * Plays a class-change show from two data tables, one of sounds and one of events, both keyed by
 * frame number. BeginClassChangeAnim spawns a process whose first routine walks the tables once a
 * frame and starts the fades, flashes and layers that do the drawing. The end event stops that
 * routine, and the process then idles with its done flag set until someone ends it. The finishing
 * light needs two helpers running side by side, one shaping an OBJ window from the unit and one
 * redrawing the unit. The level-up fanfare is a separate small process that lowers the music and
 * restores it.
 */
#include "battleanim/class_change_anim.h"

#include <algorithm>

#include "battleanim/anim_instance.h"
#include "battleanim/anim_script.h"
#include "battleanim/battle_anim_data.h"
#include "battleanim/battle_sound.h"
#include "battleanim/effects/raster_effects.h"
#include "battleanim/effects/screen_flashes.h"
#include "battleanim/effects/staff_effects.h"
#include "battleanim/effects/status_quakes.h"
#include "battleanim/efx_display.h"
#include "battleanim/efx_framework.h"
#include "battleanim/efx_layers.h"
#include "battleanim/efx_palette.h"
#include "battleanim/spell_cast_fx.h"
#include "data/class_change_data.h"
#include "engine/core/curves.h"
#include "engine/core/proc.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/sound/music_control.h"
#include "port/core/memory_map.h"

namespace {

constexpr int kClasschgTree = 3;
constexpr int kClasschgFlashTree = 4;

constexpr uint16_t kWindowsZeroAndOne = 0x6000;
constexpr uint16_t kObjWindowOn = 0x8000;
constexpr uint16_t kObjWindowOutside = 0x3E00;  // BG1-BG3, sprites and colour effects outside it
constexpr uint32_t kObjWindowMode = 0x800;      // attribute 0: the sprite shapes the OBJ window
constexpr uint16_t kClasschgPriorityMask = 0x0C00;
constexpr int kClasschgPriorityShift = 10;

// The priority must be 0 to 3, since it lands in bits 10 and 11 and a larger value would spill
// into the palette bits above them. Priority 2, for example, sets 0x0800.
void SetSpritePriority(AnimInstance* anim, int priority) {
  if (!anim) return;
  anim->oamBase =
      static_cast<uint16_t>((anim->oamBase & ~kClasschgPriorityMask) | (priority << kClasschgPriorityShift));
}

void AllScrollsAtRest() {
  for (int bg = 0; bg < kBgCount; ++bg) SetBgScroll(bg, 0, 0);
}

// A missing animation gives 0, so a sound can still be panned without one.
int XOf(const AnimInstance* anim) { return anim ? anim->x : 0; }

// ---- "efxClasschgBGSE00": started at the opening, it ends in its first step ----

constexpr ProcCommand kClasschgBgSe00Script[] = {
    ProcCmdName("efxClasschgBGSE00"),
    ProcCmdYield(),
    ProcCmdEnd(),
};

// ---- "efxWhiteInOutUnit": a side's unit colours towards white ----

struct WhiteInOutUnit {
  AnimInstance* anim;
  int16_t counter;
  int16_t steps;
  int16_t from, to;
};

// Runs steps + 1 times, because the counter goes from 0 up to and including steps. With 12 steps
// from 0 to 16 the sixth step is level 8 and the thirteenth run writes the full 16. The last level
// stays in the palette buffer when the process ends.
void StepWhiteInOutUnit(Proc* proc) {
  WhiteInOutUnit* fade = ProcUserArea<WhiteInOutUnit>(proc);
  const int level = Interpolate(kCurveLinear, fade->from, fade->to, fade->counter, fade->steps);
  const int side = IsAnimOnRight(fade->anim);
  const int bank = kFirstSpritePalette + BattleAnimPaletteBank(side);
  // Starting again from the side's own colours keeps the levels from compounding. Without such a
  // palette the fade works on whatever the buffer already holds.
  if (const uint16_t* own = gBattleAnimCurrentPalette[side]) {
    std::copy(own, own + kColorsPerPalette, gPaletteBuffer + bank * kColorsPerPalette);
  }
  FadePaletteToWhite(gPaletteBuffer, bank, 1, level);
  RequestPaletteUpload();
  if (++fade->counter > fade->steps) ProcTerminate(proc);
}

constexpr ProcCommand kWhiteInOutUnitScript[] = {
    ProcCmdName("efxWhiteInOutUnit"),
    ProcCmdSetRoutine(StepWhiteInOutUnit),
    ProcCmdEnd(),
};

void StartWhiteInOutUnit(AnimInstance* anim, int steps, int from, int to) {
  Proc* proc = ProcTrySpawn(kWhiteInOutUnitScript, kClasschgFlashTree);
  if (!proc) return;
  *ProcUserArea<WhiteInOutUnit>(proc) = {anim, 0, static_cast<int16_t>(steps), static_cast<int16_t>(from),
                                         static_cast<int16_t>(to)};
}

// ---- "efxClasschgFIN": the new class seen through its own OBJ window ----

struct ClasschgFinish {
  AnimInstance* anim;
  int16_t timer;
  int16_t frames;
};

// Fills BG1 with the light pattern that later shows through the unit's window. When the map data
// can't be had, the old map stays in the buffer and is uploaded again.
void LoadFinishBackground() {
  LoadEfxBgPalette(kClasschgFinPalette, kPaletteBytes);
  LoadEfxBgGfx(kSilhouetteBgGfx, 0x2000);
  if (const uint16_t* map = RomData<uint16_t>(kSilhouetteBgMap, kBgMapEntries * 2)) {
    CopyTilemapRect(map, BgMapBuffer(1), 32, 32, kEfxBgPalette, kEfxBgTileBase);
  }
  RequestBgMapUpload(1 << 1);
}

// Scrolls the light for the given number of runs, then undoes on the last one what
// StartClasschgFin set on the unit. The colours of the effect's bank are blacked out before
// blending is restored, and the unit goes back from window shape to ordinary sprite at priority 2.
void StepClasschgFinish(Proc* proc) {
  ClasschgFinish* fin = ProcUserArea<ClasschgFinish>(proc);
  BgOffsetShadow& bg1 = gDisplayRegisterShadow.bgOffset[1];
  bg1.y = static_cast<uint16_t>(bg1.y - 1);
  if (++fin->timer < fin->frames) return;
  std::fill_n(gPaletteBuffer + kEfxBgPalette * kColorsPerPalette, kColorsPerPalette, 0);
  RequestPaletteUpload();
  RestoreEfxBlend();
  if (AnimInstance* anim = fin->anim) {
    anim->oamAttrAdd &= ~kObjWindowMode;
    SetSpritePriority(anim, 2);
  }
  ProcTerminate(proc);
}

constexpr ProcCommand kClasschgFinishScript[] = {
    ProcCmdName("efxClasschgFIN"),
    ProcCmdSetRoutine(StepClasschgFinish),
    ProcCmdEnd(),
};

// Nothing is touched until the process exists, because its last step is what clears the palette
// and turns the unit back into a visible sprite.
void StartClasschgFin(AnimInstance* anim, int frames) {
  Proc* proc = ProcTrySpawn(kClasschgFinishScript, kClasschgTree);
  if (!proc) return;
  *ProcUserArea<ClasschgFinish>(proc) = {anim, 0, static_cast<int16_t>(frames)};
  LoadFinishBackground();
  SetupEfxBlend();
  SetBlendEffect(kBlendAlpha, 14, 8, 0);
  DisplayRegisterShadow& shadow = gDisplayRegisterShadow;
  shadow.displayControl = static_cast<uint16_t>((shadow.displayControl & ~kWindowsZeroAndOne) | kObjWindowOn);
  // The low byte, for the area outside the windows, is kept. The high byte of this register
  // applies inside the OBJ window, so BG1 with its blending is enabled there while BG0, bit 8, is
  // left off.
  shadow.windowOut = static_cast<uint16_t>((shadow.windowOut & 0x00FF) | kObjWindowOutside);
  // BG1 is blended at 14/16 over BG2, BG3, the sprites and the backdrop at 8/16, which lays the
  // light over the unit instead of hiding it.
  SetBlendFirstTargets(0, 1, 0, 0, 0);
  SetBlendSecondTargets(0, 0, 1, 1, 1);
  SetBlendBackdropSecond(1);
  if (anim) {
    // From here the hardware uses the unit's sprites as a mask and no longer draws them; the
    // visible unit comes from StepClasschgClone.
    anim->oamAttrAdd |= kObjWindowMode;
    SetSpritePriority(anim, 1);
  }
}

// ---- "efxClasschgCLONE": the unit drawn once more while it shapes the window ----

struct ClasschgClone {
  AnimInstance* anim;
  int16_t timer;
  int16_t frames;
};

// Draws the unit again each frame while the original serves as the mask. It makes as many runs as
// the finish given the same frame count, and it keeps counting when the unit's state is 0 and
// nothing is drawn.
void StepClasschgClone(Proc* proc) {
  ClasschgClone* clone = ProcUserArea<ClasschgClone>(proc);
  if (AnimInstance* anim = clone->anim; anim && anim->state != 0) {
    // The window bit and priority change on a local copy, so the real instance stays the mask. The
    // copy has to be drawn at once, as it is gone at the end of the block.
    AnimInstance copy = *anim;
    copy.oamAttrAdd &= ~kObjWindowMode;
    SetSpritePriority(&copy, 2);
    DrawAnimSpritesNow(&copy);
  }
  if (++clone->timer >= clone->frames) ProcTerminate(proc);
}

constexpr ProcCommand kClasschgCloneScript[] = {
    ProcCmdName("efxClasschgCLONE"),
    ProcCmdSetRoutine(StepClasschgClone),
    ProcCmdEnd(),
};

bool StartClasschgClone(AnimInstance* anim, int frames) {
  Proc* proc = ProcTrySpawn(kClasschgCloneScript, kClasschgFlashTree);
  if (!proc) return false;
  *ProcUserArea<ClasschgClone>(proc) = {anim, 0, static_cast<int16_t>(frames)};
  return true;
}

// ---- "ekrClasschg" ----

ClassChangeAnimState* ShowOf(Proc* proc) { return ProcUserArea<ClassChangeAnimState>(proc); }

// Starts the new class's background fully transparent, at weights 0 and 16, and lets the alpha
// fade bring it up over 56 frames. Setting the weights before the fade starts avoids a first frame
// at full strength. Resetting the scrolls also takes back the offset of 8 that the flash event
// puts on BG1.
void StartSecondBackground(AnimInstance* old) {
  StartEfxBgLayer(kClasschgBgSecond, GetOpponentAnim(old));
  SetupEfxBlend();
  TurnEfxWindowsOff();
  SetBlendEffect(kBlendAlpha, 0, 16, 0);
  StartEfxAlpha(old, 0, 56, 0, 16, 0);
  AllScrollsAtRest();
}

void RunClassChangeEvent(ClassChangeEvent event, AnimInstance* old, AnimInstance* fresh, Proc* proc) {
  switch (event) {
    case kClassChangeOpen:
      AllScrollsAtRest();
      HoldStatusEfx(old);
      HoldStatusEfx(fresh);
      TurnEfxWindowsOff();
      StartEfxObjLayer(kClasschgObjGain, old);
      ProcTrySpawn(kClasschgBgSe00Script, kClasschgTree);
      break;
    case kClassChangeFirstBg:
      StartEfxBgLayer(kClasschgBgFirst, old);
      SetupEfxBlend();
      break;
    case kClassChangeOldFadeOut: StartEfxAlpha(old, 0, 56, 16, 0, 0); break;
    case kClassChangeOldWhite: StartWhiteInOutUnit(old, 12, 0, 16); break;
    case kClassChangeFlash:
      StartFlashBgWhite(old, 10);
      SetBgScroll(1, 0, 8);
      break;
    case kClassChangeOldDiffusion: StartEfxObjLayer(kClasschgObjDiffusion, old); break;
    // The sides here and in the show-new event are fixed numbers, so the old class has to be side
    // 1's animation and the new one side 0's.
    case kClassChangeHideOld: HideSideAnims(1); break;
    case kClassChangeOldPriority: SetSpritePriority(old, 1); break;
    case kClassChangeDropOnNew: StartEfxObjLayer(kClasschgObjDrop, fresh); break;
    case kClassChangeSecondBg: StartSecondBackground(old); break;
    case kClassChangeShowNew:
      ShowSideAnims(0);
      StartFlashBgWhite(old, 8);
      StartFlashUnit(fresh, 0, 32, 0);
      break;
    case kClassChangeNewPriority:
      SetSpritePriority(fresh, 1);
      // Closes the spell-cast state that BeginClassChangeAnim opened, well ahead of the end of the
      // show.
      EndSpellCastFx();
      StartWhiteIn(fresh, 10, 70);
      break;
    case kClassChangeFinish:
      // Without its clone the unit would vanish inside its own window: no
      // clone, no window.
      if (StartClasschgClone(fresh, kClassChangeFinishFrames))
        StartClasschgFin(fresh, kClassChangeFinishFrames);
      StartEfxAlpha(fresh, 90, 40, 14, 0, 2);
      StartRestRst(fresh, kClassChangeFinishFrames, 10, 256, 1);
      StartRestWin(fresh, kClassChangeFinishFrames, 0);
      PlayEfxSound(kClassChangeFinishSound, kBattleSoundVolume, XOf(fresh), kCurvedPan);
      break;
    case kClassChangeNewDiffusion: StartEfxObjLayer(kClasschgObjDiffusion, fresh); break;
    // Stopping the routine lets the script move on to HoldClassChangeDone. Rows left for the same
    // frame are still run.
    case kClassChangeEnd: ProcStopRoutine(proc); break;
  }
}

// The new class is looked up again each frame as the opponent of the old one. Rows are matched by
// equality, so tables need no sorting, and rows sharing a frame run in table order with sounds
// ahead of events.
void RunClassChangeTimeline(Proc* proc) {
  ClassChangeAnimState* show = ShowOf(proc);
  AnimInstance* old = show->anim;
  AnimInstance* fresh = GetOpponentAnim(old);
  const int c = show->counter;
  for (const ClassChangeSoundRow& row : kClassChangeSounds) {
    if (row.frame == c) PlayEfxSound(row.sound, kBattleSoundVolume, XOf(old), kCurvedPan);
  }
  for (const ClassChangeEventRow& row : kClassChangeEvents) {
    if (row.frame == c) RunClassChangeEvent(row.event, old, fresh, proc);
  }
  show->counter = static_cast<int16_t>(c + 1);
}

// Has no exit of its own: it sets the flag again each frame and so keeps the state readable until
// the process is ended from outside.
void HoldClassChangeDone(Proc* proc) { ShowOf(proc)->done = 1; }

void EndClassChangeStatusColours(Proc*) { EndAllEfxStatusUnits(); }

// The end handler is registered before the timeline, so the status colours are released even if
// the show is ended early.
constexpr ProcCommand kClassChangeScript[] = {
    ProcCmdName("ekrClasschg"),
    ProcCmdSetOnEnd(EndClassChangeStatusColours),
    ProcCmdSetRoutine(RunClassChangeTimeline),
    ProcCmdSetRoutine(HoldClassChangeDone),
    ProcCmdEnd(),
};

// ---- "ekrLvupFan" ----

constexpr int kFanfareSound = 91;
constexpr int kFanfareSoundFrame = 15;
constexpr int kFanfareFrames = 115;
constexpr int kFanfareSoundX = 120;
constexpr int kFanfareVolume = 128;

struct LevelUpFanfare {
  int16_t counter;
};

// The counter starts at 0 and is tested before it grows, so the sound comes on the 16th run and
// the music returns on the 116th.
void StepLevelUpFanfare(Proc* proc) {
  LevelUpFanfare* fanfare = ProcUserArea<LevelUpFanfare>(proc);
  if (fanfare->counter == kFanfareSoundFrame) {
    QueueEfxSound(kFanfareSound, kBattleSoundVolume);
    PlayBattleSoundPanned(kFanfareSound, kFanfareSoundX, kLinearPan);
  }
  if (fanfare->counter == kFanfareFrames) {
    SetMusicPlayersVolume(kFullVolume);
    ProcTerminate(proc);
    return;
  }
  ++fanfare->counter;
}

constexpr ProcCommand kLevelUpFanfareScript[] = {
    ProcCmdName("ekrLvupFan"),
    ProcCmdSetRoutine(StepLevelUpFanfare),
    ProcCmdEnd(),
};

}  // namespace

// The old class's animation must already have its opponent, since the timeline asks for it from
// the first frame.
void BeginClassChangeAnim(AnimInstance* anim) {
  StartSpellCastFx();
  gClassChangeAnimProc = ProcSpawn(kClassChangeScript, kClasschgTree);
  ClassChangeAnimState* show = ShowOf(gClassChangeAnimProc);
  show->done = 0;
  show->counter = 0;
  show->anim = anim;
}

void BeginLevelUpFanfare() {
  // The volume is halved only with the process that brings it back.
  Proc* proc = ProcTrySpawn(kLevelUpFanfareScript, kClasschgTree);
  if (!proc) return;
  ProcUserArea<LevelUpFanfare>(proc)->counter = 0;
  SetMusicPlayersVolume(kFanfareVolume);
}
