/*
 * Mixes the sample channels once per frame into two 8-bit buffers, split into one segment per
 * frame, which the port's synthesis reads in 16-byte chunks. SoundAreaInit must come first: it
 * fills the shared SoundArea and makes it the current one. MixSoundFrame then runs the player
 * hook, prepares a segment and adds each active channel after its envelope step. The area's ident
 * serves as a lock: idle allows mixing and mode changes, busy marks work in progress, and an added
 * blocked value marks stopped DMA. RestartSoundDmaOnVBlank keeps the reader and the mixer on the
 * same segment count.
 */
#include "engine/sound/mixer.h"

#include <algorithm>
#include <cstring>

#include "engine/sound/sequencer.h"
#include "port/audio/sound_chip.h"
#include "port/core/log.h"

// The area stores only an address of the command table in here, so it has to outlive the area.
SoundDriverTables gSoundDriverTables;

namespace {

// Where the port's synthesis reads next; it stands in for the console's
// sound DMA, so the vertical-blank restart and rate changes reset it.
uint32_t gChunkCursor;

constexpr uint32_t kChunkSize = 16;
// The chunk at this offset ends at byte 1584.
constexpr uint32_t kLastChunkOffset = 1568;
// Indexed by frequency index - 1, as index 0 has no rate.
constexpr uint16_t kSamplesPerFrameOfRate[12] = {96, 132, 176, 224, 264, 304, 352, 448, 528, 608, 672, 704};
constexpr uint32_t kSetUpFrequencyMode = 0x40000;  // index 4: 224 samples per frame

constexpr uint32_t kDmaRepeatBit = 1u << 25;
constexpr uint32_t kDmaStopWord = 0x84400004;
constexpr uint16_t kDmaStopped = 0x0400;
constexpr uint16_t kDmaRunning = 0xB600;
constexpr uint16_t kTimerRunning = 0x0080;
// One whole sample in the 23-bit fraction used for resampling.
constexpr uint32_t kFractionOne = 1u << 23;
// Clears bits 23 to 29, the whole samples already stepped over, and keeps the fraction below them.
constexpr uint32_t kFractionKeep = 0xC07FFFFF;

// These fill the tone-generator entries of the area, so MixSoundFrame can call psgUpdate without
// testing for null.
void EmptyPsgUpdate() {}
void EmptyPsgOff(int) {}
uint32_t EmptyPsgFrequency(int, int, int) { return 0; }

void StopSoundDma() {
  for (uint32_t control : {kRegDma1Control, kRegDma2Control}) {
    if (Reg32(control) & kDmaRepeatBit) Reg32(control) = kDmaStopWord;
  }
  Reg16(kRegDma1Control + 2) = kDmaStopped;
  Reg16(kRegDma2Control + 2) = kDmaStopped;
}

void StartSoundDma() {
  Reg16(kRegDma1Control + 2) = kDmaRunning;
  Reg16(kRegDma2Control + 2) = kDmaRunning;
}

void ClearMixBuffers(SoundArea* area) {
  // One call clears both buffers, which relies on B following A directly in SoundArea.
  std::memset(area->mixBufferA, 0, sizeof area->mixBufferA + sizeof area->mixBufferB);
}

// Sets the rate of frequency index (mode bits 16..19) and restarts timer 0;
// with `restartDma` the sound DMA restarts from the head of the buffers.
void ApplySoundFrequency(SoundArea* area, uint32_t mode, bool restartDma) {
  // Kept within the table: an index of 0 or above 12 has no rate.
  const int index = std::clamp<int>((mode >> 16) & 0xF, 1, 12);
  const uint32_t samplesPerFrame = kSamplesPerFrameOfRate[index - 1];
  area->frequencyIndex = static_cast<uint8_t>(index);
  area->samplesPerFrame = samplesPerFrame;
  // Rounded down, so the buffer holds whole segments and any rest at its end is not mixed into.
  area->framesPerBuffer = static_cast<uint8_t>(kMixBufferSize / samplesPerFrame);
  // Samples per second, at 59.7275 frames a second, rounded: 224 samples per frame give 13379.
  area->sampleRate = (samplesPerFrame * 597275 + 5000) / 10000;
  // About 2^23 / sampleRate, the step for one hertz in 23-bit fractions. At 13379 Hz it is 627,
  // and 13379 * 627 is 8388633, very nearly one whole sample.
  area->stepScale = (16777216 / area->sampleRate + 1) / 2;
  // The timer stands still while its reload value changes and is started again at the end.
  Reg16(kRegTimer0Control) = 0;
  Reg16(kRegTimer0Reload) = static_cast<uint16_t>(-(kCyclesPerFrame / samplesPerFrame));
  if (restartDma) {
    StartSoundDma();
    area->frameCountdown = 0;
    // Takes off the blocked value the caller added, so restartDma is right only while the area is
    // blocked.
    area->ident -= kSoundIdentBlocked;
    gChunkCursor = 0;
  }
  Reg16(kRegTimer0Control) = kTimerRunning;
}

int LineForDeadline() {
  int line = Reg16(kRegLineCounter);
  if (line < kVisibleLines) line += kLinesPerFrame;
  return line;
}

// Returns false so that RunEnvelope can end a channel and report it in one statement.
bool EndChannel(MixChannel& channel) {
  channel.status = 0;
  return false;
}

// One frame of a sample channel's envelope; false when it ends the channel.
bool RunEnvelope(MixChannel& channel) {
  uint8_t status = channel.status;
  int level = channel.envelope;
  if (status & kChannelStart) {
    // A note released before its first frame ends without sounding.
    if (status & kChannelRelease) return EndChannel(channel);
    const WaveHeader* wave = SoundPointer<const WaveHeader>(channel.wave);
    // Replaces the start flag with phase 3, the attack. Control goes on to the switch below, so
    // the first frame already gets one attack step.
    status = 3;
    channel.current = channel.wave + sizeof(WaveHeader);
    channel.count = static_cast<int32_t>(wave->size);
    channel.fraction = 0;
    if (wave->loopFlag >= kWaveLoops) status = kChannelLoop | 3;
    level = 0;
  } else if (status & kChannelEcho) {
    // The frame that enters the echo counts too: a length of 3 sounds for three frames at echo
    // volume and ends on the next.
    if (channel.echoLength-- <= 1) return EndChannel(channel);
    return true;
  } else if (status & kChannelRelease) {
    // Release is a factor in 256ths: level 200 with release 128 falls to 100. At or below
    // echoVolume the level is held there as an echo, or the channel ends if that is 0.
    level = level * channel.release >> 8;
    if (level <= channel.echoVolume) {
      if (channel.echoVolume == 0) return EndChannel(channel);
      status |= kChannelEcho;
      level = channel.echoVolume;
    }
    channel.status = status;
    channel.envelope = static_cast<uint8_t>(level);
    return true;
  }
  // The phase counts down: 3 is attack, 2 is decay, and below that the level is held until a
  // release.
  switch (status & kChannelPhase) {
    case 3:
      level += channel.attack;
      if (level >= 255) {
        level = 255;
        --status;
      }
      break;
    case 2:
      level = level * channel.decay >> 8;
      if (level <= channel.sustain) {
        // With a sustain of 0 there is no level to hold, so the note passes directly to its echo
        // or ends.
        if (channel.sustain != 0) {
          level = channel.sustain;
          --status;
        } else if (channel.echoVolume == 0) {
          return EndChannel(channel);
        } else {
          status |= kChannelEcho;
          level = channel.echoVolume;
        }
      }
      break;
    default: break;
  }
  channel.status = status;
  channel.envelope = static_cast<uint8_t>(level);
  return true;
}

inline void AddSample(int8_t& a, int8_t& b, int value, int volumeA, int volumeB) {
  // Kept: 8-bit sums wrap, as on the console; there is no clipping.
  a = static_cast<int8_t>(a + ((value * volumeA) >> 8));
  b = static_cast<int8_t>(b + ((value * volumeB) >> 8));
}

// Mixes one channel over the segment; ends it when a one-shot wave runs out.
void MixChannelSamples(const SoundArea* area, MixChannel& channel, int8_t* a, int8_t* b) {
  const int samplesPerFrame = static_cast<int>(area->samplesPerFrame);
  const WaveHeader* wave = SoundPointer<const WaveHeader>(channel.wave);
  const int8_t* loopStart = nullptr;
  int32_t loopLength = 0;
  if (channel.status & kChannelLoop) {
    loopStart = reinterpret_cast<const int8_t*>(wave + 1) + wave->loopStart;
    loopLength = static_cast<int32_t>(wave->size - wave->loopStart);
    // A loop of no samples would never advance: the channel ends instead.
    if (loopLength <= 0) loopStart = nullptr;
  }
  const int volumeA = channel.envVolumeA;
  const int volumeB = channel.envVolumeB;
  const int8_t* current = SoundPointer<const int8_t>(channel.current);
  int32_t count = channel.count;

  // Fixed rate takes one wave sample per output sample, without interpolation, and leaves fraction
  // alone.
  if (channel.type & kChannelFixedRate) {
    if (loopStart) {
      for (int i = 0; i < samplesPerFrame; ++i) {
        AddSample(a[i], b[i], *current++, volumeA, volumeB);
        if (--count <= 0) {
          count = loopLength;
          current = loopStart;
        }
      }
    } else {
      const int mixed = std::min<int32_t>(count, samplesPerFrame);
      for (int i = 0; i < mixed; ++i) AddSample(a[i], b[i], current[i], volumeA, volumeB);
      // Equality ends the channel too, because no sample would be left for the next frame.
      if (count <= samplesPerFrame) {
        channel.status = 0;
        return;
      }
      current += samplesPerFrame;
      count -= samplesPerFrame;
    }
    channel.current = SoundAddress(current);
    channel.count = count;
    return;
  }

  // Wave samples to advance per output sample, in units of 1 / 2^23.
  const uint32_t step = channel.frequency * area->stepScale;
  uint32_t fraction = channel.fraction;
  int sample = current[0];
  // Interpolation reads one sample beyond the current one, so wave data must have a readable
  // sample after its last.
  int delta = current[1] - sample;
  for (int i = 0; i < samplesPerFrame; ++i) {
    // Moves from sample towards the next by the fraction: halfway (4194304) with a delta of 20
    // adds 10. The product is taken unsigned and read back as signed, so negative deltas work.
    const int value = sample + (static_cast<int32_t>(fraction * static_cast<uint32_t>(delta)) >> 23);
    AddSample(a[i], b[i], value, volumeA, volumeB);
    fraction += step;
    if (fraction < kFractionOne) continue;
    // Can be more than 1 when the wave plays faster than the output rate; the samples between are
    // skipped.
    const int32_t advance = static_cast<int32_t>(fraction >> 23);
    count -= advance;
    if (count > 0) {
      current += advance;
    } else if (loopStart) {
      while (count <= 0) count += loopLength;
      // Keeps the overshoot so the pitch stays even across the loop. With a loop of 100, count 2
      // and an advance of 5, count goes to -3, then 97, and playing resumes 3 samples into the
      // loop.
      current = loopStart + loopLength - count;
    } else {
      channel.status = 0;
      return;
    }
    sample = current[0];
    delta = current[1] - sample;
    fraction &= kFractionKeep;
  }
  // Position and fraction are saved so the next frame goes on exactly where this one stopped.
  channel.fraction = fraction;
  channel.count = count;
  channel.current = SoundAddress(current);
}

// The segment of both buffers mixed now: the one the synthesis reads next.
void PrepareSegment(const SoundArea* area, int8_t* a, int8_t* b, const int8_t* nextA, const int8_t* nextB) {
  const int samplesPerFrame = static_cast<int>(area->samplesPerFrame);
  if (area->reverb == 0) {
    const size_t bytes = std::max(16, samplesPerFrame & ~3);
    std::memset(a, 0, bytes);
    std::memset(b, 0, bytes);
    return;
  }
  // The echo of this segment and the next (both from the previous pass
  // through the buffers), summed into both channels.
  const int reverb = area->reverb;
  for (int i = 0; i < samplesPerFrame; ++i) {
    const int32_t v = (a[i] + b[i] + nextA[i] + nextB[i]) * reverb;
    // Four samples are averaged and scaled by reverb / 128: four of 40 with reverb 64 give 20.
    // With reverb up to 127, bit 16 is set just for negative sums; adding 1 there lets a faint
    // negative echo reach 0 instead of staying at -1.
    const int8_t echo = static_cast<int8_t>((v >> 9) + ((v >> 16) & 1));
    a[i] = echo;
    b[i] = echo;
  }
}

}  // namespace

