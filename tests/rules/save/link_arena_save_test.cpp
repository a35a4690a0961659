/*
 * Checks how link arena teams, the ranking and two settings bytes are stored in one save block and
 * read back. The fixture builds a fresh block in test save memory, so a test starts with empty
 * team slots. Tests then use the write functions or change block bytes directly, and compare what
 * the readers return with raw bytes, decoded units or the block's entry. That entry carries a
 * checksum, so a direct change makes the block invalid until the entry is written again.
 */
#include "rules/save/link_arena_save.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/text/messages.h"
#include "rules/save/game_slots.h"
#include "rules/save/save_memory.h"
#include "tests/harness/rules_fixture.h"
#include "tests/harness/save/faulty_save_ram.h"

namespace {

// Message ids with their names, in ranking order and not sorted by id: row n of the default
// ranking must show the name of pair n. SetUp installs these texts before it builds the block.
const std::pair<int, const char*> kRankingNames[] = {
    {673, "Brannoc"}, {686, "Ysolde"}, {707, "Tamsin"}, {675, "Orrin"}, {702, "Kest"},
    {703, "Mirel"},   {677, "Dace"},   {678, "Hollin"}, {685, "Veyra"}, {708, "Pell"},
};
const uint32_t kDefaultScores[] = {3204, 2900, 2564, 2264, 1928, 1625, 1293, 989, 653, 349};

class LinkArenaSaveTest : public RulesTest {
 protected:
  // Sheets and texts must be put in before rom_.Install(), and the save memory must be installed
  // before the two Init calls write to it. Resetting the log last keeps those writes out of a
  // test's log.
  void SetUp() override {
    RulesTest::SetUp();
    for (int character = 1; character <= 5; ++character)
      rom_.PutCharacter(character, Character(character, 1));
    for (int klass = 1; klass <= 3; ++klass) rom_.PutClass(klass, Class(klass));
    for (const auto& [id, name] : kRankingNames) rom_.SetText(id, name);
    rom_.Install();
    FaultySaveRam::Install();
    InitSaveRamFirstTime();
    InitLinkArenaSave();
    FaultySaveRam::ResetLog();
  }

  // A team name in its 15-byte field.
  struct Name {
    // Zero-filled, and the copy stops one byte short of the field: a long text is cut to 14
    // characters and still ends in a zero.
    char bytes[kLinkArenaNameBytes] = {};
    explicit Name(const char* text) { std::strncpy(bytes, text, sizeof bytes - 1); }
  };

  static SaveBlockInfo Entry() {
    SaveBlockInfo info{};
    EXPECT_TRUE(ReadSaveBlockInfo(&info, kLinkArenaBlock));
    return info;
  }

