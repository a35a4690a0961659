/*
 * Checks how pairs of units gather support points, turn them into levels and gain combat bonuses,
 * and how unit ids divide into sides and factions. SetUp installs a small ROM with three
 * characters and places two of them side by side; a test then edits the unit records and the
 * shared gPlayState or gMapScreenState and calls the rule. Each unit keeps its own points by
 * partner slot, so a pair has two separate counts. The ROM must be installed before Place, which
 * looks up character and class sheets.
 */
#include "rules/supports.h"

#include <vector>

#include "engine/core/play_state.h"
#include "rules/allegiance.h"
#include "rules/mapview/map_screen_state.h"
#include "tests/harness/rules_fixture.h"

namespace {

constexpr int kAlba = 1;   // lists Brenn in slot 0, Cato in slot 1
constexpr int kBrenn = 2;  // lists Alba in slot 0
constexpr int kCato = 3;   // lists nobody

class SupportsTest : public RulesTest {
 protected:
  // Alba and Brenn have each other in slot 0, so tests can use the same index on both sides. The
  // turn is set to 2 because supports do not grow on turn 1.
  void SetUp() override {
    RulesTest::SetUp();
    rom_.PutClass(1, Class(1));
    CharacterSupports alba{};
    alba.partners[0] = kBrenn;
    alba.partners[1] = kCato;
    alba.initialPoints[0] = 40;
    alba.growth[0] = 3;
    alba.growth[1] = 2;
    alba.partnerCount = 2;
    CharacterSupports brenn{};
    brenn.partners[0] = kAlba;
    brenn.growth[0] = 3;
    brenn.partnerCount = 1;
    CharacterSheet a = Character(kAlba, 1);
    a.affinity = 1;
    a.supportList = rom_.AddSupportList(alba);
    CharacterSheet b = Character(kBrenn, 1);
    b.affinity = 7;
    b.supportList = rom_.AddSupportList(brenn);
    CharacterSheet c = Character(kCato, 1);
    c.affinity = 0;
    rom_.PutCharacter(kAlba, a);
    rom_.PutCharacter(kBrenn, b);
    rom_.PutCharacter(kCato, c);
    rom_.Install();
    gPlayState = {};
    gPlayState.turn = 2;
    alba_ = Place(0x01, kAlba, 5, 5);
    brenn_ = Place(0x02, kBrenn, 6, 5);
  }

  // The top two bits of the id are the faction, so 0x41 places a unit in another army than 0x02.
  MapUnit* Place(int id, int character, int x, int y) {
    MapUnit* unit = UnitBySlot(id);
    WipeUnitRecord(unit);
    unit->character = CharacterSheetOf(character);
    unit->unitClass = ClassSheetOf(1);
    unit->x = static_cast<uint8_t>(x);
    unit->y = static_cast<uint8_t>(y);
    return unit;
  }

  MapUnit* alba_ = nullptr;
  MapUnit* brenn_ = nullptr;
};

TEST_F(SupportsTest, LevelsAndCapsAtTheirBorders) {
  struct Case {
    int points, level, cap;
  };
  // The rows sit on the borders: a level ends at its cap and the next begins one point above, as
  // with 80 and 81. Level 3 reports 241 as its cap, though points can be as high as 255.
  const Case cases[] = {{0, 0, 80},    {80, 0, 80},   {81, 1, 160},  {160, 1, 160},
                        {161, 2, 240}, {240, 2, 240}, {241, 3, 241}, {255, 3, 241}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.points << " points");
    alba_->supports[0] = static_cast<uint8_t>(c.points);
    EXPECT_EQ(GetSupportLevel(alba_, 0), c.level);
    EXPECT_EQ(SupportLevelCap(GetSupportLevel(alba_, 0)), c.cap);
  }
  alba_->supports[0] = 241;
  alba_->supports[1] = 161;
  EXPECT_EQ(GetTotalSupportLevels(alba_), 5);
  EXPECT_EQ(GetTotalSupportLevels(UnitBySlot(0x03)), 0);  // no character
}

