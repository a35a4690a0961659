// The class-change show of a promotion scene ("ekrClasschg": light on the
// old class, a white flash, light on the new class seen through its own
// OBJ window) and the level-up fanfare ("ekrLvupFan").
#pragma once

struct AnimInstance;

// The old class's animation; the new class is its opponent. The show runs
// 572 frames, then IsClassChangeAnimDone holds until EndClassChangeAnim.
void BeginClassChangeAnim(AnimInstance* anim);
void BeginLevelUpFanfare();  // the music at half volume for 115 frames, sound 91 at 15
