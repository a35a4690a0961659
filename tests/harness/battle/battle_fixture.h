// Shared set-up of the battle tests: a small chapter map whose terrain and
// unit grids the tests write directly, classes, characters and items with round
// numbers, and two fighters standing side by side.
#pragma once

#include <array>
#include <cstring>
#include <vector>

#include "engine/core/play_state.h"
#include "engine/core/random.h"
#include "rules/action_data.h"
#include "rules/battle_setup.h"
#include "rules/battle_strikes.h"
#include "rules/battle_unit.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/traps.h"
#include "tests/harness/map/map_fixture.h"

namespace battle_test {

// Gives each battle test the same small world: a ROM with a 16 by 16 map, sheets of round numbers,
// and two fighters on neighbouring cells. Setting up clears the battle state, writes the sheets
// and loads the map, and only then makes the fighters, because their sheets and item uses are
// looked up by number. Tests then rearm or move the fighters. The unit records and the unit grid
// are state shared with the game, and the helpers here keep the two in step. Two further helpers
// read results back: the random numbers drawn and the strikes recorded.
constexpr int kMapSide = 16;
constexpr int kWallHp = 20;
constexpr int kWallChange = 1;

// Characters.
constexpr int kHero = 1;     // player, affinity 1, supports with kFriend
constexpr int kFriend = 2;   // player, affinity 2
// A character number, not a unit slot: the foe is character 70 but stands in slot 129.
constexpr int kFoe = 70;     // enemy
constexpr int kPartner = 3;  // player, pincer partner

// Classes.
constexpr int kPlain = 1;
constexpr int kTarget = 5;  // on the effectiveness lists
constexpr int kShielded = 6;
constexpr int kPincerClass = 7;

// Items (kinds).
constexpr int kSword = 1;  // type 0, might 5, hit 80, weight 5, range 1, 30 uses
constexpr int kLance = 2;  // type 1
constexpr int kAxe = 27;   // type 2
constexpr int kReverseLance = 4;
constexpr int kReverseSword = 25;
constexpr int kBraveSword = 5;
constexpr int kHeavySword = 6;  // weight 20
constexpr int kTome = 7;        // type 5, magic, range 1-2, 12 uses
constexpr int kHalvingSword = 8;
constexpr int kPiercingSword = 9;  // ignores defence
constexpr int kCritShield = 10;    // attribute 0x8000
constexpr int kDrainSword = 11;
constexpr int kPoisonSword = 12;
constexpr int kBackfireSword = 13;
constexpr int kStoneSword = 14;
constexpr int kSlayer = 15;  // effective against class 5, triple
// This kind and the next two are written with one shared recipe, so only their numbers tell them
// apart; renumbering one would change what the test asks for.
constexpr int kMagicSwordRanged = 16;
constexpr int kMagicSwordAlways = 17;
constexpr int kMagicSwordRanged5 = 161;
constexpr int kDoubleSlayer = 62;
constexpr int kNoDamage = 181;
constexpr int kUnbreakableSword = 20;
constexpr int kStaff = 21;
constexpr int kOddItem = 22;  // weapon type 12
constexpr int kNoCounterSword = 24;
constexpr int kLongSword = 26;  // range 1-2
constexpr int kBallistaItem = 30;

class BattleTest : public MapTest {
 public:  // table cases reach the helpers through the fixture
  void SetUp() override {
    MapTest::SetUp();
    // These records are globals and outlive a test, so each is zeroed here; otherwise one test's
    // battle would leak into the next.
    std::memset(&gPlayState, 0, sizeof gPlayState);
    std::memset(&gActionData, 0, sizeof gActionData);
    std::memset(&gMapScreenState, 0, sizeof gMapScreenState);
    std::memset(gTrapList, 0, sizeof gTrapList);
    std::memset(&gBattleActor, 0, sizeof gBattleActor);
    std::memset(&gBattleTarget, 0, sizeof gBattleTarget);
    SeedRandom(5);  // a zero state would never move
    SetUpRom();
    // The fighters come last because they need the installed ROM and the loaded map. They stand at
    // (2, 2) and (3, 2), one cell apart, which the sword's range of 1 covers.
    actor_ = Fighter(1, kHero, 2, 2);
    target_ = Fighter(129, kFoe, 3, 2);
  }

  static ItemSheet Weapon(int kind, uint32_t attributes, int type) {
    ItemSheet sheet = Item(kind, attributes, type, 30, 100);
    sheet.might = 5;
    sheet.hit = 80;
    sheet.weight = 5;
    // The high half of the byte is the nearest distance and the low half the farthest: 0x11 is
    // range 1 alone, 0x12 is range 1-2.
    sheet.range = 0x11;
    sheet.weaponExpGain = 2;
    // Matches the weapon experience of 1 that a fighter gets in types 0, 1, 2 and 5.
    sheet.requiredRank = 1;
    return sheet;
  }

