// The arena's own touches on the battle scene: its flag, the crowd's
// sounds and the scroll of its wide background. The flag itself is read
// through IsArenaBattleAnim (battle_anim_setup.h).
#pragma once

constexpr int kArenaCrowdSound = 142;  // runs through the whole match
constexpr int kArenaDeathSound = 143;
// The arena's picture lies in the sequence background buffer; BG3 shows 32
// x 22 entries of it from this column plus the scroll.
constexpr int kArenaBgFirstColumn = 8;
constexpr int kArenaBgShownColumns = 32;
constexpr int kArenaBgShownRows = 22;

void SetArenaBattleAnimFlag(int flag);
void StopArenaSound();       // the crowd falls silent, in arena battles only
void PlayArenaDeathSound();  // the crowd's answer to a death, in arena battles only
void ScrollArenaBackground(int scrollX);
