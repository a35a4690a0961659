// Two small pieces of the battle scene that effects and screens start:
// the cast glow ("efxSpellCast"), which darkens the battle background while
// a spell is cast, and the weapon icon of an effective weapon, which
// flashes white ("efxWeaponIcon").
#pragma once

#include <cstdint>

struct Proc;

// The running cast glow, and the battle background's colours (BG banks
// 6-15) from before the first of its starts; a battle's start forgets the
// glow.
constexpr int kSpellCastFirstBank = 6;
constexpr int kSpellCastBanks = 10;
extern Proc* gSpellCastFxProc;
extern uint16_t gSpellCastPaletteBackup[kSpellCastBanks * 16];

void StartSpellCastFx();     // nothing while a side sequence runs
void EndSpellCastFx();       // the background brightens again and the glow ends
void AbortSpellCastFx();     // ends it at once, the colours as they are
bool IsSpellCastFxEnding();  // the running glow was told to end and is brightening

// The flags say which side's weapon icon flashes.
void StartWeaponIconFlash(int left, int right);
void EndWeaponIconFlash();
void HoldWeaponIconFlash();
void ResumeWeaponIconFlash();
Proc* WeaponIconFlashProc();  // null when none runs
