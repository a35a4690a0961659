#include "events/event_triggers.h"

// NOT BUILT YET: armed events and the run list.
void ArmScriptedEvent(const uint8_t*, int) {}
int GetRunListFlag(const uint8_t*) { return 0; }

// NOT BUILT YET: talk, location and support events; none runs.
void RunCharacterEvent(int, int) {}
void RunTileEvent(int, int) {}
void StartSupportConversation(int, int, int) {}
