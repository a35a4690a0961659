// A started platform shell for one test: the media library's dummy video and
// audio drivers, a temporary preference directory, and settings given as the
// text of settings.ini. The shell is shut down (and the library quit) when
// the test ends. Each test starts as a fresh program would: no message on
// screen and quick-save slot 1 as the last one.
#pragma once

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "desktop/file_paths.h"
#include "desktop/osd_message.h"
#include "desktop/platform.h"
#include "desktop/quick_save.h"
#include "desktop/shell_presentation.h"
#include "port/core/host_hooks.h"
#include "port/core/port_requests.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/temp_dir.h"

class ShellTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    ClearOsdMessage();
    ResetLastStateSlot();
    // The library keeps its own copy of the environment once it has read it.
    setenv("XDG_DATA_HOME", temp_.Path().c_str(), 1);
    SDL_SetEnvironmentVariable(SDL_GetEnvironment(), "XDG_DATA_HOME", temp_.Path().c_str(), true);
  }
  void TearDown() override {
    if (started_) ShutdownPlatform();
    // The shell pointed it into the temporary directory, which goes now.
    SetPreferenceDirectory("");
  }

  // Starts the shell; `settings` becomes settings.ini when not empty.
  void Start(const std::string& settings = "") {
    if (!settings.empty()) {
      std::filesystem::create_directories(PreferenceDirectory());
      temp_.Write("harrowport/kvd/settings.ini", settings);
    }
    // Set for every start: shutting the library down forgets its hints.
    SDL_SetHint(SDL_HINT_VIDEO_DRIVER, "dummy");
    SDL_SetHint(SDL_HINT_AUDIO_DRIVER, "dummy");
    char name[] = "kvd";
    char* argv[] = {name, nullptr};
    ASSERT_TRUE(InitPlatform(1, argv)) << SDL_GetError();
    started_ = true;
  }

  std::string PreferenceDirectory() const { return temp_.Path() + "harrowport/kvd/"; }
  std::string PreferenceFile(const std::string& name) const { return temp_.Read("harrowport/kvd/" + name); }
  bool PreferenceFileExists(const std::string& name) const { return temp_.Exists("harrowport/kvd/" + name); }

  // The main window resized to exactly this many pixels.
  void ResizeMainWindow(int width, int height) {
    SDL_SetWindowSize(MainWindow(), width, height);
    SDL_SyncWindow(MainWindow());
    int outputWidth = 0, outputHeight = 0;
    MainOutputSize(&outputWidth, &outputHeight);
    ASSERT_EQ(outputWidth, width);
    ASSERT_EQ(outputHeight, height);
  }

  // What the renderer drew, as 32-bit pixels (bytes R, G, B, A), row by row.
  std::vector<uint32_t> ReadMainWindow(int* width) {
    SDL_Surface* drawn = SDL_RenderReadPixels(MainRenderer(), nullptr);
    std::vector<uint32_t> pixels;
    *width = 0;
    if (!drawn) return pixels;
    SDL_Surface* converted = SDL_ConvertSurface(drawn, SDL_PIXELFORMAT_ABGR8888);
    SDL_DestroySurface(drawn);
    if (!converted) return pixels;
    *width = converted->w;
    pixels.resize(static_cast<size_t>(converted->w) * converted->h);
    for (int y = 0; y < converted->h; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(converted->pixels) +
                                                          y * converted->pitch);
      std::copy(row, row + converted->w, pixels.begin() + static_cast<ptrdiff_t>(y) * converted->w);
    }
    SDL_DestroySurface(converted);
    return pixels;
  }

  // Pushes an event for the shell to find in its next pump.
  static void Push(SDL_Event event) { ASSERT_TRUE(SDL_PushEvent(&event)) << SDL_GetError(); }
  static SDL_Event KeyDown(SDL_Keycode key, SDL_Scancode scancode, bool repeat = false) {
    SDL_Event event{};
    event.type = SDL_EVENT_KEY_DOWN;
    event.key.key = key;
    event.key.scancode = scancode;
    event.key.down = true;
    event.key.repeat = repeat;
    return event;
  }

  // Menu requests are counted instead of running the overlay's modal loop.
  static void SpyOnMenuRequests() {
    menuOpens_ = 0;
    SetOptionsMenuAvailable(true);
    PortHostHooks hooks = PortHost();
    hooks.openOptionsMenu = [] { ++menuOpens_; };
    hooks.isOptionsMenuOpen = [] { return false; };
    hooks.runOptionsMenuPass = [] {};
    hooks.closeOptionsMenu = [] {};
    SetPortHostHooks(hooks);
  }
  static int MenuOpensAfterService() {
    ServicePortRequests();
    return menuOpens_;
  }

  TempDir temp_;
  bool started_ = false;
  static inline int menuOpens_ = 0;
};
