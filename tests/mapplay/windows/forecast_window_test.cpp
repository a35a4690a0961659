// The battle forecast window: strike marks and effective flags, the numbers
// both layouts show, where the window goes and how it slides, the flash
// palettes, the setting that turns it off, and A given back on every way
// the window closes.
#include "mapplay/windows/forecast_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/key_state.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/core/ram_layout.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_layers.h"
#include "engine/text/font.h"
#include "engine/text/glyph_cache.h"
#include "engine/ui/common.h"
#include "engine/ui/help_box.h"
#include "engine/ui/window.h"
#include "mapplay/windows/window_staging.h"
#include "port/core/io_registers.h"
#include "rules/battle_unit.h"
#include "rules/mapview/map_screen_state.h"
#include "tests/harness/map/map_fixture.h"
#include "tests/harness/ui/interface_test_support.h"

namespace {

constexpr uint32_t kCompactFrame = 0x087B6B9C;
constexpr uint32_t kDetailedFrame = 0x087B6CE0;
constexpr uint32_t kIconPalettes = 0x087AA9C0;

constexpr int kForecastWindowSword = 1;
constexpr int kBrave = 2;
constexpr int kUnbreakable = 3;
constexpr int kForecastWindowSlayer = 4;  // effective against class 5
constexpr int kNoDamageKind = 181;
constexpr int kPlainClass = 1;
constexpr int kListedClass = 5;
constexpr int kShieldingClass = 43;

constexpr uint32_t kDetailedSetting = 1u << 19;
constexpr uint32_t kNoWindowSetting = 2u << 19;
constexpr uint32_t kThirdSetting = 3u << 19;

constexpr int kNumberColor = 2;
constexpr int kBlank = -1;

// Icon palette 0's colours 1..15 as red, green and blue.
constexpr int kIconChannels[15][3] = {{0, 0, 0},    {1, 2, 3},    {31, 31, 31}, {25, 26, 27}, {28, 29, 30},
                                      {22, 23, 24}, {10, 20, 30}, {30, 20, 10}, {19, 0, 31},  {24, 25, 28},
                                      {27, 28, 16}, {4, 9, 13},   {31, 0, 15},  {26, 18, 7},  {29, 5, 21}};

std::vector<uint8_t> IconPalette() {
  std::vector<uint8_t> bytes = {0, 0};
  for (const auto& c : kIconChannels) {
    const int color = c[0] | c[1] << 5 | c[2] << 10;
    bytes.push_back(static_cast<uint8_t>(color));
    bytes.push_back(static_cast<uint8_t>(color >> 8));
  }
  return bytes;
}

const ProcCommand kForecastWindowParentScript[] = {ProcCmdName("PARENT"), ProcCmdHalt(), ProcCmdEnd()};
// A selection that opens the window's help on R, as the attack's target
// selection does, from its own step.
void OpenForecastHelpOnR(Proc* proc) {
  if (gKeyState->newPresses & kKeyR) ShowForecastHelp(proc);
}
const ProcCommand kForecastHelpOnRScript[] = {ProcCmdName("SELECTION"),
                                              ProcCmdSetRoutine(OpenForecastHelpOnR), ProcCmdEnd()};

uint16_t ForecastWindowHeld(int kind, int uses) { return static_cast<uint16_t>(kind | uses << 8); }

// A frame block of width x height entries, every one of them nonzero.
std::vector<uint8_t> FrameBlock(int width, int height) {
  std::vector<uint8_t> bytes = {static_cast<uint8_t>(width - 1), static_cast<uint8_t>(height - 1)};
  for (int i = 0; i < width * height; ++i) {
    bytes.push_back(static_cast<uint8_t>(i + 1));
    bytes.push_back(0);
  }
  return bytes;
}

// The two glyphs of a number's places: kBlank where nothing is drawn.
struct Shown {
  int tens;
  int units;
};
constexpr Shown kDashes = {kDashGlyph, kDashGlyph};
constexpr Shown kHundred = {kHundredGlyphs, kHundredGlyphs + 1};
constexpr Shown Number(int n) { return n < 10 ? Shown{kBlank, n} : Shown{n / 10, n % 10}; }

class ForecastWindowTest : public MapTest {
 protected:
  void SetUp() override {
    MapTest::SetUp();
    ProcSystemInit();
    ResetSpriteLists();
    for (int number : {kPlainClass, kListedClass, kShieldingClass}) rom_.PutClass(number, Class(number));
    rom_.PutCharacter(1, Character(1, kPlainClass));
    rom_.PutCharacter(2, Character(2, kPlainClass));
    rom_.PutItem(kForecastWindowSword, Item(kForecastWindowSword, kItemWeapon, 0, 40, 1));
    rom_.PutItem(kBrave, Item(kBrave, kItemWeapon, 0, 40, 1));
    rom_.PutItem(kUnbreakable, Item(kUnbreakable, kItemWeapon | kItemUnbreakable, 0, 40, 1));
    ItemSheet slayer = Item(kForecastWindowSlayer, kItemWeapon, 0, 40, 1);
    slayer.effectiveness = rom_.AddClassList({kListedClass});
    rom_.PutItem(kForecastWindowSlayer, slayer);
    rom_.PutItem(kNoDamageKind, Item(kNoDamageKind, kItemWeapon, 0, 40, 1));
    rom_.PutSpecialClassList(rules_rom::kShieldedClasses, {kListedClass});
    rom_.PutBytes(kCompactFrame, FrameBlock(10, 16));
    rom_.PutBytes(kDetailedFrame, FrameBlock(10, 20));
    rom_.PutBytes(kIconPalettes, IconPalette());
    PutHelpBoxGraphics(rom_.Builder());
    MapPlan plan;
    plan.eventData.assign(256, 0);
    AddChapterMap(1, plan);
    LoadMap(1);
    InitKeyState(gKeyState);
    InitDefaultFont();
    GameOptions() = kOptionSoundEffectsOff;
    gPlayState.eventPending[0] = gPlayState.eventPending[1] = 0;
    gMapScreenState.cameraX = 0;
    SetUnits();
  }

