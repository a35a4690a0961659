/*
 * Checks the menu's decisions by calling its functions directly on hand-made events and settings,
 * with no window and no started media library. An event is first classified into a kind, and the
 * kind together with the capture state gives the action, which is compared with a table. The
 * binding tests change a fresh copy of the default settings and look at which parts of a binding
 * were replaced. The layout tests pin down the rounding of the interface scale and the reach of a
 * touch button at their borders.
 */
#include "desktop/overlay_routing.h"

#include <gtest/gtest.h>

#include <string>

#include "desktop/options_overlay.h"
#include "desktop/overlay_bindings.h"
#include "desktop/overlay_state.h"

namespace {

using enum MenuEventAction;

// The keycode stays zero, so the routing has to recognise keys by scancode.
SDL_Event KeyDown(SDL_Scancode scancode, bool repeat = false) {
  SDL_Event event{};
  event.type = SDL_EVENT_KEY_DOWN;
  event.key.scancode = scancode;
  event.key.repeat = repeat;
  return event;
}

// Built from the press so that the two differ in their type alone.
SDL_Event KeyUp(SDL_Scancode scancode) {
  SDL_Event event = KeyDown(scancode);
  event.type = SDL_EVENT_KEY_UP;
  return event;
}

SDL_Event PadButton(SDL_GamepadButton button, bool down = true) {
  SDL_Event event{};
  event.type = down ? SDL_EVENT_GAMEPAD_BUTTON_DOWN : SDL_EVENT_GAMEPAD_BUTTON_UP;
  event.gbutton.button = static_cast<Uint8>(button);
  return event;
}

// The value is narrowed to the 16 bits of the event's field, so callers keep it between -32768 and
// 32767.
SDL_Event PadAxis(SDL_GamepadAxis axis, int value) {
  SDL_Event event{};
  event.type = SDL_EVENT_GAMEPAD_AXIS_MOTION;
  event.gaxis.axis = static_cast<Uint8>(axis);
  event.gaxis.value = static_cast<Sint16>(value);
  return event;
}

SDL_Event MouseDown() {
  SDL_Event event{};
  event.type = SDL_EVENT_MOUSE_BUTTON_DOWN;
  event.button.button = SDL_BUTTON_LEFT;
  return event;
}

// One event with the action expected for it while nothing is captured, while a key is captured and
// while a gamepad input is captured.
struct RouteCase {
  const char* name;
  SDL_Event event;
  MenuEventAction none, key, gamepad;  // by capture state
};

// Some rows differ by a single property. Escape closes or cancels, but its repeat does neither, so
// holding the key doesn't go on to close the menu after a cancel. The back key closes like Escape
// yet can be bound during a key capture. A stick at 24000 is dropped and at 24001 is bound, in
// either direction.
TEST(OverlayRoutingTest, EveryCaptureStateRoutesEventsAsDocumented) {
  const RouteCase cases[] = {
      {"Escape", KeyDown(SDL_SCANCODE_ESCAPE), kClose, kCancelCapture, kCancelCapture},
      {"Escape repeat", KeyDown(SDL_SCANCODE_ESCAPE, true), kPass, kDrop, kPass},
      {"back key", KeyDown(SDL_SCANCODE_AC_BACK), kClose, kBindKey, kPass},
      {"Delete", KeyDown(SDL_SCANCODE_DELETE), kPass, kClearKey, kPass},
      {"X", KeyDown(SDL_SCANCODE_X), kPass, kBindKey, kPass},
      {"X repeat", KeyDown(SDL_SCANCODE_X, true), kPass, kDrop, kPass},
      {"X up", KeyUp(SDL_SCANCODE_X), kPass, kDrop, kPass},
      {"Start", PadButton(SDL_GAMEPAD_BUTTON_START), kClose, kPass, kBindButton},
      {"Guide", PadButton(SDL_GAMEPAD_BUTTON_GUIDE), kPass, kPass, kBindButton},
      {"South up", PadButton(SDL_GAMEPAD_BUTTON_SOUTH, false), kPass, kPass, kDrop},
      {"stick at 20000", PadAxis(SDL_GAMEPAD_AXIS_LEFTX, 20000), kPass, kPass, kDrop},
      {"stick at 24000", PadAxis(SDL_GAMEPAD_AXIS_LEFTX, 24000), kPass, kPass, kDrop},
      {"stick at 24001", PadAxis(SDL_GAMEPAD_AXIS_LEFTX, 24001), kPass, kPass, kBindAxis},
      {"stick at -24001", PadAxis(SDL_GAMEPAD_AXIS_LEFTY, -24001), kPass, kPass, kBindAxis},
      {"mouse press", MouseDown(), kPass, kPass, kPass},
  };
  for (const RouteCase& c : cases) {
    // The kind is worked out once, without the capture state; the state comes in only when the
    // action is chosen.
    const MenuEventKind kind = ClassifyMenuEvent(c.event);
    EXPECT_EQ(MenuEventActionFor(kCaptureNone, kind), c.none) << c.name;
    EXPECT_EQ(MenuEventActionFor(kCaptureKey, kind), c.key) << c.name;
    EXPECT_EQ(MenuEventActionFor(kCaptureGamepad, kind), c.gamepad) << c.name;
  }
}

// Returns a new set on each call, so a test can change its copy without touching another's.
PortSettings OverlayRoutingDefaults() {
  PortSettings settings;
  InitDefaultSettings(settings);
  return settings;
}

TEST(OverlayBindingsTest, CapturedKeyLeavesTheBindingThatHadIt) {
  PortSettings settings = OverlayRoutingDefaults();
  // The rest of the test means something only if A holds X at the start; without that there would
  // be no binding to take the key from.
  ASSERT_EQ(settings.bindings[kBindA].scancode, SDL_SCANCODE_X);
  BindCapturedKey(settings, kBindB, SDL_SCANCODE_X);
  EXPECT_EQ(settings.bindings[kBindB].scancode, SDL_SCANCODE_X);
  EXPECT_EQ(settings.bindings[kBindA].scancode, 0) << "A is left unbound";
  // Select stands for the bindings that had a different key: these keep it.
  EXPECT_EQ(settings.bindings[kBindSelect].scancode, SDL_SCANCODE_BACKSPACE);
  EXPECT_EQ(settings.bindings[kBindA].gamepadButton, SDL_GAMEPAD_BUTTON_EAST)
      << "the gamepad keeps its button";
}

// An axis capture sets the button to -1, and a button capture sets the axis to -1 and its
// direction to 0, so a binding never ends up with both after a capture. The direction is the sign
// of the value: 30000 gives 1, -30000 gives -1. The keyboard key survives every step, the clearing
// included.
TEST(OverlayBindingsTest, GamepadCaptureHoldsEitherAButtonOrAnAxis) {
  PortSettings settings = OverlayRoutingDefaults();
  BindCapturedAxis(settings, kBindRight, SDL_GAMEPAD_AXIS_RIGHTX, 30000);
  EXPECT_EQ(settings.bindings[kBindRight],
            (InputBinding{SDL_SCANCODE_RIGHT, -1, SDL_GAMEPAD_AXIS_RIGHTX, 1}));
  BindCapturedAxis(settings, kBindRight, SDL_GAMEPAD_AXIS_RIGHTX, -30000);
  EXPECT_EQ(settings.bindings[kBindRight].axisDirection, -1);
  BindCapturedButton(settings, kBindRight, SDL_GAMEPAD_BUTTON_WEST);
  EXPECT_EQ(settings.bindings[kBindRight],
            (InputBinding{SDL_SCANCODE_RIGHT, SDL_GAMEPAD_BUTTON_WEST, -1, 0}));
  ClearGamepadBinding(settings, kBindRight);
  EXPECT_EQ(settings.bindings[kBindRight], (InputBinding{SDL_SCANCODE_RIGHT, -1, -1, 0}));
}

// A default binding may have both a button and an axis, and its label then joins the two with a
// comma. Button 99 and axis 9 lie outside the library's ranges and give "?", while a binding with
// neither gives "-".
TEST(OverlayBindingsTest, LabelsNameButtonsAndAxes) {
  const PortSettings defaults = OverlayRoutingDefaults();
  const struct {
    InputBinding binding;
    const char* label;
  } cases[] = {
      {defaults.bindings[kBindA], "East (B/Circle)"},
      {defaults.bindings[kBindRight], "D-pad >, Stick >"},
      {defaults.bindings[kBindUp], "D-pad ^, Stick ^"},
      {defaults.bindings[kBindL], "L1, L2"},
      {defaults.bindings[kBindFastForward], "R3"},
      {{0, -1, SDL_GAMEPAD_AXIS_RIGHTY, 1}, "R stick v"},
      {{0, -1, SDL_GAMEPAD_AXIS_RIGHTX, -1}, "R stick <"},
      {{0, SDL_GAMEPAD_BUTTON_MISC1, -1, 0}, "misc1"},
      {{0, 99, -1, 0}, "?"},
      {{0, -1, 9, 1}, "?"},
      {{0, -1, -1, 0}, "-"},
  };
  for (const auto& c : cases) {
    // `c` refers to the array element itself, so the pointer difference is the row's index.
    SCOPED_TRACE(testing::Message() << "case " << &c - cases);
    char text[96];
    GamepadBindingLabel(c.binding, text, sizeof text);
    EXPECT_STREQ(text, c.label);
  }
  EXPECT_STREQ(KeyBindingLabel(defaults.bindings[kBindStart]), "Return");
  EXPECT_STREQ(KeyBindingLabel({0, -1, -1, 0}), "-");
}

// The rows agree with height / 380 rounded down to a quarter and kept between 1 and 4: 569 / 380
// is just under 1.5 and gives 1.25, 570 gives 1.5, and 2000 would give 5.25 but stops at 4.
// Quarters are exact in a float, so plain equality works.
TEST(OverlayLayoutTest, UiScaleGrowsInQuarterStepsWithTheHeight) {
  const struct {
    float height, scale;
  } cases[] = {{760, 2.0f}, {500, 1.25f}, {300, 1.0f}, {2000, 4.0f}, {569, 1.25f}, {570, 1.5f}};
  for (const auto& c : cases) EXPECT_EQ(OverlayUiScale(c.height), c.scale) << c.height;
}

// Buttons of radius 10 at x = 0, 20, 40 on one line, and small ones far away.
void Geometry(int index, float* x, float* y, float* radius) {
  *x = index < 3 ? 20.0f * index : 1000.0f;
  *y = index < 3 ? 0.0f : 1000.0f;
  *radius = index < 3 ? 10.0f : 1.0f;
}

// The reach is a little more than the radius: squared, 1.2 * 10 * 10 = 120, so 10.9 (118.81) is
// inside and 11 (121) is outside. At x = 10 the first two buttons are equally far and both in
// reach, and the lower index wins.
TEST(OverlayLayoutTest, EditorPicksTheNearestButtonWithinReach) {
  const struct {
    float x, y;
    int picked;
  } cases[] = {
      {2, 1, 0},       // on the first
      {17, 0, 1},      // nearer the second
      {10, 0, 0},      // halfway between: the lower index
      {0, 10.9f, 0},   // sqrt(1.2) radii is about 10.95
      {0, 11.0f, -1},  // just beyond
      {-20, 0, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(PickTouchButton(Geometry, c.x, c.y), c.picked) << c.x << "," << c.y;
}

}  // namespace
