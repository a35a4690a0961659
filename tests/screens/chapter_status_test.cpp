// The chapter status screen: the unit counts, the boss it shows, what the
// panel and counters show (fog, values of 100 and more), the goal's line
// break, the leader's greyed look lifted and restored, and the marker pulse.
#include "screens/chapter_status.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine/core/key_state.h"
#include "engine/core/main_loop.h"
#include "engine/core/play_clock.h"
#include "engine/core/play_state.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_layers.h"
#include "engine/display/vram_queue.h"
#include "engine/sound/music_player.h"
#include "engine/ui/decorations.h"
#include "engine/ui/help_box.h"
#include "engine/ui/window.h"
#include "events/text/face_portraits.h"
#include "port/core/io_registers.h"
#include "port/video/ppu.h"
#include "rules/chapter_data.h"
#include "rules/mapview/map_camera.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/mapview/map_sprites.h"
#include "rules/unit_table.h"
#include "screens/status_screen.h"
#include "tests/events/face_fixture.h"
#include "tests/harness/map/ascii_chapter.h"
#include "tests/harness/map_play_recorder.h"
#include "tests/harness/map_sprite_rom.h"
#include "tests/harness/picture_text.h"
#include "tests/harness/readable_font.h"
#include "tests/harness/rules_fixture.h"
#include "tests/harness/screen_driver.h"
#include "tests/harness/status_screens_rom.h"
#include "tests/harness/ui/interface_test_support.h"
#include "tests/harness/ui/list_figures.h"

namespace {

constexpr int kChapterStatusTestClass = 1;
constexpr int kChapterStatusTestBossClass = 2;      // the boss ability on the class
constexpr int kChapterStatusTestBossCharacter = 9;  // the boss ability on the character
constexpr int kChapterStatusTestTwoLineGoal = 900;
constexpr int kChapterStatusTestOneLineGoal = 901;
constexpr int kChapterStatusTestLeaderName = 902;
constexpr uint32_t kChapterStatusTestCardColors = 0x08A999E0;  // the title card's fixed colours
constexpr int kChapterStatusTestFace = 2;
constexpr uint32_t kChapterStatusTestSpriteTable = 0x08200000;  // the map sprites' records
constexpr uint32_t kChapterStatusTestFrameTiles = 0x08B0B408;
constexpr uint32_t kChapterStatusTestFrameMap = 0x08B0B2E0;
constexpr ProcCommand kChapterStatusTestParent[] = {ProcCmdName("STATUSPARENT"), ProcCmdHalt(), ProcCmdEnd()};

constexpr uint32_t kChapterStatusTestPulseColour = 0x08B0B76A;  // the colour the marker pulses

class ChapterStatusTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    for (int c = 1; c <= 90; ++c) rom_.PutCharacter(c, Character(c, kChapterStatusTestClass));
    CharacterSheet boss = Character(kChapterStatusTestBossCharacter, kChapterStatusTestClass);
    boss.abilities = kAbilityBoss;
    rom_.PutCharacter(kChapterStatusTestBossCharacter, boss);
    rom_.PutClass(kChapterStatusTestClass, Class(kChapterStatusTestClass));
    ClassSheet bossClass = Class(kChapterStatusTestBossClass);
    bossClass.abilities = kAbilityBoss;
    rom_.PutClass(kChapterStatusTestBossClass, bossClass);
    rom_.PutItem(0, ItemSheet{});
    rom_.SetText(kChapterStatusTestTwoLineGoal, "Seize\x01the gate");
    // Within the goal line's 96 pixels in the test font's 8-pixel glyphs.
    rom_.SetText(kChapterStatusTestOneLineGoal, "Rout enemy");
    // The leader: a name the readable font shows, a face of its own.
    CharacterSheet leader = Character(1, kChapterStatusTestClass);
    if (readable_) leader.nameTextId = kChapterStatusTestLeaderName;
    if (faces_) leader.portraitId = kChapterStatusTestFace;
    rom_.PutCharacter(1, leader);
    if (readable_) {
      rom_.SetText(kChapterStatusTestLeaderName, "Ash");
      rom_.SetText(1303, "--");
      rom_.SetText(1307, "/");
      PutReadableFont(rom_.Builder());
      PutReadableWindowSkins(rom_.Builder());
      PutReadableChapterStatusLabels(rom_.Builder());
      // The map's sprite sheet, one colour throughout.
      const uint32_t sheet = rom_.Builder().Add(EncodeLz77(std::vector<uint8_t>(32 * 18 * 4 * 2, 0x5A)));
      for (int language = 0; language < 5; ++language)
        rom_.Builder().Put32(kMapUiSheetsAddress + 4u * language, sheet);
      // The frame picture on BG2: one blank tile everywhere.
      rom_.Builder().PutBytes(kChapterStatusTestFrameTiles, EncodeLz77(std::vector<uint8_t>(32, 0)));
      std::vector<uint8_t> block = {29, 19};
      for (int n = 0; n < 30 * 20; ++n) block.insert(block.end(), {0xC0, 0x02});
      rom_.Builder().PutBytes(kChapterStatusTestFrameMap, EncodeLz77(block));
    } else {
      PutTestFont(rom_.Builder());
      PutTestFontColours(rom_.Builder());
    }
    // The help hint's colours: the interface sprites'.
    for (uint32_t i = 1; i < 16; ++i)
      rom_.Builder().Put16(kInterfaceSpritePalette + 2 * i, static_cast<uint16_t>(0x1000 + i));
    if (faces_) {
      PutHelpBoxGraphics(rom_.Builder());
      face_rom::PutTable(rom_.Builder());
      for (int n = 0; n < 16; ++n)
        rom_.Builder().Put16(kChapterStatusTestCardColors + 2u * n, static_cast<uint16_t>(0x4000 + n));
    }
    AddSilentSongs(rom_.Builder(), {102, 106, 107});
    status_screens_rom::PutChapterStatusMarker(rom_.Builder());
    rom_.Builder().Put16(kChapterStatusTestPulseColour, 0x7FFF);
    ExtendRomPastTables(rom_.Builder());
    rom_.Install();
    if (faces_) BuildFaceTable(ConsoleAddress<const uint8_t>(face_rom::kTableAddress));
    SoundInit();
    ProcSystemInit();
    InitKeyState(gKeyState);
    gPlayState = {};
    gStatusScreenLastUnit = 0;
    gChapterTable[0] = {};
    gChapterAvailable[0] = 1;
    Chapter()->textField140 = kChapterStatusTestTwoLineGoal;
  }

  static MapUnit* Put(int id, int character, uint32_t state = 0, int klass = kChapterStatusTestClass) {
    MapUnit* unit = UnitBySlot(id);
    WipeUnitRecord(unit);
    unit->character = CharacterSheetOf(character);
    unit->unitClass = ClassSheetOf(klass);
    unit->state = state;
    unit->level = 5;
    unit->maxHp = unit->hp = 20;
    return unit;
  }

  // The running copy of the record, whose text fields come from the ROM.
  static ChapterInfo* Chapter() { return const_cast<ChapterInfo*>(GetChapterInfo(0)); }

  static Proc* Screen() { return ProcFindByScript(kChapterStatusPrepScript); }
  static ChapterStatusState* State() { return ProcUserArea<ChapterStatusState>(Screen()); }
  static bool AtInput() {
    Proc* proc = Screen();
    return proc != nullptr && proc->holdCount == 0 && proc->routine != nullptr &&
           proc->routine != ProcSleepRoutine;
  }

  void OpenFromPrep() {
    StartChapterStatusFromPrep(ProcSpawn(kChapterStatusTestParent, ProcTree(3)));
    driver.WatchSounds({102, 106, 107});
    driver.WatchScript(kChapterStatusPrepScript, "status");
    driver.Start();
    ASSERT_GE(driver.RunUntil(AtInput, 200), 0);
  }

  void Close() {
    ASSERT_GE(driver.RunUntil([] { return Screen() == nullptr; }, 200, kKeyB), 0);
  }

  ScreenDriver driver;
  bool readable_ = false;  // the readable font in place of the test font
  bool faces_ = false;     // a face table, the leader with a portrait
};

