/*
 * Plays what a blow does to the side it lands on: moving the HP gauge, showing a word, shaking,
 * blinking or fading the sprites, and running a death's event. A Start function spawns a proc
 * whose script lists step routines; a step runs each frame until it calls ProcStopRoutine, which
 * hands over to the next, and values pass between steps in the proc's HitReactionState. Bar steps
 * advance hpIndex, where the side's next bar starts, and may start a death. The bar, dodge,
 * no-damage and status scripts then share WaitAndPanStep and ReactionEndStep, which gives back
 * their efxHpBarBusy count.
 */
#include "battleanim/effects/hit_reactions.h"

#include <algorithm>
#include <array>

#include "battleanim/anim_instance.h"
#include "battleanim/arena_battle.h"
#include "battleanim/battle_anim_data.h"
#include "battleanim/battle_anim_setup.h"
#include "battleanim/battle_gauge.h"
#include "battleanim/battle_scene.h"
#include "battleanim/battle_sound.h"
#include "battleanim/battle_windows.h"
#include "battleanim/effects/status_quakes.h"
#include "battleanim/efx_display.h"
#include "battleanim/efx_framework.h"
#include "battleanim/round_table.h"
#include "battleanim/side_sequences.h"
#include "data/battle_anim_modes.h"
#include "engine/core/curves.h"
#include "engine/core/proc.h"
#include "engine/display/shadows.h"
#include "engine/graphics/copy.h"
#include "engine/text/font.h"
#include "events/event_interpreter.h"
#include "events/event_quotes.h"
#include "port/core/memory_map.h"
#include "rules/battle_unit.h"

