// The play record of a run: accumulation with its caps, the best record of
// each mode, the post-game flags and the record's trips through saves.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/core/bit_field.h"
#include "engine/core/play_clock.h"
#include "engine/core/play_state.h"
#include "events/event_flags.h"
#include "flow/ending_credits.h"
#include "rules/save/game_slots.h"
#include "rules/save/play_rank.h"
#include "rules/save/play_records.h"
#include "tests/harness/rules_fixture.h"

namespace {

// Not zero on purpose: code that took the raw counter instead of the time since the chapter began
// would show 6000 / 60 = 100 seconds too many.
constexpr uint32_t kChapterStart = 6000;

// Gives each test empty records, mode 0, no flags and a map on which no turn, defeat or second has
// passed. Several tests call SetUp again for each case, so it must clear whatever a case can
// change.
class PlayRecordRunTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    for (int character = 1; character <= 8; ++character)
      rom_.PutCharacter(character, Character(character, 1));
    rom_.PutClass(1, Class(1));
    rom_.Install();
    std::memset(&gCurrentPlayRecord, 0, sizeof gCurrentPlayRecord);
    std::memset(gBestPlayRecords, 0, sizeof gBestPlayRecords);
    std::memset(gCharacterRecords, 0, sizeof gCharacterRecords);
    std::memset(gPlayState.playRankHistory, 0, sizeof gPlayState.playRankHistory);
    ClearPermanentEventFlags();
    gPlayRecordMode = 0;
    gPlayState.flags = 0;
    gPlayState.turn = 0;
    gPlayState.enemiesDefeated = 0;
    // The counter is set to the same value as the chapter start, so the elapsed time is 0, and the
    // clock is saved after that so the shown seconds begin at 0 too.
    gPlayState.chapterStartPlayFrames = kChapterStart;
    WritePlayFrameCounter(kChapterStart);
    SavePlayRecordClock();  // as a records screen does on opening
  }

  static uint32_t Current(RecordField field) { return ReadPlayRecordField(&gCurrentPlayRecord, field); }
  static uint32_t Best(int mode, RecordField field) {
    return ReadPlayRecordField(&gBestPlayRecords[mode], field);
  }
  static void SetCurrent(RecordField field, uint32_t value) {
    WritePlayRecordField(&gCurrentPlayRecord, field, value);
  }
  static void SetBest(int mode, RecordField field, uint32_t value) {
    WritePlayRecordField(&gBestPlayRecords[mode], field, value);
  }

  // Puts the character with the slot's own number into that slot. SetUp makes sheets for 1 to 8,
  // so the slot must stay in that range. Wiping first keeps fields of an earlier unit from leaking
  // in.
  MapUnit* Player(int slot, uint32_t state) {
    MapUnit* unit = UnitBySlot(slot);
    WipeUnitRecord(unit);
    unit->character = CharacterSheetOf(slot);
    unit->unitClass = ClassSheetOf(1);
    unit->state = state;
    return unit;
  }

  // A map of `turns` turns and `seconds` seconds with `defeats` defeats.
  static void PlayMap(int turns, uint32_t seconds, int defeats) {
    gPlayState.turn = static_cast<uint16_t>(turns);
    gPlayState.enemiesDefeated = static_cast<uint16_t>(defeats);
    // The counter runs at 60 frames a second: 20 seconds put it at 6000 + 1200 = 7200.
    WritePlayFrameCounter(kChapterStart + 60 * seconds);
  }
};

