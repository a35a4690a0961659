// The battle animation catalogue, its palette sets and the characters'
// palettes by class, found in a synthetic ROM by their fingerprints.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "battleanim/battle_anim_data.h"
#include "data/rom_table_finder.h"
#include "port/core/memory_map.h"
#include "tests/harness/anim_set_writer.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/rom_builder.h"
#include "tests/harness/rom_table_log.h"

namespace battle_anim_finder_test {

// The three tables go to fixed places instead of wherever RomBuilder has room, so the tests can
// compare the address the finder reports with a constant. The character table's address is odd, so
// a search that stepped by words would miss it.
constexpr uint32_t kCatalogueAt = 0x08300000;
constexpr uint32_t kPaletteTableAt = 0x08380000;
constexpr uint32_t kCharacterTableAt = 0x08390001;  // byte tables need no alignment
// Added to all three places for a second copy: the catalogue's lands at 0x08320000, the palette
// table's at 0x083A0000 and the character table's at 0x083B0001, clear of the first copies.
constexpr uint32_t kCopyOffset = 0x20000;

// Searches the finder's own row list by name. An unknown name is recorded as a test failure, and
// row 0 is returned only so that the reference stays valid and the test can run on.
const RomTableRow& FinderRow(const std::string& name) {
  for (int n = 0; n < kRomTableRowCount; ++n) {
    if (kRomTableRows[n].name == name) return kRomTableRows[n];
  }
  ADD_FAILURE() << "no row " << name;
  return kRomTableRows[0];
}

const RomTableRow& CatalogueRow() { return FinderRow("battle animations"); }
const RomTableRow& PaletteSetRow() { return FinderRow("battle animation palettes"); }
const RomTableRow& CharacterRow() { return FinderRow("character palettes"); }

// A compression header naming `bytes` of LZ77 data, in free space.
uint32_t Lz77Header(RomBuilder& rom, uint32_t bytes) {
  // The length is stored low byte first after the 0x10 type byte, so 0x2A01 becomes 10 01 2A 00.
  // The last byte is fixed at 0, which limits `bytes` to 0xFFFF. No packed data follows, so a case
  // built on this can only be judged by the size it declares.
  return rom.Add(std::vector<uint8_t>{0x10, uint8_t(bytes), uint8_t(bytes >> 8), 0});
}

// The three tables as a test spoils them before they are written.
struct Tables {
  // The layout sizes travel with the rows because Put must write the label field and the row at
  // matching widths: 12 label bytes and five 4-byte addresses make the default row of 32.
  std::vector<AnimCatalogueRow> catalogue;
  int labelBytes = 12;
  int rowBytes = 32;
  std::vector<AnimPaletteRow> paletteSets;
  int paletteLabelBytes = 16;
  CharacterPaletteRows characters;
};

// Build prepares the data and default tables, a test alters `tables` or a copy of it, Put writes
// them into the builder, and only rom.Install() makes them visible to the finder. The looping
// tests call Build again for each case.
class BattleAnimFinderTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    Build();
  }

  // A fresh ROM holding the tables' data, the tables not yet written.
  void Build() {
    // Tables left in the region by an earlier case would be found as well and change the match
    // counts, so both the region and the builder start afresh.
    ClearRomRegion();
    rom = RomBuilder();
    // One small animation set, a single frame and its end, is shared by the catalogue rows that
    // need no address of their own. It must be placed before the catalogue is made, since the rows
    // hold its addresses.
    AnimSetWriter filler;
    filler.Script().FrameWithSheet(1, 0, 0, 0).End();
    filler.Palettes(AnimPaletteBanks(0x100));
    fillerAt = filler.Place(rom, 0);
    // These palettes differ from the filler's and have their own address, which lets a test tell a
    // row pointing here from one pointing at the filler.
    paletteSet = PlaceAnimPalettes(rom, AnimPaletteBanks(0x200));
    tables.catalogue = StandardAnimCatalogue(rom, fillerAt);
    tables.paletteSets = StandardAnimPaletteTable(paletteSet);
    tables.characters = StandardCharacterPaletteRows();
  }

  // Writes into the builder only; the caller still has to install the ROM. With kCopyOffset it can
  // be called a second time without overwriting the first tables.
  void Put(const Tables& t, uint32_t offset = 0) {
    PutAnimCatalogue(rom, kCatalogueAt + offset, t.catalogue, t.labelBytes, t.rowBytes);
    PutAnimPaletteTable(rom, kPaletteTableAt + offset, t.paletteSets, t.paletteLabelBytes);
    PutCharacterPaletteTable(rom, kCharacterTableAt + offset, t.characters);
  }

  RomBuilder rom;
  AnimSetAddresses fillerAt{};
  uint32_t paletteSet = 0;
  Tables tables;
};

