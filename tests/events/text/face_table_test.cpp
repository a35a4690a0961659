/*
 * Builds small ROM images and checks that the face table is recognised by its content, and that
 * faces can be looked up only when exactly one copy matches. The tests fill a RomBuilder, call
 * Install, then either search for the table or build it from a known address. FindRomTable reports
 * the match count for one row, while FindRomTables also logs the outcome and updates
 * gFaceTableFound. GetFaceData and StartFace then show what callers get from that state.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "data/rom_table_finder.h"
#include "events/text/face_portraits.h"
#include "tests/events/face_fixture.h"
#include "tests/harness/rom_table_log.h"

namespace {

using face_rom::kTableAddress;

// Looks the row up by name, so the tests do not depend on its position. If it is gone, the failure
// is recorded and row 0 only gives the reference something to bind to.
const RomTableRow& FaceRow() {
  for (int n = 0; n < kRomTableRowCount; ++n) {
    if (std::string(kRomTableRows[n].name) == "faces") return kRomTableRows[n];
  }
  ADD_FAILURE() << "no face row";
  return kRomTableRows[0];
}

class FaceTableTest : public ConsoleTest {};

TEST_F(FaceTableTest, APlacedTableIsFoundAndBuilt) {
  RomBuilder rom;
  const auto faces = face_rom::PutTable(rom);
  rom.Install();
  const RomTableResult result = FindRomTable(FaceRow());
  EXPECT_EQ(result.matches, 1);
  EXPECT_EQ(result.address, kTableAddress);

  StderrCapture capture;
  FindRomTables();
  const std::string log = capture.Take();
  EXPECT_EQ(RomTableLoggedState(log, "faces"), RomTableLogged::kFound) << log;
  EXPECT_EQ(gFaceTableFound, 1);
  for (int id : {1, 2, 4, 172}) {
    SCOPED_TRACE(id);
    const FaceData* data = GetFaceData(id);
    ASSERT_NE(data, nullptr);
    const auto& want = faces[static_cast<size_t>(id)];
    EXPECT_EQ(data->portrait, ConsoleAddress<const void>(want.portrait));
    EXPECT_EQ(data->smallPortrait, ConsoleAddress<const void>(want.smallPortrait));
    EXPECT_EQ(data->palette, ConsoleAddress<const void>(want.palette));
    EXPECT_EQ(data->mouthFrames, ConsoleAddress<const void>(want.mouth));
    EXPECT_EQ(data->card, nullptr);
    EXPECT_EQ(data->mouthX, want.mouthX);
    EXPECT_EQ(data->eyesY, want.eyesY);
    EXPECT_EQ(data->blinkKind, want.blinkKind);
  }
}

TEST_F(FaceTableTest, TwoCopiesOrNoneGiveNoPortraits) {
  for (int copies : {0, 2}) {
    SCOPED_TRACE(copies);
    RomBuilder rom;
    if (copies > 0) face_rom::PutTable(rom);
    if (copies > 1) face_rom::PutTable(rom, kTableAddress + 0x10000);
    rom.Install();
    // Set beforehand, so that the 0 expected below proves the search cleared it and not that it
    // was never set.
    gFaceTableFound = 1;
    EXPECT_EQ(FindRomTable(FaceRow()).matches, copies);
    StderrCapture capture;
    FindRomTables();
    const std::string log = capture.Take();
    EXPECT_EQ(RomTableLoggedState(log, "faces"),
              copies ? RomTableLogged::kAmbiguous : RomTableLogged::kMissing)
        << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_EQ(gFaceTableFound, 0);
    StderrCapture quiet;
    EXPECT_EQ(GetFaceData(1), nullptr);
    EXPECT_EQ(StartFace(0, 1, 0, 0, 0), nullptr);
  }
}

// An id the table has no face for is a fault of the caller's data: the
// windows ask for it every frame they redraw, so it is logged once.
TEST_F(FaceTableTest, AnIdOutsideTheTableIsLoggedOnce) {
  RomBuilder rom;
  face_rom::PutTable(rom);
  rom.Install();
  BuildFaceTable(ConsoleAddress<const uint8_t>(kTableAddress));
  StderrCapture capture;
  // Four bad requests, with id 0 repeated, one id just past the end and one negative, must leave a
  // single log line, the one for the first.
  for (const int id : {0, 0, kFaceIdCount, -1}) EXPECT_EQ(GetFaceData(id), nullptr) << id;
  const std::string log = capture.Take();
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
  EXPECT_NE(log.find("face id 0"), std::string::npos) << log;
  EXPECT_NE(GetFaceData(1), nullptr);
}

TEST_F(FaceTableTest, NearMissesAreNotTaken) {
  struct Case {
    const char* name;
    // The builder is passed as well, because one case has to add data to the ROM for its pointer
    // to reach.
    std::function<void(RomBuilder&, face_rom::Face&)> spoil;
    int id;
  };
  const Case cases[] = {
      {"palette outside the ROM", [](RomBuilder&, face_rom::Face& f) { f.palette = 0x02000000; }, 9},
      {"no mouth frames", [](RomBuilder&, face_rom::Face& f) { f.mouth = 0; }, 172},
      {"neither portrait nor card", [](RomBuilder&, face_rom::Face& f) { f.portrait = 0; }, 1},
      {"portrait not at a compression header",
       [](RomBuilder& rom, face_rom::Face& f) {
         // The address lies inside the ROM, so only the bytes found there can make the search
         // refuse it.
         f.portrait = rom.Add(std::vector<uint8_t>{0x40, 1, 0, 0});
       },
       50},
      {"portrait past the ROM", [](RomBuilder&, face_rom::Face& f) { f.portrait = 0x09FFFFFE; }, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RomBuilder rom;
    auto faces = face_rom::PutTable(rom);
    c.spoil(rom, faces[static_cast<size_t>(c.id)]);
    // Writes the spoiled record over the good one before Install; every other record stays valid,
    // so one bad field must be enough to lose the match.
    face_rom::PutRecord(rom, kTableAddress, c.id, faces[static_cast<size_t>(c.id)]);
    rom.Install();
    EXPECT_EQ(FindRomTable(FaceRow()).matches, 0);
  }
  {
    SCOPED_TRACE("a byte that should be zero");
    RomBuilder rom;
    face_rom::PutTable(rom);
    rom.Put8(kTableAddress + 40 * kFaceRomRecordSize + 26, 1);
    rom.Install();
    EXPECT_EQ(FindRomTable(FaceRow()).matches, 0);
  }
}

TEST_F(FaceTableTest, AGenericFaceWithACardMatches) {
  RomBuilder rom;
  auto faces = face_rom::PutTable(rom);
  // The card takes over an address already accepted as a portrait, so the record differs from a
  // good one only in which of the two fields is filled.
  faces[7].card = faces[7].portrait;
  faces[7].portrait = 0;
  face_rom::PutRecord(rom, kTableAddress, 7, faces[7]);
  rom.Install();
  EXPECT_EQ(FindRomTable(FaceRow()).matches, 1);
}

}  // namespace
