/*
 * Checks the layer that decides which song plays: changing, pushing and resuming, fading,
 * switching and stopping music. Requests either act on a music player at once or start a process
 * that counts frames, so a test issues a request and then steps whole game frames. Two views are
 * compared throughout: the players' records, with the song they hold, their pause bit and their
 * fade, and the layer's own memory of what is playing. The two differ on purpose during a fade,
 * when the old song is still heard but no longer counts as playing.
 */
#include "engine/sound/music_control.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/core/save_header.h"
#include "engine/sound/music_player.h"
#include "tests/harness/song_writer.h"

namespace {

constexpr int kSevenChannelSong = 5;   // on player 3
constexpr int kFieldSong = 10;         // on player 1
constexpr int kBattleSong = 20;        // on player 1
constexpr int kJingle = 30;            // on player 0
constexpr int kOtherJingle = 31;       // on player 0
constexpr int kEightChannelSong = 64;  // on player 0

class MusicControlTest : public SoundDriverTest {
 protected:
  // Songs are written before Boot and processes are set up after it. Every song is one long note:
  // the wait of 2000 ticks, at one tick a frame, outlasts each test, so a song stops only when
  // told to.
  void SetUp() override {
    SoundDriverTest::SetUp();
    const uint32_t wave = songs.AddWave(std::vector<int8_t>(500, 20), 13379, true);
    const VoiceRecord table[] = {SampleVoice(wave)};
    voices = songs.AddVoices(table);
    const struct {
      int id, player;
    } songTable[] = {{kSevenChannelSong, 3}, {kFieldSong, 1},   {kBattleSong, 1},
                     {kJingle, 0},           {kOtherJingle, 0}, {kEightChannelSong, 0}};
    for (const auto& entry : songTable) {
      headers[entry.id] = AddSong(entry.id, entry.player,
                                  {TrackWriter()
                                       .Command(song::kVoice, {0})
                                       .Command(song::kVolume, {100})
                                       .Note(0, 60, 100)
                                       .Wait(2000)
                                       .End()});
    }
    Boot();
    ProcSystemInit();
    UseSevenSoundChannels();
  }

  // One game frame: process tree 3 in the main loop, then the sound steps of
  // the vertical blank.
  void GameFrame() {
    // Processes run first, so a song or volume they set is taken up by the sound step of the same
    // frame.
    ProcRunTree(gProcTreeRoots[3]);
    RunFrame();
  }
  void GameFrames(int count) {
    for (int i = 0; i < count; ++i) GameFrame();
  }

  MusicPlayer* Player(int index) { return MusicPlayerRecord(index); }
  const SongTrack& FirstTrack(int player) { return MusicPlayerTrackRecords(player)[0]; }
  // Compares header addresses. A paused player still holds its song, so this says nothing about
  // whether it is heard; IsPaused does.
  bool Holds(int player, int song) { return Player(player)->song == headers[song]; }
  bool IsPaused(int player) { return Player(player)->status & kPlayerStopped; }
  bool DelayedStartWaits() { return ProcFindByScript(kDelayedSongStartScript) != nullptr; }

