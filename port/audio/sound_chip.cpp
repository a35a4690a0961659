/*
 * Synthesises the console's sound one frame at a time. MixSoundChipFrame turns pending register
 * restarts into channel state, fetches the direct-sound samples, then steps the sequencer and the
 * four tone channels per output sample, mixes both kinds of sound, filters the result and queues
 * it. Apart from the installed chunk source, what lasts between frames sits in the registers and
 * gHardwareState.sound. ResetSoundChipState puts that state at its starting point, with a fresh
 * direct-sound chunk due at once.
 */
#include "port/audio/sound_chip.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "port/audio/audio_output.h"
#include "port/audio/sound_chip_state.h"
#include "port/core/hardware_state.h"
#include "port/core/io_registers.h"

namespace {

constexpr uint16_t kRestart = 0x8000;
constexpr uint16_t kLengthEnable = 0x4000;
constexpr uint16_t kFrequencyMask = 0x07FF;
constexpr int kFrequencyLimit = 2048;

// 48,000 x 280,896 / 2^24: output samples per console frame.
constexpr double kSamplesPerFrame = 803.64990234375;
constexpr int kMaxDirectSamples = 2048;
constexpr int kMaxOutputSamples = 1024;
constexpr double kSequencerStep = 512.0 / kAudioSampleRate;

constexpr float kDcBlockerPole = 0.9995f;
constexpr float kOutputGain = 94.0f;

constexpr double kDutyLevels[4] = {0.125, 0.25, 0.5, 0.75};
constexpr float kToneVolumeFactors[4] = {0.25f, 0.5f, 1.0f, 0.25f};
constexpr float kWaveVolumeFactors[4] = {0.0f, 1.0f, 0.5f, 0.25f};

// Per-frame scratch, never saved: element 0 carries the last value of the
// previous frame so that interpolation runs across the frame boundary.
float gDirectLeft[kMaxDirectSamples + 1];
float gDirectRight[kMaxDirectSamples + 1];
int16_t gOutput[kMaxOutputSamples * 2];

// Installed by the sound driver; not part of the chip's saved state.
DirectSoundChunkSource gChunkSource = nullptr;

SoundChipState& Chip() { return gHardwareState.sound; }

// Volume and envelope from a duty/length/envelope (or noise length/envelope)
// register. A channel whose initial volume is 0 with the envelope going down
// (bits 11-15 all clear) stays silent.
void LatchEnvelope(ToneChannelGate& gate, ToneEnvelope& envelope, uint16_t reg) {
  // For example 0xA340 gives volume 10, falling, a step time of 3 and a length of 64.
  envelope.volume = reg >> 12;
  envelope.up = (reg >> 11) & 1;
  envelope.stepTime = (reg >> 8) & 7;
  envelope.countdown = envelope.stepTime;
  gate.active = (reg & 0xF800) != 0;
  gate.lengthCounter = 64 - (reg & 0x3F);
}

int SweepShift() { return Reg8(kRegTone1Sweep) & 7; }
int SweepTime() { return (Reg8(kRegTone1Sweep) >> 4) & 7; }

int NextSweepFrequency(int shadow) {
  // At shadow 1024 with shift 2 the change is 256: up to 1280, or down to 768 when bit 3 is set.
  const int delta = shadow >> SweepShift();
  return (Reg8(kRegTone1Sweep) & 0x08) ? shadow - delta : shadow + delta;
}

// Restart bits are requests: each is cleared in the register when taken, so that one write
// restarts a channel once and not again on the next frame. The length-enable bits are read on each
// call, restart or not.
void LatchRestarts() {
  SoundChipState& chip = Chip();
  const uint32_t controls[4] = {kRegTone1Control, kRegTone2Control, kRegWaveControl, kRegNoiseControl};
  ToneChannelGate* gates[4] = {&chip.square[0].gate, &chip.square[1].gate, &chip.wave.gate, &chip.noise.gate};
  for (int i = 0; i < 4; ++i) gates[i]->lengthEnable = (Reg16(controls[i]) & kLengthEnable) != 0;

  const uint32_t envelopes[2] = {kRegTone1Envelope, kRegTone2Envelope};
  for (int i = 0; i < 2; ++i) {
    uint16_t& control = Reg16(controls[i]);
    if (!(control & kRestart)) continue;
    SquareChannelState& square = chip.square[i];
    LatchEnvelope(square.gate, square.envelope, Reg16(envelopes[i]));
    control &= ~kRestart;
    if (i != 0) continue;
    chip.sweep.shadowFrequency = control & kFrequencyMask;
    chip.sweep.countdown = SweepTime();
    // The overflow test runs at once, before the first sweep step: 1536 with shift 1 would reach
    // 2304, so the channel is silent from the start.
    if (SweepShift() != 0 && NextSweepFrequency(chip.sweep.shadowFrequency) >= kFrequencyLimit) {
      square.gate.active = 0;
    }
  }

  if (!(Reg8(kRegWaveEnable) & 0x80)) chip.wave.gate.active = 0;
  uint16_t& waveControl = Reg16(kRegWaveControl);
  if (waveControl & kRestart) {
    waveControl &= ~kRestart;
    chip.wave.gate.active = (Reg8(kRegWaveEnable) & 0x80) != 0;
    chip.wave.gate.lengthCounter = 256 - (Reg16(kRegWaveVolume) & 0xFF);
    chip.wave.phase = 0.0;
  }

  uint16_t& noiseControl = Reg16(kRegNoiseControl);
  if (noiseControl & kRestart) {
    noiseControl &= ~kRestart;
    LatchEnvelope(chip.noise.gate, chip.noise.envelope, Reg16(kRegNoiseEnvelope));
    // All ones, since a register of zero would feed back zero for good and the noise would never
    // change.
    chip.noise.shiftRegister = 0x7FFF;
  }
}

// Fetches this frame's direct-sound samples into the scratch arrays and
// returns their count.
int FetchDirectSound() {
  SoundChipState& chip = Chip();
  DirectSoundState& direct = chip.direct;
  const uint16_t mixing = Reg16(kRegDirectMixing);
  const float scaleA = (mixing & 0x04) ? 2.0f : 1.0f;
  const float scaleB = (mixing & 0x08) ? 2.0f : 1.0f;

  int count = 0;
  const uint16_t reload = Reg16(kRegTimer0Reload);
  // Kept: the timer's prescaler is not consulted; the game runs it at 1.
  if ((Reg8(kRegTimer0Control) & 0x80) && reload != 0) {
    // A reload of 64282 overflows after 1,254 cycles, which gives 224 samples for 280,896 cycles.
    // A fractional rest is carried to the next frame so that the pitch does not drift.
    const double samples = static_cast<double>(kCyclesPerFrame) / (65536 - reload) + direct.timerFraction;
    const double whole = std::floor(samples);
    direct.timerFraction = samples - whole;
    count = static_cast<int>(std::min(whole, static_cast<double>(kMaxDirectSamples)));
  }

  gDirectLeft[0] = chip.output.lastDirectLeft;
  gDirectRight[0] = chip.output.lastDirectRight;
  const bool dmaRunning = (Reg16(kRegDma1Control + 2) & 0x8000) && (Reg16(kRegDma2Control + 2) & 0x8000);
  for (int i = 1; i <= count; ++i) {
    if (direct.readPosition >= kDirectSoundChunkBytes) {
      const int8_t* a = nullptr;
      const int8_t* b = nullptr;
      if (dmaRunning && gChunkSource && gChunkSource(&a, &b)) {
        std::memcpy(direct.chunkA, a, kDirectSoundChunkBytes);
        std::memcpy(direct.chunkB, b, kDirectSoundChunkBytes);
      } else {
        // Silence takes a full chunk too, so the source is asked again after it has been played
        // through.
        std::memset(direct.chunkA, 0, kDirectSoundChunkBytes);
        std::memset(direct.chunkB, 0, kDirectSoundChunkBytes);
      }
      direct.readPosition = 0;
    }
    const float a = direct.chunkA[direct.readPosition] * scaleA;
    const float b = direct.chunkB[direct.readPosition] * scaleB;
    ++direct.readPosition;
    // Buffer A plays on the right and B on the left with the game's settings.
    gDirectLeft[i] = ((mixing & 0x0200) ? a : 0.0f) + ((mixing & 0x2000) ? b : 0.0f);
    gDirectRight[i] = ((mixing & 0x0100) ? a : 0.0f) + ((mixing & 0x1000) ? b : 0.0f);
  }
  chip.output.lastDirectLeft = gDirectLeft[count];
  chip.output.lastDirectRight = gDirectRight[count];
  return count;
}

// Periods per output sample: frequency 1750 gives 131072 / 298, about 440 Hz, or 0.0092. The
// 11-bit mask on the callers' values keeps the divisor at 1 or more.
double SquareIncrement(int frequency) { return 131072.0 / (kFrequencyLimit - frequency) / kAudioSampleRate; }

double WaveIncrement(int frequency) {
  // A period has 32 samples, so the same setting sounds an octave below a square: 1750 gives about
  // 220 Hz.
  return 2097152.0 / (kFrequencyLimit - frequency) / kAudioSampleRate / 32.0;
}

double NoiseIncrement(uint16_t control) {
  const int ratio = control & 7;
  const int shift = (control >> 4) & 0xF;
  // Ratio 0 counts as one half. With shift 0 the clock is then 524,288 Hz, almost 11 shifts per
  // output sample, which is why NoiseOutput loops.
  const double clock = ratio == 0 ? 1048576.0 : 524288.0 / ratio;
  return clock / std::ldexp(1.0, shift + 1) / kAudioSampleRate;
}

void StepLength(ToneChannelGate& gate) {
  if (!gate.lengthEnable || gate.lengthCounter <= 0) return;
  if (--gate.lengthCounter == 0) gate.active = 0;
}

void StepEnvelope(ToneEnvelope& envelope) {
  if (envelope.stepTime == 0) return;
  // With step time 3 the countdown goes 3, 2, 1, so the volume moves on the third call.
  if (envelope.countdown > 1) {
    --envelope.countdown;
    return;
  }
  envelope.countdown = envelope.stepTime;
  if (envelope.up) {
    envelope.volume = std::min(envelope.volume + 1, 15);
  } else {
    envelope.volume = std::max(envelope.volume - 1, 0);
  }
}

// Returns true when square 1's frequency changed.
bool StepSweep() {
  SoundChipState& chip = Chip();
  const int sweepTime = SweepTime();
  if (sweepTime == 0) return false;
  if (chip.sweep.countdown > 1) {
    --chip.sweep.countdown;
    return false;
  }
  chip.sweep.countdown = sweepTime;
  // Kept: with shift 0 the overflow test still adds the unshifted frequency.
  const int next = NextSweepFrequency(chip.sweep.shadowFrequency);
  if (next >= kFrequencyLimit) {
    chip.square[0].gate.active = 0;
    return false;
  }
  if (SweepShift() == 0) return false;
  chip.sweep.shadowFrequency = next;
  uint16_t& control = Reg16(kRegTone1Control);
  // The new frequency goes back into the register, upper bits kept, because MixSoundChipFrame
  // computes the increment from there.
  control = static_cast<uint16_t>((control & ~kFrequencyMask) | next);
  return true;
}

// One step of the 512 Hz frame sequencer; returns true when the sweep
// changed square 1's frequency.
bool RunSequencerStep() {
  SoundChipState& chip = Chip();
  // Eight steps make a round: length counters on the even ones (256 Hz), the sweep on 2 and 6 (128
  // Hz), envelopes on 7 (64 Hz).
  const int step = chip.sequencer.step;
  chip.sequencer.step = (step + 1) & 7;
  bool swept = false;
  if (step % 2 == 0) {
    StepLength(chip.square[0].gate);
    StepLength(chip.square[1].gate);
    StepLength(chip.wave.gate);
    StepLength(chip.noise.gate);
  }
  if (step == 2 || step == 6) swept = StepSweep();
  if (step == 7) {
    StepEnvelope(chip.square[0].envelope);
    StepEnvelope(chip.square[1].envelope);
    StepEnvelope(chip.noise.envelope);
  }
  return swept;
}

int SquareOutput(SquareChannelState& square, double increment, double duty) {
  // The phase runs on while the channel is silent; an active one swings between plus and minus its
  // volume, at most 15.
  square.dutyPhase += increment;
  square.dutyPhase -= std::floor(square.dutyPhase);
  if (!square.gate.active) return 0;
  return square.dutyPhase < duty ? square.envelope.volume : -square.envelope.volume;
}

float WaveOutput(WaveChannelState& wave, double increment, float volume) {
  wave.phase += increment;
  wave.phase -= std::floor(wave.phase);
  if (!wave.gate.active) return 0.0f;
  // Two samples share a byte, high half first: index 5 is the low half of byte 2. A value of 0 to
  // 15 becomes -15 to 15 in steps of 2, centred on zero.
  const int index = static_cast<int>(wave.phase * 32.0);
  const uint8_t pair = Reg8(kRegWaveSamples + index / 2);
  const int nibble = (index % 2 == 0) ? pair >> 4 : pair & 0xF;
  return static_cast<float>(2 * nibble - 15) * volume;
}

int NoiseOutput(NoiseChannelState& noise, double increment, bool sevenBit) {
  noise.clockPhase += increment;
  while (noise.clockPhase >= 1.0) {
    noise.clockPhase -= 1.0;
    uint16_t lfsr = noise.shiftRegister;
    // The two lowest bits are combined and enter at bit 14 after the shift: 0x7FFF has two ones
    // there, so 0 enters and 0x3FFF results. The seven-bit mode also writes the new bit to bit 6,
    // which makes the pattern much shorter.
    const uint16_t x = (lfsr ^ (lfsr >> 1)) & 1;
    lfsr = static_cast<uint16_t>((lfsr >> 1) | (x << 14));
    if (sevenBit) lfsr = static_cast<uint16_t>((lfsr & ~0x40) | (x << 6));
    noise.shiftRegister = lfsr;
  }
  if (!noise.gate.active) return 0;
  return (noise.shiftRegister & 1) ? -noise.envelope.volume : noise.envelope.volume;
}

float WaveVolumeFactor() {
  const uint16_t reg = Reg16(kRegWaveVolume);
  if (reg & 0x8000) return 0.75f;
  return kWaveVolumeFactors[(reg >> 13) & 3];
}

int16_t ToOutputSample(float sum, float& previousInput, float& previousOutput) {
  sum = std::clamp(sum, -256.0f, 255.5f);
  // A constant input fades away: a step from 0 to 100 gives 100, then 99.95, and so on towards 0.
  // The result is clamped again because it can exceed the range of the sum.
  const float y = sum - previousInput + kDcBlockerPole * previousOutput;
  previousInput = sum;
  previousOutput = y;
  return static_cast<int16_t>(std::clamp(y * kOutputGain, -32768.0f, 32767.0f));
}

}  // namespace

