/*
 * Builds small ROM images and checks which of them the start-up finder takes as holding the map
 * sprites' and the moving units' tables. A test places a table, may change records and write the
 * table again, installs the image and then searches. FindRomTable reports the matches for one row,
 * while FindRomTables goes through the rows, fills or clears the native records, which are
 * globals, and logs one line. Because those globals outlive a test, the failure tests put stale
 * values in them first. The near misses and the changes that must not matter together outline what
 * a table has to look like.
 */
#include "data/rom_table_finder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "port/core/memory_map.h"
#include "rules/mapview/map_sprites.h"
#include "rules/mapview/move_unit.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/main_road_rom.h"
#include "tests/harness/map_sprite_rom.h"
#include "tests/harness/move_unit_rom.h"
#include "tests/harness/rom_builder.h"
#include "tests/harness/rom_table_log.h"

namespace {

using map_sprite_rom::Record;
using RomTableFinderRecords = std::array<Record, map_sprite_rom::kRecordCount>;

constexpr uint32_t kRomTableFinderTableAddress = 0x08200000;

// Far enough from the map-sprite table that both fit in one image, even with a second copy 0x10000
// bytes on.
constexpr uint32_t kMoveTableAddress = 0x08400000;

// Searches by name; an unknown name records a failure and returns row 0, so the caller gets a
// valid reference to the wrong row.
const RomTableRow& RomTableFinderRow(const std::string& name) {
  for (int n = 0; n < kRomTableRowCount; ++n) {
    if (kRomTableRows[n].name == name) return kRomTableRows[n];
  }
  ADD_FAILURE() << "no row " << name;
  return kRomTableRows[0];
}

const RomTableRow& MapSpriteRow() { return RomTableFinderRow("map sprites"); }
const RomTableRow& MoveUnitRow() { return RomTableFinderRow("moving-unit sprites"); }

class RomTableFinderTest : public ConsoleTest {};

TEST_F(RomTableFinderTest, OneTableIsFoundAndItsNativeRecordsBuilt) {
  RomBuilder rom;
  const RomTableFinderRecords records = map_sprite_rom::PutFullTable(rom, kRomTableFinderTableAddress);
  move_unit_rom::PutFullTable(rom, kMoveTableAddress);
  rom.Install();

  const RomTableResult result = FindRomTable(MapSpriteRow());
  EXPECT_EQ(result.matches, 1);
  EXPECT_EQ(result.address, kRomTableFinderTableAddress);

  StderrCapture capture;
  EXPECT_EQ(FindRomTables(), 2) << "the map-sprite and moving-unit tables are placed, no faces";
  const std::string log = capture.Take();
  EXPECT_EQ(RomTableLoggedState(log, "map sprites"), RomTableLogged::kFound) << log;
  EXPECT_EQ(RomTableLoggedState(log, "moving-unit sprites"), RomTableLogged::kFound) << log;
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;

  EXPECT_EQ(gMapSpriteTableFound, 1);
  for (int id = 0; id < kMapSpriteTableCount; ++id) {
    SCOPED_TRACE(testing::Message() << "id " << id);
    const Record& want = records[static_cast<size_t>(id)];
    EXPECT_EQ(gMapSpriteTable[id].value, want.value);
    EXPECT_EQ(gMapSpriteTable[id].sizeKind, want.sizeKind);
    // A ROM address has the same number as its native pointer here, so a plain cast is enough.
    EXPECT_EQ(gMapSpriteTable[id].pictures, reinterpret_cast<const void*>(uintptr_t{want.address}));
  }
}

TEST_F(RomTableFinderTest, TwoCopiesOrNoneLeaveTheTableMissingWithOneLine) {
  struct Case {
    const char* name;
    int copies;
    int matches;
    RomTableLogged logged;
  };
  const Case cases[] = {
      {"no table", 0, 0, RomTableLogged::kMissing},
      {"two copies", 2, 2, RomTableLogged::kAmbiguous},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RomBuilder rom;
    if (c.copies > 0) map_sprite_rom::PutFullTable(rom, kRomTableFinderTableAddress);
    // The second copy is complete and valid by itself, so the search cannot prefer one and must
    // report both.
    if (c.copies > 1) map_sprite_rom::PutFullTable(rom, kRomTableFinderTableAddress + 0x10000);
    rom.Install();
    // Stale values make the later checks prove a clearing and not just an untouched global.
    gMapSpriteTableFound = 1;
    gMapSpriteTable[5].sizeKind = 7;

    EXPECT_EQ(FindRomTable(MapSpriteRow()).matches, c.matches);
    StderrCapture capture;
    EXPECT_EQ(FindRomTables(), 0) << "neither table";
    const std::string log = capture.Take();
    EXPECT_EQ(RomTableLoggedState(log, "map sprites"), c.logged) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_EQ(gMapSpriteTableFound, 0);
    EXPECT_EQ(gMapSpriteTable[5].sizeKind, 0) << "the native records are cleared";
    // The cache is emptied first so that a tile stored earlier cannot answer for the missing
    // table.
    ResetMapSpriteCache();
    EXPECT_EQ(GetMapSpriteTile(1), kMapSpriteTileNone);
  }
}

TEST_F(RomTableFinderTest, NearMissesAreNotTaken) {
  struct Case {
    const char* name;
    std::function<void(RomBuilder&, RomTableFinderRecords&)> spoil;
  };
  // Records 0, 1, 11, 93 and 102 have fixed size kinds, which tell the table from other data of
  // the same shape. Record 40 stands for an ordinary record, whose address and picture header are
  // checked. One record is broken at a time.
  const Case cases[] = {
      {"id 0 is not 16x32", [](RomBuilder&, RomTableFinderRecords& r) { r[0].sizeKind = 0; }},
      {"id 1 is not 16x16", [](RomBuilder&, RomTableFinderRecords& r) { r[1].sizeKind = 2; }},
      {"id 11 is not 32x32", [](RomBuilder&, RomTableFinderRecords& r) { r[11].sizeKind = 1; }},
      {"id 93 is not 16x32", [](RomBuilder&, RomTableFinderRecords& r) { r[93].sizeKind = 0; }},
      {"id 102 is not 16x16", [](RomBuilder&, RomTableFinderRecords& r) { r[102].sizeKind = 3; }},
      {"address past the ROM", [](RomBuilder&, RomTableFinderRecords& r) { r[40].address = 0x09FFFFF0; }},
      {"address outside the ROM region",
       [](RomBuilder&, RomTableFinderRecords& r) { r[40].address = 0x02000000; }},
      {"pictures of the wrong size for their kind",
       [](RomBuilder& rom, RomTableFinderRecords& r) {
         // The header is valid and the record keeps its kind, so the mismatch between the two is
         // what must be noticed: these pictures are made for kind 1.
         r[11].address = map_sprite_rom::AddPictures(rom, 1, 11);
       }},
      {"not a compression header",
       [](RomBuilder& rom, RomTableFinderRecords& r) {
         // Declares 3 * 128 = 384 bytes, giving the word 0x00018040; the kind is in the high half
         // of the low byte.
         rom.Put32(r[40].address, (3u * 128 << 8) | 0x40);  // kind 4
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RomBuilder rom;
    RomTableFinderRecords records = map_sprite_rom::PutFullTable(rom, kRomTableFinderTableAddress);
    c.spoil(rom, records);
    // PutFullTable already wrote the good records, so the changed ones have to be written over
    // them before the install.
    map_sprite_rom::PutTable(rom, kRomTableFinderTableAddress, records);
    rom.Install();
    EXPECT_EQ(FindRomTable(MapSpriteRow()).matches, 0);
  }
}

TEST_F(RomTableFinderTest, RecordsTheFingerprintLeavesOpenDoNotSpoilIt) {
  struct Case {
    const char* name;
    std::function<void(RomBuilder&, RomTableFinderRecords&)> change;
  };
  // Record 40 may have no pictures, a kind the finder does not know or uncompressed pictures
  // without spoiling the match. With the unknown kind even 0x02000000 passes, an address refused
  // above for a record left at its own kind.
  const Case cases[] = {
      {"a record without pictures", [](RomBuilder&, RomTableFinderRecords& r) { r[40].address = 0; }},
      {"an unknown kind pointing anywhere",
       [](RomBuilder&, RomTableFinderRecords& r) {
         r[40].sizeKind = 9;
         r[40].address = 0x02000000;
       }},
      {"raw pictures",
       [](RomBuilder& rom, RomTableFinderRecords& r) {
         r[40].address = map_sprite_rom::AddPictures(rom, 0, 40, true);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RomBuilder rom;
    RomTableFinderRecords records = map_sprite_rom::PutFullTable(rom, kRomTableFinderTableAddress);
    c.change(rom, records);
    map_sprite_rom::PutTable(rom, kRomTableFinderTableAddress, records);
    rom.Install();
    const RomTableResult result = FindRomTable(MapSpriteRow());
    EXPECT_EQ(result.matches, 1);
    EXPECT_EQ(result.address, kRomTableFinderTableAddress);
  }
}

TEST_F(RomTableFinderTest, ATableEndingAtTheLastRomByteIsFound) {
  RomBuilder rom;
  // Nothing may be added to the image after this call, or the table would no longer be at its end.
  // A search that stops one record early would miss it.
  map_sprite_rom::PutFullTable(rom, kRomTableFinderTableAddress);
  rom.Install();
  // The image ends right after the table: the last record is the ROM's end.
  ASSERT_EQ(rom.Bytes().size(),
            kRomTableFinderTableAddress - 0x08000000u + 8u * map_sprite_rom::kRecordCount);
  EXPECT_EQ(FindRomTable(MapSpriteRow()).matches, 1);
}

// A compressed frame map's header declares the size of what it unpacks to:
// the map's two size bytes and its entries, padded to a whole word at most.
TEST_F(RomTableFinderTest, AFrameMapHeaderDeclaresItsMapsSizeUpToTheNextWord) {
  struct Case {
    const char* name;
    uint32_t size;
    bool taken;
  };
  // 2 x 3 entries: 2 + 2 * 6 = 14 bytes.
  const Case cases[] = {
      {"exact", 14, true},
      {"padded to the word", 16, true},
      {"short of the map", 12, false},
      {"past the padding", 18, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RomBuilder rom;
    // Kind 0x10 in the low byte and the size above it: 14 gives 0x00000E10.
    rom.Put32(kRomTableFinderTableAddress, 0x10 | c.size << 8);
    // In memory the bytes are 00 01 02 00. Flags 0 mean that the next bytes are literals, and the
    // sizes are stored one too low, so 1 and 2 stand for 2 by 3 entries.
    rom.Put32(kRomTableFinderTableAddress + 4, 0x00020100);  // flags 0, width byte 1, height byte 2
    rom.Install();
    EXPECT_EQ(IsFrameMapHeader(kRomTableFinderTableAddress), c.taken);
  }
}

// --- The moving units' walking graphics ------------------------------------

using MoveRecords = move_unit_rom::Records;

TEST_F(RomTableFinderTest, TheWalkingGraphicsTableIsFoundAndBuilt) {
  RomBuilder rom;
  const MoveRecords records = move_unit_rom::PutFullTable(rom, kMoveTableAddress);
  rom.Install();
  const RomTableResult result = FindRomTable(MoveUnitRow());
  EXPECT_EQ(result.matches, 1);
  EXPECT_EQ(result.address, kMoveTableAddress);

  StderrCapture capture;
  EXPECT_EQ(FindRomTables(), 1) << "only this table";
  const std::string log = capture.Take();
  EXPECT_EQ(RomTableLoggedState(log, "moving-unit sprites"), RomTableLogged::kFound) << log;
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
  EXPECT_EQ(gMoveUnitSpriteTableFound, 1);
  // Entry 0 is the one without graphics, so the comparison with the records starts at class 1.
  EXPECT_EQ(gMoveUnitSpriteTable[0].graphics, nullptr);
  for (int klass = 1; klass < kMoveUnitSpriteTableCount; ++klass) {
    SCOPED_TRACE(klass);
    const move_unit_rom::Record& want = records[static_cast<size_t>(klass)];
    EXPECT_EQ(gMoveUnitSpriteTable[klass].graphics, ConsoleAddress<const void>(want.graphics));
    EXPECT_EQ(gMoveUnitSpriteTable[klass].animation, ConsoleAddress<const void>(want.animation));
  }
}

// The main road's ROM, also the window tests': its other content must not
// read as a second copy of either table, or the units would not be drawn.
TEST_F(RomTableFinderTest, TheMainRoadsSpriteTablesAreEachFoundOnce) {
  RulesRom rom;
  main_road::PutMainRoadContent(rom);
  rom.Install();
  // The expected addresses matter as well as the counts: a single match elsewhere would mean that
  // other content was taken for the table.
  const std::pair<const RomTableRow*, uint32_t> tables[] = {
      {&MapSpriteRow(), main_road::kMapSpriteTable},
      {&MoveUnitRow(), main_road::kMoveUnitSpriteTable},
  };
  for (const auto& [row, address] : tables) {
    SCOPED_TRACE(row->name);
    const RomTableResult result = FindRomTable(*row);
    EXPECT_EQ(result.matches, 1);
    EXPECT_EQ(result.address, address);
  }
}

// The main road's ROM holds every table the start-up finder looks for, each
// once: none of its other lists of pointers (the class-name letters, the
// opening backdrop's rows, the effects' frame maps) reads as a second copy
// of one. The one line names none.
TEST_F(RomTableFinderTest, TheMainRoadHoldsEveryTableOnce) {
  RulesRom rom;
  main_road::PutMainRoadContent(rom);
  rom.Install();
  // Searching row by row first lets a failure name the table that is missing or doubled, which the
  // total below cannot.
  for (int n = 0; n < kRomTableRowCount; ++n) {
    const RomTableRow& row = kRomTableRows[n];
    SCOPED_TRACE(row.name);
    EXPECT_EQ(FindRomTable(row).matches, 1);
  }
  StderrCapture capture;
  EXPECT_EQ(FindRomTables(), kRomTableRowCount);
  const std::string log = capture.Take();
  // Both words are looked for because a row can fail in two ways, by too many matches or by none.
  EXPECT_EQ(log.find("ambiguous"), std::string::npos) << log;
  EXPECT_EQ(log.find("not found"), std::string::npos) << log;
}

TEST_F(RomTableFinderTest, NoWalkingGraphicsTableOrTwoLeaveNoneWithOneLine) {
  struct Case {
    const char* name;
    int copies;
    int matches;
    RomTableLogged logged;
  };
  const Case cases[] = {
      {"no table", 0, 0, RomTableLogged::kMissing},
      {"two copies", 2, 2, RomTableLogged::kAmbiguous},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RomBuilder rom;
    if (c.copies > 0) move_unit_rom::PutFullTable(rom, kMoveTableAddress);
    if (c.copies > 1) move_unit_rom::PutFullTable(rom, kMoveTableAddress + 0x10000);
    rom.Install();
    gMoveUnitSpriteTableFound = 1;
    // The flag's own address serves as a non-null pointer that the clearing has to remove.
    gMoveUnitSpriteTable[5].graphics = &gMoveUnitSpriteTableFound;

    EXPECT_EQ(FindRomTable(MoveUnitRow()).matches, c.matches);
    StderrCapture capture;
    FindRomTables();
    const std::string log = capture.Take();
    EXPECT_EQ(RomTableLoggedState(log, "moving-unit sprites"), c.logged) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_EQ(gMoveUnitSpriteTableFound, 0);
    EXPECT_EQ(gMoveUnitSpriteTable[5].graphics, nullptr) << "the native records are cleared";
  }
}

TEST_F(RomTableFinderTest, WalkingGraphicsNearMissesAreNotTaken) {
  struct Case {
    const char* name;
    std::function<void(RomBuilder&, MoveRecords&)> spoil;
  };
  // Entry 0 must be empty and class 1 filled, which anchors the start of the table. The remaining
  // cases break the ordinary record 40; 0x2204 is 4 bytes over the 0x2200 that a slot's buffer
  // holds.
  const Case cases[] = {
      {"entry 0 with graphics",
       [](RomBuilder& rom, MoveRecords& r) {
         // The borrowed animation and real graphics make entry 0 a good record, wrong only in its
         // place.
         r[0] = {move_unit_rom::AddGraphics(rom, 0), r[1].animation};
       }},
      {"class 1 without graphics",
       [](RomBuilder&, MoveRecords& r) {
         // With record 1 empty, a reading that starts one record later sees an empty entry 0 and
         // record 2 as its class 1, so it can match. This is why the address is compared below.
         r[1] = {0, 0};
       }},
      {"graphics past the ROM", [](RomBuilder&, MoveRecords& r) { r[40].graphics = 0x09FFFFF0; }},
      {"graphics outside the ROM region", [](RomBuilder&, MoveRecords& r) { r[40].graphics = 0x02000000; }},
      {"animation outside the ROM region", [](RomBuilder&, MoveRecords& r) { r[40].animation = 0x03000000; }},
      {"graphics without an animation", [](RomBuilder&, MoveRecords& r) { r[40].animation = 0; }},
      {"graphics larger than a slot's buffer",
       [](RomBuilder& rom, MoveRecords& r) { r[40].graphics = move_unit_rom::AddGraphics(rom, 40, 0x2204); }},
      {"not a compression header",
       [](RomBuilder& rom, MoveRecords& r) { rom.Put32(r[40].graphics, (0x400u << 8) | 0x40); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RomBuilder rom;
    MoveRecords records = move_unit_rom::PutFullTable(rom, kMoveTableAddress);
    c.spoil(rom, records);
    move_unit_rom::PutTable(rom, kMoveTableAddress, records);
    rom.Install();
    // A copy shifted by one record may fit instead; the spoilt table never does.
    const RomTableResult result = FindRomTable(MoveUnitRow());
    // A match is tolerated at another address; the spoiled table's own address must not be the
    // answer.
    EXPECT_TRUE(result.matches == 0 || result.address != kMoveTableAddress) << std::hex << result.address;
  }
}

TEST_F(RomTableFinderTest, WalkingGraphicsRecordsTheFingerprintLeavesOpenDoNotSpoilIt) {
  struct Case {
    const char* name;
    std::function<void(RomBuilder&, MoveRecords&)> change;
  };
  // Past class 1 a record may be empty, and an animation without graphics is accepted while the
  // reverse is refused above. 0x2200 fills the buffer exactly, so the limit is inclusive.
  const Case cases[] = {
      {"a class without graphics",
       [](RomBuilder&, MoveRecords& r) {
         r[127] = {0, 0};
       }},
      {"an animation without graphics", [](RomBuilder&, MoveRecords& r) { r[90].graphics = 0; }},
      {"graphics of exactly a slot's buffer",
       [](RomBuilder& rom, MoveRecords& r) { r[40].graphics = move_unit_rom::AddGraphics(rom, 40, 0x2200); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RomBuilder rom;
    MoveRecords records = move_unit_rom::PutFullTable(rom, kMoveTableAddress);
    c.change(rom, records);
    move_unit_rom::PutTable(rom, kMoveTableAddress, records);
    rom.Install();
    const RomTableResult result = FindRomTable(MoveUnitRow());
    EXPECT_EQ(result.matches, 1);
    EXPECT_EQ(result.address, kMoveTableAddress);
  }
}

}  // namespace
