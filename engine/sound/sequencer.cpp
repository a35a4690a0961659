/*
 * Plays songs as byte streams, turning each track's bytes into waits, commands and notes, and
 * passes the results to mixer and tone channels. TickSongPlayer is the entry for one player: it
 * runs the chained player, steps the fade, runs as many ticks as the tempo has saved up, then
 * updates the channels of changed tracks. Commands reach the driver through a routine table, and
 * notes through the sound area's note routine. Tracks and channels share a doubly linked list kept
 * in 32-bit addresses, and a track's flags tell later steps which values to recompute. A track
 * ends by having its flags cleared to 0, which the tick loops test.
 */
#include "engine/sound/sequencer.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/sound/mixer.h"
#include "engine/sound/music_player.h"
#include "engine/sound/records.h"
#include "port/core/log.h"

// Indexed by status minus 0x80 for waits and by status minus 0xCF for note gate times. Both ranges
// hold 49 values, 0x80..0xB0 and 0xCF..0xFF. Steps are single ticks up to 24 and coarser after
// that: 0x98 waits 24 ticks, 0x99 waits 28.
const uint8_t kSongWaitTicks[kSongWaitCount] = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,
    28, 30, 32, 36, 40, 42, 44, 48, 52, 54, 56, 60, 64, 66, 68, 72, 76, 78, 80, 84, 88, 90, 92, 96,
};

