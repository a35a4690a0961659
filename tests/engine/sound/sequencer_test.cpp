/*
 * Writes short command streams with TrackWriter and checks how the sequencer runs them: timing,
 * notes, repeats, patterns, jumps, modulation, and the sharing out of mixer channels. Songs are
 * laid out before Boot, and StartSong arms one whose commands begin in the next RunFrame. At the
 * default tempo a frame is one tick, so a command behind Wait(n) runs n frames later, which
 * explains many of the frame numbers. Where a test needs to know which commands ran, the song
 * leaves marks in the memory-access bytes.
 */
#include "engine/sound/sequencer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/sound/mixer.h"
#include "engine/sound/music_player.h"
#include "tests/harness/song_writer.h"

namespace {

using song::kEndTie;
using song::kKeyShift;
using song::kVoice;
using song::kVolume;

constexpr int kSustained = 0;  // voice 0: sample voice, ends at once on release
constexpr int kLingering = 1;  // voice 1: sample voice with a long release
constexpr int kKeySplit = 2;   // voice 2
constexpr int kRhythm = 3;     // voice 3

class SoundSequencerTest : public SoundDriverTest {
 protected:
  void SetUp() override {
    SoundDriverTest::SetUp();
    waveA = songs.AddWave(std::vector<int8_t>(2000, 40), 13379, true);
    waveB = songs.AddWave(std::vector<int8_t>(2000, -40), 13379, true);
    // A key split finds the sub-voice through keyTable, a rhythm voice uses the key itself as the
    // index. Key 60 maps to entry 1, 62 to the nested entry 2, other keys to entry 0.
    const VoiceRecord subVoices[] = {
        SampleVoice(waveA),
        SampleVoice(waveB),
        {kVoiceKeySplit, 0, 0, 0, waveA, 0, 0, 0, 0},  // nested: plays nothing
        {0, 50, 0, 0xD0, waveB, 255, 0, 255, 0},       // rhythm sub-voice: key 50, pan 2 x 16
    };
    const uint32_t subTable = songs.AddVoices(subVoices);
    std::vector<uint8_t> keyTable(128, 0);
    keyTable[60] = 1;
    keyTable[62] = 2;
    const uint32_t keys = songs.AddBytes(keyTable);
    const VoiceRecord table[] = {
        SampleVoice(waveA),
        SampleVoice(waveA, 255, 0, 255, 250),
        KeySplitVoice(subTable, keys),
        RhythmVoice(subTable),
    };
    voices = songs.AddVoices(table);
  }

  // Returned by value, so a test goes on adding commands to its own copy. Voice 0 ends at once on
  // release, so a missing channel means the note is over.
  static TrackWriter Sustained() {
    TrackWriter track;
    track.Command(kVoice, {kSustained}).Command(kVolume, {127});
    return track;
  }

  MusicPlayer& Player(int index) { return *MusicPlayerRecord(index); }
  SongTrack& Track(int player, int index) { return MusicPlayerTrackRecords(player)[index]; }
  uint8_t* Memory() { return gSoundDriverTables.memoryAccess; }
  // midiKey is the key as the song wrote it, so key shifts and rhythm voices do not change what to
  // ask for. Null means that no active channel has the key.
  MixChannel* ChannelWithKey(int midiKey) {
    for (MixChannel& channel : Area().channels) {
      if ((channel.status & kChannelActive) && channel.midiKey == midiKey) return &channel;
    }
    return nullptr;
  }

