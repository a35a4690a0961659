/*
 * Exercises the save-memory rules against a byte image that stands at kSaveRamBase, checking both
 * what the calls answer and which bytes they leave there. Most cases start from an image that
 * StartUp has formatted through FaultySaveRam, which logs writes and can make them fail, flip or
 * tear. Tests then change the image through the rules or poke it directly, and judge the result
 * with the validators. Order matters throughout: contents must be in place before the checksum
 * over them is written, and the write log must be cleared before writes are counted.
 */
#include "rules/save/save_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/play_state.h"
#include "engine/core/ram_layout.h"
#include "engine/graphics/numbers.h"
#include "engine/text/font.h"
#include "engine/text/messages.h"
#include "game/game_entry.h"
#include "port/core/lifecycle.h"
#include "port/core/memory_map.h"
#include "rules/save/link_arena_save.h"
#include "rules/save/play_records.h"
#include "rules/save/save_migrate.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/rules_fixture.h"
#include "tests/harness/save/faulty_save_ram.h"

namespace {

class SaveMemoryTest : public ConsoleTest {};

// Both probes read the header into a scratch record and always answer 0,
// whether save memory holds a valid header or not.
TEST_F(SaveMemoryTest, HeaderProbesAnswerZero) {
  EXPECT_EQ(ProbeSaveHeader(), 0);
  EXPECT_EQ(ProbeSaveHeaderAlt(), 0);
}

// The language the text keeps in the header, through the save memory the
// game installs.
class SavedLanguageTest : public ConsoleTest {
 protected:
  // The dirty flag is cleared last, so a test that looks at it sees only what its own calls did
  // and nothing left over from installing the hooks and probing.
  void SetUp() override {
    ConsoleTest::SetUp();
    InstallGameHooks();
    ProbeSaveRam();
    ClearSaveDirty();
  }
};

// Builds a header whose identifying fields are right but whose checksum is still 0; it becomes
// valid once WriteSaveHeader stores it. The 8 bytes copied are the seven characters of the
// signature and its terminator.
SaveHeader ValidHeader(uint8_t languageByte) {
  SaveHeader header{};
  std::memcpy(header.signature, "QVK-KVD", 8);
  header.version = 0x40624;
  header.marker = 0x200A;
  header.endingAndLanguage = languageByte;
  return header;
}

// The field is read as byte >> 1 & 0x1F, so 0x47 gives 0x23 & 0x1F = 3. Storing language 1 must
// keep bits 0, 6 and 7 (0x41) and put 1 << 1 in between, which gives 0x43.
TEST_F(SavedLanguageTest, TheLanguageLivesInBitsOneToFiveOfTheSaveHeader) {
  SaveHeader header = ValidHeader(0x47);
  WriteSaveHeader(&header);
  // Storing the header is itself a save write, so the flag is cleared here; the checks below then
  // tell whether SetSavedLanguage wrote.
  ClearSaveDirty();
  EXPECT_EQ(LoadSavedLanguage(), 3);
  EXPECT_EQ(TextLanguage(), 3);

  // Setting the language that the header already holds must not write, so the flag stays clear
  // until a different value is set.
  SetSavedLanguage(3);
  EXPECT_FALSE(IsSaveDirty());
  SetSavedLanguage(1);
  EXPECT_TRUE(IsSaveDirty());
  ASSERT_TRUE(ReadSaveHeader(&header));
  EXPECT_EQ(header.endingAndLanguage, 0x43);
  EXPECT_EQ(TextLanguage(), 1);

  // A value past the five languages is taken as language 0.
  header = ValidHeader(0x80 | 9 << 1);
  // The byte is 0x92, whose bits 1 to 5 hold 9. Bit 7 lies outside the field, so it must not
  // affect the value that is read.
  WriteSaveHeader(&header);
  EXPECT_EQ(LoadSavedLanguage(), 0);
  EXPECT_EQ(TextLanguage(), 0);
}

// A failed load answers 0 but leaves the language in memory at 2, so the return value alone does
// not tell which language is in use. Setting a language still works in memory, yet writes nothing:
// header byte 15, where the field lives, keeps its erased 0xFF.
TEST_F(SavedLanguageTest, WithoutAValidHeaderTheLanguageIsOnlySetInMemory) {
  SetLanguage(2);
  EXPECT_EQ(LoadSavedLanguage(), 0);
  EXPECT_EQ(TextLanguage(), 2);
  SetSavedLanguage(4);
  EXPECT_EQ(TextLanguage(), 4);
  EXPECT_FALSE(IsSaveDirty());
  EXPECT_EQ(*ConsoleAddress<uint8_t>(kSaveRamBase + 15), 0xFF);
}

// ---- Save memory through the fault-injecting backend ----

uint8_t* Image(uint32_t offset = 0) { return ConsoleAddress<uint8_t>(kSaveRamBase + offset); }

// A snapshot of the whole image, for tests that must show that no byte changed.
std::vector<uint8_t> ImageCopy() { return std::vector<uint8_t>(Image(), Image() + kSaveRamSize); }

// The start-up steps that touch save memory, in their order.
void StartUp(const SaveRamFaults& faults = {}) {
  // The backend goes in first so that the steps after it run against it, faults included.
  // Installing it leaves the image bytes alone, which is what lets a test call StartUp a second
  // time on memory that is already formatted.
  FaultySaveRam::Install(faults);
  SaveMigrate();
  InitSaveRamFirstTime();
}

// Gives each test a freshly formatted image with a valid header, reset small records and no valid
// block entry.
class SaveRamTest : public RulesTest {
 protected:
  // The log is reset after StartUp, because formatting writes too; a test's counts then cover just
  // its own calls.
  void SetUp() override {
    RulesTest::SetUp();
    StartUp();
    FaultySaveRam::ResetLog();
  }

  static SaveRamFaults& Faults() { return FaultySaveRam::Faults(); }

  // Copies the raw bytes without checking them, so it also works on a header that ReadSaveHeader
  // would refuse. Tests use it to change one field and write the header back with WriteSaveHeader,
  // which renews the checksum.
  static SaveHeader Header() {
    SaveHeader header;
    std::memcpy(&header, Image(), sizeof header);
    return header;
  }

