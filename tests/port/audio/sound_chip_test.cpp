/*
 * Plays the sound chip frame by frame: a test stores register values straight into console memory,
 * runs MixSoundChipFrame and then checks what came out. Results are read in two places, the
 * interleaved samples that the capturing sink received for the last mixed frame and the channel
 * state in gHardwareState.sound. The stores trigger nothing by themselves, so registers have to be
 * set before the mix that is meant to see them. Where channel state could leak from one table case
 * into the next, SetUp or ResetSoundChipState is run again first.
 */
#include "port/audio/sound_chip.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "port/audio/audio_output.h"
#include "port/audio/sound_chip_state.h"
#include "port/core/hardware_state.h"
#include "port/core/memory_map.h"
#include "tests/harness/console_fixture.h"

namespace {

// Sink whose callbacks get the object itself as their context pointer, which is why they are
// static and cast it back.
struct CapturingSink {
  // Bytes reported as still waiting to be played; a test raises this to make the chip drop a
  // frame.
  int queued = 0;
  int appendCalls = 0;
  std::vector<int16_t> samples;  // interleaved left, right of the last frame

  static int Queued(void* self) { return static_cast<CapturingSink*>(self)->queued; }
  static void Append(void* self, const int16_t* frames, int bytes) {
    auto* sink = static_cast<CapturingSink*>(self);
    ++sink->appendCalls;
    // Replaces the samples rather than adding to them, so after several mixes the last delivered
    // frame alone is left. bytes / 2 is the number of 16-bit values, two for each stereo frame.
    sink->samples.assign(frames, frames + bytes / 2);
  }
  static void Clear(void* self) { static_cast<CapturingSink*>(self)->queued = 0; }
};

class SoundChipTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    const AudioSink sink{&capture_, CapturingSink::Queued, CapturingSink::Append, CapturingSink::Clear};
    SetAudioSink(&sink);
  }
  // The sink's context points at a member of this fixture, so the sink must be gone before the
  // fixture is destroyed.
  void TearDown() override { SetAudioSink(nullptr); }

  // Plain stores into console memory: a restart bit or a new timer reload takes effect at the next
  // MixSoundChipFrame, and only the value standing there at that time counts.
  static void Write16(uint32_t address, uint16_t value) { *ConsoleAddress<uint16_t>(address) = value; }
  static void Write8(uint32_t address, uint8_t value) { *ConsoleAddress<uint8_t>(address) = value; }
  static uint16_t Read16(uint32_t address) { return *ConsoleAddress<uint16_t>(address); }
  static SoundChipState& Chip() { return gHardwareState.sound; }

  // Master on, tone volume code `toneCode`, right volume 7, left volume 0,
  // channel mask `channels` (bits 0-3) on the right only.
  static void RouteRight(int channels, int toneCode = 2) {
    Write8(0x04000084, 0x80);
    Write16(0x04000082, static_cast<uint16_t>(toneCode));
    // For example, channels 0x4 gives 0x0407: the wave channel alone, on the right at volume 7.
    Write16(0x04000080, static_cast<uint16_t>(0x0007 | (channels << 8)));
  }

  // Bit 15 asks for the restart, which the next mix carries out with the sweep and envelope stored
  // here. The frequency must stay within 11 bits, or it would spill into the length-enable bit 14
  // and beyond.
  static void RestartSquare1(uint16_t envelope, uint16_t frequency, uint8_t sweep = 0) {
    Write8(0x04000060, sweep);
    Write16(0x04000062, envelope);
    Write16(0x04000064, static_cast<uint16_t>(0x8000 | frequency));
  }

  CapturingSink capture_;
};

