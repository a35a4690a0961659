#include "events/speech_bubble.h"

// NOT BUILT YET: the bubble's choice; nothing is asked.
Proc* StartBubbleChoice(const uint32_t*, TextLine*, int, int, int, int, Proc*) { return nullptr; }
// NOT BUILT YET: the bubble itself; none runs.
void StartBubbleText(int, int, int, int, int, uint32_t, int, Proc*) {}
void SetBubbleTextAttr(int) {}
bool IsBubbleRunning() { return false; }
