// The arena battle's rules: turn order and screen slots, the roster cursor,
// placings, the computer's choices, the weapon and distance rules, and the
// remote phase's checks on the link rig.
#include "link/arena_battle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/key_state.h"
#include "engine/core/main_loop.h"
#include "engine/core/play_clock.h"
#include "engine/core/play_state.h"
#include "engine/display/icons.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_layers.h"
#include "engine/text/font.h"
#include "engine/text/messages.h"
#include "engine/ui/help_box.h"
#include "engine/ui/menu.h"
#include "engine/ui/window.h"
#include "events/event_interpreter.h"
#include "link/arena_battle_steps.h"
#include "link/arena_effects.h"
#include "link/arena_phase_banner.h"
#include "link/link_arena.h"
#include "link/link_arena_state.h"
#include "link/link_commands.h"
#include "link/link_packets.h"
#include "mapplay/ai/ai_attack.h"
#include "mapplay/anims/item_effect_anims.h"
#include "mapplay/anims/map_battle.h"
#include "mapplay/windows/help_box.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "rules/chapter_data.h"
#include "rules/mapview/map_camera.h"
#include "rules/mapview/map_cursor_shapes.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/mapview/map_sprites.h"
#include "rules/mapview/move_unit.h"
#include "screens/status_screen.h"
#include "tests/harness/encoders.h"
#include "tests/harness/event_script.h"
#include "tests/harness/link_rig.h"
#include "tests/harness/link_wire.h"
#include "tests/harness/rules_fixture.h"
#include "tests/harness/screen_driver.h"
#include "tests/harness/ui/interface_test_support.h"

namespace {

// Item kinds of the fixture's ROM.
constexpr int kArenaSword = 1;        // range 1-1, might 5
constexpr int kArenaBow = 2;          // 2-2, might 6
constexpr int kArenaLongbow = 3;      // 2-3, might 4
constexpr int kArenaJavelin = 4;      // 1-2, might 3
constexpr int kArenaSiege = 5;        // 3-10
constexpr int kArenaVulnerary = 6;    // not a weapon
constexpr int kArenaMasterSword = 7;  // rank 200: nobody here wields it

class ArenaBattleTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    rom_.PutCharacter(1, Character(1, 1));
    rom_.PutClass(1, Class(1));
    PutWeapon(kArenaSword, 0x11, 5, 0);
    PutWeapon(kArenaBow, 0x22, 6, 0);
    PutWeapon(kArenaLongbow, 0x23, 4, 0);
    PutWeapon(kArenaJavelin, 0x12, 3, 0);
    PutWeapon(kArenaSiege, 0x3A, 9, 0);
    rom_.PutItem(kArenaVulnerary, Item(kArenaVulnerary, 0, 9, 3, 10));
    PutWeapon(kArenaMasterSword, 0x11, 20, 200);
    rom_.Install();
    std::memset(&gLinkArena, 0, sizeof gLinkArena);
    std::memset(gArenaRoster, 0, sizeof gArenaRoster);
    gLinkState->ownId = 0;
    gLinkState->activeMask = 0xF;
    gLinkArena.mode = kArenaModePractice;
    gArenaOptionScorer = nullptr;
  }
  void TearDown() override { gArenaOptionScorer = nullptr; }

  void PutWeapon(int kind, uint8_t range, int might, int rank) {
    ItemSheet sheet = Item(kind, kItemWeapon, 0, 40, 10);
    sheet.range = range;
    sheet.might = static_cast<uint8_t>(might);
    sheet.requiredRank = static_cast<uint8_t>(rank);
    rom_.PutItem(kind, sheet);
  }

  // Unit k (1..5) of a team, with its weapons, standing in the roster.
  MapUnit* TeamUnit(int team, int k, int hp, std::initializer_list<int> items, int power = 0) {
    MapUnit* unit = PlainUnit(team * 64 + k);
    unit->hp = unit->maxHp = static_cast<int8_t>(hp);
    unit->power = static_cast<int8_t>(power);
    unit->weaponExp[0] = 1;
    int slot = 0;
    for (int item : items) unit->items[slot++] = static_cast<uint16_t>(0x2800 | item);
    return unit;
  }
};

// ---- Turn order and screen slots ------------------------------------------------

TEST_F(ArenaBattleTest, TurnOrderRunsBottomRightTopLeftPastTeamsThatAreOut) {
  struct Case {
    uint8_t units[4];
    uint8_t from;
    uint8_t next;
    uint8_t first;  // FirstArenaTeam(from)
  };
  const Case cases[] = {
      {{5, 5, 5, 5}, 0, 2, 0},
      {{5, 5, 5, 5}, 2, 1, 2},
      {{5, 5, 5, 5}, 1, 3, 1},
      {{5, 5, 5, 5}, 3, 0, 3},
      {{5, 5, 0, 5}, 0, 1, 0},
      {{0, 5, 5, 0}, 1, 2, 1},
      {{5, 0, 5, 0}, 1, 0, 0},
      {{0, 5, 0, 0}, 1, 1, 1},
      {{0, 0, 0, 0}, 0, kArenaNoTeam, kArenaNoTeam},  // nobody left: no endless search
      {{5, 5, 5, 5}, kArenaNoTeam, kArenaNoTeam, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << int(c.from));
    std::memcpy(gLinkArena.teamUnits, c.units, 4);
    EXPECT_EQ(GetNextArenaTeam(c.from), c.next);
    if (c.from != kArenaNoTeam) {
      EXPECT_EQ(FirstArenaTeam(c.from), c.first);
    }
  }
}

TEST_F(ArenaBattleTest, ScreenSlotsPutTheOwnTeamAtTheBottom) {
  const uint8_t expected[4][4] = {{0, 2, 1, 3}, {1, 3, 0, 2}, {2, 1, 3, 0}, {3, 0, 2, 1}};
  for (int own = 0; own < 4; ++own) {
    for (int slot = 0; slot < 4; ++slot) {
      EXPECT_EQ(ArenaSlotTeam(own, slot), expected[own][slot]) << own << "," << slot;
      EXPECT_EQ(ArenaTeamSlot(own, expected[own][slot]), slot);
    }
  }
  // Position 2 sees team 0 on the left, and the turn still goes around the
  // sides in the same direction: bottom, right, top, left.
  EXPECT_EQ(ArenaTeamSlot(2, 0), 3);
  std::memset(gLinkArena.teamUnits, 5, 4);
  for (int own = 0; own < 4; ++own) {
    for (int slot = 0; slot < 4; ++slot) {
      EXPECT_EQ(GetNextArenaTeam(ArenaSlotTeam(own, slot)), ArenaSlotTeam(own, (slot + 1) % 4));
    }
  }
}

// ---- Roster cursor ----------------------------------------------------------------

TEST_F(ArenaBattleTest, RosterCursorSearchesOnPastEmptyEntries) {
  struct Case {
    std::vector<int> empty;
    int cursor;
    uint16_t key;
    int skipTeam;
    int expected;
  };
  const Case cases[] = {
      {{}, 0, kKeyLeft, -1, 19},
      {{19}, 0, kKeyLeft, -1, 18},  // Left on 0 searches backwards
      {{0}, 19, kKeyDown, -1, 1},   // Down on 19 searches forwards
      {{0}, 1, kKeyLeft, -1, 19},   // backwards wraps 0 -> 19
      {{14}, 0, kKeyUp, -1, 15},    // forwards
      {{5, 6, 7, 8, 9}, 4, kKeyRight, -1, 10},
      {{19}, 5, kKeyLeft, -1, 0},  // forwards wraps 19 -> 0
      {{4}, 5, kKeyDown, -1, 3},   // the neighbour lies before: backwards
      {{}, 3, kKeyRight, 0, 5},    // the own team's entries skipped
      {{}, 7, kKeyUp, -1, 8},
      {{}, 12, 0, -1, 12},  // no direction
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "cursor " << c.cursor << " key " << c.key);
    for (int entry = 0; entry < kArenaRosterSize; ++entry)
      gArenaRoster[entry] = static_cast<uint8_t>(entry + 1);
    for (int entry : c.empty) gArenaRoster[entry] = kArenaRosterEmpty;
    EXPECT_EQ(SearchArenaRosterCursor(c.cursor, c.key, c.skipTeam), c.expected);
  }
  std::memset(gArenaRoster, 0, sizeof gArenaRoster);
  EXPECT_EQ(SearchArenaRosterCursor(6, kKeyUp, -1), 6) << "an empty roster leaves the cursor";
}

// ---- Placing --------------------------------------------------------------------------

constexpr uint8_t kArenaUntouched = 0xEE;
constexpr uint8_t U = kArenaUntouched;

struct ArenaPlacingCase {
  const char* name;
  uint8_t mode;
  uint8_t teamCount;
  uint8_t units[4];  // after the fight or retreat
  uint8_t outCount;
  uint8_t before[4];  // placings from earlier fights
  uint8_t phase;      // the moving team
  bool giveUp;        // else a fight of phase against target
  uint8_t target;
  uint8_t placing[4];
  uint8_t outAfter;
  uint8_t current;
  uint8_t battleEnd;
};