// Each case fills one field just below or well below its cap and checks what the same map makes of
// it.
TEST_F(PlayRecordRunTest, AMapAddsToTheRecordUpToEachCap) {
  struct Case {
    const char* name;
    RecordField field;
    uint32_t before;
    bool postGame;
    uint32_t after;
  };
  // The map: 5 turns, 20 seconds (and 59 frames), 20 defeats, 20 points.
  const Case cases[] = {
      {"turns", kPlayTurns, 100, false, 105},
      {"turns: 499 + 5 stays at 500", kPlayTurns, 499, false, 500},
      {"seconds", kPlaySeconds, 1000, false, 1020},
      {"seconds stop at 216,000", kPlaySeconds, 215990, false, 216000},
      {"defeated", kPlayDefeated, 7, false, 27},
      {"defeated stop at 50,000", kPlayDefeated, 49990, false, 50000},
      {"points", kPlayPoints, 100, false, 120},
      {"points stop at 50,000", kPlayPoints, 49990, false, 50000},
      {"post-game defeated only in the post-game", kPlayPostGameDefeated, 995, false, 995},
      {"post-game defeated stop at 1,000", kPlayPostGameDefeated, 995, true, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    gPlayState.flags = c.postGame ? kPlayStatePostGame : 0;
    // The map's points are the experience held in the character records less the points already in
    // the rank history: 70 - 50 = 20.
    WriteRecordField(&gCharacterRecords[2], kRecordExp, 70);
    WriteBitField(gPlayState.playRankHistory + kHistoryCountersByte, kHistoryPointsFirst, 20, 50);
    SetCurrent(c.field, c.before);
    PlayMap(5, 20, 20);
    // 59 frames more make 1259, and 1259 / 60 is still 20: a started second is dropped, not
    // rounded up.
    WritePlayFrameCounter(ReadPlayFrameCounter() + 59);
    AccumulatePlayRecord(&gCurrentPlayRecord);
    EXPECT_EQ(Current(c.field), c.after);
  }
}

// State 0 and acted units count; dead, undeployed and gone ones do not. Of the five, two are
// added, 10 + 2 = 12.
TEST_F(PlayRecordRunTest, OnlyUnitsOnTheMapAreCountedAsFielded) {
  Player(1, 0);
  Player(2, kUnitActed);
  Player(3, kUnitDead);
  Player(4, kUnitUndeployed);
  Player(5, kUnitGone);
  SetCurrent(kPlayUnitsFielded, 10);
  AccumulatePlayRecord(&gCurrentPlayRecord);
  EXPECT_EQ(Current(kPlayUnitsFielded), 12u);
  // 255 + 2 = 257 does not fit in the byte and wraps to 1, unlike the capped counts.
  SetCurrent(kPlayUnitsFielded, 255);
  AccumulatePlayRecord(&gCurrentPlayRecord);
  EXPECT_EQ(Current(kPlayUnitsFielded), 1u) << "a byte without a cap";
}

TEST_F(PlayRecordRunTest, AResetClearsTheCountsAndKeepsTheRest) {
  // With all bits set, both a count that is not cleared and a neighbour that is cleared by mistake
  // show up.
  std::memset(gCurrentPlayRecord.bytes, 0xFF, sizeof gCurrentPlayRecord.bytes);
  ResetPlayRecordForMode(1);
  EXPECT_EQ(gPlayRecordMode, 1);
  for (RecordField field : {kPlayPoints, kPlayUnitsFielded, kPlayTurns, kPlaySeconds, kPlayDefeated,
                            kPlayClears, kPlayPostGameDefeated, kPlayPostGameClears}) {
    SCOPED_TRACE(field.first);
    EXPECT_EQ(Current(field), 0u);
  }
  // These are the bit ranges outside the counts above: byte 3, then 5 bits from 59, 9 from 87 and
  // 18 from 110, which reach the end of the 128-bit record. All must still be ones, so the reset
  // may not simply wipe the record.
  const uint8_t* bytes = gCurrentPlayRecord.bytes;
  EXPECT_EQ(bytes[3], 0xFF);
  EXPECT_EQ(ReadBitField(bytes, 59, 5), 0x1Fu);
  EXPECT_EQ(ReadBitField(bytes, 87, 9), 0x1FFu);
  EXPECT_EQ(ReadBitField(bytes, 110, 18), 0x3FFFFu);
}

TEST_F(PlayRecordRunTest, TheEventRoutinesResetEachMode) {
  // Mode 1 goes first because SetUp leaves mode 0; the second call then has a change to make as
  // well.
  ResetPlayRecordMode1();
  EXPECT_EQ(gPlayRecordMode, 1);
  ResetPlayRecordMode0();
  EXPECT_EQ(gPlayRecordMode, 0);
}

// With no clears in the best record the merge copies the current one. From the second clear on,
// each field is judged on its own, so the best can combine values from different runs.
TEST_F(PlayRecordRunTest, TheFirstClearCopiesAndLaterClearsKeepTheBest) {
  gPlayRecordMode = 1;
  SetCurrent(kPlayPoints, 300);
  SetCurrent(kPlayUnitsFielded, 12);
  SetCurrent(kPlayTurns, 40);
  SetCurrent(kPlaySeconds, 900);
  SetCurrent(kPlayDefeated, 30);
  MergeBestPlayRecord();
  EXPECT_EQ(Best(1, kPlayPoints), 300u);
  EXPECT_EQ(Best(1, kPlayUnitsFielded), 12u);
  EXPECT_EQ(Best(1, kPlayTurns), 40u) << "copied, though larger than the empty best";
  EXPECT_EQ(Best(1, kPlaySeconds), 900u);
  EXPECT_EQ(Best(1, kPlayDefeated), 30u);
  EXPECT_EQ(Best(1, kPlayClears), 1u);
  EXPECT_EQ(Best(0, kPlayClears), 0u) << "the other mode's best is untouched";

  SetCurrent(kPlayPoints, 250);  // fewer points: the best stays
  SetCurrent(kPlayUnitsFielded, 9);
  SetCurrent(kPlayTurns, 45);
  SetCurrent(kPlaySeconds, 800);
  // Defeats are summed instead of compared: 30 + 49990 = 50020, held at 50000.
  SetCurrent(kPlayDefeated, 49990);
  MergeBestPlayRecord();
  EXPECT_EQ(Best(1, kPlayPoints), 300u);
  EXPECT_EQ(Best(1, kPlayUnitsFielded), 9u);
  EXPECT_EQ(Best(1, kPlayTurns), 40u);
  EXPECT_EQ(Best(1, kPlaySeconds), 800u);
  EXPECT_EQ(Best(1, kPlayDefeated), 50000u);
  EXPECT_EQ(Best(1, kPlayClears), 2u);

  // The three bests above keep the smaller value, but for points the larger wins, so 400 replaces
  // 300.
  SetCurrent(kPlayPoints, 400);
  MergeBestPlayRecord();
  EXPECT_EQ(Best(1, kPlayPoints), 400u);
}

// A merge adds one clear to the best record, and one post-game clear as well if the post-game flag
// is set. Outside the post-game the second count stays put, as the 9 in the second case shows.
TEST_F(PlayRecordRunTest, ClearsStopAtTheirCaps) {
  struct Case {
    const char* name;
    bool postGame;
    uint32_t clears, postClears;
    uint32_t clearsAfter, postClearsAfter;
  };
  const Case cases[] = {
      {"99 makes 100", false, 99, 0, 100, 0},
      {"100 stays", false, 100, 9, 100, 9},
      {"post-game: 9 makes 10", true, 5, 9, 6, 10},
      {"post-game: 10 stays", true, 5, 10, 6, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    gPlayState.flags = c.postGame ? kPlayStatePostGame : 0;
    SetBest(0, kPlayClears, c.clears);
    SetBest(0, kPlayPostGameClears, c.postClears);
    MergeBestPlayRecord();
    EXPECT_EQ(Best(0, kPlayClears), c.clearsAfter);
    EXPECT_EQ(Best(0, kPlayPostGameClears), c.postClearsAfter);
  }
}

// Two conditions each have a pair of flags, and the mode picks the second of the pair: 107 + mode
// for 200 post-game defeats, 111 + mode for the third post-game clear.
TEST_F(PlayRecordRunTest, PostGameFlagsFollowTheMode) {
  struct Case {
    const char* name;
    bool postGame;
    int mode;
    uint32_t postDefeated;
    // The count before the call. A clear adds its own first, so 2 becomes 3 and raises the flag,
    // while 1 becomes 2 and does not.
    uint32_t bestPostClears;
    bool clear;
    int raised;  // 0: none
  };
  const Case cases[] = {
      {"199 defeated: none", true, 0, 199, 0, false, 0},
      {"200 defeated: 107", true, 0, 200, 0, false, 107},
      {"207 defeated read as 200: 107", true, 0, 207, 0, false, 107},
      {"mode 1, 200 defeated: 108", true, 1, 200, 0, false, 108},
      {"outside the post-game: none", false, 0, 500, 0, false, 0},
      {"a third post-game clear: 111", true, 0, 0, 2, true, 111},
      {"mode 1, a third post-game clear: 112", true, 1, 0, 2, true, 112},
      {"a second post-game clear: none", true, 0, 0, 1, true, 0},
      {"the end of a map without a clear: none", true, 0, 0, 2, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    gPlayState.flags = c.postGame ? kPlayStatePostGame : 0;
    gPlayRecordMode = static_cast<uint8_t>(c.mode);
    SetCurrent(kPlayPostGameDefeated, c.postDefeated);
    SetBest(c.mode, kPlayPostGameClears, c.bestPostClears);
    if (c.clear) {
      RecordMapClear(nullptr);
    } else {
      // The end of a map does not merge into the best record, so the 2 clears set there stay 2 and
      // no flag follows.
      RecordMapEnd(nullptr);
    }
    // All four flags are checked, so raising the other mode's flag fails as well as raising none.
    for (int flag : {107, 108, 111, 112}) {
      SCOPED_TRACE(flag);
      EXPECT_EQ(EventFlagIsSet(flag), flag == c.raised);
    }
  }
}

// The running map is added to the current record first, and the result then goes to the best: 40 +
// 5 = 45 defeats, and 49980 + 45 is held at 50000. In the post-game count 900 + 5 = 905, and 50 +
// 905 = 955.
TEST_F(PlayRecordRunTest, ALossAddsTheDefeatsToTheBest) {
  gPlayState.flags = kPlayStatePostGame;
  SetCurrent(kPlayDefeated, 40);
  SetCurrent(kPlayPostGameDefeated, 900);
  SetBest(0, kPlayDefeated, 49980);
  SetBest(0, kPlayPostGameDefeated, 50);
  // The current record has 3 turns after this map, which would beat 77 in a clear's merge; the 77
  // shows that a loss leaves it alone.
  SetBest(0, kPlayTurns, 77);
  PlayMap(3, 0, 5);
  RecordMapLoss(nullptr);
  EXPECT_EQ(Current(kPlayDefeated), 45u);
  EXPECT_EQ(Best(0, kPlayDefeated), 50000u);
  EXPECT_EQ(Best(0, kPlayPostGameDefeated), 955u);
  EXPECT_EQ(Best(0, kPlayTurns), 77u) << "nothing else is merged";
  EXPECT_EQ(Best(0, kPlayClears), 0u);
}

// The running map is empty here, so the shown values equal the record. Kind 1, points, is new when
// higher; kinds 2 to 4, units, turns and seconds, when lower; a tie is not new. Without an earlier
// clear all are new, even 50 against a lower best of 10.
TEST_F(PlayRecordRunTest, NewBestsByKind) {
  struct Case {
    const char* name;
    uint32_t bestClears;
    uint32_t current, best;
    bool newPoints, newLower;
  };
  const Case cases[] = {
      {"no clear yet", 0, 50, 10, true, true},
      {"higher", 2, 50, 10, true, false},
      {"lower", 2, 10, 50, false, true},
      {"equal", 2, 30, 30, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    SetBest(0, kPlayClears, c.bestClears);
    for (RecordField field : {kPlayPoints, kPlayUnitsFielded, kPlayTurns, kPlaySeconds}) {
      SetCurrent(field, c.current);
      SetBest(0, field, c.best);
    }
    // Kind 0, the defeats, counts as new in every case here, though both records hold 0 for it.
    EXPECT_TRUE(IsNewPlayRecord(0));
    EXPECT_EQ(IsNewPlayRecord(1), c.newPoints);
    for (int kind = 2; kind <= 4; ++kind) {
      SCOPED_TRACE(kind);
      EXPECT_EQ(IsNewPlayRecord(kind), c.newLower);
    }
  }
}

// The screen shows the record with the running map added: a new best is
// decided on that value, not on the record alone.
TEST_F(PlayRecordRunTest, NewBestsAreJudgedOnTheShownValue) {
  struct Case {
    const char* name;
    uint32_t bestClears;
    uint32_t bestPoints, bestLower;  // the shown value is 15 for every kind
    bool newPoints, newLower;
  };
  // The values are chosen so that the record's 10 alone would give other answers. In the first
  // case 10 points do not beat 12 but 15 do; in the third, 10 turns would beat 12 but 15 do not.
  const Case cases[] = {
      {"better", 2, 12, 20, true, true},
      {"equal", 2, 15, 15, false, false},
      {"worse", 2, 20, 12, false, false},
      {"best without clears", 0, 12, 12, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    SetBest(0, kPlayClears, c.bestClears);
    SetBest(0, kPlayPoints, c.bestPoints);
    for (RecordField field : {kPlayPoints, kPlayUnitsFielded, kPlayTurns, kPlaySeconds})
      SetCurrent(field, 10);
    for (RecordField field : {kPlayUnitsFielded, kPlayTurns, kPlaySeconds}) SetBest(0, field, c.bestLower);
    // The running map adds 5 to each: points, fielded units, turns, seconds.
    WriteRecordField(&gCharacterRecords[2], kRecordExp, 55);
    // 55 experience less the 50 points already in the history leaves 5 for the running map.
    WriteBitField(gPlayState.playRankHistory + kHistoryCountersByte, kHistoryPointsFirst, 20, 50);
    for (int slot = 1; slot <= 5; ++slot) Player(slot, 0);
    PlayMap(5, 5, 0);
    // Must follow PlayMap: the shown seconds come from the saved clock, and the one SetUp saved
    // has no time on it.
    SavePlayRecordClock();
    for (int kind = 1; kind <= 4; ++kind) {
      SCOPED_TRACE(kind);
      // Asserted first, since the comparisons below mean nothing if the shown value is not 10 + 5.
      ASSERT_EQ(GetCurrentPlayRecordValue(kind), 15u);
      EXPECT_EQ(IsNewPlayRecord(kind), kind == 1 ? c.newPoints : c.newLower);
    }
  }
}

TEST_F(PlayRecordRunTest, TheShownValueAddsTheRunningMapAsOfTheSavedClock) {
  SetCurrent(kPlayTurns, 10);
  SetCurrent(kPlaySeconds, 100);
  SetCurrent(kPlayDefeated, 3);
  PlayMap(4, 30, 2);
  SavePlayRecordClock();
  // The 50 seconds pass after the clock was saved, so the shown time stays 100 + 30 = 130 and does
  // not become 180.
  WritePlayFrameCounter(ReadPlayFrameCounter() + 60 * 50);  // time on the screen
  EXPECT_EQ(GetCurrentPlayRecordValue(0), 5u);
  EXPECT_EQ(GetCurrentPlayRecordValue(3), 14u);
  EXPECT_EQ(GetCurrentPlayRecordValue(4), 130u);
  EXPECT_EQ(Current(kPlayTurns), 10u) << "the record itself is unchanged";
}

TEST_F(PlayRecordRunTest, TheSuspendSaveCarriesTheMode) {
  ResetPlayRecordForMode(1);
  SetCurrent(kPlayTurns, 33);
  uint8_t saved[kPlayRecordBytes];
  SavePlayRecordToSuspend(saved);
  // Resets to the other mode, which clears the turns too, so both values checked below must come
  // from the saved bytes.
  ResetPlayRecordForMode(0);
  LoadPlayRecordFromSuspend(saved);
  EXPECT_EQ(gPlayRecordMode, 1);
  EXPECT_EQ(Current(kPlayTurns), 33u);
}

// The mode chooses which best record a merge writes to, so an unknown one cannot be kept. Loading
// turns 7 into 0 and logs the number it found.
TEST_F(PlayRecordRunTest, AHostileRecordModeReadsAsModeZero) {
  PlayRecord hostile{};
  WritePlayRecordField(&hostile, kPlayMode, 7);
  WritePlayRecordField(&hostile, kPlayTurns, 12);
  // Set to 1 beforehand, so the 0 expected later is the work of the load.
  gPlayRecordMode = 1;
  std::string log;
  {
    // The capture lives in its own block so that it takes in just the load's message; the text
    // must be taken before the capture is gone.
    StderrCapture capture;
    LoadPlayRecordFromSuspend(hostile.bytes);
    log = capture.Take();
  }
  EXPECT_EQ(gPlayRecordMode, 0);
  EXPECT_NE(log.find("mode 7"), std::string::npos);
  // The rest of the loaded record is still usable: the merge copies its 12 turns into the best of
  // mode 0 and leaves mode 1 without a clear.
  SetCurrent(kPlayDefeated, 4);
  MergeBestPlayRecord();
  EXPECT_EQ(Best(0, kPlayDefeated), 4u);
  EXPECT_EQ(Best(0, kPlayTurns), 12u);
  EXPECT_EQ(Best(1, kPlayClears), 0u);
}

TEST_F(PlayRecordRunTest, BestRecordsTravelWhole) {
  uint8_t bytes[kBestPlayRecordsBytes];
  // Every byte gets a different value, so a shifted or swapped record would be noticed.
  for (int i = 0; i < kBestPlayRecordsBytes; ++i) bytes[i] = static_cast<uint8_t>(0x30 + i);
  LoadBestPlayRecords(bytes);
  // 0x30 + 16 = 0x40: the record of mode 1 starts right after the 16 bytes of mode 0.
  EXPECT_EQ(gBestPlayRecords[1].bytes[0], 0x40);
  uint8_t out[kBestPlayRecordsBytes];
  SaveBestPlayRecords(out);
  EXPECT_EQ(std::memcmp(out, bytes, sizeof bytes), 0);
}

}  // namespace