namespace {

constexpr int kReactionTree = 3;
// The holds are minimum lengths counted from the bar's first frame, not pauses added after it has
// stopped; see BarFinished.
constexpr int kBarBlowHold = 30;
constexpr int kBarDrainHold = 84;
constexpr int kBarRiseRate = 4;
constexpr int kDrainPause = 10;
constexpr int kAvoidFrames = 30;
constexpr int kNoDamageFrames = 8;
constexpr int kStatusPauseFrames = 17;
constexpr int kBarPointSound = 117;
constexpr int kDodgeSound = 215;
constexpr int kDeathFadeSound = 214;
constexpr int kSoundVolume = 256;
constexpr uint16_t kNoReactionRoundFlag = 0x400;
constexpr int kNoReactionWeaponKind = 181;
constexpr uint16_t kBarDown = 1;
constexpr uint16_t kBarUp = 2;

// Frames of the last HP-bar step while the screen pans, by distance mode.
constexpr int16_t kPanWaitFrames[] = {16, 16, 20, 16, 16};
static_assert(std::size(kPanWaitFrames) == kBattleDistanceModes);

// The no-damage shake, pixels from the side's base x.
constexpr int8_t kNoDamageShake[] = {0, 1, 2, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0};
static_assert(std::size(kNoDamageShake) == 13);

constexpr uint32_t kDamageWordTilesRom = 0x087DC95C;
constexpr uint32_t kDamageWordListsRom = 0x08819370;  // 10 pointers: language x 2 + word
constexpr int kDamageWordLists = 10;
constexpr uint32_t kDamageWordObjTiles = 0x06012000;  // sprite tile 256 on
constexpr size_t kDamageWordObjCapacity = kVramEnd - kDamageWordObjTiles;
constexpr int kDamageWordRise = 40;
constexpr int kDamageWordLife = 50;
constexpr int kDamageWordStarterFrames = 10;
constexpr uint32_t kDamageWordAttr2Right = 0x5100;  // palette 5, tile 256
constexpr uint32_t kDamageWordAttr2Left = 0x6100;   // palette 6, tile 256

constexpr int kDeathBlinkHidden = 6;
constexpr int kDeathBlinkShows = 6;
constexpr int kDeathFadeStart = 30;
constexpr int kDeathFadeLength = 60;
constexpr int kDeathFadeEnd = 50;
constexpr int kDeathSequenceEnd = 100;
constexpr uint16_t kDeathPriority = 10;
constexpr int kEventWindowFrames = 7;
constexpr int kEventFirstPanWait = 7;

// The slots go in pairs by side, main first: side 1 has its main in slot 2 and its second in slot
// 3.
AnimInstance* MainOfSide(int side) { return gBattleAnimSlots[2 * side]; }
AnimInstance* SecondOfSide(int side) { return gBattleAnimSlots[2 * side + 1]; }
int SideOf(const AnimInstance* anim) { return IsAnimOnRight(anim); }

bool EffectsStillRunning() { return gEfxFlags.efxLiveSubProcs != 0 || gEfxFlags.efxSpellActive != 0; }

// `round` has already moved past the blow being shown, hence the minus 1. Entries alternate
// between the sides, so side 1 at round 3 reads entry 1 + 2 * 2 = 5. The round must be at least 1,
// or the index turns negative.
uint16_t PreviousRoundFlagsOf(const AnimInstance* anim) {
  return GetRoundDescFlags(SideOf(anim) + 2 * (anim->round - 1));
}

int SideBaseXOf(int side) {
  const BattleAnimPosition& at =
      kBattleAnimPositions[std::clamp(BattleAnimDistanceMode(), 0, kBattleDistanceModes - 1)];
  return side ? at.rightX : at.leftX - at.leftShift;
}

void PlayPanned(int sound, const AnimInstance* at) {
  QueueEfxSound(sound, kSoundVolume);
  PlayBattleSoundPanned(sound, at ? at->x : 0, 1);
}

// The bar of `side` from its current HP entry to the next.
void SetUpBar(HitReactionState* bar, int side) {
  // HP entries alternate between the sides, so a side's next value lies two further on: side 1
  // with hpIndex 3 goes from entry 7 to entry 9. barDone is cleared even when both values are
  // equal; the rising bars set it themselves afterwards.
  const int index = side + 2 * gBattleAnimSetup.hpIndex[side];
  bar->fromHp = GetRoundHpValue(index);
  bar->toHp = GetRoundHpValue(index + 2);
  bar->step = bar->toHp >= bar->fromHp ? 1 : -1;
  bar->timer = 0;
  bar->timer2 = static_cast<int16_t>(bar->fromHp);
  bar->holdCounter = 0;
  bar->barDone = 0;
}

void MoveBar(HitReactionState* bar, int side) {
  // timer2 is the proc's own copy of the shown value and decides when the bar is done. The gauge
  // is moved by the same step rather than assigned, so the two agree as long as the gauge started
  // at fromHp.
  bar->timer2 = static_cast<int16_t>(bar->timer2 + bar->step);
  gBattleAnimSetup.gauge.currentHp[side] =
      static_cast<int16_t>(gBattleAnimSetup.gauge.currentHp[side] + bar->step);
  if (bar->timer2 == bar->toHp) bar->barDone = 1;
}

// A blow's bar: one point every 2 frames.
void StepFallingBar(HitReactionState* bar, int side) {
  // A fall from 20 to 13 takes 7 moves, so 14 frames. After that the call does nothing while
  // BarFinished goes on counting.
  if (bar->barDone) return;
  if (++bar->timer == 2) {
    bar->timer = 0;
    MoveBar(bar, side);
  }
}

// Healing and the drainer's gain: one point every 4 frames, each heard.
void StepRisingBar(HitReactionState* bar, int side) {
  if (bar->barDone) return;
  if (++bar->timer == kBarRiseRate) {
    bar->timer = 0;
    MoveBar(bar, side);
    PlayPanned(kBarPointSound, MainOfSide(side));
  }
}

// The bar has reached its value and been held long enough.
bool BarFinished(HitReactionState* bar, int hold) {
  // The counter runs while the bar is still moving and stops at `hold`. With a hold of 30, a blow
  // of 10 points is done after 20 frames and waits out the rest, while one of 20 points ends as
  // soon as its 40 frames are over.
  if (bar->holdCounter == hold && bar->barDone) return true;
  bar->holdCounter = std::min(bar->holdCounter + 1, hold);
  return false;
}

// Moves the side on to the HP entry its bar has just reached, so the next SetUpBar takes that as
// fromHp, and marks the bar idle for GetHpBarValue.
void FinishBar(int side) {
  gBattleAnimSetup.hpIndex[side] += 1;
  gEfxFlags.hpBarValue[side] = 0;
}

void KillSide(int side) {
  AnimInstance* main = MainOfSide(side);
  AnimInstance* second = SecondOfSide(side);
  // A character with an event of its own dies through the event script, which plays the sound,
  // starts the fade and clears sideAnimated later, in DeathEventDieStep. In link mode 1 the event
  // is passed over and the death starts at once.
  if (gBattleAnimLinkMode != 1 && HasCharacterTableEvent(gBattleAnimSetup.characterId[side])) {
    StartDeadEvent(main, second);
    return;
  }
  PlayArenaDeathSound();
  StartEfxDead(main, second);
  gBattleAnimSetup.sideAnimated[side] = 0;
}

void BlowBarStep(Proc* proc) {
  HitReactionState* bar = HitReactionOf(proc);
  const int side = SideOf(bar->barAnim);
  StepFallingBar(bar, side);
  if (!BarFinished(bar, kBarBlowHold)) return;
  // FinishBar comes before the death because DeathChooseStep may read the HP entry at hpIndex,
  // which has to be the one just reached. StartEfxDead adds its own busy count, so the bar's
  // release in ReactionEndStep does not free the animation while the death still holds one.
  FinishBar(side);
  if (bar->toHp == 0) KillSide(side);
  ProcStopRoutine(proc);
}

void DrainFirstBarStep(Proc* proc) {
  HitReactionState* bar = HitReactionOf(proc);
  const int side = SideOf(bar->barAnim);
  StepFallingBar(bar, side);
  if (!BarFinished(bar, kBarDrainHold)) return;
  FinishBar(side);
  // The state is about to be reused for the drainer's bar, and SetUpBar will overwrite toHp, so
  // the death of the drained unit is kept in isMiss until that second bar is over.
  bar->isMiss = bar->toHp == 0;
  bar->timer = 0;
  bar->timer2 = kDrainPause;
  gEfxFlags.efxDrainStage = 1;
  ProcStopRoutine(proc);
}

void DrainPauseStep(Proc* proc) {
  HitReactionState* bar = HitReactionOf(proc);
  // Passes on the 11th call, since the counter has to exceed 10. The same state is then loaded
  // with the drainer's HP values.
  if (++bar->timer <= kDrainPause) return;
  const int drainer = SideOf(bar->otherMain);
  SetUpBar(bar, drainer);
  // A drainer that gains nothing must count as done from the start: with equal values the step is
  // 1, and the first move would carry timer2 past toHp, where the equality test in MoveBar no
  // longer matches.
  bar->barDone = bar->toHp == bar->fromHp;
  gEfxFlags.hpBarValue[drainer] = kBarUp;
  ProcStopRoutine(proc);
}

void DrainSecondBarStep(Proc* proc) {
  HitReactionState* bar = HitReactionOf(proc);
  const int drainer = SideOf(bar->otherMain);
  StepRisingBar(bar, drainer);
  if (!BarFinished(bar, kBarBlowHold)) return;
  FinishBar(drainer);
  // The drained unit dies only now, after the drainer's gain has been shown, although its own bar
  // reached 0 two steps earlier.
  if (bar->isMiss == 1) KillSide(SideOf(bar->barAnim));
  ProcStopRoutine(proc);
}

void LiveBarStep(Proc* proc) {
  HitReactionState* bar = HitReactionOf(proc);
  const int side = SideOf(bar->barAnim);
  StepRisingBar(bar, side);
  if (!BarFinished(bar, kBarBlowHold)) return;
  FinishBar(side);
  ProcStopRoutine(proc);
}

void AvoidStep(Proc* proc) {
  if (++HitReactionOf(proc)->timer >= kAvoidFrames) ProcStopRoutine(proc);
}

void NoDamageStep(Proc* proc) {
  HitReactionState* state = HitReactionOf(proc);
  if (++state->timer < kNoDamageFrames) return;
  const int side = SideOf(state->barAnim);
  // No bar moves here, but the blow still has an HP entry, so the index has to go past it.
  // Otherwise the side's next bar would start from an entry that belongs to this blow.
  gBattleAnimSetup.hpIndex[side] += 1;
  // A drain that did no damage skips the drainer's HP entry as well.
  if (state->isMiss == 1) gBattleAnimSetup.hpIndex[1 - side] += 1;
  ProcStopRoutine(proc);
}

void StatusPauseStep(Proc* proc) {
  if (++HitReactionOf(proc)->timer >= kStatusPauseFrames) ProcStopRoutine(proc);
}

// When the striker goes on attacking, the screen pans back to it while the
// reaction's last step waits.
void WaitAndPanStep(Proc* proc) {
  if (EffectsStillRunning()) return;
  HitReactionState* state = HitReactionOf(proc);
  state->timer = 0;
  // timer2 is the length of ReactionEndStep. The value 1 ends it on its first call; a striker
  // whose coming round is an attack replaces it with the pan's wait, such as 20 frames in distance
  // mode 2.
  state->timer2 = 1;
  AnimInstance* striker = GetOpponentAnim(state->origin);
  if (IsAttackAnimMode(GetRoundKind(striker))) {
    state->timer2 = kPanWaitFrames[std::clamp(BattleAnimDistanceMode(), 0, kBattleDistanceModes - 1)];
    StartFarAttackPan(GetOpponentAnim(striker), -1);
  }
  ProcStopRoutine(proc);
}

void ReactionEndStep(Proc* proc) {
  HitReactionState* state = HitReactionOf(proc);
  state->timer += 1;
  // Asks for the upload of BG 2's map four frames before the end: with a length of 20 that is when
  // timer reaches 16. With a length of 1 the test never matches, so a reaction without a pan
  // uploads nothing.
  if (state->timer2 == state->timer + 4) RequestOneBgMapUpload(2);
  if (state->timer == state->timer2) {
    // Takes off one count instead of writing 0, because a death started by this reaction, or a
    // no-damage reaction beside it, may hold a count of its own.
    gEfxFlags.efxHpBarBusy -= 1;
    ProcTerminate(proc);
  }
}

void NoDamageShakeStep(Proc* proc) {
  HitReactionState* shake = HitReactionOf(proc);
  const int side = SideOf(shake->barAnim);
  const int home = SideBaseXOf(side) - gBattleScreenScrollX;
  // Tested before the table is read, which keeps timer within its 13 entries. The 14th call puts
  // the pair back on its home x and ends the proc.
  const bool done = shake->timer >= static_cast<int>(std::size(kNoDamageShake));
  // The sprites are moved only when no special sequence value is active; the timer runs on either
  // way. The offset is mirrored by side: at timer 3 the left pair stands 3 pixels right of home
  // and the right pair 3 pixels left.
  if (GetActiveEfxValue() == 0) {
    const int offset = done ? 0 : (side ? -kNoDamageShake[shake->timer] : kNoDamageShake[shake->timer]);
    for (AnimInstance* anim : {shake->barAnim, shake->second}) {
      if (anim) anim->x = static_cast<int16_t>(home + offset);
    }
  }
  if (done) {
    ProcTerminate(proc);
    return;
  }
  shake->timer += 1;
}

const uint32_t* DamageWordFrames(int word) {
  // Two lists per language: language 2 with word 1 (the miss) gives list 5. The table entry is
  // itself a ROM address, so there are two lookups, and null comes back when the list number is
  // out of range or the ROM lacks either one.
  const int list = std::clamp(TextLanguage(), 0, kTextLanguageCount - 1) * 2 + word;
  if (list < 0 || list >= kDamageWordLists) return nullptr;
  const uint8_t* table = RomData(kDamageWordListsRom + 4 * list, 4);
  if (!table) return nullptr;
  const uint32_t address = ReadUnaligned32(table);
  return RomData<uint32_t>(address, 4);
}

void DamageWordObjStep(Proc* proc) {
  HitReactionState* word = HitReactionOf(proc);
  // The word follows its fighter sideways, for instance through a pan or the no-damage shake, but
  // keeps the height it started at.
  if (word->player && word->barAnim) SubAnimPlayerOf(word->player)->baseX = word->barAnim->x;
  // The sprite player has no end of its own here, as it holds its last frame, so it is ended
  // together with this proc on the 51st call.
  if (++word->timer > word->timer2) {
    ProcTerminate(word->player);
    ProcTerminate(proc);
  }
}

const ProcCommand kDamageWordObjScript[] = {
    ProcCmdName("efxDamageMojiEffectOBJ"),
    ProcCmdSetRoutine(DamageWordObjStep),
    ProcCmdEnd(),
};

void DamageWordStep(Proc* proc) {
  HitReactionState* word = HitReactionOf(proc);
  // The first call spawns a separate follower that owns the sprite and outlives this proc: the
  // starter ends after 10 frames, the follower after about 50. Without a frame list the follower
  // still runs, but has no sprite to move.
  if (word->timer == 0) {
    Proc* follower = ProcSpawn(kDamageWordObjScript, kReactionTree);
    HitReactionState* obj = HitReactionOf(follower);
    *obj = {};
    obj->timer2 = kDamageWordLife;
    obj->barAnim = word->barAnim;
    const uint32_t* frames = DamageWordFrames(word->isMiss);
    if (frames) {
      AnimInstance* anim = word->barAnim;
      obj->player = StartSubAnimPlayer(anim->x, anim->y - kDamageWordRise, frames, kSubAnimHoldLast,
                                       SideOf(anim) ? kDamageWordAttr2Right : kDamageWordAttr2Left, 0,
                                       ProcTree(kReactionTree));
    }
  }
  if (++word->timer >= kDamageWordStarterFrames) ProcTerminate(proc);
}

const ProcCommand kDamageWordScript[] = {
    ProcCmdName("efxDamageMojiEffect"),
    ProcCmdSetRoutine(DamageWordStep),
    ProcCmdEnd(),
};

// `second` may be null, so both entries are tested. The deaths rely on the two sprites of a side
// appearing and vanishing together.
void ShowPair(HitReactionState* state, bool shown) {
  for (AnimInstance* anim : {state->barAnim, state->second}) {
    if (!anim) continue;
    if (shown) {
      anim->state &= static_cast<uint16_t>(~kAnimStateHidden);
    } else {
      anim->state |= kAnimStateHidden;
    }
  }
}

void DeathBlinkStep(Proc* proc) {
  HitReactionState* blink = HitReactionOf(proc);
  // Six calls hide the pair and the seventh shows it. Six such rounds take 42 frames and end on a
  // shown frame, so the pair is left visible for DeathFadeStep to fade.
  blink->timer += 1;
  if (blink->timer <= kDeathBlinkHidden) {
    ShowPair(blink, false);
    return;
  }
  ShowPair(blink, true);
  blink->timer = 0;
  if (++blink->timer2 >= kDeathBlinkShows) ProcTerminate(proc);
}

const ProcCommand kDeathBlinkScript[] = {
    ProcCmdName("efxDeadPika"),
    ProcCmdSetRoutine(DeathBlinkStep),
    ProcCmdEnd(),
};

void DeathFadeStep(Proc* proc) {
  HitReactionState* fade = HitReactionOf(proc);
  for (AnimInstance* anim : {fade->barAnim, fade->second}) {
    if (anim) anim->oamAttrAdd |= kAnimOamSemiTransparent;
  }
  fade->timer += 1;
  if (fade->timer <= kDeathFadeLength) {
    SetBlendEffect(kBlendAlpha, Interpolate(kCurveLinear, 16, 0, fade->timer, kDeathFadeLength), 16, 0);
    return;
  }
  // The pair is hidden before its transparency and the blend are taken away; in the other order it
  // could show again at full strength. Until then its weight falls from 16 to 0, with 8 at frame
  // 30 of 60, over a background kept at 16.
  ShowPair(fade, false);
  for (AnimInstance* anim : {fade->barAnim, fade->second}) {
    if (anim) anim->oamAttrAdd &= ~kAnimOamSemiTransparent;
  }
  ClearBlendEffect();
  ProcTerminate(proc);
}

const ProcCommand kDeathFadeScript[] = {
    ProcCmdName("efxDeadAlpha"),
    ProcCmdSetRoutine(DeathFadeStep),
    ProcCmdEnd(),
};

void DeathSequenceFadeStep(Proc* proc) {
  HitReactionState* fade = HitReactionOf(proc);
  fade->timer += 1;
  if (fade->timer < kDeathFadeLength + 1) {
    SetBlendEffect(kBlendAlpha, Interpolate(kCurveLinear, 16, 0, fade->timer, kDeathFadeLength), 16, 0);
    return;
  }
  // Once the weight has reached 0 the sequence background is cleared and BG 3's map is filled with
  // tile 0 in palette 15, before the blend is dropped, so the faded picture does not come back.
  ClearSequenceBgBuffer(0);
  FillBgMap(BgMapBuffer(3), 0xF000);
  RequestOneBgMapUpload(3);
  ClearBlendEffect();
  ProcTerminate(proc);
}

const ProcCommand kDeathSequenceFadeScript[] = {
    ProcCmdName("efxDeadDragonAlpha"),
    ProcCmdSetRoutine(DeathSequenceFadeStep),
    ProcCmdEnd(),
};

Proc* StartPairProc(const ProcCommand* script, AnimInstance* main, AnimInstance* second) {
  Proc* proc = ProcSpawn(script, kReactionTree);
  HitReactionState* state = HitReactionOf(proc);
  *state = {};
  state->barAnim = main;
  state->origin = main;
  state->second = second;
  return proc;
}

void DeathChooseStep(Proc* proc) {
  HitReactionState* death = HitReactionOf(proc);
  AnimInstance* main = death->barAnim;
  const int side = SideOf(main);
  // The value 1 stands for "not looked up" and leads to the blink. The HP entry is read only for
  // the left side during the special sequence, and a 0 there marks the side as dead in that
  // sequence instead.
  int hp = 1;
  if (GetActiveEfxValue() == kSideEfxSpecial && side == 0) {
    hp = GetRoundHpValue(side + 2 * gBattleAnimSetup.hpIndex[side]);
  }
  if (EffectsStillRunning()) return;
  if (GetActiveEfxValue() == kSideEfxDragon) {
    MarkSideDiedInDragonSequence(main);
  } else if (hp != 0) {
    StartPairProc(kDeathBlinkScript, main, death->second);
  } else {
    MarkSideDiedInSpecialSequence(main);
  }
  // Must be set before the step ends, since DeathFadeChoiceStep compares its timer with it from
  // the first call.
  death->timer2 = kDeathFadeEnd;
  ProcStopRoutine(proc);
}

void DeathFadeChoiceStep(Proc* proc) {
  HitReactionState* death = HitReactionOf(proc);
  AnimInstance* main = death->barAnim;
  death->timer += 1;
  if (death->timer == kDeathFadeStart) {
    if (HasSideEfxFlag1000(main)) {
      // The dragon sequence plays the death itself.
    } else if (HasSideEfxFlag2000(main)) {
      StartPairProc(kDeathSequenceFadeScript, main, death->second);
      // The sprites go at once because the fade on this path is made on the background and not on
      // them. The later end at 100 leaves room for it: it starts at frame 30 and needs 61 frames.
      ShowPair(death, false);
      StartSpecialSequenceBg(0, 0, 1);
      SetBlendEffect(kBlendAlpha, 16, 16, 0);
      SetBlendFirstTargets(0, 0, 0, 1, 0);
      SetBlendSecondTargets(0, 0, 1, 0, 0);
      SetBlendBackdropSecond(1);
      OpenEfxScreenWindow();  // the sequence background's fade covers the screen
      PlayPanned(kDeathFadeSound, main);
      death->timer2 = kDeathSequenceEnd;
    } else {
      StartPairProc(kDeathFadeScript, main, death->second);
      for (AnimInstance* anim : {main, death->second}) {
        if (anim) anim->priority = kDeathPriority;
      }
      // The list is sorted by priority, so the new value takes effect in the drawing order only
      // after a resort.
      ResortAnimList();
      // No layer is named as a first target: the hardware blends semi-transparent sprites by
      // themselves, and DeathFadeStep sets that bit on the pair and the alpha weights each frame.
      SetBlendEffect(0, 16, 16, 0);
      SetBlendFirstTargets(0, 0, 0, 0, 0);
      SetBlendSecondTargets(0, 0, 1, 1, 0);
      SetBlendBackdropSecond(1);
      PlayPanned(kDeathFadeSound, main);
    }
  }
  // On the sprite path the busy count is given back at frame 50, while the fade begun at frame 30
  // still runs on in its own proc for some 40 frames.
  if (death->timer == death->timer2) {
    gEfxFlags.efxHpBarBusy -= 1;
    ProcTerminate(proc);
  }
}

void DeathEventWaitStep(Proc* proc) {
  HitReactionState* death = HitReactionOf(proc);
  AnimInstance* opponent = GetOpponentAnim(death->barAnim);
  // The event may not cut into the opponent's attack, so the step waits for running effects and
  // for that side's rounds to be over.
  if (EffectsStillRunning() || !gSideRoundsDone[SideOf(opponent)]) return;
  // Sets how long DeathEventWindowsOutStep waits. Starting at 7, its first increment gives 8 and
  // passes at once; when the camera has to pan to the dying side, starting at 0 makes it wait
  // eight calls.
  death->timer = kEventFirstPanWait;
  if (BattleAnimDistanceMode() != 0 && SideOf(death->barAnim) != gBattleCameraSide) {
    StartFarAttackPan(opponent, -1);
    death->timer = 0;
  }
  ProcStopRoutine(proc);
}

void DeathEventWindowsOutStep(Proc* proc) {
  if (++HitReactionOf(proc)->timer < kEventFirstPanWait + 1) return;
  StartEkrWindowAppear(1, kEventWindowFrames);
  StartEkrNamewinAppear(1, kEventWindowFrames, 0);
  ProcStopRoutine(proc);
}

void DeathEventRunStep(Proc* proc) {
  if (!IsEkrWindowSettled()) return;
  DisableEkrGauge();
  HideEkrGaugePanels();
  HideUpperWindow();
  // The gauge, the upper window and BG 0's map are taken off before the event starts, so that none
  // of them stays on the screen with it. DeathEventDieStep has to redraw and enable them again.
  FillBgMap(BgMapBuffer(0), 0);
  SetBgScroll(0, GetBattleSceneBg0OffsetX(), GetBattleSceneBg0OffsetY());
  SetBgScroll(1, 0, 0);
  RequestOneBgMapUpload(0);
  RunCharacterTableEvent(gBattleAnimSetup.characterId[SideOf(HitReactionOf(proc)->barAnim)]);
  ProcStopRoutine(proc);
}

void DeathEventDieStep(Proc* proc) {
  // The death proper begins only when the event has ended. It plays while the windows return, and
  // this step does the same sound, StartEfxDead and sideAnimated work as the direct path in
  // KillSide.
  if (IsParallelEventRunning()) return;
  HitReactionState* death = HitReactionOf(proc);
  PlayArenaDeathSound();
  StartEfxDead(death->barAnim, death->second);
  DrawBattleNameWindows();
  gBattleAnimSetup.sideAnimated[SideOf(death->barAnim)] = 0;
  RequestOneBgMapUpload(0);
  StartEkrWindowAppear(0, kEventWindowFrames);
  StartEkrNamewinAppear(0, kEventWindowFrames, 0);
  EnableEkrGauge();
  ShowUpperWindow();
  ShowEkrGaugeLeftPanel();
  ProcStopRoutine(proc);
}

void DeathEventWindowsInStep(Proc* proc) {
  if (!IsEkrWindowSettled()) return;
  // The wait flag set by StartDeadEvent is dropped only when the windows are back in place.
  gEfxFlags.efxDeathEventWait = 0;
  ProcTerminate(proc);
}

const ProcCommand kEfxHpBarResireScript[] = {
    ProcCmdName("efxHPBarResire"),
    ProcCmdSetRoutine(DrainFirstBarStep),
    ProcCmdSetRoutine(DrainPauseStep),
    ProcCmdSetRoutine(DrainSecondBarStep),
    ProcCmdSetRoutine(WaitAndPanStep),
    ProcCmdSetRoutine(ReactionEndStep),
    ProcCmdEnd(),
};
const ProcCommand kEfxAvoidScript[] = {
    ProcCmdName("efxAvoid"),
    ProcCmdSetRoutine(AvoidStep),
    ProcCmdSetRoutine(WaitAndPanStep),
    ProcCmdSetRoutine(ReactionEndStep),
    ProcCmdEnd(),
};
const ProcCommand kEfxHpBarLiveScript[] = {
    ProcCmdName("efxHPBarLive"),
    ProcCmdSetRoutine(LiveBarStep),
    ProcCmdSetRoutine(WaitAndPanStep),
    ProcCmdSetRoutine(ReactionEndStep),
    ProcCmdEnd(),
};
const ProcCommand kEfxNoDamageScript[] = {
    ProcCmdName("efxNoDamage"),
    ProcCmdSetRoutine(NoDamageStep),
    ProcCmdSetRoutine(WaitAndPanStep),
    ProcCmdSetRoutine(ReactionEndStep),
    ProcCmdEnd(),
};
// Runs beside kEfxNoDamageScript and holds no busy count, so it must not end through
// ReactionEndStep, which would take one off.
const ProcCommand kEfxNoDamageShakeScript[] = {
    ProcCmdName("efxNoDamageYure"),
    ProcCmdSetRoutine(NoDamageShakeStep),
    ProcCmdEnd(),
};
const ProcCommand kEfxStatusPauseScript[] = {
    ProcCmdName("efxStatusCHG"),        ProcCmdSetTag(10),
    ProcCmdSetRoutine(StatusPauseStep), ProcCmdSetRoutine(WaitAndPanStep),
    ProcCmdSetRoutine(ReactionEndStep), ProcCmdEnd(),
};

// The reaction whose side is `main`'s, against the other side's main.
Proc* StartReaction(const ProcCommand* script, AnimInstance* main, AnimInstance* origin) {
  Proc* proc = ProcSpawn(script, kReactionTree);
  HitReactionState* state = HitReactionOf(proc);
  *state = {};
  // The fields may name different sprites: a Start function can pass the main as barAnim and keep
  // the sprite it was called with as `origin`, from which WaitAndPanStep finds the striker.
  state->barAnim = main;
  state->otherMain = MainOfSide(1 - SideOf(main));
  state->origin = origin;
  return proc;
}

}  // namespace

