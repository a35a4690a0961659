// The game-end scene that follows a finished run: a still picture over two
// drifting, mirrored background layers that fade in towards the screen's
// middle, held until a key or a time-out.
#pragma once

#include <cstdint>

#include "engine/core/proc.h"

constexpr int kGameEndWaitFrames = 1500;
constexpr int kGameEndSong = 62;

// The user area of "GameEndScene".
struct GameEndSceneProc {
  int16_t counter;
  int16_t steps;
};

// The user area of its scrolling child.
struct GameEndScrollProc {
  int32_t x[2];  // 1/256 pixel; BG2, then BG3
  int32_t y[2];
};

extern const ProcCommand kGameEndSceneScript[];

void StartGameEndScene(Proc* parent);  // blocking child of parent, or in tree 3
void GameEndLineBlend();               // the first horizontal-blank hook while it runs
int GameEndLineWeight(int lineCounter);
