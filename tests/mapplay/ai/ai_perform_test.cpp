// Computer players' decisions played out on the map, with the process trees
// stepped as the main loop steps them: what each decision kind writes into
// the action data and where the unit ends up, the ballista mounted before a
// shot, walks hidden in the fog, a walk cut short by an unseen unit, the
// target cursor's frames and the keys that end it, and the closing weapon
// choice that a unit killed in its own attack never makes.
#include "mapplay/ai/ai_perform.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/key_state.h"
#include "engine/core/main_loop.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/display/sprite_layers.h"
#include "engine/text/font.h"
#include "events/event_interpreter.h"
#include "events/event_triggers.h"
#include "mapplay/ai/ai_phase.h"
#include "mapplay/ai/ai_retreat.h"
#include "mapplay/camera_glide.h"
#include "port/core/io_registers.h"
#include "rules/action_data.h"
#include "rules/active_unit.h"
#include "rules/battle_setup.h"
#include "rules/battle_strikes.h"
#include "rules/battle_unit.h"
#include "rules/chapter_data.h"
#include "rules/items.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/mapview/move_unit.h"
#include "rules/traps.h"
#include "rules/unit_actions.h"
#include "rules/unit_table.h"
#include "tests/harness/event_script.h"
#include "tests/harness/map/ascii_chapter.h"
#include "tests/harness/map_play_keys.h"
#include "tests/mapplay/map_play_chapter.h"

namespace {

// The item numbers are free to choose as long as they differ and fit in a byte, because Full packs
// them into the low half of an item word. SetUp writes a sheet for each one before the rom is
// installed.
constexpr int kAiPerformSword = 1;
constexpr int kAiPerformLance = 2;
constexpr int kAiPerformBallista = 53;
constexpr int kHealStaff = 75;
constexpr int kVulnerary = 108;
// The enemy and its ally share the bit 0x80, the same value Build stores as the phase; the
// player's id has no such bit.
constexpr int kEnemy = 0x81;
constexpr int kAlly = 0x82;
constexpr int kPlayer = 0x01;
// Bounds the loop in Perform, so that a process tree that never finishes fails the test with
// `ended` false instead of hanging it.
constexpr int kFrameLimit = 2000;
constexpr int kCursorLayer = 4;
// The first word of an event list entry, which tells how the words after it are read;
// SetLocationEvent and the talk test build such entries.
constexpr uint32_t kLocationEntryKind = 5;
constexpr uint32_t kTalkEntryKind = 3;
constexpr int kChestTerrain = 33;

// Packs an item word with the kind in the low byte and 30 in the high byte. The shift binds
// tighter than the bar, so kind 1 gives 1 | 0x1E00 = 0x1E01. The 30 is the same for each kind,
// whatever its sheet says.
uint16_t Full(int kind) { return static_cast<uint16_t>(kind | 30 << 8); }

// Every strike of the battle misses, so that both sides stand.
const uint32_t kAllMiss[] = {kStrikeOpening | kStrikeMiss, kStrikeByTarget | kStrikeMiss, kStrikeListEnd};
// The attacker misses and the target's answer kills it.
const uint32_t kAttackerDies[] = {kStrikeOpening | kStrikeMiss, kStrikeByTarget | 60u << kStrikeDamageShift,
                                  kStrikeListEnd};

// A parent that only halts: it stays alive while the target cursor runs as its child, so its hold
// count can still be read once the cursor has gone.
const ProcCommand kHolderScript[] = {ProcCmdName("HOLDER"), ProcCmdHalt(), ProcCmdEnd()};

// What a perform showed while it ran.
struct Watched {
  // Frames stepped until the perform ended; the settling frames afterwards are not counted.
  int frames = 0;
  // Stays false when the frame limit was reached first, so tests assert it before they trust the
  // other results.
  bool ended = false;
  bool walkShown = false;    // the unit's moving sprite walked
  bool cursorShown = false;  // the target cursor ran
  bool cameraMoved = false;  // "GENS" ran
};

// Looks at the layer's sprite list as the last frame left it, so it has to be called right after a
// frame is stepped. It answers for any sprite in that layer, not just the cursor.
bool CursorDrawnThisFrame() { return gSpriteLayers.heads[kCursorLayer].next != nullptr; }

// Plays one recorded decision at a time. A test calls Build for the map and a clean state, then
// changes what its case needs, then Decide to record the decision and Perform to run it, and at
// last reads gActionData, gAiDecision and the unit. Build resets the phase, the fog and the action
// data, so changes made before it are lost.
class AiPerformTest : public AsciiChapterTest {
 protected:
  void SetUp() override {
    AsciiChapterTest::SetUp();
    // Five movement points let E at (2,1) reach (7,1), the tile beside P at (8,1), in a straight
    // walk.
    PutWalkingClass(kFootClass, 5, FootCosts());
    rom_.PutCharacter(1, Character(1, kFootClass));
    rom_.PutCharacter(2, Character(2, kFootClass));
    PutWeapon(kAiPerformSword, 0, 3, 0x11);
    PutWeapon(kAiPerformLance, 1, 8, 0x11);
    // The range byte holds the least distance in its high half and the greatest in its low half,
    // so 0x3A reaches from 3 to 10 tiles.
    PutWeapon(kAiPerformBallista, 3, 10, 0x3A);
    ItemSheet staff = Item(kHealStaff, kItemStaff, 4, 20, 10);
    staff.range = 0x11;
    rom_.PutItem(kHealStaff, staff);
    rom_.PutItem(kVulnerary, Item(kVulnerary, 0, 9, 3, 10));
    // Events the actions may start end at once.
    EventScript().End().PlaceAt(rom_.Builder(), kFixedEventDirectScript);
    // Everything put into the rom above has to be there before this call; a later addition, as in
    // SetEventList, needs its own Install.
    rom_.Install();
    BootMapPlayGame();
    InitDefaultFont();
  }

