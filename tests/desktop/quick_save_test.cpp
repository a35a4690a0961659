/*
 * Tests save states from the raw blob up to slot files, and with them the stored last frame and
 * the on-screen message. The usual path is to fill the console's memory with a pattern, take a
 * snapshot, save, fill it with another pattern, load, and compare with the snapshot. SetUp
 * installs hooks and an audio sink that write to file-level counters, which show what a save or
 * load set off. Slot files go to a temporary preference directory, and TearDown takes the hooks,
 * the sink and the pattern back out.
 */
#include "desktop/quick_save.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "desktop/file_paths.h"
#include "desktop/last_frame.h"
#include "desktop/osd_message.h"
#include "port/audio/audio_output.h"
#include "port/core/data_areas.h"
#include "port/core/fresh_state.h"
#include "port/core/hardware_state.h"
#include "port/core/memory_map.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/temp_dir.h"

namespace {

// A view of memory owned elsewhere: copying a Region copies no bytes.
struct Region {
  uint8_t* begin;
  size_t size;
};

// Everything a state holds, in file order.
std::vector<Region> StateRegions() {
  // Snapshot joins these regions in the same order, so its size plus the header's is the size of a
  // blob. Of IWRAM only the used part is listed.
  std::vector<Region> regions = {
      {ConsoleAddress(kEwramBase), kEwramSize}, {ConsoleAddress(kIwramBase), kIwramUsedSize},
      {ConsoleAddress(kIoBase), kIoSize},       {ConsoleAddress(kPaletteBase), kPaletteSize},
      {ConsoleAddress(kVramBase), kVramSize},   {ConsoleAddress(kOamBase), kOamSize},
  };
  for (const DataArea& area : {GameDataArea(), GameBssArea(), HardwareStateArea(), EwramDataArea()}) {
    regions.push_back({area.begin, area.Size()});
  }
  return regions;
}

std::vector<uint8_t> Snapshot() {
  std::vector<uint8_t> bytes;
  for (const Region& region : StateRegions())
    bytes.insert(bytes.end(), region.begin, region.begin + region.size);
  return bytes;
}

// Each byte is its index times 7 plus the seed, cut to 8 bits: index 2 with seed 3 gives 17. The
// index makes shifted data show up, and two seeds that differ by less than 256 differ in every
// byte.
void Scribble(uint8_t seed) {
  for (const Region& region : StateRegions()) {
    for (size_t i = 0; i < region.size; ++i) region.begin[i] = static_cast<uint8_t>(i * 7 + seed);
  }
}

// A frame whose pixels name their column.
void StoreColumnFrame(int width) {
  // The row goes above bit 16 and the column below it: row 5, column 40 is 0x00050028.
  std::vector<uint32_t> frame(static_cast<size_t>(width) * kFrameHeight);
  for (size_t i = 0; i < frame.size(); ++i)
    frame[i] = 0x00010000u * (i / width) + static_cast<uint32_t>(i % width);
  StoreLastFrame(frame.data(), width);
}

// The hooks set in SetUp capture nothing and reach these variables directly, so each SetUp has to
// put them back to their starting values.
uint64_t gFrames = 0;
int gSlotSaved = 0;
int gLoads = 0;
bool gPictureRestored = false;
int gAudioClears = 0;

class QuickSaveTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    // Slot files are written to the test's own directory rather than the player's.
    SetPreferenceDirectory(dir_.Path().c_str());
    ResetLastStateSlot();
    gFrames = 1234;
    gSlotSaved = gLoads = gAudioClears = 0;
    gPictureRestored = false;
    // In order: the source of the frame counter, the call after a save, and the call after a load,
    // which is told whether a picture came back.
    SetQuickSaveHooks({[] { return gFrames; }, [](int slot) { gSlotSaved = slot; },
                       [](bool picture) {
                         ++gLoads;
                         gPictureRestored = picture;
                       }});
    // A silent sink: it reports 0, discards samples and counts how often it is cleared.
    const AudioSink sink{nullptr, [](void*) { return 0; }, [](void*, const int16_t*, int) {},
                         [](void*) { ++gAudioClears; }};
    SetAudioSink(&sink);
    StoreColumnFrame(kConsoleFrameWidth);
  }
  // Hooks, sink and directory are process-wide, and the tests leave patterns in the game's own
  // data, so all of it is undone before another test runs.
  void TearDown() override {
    SetQuickSaveHooks({});
    SetAudioSink(nullptr);
    SetPreferenceDirectory("");
    ResetGameState();
  }

  // WriteSaveStateBlob takes no length, so the buffer must have SaveStateBlobSize() bytes
  // beforehand.
  std::vector<uint8_t> Blob() {
    std::vector<uint8_t> blob(SaveStateBlobSize());
    WriteSaveStateBlob(blob.data());
    return blob;
  }

  // Folds success and failure into one string: "loaded", or the message that the load gave.
  std::string Load(int slot) {
    char message[96] = "";
    return LoadStateSlot(slot, message, sizeof message) ? "loaded" : message;
  }

  TempDir dir_;
};

