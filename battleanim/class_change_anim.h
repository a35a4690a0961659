// The class-change show of a promotion scene and the level-up fanfare.
#pragma once

struct AnimInstance;

void BeginClassChangeAnim(AnimInstance* anim);  // IsClassChangeAnimDone tells its end
void BeginLevelUpFanfare();
