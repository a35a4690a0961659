/*
 * Checks the colour loads and fades that work on the palette buffer, and the screen fades that
 * work through the blend registers. A test sets up colours, starts a fade proc, steps it with
 * Frame or by running tree 3, and compares colours, levels or brightness with fixed numbers. Frame
 * counts often include a last frame that only ends the proc. Split and Join convert between packed
 * colours and channels, so that a failure names the channel.
 */
#include "engine/display/palette.h"

#include <cstring>
#include <vector>

#include "engine/core/proc.h"
#include "engine/core/ram_layout.h"
#include "engine/display/shadows.h"
#include "tests/harness/console_fixture.h"

namespace {

// Halts at once, so the parent stays alive while a child fade holds and releases it.
constexpr ProcCommand kPaletteParentScript[] = {ProcCmdHalt(), ProcCmdEnd()};

struct PaletteRgb {
  int r, g, b;
  bool operator==(const PaletteRgb&) const = default;
};

PaletteRgb Split(uint16_t color) { return {color & 31, color >> 5 & 31, color >> 10 & 31}; }
// Packs without masking, so each channel must already be 0 to 31 or it spills into the next one.
uint16_t Join(PaletteRgb c) { return static_cast<uint16_t>(c.r | c.g << 5 | c.b << 10); }

// GoogleTest finds this overload by argument-dependent lookup and prints the channels when a
// comparison fails.
void PrintTo(const PaletteRgb& c, std::ostream* os) {
  *os << "{" << c.r << ", " << c.g << ", " << c.b << "}";
}

class PaletteTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    ProcSystemInit();
  }
  static void Frame() {
    ProcRunTree(gProcTreeRoots[3]);
    ProcRunTree(gProcTreeRoots[4]);
  }
  static Proc* Parent() { return ProcSpawn(kPaletteParentScript, 3); }
  static int LiveProcs() { return ProcCountByScript(nullptr); }
};

TEST_F(PaletteTest, PerPaletteFadeToBlackShowsEachStepAndEnds) {
  SetPaletteWhite(3);
  StartPaletteFadeToBlack(3, 4, ProcTree(3));
  // Red rounds up here and the other two round down: step 1 of 4 is 31 x 3 / 4 = 23.25, shown as
  // 24 for red and 23 for green and blue.
  const PaletteRgb expected[] = {{31, 31, 31}, {24, 23, 23}, {16, 15, 15}, {8, 7, 7}, {0, 0, 0}};
  for (const PaletteRgb& colors : expected) {
    SCOPED_TRACE(testing::Message() << "step " << &colors - expected);
    // Cleared before each frame, so the 1 checked below was set by that very step.
    PaletteUploadRequest() = 0;
    Frame();
    EXPECT_EQ(Split(gPaletteBuffer[3 * 16 + 5]), colors);
    EXPECT_EQ(PaletteUploadRequest(), 1);
  }
  EXPECT_EQ(LiveProcs(), 1);
  Frame();  // the sixth step ends it
  EXPECT_EQ(LiveProcs(), 0);
}

TEST_F(PaletteTest, PerPaletteFadeTowardsGivenColoursStopsWhereAsked) {
  uint16_t target[16];
  for (int i = 0; i < 16; ++i) target[i] = Join({i, 2 * i, 31 - i});
  PaletteFadeEntry* entry = StartPaletteFade(target, 20, 2, ProcTree(3));
  // The fade would reach its target at step 2; stopping at step 1 ends the proc one step short of
  // it.
  SetPaletteFadeStopStep(entry, 1);
  Frame();  // step 0: the start colours
  EXPECT_EQ(gPaletteBuffer[20 * 16 + 4], 0);
  Frame();  // step 1 reaches the stop step
  EXPECT_EQ(LiveProcs(), 0);
  StartPaletteFade(target, 20, 0, ProcTree(3));  // a duration of 0 shows the target at once
  Frame();
  EXPECT_EQ(std::memcmp(&gPaletteBuffer[20 * 16], target, sizeof target), 0);
  EndAllPaletteFades();
  EXPECT_EQ(LiveProcs(), 0);
}

