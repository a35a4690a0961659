// A process that the world map's queries take for its main process but that
// stays idle: tests of what acts on the main process (its labels, its entry
// mode) need one, not the whole world map with its set-up.
#pragma once

#include "engine/core/proc.h"
#include "flow/world_map_main.h"

inline void IdleWorldMapMainStep(Proc*) {}
inline constexpr ProcCommand kIdleWorldMapMainScript[] = {ProcCmdSetRoutine(IdleWorldMapMainStep),
                                                          ProcCmdEnd()};

// Zeroed user area, in tree 3. A jump it takes sets it at that label of the
// real script: a test that then runs frames runs the script from there.
inline Proc* StartIdleWorldMapMain() {
  Proc* proc = ProcSpawn(kIdleWorldMapMainScript, 3);
  proc->scriptStart = kWorldMapMainScript;
  *WorldMapMainOf(proc) = {};
  return proc;
}

// The label a process was sent to, when its script stands on one; -1
// otherwise.
inline int WorldMapMainLabelAt(const Proc* proc) {
  const ProcCommand* command = proc->currentCommand;
  return command->opcode == PROC_LABEL ? command->argument : -1;
}
