#include "tests/harness/console_fixture.h"

#include <cstring>

#include "port/core/data_areas.h"
#include "port/core/fresh_state.h"
#include "port/core/lifecycle.h"
#include "port/core/memory_map.h"

void EnsureConsoleReady() {
  static bool ready = [] {
    if (!MapConsoleMemory()) return false;
    TakeGameDataSnapshot();
    return true;
  }();
  ASSERT_TRUE(ready) << "console memory could not be mapped";
}

void ConsoleTest::SetUp() {
  EnsureConsoleReady();
  ResetGameState();
  ClearSaveDirty();
  std::memset(ConsoleAddress(kSaveRamBase), 0xFF, kSaveRamSize);
}

StderrCapture::StderrCapture() : active_(true) { ::testing::internal::CaptureStderr(); }

StderrCapture::~StderrCapture() {
  if (active_) ::testing::internal::GetCapturedStderr();
}

std::string StderrCapture::Take() {
  active_ = false;
  return ::testing::internal::GetCapturedStderr();
}