TEST_F(QuickSaveTest, BlobRestoresEveryAreaBitForBit) {
  Scribble(3);
  const std::vector<uint8_t> before = Snapshot();
  const std::vector<uint8_t> blob = Blob();
  // The header starts with an 8-byte magic, then the version 2 and the header size 0x50 = 80 as
  // little-endian 32-bit numbers, then "EU" padded with zeros. memcmp is used because a string
  // comparison would stop at the first zero.
  EXPECT_EQ(std::memcmp(blob.data(), "KVDSTATE\x02\0\0\0\x50\0\0\0EU\0\0\0\0\0\0", 24), 0);
  uint64_t frames = 0;
  std::memcpy(&frames, blob.data() + 72, sizeof frames);
  EXPECT_EQ(frames, 1234u);
  EXPECT_EQ(blob.size(), kStateHeaderSize + before.size());

  // Another seed changes every byte, so a region that the load skips can't match by chance.
  Scribble(99);
  EXPECT_EQ(ReadSaveStateBlob(blob.data(), blob.size()), kStateOk);
  EXPECT_TRUE(Snapshot() == before);
}

// Each row spoils one thing in a good blob. A blob shorter than the 80-byte header or with another
// magic is no state at all; with the magic in place, a wrong length or a changed header field
// means another version.
TEST_F(QuickSaveTest, ForeignBlobsAreRefusedAndChangeNothing) {
  const std::vector<uint8_t> good = Blob();
  struct Case {
    const char* name;
    size_t offset;  // byte to change, or the length when `resize`
    bool resize;
    int code;
  };
  const Case cases[] = {
      {"70 bytes", 70, true, kStateNotAState},
      {"header only", 80, true, kStateOtherVersion},
      {"one byte short", good.size() - 1, true, kStateOtherVersion},
      {"one byte longer", good.size() + 1, true, kStateOtherVersion},
      {"magic", 0, false, kStateNotAState},
      {"version", 8, false, kStateOtherVersion},
      {"header size", 12, false, kStateOtherVersion},
      {"region", 17, false, kStateOtherVersion},
      {"data start", 24, false, kStateOtherVersion},
      {"bss end", 48, false, kStateOtherVersion},
      {"hardware state", 56, false, kStateOtherVersion},
      {"writer routine", 64, false, kStateOtherVersion},
  };
  // The good blob holds the memory from before this pattern, so a refused blob that was copied
  // even in part would show in the comparison.
  Scribble(5);
  const std::vector<uint8_t> before = Snapshot();
  for (const Case& c : cases) {
    std::vector<uint8_t> blob = good;
    if (c.resize) {
      blob.resize(c.offset);
    } else {
      // Flipping the lowest bit always gives a different byte, whatever was there.
      blob[c.offset] ^= 0x01;
    }
    EXPECT_EQ(ReadSaveStateBlob(blob.data(), blob.size()), c.code) << c.name;
  }
  EXPECT_TRUE(Snapshot() == before);

  // The saved frame counter is data and not identity, so any value of it is accepted.
  std::vector<uint8_t> frameCounterOnly = good;
  frameCounterOnly[72] ^= 0xFF;
  frameCounterOnly[20] = 7;  // the zero field is not checked
  EXPECT_EQ(ReadSaveStateBlob(frameCounterOnly.data(), frameCounterOnly.size()), kStateOk);
  // 3 is not one of the codes, so it gets the placeholder text.
  EXPECT_STREQ(SaveStateErrorText(3), "?");
}

