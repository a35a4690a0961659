/*
 * Plays small hand-built songs and checks the controls laid over the sequencer: start rules,
 * fades, track settings, pausing, and the values written for the tone channels. SetUp puts waves
 * and voices into the song data, a test adds its songs and player sizes, and Boot comes before the
 * first start. RunFrame then advances the driver, one tick a frame at the default tempo, so frame
 * counts here stand for song ticks. Results are read from the live player, track and channel
 * records and from the tone registers.
 */
#include "engine/sound/music_player.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/sound/mixer.h"
#include "engine/sound/sequencer.h"
#include "engine/sound/tone_channels.h"
#include "tests/harness/song_writer.h"

namespace {

using song::kVoice;
using song::kVolume;

constexpr int kSampleVoice = 0;
constexpr int kSquareVoice = 1;
constexpr int kWaveVoice = 2;

class MusicPlayerTest : public SoundDriverTest {
 protected:
  void SetUp() override {
    SoundDriverTest::SetUp();
    wave = songs.AddWave(std::vector<int8_t>(2000, 30), 1000, true);
    const std::vector<uint8_t> toneWave = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF,
                                           0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10};
    toneWaveAddress = songs.AddBytes(toneWave);
    // The second argument of ToneVoice depends on the type: a duty for the square voice, the
    // address of 16 bytes of wave data for the wave voice. Those bytes must be in the song data
    // already.
    const VoiceRecord table[] = {
        SampleVoice(wave),
        ToneVoice(1, 2, 0, 0, 15, 0),
        ToneVoice(3, toneWaveAddress, 0, 0, 15, 0),
    };
    voices = songs.AddVoices(table);
  }

  // A song of `trackCount` sustained notes.
  uint32_t Song(int trackCount, uint8_t priority = 0, uint8_t reverb = 0) {
    // A gate of 0 makes the note a tie that sounds until it is released, and the wait of 400 ticks
    // outlasts the tests that use it.
    std::vector<TrackWriter> tracks(trackCount);
    for (TrackWriter& track : tracks) {
      track.Command(kVoice, {kSampleVoice}).Command(kVolume, {100}).Note(0, 60, 100).Wait(400).End();
    }
    return songs.AddSong(tracks, voices, priority, reverb);
  }

  MusicPlayer* Player(int index) { return MusicPlayerRecord(index); }
  SongTrack& Track(int player, int index) { return MusicPlayerTrackRecords(player)[index]; }

  uint32_t wave = 0;
  uint32_t toneWaveAddress = 0;
};

TEST_F(MusicPlayerTest, APriorityTestedPlayerRefusesSongsOfLowerPriority) {
  struct Case {
    const char* name;
    bool priorityTest;
    bool firstFrameRun;
    bool paused;
    int newPriority;
    bool started;
  };
  const Case cases[] = {
      {"lower", true, true, false, 5, false},
      {"equal", true, true, false, 10, true},
      {"higher", true, true, false, 20, true},
      {"lower, before the first tick", true, false, false, 5, false},
      {"lower on a paused player", true, true, true, 5, true},
      {"lower without the test", false, true, false, 5, true},
  };
  songs.SetPlayer(2, 2, true);
  songs.SetPlayer(3, 2, false);
  const uint32_t playing = Song(1, 10);
  std::vector<uint32_t> headers(21, 0);
  for (int priority : {5, 10, 20}) headers[priority] = Song(1, static_cast<uint8_t>(priority));
  Boot();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MusicPlayer* player = Player(c.priorityTest ? 2 : 3);
    // A stopped player takes any priority, as the paused case shows. Without this, the priority 20
    // song left by one case would refuse the priority 10 song of the next.
    MusicPlayerStop(player);
    MusicPlayerStart(player, playing);
    ASSERT_EQ(player->song, playing);
    if (c.firstFrameRun) RunFrame();
    if (c.paused) MusicPlayerStop(player);
    MusicPlayerStart(player, headers[c.newPriority]);
    EXPECT_EQ(player->song, c.started ? headers[c.newPriority] : playing);
    RunFrame();  // past the start, so the next case can take the player
  }
}

