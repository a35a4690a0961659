#include "flow/game_controller.h"

#include "engine/core/interrupts.h"
#include "engine/core/main_loop.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "port/core/not_built.h"
#include "rules/map_grids.h"
#include "rules/save/game_slots.h"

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

// NOT BUILT YET: the controller's next action.
void SetGameCtrlNextAction(int action) { NotBuilt("game controller", "SetGameCtrlNextAction", {action}); }

// NOT BUILT YET: the controller's next chapter.
void SetGameCtrlNextChapter(int chapter) { NotBuilt("game controller", "SetGameCtrlNextChapter", {chapter}); }
