// The map fade "BMXFADE" that blends the old map picture on BG2 away.
#pragma once

struct Proc;

void StartMapFade(int lock);                        // nonzero lock: game logic waits for the fade
void StartMapFadeBlocking(int lock, Proc* parent);  // the same as a blocking child of the parent
bool IsMapFadeActive();