namespace {

constexpr uint8_t kFirstStatus = 0x80;
// Commands below this value never become the running status, so a jump or tempo change has to be
// written out each time.
constexpr uint8_t kFirstRepeatedStatus = 0xBD;  // running status covers 0xBD and above
constexpr uint8_t kFirstNote = 0xCF;
constexpr uint32_t kOperandSize = 4;
// Pan, bend and tune bytes are stored with 64 as zero, so operands 0..127 become -64..63.
constexpr int kPanCentre = 64;
constexpr int kModulationPitch = 0;
constexpr int kModulationVolume = 1;
constexpr int kModulationPan = 2;
// Steps of 16 leave the low four bits of the fade volume alone, which is where its flag bits sit.
// A full fade takes 256 / 16 = 16 steps.
constexpr uint16_t kFadeStep = 16;
constexpr int kMaxEventsPerTick = 4096;
bool sEndlessTickLogged;  // said once a run: a broken song repeats it every tick
constexpr uint16_t kFadeFull = 256;

// Rebuilds the address from the four envelope bytes. The copy avoids reading bytes through a
// uint32_t pointer, which the aliasing rules forbid.
uint32_t KeySplitTable(const VoiceRecord& voice) {
  uint32_t table;
  std::memcpy(&table, &voice.attack, sizeof table);
  return table;
}

// Takes the byte whatever its value, so an operand of 0x80 or more is not mistaken for a status.
// The position moves on even where the read gives 0 for lack of memory.
uint8_t NextTrackByte(SongTrack* track) { return ReadSongByte(track->position++); }

SongTrack* PlayerTracks(const MusicPlayer* player) { return SoundPointer<SongTrack>(player->tracks); }
// Address 0 becomes a null pointer, which is what ends the walks over a channel list.
MixChannel* ChannelAt(uint32_t address) { return SoundPointer<MixChannel>(address); }

// Pan modulation counts as a volume change because pan only exists as the balance between volumeA
// and volumeB.
void MarkModulationChanged(SongTrack* track) {
  track->flags |= track->modType == kModulationPitch ? kTrackPitchChanged : kTrackVolumeChanged;
}

// A bad target is stored as 0 rather than rejected here; RunTrackTick finds the position below the
// floor and ends the track. An unreadable operand reads as 0 and ends the same way.
void JumpTo(SongTrack* track, uint32_t target) { track->position = target < kSongDataFloor ? 0 : target; }

// Here pan is a weight of 0..255, not a signed position. With weight 128, velocity 127 and track
// volume 100 the result is 1625600 >> 14 = 99. Weight 255 with velocity 127 and volume 255 would
// give 504, hence the cap before the cast to a byte.
uint8_t CappedVolume(int pan, int velocity, int trackVolume) {
  return static_cast<uint8_t>(std::min(255, pan * velocity * trackVolume >> 14));
}

// ---------------------------------------------------------------------------
// Commands.

void TrackJump(MusicPlayer*, SongTrack* track) { JumpTo(track, ReadSongWord(track->position)); }

// A fourth nested call ends the track, which keeps the index inside the three return addresses.
void TrackCall(MusicPlayer* player, SongTrack* track) {
  if (track->calls >= kMaxTrackCalls) {
    EndTrack(player, track);
    return;
  }
  // The position still points at the jump operand, so the return address has to step over its 4
  // bytes. It must be saved before TrackJump overwrites the position.
  track->returnAddress[track->calls++] = track->position + kOperandSize;
  TrackJump(player, track);
}

void TrackReturn(MusicPlayer*, SongTrack* track) {
  // A return outside a call is ignored and the track reads on after it.
  if (track->calls == 0) return;
  track->position = track->returnAddress[--track->calls];
}

// The operand is the number of times the passage plays in total, with 0 meaning for ever. With
// count 2, the first pass raises repeatCount to 1 and jumps; the second reaches 2, resets it and
// steps over the address. A track has a single counter, so repeats inside one another would share
// it.
void TrackRepeat(MusicPlayer* player, SongTrack* track) {
  const uint8_t count = NextTrackByte(track);
  if (count != 0 && ++track->repeatCount == count) {
    track->repeatCount = 0;
    track->position += kOperandSize;
    return;
  }
  TrackJump(player, track);
}

void TrackSetPriority(MusicPlayer*, SongTrack* track) { track->priority = NextTrackByte(track); }

// The scale is in 1/256: operand 75 gives tempo 150, and a scale of 256 leaves the step at 150.
// The step is stored because RunPlayerTicks adds it on each call.
void TrackSetTempo(MusicPlayer* player, SongTrack* track) {
  player->tempo = static_cast<uint16_t>(2 * NextTrackByte(track));
  player->tempoStep = static_cast<uint16_t>(player->tempoScale * player->tempo >> 8);
}

void TrackSetKeyShift(MusicPlayer*, SongTrack* track) {
  track->keyShift = static_cast<int8_t>(NextTrackByte(track));
  track->flags |= kTrackPitchChanged;
}

// Copies the record into the track, so later commands can alter the voice for this track alone.
// Notes already sounding keep the values they were started with. An unreadable record becomes all
// zeros, and a note on it is dropped for having no wave.
void TrackSetVoice(MusicPlayer* player, SongTrack* track) {
  track->voice = ReadSongRecord<VoiceRecord>(player->voiceTable + NextTrackByte(track) * sizeof(VoiceRecord));
}

void TrackSetVolume(MusicPlayer*, SongTrack* track) {
  track->volume = NextTrackByte(track);
  track->flags |= kTrackVolumeChanged;
}

void TrackSetPan(MusicPlayer*, SongTrack* track) {
  track->pan = static_cast<int8_t>(NextTrackByte(track) - kPanCentre);
  track->flags |= kTrackVolumeChanged;
}

void TrackSetPitchBend(MusicPlayer*, SongTrack* track) {
  track->bend = static_cast<int8_t>(NextTrackByte(track) - kPanCentre);
  track->flags |= kTrackPitchChanged;
}

void TrackSetBendRange(MusicPlayer*, SongTrack* track) {
  track->bendRange = NextTrackByte(track);
  track->flags |= kTrackPitchChanged;
}

void TrackSetLfoSpeed(MusicPlayer*, SongTrack* track) {
  track->lfoSpeed = NextTrackByte(track);
  // At speed 0 LfoStep returns early, so the last modulation value would stay applied unless it is
  // cleared here. TrackSetModDepth does the same for depth 0.
  if (track->lfoSpeed == 0) TrackClearModulation(track);
}

void TrackSetLfoDelay(MusicPlayer*, SongTrack* track) { track->lfoDelay = NextTrackByte(track); }

void TrackSetModDepth(MusicPlayer*, SongTrack* track) {
  track->modDepth = NextTrackByte(track);
  if (track->modDepth == 0) TrackClearModulation(track);
}

void TrackSetModType(MusicPlayer*, SongTrack* track) {
  const uint8_t type = NextTrackByte(track);
  if (type == track->modType) return;
  track->modType = type;
  // Both groups are marked: the old target has to lose the modulation value and the new one has to
  // gain it.
  track->flags |= kTrackChanged;
}

void TrackSetTune(MusicPlayer*, SongTrack* track) {
  track->tune = static_cast<int8_t>(NextTrackByte(track) - kPanCentre);
  track->flags |= kTrackPitchChanged;
}

void TrackWriteSoundRegister(MusicPlayer*, SongTrack* track) {
  // Read into a local first so that the offset is taken from the stream before the value.
  const uint8_t offset = NextTrackByte(track);
  Reg8(kRegTone1Sweep + offset) = NextTrackByte(track);
}

// Ends a note started with gate time 0, which no countdown would release. The key operand is
// optional: a byte of 0x80 or more is left for the next event and the track's last key is used.
// New channels join at the head of the list, so the newest matching note is the one released, and
// only that one.
void EndTie(MusicPlayer*, SongTrack* track) {
  const uint8_t key = ReadSongByte(track->position);
  if (key < kFirstStatus) {
    track->key = key;
    ++track->position;
  }
  for (MixChannel* channel = ChannelAt(track->channels); channel; channel = ChannelAt(channel->next)) {
    if ((channel->status & (kChannelStart | kChannelPhase)) && !(channel->status & kChannelRelease) &&
        channel->midiKey == track->key) {
      channel->status |= kChannelRelease;
      return;
    }
  }
}

bool MemoryAccessHolds(int condition, uint8_t cell, uint8_t operand) {
  switch (condition) {
    case 0: return cell == operand;
    case 1: return cell != operand;
    case 2: return cell > operand;
    case 3: return cell >= operand;
    case 4: return cell <= operand;
    default: return cell < operand;
  }
}

// The track commands 0xB1..0xCE, one per status byte.
constexpr TrackCommand kTrackCommands[] = {
    EndTrack,                 // 0xB1
    TrackJump,                // 0xB2
    TrackCall,                // 0xB3
    TrackReturn,              // 0xB4
    TrackRepeat,              // 0xB5
    EndTrack,                 // 0xB6
    EndTrack,                 // 0xB7
    EndTrack,                 // 0xB8
    EndTrack,                 // 0xB9: TrackMemoryAccess once the sound set-up ran
    TrackSetPriority,         // 0xBA
    TrackSetTempo,            // 0xBB
    TrackSetKeyShift,         // 0xBC
    TrackSetVoice,            // 0xBD
    TrackSetVolume,           // 0xBE
    TrackSetPan,              // 0xBF
    TrackSetPitchBend,        // 0xC0
    TrackSetBendRange,        // 0xC1
    TrackSetLfoSpeed,         // 0xC2
    TrackSetLfoDelay,         // 0xC3
    TrackSetModDepth,         // 0xC4
    TrackSetModType,          // 0xC5
    EndTrack,                 // 0xC6
    EndTrack,                 // 0xC7
    TrackSetTune,             // 0xC8
    EndTrack,                 // 0xC9
    EndTrack,                 // 0xCA
    EndTrack,                 // 0xCB
    TrackWriteSoundRegister,  // 0xCC
    EndTrack,                 // 0xCD: TrackExtendedCommand once the sound set-up ran
    EndTie,                   // 0xCE
};
static_assert(std::size(kTrackCommands) == kTrackCommandCount);
// Pins the two slots that hold EndTrack here and are replaced later, so that a change to the
// table's order fails to compile.
static_assert(kCommandMemoryAccess == 8 && kCommandExtended == 28);

// ---------------------------------------------------------------------------
// Ticks.

void LfoStep(SongTrack* track) {
  if (track->lfoSpeed == 0 || track->modDepth == 0) return;
  if (track->lfoDelayCountdown != 0) {
    --track->lfoDelayCountdown;
    return;
  }
  track->lfoPhase = static_cast<uint8_t>(track->lfoPhase + track->lfoSpeed);
  const int phase = track->lfoPhase;
  // A triangle between -64 and 64.
  const int shape = phase >= 64 && phase < 192 ? 128 - phase : static_cast<int8_t>(phase);
  // Depth is in 1/64: phase 100 gives shape 28, and depth 32 halves it to 14.
  const int8_t value = static_cast<int8_t>(shape * track->modDepth >> 6);
  if (value == track->modValue) return;
  track->modValue = value;
  MarkModulationChanged(track);
}

// Runs one tick of one track: note lengths first, then events until a wait holds the track. Gates
// count down before events are read, so a note started in this tick keeps its full length.
void RunTrackTick(MusicPlayer* player, SongTrack* track, const SoundArea* area) {
  for (MixChannel* channel = ChannelAt(track->channels); channel;) {
    MixChannel* next = ChannelAt(channel->next);
    if (!(channel->status & kChannelActive)) {
      UnlinkChannelFromTrack(channel);
    } else if (channel->gateTime != 0 && --channel->gateTime == 0) {
      channel->status |= kChannelRelease;
    }
    channel = next;
  }
  // The start flag defers the reset to the track's first tick. The reset clears the flag too, so
  // it happens once.
  if (track->flags & kTrackStart) InitTrackForSongStart(track);

  const SoundCommandTable* table = SoundPointer<const SoundCommandTable>(area->commandTable);
  const NoteOnRoutine noteOn = SoundRoutine<NoteOnRoutine>(area->noteOn);
  for (int events = 0;; ++events) {
    // A loop of notes and jumps with no wait in it would never give the tick
    // back; no real song comes near this many events in one tick.
    if (events == kMaxEventsPerTick) {
      if (!sEndlessTickLogged)
        LogWarning("sound: a track ran %d events in one tick without a wait; it ends", events);
      sEndlessTickLogged = true;
      EndTrack(player, track);
      return;
    }
    if (track->wait != 0) {
      // The tick that reads a wait also uses up one of its ticks: after a wait of 1 the next event
      // is read on the very next tick. A wait of 0 falls through and reading goes on.
      --track->wait;
      LfoStep(track);
      return;
    }
    // A track sent below external RAM would read zeros for ever: it ends.
    if (track->position < kSongDataFloor) {
      EndTrack(player, track);
      return;
    }
    uint8_t status = ReadSongByte(track->position);
    if (status >= kFirstStatus) {
      ++track->position;
      if (status >= kFirstRepeatedStatus) track->runningStatus = status;
    } else {
      // The byte just read is the first operand of the repeated status, so the position stays on
      // it for the command to fetch.
      status = track->runningStatus;
      if (status < kFirstRepeatedStatus) {
        // Data with nothing to repeat: passed over.
        ++track->position;
        continue;
      }
    }
    if (status >= kFirstNote) {
      noteOn(status - kFirstNote, player, track);
    } else if (status >= kFirstTrackCommand) {
      // Stored before the call so that a routine can tell which command it is running for.
      player->command = static_cast<uint8_t>(status - kFirstTrackCommand);
      table->commands[player->command](player, track);
      // EndTrack clears the flags, while a playing track has at least kTrackEnabled set. Without
      // this test an ended track would go on reading events.
      if (track->flags == 0) return;
    } else {
      track->wait = kSongWaitTicks[status - kFirstStatus];
    }
  }
}

// Runs the ticks the tempo allows; false when the song has ended.
bool RunPlayerTicks(MusicPlayer* player, const SoundArea* area) {
  // What is left below the threshold carries over to the next call, so the average speed is right
  // even when the tempo does not divide evenly. One call may run no tick, one or several.
  player->tempoAccumulator = static_cast<uint16_t>(player->tempoAccumulator + player->tempoStep);
  SongTrack* tracks = PlayerTracks(player);
  while (player->tempoAccumulator >= kTicksPerFrameAtTempo) {
    uint32_t playing = 0;
    for (int i = 0; i < player->trackCount; ++i) {
      if (!(tracks[i].flags & kTrackEnabled)) continue;
      // The bit is set before the track runs, so a track that ends in this tick still counts as
      // playing. The song is therefore stopped one tick after its last track ended.
      playing |= 1u << i;
      RunTrackTick(player, &tracks[i], area);
    }
    ++player->tickCount;
    player->tempoAccumulator -= kTicksPerFrameAtTempo;
    if (playing == 0) {
      player->status = kPlayerStopped;
      return false;
    }
    player->status = playing;
  }
  return true;
}

// Runs once after the ticks, so several changes to a track in one call reach its channels as a
// single update. TrackVolumePitch clears its own two flag bits and leaves the two read below,
// which are cleared at the end.
void UpdateTrackChannels(MusicPlayer* player, const SoundArea* area) {
  SongTrack* tracks = PlayerTracks(player);
  for (int i = 0; i < player->trackCount; ++i) {
    SongTrack* track = &tracks[i];
    if (!(track->flags & kTrackEnabled) || !(track->flags & kTrackChanged)) continue;
    TrackVolumePitch(player, track);
    for (MixChannel* channel = ChannelAt(track->channels); channel;) {
      MixChannel* next = ChannelAt(channel->next);
      if (!(channel->status & kChannelActive)) {
        UnlinkChannelFromTrack(channel);
        channel = next;
        continue;
      }
      const int tone = channel->type & kChannelToneNumber;
      if (track->flags & kTrackVolumeForChannels) {
        // The two weights add up to 255: rhythm pan 0 gives 128 and 127, and pan 127 gives 255 and
        // 0.
        channel->volumeA = CappedVolume(channel->rhythmPan + 128, channel->velocity, track->volumeA);
        channel->volumeB = CappedVolume(127 - channel->rhythmPan, channel->velocity, track->volumeB);
        if (tone) channel->psgUpdate |= kPsgUpdateVolume;
      }
      if (track->flags & kTrackPitchForChannels) {
        // A negative offset larger than the key would go below the lowest key, so it stops at 0.
        const int key = std::max(0, channel->key + track->keyOffset);
        if (tone) {
          channel->frequency =
              SoundRoutine<PsgFrequencyRoutine>(area->psgFrequency)(tone, key, track->finePitch);
          channel->psgUpdate |= kPsgUpdateFrequency;
        } else {
          channel->frequency = KeyToFrequency(channel->wave, key, track->finePitch);
        }
      }
      channel = next;
    }
    track->flags &= static_cast<uint8_t>(~kTrackChanged);
  }
}

// The sample channel a new note of `priority` may take, or null.
MixChannel* ChooseSampleChannel(SoundArea* area, int priority, uint32_t track) {
  MixChannel* chosen = nullptr;
  int chosenPriority = priority;
  uint32_t chosenTrack = track;
  bool releasingMet = false;
  const int count = std::min<int>(area->maxChannels, kSampleChannelCount);
  for (int i = 0; i < count; ++i) {
    MixChannel* channel = &area->channels[i];
    if (!(channel->status & kChannelActive)) return channel;
    const bool releasing = channel->status & kChannelRelease;
    if (releasing && !releasingMet) {
      // The first releasing channel is taken without comparing priorities and replaces a sounding
      // candidate found earlier.
      releasingMet = true;
    } else if (releasing == releasingMet) {
      if (channel->priority > chosenPriority) continue;
      if (channel->priority == chosenPriority && channel->track < chosenTrack) continue;
    } else {
      continue;  // a sounding channel once a releasing one was met
    }
    chosen = channel;
    chosenPriority = channel->priority;
    chosenTrack = channel->track;
  }
  return chosen;
}

}  // namespace

