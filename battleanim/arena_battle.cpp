#include "battleanim/arena_battle.h"

#include "battleanim/battle_anim_setup.h"
#include "battleanim/battle_sound.h"
#include "battleanim/efx_display.h"
#include "engine/display/shadows.h"

namespace {

constexpr int kArenaBg = 3;
constexpr int kArenaSoundVolume = 256;

}  // namespace

void SetArenaBattleAnimFlag(int flag) { gBattleAnimSetup.arenaBattle = static_cast<uint16_t>(flag); }

void StopArenaSound() {
  if (IsArenaBattleAnim()) StopEfxSound(kArenaCrowdSound);
}

void PlayArenaDeathSound() {
  if (IsArenaBattleAnim()) QueueEfxSound(kArenaDeathSound, kArenaSoundVolume);
}

void ScrollArenaBackground(int scrollX) {
  SetBgScroll(kArenaBg, scrollX & 7, 0);
  CopySequenceBgWindow(BgMapBuffer(kArenaBg), kArenaBgFirstColumn + scrollX / 8, 0, kArenaBgShownColumns,
                       kArenaBgShownRows);
  RequestBgMapUpload(1 << kArenaBg);
}