  // An armed actor at (2, 2) against an armed enemy at (7, 2): screen x 112.
  static void SetUnits() {
    gBattleActor = BattleUnit{};
    gBattleTarget = BattleUnit{};
    BattleUnit* units[] = {&gBattleActor, &gBattleTarget};
    for (int i = 0; i < 2; ++i) {
      BattleUnit& u = *units[i];
      u.unit.character = CharacterSheetOf(i + 1);
      u.unit.unitClass = ClassSheetOf(kPlainClass);
      u.weapon = u.weaponBefore = ForecastWindowHeld(kForecastWindowSword, 30);
    }
    gBattleActor.unit.id = 1;
    gBattleActor.unit.x = 2;
    gBattleTarget.unit.id = 0x81;
    gBattleTarget.unit.x = 7;
    gBattleActor.hpBefore = 25;
    gBattleActor.attack = 12;
    gBattleActor.defense = 4;
    gBattleActor.attackSpeed = 10;
    gBattleActor.battleHit = 85;
    gBattleActor.battleCritical = 5;
    gBattleTarget.hpBefore = 18;
    gBattleTarget.attack = 9;
    gBattleTarget.defense = 3;
    gBattleTarget.attackSpeed = 8;
    gBattleTarget.battleHit = 70;
    gBattleTarget.battleCritical = 0;
  }

  static void RunFrame() {
    ResetSpriteLists();
    ProcRunTree(gProcTreeRoots[3]);
  }
  static Proc* WindowProc() { return ProcFindByScript(kForecastWindowScript); }
  static ForecastWindowProc* Window() { return FirstProcState<ForecastWindowProc>(kForecastWindowScript); }

  // Opens the window and runs its set-up frame.
  static void Open() {
    OpenBattleForecast(nullptr);
    RunFrame();
  }

  // The window slid in with a x2 mark at least on each side: the acting
  // unit strikes again, the target's brave weapon strikes twice.
  static void OpenWithMarksOnBothSides() {
    gBattleActor.attackSpeed = 20;
    gBattleTarget.weapon = gBattleTarget.weaponBefore = ForecastWindowHeld(kBrave, 30);
    gBattleTarget.weaponAttributes = kItemBrave;
    Open();
    for (int frame = 0; frame < 4; ++frame) RunFrame();
    ASSERT_NE(Window(), nullptr);
    ASSERT_GE(Window()->actorMarks, 2);
    ASSERT_GE(Window()->targetMarks, 2);
  }

  // The screen columns of BG1's row 0 that show the window's frame.
  static std::string ShownColumns() {
    const uint16_t* row = BgMapBuffer(1);
    int first = -1;
    int last = -1;
    for (int column = 0; column < 32; ++column) {
      if (row[column] == 0) continue;
      if (first < 0) first = column;
      last = column;
    }
    return first < 0 ? "none" : std::to_string(first) + "-" + std::to_string(last);
  }

  // The ROM's sine table as a round one of 4096 to a unit.
  void PutRoundSineTable() {
    std::vector<uint8_t> sine;
    for (int k = 0; k < 256 + 64; ++k) {
      const int v = static_cast<int>(std::lround(4096 * std::sin(2 * 3.14159265358979 * k / 256)));
      sine.push_back(static_cast<uint8_t>(v));
      sine.push_back(static_cast<uint8_t>(v >> 8));
    }
    rom_.PutBytes(kRomSineTableAddress, sine);
    rom_.Install();
  }

