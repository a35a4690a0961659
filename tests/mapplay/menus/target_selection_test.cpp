// The candidate list and the target selection over it: the two linking
// orders, the full list, and what starting and closing a selection call
// and leave behind.
#include "mapplay/menus/target_selection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/target_selection_defs.h"
#include "engine/core/key_state.h"
#include "engine/core/main_loop.h"
#include "engine/core/proc.h"
#include "engine/ui/common.h"
#include "engine/ui/menu.h"
#include "flow/world_map.h"
#include "mapplay/menus/item_menus.h"
#include "mapplay/menus/target_candidates.h"
#include "mapplay/menus/unit_action_menu.h"
#include "port/core/io_registers.h"
#include "tests/harness/map/map_reload_probe.h"
#include "tests/harness/ui/interface_test_support.h"

namespace {

// Offsets in the tables count from tile (5, 5), so an offset of -2 still lands on coordinate 3 and
// no candidate gets a negative position. A candidate at {1, 0} lies on tile (6, 5), which is the
// tile the camera test expects.
constexpr int kOriginX = 5;
constexpr int kOriginY = 5;

// The id serves as a tag by which a test recognises the candidate again; no unit with that id is
// set up here.
struct Placed {
  int dx;  // from the origin
  int dy;
  int unitId;
};

// Beginning a list empties the old one, so a loop over cases can call this again without
// candidates piling up. The order in the vector is the addition order, which the spread lists
// depend on.
void BuildList(const std::vector<Placed>& placed) {
  BeginTargetCandidates(kOriginX, kOriginY);
  for (const Placed& p : placed) AddTargetCandidate(kOriginX + p.dx, kOriginY + p.dy, p.unitId, 0);
}

// The units met walking steps links from the first candidate, after it.
std::vector<int> Walk(TargetCandidate* first, bool right, int steps) {
  // The starting candidate is not recorded until the walk comes round to it. In a ring of three
  // starting at 1, three steps to the right give {2, 3, 1}, and the closing 1 proves that the ring
  // is joined. The start must not be null.
  std::vector<int> units;
  TargetCandidate* c = first;
  for (int i = 0; i < steps; ++i) {
    c = right ? c->next : c->previous;
    units.push_back(c->unitId);
  }
  return units;
}

// Two linking orders are checked. While every candidate is within distance 2 of the origin, next
// runs clockwise through fixed tile positions and the addition order has no effect. One candidate
// further away puts the whole list in addition order, where the first added comes first, previous
// leads to the second added and next to the last added.
TEST(TargetCandidateLinks, RingOrderAroundTheOriginOrAdditionOrderWhenSpread) {
  struct Case {
    const char* name;
    std::vector<Placed> placed;
    int first;
    // The length of each walk is also the number of steps taken, so a list longer than the ring
    // checks that it wraps.
    std::vector<int> rightWalk;
    std::vector<int> leftWalk;
  };
  // In the third case unit 3 is at distance 3 + 0 = 3, so the list counts as spread: next from 1
  // gives 3, the last added, then 2, then 1. In the fourth, {-2, -1} is at distance 2 + 1 = 3;
  // signed offsets would add up to -3 and pass for close. With two candidates both directions read
  // the same.
  const Case cases[] = {
      {"above, right and below start above and go clockwise",
       {{0, 1, 3}, {1, 0, 2}, {0, -1, 1}},
       1,
       {2, 3, 1},
       {3, 2, 1}},
      {"every close tile, added backwards, in the ring's order",
       {{-1, -1, 13},
        {-2, 0, 12},
        {-1, 0, 11},
        {-1, 1, 10},
        {0, 2, 9},
        {0, 1, 8},
        {1, 1, 7},
        {2, 0, 6},
        {1, 0, 5},
        {1, -1, 4},
        {0, -1, 3},
        {0, -2, 2},
        {0, 0, 1}},
       1,
       {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 1},
       {13, 12, 11}},
      {"one at distance 3 switches the near ones to addition order too",
       {{0, 1, 1}, {0, -1, 2}, {3, 0, 3}},
       1,
       {3, 2, 1},
       {2, 3, 1}},
      {"distance counts both axes, with negative offsets", {{1, 0, 1}, {-2, -1, 2}}, 1, {2, 1}, {2, 1}},
      {"a single candidate links to itself", {{0, -1, 7}}, 7, {7, 7}, {7, 7}},
      {"a single spread candidate links to itself", {{4, 4, 7}}, 7, {7}, {7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BuildList(c.placed);
    TargetCandidate* first = LinkTargetCandidates();
    // The walks below dereference this pointer, and an empty list links to null, so the test has
    // to stop here on failure.
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->unitId, c.first);
    EXPECT_EQ(Walk(first, true, static_cast<int>(c.rightWalk.size())), c.rightWalk);
    EXPECT_EQ(Walk(first, false, static_cast<int>(c.leftWalk.size())), c.leftWalk);
  }
}

// An addition to a full list must leave the stored entries as they are, report itself once, and
// leave a list that can still be linked.
TEST(TargetCandidateLinks, AFullListDropsFurtherAdditionsWithALogLineEach) {
  BeginTargetCandidates(0, 0);
  // Rows of 16 give each candidate its own tile. From i = 3 on the distance to (0, 0) exceeds 2,
  // which makes the list spread for the linking check at the end. The id is i + 1 and the extra
  // value is i, so the two can't be mistaken for each other.
  for (int i = 0; i < kTargetCandidateCapacity; ++i) AddTargetCandidate(i % 16, i / 16, i + 1, i);
  // The capture starts after the list is filled, so the two newlines counted below belong to the
  // two refused additions.
  StderrCapture log;
  AddTargetCandidate(20, 20, 200, 9);
  AddTargetCandidate(21, 21, 201, 9);
  const std::string written = log.Take();
  EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 2) << written;
  EXPECT_EQ(CountTargetCandidates(), kTargetCandidateCapacity);
  // The capacity is one past the last valid index. It and -1 give null instead of a neighbouring
  // entry.
  EXPECT_EQ(GetTargetCandidate(kTargetCandidateCapacity), nullptr);
  EXPECT_EQ(GetTargetCandidate(-1), nullptr);
  const TargetCandidate* last = GetTargetCandidate(kTargetCandidateCapacity - 1);
  ASSERT_NE(last, nullptr);
  // The last slot still holds what the loop put there, so neither refused addition, with its extra
  // value of 9, has overwritten it.
  EXPECT_EQ(last->unitId, kTargetCandidateCapacity);
  EXPECT_EQ(last->extra, kTargetCandidateCapacity - 1);
  // Spread: the whole list is one ring in addition order.
  TargetCandidate* first = LinkTargetCandidates();
  // Previous leads forward through the additions, to id 2, and next leads from the first straight
  // to the last one added.
  EXPECT_EQ(first->previous->unitId, 2);
  EXPECT_EQ(first->next->unitId, kTargetCandidateCapacity);
}

// A second begin must leave nothing of the earlier list, neither its entries nor its origin.
// Linking the empty list gives null, a result callers have to expect.
TEST(TargetCandidateLinks, BeginEmptiesTheListAndSetsTheOrigin) {
  BuildList({{0, 1, 1}, {1, 0, 2}});
  BeginTargetCandidates(3, 4);
  EXPECT_EQ(CountTargetCandidates(), 0);
  EXPECT_EQ(GetTargetCandidate(0), nullptr);
  EXPECT_EQ(gTargetCandidates.originX, 3);
  EXPECT_EQ(gTargetCandidates.originY, 4);
  EXPECT_EQ(LinkTargetCandidates(), nullptr);
}

// The callbacks below share this log, and the tests compare it whole, so both the order and the
// absence of calls are checked. Tests clear it after a start when the opening entries don't
// matter.
std::vector<std::string> gLog;
// LogSelect returns this value, so a test picks the action bits by setting it before the A press.
uint8_t gSelectResult;

void LogStart(Proc*) { gLog.push_back("start"); }
// The entry differs when an override is already stored at the time of the call. That is how the
// log shows whether the Ex start stores it before or after this callback.
void LogStartLinked(Proc* proc) {
  gLog.push_back(TargetSelectionOf(proc)->selectOverride ? "linked:override" : "linked");
}
void LogEnd(Proc*) { gLog.push_back("end"); }
void LogIn(Proc*, TargetCandidate* c) { gLog.push_back("in:" + std::to_string(c->unitId)); }
void LogOut(Proc*, TargetCandidate* c) { gLog.push_back("out:" + std::to_string(c->unitId)); }
MenuAction LogSelect(Proc*, TargetCandidate* c) {
  gLog.push_back("select:" + std::to_string(c->unitId));
  return gSelectResult;
}
// Logs under its own word, so an answer through the override can't be confused with one through
// the template's LogSelect.
MenuAction LogOverride(Proc*, TargetCandidate* c) {
  gLog.push_back("override:" + std::to_string(c->unitId));
  return 0;
}
MenuAction LogCancel(Proc*, TargetCandidate* c) {
  gLog.push_back("cancel:" + std::to_string(c->unitId));
  return 0;
}
// Clears the routine, as a callback that shows a full screen in between.
MenuAction LeaveForAScreen(Proc* proc, TargetCandidate*) {
  gLog.push_back("screen");
  // With no routine left, the proc leaves its per-frame loop and its script moves on to what
  // follows.
  ProcSetRoutine(proc, nullptr);
  return kMenuActionHandled;
}
// The cursor hook gets pixels, so dividing by 16 turns (96, 80) into the tile "6,5"; the style
// follows the slash. The scroll hook below gets tiles and logs them undivided.
void LogCursor(int x, int y, int style) {
  gLog.push_back("cursor:" + std::to_string(x / 16) + "," + std::to_string(y / 16) + "/" +
                 std::to_string(style));
}
bool LogScroll(Proc*, int x, int y) {
  gLog.push_back("scroll:" + std::to_string(x) + "," + std::to_string(y));
  return false;
}

// The slots are filled by position: start, end, start linked, switch in, switch out, select,
// cancel, help. Swapping two entries of the same type would still compile, and the log would then
// name the wrong callback.
constexpr TargetSelectionTemplate kLogged = {LogStart, LogEnd,    LogStartLinked, LogIn,
                                             LogOut,   LogSelect, LogCancel,      nullptr};

// Each test starts from cleared globals and drives the selection by whole frames with chosen keys
// held.
class TargetSelectionTest : public InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    rom.Install();
    sounds.Boot();
    InitKeyState(gKeyState);
    // Empty hooks keep camera and cursor entries out of the log unless a test installs the logging
    // ones.
    gInterfaceHooks = {};
    // The lock is a global count that a selection left open by an earlier test would still hold
    // up. The tests compare it with exact values, so it has to start at 0.
    logicLock = 0;
    gLog.clear();
    gSelectResult = 0;
    mapReload.Arm();
  }
  // A key counts as newly pressed when it was not held in the frame before, so the keys are fed
  // first and the frame then runs on them.
  void Frame(uint16_t held) {
    FeedKeyState(gKeyState, held);
    RunFrame();
  }
  // The second frame releases the key; without it, pressing the same key again would look like
  // holding it.
  void Press(uint16_t key) {
    Frame(key);
    Frame(0);
  }
  bool MapGraphicsReloaded() const { return mapReload.Reloaded(); }

  RomBuilder rom;
  // The probe is built from the ROM builder, and members are initialised in declaration order, so
  // rom has to stay declared above it.
  InterfaceSoundProbe sounds{rom};
  MapReloadProbe mapReload;
};

