/*
 * Turns the settings record into the text of an ini file and back, and holds the one record the
 * program runs on. At startup the defaults are filled in first and the file is read over them, so
 * a setting the file leaves out keeps its default. Reading splits the text into section, key and
 * value, then tries the option table before the keyboard, gamepad and touch sections, which have
 * parsers of their own. Writing walks the same tables, so what is written can be read back under
 * the same names. The name tables are indexed by enum value, so their order must follow the enums.
 */
#include "desktop/settings.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <charconv>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

#include "desktop/file_io.h"
#include "desktop/file_paths.h"
#include "port/core/log.h"

namespace {

// Both the keys of the keyboard and gamepad sections and the last word of a touch line. The
// position in the list is the binding index, so reordering it would attach the file's lines to
// other keys.
constexpr const char* kBindingNames[] = {
    "a",             // kBindA
    "b",             // kBindB
    "select",        // kBindSelect
    "start",         // kBindStart
    "right",         // kBindRight
    "left",          // kBindLeft
    "up",            // kBindUp
    "down",          // kBindDown
    "r",             // kBindR
    "l",             // kBindL
    "fast_forward",  // kBindFastForward
};
// Catches a binding added to the enum without a name here; the writer indexes this table up to
// kBindingCount.
static_assert(std::size(kBindingNames) == kBindingCount);

// In TouchButtonIndex order, which differs from the binding order above: "up" is 0 here but 6
// among the bindings. An index from one table must not be used in the other.
constexpr const char* kTouchButtonNames[] = {
    "up", "down", "left", "right", "a", "b", "l", "r", "select", "start", "menu",
};
static_assert(std::size(kTouchButtonNames) == kTouchButtonCount);

constexpr const char* kAnchorNames[] = {"left", "center", "right"};

// The file's gamepad names, one table for reading and writing. Mostly the
// media library's own, but the d-pad is spelled "dpad_*" in this file.
constexpr const char* kGamepadButtonNames[] = {
    "a",              // SDL_GAMEPAD_BUTTON_SOUTH
    "b",              // SDL_GAMEPAD_BUTTON_EAST
    "x",              // SDL_GAMEPAD_BUTTON_WEST
    "y",              // SDL_GAMEPAD_BUTTON_NORTH
    "back",           // SDL_GAMEPAD_BUTTON_BACK
    "guide",          // SDL_GAMEPAD_BUTTON_GUIDE
    "start",          // SDL_GAMEPAD_BUTTON_START
    "leftstick",      // SDL_GAMEPAD_BUTTON_LEFT_STICK
    "rightstick",     // SDL_GAMEPAD_BUTTON_RIGHT_STICK
    "leftshoulder",   // SDL_GAMEPAD_BUTTON_LEFT_SHOULDER
    "rightshoulder",  // SDL_GAMEPAD_BUTTON_RIGHT_SHOULDER
    "dpad_up",        // SDL_GAMEPAD_BUTTON_DPAD_UP
    "dpad_down",      // SDL_GAMEPAD_BUTTON_DPAD_DOWN
    "dpad_left",      // SDL_GAMEPAD_BUTTON_DPAD_LEFT
    "dpad_right",     // SDL_GAMEPAD_BUTTON_DPAD_RIGHT
    "misc1",          // SDL_GAMEPAD_BUTTON_MISC1
    "paddle1",        // SDL_GAMEPAD_BUTTON_RIGHT_PADDLE1
    "paddle2",        // SDL_GAMEPAD_BUTTON_LEFT_PADDLE1
    "paddle3",        // SDL_GAMEPAD_BUTTON_RIGHT_PADDLE2
    "paddle4",        // SDL_GAMEPAD_BUTTON_LEFT_PADDLE2
    "touchpad",       // SDL_GAMEPAD_BUTTON_TOUCHPAD
    "misc2",          // SDL_GAMEPAD_BUTTON_MISC2
    "misc3",          // SDL_GAMEPAD_BUTTON_MISC3
    "misc4",          // SDL_GAMEPAD_BUTTON_MISC4
    "misc5",          // SDL_GAMEPAD_BUTTON_MISC5
    "misc6",          // SDL_GAMEPAD_BUTTON_MISC6
};
// The count comes from SDL, so building against an SDL with more buttons stops here until they
// have names. GamepadButtonName checks its range against that count and relies on the table being
// as long.
static_assert(std::size(kGamepadButtonNames) == SDL_GAMEPAD_BUTTON_COUNT);

// Names without a direction; in the file a "+" or "-" follows, as in "leftx+".
constexpr const char* kGamepadAxisNames[] = {
    "leftx",         // SDL_GAMEPAD_AXIS_LEFTX
    "lefty",         // SDL_GAMEPAD_AXIS_LEFTY
    "rightx",        // SDL_GAMEPAD_AXIS_RIGHTX
    "righty",        // SDL_GAMEPAD_AXIS_RIGHTY
    "lefttrigger",   // SDL_GAMEPAD_AXIS_LEFT_TRIGGER
    "righttrigger",  // SDL_GAMEPAD_AXIS_RIGHT_TRIGGER
};
static_assert(std::size(kGamepadAxisNames) == SDL_GAMEPAD_AXIS_COUNT);

// Keys whose library names hold a comment character would not survive the
// file, so they are written (and read) under names of the port's own.
struct KeyNameAlias {
  SDL_Scancode scancode;
  const char* name;
};
// ScancodeFromName and ScancodeName both search this list before asking SDL, so one entry covers
// reading and writing.
constexpr KeyNameAlias kKeyNameAliases[] = {
    {SDL_SCANCODE_SEMICOLON, "Semicolon"},
    {SDL_SCANCODE_NONUSHASH, "Hash"},
    {SDL_SCANCODE_KP_HASH, "Keypad Hash"},
};

// Indexed by BindingIndex and copied whole by ResetInputBindings. SDL's vertical stick axis grows
// downwards, so up is -1 on LEFTY and down is +1. Triggers rest at 0 and only go positive, hence
// +1 for both.
constexpr InputBinding kDefaultBindings[] = {
    {SDL_SCANCODE_X, SDL_GAMEPAD_BUTTON_EAST, -1, 0},                                         // a
    {SDL_SCANCODE_Z, SDL_GAMEPAD_BUTTON_SOUTH, -1, 0},                                        // b
    {SDL_SCANCODE_BACKSPACE, SDL_GAMEPAD_BUTTON_BACK, -1, 0},                                 // select
    {SDL_SCANCODE_RETURN, SDL_GAMEPAD_BUTTON_START, -1, 0},                                   // start
    {SDL_SCANCODE_RIGHT, SDL_GAMEPAD_BUTTON_DPAD_RIGHT, SDL_GAMEPAD_AXIS_LEFTX, +1},          // right
    {SDL_SCANCODE_LEFT, SDL_GAMEPAD_BUTTON_DPAD_LEFT, SDL_GAMEPAD_AXIS_LEFTX, -1},            // left
    {SDL_SCANCODE_UP, SDL_GAMEPAD_BUTTON_DPAD_UP, SDL_GAMEPAD_AXIS_LEFTY, -1},                // up
    {SDL_SCANCODE_DOWN, SDL_GAMEPAD_BUTTON_DPAD_DOWN, SDL_GAMEPAD_AXIS_LEFTY, +1},            // down
    {SDL_SCANCODE_S, SDL_GAMEPAD_BUTTON_RIGHT_SHOULDER, SDL_GAMEPAD_AXIS_RIGHT_TRIGGER, +1},  // r
    {SDL_SCANCODE_A, SDL_GAMEPAD_BUTTON_LEFT_SHOULDER, SDL_GAMEPAD_AXIS_LEFT_TRIGGER, +1},    // l
    {SDL_SCANCODE_TAB, SDL_GAMEPAD_BUTTON_RIGHT_STICK, -1, 0},                                // fast_forward
};
// ResetInputBindings copies as many bytes as the record's array holds, so a shorter table would be
// read past its end.
static_assert(std::size(kDefaultBindings) == kBindingCount);

// Indexed by TouchButtonIndex, with the binding given in the last field because the two orders
// differ. The four direction buttons form a cross around 0.255, 0.70, each 0.15 from that point.
// The menu button has no binding, hence -1.
constexpr TouchButtonLayout kDefaultTouchLayout[] = {
    {kAnchorLeft, 0.255f, 0.55f, 0.075f, kBindUp},          // up
    {kAnchorLeft, 0.255f, 0.85f, 0.075f, kBindDown},        // down
    {kAnchorLeft, 0.105f, 0.70f, 0.075f, kBindLeft},        // left
    {kAnchorLeft, 0.405f, 0.70f, 0.075f, kBindRight},       // right
    {kAnchorRight, 0.205f, 0.62f, 0.085f, kBindA},          // a
    {kAnchorRight, 0.385f, 0.78f, 0.085f, kBindB},          // b
    {kAnchorLeft, 0.17f, 0.12f, 0.07f, kBindL},             // l
    {kAnchorRight, 0.17f, 0.12f, 0.07f, kBindR},            // r
    {kAnchorCenter, -0.0585f, 0.94f, 0.045f, kBindSelect},  // select
    {kAnchorCenter, 0.0585f, 0.94f, 0.045f, kBindStart},    // start
    {kAnchorCenter, 0.0f, 0.06f, 0.04f, -1},                // menu
};
static_assert(std::size(kDefaultTouchLayout) == kTouchButtonCount);

// One line of the file at most this long; longer lines are ignored whole.
constexpr int kMaxLineLength = 511;
// Longer section names are cut to this length when read; the buffer has one more byte for the
// terminator.
constexpr size_t kMaxSectionLength = 31;
// Longer words are not looked up at all: an anchor that long drops the line, a key name that long
// leaves the button's key as it was.
constexpr size_t kMaxTouchWordLength = 15;

// All zero until LoadStartupSettings fills it. ActiveSettings hands out a reference to this
// object, so changes made through it are what SaveActiveSettings writes.
PortSettings gActiveSettings;

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Case-insensitive for ASCII letters only, whatever the C library's locale.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

// The result doubles as the enum value the table is ordered by. With equal names the first would
// win.
int IndexOfName(const char* const* names, size_t count, std::string_view text) {
  for (size_t i = 0; i < count; ++i) {
    if (EqualsIgnoringCase(names[i], text)) return static_cast<int>(i);
  }
  return -1;
}

// Takes the length from the array itself, so it cannot disagree with the table.
template <size_t N>
int IndexOfName(const char* const (&names)[N], std::string_view text) {
  return IndexOfName(names, N, text);
}

// The value's name, or the first name for a value out of range.
const char* NameOf(const char* const* names, size_t count, int value) {
  return (value >= 0 && static_cast<size_t>(value) < count) ? names[value] : names[0];
}

template <size_t N>
const char* NameOf(const char* const (&names)[N], int value) {
  return NameOf(names, N, value);
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  // A carriage return counts as trailing space, so files with Windows line ends read the same as
  // others.
  while (!text.empty() && (IsBlank(text.back()) || text.back() == '\r' || text.back() == '\n')) {
    text.remove_suffix(1);
  }
  return text;
}

// Base 10 with leading blanks and trailing text allowed; a value without
// digits or outside min..max leaves `out` as it was.
void ParseIntSetting(std::string_view text, int min, int max, int32_t& out) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  long value = 0;
  size_t digits = 0;
  // Stops at the first character that is not a digit: "40%" gives 40 and "4.9" gives 4.
  for (; digits < text.size() && text[digits] >= '0' && text[digits] <= '9'; ++digits) {
    value = value * 10 + (text[digits] - '0');
    // Checked after each digit, so the value never exceeds 10000009 and cannot overflow even a
    // 32-bit long.
    if (value > 1000000) return;  // far outside every range
  }
  if (digits == 0) return;
  if (negative) value = -value;
  // Out of range is dropped rather than clamped: a volume of 150 keeps the old volume instead of
  // becoming 100.
  if (value >= min && value <= max) out = static_cast<int32_t>(value);
}

