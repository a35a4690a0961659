/*
 * Drives a started shell with synthetic SDL events and checks the effects that can be seen from
 * outside: state files, settings.ini, the on-screen message, the windows and the held keys. Events
 * wait in SDL's queue until a pump handles them, and whatever they ask for is served after that,
 * so a test has to start the shell, push, pump and only then look. The last test asks between
 * pumps whether a frame would need drawing at all.
 */
#include "desktop/shell_events.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/osd_message.h"
#include "desktop/platform.h"
#include "desktop/second_screen.h"
#include "desktop/second_screen_input.h"
#include "desktop/second_screen_views.h"
#include "desktop/settings.h"
#include "desktop/shell_input.h"
#include "desktop/shell_menu.h"
#include "desktop/shell_second_window.h"
#include "port/core/host_hooks.h"
#include "port/core/io_registers.h"
#include "port/core/port_requests.h"
#include "tests/desktop/shell_fixture.h"

namespace {

class ShellEventsTest : public ShellTest {
 protected:
  // Hands over the same unchanged picture each time. False means that the shell was asked to end,
  // so tests that expect an end call Push and Pump themselves: Press treats false as a failure.
  bool Pump() { return PumpEventsAndPresent(frame_.data(), 240, 160); }
  // Pushes one event, pumps, and serves what it asked for.
  void Press(SDL_Event event) {
    Push(event);
    // A failed assertion here leaves only Press; the calling test goes on with its next line.
    ASSERT_TRUE(Pump());
    ServicePortRequests();
  }
  // Close requests for both windows have the same type, so the window ID alone tells which one is
  // meant. The window must still exist when the event is built.
  static SDL_Event WindowEvent(SDL_EventType type, SDL_Window* window) {
    SDL_Event event{};
    event.type = type;
    event.window.windowID = SDL_GetWindowID(window);
    return event;
  }
  // No message comes back as a null pointer, which a std::string must not be built from, hence the
  // empty string.
  std::string Message() {
    const char* text = CurrentOsdMessage(SDL_GetTicksNS());
    return text ? text : "";
  }