TEST_F(ArenaBattleTest, PlacingsFollowTheTeamsGoingOut) {
  const ArenaPlacingCase cases[] = {
      {"two teams: the first out takes placing 1",
       kArenaModePractice,
       2,
       {3, 0, 0, 0},
       1,
       {U, U, U, U},
       0,
       false,
       1,
       {0, 1, U, U},
       2,
       kArenaNoTeam,
       0},
      {"the actor's team goes out before the target's",
       kArenaModePractice,
       3,
       {0, 0, 2, 0},
       1,
       {U, U, U, U},
       0,
       false,
       1,
       {U, U, 0, U},
       2,
       2,
       0},
      {"a fight nobody lost: the next team",
       kArenaModePractice,
       3,
       {1, 2, 2, 0},
       1,
       {U, U, U, U},
       0,
       false,
       1,
       {U, U, U, U},
       1,
       2,
       0},
      {"the last fight of three",
       kArenaModePractice,
       3,
       {0, 2, 0, 0},
       2,
       {U, U, 2, U},
       1,
       false,
       0,
       {1, 0, 2, U},
       3,
       kArenaNoTeam,
       0},
      {"a practice give-up stops the battle",
       kArenaModePractice,
       2,
       {0, 4, 0, 0},
       1,
       {U, U, U, U},
       0,
       true,
       0,
       {U, U, U, U},
       1,
       kArenaNoTeam,
       kArenaBattleStopped},
      {"a linked give-up places the team",
       kArenaModeLinked,
       3,
       {4, 0, 2, 0},
       1,
       {U, U, U, U},
       1,
       true,
       0,
       {U, U, 1, U},
       2,
       0,
       0},
      {"a linked give-up of the second-last team",
       kArenaModeLinked,
       2,
       {0, 4, 0, 0},
       1,
       {U, U, U, U},
       0,
       true,
       0,
       {1, 0, U, U},
       2,
       kArenaNoTeam,
       0},
  };
  for (const ArenaPlacingCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::memset(&gLinkArena, 0, sizeof gLinkArena);
    gLinkArena.mode = c.mode;
    gLinkArena.teamCount = c.teamCount;
    gLinkState->activeMask = static_cast<uint8_t>((1 << c.teamCount) - 1);
    std::memcpy(gLinkArena.teamUnits, c.units, 4);
    std::memcpy(gLinkArena.placing, c.before, 4);
    gLinkArena.outCount = c.outCount;
    for (uint32_t& score : gLinkArena.teamScore) score = 500;
    gPlayState.phase = c.phase;
    gLinkArena.currentTeam = c.phase;
    if (c.giveUp) {
      OwnTeamGiveUp(c.phase);
    } else {
      AdvanceArenaTurn(c.phase, c.target);
    }
    for (int k = 0; k < 4; ++k) EXPECT_EQ(gLinkArena.placing[k], c.placing[k]) << "placing " << k;
    EXPECT_EQ(gLinkArena.outCount, c.outAfter);
    EXPECT_EQ(gLinkArena.currentTeam, c.current);
    EXPECT_EQ(gLinkArena.battleEnd, c.battleEnd);
    const bool linkedGiveUp = c.giveUp && c.mode == kArenaModeLinked;
    EXPECT_EQ(gLinkArena.teamScore[c.phase], linkedGiveUp ? 0u : 500u) << "a linked give-up zeroes the score";
  }
}

TEST_F(ArenaBattleTest, StalemateAfterThreeFightsPerTeamAndTheDrawEndsByMode) {
  for (uint8_t teams : {2, 4}) {
    gLinkArena.teamCount = teams;
    gLinkArena.stalemateCount = 0;
    for (int fight = 1; fight < 3 * teams; ++fight) UpdateArenaStalemate(true);
    EXPECT_FALSE(IsArenaStalemate());
    UpdateArenaStalemate(true);
    EXPECT_TRUE(IsArenaStalemate());
    UpdateArenaStalemate(false);
    EXPECT_EQ(gLinkArena.stalemateCount, 0);
  }
  gLinkArena.currentTeam = 1;
  gLinkArena.mode = kArenaModeLinked;
  AgreeArenaDraw();
  EXPECT_EQ(gLinkArena.battleEnd, kArenaBattleDrawn);
  EXPECT_EQ(gLinkArena.currentTeam, kArenaNoTeam);
  gLinkArena.mode = kArenaModePractice;
  gLinkArena.currentTeam = 1;
  StopArenaPractice();
  EXPECT_EQ(gLinkArena.battleEnd, kArenaBattleStopped);
  EXPECT_EQ(gLinkArena.currentTeam, kArenaNoTeam);
}

void WaitForTheAnswer(Proc*) {}
constexpr ProcCommand kQuestionAsker[] = {ProcCmdSetRoutine(WaitForTheAnswer), ProcCmdEnd()};

// The battle's questions run as map events: the game's logic waits while
// one is up (and its end passes through the map-event epilogue).
TEST_F(ArenaBattleTest, AQuestionRunsAsAMapEventThatHoldsTheGameLogic) {
  EventScript().Op(0x0E, 0, {60}).End().PlaceAt(rom_.Builder(), kArenaGiveUpEvent);
  rom_.Install();
  ProcSystemInit();
  const int depth = LogicPauseDepth();
  AskArenaQuestion(kArenaGiveUpEvent, ProcSpawn(kQuestionAsker, ProcTree(3)));
  for (int frame = 0; frame < 4; ++frame) ProcRunTree(gProcTreeRoots[3]);
  ASSERT_TRUE(IsEventRunning());
  EXPECT_EQ(static_cast<int>(LogicPauseDepth()), depth + 1);
  while (LogicPauseDepth() > depth) ResumeLogicProcs();
}

TEST_F(ArenaBattleTest, OwnPlacingByFinishOrderOrByPoints) {
  struct Case {
    uint8_t rules;
    uint8_t own;
    uint8_t active;
    uint8_t placing[4];
    uint32_t scores[4];
    int expected;
  };
  const Case cases[] = {
      {0x2, 1, 0x3, {1, 0, 0, 0}, {}, 0},
      {0x2, 1, 0x7, {2, 0, 1, 0}, {}, 2},
      {0x2, 0, 0x7, {2, 0, 1, 0}, {}, 1},
      {0x2, 3, 0xF, {0, 1, 2, 3}, {}, 3},         // last: none of placings 0..2
      {0x0, 0, 0xF, {}, {100, 100, 50, 300}, 2},  // a tie counts against the own team
      {0x0, 2, 0x7, {}, {10, 20, 30, 999}, 0},    // position 3 is not joined
  };
  for (const Case& c : cases) {
    gLinkArena.rulesByte = c.rules;
    gLinkState->ownId = c.own;
    gLinkState->activeMask = c.active;
    std::memcpy(gLinkArena.placing, c.placing, 4);
    std::memcpy(gLinkArena.teamScore, c.scores, sizeof c.scores);
    EXPECT_EQ(ComputeOwnArenaPlacing(), c.expected) << int(c.own);
  }
}

// ---- Weapons and distances ------------------------------------------------------------

TEST_F(ArenaBattleTest, WeaponRowsAreHiddenGreyedOrUsable) {
  MapUnit* unit =
      TeamUnit(0, 1, 20, {kArenaSword, kArenaVulnerary, kArenaSiege, kArenaMasterSword, kArenaBow});
  EXPECT_EQ(ArenaWeaponRowState(unit, 0), kMenuItemUsable);
  EXPECT_EQ(ArenaWeaponRowState(unit, 1), kMenuItemHidden) << "not a weapon";
  EXPECT_EQ(ArenaWeaponRowState(unit, 2), kMenuItemGreyed) << "reaches no nearer than 3";
  EXPECT_EQ(ArenaWeaponRowState(unit, 3), kMenuItemHidden) << "cannot wield";
  EXPECT_EQ(ArenaWeaponRowState(unit, 4), kMenuItemUsable) << "reaches two tiles and no nearer";
  unit->items[4] = 0;
  EXPECT_EQ(ArenaWeaponRowState(unit, 4), kMenuItemHidden) << "empty";
  EXPECT_TRUE(ArenaUnitHasWeapon(unit));
  unit->items[0] = 0;
  EXPECT_FALSE(ArenaUnitHasWeapon(unit));
}

TEST_F(ArenaBattleTest, DistanceRulesAgainstTheTargetsWeapon) {
  MapUnit* sword = TeamUnit(1, 1, 20, {kArenaSword});
  MapUnit* bow = TeamUnit(1, 2, 20, {kArenaBow});
  MapUnit* bare = TeamUnit(1, 3, 20, {kArenaVulnerary});
  struct Case {
    int weapon;
    const MapUnit* target;
    int player;
    int computer;
  };
  const Case cases[] = {
      {kArenaSword, bow, 1, 1},     {kArenaBow, sword, 2, 2},   {kArenaLongbow, sword, 2, 2},
      {kArenaJavelin, sword, 1, 1}, {kArenaJavelin, bow, 2, 2}, {kArenaJavelin, bare, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "weapon " << c.weapon << " target " << int(c.target->id));
    EXPECT_EQ(ArenaPlayerDistance(0x2800 | c.weapon, c.target), c.player);
    EXPECT_EQ(ArenaComputerDistance(0x2800 | c.weapon, c.target), c.computer);
  }
}

// ---- The computer ----------------------------------------------------------------------

TEST_F(ArenaBattleTest, ComputerGoesForTheWeakestTeamFirstOnTies) {
  gLinkArena.teamCount = 4;
  TeamUnit(0, 1, 20, {kArenaSword}, 5);
  TeamUnit(1, 1, 10, {kArenaSword}, 5);                // 5 + 5 + 10 = 20
  TeamUnit(2, 1, 14, {kArenaVulnerary, kArenaSword});  // 5 + 0 + 14 = 19
  TeamUnit(2, 2, 21, {kArenaVulnerary});               // 0 + 21: (19 + 21) / 2 = 20
  TeamUnit(3, 1, 30, {kArenaSword});                   // 35
  PlaceArenaTeams();
  for (int team = 0; team < 4; ++team) gLinkArena.teamUnits[team] = team == 2 ? 2 : 1;
  EXPECT_EQ(UnitBestAttack(UnitInUse(1)), 10);
  EXPECT_EQ(ArenaTeamStrength(2), 20);
  EXPECT_EQ(PickArenaTargetTeam(0), 1) << "equal strength: the first team";
  gLinkArena.teamScore[1] = 1;  // points make a team look stronger
  EXPECT_EQ(PickArenaTargetTeam(0), 2);
  EXPECT_EQ(PickArenaTargetTeam(2), 1);
  gLinkArena.teamUnits[1] = 0;
  gLinkArena.teamUnits[2] = 0;
  EXPECT_EQ(PickArenaTargetTeam(0), 3);
  gLinkState->activeMask = 0x3;
  EXPECT_EQ(PickArenaTargetTeam(0), kArenaNoTeam);
}