TEST_F(PaletteTest, ChannelLevelsDarkenAndBrightenCapturedColours) {
  gPaletteBuffer[7] = Join({20, 20, 20});
  gPaletteBuffer[16 + 7] = Join({20, 20, 20});
  SnapshotPalettesForFade();
  EXPECT_EQ(GetFadeChannelLevelA(), 256);
  // Level 256 keeps a channel, lower levels scale it towards 0 and higher ones move it towards 31.
  // From 20, level 128 gives 10, and level 384 gives 20 + 11 x 128 / 256 = 25.5, cut to 25. Mask
  // bit 0 stands for palette 0.
  ApplyPaletteFade(128, 256, 384, 0x1);
  EXPECT_EQ(Split(gPaletteBuffer[7]), (PaletteRgb{10, 20, 25}));
  EXPECT_EQ(Split(gPaletteBuffer[16 + 7]), (PaletteRgb{20, 20, 20}));  // not in the mask
  EXPECT_EQ(GetFadeChannelLevelA(), 128);
  EXPECT_EQ(GetFadeChannelLevelB(), 256);
  EXPECT_EQ(GetFadeChannelLevelC(), 384);
  // Works from the snapshot and not from the result of the first call, so blue is 20 again and not
  // 25.
  ApplyPaletteFade(0, 512, 256, 0x1);
  EXPECT_EQ(Split(gPaletteBuffer[7]), (PaletteRgb{0, 31, 20}));
}

TEST_F(PaletteTest, ChannelLevelsAreKeptApartFromFadeDurations) {
  SnapshotPalettesForFade();
  // An empty mask selects no palette, yet the levels are still stored.
  ApplyPaletteFade(100, 200, 300, 0);
  PaletteFadeEntry* entry = StartPaletteFade(gPaletteBuffer, 0, 7, ProcTree(3));
  EXPECT_EQ(GetFadeChannelLevelA(), 100);
  ApplyPaletteFade(1, 2, 3, 0);
  EXPECT_EQ(entry->duration, 7);
  EXPECT_EQ(gPaletteFadeEntries[1].duration, 0);
}

TEST_F(PaletteTest, ChannelFadeStepsByItsSpeedAndEnds) {
  gPaletteBuffer[16] = Join({31, 31, 31});
  SnapshotPalettesForFade();
  // Progress grows by 64 a frame up to 256. Red falls from 256 to 0 in steps of 64, green rises to
  // 512 and blue stays at 256. Mask 0x2 selects palette 1, whose first colour is entry 16.
  StartPaletteChannelFade(256, 256, 256, 0, 512, 256, 0x2, 64, ProcTree(3));
  const int reds[] = {192, 128, 64, 0};
  for (int red : reds) {
    Frame();
    EXPECT_EQ(GetFadeChannelLevelA(), red);
  }
  EXPECT_EQ(GetFadeChannelLevelB(), 512);
  EXPECT_EQ(Split(gPaletteBuffer[16]), (PaletteRgb{0, 31, 31}));
  EXPECT_TRUE(IsChannelFadeRunning());
  Frame();
  EXPECT_FALSE(IsChannelFadeRunning());
}

TEST_F(PaletteTest, ChannelFadeSpeedNotDividing256StopsAtTheEndLevel) {
  SnapshotPalettesForFade();
  StartPaletteChannelFade(256, 256, 256, 0, 0, 0, 1, 100, ProcTree(3));
  const int reds[] = {156, 56, 0};  // progress 100, 200, then held at 256
  for (int red : reds) {
    Frame();
    EXPECT_EQ(GetFadeChannelLevelA(), red);
  }
  Frame();
  EXPECT_FALSE(IsChannelFadeRunning());
}

