// The second screen's canvas size for a window, and its pointer: taps and
// drags against the regions the last drawn frame recorded.
#include "desktop/second_screen_input.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <vector>

#include "desktop/second_screen.h"
#include "desktop/second_screen_font.h"
#include "desktop/second_screen_snapshot.h"
#include "desktop/second_screen_views.h"

namespace {

TEST(SecondScreenCanvasTest, HeightFollowsTheWindowsShapeWithinLimits) {
  struct Case {
    const char* name;
    int windowWidth, windowHeight;
    int height;
  };
  // The height is 256 x window height / window width, held between 192 and 448: 300 x 400 gives
  // 341.3 and so 341, while 1024 x 600 gives 150 and is raised to 192. Without a positive width
  // there is nothing to divide by and 224 is used. 256 x INT_MAX does not fit an int, so the last
  // row needs wider arithmetic.
  const Case cases[] = {
      {"no width yet", 0, 600, 224},
      {"negative width", -5, 600, 224},
      {"square", 512, 512, 256},
      {"tall", 256, 448, 448},
      {"taller than allowed", 100, 1000, 448},
      {"wide", 1024, 600, 192},
      {"rounded down", 300, 400, 341},
      {"huge height without overflow", 1, INT_MAX, 448},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int width = 0, height = 0;
    SecondScreenLogicalSize(c.windowWidth, c.windowHeight, &width, &height);
    EXPECT_EQ(width, 256);
    EXPECT_EQ(height, c.height);
  }
}

// The time in frames as the code under test sees it. It moves only when a test changes it, which
// makes the key deadlines exact.
uint64_t gNow = 0;
uint64_t TestClock() { return gNow; }

class SecondScreenPointerTest : public ::testing::Test {
 protected:
  static constexpr int kHeight = 448;

  void SetUp() override {
    ASSERT_TRUE(LoadSecondScreenFont());
    SetSecondScreenClock(TestClock);
    snapshot_ = std::make_unique<OverlaySnapshot>();
    canvas_.assign(256 * kHeight, 0);
  }
  void TearDown() override {
    // The clock, view, input and snapshot are shared state outside the fixture, so each is put
    // back for the tests that follow.
    SetSecondScreenClock(nullptr);
    ResetSecondScreenView();
    ResetSecondScreenInput();
    ResetOverlaySnapshot();
  }

  // An 8 x 8 map at 32 pixels a cell (origin 0, 79), the cursor on (3, 2)
  // and 30 allied units along the top rows, drawn in `view`.
  void DrawScene(int view, int waiting) {
    // The table test calls this once per row, so scroll, faction, held keys and a pending jump
    // from the row before have to go first.
    ResetSecondScreenView();
    ResetSecondScreenInput();
    ResetOverlaySnapshot();
    gNow = 100;
    OverlaySnapshot& s = *snapshot_;
    s = {};
    s.valid = 1;
    s.playerPhaseWaiting = waiting;
    s.mapWidth = s.mapHeight = 8;
    // The picture has 16 pixels a cell, 8 x 16 = 128 each way; the view shows it at twice that
    // size.
    picture_.assign(128 * 128, 0xFF204060u);
    s.mapPicture = picture_.data();
    s.mapRevision = 1;
    s.viewWidth = 128;
    s.cursorX = 3;
    s.cursorY = 2;
    // Unit i stands on (i % 8, i / 8), so the first list row leads to (0, 0) and the second to (1,
    // 0), the jumps the table expects.
    for (int i = 0; i < 30; ++i) {
      OverlayUnitRecord& u = s.units[s.unitCount++];
      u.x = static_cast<uint8_t>(i % 8);
      u.y = static_cast<uint8_t>(i / 8);
      u.hp = u.maxHp = 20;
      std::strcpy(u.name, "Soldier");
    }
    // Drawing is what records the regions that taps are tested against, so a pointer event is only
    // meaningful after this call.
    DrawSecondScreenSnapshot(snapshot_.get(), canvas_.data(), 256, kHeight, view);
  }

