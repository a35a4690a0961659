// Start-up over damaged ROM images, as a developer's unchecked ROM gives
// them: copies of the synthetic ROM cut short, and images of zeros, of 512
// bytes, 1 MB and 4 MB. Every address the game follows from the ROM then
// points at nothing, at zeros or at the open-bus pattern beyond the dump;
// each must be refused by the checked reader, so the game runs on (its
// screens empty) instead of crashing on its first frames.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "port/core/io_registers.h"
#include "port/core/rom_image.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/frame_stepper.h"
#include "tests/harness/game_loop.h"
#include "tests/harness/main_road_rom.h"
#include "tests/harness/rules_rom.h"

namespace {

std::vector<uint8_t> SyntheticRom() {
  RulesRom rom;
  main_road::PutMainRoadContent(rom);
  return rom.Finish().Bytes();
}

class DamagedRomTest : public ConsoleTest {
 protected:
  // Installs the image and plays it for a while, then ends the process:
  // its end tells how the run went.
  [[noreturn]] void Play(const std::vector<uint8_t>& image) {
    WriteRomImage(image.data(), image.size());
    stepper.SetPaced(false);
    stepper.StartGame();
    // Keys now and then, as a player waiting for something to happen.
    for (int frame = 0; frame < kFrames; frame += 20) {
      stepper.Host().boundKeys = frame % 40 == 0 ? (frame % 120 == 0 ? kKeyStart : kKeyA) : 0;
      if (!stepper.RunGameFrames(20)) break;
    }
    std::fputs("played through\n", stderr);
    std::fflush(stderr);
    std::_Exit(0);
  }

  static constexpr int kFrames = 3000;
  FrameStepper stepper{WholeGameLoop()};
};

// A run ends well when it plays through, or when the game stops with its
// own message because the image holds nothing it can play (no chapter).
bool PlayedOrStoppedInOrder(int status) {
  return (WIFEXITED(status) && WEXITSTATUS(status) == 0) ||
         (WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT);
}

TEST_F(DamagedRomTest, StartUpRunsOverTruncatedAndZeroImages) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::vector<uint8_t> full = SyntheticRom();
  for (const size_t size : {size_t{512}, size_t{1} << 20, size_t{4} << 20}) {
    for (const bool zeros : {false, true}) {
      SCOPED_TRACE(testing::Message() << (zeros ? "zeros" : "truncated copy") << " of " << size << " bytes");
      std::vector<uint8_t> image(size, 0);
      if (!zeros) std::copy_n(full.begin(), std::min(size, full.size()), image.begin());
      EXPECT_EXIT(Play(image), PlayedOrStoppedInOrder, "played through|FATAL: ");
    }
  }
}

}  // namespace
