// The battle scene's own globals: the state its machine keeps and the
// command executor and the effects read.
#pragma once

#include <cstdint>

struct Proc;

// Facts the scene's opening, state machine and closing share.
constexpr int kBattleSceneTree = 3;   // the scene's procs
constexpr int kSceneBgFirstBank = 6;  // the terrain background's BG palette banks 6-15
constexpr int kSceneBgBanks = 10;
constexpr int kSceneMapDimLevel = 4;  // the map behind the zoom, darkened
constexpr int kSceneFullDark = 16;
constexpr int kSceneZoomFrames = 15;        // the map's window closing and opening
constexpr int kSceneSlideFrames = 11;       // windows, platforms and units coming and going
constexpr int kSceneTerrainFadeFrames = 8;  // 9 frames: levels at 0/8 .. 8/8
constexpr int kArenaCrowdSound = 142;
// Window content bits (inside and outside a window).
constexpr uint16_t kWindowShowsLayers = 0x0F;
constexpr uint16_t kWindowShowsSprites = 0x10;
constexpr uint16_t kWindowShowsEffect = 0x20;
// The experience window's graphics in the user's ROM.
constexpr uint32_t kExpWindowLabelTable = 0x087DBC14;  // one address per language
constexpr uint32_t kExpWindowBarTiles = 0x08A44984;
constexpr uint32_t kExpWindowDigitTiles = 0x08A44C84;
constexpr uint32_t kExpWindowColours = 0x08A44E50;

// Window 0's edges in the register shadow.
void SetBattleWindow0(int left, int top, int right, int bottom);

extern int32_t gBattleAnimLinkMode;        // 1 while the scene is shown for the link arena
extern int32_t gBattleAnimDaemonActive;    // 1 while "ekrBattleDaemon" lives
extern Proc* gBattleAnimDaemonProc;        // the running daemon
extern Proc* gEkrBattleProc;               // the running "ekrBattle"
extern int32_t gBattleCameraSide;          // the side the screen shows (0 left, 1 right)
extern int32_t gBattleSceneDone;           // 1 once "ekrBattle" has finished its states
extern int32_t gBattleSetupPhase;          // 1 until the rounds have been started
extern int32_t gSideRoundsDone[2];         // per side: 1 once its last round has played
extern int32_t gBattleScreenScrollX;       // 0, -32 or -240 at the start; moved by the pan
extern int32_t gBattleMusicChanged;        // 1 when the scene started a battle song
extern Proc* gEkrTogiColorProc;            // the arena's colour cycling, null when none
extern uint16_t gSavedPaletteBuffer[512];  // the arena and promotion fades restore from it

// The screen's scroll when the camera shows side gBattleCameraSide: 0 on the
// right side, -32 (middle distance) or -240 on the left. The units' growth
// and the battle's start both take it, never the scroll a previous battle
// left behind.
int BattleScrollForCameraSide();

// The gauge windows' resting offset; slides and quakes add to it.
extern int16_t gLowerWindowOffsetX;
extern int16_t gLowerWindowOffsetY;
