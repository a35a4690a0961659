#include "events/dialogue_box.h"

// NOT BUILT YET: the dialogue box.
int GetDialogueChoice() { return 0; }
void SetDialogueFlags(int flags) { (void)flags; }
