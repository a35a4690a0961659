/*
 * Takes the game from the map into the battle scene and on to its closing. BeginBattleAnim hands
 * arena and promotion scenes to their own starters; otherwise it starts the daemon, which pauses
 * the game logic, spawns the opening proc and installs the intro main-loop routine. The opening's
 * steps share one proc and its counter, which is set back to zero before another step counts with
 * it. StartEkrBattle then installs the battle routine, which runs until gBattleSceneDone is set
 * and EndBattleAnimPath chooses the way out.
 */
#include "battleanim/battle_anim.h"

#include "battleanim/anim_commands.h"
#include "battleanim/anim_instance.h"
#include "battleanim/anim_script.h"
#include "battleanim/arena_battle.h"
#include "battleanim/battle_anim_setup.h"
#include "battleanim/battle_gauge.h"
#include "battleanim/battle_scene.h"
#include "battleanim/battle_scene_steps.h"
#include "battleanim/battle_sound.h"
#include "battleanim/battle_terrain.h"
#include "battleanim/battle_windows.h"
#include "battleanim/efx_framework.h"
#include "battleanim/efx_palette.h"
#include "data/battle_scene_data.h"
#include "engine/core/curves.h"
#include "engine/core/interrupts.h"
#include "engine/core/key_state.h"
#include "engine/core/main_loop.h"
#include "engine/core/proc.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_buffer.h"
#include "engine/display/sprite_layers.h"
#include "port/core/firmware.h"
#include "port/core/io_registers.h"
#include "rules/battle_unit.h"
#include "rules/mapview/map_animations.h"
#include "rules/mapview/move_unit.h"

namespace {

// The sprite layers flushed after the main trees, and after the effects tree.
constexpr int kSceneFirstSpriteLayer = 0;
constexpr int kSceneLastSpriteLayer = 13;

// Window 0 control bits in the display control and the window-content
// registers: layers 0-3, sprites, the colour effect.

// "ekrBattleStarting": a counter, a total and the zoom's target point,
// kept twice as the closing keeps it.
struct EkrBattleStartingProc {
  int16_t counter;
  int16_t total;
  int16_t targetX, targetY;
  int16_t targetX2, targetY2;
};

EkrBattleStartingProc* StartingOf(Proc* proc) { return ProcUserArea<EkrBattleStartingProc>(proc); }

void EndMainLoopFrame() {
  frameDone = 1;
  WaitForVBlank();
}

// Background ids count from 1, so id 1 is row 0. Id 0 would give -1, but EkrBattleStartingFinish
// ends the proc for it before the terrain steps.
int BackgroundRow() { return gBattleAnimSetup.backgroundId - 1; }

}  // namespace

bool PrepareBattleAnim() { return PrepareBattleAnimData(); }
bool PrepareBattleAnimA() { return PrepareBattleAnimData(); }

void BeginBattleAnim() {
  if (gBattleConfig & kBattleArena) {
    StartArenaBattleAnim();
    return;
  }
  if (IsPromotionBattleAnim()) {
    StartPromotionBattleAnim();
    return;
  }
  StartBattleAnimDaemon();
  ClearAllAnims();
  gBattleCameraSide = GetInitialCameraSide();
  ProcSpawn(kEkrBattleStartingScript, kBattleSceneTree);
  // The slots would otherwise still point at instances that ClearAllAnims has just dropped.
  for (AnimInstance*& slot : gBattleAnimSlots) slot = nullptr;
  gSideOverlayAnims[0] = gSideOverlayAnims[1] = nullptr;
  InstallMainLoopRoutine(EkrBattleMainCallbackIntro);
  ClearHBlankHook();
}

void SetBattleAnimLinkMode(int mode) { gBattleAnimLinkMode = mode; }
int GetBattleAnimLinkMode() { return gBattleAnimLinkMode; }

// The pause made here is matched by the resume in EkrBattleDaemonOnEnd, so each start needs
// exactly one end.
void StartBattleAnimDaemon() {
  gBattleAnimDaemonProc = ProcSpawn(kEkrBattleDaemonScript, kBattleSceneTree);
  gBattleAnimDaemonActive = 1;
  PauseLogicProcs();
}

void EkrBattleDaemonOnEnd(Proc*) {
  gBattleAnimDaemonActive = 0;
  ResumeLogicProcs();
}

void EkrBattleDaemonIdle(Proc*) {}

// Drops only the proc and its pointer; the active flag and the logic lock are given back by
// EkrBattleDaemonOnEnd.
void EndBattleAnimDaemon() {
  ProcTerminate(gBattleAnimDaemonProc);
  gBattleAnimDaemonProc = nullptr;
}

bool IsBattleAnimActive() { return gBattleAnimDaemonActive == 1; }