  // Type, might and range vary; a hit of 100 and the 30 in the sheet are the same for each weapon
  // here. Range and might are cut to a byte.
  void PutWeapon(int kind, int type, int might, int range) {
    ItemSheet sheet = Item(kind, kItemWeapon, type, 30, 10);
    sheet.range = static_cast<uint8_t>(range);
    sheet.might = static_cast<uint8_t>(might);
    sheet.hit = 100;
    rom_.PutItem(kind, sheet);
  }

  // The chapter, the enemy phase and sturdy units.
  void Build(const std::vector<std::string>& rows, const std::vector<AsciiUnit>& units) {
    BuildChapter(rows, units);
    for (const AsciiUnit& u : units) {
      MapUnit* unit = UnitBySlot(u.id);
      // Each unit starts with 40 of 40, so one scripted strike of 60 kills and a list of misses
      // leaves 40 to compare with.
      unit->maxHp = unit->hp = 40;
      // Fills the experience of each weapon type, so that a low rank does not keep a unit from its
      // swords, lances, ballista or staff.
      for (uint8_t& rank : unit->weaponExp) rank = 255;
    }
    // Defaults for the enemy phase without fog. The fog test overwrites both after Build and then
    // has to refresh the maps again.
    gPlayState.phase = 0x80;
    gPlayState.fogVision = 0;
    // Cleared for each case, since the tests loop over cases and a value left by the last one
    // could make a check pass by accident.
    gAiPhase = AiPhaseState{};
    gActionData = ActionData{};
    // Comes last because the maps are worked out from the units, the phase and the fog set above.
    RefreshUnitAndFogMaps();
  }

  // The chapter's event list `list` holds the one entry.
  void SetEventList(int list, const std::vector<uint32_t>& entry) {
    // Builds two blocks: the list, whose words end with a zero word, and the chapter's record,
    // which points to it. The record is new and zeroed, so a second call replaces the first list
    // instead of adding to it.
    std::vector<uint8_t> bytes;
    const auto put = [](std::vector<uint8_t>& out, uint32_t w) {
      // Writes a word with its lowest byte first: 0x12345678 becomes 78 56 34 12.
      for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(w >> 8 * i));
    };
    for (uint32_t word : entry) put(bytes, word);
    put(bytes, 0);
    const uint32_t listAt = rom_.Builder().Add(bytes);
    std::vector<uint8_t> record(kChapterEventDataBytes, 0);
    // Pointers take four bytes each, so the one for `list` starts at byte 4 * list; the others
    // stay zero.
    for (int i = 0; i < 4; ++i) record[4 * list + i] = static_cast<uint8_t>(listAt >> 8 * i);
    // The record goes to the chapter named in gPlayState, so the map has to be built before this
    // is called.
    rom_.PutChapterAsset(GetChapterInfo(gPlayState.chapter)->eventDataAsset, rom_.Builder().Add(record));
    rom_.Install();
  }

