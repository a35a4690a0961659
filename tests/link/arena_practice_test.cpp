// The practice battle's teams: how many, whose units under which ids,
// covered or shown, with which items, by the rules of the saved settings;
// and where the mode goes after the battle by its end value.
#include "link/arena_practice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "link/arena_modes.h"
#include "link/arena_rules.h"
#include "link/link_arena.h"
#include "link/link_arena_state.h"
#include "link/link_packets.h"
#include "rules/save/link_arena_save.h"
#include "rules/save/save_memory.h"
#include "rules/unit_table.h"
#include "tests/harness/rules_fixture.h"
#include "tests/harness/save_image_builder.h"

namespace {

constexpr uint16_t kPracticeTestItem = 0x0305;  // kind 5 with 3 uses
constexpr uint8_t kPracticeTestExp = 40;
constexpr uint32_t kPracticeTestCovered = 0x200;  // a covered unit's state bit

class ArenaPracticeTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    rom_.PutCharacter(1, Character(1, 1));
    rom_.PutCharacter(2, Character(2, 1));
    rom_.PutClass(1, Class(1));
    rom_.Install();
    std::memset(&gLinkArena, 0, sizeof gLinkArena);
    SaveImageBuilder image;
    InitLinkArenaSave();
    // Team slot t: "T<t>" with t + 1 units (at most two), armed and with
    // experience to be cleared.
    for (int slot = 0; slot < 4; ++slot) {
      MapUnit units[kLinkArenaTeamUnits] = {};
      for (int k = 0; k < 2 && k <= slot; ++k) {
        units[k].character = CharacterSheetOf(1 + k);
        units[k].unitClass = ClassSheetOf(1);
        units[k].level = 1;
        units[k].exp = kPracticeTestExp;
        units[k].maxHp = 20;
        units[k].weaponExp[0] = 1;
        units[k].items[0] = kPracticeTestItem;
      }
      char name[kLinkArenaNameBytes] = {};
      std::snprintf(name, sizeof name, "T%d", slot);
      WriteLinkArenaTeam(slot, units, name);
    }
  }

  static void SaveRules(uint8_t rules) {
    uint8_t settings[2] = {};
    ReadLinkArenaSettings(settings);
    settings[0] = static_cast<uint8_t>((settings[0] & ~kArenaRuleBits) | rules);
    WriteLinkArenaSettings(settings);
  }
};

TEST_F(ArenaPracticeTest, TeamsFollowTheOpponentsAndTheSavedRules) {
  struct Case {
    int opponents;
    uint8_t rules;
    uint8_t mask;
  };
  const Case cases[] = {
      {0, 0, 3}, {1, kArenaRuleShowUnits, 7}, {2, 0, 15}, {2, kArenaRuleOwnItems, 15}, {1, kArenaRuleBits, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("opponents " + std::to_string(c.opponents) + " rules " + std::to_string(c.rules));
    WipeAllUnitRecords();
    // A unit left from before in team 3's ids goes with the clear.
    UnitBySlot(3 * kSideSize + 1)->character = CharacterSheetOf(1);
    SaveRules(c.rules);
    gLinkArena.rulesByte = static_cast<uint8_t>(~c.rules & kArenaRuleBits);
    gLinkArena.practiceOpponents = static_cast<uint8_t>(c.opponents);
    // The entries in reverse: team i from slot 3 - i.
    for (int i = 0; i < 4; ++i) gLinkArena.practiceTeamSlots[i] = static_cast<uint8_t>(3 - i);

    LoadArenaRulesFromSettings();
    EXPECT_EQ(gLinkArena.rulesByte, c.rules);
    SetupPracticeTeams();

    const int teams = c.opponents + 2;
    EXPECT_EQ(gLinkState->activeMask, c.mask);
    EXPECT_EQ(PracticeActiveMask(c.opponents), c.mask);
    EXPECT_EQ(gLinkArena.teamCount, teams);
    EXPECT_EQ(gLinkState->playerCount, teams);
    EXPECT_EQ(gLinkState->ownId, 0);
    EXPECT_EQ(gLinkArena.firstTeam, 0);
    for (int team = 0; team < 4; ++team) {
      const int slot = 3 - team;
      const int units = team < teams ? (slot >= 1 ? 2 : 1) : 0;
      if (team < teams) {
        EXPECT_EQ(std::string(gArenaWork.practiceNames[team]), "T" + std::to_string(slot));
        EXPECT_EQ(std::string(gLinkArena.teamNames[team]), "T" + std::to_string(slot));
      }
      for (int k = 0; k < kLinkArenaTeamUnits; ++k) {
        SCOPED_TRACE("team " + std::to_string(team) + " unit " + std::to_string(k));
        const MapUnit* unit = UnitBySlot(team * kSideSize + 1 + k);
        ASSERT_EQ(unit->character != nullptr, k < units);
        if (k >= units) continue;
        EXPECT_EQ(unit->id, team * kSideSize + 1 + k);
        EXPECT_EQ(UnitCharacterNumber(unit), 1 + k);
        EXPECT_EQ(unit->exp, 0);
        EXPECT_EQ(unit->rescue, 0);
        const bool covered = team != 0 && !(c.rules & kArenaRuleShowUnits);
        EXPECT_EQ((unit->state & kPracticeTestCovered) != 0, covered);
        // Own items with full uses, or the basic weapon of the unit's rank.
        const uint16_t item = (c.rules & kArenaRuleOwnItems) ? 0xFF05 : 0xFF01;
        EXPECT_EQ(unit->items[0], item);
        EXPECT_EQ(unit->items[1], 0);
      }
    }
  }
}

// The mode goes on to the standings only after a won battle; a stopped
// battle and a draw go to the end.
int gPracticeTestReached;
const ProcCommand kPracticeTestWaitScript[] = {
    ProcCmdSetRoutine(WaitArenaBattleMap),
    ProcCmdCall([](Proc*) { gPracticeTestReached = 0; }),
    ProcCmdHalt(),
    ProcCmdLabel(1),
    ProcCmdCall([](Proc*) { gPracticeTestReached = 1; }),
    ProcCmdHalt(),
    ProcCmdLabel(4),
    ProcCmdCall([](Proc*) { gPracticeTestReached = 4; }),
    ProcCmdHalt(),
    ProcCmdEnd(),
};

TEST_F(ArenaPracticeTest, BattleEndChoosesTheNextStep) {
  struct Case {
    uint8_t battleEnd;
    int reached;
  };
  for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{2, 4}}) {
    SCOPED_TRACE(c.battleEnd);
    ProcSystemInit();
    gPracticeTestReached = -1;
    gLinkArena.battleEnd = c.battleEnd;
    ProcSpawn(kPracticeTestWaitScript, ProcTree(3));
    ProcRunTree(gProcTreeRoots[3]);
    ProcRunTree(gProcTreeRoots[3]);
    EXPECT_EQ(gPracticeTestReached, c.reached);
  }
}

}  // namespace
