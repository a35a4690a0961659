#include "rules/move_unit.h"

#include "rules/rom_address.h"
#include "rules/unit_create.h"

// NOT BUILT YET: moving-unit sprites; none ever starts.
void MoveUnitClearSlots() {}
MoveUnit* MoveUnitSpawnForUnit(MapUnit*) { return nullptr; }
void MoveUnitEndAll() {}
bool IsMoveUnitDeathFadeActive() { return false; }
MoveUnit* MoveUnitFindForUnit(const MapUnit*) { return nullptr; }
void MoveUnitRunScript(MoveUnit*, const uint8_t*) {}
void MoveUnitRunScriptOnActive(const uint8_t*) {}
bool MoveUnitIsAnyMoving() { return false; }
void MoveUnitStartDeathFade(MoveUnit*) {}
void MoveUnitEnd(MoveUnit*) {}

// NOT BUILT YET: the path walk; a path ends on its last point.
void GetUnitDefinitionDestination(const UnitDefinition* definition, int* x, int* y, int) {
  if (definition->pathCount == 0) {
    *x = static_cast<int>(UnitDefinitionWord(definition) >> 8 & 0x3F);
    *y = static_cast<int>(UnitDefinitionWord(definition) >> 14 & 0x3F);
    return;
  }
  const uint8_t* last = WidenRomAddress(UnitDefinitionPath(definition)) + 8 * (definition->pathCount - 1);
  const int word = last[0] | last[1] << 8;
  *x = word & 0x3F;
  *y = word >> 6 & 0x3F;
}

// NOT BUILT YET: facing of moving units; nothing turns.
void MoveUnitFaceDefault() {}