struct ArenaScoredOption {
  uint8_t actor;
  uint8_t target;
  uint16_t slot;
  uint8_t x;
  uint8_t y;
};
std::vector<ArenaScoredOption> gArenaScored;
uint32_t (*gArenaScoreOf)(const ArenaScoredOption&);

bool ArenaFakeScorer(MapUnit* actor, AiAttackOption* option) {
  const ArenaScoredOption scored{actor->id, option->target, option->slot, option->x, option->y};
  gArenaScored.push_back(scored);
  option->score = gArenaScoreOf(scored);
  return true;
}

TEST_F(ArenaBattleTest, ComputerScanLetsLaterOptionsWinTies) {
  TeamUnit(1, 1, 20, {kArenaSword, kArenaVulnerary, kArenaJavelin, kArenaSiege, kArenaMasterSword});
  TeamUnit(1, 2, 20, {kArenaBow});
  TeamUnit(0, 1, 20, {kArenaSword});
  TeamUnit(0, 3, 20, {kArenaBow});
  PlaceArenaTeams();
  gArenaOptionScorer = ArenaFakeScorer;
  gArenaScored.clear();
  gArenaScoreOf = [](const ArenaScoredOption&) -> uint32_t { return 7; };
  ArenaComputerChoice choice = RunArenaComputerTeam(1, 0);
  // Roster order of the right side is unit +5, +3, +1, +2, +4: unit 65
  // before 66; bottom side: unit 3 before 1.
  const MapUnit* u3 = UnitInUse(3);
  const MapUnit* u1 = UnitInUse(1);
  std::vector<ArenaScoredOption> expected = {
      {65, 3, 0, uint8_t(u3->x + 1), u3->y},
      {65, 1, 0, uint8_t(u1->x + 1), u1->y},
      {65, 3, 2, uint8_t(u3->x + 1), u3->y},
      {65, 3, 2, uint8_t(u3->x + 1), uint8_t(u3->y - 1)},
      {65, 1, 2, uint8_t(u1->x + 1), u1->y},
      {65, 1, 2, uint8_t(u1->x + 1), uint8_t(u1->y - 1)},
      {66, 3, 0, uint8_t(u3->x + 1), uint8_t(u3->y - 1)},
      {66, 1, 0, uint8_t(u1->x + 1), uint8_t(u1->y - 1)},
  };
  ASSERT_EQ(gArenaScored.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(gArenaScored[i].actor, expected[i].actor) << i;
    EXPECT_EQ(gArenaScored[i].target, expected[i].target) << i;
    EXPECT_EQ(gArenaScored[i].slot, expected[i].slot) << i;
    EXPECT_EQ(gArenaScored[i].x, expected[i].x) << i;
    EXPECT_EQ(gArenaScored[i].y, expected[i].y) << i;
  }
  // All equal: the last option scanned.
  EXPECT_EQ(choice.actor, 66);
  EXPECT_EQ(choice.target, 1);
  EXPECT_EQ(choice.slot, 0);
  EXPECT_EQ(choice.distance, 2);
  // The javelin against the bow user scores best: it wins, at two tiles.
  gArenaScoreOf = [](const ArenaScoredOption& o) -> uint32_t { return o.slot == 2 && o.target == 3 ? 9 : 7; };
  choice = RunArenaComputerTeam(1, 0);
  EXPECT_EQ(choice.actor, 65);
  EXPECT_EQ(choice.target, 3);
  EXPECT_EQ(choice.slot, 2);
  EXPECT_EQ(choice.distance, 2);
  EXPECT_EQ(RunArenaComputerTeam(1, kArenaNoTeam).actor, 0) << "no target team: nothing";
}

// ---- The remote phase on the link rig ---------------------------------------------------

class ArenaRemoteTest : public ArenaBattleTest {
 protected:
  void SetUp() override {
    ArenaBattleTest::SetUp();
    gLinkArena.mode = kArenaModeLinked;
    for (int k = 1; k <= 5; ++k) {
      TeamUnit(0, k, 20, {kArenaSword, kArenaVulnerary, kArenaBow, kArenaMasterSword, kArenaJavelin});
      TeamUnit(1, k, 20, {kArenaSword});
    }
    for (int i = 0; i < 2; ++i) {
      rig.Use(i);
      gLinkState->activeMask = 0x3;
    }
    rig.Use(1);
    PlaceArenaTeams();  // as console 1 sees them
    rig.Use(0);
    // Console 0's team is on move; it picked unit 1 and targets unit 65.
    gLinkArena.currentTeam = 0;
    Picked(1, 65);
  }
  void Picked(int actor, int target) {
    gLinkArena.actingEntry = static_cast<uint8_t>(ArenaEntryOfUnit(actor));
    gLinkArena.targetEntry = static_cast<uint8_t>(ArenaEntryOfUnit(target));
  }
  void TearDown() override {
    rig.Restore();
    ArenaBattleTest::TearDown();
  }

  void Send(std::vector<uint8_t> bytes) {
    rig.Use(0);
    ASSERT_GE(SendLinkCommand(bytes.data(), static_cast<int>(bytes.size())), 0);
  }
  // Frames on the rig until console 1 takes an action of the kinds, or 120
  // frames pass; the kind taken, 0 for none.
  int Take(std::initializer_list<int> kinds, int* sender = nullptr) {
    uint32_t mask = 0;
    for (int kind : kinds) mask |= 1u << kind;
    for (int frame = 0; frame < 120; ++frame) {
      rig.Frame();
      rig.Use(1);
      const bool taken = ReceiveArenaAction(mask, sender);
      rig.Use(0);
      if (taken) return gArenaAction.kind;
    }
    return 0;
  }

  LinkRig rig;
};

TEST_F(ArenaRemoteTest, EachStepTakesItsKindsAndARefusedKindComesBack) {
  Send({kArenaActionPickTarget, 65, 1, 0});
  EXPECT_EQ(Take({1, 6, 7}), 0) << "the unit step leaves a target";
  int sender = -1;
  EXPECT_EQ(Take({2, 3}, &sender), kArenaActionPickTarget);
  EXPECT_EQ(sender, 0);
  EXPECT_EQ(gArenaAction.a, 65);
  EXPECT_EQ(gArenaAction.b, 1);
  Send({kArenaActionAttack, 0, 2, 4});
  EXPECT_EQ(Take({4, 5}), kArenaActionAttack);
  EXPECT_EQ(gArenaAction.c, 4);
  Send({kArenaActionGiveUp, 0, 0, 0});
  EXPECT_EQ(Take({1, 6, 7}), kArenaActionGiveUp);
}

// A command of `length` bytes that starts as a valid unit choice (unit 2).
std::vector<uint8_t> ArenaRemoteLong(int length) {
  std::vector<uint8_t> bytes(static_cast<size_t>(length), 0);
  bytes[0] = kArenaActionPickUnit;
  bytes[1] = 2;
  return bytes;
}

TEST_F(ArenaRemoteTest, HostileActionsAreDroppedAndTheNextOneTaken) {
  struct Case {
    std::vector<uint8_t> bytes;
    uint8_t onMove = 0;  // the team on move when it arrives
  };
  const Case hostile[] = {
      {{kArenaActionPickUnit, 65, 0, 0}},      // a unit of another team
      {{kArenaActionPickUnit, 0, 0, 0}},       // no unit
      {{kArenaActionPickUnit, 6, 0, 0}},       // not in the roster
      {{kArenaActionUnpickUnit, 1, 65, 0}},    // the second unit is not the sender's
      {{kArenaActionUnpickUnit, 2, 2, 0}},     // not the unit that was picked (1)
      {{kArenaActionUnpickUnit, 1, 2, 0}},     // names two units
      {{kArenaActionPickTarget, 2, 1, 0}},     // its own unit as the target
      {{kArenaActionPickTarget, 65, 66, 0}},   // acts with another team's unit
      {{kArenaActionUnpickTarget, 0, 3, 0}},   // its own unit as the target
      {{kArenaActionUnpickTarget, 0, 66, 0}},  // not the target that was picked (65)
      {{kArenaActionAttack, 0, 3, 0}},         // distance 3
      {{kArenaActionAttack, 0, 0, 0}},         // distance 0
      {{kArenaActionAttack, 0, 1, 5}},         // slot 5
      {{kArenaActionAttack, 0, 2, 0}},         // the sword does not reach two tiles
      {{kArenaActionAttack, 0, 1, 2}},         // nor the bow one
      {{kArenaActionAttack, 0, 1, 1}},         // not a weapon
      {{kArenaActionAttack, 0, 1, 3}},         // a weapon the actor cannot wield
      {{kArenaActionGiveUp, 1, 0, 0}},         // gives up for another team
      {{kArenaActionDraw, 9, 0, 0}},           // no such team
      {{0, 0, 0, 0}},                          // no kind
      {{200, 1, 2, 3}},                        // unknown kind
      {ArenaRemoteLong(16)},                   // a valid action at the start of a longer command
      {ArenaRemoteLong(40)},
      {ArenaRemoteLong(kLinkCommandMaxBytes)},
      // Off turn: well formed, but another team is on move.
      {{kArenaActionPickUnit, 3, 0, 0}, 1},
      {{kArenaActionUnpickUnit, 1, 1, 0}, 1},
      {{kArenaActionPickTarget, 65, 1, 0}, 1},
      {{kArenaActionUnpickTarget, 0, 65, 0}, 1},
      {{kArenaActionAttack, 0, 1, 0}, 1},
      {{kArenaActionGiveUp, 0, 0, 0}, 1},
      {{kArenaActionDraw, 0, 0, 0}, 1},
      {{kArenaActionGiveUp, 0, 0, 0}, kArenaNoTeam},  // nobody on move
  };
  for (const Case& c : hostile) {
    SCOPED_TRACE(testing::Message() << "kind " << int(c.bytes[0]) << " length " << c.bytes.size()
                                    << " on move " << int(c.onMove));
    Picked(1, 65);
    gLinkArena.currentTeam = c.onMove;
    Send(c.bytes);
    EXPECT_EQ(Take({1, 2, 3, 4, 5, 6, 7}), 0);
    gLinkArena.currentTeam = 0;
    Send({kArenaActionPickUnit, 3, 0, 0});
    EXPECT_EQ(Take({1, 2, 3, 4, 5, 6, 7}), kArenaActionPickUnit);
    EXPECT_EQ(gArenaAction.a, 3);
  }
}