  uint32_t waveA = 0;
  uint32_t waveB = 0;
};

TEST_F(SoundSequencerTest, TempoSetsTheTicksPerFrame) {
  // A tempo byte counts double, so 75 equals the starting 150, one tick a frame. With 150 the
  // first frame runs 1 tick and the other nine 2 each: 1 + 18 = 19. With 60 they run 120 / 150 =
  // 0.8 each, and 1 + 7.2 has completed 8 ticks.
  struct Case {
    int tempoByte;  // -1: none
    int scale;
    int ticks;  // after 10 frames
  };
  // The first frame always runs one tick at the starting tempo of 150.
  const Case cases[] = {{-1, 256, 10}, {75, 256, 10}, {150, 256, 19},
                        {60, 256, 8},  {-1, 128, 5},  {-1, 512, 20}};
  int id = 1;
  for (const Case& c : cases) {
    TrackWriter track;
    if (c.tempoByte >= 0) track.Command(song::kTempo, {uint8_t(c.tempoByte)});
    AddSong(id++, 0, {track.Wait(300).End()});
  }
  Boot();
  id = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "tempo byte " << c.tempoByte << ", scale " << c.scale);
    StartSong(id++);
    // The scale has 256 as normal and is set before the first frame, so it counts from there: 512
    // gives 2 x 10 = 20 ticks, 128 gives 5.
    MusicPlayerSetTempo(&Player(0), c.scale);
    RunFrames(10);
    EXPECT_EQ(Player(0).tickCount, static_cast<uint32_t>(c.ticks));
  }
}

TEST_F(SoundSequencerTest, NotesLastTheirGateAndTiesLastUntilEndTie) {
  AddSong(1, 0,
          {Sustained()
               .Note(4, 60, 100)
               .Wait(10)
               .Note(0, 62, 100)
               .Wait(20)
               .Command(kEndTie, {62})
               .Wait(10)
               .End()});
  Boot();
  StartSong(1);
  // The first wait puts the tie in tick 11 and the second its end in tick 31, so key 62 sounds
  // through frame 30. The track ends in tick 41, and the player shows as stopped one frame later.
  for (int frame = 1; frame <= 45; ++frame) {
    RunFrame();
    SCOPED_TRACE(frame);
    EXPECT_EQ(ChannelWithKey(60) != nullptr, frame <= 4);
    EXPECT_EQ(ChannelWithKey(62) != nullptr, frame >= 11 && frame <= 30);
    EXPECT_EQ((Player(0).status & kPlayerStopped) != 0, frame >= 42);
  }
  EXPECT_EQ(Track(0, 0).channels, 0u);
}

TEST_F(SoundSequencerTest, RepeatPlaysItsSectionCountTimes) {
  struct Case {
    int count;
    int passes;  // after 10 frames
    bool after;  // play went on past the repeat
  };
  const Case cases[] = {{3, 3, true}, {1, 1, true}, {0, 10, false}};
  int id = 1;
  for (const Case& c : cases) {
    TrackWriter track;
    const TrackWriter::Label section = track.Here();
    // A pass adds 1 to cell 0 and waits a tick, so the cell counts passes. Count 3 takes ticks 1
    // to 3 and writes 99 in tick 4; count 0 repeats without end, one pass in each of the 10
    // frames.
    track.MemoryAccess(1, 0, 1).Wait(1).Repeat(c.count, section).MemoryAccess(0, 1, 99).Wait(50).End();
    AddSong(id++, 0, {track});
  }
  Boot();
  id = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    std::memset(Memory(), 0, kMemoryAccessSize);
    StartSong(id++);
    RunFrames(10);
    EXPECT_EQ(Memory()[0], c.passes);
    EXPECT_EQ(Memory()[1], c.after ? 99 : 0);
  }
}

TEST_F(SoundSequencerTest, WaitBytesSleepTheirTableLength) {
  struct Case {
    uint8_t waitByte;
    int ticks;  // the documented lengths, typed out rather than read from the driver's table
  };
  // 0x98 is 0x80 + 24, but 0x99 already means 28, so a length cannot be worked out from the byte
  // alone.
  const Case cases[] = {{0x80, 0}, {0x98, 24}, {0x99, 28}, {0x9E, 42}, {0xA5, 64}, {0xB0, 96}};
  int id = 1;
  for (const Case& c : cases) {
    AddSong(id++, 0, {TrackWriter().Bytes({c.waitByte}).MemoryAccess(0, 0, 1).Wait(300).End()});
  }
  Boot();
  id = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "wait byte 0x" << std::hex << int{c.waitByte});
    std::memset(Memory(), 0, kMemoryAccessSize);
    // For 0x80 this runs no frame, so the check after it also shows that StartSong by itself
    // executes no command.
    StartSong(id++);
    // One tick a frame: the command after the wait runs in tick ticks + 1.
    RunFrames(c.ticks);
    EXPECT_EQ(Memory()[0], 0);
    RunFrame();
    EXPECT_EQ(Memory()[0], 1);
  }
}

