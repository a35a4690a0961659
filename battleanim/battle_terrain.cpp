#include "battleanim/battle_terrain.h"

#include "port/core/not_built.h"

// NOT BUILT YET: the terrain background; nothing loads.
void LoadBattleTerrain(int background) { NotBuilt("battle terrain", "LoadBattleTerrain", {background}); }

// NOT BUILT YET: the terrain background; nothing loads.
void LoadBattleTerrainPalette(int background) {
  NotBuilt("battle terrain", "LoadBattleTerrainPalette", {background});
}

// NOT BUILT YET: the popups; none is shown.
void BeginBattlePopups() { NotBuilt("battle terrain", "BeginBattlePopups", {}); }

// NOT BUILT YET: no popup is shown, so they are always done.
bool IsBattlePopupDone() { return NotBuiltAnswer("battle terrain", "IsBattlePopupDone", 1, {}) != 0; }

// NOT BUILT YET: the popups; only recorded.
void EndBattlePopups() { NotBuilt("battle terrain", "EndBattlePopups", {}); }
