// The player phase on a small chapter driven by injected keys: the idle
// cursor's suspend save and automatic end, the destination choice (a valid
// tile, the unit's own tile, refused tiles, cancelling), the event's forced
// confirmation and the event's unit selection.
#include "mapplay/player_phase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/key_state.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/display/anim_sprite.h"
#include "engine/display/sprite_layers.h"
#include "engine/text/font.h"
#include "engine/ui/common.h"
#include "engine/ui/menu.h"
#include "mapplay/battle_map_main.h"
#include "mapplay/map_fade.h"
#include "mapplay/range_display.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "rules/action_data.h"
#include "rules/active_unit.h"
#include "rules/items.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_camera.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/mapview/move_unit.h"
#include "rules/movement_ranges.h"
#include "rules/save/save_memory.h"
#include "rules/save/suspend_save.h"
#include "rules/traps.h"
#include "rules/unit_actions.h"
#include "rules/unit_states.h"
#include "rules/unit_table.h"
#include "tests/harness/map/ascii_chapter.h"
#include "tests/harness/move_unit_rom.h"
#include "tests/harness/save/faulty_save_ram.h"

namespace {

// SetUp writes the walk table to this ROM address and then reads it back from the same one, so
// both uses must share this constant.
constexpr uint32_t kWalkTableAddress = 0x08300000;
// Set in the third case of the idle start test, where this bit alone keeps the phase at the free
// cursor although both player units have acted.
constexpr uint32_t kOptionNoAutoEnd = 1u << 14;
// The cases expect these ids as text, for example "104" or "107", so changing a value here also
// means changing the strings in the tables.
constexpr int kSoundRangeView = 104;
constexpr int kSoundArrowStart = 105;
constexpr int kPlayerPhaseSoundCancel = 107;
// Index into gProcTreeRoots. StartAtIdle and the other starters spawn the phase under it and Frame
// runs the same root. If the two differed, the phase would never advance.
constexpr int kPlayerPhasePhaseTree = 3;
// Used in three roles: the unit's id when the chapter is built, the slot given to UnitBySlot, and
// the value expected in UnitMap on the enemy's tile.
constexpr int kEnemyId = 0x81;
constexpr uint16_t kPlayerPhaseWeapon = 1;
constexpr uint16_t kPlayerPhaseStaff = 2;

// A: unit 1, B: unit 2, E: an enemy; walls close part of the field.
const std::vector<std::string> kPlayerPhaseField = {
    "...............", ".A....B........", "...............", "..###..........", "...........E...",
    "...............", "...............", "...............", "...............", "...............",
};

class PlayerPhaseTest : public AsciiChapterTest {
 protected:
  // Global state outlives a single test, so whatever the phase reads is reset here: procs,
  // sprites, moving units, options, play state, camera, active unit and keys.
  void SetUp() override {
    AsciiChapterTest::SetUp();
    ProcSystemInit();
    InitDefaultFont();
    ResetSpriteAnimPool();
    ResetSpriteLists();
    MoveUnitClearSlots();
    GameOptions() = 0;
    gPlayState.phase = kSidePlayer;
    gPlayState.flags = 0;
    gMapScreenState.flags = 0;
    gMapScreenState.resumed = 0;
    AddSilentSounds({kSoundRangeView, kSoundArrowStart, kPlayerPhaseSoundCancel, kSoundRefused});
    // The table must be in ROM before BuildMoveUnitSpriteTable below reads it.
    move_unit_rom::PutFullTable(rom_.Builder(), kWalkTableAddress);
    rom_.PutItem(kPlayerPhaseWeapon, Item(kPlayerPhaseWeapon, kItemWeapon, 0, 30, 10));
    rom_.PutItem(kPlayerPhaseStaff, Item(kPlayerPhaseStaff, kItemStaff, 4, 10, 10));
    // Columns and rows count from 0 at the top left, so A stands at (1, 1), B at (6, 1) and E at
    // (11, 4), and the walls cover (2, 3) to (4, 3). The cases' coordinates depend on this layout.
    BuildChapter(kPlayerPhaseField, {{'A', 1}, {'B', 2}, {'E', kEnemyId}});
    BuildMoveUnitSpriteTable(ConsoleAddress<const uint8_t>(kWalkTableAddress));
    // The limits come from the size of the built map, so this has to follow BuildChapter.
    SetCameraLimitsForMap(gBattleMapGrids.width, gBattleMapGrids.height);
    gMapScreenState.cameraX = 0;
    gMapScreenState.cameraY = 0;
    SetActiveUnitPointer(nullptr);
    // Starts with no key held over from an earlier test.
    FeedKeyState(gKeyState, 0);
  }