TEST_F(SupportsTest, PairDataLookups) {
  EXPECT_EQ(GetSupportPartnerCount(alba_), 2);
  EXPECT_EQ(GetSupportPartner(alba_, 1), kCato);
  EXPECT_EQ(GetSupportSlotOf(alba_, kCato), 1);
  EXPECT_EQ(GetSupportSlotOf(brenn_, kCato), -1);
  EXPECT_EQ(GetSupportPartnerUnit(alba_, 0), brenn_);
  EXPECT_EQ(GetSupportPartnerUnit(alba_, 1), nullptr);
  EXPECT_EQ(GetInitialSupportPoints(alba_, 0), 40);
  MapUnit* cato = Place(0x03, kCato, 0, 0);
  EXPECT_EQ(GetSupportPartnerCount(cato), 0);
  // Without a support list the initial points read as 255, not 0, so it is the partner count that
  // tells an empty list.
  EXPECT_EQ(GetInitialSupportPoints(cato, 0), 255);
  EXPECT_EQ(GetSupportPartnerCount(nullptr), 0);
}

TEST_F(SupportsTest, SupportDataOutsideTheRomMeansNone) {
  CharacterSheet stray = Character(4, 1);
  stray.supportList = 0x09FFFFF0;  // runs past the ROM's end
  rom_.PutCharacter(4, stray);
  rom_.Install();
  MapUnit* unit = Place(0x04, 4, 1, 1);
  EXPECT_EQ(GetSupportPartnerCount(unit), 0);
  EXPECT_EQ(GetTotalSupportLevels(unit), 0);
  int8_t bonus[kSupportBonusCount] = {};
  EXPECT_EQ(ComputeSupportBonuses(unit, bonus), 0);
}

