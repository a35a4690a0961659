// The battle scene's set-up from a computed battle: sides, distance,
// animation lookups, effect indexes, the numbers shown, and whether the
// battle is shown as a scene at all.
#include "battleanim/battle_anim_setup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "battleanim/battle_anim_data.h"
#include "battleanim/battle_scene.h"
#include "battleanim/efx_framework.h"
#include "data/battle_anim_lists.h"
#include "engine/core/play_state.h"
#include "rules/action_data.h"
#include "rules/battle_setup.h"
#include "rules/mapview/map_screen_state.h"
#include "tests/harness/battle/battle_fixture.h"

namespace {

using namespace battle_test;

// Animation ids of the test classes' list: 10 + weapon type, and two items
// of their own.
constexpr int kSetupAnimSword = 10;
constexpr int kSetupAnimLance = 11;
constexpr int kSetupAnimStaff = 14;
constexpr int kSetupAnimTome = 15;
constexpr int kSetupAnimType9 = 19;
constexpr int kSetupAnimSlayer = 30;            // item kSlayer's own entry
// The class list names this id for kOddItem, so the lookup succeeds and the refusal has to come
// from the later check against the catalogue.
constexpr int kSetupAnimNoRow = 250;            // kOddItem: past the catalogue
constexpr int kSetupSpecialItem = 125;          // type 9, animated
constexpr int kSetupFarItem = kNoCounterSword;  // attribute 0x80
constexpr int kSetupOneActorItem = 108;         // weapon map kind 1

// Platform bytes (platform + 1) by terrain, in the default tileset's table.
constexpr int kSetupPlainTerrain = 0;     // platform 2
constexpr int kSetupBareTerrain = 5;      // no platform
// Stored in the platform table as 5, since each byte holds the platform plus one and 0 stands for
// none.
constexpr int kSetupNeutralPlatform = 4;  // terrain 48
// Fixed ROM addresses that the set-up code reads directly. The fixture puts its own bytes there,
// so the expected platforms, backgrounds and quotes depend on nothing but this file.
constexpr uint32_t kSetupPlatformTable = 0x08F08A62;
constexpr uint32_t kSetupBackgroundTable = 0x08F08FB7;
constexpr uint32_t kSetupQuoteTable = 0x090A67D0;

// The catalogue's first row, as the finder knows it.
constexpr uint32_t kSetupFirstRow[5] = {0x08C0B030, 0x08C0AC08, 0x08C0A3A4, 0x08C09B6C, 0x08C09B10};

// SetUp leaves an ordinary battle that would be shown: the fixture's actor_ attacks target_. Tests
// then change the battle records or options and call PrepareBattleAnimData, which fills
// gBattleAnimSetup. In its two-element arrays index 0 is the left side and 1 the right.
class BattleAnimSetupTest : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    // The set-up record is a global that outlives a test, so old values could make a check pass
    // that the code never earned.
    std::memset(&gBattleAnimSetup, 0, sizeof gBattleAnimSetup);
    gBattleAnimLinkMode = 0;
    // The list's address is stored in every class sheet written on the next line, so it has to
    // exist first.
    classList_ = AddClassList();
    for (int klass : {kPlain, 5, 7, 8, 11, 60, 72, 77, 78, 81, 101, 102}) PutAnimatedClass(klass);
    ItemSheet special = Weapon(kSetupSpecialItem, 0, 9);
    rom_.PutItem(kSetupSpecialItem, special);
    // Every terrain starts with the byte 3, which reads back as platform 2. The two exceptions
    // below give terrain 5 no platform and terrain 48 platform 4.
    std::vector<uint8_t> platforms(65, 3), backgrounds(65, 0);
    platforms[kSetupBareTerrain] = 0;
    platforms[48] = kSetupNeutralPlatform + 1;
    // Each terrain gets a background of its own, terrain 7 giving 107. None is 0, so a background
    // of 0 in a test means that the table was not used.
    for (int t = 0; t < 65; ++t) backgrounds[t] = static_cast<uint8_t>(100 + t);
    rom_.PutBytes(kSetupPlatformTable, platforms);
    rom_.PutBytes(kSetupBackgroundTable, backgrounds);
    const uint32_t catalogue = AddCatalogue();
    const uint32_t palettes = AddPaletteSets();
    rom_.Install();
    // The builders read through console addresses, so they can run only once the ROM is installed.
    // The battle comes after that, when the class sheets it refers to are in place.
    BuildBattleAnimEntries(ConsoleAddress<const uint8_t>(catalogue));
    BuildBattleAnimPaletteTable(ConsoleAddress<const uint8_t>(palettes));
    ASSERT_TRUE(AreBattleAnimTablesFound());
    Battle(actor_, target_);
  }

  void TearDown() override {
    // These tables are globals. The character palettes must be dropped here as well, because SetUp
    // does not rebuild them and the next test would inherit the ones a test had filled in. Some
    // tests also call TearDown and SetUp themselves between cases.
    BuildBattleAnimEntries(nullptr);
    BuildBattleAnimPaletteTable(nullptr);
    BuildCharacterPaletteTable(nullptr);
    gBattleAnimLinkMode = 0;
  }

  uint32_t AddClassList() {
    std::vector<uint8_t> bytes;
    // An entry is two 16-bit values, low byte first: the key, which is an item id or 256 plus a
    // weapon type, and the animation id plus one. Type 5 with id 15 becomes 05 01 10 00.
    auto entry = [&](int key, int id) {
      for (int v : {key & 0xFF, key >> 8, (id + 1) & 0xFF, (id + 1) >> 8})
        bytes.push_back(static_cast<uint8_t>(v));
    };
    entry(256 + 0, kSetupAnimSword);
    entry(kSlayer, kSetupAnimSlayer);  // after its type: the item still wins
    entry(256 + 1, kSetupAnimLance);
    entry(256 + 4, kSetupAnimStaff);
    entry(256 + 5, kSetupAnimTome);
    // Left out only for the test of classes without an unarmed figure. The flag is read here, so
    // it has to be set before SetUp runs.
    if (unarmedFigure_) entry(256 + 9, kSetupAnimType9);
    entry(kOddItem, kSetupAnimNoRow);
    // Key 0 closes the list. The id is still written plus one, so the four bytes are 00 00 01 00
    // and the end is recognisable by the key alone.
    entry(0, 0);
    return rom_.Builder().Add(bytes);
  }

  void PutAnimatedClass(int klass) {
    ClassSheet sheet = Class(klass);
    sheet.battleAnims = classList_;
    rom_.PutClass(klass, sheet);
  }

  // Rows that satisfy the catalogue's and the palette sets' finders; their
  // data are headers only, which the set-up never unpacks.
  uint32_t AddCatalogue() {
    const uint32_t header = rom_.Builder().Add(std::vector<uint8_t>{0x10, 0x20, 0x00, 0x00});  // 32 bytes
    // Stored low byte first, 0x2010 gives the bytes 10 20 00 00, the same 32-byte LZ77 header as
    // above. Row 0 needs headers at its own fixed addresses; column 0 is skipped because it points
    // to the section table.
    for (int n = 1; n < 5; ++n) rom_.Builder().Put32(kSetupFirstRow[n], 0x2010);
    rom_.Builder().PutBytes(kSetupFirstRow[0], std::vector<uint8_t>(48, 0));
    const uint32_t sections = rom_.Builder().Add(std::vector<uint8_t>(48, 0));
    std::vector<uint8_t> rows;
    for (int id = 0; id < kBattleAnimEntryCount; ++id) {
      // Row 0 needs its exact label, and the others need an underscore and a digit at the end, as
      // in unit_ax7 for row 7 and again for row 17. Labels may therefore repeat.
      std::string label = id == 0 ? "lorm_sp1" : "unit_ax" + std::to_string(id % 10);
      // Pads with nulls to the full field, so each row comes to 12 + 5 * 4 = 32 bytes.
      label.resize(12, '\0');
      rows.insert(rows.end(), label.begin(), label.end());
      for (int n = 0; n < 5; ++n) {
        // Row 0 takes the five known addresses. In the other rows the first column points to the
        // shared section table and the remaining four to the shared header.
        const uint32_t address = id == 0 ? kSetupFirstRow[n] : n == 0 ? sections : header;
        // Multiplication binds tighter than the shift, so this takes bits 0, 8, 16 and 24 in turn:
        // 0x08C0B030 is written as 30 B0 C0 08.
        for (int b = 0; b < 4; ++b) rows.push_back(static_cast<uint8_t>(address >> 8 * b));
      }
    }
    return rom_.Builder().Add(rows);
  }

  // Every row points to the same 160-byte header; only the labels differ, and each must be
  // non-empty. With a 12-byte label and one address a row is 16 bytes long.
  uint32_t AddPaletteSets() {
    const uint32_t header = rom_.Builder().Add(std::vector<uint8_t>{0x10, 160, 0x00, 0x00});
    std::vector<uint8_t> rows;
    for (int row = 0; row < kBattleAnimPaletteCount; ++row) {
      std::string label = "pal" + std::to_string(row);
      label.resize(12, '\0');
      rows.insert(rows.end(), label.begin(), label.end());
      for (int b = 0; b < 4; ++b) rows.push_back(static_cast<uint8_t>(header >> 8 * b));
    }
    return rom_.Builder().Add(rows);
  }

  // Both battle records as the forecast leaves them, for a real battle.
  void Battle(MapUnit* actor, MapUnit* target) {
    SetupBattleForecast(actor, target, -1, -1, 0);
    // Set after the forecast, so the records count as a real battle whatever the forecast left
    // here. Tests that want another configuration or weapon have to set it after calling Battle,
    // or it would be overwritten.
    gBattleConfig = kBattleReal;
    gActionData.actionId = 2;
  }

  MapUnit* Unit(int id, int character, int x, int y, int klass = kPlain) {
    MapUnit* unit = Fighter(id, character, x, y);
    unit->unitClass = ClassSheetOf(klass);
    return unit;
  }

  static void SetAnimationOption(int value) {
    // The option occupies bits 17 and 18, and both are cleared before the new value goes in.
    // `value` must be 0 to 3, as anything larger would spill into the neighbouring option; 3
    // becomes 0x60000.
    GameOptions() = (GameOptions() & ~(3u << 17)) | static_cast<uint32_t>(value) << 17;
  }

  uint32_t classList_ = 0;
  bool unarmedFigure_ = true;  // the class list's entry for weapon type 9
};

