#include "link/link_lobby.h"

#include "port/core/not_built.h"

// NOT BUILT YET: erasing all save data.
void EraseAllSaveData() { NotBuilt("link lobby", "EraseAllSaveData"); }

// NOT BUILT YET: the lobby's other shared helpers; this copy is complete.
int CopyStringReturnLength(const char* source, char* destination) {
  int length = 0;
  while ((destination[length] = source[length]) != 0) ++length;
  return length;
}

// NOT BUILT YET: the arena's sounds; the index is recorded, nothing plays.
void PlayLinkArenaSe(int index) { NotBuilt("link lobby", "PlayLinkArenaSe", {index}); }

// NOT BUILT YET: setting the fade-busy flag; it stays clear, so the widgets keep cycling.
void SetArenaFadeBusy() { NotBuilt("link lobby", "SetArenaFadeBusy"); }
void ClearArenaFadeBusy() { NotBuilt("link lobby", "ClearArenaFadeBusy"); }

// NOT BUILT YET: the arena's glyph font; text goes to the current font.
void SelectLinkArenaFont() { NotBuilt("link lobby", "SelectLinkArenaFont"); }
