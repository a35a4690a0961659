#include "mapplay/event_map_effects.h"

#include "engine/core/proc.h"
#include "rules/map_grids.h"
#include "rules/map_sprites.h"
#include "rules/unit_table.h"

// NOT BUILT YET: the event effect sequences.
void EventEfxSequenceA(Proc*) {}
void EventEfxSequenceB(Proc*) {}
void EventEfxSequenceC(Proc*) {}
void EventEfxSequenceD(Proc*) {}

// NOT BUILT YET: the item tile effect; nothing is shown.
void StartItemTileEffectA(Proc*, int, int) {}

// NOT BUILT YET: the event unit effect; the unit shows at once.
void StartEventUnitEffect(Proc*, MapUnit* unit) { unit->state &= ~kUnitHidden; }

// NOT BUILT YET: the warp effect; nothing is shown.
void StartUnitWarpEffect(Proc*, MapUnit*) {}
void EndUnitWarpEffect() {}

namespace {

struct WarpWait {
  int16_t frames;
  int16_t counter;
};

void StepWarpWait(Proc* proc) {
  WarpWait* wait = ProcUserArea<WarpWait>(proc);
  if (++wait->counter >= wait->frames) ProcTerminate(proc);
}

constexpr ProcCommand kWarpWaitScript[] = {
    ProcCmdYield(),
    ProcCmdSetRoutine(StepWarpWait),
    ProcCmdEnd(),
};

}  // namespace

// NOT BUILT YET: the warp's fade; the wait only counts its frames.
void StartWarpEffectWait(Proc* parent, int frames) {
  Proc* proc = ProcSpawnBlocking(kWarpWaitScript, parent);
  if (proc) *ProcUserArea<WarpWait>(proc) = {static_cast<int16_t>(frames), 0};
}

// NOT BUILT YET: the warp-in effect; the new unit shows at once.
void StartWarpInEffect(Proc*, int, int) {
  RefreshUnitAndFogMaps();
  RefreshUnitSprites();
}