// A turn as the sender's own phase plays it, with a choice taken back at
// each step; the picks the checks rely on follow the actions taken.
TEST_F(ArenaRemoteTest, AnOnTurnSequenceIsTakenStepByStep) {
  gLinkArena.actingEntry = gLinkArena.targetEntry = 255;
  const std::vector<std::vector<uint8_t>> turn = {
      {kArenaActionPickUnit, 2, 0, 0},    {kArenaActionUnpickUnit, 2, 2, 0},
      {kArenaActionPickUnit, 4, 0, 0},    {kArenaActionUnpickUnit, 2, 2, 0},  // stale: dropped
      {kArenaActionPickTarget, 66, 4, 0}, {kArenaActionUnpickTarget, 0, 66, 0},
      {kArenaActionPickTarget, 65, 4, 0}, {kArenaActionAttack, 0, 2, 4},
  };
  for (const std::vector<uint8_t>& bytes : turn) Send(bytes);
  const struct {
    std::initializer_list<int> kinds;
    int taken;
    int a;
  } steps[] = {
      {{1, 6, 7}, kArenaActionPickUnit, 2},  {{2, 3}, kArenaActionUnpickUnit, 2},
      {{1, 6, 7}, kArenaActionPickUnit, 4},  {{2, 3}, kArenaActionPickTarget, 66},
      {{4, 5}, kArenaActionUnpickTarget, 0}, {{2, 3}, kArenaActionPickTarget, 65},
      {{4, 5}, kArenaActionAttack, 0},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(testing::Message() << "kind " << step.taken);
    int sender = -1;
    ASSERT_EQ(Take(step.kinds, &sender), step.taken);
    EXPECT_EQ(sender, 0);
    EXPECT_EQ(gArenaAction.a, step.a);
  }
  EXPECT_EQ(gArenaAction.b, 2);
  EXPECT_EQ(gArenaAction.c, 4);
  EXPECT_EQ(gLinkArena.actingEntry, ArenaEntryOfUnit(4));
  EXPECT_EQ(gLinkArena.targetEntry, ArenaEntryOfUnit(65));
  EXPECT_EQ(Take({1, 2, 3, 4, 5, 6, 7}), 0) << "nothing left over";
}

// B while another team plays calls the partners, naming the caller.
TEST_F(ArenaRemoteTest, BSendsASoundCallNamingItsSender) {
  ProcSystemInit();
  InitKeyState(gKeyState);
  rig.Use(1);
  DrainLinkSendRing();
  ProcSpawn(kArenaRemotePhaseScript, ProcTree(3));
  gKeyState->newPresses = kKeyB;
  ProcRunTree(gProcTreeRoots[3]);
  const std::vector<std::vector<uint8_t>> packets = SplitLinkPackets(DrainLinkSendRing());
  rig.Use(0);
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(packets[0], (std::vector<uint8_t>{kLinkKindSoundCall, 1, 0, 0}));
}

// The give-up and draw pop-ups put the name of the team on move in front of
// their message; a name's control bytes never reach the text. The help box
// borrows the covered markers' sprite tiles: once it is gone the markers get
// theirs back.
TEST_F(ArenaRemoteTest, GiveUpAndDrawPopUpsNameTheTeamAndGiveTheMarkerTilesBack) {
  constexpr uint32_t kMarkerTiles = 0x087CDAE0;
  constexpr uint32_t kMarkerTilesVram = 0x06013E00;
  std::vector<uint8_t> markers(0x100);
  for (size_t i = 0; i < markers.size(); ++i) markers[i] = static_cast<uint8_t>(5 * i + 3);
  rom_.Builder().PutBytes(kMarkerTiles, EncodeLz77(markers));
  rom_.SetText(1849, " gave up.");
  rom_.SetText(1851, " asks for a draw.");
  rom_.Install();
  struct Case {
    uint8_t kind;
    const char* name;
    int message;
    const char* shown;
  };
  const Case cases[] = {
      {kArenaActionGiveUp, "Reds", 1849, "Reds gave up."},
      {kArenaActionDraw, "Reds", 1851, "Reds asks for a draw."},
      {kArenaActionGiveUp,
       "Re\x01"
       "ds",
       1849, "Re gave up."},
  };
  const LinkArenaState before = gLinkArena;  // a give-up puts the team out
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    ProcSystemInit();
    InitKeyState(gKeyState);
    gLinkArena = before;
    std::memset(gLinkArena.teamNames[0], 0, sizeof gLinkArena.teamNames[0]);
    std::strcpy(gLinkArena.teamNames[0], c.name);
    ReloadArenaSpriteTiles();
    rig.Use(1);
    ProcSpawn(kArenaRemotePhaseScript, ProcTree(3));
    rig.Use(0);
    Send({c.kind, 0, 0, 0});
    auto run = [&](const std::function<bool()>& until) {
      for (int frame = 0; frame < 600; ++frame) {
        rig.Frame();
        rig.Use(1);
        ProcRunTree(gProcTreeRoots[3]);
        rig.Use(0);
        if (until()) return true;
      }
      return false;
    };
    ASSERT_TRUE(run([] { return FindHelpBox() != nullptr; }));
    EXPECT_EQ(std::string(GetMessageText(c.message)), c.shown);
    ASSERT_TRUE(run([] { return ProcFindByScript(kArenaRemotePhaseScript) == nullptr; }));
    EXPECT_EQ(std::memcmp(ConsoleAddress<void>(kMarkerTilesVram), markers.data(), markers.size()), 0);
  }
  ProcSystemInit();
}

// ---- The whole script ------------------------------------------------------------------

constexpr int kArenaCursorTestLayer = 4;  // the map cursor's layer

class ArenaBattleScriptTest : public ArenaBattleTest {
 protected:
  void SetUp() override {
    ArenaBattleTest::SetUp();
    const std::vector<uint16_t> metatiles(15 * 10, 0);
    rom_.AddPlainChapter(kLinkArenaChapter, 15, 10, metatiles);
    rom_.Install();
    LoadChapterTable();
    ProcSystemInit();
    InitKeyState(gKeyState);
  }
  // Teams 0 and 1 joined, `firstTeam` moving first.
  static void TwoTeamsJoined(int firstTeam) {
    gLinkState->activeMask = 0x3;
    gLinkArena.teamCount = 2;
    gLinkArena.firstTeam = static_cast<uint8_t>(firstTeam);
  }
  // The computer's strong unit moves first against the player's weak one:
  // its first blow ends the battle. Gives the player's unit.
  MapUnit* TheComputerStrikesFirstAndWins() {
    MapUnit* own = TeamUnit(0, 1, 1, {kArenaSword});
    MapUnit* foe = TeamUnit(1, 1, 30, {kArenaSword}, 20);
    foe->skill = 100;
    own->skill = 0;
    TwoTeamsJoined(1);
    return own;
  }
  // Two linked teams of one unit each, with a sword; team 0 moves first.
  void TwoSwordTeams() {
    TeamUnit(0, 1, 20, {kArenaSword});
    TeamUnit(1, 1, 20, {kArenaSword});
    TwoTeamsJoined(0);
  }
  // Frames until the battle's first fight has ended (-1 when it does not
  // within 3000); `duringWarp` looks at each frame of the fight's warps.
  int RunThroughTheFirstFight(const std::function<void()>& duringWarp = nullptr) {
    bool fought = false;
    return driver.RunUntil(
        [&] {
          const bool fight = ProcFindByScript(kArenaFightScript) != nullptr;
          fought = fought || fight;
          if (fight && IsArenaWarpRunning() && duringWarp) duringWarp();
          return fought && !fight;
        },
        3000);
  }
  // The battle started and run until its own phase waits on the unit under
  // the roster cursor.
  void StartToTheUnitChoice() {
    driver.Start();
    ASSERT_NE(StartArenaBattle(), nullptr);
    ASSERT_GE(driver.RunUntil(
                  [] {
                    const MapUnit* unit = ArenaEntryUnit(gLinkArena.cursor);
                    return ProcFindByScript(kArenaOwnPhaseScript) && unit && MoveUnitFindForUnit(unit);
                  },
                  600),
              0);
  }
  ScreenDriver driver;
};

// Covered units stand as two-part markers on their tiles, the halves bobbing
// with the play clock, in the unit's map palette.
TEST_F(ArenaBattleScriptTest, CoveredUnitsShowAsBobbingMarkers) {
  MapUnit* shown = TeamUnit(0, 1, 20, {kArenaSword});
  MapUnit* covered = TeamUnit(1, 3, 20, {kArenaSword});
  covered->state |= kArenaUnitCovered;
  gLinkState->activeMask = 0x3;
  PlaceArenaTeams();
  ASSERT_NE(ArenaEntryOfUnit(shown->id), -1);
  ProcSpawn(kArenaCoveredMarkersScript, 4);
  struct Case {
    uint32_t clock;
    int up;
    int down;
  };
  for (const Case& c : {Case{0, 2, 6}, Case{9, 3, 5}, Case{16, 4, 4}, Case{32 + 27, 3, 5}}) {
    SCOPED_TRACE(c.clock);
    WritePlayFrameCounter(c.clock);
    ResetSpriteLists();
    ProcRunTree(gProcTreeRoots[4]);
    const std::vector<QueuedSprite> drawn = QueuedInLayer(kArenaCoveredMarkerLayer);
    ASSERT_EQ(drawn.size(), 2u) << "the covered unit only";
    const int x = covered->x * 16 - gMapScreenState.cameraX;
    const int y = covered->y * 16 - gMapScreenState.cameraY;
    EXPECT_EQ(drawn[0].x, x);
    EXPECT_EQ(drawn[0].y, y - c.up);
    EXPECT_EQ(drawn[1].x, x);
    EXPECT_EQ(drawn[1].y, y + c.down);
    EXPECT_EQ(drawn[0].tileBase >> 12, UnitMapPaletteIndex(covered));
  }
  ProcSystemInit();
}

