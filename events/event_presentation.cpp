#include "events/event_presentation.h"

// NOT BUILT YET: the dialogue box and talk engines.
void CloseDialogue() {}
void EndTalk() {}
void EndDialogueBoxOpening() {}
// NOT BUILT YET: event faces.
void ClearEventFaces(Proc*) {}
// NOT BUILT YET: event unit palettes.
void LoadEventUnitPalettes(uint16_t) {}