  // A block entry written over whatever the block holds now.
  static void WriteEntry(int index, uint32_t magic, uint8_t kind) {
    // Only magic and kind are given here. WriteSaveBlockInfo fills in the marker, offset, size and
    // checksum from the index, the kind and the bytes now in the block, so the block's contents
    // must be written before this call and the entry written again after each change to them.
    SaveBlockInfo info{};
    info.magic = magic;
    info.kind = kind;
    WriteSaveBlockInfo(&info, index);
  }
};

TEST_F(SaveRamTest, StartUpFormatsAnErasedImageAndLeavesTheUpperHalf) {
  EXPECT_TRUE(IsSaveRamPresent());
  ASSERT_TRUE(ReadSaveHeader(nullptr));
  const SaveHeader header = Header();
  EXPECT_EQ(std::string(header.signature), "QVK-KVD");
  EXPECT_EQ(header.version, 0x40624u);
  EXPECT_EQ(header.marker, 0x200A);
  // Bytes 0 to 13 hold the signature, version and marker checked above; the fields from there to
  // byte 95 start at zero. The last slot and suspend toggle lie past this range, so they are
  // checked separately.
  for (int offset = 14; offset <= 95; ++offset) EXPECT_EQ(Image()[offset], 0) << "header byte " << offset;
  EXPECT_EQ(header.lastSlot, 0);
  EXPECT_EQ(header.suspendToggle, 0);
  for (uint32_t offset = 0x8000; offset < kSaveRamSize; ++offset) {
    ASSERT_EQ(Image()[offset], 0xFF) << "offset " << offset;
  }
  // Every block entry is erased, so none is valid.
  for (int index = 0; index < kSaveBlockCount; ++index) EXPECT_FALSE(IsSaveBlockValid(index)) << index;
  // The small records are reset with good checksums.
  uint8_t completed[6 * 24];
  EXPECT_TRUE(ReadCompletedGameRecords(completed));
  EXPECT_TRUE(ReadUnlockRecord(nullptr));
  EXPECT_TRUE(ReadSmallAuxRecord(nullptr));
  EXPECT_TRUE(VerifySaveAuxRecord(nullptr));
  // The bonus record passes its checksum a line above yet fails here, because this query also
  // wants an entry that holds an item.
  EXPECT_FALSE(IsBonusRecordValid()) << "no entry holds an item";
}

TEST_F(SaveRamTest, ASecondStartUpChangesNothing) {
  // Taken after the first start-up from SetUp, so the StartUp below runs on a formatted image and
  // must find nothing to repair.
  const std::vector<uint8_t> before = ImageCopy();
  StartUp();
  EXPECT_TRUE(ImageCopy() == before);
  // Only the presence probe wrote, and it wrote what was there.
  ASSERT_EQ(Faults().writes.size(), 1u);
  EXPECT_EQ(Faults().writes[0].address, kSaveRamBase + kSaveProbeOffset);
}

TEST_F(SaveRamTest, BadAuxiliaryRecordsAreResetAtStartUp) {
  struct Case {
    const char* name;
    uint32_t offset;
    bool (*valid)();
  };
  const Case cases[] = {
      {"completed games", kCompletedGameRecordsOffset,
       [] {
         uint8_t records[6 * 24];
         return ReadCompletedGameRecords(records);
       }},
      {"heard songs", kHeardSongsOffset, [] { return ReadUnlockRecord(nullptr); }},
      {"pictures seen", kPicturesSeenOffset, [] { return ReadSmallAuxRecord(nullptr); }},
      {"bonus records", kBonusRecordsOffset, [] { return VerifySaveAuxRecord(nullptr); }},
  };
  // The cases share one image and run in turn, so each start-up has one bad record to reset. The
  // flipped bit sits in a byte that the first reset left at 0, and finding 0 there again shows
  // that the record was cleared rather than given a new checksum over the changed data.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Image(c.offset)[3] ^= 0x10;
    ASSERT_FALSE(c.valid());
    StartUp();
    EXPECT_TRUE(c.valid());
    EXPECT_EQ(Image(c.offset)[3], 0) << "reset to zero";
    EXPECT_TRUE(ReadSaveHeader(nullptr)) << "the header stays";
  }
}

TEST_F(SaveRamTest, WithoutSaveMemoryNothingIsReadOrWritten) {
  SaveRamFaults faults;
  faults.absent = true;
  // SetUp has already formatted the image, so it is erased again before the memory is declared
  // absent. The loop at the end can then compare the whole image with 0xFF and show that even the
  // probe's write did not land.
  std::memset(Image(), 0xFF, kSaveRamSize);
  StartUp(faults);
  // The probe is the only write; an absent memory takes nothing.
  EXPECT_EQ(Faults().writes.size(), 1u);
  EXPECT_FALSE(IsSaveRamPresent());

  char name[16] = {};
  uint8_t records[6 * 24];
  SaveHeader header{};
  EXPECT_FALSE(ReadSaveHeader(&header));
  EXPECT_EQ(GetLastSaveSlot(), 0);
  EXPECT_FALSE(IsCharacterSeen(1, nullptr));
  EXPECT_FALSE(RecordSupportViewed(1, 2, 3));
  EXPECT_EQ(CountSupportViewedLevels(), 0);
  EXPECT_FALSE(HasCompletionAndRecords());
  EXPECT_FALSE(IsHeaderCompletionBitSet());
  for (int index = 0; index < kSaveBlockCount; ++index) EXPECT_FALSE(IsSaveBlockValid(index));
  EXPECT_FALSE(ReadCompletedGameRecords(records));
  EXPECT_FALSE(ReadUnlockRecord(nullptr));
  EXPECT_FALSE(IsUnlockRecordBitSet(nullptr, 2));
  EXPECT_FALSE(ReadSmallAuxRecord(nullptr));
  EXPECT_FALSE(IsBonusRecordValid());
  EXPECT_FALSE(AnySaveExists());
  EXPECT_FALSE(AnyGameSlotStarted());
  EXPECT_FALSE(FindFirstLinkArenaTeam(name));
  EXPECT_EQ(CountHeaderClearMarks(), 0);
  EXPECT_FALSE(HasCompletedGameMark());

  // Writers write nothing either.
  FaultySaveRam::ResetLog();
  // These calls must give up quietly rather than report an error. The log was just reset, so an
  // attempted write would show in it even though absent memory would not take the bytes.
  SetUnlockRecordBit(nullptr, 2);
  SetCharacterSeenBit(3, nullptr);
  InvalidateSaveBlock(kSuspendBlockA);
  InitLinkArenaSave();
  StoreCompletedGameRecord();
  RecordGameClearInHeader();
  EXPECT_TRUE(Faults().writes.empty());
  for (uint32_t offset = 0; offset < kSaveRamSize; ++offset) ASSERT_EQ(Image()[offset], 0xFF) << offset;
}

