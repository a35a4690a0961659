// The computer players' retreat: the flag each unit keeps by its HP, the
// exit points, the fall-back tile and its partner, the strike at a unit that
// cannot answer, and the weapon kept equipped against the next phase.
#include "mapplay/ai/ai_retreat.h"

#include <string>
#include <vector>

#include "engine/core/play_state.h"
#include "mapplay/ai/ai_phase.h"
#include "rules/items.h"
#include "tests/harness/map/ascii_chapter.h"

namespace {

constexpr int kAiRetreatSword = 1;  // range 1, might 5
constexpr int kAiRetreatLance = 2;  // range 1, might 8
constexpr int kAiRetreatBow = 3;    // range 2, might 6
constexpr int kJavelin = 4;         // range 1-2, might 4
constexpr int kElixir = 108;
constexpr int kFortClass = 2;  // walks like the foot class, forts cost 1
constexpr int kFort = 10;
constexpr int kDecider = 0x81;

// The kind goes in the low byte and 30 in the high byte, the shift binding before the or: the bow,
// 3, becomes 7680 + 3 = 7683.
uint16_t AiRetreatFull(int kind) { return static_cast<uint16_t>(kind | 30 << 8); }

// Starts each test with a blank phase state, no decision, unit 0x81 as the one deciding and the
// enemy side in phase. Tests draw their own map and change only what they examine.
class AiRetreatTest : public AsciiChapterTest {
 protected:
  void SetUp() override {
    AsciiChapterTest::SetUp();
    PutWeapon(kAiRetreatSword, 0x11, 5);
    PutWeapon(kAiRetreatLance, 0x11, 8);
    PutWeapon(kAiRetreatBow, 0x22, 6);
    PutWeapon(kJavelin, 0x12, 4);
    rom_.PutItem(kElixir, Item(kElixir, 0, 0, 3, 10));
    // The table is copied from the foot class and differs in the fort entry alone, so a unit of
    // this class can reach a fort as cheaply as plain ground.
    std::array<int8_t, rules_rom::kTerrainCount> costs = FootCosts();
    costs[kFort] = 1;
    PutWalkingClass(kFortClass, 5, costs);
    // Phase flags are global; without this, the berserk flag one test sets would still be on in
    // the next.
    gAiPhase = AiPhaseState{};
    ClearAiDecision();
    gAiCurrentUnitId = kDecider;
    gPlayState.phase = kSideEnemy;
  }

  // The range byte packs nearest and farthest reach in four bits each, so 0x12 covers one and two
  // tiles.
  void PutWeapon(int kind, int range, int might) {
    ItemSheet sheet = Item(kind, kItemWeapon, 0, 30, 10);
    sheet.range = static_cast<uint8_t>(range);
    sheet.might = static_cast<uint8_t>(might);
    rom_.PutItem(kind, sheet);
  }

