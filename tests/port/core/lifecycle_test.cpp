/*
 * Exercises the life of the emulated console's memory: mapping it at fixed addresses, snapshotting
 * the game's globals, restarting, installing ROMs, jumping back on a soft reset and reading the
 * warp setting. Cases that need a process without a mapping or a snapshot run as death tests and
 * report through their exit code. The RestartTest cases work on the mapped addresses directly:
 * they install a ROM or dirty the memory, run the operation, then read the bytes back.
 */
#include "port/core/lifecycle.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>

#include "port/core/data_areas.h"
#include "port/core/dma.h"
#include "port/core/fresh_state.h"
#include "port/core/hardware_state.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "port/core/rom_image.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/game_globals_fixture.h"
#include "tests/harness/rom_builder.h"

namespace {

// The range is half-open: a pointer equal to end, one past the last byte, counts as outside.
bool AreaContains(const DataArea& area, const void* p) {
  auto* at = static_cast<const uint8_t*>(p);
  return at >= area.begin && at < area.end;
}

TEST(MemoryMapDeathTest, TakenVramAddressFailsWithItsName) {
  // The threadsafe style re-executes the test binary for the child, so the child does not inherit
  // a console mapping made by an earlier test in this process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child occupies one page at the VRAM base first, so MapConsoleMemory must return false and
  // give exit code 1. The message is a regular expression matched against stderr, hence the
  // escaped parentheses.
  EXPECT_EXIT(
      {
        if (mmap(ConsoleAddress<void>(kVramBase), 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED,
                 -1, 0) == MAP_FAILED) {
          // Code 3 keeps a failed setup apart from the expected code 1; otherwise the test could
          // pass without the page having been taken.
          std::exit(3);
        }
        std::exit(MapConsoleMemory() ? 0 : 1);
      },
      ::testing::ExitedWithCode(1), "cannot map the QVK VRAM at 0x6000000 \\(File exists\\)");
}

TEST(MemoryMapTest, MapsEveryRegionAtItsAddressOnce) {
  EnsureConsoleReady();
  EXPECT_TRUE(MapConsoleMemory());  // idempotent
  for (const ConsoleRegion& region : kConsoleRegions) {
    if (region.address == kRomBase) continue;  // read-only once installed
    // Writing the last byte checks the far end of the region; a mapping a page or more too short
    // would fault here.
    uint8_t* last = ConsoleAddress(region.address + region.size - 1);
    *last = 0x5A;
    EXPECT_EQ(*last, 0x5A) << region.name;
  }
}

TEST(DataAreasTest, GameGlobalsLiveInTheirAreas) {
  EXPECT_TRUE(AreaContains(GameDataArea(), gFixtureInitialised));
  EXPECT_TRUE(AreaContains(GameBssArea(), gFixtureZero));
  EXPECT_TRUE(AreaContains(EwramDataArea(), gFixtureEwram));
  EXPECT_TRUE(AreaContains(HardwareStateArea(), &gHardwareState));
}

// The program prepares what it finds in the ROM, then takes the snapshot
// every start begins from: what it found, even in zero-initialised globals,
// is there again after a restart. Run in a fresh process, which has no
// snapshot yet.
TEST(DataAreasDeathTest, ARestartKeepsWhatWasPreparedBeforeTheSnapshot) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Three outcomes are told apart: 1 for a wrong starting state, 2 for wrong values after the
  // reset, 42 for success. Element 1 of gFixtureZero must return to 7 and element 2, written after
  // the snapshot, to 0. The EWRAM value 9 was also written before the snapshot, yet 0 is expected,
  // so that area is cleared and not restored.
  EXPECT_EXIT(
      {
        if (!MapConsoleMemory() || HasGameDataSnapshot()) std::exit(1);
        gFixtureZero[1] = 7;  // found in the ROM at start-up
        gFixtureInitialised[2] = 5;
        gFixtureEwram[3] = 9;
        TakeGameDataSnapshot();
        gFixtureZero[1] = 8;
        gFixtureZero[2] = 3;  // set by the game after the start
        gFixtureInitialised[2] = 6;
        ResetGameState();
        const bool kept = gFixtureZero[1] == 7 && gFixtureZero[2] == 0 && gFixtureInitialised[2] == 5;
        std::exit(kept && gFixtureEwram[3] == 0 ? 42 : 2);
      },
      testing::ExitedWithCode(42), "");
}