// ---- Checksums ----

TEST_F(SaveRamTest, ChecksumFormsByHand) {
  // The two forms count their length differently: SumPlusXorHalfwords takes halfwords (2) and
  // SumAndXorHalfwords takes bytes (4) for the same data. For 1 and 3 the sum is 4 and the xor 2,
  // so the first gives 6 and the second packs the xor into the high half and the sum into the low
  // half.
  const uint8_t words[] = {0x01, 0x00, 0x03, 0x00};  // 1, 3
  EXPECT_EQ(SumPlusXorHalfwords(words, 2), 4 + 2);
  EXPECT_EQ(SumAndXorHalfwords(words, 4), 0x00020004u);
  // The sum wraps at 16 bits: 0xFFFF + 2 leaves 0x0001, the xor is 0xFFFD, and together they make
  // 0xFFFE. An empty range gives 0.
  const uint8_t wrapping[] = {0xFF, 0xFF, 0x02, 0x00};  // 0xFFFF, 2
  EXPECT_EQ(SumPlusXorHalfwords(wrapping, 2), (0x0001 + 0xFFFD) & 0xFFFF);
  EXPECT_EQ(SumAndXorHalfwords(wrapping, 4), 0xFFFD0001u);
  EXPECT_EQ(SumPlusXorHalfwords(wrapping, 0), 0);
}

// The (sum + xor) checksum covers bytes 0..79 but, by its form, misses
// some changes there: a bit set where the xor of the words already has it
// adds to the sum what it takes from the xor.
TEST_F(SaveRamTest, TheHeaderChecksumCoversBytesZeroToSeventyNine) {
  struct Case {
    int offset;
    uint8_t flip;
    bool stillValid;
  };
  // The halfwords of a freshly formatted header xor to 0x0B3F, and bytes 14 to 79 are zero.
  // Setting bit 0 at byte 14 or 20 adds 1 to the sum and takes 1 from the xor, so the total stays
  // the same. Setting 0x80 at byte 14 hits a bit that is clear in the xor, so both parts grow by
  // 0x80 and the change shows.
  const Case cases[] = {
      {80, 0x01, true},  {87, 0xFF, true},  {95, 0x80, true},  {98, 0x02, true},  {99, 0x01, true},
      {0, 0x01, false},  {7, 0xFF, false},  {8, 0x04, false},  {12, 0x02, false}, {14, 0x80, false},
      {15, 0x04, false}, {20, 0xFF, false}, {32, 0xFF, false}, {64, 0x80, false}, {79, 0x10, false},
      {14, 0x01, true},  // missed: the completion bit set without a new checksum
      {20, 0x01, true},  // missed
  };
  const std::vector<uint8_t> formatted = ImageCopy();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "byte " << c.offset << " ^ " << int{c.flip});
    // Puts back the 100 header bytes before each case, so flips do not add up.
    std::memcpy(Image(), formatted.data(), 100);
    Image()[c.offset] ^= c.flip;
    EXPECT_EQ(ReadSaveHeader(nullptr), c.stillValid);
  }
}

TEST_F(SaveRamTest, BlockEntriesValidateMagicMarkerIndexAndContents) {
  // The first five indexes share one magic: three game slots of kind 0 and two suspend blocks of
  // kind 1. The last two each have their own magic and kind. The sizes below are looked up by
  // kind, not by index.
  const uint32_t magics[kSaveBlockCount] = {0x40624, 0x40624, 0x40624, 0x40624, 0x40624, 0x20112, 0x20223};
  const uint8_t kinds[kSaveBlockCount] = {0, 0, 0, 1, 1, 2, 3};
  const uint16_t sizes[] = {3536, 8066, 2164, 3072};
  for (int index = 0; index < kSaveBlockCount; ++index) {
    SCOPED_TRACE(testing::Message() << "entry " << index);
    const uint32_t block = GetSaveBlockAddress(index);
    // Gives each block its own content before its entry is written, since the entry's checksum is
    // taken over the block at that moment.
    ConsoleAddress<uint8_t>(block)[5] = static_cast<uint8_t>(index);
    WriteEntry(index, magics[index], kinds[index]);
    ASSERT_TRUE(IsSaveBlockValid(index));
    SaveBlockInfo info;
    ASSERT_TRUE(ReadSaveBlockInfo(&info, index));
    EXPECT_EQ(kSaveRamBase + info.offset, block);
    EXPECT_EQ(info.size, sizes[kinds[index]]);
    EXPECT_EQ(info.marker, 0x200A);
    EXPECT_EQ(GetSaveBlockData(index), block);

    // Another index's magic.
    WriteEntry(index, magics[index] == 0x40624 ? 0x20112 : 0x40624, kinds[index]);
    EXPECT_FALSE(IsSaveBlockValid(index)) << "wrong magic";
    // Each corruption is followed by a fresh entry, so the next check fails for its own reason and
    // not because of the one before.
    WriteEntry(index, magics[index], kinds[index]);
    // Marker 0.
    Image(kSaveBlockTableOffset + 16 * index)[4] = 0;
    Image(kSaveBlockTableOffset + 16 * index)[5] = 0;
    EXPECT_FALSE(IsSaveBlockValid(index)) << "marker 0";
    WriteEntry(index, magics[index], kinds[index]);
    // A block byte changed after the entry was written.
    ConsoleAddress<uint8_t>(block)[5] ^= 0x40;
    EXPECT_FALSE(IsSaveBlockValid(index)) << "changed block";
    // Writing the entry again takes the changed byte into the checksum, so the new contents are
    // accepted.
    WriteEntry(index, magics[index], kinds[index]);
    EXPECT_TRUE(IsSaveBlockValid(index));
  }
  // Index 7 is one past the last block: it is never valid, and its address is 0, which must not be
  // used as a destination.
  EXPECT_FALSE(IsSaveBlockValid(7));
  EXPECT_EQ(GetSaveBlockAddress(7), 0u);
  FaultySaveRam::ResetLog();
  SaveBlockInfo info{};
  // The kind is a valid one here, so the index alone makes the write be refused; the call after it
  // pairs a good index with a bad kind.
  info.kind = kSaveKindGameSlot;
  WriteSaveBlockInfo(&info, 7);
  info.kind = 4;  // no such kind
  WriteSaveBlockInfo(&info, 0);
  EXPECT_TRUE(Faults().writes.empty());
}

