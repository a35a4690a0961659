/*
 * Checks the on-screen touch buttons from stored layout to drawn pixels. The first tests pass
 * settings, finger slots and an output size straight to the layout, finger and opacity functions,
 * so they need no window. A finger event updates a slot, and the keys held are then worked out
 * from all slots and the button circles. The TouchShellTest cases run the same path on a started
 * shell, where fingers and visibility are shared state that outlasts a call and has to be released
 * after each test.
 */
#include "desktop/touch_buttons.h"

#include <gtest/gtest.h>

#include <vector>

#include "desktop/options_overlay.h"
#include "desktop/overlay_state.h"
#include "desktop/shell_input.h"
#include "tests/desktop/shell_fixture.h"

namespace {

constexpr float kTouchButtonsW = 1600, kTouchButtonsH = 900;

// The tests build on the default layout, so their finger positions are taken from the buttons'
// circles and not written as fixed pixels.
PortSettings TouchButtonsDefaults() {
  PortSettings settings;
  InitDefaultSettings(settings);
  return settings;
}

// All distances are fractions of the output height, across as well as down: 0.1 x 900 = 90 pixels.
// The anchor only picks the origin, giving 0 + 90, 1600 - 90 = 1510 and 800 - 90 = 710.
TEST(TouchLayoutTest, AnchorsMeasureFromTheirEdge) {
  const struct {
    TouchButtonLayout button;
    TouchCircle circle;
  } cases[] = {
      {{kAnchorLeft, 0.1f, 0.5f, 0.05f, kBindA}, {90, 450, 45}},
      {{kAnchorRight, 0.1f, 0.5f, 0.05f, kBindA}, {1510, 450, 45}},
      {{kAnchorCenter, -0.1f, 0.2f, 0.05f, kBindA}, {710, 180, 45}},
  };
  for (const auto& c : cases) {
    // The case number comes from the element's address, so the loop has to take it by reference; a
    // copy would not lie in the array.
    SCOPED_TRACE(testing::Message() << "case " << &c - cases);
    const TouchCircle circle = TouchButtonCircle(c.button, kTouchButtonsW, kTouchButtonsH);
    EXPECT_FLOAT_EQ(circle.x, c.circle.x);
    EXPECT_FLOAT_EQ(circle.y, c.circle.y);
    EXPECT_FLOAT_EQ(circle.radius, c.circle.radius);
  }
}

// The thirds of 1600 meet at about 533 and 1067, so 500 is left, 1000 centre and 1100 right. From
// the right edge the stored x is the distance inwards: (1600 - 1100) / 900.
TEST(TouchLayoutTest, MovedButtonsAnchorToTheNearestThird) {
  const struct {
    float x, y;
    int anchor;
    float storedX, storedY;
  } cases[] = {
      {800, 450, kAnchorCenter, 0.0f, 0.5f},  // the middle third counts from the middle
      {1000, 90, kAnchorCenter, 200.0f / kTouchButtonsH, 0.1f},
      {500, 900, kAnchorLeft, 500.0f / kTouchButtonsH, 1.0f},
      {1100, 0, kAnchorRight, 500.0f / kTouchButtonsH, 0.0f},
      {-50, 2000, kAnchorLeft, 0.0f, 1.0f},  // clamped into the output
      {1700, -5, kAnchorRight, 0.0f, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "moved to " << c.x << "," << c.y);
    TouchButtonLayout button{kAnchorLeft, 0.3f, 0.3f, 0.06f, kBindL};
    PlaceTouchButton(button, c.x, c.y, kTouchButtonsW, kTouchButtonsH);
    EXPECT_EQ(button.anchor, c.anchor) << c.x;
    EXPECT_FLOAT_EQ(button.x, c.storedX) << c.x;
    EXPECT_FLOAT_EQ(button.y, c.storedY) << c.x;
    // Moving a button changes only its anchor and position; size and key stay.
    EXPECT_FLOAT_EQ(button.size, 0.06f);
    EXPECT_EQ(button.key, kBindL);
    const TouchCircle circle = TouchButtonCircle(button, kTouchButtonsW, kTouchButtonsH);
    // The way back from stored layout to pixels must give the same place, but for float rounding,
    // whichever anchor was picked.
    EXPECT_NEAR(circle.x, std::clamp(c.x, 0.0f, kTouchButtonsW), 1e-3) << "the button lands where it was put";
  }
  TouchButtonLayout button{kAnchorLeft, 0.3f, 0.3f, 0.06f, kBindL};
  PlaceTouchButton(button, 800, 450, kTouchButtonsW, 0.5f);
  EXPECT_EQ(button, (TouchButtonLayout{kAnchorLeft, 0.3f, 0.3f, 0.06f, kBindL})) << "no output, no move";
}

// A finger at `radii` radii to the right of button `index`'s centre.
TouchFingerSlots OneFingerNear(const PortSettings& settings, int index, float radii) {
  const TouchCircle c = TouchButtonCircle(settings.touch[index], kTouchButtonsW, kTouchButtonsH);
  TouchFingerSlots slots{};
  // One pressed finger in a slot other than the first, so the search has to go past empty slots.
  // Positions in slots are output pixels, not fractions.
  slots.finger[3] = {7, true, c.x + radii * c.radius, c.y};
  return slots;
}

// A button reaches beyond its drawn edge: a finger 1.3 radii from the centre still holds it, one
// at 1.4 does not.
TEST(TouchFoldingTest, FingersHoldKeysWithinReach) {
  const PortSettings settings = TouchButtonsDefaults();
  EXPECT_EQ(TouchKeysHeld(OneFingerNear(settings, kTouchA, 1.3f), settings, kTouchButtonsW, kTouchButtonsH),
            1u << kBindA);
  EXPECT_EQ(TouchKeysHeld(OneFingerNear(settings, kTouchA, 1.4f), settings, kTouchButtonsW, kTouchButtonsH),
            0u);
  EXPECT_EQ(
      TouchKeysHeld(OneFingerNear(settings, kTouchMenu, 0.0f), settings, kTouchButtonsW, kTouchButtonsH), 0u)
      << "the menu button holds no key";
  TouchFingerSlots lifted = OneFingerNear(settings, kTouchA, 0.0f);
  // A lifted finger keeps its id and position in the slot; the pressed flag alone takes it out of
  // the count.
  lifted.finger[3].pressed = false;
  EXPECT_EQ(TouchKeysHeld(lifted, settings, kTouchButtonsW, kTouchButtonsH), 0u);

  // Up and Right moved so that their reaches overlap; fingers combine.
  PortSettings overlapping = settings;
  overlapping.touch[kTouchRight] = {kAnchorLeft, 0.255f + 0.15f, 0.55f, 0.075f, kBindRight};
  TouchFingerSlots slots{};
  // This finger is 0.075 x 900 = 67.5 pixels left of Right's centre, exactly one radius, so it
  // holds Right together with Up.
  slots.finger[0] = {1, true, (0.255f + 0.075f) * kTouchButtonsH, 0.55f * kTouchButtonsH};  // between the two
  // The second finger sits in the last of the ten slots and adds B's key to the same mask.
  slots.finger[9] = {2, true, TouchButtonCircle(overlapping.touch[kTouchB], kTouchButtonsW, kTouchButtonsH).x,
                     0.78f * kTouchButtonsH};
  EXPECT_EQ(TouchKeysHeld(slots, overlapping, kTouchButtonsW, kTouchButtonsH),
            (1u << kBindUp) | (1u << kBindRight) | (1u << kBindB));
  // A button given another function holds that key instead.
  overlapping.touch[kTouchB].key = kBindStart;
  EXPECT_EQ(TouchKeysHeld(slots, overlapping, kTouchButtonsW, kTouchButtonsH),
            (1u << kBindUp) | (1u << kBindRight) | (1u << kBindStart));
}

// Takes positions as fractions of the output, as SDL reports them. Pressed with down is a finger
// landing, pressed without down is motion, and neither is a lift.
FingerResult Finger(TouchFingerSlots& slots, const PortSettings& settings, SDL_FingerID id, float fx,
                    float fy, bool pressed, bool down) {
  return FollowTouchFinger(slots, settings, id, fx, fy, pressed, down, kTouchButtonsW, kTouchButtonsH);
}

TEST(TouchFoldingTest, TenFingersAreFollowedAndAnEleventhWaits) {
  const PortSettings settings = TouchButtonsDefaults();
  TouchFingerSlots slots{};
  // Ids 100 to 109 fill slots 0 to 9 in order, which is why finger 104 is looked for in slot 4
  // below.
  for (int id = 100; id < 110; ++id) {
    EXPECT_EQ(Finger(slots, settings, id, 0.5f, 0.5f, true, true), FingerResult::kTracked);
  }
  EXPECT_EQ(Finger(slots, settings, 110, 0.5f, 0.5f, true, true), FingerResult::kIgnored);
  // The lift of a finger that never got a slot is ignored too and frees nothing.
  EXPECT_EQ(Finger(slots, settings, 110, 0.5f, 0.5f, false, false), FingerResult::kIgnored);
  EXPECT_EQ(Finger(slots, settings, 104, 0.25f, 0.75f, true, false), FingerResult::kTracked);
  EXPECT_FLOAT_EQ(slots.finger[4].x, 400.0f) << "motion updates the finger's own slot";
  EXPECT_FLOAT_EQ(slots.finger[4].y, 675.0f);
  EXPECT_EQ(Finger(slots, settings, 104, 0.25f, 0.75f, false, false), FingerResult::kTracked);
  EXPECT_FALSE(slots.finger[4].pressed);
  // Finger 110 gets a slot only by being put down again after 104 has lifted.
  EXPECT_EQ(Finger(slots, settings, 110, 0.5f, 0.5f, true, true), FingerResult::kTracked);
  EXPECT_EQ(slots.finger[4].id, 110u) << "the eleventh takes the freed slot";
}

TEST(TouchFoldingTest, OnlyAFingerPutDownOnTheMenuButtonTapsIt) {
  const PortSettings settings = TouchButtonsDefaults();
  const TouchCircle menu = TouchButtonCircle(settings.touch[kTouchMenu], kTouchButtonsW, kTouchButtonsH);
  const float mx = menu.x / kTouchButtonsW, my = menu.y / kTouchButtonsH;
  TouchFingerSlots slots{};
  EXPECT_EQ(Finger(slots, settings, 1, mx, my, true, true), FingerResult::kMenuTapped);
  EXPECT_EQ(Finger(slots, settings, 2, 0.1f, 0.5f, true, true), FingerResult::kTracked);
  EXPECT_EQ(Finger(slots, settings, 2, mx, my, true, false), FingerResult::kTracked) << "motion onto it";
  // At 1.34 radii the finger is outside the drawn circle but within reach, so the menu button has
  // the same wider target as the keys.
  const float edge = (menu.x + 1.34f * menu.radius) / kTouchButtonsW;
  EXPECT_EQ(Finger(slots, settings, 3, edge, my, true, true), FingerResult::kMenuTapped);
}

TEST(TouchDrawingTest, AlphaFollowsOpacityAndPress) {
  // 35% of 255 is 89.25, cut to 89. A press doubles the opacity: 70% gives 178.5, cut to 178, and
  // 70 pressed would be 140%, so it stops at 255.
  EXPECT_EQ(TouchButtonAlpha(35, false), 89);
  EXPECT_EQ(TouchButtonAlpha(35, true), 178);
  EXPECT_EQ(TouchButtonAlpha(70, true), 255) << "capped";
  EXPECT_EQ(TouchDrawOpacity(0, false), 0) << "nothing drawn in play";
  EXPECT_EQ(TouchDrawOpacity(0, true), 25) << "the editor always shows them";
  EXPECT_EQ(TouchDrawOpacity(60, true), 60);
}

// The buttons on a started shell's dummy window.
class TouchShellTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    Start();
    ResizeMainWindow(960, 640);
    SpyOnMenuRequests();
  }
  void TearDown() override {
    // Fingers still down are let go before the shell ends, so that they do not hold keys in the
    // next test.
    ReleaseTouchFingers();
    ShellTest::TearDown();
  }
  // A finger event at the centre of button `index`, plus `dx` radii.
  void Finger(SDL_FingerID id, int index, bool pressed, bool down, float dx = 0) {
    float x = 0, y = 0, radius = 0;
    TouchButtonGeometry(index, &x, &y, &radius);
    SDL_TouchFingerEvent event{};
    event.fingerID = id;
    // Finger events carry fractions of the window, so pixels are divided by the 960 x 640 set in
    // SetUp; the two must change together.
    event.x = (x + dx * radius) / 960.0f;
    event.y = y / 640.0f;
    TrackTouchFinger(event, pressed, down);
  }
  // The grey level drawn halfway down button `index` over black.
  int LevelIn(int index) {
    float x = 0, y = 0, radius = 0;
    TouchButtonGeometry(index, &x, &y, &radius);
    int width = 0;
    const std::vector<uint32_t> pixels = ReadMainWindow(&width);
    // Over black, white drawn at alpha 178 reads as 178, so the level can be compared with
    // TouchButtonAlpha's result. Any channel would do for a grey; this takes the lowest byte.
    return pixels[static_cast<size_t>(y + radius / 2) * width + static_cast<size_t>(x)] & 0xFF;
  }
  void ClearToBlack() {
    SDL_SetRenderDrawColor(MainRenderer(), 0, 0, 0, 255);
    SDL_RenderClear(MainRenderer());
  }
};

