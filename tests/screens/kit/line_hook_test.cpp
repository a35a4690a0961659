/*
 * Checks that a per-line table of register values is written one line ahead, first by calling the
 * hook directly and then through the horizontal blank hooks, where the line comes from the line
 * counter.
 */
#include "screens/kit/line_hook.h"

#include <gtest/gtest.h>

#include "engine/core/interrupts.h"
#include "port/core/io_registers.h"
#include "tests/harness/console_fixture.h"

namespace {

class LineHookTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    // Only the first two registers are in use; the third is filled in to show that entries past
    // the count are not written.
    table.count = 2;
    table.registers[0] = kRegBgOffset + 4 * 2;      // BG2 x
    table.registers[1] = kRegBgOffset + 4 * 2 + 2;  // BG2 y
    table.registers[2] = kRegBlendAlpha;
    for (int line = 0; line < kLineHookLines; ++line) {
      table.values[0][line] = static_cast<uint16_t>(line);
      table.values[1][line] = static_cast<uint16_t>(1000 + line);
      table.values[2][line] = 0xBEEF;
    }
  }
  LineHookTable table{};
};

TEST_F(LineHookTest, WritesTheNextLinesValuesToTheRegistersInUseOnly) {
  struct Case {
    int line, next;
  };
  const Case cases[] = {{0, 1}, {159, 160}, {226, 227}, {227, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Reg16(kRegBlendAlpha) = 0;
    RunLineHook(&table, c.line);
    EXPECT_EQ(Reg16(kRegBgOffset + 8), c.next);
    EXPECT_EQ(Reg16(kRegBgOffset + 10), 1000 + c.next);
    EXPECT_EQ(Reg16(kRegBlendAlpha), 0);
  }
}

TEST_F(LineHookTest, InstalledAsTheFirstHorizontalBlankHookReadingTheLineCounter) {
  InstallLineHook(&table);
  Reg16(kRegLineCounter) = 41;
  RunHBlankHooks();
  EXPECT_EQ(Reg16(kRegBgOffset + 8), 42);
  InstallLineHook(nullptr);
  Reg16(kRegLineCounter) = 50;
  RunHBlankHooks();
  EXPECT_EQ(Reg16(kRegBgOffset + 8), 42);
}

}  // namespace
