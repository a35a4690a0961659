/*
 * Tests how the program finds a ROM file and, when it can't, asks for one on the chooser screen.
 * The search tests put files in a temporary directory and compare the bytes and the log. The
 * chooser runs its real loop inside the call under test, so its script must be ready before: each
 * presented frame runs one step, which pushes input or reads the shown texts, and a fake dialog
 * answers through the same callback as a real one. The drawing tests render to a dummy window and
 * find each part of the screen by its colour.
 */
#include "desktop/rom_loader.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "desktop/file_paths.h"
#include "desktop/last_frame.h"
#include "desktop/rom_check.h"
#include "desktop/rom_chooser.h"
#include "desktop/settings.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/temp_dir.h"

namespace {

// The size must be at least 0xA0 + 11 = 171 bytes, or the title is written past the end. A string,
// because the tests write it to files and compare it with what was read.
std::string ImageText(size_t size, char fill) {
  std::string image(size, fill);
  std::memcpy(image.data() + 0xA0, "KESTRUNEHRW", 11);
  return image;
}

std::string RomLoaderHexDigest(const std::string& bytes) {
  char text[kSha1HexLength + 1];
  Sha1HexDigest(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), text);
  return text;
}

// Takes over the malloc'ed buffer: copies it, then frees it. Null becomes an empty string, and
// free accepts null.
std::string RomLoaderBytes(uint8_t* bytes, size_t size) {
  std::string text = bytes ? std::string(reinterpret_cast<char*>(bytes), size) : std::string();
  std::free(bytes);
  return text;
}

// Runs the whole search, and the chooser if it comes to that, and gives the bytes as text. `size`
// starts at 0 for the case that nothing is read.
std::string Found(const char* reason) {
  size_t size = 0;
  uint8_t* bytes = FindOrChooseRom(&size, reason);
  return RomLoaderBytes(bytes, size);
}

// What the chooser does each frame, after it presented: the next step of a
// test's script (pushing events, answering the dialog).
std::deque<std::function<void()>> gFrameSteps;
int gDialogsOpened = 0;
std::function<void()> gDialogAnswer;

// The host's per-frame call. It runs on the test's own thread inside the chooser's loop, so a step
// can safely use the test's local variables by reference.
void RunNextStep() {
  if (gFrameSteps.empty()) {
    // The script ran out: leave rather than hang.
    SDL_Event quit{};
    quit.type = SDL_EVENT_QUIT;
    SDL_PushEvent(&quit);
    ADD_FAILURE() << "the chooser outlived its script";
    return;
  }
  // The step is taken out of the queue before it runs, so a step that itself changes the queue
  // doesn't destroy the function being executed.
  auto step = std::move(gFrameSteps.front());
  gFrameSteps.pop_front();
  step();
}

// An event pushed in a frame may wait for the next one: a chooser that left
// in the middle of its event loop leaves the library's end-of-round mark in
// the queue for the next.
const std::function<void()> kAFrameForLateEvents = [] {};

// Answers before it returns, where a real dialog may answer later. With no answer set, the dialog
// counts as still open.
void FakeDialog(SDL_Window*) {
  ++gDialogsOpened;
  if (gDialogAnswer) gDialogAnswer();
}

// Gives the path in the form of the library's dialog callback: a list that ends with a null
// pointer, and a filter index.
void Answer(const std::string& path) {
  const char* files[] = {path.c_str(), nullptr};
  OnRomDialogResult(nullptr, files, 0);
}

// Sets the keycode but leaves the scancode unknown, so such a key acts through its fixed meaning
// and never through a player's binding; PushScancode below sets both.
void PushKey(SDL_Keycode key) {
  SDL_Event event{};
  event.type = SDL_EVENT_KEY_DOWN;
  event.key.key = key;
  SDL_PushEvent(&event);
}

class RomLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The driver is chosen during SDL_Init, so the hint has to be set first.
    SDL_SetHint(SDL_HINT_VIDEO_DRIVER, "dummy");
    ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMEPAD)) << SDL_GetError();
    ASSERT_TRUE(SDL_CreateWindowAndRenderer("kvd test", 320, 200, 0, &window_, &renderer_)) << SDL_GetError();
    SetPreferenceDirectory(dir_.Path().c_str());
    // The path, the variable and the settings outlive a test, and the search reads them; left
    // over, they would add places to look or change the keys.
    SetCommandLineRomPath(nullptr);
    unsetenv("APPIMAGE");
    InitDefaultSettings(ActiveSettings());
    gFrameSteps.clear();
    gDialogsOpened = 0;
    gDialogAnswer = nullptr;
  }

  // The host is cleared first because it holds pointers to the window, the renderer and gamepad_,
  // all of which go away below. The renderer goes before its window, and SDL_Quit comes last.
  void TearDown() override {
    SetRomChooserHost({});
    OverrideExpectedRomDigest(nullptr);
    SetPreferenceDirectory("");
    SetCommandLineRomPath(nullptr);
    unsetenv("APPIMAGE");
    if (gamepad_) SDL_CloseGamepad(gamepad_);
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    SDL_Quit();
  }

  // Tests that don't call this have no window to ask in, and their search ends without the
  // chooser. The address of gamepad_ is passed so that the chooser can leave an opened gamepad
  // there for TearDown to close.
  void UseChooserWindow() { SetRomChooserHost({window_, renderer_, &gamepad_, RunNextStep, FakeDialog}); }

  TempDir dir_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Gamepad* gamepad_ = nullptr;
};

