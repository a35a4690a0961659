/*
 * Starts, pauses, fades and adjusts songs on the music players, whose tracks the sequencer then
 * plays tick by tick. SoundInit must run first: it sets up the sound area, then links each player
 * that has tracks into the chain the area calls. A song number leads through the song table to a
 * header and a player, and MusicPlayerStart turns the header into track positions. Most changes to
 * a player are bracketed by BeginPlayerOperation and EndPlayerOperation, which use its ident as a
 * lock; a request that finds it busy is dropped, not queued.
 */
#include "engine/sound/music_player.h"

#include <algorithm>

#include "engine/sound/mixer.h"
#include "engine/sound/records.h"
#include "engine/sound/sequencer.h"
#include "engine/sound/tone_channels.h"

namespace {

SoundArea gSoundArea;

constexpr uint32_t kSetUpSoundMode = 0x0094D700;  // 7 channels, volume 13, index 4, bias 01
constexpr uint16_t kTempoAtStart = 150;
constexpr uint16_t kTempoScaleNormal = 256;
constexpr uint16_t kFadeOutThenStop = 256;
constexpr uint16_t kFadeOutThenPause = 256 | kFadePauses;
constexpr uint16_t kFadeInFromSilence = kFadeIn;

// 2^31 x 2^(i/12): one octave of sample-voice pitch ratios.
constexpr uint32_t kSemitoneRatios[12] = {
    0x80000000, 0x879C7C97, 0x8FACD61E, 0x9837F052, 0xA14517CC, 0xAADC0848,
    0xB504F334, 0xBFC886BB, 0xCB2FF52A, 0xD744FCCB, 0xE411F03A, 0xF1A1BF39,
};
// KeyToFrequency also reads the next key, and 179 is the last that ScaleRatio can take: 179 / 12 =
// 14 gives a shift of 0, while 180 would make the shift negative.
constexpr int kHighestScaleKey = 178;

// Refuses a null player, one that is not set up and one already in use. Callers must pair success
// with EndPlayerOperation on every way out, or the player stays locked; a nested operation on the
// same player does nothing.
bool BeginPlayerOperation(MusicPlayer* player) {
  if (!player || player->ident != kSoundIdentIdle) return false;
  player->ident = kSoundIdentBusy;
  return true;
}

void EndPlayerOperation(MusicPlayer* player) { player->ident = kSoundIdentIdle; }

SongTrack* PlayerTracks(const MusicPlayer* player) { return SoundPointer<SongTrack>(player->tracks); }

// Song numbers are 16 bits wide; wider values (an event's slot, say) keep
// their low half rather than index past the table.
const SongTableEntry& SongEntry(int id) {
  return ConsoleAddress<const SongTableEntry>(kSongTableAddress)[static_cast<uint16_t>(id)];
}

// Indexes come from 16-bit song table fields: within the ROM region.
const PlayerTableEntry& PlayerEntry(int index) {
  return ConsoleAddress<const PlayerTableEntry>(kPlayerTableAddress)[static_cast<uint16_t>(index)];
}

// The player of song `id` when it holds that song, else null.
MusicPlayer* PlayerHoldingSong(int id) {
  const SongTableEntry& entry = SongEntry(id);
  MusicPlayer* player = GetMusicPlayer(entry.player);
  return player && player->song == entry.header ? player : nullptr;
}

bool HasPlayingTrack(const MusicPlayer* player) { return player->status & kPlayerTrackBits; }
bool IsPaused(const MusicPlayer* player) { return player->status & kPlayerStopped; }

void SetFade(MusicPlayer* player, int speed, uint16_t fadeVolume) {
  if (!BeginPlayerOperation(player)) return;
  player->fadeInterval = static_cast<uint16_t>(speed);
  player->fadeCountdown = static_cast<uint16_t>(speed);
  player->fadeVolume = fadeVolume;
  // A fade-out that ended in a pause leaves the player stopped, so a fade-in has to release it as
  // well.
  if (fadeVolume & kFadeIn) player->status &= ~kPlayerStopped;
  EndPlayerOperation(player);
}

// Applies the change to each enabled track whose mask bit is set; mask 5 picks tracks 0 and 2. It
// runs with the player locked, so the change must work on the track directly and not call another
// player operation.
template <typename Change>
void ChangeTracks(MusicPlayer* player, uint16_t mask, Change change) {
  if (!BeginPlayerOperation(player)) return;
  SongTrack* tracks = PlayerTracks(player);
  for (int i = 0; i < player->trackCount; ++i) {
    if ((mask >> i & 1) && (tracks[i].flags & kTrackEnabled)) change(tracks[i]);
  }
  EndPlayerOperation(player);
}

// 2^31 x 2^(k/12) scaled to the octave of scale entry k: (14 - k / 12) x 16 + k % 12.
uint32_t ScaleRatio(int key) { return kSemitoneRatios[key % 12] >> (14 - key / 12); }

}  // namespace