const ProcCommand kEfxHpBarScript[] = {
    ProcCmdName("efxHPBar"),
    ProcCmdSetRoutine(BlowBarStep),
    ProcCmdSetRoutine(WaitAndPanStep),
    ProcCmdSetRoutine(ReactionEndStep),
    ProcCmdEnd(),
};
const ProcCommand kEfxDeadScript[] = {
    ProcCmdName("efxDead"),
    ProcCmdSetRoutine(DeathChooseStep),
    ProcCmdSetRoutine(DeathFadeChoiceStep),
    ProcCmdEnd(),
};
const ProcCommand kEfxDeadEventScript[] = {
    ProcCmdName("efxDeadEVTENT"),
    ProcCmdSetRoutine(DeathEventWaitStep),
    ProcCmdSetRoutine(DeathEventWindowsOutStep),
    ProcCmdSetRoutine(DeathEventRunStep),
    ProcCmdSetRoutine(DeathEventDieStep),
    ProcCmdSetRoutine(DeathEventWindowsInStep),
    ProcCmdEnd(),
};

HitReactionState* HitReactionOf(Proc* proc) { return ProcUserArea<HitReactionState>(proc); }

void NoAnimCommand(AnimInstance*) {}

uint16_t GetHpBarValue(int side) { return gEfxFlags.hpBarValue[side & 1]; }

