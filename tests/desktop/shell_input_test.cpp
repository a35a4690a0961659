/*
 * Checks how held keys, buttons and axes become the console's key bits, at two levels. The first
 * fixture passes made-up input functions straight to the reader and needs no running shell. The
 * second starts the shell and attaches virtual gamepads, so a press goes from SDL's joystick
 * update through the pump to the read. Bindings, fast-forward and ignored keys live in global
 * state, which the first fixture resets before each test.
 */
#include "desktop/shell_input.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <set>

#include "desktop/platform.h"
#include "desktop/settings.h"
#include "port/core/io_registers.h"
#include "tests/desktop/shell_fixture.h"

namespace {

// An input state the test sets: keys and buttons held, axis values.
struct FakeInputs {
  // Keys are SDL scancodes, buttons and axes are SDL gamepad numbers. A default-made value means
  // nothing held, axes at rest and a gamepad present.
  std::set<int> keys;
  std::set<int> buttons;
  int axes[SDL_GAMEPAD_AXIS_COUNT] = {};
  bool gamepad = true;
};
// The three functions below have no argument for a context, so they can reach their state only
// through a global.
FakeInputs gFake;

bool FakeKeyDown(int scancode) { return gFake.keys.count(scancode) > 0; }
bool FakeButtonDown(int button) { return gFake.buttons.count(button) > 0; }
int FakeAxis(int axis) { return gFake.axes[axis]; }

// Without a gamepad the button function is null, while the axis function stays. Built anew for
// each read, so a changed flag counts at once.
InputSource FakeSource() { return {FakeKeyDown, gFake.gamepad ? FakeButtonDown : nullptr, FakeAxis}; }

class BoundInputsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The fast-forward test leaves its setting and its toggle on; without these resets they would
    // reach the next test.
    InitDefaultSettings(ActiveSettings());
    ResetInputState();
    gFake = {};
  }
  uint16_t Read() { return ReadBoundInputsFrom(FakeSource()); }
};

TEST_F(BoundInputsTest, DefaultBindingsFoldIntoConsoleKeys) {
  // Unused axis fields are 0, 0, which leaves the axes at rest. The dead zone rows sit on both
  // sides of the limit: 40 % of 32,767 is 13,106.8, cut to 13,106, and a value has to exceed it.
  // Opposite directions cancel even across devices, as with Up on the keyboard and Down on the
  // pad.
  const struct {
    std::initializer_list<int> keys;
    std::initializer_list<int> buttons;
    int axis, value;
    bool gamepad;
    uint16_t expected;
  } cases[] = {
      {{SDL_SCANCODE_X}, {}, 0, 0, true, kKeyA},
      {{SDL_SCANCODE_Z, SDL_SCANCODE_RETURN}, {}, 0, 0, true, kKeyB | kKeyStart},
      {{}, {SDL_GAMEPAD_BUTTON_EAST, SDL_GAMEPAD_BUTTON_BACK}, 0, 0, true, kKeyA | kKeySelect},
      {{}, {SDL_GAMEPAD_BUTTON_EAST}, 0, 0, false, 0},  // no gamepad open
      // Dead zone 40 %: the threshold is 13,106.
      {{}, {}, SDL_GAMEPAD_AXIS_LEFTX, 13107, true, kKeyRight},
      {{}, {}, SDL_GAMEPAD_AXIS_LEFTX, 13106, true, 0},
      {{}, {}, SDL_GAMEPAD_AXIS_LEFTX, -13107, true, kKeyLeft},
      {{}, {}, SDL_GAMEPAD_AXIS_LEFTY, -20000, true, kKeyUp},
      {{}, {}, SDL_GAMEPAD_AXIS_LEFTY, 20000, true, kKeyDown},
      {{}, {}, SDL_GAMEPAD_AXIS_RIGHT_TRIGGER, 20000, true, kKeyR},
      {{}, {}, SDL_GAMEPAD_AXIS_LEFT_TRIGGER, -20000, true, 0},  // wrong way
      // Opposite directions cancel each other out; the rest stays.
      {{SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT, SDL_SCANCODE_S}, {}, 0, 0, true, kKeyR},
      {{SDL_SCANCODE_UP}, {SDL_GAMEPAD_BUTTON_DPAD_DOWN}, 0, 0, true, 0},
      {{SDL_SCANCODE_UP}, {}, SDL_GAMEPAD_AXIS_LEFTX, 30000, true, kKeyUp | kKeyRight},
  };
  for (const auto& c : cases) {
    // Only one axis is set for each row, so a value from the row before would otherwise stay.
    gFake = {};
    gFake.keys = c.keys;
    gFake.buttons = c.buttons;
    gFake.axes[c.axis] = c.value;
    gFake.gamepad = c.gamepad;
    EXPECT_EQ(Read(), c.expected) << "case " << (&c - cases);
  }
}