// The area comes first because MusicPlayerInit works on the current area and its command table.
// Table entries without tracks are never linked into the chain.
void SoundInit() {
  SoundAreaInit(&gSoundArea);
  SoundCommandTable& table = gSoundDriverTables.commandTable;
  table.commands[kCommandMemoryAccess] = TrackMemoryAccess;
  table.commands[kCommandExtended] = TrackExtendedCommand;
  SoundInitPsgChannels(gToneChannels);
  SetSoundMode(kSetUpSoundMode);
  for (int i = 0; i < kMusicPlayerCount; ++i) {
    const PlayerTableEntry& entry = PlayerEntry(i);
    MusicPlayer* player = MusicPlayerRecord(i);
    if (entry.trackCount != 0) {
      // Kept within the room of the player's track array.
      const int count = std::min<int>({entry.trackCount, kMaxPlayerTracks, kMusicPlayerSlots[i].room});
      MusicPlayerInit(player, MusicPlayerTrackRecords(i), count);
    }
    // Written after MusicPlayerInit, which clears the player record.
    player->priorityTest = entry.priorityTest;
    player->memoryAccess = SoundAddress(gSoundDriverTables.memoryAccess);
  }
}

void SoundVSync() { MixSoundFrame(); }

// Call once per player. A second call for the player at the head of the chain would store that
// player as its own successor, and the chain would never end.
void MusicPlayerInit(MusicPlayer* player, SongTrack* tracks, int count) {
  if (count == 0) return;
  SoundArea* area = CurrentSoundArea();
  if (!area || area->ident != kSoundIdentIdle) return;
  area->ident = kSoundIdentBusy;
  SoundPointer<const SoundCommandTable>(area->commandTable)->clearMixChannel(player);
  player->tracks = SoundAddress(tracks);
  player->trackCount = static_cast<uint8_t>(std::min(count, kMaxPlayerTracks));
  player->status = kPlayerStopped;
  for (int i = 0; i < player->trackCount; ++i) tracks[i].flags = 0;
  // The old head of the chain is kept in this player before the area's hook is replaced; in the
  // other order the players that joined earlier would be lost.
  player->chainRoutine = area->playerHook;
  player->chainArgument = area->playerHookArgument;
  area->playerHook = SoundAddress(&TickSongPlayer);
  area->playerHookArgument = SoundAddress(player);
  // The player becomes idle only now, with tracks and chain in place, so that other operations can
  // use it.
  player->ident = kSoundIdentIdle;
  area->ident = kSoundIdentIdle;
}

// Silences what sounds at this moment but leaves the players alone, so songs that run go on to
// start new notes.
void SoundStopAllChannels() {
  SoundArea* area = CurrentSoundArea();
  if (!area) return;
  for (MixChannel& channel : area->channels) channel.status = 0;
  if (area->psgChannels == 0) return;
  MixChannel* tones = SoundPointer<MixChannel>(area->psgChannels);
  for (int i = 0; i < kToneChannelCount; ++i) {
    // The off routine numbers tone channels from 1, the array from 0.
    SoundRoutine<PsgOffRoutine>(area->psgOff)(i + 1);
    tones[i].status = 0;
  }
}

// Players past the fixed ones are records in work RAM that the ROM's player
// table names; a name anywhere else (a damaged table) gives none.
MusicPlayer* GetMusicPlayer(int index) {
  if (index >= 0 && index < kMusicPlayerCount) return MusicPlayerRecord(index);
  const uint32_t address = PlayerEntry(index).player;
  return IsSoundRam(address, sizeof(MusicPlayer)) ? SoundPointer<MusicPlayer>(address) : nullptr;
}

uint32_t SongHeaderAddress(int id) { return SongEntry(id).header; }

MusicPlayer* SongMusicPlayer(int id) { return GetMusicPlayer(SongEntry(id).player); }

SongTrack* GetMusicPlayerTracks(int index) {
  if (index >= 0 && index < kMusicPlayerCount) return MusicPlayerTrackRecords(index);
  const uint32_t address = PlayerEntry(index).tracks;
  return IsSoundRam(address, sizeof(SongTrack)) ? SoundPointer<SongTrack>(address) : nullptr;
}

// A table entry may yield no player; MusicPlayerStart then does nothing, since
// BeginPlayerOperation refuses null.
void StartSong(int id) {
  const SongTableEntry& entry = SongEntry(id);
  MusicPlayerStart(GetMusicPlayer(entry.player), entry.header);
}

