/*
 * Checks the path of the port's settings between the PortSettings record and its INI text, in both
 * directions. Records are saved into a temporary directory and the text is compared or loaded
 * back, while malformed input goes from a string straight to the reader. The starting point is
 * usually the default record, so a rejected value shows up as an unchanged default. The startup
 * test also works on the process-wide active settings and preference directory, and it has to give
 * the directory back when it ends.
 */
#include "desktop/settings.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "desktop/file_paths.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/temp_dir.h"

namespace {

PortSettings SettingsDefaults() {
  PortSettings settings;
  InitDefaultSettings(settings);
  return settings;
}

// Reads the text over the given settings and returns the result; the caller's record is a copy and
// stays as it was. The size is passed on, so a zero byte inside the text reaches the reader too.
// EXPECT is used because ASSERT cannot return from a function that has a result.
PortSettings SettingsReadText(const std::string& text, PortSettings settings = SettingsDefaults()) {
  FILE* stream = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  EXPECT_NE(stream, nullptr);
  if (stream) {
    // The stream is opened for reading, so the cast above never leads to a write into the constant
    // text.
    ReadSettings(settings, stream);
    std::fclose(stream);
  }
  return settings;
}

TEST(SettingsFileTest, DefaultsAreWrittenAsDocumented) {
  TempDir dir;
  ASSERT_TRUE(SaveSettingsFile(SettingsDefaults(), dir.File("settings.ini").c_str()));
  const std::string text = dir.Read("settings.ini");
  // rfind with position 0 can match at the very start alone, which makes this a "starts with"
  // check. The later searches begin with a newline to pin their match to the start of a line.
  EXPECT_EQ(text.rfind("; Kestrune: Harrowdeep (harrowport) settings\n\n[video]\nwindow_scale = 4\n", 0), 0u);
  EXPECT_NE(text.find("\nwidescreen = auto ; off | auto | 16:10 | 16:9 | 2:1\n"), std::string::npos);
  EXPECT_NE(text.find("\n[audio]\nvolume = 100 ; percent, 0 = muted\n\n[input]\n"), std::string::npos);
  EXPECT_NE(text.find("\n[keyboard]\na = X\nb = Z\nselect = Backspace\nstart = Return\nright = Right\n"
                      "left = Left\nup = Up\ndown = Down\nr = S\nl = A\nfast_forward = Tab\n\n[gamepad]\n"
                      "a = b\nb = a\nselect = back\nstart = start\nright = dpad_right, leftx+\n"),
            std::string::npos);
  EXPECT_NE(text.find("\nr = rightshoulder, righttrigger+\n"), std::string::npos);
  EXPECT_NE(text.find("\nfast_forward = rightstick\n"), std::string::npos);
  EXPECT_NE(text.find("\n[touch]\nup = left 0.255 0.550 0.075 up\n"), std::string::npos);
  EXPECT_NE(text.find("\nselect = center -0.0585 0.940 0.045 select\n"), std::string::npos);
  // The menu button has no key, so its line ends after the size.
  EXPECT_NE(text.find("\nmenu = center 0.000 0.060 0.040\n"), std::string::npos);
  EXPECT_EQ(dir.FileCount(), 1u) << "no temporary file is left behind";
}

TEST(SettingsFileTest, WrittenRecordsReadBackUnchanged) {
  // The values differ from the defaults, so a key that is not written or not read back shows as a
  // difference.
  PortSettings changed = SettingsDefaults();
  changed.window_scale = 7;
  changed.fullscreen = changed.vsync = changed.integer_scaling = changed.smooth_scaling = true;
  changed.filter = kFilterCrt;
  changed.widescreen = kWidescreen16x10;
  changed.second_screen = kSecondScreenArmy;
  changed.volume = 0;
  changed.touch_controls = kTouchControlsOff;
  changed.touch_opacity = 100;
  // The lowest deadzone the reader takes; the lenient cases show that 4 is refused.
  changed.stick_deadzone = 5;
  changed.fast_forward_speed = 10;
  changed.fast_forward_toggle = true;
  // A binding is a key, a gamepad button, an axis and the axis direction. A key of 0 and a button
  // or axis of -1 mean none. This key is written as the word Semicolon, as the character itself
  // starts a comment.
  changed.bindings[kBindA] = {SDL_SCANCODE_SEMICOLON, SDL_GAMEPAD_BUTTON_DPAD_LEFT, -1, 0};
  // The name of this key, Keypad Hash, contains a space, so the reader has to take the value to
  // the end and not just its first word.
  changed.bindings[kBindB] = {SDL_SCANCODE_KP_HASH, -1, SDL_GAMEPAD_AXIS_RIGHTY, -1};
  changed.bindings[kBindStart] = {0, -1, -1, 0};
  // This key is written as "=", which gives the line "fast_forward = =". It reads back correctly
  // only if the line is split at the first equals sign.
  changed.bindings[kBindFastForward] = {SDL_SCANCODE_EQUALS, SDL_GAMEPAD_BUTTON_MISC6, -1, 0};
  // Numbers with more than three decimals must keep enough digits in the file to give the same
  // float again, as the records are compared for equality.
  changed.touch[kTouchA] = {kAnchorCenter, -0.98765f, 0.123456f, 0.29999f, kBindL};

  TempDir dir;
  for (const PortSettings& written : {SettingsDefaults(), changed}) {
    SCOPED_TRACE(written == SettingsDefaults() ? "defaults" : "changed settings");
    ASSERT_TRUE(SaveSettingsFile(written, dir.File("settings.ini").c_str()));
    PortSettings read;
    // Loading changes just what the file names, so the record needs its defaults first. That also
    // means the changed record, not the default one, proves that values come from the file.
    InitDefaultSettings(read);
    ASSERT_TRUE(LoadSettingsFile(read, dir.File("settings.ini").c_str()));
    EXPECT_TRUE(read == written) << dir.Read("settings.ini");
  }
}

// The file's exact text, byte for byte, as users' files and their comments
// have it: section and key order, comments, blank lines and number forms.
TEST(SettingsFileTest, WrittenTextIsExactlyTheFileFormat) {
  PortSettings defaults = SettingsDefaults();
  defaults.fullscreen = false;  // the default follows the environment

  PortSettings changed = defaults;
  changed.window_scale = 7;
  changed.fullscreen = changed.vsync = changed.integer_scaling = changed.smooth_scaling = true;
  changed.filter = kFilterCrt;
  changed.widescreen = kWidescreen16x10;
  changed.second_screen = kSecondScreenArmy;
  changed.volume = 0;
  changed.touch_controls = kTouchControlsOff;
  changed.touch_opacity = 0;
  // The upper end of the deadzone, where the round trip above uses the lower one.
  changed.stick_deadzone = 95;
  changed.fast_forward_speed = 10;
  changed.fast_forward_toggle = true;
  changed.bindings[kBindA] = {SDL_SCANCODE_SEMICOLON, SDL_GAMEPAD_BUTTON_DPAD_LEFT, -1, 0};
  changed.bindings[kBindB] = {SDL_SCANCODE_KP_HASH, -1, SDL_GAMEPAD_AXIS_RIGHTY, -1};
  changed.bindings[kBindStart] = {0, -1, -1, 0};
  changed.bindings[kBindFastForward] = {SDL_SCANCODE_EQUALS, SDL_GAMEPAD_BUTTON_MISC6, -1, 0};
  changed.touch[kTouchA] = {kAnchorCenter, -0.98765f, 0.123456f, 0.29999f, kBindL};
  // Without a key the line stops after the size: "l = left 0.170 0.120 0.070".
  changed.touch[kTouchL].key = -1;

  // Values no reader would give: numbers are written as they are, names
  // out of range as the first name or "none".
  PortSettings odd = defaults;
  // Numbers pass through unchecked on writing, so 0 and 250 land in the file as they are; the
  // reader is where a scale of 0 is refused.
  odd.window_scale = 0;
  odd.volume = 250;
  // Numbers that match no name fall back to the first one in the key's list: none here, off for
  // widescreen and second_screen, auto for touch_controls.
  odd.filter = 7;
  odd.widescreen = -1;
  odd.second_screen = 4;
  odd.touch_controls = 3;
  // Key, button and axis are all beyond the known ones, so both the keyboard and the gamepad line
  // say none.
  odd.bindings[kBindA] = {9999, 99, 6, 1};
  // The axis is valid but its direction is 0, which is written as plus: "b = leftx+".
  odd.bindings[kBindB] = {-3, -1, SDL_GAMEPAD_AXIS_LEFTX, 0};
  // Anchor 5 is written as left. The key is a valid binding, so its name is written here, although
  // the reader does not accept it for a touch button.
  odd.touch[kTouchUp] = {5, 1.0f, 0.5f, 0.1f, kBindFastForward};
  // One past the eleven binding names, so no key is written.
  odd.touch[kTouchDown].key = 11;

  // The texts are raw strings compared byte for byte, so their lines must stay at the left margin,
  // without trailing spaces and with the final newline.
  const struct {
    const char* name;
    PortSettings settings;
    const char* text;
  } cases[] = {
      {"defaults", defaults,
       R"(; Kestrune: Harrowdeep (harrowport) settings

[video]
window_scale = 4
fullscreen = false
vsync = false
integer_scaling = false
smooth_scaling = false
filter = none ; none | lcd | crt
widescreen = auto ; off | auto | 16:10 | 16:9 | 2:1
second_screen = off ; off | map | unit | army

[audio]
volume = 100 ; percent, 0 = muted

[input]
touch_controls = auto ; auto | on | off
touch_opacity = 35
stick_deadzone = 40
fast_forward_speed = 3
fast_forward_toggle = false

[keyboard]
a = X
b = Z
select = Backspace
start = Return
right = Right
left = Left
up = Up
down = Down
r = S
l = A
fast_forward = Tab

[gamepad]
a = b
b = a
select = back
start = start
right = dpad_right, leftx+
left = dpad_left, leftx-
up = dpad_up, lefty-
down = dpad_down, lefty+
r = rightshoulder, righttrigger+
l = leftshoulder, lefttrigger+
fast_forward = rightstick

[touch]
up = left 0.255 0.550 0.075 up
down = left 0.255 0.850 0.075 down
left = left 0.105 0.700 0.075 left
right = left 0.405 0.700 0.075 right
a = right 0.205 0.620 0.085 a
b = right 0.385 0.780 0.085 b
l = left 0.170 0.120 0.070 l
r = right 0.170 0.120 0.070 r
select = center -0.0585 0.940 0.045 select
start = center 0.0585 0.940 0.045 start
menu = center 0.000 0.060 0.040
)"},
      {"every value changed", changed,
       R"(; Kestrune: Harrowdeep (harrowport) settings

[video]
window_scale = 7
fullscreen = true
vsync = true
integer_scaling = true
smooth_scaling = true
filter = crt ; none | lcd | crt
widescreen = 16:10 ; off | auto | 16:10 | 16:9 | 2:1
second_screen = army ; off | map | unit | army

[audio]
volume = 0 ; percent, 0 = muted

[input]
touch_controls = off ; auto | on | off
touch_opacity = 0
stick_deadzone = 95
fast_forward_speed = 10
fast_forward_toggle = true

[keyboard]
a = Semicolon
b = Keypad Hash
select = Backspace
start = none
right = Right
left = Left
up = Up
down = Down
r = S
l = A
fast_forward = =

[gamepad]
a = dpad_left
b = righty-
select = back
start = none
right = dpad_right, leftx+
left = dpad_left, leftx-
up = dpad_up, lefty-
down = dpad_down, lefty+
r = rightshoulder, righttrigger+
l = leftshoulder, lefttrigger+
fast_forward = misc6

[touch]
up = left 0.255 0.550 0.075 up
down = left 0.255 0.850 0.075 down
left = left 0.105 0.700 0.075 left
right = left 0.405 0.700 0.075 right
a = center -0.98765 0.123456 0.29999 l
b = right 0.385 0.780 0.085 b
l = left 0.170 0.120 0.070
r = right 0.170 0.120 0.070 r
select = center -0.0585 0.940 0.045 select
start = center 0.0585 0.940 0.045 start
menu = center 0.000 0.060 0.040
)"},
      {"values out of range", odd,
       R"(; Kestrune: Harrowdeep (harrowport) settings

[video]
window_scale = 0
fullscreen = false
vsync = false
integer_scaling = false
smooth_scaling = false
filter = none ; none | lcd | crt
widescreen = off ; off | auto | 16:10 | 16:9 | 2:1
second_screen = off ; off | map | unit | army

[audio]
volume = 250 ; percent, 0 = muted

[input]
touch_controls = auto ; auto | on | off
touch_opacity = 35
stick_deadzone = 40
fast_forward_speed = 3
fast_forward_toggle = false

[keyboard]
a = none
b = none
select = Backspace
start = Return
right = Right
left = Left
up = Up
down = Down
r = S
l = A
fast_forward = Tab

[gamepad]
a = none
b = leftx+
select = back
start = start
right = dpad_right, leftx+
left = dpad_left, leftx-
up = dpad_up, lefty-
down = dpad_down, lefty+
r = rightshoulder, righttrigger+
l = leftshoulder, lefttrigger+
fast_forward = rightstick

[touch]
up = left 1.000 0.500 0.100 fast_forward
down = left 0.255 0.850 0.075
left = left 0.105 0.700 0.075 left
right = left 0.405 0.700 0.075 right
a = right 0.205 0.620 0.085 a
b = right 0.385 0.780 0.085 b
l = left 0.170 0.120 0.070 l
r = right 0.170 0.120 0.070 r
select = center -0.0585 0.940 0.045 select
start = center 0.0585 0.940 0.045 start
menu = center 0.000 0.060 0.040
)"},
  };
  TempDir dir;
  // The cases save to the same file in turn, so an exact match also shows that nothing of the
  // earlier text remains.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(SaveSettingsFile(c.settings, dir.File("settings.ini").c_str()));
    EXPECT_EQ(dir.Read("settings.ini"), c.text);
  }
}

