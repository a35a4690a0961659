// Sound shortcuts the interface uses: delayed and panned sound effects that
// respect the sound-effects option, and music calls for process scripts.
#pragma once

struct Proc;

void StartDelayedCallProc(int song, int delay);  // the song after the delay, unless sound effects are off
void PlaySoundPanned(int song, int screenX);     // unless sound effects are off; panned by the screen x
int ScriptChangeMusic(int song, Proc* proc);     // script callback: ChangeMusic(song, no player)
int ScriptFadeOutMusic(int speed, Proc* proc);   // script callback: FadeOutMusic(speed)
int PanFromScreenX(int x);                       // -96 at the left edge .. 95 at the right
