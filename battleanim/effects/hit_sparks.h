// Hit sparks, screen flashes and HP-bar colours of a blow.
#pragma once

struct AnimInstance;

void StartCriticalHitEffect(AnimInstance* target);
void StartNormalHitEffect(AnimInstance* striker);
void StartEfxFlashHPBar(AnimInstance* anim, int delay, int frames);
void StartFlashUnit(AnimInstance* anim, int delay, int frames, int value);