  static MapUnit* At(char letter, const std::vector<std::string>& rows) {
    for (int y = 0; y < static_cast<int>(rows.size()); ++y)
      for (int x = 0; x < static_cast<int>(rows[y].size()); ++x)
        if (rows[y][x] == letter) return UnitBySlot(gBattleMapGrids.UnitMap[y][x]);
    return nullptr;
  }
};

// HP is judged as a percentage against separate enter and leave limits, so the flag does not
// flicker between them: at level 0 a unit enters below 50 and leaves only at 100. 10 of 20 is
// exactly 50 and stays out; 15 of 20 is 75 and enters at level 3. A maximum of 0 must not trap and
// counts as low HP, except at level 4, which never retreats.
TEST_F(AiRetreatTest, FlagEntersBelowAndLeavesAtTheLevelsPercentages) {
  struct Case {
    const char* name;
    int level;
    int hp;
    int maxHp;
    bool retreating;
    bool expected;
  };
  const Case cases[] = {
      {"level 0 at exactly 50 % stays out", 0, 10, 20, false, false},
      {"level 0 just below 50 % enters", 0, 49, 100, false, true},
      {"level 0 retreating at 99 % keeps retreating", 0, 99, 100, true, true},
      {"level 0 retreating at full HP leaves", 0, 20, 20, true, false},
      {"level 1 leaves at 80 %", 1, 16, 20, true, false},
      {"level 2 enters below 10 %", 2, 1, 20, false, true},
      {"level 3 enters below 80 %", 3, 15, 20, false, true},
      {"level 4 never enters", 4, 1, 20, false, false},
      {"level 4 leaves at once", 4, 1, 20, true, false},
      {"a maximum HP of 0 divides without trapping", 0, 5, 0, false, true},
      {"a maximum HP of 0 at level 4", 4, 0, 0, false, false},
  };
  BuildChapter({"E.."}, {{'E', kDecider}});
  MapUnit* unit = UnitBySlot(kDecider);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The level sits in the low bits; 0x100 lies outside them and must not affect the result.
    unit->aiWord = static_cast<uint16_t>(0x100 | c.level);
    unit->hp = static_cast<int8_t>(c.hp);
    unit->maxHp = static_cast<int8_t>(c.maxHp);
    // The extra bit 0x10 must come through unchanged, which shows that only the retreat bit is
    // rewritten.
    unit->aiFlags = static_cast<uint8_t>(0x10 | (c.retreating ? kAiRetreating : 0));
    EXPECT_EQ(CheckAiRetreat(unit), c.expected);
    EXPECT_EQ(unit->aiFlags, 0x10 | (c.expected ? kAiRetreating : 0));
  }
}

TEST_F(AiRetreatTest, PhaseUpdateTouchesOnlyThePhasesSide) {
  BuildChapter({"PEO"}, {{'P', 1}, {'E', kDecider}, {'O', 0x41}});
  // One HP makes all three units candidates, so only the phase's side can decide who is flagged.
  for (int id : {1, kDecider, 0x41}) UnitBySlot(id)->hp = 1;
  gPlayState.phase = kSideEnemy;
  UpdateAiRetreatFlags();
  EXPECT_EQ(UnitBySlot(kDecider)->aiFlags, kAiRetreating);
  EXPECT_EQ(UnitBySlot(1)->aiFlags, 0);
  EXPECT_EQ(UnitBySlot(0x41)->aiFlags, 0);
  gPlayState.phase = kSideOther;
  UpdateAiRetreatFlags();
  EXPECT_EQ(UnitBySlot(0x41)->aiFlags, kAiRetreating);
  EXPECT_EQ(UnitBySlot(1)->aiFlags, 0);
}

TEST_F(AiRetreatTest, ExitPointTables) {
  struct Case {
    const char* name;
    int phase;
    int chapter;
    std::vector<int> points;  // x, y pairs
  };
  const Case cases[] = {
      {"chapter 9", kSideEnemy, 9, {10, 13}},
      {"chapter 29 shares 16's point", kSideEnemy, 29, {12, 21}},
      {"chapter 49 has two", kSideEnemy, 49, {0, 27, 19, 1}},
      {"an empty list", kSideEnemy, 10, {}},
      {"chapter 65 has no list", kSideEnemy, 65, {}},
      {"beyond the table", kSideEnemy, 70, {}},
      {"the other army has none", kSideOther, 9, {}},
      {"the player phase has none", kSidePlayer, 9, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int> got;
    const AiExitPoint* point = AiExitPointsFor(c.phase, c.chapter);
    // A lookup may give null or a list whose first entry is already the end mark; both count as no
    // points. Chapter 49 reads as (0, 27) and (19, 1).
    for (; point != nullptr && point->x != kAiExitListEnd; ++point) {
      got.push_back(point->x);
      got.push_back(point->y);
      EXPECT_EQ(point->direction, kAiExitNoWalkOff);
    }
    EXPECT_EQ(got, c.points);
  }
}

// Starting at x 6 the exit is 4 tiles away, within a movement of 5; from x 1 it is 9 away, so only
// a step towards it can be recorded.
TEST_F(AiRetreatTest, ExitsInReachRecordTheExitAndOutOfReachOnlyAMove) {
  struct Case {
    const char* name;
    int startX;
    bool exit;
  };
  // Chapter 9's point is (10, 13); the foot class moves 5.
  const Case cases[] = {
      {"in reach", 6, true},
      {"out of reach", 1, false},
  };
  // Fifteen rows of twelve columns are just enough to hold the point (10, 13) on the map.
  std::vector<std::string> rows(15, std::string(12, '.'));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> map = rows;
    map[13][c.startX] = 'E';
    BuildChapter(map, {{'E', kDecider}});
    gPlayState.chapter = 9;
    ClearAiDecision();
    const bool recorded = AiRetreatToPoints();
    if (c.exit) {
      EXPECT_TRUE(recorded);
      EXPECT_EQ(gAiDecision.kind, kAiDecisionExit);
      // An exit decision has no target unit, so the target and slot fields carry the exit's x and
      // y, and tileX its direction.
      EXPECT_EQ(gAiDecision.target, 10);
      EXPECT_EQ(gAiDecision.slot, 13);
      EXPECT_EQ(gAiDecision.tileX, kAiExitNoWalkOff);
    } else {
      EXPECT_EQ(recorded, gAiDecision.decided != 0);
      EXPECT_EQ(gAiDecision.kind, kAiDecisionMove);
    }
  }
}

