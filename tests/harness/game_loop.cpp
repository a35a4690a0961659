#include "tests/harness/game_loop.h"

#include "game/game_entry.h"

GameLoop WholeGameLoop() { return {StartGameServices, RunGameLoopPass}; }

GameLoop WholeGameLoopOnTheRom() {
  return {[] {
            PrepareGameData();
            StartGameServices();
          },
          RunGameLoopPass};
}