  // The active unit is dropped before the base class tears down, so no pointer to one of this
  // test's units is left for the next test.
  void TearDown() override {
    SetActiveUnitPointer(nullptr);
    AsciiChapterTest::TearDown();
  }

  // One frame: keys, then the moving units and the phase's tree.
  static void Frame(uint16_t held = 0) {
    FeedKeyState(gKeyState, held);
    // Each frame begins with empty sprite lists, so entries queued in one frame do not pile up
    // over the long runs of frames in these tests.
    ResetSpriteLists();
    ProcRunTree(gProcTreeRoots[kMoveUnitProcTree]);
    ProcRunTree(gProcTreeRoots[kPlayerPhasePhaseTree]);
  }

  // Looks the phase up by its script each time, so it yields null once the phase has ended. The
  // idle start test relies on that.
  static Proc* Phase() { return ProcFindByScript(kPlayerPhaseScript); }

  // The label of the script's part that runs: the last one before the
  // command the phase will execute next, -1 before the first.
  static int CurrentLabel() {
    const Proc* phase = Phase();
    if (!phase) return -1;
    // Walks back from the command before the next one, down to the first command of the script.
    // With a label at index 0 and the next command at index 3, it looks at 2, 1 and 0 and returns
    // the argument of the label at 0.
    for (const ProcCommand* c = phase->currentCommand - 1; c >= phase->scriptStart; --c) {
      if (c->opcode == PROC_LABEL) return c->argument;
    }
    return -1;
  }

  // The phase started and run to the free cursor.
  static Proc* StartAtIdle() {
    ProcSpawn(kPlayerPhaseScript, kPlayerPhasePhaseTree);
    Frame();
    // The phase can end itself during that first frame, so it is looked up again here instead of
    // returning the pointer from ProcSpawn.
    return Phase();
  }

  // The phase jumped to its destination choice with `unit` just selected,
  // the cursor on it, run until the choice waits for keys.
  static Proc* StartChoosing(MapUnit* unit) {
    Proc* phase = ProcSpawn(kPlayerPhaseScript, kPlayerPhasePhaseTree);
    // Active unit, movement map and cursor are prepared before the jump, because the commands
    // after the label work on them.
    SetActiveUnit(unit);
    GenerateUnitMovementMap(unit);
    SetCursorTile(unit->x, unit->y);
    ProcGotoLabel(phase, kPlayerPhaseChooseDestination);
    // Stops as soon as the choice is the waiting routine and gives up after five frames. A phase
    // that never gets there is still returned, so callers assert the routine before going on.
    for (int frame = 0; frame < 5 && phase->routine != PlayerPhaseChooseDestination; ++frame) Frame();
    return phase;
  }

  // Sounds taken since the last call, in a fixed order.
  std::string Sounds() {
    std::string played;
    for (int id : {kSoundRangeView, kSoundArrowStart, kPlayerPhaseSoundCancel, kSoundRefused}) {
      // Taking a sound also uses it up, so a second call reports only newer ones. Some tests call
      // Sounds() and ignore the result just to discard what was played during setup. The text
      // follows the order of this list, not the order of playing: 107 before 108, whichever came
      // first.
      if (!TakeSound(id)) continue;
      if (!played.empty()) played += ' ';
      played += std::to_string(id);
    }
    return played;
  }