// Replaces the player's song unless the priority test forbids it. All tracks are reset, including
// those the new song doesn't use, so nothing of the old song plays on.
void MusicPlayerStart(MusicPlayer* player, uint32_t header) {
  if (!BeginPlayerOperation(player)) return;
  const SongHeader song = ReadSongRecord<SongHeader>(header);
  SongTrack* tracks = PlayerTracks(player);
  // The start flag on track 0 covers a song started a moment ago: status was just set to 0, so its
  // track bits can't show yet that it plays.
  const bool busy = player->song != 0 &&
                    ((tracks[0].flags & kTrackStart) || (!IsPaused(player) && HasPlayingTrack(player)));
  // Equal priority wins: a busy player at 10 refuses a song of 5 but takes one of 10. The lock
  // must be released before leaving.
  if (player->priorityTest && busy && player->priority > song.priority) {
    EndPlayerOperation(player);
    return;
  }
  player->status = 0;
  player->song = header;
  player->voiceTable = song.voiceTable;
  player->priority = song.priority;
  player->tickCount = 0;
  player->tempo = kTempoAtStart;
  player->tempoScale = kTempoScaleNormal;
  player->tempoStep = kTempoAtStart;
  player->tempoAccumulator = 0;
  player->fadeInterval = 0;
  // A song with more tracks than the player has loses the extra ones: 10 tracks on a player of 8
  // start 8.
  const int used = std::min(song.trackCount, player->trackCount);
  for (int i = 0; i < player->trackCount; ++i) {
    // Must come before channels is cleared below, while the track can still reach the channels it
    // holds.
    StopTrackChannels(player, &tracks[i]);
    if (i < used) {
      tracks[i].flags = kTrackEnabled | kTrackStart;
      tracks[i].channels = 0;
      // The track addresses follow the header as 32-bit words, so track 2 is read 8 bytes past its
      // end.
      tracks[i].position = ReadSongWord(header + sizeof(SongHeader) + 4 * i);
    } else {
      tracks[i].flags = 0;
    }
  }
  // Bit 7 marks a reverb value that the song sets itself; without it the current sound mode stays.
  if (song.reverb & 0x80) SetSoundMode(song.reverb);
  EndPlayerOperation(player);
}

// A paused song counts as not playing here and starts again from the beginning;
// StartOrContinueSong lets it go on instead.
void StartSongUnlessPlaying(int id) {
  const SongTableEntry& entry = SongEntry(id);
  MusicPlayer* player = GetMusicPlayer(entry.player);
  if (!player) return;
  if (player->song == entry.header && HasPlayingTrack(player) && !IsPaused(player)) return;
  MusicPlayerStart(player, entry.header);
}

// A song whose tracks have all ended has no track bits left, so it starts anew even if the player
// still holds its header.
void StartOrContinueSong(int id) {
  const SongTableEntry& entry = SongEntry(id);
  MusicPlayer* player = GetMusicPlayer(entry.player);
  if (!player) return;
  if (player->song == entry.header && HasPlayingTrack(player)) {
    if (IsPaused(player)) MusicPlayerContinue(player);
    return;
  }
  MusicPlayerStart(player, entry.header);
}

// Acts only while the player still holds this song, so a late stop can't silence the song that
// took its place.
void StopSong(int id) {
  if (MusicPlayer* player = PlayerHoldingSong(id)) MusicPlayerStop(player);
}

void ContinueSong(int id) {
  if (MusicPlayer* player = PlayerHoldingSong(id)) MusicPlayerContinue(player);
}

void MusicPlayerStop(MusicPlayer* player) {
  if (!BeginPlayerOperation(player)) return;
  player->status |= kPlayerStopped;
  SongTrack* tracks = PlayerTracks(player);
  for (int i = 0; i < player->trackCount; ++i) StopTrackChannels(player, &tracks[i]);
  EndPlayerOperation(player);
}

// Only clears the stop flag: the notes that the stop cut off are not struck again, and sound
// returns with the next ones the tracks reach.
void MusicPlayerContinue(MusicPlayer* player) {
  if (!BeginPlayerOperation(player)) return;
  player->status &= ~kPlayerStopped;
  EndPlayerOperation(player);
}

void MusicPlayerContinueAlt(MusicPlayer* player) { MusicPlayerContinue(player); }

void PauseAllMusicPlayers() {
  for (int i = 0; i < kMusicPlayerCount; ++i) MusicPlayerStop(GetMusicPlayer(i));
}

// No record tells which players were paused before PauseAllMusicPlayers, so every one is released.
void ResumeAllMusicPlayers() {
  for (int i = 0; i < kMusicPlayerCount; ++i) MusicPlayerContinue(GetMusicPlayer(i));
}

