#include "events/event_presentation.h"

// NOT BUILT YET: event faces.
void ClearEventFaces(Proc*) {}
// NOT BUILT YET: event unit palettes.
void LoadEventUnitPalettes(uint16_t) {}
