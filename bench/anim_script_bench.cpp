// One battle frame of the animation engine: the script interpreter and the
// command executor over a full pool of 50 instances drawing 128 sprites in
// all. Goal: under 15 µs a frame.
#include <benchmark/benchmark.h>

#include <cstring>

#include "battleanim/anim_commands.h"
#include "battleanim/anim_instance.h"
#include "battleanim/anim_script.h"
#include "battleanim/battle_anim_data.h"
#include "battleanim/battle_anim_setup.h"
#include "battleanim/battle_scene.h"
#include "battleanim/battle_sound.h"
#include "engine/core/proc.h"
#include "engine/display/sprite_buffer.h"
#include "engine/display/vram_queue.h"
#include "port/core/memory_map.h"
#include "tests/harness/anim_set_writer.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/rom_builder.h"

namespace {

// Places two sprite lists and two looping scripts in a synthetic ROM, then fills the whole
// instance pool from them: the battle slots first, the effect instances after. SetUpPool runs
// once; the timed loop then steps the same instances on, so script positions carry over from one
// iteration to the next. Both scripts loop, so the load does not run dry.
constexpr int kEffectInstances = kAnimInstanceCount - kBattleAnimSlotCount;
constexpr int kEffectSprites = 2;
constexpr int kBattleSprites = 9;  // 46 x 2 + 4 x 9 = 128
// Changing the pool size or either sprite count stops the build here unless the total stays the
// same.
static_assert(kEffectInstances * kEffectSprites + kBattleAnimSlotCount * kBattleSprites == 128);

void SetUpPool() {
  EnsureConsoleReady();
  RomBuilder rom;
  AnimSpriteListWriter effectSprites;
  for (int n = 0; n < kEffectSprites; ++n) effectSprites.Square(1, 0, static_cast<int16_t>(16 * n), 0);
  const uint32_t effectList = effectSprites.Place(rom);
  AnimSpriteListWriter battleSprites;
  // 256 is 1.0 in the console's 8.8 fixed point, so this matrix neither scales nor turns the
  // sprites.
  battleSprites.Affine(256, 0, 0, 256);
  for (int n = 0; n < kBattleSprites; ++n) battleSprites.Square(2, 0, static_cast<int16_t>(8 * n - 32), -32);
  const uint32_t battleList = battleSprites.Place(rom);
  const uint32_t effectScript =
      AnimScriptWriter().Frame(effectList, 1).Move(1, 0, 0).Frame(effectList, 1).Loop().Place(rom);
  // The battle instances queue a command nearly every frame: a no-op, the
  // next-round request, a dropped code.
  AnimScriptWriter battle;
  battle.Command(14).Frame(battleList, 1).Command(6).Command(22).Loop();
  const uint32_t battleScript = battle.Place(rom);
  rom.Install();

  ProcSystemInit();
  ClearAllAnims();
  std::memset(&gBattleAnimSetup, 0, sizeof gBattleAnimSetup);
  for (uint16_t& entry : gBattleAnimSetup.rounds) entry = kRoundNone;
  gBattleAnimSetup.rounds[0] = gBattleAnimSetup.rounds[1] = gBattleAnimSetup.rounds[3] = 6;
  gBattleSetupPhase = 0;
  for (int slot = 0; slot < kBattleAnimSlotCount; ++slot) {
    AnimInstance* anim = CreateAnim(ConsoleAddress<const uint32_t>(battleScript), 100);
    anim->x = slot < 2 ? 92 : 148;
    anim->y = 88;
    // Slot 0 gets neither flag, slot 1 the second layer, slot 2 the right side and slot 3 both.
    anim->control = static_cast<uint16_t>(kAnimControlBattleUnit | (slot >= 2 ? kAnimControlRight : 0) |
                                          (slot & 1 ? kAnimControlSecondLayer : 0));
    anim->mode = 6;
    anim->round = 1;
    gBattleAnimSlots[slot] = anim;
  }
  for (int n = 0; n < kEffectInstances; ++n) {
    // The second argument runs from 120 down to 75, passing the battle instances' 100 at n = 20.
    AnimInstance* anim = CreateAnim(ConsoleAddress<const uint32_t>(effectScript), 120 - n);
    anim->x = static_cast<int16_t>(4 * n);
    anim->y = static_cast<int16_t>(2 * n);
  }
}

void BM_AnimFrame(benchmark::State& state) {
  SetUpPool();
  for (auto _ : state) {
    ClearSoundPlayedFlag();
    SplitSpriteBuffer(0);
    UploadSpriteTail();
    RunAnimScripts();
    ExecuteAnimCommands();
  }
  // Items are instances, so the reported rate is not frames per second.
  state.SetItemsProcessed(state.iterations() * kAnimInstanceCount);
  // Read once after the loop: the table entries left by the last frame, not a sum over the run.
  state.counters["sprites"] = static_cast<double>(gSpriteWritePosition - ShadowSpriteTable());
}
BENCHMARK(BM_AnimFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
