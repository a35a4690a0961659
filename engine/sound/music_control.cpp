/*
 * Keeps one record of the background music and drives players 0 and 1 from it, leaving timed work
 * to procs. A change of song goes through CrossFadeToSong: if music plays, both players fade out
 * and a delayed-start proc later marks and starts the new song; if none plays, it starts at once.
 * A push pauses player 1 and uses player 0 for the new song, so that a resume can fade player 1
 * back in. The cross-fade, fade-in, delayed-start, push, resume and commit calls do nothing while
 * the music option is off; PlaySongNow doesn't test it.
 */
#include "engine/sound/music_control.h"

#include "engine/core/curves.h"
#include "engine/core/ewram_data.h"
#include "engine/core/play_state.h"
#include "engine/core/save_header.h"
#include "engine/sound/mixer.h"
#include "engine/sound/music_player.h"
#include "engine/sound/shortcuts.h"

namespace {

// CrossFadeToSong, FadeOutMusic and PushMusicAndPlay clear playing as soon as the fade begins but
// leave currentSong, so a number in currentSong alone doesn't mean that the song still counts as
// playing.
struct MusicState {
  int16_t savedSong;  // pushed aside by PushMusicAndPlay; 0 = none
  uint16_t currentSong;
  uint8_t playing;        // 1 while currentSong is the song that plays
  uint8_t player1Paused;  // player 1 was paused by a temporary fade-out
  uint8_t channelMode;    // 8: eight sample channels; 255: seven; 0 at start
};

EWRAM_DATA MusicState gMusic;

// The fade-in ramp and the volume fade that run now; each proc clears its own
// pointer when it ends, however it is ended.
Proc* gFadeInProc;
Proc* gVolumeFadeProc;

constexpr int kFirstSoundEffectPlayer = 2;
constexpr int kLastHeardSong = 127;
constexpr int kDefaultFadeSpeed = 6;
constexpr int kSwitchFadeSpeed = 3;
constexpr int kPushFadeSpeed = 3;
constexpr int kPushStartDelay = 32;
constexpr int kFramesPerFadeStep = 16;
constexpr uint8_t kEightChannels = 8;
constexpr uint8_t kSevenChannels = 7;
constexpr uint8_t kSevenChannelsSet = 255;
constexpr int kVolumeLinearCurve = 0;
constexpr int kVolumeEaseOutCurve = 4;
constexpr int kSwitchEndLabel = 0;

// Songs that need eight sample channels; every other song gets seven.
constexpr int kEightChannelSongs[] = {1, 2, 64, 66, 67, 86, 116};

struct FadeInRamp {
  int step;
  int total;
};

struct VolumeFade {
  int from;
  int to;
  int count;
  int total;
};

struct DelayedSongStart {
  int song;
  int delay;
  MusicPlayer* player;
};

struct MusicSwitch {
  int target;  // -1: the current song stays, only its volume changes
  int from;
  int to;
  int frames;
};

bool MusicIsOff() { return GetGameOption(OptionField::kMusicOff) != 0; }

MusicPlayer* MusicPlayer0() { return GetMusicPlayer(0); }
MusicPlayer* MusicPlayer1() { return GetMusicPlayer(1); }

void InitStartingMusicTracks() {
  InitStartingTracks(MusicPlayer0());
  InitStartingTracks(MusicPlayer1());
}

void FadeOutBothMusicPlayers(int speed) {
  MusicPlayerFadeOut(MusicPlayer0(), speed);
  MusicPlayerFadeOut(MusicPlayer1(), speed);
}

void EndMusicFades() {
  ProcTerminate(gFadeInProc);
  ProcTerminate(gVolumeFadeProc);
}

// The comparison matters when an older ramp ends after a newer one has taken the pointer: clearing
// it then would put the new ramp out of reach of EndMusicFades.
void ForgetFadeInProc(Proc* proc) {
  if (gFadeInProc == proc) gFadeInProc = nullptr;
}

void ForgetVolumeFadeProc(Proc* proc) {
  if (gVolumeFadeProc == proc) gVolumeFadeProc = nullptr;
}

// Uses steps 0 to total - 1, then ends its own proc: a length of 4 gives a total of 64, so the
// volume is written 64 times.
void MusicFadeInStep(Proc* proc) {
  FadeInRamp* ramp = ProcUserArea<FadeInRamp>(proc);
  SetMusicPlayersVolume(Interpolate(kVolumeLinearCurve, 0, kFullVolume, ramp->step, ramp->total));
  if (++ramp->step >= ramp->total) ProcTerminate(proc);
}

void MusicVolumeFadeStep(Proc* proc) {
  VolumeFade* fade = ProcUserArea<VolumeFade>(proc);
  SetMusicPlayersVolume(Interpolate(kVolumeEaseOutCurve, fade->from, fade->to, fade->count, fade->total));
  if (++fade->count < fade->total) return;
  if (fade->to != 0) {
    gMusic.playing = 1;
  } else {
    // StopSong needs the number, so it must run before currentSong is cleared. A fade to any other
    // volume keeps the song and only confirms that it plays.
    StopSong(gMusic.currentSong);
    gMusic.playing = 0;
    gMusic.savedSong = 0;
    gMusic.currentSong = 0;
  }
  ProcTerminate(proc);
}

// The delay is lowered before the test, so a delay of 0 starts the song on the first run and one
// of 32 on the 33rd. player1Paused is left alone because after a push it must stay 1 while the
// pushed song plays.
void DelayedSongStartStep(Proc* proc) {
  DelayedSongStart* start = ProcUserArea<DelayedSongStart>(proc);
  if (--start->delay >= 0) return;
  gMusic.playing = 1;
  gMusic.currentSong = static_cast<uint16_t>(start->song);
  StartSongOnPlayer(start->song, start->player);
  ProcTerminate(proc);
}

// The fade gets this proc as its parent and blocks it, so SwitchStartStep runs only after the fade
// has ended. Target -1 fades straight to the wanted volume; any other target fades to 0. With no
// music playing, or a start volume of 0, there is nothing to fade.
void SwitchFadeOutStep(Proc* proc) {
  const MusicSwitch* change = ProcUserArea<MusicSwitch>(proc);
  if (!gMusic.playing || change->from == 0) return;
  StartMusicVolumeFade(change->from, change->target == -1 ? change->to : 0, change->frames, proc);
  SetMusicPlayersVolume(change->from);
}

void SwitchStartStep(Proc* proc) {
  const MusicSwitch* change = ProcUserArea<MusicSwitch>(proc);
  // Both -1 (volume change only) and 0 (fade to silence) leave here; only a real song number goes
  // on to a start.
  if (change->target < 1) {
    ProcGotoLabel(proc, kSwitchEndLabel);
    return;
  }
  // The fade to 0 has stopped the old song, so this starts the new one at once.
  CrossFadeToSong(change->target, kSwitchFadeSpeed, nullptr);
  // Must follow the start: the volume reaches enabled tracks only, and the start is what enables
  // them.
  SetMusicPlayersVolume(change->to);
}

constexpr ProcCommand kFadeInRampScript[] = {
    ProcCmdEndFirstOther(),
    ProcCmdSetRoutine(MusicFadeInStep),
    ProcCmdEnd(),
};

constexpr ProcCommand kVolumeFadeScript[] = {
    ProcCmdYield(),
    ProcCmdSetRoutine(MusicVolumeFadeStep),
    ProcCmdEnd(),
};

constexpr ProcCommand kMusicSwitchScript[] = {
    ProcCmdSleep(1), ProcCmdCall(SwitchFadeOutStep), ProcCmdSleep(1), ProcCmdCall(SwitchStartStep),
    ProcCmdSleep(8), ProcCmdLabel(kSwitchEndLabel),  ProcCmdYield(),  ProcCmdEnd(),
};

void SpawnDelayedSongStart(int song, int delay, MusicPlayer* player) {
  Proc* proc = ProcSpawn(kDelayedSongStartScript, 3);
  *ProcUserArea<DelayedSongStart>(proc) = {song, delay, player};
}

}  // namespace

