// The effect framework's shared state: the global effect flags and
// counters, the user area every effect proc lays out, the {value, duration}
// frame tables, the per-side sequence records, the hit-reaction dispatcher
// and the player of free-standing sprite groups.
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
  uint32_t efxLiveSubProcs;  // live effect layers; never below 0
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

// One per side: the sprite that stands in for the side's unit while an
// effect runs.
extern AnimInstance* gSideOverlayAnims[2];

void SetEfxActive();
void ClearEfxActive();
void SetDragonStageFlag();
int GetEfxDistanceOffset();  // 16 in distance mode 1, 24 in mode 2, else 0
void SetSideAnimPositions(int side, int x, int y);
bool AreHpBarEffectsIdle();  // no HP bar and no spell effect runs
// The live-layer counter: a layer takes one when it starts and gives it back
// once when it ends; the counter never goes below 0.
void TakeEfxLiveSubProc();
void GiveBackEfxLiveSubProc();

// The class-change show ("ekrClasschg"): its user fields, and the proc
// BeginClassChangeAnim keeps for the battle scene's wait.
struct ClassChangeAnimState {
  uint8_t done;
  int16_t counter;
  AnimInstance* anim;  // the old class's animation
};
extern Proc* gClassChangeAnimProc;
bool IsClassChangeAnimDone();  // false while no show runs
void EndClassChangeAnim();     // ends the show with its subtree

// The spell-command stage: 0 none, 1 command 61 ran, 2 a spell effect
// started, 3 the spell's quake turned strong.
int GetSpellCommandStage();
void SetSpellCommandStage(int stage);

// Frame tables: {value, duration} pairs. A value below 0x8000 is a frame
// (an index into the layer's tables); the rest are markers.
struct EfxFrame {
  uint16_t value;
  uint16_t duration;  // calls the value lasts; 0: 65,536
};
constexpr uint16_t kEfxFrameStopA = 0xFFFA;  // stop markers a layer tests itself
constexpr uint16_t kEfxFrameStopB = 0xFFFB;
constexpr uint16_t kEfxFrameStopC = 0xFFFC;
constexpr uint16_t EFX_FRAME_HOLD = 0xFFFD;     // the previous frame repeats for ever
constexpr uint16_t EFX_FRAME_RESTART = 0xFFFE;  // back to entry 0
constexpr uint16_t EFX_FRAME_END = 0xFFFF;
constexpr uint16_t EFX_FRAME_WAIT = 0xFFF9;  // result of a call that only counts down
constexpr uint16_t kEfxFrameMarkers = 0x8000;

// A pointer slot of an effect proc: what it holds is the effect's own.
union EfxLink {
  Proc* proc;
  AnimInstance* anim;
  const void* data;
  int32_t values[2];
};

// The user area of every effect proc. The framework's skeleton fills the
// fields after link3 for the procs it starts from descriptors.
struct EffectProc {
  uint8_t isMiss;   // 1: the round the effect answers is a miss (some starters keep a variant here)
  uint8_t variant;  // which of the effects sharing one main proc this is
  int16_t timer;    // main procs: the frame counter; layers: the frame table's countdown
  int16_t timer2, timer3, timer4;
  int16_t work[8];
  int32_t frameIndex;   // the frame table's current entry (low half)
  int32_t frameIndex2;  // a second index or a variant number
  const EfxFrame* frameTable;
  const uint32_t* gfxTableA;  // near tile maps, palette strips or sprite scripts (ROM addresses)
  const uint32_t* gfxTableB;  // far tile maps
  AnimInstance* anim;         // main procs: the caster; sprite layers: the effect sprite
  EfxLink link1, link2, link3;
  // Descriptor layers and timelines only.
  const void* descriptor;
  AnimInstance* owner;  // the instance the layer belongs to
  uint8_t kind;         // EfxLayerKind
  uint8_t counted;      // 1 while the proc holds one of efxLiveSubProcs
  uint16_t emitted;     // emitters: particles started so far
  uint32_t loadedGfx;   // per-frame graphics: the address loaded last
};

