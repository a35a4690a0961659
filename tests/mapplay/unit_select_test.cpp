// Picking units with the map cursor: what a unit under the cursor is to the
// player, the order of the L key's cycle, and how the cursor moves by keys.
#include "mapplay/unit_select.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/core/key_state.h"
#include "engine/core/play_state.h"
#include "mapplay/battle_map_main.h"
#include "mapplay/camera_glide.h"
#include "port/core/io_registers.h"
#include "rules/mapview/map_camera.h"
#include "rules/mapview/map_screen_state.h"
#include "tests/harness/map/ascii_chapter.h"

namespace {

// Checks the rules behind choosing a unit on the map, calling each function directly instead of
// running the player's turn. Tests edit unit records, the phase and the map flags after the
// chapter is built, refresh the unit maps where a lookup by tile depends on them, and then read
// the cursor from the shared map screen state. The key tests feed one frame of held keys before
// each cursor step, since the step both reads the new presses and removes some of them.
constexpr int kNeverActsCharacter = 2;
constexpr uint32_t kUnitSelectAbilityNeverActs = 0x100000;

class UnitSelectTest : public AsciiChapterTest {
 protected:
  void SetUp() override {
    AsciiChapterTest::SetUp();
    ProcSystemInit();
    InitKeyState(gKeyState);
    // The special character and the two object classes go into the ROM here, before any test
    // builds its chapter, so tests can later point a unit at them by number.
    CharacterSheet idle = Character(kNeverActsCharacter, kFootClass);
    idle.abilities = kUnitSelectAbilityNeverActs;
    rom_.PutCharacter(kNeverActsCharacter, idle);
    ClassSheet object = Class(kObjectClassA);
    rom_.PutClass(kObjectClassA, object);
    rom_.PutClass(kObjectClassB, Class(kObjectClassB));
  }
};

// Player units 1-9 in a row at y = 1 (x = id), one enemy, one other-army unit.
const std::vector<std::string> kUnitSelectRow = {
    "............",
    ".123456789..",
    "............",
    "..E.O.......",
};

TEST_F(UnitSelectTest, KindsOfUnitsUnderTheCursor) {
  BuildChapter(kUnitSelectRow, {{'1', 1}, {'E', 0x81}, {'O', 0x41}});
  struct Case {
    const char* name;
    int id;  // 0: no unit
    int phase;
    uint32_t state;
    int status;
    int character;
    bool preparations;
    int kind;
  };
  // The rows also fix which rule wins. Having acted beats being asleep, so that unit is done;
  // belonging to another side than the phase beats having acted, so an acted enemy is view-only.
  // During preparations the phase 0x80 is ignored and the player's side stays selectable.
  const Case cases[] = {
      {"no unit", 0, 0x00, 0, 0, 1, false, kSelectNone},
      {"own unit", 1, 0x00, 0, 0, 1, false, kSelectable},
      {"acted", 1, 0x00, kUnitActed, 0, 1, false, kSelectDone},
      {"never acts", 1, 0x00, 0, 0, kNeverActsCharacter, false, kSelectDone},
      {"asleep", 1, 0x00, 0, kStatusSleep, 1, false, kSelectViewOnly},
      {"berserk", 1, 0x00, 0, kStatusBerserk, 1, false, kSelectViewOnly},
      {"silenced is still commanded", 1, 0x00, 0, kStatusSilence, 1, false, kSelectable},
      {"acted and asleep", 1, 0x00, kUnitActed, kStatusSleep, 1, false, kSelectDone},
      {"an enemy in the player phase", 0x81, 0x00, 0, 0, 1, false, kSelectViewOnly},
      {"an acted enemy in the player phase", 0x81, 0x00, kUnitActed, 0, 1, false, kSelectViewOnly},
      {"an enemy in its own phase", 0x81, 0x80, 0, 0, 1, false, kSelectable},
      {"the other army", 0x41, 0x00, 0, 0, 1, false, kSelectViewOnly},
      {"preparations: the player side", 1, 0x80, 0, 0, 1, true, kSelectable},
      {"preparations: an enemy", 0x81, 0x80, 0, 0, 1, true, kSelectViewOnly},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MapUnit* unit = c.id ? UnitBySlot(c.id) : nullptr;
    if (unit) {
      // Every field is written in every case because the cases share the same few units; otherwise
      // a status from one row would carry over to the next.
      unit->state = c.state;
      unit->status = static_cast<uint16_t>(c.status);
      unit->character = CharacterSheetOf(c.character);
    }
    gPlayState.phase = static_cast<uint8_t>(c.phase);
    gMapScreenState.flags = c.preparations ? kMapFlagPreparations : 0;
    EXPECT_EQ(UnitSelectKind(unit), c.kind);
  }
}

TEST_F(UnitSelectTest, ObjectClassesHaveNoStatusScreen) {
  BuildChapter(kUnitSelectRow, {{'1', 1}});
  MapUnit* unit = UnitBySlot(1);
  const std::pair<int, bool> cases[] = {{kFootClass, true}, {kObjectClassA, false}, {kObjectClassB, false}};
  for (const auto& [klass, regular] : cases) {
    SCOPED_TRACE(klass);
    unit->unitClass = ClassSheetOf(klass);
    EXPECT_EQ(IsRegularClassUnit(unit), regular);
  }
}

// Units 2, 3, 4, 6, 7 and 9 are each ruled out for a different reason, which leaves 1, 5 and 8.
// From unit 5 the search goes to 8, passes 9 and wraps round to 1.
TEST_F(UnitSelectTest, TheLCycleSkipsUnitsThatCannotActAndWraps) {
  BuildChapter(kUnitSelectRow,
               {{'1', 1}, {'2', 2}, {'3', 3}, {'4', 4}, {'5', 5}, {'6', 6}, {'7', 7}, {'8', 8}, {'9', 9}});
  UnitBySlot(2)->state = kUnitActed;
  UnitBySlot(3)->status = kStatusSleep;
  UnitBySlot(4)->state = kUnitDead;
  UnitBySlot(6)->state = kUnitHidden;
  UnitBySlot(7)->status = kStatusBerserk;
  UnitBySlot(9)->state = kUnitGone;
  RefreshUnitAndFogMaps();
  struct Case {
    const char* name;
    int x;
    int y;
    std::vector<int> order;  // the x (= id) of the cursor after each press
  };
  const Case cases[] = {
      {"from an empty tile", 0, 0, {1, 5, 8, 1, 5}},
      {"from unit 5", 5, 1, {8, 1, 5, 8}},
      {"from an unable unit", 2, 1, {5, 8, 1}},
      {"from an enemy's tile", 2, 3, {1, 5}},
  };
  // An enemy on (2, 3) starts the search at unit 1, as an empty tile does.
  MapUnit* enemy = UnitBySlot(0x81);
  // The chapter placed no enemy, so slot 0x81 is filled by hand and the maps refreshed again to
  // put it on its tile.
  WipeUnitRecord(enemy);
  enemy->character = CharacterSheetOf(1);
  enemy->unitClass = ClassSheetOf(kFootClass);
  enemy->x = 2;
  enemy->y = 3;
  RefreshUnitAndFogMaps();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set once per case: each later press starts from the unit the previous press landed on.
    SetCursorTile(c.x, c.y);
    std::vector<int> order;
    for (size_t n = 0; n < c.order.size(); ++n) {
      SelectNextUnitFromTile();
      order.push_back(gMapScreenState.cursorX);
      EXPECT_EQ(gMapScreenState.cursorY, 1);
    }
    EXPECT_EQ(order, c.order);
  }
}