// The baseline for the other tests. The target is an enemy and stands left, so index 0 describes
// gBattleTarget and index 1 gBattleActor throughout.
TEST_F(BattleAnimSetupTest, AnOrdinaryBattleIsShownWithBothSidesFilledIn) {
  EXPECT_TRUE(PrepareBattleAnimData());
  const BattleAnimSetup& setup = gBattleAnimSetup;
  EXPECT_EQ(setup.actorSide, 1) << "a player attacking an enemy stands right";
  EXPECT_EQ(setup.leftUnit, &gBattleTarget);
  EXPECT_EQ(setup.rightUnit, &gBattleActor);
  EXPECT_EQ(setup.sideAnimated[0], 1);
  EXPECT_EQ(setup.sideAnimated[1], 1);
  EXPECT_EQ(setup.state.distanceMode, kDistanceNear);
  // With the camera at the origin the screen tiles equal the map tiles: the target at x 3, the
  // actor at x 2.
  EXPECT_EQ(setup.state.tile[0].x, 3);
  EXPECT_EQ(setup.state.tile[1].x, 2);
  EXPECT_EQ(setup.animId[0], kSetupAnimSword);
  EXPECT_EQ(setup.animId[1], kSetupAnimSword);
  EXPECT_EQ(setup.state.platform[0], 2);
  EXPECT_EQ(setup.state.platform[1], 2);
  EXPECT_EQ(setup.state.effectIndex[0], 0) << "a sword has no effect of its own";
  EXPECT_EQ(setup.factionPalette[0], kFactionPaletteEnemy);
  EXPECT_EQ(setup.factionPalette[1], kFactionPalettePlayer);
  EXPECT_EQ(setup.characterId[0], kFoe);
  EXPECT_EQ(setup.characterId[1], kHero);
  EXPECT_EQ(setup.characterPalette[0], kNoCharacterPalette);
  EXPECT_EQ(setup.gauge.currentHp[1], 30);
  EXPECT_EQ(setup.gauge.maxHp[1], 30);
  EXPECT_EQ(setup.gauge.classSize[1], 5);
  EXPECT_EQ(setup.gauge.hitChance[1], gBattleActor.battleHit);
  EXPECT_EQ(setup.gauge.damageValue[1], gBattleActor.attack - gBattleTarget.defense);
  EXPECT_EQ(setup.gauge.expBefore[0], -1) << "an enemy gains none";
  EXPECT_EQ(setup.gauge.expBefore[1], 0);
  EXPECT_EQ(setup.roundHp[0], 30);
  EXPECT_EQ(setup.initiatingSide, 1);
  // The terrain table would give at least 100, so 0 shows that the default animation option leaves
  // the background out.
  EXPECT_EQ(setup.backgroundId, 0);
}