  static std::vector<int> MoveScript() {
    std::vector<int> codes;
    // Copies up to and including the end mark. The buffer size bounds the loop in case no end mark
    // was written.
    for (int n = 0; n < kMoveScriptBufferSize; ++n) {
      codes.push_back(gBattleMapGrids.MoveScriptBuffer[n]);
      if (codes.back() == kStepEnd) break;
    }
    return codes;
  }
};

TEST_F(PlayerPhaseTest, TheIdleStartWritesSuspendPointZeroAndEndsThePhaseWhenNobodyCanAct) {
  struct Case {
    const char* name;
    bool everyoneActed;
    uint32_t options;
    // Whether the phase still exists after its first frame.
    bool phaseGoesOn;
  };
  const Case cases[] = {
      {"units can act", false, 0, true},
      {"nobody can act: the phase ends itself", true, 0, false},
      {"nobody can act, automatic end off", true, kOptionNoAutoEnd, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    // Every case gets newly initialised save memory, so a valid suspend save found below cannot be
    // left over from the case before.
    FaultySaveRam::Install();
    InitSaveRamFirstTime();
    GameOptions() = c.options;
    UnitBySlot(1)->state = c.everyoneActed ? kUnitActed : 0;
    UnitBySlot(2)->state = c.everyoneActed ? kUnitActed : 0;
    // Both values differ from the ones expected below, so the checks pass only if the idle start
    // really changes them.
    gActionData.suspendPoint = kSuspendPointAfterAction;
    gMapScreenState.resumed = 1;

    Proc* phase = StartAtIdle();
    EXPECT_EQ(gActionData.suspendPoint, kSuspendPointPlayerIdle);
    EXPECT_TRUE(IsSuspendSaveValid(3));
    EXPECT_EQ(gMapScreenState.resumed, 0);  // a suspend save was written
    if (c.phaseGoesOn) {
      ASSERT_NE(phase, nullptr);
      EXPECT_EQ(phase->routine, PlayerPhaseIdleRoutine);
      EXPECT_EQ(CurrentLabel(), kPlayerPhaseIdle);
    } else {
      EXPECT_EQ(phase, nullptr);
    }
  }
}

TEST_F(PlayerPhaseTest, TheIdleCursorOpensTheMapMenuAndTheMinimapAndCyclesWithL) {
  struct Case {
    const char* name;
    int x, y;
    uint16_t keys;
    // Whether the tile under the cursor is copied to gPlayState, which in this table happens only
    // when A opens the menu.
    bool cursorRemembered;
    std::string sounds;
    bool fading = false;
    int menuColumn = -1;  // -1: no menu
  };
  const Case cases[] = {
      {"A on an empty tile: the map menu on the right, with its opening sound", 4, 6, kKeyA, true, "104",
       false, 23},
      {"A right of the middle: the map menu on the left", 8, 6, kKeyA, true, "104", false, kMenuFirstColumn},
      {"Start: the minimap", 4, 6, kKeyStart, false, ""},
      {"Start with Select held: nothing", 4, 6, kKeyStart | kKeySelect, false, ""},
      {"L: the next unit", 4, 6, kKeyL, false, "107"},
      {"A while the map fades: nothing", 4, 6, kKeyA, false, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    Proc* phase = StartAtIdle();
    ASSERT_NE(phase, nullptr);
    // Discards sounds from the start, so the comparison below covers the key alone.
    Sounds();
    // The cases' tiles have no zero coordinate, so a remembered cursor that is still (0, 0) shows
    // it was not written.
    gPlayState.cursorX = gPlayState.cursorY = 0;
    SetCursorTile(c.x, c.y);
    // The fade starts before the key goes down, so it is already running when the phase reads A.
    if (c.fading) StartMapFade(0);
    Frame(c.keys);
    // A second frame without keys gives the script time to return to its idle label, which the
    // checks below expect even with the menu open.
    Frame();
    EXPECT_EQ(Sounds(), c.sounds);
    // The menu's words at the side's column (its frame reaches further
    // left, holding its hand).
    const MenuProc* menu = FindMenu();
    // On the right side the first item's column is 24, so 23 is compared. Without a menu the
    // result is -1, the default in the table.
    EXPECT_EQ(menu ? menu->items[0]->column - 1 : -1, c.menuColumn);
    EXPECT_EQ(gPlayState.cursorX, c.cursorRemembered ? c.x : 0);
    EXPECT_EQ(gPlayState.cursorY, c.cursorRemembered ? c.y : 0);
    EXPECT_EQ(phase->routine, PlayerPhaseIdleRoutine);
    EXPECT_EQ(CurrentLabel(), kPlayerPhaseIdle);
    EXPECT_EQ(ActiveUnit(), nullptr);
  }
}

TEST_F(PlayerPhaseTest, ReturnLabelsLeadBackToTheCursorOrTheDestinationChoice) {
  struct Case {
    const char* name;
    int label;
    bool activeUnit;
    ProcRoutine routine;  // where the phase waits afterwards
  };
  const Case cases[] = {
      {"back from the status screen", kPlayerPhaseFromStatus, false, PlayerPhaseIdleRoutine},
      {"after the camera step", kPlayerPhaseAdjustCamera, false, PlayerPhaseIdleRoutine},
      {"after the chapter-end event", kPlayerPhaseAfterChapterEnd, false, PlayerPhaseIdleRoutine},
      {"after a map fade", kPlayerPhaseAfterFade, true, PlayerPhaseChooseDestination},
      {"back to the destination choice", kPlayerPhaseFromStatusDestination, true,
       PlayerPhaseChooseDestination},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    MoveUnitClearSlots();
    // Rebuilding the chapter gives each case units in their starting state, whatever the case
    // before did to them.
    BuildChapter(kPlayerPhaseField, {{'A', 1}, {'B', 2}, {'E', kEnemyId}});
    Proc* phase = ProcSpawn(kPlayerPhaseScript, kPlayerPhasePhaseTree);
    SetActiveUnitPointer(nullptr);
    MapUnit* unit = UnitBySlot(1);
    // The two labels that lead to the destination choice need a selected unit and its movement
    // map. The others start without an active unit.
    if (c.activeUnit) {
      SetActiveUnit(unit);
      GenerateUnitMovementMap(unit);
    }
    SetCursorTile(8, 6);
    // Puts a moving unit on the field so that the chapter-end case can show that its label removes
    // it.
    MoveUnitSpawnForUnit(UnitBySlot(2));
    ProcGotoLabel(phase, static_cast<int16_t>(c.label));
    // The number of frames differs by label, so the loop runs until the expected routine waits,
    // ten frames at most. The check after it catches a label that leads elsewhere.
    for (int frame = 0; frame < 10 && phase->routine != c.routine; ++frame) Frame();
    EXPECT_EQ(phase->routine, c.routine);
    if (c.label == kPlayerPhaseAfterChapterEnd) {
      EXPECT_FALSE(IsAnyMoveUnitActive());
    }
  }
}

// Each case starts a normal choice for unit 1 at (1, 1), then changes the unit or the map, moves
// the cursor and presses the keys. There are three outcomes: confirmed, back to the free cursor,
// or still choosing.
TEST_F(PlayerPhaseTest, TheDestinationChoiceConfirmsRefusesAndCancels) {
  struct Case {
    const char* name;
    bool movingAgain;
    int x, y;  // the cursor when the key goes down
    uint16_t keys;
    bool confirmed;
    bool backToIdle;
    std::string sounds;
    int cursorX, cursorY;       // afterwards
    bool onBallista = false;    // the unit rides a ballista
    bool ballistaTrap = false;  // another ballista stands at (5, 2)
    bool ring = false;          // the cursor's tile holds the first ring's value
  };
  const Case cases[] = {
      {"A on a reachable tile", false, 4, 2, kKeyA, true, false, "", 4, 2},
      {"A on the unit's own tile", false, 1, 1, kKeyA, true, false, "", 1, 1},
      {"A on another unit", false, 6, 1, kKeyA, false, false, "108", 6, 1},
      {"A beyond the movement", false, 9, 1, kKeyA, false, false, "108", 9, 1},
      {"A on a wall", false, 3, 3, kKeyA, false, false, "108", 3, 3},
      {"no key: still choosing", false, 4, 2, 0, false, false, "", 4, 2},
      {"B: back to the free cursor at the unit", false, 4, 2, kKeyB, false, true, "107", 1, 1},
      {"B while moving again: refused", true, 4, 2, kKeyB, false, false, "108", 4, 2},
      {"L: the cursor back on the unit", false, 4, 2, kKeyL, false, false, "107", 1, 1},
      {"A and B together: B wins", false, 4, 2, kKeyA | kKeyB, false, true, "107", 1, 1},
      {"a ballista's tile, on foot", false, 5, 2, kKeyA, true, false, "", 5, 2, false, true},
      {"riding a ballista: another ballista", false, 5, 2, kKeyA, false, false, "108", 5, 2, true, true},
      {"riding a ballista: a plain tile", false, 4, 2, kKeyA, true, false, "", 4, 2, true, true},
      {"A on the ring around the movement", false, 4, 2, kKeyA, false, false, "108", 4, 2, false, false,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    MoveUnitClearSlots();
    BuildChapter(kPlayerPhaseField, {{'A', 1}, {'B', 2}, {'E', kEnemyId}});
    MapUnit* unit = UnitBySlot(1);
    Proc* phase = StartChoosing(unit);
    ASSERT_EQ(phase->routine, PlayerPhaseChooseDestination);
    // This also uses up the arrow's sound, so the later comparison sees only what the key caused.
    EXPECT_EQ(Sounds(), "105");  // the arrow starts on the unit
    // While a destination is being chosen, a moving unit stands in for the map unit, which is why
    // the unit itself is expected to be hidden as long as the choice goes on.
    EXPECT_NE(MoveUnitFindForUnit(unit), nullptr);
    EXPECT_EQ(gMapScreenState.flags & kMapFlagCursorInRange, kMapFlagCursorInRange);
    // These changes come after the choice has started, so they affect only how the key is
    // answered, not how the choice is set up.
    if (c.movingAgain) unit->state |= kUnitDoneForTurn;
    if (c.onBallista) unit->state |= kUnitOnBallista;
    // The trap also stands in the case of a rider confirming a plain tile. That shows that the
    // refusal depends on the chosen tile, not on a ballista being somewhere on the map.
    if (c.ballistaTrap) AddTrap(5, 2, kTrapBallista, 0);
    // The grid is indexed row first. A tile holding exactly kReachableCost must be refused, so the
    // limit is exclusive: only smaller costs can be confirmed.
    if (c.ring) gBattleMapGrids.MovementMap[c.y][c.x] = kReachableCost;

    SetCursorTile(c.x, c.y);
    // One frame without keys lets the choice follow the moved cursor before the key arrives.
    Frame();
    Frame(c.keys);
    EXPECT_EQ(Sounds(), c.sounds);
    EXPECT_EQ(gMapScreenState.cursorX, c.cursorX);
    EXPECT_EQ(gMapScreenState.cursorY, c.cursorY);
    if (c.confirmed) {
      // The choice has stopped waiting but the script has not reached another label yet, so the
      // current label is still that of the choice.
      EXPECT_EQ(phase->routine, nullptr);
      EXPECT_EQ(CurrentLabel(), kPlayerPhaseChooseDestination);
    } else if (c.backToIdle) {
      // Cancelling needs one more frame before the idle routine is waiting again. The unit must
      // then be visible and back in UnitMap with its id 1.
      Frame();
      EXPECT_EQ(phase->routine, PlayerPhaseIdleRoutine);
      EXPECT_EQ(CurrentLabel(), kPlayerPhaseIdle);
      EXPECT_EQ(unit->state & kUnitHidden, 0u);
      EXPECT_EQ(gBattleMapGrids.UnitMap[1][1], 1);
    } else {
      EXPECT_EQ(phase->routine, PlayerPhaseChooseDestination);
      EXPECT_EQ(unit->state & kUnitHidden, kUnitHidden);
    }
  }
}

// The views wait in the same routine as the destination choice. These enemies have no item or only
// a weapon, so there is no second range to switch to and A ends the view.
TEST_F(PlayerPhaseTest, RangeViewsOfOtherUnitsEndOnAWithoutAMove) {
  struct Case {
    const char* name;
    int label;
    int viewed;  // 0: no active unit
    std::vector<uint16_t> enemyItems;
    std::string shownSounds;
    uint8_t shownFlags;
  };
  const Case cases[] = {
      {"an enemy's ranges", kPlayerPhaseOtherUnitRanges, kEnemyId, {}, "104", kMapFlagRangeSquares},
      {"an enemy with only a weapon",
       kPlayerPhaseOtherUnitRanges,
       kEnemyId,
       {kPlayerPhaseWeapon},
       "104",
       kMapFlagRangeSquares},
      {"every enemy's ranges", kPlayerPhaseAllEnemyRanges, 0, {}, "104", kMapFlagRangeSquares | 0x08},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    MoveUnitClearSlots();
    BuildChapter(kPlayerPhaseField, {{'A', 1}, {'B', 2}, {'E', kEnemyId, 1, 1, c.enemyItems}});
    Proc* phase = ProcSpawn(kPlayerPhaseScript, kPlayerPhasePhaseTree);
    SetActiveUnitPointer(nullptr);
    MapUnit* viewed = c.viewed ? UnitBySlot(c.viewed) : nullptr;
    if (viewed) SetActiveUnit(viewed);
    SetCursorTile(8, 6);
    // The comparison below covers the whole flags value, so this bit, set here on purpose, must be
    // gone once the view is shown.
    gMapScreenState.flags = kMapFlagCursorInRange;
    ProcGotoLabel(phase, static_cast<int16_t>(c.label));
    Frame();
    EXPECT_EQ(Sounds(), c.shownSounds);
    EXPECT_EQ(gMapScreenState.flags, c.shownFlags);
    EXPECT_EQ(phase->routine, PlayerPhaseChooseDestination);

    // A on a tile no one may stop on: the view ends where the cursor is.
    Frame(kKeyA);
    EXPECT_EQ(Sounds(), "107");
    // The cancel sound comes in the frame of the key, while the idle routine is checked one frame
    // later.
    Frame();
    EXPECT_EQ(phase->routine, PlayerPhaseIdleRoutine);
    EXPECT_EQ(gMapScreenState.flags, 0);
    EXPECT_EQ(gMapScreenState.cursorX, 8);
    EXPECT_EQ(gMapScreenState.cursorY, 6);
    if (viewed) {
      EXPECT_EQ(viewed->state & kUnitHidden, 0u);
      // Ending the view puts the enemy's id back on its own tile, while the cursor stays at (8,
      // 6).
      EXPECT_EQ(gBattleMapGrids.UnitMap[viewed->y][viewed->x], kEnemyId);
    }
  }
}

// With a usable weapon and a usable staff, A on a tile no one may stop on
// flips the view between the attack and the staff ranges instead of ending it.
TEST_F(PlayerPhaseTest, ARangeViewOfWeaponAndStaffTogglesBetweenThem) {
  struct Case {
    const char* name;
    int label;
    int viewed;  // 0: no active unit
  };
  const Case cases[] = {
      {"an enemy's ranges", kPlayerPhaseOtherUnitRanges, kEnemyId},
      {"every enemy's ranges", kPlayerPhaseAllEnemyRanges, 0},
  };
  constexpr uint16_t kAttackView = kRangeKindMove | kRangeKindAttack;
  constexpr uint16_t kStaffView = kRangeKindMove | kRangeKindStaff;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    MoveUnitClearSlots();
    BuildChapter(kPlayerPhaseField,
                 {{'A', 1}, {'B', 2}, {'E', kEnemyId, 1, 1, {kPlayerPhaseWeapon, kPlayerPhaseStaff}}});
    Proc* phase = ProcSpawn(kPlayerPhaseScript, kPlayerPhasePhaseTree);
    SetActiveUnitPointer(nullptr);
    if (c.viewed) SetActiveUnit(UnitBySlot(c.viewed));
    SetCursorTile(8, 6);
    gMapScreenState.flags = kMapFlagCursorInRange;
    // The parity of this counter goes with the view, so it has to start from a known even value.
    gMapScreenState.rangeViewCounter = 0;
    ProcGotoLabel(phase, static_cast<int16_t>(c.label));
    Frame();
    EXPECT_EQ(Sounds(), "104");

    int counter = 0;
    // Three rounds check a full cycle: counter 0 shows attack, 1 shows staff and 2 shows attack
    // again. Each A adds one.
    for (uint16_t mask : {kAttackView, kStaffView, kAttackView}) {
      SCOPED_TRACE(counter);
      EXPECT_EQ(gMapScreenState.rangeViewCounter, counter);
      EXPECT_EQ(phase->routine, PlayerPhaseChooseDestination);
      // Looked up anew in each round, so that the mask is read from the display that is showing
      // now and not from an earlier one.
      Proc* display = ProcFindByScript(kRangeDisplayScript);
      ASSERT_NE(display, nullptr);
      EXPECT_EQ(ProcUserArea<RangeDisplayState>(display)->mask, mask);
      Frame(kKeyA);
      Frame();
      EXPECT_EQ(Sounds(), "104");  // shown again, not cancelled
      ++counter;
    }
  }
}

// Follows a choice from the arrow to the step codes in MoveScriptBuffer, which end with kStepEnd
// even when there is no step at all.
TEST_F(PlayerPhaseTest, AConfirmedDestinationBecomesTheWalk) {
  struct Case {
    const char* name;
    int x, y;
    std::vector<int> script;
  };
  const Case cases[] = {
      {"two steps right, one down", 3, 2, {kStepRight, kStepRight, kStepDown, kStepEnd}},
      {"the unit's own tile: no step", 1, 1, {kStepEnd}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    MoveUnitClearSlots();
    BuildChapter(kPlayerPhaseField, {{'A', 1}, {'B', 2}, {'E', kEnemyId}});
    MapUnit* unit = UnitBySlot(1);
    Proc* phase = StartChoosing(unit);
    ASSERT_EQ(phase->routine, PlayerPhaseChooseDestination);
    // The arrow follows the cursor a tile at a time: right, right, down.
    for (int x = 2; x <= c.x; ++x) {
      SetCursorTile(x, 1);
      Frame();
    }
    SetCursorTile(c.x, c.y);
    Frame();
    // Cleared first, so the check below shows that confirming a destination does not set an action
    // by itself.
    gActionData.actionId = 0;
    Frame(kKeyA);
    // The key frame confirms, and the following frame carries the script on to the walk.
    Frame();
    EXPECT_EQ(MoveScript(), c.script);
    EXPECT_EQ(gActionData.destinationX, c.x);
    EXPECT_EQ(gActionData.destinationY, c.y);
    EXPECT_EQ(gActionData.actionId, 0);
    // More than one code means at least one real step before the end mark. The unit's own tile
    // gives only the end mark, so movement is not checked there.
    if (c.script.size() > 1) {
      EXPECT_TRUE(MoveUnitIsAnyMoving());
    }
  }
}

TEST_F(PlayerPhaseTest, BInTheActionMenuKeepsTheDrawnRoute) {
  // A detour (down, right, up) where one step right is the shortest path:
  // coming back from the action menu, the same detour is walked again.
  MapUnit* unit = UnitBySlot(1);
  Proc* phase = StartChoosing(unit);
  ASSERT_EQ(phase->routine, PlayerPhaseChooseDestination);
  // Moves from (1, 1) through (1, 2) and (2, 2) to (2, 1), a frame per tile. A newly computed
  // shortest path would be a single step right, so the two routes cannot be confused.
  for (const auto& [x, y] : {std::pair{1, 2}, std::pair{2, 2}, std::pair{2, 1}}) {
    SetCursorTile(x, y);
    Frame();
  }
  const std::vector<int> detour = {kStepDown, kStepRight, kStepUp, kStepEnd};
  gActionData.actionId = 0;
  Frame(kKeyA);
  Frame();
  ASSERT_EQ(MoveScript(), detour);
  // The test skips the rest of the walk and jumps straight to the action's label, so the walking
  // unit is removed by hand.
  MoveUnitEndAll();

  // B in the action menu: no action, nothing done this turn.
  gActionData.actionId = kUnitActionNone;
  gMapScreenState.doneThisTurn = 0;
  ProcGotoLabel(phase, kPlayerPhaseCarryOutAction);
  for (int frame = 0; frame < 8 && phase->routine != PlayerPhaseChooseDestination; ++frame) Frame();
  ASSERT_EQ(phase->routine, PlayerPhaseChooseDestination);
  // The unit must still be at its starting tile, because the detour is walked from there again.
  EXPECT_EQ(unit->x, 1);
  EXPECT_EQ(unit->y, 1);
  // Wipes the first walk's codes, so finding the detour below proves that it was written again.
  std::fill(std::begin(gBattleMapGrids.MoveScriptBuffer), std::end(gBattleMapGrids.MoveScriptBuffer), 0);
  // The test does not move the cursor before this A, so the route can only come from what the
  // phase kept.
  Frame(kKeyA);
  Frame();
  EXPECT_EQ(MoveScript(), detour);
}

// Applies the rules of the A key without a key press: a good tile ends the wait, and a bad one is
// refused with the same sound 108.
TEST_F(PlayerPhaseTest, TheForcedConfirmTakesAGoodTileAndGivesUpOnABadOne) {
  struct Case {
    const char* name;
    int x, y;
    bool confirmed;
    std::string sounds;
  };
  const Case cases[] = {
      {"a reachable tile", 4, 2, true, ""},
      {"another unit's tile: refused once", 6, 1, false, "108"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    MoveUnitClearSlots();
    BuildChapter(kPlayerPhaseField, {{'A', 1}, {'B', 2}, {'E', kEnemyId}});
    Proc* phase = StartChoosing(UnitBySlot(1));
    ASSERT_EQ(phase->routine, PlayerPhaseChooseDestination);
    Sounds();
    SetCursorTile(c.x, c.y);
    Frame();

    ForceDestinationConfirm();
    // Checked before any frame runs, so the call itself must take the phase out of the waiting
    // routine.
    EXPECT_NE(phase->routine, PlayerPhaseChooseDestination);
    Frame();
    EXPECT_EQ(Sounds(), c.sounds);
    if (c.confirmed) {
      EXPECT_EQ(phase->routine, nullptr);
    } else {
      EXPECT_EQ(phase->routine, PlayerPhaseChooseDestination);
      // Further frames show that a refused request is used up. If it stayed pending, the refusal
      // would sound again in each of them.
      Frame();
      Frame();
      EXPECT_EQ(Sounds(), "");  // no refusal in every frame
      EXPECT_EQ(phase->routine, PlayerPhaseChooseDestination);
    }
  }
}

// A request made at the free cursor must leave the waiting routine as it is, since there is no
// destination to confirm.
TEST_F(PlayerPhaseTest, TheForcedConfirmWaitsForTheDestinationChoice) {
  Proc* phase = StartAtIdle();
  ASSERT_EQ(phase->routine, PlayerPhaseIdleRoutine);
  ForceDestinationConfirm();
  EXPECT_EQ(phase->routine, PlayerPhaseIdleRoutine);
}

TEST_F(PlayerPhaseTest, AnEventSelectsAUnitForThePhase) {
  MapUnit* first = UnitBySlot(1);
  MapUnit* second = UnitBySlot(2);

  PlayerPhaseSelectUnitByEvent(second);  // no phase: nothing
  EXPECT_EQ(ActiveUnit(), nullptr);

  // The first unit is now selected, hidden and replaced by a moving unit, so the switch below has
  // something to undo.
  Proc* phase = StartChoosing(first);
  ASSERT_EQ(phase->routine, PlayerPhaseChooseDestination);
  // The same bit that the view of every enemy's ranges shows. It is set here so that the test can
  // see the selection clear it.
  gMapScreenState.flags |= 0x08;
  PlayerPhaseSelectUnitByEvent(second);
  // From here to the next frame, the checks cover what the call does at once: the first unit is
  // restored to the map and loses its moving unit, while the move origin and the cursor go to the
  // second.
  EXPECT_EQ(ActiveUnit(), second);
  EXPECT_EQ(first->state & kUnitHidden, 0u);
  EXPECT_EQ(second->state & kUnitHidden, 0u);
  EXPECT_EQ(gBattleMapGrids.UnitMap[first->y][first->x], 1);
  EXPECT_EQ(gMoveOrigin.x, second->x);
  EXPECT_EQ(gMoveOrigin.y, second->y);
  EXPECT_EQ(gMapScreenState.cursorX, second->x);
  EXPECT_EQ(gMapScreenState.cursorY, second->y);
  EXPECT_EQ(gMapScreenState.flags & 0x08, 0);
  EXPECT_EQ(MoveUnitFindForUnit(first), nullptr);
  Frame();
  EXPECT_EQ(phase->routine, PlayerPhaseIdleRoutine);
}

}  // namespace
