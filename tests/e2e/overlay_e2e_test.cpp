// The options overlay in the running program: opened with Escape, a quick
// save (its status line whole under the page) and load through its first
// page, a key rebound on its Controls page,
// and the settings written when it closes.
#include "tests/e2e/e2e_harness.h"

namespace {

// Places in the 960 x 640 window of the default settings (UI scale 1.5).
struct Point {
  int x, y;
};
constexpr Point kSaveSlot1 = {497, 233};
constexpr Point kLoadSlot1 = {577, 233};
constexpr Point kControlsPage = {97, 161};
constexpr Point kKeyboardBoxOfB = {553, 224};
// The page's title row: away from every place the pointer goes.
constexpr int kPageLeft = 200, kPageRight = 900, kPageTitleTop = 60, kPageTitleBottom = 110;

// The active title bar of the overlay's window.
constexpr uint32_t kTitleBar = 0x294A7A;
// The status line's words, and the box of the first slot's label (white).
constexpr uint32_t kStatusLine = 0xFFD966;
struct Box {
  int left, top, right, bottom;
};
constexpr Box kSlot1Label = {460, 150, 540, 190};

bool OverlayE2eNear(uint32_t a, uint32_t b) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (d < -3 || d > 3) return false;
  }
  return true;
}

class OverlayEndToEndTest : public ProgramEndToEndTest {
 protected:
  // Counts the pixels near `colour` within the rectangle.
  size_t CountShown(uint32_t colour, int left, int top, int right, int bottom) {
    int width = 0, height = 0;
    const std::vector<uint32_t> pixels = screen_.Pixels(window_, &width, &height);
    size_t count = 0;
    for (int y = top; y < std::min(bottom, height); ++y) {
      for (int x = left; x < std::min(right, width); ++x) {
        if (OverlayE2eNear(pixels[static_cast<size_t>(y) * width + x], colour)) ++count;
      }
    }
    return count;
  }
  // The main window's title bar: shown while the overlay is open, except
  // while a key capture takes the main window's place.
  bool OverlayShown() { return CountShown(kTitleBar, 0, 0, 960, 80) > 5000; }
  // The row with the page's title, beside the list of pages.
  std::vector<uint32_t> PageTitleRow() {
    int width = 0, height = 0;
    const std::vector<uint32_t> pixels = screen_.Pixels(window_, &width, &height);
    std::vector<uint32_t> row;
    for (int y = kPageTitleTop; y < std::min(kPageTitleBottom, height); ++y) {
      for (int x = kPageLeft; x < std::min(kPageRight, width); ++x) {
        row.push_back(pixels[static_cast<size_t>(y) * width + x]);
      }
    }
    return row;
  }
  void Click(Point at) { screen_.Click(window_, at.x, at.y); }
  // The first and last rows of the rectangle that show `colour`; -1 when
  // none does.
  struct Rows {
    int top = -1, bottom = -1;
  };
  Rows InkRows(uint32_t colour, int left, int top, int right, int bottom) {
    int width = 0, height = 0;
    const std::vector<uint32_t> pixels = screen_.Pixels(window_, &width, &height);
    Rows rows;
    for (int y = top; y < std::min(bottom, height); ++y)
      for (int x = left; x < std::min(right, width); ++x)
        if (OverlayE2eNear(pixels[static_cast<size_t>(y) * width + x], colour)) {
          if (rows.top < 0) rows.top = y;
          rows.bottom = y;
        }
    return rows;
  }

  Window window_ = 0;
};

TEST_F(OverlayEndToEndTest, QuickSavesLoadsAndRebindsThroughTheOverlay) {
  const std::string rom = WriteSyntheticRom();
  ASSERT_FALSE(HasFailure());
  StartProgram({rom});
  window_ = WaitForMainWindow();
  ASSERT_NE(window_, 0u) << Log();
  XWindowAttributes attributes{};
  XGetWindowAttributes(screen_.X(), window_, &attributes);
  ASSERT_EQ(attributes.width, 960);
  ASSERT_EQ(attributes.height, 640);
  EXPECT_FALSE(OverlayShown());

  screen_.PressKey(window_, XK_Escape);
  ASSERT_TRUE(WaitForProgram([&] { return OverlayShown(); })) << "no overlay in the window\n" << Log();

  // Quick saves is the first page.
  Click(kSaveSlot1);
  ASSERT_TRUE(WaitForProgram([&] { return std::filesystem::exists(PreferenceFile("state_eu_1.kvdstate")); }))
      << Log();
  // The status line, "Saved to slot 1.", stands whole under the page,
  // which the saved slot's picture has made taller than the window: its
  // letters are as tall as those of the slot's label, "Slot 1" (the same
  // tallest letters), none of their rows cut off at the page's end.
  Rows status, label;
  const bool statusShown = WaitForProgram([&] {
    status = InkRows(kStatusLine, 0, 0, 960, 640);
    return status.top >= 0;
  });
  EXPECT_TRUE(statusShown) << "no status line after the save";
  label = InkRows(0xFFFFFF, kSlot1Label.left, kSlot1Label.top, kSlot1Label.right, kSlot1Label.bottom);
  EXPECT_GT(label.bottom - label.top, 0) << "the slot's label";
  EXPECT_EQ(status.bottom - status.top, label.bottom - label.top)
      << "the status line's letters, from row " << status.top;
  Click(kLoadSlot1);
  ASSERT_TRUE(WaitForProgram([&] { return !OverlayShown(); })) << "a successful load closes the overlay";
  EXPECT_TRUE(WaitForProgram([&] { return CountShown(0xFFFFFF, 16, 16, 400, 48) > 20; }))
      << "the message of the load";

  // Controls: B's keyboard box, then the X key, which A had. Each step waits
  // for what the one before shows: a key pressed before the capture has
  // begun, or Escape before the key is taken, would go elsewhere.
  screen_.PressKey(window_, XK_Escape);
  ASSERT_TRUE(WaitForProgram([&] { return OverlayShown(); }));
  const std::vector<uint32_t> quickSavesTitle = PageTitleRow();
  Click(kControlsPage);
  ASSERT_TRUE(WaitForProgram([&] { return PageTitleRow() != quickSavesTitle; })) << "no Controls page\n"
                                                                                 << Log();
  Click(kKeyboardBoxOfB);
  ASSERT_TRUE(WaitForProgram([&] { return !OverlayShown(); })) << "no key capture\n" << Log();
  screen_.PressKey(window_, XK_x);
  ASSERT_TRUE(WaitForProgram([&] { return OverlayShown(); })) << "the capture does not end\n" << Log();
  screen_.PressKey(window_, XK_Escape);
  ASSERT_TRUE(WaitForProgram([&] { return !OverlayShown(); }));
  const auto settings = [&] { return temp_.Read("data/harrowport/kvd/settings.ini"); };
  EXPECT_TRUE(WaitForProgram([&] { return settings().find("\nb = X\n") != std::string::npos; }))
      << settings();
  EXPECT_NE(settings().find("\na = none\n"), std::string::npos) << settings();

  EXPECT_EQ(CloseAndWait(window_), 0) << Log();
  EXPECT_EQ(Log().find("state "), std::string::npos) << Log();
}

}  // namespace
