// Hit sparks, screen flashes and HP-bar colours of a blow: the sparks drawn
// on the effect background (normal and critical, each plain or piercing).
// The flashes are declared in screen_flashes.h, the HP-bar colours in
// hp_bar_colours.h.
#pragma once

#include "battleanim/effects/screen_flashes.h"

struct AnimInstance;
struct ProcCommand;

// The spark over `target`; piercing when the striker's (the target's
// opponent's) previous round ignored defence.
void StartCriticalHitEffect(AnimInstance* target);
// A white flash, then the spark over the striker's opponent; piercing when
// the striker's previous round ignored defence.
void StartNormalHitEffect(AnimInstance* striker);

// By SparkVariant (plain, piercing).
extern const ProcCommand* const kCriticalSparkScripts[2];  // "efxCriticalEffect", "efxPierceCriticalEffect"
extern const ProcCommand* const kNormalSparkScripts[2];    // "efxNormalEffect", "efxPierceNormalEffect"