TEST_F(BoundInputsTest, KeysHeldWhenTheMenuClosedWaitUntilAllAreReleased) {
  gFake.keys = {SDL_SCANCODE_X};
  IgnoreKeysUntilReleased();
  EXPECT_EQ(Read(), 0);
  gFake.keys = {SDL_SCANCODE_Z};  // another key while the first is still down
  EXPECT_EQ(Read(), 0);
  gFake.keys = {};
  // This read is needed: the reader learns of the release only by reading while nothing is held.
  // Without it the next X would still be ignored.
  EXPECT_EQ(Read(), 0);
  gFake.keys = {SDL_SCANCODE_X};
  EXPECT_EQ(Read(), kKeyA);
}

TEST_F(BoundInputsTest, FastForwardIsHeldOrToggled) {
  gFake.keys = {SDL_SCANCODE_TAB};
  EXPECT_EQ(Read(), 0) << "fast-forward is no console key";
  EXPECT_TRUE(FastForwardActive());
  gFake = {};
  gFake.buttons = {SDL_GAMEPAD_BUTTON_RIGHT_STICK};
  // Called for its effect: the read is what updates the held fast-forward.
  Read();
  EXPECT_TRUE(FastForwardActive());
  // Drops a held fast-forward at once, with no read in between.
  IgnoreKeysUntilReleased();
  EXPECT_FALSE(FastForwardActive());

  ActiveSettings().fast_forward_toggle = true;
  Read();
  EXPECT_FALSE(FastForwardActive()) << "holding does not count while it toggles";
  ToggleFastForward();
  EXPECT_TRUE(FastForwardActive());
}

class GamepadTest : public ShellTest {
 protected:
  // The pads go first, because closing and detaching them needs SDL's joystick part, which the
  // base class shuts down.
  void TearDown() override {
    for (SDL_Joystick* pad : pads_) SDL_CloseJoystick(pad);
    for (SDL_JoystickID id : ids_) SDL_DetachVirtualJoystick(id);
    ShellTest::TearDown();
  }

  // A virtual gamepad with every standard button and axis, in their order.
  SDL_JoystickID Attach(const char* name) {
    SDL_VirtualJoystickDesc desc;
    // Clears the description and fills in its version, which SDL checks before it accepts it.
    SDL_INIT_INTERFACE(&desc);
    desc.type = SDL_JOYSTICK_TYPE_GAMEPAD;
    desc.naxes = SDL_GAMEPAD_AXIS_COUNT;
    desc.nbuttons = SDL_GAMEPAD_BUTTON_COUNT;
    // One bit for each axis, so six axes give 0x3F. With none left out, an index on the virtual
    // joystick equals the gamepad number, which Buttons relies on.
    desc.axis_mask = (1u << SDL_GAMEPAD_AXIS_COUNT) - 1;
    desc.button_mask = (1u << SDL_GAMEPAD_BUTTON_COUNT) - 1;
    desc.name = name;
    const SDL_JoystickID id = SDL_AttachVirtualJoystick(&desc);
    // An EXPECT, since an ASSERT cannot be used in a function that returns a value.
    EXPECT_NE(id, 0u) << SDL_GetError();
    ids_.push_back(id);
    // The test's own handle, needed to set buttons and axes; the shell opens the pad for itself.
    pads_.push_back(SDL_OpenJoystick(id));
    return id;
  }
  void Detach(SDL_JoystickID id) {
    for (size_t i = 0; i < ids_.size(); ++i) {
      if (ids_[i] != id) continue;
      SDL_CloseJoystick(pads_[i]);
      SDL_DetachVirtualJoystick(id);
      // Both lists shrink together, since entry i of each belongs to the same pad. The next pad
      // then becomes the first, and TearDown does not detach this one twice. An unknown ID changes
      // nothing.
      ids_.erase(ids_.begin() + static_cast<ptrdiff_t>(i));
      pads_.erase(pads_.begin() + static_cast<ptrdiff_t>(i));
      return;
    }
  }
  // Sets buttons of the first pad attached; the shell sees them at its next pump.
  void Buttons(std::initializer_list<int> down, std::initializer_list<int> up = {}) {
    for (int button : down) SDL_SetJoystickVirtualButton(pads_[0], button, true);
    for (int button : up) SDL_SetJoystickVirtualButton(pads_[0], button, false);
    // Turns the new states into events. Only the state at this moment counts, so a press and
    // release within one call would go unseen.
    SDL_UpdateJoysticks();
  }
  void Pump() { ASSERT_TRUE(PumpEventsAndPresent(frame_.data(), 240, 160)); }
  std::vector<SDL_JoystickID> ids_;
  std::vector<SDL_Joystick*> pads_;
  std::vector<uint32_t> frame_ = std::vector<uint32_t>(240 * 160, 0xFF000000);
};

