// The music player interface: sound set-up, the nine players, starting,
// stopping, pausing and fading songs, per-track volume, pitch, pan, tempo and
// modulation, and the conversion of keys to sample frequencies.
#pragma once

#include <cstdint>

#include "engine/sound/records.h"

void SoundInit();                                                         // at every start
void SoundVSync();                                                        // end of every vertical blank
void MusicPlayerInit(MusicPlayer* player, SongTrack* tracks, int count);  // joins the chain
void SoundStopAllChannels();

MusicPlayer* GetMusicPlayer(int index);
uint32_t SongHeaderAddress(int id);    // from the ROM's song table
MusicPlayer* SongMusicPlayer(int id);  // the player the song table names for the song
SongTrack* GetMusicPlayerTracks(int index);

void StartSong(int id);
void MusicPlayerStart(MusicPlayer* player, uint32_t header);
void StartSongUnlessPlaying(int id);
void StartOrContinueSong(int id);
void StopSong(int id);
void ContinueSong(int id);
void MusicPlayerStop(MusicPlayer* player);  // pauses: tracks keep their place
void MusicPlayerContinue(MusicPlayer* player);
void MusicPlayerContinueAlt(MusicPlayer* player);
void PauseAllMusicPlayers();
void ResumeAllMusicPlayers();
void MusicPlayerFadeOut(MusicPlayer* player, int speed);  // then stops
void MusicPlayerFadeOutAlt(MusicPlayer* player, int speed);
void MusicPlayerFadeOutTemporary(MusicPlayer* player, int speed);  // then pauses
void MusicPlayerFadeIn(MusicPlayer* player, int speed);
void InitStartingTracks(MusicPlayer* player);  // set up just-started tracks at once

// Track settings for the enabled tracks in `mask` (bit i = track i).
constexpr uint16_t kAllTracks = 0xFFFF;
void MusicPlayerSetVolume(MusicPlayer* player, uint16_t mask, int volume);  // 256 = normal
void MusicPlayerSetPitch(MusicPlayer* player, uint16_t mask, int pitch);    // 256 = a semitone
void MusicPlayerSetPan(MusicPlayer* player, uint16_t mask, int pan);
void MusicPlayerSetModDepth(MusicPlayer* player, uint16_t mask, int depth);
void MusicPlayerSetLfoSpeed(MusicPlayer* player, uint16_t mask, int speed);
void MusicPlayerSetTempo(MusicPlayer* player, int scale);  // 256 = normal

uint32_t KeyToFrequency(uint32_t wave, int key, int fine);

// The earlier name other subsystems use for InitStartingTracks.
inline void MusicPlayerStopNotes(MusicPlayer* player) { InitStartingTracks(player); }
