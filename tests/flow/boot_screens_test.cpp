// The boot screens: the first screen's fade, hold and prompt with its keys,
// the second screen's two pictures, who may skip them, and the fades.
#include "flow/boot_screens.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/play_clock.h"
#include "engine/core/ram_layout.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/text/font.h"
#include "port/core/memory_map.h"
#include "tests/flow/attract_screen_support.h"

namespace {

constexpr uint16_t kFirstScreenColor = kBootFirstScreenColor;
constexpr uint16_t kLogoFirstColor = kBootLogoFirstColor;
constexpr uint16_t kLogoSecondColor = kBootLogoSecondColor;
constexpr uint16_t kBg0 = 0x100;
constexpr uint16_t kBg1 = 0x200;

// Frames of the first boot without a key (frame 1 is the first after the start).
constexpr int kPromptFirstFrame = 121;
constexpr int kLogoFirstFrame = 3791;
constexpr int kLogoSecondFrame = 3951;
constexpr int kEndFrame = 4141;

struct Snapshot {
  bool live;
  uint16_t ignoredKeys;
  uint16_t layers;
  uint16_t bank0Color;  // colour 1 of bank 0
  uint16_t bank1Color;  // colour 1 of bank 1
  int brightness;
  int mode;
  uint8_t softResetEnabled;
  uint16_t bg0Entry;  // the first entries of the map buffers
  uint16_t bg1Entry;
  uint8_t firstTileByte;  // of background video RAM
};

class BootScreensTest : public AttractScreenTest {
 protected:
  void SetUp() override {
    AttractScreenTest::SetUp();
    PutBootScreenPictures(rom);
    ExtendRomPastTables(rom);
    rom.Install();
  }

  // Starts the screens and runs them to their end (or `limit` frames), the
  // keys of each frame from `keysAt`; one snapshot per frame, index 0 the
  // start.
  template <typename Keys>
  std::vector<Snapshot> Run(Keys keysAt, int limit = 5000) {
    controller = StartUnderController(kBootScreensScript);
    boot = controller->newestChild;
    std::vector<Snapshot> frames = {Take()};
    for (int frame = 1; frame <= limit && frames.back().live; ++frame) {
      Frame(keysAt(frame));
      frames.push_back(Take());
    }
    return frames;
  }
  std::vector<Snapshot> Run() {
    return Run([](int) { return uint16_t{0}; });
  }

  Snapshot Take() const {
    const bool live = ProcIsLive(boot) && boot->scriptStart == kBootScreensScript;
    return {live,
            GetIgnoredKeys(),
            static_cast<uint16_t>(gDisplayRegisterShadow.displayControl & 0x1F00),
            gPaletteBuffer[1],
            gPaletteBuffer[17],
            gDisplayRegisterShadow.blendBrightness,
            live ? ProcUserArea<BootScreensState>(boot)->mode : -1,
            SoftResetEnableFlag(),
            BgMapBuffer(0)[0],
            BgMapBuffer(1)[0],
            *ConsoleAddress<const uint8_t>(kVramBase)};
  }

  // The frame at which the screens had ended (the controller released).
  static int EndFrame(const std::vector<Snapshot>& frames) {
    for (size_t i = 0; i < frames.size(); ++i) {
      if (!frames[i].live) return static_cast<int>(i);
    }
    return -1;
  }