TEST_F(MusicPlayerTest, AStartTakesAsManyTracksAsThePlayerHasAndMaySetTheReverb) {
  // 0x80 marks a song that sets the reverb, and the bits below it are the level, 40.
  const uint32_t three = Song(3, 0, 0x80 | 40);
  const uint32_t one = Song(1);
  Boot();
  MusicPlayer* player = Player(3);
  MusicPlayerStart(player, three);
  RunFrame();
  EXPECT_EQ(player->trackCount, 2);
  // One status bit per track: two tracks give 3, and the song's third track is left out.
  EXPECT_EQ(player->status, 0x3u);
  EXPECT_EQ(Area().reverb, 40);
  MusicPlayerStart(player, one);
  // The shorter song must also clear the track it does not use, or the old one would play on
  // beside it.
  EXPECT_EQ(Track(3, 1).flags, 0);
  EXPECT_EQ(Track(3, 0).flags, kTrackEnabled | kTrackStart);
  EXPECT_EQ(Track(3, 0).position, ReadSongWord(one + sizeof(SongHeader)));
}

TEST_F(MusicPlayerTest, FadesStepEverySpeedFrames) {
  AddSong(1, 0, {TrackWriter().Command(kVoice, {kSampleVoice}).Note(0, 60, 100).Wait(400).End()});
  Boot();
  MusicPlayer* player = Player(0);
  const SongTrack& track = Track(0, 0);

  // Out and stop: 15 steps down, the 16th stops the player.
  StartSong(1);
  RunFrame();
  MusicPlayerFadeOut(player, 1);
  // volumeAdjust falls from 64 by 4 a step, so step 15 leaves 4; the step that would reach 0 stops
  // the player and clears its track instead.
  for (int step = 1; step <= 15; ++step) {
    RunFrame();
    ASSERT_EQ(track.volumeAdjust, 64 - 4 * step) << step;
  }
  RunFrame();
  EXPECT_EQ(player->status, kPlayerStopped);
  EXPECT_EQ(track.flags, 0);
  EXPECT_EQ(track.channels, 0u);

  // Out then pause: one step more, to 0, and the tracks keep their place.
  StartSong(1);
  RunFrame();
  MusicPlayerFadeOutTemporary(player, 1);
  RunFrames(16);
  EXPECT_EQ(track.volumeAdjust, 0);
  EXPECT_FALSE(player->status & kPlayerStopped);
  RunFrame();
  // The track bit stays set beside the stop bit, unlike after the full fade out, so the song can
  // be continued.
  EXPECT_EQ(player->status, kPlayerStopped | 1);
  EXPECT_EQ(track.flags & kTrackEnabled, kTrackEnabled);
  const uint32_t ticks = player->tickCount;
  MusicPlayerContinue(player);
  RunFrames(3);
  EXPECT_EQ(player->tickCount, ticks + 3);
  EXPECT_EQ(track.volumeAdjust, 0);  // silent until a fade in

  // In: from silence, one step every `speed` frames.
  MusicPlayerFadeIn(player, 2);
  // Integer division holds a level for two frames: frames 2 and 3 give 4, frame 32 gives 64. Two
  // more frames show that it stays there.
  for (int frame = 1; frame <= 34; ++frame) {
    RunFrame();
    ASSERT_EQ(track.volumeAdjust, std::min(64, 4 * (frame / 2))) << frame;
  }
  EXPECT_EQ(player->fadeInterval, 0);

  // Speed 3: 16 steps of 3 frames.
  MusicPlayerFadeOut(player, 3);
  // 16 x 3 = 48 frames: still running after 47, stopped by the next.
  RunFrames(47);
  EXPECT_FALSE(player->status & kPlayerStopped);
  RunFrame();
  EXPECT_EQ(player->status, kPlayerStopped);
}

