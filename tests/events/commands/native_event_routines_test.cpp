// The story routines that scripts call by address: the army's split and
// reunion, the route menu, the route lord's boost and the enemy wave.
#include "events/commands/native_event_routines.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "engine/core/play_state.h"
#include "engine/display/shadows.h"
#include "engine/text/font.h"
#include "port/core/io_registers.h"
#include "rules/items.h"
#include "rules/unit_states.h"
#include "rules/unit_table.h"
#include "tests/events/event_fixture.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/message_encoder.h"

namespace {

// Exercises routines that change unit records and event state, comparing the exact values they
// leave in console memory. The fixture first writes the character, class and item sheets into the
// ROM and installs it; unit records are then filled with pointers to those sheets. The split,
// reunion and menu routines are reached by address through a script using command 0x0D, while the
// boost and wave routines are called directly with a null process. Cases that share a slot or
// record reset it first, because unit records and event slots outlive a single case.
constexpr uint32_t kHideNonLordPlayerUnits = 0x08086744;
constexpr uint32_t kRestorePlayerUnitsAfterSplit = 0x08086794;
constexpr uint32_t kOpenRouteChoiceMenu = 0x080867FC;
constexpr uint32_t kNativeEventRoutinesSoundOffOption = 1u << 9;
constexpr int kRouteItemA = 22;
constexpr int kRouteItemB = 3;
constexpr int kItemUses = 40;
// Differs from both route items, so a look at an item's low byte tells a filler from the item the
// boost gives.
constexpr int kFiller = 9;

class NativeRoutinesTest : public EventTest {
 protected:
  void SetUp() override {
    EventTest::SetUp();
    GameOptions() = kNativeEventRoutinesSoundOffOption;
    rom_.PutClass(1, Class(1));
    // Each character id that a case passes to Unit needs a sheet here, since the record stores a
    // pointer to it.
    for (int character : {1, 15, 16, 17, 20, 21, 22, 66})
      rom_.PutCharacter(character, Character(character, 1));
    for (int kind : {kRouteItemA, kRouteItemB, kFiller})
      rom_.PutItem(kind, Item(kind, kItemWeapon, 0, kItemUses, 0));
    rom_.Install();
  }

  // Wipes the record before filling it, so levels, items and weapon experience from an earlier
  // case cannot leak in. The caller sets whatever else it needs through the returned pointer,
  // which is the record in the unit table itself.
  MapUnit* Unit(int id, int character, uint32_t state = 0) {
    MapUnit* unit = UnitBySlot(id);
    WipeUnitRecord(unit);
    unit->character = CharacterSheetOf(character);
    unit->unitClass = ClassSheetOf(1);
    unit->state = state;
    unit->maxHp = 20;
    unit->hp = 20;
    return unit;
  }

  // Runs a script that calls the routine at `address`.
  void CallNative(uint32_t address) { Run(EventScript().OpWord(0x0D, 0, {0}, address).End()); }
};

TEST_F(NativeRoutinesTest, SplitHidesTheArmyAndRestoreBringsBackOnlyThoseHidden) {
  struct Case {
    const char* name;
    int slot;
    int character;
    uint32_t state;
    uint32_t afterSplit;
    uint32_t afterRestore;  // kWiped: the record is removed
  };
  // Stands for a removed record; no case expects this value as a real state.
  constexpr uint32_t kWiped = 0xFFFFFFFF;
  // Both calls work on bits 0x1 and 0x10000. An army unit at 0x40 becomes 0x10041 and then 0x40
  // again. One that already had 0x10000 also gets 0x4000000, which tells the restore to leave it
  // away. The lords go the other way: untouched by the split, they carry 0x10001 after the
  // restore. Slot 0x81 holds the same character as slot 5, so the slot and not the character keeps
  // it out.
  const Case cases[] = {
      {"lord", 1, 15, 0, 0, 0x10001},
      {"fallen lord comes back", 2, 16, kUnitDead, kUnitDead, 0x10001},
      {"third lord", 3, 17, 0x2, 0x2, 0x10003},
      {"guest leaves", 4, 66, 0, 0, kWiped},
      {"army unit", 5, 20, 0x40, 0x10041, 0x40},
      {"unit away before", 6, 21, 0x10000, 0x4010001, 0x4010001},
      {"hidden only", 7, 22, 0x1, 0x10001, 0},
      {"enemy slot untouched", 0x81, 20, 0, 0, 0},
  };
  // All units stand in the table together, so one call has to sort out every kind of unit at once.
  for (const Case& c : cases) Unit(c.slot, c.character, c.state);
  CallNative(kHideNonLordPlayerUnits);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(UnitBySlot(c.slot)->state, c.afterSplit);
  }
  // Works on the states the split left, with no reset in between, because those bits are the only
  // record of who was hidden.
  CallNative(kRestorePlayerUnitsAfterSplit);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MapUnit* unit = UnitBySlot(c.slot);
    if (c.afterRestore == kWiped) {
      EXPECT_EQ(unit->character, nullptr);
    } else {
      // Stops the test if a unit was removed that should have stayed, before its state is
      // compared.
      ASSERT_NE(unit->character, nullptr);
      EXPECT_EQ(unit->state, c.afterRestore);
    }
  }
}