  // Everything must be put in the ROM before the map is loaded at the end, since that load
  // installs it.
  void SetUpRom() {
    ClassSheet plain = Class(kPlain);
    plain.expFactor = 3;
    plain.weaponExp[0] = 1;
    plain.weaponExp[1] = 1;
    plain.weaponExp[2] = 1;
    plain.weaponExp[5] = 1;
    plain.maxHp = 60;
    // Terrains start with no bonus; only 3 and 8 get some. Their values differ from one another
    // (20, 1, 2 and 10, 4, 5), so a test can tell which terrain and which table was read. The
    // freshly loaded map is all terrain 0 and adds nothing.
    std::array<int8_t, rules_rom::kTerrainCount> avoid{}, defense{}, resistance{};
    avoid[3] = 20;
    defense[3] = 1;
    resistance[3] = 2;
    avoid[8] = 10;
    defense[8] = 4;
    resistance[8] = 5;
    plain.terrainBonus[0] = rom_.AddTerrainBonusTable(avoid);
    plain.terrainBonus[1] = rom_.AddTerrainBonusTable(defense);
    plain.terrainBonus[2] = rom_.AddTerrainBonusTable(resistance);
    // Every class listed is the plain class under another number, so a different result comes from
    // the number or from a list that names it, not from the sheet.
    for (int klass :
         {kPlain, kTarget, kShielded, kPincerClass, 11, 27, 35, 36, 43, 52, 79, 81, 83, 98, 102}) {
      ClassSheet sheet = plain;
      sheet.number = static_cast<uint8_t>(klass);
      rom_.PutClass(klass, sheet);
    }
    // Written after the loop on purpose: the loop has already put a plain sheet at this number,
    // and this one, with its ability bit, replaces it.
    ClassSheet pincer = plain;
    pincer.number = kPincerClass;
    pincer.abilities = 0x200000;
    rom_.PutClass(kPincerClass, pincer);

    CharacterSheet hero = Character(kHero, kPlain);
    hero.affinity = 1;
    // The hero's list names the friend and the friend's names the hero, so the support can be
    // looked up from either side.
    hero.supportList = rom_.AddSupportList({{kFriend}, {0}, {0}, 1});
    rom_.PutCharacter(kHero, hero);
    CharacterSheet friendSheet = Character(kFriend, kPlain);
    friendSheet.affinity = 2;
    friendSheet.supportList = rom_.AddSupportList({{kHero}, {0}, {0}, 1});
    rom_.PutCharacter(kFriend, friendSheet);
    rom_.PutCharacter(kPartner, Character(kPartner, kPincerClass));
    rom_.PutCharacter(kFoe, Character(kFoe, kPlain));

    const uint32_t slayerList = rom_.AddClassList({kTarget, 0});
    rom_.PutSpecialClassList(rules_rom::kShieldedClasses, {kShielded, 0});
    // Starts from the standard weapon, lets the caller change the sheet, then writes it. What a
    // caller leaves alone keeps the standard values, so even the staff and the odd item have might
    // 5 and hit 80.
    auto put = [&](int kind, uint32_t attributes, int type, auto&& adjust) {
      ItemSheet sheet = Weapon(kind, attributes, type);
      adjust(sheet);
      rom_.PutItem(kind, sheet);
    };
    auto none = [](ItemSheet&) {};
    put(kSword, kItemWeapon, 0, none);
    put(kLance, kItemWeapon, 1, none);
    put(kAxe, kItemWeapon, 2, none);
    put(kReverseLance, kItemWeapon | kItemReverseTriangle, 1, none);
    put(kReverseSword, kItemWeapon | kItemReverseTriangle, 0, none);
    put(kBraveSword, kItemWeapon | kItemBrave, 0, none);
    put(kHeavySword, kItemWeapon, 0, [](ItemSheet& s) { s.weight = 20; });
    put(kTome, kItemWeapon | kItemMagic, 5, [](ItemSheet& s) {
      s.range = 0x12;
      s.maxUses = 12;
    });
    put(kHalvingSword, kItemWeapon, 0, [](ItemSheet& s) { s.weaponEffect = kWeaponEffectHalve; });
    put(kPiercingSword, kItemWeapon | kItemIgnoreDefense, 0, none);
    put(kCritShield, kItemNoCritAgainst, 9, none);
    put(kDrainSword, kItemWeapon, 0, [](ItemSheet& s) { s.weaponEffect = kWeaponEffectDrain; });
    put(kPoisonSword, kItemWeapon, 0, [](ItemSheet& s) { s.weaponEffect = kWeaponEffectPoison; });
    put(kBackfireSword, kItemWeapon, 0, [](ItemSheet& s) { s.weaponEffect = kWeaponEffectBackfire; });
    put(kStoneSword, kItemWeapon, 0, [](ItemSheet& s) { s.weaponEffect = kWeaponEffectPetrify; });
    put(kSlayer, kItemWeapon, 0, [&](ItemSheet& s) { s.effectiveness = slayerList; });
    // The same attributes and list as the slayer; only the kind number differs.
    put(kDoubleSlayer, kItemWeapon, 0, [&](ItemSheet& s) { s.effectiveness = slayerList; });
    for (int kind : {kMagicSwordRanged, kMagicSwordAlways, kMagicSwordRanged5}) {
      put(kind, kItemWeapon | kItemMagicSword, 0, [](ItemSheet& s) { s.range = 0x12; });
    }
    // Apart from its number, this is the plain sword's sheet.
    put(kNoDamage, kItemWeapon, 0, none);
    put(kUnbreakableSword, kItemWeapon | kItemUnbreakable, 0, none);
    put(kStaff, kItemStaff, 4, [](ItemSheet& s) { s.costPerUse = 300; });
    put(kOddItem, 0, 12, none);
    put(kNoCounterSword, kItemWeapon | kItemNoCounter, 0, none);
    put(kLongSword, kItemWeapon, 0, [](ItemSheet& s) { s.range = 0x12; });
    put(kBallistaItem, kItemWeapon, 3, [](ItemSheet& s) { s.range = 0x13; });
    MapPlan map;
    map.width = kMapSide;
    map.height = kMapSide;
    map.wallHp = kWallHp;
    map.changes = {{kWallChange, 3, 2, 1, 1, {8}}};  // what a broken wall at (3, 2) leaves
    AddChapterMap(0, map);
    LoadMap(0);  // installs the ROM; every cell starts as terrain 0
  }