// In the own phase the own unit under the cursor walks in place as a moving
// sprite; the others keep their map sprites.
TEST_F(ArenaBattleScriptTest, TheOwnUnitUnderTheCursorIsAMovingSprite) {
  MapUnit* first = TeamUnit(0, 1, 20, {kArenaSword});
  MapUnit* second = TeamUnit(0, 2, 20, {kArenaSword});
  TeamUnit(1, 1, 20, {kArenaSword});
  TwoTeamsJoined(0);
  driver.Start();
  ASSERT_NE(StartArenaBattle(), nullptr);
  auto walking = [](const MapUnit* unit) { return MoveUnitFindForUnit(unit) != nullptr; };
  const MapUnit* atCursor = nullptr;
  ASSERT_GE(driver.RunUntil(
                [&] {
                  atCursor = ArenaEntryUnit(gLinkArena.cursor);
                  return atCursor && walking(atCursor);
                },
                600),
            0);
  const MapUnit* other = atCursor == first ? second : first;
  EXPECT_FALSE(walking(other));
  // Along the bottom row to the other own unit, then on to the other team.
  const int otherEntry = ArenaEntryOfUnit(other->id);
  for (int i = 0; i < 20 && gLinkArena.cursor != otherEntry; ++i) driver.Play(KeyScript().Tap(kKeyRight));
  ASSERT_EQ(gLinkArena.cursor, otherEntry);
  driver.Frame();
  EXPECT_TRUE(walking(other));
  EXPECT_FALSE(walking(atCursor)) << "left: its map sprite again";
  for (int i = 0; i < 20 && ArenaEntryTeam(gLinkArena.cursor) == 0; ++i) driver.Play(KeyScript().Tap(kKeyUp));
  driver.Frame();
  EXPECT_FALSE(walking(first));
  EXPECT_FALSE(walking(second));

  // Picked, then back from a target's status screen (which ends every
  // moving sprite): the acting unit stands again where it stepped to.
  for (int i = 0; i < 20 && gLinkArena.cursor != otherEntry; ++i) driver.Play(KeyScript().Tap(kKeyRight));
  ASSERT_EQ(gLinkArena.cursor, otherEntry);
  driver.Play(KeyScript().Tap(kKeyA));
  ASSERT_GE(driver.RunUntil([] { return !MoveUnitIsAnyMoving(); }, 100), 0);
  ASSERT_NE(ArenaEntryTeam(gLinkArena.cursor), 0) << "on a target";
  driver.Play(KeyScript().Tap(kKeyR));
  ASSERT_GE(driver.RunUntil([] { return ProcFindByScript(kStatusScreenScript) != nullptr; }, 100), 0);
  for (int i = 0; i < 60 && ProcFindByScript(kStatusScreenScript); ++i) driver.Play(KeyScript().Tap(kKeyB));
  ASSERT_EQ(ProcFindByScript(kStatusScreenScript), nullptr);
  driver.Frame();
  EXPECT_TRUE(walking(other));
  EXPECT_EQ(gLinkArena.actingEntry, otherEntry);
  driver.Frame();
  EXPECT_GT(std::count_if(BgMapBuffer(1), BgMapBuffer(1) + 32 * 32, [](uint16_t e) { return e != 0; }), 0)
      << "the score panels show again in the target choice";
  ProcSystemInit();
}

// The map cursor stands on the roster cursor's unit in the unit choice and
// in the target choice; on the frame of a move it is drawn halfway between
// the two tiles, then closes in on the new one.
TEST_F(ArenaBattleScriptTest, TheMapCursorFollowsTheRosterCursorHalfwayFirst) {
  TeamUnit(0, 1, 20, {kArenaSword});
  TeamUnit(0, 2, 20, {kArenaSword});
  TeamUnit(1, 1, 20, {kArenaSword});
  TwoTeamsJoined(0);
  // The cursor's still frame, drawn alone, gives its tile base.
  ResetSpriteLists();
  DrawMapCursorSprite(0, 0, 4);
  ASSERT_EQ(QueuedInLayer(kArenaCursorTestLayer).size(), 1u);
  const int cursorTiles = QueuedInLayer(kArenaCursorTestLayer)[0].tileBase;
  auto cursors = [&] {
    std::vector<QueuedSprite> found;
    for (const QueuedSprite& s : QueuedInLayer(kArenaCursorTestLayer)) {
      if (s.tileBase == cursorTiles) found.push_back(s);
    }
    return found;
  };
  auto tilePixel = [](const MapUnit* unit) {
    return std::make_pair(unit->x * 16 - gMapScreenState.cameraX, unit->y * 16 - gMapScreenState.cameraY);
  };
  ASSERT_NO_FATAL_FAILURE(StartToTheUnitChoice());
  for (int i = 0; i < 8; ++i) driver.Frame();
  const MapUnit* from = ArenaEntryUnit(gLinkArena.cursor);
  ASSERT_EQ(cursors().size(), 1u) << "the unit choice draws the cursor";
  EXPECT_EQ(std::make_pair(cursors()[0].x, cursors()[0].y), tilePixel(from));

  driver.Frame(kKeyRight);
  const MapUnit* to = ArenaEntryUnit(gLinkArena.cursor);
  ASSERT_NE(to, from);
  ASSERT_EQ(cursors().size(), 1u);
  EXPECT_EQ(cursors()[0].x, (tilePixel(from).first + tilePixel(to).first) / 2) << "halfway";
  EXPECT_EQ(cursors()[0].y, (tilePixel(from).second + tilePixel(to).second) / 2);
  for (int i = 0; i < 8; ++i) driver.Frame();
  ASSERT_EQ(cursors().size(), 1u);
  EXPECT_NEAR(cursors()[0].x, tilePixel(to).first, 1);
  EXPECT_NEAR(cursors()[0].y, tilePixel(to).second, 1);

  // Picked: the cursor goes on to the other team's unit.
  driver.Frame(kKeyA);
  ASSERT_GE(driver.RunUntil([] { return !MoveUnitIsAnyMoving(); }, 100), 0);
  for (int i = 0; i < 8; ++i) driver.Frame();
  const MapUnit* target = ArenaEntryUnit(gLinkArena.cursor);
  ASSERT_NE(target, nullptr);
  ASSERT_NE(ArenaEntryTeam(gLinkArena.cursor), 0);
  ASSERT_EQ(cursors().size(), 1u) << "the target choice draws the cursor";
  EXPECT_NEAR(cursors()[0].x, tilePixel(target).first, 1);
  EXPECT_NEAR(cursors()[0].y, tilePixel(target).second, 1);
  ProcSystemInit();
}

// The map cursor's box, corners included, stays on the screen on every
// unit of all four sides, in each of its frames, as the battle's set-up
// leaves the camera: no corner is cut by the screen's edge.
TEST_F(ArenaBattleScriptTest, TheMapCursorFitsTheScreenOnEveryUnitOfEverySide) {
  for (int team = 0; team < kArenaTeams; ++team) {
    for (int k = 1; k <= kArenaUnitsPerTeam; ++k) TeamUnit(team, k, 20, {kArenaSword});
  }
  gLinkState->activeMask = 0xF;
  gLinkArena.teamCount = 4;
  ASSERT_NO_FATAL_FAILURE(StartToTheUnitChoice());
  // Piece heights and widths by shape (square, wide, tall) and size.
  constexpr int kWidths[3][4] = {{8, 16, 32, 64}, {16, 32, 32, 64}, {8, 8, 16, 32}};
  constexpr int kHeights[3][4] = {{8, 16, 32, 64}, {8, 8, 16, 32}, {16, 32, 32, 64}};
  for (int entry = 0; entry < kArenaRosterSize; ++entry) {
    const MapUnit* unit = ArenaEntryUnit(entry);
    ASSERT_NE(unit, nullptr) << "entry " << entry;
    const int x = unit->x * 16 - gMapScreenState.cameraX;
    const int y = unit->y * 16 - gMapScreenState.cameraY;
    for (int frame = 0; frame < kMapCursorFrames; ++frame) {
      const uint16_t* list = MapCursorFrame(frame);
      for (int piece = 0; piece < list[0]; ++piece) {
        const uint16_t a0 = list[1 + 3 * piece];
        const uint16_t a1 = list[2 + 3 * piece];
        const int top = y + static_cast<int8_t>(a0 & 0xFF);
        const int left = x + ((a1 & 0x1FF) ^ 0x100) - 0x100;
        const int shape = a0 >> 14, size = a1 >> 14;
        SCOPED_TRACE(testing::Message() << "entry " << entry << " at (" << int(unit->x) << "," << int(unit->y)
                                        << "), frame " << frame << ", piece " << piece);
        EXPECT_GE(top, 0);
        EXPECT_LE(top + kHeights[shape][size], kScreenHeight);
        EXPECT_GE(left, 0);
        EXPECT_LE(left + kWidths[shape][size], kScreenWidth);
      }
    }
  }
  ProcSystemInit();
}