TEST_F(SaveRamTest, InvalidatingSuspendBlockATakesBlockBWithIt) {
  struct Case {
    int invalidated;
    bool aValid;
    bool bValid;
  };
  // Index 3 is suspend block A and 4 is block B. The dependence runs one way: dropping A drops
  // both, while dropping B leaves A usable.
  for (const Case& c : {Case{3, false, false}, Case{4, true, false}}) {
    SCOPED_TRACE(testing::Message() << "invalidating " << c.invalidated);
    WriteEntry(kSuspendBlockA, 0x40624, kSaveKindSuspend);
    WriteEntry(kSuspendBlockB, 0x40624, kSaveKindSuspend);
    ASSERT_TRUE(IsSaveBlockValid(kSuspendBlockA) && IsSaveBlockValid(kSuspendBlockB));
    InvalidateSaveBlock(c.invalidated);
    EXPECT_EQ(IsSaveBlockValid(kSuspendBlockA), c.aValid);
    EXPECT_EQ(IsSaveBlockValid(kSuspendBlockB), c.bValid);
  }
  // An invalid entry: marker 0, offset 0, size 0.
  SaveBlockInfo info;
  // The info is filled in even though the entry is invalid. Block B was the last one invalidated,
  // so it shows what an invalid entry looks like; its kind of 255 matches none of the block kinds.
  ReadSaveBlockInfo(&info, kSuspendBlockB);
  EXPECT_EQ(info.marker, 0);
  EXPECT_EQ(info.offset, 0);
  EXPECT_EQ(info.size, 0);
  EXPECT_EQ(info.kind, 255);
}

// A size-0 entry sums the one halfword at its offset in save memory, not
// whatever the shared work buffer held: invalid entries are written alike
// whatever ran before, and a size-0 entry's validity cannot change under it.
TEST_F(SaveRamTest, AnEmptyEntrysChecksumDependsOnSaveMemoryAlone) {
  // The header starts with Q and V, bytes 0x51 and 0x56, so the halfword is 0x5651. The sum and
  // the xor of a single halfword are both that halfword, which makes the expected checksum
  // 0x56515651.
  const uint32_t headerWord = Image()[0] | Image()[1] << 8;
  const uint32_t expected = headerWord << 16 | headerWord;
  for (const uint8_t scribble : {0x00, 0x5A, 0xFF}) {
    SCOPED_TRACE(testing::Message() << "buffer filled with " << int{scribble});
    std::memset(SharedWorkBuffer(), scribble, 16);
    // Invalidating A also writes B's invalid entry, and B is the one examined here.
    InvalidateSaveBlock(kSuspendBlockA);
    SaveBlockInfo info;
    ReadSaveBlockInfo(&info, kSuspendBlockB);
    EXPECT_EQ(info.checksum, expected);

    // The same entry marked valid stays valid.
    info.magic = 0x40624;
    info.marker = 0x200A;
    // The entry is copied straight into the image because WriteSaveBlockInfo would work out
    // offset, size and checksum anew. Here the zero offset and size and the old checksum have to
    // stay.
    std::memcpy(Image(kSaveBlockTableOffset + 16 * kSuspendBlockB), &info, sizeof info);
    // The buffer now holds the inverse of what it held when the checksum was taken. A check that
    // summed the buffer would no longer match.
    std::memset(SharedWorkBuffer(), scribble ^ 0xFF, 16);
    EXPECT_TRUE(IsSaveBlockValid(kSuspendBlockB));
  }
}

// ---- Verified writes ----

TEST_F(SaveRamTest, VerifiedWritesRetryTwiceAndReportTheLastMismatch) {
  struct Case {
    int failures;
    int attempts;
    bool ok;
  };
  // A write is tried until it verifies, three times at most, so the attempts are the smaller of
  // failures + 1 and 3. Two failures still end well on the third try; three use up all the tries.
  const Case cases[] = {{0, 1, true}, {1, 2, true}, {2, 3, true}, {3, 3, false}, {5, 3, false}};
  const uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  const uint32_t destination = kSaveRamBase + 0x7000;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.failures << " failing writes");
    SaveRamFaults faults;
    faults.failFrom = destination + 3;
    faults.failTo = destination + 5;
    faults.failWrites = c.failures;
    FaultySaveRam::Inject(faults);
    const uint32_t result = WriteSaveRamVerified(data, destination, sizeof data);
    // Success is 0 and failure is the address of the first byte that differs, here the start of
    // the failing range at offset 3. Callers must therefore treat a nonzero result as the error.
    EXPECT_EQ(result, c.ok ? 0u : destination + 3);
    // Inject starts a new log, so the counts are for this case alone. Each attempt also marks the
    // save dirty, failed ones included.
    EXPECT_EQ(static_cast<int>(Faults().writes.size()), c.attempts);
    EXPECT_EQ(Faults().dirtyMarks, c.attempts);
  }
}

