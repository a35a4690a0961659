// The fire tomes' member "efxFire": Fire (variant 0) and Elfire (variant 1)
// share one main timeline; Elfire lands with its own impact layers.
#pragma once

#include "battleanim/efx_layers.h"
#include "data/efx_frame_table_index.h"

extern const EfxStarterRow kFireStarter;    // index 22
extern const EfxStarterRow kElfireStarter;  // index 23
extern const EfxTimeline kFireTimeline;

extern const EfxBgLayer kFireBgLayer;
extern const EfxObjLayer kFireObjLayer;
extern const EfxBgLayer kFireHitBgLayer;
extern const EfxStaticBgLayer kElfireBgLayer;
extern const EfxBgColLayer kElfireBgColLayer;
extern const EfxObjLayer kElfireObjLayer;
// Elfire's colour strip; a boss's palette pulse starts from its first colours.
constexpr uint32_t kElfireColorStrip = 0x08844174;

// The family's frame tables with the frames each is meant to last.
constexpr int kFireFrameTableCheckCount = 3;
extern const EfxFrameTableCheck kFireFrameTableChecks[];  // no bound: see efx_frame_table_index.h
