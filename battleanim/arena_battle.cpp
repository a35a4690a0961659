/*
 * Gives arena battles their own way into and out of the battle scene, their sounds and a scrolling
 * background. StartArenaBattleAnim starts the daemon and the opening proc, and EndArenaBattleAnim
 * starts the closing proc and puts the intro main-loop routine back.
 */
#include "battleanim/arena_battle.h"

#include "battleanim/anim_instance.h"
#include "battleanim/battle_anim.h"
#include "battleanim/battle_anim_setup.h"
#include "battleanim/battle_scene.h"
#include "battleanim/battle_sound.h"
#include "battleanim/effects/status_quakes.h"
#include "battleanim/efx_display.h"
#include "data/battle_scene_data.h"
#include "engine/core/interrupts.h"
#include "engine/core/main_loop.h"
#include "engine/core/proc.h"
#include "engine/display/shadows.h"

namespace {

constexpr int kArenaBg = 3;
constexpr int kArenaSoundVolume = 256;

void EndArenaColourProc() {
  ProcTerminateAllByScript(kEkrTogiColorScript);
  gEkrTogiColorProc = nullptr;
}

}  // namespace

void SetArenaBattleAnimFlag(int flag) { gBattleAnimSetup.arenaBattle = static_cast<uint16_t>(flag); }

void StartArenaBattleAnim() {
  StartBattleAnimDaemon();
  ClearAllAnims();
  gBattleCameraSide = GetInitialCameraSide();
  StartArenaInitProc();
  ClearHBlankHook();
}

void EndArenaBattleAnim() {
  ClearAllAnims();
  StartArenaEndProc();
  InstallMainLoopRoutine(EkrBattleMainCallbackIntro);
  EndAllEfxStatusUnits();
}

void StartArenaInitProc() { ProcSpawn(kEkrTogiInitScript, kBattleSceneTree); }

void StartArenaEndProc() {
  ProcSpawn(kEkrTogiEndScript, kBattleSceneTree);
  EndArenaColourProc();
}

void StopArenaSound() {
  if (IsArenaBattleAnim()) StopEfxSound(kArenaCrowdSound);
}

void PlayArenaDeathSound() {
  if (IsArenaBattleAnim()) QueueEfxSound(kArenaDeathSound, kArenaSoundVolume);
}

void ScrollArenaBackground(int scrollX) {
  // The register takes only the scroll within a tile and the map copy starts further right for
  // whole tiles, so the picture can be wider than the background map. A scrollX of 19 leaves 3
  // pixels for the register.
  SetBgScroll(kArenaBg, scrollX & 7, 0);
  CopySequenceBgWindow(BgMapBuffer(kArenaBg), kArenaBgFirstColumn + ScrollTileOf(scrollX), 0,
                       kArenaBgShownColumns, kArenaBgShownRows);
  RequestBgMapUpload(1 << kArenaBg);
}