// The text is a std::string because one case carries a zero byte, which would end a plain C string
// early.
struct LenientCase {
  const char* name;
  std::string text;
  std::function<void(const PortSettings&)> check;
};

TEST(SettingsFileTest, BadValuesKeepWhatWasThereAndNothingAborts) {
  // With 511 filler characters in front, a reader that took the line in pieces of 511 would meet
  // "window_scale = 9" as a line of its own. The cases expect 3 and 4, never 9.
  std::string longLine(511, 'x');
  longLine += "window_scale = 9\n";
  // What a bad value does depends on the key. A number out of range or an unknown filter keeps the
  // earlier value, but an unknown boolean gives false even after true, and an unknown
  // touch_controls word gives auto even after on. Sections and plain keys must match in case,
  // while binding and touch button names need not.
  const LenientCase cases[] = {
      {"scale 0", "[video]\nwindow_scale = 0\n", [](auto& s) { EXPECT_EQ(s.window_scale, 4); }},
      {"scale 11", "[video]\nwindow_scale = 11\n", [](auto& s) { EXPECT_EQ(s.window_scale, 4); }},
      {"scale 7 and letters", "[video]\nwindow_scale =   7abc\n",
       [](auto& s) { EXPECT_EQ(s.window_scale, 7); }},
      {"scale without digits", "[video]\nwindow_scale = -\n", [](auto& s) { EXPECT_EQ(s.window_scale, 4); }},
      {"huge number", "[video]\nwindow_scale = 99999999999999999999\n",
       [](auto& s) { EXPECT_EQ(s.window_scale, 4); }},
      {"capital key", "[audio]\nVolume = 5\n", [](auto& s) { EXPECT_EQ(s.volume, 100); }},
      {"capital section", "[Video]\nwindow_scale = 2\n", [](auto& s) { EXPECT_EQ(s.window_scale, 4); }},
      {"section before any", "window_scale = 2\n", [](auto& s) { EXPECT_EQ(s.window_scale, 4); }},
      {"not a boolean", "[video]\nvsync = true\nvsync = maybe\n", [](auto& s) { EXPECT_FALSE(s.vsync); }},
      {"crlf and comment", "[video]\r\nvsync = YES ; on\r\n", [](auto& s) { EXPECT_TRUE(s.vsync); }},
      {"filter in capitals", "[video]\nfilter = LCD\n", [](auto& s) { EXPECT_EQ(s.filter, kFilterLcd); }},
      {"unknown filter", "[video]\nfilter = crt\nfilter = blur\n",
       [](auto& s) { EXPECT_EQ(s.filter, kFilterCrt); }},
      {"widescreen yes", "[video]\nwidescreen = yes\n",
       [](auto& s) { EXPECT_EQ(s.widescreen, kWidescreen16x9); }},
      {"widescreen word", "[video]\nwidescreen = wide\n",
       [](auto& s) { EXPECT_EQ(s.widescreen, kWidescreenAuto); }},
      {"touch controls word", "[input]\ntouch_controls = on\ntouch_controls = sometimes\n",
       [](auto& s) { EXPECT_EQ(s.touch_controls, kTouchControlsAuto); }},
      {"deadzone range", "[input]\nstick_deadzone = 4\nfast_forward_speed = 10\n",
       [](auto& s) {
         // 4 is below the range and leaves the default of 40; the next line is still read, and 10
         // is accepted.
         EXPECT_EQ(s.stick_deadzone, 40);
         EXPECT_EQ(s.fast_forward_speed, 10);
       }},
      {"gamepad button and axis", "[gamepad]\nA = a, lefttrigger+\n",
       [](auto& s) {
         // A gamepad line replaces the button and axis and leaves the keyboard key, X, alone.
         EXPECT_EQ(s.bindings[kBindA], (InputBinding{SDL_SCANCODE_X, SDL_GAMEPAD_BUTTON_SOUTH, 4, 1}));
       }},
      {"gamepad later wins, unknown skipped", "[gamepad]\nup = x, y, bogus, lefty-, +, , righty+\n",
       [](auto& s) {
         // The last valid button and the last valid axis win: y over x, and righty+ (axis 3,
         // direction 1) over lefty-. The unknown word, the lone sign and the empty item are
         // skipped.
         EXPECT_EQ(s.bindings[kBindUp], (InputBinding{SDL_SCANCODE_UP, SDL_GAMEPAD_BUTTON_NORTH, 3, 1}));
       }},
      {"gamepad none", "[gamepad]\nright = none\n",
       [](auto& s) {
         // On a gamepad line none clears button and axis together, while the keyboard key stays.
         EXPECT_EQ(s.bindings[kBindRight], (InputBinding{SDL_SCANCODE_RIGHT, -1, -1, 0}));
       }},
      {"library d-pad name is not ours", "[gamepad]\nright = dpright\n",
       [](auto& s) { EXPECT_EQ(s.bindings[kBindRight].gamepadButton, -1); }},
      {"keyboard none and unknown", "[keyboard]\na = none\nb = Nonsense\nl = space\nbogus = Q\n",
       [](auto& s) {
         // An unknown key name clears the binding just as none does, so Z does not survive as the
         // default for b. Key names are matched without regard to case.
         EXPECT_EQ(s.bindings[kBindA].scancode, 0);
         EXPECT_EQ(s.bindings[kBindB].scancode, 0);
         EXPECT_EQ(s.bindings[kBindL].scancode, SDL_SCANCODE_SPACE);
       }},
      {"touch size too big", "[touch]\nup = right 0.3 0.4 0.5 a\n",
       [](auto& s) { EXPECT_EQ(s.touch[kTouchUp], SettingsDefaults().touch[kTouchUp]); }},
      {"touch three numbers short", "[touch]\nup = right 0.3 0.4\n",
       [](auto& s) { EXPECT_EQ(s.touch[kTouchUp], SettingsDefaults().touch[kTouchUp]); }},
      {"touch not a number", "[touch]\nup = right nan 0.4 0.1\nb = left 0.1 0.2 0.1x\n",
       [](auto& s) {
         // A bad number discards the whole touch line. Letters after a number are an error here,
         // unlike in "7abc" above, which reads as 7.
         EXPECT_EQ(s.touch[kTouchUp], SettingsDefaults().touch[kTouchUp]);
         EXPECT_EQ(s.touch[kTouchB], SettingsDefaults().touch[kTouchB]);
       }},
      {"touch keys",
       "[touch]\nUP = Center 0.5 0.5 0.1 fast_forward\nmenu = left 0 0 0.01 a\nb = left 0 0 0.01 L\n",
       [](auto& s) {
         // The position and size are taken, but fast_forward is no key for a touch button, so the
         // earlier key, up, remains.
         EXPECT_EQ(s.touch[kTouchUp], (TouchButtonLayout{kAnchorCenter, 0.5f, 0.5f, 0.1f, kBindUp}));
         // The menu button takes no key, even when the line names a valid one.
         EXPECT_EQ(s.touch[kTouchMenu].key, -1);
         EXPECT_EQ(s.touch[kTouchB].key, kBindL);
       }},
      {"over-long line is ignored whole", "[video]\n" + longLine + "window_scale = 3\n",
       [](auto& s) { EXPECT_EQ(s.window_scale, 3); }},
      {"over-long line alone", "[video]\n" + longLine, [](auto& s) { EXPECT_EQ(s.window_scale, 4); }},
      {"garbage", std::string("[video\n==\n=5\nwindow_scale\n\x01\xff[]\n\0window_scale = 2\n[", 48),
       [](auto& s) { EXPECT_TRUE(s == SettingsDefaults()); }},
  };
  for (const LenientCase& c : cases) {
    SCOPED_TRACE(c.name);
    c.check(SettingsReadText(c.text));
  }
}