TEST_F(RomLoaderTest, AutomaticCandidatesComeInOrderWithoutACheck) {
  const std::string commandLine = dir_.File("given.bin");
  PathBuffer cached;
  ASSERT_TRUE(CachedRomPath(cached));
  EXPECT_EQ(std::string(cached), dir_.File("rom_eu.qvk"));
  // Plain text and no ROM at all: it is still returned, since checking a cached or given file is
  // the caller's work.
  dir_.Write("rom_eu.qvk", "cached copy, never checked");
  {
    StderrCapture log;
    EXPECT_EQ(Found(nullptr), "cached copy, never checked");
    EXPECT_EQ(log.Take(), "ROM: " + std::string(cached) + "\n");
  }
  dir_.Write("given.bin", "from the command line");
  // Both files exist now, and the command line's wins.
  SetCommandLineRomPath(commandLine.c_str());
  {
    StderrCapture log;
    EXPECT_EQ(Found(nullptr), "from the command line");
    EXPECT_EQ(log.Take(), "ROM: " + commandLine + "\n");
  }
  SetCommandLineRomPath(nullptr);
  // truncate lengthens the file to one byte over the limit without writing 32 MB. Only the size is
  // needed, since a file that is too large is skipped.
  ASSERT_EQ(truncate(cached, kMaxRomSize + 1), 0);
  {
    StderrCapture log;  // nothing else to find, and no window to ask in
    EXPECT_EQ(Found(nullptr), "");
    EXPECT_EQ(log.Take(), "ROM: " + std::string(cached) +
                              " is larger than 32 MB; skipped\nno window for the ROM chooser\n");
  }
}

// A path given on the command line that cannot be read brings up the
// chooser with its reason, the same on stderr; the cached copy is not taken
// in its place. The path is shown as text, control characters as '?'.
TEST_F(RomLoaderTest, CommandLinePathThatFailsIsShownWithItsReason) {
  dir_.Write("rom_eu.qvk", "cached copy");
  dir_.Write("plain.qvk", "a file");
  dir_.Write("huge.qvk", "");
  // Made too large by its length alone, as nothing has to read its content.
  ASSERT_EQ(truncate(dir_.File("huge.qvk").c_str(), kMaxRomSize + 1), 0);
  std::filesystem::create_directory(dir_.File("roms"));
  // The printf directives in the name have to come out as they are, so the path may never serve as
  // a format. The newline and the escape character turn into one '?' each.
  const std::string hostile = dir_.File("gone%n%s\n\x1b[2J.qvk");
  const std::string hostileShown = dir_.File("gone%n%s??[2J.qvk");
  const struct {
    const char* name;
    std::string path, shownPath, reason;
  } cases[] = {
      {"missing", dir_.File("typo.qvk"), dir_.File("typo.qvk"), "No such file"},
      {"folder", dir_.File("roms"), dir_.File("roms"), "That is a folder: pick the ROM file in it"},
      {"under a file", dir_.File("plain.qvk/rom.qvk"), dir_.File("plain.qvk/rom.qvk"),
       "Can't read that file: Not a directory"},
      {"too big", dir_.File("huge.qvk"), dir_.File("huge.qvk"),
       "The file is not a QVK ROM: it is larger than 32 MB"},
      {"control characters", hostile, hostileShown, "No such file"},
  };
  UseChooserWindow();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetCommandLineRomPath(c.path.c_str());
    std::string reason;
    std::vector<std::string> texts;
    // The first step runs when a frame has been presented, so reason and texts are what the player
    // would see; it then presses Escape to leave. The second gives the key another frame to
    // arrive.
    gFrameSteps = {[&] {
                     reason = RomChooserReason();
                     texts = RomChooserShownTexts();
                     PushKey(SDLK_ESCAPE);
                   },
                   kAFrameForLateEvents};
    StderrCapture log;
    EXPECT_EQ(Found(nullptr), "") << "nothing read, the cached copy neither";
    // The log and the window give the same reason, and the window lists the
    // path, once, where it looked.
    EXPECT_EQ(log.Take(), "can't read " + c.shownPath + ": " + c.reason + "\n");
    EXPECT_EQ(reason, c.reason);
    // Searched as a run of neighbouring lines, so the path must stand directly under the heading.
    const std::vector<std::string> listed = {"Looked for the ROM in:", c.shownPath};
    EXPECT_NE(std::search(texts.begin(), texts.end(), listed.begin(), listed.end()), texts.end())
        << testing::PrintToString(texts);
    // Counts the texts that contain the path, so repeating it inside the reason would fail as
    // well.
    EXPECT_EQ(
        std::count_if(texts.begin(), texts.end(),
                      [&](const std::string& text) { return text.find(c.shownPath) != std::string::npos; }),
        1)
        << testing::PrintToString(texts);
  }
}

// With nothing found, the screen lists every place it looked, and draws
// them with the digest still inside even the smallest window.
TEST_F(RomLoaderTest, NoRomScreenSaysWhereItLooked) {
  std::filesystem::create_directory(dir_.File("app"));
  // Only the directory part matters: the named file doesn't exist, and the search looks for *.qvk
  // beside it.
  setenv("APPIMAGE", dir_.File("app/Kestrune.AppImage").c_str(), 1);
  PathBuffer cached, base;
  ASSERT_TRUE(CachedRomPath(cached));
  ASSERT_TRUE(BaseDirectoryRomPath(base));
  UseChooserWindow();
  std::vector<std::string> texts;
  gFrameSteps = {[&] {
                   texts = RomChooserShownTexts();
                   PushKey(SDLK_ESCAPE);
                 },
                 kAFrameForLateEvents};
  EXPECT_EQ(Found(nullptr), "");
  // The order in which the places are searched: the cached copy, the base directory, then the
  // package's directory, shown as a pattern because any name will do there.
  const std::vector<std::string> lookedIn = {"Looked for the ROM in:", cached, base, dir_.File("app/*.qvk")};
  EXPECT_NE(std::search(texts.begin(), texts.end(), lookedIn.begin(), lookedIn.end()), texts.end())
      << testing::PrintToString(texts);
  // Nothing was tried and refused, so there is no reason to give.
  EXPECT_EQ(RomChooserReason(), std::string());
}

