// The link arena: battles between players' armies on one map.
#pragma once

bool IsLinkArenaMode();  // the battle map runs a link-arena match
// The team terminal's source save slot is forgotten (the player backed out).
void ResetArenaTeamSourceSlot();

struct Proc;

// The link arena's menus as the controller's blocking child.
void StartLinkArena(Proc* controller);
// The erase-save dialogue, run as an event.
void StartEraseSaveEvent();
// The arena screen's sprite tiles back after a battle scene.
void ReloadArenaSpriteTiles();