// An unlisted word keeps the old value unless the option says otherwise.
void ParseChoiceSetting(const OptionDescriptor& option, std::string_view text, int32_t& out) {
  // A choice's values run from 0 to max, so max + 1 is the number of words.
  const int index = IndexOfName(option.words, static_cast<size_t>(option.max) + 1, text);
  if (index >= 0) {
    out = index;
  } else if (option.yesValue >= 0 && ParseBoolSetting(std::string(text).c_str())) {
    out = option.yesValue;
  } else if (option.unlistedValue >= 0) {
    // For touch_controls an unknown word selects automatic here. Widescreen has -1 in this field,
    // so an unknown word there leaves the old value.
    out = option.unlistedValue;
  }
}

void ReadOption(PortSettings& s, const OptionDescriptor& option, std::string_view value) {
  // The kind decides which member pointer may be followed; the other one is null.
  // OptionTableIsSound checks at compile time that each table entry has the right one.
  switch (option.kind) {
    case OptionKind::kInteger: ParseIntSetting(value, option.min, option.max, s.*option.number); break;
    // Unlike the other kinds, a boolean never keeps its old value: a word that is not a yes word
    // stores false.
    case OptionKind::kBoolean: s.*option.flag = ParseBoolSetting(std::string(value).c_str()); break;
    case OptionKind::kChoice: ParseChoiceSetting(option, value, s.*option.number); break;
  }
}