// Steps a bank fade started by `start` to its end; returns the red value of
// palette 1's colour 2 after each frame.
std::vector<int> RunBankFade(void (*start)(Proc*), bool blocking) {
  Proc* parent = blocking ? ProcSpawn(kPaletteParentScript, 3) : ProcTree(3);
  start(parent);
  const ProcCommand* bankScript = nullptr;
  // Looks up the fade's script by its tag, so that the loop below waits for the fade alone and not
  // for the parent, which stays alive.
  for (Proc& proc : gProcPool) {
    if (ProcIsLive(&proc) && proc.tag == kPaletteFadeTag) bankScript = proc.scriptStart;
  }
  std::vector<int> reds;
  // The limit of 400 frames makes a fade that does not end fail the size check instead of hanging
  // the test.
  while (ProcCountByScript(bankScript) != 0 && reds.size() < 400) {
    ProcRunTree(gProcTreeRoots[3]);
    reds.push_back(gPaletteBuffer[16 + 2] & 31);
  }
  if (blocking) {
    EXPECT_EQ(parent->holdCount, 0);
  }
  return reds;
}

TEST_F(PaletteTest, BankFadesToBlackMakeTheirStepsAndClearTheScreen) {
  struct Case {
    void (*start)(Proc*);
    bool blocking;
    size_t frames;               // the last one only ends the proc
    std::vector<int> firstReds;  // the first frame makes two calls
  };
  const Case cases[] = {
      {StartBankFadeToBlackSpeed16, false, 32, {29, 28, 27}},              // 32 steps of -1
      {StartBankFadeToBlackSpeed64, false, 8, {23, 19, 15, 11, 7, 3, 0}},  // 8 steps of -4
      {StartChildBankFadeToBlackSpeed32, true, 16, {27, 25, 23}},          // 16 steps of -2
      {StartBankFadeToBlackSpeed8, false, 64, {29, 29, 28, 28, 27}},       // 33 steps of -1
  };
  // A fade to black holds each channel as its value plus 32 and shows it less 32, clamped to 0 to
  // 31. At -4 a red of 31 starts as 63; two steps in the first frame leave 55, shown as 23, and
  // eight steps leave 31, shown as 0. Speed 8 steps every second frame: two steps in frame 1, the
  // other 31 by frame 63, and frame 64 ends the proc.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << &c - cases << ", " << c.frames << " frames");
    // Drops procs left by the case before, such as the halted parent of a blocking fade.
    ProcSystemInit();
    gPaletteBuffer[16 + 2] = Join({31, 0, 0});
    gDisplayRegisterShadow.displayControl = 0x1F40;
    const std::vector<int> reds = RunBankFade(c.start, c.blocking);
    EXPECT_EQ(reds.size(), c.frames);
    EXPECT_EQ(std::vector<int>(reds.begin(), reds.begin() + c.firstReds.size()), c.firstReds);
    EXPECT_EQ(reds.back(), 0);
    // When the fade ends, bits 8 to 12, which switch the layers on, are cleared and the rest of
    // the register is kept.
    EXPECT_EQ(gDisplayRegisterShadow.displayControl, 0x0040) << "only the backdrop shows";
    EXPECT_EQ(gDisplayRegisterShadow.blendBrightness, 16);
    EXPECT_EQ(gDisplayRegisterShadow.blendControl & 0xFF, 0xFF);
  }
}

TEST_F(PaletteTest, BankFadeFromBlackRisesToTheColours) {
  gPaletteBuffer[16 + 2] = Join({31, 0, 0});
  const std::vector<int> reds = RunBankFade(StartBankFadeFromBlackSpeed8, false);
  EXPECT_EQ(reds.size(), 64u);
  EXPECT_EQ(reds.front(), 1);  // working 31 + 2 after the first frame shows 1
  EXPECT_EQ(reds.back(), 31);
  EXPECT_EQ(gDisplayRegisterShadow.displayControl, 0);  // no end callback
}