void SetDirectSoundChunkSource(DirectSoundChunkSource source) { gChunkSource = source; }

void ResetSoundChipState() {
  SoundChipState& chip = Chip();
  std::memset(&chip, 0, sizeof chip);
  // Marks the chunk as used up, so the first sample fetched asks the source for a new one.
  chip.direct.readPosition = kDirectSoundChunkBytes;
  chip.noise.shiftRegister = 0x7FFF;
}

void MixSoundChipFrame() {
  SoundChipState& chip = Chip();
  LatchRestarts();
  const int directCount = FetchDirectSound();

  // Carries the fraction: starting from 0, the first frame has 803 samples and the second, at
  // 804.3, has 804.
  const double samples = kSamplesPerFrame + chip.output.sampleFraction;
  const double wholeSamples = std::floor(samples);
  chip.output.sampleFraction = samples - wholeSamples;
  const int count = std::min(static_cast<int>(wholeSamples), kMaxOutputSamples);

  const uint16_t toneMixing = Reg16(kRegToneMixing);
  // Four channels at 15 with both volume settings at their highest add up to 4 x 15 x 0.5 x 8 =
  // 240, inside the clamp of ToOutputSample.
  const float toneVolume = kToneVolumeFactors[Reg16(kRegDirectMixing) & 3] * 0.5f;
  const float rightFactor = toneVolume * static_cast<float>((toneMixing & 7) + 1);
  const float leftFactor = toneVolume * static_cast<float>(((toneMixing >> 4) & 7) + 1);
  const bool masterOn = (Reg8(kRegSoundEnable) & 0x80) != 0;

  double square1Increment = SquareIncrement(Reg16(kRegTone1Control) & kFrequencyMask);
  const double square2Increment = SquareIncrement(Reg16(kRegTone2Control) & kFrequencyMask);
  const double waveIncrement = WaveIncrement(Reg16(kRegWaveControl) & kFrequencyMask);
  const uint16_t noiseControl = Reg16(kRegNoiseControl);
  const double noiseIncrement = NoiseIncrement(noiseControl);
  const bool sevenBitNoise = (noiseControl & 0x08) != 0;
  const double duty1 = kDutyLevels[(Reg16(kRegTone1Envelope) >> 6) & 3];
  const double duty2 = kDutyLevels[(Reg16(kRegTone2Envelope) >> 6) & 3];
  const float waveVolume = WaveVolumeFactor();

  for (int k = 0; k < count; ++k) {
    chip.sequencer.phase += kSequencerStep;
    if (chip.sequencer.phase >= 1.0) {
      chip.sequencer.phase -= 1.0;
      if (RunSequencerStep()) square1Increment = SquareIncrement(Reg16(kRegTone1Control) & kFrequencyMask);
    }

    const float channels[4] = {
        static_cast<float>(SquareOutput(chip.square[0], square1Increment, duty1)),
        static_cast<float>(SquareOutput(chip.square[1], square2Increment, duty2)),
        WaveOutput(chip.wave, waveIncrement, waveVolume),
        static_cast<float>(NoiseOutput(chip.noise, noiseIncrement, sevenBitNoise)),
    };
    float left = 0.0f;
    float right = 0.0f;
    for (int c = 0; c < 4; ++c) {
      if (toneMixing & (0x0100 << c)) right += channels[c];
      if (toneMixing & (0x1000 << c)) left += channels[c];
    }
    left *= leftFactor;
    right *= rightFactor;

    if (directCount > 0) {
      // Stretches the direct samples over the output: with 224 of them and 804 outputs, k = 100
      // falls at 27.86, between elements 27 and 28. The cap on j keeps j + 1 inside the filled
      // part.
      const float position =
          static_cast<float>(k) * static_cast<float>(directCount) / static_cast<float>(count);
      const int j = std::min(static_cast<int>(position), directCount - 1);
      const float t = position - static_cast<float>(j);
      left += gDirectLeft[j] + t * (gDirectLeft[j + 1] - gDirectLeft[j]);
      right += gDirectRight[j] + t * (gDirectRight[j + 1] - gDirectRight[j]);
    }
    // Muted last, so channels, sequencer and chunks keep their time and the filter settles
    // gradually to zero.
    if (!masterOn) left = right = 0.0f;

    gOutput[2 * k] = ToOutputSample(left, chip.output.dcInputLeft, chip.output.dcOutputLeft);
    gOutput[2 * k + 1] = ToOutputSample(right, chip.output.dcInputRight, chip.output.dcOutputRight);
  }
  QueueAudioSamples(gOutput, count);
}
