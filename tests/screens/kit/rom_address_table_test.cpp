/*
 * Checks reading addresses and compressed tile blocks out of ROM when the data may be bad. Each
 * test builds an image, installs it and reads from it. A bad table entry gives 0 or a null pointer
 * and a message on the error stream, and a block that does not fit the map is refused without
 * touching what lies behind the map.
 */
#include "screens/kit/rom_address_table.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/harness/console_fixture.h"
#include "tests/harness/encoders.h"
#include "tests/harness/rom_builder.h"

namespace {

class RomAddressTableTest : public ConsoleTest {};

TEST_F(RomAddressTableTest, ABadEntryReadsEmptyAndIsToldOncePerTable) {
  constexpr uint32_t kTable = 0x08100000;
  constexpr uint32_t kOtherTable = 0x08100100;
  RomBuilder rom;
  const uint32_t picture = rom.Add(std::vector<uint8_t>(64, 0x11));
  rom.Put32(kTable + 0, picture);
  rom.Put32(kTable + 4, 0x02000000);       // work RAM, not ROM
  rom.Put32(kTable + 8, kOtherTable + 2);  // two bytes before the image ends
  // The last word of the image, which therefore ends at kOtherTable + 4. Entry 2 above has two
  // bytes left: a request for 2 succeeds and one for 4 fails.
  rom.Put32(kOtherTable, 0);
  rom.Install();

  StderrCapture quiet;
  EXPECT_EQ(ReadRomAddressTable(kTable, 0, 64, "test"), picture);
  EXPECT_EQ(RomAddressTableData(kTable, 0, 64, "test"), reinterpret_cast<const void*>(uintptr_t{picture}));
  EXPECT_EQ(quiet.Take(), "");

  StderrCapture errors;
  EXPECT_EQ(ReadRomAddressTable(kTable, 1, 4, "test"), 0u);
  EXPECT_EQ(ReadRomAddressTable(kTable, 2, 4, "test"), 0u);
  EXPECT_EQ(ReadRomAddressTable(kTable, 2, 2, "test"), kOtherTable + 2);
  EXPECT_EQ(ReadRomAddressTable(kTable, -1, 4, "test"), 0u);
  const std::string told = errors.Take();
  EXPECT_NE(told.find("entry 1 of the ROM table at 0x08100000"), std::string::npos) << told;
  // Entry 2 failed too, but its table had already been reported for entry 1, so it stays silent.
  EXPECT_EQ(told.find("entry 2"), std::string::npos) << told;

  StderrCapture others;
  // A different table gets its own message; its entry 0 holds address 0.
  EXPECT_EQ(RomAddressTableData(kOtherTable, 0, 4, "other"), nullptr);
  EXPECT_EQ(RomAddressTableData(0x0A000000, 0, 4, "past the ROM"), nullptr);
  EXPECT_NE(others.Take(), "");
}

}  // namespace

namespace {

TEST_F(RomAddressTableTest, ATileBlockFromTheRomIsCopiedOnlyWhenItFitsTheMap) {
  struct Case {
    const char* name;
    uint8_t widthLess1, heightLess1;
    bool copied;
  };
  const Case cases[] = {
      {"2 x 1", 1, 0, true},
      {"the whole map", 31, 31, true},
      {"wider than the map", 32, 0, false},
      {"taller than the map", 0, 200, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RomBuilder rom;
    const int entries = (c.widthLess1 + 1) * (c.heightLess1 + 1);
    // The block starts with its width and height, each less one, followed by two bytes for each
    // entry, low byte first.
    std::vector<uint8_t> block = {c.widthLess1, c.heightLess1};
    for (int n = 0; n < entries; ++n) block.insert(block.end(), {static_cast<uint8_t>(n), 0});
    const uint32_t at = rom.Add(EncodeLz77(block));
    const uint32_t blank = rom.Add(std::vector<uint8_t>(16, 0));
    rom.Install();
    std::vector<uint8_t> scratch(0x20000, 0);
    std::vector<uint16_t> map(32 * 32 + 8, 0xEEEE);  // 8 guard entries past the map
    EXPECT_EQ(CopyRomTileBlock(at, map.data(), 0x1000, scratch.data(), scratch.size()), c.copied);
    if (c.copied) {
      // The first entry stored, 0, lands at the start of the bottom row with the base 0x1000
      // added: for the whole map that is index 32 * 31 = 992.
      EXPECT_EQ(map[32 * c.heightLess1], 0x1000) << "rows stored last first";
    }
    // The guards have to survive the refused blocks as well as the copied ones.
    for (int n = 32 * 32; n < 32 * 32 + 8; ++n) EXPECT_EQ(map[n], 0xEEEE);
    EXPECT_FALSE(CopyRomTileBlock(blank, map.data(), 0, scratch.data(), scratch.size()))
        << "no compressed data";
  }
}

}  // namespace
