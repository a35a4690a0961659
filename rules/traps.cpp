#include "rules/traps.h"

#include "engine/core/ewram_data.h"
#include "engine/core/proc.h"

EWRAM_DATA TrapEntry gTrapList[kTrapListSize];

// NOT BUILT YET: the trap list's operations and the trap phase.
TrapEntry* GetTrapEntry(int n) { return &gTrapList[n]; }
void ClearTrapList() {}
TrapEntry* AddTrap(int, int, int, int) { return nullptr; }
TrapEntry* AddTrapFull(int, int, int, int, int, int, int) { return nullptr; }
void AddTileHazard(int, int, int, int) {}
void AddLineHazard(int, int, int, int, int) {}
void AddColumnHazard(int, int, int) {}
void AddMapObject(int, int) {}
void AddValueObject(int, int, int) {}
void RemoveTrap(TrapEntry*) {}
void AddMapChangeMarker(int) {}
void RemoveMapChangeMarker(int) {}
bool HasMapChangeMarker(int) { return false; }
void ApplyMapChangeMarkers() {}
void AddBlocker(int, int) {}
void RestoreTerrainAtMapChange(TrapEntry*) {}
void RestoreTerrainAtBlockers() {}
void ClearTerrainAtBlockers() {}
TrapEntry* GetTrapAt(int, int) { return nullptr; }
TrapEntry* FindTrapOfKindAt(int, int, int) { return nullptr; }
int GetMapChangeAtWithWalls(int, int) { return 0; }
int BallistaEntryDataByte(int) { return 0; }
void SetWallAndSnagHp() {}
void TickTrapTimers() {}
void RefreshUnitsAfterMapChange() {}
const ProcCommand kTrapPhaseScript[] = {ProcCmdName("TRAPPHASE"), ProcCmdEnd()};
void StartTrapPhase(Proc*) {}
