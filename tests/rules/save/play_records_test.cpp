#include "rules/save/play_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "engine/core/play_clock.h"
#include "engine/core/play_state.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/save/save_memory.h"
#include "tests/harness/rules_fixture.h"
#include "tests/harness/save/faulty_save_ram.h"
#include "tests/harness/world_map_nodes.h"

namespace {

constexpr int kRecorded = 3;  // a character with an affinity
// Gets a sheet like the others but no affinity set, and so has no record.
constexpr int kNoAffinity = 4;

class PlayRecordsTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    for (int character : {1, kRecorded, 5}) {
      CharacterSheet sheet = Character(character, 1);
      sheet.affinity = 2;
      rom_.PutCharacter(character, sheet);
    }
    rom_.PutCharacter(kNoAffinity, Character(kNoAffinity, 1));
    rom_.PutClass(1, Class(1));
    rom_.Install();
    FaultySaveRam::Install();
    InitSaveRamFirstTime();
    FaultySaveRam::ResetLog();
    std::memset(gCharacterRecords, 0, sizeof gCharacterRecords);
  }

  // Goes straight to the array, so it also reaches entries for which GetCharacterRecord gives
  // null.
  static CharacterRecord* Record(int character) { return &gCharacterRecords[character]; }

  // The id decides the side: the tests use low ids for player units and 0x81 or 0x82 for enemies.
  // With 10 hp the unit counts as standing until a test sets its hp to 0.
  MapUnit* UnitOf(int id, int character) {
    MapUnit* unit = UnitBySlot(id);
    WipeUnitRecord(unit);
    unit->character = CharacterSheetOf(character);
    unit->unitClass = ClassSheetOf(1);
    unit->hp = 10;
    return unit;
  }

  // Bits outside the field (and the score) equal those of `before`.
  static void ExpectOnlyChanged(const CharacterRecord& before, const CharacterRecord& after,
                                std::vector<RecordField> fields) {
    // Works on copies: the listed fields are zeroed in both, and whatever still differs was
    // changed without being expected. The score is left out too because the counters move it
    // along.
    CharacterRecord a = before;
    CharacterRecord b = after;
    fields.push_back(kRecordScore);
    for (RecordField field : fields) {
      WriteRecordField(&a, field, 0);
      WriteRecordField(&b, field, 0);
    }
    EXPECT_EQ(std::memcmp(a.bytes, b.bytes, sizeof a.bytes), 0);
  }
};

TEST_F(PlayRecordsTest, EveryFieldRoundTripsAndLeavesItsNeighbours) {
  struct Case {
    const char* name;
    RecordField field;
  };
  const Case cases[] = {
      {"losses", kRecordLosses},
      {"score", kRecordScore},
      {"selections", kRecordSelections},
      {"status views", kRecordStatusViews},
      {"defeat chapter", kRecordDefeatChapter},
      {"defeat turn", kRecordDefeatTurn},
      {"deployments", kRecordDeployments},
      {"squares moved", kRecordSquaresMoved},
      {"defeat cause", kRecordDefeatCause},
      {"experience", kRecordExp},
      {"kills", kRecordKills},
      {"battles", kRecordBattles},
      {"defeat opponent", kRecordDefeatOpponent},
      {"defeat in a skirmish", kRecordDefeatInSkirmish},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The largest value the field can hold; a field 8 bits wide gives 255.
    const uint32_t max = (1u << c.field.width) - 1;
    // Zeros reveal stray bits set next to the field, ones reveal bits cleared, and 0x5A has both.
    for (uint8_t fill : {uint8_t{0x00}, uint8_t{0xFF}, uint8_t{0x5A}}) {
      CharacterRecord record;
      std::memset(record.bytes, fill, sizeof record.bytes);
      const CharacterRecord before = record;
      // Starts with the maximum so that each later, smaller value must clear old bits. A third of
      // the maximum gives alternating bits when the width is even, as 255 / 3 = 0x55.
      for (uint32_t value : {max, 0u, max / 3, 1u}) {
        WriteRecordField(&record, c.field, value);
        EXPECT_EQ(ReadRecordField(&record, c.field), value);
      }
      CharacterRecord a = before;
      WriteRecordField(&a, c.field, 0);
      CharacterRecord b = record;
      WriteRecordField(&b, c.field, 0);
      EXPECT_EQ(std::memcmp(a.bytes, b.bytes, sizeof a.bytes), 0) << "fill " << int{fill};
    }
  }
}

