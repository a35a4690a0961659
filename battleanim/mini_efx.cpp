#include "battleanim/mini_efx.h"

#include "battleanim/anim_instance.h"
#include "port/core/not_built.h"

// NOT BUILT YET: the small spell effects; the start is only recorded.
void StartMiniEfxByIndex(AnimInstance* anim) {
  NotBuilt("battle scene", "StartMiniEfxByIndex", {IsAnimOnRight(anim)});
}

// NOT BUILT YET: the small spell effects; none ever runs, so there is
// nothing to forget.
void ClearMiniEfxPointers() { NotBuilt("battle scene", "ClearMiniEfxPointers"); }
// NOT BUILT YET: the small spell effects; no colour process runs.
void EndMiniEfx() { NotBuilt("battle scene", "EndMiniEfx"); }