TEST_F(SoundSequencerTest, PatternCallsNestThreeDeepAndAFourthEndsTheTrack) {
  // Each pattern adds 1 to the cell of its level, calls the next and returns; cell 0 is written
  // after the outermost call. With depth 4 the call in pattern 3 ends the track, so cell 4 stays
  // 0, and cell 0 too because nothing returns.
  for (int depth = 3; depth <= 4; ++depth) {
    TrackWriter track;
    std::vector<TrackWriter::Label> patterns;
    for (int level = 1; level <= depth; ++level) patterns.push_back(track.NewLabel());
    track.Call(patterns[0]).MemoryAccess(0, 0, 1).Wait(5).End();
    for (int level = 1; level <= depth; ++level) {
      track.Bind(patterns[level - 1]).MemoryAccess(1, level, 1);
      if (level < depth) track.Call(patterns[level]);
      track.Command(song::kReturn);
    }
    AddSong(depth, 0, {track});
  }
  Boot();
  for (int depth = 3; depth <= 4; ++depth) {
    SCOPED_TRACE(depth);
    std::memset(Memory(), 0, kMemoryAccessSize);
    StartSong(depth);
    RunFrame();
    const bool ends = depth == 4;
    EXPECT_EQ(Memory()[0], ends ? 0 : 1);  // returned all the way out
    EXPECT_EQ(Memory()[1] + Memory()[2] + Memory()[3], 3);
    EXPECT_EQ(Memory()[4], 0);
    EXPECT_EQ(Track(0, 0).flags, ends ? 0 : kTrackEnabled);
  }
}

TEST_F(SoundSequencerTest, DataBytesRepeatTheLastStatusAboveBC) {
  // A data byte where a status is expected reuses the remembered status. Frame 1 leaves volume 50,
  // frame 2 sets 30 and the key shift, frame 3 sets 20 and plays key 60, and frame 5 reads 64, 90
  // as key and velocity. If the key shift were remembered, the 20 would land in keyShift.
  AddSong(1, 0,
          {Sustained()
               .Command(kVolume, {100})
               .Bytes({50})  // volume again
               .Wait(1)
               .Bytes({30})  // after a wait: still the volume
               .Command(kKeyShift, {2})
               .Wait(1)
               .Bytes({20})  // 0xBC is not repeated: the volume is
               .Note(1, 60, 100)
               .Wait(2)
               .Bytes({64, 90})  // the note again
               .Wait(1)
               .End()});
  Boot();
  StartSong(1);
  const SongTrack& track = Track(0, 0);
  RunFrame();
  EXPECT_EQ(track.volume, 50);
  RunFrame();
  EXPECT_EQ(track.volume, 30);
  EXPECT_EQ(track.keyShift, 2);
  RunFrame();
  EXPECT_EQ(track.volume, 20);
  EXPECT_NE(ChannelWithKey(60), nullptr);
  RunFrames(2);
  EXPECT_EQ(track.key, 64);
  EXPECT_EQ(track.velocity, 90);
  EXPECT_NE(ChannelWithKey(64), nullptr);
}

TEST_F(SoundSequencerTest, ModulationFollowsTheLfoTriangle) {
  // Speed 16 makes a cycle of 256 / 16 = 16 frames, and with depth 64 the value peaks at 64 in
  // frame 4.
  const int kTriangle[] = {16, 32, 48, 64, 48, 32, 16, 0, -16, -32, -48, -64, -48, -32, -16, 0};
  AddSong(1, 0,
          {Sustained()
               .Command(song::kLfoSpeed, {16})
               .Command(song::kModDepth, {64})
               .Note(0, 60, 127)
               .Wait(200)
               .End()});
  AddSong(2, 0,
          {Sustained()
               .Command(song::kLfoSpeed, {16})
               .Command(song::kModDepth, {64})
               .Command(song::kLfoDelay, {3})
               .Note(0, 60, 127)
               .Wait(200)
               .End()});
  Boot();
  StartSong(1);
  for (int frame = 1; frame <= 16; ++frame) {
    RunFrame();
    EXPECT_EQ(Track(0, 0).modValue, kTriangle[frame - 1]) << "frame " << frame;
    // Pitch modulation: 64 is four semitones up, -64 four down.
    const int value = kTriangle[frame - 1];
    if (value % 64 == 0) {
      EXPECT_EQ(ChannelWithKey(60)->frequency, KeyToFrequency(waveA, 60 + value / 16, 0))
          << "frame " << frame;
    }
  }
  StartSong(2);
  // The delay of 3 holds the value at 0 for three frames; the triangle then begins at its first
  // entry, 16, in frame 4.
  for (int frame = 1; frame <= 5; ++frame) {
    RunFrame();
    EXPECT_EQ(Track(0, 0).modValue, frame <= 3 ? 0 : kTriangle[frame - 4]) << "frame " << frame;
  }
}