TEST_F(RomLoaderTest, PackageDirectoryOffersTheFirstFileThatPasses) {
  const std::string good = ImageText(1024, 'g');
  const std::string digest = RomLoaderHexDigest(good);
  OverrideExpectedRomDigest(digest.c_str());
  std::filesystem::create_directory(dir_.File("app"));
  // Four candidates, one right: this one has a title but another digest, the next is too short,
  // and game.bin has the right bytes under the wrong ending. The ending is matched in any letter
  // case. Files here are checked before they are taken, unlike the cached copy.
  dir_.Write("app/other.QVK", ImageText(1024, 'o'));
  dir_.Write("app/short.qvk", "tiny");
  dir_.Write("app/game.Qvk", good);
  dir_.Write("app/game.bin", good);
  setenv("APPIMAGE", dir_.File("app/Kestrune.AppImage").c_str(), 1);

  StderrCapture log;
  EXPECT_EQ(Found(nullptr), good);
  // Looks for one line instead of comparing the whole log, as the candidates passed over may leave
  // lines too.
  EXPECT_NE(log.Take().find("ROM: " + dir_.File("app/game.Qvk") + "\n"), std::string::npos);
}

TEST_F(RomLoaderTest, NothingFoundAndNoWindowGivesUp) {
  // Without a slash the value has no directory part, so it adds no place to search.
  setenv("APPIMAGE", "no-slash-here", 1);
  size_t size = 0;
  StderrCapture log;
  EXPECT_EQ(FindOrChooseRom(&size, nullptr), nullptr);
  EXPECT_EQ(log.Take(), "no window for the ROM chooser\n");
}

TEST_F(RomLoaderTest, AfterARejectionOnlyTheChooserIsOffered) {
  dir_.Write("rom_eu.qvk", ImageText(1024, 'w'));
  UseChooserWindow();
  size_t size = 0;
  StderrCapture log;
  // The first search takes the cached copy unchecked, and the rejection comes from
  // InstallRomImage, as in a real start.
  uint8_t* bytes = FindOrChooseRom(&size, nullptr);
  const int code = InstallRomImage(bytes, size);
  std::free(bytes);
  ASSERT_EQ(code, kRomWrongVersion);
  log.Take();

  StderrCapture again;
  gFrameSteps = {[] { PushKey(SDLK_ESCAPE); }};
  // A reason tells the search that the last file was refused. Looking again would find the same
  // cached copy and be refused again without end, so it goes straight to the chooser.
  EXPECT_EQ(FindOrChooseRom(&size, RomCheckMessage(code)), nullptr);
  // Taking a file always logs a "ROM: " line in the tests above, so an empty log shows that it
  // wasn't taken.
  EXPECT_EQ(again.Take(), "") << "the cached copy is not read again";
}

// A dump of the wrong version: the screen gives the digest the build needs
// and, beside it, the file's own, so the two can be compared.
TEST_F(RomLoaderTest, WrongVersionShowsTheFilesOwnDigest) {
  const std::string image = ImageText(1024, 'w');
  // This call has to come first: Found receives only the message, so the file's own digest must be
  // remembered from the latest check.
  ASSERT_EQ(ValidateRomImage(reinterpret_cast<const uint8_t*>(image.data()), image.size()), kRomWrongVersion);
  const std::string own = RomLoaderHexDigest(image);
  const std::string needed = ExpectedRomDigest();
  UseChooserWindow();
  std::vector<std::string> texts;
  gFrameSteps = {[&] {
                   texts = RomChooserShownTexts();
                   PushKey(SDLK_ESCAPE);
                 },
                 kAFrameForLateEvents};
  EXPECT_EQ(Found(RomCheckMessage(kRomWrongVersion)), "");
  // The 40 digits stand on two lines of 20, under a heading for each digest.
  const std::vector<std::string> file = {"This file's SHA-1:", own.substr(0, 20), own.substr(20)};
  const std::vector<std::string> build = {"SHA-1:", needed.substr(0, 20), needed.substr(20)};
  EXPECT_NE(std::search(texts.begin(), texts.end(), file.begin(), file.end()), texts.end())
      << testing::PrintToString(texts);
  EXPECT_NE(std::search(texts.begin(), texts.end(), build.begin(), build.end()), texts.end());
  // Any other reason shows only the digest the build needs.
  texts.clear();
  // The digest from the earlier check is still remembered here, so it is the reason that decides
  // whether it is shown.
  gFrameSteps = {[&] {
                   texts = RomChooserShownTexts();
                   PushKey(SDLK_ESCAPE);
                 },
                 kAFrameForLateEvents};
  EXPECT_EQ(Found(RomCheckMessage(kRomNotQvk)), "");
  EXPECT_EQ(std::find(texts.begin(), texts.end(), "This file's SHA-1:"), texts.end());
}

