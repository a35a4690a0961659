// Headless console frames for tests of every subsystem: the port's host
// hooks bound to an injected clock, injected keys and counters, with no
// window and no presentation. Construct one inside a ConsoleTest; it removes
// its hooks when it goes. Tests may add hooks of their own on top
// (SetPortHostHooks with a changed copy of PortHost()).
#pragma once

#include <cstdint>

// What the headless host reports to the port and what it saw of it.
struct HeadlessHost {
  uint16_t boundKeys = 0;         // console key bits pressed through the bound inputs
  uint16_t secondScreenKeys = 0;  // held through the second screen
  bool fastForward = false;
  int fastForwardSpeed = 3;
  bool paced = true;  // false: no clock, frames are not paced
  uint64_t clockNs = 1'000'000'000;
  uint64_t presentCostNs = 0;  // added to the clock by every presentation
  int sleeps = 0;              // pacing sleeps; each moves the clock to its target
  int presentedFrames = 0;
  int lastPresentedWidth = 0;
  const uint32_t* lastPixels = nullptr;
  int saveWrites = 0;                // save-file writes: frames that ended with dirty save memory
  bool quitAfterPresenting = false;  // the next presentation asks to quit
};

// The routines a game loop is made of: what a start (and every soft reset)
// runs, and one pass of the endless loop.
struct GameLoop {
  void (*start)() = nullptr;
  void (*pass)() = nullptr;
};

class FrameStepper {
 public:
  explicit FrameStepper(GameLoop loop = {});
  ~FrameStepper();
  FrameStepper(const FrameStepper&) = delete;
  FrameStepper& operator=(const FrameStepper&) = delete;

  HeadlessHost& Host();
  // Without a clock frames are not paced at all. Paced by default.
  void SetPaced(bool paced);

  // Console frames alone (Port_RunFrame), with whatever handlers are installed.
  // False when a frame left the game loop for the quit point.
  bool RunConsoleFrames(int count);
  // The loop's start routine (for the whole game: the entry routine up to its
  // endless loop).
  void StartGame();
  // Passes of the loop until `count` more console frames have run. A soft
  // reset on the way starts the loop again as the program does. False when
  // the game quit.
  bool RunGameFrames(int count);
  int SoftResets() const { return softResets_; }

 private:
  GameLoop loop_;
  int softResets_ = 0;
  uint64_t target_ = 0;  // kept out of locals: a soft reset returns through setjmp
};
