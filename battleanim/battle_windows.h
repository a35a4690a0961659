// The battle scene's windows: the lower windows and name plates sliding
// away and back, the upper window.
#pragma once

void StartEkrWindowAppear(int away, int frames);  // away 1: out of view, 0: back
void StartEkrNamewinAppear(int away, int frames, int variant);
bool IsEkrWindowSettled();
void HideUpperWindow();
void ShowUpperWindow();
void DrawBattleNameWindows();
int GetBattleSceneBg0OffsetX();  // where the battle scene keeps BG0
int GetBattleSceneBg0OffsetY();

// The screen's layers, the upper window and the opening and closing motions.
void InitBattleScreenBgs();
void StartEkrDispUP();
void HideUpperWindowLeft();
void HideUpperWindowRight();
bool IsEkrNamewinSettled();
void StartEkrBaseAppear(int away, int frames);
void StartEkrBaseKaiten(int away);   // the map sprites' flight
void StartEkrUnitKakudai(int away);  // the units growing, or shrinking back
void ResetEfxFlags();                // the effect flags and their proc pointers cleared
