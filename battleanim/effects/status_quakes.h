// Status colours of the units, screen quakes and the screen pan.
#pragma once

#include <cstdint>

struct AnimInstance;
struct Proc;
struct QuakeOffset;

// Quakes. Each publishes its offset with SetQuakeOffset; the ones that move
// the scene do it through FollowQuakeOffset.
Proc* StartQuake(int preset, int endMode);  // "efxQuakePure" on preset 0-15; end mode 0 loops, 1 holds (0, 0)
Proc* StartQuakeOnTable(const QuakeOffset* table, int endMode);
// "ekrDragonQuake": a looping pure quake followed for `frames` frames; the
// position record, when given, receives the left animations' x and y.
Proc* StartDragonQuake(int16_t* position, int frames, int preset);
Proc* StartEfxQuake(int preset);  // none while a pan runs
// "efxHitQuake": the quake of a blow.
struct EfxHitQuakeProc {
  AnimInstance* struck;
  AnimInstance* striker;
  const QuakeOffset* table;
  int32_t timer;
  uint8_t windowShake;
};
void StartEfxHitQuake(AnimInstance* struck, AnimInstance* striker, int preset);

// The pan from the anim's side to the other one; -1: the default length.
void StartFarAttackPan(AnimInstance* anim, int frames);
void ScrollWideBattleBg(int scrollX);  // the battle background of distance modes 1 and 2

// Status colours.
int GetStatusEfxState(const AnimInstance* anim);
void SetStatusEfxState(AnimInstance* anim, int state);  // 0: the unit's own colours again

void StartEfxStatusCHG(AnimInstance* anim);
Proc* StartHitQuakePure();  // "efxHitQuakePure": does nothing
