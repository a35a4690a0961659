#include "battleanim/battle_windows.h"

#include "port/core/not_built.h"

// NOT BUILT YET: the window slide; recorded and settled at once.
void StartEkrWindowAppear(int away, int frames) {
  NotBuilt("battle windows", "StartEkrWindowAppear", {away, frames});
}

// NOT BUILT YET: the name-plate slide; recorded and settled at once.
void StartEkrNamewinAppear(int away, int frames, int variant) {
  NotBuilt("battle windows", "StartEkrNamewinAppear", {away, frames, variant});
}

// NOT BUILT YET: no slide runs, so the windows are always settled.
bool IsEkrWindowSettled() { return NotBuiltAnswer("battle windows", "IsEkrWindowSettled", 1, {}) != 0; }

// NOT BUILT YET: the upper window; only recorded.
void HideUpperWindow() { NotBuilt("battle windows", "HideUpperWindow", {}); }

// NOT BUILT YET: the upper window; only recorded.
void ShowUpperWindow() { NotBuilt("battle windows", "ShowUpperWindow", {}); }

// NOT BUILT YET: the name windows; only recorded.
void DrawBattleNameWindows() { NotBuilt("battle windows", "DrawBattleNameWindows", {}); }

// NOT BUILT YET: the scene's saved BG0 offset; the scene's start position.
int GetBattleSceneBg0OffsetX() { return NotBuiltAnswer("battle windows", "GetBattleSceneBg0OffsetX", 0, {}); }

// NOT BUILT YET: the scene's saved BG0 offset; the scene's start position.
int GetBattleSceneBg0OffsetY() { return NotBuiltAnswer("battle windows", "GetBattleSceneBg0OffsetY", 0, {}); }

// NOT BUILT YET: the screen's layers; only recorded.
void InitBattleScreenBgs() { NotBuilt("battle windows", "InitBattleScreenBgs", {}); }

// NOT BUILT YET: the upper window; only recorded.
void StartEkrDispUP() { NotBuilt("battle windows", "StartEkrDispUP", {}); }

// NOT BUILT YET: the upper window; only recorded.
void HideUpperWindowLeft() { NotBuilt("battle windows", "HideUpperWindowLeft", {}); }

// NOT BUILT YET: the upper window; only recorded.
void HideUpperWindowRight() { NotBuilt("battle windows", "HideUpperWindowRight", {}); }

// NOT BUILT YET: no slide runs, so the name plates are always settled.
bool IsEkrNamewinSettled() { return NotBuiltAnswer("battle windows", "IsEkrNamewinSettled", 1, {}) != 0; }

// NOT BUILT YET: the platforms' slide; only recorded.
void StartEkrBaseAppear(int away, int frames) {
  NotBuilt("battle windows", "StartEkrBaseAppear", {away, frames});
}

// NOT BUILT YET: the map sprites' flight; only recorded.
void StartEkrBaseKaiten(int away) { NotBuilt("battle windows", "StartEkrBaseKaiten", {away}); }

// NOT BUILT YET: the units' growth; only recorded.
void StartEkrUnitKakudai(int away) { NotBuilt("battle windows", "StartEkrUnitKakudai", {away}); }

// NOT BUILT YET: the effect flags stay as they are; only recorded.
void ResetEfxFlags() { NotBuilt("battle windows", "ResetEfxFlags", {}); }
