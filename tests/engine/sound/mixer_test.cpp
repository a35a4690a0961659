/*
 * Checks the software mixer through the real driver: a test writes a synthetic wave, boots the
 * sound area, fills in a channel record by hand and runs whole frames. Each frame steps the
 * channel's envelope, scales and resamples its wave, and adds it to one segment of the two mix
 * buffers, A and B. The tests then read that segment or the channel's own state. The later tests
 * cover the way out, where chunks are taken from the buffers a frame after mixing, and the sound
 * mode and DMA registers that set the rate. Booting comes first, because the channels live in the
 * area it sets up.
 */
#include "engine/sound/mixer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/sound/music_player.h"
#include "tests/harness/song_writer.h"

namespace {

constexpr uint32_t kRate = 13379;  // the set-up rate: key 60 plays one sample per output sample

class SoundMixerTest : public SoundDriverTest {
 protected:
  uint32_t ConstantWave(int8_t value, int size, bool loops) {
    const std::vector<int8_t> samples(size, value);
    return songs.AddWave(samples, kRate, loops);
  }

  // Boot leaves the master volume at 13, so full volume has to be set after it. At 15 the envelope
  // passes through unreduced and expected samples are easy to work out.
  void BootAtFullVolume() {
    Boot();
    Area().masterVolume = 15;
  }

