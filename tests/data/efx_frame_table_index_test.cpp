// Every effect family's frame tables last the frames their family states
// and end on a marker.
#include "data/efx_frame_table_index.h"

#include <gtest/gtest.h>

#include <string>

#include "battleanim/efx_framework.h"

namespace efx_frame_table_index_test {

TEST(EfxFrameTableIndexTest, EveryTableSumsToItsStatedFrames) {
  int families = 0;
  const EfxFrameTableFamily* family = EfxFrameTableFamilies(&families);
  // Without a family the loops would check nothing and the test would pass.
  ASSERT_GE(families, 1);
  for (int f = 0; f < families; ++f) {
    for (int t = 0; t < family[f].count; ++t) {
      const EfxFrameTableCheck& check = family[f].tables[t];
      SCOPED_TRACE(std::string(family[f].family) + " " + check.name);
      // Fatal, because an empty table would make the next line read entry -1.
      ASSERT_GE(check.entries, 1);
      // Marker values start at kEfxFrameStopA, so the comparison accepts whichever marker ends the
      // table.
      EXPECT_GE(check.table[check.entries - 1].value, kEfxFrameStopA) << "the last entry is a marker";
      EXPECT_EQ(EfxFrameTableLength(check.table, check.entries), check.frames);
      if (check.table[0].value == EFX_FRAME_HOLD) ADD_FAILURE() << "a hold marker may not come first";
    }
  }
}

}  // namespace efx_frame_table_index_test
