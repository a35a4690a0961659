// Game slots: saving, loading, copying and erasing the three slots, and the
// new game that starts one.
#include "rules/save/game_slots.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/bit_field.h"
#include "engine/core/ram_layout.h"
#include "events/event_flags.h"
#include "flow/world_map.h"
#include "rules/convoy.h"
#include "rules/save/play_records.h"
#include "rules/save/suspend_save.h"
#include "tests/harness/save/save_game_fixture.h"

namespace {

using GameSlotsTest = SaveGameTest;

// The convoy's use counts are six bits each packed from byte 100, so count
// 1 straddles bytes 100 and 101 and count 99 fills the top of byte 174.
TEST_F(GameSlotsTest, ConvoyUsesPackAcrossByteBoundaries) {
  struct Case {
    int slot;
    int firstByte;
    uint8_t first;
    uint8_t second;
  };
  // Slot 1's count fills bits 6 to 11: two bits at the top of byte 100 (0xC0) and four at the
  // bottom of byte 101 (0x0F). Slot 99's starts at bit 594, which is bit 2 of byte 174, hence
  // 0xFC.
  const Case cases[] = {{0, 100, 0x3F, 0x00}, {1, 100, 0xC0, 0x0F}, {99, 174, 0xFC, 0x00}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "convoy slot " << c.slot);
    ClearConvoy();
    // The low byte is the item kind and the high byte its use count. A count of 63 sets all six
    // bits, so the packed bytes show exactly where the field lies.
    gConvoy[c.slot] = 0x3F00 | 0xA5;
    uint8_t packed[kPackedConvoyBytes];
    PackConvoy(packed);
    EXPECT_EQ(packed[c.slot], 0xA5);
    EXPECT_EQ(packed[c.firstByte], c.first);
    EXPECT_EQ(packed[c.firstByte + 1], c.second);
    int nonZero = 0;
    for (int i = 100; i < kPackedConvoyBytes; ++i) nonZero += packed[i] != 0;
    // Counts the bytes touched in the whole count area, so a bit that strays into another slot's
    // count is caught too.
    EXPECT_EQ(nonZero, c.second ? 2 : 1);
    // A hundred counts of six bits take 75 bytes, 100 to 174, which leaves byte 175 at zero.
    EXPECT_EQ(packed[175], 0);
    ClearConvoy();
    UnpackConvoy(packed);
    EXPECT_EQ(gConvoy[c.slot], 0x3FA5);
  }
  // Every slot with its own kind and count comes back.
  for (int i = 0; i < kConvoySize; ++i) gConvoy[i] = static_cast<uint16_t>((i + 1) | (i % 64) << 8);
  uint8_t packed[kPackedConvoyBytes];
  PackConvoy(packed);
  ClearConvoy();
  UnpackConvoy(packed);
  for (int i = 0; i < kConvoySize; ++i) EXPECT_EQ(gConvoy[i], (i + 1) | (i % 64) << 8) << i;
}

