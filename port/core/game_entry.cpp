#include "port/core/game_entry.h"

#include "port/core/frame_driver.h"

// NOT BUILT YET: console set-up, service start-up and the game loop.
void GameMain() {
  for (;;) Port_RunFrame();
}