TEST_F(BattleAnimFinderTest, EachTableIsFoundWhateverItsLabelFieldAndItsRecordsBuilt) {
  struct Case {
    int labelBytes;
    int rowBytes;
    int paletteLabelBytes;
  };
  // Five addresses take 20 bytes, so 12 + 20 = 32 and 16 + 20 = 36 are rows without a gap, while
  // 16 + 20 = 36 in a 40-byte row leaves one spare word. The finder has to work out the widths
  // from the data.
  const Case cases[] = {
      {12, 32, 12}, {16, 36, 16}, {16, 40, 20},  // a catalogue row with a word after its addresses
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "label field " << c.labelBytes << ", row " << c.rowBytes);
    Build();
    tables.labelBytes = c.labelBytes;
    tables.rowBytes = c.rowBytes;
    tables.paletteLabelBytes = c.paletteLabelBytes;
    // Gives the last checked row a palette address unlike the filler's, so the check on it below
    // fails if the records were built with the wrong row width or column order.
    tables.catalogue[200].at.palettes = paletteSet;
    Put(tables);
    rom.Install();

    EXPECT_EQ(FindRomTable(CatalogueRow()).address, kCatalogueAt);
    EXPECT_EQ(FindRomTable(PaletteSetRow()).address, kPaletteTableAt);
    EXPECT_EQ(FindRomTable(CharacterRow()).address, kCharacterTableAt);

    // The capture has to be in place before the search, because the log line is written while
    // FindRomTables runs. That call also builds the records checked below; the single searches
    // above only give addresses.
    StderrCapture capture;
    FindRomTables();
    const std::string log = capture.Take();
    EXPECT_EQ(RomTableLoggedState(log, "battle animations"), RomTableLogged::kFound) << log;
    EXPECT_EQ(RomTableLoggedState(log, "battle animation palettes"), RomTableLogged::kFound) << log;
    EXPECT_EQ(RomTableLoggedState(log, "character palettes"), RomTableLogged::kFound) << log;

    EXPECT_TRUE(AreBattleAnimTablesFound());
    EXPECT_STREQ(gBattleAnimEntries[0].label, "lorm_sp1");
    EXPECT_EQ(gBattleAnimEntries[0].script, ConsoleAddress<const uint8_t>(0x08C0AC08));
    EXPECT_EQ(gBattleAnimEntries[0].sectionOffsets, ConsoleAddress<const uint32_t>(0x08C0B030));
    EXPECT_EQ(gBattleAnimEntries[0].palettes, ConsoleAddress<const uint8_t>(0x08C09B10));
    const BattleAnimEntry& last = gBattleAnimEntries[200];
    EXPECT_EQ(std::string(last.label), tables.catalogue[200].label);
    EXPECT_EQ(last.sectionOffsets, ConsoleAddress<const uint32_t>(fillerAt.sections));
    EXPECT_EQ(last.script, ConsoleAddress<const uint8_t>(fillerAt.script));
    EXPECT_EQ(last.rightSprites, ConsoleAddress<const uint8_t>(fillerAt.rightSprites));
    EXPECT_EQ(last.leftSprites, ConsoleAddress<const uint8_t>(fillerAt.leftSprites));
    EXPECT_EQ(last.palettes, ConsoleAddress<const uint8_t>(paletteSet));
    EXPECT_EQ(gBattleAnimPaletteTable[108].palettes, ConsoleAddress<const uint8_t>(paletteSet));
    EXPECT_STREQ(gBattleAnimPaletteTable[108].label, "Person109");

    // The table stores the palette number plus one: character 2 has 60 beside class 7, which comes
    // back as 59. Zero is thus free to mean an empty slot, and characters outside 1 to 256 give
    // -1.
    EXPECT_EQ(FindCharacterPaletteIndex(2, 7), 59);
    EXPECT_EQ(FindCharacterPaletteIndex(3, 9), 2);
    EXPECT_EQ(FindCharacterPaletteIndex(3, 11), 36);
    EXPECT_EQ(FindCharacterPaletteIndex(3, 53), 41);
    EXPECT_EQ(FindCharacterPaletteIndex(3, 7), -1) << "another character's class";
    EXPECT_EQ(FindCharacterPaletteIndex(3, 0), -1) << "an empty slot is no class";
    EXPECT_EQ(FindCharacterPaletteIndex(0, 7), -1);
    EXPECT_EQ(FindCharacterPaletteIndex(257, 7), -1);
  }
}