  std::vector<uint32_t> frame_ = std::vector<uint32_t>(240 * 160, 0xFF204080);
};

TEST_F(ShellEventsTest, F5SavesAndF8LoadsTheLastSlotOncePerPress) {
  Start();
  Press(KeyDown(SDLK_F5, SDL_SCANCODE_F5));
  EXPECT_TRUE(PreferenceFileExists("state_eu_1.kvdstate"));
  EXPECT_EQ(Message(), "State 1 saved");

  // With the file gone, a repeat that saved by mistake would create it again and be noticed. It
  // also leaves the slot empty for the F8 press below.
  std::filesystem::remove(PreferenceDirectory() + "state_eu_1.kvdstate");
  Press(KeyDown(SDLK_F5, SDL_SCANCODE_F5, true));
  EXPECT_FALSE(PreferenceFileExists("state_eu_1.kvdstate")) << "a repeat is no press";

  Press(KeyDown(SDLK_F8, SDL_SCANCODE_F8));
  EXPECT_EQ(Message(), "State 1: empty slot");
  Press(KeyDown(SDLK_F5, SDL_SCANCODE_F5));
  Press(KeyDown(SDLK_F8, SDL_SCANCODE_F8));
  EXPECT_EQ(Message(), "State 1 loaded");
}

TEST_F(ShellEventsTest, EscapeF1AndTheBackKeyAskForTheMenu) {
  Start();
  // Called after Start, so that the hooks in place by then are kept, apart from the four menu ones
  // it replaces.
  SpyOnMenuRequests();
  Press(KeyDown(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE));
  Press(KeyDown(SDLK_F1, SDL_SCANCODE_F1));
  Press(KeyDown(SDLK_AC_BACK, SDL_SCANCODE_AC_BACK));
  // Neither the repeated Escape nor the unrelated X may count: five presses, three menus.
  Press(KeyDown(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, true));
  Press(KeyDown(SDLK_X, SDL_SCANCODE_X));
  EXPECT_EQ(MenuOpensAfterService(), 3);
}

TEST_F(ShellEventsTest, F11FlipsFullscreenAndSavesIt) {
  Start();
  // The file is read straight after the press, so the change has to be written at once and not at
  // shutdown.
  Press(KeyDown(SDLK_F11, SDL_SCANCODE_F11));
  EXPECT_TRUE(ActiveSettings().fullscreen);
  EXPECT_NE(PreferenceFile("settings.ini").find("fullscreen = true"), std::string::npos);
  Press(KeyDown(SDLK_F11, SDL_SCANCODE_F11));
  EXPECT_NE(PreferenceFile("settings.ini").find("fullscreen = false"), std::string::npos);
}

TEST_F(ShellEventsTest, FastForwardKeyTogglesWhenSetToToggle) {
  Start("[input]\nfast_forward_toggle = true\n");
  Press(KeyDown(SDLK_TAB, SDL_SCANCODE_TAB));
  EXPECT_TRUE(FastForwardActive());
  // Holding the key sends repeats; if they toggled too, fast-forward would flicker on and off.
  Press(KeyDown(SDLK_TAB, SDL_SCANCODE_TAB, true));
  EXPECT_TRUE(FastForwardActive());
  Press(KeyDown(SDLK_TAB, SDL_SCANCODE_TAB));
  EXPECT_FALSE(FastForwardActive());
}

TEST_F(ShellEventsTest, QuitOrClosingTheMainWindowEndsThePump) {
  Start();
  Push(WindowEvent(SDL_EVENT_WINDOW_CLOSE_REQUESTED, MainWindow()));
  EXPECT_FALSE(Pump());
  EXPECT_TRUE(Pump()) << "the events after it are handled by the next pump";
  SDL_Event quit{};
  quit.type = SDL_EVENT_QUIT;
  Push(quit);
  EXPECT_FALSE(Pump());
}

TEST_F(ShellEventsTest, ClosingTheSecondWindowTurnsTheSecondScreenOff) {
  Start("[video]\nsecond_screen = map\n");
  SDL_Window* second = SecondWindow();
  ASSERT_NE(second, nullptr);
  EXPECT_STREQ(SDL_GetWindowTitle(second), "Kestrune: Harrowdeep - second screen");
  ASSERT_TRUE(Pump());

  // Built while the window is still open; the pointer is not used again after the pump that closes
  // it.
  Push(WindowEvent(SDL_EVENT_WINDOW_CLOSE_REQUESTED, second));
  EXPECT_TRUE(Pump()) << "only the second window closes";
  EXPECT_EQ(SecondWindow(), nullptr);
  EXPECT_NE(PreferenceFile("settings.ini").find("second_screen = off"), std::string::npos);
}

// Time for the second screen moves only when the test moves it. The callback takes no argument, so
// the time is a global.
uint64_t gSecondClock = 0;
uint64_t SecondClock() { return gSecondClock; }

// A key button held on the second screen is let go when its release cannot
// come: the options overlay takes the events, or the window closes.
TEST_F(ShellEventsTest, AKeyHeldOnTheSecondScreenIsLetGoWhenItsReleaseIsLost) {
  // The clock and the pointer state outlive the fixture. A destructor puts them back even when an
  // assertion leaves the test early.
  struct Restore {
    ~Restore() {
      SetSecondScreenClock(nullptr);
      ResetSecondScreenInput();
    }
  } restore;
  Start("[video]\nsecond_screen = map\n");
  SetSecondScreenClock(SecondClock);
  gSecondClock = 100;
  // Closing comes last, since the first pass still needs the window. The clock runs on through
  // both: 100, 110, 111, then 121, 122.
  for (const bool closeWindow : {false, true}) {
    SCOPED_TRACE(closeWindow ? "the second window closes" : "the overlay takes the release");
    ASSERT_TRUE(Pump());
    const SecondScreenViewState& v = gSecondScreenView;
    const SecondScreenHitRegion* start = nullptr;
    for (int i = 0; i < v.regionCount; ++i)
      if (v.regions[i].kind == kRegionKeyButton && v.regions[i].value == kKeyStart) start = &v.regions[i];
    ASSERT_NE(start, nullptr);
    SecondScreenPointerEvent(start->x + start->w / 2, start->y + start->h / 2, 0);
    gSecondClock += 10;  // past the tap's own hold
    ASSERT_EQ(SecondScreenHeldKeys(), kKeyStart) << "held while the pointer is down";
    if (closeWindow) {
      Push(WindowEvent(SDL_EVENT_WINDOW_CLOSE_REQUESTED, SecondWindow()));
      EXPECT_TRUE(Pump());
    } else {
      SDL_Event release{};
      release.type = SDL_EVENT_MOUSE_BUTTON_UP;
      release.button.windowID = SDL_GetWindowID(SecondWindow());
      release.button.button = SDL_BUTTON_LEFT;
      // The overlay is opened before the release is pushed, so its pass takes the event from the
      // queue and the second screen gets no release.
      OpenMenuModal();
      Push(release);
      RunMenuPass();
      CloseMenuModal();
    }
    ++gSecondClock;
    EXPECT_EQ(SecondScreenHeldKeys(), 0);
  }
}

// A still picture is presented once: the same frame again, with no event,
// needs no drawing; a changed pixel, a message, or the overlay having drawn
// over the window does.
TEST_F(ShellEventsTest, AStillFrameIsPresentedOnce) {
  Start();
  ASSERT_TRUE(Pump());
  EXPECT_FALSE(FrameNeedsPresent(frame_.data(), 240));
  std::vector<uint32_t> changed = frame_;
  // Row 80, column 120: one pixel of 38,400 is enough.
  changed[240 * 80 + 120] = 0xFFFFFFFF;
  EXPECT_TRUE(FrameNeedsPresent(changed.data(), 240));
  EXPECT_TRUE(FrameNeedsPresent(frame_.data(), 256));
  MarkMainWindowStale();
  EXPECT_TRUE(FrameNeedsPresent(frame_.data(), 240));
  // Presenting clears the stale mark, so the same frame needs no drawing again.
  ASSERT_TRUE(Pump());
  EXPECT_FALSE(FrameNeedsPresent(frame_.data(), 240));
  ShowOsdMessage("saved");
  EXPECT_TRUE(FrameNeedsPresent(frame_.data(), 240));
  ASSERT_TRUE(Pump());
  // Shown in the last present: the present after it takes it away.
  ClearOsdMessage();
  EXPECT_TRUE(FrameNeedsPresent(frame_.data(), 240));
  ASSERT_TRUE(Pump());
  EXPECT_FALSE(FrameNeedsPresent(frame_.data(), 240));
}

}  // namespace
