/*
 * Plays notes on the four tone channels by stepping a software envelope for each and writing the
 * result to the sound registers. Once SoundInitPsgChannels has hooked the records into the sound
 * area, UpdatePsgChannels takes each active channel through RunToneFrame, which starts, echoes,
 * releases or ticks it according to its status bits. Changes of level and frequency are marked in
 * psgUpdate, and ToneUpdateRegisters writes them at the end of the frame. A step that returns
 * false has stopped the channel, so the rest of its frame is skipped.
 */
#include "engine/sound/tone_channels.h"

#include <algorithm>
#include <cstring>

#include "engine/sound/mixer.h"

MixChannel gToneChannels[kToneChannelCount];

namespace {

struct ToneRegisters {
  uint32_t control;  // channels 1 and 3 only
  uint32_t length;
  uint32_t envelope;
  uint32_t frequencyLow;
  uint32_t frequencyHigh;
};
constexpr ToneRegisters kToneRegisters[kToneChannelCount] = {
    // 1: square with sweep
    {kRegTone1Sweep, kRegTone1Envelope, kRegTone1Envelope + 1, kRegTone1Control, kRegTone1Control + 1},
    // 2: square
    {0, kRegTone2Envelope, kRegTone2Envelope + 1, kRegTone2Control, kRegTone2Control + 1},
    // 3: wave
    {kRegWaveEnable, kRegWaveVolume, kRegWaveVolume + 1, kRegWaveControl, kRegWaveControl + 1},
    // 4: noise
    {0, kRegNoiseEnvelope, kRegNoiseEnvelope + 1, kRegNoiseControl, kRegNoiseControl + 1},
};
constexpr int kWaveChannel = 3;
constexpr int kNoiseChannel = 4;
constexpr size_t kWaveSampleBytes = 16;

// Offsets from 2048 for the twelve semitones of the lowest octave; TonePeriod halves them once for
// each octave above.
constexpr int16_t kTonePeriods[12] = {-2004, -1891, -1785, -1685, -1591, -1501,
                                      -1417, -1337, -1262, -1192, -1125, -1062};
constexpr uint8_t kNoiseFrequencies[60] = {
    215, 214, 213, 212, 199, 198, 197, 196, 183, 182, 181, 180, 167, 166, 165, 164, 151, 150, 149, 148,
    135, 134, 133, 132, 119, 118, 117, 116, 103, 102, 101, 100, 87,  86,  85,  84,  71,  70,  69,  68,
    55,  54,  53,  52,  39,  38,  37,  36,  23,  22,  21,  20,  7,   6,   5,   4,   3,   2,   1,   0,
};
constexpr uint8_t kWaveVolumes[16] = {0, 0, 96, 96, 96, 96, 64, 64, 64, 64, 128, 128, 128, 128, 32, 32};

// As a whole register this is level 0; as the low four bits below a level it is a step time of 0,
// which makes the hardware hold that level.
constexpr uint8_t kEnvelopeRegisterSilent = 8;
constexpr uint8_t kToneRestart = 0x80;
constexpr uint8_t kSustainCounter = 7;
// Fifteen frames count as sixteen envelope steps, which brings about 60 frames a second up to the
// hardware envelope's 64 steps.
constexpr uint8_t kToneFramesPerCycle = 15;

// Phases count down to 0, which is the release and falls to the default case of the envelope tick.
constexpr uint8_t kPhaseAttack = 3;
constexpr uint8_t kPhaseDecay = 2;
constexpr uint8_t kPhaseSustain = 1;

// Period of tone scale entry j, (j / 12) x 16 + j % 12.
int TonePeriod(int entry) { return kTonePeriods[entry % 12] >> (entry / 12); }

void SetPhase(MixChannel& channel, uint8_t phase) {
  channel.status = static_cast<uint8_t>((channel.status & ~kChannelPhase) | phase);
}

// One tone channel through one frame; `envelopeByte` is what its envelope
// register gets at the register update.
struct ToneFrame {
  MixChannel& channel;
  int number;
  const ToneRegisters& registers;
  uint8_t envelopeByte;
};

bool IsWave(const ToneFrame& tone) { return tone.number == kWaveChannel; }

void SetEnvelopeByte(ToneFrame& tone, uint8_t value) {
  if (!IsWave(tone)) tone.envelopeByte = value;
}

bool ToneStop(ToneFrame& tone) {
  PsgChannelOff(tone.number);
  tone.channel.status = 0;
  tone.channel.psgUpdate = 0;
  return false;
}

// The echo level is the goal scaled by echoVolume / 256 and rounded up: goal 15 with echoVolume 64
// gives (960 + 255) >> 8 = 4. Only a product of 0 gives level 0, and then the note ends here.
bool ToneEchoOrStop(ToneFrame& tone) {
  tone.channel.envelope = static_cast<uint8_t>((tone.channel.psgGoal * tone.channel.echoVolume + 255) >> 8);
  if (tone.channel.envelope == 0) return ToneStop(tone);
  tone.channel.status |= kChannelEcho;
  tone.channel.psgUpdate |= kPsgUpdateVolume;
  SetEnvelopeByte(tone, kEnvelopeRegisterSilent);
  return true;
}

bool ToneDecayEnd(ToneFrame& tone) {
  if (tone.channel.sustain == 0) {
    SetPhase(tone.channel, 0);
    return ToneEchoOrStop(tone);
  }
  SetPhase(tone.channel, kPhaseSustain);
  tone.channel.psgUpdate |= kPsgUpdateVolume;
  SetEnvelopeByte(tone, kEnvelopeRegisterSilent);
  tone.channel.envelope = tone.channel.psgSustainGoal;
  tone.channel.psgCounter = kSustainCounter;
  return true;
}

bool ToneAttackEnd(ToneFrame& tone) {
  SetPhase(tone.channel, kPhaseDecay);
  tone.channel.psgCounter = tone.channel.decay;
  if (tone.channel.decay == 0) return ToneDecayEnd(tone);
  tone.channel.psgUpdate |= kPsgUpdateVolume;
  tone.channel.envelope = tone.channel.psgGoal;
  SetEnvelopeByte(tone, tone.channel.decay);
  return true;
}

// Runs when psgCounter is 0 and reloads it with the frames until the next step. The goals are
// worked out again first, so a volume or pan change during a note reaches the envelope here.
bool ToneEnvelopeTick(ToneFrame& tone) {
  // The other channels' hardware ramps the level by itself, but the wave channel takes a new level
  // only when it is written.
  if (IsWave(tone)) tone.channel.psgUpdate |= kPsgUpdateVolume;
  PsgPanAndGoal(&tone.channel);
  switch (tone.channel.status & kChannelPhase) {
    case kPhaseAttack:
      if (++tone.channel.envelope >= tone.channel.psgGoal) return ToneAttackEnd(tone);
      tone.channel.psgCounter = tone.channel.attack;
      return true;
    case kPhaseDecay:
      --tone.channel.envelope;
      // Signed, so that a level of 0 that has just wrapped to 255 reads as -1 and still ends the
      // decay.
      if (static_cast<int8_t>(tone.channel.envelope) <= static_cast<int8_t>(tone.channel.psgSustainGoal)) {
        return ToneDecayEnd(tone);
      }
      tone.channel.psgCounter = tone.channel.decay;
      return true;
    case kPhaseSustain:
      tone.channel.envelope = tone.channel.psgSustainGoal;
      tone.channel.psgCounter = kSustainCounter;
      return true;
    default:
      if (static_cast<int8_t>(--tone.channel.envelope) <= 0) return ToneEchoOrStop(tone);
      tone.channel.psgCounter = tone.channel.release;
      return true;
  }
}

bool ToneStart(ToneFrame& tone) {
  if (tone.channel.status & kChannelRelease) return ToneStop(tone);
  // A plain assignment, which also clears the start flag; otherwise the note would start afresh
  // each frame.
  tone.channel.status = kPhaseAttack;
  tone.channel.psgUpdate = kPsgUpdateVolume | kPsgUpdateFrequency;
  PsgPanAndGoal(&tone.channel);
  switch (tone.number) {
    case kWaveChannel:
      // Samples are copied only when the address changes, so new data at an address already loaded
      // would go unnoticed.
      if (tone.channel.wave != tone.channel.psgLoadedWave) {
        // Loaded with the channel off; a wave below external RAM reads as silence.
        Reg8(tone.registers.control) = 0x40;
        void* samples = ConsoleAddress<void>(kIoBase + kRegWaveSamples);
        if (tone.channel.wave < kSongDataFloor) {
          std::memset(samples, 0, kWaveSampleBytes);
        } else {
          std::memcpy(samples, SoundPointer<const void>(tone.channel.wave), kWaveSampleBytes);
        }
        tone.channel.psgLoadedWave = tone.channel.wave;
        // The CPU reaches the wave bank that is not selected for play, so clearing the bank bit
        // selects the one just filled.
        Reg8(tone.registers.control) = 0;
      }
      Reg8(tone.registers.length) = tone.channel.psgLength;
      tone.channel.psgControl = tone.channel.psgLength ? 0xC0 : 0x80;
      break;
    case kNoiseChannel:
      Reg8(tone.registers.length) = tone.channel.psgLength;
      Reg8(tone.registers.frequencyLow) = static_cast<uint8_t>(tone.channel.wave << 3);
      break;
    default:
      if (tone.number == 1) Reg8(tone.registers.control) = tone.channel.psgSweep;
      Reg8(tone.registers.length) = static_cast<uint8_t>(tone.channel.wave * 64 + tone.channel.psgLength);
      break;
  }
  if (!IsWave(tone)) {
    // Adding 8 sets the rising direction above the step time, so attack 3 gives 11 and the
    // hardware climbs along with the software level.
    tone.envelopeByte = static_cast<uint8_t>(tone.channel.attack + 8);
    tone.channel.psgControl = tone.channel.psgLength ? 0x40 : 0;
  }
  tone.channel.psgCounter = tone.channel.attack;
  if (tone.channel.attack != 0) {
    tone.channel.envelope = 0;
    return true;
  }
  return ToneAttackEnd(tone);
}

// Frequency goes first because the volume part writes psgControl again with the restart bit, and
// that byte holds the frequency's top bits.
void ToneUpdateRegisters(ToneFrame& tone) {
  if (tone.channel.psgUpdate & kPsgUpdateFrequency) {
    uint32_t frequency = tone.channel.frequency;
    if (tone.number < kNoiseChannel && (tone.channel.type & kChannelFixedRate)) {
      // Rounded to what the sound bias resolution can play.
      const uint8_t bias = Reg8(kRegSoundBiasHigh);
      if (bias < 0x40) {
        frequency = (frequency + 2) & 0x7FC;
      } else if (bias < 0x80) {
        frequency = (frequency + 1) & 0x7FE;
      }
    }
    uint8_t& low = Reg8(tone.registers.frequencyLow);
    // Bit 3 of the noise register came from the wave field when the note started, so a pitch
    // change must keep it.
    low = tone.number == kNoiseChannel ? static_cast<uint8_t>((frequency & ~0x08u) | (low & 0x08))
                                       : static_cast<uint8_t>(frequency);
    tone.channel.psgControl = static_cast<uint8_t>((tone.channel.psgControl & 0xC0) + (frequency >> 8));
    Reg8(tone.registers.frequencyHigh) = tone.channel.psgControl;
  }
  if (tone.channel.psgUpdate & kPsgUpdateVolume) {
    uint8_t& routing = Reg8(kRegToneRouting);
    routing = static_cast<uint8_t>((routing & ~tone.channel.psgRoutingMask) | tone.channel.psgRouting);
    if (IsWave(tone)) {
      // The level can pass 15 (a goal is not always limited): the table has 16 rows.
      Reg8(tone.registers.envelope) = kWaveVolumes[std::min<int>(tone.channel.envelope, 15)];
      if (tone.channel.psgControl & kToneRestart) {
        Reg8(tone.registers.control) = 0x80;
        Reg8(tone.registers.frequencyHigh) = tone.channel.psgControl;
        // Dropped after use so that later level changes do not restart the waveform.
        tone.channel.psgControl &= static_cast<uint8_t>(~kToneRestart);
      }
    } else {
      // Kept: a level above 15 spills into the envelope byte's other bits.
      Reg8(tone.registers.envelope) =
          static_cast<uint8_t>(tone.channel.envelope * 16 | (tone.envelopeByte & 15));
      // The hardware takes a new starting level only on a restart, so each volume update has to
      // trigger the channel.
      Reg8(tone.registers.frequencyHigh) = tone.channel.psgControl | kToneRestart;
      if (tone.number == 1 && !(Reg8(tone.registers.control) & 0x08)) {
        Reg8(tone.registers.frequencyHigh) = tone.channel.psgControl | kToneRestart;
      }
    }
  }
  tone.channel.psgUpdate = 0;
}

// Start ranks first, then echo, then a fresh release. A release is fresh while the phase is not 0;
// setting the phase to 0 makes later frames fall through to the counter test.
void RunToneFrame(ToneFrame& tone, uint8_t toneFrameCounter) {
  const uint8_t status = tone.channel.status;
  if (status & kChannelStart) {
    if (!ToneStart(tone)) return;
  } else if (status & kChannelEcho) {
    // An echoLength of 3 sounds for two more frames and stops on the third; 0 stops at once, as 1
    // does.
    if (tone.channel.echoLength-- <= 1) {
      ToneStop(tone);
      return;
    }
    ToneUpdateRegisters(tone);
    return;
  } else if ((status & kChannelRelease) && (status & kChannelPhase)) {
    SetPhase(tone.channel, 0);
    tone.channel.psgCounter = tone.channel.release;
    if (tone.channel.release == 0) {
      if (!ToneEchoOrStop(tone)) return;
    } else {
      tone.channel.psgUpdate |= kPsgUpdateVolume;
      SetEnvelopeByte(tone, tone.channel.release);
    }
  } else if (tone.channel.psgCounter == 0) {
    if (!ToneEnvelopeTick(tone)) return;
  }
  // A counter reloaded with 3 drops to 2 in the same frame, so the next tick comes three frames
  // later unless the extra count below shortens it.
  --tone.channel.psgCounter;
  // Once in 15 frames the counter runs twice, so envelopes keep their pace.
  if (toneFrameCounter == 0) {
    if (tone.channel.psgCounter == 0) {
      if (!ToneEnvelopeTick(tone)) return;
    } else {
      --tone.channel.psgCounter;
    }
  }
  ToneUpdateRegisters(tone);
}

}  // namespace

