#include "flow/game_controller.h"

#include "engine/core/interrupts.h"
#include "engine/core/main_loop.h"
#include "engine/core/proc.h"
#include "rules/game_slots.h"
#include "rules/save_memory.h"

namespace {

// NOT BUILT YET: the controller's script; this one only names itself and waits.
constexpr ProcCommand kGameCtrlScript[] = {
    ProcCmdName("GAMECTRL"),
    ProcCmdHalt(),
    ProcCmdEnd(),
};

}  // namespace

// NOT BUILT YET: the game controller; only its start exists.
void StartGameCtrl() {
  InstallMainLoopRoutine(MainLoopFrame);
  InstallVBlankHandler(VBlankInterruptHandler);
  ProcSpawn(kGameCtrlScript, 3);
}

// NOT BUILT YET: the new-game flow that fills the player's name.
char* GetTempStringBuffer() { return gPlayState.playerName; }

// NOT BUILT YET: the controller's wait for a game-control event.
void EndGameCtrlWait() {}

// NOT BUILT YET: the options screen's side of this bit.
int IsOptionBit12Set() {
  if (!IsHeaderCompletionBitSet()) return 1;
  if (gPlayState.flags & 0x80) return 0;
  return GameOptions() >> 12 & 1;
}
