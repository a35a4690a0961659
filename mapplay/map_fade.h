// The map fade "BMXFADE": the old map picture, left in BG2 by the caller,
// blends away over the new one in 17 steps.
#pragma once

#include <cstdint>

struct Proc;
struct ProcCommand;

struct MapFadeState {
  int16_t counter;  // weight of the old picture, 16 down to 0
  uint8_t lock;     // 1 when this fade raised the game-logic lock
};

extern const ProcCommand kMapFadeScript[];

void StartMapFade(int lock);                        // nonzero lock: game logic waits for the fade
void StartMapFadeBlocking(int lock, Proc* parent);  // the same as a blocking child of the parent
bool IsMapFadeActive();
