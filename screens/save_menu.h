// The save-file menu.
#pragma once

const char* GetSaveSlotLocationName();  // of the slot under the cursor; null when none
int GetSaveSlotLeaderLevel();           // -1 when no leader is recorded
