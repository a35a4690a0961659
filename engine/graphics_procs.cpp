// Short timed processes: waits, delayed calls, palette cycles and the wait
// for the logic lock; and the queued tile-row copy.
#include <cstdint>

#include "engine/graphics.h"
#include "engine/main_loop.h"
#include "engine/music_control.h"
#include "engine/music_player.h"
#include "engine/palette.h"
#include "engine/proc.h"
#include "engine/sound_records.h"
#include "engine/vram_queue.h"
#include "port/core/firmware.h"
#include "port/core/memory_map.h"
#include "rules/game_slots.h"

namespace {

// Counted down by WaitFramesStep, which tests before it subtracts: a value of 2 takes two counting
// steps and ends the routine on the third.
struct WaitFramesProc {
  int32_t framesLeft;
};

constexpr ProcCommand kWaitFramesScript[] = {
    ProcCmdYield(),
    ProcCmdSetRoutine(WaitFramesStep),
    ProcCmdEnd(),
};

// A delay of d fires at the (d + 1)-th step: the delay is tested before it is counted down.
struct DelayedCallbackProc {
  ProcRoutine function;
  int32_t delay;
};

void DelayedCallbackStep(Proc* proc) {
  DelayedCallbackProc* call = ProcUserArea<DelayedCallbackProc>(proc);
  if (call->delay-- != 0) return;
  // The function gets this same process and runs before its routine is stopped. By now delay is
  // -1, which no longer matters once the stop has been made.
  call->function(proc);
  ProcStopRoutine(proc);
}

constexpr ProcCommand kDelayedCallbackScript[] = {
    ProcCmdSetRoutine(DelayedCallbackStep),
    ProcCmdEnd(),
};

// Unlike DelayedCallbackProc, the function receives a stored argument, not the process.
struct DelayedCallProc {
  DelayedFunction function;
  int32_t argument;
  int32_t delay;
};

void DelayedCallStep(Proc* proc) {
  DelayedCallProc* call = ProcUserArea<DelayedCallProc>(proc);
  if (call->delay-- != 0) return;
  call->function(call->argument);
  ProcStopRoutine(proc);
}

constexpr ProcCommand kDelayedCallScript[] = {
    ProcCmdSetRoutine(DelayedCallStep),
    ProcCmdEnd(),
};

// Only the pointer to the source colours is kept, so they must stay valid, at least count of them,
// while the cycle runs.
struct PaletteCycleProc {
  const uint16_t* source;
  uint16_t destinationOffset;  // bytes into the palette buffer
  uint16_t count;              // colours
  uint16_t interval;
  // Steps since the last write; StartCycle presets it to the interval.
  uint16_t counter;
  // Counts the writes made and is reduced modulo count only when used.
  uint16_t position;
  uint16_t reverse;
};

// Every `interval` frames the colours turn one further: colours c..count-1
// go first, then 0..c-1.
void PaletteCycleStep(Proc* proc) {
  PaletteCycleProc* cycle = ProcUserArea<PaletteCycleProc>(proc);
  // With an interval of 4 the preset counter becomes 5 on the first step and writes at once; later
  // writes come on each fourth step.
  if (++cycle->counter < cycle->interval) return;
  cycle->counter = 0;
  int first = BiosModulo(cycle->position, cycle->count);
  // Counts the starting colour down instead of up: with 8 colours it runs 7, 6, 5 and so on, which
  // turns the colours the other way.
  if (cycle->reverse) first = cycle->count - 1 - first;
  // With 8 colours and first 3, tail is 5: colours 3..7 fill entries 0..4, then colours 0..2 go 10
  // bytes further on. Together the two loads rewrite the whole range.
  const int tail = cycle->count - first;
  LoadPaletteData(cycle->source + first, cycle->destinationOffset, tail * 2);
  LoadPaletteData(cycle->source, cycle->destinationOffset + tail * 2, first * 2);
  ++cycle->position;
}

constexpr ProcCommand kPaletteCycleScript[] = {
    ProcCmdSetRoutine(PaletteCycleStep),
    ProcCmdEnd(),
};

// The size is in bytes, two per colour, and is halved for count; destinationOffset stays in bytes
// as LoadPaletteData takes it.
Proc* StartCycle(const uint16_t* source, int destinationOffset, int size, int interval, Proc* parent,
                 bool reverse) {
  Proc* proc = ProcSpawn(kPaletteCycleScript, parent);
  PaletteCycleProc* cycle = ProcUserArea<PaletteCycleProc>(proc);
  cycle->source = source;
  cycle->destinationOffset = static_cast<uint16_t>(destinationOffset);
  cycle->count = static_cast<uint16_t>(size / 2);
  cycle->interval = static_cast<uint16_t>(interval);
  cycle->counter = static_cast<uint16_t>(interval);  // the first step already writes
  cycle->position = 0;
  cycle->reverse = reverse;
  return proc;
}

// The pause depth seen when the wait began, kept in 8 bits.
struct LogicUnpauseProc {
  uint8_t depth;
};

void LogicUnpauseStep(Proc* proc) {
  // The wait ends on a step that finds the depth equal to the recorded one, so a pause taken after
  // the wait began has to be released first. With an unchanged depth it ends on its first step.
  if (LogicPauseDepth() == ProcUserArea<LogicUnpauseProc>(proc)->depth) ProcStopRoutine(proc);
}

constexpr ProcCommand kLogicUnpauseScript[] = {
    ProcCmdSetRoutine(LogicUnpauseStep),
    ProcCmdEnd(),
};

constexpr uint32_t kSoundEffectsOffOption = 0x200;  // GameOptions bit 9

bool SoundEffectsOff() { return GameOptions() & kSoundEffectsOffOption; }

// Tested when the sound plays, not when it is queued.
void PlaySoundUnlessOff(int32_t song) {
  if (!SoundEffectsOff()) StartSong(song);
}

}  // namespace

