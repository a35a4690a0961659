// The arena's own touches on the battle scene: its entry and exit, its
// flag, the crowd's sounds and the scroll of its wide background. The flag
// itself is read through IsArenaBattleAnim (battle_anim_setup.h); the
// opening, closing and colour procs are the scene's (data/battle_scene_data).
#pragma once

constexpr int kArenaDeathSound = 143;
// The arena's picture lies in the sequence background buffer; BG3 shows 32
// x 22 entries of it from this column plus the scroll.
constexpr int kArenaBgFirstColumn = 8;
constexpr int kArenaBgShownColumns = 32;
constexpr int kArenaBgShownRows = 22;

void SetArenaBattleAnimFlag(int flag);
void StartArenaBattleAnim();  // the arena's variant of BeginBattleAnim
void EndArenaBattleAnim();    // the arena's variant of the way out
void StopArenaSound();        // the crowd falls silent, in arena battles only
void PlayArenaDeathSound();   // the crowd's answer to a death, in arena battles only
void ScrollArenaBackground(int scrollX);
// The opening or the closing proc alone; nothing calls them.
void StartArenaInitProc();
void StartArenaEndProc();
