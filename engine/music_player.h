// The music player interface of the sound driver.
#pragma once

void SoundInit();   // sound area, registers and players at start
void SoundVSync();  // the sound driver's per-frame step
