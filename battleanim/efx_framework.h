// The effect framework's shared state: the global effect flags and
// counters, the per-side sequence records and the spell-command stage, with
// the hit reaction the animations start.
#pragma once

#include <cstdint>

struct AnimInstance;
struct Proc;

struct EfxFlags {
  uint32_t efxHpBarBusy;  // an HP-bar reaction runs
  uint32_t efxSpellActive;
  uint32_t efxDeathEventWait;
  uint32_t efxHitQuakeActive;
  uint32_t efxQuakeBlocked;
  uint32_t efxLiveSubProcs;
  uint32_t efxDrainStage;
  uint32_t efxCommandRelease;  // an effect lets command 19 go on
  uint32_t efxDragonStage;
  int16_t efxQuakeOffsetX;
  int16_t efxQuakeOffsetY;
  uint16_t hpBarValue[2];
  uint16_t efxSpecialWeaponShown[2];
};
static_assert(sizeof(EfxFlags) == 48);

extern EfxFlags gEfxFlags;

// Sequence kinds and flags of SideEfxState.
constexpr uint8_t kSideEfxSpecial = 1;
constexpr uint8_t kSideEfxDragon = 2;
constexpr uint8_t kSideEfxTransform = 3;

struct SideEfxState {
  uint8_t kind;
  uint8_t paletteFlag;  // left record only
  uint16_t flags;
  Proc* sequenceProc;
  uint32_t cleared;
  AnimInstance* anim;
};

extern SideEfxState gSideEfxStates[2];  // left, right
void ClearSideEfxStates();
SideEfxState* GetSideEfxState(const AnimInstance* anim);

// The spell-command stage: 0 none, 1 command 61 ran, 2 a spell effect
// started, 3 the spell's quake turned strong.
int GetSpellCommandStage();
void SetSpellCommandStage(int stage);

// A sprite's size in pixels from its packed attributes 0 (low half) and 1
// (high half): by shape and size; -1 for the unused shape 3.
int SpriteWidthOf(uint32_t attributes);
int SpriteHeightOf(uint32_t attributes);

void StartHitOnAnim(AnimInstance* target, int isMiss);  // the reactions to a blow or a dodge

// ---- Pieces of the framework other parts call before it is built ----

// The battle background's tile buffer: 66 columns by 22 rows of map
// entries, of which the screen shows a window of 32 by 20 on BG2.
constexpr int kBattleBgBufferColumns = 66;
constexpr int kBattleBgBufferRows = 22;
extern uint16_t gBattleBgBuffer[kBattleBgBufferRows * kBattleBgBufferColumns];
void FillBattleBgBuffer(uint32_t value);  // two entries per word

// "ekrsubAnimeEmulator": a frame-word list played as a free-standing sprite
// group without an animation instance.
struct SubAnimPlayer {
  uint8_t loopMode;  // 0 stop at the end, 1 restart, 2 hold the last word
  uint8_t hidden;
  int16_t timer;
  int16_t index;
  int16_t baseX, offsetX;
  int16_t baseY, offsetY;
  const uint32_t* frames;
  const uint8_t* spriteList;
  uint32_t attr2Base;
  uint32_t attrAddend;
};
Proc* StartSubAnimPlayer(int x, int y, const uint32_t* frames, int loopMode, uint32_t attr2Base,
                         uint32_t attrAddend, Proc* parent);

// The kind of side sequence that runs (special 1, dragon 2, ...), 0: none.
int GetActiveEfxValue();
