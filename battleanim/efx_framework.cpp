/*
 * Holds the state that battle effects share and the helpers that read and change it: global flags
 * and counters, one sequence record per side, the class-change proc and the spell stage. Effect
 * procs call StepEfxFrameTable once per step to turn a frame table into the value to show. When a
 * blow lands, the hit starters reduce the given instance to its side, compare HP before and after
 * the round, and start the matching dodge, no-damage or damage reactions. A separate player walks
 * a list of frame words and draws its sprites through a temporary instance.
 */
#include "battleanim/efx_framework.h"

#include <cstring>

#include "battleanim/anim_instance.h"
#include "battleanim/anim_script.h"
#include "battleanim/battle_anim_data.h"
#include "battleanim/battle_anim_setup.h"
#include "battleanim/effects/hit_reactions.h"
#include "battleanim/effects/hit_sparks.h"
#include "battleanim/effects/status_quakes.h"
#include "battleanim/round_table.h"
#include "engine/core/proc.h"
#include "engine/core/random.h"
#include "port/core/firmware.h"
#include "port/core/video_writes.h"

EfxFlags gEfxFlags;
AnimInstance* gSideOverlayAnims[2];
Proc* gClassChangeAnimProc;
SideEfxState gSideEfxStates[2];

namespace {

int32_t gSpellCommandStage;

// [shape][size]: square, wide, tall.
constexpr int8_t kSpriteWidths[3][4] = {{8, 16, 32, 64}, {16, 32, 32, 64}, {8, 8, 16, 32}};
constexpr int8_t kSpriteHeights[3][4] = {{8, 16, 32, 64}, {8, 8, 16, 32}, {16, 32, 32, 64}};

// Shape sits in bits 14-15 and size in bits 30-31. With attributes 0x40004000 both are 1, which
// gives width 32 and height 8.
int SpriteDimension(const int8_t (&table)[3][4], uint32_t attributes) {
  const uint32_t shape = (attributes >> 14) & 3;
  const uint32_t size = (attributes >> 30) & 3;
  return shape == 3 ? -1 : table[shape][size];
}

SideEfxState& RecordOf(const AnimInstance* anim) { return gSideEfxStates[IsAnimOnRight(anim)]; }

AnimInstance* MainAnimOfSide(int side) { return gBattleAnimSlots[2 * side]; }
AnimInstance* SecondAnimOfSide(int side) { return gBattleAnimSlots[2 * side + 1]; }

// The flags of the round before the one a main animation plays.
uint16_t PreviousRoundFlags(const AnimInstance* main, int side) {
  if (!main) return 0;
  // Round entries alternate between the sides, so one round back is two entries back. Side 1 in
  // round 3 reads entry 1 + 2 * 2 = 5.
  return GetRoundDescFlags(side + 2 * (main->round - 1));
}

constexpr uint16_t kRoundFlagStatus = 0x2000;
constexpr uint16_t kRoundFlagBackfire = 0x8000;

}  // namespace

void SetEfxActive() { gEfxFlags.efxSpellActive = 1; }
void ClearEfxActive() { gEfxFlags.efxSpellActive = 0; }
void SetDragonStageFlag() { gEfxFlags.efxDragonStage = 1; }

int GetEfxDistanceOffset() {
  switch (BattleAnimDistanceMode()) {
    case 1: return 16;
    case 2: return 24;
    default: return 0;
  }
}

void SetSideAnimPositions(int side, int x, int y) {
  const int first = side == 0 ? 0 : 2;
  for (int i = first; i < first + 2; ++i) {
    if (AnimInstance* anim = gBattleAnimSlots[i]) {
      anim->x = static_cast<int16_t>(x);
      anim->y = static_cast<int16_t>(y);
    }
  }
}

bool AreHpBarEffectsIdle() { return gEfxFlags.efxHpBarBusy == 0 && gEfxFlags.efxSpellActive == 0; }

void TakeEfxLiveSubProc() { ++gEfxFlags.efxLiveSubProcs; }

void GiveBackEfxLiveSubProc() {
  // The counter is unsigned, so a give-back at 0 would wrap it to a huge count.
  if (gEfxFlags.efxLiveSubProcs != 0) --gEfxFlags.efxLiveSubProcs;
}

bool IsClassChangeAnimDone() {
  Proc* proc = gClassChangeAnimProc;
  // The kept pointer may outlast the proc, so liveness is tested before the user area is read.
  return proc && ProcIsLive(proc) && ProcUserArea<ClassChangeAnimState>(proc)->done == 1;
}

