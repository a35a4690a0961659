// The game's key state: held keys, new presses, auto-repeat and derived
// masks, read once per main-loop frame from the console's key register; key
// masking and injected presses; the soft-reset key combinations.
#pragma once

#include <cstdint>

struct Proc;

struct KeyState {
  uint8_t repeatDelay;     // frames before the first auto-repeat
  uint8_t repeatInterval;  // frames between further repeats
  uint8_t repeatTimer;     // frames left until the next repeat
  uint16_t held;
  uint16_t repeated;  // new presses, plus all held keys on a repeat frame
  uint16_t newPresses;
  uint16_t previous;        // held of the previous frame
  uint16_t lastPressCombo;  // held at the most recent frame with a new press
  uint16_t releasedCombo;   // on the frame all keys come up after a clean A/B/R/L combination
  uint16_t alternating;     // held keys, each set on every other frame
  uint16_t idleFrames;      // frames without any key but Select and Start; stops at 0xFFFF
};

// Every reader goes through this pointer.
extern KeyState* gKeyState;

void InitKeyState(KeyState* keys);                 // repeat 12 then 4; counters and ignored keys cleared
void RefreshKeyState(KeyState* keys);              // one update from the key register
void FeedKeyState(KeyState* keys, uint16_t held);  // one update from a given mask
void ClearKeyPresses(KeyState* keys);              // held, repeated and new presses cleared
void SetIgnoredKeys(uint16_t mask);
uint16_t GetIgnoredKeys();
void SimulateKeyPress(uint16_t mask);  // pressed as if by the player, next frame
void ApplyInjectedKeys(Proc* proc);    // the injecting proc's step
void CheckSoftResetKeys();             // resets on A+B+R+L or A+B+Select+Start
void SetSoftResetFlag(int8_t flag);    // whether this start was a soft reset
// Kept, though 0 on every start of this port: each start, a soft reset
// included, clears the I/O registers before the entry routine looks at the
// wait-state register, so no start is taken for a soft reset and the boot
// screens' after-reset branches never run.
int8_t WasSoftReset();
