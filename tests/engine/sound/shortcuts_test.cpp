// The engine services that start sounds and music: delayed and panned sound
// effects, the music script callbacks and the music shortcuts.
#include "engine/sound/shortcuts.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/sound/music_control.h"
#include "engine/sound/music_player.h"
#include "tests/harness/song_writer.h"

namespace {

constexpr int kCoinSound = 7;             // on player 3
constexpr int kShortcutsFieldSong = 10;   // on player 1
constexpr int kShortcutsBattleSong = 20;  // on player 1
constexpr uint32_t kSoundEffectsOff = 0x200;

class SoundShortcutsTest : public SoundDriverTest {
 protected:
  void SetUp() override {
    SoundDriverTest::SetUp();
    const uint32_t wave = songs.AddWave(std::vector<int8_t>(500, 20), 13379, true);
    const VoiceRecord table[] = {SampleVoice(wave)};
    voices = songs.AddVoices(table);
    for (const auto& [id, player] :
         {std::pair{kCoinSound, 3}, {kShortcutsFieldSong, 1}, {kShortcutsBattleSong, 1}}) {
      // Each song gets two tracks so that the panning test can check track 1 as well as track 0.
      headers[id] = AddSong(id, player, {TrackWriter(), TrackWriter()}, 0);
    }
    Boot();
    ProcSystemInit();
  }
  void GameFrame() {
    ProcRunTree(gProcTreeRoots[3]);
    RunFrame();
  }
  // Compares header addresses, because that is what the player record keeps. The id must be below
  // 32, and an id that was not added has address 0, which matches a cleared player.
  bool Holds(int player, int id) { return MusicPlayerRecord(player)->song == headers[id]; }

  uint32_t headers[32] = {};
};

TEST_F(SoundShortcutsTest, DelayedSoundChecksTheOptionWhenItPlays) {
  // A delay of 2 lets two frames pass in silence; the sound starts on the third.
  StartDelayedCallProc(kCoinSound, 2);
  GameFrame();
  GameFrame();
  EXPECT_FALSE(Holds(3, kCoinSound));
  GameFrame();
  EXPECT_TRUE(Holds(3, kCoinSound));
  MusicPlayerStop(MusicPlayerRecord(3));
  // Holds looks only at this field, so it is zeroed to keep the first play from counting in the
  // last check.
  MusicPlayerRecord(3)->song = 0;
  StartDelayedCallProc(kCoinSound, 0);
  // Set after the call is queued but before the frame that would play it: the silence shows that
  // the option is read at play time.
  GameOptions() |= kSoundEffectsOff;
  GameFrame();
  EXPECT_FALSE(Holds(3, kCoinSound));
}

TEST_F(SoundShortcutsTest, PannedSoundPansEveryTrackOfItsPlayer) {
  PlaySoundPanned(kCoinSound, 0);
  EXPECT_TRUE(Holds(3, kCoinSound));
  EXPECT_EQ(MusicPlayerTrackRecords(3)[0].panAdjust, -96);
  EXPECT_EQ(MusicPlayerTrackRecords(3)[1].panAdjust, -96);
  PlaySoundPanned(kCoinSound, 300);
  EXPECT_EQ(MusicPlayerTrackRecords(3)[1].panAdjust, 95);
  GameOptions() |= kSoundEffectsOff;
  // Position 120 would pan to 0, so an unchanged 95 shows that the tracks are left alone while
  // effects are off.
  PlaySoundPanned(kCoinSound, 120);
  EXPECT_EQ(MusicPlayerTrackRecords(3)[1].panAdjust, 95);
}

TEST_F(SoundShortcutsTest, MusicCallbacksAndShortcutsReachTheMusicControl) {
  EXPECT_EQ(ScriptChangeMusic(kShortcutsFieldSong, nullptr), 1);
  for (int frame = 0; frame < 4; ++frame) GameFrame();
  EXPECT_EQ(GetPlayingSongId(), kShortcutsFieldSong);
  SwitchMusicQuick(kShortcutsBattleSong);
  EXPECT_TRUE(IsMusicSwitchRunning());
  // The switch spans frames, so the new song is checked only after giving it time to finish.
  for (int frame = 0; frame < 40; ++frame) GameFrame();
  EXPECT_EQ(GetPlayingSongId(), kShortcutsBattleSong);
  FadeOutMusicOver(8);
  EXPECT_TRUE(IsMusicSwitchRunning());
  EXPECT_EQ(ScriptFadeOutMusic(2, nullptr), 1);
}

TEST_F(SoundShortcutsTest, PanFollowsTheScreenX) {
  EXPECT_EQ(PanFromScreenX(120), 0);
  EXPECT_EQ(PanFromScreenX(0), -96);
  EXPECT_EQ(PanFromScreenX(-1), -96);
  EXPECT_EQ(PanFromScreenX(239), 95);
  EXPECT_EQ(PanFromScreenX(240), 95);
}

}  // namespace
