// Map tile effects and the effect sequences events start.
#pragma once

#include <cstdint>

#include "engine/core/proc.h"
#include "port/core/memory_map.h"

struct MapUnit;

void EventEfxSequenceA(Proc* parent);
void EventEfxSequenceB(Proc* parent);
void EventEfxSequenceC(Proc* parent);
void EventEfxSequenceD(Proc* parent);

// The background tile animation centred on a tile, as a blocking child (the
// two starters play the same animation).
void StartItemTileEffectA(Proc* parent, int column, int row);
void StartItemTileEffectB(Proc* parent, int column, int row);

// The warp at a tile, as a blocking child; halfway through it redraws the
// units, so that a unit created before it appears then.
void StartWarpInEffect(Proc* parent, int column, int row);

// The event unit effects: the warp at a unit, after which the unit shows
// (blocking); the warp's first frames at a unit; ending every warp; and the
// blocking wait that fades the warp's last frame out over `frames` frames.
void StartEventUnitEffect(Proc* parent, MapUnit* unit);
void StartUnitWarpEffect(Proc* parent, MapUnit* unit);
void EndUnitWarpEffect();
void StartWarpEffectWait(Proc* parent, int frames);

// The effects' scripts, to find them while they run.
extern const ProcCommand kWarpInEffectScript[];
extern const ProcCommand kEventUnitEffectScript[];
extern const ProcCommand kUnitWarpEffectScript[];
extern const ProcCommand kWarpEffectWaitScript[];
extern const ProcCommand kItemTileEffectAScript[];
extern const ProcCommand kItemTileEffectBScript[];

// Block positions in the item tile effect's sheet, one per frame.
constexpr int kItemTileEffectFrameCount = 12;
struct ItemTileEffectFrame {
  uint8_t column;
  uint8_t row;
};
extern const ItemTileEffectFrame kItemTileEffectFrames[kItemTileEffectFrameCount];

// The warp's tile-map frames: the first at a known place, the rest found in
// the ROM at start-up (0 without them: the warp keeps its timing with empty
// frames).
constexpr int kWarpFrameMapCount = 18;
constexpr uint32_t kWarpFirstFrameMap = 0x08A8E300;
extern uint32_t gWarpFrameMaps[kWarpFrameMapCount];
bool WarpFrameMapsFingerprint(const uint8_t* records, uint32_t address);
void BuildWarpFrameMaps(const uint8_t* records);  // null: no table

// --- The event effect sequences ---------------------------------------------------

// One frame of the sequences: ROM addresses of its compressed tiles, its
// palette and its compressed tile map.
struct EventEfxFrame {
  uint32_t tiles;
  uint32_t palette;
  uint32_t map;
};
constexpr int kEventEfxFrameCount = 90;
constexpr int kEventEfxAFirstCount = 20;
constexpr int kEventEfxASecondCount = 24;
constexpr int kEventEfxBCount = 12;
constexpr int kEventEfxCCount = 8;
constexpr int kEventEfxDCount = 26;
constexpr int kEventEfxAFirst = 0;
constexpr int kEventEfxASecond = kEventEfxAFirst + kEventEfxAFirstCount;
constexpr int kEventEfxB = kEventEfxASecond + kEventEfxASecondCount;
constexpr int kEventEfxC = kEventEfxB + kEventEfxBCount;
constexpr int kEventEfxD = kEventEfxC + kEventEfxCCount;
static_assert(kEventEfxD + kEventEfxDCount == kEventEfxFrameCount);

// Found in the ROM at start-up (all 0 without them: the sequences keep their
// timing with empty frames).
extern EventEfxFrame gEventEfxFrames[kEventEfxFrameCount];
bool EventEfxFramesFingerprint(const uint8_t* records, uint32_t address);
void BuildEventEfxFrames(const uint8_t* records);  // null: no table

extern const uint8_t kEventEfxADurations[kEventEfxASecondCount];
struct EventEfxCStep {
  uint8_t frame;
  uint8_t duration;
  uint8_t stretch;
};
extern const EventEfxCStep kEventEfxCSteps[kEventEfxCCount];

extern const ProcCommand kEventEfxSequenceAScript[];
extern const ProcCommand kEventEfxSequenceBScript[];
extern const ProcCommand kEventEfxSequenceCScript[];
extern const ProcCommand kEventEfxSequenceDScript[];
extern const ProcCommand kEventEfxStretchCtlScript[];

// While set, sequence C's line hook shows background 2 stretched to double
// height from the top.
constexpr uint32_t kEventEfxStretchFlagAddress = 0x03001C7C;  // 8-bit
inline uint8_t& EventEfxStretchFlag() { return *ConsoleAddress<uint8_t>(kEventEfxStretchFlagAddress); }
void EventEfxStretchHBlankHook();

// The shake of sequence D, a child of `parent`: it keeps the camera at the
// place it had at the start and background 2 at (8, 8) while off; while on,
// every `period` frames it moves both by the next of its mode's eight
// offsets (a mode above 2 takes mode 1's offsets times the mode).
extern const ProcCommand kMapShakeScript[];
extern const int8_t kMapShakeOffsets[3][8][2];
Proc* StartMapShake(Proc* parent);
void SetMapShake(Proc* shake, int mode, int period);
void StopMapShake(Proc* shake);
