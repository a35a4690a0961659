/*
 * Exercises loading save RAM from a file and flushing it back, using real files in a temporary
 * directory. The fixture points the preference directory there and loads once with no file
 * present, so a test begins from the 0xFF fill. Tests then arrange the disk, call the load, mark
 * and flush functions, and compare memory, files, the dirty flag and captured stderr.
 */
#include "desktop/save_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "desktop/file_paths.h"
#include "port/core/lifecycle.h"
#include "port/core/memory_map.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/temp_dir.h"

namespace {

uint8_t* SaveRam() { return ConsoleAddress(kSaveRamBase); }

std::string SaveRamText() { return std::string(reinterpret_cast<char*>(SaveRam()), kSaveRamSize); }

class SaveFilesTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    SetPreferenceDirectory(dir_.Path().c_str());
    LoadSaveRamFile(SaveRam(), kSaveRamSize);  // a fresh start: no file yet
  }
  void TearDown() override {
    SetPreferenceDirectory("");
    // The flag outlives a test: the over-long path case ends with it still set.
    ClearSaveDirty();
  }
  TempDir dir_;
};

TEST_F(SaveFilesTest, LoadCopiesWhatTheFileHoldsOverTheFill) {
  struct Case {
    const char* name;
    size_t fileSize;  // 0: no file
    size_t copied;
  };
  const Case cases[] = {
      {"missing", 0, 0},
      {"exact", kSaveRamSize, kSaveRamSize},
      {"short", 100, 100},
      {"long", kSaveRamSize + 4096, kSaveRamSize},
  };
  for (const Case& c : cases) {
    // Refills the RAM with 0xFF, so bytes loaded by the previous case can't satisfy this one. This
    // needs the removal at the end of the loop body.
    SetUp();
    std::string file(c.fileSize, '\0');
    // Values stay within 0 to 250, so none equals the 0xFF fill, and the pattern doesn't line up
    // with 256-byte blocks: byte 256 holds 5, not 0.
    for (size_t i = 0; i < file.size(); ++i) file[i] = static_cast<char>(i % 251);
    if (c.fileSize) dir_.Write("kvd_eu.sav", file);
    StderrCapture log;
    LoadSaveRamFile(SaveRam(), kSaveRamSize);
    EXPECT_EQ(log.Take(), c.fileSize ? "save loaded: " + dir_.File("kvd_eu.sav") + "\n" : "") << c.name;
    std::string expected = file.substr(0, c.copied) + std::string(kSaveRamSize - c.copied, '\xFF');
    EXPECT_TRUE(SaveRamText() == expected) << c.name;
    std::filesystem::remove(dir_.File("kvd_eu.sav"));
  }
}

TEST_F(SaveFilesTest, FlushWritesOnlyWhenDirtyAndClearsTheFlag) {
  FlushSaveRamIfDirty();
  EXPECT_FALSE(dir_.Exists("kvd_eu.sav"));

  std::memset(SaveRam(), 0x42, 16);
  MarkSaveRamDirty();
  FlushSaveRamIfDirty();
  EXPECT_FALSE(IsSaveDirty());
  EXPECT_TRUE(dir_.Read("kvd_eu.sav") == SaveRamText());
  // A count of one also rules out a temporary file left beside the save.
  EXPECT_EQ(dir_.FileCount(), 1u);
}

TEST_F(SaveFilesTest, FailedWriteKeepsTheFlagAndIsRetried) {
  SetPreferenceDirectory(dir_.File("missing/").c_str());
  MarkSaveRamDirty();
  StderrCapture log;
  FlushSaveRamIfDirty();
  FlushSaveRamIfDirty();
  EXPECT_TRUE(IsSaveDirty());
  EXPECT_EQ(log.Take(), "can't write " + dir_.File("missing/kvd_eu.sav") + ": No such file or directory\n")
      << "logged once while it keeps failing";

  // Nothing marks the RAM dirty again, so the next flush writes only because the failed ones kept
  // the flag.
  std::filesystem::create_directory(dir_.File("missing"));
  FlushSaveRamIfDirty();
  EXPECT_FALSE(IsSaveDirty());
  EXPECT_TRUE(dir_.Read("missing/kvd_eu.sav") == SaveRamText());
}

TEST_F(SaveFilesTest, UnreadableSaveIsNeverReplaced) {
  // A directory at the save's path makes reading fail whatever the user's permissions.
  std::filesystem::create_directory(dir_.File("kvd_eu.sav"));
  dir_.Write("kvd_eu.sav/keep", "progress");
  StderrCapture log;
  LoadSaveRamFile(SaveRam(), kSaveRamSize);
  EXPECT_EQ(SaveRamText(), std::string(kSaveRamSize, '\xFF'));
  EXPECT_FALSE(WriteSaveRamFile(SaveRam(), kSaveRamSize));
  const std::string logged = log.Take();
  EXPECT_NE(logged.find("can't read " + dir_.File("kvd_eu.sav") + ": Is a directory"), std::string::npos);
  EXPECT_NE(logged.find("can't write " + dir_.File("kvd_eu.sav") + ": the existing file could not be read"),
            std::string::npos);
  EXPECT_EQ(dir_.Read("kvd_eu.sav/keep"), "progress");
}

}  // namespace

namespace {

TEST_F(SaveFilesTest, OverLongPathsAreRefusedNotCut) {
  // The 'd' run, slash and ten-character file name alone come to kPathCapacity + 3, whatever the
  // temporary path's length.
  const std::string longDirectory = dir_.Path() + std::string(kPathCapacity - 8, 'd') + "/";
  SetPreferenceDirectory(longDirectory.c_str());
  PathBuffer path;
  StderrCapture log;
  EXPECT_FALSE(SaveRamFilePath(path));
  EXPECT_STREQ(path, "");
  MarkSaveRamDirty();
  FlushSaveRamIfDirty();
  EXPECT_TRUE(IsSaveDirty());
  const std::string logged = log.Take();
  EXPECT_EQ(logged.rfind("path too long (", 0), 0u) << logged;
  EXPECT_EQ(dir_.FileCount(), 0u);
}

}  // namespace