TEST_F(SaveRamTest, AFlippedOrTornWriteIsRewritten) {
  const uint8_t data[16] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
  SaveRamFaults flipped;
  // The flipped byte is the last of the 16, so a verify that stopped one byte early would let it
  // through.
  flipped.flipAddress = kSaveRamBase + 0x7100 + 15;
  flipped.flips = 1;
  SaveRamFaults torn;
  torn.tornAfter = 10;
  torn.tornWrites = 2;
  uint32_t destination = kSaveRamBase + 0x7100;
  for (const SaveRamFaults& faults : {flipped, torn}) {
    SCOPED_TRACE(faults.flips ? "flipped" : "torn");
    destination += 0x100;
    // The flip fault is tied to an address in the 0x7100 area, so that case is moved back there.
    // The torn case goes on to 0x7200, where the flipped case has not already left the same
    // sixteen bytes that would hide a tear.
    if (faults.flips) destination = kSaveRamBase + 0x7100;
    FaultySaveRam::Inject(faults);
    EXPECT_EQ(WriteSaveRamVerified(data, destination, sizeof data), 0u);
    EXPECT_EQ(std::memcmp(ConsoleAddress<uint8_t>(destination), data, sizeof data), 0);
  }
  EXPECT_EQ(Faults().writes.size(), 3u) << "two torn attempts and a whole one";
}

TEST_F(SaveRamTest, AHeaderWriteThatNeverVerifiesLeavesTheHeaderInvalid) {
  SaveRamFaults faults;
  // Byte 20 is far from the bit being set, which is in byte 65 for id 9. The fault takes effect
  // because the header is rewritten as a whole, and three failures use up the retries. The byte is
  // under the checksum, so the header no longer validates.
  faults.failFrom = kSaveRamBase + 20;
  faults.failTo = kSaveRamBase + 21;
  faults.failWrites = 3;
  FaultySaveRam::Inject(faults);
  SetCharacterSeenBit(9, nullptr);
  EXPECT_FALSE(ReadSaveHeader(nullptr));
}

// ---- Header fields ----

TEST_F(SaveRamTest, CharacterSeenBitsIgnoreIdsPastTheField) {
  // Id n is bit n % 8 of byte 64 + n / 8. Ids 0 and 7 make the first byte 0x81, and 255 is the top
  // bit of byte 95. From id 128 on, the bits lie at byte 80 or later, outside the header checksum.
  for (int id : {0, 7, 8, 128, 255}) {
    SCOPED_TRACE(id);
    SetCharacterSeenBit(id, nullptr);
    EXPECT_TRUE(IsCharacterSeen(id, nullptr));
    EXPECT_TRUE(ReadSaveHeader(nullptr));
  }
  EXPECT_EQ(Image(64)[0], 0x81);
  EXPECT_EQ(Image(64)[1], 0x01);
  EXPECT_EQ(Image(64)[16], 0x01);
  EXPECT_EQ(Image(64)[31], 0x80);
  const std::vector<uint8_t> before = ImageCopy();
  FaultySaveRam::ResetLog();
  SetCharacterSeenBit(256, nullptr);
  SetCharacterSeenBit(300, nullptr);
  SetCharacterSeenBit(7, nullptr);  // already set: nothing to write
  EXPECT_TRUE(Faults().writes.empty());
  EXPECT_TRUE(ImageCopy() == before);
  EXPECT_FALSE(IsCharacterSeen(256, nullptr));
  EXPECT_TRUE(ReadSaveHeader(nullptr));

  // Into a caller's buffer: nothing is written.
  SaveHeader header{};
  // A caller's header is used as it is: this one is all zero, with no signature, and the bit is
  // still set and read. The header in save memory stays as it was.
  SetCharacterSeenBit(10, &header);
  EXPECT_TRUE(IsCharacterSeen(10, &header));
  EXPECT_FALSE(IsCharacterSeen(10, nullptr));
  EXPECT_TRUE(Faults().writes.empty());
}

TEST_F(SaveRamTest, LastSlotAndSuspendToggleLieOutsideTheChecksum) {
  SetLastSaveSlot(2);
  EXPECT_EQ(GetLastSaveSlot(), 2);
  EXPECT_TRUE(ReadSaveHeader(nullptr));
  SetLastSaveSlot(5);
  // The earlier value 2 does not survive either: after a slot number out of range, the query falls
  // back to 0.
  EXPECT_EQ(GetLastSaveSlot(), 0) << "out of range";
  SaveHeader header = Header();
  header.suspendToggle = 1;
  WriteSaveHeaderPlain(&header);
  EXPECT_TRUE(ReadSaveHeader(nullptr));
}

TEST_F(SaveRamTest, CompletionQueriesReadTheHeaderBits) {
  EXPECT_FALSE(IsHeaderCompletionBitSet());
  SaveHeader header = Header();
  // Bit 0 of completionMarks is what IsHeaderCompletionBitSet reads. SetHeaderCompletionBit below
  // is what turns on HasCompletedGameMark, which this bit does not, so the two queries are not
  // interchangeable.
  header.completionMarks = 1;
  WriteSaveHeader(&header);
  EXPECT_TRUE(IsHeaderCompletionBitSet());
  EXPECT_FALSE(HasCompletionAndRecords()) << "no character seen";
  // HasCompletionAndRecords needs both the completion bit and at least one character seen.
  SetCharacterSeenBit(200, nullptr);
  EXPECT_TRUE(HasCompletionAndRecords());
  EXPECT_FALSE(HasCompletedGameMark());
  SetHeaderCompletionBit();
  EXPECT_TRUE(HasCompletedGameMark());
}

// ---- Support conversations viewed ----

constexpr uint32_t kSupportTable = 0x090A7220;

class SupportViewTest : public SaveRamTest {
 protected:
  // The ROM support table with the given pairs and its end marker.
  void PutSupportTable(const std::vector<std::pair<int, int>>& pairs) {
    // Each row is 16 bytes with the two character ids as little-endian halfwords at its start. One
    // extra row is allocated for the 0xFFFF end marker. The caller still has to install the ROM
    // after this.
    std::vector<uint8_t> bytes(16 * (pairs.size() + 1), 0);
    for (size_t i = 0; i < pairs.size(); ++i) {
      bytes[16 * i] = static_cast<uint8_t>(pairs[i].first);
      bytes[16 * i + 1] = static_cast<uint8_t>(pairs[i].first >> 8);
      bytes[16 * i + 2] = static_cast<uint8_t>(pairs[i].second);
      bytes[16 * i + 3] = static_cast<uint8_t>(pairs[i].second >> 8);
    }
    bytes[16 * pairs.size()] = 0xFF;
    bytes[16 * pairs.size() + 1] = 0xFF;
    rom_.PutBytes(kSupportTable, bytes);
  }
};