  // Writes the channel directly, with no song or player involved. The channel only gets going in
  // the next mixed frame, so a test may still change fields of the returned record before running
  // one.
  MixChannel& Play(int index, uint32_t wave, bool fixedRate, uint8_t volumeA = 255, uint8_t volumeB = 255) {
    MixChannel& channel = Area().channels[index];
    // Clears what an earlier case left behind. Decay, release and echo become 0; with sustain at
    // 255 the envelope then stays full.
    channel = MixChannel{};
    channel.status = kChannelStart;
    channel.type = fixedRate ? kChannelFixedRate : 0;
    channel.wave = wave;
    channel.attack = 255;
    channel.sustain = 255;
    channel.volumeA = volumeA;
    channel.volumeB = volumeB;
    channel.frequency = KeyToFrequency(wave, 60, 0);
    return channel;
  }
};

// This test does not boot, so there is no sound area; the entry points must cope with that.
TEST_F(SoundMixerTest, NothingWithoutASoundArea) {
  const int8_t* a = nullptr;
  const int8_t* b = nullptr;
  EXPECT_FALSE(TakeMixedSoundChunk(&a, &b));
  MixSoundFrame();
  RestartSoundDmaOnVBlank();
}

struct EnvelopeCase {
  const char* name;
  uint8_t attack, decay, sustain, release, echoVolume, echoLength;
  int releaseAtFrame;          // the release bit is set before this frame (0: never)
  std::vector<int> envelopes;  // per frame; -1 once the channel has ended
};

TEST_F(SoundMixerTest, EnvelopePhasesFrameByFrame) {
  // Decay and release multiply the envelope by rate / 256 and drop the fraction: 255 x 128 >> 8 =
  // 127, then 63, which is held at the sustain of 64. Attack adds its rate up to 255: 100, 200,
  // 255. In the echo case 63 x 64 >> 8 = 15 falls below the echo volume of 20, so the channel
  // stays at 20 for its echo length of 3 frames and then ends.
  const EnvelopeCase cases[] = {
      {"full attack, then decay to sustain", 255, 128, 64, 0, 0, 0, 0, {255, 127, 64, 64}},
      {"slow attack, decay at once to a full sustain", 100, 255, 255, 0, 0, 0, 0, {100, 200, 255, 255, 255}},
      {"release without echo ends at 0", 255, 0, 255, 128, 0, 0, 2, {255, 127, 63, 31, 15, 7, 3, 1, -1}},
      {"release into echo", 255, 0, 255, 64, 20, 3, 2, {255, 63, 20, 20, 20, -1}},
      {"decay to sustain 0 ends without echo", 255, 64, 0, 0, 0, 0, 0, {255, 63, 15, 3, -1}},
      {"decay to sustain 0 echoes", 255, 64, 0, 0, 10, 2, 0, {255, 63, 15, 3, 10, 10, -1}},
      {"a release request before the start ends at once", 255, 0, 255, 0, 0, 0, 1, {-1}},
  };
  // The wave loops, so a channel can only end through its envelope.
  const uint32_t wave = ConstantWave(1, 4000, true);
  BootAtFullVolume();
  for (const EnvelopeCase& c : cases) {
    SCOPED_TRACE(c.name);
    MixChannel& channel = Play(0, wave, false);
    channel.attack = c.attack;
    channel.decay = c.decay;
    channel.sustain = c.sustain;
    channel.release = c.release;
    channel.echoVolume = c.echoVolume;
    channel.echoLength = c.echoLength;
    for (size_t frame = 1; frame <= c.envelopes.size(); ++frame) {
      // The bit is set just before the frame is mixed and acts in that same frame: a release of
      // 128 at frame 2 already shows 127. Set before frame 1, it ends the channel before it has
      // sounded.
      if (static_cast<int>(frame) == c.releaseAtFrame) channel.status |= kChannelRelease;
      RunFrame();
      const int seen = channel.status == 0 ? -1 : channel.envelope;
      EXPECT_EQ(seen, c.envelopes[frame - 1]) << "frame " << frame;
    }
  }
}

TEST_F(SoundMixerTest, AttackAtFullReachesDecayOnTheNextFrame) {
  const uint32_t wave = ConstantWave(1, 4000, true);
  BootAtFullVolume();
  MixChannel& channel = Play(0, wave, false);
  channel.decay = 200;
  channel.sustain = 10;
  RunFrame();
  // The phase has moved on by the end of the first frame while the envelope is still 255; decay
  // first lowers it a frame later. The loop flag comes from the wave, since Play sets only the
  // start status.
  EXPECT_EQ(channel.status & kChannelPhase, 2);
  EXPECT_EQ(channel.envelope, 255);
  EXPECT_EQ(channel.status & kChannelLoop, kChannelLoop);
}

TEST_F(SoundMixerTest, FixedRateOneShotEndsAfterItsSamples) {
  const uint32_t wave = ConstantWave(64, 100, false);
  BootAtFullVolume();
  MixChannel& channel = Play(0, wave, true, 255, 0);
  RunFrame();
  // The wave's 100 samples end inside the first frame; the loops below depend on its length of
  // 224.
  ASSERT_EQ(SamplesPerFrame(), 224);
  const int8_t* a = MixedA();
  for (int i = 0; i < 100; ++i) ASSERT_EQ(a[i], 63) << i;  // 64 x 255 >> 8
  for (int i = 100; i < 224; ++i) ASSERT_EQ(a[i], 0) << i;
  EXPECT_EQ(channel.status, 0);
}

TEST_F(SoundMixerTest, VolumePanAndMasterVolumeScaleEachBuffer) {
  struct Case {
    uint8_t volumeA, volumeB, masterVolume;
    int expectedA, expectedB;
  };
  // Each side scales the envelope by its own volume, then the sample by the result: 255 x 128 >> 8
  // = 127 and 100 x 127 >> 8 = 49; for volume 64 it is 63 and 24.
  const Case cases[] = {
      {255, 0, 15, 99, 0},    // 100 x 255 >> 8, all to A
      {0, 255, 15, 0, 99},    // all to B
      {128, 64, 15, 49, 24},  // envelope volumes 127 and 63
      {255, 255, 7, 49, 49},  // master 7: half the envelope
  };
  const uint32_t wave = ConstantWave(100, 4000, true);
  BootAtFullVolume();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.volumeA) << "/" << int(c.volumeB) << " master "
                                    << int(c.masterVolume));
    Area().masterVolume = c.masterVolume;
    // The channel is started afresh for each case, so every reading comes from a first frame at
    // full envelope.
    Play(0, wave, true, c.volumeA, c.volumeB);
    RunFrame();
    EXPECT_EQ(MixedA()[10], c.expectedA);
    EXPECT_EQ(MixedB()[10], c.expectedB);
  }
}