TEST_F(PaletteTest, ExcludingSpritePalettesKeepsThemAndDropsTheEndCallback) {
  gPaletteBuffer[3] = Join({10, 10, 10});
  gPaletteBuffer[16 * 20 + 3] = Join({10, 10, 10});
  gDisplayRegisterShadow.displayControl = 0x1F00;
  StartBankFadeToBlackSpeed64(ProcTree(3));
  ExcludeSpritePalettesFromFade();
  // Ten frames are more than the eight this speed takes, so an end callback that was still set
  // would have cleared the layer bits by now.
  for (int frame = 0; frame < 10; ++frame) Frame();
  EXPECT_EQ(gPaletteBuffer[3], 0);
  EXPECT_EQ(Split(gPaletteBuffer[16 * 20 + 3]), (PaletteRgb{10, 10, 10}));
  EXPECT_EQ(gDisplayRegisterShadow.displayControl, 0x1F00);
}

TEST_F(PaletteTest, WorkingValuesShowClampedAndWrap) {
  struct Case {
    int base, step, shown;
  };
  // The captured colour is 0, so the working value is base + step: 100 shows 31, 43 shows 11 and
  // 31 shows 0. The sum 250 + 10 wraps at 256 to 4 and shows 0, where an unwrapped 260 would show
  // 31.
  const Case cases[] = {{99, 1, 31}, {9, 1, 0}, {42, 1, 11}, {250, 10, 0}, {32, -1, 0}};
  for (const Case& c : cases) {
    gPaletteBuffer[5 * 16] = 0;
    ClearPaletteFadeSteps();
    CapturePaletteFadeColors(5, 1, c.base, c.step);
    StepPaletteBankFades();
    EXPECT_EQ(gPaletteBuffer[5 * 16] & 31, c.shown) << c.base << " " << c.step;
  }
}

TEST_F(PaletteTest, LoadedFadeColoursFadeOutOrIn) {
  uint16_t source[32];
  for (uint16_t& color : source) color = Join({6, 6, 6});
  ClearPaletteFadeSteps();
  LoadPaletteFadeColors(source, 2, 2, -1);  // start at the colours, fade to black
  StepPaletteBankFades();
  EXPECT_EQ(Split(gPaletteBuffer[2 * 16]), (PaletteRgb{5, 5, 5}));
  EXPECT_EQ(Split(gPaletteBuffer[3 * 16 + 15]), (PaletteRgb{5, 5, 5}));
  EXPECT_EQ(gPaletteBuffer[4 * 16], 0);    // outside the range: no step
  LoadPaletteFadeColors(source, 2, 1, 1);  // start at black, rise to the colours
  // With a step of +1 the working value starts at 6 and becomes visible above 32. After 27 steps
  // it is 33, shown as 1, and five more make it 38, shown as 6.
  for (int i = 0; i < 27; ++i) StepPaletteBankFades();
  EXPECT_EQ(Split(gPaletteBuffer[2 * 16]), (PaletteRgb{1, 1, 1}));
  for (int i = 0; i < 5; ++i) StepPaletteBankFades();
  EXPECT_EQ(Split(gPaletteBuffer[2 * 16]), (PaletteRgb{6, 6, 6}));
}

