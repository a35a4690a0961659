// The second screen's canvas size for a window.
#include <gtest/gtest.h>

#include <climits>

#include "port/second_screen.h"

namespace {

TEST(SecondScreenCanvasTest, HeightFollowsTheWindowsShapeWithinLimits) {
  struct Case {
    const char* name;
    int windowWidth, windowHeight;
    int height;
  };
  // The height is 256 * windowHeight / windowWidth, held between 192 and 448, or 224 without a
  // positive width. A 300x400 window gives 341.33, so 341; 1024x600 gives 150, raised to 192.
  // INT_MAX * 256 would not fit in an int.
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

}  // namespace
