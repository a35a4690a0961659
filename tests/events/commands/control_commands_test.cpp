// The game-control, item, notice, cursor, menu and preparations commands,
// each through an assembled script.
#include "events/commands/control_commands.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/play_state.h"
#include "engine/ui/menu.h"
#include "events/event_effects.h"
#include "events/event_flags.h"
#include "flow/world_map.h"
#include "mapplay/anims/event_map_effects.h"
#include "mapplay/windows/item_gain_popup.h"
#include "rules/convoy.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_screen_state.h"
#include "tests/events/event_fixture.h"
#include "tests/harness/held_game_ctrl.h"

namespace {

// Script arguments are 16-bit halves, so an int has to be narrowed openly before it goes into an
// argument list. Here -1 becomes 0xFFFF, the argument GameControlVariants uses to have the chapter
// taken from slot 2.
uint16_t ControlCommandsU(int value) { return static_cast<uint16_t>(value); }

// How a command left the interpreter in the frame it ran.
enum Outcome { kContinued = 0, kAdvancedAndYielded = 2, kYielded = 3, kEnded = 5 };

// These are character numbers, not unit ids. SetUp gives all three a character sheet, but
// SkippingMatrix places only the hero on the map, so there a command that names the foe finds no
// unit.
constexpr int kControlCommandsHero = 1;
constexpr int kControlCommandsFriend = 2;
constexpr int kControlCommandsFoe = 70;
constexpr int kControlCommandsSword = 1;
// A given item carries its uses in the high byte: 1 | 30 << 8 is 0x1E01, the value
// GiftsOfItemsAndGold expects.
constexpr int kSwordUses = 30;

class ControlCommandsTest : public EventTest {
 protected:
  // The character, class and item records have to be in place before rom_.Install(). Play state
  // and map screen state are zeroed as a whole, so a field that a test does not set reads 0.
  void SetUp() override {
    EventTest::SetUp();
    for (int character : {kControlCommandsHero, kControlCommandsFriend, kControlCommandsFoe})
      rom_.PutCharacter(character, Character(character, 1));
    rom_.PutClass(1, Class(1));
    rom_.PutItem(kControlCommandsSword, Item(kControlCommandsSword, 1, 0, kSwordUses, 100));
    rom_.Install();
    std::memset(&gPlayState, 0, sizeof gPlayState);
    std::memset(&gMapScreenState, 0, sizeof gMapScreenState);
    // The overrides are global and would carry over from an earlier test.
    ResetMenuOverrides();
    controller = StartHeldGameCtrl();
  }

  // What the controller was told: -1 for a byte left alone.
  std::pair<int, int> Told() const {
    // The pair is in the order action, chapter, which is the order the expected pairs are written
    // in.
    const GameCtrlState* state = GameCtrlStateOf(controller);
    // The test is on the byte's value: a command that wrote exactly kUntouchedCtrlByte would also
    // read as -1.
    auto told = [](uint8_t byte) { return byte == kUntouchedCtrlByte ? -1 : byte; };
    return {told(state->nextAction), told(state->nextChapter)};
  }

  // Started by SetUp. Table tests pass it to ResetHeldGameCtrl before each case, or Told would
  // still give the answer of the case before.
  Proc* controller = nullptr;

  // Puts a unit with 20 of 20 HP on the map. The grid is indexed row first, [y][x], and holds the
  // unit id, so record and grid agree about the tile. Ids are slots such as 1 and 2 for the
  // player's side and 0x81 for the enemy.
  MapUnit* Unit(int id, int character, int x, int y) {
    MapUnit* unit = PlainUnit(id);
    unit->character = CharacterSheetOf(character);
    unit->x = static_cast<uint8_t>(x);
    unit->y = static_cast<uint8_t>(y);
    unit->maxHp = unit->hp = 20;
    gBattleMapGrids.UnitMap[y][x] = static_cast<uint8_t>(id);
    return unit;
  }

