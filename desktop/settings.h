// The port's own options: window, picture, sound, touch controls, speed and
// input bindings, kept in "settings.ini" in the preference directory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string_view>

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

// The single values' ranges and defaults are in kOptionTable below.
struct PortSettings {
  int32_t window_scale;
  bool fullscreen;
  bool vsync;
  bool integer_scaling;
  bool smooth_scaling;
  int32_t filter;              // FilterMode
  int32_t widescreen;          // WidescreenMode
  int32_t second_screen;       // SecondScreenView
  int32_t volume;              // percent; 0 opens no audio stream
  int32_t touch_controls;      // TouchControlsMode
  int32_t touch_opacity;       // percent
  int32_t stick_deadzone;      // percent of the axis range
  int32_t fast_forward_speed;  // times the normal speed
  bool fast_forward_toggle;
  InputBinding bindings[kBindingCount];
  TouchButtonLayout touch[kTouchButtonCount];
  bool operator==(const PortSettings&) const = default;
};

// The options that are one value each, described once: the reader, the
// writer, the defaults and the overlay's widgets all take them from here.
// Bindings and the touch layout have shapes of their own and their own code.
enum OptionId {
  kOptionWindowScale,
  kOptionFullscreen,
  kOptionVsync,
  kOptionIntegerScaling,
  kOptionSmoothScaling,
  kOptionFilter,
  kOptionWidescreen,
  kOptionSecondScreen,
  kOptionVolume,
  kOptionTouchControls,
  kOptionTouchOpacity,
  kOptionStickDeadzone,
  kOptionFastForwardSpeed,
  kOptionFastForwardToggle,
  kOptionCount
};

enum class OptionKind { kInteger, kBoolean, kChoice };

struct OptionDescriptor {
  OptionId id;
  OptionKind kind;
  const char* section;  // the file's section and key
  const char* key;
  int32_t PortSettings::*number = nullptr;  // kInteger and kChoice
  bool PortSettings::*flag = nullptr;       // kBoolean
  // The values the reader accepts and the widget offers; a choice's are
  // 0..count - 1 and a boolean's 0..1.
  int32_t min;
  int32_t max;
  int32_t defaultValue;
  const char* const* words = nullptr;   // kChoice: the file's word for each value
  const char* const* labels = nullptr;  // the overlay's name for each value, for a list
  int32_t unlistedValue = -1;           // kChoice: what a word not in `words` gives; -1 keeps the old value
  int32_t yesValue = -1;                // kChoice: what an unlisted yes word gives; -1: as any other
  const char* note = nullptr;    // written after the value as "; note"; a choice lists its words instead
  const char* label = nullptr;   // the overlay widget's; null where the option has no widget of its own
  const char* format = nullptr;  // kInteger: the slider's value format
};

constexpr OptionDescriptor IntegerOption(OptionId id, const char* section, const char* key,
                                         int32_t PortSettings::*member, int32_t min, int32_t max,
                                         int32_t defaultValue, const char* label = nullptr,
                                         const char* format = nullptr, const char* note = nullptr) {
  return {.id = id,
          .kind = OptionKind::kInteger,
          .section = section,
          .key = key,
          .number = member,
          .min = min,
          .max = max,
          .defaultValue = defaultValue,
          .note = note,
          .label = label,
          .format = format};
}

// Shown as a check box.
constexpr OptionDescriptor BooleanOption(OptionId id, const char* section, const char* key,
                                         bool PortSettings::*member, const char* label) {
  return {.id = id,
          .kind = OptionKind::kBoolean,
          .section = section,
          .key = key,
          .flag = member,
          .min = 0,
          .max = 1,
          .defaultValue = 0,
          .label = label};
}

// Shown as a list of two: false, true.
constexpr OptionDescriptor BooleanOption(OptionId id, const char* section, const char* key,
                                         bool PortSettings::*member, const char* label,
                                         const char* const (&labels)[2]) {
  OptionDescriptor option = BooleanOption(id, section, key, member, label);
  option.labels = labels;
  return option;
}

// The words and labels come in pairs, so both lists always have one entry per
// value.
template <size_t N>
constexpr OptionDescriptor ChoiceOption(OptionId id, const char* section, const char* key,
                                        int32_t PortSettings::*member, const char* const (&words)[N],
                                        const char* const (&labels)[N], int32_t defaultValue,
                                        const char* label, int32_t unlistedValue = -1,
                                        int32_t yesValue = -1) {
  return {.id = id,
          .kind = OptionKind::kChoice,
          .section = section,
          .key = key,
          .number = member,
          .min = 0,
          .max = static_cast<int32_t>(N) - 1,
          .defaultValue = defaultValue,
          .words = words,
          .labels = labels,
          .unlistedValue = unlistedValue,
          .yesValue = yesValue,
          .label = label};
}

