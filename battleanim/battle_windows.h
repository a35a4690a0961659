// The battle screen's layers and the small procs that open and close a
// battle: the name plates at the top ("ekrDispUP"), the lower windows, name
// plates and platforms sliding in and out, the map sprite flying to the
// battle place ("ekrBaseKaiten") and the units growing out of the map
// ("ekrUnitKakudai").
#pragma once

#include <cstdint>

struct BattlePlatformDescriptor;
struct Proc;

// The battle screen's platforms, kept for the quakes that redraw them.
extern BattlePlatformDescriptor gBattleScreenPlatforms;

void InitBattleScreenBgs();  // layers, platforms, name plates, uploads
void DrawBattleNameWindows();
void ResetEfxFlags();  // EfxFlags and its effect proc pointers cleared

// The upper window ("ekrDispUP"): the two name plates in BG0's top rows.
struct EkrDispUPProc {
  uint8_t noRedraw;  // 1: BG0 left as it is (quakes, a settled slide)
  uint8_t hidden;
  int16_t x;
  int16_t y;  // a multiple of 8 up moves the plates a row up
  uint32_t leftHidden;
  uint32_t rightHidden;
};
extern Proc* gEkrDispUPProc;  // null while no upper window runs

void StartEkrDispUP();
void EndEkrDispUP();
void ShowUpperWindow();
void HideUpperWindow();
void SetUpperWindowPosition(int x, int y);  // redraw allowed
void SetUpperWindowOffset(int x, int y);    // redraw stopped: quakes move BG0 themselves
void FreezeUpperWindow();
void HideUpperWindowLeft();
void HideUpperWindowRight();

// Slides: direction 0 in, 1 out; the name plates also take 2 (out, then
// the upper window ends).
void StartEkrWindowAppear(int direction, int frames);
bool IsEkrWindowSettled();
void StartEkrNamewinAppear(int direction, int frames, int delay);
bool IsEkrNamewinSettled();
void StartEkrBaseAppear(int direction, int frames);
bool IsEkrBaseAppearSettled();

// Direction 0 opens the scene, 1 closes it.
void StartEkrBaseKaiten(int direction);
void StartEkrUnitKakudai(int direction);

// The map sprite's flight direction 0..7 from the left and right units'
// screen tiles.
int GetMapSpriteFlightDirection(int x1, int y1, int x2, int y2);

// Where the battle scene keeps BG0: the lower windows' resting offset.
int GetBattleSceneBg0OffsetX();
int GetBattleSceneBg0OffsetY();
