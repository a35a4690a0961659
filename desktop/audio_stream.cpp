/*
 * Wraps an SDL audio stream in an AudioSink of three plain functions, so the synthesis can ask how
 * many bytes are queued, append frames and clear them through an untyped pointer.
 */
#include "desktop/audio_stream.h"

#include <SDL3/SDL.h>

#include "port/audio/audio_output.h"

namespace {

int QueuedBytes(void* stream) { return SDL_GetAudioStreamQueued(static_cast<SDL_AudioStream*>(stream)); }

void Append(void* stream, const int16_t* frames, int bytes) {
  SDL_PutAudioStreamData(static_cast<SDL_AudioStream*>(stream), frames, bytes);
}

void Clear(void* stream) { SDL_ClearAudioStream(static_cast<SDL_AudioStream*>(stream)); }

}  // namespace

void ConnectAudioStream(SDL_AudioStream* stream) {
  if (!stream) {
    SetAudioSink(nullptr);
    return;
  }
  const AudioSink sink{stream, QueuedBytes, Append, Clear};
  SetAudioSink(&sink);
}