TEST_F(NativeRoutinesTest, BoostRaisesLevelsRanksAndGivesTheRouteItem) {
  struct Case {
    const char* name;
    int route;
    int character;
    int level;
    int items;  // filled slots
    int level2;
    int exp;
    uint16_t given;  // item in the first slot that was free; 0: none
  };
  // The new level is the old one plus 6, held between 10 and 15: 3 gives 9 and is raised to 10, 5
  // gives 11, 12 gives 18 and is cut to 15. Experience falls to 0 when the level rises and keeps
  // its 42 at level 15. Route 2 boosts character 15 and route 3 character 1. An item word has the
  // kind in its low byte and the uses above it, so item 22 with 40 uses is 0x2816.
  const Case cases[] = {
      {"level 3 to 10", 2, 15, 3, 0, 10, 0, kRouteItemA | kItemUses << 8},
      {"level 4 to 10", 2, 15, 4, 4, 10, 0, kRouteItemA | kItemUses << 8},
      {"level 5 to 11", 3, 1, 5, 1, 11, 0, kRouteItemB | kItemUses << 8},
      {"level 12 to 15, not 18", 3, 1, 12, 2, 15, 0, kRouteItemB | kItemUses << 8},
      {"level 14 to 15", 2, 15, 14, 3, 15, 0, kRouteItemA | kItemUses << 8},
      {"level 15 unchanged", 2, 15, 15, 0, 15, 42, kRouteItemA | kItemUses << 8},
      {"full inventory", 3, 1, 15, 5, 15, 42, 0},
  };
  // Covers both sides of the threshold: 0 stays 0, so no new weapon type is opened, 1 to 70 rise
  // to 71, and 71 or more is left alone.
  const std::array<uint8_t, kWeaponTypeCount> ranks = {0, 1, 30, 70, 71, 200, 0, 0};
  const std::array<uint8_t, kWeaponTypeCount> boosted = {0, 71, 71, 71, 71, 200, 0, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WipeAllUnitRecords();
    gPlayState.route = static_cast<uint8_t>(c.route);
    MapUnit* lord = Unit(1, c.character);
    lord->level = static_cast<int8_t>(c.level);
    lord->exp = 42;
    for (int i = 0; i < kWeaponTypeCount; ++i) lord->weaponExp[i] = ranks[static_cast<size_t>(i)];
    for (int i = 0; i < c.items; ++i) lord->items[i] = static_cast<uint16_t>(kFiller | kItemUses << 8);
    BoostRouteLord(nullptr);
    EXPECT_EQ(lord->level, c.level2);
    EXPECT_EQ(lord->exp, c.exp);
    EXPECT_EQ(std::vector<uint8_t>(lord->weaponExp, lord->weaponExp + kWeaponTypeCount),
              std::vector<uint8_t>(boosted.begin(), boosted.end()));
    // With a full inventory the index would lie one past the last slot, so that case checks only
    // that the fillers are still there.
    if (c.items < kUnitItemSlots) {
      EXPECT_EQ(lord->items[c.items], c.given);
    }
    for (int i = 0; i < c.items; ++i) EXPECT_EQ(lord->items[i] & 0xFF, kFiller);
  }
}

TEST_F(NativeRoutinesTest, BoostWithoutARouteOrLordChangesNothing) {
  struct Case {
    const char* name;
    int route;
    int character;
  };
  // Routes 0 and 1 have no lord to boost, and the last two cases field the other route's lord, so
  // the character has to match the route.
  const Case cases[] = {
      {"route 0", 0, 15},
      {"route 1", 1, 1},
      {"route 2 without character 15", 2, 1},
      {"route 3 without character 1", 3, 15},
  };
  // One capture spans all the cases, so the message has to appear at least once among them; the
  // test does not tell which case wrote it.
  StderrCapture log;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WipeAllUnitRecords();
    gPlayState.route = static_cast<uint8_t>(c.route);
    MapUnit* unit = Unit(1, c.character);
    // Level 3 and weapon experience 1 would become 10 and 71 under a boost, so an unwanted one
    // shows in both.
    unit->level = 3;
    unit->weaponExp[0] = 1;
    BoostRouteLord(nullptr);
    EXPECT_EQ(unit->level, 3);
    EXPECT_EQ(unit->weaponExp[0], 1);
    EXPECT_EQ(unit->items[0], 0);
  }
  EXPECT_NE(log.Take().find("no lord for route"), std::string::npos);
}