// Sound records hold addresses in 32-bit fields, so a wider one cannot be stored and stops the
// program.
void SoundAddressTooWide(uintptr_t address) {
  LogFatal("sound record address %#lx does not fit in 32 bits", static_cast<unsigned long>(address));
}

bool TakeMixedSoundChunk(const int8_t** a, const int8_t** b) {
  SoundArea* area = CurrentSoundArea();
  if (!area) return false;
  // Starts over at the head if no restart has reset the cursor by the end of the buffers.
  if (gChunkCursor > kLastChunkOffset) gChunkCursor = 0;
  *a = area->mixBufferA + gChunkCursor;
  *b = area->mixBufferB + gChunkCursor;
  gChunkCursor += kChunkSize;
  return true;
}

void ResetSoundBufferCursor() { gChunkCursor = 0; }

void ClearMixChannel(void* record) { std::memset(record, 0, sizeof(MixChannel)); }

// The upper half of the 64-bit product: 0x80000000 times 6 gives 3.
uint32_t MulHigh32(uint32_t a, uint32_t b) { return static_cast<uint32_t>((uint64_t{a} * b) >> 32); }

void SoundAreaInit(SoundArea* area) {
  // Cleared first and set to idle last, so functions that ask for an idle area do nothing during
  // set-up.
  area->ident = 0;
  StopSoundDma();
  Reg8(kRegSoundEnable) = 0x8F;
  // Both direct-sound channels at full volume, A to the right and B to the
  // left, both timed by timer 0, both FIFOs reset.
  Reg16(kRegDirectMixing) = 0xA90E;
  uint8_t& bias = Reg8(kRegSoundBiasHigh);
  bias = static_cast<uint8_t>((bias & 0x3F) | 0x40);
  Reg32(kRegDma1Source) = SoundAddress(area->mixBufferA);
  Reg32(kRegDma1Destination) = kIoBase + kRegFifoA;
  Reg32(kRegDma2Source) = SoundAddress(area->mixBufferB);
  Reg32(kRegDma2Destination) = kIoBase + kRegFifoB;
  // The port's synthesis plays the part of those two DMA channels.
  SetDirectSoundChunkSource(TakeMixedSoundChunk);
  SetSoundDriverRecordPointer(area);
  // Wipes the whole area, so the fields have to be filled after this.
  std::memset(area, 0, sizeof *area);
  area->maxChannels = 8;
  area->masterVolume = 15;
  area->noteOn = SoundAddress(&StartNoteOnChannel);
  area->psgUpdate = SoundAddress(&EmptyPsgUpdate);
  area->psgOff = SoundAddress(&EmptyPsgOff);
  area->psgFrequency = SoundAddress(&EmptyPsgFrequency);
  area->spareRoutine = SoundAddress(&EmptyPsgUpdate);
  InstallTrackCommandTable(&gSoundDriverTables.commandTable);
  area->commandTable = SoundAddress(&gSoundDriverTables.commandTable);
  // No restart here: ident is 0 and carries no blocked value to take off. The DMA is started
  // separately below.
  ApplySoundFrequency(area, kSetUpFrequencyMode, false);
  StartSoundDma();
  area->frameCountdown = 0;
  gChunkCursor = 0;
  Reg16(kRegTimer0Control) = kTimerRunning;
  area->ident = kSoundIdentIdle;
}

