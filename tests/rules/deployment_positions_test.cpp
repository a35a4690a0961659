// Starting positions from the chapter's player-unit list, the lord-first
// list, the between-chapter reset and the warp staff's area.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/core/play_state.h"
#include "rules/deployment.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/unit_create.h"
#include "rules/unit_states.h"
#include "tests/harness/map/ascii_chapter.h"

namespace {

constexpr int kChapter = 3;
constexpr int kLordClass = 2;  // ability 0x200: the chapter's fixed tile
constexpr int kFixedX = 9;
constexpr int kFixedY = 8;

// Packs a tile as the list stores it: x from bit 8, y from bit 14, lowest byte first. For (2, 1)
// that is 0x200 | 0x4000 = 0x4200, stored as 00 42 00 00. Six bits separate the two, so an x above
// 63 would run into y.
UnitDefinition Definition(int character, int x, int y) {
  UnitDefinition definition{};
  definition.character = static_cast<uint8_t>(character);
  const uint32_t word = static_cast<uint32_t>(x) << 8 | static_cast<uint32_t>(y) << 14;
  for (int n = 0; n < 4; ++n) definition.word[n] = static_cast<uint8_t>(word >> (8 * n));
  return definition;
}

// Tests call Chapter first and Player afterwards: Chapter puts the character and class sheets in
// the ROM and wipes the unit records, so units made earlier would be lost.
class DeploymentPositionsTest : public AsciiChapterTest {
 protected:
  // A 12 x 10 plain chapter whose player-unit list holds `tiles`.
  void Chapter(const std::vector<std::pair<int, int>>& tiles) {
    for (int c = 1; c <= 12; ++c) rom_.PutCharacter(c, Character(c, 1));
    ClassSheet lord = Class(kLordClass);
    lord.abilities = kAbilityLord;
    rom_.PutClass(kLordClass, lord);
    PutWalkingClass(1, 5, FootCosts());
    std::vector<uint8_t> list;
    for (const auto& [x, y] : tiles) {
      const UnitDefinition d = Definition(1, x, y);
      list.insert(list.end(), reinterpret_cast<const uint8_t*>(&d),
                  reinterpret_cast<const uint8_t*>(&d) + sizeof d);
    }
    // A zeroed definition, character 0, ends the list. With no tiles at all the list is just this
    // entry.
    list.resize(list.size() + sizeof(UnitDefinition), 0);  // the end
    std::vector<uint8_t> events(64, 0);
    const uint32_t at = rom_.Builder().Add(list);
    // The chapter's event data holds the list's address at byte 40, lowest byte first.
    for (int n = 0; n < 4; ++n) events[40 + n] = static_cast<uint8_t>(at >> (8 * n));
    MapPlan plan;
    plan.width = 12;
    plan.height = 10;
    plan.numbers.assign(120, ascii_terrain::kPlain);
    ChapterInfo info = AddChapterMap(kChapter, plan);
    // AddChapterMap has already chosen the event data index, so only the entry behind it is
    // redirected. The record is then added again below, because the fixed tile was not yet in it,
    // and only after that is the map loaded.
    rom_.PutChapterAsset(info.eventDataAsset, rom_.Builder().Add(events));
    info.startX = kFixedX;
    info.startY = kFixedY;
    rom_.AddChapter(kChapter, info);
    LoadMap(kChapter);
    // Wiping the units and the screen state lets a test call Chapter more than once, as the link
    // arena loop does.
    WipeAllUnitRecords();
    std::memset(&gMapScreenState, 0, sizeof gMapScreenState);
  }