  // A unit with power 5, skill 10, speed 8, luck 4, defence 3,
  // resistance 2, 30 HP, constitution 5 and a sword; entered in the unit grid.
  MapUnit* Fighter(int id, int character, int x, int y) {
    MapUnit* unit = UnitBySlot(id);
    // Wiping first lets a test rebuild a slot without leftovers such as extra items.
    WipeUnitRecord(unit);
    unit->character = CharacterSheetOf(character);
    unit->unitClass = ClassSheetOf(kPlain);
    unit->level = 10;
    unit->exp = IsPlayerId(id) ? 0 : 255;
    unit->x = static_cast<uint8_t>(x);
    unit->y = static_cast<uint8_t>(y);
    unit->maxHp = 30;
    unit->hp = 30;
    unit->power = 5;
    unit->skill = 10;
    unit->speed = 8;
    unit->luck = 4;
    unit->defense = 3;
    unit->resistance = 2;
    // The item word carries the uses beside the kind, and the full count comes from the item's
    // sheet: 30 for the sword.
    unit->items[0] = static_cast<uint16_t>(ItemWithFullUses(kSword));
    unit->weaponExp[0] = 1;
    unit->weaponExp[1] = 1;
    unit->weaponExp[2] = 1;
    unit->weaponExp[5] = 1;
    // The grid is indexed row first, then column.
    gBattleMapGrids.UnitMap[y][x] = static_cast<uint8_t>(id);
    return unit;
  }

  void Move(MapUnit* unit, int x, int y) {
    // The old cell is cleared before the coordinates change, while they still point at it.
    // Clearing before writing also means that a move to the unit's own cell leaves it on the grid.
    gBattleMapGrids.UnitMap[unit->y][unit->x] = 0;
    unit->x = static_cast<uint8_t>(x);
    unit->y = static_cast<uint8_t>(y);
    gBattleMapGrids.UnitMap[y][x] = unit->id;
  }

  // Replaces the first item only, at full uses: a tome comes with 12, a sword with 30.
  static void Arm(MapUnit* unit, int kind) { unit->items[0] = static_cast<uint16_t>(ItemWithFullUses(kind)); }

  // How many steps of the main generator lie between two states.
  static int DrawsBetween(const RandomState& before, const RandomState& after) {
    // Counting means really drawing from the game's generator, so its present state is saved here
    // and put back at the end; the test's own random sequence is undisturbed.
    RandomState saved;
    CaptureRandomState(&saved);
    RestoreRandomState(&before);
    int draws = 0;
    // Replays from the first state until all three words match the second. Equal states give 0.
    // The limit stops a search for a state that is not reached: a result of 1001 means that the
    // first 1000 draws did not meet it.
    for (RandomState now = before;
         (now.s0 != after.s0 || now.s1 != after.s1 || now.s2 != after.s2) && draws <= 1000; ++draws) {
      NextRandom();
      CaptureRandomState(&now);
    }
    RestoreRandomState(&saved);
    return draws;
  }

  static std::vector<uint32_t> StrikeWords() {
    std::vector<uint32_t> words;
    for (uint32_t entry : gStrikeList.entries) {
      // The word is copied before its end mark is tested, so the closing entry is part of the
      // result. If no entry is marked, the whole array is returned.
      words.push_back(entry);
      if (entry & kStrikeListEnd) break;
    }
    return words;
  }

  // Both point into the game's own unit records, slots 1 and 129, and are set anew for each test;
  // the fixture does not own them.
  MapUnit* actor_ = nullptr;
  MapUnit* target_ = nullptr;
};

}  // namespace battle_test
