// The map effects of traps: the tile flashes (two palettes), the map-change
// toggle, the column sweep and the markers at a unit's tile. Each runs as a
// blocking child of the parent (tree 3 without one).
#pragma once

#include <cstdint>

#include "engine/core/proc.h"

void StartMapEffectVariantA(Proc* parent, int column, int row);
void StartMapEffectVariantB(Proc* parent, int column, int row);
void StartMapChangeEffect(Proc* parent, int ignored, int trapIndex);
void StartMapEffectTimed(Proc* parent, int column);
void StartMapEffectAtUnit(Proc* parent, int column, int row, int markerType);  // type 0..3

// The effects' scripts, to find them while they run.
extern const ProcCommand kMapEffectAtUnitScript[];
extern const ProcCommand kMapEffectVariantScript[];
extern const ProcCommand kMapEffectTimedScript[];
extern const ProcCommand kMapChangeEffectScript[];

// Graphics, animation and animation index of the markers at a unit.
constexpr int kTrapMarkerKindCount = 4;
struct TrapMarkerKind {
  uint32_t graphics;
  uint32_t animation;
  int index;
};
extern const TrapMarkerKind kTrapMarkerKinds[kTrapMarkerKindCount];

// The sprite animations of the tile flashes and the column sweep.
constexpr uint32_t kMapEffectVariantAnimation = 0x087B8FF0;
constexpr uint32_t kMapEffectTimedAnimation = 0x087B8578;