TEST_F(SoundMixerTest, PitchSetsHowFastTheWaveIsRead) {
  struct Case {
    int key;
    int consumed;  // samples read in one frame of 224
  };
  // Twelve keys double or halve the speed. Key 67 is seven semitones up, about 1.498 times as
  // fast: 224 x 1.498 = 335. The wave is long enough not to run out in any case.
  const Case cases[] = {{60, 224}, {72, 448}, {48, 112}, {67, 335}};
  const uint32_t wave = ConstantWave(10, 20000, false);
  BootAtFullVolume();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    MixChannel& channel = Play(0, wave, false);
    channel.frequency = KeyToFrequency(wave, c.key, 0);
    RunFrame();
    // The count goes down as samples are read, so the difference is what was consumed. The read
    // address must agree with it, counted from the end of the wave's header.
    EXPECT_NEAR(20000 - channel.count, c.consumed, 1);
    EXPECT_EQ(channel.current, wave + sizeof(WaveHeader) + (20000 - channel.count));
  }
}

TEST_F(SoundMixerTest, ResamplingInterpolatesBetweenSamples) {
  // A ramp read at half speed: every other output falls between two samples.
  std::vector<int8_t> ramp(400);
  for (int i = 0; i < 400; ++i) ramp[i] = static_cast<int8_t>(i % 2 == 0 ? 0 : 100);
  const uint32_t wave = songs.AddWave(ramp, kRate, true);
  BootAtFullVolume();
  MixChannel& channel = Play(0, wave, false, 255, 255);
  // Key 48 is an octave below the wave's own pitch, hence half speed.
  channel.frequency = KeyToFrequency(wave, 48, 0);
  RunFrame();
  const int8_t* a = MixedA();
  EXPECT_EQ(a[0], 0);
  EXPECT_NEAR(a[1], 49, 2);  // halfway from 0 to 100, times 255/256
  EXPECT_NEAR(a[2], 99, 2);
}

TEST_F(SoundMixerTest, LoopingWaveWrapsToItsLoopStart) {
  std::vector<int8_t> samples(50, 0);
  // Samples in the loop hold their own index, so an output value tells which one was read.
  for (int i = 40; i < 50; ++i) samples[i] = static_cast<int8_t>(i);
  const uint32_t wave = songs.AddWave(samples, kRate, true, 40);
  BootAtFullVolume();
  MixChannel& channel = Play(0, wave, true, 255, 0);
  RunFrame();
  // 224 samples: 50 from the start, then 174 from the 10-sample loop.
  EXPECT_NE(channel.status, 0);
  // 174 % 10 = 4 samples into the current pass, so 6 remain and the last one read is number 43.
  EXPECT_EQ(channel.count, 10 - (174 % 10));
  EXPECT_EQ(MixedA()[50], (40 * 255) >> 8);
  EXPECT_EQ(MixedA()[223], (43 * 255) >> 8);
}

TEST_F(SoundMixerTest, TwoChannelsWrapInEightBits) {
  const uint32_t wave = ConstantWave(101, 4000, true);  // 101 x 254 >> 8 = 100 each
  BootAtFullVolume();
  Play(0, wave, true);
  Play(1, wave, true);
  RunFrame();
  // 100 + 100 = 200, which as a signed byte is 200 - 256 = -56: the sum wraps and is not clipped.
  EXPECT_EQ(MixedA()[0], -56);
  EXPECT_EQ(MixedB()[0], -56);
}

TEST_F(SoundMixerTest, ReverbZeroClearsTheSegmentAndReverbKeepsAnEcho) {
  const uint32_t wave = ConstantWave(80, 224, false);
  BootAtFullVolume();
  // Buffer B follows A directly in memory, so one fill of twice the size covers both.
  std::memset(Area().mixBufferA, 0x55, 2 * kMixBufferSize);
  RunFrame();
  for (int i = 0; i < SamplesPerFrame(); ++i) ASSERT_EQ(MixedA()[i], 0) << i;

  std::memset(Area().mixBufferA, 0, 2 * kMixBufferSize);
  Area().reverb = 127;
  Play(0, wave, true);  // one loud frame, then silence
  RunFrame();
  const int8_t loud = MixedA()[0];
  ASSERT_EQ(loud, 79);
  const int8_t* loudSegment = MixedA();
  // The segments are used in turn, so a full round returns to the one with the loud frame. The
  // 224-sample wave has ended by then, and anything left is reverb.
  RunFrames(Area().framesPerBuffer);  // back to the same segment, nothing playing
  ASSERT_EQ(MixedA(), loudSegment);
  const int echo = MixedA()[0];
  EXPECT_GT(echo, 0);
  EXPECT_LT(echo, loud);
}

