// The arena's helpers: the crowd's sounds only in the arena, and the wide
// background's window that follows the pan.
#include "battleanim/arena_battle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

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
#include "engine/core/ram_layout.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/sound/music_player.h"
#include "engine/sound/records.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/effect_runner.h"
#include "tests/harness/map_play_recorder.h"
#include "tests/harness/rom_builder.h"

namespace arena_battle_test {

constexpr uint16_t kArenaTestUntouched = 0xFFFF;

uint16_t ArenaTestColour(int set, int i) { return static_cast<uint16_t>(0x100 * (set + 1) + i); }

class ArenaBattleTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    RomBuilder rom;
    AddSilentSongs(rom, {kArenaCrowdSound, kArenaDeathSound});
    // Palette set s: colour i of its four banks is 0x100 x (s + 1) + i.
    for (int set = 0; set < kArenaPaletteSetCount; ++set) {
      for (int i = 0; i < 4 * kColorsPerPalette; ++i) {
        rom.Put16(kArenaPaletteSets[set] + 2u * static_cast<uint32_t>(i), ArenaTestColour(set, i));
      }
    }
    rom.Install();
    ProcSystemInit();
    ClearAllAnims();
    SoundInit();
    std::memset(&gBattleAnimSetup, 0, sizeof gBattleAnimSetup);
  }

  static MusicPlayer* PlayerOf(int sound) {
    const uint32_t header = SongHeaderAddress(sound);
    for (int p = 0; p < kMusicPlayerCount; ++p) {
      if (GetMusicPlayer(p)->song == header) return GetMusicPlayer(p);
    }
    return nullptr;
  }
  static bool Stopped(int sound) {
    const MusicPlayer* player = PlayerOf(sound);
    return player && (player->status & kPlayerStopped);
  }
};

TEST_F(ArenaBattleTest, TheCrowdIsHeardOnlyInTheArena) {
  for (int arena : {0, 1}) {
    SCOPED_TRACE(arena);
    SetUp();
    SetArenaBattleAnimFlag(arena);
    EXPECT_EQ(IsArenaBattleAnim(), arena != 0);
    QueueEfxSound(kArenaCrowdSound, 256);
    ASSERT_NE(PlayerOf(kArenaCrowdSound), nullptr);
    ClearSoundPlayedFlag();
    StopArenaSound();
    EXPECT_EQ(Stopped(kArenaCrowdSound), arena != 0);
    PlayArenaDeathSound();
    EXPECT_EQ(PlayerOf(kArenaDeathSound) != nullptr, arena != 0);
  }
}

// BG3 shows 32 x 22 entries of the sequence buffer from column 8 + x / 8,
// scrolled by x & 7; columns outside the buffer keep what the map held.
TEST_F(ArenaBattleTest, TheBackgroundWindowFollowsTheScroll) {
  for (int i = 0; i < kSequenceBgColumns * kSequenceBgRows; ++i)
    gSequenceBgBuffer[i] = static_cast<uint16_t>(i);
  const struct {
    int scroll;
    int firstColumn;
  } cases[] = {{0, 8}, {13, 9}, {-16, 6}, {-240, -22}, {200, 33}, {4000, 508}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scroll);
    FillBgMap(BgMapBuffer(3), kArenaTestUntouched);
    BgMapUploadFlags() = 0;
    ScrollArenaBackground(c.scroll);
    EXPECT_EQ(gDisplayRegisterShadow.bgOffset[3].x, c.scroll & 7);
    EXPECT_EQ(gDisplayRegisterShadow.bgOffset[3].y, 0);
    EXPECT_EQ(BgMapUploadFlags(), 1 << 3);
    const uint16_t* map = BgMapBuffer(3);
    for (int row = 0; row < 32; ++row) {
      for (int column = 0; column < 32; ++column) {
        const int source = c.firstColumn + column;
        const bool shown = row < 22 && source >= 0 && source < kSequenceBgColumns;
        ASSERT_EQ(map[row * 32 + column],
                  shown ? gSequenceBgBuffer[row * kSequenceBgColumns + source] : kArenaTestUntouched)
            << row << "," << column;
      }
    }
  }
}