  static uint16_t GlyphEntry(int color, int index) {
    return static_cast<uint16_t>(CurrentFont()->tileBase + 2 * AllocSpecialGlyphTile(color, index));
  }
  static void ExpectShown(int row, int unitsColumn, Shown shown) {
    SCOPED_TRACE("row " + std::to_string(row) + " column " + std::to_string(unitsColumn));
    const uint16_t* text = gWindowStagingMaps.text[row];
    EXPECT_EQ(text[unitsColumn - 1], shown.tens == kBlank ? 0 : GlyphEntry(kNumberColor, shown.tens));
    EXPECT_EQ(text[unitsColumn], GlyphEntry(kNumberColor, shown.units));
  }
};

TEST_F(ForecastWindowTest, MarksCountTheStrikesTheWeaponHasUsesFor) {
  struct Case {
    const char* name;
    uint16_t weapon;  // before the battle; 0 with `broke` 0: no weapon
    uint8_t broke;
    uint32_t attributes;
    int actorSpeed;  // the target's is 10
    int wantMarks;
  };
  const Case cases[] = {
      {"one use and a follow-up", ForecastWindowHeld(kForecastWindowSword, 1), 0, 0, 20, 1},
      {"two uses and a follow-up", ForecastWindowHeld(kForecastWindowSword, 2), 0, 0, 20, 2},
      {"many uses, no follow-up", ForecastWindowHeld(kForecastWindowSword, 30), 0, 0, 12, 1},
      {"brave with two uses and a follow-up", ForecastWindowHeld(kBrave, 2), 0, kItemBrave, 20, 2},
      {"brave, three uses and a follow-up", ForecastWindowHeld(kBrave, 3), 0, kItemBrave, 20, 4},
      {"brave, three uses, no follow-up", ForecastWindowHeld(kBrave, 3), 0, kItemBrave, 10, 2},
      {"brave with one use", ForecastWindowHeld(kBrave, 1), 0, kItemBrave, 20, 2},
      {"unbreakable counts 255 uses", ForecastWindowHeld(kUnbreakable, 0), 0, 0, 20, 2},
      {"no uses left", ForecastWindowHeld(kForecastWindowSword, 0), 0, 0, 20, 0},
      {"no weapon", 0, 0, 0, 20, 0},
      {"broke in the battle", ForecastWindowHeld(kForecastWindowSword, 2), 1, 0, 20, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUnits();
    gBattleActor.weapon = c.broke ? 0 : c.weapon;
    gBattleActor.weaponBefore = c.weapon;
    gBattleActor.weaponBroke = c.broke;
    gBattleActor.weaponAttributes = c.attributes;
    gBattleActor.attackSpeed = static_cast<int16_t>(c.actorSpeed);
    gBattleTarget.attackSpeed = 10;
    ForecastWindowProc window{};
    window.actorMarks = window.targetMarks = 9;
    ComputeForecastMarks(&window);
    EXPECT_EQ(window.actorMarks, c.wantMarks);
    EXPECT_EQ(window.targetMarks, 1) << "the slower side strikes once";
  }
  // The roles swap for the target.
  SetUnits();
  gBattleActor.attackSpeed = 3;
  ForecastWindowProc window{};
  ComputeForecastMarks(&window);
  EXPECT_EQ(window.actorMarks, 1);
  EXPECT_EQ(window.targetMarks, 2);
}

TEST_F(ForecastWindowTest, EffectiveFlagsNeedAWeapon) {
  struct Case {
    const char* name;
    int actorWeapon;  // kind; 0: none (the slayer held before the battle)
    int actorClass;
    int targetClass;
    uint32_t attributes;
    int triangleBonus;
    int wantActor;
  };
  const Case cases[] = {
      {"plain", kForecastWindowSword, kPlainClass, kPlainClass, 0, 0, 0},
      {"a weapon effective against the class", kForecastWindowSlayer, kPlainClass, kListedClass, 0, 0, 1},
      {"the same weapon against another class", kForecastWindowSlayer, kPlainClass, kPlainClass, 0, 0, 0},
      {"a shielding class against a listed one", kForecastWindowSword, kShieldingClass, kListedClass, 0, 0,
       1},
      {"a reversed triangle with a hit bonus", kForecastWindowSword, kPlainClass, kPlainClass,
       kItemReverseTriangle, 15, 1},
      {"a reversed triangle with a hit penalty", kForecastWindowSword, kPlainClass, kPlainClass,
       kItemReverseTriangle, -15, 0},
      {"a hit bonus without the reversal", kForecastWindowSword, kPlainClass, kPlainClass, 0, 15, 0},
      {"no weapon", 0, kPlainClass, kListedClass, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUnits();
    gBattleActor.weapon = c.actorWeapon ? ForecastWindowHeld(c.actorWeapon, 30) : 0;
    gBattleActor.weaponBefore = ForecastWindowHeld(c.actorWeapon ? c.actorWeapon : kForecastWindowSlayer, 30);
    gBattleActor.weaponAttributes = c.attributes;
    gBattleActor.triangleHitBonus = static_cast<int8_t>(c.triangleBonus);
    gBattleActor.unit.unitClass = ClassSheetOf(c.actorClass);
    gBattleTarget.unit.unitClass = ClassSheetOf(c.targetClass);
    ForecastWindowProc window{};
    window.actorEffective = window.targetEffective = 9;
    ComputeForecastMarks(&window);
    EXPECT_EQ(window.actorEffective, c.wantActor);
    EXPECT_EQ(window.targetEffective, 0);
  }
  SetUnits();
  gBattleTarget.weapon = gBattleTarget.weaponBefore = ForecastWindowHeld(kForecastWindowSlayer, 30);
  gBattleActor.unit.unitClass = ClassSheetOf(kListedClass);
  ForecastWindowProc window{};
  ComputeForecastMarks(&window);
  EXPECT_EQ(window.actorEffective, 0);
  EXPECT_EQ(window.targetEffective, 1);
}

TEST_F(ForecastWindowTest, ATargetOnTheCentreKeepsTheWindowRightAndAMoveLeftSlidesItOutAndIn) {
  Open();
  std::vector<std::string> shown = {ShownColumns()};
  for (int frame = 0; frame < 4; ++frame) {
    RunFrame();
    shown.push_back(ShownColumns());
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"24-29", "22-29", "21-29", "20-29", "20-29"}));
  ASSERT_NE(Window(), nullptr);
  EXPECT_EQ(Window()->side, 0);
  EXPECT_EQ(Window()->column, 20);
  EXPECT_EQ(Window()->layout, kForecastCompact);

  // Left of the centre: side +1 differs from 0, so the window slides out and
  // comes back on the same right half.
  gBattleTarget.unit.x = 5;
  SignalForecastRefresh();
  shown.clear();
  for (int frame = 0; frame < 10; ++frame) {
    RunFrame();
    shown.push_back(ShownColumns());
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"20-29", "21-29", "22-29", "24-29", "none", "24-29", "22-29",
                                             "21-29", "20-29", "20-29"}));
  EXPECT_EQ(Window()->side, 1);
  EXPECT_EQ(Window()->column, 20);
  EXPECT_EQ(Window()->refreshRequest, 0);

  // A refresh on the same side redraws in place.
  gBattleTarget.unit.x = 4;
  SignalForecastRefresh();
  RunFrame();
  EXPECT_EQ(ShownColumns(), "20-29");
  EXPECT_EQ(Window()->refreshRequest, 0);
  EXPECT_EQ(Window()->frameCounter, 0);

  // Right of the centre: the window goes to the left half.
  gBattleTarget.unit.x = 10;
  SignalForecastRefresh();
  for (int frame = 0; frame < 9; ++frame) RunFrame();
  EXPECT_EQ(ShownColumns(), "0-9");
  EXPECT_EQ(Window()->side, -1);
  EXPECT_EQ(Window()->column, 0);

  CloseBattleForecast();
  for (int frame = 0; frame < 4; ++frame) RunFrame();
  EXPECT_EQ(ShownColumns(), "none");
  RunFrame();
  EXPECT_EQ(WindowProc(), nullptr);
}