// Lines break at spaces, a word longer than a line after a '/' in it; a
// path breaks only after a '/', a space in a name kept; only a name longer
// than a line is cut.
TEST_F(RomLoaderTest, LongLinesBreakAtSpacesAndPathSeparators) {
  // A line may fill the width exactly: with 16 columns, "games/rom_eu.qvk" has all 16 and stays
  // whole, while "/home/player/" breaks off after its slash. In the second row the path fits on a
  // line, so the break comes at the space before it.
  const struct {
    const char* text;
    size_t columns;
    std::vector<std::string> lines;
  } prose[] = {
      {"The file is not a QVK ROM", 12, {"The file is", "not a QVK", "ROM"}},
      {"Start it so: kvd /path/to/rom.qvk", 20, {"Start it so: kvd", "/path/to/rom.qvk"}},
      {"see /home/player/games/rom_eu.qvk", 16, {"see", "/home/player/", "games/rom_eu.qvk"}},
      {"short", 10, {"short"}},
  };
  for (const auto& c : prose) EXPECT_EQ(WrapChooserText(c.text, c.columns), c.lines) << c.text;
  // With 20 columns, "/home/player/.local/" and "share/kvd/rom_eu.qvk" both have exactly 20
  // characters. The space in "My Games" is no place to break, as a break there would read like two
  // paths. In the last row the name alone is longer than 10 columns and is cut into pieces of ten.
  const struct {
    const char* path;
    size_t columns;
    std::vector<std::string> lines;
  } paths[] = {
      {"/home/player/games/rom_eu.qvk", 16, {"/home/player/", "games/rom_eu.qvk"}},
      {"/home/player/.local/share/kvd/rom_eu.qvk", 20, {"/home/player/.local/", "share/kvd/rom_eu.qvk"}},
      {"/home/me/My Games/roms/rom_eu.qvk", 20, {"/home/me/My Games/", "roms/rom_eu.qvk"}},
      {"/roms/averyveryverylongname.qvk", 10, {"/roms/", "averyveryv", "erylongnam", "e.qvk"}},
  };
  for (const auto& c : paths) EXPECT_EQ(WrapChooserPath(c.path, c.columns), c.lines) << c.path;
}

// A path too long for the screen loses whole names from its middle, as few
// as it must, the file's own name always kept: no name is split.
TEST_F(RomLoaderTest, ALongPathIsShortenedByWholeNames) {
  // Thirty directories, dir10 to dir39, each taking 6 characters with its slash.
  std::string deep = "/home/player";
  for (int n = 10; n < 40; ++n) deep += "/dir" + std::to_string(n);
  deep += "/rom_eu.qvk";
  // For the deep path with a limit of 60, the shown text has 57 characters; one more directory
  // would make 63, so no more can be kept. The name of 204 characters is longer than its limit of
  // 120 and is shown whole all the same: the limit gives way to the file's name. A path that
  // doesn't start with a slash keeps its first name in the same way.
  const struct {
    std::string path;
    size_t limit;
    std::string shown;
  } cases[] = {
      {"/home/player/" + std::string(300, 'd') + "/rom_eu.qvk", 120, "/home/player/.../rom_eu.qvk"},
      {deep, 60, "/home/player/dir10/.../dir36/dir37/dir38/dir39/rom_eu.qvk"},
      {"/roms/" + std::string(200, 'n') + ".qvk", 120, "/.../" + std::string(200, 'n') + ".qvk"},
      {"roms/old/more/" + std::string(130, 'n'), 140, "roms/.../" + std::string(130, 'n')},
      {"/short/rom_eu.qvk", 120, "/short/rom_eu.qvk"},
      {"/averyveryverylongname/mid/dd/file.qvk", 16, "/.../dd/file.qvk"},  // fits exactly
  };
  for (const auto& c : cases) EXPECT_EQ(ShownPath(c.path.c_str(), c.limit), c.shown) << c.path;
}

// Without a file dialog the screen says how to start the game instead: the
// command stands whole on a line of its own, at the smallest window and
// the default one; a long place it looked in breaks after a '/' only.
TEST_F(RomLoaderTest, TheNoDialogHintKeepsItsCommandWhole) {
  const std::string place = "/home/player/Games and more/roms/kestrune/harrowdeep/rom_eu.qvk";
  // Scale 1 is the smallest window, and the default scale from the settings is the one most
  // players would see first.
  for (int scale : {1, ActiveSettings().window_scale}) {
    SCOPED_TRACE(testing::Message() << "window scale " << scale);
    const std::vector<std::string> lines =
        RomChooserScreenLines(scale * kConsoleFrameWidth, scale * kFrameHeight, kNoFileDialogReason, {place});
    EXPECT_NE(std::find(lines.begin(), lines.end(), kNoFileDialogCommand), lines.end())
        << testing::PrintToString(lines);
    // The place is the one text on the screen that starts with "/home/", so this line is where it
    // begins.
    const auto first = std::find_if(lines.begin(), lines.end(),
                                    [](const std::string& line) { return line.rfind("/home/", 0) == 0; });
    ASSERT_NE(first, lines.end()) << testing::PrintToString(lines);
    std::string joined;
    // Puts the wrapped lines together again until they are as long as the place. A line that
    // doesn't complete it has to end in '/', and the joined text must equal the place, so no
    // character was lost or added at a break.
    for (auto line = first; joined.size() < place.size() && line != lines.end(); ++line) {
      if (joined.size() + line->size() < place.size()) {
        EXPECT_EQ(line->back(), '/') << *line;
      }
      joined += *line;
    }
    EXPECT_EQ(joined, place);
  }
}

TEST_F(RomLoaderTest, ChooserReadsThePickedFile) {
  dir_.Write("picked.qvk", "the dump");
  const std::string picked = dir_.File("picked.qvk");
  UseChooserWindow();
  // Set before the chooser starts: FakeDialog calls it as soon as Enter opens the dialog.
  gDialogAnswer = [&] { Answer(picked); };
  // One step is enough. The answer is there when the key has been handled, so the chooser reads
  // the file and returns before it needs another step.
  gFrameSteps = {[] { PushKey(SDLK_RETURN); }};
  size_t size = 0;
  StderrCapture log;
  uint8_t* bytes = RunRomChooser("Wrong version", &size);
  EXPECT_EQ(RomLoaderBytes(bytes, size), "the dump");
  EXPECT_EQ(log.Take(), "ROM picked: " + picked + "\n");
  EXPECT_EQ(gDialogsOpened, 1);
}