struct SetupSidesCase {
  const char* name;
  int actorId, targetId;
  bool link;
  int actorSide;
};

// The unit id carries the side: 1 is a player, 65 another army, 129 and 130 are enemies and 193
// belongs to the fourth side. An enemy takes the left place only against a non-enemy, while in the
// link arena the actor is left whoever it is.
TEST_F(BattleAnimSetupTest, EnemiesStandLeftAgainstOthersAndTheLinkArenaPutsTheActorLeft) {
  const SetupSidesCase cases[] = {
      {"player attacks enemy", 1, 129, false, 1},       {"enemy attacks player", 129, 1, false, 0},
      {"enemy attacks enemy", 129, 130, false, 1},      {"other army attacks enemy", 65, 129, false, 1},
      {"fourth side attacks player", 193, 1, false, 0}, {"link arena", 1, 129, true, 0},
  };
  for (const SetupSidesCase& c : cases) {
    SCOPED_TRACE(c.name);
    MapUnit* actor = Unit(c.actorId, kHero, 2, 2);
    MapUnit* target = Unit(c.targetId, kFoe, 3, 2);
    Battle(actor, target);
    // Set after Battle and before the set-up, which reads the flag and passes it on to
    // gBattleAnimLinkMode. Assigning 0 in the other cases removes what an earlier case left.
    gMapScreenState.flags = c.link ? kMapFlagLinkArena : 0;
    PrepareBattleAnimData();
    EXPECT_EQ(gBattleAnimSetup.actorSide, c.actorSide);
    EXPECT_EQ(gBattleAnimLinkMode, c.link ? 1 : 0);
    EXPECT_EQ(c.actorSide ? gBattleAnimSetup.rightUnit : gBattleAnimSetup.leftUnit, &gBattleActor);
    // The next case may use other ids on the same two tiles, so both records are emptied first.
    WipeUnitRecord(actor);
    WipeUnitRecord(target);
  }
}

// The actor stands at (2, 2) and the distance is the sum of both axes: (4, 3) is 2 + 1 = 3 tiles
// and gives the middle mode, (2, 6) is 4 and gives the far one. The last three cases are all
// adjacent, so there the weapon or the configuration decides.
TEST_F(BattleAnimSetupTest, DistanceFollowsTheTilesBetweenTheUnitsAndTheWeapon) {
  struct {
    int targetX, targetY;
    int weapon;
    uint16_t config;
    int distance;
  } const cases[] = {
      {3, 2, kSword, kBattleReal, kDistanceNear},
      {4, 3, kSword, kBattleReal, kDistanceMiddle},  // 3 tiles
      {2, 6, kSword, kBattleReal, kDistanceFar},
      {3, 2, kSetupFarItem, kBattleReal, kDistanceFar},
      {3, 2, kSword, kBattleReal | kBattleOneSided, kDistanceOneSided},
      {3, 2, kSetupOneActorItem, kBattleReal, kDistanceOneAnimated},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.targetX << "," << c.targetY << " item " << c.weapon);
    Move(target_, c.targetX, c.targetY);
    Battle(actor_, target_);
    // Both fields are written because the set-up does not read the same one in every scene: the
    // one-sided scene goes by `weapon`, an ordinary one by `weaponBefore`.
    gBattleActor.weapon = gBattleActor.weaponBefore = static_cast<uint16_t>(ItemWithFullUses(c.weapon));
    gBattleConfig = c.config;
    PrepareBattleAnimData();
    EXPECT_EQ(gBattleAnimSetup.state.distanceMode, c.distance);
  }
  // These two checks look at what the last case of the table left behind, so the one-actor item
  // has to stay last.
  EXPECT_EQ(gBattleAnimSetup.sideAnimated[0], 0) << "the target of a one-actor item stands still";
  EXPECT_EQ(gBattleAnimSetup.sideAnimated[1], 1);
}