TEST_F(MusicPlayerTest, TrackSettingsChangeOnlyTheMaskedTracks) {
  AddSong(
      1, 0,
      {TrackWriter().Command(kVoice, {kSampleVoice}).Command(kVolume, {100}).Note(0, 60, 100).Wait(400).End(),
       TrackWriter()
           .Command(kVoice, {kSampleVoice})
           .Command(kVolume, {100})
           .Note(0, 64, 100)
           .Wait(400)
           .End()});
  Boot();
  MusicPlayer* player = Player(0);
  StartSong(1);
  // The first frame initialises the starting tracks and would undo earlier settings, so it runs
  // before the setters.
  RunFrame();
  // The mask has one bit per track: 0x0001 is track 0, 0x0002 track 1. Volume 128 of 256 is stored
  // as 32 of 64, and pitch 0x0180 splits into 1 semitone and a fine part of 0x80, half a semitone.
  MusicPlayerSetVolume(player, 0x0001, 128);
  MusicPlayerSetPitch(player, 0x0002, 0x0180);
  MusicPlayerSetPan(player, 0x0002, -30);
  MusicPlayerSetModDepth(player, 0x0001, 40);
  MusicPlayerSetLfoSpeed(player, 0x0002, 0);
  const SongTrack& first = Track(0, 0);
  const SongTrack& second = Track(0, 1);
  EXPECT_EQ(first.volumeAdjust, 32);
  EXPECT_EQ(second.volumeAdjust, 64);
  EXPECT_EQ(first.keyShiftAdjust, 0);
  EXPECT_EQ(second.keyShiftAdjust, 1);
  EXPECT_EQ(second.pitchAdjust, 0x80);
  EXPECT_EQ(second.panAdjust, -30);
  EXPECT_EQ(first.panAdjust, 0);
  EXPECT_EQ(first.modDepth, 40);
  EXPECT_EQ(first.lfoSpeed, 22);
  EXPECT_EQ(second.lfoSpeed, 0);
  RunFrame();
  EXPECT_EQ(second.keyOffset, 1);
  EXPECT_EQ(second.finePitch, 0x80);
  EXPECT_GT(second.volumeB, second.volumeA);  // panned left
  EXPECT_EQ(first.volumeA, 128 * 100 >> 8);   // volume 100 at half
}

TEST_F(MusicPlayerTest, InitStartingTracksLetsSettingsMadeAtTheStartSurvive) {
  AddSong(1, 0, {TrackWriter().Command(kVoice, {kSampleVoice}).Note(0, 60, 100).Wait(400).End()});
  Boot();
  for (bool initialise : {true, false}) {
    SCOPED_TRACE(initialise);
    StartSong(1);
    // On a player that has started but not run, this initialises the tracks early, so the first
    // frame leaves the volume of 0 alone. Without it that frame puts volumeAdjust back to 64.
    if (initialise) MusicPlayerStopNotes(Player(0));
    MusicPlayerSetVolume(Player(0), 0xFFFF, 0);
    RunFrame();
    EXPECT_EQ(Track(0, 0).volumeAdjust, initialise ? 0 : 64);
  }
}

TEST_F(MusicPlayerTest, SongsStartStopAndContinueById) {
  AddSong(1, 0, {TrackWriter().Command(kVoice, {kSampleVoice}).Note(0, 60, 100).Wait(400).End()});
  const uint32_t second =
      AddSong(2, 0, {TrackWriter().Command(kVoice, {kSampleVoice}).Note(0, 62, 100).Wait(400).End()});
  AddSong(3, 4, {TrackWriter().Command(kVoice, {kSampleVoice}).Note(0, 64, 100).Wait(400).End()});
  Boot();
  MusicPlayer* player = Player(0);
  StartSong(1);
  RunFrames(5);
  StartSongUnlessPlaying(1);
  RunFrame();
  EXPECT_EQ(player->tickCount, 6u);  // already playing: left alone

  StopSong(2);  // not the player's song
  EXPECT_FALSE(player->status & kPlayerStopped);
  StopSong(1);
  EXPECT_TRUE(player->status & kPlayerStopped);
  EXPECT_EQ(Track(0, 0).channels, 0u);
  RunFrame();
  EXPECT_EQ(player->tickCount, 6u);
  ContinueSong(1);
  RunFrame();
  EXPECT_EQ(player->tickCount, 7u);

  MusicPlayerStop(player);
  StartOrContinueSong(1);  // paused: continues
  RunFrame();
  EXPECT_EQ(player->tickCount, 8u);
  MusicPlayerStop(player);
  // Unlike StartOrContinueSong above, this call takes a paused song as not playing, so the count
  // goes back to 1 instead of on to 9.
  StartSongUnlessPlaying(1);  // paused: starts again
  RunFrame();
  EXPECT_EQ(player->tickCount, 1u);
  StartOrContinueSong(2);  // another song: starts
  EXPECT_EQ(player->song, second);

  StartSong(3);
  RunFrame();
  PauseAllMusicPlayers();
  EXPECT_TRUE(Player(0)->status & kPlayerStopped);
  EXPECT_TRUE(Player(4)->status & kPlayerStopped);
  ResumeAllMusicPlayers();
  EXPECT_FALSE(Player(4)->status & kPlayerStopped);
}