// ---------------------------------------------------------------------------

void EndTrack(MusicPlayer*, SongTrack* track) {
  // Notes fade out through their release instead of being cut. The channels lose their owner here,
  // so no track counts their gates or changes their volume afterwards.
  for (MixChannel* channel = ChannelAt(track->channels); channel;) {
    MixChannel* next = ChannelAt(channel->next);
    if (channel->status & kChannelActive) channel->status |= kChannelRelease;
    channel->track = 0;
    channel = next;
  }
  track->channels = 0;
  track->flags = 0;
}

// Operations 0..2 set, add to or subtract from a cell and 3..5 do so with another cell; 6..11 and
// 12..17 compare in the same two ways and jump. The three operand bytes are read before any check,
// so the stream stays in step when an index is refused. Numbers above 17 do nothing more.
void TrackMemoryAccess(MusicPlayer* player, SongTrack* track) {
  const uint8_t op = NextTrackByte(track);
  const uint8_t index = NextTrackByte(track);
  const uint8_t value = NextTrackByte(track);
  uint8_t* area = SoundPointer<uint8_t>(player->memoryAccess);
  // Indexes stay inside the 16-byte area: the routine table lies behind it.
  const bool cellInArea = area && index < kMemoryAccessSize;
  const bool usesAreaByte = (op >= 3 && op <= 5) || (op >= 12 && op <= 17);
  const bool valid = cellInArea && (!usesAreaByte || value < kMemoryAccessSize);
  const uint8_t operand = valid && usesAreaByte ? area[value] : value;
  if (op <= 5) {
    if (!valid) return;
    uint8_t& cell = area[index];
    switch (op % 3) {
      case 0: cell = operand; break;
      case 1: cell = static_cast<uint8_t>(cell + operand); break;
      default: cell = static_cast<uint8_t>(cell - operand); break;
    }
  } else if (op <= 17) {
    if (valid && MemoryAccessHolds((op - 6) % 6, area[index], operand)) {
      TrackJump(player, track);
    } else {
      // The 4-byte target follows the operands of a comparison and must be passed over when no
      // jump is made, also for an index outside the area.
      track->position += kOperandSize;
    }
  }
}

