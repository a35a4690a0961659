// Keyboard, gamepad and touch folded into the console's ten keys; the open
// gamepad and its hot-plug; the fast-forward key; whether the touch buttons
// show.
#pragma once

#include <cstdint>

struct SDL_Gamepad;

// What the bound inputs are read from. The shell reads the media library's
// keyboard and open gamepad; tests inject their own.
struct InputSource {
  bool (*keyDown)(int scancode);
  bool (*buttonDown)(int button);  // null: no gamepad open
  int (*axisValue)(int axis);      // -32768..32767
};

InputSource LibraryInputSource();
// ReadBoundInputs over any source: bindings, fast-forward held, touch keys,
// keys ignored until released, opposite directions dropped.
uint16_t ReadBoundInputsFrom(const InputSource& source);
void ResetInputState();  // at start-up: no gamepad, nothing held or toggled
// A key or gamepad button that went down (the event pump tells): the console
// keys bound to it count as held at the next read even when it is up again
// by then, so that a tap shorter than the time between two reads (a frame
// on a busy machine) is not lost.
void NoteKeyPressed(int scancode);
void NoteButtonPressed(int button);

// The open gamepad (at most one); the ROM chooser shares the slot.
SDL_Gamepad** GamepadSlot();
void OpenFirstGamepadIfNone();       // logs "gamepad: %s"
void OnGamepadRemoved(uint32_t id);  // the open one: closed, the next one opened
void CloseGamepad();
bool GamepadButtonHeld(int button);  // on the open gamepad; -1 is never held

bool FastForwardActive();  // held at the last read, or toggled on with fast_forward_toggle
void ToggleFastForward();
// After the options overlay: keys held now do not reach the game until all
// are released, and fast-forward is no longer held.
void IgnoreKeysUntilReleased();

bool TouchButtonsVisible();
void SetTouchButtonsVisible(bool visible);
