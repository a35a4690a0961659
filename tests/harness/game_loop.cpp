/*
 * Pairs a start-up callable with the shared per-pass routine; one variant prepares data first.
 */
#include "tests/harness/game_loop.h"

#include "game/game_entry.h"

GameLoop WholeGameLoop() { return {StartGameServices, RunGameLoopPass}; }

GameLoop PreparedGameLoop() {
  return {[] {
            PrepareGameData();
            StartGameServices();
          },
          RunGameLoopPass};
}
