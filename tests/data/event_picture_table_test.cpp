// The start-up search for the event pictures' table and the wide picture's
// record in the user's ROM.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "data/rom_table_finder.h"
#include "events/commands/scene_commands.h"
#include "port/core/memory_map.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/encoders.h"
#include "tests/harness/event_picture_rom.h"
#include "tests/harness/rom_builder.h"
#include "tests/harness/rom_table_log.h"

namespace {

using event_picture_rom::Records;
using event_picture_rom::Wide;

// The two fixed places are 0x10000 bytes apart, which leaves room for the second copies that one
// test puts 0x1000 bytes after the first ones.
constexpr uint32_t kEventPictureTableTableAddress = 0x08300000;
constexpr uint32_t kWideAddress = 0x08310000;

// An unknown name records a failure and yields row 0, so the returned reference stays valid
// although the checks that follow then look at another row.
const RomTableRow& Row(const std::string& name) {
  for (int n = 0; n < kRomTableRowCount; ++n) {
    if (kRomTableRows[n].name == name) return kRomTableRows[n];
  }
  ADD_FAILURE() << "no row " << name;
  return kRomTableRows[0];
}

const RomTableRow& TableRow() { return Row("event pictures"); }
const RomTableRow& WideRow() { return Row("wide event picture"); }

class EventPictureTableTest : public ConsoleTest {};

TEST_F(EventPictureTableTest, BothAreFoundAndTheirNativeRecordsBuilt) {
  RomBuilder rom;
  // The helpers return the ROM addresses they wrote, and these serve below as the expected values
  // of the native records.
  const Records records = event_picture_rom::PutFullTable(rom, kEventPictureTableTableAddress);
  const Wide wide = event_picture_rom::PutFullWide(rom, kWideAddress);
  rom.Install();

  StderrCapture capture;
  // The count is of tables found: these two rows, while the rows with no table in this ROM add
  // nothing.
  EXPECT_EQ(FindRomTables(), 2);
  const std::string log = capture.Take();
  EXPECT_EQ(RomTableLoggedState(log, "event pictures"), RomTableLogged::kFound) << log;
  EXPECT_EQ(RomTableLoggedState(log, "wide event picture"), RomTableLogged::kFound) << log;
  // Found and missing rows share one line, however many there are.
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;

  EXPECT_EQ(gEventBackgroundTableFound, 1);
  for (int id = 0; id < kEventBackgroundCount; ++id) {
    SCOPED_TRACE(testing::Message() << "id " << id);
    const event_picture_rom::Record& want = records[static_cast<size_t>(id)];
    // The records hold 32-bit ROM addresses and the native ones hold pointers, so the expected
    // address goes through ConsoleAddress first.
    EXPECT_EQ(gEventBackgroundTable[id].graphics, ConsoleAddress<const void>(want.graphics));
    EXPECT_EQ(gEventBackgroundTable[id].tilemap, ConsoleAddress<const uint8_t>(want.tilemap));
    EXPECT_EQ(gEventBackgroundTable[id].palette, ConsoleAddress<const uint16_t>(want.palette));
  }
  EXPECT_EQ(gEventWideBackgroundFound, 1);
  for (int k = 0; k < kEventWideBackgroundBlocks; ++k)
    EXPECT_EQ(gEventWideBackground.graphics[k],
              ConsoleAddress<const void>(wide.graphics[static_cast<size_t>(k)]));
  EXPECT_EQ(gEventWideBackground.tilemap, ConsoleAddress<const uint8_t>(wide.tilemap));
  EXPECT_EQ(gEventWideBackground.palette, ConsoleAddress<const uint16_t>(wide.palette));
}

TEST_F(EventPictureTableTest, TwoCopiesOrNoneLeaveNoPictureWithOneLine) {
  struct Case {
    const char* name;
    int copies;
    int matches;
    RomTableLogged logged;
  };
  // A table is used when it matches exactly once, so two copies end like none: nothing is built,
  // and the log tells the two apart.
  const Case cases[] = {
      {"none", 0, 0, RomTableLogged::kMissing},
      {"two copies", 2, 2, RomTableLogged::kAmbiguous},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RomBuilder rom;
    for (int copy = 0; copy < c.copies; ++copy) {
      event_picture_rom::PutFullTable(rom,
                                      kEventPictureTableTableAddress + 0x1000u * static_cast<uint32_t>(copy));
      event_picture_rom::PutFullWide(rom, kWideAddress + 0x1000u * static_cast<uint32_t>(copy));
    }
    rom.Install();
    // The flags and pointers are dirtied so that clearing them can be seen. Any non-null address
    // serves, and the flag variables are at hand.
    gEventBackgroundTableFound = 1;
    gEventBackgroundTable[5].graphics = &gEventBackgroundTableFound;
    gEventWideBackgroundFound = 1;
    gEventWideBackground.tilemap = reinterpret_cast<const uint8_t*>(&gEventWideBackgroundFound);

    // The search for one row reports the raw number of matches; the full run below counts both 0
    // and 2 as no table found.
    EXPECT_EQ(FindRomTable(TableRow()).matches, c.matches);
    EXPECT_EQ(FindRomTable(WideRow()).matches, c.matches);
    StderrCapture capture;
    EXPECT_EQ(FindRomTables(), 0);
    const std::string log = capture.Take();
    EXPECT_EQ(RomTableLoggedState(log, "event pictures"), c.logged) << log;
    EXPECT_EQ(RomTableLoggedState(log, "wide event picture"), c.logged) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_EQ(gEventBackgroundTableFound, 0);
    EXPECT_EQ(gEventBackgroundTable[5].graphics, nullptr) << "the native records are cleared";
    EXPECT_EQ(gEventWideBackgroundFound, 0);
    EXPECT_EQ(gEventWideBackground.tilemap, nullptr);
  }
}

// Graphics whose header names an unknown kind, the size given.
uint32_t AddHeader(RomBuilder& rom, uint32_t header) {
  // The word is stored low byte first: 0x40 | 64 << 8 is 0x4040 and becomes the bytes 40 40 00 00.
  // The last four bytes are zero.
  const uint8_t bytes[8] = {static_cast<uint8_t>(header), static_cast<uint8_t>(header >> 8),
                            static_cast<uint8_t>(header >> 16), static_cast<uint8_t>(header >> 24)};
  return rom.Add(bytes);
}

TEST_F(EventPictureTableTest, TableNearMissesAreNotTaken) {
  struct Case {
    const char* name;
    // Edits the local records, not the ROM's table; new data goes into the ROM through the
    // builder.
    std::function<void(RomBuilder&, Records&)> spoil;
  };
  // A case breaks one field of one record and leaves the others valid, so a match would mean that
  // this field is not checked. The sizes lie just past their limits: 0x8020 is 32 bytes over the
  // 0x8000 of tiles, and 33 is one over the 32 entries a map buffer has on a side. 0x09FFFFF0 is
  // in the ROM's address region but past the end of the image.
  const Case cases[] = {
      {"graphics of an unknown kind",
       [](RomBuilder& rom, Records& r) { r[7].graphics = AddHeader(rom, 0x40 | 64 << 8); }},
      {"graphics without a size", [](RomBuilder& rom, Records& r) { r[7].graphics = AddHeader(rom, 0x10); }},
      {"graphics larger than a background's tiles",
       [](RomBuilder& rom, Records& r) { r[7].graphics = event_picture_rom::AddGraphics(rom, 7, 0x8020); }},
      {"graphics off a word boundary", [](RomBuilder&, Records& r) { r[7].graphics += 2; }},
      {"graphics outside the ROM region", [](RomBuilder&, Records& r) { r[7].graphics = 0x02000000; }},
      {"graphics past the ROM", [](RomBuilder&, Records& r) { r[7].graphics = 0x09FFFFF0; }},
      {"a tilemap wider than a map buffer",
       [](RomBuilder& rom, Records& r) { r[20].tilemap = event_picture_rom::AddTilemap(rom, 20, 33, 1); }},
      {"a tilemap taller than a map buffer",
       [](RomBuilder& rom, Records& r) { r[20].tilemap = event_picture_rom::AddTilemap(rom, 20, 1, 33); }},
      {"a tilemap outside the ROM region", [](RomBuilder&, Records& r) { r[20].tilemap = 0x03000000; }},
      {"a tilemap off a halfword boundary", [](RomBuilder&, Records& r) { r[20].tilemap += 1; }},
      {"no palette", [](RomBuilder&, Records& r) { r[53].palette = 0; }},
      {"a palette past the ROM", [](RomBuilder&, Records& r) { r[53].palette = 0x09FFFFF0; }},
      {"a palette off a halfword boundary", [](RomBuilder&, Records& r) { r[53].palette += 1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RomBuilder rom;
    Records records = event_picture_rom::PutFullTable(rom, kEventPictureTableTableAddress);
    c.spoil(rom, records);
    // The table was already written with good records; writing it again at the same address puts
    // the spoiled one in their place.
    event_picture_rom::PutTable(rom, kEventPictureTableTableAddress, records);
    rom.Install();
    EXPECT_EQ(FindRomTable(TableRow()).matches, 0);
  }
}

TEST_F(EventPictureTableTest, TilemapsUpToAFullMapBufferAreTaken) {
  RomBuilder rom;
  Records records = event_picture_rom::PutFullTable(rom, kEventPictureTableTableAddress);
  // The largest sizes allowed, 32 by 32 entries and 0x8000 bytes, must pass; the near misses are
  // the next step up.
  records[3].tilemap = event_picture_rom::AddTilemap(rom, 3, 32, 32);
  records[4].graphics = event_picture_rom::AddGraphics(rom, 4, 0x8000);
  event_picture_rom::PutTable(rom, kEventPictureTableTableAddress, records);
  rom.Install();
  const RomTableResult result = FindRomTable(TableRow());
  EXPECT_EQ(result.matches, 1);
  EXPECT_EQ(result.address, kEventPictureTableTableAddress);
}

TEST_F(EventPictureTableTest, WideNearMissesAreNotTaken) {
  struct Case {
    const char* name;
    std::function<void(RomBuilder&, Wide&)> spoil;
  };
  // A block may unpack to 0x800 bytes, so 0x820 is 32 bytes too many. The spoiled blocks are 0, 4
  // and 9, which shows that the check goes beyond the first one.
  const Case cases[] = {
      {"a block larger than its 2 KB",
       [](RomBuilder& rom, Wide& w) { w.graphics[9] = event_picture_rom::AddGraphics(rom, 9, 0x820); }},
      {"a block of an unknown kind",
       [](RomBuilder& rom, Wide& w) { w.graphics[0] = AddHeader(rom, 0x50 | 64 << 8); }},
      {"a block outside the ROM", [](RomBuilder&, Wide& w) { w.graphics[4] = 0x02000000; }},
      {"a tilemap taller than a map buffer",
       [](RomBuilder& rom, Wide& w) { w.tilemap = event_picture_rom::AddTilemap(rom, 1, 2, 40); }},
      {"no palette", [](RomBuilder&, Wide& w) { w.palette = 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RomBuilder rom;
    // As with the table, the record is written, spoiled in its local copy and written over.
    Wide wide = event_picture_rom::PutFullWide(rom, kWideAddress);
    c.spoil(rom, wide);
    event_picture_rom::PutWide(rom, kWideAddress, wide);
    rom.Install();
    EXPECT_EQ(FindRomTable(WideRow()).matches, 0);
  }
}

}  // namespace