  Proc* controller = nullptr;
  Proc* boot = nullptr;
};

TEST_F(BootScreensTest, FirstBootWithoutAKeyGivesUpThePromptAfter3600Frames) {
  SetLanguage(2);
  const std::vector<Snapshot> frames = Run();
  ASSERT_EQ(EndFrame(frames), kEndFrame);
  EXPECT_EQ(controller->holdCount, 0);
  EXPECT_EQ(frames[1].bg1Entry, 0x102) << "the language's pictures";
  EXPECT_EQ(frames[1].bg0Entry, 0x302);
  EXPECT_EQ(frames[1].firstTileByte, 0x12);
  EXPECT_EQ(frames[kLogoFirstFrame].bg0Entry, 0x41) << "the second screen's pictures";
  EXPECT_EQ(frames[kLogoFirstFrame].bg1Entry, 0x44 + 0x1100);
  EXPECT_EQ(frames[kLogoFirstFrame].firstTileByte, 0x21);

  struct Expect {
    int frame;
    uint16_t ignoredKeys;
    uint16_t layers;
    int mode;
    uint8_t softReset;
  };
  const Expect table[] = {
      {1, 0x3FF, kBg1, 0, 0},                     // fade-in: every key ignored
      {120, 0x3FF, kBg1, 0, 0},                   // the hold's last frame
      {kPromptFirstFrame, 0, kBg0 | kBg1, 0, 0},  // the prompt
      {3719, 0, kBg0 | kBg1, 0, 0},               // c = 3599
      {3720, 0, kBg1, 0, 0},                      // c = 3600: given up
      {3790, 0, kBg1, 0, 0},                      // the last hold of the first screen
      {kLogoFirstFrame, 0, kBg0, 1, 0},           // the second screen
      {kLogoSecondFrame - 1, 0, kBg0, 1, 0},      //
      {kLogoSecondFrame, 0, kBg1, 2, 1},          // its second picture, soft reset on
      {kEndFrame - 1, 0, kBg1, 2, 1},             //
  };
  for (const Expect& e : table) {
    SCOPED_TRACE(testing::Message() << "frame " << e.frame);
    const Snapshot& s = frames[e.frame];
    EXPECT_TRUE(s.live);
    EXPECT_EQ(s.ignoredKeys, e.ignoredKeys);
    EXPECT_EQ(s.layers, e.layers);
    EXPECT_EQ(s.mode, e.mode);
    EXPECT_EQ(s.softResetEnabled, e.softReset);
  }

  // The prompt pulses BG0 with a 64-frame period: c = frame - 120.
  const struct {
    int c;
    int brightness;
  } pulses[] = {{1, 16}, {2, 15}, {32, 0}, {33, 0}, {48, 8}, {63, 15}, {64, 16}, {96, 0}};
  for (const auto& p : pulses) {
    EXPECT_EQ(frames[120 + p.c].brightness, p.brightness) << "c = " << p.c;
  }
}

TEST_F(BootScreensTest, FadesScaleEachChannelByTheFraction) {
  const std::vector<Snapshot> frames = Run();
  ASSERT_EQ(EndFrame(frames), kEndFrame);
  struct Expect {
    int frame;
    bool secondBank;
    uint16_t color;
  };
  const Expect table[] = {
      {1, false, Rgb(1, 0, 0)},                         // 1/30 of (31, 17, 5)
      {29, false, Rgb(29, 16, 4)},                      // 29/30
      {30, false, kFirstScreenColor},                   // unchanged
      {3721, false, Rgb(29, 16, 4)},                    // fading out: 29/30
      {3749, false, Rgb(1, 0, 0)},                      // 1/30
      {3750, false, 0},                                 // 0/30
      {kLogoFirstFrame, false, Rgb(0, 1, 0)},           // 1/30 of (5, 31, 17)
      {kLogoFirstFrame + 29, false, kLogoFirstColor},   //
      {3881, false, Rgb(4, 29, 16)},                    // 29/30
      {3910, false, 0},                                 //
      {kLogoSecondFrame, true, Rgb(0, 0, 1)},           // 1/30 of (17, 5, 31)
      {kLogoSecondFrame + 29, true, kLogoSecondColor},  //
      {4041, true, Rgb(16, 4, 30)},                     // 39/40
      {4079, true, Rgb(0, 0, 0)},                       // 1/40
      {4080, true, 0},                                  //
  };
  for (const Expect& e : table) {
    const Snapshot& s = frames[e.frame];
    EXPECT_EQ(e.secondBank ? s.bank1Color : s.bank0Color, e.color) << "frame " << e.frame;
  }
}

TEST_F(BootScreensTest, AnyKeyHeldFromThePromptsFirstFrameEndsItOnItsSecond) {
  for (const uint16_t key : kTenKeys) {
    SCOPED_TRACE(testing::Message() << "key " << key);
    SetUp();
    // The key is read while still ignored on the prompt's first frame, so it
    // counts as newly pressed on the next.
    const std::vector<Snapshot> frames =
        Run([key](int frame) { return frame >= kPromptFirstFrame ? key : uint16_t{0}; });
    EXPECT_EQ(frames[kPromptFirstFrame].layers, kBg0 | kBg1);
    EXPECT_EQ(frames[kPromptFirstFrame + 1].layers, kBg1);
    EXPECT_EQ(frames[kPromptFirstFrame + 1].brightness, 0);
    EXPECT_EQ(EndFrame(frames), kPromptFirstFrame + 1 + 30 + 40 + (kEndFrame - kLogoFirstFrame + 1));
  }
}

TEST_F(BootScreensTest, KeysAreIgnoredInTheFadeInAndTheHold) {
  // Every key tapped, one after another, from the first frame to the last of the hold;
  // a key tapped only on the prompt's first frame is lost as well.
  const std::vector<Snapshot> frames = Run(
      [](int frame) {
        if (frame == kPromptFirstFrame) return kKeyA;
        return frame < kPromptFirstFrame && frame % 2 ? kTenKeys[frame / 2 % 10] : uint16_t{0};
      },
      kPromptFirstFrame + 40);
  EXPECT_EQ(frames[kPromptFirstFrame + 40].layers, kBg0 | kBg1) << "the prompt still waits";
}

TEST_F(BootScreensTest, WhoMaySkipTheSecondScreen) {
  struct Case {
    const char* name;
    bool softReset;
    int frame;  // of the press
    uint16_t key;
    bool skips;
  };
  const Case cases[] = {
      {"first screen's last hold, B", false, 3760, kKeyB, false},
      {"first picture, B", false, kLogoFirstFrame + 10, kKeyB, false},
      {"first picture's fade-out, Start", false, 3900, kKeyStart, false},
      {"second picture, B", false, kLogoSecondFrame + 10, kKeyB, true},
      {"second picture's last hold, Start", false, 4100, kKeyStart, true},
      {"second picture, A", false, kLogoSecondFrame + 10, kKeyA, false},
      {"soft reset, first picture, B", true, 5, kKeyB, true},
      {"soft reset, first picture's hold, Start", true, 100, kKeyStart, true},
      {"soft reset, first picture, A", true, 5, kKeyA, false},
      {"soft reset, second picture, Select", true, 200, kKeySelect, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    SetSoftResetFlag(c.softReset ? 1 : 0);
    const std::vector<Snapshot> frames =
        Run([&c](int frame) { return frame == c.frame ? c.key : uint16_t{0}; });
    const int normalEnd = c.softReset ? kEndFrame - kLogoFirstFrame + 1 : kEndFrame;
    if (!c.skips) {
      EXPECT_EQ(EndFrame(frames), normalEnd);
      continue;
    }
    // Four frames of fading from the colours of the press, then the end.
    const Snapshot& pressed = frames[c.frame];
    ASSERT_EQ(EndFrame(frames), c.frame + 5);
    EXPECT_EQ(frames[c.frame + 1].softResetEnabled, 1) << "enabled even before the second picture";
    const uint16_t shown = pressed.mode == 2 ? pressed.bank1Color : pressed.bank0Color;
    for (int k = 3; k >= 1; --k) {
      const Snapshot& s = frames[c.frame + 4 - k];
      const uint16_t faded = s.mode == 2 ? s.bank1Color : s.bank0Color;
      const int r = (shown & 31) * k / 4, g = (shown >> 5 & 31) * k / 4, b = (shown >> 10 & 31) * k / 4;
      EXPECT_EQ(faded, Rgb(r, g, b)) << k << "/4";
    }
    EXPECT_EQ(frames[c.frame + 4].bank0Color, 0);
    EXPECT_EQ(frames[c.frame + 4].bank1Color, 0);
    EXPECT_TRUE(frames[c.frame + 4].live);
  }
}

TEST_F(BootScreensTest, AfterASoftResetTheFirstScreenIsLeftOut) {
  SetSoftResetFlag(1);
  const std::vector<Snapshot> frames = Run();
  EXPECT_EQ(frames[1].layers, kBg0);
  EXPECT_EQ(frames[1].mode, 1);
  EXPECT_EQ(frames[1].ignoredKeys, 0);
  EXPECT_EQ(frames[1].bank0Color, Rgb(0, 1, 0));
  EXPECT_EQ(EndFrame(frames), kEndFrame - kLogoFirstFrame + 1);
}

TEST_F(BootScreensTest, WithoutTheirPicturesTheScreensStillRunTheirCourse) {
  ClearRomRegion();
  RomBuilder empty;
  empty.Install();
  const std::vector<Snapshot> frames = Run();
  EXPECT_EQ(EndFrame(frames), kEndFrame);
  EXPECT_EQ(frames[30].bank0Color, 0);
}

}  // namespace