TEST_F(RomLoaderTest, ChooserSurvivesCancelsFailuresAndBadPicks) {
  UseChooserWindow();
  const std::string missing = dir_.File("missing.qvk");
  // Longer than a path buffer holds, so it has to be refused before anything tries to open it.
  const std::string tooLong(3000, 'p');
  // One answer for each dialog, in order. A null list reports an error, while a list whose first
  // entry is null means that the player cancelled; the two must not be confused, because only the
  // error puts a reason on the screen.
  std::deque<std::function<void()>> answers = {
      [] { OnRomDialogResult(nullptr, nullptr, -1); },  // no dialog on this system
      [] {
        const char* none[] = {nullptr};
        OnRomDialogResult(nullptr, none, -1);  // cancelled
      },
      [&] { Answer(missing); },
      [&] { Answer(tooLong); },
      [&] { Answer(dir_.Path()); },  // a directory
  };
  // Takes the next answer and removes it, so the five dialogs use up the five answers.
  gDialogAnswer = [&] {
    answers.front()();
    answers.pop_front();
  };
  // Each answer is taken the frame after the key; the screen then says why
  // nothing was read (a cancel changes nothing).
  const std::vector<std::string> shown = {
      kNoFileDialogReason,
      kNoFileDialogReason,
      "No such file",
      "Can't read that file: its path is too long",
      "That is a folder: pick the ROM file in it",
  };
  std::vector<std::string> seen;
  // Two frames for each answer: Space opens the dialog in one, and the reason is read in the next,
  // after the chooser has taken the result.
  for (int i = 0; i < 5; ++i) {
    gFrameSteps.push_back([] { PushKey(SDLK_SPACE); });
    gFrameSteps.push_back([&] { seen.push_back(RomChooserReason()); });
  }
  gFrameSteps.push_back([] { PushKey(SDLK_ESCAPE); });

  // The callback gets no text for an error; the log line takes it from the library's last error,
  // which is set here in advance.
  SDL_SetError("no portal, no zenity");
  size_t size = 0;
  StderrCapture log;
  EXPECT_EQ(RunRomChooser(nullptr, &size), nullptr);
  EXPECT_EQ(gDialogsOpened, 5);
  const std::string logged = log.Take();
  // Single lines are looked for, since the order and any further output don't matter here.
  EXPECT_NE(logged.find("file dialog: no portal, no zenity\n"), std::string::npos) << logged;
  EXPECT_NE(logged.find("can't read " + missing + ": No such file\n"), std::string::npos);
  EXPECT_NE(logged.find("chosen path too long (3000 bytes), not used\n"), std::string::npos);
  EXPECT_NE(logged.find("can't read " + dir_.Path() + ": That is a folder: pick the ROM file in it\n"),
            std::string::npos);
  EXPECT_EQ(seen, shown);
}

TEST_F(RomLoaderTest, InputWhileTheDialogIsOpenIsIgnored) {
  UseChooserWindow();
  // An answer that does nothing: the dialog is open, and no result arrives while the chooser runs.
  gDialogAnswer = [] {};  // stays open
  gFrameSteps = {
      [] { PushKey(SDLK_RETURN); },
      [] {
        // If these keys were heeded, Escape would leave before the quit step runs, or Enter would
        // open a second dialog. The empty queue and the count of 1 rule out both. A quit event
        // works even while the dialog is open.
        PushKey(SDLK_ESCAPE);
        PushKey(SDLK_RETURN);
      },
      [] {
        SDL_Event quit{};
        quit.type = SDL_EVENT_QUIT;
        SDL_PushEvent(&quit);
      },
  };
  size_t size = 0;
  EXPECT_EQ(RunRomChooser(nullptr, &size), nullptr);
  EXPECT_EQ(gDialogsOpened, 1);
  EXPECT_TRUE(gFrameSteps.empty());
  // Let the open dialog finish so that later choosers start idle.
  const char* none[] = {nullptr};
  // Whether a dialog is open is remembered beyond a single run, so the outstanding result is
  // delivered now. The run that follows then has to obey Escape, which shows that the chooser is
  // idle again.
  OnRomDialogResult(nullptr, none, -1);
  gFrameSteps = {[] {}, [] { PushKey(SDLK_ESCAPE); }};
  EXPECT_EQ(RunRomChooser(nullptr, &size), nullptr);
}

// Sets the scancode and the keycode that the current layout gives it, like a real key press. The
// bindings are compared by scancode, while Enter and Escape are known by keycode.
void PushScancode(SDL_Scancode scancode) {
  SDL_Event event{};
  event.type = SDL_EVENT_KEY_DOWN;
  event.key.scancode = scancode;
  event.key.key = SDL_GetKeyFromScancode(scancode, SDL_KMOD_NONE, false);
  event.key.down = true;
  SDL_PushEvent(&event);
}