TEST_F(GamepadTest, HotPluggedGamepadReachesTheKeysAndTheNextOneTakesOver) {
  Start();
  StderrCapture log;
  const SDL_JoystickID first = Attach("first pad");
  // A pump between the two makes it certain which pad the shell meets first; the second must not
  // replace it.
  Pump();
  Attach("second pad");
  Pump();
  EXPECT_EQ(SDL_GetGamepadID(*GamepadSlot()), first);

  Buttons({SDL_GAMEPAD_BUTTON_EAST});
  SDL_SetJoystickVirtualAxis(pads_[0], SDL_GAMEPAD_AXIS_LEFTX, 20000);
  SDL_UpdateJoysticks();
  Pump();  // the shell reads after its pump, as each frame does
  EXPECT_EQ(ReadBoundInputs(), kKeyA | kKeyRight);

  Detach(first);
  Pump();
  ASSERT_NE(*GamepadSlot(), nullptr);
  EXPECT_STREQ(SDL_GetGamepadName(*GamepadSlot()), "second pad");
  // The first pad went away with its button and stick still held, and neither may stay pressed.
  EXPECT_EQ(ReadBoundInputs(), 0);
  const std::string text = log.Take();
  EXPECT_NE(text.find("gamepad: first pad"), std::string::npos) << text;
  EXPECT_NE(text.find("gamepad: second pad"), std::string::npos) << text;
}

// A key or button pressed and released again before the shell's next
// read, as a short tap on a busy machine is, reaches the game for one read.
TEST_F(GamepadTest, APressReleasedBeforeTheNextReadReachesTheGameOnce) {
  Start();
  Attach("pad");
  Pump();
  const struct {
    const char* name;
    SDL_Scancode key;  // unknown: the pad's button instead
    SDL_Keycode code;
    uint16_t expected;
  } cases[] = {
      {"X, the keyboard's A", SDL_SCANCODE_X, SDLK_X, kKeyA},
      {"the pad's east button, its A", SDL_SCANCODE_UNKNOWN, 0, kKeyA},
      {"an unbound key", SDL_SCANCODE_Q, SDLK_Q, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.key == SDL_SCANCODE_UNKNOWN) {
      // Two calls, so that SDL sees the press before the release.
      Buttons({SDL_GAMEPAD_BUTTON_EAST});
      Buttons({}, {SDL_GAMEPAD_BUTTON_EAST});
    } else {
      for (const bool down : {true, false}) {
        SDL_Event event{};
        event.type = down ? SDL_EVENT_KEY_DOWN : SDL_EVENT_KEY_UP;
        event.key.scancode = c.key;
        event.key.key = c.code;
        event.key.down = down;
        // Pushing an event does not change SDL's own keyboard state, so the shell can learn of
        // this tap only from the events.
        ASSERT_TRUE(SDL_PushEvent(&event));
      }
    }
    Pump();
    EXPECT_EQ(ReadBoundInputs(), c.expected);
    EXPECT_EQ(ReadBoundInputs(), 0) << "released: once";
  }
}

TEST_F(GamepadTest, MenuButtonsButNotTheGamesResetCombination) {
  Start("[input]\ntouch_controls = auto\n");
  SpyOnMenuRequests();
  Attach("pad");
  Pump();
  SetTouchButtonsVisible(true);

  Buttons({SDL_GAMEPAD_BUTTON_GUIDE});
  Pump();
  // The count adds up over the whole test: 1, 1, 2, 2.
  EXPECT_EQ(MenuOpensAfterService(), 1);
  EXPECT_FALSE(TouchButtonsVisible()) << "a gamepad button hides the touch buttons";

  Buttons({SDL_GAMEPAD_BUTTON_BACK}, {SDL_GAMEPAD_BUTTON_GUIDE});
  Pump();
  EXPECT_EQ(MenuOpensAfterService(), 1) << "Back alone";
  // Back is still down from the step before, as a virtual button keeps its state until it is set
  // again.
  Buttons({SDL_GAMEPAD_BUTTON_START});
  Pump();
  EXPECT_EQ(MenuOpensAfterService(), 2) << "Back with Start";

  // Released and pumped first, so the four buttons below arrive as a new combination.
  Buttons({}, {SDL_GAMEPAD_BUTTON_BACK, SDL_GAMEPAD_BUTTON_START});
  Pump();
  // A and B are bound to the east and south buttons.
  Buttons(
      {SDL_GAMEPAD_BUTTON_EAST, SDL_GAMEPAD_BUTTON_SOUTH, SDL_GAMEPAD_BUTTON_BACK, SDL_GAMEPAD_BUTTON_START});
  Pump();
  EXPECT_EQ(MenuOpensAfterService(), 2) << "A+B+Back+Start is the game's reset";
}

}  // namespace