void TrackExtendedCommand(MusicPlayer* player, SongTrack* track) {
  const uint8_t sub = NextTrackByte(track);
  switch (sub) {
    case 0:
    case 3: EndTrack(player, track); break;
    case 1:
      // The word is read without moving the position, so its 4 bytes are stepped over separately.
      track->voice.wave = ReadSongWord(track->position);
      track->position += kOperandSize;
      break;
    case 2: track->voice.type = NextTrackByte(track); break;
    case 4: track->voice.attack = NextTrackByte(track); break;
    case 5: track->voice.decay = NextTrackByte(track); break;
    case 6: track->voice.sustain = NextTrackByte(track); break;
    case 7: track->voice.release = NextTrackByte(track); break;
    case 8: track->echoVolume = NextTrackByte(track); break;
    case 9: track->echoLength = NextTrackByte(track); break;
    case 10: track->voice.length = NextTrackByte(track); break;
    case 11: track->voice.panSweep = NextTrackByte(track); break;
    default: break;
  }
}

void InstallTrackCommandTable(SoundCommandTable* table) {
  std::copy(std::begin(kTrackCommands), std::end(kTrackCommands), table->commands);
  table->setSoundFrequency = SetSoundFrequency;
  table->stopTrackChannels = StopTrackChannels;
  table->fadeStep = FadeStep;
  table->trackVolumePitch = TrackVolumePitch;
  table->unlinkChannel = UnlinkChannelFromTrack;
  table->clearMixChannel = ClearMixChannel;
}

