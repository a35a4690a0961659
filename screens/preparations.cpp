#include "screens/preparations.h"

#include "engine/core/play_state.h"
#include "flow/world_map_base_menu.h"
#include "mapplay/battle_map_main.h"
#include "port/core/not_built.h"
#include "screens/save_menu.h"

// NOT BUILT YET: the preparations screen; it ends at once.
const ProcCommand kSallyCursorScript[] = {
    ProcCmdName("SALLYCURSOR"),
    ProcCmdEnd(),
};

// NOT BUILT YET: no character is fixed in the formation.
bool IsUnitFreeToSwap(int character) {
  return NotBuiltAnswer("preparations screen", "IsUnitFreeToSwap", 1, {character}) != 0;
}

// NOT BUILT YET: the items screen; it records its start, stores the
// character its question answers (least: 0, the player left) in the base
// menu and ends at once.
Proc* StartPrepItems(Proc* parent) {
  NotBuilt("preparations screen", "StartPrepItems", {GetGmapBaseMenuChoice(), parent != nullptr});
  SetGmapBaseMenuCharacter(NotBuiltAnswer("preparations screen", "PrepItemsPickedCharacter", 0));
  return nullptr;
}

// NOT BUILT YET: ending the preparations; least: the chapter loop is told
// they ended, nothing is recorded and nothing else ends.
void FinishPreparations() {
  NotBuilt("preparations screen", "FinishPreparations");
  gPlayState.eventPending[0] |= kPlayPreparationsFinished;
}

// NOT BUILT YET: the save during preparations; least: the picker alone.
void StartPrepSave(Proc* parent) {
  NotBuilt("preparations screen", "StartPrepSave");
  StartSaveSlotPicker(parent);
}