// A retreat tile is either a free fort or the tile of an ally who can serve as partner: a healer,
// or a unit standing on a fort. An ally told to stay on its tile is refused unless it carries a
// healing staff. The partner bit goes on the ally, never on the deciding unit.
TEST_F(AiRetreatTest, RetreatTileAndPartnerBit) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    uint16_t allyWord;
    uint8_t allyFlags;
    int x;  // -1: no tile
    int y;
    bool partner;
  };
  // 'F' is a fort (terrain 10), 'A' an allied unit, 'P' a player unit; the
  // fort under 'A' or 'P' is marked by '*' in the second row of the case.
  const Case cases[] = {
      {"an empty fort", {"E...F"}, 0, 0, 4, 0, false},
      {"a nearer healer beats the fort", {"E.A.F"}, 0, kAiCarriesHealingStaff, 2, 0, true},
      {"a plain ally is no partner", {"E.A.."}, 0, 0, -1, 0, false},
      {"an ally on a fort", {"E.A..", "..*.."}, 0, 0, 2, 0, true},
      {"a staying ally on a fort without a staff", {"E.A..", "..*.."}, kAiWordStayOnTile, 0, -1, 0, false},
      {"a staying healer on a fort",
       {"E.A..", "..*.."},
       kAiWordStayOnTile,
       kAiCarriesHealingStaff,
       2,
       0,
       true},
      {"an enemy on the fort", {"E.P..", "..*.."}, 0, 0, -1, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The second row of a case only marks forts, since one character cannot show both a unit and
    // the terrain under it. The map itself gets a plain row, and the forts are written in after
    // the build.
    std::vector<std::string> rows = {c.rows[0], "....."};
    BuildChapter(rows, {{'E', kDecider, kFortClass}, {'A', 0x82, kFortClass}, {'P', 1, kFortClass}});
    for (int x = 0; x < 5; ++x) {
      if (c.rows[0][x] == 'F' || (c.rows.size() > 1 && c.rows[1][x] == '*'))
        gBattleMapGrids.TerrainMap[0][x] = kFort;
    }
    // Slot 0x82 has a character only in the cases that draw an ally.
    if (MapUnit* ally = UnitBySlot(0x82); ally->character != nullptr) {
      ally->aiWord = c.allyWord;
      ally->aiFlags = c.allyFlags;
    }
    int x = -1;
    int y = -1;
    const bool found = AiFindRetreatTile(&x, &y);
    EXPECT_EQ(found, c.x >= 0);
    if (found) {
      EXPECT_EQ(x, c.x);
      EXPECT_EQ(y, c.y);
    }
    EXPECT_EQ((UnitBySlot(0x82)->aiFlags & kAiRetreatPartner) != 0, c.partner);
    EXPECT_EQ(UnitBySlot(kDecider)->aiFlags & kAiRetreatPartner, 0);
  }
}