TEST_F(SoundChipTest, OutputAveragesTheConsoleFrameRateInWholeSamples) {
  // 803.64990234375 is 803 + 2662/4096: 4096 frames hold an exact total.
  long total = 0;
  for (int frame = 0; frame < 4096; ++frame) {
    MixSoundChipFrame();
    const int count = static_cast<int>(capture_.samples.size() / 2);
    ASSERT_TRUE(count == 803 || count == 804) << count;
    total += count;
  }
  // 4096 x 803 + 2662 = 3291750. A fraction that was lost or rounded from frame to frame would
  // miss this total even though each count were still 803 or 804.
  EXPECT_EQ(total, 3291750);
}

TEST_F(SoundChipTest, TimerReloadSetsDirectSamplesPerFrameWithTheFractionCarried) {
  Write16(0x04000100, 0xFB1E);  // period 1250: 224.7168 samples a frame
  Write8(0x04000102, 0x80);
  MixSoundChipFrame();
  EXPECT_NEAR(Chip().direct.timerFraction, 0.7168, 1e-9);
  MixSoundChipFrame();
  // 0.7168 + 0.7168 = 1.4336: the whole part becomes one extra sample in the second frame and
  // 0.4336 stays for the third.
  EXPECT_NEAR(Chip().direct.timerFraction, 0.4336, 1e-9);
  // 224 + 225 samples from fresh 16-byte chunks: 449 = 28 x 16 + 1.
  EXPECT_EQ(Chip().direct.readPosition, 1);
}

// The factors for codes 0 to 3 are 1/4, 1/2, 1 and 1/4: with full scale 15 x 0.5 x 8 x 94 = 5640,
// code 3 gives the same 1410 as code 0.
TEST_F(SoundChipTest, ToneVolumeCodeScalesTheFirstSample) {
  struct Case {
    int toneCode;
    int16_t expected;  // 15 x factor x 0.5 x (7 + 1) x 94
  };
  for (const Case& c : {Case{0, 1410}, Case{1, 2820}, Case{2, 5640}, Case{3, 1410}}) {
    SCOPED_TRACE(testing::Message() << "tone code " << c.toneCode);
    // Run by hand for each case, since the framework calls it just once per test; the square
    // channel would otherwise still be playing from the case before.
    SetUp();
    RouteRight(0x1, c.toneCode);
    RestartSquare1(0xF080, 0x400);  // volume 15, duty 0.5
    MixSoundChipFrame();
    ASSERT_GE(capture_.samples.size(), 2u);
    EXPECT_EQ(capture_.samples[0], 0) << "left is not routed";
    EXPECT_EQ(capture_.samples[1], c.expected) << "tone code " << c.toneCode;
  }
}

