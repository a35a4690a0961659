/*
 * Two script-driven effects run as procs: one cycles a background palette colour, the other types
 * text into a line a few characters per step. The starting call sets the line's busy flag and the
 * step clears it at the text's end, so callers poll the line rather than the proc.
 */
#include "engine/text/procs.h"

#include "engine/core/proc.h"
#include "engine/core/ram_layout.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/text/line.h"
#include "port/core/memory_map.h"

namespace {

constexpr uint32_t kTextColorCycle = 0x087B1584;  // 16 colours
constexpr int kCycledColor = 14;                  // of background palette 0
constexpr int kCycleTree = 3;
constexpr uint8_t kTimedTextSpace = 4;  // moves the cursor instead of drawing
constexpr int kTimedTextSpaceWidth = 6;

void TextColorCycleStep(Proc*) {
  const uint16_t* colors = ConsoleAddress<const uint16_t>(kTextColorCycle);
  // Each colour holds for four counts, so the sixteen repeat every 64.
  gPaletteBuffer[kCycledColor] = colors[(PlayFrameCounter() >> 2) & 15];
  RequestPaletteUpload();
}

constexpr ProcCommand kTextColorCycleScript[] = {
    ProcCmdEndIfDuplicate(),
    ProcCmdSetRoutine(TextColorCycleStep),
    ProcCmdEnd(),
};

struct TimedTextState {
  TextLine* line;
  const char* text;
  int16_t delay;
  int16_t perStep;
  int16_t countdown;
};

void TimedTextStep(Proc* proc) {
  TimedTextState* state = ProcUserArea<TimedTextState>(proc);
  // With delay 3 the countdown goes 3, 2, 1, 0 and every third step draws; 0 or 1 draws on each
  // step.
  if (--state->countdown > 0) return;
  state->countdown = state->delay;
  for (int i = 0; i < state->perStep; ++i) {
    const auto c = static_cast<uint8_t>(*state->text);
    if (c < 2) {
      state->line->busy = 0;
      ProcTerminate(proc);
      return;
    }
    if (c == kTimedTextSpace) {
      AdvanceTextCursor(state->line, kTimedTextSpaceWidth);
      ++state->text;
    } else {
      state->text = DrawNextCharacter(state->line, state->text);
    }
  }
}

constexpr ProcCommand kTimedTextScript[] = {
    ProcCmdSetRoutine(TimedTextStep),
    ProcCmdEnd(),
};

}  // namespace

void StartTextColorCycle(Proc* parent) {
  ProcSpawn(kTextColorCycleScript, parent ? parent : ProcTree(kCycleTree));
}

void EndTextColorCycle() { EndProcsOfScript(kTextColorCycleScript); }

// The text is read in place while it is typed, so it and the line must stay valid until then.
// Returns the terminating byte's position.
const char* StartTimedText(TextLine* line, const char* text, int delay, int perStep) {
  if (delay == 0) DrawTextString(line, text);
  const char* end = FindTextLineEnd(text);
  Proc* proc = ProcSpawn(kTimedTextScript, kCycleTree);
  TimedTextState* state = ProcUserArea<TimedTextState>(proc);
  state->line = line;
  // Text already drawn leaves only the terminator, which the first step meets to clear busy.
  state->text = delay == 0 ? end : text;
  state->delay = static_cast<int16_t>(delay);
  // Zero characters per step would never reach the terminator.
  state->perStep = static_cast<int16_t>(perStep == 0 ? 1 : perStep);
  state->countdown = 0;
  line->busy = 1;
  return end;
}

int IsTimedTextBusy(const TextLine* line) { return line->busy; }

void EndTimedText() { EndProcsOfScript(kTimedTextScript); }