  // Runs `command` between two markers in slot 1 and reports what it
  // returned, from the frame in which it ran; the event is left running.
  int RunCommand(const EventScript& command, bool skipping = false) {
    // The outcome is read from two traces: slot 1 is 1 just before the command and 2 just after
    // it, and the script position shows whether a command that yielded had moved past itself.
    EventScript script;
    script.SetSlot(1, 1);
    // Taken between the first marker and the command, so `at + commandOffset` is the address of
    // the command itself.
    const size_t commandOffset = script.Bytes();
    for (const uint16_t half : command.Halves()) script.Raw(half);
    // The long sleep keeps the event alive after the command, so that callers can still look at
    // its flags and hold count.
    script.SetSlot(1, 2).Sleep(0, 100).End();
    // The loop below waits for slot 1 to leave 0. A 2 left by the case before would count as
    // kContinued without a frame having run.
    SetEventSlot(1, 0);
    const uint8_t* at = Place(script);
    StartEvent(at, kEventKindSystem);
    EXPECT_NE(Main(), nullptr);
    if (!Main()) return -1;
    // Set before the first frame, so the command already sees it when it runs.
    if (skipping) Main()->flags |= kEventFlagSkipping;
    // Stops after the frame that ran the first marker. A command that goes on reaches the second
    // marker in that same frame and slot 1 reads 2; one that yields leaves it at 1. Eight frames
    // bound the wait.
    for (int frame = 0; frame < 8 && Slot(1) == 0 && IsEventRunning(); ++frame) Frame();
    // Tested first, because after the second marker the script position lies beyond both addresses
    // compared below.
    if (Slot(1) == 2) return kContinued;
    if (!IsEventRunning()) return kEnded;
    // A position still on the command means it yielded without advancing; the malformed cases of
    // SkippingMatrix end this way.
    if (Main()->pc == at + commandOffset) return kYielded;
    if (Main()->pc == at + commandOffset + command.Bytes()) return kAdvancedAndYielded;
    // No Outcome has this value, so the caller's comparison fails.
    return -1;
  }

