#include "link/link_lobby.h"

#include "link/link_arena_state.h"
#include "port/core/not_built.h"

// NOT BUILT YET: erasing all save data.
void EraseAllSaveData() { NotBuilt("link lobby", "EraseAllSaveData"); }

// NOT BUILT YET: the lobby's other shared helpers; this copy is complete.
int CopyStringReturnLength(const char* source, char* destination) {
  int length = 0;
  while ((destination[length] = source[length]) != 0) ++length;
  return length;
}

void SetArenaFadeBusy() { gLinkArena.fadeBusy = 1; }
void ClearArenaFadeBusy() { gLinkArena.fadeBusy = 0; }
bool IsArenaFadeBusy() { return gLinkArena.fadeBusy != 0; }