  // Five units of characters 1..5 with distinct numbers.
  static void MakeTeam(MapUnit units[5]) {
    for (int i = 0; i < 5; ++i) {
      MapUnit& unit = units[i];
      // Gives unset fields and padding a known value, which the byte-wise compare in the round
      // trip test relies on.
      std::memset(&unit, 0, sizeof unit);
      unit.character = CharacterSheetOf(1 + i);
      unit.unitClass = ClassSheetOf(1 + i % 3);
      unit.level = static_cast<int8_t>(3 + i);
      unit.maxHp = static_cast<int8_t>(20 + i);
      // Differs from maxHp, so a reader that brought back the current HP would give 5 where the
      // round trip test expects 20 + i.
      unit.hp = 5;
      unit.power = static_cast<int8_t>(i);
      unit.luck = 30;
      unit.items[0] = static_cast<uint16_t>(0x1E00 | (10 + i));
      unit.weaponExp[2] = 181;
      unit.supports[1] = static_cast<uint8_t>(40 + i);
    }
  }
};

TEST_F(LinkArenaSaveTest, TheDefaultBlockHasNoTeamsAndTheDefaultRanking) {
  EXPECT_TRUE(IsSaveBlockValid(kLinkArenaBlock));
  char name[16] = "unchanged";
  EXPECT_FALSE(FindFirstLinkArenaTeam(name));
  uint8_t slot[kLinkArenaTeamBytes];
  for (int n = 0; n < kLinkArenaTeamSlots; ++n) {
    SCOPED_TRACE(n);
    EXPECT_FALSE(ReadLinkArenaTeamSlot(n, slot));
    EXPECT_FALSE(ReadLinkArenaTeamName(n, name));
    for (int i = 0; i < 14; ++i) EXPECT_EQ(slot[i], 0) << "name byte " << i;
    // As written: the default clears only 14 of the 16 name bytes.
    EXPECT_EQ(slot[14], 0xFF);
    EXPECT_EQ(slot[15], 0xFF);
    for (int i = 16; i < kLinkArenaTeamBytes; ++i) ASSERT_EQ(slot[i], 0) << "unit byte " << i;
  }
  uint8_t settings[2];
  ReadLinkArenaSettings(settings);
  EXPECT_EQ(settings[0] | settings[1] << 8, 7);
  uint8_t ranking[kLinkArenaRankingBytes];
  ReadLinkArenaRanking(ranking);
  for (int row = 0; row < 10; ++row) {
    SCOPED_TRACE(testing::Message() << "row " << row);
    uint32_t score;
    // A row takes 20 bytes: a 4-byte score, then a zero-terminated name. Row 2 has its score,
    // 2564, at byte 40 and its name at byte 44. memcpy needs no aligned address.
    std::memcpy(&score, ranking + 20 * row, 4);
    EXPECT_EQ(score, kDefaultScores[row]);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(ranking + 20 * row + 4)), kRankingNames[row].second);
  }
}

// The ranking reads back as written; only without save memory does the
// default table (the new block's) stand in.
TEST_F(LinkArenaSaveTest, TheRankingReadsBackAsWrittenAndDefaultsOnlyWithoutSaveMemory) {
  uint8_t defaults[kLinkArenaRankingBytes];
  ReadLinkArenaRanking(defaults);
  uint8_t written[kLinkArenaRankingBytes];
  // 7 and 256 share no factor, so 256 bytes in a row all differ (1, 8, 15, ...) and a shifted copy
  // would not match.
  for (int i = 0; i < kLinkArenaRankingBytes; ++i) written[i] = static_cast<uint8_t>(7 * i + 1);
  WriteLinkArenaRanking(written);
  struct Case {
    const char* name;
    bool absent;
    const uint8_t* expected;
  };
  const Case cases[] = {{"written", false, written}, {"no save memory", true, defaults}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SaveRamFaults faults;
    faults.absent = c.absent;
    // Installing again sets the faults but must keep the stored bytes, since the first case still
    // expects the ranking written above.
    FaultySaveRam::Install(faults);
    uint8_t ranking[kLinkArenaRankingBytes];
    std::memset(ranking, 0x6B, sizeof ranking);
    ReadLinkArenaRanking(ranking);
    EXPECT_EQ(std::memcmp(ranking, c.expected, sizeof ranking), 0);
  }
}

TEST_F(LinkArenaSaveTest, ATeamRoundTripsThroughThePackedForm) {
  MapUnit team[5];
  MakeTeam(team);
  const char name[15] = "Saltmarsh";
  WriteLinkArenaTeam(4, team, name);
  MapUnit back[5];
  // The compare below covers whole records, so fields that the team left at zero must come back as
  // zero and not as this filler.
  std::memset(back, 0x6B, sizeof back);
  char backName[15];
  ASSERT_TRUE(ReadLinkArenaTeam(4, back, backName));
  EXPECT_STREQ(backName, "Saltmarsh");
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(testing::Message() << "unit " << i);
    MapUnit expected = team[i];
    expected.hp = expected.maxHp;  // HP comes back full
    expected.id = back[i].id;      // the record keeps its own id
    EXPECT_EQ(std::memcmp(&expected, &back[i], sizeof expected), 0);
  }
  char found[16];
  ASSERT_TRUE(FindFirstLinkArenaTeam(found));
  EXPECT_STREQ(found, "Saltmarsh");
  ASSERT_TRUE(ReadLinkArenaTeamName(4, found));
  EXPECT_STREQ(found, "Saltmarsh");
  EXPECT_FALSE(ReadLinkArenaTeam(3, back, backName)) << "an empty slot";
  // back still held the units of slot 4, so a null here shows that reading an empty slot clears
  // old output.
  EXPECT_EQ(back[0].character, nullptr);
}