// A song number is 16 bits wide: a wider id (from an event's slot) starts the
// song of its low half instead of reading past the song table.
TEST_F(MusicPlayerTest, SongIdsKeepTheirLowSixteenBits) {
  const uint32_t first =
      AddSong(1, 0, {TrackWriter().Command(kVoice, {kSampleVoice}).Note(0, 60, 100).Wait(400).End()});
  Boot();
  for (const int id : {0x10001, 0x7FFF0001, static_cast<int>(0xFFFF0001u)}) {
    SCOPED_TRACE(id);
    MusicPlayerStop(Player(0));
    // Cleared so that the header left by the previous id cannot satisfy the check.
    Player(0)->song = 0;
    StartSong(id);
    EXPECT_EQ(Player(0)->song, first);
    EXPECT_EQ(SongHeaderAddress(id), first);
  }
}

TEST_F(MusicPlayerTest, KeysBecomeSampleFrequencies) {
  Boot();
  EXPECT_EQ(KeyToFrequency(wave, 60, 0), 1000u);  // the base frequency / 1024
  EXPECT_EQ(KeyToFrequency(wave, 72, 0), 2000u);
  EXPECT_EQ(KeyToFrequency(wave, 48, 0), 500u);
  EXPECT_EQ(KeyToFrequency(wave, 61, 0), 1059u);
  const uint32_t half = KeyToFrequency(wave, 60, 128);
  EXPECT_GT(half, 1000u);
  EXPECT_LT(half, 1059u);
  // Keys past 178 are held at 178 with the highest fine value, 255.
  EXPECT_EQ(KeyToFrequency(wave, 200, 0), KeyToFrequency(wave, 178, 255));
  EXPECT_GT(KeyToFrequency(wave, 178, 0), KeyToFrequency(wave, 177, 0));
}

TEST_F(MusicPlayerTest, KeysBecomeToneFrequencies) {
  struct Case {
    int channel, key, fine;
    uint32_t expected;
  };
  // Channels 1 to 3 count towards 2048, and an octave halves the distance: 2048 - 44 = 2004 at key
  // 36, 2048 - 1046 = 1002 at key 48. Key 30 is held at 36 and loses its fine part. On channel 4
  // the value falls as the key rises, and key 10 gets the value of key 21.
  const Case cases[] = {
      {1, 36, 0, 44},  {1, 48, 0, 1046}, {1, 30, 99, 44}, {2, 37, 128, 210}, {3, 200, 0, 2046},
      {4, 10, 0, 215}, {4, 21, 0, 215},  {4, 25, 0, 199}, {4, 120, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PsgKeyToFrequency(c.channel, c.key, c.fine), c.expected)
        << "channel " << c.channel << " key " << c.key;
  }
}

TEST_F(MusicPlayerTest, PanAndGoalRouteToneChannels) {
  struct Case {
    uint8_t a, b, sustain;
    uint8_t routing, goal, sustainGoal;
  };
  // The goal is the sum of the two volumes over 16: 300 gives 18, 250 gives 15, 160 gives 10. Four
  // to one routes to the louder side alone, 100 to 60 to both. The sustain goal is goal x sustain
  // / 16 rounded up: 10 x 15 / 16 = 9.4 becomes 10.
  const Case cases[] = {
      {150, 150, 16, 0xFF, 18, 18},  // both sides: the goal passes 15
      {200, 50, 8, 0x0F, 15, 8},
      {50, 200, 0, 0xF0, 15, 0},
      {100, 60, 15, 0xFF, 10, 10},
  };
  for (const Case& c : cases) {
    MixChannel channel{};
    channel.volumeA = c.a;
    channel.volumeB = c.b;
    channel.sustain = c.sustain;
    channel.psgRoutingMask = 0xFF;
    PsgPanAndGoal(&channel);
    EXPECT_EQ(channel.psgRouting, c.routing) << int(c.a) << "/" << int(c.b);
    EXPECT_EQ(channel.psgGoal, c.goal) << int(c.a) << "/" << int(c.b);
    EXPECT_EQ(channel.psgSustainGoal, c.sustainGoal) << int(c.a) << "/" << int(c.b);
  }
}

TEST_F(MusicPlayerTest, ALoudCentredToneSpillsItsLevelIntoTheEnvelopeByte) {
  Boot();
  MixChannel& channel = gToneChannels[1];
  channel.status = kChannelStart;
  channel.volumeA = 150;
  channel.volumeB = 150;
  channel.sustain = 16;
  UpdatePsgChannels();
  EXPECT_EQ(channel.envelope, 18);
  // 18 x 16 | 8 is 0x128, and the register byte keeps 0x28.
  EXPECT_EQ(Reg8(kRegTone2Envelope + 1), static_cast<uint8_t>(18 * 16 | 8));
}

