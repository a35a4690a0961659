#include "screens/kit/rom_address_table.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/harness/console_fixture.h"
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
  EXPECT_EQ(told.find("entry 2"), std::string::npos) << told;

  StderrCapture others;
  EXPECT_EQ(RomAddressTableData(kOtherTable, 0, 4, "other"), nullptr);
  EXPECT_EQ(RomAddressTableData(0x0A000000, 0, 4, "past the ROM"), nullptr);
  EXPECT_NE(others.Take(), "");
}

}  // namespace
