// What the link arena's end-to-end runs wait for: a screen resting at a
// label, ready for keys.
#pragma once

#include "engine/core/proc.h"
#include "link/link_lobby.h"
#include "tests/harness/map_play_recorder.h"

// The proc runs its own routine at `label`, neither held nor asleep.
inline bool ArenaProcRests(const Proc* proc, int label) {
  return proc && proc->holdCount == 0 && proc->routine && proc->routine != ProcSleepRoutine &&
         ProcScriptLabel(proc) == label;
}

inline bool ArenaLobbyWaits() {
  Proc* lobby = ProcFindByScript(kArenaLobbyScript);
  return lobby && lobby->holdCount == 0 && IsArenaLobbyTakingInput(lobby);
}