  // Events end before the base fixture is taken down.
  void TearDown() override {
    EndAllEvents();
    EventTest::TearDown();
  }
};

// What each command does and returns, with and without skipping.
TEST_F(ControlCommandsTest, SkippingMatrix) {
  // An empty `setup` or `check` means there is nothing to do. Calling an empty std::function
  // throws, so the loop tests both first.
  struct Case {
    const char* name;
    EventScript command;
    bool skipping;
    std::function<void()> setup;
    int outcome;
    std::function<void()> check;
  };
  // Takes `chapter` by copy, since the returned check runs long after this call has ended. The 1
  // is the action expected from variant 1 of 0x2A.
  auto toldNextChapter = [this](int chapter) {
    return [this, chapter] { EXPECT_EQ(Told(), std::make_pair(1, chapter)); };
  };
  // Each case starts with 100 gold, so a gift of the 50 in slot 3 must give 150, and a refused one
  // leaves 100.
  auto goldIs = [](int gold) { return [gold] { EXPECT_EQ(static_cast<int>(gPlayState.gold), gold); }; };
  // Joins both coordinates into one number, so a failure shows the whole position. The argument
  // 0x0304 has x in the low byte and y in the high one: x 4 and y 3 give 403.
  auto cursorAt = [](int x, int y) {
    return [x, y] { EXPECT_EQ(gMapScreenState.cursorX * 100 + gMapScreenState.cursorY, x * 100 + y); };
  };
  auto firstOverride = [] { EXPECT_EQ(gMenuOverrides[0].itemId, 79); };
  auto heroState = [](uint32_t state) { return [state] { EXPECT_EQ(UnitBySlot(1)->state, state); }; };
  auto hideHero = [] { UnitBySlot(1)->state = kUnitHidden; };
  auto flash = [](bool on) { return [on] { EXPECT_EQ(IsTileFlashRunning(), on); }; };
  auto shake = [](bool on) { return [on] { EXPECT_EQ(IsScreenShakeRunning(), on); }; };
  auto startShake = [] { StartScreenShake(0, 0, false); };
  auto fifty = [] { SetEventSlot(3, 50); };
  // Stands on (2, 1), the tile next to the hero on (1, 1), so that a battle has a target.
  auto friendNear = [this] { Unit(2, kControlCommandsFriend, 2, 1); };
  auto friendUnhurt = [] { EXPECT_EQ(UnitBySlot(2)->hp, 20); };
  // The unit effect shows its unit halfway through the warp.
  auto warpShowsHero = [] {
    EXPECT_EQ(UnitBySlot(1)->state, kUnitHidden);
    for (int frame = 0; frame < 200 && ProcFindByScript(kEventUnitEffectScript); ++frame) {
      // Every process tree runs in each round, so the check does not depend on which tree holds
      // the effect.
      for (int tree = 0; tree < kProcTreeCount; ++tree) ProcRunTree(gProcTreeRoots[tree]);
    }
    EXPECT_EQ(ProcFindByScript(kEventUnitEffectScript), nullptr);
    EXPECT_EQ(UnitBySlot(1)->state, 0u);
  };
  auto held = [] { EXPECT_NE(FindMainEventProc()->holdCount, 0) << "held by the warp wait"; };
  // The foe has no unit here, so commands naming it are malformed and stay where they are. The
  // skipping 0x45 warp names it too and still goes on: skipping is decided before the unit is
  // looked up. For 0x37 and 0x3E skipping changes nothing, so their pairs expect the same outcome.
  const Case cases[] = {
      {"0x2A ends the chapter", EventScript().Op(0x2A, 1, {7}), false, {}, kContinued, toldNextChapter(7)},
      {"0x2A skipping ends it too", EventScript().Op(0x2A, 1, {7}), true, {}, kContinued, toldNextChapter(7)},
      {"0x37 gold", EventScript().Op(0x37, 1, {kControlCommandsHero}), false, fifty, kAdvancedAndYielded,
       goldIs(150)},
      {"0x37 skipping gives gold too", EventScript().Op(0x37, 1, {kControlCommandsHero}), true, fifty,
       kAdvancedAndYielded, goldIs(150)},
      {"0x37 missing unit: malformed", EventScript().Op(0x37, 1, {kControlCommandsFoe}), false, fifty,
       kYielded, goldIs(100)},
      {"0x3A", EventScript().Op(0x3A, 0, {5, 6, 7}), false, {}, kAdvancedAndYielded, {}},
      {"0x3A skipping", EventScript().Op(0x3A, 1, {5, 6, 7}), true, {}, kContinued, {}},
      {"0x3B tile", EventScript().Op(0x3B, 4, {0x0203}), false, {}, kContinued, {}},
      {"0x3B unit", EventScript().Op(0x3B, 1, {kControlCommandsHero}), false, {}, kContinued, {}},
      {"0x3B missing unit: malformed",
       EventScript().Op(0x3B, 1, {kControlCommandsFoe}),
       false,
       {},
       kYielded,
       {}},
      {"0x3B remove", EventScript().Op(0x3B, 2), false, {}, kAdvancedAndYielded, {}},
      {"0x3B skipping removes", EventScript().Op(0x3B, 0, {0x0203}), true, {}, kContinued, {}},
      {"0x3C", EventScript().Op(0x3C, 1, {0x0304}), false, {}, kContinued, cursorAt(4, 3)},
      {"0x3C skipping", EventScript().Op(0x3C, 1, {0x0304}), true, {}, kContinued, cursorAt(4, 3)},
      {"0x3D", EventScript().Op(0x3D, 0, {1}), false, {}, kContinued, firstOverride},
      {"0x3D skipping", EventScript().Op(0x3D, 0, {1}), true, {}, kContinued, firstOverride},
      {"0x3E", EventScript().Op(0x3E, 0), false, {}, kAdvancedAndYielded, heroState(kUnitHidden)},
      {"0x3E skipping", EventScript().Op(0x3E, 0), true, {}, kAdvancedAndYielded, heroState(kUnitHidden)},
      {"0x3F at once while skipping",
       EventScript().Op(0x3F, 0, {kControlCommandsHero, kControlCommandsFriend, 0}), true, friendNear,
       kAdvancedAndYielded, friendUnhurt},
      {"0x3F variant 2 while skipping", EventScript().Op(0x3F, 2, {0, 0, 0}), true, {}, kContinued, {}},
      {"0x3F variant 3: malformed", EventScript().Op(0x3F, 3, {0, 0, 0}), false, {}, kYielded, {}},
      {"0x40 while skipping",
       EventScript().Op(0x40, 0, {kControlCommandsHero, kControlCommandsSword, 5}),
       true,
       {},
       kAdvancedAndYielded,
       {}},
      {"0x41", EventScript().Op(0x41, 0, {0x0102}), false, {}, kAdvancedAndYielded, flash(true)},
      {"0x41 skipping", EventScript().Op(0x41, 0, {0x0102}), true, {}, kContinued, flash(false)},
      {"0x41 wait without a flash", EventScript().Op(0x41, 15), false, {}, kAdvancedAndYielded, {}},
      {"0x42", EventScript().Op(0x42, 0, {0x0100}), false, {}, kContinued, shake(true)},
      {"0x42 skipping", EventScript().Op(0x42, 0, {0x0100}), true, {}, kContinued, shake(false)},
      {"0x42 end", EventScript().Op(0x42, 15), false, startShake, kContinued, shake(false)},
      {"0x42 end while skipping", EventScript().Op(0x42, 15), true, startShake, kContinued, shake(false)},
      {"0x43", EventScript().Op(0x43, 0, {kControlCommandsHero}), false, hideHero, kAdvancedAndYielded,
       warpShowsHero},
      {"0x43 skipping", EventScript().Op(0x43, 0, {kControlCommandsHero}), true, hideHero, kContinued,
       heroState(kUnitHidden)},
      {"0x43 missing unit: malformed",
       EventScript().Op(0x43, 0, {kControlCommandsFoe}),
       false,
       {},
       kYielded,
       {}},
      {"0x44 without its graphics",
       EventScript().Op(0x44, 0, {kControlCommandsHero}),
       false,
       {},
       kAdvancedAndYielded,
       {}},
      {"0x44 skipping", EventScript().Op(0x44, 0, {kControlCommandsHero}), true, {}, kContinued, {}},
      {"0x44 missing unit: malformed",
       EventScript().Op(0x44, 0, {kControlCommandsFoe}),
       false,
       {},
       kYielded,
       {}},
      {"0x45 warp", EventScript().Op(0x45, 0, {kControlCommandsHero}), false, {}, kContinued, {}},
      {"0x45 warp skipping", EventScript().Op(0x45, 0, {kControlCommandsFoe}), true, {}, kContinued, {}},
      {"0x45 missing unit: malformed",
       EventScript().Op(0x45, 0, {kControlCommandsFoe}),
       false,
       {},
       kYielded,
       {}},
      {"0x45 wait", EventScript().Op(0x45, 15), false, {}, kAdvancedAndYielded, held},
      {"0x45 wait skipping", EventScript().Op(0x45, 15), true, {}, kContinued, {}},
  };
  // The cases share global state, so everything one of them may leave behind is reset first: the
  // running event, a shake, the controller's bytes, overrides, units and gold.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EndAllEvents();
    EndScreenShake();
    ResetHeldGameCtrl(controller);
    ResetMenuOverrides();
    WipeAllUnitRecords();
    Unit(1, kControlCommandsHero, 1, 1);
    gPlayState.gold = 100;
    // Runs after the resets, because hideHero needs the new hero and friendNear would otherwise be
    // wiped again.
    if (c.setup) c.setup();
    EXPECT_EQ(RunCommand(c.command, c.skipping), c.outcome);
    // The event is still running at this point, which `held` relies on when it reads the hold
    // count.
    if (c.check) c.check();
  }
}

