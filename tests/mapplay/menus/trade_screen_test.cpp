// The trade screen: cursor moves, exchanges, a preset item, empty sides and
// the tutorial's hold on the keys, driven by injected keys.
#include "mapplay/menus/trade_screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

#include "engine/core/key_state.h"
#include "engine/core/main_loop.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/display/shadows.h"
#include "engine/text/font.h"
#include "engine/ui/common.h"
#include "events/event_flags.h"
#include "events/event_interpreter.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "rules/action_data.h"
#include "rules/mapview/map_screen_state.h"
#include "tests/harness/event_script.h"
#include "tests/harness/rules_fixture.h"
#include "tests/harness/ui/interface_test_support.h"

namespace {

// SetUp places a script at each of these four addresses, and ConsoleAddressOf maps a running
// script back to one of them, so a test can tell which tutorial event started.
constexpr uint32_t kIntroEvent = 0x087ACF94;
constexpr uint32_t kPickEvent = 0x087ACFD8;
constexpr uint32_t kPlaceEvent = 0x087AD024;
constexpr uint32_t kLeaveEvent = 0x087AD070;
// The keys ignored right after a tutorial opening. The later set below differs by leaving A out,
// so A reaches the screen again.
constexpr uint16_t kTutorialKeys = kKeyA | kKeyStart | kKeyUp | kKeyDown;
constexpr uint16_t kLaterTutorialKeys = kKeyStart | kKeyUp | kKeyDown;
// The kind has to fit the low byte of an item word, and it lies outside the kinds 1 to 12 that the
// other items use.
constexpr int kTutorialKind = 108;

// Looked up afresh on each call, because the active pointer changes with every opened screen and
// is null once the screen has closed. Call it only while a screen runs.
TradeScreenProc* Trade() { return ProcUserArea<TradeScreenProc>(TradeScreenActive); }

// The fixture gives each test two plain units and a small ROM, and steps the screen by feeding key
// states and running its proc tree.
class TradeScreenTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    ProcSystemInit();
    for (int kind = 1; kind <= 12; ++kind) rom_.PutItem(kind, Item(kind, 0, 9, 10, 1));
    rom_.PutItem(kTutorialKind, Item(kTutorialKind, 0, 9, 10, 1));
    // Each tutorial event runs until the test ends it.
    for (uint32_t address : {kIntroEvent, kPickEvent, kPlaceEvent, kLeaveEvent}) {
      // The script yields and jumps back to its label without end, so an event the screen started
      // is still there to be found when a test looks for it.
      EventScript().Label(0).Yield().Goto(0).PlaceAt(rom_.Builder(), address);
    }
    PutHelpBoxGraphics(rom_.Builder());
    // Items, scripts and help graphics go into the builder before this, so that the installed
    // image contains them.
    rom_.Install();
    InitKeyState(gKeyState);
    InitDefaultFont();
    GameOptions() = kOptionSoundEffectsOff;
    SetIgnoredKeys(0);
    gActionData = {};
    // A preset slot left over from another test would make the screen open in the second choice.
    gMapScreenState.TradePresetSlot = kNoTradePreset;
    logicLock = 0;
    TradeScreenActive = nullptr;
    left_ = PlainUnit(1);
    right_ = PlainUnit(2);
  }

  // Items fill the slots from 0 on, and slots past the list keep what they held, so the unit
  // should be a fresh one. The shift binds before the or: kind 5 becomes 0x0A05, with the kind in
  // the low byte and 10 in the high one.
  static void Give(MapUnit* unit, std::initializer_list<int> kinds) {
    int slot = 0;
    for (int kind : kinds) unit->items[slot++] = static_cast<uint16_t>(kind | 10 << 8);
  }
  // Drops the high byte; an empty slot gives 0.
  static int Kind(const MapUnit* unit, int slot) { return unit->items[slot] & 0xFF; }

  static void Frame(uint16_t held) {
    FeedKeyState(gKeyState, held);
    // Runs just the tree the trade screen lives in, not a whole frame of the main loop.
    ProcRunTree(gProcTreeRoots[3]);
  }
  static void Press(uint16_t key) {
    Frame(key);
    // The frame without keys makes the next press of the same key count as new, and lets the
    // screen carry out a jump the press has set up.
    Frame(0);
  }

  // The screen opened and run up to its first choice.
  Proc* Open() {
    Proc* proc = OpenTradeScreen(left_, right_);
    for (int i = 0; i < 4; ++i) Frame(0);
    return proc;
  }

  // The origin of the running tutorial event (0 none); the event is ended
  // and the screen runs on until its wait is over.
  static uint32_t FinishEvent() {
    Proc* event = FindMainEventProc();
    // Without an event no frames are run, so a caller finds the screen exactly where it was.
    if (!event) return 0;
    // The origin has to be read before the events are ended, since it is stored in the event being
    // ended.
    const uint32_t origin = ConsoleAddressOf(EventOf(event)->originScript);
    EndAllEvents();
    Frame(0);
    Frame(0);
    return origin;
  }

  // Compares the script's pointer with each known address translated to a host pointer. An unknown
  // script gives 1, which matches neither 0 for no event nor any of the four addresses, so a
  // comparison against it fails.
  static uint32_t ConsoleAddressOf(const void* pointer) {
    for (uint32_t address : {kIntroEvent, kPickEvent, kPlaceEvent, kLeaveEvent}) {
      if (ConsoleAddress<const void>(address) == pointer) return address;
    }
    return 1;
  }

  // The left unit is side 0 and the right unit side 1 in the screen's fields.
  MapUnit* left_ = nullptr;
  MapUnit* right_ = nullptr;
};

