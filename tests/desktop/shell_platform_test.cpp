/*
 * Checks the shell as a whole: what starting writes and opens, what shutting down takes away,
 * where the second window goes, and what the options menu applies and shows. Settings go in as
 * settings.ini text or by changing the active settings and then applying them. Results are read
 * back from SDL, from the preference files and from the shell's own queries. A test that needs
 * several starts has to stop the shell between them.
 */
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "desktop/file_paths.h"
#include "desktop/platform.h"
#include "desktop/quick_save.h"
#include "desktop/settings.h"
#include "desktop/shell_audio.h"
#include "desktop/shell_input.h"
#include "desktop/shell_menu.h"
#include "desktop/shell_second_window.h"
#include "port/core/host_hooks.h"
#include "tests/desktop/shell_fixture.h"

namespace {

// "dd/mm/yyyy hh:mm", every d, m, y, h and m a digit.
bool LooksLikeADate(const std::string& text) {
  // A 0 stands for a digit; the other characters must match as they are. Only the shape is
  // checked, so 99/99/9999 99:99 would pass.
  const std::string shape = "00/00/0000 00:00";
  if (text.size() != shape.size()) return false;
  for (size_t i = 0; i < shape.size(); ++i) {
    // The cast matters: isdigit is undefined for a negative char.
    if (shape[i] == '0' ? !std::isdigit(static_cast<unsigned char>(text[i])) : text[i] != shape[i])
      return false;
  }
  return true;
}

class PlatformTest : public ShellTest {
 protected:
  void Stop() {
    ShutdownPlatform();
    // Keeps TearDown from shutting the shell down a second time.
    started_ = false;
  }
};

TEST_F(PlatformTest, StartUpWritesTheDefaultsAndOpensTheWindowAtItsScale) {
  StderrCapture log;
  Start();
  EXPECT_NE(log.Take().find("settings: " + PreferenceDirectory() + "settings.ini"), std::string::npos);
  PortSettings defaults;
  InitDefaultSettings(defaults);
  PortSettings written;
  InitDefaultSettings(written);
  // Changed before loading, so that the comparison can show that the file itself holds the scale,
  // as long as the default is not 1.
  written.window_scale = 1;
  ASSERT_TRUE(LoadSettingsFile(written, (PreferenceDirectory() + "settings.ini").c_str()));
  EXPECT_EQ(written, defaults);
  EXPECT_STREQ(SDL_GetWindowTitle(MainWindow()), "Kestrune: Harrowdeep");
  Stop();

  // The size is the picture times the scale, 240 x 160 at first. A wider shape changes the width
  // before scaling: 16:9 gives 160 * 16 / 9 = 284 whole pixels, times 3 is 852, where rounding
  // last would give 853.
  const struct {
    const char* settings;
    int width, height;
  } cases[] = {
      {"[video]\nwindow_scale = 4\n", 960, 640},
      {"[video]\nwindow_scale = 2\nwidescreen = 2:1\n", 640, 320},
      {"[video]\nwindow_scale = 3\nwidescreen = 16:9\n", 852, 480},
      {"[video]\nwindow_scale = 1\nwidescreen = auto\n", 240, 160},
  };
  for (const auto& c : cases) {
    Start(c.settings);
    int width = 0, height = 0;
    SDL_GetWindowSize(MainWindow(), &width, &height);
    EXPECT_EQ(width, c.width) << c.settings;
    EXPECT_EQ(height, c.height) << c.settings;
    Stop();
  }
}

TEST_F(PlatformTest, ShutDownLeavesNothingBehind) {
  Start("[video]\nsecond_screen = unit\n");
  // Both are checked while the shell runs; otherwise their absence after the stop would prove
  // nothing.
  ASSERT_NE(SecondWindow(), nullptr);
  ASSERT_TRUE(HasAudioOutput());
  Stop();
  EXPECT_EQ(SecondWindow(), nullptr);
  EXPECT_FALSE(HasAudioOutput());
  // With 0, SDL returns the flags of all parts still running, so this covers more than video and
  // sound.
  EXPECT_EQ(SDL_WasInit(0), 0u);
  // A hook left behind would let the port call into a shell that is gone.
  EXPECT_EQ(PortHost().pumpEventsAndPresent, nullptr);
}

// Beside the main window, moved just inside the display: a window asked for
// past an edge would open mostly off the screen.
TEST_F(PlatformTest, TheSecondWindowOpensInsideTheDisplay) {
  // The far edges pull the window back: 1280 - 512 = 768 across, 30 + 994 - 448 = 576 down. The
  // near edges win when it does not fit: 400 - 512 is negative, so it starts at 0. An empty area
  // leaves the position as asked.
  const struct {
    const char* name;
    SDL_Rect area;
    int x, y, width, height;
    SDL_Point expected;
  } cases[] = {
      {"fits", {0, 0, 1280, 1024}, 100, 50, 512, 448, {100, 50}},
      {"past the right edge", {0, 0, 1280, 1024}, 1136, 50, 512, 448, {768, 50}},
      {"past the bottom", {0, 30, 1280, 994}, 10, 900, 512, 448, {10, 576}},
      {"left of a second display", {1280, 0, 1920, 1080}, 100, -20, 512, 448, {1280, 0}},
      {"larger than the area", {0, 0, 400, 300}, 200, 100, 512, 448, {0, 0}},
      {"no area known", {0, 0, 0, 0}, 1136, 50, 512, 448, {1136, 50}},
  };
  for (const auto& c : cases) {
    const SDL_Point place = PlaceInsideArea(c.area, c.x, c.y, c.width, c.height);
    EXPECT_EQ(place.x, c.expected.x) << c.name;
    EXPECT_EQ(place.y, c.expected.y) << c.name;
  }

  // The same rule with real windows. Scale 4 makes the main window 960 wide, which pushes a window
  // beside it towards the display's edge.
  Start("[video]\nwindow_scale = 4\nsecond_screen = map\n");
  ASSERT_NE(SecondWindow(), nullptr);
  SDL_Rect usable{};
  ASSERT_TRUE(SDL_GetDisplayUsableBounds(SDL_GetDisplayForWindow(MainWindow()), &usable)) << SDL_GetError();
  int x = 0, y = 0, width = 0, height = 0;
  SDL_GetWindowPosition(SecondWindow(), &x, &y);
  SDL_GetWindowSize(SecondWindow(), &width, &height);
  EXPECT_LE(x + width, usable.x + usable.w) << "at x " << x << " on a display " << usable.w << " wide";
  EXPECT_LE(y + height, usable.y + usable.h);
  EXPECT_GE(x, usable.x);
  EXPECT_GE(y, usable.y);
}

TEST_F(PlatformTest, AppliedMenuSettingsOpenSoundTouchButtonsAndSecondWindow) {
  Start("[audio]\nvolume = 0\n[input]\ntouch_controls = auto\n");
  EXPECT_FALSE(HasAudioOutput()) << "volume 0 opens no stream";
  EXPECT_FALSE(TouchButtonsVisible());

  // A reference to the live settings: the changes below are only stored, and OnMenuSettingsApplied
  // acts on them.
  PortSettings& settings = ActiveSettings();
  settings.volume = 50;
  settings.touch_controls = kTouchControlsOn;
  settings.second_screen = kSecondScreenArmy;
  OnMenuSettingsApplied();
  EXPECT_TRUE(HasAudioOutput());
  EXPECT_TRUE(TouchButtonsVisible());
  EXPECT_NE(SecondWindow(), nullptr);

  settings.touch_controls = kTouchControlsOff;
  settings.second_screen = kSecondScreenOff;
  OnMenuSettingsApplied();
  EXPECT_FALSE(TouchButtonsVisible());
  EXPECT_EQ(SecondWindow(), nullptr);

  // Not applied this time: closing the menu alone has to write the file.
  settings.volume = 55;
  CloseMenuModal();
  EXPECT_NE(PreferenceFile("settings.ini").find("volume = 55"), std::string::npos);
}

TEST_F(PlatformTest, SlotInfoGivesTheDateAndThePictureWhenTheFileHoldsIt) {
  Start();
  char text[64] = "";
  SDL_Texture* thumbnail = nullptr;
  EXPECT_FALSE(DescribeStateSlot(3, text, sizeof text, &thumbnail));

  // A state without its picture still has a date.
  temp_.Write("harrowport/kvd/state_eu_3.kvdstate", std::string(SaveStateBlobSize(), '\0'));
  // The file is as long as a bare state and all zeros, so the date cannot be text taken from its
  // contents.
  ASSERT_TRUE(DescribeStateSlot(3, text, sizeof text, &thumbnail));
  EXPECT_TRUE(LooksLikeADate(text)) << text;
  EXPECT_EQ(thumbnail, nullptr);

  // Saving into the slot makes the overlay read its picture again.
  char error[128] = "";
  ASSERT_TRUE(SaveStateSlot(3, error, sizeof error)) << error;
  ASSERT_TRUE(DescribeStateSlot(3, text, sizeof text, &thumbnail));
  // Stops here on null, as the size is asked of this texture next.
  ASSERT_NE(thumbnail, nullptr);
  float width = 0, height = 0;
  SDL_GetTextureSize(thumbnail, &width, &height);
  EXPECT_EQ(width, 240);
  EXPECT_EQ(height, 160);

  // The file replaced behind the overlay's back by one without a picture:
  // its date, and no picture, not the old one.
  temp_.Write("harrowport/kvd/state_eu_3.kvdstate", std::string(SaveStateBlobSize(), '\0'));
  // Nothing tells the shell about the new file, so the call has to notice it. The variable still
  // holds the old texture, so null shows that the call cleared it.
  ASSERT_TRUE(DescribeStateSlot(3, text, sizeof text, &thumbnail));
  EXPECT_TRUE(LooksLikeADate(text)) << text;
  EXPECT_EQ(thumbnail, nullptr);
}

}  // namespace