TEST_F(TouchShellTest, FingersShowTheButtonsAndOnlyAShownMenuButtonOpensTheMenu) {
  ASSERT_EQ(ActiveSettings().touch_controls, kTouchControlsAuto);
  ASSERT_FALSE(TouchButtonsVisible());
  // The touch that brings the buttons up does not count as a menu tap, even when it lands where
  // the menu button is.
  Finger(1, kTouchMenu, true, true);
  EXPECT_TRUE(TouchButtonsVisible()) << "a touch shows them";
  EXPECT_EQ(MenuOpensAfterService(), 0) << "the menu button could not be seen";
  Finger(2, kTouchA, true, true, 1.3f);
  // Finger 1 is still down on the menu button, but that holds no key, so only A is in the mask.
  EXPECT_EQ(TouchButtonsPressed(), 1u << kBindA);
  Finger(2, kTouchMenu, true, false);
  EXPECT_EQ(MenuOpensAfterService(), 0) << "sliding onto it";
  Finger(3, kTouchMenu, true, true);
  EXPECT_EQ(MenuOpensAfterService(), 1);

  SetTouchButtonsVisible(false);
  Finger(4, kTouchB, true, true);
  EXPECT_EQ(TouchButtonsPressed(), 1u << kBindB) << "shown again by the touch";
  ReleaseTouchFingers();
  EXPECT_EQ(TouchButtonsPressed(), 0u);

  // With touch controls off, a touch neither brings the buttons back nor holds a key.
  ActiveSettings().touch_controls = kTouchControlsOff;
  SetTouchButtonsVisible(false);
  Finger(5, kTouchB, true, true);
  EXPECT_FALSE(TouchButtonsVisible());
  EXPECT_EQ(TouchButtonsPressed(), 0u);
}

