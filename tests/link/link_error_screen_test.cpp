// The communication-error screen: it takes the game over from a running
// process, drops every process, shows its message with sound 123 (unless
// sound effects are off) and leaves only through the soft reset, on A or
// Start.
#include "link/link_error_screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/fast_routines.h"
#include "engine/core/interrupts.h"
#include "engine/core/key_state.h"
#include "engine/core/main_loop.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/sound/music_player.h"
#include "port/core/frame_driver.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "tests/harness/frame_stepper.h"
#include "tests/harness/map_play_recorder.h"
#include "tests/harness/rules_fixture.h"
#include "tests/harness/screen_driver.h"

namespace {

int gLinkErrorTestStarts = 0;
bool gLinkErrorTestTrigger = false;
bool gLinkErrorTestSoundOff = false;

constexpr ProcCommand kLinkErrorTestIdle[] = {ProcCmdName("IDLE"), ProcCmdHalt(), ProcCmdEnd()};

// The link's watchdog as a process: it loses the link when told to.
void LinkErrorTestWatch(Proc*) {
  if (gLinkErrorTestTrigger) ShowLinkErrorScreen();
}
constexpr ProcCommand kLinkErrorTestWatchScript[] = {ProcCmdName("WATCH"),
                                                     ProcCmdSetRoutine(LinkErrorTestWatch), ProcCmdEnd()};

void LinkErrorTestStart() {
  ++gLinkErrorTestStarts;
  InstallFastRoutines();
  // As the game's entry routine: the interrupt table and its enables.
  ResetInterruptHandlers();
  Reg16(kRegInterruptMasterEnable) = 1;
  InstallVBlankHandler(VBlankInterruptHandler);
  InstallMainLoopRoutine(MainLoopFrame);
  ProcSystemInit();
  InitKeyState(gKeyState);
  SoundInit();
  InitDefaultFont();
  SetGameOption(OptionField::kSoundEffectsOff, gLinkErrorTestSoundOff ? 1 : 0);
  ProcSpawn(kLinkErrorTestIdle, ProcTree(3));
  ProcSpawn(kLinkErrorTestIdle, ProcTree(1));
  ProcSpawn(kLinkErrorTestWatchScript, ProcTree(3));
}

// The error screen's set-up pass runs no frame of its own.
void LinkErrorTestPass() {
  const uint64_t before = FrameCounter();
  RunMainLoopRoutine();
  if (FrameCounter() == before) RunMainLoopRoutine();
}

class LinkErrorScreenTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    AddSilentSongs(rom_.Builder(), {123});
    rom_.SetText(2161, "Link lost\x01Press A");
    rom_.Install();
    gLinkErrorTestStarts = 0;
    gLinkErrorTestTrigger = false;
    gLinkErrorTestSoundOff = false;
  }

  static int LiveProcs() { return kMaxProcs - ProcFreeCount(); }

  // The game runs a few frames, then the link fails.
  void LoseTheLink() {
    stepper.SetPaced(false);
    stepper.StartGame();
    driver.WatchSounds({123});
    ASSERT_TRUE(stepper.RunGameFrames(3));
    ASSERT_EQ(LiveProcs(), 3);
    driver.Start();
    gLinkErrorTestTrigger = true;
    ASSERT_TRUE(stepper.RunGameFrames(3));
    gLinkErrorTestTrigger = false;
    driver.Poll();
  }

  FrameStepper stepper{GameLoop{LinkErrorTestStart, LinkErrorTestPass}};
  ScreenDriver driver;
};

