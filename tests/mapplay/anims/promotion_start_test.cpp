// Promotion start: the class options a unit's class gives, the map's
// animation lock around the class change, the trainees' check in its order,
// and the value the class-change flow is given.
#include "mapplay/anims/promotion_start.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "flow/world_map.h"
#include "rules/action_data.h"
#include "rules/battle_unit.h"
#include "rules/items.h"
#include "rules/mapview/map_animations.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/mapview/move_unit.h"
#include "screens/class_change.h"
#include "tests/harness/map/battle_map_fixture.h"
#include "tests/harness/map/map_reload_probe.h"

namespace {

// The cases that use this class expect the requester to end without a class-change flow, so it has
// to be a class without an entry in PromotionTable.
constexpr int kNoPromotionClass = 3;

// The caller halts at once and does no work of its own. It only has to stay alive as the parent
// whose holdCount the tests read.
const ProcCommand kCallerScript[] = {
    ProcCmdHalt(),
    ProcCmdEnd(),
};

struct Trainee {
  int character;
  int klass;
};
constexpr Trainee kTraineeA = {7, 61};
constexpr Trainee kTraineeB = {18, 71};
constexpr Trainee kTraineeC = {24, 62};

// Each test starts a requester under caller_, steps process tree 3 until the requester has
// decided, then lets the flow finish and checks that the animation lock and the caller's hold are
// back at zero.
class PromotionStartTest : public BattleMapTest {
 protected:
  // The base fixture is set up first. Sheets and items go into the ROM image before Install, and
  // the caller is spawned after ProcSystemInit so that it belongs to the fresh process system.
  void SetUp() override {
    BattleMapTest::SetUp();
    ProcSystemInit();
    MoveUnitClearSlots();
    MakeMap(10, 10);
    gPlayState = {};
    gMapScreenState.animationLockCount = 0;
    std::memset(&gBattleActor, 0, sizeof gBattleActor);
    std::memset(&gBattleTarget, 0, sizeof gBattleTarget);
    for (int klass : {1, kNoPromotionClass, 52, 62, 61, 71}) rom_.PutClass(klass, Class(klass));
    for (int character : {1, kTraineeA.character, kTraineeB.character, kTraineeC.character}) {
      rom_.PutCharacter(character, Character(character, 1));
    }
    rom_.PutItem(1, Item(1, kItemWeapon, 0, 30, 10));
    rom_.PutItem(100, Item(100, 0, 0, 1, 10));
    rom_.Install();
    // Root 3 is the tree that RunUntilFlow and RunUntilDone step, so the caller and what starts
    // below it run there.
    caller_ = ProcSpawn(kCallerScript, 3);
  }

  // The slot is wiped before it is filled, so a case inherits nothing from the one before. Fields
  // such as state or items must therefore be set after this call. The sheet lookups need the ROM
  // to be installed.
  MapUnit* Unit(int id, int character, int klass, int level = 5) {
    MapUnit* unit = UnitBySlot(id);
    WipeUnitRecord(unit);
    unit->character = CharacterSheetOf(character);
    unit->unitClass = ClassSheetOf(klass);
    unit->level = static_cast<int8_t>(level);
    unit->x = unit->y = 1;
    return unit;
  }

  // Both lookups go by script and are made anew on each call, so a null result tells that the
  // process has ended or was never started.
  static Proc* Start() { return ProcFindByScript(kPromotionStartScript); }
  static Proc* Flow() { return ProcFindByScript(kClassChangeFlowScript); }

  // Frames until the class-change flow starts (its requester decided), or
  // -1 when the requester ends without one.
  static int RunUntilFlow() {
    // The flow is looked for before the requester, which is still alive when its flow starts.
    // Running out of the 20 frames also gives -1, so a caller that must know the requester ended
    // checks Start() as well.
    for (int frame = 1; frame <= 20; ++frame) {
      ProcRunTree(gProcTreeRoots[3]);
      if (Flow()) return frame;
      if (!Start()) return -1;
    }
    return -1;
  }

  // Frames until the requester has ended. The class change itself is the
  // flow's tests' matter: here the flow goes straight on to its end, which
  // gives the map back.
  static int RunUntilDone() {
    // No flow is running when the class has no promotion. Then the jump is skipped and the loop
    // just steps the requester to its own end.
    if (Proc* flow = Flow()) {
      // The flow's children are ended before the jump, so nothing it had started below itself runs
      // on beside the refresh.
      EndChildProcs(flow);
      ProcGotoLabel(flow, kClassChangeMapRefreshLabel);
    }
    for (int frame = 1; frame <= 20; ++frame) {
      ProcRunTree(gProcTreeRoots[3]);
      if (!Start()) return frame;
    }
    return -1;
  }

  bool MapGraphicsReloaded() const { return mapReload.Reloaded(); }

