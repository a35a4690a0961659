// The rules screen: the saved rules shown, Left and Right toggling the
// cursor's rule, the cursor stopping at both ends, B writing the rules into
// the saved settings word, and where the pointing hand stands per option.
#include "link/arena_rules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/key_state.h"
#include "engine/core/play_clock.h"
#include "engine/sound/music_player.h"
#include "link/arena_modes.h"
#include "link/arena_widgets.h"
#include "link/link_arena.h"
#include "link/link_arena_state.h"
#include "link/link_lobby.h"
#include "port/core/io_registers.h"
#include "rules/save/link_arena_save.h"
#include "rules/save/save_memory.h"
#include "tests/harness/map_play_recorder.h"
#include "tests/harness/rules_fixture.h"
#include "tests/harness/save_image_builder.h"
#include "tests/harness/screen_driver.h"

namespace {

constexpr ProcCommand kArenaRulesTestParent[] = {ProcCmdName("PARENT"), ProcCmdHalt(), ProcCmdEnd()};

class ArenaRulesTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    AddSilentSongs(rom_.Builder(), {102, 106, 107, 108});
    rom_.Install();
    SoundInit();
    WritePlayFrameCounter(1000);
    SetUpLinkArenaFont();
  }

  // The rules screen over a block whose settings word holds `settings`.
  void Open(uint8_t settings, uint8_t rulesByte = 0) {
    ProcSystemInit();
    InitKeyState(gKeyState);
    std::memset(&gLinkArena, 0, sizeof gLinkArena);
    gLinkArena.rulesByte = rulesByte;
    SaveImageBuilder image;
    FormatSaveRam();
    InitLinkArenaSave();
    const uint8_t word[2] = {settings, 0};
    WriteLinkArenaSettings(word);
    driver = ScreenDriver{};
    parent = ProcSpawn(kArenaRulesTestParent, ProcTree(3));
    SetArenaFadeBusy();  // as the lobby leaves it
    ProcSpawnBlocking(kRulesScreenScript, parent);
    screen = ProcFindByScript(kRulesScreenScript);
    ASSERT_NE(screen, nullptr);
    driver.WatchSounds({102, 106, 107, 108});
    ASSERT_GE(driver.RunUntil([] { return !IsArenaFadeBusy(); }, 100), 0);
    driver.Frame();
    driver.Clear();
  }

  ArenaRulesScreenState* State() { return ProcUserArea<ArenaRulesScreenState>(screen); }
  RulesPointerState* Pointer() { return ProcUserArea<RulesPointerState>(State()->pointer); }
  static uint8_t SavedSettings() {
    uint8_t word[2] = {};
    ReadLinkArenaSettings(word);
    return word[0];
  }

  Proc* parent = nullptr;
  Proc* screen = nullptr;
  ScreenDriver driver;
};

TEST_F(ArenaRulesTest, TheHandStandsAtEachOptionsText) {
  struct Case {
    int rule;
    int option;
    int x;
  };
  // Rule 2's "on" text is drawn from column 20 of the row below its title.
  for (const Case& c : {Case{0, 0, 112}, Case{0, 1, 208}, Case{1, 0, 112}, Case{1, 1, 144}, Case{2, 0, 112},
                        Case{2, 1, 208}}) {
    EXPECT_EQ(ArenaRulePointerX(c.rule, c.option), c.x) << c.rule << " " << c.option;
  }
}

TEST_F(ArenaRulesTest, KeysToggleAndMoveWithoutWrapping) {
  struct Case {
    const char* name;
    uint8_t settings;
    int cursor;  // placed before the keys
    KeyScript keys;
    int expectedCursor;
    uint8_t expectedRules;
    std::vector<int> sounds;
  };
  const std::vector<Case> cases = {
      {"Left toggles rule 1 off", 0x7, 0, KeyScript().Tap(kKeyLeft), 0, 0x6, {102}},
      {"Right toggles it back", 0x6, 0, KeyScript().Tap(kKeyRight), 0, 0x7, {102}},
      {"Left and Right in one frame cancel out",
       0x7,
       0,
       KeyScript().Tap(kKeyLeft | kKeyRight),
       0,
       0x7,
       {102}},
      {"Up on rule 1 does nothing", 0x7, 0, KeyScript().Tap(kKeyUp), 0, 0x7, {}},
      {"Down on rule 3 does nothing", 0x7, 2, KeyScript().Tap(kKeyDown), 2, 0x7, {}},
      {"Down twice, then a third stops",
       0x7,
       0,
       KeyScript().Tap(kKeyDown).Tap(kKeyDown).Tap(kKeyDown),
       2,
       0x7,
       {102, 102}},
      {"rule 2 toggled on", 0x5, 1, KeyScript().Tap(kKeyLeft), 1, 0x7, {102}},
      {"rule 3 toggled off", 0x7, 2, KeyScript().Tap(kKeyRight), 2, 0x3, {102}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open(c.settings, 0xA8);
    EXPECT_EQ(gLinkArena.rulesByte, 0xA8 | c.settings) << "the saved rules shown";
    State()->cursor = static_cast<uint8_t>(c.cursor);
    driver.Play(c.keys);
    EXPECT_EQ(State()->cursor, c.expectedCursor);
    EXPECT_EQ(gLinkArena.rulesByte, 0xA8 | c.expectedRules) << "bits 3-7 kept";
    EXPECT_EQ(driver.Values(ScreenEvent::kSound), c.sounds);
    if (!c.sounds.empty()) {
      const int value = (c.expectedRules >> c.expectedCursor) & 1;
      EXPECT_EQ(Pointer()->rule, c.expectedCursor);
      EXPECT_EQ(Pointer()->x, ArenaRulePointerX(c.expectedCursor, value));
      EXPECT_EQ(Pointer()->y, 48 + 24 * c.expectedCursor);
    }
    EXPECT_EQ(SavedSettings(), c.settings) << "nothing saved before B";
  }
}

TEST_F(ArenaRulesTest, BWritesTheRulesIntoTheSavedSettingsWord) {
  Open(0x0F);  // all rules on, the rules entry unlocked
  driver.Play(KeyScript().Tap(kKeyDown).Tap(kKeyLeft).Tap(kKeyDown).Tap(kKeyLeft));
  EXPECT_EQ(SavedSettings(), 0x0F);
  driver.Clear();
  driver.Frame(kKeyB);
  EXPECT_EQ(driver.Values(ScreenEvent::kSound), std::vector<int>{107});
  EXPECT_EQ(SavedSettings(), 0x09) << "rules 2 and 3 off, the unlock kept";
  EXPECT_TRUE(IsSaveBlockValid(kLinkArenaBlock));
  ASSERT_GE(driver.RunUntil([&] { return parent->holdCount == 0; }, 100), 0);
  EXPECT_EQ(ProcFindByScript(kRulesScreenScript), nullptr);
  // A battle mode takes the saved choice.
  gLinkArena.rulesByte = 0xF7;
  LoadArenaRulesFromSettings();
  EXPECT_EQ(gLinkArena.rulesByte, 0xF1);
}

}  // namespace