  // A visit event at (x, y).
  void SetLocationEvent(uint32_t script, int x, int y) {
    // The last word packs x in the low byte, y in the next and the visit kind above them: for (5,
    // 1) the low half is 5 | 1 << 8 = 0x105.
    SetEventList(kEventListLocation,
                 {kLocationEntryKind, script, static_cast<uint32_t>(x | y << 8 | kLocationVisit << 16)});
  }

  // The last four arguments change meaning with the kind: tileX and tileY are a wall's tile for an
  // attack without a target, tileX is a direction for an exit, and for a talk slot, tileX and
  // tileY hold unit ids.
  static void Decide(int id, int kind, int x, int y, int target = 0, int slot = 0, int tileX = 0,
                     int tileY = 0) {
    // The current unit is set before anything is recorded, and the old decision is cleared so that
    // none of its fields carry over.
    gAiCurrentUnitId = static_cast<uint8_t>(id);
    SetActiveUnitPointer(UnitBySlot(id));
    ClearAiDecision();
    // The order differs from this helper's own: the position comes first and the kind third.
    RecordAiDecision(x, y, kind, target, slot, tileX, tileY);
  }

  // Starts "E_CPPERFORM" in the logic tree, as the decision loop's child
  // would run, and steps the frames until it ends.
  Watched Perform(uint16_t keys = 0) {
    Watched watched;
    // Taken before the run, because the unit may leave the map or die during it; the pointer then
    // still serves for looking up its moving sprite.
    const MapUnit* unit = UnitBySlot(gAiDecision.unit);
    ProcSpawn(kAiPerformScript, 2);
    // Samples once after each frame, and each flag stays set once seen, so a walk or cursor that
    // lasts only part of the run is still noted.
    for (; watched.frames < kFrameLimit && ProcFindByScript(kAiPerformScript); ++watched.frames) {
      RunMapPlayFrame(keys);
      const MoveUnit* mu = MoveUnitFindForUnit(unit);
      // The moving sprite need not exist in each frame, hence the test for null before it is asked
      // whether it moves.
      if (mu && MoveUnitIsMoving(mu)) watched.walkShown = true;
      if (ProcFindByScript(kAiTargetCursorScript)) watched.cursorShown = true;
      if (ProcFindByScript(kCameraGlideScript)) watched.cameraMoved = true;
    }
    // Read before the settling frames, so that a perform which only finishes during those does not
    // count as ended.
    watched.ended = !ProcFindByScript(kAiPerformScript);
    // Whatever the perform left behind settles (fades, popups).
    for (int n = 0; n < 200; ++n) RunMapPlayFrame(0);
    return watched;
  }
};

// The string's index is y and the place in it is x: E stands at (2, 1), A at (6, 1) and P at (8,
// 1). Tests list only the units they need.
const std::vector<std::string> kRow = {
    "..............",  //
    "..E...A.P.....",  //
    "..............",  //
    "..............",  //
};