// The pattern nibble is centred before scaling, so 15 becomes +15 and 0 becomes -15, giving 5640
// and -5640 at full volume. Bit 15 of the volume register overrides the code with 75 %: 5640 x
// 0.75 = 4230. The enable value 0x7F has every bit but bit 7 set, which shows that bit 7 alone
// switches the channel on.
TEST_F(SoundChipTest, WaveChannelPlaysTheHighNibbleFirstAtItsVolumeCode) {
  struct Case {
    const char* name;
    uint8_t enable;    // 0x04000070
    uint16_t volume;   // 0x04000072
    uint8_t samples;   // every byte of the pattern
    int16_t expected;  // (2 x nibble - 15) x factor x 0.5 x (7 + 1) x 94
  };
  const Case cases[] = {
      {"0xF0: the high nibble 15 first", 0x80, 0x2000, 0xF0, 5640},
      {"0x0F: the high nibble 0 first", 0x80, 0x2000, 0x0F, -5640},
      {"volume code 0 mutes", 0x80, 0x0000, 0xF0, 0},
      {"volume code 2 halves", 0x80, 0x4000, 0xF0, 2820},
      {"volume code 3 quarters", 0x80, 0x6000, 0xF0, 1410},
      {"forced 75 %", 0x80, 0x8000, 0xF0, 4230},
      {"channel off", 0x7F, 0x2000, 0xF0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    RouteRight(0x4);
    std::memset(ConsoleAddress(0x04000090), c.samples, 16);
    Write8(0x04000070, c.enable);
    Write16(0x04000072, c.volume);
    Write16(0x04000074, 0x8000);  // restart at the lowest frequency: sample 0 is heard first
    MixSoundChipFrame();
    ASSERT_GE(capture_.samples.size(), 2u);
    EXPECT_EQ(capture_.samples[1], c.expected);
  }
}

// 0x0700 sets only the envelope's step time and leaves the channel off, while 0x0800 starts it at
// volume 0 because the envelope can still rise.
TEST_F(SoundChipTest, SquareRestartLatchesEnvelopeAndClearsTheRestartBit) {
  struct Case {
    uint16_t envelope;
    bool active;
  };
  // Bits 11-15 all clear (volume 0, envelope down): the channel stays off.
  for (const Case& c : {Case{0x0000, false}, Case{0x0700, false}, Case{0x0800, true}, Case{0x1000, true}}) {
    SCOPED_TRACE(testing::Message() << "envelope 0x" << std::hex << c.envelope);
    SetUp();
    RestartSquare1(c.envelope, 0x100);
    MixSoundChipFrame();
    EXPECT_EQ(Chip().square[0].gate.active != 0, c.active) << std::hex << c.envelope;
    // The mix must take back bit 15 and leave the frequency, or the channel would restart again at
    // every frame.
    EXPECT_EQ(Read16(0x04000064), 0x100);
  }
}

TEST_F(SoundChipTest, LengthCounterSilencesOnlyWhenEnabled) {
  for (const bool enabled : {false, true}) {
    SCOPED_TRACE(enabled ? "length enabled" : "length disabled");
    SetUp();
    Write16(0x04000062, 0xF03F);  // length 63: counter 1
    // Bit 14 enables the counter. With one step left it runs out at the first 256 Hz length clock,
    // and one video frame holds about four of those.
    Write16(0x04000064, static_cast<uint16_t>(0x8000 | (enabled ? 0x4000 : 0) | 0x100));
    MixSoundChipFrame();
    EXPECT_EQ(Chip().square[0].gate.active != 0, !enabled);
  }
}

// Envelope 0xF000 has no step time and the length counter is off, so a channel that falls silent
// here was stopped by the sweep alone.
TEST_F(SoundChipTest, SweepChecksOverflowAndUpdatesTheFrequency) {
  struct Case {
    uint8_t sweep;  // bits 0-2 shift, 3 decrease, 4-6 time
    uint16_t frequency;
    bool activeAfter;
    uint16_t frequencyAfter;
  };
  // Worked limits: 1024 + 1024 = 2048 no longer fits in 11 bits, while 1023 + 1023 = 2046 does.
  // The last case runs 1000, 500, 250, 125, 63, 32, 16, 8, 4, 2, 1 and stays there, because 1
  // shifted right by one subtracts nothing.
  const Case cases[] = {
      // Shift 0: the frequency never changes, but the overflow test adds it
      // unshifted, so 1024 or more silences the channel at the first sweep.
      {0x30, 1024, false, 1024},
      {0x30, 1023, true, 1023},
      {0x38, 1500, true, 1500},  // decrease with shift 0: never overflows
      // Shift 1 from 1000: 1500 at the first sweep, then 2250 overflows.
      {0x11, 1000, false, 1500},
      {0x19, 1000, true, 1},  // decreasing by halves until one is left
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "sweep 0x" << std::hex << int{c.sweep} << std::dec << " from "
                                    << c.frequency);
    SetUp();
    RestartSquare1(0xF000, c.frequency, c.sweep);
    // About one second, which at the 128 Hz sweep clock is long enough for each case to reach its
    // final state.
    for (int frame = 0; frame < 60; ++frame) MixSoundChipFrame();
    EXPECT_EQ(Chip().square[0].gate.active != 0, c.activeAfter)
        << std::hex << int{c.sweep} << " " << c.frequency;
    // The sweep writes its result back into the frequency register, so the register is compared
    // and not just internal state; the mask drops the control bits.
    EXPECT_EQ(Read16(0x04000064) & 0x7FF, c.frequencyAfter);
  }
}

