// The reactions to a blow: HP bars, dodges, no-damage shakes, the damage
// word and deaths. Each holds efxHpBarBusy until it has finished, so the
// animation that waits for the HP bar goes on only then.
#pragma once

#include <cstdint>

struct AnimInstance;
struct Proc;
struct ProcCommand;

void NoAnimCommand(AnimInstance*);  // command 61's own handler: nothing
void StartEfxHPBar(AnimInstance* struck);
void StartEfxHPBarResire(AnimInstance* drained);  // the drained side's bar, then the drainer's
void StartEfxAvoid(AnimInstance* dodging);
void StartEfxNoDamage(AnimInstance* struck, AnimInstance* struckSecond, int drain);
void StartHpBarLive(AnimInstance* healed);
void StartEfxStatusCHG(AnimInstance* anim);  // the pause of a status change
constexpr int kDamageWordNoDamage = 0;
constexpr int kDamageWordMiss = 1;
void StartDamageWord(AnimInstance* anim, int word);
void StartEfxDead(AnimInstance* main, AnimInstance* second);
void StartDeadEvent(AnimInstance* main, AnimInstance* second);
uint16_t GetHpBarValue(int side);  // 1 down, 2 up, 0 idle

// The reaction procs' user area.
struct HitReactionState {
  uint8_t isMiss;  // no-damage: the drain flag; drain bars: the drained unit died; word: which word
  int16_t timer;
  int16_t timer2;  // HP bars: the shown value; the end step: its length
  AnimInstance* barAnim;
  AnimInstance* otherMain;
  AnimInstance* origin;
  AnimInstance* second;
  int32_t step;
  int32_t fromHp, toHp;
  int32_t holdCounter;
  int32_t barDone;
  Proc* player;  // the damage word's sprite player
};
HitReactionState* HitReactionOf(Proc* proc);

// The reaction scripts, for tests and for the procs that look for them.
extern const ProcCommand kEfxHpBarScript[];
extern const ProcCommand kEfxDeadScript[];
extern const ProcCommand kEfxDeadEventScript[];