// Numbers are read and written in the C locale's form whatever the user's
// locale says: the file must mean the same everywhere.
bool ParseFloat(std::string_view text, float& out) {
  // from_chars does not accept a leading plus sign, so it is dropped first.
  if (text.size() > 1 && text.front() == '+') text.remove_prefix(1);
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  // The whole word must be used up, so "0.5x" is refused rather than read as 0.5.
  return error == std::errc() && end == text.data() + text.size();
}

int ScancodeFromName(std::string_view name) {
  for (const KeyNameAlias& alias : kKeyNameAliases) {
    if (EqualsIgnoringCase(alias.name, name)) return alias.scancode;
  }
  // SDL needs a terminated string and a view has no terminator, hence the copy. SDL answers 0 for
  // a name it does not know, which in the record means no key.
  return SDL_GetScancodeFromName(std::string(name).c_str());
}

const char* ScancodeName(int scancode) {
  for (const KeyNameAlias& alias : kKeyNameAliases) {
    if (alias.scancode == scancode) return alias.name;
  }
  // 0 means no key, and the range is checked before the cast to SDL's enum.
  if (scancode <= 0 || scancode >= SDL_SCANCODE_COUNT) return "none";
  const char* name = SDL_GetScancodeName(static_cast<SDL_Scancode>(scancode));
  // SDL gives an empty string for a scancode without a name; written as it is, that would leave
  // the line without a value.
  return (name && *name) ? name : "none";
}

