// The lord status window: HP and maximum HP up to 99 as numbers and from 100
// as dashes, the unit count without the dead and the gone, R opening the
// help over the name and the class, B returning with sound 107 unless sound
// effects are off.
#include "flow/world_map_lord_status.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <vector>

#include "engine/core/key_state.h"
#include "engine/core/main_loop.h"
#include "engine/core/play_clock.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/display/shadows.h"
#include "engine/text/font.h"
#include "engine/text/glyph_cache.h"
#include "engine/ui/help_box.h"
#include "flow/world_map.h"
#include "port/core/io_registers.h"
#include "rules/unit_table.h"
#include "tests/harness/rules_rom.h"
#include "tests/harness/ui/interface_test_support.h"

namespace {

constexpr int kLordCharacter = 1;
constexpr int kLordDescription = 900;
constexpr int kLordClassDescription = 901;

void LordStatusParentStep(Proc*) {}
constexpr ProcCommand kLordStatusParentScript[] = {ProcCmdSetRoutine(LordStatusParentStep), ProcCmdEnd()};

class LordStatusTest : public InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    CharacterSheet lord{};
    lord.number = kLordCharacter;
    lord.descriptionTextId = kLordDescription;
    rom.PutCharacter(kLordCharacter, lord);
    CharacterSheet other{};
    other.number = 2;
    rom.PutCharacter(2, other);
    ClassSheet lordClass{};
    lordClass.number = 1;
    lordClass.descriptionTextId = kLordClassDescription;
    rom.PutClass(1, lordClass);
    rom.PutItem(255, ItemSheet{});  // every item sheet blank, none past the image
    PutTestFont(rom.Builder());
    PutHelpBoxGraphics(rom.Builder());
    ExtendRomPastTables(rom.Builder());
    probe.emplace(rom.Builder());
    rom.Install();
    probe->Boot();
    InitKeyState(gKeyState);
    InitDefaultFont();
    WipeAllUnitRecords();
    std::memset(&GetWorldMapState(), 0, sizeof(WorldMapState));
    GetWorldMapState().units[0] = {0, 3, kLordCharacter};
    GameOptions() = 0;
    lordUnit = AddUnit(1, kLordCharacter, 0);
    parent = ProcSpawn(kLordStatusParentScript, 3);
  }

  static MapUnit* AddUnit(int slot, int character, uint32_t state) {
    MapUnit* unit = UnitBySlot(slot);
    unit->character = CharacterSheetOf(character);
    unit->unitClass = ClassSheetOf(1);
    unit->state = state;
    return unit;
  }
  void Frame(uint16_t held = 0) {
    FeedKeyState(gKeyState, held);
    RunFrame();
  }
  Proc* Open() {
    StartWorldMapLordStatus(parent);
    Proc* window = ProcFindByScript(kLordStatusScript);
    for (int frame = 0; frame < 3; ++frame) Frame();
    return window;
  }
  static uint16_t* Bg0(int row, int column) { return BgMapBuffer(0) + row * 32 + column; }

  RulesRom rom;
  std::optional<InterfaceSoundProbe> probe;
  MapUnit* lordUnit = nullptr;
  Proc* parent = nullptr;
};

// The window map and its frame pieces stand in the ROM as plain tile
// blocks, copied with their bases where the screen puts them.
TEST_F(LordStatusTest, TheWindowAndItsFramePiecesAreCopiedAsTheyStand) {
  rom.Builder().PutBytes(0x0911C1C8, std::vector<uint8_t>{1, 0, 0x03, 0, 0x04, 0});
  rom.Builder().PutBytes(0x0911C2CC, std::vector<uint8_t>{0, 0, 0x05, 0});
  rom.Builder().PutBytes(0x0911C388, std::vector<uint8_t>{0, 0, 0x06, 0});
  rom.Install();
  Open();
  EXPECT_EQ(BgMapBuffer(1)[0], 0x1000 + 0x03);
  EXPECT_EQ(BgMapBuffer(1)[1], 0x1000 + 0x04);
  EXPECT_EQ(BgMapBuffer(1)[14 * 32 + 2], 0x6180 + 0x05);
  EXPECT_EQ(BgMapBuffer(2)[16 * 32 + 25], 0x6180 + 0x06);
}

// The play clock at its most, 999:59:59: the hours' three digits take the
// clock's own first cells (columns 3-5), the seconds end at column 11, and
// the row keeps clear of them up to the level's label at column 17.
TEST_F(LordStatusTest, TheClocksMostHoursStayInItsOwnCells) {
  WritePlayFrameCounter(kPlayClockLimit - 1);
  Open();
  for (int column = 0; column < 17; ++column) {
    if (column == 6 || column == 9) continue;  // the colons blink
    const bool clock = column >= 3 && column <= 11;
    EXPECT_EQ(*Bg0(15, column) != 0, clock) << column;
    EXPECT_EQ(*Bg0(16, column) != 0, clock) << column;
  }
  EXPECT_NE(*Bg0(15, 17), 0) << "the level's label";
}