// Fills each part of the game with telling values, saves to slot 1, wipes memory and loads. Since
// the wipe comes in between, what matches afterwards can only have come from the slot.
TEST_F(GameSlotsTest, SaveWipeAndLoadRoundTripTheGame) {
  std::vector<MapUnit> army;
  for (int id = 1; id <= kSavedPlayerUnits; ++id) {
    if (id % 6 == 0) continue;  // some empty records
    MapUnit* unit = ArmyUnit(id, id + 10);
    // These three fields are set to values that must not come back: loading restores HP to the
    // maximum and clears status and support marks.
    unit->hp = 1;
    unit->status = 0x0312;
    unit->supportMarks = 0x55;
  }
  // Copies the records by value, empty ones included, because the wipe below clears the originals.
  // Unit id sits at index id - 1.
  for (int id = 1; id <= kSavedPlayerUnits; ++id) army.push_back(*UnitBySlot(id));
  for (int i = 0; i < kConvoySize; i += 7) gConvoy[i] = static_cast<uint16_t>((i + 3) | 20 << 8);
  WriteRecordField(&gCharacterRecords[5], kRecordKills, 123);
  gChapterClearRecords[3] = 0x12345678;
  RaiseEventFlag(101);
  RaiseEventFlag(300);
  RaiseEventFlag(7);  // a chapter flag: not in game slots
  gPlayState.chapter = 12;
  gPlayState.turn = 33;
  gPlayState.gold = 45678;
  gPlayState.route = 2;
  std::strcpy(gPlayState.playerName, "Ilse");
  PlayFrameCounter() = 98765;
  SetSaveExtraWord(0xCAFEF00D);
  const uint8_t worldRandom[6] = {1, 2, 3, 4, 5, 6};
  CopyWorldMapRandomCaptureIn(&GetWorldMapState(), worldRandom);
  uint8_t best[kBestPlayRecordsBytes];
  // Gives neighbouring bytes different values, so shifted or partly copied records would not
  // compare equal.
  for (int i = 0; i < kBestPlayRecordsBytes; ++i) best[i] = static_cast<uint8_t>(i * 7);
  LoadBestPlayRecords(best);
  // Taken before the save, to compare with the loaded state after gPlayState has been zeroed.
  const PlayState played = gPlayState;

  SaveGame(1);
  EXPECT_TRUE(IsSaveBlockValid(1));
  EXPECT_EQ(Header().lastSlot, 1);
  // Unit 1 carries character 11, so saving marks that character as seen. Record 6 was skipped
  // above, so 16 stays unseen.
  EXPECT_TRUE(IsCharacterSeen(11, nullptr));
  EXPECT_FALSE(IsCharacterSeen(16, nullptr)) << "record 6 is empty";

  WipeAllUnitRecords();
  ClearConvoy();
  std::memset(gCharacterRecords, 0, sizeof gCharacterRecords);
  std::memset(gChapterClearRecords, 0, sizeof gChapterClearRecords);
  ClearPermanentEventFlags();
  ClearChapterEventFlags();
  std::memset(&gPlayState, 0, sizeof gPlayState);
  SetSaveExtraWord(0);
  const uint8_t zero[kBestPlayRecordsBytes] = {};
  LoadBestPlayRecords(zero);
  CopyWorldMapRandomCaptureIn(&GetWorldMapState(), zero);
  // Neither zero nor the saved count, so the 98765 found later must have been set by the load.
  PlayFrameCounter() = 5;

  LoadGame(1);
  for (int id = 1; id <= kSavedPlayerUnits; ++id) {
    SCOPED_TRACE(testing::Message() << "unit " << id);
    const MapUnit& was = army[static_cast<size_t>(id - 1)];
    const MapUnit* unit = UnitBySlot(id);
    // Stops the test on a mismatch, since the remaining fields would then belong to different
    // units. Empty records are compared by this pointer alone.
    ASSERT_EQ(unit->character, was.character);
    if (!was.character) continue;
    EXPECT_EQ(unit->hp, was.maxHp) << "HP comes back at the maximum";
    EXPECT_EQ(unit->status, 0);
    EXPECT_EQ(unit->supportMarks, 0);
    EXPECT_EQ(unit->level, was.level);
    EXPECT_EQ(unit->exp, was.exp);
    EXPECT_EQ(unit->x, was.x);
    EXPECT_EQ(unit->y, was.y);
    EXPECT_EQ(unit->state, was.state);
    EXPECT_EQ(std::memcmp(unit->items, was.items, sizeof was.items), 0);
    EXPECT_EQ(std::memcmp(unit->supports, was.supports, sizeof was.supports), 0);
  }
  // Every seventh slot was filled, and the others must come back empty rather than keep old
  // contents.
  for (int i = 0; i < kConvoySize; ++i) EXPECT_EQ(gConvoy[i], i % 7 == 0 ? ((i + 3) | 20 << 8) : 0) << i;
  EXPECT_EQ(ReadRecordField(&gCharacterRecords[5], kRecordKills), 123u);
  EXPECT_EQ(gChapterClearRecords[3], 0x12345678u);
  EXPECT_TRUE(EventFlagIsSet(101));
  EXPECT_TRUE(EventFlagIsSet(300));
  EXPECT_FALSE(EventFlagIsSet(7));
  EXPECT_EQ(gPlayState.chapter, played.chapter);
  EXPECT_EQ(gPlayState.turn, played.turn);
  EXPECT_EQ(gPlayState.gold, played.gold);
  EXPECT_EQ(gPlayState.route, played.route);
  EXPECT_STREQ(gPlayState.playerName, "Ilse");
  EXPECT_EQ(gPlayState.slot, 1);
  EXPECT_EQ(gPlayState.savedPlayFrames, 98765u);
  EXPECT_EQ(PlayFrameCounter(), 98765u);
  EXPECT_EQ(GetSaveExtraWord(), 0xCAFEF00Du);
  uint8_t random[6];
  CopyWorldMapRandomCaptureOut(&GetWorldMapState(), random);
  EXPECT_EQ(std::memcmp(random, worldRandom, sizeof random), 0);
  uint8_t loaded[kBestPlayRecordsBytes];
  // Writes the records in memory out to a buffer, which is how the test gets at the loaded ones.
  SaveBestPlayRecords(loaded);
  EXPECT_EQ(std::memcmp(loaded, best, sizeof best), 0);
}

