// Special weapon and skill effects: the special weapons' glow, the lethal
// strike's chill, spin shields, casting glows, dust clouds, flashes and the
// mantle flutter.
#pragma once

struct AnimInstance;

void StartSpecialWeaponEffect(AnimInstance* anim);      // command 3 waits for it
void StartChillEffect(AnimInstance* target);            // the lethal strike
void StartChillAnime(AnimInstance* anim, int variant);  // commands 45 and 82 wait for it
void StartYushaSpinShield(AnimInstance* anim, int variant);
void StartHurtmutEffect(AnimInstance* anim);
void StartMagfcastEffect(AnimInstance* anim, int variant);
void StartSunakemuriEffect(AnimInstance* anim, int variant);
void StartKingPikaEffect(AnimInstance* anim);  // command 57 waits for it
void StartMantBatabata(AnimInstance* anim);
void StartLokmsunaEffect(AnimInstance* anim);
void StartFlashFxEffect(AnimInstance* anim);  // command 81 waits for it