// Back from the status screen (R, then B) the map shows again: the default
// layout with every layer on and no window, the map's layers, the chapter's
// and the font's colours, as before the screen opened.
TEST_F(ArenaBattleScriptTest, BackFromTheStatusScreenTheMapShowsAgain) {
  std::vector<uint16_t> metatiles(15 * 10);
  for (size_t i = 0; i < metatiles.size(); ++i) metatiles[i] = static_cast<uint16_t>(4 * (i % 3));
  rom_.AddPlainChapter(kLinkArenaChapter, 15, 10, metatiles);
  for (int i = 0; i < kColorsPerPalette; ++i) rom_.Builder().Put16(kFontPaletteRom + 2 * i, 0x100 + i);
  rom_.Install();
  LoadChapterTable();
  TwoSwordTeams();
  driver.Start();
  ASSERT_NE(StartArenaBattle(), nullptr);
  auto choosing = [] {
    const MapUnit* unit = ArenaEntryUnit(gLinkArena.cursor);
    return ProcFindByScript(kArenaOwnPhaseScript) && !ProcFindByScript(kStatusScreenScript) && unit &&
           MoveUnitFindForUnit(unit);
  };
  ASSERT_GE(driver.RunUntil(choosing, 600), 0);
  for (int i = 0; i < 30; ++i) driver.Frame();
  const DisplayRegisterShadow shown = gDisplayRegisterShadow;
  const std::vector<uint16_t> colors(gPaletteBuffer,
                                     gPaletteBuffer + kFirstSpritePalette * kColorsPerPalette);
  const std::vector<uint16_t> bg2(BgMapBuffer(2), BgMapBuffer(2) + 32 * 32);
  const std::vector<uint16_t> bg3(BgMapBuffer(3), BgMapBuffer(3) + 32 * 32);
  ASSERT_NE(std::count(bg3.begin(), bg3.end(), 0), static_cast<long>(bg3.size())) << "a map to lose";
  ASSERT_EQ(shown.displayControl & 0x1F00, 0x1F00);

  driver.Frame(kKeyR);
  ASSERT_GE(driver.RunUntil([] { return ProcFindByScript(kStatusScreenScript) != nullptr; }, 100), 0);
  for (int i = 0; i < 20; ++i) driver.Frame();
  // The screen's own colours, whatever they are.
  std::fill(gPaletteBuffer, gPaletteBuffer + colors.size(), 0x7C1F);
  for (int i = 0; i < 60 && ProcFindByScript(kStatusScreenScript); ++i) driver.Play(KeyScript().Tap(kKeyB));
  ASSERT_EQ(ProcFindByScript(kStatusScreenScript), nullptr);
  ASSERT_GE(driver.RunUntil(choosing, 600), 0);
  for (int i = 0; i < 30; ++i) driver.Frame();
  EXPECT_EQ(gDisplayRegisterShadow.displayControl & 0xFF00, shown.displayControl & 0xFF00)
      << "every layer on, no window";
  for (int bg = 0; bg < 4; ++bg) EXPECT_EQ(gDisplayRegisterShadow.bgControl[bg], shown.bgControl[bg]) << bg;
  EXPECT_TRUE(std::equal(bg2.begin(), bg2.end(), BgMapBuffer(2))) << "BG2";
  EXPECT_TRUE(std::equal(bg3.begin(), bg3.end(), BgMapBuffer(3))) << "BG3";
  for (size_t i = 0; i < colors.size(); ++i) EXPECT_EQ(gPaletteBuffer[i], colors[i]) << "colour " << i;
  ProcSystemInit();
}

// The weapon menu starts its text from the font's first tiles and draws its
// icons in the icon colours, not in the score panels' ones.
TEST_F(ArenaBattleScriptTest, TheWeaponMenuFreesTheFontTilesAndTakesTheIconColours) {
  TwoSwordTeams();
  ASSERT_NO_FATAL_FAILURE(StartToTheUnitChoice());
  driver.Frame(kKeyA);
  ASSERT_GE(driver.RunUntil([] { return !MoveUnitIsAnyMoving(); }, 100), 0);
  driver.Frame();
  // What the panels left: their colours in banks 2-5, their text's tiles.
  for (int i = 0; i < 2 * kColorsPerPalette; ++i)
    gPaletteBuffer[kIconPaletteBank * kColorsPerPalette + i] = 0x7C1F;
  constexpr int kTaken = 100;
  CurrentFont()->nextFreeColumn = kTaken;
  driver.Frame(kKeyA);
  ASSERT_GE(driver.RunUntil(
                [] { return gLinkArena.weaponChoice == kArenaWeaponOpen && FindMenu() != nullptr; }, 100),
            0);
  driver.Frame();
  EXPECT_LT(CurrentFont()->nextFreeColumn, kTaken) << "the menu's rows from the first tiles";
  std::vector<uint16_t> icons(gPaletteBuffer + kIconPaletteBank * kColorsPerPalette,
                              gPaletteBuffer + (kIconPaletteBank + 2) * kColorsPerPalette);
  LoadIconPalettes(kIconPaletteBank);
  EXPECT_TRUE(std::equal(icons.begin(), icons.end(), gPaletteBuffer + kIconPaletteBank * kColorsPerPalette));
  EXPECT_EQ(std::count(icons.begin(), icons.end(), 0x7C1F), 0);
  ProcSystemInit();
}

// The weapon menu ends the score panels; cancelled, it leaves the target
// choice as it was, the panels shown again.
TEST_F(ArenaBattleScriptTest, TheScorePanelsShowAgainWhenTheWeaponMenuIsCancelled) {
  TwoSwordTeams();
  gLinkArena.firstTeam = 0;
  ASSERT_NO_FATAL_FAILURE(StartToTheUnitChoice());
  auto panelCells = [] {
    return std::count_if(BgMapBuffer(1), BgMapBuffer(1) + 32 * 32, [](uint16_t e) { return e != 0; });
  };
  driver.Frame(kKeyA);
  ASSERT_GE(driver.RunUntil([] { return !MoveUnitIsAnyMoving(); }, 100), 0);
  driver.Frame();
  const auto shown = panelCells();
  ASSERT_GT(shown, 0) << "the target choice shows the panels";
  driver.Frame(kKeyA);
  ASSERT_GE(driver.RunUntil(
                [] { return gLinkArena.weaponChoice == kArenaWeaponOpen && FindMenu() != nullptr; }, 100),
            0);
  driver.Frame();
  driver.Frame(kKeyB);
  ASSERT_GE(driver.RunUntil([] { return FindMenu() == nullptr && !MoveUnitIsAnyMoving(); }, 100), 0);
  for (int i = 0; i < 4; ++i) driver.Frame();
  ASSERT_NE(ArenaEntryTeam(gLinkArena.cursor), 0) << "back on the target";
  EXPECT_EQ(panelCells(), shown);
  ProcSystemInit();
}

// The computer's phase shows the score panels while it chooses and takes
// them down on each way out: before its fight, whose map battle writes its
// boxes' names into the font tiles the panels' figures stand in, and when
// it has no weapon to fight with and passes, before the next team's banner.
TEST_F(ArenaBattleScriptTest, TheComputerTakesItsPanelsDownOnEachWayOut) {
  struct Case {
    const char* name;
    int item;
    bool (*reached)();
  };
  // The fight last: its map battle holds the game logic as the case ends.
  const Case cases[] = {
      {"its pass", kArenaVulnerary,
       [] { return ProcFindByScript(kArenaPhaseBannerScript) != nullptr && gLinkArena.currentTeam == 0; }},
      {"its fight", kArenaSword, [] { return ProcFindByScript(kMapAnimBattleScript) != nullptr; }},
  };
  // The panels' blocks on background 1: tiles 0x140-0x157.
  auto panelCells = [] {
    return std::count_if(BgMapBuffer(1), BgMapBuffer(1) + 32 * 32,
                         [](uint16_t e) { return (e & 0x3FF) >= 0x140 && (e & 0x3FF) < 0x158; });
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    driver = ScreenDriver{};
    TeamUnit(0, 1, 20, {kArenaSword});
    TeamUnit(1, 1, 20, {c.item});
    TwoTeamsJoined(1);
    driver.Start();
    ASSERT_NE(StartArenaBattle(), nullptr);
    // A phase that passes ends within the frame that starts it.
    if (c.item == kArenaSword) {
      ASSERT_GE(driver.RunUntil([] { return AreArenaScorePanelsOn(); }, 600), 0) << "the phase shows them";
    }
    ASSERT_GE(driver.RunUntil(c.reached, 1500), 0);
    EXPECT_FALSE(AreArenaScorePanelsOn());
    EXPECT_EQ(panelCells(), 0) << "nothing of them left on background 1";
  }
  ProcSystemInit();
}

// The set-up takes the windows' second style (palette B into bank 1) and
// forces the arena's options, whatever the player had chosen.
TEST_F(ArenaBattleScriptTest, TheSetUpTakesTheSecondWindowStyleAndTheArenaOptions) {
  for (int i = 0; i < 16; ++i)
    rom_.Builder().Put16(kWindowColorPalettes[0] + 2 * i, static_cast<uint16_t>(0x300 + i));
  rom_.Install();
  LoadChapterTable();
  TwoSwordTeams();
  for (OptionField field : {OptionField::kSoundEffectsOff, OptionField::kMusicOff,
                            OptionField::kBattleDisplay, OptionField::kForecast, OptionField::kFastSpeed})
    SetGameOption(field, 1);
  SetGameOption(OptionField::kAltBattlePalettes, 0);
  ASSERT_NE(StartArenaBattle(), nullptr);
  EXPECT_EQ(gPaletteBuffer[16 + 1], 0x301) << "palette B";
  for (OptionField field : {OptionField::kSoundEffectsOff, OptionField::kMusicOff,
                            OptionField::kBattleDisplay, OptionField::kForecast, OptionField::kFastSpeed})
    EXPECT_EQ(GetGameOption(field), 0u) << static_cast<int>(field);
  EXPECT_EQ(GetGameOption(OptionField::kAltBattlePalettes), 1u);
}

// The set-up starts from the default background layout; each team's turn
// sets up the sprite text in its palette, 9, before the phase banner.
TEST_F(ArenaBattleScriptTest, TheSetUpTakesTheDefaultLayoutAndEachTurnTheSpriteText) {
  for (int i = 0; i < kColorsPerPalette; ++i) rom_.Builder().Put16(kFontPaletteRom + 2 * i, 0x200 + i);
  rom_.Install();
  LoadChapterTable();
  TwoSwordTeams();
  ConfigureBackgrounds(nullptr);
  const DisplayRegisterShadow layout = gDisplayRegisterShadow;
  // What a screen before left behind.
  for (int bg = 0; bg < 4; ++bg) gDisplayRegisterShadow.bgControl[bg] = static_cast<uint16_t>(0x4000 | bg);
  gDisplayRegisterShadow.displayControl = 0x2000;
  constexpr int kSpriteTextBank = kFirstSpritePalette + 9;
  std::fill(gPaletteBuffer + kSpriteTextBank * kColorsPerPalette,
            gPaletteBuffer + (kSpriteTextBank + 1) * kColorsPerPalette, 0x7C1F);
  driver.Start();
  ASSERT_NE(StartArenaBattle(), nullptr);
  // The map's tiles and priorities come after; the maps' places and sizes
  // are the layout's.
  for (int bg = 0; bg < 4; ++bg)
    EXPECT_EQ(gDisplayRegisterShadow.bgControl[bg] & 0xFF00, layout.bgControl[bg] & 0xFF00) << bg;
  EXPECT_EQ(gDisplayRegisterShadow.displayControl & 0xFF00, layout.displayControl & 0xFF00);
  ASSERT_GE(driver.RunUntil([] { return ProcFindByScript(kArenaOwnPhaseScript) != nullptr; }, 600), 0);
  for (int i = 0; i < kColorsPerPalette; ++i)
    EXPECT_EQ(gPaletteBuffer[kSpriteTextBank * kColorsPerPalette + i], 0x200 + i) << i;
  ProcSystemInit();
}