// With sweep time 7 the first regular sweep comes after 7/128 s, more than three frames later. A
// channel that is off after one frame was therefore stopped by the check made at the restart.
TEST_F(SoundChipTest, SweepShiftOverflowAtRestartSilencesAtOnce) {
  RestartSquare1(0xF000, 1400, 0x71);  // 1400 + 700 >= 2048
  MixSoundChipFrame();
  EXPECT_FALSE(Chip().square[0].gate.active);
}

TEST_F(SoundChipTest, NoiseSevenBitModeRepeatsEvery127Steps) {
  for (const bool sevenBit : {true, false}) {
    SCOPED_TRACE(sevenBit ? "7-bit register" : "15-bit register");
    SetUp();
    Write16(0x04000078, 0xF000);
    Write16(0x0400007C, static_cast<uint16_t>(0x8000 | (sevenBit ? 0x08 : 0)));  // fastest clock
    // Holds one register state per frame, not each step, so the tests below bound the number of
    // distinct states instead of following the sequence.
    std::set<uint16_t> seen;
    for (int frame = 0; frame < 400; ++frame) {
      MixSoundChipFrame();
      seen.insert(Chip().noise.shiftRegister);
    }
    // Zero is a dead state for a shift register with XOR feedback: once there, it would never
    // leave it.
    EXPECT_EQ(seen.count(0), 0u);
    if (sevenBit) {
      EXPECT_LE(seen.size(), 127u);
      EXPECT_GE(seen.size(), 100u);
    } else {
      // The 15-bit sequence has 32767 states, so 400 samples of it hardly ever meet the same state
      // twice.
      EXPECT_GE(seen.size(), 390u);
    }
  }
}

TEST_F(SoundChipTest, DirectSoundAPlaysOnTheRightAtDoubleScale) {
  // Period 17,556 cycles: exactly 16 samples a frame, one chunk.
  Write16(0x04000100, static_cast<uint16_t>(65536 - 17556));
  Write8(0x04000102, 0x80);
  Write8(0x04000084, 0x80);
  Write16(0x04000082, 0x0104);  // A full volume, A right
  // The chunk is filled directly and the read position set to its start, so the frame's 16 samples
  // need no chunk source.
  std::memset(Chip().direct.chunkA, 50, sizeof Chip().direct.chunkA);
  Chip().direct.readPosition = 0;
  MixSoundChipFrame();
  ASSERT_EQ(capture_.samples.size(), 2u * 803);
  EXPECT_EQ(Chip().direct.readPosition, 16);
  // The sample value 50 counts double: 50 x 2 = 100.
  EXPECT_EQ(Chip().output.lastDirectRight, 100.0f);
  EXPECT_EQ(Chip().output.lastDirectLeft, 0.0f);
  // Sample 0 starts from the previous frame's last value (0), then the line
  // rises toward 100 over the first 1/16 of the frame.
  EXPECT_EQ(capture_.samples[1], 0);
  // One direct sample spans about 803 / 16 = 50 output frames, so frame 10 is still on the rising
  // line and frame 60 is past its end.
  EXPECT_GT(capture_.samples[2 * 60 + 1], capture_.samples[2 * 10 + 1]);
  for (size_t i = 0; i < capture_.samples.size(); i += 2) ASSERT_EQ(capture_.samples[i], 0);
}

// Stand-ins for the sound driver's mixing buffers.
int8_t gChunkA[kDirectSoundChunkBytes];
int8_t gChunkB[kDirectSoundChunkBytes];
int gChunkRequests = 0;
// Hands out pointers to the global buffers and copies nothing; the values played are the ones the
// test last put there.
bool ChunksOf50(const int8_t** a, const int8_t** b) {
  ++gChunkRequests;
  *a = gChunkA;
  *b = gChunkB;
  return true;
}
bool NoChunk(const int8_t**, const int8_t**) {
  ++gChunkRequests;
  return false;
}

