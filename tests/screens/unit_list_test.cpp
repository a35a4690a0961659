#include "screens/unit_list.h"

#include <gtest/gtest.h>

#include "engine/text/font.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/rom_builder.h"

namespace {

class UnitListTest : public ConsoleTest {};

TEST_F(UnitListTest, ColumnPositionsTakeTheLanguagesAdjustment) {
  // Pages of 45 bytes: nine columns for each of the five languages.
  RomBuilder rom;
  rom.Put8(0x0841132C + 45 * 2 + 9 * 3 + 4, 0xF6);
  rom.Install();
  struct Case {
    const char* name;
    int language, page, column, x;
  };
  const Case cases[] = {
      {"adjusted by -10", 3, 2, 4, -10},
      {"another language", 0, 2, 4, 0},
      {"another column", 3, 2, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetLanguage(c.language);
    EXPECT_EQ(GetLanguageTableByte(c.page, c.column), c.x);
  }
}

}  // namespace