TEST_F(SupportViewTest, AViewedLevelIsNeverLowered) {
  PutSupportTable({{1, 2}, {3, 4}, {5, 6}, {1, 7}, {2, 9}});
  rom_.Install();
  struct Step {
    int a, b, level;
    bool raised;
    uint8_t byte;  // header byte 33: pairs 4..7
  };
  // The level takes two bits per pair from header byte 32 on, so pair 4 is the low two bits of
  // byte 33. The steps build on each other: the stored level goes from 0 to 2 to 3, and a call
  // answers true only when it raises it. Either order of the two ids finds the pair.
  const Step steps[] = {
      {9, 2, 2, true, 0x02},   // pair 4 in the other order
      {2, 9, 1, false, 0x02},  // lower
      {2, 9, 2, false, 0x02},  // equal
      {2, 9, 7, true, 0x03},   // level & 3
      {2, 9, 4, false, 0x03},  // 4 & 3 is 0
      {2, 8, 3, false, 0x03},  // not a pair
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(testing::Message() << step.a << "/" << step.b << " level " << step.level);
    EXPECT_EQ(RecordSupportViewed(step.a, step.b, step.level), step.raised);
    EXPECT_EQ(Image(33)[0], step.byte);
    EXPECT_TRUE(ReadSaveHeader(nullptr));
  }
  // Byte 32 holds pairs 0 to 3, which no step touched.
  EXPECT_EQ(Image(32)[0], 0);
}