TEST_F(SoundMixerTest, ChunkCursorWrapsAndRestartsWithTheBuffers) {
  BootAtFullVolume();
  const int8_t* a = nullptr;
  const int8_t* b = nullptr;
  // Ninety-nine chunks of 16 samples are 1584, the length at which the cursor wraps by itself. The
  // 7 segments of 224 fill only 1568, so in normal running the restart comes first.
  for (int call = 1; call <= 99; ++call) {
    ASSERT_TRUE(TakeMixedSoundChunk(&a, &b));
    ASSERT_EQ(a - Area().mixBufferA, (call - 1) * 16);
    ASSERT_EQ(b - Area().mixBufferB, (call - 1) * 16);
  }
  ASSERT_TRUE(TakeMixedSoundChunk(&a, &b));  // the 100th call wraps without a restart
  EXPECT_EQ(a, Area().mixBufferA);
  // Two chunks have now been taken since the wrap, leaving the cursor at 32; getting the buffer's
  // start next can only come from the restart.
  TakeMixedSoundChunk(&a, &b);
  RestartSoundDmaOnVBlank();  // the countdown was 0: the buffers restart
  TakeMixedSoundChunk(&a, &b);
  EXPECT_EQ(a, Area().mixBufferA);
}

TEST_F(SoundMixerTest, TheSynthesisReadsWhatWasMixedTheFrameBefore) {
  std::vector<int8_t> ramp(3000);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<int8_t>(i % 120);
  const uint32_t wave = songs.AddWave(ramp, kRate, true);
  BootAtFullVolume();
  Play(0, wave, true, 255, 128);
  std::vector<int8_t> mixedA, mixedB;
  // Sixteen frames go more than twice round the 7 segments, so the step from the last segment to
  // the first is covered. Different volumes for A and B would expose swapped buffers.
  for (int frame = 0; frame < 16; ++frame) {
    RunFrame();
    std::vector<int8_t> heardA, heardB;
    TakeFrameOfChunks(heardA, heardB);
    if (frame > 0) {
      EXPECT_EQ(heardA, mixedA) << "frame " << frame;
      EXPECT_EQ(heardB, mixedB) << "frame " << frame;
    }
    // Copied, because the current segment changes with the next frame and its memory is mixed over
    // later.
    mixedA.assign(MixedA(), MixedA() + SamplesPerFrame());
    mixedB.assign(MixedB(), MixedB() + SamplesPerFrame());
  }
}

TEST_F(SoundMixerTest, SoundModeAppliesOnlyTheFieldsGiven) {
  Boot();
  SoundArea& area = Area();
  EXPECT_EQ(area.maxChannels, 7);
  EXPECT_EQ(area.masterVolume, 13);
  EXPECT_EQ(Reg8(kRegSoundBiasHigh) >> 6, 1);

  area.reverb = 5;
  area.channels[3].status = kChannelStart;
  // A field left at 0 keeps its setting: only the channel count is given here.
  SetSoundMode(0x800);
  EXPECT_EQ(area.maxChannels, 8);
  EXPECT_EQ(area.masterVolume, 13);
  EXPECT_EQ(area.reverb, 5);
  EXPECT_EQ(area.frequencyIndex, 4);
  EXPECT_EQ(area.channels[3].status, 0);  // a channel count stops every channel

  SetSoundMode(0xF00);
  EXPECT_EQ(area.maxChannels, 12);  // kept within the channel records
  // Bit 7 marks the reverb as given, which is how it can be set to 0; 0xAD is 0x80 with a reverb
  // of 0x2D.
  SetSoundMode(0x80);
  EXPECT_EQ(area.reverb, 0);
  SetSoundMode(0xAD);
  EXPECT_EQ(area.reverb, 0x2D);
  SetSoundMode(0x3000);
  EXPECT_EQ(area.masterVolume, 3);
  EXPECT_EQ(area.ident, kSoundIdentIdle);
}