  Proc* caller_ = nullptr;
  MapReloadProbe mapReload;
};

TEST_F(PromotionStartTest, TheTableHasTheClassesOptions) {
  struct Case {
    int klass;
    int first, second;
  };
  const Case cases[] = {{0, 0, 0},   {1, 3, 0},     {52, 97, 0},  {62, 37, 45},
                        {71, 10, 6}, {126, 17, 56}, {127, 39, 57}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.klass);
    EXPECT_EQ(PromotionTable[c.klass][0], c.first);
    EXPECT_EQ(PromotionTable[c.klass][1], c.second);
  }
  // The spot checks above see seven rows only. Counting the rows with at least one option also
  // catches an entry added or lost elsewhere; a row such as 3, 0 counts once.
  int withEntry = 0;
  for (const auto& entry : PromotionTable) withEntry += (entry[0] || entry[1]) ? 1 : 0;
  EXPECT_EQ(withEntry, 43);
}

TEST_F(PromotionStartTest, AMapItemOffersTheClassesPromotionsUnderTheAnimationLock) {
  struct Case {
    const char* name;
    int klass;
    bool flow;
    // 0 when the class has a single option, which is then the forced class; 1 when there are two.
    // The value in the row without a flow is not read.
    int choice;
    int forcedClass;
  };
  const Case cases[] = {
      {"class 52: one promotion", 52, true, 0, 97},
      {"class 62: a choice of two", 62, true, 1, 0},
      {"no promotion", kNoPromotionClass, false, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mapReload.Arm();
    // The unit is level 5, below the level 10 the trainee check asks for, and the item still
    // starts the flow.
    Unit(0x02, 1, c.klass);
    // The on-map start is handed only the caller. It takes the unit and the item slot from the
    // action data, so both must be set before the call.
    gActionData.subject = 0x02;
    gActionData.itemSlot = 3;
    StartPromotionItemMapProc(caller_);
    ASSERT_NE(Start(), nullptr);
    EXPECT_EQ(gMapScreenState.animationLockCount, 1) << "the map animations pause for the class change";
    EXPECT_EQ(caller_->holdCount, 1) << "the caller waits";
    // This pointer is read again after the frames below. That holds because the requester outlives
    // the start of its flow.
    const PromotionStartProc* start = ProcUserArea<PromotionStartProc>(Start());
    EXPECT_EQ(start->mode, kPromotionOnMap);
    EXPECT_EQ(start->character, 1);
    EXPECT_EQ(start->unit, UnitBySlot(0x02));
    EXPECT_EQ(start->itemSlot, 3);

    if (c.flow) {
      ASSERT_EQ(RunUntilFlow(), 4) << "three frames' wait, then the decision";
      EXPECT_EQ(start->choice, c.choice);
      if (c.choice == 0) {
        EXPECT_EQ(start->forcedClass, c.forcedClass);
      }
      EXPECT_EQ(start->state, kPromotionRunning);
      const ClassChangeFlowProc* flow = ProcUserArea<ClassChangeFlowProc>(Flow());
      EXPECT_EQ(flow->character, 1);
      EXPECT_EQ(flow->value, 1);
      // While the flow is up the map must not have been restored yet; that comes with the flow's
      // end.
      EXPECT_FALSE(MapGraphicsReloaded());
    }
    // The flow (or, without a promotion, the decision) gives the map back.
    EXPECT_GT(RunUntilDone(), 0);
    EXPECT_EQ(gMapScreenState.animationLockCount, 0);
    EXPECT_EQ(caller_->holdCount, 0);
    if (!c.flow) {
      EXPECT_TRUE(MapGraphicsReloaded()) << "the decision itself restores the map";
    }
  }
}

TEST_F(PromotionStartTest, AMenuItemShowsTheItemOverTheActiveWeaponAndLeavesTheMapAlone) {
  struct Case {
    const char* name;
    int slot;
    // The item word both battle units should show: 100 | 1 << 8 is 356, the word put in item slot
    // 1. With slot -1 the preset 77 must remain.
    int weaponBefore;
  };
  const Case cases[] = {
      {"item slot 1", 1, 100 | 1 << 8},
      {"no slot", -1, 77},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MapUnit* unit = Unit(0x03, 1, 62);
    unit->items[0] = static_cast<uint16_t>(1 | 30 << 8);
    unit->items[1] = static_cast<uint16_t>(100 | 1 << 8);
    unit->weaponExp[0] = 1;
    // 77 matches neither item word of the unit, so finding it afterwards proves the field was left
    // as it was.
    gBattleActor.weaponBefore = gBattleTarget.weaponBefore = 77;
    gBattleTarget.statusInflicted = 2;
    StartPromotionFromItemMenu(caller_, unit, c.slot);
    EXPECT_EQ(gBattleActor.weaponBefore, c.weaponBefore);
    EXPECT_EQ(gBattleTarget.weaponBefore, c.weaponBefore);
    // The weapon field follows the unit's active weapon in both cases; only weaponBefore carries
    // the promotion item.
    EXPECT_EQ(gBattleActor.weapon, UnitActiveWeapon(unit));
    EXPECT_EQ(gBattleTarget.weapon, UnitActiveWeapon(unit));
    EXPECT_EQ(gBattleTarget.statusInflicted, kNoStatusInflicted);
    ASSERT_NE(Start(), nullptr);
    EXPECT_EQ(ProcUserArea<PromotionStartProc>(Start())->mode, kPromotionFromMenu);
    EXPECT_EQ(ProcUserArea<PromotionStartProc>(Start())->itemSlot, c.slot);
    ASSERT_GT(RunUntilFlow(), 0);
    EXPECT_GT(RunUntilDone(), 0);
    EXPECT_EQ(gMapScreenState.animationLockCount, 0);
  }
}

// The check goes from 7 to 18 to 24. A trainee who is present but dead, gone, below level 10 or
// out of the trainee class passes the turn on, while one who is absent ends the chain, so an
// eligible 24 is not reached when 18 is missing.
TEST_F(PromotionStartTest, TheTraineeCheckPromotesTheFirstEligibleTraineeInTheChain) {
  struct TraineeUnit {
    Trainee trainee;
    int level;
    uint32_t state;
    int klass;  // 0: the trainee class
  };
  struct Case {
    const char* name;
    std::vector<TraineeUnit> units;
    int promoted;  // 0 none
  };
  const Case cases[] = {
      {"7 eligible", {{kTraineeA, 10, 0, 0}, {kTraineeB, 10, 0, 0}}, 7},
      {"7 below level 10, 18 eligible", {{kTraineeA, 9, 0, 0}, {kTraineeB, 10, 0, 0}}, 18},
      {"7 dead, 18 eligible", {{kTraineeA, 12, kUnitDead, 0}, {kTraineeB, 10, 0, 0}}, 18},
      {"7 gone, 18 promoted already", {{kTraineeA, 12, kUnitGone, 0}, {kTraineeB, 10, 0, 1}}, 0},
      {"7 absent, 18 eligible", {{kTraineeB, 15, 0, 0}}, 0},
      {"7 and 18 not eligible, 24 eligible",
       {{kTraineeA, 9, 0, 0}, {kTraineeB, 3, 0, 0}, {kTraineeC, 10, 0, 0}},
       24},
      {"18 absent, 24 eligible", {{kTraineeA, 9, 0, 0}, {kTraineeC, 10, 0, 0}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Units of the previous case would otherwise count as present and keep the chain going where a
    // case needs a trainee to be absent.
    WipeAllUnitRecords();
    int id = 1;
    for (const TraineeUnit& u : c.units) {
      MapUnit* unit = Unit(id++, u.trainee.character, u.klass ? u.klass : u.trainee.klass, u.level);
      // Set after Unit(), which wipes the whole record.
      unit->state = u.state;
    }
    // All four fields start nonzero, so the combined value below is 0 only if the check cleared
    // every one of them.
    gBattleActor.weapon = gBattleActor.weaponBefore = 5;
    gBattleTarget.weapon = gBattleTarget.weaponBefore = 6;
    StartTraineePromotionCheck(caller_);
    EXPECT_EQ(
        gBattleActor.weapon | gBattleActor.weaponBefore | gBattleTarget.weapon | gBattleTarget.weaponBefore,
        0);
    EXPECT_EQ(gBattleTarget.statusInflicted, kNoStatusInflicted);
    ASSERT_NE(Start(), nullptr);
    EXPECT_EQ(ProcUserArea<PromotionStartProc>(Start())->mode, kPromotionTraineeCheck);
    const int frames = RunUntilFlow();
    if (c.promoted) {
      ASSERT_GT(frames, 0);
      EXPECT_EQ(ProcUserArea<ClassChangeFlowProc>(Flow())->character, c.promoted);
      EXPECT_EQ(ProcUserArea<PromotionStartProc>(Start())->choice, 1) << "every trainee class has two";
      EXPECT_GT(RunUntilDone(), 0);
    } else {
      // -1 alone could also mean that the frames ran out, so the next line confirms that the
      // requester is gone.
      EXPECT_EQ(frames, -1);
      EXPECT_EQ(Start(), nullptr) << "nothing to do ends the check";
    }
    EXPECT_EQ(caller_->holdCount, 0);
  }
}

// The same eligible trainee is promoted on each route, so the route is the only thing that can
// change the value.
TEST_F(PromotionStartTest, RouteThreeGivesTheFlowFifteen) {
  struct Case {
    int route;
    int value;
  };
  const Case cases[] = {{0, 1}, {2, 1}, {3, 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.route);
    // The trainee is set up anew at level 10 for each route, whatever the previous round left in
    // the slot.
    WipeAllUnitRecords();
    Unit(0x01, kTraineeA.character, kTraineeA.klass, 10);
    gPlayState.route = static_cast<uint8_t>(c.route);
    StartTraineePromotionCheck(caller_);
    ASSERT_GT(RunUntilFlow(), 0);
    EXPECT_EQ(ProcUserArea<ClassChangeFlowProc>(Flow())->value, c.value);
    EXPECT_GT(RunUntilDone(), 0);
  }
}

}  // namespace
