// The start-up conversion of a previous-layout save memory: every piece of
// a synthetic old image lands at its new place, chapters are renumbered,
// the records and the block table are rewritten with fresh checksums, and
// any other save memory is left alone.
#include "rules/save/save_migrate.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/core/save_header.h"
#include "rules/save/save_memory.h"
#include "tests/harness/save/save_game_fixture.h"

namespace {

struct Piece {
  uint32_t oldAt;
  uint32_t bytes;
  uint32_t newAt;
};

// The old pieces that are copied as they are, and their new places.
const Piece kBlockPieces[] = {
    {212, 76, 216},     {300, 7876, 296},     {8176, 29, 8232},    // suspend A
    {8236, 76, 8288},   {8324, 7876, 8368},   {16200, 29, 16304},  // suspend B
    {16260, 76, 16360}, {16348, 3356, 16436}, {19704, 29, 19828},  // slot 1
    {19752, 76, 19896}, {19840, 3356, 19972}, {23196, 29, 23364},  // slot 2
    {23244, 76, 23432}, {23332, 3356, 23508}, {26688, 29, 26900},  // slot 3
};
const uint32_t kOldPlayStates[] = {212, 8236, 16260, 19752, 23244};
const uint32_t kNewBlocks[] = {216, 8288, 16360, 19896, 23432};
const uint32_t kNewBlockBytes[] = {8072, 8072, 3536, 3536, 3536};
// Record pieces: the data before each record's checksum halfword.
const Piece kRecordPieces[] = {
    {28900, 144, 29132}, {29048, 32, 29280}, {29084, 16, 29316}, {29104, 320, 29336}};

class SaveMigrateTest : public SaveGameTest {
 protected:
  // A previous-layout image: every byte of piece p at offset o within it is
  // (13 o + 101 p + 1) mod 256, so a piece in the wrong place shows.
  void BuildOldImage() {
    old_.assign(kSaveRamUsedSize, 0xFF);
    int p = 0;
    auto fill = [&](uint32_t at, uint32_t bytes) {
      for (uint32_t o = 0; o < bytes; ++o) old_[at + o] = static_cast<uint8_t>(13 * o + 101 * p + 1);
      ++p;
    };
    fill(0, 100);
    fill(100, 7 * 16);
    for (const Piece& piece : kBlockPieces) fill(piece.oldAt, piece.bytes);
    fill(28900, 148);
    fill(29048, 36);
    fill(29084, 20);
    fill(29104, 322);
    const uint32_t version = kPreviousSaveVersion;
    std::memcpy(&old_[8], &version, 4);
    // Block kinds: three game slots, two suspend blocks, the link arena and
    // the extra map.
    const uint8_t kinds[7] = {0, 0, 0, 1, 1, 2, 3};
    for (int i = 0; i < 7; ++i) old_[100 + 16 * i + 6] = kinds[i];
    const int8_t chapters[5] = {4, 5, 20, 21, 33};
    for (int i = 0; i < 5; ++i) old_[kOldPlayStates[i] + 0x0E] = static_cast<uint8_t>(chapters[i]);
    std::memcpy(SaveImage(0), old_.data(), old_.size());
  }

  std::vector<uint8_t> Saved(uint32_t at, uint32_t bytes) { return {SaveImage(at), SaveImage(at) + bytes}; }
  std::vector<uint8_t> Old(uint32_t at, uint32_t bytes) {
    return {old_.begin() + at, old_.begin() + at + bytes};
  }

  static std::vector<uint32_t> WrittenOffsets() {
    std::vector<uint32_t> offsets;
    for (const SaveRamWrite& write : FaultySaveRam::Faults().writes)
      offsets.push_back(write.address - kSaveRamBase);
    return offsets;
  }

  std::vector<uint8_t> old_;
};

TEST_F(SaveMigrateTest, ChapterRenumbering) {
  struct Case {
    int8_t old;
    int renumbered;
  };
  const Case cases[] = {{0, 0},   {4, 4},   {5, 6},   {20, 21},     {21, 23},  {32, 34},
                        {33, 36}, {40, 43}, {-1, -1}, {-128, -128}, {127, 130}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "old chapter " << int{c.old});
    EXPECT_EQ(RenumberOldChapter(c.old), c.renumbered);
  }
}

