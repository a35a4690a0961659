// The save-file menu.
#pragma once

struct Proc;

const char* GetSaveSlotLocationName();   // of the slot under the cursor; null when none
int GetSaveSlotLeaderLevel();            // -1 when no leader is recorded
void StartSaveSlotPicker(Proc* parent);  // the slot for a world-map save