TEST_F(SupportViewTest, CountViewedLevelsAsAPercentage) {
  std::vector<std::pair<int, int>> pairs;
  for (int i = 0; i < 128; ++i) pairs.push_back({1 + i, 200});
  PutSupportTable(pairs);
  rom_.Install();
  struct Case {
    const char* name;
    uint8_t fill;
    int first;
    int percent;
  };
  // 128 pairs of three levels make 384. One level is about 0.26 percent but is shown as 1, so that
  // some progress never reads as none. 0xAA gives each pair level 2: 256 of 384 is 66.7 percent,
  // cut to 66.
  const Case cases[] = {
      {"none", 0x00, 0x00, 0},
      {"one level of 384", 0x00, 0x01, 1},
      {"half", 0xAA, 0xAA, 66},
      {"all", 0xFF, 0xFF, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SaveHeader header = Header();
    std::memset(header.supportsViewed, c.fill, sizeof header.supportsViewed);
    header.supportsViewed[0] = static_cast<uint8_t>(c.first);
    WriteSaveHeader(&header);
    EXPECT_EQ(CountSupportViewedLevels(), c.percent);
  }
}

TEST_F(SupportViewTest, PairsOfTheExclusionEntryReachThreeLevels) {
  EXPECT_EQ(CheckPairTable(1, 2), 3);
  EXPECT_EQ(CheckPairTable(256, 256), 3) << "the entry itself";
  // With id 256 on just one side, in either order, the limit is 2.
  EXPECT_EQ(CheckPairTable(256, 3), 2);
  EXPECT_EQ(CheckPairTable(3, 256), 2);
}

TEST_F(SupportViewTest, ViewEntriesFollowTheCharactersPartnerList) {
  PutSupportTable({{1, 2}, {1, 3}, {4, 1}});
  CharacterSupports supports{};
  supports.partners[0] = 4;
  supports.partners[1] = 2;
  supports.partners[2] = 9;  // no conversation
  supports.partnerCount = 3;
  CharacterSheet sheet = Character(1, 1);
  sheet.supportList = rom_.AddSupportList(supports);
  rom_.PutCharacter(1, sheet);
  rom_.PutCharacter(2, Character(2, 1));
  rom_.Install();
  SaveHeader header = Header();
  // Character 1 is in all three pairs, with levels 3, 1 and 2. The output follows the partner list
  // 4, 2, 9, not the table: 4 is pair 2 with level 2, 2 is pair 0 with level 3, and 9 has no pair
  // and gives 0. Pair 1 does not appear, since 3 is not in the list.
  header.supportsViewed[0] = 0x3 | 0x1 << 2 | 0x2 << 4;  // pairs 0, 1, 2
  WriteSaveHeader(&header);
  uint8_t out[7];
  // Filling with 0xEE first shows that all seven bytes are written, including those past the
  // partner count.
  std::memset(out, 0xEE, sizeof out);
  GetSupportViewEntry(1, out, nullptr);
  const uint8_t expected[7] = {2, 3, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(out, expected, 7), 0);
  std::memset(out, 0xEE, sizeof out);
  GetSupportViewEntry(2, out, &header);
  EXPECT_EQ(std::memcmp(out, std::vector<uint8_t>(7, 0).data(), 7), 0) << "no support list";
}

// ---- Small records ----

TEST_F(SaveRamTest, HeardSongsAreLinkedInPairs) {
  struct Case {
    int song;
    std::vector<int> set;
  };
  const Case cases[] = {{2, {2, 67}}, {67, {2, 67}}, {48, {48, 84}}, {84, {48, 84}}, {5, {5}}, {255, {255}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "song " << c.song);
    // Clears the bits of the previous case, so the scan over all 256 songs can demand that nothing
    // beyond the expected set is on.
    ResetUnlockRecord();
    SetUnlockRecordBit(nullptr, c.song);
    ASSERT_TRUE(ReadUnlockRecord(nullptr));
    for (int song = 0; song < 256; ++song) {
      const bool expected = std::find(c.set.begin(), c.set.end(), song) != c.set.end();
      EXPECT_EQ(IsUnlockRecordBitSet(nullptr, song), expected) << song;
    }
  }
  // A song already heard writes nothing.
  FaultySaveRam::ResetLog();
  // Relies on the last case above having set song 255 and no reset having followed.
  SetUnlockRecordBit(nullptr, 255);
  EXPECT_TRUE(Faults().writes.empty());
  // A bad record is left alone.
  Image(kHeardSongsOffset)[0] ^= 1;
  SetUnlockRecordBit(nullptr, 9);
  EXPECT_TRUE(Faults().writes.empty());
}

TEST_F(SaveRamTest, PicturesSeenAreMarkedOnce) {
  SetSmallAuxRecordBit(nullptr, 127);
  SetSmallAuxRecordBit(nullptr, 0);
  EXPECT_TRUE(ReadSmallAuxRecord(nullptr));
  EXPECT_TRUE(IsSmallAuxRecordBitSet(nullptr, 127));
  EXPECT_TRUE(IsSmallAuxRecordBitSet(nullptr, 0));
  EXPECT_FALSE(IsSmallAuxRecordBitSet(nullptr, 1));
  FaultySaveRam::ResetLog();
  SetSmallAuxRecordBit(nullptr, 127);
  // The record holds pictures 0 to 127, so 128 is one past the end and is ignored like a picture
  // already marked.
  SetSmallAuxRecordBit(nullptr, 128);
  EXPECT_TRUE(Faults().writes.empty());
}

// The two bytes after a record's checksum are stored as 0, whatever the
// buffer handed in holds there.
TEST_F(SaveRamTest, BytesAfterARecordsChecksumAreZero) {
  struct Case {
    const char* name;
    uint32_t offset;
    int totalBytes;
    void (*write)(uint8_t* buffer);
  };
  // The totals are the data, a 2-byte checksum and the 2 bytes under test: 6 * 24 + 4 = 148 for
  // the games, 256 bits + 4 = 36 for songs, 128 bits + 4 = 20 for pictures.
  const Case cases[] = {
      {"completed games", kCompletedGameRecordsOffset, 148, [](uint8_t* b) { WriteSaveRecordsBlock(b); }},
      {"heard songs", kHeardSongsOffset, 36, [](uint8_t* b) { WriteSaveUnlockBits(b); }},
      {"pictures seen", kPicturesSeenOffset, 20, [](uint8_t* b) { WriteSaveSmallRecord(b); }},
      {"a first song", kHeardSongsOffset, 36,
       [](uint8_t* b) { SetUnlockRecordBit(reinterpret_cast<uint32_t*>(b), 5); }},
      {"a first picture", kPicturesSeenOffset, 20,
       [](uint8_t* b) { SetSmallAuxRecordBit(reinterpret_cast<uint32_t*>(b), 5); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Sized for the largest record, and aligned because some of the calls take it as an array of
    // 32-bit words.
    alignas(4) uint8_t buffer[148] = {};
    std::memset(buffer + c.totalBytes - 2, 0xEE, 2);
    c.write(buffer);
    EXPECT_EQ(Image(c.offset)[c.totalBytes - 2], 0);
    EXPECT_EQ(Image(c.offset)[c.totalBytes - 1], 0);
  }
}

TEST_F(SaveRamTest, ABonusRecordIsValidWithAnUnclaimedItem) {
  struct Case {
    const char* name;
    int entry;
    uint8_t item;
    uint8_t state;
    bool corrupt;
    bool valid;
  };
  // An entry counts when its item is nonzero and its state is 0 or 2; states 1 and 3 rule it out.
  // One such entry anywhere among the 16 is enough, provided the checksum is good.
  const Case cases[] = {
      {"empty", 0, 0, 0, false, false},           {"item, state 0", 3, 7, 0, false, true},
      {"state 2 ignored", 15, 7, 2, false, true}, {"state 1", 0, 7, 1, false, false},
      {"state 3", 0, 7, 3, false, false},         {"no item, state 0", 0, 0, 0, false, false},
      {"bad checksum", 3, 7, 0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint8_t records[kBonusRecordBytes] = {};
    records[20 * c.entry] = c.item;
    records[20 * c.entry + 1] = c.state;
    WriteSaveAuxRecord(records);
    // The 16 entries of 20 bytes end at 320, where the checksum starts, so this breaks the
    // checksum and leaves the item as it is.
    if (c.corrupt) Image(kBonusRecordsOffset)[320] ^= 0xFF;
    EXPECT_EQ(IsBonusRecordValid(), c.valid);
  }
}

// ---- Completed-game records ----

struct RecordFields {
  int rank = 0;
  int boosted = 0;
  int evaluation = 0;
  uint32_t worth = 0;
  int hours = 0, minutes = 0, seconds = 0;
  bool valid = true;
};

// Packs the fields into 24 bytes with bit n at bit n % 8 of byte n / 8. An evaluation of 100 from
// bit 23 puts its low bit at the top of byte 2 and the remaining 50 in byte 3. Values wider than
// their field lose their upper bits.
std::vector<uint8_t> MakeRecord(const RecordFields& f) {
  std::vector<uint8_t> r(24, 0);
  auto put = [&](int first, int width, uint32_t value) {
    for (int i = 0; i < width; ++i) {
      if (value >> i & 1) r[(first + i) / 8] |= static_cast<uint8_t>(1 << ((first + i) % 8));
    }
  };
  put(0, 1, f.valid);
  put(1, 3, static_cast<uint32_t>(f.rank));
  put(23, 8, static_cast<uint32_t>(f.evaluation));
  put(39, 10, static_cast<uint32_t>(f.hours));
  put(49, 6, static_cast<uint32_t>(f.minutes));
  put(55, 6, static_cast<uint32_t>(f.seconds));
  // The 24-bit worth is split at bit 64: for 50000 the low three bits are 0 and the rest is 6250.
  put(61, 3, f.worth & 7);
  put(64, 21, f.worth >> 3);
  r[23] = static_cast<uint8_t>(f.boosted);
  return r;
}

TEST_F(SaveRamTest, ACompletedGameRecordReplacesOnlyAWorseOne) {
  RecordFields stored;
  stored.rank = 3;
  stored.boosted = 5;
  stored.evaluation = 100;
  stored.worth = 50000;
  stored.hours = 10;
  stored.minutes = 30;
  struct Case {
    const char* name;
    RecordFields candidate;
    bool replaces;
  };
  // Copies the stored record and changes only what the case names, so everything else ties and the
  // change decides.
  auto with = [&](auto change) {
    RecordFields f = stored;
    change(f);
    return f;
  };
  // The tests come in order. A lower rank loses whatever else is better, and a higher one wins. At
  // equal rank, a different nonzero boosted character wins, then a higher evaluation. A lower
  // evaluation is not final: more worth still wins and less worth loses. At equal worth the
  // shorter time wins, and a full tie keeps the stored record.
  const Case cases[] = {
      {"lower rank", with([](RecordFields& f) { f.rank = 2, f.worth = 9999999; }), false},
      {"higher rank", with([](RecordFields& f) { f.rank = 4, f.worth = 0; }), true},
      {"another boosted character", with([](RecordFields& f) { f.boosted = 6; }), true},
      {"no boosted character, all equal", with([](RecordFields& f) { f.boosted = 0; }), false},
      {"higher evaluation", with([](RecordFields& f) { f.evaluation = 101, f.worth = 1; }), true},
      {"lower evaluation, more worth", with([](RecordFields& f) { f.evaluation = 99, f.worth = 60000; }),
       true},
      {"lower evaluation, less worth", with([](RecordFields& f) { f.evaluation = 99, f.worth = 40000; }),
       false},
      {"more worth", with([](RecordFields& f) { f.worth = 50001; }), true},
      {"less worth", with([](RecordFields& f) { f.worth = 49999, f.hours = 0; }), false},
      {"equal worth, faster", with([](RecordFields& f) { f.seconds = 0, f.minutes = 29; }), true},
      {"equal worth, equal time", with([](RecordFields&) {}), false},
      {"equal worth, slower", with([](RecordFields& f) { f.seconds = 1; }), false},
  };
  const std::vector<uint8_t> storedRecord = MakeRecord(stored);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CompletedGameRecordReplaces(MakeRecord(c.candidate).data(), storedRecord.data()), c.replaces);
  }
  // Both records are zero apart from the valid bit, so that bit alone decides.
  RecordFields empty;
  empty.valid = false;
  EXPECT_TRUE(CompletedGameRecordReplaces(MakeRecord(RecordFields{}).data(), MakeRecord(empty).data()))
      << "an empty record is always replaced";
}

TEST_F(SaveRamTest, StoringACompletedGameFillsItsRouteAndModeRecord) {
  rom_.Install();
  // Seven bytes take the terminator along with the six letters, so the name read back from byte 12
  // ends properly.
  std::memcpy(gPlayState.playerName, "Ardent", 7);
  gPlayState.route = 3;
  gPlayState.flags = 0x40;  // hard mode
  gPlayState.gold = 12345;
  StoreCompletedGameRecord();
  uint8_t records[6 * 24];
  ASSERT_TRUE(ReadCompletedGameRecords(records));
  // Route 3 in hard mode is the last of the six records; the loop below checks that the other five
  // are still empty.
  const uint8_t* record = records + 24 * 5;
  EXPECT_EQ(record[0] & 1, 1);
  EXPECT_EQ(record[2] >> 3 & 3, 2) << "route - 1 in bits 19-20";
  EXPECT_EQ(record[2] >> 5 & 1, 1) << "hard mode";
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(record + 12)), "Ardent");
  for (int other = 0; other < 5; ++other) EXPECT_EQ(records[24 * other], 0) << other;

  // The same game again: equal in everything, so the record stays and
  // nothing is written.
  FaultySaveRam::ResetLog();
  StoreCompletedGameRecord();
  EXPECT_TRUE(Faults().writes.empty());
}

