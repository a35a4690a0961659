// The main road in a real window: the program on the synthetic ROM of the
// main road, driven by key presses sent to its window, read back from the
// window's pixels. The title shows its colours; a new game shows the
// intro, and Start skips it to chapter 0's map in its colour, with its units.
#include <algorithm>
#include <fstream>

#include "tests/e2e/e2e_harness.h"
#include "tests/harness/attract_screen_rom.h"
#include "tests/harness/main_road_rom.h"

namespace {

// Console colours as the window shows them: 5 bits a channel, shifted to 8.
constexpr uint32_t Shown(uint16_t colour) {
  return static_cast<uint32_t>((colour & 31) << 19 | (colour >> 5 & 31) << 11 | (colour >> 10 & 31) << 3);
}
// The title's front picture and the chapters' map palette of the main
// road's ROM.
constexpr uint32_t kTitleFront = Shown(Rgb(24, 16, 8));
constexpr uint32_t kMapColor = Shown(main_road::kMapColor);
constexpr uint32_t kUnitColor = Shown(main_road::kUnitColor);
// The new-game intro's shade behind its pages.
constexpr uint32_t kIntroShade = 0x000040;

bool Near(uint32_t a, uint32_t b) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (d > 6 || d < -6) return false;
  }
  return true;
}

// The window's picture.
struct Picture {
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;

  int Count(uint32_t colour) const {
    return static_cast<int>(
        std::count_if(pixels.begin(), pixels.end(), [&](uint32_t p) { return Near(p, colour); }));
  }
};

class MainRoadEndToEndTest : public ProgramEndToEndTest {
 protected:
  Picture Capture() const {
    Picture p;
    p.pixels = screen_.Pixels(window_, &p.width, &p.height);
    return p;
  }

  // A key held long enough for the game to see it in a frame of its own.
  void Tap(KeySym key) const {
    XSetInputFocus(screen_.X(), window_, RevertToPointerRoot, CurrentTime);
    const KeyCode code = XKeysymToKeycode(screen_.X(), key);
    XTestFakeKeyEvent(screen_.X(), code, True, CurrentTime);
    XSync(screen_.X(), False);
    std::this_thread::sleep_for(120ms);
    XTestFakeKeyEvent(screen_.X(), code, False, CurrentTime);
    XSync(screen_.X(), False);
    std::this_thread::sleep_for(200ms);
  }

  // Taps `key` every so often until the picture satisfies `done`.
  bool TapUntil(KeySym key, const std::function<bool(const Picture&)>& done,
                std::chrono::milliseconds patience = kPatience) {
    return WaitFor(
        [&] {
          if (done(Capture())) return true;
          Tap(key);
          std::this_thread::sleep_for(300ms);
          return false;
        },
        patience);
  }

  // A picture of the window for a person to look at, in the folder that
  // KVD_E2E_PICTURES names (none kept without it).
  static void Keep(const Picture& p, const std::string& name) {
    const char* folder = std::getenv("KVD_E2E_PICTURES");
    if (!folder || !*folder) return;
    std::ofstream out(std::string(folder) + "/" + name + ".ppm", std::ios::binary);
    out << "P6\n" << p.width << " " << p.height << "\n255\n";
    for (const uint32_t pixel : p.pixels) {
      const char rgb[3] = {static_cast<char>(pixel >> 16), static_cast<char>(pixel >> 8),
                           static_cast<char>(pixel)};
      out.write(rgb, 3);
    }
  }

  Window window_ = 0;
};

TEST_F(MainRoadEndToEndTest, TheTitleTheIntroAndChapterZerosMap) {
  const std::string rom = WriteSyntheticRom();
  ASSERT_FALSE(HasFailure());
  StartProgram({rom});
  window_ = WaitForMainWindow();
  ASSERT_NE(window_, 0u) << Log();

  // The language choice, then the boot prompt: A until the title shows.
  const auto titleShown = [](const Picture& p) { return p.Count(kTitleFront) > p.width * p.height / 8; };
  ASSERT_TRUE(TapUntil(XK_x, titleShown)) << "no title; " << Log();

  // Start: the file menu's stand-in starts a new game and the intro
  // shows; Start again skips it, and chapter 0's map appears in its colour.
  Tap(XK_Return);
  const auto introShown = [](const Picture& p) { return p.Count(kIntroShade) > p.width * p.height / 4; };
  ASSERT_TRUE(WaitFor([&] { return introShown(Capture()); })) << "no intro; " << Log();
  Tap(XK_Return);
  const auto mapShown = [](const Picture& p) { return p.Count(kMapColor) > p.width * p.height / 2; };
  const bool mapped = WaitFor([&] { return mapShown(Capture()); }, 30s);
  Keep(Capture(), "chapter0");
  EXPECT_TRUE(mapped) << "chapter 0's map; " << Log();
  // Its units stand on it once the chapter's opening has brought them in.
  const auto unitsShown = [](const Picture& p) { return p.Count(kUnitColor) > p.width * p.height / 200; };
  const bool units = WaitFor([&] { return unitsShown(Capture()); }, 30s);
  Keep(Capture(), "units");
  EXPECT_TRUE(units) << "chapter 0's units; " << Log();

  EXPECT_EQ(CloseAndWait(window_), 0) << Log();
}

}  // namespace
