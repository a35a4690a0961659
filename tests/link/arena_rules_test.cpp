// The rules screen: the saved rules shown, Left and Right toggling the
// cursor's rule, the cursor stopping at both ends, B writing the rules into
// the saved settings word, and where the pointing hand stands per option.
#include "link/arena_rules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/key_state.h"
#include "engine/core/play_clock.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/sound/music_player.h"
#include "link/arena_frame.h"
#include "link/arena_linked.h"
#include "link/arena_modes.h"
#include "link/arena_widgets.h"
#include "link/link_arena.h"
#include "link/link_arena_state.h"
#include "link/link_lobby.h"
#include "port/core/io_registers.h"
#include "rules/save/link_arena_save.h"
#include "rules/save/save_memory.h"
#include "tests/harness/encoders.h"
#include "tests/harness/link_arena_texts.h"
#include "tests/harness/map_play_recorder.h"
#include "tests/harness/picture_sources.h"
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

// With the road's icons, each rule-2 icon stands clear of the word after
// it: two blank columns at least between the icon's ink and the first
// column of the word's text line (a letter may ink it).
TEST_F(ArenaRulesTest, TheRuleIconsStandClearOfTheirWords) {
  PutLinkArenaRankingGraphics(rom_.Builder());
  rom_.Install();
  Open(0x7);
  PictureSources sources;
  ComposePictureSources(&sources);
  constexpr int kRuleRow = 9;  // rule 2's row of map cells, two text rows
  constexpr int kGap = 2;
  std::vector<bool> icon(kScreenWidth);
  for (int y = 8 * kRuleRow; y < 8 * kRuleRow + 16; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (sources.layerGranule[1][static_cast<size_t>(y * kScreenWidth + x)] >= 0)
        icon[static_cast<size_t>(x)] = true;
    }
  }
  // Rule 2's words ("Score", "Order") start at columns 16 and 24.
  for (const int column : {16, 24}) {
    int inkBefore = -1;  // the icon's last inked column in the two cells before the word
    for (int x = 8 * (column - 2); x < 8 * column; ++x) {
      if (icon[static_cast<size_t>(x)]) inkBefore = x;
    }
    SCOPED_TRACE(testing::Message() << "the word from column " << column);
    ASSERT_GE(inkBefore, 0) << "its icon";
    EXPECT_LT(inkBefore, 8 * column - kGap);
  }
}