void SoundInitPsgChannels(MixChannel* records) {
  // The master switch goes on first, since the hardware ignores writes to the tone registers while
  // it is off.
  Reg8(kRegSoundEnable) = 0x8F;
  Reg16(kRegToneMixing) = 0;
  for (int number : {1, 2, kNoiseChannel}) {
    Reg8(kToneRegisters[number - 1].envelope) = kEnvelopeRegisterSilent;
    Reg8(kToneRegisters[number - 1].frequencyHigh) = kToneRestart;
  }
  Reg8(kToneRegisters[kWaveChannel - 1].control) = 0;
  Reg8(kRegToneMixing) = 0x77;
  for (int i = 0; i < kToneChannelCount; ++i) {
    ClearMixChannel(&records[i]);
    records[i].type = static_cast<uint8_t>(i + 1);
    records[i].psgRoutingMask = static_cast<uint8_t>(0x11 << i);
  }
  SoundArea* area = CurrentSoundArea();
  if (!area) return;
  area->psgChannels = SoundAddress(records);
  area->psgUpdate = SoundAddress(&UpdatePsgChannels);
  area->psgOff = SoundAddress(&PsgChannelOff);
  area->psgFrequency = SoundAddress(&PsgKeyToFrequency);
  area->maxLines = 0;
}

