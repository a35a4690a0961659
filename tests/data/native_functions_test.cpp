/*
 * Checks the map from ROM code addresses to native routines: how a key is looked up, what a miss
 * logs, and how a thunk gives routines of different shapes one call form that takes a Proc and
 * returns a number.
 */
#include "data/native_functions.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "engine/core/proc.h"
#include "flow/opening.h"
#include "tests/harness/console_fixture.h"

namespace {

TEST(NativeFunctionsTest, AddressWithTheInstructionSetBitFindsItsEntry) {
  EXPECT_EQ(LookupNativeFunction(0x080C7549), NativeThunk<SetupOpeningScene>);
  EXPECT_EQ(LookupNativeFunction(0x080C7548), NativeThunk<SetupOpeningScene>);
}

TEST(NativeFunctionsTest, EveryEntryIsFoundByItsAddress) {
  for (int i = 0; i < kNativeFunctionCount; ++i) {
    const NativeFunctionEntry& entry = kNativeFunctionTable[i];
    EXPECT_EQ(LookupNativeFunction(entry.address | 1), entry.routine) << i;
  }
}

TEST(NativeFunctionsTest, MissLogsTheKeyAndReturnsNull) {
  for (const uint32_t address : {0x08000000u, 0x08000001u, 0x0801DAA2u, 0x080CFDFAu, 0xFFFFFFFEu}) {
    SCOPED_TRACE(testing::Message() << "address 0x" << std::hex << address);
    StderrCapture capture;
    EXPECT_EQ(LookupNativeFunction(address), nullptr);
    char expected[64];
    // The key is logged with bit 0 cleared, so 0x08000001 is reported as 08000000.
    std::snprintf(expected, sizeof expected, "no native function for QVK address %08x\n", address & ~1u);
    EXPECT_EQ(capture.Take(), expected);
  }
}

Proc* gSeenProc;
int Condition(Proc* proc) {
  gSeenProc = proc;
  // A value above one byte shows that the thunk passes the result on whole.
  return 0x101;
}
int gCalls;
void NoArgument() { ++gCalls; }

TEST(NativeFunctionsTest, ThunksPassTheContextAndTheResult) {
  Proc proc{};
  EXPECT_EQ(NativeThunk<Condition>(&proc), 0x101);
  EXPECT_EQ(gSeenProc, &proc);
  gCalls = 0;
  // A routine that returns nothing must still yield a defined result, 0.
  EXPECT_EQ(NativeThunk<NoArgument>(&proc), 0);
  EXPECT_EQ(gCalls, 1);
}

}  // namespace