TEST_F(LordStatusTest, HpFromOneHundredShowsDashes) {
  struct Case {
    int value;
    bool dashes;
  };
  const Case cases[] = {{99, false}, {100, true}, {255, true}, {7, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    lordUnit->maxHp = static_cast<int8_t>(c.value);
    lordUnit->hp = static_cast<int8_t>(c.value);
    Proc* window = Open();
    ASSERT_NE(window, nullptr);
    // The same glyphs drawn on a scratch map share the glyph cache's tiles:
    // the labels, then the values over them.
    uint16_t expected[32 * 32] = {};
    PrintSpecialGlyphPair(expected + 17 * 32 + 17, kTextColorLabel, 34, 35);
    PutIcon(expected + 17 * 32 + 21, kTextColorLabel, 22);
    for (const int last : {19, 23}) {
      if (c.dashes) {
        PrintSpecialGlyphPair(expected + 17 * 32 + last - 1, kTextColorValue, 20, 20);
      } else {
        PrintNumber(expected + 17 * 32 + last, kTextColorValue, c.value);
      }
    }
    for (int column = 17; column <= 23; ++column) {
      for (const int row : {17, 18}) {
        EXPECT_EQ(*Bg0(row, column), expected[row * 32 + column]) << row << "," << column;
      }
    }
    ProcTerminate(window);
  }
}

TEST_F(LordStatusTest, TheUnitCountLeavesOutTheDeadAndTheGone) {
  AddUnit(2, 2, 0);
  AddUnit(3, 2, kUnitDead);
  AddUnit(4, 2, kUnitGone);
  AddUnit(5, 2, kUnitDead | kUnitGone);
  AddUnit(6, 2, 0x1);  // hidden still counts
  ASSERT_NE(UnitBySlot(62), nullptr);
  AddUnit(62, 2, 0);
  ASSERT_NE(UnitBySlot(0x81), nullptr);
  AddUnit(0x81, 2, 0);  // an enemy
  EXPECT_EQ(CountLordStatusUnits(), 4);
  Proc* window = Open();
  ASSERT_NE(window, nullptr);
  uint16_t expected[32 * 32] = {};
  PrintNumber(expected + 9 * 32 + 12, kTextColorValue, 4);
  EXPECT_EQ(*Bg0(9, 12), expected[9 * 32 + 12]);
}

TEST_F(LordStatusTest, ROpensTheHelpOverTheNameAndTheClass) {
  Proc* window = Open();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(parent->holdCount, 1);
  Frame(kKeyR);

  Frame();
  EXPECT_EQ(window->holdCount, 1) << "the browser holds the window";
  HelpBoxProc* box = FindHelpBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->textId, kLordDescription);
  EXPECT_EQ(box->helpItem->x, 19 * 8);
  EXPECT_EQ(box->helpItem->y, 10 * 8);
  ASSERT_NE(box->helpItem->down, nullptr);
  EXPECT_EQ(box->helpItem->down->x, 17 * 8);
  EXPECT_EQ(box->helpItem->down->y, 13 * 8);
  Frame(kKeyDown);
  Frame();
  ASSERT_NE(FindHelpBox(), nullptr);
  EXPECT_EQ(FindHelpBox()->textId, kLordClassDescription);
}

TEST_F(LordStatusTest, AZeroDescriptionShowsTheDefaultText) {
  CharacterSheet lord{};
  lord.number = kLordCharacter;
  rom.PutCharacter(kLordCharacter, lord);
  rom.Install();
  Open();
  Frame(kKeyR);
  Frame();
  ASSERT_NE(FindHelpBox(), nullptr);
  EXPECT_EQ(FindHelpBox()->textId, 1696);
}

TEST_F(LordStatusTest, BReturnsWithTheCancelSoundUnlessSoundEffectsAreOff) {
  for (const bool off : {false, true}) {
    SCOPED_TRACE(off);
    GameOptions() = off ? kOptionSoundEffectsOff : 0;
    Proc* window = Open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(LogicPauseDepth(), 1) << "the game logic paused";
    probe->Take();
    Frame(kKeyB);
    EXPECT_EQ(probe->Take(), off ? std::vector<int>{} : std::vector<int>{107});
    Frame();
    EXPECT_EQ(ProcFindByScript(kLordStatusScript), nullptr) << "ended";
    EXPECT_EQ(parent->holdCount, 0);
    EXPECT_EQ(LogicPauseDepth(), 0);
  }
}

}  // namespace