// ---- Queries over the slots ----

TEST_F(SaveRamTest, ASlotHoldsAStartedGameWithProgress) {
  EXPECT_FALSE(AnySaveExists());
  PlayState state{};
  state.chapter = 0;
  const uint32_t slot = GetSaveBlockAddress(1);
  std::memcpy(ConsoleAddress<void>(slot), &state, sizeof state);
  // The entry is written after each change to the slot's bytes. Otherwise the old checksum would
  // make the slot invalid, and the queries would answer false for that reason instead of the one
  // under test.
  WriteEntry(1, 0x40624, kSaveKindGameSlot);
  EXPECT_FALSE(AnySaveExists()) << "chapter 0, not completed";
  state.chapter = 4;
  std::memcpy(ConsoleAddress<void>(slot), &state, sizeof state);
  WriteEntry(1, 0x40624, kSaveKindGameSlot);
  // A chapter above 0 is enough for AnySaveExists, while AnyGameSlotStarted waits for flag 0x20,
  // set next.
  EXPECT_TRUE(AnySaveExists());
  EXPECT_FALSE(AnyGameSlotStarted()) << "not completed";
  state.flags = 0x20;
  std::memcpy(ConsoleAddress<void>(slot), &state, sizeof state);
  WriteEntry(1, 0x40624, kSaveKindGameSlot);
  EXPECT_TRUE(AnyGameSlotStarted());
  InvalidateSaveBlock(1);
  EXPECT_FALSE(AnySaveExists());

  // Slot 1's entry naming slot 0's bytes, checksum and all: no loader takes
  // it, so neither does the title screen.
  std::memcpy(ConsoleAddress<void>(GetSaveBlockAddress(0)), &state, sizeof state);
  WriteEntry(0, 0x40624, kSaveKindGameSlot);
  SaveBlockInfo info;
  ASSERT_TRUE(ReadSaveBlockInfo(&info, 0));
  // Entry 0 is copied byte for byte into slot 1's place in the table, so it still names slot 0's
  // offset and checksum. WriteSaveBlockInfo would have put in slot 1's own address.
  WriteSaveRamVerified(&info, SaveRamAddress(kSaveBlockTableOffset + 16), sizeof info);
  // Slot 0 must not count as a save itself. Its entry is dropped after the copy was taken, and its
  // bytes stay, so the copied entry still matches them and passes IsSaveBlockValid. The queries
  // must therefore also compare the entry's offset with the slot's own block.
  InvalidateSaveBlock(0);
  ASSERT_TRUE(IsSaveBlockValid(1));
  EXPECT_FALSE(AnySaveExists());
  EXPECT_FALSE(AnyGameSlotStarted());
}

}  // namespace