class RestartTest : public ConsoleTest {};

TEST_F(RestartTest, RestartRestoresGameDataAndClearsRamButKeepsSaveAndRom) {
  RomBuilder rom;
  rom.Put32(0x08000200, 0xCAFEF00D);
  rom.Install();
  uint8_t* save = ConsoleAddress(kSaveRamBase);
  save[0x1234] = 0x42;

  // Each value written here differs from the one checked after the reset, so a reset that skips an
  // area is noticed.
  gFixtureInitialised[2] = -1;
  gFixtureZero[1] = 7;
  gFixtureEwram[3] = 9;
  std::memset(ConsoleAddress(kIwramBase), 0xAB, kIwramUsedSize);
  std::memset(ConsoleAddress(kVramBase), 0xCD, kVramSize);
  Reg16(kRegKeyInput) = 0;
  StartDmaTransfer(1, save, save, 0x80001000 | 0x10000000);  // armed at vertical blank

  ResetGameState();

  EXPECT_EQ(gFixtureInitialised[2], 33);
  EXPECT_EQ(gFixtureZero[1], 0);
  EXPECT_EQ(gFixtureEwram[3], 0);
  const uint8_t* iwram = ConsoleAddress(kIwramBase);
  const uint8_t* vram = ConsoleAddress(kVramBase);
  // ASSERT stops at the first wrong byte; EXPECT would print a failure for each byte of the
  // region.
  for (uint32_t i = 0; i < kIwramUsedSize; ++i) ASSERT_EQ(iwram[i], 0) << i;
  for (uint32_t i = 0; i < kVramSize; ++i) ASSERT_EQ(vram[i], 0) << i;
  EXPECT_EQ(Reg16(kRegKeyInput), kAllKeys);
  EXPECT_EQ(DmaChannel(1).armed, 0);
  EXPECT_EQ(save[0x1234], 0x42);
  EXPECT_EQ(*ConsoleAddress<uint32_t>(0x08000200), 0xCAFEF00Du);
}

TEST_F(RestartTest, InstalledRomIsReadOnlyWithOpenBusBeyondTheDump) {
  RomBuilder rom;
  rom.Put8(0x08000200, 0x77);
  rom.Install();
  EXPECT_EQ(*ConsoleAddress<uint16_t>(0x08000204), 0x0102);  // halfword offset 0x204 / 2
  // The open bus shows the low 16 bits of the halfword number: offset 0x1FFFFFE / 2 is 0xFFFFFF,
  // which leaves 0xFFFF.
  EXPECT_EQ(*ConsoleAddress<uint16_t>(0x09FFFFFE), 0xFFFF);
  EXPECT_EQ(*ConsoleAddress(0x08000200), 0x77);
  // The volatile access keeps the compiler from dropping the store, whose fault is what ends the
  // child process.
  EXPECT_DEATH(*ConsoleAddress<volatile uint8_t>(0x08000010) = 1, "");
}