TEST_F(ChapterStatusTest, CountsUnitsThatAreOnTheMap) {
  struct Case {
    const char* name;
    int id;
    uint32_t state;
    bool freeRecord;
    int playerCount;
    int enemyCount;
  };
  const Case cases[] = {
      {"first player slot", 1, 0, false, 1, 0},
      {"last player record", 62, 0, false, 1, 0},
      {"other army's slot is neither", 65, 0, false, 0, 0},
      {"acted and hidden still count", 2, kUnitActed | kUnitHidden, false, 1, 0},
      {"dead", 3, kUnitDead, false, 0, 0},
      {"undeployed", 4, kUnitUndeployed, false, 0, 0},
      {"gone", 5, kUnitGone, false, 0, 0},
      {"free record", 6, 0, true, 0, 0},
      {"first enemy slot", 129, 0, false, 0, 1},
      {"last enemy record", 178, 0, false, 0, 1},
      {"fourth side is not the enemy", 193, 0, false, 0, 0},
      {"dead enemy", 130, kUnitDead, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WipeAllUnitRecords();
    MapUnit* unit = Put(c.id, 2, c.state);
    if (c.freeRecord) unit->character = nullptr;
    EXPECT_EQ(CountUnitsOfGroup(0), c.playerCount);
    EXPECT_EQ(CountUnitsOfGroup(128), c.enemyCount);
  }
}

TEST_F(ChapterStatusTest, FindsTheChaptersNamedBossElseTheFirstBossFlaggedEnemy) {
  struct Case {
    int chapter;
    int named;         // the character placed at enemy slot 140; 0 none
    int expectedSlot;  // 0: none
  };
  const Case cases[] = {
      {13, 81, 140}, {15, 67, 140}, {20, 65, 140},
      {28, 83, 140}, {33, 65, 140}, {13, 0, 135},  // the named boss missing: the first flagged enemy
      {15, 81, 135},                               // another chapter's name counts for nothing
      {1, 81, 135},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chapter * 1000 + c.named);
    WipeAllUnitRecords();
    gPlayState.chapter = static_cast<uint8_t>(c.chapter);
    Put(130, 2);                                  // plain enemy
    Put(135, 3, 0, kChapterStatusTestBossClass);  // flagged by class
    Put(138, kChapterStatusTestBossCharacter);    // flagged by character
    if (c.named) Put(140, c.named);
    ASSERT_NE(FindBossUnit(), nullptr);
    EXPECT_EQ(FindBossUnit()->id, c.expectedSlot);
  }
  WipeAllUnitRecords();
  Put(130, 2);
  Put(5, kChapterStatusTestBossCharacter);  // a player unit never counts as the boss
  EXPECT_EQ(FindBossUnit(), nullptr);
  Put(178, kChapterStatusTestBossCharacter, kUnitDead);  // the fallback ignores the state
  ASSERT_NE(FindBossUnit(), nullptr);
  EXPECT_EQ(FindBossUnit()->id, 178);
}

