/*
 * Turns the signals raised by the four battle instances into changes of script position, round
 * state and draw order, and starts the effects the commands ask for. For an instance with a
 * signal, ExecuteAnimCommands runs the queued commands, then a changed sheet load, then round
 * stepping; a mode change cuts that short. A waiting command leaves pc in place until roundState
 * holds the bits it needs, which hits and finished effects set. Immediate and delayed sheet loads
 * share gLoadedAnimSheet, so a side's sheet is not loaded twice. The spell quake runs as a process
 * steered by the spell command stage.
 */
#include "battleanim/anim_commands.h"

#include <algorithm>
#include <array>

#include "battleanim/anim_instance.h"
#include "battleanim/anim_script.h"
#include "battleanim/battle_anim_data.h"
#include "battleanim/battle_anim_setup.h"
#include "battleanim/battle_scene.h"
#include "battleanim/battle_sound.h"
#include "battleanim/effects/hit_reactions.h"
#include "battleanim/effects/hit_sparks.h"
#include "battleanim/effects/skill_banners.h"
#include "battleanim/effects/spell_effects.h"
#include "battleanim/effects/status_quakes.h"
#include "battleanim/effects/weapon_skill_efx.h"
#include "battleanim/efx_framework.h"
#include "battleanim/round_table.h"
#include "data/battle_anim_modes.h"
#include "engine/core/proc.h"
#include "engine/display/shadows.h"
#include "engine/display/vram_queue.h"
#include "port/core/firmware.h"
#include "port/core/lifecycle.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "port/core/video_writes.h"