// Defined outside the unnamed namespace so that it is the same array the header declares extern;
// that declaration also gives the constexpr array external linkage.
constexpr ProcCommand kDelayedSongStartScript[] = {
    ProcCmdSetRoutine(DelayedSongStartStep),
    ProcCmdEnd(),
};

int GetPlayingSongId() { return gMusic.currentSong; }

bool IsMusicPlaying() { return gMusic.playing; }

// Numbers up to 127 choose the channel count and are marked as heard. Higher ones skip both, so
// starting a sound effect leaves channelMode as the music set it.
void StartSongOnPlayer(int song, MusicPlayer* player) {
  if (song <= kLastHeardSong) {
    ChooseSoundChannelsForSong(song);
    if (gSaveMemoryHooks.setUnlockRecordBit) gSaveMemoryHooks.setUnlockRecordBit(nullptr, song);
  }
  if (player) {
    MusicPlayerStart(player, SongHeaderAddress(song));
  } else {
    StartSong(song);
  }
}

// The sound mode is set only when the count has to change: song 64 after song 2 finds channelMode
// at 8 already and makes no call. The count sits from bit 8 up, so eight channels are passed as
// 0x800.
void ChooseSoundChannelsForSong(int song) {
  for (int eightChannelSong : kEightChannelSongs) {
    if (song != eightChannelSong) continue;
    if (gMusic.channelMode != kEightChannels) {
      gMusic.channelMode = kEightChannels;
      SetSoundMode(kEightChannels << 8);
    }
    return;
  }
  if (gMusic.channelMode != kSevenChannelsSet) UseSevenSoundChannels();
}