// A unit at the caps goes through the 36-byte form unchanged.
TEST_F(GameSlotsTest, AUnitAtItsCapsComesBackUnchanged) {
  MapUnit* unit = ArmyUnit(1, 3);
  unit->level = 20;
  // HP equals the maximum, so the refill on loading changes nothing and the whole record can be
  // compared byte for byte.
  unit->maxHp = unit->hp = 60;
  unit->power = unit->skill = unit->speed = unit->defense = unit->resistance = unit->luck = 30;
  const MapUnit before = *unit;
  SaveGame(0);
  WipeAllUnitRecords();
  LoadGame(0);
  EXPECT_EQ(std::memcmp(UnitBySlot(1), &before, sizeof before), 0);
}

TEST_F(GameSlotsTest, SavingOrLoadingASlotInvalidatesBothSuspendBlocks) {
  ArmyUnit(1, 3);
  // Saving comes first on purpose: the second pass loads the slot 0 that the first one wrote.
  for (bool loading : {false, true}) {
    SCOPED_TRACE(loading ? "load" : "save");
    // Two suspends in a row fill both blocks, 3 and 4, so the test can see that each is
    // invalidated.
    SaveSuspendedGame(3);
    SaveSuspendedGame(3);
    ASSERT_TRUE(IsSaveBlockValid(3));
    ASSERT_TRUE(IsSaveBlockValid(4));
    if (loading) {
      LoadGame(0);
    } else {
      SaveGame(0);
    }
    EXPECT_FALSE(IsSaveBlockValid(3));
    EXPECT_FALSE(IsSaveBlockValid(4));
    EXPECT_FALSE(IsSuspendSaveValid(3));
  }
}