// After a fight both survivors warp home as moving sprites: each is seen
// standing on its home tile while the warp runs, and once the fight is over
// it stands there as a map sprite again.
TEST_F(ArenaBattleScriptTest, SurvivorsWarpHomeAsMovingSprites) {
  MapUnit* own = TeamUnit(0, 1, 40, {kArenaSword});
  MapUnit* foe = TeamUnit(1, 1, 40, {kArenaSword});
  TwoTeamsJoined(1);
  driver.Start();
  ASSERT_NE(StartArenaBattle(), nullptr);
  const std::pair<int, int> home[2] = {{own->x, own->y}, {foe->x, foe->y}};
  bool seenHome[2] = {};
  ASSERT_GE(RunThroughTheFirstFight([&] {
              for (int i = 0; i < 2; ++i) {
                const MoveUnit* sprite = MoveUnitFindForUnit(i == 0 ? own : foe);
                if (sprite && sprite->x / 256 == home[i].first && sprite->y / 256 == home[i].second)
                  seenHome[i] = true;
              }
            }),
            0);
  ASSERT_GT(own->hp, 0);
  ASSERT_GT(foe->hp, 0);
  EXPECT_TRUE(seenHome[0]) << "the target";
  EXPECT_TRUE(seenHome[1]) << "the actor";
  for (int i = 0; i < 2; ++i) {
    MapUnit* unit = i == 0 ? own : foe;
    EXPECT_EQ(std::make_pair(int{unit->x}, int{unit->y}), home[i]);
    EXPECT_EQ(MoveUnitFindForUnit(unit), nullptr);
    EXPECT_EQ(unit->state & kUnitHidden, 0u);
  }
  ProcSystemInit();
}

// Background 2 carries nothing of the map: it is the warp's layer. Before a
// fight it is empty and takes its tiles from block 0; while the warps run
// it holds only their columns, from tile 0x220 in bank 3; after them it is
// empty again (a map copy there showed bright under the blend, and its
// cleared entries showed the map block's first tile everywhere).
TEST_F(ArenaBattleScriptTest, TheWarpLayerHoldsOnlyTheColumns) {
  std::vector<uint16_t> metatiles(15 * 10);
  for (size_t i = 0; i < metatiles.size(); ++i) metatiles[i] = static_cast<uint16_t>(4 * (1 + i % 3));
  rom_.AddPlainChapter(kLinkArenaChapter, 15, 10, metatiles);
  // Every frame of the column's sheet: tile 1 throughout.
  for (int i = 0; i < 32 * 12; ++i) rom_.Builder().Put16(kMapEfxColumnSheet + 2 * i, 1);
  rom_.Install();
  LoadChapterTable();
  TeamUnit(0, 1, 40, {kArenaSword});
  TeamUnit(1, 1, 40, {kArenaSword});
  TwoTeamsJoined(1);
  driver.Start();
  ASSERT_NE(StartArenaBattle(), nullptr);
  auto bg2Entries = [] {
    std::vector<uint16_t> shown;
    for (int i = 0; i < 32 * 32; ++i)
      if (BgMapBuffer(2)[i] != 0) shown.push_back(BgMapBuffer(2)[i]);
    return shown;
  };
  EXPECT_EQ(BgTileBaseOffset(2), 0);
  EXPECT_TRUE(bg2Entries().empty()) << "no map copy after the set-up";
  bool sawColumn = false;
  ASSERT_GE(RunThroughTheFirstFight([&] {
              EXPECT_EQ(BgTileBaseOffset(2), 0);
              for (uint16_t entry : bg2Entries()) {
                sawColumn = true;
                EXPECT_EQ(entry >> 12, 3) << std::hex << entry;
                EXPECT_GE(entry & 0x3FF, 0x220) << std::hex << entry;
              }
            }),
            0);
  EXPECT_TRUE(sawColumn);
  EXPECT_EQ(BgTileBaseOffset(2), 0);
  EXPECT_TRUE(bg2Entries().empty()) << "no map copy after the fight";
  ProcSystemInit();
}

// Points are the experience each fighter earns, for every team: the battle
// rules give experience to player ids only, which would leave the teams
// with ids from 0x41 on at 0 points; and nobody levels up.
TEST_F(ArenaBattleScriptTest, BothFightersEarnPointsWhateverTheirTeam) {
  MapUnit* own = TeamUnit(0, 1, 40, {kArenaSword}, 3);
  MapUnit* foe = TeamUnit(1, 1, 40, {kArenaSword}, 3);
  TwoTeamsJoined(1);
  const int levels[2] = {own->level, foe->level};
  driver.Start();
  ASSERT_NE(StartArenaBattle(), nullptr);
  ASSERT_GE(RunThroughTheFirstFight(), 0);
  EXPECT_GT(gLinkArena.teamScore[1], 0u) << "the computer's team, ids from 0x41";
  EXPECT_GT(gLinkArena.teamScore[0], 0u);
  EXPECT_EQ(own->level, levels[0]);
  EXPECT_EQ(foe->level, levels[1]);
  ProcSystemInit();
}

// The moving sprites that stand for a unit.
int ArenaSpritesOfUnit(const MapUnit* unit) {
  int count = 0;
  for (const MoveUnitSlot& slot : gMoveUnitSlots) {
    if (slot.inUse && slot.owner && ProcUserArea<MoveUnit>(slot.owner)->unit == unit) ++count;
  }
  return count;
}

// What a fighter's moving sprites did from its pick to the end of the warp:
// the most that stood for it at once, and where the last one stood when the
// battle took them all (pixels) against the tile the fighter warped to.
struct ArenaActorWalk {
  int most = 0;
  int lastX = -1;
  int lastY = -1;
  int tileX = -1;
  int tileY = -1;
  bool fought = false;
  void Look(const MapUnit* actor) {
    const int count = ArenaSpritesOfUnit(actor);
    most = std::max(most, count);
    fought = fought || ProcFindByScript(kArenaFightScript) != nullptr;
    if (const MoveUnit* sprite = MoveUnitFindForUnit(actor)) {
      lastX = sprite->x / 16;
      lastY = sprite->y / 16;
    }
    tileX = actor->x;
    tileY = actor->y;
  }
  // The fight has ended every moving sprite to start the battle.
  bool Done(const MapUnit* actor) const { return fought && ArenaSpritesOfUnit(actor) == 0; }
  void Expect() const {
    EXPECT_TRUE(fought);
    EXPECT_EQ(most, 1) << "one moving sprite for the actor";
    EXPECT_NEAR(lastX, 16 * tileX, 16) << "it warped with the actor";
    EXPECT_NEAR(lastY, 16 * tileY, 16);
  }
};

// The own acting unit is one moving sprite from its pick to the end of the
// warp, also when it stands on the entry the last target stood on: on the
// first turn (nothing targeted yet, the first entry) and after the computer
// has attacked it.
class ArenaOwnActorTest : public ArenaBattleScriptTest {
 protected:
  // Unit k (1..5) of the own team against one computer unit; firstTeam 1:
  // the computer's fight comes first.
  void ExpectOneSpriteThroughTheWarp(int k, int firstTeam) {
    MapUnit* own = TeamUnit(0, k, 40, {kArenaSword});
    TeamUnit(1, 1, 40, {kArenaSword});
    TwoTeamsJoined(firstTeam);
    driver.Start();
    ASSERT_NE(StartArenaBattle(), nullptr);
    ASSERT_GE(driver.RunUntil(
                  [&] { return ProcFindByScript(kArenaOwnPhaseScript) && MoveUnitFindForUnit(own); }, 3000),
              0);
    ASSERT_EQ(ArenaEntryUnit(gLinkArena.cursor), own);
    ASSERT_GT(own->hp, 0);
    for (int i = 0; i < 4; ++i) driver.Frame();
    ArenaActorWalk walk;
    // A on the unit, on the target, on the weapon and on the forecast.
    for (int frame = 0; frame < 1500 && !walk.Done(own); ++frame) {
      driver.Frame(!walk.fought && frame % 6 == 0 ? kKeyA : 0);
      walk.Look(own);
    }
    walk.Expect();
    ProcSystemInit();
  }
};

TEST_F(ArenaOwnActorTest, OnTheFirstEntryOnTheFirstTurn) { ExpectOneSpriteThroughTheWarp(5, 0); }

TEST_F(ArenaOwnActorTest, OnTheEntryTheComputerJustAttacked) { ExpectOneSpriteThroughTheWarp(1, 1); }

