#include "battleanim/battle_windows.h"

#include "battleanim/battle_platforms.h"
#include "port/core/not_built.h"

// The screen's set-up (not built yet) fills it.
BattlePlatformDescriptor gBattleScreenPlatforms;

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
