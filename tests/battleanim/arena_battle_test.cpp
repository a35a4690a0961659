// The arena's helpers: the crowd's sounds only in the arena, and the wide
// background's window that follows the pan.
#include "battleanim/arena_battle.h"

#include <gtest/gtest.h>

#include <cstring>

#include "battleanim/battle_anim_setup.h"
#include "battleanim/battle_sound.h"
#include "battleanim/efx_display.h"
#include "engine/core/ram_layout.h"
#include "engine/display/shadows.h"
#include "engine/sound/music_player.h"
#include "engine/sound/records.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/map_play_recorder.h"
#include "tests/harness/rom_builder.h"

namespace arena_battle_test {

constexpr uint16_t kArenaTestUntouched = 0xFFFF;

class ArenaBattleTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    RomBuilder rom;
    AddSilentSongs(rom, {kArenaCrowdSound, kArenaDeathSound});
    rom.Install();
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

}  // namespace arena_battle_test