// The same for a team played on another console: its actor, picked on the
// entry its last attacker targeted, warps as one moving sprite.
TEST_F(ArenaBattleScriptTest, TheRemoteActorIsOneMovingSpriteThroughTheWarp) {
  LinkRig rig;
  rig.Use(0);
  gLinkArena.mode = kArenaModeLinked;
  gLinkArena.teamCount = 2;
  gLinkArena.firstTeam = 0;
  MapUnit* own = TeamUnit(0, 1, 40, {kArenaSword});
  MapUnit* remote = TeamUnit(1, 1, 40, {kArenaSword});
  auto frame = [&](uint16_t keys) {
    rig.Frame();
    rig.Use(0);
    driver.Frame(keys);
  };
  driver.Start();
  ASSERT_NE(StartArenaBattle(), nullptr);
  // The own team attacks the remote unit first.
  bool attacked = false;
  for (int n = 0; n < 2000 && !ProcFindByScript(kArenaRemotePhaseScript); ++n) {
    attacked = attacked || ProcFindByScript(kArenaFightScript) != nullptr;
    frame(!attacked && n % 6 == 0 && ProcFindByScript(kArenaOwnPhaseScript) ? kKeyA : 0);
  }
  ASSERT_TRUE(attacked);
  ASSERT_NE(ProcFindByScript(kArenaRemotePhaseScript), nullptr);
  ASSERT_GT(own->hp, 0);
  ASSERT_GT(remote->hp, 0);

  // Its turn: the remote unit, the own unit as its target, the sword.
  rig.Use(1);
  for (const ArenaAction action : {ArenaAction{kArenaActionPickUnit, remote->id, 0, 0},
                                   ArenaAction{kArenaActionPickTarget, own->id, remote->id, 0},
                                   ArenaAction{kArenaActionAttack, 0, 1, 0}}) {
    ASSERT_GE(SendLinkCommand(&action, sizeof action), 0);
  }
  rig.Use(0);
  ArenaActorWalk walk;
  for (int n = 0; n < 1500 && !walk.Done(remote); ++n) {
    frame(0);
    walk.Look(remote);
  }
  walk.Expect();
  ProcSystemInit();
  rig.Restore();
}

// A team that picks a target, takes it back and gives up leaves no fighter
// behind: the next team's actor on that target's entry is one moving sprite.
TEST_F(ArenaBattleScriptTest, ACancelledTargetIsForgottenWhenItsTeamGivesUp) {
  LinkRig rig(3);
  rig.Use(0);
  gLinkArena.mode = kArenaModeLinked;
  gLinkArena.teamCount = 3;
  gLinkArena.firstTeam = 1;
  MapUnit* own = TeamUnit(0, 1, 40, {kArenaSword});
  MapUnit* remote = TeamUnit(1, 1, 40, {kArenaSword});
  TeamUnit(2, 1, 40, {kArenaSword});
  // The third console only reads what the others send.
  auto frame = [&](uint16_t keys) {
    rig.Frame();
    rig.Use(2);
    uint8_t payload[kLinkCommandMaxBytes];
    while (ReceiveLinkCommand(payload, sizeof payload, nullptr, nullptr) > 0) {
    }
    rig.Use(0);
    driver.Frame(keys);
  };
  driver.Start();
  ASSERT_NE(StartArenaBattle(), nullptr);
  for (int n = 0; n < 600 && !ProcFindByScript(kArenaRemotePhaseScript); ++n) frame(0);
  ASSERT_EQ(gLinkArena.currentTeam, 1);
  rig.Use(1);
  for (const ArenaAction action : {ArenaAction{kArenaActionPickUnit, remote->id, 0, 0},
                                   ArenaAction{kArenaActionPickTarget, own->id, remote->id, 0},
                                   ArenaAction{kArenaActionUnpickTarget, 0, own->id, 0},
                                   ArenaAction{kArenaActionUnpickUnit, remote->id, remote->id, 0},
                                   ArenaAction{kArenaActionGiveUp, 1, 0, 0}}) {
    ASSERT_GE(SendLinkCommand(&action, sizeof action), 0);
  }
  rig.Use(0);
  for (int n = 0; n < 2000 && !(ProcFindByScript(kArenaOwnPhaseScript) && MoveUnitFindForUnit(own)); ++n) {
    frame(0);
  }
  ASSERT_EQ(gLinkArena.teamUnits[1], 0) << "the team gave up";
  ASSERT_EQ(ArenaEntryUnit(gLinkArena.cursor), own);
  for (int i = 0; i < 4; ++i) frame(0);
  ArenaActorWalk walk;
  // A on the unit, on the target, on the weapon and on the forecast.
  for (int n = 0; n < 1500 && !walk.Done(own); ++n) {
    frame(!walk.fought && n % 6 == 0 ? kKeyA : 0);
    walk.Look(own);
  }
  walk.Expect();
  ProcSystemInit();
  rig.Restore();
}

// The computer moves first and defeats the player's only unit: the player's
// team is out, the computer's wins, and the battle ends after the wrap-up.
TEST_F(ArenaBattleScriptTest, APracticeBattleTheComputerWinsRunsToItsEnd) {
  MapUnit* own = TheComputerStrikesFirstAndWins();
  driver.WatchScript(kArenaBattleScript, "SIOMAIN");
  driver.Start();
  ASSERT_NE(StartArenaBattle(), nullptr);
  const int frames = driver.RunUntil([] { return !IsArenaBattleRunning(); }, 3000);
  ASSERT_GE(frames, 0) << driver.Text();
  EXPECT_EQ(gLinkArena.battleEnd, kArenaBattleRunning);
  EXPECT_EQ(gLinkArena.placing[0], 1);
  EXPECT_EQ(gLinkArena.placing[1], 0);
  EXPECT_EQ(gLinkArena.teamUnits[0], 0);
  EXPECT_EQ(gLinkArena.currentTeam, kArenaNoTeam);
  EXPECT_TRUE(own->state & kUnitDead);
  // The fight's experience, then 30 for the winner's living unit.
  EXPECT_EQ(gLinkArena.teamScore[0], 0u);
  EXPECT_GE(gLinkArena.teamScore[1], 30u);
}

// The wrap-up's help box stands while the winner's points count in: its
// tiles lie clear of the pop-ups' sprite text line (tile rows 0x180-0x1BF,
// which the pop-ups blank) and of the covered units' markers (0x1F0-0x1F3).
TEST_F(ArenaBattleScriptTest, TheWrapUpsHelpBoxKeepsItsOwnTiles) {
  TheComputerStrikesFirstAndWins();
  driver.Start();
  ASSERT_NE(StartArenaBattle(), nullptr);
  constexpr int kHelpBoxBank = 5;
  int boxFrames = 0;
  std::vector<int> clashes;
  ASSERT_GE(driver.RunUntil(
                [&] {
                  if (gLinkArena.currentTeam == kArenaNoTeam && IsArenaScorePopupRunning()) {
                    for (int layer = 0; layer < 16; ++layer) {
                      for (const QueuedSprite& q : QueuedInLayer(layer)) {
                        if (q.tileBase >> 12 != kHelpBoxBank) continue;
                        ++boxFrames;
                        const int first = q.tileBase & 0x3FF;
                        for (int row = 0; row < 2; ++row) {
                          for (int column = 0; column < 4; ++column) {
                            const int tile = first + 32 * row + column;
                            if ((tile >= 0x180 && tile < 0x1C0) || (tile >= 0x1F0 && tile < 0x1F4))
                              clashes.push_back(tile);
                          }
                        }
                      }
                    }
                  }
                  return !IsArenaBattleRunning();
                },
                3000),
            0);
  EXPECT_GT(boxFrames, 0) << "the box shows while the points count in";
  EXPECT_TRUE(clashes.empty()) << "first clash at tile " << (clashes.empty() ? 0 : clashes[0]);
}

// The wrap-up's help box closes with its text: the tiles it drew into are
// where the arena's screens after the battle decompress their pieces, and
// what those leave unloaded must not show the box's words.
TEST_F(ArenaBattleScriptTest, TheWrapUpsHelpBoxLeavesNoTextBehind) {
  TheComputerStrikesFirstAndWins();
  driver.Start();
  ASSERT_NE(StartArenaBattle(), nullptr);
  constexpr size_t kBoxBytes = kHelpTextLineCount * 2 * 32 * kObjTileBytes;
  const auto inked = [] {
    const uint8_t* tiles = ConsoleAddress<const uint8_t>(kHelpBoxFontVram);
    return std::any_of(tiles, tiles + kBoxBytes, [](uint8_t b) { return b != 0; });
  };
  bool drawn = false;
  ASSERT_GE(driver.RunUntil(
                [&] {
                  drawn |= gLinkArena.currentTeam == kArenaNoTeam && FindHelpBox() != nullptr && inked();
                  return !IsArenaBattleRunning();
                },
                3000),
            0);
  ASSERT_TRUE(drawn) << "the box showed its text";
  EXPECT_FALSE(inked()) << "the box's text stays in the tiles after it closed";
}

// The own phase waits while more than seven of its commands are
// unanswered: with seven the unit is taken at once; with eight only once the
// silent partner answers again.
TEST_F(ArenaBattleScriptTest, OwnPhaseWaitsWhileMoreThanSevenCommandsAreUnanswered) {
  for (int pending : {7, 8}) {
    SCOPED_TRACE(testing::Message() << pending << " commands unanswered");
    ProcSystemInit();
    LinkRig rig;
    rig.Use(0);
    gLinkArena.mode = kArenaModeLinked;
    gLinkArena.teamCount = 2;
    TeamUnit(0, 1, 20, {kArenaSword});
    TeamUnit(1, 1, 20, {kArenaSword});
    PlaceArenaTeams();
    gLinkArena.currentTeam = 0;
    gLinkArena.cursor = static_cast<uint8_t>(ArenaEntryOfUnit(1));
    gArenaAction = {};
    rig.Silence(1, true);
    const uint8_t command[4] = {kArenaActionNone, 0, 0, 0};
    for (int n = 0; n < pending; ++n) ASSERT_GE(SendLinkCommand(command, sizeof command), 0);
    ProcSpawn(kArenaOwnPhaseScript, 3);
    auto frames = [&](int count) {
      for (int frame = 0; frame < count; ++frame) {
        rig.Frame();
        rig.Use(0);
        // A on the unit until it is taken; the target step is not for here.
        const bool taken = gArenaAction.kind == kArenaActionPickUnit;
        driver.Frame(frame % 4 == 0 && !taken ? kKeyA : 0);
      }
    };
    frames(40);
    EXPECT_EQ(gArenaAction.kind, pending <= 7 ? kArenaActionPickUnit : kArenaActionNone);
    rig.Silence(1, false);
    frames(200);
    EXPECT_EQ(gArenaAction.kind, kArenaActionPickUnit);
    EXPECT_EQ(gArenaAction.a, 1);
    ProcSystemInit();
    rig.Restore();
  }
}

}  // namespace