// The console's A and B act on the chooser where the player has bound them
// on the keyboard, and its lines name those keys.
TEST_F(RomLoaderTest, ChooserTakesTheBoundKeysAndNamesThem) {
  // What the pressed key should do: open the dialog, leave the chooser, or neither.
  enum Outcome { kBrowses, kQuits, kNothing };
  const struct {
    const char* name;
    SDL_Scancode boundA, boundB, pressed;
    Outcome outcome;
    const char* browseLine;
    const char* quitLine;
  } cases[] = {
      {"default A", SDL_SCANCODE_X, SDL_SCANCODE_Z, SDL_SCANCODE_X, kBrowses,
       "X / Enter: choose the ROM file", "Z / Esc: quit"},
      {"default B", SDL_SCANCODE_X, SDL_SCANCODE_Z, SDL_SCANCODE_Z, kQuits, "X / Enter: choose the ROM file",
       "Z / Esc: quit"},
      {"rebound A", SDL_SCANCODE_K, SDL_SCANCODE_J, SDL_SCANCODE_K, kBrowses,
       "K / Enter: choose the ROM file", "J / Esc: quit"},
      {"rebound B", SDL_SCANCODE_K, SDL_SCANCODE_J, SDL_SCANCODE_J, kQuits, "K / Enter: choose the ROM file",
       "J / Esc: quit"},
      {"the old A key", SDL_SCANCODE_K, SDL_SCANCODE_J, SDL_SCANCODE_X, kNothing,
       "K / Enter: choose the ROM file", "J / Esc: quit"},
      {"bound L", SDL_SCANCODE_X, SDL_SCANCODE_Z, SDL_SCANCODE_A, kNothing, "X / Enter: choose the ROM file",
       "Z / Esc: quit"},
      {"unbound", SDL_SCANCODE_UNKNOWN, SDL_SCANCODE_UNKNOWN, SDL_SCANCODE_X, kNothing,
       "Enter: choose the ROM file", "Esc: quit"},
      {"Enter", SDL_SCANCODE_UNKNOWN, SDL_SCANCODE_UNKNOWN, SDL_SCANCODE_RETURN, kBrowses,
       "Enter: choose the ROM file", "Esc: quit"},
  };
  UseChooserWindow();
  // A cancelled dialog brings the chooser back to its screen, so the browsing rows go on to the
  // Escape step and end the same way as the others.
  gDialogAnswer = [] {
    const char* none[] = {nullptr};
    OnRomDialogResult(nullptr, none, -1);  // cancelled
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Written to the active settings before the run, since both the key handling and the shown
    // lines read them there.
    ActiveSettings().bindings[kBindA].scancode = c.boundA;
    ActiveSettings().bindings[kBindB].scancode = c.boundB;
    gDialogsOpened = 0;
    std::vector<std::string> texts;
    bool escPressed = false;
    // The pressed key gets two spare frames to take effect before Escape ends the run. If the key
    // quits, the chooser returns early and the Escape step never runs, which is what escPressed
    // records. Steps left over are replaced when the next case sets the queue.
    gFrameSteps = {
        [&] {
          texts = RomChooserShownTexts();
          PushScancode(c.pressed);
        },
        kAFrameForLateEvents,
        kAFrameForLateEvents,
        [&] {
          escPressed = true;
          PushKey(SDLK_ESCAPE);
        },
        kAFrameForLateEvents,
    };
    size_t size = 0;
    EXPECT_EQ(RunRomChooser(nullptr, &size), nullptr);
    EXPECT_EQ(gDialogsOpened, c.outcome == kBrowses ? 1 : 0);
    EXPECT_EQ(escPressed, c.outcome != kQuits) << "the key quit the chooser";
    EXPECT_NE(std::find(texts.begin(), texts.end(), c.browseLine), texts.end())
        << testing::PrintToString(texts);
    EXPECT_NE(std::find(texts.begin(), texts.end(), c.quitLine), texts.end());
  }
}

TEST_F(RomLoaderTest, GamepadIsOpenedAndItsBButtonQuits) {
  SDL_VirtualJoystickDesc desc;
  SDL_INIT_INTERFACE(&desc);
  desc.type = SDL_JOYSTICK_TYPE_GAMEPAD;
  desc.nbuttons = SDL_GAMEPAD_BUTTON_COUNT;
  desc.name = "test pad";
  const SDL_JoystickID id = SDL_AttachVirtualJoystick(&desc);
  ASSERT_NE(id, 0u) << SDL_GetError();
  // Opened separately from the chooser's own gamepad, to have a handle through which the script
  // can press buttons.
  SDL_Joystick* joystick = SDL_OpenJoystick(id);
  ASSERT_NE(joystick, nullptr);

  UseChooserWindow();
  // The pad is attached before the chooser starts, but it is opened only when its event is
  // handled, which takes a frame. A press before that would not be seen as coming from an open
  // gamepad.
  gFrameSteps = {
      [] {},  // the added event arrives
      [&] { SDL_SetJoystickVirtualButton(joystick, SDL_GAMEPAD_BUTTON_SOUTH, true); },  // bound to B
  };
  size_t size = 0;
  StderrCapture log;
  EXPECT_EQ(RunRomChooser(nullptr, &size), nullptr);
  EXPECT_EQ(log.Take(), "gamepad: test pad\n");
  // The chooser stored the gamepad in the fixture's member, where TearDown finds and closes it.
  EXPECT_NE(gamepad_, nullptr);
  SDL_CloseJoystick(joystick);
  SDL_DetachVirtualJoystick(id);
}

