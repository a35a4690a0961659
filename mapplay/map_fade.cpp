#include "mapplay/map_fade.h"

#include "engine/core/main_loop.h"
#include "engine/core/proc.h"
#include "engine/display/shadows.h"
#include "rules/mapview/map_camera.h"
#include "rules/unit_states.h"

namespace {

constexpr int kFadeSteps = 16;

// The lock asked for by the start in progress. The process takes it in
// MapFadeStart, so a start refused as a duplicate never raises the lock it
// could not lower.
uint8_t sRequestedLock;

void MapFadeStart(Proc* proc) {
  MapFadeState* fade = ProcUserArea<MapFadeState>(proc);
  fade->counter = kFadeSteps;
  fade->lock = sRequestedLock;
  if (fade->lock) PauseLogicProcs();
  SetMapBgPriorities();
  SetBlendFirstTargets(0, 0, 1, 0, 0);
  SetBlendSecondTargets(0, 0, 0, 1, 1);
}

void MapFadeStep(Proc* proc) {
  MapFadeState* fade = ProcUserArea<MapFadeState>(proc);
  SetBlendEffect(1, fade->counter, kFadeSteps - fade->counter, 0);
  if (--fade->counter >= 0) return;
  ProcStopRoutine(proc);
  ClearBlendEffect();
  SetBgTileBase(2, 0);
  FillBgMap(BgMapBuffer(2), 0);
  RequestOneBgMapUpload(2);
}

void MapFadeEnd(Proc* proc) {
  ClearAllUnitsHiddenBit();
  if (ProcUserArea<MapFadeState>(proc)->lock) ResumeLogicProcs();
}

Proc* SpawnMapFade(int lock, Proc* parent) {
  sRequestedLock = lock ? 1 : 0;
  Proc* proc = ProcSpawnBlockingOrTree3(kMapFadeScript, parent);
  sRequestedLock = 0;
  return proc;
}

}  // namespace

const ProcCommand kMapFadeScript[] = {
    ProcCmdName("BMXFADE"),
    // Before the end callback: a refused start must not run MapFadeEnd.
    ProcCmdEndIfDuplicate(),
    ProcCmdSetOnEnd(MapFadeEnd),
    ProcCmdCall(MapFadeStart),
    ProcCmdCall(MapFadeStep),
    ProcCmdSetRoutine(MapFadeStep),
    ProcCmdEnd(),
};

void StartMapFade(int lock) { SpawnMapFade(lock, nullptr); }

void StartMapFadeBlocking(int lock, Proc* parent) { SpawnMapFade(lock, parent); }

bool IsMapFadeActive() { return ProcFindByScript(kMapFadeScript) != nullptr; }
