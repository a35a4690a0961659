// A synthetic song played through the whole chain: the sequencer and mixer
// run at each vertical blank, the sound-chip synthesis takes their buffers in
// 16-byte chunks and queues 48 kHz stereo frames to the audio sink.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "engine/sound/music_player.h"
#include "port/audio/audio_output.h"
#include "port/audio/sound_chip.h"
#include "tests/harness/song_writer.h"

namespace {

struct CapturedAudio {
  std::vector<int16_t> frames;  // interleaved left, right
};

int NothingQueued(void*) { return 0; }
void Append(void* context, const int16_t* frames, int bytes) {
  auto* captured = static_cast<CapturedAudio*>(context);
  captured->frames.insert(captured->frames.end(), frames, frames + bytes / 2);
}
void Clear(void*) {}

class SongChainTest : public SoundDriverTest {
 protected:
  void SetUp() override {
    SoundDriverTest::SetUp();
    sink_ = {&captured, NothingQueued, Append, Clear};
    SetAudioSink(&sink_);
  }
  void TearDown() override { SetAudioSink(nullptr); }

  // Peak of |sample| over the output frames of console frames first..last.
  int Peak(int first, int last) const {
    const size_t begin = static_cast<size_t>(first) * kOutputPerFrame * 2;
    const size_t end = std::min(captured.frames.size(), static_cast<size_t>(last + 1) * kOutputPerFrame * 2);
    int peak = 0;
    for (size_t i = begin; i < end; ++i) peak = std::max(peak, std::abs(int{captured.frames[i]}));
    return peak;
  }

  static constexpr int kOutputPerFrame = 803;  // 803.65 on average
  CapturedAudio captured;

 private:
  AudioSink sink_{};
};

TEST_F(SongChainTest, ASongIsHeardBetweenSilencesWithoutClipping) {
  std::vector<int8_t> square(64);
  for (int i = 0; i < 64; ++i) square[i] = static_cast<int8_t>(i < 32 ? 60 : -60);
  const uint32_t wave = songs.AddWave(square, 8000, true);
  const VoiceRecord table[] = {SampleVoice(wave, 255, 0, 255, 200)};
  voices = songs.AddVoices(table);
  AddSong(1, 0,
          {TrackWriter()
               .Command(song::kVoice, {0})
               .Command(song::kVolume, {120})
               .Wait(20)
               .Note(24, 60, 127)
               .Wait(24)
               .End()});
  Boot();
  StartSong(1);

  constexpr int kFrames = 150;
  for (int frame = 0; frame < kFrames; ++frame) {
    RunFrame();
    MixSoundChipFrame();
  }

  // 803.65 stereo frames per console frame, the fraction carried.
  const size_t stereoFrames = captured.frames.size() / 2;
  EXPECT_GE(stereoFrames, static_cast<size_t>(kFrames * 803.64990234375) - 1);
  EXPECT_LE(stereoFrames, static_cast<size_t>(kFrames * 803.64990234375) + 1);
  EXPECT_EQ(Peak(0, 15), 0) << "silence before the first note";
  EXPECT_GT(Peak(22, 44), 1000) << "the note is heard";
  EXPECT_LT(Peak(0, kFrames - 1), 32767) << "no sample reaches the clip level";
  EXPECT_LT(Peak(kFrames - 20, kFrames - 1), 64) << "released and decayed";
}

}  // namespace