TEST_F(LinkArenaSaveTest, SwappingAndClearingSlots) {
  MapUnit team[5];
  MakeTeam(team);
  WriteLinkArenaTeam(2, team, Name("Second").bytes);
  team[0].level = 9;
  WriteLinkArenaTeam(7, team, Name("Seventh").bytes);
  uint8_t two[kLinkArenaTeamBytes], seven[kLinkArenaTeamBytes], after[kLinkArenaTeamBytes];
  ReadLinkArenaTeamSlot(2, two);
  ReadLinkArenaTeamSlot(7, seven);

  SwapLinkArenaTeams(2, 2);
  ReadLinkArenaTeamSlot(2, after);
  EXPECT_EQ(std::memcmp(after, two, sizeof after), 0) << "a slot swapped with itself";

  SwapLinkArenaTeams(2, 7);
  ReadLinkArenaTeamSlot(2, after);
  EXPECT_EQ(std::memcmp(after, seven, sizeof after), 0);
  ReadLinkArenaTeamSlot(7, after);
  EXPECT_EQ(std::memcmp(after, two, sizeof after), 0);

  ClearLinkArenaTeam(2);
  EXPECT_FALSE(ReadLinkArenaTeamSlot(2, after));
  char name[16];
  ASSERT_TRUE(FindFirstLinkArenaTeam(name));
  // After the swap slot 7 holds the team first written to slot 2. With slot 2 cleared, the search
  // runs on to slot 7 and returns "Second".
  EXPECT_STREQ(name, Name("Second").bytes);
}

