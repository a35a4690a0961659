#include "events/face_slots.h"

// NOT BUILT YET: face portraits; no slot is ever in use.
void EndFaceSlot(int) {}
void RefreshFaceSlots() {}
