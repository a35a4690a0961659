// The full-screen battle scene's entry points.
#pragma once

#include <cstdint>

bool PrepareBattleAnim();  // false: the battle is shown on the map instead
void BeginBattleAnim();
void SetBattleAnimLinkMode(int mode);  // 1 for link-arena battles
int GetBattleAnimLinkMode();
bool IsBattleAnimActive();  // a battle scene is being shown

// Lightens `count` 16-colour banks from `firstBank` of the palette buffer
// towards white by level 0..16 (16: white).
void FadePaletteToWhite(uint16_t* palette, int firstBank, int count, int level);
// Darkens them towards black by level 0..16 (16: black).
void FadePaletteToBlack(uint16_t* palette, int firstBank, int count, int level);
