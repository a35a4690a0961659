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
  // The struck unit's platform as a sprite standing in for BG2's (null:
  // BG2 shakes with the platforms drawn on it); its BG2 rows are cleared
  // in the first frame.
  AnimInstance* platform;
  uint8_t platformRowsCleared;
};
void StartEfxHitQuake(AnimInstance* struck, AnimInstance* striker, int preset);

// The pan from the anim's side to the other one; -1: the default length.
void StartFarAttackPan(AnimInstance* anim, int frames);
void ScrollWideBattleBg(int scrollX);  // the battle background of distance modes 1 and 2

// Status colours: one "efxStatusUnit" per side pulses the unit's palette by
// its state, or shows it grey while it is petrified.
struct StatusEfxProc {
  Proc* proc;
  uint8_t hold;  // 1 pauses it
  AnimInstance* anim;
  int16_t timer;
  int32_t frameIndex;
  int32_t status;                  // the state shown now
  int32_t lastStatus;              // the state the pulse was last restarted for
  int16_t levelR, levelG, levelB;  // 0-16
};
extern StatusEfxProc* gStatusEfxProcs[2];  // per side; null: none
// Per side: the unit's colours and their grey copy as channel bytes, and the
// steps between them.
struct StatusGreyCopy {
  uint8_t colours[48];
  uint8_t grey[48];
  int16_t steps[48];
};
extern StatusGreyCopy gStatusGreyCopies[2];

void StartEfxStatusUnit(AnimInstance* anim);
void EndEfxStatusUnit(AnimInstance* anim);
void EndAllEfxStatusUnits();
void HoldStatusEfx(AnimInstance* anim);
void ResumeStatusEfx(AnimInstance* anim);
void ApplyStatusTint(AnimInstance* anim, int red, int green, int blue);
int GetStatusEfxState(const AnimInstance* anim);
void SetStatusEfxState(AnimInstance* anim, int state);  // 0: the unit's own colours again
Proc* StartHitQuakePure();                              // "efxHitQuakePure": does nothing
// "ekrWhiteINOUT": the whole palette fades to white, holds, and fades back.
Proc* StartWhiteInOut(int fadeIn, int hold, int fadeOut);