// The only unit has acted, so the search must come to an end after finding nobody and leave the
// cursor on (3, 2).
TEST_F(UnitSelectTest, TheLCycleWithNobodyAbleLeavesTheCursor) {
  BuildChapter(kUnitSelectRow, {{'1', 1}});
  UnitBySlot(1)->state = kUnitActed;
  SetCursorTile(3, 2);
  SelectNextUnitFromTile();
  EXPECT_EQ(gMapScreenState.cursorX, 3);
  EXPECT_EQ(gMapScreenState.cursorY, 2);
}

TEST_F(UnitSelectTest, TheLCycleScrollsUnderThePlayerPhase) {
  std::vector<std::string> rows(30, std::string(30, '.'));
  rows[25][25] = '1';
  BuildChapter(rows, {{'1', 1}});
  gMapScreenState.cameraX = gMapScreenState.cameraY = 0;
  // The phase process has to exist before the call, since the glide is expected to be started as
  // its child.
  Proc* phase = ProcSpawn(kPlayerPhaseScript, 3);
  SetCursorTile(1, 1);
  SelectNextUnitFromTile();
  const Proc* glide = ProcFindByScript(kCameraGlideScript);
  ASSERT_NE(glide, nullptr);
  EXPECT_EQ(glide->parent, phase);
  // No frame has been run, so the cursor is on the distant unit at once while the camera still has
  // to travel there.
  EXPECT_EQ(gMapScreenState.cursorX, 25);
  EXPECT_EQ(gMapScreenState.cursorY, 25);
}

