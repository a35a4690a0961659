// The class reel's tables: the list and its tier starts, the demo scripts'
// shape, and the ROM's large-letter table found at start-up.
#include "data/class_reel_data.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "data/rom_table_finder.h"
#include "flow/class_reel.h"
#include "port/core/memory_map.h"
#include "tests/harness/class_reel_rom.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/rom_builder.h"
#include "tests/harness/rom_table_log.h"

namespace {

// The list holds pointers into ClassReelEntries in the same order, followed by a null, so it has
// one more element than kClassReelEntryCount.
TEST(ClassReelDataTest, TheListHoldsEveryEntryOnceAndEndsWithNull) {
  std::set<const ClassReelEntry*> seen;
  for (int n = 0; n < kClassReelEntryCount; ++n) {
    EXPECT_EQ(ClassReelList[n], &ClassReelEntries[n]);
    seen.insert(ClassReelList[n]);
  }
  EXPECT_EQ(seen.size(), static_cast<size_t>(kClassReelEntryCount));
  EXPECT_EQ(ClassReelList[kClassReelEntryCount], nullptr);
}

TEST(ClassReelDataTest, TiersStartFurtherBackTheFurtherThePlayerCame) {
  // Starts fall from 53 at tier 0 to 0 at tier 9. Each step is 6 except from tier 4 to tier 5,
  // where 29 to 24 is 5. Adding a tier without a value here would leave a zero at the end of the
  // array.
  const int want[kClassReelTierCount] = {53, 47, 41, 35, 29, 24, 18, 12, 6, 0};
  for (int tier = 0; tier < kClassReelTierCount; ++tier)
    EXPECT_EQ(ClassReelTierStart[tier], want[tier]) << tier;
}

// Rows checked field by field: the first, the last, and some with a
// character palette, an effect or unequal platforms.
TEST(ClassReelDataTest, ChosenRows) {
  // The script is given by its letter in demo, so want.demoScript stays null and is never
  // compared. Of the other fields in want, only the eight named in the checks below count.
  struct Case {
    int row;
    ClassReelEntry want;
    char demo;
  };
  const Case cases[] = {
      {0, {0x6DA, 0xFF, 0x04, 0, 0x07, 0, 0, 0, 0, 0, 20, 20, nullptr}, 'C'},
      {3, {0x6FA, 0x4F, 0x31, 1, 0x7A, 5, 0, 0, 0, 0, 21, 21, nullptr}, 'L'},
      {27, {0x70A, 0xFF, 0x56, 1, 0xA6, 0, 0, 0, 0, 0, 14, 15, nullptr}, 'C'},
      {35, {0x701, 0x61, 0x4B, 0, 0x85, 3, 0, 0, 0, 0, 0, 17, nullptr}, 'I'},
      {50, {0x6E5, 0x00, 0x19, 0, 0x27, 0, 0, 0, 0, 0, 19, 19, nullptr}, 'A'},
      {63, {0x715, 0xFF, 0x63, 1, 0xBC, 0, 0, 0, 0, 0, 22, 22, nullptr}, 'C'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    const ClassReelEntry& got = ClassReelEntries[c.row];
    EXPECT_EQ(got.descriptionMsg, c.want.descriptionMsg);
    EXPECT_EQ(got.charPalette, c.want.charPalette);
    EXPECT_EQ(got.classId, c.want.classId);
    EXPECT_EQ(got.animPalette, c.want.animPalette);
    EXPECT_EQ(got.battleAnim, c.want.battleAnim);
    EXPECT_EQ(got.efxKind, c.want.efxKind);
    EXPECT_EQ(got.platformLeft, c.want.platformLeft);
    EXPECT_EQ(got.platformRight, c.want.platformRight);
    // Letters index the scripts from 'A', so 'C' is script 2. Pointers are compared: the entry
    // must use that very script, not an equal copy.
    EXPECT_EQ(got.demoScript, ClassReelDemoScripts[c.demo - 'A']);
  }
}

// Every script waits before it starts the animation, waits for it to finish
// its action before each release, and ends.
TEST(ClassReelDataTest, EveryDemoScriptStartsWaitsReleasesAndEnds) {
  for (int letter = 0; letter < kClassReelDemoScriptCount; ++letter) {
    SCOPED_TRACE(static_cast<char>('A' + letter));
    const ClassReelDemoCommand* script = ClassReelDemoScripts[letter];
    int n = 0;
    int starts = 0;
    // A script of wait, start, wait-done, wait, release, end passes like this: at n = 2 the
    // command before is not a wait, at n = 4 the two before are wait and wait-done, and the loop
    // stops at n = 5.
    for (; script[n].command != kClassDemoEnd && n < 32; ++n) {
      const uint8_t command = script[n].command;
      if (command == kClassDemoWaitDone) {
        // Stops the test before script[n - 1] could read ahead of the array.
        ASSERT_GT(n, 0);
        EXPECT_NE(script[n - 1].command, kClassDemoWait);
        // Counts wait-done commands, each standing for one started animation.
        ++starts;
      }
      if (command == kClassDemoRelease) {
        // A release looks two commands back, so it can't come before index 2.
        ASSERT_GT(n, 1);
        EXPECT_EQ(script[n - 1].command, kClassDemoWait);
        EXPECT_EQ(script[n - 2].command, kClassDemoWaitDone);
      }
    }
    // n reaches 32 only when no end command was met, so a smaller value shows that the script is
    // terminated.
    EXPECT_LT(n, 32);
    EXPECT_GE(starts, 1);
    EXPECT_EQ(script[0].command, kClassDemoWait);
  }
}

// ---- The large-letter table in the ROM ----

const RomTableRow& LetterRow() {
  for (int n = 0; n < kRomTableRowCount; ++n) {
    if (std::string(kRomTableRows[n].name) == "class name letters") return kRomTableRows[n];
  }
  ADD_FAILURE() << "no row for the class name letters";
  return kRomTableRows[0];
}

// Adds nothing to ConsoleTest; it gives these tests a suite name of their own.
class ClassNameLetterTableTest : public ConsoleTest {};

TEST_F(ClassNameLetterTableTest, ThePlacedTableIsFoundAndEveryCodeBuilt) {
  RomBuilder rom;
  // The table's entries are addresses of these glyphs, and an entry that doesn't lead to a
  // compression header rules the table out, so both must be in the ROM.
  class_reel_rom::PutLetterGlyphs(rom);
  class_reel_rom::PutLetterTable(rom);
  rom.Install();
  // This call only searches. The letters are filled by FindRomTables below, whose messages go to
  // stderr and are captured for the check on the log.
  const RomTableResult result = FindRomTable(LetterRow());
  EXPECT_EQ(result.matches, 1);
  EXPECT_EQ(result.address, class_reel_rom::kLetterTable);

  StderrCapture capture;
  FindRomTables();
  const std::string log = capture.Take();
  EXPECT_EQ(RomTableLoggedState(log, "class name letters"), RomTableLogged::kFound) << log;
  EXPECT_EQ(gClassNameLetterGlyphs[int{' '}], class_reel_rom::kSpaceGlyph);
  EXPECT_EQ(gClassNameLetterGlyphs[int{'A'}], class_reel_rom::kLetterAGlyph);
  // '#' gets the glyph of 'X' as a fallback. The checks on 'b' show the opposite case: a letter
  // with its own entry gets that entry and not the fallback.
  EXPECT_EQ(ClassNameLetterGlyph('#'), class_reel_rom::kLetterXGlyph);
  const uint32_t b = gClassNameLetterGlyphs[int{'b'}];
  EXPECT_EQ(ClassNameLetterGlyph('b'), b);
  EXPECT_NE(b, class_reel_rom::kLetterXGlyph);
}

TEST_F(ClassNameLetterTableTest, TwoCopiesOrNoneLeaveNoLettersWithOneLine) {
  struct Case {
    const char* name;
    int copies;
    RomTableLogged logged;
  };
  const Case cases[] = {
      {"none", 0, RomTableLogged::kMissing},
      {"two copies", 2, RomTableLogged::kAmbiguous},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RomBuilder rom;
    class_reel_rom::PutLetterGlyphs(rom);
    if (c.copies > 0) class_reel_rom::PutLetterTable(rom);
    // Entry 127 ends 512 bytes into the table, so 0x1000 further on the second copy is clear of
    // the first.
    if (c.copies > 1) class_reel_rom::PutLetterTable(rom, class_reel_rom::kLetterTable + 0x1000);
    rom.Install();
    // A planted value: finding 0 afterwards proves that a failed search clears old letters, not
    // merely that they were never set.
    gClassNameLetterGlyphs[int{'A'}] = 1;
    StderrCapture capture;
    FindRomTables();
    const std::string log = capture.Take();
    EXPECT_EQ(RomTableLoggedState(log, "class name letters"), c.logged) << log;
    // Counts newlines over the whole log, so FindRomTables may write one line in total, not one
    // for each table it fails to find.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_EQ(gClassNameLetterGlyphs[int{'A'}], 0u);
    EXPECT_EQ(ClassNameLetterGlyph('A'), 0u) << "no letters";
  }
}

TEST_F(ClassNameLetterTableTest, NearMissesAreNotTaken) {
  struct Case {
    const char* name;
    std::function<void(RomBuilder&)> spoil;
  };
  // Entries are 4 bytes each and indexed by character code, so 'A' (65) is at offset 260 and 'q'
  // (113) at 452.
  constexpr uint32_t kTable = class_reel_rom::kLetterTable;
  // The first three cases swap in the address of another placed glyph, so the pointer still leads
  // to a glyph and only the address expected for that letter is wrong. The others break the rules
  // that hold for every entry: inside the ROM and at a compression header.
  const Case cases[] = {
      {"the space elsewhere",
       [](RomBuilder& rom) { rom.Put32(kTable + 4 * ' ', class_reel_rom::kLetterAGlyph); }},
      {"'A' elsewhere", [](RomBuilder& rom) { rom.Put32(kTable + 4 * 'A', class_reel_rom::kLetterXGlyph); }},
      {"'X' elsewhere", [](RomBuilder& rom) { rom.Put32(kTable + 4 * 'X', class_reel_rom::kSpaceGlyph); }},
      {"an entry past the ROM", [](RomBuilder& rom) { rom.Put32(kTable + 4 * 'q', 0x09FFFFF0); }},
      {"an entry outside the ROM region", [](RomBuilder& rom) { rom.Put32(kTable + 4 * 127, 0x02000000); }},
      {"an entry not at a compression header",
       [](RomBuilder& rom) { rom.Put32(kTable + 4 * 'q', class_reel_rom::kLetterTable); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RomBuilder rom;
    class_reel_rom::PutLetterGlyphs(rom);
    class_reel_rom::PutLetterTable(rom);
    // Runs once the table is in place, since PutLetterTable would overwrite an earlier change, and
    // before the ROM is installed.
    c.spoil(rom);
    rom.Install();
    EXPECT_EQ(FindRomTable(LetterRow()).matches, 0);
  }
}

}  // namespace