TEST_F(BattleAnimFinderTest, TwoCopiesOrNoneLeaveEachTableMissing) {
  struct Case {
    const char* name;
    int copies;
    RomTableLogged logged;
  };
  const Case cases[] = {
      {"no tables", 0, RomTableLogged::kMissing},
      {"two copies", 2, RomTableLogged::kAmbiguous},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build();
    // Zero copies must be logged as missing and two as ambiguous, yet both must leave the game
    // without tables: a double match is refused, with neither copy preferred.
    if (c.copies > 0) Put(tables);
    if (c.copies > 1) Put(tables, kCopyOffset);
    rom.Install();
    // Stale records are planted before the search, as if left from an earlier ROM. Row 2 of the
    // class table belongs to character 3, so without clearing, the last check of the loop would
    // find class 9.
    gBattleAnimEntries[3].script = ConsoleAddress<const uint8_t>(0x08000000);
    gCharacterPaletteClasses[2][0] = 9;
    gCharacterPaletteIndexes[2][0] = 3;

    StderrCapture capture;
    FindRomTables();
    const std::string log = capture.Take();
    for (const char* name : {"battle animations", "battle animation palettes", "character palettes"}) {
      EXPECT_EQ(RomTableLoggedState(log, name), c.logged) << name << log;
    }
    // A single newline means that all the results are reported together in one line, however many
    // tables are absent.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_FALSE(AreBattleAnimTablesFound());
    EXPECT_EQ(gBattleAnimEntries[3].script, nullptr) << "the records are cleared";
    EXPECT_EQ(FindCharacterPaletteIndex(3, 9), -1) << "classes' own palettes";
  }
}

