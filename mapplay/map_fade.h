// The map fade "BMXFADE" that blends the old map picture on BG2 away.
#pragma once

void StartMapFade(int lock);  // nonzero lock: game logic waits for the fade
bool IsMapFadeActive();
