#include "events/event_triggers.h"

// NOT BUILT YET: armed events and the run list.
void ArmScriptedEvent(const uint8_t*, int) {}
int GetRunListFlag(const uint8_t*) { return 0; }

// NOT BUILT YET: location events of chests and doors; none runs.
void RunTileEventIfChest(int, int) {}
void RunTileEventIfKind18(int, int) {}