// Variants 0, 1, 2 and 4 leave an action pending for the event's end and
// set the way the chapter ended; variant 3 moves play at once.
TEST_F(ControlCommandsTest, GameControlVariants) {
  // `endKind` is what ChapterEndKind reports afterwards, and `chapter` is the play state's own
  // chapter, which variant 3 alone changes.
  struct Case {
    int variant;
    int nextAction;  // -1: not told
    int nextChapter;
    bool pending;
    int endKind;
    int chapter;
  };
  const Case cases[] = {
      {0, 0, -1, true, 5, 0},   {1, 1, 9, true, 1, 0},  {2, 2, 9, true, 2, 0},
      {3, -1, -1, false, 5, 9}, {4, 3, -1, true, 3, 0}, {5, -1, -1, false, 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variant);
    EndAllEvents();
    ResetHeldGameCtrl(controller);
    // Variant 3 sets the chapter to 9, and the cases after it expect 0.
    gPlayState.chapter = 0;
    // Plants end kind 5 in bits 1-3 with all other bits set: 0xF1 | 0x0A is 0xFB. An expected kind
    // of 5 is therefore the planted value.
    gPlayState.eventPending[0] = 0xF1 | 5 << 1;  // the other bits are the armed trigger point
    // The argument of -1 sends the command to slot 2, so the 9 in the table is this value.
    SetEventSlot(2, 9);
    ASSERT_EQ(RunCommand(EventScript().Op(0x2A, c.variant, {ControlCommandsU(-1)})), kContinued);
    EXPECT_EQ(Told(), std::make_pair(c.nextAction, c.nextChapter));
    EXPECT_EQ((Main()->flags & kEventFlagGameControlPending) != 0, c.pending);
    // No other flag may be raised. The faded bit is left out because it depends on the display.
    EXPECT_EQ(Main()->flags & ~(kEventFlagGameControlPending | kEventFlagRunning | kEventFlagScreenFaded), 0);
    EXPECT_EQ(ChapterEndKind(), c.endKind);
    // Writing the end kind must not disturb the armed trigger bits around it.
    EXPECT_EQ(gPlayState.eventPending[0] & 0xF1, 0xF1);
    EXPECT_EQ(gPlayState.chapter, c.chapter);
  }
}