  // Indexed by song id; ids without a song stay 0.
  uint32_t headers[128] = {};
};

TEST_F(MusicControlTest, ChangeMusicFadesOutThenStartsTheNewSong) {
  PlaySongNow(kFieldSong, nullptr);
  GameFrames(5);
  // Asking for the song that already plays must neither queue a start nor begin a fade.
  ChangeMusic(kFieldSong, nullptr);  // already current and playing
  EXPECT_FALSE(DelayedStartWaits());
  EXPECT_EQ(Player(1)->fadeInterval, 0);

  ChangeMusic(kBattleSong, nullptr);
  // The old song stops counting as playing as soon as the change is asked for, though it is heard
  // for 48 more frames.
  EXPECT_FALSE(IsMusicPlaying());
  EXPECT_EQ(Player(0)->fadeInterval, 3);
  EXPECT_EQ(Player(1)->fadeInterval, 3);
  // A fade has 16 steps of 16 from 256, here one every 3 frames: 48 frames. After 15 steps 256 -
  // 240 = 16 is left, which the track shows as 16 >> 2 = 4.
  for (int frame = 1; frame <= 48; ++frame) {
    GameFrame();
    ASSERT_TRUE(Holds(1, kFieldSong)) << frame;
    ASSERT_EQ(IsPaused(1), frame == 48) << frame;
  }
  EXPECT_EQ(FirstTrack(1).volumeAdjust, 4);  // the 15th step; the 16th stopped it
  GameFrame();                               // the start delay of 48 counts below 0
  EXPECT_TRUE(Holds(1, kBattleSong));
  EXPECT_TRUE(IsMusicPlaying());
  EXPECT_EQ(GetPlayingSongId(), kBattleSong);
  EXPECT_FALSE(DelayedStartWaits());
}

TEST_F(MusicControlTest, NothingStartsWithTheMusicOff) {
  PlaySongNow(kFieldSong, nullptr);
  // The option blocks new starts only; the song that was already running keeps playing and stays
  // the current one.
  GameOptions() |= kOptionMusicOff;
  PlaySongFadeIn(kBattleSong, 1, nullptr);
  PushMusicAndPlay(kJingle);
  CrossFadeToSong(kBattleSong, 2, nullptr);
  StartDelayedSong(kJingle, 3, nullptr);
  // Long enough for the delayed start of 3 frames and for any fade to have shown.
  GameFrames(60);
  EXPECT_TRUE(Holds(1, kFieldSong));
  EXPECT_FALSE(IsPaused(1));
  EXPECT_EQ(Player(0)->song, 0u);
  EXPECT_EQ(GetPlayingSongId(), kFieldSong);
  EXPECT_TRUE(IsMusicPlaying());
}

TEST_F(MusicControlTest, APushedSongComesBackWhereItPaused) {
  PlaySongNow(kFieldSong, nullptr);
  GameFrames(10);
  PushMusicAndPlay(kJingle);
  EXPECT_FALSE(IsMusicPlaying());
  GameFrames(60);
  EXPECT_TRUE(IsPaused(1));        // faded out and paused, keeping its place
  EXPECT_TRUE(Holds(0, kJingle));  // started after the delay of 32
  EXPECT_EQ(GetPlayingSongId(), kJingle);
  const uint32_t pausedAt = Player(1)->tickCount;

  ResumeSavedSong();
  EXPECT_EQ(GetPlayingSongId(), kFieldSong);
  EXPECT_TRUE(IsMusicPlaying());
  GameFrames(120);
  EXPECT_TRUE(IsPaused(0));  // the jingle faded out
  EXPECT_FALSE(IsPaused(1));
  // The song went on from its paused tick in the first frame after the resume, without waiting for
  // the jingle to fade.
  EXPECT_EQ(Player(1)->tickCount, pausedAt + 120);
  EXPECT_EQ(FirstTrack(1).volumeAdjust, 64);  // faded back in
  ResumeSavedSong();                          // nothing saved any more
  EXPECT_EQ(Player(0)->fadeInterval, 0);
}

TEST_F(MusicControlTest, ASecondPushDoesNotFadePlayerOneAgain) {
  PlaySongNow(kFieldSong, nullptr);
  GameFrames(5);
  PushMusicAndPlay(kJingle);
  // Fewer than the 32 frames of the start delay, so the first jingle is still waiting when the
  // second push comes and must not start afterwards.
  GameFrames(20);  // player 1 is still fading
  const uint16_t volume = Player(1)->fadeVolume;
  PushMusicAndPlay(kOtherJingle);
  // A fade begun again would have put the volume back to 256.
  EXPECT_EQ(Player(1)->fadeVolume, volume);
  GameFrames(60);
  EXPECT_TRUE(IsPaused(1));
  EXPECT_TRUE(Holds(0, kOtherJingle));
}

TEST_F(MusicControlTest, AVolumeFadeToZeroStopsTheSongAndForgetsIt) {
  PlaySongNow(kFieldSong, nullptr);
  GameFrame();
  StartMusicVolumeFade(256, 0, 10, nullptr);
  EXPECT_TRUE(IsMusicVolumeFadeRunning());
  // One above the full adjust of 256 >> 2 = 64, so the first frame passes the strict comparison
  // even if it is still at full volume.
  int previous = 65;
  for (int frame = 1; frame <= 10; ++frame) {
    GameFrame();
    // The tenth frame reaches 0 and stops the song, so it is left out of the comparison.
    if (frame < 10) {
      EXPECT_LT(FirstTrack(1).volumeAdjust, previous) << frame;  // eased out towards 0
      previous = FirstTrack(1).volumeAdjust;
    }
  }
  EXPECT_FALSE(IsMusicVolumeFadeRunning());
  EXPECT_TRUE(IsPaused(1));
  EXPECT_FALSE(IsMusicPlaying());
  EXPECT_EQ(GetPlayingSongId(), 0);

  PlaySongNow(kFieldSong, nullptr);
  // A target other than 0 leaves the song playing once the fade is done.
  StartMusicVolumeFade(0, 128, 4, nullptr);
  EXPECT_EQ(FirstTrack(1).volumeAdjust, 0);  // from 0 starts at 1
  GameFrames(4);
  EXPECT_FALSE(IsMusicVolumeFadeRunning());
  EXPECT_TRUE(IsMusicPlaying());
  EXPECT_FALSE(IsPaused(1));
}

TEST_F(MusicControlTest, AFadeInRampsTheVolumeOverSixteenFramesPerStep) {
  PlaySongFadeIn(kFieldSong, 1, nullptr);
  EXPECT_EQ(GetPlayingSongId(), kFieldSong);
  EXPECT_TRUE(IsMusicPlaying());
  for (int frame = 1; frame <= 16; ++frame) {
    GameFrame();
    // Speed 1 ramps in 16 steps of 16, or 4 in the track's scale: 0 in frame 1 and 60 in frame 16.
    EXPECT_EQ(FirstTrack(1).volumeAdjust, 4 * (frame - 1)) << frame;
  }
  GameFrames(3);
  EXPECT_EQ(FirstTrack(1).volumeAdjust, 60);  // the ramp ended with its last step

  PlaySongFadeIn(kBattleSong, 2, nullptr);
  PlaySongFadeIn(kFieldSong, 2, nullptr);  // ends the ramp that runs
  // One process in all: the second fade-in replaced the first ramp, so two ramps never set the
  // volume in turn.
  EXPECT_EQ(ProcCountByScript(nullptr), 1);
  GameFrames(32);
  EXPECT_TRUE(Holds(1, kFieldSong));
  // Speed 2 takes 32 steps of 8, so the last one is 31 x 8 = 248.
  EXPECT_EQ(FirstTrack(1).volumeAdjust, 248 >> 2);
}

TEST_F(MusicControlTest, EightChannelSongsSwitchTheMixer) {
  EXPECT_EQ(Area().maxChannels, 7);
  // A song that needs the count already set must not set it again, because setting it would cut
  // off the sounds in progress.
  PlaySongNow(kSevenChannelSong, nullptr);
  GameFrame();
  ASSERT_NE(Area().channels[0].status, 0);
  EXPECT_EQ(Area().maxChannels, 7);  // seven already: the channels play on
  StartSongOnPlayer(kEightChannelSong, nullptr);
  EXPECT_EQ(Area().maxChannels, 8);
  EXPECT_EQ(Area().channels[0].status, 0);  // a channel count stops every channel
  SetSoundChannelCount(5);
  EXPECT_EQ(Area().maxChannels, 5);
}

TEST_F(MusicControlTest, ASwitchChangesOnlyTheVolumeOfTheSongThatPlays) {
  PlaySongNow(kFieldSong, nullptr);
  GameFrame();
  // Same song and same volume at both ends: there is nothing to do, so no process is started.
  StartMusicSwitchProc(kFieldSong, 256, 256, 8, nullptr);
  EXPECT_FALSE(IsMusicSwitchRunning());

  StartMusicSwitchProc(kFieldSong, 256, 128, 8, nullptr);
  EXPECT_TRUE(IsMusicSwitchRunning());
  GameFrames(40);
  EXPECT_FALSE(IsMusicSwitchRunning());
  EXPECT_TRUE(Holds(1, kFieldSong));
  EXPECT_FALSE(IsPaused(1));
  // 128 >> 2 = 32; the 40 frames are well beyond the fade's length of 8.
  EXPECT_EQ(FirstTrack(1).volumeAdjust, 32);
}

TEST_F(MusicControlTest, ASwitchToAnotherSongFadesToSilenceThenStartsIt) {
  PlaySongNow(kFieldSong, nullptr);
  GameFrame();
  StartMusicSwitchProc(kBattleSong, 256, 200, 8, nullptr);
  // Two frames in, the switch has started the fade of the old song and holds back the new one
  // until that ends.
  GameFrames(2);
  EXPECT_TRUE(IsMusicVolumeFadeRunning());  // the switch waits for it
  GameFrames(40);
  EXPECT_FALSE(IsMusicSwitchRunning());
  EXPECT_TRUE(Holds(1, kBattleSong));
  EXPECT_FALSE(IsPaused(1));
  EXPECT_EQ(GetPlayingSongId(), kBattleSong);
  EXPECT_EQ(FirstTrack(1).volumeAdjust, 200 >> 2);
}

TEST_F(MusicControlTest, FadesAndVolumesReachTheirPlayers) {
  // The same song is started on every player directly, so that each has a track whose volume can
  // be read.
  for (int i = 0; i < kMusicPlayerCount; ++i) MusicPlayerStart(Player(i), headers[kJingle]);
  GameFrame();
  FadeOutOtherSoundPlayers(0);
  SetSoundEffectPlayersVolume(128);
  for (int i = 0; i < kMusicPlayerCount; ++i) {
    const bool effect = i >= 2;
    // No frame has run since the fade was requested, so the interval and volumes are those just
    // set. Players 0 and 1 carry the music and are left alone; from 2 on they count as effects.
    EXPECT_EQ(Player(i)->fadeInterval, effect ? 6 : 0) << i;
    EXPECT_EQ(FirstTrack(i).volumeAdjust, effect ? 32 : 64) << i;
  }
  FadeOutMusicKeepSecond(-1);
  EXPECT_EQ(Player(0)->fadeVolume, 256);
  EXPECT_EQ(Player(1)->fadeVolume, 257);  // pauses at the end
  EXPECT_EQ(Player(1)->fadeInterval, 6);
}

TEST_F(MusicControlTest, EndMusicNowFadesFastAndForgetsTheSongs) {
  PlaySongNow(kFieldSong, nullptr);
  PushMusicAndPlay(kJingle);
  EXPECT_TRUE(DelayedStartWaits());
  // The jingle is still waiting for its delay here, and ending the music must cancel it as well.
  EndMusicNow();
  EXPECT_FALSE(DelayedStartWaits());
  EXPECT_EQ(Player(1)->fadeInterval, 1);
  EXPECT_EQ(GetPlayingSongId(), 0);
  // At interval 1 the 16 fade steps take 16 frames, so 20 are enough.
  GameFrames(20);
  EXPECT_TRUE(IsPaused(0));
  EXPECT_TRUE(IsPaused(1));
  ResumeSavedSong();  // nothing saved
  EXPECT_EQ(GetPlayingSongId(), 0);
}

TEST_F(MusicControlTest, PlaySongNowIfNewLeavesTheCurrentSongAlone) {
  PlaySongNow(kFieldSong, nullptr);
  GameFrames(3);
  PlaySongNowIfNew(kFieldSong);
  // Three ticks for three frames: the song was not started over. After a real start the count
  // begins again, as the 1 below shows.
  EXPECT_EQ(Player(1)->tickCount, 3u);
  PlaySongNowIfNew(kBattleSong);
  EXPECT_TRUE(Holds(1, kBattleSong));
  EXPECT_EQ(GetPlayingSongId(), kBattleSong);
  GameFrame();
  EXPECT_EQ(Player(1)->tickCount, 1u);
}

// Kept outside the test because the hook is a plain function and has no other place to record its
// calls.
std::vector<int> gHeardSongs;
void MarkHeard(uint32_t* record, int song) {
  EXPECT_EQ(record, nullptr) << "the saved record";
  gHeardSongs.push_back(song);
}

TEST_F(MusicControlTest, StartedSongsAreMarkedHeardInTheGamesSavedRecord) {
  gSaveMemoryHooks.setUnlockRecordBit = MarkHeard;
  gHeardSongs.clear();
  StartSongOnPlayer(kFieldSong, nullptr);
  PlaySongNow(kBattleSong, nullptr);
  StartSongOnPlayer(kJingle, Player(0));
  // Both ways of starting report the song, with or without a player given, in the order of the
  // calls.
  EXPECT_EQ(gHeardSongs, (std::vector<int>{kFieldSong, kBattleSong, kJingle}));
  // Clears the hook, so later tests do not record into the list, and makes the next start run
  // without one.
  gSaveMemoryHooks = {};
  StartSongOnPlayer(kOtherJingle, Player(0));
  EXPECT_TRUE(Holds(0, kOtherJingle)) << "without the game the song starts all the same";
}

}  // namespace
