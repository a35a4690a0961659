/*
 * Checks the two functions that turn a pair of tiles into a step direction, each with its own
 * table of StepCase rows. DirectionToTile leads from b to a and falls back to kStepLeft when the
 * tiles share neither row nor column. DirectionTowards leads from a to b and gives a usable step
 * for tiles off a line as well.
 */
#include <gtest/gtest.h>

#include "mapplay/map_directions.h"

namespace {

struct StepCase {
  const char* name;
  int ax, ay, bx, by;
  int step;
};

TEST(UnitActionDirectionsTest, DirectionToTileLeadsFromTheSecondTileToTheFirstAlongALine) {
  const StepCase cases[] = {
      {"second below in the column", 5, 5, 5, 7, kStepUp},
      {"second above in the column", 5, 5, 5, 2, kStepDown},
      {"second left in the row", 5, 5, 3, 5, kStepRight},
      {"second right in the row", 5, 5, 8, 5, kStepLeft},
      {"the same tile", 4, 4, 4, 4, kStepLeft},
      {"not in line, below and left", 5, 5, 4, 6, kStepLeft},
      {"not in line, above and right", 5, 5, 6, 1, kStepLeft},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DirectionToTile(c.ax, c.ay, c.bx, c.by), c.step);
  }
}

TEST(UnitActionDirectionsTest, DirectionTowardsTurnsVerticalOnlyWhenTheRowsDifferMoreThanTwiceTheColumns) {
  // One column across makes the limit 2 rows: three rows exceed it and turn the step vertical,
  // while two rows just equal it and the step goes across.
  const StepCase cases[] = {
      {"straight down", 3, 3, 3, 4, kStepDown},
      {"straight up", 3, 3, 3, 0, kStepUp},
      {"straight right", 3, 3, 9, 3, kStepRight},
      {"straight left", 3, 3, 0, 3, kStepLeft},
      {"one across, three down", 3, 3, 4, 6, kStepDown},
      {"one across, two down: the tie goes across", 3, 3, 4, 5, kStepRight},
      {"one back, two up: across", 3, 3, 2, 1, kStepLeft},
      {"one back, three up", 3, 3, 2, 0, kStepUp},
      {"the same tile", 3, 3, 3, 3, kStepLeft},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DirectionTowards(c.ax, c.ay, c.bx, c.by), c.step);
  }
}

}  // namespace