TEST_F(RomLoaderTest, ScreenShowsTheReasonInRed) {
  // Draws the screen once and counts pixels in the reason's colour on the rows where a single line
  // of it stands.
  auto countReasonPixels = [&](const char* reason) {
    DrawRomChooserScreen(renderer_, 320, 200, reason);
    SDL_Surface* pixels = SDL_RenderReadPixels(renderer_, nullptr);
    EXPECT_NE(pixels, nullptr);
    // -1 can't be mistaken for a count, so a failed read doesn't pass as a screen without a
    // reason.
    if (!pixels) return -1;
    Uint8 r = 0, g = 0, b = 0;
    SDL_ReadSurfacePixel(pixels, 0, 0, &r, &g, &b, nullptr);
    // The corner pixel has the background colour, which shows that the screen was really cleared
    // and drawn.
    EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{8, 8, 24}));
    int red = 0;
    // Eight rows, the height of one line of text, from 96 to 103.
    for (int y = 96; y < 104; ++y) {
      for (int x = 0; x < pixels->w; ++x) {
        SDL_ReadSurfacePixel(pixels, x, y, &r, &g, &b, nullptr);
        // The comparison gives 0 or 1, so adding it counts the matching pixels.
        red += r == 255 && g == 120 && b == 120;
      }
    }
    SDL_DestroySurface(pixels);
    return red;
  };
  EXPECT_EQ(countReasonPixels(nullptr), 0);
  EXPECT_GT(countReasonPixels("The file is not a QVK ROM"), 50);
}

// The rows and columns where a colour shows on a chooser screen.
struct ColourSpan {
  // The rows stay at -1 while no pixel of the colour has been seen, so a missing part can't look
  // like one at the top edge.
  int pixels = 0;
  int top = -1, bottom = -1, right = -1;
};
struct ChooserPicture {
  // One span for each part of the screen that has a text colour of its own.
  ColourSpan hint, reason, lookedIn, digest;
};

// Renders one screen into a window of its own and measures where each text colour appears, so the
// tests can compare positions without knowing the layout. If no renderer can be made, the picture
// comes back empty.
ChooserPicture DrawChooser(int width, int height, const char* reason,
                           const std::vector<std::string>& lookedIn = {}) {
  ChooserPicture picture;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  EXPECT_TRUE(SDL_CreateWindowAndRenderer("kvd chooser", width, height, 0, &window, &renderer))
      << SDL_GetError();
  if (!renderer) return picture;
  DrawRomChooserScreen(renderer, width, height, reason, lookedIn);
  SDL_Surface* read = SDL_RenderReadPixels(renderer, nullptr);
  // RGBA32 puts the bytes in the order red, green, blue, alpha on any machine, so p[0] to p[2] can
  // be compared directly whatever format was read.
  SDL_Surface* pixels = read ? SDL_ConvertSurface(read, SDL_PIXELFORMAT_RGBA32) : nullptr;
  EXPECT_NE(pixels, nullptr) << SDL_GetError();
  // With no surface the loop ends at once, and the clean-up below still runs; destroying a null
  // surface does nothing.
  for (int y = 0; pixels && y < pixels->h; ++y) {
    // Rows are `pitch` bytes apart, which may be more than 4 times the width.
    const Uint8* row = static_cast<const Uint8*>(pixels->pixels) + y * pixels->pitch;
    for (int x = 0; x < pixels->w; ++x) {
      const Uint8* p = row + 4 * x;
      // The four colours differ, so a pixel belongs to one part at most; background and other text
      // are passed over.
      ColourSpan* span = p[0] == 180 && p[1] == 180 && p[2] == 200   ? &picture.hint
                         : p[0] == 255 && p[1] == 120 && p[2] == 120 ? &picture.reason
                         : p[0] == 150 && p[1] == 150 && p[2] == 170 ? &picture.lookedIn
                         : p[0] == 120 && p[1] == 120 && p[2] == 140 ? &picture.digest
                                                                     : nullptr;
      if (!span) continue;
      ++span->pixels;
      // Rows are visited from the top, so the first hit is the top and the latest one the bottom.
      // Columns start over in each row, so the right edge needs the maximum.
      if (span->top < 0) span->top = y;
      span->bottom = y;
      span->right = std::max(span->right, x);
    }
  }
  SDL_DestroySurface(pixels);
  SDL_DestroySurface(read);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  return picture;
}

// A long reason wraps at the screen's width and stands below the AppImage
// hint, and the digest below both: every line whole, none over another.
TEST_F(RomLoaderTest, TheReasonWrapsBelowTheAppImageHint) {
  // Kept in a string that lives through the test, because the table stores only a pointer to its
  // text.
  const std::string longReason = RomCheckMessage(kRomWrongVersion);
  const struct {
    const char* name;
    bool appImage;
    const char* reason;
  } cases[] = {
      {"AppImage, wrong version", true, longReason.c_str()},
      {"AppImage, no dialog", true, kNoFileDialogReason},
      {"no dialog", false, kNoFileDialogReason},
      {"short reason", false, "The file is not a QVK ROM"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.appImage) {
      setenv("APPIMAGE", "/opt/kvd/kvd.AppImage", 1);
    } else {
      unsetenv("APPIMAGE");
    }
    // 300 by 200 units, as the default window; twice as wide nothing wraps.
    const ChooserPicture narrow = DrawChooser(300, 200, c.reason);
    // At the same height both screens are drawn at the same scale, so the same text has the same
    // number of pixels. Fewer on the narrow one would mean that a line was cut off or drawn over.
    const ChooserPicture wide = DrawChooser(600, 200, c.reason);
    EXPECT_GT(narrow.reason.pixels, 50);
    EXPECT_EQ(narrow.reason.pixels, wide.reason.pixels) << "the whole reason shows";
    EXPECT_LT(narrow.reason.right, 300 - 4) << "no line runs off the screen";
    EXPECT_LT(narrow.hint.right, 300 - 4);
    // The rows of two parts may not overlap: each begins below the last row of the one above it.
    EXPECT_GT(narrow.reason.top, narrow.hint.bottom) << "below the lines above it";
    EXPECT_GT(narrow.digest.top, narrow.reason.bottom) << "the digest below the reason";
    EXPECT_EQ(narrow.digest.pixels, wide.digest.pixels);
  }
  unsetenv("APPIMAGE");
  // The digest moves down only when the reason needs more room; having none at all or one short
  // line makes no difference.
  EXPECT_EQ(DrawChooser(300, 200, nullptr).digest.top, DrawChooser(300, 200, "Short").digest.top)
      << "a reason that fits leaves the digest in its place";
}

