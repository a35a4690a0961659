/*
 * Hands stereo frames to an installed stream, and drops them while there is none or its queue is
 * over the limit.
 */
#include "port/audio/audio_output.h"

namespace {
AudioSink gSink;
bool gHasSink = false;
}  // namespace

void SetAudioSink(const AudioSink* sink) {
  gHasSink = sink != nullptr;
  // The struct is copied, but its context pointer has to stay valid.
  gSink = sink ? *sink : AudioSink{};
}

bool HasAudioSink() { return gHasSink; }

void QueueAudioSamples(const int16_t* frames, int count) {
  if (count <= 0 || !gHasSink) return;
  // Whole frames are dropped rather than letting the delay grow.
  if (gSink.queuedBytes(gSink.context) > kMaxQueuedAudioBytes) return;
  gSink.append(gSink.context, frames, count * kAudioBytesPerFrame);
}

void ClearQueuedAudio() {
  if (gHasSink) gSink.clear(gSink.context);
}
