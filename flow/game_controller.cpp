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

// NOT BUILT YET: the new-game flow that fills the player's name.
char* GetTempStringBuffer() { return gPlayState.playerName; }

// NOT BUILT YET: the controller's wait for a game-control event.
void EndGameCtrlWait() { NotBuilt("game controller", "EndGameCtrlWait"); }

// NOT BUILT YET: the controller's next action.
void SetGameCtrlNextAction(int action) { NotBuilt("game controller", "SetGameCtrlNextAction", {action}); }

// NOT BUILT YET: redraws BG3 and the unit sprites.
void ReloadMapGraphics() { NotBuilt("game controller", "ReloadMapGraphics"); }

// NOT BUILT YET: the controller's own map switch; the chapter's map, grids
// and tile set are loaded again as a chapter start loads them.
void SwitchChapterMap() {
  NotBuilt("game controller", "SwitchChapterMap");
  InitChapterMap(gPlayState.chapter);
}

// NOT BUILT YET: the controller's next chapter.
void SetGameCtrlNextChapter(int chapter) { NotBuilt("game controller", "SetGameCtrlNextChapter", {chapter}); }
