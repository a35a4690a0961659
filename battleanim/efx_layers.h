// One skeleton for the effect family: layers (BG, BGCOL, OBJ, static BG,
// particle emitter, sound follower, whole-screen fade) are plain descriptor
// rows that run as ordinary procs, and a member's main proc is a timeline
// of rows {frame, distance rule, action}. The rows live in data/, one file
// per family.
//
// A layer started from a descriptor runs in its descriptor's tree and takes
// its first step in a later walk of that tree. A counted layer takes one of
// efxLiveSubProcs when it starts and its on-end callback gives it back
// exactly once, however it ends; a start that finds no free proc counts
// nothing and starts nothing.
#pragma once

#include <cstdint>

#include "battleanim/efx_framework.h"
#include "engine/core/proc.h"

struct AnimInstance;

// The script every descriptor proc runs: its name, the skeleton's on-end
// callback and per-frame routine.
struct EfxScript {
  ProcCommand commands[4];
};
void EfxLayerOnEnd(Proc* proc);
void EfxLayerStep(Proc* proc);
void EfxTimelineStep(Proc* proc);
constexpr EfxScript EfxLayerScript(const char* name) {
  return {{ProcCmdName(name), ProcCmdSetOnEnd(EfxLayerOnEnd), ProcCmdSetRoutine(EfxLayerStep), ProcCmdEnd()}};
}
constexpr EfxScript EfxTimelineScript(const char* name) {
  return {
      {ProcCmdName(name), ProcCmdSetOnEnd(EfxLayerOnEnd), ProcCmdSetRoutine(EfxTimelineStep), ProcCmdEnd()}};
}

enum EfxLayerKind : uint8_t {
  kEfxLayerBg,
  kEfxLayerBgCol,
  kEfxLayerObj,
  kEfxLayerStaticBg,
  kEfxLayerEmitter,
  kEfxLayerSoundFollower,
  kEfxLayerFade,
  kEfxLayerTimeline,  // a member's main proc
  kEfxLayerRoutine,   // a member's own small routine (EfxRoutineLayer)
};

// The head of every layer descriptor.
struct EfxLayerHeader {
  EfxScript script;
  EfxLayerKind kind;
  uint8_t tree;       // process tree it runs in (3 for most)
  uint8_t tag;        // process tag (10 for palette layers), 0 none
  uint8_t uncounted;  // 1: it takes none of efxLiveSubProcs (timelines never do)
};

// A header for a descriptor named `name`, e.g.
//   constexpr EfxBgLayer kFireBg = {.header = EfxHeader("efxFireBG", kEfxLayerBg), ...};
constexpr EfxLayerHeader EfxHeader(const char* name, EfxLayerKind kind, uint8_t tree = 3, uint8_t tag = 0,
                                   uint8_t uncounted = 0) {
  return {kind == kEfxLayerTimeline ? EfxTimelineScript(name) : EfxLayerScript(name), kind, tree, tag,
          uncounted};
}

// How a BG layer's maps reach the map buffer.
enum EfxMapCopy : uint8_t {
  kEfxMapCompressed,  // LZ77 maps, 30 x 20 entries copied
  kEfxMapSized,       // one LZ77 map of width x height, no distance choice
  kEfxMapSizedPlain,  // kEfxMapSized, never mirrored, whichever side the owner stands on
  kEfxMapFullScreen,  // uncompressed 30 x 20 maps
};

// BG1's scroll when the layer starts.
enum EfxScrollRule : uint8_t {
  kEfxScrollKeep,
  kEfxScrollReset,  // (0, 0)
  kEfxScrollSide,   // modes other than 0: x 24 for an owner on the left, 232 on the right
  kEfxScrollResetThenSide,
  kEfxScrollSideReversed,  // modes other than 0: x 232 for an owner on the left, 24 on the right
  kEfxScrollSideAlways,    // kEfxScrollSide in every mode, mode 0 included
  kEfxScrollResetThenSideReversed,
  kEfxScrollSideEveryStep,  // kEfxScrollSide, set again at every step (a BG layer's)
};

