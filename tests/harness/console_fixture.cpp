#include "tests/harness/console_fixture.h"

#include <cstring>

#include "port/audio/audio_output.h"
#include "port/audio/sound_chip.h"
#include "port/core/data_areas.h"
#include "port/core/fresh_state.h"
#include "port/core/host_hooks.h"
#include "port/core/lifecycle.h"
#include "port/core/memory_map.h"
#include "port/core/port_requests.h"

void EnsureConsoleReady() {
  static bool ready = [] {
    if (!MapConsoleMemory()) return false;
    TakeGameDataSnapshot();
    return true;
  }();
  ASSERT_TRUE(ready) << "console memory could not be mapped";
}

ConsoleTest::ConsoleTest() { SetPortHostHooks(PortHostHooks{}); }

void ConsoleTest::SetUp() {
  EnsureConsoleReady();
  ResetGameState();
  ClearSaveDirty();
  std::memset(ConsoleAddress(kSaveRamBase), 0xFF, kSaveRamSize);
  // No ROM: a test that reads one installs its own.
  ClearRomRegion();
  SetInstalledRomSize(0);
  // A soft reset or quit with no live restart point must fail loudly, not
  // jump into the stack of a test that has ended.
  MarkRestartPointsRecorded(false);
  ClearPortRequests();
  SetOptionsMenuAvailable(false);
  SetAudioSink(nullptr);
  SetDirectSoundChunkSource(nullptr);
}

StderrCapture::StderrCapture() : active_(true) { ::testing::internal::CaptureStderr(); }

StderrCapture::~StderrCapture() {
  if (active_) ::testing::internal::GetCapturedStderr();
}

std::string StderrCapture::Take() {
  active_ = false;
  return ::testing::internal::GetCapturedStderr();
}