void EndClassChangeAnim() {
  ProcTerminate(gClassChangeAnimProc);
  gClassChangeAnimProc = nullptr;
}

int GetSpellCommandStage() { return gSpellCommandStage; }
void SetSpellCommandStage(int stage) { gSpellCommandStage = stage; }

EffectProc* EfxProcOf(Proc* proc) { return ProcUserArea<EffectProc>(proc); }

// The timer holds the calls still to wait. An entry of duration 3 returns its value once, then
// EFX_FRAME_WAIT twice, and the next call reads the following entry. Both timer and index start at
// 0.
uint16_t StepEfxFrameTable(int16_t* timer, int32_t* index, const EfxFrame* table) {
  if (*timer != 0) {
    *timer = static_cast<int16_t>(*timer - 1);
    return EFX_FRAME_WAIT;
  }
  const EfxFrame* entry = &table[*index];
  switch (entry->value) {
    case kEfxFrameStopA:
    case kEfxFrameStopB:
    case kEfxFrameStopC:
    case EFX_FRAME_END: return entry->value;
    case EFX_FRAME_HOLD:
      // Steps back to the entry before the marker; the increment below returns to the marker, so
      // that entry comes round each time its duration runs out. With the marker at index 3, entry
      // 2 repeats. The marker therefore needs an entry before it.
      --*index;
      entry = &table[*index];
      break;
    case EFX_FRAME_RESTART:
      *index = 0;
      entry = &table[0];
      break;
    default: break;
  }
  // A duration of 0 stores -1, and the 16-bit timer then needs 65,535 calls to wrap round to 0,
  // which makes 65,536 with this one.
  ++*index;
  *timer = static_cast<int16_t>(entry->duration - 1);
  return entry->value;
}

int32_t EfxFrameTableLength(const EfxFrame* table, int maxEntries) {
  int32_t frames = 0;
  for (int i = 0; i < maxEntries; ++i) {
    if (table[i].value >= kEfxFrameStopA) return frames;
    frames += table[i].duration == 0 ? 0x10000 : table[i].duration;
  }
  return -1;
}

void ClearSideEfxStates() { std::memset(gSideEfxStates, 0, sizeof gSideEfxStates); }
SideEfxState* GetSideEfxState(const AnimInstance* anim) { return &RecordOf(anim); }
uint16_t GetSideEfxFlags(const AnimInstance* anim) { return RecordOf(anim).flags; }
void SetSideEfxFlags(const AnimInstance* anim, uint16_t bits) { RecordOf(anim).flags |= bits; }
uint8_t GetSideEfxValue(const AnimInstance* anim) { return RecordOf(anim).kind; }
void SetSideEfxValue(const AnimInstance* anim, uint8_t kind) { RecordOf(anim).kind = kind; }
void SetSequencePaletteFlag(uint8_t flag) { gSideEfxStates[0].paletteFlag = flag; }
uint8_t GetSequencePaletteFlag() { return gSideEfxStates[0].paletteFlag; }

uint8_t GetActiveEfxValue() {
  // The lookup goes through the instance stored in the record, and the first record's answer wins
  // when both sides have a kind.
  const uint8_t first = RecordOf(gSideEfxStates[0].anim).kind;
  if (first != 0) return first;
  return RecordOf(gSideEfxStates[1].anim).kind;
}

bool IsSideEfxIntroDone(const AnimInstance* anim) { return RecordOf(anim).flags & kSideEfxIntroDone; }
bool IsSideEfxEndDone(const AnimInstance* anim) { return RecordOf(anim).flags & kSideEfxEndDone; }
void RequestSideEfxEnd(const AnimInstance* anim) { SetSideEfxFlags(anim, kSideEfxEndRequested); }
void MarkSideDiedInDragonSequence(const AnimInstance* anim) { SetSideEfxFlags(anim, kSideEfxDiedInDragon); }
void MarkSideDiedInSpecialSequence(const AnimInstance* anim) { SetSideEfxFlags(anim, kSideEfxDiedInSpecial); }
bool HasSideEfxFlag1000(const AnimInstance* anim) { return RecordOf(anim).flags & kSideEfxDiedInDragon; }
bool HasSideEfxFlag2000(const AnimInstance* anim) { return RecordOf(anim).flags & kSideEfxDiedInSpecial; }

void HideLeftAnimsForSequence() {
  const uint8_t kind = GetActiveEfxValue();
  if (kind == kSideEfxSpecial || kind == kSideEfxDragon) HideSideAnims(0);
}

int SpriteWidthOf(uint32_t attributes) { return SpriteDimension(kSpriteWidths, attributes); }
int SpriteHeightOf(uint32_t attributes) { return SpriteDimension(kSpriteHeights, attributes); }