// What a BG layer does when its table ends.
constexpr uint8_t kEfxEndClearMap = 0x01;
constexpr uint8_t kEfxEndRestoreBlend = 0x02;
constexpr uint8_t kEfxEndResetOffset = 0x04;  // BG1 back to (0, 0)

// A sound a BG layer plays when a new frame value v begins: row v, at a
// fixed x with its own curve.
struct EfxPlacedSound {
  uint16_t sound;
  int16_t x;
  uint8_t curve;
};

// What a column fill does to the map buffer after each new map.
enum EfxFillKind : uint8_t {
  kEfxFillAddBank,    // the effect's palette bank and tile base added to the entries there
  kEfxFillBlankSide,  // entry 0 at the owner's screen edge: the first `width` columns for an owner
                      // on the left, the last on the right (`column` unused)
  kEfxFillEntry,      // every entry set to entries[frame value]
};

// Columns of the map buffer a BG layer fills after each new map (maps
// narrower than the screen). `modes` bit m: done in distance mode m; 0: in
// every mode.
struct EfxColumnFill {
  uint8_t column;
  uint8_t width;  // 0: none
  uint8_t row;
  uint8_t height;
  EfxFillKind kind;
  uint8_t modes;
  const uint16_t* entries;  // kEfxFillEntry, by frame value
};
// The three blank columns at the owner's edge, in distance modes other than 0.
constexpr uint8_t kEfxModesNotNear = 0x1E;
constexpr EfxColumnFill kEfxBlankSideColumns = {0, 3, 0, 20, kEfxFillBlankSide, kEfxModesNotNear, nullptr};

// How a background layer moves BG1 while it runs. Offsets marked "by
// side" are negated for an owner on the right.
struct EfxScrollMotion {
  int8_t startDx, startDy;  // added once after the scroll rule; dx by side
  int8_t stepDx, stepDy;    // added at every step
  uint8_t wrapX;            // non-0: a scroll of its own, x = (x + stepDx) mod wrapX from 0 and y 0
  uint8_t sweepFrom;        // the step (1 first) a sweep of x from 0 begins; 0 none
  uint8_t sweepSteps;
  int16_t sweepTo;  // the sweep's last x, by side
};

struct EfxBgLayer {
  EfxLayerHeader header;
  const EfxFrame* frames;
  const uint32_t* nearMaps;       // ROM addresses by frame value
  const uint32_t* farMaps;        // null: the near maps at every distance
  const uint32_t* frameGfx;       // per-frame graphics by frame value (8 KB, loaded when changed), or null
  const uint32_t* framePalettes;  // per-frame palettes by frame value, or null
  uint32_t gfx;                   // loaded at the start; 0 none
  uint16_t gfxSize;
  uint32_t palette;  // loaded at the start; 0 none
  EfxMapCopy copy;
  uint8_t width, height;  // kEfxMapSized
  EfxScrollRule scroll;
  uint8_t blend;  // 1: SetupEfxBlend at the start
  uint8_t end;    // kEfxEnd* bits
  EfxColumnFill fill;
  const EfxPlacedSound* valueSounds;  // by frame value, or null
  EfxScrollMotion motion;
  uint8_t windowsOff;  // 1: the window-enable bits cleared after the blend is set up
};
// A BG layer whose maps are null keeps its frame table and end but draws
// no map (a list the ROM did not give).

enum EfxColorTransform : uint8_t {
  kEfxColorsAsStored,   // frame v loads the palette at strip + 32 v
  kEfxColorsWhitened,   // frame v loads the one palette at strip brightened toward white by level v (0-16)
  kEfxColorsByRoutine,  // frame v loads what the member's `colors` makes of it (nothing when it fails)
};

struct EfxBgColLayer {
  EfxLayerHeader header;
  const EfxFrame* frames;
  uint32_t strip;
  EfxColorTransform transform;
  uint8_t loadFirst;                         // 0: nothing at the start; n: frame value n - 1 at the start
  uint8_t end;                               // kEfxEndRestoreBlend: the blend ends with the colours
  uint8_t sleep;                             // steps before the table starts
  bool (*colors)(int value, uint16_t* out);  // kEfxColorsByRoutine: a palette's 16 colours
};

