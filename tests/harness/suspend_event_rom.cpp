#include "tests/harness/suspend_event_rom.h"

#include "events/event_interpreter.h"
#include "tests/harness/event_script.h"
#include "tests/harness/rom_builder.h"

namespace suspend_event_rom {

void PutSuspendScript(RomBuilder& rom) {
  EventScript()
      .OpWord(0x0D, 0, {0}, kSuspendSaveRoutine)
      .Op(0x17, 1, {kFadeSpeed})  // to black
      .Op(0x2A, 0, {0})           // the chapter ends; the title follows
      .End()
      .PlaceAt(rom, kFixedEventPlainScript);
}

}  // namespace suspend_event_rom