void UpdatePsgChannels() {
  SoundArea* area = CurrentSoundArea();
  if (!area) return;
  area->toneFrameCounter = area->toneFrameCounter == 0 ? kToneFramesPerCycle - 1 : area->toneFrameCounter - 1;
  if (area->psgChannels == 0) return;
  MixChannel* channels = SoundPointer<MixChannel>(area->psgChannels);
  for (int number = 1; number <= kToneChannelCount; ++number) {
    MixChannel& channel = channels[number - 1];
    if (!(channel.status & kChannelActive)) continue;
    ToneFrame frame{channel, number, kToneRegisters[number - 1], Reg8(kToneRegisters[number - 1].envelope)};
    RunToneFrame(frame, area->toneFrameCounter);
  }
}

void PsgChannelOff(int toneChannel) {
  if (toneChannel < 1 || toneChannel > kToneChannelCount) return;
  const ToneRegisters& registers = kToneRegisters[toneChannel - 1];
  if (toneChannel == kWaveChannel) {
    Reg8(registers.control) = 0;
    return;
  }
  Reg8(registers.envelope) = kEnvelopeRegisterSilent;
  Reg8(registers.frequencyHigh) = kToneRestart;
}

// Interpolates between a semitone and the next by fine / 256. Key 60 with fine 128 takes entries
// 24 and 25, -501 and -473, and gives 2048 - 501 + 14 = 1561. Tone keys below 36 give the lowest
// note, 44, and noise ignores fine.
uint32_t PsgKeyToFrequency(int toneChannel, int key, int fine) {
  if (toneChannel == kNoiseChannel) return kNoiseFrequencies[key < 21 ? 0 : std::min(key - 21, 59)];
  int entry;
  if (key < 36) {
    entry = 0;
    fine = 0;
  } else if (key <= 166) {
    entry = key - 36;
  } else {
    entry = 130;
    fine = 255;
  }
  const int low = TonePeriod(entry);
  const int high = TonePeriod(entry + 1);
  return static_cast<uint32_t>(2048 + low + ((high - low) * fine >> 8));
}

// A side at least twice as loud as the other gets the sound alone; otherwise both do. Right 100
// and left 40 route right with goal 140 >> 4 = 8, and two zeros also route right, with goal 0.
void PsgPanAndGoal(MixChannel* channel) {
  const int a = channel->volumeA;  // right
  const int b = channel->volumeB;  // left
  const int sum = a + b;
  uint8_t routing;
  int goal;
  if (a < b && a <= b >> 1) {
    routing = 0xF0;
    goal = std::min(15, sum >> 4);
  } else if (a >= b && b <= a >> 1) {
    routing = 0x0F;
    goal = std::min(15, sum >> 4);
  } else {
    // Kept: with both sides the goal is not limited to 15.
    routing = 0xFF;
    goal = sum >> 4;
  }
  channel->psgGoal = static_cast<uint8_t>(goal);
  channel->psgSustainGoal = static_cast<uint8_t>((goal * channel->sustain + 15) >> 4);
  channel->psgRouting = routing & channel->psgRoutingMask;
}
