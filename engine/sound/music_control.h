// Background music control above the music players: the current song,
// cross-fades, fade-ins, music volume ramps, a song pushed aside by another
// and brought back, the channel count by song, and heard-song marks.
// Music plays on players 0 and 1; players 2..8 carry sound effects.
#pragma once

#include <cstdint>

#include "engine/core/proc.h"
#include "engine/sound/records.h"

constexpr int kFullVolume = 256;

int GetPlayingSongId();
bool IsMusicPlaying();                                  // currentSong is the song that plays
void StartSongOnPlayer(int song, MusicPlayer* player);  // null: the song's own player
void ChooseSoundChannelsForSong(int song);              // 7 or 8 sample channels
void UseSevenSoundChannels();
void SetSoundChannelCount(int count);
void PlaySongNow(int song, MusicPlayer* player);
void PlaySongNowIfNew(int song);
void CrossFadeToSong(int song, int speed, MusicPlayer* player);
void ChangeMusic(int song, MusicPlayer* player);  // cross-fade at speed 3
void ChangeMusicWithFade(int song, int speed, MusicPlayer* player);
void PlaySongFadeIn(int song, int lengthIn16Frames, MusicPlayer* player);
void StartDelayedSong(int song, int delay, MusicPlayer* player);
void CancelDelayedSongStart();
void FadeOutMusic(int speed);              // negative: 6
void FadeOutMusicKeepSecond(int speed);    // player 1 pauses at the end
void FadeOutOtherSoundPlayers(int speed);  // 0: 6
void SetMusicPlayersVolume(int volume);    // 256 = normal
void SetSoundEffectPlayersVolume(int volume);
void PushMusicAndPlay(int song);  // 0: only pushes the current song aside
void ResumeSavedSong();
void ResumeSavedSongAtSpeed(int speed);
void CommitSavedSongId();
Proc* StartMusicVolumeFade(int from, int to, int frames, Proc* parent);  // null parent: tree 3
void StartMusicSwitchProc(int song, int from, int to, int frames, Proc* parent);
bool IsMusicSwitchRunning();
bool IsMusicVolumeFadeRunning();
void EndMusicNow();

// The process that a cross-fade or a push leaves running until its song starts.
extern const ProcCommand kDelayedSongStartScript[];

// Earlier names other subsystems use.
inline bool IsMusicSuspended() { return IsMusicPlaying(); }
inline void SuspendMusic(int speed) { ResumeSavedSongAtSpeed(speed); }

void FadeOutMusicOver(int frames);  // music volume 256 to 0 over the frames
void SwitchMusicQuick(int song);    // the song at full volume, switched over 32 frames
