/*
 * Installs and removes interrupt handlers and checks that the handler table, the shadow of the
 * display status and the interrupt-enable register change together. The handlers append a letter
 * to one shared string, which records who ran and in what order. Each test starts from a reset
 * table and an empty string.
 */
#include "engine/core/interrupts.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/display/shadows.h"
#include "port/core/io_registers.h"
#include "tests/harness/console_fixture.h"

namespace {

std::string gCalls;
void HookA() { gCalls += 'a'; }
void HookB() { gCalls += 'b'; }
void Handler() { gCalls += 'h'; }

class InterruptsTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    ResetInterruptHandlers();
    gCalls.clear();
  }
  uint16_t ShadowStatus() const { return gDisplayRegisterShadow.displayStatus; }
  uint16_t Enabled() const { return Reg16(kRegInterruptEnable); }
};

TEST_F(InterruptsTest, ResettingTheHandlersPutsTheTableInTheConsolesCell) {
  kInterruptTableCell.Set(nullptr);  // as every start leaves it
  ResetInterruptHandlers();
  EXPECT_EQ(kInterruptTableCell.Get(), &gInterruptHandlerTable);
  for (const InterruptHandler slot : gInterruptHandlerTable.slots) EXPECT_EQ(slot, NoInterruptHandler);
}

TEST_F(InterruptsTest, HorizontalBlankSlotFollowsTheHooks) {
  SetHBlankHookA(HookA);
  SetHBlankHookB(HookB);
  // The slot is called directly, without raising an interrupt; with both hooks set it runs A
  // before B.
  gInterruptHandlerTable.slots[kInterruptSlotHBlank]();
  EXPECT_EQ(gCalls, "ab");
  EXPECT_TRUE(ShadowStatus() & kStatusHBlankEnable);
  EXPECT_TRUE(Enabled() & kIrqHBlank);

  SetHBlankHookA(nullptr);
  // With one hook left, the slot holds that hook itself.
  EXPECT_EQ(gInterruptHandlerTable.slots[kInterruptSlotHBlank], HookB);
  // Hook A's cell is on a 4-byte boundary only; it reads back through the accessor.
  EXPECT_EQ(kHBlankHookA.Get(), nullptr);
  SetHBlankHookA(HookA);
  ClearHBlankHook();
  EXPECT_EQ(kHBlankHookA.Get(), nullptr);
  EXPECT_EQ(kHBlankHookB.Get(), HookB);

  SetHBlankHookB(nullptr);
  EXPECT_FALSE(ShadowStatus() & kStatusHBlankEnable);
  EXPECT_FALSE(Enabled() & kIrqHBlank);
}

TEST_F(InterruptsTest, RemovingHandlersClearsTheirEnablesButNotTheVerticalBlankSlot) {
  InstallVBlankHandler(Handler);
  SetVCountCompare(100);
  InstallVCountHandler(Handler);
  // The line number sits in the high byte, so 100 becomes 0x6400 above the enable bits.
  EXPECT_EQ(ShadowStatus(), 100 << 8 | kStatusVBlankEnable | kStatusLineMatchEnable);
  EXPECT_EQ(Enabled(), kIrqVBlank | kIrqLineMatch);

  InstallVBlankHandler(nullptr);
  InstallVCountHandler(nullptr);
  EXPECT_EQ(ShadowStatus(), 0);  // the line-match number goes with its handler
  EXPECT_EQ(Enabled(), 0);
  // The old handler stays callable in its slot; removal is seen in the cleared enables.
  EXPECT_EQ(gInterruptHandlerTable.slots[kInterruptSlotVBlank], Handler);
}

TEST_F(InterruptsTest, LineMatchNowWritesTheRegisterAndKeepsItsLowByte) {
  Reg16(kRegDisplayStatus) = 0x0039;
  SetVCountCompareNow(0x9A);
  // 0x9A replaces the high byte 0x00 and 0x39 stays; the shadow remains 0, so this write bypasses
  // it.
  EXPECT_EQ(Reg16(kRegDisplayStatus), 0x9A39);
  EXPECT_EQ(ShadowStatus(), 0);
}

TEST_F(InterruptsTest, SleepModeArmsTheKeypadAndRestoresTheEnables) {
  Reg16(kRegInterruptEnable) = kIrqVBlank | kIrqSerial | kIrqCartridge;
  EnterSleepMode(kKeyL | kKeyR);
  // L and R make up 0x300; the top two bits add 0xC000.
  EXPECT_EQ(Reg16(kRegKeyControl), 0xC300);
  EXPECT_EQ(Reg16(kRegInterruptEnable), kIrqVBlank | kIrqSerial | kIrqCartridge);
  EXPECT_TRUE(Reg16(kRegDisplayControl) & kDisplayForcedBlank);
}

}  // namespace