TEST_F(SoundSequencerTest, VolumeAndPanModulationMoveTheChannelVolumes) {
  for (int type = 1; type <= 2; ++type) {
    AddSong(type, 0,
            {Sustained()
                 .Command(song::kModType, {uint8_t(type)})
                 .Command(song::kLfoSpeed, {16})
                 .Command(song::kModDepth, {64})
                 .Note(0, 60, 127)
                 .Wait(200)
                 .End()});
  }
  Boot();
  for (int type = 1; type <= 2; ++type) {
    SCOPED_TRACE(type);
    StartSong(type);
    int volumeA[13] = {};
    int volumeB[13] = {};
    for (int frame = 1; frame <= 12; ++frame) {
      RunFrame();
      volumeA[frame] = ChannelWithKey(60)->volumeA;
      volumeB[frame] = ChannelWithKey(60)->volumeB;
    }
    // Frames 4, 8 and 12 hold the values 64, 0 and -64.
    EXPECT_GT(volumeA[4], volumeA[8]);
    EXPECT_GT(volumeA[8], volumeA[12]);
    if (type == 1) {
      EXPECT_GT(volumeB[4], volumeB[8]);  // louder on both sides
    } else {
      EXPECT_LT(volumeB[4], volumeB[8]);  // further to one side
    }
  }
}

TEST_F(SoundSequencerTest, TrackVolumePanAndPitchReachTheChannel) {
  struct Case {
    const char* name;
    std::vector<uint8_t> commands;  // status and data bytes, before the note
    int volumeA, volumeB;           // of the track
    int keyOffset, finePitch;
  };
  // Pan, bend and tune are centred on 64. A bend of 96 is 32 / 64 of the range: 1 semitone at the
  // default range of 2, 6 at range 12. Tune 96 is half a semitone, 128 of 256, and tune 32 is half
  // a semitone down, kept as key -1 plus 128. 0xF4 is -12 as a signed byte.
  const Case cases[] = {
      {"centre", {}, 127, 126, 0, 0},
      {"pan right", {song::kPan, 127}, 252, 0, 0, 0},
      {"pan left", {song::kPan, 0}, 0, 253, 0, 0},
      {"volume 64", {kVolume, 64}, 64, 63, 0, 0},
      {"key shift", {kKeyShift, 12}, 127, 126, 12, 0},
      {"key shift down", {kKeyShift, 0xF4}, 127, 126, -12, 0},
      {"bend a semitone", {song::kBend, 96}, 127, 126, 1, 0},
      {"bend with range 12", {song::kBendRange, 12, song::kBend, 96}, 127, 126, 6, 0},
      {"tune", {song::kTune, 96}, 127, 126, 0, 128},
      {"tune down", {song::kTune, 32}, 127, 126, -1, 128},
  };
  int id = 1;
  for (const Case& c : cases) {
    TrackWriter track = Sustained();
    for (uint8_t byte : c.commands) track.Bytes({byte});
    AddSong(id++, 0, {track.Note(0, 60, 127).Wait(100).End()});
  }
  Boot();
  id = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartSong(id++);
    RunFrame();
    const SongTrack& track = Track(0, 0);
    EXPECT_EQ(track.volumeA, c.volumeA);
    EXPECT_EQ(track.volumeB, c.volumeB);
    EXPECT_EQ(track.keyOffset, c.keyOffset);
    EXPECT_EQ(track.finePitch, c.finePitch);
    const MixChannel* channel = ChannelWithKey(60);
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->volumeA, std::min(255, 128 * 127 * c.volumeA >> 14));
    EXPECT_EQ(channel->frequency, KeyToFrequency(waveA, 60 + c.keyOffset, c.finePitch));
  }
}