void StartEkrBattle() {
  ClearAllAnims();
  gEkrBattleProc = ProcSpawn(kEkrBattleScript, kBattleSceneTree);
  InstallMainLoopRoutine(EkrBattleMainCallback);
  ResetEfxFlags();
  // Must be zero before EkrBattleMainCallback first runs, or the scene would end after one frame.
  gBattleSceneDone = 0;
  gBattleSetupPhase = 0;
  StartBattleMusic();
}

void EndBattleAnimPath() {
  if (IsArenaBattleAnim()) {
    EndArenaBattleAnim();
  } else if (IsPromotionBattleAnim()) {
    EndPromotionBattleAnim();
  } else {
    BeginBattleEnding();
    InstallMainLoopRoutine(EkrBattleMainCallbackIntro);
  }
}

void EkrBattleMainCallbackIntro() {
  RefreshKeyState(gKeyState);
  ResetSpriteLists();
  ProcRunTree(gProcTreeRoots[1]);
  if (logicLock == 0) ProcRunTree(gProcTreeRoots[2]);
  ProcRunTree(gProcTreeRoots[3]);
  ProcRunTree(gProcTreeRoots[5]);
  // Flushed before the scripts draw: the console shows lower sprite entries in front at equal
  // priority, so these layers cover the animations.
  FlushSpriteLayer(kSceneFirstSpriteLayer);
  ProcRunTree(gProcTreeRoots[4]);
  RunAnimScripts();
  ExecuteAnimCommands();
  FlushSpriteLayer(kSceneLastSpriteLayer);
  EndMainLoopFrame();
}

void RunBattleAnimFrame() {
  ResetSpriteLists();
  ClearSoundPlayedFlag();
  if (logicLock == 0) ProcRunTree(gProcTreeRoots[2]);
  ProcRunTree(gProcTreeRoots[3]);
  ProcRunTree(gProcTreeRoots[5]);
  FlushSpriteLayer(kSceneFirstSpriteLayer);
  // Unlike in the intro routine, tree 1 runs after the first flush, and tree 4 only once this
  // frame's scripts and commands are done, so it sees their results.
  ProcRunTree(gProcTreeRoots[1]);
  RunAnimScripts();
  ExecuteAnimCommands();
  ProcRunTree(gProcTreeRoots[4]);
  FlushSpriteLayer(kSceneLastSpriteLayer);
}

void EkrBattleMainCallback() {
  RefreshKeyState(gKeyState);
  RunBattleAnimFrame();
  // Tested after a whole frame. The frame is still finished below, and the routine installed by
  // EndBattleAnimPath takes over from the next one.
  if (gBattleSceneDone) {
    ProcTerminate(gEkrBattleProc);
    gEkrBattleProc = nullptr;
    EndBattleAnimPath();
  }
  EndMainLoopFrame();
}

// --- "ekrBattleStarting" ------------------------------------------------------

void EkrBattleStartingInit(Proc* proc) {
  EkrBattleStartingProc* s = StartingOf(proc);
  const BattleAnimState& state = gBattleAnimSetup.state;
  s->counter = 0;
  s->total = kSceneZoomFrames;
  // The midpoint between the centres of two 16-pixel tiles: tiles 3 and 5 have centres 56 and 88,
  // and (3 + 5) * 8 + 8 = 72.
  s->targetX = s->targetX2 = static_cast<int16_t>((state.tile[0].x + state.tile[1].x) * 8 + 8);
  s->targetY = s->targetY2 = static_cast<int16_t>((state.tile[0].y + state.tile[1].y) * 8 + 8);
  FillBgMap(BgMapBuffer(2), 0);
  RequestOneBgMapUpload(2);
  SetBlendEffect(kBlendDarken, 0, 0, kSceneMapDimLevel);
  SetBlendFirstTargets(0, 0, 0, 1, 0);
  DisplayRegisterShadow& shadow = gDisplayRegisterShadow;
  shadow.displayControl =
      static_cast<uint16_t>((shadow.displayControl & ~kDisplayWindowBits) | kDisplayWindow0);
  SetBattleWindow0(0, 0, kScreenWidth, kScreenHeight);
  // Inside the window the map as it is; outside it darkened and without
  // its sprites.
  shadow.windowIn =
      static_cast<uint16_t>((shadow.windowIn & 0xFF00) | kWindowShowsLayers | kWindowShowsSprites);
  shadow.windowOut =
      static_cast<uint16_t>((shadow.windowOut & 0xFF00) | kWindowShowsLayers | kWindowShowsEffect);
  ProcStopRoutine(proc);
}