// Changing sides keeps the row if the other side has an item there and otherwise takes its last
// item: from slot 2 on side 0 the cursor lands on slot 1 of side 1. Vertical moves follow key
// repeat, but wrapping needs a new press, so a held key stops at the end of the list.
TEST_F(TradeScreenTest, CursorMovesBetweenSidesAndWrapsOnlyOnAFreshPress) {
  struct Case {
    const char* name;
    int side, slot;
    uint16_t key;
    bool fresh;
    int wantSide, wantSlot;
  };
  // Side 0 holds three items, side 1 two.
  const Case cases[] = {
      {"right keeps the row", 0, 1, kKeyRight, true, 1, 1},
      {"right drops to the last item below", 0, 2, kKeyRight, true, 1, 1},
      {"left from side 1", 1, 1, kKeyLeft, true, 0, 1},
      {"left on side 0 stays", 0, 1, kKeyLeft, true, 0, 1},
      {"right on side 1 stays", 1, 0, kKeyRight, true, 1, 0},
      {"up", 0, 2, kKeyUp, false, 0, 1},
      {"up from slot 0 wraps on a press", 0, 0, kKeyUp, true, 0, 2},
      {"up from slot 0 held does not wrap", 0, 0, kKeyUp, false, 0, 0},
      {"down", 0, 0, kKeyDown, false, 0, 1},
      {"down from the last item wraps on a press", 0, 2, kKeyDown, true, 0, 0},
      {"down from the last item held does not wrap", 0, 2, kKeyDown, false, 0, 2},
      {"down on side 1 stops at its last item", 1, 1, kKeyDown, false, 1, 1},
  };
  Give(left_, {1, 2, 3});
  Give(right_, {4, 5});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cursor function needs just the user area, so it is filled by hand and no screen runs.
    // Presence has to agree with the items, as it is what tells the cursor which slots exist.
    TradeScreenProc trade{};
    trade.units[0] = left_;
    trade.units[1] = right_;
    for (int slot = 0; slot < kTradeSlots; ++slot) {
      trade.presence[0][slot] = left_->items[slot] != 0;
      trade.presence[1][slot] = right_->items[slot] != 0;
    }
    trade.side = static_cast<uint8_t>(c.side);
    trade.slot = static_cast<uint8_t>(c.slot);
    gKeyState->repeated = c.key;
    // A held key appears in the repeated keys but not in the new presses, and that is the
    // difference the wrapping goes by.
    gKeyState->newPresses = c.fresh ? c.key : 0;
    const bool moved = MoveTradeCursor(&trade);
    EXPECT_EQ(trade.side, c.wantSide);
    EXPECT_EQ(trade.slot, c.wantSlot);
    // The return value has to report a real change of position; a key that leads nowhere gives
    // false.
    EXPECT_EQ(moved, c.side != c.wantSide || c.slot != c.wantSlot);
  }
}

