#include "screens/arena.h"

// NOT BUILT YET: the suspend save from an event.
void SuspendSaveFromEvent() {}