void StartEfxHPBar(AnimInstance* struck) {
  // A call made while a reaction is running is dropped, not queued. A second request for the same
  // blow therefore cannot move hpIndex twice.
  if ((PreviousRoundFlagsOf(struck) & kNoReactionRoundFlag) || gEfxFlags.efxHpBarBusy) return;
  gEfxFlags.efxHpBarBusy = 1;
  const int side = SideOf(struck);
  HitReactionState* bar = HitReactionOf(StartReaction(kEfxHpBarScript, MainOfSide(side), struck));
  SetUpBar(bar, side);
  gEfxFlags.hpBarValue[side] = kBarDown;
}

void StartEfxHPBarResire(AnimInstance* drained) {
  if (gEfxFlags.efxHpBarBusy) return;
  gEfxFlags.efxHpBarBusy = 1;
  gEfxFlags.efxDrainStage = 0;
  const int side = SideOf(drained);
  HitReactionState* bar =
      HitReactionOf(StartReaction(kEfxHpBarResireScript, MainOfSide(side), MainOfSide(1 - side)));
  SetUpBar(bar, side);
  gEfxFlags.hpBarValue[side] = kBarDown;
}

void StartHpBarLive(AnimInstance* healed) {
  if (gEfxFlags.efxHpBarBusy) return;
  gEfxFlags.efxHpBarBusy = 1;
  const int side = SideOf(healed);
  HitReactionState* bar = HitReactionOf(StartReaction(kEfxHpBarLiveScript, MainOfSide(side), healed));
  SetUpBar(bar, side);
  bar->barDone = bar->toHp == bar->fromHp;
  gEfxFlags.hpBarValue[side] = kBarUp;
}

