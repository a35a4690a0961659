/*
 * Owns the single SDL playback stream in gStream, where null means no sound and turns pausing,
 * resuming, gain and closing into no-ops.
 */
#include "desktop/shell_audio.h"

#include <SDL3/SDL.h>

#include "desktop/audio_stream.h"
#include "port/audio/audio_output.h"
#include "port/core/log.h"

namespace {
SDL_AudioStream* gStream = nullptr;
}  // namespace

bool OpenAudioOutput() {
  if (gStream) return true;
  const SDL_AudioSpec format{SDL_AUDIO_S16LE, 2, kAudioSampleRate};
  // No callback: the synthesis pushes each frame's samples.
  gStream = SDL_OpenAudioDeviceStream(SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK, &format, nullptr, nullptr);
  if (!gStream) {
    LogWarning("no sound: %s", SDL_GetError());
    return false;
  }
  ConnectAudioStream(gStream);
  // SDL opens the device paused, so without this call nothing would play.
  SDL_ResumeAudioStreamDevice(gStream);
  return true;
}

void CloseAudioOutput() {
  if (!gStream) return;
  // Disconnected before it is destroyed, so that the synthesis side is not left with a pointer to
  // a freed stream.
  ConnectAudioStream(nullptr);
  SDL_DestroyAudioStream(gStream);
  gStream = nullptr;
}

bool HasAudioOutput() { return gStream != nullptr; }

void PauseAudioOutput() {
  if (!gStream) return;
  SDL_PauseAudioStreamDevice(gStream);
  SDL_ClearAudioStream(gStream);
}

void ResumeAudioOutput() {
  if (gStream) SDL_ResumeAudioStreamDevice(gStream);
}

void SetAudioOutputGain(float gain) {
  if (gStream) SDL_SetAudioStreamGain(gStream, gain);
}