// "a, lefttrigger+": at most one button and one axis, the later token of a
// kind winning; unknown names are skipped.
void ReadGamepadBinding(InputBinding& binding, std::string_view value) {
  // A line replaces the whole binding. Without the reset, "a = x" would leave the default axis of
  // that binding in force beside the new button.
  binding.gamepadButton = -1;
  binding.gamepadAxis = -1;
  binding.axisDirection = 0;
  while (!value.empty()) {
    const size_t comma = value.find(',');
    const std::string_view token = Trim(value.substr(0, comma));
    // After the last token the rest becomes empty, which ends the loop.
    value = comma == std::string_view::npos ? std::string_view() : value.substr(comma + 1);
    if (token.empty() || EqualsIgnoringCase(token, "none")) continue;
    const char sign = token.back();
    // The last character tells the two kinds apart: "lefttrigger+" is looked up as the axis
    // "lefttrigger" with direction +1. An axis name without a sign is searched among the buttons,
    // not found and skipped.
    if (sign == '+' || sign == '-') {
      const int axis = IndexOfName(kGamepadAxisNames, token.substr(0, token.size() - 1));
      if (axis < 0) continue;
      binding.gamepadAxis = axis;
      binding.axisDirection = sign == '+' ? 1 : -1;
    } else {
      const int button = IndexOfName(kGamepadButtonNames, token);
      if (button >= 0) binding.gamepadButton = button;
    }
  }
}

