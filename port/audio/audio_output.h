// Where the synthesised sound goes: an audio stream behind a small struct of
// routines. Without one (no device, volume 0, headless) frames are dropped.
#pragma once

#include <cstdint>

struct AudioSink {
  void* context;
  int (*queuedBytes)(void* context);  // bytes waiting to be played
  void (*append)(void* context, const int16_t* frames, int bytes);
  void (*clear)(void* context);  // drops everything waiting
};

constexpr int kAudioSampleRate = 48000;
constexpr int kAudioBytesPerFrame = 4;  // signed 16-bit stereo
// A slow consumer may lag at most this much (100 ms) before frames are dropped.
constexpr int kMaxQueuedAudioBytes = 19200;

void SetAudioSink(const AudioSink* sink);  // null: no stream
bool HasAudioSink();
// Appends interleaved stereo frames, or drops them all when the queue is full.
void QueueAudioSamples(const int16_t* frames, int count);
void ClearQueuedAudio();
