// End to end: the desktop shell with its second window, in a virtual X
// server, on a synthetic chapter whose frames a headless loop plays out (the
// console frames and, between them, the cursor jump the game loop applies).
// A user's clicks go through the X server to the window.
#include <SDL3/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "desktop/platform.h"
#include "desktop/second_screen.h"
#include "desktop/second_screen_assets.h"
#include "desktop/second_screen_snapshot.h"
#include "desktop/second_screen_views.h"
#include "desktop/settings.h"
#include "desktop/shell_second_window.h"
#include "engine/core/proc.h"
#include "mapplay/battle_map_main.h"
#include "mapplay/player_phase.h"
#include "port/core/frame_driver.h"
#include "port/core/host_hooks.h"
#include "port/core/memory_map.h"
#include "rules/mapview/map_camera.h"
#include "tests/harness/map/map_fixture.h"

// Last: the X headers' macros clash with names in the headers above.
#include "tests/e2e/e2e_harness.h"

namespace {

constexpr char kSecondTitle[] = "Kestrune: Harrowdeep - second screen";
// The chapter's map palette is one colour throughout: 0x1234 widened.
constexpr uint32_t kMapColour = 0xA58C21;  // 0xRRGGBB as the X server gives it

class SecondScreenEndToEndTest : public MapTest {
 protected:
  void SetUp() override {
    const std::string xvfb = FindOnPath("Xvfb");
    if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed (tools/setup-deps.sh installs it)";
    ASSERT_TRUE(screen_.Start(xvfb, temp_.File("xvfb.log"))) << temp_.Read("xvfb.log");
    MapTest::SetUp();
    ResetOverlaySnapshot();
    ResetSecondScreenView();

    setenv("DISPLAY", screen_.Name().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("XDG_DATA_HOME", (temp_.Path() + "data").c_str(), 1);
    std::filesystem::create_directories(PreferenceDirectory());
    PortSettings settings{};
    InitDefaultSettings(settings);
    settings.second_screen = kSecondScreenMap;
    ASSERT_TRUE(SaveSettingsFile(settings, SettingsPath().c_str()));

    AddChapterMap(1, MapPlan{.width = 15, .height = 10});
    LoadMap(1);
    ProcSystemInit();
    ProcSpawn(kBattleMapMainScript, 3);
    Proc* phase = ProcSpawn(kPlayerPhaseScript, 3);
    phase->routine = PlayerPhaseIdleRoutine;
    phase->holdCount = 0;
    SetCursorTile(1, 1);

    char name[] = "second_screen_e2e";
    char* argv[] = {name};
    ASSERT_TRUE(InitPlatform(1, argv));
    platform_ = true;
  }

  void TearDown() override {
    if (platform_) ShutdownPlatform();
    ResetSecondScreenView();
    ResetOverlaySnapshot();
    unsetenv("DISPLAY");
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    MapTest::TearDown();
  }

  std::string PreferenceDirectory() const { return temp_.Path() + "data/harrowport/kvd/"; }
  std::string SettingsPath() const { return PreferenceDirectory() + "settings.ini"; }

  // What one pass of the game loop does around the console frame here.
  void RunFrames(int count) {
    for (int i = 0; i < count; ++i) {
      Port_RunFrame();
      if (PortHost().applyCursorJump) PortHost().applyCursorJump();
    }
  }

  // Frames run until `done` holds or the patience runs out.
  bool RunUntil(const std::function<bool()>& done) {
    return WaitFor([&] {
      RunFrames(1);
      return done();
    });
  }

  // Canvas (x, y) in the window's coordinates, as the shell scales it.
  void ToWindow(Window window, int canvasX, int canvasY, int* x, int* y) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(screen_.X(), window, &attributes);
    int width = 0, height = 0;
    SecondScreenLogicalSize(attributes.width, attributes.height, &width, &height);
    float scale = std::min(static_cast<float>(attributes.width) / width,
                           static_cast<float>(attributes.height) / height);
    if (scale >= 1) scale = std::floor(scale);
    const float left = std::floor((attributes.width - width * scale) / 2);
    const float top = std::floor((attributes.height - height * scale) / 2);
    *x = static_cast<int>(left + (static_cast<float>(canvasX) + 0.5f) * scale);
    *y = static_cast<int>(top + (static_cast<float>(canvasY) + 0.5f) * scale);
  }

  TempDir temp_;
  VirtualScreen screen_;
  bool platform_ = false;
};

TEST_F(SecondScreenEndToEndTest, MapWindowFollowsClicks) {
  Window window = 0;
  ASSERT_TRUE(RunUntil([&] { return (window = screen_.FindWindow(kSecondTitle)) != 0; }))
      << "the second window opens for \"map\"";
  // Wholly on the screen (beside the main window it may stick out, and
  // the server gives no picture of such a window) and on top, and a few
  // presented frames, so the regions the click meets are the map's.
  SDL_SetWindowPosition(SecondWindow(), 0, 0);
  SDL_RaiseWindow(SecondWindow());  // the shell raised the main window over it
  SDL_SyncWindow(SecondWindow());
  RunFrames(4);
  ASSERT_GT(gSecondScreenView.cellSize, 0);

  // The screenshot shows the map's colour over most of the map's area.
  int width = 0, height = 0;
  const std::vector<uint32_t> pixels = screen_.Pixels(window, &width, &height);
  ASSERT_FALSE(pixels.empty());
  size_t mapPixels = 0;
  for (uint32_t p : pixels) mapPixels += p == kMapColour;
  EXPECT_GT(mapPixels, pixels.size() / 3) << "a screenshot shows the map";

  // A click on cell (6, 4) moves the game's cursor there within two frames.
  const float L = gSecondScreenView.cellSize;
  int x = 0, y = 0;
  ToWindow(window, gSecondScreenView.mapOriginX + static_cast<int>(6.5f * L),
           gSecondScreenView.mapOriginY + static_cast<int>(4.5f * L), &x, &y);
  screen_.Click(window, x, y);
  RunFrames(2);
  EXPECT_EQ(gMapScreenState.cursorX, 6);
  EXPECT_EQ(gMapScreenState.cursorY, 4);

  // A click on the ARMY tab writes the setting.
  ToWindow(window, 110, 6, &x, &y);
  screen_.Click(window, x, y);
  RunFrames(2);
  EXPECT_EQ(ActiveSettings().second_screen, kSecondScreenArmy);
  PortSettings written{};
  InitDefaultSettings(written);
  ASSERT_TRUE(LoadSettingsFile(written, SettingsPath().c_str()));
  EXPECT_EQ(written.second_screen, kSecondScreenArmy);
}

}  // namespace