TEST_F(NativeRoutinesTest, EnemyWaveWritesFourDefinitionsWithOnePointPaths) {
  uint8_t* area = ConsoleAddress<uint8_t>(kEnemyWavePaths);
  // Runs from the first path to the byte after the fourth 20-byte definition, where the end mark
  // goes. Filling it with 0xFF exposes each byte or bit the routine should have cleared.
  const size_t bytes = kEnemyWaveDefinitions + 4 * 20 + 1 - kEnemyWavePaths;
  for (size_t i = 0; i < bytes; ++i) area[i] = 0xFF;
  uint8_t* definitions = ConsoleAddress<uint8_t>(kEnemyWaveDefinitions);
  // The flag word sits in bytes 3 to 6, low byte first, so bit 22 is in byte 5. Bit 22 keeps
  // whatever memory held: set in the other definitions by the 0xFF fill, clear in this one.
  definitions[20 * 1 + 5] = 0x00;  // second definition: bit 22 clear
  *ConsoleAddress<uint8_t>(kEnemyWaveGroupIndex) = 0;

  PrepareEventEnemyWave(nullptr);

  const uint8_t classes[] = {88, 91, 95, 97};
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    const uint32_t path = kEnemyWavePaths + 8u * static_cast<uint32_t>(k);
    // For k = 0 the word is 0x60800C, stored as 0C 80 60 00; for k = 1 it is 0x20C00C, without bit
    // 22.
    const uint32_t word =
        2u << 1 | 1u << 3 | static_cast<uint32_t>(2 + k) << 14 | 1u << 21 | (k == 1 ? 0 : 1u << 22);
    const std::vector<uint8_t> expected = {
        1,
        classes[k],
        0,
        static_cast<uint8_t>(word),
        static_cast<uint8_t>(word >> 8),
        static_cast<uint8_t>(word >> 16),
        static_cast<uint8_t>(word >> 24),
        1,
        static_cast<uint8_t>(path),
        static_cast<uint8_t>(path >> 8),
        static_cast<uint8_t>(path >> 16),
        static_cast<uint8_t>(path >> 24),
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
    };
    const uint8_t* definition = definitions + 20 * k;
    EXPECT_EQ(std::vector<uint8_t>(definition, definition + 20), expected);
    const uint8_t* point = ConsoleAddress<uint8_t>(path);
    // The value 2 + k goes in from bit 6 and 14 below it: k = 0 gives 0x008E and k = 3 gives
    // 0x014E, so both bytes matter.
    const int tile = 14 | (2 + k) << 6;
    EXPECT_EQ(std::vector<uint8_t>(point, point + 8),
              (std::vector<uint8_t>{static_cast<uint8_t>(tile), static_cast<uint8_t>(tile >> 8), 0xFC, 0,
                                    0xFF, 0xFF, 0x1E, 0x00}));
  }
  EXPECT_EQ(definitions[80], 0) << "the list ends after four";
  EXPECT_EQ(*ConsoleAddress<uint8_t>(kEnemyWaveGroupIndex), 0) << "one group: back to the first";
}

class RouteMenuTest : public NativeRoutinesTest {
 protected:
  void SetUp() override {
    NativeRoutinesTest::SetUp();
    // The base set-up has already installed the ROM, so it is installed again once the messages
    // are in it, before the font is set up.
    PlaceMessageTable(Rom(), {{0xC15, "North"}, {0xC16, "South"}});
    rom_.Install();
    InitDefaultFont();
  }
};

TEST_F(RouteMenuTest, EachItemSetsTheRouteAndSlotC) {
  struct Case {
    const char* name;
    bool down;
    int route;
    uint32_t slot;
  };
  const Case cases[] = {{"first item", false, 2, 0x0C01}, {"second item", true, 3, 0x0C02}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gPlayState.route = 0;
    SetEventSlot(kEventSlotResult, 0);
    // The SetSlot after the menu call is a marker: slot 1 turns 7 only when the event gets past
    // the menu.
    StartEvent(Place(EventScript().OpWord(0x0D, 0, {0}, kOpenRouteChoiceMenu).SetSlot(1, 7).End()),
               kEventKindSystem);
    // The previous case left 7 here; it is cleared before the first frame runs the script.
    SetEventSlot(1, 0);
    Frames(3);
    ASSERT_NE(FindMenu(), nullptr);
    EXPECT_EQ(FindMenu()->definition, &kRouteChoiceMenu);
    // A map row has 32 entries, so this is row 9, column 7; the second name is two rows lower.
    EXPECT_NE(BgMapBuffer(0)[9 * 32 + 7], 0) << "the first name is drawn";
    EXPECT_NE(BgMapBuffer(0)[11 * 32 + 7], 0) << "the second name is drawn";
    EXPECT_EQ(Slot(1), 0u) << "the event waits for the menu";
    // The frame without keys separates the Down press from the A press that follows.
    if (c.down) {
      Frame(kKeyDown);
      Frame();
    }
    Frame(kKeyA);
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(Slot(1), 7u);
    EXPECT_EQ(gPlayState.route, c.route);
    EXPECT_EQ(Slot(kEventSlotResult), c.slot);
  }
}

TEST_F(RouteMenuTest, ChoosingReturnsTheClosingFlags) {
  // Both handlers get null arguments, so their result cannot depend on the menu or the item.
  EXPECT_EQ(ChooseRouteA(nullptr, nullptr), 0x17);
  EXPECT_EQ(ChooseRouteB(nullptr, nullptr), 0x17);
}

}  // namespace