void MusicPlayerFadeOut(MusicPlayer* player, int speed) { SetFade(player, speed, kFadeOutThenStop); }
void MusicPlayerFadeOutAlt(MusicPlayer* player, int speed) { SetFade(player, speed, kFadeOutThenStop); }
void MusicPlayerFadeOutTemporary(MusicPlayer* player, int speed) {
  SetFade(player, speed, kFadeOutThenPause);
}
void MusicPlayerFadeIn(MusicPlayer* player, int speed) { SetFade(player, speed, kFadeInFromSilence); }

void InitStartingTracks(MusicPlayer* player) {
  if (!BeginPlayerOperation(player)) return;
  SongTrack* tracks = PlayerTracks(player);
  for (int i = 0; i < player->trackCount; ++i) {
    // Compares the whole flags value, which means "both bits set" only as long as these two are
    // the highest bits of flags.
    if (tracks[i].flags >= (kTrackEnabled | kTrackStart)) InitTrackForSongStart(&tracks[i]);
  }
  EndPlayerOperation(player);
}

void MusicPlayerSetVolume(MusicPlayer* player, uint16_t mask, int volume) {
  ChangeTracks(player, mask, [volume](SongTrack& track) {
    // Stored in quarter steps to fit a byte: 256 becomes 64, and 1023 is the highest volume that
    // doesn't wrap.
    track.volumeAdjust = static_cast<uint8_t>(volume >> 2);
    track.flags |= kTrackVolumeChanged;
  });
}

// Splits the pitch into whole semitones and an upward fraction: 384 gives 1 and 128, one and a
// half semitones up; -128 gives -1 and 128, half a semitone down.
void MusicPlayerSetPitch(MusicPlayer* player, uint16_t mask, int pitch) {
  ChangeTracks(player, mask, [pitch](SongTrack& track) {
    track.keyShiftAdjust = static_cast<int8_t>(pitch >> 8);
    track.pitchAdjust = static_cast<uint8_t>(pitch & 0xFF);
    track.flags |= kTrackPitchChanged;
  });
}

void MusicPlayerSetPan(MusicPlayer* player, uint16_t mask, int pan) {
  ChangeTracks(player, mask, [pan](SongTrack& track) {
    track.panAdjust = static_cast<int8_t>(pan);
    // Pan has no flag of its own here; a change of volume and a change of pan are announced the
    // same way.
    track.flags |= kTrackVolumeChanged;
  });
}

void MusicPlayerSetModDepth(MusicPlayer* player, uint16_t mask, int depth) {
  ChangeTracks(player, mask, [depth](SongTrack& track) {
    track.modDepth = static_cast<uint8_t>(depth);
    // Depth 0 also clears the modulation the track has built up, as speed 0 does in
    // MusicPlayerSetLfoSpeed.
    if (depth == 0) TrackClearModulation(&track);
  });
}

void MusicPlayerSetLfoSpeed(MusicPlayer* player, uint16_t mask, int speed) {
  ChangeTracks(player, mask, [speed](SongTrack& track) {
    track.lfoSpeed = static_cast<uint8_t>(speed);
    if (speed == 0) TrackClearModulation(&track);
  });
}

// The song's own tempo is kept and only the step derived from it changes: tempo 150 at scale 128
// gives a step of 75. A new song resets the scale to 256.
void MusicPlayerSetTempo(MusicPlayer* player, int scale) {
  if (!BeginPlayerOperation(player)) return;
  player->tempoScale = static_cast<uint16_t>(scale);
  player->tempoStep = static_cast<uint16_t>(player->tempoScale * player->tempo >> 8);
  EndPlayerOperation(player);
}

// Finds the ratios of the key and the next one, moves between them by fine / 256, and scales the
// wave's base frequency by the result. Key 60 has the ratio 0x80000000 >> 9 = 0x400000 and key 72
// twice that, one octave up. The key must not be negative, since its remainder indexes the ratio
// table.
uint32_t KeyToFrequency(uint32_t wave, int key, int fine) {
  // Moves the 8-bit fraction to the top of the word: 128 becomes 0x80000000, half of the way to
  // the next key.
  uint32_t fineFactor = static_cast<uint32_t>(fine) << 24;
  // Keys above the scale are held at its top, with the fraction at 255 / 256.
  if (key > kHighestScaleKey) {
    key = kHighestScaleKey;
    fineFactor = 0xFF000000;
  }
  const uint32_t low = ScaleRatio(key);
  const uint32_t high = ScaleRatio(key + 1);
  const uint32_t baseFrequency = ReadSongWord(wave + offsetof(WaveHeader, baseFrequency));
  return MulHigh32(baseFrequency, low + MulHigh32(high - low, fineFactor));
}