void InitTrackForSongStart(SongTrack* track) {
  // The cleared head stops just short of position and the return addresses, so the place to start
  // reading survives. With calls at 0, old return addresses are not used.
  std::memset(track, 0, kSongTrackHeadSize);
  track->flags = kTrackEnabled;
  track->bendRange = 2;
  // TrackVolumePitch multiplies by this and shifts right by 5, so 64 doubles the volume, and the
  // halving by a centred pan brings it back.
  track->volumeAdjust = 64;
  // The speed alone causes no modulation: the depth was just cleared to 0, and LfoStep needs both.
  track->lfoSpeed = 22;
  track->voice.type = 1;
}

void TrackClearModulation(SongTrack* track) {
  track->lfoPhase = 0;
  track->modValue = 0;
  MarkModulationChanged(track);
}

// Does nothing for a channel without an owner, so it may be called on a free one. The channel's
// own prev and next are left as they were; StartNoteOnChannel sets them anew when it links the
// channel again.
void UnlinkChannelFromTrack(MixChannel* channel) {
  if (channel->track == 0) return;
  SongTrack* track = SoundPointer<SongTrack>(channel->track);
  if (MixChannel* prev = ChannelAt(channel->prev)) {
    prev->next = channel->next;
  } else {
    // A channel with prev 0 is the head of its list, so the track itself has to point past it.
    track->channels = channel->next;
  }
  if (MixChannel* next = ChannelAt(channel->next)) next->prev = channel->prev;
  channel->track = 0;
}