TEST_F(ForecastWindowTest, CompactNumbers) {
  struct Case {
    const char* name;
    void (*change)();
    Shown targetHp, actorHp;
    Shown targetDamage, actorDamage;
    Shown targetHit, actorHit;
    Shown targetCrit, actorCrit;
  };
  const Case cases[] = {
      {"plain", [] {}, Number(18), Number(25), Number(5), Number(9), Number(70), Number(85), Number(0),
       Number(5)},
      {"100 hit points show dashes", [] { gBattleTarget.hpBefore = 100; }, kDashes, Number(25), Number(5),
       Number(9), Number(70), Number(85), Number(0), Number(5)},
      {"a rate of 100 has its own glyphs", [] { gBattleActor.battleHit = 100; }, Number(18), Number(25),
       Number(5), Number(9), Number(70), kHundred, Number(0), Number(5)},
      {"no damage below zero, no negative critical",
       [] {
         gBattleActor.attack = 1;
         gBattleActor.battleCritical = -7;
       },
       Number(18), Number(25), Number(5), Number(0), Number(70), Number(85), Number(0), Number(0)},
      {"item 181 shows no damage or critical",
       [] { gBattleActor.weapon = ForecastWindowHeld(kNoDamageKind, 1); }, Number(18), Number(25), Number(5),
       kDashes, Number(70), Number(85), Number(0), kDashes},
      {"a weaponless target", [] { gBattleTarget.weapon = 0; }, Number(18), Number(25), kDashes, Number(9),
       kDashes, Number(85), kDashes, Number(5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    SetUnits();
    c.change();
    Open();
    ExpectShown(3, 2, c.targetHp);
    ExpectShown(3, 8, c.actorHp);
    ExpectShown(5, 2, c.targetDamage);
    ExpectShown(5, 8, c.actorDamage);
    ExpectShown(7, 2, c.targetHit);
    ExpectShown(7, 8, c.actorHit);
    ExpectShown(9, 2, c.targetCrit);
    ExpectShown(9, 8, c.actorCrit);
    EXPECT_EQ(gWindowStagingMaps.text[3][4], GlyphEntry(3, 34));
    EXPECT_EQ(gWindowStagingMaps.text[3][5], GlyphEntry(3, 35));
  }
  // The weaponless target keeps the dashes' 255s in its battle unit.
  EXPECT_EQ(gBattleTarget.battleHit, 255);
  EXPECT_EQ(gBattleTarget.battleCritical, 255);
  EXPECT_EQ(gBattleTarget.attack, 9);
}

TEST_F(ForecastWindowTest, DetailedLayoutShowsEveryValueAndDashesForAWeaponlessTarget) {
  GameOptions() |= kDetailedSetting;
  gBattleTarget.weapon = 0;
  gBattleActor.weapon = ForecastWindowHeld(kNoDamageKind, 1);  // no rule for it here
  Open();
  ASSERT_NE(Window(), nullptr);
  EXPECT_EQ(Window()->layout, kForecastDetailed);
  EXPECT_EQ(gBattleTarget.attack, 255);
  EXPECT_EQ(gBattleTarget.battleHit, 255);
  EXPECT_EQ(gBattleTarget.battleCritical, 255);
  ExpectShown(3, 2, Number(18));
  ExpectShown(3, 8, Number(25));
  ExpectShown(5, 2, kDashes);
  ExpectShown(5, 8, Number(12));
  ExpectShown(7, 2, Number(3));
  ExpectShown(7, 8, Number(4));
  ExpectShown(9, 2, kDashes);
  ExpectShown(9, 8, Number(85));
  ExpectShown(11, 2, kDashes);
  ExpectShown(11, 8, Number(5));
  ExpectShown(13, 2, Number(8));
  ExpectShown(13, 8, Number(10));
  for (int frame = 0; frame < 4; ++frame) RunFrame();
  EXPECT_NE(BgMapBuffer(1)[19 * 32 + 25], 0) << "twenty rows shown";
  EXPECT_TRUE(QueuedInLayer(4).empty()) << "no marks in the detailed layout";
}

TEST_F(ForecastWindowTest, AFrameBlockWiderThanItsMapIsDrawnEmptyAndReportedOnce) {
  rom_.PutBytes(kCompactFrame, FrameBlock(33, 1));
  rom_.Install();
  StderrCapture log;
  Open();
  gBattleTarget.unit.x = 5;  // to the other side: the window is drawn again
  SignalForecastRefresh();
  for (int frame = 0; frame < 12; ++frame) RunFrame();
  const std::string written = log.Take();
  size_t reports = 0;
  for (size_t at = written.find("forecast window"); at != std::string::npos;
       at = written.find("forecast window", at + 1)) {
    ++reports;
  }
  EXPECT_EQ(reports, 1u) << written;
  EXPECT_EQ(ShownColumns(), "none");
  ASSERT_NE(Window(), nullptr);
  EXPECT_EQ(Window()->side, 1);
}

TEST_F(ForecastWindowTest, FlashPalettesBrightenEachChannelByThreeASteps) {
  BuildForecastFlashPalettes();
  for (int k = 0; k < kForecastFlashPaletteCount; ++k) {
    for (int i = 1; i < 16; ++i) {
      SCOPED_TRACE("variant " + std::to_string(k) + " colour " + std::to_string(i));
      const uint16_t got = ForecastFlashPalettes[k][i];
      for (int channel = 0; channel < 3; ++channel) {
        const int want = std::min(31, kIconChannels[i - 1][channel] + 3 * k);
        EXPECT_EQ(got >> (5 * channel) & 31, want);
      }
    }
  }
  EXPECT_EQ(gPaletteBuffer[3 * 16 + 2], 1 | 2 << 5 | 3 << 10) << "icon palette 0 in background palette 3";
}

TEST_F(ForecastWindowTest, TheSettingChoosesTheLayoutOrNoWindowAtAll) {
  struct Case {
    const char* name;
    uint32_t setting;
    int wantLayout;  // 0: no window
  };
  const Case cases[] = {
      {"compact", 0, kForecastCompact},
      {"detailed", kDetailedSetting, kForecastDetailed},
      {"none", kNoWindowSetting, 0},
      {"the fourth value is compact", kThirdSetting, kForecastCompact},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    GameOptions() = kOptionSoundEffectsOff | c.setting;
    Proc* parent = ProcSpawn(kForecastWindowParentScript, 3);
    Open();
    if (c.wantLayout == 0) {
      EXPECT_EQ(WindowProc(), nullptr);
      const int running = ProcCountByScript(nullptr);
      SignalForecastRefresh();
      CloseBattleForecast();
      EXPECT_EQ(ShowForecastHelp(parent), 0);
      EXPECT_EQ(ProcCountByScript(nullptr), running);
      EXPECT_EQ(parent->holdCount, 0);
      continue;
    }
    ASSERT_NE(Window(), nullptr);
    EXPECT_EQ(Window()->layout, c.wantLayout);
    EXPECT_EQ(Window()->open, 1);
  }
}

TEST_F(ForecastWindowTest, APendingTutorialIgnoresAUntilTheSlideInAndEveryCloseGivesItBack) {
  struct Case {
    const char* name;
    int framesBeforeClose;
    bool ignoredAtClose;
  };
  const Case cases[] = {
      {"closed before the set-up", 0, true},
      {"closed during the slide-in", 2, true},
      {"closed after the slide-in", 6, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    SetIgnoredKeys(kKeyB);
    gPlayState.eventPending[1] = 1;       // armed, first scripted event
    gPlayState.eventPending[0] = 5 << 4;  // for the forecast
    OpenBattleForecast(nullptr);
    EXPECT_EQ(GetIgnoredKeys(), kKeyA | kKeyB);
    for (int frame = 0; frame < c.framesBeforeClose; ++frame) RunFrame();
    EXPECT_EQ((GetIgnoredKeys() & kKeyA) != 0, c.ignoredAtClose);
    CloseBattleForecast();
    for (int frame = 0; frame < 6 && WindowProc(); ++frame) RunFrame();
    EXPECT_EQ(WindowProc(), nullptr);
    EXPECT_EQ(GetIgnoredKeys(), kKeyB);
  }
  // Without a pending tutorial A is left alone.
  ProcSystemInit();
  SetIgnoredKeys(kKeyA);
  OpenBattleForecast(nullptr);
  CloseBattleForecast();
  EXPECT_EQ(GetIgnoredKeys(), kKeyA);
}

TEST_F(ForecastWindowTest, CompactWindowBobsItsMarksAndFlashesEffectiveWeapons) {
  gBattleActor.attackSpeed = 20;  // a follow-up: x2
  gBattleActor.triangleHitBonus = -15;
  gBattleTarget.triangleHitBonus = 15;
  gBattleTarget.weapon = gBattleTarget.weaponBefore = ForecastWindowHeld(kForecastWindowSlayer, 30);
  gBattleActor.unit.unitClass = ClassSheetOf(kListedClass);
  Open();
  for (int frame = 0; frame < 4; ++frame) RunFrame();  // slid in; the first idle frame
  ASSERT_NE(Window(), nullptr);
  EXPECT_EQ(Window()->actorMarks, 2);
  EXPECT_EQ(Window()->targetMarks, 1);
  EXPECT_EQ(Window()->targetEffective, 1);
  EXPECT_EQ(Window()->frameCounter, 1);
  // The triangle arrows, the target's first; then the actor's x2, which with
  // the sine table all zeros sits at dx -3, dy 0 from its place left of the
  // window, beside the acting unit's name.
  const std::vector<QueuedSprite> queued = QueuedInLayer(4);
  ASSERT_EQ(queued.size(), 3u);
  // Each arrow half a tile right of its icon's last column, clear of it.
  EXPECT_EQ(queued[0].x, 160 + 67 + 4);
  EXPECT_EQ(queued[0].y, 88);
  EXPECT_EQ(queued[1].x, 160 + 19 + 4);
  EXPECT_EQ(queued[1].y, 8);
  EXPECT_EQ(queued[2].x, 160 - 17 - 3);
  EXPECT_EQ(queued[2].y, 8);
  EXPECT_EQ(queued[2].tileBase, 0x22E8);
  // Frame 1 of the flash table: variant 1 in the target's icon palette, the
  // actor's plain.
  EXPECT_EQ(gPaletteBuffer[4 * 16 + 1], ForecastFlashPalettes[1][1]);
  EXPECT_EQ(gPaletteBuffer[3 * 16 + 1], ForecastFlashPalettes[0][1]);
}

// The x2 and x4 marks bob beside their units' names just outside the
// window's edge that faces the map, in every frame of a whole bob (a sine
// table of 4096 to a unit): on the screen, clear of the window's columns
// (the damage figures, labels and names inside it), and level with the
// acting unit's name (y 8-23) or the target's (y 88-103); on either half.
TEST_F(ForecastWindowTest, TheMarksBobBesideTheirNamesOutsideTheWindow) {
  PutRoundSineTable();
  struct Case {
    const char* name;
    int targetX;     // the target's tile: left of the centre puts the window right
    int windowLeft;  // the window's first pixel
  };
  const Case cases[] = {{"window on the right", 3, 160}, {"window on the left", 12, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    SetUnits();
    gBattleTarget.unit.x = static_cast<uint8_t>(c.targetX);
    ASSERT_NO_FATAL_FAILURE(OpenWithMarksOnBothSides());
    for (int step = 0; step < 64; ++step) {
      SCOPED_TRACE(testing::Message() << "frame " << step);
      RunFrame();
      int marks = 0;
      for (const QueuedSprite& sprite : QueuedInLayer(4)) {
        const int tile = sprite.tileBase & 0x3FF;
        if (tile != 0x2E8 && tile != 0x2EA) continue;  // a triangle arrow
        const bool actor = marks++ == 0;
        const int nameTop = actor ? 8 : 88;
        EXPECT_GE(sprite.x, 0);
        EXPECT_LE(sprite.x + 16, 240);
        EXPECT_TRUE(sprite.x + 16 <= c.windowLeft || sprite.x >= c.windowLeft + 80)
            << (actor ? "the acting unit's" : "the target's") << " mark at x " << sprite.x;
        EXPECT_GE(std::min(sprite.y + 16, nameTop + 16) - std::max(sprite.y, nameTop), 12)
            << (actor ? "the acting unit's" : "the target's") << " mark at y " << sprite.y;
      }
      EXPECT_EQ(marks, 2);
    }
  }
}

// The marks stand beside the window, over the map: wherever the two units
// stand, neither mark lies on the figure of a unit the forecast is about
// (its foot tile and the tile above, where a standing 16 x 32 figure or the
// lifted acting unit reaches), nor on another unit's at the window's edge
// (level with the names, where the marks would stand), in every frame of a
// whole bob. Each stays on the screen, clear of the window's columns and of
// the other mark.
TEST_F(ForecastWindowTest, TheMarksKeepOffTheUnitsFigures) {
  PutRoundSineTable();
  struct Cell {
    int x, y;
  };
  struct Case {
    const char* name;
    int cameraX, cameraY;
    int actorX, actorY, targetX, targetY;
    int windowLeft;
    std::vector<Cell> others;
  };
  const Case cases[] = {
      {"an archer two tiles right of the target in the top row", 0, 0, 8, 0, 6, 0, 160, {}},
      {"the same on the second row", 0, 0, 8, 1, 6, 1, 160, {}},
      {"the acting unit below the window's left edge, level with the target's name",
       0,
       0,
       9,
       6,
       6,
       5,
       160,
       {}},
      {"window on the left, the acting unit left of the target", 0, 0, 6, 5, 8, 5, 0, {}},
      {"the camera scrolled, the archer in the top row", 16, 16, 9, 1, 7, 1, 160, {}},
      {"two other units at the window's edge, level with the names", 0, 0, 2, 2, 7, 2, 160, {{9, 1}, {9, 6}}},
      {"the same with the window on the left", 0, 0, 12, 2, 10, 2, 0, {{5, 1}, {5, 6}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    SetUnits();
    int slot = 0x82;
    for (const Cell& cell : c.others) {
      MapUnit* other = UnitBySlot(slot);
      WipeUnitRecord(other);
      other->character = CharacterSheetOf(2);
      other->unitClass = ClassSheetOf(kPlainClass);
      other->x = static_cast<uint8_t>(cell.x);
      other->y = static_cast<uint8_t>(cell.y);
      gBattleMapGrids.UnitMap[cell.y][cell.x] = static_cast<uint8_t>(slot++);
    }
    gMapScreenState.cameraX = static_cast<int16_t>(c.cameraX);
    gMapScreenState.cameraY = static_cast<int16_t>(c.cameraY);
    gBattleActor.unit.x = static_cast<uint8_t>(c.actorX);
    gBattleActor.unit.y = static_cast<uint8_t>(c.actorY);
    gBattleTarget.unit.x = static_cast<uint8_t>(c.targetX);
    gBattleTarget.unit.y = static_cast<uint8_t>(c.targetY);
    ASSERT_NO_FATAL_FAILURE(OpenWithMarksOnBothSides());
    ASSERT_EQ(Window()->column * 8, c.windowLeft);
    struct Box {
      int x, y, width, height;
    };
    const auto meet = [](const Box& a, const Box& b) {
      return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
    };
    const auto figure = [&c](int x, int y) {
      return Box{16 * x - c.cameraX, 16 * y - c.cameraY - 16, 16, 32};
    };
    std::vector<Box> figures = {figure(c.actorX, c.actorY), figure(c.targetX, c.targetY)};
    for (const Cell& cell : c.others) figures.push_back(figure(cell.x, cell.y));
    for (int step = 0; step < 64; ++step) {
      SCOPED_TRACE(testing::Message() << "frame " << step);
      RunFrame();
      std::vector<Box> marks;
      for (const QueuedSprite& sprite : QueuedInLayer(4)) {
        const int tile = sprite.tileBase & 0x3FF;
        if (tile == 0x2E8 || tile == 0x2EA) marks.push_back({sprite.x, sprite.y, 16, 16});
      }
      ASSERT_EQ(marks.size(), 2u);
      for (const Box& mark : marks) {
        SCOPED_TRACE(testing::Message() << "the mark at (" << mark.x << ", " << mark.y << ")");
        EXPECT_GE(mark.x, 0);
        EXPECT_LE(mark.x + 16, 240);
        EXPECT_GE(mark.y, 0);
        EXPECT_LE(mark.y + 16, 160);
        EXPECT_TRUE(mark.x + 16 <= c.windowLeft || mark.x >= c.windowLeft + 80) << "over the window";
        EXPECT_FALSE(meet(mark, figures[0])) << "over the acting unit";
        EXPECT_FALSE(meet(mark, figures[1])) << "over the target";
        for (size_t n = 2; n < figures.size(); ++n)
          EXPECT_FALSE(meet(mark, figures[n]))
              << "over the other unit at (" << c.others[n - 2].x << ", " << c.others[n - 2].y << ")";
      }
      EXPECT_FALSE(meet(marks[0], marks[1])) << "the marks over each other";
    }
    for (const Cell& cell : c.others) gBattleMapGrids.UnitMap[cell.y][cell.x] = 0;
  }
}

// The triangle arrows stand beside the weapons they tell of, on the
// weapon's row and on the screen, in every frame of their bobbing: the
// actor's beside its icon (rows 1-2 of the window, y 8-23) and the
// target's beside its weapon (y 88-103), not a row higher, where the first
// is cut by the screen's top and the second lies on Crit's row.
TEST_F(ForecastWindowTest, TheTriangleArrowsStandOnTheirWeaponsRowsInEveryFrame) {
  gBattleActor.triangleHitBonus = 15;
  gBattleTarget.triangleHitBonus = -15;
  Open();
  for (int frame = 0; frame < 4; ++frame) RunFrame();
  for (int step = 0; step < 24; ++step) {
    SCOPED_TRACE(testing::Message() << "frame " << step);
    RunFrame();
    const std::vector<QueuedSprite> queued = QueuedInLayer(4);
    ASSERT_GE(queued.size(), 2u);
    const int rowTops[2] = {88, 8};  // the target's arrow is queued first
    for (int i = 0; i < 2; ++i) {
      const uint16_t* list = queued[static_cast<size_t>(i)].list;
      ASSERT_EQ(list[0], 1);
      const int top = queued[static_cast<size_t>(i)].y + static_cast<int8_t>(list[1] & 0xFF);
      EXPECT_GE(top, rowTops[i] - 2) << "arrow " << i;
      EXPECT_LE(top + 8, rowTops[i] + 16) << "arrow " << i;
      EXPECT_GE(top, 0);
    }
  }
}

TEST_F(ForecastWindowTest, WeaponHelpTextsFollowTheTriangleAndTheEffectiveFlag) {
  struct Case {
    const char* name;
    int bonus;
    uint8_t effective;
    int want;
  };
  const Case cases[] = {
      {"neutral", 0, 0, 1357},
      {"advantage", 15, 0, 1359},
      {"disadvantage", -15, 0, 1361},
      {"effective", 0, 1, 1358},
      {"effective, advantage", 15, 1, 1360},
      {"effective, disadvantage", -15, 1, 1361},
  };
  Open();
  ASSERT_NE(Window(), nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gBattleActor.triangleHitBonus = static_cast<int8_t>(c.bonus);
    gBattleTarget.triangleHitBonus = static_cast<int8_t>(c.bonus);
    Window()->actorEffective = c.effective;
    Window()->targetEffective = c.effective;
    HelpBoxProc box{};
    ActorWeaponHelpText(&box);
    EXPECT_EQ(box.textId, c.want);
    box = HelpBoxProc{};
    TargetWeaponHelpText(&box);
    EXPECT_EQ(box.textId, c.want);
  }
  // R starts the browser under the selection, at the hit points.
  Proc* parent = ProcSpawn(kForecastWindowParentScript, 3);
  EXPECT_EQ(ShowForecastHelp(parent), 0);
  EXPECT_EQ(parent->holdCount, 1);
  Window()->refreshRequest = 1;
  Proc* other = ProcSpawn(kForecastWindowParentScript, 3);
  ShowForecastHelp(other);
  EXPECT_EQ(other->holdCount, 0) << "nothing while a refresh is pending";
}

// R's help hand points at each row of the window from the map's side of it,
// on either half and in either layout: at every phase of its wobble, and
// while it glides from row to row, its 16 x 16 box stays on the screen, off
// the window's columns 1-8 (every row's figures, labels, icons and names
// as wide as their fields) and off the strike marks bobbing beside the
// window.
TEST_F(ForecastWindowTest, TheHelpHandPointsAtEachRowFromTheMapSideOnTheScreenClearOfWordsAndMarks) {
  PutRoundSineTable();
  struct Case {
    const char* name;
    uint32_t setting;
    int targetX;  // tile: 3 is left of the centre, 9 right of it
    int wantColumn;
    int entries;
  };
  const Case cases[] = {
      {"compact, right half", 0, 3, 20, 6},
      {"compact, left half", 0, 9, 0, 6},
      {"detailed, right half", kDetailedSetting, 3, 20, 8},
      {"detailed, left half", kDetailedSetting, 9, 0, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    ResetSpriteLists();
    GameOptions() = kOptionSoundEffectsOff | c.setting;
    SetUnits();
    gBattleTarget.unit.x = static_cast<int8_t>(c.targetX);
    OpenWithMarksOnBothSides();
    ASSERT_EQ(Window()->column, c.wantColumn);
    const int textLeft = c.wantColumn * 8 + 8;
    const int textRight = c.wantColumn * 8 + 72;
    Proc* parent = ProcSpawn(kForecastWindowParentScript, 3);
    ShowForecastHelp(parent);
    // Up to the acting unit's weapon, then down through every entry.
    for (int entry = 0; entry < c.entries; ++entry) {
      const uint16_t key = entry == 0 ? kKeyUp : kKeyDown;
      for (int frame = 0; frame < 33; ++frame) {
        gKeyState->repeated = gKeyState->newPresses = frame == 0 ? key : 0;
        ++PlayFrameCounter();
        RunFrame();
        if (frame == 0) continue;
        const std::vector<QueuedSprite> hand = QueuedInLayer(kPointingHandLayer);
        ASSERT_EQ(hand.size(), 1u) << "entry " << entry << " frame " << frame;
        const int x = hand[0].x;
        const int y = hand[0].y + 2;
        SCOPED_TRACE(testing::Message()
                     << "entry " << entry << " frame " << frame << ": the hand at " << x << ", " << y);
        EXPECT_GE(x, 0);
        EXPECT_LE(x + 16, 240);
        EXPECT_TRUE(x + 16 <= textLeft || textRight <= x) << "on the window's words";
        for (const QueuedSprite& mark : QueuedInLayer(4)) {
          EXPECT_FALSE(x < mark.x + 16 && mark.x < x + 16 && y < mark.y + 16 && mark.y < y + 16)
              << "on a mark at " << mark.x << ", " << mark.y;
        }
      }
    }
    ASSERT_EQ(LastHelpItemShown()->down, nullptr) << "the last entry";
    gKeyState->repeated = gKeyState->newPresses = 0;
  }
}

// The browser R starts takes its first step in the same frame, under the
// selection whose step pressed it: the R that opened the help must not close
// it again, on either half.
TEST_F(ForecastWindowTest, TheHelpROpensStaysOpenAfterItsFrame) {
  for (const int targetX : {3, 9}) {
    SCOPED_TRACE(testing::Message() << "the target at tile " << targetX);
    ProcSystemInit();
    SetUnits();
    gBattleTarget.unit.x = static_cast<int8_t>(targetX);
    Open();
    for (int frame = 0; frame < 4; ++frame) RunFrame();
    ASSERT_NE(Window(), nullptr);
    ProcSpawn(kForecastHelpOnRScript, 3);
    for (const uint16_t key : {kKeyR, uint16_t{0}, uint16_t{0}}) {
      gKeyState->repeated = gKeyState->newPresses = key;
      ++PlayFrameCounter();
      RunFrame();
    }
    int left;
    int top;
    int right;
    int bottom;
    EXPECT_EQ(HelpBrowserHandSweep(&left, &top, &right, &bottom), 1) << "the browser runs";
    EXPECT_EQ(QueuedInLayer(kPointingHandLayer).size(), 1u) << "its hand is drawn";
    gKeyState->repeated = gKeyState->newPresses = 0;
  }
}

}  // namespace
