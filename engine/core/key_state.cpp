/*
 * Turns the raw key register into press edges and timed repeats. RefreshKeyState inverts the
 * active-low register, drops ignored keys and passes the mask to FeedKeyState, which compares it
 * with the mask of the update before. Injected presses overwrite held, repeated and newPresses
 * afterwards through a spawned proc.
 */
#include "engine/core/key_state.h"

#include "engine/core/proc.h"
#include "engine/core/ram_layout.h"
#include "port/core/firmware.h"
#include "port/core/io_registers.h"

namespace {

KeyState gKeyStateRecord;

constexpr uint8_t kRepeatDelay = 12;
constexpr uint8_t kRepeatInterval = 4;
constexpr uint16_t kFaceAndShoulderKeys = kKeyA | kKeyB | kKeyR | kKeyL;
constexpr uint16_t kResetOverrideKeys = kKeyA | kKeyB | kKeySelect | kKeyStart;
constexpr uint16_t kActivityKeys = kAllKeys & ~(kKeySelect | kKeyStart);

struct InjectedKeys {
  uint16_t mask;
};

constexpr ProcCommand kInjectKeysScript[] = {
    ProcCmdSleep(1),
    ProcCmdCall(ApplyInjectedKeys),
    ProcCmdEnd(),
};

}  // namespace

KeyState* gKeyState = &gKeyStateRecord;

void InitKeyState(KeyState* keys) {
  keys->repeatDelay = kRepeatDelay;
  keys->repeatInterval = kRepeatInterval;
  // Zero is not counted down: with held also 0, the next update reloads the timer whether or not
  // keys are down.
  keys->repeatTimer = 0;
  keys->held = 0;
  keys->newPresses = 0;
  keys->previous = 0;
  keys->idleFrames = 0;
  IgnoredKeysMask() = 0;
}

void RefreshKeyState(KeyState* keys) {
  uint16_t held = static_cast<uint16_t>(~Reg16(kRegKeyInput) & kAllKeys);
  // Holding all four of A, B, Select and Start overrides the mask.
  if ((held & kResetOverrideKeys) != kResetOverrideKeys) held &= static_cast<uint16_t>(~IgnoredKeysMask());
  FeedKeyState(keys, held);
}

void FeedKeyState(KeyState* keys, uint16_t held) {
  keys->previous = keys->held;
  keys->held = held;
  keys->newPresses = keys->repeated = static_cast<uint16_t>(held & ~keys->previous);
  if (keys->newPresses) keys->lastPressCombo = held;
  keys->releasedCombo = 0;
  if (held == 0) {
    // Holding A+B and releasing both in one frame reports A+B; letting go of A a frame earlier
    // leaves only B in previous, which no longer matches, so nothing is reported.
    if (keys->lastPressCombo != 0 && keys->lastPressCombo == (keys->previous & kFaceAndShoulderKeys)) {
      keys->releasedCombo = keys->previous;
    }
    keys->repeatTimer = keys->repeatDelay;
  } else if (held == keys->previous) {
    // With 12 and 4, a key pressed on frame 0 and held alone repeats on frames 12, 16 and 20.
    if (--keys->repeatTimer == 0) {
      keys->repeated = held;
      keys->repeatTimer = keys->repeatInterval;
    }
  } else {
    keys->repeatTimer = keys->repeatDelay;
  }
  keys->alternating = static_cast<uint16_t>(held & ~keys->alternating);
  if (held & kActivityKeys) {
    keys->idleFrames = 0;
  } else if (keys->idleFrames != 0xFFFF) {
    ++keys->idleFrames;
  }
}

void ClearKeyPresses(KeyState* keys) {
  keys->held = 0;
  keys->repeated = 0;
  keys->newPresses = 0;
}

void SetIgnoredKeys(uint16_t mask) { IgnoredKeysMask() = mask; }
uint16_t GetIgnoredKeys() { return IgnoredKeysMask(); }

void SimulateKeyPress(uint16_t mask) {
  Proc* proc = ProcSpawn(kInjectKeysScript, 1);
  ProcUserArea<InjectedKeys>(proc)->mask = mask;
}

// Leaves previous and lastPressCombo alone; the next update takes the injected held mask as its
// previous one.
void ApplyInjectedKeys(Proc* proc) {
  const uint16_t mask = ProcUserArea<InjectedKeys>(proc)->mask;
  gKeyState->newPresses = mask;
  gKeyState->repeated = mask;
  gKeyState->held = mask;
}

void CheckSoftResetKeys() {
  if (!SoftResetEnableFlag()) return;
  const uint16_t held = gKeyState->held;
  // Exact comparison: one further key held prevents the reset.
  if (held == kFaceAndShoulderKeys || held == kResetOverrideKeys) BiosSoftReset();
}

void SetSoftResetFlag(int8_t flag) { SoftResetHappenedFlag() = flag; }
int8_t WasSoftReset() { return SoftResetHappenedFlag(); }