TEST_F(ChapterStatusTest, PanelShowsDashesForHundredsAndHiddenUnitsAndFogHidesTheEnemyCount) {
  struct Case {
    const char* name;
    bool present;
    uint32_t state;
    int level, hp, maxHp;
    uint8_t fog;
    ChapterStatusView view;
  };
  const Case cases[] = {
      {"plain", true, 0, 5, 20, 30, 0, {7, false, 5, 20, 30}},
      {"ninety-nine", true, 0, 99, 99, 99, 0, {7, false, 99, 99, 99}},
      {"hundred HP", true, 0, 5, 100, 120, 0, {7, false, 5, -1, -1}},
      {"hundred level", true, 0, 100, 20, 99, 0, {7, false, -1, 20, 99}},
      {"fog", true, 0, 5, 20, 30, 3, {-1, false, 5, 20, 30}},
      {"state bit 7", true, 0x80, 5, 20, 30, 0, {7, true, -1, -1, -1}},
      {"state bit 9", true, 0x200, 5, 20, 30, 0, {7, true, -1, -1, -1}},
      {"no unit", false, 0, 0, 0, 0, 0, {7, true, -1, -1, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MapUnit* unit = Put(1, 1, c.state);
    unit->level = static_cast<int8_t>(c.level);
    unit->hp = static_cast<int8_t>(c.hp);
    unit->maxHp = static_cast<int8_t>(c.maxHp);
    gPlayState.fogVision = c.fog;
    ChapterStatusState status{};
    status.leader = c.present ? unit : nullptr;
    status.enemyCount = 7;
    const ChapterStatusView view = DescribeChapterStatus(&status);
    EXPECT_EQ(view.enemyCount, c.view.enemyCount);
    EXPECT_EQ(view.unitDashes, c.view.unitDashes);
    EXPECT_EQ(view.level, c.view.level);
    EXPECT_EQ(view.hp, c.view.hp);
    EXPECT_EQ(view.maxHp, c.view.maxHp);
  }
}

// The panel's last piece shows its sprite line's tiles 24-27, past the
// maximum HP's digits: the line is cleared whole, so what an earlier picture
// left in tile 27 does not show beside them.
TEST_F(ChapterStatusTest, ThePanelsLastPieceShowsNothingPastItsText) {
  constexpr uint32_t kPanelLineVram = 0x06017800;
  std::memset(ConsoleAddress<uint8_t>(kPanelLineVram), 0x11, 64 * 32);
  Put(1, 1);
  OpenFromPrep();
  for (int frame = 0; frame < 4; ++frame) driver.Frame(0);
  for (const int tile : {27, 32 + 27}) {
    const uint8_t* bytes = ConsoleAddress<const uint8_t>(kPanelLineVram + 32u * static_cast<uint32_t>(tile));
    EXPECT_TRUE(std::all_of(bytes, bytes + 32, [](uint8_t b) { return b == 0; })) << "tile " << tile;
  }
  Close();
}

TEST_F(ChapterStatusTest, GoalSplitsOnItsFirstLineBreak) {
  EXPECT_STREQ(ChapterGoalSecondLine("Seize\x01the gate\x01now"), "the gate\x01now");
  EXPECT_EQ(ChapterGoalSecondLine("Seize the gate"), nullptr);
  EXPECT_STREQ(ChapterGoalSecondLine("\x01"), "");
  EXPECT_EQ(ChapterGoalSecondLine(nullptr), nullptr);
  Put(1, 1);
  OpenFromPrep();
  EXPECT_EQ(State()->goalLines, 2);
  Close();
  Chapter()->textField140 = kChapterStatusTestOneLineGoal;
  OpenFromPrep();
  EXPECT_EQ(State()->goalLines, 1);
  Close();
}

TEST_F(ChapterStatusTest, GreyedLeaderIsLiftedWhileShownAndRestoredAtTheEnd) {
  MapUnit* leader = Put(1, 1, kUnitActed);
  Put(130, kChapterStatusTestBossCharacter);
  OpenFromPrep();
  EXPECT_EQ(State()->leader, leader);
  EXPECT_EQ(leader->state & kUnitActed, 0u);
  EXPECT_EQ(State()->leaderGreyed, 1);
  // Right to the boss and back: the leader stays lifted.
  driver.Play(KeyScript().Tap(kKeyRight, 2).Tap(kKeyLeft, 2));
  EXPECT_EQ(driver.Values(ScreenEvent::kSound), (std::vector<int>{102, 102}));
  EXPECT_EQ(leader->state & kUnitActed, 0u);
  Close();
  EXPECT_EQ(leader->state & kUnitActed, kUnitActed);

  // A leader that had not acted stays as it was.
  leader->state = 0;
  OpenFromPrep();
  Close();
  EXPECT_EQ(leader->state, 0u);
}

TEST_F(ChapterStatusTest, MissingLeaderShowsDashesAndAOnlyActsOnAShownUnit) {
  Put(2, 3, kUnitUndeployed);  // no unit of the leader's character
  Put(130, kChapterStatusTestBossCharacter);
  OpenFromPrep();
  EXPECT_EQ(State()->leader, nullptr);
  EXPECT_TRUE(DescribeChapterStatus(State()).unitDashes);
  driver.Clear();
  driver.Play(KeyScript().Tap(kKeyA, 3));
  EXPECT_TRUE(driver.Values(ScreenEvent::kSound).empty());
  EXPECT_TRUE(AtInput());
  EXPECT_EQ(State()->unitChosen, 0);
  // On the boss A chooses it and closes.
  driver.Play(KeyScript().Tap(kKeyRight, 2).Tap(kKeyA, 1));
  EXPECT_EQ(driver.Values(ScreenEvent::kSound), (std::vector<int>{102, 106}));
  EXPECT_EQ(gStatusScreenLastUnit, 130);
  ASSERT_GE(driver.RunUntil([] { return Screen() == nullptr; }, 200), 0);
}

TEST_F(ChapterStatusTest, RightReachesTheBossSideWithoutABoss) {
  Put(1, 1);
  OpenFromPrep();
  EXPECT_EQ(State()->boss, nullptr);
  driver.Play(KeyScript().Tap(kKeyRight, 2));
  EXPECT_EQ(State()->selection, kChapterStatusBoss);
  EXPECT_TRUE(DescribeChapterStatus(State()).unitDashes);
  Close();
}

TEST_F(ChapterStatusTest, MarkerPulsesToBlackAndBackOverSixtyFourFrames) {
  std::vector<int> factors;
  for (uint32_t counter = 0; counter <= 64; ++counter) factors.push_back(ChapterStatusPulseFactor(counter));
  const std::vector<int> expected = {16, 16, 15, 15, 14, 14, 13, 13, 12, 12, 11, 11, 10, 10, 9, 9, 8,
                                     8,  7,  7,  6,  6,  5,  5,  4,  4,  3,  3,  2,  2,  1,  1, 0, 0,
                                     1,  1,  2,  2,  3,  3,  4,  4,  5,  5,  6,  6,  7,  7,  8, 8, 9,
                                     9,  10, 10, 11, 11, 12, 12, 13, 13, 14, 14, 15, 15, 16};
  EXPECT_EQ(factors, expected);
  const uint16_t white = 0x7FFF;
  EXPECT_EQ(ChapterStatusPulseColor(white, 0), white);
  EXPECT_EQ(ChapterStatusPulseColor(white, 32), 0);
  EXPECT_EQ(ChapterStatusPulseColor(white, 16), 15 * 0x421);  // f 8: each channel halved
  EXPECT_EQ(ChapterStatusPulseColor(0x001F, 2), 0x001D);      // f 15: 31 * 15 / 16
}

// The pulse runs in the colours the selection marker is drawn in: the
// marker's colour 14 goes to black and back.
TEST_F(ChapterStatusTest, ThePulseRunsInTheMarkersOwnColours) {
  Put(1, 1);
  OpenFromPrep();
  int palette = -1;
  const uint16_t* oam = ConsoleAddress<const uint16_t>(kOamBase);
  for (int n = 0; n < 128; ++n)
    if ((oam[4 * n] & 0x3FF) == 44 && (oam[4 * n + 1] & 0x1FF) == 0) palette = oam[4 * n + 2] >> 12;
  ASSERT_GE(palette, 0) << "the marker at (0, 44)";
  std::vector<uint16_t> colours;
  for (int frame = 0; frame < 64; ++frame) {
    driver.Frame();
    colours.push_back(gPaletteBuffer[(16 + palette) * 16 + 14]);
  }
  EXPECT_EQ(*std::max_element(colours.begin(), colours.end()), 0x7FFF);
  EXPECT_EQ(*std::min_element(colours.begin(), colours.end()), 0) << "black half-way";
  Close();
}

// From the map menu: the map's logic pauses while the screen shows, and A
// on a unit turns the cursor to it once the screen has closed.
class ChapterStatusMapTest : public AsciiChapterTest {
 protected:
  void SetUp() override {
    AsciiChapterTest::SetUp();
    ProcSystemInit();
    BuildChapter({"......", "...A..", "......", ".....B"}, {{'A', 1}, {'B', 130}});
    InitKeyState(gKeyState);
    gStatusScreenLastUnit = 0;
  }

  static bool AtInput() {
    Proc* proc = ProcFindByScript(kChapterStatusScript);
    return proc != nullptr && proc->holdCount == 0 && proc->routine != nullptr &&
           proc->routine != ProcSleepRoutine && !IsScreenFadeRunning();
  }
};

TEST_F(ChapterStatusMapTest, AOnTheLeaderClosesTheScreenAndTurnsTheCursorToIt) {
  UnitBySlot(1)->state |= kUnitActed;
  SetCursorTile(0, 0);
  const int paused = LogicPauseDepth();
  StartChapterStatus();
  ScreenDriver driver;
  driver.Start();
  ASSERT_GE(driver.RunUntil(AtInput, 300), 0);
  EXPECT_EQ(LogicPauseDepth(), paused + 1);
  driver.Frame(kKeyA);
  ASSERT_GE(driver.RunUntil([] { return ProcFindByScript(kChapterStatusScript) == nullptr; }, 300), 0);
  EXPECT_EQ(gStatusScreenLastUnit, 1);
  EXPECT_EQ(gMapScreenState.cursorX, 3);
  EXPECT_EQ(gMapScreenState.cursorY, 1);
  EXPECT_EQ(LogicPauseDepth(), paused);
  EXPECT_EQ(UnitBySlot(1)->state & kUnitActed, kUnitActed);
}

// With the readable font: the unit panel as the picture shows it, the name
// above the card and the level, HP and maximum HP under it, or dashes; the
// counts' labels, and no label for the map's A in the preparations.
class ChapterStatusPictureTest : public ChapterStatusTest {
 protected:
  void SetUp() override {
    readable_ = true;
    ChapterStatusTest::SetUp();
  }

  static std::string Shown() {
    std::string shown;
    for (const PictureTextLine& line : ReadShownText())
      shown += std::to_string(line.y) + ": " + line.text + "\n";
    return shown;
  }

  static std::string LineAt(int y) {
    for (const PictureTextLine& line : ReadShownText())
      if (line.y == y) return line.text;
    return std::string();
  }

  // Pixels of colour 7 (the frame's words) on the frame's layer (scrolled
  // 36 down) in a box.
  static int FrameInkIn(int left, int top, int right, int bottom) {
    const auto* tiles = ConsoleAddress<const uint8_t>(kVramBase + static_cast<uint32_t>(BgTileBaseOffset(2)));
    int count = 0;
    for (int y = std::max(top, 0); y <= bottom; ++y) {
      for (int x = std::max(left, 0); x <= right; ++x) {
        const int mapY = (y - 36 + 256) % 256;
        const uint16_t entry = BgMapBuffer(2)[(mapY / 8) * 32 + x / 8];
        const uint8_t* tile = tiles + 32 * (entry & 0x3FF);
        count += (tile[4 * (mapY % 8) + (x % 8) / 2] >> (4 * (x & 1)) & 0xF) == 7;
      }
    }
    return count;
  }

  // The screen on the road's frame picture, with its words, the help box's
  // graphics and a one-line goal, the leader shown, turn 12. The marker's
  // tiles are `marker` (its sheet: four rows of eight tiles, 32 apart), its
  // colour 3 `markerColour`; by default its corner pixel alone, in the
  // colour it pulses.
  void OpenOnTheFrame(const std::string& goal, uint32_t gold = 0, std::vector<uint8_t> marker = {},
                      uint16_t markerColour = 0) {
    SetUp();
    status_screens_rom::PutChapterStatusFrame(rom_.Builder());
    if (marker.empty()) {
      marker.assign(3 * 0x400 + 8 * 32, 0);
      marker[0] = 0x0E;
    }
    rom_.Builder().PutBytes(0x08B0A658, EncodeLz77(marker));
    rom_.Builder().Put16(0x08B0A618 + 2 * 3, markerColour);
    PutHelpBoxGraphics(rom_.Builder());
    // The hand's colours, the map interface's first sprite bank.
    for (uint32_t i = 1; i < 16; ++i)
      rom_.Builder().Put16(kMapUiPalettesAddress + 2 * i, static_cast<uint16_t>(0x2100 + i));
    rom_.SetText(kChapterStatusTestOneLineGoal, goal);
    // The help entries' texts, three lines each, so that each box opens at
    // its tallest.
    for (int text = 1743; text <= 1749; ++text) rom_.SetText(text, "Count\x01of the\x01chapter");
    if (!name_.empty()) rom_.SetText(kChapterStatusTestLeaderName, name_);
    if (figure_ >= 0) {
      ClassSheet shown = Class(kChapterStatusTestClass);
      shown.mapSprite = static_cast<uint8_t>(figure_);
      rom_.PutClass(kChapterStatusTestClass, shown);
      map_sprite_rom::PutFullTable(rom_.Builder(), kChapterStatusTestSpriteTable);
    }
    rom_.Install();
    if (faces_) BuildFaceTable(ConsoleAddress<const uint8_t>(face_rom::kTableAddress));
    BuildMapSpriteTable(figure_ >= 0 ? ConsoleAddress<const uint8_t>(kChapterStatusTestSpriteTable)
                                     : nullptr);
    Chapter()->textField140 = kChapterStatusTestOneLineGoal;
    Put(1, 1);
    gPlayState.turn = static_cast<uint16_t>(turn_);
    if (playFrames_ != 0) WritePlayFrameCounter(playFrames_);
    gPlayState.gold = gold;
    OpenFromPrep();
    driver.Play(KeyScript().Idle(4));
  }

  void TearDown() override {
    BuildMapSpriteTable(nullptr);
    BuildFaceTable(nullptr);
    ChapterStatusTest::TearDown();
  }

  int turn_ = 12;            // the turn OpenOnTheFrame shows
  int figure_ = -1;          // the shown unit's map sprite, when not -1
  uint32_t playFrames_ = 0;  // and the play clock, when not 0
  std::string name_;         // and the leader's name, when not empty

  // What each column of the picture shows on the capitals' and digits'
  // rows of a text line whose top is `top`: a figure (the font's ink: the
  // numbers, the gold's icon, the unit's name), a word of the frame
  // picture, a panel's outline (the frame's line where the panel's inside
  // stands above the letters), or nothing.
  enum class Column { kBlank, kWord, kFigure, kOutline };
  static std::vector<Column> RowColumns(int top) {
    std::set<uint32_t> ink;
    for (const uint16_t c : ReadableInkColors()) ink.insert(BgrToAbgr(c));
    const std::vector<uint32_t> picture = RenderShownPicture();
    std::vector<Column> columns(240, Column::kBlank);
    for (int x = 0; x < 240; ++x) {
      bool figure = false, word = false;
      for (int y = top + kReadableGlyphTop; y < top + kReadableGlyphTop + 7; ++y) {
        if (ink.count(picture[static_cast<size_t>(240 * y + x)])) {
          figure = true;
        } else {
          word = word || FrameInkIn(x, y, x, y) > 0;
        }
      }
      if (figure) {
        columns[static_cast<size_t>(x)] = Column::kFigure;
      } else if (FrameInkIn(x, top + 2, x, top + 2) > 0) {
        columns[static_cast<size_t>(x)] = Column::kOutline;
      } else if (word) {
        columns[static_cast<size_t>(x)] = Column::kWord;
      }
    }
    return columns;
  }

  // Each place on a text line where a figure meets a word or an outline
  // (either way round) closer than a space of the font parts two words,
  // left of x `end`.
  static std::string FiguresTooClose(int top, int end = 240) {
    constexpr int kSpace = 6;  // the font's blank run that reads as a space
    static const char* const kNames[] = {"", "word", "figure", "outline"};
    const std::vector<Column> columns = RowColumns(top);
    std::string close;
    int last = -1;
    for (int x = 0; x < end; ++x) {
      const Column c = columns[static_cast<size_t>(x)];
      if (c == Column::kBlank) continue;
      if (last >= 0) {
        const Column before = columns[static_cast<size_t>(last)];
        const bool figureMeetsOther = (before == Column::kFigure) != (c == Column::kFigure);
        if (figureMeetsOther && x - last - 1 < kSpace)
          close += std::string(kNames[static_cast<int>(before)]) + " at " + std::to_string(last) + ", " +
                   kNames[static_cast<int>(c)] + " at " + std::to_string(x) + "; ";
      }
      last = x;
    }
    return close;
  }
};

TEST_F(ChapterStatusPictureTest, UnitPanelAndLabelsReadBesideTheCard) {
  MapUnit* leader = Put(1, 1);
  leader->hp = 17;
  leader->maxHp = 24;
  OpenFromPrep();
  driver.Play(KeyScript().Idle(4));
  struct Case {
    const char* what;
    uint16_t key;
    const char* name;  // "" when not looked for
    const char* stats;
  };
  const Case cases[] = {
      {"the leader", 0, "Ash\n", "LV 5 HP 17/24\n"},
      {"no boss", kKeyRight, "", "LV -- HP -- /--\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.key != 0) driver.Play(KeyScript().Tap(c.key, 4));
    const std::string shown = Shown();
    if (*c.name != '\0') {
      EXPECT_NE(shown.find(c.name), std::string::npos) << shown;
    }
    EXPECT_NE(shown.find(c.stats), std::string::npos) << shown;
    EXPECT_NE(shown.find("124: Units  1"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Foes  0\n"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("Find"), std::string::npos) << shown;
  }
  Close();
}

// The party's and the enemies' counts of one and two digits read whole
// and apart from their labels (a space or more between a word and a
// figure), and no label's box (32 x 8, whatever its sheet inks in it)
// reaches more than its edge's two columns into a cell of either count,
// which the label's word and the digit's glyph keep clear.
TEST_F(ChapterStatusPictureTest, CountsOfTwoDigitsStandClearOfTheLabels) {
  struct Case {
    int players, enemies;
    const char* line;  // the row's words, one space apart
  };
  const Case cases[] = {
      {1, 0, "Units 1 Foes 0"},
      {12, 10, "Units 12 Foes 10"},
      {kPlayerRecordCount, kEnemyRecordCount, "Units 62 Foes 50"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    SetUp();
    for (int n = 0; n < c.players; ++n) Put(1 + n, 1 + n % 8);
    for (int n = 0; n < c.enemies; ++n) Put(kFirstEnemyId + n, 10 + n % 8);
    OpenFromPrep();
    driver.Play(KeyScript().Idle(4));
    std::string words;
    for (const std::string& word : SplitReadWords(LineAt(124))) words += (words.empty() ? "" : " ") + word;
    EXPECT_EQ(words, c.line) << Shown();
    // The counts' row: BG0 stands 2 pixels right and 4 down.
    int cells = 0;
    for (int row = 15; row <= 16; ++row)
      for (int column = 0; column < 15; ++column) {
        if (BgMapBuffer(0)[row * 32 + column] == 0) continue;
        ++cells;
        const int x = 8 * column + 2, y = 8 * row + 4;
        for (const QueuedSprite& s : QueuedInLayer(4)) {
          if (s.list[0] != 1 || s.list[1] >> 14 != 1 || s.list[2] >> 14 != 1) continue;  // 32 x 8
          const int sx = s.x + static_cast<int8_t>(s.list[2] & 0xFF);
          const int sy = s.y + static_cast<int8_t>(s.list[1] & 0xFF);
          const int across = std::min(sx + 32, x + 8) - std::max(sx, x);
          EXPECT_FALSE(across > 2 && sy < y + 8 && y < sy + 8)
              << "a label at (" << sx << "," << sy << ") over column " << column;
        }
      }
    EXPECT_GT(cells, 0);
    Close();
  }
}

// R's help hand stands beside the words it points at, its box (16 pixels
// to the hand's x + 1, 4 more as it wobbles; a mirrored hand's the same
// turned about x) clear of them, with the turn and the gold at their most
// digits (999 turns, 999,999 gold, 999 hours of play) and a name of its
// whole 48 pixels, the leader with its small portrait and a map figure of
// each size (16 x 16, 16 x 32 and the widest, 32 x 32, which reaches 8
// pixels left of its place), both inked throughout, as the hand is: on
// every entry and every frame of the wobble the box lies on the screen and
// meets none of the frame's words ("Turn", "Gold", "Time"; the road's frame
// picture), no ink on the text layer (figures, icons, the goal's lines,
// the labels' glyph pairs) and no sprite but the marker behind the words
// (the figure, the portrait, the title card, the labels and the panel's
// line among them); the goal's line reads whole beside its hand, and the
// help box stays on the screen.
TEST_F(ChapterStatusPictureTest, TheHelpHandStandsBesideItsWordsAtTheLimits) {
  static constexpr int kSizes[3][4][2] = {{{8, 8}, {16, 16}, {32, 32}, {64, 64}},
                                          {{16, 8}, {32, 8}, {32, 16}, {64, 32}},
                                          {{8, 16}, {8, 32}, {16, 32}, {32, 64}}};
  // The text layer's ink (BG0 stands 2 pixels right and 4 down) in a box.
  auto textInkIn = [](int left, int top, int right, int bottom) {
    const auto* tiles = ConsoleAddress<const uint8_t>(kVramBase + static_cast<uint32_t>(BgTileBaseOffset(0)));
    int count = 0;
    for (int y = std::max(top, 0); y <= std::min(bottom, 159); ++y) {
      for (int x = std::max(left, 0); x <= std::min(right, 239); ++x) {
        const int mapX = (x - 2 + 256) % 256, mapY = (y - 4 + 256) % 256;
        const uint16_t entry = BgMapBuffer(0)[(mapY / 8) * 32 + mapX / 8];
        if ((entry & 0x3FF) == 0) continue;
        const uint8_t* tile = tiles + 32 * (entry & 0x3FF);
        count += (tile[4 * (mapY % 8) + (mapX % 8) / 2] >> (4 * (mapX & 1)) & 0xF) != 0;
      }
    }
    return count;
  };
  // The entries in the order the keys walk them: the turn, the goal, the
  // gold, the unit, the A label's corner, the play time, the counts.
  const uint16_t kWalk[] = {0, kKeyUp, kKeyUp, kKeyRight, kKeyUp, kKeyLeft, kKeyUp};
  constexpr size_t kGoalStep = 1;
  std::string widest = "Defeat";
  while (ReadableTextWidth(widest + "e") <= 94) widest += "e";
  struct Figure {
    const char* what;
    int sprite;
    int left, top;  // its box's corner on the screen
  };
  const Figure kFigures[] = {
      {"a 16 x 16 figure", 1, 136, 61},
      {"a 16 x 32 figure", 91, 136, 45},
      {"a 32 x 32 figure", list_figures::kWideSprite, 128, 45},
  };
  struct Case {
    std::string goal;
    const Figure* figure;
  };
  std::vector<Case> cases;
  for (const Figure& figure : kFigures)
    for (const std::string& goal : {std::string("Rout foes"), std::string("Seize it"), widest})
      cases.push_back({goal, &figure});
  for (const Case& c : cases) {
    const std::string& goal = c.goal;
    const Figure& figure = *c.figure;
    SCOPED_TRACE(testing::Message() << goal << ", " << figure.what);
    faces_ = true;
    figure_ = figure.sprite;
    turn_ = kMostTurns;
    name_ = ReadableWidened("Ash", 48);
    playFrames_ = (999u * 3600 + 59 * 60 + 58) * kFramesPerSecond;
    OpenOnTheFrame(goal, 999999);
    ASSERT_EQ(LineAt(68), goal);
    ASSERT_EQ(LineAt(108).rfind(std::to_string(kMostTurns) + " ", 0), 0u) << LineAt(108);
    ASSERT_NE(LineAt(44).find("999999"), std::string::npos) << LineAt(44);
    // The figure and the portrait stand where the hand's boxes are judged.
    std::vector<std::array<int, 3>> shown;  // x, y, pieces
    for (const QueuedSprite& s : QueuedInLayer(4)) shown.push_back({s.x, s.y, s.list[0]});
    const std::array<int, 3> portrait = {120, 78, 2};
    const std::array<int, 3> place = {figure.left, figure.top, 1};
    EXPECT_NE(std::find(shown.begin(), shown.end(), portrait), shown.end()) << "the portrait";
    EXPECT_NE(std::find(shown.begin(), shown.end(), place), shown.end()) << "the figure";
    // The figure's box, the tallest and widest rising 16 rows over its
    // place, meets no ink of the text layer: the gold's digits and icon
    // above it, the goal's lines left of it.
    const int figureSize = figure.top == 45 ? 32 : 16;
    const int figureWidth = figure.left == 128 ? 32 : 16;
    EXPECT_EQ(textInkIn(figure.left, figure.top, figure.left + figureWidth - 1, figure.top + figureSize - 1),
              0)
        << "text under the figure";
    driver.Play(KeyScript().Tap(kKeyR, 12));
    ASSERT_NE(FindHelpBox(), nullptr);
    std::set<const HelpItem*> visited;
    for (size_t step = 0; step < std::size(kWalk); ++step) {
      SCOPED_TRACE(testing::Message() << "entry " << step + 1);
      if (kWalk[step] != 0) driver.Play(KeyScript().Tap(kWalk[step], 12));
      const HelpItem* entry = LastHelpItemShown();
      ASSERT_NE(entry, nullptr);
      visited.insert(entry);
      std::vector<std::array<int, 4>> sprites;  // left, top, right, bottom
      for (const QueuedSprite& s : QueuedInLayer(4)) {
        if ((s.tileBase & 0x3FF) == 0x198) continue;  // the marker
        for (int piece = 0; piece < s.list[0]; ++piece) {
          const uint16_t* a = s.list + 1 + 3 * piece;
          const int shape = a[0] >> 14;
          if (shape > 2) continue;
          const int x = s.x + static_cast<int8_t>(a[1] & 0xFF), y = s.y + static_cast<int8_t>(a[0] & 0xFF);
          sprites.push_back(
              {x, y, x + kSizes[shape][a[1] >> 14][0] - 1, y + kSizes[shape][a[1] >> 14][1] - 1});
        }
      }
      for (int frame = 0; frame < 32; ++frame) {
        driver.Frame();
        const int x = GetPointingHandX(), y = GetPointingHandY();
        const int left = entry->handPointsLeft ? x - 5 : x - 14;
        const int right = entry->handPointsLeft ? x + 14 : x + 5;
        const int top = y + 2, bottom = y + 17;
        SCOPED_TRACE(testing::Message() << "frame " << frame << ": the hand's box x " << left << "-" << right
                                        << ", y " << top << "-" << bottom);
        EXPECT_GE(left, 0);
        EXPECT_LE(right, 239);
        EXPECT_GE(top, 0);
        EXPECT_LE(bottom, 159);
        for (const status_screens_rom::FrameWordPlace& w : status_screens_rom::ChapterStatusFrameWords())
          EXPECT_FALSE(left < w.x + w.width && w.x <= right && top < w.top + 7 && w.top <= bottom)
              << "on the frame's \"" << w.word << "\"";
        EXPECT_EQ(textInkIn(left, top, right, bottom), 0) << "on the text layer's ink";
        for (const auto& b : sprites)
          EXPECT_FALSE(left <= b[2] && b[0] <= right && top <= b[3] && b[1] <= bottom)
              << "on the sprite at (" << b[0] << "," << b[1] << ")";
        if (step == kGoalStep) {
          EXPECT_EQ(LineAt(68), goal) << "the goal's line beside its own hand";
        }
      }
      const HelpBoxProc* box = FindHelpBox();
      ASSERT_NE(box, nullptr);
      // Its frame reaches 8 pixels past the place it opens to on every side.
      SCOPED_TRACE(testing::Message() << "the help box at (" << box->targetX << "," << box->targetY << "), "
                                      << box->targetWidth << " x " << box->targetHeight);
      EXPECT_GE(box->targetX - 8, 0);
      EXPECT_GE(box->targetY - 8, 0);
      EXPECT_LE(box->targetX + box->targetWidth + 8, 240);
      EXPECT_LE(box->targetY + box->targetHeight + 8, 160);
    }
    EXPECT_EQ(visited.size(), std::size(kWalk)) << "every entry once";
    driver.Play(KeyScript().Tap(kKeyB, 12));
    Close();
  }
}

// R's help hand on the goal's entry stands at the entry's own place, x 36,
// wherever its box (x - 14 to x + 5 as it wobbles, over rows y + 2 to
// y + 17) is clear of the goal's lines; a line that starts left of x 42
// takes it left of that line. A line that starts before x 20 leaves it no
// room on the screen there: it stands at the screen's left edge (x 14)
// just below the last line. Both lines of a two-line goal count, the second wider than the first as
// well: in every frame of the wobble the hand's box lies on the screen and
// meets no line's words nor the portrait, and the first line reads whole
// (the help box, opening below the hand, may cover the second line's foot).
TEST_F(ChapterStatusPictureTest, TheGoalsHelpHandKeepsItsPlaceUnlessALineStartsUnderIt) {
  constexpr int kGoalLeft = 10;  // column 1, BG0 2 pixels right
  constexpr int kEntryX = 36;
  constexpr int kHandReach = 6;
  constexpr int kPortraitX = 120;  // the small portrait's 32 x 32
  constexpr int kPortraitY = 78;
  std::string widest = "Defeat";
  while (ReadableTextWidth(widest + "e") <= 94) widest += "e";
  struct Case {
    const char* name;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"a short goal", {"Win"}},
      {"a goal of 32 pixels", {"Hold fast"}},
      {"a goal under the entry's place", {"Rout foes"}},
      {"the widest goal", {widest}},
      {"two lines, the second wider", {"Seize", "the eastern gate"}},
      {"two short lines", {"Go", "on"}},
      {"two lines, the second the widest", {"Seize", widest}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string goal = c.lines[0];
    for (size_t n = 1; n < c.lines.size(); ++n) goal += std::string("\x01") + c.lines[n];
    const std::vector<int> rows = c.lines.size() == 1 ? std::vector<int>{68} : std::vector<int>{60, 76};
    int leftmost = 240;
    for (const std::string& line : c.lines)
      leftmost = std::min(leftmost, kGoalLeft + (96 - ReadableTextWidth(line)) / 2);
    OpenOnTheFrame(goal);
    for (size_t n = 0; n < rows.size(); ++n) ASSERT_EQ(LineAt(rows[n]), c.lines[n]) << Shown();
    driver.Play(KeyScript().Tap(kKeyR, 12));
    ASSERT_NE(FindHelpBox(), nullptr);
    driver.Play(KeyScript().Tap(kKeyUp, 12));  // the turn's entry up to the goal's
    const HelpItem* entry = LastHelpItemShown();
    ASSERT_NE(entry, nullptr);
    const bool roomLeft = std::min(kEntryX, leftmost - kHandReach) >= 14;
    EXPECT_EQ(entry->y, roomLeft ? 68 : rows.back() + 16);
    EXPECT_EQ(entry->x, roomLeft ? std::min(kEntryX, leftmost - kHandReach) : 14)
        << "the lines run from " << leftmost;
    for (int frame = 0; frame < 32; ++frame) {
      driver.Frame();
      const int x = GetPointingHandX(), y = GetPointingHandY();
      // The box over the whole wobble, right edge excluded.
      const int left = x - 14;
      const int right = x + 6;
      SCOPED_TRACE(testing::Message() << "frame " << frame << ": the hand's box from x " << left << " to "
                                      << right << ", y " << y + 2);
      EXPECT_GE(left, 0);
      EXPECT_LE(right, 240);
      for (size_t n = 0; n < rows.size(); ++n) {
        const int start = kGoalLeft + (96 - ReadableTextWidth(c.lines[n])) / 2;
        const int end = start + ReadableTextWidth(c.lines[n]);
        const bool across = left < end && start < right;
        const bool down = y + 2 < rows[n] + 16 && rows[n] < y + 18;
        EXPECT_FALSE(across && down) << "on the line at y " << rows[n];
      }
      const bool onPortrait =
          left < kPortraitX + 32 && kPortraitX < right && y + 2 < kPortraitY + 32 && kPortraitY < y + 18;
      EXPECT_FALSE(onPortrait) << "on the small portrait";
      EXPECT_EQ(LineAt(rows[0]), c.lines[0]);
    }
    driver.Play(KeyScript().Tap(kKeyB, 12));
    Close();
  }
}

// The selection marker frames the half of the top panel its unit belongs
// to, behind the text layer: the gold and the goal inside its frame read
// whole over a marker inked in every pixel, for the leader and for the
// boss, and the marker shows around them; the turn under the goal reads
// whole too.
TEST_F(ChapterStatusPictureTest, TheMarkerFramesItsHalfBehindTheWords) {
  constexpr uint16_t kMarkerColour = 6 | 20 << 5 | 10 << 10;
  OpenOnTheFrame("Rout foes", 345, std::vector<uint8_t>(3 * 0x400 + 8 * 32, 0x33), kMarkerColour);
  for (const int selection : {kChapterStatusLeader, kChapterStatusBoss}) {
    SCOPED_TRACE(selection);
    if (selection == kChapterStatusBoss) driver.Play(KeyScript().Tap(kKeyRight, 4));
    const std::vector<uint32_t> pixels = RenderShownPicture();
    int marker = 0;
    for (int y = 44; y < 76; ++y)
      for (int x = 56 * selection; x < 56 * selection + 64; ++x)
        marker += pixels[static_cast<size_t>(240 * y + x)] == BgrToAbgr(kMarkerColour);
    EXPECT_GT(marker, 64 * 32 / 2) << "the marker shows";
    EXPECT_EQ(LineAt(108).rfind("12 ", 0), 0u) << LineAt(108);
    EXPECT_NE(LineAt(44).find("345"), std::string::npos) << LineAt(44);
    EXPECT_EQ(LineAt(68), "Rout foes");
  }
  Close();
}

// Gold of one to six digits (999,999) and its icon stand right of the
// frame's "Gold", clear of its letters and of every sprite on their line
// (the unit's name and the tallest map figures beside them), and read
// whole.
TEST_F(ChapterStatusPictureTest, GoldOfUpToSixDigitsStandsApartFromItsWord) {
  static constexpr int kSizes[3][4][2] = {{{8, 8}, {16, 16}, {32, 32}, {64, 64}},
                                          {{16, 8}, {32, 8}, {32, 16}, {64, 32}},
                                          {{8, 16}, {8, 32}, {16, 32}, {32, 64}}};
  for (const int amount : {9, 9999, 10000, 999999}) {
    SCOPED_TRACE(amount);
    OpenOnTheFrame("Rout foes", static_cast<uint32_t>(amount));
    EXPECT_NE(LineAt(44).find(std::to_string(amount)), std::string::npos) << LineAt(44);
    // The sprites' boxes, the marker's aside (it stands behind the text).
    struct Box {
      int x, y, width, height;
    };
    std::vector<Box> boxes;
    for (const QueuedSprite& s : QueuedInLayer(4)) {
      if ((s.tileBase & 0x3FF) == 0x198) continue;
      for (int piece = 0; piece < s.list[0]; ++piece) {
        const uint16_t* a = s.list + 1 + 3 * piece;
        const int shape = a[0] >> 14;
        if (shape > 2) continue;
        boxes.push_back({s.x + static_cast<int8_t>(a[1] & 0xFF), s.y + static_cast<int8_t>(a[0] & 0xFF),
                         kSizes[shape][a[1] >> 14][0], kSizes[shape][a[1] >> 14][1]});
      }
    }
    // The gold's cells, alone on their two tile rows; BG0 stands 2 pixels
    // right and 4 down.
    int cells = 0;
    for (int row = 5; row <= 6; ++row)
      for (int column = 0; column < 30; ++column) {
        if (BgMapBuffer(0)[row * 32 + column] == 0) continue;
        ++cells;
        const int x = 8 * column + 2, y = 8 * row + 4;
        // The panels' outlines, in the words' colour, may run along a cell's
        // edge (the card's plate starts under the line): the cell's inside.
        EXPECT_EQ(FrameInkIn(x + 1, y + 1, x + 6, y + 6), 0) << "the frame's word in column " << column;
        for (const Box& b : boxes)
          EXPECT_FALSE(b.x < x + 8 && x < b.x + b.width && b.y < y + 8 && y < b.y + b.height)
              << "a sprite at (" << b.x << "," << b.y << ") over column " << column;
      }
    EXPECT_EQ(cells, 2 * (static_cast<int>(std::to_string(amount).size()) + 1)) << "the digits and the icon";
    Close();
  }
}

// Turns of one to three digits (the count stops at 999) stand right of the
// frame's "Turn", clear of its letters, and read whole on their line under
// the goal, before the level's label, with the gold at its six digits on
// the top line.
TEST_F(ChapterStatusPictureTest, TurnsOfUpToThreeDigitsStandApartFromTheirWord) {
  for (const int turn : {1, 12, 99, 100, kMostTurns}) {
    SCOPED_TRACE(turn);
    turn_ = turn;
    OpenOnTheFrame("Rout foes", 999999);
    const std::string line = LineAt(108);
    EXPECT_EQ(line.rfind(std::to_string(turn) + " ", 0), 0u) << line;
    EXPECT_NE(LineAt(44).find("999999"), std::string::npos) << LineAt(44);
    // The turn's cells: left of the level's label (column 13), on its two
    // tile rows; BG0 stands 2 pixels right and 4 down.
    int cells = 0;
    for (int row = 13; row <= 14; ++row)
      for (int column = 0; column < 13; ++column) {
        if (BgMapBuffer(0)[row * 32 + column] == 0) continue;
        ++cells;
        const int x = 8 * column + 2, y = 8 * row + 4;
        EXPECT_EQ(FrameInkIn(x, y + 1, x + 7, y + 6), 0) << "the frame's word in column " << column;
      }
    EXPECT_EQ(cells, 2 * static_cast<int>(std::to_string(turn).size())) << "the digits";
    Close();
  }
}

// The turn and the gold at their most digits (999 turns, 999,999 gold)
// and at one, and the unit's name as wide as its 48 pixels or short:
// each figure on the gold's line and on the turn's stands a space or more
// apart from the frame's words ("Turn", "Gold") and from the panels'
// outlines, so that a player reads a label, its figure and the panel's
// edge apart.
TEST_F(ChapterStatusPictureTest, TurnGoldAndNameStandASpaceFromWordsAndEdges) {
  struct Case {
    int turn;
    uint32_t gold;
    int nameWidth;  // 0: a short name
  };
  const Case cases[] = {{kMostTurns, 999999, 48}, {1, 0, 0}, {100, 10000, 48}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.turn) + " turns, " + std::to_string(c.gold) + " gold");
    turn_ = c.turn;
    name_ = c.nameWidth != 0 ? ReadableWidened("Ash", c.nameWidth) : std::string();
    OpenOnTheFrame("Rout foes", c.gold);
    const std::string line = LineAt(44);
    EXPECT_EQ(LineAt(108).rfind(std::to_string(c.turn) + " ", 0), 0u) << LineAt(108);
    EXPECT_EQ(line.rfind(std::to_string(c.gold) + "G ", 0), 0u) << line;
    if (c.nameWidth != 0) {
      EXPECT_NE(line.find(name_), std::string::npos) << line;
    }
    EXPECT_EQ(FiguresTooClose(44), "");
    // The turn's part of its line, to the level's panel's edge (x 102).
    EXPECT_EQ(FiguresTooClose(108, 102), "") << "the turn's line";
    Close();
  }
}

// Play times of one to three digits of hours (the clock stops at
// 999:59:59) stand right of the frame's "Time", clear of its letters and
// a space apart from them, and within their panel (to x 109); the hours
// read whole.
TEST_F(ChapterStatusPictureTest, PlayTimesOfUpToThreeDigitHoursStandApartFromTheirWord) {
  for (const uint32_t hours : {0u, 12u, 999u}) {
    SCOPED_TRACE(hours);
    playFrames_ = (hours * 3600 + 59 * 60) * kFramesPerSecond;
    OpenOnTheFrame("Rout foes");
    std::string line;
    for (const PictureTextLine& shown : ReadShownText())
      if (shown.y >= 132 && shown.y <= 144) line = shown.text;
    EXPECT_EQ(line.rfind(std::to_string(hours), 0), 0u) << line;
    // The clock's cells on its two tile rows; BG0 stands 2 pixels right and
    // 4 down.
    int rightmost = 0;
    for (int row = 17; row <= 18; ++row)
      for (int column = 0; column < 30; ++column) {
        if (BgMapBuffer(0)[row * 32 + column] == 0) continue;
        const int x = 8 * column + 2, y = 8 * row + 4;
        rightmost = std::max(rightmost, x + 7);
        EXPECT_EQ(FrameInkIn(x, y + 1, x + 7, y + 6), 0) << "the frame's word in column " << column;
      }
    EXPECT_LE(rightmost, 109) << "past the panel";
    EXPECT_EQ(FiguresTooClose(140), "") << "the hours a space after \"Time\"";
    Close();
  }
}

// The window skin's tiles wait in the shared work buffer for the vertical
// blank; the frame picture, unpacked through the same buffer, must not take
// their place in video RAM.
// The window skin's tiles wait in the shared work buffer for the vertical
// blank, which the frame picture and the shown units' map figures pass
// through too: figures the map has not loaded yet (the preparations open
// the screen on a fresh sheet) must not take the skin's place.
TEST_F(ChapterStatusPictureTest, WindowSkinTilesSurviveTheFramePictureAndTheFigures) {
  struct Case {
    const char* name;
    int figure;  // the units' map sprite, -1 none
    bool boss;
  };
  const Case cases[] = {
      {"no figures", -1, false},
      {"the leader's figure, not yet loaded", 3, false},
      {"the leader's and the boss's, not yet loaded", 5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    if (c.figure >= 0) {
      ClassSheet shown = Class(kChapterStatusTestClass);
      shown.mapSprite = static_cast<uint8_t>(c.figure);
      rom_.PutClass(kChapterStatusTestClass, shown);
      map_sprite_rom::PutFullTable(rom_.Builder(), kChapterStatusTestSpriteTable);
      // The figures' colours, each side's bank.
      for (uint32_t n = 0; n < 4 * 16; ++n)
        rom_.Builder().Put16(kMapSpritePalettesRom + 2 * n, static_cast<uint16_t>(0x0C00 + n));
      rom_.Install();
    }
    BuildMapSpriteTable(c.figure >= 0 ? ConsoleAddress<const uint8_t>(kChapterStatusTestSpriteTable)
                                      : nullptr);
    Chapter()->textField140 = kChapterStatusTestOneLineGoal;
    Put(1, 1);
    if (c.boss) Put(129, kChapterStatusTestBossCharacter);
    ResetMapSpriteCache();  // a fresh sheet: no figure loaded yet
    OpenFromPrep();
    std::vector<uint8_t> shown(ConsoleAddress<const uint8_t>(kVramBase),
                               ConsoleAddress<const uint8_t>(kVramBase) + 0x1000);
    LoadWindowSkinByIndex(2);
    RunVramTransferQueue();
    const uint8_t* skin = ConsoleAddress<const uint8_t>(kVramBase);
    EXPECT_EQ(shown, std::vector<uint8_t>(skin, skin + 0x1000));
    // Tile 0 fills every blank cell of the text layers.
    EXPECT_EQ(std::vector<uint8_t>(skin, skin + 32), std::vector<uint8_t>(32, 0));
    Close();
    BuildMapSpriteTable(nullptr);
  }
}

// The title card's process loads the map's sprite sheet: the help hint's
// icon and the other map pieces show from it whatever screen came before.
TEST_F(ChapterStatusPictureTest, TheCardLoadsTheMapSpriteSheet) {
  Put(1, 1);
  uint8_t* objects = ConsoleAddress<uint8_t>(kObjVramBase);
  std::fill(objects, objects + 32, uint8_t{0xEE});
  OpenFromPrep();
  EXPECT_EQ(std::vector<uint8_t>(objects, objects + 32), std::vector<uint8_t>(32, 0x5A));
  Close();
}

constexpr int kChapterStatusTestPortraitTile = 512;

class ChapterStatusFaceTest : public ChapterStatusTest {
 protected:
  void SetUp() override {
    faces_ = true;
    ChapterStatusTest::SetUp();
  }
};

// The title card shows in the sprite palette its colours went to, and the
// shown unit's small portrait in its own beside it; the boss side without
// a boss shows no portrait.
TEST_F(ChapterStatusFaceTest, TitleCardAndPortraitEachShowInTheirOwnColours) {
  Put(1, 1);
  OpenFromPrep();
  driver.Play(KeyScript().Idle(2));
  for (int n = 1; n < 16; ++n) {
    EXPECT_EQ(gPaletteBuffer[(16 + 3) * 16 + n], 0x4000 + n) << "card colour " << n;
    EXPECT_EQ(gPaletteBuffer[(16 + 4) * 16 + n], kChapterStatusTestFace + n) << "portrait colour " << n;
  }
  // The card's five pieces show the title image's first 160 pixels, 32 a
  // piece, over three lines: its 2 x 32 tiles lie two sprite tile rows deep.
  struct CardPiece {
    int x, y, tile;
  };
  constexpr CardPiece kPieces[] = {{160, 60, 0}, {192, 60, 4}, {180, 75, 8}, {156, 91, 12}, {188, 91, 16}};
  auto portraits = [&] {
    int count = 0;
    for (const QueuedSprite& s : QueuedInLayer(4)) {
      for (const CardPiece& piece : kPieces) {
        if (s.x != piece.x || s.y != piece.y) continue;
        EXPECT_EQ(s.tileBase >> 12, 3) << "a card piece at " << s.x << ", " << s.y;
        EXPECT_EQ(s.tileBase & 0x3FF, 2944 - 2048 + piece.tile) << "a card piece at " << s.x << ", " << s.y;
      }
      if ((s.tileBase & 0x3FF) == kChapterStatusTestPortraitTile) {
        EXPECT_EQ(s.tileBase >> 12, 4);
        EXPECT_EQ(s.x, 120);
        EXPECT_EQ(s.y, 78);
        ++count;
      }
    }
    return count;
  };
  EXPECT_EQ(portraits(), 1);
  driver.Play(KeyScript().Tap(kKeyRight, 2));
  EXPECT_EQ(portraits(), 0) << "no boss, no portrait";
  Close();
}

}  // namespace

namespace {

// The help box's graphics and text lie clear of the small portrait's tiles:
// the portrait stays whole while the box is open and after it closes.
TEST_F(ChapterStatusFaceTest, ThePortraitStaysWholeWhileTheHelpBoxIsOpen) {
  Put(1, 1);
  OpenFromPrep();
  driver.Play(KeyScript().Idle(2));
  // The 32 x 32 portrait: two rows of four tiles, two more 32 tiles below.
  const auto portraitTiles = [] {
    const uint8_t* tiles = ConsoleAddress<const uint8_t>(0x06010000 + kChapterStatusTestPortraitTile * 32);
    std::vector<uint8_t> shown(tiles, tiles + 0x100);
    shown.insert(shown.end(), tiles + 0x400, tiles + 0x500);
    return shown;
  };
  const auto portraitShown = [] {
    for (const QueuedSprite& s : QueuedInLayer(4))
      if ((s.tileBase & 0x3FF) == kChapterStatusTestPortraitTile && s.x == 120 && s.y == 78) return true;
    return false;
  };
  const std::vector<uint8_t> portrait = portraitTiles();
  ASSERT_NE(portrait, std::vector<uint8_t>(portrait.size(), 0));
  for (const int frames : {4, 40}) {
    SCOPED_TRACE(std::to_string(frames) + " frames into the help");
    driver.Play(KeyScript().Tap(kKeyR, frames));
    EXPECT_NE(FindHelpBox(), nullptr);
    EXPECT_EQ(portraitTiles(), portrait) << "the help's graphics in the portrait's place";
    EXPECT_TRUE(portraitShown());
    driver.Play(KeyScript().Tap(kKeyB, 12));
    ASSERT_NE(Screen(), nullptr) << "B closed the help box only";
    EXPECT_EQ(portraitTiles(), portrait);
  }
  Close();
}

}  // namespace
