// Where the options overlay sends each input event: to the capture of a new
// key or gamepad button for a binding, to closing, or on to Dear ImGui; and
// which touch button a press in the touch editor picks.
#pragma once

#include <SDL3/SDL.h>

enum CaptureState { kCaptureNone, kCaptureKey, kCaptureGamepad };

// A gamepad axis counts as a deliberate push from this far out; it is at
// rest again within kAxisRestLimit.
constexpr int kCaptureAxisThreshold = 24001;
constexpr int kAxisRestLimit = 16000;
constexpr uint64_t kGamepadCaptureTimeoutNs = 5000000000;

enum class MenuEventKind {
  kKeyEscape,
  kKeyDelete,
  kKeyBack,
  kKeyOther,
  kKeyRepeat,
  kKeyUp,
  kPadStart,
  kPadButton,
  kPadButtonUp,
  kPadAxisFar,
  kPadAxisNear,
  kOther,
  kCount
};

enum class MenuEventAction {
  kPass,           // on to the touch editor and Dear ImGui
  kDrop,           // swallowed
  kCancelCapture,  // capture ends, nothing bound
  kClearKey,       // the captured binding loses its key
  kBindKey,
  kBindButton,
  kBindAxis,
  kClose,  // leaves the touch editor, or closes the overlay
};

MenuEventKind ClassifyMenuEvent(const SDL_Event& event);
MenuEventAction MenuEventActionFor(CaptureState capture, MenuEventKind kind);
// Index of the touch button a press at (x, y) picks, or -1: the nearest one
// within sqrt(1.2) radii, the lower index on a tie.
int PickTouchButton(void (*geometry)(int index, float* x, float* y, float* radius), float x, float y);