// The camera is in pixels and a tile is 16 wide: the actor at (2, 2) lands on 2 - 32 / 16 = 0 and
// 2 - 48 / 16 = -1. Negative tiles are kept, not raised to 0.
TEST_F(BattleAnimSetupTest, ScreenTilesCountFromTheCamera) {
  gMapScreenState.cameraX = 32;
  gMapScreenState.cameraY = 48;
  PrepareBattleAnimData();
  EXPECT_EQ(gBattleAnimSetup.state.tile[1].x, 0);
  EXPECT_EQ(gBattleAnimSetup.state.tile[1].y, -1);
  EXPECT_EQ(gBattleAnimSetup.state.tile[0].x, 1);
}

TEST_F(BattleAnimSetupTest, ListsFindTheItemBeforeItsTypeAndRefuseType9) {
  const uint8_t* list = ConsoleAddress<const uint8_t>(classList_);
  int position = -1;
  // The sword type entry stands first in the list, yet the item's own entry at position 1 is
  // returned. Positions count entries from 0, not bytes.
  EXPECT_EQ(FindBattleAnimIdForItem(actor_, list, ItemWithFullUses(kSlayer), &position), kSetupAnimSlayer);
  EXPECT_EQ(position, 1);
  EXPECT_EQ(FindBattleAnimIdForItem(actor_, list, kSword, &position), kSetupAnimSword);
  EXPECT_EQ(position, 0);
  EXPECT_EQ(FindBattleAnimIdForItem(actor_, list, kLance, nullptr), kSetupAnimLance);
  EXPECT_EQ(FindBattleAnimIdForItem(actor_, list, kAxe, nullptr), kNoBattleAnim) << "no entry";
  // The list does hold an entry for type 9, so this result is a refusal and not a failed search.
  // The special item two lines down has the same type and is let through to that entry.
  EXPECT_EQ(FindBattleAnimIdForItem(actor_, list, kCritShield, nullptr), kNoBattleAnim) << "type 9";
  EXPECT_EQ(FindBattleAnimIdForItem(actor_, list, 0, nullptr), kNoBattleAnim) << "no item";
  EXPECT_EQ(FindBattleAnimIdForItem(actor_, list, kSetupSpecialItem, nullptr), kSetupAnimType9);
  EXPECT_EQ(FindBattleAnimIdForItem(actor_, nullptr, kSword, nullptr), kNoBattleAnim);
}

TEST_F(BattleAnimSetupTest, ACharacterMayChooseItsOwnListAndAnotherOncePromoted) {
  const uint8_t* list = ConsoleAddress<const uint8_t>(classList_);
  CharacterSheet hero = Character(kHero, kPlain);
  // Character lists are numbered from 1, 0 meaning none, and store ids plus one like the class
  // lists: the 55 for type 0 is returned as 54, and the 27 of the promoted list as 26.
  hero.battleAnimList = 6;           // (type 0, 55), (type 9, 56)
  hero.promotedBattleAnimList = 16;  // (type 2, 27), ...
  rom_.PutCharacter(kHero, hero);
  rom_.Install();
  int position = -1;
  EXPECT_EQ(FindBattleAnimIdForUnit(actor_, list, kSword, &position), 54);
  EXPECT_EQ(FindBattleAnimIdForUnit(actor_, list, kLance, nullptr), kNoBattleAnim)
      << "the class list is not read";
  ClassSheet promoted = Class(11);
  promoted.abilities = kAbilityPromoted;
  rom_.PutClass(11, promoted);
  rom_.Install();
  // Promotion is recognised by the class's ability flag. The sheet was rewritten and the ROM
  // installed again, so the unit is now pointed at the promoted class.
  actor_->unitClass = ClassSheetOf(11);
  EXPECT_EQ(FindBattleAnimIdForUnit(actor_, list, kAxe, &position), 26);
  EXPECT_EQ(position, 0);
  hero.promotedBattleAnimList = 19;  // no such list
  rom_.PutCharacter(kHero, hero);
  rom_.Install();
  EXPECT_EQ(FindBattleAnimIdForUnit(actor_, list, kAxe, nullptr), kNoBattleAnim);
  EXPECT_EQ(CharacterAnimList(0), nullptr);
  EXPECT_NE(CharacterAnimList(18), nullptr);
}

// A list in console memory without its end stops at its region's end.
TEST_F(BattleAnimSetupTest, AListWithoutItsEndStopsAtItsRegionEnd) {
  // The entry takes the last four bytes of the work RAM, with no closing key behind it. Searching
  // for a sword passes over it and must stop there; a tome still matches, which shows that the
  // last entry itself is read.
  uint8_t* last = ConsoleAddress<uint8_t>(kEwramBase + kEwramSize - 4);
  const uint8_t entry[4] = {0x05, 0x01, 0x07, 0x00};  // type 5, id 6
  std::memcpy(last, entry, sizeof entry);
  EXPECT_EQ(FindBattleAnimIdForItem(actor_, last, kSword, nullptr), kNoBattleAnim);
  EXPECT_EQ(FindBattleAnimIdForItem(actor_, last, kTome, nullptr), 6);
}