// The start itself makes the three opening calls, before any frame runs. Unit 1 is added second
// but lies above the origin, so it comes first in the ring and is the one switched in.
TEST_F(TargetSelectionTest, StartCallsItsCallbacksInOrderAndDoesNotSeeTheOpeningPress) {
  BuildList({{0, 1, 3}, {0, -1, 1}});
  FeedKeyState(gKeyState, kKeyA);  // the press that chose the command
  Proc* proc = StartTargetSelection(&kLogged);
  EXPECT_EQ(gLog, (std::vector<std::string>{"start", "linked", "in:1"}));
  // The start consumes the new press. The frame run below feeds no keys, so an A left standing
  // here would be answered as a choice.
  EXPECT_EQ(gKeyState->newPresses, 0);
  EXPECT_EQ(logicLock, 1);
  const TargetSelectionState* s = TargetSelectionOf(proc);
  EXPECT_EQ(s->current->unitId, 1);
  // The flag records that this selection raised the lock, and closing goes by it.
  EXPECT_EQ(s->flags, kTargetFlagPausedLogic);
  EXPECT_EQ(s->selectOverride, nullptr);
  RunFrame();
  EXPECT_EQ(gLog.size(), 3u) << "the opening A is not answered";
  EXPECT_TRUE(ProcIsLive(proc));
}

