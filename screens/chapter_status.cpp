#include "screens/chapter_status.h"

#include "port/core/not_built.h"
#include "rules/unit_table.h"

// NOT BUILT YET: the chapter status screen; nothing opens.
void StartChapterStatus() { NotBuilt("chapter status screen", "StartChapterStatus"); }

// NOT BUILT YET: the preparations' chapter status screen; nothing opens.
void StartChapterStatusFromPrep(Proc*) { NotBuilt("chapter status screen", "StartChapterStatusFromPrep"); }

// NOT BUILT YET: the screen's own counting rule; until then every unit of
// the group that is neither dead, undeployed nor gone counts.
int CountUnitsOfGroup(int base) {
  NotBuilt("chapter status screen", "CountUnitsOfGroup", {base});
  int count = 0;
  for (int id = base + 1; id < base + 64; ++id) {
    const MapUnit* unit = UnitBySlot(id);
    if (unit && unit->character && !(unit->state & (kUnitDead | kUnitUndeployed | kUnitGone))) ++count;
  }
  return count;
}
