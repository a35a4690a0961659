// The game's own entry routine: console set-up, the game's services in their
// order, then the endless game loop.
#pragma once

[[noreturn]] void GameMain();  // left only through the restart points
void StartGameServices();      // everything GameMain does before its loop
void RunGameLoopPass();        // one pass of the loop: a game frame, then the between-frame work