TEST_F(UnitSelectTest, TheCursorMovesByKeys) {
  struct Case {
    const char* name;
    std::vector<uint16_t> held;  // per frame
    std::vector<int> shownX;     // after each frame
    // Left empty where the A key plays no part, and then not compared.
    std::vector<bool> aKept;     // whether a new A press survives the frame
  };
  constexpr uint16_t kA = kKeyA;
  constexpr uint16_t kB = kKeyB;
  constexpr uint16_t kR = kKeyRight;
  // The cursor starts at pixel 32. A tap gives 36, 40, 44, 48 and runs on after the key is
  // released; with B the steps are 40, 48. From 36, which is no multiple of 8, B still moves 4
  // pixels, to 40. In the last row A is dropped at 36 but kept at 48, where the cursor rests on a
  // tile.
  const Case cases[] = {
      {"a tap: 4 pixels a frame", {kR, 0, 0, 0}, {36, 40, 44, 48}, {}},
      {"B held: a tile every two frames at 8 pixels",
       {kB | kR, kB | kR, kB | kR, kB | kR, kB | kR, kB},
       {40, 48, 56, 64, 72, 80},
       {}},
      {"B held, cursor between tiles: slow until on an 8-pixel step", {kR, kB | kR}, {36, 40}, {}},
      {"A between tiles is dropped, on a tile kept",
       {kR, kR | kA, kR, kR, kR | kA},
       {36, 40, 44, 48, 48},
       {false, false, false, false, true}},
  };
  BuildChapter(kUnitSelectRow, {});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts each case with no key held, so a direction held at the end of the last case is a new
    // press again.
    InitKeyState(gKeyState);
    gMapScreenState.cameraX = gMapScreenState.cameraY = 0;
    SetCursorTile(2, 2);
    std::vector<int> shown;
    std::vector<bool> kept;
    for (uint16_t held : c.held) {
      FeedKeyState(gKeyState, held);
      MovePlayerCursorByKeys();
      shown.push_back(gMapScreenState.cursorShownX);
      // Read after the move, because the move is what removes the A press from the new presses.
      kept.push_back((gKeyState->newPresses & kKeyA) != 0);
      EXPECT_EQ(gMapScreenState.cursorShownY, 32);
    }
    EXPECT_EQ(shown, c.shownX);
    if (!c.aKept.empty()) {
      EXPECT_EQ(kept, c.aKept);
    }
  }
}

TEST_F(UnitSelectTest, BetweenTilesOnlySelectAndTheDirectionsStay) {
  BuildChapter(kUnitSelectRow, {});
  InitKeyState(gKeyState);
  SetCursorTile(2, 2);
  FeedKeyState(gKeyState, kKeyRight);
  MovePlayerCursorByKeys();
  ASSERT_EQ(gMapScreenState.cursorShownX % 16, 4);
  const uint16_t all = 0x3FF;
  // A frame with nothing held, without moving the cursor: Right was down before, and only after a
  // release does it count as a new press along with the others.
  FeedKeyState(gKeyState, 0);
  FeedKeyState(gKeyState, all);
  MovePlayerCursorByKeys();
  // 0x3FF & 0xFCF4 is 0x0F4, which is Select and the four directions; A, B, Start and both
  // shoulder buttons are removed.
  EXPECT_EQ(gKeyState->newPresses, all & 0xFCF4);
}

}  // namespace