namespace {

// Console address of the sheet last recorded for each side, 0 for none. The comparison is by
// address and not by pixels, so code that overwrites a side's tiles by another route has to call
// ForgetLoadedAnimSheets, or the next equal address is skipped.
uint32_t gLoadedAnimSheet[kBattleSides];

constexpr int kAnimSheetBytes = 0x2000;
constexpr uint16_t kSheetTileMask = 0x3FF;
constexpr uint16_t kOamPriorityFront = 0x0400;
constexpr int kFrontPriority = 140;
constexpr int kBehindPriority = 20;
constexpr int kNormalPriority = 100;

constexpr int kLastAnimCommand = 123;
constexpr int kSpellStageQuake = 1;
constexpr int kSpellStageCast = 2;
constexpr int kSpellStageStrong = 3;

// Script words: the command kind in the top byte's low six bits.
constexpr uint32_t kWordKindFrameWithSheet = 6;
constexpr uint32_t kWordKindEnd = 0;
constexpr uint32_t kWordKindCommand = 5;
constexpr int kFrameWithSheetWords = 3;
// Words a standby section is searched for its first frame, at most.
constexpr int kStandbySearchWords = kBattleScriptBufferBytes / 4;

constexpr int kEfxTree = 3;
constexpr int kQuakeTree = 1;

enum class ExecGuard { kSheetTooLarge, kSheetOutsideVram, kProcessPool, kCount };
bool gExecGuardLogged[static_cast<int>(ExecGuard::kCount)];

// True once per guard until the program ends, so that a condition met frame after frame gives one
// log line.
bool FirstTime(ExecGuard guard) {
  bool& logged = gExecGuardLogged[static_cast<int>(guard)];
  if (logged) return false;
  logged = true;
  return true;
}

uint32_t LoadWord(const void* at) { return ReadUnaligned32(static_cast<const uint8_t*>(at)); }

uint32_t WordKind(uint32_t word) { return (word >> 24) & 0x3F; }

bool IsMainLayer(const AnimInstance* anim) { return !IsAnimSecondLayer(anim); }
int SideOf(const AnimInstance* anim) { return IsAnimOnRight(anim); }
AnimInstance* SideMain(int side) { return gBattleAnimSlots[2 * side]; }
AnimInstance* SideSecond(int side) { return gBattleAnimSlots[2 * side + 1]; }

// Moves a blocking command word's instance past it.
void Advance(AnimInstance* anim) { ++anim->pc; }

void ClearBits(AnimInstance* anim, uint16_t bits) {
  anim->roundState = static_cast<uint16_t>(anim->roundState & ~bits);
}
void SetBits(AnimInstance* anim, uint16_t bits) {
  anim->roundState = static_cast<uint16_t>(anim->roundState | bits);
}
bool HasBits(const AnimInstance* anim, uint16_t bits) { return (anim->roundState & bits) == bits; }

// The action of a waiting command: started once; the executor moves on
// once it reports done.
void FinishWhenDone(AnimInstance* anim, uint16_t doneBits) {
  // Both action bits go down together with the step past the word. If the started bit stayed up,
  // the next waiting command would take its own effect for already started and wait for a
  // completion that nobody reports.
  if (!HasBits(anim, doneBits)) return;
  ClearBits(anim, kActionStartedAndDone);
  Advance(anim);
}

uint16_t CurrentFlags(const AnimInstance* anim) {
  // Round descriptors alternate left and right, and an instance's round is raised on entry, so the
  // entry being played is one pair back. Right side in round 1: 1 + 2 * 1 - 2 = index 1; left side
  // in round 2: 0 + 4 - 2 = index 2.
  return GetRoundDescFlags(SideOf(anim) + 2 * anim->round - 2);
}

// The opponent's part in the strike now playing.
bool OpponentMisses(const AnimInstance* anim) { return IsMissRoundKind(GetRoundKindOpponentPrev(anim)); }

// Sets both halves of the mark: the landed bit releases a waiting command 2 or 24, the done bit
// lets command 1 finish.
void MarkHit(AnimInstance* target) { SetBits(target, kRoundStateHitMark); }

// Clamped because the result indexes the standby mode and position tables directly.
int DistanceRow() { return std::clamp(BattleAnimDistanceMode(), 0, kBattleDistanceModes - 1); }

int StandbyMode() { return kStandbyModeTable[DistanceRow()]; }

int SideBaseX(int side) {
  const BattleAnimPosition& at = kBattleAnimPositions[DistanceRow()];
  return side ? at.rightX : at.leftX - at.leftShift;
}

// The main layer's script section of the side's standby mode; null when the
// side's table names an offset its unpacked script does not reach.
const uint32_t* StandbySectionScript(int side) {
  const uint32_t* table = gBattleAnimSectionTable[side];
  const int section = kAnimModeTable[StandbyMode()].mainSection;
  if (!table || AnimReadableBytes(table + section) < 4) return nullptr;
  const uint32_t offset = LoadWord(table + section);
  // The offset is in bytes from the start of the side's unpacked script and has to be word
  // aligned, since the result is read as 32-bit words.
  if (offset % 4 != 0 || offset >= gBattleAnimScriptBytes[side]) return nullptr;
  return reinterpret_cast<const uint32_t*>(BattleScriptBuffer(side) + offset);
}

// Both instances of the side.
template <typename Action>
void ForSide(int side, Action action) {
  for (AnimInstance* anim : {SideMain(side), SideSecond(side)}) {
    if (anim) action(anim);
  }
}

// Tests the full 8 KB block and not the sheet's own size, because the copy moves the whole block.
// A block ending exactly at the end of video memory still fits.
bool SheetFitsVram(uint32_t destination) { return destination + kAnimSheetBytes <= kVramBase + kVramSize; }

// The first frame with a sheet of the main layer's standby section: its
// sheet and sprite list, shown at once.
void ShowStandbyFirstFrame(AnimInstance* main) {
  const uint32_t* word = StandbySectionScript(SideOf(main));
  for (int n = 0; word && n < kStandbySearchWords && AnimReadableBytes(word) >= 4; ++n, ++word) {
    const uint32_t value = LoadWord(word);
    // The search goes word by word and compares the whole top byte, so the first word with that
    // byte wins. If none is found, the instance keeps its sheet and sprite list.
    if ((value >> 24) != (kAnimWordFrameWithSheet >> 24)) continue;
    if (AnimReadableBytes(word) < kFrameWithSheetWords * 4) return;
    main->sheet = LoadWord(word + 1);
    // A frame with a sheet is three words: the command, the sheet address, and a sprite list
    // offset counted from spriteBase.
    main->spriteList = ConsoleAddress<const uint8_t>(main->spriteBase + LoadWord(word + 2));
    return;
  }
}

void CommandModeChange(AnimInstance* anim) {
  // The mode is copied first because SetAnimMode runs on both layers below while the branches
  // still depend on the old value.
  const int mode = anim->mode;
  const int side = SideOf(anim);
  // Read before the round counter is raised below; afterwards the counter already stands on the
  // following entry.
  const uint16_t kind = GetRoundKind(anim);
  if (mode <= 3 || mode == 9) {
    if (kind == kRoundNone) {
      ForSide(side, [](AnimInstance* each) { SetAnimMode(each, StandbyMode()); });
    } else {
      ForSide(side, [kind](AnimInstance* each) {
        ++each->round;
        SetAnimMode(each, kind);
        SetBits(each, kRoundStateInRound);
      });
      if (AnimInstance* main = SideMain(side)) {
        ShowStandbyFirstFrame(main);
        if (!(main->roundState & kRoundStateOwnSheets) && main->sheet != gLoadedAnimSheet[side]) {
          // Recorded before the delayed load has run, so that LoadChangedSheet does not load the
          // same sheet again in the meantime.
          gLoadedAnimSheet[side] = main->sheet;
          StartEkrChienChr(main);
        }
      }
      if (AnimInstance* second = SideSecond(side)) {
        // The first frame shown above belongs to the main layer, so the second layer draws an
        // empty list until its own script supplies sprites.
        second->spriteList = ConsoleAddress<const uint8_t>(second->spriteBase + kAnimEmptySpriteOffset);
      }
    }
  } else if (mode == 4 || mode == 5) {
    ForSide(side, [](AnimInstance* each) { SetAnimMode(each, StandbyMode()); });
  } else if (kind != kRoundNone) {
    // Kept: a standby side whose next entry is the end marker stays in its
    // standby mode.
    ForSide(side, [kind](AnimInstance* each) { SetAnimMode(each, kind); });
  }
  // Called whatever branch was taken; instances outside modes 6 to 8 are left as they are by the
  // function itself.
  ForSide(side, SkipToStandbyFrame);
}

void CommandWaitStrike(AnimInstance* anim) {
  // During setup phase 1 there is no strike to wait for, so the script goes back to its loop start
  // instead of passing the wait.
  if (gBattleSetupPhase == 1) {
    anim->pc = anim->loopStart;
    return;
  }
  if (!(anim->roundState & kRoundStateInRound)) {
    Advance(anim);
    return;
  }
  // Two conditions hold the script here: the strike has to be marked done, and the HP bars have to
  // stop moving. Leaving earlier would let the next round begin while a bar still runs.
  if (!(anim->roundState & kRoundStateStrikeDone) || !AreHpBarEffectsIdle()) return;
  ClearBits(anim, kRoundStateStrikeLanded | kRoundStateInRound | kRoundStateStrikeDone);
  Advance(anim);
  // Stage 0 is what ends a running spell quake, so the shaking stops when the strike is over.
  if (GetSpellCommandStage() != 0) SetSpellCommandStage(0);
}

void CommandSpecialWeapon(AnimInstance* anim) {
  // This sweep covers both sides and is repeated on each execution while the command waits, not
  // just when the effect starts.
  for (AnimInstance* each : gBattleAnimSlots) {
    if (each && (GetStatusEfxState(each) & 0xC)) SetStatusEfxState(each, 0);
  }
  if (!(anim->roundState & kRoundStateActionStarted)) {
    SetBits(anim, kRoundStateActionStarted);
    if (IsMainLayer(anim)) StartSpecialWeaponEffect(anim);
  }
  // Both layers wait on their own roundState, though only the main layer starts the effect.
  FinishWhenDone(anim, kRoundStateActionDone);
}

// Commands 4 and 5: the strike lands in the frame it is seen.
void LandStrike(AnimInstance* anim) {
  Advance(anim);
  // The mask 0xFF96 clears bits 0x01, 0x08, 0x20 and 0x40; the hit mark then puts 0x01 and 0x08
  // back. The net result is that leftover action bits are dropped while the round bits stay:
  // 0x8067 becomes 0x8006, then 0x800F.
  anim->roundState = static_cast<uint16_t>((anim->roundState & 0xFF96) | kRoundStateHitMark);
}

void CommandStrikeArrives(AnimInstance* anim) {
  LandStrike(anim);
  AnimInstance* opponent = GetOpponentAnim(anim);
  // Only a miss is settled here. When the strike connects, the opponent is marked by the hit
  // commands, 8 to 12 or 26, which also choose the effect.
  if (!opponent || !OpponentMisses(anim)) return;
  MarkHit(opponent);
  if (IsMainLayer(anim)) StartHitOnAnim(opponent, 1);
}

void CommandSpellStarts(AnimInstance* anim) {
  LandStrike(anim);
  if (IsMainLayer(anim)) StartSpellEffect(anim);
  // A nonzero stage means a quake is already running; stage 2 makes its next step change to the
  // strong table. Without a quake the stage has to remain 0.
  if (GetSpellCommandStage() != 0) SetSpellCommandStage(kSpellStageCast);
}

void CommandNextRound(AnimInstance* anim) {
  AnimInstance* opponent = GetOpponentAnim(anim);
  if (!opponent) return;
  // The index is the opponent's side plus twice its round, that is, its upcoming entry. For a left
  // instance facing a right opponent in round 1 it is 2 * 1 + 1 - 0 = 3. With no entry there, no
  // round is requested.
  if (GetRoundDescKind(2 * opponent->round + 1 - SideOf(anim)) != kRoundNone) {
    // Marks just the opponent's main instance; StepRounds carries the round over to both layers.
    SetBits(opponent, kRoundStateNextRound);
  }
}

void CommandSkillBanner(AnimInstance* anim) {
  const uint16_t flags = CurrentFlags(anim);
  const bool first = !(anim->roundState & kRoundStateActionStarted);
  if (flags & kRoundSureHit) {
    if (first) {
      SetBits(anim, kRoundStateActionStarted);
      if (IsMainLayer(anim)) BeginSkillType01Banner(anim);
    }
  } else if (flags & kRoundShielded) {
    if (first && IsMainLayer(anim)) BeginSkillCommonBanner(anim, 1);
  } else if (flags & kRoundPierce) {
    if (first && IsMainLayer(anim)) {
      BeginSkillType01Banner(anim);
      ForSide(1, [](AnimInstance* each) {
        each->roundState &= kRoundStateActionStarted;
        each->state = static_cast<uint16_t>(each->state & ~kAnimStateFrozen);
      });
    }
  }
  FinishWhenDone(anim, kActionStartedAndDone);
}

void CommandCriticalHit(AnimInstance* anim) {
  // Both layers may run this command, so the second one is turned away to keep one blow from being
  // applied twice.
  if (!IsMainLayer(anim)) return;
  AnimInstance* opponent = GetOpponentAnim(anim);
  if (!opponent) return;
  const bool misses = OpponentMisses(anim);
  // The critical effect needs a strike that connects and changes HP; a lethal one gets the chill
  // effect instead. The hit reaction below is started in either case and is told whether the
  // strike missed.
  if (!misses && GetRoundHpOutcome(opponent) != kHpUnchanged) {
    if (CurrentFlags(anim) & kRoundLethal) {
      StartChillEffect(opponent);
    } else {
      StartCriticalHitEffect(opponent);
    }
  }
  MarkHit(opponent);
  StartHitOnAnim(opponent, misses);
}

void CommandNormalHit(AnimInstance* anim) {
  if (!IsMainLayer(anim)) return;
  AnimInstance* opponent = GetOpponentAnim(anim);
  if (!opponent) return;
  MarkHit(opponent);
  StartHitOnAnim(opponent, OpponentMisses(anim));
  // The hit mark and reaction are already under way here; a strike that leaves HP unchanged just
  // gets no further effect.
  if (GetRoundHpOutcome(opponent) == kHpUnchanged) return;
  if (CurrentFlags(anim) & kRoundLethal) {
    StartChillEffect(opponent);
  } else {
    StartNormalHitEffect(anim);
  }
}

// The first execution of a waiting command only starts its action; the
// completion it waits for is looked at from the next execution on, so a
// flag left up from before cannot release it in the frame it starts.
bool StartsAction(AnimInstance* anim) {
  if (anim->roundState & kRoundStateActionStarted) return false;
  SetBits(anim, kRoundStateActionStarted);
  return true;
}

void CommandWaitEffect(AnimInstance* anim) {
  if (StartsAction(anim)) return;
  if (gEfxFlags.efxCommandRelease != 1) return;
  // The release is used up by the instance that sees it, so a later command 19 has to wait for a
  // new one.
  gEfxFlags.efxCommandRelease = 0;
  ClearBits(anim, kRoundStateActionStarted);
  Advance(anim);
}

void CommandStepForward(AnimInstance* anim) {
  // Held until a hit mark arrives, then the landed bit is consumed so that the next such wait
  // needs its own strike.
  if (!(anim->roundState & kRoundStateStrikeLanded)) return;
  ClearBits(anim, kRoundStateStrikeLanded);
  Advance(anim);
  // The old priority field has to be cleared before the new value is put in, otherwise the two
  // would be merged bit by bit. The tile number in the low bits is unchanged.
  anim->oamBase = static_cast<uint16_t>((anim->oamBase & ~kAnimOamPriorityMask) | kOamPriorityFront);
  anim->priority = kFrontPriority;
  // Changing the priority field alone does not move the instance, since drawing order comes from
  // the linked list.
  ResortAnimList();
}

void CommandChill(AnimInstance* anim, int variant) {
  // A round that is not lethal has no chill effect to wait for, so the script passes the command
  // at once.
  if (!(CurrentFlags(anim) & kRoundLethal)) {
    Advance(anim);
    return;
  }
  if (StartsAction(anim)) {
    if (IsMainLayer(anim)) StartChillAnime(anim, variant);
    return;
  }
  FinishWhenDone(anim, kRoundStateActionDone);
}

// Commands whose effect runs once and is waited for through bit 6.
void CommandWaitedEffect(AnimInstance* anim, void (*start)(AnimInstance*)) {
  if (StartsAction(anim)) {
    if (IsMainLayer(anim)) start(anim);
    return;
  }
  FinishWhenDone(anim, kRoundStateActionDone);
}

void CommandSpellQuake(AnimInstance* anim) {
  if (!(anim->roundState & kRoundStateActionStarted)) {
    SetBits(anim, kRoundStateActionStarted);
    if (IsMainLayer(anim)) {
      // The stage has to be nonzero before the quake process takes its first step, because a step
      // that finds stage 0 ends the quake.
      SetSpellCommandStage(kSpellStageQuake);
      NoAnimCommand(anim);
      StartSpdQuake(anim);
    }
  }
  FinishWhenDone(anim, kActionStartedAndDone);
}

void SetDrawPriority(AnimInstance* anim, int priority) {
  if (!IsMainLayer(anim)) return;
  anim->priority = static_cast<uint16_t>(priority);
  ResortAnimList();
}

template <void (*Start)(AnimInstance*)>
void MainLayerOnly(AnimInstance* anim) {
  if (IsMainLayer(anim)) Start(anim);
}

template <void (*Start)(AnimInstance*, int), int Variant>
void MainLayerVariant(AnimInstance* anim) {
  if (IsMainLayer(anim)) Start(anim, Variant);
}

// Runs one command. Codes with a bare return do nothing, and codes without a case go to the sound
// dispatcher, so a new visual command needs its own case here to stay away from it.
void RunCommand(AnimInstance* anim, int code) {
  switch (code) {
    case 1: return CommandWaitStrike(anim);
    case 2:
      // The wait for a strike to land: while the bit is down nothing changes, and pc stays on the
      // command.
      if (anim->roundState & kRoundStateStrikeLanded) {
        ClearBits(anim, kRoundStateStrikeLanded);
        Advance(anim);
      }
      return;
    case 3: return CommandSpecialWeapon(anim);
    case 4: return CommandStrikeArrives(anim);
    case 5: return CommandSpellStarts(anim);
    case 6: return CommandNextRound(anim);
    case 7: return CommandSkillBanner(anim);
    case 8:
    case 9:
    case 10:
    case 11:
    case 12: return CommandCriticalHit(anim);
    case 19: return CommandWaitEffect(anim);
    case 20:
      if (IsMainLayer(anim)) StartEfxQuake(3);
      return;
    case 21:
      if (IsMainLayer(anim)) StartEfxQuake(0);
      return;
    case 24: return CommandStepForward(anim);
    case 26: return CommandNormalHit(anim);
    case 38: return MainLayerVariant<StartYushaSpinShield, 0>(anim);
    case 39: return MainLayerVariant<StartYushaSpinShield, 1>(anim);
    case 44: return MainLayerOnly<StartHurtmutEffect>(anim);
    case 45: return CommandChill(anim, 0);
    case 46: return MainLayerVariant<StartMagfcastEffect, 0>(anim);
    case 47: return MainLayerVariant<StartMagfcastEffect, 1>(anim);
    case 48: return MainLayerVariant<StartSunakemuriEffect, 0>(anim);
    case 49: return MainLayerVariant<StartSunakemuriEffect, 1>(anim);
    case 50: return MainLayerVariant<StartSunakemuriEffect, 2>(anim);
    case 57: return CommandWaitedEffect(anim, StartKingPikaEffect);
    case 61: return CommandSpellQuake(anim);
    case 71: return StartMantBatabata(anim);
    case 78: return StartLokmsunaEffect(anim);
    case 81: return CommandWaitedEffect(anim, StartFlashFxEffect);
    case 82: return CommandChill(anim, 1);
    case 113: return SetDrawPriority(anim, kBehindPriority);
    case 114: return SetDrawPriority(anim, kNormalPriority);
    case 14:
    case 15:
    case 16:
    case 17:
    case 18:
    case 22:
    case 23:
    case 59:
    case 80:
    case 83:
    case 84:
    case 85:
    case 105: return;
    default: DispatchAnimSoundCommand(anim, code);
  }
}

constexpr int kModeChangeCommand = 13;

// A command starts at most a handful of processes (a blow: quake, spark,
// flash, bar, word). A script that piles effects up faster than they end
// would fill the pool; its commands are skipped while this few are free.
constexpr int kAnimCommandProcessReserve = 8;

bool ProcessPoolNearlyFull() {
  if (ProcFreeCount() >= kAnimCommandProcessReserve) return false;
  if (FirstTime(ExecGuard::kProcessPool)) {
    LogWarning("animation commands skipped: the process pool is nearly full (further cases are not logged)");
  }
  return true;
}

// Step 1. False when a mode change ended the step for this instance.
bool RunQueuedCommands(AnimInstance* anim) {
  // The count is the script's, but guard it as the queue's size.
  int count = std::min<int>(anim->commandCount, kAnimCommandQueueBytes);
  while (count > 0) {
    // The queue is emptied from the end, newest byte first: with three queued, the order is index
    // 2, 1, 0.
    const int code = anim->commands[--count];
    anim->commandCount = static_cast<uint8_t>(count);
    if (code == 0 || code > kLastAnimCommand) continue;
    if (code == kModeChangeCommand) {
      // Modes above 9 have no transition, so the command is dropped and the rest of the queue
      // still runs.
      if (anim->mode > 9) continue;
      CommandModeChange(anim);
      // Commands queued earlier belong to the script that was just replaced, so what remains of
      // the queue is thrown away.
      anim->commandCount = 0;
      anim->control &= kAnimControlKeptAfterCommands;
      return false;
    }
    // Tested again for each command, because the one before may have started processes. Mode
    // changes are handled above and are therefore not held back by a full pool.
    if (ProcessPoolNearlyFull()) continue;
    RunCommand(anim, code);
  }
  anim->commandCount = 0;
  // Clears the command signal but keeps the sheet signal, which the next step still has to read.
  anim->control &= kAnimControlKeptAfterCommands;
  return true;
}

// Step 2.
void LoadChangedSheet(AnimInstance* anim) {
  const int side = SideOf(anim);
  // A second layer and an instance with its own sheets load nothing here, yet their sheet signal
  // is cleared below all the same.
  if (IsMainLayer(anim) && !(anim->roundState & kRoundStateOwnSheets) &&
      anim->sheet != gLoadedAnimSheet[side]) {
    LoadAnimSheetNow(anim);
    gLoadedAnimSheet[side] = anim->sheet;
  }
  anim->control &= kAnimControlKeptAfterSheet;
}

// Moves both layers of a side into a round together, so their counters stay equal. `keep` names
// the roundState bits that survive; the in-round bit is set afterwards whatever it says.
void EnterRound(int side, uint16_t kind, uint16_t keep) {
  ForSide(side, [kind, keep](AnimInstance* each) {
    SetAnimMode(each, kind);
    each->roundState = static_cast<uint16_t>((each->roundState & keep) | kRoundStateInRound);
    ++each->round;
    SkipToStandbyFrame(each);
  });
}

// Step 3.
void StepRounds(AnimInstance* anim) {
  const int side = SideOf(anim);
  if (anim->roundState & kRoundStateNextRound) {
    const uint16_t kind = GetRoundKind(anim);
    if (kind == kRoundNone) {
      // There is no entry to play, so the request is withdrawn from both layers and the side stays
      // in its current mode.
      ForSide(side, [](AnimInstance* each) { ClearBits(each, kRoundStateNextRound); });
    } else {
      EnterRound(side, kind, static_cast<uint16_t>(~(kRoundStateNextRound | kRoundStateInRound)));
    }
  } else if (anim->roundState & kRoundStateFirstRound) {
    const uint16_t kind = GetRoundKind(anim);
    // 0x7FFB drops the first-round bit 0x8000 and the in-round bit 0x0004, which EnterRound sets
    // again. Clearing the first-round bit keeps this branch from being taken a second time.
    if (kind != kRoundNone) EnterRound(side, kind, 0x7FFB);
  } else if (IsMainLayer(anim) && GetRoundDescKind(side + 2 * anim->round) == kRoundNone) {
    // Reached when no round is pending and the side's next descriptor is empty, so the side has
    // finished its part.
    gSideRoundsDone[side] = 1;
  }
}

constexpr int8_t kQuakeRestart = 0x7F;  // the table's end pair {0x7FFF, 0}, narrowed
// Each pair moves the scene by (d, d): d for the small table, 3 d for the
// strong one.
constexpr int8_t kSpdQuakeSteps[] = {1, 0, 0, 0, -1, 0, 0, 1, 0, 0, -1, 0, 1, 0, -1, 0, 1, -1};
constexpr int kSpdQuakePairs = static_cast<int>(std::size(kSpdQuakeSteps));
static_assert(kSpdQuakePairs == 18);

struct SpdQuakeTable {
  int8_t pairs[kSpdQuakePairs + 1][2];
};

constexpr SpdQuakeTable MakeSpdQuakeTable(int scale) {
  SpdQuakeTable table{};
  for (int i = 0; i < kSpdQuakePairs; ++i) {
    table.pairs[i][0] = table.pairs[i][1] = static_cast<int8_t>(kSpdQuakeSteps[i] * scale);
  }
  // The extra last pair is the restart mark. It cannot be confused with a movement, as the largest
  // step is 3.
  table.pairs[kSpdQuakePairs][0] = kQuakeRestart;
  return table;
}

constexpr SpdQuakeTable kSpdQuakeSmall = MakeSpdQuakeTable(1);
constexpr SpdQuakeTable kSpdQuakeStrong = MakeSpdQuakeTable(3);

// "efxSPDQuake": shakes the four battle instances and BG2 while a spell is
// cast.
struct SpdQuake {
  AnimInstance* anim;
  int32_t position;
  const SpdQuakeTable* table;
};

// Puts everything back at absolute rest positions rather than undoing the last step. This also
// removes the remainder left when the table changes or the quake stops in the middle of a pass: +1
// from the small table followed by -3 from the strong one leaves -2.
void EndSpdQuake(Proc* proc) {
  for (int slot = 0; slot < kBattleAnimSlotCount; ++slot) {
    AnimInstance* each = gBattleAnimSlots[slot];
    if (!each) continue;
    const int side = slot / 2;
    each->x = static_cast<int16_t>(SideBaseX(side) - gBattleScreenScrollX);
    each->y = kBattleAnimBaseY;
  }
  const int distance = BattleAnimDistanceMode();
  // At these two distances the background follows the scene scroll, so its resting place is that
  // scroll and not 0.
  if (distance == kDistanceMiddle || distance == kDistanceFar) {
    ScrollWideBattleBg(gBattleScreenScrollX);
  } else {
    SetBgScroll(2, 0, 0);
  }
  ProcTerminate(proc);
}

void SpdQuakeStep(Proc* proc) {
  SpdQuake* quake = ProcUserArea<SpdQuake>(proc);
  const int stage = GetSpellCommandStage();
  if (stage == 0) return EndSpdQuake(proc);
  if (stage == kSpellStageCast) {
    quake->table = &kSpdQuakeStrong;
    // Stage 3 records that the table has been changed, so the change happens once. The position is
    // kept, and the strong table continues at the same step.
    SetSpellCommandStage(kSpellStageStrong);
  }
  // Checked before the pair is used, so the mark itself is not applied as a movement of 127
  // pixels.
  if (quake->table->pairs[quake->position][0] == kQuakeRestart) quake->position = 0;
  const int dx = quake->table->pairs[quake->position][0];
  const int dy = quake->table->pairs[quake->position][1];
  ++quake->position;
  for (AnimInstance* each : gBattleAnimSlots) {
    if (!each) continue;
    each->x = static_cast<int16_t>(each->x + dx);
    each->y = static_cast<int16_t>(each->y + dy);
  }
  // A background moves opposite to its scroll value, so subtracting here shifts it the same way as
  // the instances above.
  SetBgScroll(2, GetBgScrollWord(2) - dx, GetBgScrollY(2) - dy);
}

constexpr ProcCommand kSpdQuakeScript[] = {
    ProcCmdName("efxSPDQuake"),
    ProcCmdSetRoutine(SpdQuakeStep),
    ProcCmdEnd(),
};

// "ekrChienCHR": a sheet load one frame late.
struct ChienChr {
  AnimInstance* anim;
};

void ChienChrStep(Proc* proc) {
  // The process holds the instance and not a sheet address, so it loads whatever sheet the
  // instance names when this step runs.
  LoadAnimSheetNow(ProcUserArea<ChienChr>(proc)->anim);
  ProcTerminate(proc);
}

constexpr ProcCommand kChienChrScript[] = {
    ProcCmdName("ekrChienCHR"),
    ProcCmdSetRoutine(ChienChrStep),
    ProcCmdEnd(),
};

}  // namespace