// Leaves 255 in channelMode, the value ChooseSoundChannelsForSong tests for. A plain 7, as
// SetSoundChannelCount(7) stores, doesn't match it, so the next seven-channel song sets the mode
// once more.
void UseSevenSoundChannels() {
  gMusic.channelMode = kSevenChannels;
  SetSoundMode(kSevenChannels << 8);
  gMusic.channelMode = kSevenChannelsSet;
}

void SetSoundChannelCount(int count) {
  gMusic.channelMode = static_cast<uint8_t>(count);
  SetSoundMode(static_cast<uint32_t>(count) << 8);
}

void PlaySongNow(int song, MusicPlayer* player) {
  gMusic.playing = 1;
  gMusic.player1Paused = 0;
  gMusic.currentSong = static_cast<uint16_t>(song);
  StartSongOnPlayer(song, player);
  InitStartingMusicTracks();
}

void PlaySongNowIfNew(int song) {
  if (song == gMusic.currentSong) return;
  if (gMusic.playing) SetMusicPlayersVolume(0);
  PlaySongNow(song, nullptr);
}

void CrossFadeToSong(int song, int speed, MusicPlayer* player) {
  if (MusicIsOff()) return;
  if (song == gMusic.currentSong && gMusic.playing) return;
  // A start still waiting from an earlier change would otherwise replace this song later. During
  // such a wait playing is 0, so a second change starts its song at once.
  CancelDelayedSongStart();
  if (!gMusic.playing) {
    PlaySongNow(song, player);
    return;
  }
  // A running ramp would keep writing track volumes during the fade-out, and a volume fade that
  // reached 0 would clear the music state.
  EndMusicFades();
  if (speed < 0) speed = kDefaultFadeSpeed;
  FadeOutBothMusicPlayers(speed);
  gMusic.playing = 0;
  // The wait grows with the fade: speed 3 gives 48 frames, the default 6 gives 96.
  SpawnDelayedSongStart(song, speed * kFramesPerFadeStep, player);
}

void ChangeMusic(int song, MusicPlayer* player) { CrossFadeToSong(song, kSwitchFadeSpeed, player); }

void ChangeMusicWithFade(int song, int speed, MusicPlayer* player) { CrossFadeToSong(song, speed, player); }

void PlaySongFadeIn(int song, int lengthIn16Frames, MusicPlayer* player) {
  if (MusicIsOff()) return;
  gMusic.playing = 1;
  gMusic.player1Paused = 0;
  gMusic.currentSong = static_cast<uint16_t>(song);
  // The ramp's first command ends a ramp that still runs.
  Proc* ramp = ProcSpawn(kFadeInRampScript, 3);
  *ProcUserArea<FadeInRamp>(ramp) = {0, lengthIn16Frames * kFramesPerFadeStep};
  ProcSetOnEnd(ramp, ForgetFadeInProc);
  gFadeInProc = ramp;
  // Stopping both players first keeps a song already under way there from counting as busy, which
  // could make MusicPlayerStart refuse the new one by priority.
  MusicPlayerStop(MusicPlayer0());
  MusicPlayerStop(MusicPlayer1());
  StartSongOnPlayer(song, player);
  InitStartingMusicTracks();
  SetMusicPlayersVolume(0);
}

// Adds to the starts already waiting instead of replacing them; CancelDelayedSongStart finds them
// by script and ends them all.
void StartDelayedSong(int song, int delay, MusicPlayer* player) {
  if (MusicIsOff()) return;
  SpawnDelayedSongStart(song, delay, player);
}

void CancelDelayedSongStart() { ProcTerminateAllByScript(kDelayedSongStartScript); }

void FadeOutMusic(int speed) {
  EndMusicFades();
  FadeOutBothMusicPlayers(speed < 0 ? kDefaultFadeSpeed : speed);
  gMusic.playing = 0;
}

// The flag is set now although the pause comes when the fade ends; it tells a later push that
// player 1 needs no second fade.
void FadeOutMusicKeepSecond(int speed) {
  EndMusicFades();
  if (speed < 0) speed = kDefaultFadeSpeed;
  MusicPlayerFadeOut(MusicPlayer0(), speed);
  MusicPlayerFadeOutTemporary(MusicPlayer1(), speed);
  gMusic.playing = 0;
  gMusic.player1Paused = 1;
}

