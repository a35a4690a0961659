#include "events/dialogue_text.h"

// NOT BUILT YET: the key-wait arrow; nothing waits.
Proc* StartDialogueWaitKey(Proc*, int, int) { return nullptr; }