TEST(SettingsFileTest, WordsAndNames) {
  // Case does not matter, but the word must match whole. "true " fails because of its space, so
  // trimming is left to the code that reads the line.
  for (const char* yes : {"true", "TRUE", "Yes", "on", "1"}) EXPECT_TRUE(ParseBoolSetting(yes)) << yes;
  for (const char* no : {"", "01", "y", "true ", "enabled"}) EXPECT_FALSE(ParseBoolSetting(no)) << no;
  EXPECT_EQ(BindingIndexFromName("Fast_Forward"), kBindFastForward);
  EXPECT_EQ(BindingIndexFromName("SELECT"), kBindSelect);
  // The menu is a touch button but not a binding, so the lookup reports -1.
  EXPECT_EQ(BindingIndexFromName("menu"), -1);
}

TEST(SettingsFileTest, MissingFileGetsTheDefaultsWritten) {
  TempDir dir;
  // LoadStartupSettings looks for settings.ini in this directory, which is still empty.
  SetPreferenceDirectory(dir.Path().c_str());
  PortSettings probe = SettingsDefaults();
  EXPECT_FALSE(LoadSettingsFile(probe, dir.File("settings.ini").c_str()));
  EXPECT_FALSE(LoadSettingsFile(probe, dir.Path().c_str())) << "a directory is no settings file";

  // A value unlike the default, so the comparison below shows that startup replaced the old
  // settings instead of keeping them.
  ActiveSettings().window_scale = 9;
  StderrCapture log;
  LoadStartupSettings();
  // The path is the one thing reported on stderr, even though the file had to be created first.
  EXPECT_EQ(log.Take(), "settings: " + dir.File("settings.ini") + "\n");
  EXPECT_TRUE(ActiveSettings() == SettingsDefaults());
  EXPECT_TRUE(dir.Exists("settings.ini"));

  ActiveSettings().volume = 30;
  EXPECT_TRUE(SaveActiveSettings());
  // Holds back the second load's message; its text is not checked.
  StderrCapture quiet;
  LoadStartupSettings();
  EXPECT_EQ(ActiveSettings().volume, 30);
  // The directory setting outlives this test, so it must not go on naming the temporary directory.
  SetPreferenceDirectory("");
}

TEST(SettingsFileTest, UnwritablePlaceFailsQuietly) {
  TempDir dir;
  StderrCapture log;
  // The parent directory does not exist, so the file cannot be created. The return value is the
  // sole report, and telling the user is up to the caller.
  EXPECT_FALSE(SaveSettingsFile(SettingsDefaults(), dir.File("missing/settings.ini").c_str()));
  EXPECT_EQ(log.Take(), "");
}

}  // namespace