TEST_F(SoundSequencerTest, MemoryAccessSetsAddsComparesAndJumps) {
  struct Case {
    int op;
    int cell;
    int value;  // for ops 3..5 and 12..17 the index of the area byte, which holds 9
    int result;
    bool jumps;
  };
  // Ops 0 to 2 set, add and subtract the value itself, 3 to 5 do the same with the area byte it
  // names, and the result wraps at 8 bits: 7 - 9 gives 254. Ops 6 to 17 compare and may jump, from
  // 12 on against an area byte. Read as signed, 200 would be -56 and lose against 100. Op 18
  // changes nothing.
  const Case cases[] = {
      {0, 7, 3, 3, false},      {1, 7, 3, 10, false},  {2, 7, 3, 4, false},  {3, 7, 5, 9, false},
      {4, 7, 5, 16, false},     {5, 7, 5, 254, false}, {6, 7, 7, 7, true},   {7, 7, 7, 7, false},
      {8, 200, 100, 200, true},  // compared unsigned
      {9, 7, 8, 7, false},      {10, 7, 7, 7, true},   {11, 7, 7, 7, false}, {12, 9, 5, 9, true},
      {13, 9, 5, 9, false},     {14, 10, 5, 10, true}, {17, 8, 5, 8, true},  {18, 7, 3, 7, false},
  };
  int id = 1;
  for (const Case& c : cases) {
    TrackWriter track;
    const TrackWriter::Label taken = track.NewLabel();
    // Cell 0 gets the operand under test and cell 5 the 9 that the area ops read. Cell 15 ends as
    // 1 when play falls through and as 2 when the jump is taken.
    track.MemoryAccess(0, 0, c.cell).MemoryAccess(0, 5, 9);
    if (c.op >= 6 && c.op <= 17) {
      track.MemoryJump(c.op, 0, c.value, taken);
    } else {
      track.MemoryAccess(c.op, 0, c.value);
    }
    track.MemoryAccess(0, 15, 1).End().Bind(taken).MemoryAccess(0, 15, 2).End();
    AddSong(id++, 0, {track});
  }
  Boot();
  id = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "op " << c.op);
    std::memset(Memory(), 0, kMemoryAccessSize);
    StartSong(id++);
    RunFrame();
    EXPECT_EQ(Memory()[0], c.result);
    EXPECT_EQ(Memory()[15], c.jumps ? 2 : 1);
  }
}

TEST_F(SoundSequencerTest, MemoryAccessStaysInsideItsArea) {
  TrackWriter track;
  const TrackWriter::Label taken = track.NewLabel();
  // An access outside the 16 bytes is skipped, and a jump that needs an outside byte is not taken.
  // Cell 0 is 0, so reading an outside byte as 0 would make a comparison equal, take the jump and
  // leave 2 in cell 15.
  track
      .MemoryAccess(0, 16, 0xAA)     // just past the area
      .MemoryAccess(1, 100, 0x55)    // far past it
      .MemoryAccess(3, 0, 40)        // an area byte past the area
      .MemoryJump(12, 0, 20, taken)  // compared with a byte past the area
      .MemoryJump(6, 40, 0, taken)   // a cell past the area
      .MemoryAccess(0, 15, 1)
      .End()
      .Bind(taken)
      .MemoryAccess(0, 15, 2)
      .End();
  AddSong(1, 0, {track});
  Boot();
  const SoundCommandTable before = gSoundDriverTables.commandTable;
  StartSong(1);
  RunFrame();
  EXPECT_EQ(std::memcmp(&before, &gSoundDriverTables.commandTable, sizeof before), 0);
  EXPECT_EQ(Memory()[0], 0);
  EXPECT_EQ(Memory()[15], 1);
}

