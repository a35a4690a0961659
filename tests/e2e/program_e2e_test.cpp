// The program's start, quick save by hotkey, window close and the ROM
// chooser, end to end.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/e2e/e2e_harness.h"
#include "tests/harness/rom_table_log.h"
#include "tests/harness/temp_dir.h"

namespace {

TEST_F(ProgramEndToEndTest, RunsASyntheticRomQuickSavesAndQuitsOnWindowClose) {
  const std::string rom = WriteSyntheticRom();
  ASSERT_FALSE(HasFailure());
  // A save file from an earlier run is loaded; holding no valid header, its
  // first 32 KB are formatted at start-up and the rest is kept as it is.
  const std::string save(0x10000, '\x5A');
  temp_.Write("data/harrowport/kvd/kvd_eu.sav", save);

  StartProgram({rom});
  const Window window = WaitForMainWindow();
  ASSERT_NE(window, 0u) << Log();
  XWindowAttributes attributes{};
  XGetWindowAttributes(screen_.X(), window, &attributes);
  EXPECT_EQ(attributes.width, 960);
  EXPECT_EQ(attributes.height, 640);

  // F5: a quick save, and its message over the picture.
  screen_.PressKey(window, XK_F5);
  ASSERT_TRUE(WaitForProgram([&] { return std::filesystem::exists(PreferenceFile("state_eu_1.kvdstate")); }))
      << Log();
  int width = 0, height = 0;
  EXPECT_TRUE(WaitForProgram([&] { return screen_.ColoursShown(window, &width, &height) > 1; }, 5))
      << "the window shows nothing but one colour";

  EXPECT_EQ(CloseAndWait(window), 0) << Log();
  const std::string log = Log();
  EXPECT_NE(log.find("ROM EU OK"), std::string::npos) << log;
  EXPECT_NE(log.find("ROM tables: "), std::string::npos) << log;
  EXPECT_EQ(RomTableLoggedState(log, "range square frames"), RomTableLogged::kFound)
      << "the synthetic table is found: " << log;
  EXPECT_NE(log.find("save loaded: " + PreferenceFile("kvd_eu.sav")), std::string::npos) << log;
  const std::string saved = temp_.Read("data/harrowport/kvd/kvd_eu.sav");
  ASSERT_EQ(saved.size(), save.size());
  EXPECT_EQ(saved.substr(0, 8), std::string("QVK-KVD", 8)) << "a fresh header";
  EXPECT_TRUE(saved.substr(0x8000) == save.substr(0x8000)) << "the upper 32 KB kept";
  const std::string state = temp_.Read("data/harrowport/kvd/state_eu_1.kvdstate");
  EXPECT_EQ(state.substr(0, 8), "KVDSTATE");
  EXPECT_GT(state.size(), kThumbnailBytes);
  EXPECT_EQ(temp_.Read("data/harrowport/kvd/rom_eu.qvk"), temp_.Read("synthetic.qvk")) << "the cached copy";
  EXPECT_NE(temp_.Read("data/harrowport/kvd/settings.ini").find("window_scale = 4"), std::string::npos);
}

TEST_F(ProgramEndToEndTest, WithoutARomTheChooserShowsAndClosingItGivesUp) {
  StartProgram({});
  const Window window = WaitForMainWindow();
  ASSERT_NE(window, 0u) << Log();
  int width = 0, height = 0;
  EXPECT_TRUE(WaitForProgram([&] { return screen_.ColoursShown(window, &width, &height) > 2; }, 5))
      << "the chooser's text";

  // Without a portal or zenity the dialog fails; the chooser stays.
  if (FindOnPath("zenity").empty()) {
    screen_.PressKey(window, XK_Return);
    EXPECT_TRUE(WaitForProgram([&] { return Log().find("file dialog: ") != std::string::npos; }, 10))
        << Log();
    EXPECT_TRUE(program_.Running());
  }
  EXPECT_EQ(CloseAndWait(window), 1) << Log();
  EXPECT_EQ(Log().find("ROM: "), std::string::npos) << Log();
}

// The test ROM writer: its usage on --help, an unknown option refused with
// that usage (and no file written under the option's name), and a save
// file written only where none is, the main road's or with --full the full
// road's: a player's own save is never replaced.
TEST(TestRomWriterTest, RefusesUnknownOptionsAndWritesOverNoSave) {
  TempDir temp;
  const auto run = [&](const std::string& args) {
    const std::string command =
        "cd '" + temp.Path() + "' && '" KVD_TEST_ROM_WRITER_PATH "' " + args + " >out.txt 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(run("--help"), 0);
  EXPECT_NE(temp.Read("out.txt").find("usage:"), std::string::npos) << temp.Read("out.txt");
  EXPECT_FALSE(std::filesystem::exists(temp.File("--help")));
  EXPECT_EQ(run("--bogus rom.qvk"), 2);
  EXPECT_NE(temp.Read("out.txt").find("unknown option --bogus"), std::string::npos) << temp.Read("out.txt");
  EXPECT_FALSE(std::filesystem::exists(temp.File("rom.qvk")));
  EXPECT_EQ(run("--cleared-save game.sav"), 0);
  EXPECT_EQ(std::filesystem::file_size(temp.File("game.sav")), 64u * 1024u);
  std::filesystem::resize_file(temp.File("game.sav"), 7);
  EXPECT_EQ(run("--cleared-save game.sav"), 1);
  EXPECT_EQ(std::filesystem::file_size(temp.File("game.sav")), 7u) << "the save there is kept";
  // The full road's saves: written as the main road's are, and kept alike.
  EXPECT_EQ(run("--full --cleared-save full.sav"), 0) << temp.Read("out.txt");
  EXPECT_EQ(std::filesystem::file_size(temp.File("full.sav")), 64u * 1024u);
  EXPECT_EQ(run("--cleared-save main.sav"), 0);
  EXPECT_NE(temp.Read("full.sav"), temp.Read("main.sav")) << "the full road's saves, not the main road's";
  EXPECT_EQ(run("--full --cleared-save full.sav"), 1);
}

}  // namespace