// "left 0.255 0.550 0.075 up": the whole line is ignored unless anchor and
// the three numbers are all valid.
void ReadTouchButton(TouchButtonLayout& button, bool isMenu, std::string_view value) {
  std::string_view words[5];
  int count = 0;
  // Splits at runs of spaces or tabs into at most five words; what follows the fifth is ignored.
  while (count < 5) {
    while (!value.empty() && IsBlank(value.front())) value.remove_prefix(1);
    if (value.empty()) break;
    size_t end = 0;
    while (end < value.size() && !IsBlank(value[end])) ++end;
    words[count++] = value.substr(0, end);
    value.remove_prefix(end);
  }
  if (count < 4 || words[0].size() > kMaxTouchWordLength) return;
  const int anchor = IndexOfName(kAnchorNames, words[0]);
  float x = 0, y = 0, size = 0;
  if (anchor < 0 || !ParseFloat(words[1], x) || !ParseFloat(words[2], y) || !ParseFloat(words[3], size))
    return;
  // Written so that NaN fails every test.
  if (!(x >= -1.0f && x <= 2.0f) || !(y >= 0.0f && y <= 1.0f) || !(size >= 0.01f && size <= 0.3f)) return;
  // Nothing is stored before all checks have passed, so a bad line cannot leave the button half
  // changed.
  button.anchor = anchor;
  button.x = x;
  button.y = y;
  button.size = size;
  // The key word is optional, and a missing or unknown one keeps the old key while the new
  // position still counts. The menu button never takes a key.
  if (count == 5 && !isMenu && words[4].size() <= kMaxTouchWordLength) {
    const int key = BindingIndexFromName(std::string(words[4]).c_str());
    // Fast-forward has a binding name but lies outside the 0..9 a touch button may hold, so
    // "fast_forward" is refused here.
    if (key >= 0 && key < kBindFastForward) button.key = key;
  }
}

// Sections and keys match case for case.
void ReadSetting(PortSettings& s, std::string_view section, std::string_view key, std::string_view value) {
  // Option sections and keys are compared exactly. The binding and touch button names further down
  // go through IndexOfName and so ignore ASCII case.
  for (const OptionDescriptor& option : kOptionTable) {
    if (section == option.section && key == option.key) {
      ReadOption(s, option, value);
      return;
    }
  }
  if (section == "keyboard") {
    const int index = BindingIndexFromName(std::string(key).c_str());
    if (index < 0) return;
    // An unknown key name ends up as 0, the same as "none", so it removes the key rather than
    // keeping the old one.
    s.bindings[index].scancode = EqualsIgnoringCase(value, "none") ? 0 : ScancodeFromName(value);
  } else if (section == "gamepad") {
    const int index = BindingIndexFromName(std::string(key).c_str());
    if (index >= 0) ReadGamepadBinding(s.bindings[index], value);
  } else if (section == "touch") {
    const int index = IndexOfName(kTouchButtonNames, key);
    if (index >= 0) ReadTouchButton(s.touch[index], index == kTouchMenu, value);
  }
}

// Three decimals as the file has always shown them, or as many as the value
// needs to read back unchanged.
std::string FormatFraction(float value) {
  char text[64];
  // 0.55 becomes "0.550" and reads back as the same float, so the short form stays.
  auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 3);
  float back = 0;
  std::from_chars(text, result.ptr, back);
  // 0.0585 does not survive three decimals, so it is formatted again without a precision, which
  // gives the fewest digits that read back exactly.
  if (back != value) result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
  if (result.ec != std::errc()) return "0";
  return std::string(text, result.ptr);
}