void StartHitOnAnim(AnimInstance* target, int isMiss) {
  StartHitReaction(target, isMiss, kHitQuakeNormal, kHitQuakeCritical);
}

// Both presets are the same, so a critical blow shakes no harder here.
void StartHitOnAnimHeavy(AnimInstance* target, int isMiss) {
  StartHitReaction(target, isMiss, kHitQuakeHeavy, kHitQuakeHeavy);
}

// The target only names a side; the reactions run on the main instances of the slots. The order is
// dodge test, status colours, choice of the struck side, then HP comparison.
void StartHitReaction(AnimInstance* target, int isMiss, int normalPreset, int criticalPreset) {
  const int side = IsAnimOnRight(target);
  const int other = 1 - side;
  AnimInstance* ownMain = MainAnimOfSide(side);
  AnimInstance* opponentMain = MainAnimOfSide(other);
  if (isMiss == 1) {
    StartEfxAvoid(ownMain);
    return;
  }
  if (isMiss != 0) return;

  const uint16_t ownFlags = PreviousRoundFlags(ownMain, side);
  const uint16_t opponentFlags = PreviousRoundFlags(opponentMain, other);
  // The opponent's status colour starts first.
  if ((opponentFlags & kRoundFlagStatus) && opponentMain && GetStatusEfxState(opponentMain) == 0) {
    SetStatusEfxState(opponentMain, 1);
  }
  if ((ownFlags & kRoundFlagStatus) && ownMain && GetStatusEfxState(ownMain) == 0)
    SetStatusEfxState(ownMain, 1);

  // A blow that falls back on the striker changes the striker's HP.
  const bool backfire = ((ownFlags | opponentFlags) & kRoundFlagBackfire) != 0;
  // A target on the right makes side 1 struck and side 0 the striker; with the backfire flag in
  // either side's round the two swap.
  const int struckSide = backfire ? other : side;
  AnimInstance* struck = MainAnimOfSide(struckSide);
  AnimInstance* struckSecond = SecondAnimOfSide(struckSide);
  AnimInstance* striker = MainAnimOfSide(1 - struckSide);

  // HP values alternate between the sides too, so the next value of one side is two entries on.
  // Side 1 with hpIndex 3 compares entries 7 and 9.
  const int index = struckSide + 2 * gBattleAnimSetup.hpIndex[struckSide];
  if (GetRoundHpValue(index) == GetRoundHpValue(index + 2)) {
    StartEfxNoDamage(struck, struckSecond, 0);
    return;
  }
  StartEfxHPBar(struck);
  StartEfxHitQuake(struck, striker, striker && IsCriticalAnimMode(striker) ? criticalPreset : normalPreset);
  StartEfxFlashHPBar(struck, 0, 5);
  StartFlashUnit(struck, 0, 8, 0);
}

// Works like StartHitReaction but reads no round flags: no status colour starts and no backfire
// moves the effect to the other side.
void StartHitMissReaction(AnimInstance* anim, int isMiss) {
  const int side = IsAnimOnRight(anim);
  AnimInstance* ownMain = MainAnimOfSide(side);
  AnimInstance* opponentMain = MainAnimOfSide(1 - side);
  if (isMiss == 1) {
    StartEfxAvoid(ownMain);
    return;
  }
  if (isMiss != 0) return;
  const int index = side + 2 * gBattleAnimSetup.hpIndex[side];
  if (GetRoundHpValue(index) == GetRoundHpValue(index + 2)) {
    gEfxFlags.efxDrainStage = 2;
    StartEfxNoDamage(ownMain, SecondAnimOfSide(side), 1);
    return;
  }
  StartEfxHPBarResire(ownMain);
  StartEfxHitQuake(ownMain, opponentMain,
                   opponentMain && IsCriticalAnimMode(opponentMain) ? kHitQuakeCritical : kHitQuakeNormal);
  StartEfxFlashHPBar(ownMain, 0, 5);
  StartFlashUnit(ownMain, 0, 8, 0);
}

void StartStatusHitOnAnim(AnimInstance* anim, int isMiss) {
  AnimInstance* main = MainAnimOfSide(IsAnimOnRight(anim));
  if (isMiss == 1) {
    StartEfxAvoid(main);
  } else if (isMiss == 0) {
    StartEfxStatusCHG(main);
  }
}

