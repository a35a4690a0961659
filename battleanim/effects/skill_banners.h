// The skill banners shown when a unit's skill fires, and the triangle attack.
#pragma once

struct AnimInstance;

// Command 7 waits for both until the action-done bit.
void BeginSkillType01Banner(AnimInstance* anim);
void BeginSkillCommonBanner(AnimInstance* anim, int kind);