TEST_F(QuickSaveTest, SlotRoundTripKeepsStateAndPicture) {
  Scribble(11);
  const std::vector<uint8_t> saved = Snapshot();
  char message[96] = "";
  ASSERT_TRUE(SaveStateSlot(3, message, sizeof message)) << message;
  EXPECT_EQ(gSlotSaved, 3);
  EXPECT_EQ(LastStateSlot(), 3);
  // The picture follows the blob directly, and the count below shows that the save leaves no
  // temporary file beside the slot.
  EXPECT_EQ(std::filesystem::file_size(dir_.File("state_eu_3.kvdstate")),
            SaveStateBlobSize() + kThumbnailBytes);
  EXPECT_EQ(dir_.FileCount(), 1u);

  Scribble(12);
  // The frame now on screen is two pixels wider than the saved one, so the picture has to be
  // restored into a different width.
  StoreColumnFrame(kConsoleFrameWidth + 2);
  EXPECT_EQ(Load(3), "loaded");
  EXPECT_TRUE(Snapshot() == saved);
  EXPECT_EQ(gLoads, 1);
  EXPECT_TRUE(gPictureRestored);
  EXPECT_EQ(gAudioClears, 1) << "sound of the old state is dropped";
}

TEST_F(QuickSaveTest, WidescreenThumbnailIsTheMiddleAndComesBackCentred) {
  StoreColumnFrame(320);
  char message[96] = "";
  ASSERT_TRUE(SaveStateSlot(1, message, sizeof message));
  const std::string file = dir_.Read("state_eu_1.kvdstate");
  uint32_t thumbnail[240];
  // The picture is 240 wide, so row 5 begins 5 * 240 * 4 = 4800 bytes into it. From a 320-wide
  // frame the middle starts at column (320 - 240) / 2 = 40 and ends at 279.
  std::memcpy(thumbnail, file.data() + SaveStateBlobSize() + 5 * 240 * 4, sizeof thumbnail);  // row 5
  EXPECT_EQ(thumbnail[0], 0x00050000u + 40);
  EXPECT_EQ(thumbnail[239], 0x00050000u + 279);

  StoreColumnFrame(320);
  // An empty frame replaces the columns, so the values found after the load can come only from the
  // file. The 40 columns on each side were never saved and turn black.
  std::vector<uint32_t> blank(320 * kFrameHeight, 0);
  StoreLastFrame(blank.data(), 320);
  EXPECT_EQ(Load(1), "loaded");
  const uint32_t* row = LastFramePixels() + 5 * 320;
  EXPECT_EQ(row[39], kOpaqueBlack);
  EXPECT_EQ(row[40], 0x00050000u + 40);
  EXPECT_EQ(row[279], 0x00050000u + 279);
  EXPECT_EQ(row[280], kOpaqueBlack);
}