void CopyTileRowsToVram(const void* source, void* destination, int width, int rows) {
  const uint8_t* from = static_cast<const uint8_t*>(source);
  uint8_t* to = static_cast<uint8_t*>(destination);
  for (int row = 0; row < rows; ++row) {
    // The source rows are packed, while a destination row is 1024 bytes, 32 tiles of 32 bytes.
    // With width 4, row 2 is read at byte 256 and goes to byte 2048.
    QueueVramCopy(from, to + row * 1024, width * 32);
    from += width * 32;
  }
}

void StartWaitFrames(Proc* parent, int frames) {
  Proc* proc = ProcSpawnBlocking(kWaitFramesScript, parent);
  // The count is written only when a process was made; if the spawn fails there is nothing to
  // count and the call just returns.
  if (proc != nullptr) ProcUserArea<WaitFramesProc>(proc)->framesLeft = frames;
}

void WaitFramesStep(Proc* proc) {
  WaitFramesProc* wait = ProcUserArea<WaitFramesProc>(proc);
  if (wait->framesLeft != 0) {
    --wait->framesLeft;
  } else {
    ProcStopRoutine(proc);
  }
}

void StartDelayedCallback(ProcRoutine function, int delay) {
  Proc* proc = ProcSpawn(kDelayedCallbackScript, 3);
  DelayedCallbackProc* call = ProcUserArea<DelayedCallbackProc>(proc);
  call->function = function;
  call->delay = delay;
}

void StartDelayedCall(DelayedFunction function, int32_t argument, int delay) {
  Proc* proc = ProcSpawn(kDelayedCallScript, 3);
  DelayedCallProc* call = ProcUserArea<DelayedCallProc>(proc);
  call->function = function;
  call->argument = argument;
  call->delay = delay;
}

// Turns the colours forward and returns the process, so the caller can refer to this one cycle;
// EndPaletteCycles works on them all.
Proc* StartPaletteCycle(const uint16_t* source, int destinationOffset, int size, int interval, Proc* parent) {
  return StartCycle(source, destinationOffset, size, interval, parent, false);
}

// The same process run in reverse, without handing it back.
void StartPaletteRotation(const uint16_t* source, int destinationOffset, int size, int interval,
                          Proc* parent) {
  StartCycle(source, destinationOffset, size, interval, parent, true);
}

// Both directions run the same script, so this ends rotations as well as cycles.
void EndPaletteCycles() { ProcTerminateAllByScript(kPaletteCycleScript); }

void WaitForLogicUnpause(Proc* parent) {
  Proc* proc = ProcSpawnBlocking(kLogicUnpauseScript, parent);
  // The depth is sampled here, at the call, so call this before taking the pause whose end is to
  // be waited for.
  if (proc != nullptr) ProcUserArea<LogicUnpauseProc>(proc)->depth = LogicPauseDepth();
}

// Goes through PlaySoundUnlessOff, so turning sound effects off during the delay still silences
// the sound. A delay of 0 plays on the process's first step, not inside this call.
void StartDelayedCallProc(int song, int delay) { StartDelayedCall(PlaySoundUnlessOff, song, delay); }

void PlaySoundPanned(int song, int screenX) {
  if (SoundEffectsOff()) return;
  StartSong(song);
  // The song's table entry tells which player it uses; the pan is set on that player after the
  // song has been started.
  const SongTableEntry& entry = ConsoleAddress<const SongTableEntry>(kSongTableAddress)[song];
  MusicPlayerSetPan(GetMusicPlayer(entry.player), 0xFFFF, PanFromScreenX(screenX));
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