// The entry starts the daemon (the logic lock) and the opening proc, faces
// the camera and drops the first line hook; the exit clears the sprites,
// starts the closing proc, ends the colour cycling and both sides' status
// colours and hands the frame to the scene's closing routine; the closing
// proc then ends the daemon and gives the main loop back.
TEST_F(ArenaBattleTest, EntryAndExit) {
  SetArenaBattleAnimFlag(1);
  EffectRunner::PlaceBattleSides(0);
  gBattleAnimSetup.initiatingSide = 1;
  kHBlankHookA.Set(+[] {});
  StartArenaBattleAnim();
  EXPECT_TRUE(IsBattleAnimActive());
  EXPECT_NE(ProcFindByScript(kEkrTogiInitScript), nullptr);
  EXPECT_EQ(gBattleCameraSide, GetInitialCameraSide());
  EXPECT_EQ(kHBlankHookA.Get(), nullptr);
  EXPECT_EQ(gAnimListHead, nullptr) << "no sprite is left from before";
  // The opening ran its course and left the colour cycling and the status
  // colours running.
  ProcTerminateAllByScript(kEkrTogiInitScript);
  EffectRunner::PlaceBattleSides(0);
  ProcSpawn(kEkrTogiColorScript, kBattleSceneTree);
  StartEfxStatusUnit(gBattleAnimSlots[0]);
  StartEfxStatusUnit(gBattleAnimSlots[2]);

  EndArenaBattleAnim();
  EXPECT_NE(ProcFindByScript(kEkrTogiEndScript), nullptr);
  EXPECT_EQ(ProcFindByScript(kEkrTogiColorScript), nullptr);
  EXPECT_EQ(gEkrTogiColorProc, nullptr);
  int statusProcs = 0;
  for (const Proc& proc : gProcPool)
    statusProcs += ProcIsLive(&proc) && proc.name && std::string(proc.name) == "efxStatusUnit";
  EXPECT_EQ(statusProcs, 0);
  EXPECT_EQ(gAnimListHead, nullptr);
  EXPECT_EQ(mainLoopRoutine, EkrBattleMainCallbackIntro);
  for (int frame = 0; frame < 40 && ProcFindByScript(kEkrTogiEndScript); ++frame)
    ProcRunTree(gProcTreeRoots[3]);
  EXPECT_EQ(ProcFindByScript(kEkrTogiEndScript), nullptr);
  EXPECT_FALSE(IsBattleAnimActive());
  EXPECT_EQ(mainLoopRoutine, MainLoopFrame);
}

// "ekrTogiColor": palette sets 0, 1, 2 for 10 frames each into BG banks
// 6-9, then again from set 0; the banks around them are left alone.
TEST_F(ArenaBattleTest, TheColourCycleShowsEachSetTenFramesInBanksSixToNine) {
  for (uint16_t& colour : gPaletteBuffer) colour = 0x7FFF;
  ProcSpawn(kEkrTogiColorScript, kBattleSceneTree);
  std::string trace;
  int shown = -1;
  for (int frame = 1; frame <= 45; ++frame) {
    PaletteUploadRequest() = 0;
    ProcRunTree(gProcTreeRoots[3]);
    const int set = (gPaletteBuffer[6 * kColorsPerPalette] >> 8) - 1;
    if (set == shown) {
      EXPECT_EQ(PaletteUploadRequest(), 0) << frame;
      continue;
    }
    shown = set;
    trace += std::to_string(frame) + ": set " + std::to_string(set) + "\n";
    EXPECT_EQ(PaletteUploadRequest(), 1) << frame;
    for (int i = 0; i < 4 * kColorsPerPalette; ++i) {
      ASSERT_EQ(gPaletteBuffer[6 * kColorsPerPalette + i], ArenaTestColour(set, i)) << frame;
    }
    EXPECT_EQ(gPaletteBuffer[6 * kColorsPerPalette - 1], 0x7FFF);
    EXPECT_EQ(gPaletteBuffer[10 * kColorsPerPalette], 0x7FFF);
  }
  EXPECT_EQ(trace, "1: set 0\n11: set 1\n21: set 2\n31: set 0\n41: set 1\n");
}

// A pan in the arena moves BG3's window over the arena's picture each frame
// and leaves the battle background (BG2) alone.
TEST_F(ArenaBattleTest, APanScrollsTheArenaAndLeavesBg2Alone) {
  for (int i = 0; i < kSequenceBgColumns * kSequenceBgRows; ++i)
    gSequenceBgBuffer[i] = static_cast<uint16_t>(i);
  SetArenaBattleAnimFlag(1);
  EffectRunner::PlaceBattleSides(2);
  FillBgMap(BgMapBuffer(2), 0xAAAA);
  StartFarAttackPan(gBattleAnimSlots[0], -1);
  for (int frames = 0; frames < 20; ++frames) {
    EffectRunner::BattleFrame();
    // The whole tiles of the scroll, rounded down as its fine part x & 7 is.
    const int column = kArenaBgFirstColumn + static_cast<int>(std::floor(gBattleScreenScrollX / 8.0));
    if (column >= 0) {
      ASSERT_EQ(BgMapBuffer(3)[0], gSequenceBgBuffer[column]) << frames;
    }
    ASSERT_EQ(BgMapBuffer(2)[0], 0xAAAA) << frames;
    ASSERT_EQ(BgMapBuffer(2)[19 * 32 + 31], 0xAAAA) << frames;
  }
  EXPECT_EQ(gBattleScreenScrollX, 0);
  EXPECT_EQ(BgMapBuffer(3)[21 * 32 + 31], gSequenceBgBuffer[21 * kSequenceBgColumns + 8 + 31]);
}

}  // namespace arena_battle_test
