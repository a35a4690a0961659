// The fresh game state every (re)start begins from. It resets each part of
// the console layer in turn, so it sits above all of them.
#pragma once

// The game's data from the snapshot, its zero-initialised data and console
// RAM cleared, the key register showing the keys held now, DMA and sound chip
// reset, the frame driver out of any frame and the renderer bound again. ROM,
// save memory and port state stay.
void ResetGameState();