TEST_F(AiRetreatTest, NoRetreatTileForAUnitHeldToItsTile) {
  BuildChapter({"E...."}, {{'E', kDecider, kFortClass}});
  gBattleMapGrids.TerrainMap[0][3] = kFort;
  int x = 0;
  int y = 0;
  // The first call proves the fort can be reached, so the refusal that follows comes from the stay
  // order alone.
  EXPECT_TRUE(AiFindRetreatTile(&x, &y));
  UnitBySlot(kDecider)->aiWord = kAiWordStayOnTile;
  EXPECT_FALSE(AiFindRetreatTile(&x, &y));
}

TEST_F(AiRetreatTest, HealingItemWhenStayingOnTheTile) {
  BuildChapter({"E...."}, {{'E', kDecider, 1, 1, {AiRetreatFull(kAiRetreatSword), AiRetreatFull(kElixir)}}});
  MapUnit* unit = UnitBySlot(kDecider);
  unit->hp = 2;
  unit->aiWord = kAiWordStayOnTile;
  AiStageRecovery();
  EXPECT_EQ(gAiDecision.kind, kAiDecisionUseItem);
  // The slot is the item's index in the inventory, where the elixir sits behind the sword; x 0 is
  // the unit's own tile.
  EXPECT_EQ(gAiDecision.slot, 1);
  EXPECT_EQ(gAiDecision.x, 0);
  ClearAiDecision();
  // In the berserk phase the same wounded unit must record nothing. The decision is cleared first,
  // or the earlier one would still show.
  gAiPhase.phaseFlags = kAiBerserkPhase;
  AiStageRecovery();
  EXPECT_EQ(gAiDecision.decided, 0);
}