// A proc's effect user area.
EffectProc* EfxProcOf(Proc* proc);

uint16_t StepEfxFrameTable(int16_t* timer, int32_t* index, const EfxFrame* table);

// The frames a table shows before its end marker (a looping table: one
// pass); -1 when no marker ends it within maxEntries.
int32_t EfxFrameTableLength(const EfxFrame* table, int maxEntries);

// Sequence kinds and flags of SideEfxState.
constexpr uint8_t kSideEfxSpecial = 1;
constexpr uint8_t kSideEfxDragon = 2;
constexpr uint8_t kSideEfxTransform = 3;
constexpr uint16_t kSideEfxStarted = 0x0001;
constexpr uint16_t kSideEfxIntroDone = 0x0002;
constexpr uint16_t kSideEfxEndRequested = 0x0004;
constexpr uint16_t kSideEfxEndDone = 0x0008;
constexpr uint16_t kSideEfxDiedInDragon = 0x1000;
constexpr uint16_t kSideEfxDiedInSpecial = 0x2000;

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
uint16_t GetSideEfxFlags(const AnimInstance* anim);
void SetSideEfxFlags(const AnimInstance* anim, uint16_t bits);
uint8_t GetSideEfxValue(const AnimInstance* anim);
void SetSideEfxValue(const AnimInstance* anim, uint8_t kind);
void SetSequencePaletteFlag(uint8_t flag);
uint8_t GetSequencePaletteFlag();
uint8_t GetActiveEfxValue();  // the kind of the running sequence, 0 for none
bool IsSideEfxIntroDone(const AnimInstance* anim);
bool IsSideEfxEndDone(const AnimInstance* anim);
void RequestSideEfxEnd(const AnimInstance* anim);
void MarkSideDiedInDragonSequence(const AnimInstance* anim);
void MarkSideDiedInSpecialSequence(const AnimInstance* anim);
bool HasSideEfxFlag1000(const AnimInstance* anim);
bool HasSideEfxFlag2000(const AnimInstance* anim);
void HideLeftAnimsForSequence();

// A sprite's size in pixels from its packed attributes 0 (low half) and 1
// (high half): by shape and size; -1 for the unused shape 3.
int SpriteWidthOf(uint32_t attributes);
int SpriteHeightOf(uint32_t attributes);

// The reactions to a blow when it lands. isMiss 1 starts the dodge, any
// other value but 0 nothing.
constexpr int kHitQuakeNormal = 3;
constexpr int kHitQuakeCritical = 4;
constexpr int kHitQuakeHeavy = 5;
void StartHitOnAnim(AnimInstance* target, int isMiss);
void StartHitReaction(AnimInstance* target, int isMiss, int normalPreset, int criticalPreset);
void StartHitOnAnimHeavy(AnimInstance* target, int isMiss);
void StartHitMissReaction(AnimInstance* anim, int isMiss);  // the drain variant, on the anim's own side
void StartStatusHitOnAnim(AnimInstance* anim, int isMiss);

// "ekrsubAnimeEmulator": a frame-word list played as a free-standing sprite
// group without an animation instance.
constexpr uint8_t kSubAnimStopAtEnd = 0;
constexpr uint8_t kSubAnimRestart = 1;
constexpr uint8_t kSubAnimHoldLast = 2;
struct SubAnimPlayer {
  uint8_t loopMode;
  uint8_t hidden;
  int16_t timer;
  int16_t index;
  int16_t baseX, offsetX;
  int16_t baseY, offsetY;
  const uint32_t* frames;
  const uint8_t* spriteList;  // null before the first frame
  uint32_t attr2Base;         // low 16 bits used
  uint32_t attrAddend;        // added to each sprite's packed attributes 0 and 1
};
Proc* StartSubAnimPlayer(int x, int y, const uint32_t* frames, int loopMode, uint32_t attr2Base,
                         uint32_t attrAddend, Proc* parent);
SubAnimPlayer* SubAnimPlayerOf(Proc* proc);
void RunSubAnimPlayer(Proc* proc);

int RandomBelowOrEqual(int n);  // 0..n
