// Hit sparks, screen flashes and HP-bar colours of a blow.
#pragma once

struct AnimInstance;

void StartCriticalHitEffect(AnimInstance* target);
void StartNormalHitEffect(AnimInstance* striker);
