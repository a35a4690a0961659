// The battle scene's windows: the lower windows and name plates sliding
// away and back, the upper window.
#pragma once

struct BattlePlatformDescriptor;

// The battle screen's platforms, kept for the quakes that redraw them.
extern BattlePlatformDescriptor gBattleScreenPlatforms;

void StartEkrWindowAppear(int away, int frames);  // away 1: out of view, 0: back
void StartEkrNamewinAppear(int away, int frames, int variant);
bool IsEkrWindowSettled();
void HideUpperWindow();
void ShowUpperWindow();
void DrawBattleNameWindows();
int GetBattleSceneBg0OffsetX();  // where the battle scene keeps BG0
int GetBattleSceneBg0OffsetY();