// The units stand two tiles apart, where a bow reaches and a sword does not. An enemy bow can
// answer, so that case records nothing; an unarmed unit is not picked either, although it could
// not strike back.
TEST_F(AiRetreatTest, StrikesOnlyAUnitThatCannotAnswer) {
  struct Case {
    const char* name;
    uint16_t weapon;     // the decider's
    uint16_t answer;     // the player unit's
    int expectedTarget;  // 0: nothing recorded
  };
  const Case cases[] = {
      {"a bow against a sword", AiRetreatFull(kAiRetreatBow), AiRetreatFull(kAiRetreatSword), 1},
      {"a bow against a bow", AiRetreatFull(kAiRetreatBow), AiRetreatFull(kAiRetreatBow), 0},
      {"a bow against an unarmed unit", AiRetreatFull(kAiRetreatBow), 0, 0},
      {"no weapon", 0, AiRetreatFull(kAiRetreatSword), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint16_t> mine;
    if (c.weapon) mine.push_back(c.weapon);
    std::vector<uint16_t> theirs;
    if (c.answer) theirs.push_back(c.answer);
    BuildChapter({"E.P.."}, {{'E', kDecider, 1, 1, mine}, {'P', 1, 1, 1, theirs}});
    ClearAiDecision();
    EXPECT_EQ(AiAttackUncounterable(0, 0), c.expectedTarget != 0);
    EXPECT_EQ(gAiDecision.target, c.expectedTarget);
    if (c.expectedTarget) {
      EXPECT_EQ(gAiDecision.kind, kAiDecisionAttack);
    }
  }
}

// Swords on both player units make the melee threat heavier, and the lance wins with might 8 over
// 5 and 4. Bows make the ranged threat heavier and bring the bow forward. After an attack or for a
// berserk unit the inventory keeps its order.
TEST_F(AiRetreatTest, CounterWeaponFollowsTheHeavierThreat) {
  struct Case {
    const char* name;
    uint16_t threat;  // the player units' weapon
    int kind;         // the decision just performed
    int status;
    uint16_t front;  // the item in slot 0 afterwards
  };
  const Case cases[] = {
      {"melee-heavy threat takes the strongest melee weapon", AiRetreatFull(kAiRetreatSword), kAiDecisionMove,
       0, AiRetreatFull(kAiRetreatLance)},
      {"ranged-heavy threat takes the ranged weapon", AiRetreatFull(kAiRetreatBow), kAiDecisionMove, 0,
       AiRetreatFull(kAiRetreatBow)},
      {"skipped after an attack", AiRetreatFull(kAiRetreatBow), kAiDecisionAttack, 0,
       AiRetreatFull(kAiRetreatSword)},
      {"skipped for a berserk unit", AiRetreatFull(kAiRetreatBow), kAiDecisionMove, kStatusBerserk,
       AiRetreatFull(kAiRetreatSword)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BuildChapter({"E......", "...PP..", "......."},
                 {{'E',
                   kDecider,
                   1,
                   1,
                   {AiRetreatFull(kAiRetreatSword), AiRetreatFull(kJavelin), AiRetreatFull(kAiRetreatBow),
                    AiRetreatFull(kAiRetreatLance)}},
                  {'P', 1, 1, 1, {c.threat}}});
    // The second player unit.
    MapUnit* other = UnitBySlot(2);
    *other = *UnitBySlot(1);
    // The copied record still has the first unit's id and place, so it needs its own id, column
    // and grid cell to count as a second threat.
    other->id = 2;
    other->x = 4;
    gBattleMapGrids.UnitMap[1][4] = 2;
    MapUnit* unit = UnitBySlot(kDecider);
    unit->status = static_cast<uint16_t>(c.status);
    ClearAiDecision();
    // Equipping looks at the decision just performed, so one is recorded by hand and given its
    // unit.
    RecordAiDecision(3, 0, c.kind, 0, 0, 0, 0);
    gAiDecision.unit = kDecider;
    AiEquipForCounter(nullptr);
    EXPECT_EQ(unit->items[0], c.front);
    if (c.front == AiRetreatFull(kAiRetreatLance)) {
      // The items before it shift down one place.
      EXPECT_EQ(unit->items[1], AiRetreatFull(kAiRetreatSword));
      EXPECT_EQ(unit->items[2], AiRetreatFull(kJavelin));
      EXPECT_EQ(unit->items[3], AiRetreatFull(kAiRetreatBow));
    }
  }
}

// Each threat is power plus might: 127 + 8 = 135 for the lance and 127 + 6 = 133 for the bow. The
// returned total, 268, is not capped, while a map cell stops at 255 instead of wrapping to 12.
TEST_F(AiRetreatTest, CounterThreatSumsAndSaturatesTheAuxMap) {
  BuildChapter({"E......", "...PP..", "......."},
               {{'E', kDecider}, {'P', 1, 1, 1, {AiRetreatFull(kAiRetreatLance)}}});
  MapUnit* other = UnitBySlot(2);
  *other = *UnitBySlot(1);
  other->id = 2;
  other->x = 4;
  other->items[0] = AiRetreatFull(kAiRetreatBow);
  gBattleMapGrids.UnitMap[1][4] = 2;
  UnitBySlot(1)->power = 127;
  other->power = 127;
  int ranged = 0;
  int melee = 0;
  int total = 0;
  // Tile (3, 0) is next to the lance at (3, 1) and two tiles from the bow at (4, 1), so both kinds
  // of threat bear on it.
  AiCounterThreat(UnitBySlot(kDecider), 3, 0, &ranged, &melee, &total);
  EXPECT_EQ(melee, 135);
  EXPECT_EQ(ranged, 133);
  EXPECT_EQ(total, 268);
  EXPECT_EQ(gBattleMapGrids.AuxMap[1][3], 255);
  // The deciding unit's own tile blocks their floods.
  EXPECT_EQ(gBattleMapGrids.AuxMap[0][0], 0);
  // The far corner is full as well, so both units' reach, moves included, is added up across the
  // map and not just around the queried tile.
  EXPECT_EQ(gBattleMapGrids.AuxMap[2][6], 255);
}

}  // namespace