TEST_F(SupportsTest, RaisesOnlyAtTheCapOncePerChapter) {
  struct Case {
    const char* name;
    int points;
    uint8_t flags;
    uint8_t marks;
    int partnerTotalPoints;  // Brenn's own slot
    bool can;
  };
  // A raise needs points exactly at the cap of levels 0 to 2. Level 3 is refused although 241
  // equals its cap. The marks hold one bit per slot, so 0x02 does not block slot 0.
  const Case cases[] = {
      {"at 80", 80, 0, 0, 0, true},
      {"below the cap", 79, 0, 0, 0, false},
      {"at 160", 160, 0, 0, 0, true},
      {"at 240", 240, 0, 0, 0, true},
      {"at 241", 241, 0, 0, 0, false},
      {"flag bit 3", 80, 0x08, 0, 0, false},
      {"flag bit 7", 80, 0x80, 0, 0, false},
      {"raised this chapter", 80, 0, 0x01, 0, false},
      {"another slot raised", 80, 0, 0x02, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gPlayState.flags = c.flags;
    alba_->supportMarks = c.marks;
    alba_->supports[0] = static_cast<uint8_t>(c.points);
    brenn_->supports[0] = static_cast<uint8_t>(c.partnerTotalPoints);
    EXPECT_EQ(CanRaiseSupportNow(alba_, 0), c.can);
  }
  gPlayState.flags = 0;
  alba_->supportMarks = 0;
  // A total of 4 still raises; above 4 nothing does.
  alba_->supports[0] = 240;
  // 240 and 161 are both level 2, a total of 4 before the raise, so the raise may take it to 5.
  // With 241 in slot 1 the total is already 5.
  alba_->supports[1] = 161;
  EXPECT_TRUE(CanRaiseSupportNow(alba_, 0));
  alba_->supports[1] = 241;
  EXPECT_FALSE(CanRaiseSupportNow(alba_, 0));
}

TEST_F(SupportsTest, RaiseMarksBothSides) {
  alba_->supports[0] = 80;
  gPlayState.supportGrowth = 7;
  // One point takes 80 over the border to level 1. Both units get the mark for their own slot,
  // here bit 0 on each side.
  RaiseSupportLevel(alba_, 0);
  EXPECT_EQ(alba_->supports[0], 81);
  EXPECT_EQ(gPlayState.supportGrowth, 8);
  EXPECT_EQ(alba_->supportMarks, 0x01);
  EXPECT_EQ(brenn_->supportMarks, 0x01);
  EXPECT_FALSE(CanRaiseSupportNow(alba_, 0));
}

TEST_F(SupportsTest, GrowthPerTurn) {
  struct Case {
    const char* name;
    int bx, by;
    uint32_t albaState, brennState;
    int rescue;
    int turn;
    int brennId;
    uint8_t flags;
    int start;
    int expected;
  };
  // Alba stands at (5, 5) and gains her growth of 3 from a partner one tile away. On her own tile
  // Brenn counts when he is carried and her rescue field holds his id.
  const Case cases[] = {
      {"adjacent", 6, 5, 0, 0, 0, 2, 0x02, 0, 10, 13},
      {"two tiles apart", 7, 5, 0, 0, 0, 2, 0x02, 0, 10, 10},
      {"adjacent but carried", 6, 5, 0, kUnitCarried, 0, 2, 0x02, 0, 10, 10},
      {"carried by the unit on its tile", 5, 5, kUnitCarrying, kUnitCarried, 0x02, 2, 0x02, 0, 10, 13},
      {"same tile, not the rescue partner", 5, 5, 0, 0, 0, 2, 0x02, 0, 10, 10},
      {"turn 1", 6, 5, 0, 0, 0, 1, 0x02, 0, 10, 10},
      {"partner of the other army", 6, 5, 0, 0, 0, 2, 0x41, 0, 10, 10},
      {"flag 0x80", 6, 5, 0, 0, 0, 2, 0x02, 0x80, 10, 10},
      {"stops at the cap", 6, 5, 0, 0, 0, 2, 0x02, 0, 79, 80},
      {"partner dead", 6, 5, 0, kUnitDead, 0, 2, 0x02, 0, 10, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cases put Brenn in slot 0x02 or 0x41, so his previous record goes first; otherwise two units
    // could share one character and disturb the partner lookup.
    WipeUnitRecord(brenn_);
    brenn_ = Place(c.brennId, kBrenn, c.bx, c.by);
    brenn_->state = c.brennState;
    alba_->state = c.albaState;
    alba_->rescue = static_cast<uint8_t>(c.rescue);
    alba_->supports[0] = static_cast<uint8_t>(c.start);
    gPlayState.turn = static_cast<uint16_t>(c.turn);
    gPlayState.flags = c.flags;
    gPlayState.supportGrowth = 0;
    GrowSupportsPerTurn();
    EXPECT_EQ(alba_->supports[0], c.expected);
    // The counter holds points really added on both sides. In the cap case Alba adds 1 and Brenn,
    // starting from 0, adds 3, which makes 4.
    if (c.brennId == 0x02 && !(c.brennState & kUnitDead)) {
      // Brenn grows the same amount with Alba when she qualifies both ways.
      EXPECT_EQ(gPlayState.supportGrowth, (c.expected - c.start) + brenn_->supports[0]);
    }
    WipeUnitRecord(brenn_);
  }
}

TEST_F(SupportsTest, NoGrowthAboveATotalOfFour) {
  alba_->supports[0] = 170;  // level 2
  // Cato is not on the map here, yet the points in his slot still count toward Alba's total.
  alba_->supports[1] = 241;  // level 3: a total of 5
  brenn_->supports[0] = 161;
  GrowSupportsPerTurn();
  EXPECT_EQ(alba_->supports[0], 170);
  EXPECT_EQ(brenn_->supports[0], 161);  // nor does the partner grow with her
  alba_->supports[1] = 0;
  GrowSupportsPerTurn();
  EXPECT_EQ(alba_->supports[0], 173);
  EXPECT_EQ(brenn_->supports[0], 164);
}

TEST_F(SupportsTest, BonusesByDistanceAffinityAndListing) {
  struct Case {
    const char* name;
    int bx;
    bool linkArena;
    int albaPoints, brennPoints;
    int slots;
    int attack, hit;
  };
  // Alba affinity 1 {1,0,5,5,5,0}, Brenn affinity 7 {1,1,0,5,0,5}.
  const Case cases[] = {
      {"3 tiles", 8, false, 81, 81, 1, 1, 2},
      {"4 tiles", 9, false, 81, 81, 0, 0, 0},
      {"4 tiles in the link arena", 9, true, 81, 81, 1, 1, 2},
      {"levels 3 and 3, halved", 6, false, 241, 241, 1, 3, 7},
      {"partner level 0", 6, false, 81, 0, 0, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    brenn_->x = static_cast<uint8_t>(c.bx);
    gMapScreenState.flags = c.linkArena ? kMapFlagLinkArena : 0;
    alba_->supports[0] = static_cast<uint8_t>(c.albaPoints);
    brenn_->supports[0] = static_cast<uint8_t>(c.brennPoints);
    int8_t bonus[kSupportBonusCount] = {};
    // Each unit's affinity row is multiplied by its own level, the rows are added and the sum is
    // halved, rounding down. Levels 1 and 1 give attack (1 + 1) / 2 = 1 and hit (5 + 0) / 2 = 2;
    // halving each row first would give attack 0. With the partner at level 0 the result is 0, but
    // Alba's row still adds hit 2.
    EXPECT_EQ(ComputeSupportBonuses(alba_, bonus), c.slots);
    EXPECT_EQ(bonus[kSupportAttack], c.attack);
    EXPECT_EQ(bonus[kSupportHit], c.hit);
  }
  gMapScreenState.flags = 0;
}

TEST_F(SupportsTest, AnUnlistedPartnerCountsAsLevelZero) {
  // Cato's data lists nobody, though Alba lists him: only Alba's own row counts.
  MapUnit* cato = Place(0x03, kCato, 5, 6);
  brenn_->x = 20;
  alba_->supports[1] = 241;
  cato->supports[0] = 241;
  int8_t bonus[kSupportBonusCount] = {};
  EXPECT_EQ(ComputeSupportBonuses(alba_, bonus), 0);
  EXPECT_EQ(bonus[kSupportHit], 7);  // 3 x 5 / 2
  EXPECT_EQ(bonus[kSupportAttack], 1);
}

TEST_F(SupportsTest, AffinityIconsAndLevelGlyphs) {
  // The icon is 121 plus the affinity, so 1 gives 122 and 7 gives 128. Affinity 0 has no icon and
  // yields -1.
  EXPECT_EQ(GetAffinityIconOfCharacter(kAlba), 122);
  EXPECT_EQ(GetAffinityIconOfCharacter(kBrenn), 128);
  EXPECT_EQ(GetAffinityIconOfCharacter(kCato), -1);
  EXPECT_EQ(GetAffinityIcon(nullptr), -1);
  const int glyphs[] = {20, 27, 26, 25};
  for (int level = 0; level < 4; ++level) EXPECT_EQ(GetSupportLevelGlyph(level), glyphs[level]);
}

TEST_F(SupportsTest, SidesAndCounts) {
  // Sides split on bit 0x80, factions on the top two bits: 0x81 and 0xC1 are allied but belong to
  // different factions.
  EXPECT_TRUE(AreUnitsAllied(0x01, 0x41));
  EXPECT_FALSE(AreUnitsAllied(0x01, 0x81));
  EXPECT_TRUE(AreUnitsAllied(0x81, 0xC1));
  EXPECT_FALSE(IsSameFaction(0x81, 0xC1));
  EXPECT_TRUE(IsSameFaction(0x41, 0x7F));
  const int phases[][3] = {{0x00, 0x00, 0x80}, {0x40, 0x00, 0x80}, {0x80, 0x80, 0x00}};
  for (const auto& p : phases) {
    SCOPED_TRACE(testing::Message() << "phase " << p[0]);
    gPlayState.phase = static_cast<uint8_t>(p[0]);
    EXPECT_EQ(GetPhaseFaction(), p[1]);
    EXPECT_EQ(GetOpposingSideBase(), p[2]);
  }
  struct Case {
    const char* name;
    uint32_t state;
    int status;
    bool counts;
  };
  const Case cases[] = {
      {"ready", 0, 0, true},
      {"acted", 0x02, 0, false},
      {"carried", 0x20, 0, false},
      {"state 0x80", 0x80, 0, false},
      {"gone", 0x10000, 0, false},
      {"asleep", 0, kStatusSleep, false},
      {"berserk", 0, kStatusBerserk, false},
      {"silenced", 0, kStatusSilence, true},
      {"carrying", 0x10, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    brenn_->state = c.state;
    brenn_->status = static_cast<uint16_t>(c.status);
    EXPECT_EQ(CountActiveUnitsInFaction(0x00), c.counts ? 2 : 1);
    // The case's own state bits serve as the mask, which leaves Brenn out. At state 0 the mask
    // falls back to 0x02, since a zero mask would test nothing, and both units count.
    EXPECT_EQ(CountUnitsWithStateClear(0x00, c.state ? c.state : 0x02), c.state ? 1 : 2);
  }
}

}  // namespace
