#include "battleanim/effects/status_quakes.h"

#include "battleanim/anim_instance.h"
#include "port/core/not_built.h"

// NOT BUILT YET: the screen quakes; the start is only recorded.
void StartEfxQuake(int kind) { NotBuilt("battle effects", "StartEfxQuake", {kind}); }

// NOT BUILT YET: the wide battle background; nothing scrolls.
void ScrollWideBattleBg(int scrollX) { NotBuilt("battle effects", "ScrollWideBattleBg", {scrollX}); }

// NOT BUILT YET: the status colours; every unit shows its own.
int GetStatusEfxState(const AnimInstance* anim) {
  return NotBuiltAnswer("battle effects", "GetStatusEfxState", 0, {IsAnimOnRight(anim)});
}

// NOT BUILT YET: the status colours; the change is only recorded.
void SetStatusEfxState(AnimInstance* anim, int state) {
  NotBuilt("battle effects", "SetStatusEfxState", {IsAnimOnRight(anim), state});
}

// NOT BUILT YET: the quake of a blow; only recorded.
void StartEfxHitQuake(AnimInstance* struck, AnimInstance* striker, int preset) {
  NotBuilt("battle effects", "StartEfxHitQuake", {IsAnimOnRight(struck), IsAnimOnRight(striker), preset});
}

// NOT BUILT YET: the screen pan of a far attack; only recorded.
void StartFarAttackPan(AnimInstance* anim, int frames) {
  NotBuilt("battle effects", "StartFarAttackPan", {IsAnimOnRight(anim), frames});
}

// NOT BUILT YET: the status colours; the hold is only recorded.
void HoldStatusEfx(AnimInstance* anim) { NotBuilt("battle effects", "HoldStatusEfx", {IsAnimOnRight(anim)}); }
