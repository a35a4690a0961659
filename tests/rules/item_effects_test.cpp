// Item and staff effects: each item index's effect on the user, the target
// and the map, the battle records that show it, the random bands and the
// follow-up processes.
#include "rules/item_effects.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/proc.h"
#include "engine/core/random.h"
#include "engine/text/font.h"
#include "rules/action_data.h"
#include "rules/battle_unit.h"
#include "rules/traps.h"
#include "screens/class_change.h"
#include "tests/harness/map/ascii_chapter.h"

namespace {

// Unit slots: those from 0x80 up are the foes of these tests, the low ones the user's own side.
constexpr int kUser = 0x01;
constexpr int kAlly = 0x02;
constexpr int kItemEffectsFoe = 0x81;
constexpr int kFoe2 = 0x82;
constexpr int kOtherCharacter = 2;
constexpr int kSwimmerClass = 2;

// An inventory entry has the uses in the high byte and the item index in the low byte: 10 uses of
// item 75 are 0x0A4B. An entry of 0 is an empty slot.
uint16_t Held(int kind, int uses = 10) { return static_cast<uint16_t>(uses << 8 | kind); }

// The strike stores HP change as a signed byte above the flag bits. It counts damage, so healing
// comes out negative: 5 HP restored reads as -5.
int StrikeHpChange(int n = 0) { return static_cast<int8_t>(gStrikeList.entries[n] >> kStrikeDamageShift); }

// The acting process: it runs the effect on its first step and ends once
// the children the effect blocks it on have ended.
void RunEffectStep(Proc* proc) { ExecuteItemEffect(proc); }
const ProcCommand kActingScript[] = {
    ProcCmdCall(RunEffectStep),
    ProcCmdYield(),
    ProcCmdEnd(),
};

// Tests build a chapter, adjust the units, describe the action with Act and then run the effect in
// a process. RunToEnd covers the whole of it; Start and Finish split it, so that a test can look
// at what is still pending after the first step.
class ItemEffectsTest : public AsciiChapterTest {
 protected:
  void SetUp() override {
    AsciiChapterTest::SetUp();
    ProcSystemInit();
    InitDefaultFont();  // the item notices draw their text
    // These records are globals that outlive a test, so leftovers from an earlier one would
    // otherwise show up in the checks.
    std::memset(&gActionData, 0, sizeof gActionData);
    std::memset(&gBattleActor, 0, sizeof gBattleActor);
    std::memset(&gBattleTarget, 0, sizeof gBattleTarget);
    std::memset(&gStrikeList, 0, sizeof gStrikeList);
    // Has to follow the memset of the target record, which would wipe it.
    gBattleTarget.statusInflicted = kNoStatusInflicted;
    SeedRandom(3);
    // One plain staff sheet for the whole index range, so differences between the cases come from
    // the effect code and not from the items' data. Tests that need bonuses replace a sheet before
    // they build their chapter.
    for (int kind = 70; kind <= 200; ++kind) rom_.PutItem(kind, Item(kind, kItemStaff, 4, 10, 10));
    rom_.PutItem(kPlainItem, Item(kPlainItem, 0, 9, 1, 10));
    rom_.PutCharacter(kOtherCharacter, Character(kOtherCharacter, kFootClass));
    for (int id : {19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 60}) rom_.SetText(id, "notice");
    std::array<int8_t, rules_rom::kTerrainCount> fixed;
    // The fixed table bars everything but plain and water. The landing search falls back on it, so
    // water must be open here for the swimmer case and walls must stay closed.
    fixed.fill(-1);
    fixed[ascii_terrain::kPlain] = 1;
    fixed[ascii_terrain::kWater] = 1;
    rom_.PutFixedCostTable(rules_rom::kDropSearchCostTable, fixed);
    std::array<int8_t, rules_rom::kTerrainCount> swim = FootCosts();
    swim[ascii_terrain::kWater] = 1;
    PutWalkingClass(kSwimmerClass, 5, swim);
  }

  static constexpr int kPlainItem = 201;  // not a staff: no power is added to heals

  // The action: `user` uses slot 0 on `target` or the tile.
  static void Act(int user, int target, int tx = 0, int ty = 0, int detail = 0) {
    gActionData.subject = static_cast<uint8_t>(user);
    gActionData.target = static_cast<uint8_t>(target);
    gActionData.itemSlot = 0;
    gActionData.targetX = static_cast<uint8_t>(tx);
    gActionData.targetY = static_cast<uint8_t>(ty);
    gActionData.targetDetail = static_cast<uint8_t>(detail);
    // The unit's position is read here, so the chapter must be built first and `user` must exist.
    // A test that wants a missing subject calls Act with a real unit and overwrites the field
    // afterwards.
    const MapUnit* unit = UnitBySlot(user);
    // The unit acts from where it stands: the destination is its current tile, not the target
    // tile.
    gActionData.destinationX = unit->x;
    gActionData.destinationY = unit->y;
  }

  // Starts the acting process; returns it after its first step.
  static Proc* Start() {
    Proc* proc = ProcSpawn(kActingScript, 3);
    // Runs the tree the process was spawned in once, which carries out the effect. Children it
    // spawned may still be waiting.
    ProcRunTree(gProcTreeRoots[3]);
    return proc;
  }

  // Starts the acting process and runs it to its end.
  static void RunToEnd() {
    Start();
    Finish();
  }

