#include "events/event_presentation.h"

// NOT BUILT YET: the dialogue box and speech bubble engines.
void CloseDialogue() {}
void EndBubbleText() {}
void EndDialogueBoxOpening() {}
// NOT BUILT YET: event unit palettes.
void LoadEventUnitPalettes(uint16_t) {}