void SetSoundFrequency(uint32_t mode) {
  SoundArea* area = CurrentSoundArea();
  if (!area) return;
  // An area that is not idle is taken to be blocked, as SetSoundMode leaves it, and gets its DMA
  // restarted.
  ApplySoundFrequency(area, mode, area->ident != kSoundIdentIdle);
}

void SetSoundMode(uint32_t mode) {
  SoundArea* area = CurrentSoundArea();
  if (!area || area->ident != kSoundIdentIdle) return;
  area->ident = kSoundIdentBusy;
  // Fields given as zero are left as they are: the music layer sets the
  // channel count alone with SetSoundMode(0x800) and keeps its volume.
  if (mode & 0xFF) area->reverb = mode & 0x7F;
  if (const uint32_t channels = (mode >> 8) & 0xF) {
    // Kept within the twelve channel records (the field can say 15).
    area->maxChannels = static_cast<uint8_t>(std::min<uint32_t>(channels, kSampleChannelCount));
    // Giving a channel count silences all channels, even if the count stays the same.
    for (MixChannel& channel : area->channels) channel.status = 0;
  }
  if (const uint32_t volume = (mode >> 12) & 0xF) area->masterVolume = static_cast<uint8_t>(volume);
  // Bits 20 and 21 hold the new value; bit 23 lets a value of 0 be asked for.
  if (mode & 0xB00000) {
    uint8_t& bias = Reg8(kRegSoundBiasHigh);
    bias = static_cast<uint8_t>((bias & 0x3F) | (((mode >> 20) & 3) << 6));
  }
  if (mode & 0xF0000) {
    // Blocking first makes SetSoundFrequency restart the DMA and take the blocked value off again.
    area->ident += kSoundIdentBlocked;
    StopSoundDma();
    ClearMixBuffers(area);
    SetSoundFrequency(mode);
  }
  area->ident = kSoundIdentIdle;
}

