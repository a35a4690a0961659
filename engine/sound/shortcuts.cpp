#include "engine/sound/shortcuts.h"

#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/core/timed_procs.h"
#include "engine/sound/music_control.h"
#include "engine/sound/music_player.h"
#include "engine/sound/records.h"
#include "port/core/memory_map.h"

namespace {

// Tested when the sound plays, not when it is queued.
void PlaySoundUnlessOff(int32_t song) {
  if (!SoundEffectsOff()) StartSong(song);
}

}  // namespace

void StartDelayedCallProc(int song, int delay) { StartDelayedCall(PlaySoundUnlessOff, song, delay); }

void PlaySoundPanned(int song, int screenX) {
  if (SoundEffectsOff()) return;
  StartSong(song);
  MusicPlayerSetPan(SongMusicPlayer(song), kAllTracks, PanFromScreenX(screenX));
}

// Script callbacks of the call-with-argument command; the script goes on in the same frame.
int ScriptChangeMusic(int song, Proc*) {
  ChangeMusic(song, nullptr);
  return 1;
}

int ScriptFadeOutMusic(int speed, Proc*) {
  FadeOutMusic(speed);
  return 1;
}

int PanFromScreenX(int x) {
  if (x < 0) return -96;
  if (x >= 240) return 95;
  return x * 192 / 240 - 96;
}
