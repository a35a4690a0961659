// The text ticker: a sprite text line that types out a message a few
// characters every few frames.
#include <cstdint>

#include "engine/core/proc.h"
#include "engine/display/palette.h"
#include "engine/text/font.h"
#include "engine/text/line.h"
#include "engine/ui/common.h"
#include "engine/ui/decorations.h"
#include "port/core/memory_map.h"

namespace {

constexpr int kTickerMaxLines = 2;

struct TextTickerState {
  GlyphFont font;
  TextLine lines[kTickerMaxLines];
  TypedText typed;
  uint16_t counter;
  uint16_t interval;
  uint16_t perStep;
};

void TickerStep(Proc* proc) {
  TextTickerState* s = ProcUserArea<TextTickerState>(proc);
  // The ticker types into its own font's columns and gives back the font
  // the screen under it keeps selected.
  GlyphFont* callers = SwapFont(&s->font);
  if (s->counter == 0 && !TypeTextCodes(&s->typed, s->perStep, -1)) ProcStopRoutine(proc);
  // An interval of 0 would never let the counter restart; it counts as 1.
  if (++s->counter >= s->interval) s->counter = 0;
  SelectFont(callers);
}

constexpr ProcCommand kTickerScript[] = {
    ProcCmdYield(),
    ProcCmdSetRoutine(TickerStep),
    ProcCmdEnd(),
};

}  // namespace

Proc* StartScrollingTextTicker(int objVramOffset, int palette, const char* text, int lineCount, int interval,
                               int perStep, Proc* parent) {
  Proc* proc = ProcFindByScript(kTickerScript);
  if (!proc) proc = ProcSpawnBlocking(kTickerScript, parent);
  TextTickerState* s = ProcUserArea<TextTickerState>(proc);
  InitSpriteFont(&s->font, kObjVramBase + static_cast<uint32_t>(objVramOffset), palette);
  s->typed = {text, s->lines, 0, lineCount < kTickerMaxLines ? lineCount : kTickerMaxLines, 0};
  s->counter = 0;
  s->interval = static_cast<uint16_t>(interval);
  s->perStep = static_cast<uint16_t>(perStep);
  for (int i = 0; i < s->typed.lineCount; ++i) {
    InitFullWidthTextLine(&s->lines[i]);
    ClearTextLineTiles(&s->lines[i]);
  }
  LoadPaletteData(ConsoleAddress<const void>(kFontPaletteRom), (16 + palette) * 32, 32);
  SelectGlyphSet(0);
  SelectFont(nullptr);
  return proc;
}