TEST_F(LinkArenaSaveTest, EveryWriteRenewsTheBlockEntry) {
  MapUnit team[5];
  MakeTeam(team);
  // A swap moves whole halfwords, which the block checksum cannot see; its
  // entry is rewritten all the same.
  struct Case {
    const char* name;
    std::function<void()> write;
    bool checksumChanges;
  };
  // The cases run in this order on one block and build on each other: "swap" moves the team that
  // "another team" put in slot 0, and "clear" removes the one from "team".
  const Case cases[] = {
      {"team", [&] { WriteLinkArenaTeam(1, team, Name("Fen").bytes); }, true},
      {"another team", [&] { WriteLinkArenaTeam(0, team, Name("Moor").bytes); }, true},
      {"swap", [] { SwapLinkArenaTeams(0, 9); }, false},
      {"clear", [] { ClearLinkArenaTeam(1); }, true},
      {"ranking",
       [] {
         uint8_t ranking[kLinkArenaRankingBytes] = {};
         ranking[0] = 1;
         WriteLinkArenaRanking(ranking);
       },
       true},
      {"settings",
       [] {
         const uint8_t settings[2] = {3, 1};
         WriteLinkArenaSettings(settings);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint32_t before = Entry().checksum;
    FaultySaveRam::ResetLog();
    c.write();
    const std::vector<SaveRamWrite>& writes = FaultySaveRam::Faults().writes;
    // back() on an empty vector is undefined, so an empty log has to end the test here.
    ASSERT_FALSE(writes.empty());
    // Entries are 16 bytes long and start 100 bytes into the save memory. The entry follows the
    // data so that its checksum fits the finished block.
    EXPECT_EQ(writes.back().address, kSaveRamBase + 100 + 16 * kLinkArenaBlock) << "the entry comes last";
    const SaveBlockInfo after = Entry();
    EXPECT_EQ(after.marker, 0x200A);
    EXPECT_EQ(after.kind, 2);
    EXPECT_EQ(after.magic, 0x20112u);
    EXPECT_EQ(after.size, 2164);
    EXPECT_EQ(after.checksum != before, c.checksumChanges);
  }
  uint8_t settings[2];
  ReadLinkArenaSettings(settings);
  EXPECT_EQ(settings[0], 3);
  EXPECT_EQ(settings[1], 1);
}

// A unit with a character but class 0 cannot be drawn: its team reads as an empty slot through every reader,
// logged once, until the slot is written again.
TEST_F(LinkArenaSaveTest, AStoredUnitWithoutAClassMakesItsTeamAbsent) {
  struct Case {
    const char* what;
    const char* name;
  };
  const Case cases[] = {
      {"a named team", "Fallow"},
      {"a slot without a name", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InitLinkArenaSave();
    MapUnit team[5];
    MakeTeam(team);
    WriteLinkArenaTeam(6, team, Name(c.name).bytes);
    // The class field leads the packed unit; the block stays valid.
    uint8_t* classByte =
        ConsoleAddress<uint8_t>(GetSaveBlockAddress(kLinkArenaBlock) + 6 * kLinkArenaTeamBytes +
                                kLinkArenaTeamUnitsOffset + 3 * kSavedUnitBytes);
    *classByte &= 0x80;
    // The byte changed above belongs to unit 3 of slot 6; the mask zeroes its low seven bits and
    // keeps the top one. That change bypassed the save functions, so the entry is renewed here.
    // With a stale checksum the whole block would be invalid, and FindFirstLinkArenaTeam would
    // return false for that reason instead.
    SaveBlockInfo info{};
    info.magic = kLinkArenaBlockMagic;
    info.kind = kSaveKindLinkArena;
    WriteSaveBlockInfo(&info, kLinkArenaBlock);
    ASSERT_TRUE(IsSaveBlockValid(kLinkArenaBlock));

    StderrCapture log;
    MapUnit back[5];
    std::memset(back, 0x6B, sizeof back);
    char name[16] = "unchanged";
    EXPECT_FALSE(ReadLinkArenaTeam(6, back, name));
    EXPECT_EQ(name[0], 0);
    for (const MapUnit& unit : back) EXPECT_EQ(unit.character, nullptr);
    uint8_t slot[kLinkArenaTeamBytes];
    EXPECT_FALSE(ReadLinkArenaTeamSlot(6, slot));
    EXPECT_FALSE(ReadLinkArenaTeamName(6, name));
    EXPECT_FALSE(FindFirstLinkArenaTeam(name));
    const std::string text = log.Take();
    EXPECT_NE(text.find("has no class"), std::string::npos);
    // Equal first and last positions mean one occurrence after four reads. A missing text would
    // give npos twice and pass too, so the check above is needed as well.
    EXPECT_EQ(text.find("has no class"), text.rfind("has no class")) << "one line";

    WriteLinkArenaTeam(6, team, Name("Mended").bytes);
    EXPECT_TRUE(ReadLinkArenaTeam(6, back, name)) << "written again, the slot is read again";
  }
}

TEST_F(LinkArenaSaveTest, ABadEntryHidesEveryTeam) {
  MapUnit team[5];
  MakeTeam(team);
  WriteLinkArenaTeam(0, team, Name("Tarn").bytes);
  // Flipping all bits changes the byte whatever it held, and the entry stays as it was, so the
  // checksum no longer fits. The byte lies outside the name of slot 0, which is read back below.
  ConsoleAddress<uint8_t>(GetSaveBlockAddress(kLinkArenaBlock))[1000] ^= 0xFF;
  char name[16];
  EXPECT_FALSE(FindFirstLinkArenaTeam(name));
  EXPECT_FALSE(AnySaveExists());
  // The other readers copy what is there.
  EXPECT_TRUE(ReadLinkArenaTeamName(0, name));
  EXPECT_STREQ(name, Name("Tarn").bytes);
}

}  // namespace