// Installs one after another, each of a ROM whose last byte is 0xA5 and
// whose other bytes are zeros: no byte of an earlier ROM may show through,
// and the open bus must be right on both sides of every page edge (the fill
// is mapped page by page from a 128 KB period).
TEST_F(RestartTest, EveryInstallShowsOnlyItsOwnBytesAndTheOpenBus) {
  // The first size fills the region but for one byte, so leftovers would show under the smaller
  // ROMs that follow. The others end just past a page edge, just before and just after 128 KB, and
  // inside the first page.
  for (const uint32_t size : {0x01FFFFFFu, 0x00FFF002u, 0x0001FFFEu, 0x00020002u, 0x00001001u, 0x00000204u}) {
    SCOPED_TRACE(size);
    RomBuilder rom;
    rom.Put8(kRomBase + size - 1, 0xA5);
    rom.Install();
    const uint8_t* bytes = ConsoleAddress(kRomBase);
    auto expected = [&](uint32_t offset) -> int {
      // Open bus is tested first, so with an odd Size() the unpaired last byte is expected to read
      // as open bus. Even offsets give the low byte of the halfword number and odd ones the high
      // byte: 0x204 gives 0x02 and 0x205 gives 0x01.
      if (offset >= (rom.Size() & ~1u)) return offset % 2 ? (offset / 2) >> 8 & 0xFF : (offset / 2) & 0xFF;
      if (offset == size - 1) return 0xA5;
      constexpr char kTitle[] = "KESTRUNEHRW";
      // The test does not write the title itself; it expects the builder to have put these 11
      // characters at 0xA0. The - 1 leaves out the string's terminator.
      return offset >= 0xA0 && offset < 0xA0 + sizeof kTitle - 1 ? kTitle[offset - 0xA0] : 0;
    };
    for (uint32_t page = 0; page < kRomRegionSize; page += 0x1000) {
      // The first two and last two bytes of a page cover both halves of the halfwords on either
      // side of each page edge.
      for (const uint32_t offset : {page, page + 1, page + 0xFFE, page + 0xFFF}) {
        ASSERT_EQ(bytes[offset], expected(offset)) << std::hex << "offset 0x" << offset;
      }
    }
    // Checks eight bytes on each side of the ROM's end, cut off at the region's end so that the
    // largest size does not read beyond the mapping.
    for (uint32_t offset = size > 8 ? size - 8 : 0; offset < size + 8 && offset < kRomRegionSize; ++offset) {
      ASSERT_EQ(bytes[offset], expected(offset)) << std::hex << "offset 0x" << offset;
    }
  }
  ClearRomRegion();
  // A cleared region reads as zeros, not as open bus; 0x1FFFE and 0x20000 lie on either side of
  // the 128 KB period.
  for (const uint32_t offset : {0x0u, 0x204u, 0x1FFFEu, 0x20000u, 0x01FFFFFFu}) {
    EXPECT_EQ(*ConsoleAddress(kRomBase + offset), 0) << std::hex << "offset 0x" << offset;
  }
}

TEST_F(RestartTest, SoftResetJumpReturnsToTheRecordedPoint) {
  // Must be volatile: a plain local changed between setjmp and longjmp has an indeterminate value
  // after the jump.
  volatile int passes = 0;
  // setjmp gives 0 on the direct call and a nonzero value when the jump arrives, so the body runs
  // once. It has to be called in this function, whose frame must still be live at the jump.
  if (setjmp(SoftResetPoint()) == 0) {
    MarkRestartPointsRecorded(true);
    passes = passes + 1;
    JumpToSoftReset();
  }
  // The recorded point dies with this stack frame, so it is withdrawn before the test returns.
  MarkRestartPointsRecorded(false);
  EXPECT_EQ(passes, 1);
}

struct WarpCase {
  const char* value;  // null: unset
  long expected;
};

class WarpTest : public ::testing::TestWithParam<WarpCase> {};

// Parsing stops at the first character that does not fit, so "7th" gives 7; text without a number
// gives 0, the same as an unset variable, and a leading minus is kept.
TEST_P(WarpTest, ParsesLeadingDecimalDigits) {
  if (GetParam().value) {
    setenv("KVD_WARP", GetParam().value, 1);
  } else {
    unsetenv("KVD_WARP");
  }
  EXPECT_EQ(WarpChapterFromEnv(), GetParam().expected);
  // The environment belongs to the whole process, so the variable is removed again for the tests
  // that follow.
  unsetenv("KVD_WARP");
}

INSTANTIATE_TEST_SUITE_P(Values, WarpTest,
                         ::testing::Values(WarpCase{nullptr, 0}, WarpCase{"abc", 0}, WarpCase{"12", 12},
                                           WarpCase{"7th", 7}, WarpCase{"-3", -3}));

}  // namespace