TEST_F(SoundMixerTest, FrequencyIndexSetsRateTimerAndBuffers) {
  struct Case {
    int index;
    uint32_t samplesPerFrame, framesPerBuffer, sampleRate, stepScale;
    uint16_t timerReload;
  };
  // Samples times segments must fit the buffer: 224 x 7 = 1568, 176 x 9 = 1584, 704 x 2 = 1408.
  // The timer counts from its reload up to 0x10000, so 0xFB1A gives 1254 cycles per sample, the
  // 280896 cycles of a video frame over 224. The step scale is 2^23 over the rate, rounded: 627
  // for 13379.
  const Case cases[] = {
      {4, 224, 7, 13379, 627, 0xFB1A},
      {3, 176, 9, 10512, 798, 0xF9C4},
      {12, 704, 2, 42048, 200, 0xFE71},
  };
  Boot();
  SoundArea& area = Area();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    // Filled so that the zeros checked below must come from the mode change, which clears both
    // buffers.
    std::memset(area.mixBufferA, 7, 2 * kMixBufferSize);
    SetSoundMode(static_cast<uint32_t>(c.index) << 16);
    EXPECT_EQ(area.samplesPerFrame, c.samplesPerFrame);
    EXPECT_EQ(area.framesPerBuffer, c.framesPerBuffer);
    EXPECT_EQ(area.sampleRate, c.sampleRate);
    EXPECT_EQ(area.stepScale, c.stepScale);
    EXPECT_EQ(Reg16(kRegTimer0Reload), c.timerReload);
    EXPECT_EQ(Reg16(kRegTimer0Control), 0x80);
    EXPECT_EQ(Reg16(kRegDma1Control + 2), 0xB600);
    EXPECT_EQ(area.frameCountdown, 0);
    EXPECT_EQ(area.ident, kSoundIdentIdle);
    EXPECT_EQ(area.mixBufferA[0], 0);
    EXPECT_EQ(area.mixBufferB[kMixBufferSize - 1], 0);
    // Every segment of the new rate stays inside the buffers.
    RunFrames(3 * c.framesPerBuffer);
  }
}

TEST_F(SoundMixerTest, SetUpPointsTheSoundDmaAtTheBuffers) {
  Boot();
  EXPECT_EQ(Reg32(kRegDma1Source), SoundAddress(Area().mixBufferA));
  EXPECT_EQ(Reg32(kRegDma2Source), SoundAddress(Area().mixBufferB));
  EXPECT_EQ(Reg32(kRegDma1Destination), kIoBase + kRegFifoA);
  EXPECT_EQ(Reg16(kRegDirectMixing), 0xA90E);
  EXPECT_EQ(Reg16(kRegDma2Control + 2), 0xB600);

  SoundDmaOff();
  EXPECT_EQ(Reg16(kRegDma1Control + 2), 0x0400);
  std::memset(Area().mixBufferA, 9, kMixBufferSize);
  RunFrame();  // blocked: the buffers stay as they are
  EXPECT_EQ(Area().mixBufferA[300], 9);
  SoundDmaOn();
  EXPECT_EQ(Area().ident, kSoundIdentIdle);
  EXPECT_EQ(Reg16(kRegDma1Control + 2), 0xB600);
}

#ifdef KVD_CHECK_SOUND_ADDRESSES
// Built only with the address check turned on. The address is one that needs more than 32 bits,
// and no sound area is involved.
TEST(SoundAddressDeathTest, AddressesAbove4GbAreRefused) {
  EXPECT_DEATH(SoundAddress(uintptr_t{1} << 33), "does not fit in 32 bits");
}
#endif

}  // namespace