void StartEfxAvoid(AnimInstance* dodging) {
  if (gEfxFlags.efxHpBarBusy) return;
  gEfxFlags.efxHpBarBusy = 1;
  // A dodge leaves hpIndex alone, unlike a blow that does no damage: no step of its script
  // advances it.
  StartReaction(kEfxAvoidScript, MainOfSide(SideOf(dodging)), dodging);
  StartDamageWord(dodging, kDamageWordMiss);
  PlayPanned(kDodgeSound, dodging);
}

void StartEfxNoDamage(AnimInstance* struck, AnimInstance* struckSecond, int drain) {
  if (PreviousRoundFlagsOf(struck) & kNoReactionRoundFlag) return;
  const BattleUnit* striker = BattleAnimUnit(1 - SideOf(struck));
  if (striker && (striker->weaponBefore & 0xFF) == kNoReactionWeaponKind) return;
  // Adds a count instead of giving way to a running reaction. Only the first proc below gives it
  // back; the second just shakes the sprites.
  gEfxFlags.efxHpBarBusy += 1;
  HitReactionState* state = HitReactionOf(StartReaction(kEfxNoDamageScript, struck, struck));
  state->second = struckSecond;
  state->isMiss = static_cast<uint8_t>(drain);
  StartDamageWord(struck, kDamageWordNoDamage);
  HitReactionOf(StartReaction(kEfxNoDamageShakeScript, struck, struck))->second = struckSecond;
}