void FadeOutOtherSoundPlayers(int speed) {
  if (speed == 0) speed = kDefaultFadeSpeed;
  for (int i = kFirstSoundEffectPlayer; i < kMusicPlayerCount; ++i)
    MusicPlayerFadeOut(GetMusicPlayer(i), speed);
}

void SetMusicPlayersVolume(int volume) {
  MusicPlayerSetVolume(MusicPlayer0(), kAllTracks, volume);
  MusicPlayerSetVolume(MusicPlayer1(), kAllTracks, volume);
}

void SetSoundEffectPlayersVolume(int volume) {
  for (int i = kFirstSoundEffectPlayer; i < kMusicPlayerCount; ++i) {
    MusicPlayerSetVolume(GetMusicPlayer(i), kAllTracks, volume);
  }
}

// Example: with song 40 current, a push of 50 saves 40, fades player 1 to a pause and starts 50 on
// player 0 after the delay. ResumeSavedSong then fades player 0 out and player 1 in, and makes 40
// current again.
void PushMusicAndPlay(int song) {
  if (MusicIsOff()) return;
  gMusic.savedSong = static_cast<int16_t>(gMusic.currentSong);
  if (!gMusic.player1Paused) MusicPlayerFadeOutTemporary(MusicPlayer1(), kPushFadeSpeed);
  gMusic.playing = 0;
  // Player 1 now waits, paused, for ResumeSavedSong: a second push must not
  // fade it again.
  gMusic.player1Paused = 1;
  if (song != 0) SpawnDelayedSongStart(song, kPushStartDelay, MusicPlayer0());
}

void ResumeSavedSong() { ResumeSavedSongAtSpeed(kDefaultFadeSpeed); }

// The speed applies to the returning player 1 only; player 0 leaves at speed 3. A saved number of
// 0 means that nothing was pushed, so nothing happens.
void ResumeSavedSongAtSpeed(int speed) {
  if (MusicIsOff() || gMusic.savedSong == 0) return;
  MusicPlayerFadeOut(MusicPlayer0(), kPushFadeSpeed);
  MusicPlayerFadeIn(MusicPlayer1(), speed);
  gMusic.playing = 1;
  gMusic.player1Paused = 0;
  gMusic.currentSong = static_cast<uint16_t>(gMusic.savedSong);
  gMusic.savedSong = 0;
}

// Changes the numbers only: neither player is touched, and with nothing saved currentSong becomes
// 0.
void CommitSavedSongId() {
  if (MusicIsOff()) return;
  gMusic.currentSong = static_cast<uint16_t>(gMusic.savedSong);
  gMusic.savedSong = 0;
}

Proc* StartMusicVolumeFade(int from, int to, int frames, Proc* parent) {
  Proc* proc = ProcSpawnBlockingOrTree3(kVolumeFadeScript, parent);
  *ProcUserArea<VolumeFade>(proc) = {from, to, 0, frames};
  ProcSetOnEnd(proc, ForgetVolumeFadeProc);
  // The script yields before its first step, so the starting volume is set here to hold until
  // then.
  SetMusicPlayersVolume(from == 0 ? 1 : from);
  gVolumeFadeProc = proc;
  return proc;
}

// A song that already plays becomes target -1, so only its volume moves; if the two volumes are
// also equal, no proc is needed.
void StartMusicSwitchProc(int song, int from, int to, int frames, Proc* parent) {
  const bool sameSongPlays = gMusic.playing && song == gMusic.currentSong;
  if (from == to && sameSongPlays) return;
  Proc* proc = ProcSpawnBlockingOrTree3(kMusicSwitchScript, parent);
  *ProcUserArea<MusicSwitch>(proc) = {sameSongPlays ? -1 : song, from, to, frames};
}

bool IsMusicSwitchRunning() { return ProcFindByScript(kMusicSwitchScript) != nullptr; }

bool IsMusicVolumeFadeRunning() { return ProcFindByScript(kVolumeFadeScript) != nullptr; }

// Waiting starts are cancelled first, or one of them would start its song after the music had been
// ended.
void EndMusicNow() {
  CancelDelayedSongStart();
  FadeOutBothMusicPlayers(1);
  gMusic.savedSong = 0;
  gMusic.currentSong = 0;
}

// Song 0 makes the switch fade the playing song to silence and then leave without starting
// another.
void FadeOutMusicOver(int frames) { StartMusicSwitchProc(0, 256, 0, frames, nullptr); }

void SwitchMusicQuick(int song) { StartMusicSwitchProc(song, 256, 256, 32, nullptr); }