// Only item index 3 is replaced by class. Class 78 turns item 28 into 5 but leaves item 16 at 31,
// and class 79, next to it, keeps the plain 3. 0xFFFF means no effect, both for a weapon without
// one and for an item that is not in the table.
TEST_F(BattleAnimSetupTest, EffectIndexesComeFromTheItemTableWithClassesForIndex3) {
  struct {
    int klass;
    int weapon;
    int index;
  } const cases[] = {
      {kPlain, kSword, 0xFFFF},
      {kPlain, 99, 0xFFFF},
      {kPlain, 28, 3},
      {5, 28, 4},
      {6, 28, 4},
      {7, 28, 6},
      {8, 28, 13},
      {12, 28, 11},
      {31, 28, 9},
      {34, 28, 10},
      {72, 28, 7},
      {73, 28, 8},
      {78, 28, 5},
      {79, 28, 3},
      {78, 16, 31},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LookUpItemEffectIndex(c.klass, c.weapon), c.index) << c.klass << " " << c.weapon;
  }
}

// Both forms of "no effect", -1 and 0xFFFF, come out as 0. With the right side striking first,
// items 84, 85, 86 and 88 lose their index on the left only; item 87 sits between them and keeps
// its own.
TEST_F(BattleAnimSetupTest, TheSideThatDoesNotStrikeFirstDropsFourItemsEffects) {
  gBattleAnimSetup.initiatingSide = 1;
  EXPECT_EQ(AdjustEffectIndexForSide(-1, 1, kSword), 0);
  EXPECT_EQ(AdjustEffectIndexForSide(0xFFFF, 1, kSword), 0);
  for (int item : {84, 85, 86, 88}) {
    EXPECT_EQ(AdjustEffectIndexForSide(20, 0, item), 0) << item;
    EXPECT_EQ(AdjustEffectIndexForSide(20, 1, item), 20) << item;
  }
  EXPECT_EQ(AdjustEffectIndexForSide(20, 0, 87), 20);
}

TEST_F(BattleAnimSetupTest, AMissingItemEndsWithEffect0AndTheRefreshSingerWith15) {
  // A reference to the global record, so it shows the new values after each call. The steps build
  // on one another: every block changes only what differs from the one before.
  const BattleAnimState& state = gBattleAnimSetup.state;
  gBattleActor.weaponBefore = 99;  // not in the item table
  PrepareBattleAnimData();
  EXPECT_EQ(state.effectIndex[1], 0);

  gBattleActor.weaponBefore = kSword;
  // Effect 15 needs class 77, the item-effect flag and the right side together. The following
  // checks take away the flag and then swap in an item with an effect of its own, which wins.
  gBattleActor.unit.unitClass = ClassSheetOf(77);
  gBattleConfig = kBattleReal | kBattleItemEffect;
  PrepareBattleAnimData();
  EXPECT_EQ(state.effectIndex[1], 15);
  EXPECT_EQ(state.effectIndex[0], 0) << "only on the right";
  gBattleConfig = kBattleReal;
  PrepareBattleAnimData();
  EXPECT_EQ(state.effectIndex[1], 0) << "only for the refresh";
  gBattleConfig = kBattleReal | kBattleItemEffect;
  gBattleActor.weaponBefore = kSetupSpecialItem;
  PrepareBattleAnimData();
  EXPECT_EQ(state.effectIndex[1], 58) << "the special items keep their own";
}

TEST_F(BattleAnimSetupTest, TheOneSidedSceneUsesTheCurrentWeaponAndEffect1) {
  gBattleConfig = kBattleReal | kBattleOneSided;
  // The two weapons differ on purpose: the tome's animation id below can only have come from
  // `weapon`, while an ordinary battle would have given the sword's.
  gBattleActor.weapon = kTome;
  gBattleActor.weaponBefore = kSword;
  EXPECT_TRUE(PrepareBattleAnimData());
  const BattleAnimSetup& setup = gBattleAnimSetup;
  // The same player attacker stands right in an ordinary battle, so the one-sided scene overrides
  // the rule of sides.
  EXPECT_EQ(setup.leftUnit, &gBattleActor);
  EXPECT_EQ(setup.actorSide, 0);
  EXPECT_EQ(setup.animId[0], kSetupAnimTome);
  EXPECT_EQ(setup.state.effectIndex[0], 1);
  EXPECT_EQ(setup.state.effectIndex[1], 1);
  EXPECT_EQ(setup.gauge.hitChance[1], kNoShownNumber);
  EXPECT_EQ(setup.gauge.damageValue[1], kNoShownNumber);
  EXPECT_EQ(setup.gauge.critChance[1], kNoShownNumber);
  EXPECT_EQ(setup.gauge.triangleValue[0], 0);
  EXPECT_EQ(setup.rounds[0], 4);
  EXPECT_EQ(setup.state.platform[0], setup.state.platform[1]);
}

TEST_F(BattleAnimSetupTest, ShownNumbersHideWhatTheBattleCannotTell) {
  gBattleActor.battleHit = kBattleNoValue;
  // The low attack of the target is never seen, since its weapon hides the number altogether. Its
  // defence of 50 is what drives the actor's damage below zero, where it is held at 0.
  gBattleTarget.attack = 1;
  gBattleTarget.defense = 50;
  gBattleTarget.weapon = kNoDamage;
  PrepareBattleAnimData();
  const GaugeNumbers& gauge = gBattleAnimSetup.gauge;
  EXPECT_EQ(gauge.hitChance[1], kNoShownNumber);
  EXPECT_EQ(gauge.damageValue[1], 0) << "never below 0";
  EXPECT_EQ(gauge.damageValue[0], kNoShownNumber) << "item 181";
  EXPECT_EQ(gauge.critChance[0], kNoShownNumber);
  // A missing attack value has to be caught before the subtraction; otherwise the marker minus the
  // defence would be shown as an ordinary number.
  gBattleActor.attack = kBattleNoValue;
  gBattleActor.weapon = ItemWithFullUses(kSlayer);
  gBattleTarget.unit.unitClass = ClassSheetOf(kTarget);
  PrepareBattleAnimData();
  EXPECT_EQ(gauge.damageValue[1], kNoShownNumber);
  EXPECT_EQ(gauge.weaponIconValue[1], 1);
  EXPECT_EQ(gauge.weaponIconValue[0], 0);
}