  // The unit starts wounded, 5 of 20 hp, and off the map at x 255, so both healing and placing
  // show up as changes.
  MapUnit* Player(int id, uint32_t state = 0, int klass = 1) {
    MapUnit* unit = UnitBySlot(id);
    WipeUnitRecord(unit);
    unit->character = CharacterSheetOf(id);
    unit->unitClass = ClassSheetOf(klass);
    unit->maxHp = 20;
    unit->hp = 5;
    unit->state = state;
    unit->x = 255;
    return unit;
  }
};

TEST_F(DeploymentPositionsTest, AShortListLeavesTheRestOffTheMap) {
  Chapter({{1, 1}, {2, 1}});
  EXPECT_EQ(CountChapterPlayerUnits(), 2);
  MapUnit* a = Player(1);
  MapUnit* b = Player(2);
  MapUnit* c = Player(3);
  // Unit 3 starts on the map, so the 255 expected below proves that it is taken off when the two
  // entries run out, not merely left alone.
  c->x = 4;
  AssignStartingPositions();
  EXPECT_EQ(a->x, 1);
  EXPECT_EQ(b->x, 2);
  EXPECT_EQ(b->y, 1);
  EXPECT_EQ(c->x, 255);
}

// Only unit 4 uses up a list entry. The lord's class sends unit 1 to (9, 8), and the dead unit and
// the one with state 0x2000000 are passed over, so (1, 1) is still there for unit 4.
TEST_F(DeploymentPositionsTest, TheLordTakesTheFixedTileWithoutUsingAnEntryAndAbsentUnitsNone) {
  Chapter({{1, 1}, {2, 1}, {3, 1}});
  MapUnit* lord = Player(1, 0, kLordClass);
  MapUnit* dead = Player(2, kUnitDead);
  MapUnit* absent = Player(3, 0x2000000);
  MapUnit* next = Player(4);
  AssignStartingPositions();
  EXPECT_EQ(lord->x, kFixedX);
  EXPECT_EQ(lord->y, kFixedY);
  EXPECT_EQ(dead->x, 255);
  EXPECT_EQ(absent->x, 255);
  EXPECT_EQ(next->x, 1) << "the first entry is still free";
}

TEST_F(DeploymentPositionsTest, AFreePositionSkipsTilesCountedUnitsHold) {
  Chapter({{1, 1}, {2, 1}, {3, 1}});
  MapUnit* first = Player(1);
  first->x = 1;
  first->y = 1;
  // This unit has the coordinates of the second entry but is not deployed, so the tile counts as
  // free until its state is cleared below.
  MapUnit* benched = Player(2, kUnitUndeployed);
  benched->x = 2;
  benched->y = 1;
  MapUnit* newcomer = Player(3);
  GiveFreeStartingPosition(newcomer);
  EXPECT_EQ(newcomer->x, 2) << "a benched unit holds no tile";
  EXPECT_EQ(newcomer->y, 1);

  benched->state = 0;  // now counted, as is the newcomer on (2, 1)
  // (1, 1) is held by the first unit and (2, 1) by the newcomer and the former bench unit, which
  // leaves (3, 1). The fifth unit then finds no entry and keeps its x of 255.
  MapUnit* last = Player(4);
  GiveFreeStartingPosition(last);
  EXPECT_EQ(last->x, 3);
  MapUnit* extra = Player(5);
  GiveFreeStartingPosition(extra);
  EXPECT_EQ(extra->x, 255) << "every entry taken";
}

TEST_F(DeploymentPositionsTest, RefreshingHidesTheBenchAndPlacesNewcomersUnlessInTheLinkArena) {
  for (bool arena : {false, true}) {
    SCOPED_TRACE(arena ? "link arena" : "chapter");
    Chapter({{1, 1}, {2, 1}});
    gMapScreenState.flags = arena ? kMapFlagLinkArena : 0;
    MapUnit* benched = Player(1, kUnitUndeployed);
    benched->x = 5;
    // Dead as well as undeployed: death wins, so this unit is not taken off the map and its x
    // stays 6.
    MapUnit* fallen = Player(2, kUnitDead | kUnitUndeployed);
    fallen->x = 6;
    MapUnit* newcomer = Player(3, kUnitHidden);
    RefreshDeployedUnits();
    EXPECT_EQ(benched->x, 255);
    EXPECT_EQ(benched->state & kUnitHidden, kUnitHidden);
    EXPECT_EQ(fallen->x, 6);
    EXPECT_EQ(newcomer->state & kUnitHidden, 0u);
    // The newcomer is unhidden in both cases, but only a chapter gives it a tile. It gets the
    // first entry, since the bench unit is off the map.
    EXPECT_EQ(newcomer->x, arena ? 255 : 1);
  }
}

TEST_F(DeploymentPositionsTest, TheLordFirstListFillsDefinitionsInPlaceAndEndsAfterTheLast) {
  Chapter({});
  Player(1);
  Player(2, kUnitGone);
  Player(3);
  Player(4);
  std::vector<UnitDefinition> list(6, Definition(12, 0, 0));
  // Bit 0 is set along with bit 4, so the 0x10 expected below shows that only the lowest bit is
  // cleared and the rest of the definition's word survives.
  for (UnitDefinition& d : list) d.word[0] = 0x11;
  ListDeployableUnitsLordFirst(list.data());
  // The stand-in leader is the first present unit, character 1.
  const int expected[] = {1, 3, 4, 0};
  for (int n = 0; n < 4; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(list[n].character, expected[n]);
    if (expected[n]) {
      EXPECT_EQ(list[n].unitClass, 1);
      EXPECT_EQ(list[n].word[0], 0x10) << "automatic levels off";
    }
  }
  EXPECT_EQ(list[4].character, 12);

  // The list's own end limits the filling: with the third definition already at character 0, units
  // 1 and 3 fit and unit 4 is left out.
  std::vector<UnitDefinition> shortList(3, Definition(12, 0, 0));
  shortList[2].character = 0;
  ListDeployableUnitsLordFirst(shortList.data());
  EXPECT_EQ(shortList[0].character, 1);
  EXPECT_EQ(shortList[1].character, 3);
  EXPECT_EQ(shortList[2].character, 0) << "filling stops at a definition already ending the list";
}

TEST_F(DeploymentPositionsTest, TheBetweenChapterResetHealsClearsAndTakesEveryoneOff) {
  Chapter({});
  // Four state bits go in. Acted and carrying are dropped, 0x2000 and undeployed stay, and hidden
  // is added.
  MapUnit* unit = Player(1, kUnitActed | kUnitCarrying | 0x2000 | kUnitUndeployed);
  unit->x = 3;
  unit->status = 0x7325;
  unit->rescue = 2;
  // Slot 130 belongs to another army, and its hp of 1 must survive the reset.
  MapUnit* enemy = UnitBySlot(130);
  enemy->character = CharacterSheetOf(5);
  enemy->hp = 1;
  ResetPlayerUnitsBetweenChapters();
  EXPECT_EQ(unit->hp, 20);
  EXPECT_EQ(unit->status, 0);
  EXPECT_EQ(unit->x, 255);
  EXPECT_EQ(unit->state, 0x2000 | kUnitUndeployed | kUnitHidden) << "acted and carrying are dropped";
  EXPECT_EQ(unit->rescue, 0);
  EXPECT_EQ(enemy->hp, 1);
}

TEST_F(DeploymentPositionsTest, SavedPositionsComeBackAndASavedOffMapXBenchesTheUnit) {
  Chapter({});
  MapUnit* deployed = Player(1);
  deployed->x = 4;
  deployed->y = 5;
  // Not flagged as undeployed, but its x is 255. The saved x alone decides, so restoring sets the
  // flag and undoes the x of 7 given in between.
  MapUnit* benched = Player(2);
  SaveUnitPositions();
  EXPECT_EQ(SavedUnitPositions()[2].character, 0);
  deployed->x = 255;
  benched->x = 7;
  RestoreUnitPositions();
  EXPECT_EQ(deployed->x, 4);
  EXPECT_EQ(deployed->y, 5);
  EXPECT_EQ(deployed->state & kUnitUndeployed, 0u);
  EXPECT_EQ(benched->x, 255);
  EXPECT_EQ(benched->state & kUnitUndeployed, kUnitUndeployed);
}

TEST_F(DeploymentPositionsTest, TheWarpAreaLeavesOutBlockedTilesTheUserAndUnseenTiles) {
  PutWalkingClass(1, 5, FootCosts());
  const std::vector<std::string> rows = {
      ".........", "....~....", "...UT....", "....e....", ".........",
  };
  for (bool fog : {false, true}) {
    SCOPED_TRACE(fog ? "fog" : "clear");
    BuildChapter(rows, {{'U', 1}, {'T', 2}, {'e', 130}});
    gPlayState.fogVision = fog ? 1 : 0;
    // Columns 0 to 5 are seen in both passes; the grid matters only in the second, when fog vision
    // is on.
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 9; ++x) gBattleMapGrids.FogMap[y][x] = x < 6 ? 1 : 0;
    BuildWarpDestinationArea(UnitBySlot(1), UnitBySlot(2));
    // Staff range 5 around the target at (4, 2): every tile within it but
    // the target's own, the water, the enemy's and the user's; under fog
    // the columns from 6 on are unseen.
    const std::vector<std::string> clear = {
        ".0000000.", "0000.0000", "000..0000", "0000.0000", ".0000000.",
    };
    const std::vector<std::string> fogged = {
        ".00000...", "0000.0...", "000..0...", "0000.0...", ".00000...",
    };
    EXPECT_EQ(GridRows(gBattleMapGrids.MovementMap), fog ? fogged : clear)
        << GridText(gBattleMapGrids.MovementMap);
  }
  // The play state is global, so fog is switched off again for whatever runs next.
  gPlayState.fogVision = 0;
}

}  // namespace
