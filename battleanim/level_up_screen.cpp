#include "battleanim/level_up_screen.h"

#include "battleanim/anim_instance.h"
#include "port/core/not_built.h"

// NOT BUILT YET: the level-up screen; only recorded.
void StartEkrLevelup(AnimInstance* anim) {
  NotBuilt("level-up screen", "StartEkrLevelup", {IsAnimOnRight(anim)});
}

// NOT BUILT YET: no screen is shown, so it is always done.
bool IsEkrLevelupDone() { return NotBuiltAnswer("level-up screen", "IsEkrLevelupDone", 1, {}) != 0; }

// NOT BUILT YET: the level-up screen; only recorded.
void EndEkrLevelup() { NotBuilt("level-up screen", "EndEkrLevelup", {}); }