TEST_F(BattleAnimSetupTest, PalettesFollowCharacterClassWeaponAndOptions) {
  std::vector<uint8_t> table(kCharacterPaletteRomBytes, 0);
  // The table has seven class slots per character, then the palettes in the same layout from
  // kCharacterPaletteIndexesOffset on. Row kHero - 1 and slot 2 must match in both halves; the
  // stored 42 is returned as 41.
  table[(kHero - 1) * 7 + 2] = kPlain;
  table[kCharacterPaletteIndexesOffset + (kHero - 1) * 7 + 2] = 42;
  BuildCharacterPaletteTable(table.data());
  gBattleActor.weapon = gBattleActor.weaponBefore = 53;
  PrepareBattleAnimData();
  EXPECT_EQ(gBattleAnimSetup.characterPalette[1], 41);
  EXPECT_EQ(gBattleAnimSetup.characterPalette[0], kNoCharacterPalette);
  EXPECT_EQ(gBattleAnimSetup.paletteSwap[0], 0);
  // The second palette depends on the animation id and the item together: 158 works with item 53,
  // 157 does not. In 0x1200 | 54 the upper byte holds the uses and is ignored.
  EXPECT_EQ(GetWeaponSecondPalette(158, 53), kSecondPaletteItem53);
  EXPECT_EQ(GetWeaponSecondPalette(158, 0x1200 | 54), kSecondPaletteItem54);
  EXPECT_EQ(GetWeaponSecondPalette(202, 55), kSecondPaletteItem55);
  EXPECT_EQ(GetWeaponSecondPalette(157, 53), 0u);
  EXPECT_EQ(GetWeaponSecondPalette(158, 56), 0u);
  GameOptions() |= 1;
  PrepareBattleAnimData();
  EXPECT_EQ(gBattleAnimSetup.paletteSwap[1], 1);
  // The top two bits of the unit id choose the palette, so 0x41 and 0xC1 differ only in their side
  // and not in the unit number.
  EXPECT_EQ(FactionPaletteOf(0x41), kFactionPaletteOther);
  EXPECT_EQ(FactionPaletteOf(0xC1), kFactionPaletteFourth);
}

// A unit that holds no weapon is promoted all the same: the one-sided scene
// shows each side in its class's figure holding nothing (the list's entry
// for weapon type 9), which the item search gives none for. A list without
// such a figure still refuses the scene, and an ordinary battle is not
// changed.
TEST_F(BattleAnimSetupTest, APromotionWithoutAWeaponShowsTheClassesUnarmedFigures) {
  struct Case {
    const char* name;
    uint32_t config;
    bool unarmedFigure;  // the class list holds one
    bool shown;
    uint16_t animId;
  };
  const Case cases[] = {
      {"promotion", kBattleReal | kBattleOneSided | kBattleClassChange, true, true, kSetupAnimType9},
      {"promotion, no unarmed figure", kBattleReal | kBattleOneSided | kBattleClassChange, false, false,
       kNoBattleAnim},
      {"ordinary battle", kBattleReal, true, false, kNoBattleAnim},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The class list is written into the ROM during SetUp, so changing the flag alone would do
    // nothing. The whole fixture is taken down and built again for each case.
    TearDown();
    unarmedFigure_ = c.unarmedFigure;
    SetUp();
    gBattleConfig = c.config;
    for (BattleUnit* unit : {&gBattleActor, &gBattleTarget}) unit->weapon = unit->weaponBefore = 0;
    EXPECT_EQ(PrepareBattleAnimData(), c.shown);
    for (int side = 0; side < 2; ++side) {
      // An animation id means something only for a side that is animated, so the other side's
      // value is not checked.
      if (gBattleAnimSetup.sideAnimated[side]) {
        EXPECT_EQ(gBattleAnimSetup.animId[side], c.animId) << side;
      }
    }
  }
}

TEST_F(BattleAnimSetupTest, TerrainsGivePlatformsAndBackgroundsWithLinkAndPromotionOverrides) {
  // Option 3 shows the terrain's background. Only the left unit's terrain is set to 7, so the 107
  // below also shows which side chooses it.
  gPlayState.weather = 2;
  SetAnimationOption(3);
  gBattleTarget.terrain = 7;
  PrepareBattleAnimData();
  EXPECT_EQ(gBattleAnimSetup.weatherTint, 1);
  EXPECT_EQ(gBattleAnimSetup.gauge.terrainId[0], 7);
  EXPECT_EQ(gBattleAnimSetup.backgroundId, 107) << "the left side's terrain";

  // The link arena replaces both terrains with 48, whose byte 5 gives platform 4. The 7 set above
  // must not show through.
  gMapScreenState.flags = kMapFlagLinkArena;
  PrepareBattleAnimData();
  EXPECT_EQ(gBattleAnimSetup.gauge.terrainId[0], 48);
  EXPECT_EQ(gBattleAnimSetup.state.platform[1], kSetupNeutralPlatform);
  EXPECT_EQ(gBattleAnimSetup.paletteSwap[0], 1);
  // Cleared before the promotion check, which also reports terrain 48 and could otherwise owe it
  // to the arena flag.
  gMapScreenState.flags = 0;

  gBattleConfig = kBattleReal | kBattleClassChange;
  PrepareBattleAnimData();
  EXPECT_EQ(gBattleAnimSetup.state.platform[0], 20);
  EXPECT_EQ(gBattleAnimSetup.gauge.terrainId[1], 48);
  EXPECT_EQ(gBattleAnimSetup.backgroundId, 60);

  // A byte of 0 less one gives -1, the value for no platform. An empty table of another tileset
  // gives the same result.
  EXPECT_EQ(GetTerrainPlatform(kSetupBareTerrain, 0), -1);
  EXPECT_EQ(GetTerrainPlatform(kSetupPlainTerrain, 21), 2) << "tilesets past 20 use the default table";
  EXPECT_EQ(GetTerrainPlatform(0, 1), -1) << "tileset 1's table is empty here";
}