TEST_F(ControlCommandsTest, GiftsOfItemsAndGold) {
  struct Case {
    const char* name;
    int variant;
    int unitId;
    int character;
    uint32_t amount;
    int gold;
    uint16_t firstItem;
    uint16_t secondItem;
  };
  // The item number is in the low byte and the uses in the high byte, 0x1E01 in all.
  const uint16_t fullSword = kControlCommandsSword | kSwordUses << 8;
  // The first case fills the upper half of slot 3 with 0x7FFF and still expects a plain sword, so
  // only the low half names the item. Taking 900 from 500 must stop at 0 and not wrap.
  const Case cases[] = {
      {"item to a player unit, at full uses", 0, 1, kControlCommandsHero, 0x7FFF0000u | kControlCommandsSword,
       500, fullSword, 0},
      {"item to an enemy, who drops it", 0, 0x81, kControlCommandsFoe, kControlCommandsSword, 500, fullSword,
       0},
      {"gold to a player unit", 1, 1, kControlCommandsHero, 250, 750, 0, 0},
      {"gold to an enemy adds nothing", 1, 0x81, kControlCommandsFoe, 250, 500, 0, 0},
      {"gold taken", 2, 1, kControlCommandsHero, 200, 300, 0, 0},
      {"more gold taken than there is", 2, 1, kControlCommandsHero, 900, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EndAllEvents();
    WipeAllUnitRecords();
    MapUnit* unit = Unit(c.unitId, c.character, 2, 2);
    gPlayState.gold = 500;
    // Slot 3 carries the item for variant 0 and the amount of gold for variants 1 and 2.
    SetEventSlot(3, c.amount);
    EXPECT_EQ(RunCommand(EventScript().Op(0x37, c.variant, {ControlCommandsU(c.character)})),
              kAdvancedAndYielded);
    // An item reaches the unit once its popup has gone.
    for (int frame = 0; frame < 200 && ProcFindByScript(kItemReceivedScript); ++frame) Frame();
    EXPECT_EQ(static_cast<int>(gPlayState.gold), c.gold);
    EXPECT_EQ(unit->items[0], c.firstItem);
    EXPECT_EQ(unit->items[1], c.secondItem);
    // State bit 0x1000 marks the enemy's item as one to be dropped. Gold, or an item given to a
    // player unit, must not set it.
    EXPECT_EQ((unit->state & 0x1000) != 0, c.unitId == 0x81 && c.variant == 0);
  }
}

// The argument's bits pick menu items by their ids; every override set
// before is cleared first.
TEST_F(ControlCommandsTest, MenuOverridesNameItemIds) {
  struct Case {
    const char* name;
    int variant;
    uint16_t bits;
    std::vector<int> hidden;
    std::vector<int> refused;
  };
  // Bit n picks entry n of a fixed list. 0x4001 has bits 0 and 14, the first and last of the 15
  // ids in the next row, and bit 15 of 0xFFFF picks nothing. For refusals, bits 0, 2 and 4 of
  // 0x0015 give 73, 75 and 77.
  const Case cases[] = {
      {"nothing: only cleared", 0, 0, {}, {}},
      {"first and last hideable", 0, 0x4001, {79, 120}, {}},
      {"every hideable", 0, 0xFFFF, {79, 81, 107, 99, 100, 92, 90, 103, 55, 104, 105, 91, 95, 113, 120}, {}},
      {"refused", 1, 0x0015, {}, {73, 75, 77}},
      {"refused beyond bit 4 ignored", 1, 0xFFE0, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EndAllEvents();
    ResetMenuOverrides();
    // A stale override for item 1. If the command did not clear the table first, 1 would turn up
    // in the hidden list.
    SetMenuOverride(1, kMenuOverrideAvailability, {.availability = MenuItemHidden});
    ASSERT_EQ(RunCommand(EventScript().Op(0x3D, c.variant, {c.bits})), kContinued);
    std::vector<int> hidden, greyed, refused;
    for (const MenuOverrideEntry& entry : gMenuOverrides) {
      // Entries behind the end marker do not count.
      if (entry.kind == kMenuOverrideEnd) break;
      if (entry.kind == kMenuOverrideAvailability && entry.callback.availability == MenuItemHidden)
        hidden.push_back(entry.itemId);
      if (entry.kind == kMenuOverrideAvailability && entry.callback.availability == MenuItemGreyed)
        greyed.push_back(entry.itemId);
      if (entry.kind == kMenuOverrideSelect && entry.callback.select == MenuOverrideRefuse)
        refused.push_back(entry.itemId);
    }
    EXPECT_EQ(hidden, c.hidden);
    // A refused item has two entries, one that greys it and one that replaces its selection, so
    // both lists must match the same ids.
    EXPECT_EQ(greyed, c.refused);
    EXPECT_EQ(refused, c.refused);
  }
  EXPECT_EQ(MenuOverrideRefuse(nullptr, nullptr), kMenuActionSoundCancel);
}

TEST_F(ControlCommandsTest, CursorPositionIntoSlotCAndFromSlotB) {
  gMapScreenState.cursorX = 6;
  gMapScreenState.cursorY = 9;
  ASSERT_EQ(RunCommand(EventScript().Op(0x3C, 0, {0x0102})), kContinued);
  // The position is packed as y << 16 | x: 9 and 6 give 0x00090006. The argument 0x0102 plays no
  // part in this variant.
  EXPECT_EQ(Slot(12), 0x00090006u);
  // RunCommand leaves its event asleep, so it is ended before the second one starts.
  EndAllEvents();
  SetEventSlot(11, 0x00050004);
  // With 0x8080 as its argument the command takes the position from slot 11, packed in the same
  // way: x 4, y 5.
  ASSERT_EQ(RunCommand(EventScript().Op(0x3C, 1, {0x8080})), kContinued);
  EXPECT_EQ(gMapScreenState.cursorX, 4);
  EXPECT_EQ(gMapScreenState.cursorY, 5);
}

// A script that keeps starting cursors in one frame is ended before the
// process pool runs out, as a loop past the command budget is.
TEST_F(ControlCommandsTest, AScriptThatKeepsStartingProcessesEndsBeforeThePoolIsFull) {
  StderrCapture errors;
  // Variant 4 of 0x3B goes on in the same frame, so the loop never yields and each round adds a
  // process.
  Run(EventScript().Label(1).Op(0x3B, 4, {0x0203}).Goto(1));
  EXPECT_NE(errors.Take().find("the process pool is nearly full"), std::string::npos);
  // The free count may end one below the reserve, but no lower.
  EXPECT_GE(ProcFreeCount(), kEventProcessReserve - 1);
}

// Living player units are hidden, the others and the dead are left; the
// preparations flag is lowered and the screen runs as a blocking child.
TEST_F(ControlCommandsTest, PreparationsHideThePlayerArmy) {
  MapUnit* hero = Unit(1, kControlCommandsHero, 1, 1);
  MapUnit* fallen = Unit(2, kControlCommandsFriend, 2, 1);
  // Exactly kUnitDead, so the comparison below also shows that the hidden bit was not added.
  fallen->state = kUnitDead;
  MapUnit* foe = Unit(0x81, kControlCommandsFoe, 3, 1);
  // Raised beforehand, or the check that the flag is down would hold without the command.
  RaiseEventFlag(132);
  ASSERT_EQ(RunCommand(EventScript().Op(0x3E, 0)), kAdvancedAndYielded);
  EXPECT_EQ(hero->state, kUnitHidden);
  EXPECT_EQ(fallen->state, kUnitDead);
  EXPECT_EQ(foe->state, 0u);
  EXPECT_FALSE(EventFlagIsSet(132));
}

}  // namespace