void StartEfxStatusCHG(AnimInstance* anim) {
  if (gEfxFlags.efxHpBarBusy) return;
  gEfxFlags.efxHpBarBusy = 1;
  StartReaction(kEfxStatusPauseScript, MainOfSide(SideOf(anim)), anim);
}

void StartDamageWord(AnimInstance* anim, int word) {
  HitReactionState* state = HitReactionOf(ProcSpawn(kDamageWordScript, kReactionTree));
  *state = {};
  state->barAnim = anim;
  state->isMiss = static_cast<uint8_t>(word);
  // The tiles are unpacked here, before the proc's first step creates the sprite that uses them.
  // The capacity stops the write at the end of video memory.
  if (const uint8_t* tiles = RomData(kDamageWordTilesRom, 4)) {
    DecompressBounded(tiles, ConsoleAddress<uint8_t>(kDamageWordObjTiles), kDamageWordObjCapacity);
  }
}

void StartEfxDead(AnimInstance* main, AnimInstance* second) {
  // Added on top of the count the bar still holds, so the animation waits for both to be given
  // back.
  gEfxFlags.efxHpBarBusy += 1;
  HoldStatusEfx(main);
  StartPairProc(kEfxDeadScript, main, second);
}

void StartDeadEvent(AnimInstance* main, AnimInstance* second) {
  // No busy count is taken yet. This flag marks the wait until DeathEventDieStep calls
  // StartEfxDead, which takes one.
  gEfxFlags.efxDeathEventWait = 1;
  StartPairProc(kEfxDeadEventScript, main, second);
}
