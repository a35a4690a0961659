// The song sequencer: each music player advances its tracks by the ticks its
// tempo allows, runs their commands and notes, and keeps the tracks' channels
// in step with volume, pan, pitch and modulation.
#pragma once

#include <cstdint>

#include "engine/sound/records.h"

constexpr int kSongWaitCount = 49;
extern const uint8_t kSongWaitTicks[kSongWaitCount];  // waits 0x80.., note lengths 0xCF..

constexpr int kTicksPerFrameAtTempo = 150;  // tempo 150 at scale 256 gives one tick per frame

void TickSongPlayer(MusicPlayer* player);  // one frame of a player
void StartNoteOnChannel(int noteIndex, MusicPlayer* player, SongTrack* track);
void StopTrackChannels(MusicPlayer* player, SongTrack* track);  // channels off and unowned
void UnlinkChannelFromTrack(MixChannel* channel);
void TrackVolumePitch(MusicPlayer* player, SongTrack* track);  // track-level volume and pitch
void FadeStep(MusicPlayer* player);                            // one frame of a player fade
void InstallTrackCommandTable(SoundCommandTable* table);       // from the constant template
void InitTrackForSongStart(SongTrack* track);                  // what a song's first tick does
void TrackClearModulation(SongTrack* track);                   // LFO phase and value 0

// Commands that the sound set-up puts into the table (0xB9, 0xCD).
void TrackMemoryAccess(MusicPlayer* player, SongTrack* track);
void TrackExtendedCommand(MusicPlayer* player, SongTrack* track);
void EndTrack(MusicPlayer* player, SongTrack* track);