void ForgetLoadedAnimSheets() { std::fill(std::begin(gLoadedAnimSheet), std::end(gLoadedAnimSheet), 0u); }

void LoadAnimSheetNow(AnimInstance* anim) {
  const void* sheet = ConsoleAddress<const void>(anim->sheet);
  if (anim->sheet == 0 || !anim->sheetBuffer || AnimReadableBytes(sheet) < 4) return;
  // The upper 24 bits of an LZ77 header hold the unpacked size. A header word of 0x00200010 gives
  // 0x2000, which just fills the buffer; 0x00200110 gives 0x2001 and is refused.
  const uint32_t size = LoadWord(sheet) >> 8;
  if (size > kAnimSheetBytes) {
    if (FirstTime(ExecGuard::kSheetTooLarge)) {
      LogWarning(
          "animation sheet at %08x unpacks to %u bytes, more than its 8 KB buffer; not loaded "
          "(further cases are not logged)",
          anim->sheet, size);
    }
    return;
  }
  const uint32_t destination = ObjTileAddress(anim->oamBase & kSheetTileMask);
  if (!SheetFitsVram(destination)) {
    if (FirstTime(ExecGuard::kSheetOutsideVram)) {
      LogWarning(
          "animation sheet for sprite tile %u would run past sprite memory; not loaded "
          "(further cases are not logged)",
          anim->oamBase & kSheetTileMask);
    }
    return;
  }
  // Unpacking goes to the instance's own buffer first, and the queued copy takes the pixels to
  // video memory from there.
  Lz77DecompressToRam(sheet, anim->sheetBuffer, kAnimSheetBytes);
  // One load per side, whichever routine asks for it: a fighter's next sheet
  // replaces its last in the same tiles.
  VideoWriterScope writer("animation sheet", static_cast<uintptr_t>(SideOf(anim)));
  QueueVramCopy(anim->sheetBuffer, ConsoleAddress<void>(destination), kAnimSheetBytes);
}

