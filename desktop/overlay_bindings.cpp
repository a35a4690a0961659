/*
 * Writes captured input into the settings' bindings and turns bindings into text for the menu. A
 * binding holds a key and a gamepad input side by side: scancode 0 stands for no key, -1 for no
 * button or no axis. Capturing a button replaces the axis and the reverse, and neither touches the
 * key.
 */
#include "desktop/overlay_bindings.h"

#include <cstdio>
#include <iterator>

#include "desktop/options_overlay.h"

// Indexed by binding, so the order must follow the kBind values. Too few entries would still
// compile and leave null pointers at the end.
const char* const kBindingLabels[kBindingCount] = {
    "A",             // kBindA
    "B",             // kBindB
    "Select",        // kBindSelect
    "Start",         // kBindStart
    "Right",         // kBindRight
    "Left",          // kBindLeft
    "Up",            // kBindUp
    "Down",          // kBindDown
    "R",             // kBindR
    "L",             // kBindL
    "Fast forward",  // kBindFastForward
};

namespace {

// Named after the common pads' markings, by the media library's numbering.
constexpr const char* kPadButtonLabels[] = {
    "South (A/Cross)",     // SDL_GAMEPAD_BUTTON_SOUTH
    "East (B/Circle)",     // SDL_GAMEPAD_BUTTON_EAST
    "West (X/Square)",     // SDL_GAMEPAD_BUTTON_WEST
    "North (Y/Triangle)",  // SDL_GAMEPAD_BUTTON_NORTH
    "Select",              // SDL_GAMEPAD_BUTTON_BACK
    "Guide",               // SDL_GAMEPAD_BUTTON_GUIDE
    "Start",               // SDL_GAMEPAD_BUTTON_START
    "L3",                  // SDL_GAMEPAD_BUTTON_LEFT_STICK
    "R3",                  // SDL_GAMEPAD_BUTTON_RIGHT_STICK
    "L1",                  // SDL_GAMEPAD_BUTTON_LEFT_SHOULDER
    "R1",                  // SDL_GAMEPAD_BUTTON_RIGHT_SHOULDER
    "D-pad ^",             // SDL_GAMEPAD_BUTTON_DPAD_UP
    "D-pad v",             // SDL_GAMEPAD_BUTTON_DPAD_DOWN
    "D-pad <",             // SDL_GAMEPAD_BUTTON_DPAD_LEFT
    "D-pad >",             // SDL_GAMEPAD_BUTTON_DPAD_RIGHT
};
// Catches a missing or extra label, which would shift the names against SDL's numbers.
static_assert(std::size(kPadButtonLabels) == SDL_GAMEPAD_BUTTON_DPAD_RIGHT + 1);

struct AxisLabels {
  const char* negative;
  const char* positive;
};
constexpr AxisLabels kPadAxisLabels[] = {
    {"Stick <", "Stick >"},      // SDL_GAMEPAD_AXIS_LEFTX
    {"Stick ^", "Stick v"},      // SDL_GAMEPAD_AXIS_LEFTY
    {"R stick <", "R stick >"},  // SDL_GAMEPAD_AXIS_RIGHTX
    {"R stick ^", "R stick v"},  // SDL_GAMEPAD_AXIS_RIGHTY
    {"L2", "L2"},                // SDL_GAMEPAD_AXIS_LEFT_TRIGGER
    {"R2", "R2"},                // SDL_GAMEPAD_AXIS_RIGHT_TRIGGER
};
static_assert(std::size(kPadAxisLabels) == SDL_GAMEPAD_AXIS_COUNT);

const char* PadButtonLabel(int button) {
  if (button >= 0 && static_cast<size_t>(button) < std::size(kPadButtonLabels)) {
    return kPadButtonLabels[button];
  }
  // Buttons past the D-pad have no label in the table and take SDL's own name, or "?" when SDL has
  // none.
  const char* name = SDL_GetGamepadStringForButton(static_cast<SDL_GamepadButton>(button));
  return name ? name : "?";
}

// A direction of 0 takes the positive label. The triggers carry the same text on both sides, so
// direction does not matter for them.
const char* PadAxisLabel(int axis, int direction) {
  if (axis < 0 || static_cast<size_t>(axis) >= std::size(kPadAxisLabels)) return "?";
  return direction < 0 ? kPadAxisLabels[axis].negative : kPadAxisLabels[axis].positive;
}

}  // namespace

void BindCapturedKey(PortSettings& settings, int binding, int scancode) {
  // A key serves one binding at a time: capturing for B the key that A holds leaves A unbound.
  // Clearing comes before setting, so capturing a binding's own key again keeps it.
  for (InputBinding& other : settings.bindings) {
    if (other.scancode == scancode) other.scancode = 0;
  }
  settings.bindings[binding].scancode = scancode;
}

// Other bindings are not searched, so unlike a key, one pad button may serve several of them.
void BindCapturedButton(PortSettings& settings, int binding, int button) {
  settings.bindings[binding].gamepadButton = button;
  settings.bindings[binding].gamepadAxis = -1;
  settings.bindings[binding].axisDirection = 0;
}

void BindCapturedAxis(PortSettings& settings, int binding, int axis, int value) {
  settings.bindings[binding].gamepadButton = -1;
  settings.bindings[binding].gamepadAxis = axis;
  // Only the sign of the value is kept: -20000 becomes -1 and 20000 becomes 1.
  settings.bindings[binding].axisDirection = value > 0 ? 1 : -1;
}

// Storing -1 as the button leaves neither button nor axis, while the key stays.
void ClearGamepadBinding(PortSettings& settings, int binding) { BindCapturedButton(settings, binding, -1); }

const char* KeyBindingLabel(const InputBinding& binding) {
  if (binding.scancode <= 0 || binding.scancode >= SDL_SCANCODE_COUNT) return "-";
  const char* name = SDL_GetScancodeName(static_cast<SDL_Scancode>(binding.scancode));
  // SDL gives an empty string, not null, for a key without a name.
  return (name && *name) ? name : "-";
}

void GamepadBindingLabel(const InputBinding& binding, char* text, size_t size) {
  const bool hasButton = binding.gamepadButton != -1;
  const bool hasAxis = binding.gamepadAxis != -1;
  const char* button = hasButton ? PadButtonLabel(binding.gamepadButton) : nullptr;
  const char* axis = hasAxis ? PadAxisLabel(binding.gamepadAxis, binding.axisDirection) : nullptr;
  if (button && axis) {
    std::snprintf(text, size, "%s, %s", button, axis);
  } else {
    // Takes the button, else the axis, else "-": no button with axis 1 and direction 1 gives
    // "Stick v". snprintf cuts text that does not fit `size`.
    std::snprintf(text, size, "%s", button ? button : axis ? axis : "-");
  }
}
