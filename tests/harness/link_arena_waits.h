// What the link arena's end-to-end runs start from and wait for: the arena
// entered from a held game controller, a screen resting at a label, ready
// for keys.
#pragma once

#include "engine/core/key_state.h"
#include "engine/core/play_clock.h"
#include "engine/core/proc.h"
#include "link/link_arena.h"
#include "link/link_lobby.h"
#include "tests/harness/held_game_ctrl.h"
#include "tests/harness/map_play_recorder.h"

// A fresh process tree and keys, the play clock at 1000, and the arena
// entered as the game controller's step starts it.
inline void EnterLinkArenaForTest() {
  ProcSystemInit();
  InitKeyState(gKeyState);
  WritePlayFrameCounter(1000);
  StartLinkArena(StartHeldGameCtrl());
}

// The proc runs its own routine at `label`, neither held nor asleep.
inline bool ArenaProcRests(const Proc* proc, int label) {
  return proc && proc->holdCount == 0 && proc->routine && proc->routine != ProcSleepRoutine &&
         ProcScriptLabel(proc) == label;
}

inline bool ArenaLobbyWaits() {
  Proc* lobby = ProcFindByScript(kArenaLobbyScript);
  return lobby && lobby->holdCount == 0 && IsArenaLobbyTakingInput(lobby);
}
