/*
 * Turns a run of colours round in the palette buffer with a small proc. StartCycle spawns it and
 * fills its user area; PaletteCycleStep then counts frames and, when the interval is up, copies
 * the source in two pieces as the next rotation. The source is read again at each turn, so it must
 * stay valid while the proc lives. Both directions share one script, so EndPaletteCycles ends them
 * together.
 */
#include "engine/display/palette_cycle.h"

#include "engine/core/proc.h"
#include "engine/display/palette.h"
#include "port/core/firmware.h"

namespace {

struct PaletteCycleProc {
  const uint16_t* source;
  uint16_t destinationOffset;  // bytes into the palette buffer
  uint16_t count;              // colours
  uint16_t interval;
  uint16_t counter;
  uint16_t position;
  uint16_t reverse;
};

// Every `interval` frames the colours turn one further: colours c..count-1
// go first, then 0..c-1.
void PaletteCycleStep(Proc* proc) {
  PaletteCycleProc* cycle = ProcUserArea<PaletteCycleProc>(proc);
  // An interval of 0 or 1 writes on each step.
  if (++cycle->counter < cycle->interval) return;
  cycle->counter = 0;
  // With count 4 and position 1, first is 1 and the buffer gets colours 1, 2, 3, 0. In reverse,
  // positions 0 and 1 give first 3 and then 2, so the buffer gets 3, 0, 1, 2 and then 2, 3, 0, 1.
  int first = BiosModulo(cycle->position, cycle->count);
  if (cycle->reverse) first = cycle->count - 1 - first;
  const int tail = cycle->count - first;
  LoadPaletteData(cycle->source + first, cycle->destinationOffset, tail * 2);
  LoadPaletteData(cycle->source, cycle->destinationOffset + tail * 2, first * 2);
  ++cycle->position;
}

constexpr ProcCommand kPaletteCycleScript[] = {
    ProcCmdSetRoutine(PaletteCycleStep),
    ProcCmdEnd(),
};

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

}  // namespace

Proc* StartPaletteCycle(const uint16_t* source, int destinationOffset, int size, int interval, Proc* parent) {
  return StartCycle(source, destinationOffset, size, interval, parent, false);
}

void StartPaletteRotation(const uint16_t* source, int destinationOffset, int size, int interval,
                          Proc* parent) {
  StartCycle(source, destinationOffset, size, interval, parent, true);
}

void EndPaletteCycles() { ProcTerminateAllByScript(kPaletteCycleScript); }