// Cuts the notes off at once, unlike EndTrack, and leaves the track's flags set. A track that is
// not enabled is skipped, so a caller that also clears the flags must do so afterwards, as
// FadeStep does.
void StopTrackChannels(MusicPlayer*, SongTrack* track) {
  if (!(track->flags & kTrackEnabled)) return;
  const SoundArea* area = CurrentSoundArea();
  for (MixChannel* channel = ChannelAt(track->channels); channel;) {
    MixChannel* next = ChannelAt(channel->next);
    if (channel->status != 0) {
      const int tone = channel->type & kChannelToneNumber;
      if (tone && area) SoundRoutine<PsgOffRoutine>(area->psgOff)(tone);
      channel->status = 0;
    }
    // Every channel leaves the emptied list, also one that already fell
    // silent: a stale owner would later unlink it from a list it is not in.
    channel->track = 0;
    channel = next;
  }
  track->channels = 0;
}

void TrackVolumePitch(MusicPlayer*, SongTrack* track) {
  if (track->flags & kTrackVolumeForTrack) {
    // With volume 100 and adjust 64 this gives 200; a centred pan then splits it into 128 * 200 >>
    // 8 = 100 and 127 * 200 >> 8 = 99.
    int volume = track->volume * track->volumeAdjust >> 5;
    if (track->modType == kModulationVolume) volume = volume * (track->modValue + 128) >> 7;
    int pan = track->panAdjust + 2 * track->pan;
    if (track->modType == kModulationPan) pan += track->modValue;
    // The pan and its adjustments can add up to more than a signed byte; outside -128..127 one of
    // the weights below would turn negative.
    pan = std::clamp(pan, -128, 127);
    track->volumeA = static_cast<uint8_t>((pan + 128) * volume >> 8);
    track->volumeB = static_cast<uint8_t>((127 - pan) * volume >> 8);
  }
  if (track->flags & kTrackPitchForTrack) {
    // The sum is in 1/256 of a key. Bend 32 with range 2 gives 64 * 4 = 256, exactly one key up. A
    // sum of -64 splits into key offset -1 and fine pitch 192, so the fine part stays positive.
    int pitch = (track->bend * track->bendRange + track->tune) * 4 + track->pitchAdjust +
                256 * (track->keyShift + track->keyShiftAdjust);
    if (track->modType == kModulationPitch) pitch += 16 * track->modValue;
    track->keyOffset = static_cast<int8_t>(pitch >> 8);
    track->finePitch = static_cast<uint8_t>(pitch & 0xFF);
  }
  track->flags &= static_cast<uint8_t>(~(kTrackVolumeForTrack | kTrackPitchForTrack));
}