TEST_F(AiPerformTest, EachKindFillsTheActionDataAndPlacesTheUnit) {
  struct Case {
    const char* name;
    int kind;
    int x, y;
    int target, slot, tileX, tileY;
    // Expected.
    int actionId;
    int actionTarget;
    // Both attacks are decided with slot 1 but expect 0 here, since equipping moves the weapon to
    // the front first. Staves and items keep the slot they were decided with.
    int itemSlot;
    int targetX, targetY;
    bool cursor;
  };
  // E at (2,1) holds {lance, sword, heal staff, vulnerary}; A is its ally
  // at (6,1), P the player's unit at (8,1).
  const Case cases[] = {
      {"a move walks and does nothing more", kAiDecisionMove, 5, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, false},
      {"an attack equips its slot", kAiDecisionAttack, 7, 1, kPlayer, 1, 0, 0, kUnitActionAttack, kPlayer, 0,
       0, 0, true},
      {"a pointed ally only shows the cursor", kAiDecisionPointAtAlly, 5, 1, kAlly, 0, 0, 0, 0, 0, 0, 0, 0,
       true},
      {"a staff on the ally", kAiDecisionStaff, 5, 1, kAlly, 2, 0, 0, kUnitActionUseItem, kAlly, 2, 0, 0,
       true},
      {"a staff without a target shows no cursor", kAiDecisionStaff, 5, 1, 0, 2, 0, 0, kUnitActionUseItem, 0,
       2, 0, 0, false},
      {"an item on itself", kAiDecisionUseItem, 4, 1, 0, 3, 0, 0, kUnitActionUseItemNoTarget, 0, 3, 0, 0,
       false},
      {"an attack with a slot", kAiDecisionAttackWithSlot, 7, 1, kPlayer, 1, 0, 0, kUnitActionAttack, kPlayer,
       0, 0, 0, false},
      {"the second summon", kAiDecisionSecondSummon, 3, 1, 0, 0, 0, 0, kUnitActionSecondSummon, 0, 0, 0, 0,
       false},
      {"an item on a tile", kAiDecisionUseItemOnTile, 3, 2, 0, 0, 4, 3, kUnitActionPickLock, 0, 0, 4, 3,
       false},
      {"a talk shows the unit in tileY", kAiDecisionTalk, 5, 1, 1, 0, 0, kAlly, 0, 0, 0, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build(kRow, {{'E',
                  kEnemy,
                  kFootClass,
                  1,
                  {Full(kAiPerformLance), Full(kAiPerformSword), Full(kHealStaff), Full(kVulnerary)}},
                 {'A', kAlly},
                 {'P', kPlayer, kFootClass, 1, {Full(kAiPerformLance)}}});
    // Lowered from 40 after Build, so that the heal staff has something to restore.
    UnitBySlot(kAlly)->hp = 10;
    // With misses on both sides E survives its attacks, and its position and state can be checked
    // in each case.
    SetScriptedStrikeList(reinterpret_cast<const uint8_t*>(kAllMiss));
    Decide(kEnemy, c.kind, c.x, c.y, c.target, c.slot, c.tileX, c.tileY);
    const Watched watched = Perform();
    ASSERT_TRUE(watched.ended);
    const MapUnit* unit = UnitBySlot(kEnemy);
    EXPECT_EQ(gActionData.subject, kEnemy);
    EXPECT_EQ(gActionData.actionId, c.actionId);
    EXPECT_EQ(gActionData.target, c.actionTarget);
    EXPECT_EQ(gActionData.itemSlot, c.itemSlot);
    EXPECT_EQ(gActionData.targetX, c.targetX);
    EXPECT_EQ(gActionData.targetY, c.targetY);
    EXPECT_EQ(watched.cursorShown, c.cursor);
    EXPECT_EQ(unit->x, c.x);
    EXPECT_EQ(unit->y, c.y);
    EXPECT_EQ(gActionData.destinationX, c.x);
    // Holds for a plain move too: the unit's turn is used up whatever the decision was.
    EXPECT_TRUE(unit->state & kUnitActed);
    EXPECT_EQ(ActiveUnit(), unit);
  }
}

TEST_F(AiPerformTest, AnAttackEquipsTheDecidedSlot) {
  Build(kRow, {{'E', kEnemy, kFootClass, 1, {Full(kAiPerformLance), Full(kAiPerformSword)}}, {'P', kPlayer}});
  SetScriptedStrikeList(reinterpret_cast<const uint8_t*>(kAllMiss));
  Decide(kEnemy, kAiDecisionAttack, 7, 1, kPlayer, 1);
  ASSERT_TRUE(Perform().ended);
  // The sword from slot 1 is now in front and the lance has moved down. Whole words are compared,
  // so the 30 in the high byte has to be untouched as well.
  EXPECT_EQ(UnitBySlot(kEnemy)->items[0], Full(kAiPerformSword));
  EXPECT_EQ(UnitBySlot(kEnemy)->items[1], Full(kAiPerformLance));
}

TEST_F(AiPerformTest, AStealMovesTheItemAndAWallAttackNamesItsTileAndTrapKind) {
  {
    SCOPED_TRACE("steal");
    Build(kRow, {{'E', kEnemy, kFootClass, 1, {Full(kAiPerformSword)}},
                 {'P', kPlayer, kFootClass, 1, {Full(kAiPerformLance), Full(kVulnerary)}}});
    // For a steal the slot counts in the target's inventory: slot 1 is P's vulnerary, which lands
    // in E's first empty slot, also 1.
    Decide(kEnemy, kAiDecisionSteal, 7, 1, kPlayer, 1);
    const Watched watched = Perform();
    ASSERT_TRUE(watched.ended);
    EXPECT_TRUE(watched.cursorShown);
    EXPECT_EQ(UnitBySlot(kEnemy)->items[1], Full(kVulnerary));
    EXPECT_EQ(UnitBySlot(kPlayer)->items[1], 0);
    EXPECT_EQ(UnitBySlot(kPlayer)->items[0], Full(kAiPerformLance));
    EXPECT_EQ(UnitBySlot(kEnemy)->x, 7);
  }
  {
    SCOPED_TRACE("wall");
    Build({"..............",  //
           "..E.....#.....",  //
           "..............",  //
           ".............."},
          {{'E', kEnemy, kFootClass, 1, {Full(kAiPerformSword)}}});
    ClearTrapList();
    AddTrap(8, 1, kTrapWall, 0);
    GetTrapAt(8, 1)->data[0] = 20;  // the wall's hit points
    SetScriptedStrikeList(reinterpret_cast<const uint8_t*>(kAllMiss));
    // Target 0 with a tile means the attack is on what stands at that tile: from (7, 1) at the
    // wall on (8, 1).
    Decide(kEnemy, kAiDecisionAttack, 7, 1, 0, 0, 8, 1);
    const Watched watched = Perform();
    ASSERT_TRUE(watched.ended);
    EXPECT_TRUE(watched.cursorShown);
    EXPECT_EQ(gActionData.actionId, kUnitActionAttack);
    EXPECT_EQ(gActionData.target, 0);
    EXPECT_EQ(gActionData.targetX, 8);
    EXPECT_EQ(gActionData.targetY, 1);
    // Kept: the trap's kind, not its hit points, as the player's choice stores.
    EXPECT_EQ(gActionData.targetDetail, kTrapWall);
  }
}

TEST_F(AiPerformTest, ABallistaShotMountsTheBallistaAtTheDestinationFirst) {
  struct Case {
    const char* name;
    bool alreadyMounted;
  };
  for (const Case& c : {Case{"walks to the ballista", false}, Case{"already on it", true}}) {
    SCOPED_TRACE(c.name);
    Build({"..............",  //
           "..E...........",  //
           "..............",  //
           "..............",  //
           ".........P...."},
          {{'E', kEnemy, kFootClass, 1, {Full(kAiPerformSword)}}, {'P', kPlayer}});
    ClearTrapList();
    // From x 4 the target at (9, 4) is 5 + 3 = 8 tiles away, from x 2 it is 7 + 3 = 10. Both lie
    // within the ballista's reach and far beyond the sword's.
    const int bx = c.alreadyMounted ? 2 : 4;
    TrapEntry* ballista = AddBallistaEntry(bx, 1, kAiPerformBallista);
    ASSERT_NE(ballista, nullptr);
    MapUnit* unit = UnitBySlot(kEnemy);
    if (c.alreadyMounted) MountBallista(unit);
    SetScriptedStrikeList(reinterpret_cast<const uint8_t*>(kAllMiss));
    // Slot 255 asks for the ballista instead of an inventory slot; the action data then holds 8 in
    // its place, as checked below.
    Decide(kEnemy, kAiDecisionAttack, bx, 1, kPlayer, 255);
    const Watched watched = Perform();
    ASSERT_TRUE(watched.ended);
    EXPECT_TRUE(watched.cursorShown);
    EXPECT_EQ(gActionData.itemSlot, 8);
    EXPECT_EQ(gActionData.actionId, kUnitActionAttack);
    EXPECT_TRUE(unit->state & kUnitOnBallista);
    // Compares the entries themselves, so mounting some other trap entry would not pass.
    EXPECT_EQ(GetTrapEntry(unit->ballistaEntry), ballista);
    EXPECT_EQ(unit->x, bx);
    // The sword stays where it was: a ballista shot equips nothing.
    EXPECT_EQ(unit->items[0], Full(kAiPerformSword));
  }
}

TEST_F(AiPerformTest, MountAndUnmountDecisionsUseTheBallistaAtTheDestination) {
  Build(kRow, {{'E', kEnemy, kFootClass, 1, {Full(kAiPerformSword)}}});
  ClearTrapList();
  AddBallistaEntry(4, 1, kAiPerformBallista);
  MapUnit* unit = UnitBySlot(kEnemy);
  Decide(kEnemy, kAiDecisionMountBallista, 4, 1);
  ASSERT_TRUE(Perform().ended);
  EXPECT_TRUE(unit->state & kUnitOnBallista);
  EXPECT_EQ(unit->x, 4);
  // The first perform marked the unit as having acted; the mark is taken off so that the second
  // decision starts like a new turn.
  unit->state &= ~kUnitActed;
  Decide(kEnemy, kAiDecisionUnmountBallista, 4, 1);
  ASSERT_TRUE(Perform().ended);
  EXPECT_FALSE(unit->state & kUnitOnBallista);
  EXPECT_EQ(GetBallistaAt(4, 1)->data[2], 0);  // no longer occupied
}

// A walk is hidden only if there is fog, the phase is the enemy's and neither end is seen. The
// cases change one of these at a time, and the last one shows that a raid still moves the camera.
TEST_F(AiPerformTest, AWalkBetweenUnseenTilesIsHiddenInTheEnemyPhase) {
  struct Case {
    const char* name;
    int fog;
    int phase;
    bool playerNearStart;
    int kind;
    bool walk;
    bool camera;
  };
  const Case cases[] = {
      {"no fog", 0, 0x80, false, kAiDecisionMove, true, true},
      {"fog, both tiles unseen", 2, 0x80, false, kAiDecisionMove, false, false},
      {"fog, the start seen", 2, 0x80, true, kAiDecisionMove, true, true},
      {"fog in the other army's phase", 2, 0x40, false, kAiDecisionMove, true, true},
      {"fog, a raid: the camera goes to the destination", 2, 0x80, false, kAiDecisionRaid, false, true},
  };
  // A map wider and taller than the screen, the camera at its top left.
  std::vector<std::string> rows(20, std::string(30, '.'));
  rows[15][20] = 'E';
  rows[1][1] = 'P';
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> map = rows;
    // From (18, 15) P is 2 tiles from the start at (20, 15), just within a vision of 2, but 4 + 1
    // = 5 from the destination (22, 16). One visible end is enough to show the walk.
    if (c.playerNearStart) {
      map[1][1] = '.';
      map[15][18] = 'P';
    }
    Build(map, {{'E', kEnemy, kFootClass, 1, {Full(kAiPerformSword)}}, {'P', kPlayer}});
    gPlayState.phase = static_cast<uint8_t>(c.phase);
    gPlayState.fogVision = static_cast<uint8_t>(c.fog);
    // Build refreshed the maps without fog, so they are made again now that the phase and the
    // vision have changed.
    RefreshUnitAndFogMaps();
    gMapScreenState.cameraX = 0;
    gMapScreenState.cameraY = 0;
    Decide(kEnemy, c.kind, 22, 16);
    const Watched watched = Perform();
    ASSERT_TRUE(watched.ended);
    EXPECT_EQ(watched.walkShown, c.walk);
    EXPECT_EQ(watched.cameraMoved, c.camera);
    // A hidden walk still has to bring the unit to its destination.
    EXPECT_EQ(UnitBySlot(kEnemy)->x, 22);
    EXPECT_EQ(UnitBySlot(kEnemy)->y, 16);
  }
}

