// The preparations' unit list: who takes part, the deploy limits and the
// reorders of the player units.
#include "screens/prep_unit_list.h"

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

constexpr int kPrepListChapter = 1;   // a chapter off the world map's nodes
constexpr int kPrepListOutClass = 2;  // ability 0x200: never in preparations
// Chapter() writes the fixed characters' list to this address, where the formation code finds it.
constexpr uint32_t kPrepListForcedList = 0x090A7760;

// Sets up a small chapter in ROM and fills player slots for it. Chapter() has to run first: it
// installs the characters and classes that Player() looks up, and it ends by wiping the unit
// records. Since Player() gives slot `id` the character `id`, CharactersBySlot() tells after a
// reorder where each record went.
class PrepUnitListTest : public AsciiChapterTest {
 protected:
  // A plain chapter whose player-unit list holds `limit` entries, and the
  // characters fixed in it.
  void Chapter(int limit, const std::vector<int>& fixed) {
    for (int c = 1; c <= kPlayerRecordCount; ++c) rom_.PutCharacter(c, Character(c, 1));
    ClassSheet out = Class(kPrepListOutClass);
    out.abilities = kAbilityLord;
    rom_.PutClass(kPrepListOutClass, out);
    PutWalkingClass(1, 5, FootCosts());
    // One record more than the limit is left all zero and closes the list; the others are marked
    // by a nonzero first byte. A limit of 3 makes four records, and the chapter then deploys three
    // units.
    std::vector<uint8_t> list(sizeof(UnitDefinition) * static_cast<size_t>(limit + 1), 0);
    for (int i = 0; i < limit; ++i) list[sizeof(UnitDefinition) * static_cast<size_t>(i)] = 1;
    std::vector<uint8_t> events(64, 0);
    const uint32_t at = rom_.Builder().Add(list);
    // The list's address goes low byte first into bytes 40 to 43 of the event data, through which
    // the deploy limit is found; 0x08123456 would be stored as 56 34 12 08.
    for (int n = 0; n < 4; ++n) events[40 + n] = static_cast<uint8_t>(at >> (8 * n));
    std::vector<uint8_t> forced;
    for (int character : fixed) forced.insert(forced.end(), {static_cast<uint8_t>(character), 0, 255, 255});
    // Each entry is four bytes with the character first. The end mark is added even when `fixed`
    // is empty, so the list still ends at once.
    forced.insert(forced.end(), {0xFF, 0xFF, 0, 0});
    rom_.PutBytes(kPrepListForcedList, forced);
    MapPlan plan;
    plan.width = 12;
    plan.height = 10;
    plan.numbers.assign(120, ascii_terrain::kPlain);
    ChapterInfo info = AddChapterMap(kPrepListChapter, plan);
    rom_.PutChapterAsset(info.eventDataAsset, rom_.Builder().Add(events));
    rom_.AddChapter(kPrepListChapter, info);
    LoadMap(kPrepListChapter);
    gPlayState.chapter = kPrepListChapter;
    // Wiped after the map loads, so that units from an earlier Chapter() call in the same test
    // don't stay in their slots.
    WipeAllUnitRecords();
    std::memset(&gMapScreenState, 0, sizeof gMapScreenState);
  }

  // Unit `id` of character `id`; its HP marks the record.
  static MapUnit* Player(int id, uint32_t state = 0, int klass = 1) {
    MapUnit* unit = UnitBySlot(id);
    WipeUnitRecord(unit);
    unit->character = CharacterSheetOf(id);
    unit->unitClass = ClassSheetOf(klass);
    unit->maxHp = static_cast<int8_t>(20 + id);
    unit->hp = static_cast<int8_t>(id);
    unit->state = state;
    return unit;
  }

  // Empty slots are skipped, so a gap between units doesn't show in the result.
  static std::vector<int> CharactersBySlot() {
    std::vector<int> characters;
    for (int id = 1; id <= kPlayerRecordCount; ++id) {
      if (UnitBySlot(id)->character) characters.push_back(UnitCharacterNumber(UnitBySlot(id)));
    }
    return characters;
  }
};

// The limit of 3 goes to the fixed 2 and 5, then to 1, the first other unit that can take part. 6
// and 8 come too late and are undeployed, while 3 and 7, dead and gone, use up no place and keep
// their states. Character 5 loses its undeployed bit and character 1 its bit 25.
TEST_F(PrepUnitListTest, FormationPutsFixedCharactersFirstAndDeploysTheLimit) {
  Chapter(3, {2, 5});
  Player(1, 1u << 25);
  Player(2);
  Player(3, kUnitDead);
  Player(4, kUnitHidden, kPrepListOutClass);
  Player(5, kUnitUndeployed);
  Player(6);
  Player(7, kUnitGone);
  Player(8);
  ReorderUnitsForFormation();

  EXPECT_EQ(CharactersBySlot(), (std::vector<int>{2, 5, 1, 3, 4, 6, 7, 8}));
  struct Expect {
    int character;
    uint32_t state;
  };
  const Expect expected[] = {
      {2, 0},
      {5, 0},
      {1, 0},
      {3, kUnitDead},
      {4, kPrepLeftOutState},
      {6, kUnitUndeployed},
      {7, kUnitGone},
      {8, kUnitUndeployed},
  };
  for (int slot = 1; slot <= 8; ++slot) {
    SCOPED_TRACE(slot);
    const MapUnit* unit = UnitBySlot(slot);
    EXPECT_EQ(unit->id, slot);
    EXPECT_EQ(UnitCharacterNumber(unit), expected[slot - 1].character);
    EXPECT_EQ(unit->state, expected[slot - 1].state);
    EXPECT_EQ(unit->hp, expected[slot - 1].character) << "the record moved with its unit";
  }
  EXPECT_EQ(UnitBySlot(9)->character, nullptr);
  EXPECT_EQ(CountFixedPrepUnits(), 2);
}

