/*
 * Looks the boot process up afresh on each call, and answers false while none is running or keys
 * are ignored.
 */
#include "tests/harness/boot_prompt_wait.h"

#include "engine/core/key_state.h"
#include "engine/core/proc.h"
#include "flow/boot_screens.h"

bool BootPromptTakesKeys() {
  Proc* boot = ProcFindByScript(kBootScreensScript);
  const BootScreensState* state = boot ? ProcUserArea<BootScreensState>(boot) : nullptr;
  return state && state->mode == kBootScreenModeFirst && GetIgnoredKeys() == 0 && state->stepCounter > 0;
}