TEST_F(ArenaRulesTest, TheHandStandsAtEachOptionsText) {
  struct Case {
    int rule;
    int option;
    int x;
    int y;
  };
  // Rule 2's options stand beside their icons, both on the title's row: the
  // hand points at the icon before each.
  for (const Case& c : {Case{0, 0, 112, 48}, Case{0, 1, 208, 48}, Case{1, 0, 112, 72}, Case{1, 1, 176, 72},
                        Case{2, 0, 112, 96}, Case{2, 1, 208, 96}}) {
    EXPECT_EQ(ArenaRulePointerX(c.rule, c.option), c.x) << c.rule << " " << c.option;
    EXPECT_EQ(ArenaRulePointerY(c.rule, c.option), c.y) << c.rule << " " << c.option;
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
      EXPECT_EQ(Pointer()->y, ArenaRulePointerY(c.expectedCursor, value));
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

// The rules screen and the linked battle's rules display show one page,
// after a fade to black that switched the layers off: every layer on, the
// arena's blend, the frame map, the icons' tiles where BG1 reads them, BG1
// scrolled to (254, 0), and each rule's title and two options in text lines
// of their own. The screen-title plate on BG2 stays over the page: the linked
// display clears the wait screen's layers but draws the title's plate again.
// The linked display puts BG1 back at rest when it ends.
constexpr ProcCommand kArenaRulesTestLinked[] = {ProcCmdHalt(), ProcCmdEnd()};

TEST_F(ArenaRulesTest, BothRulesScreensShowTitlesOptionsFrameAndIcons) {
  constexpr uint32_t kFrameMap = 0x087CEF58;
  std::vector<uint8_t> picture(0x100);
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint8_t>(3 * i + 1);
  RomBuilder& rom = rom_.Builder();
  const uint32_t packed = rom.Add(EncodeLz77(picture));
  for (int language = 0; language < 5; ++language)
    rom.Put32(kArenaRankingGraphicsTable + 4 * language, packed);
  rom.PutBytes(kFrameMap, EncodeLz77(std::vector<uint8_t>{1, 0, 0x21, 0x00, 0x22, 0x00}));
  constexpr uint32_t kTitlePlateMap = 0x087D37A0;  // 2 x 1 entries, at BG2's top left
  rom.PutBytes(kTitlePlateMap, std::vector<uint8_t>{1, 0, 0x05, 0x00, 0x06, 0x00});
  for (int id = 1881; id <= 1883; ++id) rom_.SetText(id, "Rule title");
  for (int id = 1913; id <= 1916; ++id) rom_.SetText(id, "Opt");
  rom_.Install();
  SetUpLinkArenaFont();

  struct Case {
    const char* name;
    std::function<void()> open;
  };
  const Case cases[] = {
      {"rules screen", [this] { Open(0x5); }},
      {"linked display",
       [] {
         ProcSystemInit();
         std::memset(&gLinkArena, 0, sizeof gLinkArena);
         gLinkArena.rulesByte = 0x5;
         SelectLinkArenaFont();
         Proc* linked = ProcSpawn(kArenaRulesTestLinked, ProcTree(3));
         StartArenaTitlePicture(linked, 4, 0);  // as the wait screen left it
         SetupLinkedRulesDisplay(linked);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::memset(ConsoleAddress<void>(kVramBase), 0, 0x2000);
    ClearScreenFade();  // as the fade to black before either leaves the display
    c.open();
    EXPECT_EQ(gDisplayRegisterShadow.displayControl & kDisplayAllLayers, kDisplayAllLayers)
        << "every layer shown again";
    EXPECT_EQ(gDisplayRegisterShadow.blendControl & 0x0FDF, 0x0844) << "the arena's blend of BG2 over BG3";
    EXPECT_EQ(std::memcmp(ConsoleAddress<void>(kVramBase + 0xF00), picture.data(), picture.size()), 0)
        << "the icons' tiles at BG1's tile 0x78";
    EXPECT_EQ(BgMapBuffer(2)[5 * 32 + 1], 0x1021);
    EXPECT_EQ(BgMapBuffer(2)[5 * 32 + 2], 0x1022);
    constexpr int kPlateTile = kArenaTitleDefaultTileOffset / 32;
    EXPECT_EQ(BgMapBuffer(2)[0], 0x1000 + kPlateTile + 5) << "the title's plate";
    EXPECT_EQ(BgMapBuffer(2)[1], 0x1000 + kPlateTile + 6);
    EXPECT_TRUE(IsArenaTitlePictureShown());
    EXPECT_EQ(BgMapBuffer(1)[9 * 32 + 14], 0x6078) << "the off icon";
    // The on icon and its "Order" on their title's row, right of the first
    // option, not a row lower over it.
    EXPECT_EQ(BgMapBuffer(1)[9 * 32 + 22], 0x607C) << "the on icon";
    EXPECT_EQ(BgMapBuffer(1)[10 * 32 + 18], 0) << "nothing on the row below";
    EXPECT_EQ(gDisplayRegisterShadow.bgOffset[1].x, 254);
    EXPECT_EQ(gDisplayRegisterShadow.bgOffset[1].y, 0);
    // Tiles of the titles' and the options' map cells: never shared.
    auto tiles = [](int entry, int count) {
      std::set<int> used;
      for (int i = 0; i < count; ++i) used.insert(BgMapBuffer(0)[entry + i] & 0x3FF);
      return used;
    };
    std::set<int> titles;
    std::set<int> options;
    for (int rule = 0; rule < 3; ++rule) {
      const std::set<int> title = tiles((6 + 3 * rule) * 32 + 6, 4);
      titles.insert(title.begin(), title.end());
      for (int option = 0; option < 2; ++option) {
        const int column = rule == 1 ? (option ? 24 : 16) : (option ? 26 : 14);
        const std::set<int> text = tiles(192 + 96 * rule + column, 2);
        options.insert(text.begin(), text.end());
      }
    }
    EXPECT_EQ(titles.size(), 12u) << "four tiles of each title";
    EXPECT_EQ(options.size(), 12u) << "two tiles of each option";
    for (int tile : titles) EXPECT_EQ(options.count(tile), 0u) << "tile " << tile;
  }
  EndLinkedRulesDisplay(ProcFindByScript(kArenaRulesTestLinked));
  EXPECT_EQ(gDisplayRegisterShadow.bgOffset[1].x, 0);
  EXPECT_EQ(gDisplayRegisterShadow.bgOffset[1].y, 0);
}

}  // namespace
