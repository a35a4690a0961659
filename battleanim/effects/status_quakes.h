// Status colours of the units, screen quakes and the screen pan.
#pragma once

struct AnimInstance;

void StartEfxQuake(int kind);
void ScrollWideBattleBg(int scrollX);  // the battle background of distance modes 1 and 2
int GetStatusEfxState(const AnimInstance* anim);
void SetStatusEfxState(AnimInstance* anim, int state);  // 0: the unit's own colours again
void StartEfxHitQuake(AnimInstance* struck, AnimInstance* striker, int preset);
void StartFarAttackPan(AnimInstance* anim, int frames);  // -1: the default length
void HoldStatusEfx(AnimInstance* anim);                  // the status colour stops where it is
