// Renders a synthetic song through the sequencer and mixer, as the port's
// synthesis takes it, into a WAV file, and checks what the file holds.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/sound/mixer.h"
#include "engine/sound/music_player.h"
#include "tests/harness/song_writer.h"

namespace {

constexpr int kFrames = 120;
constexpr int kWavHeaderSize = 44;

// Little-endian fields written in place: the whole file is sized up front,
// so no append reallocates while the header is filled in.
void Put16(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}
void Put32(uint8_t* at, uint32_t value) {
  Put16(at, static_cast<uint16_t>(value));
  Put16(at + 2, static_cast<uint16_t>(value >> 16));
}
uint32_t Get32(const std::vector<uint8_t>& in, size_t at) {
  uint32_t value;
  std::memcpy(&value, in.data() + at, sizeof value);
  return value;
}

// 8-bit unsigned stereo: buffer B plays on the left, buffer A on the right.
void WriteWav(const std::filesystem::path& path, const std::vector<int8_t>& left,
              const std::vector<int8_t>& right, uint32_t rate) {
  const uint32_t dataSize = static_cast<uint32_t>(2 * left.size());
  std::vector<uint8_t> out(kWavHeaderSize + dataSize);
  std::memcpy(&out[0], "RIFF", 4);
  Put32(&out[4], 36 + dataSize);
  std::memcpy(&out[8], "WAVEfmt ", 8);
  Put32(&out[16], 16);
  Put16(&out[20], 1);  // PCM
  Put16(&out[22], 2);
  Put32(&out[24], rate);
  Put32(&out[28], rate * 2);
  Put16(&out[32], 2);
  Put16(&out[34], 8);
  std::memcpy(&out[36], "data", 4);
  Put32(&out[40], dataSize);
  for (size_t i = 0; i < left.size(); ++i) {
    out[kWavHeaderSize + 2 * i] = static_cast<uint8_t>(left[i] + 128);
    out[kWavHeaderSize + 2 * i + 1] = static_cast<uint8_t>(right[i] + 128);
  }
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(out.data()), out.size());
}

class SoundRenderTest : public SoundDriverTest {
 protected:
  void TearDown() override { std::filesystem::remove_all(directory_); }

  std::filesystem::path Directory() {
    directory_ = std::filesystem::path(testing::TempDir()) / ("kvd_sound_render_" + std::to_string(getpid()));
    std::filesystem::create_directories(directory_);
    return directory_;
  }

 private:
  std::filesystem::path directory_;
};

TEST_F(SoundRenderTest, ASongRendersToAWavFileWithSilenceAroundItsNotes) {
  std::vector<int8_t> triangle(32);
  for (int i = 0; i < 32; ++i) triangle[i] = static_cast<int8_t>(i < 16 ? -96 + 12 * i : 96 - 12 * (i - 16));
  const uint32_t wave = songs.AddWave(triangle, 8000, true);
  const VoiceRecord table[] = {SampleVoice(wave, 255, 0, 255, 200)};
  voices = songs.AddVoices(table);
  using song::kVoice;
  using song::kVolume;
  AddSong(1, 0,
          {TrackWriter()
               .Command(kVoice, {0})
               .Command(kVolume, {110})
               .Command(song::kPan, {40})
               .Wait(10)
               .Note(12, 60, 127)
               .Wait(12)
               .Note(12, 64, 127)
               .Wait(12)
               .Note(24, 67, 127)
               .Wait(24)
               .End(),
           TrackWriter()
               .Command(kVoice, {0})
               .Command(kVolume, {90})
               .Command(song::kPan, {90})
               .Wait(10)
               .Note(48, 48, 110)
               .Wait(48)
               .End()});
  Boot();
  StartSong(1);

  std::vector<int8_t> left, right;
  for (int frame = 0; frame < kFrames; ++frame) {
    RunFrame();
    TakeFrameOfChunks(right, left);
  }
  const std::filesystem::path path = Directory() / "song.wav";
  WriteWav(path, left, right, Area().sampleRate);

  std::ifstream file(path, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const size_t samples = static_cast<size_t>(kFrames) * 224;
  ASSERT_EQ(bytes.size(), kWavHeaderSize + 2 * samples);
  EXPECT_EQ(std::memcmp(bytes.data(), "RIFF", 4), 0);
  EXPECT_EQ(Get32(bytes, 4), bytes.size() - 8);
  EXPECT_EQ(Get32(bytes, 24), 13379u);
  EXPECT_EQ(Get32(bytes, 40), 2 * samples);

  auto sampleAt = [&](size_t index, int side) {
    return static_cast<int>(bytes[kWavHeaderSize + 2 * index + side]) - 128;
  };
  auto peakOver = [&](int firstFrame, int lastFrame) {
    int peak = 0;
    for (size_t i = size_t(firstFrame) * 224; i < size_t(lastFrame + 1) * 224; ++i) {
      for (int side = 0; side < 2; ++side) peak = std::max(peak, std::abs(sampleAt(i, side)));
    }
    return peak;
  };
  // The notes start on tick 11; the synthesis hears a frame's mix one frame later.
  EXPECT_EQ(peakOver(0, 10), 0);
  EXPECT_GT(peakOver(11, 40), 20);
  // Both tracks released on tick 59 and faded within 30 frames.
  EXPECT_EQ(peakOver(90, kFrames - 1), 0);
  // No sum wrapped: the loudest sample stays clear of the 8-bit range and no
  // neighbouring samples jump by more than the waves themselves do.
  EXPECT_LT(peakOver(0, kFrames - 1), 110);
  for (size_t i = 1; i < samples; ++i) {
    for (int side = 0; side < 2; ++side) {
      ASSERT_LT(std::abs(sampleAt(i, side) - sampleAt(i - 1, side)), 64) << "sample " << i;
    }
  }
  // Panned apart: the melody to the left, the bass to the right.
  int sideDifference = 0;
  for (size_t i = 11 * 224; i < 60 * 224; ++i) sideDifference += std::abs(sampleAt(i, 0) - sampleAt(i, 1));
  EXPECT_GT(sideDifference, 0);
}

}  // namespace