// The new play-through id is the smallest one that is neither a clear mark
// in the header nor the id of a valid slot, the slot being started included.
TEST_F(GameSlotsTest, ANewGameTakesTheSmallestFreePlayThroughId) {
  // Describes the ids already taken: clearMarks go into the header, and slotIds pair a slot with
  // the id saved in it. With marks 1 and 3 and a slot holding 4, the smallest id left is 2.
  struct Case {
    const char* name;
    std::vector<uint8_t> clearMarks;
    std::vector<std::pair<int, uint8_t>> slotIds;
    int expected;
  };
  const Case cases[] = {
      {"fresh save memory", {}, {}, 1},
      {"marks 1 and 2", {1, 2}, {}, 3},
      {"a mark and another slot", {1}, {{2, 2}}, 3},
      {"a gap", {1, 3}, {{2, 4}}, 2},
      {"the started slot's own id", {}, {{0, 1}}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FormatSaveRam();
    SaveHeader header;
    // The header is read, changed and written back whole, so its other fields keep their formatted
    // values.
    ASSERT_TRUE(ReadSaveHeader(&header));
    for (size_t i = 0; i < c.clearMarks.size(); ++i) header.clearMarks[i] = c.clearMarks[i];
    WriteSaveHeader(&header);
    for (const auto& [slot, id] : c.slotIds) {
      // SaveGame stores the id found in the play state, so it is set just before each save.
      gPlayState.playThroughId = id;
      SaveGame(slot);
    }
    InitNewGameSave(0, false, 1, 0);
    EXPECT_EQ(gPlayState.playThroughId, c.expected);
    PlayState saved;
    ASSERT_TRUE(ReadSavedPlayState(0, &saved));
    EXPECT_EQ(saved.playThroughId, c.expected);
    // The new game also records how many clear marks the header held, for instance 2 for the marks
    // 1 and 3.
    EXPECT_EQ(ReadBitField(saved.packedWord, kPackedClearMarksFirst, kPackedClearMarksWidth),
              c.clearMarks.size());
  }
}

// Leaves traces of an old game in memory, starts a hard game in slot 2, and checks both memory and
// the saved slot. The old units, convoy and flags must be gone, while the route and one option bit
// carry over.
TEST_F(GameSlotsTest, ANewGameWritesAFreshSlot) {
  ArmyUnit(4, 9);
  gConvoy[0] = 0x105;
  RaiseEventFlag(150);
  gPlayState.route = 3;
  gPlayState.chapter = 20;
  // Sets the difficulty bit beforehand, so the test can tell whether the new game kept it.
  GameOptions() = 1u << 21;
  PlayFrameCounter() = 777;
  SaveSuspendedGame(3);
  ASSERT_TRUE(IsSuspendSaveValid(3));

  // Route 0 and a last argument of -1 both mean keep what is there: route 3 and option bit 21
  // survive.
  InitNewGameSave(2, true, 0, -1);
  EXPECT_FALSE(IsSuspendSaveValid(3));
  EXPECT_TRUE(IsSaveBlockValid(2));
  EXPECT_EQ(Header().lastSlot, 2);
  PlayState saved;
  ASSERT_TRUE(ReadSavedPlayState(2, &saved));
  EXPECT_EQ(saved.chapter, 0);
  EXPECT_EQ(saved.slot, 2);
  EXPECT_EQ(saved.route, 3) << "route 0 keeps the route";
  EXPECT_TRUE(saved.flags & kPlayStateHard);
  EXPECT_EQ(saved.gameOptions, 0x20u | 1u << 21) << "the kept difficulty bit";
  EXPECT_EQ(ReadBitField(saved.packedWord, kPackedNewGameBit, 1), 1u);
  EXPECT_EQ(PlayFrameCounter(), 0u);
  EXPECT_FALSE(PlayStateHasProgress(saved));
  EXPECT_EQ(UnitBySlot(4)->character, nullptr);
  EXPECT_EQ(gConvoy[0], 0);
  EXPECT_FALSE(EventFlagIsSet(150));
  EXPECT_FALSE(SlotHasPermanentFlag138(2));

  // Loading it gives the fresh game back, with fresh records.
  LoadGame(2);
  EXPECT_EQ(gPlayState.playThroughId, saved.playThroughId);
  EXPECT_EQ(UnitBySlot(4)->character, nullptr);
  EXPECT_EQ(CharacterRecordScore(5), kRecordScoreStart);

  // Now with a route and a last argument of 0: the route becomes 2, and the options hold 0x20
  // without the difficulty bit.
  InitNewGameSave(1, false, 2, 0);
  ASSERT_TRUE(ReadSavedPlayState(1, &saved));
  EXPECT_EQ(saved.route, 2);
  EXPECT_FALSE(saved.flags & kPlayStateHard);
  EXPECT_EQ(saved.gameOptions, 0x20u);
}

// Slot -1 starts the fresh game in memory and writes no slot (its caller
// saves it where it chooses); any other slot outside the three is refused.
TEST_F(GameSlotsTest, ANewGameWithoutASlotResetsTheGameAndWritesNothing) {
  // For a slot that resets, the old game must vanish from memory; for a refused one it must stay
  // as it was. In both cases the save slots keep their bytes.
  struct Case {
    int slot;
    bool resets;
  };
  const Case cases[] = {{-1, true}, {-2, false}, {3, false}, {200, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "slot " << c.slot);
    FormatSaveRam();
    ArmyUnit(4, 9);
    gConvoy[0] = 0x105;
    RaiseEventFlag(150);
    gPlayState.gold = 4321;
    gPlayState.chapter = 20;
    WriteRecordField(&gCharacterRecords[5], kRecordKills, 9);
    SetSaveExtraWord(0xBEEF);
    SaveGame(1);
    // Must follow SaveGame, which invalidates the suspend blocks.
    SaveSuspendedGame(3);
    ASSERT_TRUE(IsSuspendSaveValid(3));
    const SaveHeader header = Header();
    uint8_t slotBytes[kGameSlotCount][kGameSlotBytes];
    for (int slot = 0; slot < kGameSlotCount; ++slot) {
      // Keeps the raw bytes of the three slots, so that a write to any of them shows up, even in a
      // slot holding no game.
      std::memcpy(slotBytes[slot], ConsoleAddress<uint8_t>(GetSaveBlockAddress(slot)), kGameSlotBytes);
    }

    InitNewGameSave(c.slot, false, 0, 0);
    // Each check compares two truths: the value is zero exactly when this case resets the game.
    // The values were set to nonzero above, so a refused call that cleared one would fail.
    EXPECT_EQ(gPlayState.gold == 0, c.resets);
    EXPECT_EQ(gPlayState.chapter == 0, c.resets);
    EXPECT_EQ(UnitBySlot(4)->character == nullptr, c.resets);
    EXPECT_EQ(gConvoy[0] == 0, c.resets);
    EXPECT_EQ(!EventFlagIsSet(150), c.resets);
    EXPECT_EQ(ReadRecordField(&gCharacterRecords[5], kRecordKills) == 0, c.resets);
    EXPECT_EQ(GetSaveExtraWord() == 0, c.resets);
    EXPECT_EQ(IsSuspendSaveValid(3), !c.resets) << "a new game invalidates the suspend";
    for (int slot = 0; slot < kGameSlotCount; ++slot) {
      EXPECT_EQ(
          std::memcmp(slotBytes[slot], ConsoleAddress<uint8_t>(GetSaveBlockAddress(slot)), kGameSlotBytes), 0)
          << "slot " << slot << " untouched";
    }
    EXPECT_TRUE(IsSaveBlockValid(1));
    // The last slot used stays the one from SaveGame(1), as no slot was started.
    EXPECT_EQ(Header().lastSlot, header.lastSlot);
  }
}

TEST_F(GameSlotsTest, ACopyKeepsTheOldSlotNumberUntilLoaded) {
  ArmyUnit(1, 17);
  gPlayState.chapter = 4;
  RaiseEventFlag(138);
  SaveGame(0);
  CopyGameSlot(0, 2);
  PlayState copied;
  ASSERT_TRUE(ReadSavedPlayState(2, &copied));
  // The copy carries the saved state over unchanged, including the number of the slot it came
  // from. Loading then sets the number in memory to the slot that was asked for.
  EXPECT_EQ(copied.slot, 0);
  EXPECT_EQ(copied.chapter, 4);
  EXPECT_TRUE(SlotHasPermanentFlag138(2));
  WipeAllUnitRecords();
  LoadGame(2);
  EXPECT_EQ(gPlayState.slot, 2);
  EXPECT_EQ(UnitCharacterNumber(UnitBySlot(1)), 17);
}

TEST_F(GameSlotsTest, ErasingASlotTakesOnlyItsOwnSuspend) {
  struct Case {
    int suspendSlot;
    int erased;
    bool suspendKept;
  };
  const Case cases[] = {{1, 1, false}, {1, 2, true}, {0, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "suspend of slot " << c.suspendSlot << ", erasing " << c.erased);
    // All three slots are saved again for each case, because the case before erased one. This has
    // to come before the suspend is made, since saving a slot invalidates suspends.
    for (int slot = 0; slot < 3; ++slot) SaveGame(slot);
    // The suspend takes its owner from the play state, so this decides which slot it belongs to.
    gPlayState.slot = static_cast<uint8_t>(c.suspendSlot);
    SaveSuspendedGame(3);
    ASSERT_TRUE(IsSuspendSaveValid(3));
    // This call does the erasing: the slot's block becomes invalid, and the suspend goes with it
    // if it belongs to the same slot.
    SelectValidSuspendBlock(c.erased);
    EXPECT_FALSE(IsSaveBlockValid(c.erased));
    for (int slot = 0; slot < 3; ++slot) {
      if (slot != c.erased) {
        EXPECT_TRUE(IsSaveBlockValid(slot)) << slot;
      }
    }
    EXPECT_EQ(IsSuspendSaveValid(3), c.suspendKept);
  }
}

// A matching checksum alone is not enough. Slot 1's entry is made to point at slot 0's bytes, so
// the checksum agrees but the offset is not the one slot 1 should have.
TEST_F(GameSlotsTest, AnEntryOutOfPlaceIsNotTrusted) {
  gPlayState.chapter = 3;
  SaveGame(1);
  ASSERT_TRUE(IsSaveBlockInPlace(1, kSaveKindGameSlot));
  PlayState state;
  EXPECT_TRUE(ReadSavedPlayState(1, &state));
  // The entry of slot 1 made to name slot 0's bytes, checksum and all.
  SaveBlockInfo info;
  ASSERT_TRUE(ReadSaveBlockInfo(&info, 1));
  // Slot 0 needs a real save of its own, so that its offset and checksum describe good bytes.
  SaveGame(0);
  SaveBlockInfo other;
  ASSERT_TRUE(ReadSaveBlockInfo(&other, 0));
  info.offset = other.offset;
  info.checksum = other.checksum;
  // Entry 1 lies sixteen bytes into the table. It is written directly, so the borrowed offset and
  // checksum stay as set above.
  WriteSaveRamVerified(&info, SaveRamAddress(kSaveBlockTableOffset + 16), sizeof info);
  ASSERT_TRUE(IsSaveBlockValid(1));
  EXPECT_FALSE(IsSaveBlockInPlace(1, kSaveKindGameSlot));
  EXPECT_FALSE(ReadSavedPlayState(1, &state));
}

// A unit record naming a character but no class the game has would leave a
// resumed chapter drawing a null class: the block is refused when read, and
// named once in the log.
TEST_F(GameSlotsTest, ABlockWithAClasslessUnitIsRefused) {
  // The new byte is the old one with the mask applied, then the value added. In a game slot the
  // mask 0x80 keeps the top bit, which is not part of the class; in a suspend the class has the
  // whole byte.
  struct Case {
    const char* name;
    int kind;
    uint32_t classByte;  // from the block start
    uint8_t mask;        // bits of the class kept
    uint8_t value;
  };
  // Suspend records are 52 bytes with the class at byte 1, so 2 * 52 + 1 reaches the third player
  // unit. A class of 200 lies past the last class, 127.
  const Case cases[] = {
      {"slot unit with class 0", kSaveKindGameSlot, kSlotUnitsOffset + 2 * kSavedUnitBytes, 0x80, 0},
      {"suspend player unit with class 0", kSaveKindSuspend, kSuspendPlayerUnitsOffset + 2 * 52 + 1, 0, 0},
      {"suspend enemy past the class table", kSaveKindSuspend, kSuspendArmyUnitsOffset + 1, 0, 200},
      {"suspend other-army unit with class 0", kSaveKindSuspend, kSuspendArmyUnitsOffset + 50 * 52 + 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FormatSaveRam();
    for (int id : {1, 2, 3}) ArmyUnit(id, id);
    ArmyUnit(0x81, 100);
    ArmyUnit(0x41, 150);
    gPlayState.chapter = 3;
    SaveGame(1);
    SaveSuspendedGame(3);
    // SaveGame invalidated both suspend blocks, so the one suspend made since is in whichever of 3
    // and 4 is valid.
    const int block = c.kind == kSaveKindGameSlot ? 1 : (IsSaveBlockValid(3) ? 3 : 4);
    ASSERT_TRUE(IsSaveBlockInPlace(block, c.kind));
    uint8_t* classByte = ConsoleAddress<uint8_t>(GetSaveBlockAddress(block) + c.classByte);
    *classByte = static_cast<uint8_t>((*classByte & c.mask) | c.value);
    // Writing the entry again brings its checksum in line with the changed byte. The refusal below
    // then comes from the class and not from a bad checksum.
    SaveBlockInfo info{};
    info.magic = kSaveVersion;
    info.kind = static_cast<uint8_t>(c.kind);
    WriteSaveBlockInfo(&info, block);
    ASSERT_TRUE(IsSaveBlockValid(block)) << "the checksum agrees";

    // Starts before the first refusal, so the capture covers both reads of the bad block.
    StderrCapture log;
    EXPECT_FALSE(IsSaveBlockInPlace(block, c.kind));
    PlayState state;
    EXPECT_FALSE(c.kind == kSaveKindGameSlot ? ReadSavedPlayState(1, &state) : IsSuspendSaveValid(3));
    const std::string text = log.Take();
    EXPECT_NE(text.find("has no class"), std::string::npos);
    // First and last match at the same place mean a single message, although the block was refused
    // twice.
    EXPECT_EQ(text.find("has no class"), text.rfind("has no class")) << "one line";
  }
}

// A loss is copied into the game slot being played at once; after loading
// another slot than the one last started, that is the loaded slot.
TEST_F(GameSlotsTest, ALossAfterLoadingLandsInTheLoadedSlot) {
  CharacterSheet sheet = Character(5, 1);
  sheet.affinity = 1;
  rom_.PutCharacter(5, sheet);
  rom_.Install();
  InitNewGameSave(0, false, 1, 0);
  CopyGameSlot(0, 2);
  // The game was started in slot 0, but this load makes slot 2 the one being played.
  LoadGame(2);
  RecordCharacterLoss(5);
  // Records are sixteen bytes each, so character 5's lies 80 bytes into them, at byte 2188 of the
  // slot.
  constexpr uint32_t kLossOfCharacter5 = 2108 + 16 * 5;
  EXPECT_EQ(*ConsoleAddress<uint8_t>(GetSaveBlockAddress(2) + kLossOfCharacter5), 1);
  EXPECT_EQ(*ConsoleAddress<uint8_t>(GetSaveBlockAddress(0) + kLossOfCharacter5), 0);
  // The loss changes a byte inside slot 2, so its checksum has to be renewed as well for the block
  // to stay valid.
  EXPECT_TRUE(IsSaveBlockValid(0));
  EXPECT_TRUE(IsSaveBlockValid(2));
}

}  // namespace
