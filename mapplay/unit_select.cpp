#include "mapplay/unit_select.h"

#include "engine/core/key_state.h"
#include "engine/core/play_state.h"
#include "mapplay/battle_map_main.h"
#include "port/core/io_registers.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_camera.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/unit_table.h"
#include "screens/preparations.h"

namespace {

constexpr int kSlowCursorSpeed = 4;
constexpr int kFastCursorSpeed = 8;
// Between tiles the cursor takes only Select and the directions.
constexpr uint16_t kKeysBetweenTiles = 0xFCF4;

// Character or class ability of units the player never commands.
constexpr uint32_t kAbilityNeverActs = 0x100000;
// Hidden, acted, dead or gone: nobody the L key stops at.
constexpr uint32_t kNotCyclable = kUnitHidden | kUnitActed | kUnitDead | kUnitGone;
// Kept: the search stops at 62, the last player record, though ids go to 63.
constexpr int kLastCycledId = 62;

bool OutOfControl(const MapUnit* unit) {
  const int status = UnitStatusKind(unit);
  return status == kStatusSleep || status == kStatusBerserk;
}

// The scroll belongs to whichever cursor process runs: the player phase's,
// or the preparations screen's.
Proc* CursorOwner() {
  if (Proc* phase = ProcFindByScript(kPlayerPhaseScript)) return phase;
  return ProcFindByScript(kSallyCursorScript);
}

bool TryCycleToUnit(int id) {
  const MapUnit* unit = UnitBySlot(id);
  if (!unit || !unit->character || (unit->state & kNotCyclable) || OutOfControl(unit)) return false;
  StartCameraScrollTo(CursorOwner(), unit->x, unit->y);
  SetCursorTile(unit->x, unit->y);
  return true;
}

}  // namespace

void MovePlayerCursorByKeys() {
  KeyState* keys = gKeyState;
  MapScreenState& s = gMapScreenState;
  uint16_t moveKeys = keys->repeated;
  int speed = kSlowCursorSpeed;
  if ((keys->held & kKeyB) && s.cursorShownX % 8 == 0 && s.cursorShownY % 8 == 0) {
    moveKeys = keys->alternating;
    speed = kFastCursorSpeed;
  }
  MoveMapCursorByKeys(moveKeys);
  StepCursorTowardTarget(speed);
  ScrollCameraToCursor(speed);
  if (s.cursorShownX % 16 != 0 || s.cursorShownY % 16 != 0) keys->newPresses &= kKeysBetweenTiles;
}

int UnitSelectKind(const MapUnit* unit) {
  if (!unit) return kSelectNone;
  int faction = gPlayState.phase;
  if (gMapScreenState.flags & kMapFlagPreparations) {
    if (!IsUnitFreeToSwap(UnitCharacterNumber(unit))) return kSelectFixedInPrep;
    faction = kSidePlayer;
  }
  if ((unit->id & kSideMask) != faction) return kSelectViewOnly;
  if ((unit->state & kUnitActed) || (UnitAbilities(unit) & kAbilityNeverActs)) return kSelectDone;
  if (OutOfControl(unit)) return kSelectViewOnly;
  return kSelectable;
}

bool IsRegularClassUnit(const MapUnit* unit) {
  const int klass = UnitClassNumber(unit);
  return klass != kObjectClassA && klass != kObjectClassB;
}

void SelectNextUnitFromTile() {
  const MapScreenState& s = gMapScreenState;
  const int here = gBattleMapGrids.UnitMap[s.cursorY][s.cursorX];
  const int start = here >= 1 && here <= kLastPlayerId ? here + 1 : 1;
  for (int id = start; id <= kLastCycledId; ++id) {
    if (TryCycleToUnit(id)) return;
  }
  for (int id = 1; id <= start; ++id) {
    if (TryCycleToUnit(id)) return;
  }
}