void StartEkrChienChr(AnimInstance* anim) {
  ProcUserArea<ChienChr>(ProcSpawn(kChienChrScript, kEfxTree))->anim = anim;
}

void StartSpdQuake(AnimInstance* anim) {
  SpdQuake* quake = ProcUserArea<SpdQuake>(ProcSpawn(kSpdQuakeScript, kQuakeTree));
  quake->anim = anim;
  quake->position = 0;
  quake->table = &kSpdQuakeSmall;
}

void SkipToStandbyFrame(AnimInstance* anim) {
  // Applies to modes 6 to 8 only, and the shared empty script has no frames to pass over.
  if (anim->mode < 6 || anim->mode > 8 || anim->pc == kAnimEmptyScript) return;
  const uint32_t* at = anim->pc;
  bool moved = false;
  // Walks over an unbroken run of three-word frames. The word limit and the readable-bytes test
  // end the walk in a script that has no terminator.
  for (int n = 0; n < kStandbySearchWords && AnimReadableBytes(at) >= kFrameWithSheetWords * 4 &&
                  WordKind(LoadWord(at)) == kWordKindFrameWithSheet;
       ++n) {
    at += kFrameWithSheetWords;
    moved = true;
  }
  if (!moved) return;
  if (AnimReadableBytes(at) >= 4) {
    const uint32_t kind = WordKind(LoadWord(at));
    // Kept: the step back never passes the start of the section.
    if ((kind == kWordKindEnd || kind == kWordKindCommand) && at - kFrameWithSheetWords >= anim->loopStart) {
      at -= kFrameWithSheetWords;
    }
  }
  anim->pc = at;
}

// Visits the slots left side first, so a mark that a left instance puts on the right side can be
// seen in the same call, while one going the other way waits for the next call.
void ExecuteAnimCommands() {
  for (AnimInstance* anim : gBattleAnimSlots) {
    if (!anim || anim->state == 0) continue;
    const uint16_t signal = anim->control & kAnimSignalMask;
    if (signal == 0) continue;
    bool goOn = true;
    if (signal & kAnimSignalCommand) goOn = RunQueuedCommands(anim);
    if (goOn && (anim->control & kAnimSignalSheetFrame)) LoadChangedSheet(anim);
    // In setup phase 1 the rounds are stepped without an end signal, and even after a mode change,
    // as long as the instance raised some signal.
    if ((goOn && (signal & kAnimSignalEnd)) || gBattleSetupPhase == 1) StepRounds(anim);
  }
}
