#include "screens/save_menu.h"

#include "engine/core/interrupts.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "flow/game_controller.h"
#include "port/core/not_built.h"
#include "rules/save/game_slots.h"
#include "rules/save/save_memory.h"
#include "rules/save/suspend_save.h"

namespace {

// NOT BUILT YET: the title's file menu; it takes the choice a test answers
// (a new game in slot 0 when none does) and ends at once.
void StandInTitleSaveMenu(Proc*) {
  int32_t choice[2] = {kTitleMenuNewGame, 0};
  NotBuiltAnswers("save menu", "TitleSaveMenuChoice", {}, choice, 2);
  const int slot = choice[1];
  switch (choice[0]) {
    case kTitleMenuNewGame:
      InitNewGameSave(slot, false, 0, -1);
      SetGameCtrlNextAction(0);
      break;
    case kTitleMenuContinue:
      LoadGame(slot);
      SetGameCtrlNextAction(1 + slot);
      break;
    case kTitleMenuResume:
      if (IsSuspendSaveValid(kSuspendBlockA)) LoadSuspendedGame(kSuspendBlockA);
      SetGameCtrlNextAction(4);
      break;
    case kTitleMenuBack: SetGameCtrlNextAction(5); break;
    default: SetGameCtrlNextAction(choice[1]); break;
  }
}

const ProcCommand kTitleSaveMenuScript[] = {
    ProcCmdName("savemenu"),
    ProcCmdCall(StandInTitleSaveMenu),
    ProcCmdEnd(),
};

}  // namespace

// NOT BUILT YET: the save-file menu; no slot records a location.
const char* GetSaveSlotLocationName() {
  NotBuilt("save menu", "GetSaveSlotLocationName");
  return nullptr;
}
// NOT BUILT YET: the save-file menu; no slot records a leader.
int GetSaveSlotLeaderLevel() { return NotBuiltAnswer("save menu", "GetSaveSlotLeaderLevel", -1); }

// NOT BUILT YET: the save-slot picker; nothing is shown and the game is
// saved into its own slot.
void StartSaveSlotPicker(Proc* parent) {
  NotBuilt("save menu", "StartSaveSlotPicker", {parent != nullptr});
  SaveGame(gPlayState.slot);
}

void StartTitleSaveMenu(Proc* controller) {
  SetTextSpeedOption(2);
  ProcSpawnBlocking(kTitleSaveMenuScript, controller);
}

// NOT BUILT YET: the save menu's background; nothing is shown.
void StartSaveMenuBackground() {}

void EndSaveMenuBackground() { ClearHBlankHook(); }