// Which instance a row or layer is placed at, from the member's caster.
enum EfxTarget : uint8_t {
  kEfxAtCaster,
  kEfxAtOpponent,
};

struct EfxTimedSound {
  int16_t frame;  // of the layer's own timer, 1 in its first step
  uint16_t sound;
  EfxTarget at;  // whose x pans it: the layer's owner (kEfxAtCaster) or the owner's opponent
};

struct EfxScriptSwap {
  int16_t frame;
  uint32_t scripts[4];  // as EfxObjLayer::scripts
  uint32_t palette;     // sprite colours loaded with the swap; 0 none
  uint32_t gfx;         // sprite tiles (4 KB) loaded with the swap; 0 none
};

// Whose tiles and palette an effect sprite draws with.
enum EfxObjGfx : uint8_t {
  kEfxObjEffectSet,    // the effect sprite tiles and palette
  kEfxObjUnitTiles,    // the owner's own tiles and palette
  kEfxObjUnitPalette,  // effect tiles in the owner's palette
  kEfxObjFacingTiles,  // the tiles and palette of the side facing the owner
};

struct EfxObjLayer {
  EfxLayerHeader header;
  uint32_t scripts[4];  // near-left, near-right, far-left, far-right (ROM)
  uint32_t palette;     // 0 none
  uint32_t gfx;         // 0 none
  uint16_t gfxSize;
  int16_t dx, dy;     // from the owner's position; dx is negated on the left side
  int16_t lifetime;   // the sprite is deleted and the layer ends at this frame; 0: when its script ends
  uint8_t follow;     // 1: keeps to the owner's x each frame
  uint8_t priority;   // 0: 120 (CreateEfxObjAnim), else this priority
  EfxObjGfx gfxFrom;  // tiles and palette
  uint16_t attrAdd;   // added to the sprite's attributes (0x400: semi-transparent)
  const EfxScriptSwap* swaps;
  uint8_t swapCount;
  const EfxTimedSound* sounds;
  uint8_t soundCount;
  uint8_t keepSprite;    // 1: the layer ends without deleting its sprite, which runs its script out
  uint8_t dxEitherSide;  // 1: dx added on both sides, not negated on the left
  uint8_t attrPriority;  // 0: as created; n: the sprite's attribute priority bits set to n - 1
  // 1: the sprite is made on the placeholder script and `scripts` is
  // unused; the swaps give every real script, the first at frame 1.
  uint8_t onPlaceholder;
};

struct EfxStaticBgLayer {
  EfxLayerHeader header;
  uint32_t gfx;
  uint16_t gfxSize;
  uint32_t palette;
  uint32_t nearMap, farMap;
  EfxMapCopy copy;
  uint8_t width, height;
  EfxScrollRule scroll;
  uint8_t blend;
  uint8_t end;  // kEfxEnd* bits
  EfxColumnFill fill;
  int16_t lifetime;  // the frame it ends at
  EfxScrollMotion motion;
  uint8_t windowsOff;  // 1: the window-enable bits cleared after the blend is set up
  // n: the start clears the effect map and only decompresses the (compressed
  // or sized) map into the effect tile buffer, which is copied into the
  // effect map at each of the first n steps; 0: the map is copied once at
  // the start.
  uint8_t copySteps;
};

struct EfxPoint {
  int16_t x, y;
};

// Where an emitter puts particle n, from positions[n % positionCount].
enum EfxEmitPlace : uint8_t {
  kEfxEmitFromOwner,          // the offset from the owner, the same on both sides
  kEfxEmitFromOwnerMirrored,  // the offset from the owner, x negated on the left side
  kEfxEmitFromOwnerFacing,    // the offset from the owner, x negated on the right side
  kEfxEmitOnScreen,           // the screen position itself
};

struct EfxEmitterLayer;
// A member's own part of particle n, run after the particle layer (if any).
using EfxEmitRoutine = void (*)(const EfxEmitterLayer& layer, AnimInstance* owner, int n);

