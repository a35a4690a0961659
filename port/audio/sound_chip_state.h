// State of the console's sound chip as the synthesis keeps it. Part of
// HardwareState: zeroed at every (re)start and stored byte for byte in quick
// saves, so it holds plain data only.
#pragma once

#include <cstdint>

constexpr int kDirectSoundChunkBytes = 16;

// What every tone channel has: on or off, and the length counter that can
// switch it off.
struct ToneChannelGate {
  uint8_t active;
  int32_t lengthCounter;
  uint8_t lengthEnable;
};

struct ToneEnvelope {
  int32_t volume;  // 0..15
  int32_t stepTime;
  int32_t countdown;
  uint8_t up;
};

struct SquareChannelState {
  ToneChannelGate gate;
  double dutyPhase;  // 0..1
  ToneEnvelope envelope;
};

struct SweepState {
  int32_t countdown;
  int32_t shadowFrequency;  // 11 bits
};

struct WaveChannelState {
  ToneChannelGate gate;
  double phase;  // 0..1, in whole waveforms
};

struct NoiseChannelState {
  ToneChannelGate gate;
  double clockPhase;
  ToneEnvelope envelope;
  uint16_t shiftRegister;
};

struct FrameSequencerState {
  double phase;
  int32_t step;  // 0..7
};

struct DirectSoundState {
  int8_t chunkA[kDirectSoundChunkBytes];
  int8_t chunkB[kDirectSoundChunkBytes];
  int32_t readPosition;  // 0..16; 16 fetches a fresh chunk
  double timerFraction;
};

struct SoundOutputState {
  double sampleFraction;
  float lastDirectLeft, lastDirectRight;
  float dcInputLeft, dcInputRight;
  float dcOutputLeft, dcOutputRight;
};

struct SoundChipState {
  SquareChannelState square[2];
  SweepState sweep;
  WaveChannelState wave;
  NoiseChannelState noise;
  FrameSequencerState sequencer;
  DirectSoundState direct;
  SoundOutputState output;
};
