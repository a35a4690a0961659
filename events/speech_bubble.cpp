#include "events/speech_bubble.h"

// NOT BUILT YET: the bubble's choice; nothing is asked.
Proc* StartBubbleChoice(const uint32_t*, TextLine*, int, int, int, int, Proc*) { return nullptr; }