TEST_F(PrepUnitListTest, TheListLeavesOutTheFallenAndTheNeverDeployed) {
  Chapter(2, {});
  Player(1);
  Player(2, kUnitDead);
  Player(3, kUnitActed, kPrepListOutClass);
  Player(4, kUnitUndeployed);
  // Slots 5 to 61 stay empty and the list closes up over them: characters 1, 4 and 62 get the
  // indexes 0, 1 and 2.
  Player(62);
  BuildPrepUnitList();
  ASSERT_EQ(CountPrepListUnits(), 3);
  EXPECT_EQ(UnitCharacterNumber(GetPrepListUnit(1)), 4);
  // Building the list also writes to the units: here the left-out state replaces the acted bit.
  EXPECT_EQ(UnitBySlot(3)->state, kPrepLeftOutState);
  EXPECT_EQ(FindPrepListIndexByCharacter(62), 2);
  // The first unit's index is 0 too, so the result alone doesn't tell it from a missing character.
  EXPECT_EQ(FindPrepListIndexByCharacter(1), 0);
  EXPECT_EQ(FindPrepListIndexByCharacter(9), 0) << "a missing character gives 0";
  SetRememberedPrepCharacter(4);
  EXPECT_EQ(FindPrepListIndexOfRemembered(), 1);
}

// The main menu's cap undeploys whole (state 8); the chapter's limit only
// sets the undeployed bit.
TEST_F(PrepUnitListTest, CapAndChapterLimit) {
  Chapter(2, {});
  for (int id = 1; id <= 5; ++id) Player(id, id == 2 ? kUnitUndeployed : kUnitActed);
  BuildPrepUnitList();
  int length = 0;
  int deployed = 0;
  EXPECT_EQ(ApplyPrepDeployCap(9, &length, &deployed), 5) << "lowered to the list length";
  EXPECT_EQ(length, 5);
  EXPECT_EQ(deployed, 4);
  // Unit 2 is already undeployed, so 1, 3 and 4 fill the three places and 5 is the one over the
  // cap.
  EXPECT_EQ(ApplyPrepDeployCap(3, &length, &deployed), 3);
  EXPECT_EQ(deployed, 3);
  EXPECT_EQ(UnitBySlot(5)->state, kPrepLeftOutState);

  // All five are deployed again; otherwise the cap's changes would leave fewer units for the
  // chapter's limit of 2 to cut.
  for (int id = 1; id <= 5; ++id) UnitBySlot(id)->state = kUnitActed;
  EXPECT_EQ(EnforceChapterDeployLimit(), 2);
  const uint32_t states[] = {kUnitActed, kUnitActed, kUnitActed | kUnitUndeployed,
                             kUnitActed | kUnitUndeployed, kUnitActed | kUnitUndeployed};
  for (int id = 1; id <= 5; ++id) EXPECT_EQ(UnitBySlot(id)->state, states[id - 1]) << id;
}

// Each unit keeps its whole record but takes its new slot's id.
TEST_F(PrepUnitListTest, ReordersKeepRecordsButTheirIds) {
  struct Case {
    const char* name;
    void (*reorder)();
    std::vector<int> characters;
  };
  // Only 2 and 5 count as deployed. The first reorder puts the others behind them in their old
  // order, the second drops them from the slots.
  const Case cases[] = {
      {"deployed first", ReorderUnitsDeployedFirst, {2, 5, 1, 3, 4}},
      {"deployed only", ReorderUnitsDeployedOnly, {2, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both cases need fresh units, as a reorder moves or drops the records.
    Chapter(2, {});
    Player(1, kUnitUndeployed);
    Player(2, kUnitActed);
    Player(3, kUnitDead);
    Player(4, kUnitGone | kUnitUndeployed);
    Player(5);
    std::vector<MapUnit> before;
    for (int id = 1; id <= 5; ++id) before.push_back(*UnitBySlot(id));
    c.reorder();
    EXPECT_EQ(CharactersBySlot(), c.characters);
    for (size_t slot = 1; slot <= c.characters.size(); ++slot) {
      SCOPED_TRACE(slot);
      // Character n started in slot n, so its copy is at n - 1: in the first case slot 3 holds
      // character 1 and is compared with before[0].
      const MapUnit& was = before[static_cast<size_t>(c.characters[slot - 1] - 1)];
      const MapUnit* now = UnitBySlot(static_cast<int>(slot));
      EXPECT_EQ(now->id, slot);
      EXPECT_EQ(now->character, was.character);
      EXPECT_EQ(now->unitClass, was.unitClass);
      EXPECT_EQ(now->state, was.state);
      EXPECT_EQ(now->hp, was.hp);
      EXPECT_EQ(now->maxHp, was.maxHp);
    }
  }
}

}  // namespace