TEST_F(BattleAnimFinderTest, NearMissesAreNotTaken) {
  struct Case {
    const char* name;
    const char* row;
    std::function<void(RomBuilder&, Tables&)> spoil;
  };
  // Each entry breaks one rule of one table, and the limits are missed by the smallest step:
  // 0x2A01 and 161 are one byte over. Labels with bytes behind their null are built with an
  // explicit length, since a plain literal would stop at the null. The 12-character label leaves
  // no room for a terminator.
  const Case cases[] = {
      {"another first label", "battle animations",
       [](RomBuilder&, Tables& t) { t.catalogue[0].label = "lorm_sp2"; }},
      {"a first address off by a word", "battle animations",
       [](RomBuilder&, Tables& t) { t.catalogue[0].at.palettes += 4; }},
      {"a label without its underscore", "battle animations",
       [](RomBuilder&, Tables& t) { t.catalogue[1].label = "tstmsw1"; }},
      {"a label without its digit", "battle animations",
       [](RomBuilder&, Tables& t) { t.catalogue[150].label = "tstm_swx"; }},
      {"a label filling its field", "battle animations",
       [](RomBuilder&, Tables& t) { t.catalogue[7].label = "tstmmmmm_sw1"; }},
      {"bytes after a label's end", "battle animations",
       [](RomBuilder&, Tables& t) { t.catalogue[9].label = std::string("tstm_sw1\0x", 10); }},
      {"a script too large for its buffer", "battle animations",
       [](RomBuilder& rom, Tables& t) { t.catalogue[200].at.script = Lz77Header(rom, 0x2A01); }},
      {"sprite lists too large", "battle animations",
       [](RomBuilder& rom, Tables& t) { t.catalogue[100].at.leftSprites = Lz77Header(rom, 0x5801); }},
      {"palettes too large", "battle animations",
       [](RomBuilder& rom, Tables& t) { t.catalogue[2].at.palettes = Lz77Header(rom, 161); }},
      {"palettes of another kind", "battle animations",
       [](RomBuilder& rom, Tables& t) {
         // The declared size of 160 is acceptable; only the type byte differs from the LZ77 value
         // 0x10, so this row fails on its kind alone.
         t.catalogue[2].at.palettes = rom.Add(std::vector<uint8_t>{0x30, 160, 0, 0});
       }},
      {"a section table past the ROM", "battle animations",
       [](RomBuilder&, Tables& t) { t.catalogue[60].at.sections = 0x09FFFFF0; }},
      {"a palette set of 128 bytes", "battle animation palettes",
       [](RomBuilder& rom, Tables& t) { t.paletteSets[108].palettes = Lz77Header(rom, 128); }},
      {"a palette set's empty label", "battle animation palettes",
       [](RomBuilder&, Tables& t) { t.paletteSets[50].label = ""; }},
      {"bytes after a palette set's label", "battle animation palettes",
       [](RomBuilder&, Tables& t) { t.paletteSets[3].label = std::string("Person4\0x", 9); }},
      {"a palette set's label filling its field", "battle animation palettes",
       [](RomBuilder&, Tables& t) { t.paletteSets[0].label = "PersonPersonPers"; }},
      {"another example palette", "character palettes",
       [](RomBuilder&, Tables& t) { t.characters.Set(3, 1, 11, 38); }},
      {"an example class moved", "character palettes",
       [](RomBuilder&, Tables& t) {
         // Class 7 keeps its palette 60 and moves from slot 0 to slot 1. A lookup by class would
         // still give 59, so only a fingerprint that checks the slot rejects the table.
         t.characters.Set(2, 0, 0, 0);
         t.characters.Set(2, 1, 7, 60);
       }},
      {"70 rows used", "character palettes", [](RomBuilder&, Tables& t) { t.characters.Set(40, 3, 5, 5); }},
      {"68 rows used", "character palettes", [](RomBuilder&, Tables& t) { t.characters.Set(256, 0, 0, 0); }},
      {"palette 110", "character palettes",
       [](RomBuilder&, Tables& t) { t.characters.Set(200, 0, 12, 110); }},
      {"no palette beside a class", "character palettes",
       [](RomBuilder&, Tables& t) { t.characters.Set(200, 0, 12, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build();
    Tables spoilt = tables;
    // The spoiling has to come before Put and Install, as some cases add a header to the ROM and
    // store its address in a row. It works on a copy, with `rom` itself changed and rebuilt by the
    // next Build.
    c.spoil(rom, spoilt);
    Put(spoilt);
    rom.Install();
    for (const char* name : {"battle animations", "battle animation palettes", "character palettes"}) {
      SCOPED_TRACE(name);
      // The spoilt table must have no match while the other two keep exactly one, which shows that
      // the tables are judged independently and that the damage did not spill over.
      EXPECT_EQ(FindRomTable(FinderRow(name)).matches, std::string(name) == c.row ? 0 : 1);
    }
  }
}

}  // namespace battle_anim_finder_test
