#include "screens/preparations.h"

#include "flow/world_map_base_menu.h"
#include "port/core/not_built.h"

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

// NOT BUILT YET: the preparations main menu keeps the item list's tab;
// least: tab 0, and nothing is kept.
int GetPrepMenuItemListTab() { return NotBuiltAnswer("preparations screen", "GetPrepMenuItemListTab", 0); }

void SetPrepMenuItemListTab(int tab) { NotBuilt("preparations screen", "SetPrepMenuItemListTab", {tab}); }

// NOT BUILT YET: the preparations main menu keeps the convoy screen's tab;
// least: tab 0, and nothing is kept.
int GetPrepMenuConvoyTab() { return NotBuiltAnswer("preparations screen", "GetPrepMenuConvoyTab", 0); }

void SetPrepMenuConvoyTab(int tab) { NotBuilt("preparations screen", "SetPrepMenuConvoyTab", {tab}); }
