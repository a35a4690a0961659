// The second screen's drawing primitives on a small canvas.
#include "desktop/second_screen_draw.h"

#include <gtest/gtest.h>

#include <vector>

#include "desktop/second_screen_font.h"

namespace {

// Sixteen rows hold one line of 8-pixel glyphs at scale 2, the largest scale drawn here.
constexpr int kW = 64;
constexpr int kH = 16;
constexpr uint32_t kBlank = 0xFF000000u;
constexpr uint32_t kInk = 0xFFFFFFFFu;

class SecondScreenDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(LoadSecondScreenFont());
    // Later refills with the same size reuse the vector's storage, so the pointer handed over on
    // the next line stays valid. A refill with a larger size could move it.
    canvas_.assign(kW * kH, kBlank);
    SetSecondScreenCanvas(canvas_.data(), kW, kH);
  }
  // The drawing code holds a bare pointer into canvas_, so it is detached before the fixture frees
  // the pixels.
  void TearDown() override { SetSecondScreenCanvas(nullptr, 0, 0); }

  // Inked pixels in columns [left, right).
  int InkIn(int left, int right) const {
    int count = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = left; x < right; ++x) count += canvas_[y * kW + x] == kInk;
    return count;
  }

  std::vector<uint32_t> canvas_;
};

TEST_F(SecondScreenDrawTest, TextNeverDrawsAPartialGlyph) {
  struct Case {
    const char* name;
    int maximumWidth;
    int advanced;
  };
  // A glyph advances 8 pixels at scale 1, so "HHH" needs 24. With 23 the third would lose a column
  // and is left out whole, which gives 16.
  const Case cases[] = {
      {"room for all", 4096, 24},
      {"one pixel short of the third", 23, 16},
      {"exactly two", 16, 16},
      {"less than one", 7, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    canvas_.assign(kW * kH, kBlank);
    EXPECT_EQ(DrawSecondScreenText(0, 0, 1, kInk, "HHH", c.maximumWidth), c.advanced);
    if (c.advanced > 0) {
      EXPECT_GT(InkIn(0, 8), 0);
    }
    EXPECT_EQ(InkIn(c.advanced, kW), 0);
  }
}

TEST_F(SecondScreenDrawTest, SpacesAdvanceAndScaleEnlarges) {
  // At scale 2 each character advances 16 pixels, the space included, so the H starts at column
  // 16.
  EXPECT_EQ(DrawSecondScreenText(0, 0, 2, kInk, " H", 4096), 32);
  EXPECT_EQ(InkIn(0, 16), 0);
  EXPECT_GT(InkIn(16, 32), 0);
}

TEST_F(SecondScreenDrawTest, GaugeColoursFollowTheShareLeft) {
  struct Case {
    const char* name;
    int value, maximum, lost;
    uint32_t colour;
    int valueColumns, lostColumns;
  };
  // With 20 columns for a maximum of 20, one point is one column. In the loss case the colour
  // follows the value before the loss, 15 of 20, while only 10 columns keep it. 1 of 3 is 6.67
  // columns and becomes 7.
  const Case cases[] = {
      {"a quarter is red", 5, 20, 0, kGaugeRed, 5, 0},
      {"just over a quarter is yellow", 6, 20, 0, kGaugeYellow, 6, 0},
      {"a half is yellow", 10, 20, 0, kGaugeYellow, 10, 0},
      {"over a half is green", 11, 20, 0, kGaugeGreen, 11, 0},
      {"a loss shows behind the value", 15, 20, 5, kGaugeGreen, 10, 5},
      {"rounded up", 1, 3, 0, kGaugeYellow, 7, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    canvas_.assign(kW * kH, kBlank);
    DrawSecondScreenGauge(0, 0, 20, 2, c.value, c.maximum, c.lost);
    int valueColumns = 0, lostColumns = 0, background = 0;
    for (int x = 0; x < 20; ++x) {
      const uint32_t p = canvas_[x];
      valueColumns += p == c.colour;
      lostColumns += p == kGaugeLost;
      background += p == kGaugeBackground;
    }
    EXPECT_EQ(valueColumns, c.valueColumns);
    EXPECT_EQ(lostColumns, c.lostColumns);
    EXPECT_EQ(background, 20 - c.valueColumns - c.lostColumns);
    // Column 20 is the first one past the gauge.
    EXPECT_EQ(canvas_[20], kBlank);
  }
  canvas_.assign(kW * kH, kBlank);
  DrawSecondScreenGauge(0, 0, 20, 1, 3, 0, 0);
  EXPECT_EQ(canvas_[0], kGaugeBackground) << "no maximum: background only";
}

TEST_F(SecondScreenDrawTest, FramesAndFillsClipToTheCanvas) {
  // The band is 3 thick and starts at -2, so it covers rows and columns -2 to 0, of which just 0
  // is on the canvas. At the far side it starts on the last row and column.
  DrawSecondScreenFrame(-2, -2, kW + 4, kH + 4, 3, kInk);
  EXPECT_EQ(canvas_[0], kInk);
  EXPECT_EQ(canvas_[kW + 1], kBlank) << "only one band row lies inside";
  EXPECT_EQ(canvas_[(kH - 1) * kW + kW - 1], kInk);
  EXPECT_EQ(canvas_[5 * kW + 5], kBlank);
}

}  // namespace