TEST_F(SoundSequencerTest, ChannelsGoByPriorityThenTrackOrder) {
  TrackWriter first = Sustained();
  for (int key = 60; key <= 66; ++key) first.Note(0, key, 100);  // every channel of 7
  first.Wait(1).Note(0, 67, 100).Wait(200).End();
  TrackWriter second = Sustained();
  second.Wait(2)
      .Note(0, 70, 100)  // equal priority, later player: nothing to take
      .Wait(1)
      .Command(song::kPriority, {5})
      .Note(0, 71, 100)  // above every channel: the last of the lowest
      .Wait(200)
      .End();
  AddSong(1, 0, {first});
  AddSong(2, 1, {second});
  Boot();
  StartSong(1);
  StartSong(2);
  RunFrame();
  for (int key = 60; key <= 66; ++key) EXPECT_EQ(Area().channels[key - 60].midiKey, key);
  // Among equal priorities the last channel gives way, so key 67 takes channel 6 from key 66.
  // Player 1 comes later in track order: its key 70, also at priority 0, gets nothing in tick 3,
  // while key 71 at priority 5 takes channel 6 in tick 4.
  RunFrame();
  EXPECT_EQ(Area().channels[6].midiKey, 67);  // its own track's channels are fair game
  RunFrame();
  EXPECT_EQ(ChannelWithKey(70), nullptr);
  RunFrame();
  EXPECT_EQ(Area().channels[6].midiKey, 71);
  EXPECT_EQ(Area().channels[6].track, SoundAddress(&Track(1, 0)));
  EXPECT_EQ(Area().channels[6].priority, 5);
}

TEST_F(SoundSequencerTest, AReleasingChannelGoesFirstAndLowerPrioritiesAreDropped) {
  TrackWriter held;
  // The long release matters: with voice 0 the channel of key 63 would be free by the time key 70
  // arrives, not still releasing.
  held.Command(kVoice, {kLingering}).Command(kVolume, {127});
  for (int key = 60; key <= 66; ++key) held.Note(0, key, 100);
  held.Wait(1).Command(kEndTie, {63}).Wait(200).End();
  TrackWriter later = Sustained();
  later.Wait(2).Note(0, 70, 100).Wait(200).End();
  AddSong(1, 0, {held}, 10);
  AddSong(2, 1, {later});
  AddSong(3, 2, {Sustained().Note(0, 71, 100).Wait(200).End()});
  Boot();
  StartSong(1);
  StartSong(2);
  RunFrames(3);
  EXPECT_EQ(Area().channels[3].midiKey, 70);  // releasing, though of a higher priority
  StartSong(3);
  RunFrame();
  // Every other channel sounds at 10, and channel 3 at 0 for an earlier player.
  EXPECT_EQ(ChannelWithKey(71), nullptr);
}

TEST_F(SoundSequencerTest, KeySplitAndRhythmVoicesPickTheirSubVoices) {
  AddSong(1, 0,
          {TrackWriter()
               .Command(kVoice, {kKeySplit})
               .Command(kVolume, {127})
               .Note(0, 60, 100)
               .Note(0, 61, 100)
               .Note(0, 62, 100)  // a sub-voice of another split plays nothing
               .Wait(1)
               .Command(kVoice, {kRhythm})
               .Note(0, 3, 100)
               .Wait(100)
               .End()});
  Boot();
  StartSong(1);
  // Tick 1 plays through the key split, tick 2 through the rhythm voice. The ties of tick 1 still
  // hold, so both can be checked together.
  RunFrames(2);
  ASSERT_NE(ChannelWithKey(60), nullptr);
  EXPECT_EQ(ChannelWithKey(60)->wave, waveB);
  ASSERT_NE(ChannelWithKey(61), nullptr);
  EXPECT_EQ(ChannelWithKey(61)->wave, waveA);
  EXPECT_EQ(ChannelWithKey(62), nullptr);
  // The channel keeps key 3 from the song in midiKey, while its pitch comes from the 50 stored in
  // the sub-voice.
  const MixChannel* drum = ChannelWithKey(3);
  ASSERT_NE(drum, nullptr);
  EXPECT_EQ(drum->key, 50);
  EXPECT_EQ(drum->rhythmPan, 32);
  EXPECT_EQ(drum->wave, waveB);
  EXPECT_EQ(drum->frequency, KeyToFrequency(waveB, 50, 0));
  EXPECT_GT(drum->volumeA, drum->volumeB);
}