TEST_F(MusicPlayerTest, ASquareNoteWritesItsRegistersAndFallsSilentAfterItsGate) {
  AddSong(1, 0,
          {TrackWriter()
               .Command(kVoice, {kSquareVoice})
               .Command(kVolume, {127})
               .Note(4, 60, 127)
               .Wait(10)
               .End()});
  Boot();
  StartSong(1);
  RunFrame();
  EXPECT_EQ(Reg8(kRegTone1Sweep), 8);            // no sweep
  EXPECT_EQ(Reg8(kRegTone1Envelope), 0x80);      // duty 2, no length
  EXPECT_EQ(Reg8(kRegTone1Envelope + 1), 0xF8);  // level 15
  EXPECT_EQ(Reg8(kRegTone1Control), 0x0B);       // 1547: key 60
  EXPECT_EQ(Reg8(kRegTone1Control + 1), 0x86);   // restart, high bits 6
  EXPECT_EQ(Reg8(kRegToneRouting) & 0x11, 0x11);
  // The gate of 4 covers frames 1 to 4, so the channel is still on here and ends in frame 5.
  RunFrames(3);
  EXPECT_NE(gToneChannels[0].status, 0);
  RunFrame();
  EXPECT_EQ(gToneChannels[0].status, 0);
  EXPECT_EQ(Reg8(kRegTone1Envelope + 1), 8);
  EXPECT_EQ(Reg8(kRegTone1Control + 1), 0x80);
}

TEST_F(MusicPlayerTest, AWaveNoteLoadsItsWaveOnce) {
  AddSong(1, 0,
          {TrackWriter()
               .Command(kVoice, {kWaveVoice})
               .Command(kVolume, {127})
               .Note(2, 60, 127)
               .Wait(4)
               .Note(2, 62, 127)
               .Wait(4)
               .End()});
  Boot();
  StartSong(1);
  RunFrame();
  EXPECT_EQ(
      std::memcmp(ConsoleAddress<void>(kIoBase + kRegWaveSamples), ConsoleAddress<void>(toneWaveAddress), 16),
      0);
  EXPECT_EQ(Reg8(kRegWaveEnable), 0x80);
  EXPECT_EQ(Reg8(kRegWaveVolume + 1), 32);  // level 15: full volume
  EXPECT_EQ(gToneChannels[2].psgLoadedWave, toneWaveAddress);
  // Zeroing the samples makes a second load visible. psgLoadedWave still names this wave, so when
  // the note of tick 5 starts the zeros must stay.
  std::memset(ConsoleAddress<void>(kIoBase + kRegWaveSamples), 0, 16);
  RunFrames(4);  // the second note: the same wave is not loaded again
  EXPECT_EQ(gToneChannels[2].midiKey, 62);
  EXPECT_EQ(Reg8(kRegWaveSamples), 0);
}

TEST_F(MusicPlayerTest, SetUpChainsThePlayersInIndexOrder) {
  songs.SetPlayer(2, 20, true);  // more than its room
  songs.SetPlayer(5, 0);
  // The song on player 0 writes 1 to shared cell 0. The song on player 1 jumps if it finds that 1
  // and leaves 1 in cell 1, otherwise 2, so within one frame cell 1 tells which player ran first.
  TrackWriter first;
  first.MemoryAccess(0, 0, 1).Wait(10).End();
  TrackWriter second;
  const TrackWriter::Label afterFirst = second.NewLabel();
  second.MemoryJump(6, 0, 1, afterFirst)
      .MemoryAccess(0, 1, 2)
      .End()
      .Bind(afterFirst)
      .MemoryAccess(0, 1, 1)
      .End();
  AddSong(1, 0, {first});
  AddSong(2, 1, {second});
  Boot();
  StartSong(1);
  StartSong(2);
  RunFrame();
  EXPECT_EQ(gSoundDriverTables.memoryAccess[1], 1);
  EXPECT_EQ(Player(2)->trackCount, 2);
  EXPECT_EQ(Player(2)->priorityTest, 1);
  EXPECT_EQ(Player(5)->ident, 0u);  // no tracks: never set up
  // The shared area is what lets songs react to each other; its address is set even for player 5,
  // which has no tracks.
  for (int i = 0; i < kMusicPlayerCount; ++i) {
    EXPECT_EQ(Player(i)->memoryAccess, SoundAddress(gSoundDriverTables.memoryAccess)) << i;
  }
}

}  // namespace