void FadeStep(MusicPlayer* player) {
  if (player->fadeInterval == 0) return;
  // Acts on the call that finds the countdown at 1, so one fade step is made per fadeInterval
  // calls.
  if (player->fadeCountdown-- != 1) return;
  player->fadeCountdown = player->fadeInterval;
  const uint16_t before = player->fadeVolume;
  SongTrack* tracks = PlayerTracks(player);
  if (before & kFadeIn) {
    player->fadeVolume = static_cast<uint16_t>(before + kFadeStep);
    if (player->fadeVolume >= kFadeFull) {
      // Writing exactly 256 also drops the fade-in bit: 242 + 16 = 258 ends as 256.
      player->fadeVolume = kFadeFull;
      player->fadeInterval = 0;
    }
  } else {
    player->fadeVolume = static_cast<uint16_t>(before - kFadeStep);
    // Kept: the test is on the value with its flag bits, so a fade that ends
    // in a pause takes one step more and leaves the volume at 0.
    if (before <= kFadeStep) {
      for (int i = 0; i < player->trackCount; ++i) {
        StopTrackChannels(player, &tracks[i]);
        if (!(before & kFadePauses)) tracks[i].flags = 0;
      }
      // A pause keeps the track bits and the tracks' flags so that the song can go on; a plain
      // fade-out clears both.
      player->status = before & kFadePauses ? player->status | kPlayerStopped : kPlayerStopped;
      player->fadeInterval = 0;
      return;
    }
  }
  for (int i = 0; i < player->trackCount; ++i) {
    if (!(tracks[i].flags & kTrackEnabled)) continue;
    // Scales 256 to the normal adjust of 64. The shift also drops the two flag bits, so they do
    // not disturb the volume.
    tracks[i].volumeAdjust = static_cast<uint8_t>(player->fadeVolume >> 2);
    tracks[i].flags |= kTrackVolumeChanged;
  }
}

// The ident serves as a lock: a player that is already busy or blocked is left alone, and the
// ident returns to idle at the end.
void TickSongPlayer(MusicPlayer* player) {
  if (player->ident != kSoundIdentIdle) return;
  player->ident = kSoundIdentBusy;
  // The chained player runs before this one's own status is looked at, so a stopped player does
  // not silence those behind it.
  if (player->chainRoutine) {
    SoundRoutine<SoundPlayerRoutine>(player->chainRoutine)(SoundPointer<MusicPlayer>(player->chainArgument));
  }
  const SoundArea* area = CurrentSoundArea();
  if (area && !(player->status & kPlayerStopped)) {
    FadeStep(player);
    // The status is tested again because the fade step may just have stopped the player.
    if (!(player->status & kPlayerStopped) && RunPlayerTicks(player, area)) UpdateTrackChannels(player, area);
  }
  player->ident = kSoundIdentIdle;
}

