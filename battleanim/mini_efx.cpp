#include "battleanim/mini_efx.h"

#include "port/core/not_built.h"

// NOT BUILT YET: the small spell effects; none ever runs, so there is
// nothing to forget.
void ClearMiniEfxPointers() { NotBuilt("battle scene", "ClearMiniEfxPointers"); }
// NOT BUILT YET: the small spell effects; no colour process runs.
void EndMiniEfx() { NotBuilt("battle scene", "EndMiniEfx"); }
