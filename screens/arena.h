// The arena screen and the suspend save events ask for.
#pragma once

void SuspendSaveFromEvent();  // suspend kind 0
void StartArena();            // the arena screen for the active unit
void StartArenaResume();      // the bout's aftermath after a resume, in tree 3
