#include "battleanim/mini_efx.h"

#include "battleanim/mini_unit_anim.h"
#include "port/core/not_built.h"

// NOT BUILT YET: the small spell effects; the start is only recorded with
// the kind the animation's record names (-1 without a record).
void StartMiniEfxByIndex(AnimInstance* anim) {
  const MiniUnitAnim* mini = MiniUnitAnimOf(anim);
  NotBuilt("battle scene", "StartMiniEfxByIndex", {mini ? mini->efxConfig.kind : -1});
}

// NOT BUILT YET: the small spell effects; none ever runs, so there is
// nothing to forget.
void ClearMiniEfxPointers() { NotBuilt("battle scene", "ClearMiniEfxPointers"); }
// NOT BUILT YET: the small spell effects; no colour process runs.
void EndMiniEfx() { NotBuilt("battle scene", "EndMiniEfx"); }