// Declared apart from the definition because GCC does not take the attribute there. It lets the
// compiler check the arguments against the format: 2 is the format's position, 3 the first
// argument's.
void Append(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Append(std::string& out, const char* format, ...) {
  // vsnprintf cuts longer output to 255 characters, so each call should add only a short piece.
  // Fixed words are added to the string directly.
  char line[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  out += line;
}

const char* BoolText(bool value) { return value ? "true" : "false"; }

void AppendOption(std::string& out, const PortSettings& s, const OptionDescriptor& option) {
  Append(out, "%s = ", option.key);
  switch (option.kind) {
    case OptionKind::kInteger: Append(out, "%d", s.*option.number); break;
    case OptionKind::kBoolean: out += BoolText(s.*option.flag); break;
    case OptionKind::kChoice:
      // A value outside the list is written as the first word, so the file holds a word the reader
      // knows.
      out += NameOf(option.words, static_cast<size_t>(option.max) + 1, s.*option.number);
      // The words the reader knows, for whoever edits the file by hand.
      for (int i = 0; i <= option.max; ++i) {
        out += i == 0 ? " ; " : " | ";
        out += option.words[i];
      }
      break;
  }
  // The note follows a semicolon, so the reader drops it together with the list of words above.
  if (option.note) Append(out, " ; %s", option.note);
  out += "\n";
}

std::string SettingsText(const PortSettings& s) {
  std::string out;
  out += "; Kestrune: Harrowdeep (harrowport) settings\n";
  const char* section = nullptr;
  for (const OptionDescriptor& option : kOptionTable) {
    // A heading is written when the section differs from the previous option's. This gives each
    // section one heading because the table keeps its options in one run.
    if (!section || std::strcmp(section, option.section) != 0) {
      section = option.section;
      Append(out, "\n[%s]\n", section);
    }
    AppendOption(out, s, option);
  }
  out += "\n";

  out += "[keyboard]\n";
  for (int i = 0; i < kBindingCount; ++i) {
    Append(out, "%s = %s\n", kBindingNames[i], ScancodeName(s.bindings[i].scancode));
  }

  out += "\n[gamepad]\n";
  for (int i = 0; i < kBindingCount; ++i) {
    const InputBinding& binding = s.bindings[i];
    const char* button = GamepadButtonName(binding.gamepadButton);
    const char* axis = GamepadAxisName(binding.gamepadAxis);
    // A direction of 0 would show as "+", but a binding without an axis prints no sign at all.
    const char sign = binding.axisDirection < 0 ? '-' : '+';
    Append(out, "%s = ", kBindingNames[i]);
    if (button) out += button;
    if (button && axis) out += ", ";
    if (axis) Append(out, "%s%c", axis, sign);
    // Without this word the line would have no value; the reader skips "none", leaving both button
    // and axis at -1. A full line reads "right = dpad_right, leftx+".
    if (!button && !axis) out += "none";
    out += "\n";
  }

  out += "\n[touch]\n";
  for (int i = 0; i < kTouchButtonCount; ++i) {
    const TouchButtonLayout& button = s.touch[i];
    Append(out, "%s = %s %s %s %s", kTouchButtonNames[i], NameOf(kAnchorNames, button.anchor),
           FormatFraction(button.x).c_str(), FormatFraction(button.y).c_str(),
           FormatFraction(button.size).c_str());
    // A button without a key gets four words instead of five, which the reader accepts.
    if (button.key >= 0 && button.key < kBindingCount) Append(out, " %s", kBindingNames[button.key]);
    out += "\n";
  }
  return out;
}

}  // namespace

// Gives callers one integer view of the options whatever their kind; SetOptionValue is the way
// back.
int32_t OptionValue(const PortSettings& s, const OptionDescriptor& option) {
  return option.kind == OptionKind::kBoolean ? (s.*option.flag ? 1 : 0) : s.*option.number;
}

void SetOptionValue(PortSettings& s, const OptionDescriptor& option, int32_t value) {
  if (option.kind == OptionKind::kBoolean) {
    s.*option.flag = value != 0;
  } else {
    s.*option.number = value;
  }
}

void InitDefaultSettings(PortSettings& s) {
  // Clears the whole record first; then the table supplies the single values and the two resets
  // the arrays.
  s = PortSettings{};
  for (const OptionDescriptor& option : kOptionTable) SetOptionValue(s, option, option.defaultValue);
  // The environment may ask for fullscreen from the start.
  const char* steamDeck = std::getenv("SteamDeck");
  // Must come after the loop, which has just stored the table's default of false. A fullscreen
  // line in the file still wins, since the file is read later.
  s.fullscreen = steamDeck && std::strcmp(steamDeck, "1") == 0;
  ResetInputBindings(s);
  ResetTouchLayout(s);
}

void ResetInputBindings(PortSettings& s) { std::memcpy(s.bindings, kDefaultBindings, sizeof s.bindings); }

void ResetTouchLayout(PortSettings& s) { std::memcpy(s.touch, kDefaultTouchLayout, sizeof s.touch); }

bool ParseBoolSetting(const char* text) {
  // The text must not be null. The words ignore ASCII case, and "1" is the only number that counts
  // as yes.
  return EqualsIgnoringCase(text, "true") || EqualsIgnoringCase(text, "yes") ||
         EqualsIgnoringCase(text, "on") || std::strcmp(text, "1") == 0;
}

int BindingIndexFromName(const char* name) { return IndexOfName(kBindingNames, name); }

// Null tells the writer to leave the button out of the line; GamepadAxisName does the same for
// axes.
const char* GamepadButtonName(int button) {
  return (button >= 0 && button < SDL_GAMEPAD_BUTTON_COUNT) ? kGamepadButtonNames[button] : nullptr;
}

const char* GamepadAxisName(int axis) {
  return (axis >= 0 && axis < SDL_GAMEPAD_AXIS_COUNT) ? kGamepadAxisNames[axis] : nullptr;
}

void ReadSettings(PortSettings& settings, FILE* stream) {
  // Has no room for a terminator and needs none, since the line is handled as a view with a
  // length. Exactly 511 characters still fit; the 512th marks the line as too long.
  char line[kMaxLineLength];
  char section[kMaxSectionLength + 1] = "";
  int lineNumber = 0;
  for (;;) {
    // One line, however long; what does not fit marks it as too long.
    size_t length = 0;
    bool tooLong = false;
    // An int, since a char could not tell EOF from a byte of 0xFF.
    int c = 0;
    while ((c = std::getc(stream)) != EOF && c != '\n') {
      if (length < sizeof line) {
        line[length++] = static_cast<char>(c);
      } else {
        tooLong = true;
      }
    }
    // A last line without a newline has a length and is still processed; the next round then reads
    // EOF at once and stops here.
    if (c == EOF && length == 0) break;
    ++lineNumber;
    if (tooLong) {
      // Cut into pieces, the rest of a long line could read as another setting.
      LogWarning("settings: line %d is longer than %d characters; ignored", lineNumber, kMaxLineLength);
      continue;
    }
    std::string_view text(line, length);
    const size_t comment = text.find_first_of(";#");
    // Done before the line is split, so an equals sign inside a comment does no harm: "volume =
    // 100 ; percent, 0 = muted" leaves "volume = 100".
    if (comment != std::string_view::npos) text = text.substr(0, comment);
    text = Trim(text);
    if (text.empty()) continue;
    if (text.front() == '[') {
      const size_t close = text.find(']');
      if (close == std::string_view::npos) continue;
      // For "[video]" the bracket is at 6, so five characters are taken from position 1. Blanks
      // inside the brackets are kept and would stop the name from matching.
      const std::string_view name = text.substr(1, std::min(close - 1, kMaxSectionLength));
      std::memcpy(section, name.data(), name.size());
      section[name.size()] = '\0';
      continue;
    }
    // Splits at the first equals sign only, so "a = =" gives the key "a" the value "=", which is
    // SDL's name for that key.
    const size_t equals = text.find('=');
    if (equals == std::string_view::npos) continue;
    // Lines are applied in file order, so a later valid line for the same key overrides an earlier
    // one.
    ReadSetting(settings, section, Trim(text.substr(0, equals)), Trim(text.substr(equals + 1)));
  }
}

bool LoadSettingsFile(PortSettings& settings, const char* path) {
  FILE* stream = OpenRegularFileStream(path);
  // The settings have not been touched at this point, so the caller's defaults stay in place.
  if (!stream) return false;
  ReadSettings(settings, stream);
  std::fclose(stream);
  return true;
}

bool SaveSettingsFile(const PortSettings& settings, const char* path) {
  const std::string text = SettingsText(settings);
  return WriteFileAtomically(path, text.data(), text.size());
}

PortSettings& ActiveSettings() { return gActiveSettings; }

void LoadStartupSettings() {
  // Must come before the file is read, because the reader changes only what the file mentions.
  InitDefaultSettings(gActiveSettings);
  PathBuffer path;
  // Without a path the program runs on the defaults and nothing is written.
  if (!SettingsFilePath(path)) return;
  // The file is written only when it could not be opened. One that opens is not rewritten here,
  // even if some of its lines were ignored.
  if (!LoadSettingsFile(gActiveSettings, path)) SaveSettingsFile(gActiveSettings, path);
  LogWarning("settings: %s", path);
}

bool SaveActiveSettings() {
  PathBuffer path;
  // False when there is no path as well as when writing fails; the record in memory is unchanged
  // in both cases.
  return SettingsFilePath(path) && SaveSettingsFile(gActiveSettings, path);
}
