// The map menu's Suspend on the synthetic ROM: the fixed event script the
// command starts, of the test's own writing. It writes the suspend save,
// fades to black and ends the chapter with next action 0, so that the game
// controller goes back to the title.
#pragma once

#include <cstdint>

class RomBuilder;

namespace suspend_event_rom {

// Where the program's native routine table finds the suspend save that
// events call.
constexpr uint32_t kSuspendSaveRoutine = 0x080B6700;
constexpr int kFadeSpeed = 16;

// Places the script where the map menu's Suspend starts it.
void PutSuspendScript(RomBuilder& rom);

}  // namespace suspend_event_rom