// Each action runs twice from one below the limit: the first reaches the limit, the second leaves
// the counter there. The score still moves both times, so a full battle counter ends at 8192 + 2 *
// 4 = 8200.
TEST_F(PlayRecordsTest, CountersSaturateWithTheirScoreChanges) {
  MapUnit* player = UnitOf(2, kRecorded);
  MapUnit* enemy = UnitOf(0x81, 1);
  struct Case {
    const char* name;
    RecordField field;
    uint32_t limit;
    int score;
    std::function<void()> act;
  };
  const Case cases[] = {
      {"selections", kRecordSelections, 200, 2, [] { AddTurnToCharacterRecord(kRecorded); }},
      {"status views", kRecordStatusViews, 200, 2, [] { AddWinToCharacterRecord(kRecorded); }},
      {"deployments", kRecordDeployments, 60, 64, [] { AddDeploymentToCharacterRecord(kRecorded); }},
      {"squares moved", kRecordSquaresMoved, 1000, 2, [] { AddMoveToCharacterRecord(kRecorded, 1); }},
      {"experience", kRecordExp, 4000, 1, [] { AddExpToCharacterRecord(kRecorded, 1); }},
      {"battles", kRecordBattles, 4000, 4, [&] { AddBattleToCharacterRecord(player); }},
      {"kills", kRecordKills, 1000, 16,
       [&] {
         // With the enemy at 0 hp the player unit is the survivor and gets the kill.
         enemy->hp = 0;
         RecordBattleDeath(player, enemy);
       }},
      {"losses", kRecordLosses, 200, -128, [] { RecordCharacterLoss(kRecorded); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::memset(Record(kRecorded)->bytes, 0xA5, kCharacterRecordBytes);
    // Half of the range's top, 16384, so neither two gains nor two losses reach an end and the
    // full change can be measured.
    WriteRecordField(Record(kRecorded), kRecordScore, 8192);
    WriteRecordField(Record(kRecorded), c.field, c.limit - 1);
    const CharacterRecord before = *Record(kRecorded);
    c.act();
    EXPECT_EQ(ReadRecordField(Record(kRecorded), c.field), c.limit);
    EXPECT_EQ(ReadRecordField(Record(kRecorded), kRecordScore), static_cast<uint32_t>(8192 + c.score));
    c.act();
    EXPECT_EQ(ReadRecordField(Record(kRecorded), c.field), c.limit) << "saturated";
    EXPECT_EQ(ReadRecordField(Record(kRecorded), kRecordScore), static_cast<uint32_t>(8192 + 2 * c.score));
    ExpectOnlyChanged(before, *Record(kRecorded), {c.field});
  }
  // Larger steps stop at the limit too.
  WriteRecordField(Record(kRecorded), kRecordSquaresMoved, 995);
  // 995 + 9 = 1004 is cut to 1000, and below it 3990 + 50 = 4040 is cut to 4000.
  AddMoveToCharacterRecord(kRecorded, 9);
  EXPECT_EQ(ReadRecordField(Record(kRecorded), kRecordSquaresMoved), 1000u);
  WriteRecordField(Record(kRecorded), kRecordExp, 3990);
  AddExpToCharacterRecord(kRecorded, 50);
  EXPECT_EQ(ReadRecordField(Record(kRecorded), kRecordExp), 4000u);
}

TEST_F(PlayRecordsTest, TheScoreIsClampedToItsRange) {
  struct Case {
    const char* name;
    uint32_t start;
    std::function<void()> act;
    uint32_t score;
  };
  MapUnit* player = UnitOf(2, kRecorded);
  // The range is 0 to 16384, both ends included. A change that would pass an end stops on it: 50 -
  // 128 gives 0 and does not wrap to a large unsigned value.
  const Case cases[] = {
      {"16383 + 4", 16383, [&] { AddBattleToCharacterRecord(player); }, 16384},
      {"16384 + 64", 16384, [] { AddDeploymentToCharacterRecord(kRecorded); }, 16384},
      {"50 - 128", 50, [] { RecordCharacterLoss(kRecorded); }, 0},
      {"255 - 256", 255, [] { UpdateCharacterRecordRank(kRecorded); }, 0},
      {"7 - 8", 7, [] { DecayCharacterRecordScore(kRecorded); }, 0},
      {"16000 + 1000", 16000, [] { AddExpToCharacterRecord(kRecorded, 1000); }, 16384},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::memset(Record(kRecorded)->bytes, 0, kCharacterRecordBytes);
    WriteRecordField(Record(kRecorded), kRecordScore, c.start);
    c.act();
    EXPECT_EQ(ReadRecordField(Record(kRecorded), kRecordScore), c.score);
  }
  WriteRecordField(Record(kRecorded), kRecordScore, 640);
  // A level is 64 points of score, so 640 gives 10. A character without a record reads as 128, the
  // level of the 8192 that a reset gives.
  EXPECT_EQ(CharacterRecordScoreLevel(kRecorded), 10);
  EXPECT_EQ(CharacterRecordScoreLevel(kNoAffinity), 8192 / 64);
}

TEST_F(PlayRecordsTest, CharactersWithoutARecordNeverChange) {
  MapUnit* unit = UnitOf(2, kNoAffinity);
  MapUnit* enemy = UnitOf(0x82, 1);
  // 0 is no character, 4 lacks an affinity, and 70 and 71 were given no sheet. Entry 70 does exist
  // in the array, so having storage is not enough to have a record.
  for (int character : {0, kNoAffinity, 70, 71}) {
    SCOPED_TRACE(character);
    EXPECT_EQ(GetCharacterRecord(character), nullptr);
  }
  EXPECT_NE(GetCharacterRecord(kRecorded), nullptr);
  // A fill that is not zero shows a stray clear as well as a stray addition.
  std::memset(gCharacterRecords, 0x33, sizeof gCharacterRecords);
  const std::vector<uint8_t> before(reinterpret_cast<uint8_t*>(gCharacterRecords),
                                    reinterpret_cast<uint8_t*>(gCharacterRecords) + sizeof gCharacterRecords);
  AddBattleToCharacterRecord(unit);
  unit->hp = 0;
  // The enemy carries character 1, which has a record of its own, so comparing the whole array
  // also shows that an enemy's kill is not credited there.
  RecordBattleDeath(enemy, unit);
  RecordCharacterLoss(kNoAffinity);
  AddDefeatToCharacterRecord(kNoAffinity, 5, 3);
  AddTurnToCharacterRecord(kNoAffinity);
  AddWinToCharacterRecord(kNoAffinity);
  AddDeploymentToCharacterRecord(kNoAffinity);
  AddMoveToCharacterRecord(kNoAffinity, 3);
  AddExpToCharacterRecord(kNoAffinity, 30);
  DecayCharacterRecordScore(kNoAffinity);
  UpdateCharacterRecordRank(kNoAffinity);
  EXPECT_TRUE(std::memcmp(before.data(), gCharacterRecords, before.size()) == 0);
  // A loss is normally saved at once; without a record there must be no write either.
  EXPECT_TRUE(FaultySaveRam::Faults().writes.empty());
}

TEST_F(PlayRecordsTest, ABattleDeathCountsTheKillAndTheLoss) {
  MapUnit* player = UnitOf(2, kRecorded);
  MapUnit* ally = UnitOf(3, 5);
  MapUnit* enemy = UnitOf(0x81, 1);
  WriteRecordField(Record(kRecorded), kRecordScore, 8192);
  gPlayState.enemiesDefeated = 4;

  // Both still have hp, so the call has no fallen unit to count and must change nothing.
  RecordBattleDeath(player, enemy);
  EXPECT_EQ(gPlayState.enemiesDefeated, 4) << "nobody fell";

  enemy->hp = 0;
  RecordBattleDeath(enemy, player);  // the fallen one may be either
  EXPECT_EQ(ReadRecordField(Record(kRecorded), kRecordKills), 1u);
  EXPECT_EQ(gPlayState.enemiesDefeated, 5);

  // The enemy is put back on its feet first, so that the player unit is the one that fell.
  enemy->hp = 5;
  player->hp = 0;
  RecordBattleDeath(player, enemy);
  EXPECT_EQ(ReadRecordField(Record(kRecorded), kRecordLosses), 1u);
  EXPECT_EQ(gPlayState.enemiesDefeated, 5) << "an enemy's kill";

  // Between two player units the survivor counts a kill.
  ally->hp = 0;
  // Raised again so that the ally alone is down; the kill count then goes from 1 to 2.
  player->hp = 3;
  RecordBattleDeath(player, ally);
  EXPECT_EQ(ReadRecordField(Record(kRecorded), kRecordKills), 2u);
  EXPECT_EQ(ReadRecordField(Record(5), kRecordLosses), 1u);
}

// The record starts as all ones, so each field has to be overwritten, and the skirmish bit has to
// go from 1 to 0 on a story node.
TEST_F(PlayRecordsTest, ADefeatRecordsWhereWhenAndByWhom) {
  gPlayState.chapter = 17;
  ASSERT_TRUE(ArrangeChapterNodeKind(kStoryNode));
  gPlayState.turn = 999;
  std::memset(Record(kRecorded)->bytes, 0xFF, kCharacterRecordBytes);
  AddDefeatToCharacterRecord(kRecorded, 200, 3);
  EXPECT_EQ(ReadRecordField(Record(kRecorded), kRecordDefeatChapter), 17u);
  EXPECT_EQ(ReadRecordField(Record(kRecorded), kRecordDefeatTurn), 999u);
  EXPECT_EQ(ReadRecordField(Record(kRecorded), kRecordDefeatOpponent), 200u);
  EXPECT_EQ(ReadRecordField(Record(kRecorded), kRecordDefeatCause), 3u);
  EXPECT_EQ(ReadRecordField(Record(kRecorded), kRecordDefeatInSkirmish), 0u);
  // Adding the defeat's details does not count a loss; RecordCharacterLoss does that separately.
  EXPECT_EQ(ReadRecordField(Record(kRecorded), kRecordLosses), 255u) << "untouched";
}

// ---- The loss record in save memory ----

class LossRecordTest : public PlayRecordsTest {
 protected:
  // A loss goes only into blocks that are valid, so slot 1 and both suspend blocks get an entry
  // here. The slot's records are written before its entry, and the reset also puts the scores at
  // 8192.
  void SetUp() override {
    PlayRecordsTest::SetUp();
    slot_ = GetSaveBlockAddress(1);
    ResetPlayRecords(slot_);
    Entry(1, kSaveKindGameSlot);
    Entry(kSuspendBlockA, kSaveKindSuspend);
    Entry(kSuspendBlockB, kSaveKindSuspend);
    FaultySaveRam::ResetLog();
  }

  // Gives a block the magic and kind that make it pass as a save of that kind.
  static void Entry(int index, uint8_t kind) {
    SaveBlockInfo info{};
    info.magic = kSaveVersion;
    info.kind = kind;
    WriteSaveBlockInfo(&info, index);
  }

  // The writes that landed inside a block.
  static std::vector<SaveRamWrite> WritesInto(uint32_t block, uint32_t size) {
    std::vector<SaveRamWrite> found;
    for (const SaveRamWrite& write : FaultySaveRam::Faults().writes) {
      // A write is placed by its first byte; its length is not looked at here.
      if (write.address >= block && write.address < block + size) found.push_back(write);
    }
    return found;
  }

  uint32_t slot_ = 0;
};

// The header's toggle names the suspend block in use, 0 for A and 1 for B. Only that one and the
// slot may be written.
TEST_F(LossRecordTest, ALossReachesTheSuspendBlockAndTheSlotAtOnce) {
  for (int toggle : {0, 1}) {
    SCOPED_TRACE(testing::Message() << "suspend toggle " << toggle);
    SaveHeader header;
    ASSERT_TRUE(ReadSaveHeader(&header));
    header.suspendToggle = static_cast<uint8_t>(toggle);
    WriteSaveHeaderPlain(&header);
    // Emptied again because writing the header is logged too.
    FaultySaveRam::ResetLog();
    const uint32_t suspend = GetSaveBlockAddress(toggle ? kSuspendBlockB : kSuspendBlockA);
    const uint32_t other = GetSaveBlockAddress(toggle ? kSuspendBlockA : kSuspendBlockB);

    RecordCharacterLoss(kRecorded);
    const auto suspendWrites = WritesInto(suspend, 8072);
    ASSERT_EQ(suspendWrites.size(), 1u);
    // Records are 16 bytes each, so character 3 lies at 6640 + 48 = 6688 in the block. The loss
    // count is the first byte, and that byte alone is written.
    EXPECT_EQ(suspendWrites[0].address, suspend + 6640 + 16 * kRecorded);
    EXPECT_EQ(suspendWrites[0].length, 1);
    EXPECT_EQ(*ConsoleAddress<uint8_t>(suspendWrites[0].address),
              ReadRecordField(Record(kRecorded), kRecordLosses));
    EXPECT_TRUE(WritesInto(other, 8072).empty());
    const auto slotWrites = WritesInto(slot_, 3536);
    ASSERT_EQ(slotWrites.size(), 1u);
    // Counted from 2108 because characters start at 1: the first record is at 2108 + 16 = 2124,
    // and character 3 at 2156.
    EXPECT_EQ(slotWrites[0].address, slot_ + 2108 + 16 * kRecorded);
    EXPECT_EQ(slotWrites[0].length, 3);
    EXPECT_EQ(std::memcmp(ConsoleAddress<uint8_t>(slotWrites[0].address), Record(kRecorded)->bytes, 3), 0);
    // The writes change the contents of saved blocks, yet all three must still pass as valid
    // afterwards.
    EXPECT_TRUE(IsSaveBlockValid(1));
    EXPECT_TRUE(IsSaveBlockValid(kSuspendBlockA));
    EXPECT_TRUE(IsSaveBlockValid(kSuspendBlockB));
  }
  // The records are not reset between the two passes, so two losses add up and the score falls by
  // 128 twice, to 7936.
  EXPECT_EQ(ReadRecordField(Record(kRecorded), kRecordLosses), 2u);
  EXPECT_EQ(ReadRecordField(Record(kRecorded), kRecordScore), 8192u - 256u);
}

// A block whose save was invalidated is not brought back by a fresh checksum.
TEST_F(LossRecordTest, AnInvalidatedBlockStaysInvalid) {
  InvalidateSaveBlock(kSuspendBlockA);
  FaultySaveRam::ResetLog();
  RecordCharacterLoss(kRecorded);
  EXPECT_FALSE(IsSaveBlockValid(kSuspendBlockA));
  EXPECT_TRUE(WritesInto(GetSaveBlockAddress(kSuspendBlockA), 8072).empty());
  // Skipping the suspend block does not stop the rest: the slot is still written and the loss
  // still counted.
  EXPECT_EQ(WritesInto(slot_, 3536).size(), 1u);
  EXPECT_EQ(ReadRecordField(Record(kRecorded), kRecordLosses), 1u);
}

TEST_F(LossRecordTest, EachGuardBlocksTheLossRecord) {
  struct Case {
    const char* name;
    std::function<void()> set;
  };
  // Each case sets a single condition, and that one must be enough to stop the count, the score
  // change and the writes.
  const Case cases[] = {
      {"no save memory",
       [] {
         SaveRamFaults faults;
         faults.absent = true;
         FaultySaveRam::Install(faults);
       }},
      {"resumed from a suspend save", [] { gMapScreenState.resumed = 1; }},
      {"suspend saves disabled", [] { gPlayState.flags = 0x08; }},
      {"extra map", [] { gPlayState.flags = 0x80; }},
      {"map-screen flag bit 5", [] { gMapScreenState.flags = 0x20; }},
      {"link arena", [] { gMapScreenState.flags = 0x40; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Undoes the previous case, including its absent memory; otherwise a case could pass because
    // of an older guard.
    FaultySaveRam::Install();
    gMapScreenState = {};
    gPlayState.flags = 0;
    c.set();
    FaultySaveRam::ResetLog();
    const CharacterRecord before = *Record(kRecorded);
    RecordCharacterLoss(kRecorded);
    EXPECT_EQ(std::memcmp(before.bytes, Record(kRecorded)->bytes, kCharacterRecordBytes), 0);
    EXPECT_TRUE(FaultySaveRam::Faults().writes.empty());
  }
  // Resumed 2 is not the resumed mark.
  FaultySaveRam::Install();
  gMapScreenState = {};
  // Near misses for two guards at once: 0x04 is neither the 0x08 nor the 0x80 bit, and the loss
  // must be counted.
  gPlayState.flags = 0x04;
  gMapScreenState.resumed = 2;
  RecordCharacterLoss(kRecorded);
  EXPECT_EQ(ReadRecordField(Record(kRecorded), kRecordLosses), 1u);
}

TEST_F(LossRecordTest, ResetRecordsAreWrittenToTheSlotAndReadBack) {
  // Slot 2 has no entry from the set-up, so the bytes found there come from this reset.
  const uint32_t slot = GetSaveBlockAddress(2);
  std::memset(gCharacterRecords, 0x77, sizeof gCharacterRecords);
  for (uint32_t& entry : gChapterClearRecords) entry = 0x12345678;
  ResetPlayRecords(slot);
  for (int character = 1; character <= 70; ++character) {
    SCOPED_TRACE(character);
    EXPECT_EQ(ReadRecordField(Record(character), kRecordScore), 8192u);
    EXPECT_EQ(ReadRecordField(Record(character), kRecordLosses), 0u);
  }
  // Entry 0 belongs to no character. Its first four bytes hold the address of the slot's first
  // record, here slot + 2124.
  uint32_t address;
  std::memcpy(&address, gCharacterRecords[0].bytes, sizeof address);
  EXPECT_EQ(address, slot + 2124);
  for (uint32_t entry : gChapterClearRecords) EXPECT_EQ(entry, 0u);
  // 70 records of 16 bytes make 1120, so the 48 clear entries of 4 bytes, 192 in all, begin at
  // 2124 + 1120 = 3244.
  EXPECT_EQ(std::memcmp(ConsoleAddress<uint8_t>(slot + 2124), gCharacterRecords[1].bytes, 1120), 0);
  for (int i = 0; i < 192; ++i) ASSERT_EQ(ConsoleAddress<uint8_t>(slot + 3244)[i], 0) << i;

  // The live copies are changed from entry 1 on, so the values checked next must have been loaded
  // from the slot.
  std::memset(&gCharacterRecords[1], 0, 1120);
  gChapterClearRecords[0] = 99;
  LoadCharacterRecords(slot + 2124);
  LoadChapterClearRecords(slot + 3244);
  EXPECT_EQ(ReadRecordField(Record(70), kRecordScore), 8192u);
  EXPECT_EQ(gChapterClearRecords[0], 0u);
}

// ---- Chapter clear records ----

class ChapterClearTest : public PlayRecordsTest {
 protected:
  // The time of a clear is the counter less the chapter start, so both are set from 1000 and
  // `frames` is the difference.
  static void Clear(int chapter, int turns, uint32_t frames) {
    gPlayState.chapter = static_cast<uint8_t>(chapter);
    gPlayState.turn = static_cast<uint16_t>(turns);
    gPlayState.chapterStartPlayFrames = 1000;
    WritePlayFrameCounter(1000 + frames);
    AppendChapterClearRecord();
  }
};

TEST_F(ChapterClearTest, AnEntryPacksChapterTurnsAndTime) {
  struct Case {
    const char* name;
    int chapter;
    int turns;
    uint32_t frames;
    uint32_t entry;
  };
  // The chapter takes bits 0 to 6, the turns 9 bits from 7, and the time the 16 bits from 16, in
  // units of 180 frames. For the plain case 4679 / 180 = 25 with the rest dropped, giving
  // 0x19048C. The limits 500 and 60000 keep values such as 999 from spilling out of their bits.
  const Case cases[] = {
      {"plain", 12, 9, 180 * 25 + 179, 12 | 9 << 7 | 25 << 16},
      {"turns saturate at 500", 3, 999, 0, 3 | 500u << 7},
      {"time saturates at 60000", 34, 1, 180 * 70000u, 34 | 1 << 7 | 60000u << 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::memset(gChapterClearRecords, 0, sizeof gChapterClearRecords);
    Clear(c.chapter, c.turns, c.frames);
    EXPECT_EQ(gChapterClearRecords[0], c.entry);
    EXPECT_EQ(CountChapterClearRecords(), 1);
  }
}

TEST_F(ChapterClearTest, TheListHoldsFortyEight) {
  // One clear more than fits, with turns 1 to 49. The last is dropped and the older ones stay, so
  // entry 47 has 48 turns and the total is 1176.
  for (int i = 0; i < 49; ++i) Clear(i % 35, 1 + i, 0);
  EXPECT_EQ(CountChapterClearRecords(), 48);
  EXPECT_EQ(*GetChapterClearRecordPtr(47) >> 7 & 0x1FF, 48u) << "the 48th clear";
  EXPECT_EQ(GetChapterClearRecordPtr(48), nullptr);
  EXPECT_EQ(TotalTurnsOfRecords(), 48 * 49 / 2);
}

// Turns and times double from clear to clear, so each sum can come from only one set of entries.
// Route 2 takes chapters 12 and 21: 20 + 160 = 180 turns and 2 + 16 = 18 time units, or 3240
// frames.
TEST_F(ChapterClearTest, RouteTotalsCountOnlyTheRoutesChapters) {
  Clear(3, 10, 180 * 1);     // route 1
  Clear(12, 20, 180 * 2);    // route 2
  Clear(22, 40, 180 * 4);    // no route
  Clear(25, 80, 180 * 8);    // route 3
  Clear(21, 160, 180 * 16);  // route 2
  struct Case {
    int route;
    int count;
    int turns;
    uint32_t frames;
  };
  const Case cases[] = {{1, 1, 10, 180}, {2, 2, 180, 180 * 18}, {3, 1, 80, 180 * 8}, {0, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "route " << c.route);
    gPlayState.route = static_cast<uint8_t>(c.route);
    EXPECT_EQ(CountRouteClearRecords(), c.count);
    EXPECT_EQ(RouteTurnsOfRecords(), c.turns);
    EXPECT_EQ(RoutePlayTimeOfRecords(), c.frames);
  }
  // The overall totals also include chapter 22, which is in none of the routes: 10 + 20 + 40 + 80
  // + 160 = 310.
  EXPECT_EQ(CountChapterClearRecords(), 5);
  EXPECT_EQ(TotalTurnsOfRecords(), 310);
}

// ---- Clear marks ----

TEST_F(PlayRecordsTest, ClearMarksFillTheFirstFreeByte) {
  // The call does more than ask: a new mark is stored in the header, which is why the same
  // question gives a different answer the second time.
  SaveHeader header{};
  EXPECT_TRUE(IsNewClearMark(&header, 7));
  EXPECT_FALSE(IsNewClearMark(&header, 7)) << "already a mark";
  // Ids 20 to 30 are eleven marks; with the 7 they fill all twelve bytes, the last one with 30.
  for (int id = 20; id < 31; ++id) EXPECT_TRUE(IsNewClearMark(&header, id));
  EXPECT_FALSE(IsNewClearMark(&header, 99)) << "all twelve used";
  EXPECT_EQ(header.clearMarks[0], 7);
  EXPECT_EQ(header.clearMarks[11], 30);
}

TEST_F(PlayRecordsTest, AClearedGameMarksItsRouteAndDifficulty) {
  struct Case {
    int route;
    bool difficult;
    bool hard;
    uint8_t marks;
  };
  // Bit 0 is set in all six cases. Route 2 adds one of bits 2 to 4 and route 3 one of bits 5 to 7,
  // chosen by normal, difficult or hard: route 3 on difficult gives 0x01 + 0x40 = 0x41.
  const Case cases[] = {
      {2, false, false, 0x05}, {2, true, false, 0x09}, {2, true, true, 0x11},
      {3, false, false, 0x21}, {3, true, false, 0x41}, {3, true, true, 0x81},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "route " << c.route << (c.difficult ? " difficult" : "")
                                    << (c.hard ? " hard" : ""));
    // Formatting empties the header, so the marks of earlier cases cannot add to this one.
    FormatSaveRam();
    gPlayState.route = static_cast<uint8_t>(c.route);
    gPlayState.playThroughId = 42;
    // The difficulty comes from two places: bit 21 of the options here and bit 0x40 of the
    // play-state flags below.
    GameOptions() = c.difficult ? 1u << 21 : 0;
    gPlayState.flags = c.hard ? 0x40 : 0;
    RecordGameClearInHeader();
    SaveHeader header;
    ASSERT_TRUE(ReadSaveHeader(&header));
    EXPECT_EQ(header.completionMarks, c.marks);
    EXPECT_EQ(header.clearMarks[0], 42);
    EXPECT_EQ(CountHeaderClearMarks(), 1);
    EXPECT_FALSE(IsPlayThroughIdFree(42));
    // Just 42 is taken, so a new game gets the first id, 1.
    EXPECT_EQ(NewPlayThroughId(), 1);
  }
  // Formats first when the header is bad.
  ConsoleAddress<uint8_t>(kSaveRamBase)[0] = 0;
  RecordGameClearInHeader();
  EXPECT_TRUE(ReadSaveHeader(nullptr));
}

}  // namespace