// A refused request is not repeated for each of the 16 samples: NoChunk is asked once, like a
// source that delivers. Without a source or without DMA nothing is asked, and the last value is 0.
TEST_F(SoundChipTest, DirectSoundPlaysWhatItsChunkSourceGivesAndSilenceOtherwise) {
  struct Case {
    const char* name;
    DirectSoundChunkSource source;
    bool dmaRunning;
    int requests;
    float lastRight;
  };
  const Case cases[] = {
      {"source gives a chunk", ChunksOf50, true, 1, 100.0f},
      {"source has no chunk", NoChunk, true, 1, 0.0f},
      {"no source installed", nullptr, true, 0, 0.0f},
      {"sound DMA stopped", ChunksOf50, false, 0, 0.0f},
  };
  std::memset(gChunkA, 50, sizeof gChunkA);
  std::memset(gChunkB, 0, sizeof gChunkB);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetSoundChipState();  // the first sample takes a fresh chunk
    gChunkRequests = 0;
    SetDirectSoundChunkSource(c.source);
    // Exactly 16 samples a frame; A at double scale on the right.
    Write16(0x04000100, static_cast<uint16_t>(65536 - 17556));
    Write8(0x04000102, 0x80);
    Write8(0x04000084, 0x80);
    Write16(0x04000082, 0x0104);
    // Bit 15 of these upper control halfwords is the enable bit of DMA channels 1 and 2, which
    // feed the two direct sound channels.
    const uint16_t dmaHigh = c.dmaRunning ? 0x8000 : 0;
    Write16(0x040000C6, dmaHigh);
    Write16(0x040000D2, dmaHigh);
    MixSoundChipFrame();
    EXPECT_EQ(gChunkRequests, c.requests);
    EXPECT_EQ(Chip().output.lastDirectRight, c.lastRight);
  }
  // The source is global and would stay installed for the tests that follow.
  SetDirectSoundChunkSource(nullptr);
}

TEST_F(SoundChipTest, MasterEnableClearIsSilentOnceTheBlockerSettles) {
  RouteRight(0xF);
  RestartSquare1(0xF000, 0x700);
  MixSoundChipFrame();
  Write8(0x04000084, 0x00);
  // Output does not drop to zero at once, so the loop gives it 40 frames; the check then sees only
  // the last of them.
  for (int frame = 0; frame < 40; ++frame) MixSoundChipFrame();
  for (const int16_t sample : capture_.samples) ASSERT_EQ(sample, 0);
}

// 100 ms of 48 kHz stereo in 16-bit samples is 48000 x 4 / 10 = 19200 bytes. Exactly that much is
// still accepted, one byte more is not.
TEST_F(SoundChipTest, FramesAreDroppedWholeOnceTheQueueHoldsOver100Ms) {
  struct Case {
    int queued;
    bool appended;
  };
  for (const Case& c : {Case{0, true}, Case{19200, true}, Case{19201, false}, Case{20000, false}}) {
    capture_.appendCalls = 0;
    capture_.queued = c.queued;
    MixSoundChipFrame();
    EXPECT_EQ(capture_.appendCalls, c.appended ? 1 : 0) << c.queued;
  }
  SetAudioSink(nullptr);
  MixSoundChipFrame();  // no stream: synthesis still runs, nothing is queued
}

TEST_F(SoundChipTest, ResetPrimesChunkPositionAndNoiseRegister) {
  Chip().noise.shiftRegister = 5;
  Chip().direct.readPosition = 3;
  Chip().output.sampleFraction = 0.5;
  ResetSoundChipState();
  EXPECT_EQ(Chip().noise.shiftRegister, 0x7FFF);
  // 16 means the current chunk is used up, so the first sample played after a reset fetches a new
  // one.
  EXPECT_EQ(Chip().direct.readPosition, 16);
  EXPECT_EQ(Chip().output.sampleFraction, 0.0);
}

}  // namespace