void SoundDmaOff() {
  SoundArea* area = CurrentSoundArea();
  if (!area || (area->ident != kSoundIdentIdle && area->ident != kSoundIdentBusy)) return;
  // A second call finds neither idle nor busy and returns, so the value is added once; SoundDmaOn
  // subtracts it.
  area->ident += kSoundIdentBlocked;
  StopSoundDma();
  ClearMixBuffers(area);
}

void SoundDmaOn() {
  SoundArea* area = CurrentSoundArea();
  if (!area || area->ident == kSoundIdentIdle) return;
  StartSoundDma();
  area->frameCountdown = 0;
  area->ident -= kSoundIdentBlocked;
  gChunkCursor = 0;
}

void RestartSoundDmaOnVBlank() {
  SoundArea* area = CurrentSoundArea();
  if (!area || (area->ident != kSoundIdentIdle && area->ident != kSoundIdentBusy)) return;
  // Counts frames until the reader has used up the buffers. With 7 frames per buffer the restart
  // comes on each seventh call; a countdown of 0 restarts at once.
  const uint8_t was = area->frameCountdown--;
  if (was > 1) return;
  area->frameCountdown = area->framesPerBuffer;
  StopSoundDma();
  StartSoundDma();
  gChunkCursor = 0;
}

void MixSoundFrame() {
  SoundArea* area = CurrentSoundArea();
  if (!area || area->ident != kSoundIdentIdle) return;
  // Keeps the player hook, or anything that interrupts the mix, from starting a second one.
  area->ident = kSoundIdentBusy;

  const bool hasDeadline = area->maxLines != 0;
  const int deadline = hasDeadline ? LineForDeadline() + area->maxLines : 0;

  // Runs before mixing, so a channel started by the hook can be heard in this same frame.
  if (area->playerHook) {
    SoundRoutine<SoundPlayerRoutine>(area->playerHook)(SoundPointer<MusicPlayer>(area->playerHookArgument));
  }
  SoundRoutine<PsgUpdateRoutine>(area->psgUpdate)();

  const int samplesPerFrame = static_cast<int>(area->samplesPerFrame);
  const int segments = area->framesPerBuffer;
  // With 7 segments a countdown of 7 gives segment 1 and 2 gives segment 6. At 1 or 0 the next
  // vertical blank restarts at the head, so segment 0 is mixed.
  int segment = area->frameCountdown > 1 ? segments - area->frameCountdown + 1 : 0;
  // Kept inside the buffers when a rate change left the countdown beyond them.
  if (segment < 0 || segment >= segments) segment = 0;
  const int next = segment + 1 < segments ? segment + 1 : 0;
  int8_t* a = area->mixBufferA + segment * samplesPerFrame;
  int8_t* b = area->mixBufferB + segment * samplesPerFrame;
  PrepareSegment(area, a, b, area->mixBufferA + next * samplesPerFrame,
                 area->mixBufferB + next * samplesPerFrame);

  const int channels = std::min<int>(area->maxChannels, kSampleChannelCount);
  // One is added so that volume 15 makes 16 and the shift by 4 below leaves the envelope whole;
  // volume 0 still lets a sixteenth through.
  const int masterLevel = area->masterVolume + 1;
  for (int i = 0; i < channels; ++i) {
    // Past the deadline the remaining channels are left out for this frame and their envelopes
    // stand still, so lower-numbered channels come first.
    if (hasDeadline && LineForDeadline() >= deadline) break;
    MixChannel& channel = area->channels[i];
    if (!(channel.status & kChannelActive)) continue;
    if (!RunEnvelope(channel)) continue;
    const int level = masterLevel * channel.envelope >> 4;
    channel.envVolumeA = static_cast<uint8_t>(channel.volumeA * level >> 8);
    channel.envVolumeB = static_cast<uint8_t>(channel.volumeB * level >> 8);
    MixChannelSamples(area, channel, a, b);
  }
  area->ident = kSoundIdentIdle;
}