// Reads up to three optional operands, resolves the voice, claims a channel and fills it in. The
// operands are consumed before any early return, so a note that cannot sound still leaves the
// track at its next event.
void StartNoteOnChannel(int noteIndex, MusicPlayer* player, SongTrack* track) {
  SoundArea* area = CurrentSoundArea();
  track->gateTime = kSongWaitTicks[noteIndex];
  uint8_t data = ReadSongByte(track->position);
  // Key, velocity and extra gate time may be left out from the end; key and velocity then keep the
  // track's last values. The first byte of 0x80 or more is the next status and is not consumed.
  // The extra time adds to the table's value, so lengths between its coarse steps can be reached.
  if (data < kFirstStatus) {
    track->key = data;
    data = ReadSongByte(++track->position);
    if (data < kFirstStatus) {
      track->velocity = data;
      data = ReadSongByte(++track->position);
      if (data < kFirstStatus) {
        track->gateTime = static_cast<uint8_t>(track->gateTime + data);
        ++track->position;
      }
    }
  }

  VoiceRecord voice = track->voice;
  int key = track->key;
  int pan = 0;
  if (voice.type & (kVoiceRhythm | kVoiceKeySplit)) {
    const bool rhythm = voice.type & kVoiceRhythm;
    // A rhythm voice uses the key itself as the sub-voice number, while a key-split voice looks
    // the number up in its key table.
    const int number = rhythm ? track->key : ReadSongByte(KeySplitTable(voice) + track->key);
    voice = ReadSongRecord<VoiceRecord>(voice.wave + number * sizeof(VoiceRecord));
    // A sub-voice that is itself a key split or rhythm voice is refused, so the lookup goes one
    // level deep.
    if (voice.type > 0x3F) return;
    if (rhythm) {
      key = voice.key;
      // Byte 192 is the centre: 128..255 maps to -128..126.
      if (voice.panSweep & 0x80) pan = 2 * (voice.panSweep - 192);
    }
  }
  const int priority = std::min(255, track->priority + player->priority);
  const uint32_t trackAddress = SoundAddress(track);

  MixChannel* channel;
  const int tone = voice.type & kVoiceToneNumber;
  if (tone) {
    // Tone numbers 5..7 name no channel.
    if (tone > kToneChannelCount || area->psgChannels == 0) return;
    channel = SoundPointer<MixChannel>(area->psgChannels) + (tone - 1);
    const bool sounding = (channel->status & kChannelActive) && !(channel->status & kChannelRelease);
    // A releasing tone channel is free to take whatever its priority. At equal priority the track
    // with the lower address keeps the channel, and a track may replace its own note.
    if (sounding &&
        (channel->priority > priority || (channel->priority == priority && channel->track < trackAddress))) {
      return;
    }
  } else {
    // A voice without a wave has nothing to play.
    if (voice.wave < kSongDataFloor) return;
    channel = ChooseSampleChannel(area, priority, trackAddress);
    if (!channel) return;
  }

  // The channel may still belong to another track, or to this one, so it must leave that list
  // before its links are overwritten.
  UnlinkChannelFromTrack(channel);
  channel->prev = 0;
  channel->next = track->channels;
  if (MixChannel* first = ChannelAt(track->channels)) first->prev = SoundAddress(channel);
  track->channels = SoundAddress(channel);
  channel->track = trackAddress;
  // A delay starts afresh with the note and clears the running modulation. With a delay of 0 the
  // modulation carries on across notes.
  track->lfoDelayCountdown = track->lfoDelay;
  if (track->lfoDelay != 0) TrackClearModulation(track);
  // Must follow the clearing above, which marks values as changed, and come before the volumes,
  // key offset and fine pitch are used below.
  TrackVolumePitch(player, track);

  channel->gateTime = track->gateTime;
  // Keeps the key as written in the song, which EndTie compares; for a rhythm voice it differs
  // from the key that is played.
  channel->midiKey = track->key;
  channel->velocity = track->velocity;
  channel->priority = static_cast<uint8_t>(priority);
  channel->key = static_cast<uint8_t>(key);
  channel->rhythmPan = static_cast<int8_t>(pan);
  channel->type = voice.type;
  channel->wave = voice.wave;
  channel->attack = voice.attack;
  channel->decay = voice.decay;
  channel->sustain = voice.sustain;
  channel->release = voice.release;
  channel->echoVolume = track->echoVolume;
  channel->echoLength = track->echoLength;
  channel->volumeA = CappedVolume(pan + 128, track->velocity, track->volumeA);
  channel->volumeB = CappedVolume(127 - pan, track->velocity, track->volumeB);

  const int playedKey = std::max(0, key + track->keyOffset);
  if (tone) {
    channel->psgLength = voice.length;
    // A byte with bit 7 set, or with bits 4 to 6 all zero, is replaced by 8: 0x07 becomes 8, while
    // 0x17 is kept.
    const bool noSweep = (voice.panSweep & 0x80) || !(voice.panSweep & 0x70);
    channel->psgSweep = noSweep ? 8 : voice.panSweep;
    channel->frequency =
        SoundRoutine<PsgFrequencyRoutine>(area->psgFrequency)(tone, playedKey, track->finePitch);
  } else {
    channel->frequency = KeyToFrequency(voice.wave, playedKey, track->finePitch);
  }
  // Assigned rather than added, so release and phase bits of the note that held the channel before
  // are gone.
  channel->status = kChannelStart;
  track->flags &= static_cast<uint8_t>(~kTrackChanged);
}
