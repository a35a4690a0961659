// Face portraits in their four slots.
#pragma once

void EndFaceSlot(int slot);  // ends the portrait shown in the slot
void RefreshFaceSlots();     // reloads the graphics of the portraits shown