  // Runs the started acting process to its end; the item sparkle alone
  // holds it for 32 frames, a notice closes by itself within 240.
  static void Finish() {
    // The limit of 300 frames lies above the longest wait named above, so running out means a
    // process is stuck rather than slow.
    for (int frame = 0; frame < 300 && ProcFindByScript(kActingScript); ++frame)
      ProcRunTree(gProcTreeRoots[3]);
    EXPECT_EQ(ProcFindByScript(kActingScript), nullptr) << "the acting process never ended";
  }

  // r is the next RandomBelow(100).
  static void ArrangeNextPercent(int r) {
    SeedRandom(1);
    for (int step = 0; step < 100000; ++step) {
      RandomState state;
      CaptureRandomState(&state);
      const int drawn = RandomBelow(100);
      // Undoes the trial draw before the check, so on a match the caller gets `r` itself. On a
      // mismatch the generator moves on by a single step, which tries each successive state.
      RestoreRandomState(&state);
      if (drawn == r) return;
      NextRandom();
    }
    FAIL() << "no state draws " << r;
  }

  static TrapEntry* TrapAt(int x, int y) {
    // The list ends at its end marker or at its full size, whichever comes first; entries behind
    // the marker are not looked at. The first trap on the tile wins, and null means there is none.
    for (int n = 0; n < kTrapListSize && GetTrapEntry(n)->kind != kTrapEnd; ++n) {
      if (GetTrapEntry(n)->x == x && GetTrapEntry(n)->y == y) return GetTrapEntry(n);
    }
    return nullptr;
  }
};

TEST_F(ItemEffectsTest, EachIndexHasItsEffect) {
  struct Case {
    const char* name;
    std::vector<std::string> map;
    std::vector<AsciiUnit> units;
    std::function<void()> arrange;  // after the chapter is built; sets the action
    std::function<void()> check;    // once the acting process has ended
  };
  // Each case is one use of slot 0. The letters in the map place the units of the same letter, and
  // the setups favour values where a wrong rule would give a different number.
  const Case cases[] = {
      {"75 heals 10, capped at the maximum",
       {"AB"},
       {{'A', kUser, 1, 1, {Held(75)}}, {'B', kAlly}},
       [] {
         UnitBySlot(kAlly)->hp = 15;
         Act(kUser, kAlly);
       },
       [] {
         // 15 + 10 would be 25, so the heal stops at 20. The strike records the 5 HP really
         // gained, not the nominal 10.
         EXPECT_EQ(UnitBySlot(kAlly)->hp, 20);
         EXPECT_EQ(StrikeHpChange(), -5);
         EXPECT_EQ(gBattleTarget.unit.hp, 20);
       }},
      {"76 with power 70 heals 80, not 90",
       {"AB"},
       {{'A', kUser, 1, 1, {Held(76)}}, {'B', kAlly}},
       [] {
         // Uncapped, the heal would be 90. With a maximum of 120 and 10 HP left the unit has room
         // for 110, so the final 90 HP can only come from the cap of 80 on the heal itself.
         UnitBySlot(kUser)->power = 70;
         UnitBySlot(kAlly)->maxHp = 120;
         UnitBySlot(kAlly)->hp = 10;
         Act(kUser, kAlly);
       },
       [] {
         EXPECT_EQ(UnitBySlot(kAlly)->hp, 90);
         EXPECT_EQ(StrikeHpChange(), -80);
       }},
      {"77 on a target at full HP writes 0",
       {"AB"},
       {{'A', kUser, 1, 1, {Held(77)}}, {'B', kAlly}},
       [] { Act(kUser, kAlly); },
       [] {
         EXPECT_EQ(UnitBySlot(kAlly)->hp, 20);
         EXPECT_EQ(StrikeHpChange(), 0);
         EXPECT_EQ(gStrikeList.entries[1] & kStrikeListEnd, kStrikeListEnd) << "closed after the strike";
       }},
      {"78 stops at the maximum",
       {"A.B"},
       {{'A', kUser, 1, 1, {Held(78)}}, {'B', kAlly}},
       [] {
         UnitBySlot(kAlly)->hp = 19;
         Act(kUser, kAlly);
       },
       [] { EXPECT_EQ(UnitBySlot(kAlly)->hp, 20); }},
      {"162 heals the user 10 and shows item 108",
       {"A"},
       {{'A', kUser, 1, 1, {Held(162)}}},
       [] {
         // Starting from 5, a heal that added the power would reach the maximum of 20; the fixed
         // heal ends at 15 and tells the two apart.
         UnitBySlot(kUser)->power = 30;
         UnitBySlot(kUser)->hp = 5;
         Act(kUser, 0);
       },
       [] {
         EXPECT_EQ(UnitBySlot(kUser)->hp, 15) << "a fixed 10, no power";
         EXPECT_EQ(StrikeHpChange(), -10);
         EXPECT_EQ(gBattleActor.weaponBefore, kItemSelfHealShown);
       }},
      {"109 heals the user fully",
       {"A"},
       {{'A', kUser, 1, 1, {Held(109)}}},
       [] {
         UnitBySlot(kUser)->hp = 3;
         Act(kUser, 0);
       },
       [] {
         EXPECT_EQ(UnitBySlot(kUser)->hp, 20);
         EXPECT_EQ(StrikeHpChange(), -17);
       }},
      {"80 clears kind 11 with its state bits",
       {"AB"},
       {{'A', kUser, 1, 1, {Held(80)}}, {'B', kAlly}},
       [] {
         // The status word holds four 4-bit fields: the kind lowest, then its turns, then vision,
         // then the barrier on top. 0x035B is kind 11 for 5 turns with vision 3. The cure clears
         // the lower two fields and leaves the vision.
         UnitBySlot(kAlly)->status = 0x0350 | 11;
         UnitBySlot(kAlly)->state |= 0x442;
         Act(kUser, kAlly);
       },
       [] {
         EXPECT_EQ(UnitBySlot(kAlly)->status, 0x0300);
         EXPECT_EQ(UnitBySlot(kAlly)->state & 0x442, 0u);
       }},
      {"80 clears another status and keeps the state",
       {"AB"},
       {{'A', kUser, 1, 1, {Held(80)}}, {'B', kAlly}},
       [] {
         UnitBySlot(kAlly)->status = 0x52;
         // Bit 0x400 is among those cleared with kind 11. Here the kind is 2, so the same bit must
         // survive the cure.
         UnitBySlot(kAlly)->state |= 0x400;
         Act(kUser, kAlly);
       },
       [] {
         EXPECT_EQ(UnitBySlot(kAlly)->status, 0);
         EXPECT_EQ(UnitBySlot(kAlly)->state & 0x400, 0x400u);
       }},
      {"89 puts the barrier counter on the target",
       {"AB"},
       {{'A', kUser, 1, 1, {Held(89)}}, {'B', kAlly}},
       [] {
         // The barrier field is set to 7 whatever it held: 2 becomes 7, not 9, and the other three
         // fields keep their values.
         UnitBySlot(kAlly)->status = 0x2352;
         Act(kUser, kAlly);
       },
       [] { EXPECT_EQ(UnitBySlot(kAlly)->status, 0x7352); }},
      {"110 puts it on the user",
       {"A"},
       {{'A', kUser, 1, 1, {Held(110)}}},
       [] {
         UnitBySlot(kUser)->status = 0x0A12;
         Act(kUser, 0);
       },
       [] { EXPECT_EQ(UnitBySlot(kUser)->status, 0x7A12); }},
      {"111 clears the user's status",
       {"A"},
       {{'A', kUser, 1, 1, {Held(111)}}},
       [] {
         UnitBySlot(kUser)->status = 0x1532;
         Act(kUser, 0);
       },
       [] {
         EXPECT_EQ(UnitBySlot(kUser)->status, 0x1500);
         EXPECT_EQ(gBattleActor.unit.status & 0xFF, 0);
       }},
      {"112 gives 4 tiles of vision and targets the destination",
       {"..A"},
       {{'A', kUser, 1, 1, {Held(112)}}},
       [] {
         // Vision goes from 9 down to 4, so the field is overwritten and not raised to the larger
         // value.
         UnitBySlot(kUser)->status = 0x1934;
         // The tile 7, 7 is a decoy. The effect must replace it with the user's own tile, 2, 0.
         Act(kUser, 0, 7, 7);
       },
       [] {
         EXPECT_EQ(UnitBySlot(kUser)->status, 0x1434);
         EXPECT_EQ(gActionData.targetX, 2);
         EXPECT_EQ(gActionData.targetY, 0);
       }},
      {"125 gives kind 5 for one turn as a status display",
       {"AB"},
       {{'A', kUser, 1, 1, {Held(125)}}, {'B', kItemEffectsFoe}},
       [] { Act(kUser, kItemEffectsFoe); },
       [] {
         EXPECT_EQ(UnitBySlot(kItemEffectsFoe)->status, 0x15);
         // The battle flags are zeroed before each case, so this one was set by the effect.
         EXPECT_TRUE(gBattleConfig & kBattleNoRealBattle);
       }},
      {"128 gives kind 8",
       {"AB"},
       {{'A', kUser, 1, 1, {Held(128)}}, {'B', kItemEffectsFoe}},
       [] {
         UnitBySlot(kItemEffectsFoe)->status = 0x7000;
         Act(kUser, kItemEffectsFoe);
       },
       [] { EXPECT_EQ(UnitBySlot(kItemEffectsFoe)->status, 0x18) << "the whole word"; }},
      {"86 lights the target tile",
       {"A.."},
       {{'A', kUser, 1, 1, {Held(86)}}},
       [] { Act(kUser, 0, 2, 0); },
       [] {
         const TrapEntry* trap = TrapAt(2, 0);
         ASSERT_NE(trap, nullptr);
         EXPECT_EQ(trap->kind, 10);
         EXPECT_EQ(trap->data[0], 8);
       }},
      {"122 hides a trap on the target tile",
       {"A.."},
       {{'A', kUser, 1, 1, {Held(122)}}},
       [] { Act(kUser, 0, 1, 0); },
       [] {
         const TrapEntry* trap = TrapAt(1, 0);
         ASSERT_NE(trap, nullptr);
         EXPECT_EQ(trap->kind, 11);
         EXPECT_EQ(trap->data[0], 0);
       }},
      {"123 blocks the target tile's terrain",
       {"A.f"},
       {{'A', kUser, 1, 1, {Held(123)}}},
       [] { Act(kUser, 0, 2, 0); },
       [] {
         const TrapEntry* trap = TrapAt(2, 0);
         ASSERT_NE(trap, nullptr);
         EXPECT_EQ(trap->kind, kTrapBlocker);
         // The trap keeps the old terrain number while the grid cell is overwritten with 0;
         // without the copy the forest would be lost.
         EXPECT_EQ(trap->data[0], ascii_terrain::kForest) << "the saved terrain";
         EXPECT_EQ(gBattleMapGrids.TerrainMap[0][2], 0);
       }},
      {"84 warps the target and the finish refreshes the unit grid",
       {"AB..."},
       {{'A', kUser, 1, 1, {Held(84)}}, {'B', kAlly}},
       [] { Act(kUser, kAlly, 4, 0); },
       [] {
         EXPECT_EQ(UnitBySlot(kAlly)->x, 4);
         // For moves the target record's first two gains carry the landing tile, x and then y,
         // instead of stat gains.
         EXPECT_EQ(gBattleTarget.gains[0], 4);
         EXPECT_EQ(gBattleTarget.gains[1], 0);
         // Grids are indexed by row first, so [0][4] is x 4, y 0. Both cells are checked, because
         // a refresh that only added the new position would leave the unit on two tiles.
         EXPECT_EQ(gBattleMapGrids.UnitMap[0][4], kAlly);
         EXPECT_EQ(gBattleMapGrids.UnitMap[0][1], 0);
       }},
      {"85 lands the target next to the user, the upper tile first",
       {".....", "..A..", ".....", "....B"},
       {{'A', kUser, 1, 1, {Held(85)}}, {'B', kItemEffectsFoe}},
       [] { Act(kUser, kItemEffectsFoe); },
       [] {
         EXPECT_EQ(UnitBySlot(kItemEffectsFoe)->x, 2);
         EXPECT_EQ(UnitBySlot(kItemEffectsFoe)->y, 0);
         EXPECT_EQ(gBattleTarget.gains[0], 2);
         EXPECT_EQ(gBattleTarget.gains[1], 0);
       }},
      {"87 repairs the target's item in the chosen slot",
       {"AB"},
       {{'A', kUser, 1, 1, {Held(87)}}, {'B', kAlly, 1, 1, {Held(75, 2), Held(76, 1)}}},
       [] { Act(kUser, kAlly, 0, 0, 1); },
       [] {
         EXPECT_EQ(UnitBySlot(kAlly)->items[0], Held(75, 2));
         EXPECT_EQ(UnitBySlot(kAlly)->items[1], Held(76, 10));
       }},
      {"88 moves only the target record",
       {"A.."},
       {{'A', kUser, 1, 1, {Held(88)}}},
       [] { Act(kUser, 0, 2, 0); },
       [] {
         EXPECT_EQ(gBattleTarget.unit.x, 2);
         EXPECT_EQ(gBattleTarget.gains[0], 2);
         EXPECT_EQ(gBattleActor.itemTargetSet, 0);
       }},
      {"unlisted 90 does nothing",
       {"AB"},
       {{'A', kUser, 1, 1, {Held(90)}}, {'B', kAlly}},
       [] {
         // The ally is hurt and a tile is given, so a heal or a trap made by mistake would be
         // seen. The full use count shows that the item is not spent either.
         UnitBySlot(kAlly)->hp = 5;
         Act(kUser, kAlly, 1, 0);
       },
       [] {
         EXPECT_EQ(UnitBySlot(kUser)->items[0], Held(90));
         EXPECT_EQ(UnitBySlot(kAlly)->hp, 5);
         EXPECT_EQ(GetTrapEntry(0)->kind, kTrapEnd);
         EXPECT_EQ(gStrikeList.entries[1], 0u);
       }},
      {"unlisted 74 does nothing",
       {"A"},
       {{'A', kUser, 1, 1, {Held(74)}}},
       [] { Act(kUser, 0); },
       [] { EXPECT_EQ(UnitBySlot(kUser)->items[0], Held(74)); }},
      {"unlisted 194 does nothing, even with a status left pending",
       {"AB"},
       {{'A', kUser, 1, 1, {Held(194)}}, {'B', kAlly}},
       [] {
         // A status is planted as if an earlier action had left it. An index without an effect
         // must not deliver it to the ally.
         gBattleTarget.unit.id = kAlly;
         gBattleTarget.statusInflicted = kStatusSleep;
         Act(kUser, kAlly);
       },
       [] { EXPECT_EQ(UnitBySlot(kAlly)->status, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The units exist only once the chapter is built, so arranging comes after it. The trap list,
    // strikes and battle flags are cleared in between, as some checks rely on finding them empty.
    BuildChapter(c.map, c.units);
    ClearTrapList();
    std::memset(&gStrikeList, 0, sizeof gStrikeList);
    gBattleConfig = 0;
    c.arrange();
    RunToEnd();
    c.check();
  }
}

TEST_F(ItemEffectsTest, HealsStopAtTheMaximumWithTheWeaponsHpBonus) {
  ItemSheet weapon = Item(1, kItemWeapon, 0, 30, 10);
  // The first entry of the bonus list is HP, so holding this weapon lifts the ally's limit from 20
  // to 25. From 2 HP that makes a heal of 23.
  weapon.statBonuses = rom_.AddStatBonuses({5, 0, 0, 0, 0, 0, 0, 0, 0});
  rom_.PutItem(1, weapon);
  BuildChapter({"AB"}, {{'A', kUser, 1, 1, {Held(77)}}, {'B', kAlly, 1, 1, {Held(1, 30)}}});
  UnitBySlot(kAlly)->hp = 2;
  Act(kUser, kAlly);
  RunToEnd();
  EXPECT_EQ(UnitBySlot(kAlly)->hp, 25);
  EXPECT_EQ(StrikeHpChange(), -23);
}

TEST_F(ItemEffectsTest, ARepairOfASlotOutsideTheInventoryRepairsNothing) {
  BuildChapter({"AB"}, {{'A', kUser, 1, 1, {Held(87)}}, {'B', kAlly, 1, 1, {Held(75, 2)}}});
  // Detail 5 names a slot outside the inventory. The effect reports it and still runs to its end,
  // and the worn item in slot 0 is left as it was.
  Act(kUser, kAlly, 0, 0, 5);
  StderrCapture log;
  RunToEnd();
  EXPECT_NE(log.Take().find("repair"), std::string::npos);
  EXPECT_EQ(UnitBySlot(kAlly)->items[0], Held(75, 2));
}

TEST_F(ItemEffectsTest, TheUsedStaffLosesOneUse) {
  BuildChapter({"AB"}, {{'A', kUser, 1, 1, {Held(75, 3)}}, {'B', kAlly}});
  UnitBySlot(kAlly)->hp = 1;
  Act(kUser, kAlly);
  RunToEnd();
  EXPECT_EQ(UnitBySlot(kUser)->items[0], Held(75, 2));
}

TEST_F(ItemEffectsTest, AreaHealsReachEveryHurtAllyAroundTheUser) {
  BuildChapter({"CA.B", "...D"},
               {{'A', kUser, 1, 1, {Held(79)}}, {'B', kAlly}, {'C', 0x03}, {'D', kItemEffectsFoe}});
  // The foe is as hurt as the others and also near the user, so only its side keeps it at 4 HP.
  for (int id : {kUser, kAlly, 0x03, kItemEffectsFoe}) UnitBySlot(id)->hp = 4;
  Act(kUser, 0);
  RunToEnd();
  EXPECT_EQ(UnitBySlot(kAlly)->hp, 14);
  EXPECT_EQ(UnitBySlot(0x03)->hp, 14);
  EXPECT_EQ(UnitBySlot(kItemEffectsFoe)->hp, 4) << "not an ally";
  EXPECT_EQ(UnitBySlot(kUser)->hp, 14) << "the user heals itself and keeps it past the write-back";
  EXPECT_EQ(gBattleActor.itemTargetSet, 1) << "the party leader stands as the target";
  EXPECT_EQ(gBattleTarget.unit.id, kUser) << "character 1 leads; the user is its first unit";
}

TEST_F(ItemEffectsTest, AreaHealsWithoutAPartyLeaderRunWithoutATarget) {
  for (int index : {79, 140}) {
    SCOPED_TRACE(index);
    BuildChapter({"AB"}, {{'A', kUser, 1, 1, {Held(index)}}, {'B', kAlly}});
    // Every unit is given the other character, which leaves the party leader without a unit on the
    // map.
    for (int id : {kUser, kAlly}) UnitBySlot(id)->character = CharacterSheetOf(kOtherCharacter);
    UnitBySlot(kAlly)->hp = 2;
    UnitBySlot(kAlly)->status = 0x52;
    Act(kUser, 0);
    StderrCapture log;
    RunToEnd();
    const std::string text = log.Take();
    EXPECT_NE(text.find("party leader has no unit"), std::string::npos) << text;
    EXPECT_EQ(gBattleActor.itemTargetSet, 0);
    // Item 79 heals a set amount and 140 heals fully, so the check shared by both is only that HP
    // went up.
    EXPECT_GT(UnitBySlot(kAlly)->hp, 2) << "the allies are healed all the same";
  }
}

TEST_F(ItemEffectsTest, FullRecoveryRestoresHurtAndAfflictedAlliesOfThePhase) {
  BuildChapter({"A..B", "C..D"},
               {{'A', kUser, 1, 1, {Held(140)}}, {'B', kAlly}, {'C', 0x03}, {'D', kItemEffectsFoe}});
  UnitBySlot(kAlly)->hp = 1;
  // This ally has full HP and only a status, so it must be picked for the status alone. Its vision
  // field, 4, outlasts the cure.
  UnitBySlot(0x03)->status = 0x0452;
  UnitBySlot(kItemEffectsFoe)->hp = 1;
  Act(kUser, 0);
  RunToEnd();
  EXPECT_EQ(UnitBySlot(kAlly)->hp, 20);
  EXPECT_EQ(UnitBySlot(0x03)->status, 0x0400);
  EXPECT_EQ(UnitBySlot(kItemEffectsFoe)->hp, 1);
}

TEST_F(ItemEffectsTest, OffensiveStavesHitAtChance100AndMissAtChance0) {
  struct Case {
    int index;
    bool sure;  // chance 100, else 0
    int status;
  };
  const Case cases[] = {{81, true, kStatusSilence},
                        {82, true, kStatusSleep},
                        {83, true, kStatusBerserk},
                        {81, false, 0},
                        {82, false, 0},
                        {83, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.index) + (c.sure ? " at 100" : " at 0"));
    BuildChapter({"AB"}, {{'A', kUser, 1, 1, {Held(c.index)}}, {'B', kItemEffectsFoe}});
    std::memset(&gStrikeList, 0, sizeof gStrikeList);
    if (c.sure) {
      // A lead in power pushes the chance to 100 and a lead in resistance, below, pushes it to 0,
      // so the outcome does not hang on the seed.
      UnitBySlot(kUser)->power = 20;
    } else {
      UnitBySlot(kItemEffectsFoe)->resistance = 20;
    }
    Act(kUser, kItemEffectsFoe);
    // Only the first step is run. The hit is already decided and waits in the target record;
    // Finish then lets the follow-up process write it to the unit and clear the pending value.
    Start();
    EXPECT_EQ(gBattleActor.battleHit, c.sure ? 100 : 0);
    EXPECT_EQ(UnitBySlot(kItemEffectsFoe)->status, 0) << "the status waits a frame";
    EXPECT_EQ(gBattleTarget.statusInflicted, c.sure ? c.status : kNoStatusInflicted);
    EXPECT_EQ((gStrikeList.entries[0] & kStrikeMiss) != 0, !c.sure);
    Finish();
    // A status from a staff lasts 5 turns, so sleep, kind 2, is stored as 0x52.
    EXPECT_EQ(UnitBySlot(kItemEffectsFoe)->status, c.sure ? 0x50 | c.status : 0);
    EXPECT_EQ(gBattleTarget.statusInflicted, kNoStatusInflicted);
  }
}

TEST_F(ItemEffectsTest, AreaSleepRollsEveryFoeAroundTheUserAFrameLater) {
  BuildChapter({"AB.C.", "..D.."},
               {{'A', kUser, 1, 1, {Held(166)}}, {'B', kItemEffectsFoe}, {'C', kFoe2}, {'D', 0x83}});
  UnitBySlot(kUser)->power = 30;
  UnitBySlot(0x83)->status = 0x0053;  // already silenced: not listed
  // The action names only the first foe. The second must be put to sleep as well, which shows that
  // the area and not the target decides.
  Act(kUser, kItemEffectsFoe);
  // Stops after one step to show that the statuses are not written at once.
  Start();
  EXPECT_EQ(UnitBySlot(kItemEffectsFoe)->status, 0);
  Finish();
  EXPECT_EQ(UnitBySlot(kItemEffectsFoe)->status, 0x52);
  EXPECT_EQ(UnitBySlot(kFoe2)->status, 0x52);
  EXPECT_EQ(UnitBySlot(0x83)->status, 0x53);
}

TEST_F(ItemEffectsTest, AreaSleepNeverHitsAtChance0) {
  BuildChapter({"AB."}, {{'A', kUser, 1, 1, {Held(166)}}, {'B', kItemEffectsFoe}});
  UnitBySlot(kItemEffectsFoe)->resistance = 30;
  Act(kUser, kItemEffectsFoe);
  RunToEnd();
  EXPECT_EQ(UnitBySlot(kItemEffectsFoe)->status, 0);
}

TEST_F(ItemEffectsTest, BoostersAddTheirListAndNameTheirNotice) {
  struct Case {
    int index;
    bool magic;
    int message;
  };
  const Case cases[] = {{91, false, 28}, {92, false, 19}, {92, true, 20},
                        {93, false, 21}, {99, false, 27}, {137, false, 29}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.index) + (c.magic ? " magic" : ""));
    ItemSheet sheet = Item(c.index, 0, 9, 1, 10);
    // The list gives 7 HP, 2 power, 1 movement and 3 constitution, in positions 0, 1, 7 and 8.
    sheet.statBonuses = rom_.AddStatBonuses({7, 2, 0, 0, 0, 0, 0, 1, 3});
    rom_.PutItem(c.index, sheet);
    // The booster has one use left and another item behind it, so spending it must also move that
    // item up into slot 0.
    BuildChapter({"A"}, {{'A', kUser, 1, 1, {Held(c.index, 1), Held(75)}}});
    MapUnit* unit = UnitBySlot(kUser);
    unit->hp = 10;
    // 99 + 2 would pass the class limit of 100, so the clamp shows.
    unit->power = 99;
    // Experience in weapon type 4 makes the unit count as a magic user, which changes the notice
    // for item 92 from 19 to 20.
    if (c.magic) unit->weaponExp[4] = 1;
    EXPECT_EQ(ApplyStatBooster(unit, 0), c.message);
    EXPECT_EQ(unit->items[0], Held(75)) << "used up and closed up";
    // This booster sets a lasting flag on the unit instead of adding numbers, so the list on its
    // sheet must have no effect.
    if (c.index == kItemDarkBooster) {
      EXPECT_TRUE(unit->state & kUnitBoosted);
      EXPECT_EQ(unit->maxHp, 20) << "the list is not applied";
      EXPECT_EQ(unit->moveBonus, 0);
    } else {
      EXPECT_FALSE(unit->state & kUnitBoosted);
      EXPECT_EQ(unit->maxHp, 27);
      // Current HP rises along with the maximum: 10 + 7.
      EXPECT_EQ(unit->hp, 17);
      EXPECT_EQ(unit->power, 100) << "clamped to the class";
      EXPECT_EQ(unit->moveBonus, 1);
      EXPECT_EQ(unit->conBonus, 3);
    }
  }
}

TEST_F(ItemEffectsTest, ABoosterUsedOnTheMapShowsNoBattle) {
  ItemSheet sheet = Item(95, 0, 9, 2, 10);
  sheet.statBonuses = rom_.AddStatBonuses({0, 0, 0, 0, 3, 0, 0, 0, 0});
  rom_.PutItem(95, sheet);
  BuildChapter({"A"}, {{'A', kUser, 1, 1, {Held(95, 2)}}});
  // Planted so the check at the end proves that the booster's path clears a pending status instead
  // of passing it on.
  gBattleTarget.statusInflicted = kStatusSleep;
  Act(kUser, 0);
  RunToEnd();
  EXPECT_EQ(UnitBySlot(kUser)->defense, 3);
  EXPECT_EQ(UnitBySlot(kUser)->items[0], Held(95, 1));
  EXPECT_EQ(gBattleTarget.statusInflicted, kNoStatusInflicted);
}

TEST_F(ItemEffectsTest, LevelReductionBands) {
  struct Case {
    int r;
    int level;
    int lost;
  };
  // The rolls stand on both sides of each edge: below 15 costs 1 level, below 40 costs 2, below 70
  // costs 3, below 90 costs 4 and the rest 5. From level 6, a loss of 5 lands exactly on level 1
  // and needs no cut.
  const Case cases[] = {{14, 10, 1}, {15, 10, 2}, {39, 10, 2}, {40, 10, 3}, {69, 10, 3}, {70, 10, 4},
                        {89, 10, 4}, {90, 10, 5}, {0, 10, 1},  {99, 10, 5}, {90, 6, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE("r " + std::to_string(c.r) + " at level " + std::to_string(c.level));
    BuildChapter({"A"}, {{'A', kUser, 1, c.level, {Held(kItemLevelReduction, 2)}}});
    MapUnit* unit = UnitBySlot(kUser);
    unit->exp = 55;
    ArrangeNextPercent(c.r);
    EXPECT_EQ(ApplyLevelReductionItem(unit, 0), c.lost);
    EXPECT_EQ(unit->level, c.level - c.lost);
    EXPECT_EQ(unit->exp, 0);
    EXPECT_EQ(unit->items[0], Held(kItemLevelReduction, 1));
  }
}

TEST_F(ItemEffectsTest, LevelReductionStopsAtLevel1AndSaysSo) {
  struct Case {
    int r;
    int level;
    int lost;
  };
  // The loss is cut to what the level allows, and the cut amount is returned. Roll 90 asks for 5
  // levels, but from level 3 only 2 can go; at level 1 the loss is 0.
  const Case cases[] = {{90, 3, 2}, {0, 1, 0}, {70, 4, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE("r " + std::to_string(c.r) + " at level " + std::to_string(c.level));
    BuildChapter({"A"}, {{'A', kUser, 1, c.level, {Held(kItemLevelReduction, 2)}}});
    MapUnit* unit = UnitBySlot(kUser);
    ArrangeNextPercent(c.r);
    RandomState before;
    // Captured after the roll is arranged, so the later difference comes from the item's own draw.
    CaptureRandomState(&before);
    StderrCapture log;
    EXPECT_EQ(ApplyLevelReductionItem(unit, 0), c.lost);
    EXPECT_NE(log.Take().find("level reduction"), std::string::npos);
    EXPECT_EQ(unit->level, 1);
    RandomState after;
    CaptureRandomState(&after);
    EXPECT_NE(std::memcmp(&before, &after, sizeof before), 0) << "the draw is made all the same";
  }
}

TEST_F(ItemEffectsTest, LevelReductionOnTheMapSpendsTheItem) {
  BuildChapter({"A"}, {{'A', kUser, 1, 12, {Held(kItemLevelReduction, 1)}}});
  // Roll 50 is in the band that costs 3 levels, so 12 becomes 9. The item was on its last use,
  // which leaves the slot empty.
  ArrangeNextPercent(50);
  Act(kUser, 0);
  RunToEnd();
  EXPECT_EQ(UnitBySlot(kUser)->level, 9);
  EXPECT_EQ(UnitBySlot(kUser)->items[0], 0);
}

TEST_F(ItemEffectsTest, RescueLandingTiles) {
  struct Case {
    const char* name;
    std::vector<std::string> map;
    int targetClass;
    int x, y;
  };
  // Each map closes off the choices ahead of the expected one. Walls above and below leave left
  // and right, and the left wins; with a unit standing on the left, the right is taken. With water
  // all round, a foot unit reaches nothing and the fixed costs allow the swimmer's tile. Walls all
  // round fail both searches, so the target stays at 4, 1.
  const Case cases[] = {
      {"equal distances: the upper tile", {".....", "..A..", ".....", "....B"}, kFootClass, 2, 0},
      {"equal distances in one row: the left tile", {"#####", "..A..", "#####", "....B"}, kFootClass, 1, 1},
      {"an occupied tile is passed over", {"#####", ".CA..", "#####", "....B"}, kFootClass, 3, 1},
      {"none the user reaches: the fixed costs", {"~~~..", "~A~.B", "~~~.."}, kSwimmerClass, 1, 0},
      {"none at all: the target's own tile", {"###..", "#A#.B", "###.."}, kFootClass, 4, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BuildChapter(c.map, {{'A', kUser}, {'B', kItemEffectsFoe, c.targetClass}, {'C', kAlly}});
    int x = 0;
    int y = 0;
    const MapUnit* user = UnitBySlot(kUser);
    FindRescueLandingTile(UnitBySlot(kUser), UnitBySlot(kItemEffectsFoe), &x, &y);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
    EXPECT_EQ(gBattleMapGrids.UnitMap[user->y][user->x], kUser) << "the user's cell is given back";
  }
}

TEST_F(ItemEffectsTest, KeysSpendAUseAndChangeNothingElse) {
  BuildChapter({"A"}, {{'A', kUser, 1, 1, {Held(105, 2)}}});
  // A key sets up no status of its own, so a value left pending must be cleared and not reach a
  // unit.
  gBattleTarget.statusInflicted = kStatusSleep;
  Act(kUser, 0);
  RunToEnd();
  EXPECT_EQ(UnitBySlot(kUser)->items[0], Held(105, 1));
  EXPECT_EQ(gBattleTarget.statusInflicted, kNoStatusInflicted);
}

TEST_F(ItemEffectsTest, PromotionItemsShowTheItemOverTheActiveWeapon) {
  rom_.PutItem(1, Item(1, kItemWeapon, 0, 30, 10));
  BuildChapter({"A"}, {{'A', kUser, 1, 1, {Held(100), Held(1, 30)}}});
  UnitBySlot(kUser)->weaponExp[0] = 1;
  Act(kUser, 0);
  Start();
  // The class change is the flow's tests' matter: once it runs, it goes
  // straight on to its end.
  Proc* flow = nullptr;
  // The class change starts some frames after the item's own display, so the tree is stepped until
  // its script appears. The limit keeps a missing flow from hanging the test.
  for (int frame = 0; frame < 60 && !flow; ++frame) {
    ProcRunTree(gProcTreeRoots[3]);
    flow = ProcFindByScript(kClassChangeFlowScript);
  }
  ASSERT_NE(flow, nullptr) << "the item starts the class change";
  // The flow's children are ended before the jump, so none of them keeps running or holds the flow
  // back while it finishes from the label.
  EndChildProcs(flow);
  ProcGotoLabel(flow, kClassChangeMapRefreshLabel);
  Finish();
  // Both records show the promotion item as the weapon held before, while `weapon` still names the
  // real one. The display reads the first, and mixing them up would show the wrong item.
  EXPECT_EQ(gBattleActor.weaponBefore, Held(100));
  EXPECT_EQ(gBattleTarget.weaponBefore, Held(100));
  EXPECT_EQ(gBattleActor.weapon, Held(1, 30));
  EXPECT_EQ(gBattleTarget.weapon, Held(1, 30));
  EXPECT_EQ(UnitBySlot(kUser)->items[0], Held(100)) << "the promotion display, not the effect, spends it";
}

TEST_F(ItemEffectsTest, ActionsFromASaveWithoutTheirUnitsDoNothing) {
  struct Case {
    const char* name;
    int subject, slot, target;
  };
  // Numbers that fit the action's byte fields but match no unit or slot. Each must be refused with
  // a message, leaving the ally at 3 HP and the staff with all its uses.
  const Case cases[] = {
      {"no subject unit", 0x05, 0, kAlly},
      {"slot 8", kUser, 8, kAlly},
      {"slot 200", kUser, 200, kAlly},
      {"a heal without its target", kUser, 0, 0x07},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BuildChapter({"AB"}, {{'A', kUser, 1, 1, {Held(75)}}, {'B', kAlly}});
    UnitBySlot(kAlly)->hp = 3;
    Act(kUser, c.target);
    // Overwrites what Act stored, because Act itself needs a unit that exists.
    gActionData.subject = static_cast<uint8_t>(c.subject);
    gActionData.itemSlot = static_cast<uint8_t>(c.slot);
    StderrCapture log;
    RunToEnd();
    EXPECT_NE(log.Take().find("item effect"), std::string::npos);
    EXPECT_EQ(UnitBySlot(kAlly)->hp, 3);
    EXPECT_EQ(UnitBySlot(kUser)->items[0], Held(75));
  }
}

TEST_F(ItemEffectsTest, TileItemsAimedOutsideTheMapStayWithinTheGrids) {
  for (int index : {84, 86, 88, 105, 122, 123}) {
    SCOPED_TRACE(index);
    BuildChapter({"AB"}, {{'A', kUser, 1, 1, {Held(index)}}, {'B', kAlly}});
    ClearTrapList();
    // Both coordinates fit a byte but lie far outside this map of two tiles. Used as grid indices
    // they would reach past its rows, so the effects must check them before they write terrain,
    // traps or units.
    Act(kUser, kAlly, 200, 230);
    RunToEnd();
    EXPECT_EQ(gBattleMapGrids.TerrainMap[0][0], ascii_terrain::kPlain);
  }
}

TEST_F(ItemEffectsTest, UnlockingAtTheTargetTileClearsThePendingStatus) {
  BuildChapter({"A"}, {{'A', kUser}});
  gBattleTarget.statusInflicted = kStatusSleep;
  // Both fields start with values the call must change, so the checks cannot pass on leftovers.
  gBattleActor.itemTargetSet = 1;
  UnlockAtTargetTile();
  EXPECT_EQ(gBattleTarget.statusInflicted, kNoStatusInflicted);
  EXPECT_EQ(gBattleActor.itemTargetSet, 0);
}

TEST_F(ItemEffectsTest, PromotionDisplaysCompareTheUnitBeforeAndAfter) {
  ClassSheet base = Class(3);
  base.maxHp = 60;
  // Links class 3 to its promotion, class 4, whose sheet carries the gains: 5 HP in position 0 and
  // 2 power in position 1. The raised HP limits leave room for them.
  base.promotion = 4;
  rom_.PutClass(3, base);
  ClassSheet promoted = Class(4);
  promoted.maxHp = 60;
  promoted.promotionGains[0] = 5;
  promoted.promotionGains[1] = 2;
  rom_.PutClass(4, promoted);
  BuildChapter({"A"}, {{'A', kUser, 3, 10, {Held(100, 1)}}});
  MapUnit* unit = UnitBySlot(kUser);
  SetupItemUseBattleUnits(unit, 0, true);
  EXPECT_EQ(UnitClassNumber(unit), 4);
  // The target record holds the unit as it was and the actor record the unit as it is now, so 20
  // and 25 differ by the gain of 5.
  EXPECT_EQ(gBattleTarget.unit.maxHp, 20);
  EXPECT_EQ(gBattleActor.unit.maxHp, 25);
  EXPECT_EQ(gBattleActor.gains[kGainHp], 5);
  EXPECT_EQ(gBattleActor.gains[kGainPower], 2);
  EXPECT_EQ(gBattleActor.weaponBefore, Held(100, 1));
  EXPECT_TRUE(unit->state & 0x40);
  EXPECT_EQ(unit->items[0], 0) << "its one use spent";
  // The list is closed at its first entry: the display runs as a battle without strikes.
  EXPECT_EQ(gStrikeList.entries[0], kStrikeListEnd);
  EXPECT_EQ(gBattleConfig, kBattleOneSided);

  // Here the class is named outright and the unit goes back to class 3. The before record now
  // reads 25 HP, since it is taken from the unit already promoted above.
  SetupItemEffectBattle(unit, 3, -1, false);
  EXPECT_EQ(UnitClassNumber(unit), 3);
  EXPECT_EQ(gBattleTarget.unit.maxHp, 25);
}

}  // namespace