namespace {

constexpr ProcCommand kSubAnimPlayerScript[] = {
    ProcCmdName("ekrsubAnimeEmulator"),
    ProcCmdSetRoutine(RunSubAnimPlayer),
    ProcCmdEnd(),
};

// The routine that started each player, by its proc's place in the pool, for
// a test's observer of sprite drawing: a gain arrow the player draws frames
// later is its starter's. Kept beside the pool, not in the proc's record the
// quick saves store; null while no observer is installed.
const char* sSubAnimDrawers[kMaxProcs];

// Valid only for a proc that InProcPool accepts, since the index is its distance from the pool's
// start.
const char*& SubAnimDrawer(const Proc* proc) { return sSubAnimDrawers[proc - gProcPool]; }

bool InProcPool(const Proc* proc) { return proc >= gProcPool && proc < gProcPool + kMaxProcs; }

constexpr uint32_t kFrameWordKindEnd = 0;
constexpr uint32_t kFrameWordKindWait = 4;

}  // namespace

SubAnimPlayer* SubAnimPlayerOf(Proc* proc) { return ProcUserArea<SubAnimPlayer>(proc); }

// The word list is kept by pointer and read on later steps, so it must outlive the player. The
// cleared timer makes the first run read the first word at once.
Proc* StartSubAnimPlayer(int x, int y, const uint32_t* frames, int loopMode, uint32_t attr2Base,
                         uint32_t attrAddend, Proc* parent) {
  Proc* proc = ProcSpawn(kSubAnimPlayerScript, parent);
  if (InProcPool(proc)) SubAnimDrawer(proc) = gSpriteDrawObserver ? gSpriteDrawer : nullptr;
  SubAnimPlayer* player = SubAnimPlayerOf(proc);
  *player = {};
  player->loopMode = static_cast<uint8_t>(loopMode);
  player->baseX = static_cast<int16_t>(x);
  player->baseY = static_cast<int16_t>(y);
  player->frames = frames;
  player->attr2Base = attr2Base;
  player->attrAddend = attrAddend;
  return proc;
}

void RunSubAnimPlayer(Proc* proc) {
  SubAnimPlayer* player = SubAnimPlayerOf(proc);
  if (player->timer == 0) {
    const uint32_t* at = player->frames + player->index;
    // A list that runs off its data stops as at its end.
    const uint32_t word = player->index >= 0 && AnimReadableBytes(at) >= 4 ? *at : kAnimWordEnd;
    const uint32_t kind = (word >> 24) & 0x3F;
    if (kind == kFrameWordKindWait) {
      ++player->index;
      player->timer = static_cast<int16_t>((word & 0xFFFF) - 1);
    } else if (kind == kFrameWordKindEnd) {
      switch (player->loopMode) {
        case kSubAnimStopAtEnd: ProcStopRoutine(proc); break;
        case kSubAnimRestart:
          player->index = 0;
          player->timer = 0;
          break;
        case kSubAnimHoldLast:
          // Goes back to the last word, which plays again for its full time; with only an end word
          // the index stays at 0.
          if (player->index > 0) --player->index;
          player->timer = 0;
          break;
        default: player->timer = static_cast<int16_t>(0xFFFF); break;
      }
    } else {
      player->spriteList = ConsoleAddress<const uint8_t>(word & kAnimWordFrameListMask);
      ++player->index;
      // The duration is split: bits 0-1 are its low part, bits 28-30 its high part. With 2 in the
      // first and 1 in the second it is 2 + 4 = 6, so the timer gets 5 and the frame lasts six
      // runs.
      player->timer = static_cast<int16_t>(((word & 3) | ((word >> 26) & 0x1C)) - 1);
    }
  } else {
    player->timer = static_cast<int16_t>(player->timer - 1);
  }
  // Comes after the timing, so a hidden player still moves through its list.
  if (player->hidden || !player->spriteList) return;
  // Drawn through a stand-in instance: the interpreter's writer needs one.
  AnimInstance stand = {};
  stand.x = static_cast<int16_t>(player->baseX + player->offsetX);
  stand.y = static_cast<int16_t>(player->baseY + player->offsetY);
  stand.oamBase = static_cast<uint16_t>(player->attr2Base);
  stand.oamAttrAdd = player->attrAddend;
  stand.spriteList = player->spriteList;
  const char* starter = InProcPool(proc) ? SubAnimDrawer(proc) : nullptr;
  const SpriteDrawerScope drawer(starter ? starter : gSpriteDrawer);
  DrawAnimSpritesNow(&stand);
}

// Adding 1 makes n itself possible: n = 3 divides by 4 and leaves 0 to 3. n must not be -1, as the
// divisor would be 0.
int RandomBelowOrEqual(int n) { return BiosModulo(static_cast<int32_t>(NextSecondaryRandom()), n + 1); }
