// The top-level game controller: boot screens, title, new game, the chapter
// loop and the ending.
#pragma once

void StartGameCtrl();         // installs the main loop and vertical-blank routines, starts "GAMECTRL"
char* GetTempStringBuffer();  // the player's chosen name in the play state
void EndGameCtrlWait();       // the controller goes on after a game-control event

// 1 until the game has been completed once; then 0 while the play state's
// flag 0x80 is set, else the option bit 12. Moving units take the A button's
// speed-up only while it is 0.
int IsOptionBit12Set();
