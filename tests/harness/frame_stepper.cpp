/*
 * Runs game frames without a window by answering the port's hooks from one shared record, gHost.
 * Constructing a stepper resets that record and installs the hooks, and destroying it clears them,
 * so two steppers must not be in use at once. Quits and soft resets arrive as long jumps to the
 * points the run methods record with setjmp.
 */
#include "tests/harness/frame_stepper.h"

#include <gtest/gtest.h>

#include <csetjmp>

#include "port/core/frame_driver.h"
#include "port/core/fresh_state.h"
#include "port/core/host_hooks.h"
#include "port/core/lifecycle.h"

namespace {

HeadlessHost gHost;

bool Present(const uint32_t* pixels, int width, int) {
  ++gHost.presentedFrames;
  gHost.lastPresentedWidth = width;
  gHost.lastPixels = pixels;
  gHost.clockNs += gHost.presentCostNs;
  return !gHost.quitAfterPresenting;
}

uint16_t BoundKeys() { return gHost.boundKeys; }
uint16_t SecondScreenKeys() { return gHost.secondScreenKeys; }
void FlushSave() {
  if (!IsSaveDirty()) return;
  ++gHost.saveWrites;
  ClearSaveDirty();
}
uint64_t Clock() { return gHost.clockNs; }
bool FastForward() { return gHost.fastForward; }
int FastForwardSpeed() { return gHost.fastForwardSpeed; }

void SleepUntil(uint64_t time) {
  ++gHost.sleeps;
  // A target already past still counts as a sleep but never turns the clock back.
  if (time > gHost.clockNs) gHost.clockNs = time;
}

}  // namespace

FrameStepper::FrameStepper(GameLoop loop) : loop_(loop) {
  gHost = HeadlessHost{};
  PortHostHooks hooks{};
  hooks.pumpEventsAndPresent = Present;
  hooks.readBoundInputs = BoundKeys;
  hooks.secondScreenHeldKeys = SecondScreenKeys;
  hooks.flushSaveRamIfDirty = FlushSave;
  hooks.clockNanoseconds = Clock;
  hooks.sleepUntilNanoseconds = SleepUntil;
  hooks.fastForwardActive = FastForward;
  hooks.fastForwardSpeed = FastForwardSpeed;
  SetPortHostHooks(hooks);
  ResetPacingDeadline();
}

FrameStepper::~FrameStepper() { SetPortHostHooks(PortHostHooks{}); }

HeadlessHost& FrameStepper::Host() { return gHost; }

void FrameStepper::SetPaced(bool paced) {
  // Starts from the installed hooks, so others a test has added stay.
  PortHostHooks hooks = PortHost();
  hooks.clockNanoseconds = paced ? Clock : nullptr;
  hooks.sleepUntilNanoseconds = paced ? SleepUntil : nullptr;
  SetPortHostHooks(hooks);
}

bool FrameStepper::RunConsoleFrames(int count) {
  if (setjmp(QuitPoint()) != 0) {
    MarkRestartPointsRecorded(false);
    return false;
  }
  // The recorded point is valid only while this call is on the stack, so both returns withdraw it.
  MarkRestartPointsRecorded(true);
  for (int i = 0; i < count; ++i) Port_RunFrame();
  MarkRestartPointsRecorded(false);
  return true;
}

void FrameStepper::StartGame() {
  if (!loop_.start) {
    ADD_FAILURE() << "this stepper was made without a game loop";
    return;
  }
  loop_.start();
}

bool FrameStepper::RunGameFrames(int count) {
  if (!loop_.start || !loop_.pass) {
    ADD_FAILURE() << "this stepper was made without a game loop";
    return false;
  }
  // Set once, before the jump points, so a soft reset carries on to the same target.
  target_ = FrameCounter() + static_cast<uint64_t>(count);
  if (setjmp(QuitPoint()) != 0) {
    MarkRestartPointsRecorded(false);
    return false;
  }
  if (setjmp(SoftResetPoint()) != 0) {
    ++softResets_;
    FlushSave();  // as the program does before every restart
    ResetGameState();
    loop_.start();
  }
  MarkRestartPointsRecorded(true);
  // A pass may only set up the next main-loop routine without a frame of
  // its own (the link's error screen does); two such passes in a row are a
  // loop without a main-loop routine.
  for (int frameless = 0; FrameCounter() < target_;) {
    const uint64_t before = FrameCounter();
    // The target is tested only between passes, so a pass of several frames may run beyond it.
    loop_.pass();
    // One pass without a frame makes this 1 and is allowed; a second in a row makes it 2 and ends
    // the run, while a frame in between returns it to 0.
    frameless = FrameCounter() == before ? frameless + 1 : 0;
    if (frameless > 1) {
      ADD_FAILURE() << "passes of the game loop ran no console frame (no main-loop routine?)";
      break;
    }
  }
  MarkRestartPointsRecorded(false);
  return true;
}