// Particles on the steps firstStep, firstStep + interval, ... until `count`
// have started; the emitter ends with its last particle, or at its
// lifetime when it has one.
struct EfxEmitterLayer {
  EfxLayerHeader header;
  uint16_t interval;          // steps between particles; 0: 1
  uint16_t count;             // particles in all
  const EfxPoint* positions;  // taken in turn; null: (0, 0)
  uint8_t positionCount;
  EfxEmitPlace place;
  const EfxObjLayer* particle;  // null: the member's `emit` makes them
  uint16_t sounds[2];           // alternating, at the owner's x; 0 none
  uint16_t firstStep;           // the step of the first particle (1 first); 0: 1
  int16_t lifetime;             // the step it ends at; 0: with its last particle
  EfxEmitRoutine emit;          // may be null
};

// Replays a sound at every `interval`-th step at the centre of its owner, a
// moving sprite (its x where it has no sprite drawn), until it is ended.
struct EfxSoundFollower {
  EfxLayerHeader header;
  uint16_t sound;
  uint16_t interval;
};

// A whole-screen palette effect over gFlashPalette in the vertical-blank
// tree: a flash of one colour, or a fade out or in over white or black.
enum EfxFadeKind : uint8_t {
  kEfxFadeFlash,     // fill (unless noFill) and hold
  kEfxFadeWhiteOut,  // hold the normal colours, then fade to white
  kEfxFadeWhiteIn,   // hold white, then fade back
  kEfxFadeBlackOut,
  kEfxFadeBlackIn,
};
struct EfxFadeLayer {
  EfxLayerHeader header;
  EfxFadeKind fadeKind;
  uint8_t noFill;      // flash: keep what gFlashPalette holds
  uint16_t color;      // flash colour
  uint32_t keptBanks;  // bit n: palette bank n keeps the palette buffer's colours
};

// Timeline rows. A row fires when the main proc's timer reaches its frame:
// `frame` in every distance mode, or frame + GetEfxDistanceOffset(), or its
// own `nearFrame` in distance mode 0.
enum EfxDistanceRule : uint8_t {
  kEfxFrameFixed,
  kEfxFramePlusD,
  kEfxFrameNearColumn,
  kEfxFramePlusDNearColumn,  // `nearFrame` in distance mode 0, frame + d in the others
};

enum EfxAction : uint8_t {
  kEfxActLayer,       // layer at `at`
  kEfxActSound,       // PlayEfxSound(args[0], 256, at's x, 1)
  kEfxActPan,         // StartFarAttackPan(at, args[0])
  kEfxActFlash,       // fade descriptor `layer` with hold args[0], fade args[1]
  kEfxActAlpha,       // StartEfxAlpha(at, args[0..4])
  kEfxActRaster,      // StartRestRst(at, args[0..3])
  kEfxActRestWin,     // StartRestWin(at, args[0], args[1]), then StartTwobaiRst(at, args[2]) unless 0
  kEfxActQuake,       // StartEfxQuake(args[0])
  kEfxActMagicQuake,  // StartMagicQuake(at, args[0], args[1])
  kEfxActBlend,       // SetBlendEffect(args[0..3])
  kEfxActScroll,      // SetBgScroll(args[0], args[1], args[2])
  kEfxActHit,         // hit mark on the opponent, then the reaction of kind args[0]
  kEfxActHitSound,    // PlayHitSound(opponent)
  kEfxActEnd,         // ClearEfxActive, then args[0]'s kEfxEnd* bits, then the proc finishes
  kEfxActMissBranch,  // on a miss the rest of this frame's rows are skipped
  kEfxActCall,        // the row's own routine
};

enum EfxHitKind : int16_t {
  kEfxHitStandard,  // StartHitOnAnim(opponent, isMiss)
  kEfxHitWeapon,    // the standard hit, then the critical or normal spark and the hit sound
  kEfxHitDrain,     // StartHitMissReaction(opponent, isMiss)
  kEfxHitHeal,      // StartHpBarLive(opponent)
  kEfxHitStatus,    // StartStatusHitOnAnim(opponent, isMiss)
  kEfxHitMarkOnly,
};

// kEfxActEnd's bits.
constexpr int16_t kEfxEndGlow = 0x01;      // EndSpellCastFx
constexpr int16_t kEfxEndTurnMark = 0x02;  // when the opponent has a round
constexpr int16_t kEfxEndTurnMarkAlways = 0x04;