TEST_F(AiPerformTest, AWalkCutByAnUnseenUnitStopsWithoutCursorOrAction) {
  Build(kRow, {{'E', kEnemy, kFootClass, 1, {Full(kAiPerformSword)}},
               {'P', kPlayer, kFootClass, 1, {Full(kAiPerformLance)}}});
  // Indexed by row, then column, so this marks (5, 1), on the way from (2, 1) to (7, 1). The unit
  // has to stop on the tile before it, at x 4.
  gBattleMapGrids.HiddenMap[1][5] |= kHiddenEnemy;
  Decide(kEnemy, kAiDecisionAttack, 7, 1, kPlayer, 0);
  const Watched watched = Perform();
  ASSERT_TRUE(watched.ended);
  EXPECT_EQ(gActionData.actionId, kUnitActionMoveInterrupted);
  EXPECT_FALSE(watched.cursorShown);
  const MapUnit* unit = UnitBySlot(kEnemy);
  EXPECT_EQ(unit->x, 4);
  EXPECT_EQ(unit->y, 1);
  // The decision itself is rewritten from 7 to the tile really reached.
  EXPECT_EQ(gAiDecision.x, 4);
  EXPECT_EQ(UnitBySlot(kPlayer)->hp, 40);
  // Being stopped costs the turn although the attack was never made.
  EXPECT_TRUE(unit->state & kUnitActed);
}

