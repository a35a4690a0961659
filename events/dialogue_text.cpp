#include "events/dialogue_text.h"

// NOT BUILT YET: the key-wait arrow; the text goes on at once.
Proc* StartDialogueWaitKey(Proc*, int, int) { return nullptr; }
Proc* StartDialogueWaitKeyAt(Proc*, int, int, int) { return nullptr; }