TEST_F(LinkErrorScreenTest, EveryProcessGoesAndTheMessageShowsWithSound123) {
  for (bool soundOff : {false, true}) {
    SCOPED_TRACE(soundOff ? "sound effects off" : "sound effects on");
    gLinkErrorTestSoundOff = soundOff;
    LoseTheLink();
    EXPECT_EQ(LiveProcs(), 0);
    EXPECT_EQ(mainLoopRoutine, LinkErrorScreenKeys);
    EXPECT_EQ(gDisplayRegisterShadow.displayControl, kDisplayBg0);
    EXPECT_EQ(Reg16(kRegDisplayControl), kDisplayBg0);
    EXPECT_EQ(driver.Values(ScreenEvent::kSound), soundOff ? std::vector<int>{} : std::vector<int>{123});
    // The message's lines stand on background 0 at rows 6, 9 and 11.
    for (int row : {6, 9, 11}) EXPECT_NE(BgMapBuffer(0)[row * 32 + 4], 0) << row;
    EXPECT_EQ(BgMapBuffer(0)[8 * 32 + 4], 0);
    // The screen's own vertical blank uploads the map.
    const uint32_t mapBase = kVramBase + ((Reg16(kRegBgControl) >> 8) & 0x1F) * 0x800u;
    EXPECT_EQ(ConsoleAddress<uint16_t>(mapBase)[6 * 32 + 4], BgMapBuffer(0)[6 * 32 + 4]);
    // A or Start leaves for the next test.
    stepper.Host().boundKeys = kKeyA;
    ASSERT_TRUE(stepper.RunGameFrames(3));
    stepper.Host().boundKeys = 0;
    driver = ScreenDriver{};
  }
}

// A link lost while a fade has blackened the palettes: the message still
// reads, in the font's own colours.
TEST_F(LinkErrorScreenTest, TheMessageTakesTheFontColoursAfterAFade) {
  for (int i = 1; i < kColorsPerPalette; ++i) {
    rom_.Builder().Put16(kFontPaletteRom + 2 * i, static_cast<uint16_t>(0x1100 + i));
  }
  rom_.Install();
  stepper.SetPaced(false);
  stepper.StartGame();
  ASSERT_TRUE(stepper.RunGameFrames(3));
  std::memset(gPaletteBuffer, 0, sizeof gPaletteBuffer);
  gLinkErrorTestTrigger = true;
  ASSERT_TRUE(stepper.RunGameFrames(3));
  gLinkErrorTestTrigger = false;
  const int bank = BgMapBuffer(0)[6 * 32 + 4] >> 12;
  const uint16_t* shown = ConsoleAddress<const uint16_t>(kPaletteBase) + bank * kColorsPerPalette;
  for (int i = 1; i < kColorsPerPalette; ++i) EXPECT_EQ(shown[i], 0x1100 + i) << i;
  stepper.Host().boundKeys = kKeyA;
  ASSERT_TRUE(stepper.RunGameFrames(3));
  stepper.Host().boundKeys = 0;
}

TEST_F(LinkErrorScreenTest, OnlyAOrStartResetTheGame) {
  struct Case {
    const char* name;
    uint16_t keys;
    bool resets;
  };
  const std::vector<Case> cases = {
      {"B", kKeyB, false},
      {"Select", kKeySelect, false},
      {"directions", 0xF0, false},
      {"R and L", 0x300, false},
      {"A", kKeyA, true},
      {"Start", kKeyStart, true},
      {"B with A", kKeyA | kKeyB, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoseTheLink();
    const int resets = stepper.SoftResets();
    const int starts = gLinkErrorTestStarts;
    stepper.Host().boundKeys = c.keys;
    ASSERT_TRUE(stepper.RunGameFrames(4));
    stepper.Host().boundKeys = 0;
    ASSERT_TRUE(stepper.RunGameFrames(2));
    EXPECT_EQ(stepper.SoftResets() - resets, c.resets ? 1 : 0);
    EXPECT_EQ(gLinkErrorTestStarts - starts, c.resets ? 1 : 0);
    EXPECT_EQ(mainLoopRoutine, c.resets ? MainLoopFrame : LinkErrorScreenKeys);
    if (!c.resets) {
      // Leave through A for the next case.
      stepper.Host().boundKeys = kKeyA;
      ASSERT_TRUE(stepper.RunGameFrames(2));
      stepper.Host().boundKeys = 0;
    }
    driver = ScreenDriver{};
  }
}

}  // namespace
