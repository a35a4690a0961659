// The top-level game controller: boot screens, title, new game, the chapter
// loop and the ending.
#pragma once

void StartGameCtrl();         // installs the main loop and vertical-blank routines, starts "GAMECTRL"
char* GetTempStringBuffer();  // the player's chosen name in the play state
void EndGameCtrlWait();       // the controller goes on after a game-control event
void SetGameCtrlNextAction(int action);  // what the controller does when its wait ends
void ReloadMapGraphics();                // the map's BG3 and unit sprites after a full-screen screen
void SwitchChapterMap();                 // rebuilds the battle map for the chapter in the play state

// Chapter moves an event asks for (game control).
void SetGameCtrlNextChapter(int chapter);  // the chapter the controller goes to next
