// The game's own entry routine: console set-up, the game's services in their
// order, then the endless game loop.
#pragma once

[[noreturn]] void GameMain();  // left only through the restart points
void StartGameServices();      // everything GameMain does before its loop
void RunGameLoopPass();        // one pass of the loop: a game frame, then the between-frame work

// Fills the engine's hooks with the game's routines. StartGameServices does
// it right after the fast routines, once work RAM is cleared and before the
// game's services start; tests of game behaviour that runs through the
// engine do it in their set-up.
void InstallGameHooks();

// Fills the program's own data that comes from the user's ROM (the chapter
// records, and the tables found by their fingerprints). Runs once the ROM is
// installed and before the data snapshot that every start restores.
void PrepareGameData();