TEST_F(TouchShellTest, PressedButtonsAreBrighterAndTheEditorAlwaysShowsThem) {
  ActiveSettings().touch_opacity = 35;
  // The buttons are blended, so each drawing starts from black; otherwise the level would include
  // what was drawn before.
  ClearToBlack();
  DrawTouchButtons(1u << kBindA, -2);
  // The tolerance of 1 allows for rounding in the renderer's blending.
  EXPECT_NEAR(LevelIn(kTouchA), 178, 1);
  EXPECT_NEAR(LevelIn(kTouchB), 89, 1);

  ActiveSettings().touch_opacity = 0;
  ClearToBlack();
  // At opacity 0 a pressed button stays invisible too, as twice nothing is nothing.
  DrawTouchButtons(1u << kBindA, -2);
  EXPECT_EQ(LevelIn(kTouchA), 0);
  ClearToBlack();
  DrawTouchButtonsForEditor(kTouchA);
  EXPECT_EQ(LevelIn(kTouchB), 0) << "no editor open: play mode";

  OpenOptionsMenu();
  // The editor's minimum opacity depends on this flag: the same call drew nothing before it was
  // set. Now 25% of 255 gives 63.
  Overlay().touchEditor = true;
  ClearToBlack();
  DrawTouchButtonsForEditor(kTouchA);
  EXPECT_NEAR(LevelIn(kTouchB), 63, 1) << "opacity 25";
}

}  // namespace