// Each case changes one thing of an ordinary battle that would be shown.
struct SetupRefusalCase {
  const char* name;
  // A plain function pointer, so the case lambdas can capture nothing and must work on the globals
  // or on static members of the fixture.
  void (*change)(BattleAnimSetupTest* test);
  bool shown;
};

TEST_F(BattleAnimSetupTest, EachRefusalHasItsCause) {
  // Cases come in pairs where a rule has an exception: option 1 alone refuses, but an event, arena
  // or one-sided battle is still shown. The status is held in the low four bits, so 0x34 is status
  // 4 and refuses, while 0x33 is status 3 and does not.
  static const SetupRefusalCase cases[] = {
      {"ordinary", [](BattleAnimSetupTest*) {}, true},
      {"actor on a ballista", [](BattleAnimSetupTest*) { gBattleActor.unit.state |= kUnitOnBallista; },
       false},
      {"target on a ballista", [](BattleAnimSetupTest*) { gBattleTarget.unit.state |= kUnitOnBallista; },
       false},
      {"ballista in the one-sided scene",
       [](BattleAnimSetupTest*) {
         // The same flag refuses an ordinary battle above; here the one-sided configuration must
         // lift that check.
         gBattleActor.unit.state |= kUnitOnBallista;
         gBattleConfig |= kBattleOneSided;
       },
       true},
      {"status 4", [](BattleAnimSetupTest*) { gBattleTarget.unit.status = 0x34; }, false},
      {"status 3", [](BattleAnimSetupTest*) { gBattleTarget.unit.status = 0x33; }, true},
      {"terrain 27", [](BattleAnimSetupTest*) { gBattleActor.terrain = 27; }, false},
      {"terrain 51", [](BattleAnimSetupTest*) { gBattleTarget.terrain = 51; }, false},
      {"no platform", [](BattleAnimSetupTest*) { gBattleTarget.terrain = kSetupBareTerrain; }, false},
      {"no animation", [](BattleAnimSetupTest*) { gBattleActor.weaponBefore = kAxe; }, false},
      {"no catalogue row", [](BattleAnimSetupTest*) { gBattleActor.weaponBefore = kOddItem; }, false},
      {"own-path item effect -2", [](BattleAnimSetupTest*) { gBattleActor.weaponBefore = 108; }, false},
      {"option off", [](BattleAnimSetupTest*) { SetAnimationOption(1); }, false},
      {"option off, event battle",
       [](BattleAnimSetupTest*) {
         SetAnimationOption(1);
         SetEventBattleAnimFlag();
       },
       true},
      {"option off, arena",
       [](BattleAnimSetupTest*) {
         SetAnimationOption(1);
         gBattleConfig |= kBattleArena;
       },
       true},
      {"option off, promotion scene",
       [](BattleAnimSetupTest*) {
         SetAnimationOption(1);
         gBattleConfig |= kBattleOneSided;
       },
       true},
      {"option with terrain", [](BattleAnimSetupTest*) { SetAnimationOption(3); }, true},
      {"catalogue missing", [](BattleAnimSetupTest*) { BuildBattleAnimEntries(nullptr); }, false},
      {"palette sets missing", [](BattleAnimSetupTest*) { BuildBattleAnimPaletteTable(nullptr); }, false},
  };
  // Read once before any case runs and put back for each, because several cases switch the
  // animation option and SetUp does not set it.
  const uint32_t options = GameOptions();
  for (const SetupRefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    GameOptions() = options;
    c.change(this);
    EXPECT_EQ(PrepareBattleAnimData(), c.shown);
    // Checked after every case, including those that refuse the scene, so the mark of one event
    // battle cannot carry over to the next battle.
    EXPECT_FALSE(IsEventBattleAnim()) << "the set-up clears the mark";
  }
}

TEST_F(BattleAnimSetupTest, ATransformingClassRefusesFourWeaponsOfItsOpponent) {
  for (bool transformerLeft : {true, false}) {
    for (int item : {81, 82, 83, kNoDamage}) {
      SCOPED_TRACE(testing::Message() << item << (transformerLeft ? " left" : " right"));
      Battle(actor_, target_);
      BattleUnit* transformer = transformerLeft ? &gBattleTarget : &gBattleActor;
      BattleUnit* opponent = transformerLeft ? &gBattleActor : &gBattleTarget;
      // Only the copy inside the battle record changes class, not the map unit, so the next call
      // to Battle starts again from the plain class.
      transformer->unit.unitClass = ClassSheetOf(60);
      opponent->weaponBefore = static_cast<uint16_t>(item);
      EXPECT_FALSE(PrepareBattleAnimData());
      // The same pair of units with a sword is shown, which ties the refusal to the item and not
      // to class 60 itself.
      opponent->weaponBefore = kSword;
      EXPECT_TRUE(PrepareBattleAnimData());
    }
  }
}