inline constexpr const char* kFilterWords[] = {"none", "lcd", "crt"};
inline constexpr const char* kFilterLabels[] = {"None", "LCD (pixel grid)", "CRT (scanlines)"};
static_assert(std::size(kFilterWords) == kFilterCrt + 1);
inline constexpr const char* kWidescreenWords[] = {"off", "auto", "16:10", "16:9", "2:1"};
inline constexpr const char* kWidescreenLabels[] = {"Off (like the QVK)", "Auto", "16:10", "16:9", "2:1"};
static_assert(std::size(kWidescreenWords) == kWidescreen2x1 + 1);
inline constexpr const char* kSecondScreenWords[] = {"off", "map", "unit", "army"};
inline constexpr const char* kSecondScreenLabels[] = {"Off", "Battle map", "Unit and battle forecast",
                                                      "Army list"};
static_assert(std::size(kSecondScreenWords) == kSecondScreenArmy + 1);
inline constexpr const char* kTouchControlsWords[] = {"auto", "on", "off"};
inline constexpr const char* kTouchControlsLabels[] = {"Automatic", "Always", "Never"};
static_assert(std::size(kTouchControlsWords) == kTouchControlsOff + 1);
inline constexpr const char* kFastForwardLabels[] = {"Hold", "Toggle"};

// In the file's order: sections as they are written, keys within each.
inline constexpr OptionDescriptor kOptionTable[] = {
    IntegerOption(kOptionWindowScale, "video", "window_scale", &PortSettings::window_scale, 1, 10, 4),
    // Its default also depends on the environment; see InitDefaultSettings.
    BooleanOption(kOptionFullscreen, "video", "fullscreen", &PortSettings::fullscreen, "Fullscreen"),
    BooleanOption(kOptionVsync, "video", "vsync", &PortSettings::vsync, "Vertical sync (VSync)"),
    BooleanOption(kOptionIntegerScaling, "video", "integer_scaling", &PortSettings::integer_scaling,
                  "Integer scaling (even pixels)"),
    BooleanOption(kOptionSmoothScaling, "video", "smooth_scaling", &PortSettings::smooth_scaling,
                  "Smooth filter (bilinear)"),
    ChoiceOption(kOptionFilter, "video", "filter", &PortSettings::filter, kFilterWords, kFilterLabels,
                 kFilterNone, "Effect"),
    // A plain "yes" asks for the common widescreen shape.
    ChoiceOption(kOptionWidescreen, "video", "widescreen", &PortSettings::widescreen, kWidescreenWords,
                 kWidescreenLabels, kWidescreenAuto, "Widescreen", -1, kWidescreen16x9),
    // Shown as radio buttons, each with its description.
    ChoiceOption(kOptionSecondScreen, "video", "second_screen", &PortSettings::second_screen,
                 kSecondScreenWords, kSecondScreenLabels, kSecondScreenOff, nullptr),
    IntegerOption(kOptionVolume, "audio", "volume", &PortSettings::volume, 0, 100, 100, "Volume", "%d %%",
                  "percent, 0 = muted"),
    // Any word it does not know means automatic.
    ChoiceOption(kOptionTouchControls, "input", "touch_controls", &PortSettings::touch_controls,
                 kTouchControlsWords, kTouchControlsLabels, kTouchControlsAuto, "Show", kTouchControlsAuto),
    IntegerOption(kOptionTouchOpacity, "input", "touch_opacity", &PortSettings::touch_opacity, 0, 100, 35,
                  "Opacity", "%d %%"),
    IntegerOption(kOptionStickDeadzone, "input", "stick_deadzone", &PortSettings::stick_deadzone, 5, 95, 40,
                  "Stick dead zone", "%d %%"),
    IntegerOption(kOptionFastForwardSpeed, "input", "fast_forward_speed", &PortSettings::fast_forward_speed,
                  2, 10, 3, "Speed", "x%d"),
    BooleanOption(kOptionFastForwardToggle, "input", "fast_forward_toggle",
                  &PortSettings::fast_forward_toggle, "Button", kFastForwardLabels),
};
static_assert(std::size(kOptionTable) == kOptionCount);

// Every entry at the index of its id, with the member its kind needs and its
// default within range; each section in one run, as the writer heads it once.
constexpr bool OptionTableIsSound() {
  for (int i = 0; i < kOptionCount; ++i) {
    const OptionDescriptor& option = kOptionTable[i];
    if (option.id != i || option.min > option.max) return false;
    if (option.defaultValue < option.min || option.defaultValue > option.max) return false;
    if ((option.kind == OptionKind::kBoolean) != (option.flag != nullptr)) return false;
    if ((option.kind == OptionKind::kBoolean) == (option.number != nullptr)) return false;
    if (option.unlistedValue > option.max || option.yesValue > option.max) return false;
    for (int j = 0; j < i; ++j) {
      const bool sameSection = std::string_view(kOptionTable[j].section) == option.section;
      if (sameSection && std::string_view(kOptionTable[j].key) == option.key) return false;
      if (sameSection && std::string_view(kOptionTable[i - 1].section) != option.section) return false;
    }
  }
  return true;
}
static_assert(OptionTableIsSound());

constexpr const OptionDescriptor& Option(OptionId id) { return kOptionTable[id]; }
// The option's value in the record, a boolean as 0 or 1.
int32_t OptionValue(const PortSettings& settings, const OptionDescriptor& option);
// Stores `value` as it is (no range check); a boolean takes value != 0.
void SetOptionValue(PortSettings& settings, const OptionDescriptor& option, int32_t value);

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
