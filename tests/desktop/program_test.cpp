/*
 * Checks in a child process that start-up ends with status 1 and an error line when the console's
 * VRAM address is already mapped.
 */
#include "desktop/program.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstdlib>

#include "port/core/memory_map.h"

namespace {

int StartWithVramTaken() {
  if (mmap(ConsoleAddress<void>(kVramBase), 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1,
           0) == MAP_FAILED) {
    // A status of its own, so a failed set-up can't pass for the expected 1.
    return 3;
  }
  char name[] = "kvd";
  char* argv[] = {name, nullptr};
  return ProgramMain(1, argv);
}

TEST(ProgramDeathTest, TakenConsoleAddressEndsStartUpWithStatusOne) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(StartWithVramTaken()), ::testing::ExitedWithCode(1),
              "cannot map the QVK VRAM at 0x6000000");
}

}  // namespace
