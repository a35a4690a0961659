// The port's own options: window, picture, sound, touch controls, speed and
// input bindings, kept in "settings.ini" in the preference directory.
#pragma once

#include <cstdint>
#include <cstdio>

// One console key (or fast-forward) on the keyboard and a gamepad. Numbers
// are the media library's scancodes, gamepad buttons and axes.
struct InputBinding {
  int32_t scancode;       // 0: none
  int32_t gamepadButton;  // -1: none
  int32_t gamepadAxis;    // -1: none
  int32_t axisDirection;  // +1 or -1; 0 without an axis
  bool operator==(const InputBinding&) const = default;
};

// One on-screen touch button; x, y and size are fractions of the window.
struct TouchButtonLayout {
  int32_t anchor;  // TouchAnchor
  float x;
  float y;
  float size;
  int32_t key;  // binding index 0..9, -1: none
  bool operator==(const TouchButtonLayout&) const = default;
};

// Bindings in console key-register bit order, then fast-forward.
enum BindingIndex {
  kBindA,
  kBindB,
  kBindSelect,
  kBindStart,
  kBindRight,
  kBindLeft,
  kBindUp,
  kBindDown,
  kBindR,
  kBindL,
  kBindFastForward,
  kBindingCount
};

enum TouchButtonIndex {
  kTouchUp,
  kTouchDown,
  kTouchLeft,
  kTouchRight,
  kTouchA,
  kTouchB,
  kTouchL,
  kTouchR,
  kTouchSelect,
  kTouchStart,
  kTouchMenu,
  kTouchButtonCount
};

enum TouchAnchor { kAnchorLeft, kAnchorCenter, kAnchorRight };
enum FilterMode { kFilterNone, kFilterLcd, kFilterCrt };
enum WidescreenMode { kWidescreenOff, kWidescreenAuto, kWidescreen16x10, kWidescreen16x9, kWidescreen2x1 };
enum SecondScreenView { kSecondScreenOff, kSecondScreenMap, kSecondScreenUnit, kSecondScreenArmy };
enum TouchControlsMode { kTouchControlsAuto, kTouchControlsOn, kTouchControlsOff };

struct PortSettings {
  int32_t window_scale;  // 1..10
  bool fullscreen;
  bool vsync;
  bool integer_scaling;
  bool smooth_scaling;
  int32_t filter;              // FilterMode
  int32_t widescreen;          // WidescreenMode
  int32_t second_screen;       // SecondScreenView
  int32_t volume;              // 0..100 percent; 0 opens no audio stream
  int32_t touch_controls;      // TouchControlsMode
  int32_t touch_opacity;       // 0..100
  int32_t stick_deadzone;      // 5..95 percent of the axis range
  int32_t fast_forward_speed;  // 2..10
  bool fast_forward_toggle;
  InputBinding bindings[kBindingCount];
  TouchButtonLayout touch[kTouchButtonCount];
  bool operator==(const PortSettings&) const = default;
};

void InitDefaultSettings(PortSettings& settings);
void ResetInputBindings(PortSettings& settings);
void ResetTouchLayout(PortSettings& settings);
// False only when the file cannot be opened; bad values keep what was there.
bool LoadSettingsFile(PortSettings& settings, const char* path);
// The reader behind LoadSettingsFile, for any stream.
void ReadSettings(PortSettings& settings, FILE* stream);
// False (silently) when the file cannot be written.
bool SaveSettingsFile(const PortSettings& settings, const char* path);

bool ParseBoolSetting(const char* text);
int BindingIndexFromName(const char* name);  // 0..10, or -1
// The port's own names of gamepad buttons and axes in the file; null for none.
const char* GamepadButtonName(int button);
const char* GamepadAxisName(int axis);

// The record the running program uses; read at start by LoadStartupSettings
// (the defaults are written when there is no file), saved on every change.
PortSettings& ActiveSettings();
void LoadStartupSettings();
bool SaveActiveSettings();