// The dragon's own picture stands in for its side: a left class-102 unit is
// shown whatever else would refuse, unless its opponent is one of two
// classes or it holds item 166; either side must still have a real row.
TEST_F(BattleAnimSetupTest, ADragonOnTheLeftIsShownEarly) {
  Battle(actor_, target_);
  gBattleTarget.unit.unitClass = ClassSheetOf(102);
  // The option and the bare terrain would each refuse an ordinary battle, so the scene can be
  // shown only if the dragon is recognised before those checks.
  SetAnimationOption(1);
  gBattleTarget.terrain = kSetupBareTerrain;
  EXPECT_TRUE(PrepareBattleAnimData());
  // Item kOddItem leads to id 250, which has no catalogue row. Even the early path has to reject
  // that, since the actor's side still needs real animation data.
  gBattleActor.weaponBefore = kOddItem;
  EXPECT_FALSE(PrepareBattleAnimData()) << "a side whose animation is no row";
  gBattleActor.weaponBefore = kSword;
  gBattleTarget.weaponBefore = 166;
  EXPECT_FALSE(PrepareBattleAnimData());
  gBattleTarget.weaponBefore = kSword;
  for (int klass : {101, 81}) {
    gBattleActor.unit.unitClass = ClassSheetOf(klass);
    EXPECT_FALSE(PrepareBattleAnimData()) << klass;
  }
  gBattleActor.unit.unitClass = ClassSheetOf(kPlain);
  // Nothing has been prepared since the refused call with class 81, so the left side gets its
  // dragon kind even when the scene is turned down.
  EXPECT_EQ(gSideEfxStates[0].kind, kSideEfxDragon);
  EXPECT_EQ(gSideEfxStates[1].kind, 0);
  gBattleActor.unit.state |= kUnitOnBallista;
  EXPECT_FALSE(PrepareBattleAnimData()) << "the ballista comes first";
}

TEST_F(BattleAnimSetupTest, SideSequencesAreClearedAndGivenToTwoLeftClassesNearby) {
  // A leftover flag on the side that gets no sequence, to show that both states are cleared before
  // one is given out.
  gSideEfxStates[1].flags = 0x1000;
  gBattleTarget.unit.unitClass = ClassSheetOf(101);
  PrepareBattleAnimData();
  EXPECT_EQ(gSideEfxStates[0].kind, kSideEfxSpecial);
  EXPECT_EQ(gSideEfxStates[1].flags, 0);
  gBattleAnimSetup.state.distanceMode = kDistanceOneAnimated;
  // The mode set by hand above is computed again by the call. Item 108 makes the left side stand
  // still, and class 101 then gets no sequence although it is still on the left.
  gBattleActor.weapon = gBattleActor.weaponBefore = 108;  // its target stands still
  PrepareBattleAnimData();
  EXPECT_EQ(gBattleAnimSetup.state.distanceMode, kDistanceOneAnimated);
  EXPECT_EQ(gSideEfxStates[0].kind, 0);
  // With the roles swapped the enemy attacks and stands left, which puts the player's unit, now
  // gBattleTarget, on the right. Its class 102 must have no effect there.
  Battle(target_, actor_);
  gBattleTarget.unit.unitClass = ClassSheetOf(102);
  PrepareBattleAnimData();
  EXPECT_EQ(gBattleAnimSetup.rightUnit, &gBattleTarget);
  EXPECT_EQ(gSideEfxStates[1].kind, 0) << "never on the right";
}

TEST_F(BattleAnimSetupTest, TheCameraStartsOnTheRightUnlessDistanceOrAQuoteSaysOtherwise) {
  BattleAnimSetup& setup = gBattleAnimSetup;
  // The camera function reads the set-up record as it stands, so the fields are filled by hand
  // without preparing a battle. The left side starts the fight, so the answer 1 in the loop cannot
  // come from the initiating side.
  setup.initiatingSide = 0;
  setup.characterId[0] = kFoe;
  setup.characterId[1] = kHero;
  for (int mode : {kDistanceNear, kDistanceOneAnimated, kDistanceOneSided}) {
    setup.state.distanceMode = static_cast<int16_t>(mode);
    EXPECT_EQ(GetInitialCameraSide(), 1) << mode;
  }
  setup.state.distanceMode = kDistanceMiddle;
  EXPECT_EQ(GetInitialCameraSide(), 0);
  setup.state.distanceMode = kDistanceFar;
  EXPECT_EQ(GetInitialCameraSide(), 0) << "no quote: the initiating side";
  setup.initiatingSide = 1;
  EXPECT_EQ(GetInitialCameraSide(), 1);

  // Writes one 16-byte row with the two characters in bytes 0 and 2, followed by a row starting
  // with 0xFFFF that ends the table. The ROM is installed again each time, as the bytes reach
  // console memory only then.
  auto quotes = [&](int first, int second) {
    std::vector<uint8_t> bytes(32, 0);
    bytes[0] = static_cast<uint8_t>(first);
    bytes[2] = static_cast<uint8_t>(second);
    bytes[4] = 255;  // any chapter
    bytes[16] = bytes[17] = 0xFF;
    rom_.PutBytes(kSetupQuoteTable, bytes);
    rom_.Install();
  };
  // The initiating side is still 1 here, so the answer 0 must come from the quote. The second
  // check sets it to 0 and expects 1 for the same reason.
  quotes(kFoe, kHero);
  EXPECT_EQ(GetInitialCameraSide(), 0) << "the left character's quote";
  quotes(kHero, 0);
  setup.initiatingSide = 0;
  EXPECT_EQ(GetInitialCameraSide(), 1) << "the right character's quote";
}

}  // namespace
