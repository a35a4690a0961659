// The dialogue's typing at speed 0: a full two-line page of 8-pixel glyphs
// typed in one frame, from the opening to the key-wait arrow.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/core/fast_routines.h"
#include "engine/core/key_state.h"
#include "engine/core/proc.h"
#include "engine/text/font.h"
#include "engine/text/line.h"
#include "events/text/dialogue_box.h"
#include "events/text/dialogue_text.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/rom_builder.h"

namespace {

void FullPageAtSpeedZero(benchmark::State& state) {
  EnsureConsoleReady();
  InstallFastRoutines();
  InitKeyState(gKeyState);
  RomBuilder rom;
  // The 72 bytes are an 8-byte header and sixteen 4-byte rows, the last at 8 + 4 * 15 = 68. Byte 5
  // is the glyph's width, which the cursor check at the end relies on.
  std::vector<uint8_t> record(72, 0);
  record[5] = 8;
  for (int row = 0; row < 16; ++row) record[8 + 4 * row] = static_cast<uint8_t>(0x55 + row);
  const uint32_t glyph = rom.Add(record);
  // Both tables point all 256 codes at the one glyph, so each letter advances 8 pixels whichever
  // of the two is read.
  for (const uint32_t table : {0x08798340u, 0x0879B248u}) {
    for (int code = 0; code < 256; ++code) rom.Put32(table + 4 * static_cast<uint32_t>(code), glyph);
  }
  rom.Install();
  gDialogue = {};
  SetupDialogueLines(0x80, 2, false);
  const std::string page = std::string(26, 'A') + "\x01" + std::string(26, 'B') + "\x03";
  for (auto _ : state) {
    // Each iteration starts from an empty process system, so the previous dialogue does not run
    // beside the new one.
    ProcSystemInit();
    ClearDialogueLines();
    OpenDialogue(1, 1, page.c_str(), nullptr);
    SetDialogueSpeed(0);
    ProcRunTree(gProcTreeRoots[3]);  // the first sleep
    ProcRunTree(gProcTreeRoots[3]);  // the page
    benchmark::DoNotOptimize(gDialogue.text);
  }
  // Checks the last iteration: the second line's cursor stands at 26 * 8 = 208 once its final B is
  // typed.
  if (TextCursorX(DialogueTextLine(1)) != 26 * 8) state.SkipWithError("the page was not typed in one frame");
}
BENCHMARK(FullPageAtSpeedZero)->Unit(benchmark::kMicrosecond);

}  // namespace
