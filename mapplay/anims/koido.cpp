/*
 * Slides a unit's map sprite one tile by handing a moving unit a three-command script and waiting
 * until it has stopped. BeginSlide fills the process's record and starts the movement, then
 * KoidoWait polls and cleans up according to the mode. The detached form wraps the same wait in a
 * pause of game logic, so the pause and resume calls in its script have to stay paired.
 */
#include "mapplay/anims/koido.h"

#include "engine/core/main_loop.h"
#include "engine/core/proc.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_sprites.h"
#include "rules/unit_table.h"

namespace {

void KoidoWait(Proc* proc) {
  if (MoveUnitIsAnyMoving()) return;
  KoidoState* koido = ProcUserArea<KoidoState>(proc);
  const int mode = koido->script[kKoidoModeByte];
  // The sprite goes before the refresh below, so the map's own sprites are rebuilt with the moving
  // one already gone.
  if (mode != kKoidoKeepSprite && koido->sprite) MoveUnitEnd(koido->sprite);
  ProcStopRoutine(proc);
  if (mode == kKoidoRefreshMaps) {
    RefreshUnitAndFogMaps();
    RefreshUnitSprites();
    SyncMapSpriteAnimFrame();
  }
}

void PauseLogic(Proc*) { PauseLogicProcs(); }
void ResumeLogic(Proc*) { ResumeLogicProcs(); }

MoveUnit* SpawnSlideSprite(MapUnit* unit) {
  const uint32_t abilities = UnitAbilities(unit);
  if (!(abilities & kAbilityMounted)) return MoveUnitSpawnForUnit(unit);
  const int klass = (abilities & kAbilityLightMount) ? kKoidoLightMountedClass : kKoidoMountedClass;
  return MoveUnitSpawnWithAppearance(unit, klass, kKoidoMountedPaletteBank);
}

void BeginSlide(Proc* proc, MapUnit* unit, int direction, int mode) {
  if (!proc) return;
  KoidoState* koido = ProcUserArea<KoidoState>(proc);
  *koido = KoidoState{};
  koido->unit = unit;
  koido->direction = static_cast<uint8_t>(direction);
  koido->script[0] = kMoveCameraOff;
  koido->script[1] = static_cast<uint8_t>(direction);
  koido->script[2] = kMoveStop;
  // The mode sits at index 4, behind the stop command at index 2, so the movement does not read it
  // as a step.
  koido->script[kKoidoModeByte] = static_cast<uint8_t>(mode);
  koido->sprite = SpawnSlideSprite(unit);
  if (koido->sprite) MoveUnitRunScript(koido->sprite, koido->script);
}

}  // namespace

const ProcCommand kKoidoScript[] = {
    ProcCmdName("KOIDO"),
    ProcCmdSetRoutine(KoidoWait),
    ProcCmdEnd(),
};

const ProcCommand kKoidoDetachedScript[] = {
    ProcCmdName("KOIDOAMM"),
    ProcCmdCall(PauseLogic),
    ProcCmdSetRoutine(KoidoWait),
    ProcCmdCall(ResumeLogic),
    ProcCmdEnd(),
};

void StartKoido(MapUnit* unit, int direction, int mode, Proc* parent) {
  BeginSlide(ProcSpawnBlocking(kKoidoScript, parent), unit, direction, mode);
}

void StartKoidoDetached(MapUnit* unit, int direction) {
  BeginSlide(ProcSpawn(kKoidoDetachedScript, 3), unit, direction, kKoidoEndSprite);
}
