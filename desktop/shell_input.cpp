/*
 * Folds the keyboard, the open gamepad and the touch buttons into one mask with a bit per console
 * key. Two paths meet in ReadBoundInputsFrom: the state polled through an InputSource, and the
 * presses that NoteKeyPressed and NoteButtonPressed gather in gTappedKeys between reads. A read
 * uses up the gathered presses, so it should happen once per game frame. The state is plain
 * file-level variables without a lock, so callers must share one thread.
 */
#include "desktop/shell_input.h"

#include <SDL3/SDL.h>

#include "desktop/platform.h"
#include "desktop/settings.h"
#include "desktop/touch_buttons.h"
#include "port/core/io_registers.h"
#include "port/core/log.h"

namespace {

constexpr int kConsoleKeyCount = 10;
constexpr int kAxisRange = 32767;

SDL_Gamepad* gGamepad = nullptr;
bool gFastForwardHeld = false;
bool gFastForwardToggled = false;
bool gIgnoreUntilReleased = false;
bool gTouchVisible = false;
// Console keys whose key or button went down since the last read: a press
// released again before that read still counts as held at it once.
uint16_t gTappedKeys = 0;

bool KeyboardKeyDown(int scancode) {
  int count = 0;
  const bool* state = SDL_GetKeyboardState(&count);
  // SDL numbers an unknown key 0, so it is refused along with anything beyond the array.
  return scancode > 0 && scancode < count && state[scancode];
}

bool OpenGamepadButtonDown(int button) {
  return SDL_GetGamepadButton(gGamepad, static_cast<SDL_GamepadButton>(button));
}

int OpenGamepadAxis(int axis) { return SDL_GetGamepadAxis(gGamepad, static_cast<SDL_GamepadAxis>(axis)); }

bool BindingHeld(const InputBinding& binding, const InputSource& source, int threshold) {
  if (binding.scancode != 0 && source.keyDown(binding.scancode)) return true;
  if (!source.buttonDown) return false;
  if (binding.gamepadButton != -1 && source.buttonDown(binding.gamepadButton)) return true;
  if (binding.gamepadAxis == -1) return false;
  const int value = source.axisValue(binding.gamepadAxis);
  // A direction of 0 never counts as held, and a value equal to the threshold is still inside the
  // dead zone.
  return binding.axisDirection > 0 ? value > threshold : binding.axisDirection < 0 && value < -threshold;
}

// Drops both keys when both are down, rather than letting one win; other bits pass through.
uint16_t DropOpposites(uint16_t keys, uint16_t one, uint16_t other) {
  return (keys & one) && (keys & other) ? keys & ~(one | other) : keys;
}

void OpenFirstGamepadExcept(SDL_JoystickID removed) {
  int count = 0;
  SDL_JoystickID* ids = SDL_GetGamepads(&count);
  // Goes on past gamepads that fail to open and stops at the first that does.
  for (int i = 0; ids && i < count && !gGamepad; ++i) {
    if (ids[i] == removed) continue;
    gGamepad = SDL_OpenGamepad(ids[i]);
    if (gGamepad) LogWarning("gamepad: %s", SDL_GetGamepadName(gGamepad));
  }
  SDL_free(ids);
}

}  // namespace

InputSource LibraryInputSource() {
  // A null buttonDown makes BindingHeld return before it reads an axis, so OpenGamepadAxis is not
  // reached with a null gamepad.
  return {KeyboardKeyDown, gGamepad ? OpenGamepadButtonDown : nullptr, OpenGamepadAxis};
}

uint16_t ReadBoundInputsFrom(const InputSource& source) {
  const PortSettings& settings = ActiveSettings();
  // The dead zone is a percentage: 50 gives 50 * 32767 / 100 = 16383.
  const int threshold = settings.stick_deadzone * kAxisRange / 100;
  uint16_t keys = 0;
  // The index is also the bit, so binding 3 sets 1 << 3 = 8. The first ten bindings must keep the
  // order of the console's key bits.
  for (int key = 0; key < kConsoleKeyCount; ++key) {
    if (BindingHeld(settings.bindings[key], source, threshold)) keys |= 1u << key;
  }
  // Fast-forward is a key or a button; a stick would hold it by accident.
  const InputBinding& fastForward = settings.bindings[kBindFastForward];
  gFastForwardHeld =
      (fastForward.scancode != 0 && source.keyDown(fastForward.scancode)) ||
      (source.buttonDown && fastForward.gamepadButton != -1 && source.buttonDown(fastForward.gamepadButton));
  keys |= gTappedKeys;
  gTappedKeys = 0;
  keys |= TouchButtonsPressed();
  // Tested after taps and touch keys are merged, so presses made while waiting are used up here
  // and do not surface later. The first read with no keys ends the wait.
  if (gIgnoreUntilReleased) {
    if (keys != 0) return 0;
    gIgnoreUntilReleased = false;
  }
  keys = DropOpposites(keys, kKeyRight, kKeyLeft);
  return DropOpposites(keys, kKeyUp, kKeyDown);
}

uint16_t ReadBoundInputs() { return ReadBoundInputsFrom(LibraryInputSource()); }

void NoteKeyPressed(int scancode) {
  const PortSettings& settings = ActiveSettings();
  for (int key = 0; key < kConsoleKeyCount; ++key)
    if (scancode != 0 && settings.bindings[key].scancode == scancode) gTappedKeys |= 1u << key;
}

void NoteButtonPressed(int button) {
  const PortSettings& settings = ActiveSettings();
  for (int key = 0; key < kConsoleKeyCount; ++key)
    if (button != -1 && settings.bindings[key].gamepadButton == button) gTappedKeys |= 1u << key;
}

void ResetInputState() {
  gGamepad = nullptr;
  gFastForwardHeld = gFastForwardToggled = gIgnoreUntilReleased = false;
  gTouchVisible = false;
  gTappedKeys = 0;
}

SDL_Gamepad** GamepadSlot() { return &gGamepad; }

void OpenFirstGamepadIfNone() {
  // SDL never gives a joystick the id 0, so this excludes none.
  if (!gGamepad) OpenFirstGamepadExcept(0);
}

void OnGamepadRemoved(uint32_t id) {
  if (!gGamepad || SDL_GetGamepadID(gGamepad) != id) return;
  CloseGamepad();
  // The removed id is skipped in case SDL still lists it.
  OpenFirstGamepadExcept(id);
}

void CloseGamepad() {
  if (gGamepad) SDL_CloseGamepad(gGamepad);
  gGamepad = nullptr;
}

bool GamepadButtonHeld(int button) { return gGamepad && button != -1 && OpenGamepadButtonDown(button); }

bool FastForwardActive() {
  return ActiveSettings().fast_forward_toggle ? gFastForwardToggled : gFastForwardHeld;
}

void ToggleFastForward() { gFastForwardToggled = !gFastForwardToggled; }

void IgnoreKeysUntilReleased() {
  gIgnoreUntilReleased = true;
  gFastForwardHeld = false;
  gTappedKeys = 0;
}

bool TouchButtonsVisible() { return gTouchVisible; }
void SetTouchButtonsVisible(bool visible) { gTouchVisible = visible; }