TEST_F(SoundSequencerTest, ATrackSentBelowExternalRamEndsAndAVoiceWithoutAWaveIsSilent) {
  // Songs 1 and 2 send their track to the low addresses 0x100 and 0, by jump and by call, which
  // ends it; the tie of song 1 must be released with it. Song 3 sets the wave to 0 instead: its
  // note starts no channel, but the track goes on.
  AddSong(1, 0, {Sustained().Note(0, 60, 100).CommandWithAddress(song::kJump, {}, 0x100)});
  AddSong(2, 0, {TrackWriter().CommandWithAddress(song::kCall, {}, 0)});
  AddSong(3, 0, {Sustained().CommandWithAddress(song::kExtended, {1}, 0).Note(0, 60, 100).Wait(5).End()});
  Boot();
  for (int id = 1; id <= 3; ++id) {
    SCOPED_TRACE(id);
    StartSong(id);
    RunFrames(2);
    EXPECT_EQ(Track(0, 0).flags, id == 3 ? kTrackEnabled : 0);
    EXPECT_EQ(ChannelWithKey(60), nullptr);  // released at the end, or never started
  }
}

// A looping track that never waits gives the tick back by ending; the
// other tracks of the song play on.
TEST_F(SoundSequencerTest, ALoopWithoutAWaitEndsItsTrack) {
  // This track would start ties within a single tick without end, so the frame can finish only
  // because the driver ends the track. The steady track counts its own ticks in cell 0.
  TrackWriter endless = Sustained();
  const TrackWriter::Label top = endless.Here();
  endless.Note(0, 60, 100).Jump(top);
  TrackWriter steady;
  const TrackWriter::Label loop = steady.Here();
  steady.MemoryAccess(1, 0, 1).Wait(1).Jump(loop);
  AddSong(1, 0, {endless, steady});
  Boot();
  std::memset(Memory(), 0, kMemoryAccessSize);
  StartSong(1);
  RunFrames(10);
  EXPECT_EQ(Track(0, 0).flags, 0);
  EXPECT_EQ(Track(0, 1).flags & kTrackEnabled, kTrackEnabled);
  EXPECT_GE(Memory()[0], 9);
}

TEST_F(SoundSequencerTest, ExtendedCommandsChangeTheVoice) {
  // The first data byte picks what changes: 1 the wave, 4 the attack, 7 the release, 8 and 9 the
  // echo, 11 panSweep. They stand before the note because its channel takes the voice values when
  // it starts. Sub-command 12 comes without data, and the note after it must still be read in
  // step.
  AddSong(1, 0,
          {Sustained()
               .CommandWithAddress(song::kExtended, {1}, waveB)
               .Command(song::kExtended, {4, 7})
               .Command(song::kExtended, {7, 99})
               .Command(song::kExtended, {8, 30})
               .Command(song::kExtended, {9, 4})
               .Command(song::kExtended, {11, 0x21})
               .Command(song::kExtended, {12})  // no such sub-command: nothing
               .Note(0, 60, 100)
               .Wait(10)
               .Command(song::kExtended, {3})
               .Wait(10)
               .End()});
  Boot();
  StartSong(1);
  RunFrame();
  const MixChannel* channel = ChannelWithKey(60);
  ASSERT_NE(channel, nullptr);
  EXPECT_EQ(channel->wave, waveB);
  EXPECT_EQ(channel->attack, 7);
  EXPECT_EQ(channel->release, 99);
  EXPECT_EQ(channel->echoVolume, 30);
  EXPECT_EQ(channel->echoLength, 4);
  EXPECT_EQ(Track(0, 0).voice.panSweep, 0x21);
  // 1 + 10 frames reach tick 11, where sub-command 3 ends the track; the last Wait(10) would
  // otherwise keep it enabled until tick 21.
  RunFrames(10);
  EXPECT_EQ(Track(0, 0).flags, 0);
}

}  // namespace
