// Suspend saves: the 52-byte unit form, the two alternating blocks, resuming
// and the one native pointer they carry.
#include "rules/save/suspend_save.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "engine/core/ram_layout.h"
#include "engine/core/random.h"
#include "engine/ui/menu.h"
#include "events/commands/control_commands.h"
#include "events/event_flags.h"
#include "port/core/lifecycle.h"
#include "rules/action_data.h"
#include "rules/battle_setup.h"
#include "rules/convoy.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/save/game_slots.h"
#include "rules/save/play_records.h"
#include "rules/traps.h"
#include "tests/harness/save/save_game_fixture.h"

namespace {

using SuspendSaveTest = SaveGameTest;

// What survives the 52-byte form of a unit with any field values: status
// bits 7, 11 and 15, support-mark bit 7 and the map sprite are dropped, the
// coordinate 63 and the experience 127 read back as 255, and every field is
// cut to its width.
MapUnit ExpectedAfterSuspendForm(const MapUnit& unit, uint8_t id) {
  MapUnit expected;
  // Zeroed first because the caller compares whole records with memcmp, so padding and dropped
  // fields such as the map sprite must have known bytes.
  std::memset(&expected, 0, sizeof expected);
  expected.id = id;
  expected.character = unit.character;
  expected.unitClass = unit.unitClass;
  expected.level = static_cast<int8_t>(unit.level & 0x1F);
  // Seven bits hold the experience, with 127 standing for 255. So 255 is stored as 127 and reads
  // back as 255, 127 reads back as 255 too, and 128 is cut to 0.
  expected.exp = (unit.exp & 0x7F) == 0x7F ? 255 : unit.exp & 0x7F;
  expected.aiFlags = unit.aiFlags;
  expected.state = unit.state;
  // Coordinates have six bits, and 63 is the stored form of 255: 255 & 0x3F is 63, which reads
  // back as 255, while 64 is cut to 0.
  expected.x = (unit.x & 0x3F) == 63 ? 255 : unit.x & 0x3F;
  expected.y = (unit.y & 0x3F) == 63 ? 255 : unit.y & 0x3F;
  expected.maxHp = unit.maxHp;
  expected.hp = unit.hp;
  // These seven share a five-bit width and come back without sign extension, so -1 reads back as
  // 31. The movement bonus below has only four bits, so there -1 reads back as 15.
  for (auto member : {&MapUnit::power, &MapUnit::skill, &MapUnit::speed, &MapUnit::defense,
                      &MapUnit::resistance, &MapUnit::luck, &MapUnit::conBonus}) {
    expected.*member = static_cast<int8_t>(unit.*member & 0x1F);
  }
  expected.moveBonus = static_cast<int8_t>(unit.moveBonus & 0xF);
  expected.rescue = unit.rescue;
  expected.ballistaEntry = unit.ballistaEntry & 0x7F;
  for (int i = 0; i < kUnitItemSlots; ++i) expected.items[i] = unit.items[i] & 0x3FFF;
  std::memcpy(expected.weaponExp, unit.weaponExp, sizeof unit.weaponExp);
  expected.status = unit.status & 0x777F;
  std::memcpy(expected.supports, unit.supports, sizeof unit.supports);
  expected.supportMarks = unit.supportMarks & 0x7F;
  expected.aiWord = unit.aiWord;
  expected.ai1Script = unit.ai1Script & 0x7F;
  expected.ai1Position = unit.ai1Position;
  expected.ai2Script = unit.ai2Script;
  expected.ai2Position = unit.ai2Position;
  expected.aiCounter = unit.aiCounter;
  return expected;
}

// Fills a unit with random bytes, packs and unpacks it, and compares the result with
// ExpectedAfterSuspendForm. The fixed seed gives the same trials on each run, so a reported trial
// number can be reproduced.
TEST_F(SuspendSaveTest, RandomUnitsRoundTripThroughTheSuspendForm) {
  std::mt19937 random(52);
  MapUnit* destination = UnitBySlot(0x85);
  for (int trial = 0; trial < 3000; ++trial) {
    SCOPED_TRACE(testing::Message() << "trial " << trial);
    MapUnit unit;
    uint8_t* raw = reinterpret_cast<uint8_t*>(&unit);
    for (size_t i = 0; i < sizeof unit; ++i) raw[i] = static_cast<uint8_t>(random());
    // The random bytes also overwrote the pointers, so the sheets are replaced with real ones
    // before the packer uses them; it stores their numbers, not their addresses.
    unit.character = CharacterSheetOf(1 + static_cast<int>(random() % 200));
    unit.unitClass = ClassSheetOf(1 + static_cast<int>(random() % 9));
    unit.mapSprite = nullptr;
    // Random bytes seldom hit the values with a special stored form, so four trials in ten force
    // one: experience 255 and 127, and a coordinate of 63 and 255.
    if (trial % 10 == 0) unit.exp = 255;
    if (trial % 10 == 1) unit.exp = 127;
    if (trial % 10 == 2) unit.x = 63;
    if (trial % 10 == 3) unit.y = 255;
    // Must be computed before the destination is overwritten below, because it takes the slot's
    // own id from there.
    const MapUnit expected = ExpectedAfterSuspendForm(unit, destination->id);

    uint8_t packed[kSuspendUnitBytes];
    // The buffer and later the destination start with junk patterns, so a bit the packer skips or
    // a field the unpacker forgets to clear shows up in the comparison.
    std::memset(packed, 0xCC, sizeof packed);
    PackSuspendUnit(&unit, packed);
    std::memset(destination, 0x3C, sizeof *destination);
    // The packed form does not carry the id. It belongs to the slot, so it is put back after the
    // fill and must survive the unpacking.
    destination->id = expected.id;
    UnpackSuspendUnit(packed, destination);
    ASSERT_EQ(std::memcmp(destination, &expected, sizeof expected), 0);
  }
}

// Pins the stored bit positions, which a round trip cannot do: a packer and unpacker that moved a
// field together would still agree, but blocks already saved would read back wrongly.
TEST_F(SuspendSaveTest, TheSuspendFormSplitsFieldsWhereItSays) {
  MapUnit unit;
  std::memset(&unit, 0, sizeof unit);
  unit.character = CharacterSheetOf(0x21);
  unit.unitClass = ClassSheetOf(3);
  unit.status = 0x0008;  // bit 3 travels in byte 2
  unit.ai1Script = 0x7F;
  unit.supportMarks = 0x7F;
  unit.items[0] = 0x3FFF;
  unit.exp = 255;
  unit.x = 255;
  unit.y = 2;
  unit.level = 31;
  unit.moveBonus = 15;
  unit.items[3] = 0x3FFF;
  unit.ballistaEntry = 5;
  uint8_t packed[kSuspendUnitBytes];
  PackSuspendUnit(&unit, packed);
  EXPECT_EQ(packed[0], 0x21);
  EXPECT_EQ(packed[1], 3);
  EXPECT_EQ(packed[2], 0xFF) << "status bit 3 and the AI1 script";
  // Item 0 takes the low 14 bits of this little-endian halfword and two support marks the top two,
  // so 0x3FFF with both marks set gives 0xFFFF.
  EXPECT_EQ(packed[8] | packed[9] << 8, 0xFFFF) << "item 0 and support marks 1-2";
  EXPECT_EQ(packed[11] >> 6, 3) << "support marks 3-4";
  EXPECT_EQ(packed[13] >> 6, 3) << "support marks 5-6";
  EXPECT_EQ(packed[16], 0x7F) << "experience 255 is stored as 127";
  // Level 31 fills bits 0-4 with 0x1F. An x of 255 is stored as 63, whose low three bits fill bits
  // 5-7 with 0xE0; its other three bits open the next byte.
  EXPECT_EQ(packed[36], 0x1F | 0xE0) << "level, and x bits 0-2";
  EXPECT_EQ(packed[37] & 0x07, 0x07) << "x bits 3-5";
  EXPECT_EQ(packed[37] >> 3, 2) << "y";
  EXPECT_EQ(packed[44], 0xFF) << "movement bonus and item 3 bits 0-3";
  // The ballista entry 5 sits in the low seven bits and support-mark bit 0 in the top bit, which
  // gives 0x80 | 0x05.
  EXPECT_EQ(packed[48], 0x85) << "support-mark bit 0 and the ballista entry";

  // An empty record is a zero character and nothing else.
  MapUnit empty;
  std::memset(&empty, 0, sizeof empty);
  // The buffer still holds the previous unit, so the zeros below show that the packer clears all
  // of it for an empty record.
  PackSuspendUnit(&empty, packed);
  for (uint8_t byte : packed) EXPECT_EQ(byte, 0);
}

// The 3 passed to the suspend functions names the suspend as a whole, while IsSaveBlockValid takes
// a block: 3 is block A and 4 is block B. On freshly formatted memory the first save goes to B and
// the second to A.
TEST_F(SuspendSaveTest, TwoSavesLandInDifferentBlocksAndTheNewerIsSelected) {
  ArmyUnit(1, 3);
  EXPECT_FALSE(IsSuspendSaveValid(3));
  EXPECT_EQ(gSelectedSuspendBlock, kNoSuspendBlock);
  gPlayState.turn = 5;
  SaveSuspendedGame(3);
  EXPECT_TRUE(IsSaveBlockValid(4));
  EXPECT_FALSE(IsSaveBlockValid(3));
  EXPECT_TRUE(IsNewerSuspendInBlockB());
  // The validity check also makes the choice: it sets gSelectedSuspendBlock to 0 for block A, 1
  // for block B or kNoSuspendBlock. The turn number serves as a tag that tells which save was
  // read.
  ASSERT_TRUE(IsSuspendSaveValid(3));
  EXPECT_EQ(gSelectedSuspendBlock, 1);

  gPlayState.turn = 6;
  SaveSuspendedGame(3);
  EXPECT_TRUE(IsSaveBlockValid(3));
  EXPECT_TRUE(IsSaveBlockValid(4));
  EXPECT_FALSE(IsNewerSuspendInBlockB());
  ASSERT_TRUE(IsSuspendSaveValid(3));
  EXPECT_EQ(gSelectedSuspendBlock, 0);
  PlayState state;
  ASSERT_TRUE(ReadSuspendPlayState(3, &state));
  EXPECT_EQ(state.turn, 6);

  // Any other entry is never a suspend.
  EXPECT_FALSE(IsSuspendSaveValid(4));
  EXPECT_FALSE(ReadSuspendPlayState(0, &state));
}

TEST_F(SuspendSaveTest, ADamagedNewerBlockFallsBackToTheOlder) {
  gPlayState.turn = 5;
  SaveSuspendedGame(3);  // block B
  gPlayState.turn = 6;
  SaveSuspendedGame(3);  // block A, the newer
  // Flips one bit 3000 bytes into block A, which starts at 216. That is enough to make the block
  // invalid, so the selection falls back to B and turn 5.
  SaveImage(216 + 3000)[0] ^= 0x40;
  ASSERT_TRUE(IsSuspendSaveValid(3));
  EXPECT_EQ(gSelectedSuspendBlock, 1);
  PlayState state;
  ASSERT_TRUE(ReadSuspendPlayState(3, &state));
  EXPECT_EQ(state.turn, 5);
  // Block B starts at 8288. With both blocks damaged there is nothing left to select.
  SaveImage(8288 + 100)[0] ^= 0x40;
  EXPECT_FALSE(IsSuspendSaveValid(3));
  EXPECT_EQ(gSelectedSuspendBlock, kNoSuspendBlock);
}

// Power lost part-way through a save: the first writes land whole, every
// later one stops after a few bytes.
struct PowerCut {
  // The counters are static because the write routine is installed as a plain function and has no
  // object to carry them; the test sets both before each cut save.
  static inline int wholeWrites = 0;
  static inline int tornAfter = 0;
  // With one whole write left and tornAfter at 20, writes of 100, 100 and 8 bytes land as 100, 20
  // and 8: a write no longer than tornAfter still arrives complete.
  static void Write(const void* source, uint32_t destination, int length) {
    int count = length;
    if (wholeWrites > 0) {
      --wholeWrites;
    } else if (tornAfter < count) {
      count = tornAfter;
    }
    std::memcpy(ConsoleAddress<uint8_t>(destination), source, static_cast<size_t>(count));
  }
};

TEST_F(SuspendSaveTest, ATornWriteLeavesThePreviousSuspendSelected) {
  FaultySaveRam::ResetLog();
  SaveSuspendedGame(3);
  // An undisturbed save is counted first to learn how many cut points there are. The check below
  // keeps the loop from passing with next to nothing to try.
  const int writesOfASave = static_cast<int>(FaultySaveRam::Faults().writes.size());
  ASSERT_GT(writesOfASave, 10);
  // Power lost before each write of the save in turn.
  for (int tornAfter : {0, 20, 60}) {
    for (int wholeWrites = 0; wholeWrites < writesOfASave; ++wholeWrites) {
      SCOPED_TRACE(testing::Message() << wholeWrites << " whole writes, then " << tornAfter << " bytes each");
      // Each cut point starts from the normal backend and formatted memory, so the blocks
      // alternate in the same way each time: the three saves go to B, A and B, and the cut save
      // aims at A.
      FaultySaveRam::Install();
      FormatSaveRam();
      gPlayState.turn = 5;
      SaveSuspendedGame(3);
      SaveSuspendedGame(3);
      gPlayState.turn = 6;
      SaveSuspendedGame(3);  // the previous suspend, in block B
      ASSERT_TRUE(IsSuspendSaveValid(3));
      ASSERT_EQ(gSelectedSuspendBlock, 1);

      // Only the write routine is replaced; reading and verifying still use the console's routines
      // and so see what really landed.
      ProbeSaveRamWith({kConsoleSaveRamRoutines.read, kConsoleSaveRamRoutines.verify, PowerCut::Write});
      PowerCut::wholeWrites = wholeWrites;
      PowerCut::tornAfter = tornAfter;
      gPlayState.turn = 7;
      SaveSuspendedGame(3);
      // The normal backend returns before the checks, as after a restart. It has to keep the
      // memory contents, since the checks read what the cut save left behind.
      FaultySaveRam::Install();

      ASSERT_TRUE(IsSuspendSaveValid(3));
      EXPECT_EQ(gSelectedSuspendBlock, 1);
      PlayState state;
      ASSERT_TRUE(ReadSuspendPlayState(3, &state));
      EXPECT_EQ(state.turn, 6);
    }
  }
}

TEST_F(SuspendSaveTest, ResumingRollsTheSameFutureAsTheSave) {
  SeedRandom(11);
  // Moves the generator away from its seed, so a resume that merely seeded it again would be
  // noticed.
  for (int i = 0; i < 5; ++i) NextRandom();
  SaveSuspendedGame(3);
  uint16_t afterSave[8];
  for (uint16_t& roll : afterSave) roll = NextRandom();
  // With the eight recorded rolls, the generator is now 45 draws past the save, and only a
  // restored state can give the same eight again.
  for (int i = 0; i < 37; ++i) NextRandom();
  ASSERT_TRUE(IsSuspendSaveValid(3));
  LoadSuspendedGame(3);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(NextRandom(), afterSave[i]) << "roll " << i;
}

// Sets a distinctive value in each kind of saved state, saves, wipes the live state, resumes and
// compares. A new piece of suspended state needs all three steps here: set, wiped and checked.
TEST_F(SuspendSaveTest, ResumingRestoresTheWholeChapter) {
  // The uneven steps leave empty slots between occupied ones. The second arguments of the three
  // loops do not overlap, so a unit restored to the wrong side would not match.
  for (int id = 1; id <= kSuspendPlayerUnits; id += 5) ArmyUnit(id, id);
  for (int id = 0x81; id < 0x81 + kSuspendEnemyUnits; id += 7) ArmyUnit(id, 60 + id % 64);
  for (int id = 0x41; id < 0x41 + kSuspendOtherUnits; id += 3) ArmyUnit(id, 150 + id % 64);
  UnitBySlot(1)->hp = 3;
  // 0x1234 has none of the bits 7, 11 and 15 that the form drops, so it comes back unchanged.
  UnitBySlot(1)->status = 0x1234;
  UnitBySlot(1)->rescue = 0x86;
  UnitBySlot(0x81)->aiWord = 0xBEEF;
  MapUnit before[256];
  // Slots without a unit record stay zeroed, so their null character makes the comparison below
  // skip them.
  std::memset(before, 0, sizeof before);
  for (int id = 0; id < 256; ++id) {
    if (const MapUnit* unit = UnitBySlot(id)) before[id] = *unit;
  }
  gTrapList[0] = {3, 4, kTrapBallista, {1, 2, 3, 4, 5}};
  gTrapList[63] = {9, 9, kTrapLight, {2, 0, 0, 0, 0}};
  gActionData.subject = 0x81;
  gActionData.actionId = 9;
  gActionData.unused20[5] = 0x77;
  gConvoy[99] = 0x3F01;
  WriteRecordField(&gCharacterRecords[2], kRecordBattles, 400);
  gChapterClearRecords[0] = 0xABCD;
  RaiseEventFlag(40);
  RaiseEventFlag(41);  // past the chapter flags a suspend keeps
  RaiseEventFlag(250);
  SetEventCounter(0x01020304);
  uint8_t record[kPlayRecordBytes];
  // Byte i holds 0xA0 + i, so a shifted byte shows. Byte 14 starts as 0xAE; bits 114 to 117 are
  // its bits 2 to 5, and setting them to 1 makes it 0x86.
  for (int i = 0; i < kPlayRecordBytes; ++i) record[i] = static_cast<uint8_t>(0xA0 + i);
  // The record mode (bits 114..117) of a save is 0 or 1; anything else reads as 0.
  record[14] = static_cast<uint8_t>((record[14] & ~0x3C) | 1 << 2);
  LoadPlayRecordFromSuspend(record);
  SetMenuOverride(79, kMenuOverrideAvailability, {.availability = MenuItemHidden});
  gPlayState.chapter = 9;
  gPlayState.turn = 14;
  gPlayState.slot = 2;
  gPlayState.phase = 0x80;
  // The word has to be set before SaveGame(2), and the play state's slot must be 2 as well,
  // because the resume gets the word from that game slot and not from the suspend block.
  SetSaveExtraWord(0x5151);
  SaveGame(2);  // the bonus word a resume reads back
  gMapScreenState.resumed = 1;
  SaveSuspendedGame(3);
  EXPECT_EQ(gMapScreenState.resumed, 0);
  // Copied after the save, so any change the save itself makes to the play state is part of what
  // the resume must restore.
  const PlayState saved = gPlayState;

  // From here on the live state is wiped, so the values checked after the resume can only have
  // come from save memory.
  WipeAllUnitRecords();
  std::memset(gTrapList, 0, sizeof gTrapList);
  std::memset(&gActionData, 0, sizeof gActionData);
  ClearConvoy();
  std::memset(gCharacterRecords, 0, sizeof gCharacterRecords);
  std::memset(gChapterClearRecords, 0, sizeof gChapterClearRecords);
  ClearPermanentEventFlags();
  ClearChapterEventFlags();
  // Flag 41 is lowered by hand because the suspend does not carry it: left raised, it could still
  // be set after the resume and fail the check below.
  LowerEventFlag(41);
  SetEventCounter(0);
  const uint8_t noRecord[kPlayRecordBytes] = {};
  LoadPlayRecordFromSuspend(noRecord);
  ResetMenuOverrides();
  std::memset(&gPlayState, 0, sizeof gPlayState);
  SetSaveExtraWord(0);

  ASSERT_TRUE(IsSuspendSaveValid(3));
  LoadSuspendedGame(3);
  for (int id = 1; id < 256; ++id) {
    // The saved ranges are written out as numbers, 1-51, 0x81-0xB2 and 0x41-0x4A, so a change to
    // the unit-count constants does not silently move this check along with them.
    const bool kept =
        (id >= 1 && id <= 51) || (id >= 0x81 && id < 0x81 + 50) || (id >= 0x41 && id < 0x41 + 10);
    if (!kept || !before[id].character) continue;
    SCOPED_TRACE(testing::Message() << "unit " << id);
    const MapUnit expected = ExpectedAfterSuspendForm(before[id], static_cast<uint8_t>(id));
    EXPECT_EQ(std::memcmp(UnitBySlot(id), &expected, sizeof expected), 0);
  }
  EXPECT_EQ(gTrapList[0].kind, kTrapBallista);
  EXPECT_EQ(gTrapList[0].data[4], 5);
  EXPECT_EQ(gTrapList[63].kind, kTrapLight);
  EXPECT_EQ(gActionData.subject, 0x81);
  EXPECT_EQ(gActionData.actionId, 9);
  EXPECT_EQ(gActionData.unused20[5], 0x77);
  EXPECT_EQ(gConvoy[99], 0x3F01);
  EXPECT_EQ(ReadRecordField(&gCharacterRecords[2], kRecordBattles), 400u);
  EXPECT_EQ(gChapterClearRecords[0], 0xABCDu);
  EXPECT_TRUE(EventFlagIsSet(40));
  EXPECT_FALSE(EventFlagIsSet(41));
  EXPECT_TRUE(EventFlagIsSet(250));
  EXPECT_EQ(GetEventCounter(), 0x01020304u);
  uint8_t restored[kPlayRecordBytes];
  // The play record is read back by saving it again, so this covers both directions of its
  // conversion.
  SavePlayRecordToSuspend(restored);
  EXPECT_EQ(std::memcmp(restored, record, sizeof record), 0);
  uint8_t hidden[16];
  SaveHiddenMenuItems(hidden);
  EXPECT_EQ(hidden[0], 79);
  EXPECT_EQ(std::memcmp(&gPlayState, &saved, sizeof saved), 0);
  EXPECT_EQ(GetSaveExtraWord(), 0x5151u);
}

TEST_F(SuspendSaveTest, UnitsPastTheSavedOnesAreReportedOnceAndNotKept) {
  // Slot 52 is the first past the 51 saved player units, and 0x41 + 10, which is 0x4B, the first
  // past the 10 saved others.
  ArmyUnit(52, 8);
  ArmyUnit(0x41 + 10, 9);
  StderrCapture capture;
  SaveSuspendedGame(3);
  SaveSuspendedGame(3);
  const std::string log = capture.Take();
  EXPECT_NE(log.find("unit 52"), std::string::npos) << log;
  // The first and last match being the same place means one report for two saves. The check above
  // is needed too, since a missing message would also make both searches equal.
  EXPECT_EQ(log.find("unit 52"), log.rfind("unit 52")) << "once";
  ASSERT_TRUE(IsSuspendSaveValid(3));
  LoadSuspendedGame(3);
  // Nothing was wiped before the resume, so the load itself has to empty the slots that the
  // suspend does not carry.
  EXPECT_EQ(UnitBySlot(52)->character, nullptr);
  EXPECT_EQ(UnitBySlot(0x4B)->character, nullptr);
}

TEST_F(SuspendSaveTest, NothingIsSavedWhenSuspendsAreOffOrSaveMemoryIsAbsent) {
  gPlayState.flags = kPlayStateSuspendOff;
  SaveSuspendedGame(3);
  EXPECT_TRUE(FaultySaveRam::Faults().writes.empty());
  gPlayState.flags = 0;
  SaveRamFaults absent;
  absent.absent = true;
  FaultySaveRam::Install(absent);
  // Emptied after the installation, so that only writes made by the save below would count.
  FaultySaveRam::ResetLog();
  SaveSuspendedGame(3);
  EXPECT_TRUE(FaultySaveRam::Faults().writes.empty());
  EXPECT_FALSE(IsSuspendSaveValid(3));
}

// The strike list pointer is followed only inside the installed ROM or an
// event's strike records, 4-byte aligned and with room for 7 entries;
// anything else is cleared.
TEST_F(SuspendSaveTest, OnlyANullOrRomStrikeListPointerIsKept) {
  // Eight words are 32 bytes, more than the 28 a strike list needs, and they are aligned, so this
  // pointer can only be refused for where it lies.
  const auto heap = std::make_unique<uint32_t[]>(8);
  const uintptr_t romEnd = kRomBase + InstalledRomSize();
  struct Case {
    const char* name;
    uintptr_t pointer;
    bool kept;
  };
  // Seven entries of 4 bytes take 28 bytes: a list at romEnd - 28 just fits, while one at romEnd -
  // 24 has room for six.
  const Case cases[] = {
      {"null", 0, true},
      {"ROM", kRomBase + 0x100, true},
      {"the last 7 entries of the ROM", romEnd - 28, true},
      {"running past the ROM", romEnd - 24, false},
      {"past the installed ROM", romEnd + 0x100, false},
      {"odd ROM address", kRomBase + 0x101, false},
      {"save memory", kSaveRamBase + 0x100, false},
      {"external RAM", kEwramBase + 0x100, false},
      {"internal RAM", kIwramBase + 0x100, false},
      {"heap", reinterpret_cast<uintptr_t>(heap.get()), false},
      {"an event's strike records", reinterpret_cast<uintptr_t>(gScriptedStrikeRecords), true},
      {"the last 7 of the event's records",
       reinterpret_cast<uintptr_t>(gScriptedStrikeRecords + kScriptedStrikeRecordCount - 7), true},
      {"running past the event's records",
       reinterpret_cast<uintptr_t>(gScriptedStrikeRecords + kScriptedStrikeRecordCount - 6), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gActionData.scriptedStrikes = reinterpret_cast<const uint8_t*>(c.pointer);
    SaveSuspendedGame(3);
    // Replaced by a different valid ROM pointer after the save, so a load that left the field
    // alone would not pass for one that restored or cleared it.
    gActionData.scriptedStrikes = reinterpret_cast<const uint8_t*>(kRomBase + 0x200);
    ASSERT_TRUE(IsSuspendSaveValid(3));
    StderrCapture capture;
    LoadSuspendedGame(3);
    const std::string log = capture.Take();
    EXPECT_EQ(reinterpret_cast<uintptr_t>(gActionData.scriptedStrikes), c.kept ? c.pointer : 0);
    // A message is expected exactly when the pointer is refused; a null pointer counts as kept and
    // stays silent.
    EXPECT_EQ(log.empty(), c.kept) << log;
  }
}

// A mounted unit's entry comes from the block as it is: one that names no
// ballista leaves the unit dismounted, and unmounting it later is harmless.
TEST_F(SuspendSaveTest, AMountedUnitWhoseEntryNamesNoBallistaResumesDismounted) {
  struct Case {
    const char* name;
    int entry;
    bool mounted;
  };
  // The entries index the trap list built below: 0 is a light, 1 the ballista and 2 the end mark.
  // 100 lies past the list but fits the seven stored bits, so it reaches the load uncut.
  const Case cases[] = {
      {"the ballista", 1, true},
      {"a light", 0, false},
      {"the end of the list", 2, false},
      {"past the list", 100, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The list is rebuilt for each case, since the resume and the unmounting may have changed it
    // in the one before.
    ClearTrapList();
    gTrapList[0] = {2, 2, kTrapLight, {2, 0, 0, 0, 0}};
    gTrapList[1] = {5, 5, kTrapBallista, {54, 0, 1, 5, 0}};
    const TrapEntry light = gTrapList[0];
    MapUnit* unit = ArmyUnit(1, 1);
    unit->x = unit->y = 5;
    unit->state |= kUnitOnBallista;
    unit->ballistaEntry = static_cast<uint8_t>(c.entry);
    SaveSuspendedGame(3);
    ASSERT_TRUE(IsSuspendSaveValid(3));
    StderrCapture capture;
    LoadSuspendedGame(3);
    unit = UnitBySlot(1);
    EXPECT_EQ((unit->state & kUnitOnBallista) != 0, c.mounted);
    EXPECT_EQ(capture.Take().empty(), c.mounted);

    // Also called for units that the load has already dismounted. It must not follow their stored
    // entry then: the light at entry 0 and the end mark at entry 2 have to stay as they were.
    UnmountBallista(unit);
    EXPECT_EQ(unit->state & kUnitOnBallista, 0u);
    EXPECT_EQ(std::memcmp(&gTrapList[0], &light, sizeof light), 0);
    EXPECT_EQ(gTrapList[2].kind, kTrapEnd);
  }
}

}  // namespace
