/*
 * Mixes sound frames into a paused SDL stream on the dummy driver and watches the queue grow to
 * its limit, drop a frame and empty again. The fixture connects the stream for the mixer and
 * disconnects it before destroying it.
 */
#include "desktop/audio_stream.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include "port/audio/audio_output.h"
#include "port/audio/sound_chip.h"
#include "tests/harness/console_fixture.h"

namespace {

class AudioStreamTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    // Set before SDL_Init, which picks the audio driver.
    SDL_SetHint(SDL_HINT_AUDIO_DRIVER, "dummy");
    ASSERT_TRUE(SDL_Init(SDL_INIT_AUDIO)) << SDL_GetError();
    const SDL_AudioSpec format{SDL_AUDIO_S16LE, 2, kAudioSampleRate};
    // Opened paused: nothing drains the queue while the test looks at it.
    stream_ = SDL_OpenAudioDeviceStream(SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK, &format, nullptr, nullptr);
    ASSERT_NE(stream_, nullptr) << SDL_GetError();
    ConnectAudioStream(stream_);
  }
  void TearDown() override {
    ConnectAudioStream(nullptr);
    SDL_DestroyAudioStream(stream_);
    SDL_Quit();
  }
  SDL_AudioStream* stream_ = nullptr;
};

TEST_F(AudioStreamTest, FramesQueueUntilMoreThan100MsWaitThenAreDropped) {
  int frames = 0;
  int queued = 0;
  while (queued <= kMaxQueuedAudioBytes) {
    MixSoundChipFrame();
    ++frames;
    const int now = SDL_GetAudioStreamQueued(stream_);
    // A stereo 16-bit sample pair takes 4 bytes, so each frame adds 3212 or 3216 bytes. Five
    // frames stay within the limit and the sixth passes it.
    ASSERT_TRUE(now - queued == 803 * 4 || now - queued == 804 * 4) << now - queued;
    queued = now;
  }
  EXPECT_EQ(frames, 6);
  MixSoundChipFrame();
  EXPECT_EQ(SDL_GetAudioStreamQueued(stream_), queued) << "the whole frame is dropped";
  ClearQueuedAudio();
  EXPECT_EQ(SDL_GetAudioStreamQueued(stream_), 0);
}

}  // namespace
