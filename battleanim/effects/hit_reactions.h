// The reactions to a blow: HP bars, dodges, no-damage shakes and deaths.
#pragma once

struct AnimInstance;

void NoAnimCommand(AnimInstance*);  // command 61's own handler: nothing
void StartEfxHPBar(AnimInstance* struck);
void StartEfxHPBarResire(AnimInstance* drained);
void StartEfxAvoid(AnimInstance* dodging);
void StartEfxNoDamage(AnimInstance* struck, AnimInstance* struckSecond, int drain);
void StartHpBarLive(AnimInstance* healed);
