// The overlay in a started shell on the media library's dummy video driver:
// a window and a software renderer that never reach a screen.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include "desktop/options_overlay.h"
#include "desktop/overlay_state.h"
#include "desktop/shell_menu.h"
#include "desktop/touch_buttons.h"
#include "tests/desktop/shell_fixture.h"

namespace {

// Bumped through the menu host's settingsApplied callback and zeroed at the end of SetUp, so a
// test can check exact counts of its own changes.
int gOverlayMenuApplied;

void Applied() { ++gOverlayMenuApplied; }

// The shell's own host, but counting the settings-applied calls.
class OverlayMenuTest : public ShellTest {
 protected:
  // The menu is shut down and initialised a second time because the counting callback has to be in
  // the host before InitOptionsMenu receives it. Start comes first, since BuildMenuHost and the
  // window size need a running shell.
  void SetUp() override {
    ShellTest::SetUp();
    Start();
    ResizeMainWindow(960, 640);
    MenuHost host = BuildMenuHost();
    host.settingsApplied = Applied;
    ShutdownOptionsMenu();
    ASSERT_TRUE(InitOptionsMenu(host));
    // Reset last, so calls made while the shell and the menu start don't count.
    gOverlayMenuApplied = 0;
  }
  void Route(const SDL_Event& event) { RouteMenuEvent(event); }
  // Fills in the scancode but no keycode, and the zeroed event leaves `repeat` false, so each
  // event counts as a fresh press in the main window.
  SDL_Event Key(SDL_Scancode scancode) {
    SDL_Event event{};
    event.type = SDL_EVENT_KEY_DOWN;
    event.key.windowID = SDL_GetWindowID(MainWindow());
    event.key.scancode = scancode;
    return event;
  }
  // SDL_Event is a union, so the type decides which member is filled: `motion` for a move,
  // `button` for a press or release. Writing the wrong one would put the coordinates where the
  // reader doesn't look.
  SDL_Event Mouse(SDL_EventType type, float x, float y) {
    SDL_Event event{};
    event.type = type;
    if (type == SDL_EVENT_MOUSE_MOTION) {
      event.motion.windowID = SDL_GetWindowID(MainWindow());
      event.motion.x = x;
      event.motion.y = y;
    } else {
      event.button.windowID = SDL_GetWindowID(MainWindow());
      event.button.button = SDL_BUTTON_LEFT;
      event.button.down = type == SDL_EVENT_MOUSE_BUTTON_DOWN;
      event.button.x = x;
      event.button.y = y;
    }
    return event;
  }
  PortSettings& Settings() { return ActiveSettings(); }
};

// One Escape undoes one level. The first ends the touch editor, keeps the menu open and applies
// the settings once; the second closes the menu; the third finds it closed and changes nothing.
TEST_F(OverlayMenuTest, EscapeLeavesTheTouchEditorFirstThenCloses) {
  OpenOptionsMenu();
  Overlay().touchEditor = true;
  EXPECT_TRUE(IsTouchEditorActive());
  Route(Key(SDL_SCANCODE_ESCAPE));
  EXPECT_FALSE(IsTouchEditorActive());
  EXPECT_TRUE(IsOptionsMenuOpen());
  EXPECT_EQ(gOverlayMenuApplied, 1);
  Route(Key(SDL_SCANCODE_ESCAPE));
  EXPECT_FALSE(IsOptionsMenuOpen());
  Route(Key(SDL_SCANCODE_ESCAPE));
  EXPECT_FALSE(IsOptionsMenuOpen()) << "a closed overlay ignores events";
}

// Three captures in one menu session: a key that another binding holds, a cancelled key and a
// gamepad axis. The final count of 2 covers the first and the last, which shows that the cancelled
// one applied nothing.
TEST_F(OverlayMenuTest, CapturesRebindAndApplyTheSettings) {
  OpenOptionsMenu();
  StartCapture(kCaptureKey, kBindB);
  Route(Key(SDL_SCANCODE_X));
  EXPECT_EQ(Settings().bindings[kBindB].scancode, SDL_SCANCODE_X);
  // X was A's default key, so giving it to B leaves A without one: a key belongs to one binding at
  // a time.
  EXPECT_EQ(Settings().bindings[kBindA].scancode, 0);
  EXPECT_EQ(Overlay().capture, kCaptureNone);
  EXPECT_EQ(gOverlayMenuApplied, 1);

  StartCapture(kCaptureKey, kBindStart);
  Route(Key(SDL_SCANCODE_ESCAPE));
  EXPECT_EQ(Overlay().capture, kCaptureNone);
  EXPECT_TRUE(IsOptionsMenuOpen()) << "Escape only cancels the capture";
  EXPECT_EQ(Settings().bindings[kBindStart].scancode, SDL_SCANCODE_RETURN);

  StartCapture(kCaptureGamepad, kBindL);
  SDL_Event axis{};
  axis.type = SDL_EVENT_GAMEPAD_AXIS_MOTION;
  axis.gaxis.axis = SDL_GAMEPAD_AXIS_RIGHTY;
  // Below the push a capture takes, which begins above 24000; the capture has to stay armed for
  // the stronger push that follows.
  axis.gaxis.value = 20000;
  Route(axis);
  EXPECT_EQ(Overlay().capture, kCaptureGamepad) << "a small push is ignored";
  axis.gaxis.value = 30000;
  Route(axis);
  // The new axis replaces L's gamepad side while its key A stays: the button becomes -1, and the
  // direction is 1 because 30000 is positive.
  EXPECT_EQ(Settings().bindings[kBindL], (InputBinding{SDL_SCANCODE_A, -1, SDL_GAMEPAD_AXIS_RIGHTY, 1}));
  EXPECT_EQ(gOverlayMenuApplied, 2);
  EXPECT_TRUE(IsOptionsMenuOpen());
}

TEST_F(OverlayMenuTest, TouchEditorPicksAndDragsOutsideItsWindow) {
  OpenOptionsMenu();
  Overlay().touchEditor = true;
  DrawOptionsMenu();  // lays out the edit window
  // A point within the edit window: halfway across and 5 units below its top edge. The bounds are
  // valid only after DrawOptionsMenu has laid the window out.
  const ImVec2 inside((Overlay().editorMin.x + Overlay().editorMax.x) / 2, Overlay().editorMin.y + 5);
  const PortSettings before = Settings();

  // A press over the edit window belongs to its widgets, so it may neither pick a touch button nor
  // start a drag.
  Route(Mouse(SDL_EVENT_MOUSE_BUTTON_DOWN, inside.x, inside.y));
  EXPECT_EQ(Overlay().selectedButton, -1);
  EXPECT_FALSE(Overlay().dragging);
  Route(Mouse(SDL_EVENT_MOUSE_BUTTON_UP, inside.x, inside.y));

  Route(Mouse(SDL_EVENT_MOUSE_BUTTON_DOWN, 5, 300));  // far from every button
  EXPECT_EQ(Overlay().selectedButton, -1);

  float x = 0, y = 0, radius = 0;
  TouchButtonGeometry(kTouchA, &x, &y, &radius);
  // The position is right on the button, so the window ID is the one thing that keeps this press
  // from picking it.
  SDL_Event elsewhere = Mouse(SDL_EVENT_MOUSE_BUTTON_DOWN, x, y);
  elsewhere.button.windowID = 0;  // another window
  Route(elsewhere);
  EXPECT_EQ(Overlay().selectedButton, -1);
  // Pressed 3 to the right of the centre. The drag keeps that offset, so a pointer at x = 483 puts
  // the centre at 480; y was pressed on the centre and follows the pointer to 203.
  Route(Mouse(SDL_EVENT_MOUSE_BUTTON_DOWN, x + 3, y));
  EXPECT_EQ(Overlay().selectedButton, kTouchA);
  Route(Mouse(SDL_EVENT_MOUSE_MOTION, 483, 203));
  Route(Mouse(SDL_EVENT_MOUSE_BUTTON_UP, 483, 203));
  // The release ended the drag, so this move must leave the button where it is.
  Route(Mouse(SDL_EVENT_MOUSE_MOTION, 100, 100));
  TouchButtonGeometry(kTouchA, &x, &y, &radius);
  EXPECT_FLOAT_EQ(x, 480.0f) << "the grip on the button is kept";
  EXPECT_FLOAT_EQ(y, 203.0f);
  // 480 is half of the 960-wide window, and the dropped button comes out anchored to the centre.
  EXPECT_EQ(Settings().touch[kTouchA].anchor, kAnchorCenter);
  EXPECT_EQ(Settings().touch[kTouchB], before.touch[kTouchB]);
  DrawOptionsMenu();
}

// The status line a save leaves ("Saved to slot 4.") stands whole inside
// the window, under the quick saves' page, which is taller than the window.
TEST_F(OverlayMenuTest, TheStatusLineStandsWholeUnderATallPage) {
  OpenOptionsMenu();
  Overlay().page = kPageQuickSaves;
  SetStatusLine("Saved to slot %d.", 4);
  DrawOptionsMenu();
  DrawOptionsMenu();  // the second frame lays out what the first measured
  const OverlayState& s = Overlay();
  // Guards the two checks below: a line that was never drawn, with equal top and bottom, could
  // pass them.
  EXPECT_GT(s.statusMax.y, s.statusMin.y) << "the line is drawn";
  EXPECT_LE(s.statusMax.y, s.statusVisibleBottom) << "the line's bottom is in sight";
  // 640 is the window height set in SetUp.
  EXPECT_LE(s.statusMax.y, 640.0f);
}

TEST_F(OverlayMenuTest, GamepadNavigationWaitsForTheOpeningButtonToBeReleased) {
  SDL_VirtualJoystickDesc desc;
  // Zeroes the description and sets its version, so it has to come before the fields are filled.
  SDL_INIT_INTERFACE(&desc);
  desc.type = SDL_JOYSTICK_TYPE_GAMEPAD;
  desc.naxes = SDL_GAMEPAD_AXIS_COUNT;
  desc.nbuttons = SDL_GAMEPAD_BUTTON_COUNT;
  const SDL_JoystickID id = SDL_AttachVirtualJoystick(&desc);
  ASSERT_NE(id, 0u) << SDL_GetError();
  SDL_Gamepad* pad = SDL_OpenGamepad(id);
  ASSERT_NE(pad, nullptr) << SDL_GetError();
  SDL_Joystick* joystick = SDL_GetGamepadJoystick(pad);
  SDL_SetJoystickVirtualButton(joystick, SDL_GAMEPAD_BUTTON_GUIDE, true);
  // Values set on a virtual joystick show up in the gamepad's state only after an update, so each
  // change below is followed by one before the menu is drawn.
  SDL_UpdateJoysticks();
  ASSERT_TRUE(SDL_GetGamepadButton(pad, SDL_GAMEPAD_BUTTON_GUIDE));

  const auto navigating = [] {
    return (ImGui::GetIO().ConfigFlags & ImGuiConfigFlags_NavEnableGamepad) != 0;
  };
  OpenOptionsMenu();
  DrawOptionsMenu();
  EXPECT_FALSE(navigating());
  SDL_SetJoystickVirtualButton(joystick, SDL_GAMEPAD_BUTTON_GUIDE, false);
  // The button goes up as the stick goes out, so in the next frame the stick alone holds
  // navigation off.
  SDL_SetJoystickVirtualAxis(joystick, SDL_GAMEPAD_AXIS_LEFTX, 20000);
  SDL_UpdateJoysticks();
  DrawOptionsMenu();
  EXPECT_FALSE(navigating()) << "a pushed stick also holds it off";
  // The stick needn't be centred: 15000 counts as at rest, while 20000 did not.
  SDL_SetJoystickVirtualAxis(joystick, SDL_GAMEPAD_AXIS_LEFTX, 15000);
  SDL_UpdateJoysticks();
  DrawOptionsMenu();
  EXPECT_TRUE(navigating());

  // The gamepad is closed before the device under it is detached.
  SDL_CloseGamepad(pad);
  SDL_DetachVirtualJoystick(id);
}

}  // namespace