void EkrBattleStartingZoom(Proc* proc) {
  EkrBattleStartingProc* s = StartingOf(proc);
  if (s->counter >= s->total) return;
  s->counter = static_cast<int16_t>(s->counter + 1);
  const int n = s->counter;
  // All four edges run towards the target point. With a target x of 72 on the 240-pixel screen,
  // the window spans 36 to 156 halfway through.
  SetBattleWindow0(Interpolate(kCurveLinear, 0, s->targetX, n, s->total),
                   Interpolate(kCurveLinear, 0, s->targetY, n, s->total),
                   Interpolate(kCurveLinear, kScreenWidth, s->targetX, n, s->total),
                   Interpolate(kCurveLinear, kScreenHeight, s->targetY, n, s->total));
  if (n < s->total) return;
  DisplayRegisterShadow& shadow = gDisplayRegisterShadow;
  shadow.windowOut = static_cast<uint16_t>(shadow.windowOut | kWindowShowsSprites);
  SplitSpriteBuffer(0);
  LockMapAnimations();
  SetBattleWindow0(0, 0, kScreenWidth, kScreenHeight);
  // The window is opened to the whole screen again, which ends the darkening outside it. Fading
  // the palette by the same level keeps the map as dark as it was.
  FadePaletteToBlack(gPaletteBuffer, kSceneBgFirstBank, kSceneBgBanks, kSceneMapDimLevel);
  RequestPaletteUpload();
  MoveUnitEndAll();
  ProcStopRoutine(proc);
}

void EkrBattleStartingScreen(Proc* proc) {
  StartEkrGauge();
  StartEkrDispUP();
  const BattleAnimSetup& setup = gBattleAnimSetup;
  // A one-sided scene loses its left panels in any case; with one animated side, the panels of the
  // side without animation go.
  if (setup.state.distanceMode == kDistanceOneSided) {
    HideEkrGaugeLeftPanel();
    HideUpperWindowLeft();
  } else if (setup.state.distanceMode == kDistanceOneAnimated) {
    if (!setup.sideAnimated[0]) {
      HideEkrGaugeLeftPanel();
      HideUpperWindowLeft();
    }
    if (!setup.sideAnimated[1]) {
      HideEkrGaugeRightPanel();
      HideUpperWindowRight();
    }
  }
  InitBattleScreenBgs();
  StartEkrUnitKakudai(0);
  StartEkrBaseKaiten(0);
  StartEkrWindowAppear(0, kSceneSlideFrames);
  StartEkrNamewinAppear(0, kSceneSlideFrames, 0);
  StartEkrBaseAppear(0, kSceneSlideFrames);
  StartingOf(proc)->counter = 0;
  ProcStopRoutine(proc);
}

void EkrBattleStartingFinish(Proc* proc) {
  EkrBattleStartingProc* s = StartingOf(proc);
  s->counter = static_cast<int16_t>(s->counter + 1);
  if (s->counter <= kSceneSlideFrames) return;
  // Without a background to bring in, or with an effect value active, the proc ends here and the
  // terrain steps are skipped.
  if (gBattleAnimSetup.backgroundId == 0 || GetActiveEfxValue() != 0) {
    StartEkrBattle();
    ProcTerminate(proc);
    return;
  }
  s->counter = 0;
  // The battle begins now, while this proc goes on to change the terrain behind it.
  StartEkrBattle();
  ProcStopRoutine(proc);
}

void EkrBattleStartingDimBg(Proc* proc) {
  EkrBattleStartingProc* s = StartingOf(proc);
  // The counter runs from 0 to kSceneTerrainFadeFrames inclusive, so both the first and the last
  // level are shown.
  DarkenBattleBgPalettes(
      Interpolate(kCurveLinear, kSceneMapDimLevel, kSceneFullDark, s->counter, kSceneTerrainFadeFrames));
  s->counter = static_cast<int16_t>(s->counter + 1);
  if (s->counter <= kSceneTerrainFadeFrames) return;
  s->counter = 0;
  ProcStopRoutine(proc);
}

void EkrBattleStartingLoadTerrain(Proc* proc) {
  LoadBattleTerrain(BackgroundRow());
  // Darkens the colours just loaded, so that the new terrain starts from black and the next step
  // can brighten it.
  FadePaletteToBlack(gPaletteBuffer, kSceneBgFirstBank, kSceneBgBanks, kSceneFullDark);
  StartingOf(proc)->counter = 0;
  ProcStopRoutine(proc);
}

void EkrBattleStartingShowTerrain(Proc* proc) {
  EkrBattleStartingProc* s = StartingOf(proc);
  // Loaded afresh each frame, so that the fade starts from the full colours and not from those the
  // last frame darkened.
  LoadBattleTerrainPalette(BackgroundRow());
  FadePaletteToBlack(gPaletteBuffer, kSceneBgFirstBank, kSceneBgBanks,
                     Interpolate(kCurveLinear, kSceneFullDark, 0, s->counter, kSceneTerrainFadeFrames));
  RequestPaletteUpload();
  s->counter = static_cast<int16_t>(s->counter + 1);
  if (s->counter <= kSceneTerrainFadeFrames) return;
  ProcTerminate(proc);
}
