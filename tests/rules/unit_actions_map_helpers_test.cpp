// The flow, screen and map-play helpers unit actions rely on: the option
// behind the A-button speed-up, the party leader, the item and gold popup
// and the nearest free tile.
#include <gtest/gtest.h>

#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "flow/game_options.h"
#include "flow/world_map.h"
#include "mapplay/ai/unit_ai.h"
#include "mapplay/windows/item_gain_popup.h"
#include "rules/convoy.h"
#include "rules/items.h"
#include "rules/unit_actions.h"
#include "screens/unit_list.h"
#include "tests/harness/map/ascii_chapter.h"
#include "tests/harness/save/save_game_fixture.h"
#include "tests/harness/world_map_nodes.h"

namespace {

class OptionBit12Test : public SaveGameTest {};

TEST_F(OptionBit12Test, TheBitCountsOnlyOnceTheGameIsCompletedAndNotOnAnExtraMap) {
  struct Case {
    const char* name;
    bool completed;
    uint8_t flags;
    uint32_t options;
    int result;
  };
  // Before completion the result is 1 whatever the option bit says. The last row sets every option
  // except bit 12 and every flag except 0x80, so a test of a wrong bit would show up as 1.
  const Case cases[] = {
      {"never completed", false, 0, 0, 1},
      {"never completed, bit set", false, 0, 1u << 12, 1},
      {"completed, bit clear", true, 0, 0, 0},
      {"completed, bit set", true, 0, 1u << 12, 1},
      {"completed, extra map", true, 0x80, 1u << 12, 0},
      {"completed, other options only", true, 0x7F, ~(1u << 12), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Completion is kept in the save header and not in the play state, so the header is changed
    // and written back before the option is asked for.
    SaveHeader header = Header();
    header.completionMarks = c.completed ? 1 : 0;
    WriteSaveHeader(&header);
    gPlayState.flags = c.flags;
    GameOptions() = c.options;
    EXPECT_EQ(IsOptionBit12Set(), c.result);
  }
}

class MapHelpersTest : public AsciiChapterTest {
 protected:
  static constexpr int kGold = 0x9A;
  static constexpr int kLance = 2;

  void SetUp() override {
    AsciiChapterTest::SetUp();
    // The gold item has one use worth 300, so a full one adds 300 to the party's gold.
    rom_.PutItem(kGold, Item(kGold, 0, 9, 1, 300));
    rom_.PutItem(kLance, Item(kLance, 1, 1, 20, 10));
  }
};

TEST_F(MapHelpersTest, TheNearestFreeTileIsTheTileItselfOrTheClosestClearOne) {
  // Unit a stands at (2, 1) and unit b at (2, 2), with y growing downwards; b has water on both
  // sides.
  BuildChapter(
      {
          "#####",
          "#.a.#",
          "#~b~#",
          "#...#",
      },
      {{'a', 1}, {'b', 2}});
  struct Case {
    const char* name;
    int x, y;
    bool found;
    int freeX, freeY;
  };
  // The unit's own tile counts as occupied too: unit 1 asks for (2, 1), where it stands itself,
  // and is sent to (1, 1) rather than (3, 1).
  const Case cases[] = {
      {"a free tile", 3, 3, true, 3, 3},
      // Only the tile below is one step away; water and walls are closed.
      {"an occupied tile", 2, 2, true, 2, 3},
      // Two tiles one step away: rows bottom up, columns right to left, the
      // later (left) one wins.
      {"a tie", 2, 1, true, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No expected tile has a coordinate of -1, so an output that was left unwritten fails the
    // checks.
    int x = -1;
    int y = -1;
    EXPECT_EQ(FindNearestFreeTileForUnit(UnitBySlot(1), c.x, c.y, &x, &y), c.found);
    EXPECT_EQ(x, c.freeX);
    EXPECT_EQ(y, c.freeY);
  }
}

TEST_F(MapHelpersTest, TheGainPopupGivesGoldToPlayersAndItemsToAnyone) {
  BuildChapter({"ab."}, {{'a', 1}, {'b', 130}});
  ProcSystemInit();
  // An item reaches the unit once its popup has gone.
  const auto showPopup = [] {
    // The frame limit only stops the loop; if the popup is still there after 200 frames, the item
    // checks that follow fail.
    for (int frame = 0; frame < 200 && ProcFindByScript(kItemReceivedScript); ++frame) {
      ProcRunTree(gProcTreeRoots[3]);
    }
  };
  MapUnit* player = UnitBySlot(1);
  MapUnit* enemy = UnitBySlot(130);
  gPlayState.gold = 1000;
  StartItemGainPopup(player, ItemWithFullUses(kGold), nullptr);
  // Gold is added at once, with no frames run, unlike an item, which arrives when its popup has
  // ended.
  EXPECT_EQ(static_cast<int>(gPlayState.gold), 1300);
  StartItemGainPopup(enemy, ItemWithFullUses(kGold), nullptr);
  EXPECT_EQ(static_cast<int>(gPlayState.gold), 1300) << "other sides get no gold";
  // The gold item must not end up in the enemy's inventory in place of the money.
  EXPECT_EQ(enemy->items[0], 0);

  StartItemGainPopup(enemy, ItemWithFullUses(kLance), nullptr);
  showPopup();
  EXPECT_EQ(ItemIndexOf(enemy->items[0]), kLance);
  EXPECT_EQ(enemy->state & kUnitDropsLastItem, kUnitDropsLastItem) << "an enemy drops what it got";
  StartItemGainPopup(player, ItemWithFullUses(kLance), nullptr);
  showPopup();
  EXPECT_EQ(ItemIndexOf(player->items[0]), kLance);
  EXPECT_EQ(player->state & kUnitDropsLastItem, 0u);
}

TEST_F(MapHelpersTest, TheLeaderIsTheRouteLordUnlessAwayOnANodeChapter) {
  BuildChapter({"abc"}, {{'a', 1}, {'b', 2}, {'c', 3}});
  // Units 2 and 3 get characters of their own so that the returned id tells who was chosen. The
  // sheets have to be installed before the units are pointed at them.
  rom_.PutCharacter(2, Character(2, 1));
  rom_.PutCharacter(3, Character(3, 1));
  rom_.Install();
  UnitBySlot(2)->character = CharacterSheetOf(2);
  UnitBySlot(3)->character = CharacterSheetOf(3);
  struct Case {
    const char* name;
    int route, chapter, nodeKind;
    uint32_t state1, state2, state3;
    int leader;
  };
  // On a node chapter a benched lord is replaced by the first unit in slot order that is present.
  // With unit 2 in state 0x10000 the choice passes on to 3, and with 3 undeployed as well it falls
  // back to the lord, 1. Outside node chapters the units' states do not matter.
  const Case cases[] = {
      {"story chapter: the lord, even benched", 0, 1, 0, kUnitUndeployed, 0, 0, 1},
      {"route 3 has its own lord", 3, 1, 0, 0, 0, 0, 15},
      {"chapter 5 always", 0, 5, 0, 0, 0, 0, 15},
      {"node chapter, lord deployed", 0, 36, 1, 0, 0, 0, 1},
      {"node chapter, lord benched", 0, 36, 1, kUnitUndeployed, 0, 0, 2},
      {"dead and gone units are passed over", 0, 4, 2, kUnitUndeployed, 0x10000, 0, 3},
      {"nobody present: the lord", 0, 4, 2, kUnitUndeployed, 0x10000, kUnitUndeployed, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gPlayState.route = static_cast<uint8_t>(c.route);
    gPlayState.chapter = static_cast<uint8_t>(c.chapter);
    // If the node cannot be arranged the test stops here, since the leader would then be chosen by
    // the wrong kind of chapter.
    ASSERT_TRUE(ArrangeChapterNodeKind(c.nodeKind));
    UnitBySlot(1)->state = c.state1;
    UnitBySlot(2)->state = c.state2;
    UnitBySlot(3)->state = c.state3;
    EXPECT_EQ(GetPartyLeaderCharacter(), c.leader);
  }
}

}  // namespace
