// The map effects of traps: the tile flashes (two palettes), the map-change
// toggle, the column sweep and the markers at a unit's tile. Each runs as a
// blocking child of the parent.
#pragma once

struct Proc;

void StartMapEffectVariantA(Proc* parent, int column, int row);
void StartMapEffectVariantB(Proc* parent, int column, int row);
void StartMapChangeEffect(Proc* parent, int ignored, int trapIndex);
void StartMapEffectTimed(Proc* parent, int column);
void StartMapEffectAtUnit(Proc* parent, int column, int row, int markerType);  // type 0..3
