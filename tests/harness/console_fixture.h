// Test fixture: the console memories mapped once per test executable and a
// fresh game state (the restart step) for every test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

// Maps the console regions and takes the game-data snapshot, once.
void EnsureConsoleReady();

class ConsoleTest : public ::testing::Test {
 protected:
  // No host hooks: done before the derived fixture's members are built, so
  // that a frame stepper among them installs its own on a clean slate.
  ConsoleTest();
  // Fresh game data areas, console RAM, DMA and sound chip; save memory
  // filled with 0xFF; an empty ROM region (zeros, as mapped); no restart
  // point, port request, audio sink or direct-sound source left from an
  // earlier test.
  void SetUp() override;
};

// Captures what the code under test writes to standard error.
class StderrCapture {
 public:
  StderrCapture();
  ~StderrCapture();
  std::string Take();

 private:
  bool active_;
};
