#include "battleanim/effects/special_weapon_efx.h"

#include "battleanim/anim_commands.h"
#include "battleanim/anim_instance.h"
#include "port/core/not_built.h"

// NOT BUILT YET: the special weapons' glow; the start is only recorded, and it is over at once.
void StartSpecialWeaponEffect(AnimInstance* anim) {
  NotBuilt("battle effects", "StartSpecialWeaponEffect", {IsAnimOnRight(anim)});
  anim->roundState |= kRoundStateActionDone;
}

// NOT BUILT YET: the lethal strike's chill; the start is only recorded.
void StartChillEffect(AnimInstance* anim) {
  NotBuilt("battle effects", "StartChillEffect", {IsAnimOnRight(anim)});
}

// NOT BUILT YET: the chill animation; the start is only recorded, and it is over at once.
void StartChillAnime(AnimInstance* anim, int variant) {
  NotBuilt("battle effects", "StartChillAnime", {IsAnimOnRight(anim), variant});
  anim->roundState |= kRoundStateActionDone;
}

// NOT BUILT YET: the spin shield; the start is only recorded.
void StartYushaSpinShield(AnimInstance* anim, int variant) {
  NotBuilt("battle effects", "StartYushaSpinShield", {IsAnimOnRight(anim), variant});
}

// NOT BUILT YET: the hurt effect; the start is only recorded.
void StartHurtmutEffect(AnimInstance* anim) {
  NotBuilt("battle effects", "StartHurtmutEffect", {IsAnimOnRight(anim)});
}

// NOT BUILT YET: the casting glow; the start is only recorded.
void StartMagfcastEffect(AnimInstance* anim, int variant) {
  NotBuilt("battle effects", "StartMagfcastEffect", {IsAnimOnRight(anim), variant});
}

// NOT BUILT YET: the dust cloud; the start is only recorded.
void StartSunakemuriEffect(AnimInstance* anim, int variant) {
  NotBuilt("battle effects", "StartSunakemuriEffect", {IsAnimOnRight(anim), variant});
}

// NOT BUILT YET: the royal flash; the start is only recorded, and it is over at once.
void StartKingPikaEffect(AnimInstance* anim) {
  NotBuilt("battle effects", "StartKingPikaEffect", {IsAnimOnRight(anim)});
  anim->roundState |= kRoundStateActionDone;
}

// NOT BUILT YET: the mantle flutter; the start is only recorded.
void StartMantBatabata(AnimInstance* anim) {
  NotBuilt("battle effects", "StartMantBatabata", {IsAnimOnRight(anim)});
}

// NOT BUILT YET: the sand effect; the start is only recorded.
void StartLokmsunaEffect(AnimInstance* anim) {
  NotBuilt("battle effects", "StartLokmsunaEffect", {IsAnimOnRight(anim)});
}

// NOT BUILT YET: the flash effect; the start is only recorded, and it is over at once.
void StartFlashFxEffect(AnimInstance* anim) {
  NotBuilt("battle effects", "StartFlashFxEffect", {IsAnimOnRight(anim)});
  anim->roundState |= kRoundStateActionDone;
}