// The places looked in, with a reason and the AppImage hint above them,
// need more room than the smallest window has: the screen is drawn smaller
// rather than losing the digest below its edge.
TEST_F(RomLoaderTest, PlacesLookedInKeepTheDigestInTheWindow) {
  setenv("APPIMAGE", "/opt/kvd/kvd.AppImage", 1);
  // The 300-letter directory is far too long for the screen, so this place depends on the path
  // being shortened as well as wrapped.
  const std::string longPath = "/home/player/" + std::string(300, 'd') + "/rom_eu.qvk";
  const std::vector<std::string> places = {longPath, "/home/player/.local/share/harrowport/kvd/rom_eu.qvk",
                                           "/opt/kvd/*.qvk"};
  for (int scale : {1, ActiveSettings().window_scale}) {
    SCOPED_TRACE(testing::Message() << "window scale " << scale);
    const int width = scale * kConsoleFrameWidth;
    const int height = scale * kFrameHeight;
    const ChooserPicture picture = DrawChooser(width, height, RomCheckMessage(kRomWrongVersion), places);
    EXPECT_GT(picture.lookedIn.pixels, 0);
    // Top to bottom: the reason, the places looked in, then the digest, without overlap.
    EXPECT_GT(picture.lookedIn.top, picture.reason.bottom);
    EXPECT_GT(picture.digest.top, picture.lookedIn.bottom);
    // Two rows stay free under the digest, so its last line isn't cut by the window's edge.
    EXPECT_LT(picture.digest.bottom, height - 2) << "the digest's last line whole";
    EXPECT_LT(picture.lookedIn.right, width - 4);
  }
  unsetenv("APPIMAGE");
}

TEST_F(RomLoaderTest, DigestFitsTheSmallestAndTheDefaultWindow) {
  // Pixels of the digest's colour on a chooser screen of the given size.
  auto digestPixels = [](int width, int height) {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    EXPECT_TRUE(SDL_CreateWindowAndRenderer("kvd digest", width, height, 0, &window, &renderer))
        << SDL_GetError();
    // Stays -1 when no pixels can be read, which the check for more than 0 then reports.
    int count = -1;
    if (renderer) {
      DrawRomChooserScreen(renderer, width, height, nullptr);
      SDL_Surface* read = SDL_RenderReadPixels(renderer, nullptr);
      SDL_Surface* pixels = read ? SDL_ConvertSurface(read, SDL_PIXELFORMAT_RGBA32) : nullptr;
      EXPECT_NE(pixels, nullptr) << SDL_GetError();
      if (pixels) {
        count = 0;
        for (int y = 0; y < pixels->h; ++y) {
          const Uint8* row = static_cast<const Uint8*>(pixels->pixels) + y * pixels->pitch;
          for (int x = 0; x < pixels->w; ++x) {
            const Uint8* p = row + 4 * x;
            // Adds 1 for each pixel that has the digest's colour.
            count += p[0] == 120 && p[1] == 120 && p[2] == 140;
          }
        }
      }
      SDL_DestroySurface(pixels);
      SDL_DestroySurface(read);
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    return count;
  };
  // The smallest window the settings open (240 by 160 units) and the
  // default one (300 by 200 units, as every larger 3:2 window); at the same
  // height a window twice as wide has the same layout scale and room for
  // any line.
  for (int scale : {1, ActiveSettings().window_scale}) {
    SCOPED_TRACE(testing::Message() << "window scale " << scale);
    const int width = scale * kConsoleFrameWidth;
    const int height = scale * kFrameHeight;
    const int shown = digestPixels(width, height);
    EXPECT_GT(shown, 0);
    // In the wide window each line has room, so its count is that of the whole digest. An equal
    // count in the narrow one means that no digit was lost at its edge.
    EXPECT_EQ(shown, digestPixels(2 * width, height));
  }
}

TEST_F(RomLoaderTest, CachedCopyIsWrittenOnlyWhenItDiffers) {
  const std::string dump = ImageText(2048, 'c');
  // Passes the string's bytes on in the form in which the program has a loaded ROM.
  auto cache = [](const std::string& bytes) {
    CacheRomCopy(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  };
  // A file put in place anew has a different inode number, so an unchanged number shows that the
  // old file was left as it was. Comparing the content alone couldn't tell, since the same bytes
  // would be written.
  auto inode = [&] {
    struct stat info {};
    stat(dir_.File("rom_eu.qvk").c_str(), &info);
    return info.st_ino;
  };
  cache(dump);
  EXPECT_EQ(dir_.Read("rom_eu.qvk"), dump);
  const ino_t first = inode();
  cache(dump);
  EXPECT_EQ(inode(), first) << "an identical copy is not rewritten";
  // One byte longer, with the same beginning: a comparison limited to the old length would take
  // the two for equal.
  cache(dump + "x");
  EXPECT_EQ(dir_.Read("rom_eu.qvk"), dump + "x");
  // No temporary file stays behind beside the copy.
  EXPECT_EQ(dir_.FileCount(), 1u);

  // The cache is a convenience: when its directory doesn't exist, the failure is logged with the
  // path and the system's reason, and the call simply returns.
  SetPreferenceDirectory(dir_.File("missing/").c_str());
  StderrCapture log;
  cache(dump);
  EXPECT_EQ(log.Take(),
            "can't cache the ROM in " + dir_.File("missing/rom_eu.qvk") + ": No such file or directory\n");
}

}  // namespace