struct EfxTimelineRow;
using EfxRowRoutine = void (*)(Proc* mainProc, const EfxTimelineRow& row);

struct EfxTimelineRow {
  uint16_t frame;
  uint16_t nearFrame;  // kEfxFrameNearColumn: the frame in distance mode 0
  EfxDistanceRule rule;
  EfxAction action;
  EfxTarget at;
  uint8_t variants;  // bit v: the row applies to variant v; 0: to every variant
  const EfxLayerHeader* layer;
  int16_t args[6];
  EfxRowRoutine call;  // kEfxActCall
};

// A layer run by a member's own routines: the skeleton spawns and counts
// it; `start` (may be null) runs once after the spawn, `step` every frame.
// A sprite kept in the user area's `anim` is deleted when the layer ends.
struct EfxRoutineLayer {
  EfxLayerHeader header;
  void (*start)(Proc* proc, EffectProc* e);
  void (*step)(Proc* proc, EffectProc* e);
};

// A routine layer whose sprite stands at a screen place: made on `owner`
// from one script for every distance and side, at (x, y), with its
// attribute priority set to `attrPriority` unless that is below 0; the
// layer ends at step `lifetime` (EfxScreenSpriteStep), its sprite with it.
Proc* StartEfxScreenSprite(const EfxRoutineLayer& layer, AnimInstance* owner, uint32_t script, int lifetime,
                           int x, int y, int attrPriority);
void EfxScreenSpriteStep(Proc* proc, EffectProc* e);

struct EfxTimeline {
  EfxLayerHeader header;  // kind kEfxLayerTimeline; the main proc's script
  const EfxTimelineRow* rows;
  uint16_t rowCount;
};

// A member as the starter table names it.
struct EfxStarterRow {
  const EfxTimeline* timeline;
  uint8_t glow;      // StartSpellCastFx at the start
  uint8_t missFlag;  // isMiss from the opponent's previous round
  uint8_t variant;
  int32_t variantNumber;  // frameIndex of the main proc
};

// The start of a member: SetEfxActive, the glow, ResetEfxBgOffset and the
// main proc in its tree, timer 0. Null, with nothing set, when no proc is
// free.
Proc* StartEfxMember(const EfxStarterRow& starter, AnimInstance* anim);

// A layer of any kind at `owner` (a fade: hold and fade 0). Null when
// nothing started.
Proc* StartEfxLayer(const EfxLayerHeader* layer, AnimInstance* owner);
Proc* StartEfxBgLayer(const EfxBgLayer& layer, AnimInstance* owner);
Proc* StartEfxBgColLayer(const EfxBgColLayer& layer, AnimInstance* owner);
Proc* StartEfxObjLayer(const EfxObjLayer& layer, AnimInstance* owner);
Proc* StartEfxStaticBgLayer(const EfxStaticBgLayer& layer, AnimInstance* owner);
Proc* StartEfxEmitter(const EfxEmitterLayer& layer, AnimInstance* owner);
Proc* StartEfxSoundFollower(const EfxSoundFollower& layer, AnimInstance* sprite);
Proc* StartEfxFade(const EfxFadeLayer& layer, AnimInstance* anim, int hold, int fade);
Proc* StartEfxRoutineLayer(const EfxRoutineLayer& layer, AnimInstance* owner);
// A proc of a member's own script in `tree`, counted as a layer is: its
// on-end callback gives the count back through EfxLayerOnEnd. Null when no
// proc is free.
Proc* StartEfxCountedProc(const ProcCommand* script, AnimInstance* owner, int tree = 3);

// The instance a row of a main proc names: the member's caster, or the
// caster's opponent (null without a caster).
AnimInstance* EfxRowInstance(Proc* mainProc, const EfxTimelineRow& row);
AnimInstance* EfxMainOpponent(Proc* mainProc);

// Carries out one row for a main proc, as its timeline does on the row's
// frame; false when the row ends the rows of this frame (a miss branch on a
// miss, or the end).
bool RunEfxTimelineRow(Proc* mainProc, const EfxTimelineRow& row);
// The frame a row fires at in the current distance mode.
int EfxTimelineRowFrame(const EfxTimelineRow& row);
