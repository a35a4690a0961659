// Special weapon and skill effects: the special weapons' glow, the lethal
// strike's chill, spin shields, casting glows, dust clouds, flashes and the
// mantle flutter. Unit scripts start them by command; the glow, the chill
// animation and both flashes hold their command until they release the
// side (bit 6 of both of its instances' roundState).
#pragma once

#include <cstdint>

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
// Members of the family that no command starts.
void StartMagdhisEffect(AnimInstance* anim);
void StartSongObj(AnimInstance* anim);
void StartDanceObj(AnimInstance* anim);

// The dust cloud's sprite palette (ROM) for the terrain under the unit; 0:
// the palette bank keeps what it holds.
uint32_t SunakemuriPaletteFor(int terrain, bool nearScreenEdge);
// The chill's colour: (r, g, b) becomes (max(r - 12, 0), g, max(r - 8, 0)).
uint16_t ChillColour(uint16_t colour);
// Palette frame `frame` of the chill, turned; false when the ROM lacks it.
bool ChillPaletteFrame(int frame, uint16_t* colours);