// After the first A the cursor crosses over to the other side's free slot, if there is one. In the
// first case it waits at slot 2, so a second A moves item 2 there and the left side closes up to
// {1, 3}. In the second, Up goes back to slot 1, and items 1 and 5 swap. With both sides full it
// stays on row 3 and swaps 6 with 9.
TEST_F(TradeScreenTest, ExchangesMoveItemsIntoTheMarkedSlotOrSwapThem) {
  struct Case {
    const char* name;
    std::initializer_list<int> left, right;
    std::initializer_list<uint16_t> keys;  // after the first choice's A
    int firstSlot;
    std::initializer_list<int> wantLeft, wantRight;
    // The cursor normally returns to the side and slot of the first choice. When that side has
    // given away its last item it goes to slot 0 of the other side instead.
    int wantSide, wantSlot;
  };
  const Case cases[] = {
      {"into the free slot", {1, 2, 3}, {4, 5}, {kKeyA}, 1, {1, 3}, {4, 5, 2}, 0, 1},
      {"swapped with an item", {1, 2, 3}, {4, 5}, {kKeyUp, kKeyA}, 0, {5, 2, 3}, {4, 1}, 0, 0},
      {"a full side only swaps",
       {1, 2, 3, 6, 7},
       {4, 5, 8, 9, 10},
       {kKeyA},
       3,
       {1, 2, 3, 9, 7},
       {4, 5, 8, 6, 10},
       0,
       3},
      {"the last item given", {1}, {4}, {kKeyA}, 0, {}, {4, 1}, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The loop opens a new screen for each case, so procs, action data and units are renewed to
    // keep one case's exchange out of the next.
    ProcSystemInit();
    gActionData = {};
    left_ = PlainUnit(1);
    right_ = PlainUnit(2);
    Give(left_, c.left);
    Give(right_, c.right);
    Proc* proc = Open();
    for (int i = 0; i < c.firstSlot; ++i) Press(kKeyDown);
    Press(kKeyA);
    EXPECT_EQ(Trade()->side, 1);
    for (uint16_t key : c.keys) Press(key);
    int slot = 0;
    for (int kind : c.wantLeft) EXPECT_EQ(Kind(left_, slot++), kind);
    // The slot after the expected items must be empty. A list of five has no such slot, so slot 4
    // is looked at instead and has to be occupied, since both sides of the comparison are then
    // false.
    EXPECT_EQ(left_->items[slot < 5 ? slot : 4] == 0, slot < 5);
    slot = 0;
    for (int kind : c.wantRight) EXPECT_EQ(Kind(right_, slot++), kind);
    EXPECT_EQ(Trade()->traded, 1);
    // An exchange records the trade as the unit's action; a screen left without one keeps the id
    // at 0, as the test of the backed-out choice checks.
    EXPECT_EQ(gActionData.actionId, kTradeActionId);
    EXPECT_EQ(Trade()->side, c.wantSide);
    EXPECT_EQ(Trade()->slot, c.wantSlot);
    Press(kKeyB);
    EXPECT_FALSE(ProcIsLive(proc));
    EXPECT_EQ(logicLock, 0);
  }
}

// Whether some tile of the item line at BG0 (column, row) still holds a row
// of the filler the font's tiles held before the screen opened.
bool TradeLineShowsFiller(int column, int row) {
  const uint16_t* map = BgMapBuffer(0);
  for (int x = column; x < column + 7; ++x) {
    // An item line is two tiles high, and the map has 32 entries to a row.
    for (int half = 0; half < 2; ++half) {
      // The low ten bits of a map entry are the tile number; the flip bits and the palette sit
      // above them and have to be masked off.
      const int tile = map[(row + half) * 32 + x] & 0x3FF;
      // Entries with tile 0 are skipped, as they show no font tile.
      if (tile == 0) continue;
      // A tile with 16 colours takes 32 bytes, one 32-bit word per pixel row, so a row of filler
      // is a word with every bit set.
      const auto* rows = ConsoleAddress<const uint32_t>(kVramBase + 32u * static_cast<uint32_t>(tile));
      for (int y = 0; y < 8; ++y)
        if (rows[y] == 0xFFFFFFFFu) return true;
    }
  }
  return false;
}

// The filler covers 0x3000 bytes from offset 0x1000 of video memory, which is tiles 128 to 511.
// Any row of a drawn line the screen failed to clear would still show it. Items sit two map rows
// apart, so the second item's line starts at row 11.
TEST_F(TradeScreenTest, ItemLinesShowNothingTheFontTilesHeldBefore) {
  Give(left_, {1, 2});
  Give(right_, {4});
  // What earlier windows left in the font's tiles.
  std::memset(ConsoleAddress<uint8_t>(kVramBase + 0x1000), 0xFF, 0x3000);
  Open();
  EXPECT_FALSE(TradeLineShowsFiller(4, 9)) << "left, first item";
  EXPECT_FALSE(TradeLineShowsFiller(4, 11)) << "left, second item";
  EXPECT_FALSE(TradeLineShowsFiller(18, 9)) << "right, first item";
  Press(kKeyA);
  Press(kKeyA);  // the first item into the right side's free slot: both sides drawn again
  EXPECT_FALSE(TradeLineShowsFiller(4, 9)) << "left after the exchange";
  EXPECT_FALSE(TradeLineShowsFiller(18, 9)) << "right after the exchange";
  EXPECT_FALSE(TradeLineShowsFiller(18, 11)) << "right's new item";
}

// Item 2 is picked from slot 1, and B goes back to the first choice with the cursor on that slot
// again. Nothing has moved, and no action has been recorded.
TEST_F(TradeScreenTest, ABackedOutSecondChoiceChangesNothing) {
  Give(left_, {1, 2});
  Give(right_, {4});
  Open();
  Press(kKeyDown);
  Press(kKeyA);
  EXPECT_EQ(Trade()->slot, 1);  // the free slot after side 1's item
  Press(kKeyB);
  EXPECT_EQ(Trade()->side, 0);
  EXPECT_EQ(Trade()->slot, 1);
  EXPECT_EQ(Trade()->traded, 0);
  EXPECT_EQ(Kind(right_, 1), 0);
  EXPECT_EQ(gActionData.actionId, 0);
}

TEST_F(TradeScreenTest, APresetItemOpensInTheSecondChoice) {
  Give(left_, {1, 2});
  Give(right_, {4, 5});
  // The preset numbers both sides in one row, five slots each, so 5 + 1 means slot 1 of side 1.
  gMapScreenState.TradePresetSlot = 5 + 1;
  Open();
  EXPECT_EQ(Trade()->firstSide, 1);
  EXPECT_EQ(Trade()->firstSlot, 1);
  EXPECT_EQ(Trade()->side, 0);
  // The cursor waits on the left side's free slot, right after its two items, so a single A moves
  // item 5 there.
  EXPECT_EQ(Trade()->slot, 2);
  Press(kKeyA);
  EXPECT_EQ(Kind(left_, 2), 5);
  EXPECT_EQ(right_->items[1], 0);
}

// An empty side can't be picked from but can still receive. When neither side has an item, A must
// do nothing and B must still close the screen.
TEST_F(TradeScreenTest, EmptyInventories) {
  // Nothing on the left: the cursor starts on the right.
  Give(right_, {4});
  Open();
  EXPECT_EQ(Trade()->side, 1);
  Press(kKeyA);
  EXPECT_EQ(Trade()->side, 0);
  EXPECT_EQ(Trade()->slot, 0);  // the empty side offers its slot 0
  Press(kKeyA);
  EXPECT_EQ(Kind(left_, 0), 4);
  Press(kKeyB);
  EXPECT_EQ(TradeScreenActive, nullptr);

  // Nothing on either side: A finds nothing to pick, B still leaves.
  ProcSystemInit();
  left_ = PlainUnit(1);
  right_ = PlainUnit(2);
  Proc* proc = Open();
  EXPECT_EQ(Trade()->side, 1);
  Press(kKeyA);
  EXPECT_EQ(Trade()->side, 1);
  EXPECT_EQ(Trade()->slot, 0);
  EXPECT_EQ(Trade()->choosingSecond, 0);
  Press(kKeyB);
  EXPECT_FALSE(ProcIsLive(proc));
}

// The marked slot is empty, so help on it has nothing to show, and R there does nothing. While
// help runs on another item, that slot's presence is cleared to keep the cursor off it, and ending
// the help must set it again.
TEST_F(TradeScreenTest, TheItemHelpSkipsTheMarkedSlotAndTakesBAndR) {
  Give(left_, {1, 2});
  Give(right_, {4});
  Proc* proc = Open();
  Press(kKeyA);
  ASSERT_EQ(Trade()->choosingSecond, 1);
  EXPECT_EQ(Trade()->slot, 1);  // the marked free slot: no help there
  Press(kKeyR);
  EXPECT_EQ(proc->holdCount, 0);
  Press(kKeyUp);
  Press(kKeyR);
  // A hold count of 1 means the screen is paused under the help, so the keys go to the help alone.
  EXPECT_EQ(proc->holdCount, 1);
  EXPECT_EQ(Trade()->presence[1][1], 0) << "the marked slot is hidden while the help runs";
  Press(kKeyDown);
  EXPECT_EQ(Trade()->slot, 0) << "the cursor does not reach the hidden slot";
  Press(kKeyB);
  EXPECT_EQ(proc->holdCount, 0);
  EXPECT_EQ(Trade()->presence[1][1], 1);
  EXPECT_EQ(Trade()->choosingSecond, 1) << "the B that ended the help leaves the choice alone";
  EXPECT_EQ(Trade()->side, 1);
}

// Each case opens the tutorial, ends its intro, sets the step by hand and feeds one key. It then
// checks which event starts, which keys become ignored and whether the key still reached the
// screen.
TEST_F(TradeScreenTest, TheTutorialFilterHoldsTheKeys) {
  struct Case {
    const char* name;
    int step;
    bool secondChoice;
    uint16_t key;
    uint32_t wantEvent;  // 0: none
    uint16_t wantIgnored;
    // True when the key had no effect on the screen: no cursor move, no choice, no exchange and no
    // closing.
    bool swallowed;
  };
  // A together with L marks the case that picks the second item; the loop then presses Down before
  // the step is set. The L itself stays in the key fed to the screen.
  const Case cases[] = {
      {"2: right", 2, false, kKeyRight, kPickEvent, kLaterTutorialKeys, false},
      {"2: anything else starts over", 2, false, kKeyB, kIntroEvent, 0, true},
      // Step 4's explanation follows at once in the second choice.
      {"3: A on the tutorial's item", 3, false, kKeyA, kPlaceEvent, kLaterTutorialKeys, false},
      {"3: A on another item", 3, false, kKeyA | kKeyL, kPickEvent, 0, true},
      {"3: B", 3, false, kKeyB, kPickEvent, 0, true},
      {"3: right passes", 3, false, kKeyRight, 0, 0, false},
      {"4: every frame", 4, true, 0, kPlaceEvent, 0, true},
      {"5: A", 5, true, kKeyA, kLeaveEvent, 0, false},
      {"5: B", 5, true, kKeyB, kPlaceEvent, 0, true},
      {"8: B", 8, false, kKeyB, 0, 0, false},
      {"8: right", 8, false, kKeyRight, kLeaveEvent, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    SetIgnoredKeys(0);
    left_ = PlainUnit(1);
    right_ = PlainUnit(2);
    // "A on another item" picks the second item, which is not the tutorial's.
    Give(left_, {kTutorialKind, 1});
    Give(right_, {4});
    // This flag is what makes the screen start its tutorial; step 1 and the ignored keys checked
    // below follow from it.
    RaiseEventFlag(kFlagNormalModeOnly);
    Proc* proc = OpenTradeScreen(left_, right_);
    EXPECT_EQ(GetIgnoredKeys(), kTutorialKeys);
    EXPECT_EQ(Trade()->tutorialStep, 1);
    for (int i = 0; i < 3; ++i) Frame(0);
    EXPECT_EQ(FinishEvent(), kIntroEvent);
    // The ignored keys from the opening are cleared so that Down and A get through below, and so
    // that whatever is read after the key was set by the step under test.
    SetIgnoredKeys(0);
    if (c.key == (kKeyA | kKeyL)) Press(kKeyDown);
    if (c.secondChoice) Press(kKeyA);
    // An event still running here would be taken for the one the tested step should start.
    ASSERT_EQ(FindMainEventProc(), nullptr);
    Trade()->tutorialStep = static_cast<uint8_t>(c.step);
    const int side = Trade()->side;
    const int slot = Trade()->slot;
    const int choosing = Trade()->choosingSecond;
    Frame(c.key);
    // A jump to the second choice or to the close acts on the key too.
    const ProcCommand* next = proc->currentCommand;
    // The choice shows up in the fields only once the script has gone on, so right after the key a
    // jump is recognised by a cleared routine and a label 1 or 2 as the next command.
    const bool jumped =
        !proc->routine && next->opcode == PROC_LABEL && (next->argument == 1 || next->argument == 2);
    const bool changed = jumped || Trade()->side != side || Trade()->slot != slot ||
                         Trade()->choosingSecond != choosing || Trade()->traded;
    EXPECT_EQ(GetIgnoredKeys(), c.wantIgnored);
    // Closing takes effect by the next frame, so whether the proc is still live is asked only
    // after this one.
    Frame(0);
    const bool closed = !ProcIsLive(proc);
    EXPECT_EQ(!(changed || closed), c.swallowed);
    EXPECT_EQ(FinishEvent(), c.wantEvent);
    if (c.step == 3 && !c.swallowed && c.key == kKeyA) {
      EXPECT_EQ(Trade()->tutorialStep, 4);
    }
    if (c.step == 8) {
      // At step 8 leaving with B lowers the flag, while Right is swallowed and leaves it raised.
      EXPECT_EQ(EventFlagIsSet(kFlagNormalModeOnly), c.key != kKeyB);
    }
    LowerEventFlag(kFlagNormalModeOnly);
  }
}

// The screen remembers the ignored keys it finds at opening and has to restore exactly those,
// whatever a tutorial step has set since.
TEST_F(TradeScreenTest, LeavingAtAnyStepGivesBackTheIgnoredKeysFoundAtOpening) {
  // Select is in neither tutorial set, so finding it again shows a real restore and not a reset to
  // 0 or a leftover tutorial value.
  constexpr uint16_t kFound = kKeySelect;
  // Step 0 stands for a screen without the tutorial. Steps 2, 3 and 5 are left out because B is
  // swallowed there, as the filter test shows.
  for (int step : {0, 1, 6, 7, 8}) {
    SCOPED_TRACE(step);
    ProcSystemInit();
    left_ = PlainUnit(1);
    right_ = PlainUnit(2);
    Give(left_, {1});
    SetIgnoredKeys(kFound);
    if (step != 0) RaiseEventFlag(kFlagNormalModeOnly);
    Proc* proc = OpenTradeScreen(left_, right_);
    for (int i = 0; i < 3; ++i) Frame(0);
    FinishEvent();
    Trade()->tutorialStep = static_cast<uint8_t>(step);
    // Stands in for a step that has changed the ignored keys, so that closing has something to
    // undo.
    SetIgnoredKeys(kLaterTutorialKeys);
    Press(kKeyB);
    EXPECT_FALSE(ProcIsLive(proc));
    EXPECT_EQ(GetIgnoredKeys(), kFound);
    // The flag was never raised for step 0 and is lowered on leaving at step 8. In between it
    // stays raised, since the tutorial has not been finished.
    EXPECT_EQ(EventFlagIsSet(kFlagNormalModeOnly), step != 0 && step != 8);
    LowerEventFlag(kFlagNormalModeOnly);
  }
}

}  // namespace