TEST_F(SaveMigrateTest, OldPiecesLandAtTheirNewPlaces) {
  BuildOldImage();
  FaultySaveRam::ResetLog();
  SaveMigrate();

  SaveHeader header;
  ASSERT_TRUE(ReadSaveHeader(&header));
  EXPECT_STREQ(header.signature, "QVK-KVD");
  EXPECT_EQ(Saved(14, 82), Old(14, 82));
  EXPECT_EQ(Saved(98, 2), Old(98, 2));

  for (const Piece& piece : kBlockPieces) {
    SCOPED_TRACE(testing::Message() << "old piece at " << piece.oldAt);
    std::vector<uint8_t> expected = Old(piece.oldAt, piece.bytes);
    if (piece.bytes == 76) expected[0x0E] = SaveImage(piece.newAt)[0x0E];  // renumbered below
    EXPECT_EQ(Saved(piece.newAt, piece.bytes), expected);
  }
  const int renumbered[5] = {4, 6, 21, 23, 36};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(testing::Message() << "block at " << kNewBlocks[i]);
    EXPECT_EQ(*SaveImage(kNewBlocks[i] + 0x0E), renumbered[i]);
    // The gaps between the pieces are zero-filled.
    const bool suspend = kNewBlockBytes[i] == 8072;
    const uint32_t gapsAt[2] = {suspend ? 76u : 3432u, suspend ? 8045u : 3497u};
    const uint32_t gapsEnd[2] = {suspend ? 80u : 3468u, kNewBlockBytes[i]};
    for (int g = 0; g < 2; ++g) {
      const uint32_t length = gapsEnd[g] - gapsAt[g];
      EXPECT_EQ(Saved(kNewBlocks[i] + gapsAt[g], length), std::vector<uint8_t>(length, 0)) << "gap " << g;
    }
  }

  for (const Piece& piece : kRecordPieces) {
    SCOPED_TRACE(testing::Message() << "record at " << piece.oldAt);
    EXPECT_EQ(Saved(piece.newAt, piece.bytes), Old(piece.oldAt, piece.bytes));
  }
  uint8_t records[kCompletedGameRecordCount * kCompletedGameRecordBytes];
  EXPECT_TRUE(ReadCompletedGameRecords(records));
  EXPECT_TRUE(ReadUnlockRecord(nullptr));
  EXPECT_TRUE(ReadSmallAuxRecord(nullptr));
  EXPECT_TRUE(VerifySaveAuxRecord(nullptr));

  for (int index = 0; index < kSaveBlockCount; ++index) {
    SCOPED_TRACE(testing::Message() << "block entry " << index);
    SaveBlockInfo info;
    std::memcpy(&info, SaveImage(100 + 16 * index), sizeof info);
    EXPECT_EQ(info.magic, kSaveVersion);
    EXPECT_EQ(info.marker, kSaveMarker);
    EXPECT_EQ(info.kind, old_[100 + 16 * index + 6]);
    EXPECT_EQ(info.offset, GetSaveBlockAddress(index) - kSaveRamBase);
    if (index < 5) {
      EXPECT_TRUE(IsSaveBlockValid(index));
    }
  }

  // Header, the five blocks in their order, the four records, the table.
  const std::vector<uint32_t> order = {0,     216, 8288, 16360, 19896, 23432, 29132, 29280, 29316,
                                       29336, 100, 116,  132,   148,   164,   180,   196};
  EXPECT_EQ(WrittenOffsets(), order);
}

// The header names the version; a current image is read only as far as the
// header, and an image of any other version is read but never written.
TEST_F(SaveMigrateTest, OtherVersionsAreLeftAlone) {
  struct Case {
    const char* name;
    uint32_t version;  // 0: blank save memory
    bool wholeImageRead;
  };
  const Case cases[] = {{"current", kSaveVersion, false},
                        {"blank", 0, true},
                        {"older still", 0x40600, true},
                        {"newer", 0x40625, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BuildOldImage();
    if (c.version == 0) {
      std::memset(SaveImage(0), 0xFF, kSaveRamUsedSize);
    } else {
      std::memcpy(SaveImage(8), &c.version, 4);
    }
    const std::vector<uint8_t> before = Saved(0, kSaveRamUsedSize);
    std::memset(SaveMigrateScratch(), 0xCD, kSaveMigrateScratchSize);
    FaultySaveRam::ResetLog();
    SaveMigrate();
    EXPECT_TRUE(FaultySaveRam::Faults().writes.empty());
    EXPECT_EQ(Saved(0, kSaveRamUsedSize), before);
    EXPECT_EQ(0, std::memcmp(SaveMigrateScratch(), before.data(), 100));
    EXPECT_EQ(SaveMigrateScratch()[100], c.wholeImageRead ? before[100] : 0xCD);
  }
}

TEST_F(SaveMigrateTest, FormattedSaveMemoryIsNotWritten) {
  FaultySaveRam::ResetLog();
  SaveMigrate();
  EXPECT_TRUE(FaultySaveRam::Faults().writes.empty());
}

// The writes go through the verified writer: a slot whose first two
// attempts fail lands on the third; without save memory nothing happens.
TEST_F(SaveMigrateTest, ThroughTheFaultyBackend) {
  BuildOldImage();
  SaveRamFaults faults;
  faults.failFrom = SaveRamAddress(16400);
  faults.failTo = SaveRamAddress(16410);
  faults.failWrites = 2;
  FaultySaveRam::Inject(faults);
  SaveMigrate();
  EXPECT_EQ(Saved(16436, 3356), Old(16348, 3356));
  EXPECT_EQ(Saved(16400, 10), Old(16300, 10));
  int slotWrites = 0;
  for (const SaveRamWrite& write : FaultySaveRam::Faults().writes)
    slotWrites += write.address == SaveRamAddress(16360);
  EXPECT_EQ(slotWrites, 3);
  EXPECT_TRUE(IsSaveBlockValid(0));

  BuildOldImage();
  faults = {};
  faults.absent = true;
  FaultySaveRam::Install(faults);
  FaultySaveRam::ResetLog();
  SaveMigrate();
  EXPECT_TRUE(FaultySaveRam::Faults().writes.empty());
  EXPECT_EQ(Saved(0, kSaveRamUsedSize), old_);
}

}  // namespace