  std::unique_ptr<OverlaySnapshot> snapshot_;
  std::vector<uint32_t> picture_;
  std::vector<uint32_t> canvas_;
};

TEST_F(SecondScreenPointerTest, PointerSequences) {
  enum { kPress = 0, kMove = 1, kRelease = 2 };
  struct Step {
    int kind, x, y;
    // Frames the clock moves on before this step is sent.
    int framesBefore;
  };
  struct Case {
    const char* name;
    int view;
    int waiting;
    std::vector<Step> steps;
    // What the first step returns. The loop requires -1 from all later steps, so a view change is
    // reported on the press.
    int firstReturn;
    int jumpX, jumpY;  // -1: no jump
    // Key masks held right after the last step, then 2 and 3 frames later. 0x001 is A and 0x002 is
    // B.
    uint16_t keysNow, keysIn2, keysIn3;
    int scroll, faction;
  };
  // Map taps resolve as (x / 32, (y - 79) / 32): (106, 153) is cell (3, 2), the cursor's own, and
  // (202, 308) is cell (6, 7). Moving more than 6 pixels from the press turns a tap into a drag
  // for good, so the map drag that comes back to its starting point still does nothing. Tabs and
  // key buttons act on the press, while rows and map cells wait for the release.
  const Case cases[] = {
      {"a key button tapped within one frame is held 3 frames",
       1,
       1,
       {{kPress, 60, 440, 0}, {kRelease, 60, 440, 0}},
       -1,
       -1,
       -1,
       0x001,
       0x001,
       0,
       0,
       0},
      {"a key button stays held while the pointer is down",
       1,
       1,
       {{kPress, 10, 440, 0}, {kMove, 12, 441, 10}},
       -1,
       -1,
       -1,
       0x002,
       0x002,
       0x002,
       0,
       0},
      {"a key button lets go where the pointer is released",
       1,
       1,
       {{kPress, 10, 440, 0}, {kMove, 100, 200, 10}, {kRelease, 100, 200, 0}},
       -1,
       -1,
       -1,
       0,
       0,
       0,
       0,
       0},
      {"a view tab returns its view",
       1,
       1,
       {{kPress, 60, 5, 0}, {kRelease, 60, 5, 0}},
       2,
       -1,
       -1,
       0,
       0,
       0,
       0,
       0},
      {"a faction tab selects its faction", 3, 1, {{kPress, 100, 25, 0}}, -1, -1, -1, 0, 0, 0, 0, 1},
      {"the last recorded region wins: a row over the list area",
       3,
       1,
       {{kPress, 100, 40, 0}, {kRelease, 100, 40, 0}},
       -1,
       0,
       0,
       0,
       0,
       0,
       0,
       0},
      {"a second row jumps to its unit",
       3,
       1,
       {{kPress, 100, 52, 0}, {kRelease, 100, 52, 0}},
       -1,
       1,
       0,
       0,
       0,
       0,
       0,
       0},
      {"a 10-pixel drag on a row scrolls 10 and does not jump",
       3,
       1,
       {{kPress, 100, 60, 0}, {kMove, 100, 55, 0}, {kMove, 100, 50, 0}, {kRelease, 100, 50, 0}},
       -1,
       -1,
       -1,
       0,
       0,
       0,
       10,
       0},
      {"a drag down does not scroll above the top",
       3,
       1,
       {{kPress, 100, 60, 0}, {kMove, 100, 90, 0}, {kRelease, 100, 90, 0}},
       -1,
       -1,
       -1,
       0,
       0,
       0,
       0,
       0},
      {"a wobble within 6 pixels is still a tap",
       3,
       1,
       {{kPress, 100, 40, 0}, {kMove, 106, 46, 0}, {kRelease, 106, 46, 0}},
       -1,
       0,
       0,
       0,
       0,
       0,
       0,
       0},
      {"a tap on the cursor's cell presses A",
       1,
       1,
       {{kPress, 106, 153, 0}, {kRelease, 106, 153, 0}},
       -1,
       -1,
       -1,
       0x001,
       0x001,
       0,
       0,
       0},
      {"a tap on another cell asks for a jump",
       1,
       1,
       {{kPress, 202, 308, 0}, {kRelease, 202, 308, 0}},
       -1,
       6,
       7,
       0,
       0,
       0,
       0,
       0},
      {"the press position counts, not the release",
       1,
       1,
       {{kPress, 202, 308, 0}, {kRelease, 205, 312, 0}},
       -1,
       6,
       7,
       0,
       0,
       0,
       0,
       0},
      {"a drag on the map does nothing",
       1,
       1,
       {{kPress, 202, 308, 0}, {kMove, 202, 320, 0}, {kRelease, 202, 308, 0}},
       -1,
       -1,
       -1,
       0,
       0,
       0,
       0,
       0},
      {"a tap while the player phase is busy does nothing",
       1,
       0,
       {{kPress, 202, 308, 0}, {kRelease, 202, 308, 0}},
       -1,
       -1,
       -1,
       0,
       0,
       0,
       0,
       0},
      {"a tap on the cursor while busy does nothing",
       1,
       0,
       {{kPress, 106, 153, 0}, {kRelease, 106, 153, 0}},
       -1,
       -1,
       -1,
       0,
       0,
       0,
       0,
       0},
      {"a tap outside every region does nothing",
       1,
       1,
       {{kPress, 200, 5, 0}, {kRelease, 200, 5, 0}},
       -1,
       -1,
       -1,
       0,
       0,
       0,
       0,
       0},
      {"a release without a press does nothing", 1, 1, {{kRelease, 60, 440, 0}}, -1, -1, -1, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrawScene(c.view, c.waiting);
    int firstReturn = 0;
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const Step& step = c.steps[i];
      // The clock moves before the event is sent, so a key's deadline is measured from the press
      // and not from the end of the step before.
      gNow += static_cast<uint64_t>(step.framesBefore);
      const int result = SecondScreenPointerEvent(step.x, step.y, step.kind);
      if (i == 0) firstReturn = result;
      if (i > 0) {
        EXPECT_EQ(result, -1) << "step " << i;
      }
    }
    EXPECT_EQ(firstReturn, c.firstReturn);
    // Both start at -1, which is also what the table expects when no jump is pending.
    int x = -1, y = -1;
    PendingCursorJump(&x, &y);
    EXPECT_EQ(x, c.jumpX);
    EXPECT_EQ(y, c.jumpY);
    EXPECT_EQ(gSecondScreenView.listScroll, c.scroll);
    EXPECT_EQ(gSecondScreenView.faction, c.faction);
    EXPECT_EQ(SecondScreenHeldKeys(), c.keysNow);
    // A tapped key pressed at frame 100 is still held at 102 and gone at 103. The button under a
    // resting pointer stays held past that, since its press was already 10 frames old.
    gNow += 2;
    EXPECT_EQ(SecondScreenHeldKeys(), c.keysIn2);
    gNow += 1;
    EXPECT_EQ(SecondScreenHeldKeys(), c.keysIn3);
  }
}

TEST_F(SecondScreenPointerTest, AFactionTabStartsItsListAtTheTop) {
  DrawScene(3, 1);
  // Set by hand so that the reset is visible. Faction 0 is already selected after DrawScene, so
  // even a tap on the current tab takes its list back to the top.
  gSecondScreenView.listScroll = 40;
  SecondScreenPointerEvent(4, 25, 0);
  EXPECT_EQ(gSecondScreenView.faction, 0);
  EXPECT_EQ(gSecondScreenView.listScroll, 0);
}

TEST_F(SecondScreenPointerTest, KeysPressedTogetherExpireTogetherAndRepressingExtends) {
  gNow = 10;
  PressSecondScreenKeys(0x003);
  gNow = 12;
  // Each key has its own deadline, 3 frames after its latest press. The first call sets 13 for
  // both keys; this one moves A's to 15 and leaves B's alone.
  PressSecondScreenKeys(0x001);
  EXPECT_EQ(SecondScreenHeldKeys(), 0x003);
  gNow = 13;
  EXPECT_EQ(SecondScreenHeldKeys(), 0x001) << "B's deadline passed";
  gNow = 15;
  EXPECT_EQ(SecondScreenHeldKeys(), 0);
}

}  // namespace