// The log says "linked" and not "linked:override", so the override is not yet stored while the
// opening callbacks run. A callback must not count on seeing it.
TEST_F(TargetSelectionTest, TheExStartStoresItsOverrideLastAndAAnswersThroughIt) {
  BuildList({{1, 0, 2}});
  Proc* proc = StartTargetSelectionEx(&kLogged, LogOverride);
  EXPECT_EQ(gLog, (std::vector<std::string>{"start", "linked", "in:2"}));
  EXPECT_EQ(TargetSelectionOf(proc)->selectOverride, LogOverride);
  gLog.clear();
  Frame(kKeyA);
  // The override takes the place of the template's onSelect: no "select:2" entry appears beside
  // it.
  EXPECT_EQ(gLog, std::vector<std::string>{"override:2"});
}

// Right and Down step to next, Left and Up to previous. Callbacks and sound depend on where the
// frame ends, not on the keys, so a step that comes back to its start is silent.
TEST_F(TargetSelectionTest, DirectionKeysStepTheRingWithASoundUnlessNothingChanges) {
  struct Case {
    const char* name;
    std::vector<Placed> placed;
    std::vector<uint16_t> presses;
    std::vector<std::string> log;
    std::vector<int> sounds;
  };
  // In the first case the ring is 1 above, 2 right, 3 below: Right goes 1 to 2, Down 2 to 3, Up 3
  // back to 2, with out logged before in each time. In the last case the list is spread, but one
  // step back and one step on still meet at the start.
  const Case cases[] = {
      {"Right goes clockwise, Up back",
       {{0, -1, 1}, {1, 0, 2}, {0, 1, 3}},
       {kKeyRight, kKeyDown, kKeyUp},
       {"out:1", "in:2", "out:2", "in:3", "out:3", "in:2"},
       {103}},
      {"a single candidate neither moves nor sounds",
       {{0, 1, 4}},
       {kKeyLeft, kKeyRight, kKeyUp, kKeyDown},
       {},
       {}},
      {"Left and Right in one frame end where they began",
       {{0, -1, 1}, {1, 0, 2}, {0, 1, 3}},
       {kKeyLeft | kKeyRight},
       {},
       {}},
      {"Up and Right in one frame on a spread list also cancel out",
       {{0, -1, 1}, {4, 0, 2}, {0, 1, 3}},
       {kKeyUp | kKeyRight},
       {},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    FeedKeyState(gKeyState, 0);  // the previous case's A released
    // The previous case left its selection open, so the lock it raised has to be cleared by hand
    // along with the procs.
    logicLock = 0;
    BuildList(c.placed);
    StartTargetSelection(&kLogged);
    gLog.clear();
    // Taking the sounds here discards what the start left behind, as the clear above does for the
    // log.
    sounds.Take();
    for (const uint16_t key : c.presses) Press(key);
    EXPECT_EQ(gLog, c.log);
    EXPECT_EQ(sounds.Take(), c.sounds);
  }
}

// The lock may belong to someone else, so a selection may lower it only if its own flag says it
// raised it. Both ways of closing have to obey this and have to call onEnd.
TEST_F(TargetSelectionTest, ClosingLowersTheLockOnlyWhenTheSelectionRaisedIt) {
  struct Case {
    const char* name;
    bool raisedLock;
    bool byCloseCall;  // else by the close bit of onSelect
  };
  const Case cases[] = {
      {"close bit, lock raised", true, false},
      {"close bit, lock not raised", false, false},
      {"CloseTargetSelection, lock raised", true, true},
      {"CloseTargetSelection, lock not raised", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    FeedKeyState(gKeyState, 0);  // the previous case's A released
    logicLock = 0;
    gLog.clear();
    BuildList({{1, 0, 2}});
    Proc* proc = StartTargetSelection(&kLogged);
    // The start has already raised the lock to 1. Dropping the flag makes that 1 look like another
    // holder's, and closing must then leave it alone.
    if (!c.raisedLock) TargetSelectionOf(proc)->flags &= ~kTargetFlagPausedLogic;
    if (c.byCloseCall) {
      // The call returns the root of tree 3, not the ended proc.
      EXPECT_EQ(CloseTargetSelection(proc), ProcTree(3));
    } else {
      // The close bit takes effect in the frame of the press; the proc is already gone when that
      // frame returns.
      gSelectResult = kMenuActionClose;
      Frame(kKeyA);
    }
    EXPECT_FALSE(ProcIsLive(proc));
    EXPECT_EQ(gLog.back(), "end");
    EXPECT_EQ(logicLock, c.raisedLock ? 0 : 1);
  }
}

// After onSelect, the selection scrolls the camera to the chosen tile and draws the cursor there,
// unless the callback's result has the handled bit. The candidate is at (5 + 1, 5), hence "6,5" in
// both entries.
TEST_F(TargetSelectionTest, TheHandledBitSkipsTheCameraStep) {
  struct Case {
    const char* name;
    uint8_t result;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {"handled", kMenuActionHandled, {"select:2"}},
      {"not handled", kMenuActionSoundConfirm, {"select:2", "scroll:6,5", "cursor:6,5/2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    FeedKeyState(gKeyState, 0);  // the previous case's A released
    gInterfaceHooks.drawMapCursor = LogCursor;
    gInterfaceHooks.startCameraScroll = LogScroll;
    BuildList({{1, 0, 2}});
    StartTargetSelection(&kLogged);
    // Clearing after the start removes the opening entries, so the log holds what the A press
    // caused.
    gLog.clear();
    gSelectResult = c.result;
    Frame(kKeyA);
    EXPECT_EQ(gLog, c.log);
  }
}

// A cancel callback that clears the routine must not end the selection. The frame of the press
// leaves the map graphics alone, they are reloaded within the next two frames, and the same proc
// then answers A again.
TEST_F(TargetSelectionTest, ACallbackThatLeavesForAScreenGetsTheMapBackAFrameLater) {
  // The changed copy lives as long as the test, because the selection is given its address and
  // goes on using the definition frames later.
  TargetSelectionTemplate screen = kLogged;
  screen.onCancel = LeaveForAScreen;
  BuildList({{1, 0, 2}});
  Proc* proc = StartTargetSelection(&screen);
  Frame(kKeyB);
  EXPECT_FALSE(MapGraphicsReloaded());
  Frame(0);
  Frame(0);
  EXPECT_TRUE(MapGraphicsReloaded());
  gLog.clear();
  Frame(0);
  Frame(kKeyA);
  EXPECT_EQ(gLog, std::vector<std::string>{"select:2"}) << "the loop runs again";
  EXPECT_TRUE(ProcIsLive(proc));
}

// The game data holds the definitions in this order; each command starts
// its own, and the cancels decide where B leads.
TEST(TargetSelectionDefs, TheNineteenDefinitionsInOrderWithTheirCallbacks) {
  struct Case {
    const char* name;
    // A reference, because the test compares addresses; a copied definition would never match its
    // place in the array.
    const TargetSelectionTemplate& definition;
    TargetSelectionTemplate callbacks;
  };
  // None of the rows has a linked-start or switch-out callback, and just the attack and rescue
  // rows have help. The two staff rows for tiles and units have no onSelect. Three rows cancel
  // with the camera variant: hostile staff, heal staff and staff unit.
  const Case cases[] = {
      {"HostileStaffTargetSel",
       HostileStaffTargetSel,
       {HostileStaffTargetSelStart, nullptr, nullptr, HostileStaffTargetSelSwitchIn, nullptr, StaffUnitChosen,
        CancelToActionMenuWithCamera, nullptr}},
      {"BarrierStaffTargetSel",
       BarrierStaffTargetSel,
       {BarrierStaffTargetSelStart, nullptr, nullptr, BarrierStaffTargetSelSwitchIn, nullptr, StaffUnitChosen,
        CancelToActionMenu, nullptr}},
      {"CureStaffTargetSel",
       CureStaffTargetSel,
       {CureStaffTargetSelStart, nullptr, nullptr, CureStaffTargetSelSwitchIn, nullptr, StaffUnitChosen,
        CancelToActionMenu, nullptr}},
      {"HealStaffTargetSel",
       HealStaffTargetSel,
       {HealStaffTargetSelStart, nullptr, nullptr, HealStaffTargetSelSwitchIn, nullptr, StaffUnitChosen,
        CancelToActionMenuWithCamera, nullptr}},
      {"RefreshTargetSel",
       RefreshTargetSel,
       {RefreshTargetSelStart, nullptr, nullptr, RefreshTargetSelSwitchIn, nullptr, RefreshTargetSelSelect,
        CancelToActionMenu, nullptr}},
      {"StaffTileTargetSel",
       StaffTileTargetSel,
       {nullptr, StaffTargetSelEnd, nullptr, nullptr, nullptr, nullptr, CancelToActionMenu, nullptr}},
      {"StaffUnitTargetSel",
       StaffUnitTargetSel,
       {StaffUnitTargetSelStart, StaffTargetSelEnd, nullptr, StaffUnitTargetSelSwitchIn, nullptr, nullptr,
        CancelToActionMenuWithCamera, nullptr}},
      {"StealTargetSel",
       StealTargetSel,
       {StealTargetSelStart, nullptr, nullptr, StealTargetSelSwitchIn, nullptr, StealTargetSelSelect,
        CancelToActionMenu, nullptr}},
      {"SummonTargetSel",
       SummonTargetSel,
       {SummonTargetSelStart, nullptr, nullptr, nullptr, nullptr, SummonTargetSelSelect, CancelToActionMenu,
        nullptr}},
      {"UnlockTargetSel",
       UnlockTargetSel,
       {UnlockTargetSelStart, nullptr, nullptr, nullptr, nullptr, UnlockTargetSelSelect, CancelToActionMenu,
        nullptr}},
      {"SupportTargetSel",
       SupportTargetSel,
       {SupportTargetSelStart, nullptr, nullptr, SupportTargetSelSwitchIn, nullptr, SupportTargetSelSelect,
        CancelToActionMenu, nullptr}},
      {"TalkTargetSel",
       TalkTargetSel,
       {TalkTargetSelStart, nullptr, nullptr, TalkTargetSelSwitchIn, nullptr, TalkTargetSelSelect,
        CancelToActionMenu, nullptr}},
      {"RepairTargetSel",
       RepairTargetSel,
       {RepairTargetSelStart, nullptr, nullptr, RepairTargetSelSwitchIn, nullptr, RepairTargetSelSelect,
        CancelToActionMenu, nullptr}},
      {"TradeTargetSel",
       TradeTargetSel,
       {TradeTargetSelStart, nullptr, nullptr, TradeTargetSelSwitchIn, nullptr, TradeTargetSelSelect,
        CancelToActionMenu, nullptr}},
      {"AttackTargetSel",
       AttackTargetSel,
       {AttackTargetSelStart, AttackTargetSelEnd, nullptr, AttackTargetSelSwitchIn, nullptr,
        AttackTargetSelSelect, AttackTargetSelCancel, AttackTargetSelHelp}},
      {"GiveTargetSel",
       GiveTargetSel,
       {GiveTargetSelStart, nullptr, nullptr, GiveTargetSelSwitchIn, nullptr, GiveTargetSelSelect,
        CancelToActionMenu, nullptr}},
      {"TakeTargetSel",
       TakeTargetSel,
       {TakeTargetSelStart, nullptr, nullptr, TakeTargetSelSwitchIn, nullptr, TakeTargetSelSelect,
        CancelToActionMenu, nullptr}},
      {"DropTargetSel",
       DropTargetSel,
       {DropTargetSelStart, nullptr, nullptr, nullptr, nullptr, DropTargetSelSelect, CancelToActionMenu,
        nullptr}},
      {"RescueTargetSel",
       RescueTargetSel,
       {RescueTargetSelStart, nullptr, nullptr, RescueTargetSelSwitchIn, nullptr, RescueTargetSelSelect,
        CancelToActionMenu, RescueTargetSelHelp}},
  };
  // A definition added without a row here fails the build, and the loop can index both arrays with
  // the same i.
  static_assert(std::size(cases) == kTargetSelectionDefCount);
  for (int i = 0; i < kTargetSelectionDefCount; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    const TargetSelectionTemplate& d = c.definition;
    const TargetSelectionTemplate& want = c.callbacks;
    // Equal addresses show that the name refers to element i itself, not to another definition
    // with the same callbacks.
    EXPECT_EQ(&d, &kTargetSelectionDefs[i]) << "position in the data";
    EXPECT_EQ(d.onStart, want.onStart);
    EXPECT_EQ(d.onEnd, want.onEnd);
    EXPECT_EQ(d.onStartLinked, want.onStartLinked);
    EXPECT_EQ(d.onSwitchIn, want.onSwitchIn);
    EXPECT_EQ(d.onSwitchOut, want.onSwitchOut);
    EXPECT_EQ(d.onSelect, want.onSelect);
    EXPECT_EQ(d.onCancel, want.onCancel);
    EXPECT_EQ(d.onHelp, want.onHelp);
  }
}

}  // namespace