TEST_F(QuickSaveTest, BadSlotFilesGiveTheirMessages) {
  const std::vector<uint8_t> blob = Blob();
  std::string whole(blob.begin(), blob.end());
  // Slot 1 ends inside the header. Slot 2 has no magic either, yet counts as another version
  // because it is long enough for a header but too short for a blob. Slot 3 has its full length
  // and fails on the magic alone. Slot 4 is never written, and an empty slot logs nothing.
  dir_.Write("state_eu_1.kvdstate", whole.substr(0, 70));
  dir_.Write("state_eu_2.kvdstate", std::string(blob.size() - 1, '\0'));  // past the header, short
  dir_.Write("state_eu_3.kvdstate", "NOTSTATE" + whole.substr(8) + std::string(kThumbnailBytes, 'x'));
  Scribble(21);
  const std::vector<uint8_t> before = Snapshot();
  StderrCapture log;
  EXPECT_EQ(Load(1), "not a save state");
  EXPECT_EQ(Load(2), "made by another version of the game");
  EXPECT_EQ(Load(3), "not a save state");
  EXPECT_EQ(Load(4), "empty slot");
  EXPECT_EQ(log.Take(), "state " + dir_.File("state_eu_1.kvdstate") + ": not a save state\nstate " +
                            dir_.File("state_eu_2.kvdstate") +
                            ": made by another version of the game\nstate " +
                            dir_.File("state_eu_3.kvdstate") + ": not a save state\n");
  EXPECT_TRUE(Snapshot() == before);
  EXPECT_EQ(gLoads, 0);
}

// The blob has to be complete, the picture is optional: without one the state still loads and the
// hook hears false. Bytes after the picture are ignored. A load also makes its slot the last used
// one.
TEST_F(QuickSaveTest, ShortAndLongFilesAreJudgedByTheBlob) {
  const std::vector<uint8_t> blob = Blob();
  const std::string whole(blob.begin(), blob.end());
  dir_.Write("state_eu_1.kvdstate", whole);  // no picture
  dir_.Write("state_eu_2.kvdstate", whole + std::string(kThumbnailBytes + 100, '\0'));
  EXPECT_EQ(Load(1), "loaded");
  EXPECT_FALSE(gPictureRestored);
  EXPECT_EQ(Load(2), "loaded");
  EXPECT_TRUE(gPictureRestored);
  EXPECT_EQ(LastStateSlot(), 2);
}

TEST_F(QuickSaveTest, UnwritableSlotSaysWhy) {
  // The directory doesn't exist and a save doesn't create it, so the message is the system's
  // reason and the saved hook is never called.
  SetPreferenceDirectory(dir_.File("missing/").c_str());
  char message[96] = "";
  EXPECT_FALSE(SaveStateSlot(2, message, sizeof message));
  EXPECT_STREQ(message, "No such file or directory");
  EXPECT_EQ(gSlotSaved, 0);
}

}  // namespace

namespace {

TEST(LastFrameTest, RecentringShiftTruncatesTowardZero) {
  StoreColumnFrame(255);
  // Column 7 lands at 0. Widening again by 7 puts it back at its own place, with black in the
  // seven columns that were cut off.
  RecenterLastFrame(240);  // shift (240 - 255) / 2 = -7, not -8
  EXPECT_EQ(LastFrameWidth(), 240);
  EXPECT_EQ(LastFramePixels()[0], 7u);
  RecenterLastFrame(255);  // shift 7
  EXPECT_EQ(LastFramePixels()[6], kOpaqueBlack);
  EXPECT_EQ(LastFramePixels()[7], 7u);
}

TEST(OsdMessageTest, ShownForTwoSecondsAndCutTo95Characters) {
  ShowOsdMessage("State %d: %s", 2, std::string(200, 'x').c_str());
  // Read after the message was set, so one nanosecond past the duration is surely too late. The
  // earlier check leaves 0.1 s for the time that passed between the two calls.
  const uint64_t now = SDL_GetTicksNS();
  const char* shown = CurrentOsdMessage(now);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(std::strlen(shown), 95u);
  // The prefix takes 9 characters, so 86 of the 200 x's fit into the 95.
  EXPECT_EQ(std::string(shown, 11), "State 2: xx");
  EXPECT_NE(CurrentOsdMessage(now + kOsdMessageDurationNs - 100000000), nullptr);
  EXPECT_EQ(CurrentOsdMessage(now + kOsdMessageDurationNs + 1), nullptr);
}

}  // namespace