TEST_F(AiPerformTest, TheTargetCursorShowsFortySevenFramesUnlessAOrStartIsHeld) {
  struct Case {
    const char* name;
    uint16_t keys;
    int heldAfter;  // the keys are held once the cursor was drawn this often
    int frames;     // frames the cursor is drawn
  };
  const Case cases[] = {
      {"no keys", 0, 0, 47},
      {"B does not cut it", kKeyB, 0, 47},
      {"A held from the start", kKeyA, 0, 1},
      {"Start held from the start", kKeyStart, 0, 1},
      {"A pressed after ten frames", kKeyA, 10, 11},
  };
  Build(kRow, {{'E', kEnemy}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the holder of the case before, which would otherwise stay, as its script only halts.
    ProcSystemInit();
    Proc* holder = ProcSpawn(kHolderScript, 3);
    StartAiTargetCursor(32, 48, kAiTargetCursorStyle, holder);
    int drawn = 0;
    for (int frame = 0; frame < 200 && ProcFindByScript(kAiTargetCursorScript); ++frame) {
      // The keys for a frame depend on the frames drawn before it. With heldAfter 10, ten frames
      // pass without keys, the eleventh gets A and is still drawn, which makes 11; with 0 the
      // first frame already has the key, which makes 1.
      RunMapPlayFrame(drawn >= c.heldAfter ? c.keys : 0);
      if (CursorDrawnThisFrame()) ++drawn;
    }
    EXPECT_EQ(drawn, c.frames);
    // The cursor holds its parent while it runs, and has to let go however it ended.
    EXPECT_EQ(holder->holdCount, 0);
  }
}

TEST_F(AiPerformTest, ALeaveMapDecisionWalksOffOrVanishesInPlace) {
  struct Case {
    const char* name;
    int direction;
    bool walk;
  };
  for (const Case& c : {Case{"walks two steps left", kMoveStepLeft, true}, Case{"direction 5", 5, false}}) {
    SCOPED_TRACE(c.name);
    Build(kRow, {{'E', kEnemy, kFootClass, 1, {Full(kAiPerformSword)}}});
    // The destination is the unit's own tile, so a walk seen here can only be the one off the map.
    // The direction travels in tileX.
    Decide(kEnemy, kAiDecisionExit, 2, 1, 0, 1, c.direction);
    const Watched watched = Perform();
    ASSERT_TRUE(watched.ended);
    EXPECT_EQ(watched.walkShown, c.walk);
    // An empty character marks a free unit slot: the unit is gone for good, not just hidden.
    EXPECT_EQ(UnitBySlot(kEnemy)->character, nullptr);
    EXPECT_EQ(gBattleMapGrids.UnitMap[1][2], 0);
  }
}

TEST_F(AiPerformTest, ARaidRunsTheLocationEventOneRowAboveItsDestination) {
  struct Case {
    const char* name;
    int eventY;  // row of the location event in column 5
    bool chest;  // the destination is a chest tile
    bool runs;
    int actionId;
  };
  const Case cases[] = {
      {"the event one row above runs", 1, false, true, kUnitActionNone},
      {"the destination's own event does not", 2, false, false, kUnitActionNone},
      {"a chest opens with the key instead", 1, true, false, kUnitActionUseItemNoTarget},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build(kRow, {{'E', kEnemy, kFootClass, 1, {Full(kAiPerformSword), Full(kVulnerary)}}});
    // The script leaves 77 in event slot 4 as a sign that it ran; the slot is set to 0 before each
    // perform, so an earlier case cannot leave the sign behind.
    const uint32_t script = EventScript().SetSlot(4, 77).End().Place(rom_.Builder());
    SetLocationEvent(script, 5, c.eventY);
    // Set after Build, and by row first: this is the destination (5, 2). The event above it is
    // still in place, so the case also shows that a chest keeps it from running.
    if (c.chest) gBattleMapGrids.TerrainMap[2][5] = kChestTerrain;
    SetEventSlot(4, 0);
    Decide(kEnemy, kAiDecisionRaid, 5, 2, 0, 1);
    ASSERT_TRUE(Perform().ended);
    EXPECT_EQ(GetEventSlot(4) == 77, c.runs);
    EXPECT_EQ(gActionData.actionId, c.actionId);
    // The decided slot 1 reaches the action data only when a chest is opened.
    EXPECT_EQ(gActionData.itemSlot, c.chest ? 1 : 0);
    EXPECT_EQ(UnitBySlot(kEnemy)->x, 5);
    EXPECT_EQ(UnitBySlot(kEnemy)->y, 2);
  }
}

TEST_F(AiPerformTest, ATalkWithoutATargetRunsTheTwoCharactersTalkEvent) {
  struct Case {
    const char* name;
    int target;
    bool runs;
  };
  const Case cases[] = {{"target 0 runs the talk", 0, true}, {"a target skips it", kAlly, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build(kRow, {{'E', kEnemy}, {'A', kAlly}});
    // The talk entry below is for characters 1 and 2, packed as 1 | 2 << 8 = 0x201, so the ally
    // needs a character other than E's.
    UnitBySlot(kAlly)->character = CharacterSheetOf(2);
    const uint32_t script = EventScript().SetSlot(4, 55).End().Place(rom_.Builder());
    SetEventList(kEventListTalk, {kTalkEntryKind, script, 1 | 2 << 8, 0});
    SetEventSlot(4, 0);
    // Slot and tileX name the two units that talk, and tileY the one under the cursor. The cursor
    // shows in both cases; only the event depends on the target.
    Decide(kEnemy, kAiDecisionTalk, 5, 1, c.target, kEnemy, kAlly, kAlly);
    const Watched watched = Perform();
    ASSERT_TRUE(watched.ended);
    EXPECT_TRUE(watched.cursorShown);
    EXPECT_EQ(GetEventSlot(4) == 55, c.runs);
    EXPECT_EQ(UnitBySlot(kEnemy)->x, 5);
  }
}

TEST_F(AiPerformTest, AUnitKilledInItsOwnAttackSkipsTheCounterWeapon) {
  struct Case {
    const char* name;
    const uint32_t* strikes;
    bool dies;
  };
  for (const Case& c : {Case{"survives", kAllMiss, false}, Case{"dies", kAttackerDies, true}}) {
    SCOPED_TRACE(c.name);
    Build(kRow, {{'E', kEnemy, kFootClass, 1, {Full(kAiPerformSword), Full(kHealStaff)}},
                 {'P', kPlayer, kFootClass, 1, {Full(kAiPerformLance)}}});
    // In the second list the answering strike deals 60 against E's 40 hit points. The lance's
    // might plays no part in it.
    SetScriptedStrikeList(reinterpret_cast<const uint8_t*>(c.strikes));
    Decide(kEnemy, kAiDecisionAttackWithSlot, 7, 1, kPlayer, 0);
    ASSERT_TRUE(Perform().ended);
    const MapUnit* unit = UnitBySlot(kEnemy);
    EXPECT_EQ(unit->hp == 0, c.dies);
    // Only the counter weapon's look at the inventory notes the staff.
    EXPECT_EQ((unit->aiFlags & kAiCarriesHealingStaff) != 0, !c.dies);
  }
}

}  // namespace
