/*
 * Checks how requests for state slots and the options menu are carried out between frames. Fake
 * host hooks log what they are asked to do in globals, which SetUp resets for each test. A test
 * files a request, calls ServicePortRequests, then compares the log; the menu cases also depend on
 * the pacing schedule and the quit flag.
 */
#include "port/core/port_requests.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "port/core/host_hooks.h"
#include "port/core/lifecycle.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/frame_stepper.h"
#include "tests/harness/game_loop.h"

namespace {

std::vector<std::string> gCalls;  // what the shell was asked to do, in order
std::vector<std::string> gMessages;
// Decides whether the fake slot hooks succeed; on failure they also fill in a reason.
bool gSlotWorks;
int gMenuPasses;   // passes until the overlay closes itself
bool gQuitInMenu;  // the first pass sees a quit event

// Fills in the message only on failure; the service puts the slot in front of it, as in "State 4:
// disk full".
bool SaveSlot(int slot, char* message, size_t size) {
  gCalls.push_back("save " + std::to_string(slot));
  if (!gSlotWorks) std::snprintf(message, size, "disk full");
  return gSlotWorks;
}

bool LoadSlot(int slot, char* message, size_t size) {
  gCalls.push_back("load " + std::to_string(slot));
  if (!gSlotWorks) std::snprintf(message, size, "empty slot");
  return gSlotWorks;
}

void ShowMessage(const char* text) { gMessages.push_back(text); }
void OpenMenu() { gCalls.push_back("open"); }
// The overlay counts as open while passes remain, so MenuPass closes it by counting down to 0.
bool MenuOpen() { return gMenuPasses > 0; }
void MenuPass() {
  gCalls.push_back("pass");
  --gMenuPasses;
  // The quit is filed from inside a pass, while the service is still in its menu loop.
  if (gQuitInMenu) RequestQuit();
}
void PortRequestsCloseMenu() { gCalls.push_back("close"); }

class PortRequestsTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    gCalls.clear();
    gMessages.clear();
    gSlotWorks = true;
    gMenuPasses = 3;
    gQuitInMenu = false;
    // Starts from a copy of the hooks in force, so those the stepper installed stay in place and
    // only the ones named below are replaced.
    PortHostHooks hooks = PortHost();
    hooks.saveStateSlot = SaveSlot;
    hooks.loadStateSlot = LoadSlot;
    hooks.showOsdMessage = ShowMessage;
    hooks.openOptionsMenu = OpenMenu;
    hooks.isOptionsMenuOpen = MenuOpen;
    hooks.runOptionsMenuPass = MenuPass;
    hooks.closeOptionsMenu = PortRequestsCloseMenu;
    SetPortHostHooks(hooks);
    SetOptionsMenuAvailable(true);
  }
  void TearDown() override { SetOptionsMenuAvailable(false); }
  FrameStepper stepper{WholeGameLoop()};  // constructed before SetUp adds the hooks above
};

struct StateCase {
  int request;
  bool works;
  const char* call;
  const char* message;
};

class StateRequestTest : public PortRequestsTest, public ::testing::WithParamInterface<StateCase> {};

TEST_P(StateRequestTest, ServesTheSlotOnceAndShowsTheOutcome) {
  gSlotWorks = GetParam().works;
  RequestStateSlot(GetParam().request);
  // The first call must consume the request; if it did not, the second would log the slot and its
  // message again.
  ServicePortRequests();
  ServicePortRequests();  // one-shot
  EXPECT_EQ(gCalls, std::vector<std::string>{GetParam().call});
  EXPECT_EQ(gMessages, std::vector<std::string>{GetParam().message});
}

// The sign of the request picks the action and its size the slot: 2 saves slot 2, -3 loads slot 3.
INSTANTIATE_TEST_SUITE_P(Slots, StateRequestTest,
                         ::testing::Values(StateCase{2, true, "save 2", "State 2 saved"},
                                           StateCase{4, false, "save 4", "State 4: disk full"},
                                           StateCase{-1, true, "load 1", "State 1 loaded"},
                                           StateCase{-3, false, "load 3", "State 3: empty slot"}));

TEST_F(PortRequestsTest, MenuRunsUntilTheOverlayClosesThenTheScheduleStartsAfresh) {
  RequestOptionsMenu();
  ServicePortRequests();
  EXPECT_EQ(gCalls, (std::vector<std::string>{"open", "pass", "pass", "pass", "close"}));

  // Ten seconds in the menu: the next frame is paced from now, not caught up.
  stepper.Host().clockNs += 10'000'000'000;
  // The countdown ended at 0 in the first visit, so it needs a new value for the menu to count as
  // open again.
  gMenuPasses = 1;
  RequestOptionsMenu();
  ServicePortRequests();
  ASSERT_TRUE(stepper.RunConsoleFrames(2));
  // Both frames must sleep. With the old deadline the first frame would be seconds late and would
  // not sleep, leaving a count of 1.
  EXPECT_EQ(stepper.Host().sleeps, 2);
}

TEST_F(PortRequestsTest, MenuRequestIsDroppedWithoutTheOverlay) {
  SetOptionsMenuAvailable(false);
  RequestOptionsMenu();
  ServicePortRequests();
  SetOptionsMenuAvailable(true);
  // The overlay is available again here, so a request that had been kept would open the menu now.
  ServicePortRequests();  // the request was taken, not kept
  EXPECT_TRUE(gCalls.empty());
}

// With 100 passes left, only the quit can end the menu after a single pass; the log must still
// finish with "close".
bool QuitFromInsideTheMenu() {
  gQuitInMenu = true;
  gMenuPasses = 100;
  RequestOptionsMenu();
  ServicePortRequests();
  const std::vector<std::string> once = {"open", "pass", "close"};
  return gCalls == once && IsQuitRequested();
}

// Runs in a child process, so the quit request it leaves set does not reach the tests after it.
TEST_F(PortRequestsTest, QuitInsideTheMenuLeavesItAtOnceAndStillClosesIt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(QuitFromInsideTheMenu() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

}  // namespace
