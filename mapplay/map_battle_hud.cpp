#include "mapplay/map_battle_hud.h"

#include "engine/core/proc.h"
#include "mapplay/map_battle.h"

namespace {

// NOT BUILT YET: the HP windows. This stand-in draws nothing and takes
// every HP change as drawn at once, so that a map battle does not wait for
// windows that are not there.
void MarkHpDrawn(Proc*) {
  for (MapAnimActor& actor : gMapAnimState.actors) actor.shownHp = static_cast<uint16_t>(actor.hp * 16);
  gMapAnimState.hpBarsBusy = 0;
}

const ProcCommand kHudStandInScript[] = {
    ProcCmdSetRoutine(MarkHpDrawn),
    ProcCmdEnd(),
};

}  // namespace

void StartMapBattleHud(Proc* parent) {
  if (!ProcFindByScript(kHudStandInScript)) ProcSpawn(kHudStandInScript, parent ? parent : ProcTree(3));
}
void EndMapBattleHud() { ProcTerminateAllByScript(kHudStandInScript); }

// NOT BUILT YET: the experience bar and level-up box; nothing is shown.
void RedrawMapHpLine(int) {}
void StartMapExpBar(Proc*) {}
void StartMapLevelUpBox(int, Proc*) {}
void StartStatGainArrows(int, int, int, Proc*) {}
void EndStatGainArrows() {}
void DrawStatGainMarker(int, int, int) {}
void DrawLevelUpStatMarker(int, int, int, int) {}
void DrawMapGauge(uint16_t*, const MapGaugeCell*, int, int, int) {}