TEST_F(PaletteTest, ScreenFadesStepTheBrightness) {
  struct Case {
    void (*start)();
    int speed;
    std::vector<int> brightness;
  };
  const Case cases[] = {
      {StartFastFadeToBlack, 64, {4, 8, 12, 16}},
      {StartFastFadeFromBlack, 64, {12, 8, 4, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << &c - cases);
    ProcSystemInit();
    c.start();
    EXPECT_EQ(gDisplayRegisterShadow.blendControl & 0xC0, 0xC0);  // darken
    // The proc still runs on the frame that reaches the last level; it takes one more frame to
    // end.
    for (int brightness : c.brightness) {
      ProcRunTree(gProcTreeRoots[3]);
      EXPECT_EQ(gDisplayRegisterShadow.blendBrightness, brightness);
      EXPECT_TRUE(IsScreenFadeRunning());
    }
    ProcRunTree(gProcTreeRoots[3]);
    EXPECT_FALSE(IsScreenFadeRunning());
  }
  ProcSystemInit();
  StartFadeToBlack();
  int steps = 0;
  while (IsScreenFadeRunning()) {
    ProcRunTree(gProcTreeRoots[3]);
    ++steps;
  }
  EXPECT_EQ(steps, 17);
}

TEST_F(PaletteTest, ChildWhiteFadeBrightensAndReleasesItsParent) {
  constexpr ProcCommand waiting[] = {ProcCmdSetRoutine(WaitForScreenFade), ProcCmdHalt(), ProcCmdEnd()};
  Proc* parent = Parent();
  StartChildSlowFadeToWhite(parent);
  // Spawned while the fade runs, so WaitForScreenFade stays its routine. The extra tree run after
  // the loop lets it notice the end and clear the routine.
  Proc* waiter = ProcSpawn(waiting, 3);
  EXPECT_EQ(parent->holdCount, 1);
  EXPECT_EQ(gDisplayRegisterShadow.blendControl & 0xC0, 0x80);  // brighten
  // Bits 5 and 13 allow colour effects inside windows 0 and 1; without them the fade would not
  // show there.
  EXPECT_EQ(gDisplayRegisterShadow.windowIn & 0x2020, 0x2020);
  int frames = 0;
  while (IsScreenFadeRunning() && frames < 100) {
    ProcRunTree(gProcTreeRoots[3]);
    ++frames;
  }
  EXPECT_EQ(frames, 65);  // 64 steps of 4 levels, then the end
  EXPECT_EQ(parent->holdCount, 0);
  ProcRunTree(gProcTreeRoots[3]);
  EXPECT_EQ(waiter->routine, nullptr);
}

TEST_F(PaletteTest, PaletteLoadsCopyScaleAndRequestTheUpload) {
  uint16_t source[20];
  for (int i = 0; i < 20; ++i) source[i] = Join({20, 10, i});
  LoadPaletteData(source, 33, 6);  // odd offset: rounded down to colour 16
  EXPECT_EQ(gPaletteBuffer[16], source[0]);
  EXPECT_EQ(gPaletteBuffer[18], source[2]);
  // Six bytes are three colours, 16 to 18, so colour 19 must stay untouched.
  EXPECT_EQ(gPaletteBuffer[19], 0);
  EXPECT_EQ(PaletteUploadRequest(), 1);
  {
    StderrCapture capture;
    // Byte 1016 is colour 508. Only four of the sixteen colours fit, and the last entry, 511,
    // receives source[3].
    LoadPaletteData(source, 1024 - 8, 32);  // cut at the end of the buffer
    EXPECT_NE(capture.Take(), "");
  }
  EXPECT_EQ(gPaletteBuffer[511], source[3]);
  PaletteUploadRequest() = 0;
  LoadPaletteScaled(source, 64, 0, 32);
  EXPECT_EQ(PaletteUploadRequest(), 1);  // even for no colours
  // The third argument counts colours, and a factor of 64 is full strength. At 32 the second
  // colour, 20, 10, 1, is halved to 10, 5, 0.
  LoadPaletteScaled(source, 64, 2, 32);
  EXPECT_EQ(Split(gPaletteBuffer[33]), (PaletteRgb{10, 5, 0}));
  LoadPaletteScaled(source, 64, 2, 128);  // factors above 64 wrap inside each channel
  // Red 20 doubles to 40 and keeps only its low five bits, 8; green 10 doubles to 20 and still
  // fits.
  EXPECT_EQ(Split(gPaletteBuffer[32]), (PaletteRgb{8, 20, 0}));
  SetAllPalettesBlack();
  EXPECT_EQ(gPaletteBuffer[33], 0);
}

}  // namespace
