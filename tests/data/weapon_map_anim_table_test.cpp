/*
 * Checks the weapon animation table from both sides: the first test walks the raw records up to
 * the end record, and the later ones ask the lookup functions about chosen items. The lookups lean
 * on what the walk proves, since a key held by two records would have no single answer and a miss
 * is answered from the end record. The last test compares scripts by address to tell which items
 * share one.
 */
#include "data/weapon_map_anim_table.h"

#include <gtest/gtest.h>

#include <set>

#include "mapplay/anims/item_effect_anims.h"

namespace {

TEST(WeaponMapAnimTableTest, EveryKeyIsUniqueAndTheEndRecordClosesTheTable) {
  std::set<int> keys;
  for (int n = 0; n < kItemAnimationRecordCount; ++n) {
    SCOPED_TRACE(testing::Message() << "record " << n);
    const WeaponMapAnimEntry& entry = kItemAnimationTable[n];
    EXPECT_NE(entry.item, kItemAnimationEndKey);
    EXPECT_LT(entry.item, 256) << "keys are item indexes";
    // insert().second is false when the key is already in the set, so a repeated item fails at its
    // second record.
    EXPECT_TRUE(keys.insert(entry.item).second) << "item " << entry.item << " twice";
    EXPECT_TRUE(entry.actorCount == 1 || entry.actorCount == 2);
    EXPECT_EQ(entry.reserved0 | entry.reserved1 | entry.reserved2 | entry.reserved3, 0u);
  }
  // Item 0 must be absent so that a lookup for it falls through to the end record, as the case "no
  // weapon" below expects.
  EXPECT_EQ(keys.count(0), 0u) << "no weapon has no record";

  // The array holds one record more than kItemAnimationRecordCount, so this index is still in
  // bounds.
  const WeaponMapAnimEntry& end = kItemAnimationTable[kItemAnimationRecordCount];
  EXPECT_EQ(end.item, kItemAnimationEndKey);
  EXPECT_EQ(end.actorCount, 2);
  EXPECT_EQ(end.effect, kItemAnimationNoEffect);
  EXPECT_EQ(end.mapScript, nullptr);
  EXPECT_EQ(end.hpFlag, 1);
  EXPECT_EQ(end.facingMode, 0);
  EXPECT_EQ(end.flash, 0);
}

// Rows from both lists, items missing from the table, and item values whose
// upper byte (the uses) must not take part in the search.
TEST(WeaponMapAnimTableTest, LookupsAnswerFromTheMatchingRecordOrTheEndRecord) {
  struct Case {
    const char* name;
    int item;
    int kind;
    int effect;
    const ProcCommand* script;
    int hpFlag;
    int facing;
    int flash;
  };
  // A miss expects the end record's values: kind 2, effect 0xFFFF, no script, HP flag 1, facing 0,
  // flash 0. For 0x2D00 | 45 the search must see only 45.
  const Case cases[] = {
      {"first common record", 1, 2, 0xFFFF, nullptr, 1, 0, 0},
      {"common record with flash 5", 16, 2, 31, nullptr, 1, 0, 5},
      {"common record with an effect", 28, 2, 3, nullptr, 1, 0, 0},
      {"common record with flash 2", 144, 2, 71, nullptr, 1, 0, 2},
      {"last common record", 170, 2, 19, nullptr, 1, 0, 0},
      {"common record, uses in the upper byte", 0x2D00 | 45, 2, 2, nullptr, 1, 0, 0},
      {"first scripted record", 75, 2, 38, kMapItemAnim75, 1, 0, 0},
      {"one actor, class facing", 79, 1, 42, kMapItemAnim79, 0, 1, 0},
      {"own path, facing tile 0,0", 88, 1, 0xFFFE, kMapItemAnim88, 0, 2, 0},
      {"trap weapon", 108, 1, 0xFFFE, kMapItemAnim108, 1, 1, 0},
      {"no script, flash 4", 126, 2, 59, nullptr, 0, 0, 4},
      {"no script, flash 3", 128, 2, 61, nullptr, 0, 0, 3},
      {"scripted weapon", 181, 2, 62, kMapItemAnim181, 1, 0, 0},
      {"last scripted record, no effect", 166, 2, 0xFFFF, kMapItemAnim166, 0, 0, 0},
      {"scripted record, uses in the upper byte", 0x0100 | 109, 1, 0xFFFE, kMapItemAnim109, 1, 1, 0},
      {"no weapon", 0, 2, 0xFFFF, nullptr, 1, 0, 0},
      {"unknown item", 255, 2, 0xFFFF, nullptr, 1, 0, 0},
      {"unknown item between known ones", 91, 2, 0xFFFF, nullptr, 1, 0, 0},
      {"the end key itself", 0xFFFF, 2, 0xFFFF, nullptr, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GetWeaponMapAnimKind(c.item), c.kind);
    EXPECT_EQ(GetWeaponMapAnimEffect(c.item), c.effect);
    EXPECT_EQ(GetWeaponMapAnimScript(c.item), c.script);
    EXPECT_EQ(GetWeaponMapAnimHpFlag(c.item), c.hpFlag);
    EXPECT_EQ(GetWeaponMapAnimParamB(c.item), c.facing);
    EXPECT_EQ(GetWeaponMapAnimFlash(c.item), c.flash);
  }
}

TEST(WeaponMapAnimTableTest, ItemsThatLookAlikeShareOneScript) {
  struct Case {
    int item;
    int sharesWith;
  };
  const Case shared[] = {{85, 84}, {162, 108}, {112, 86}, {140, 79}};
  for (const Case& c : shared) {
    SCOPED_TRACE(testing::Message() << "item " << c.item);
    // Two items without a script would both give null and pass the comparison below, so null is
    // ruled out first.
    EXPECT_NE(GetWeaponMapAnimScript(c.item), nullptr);
    EXPECT_EQ(GetWeaponMapAnimScript(c.item), GetWeaponMapAnimScript(c.sharesWith));
  }
  EXPECT_NE(GetWeaponMapAnimScript(78), GetWeaponMapAnimScript(75)) << "item 78 has a script of its own";

  // Every other scripted record has its own script.
  std::set<const ProcCommand*> scripts;
  int scripted = 0;
  for (int n = 0; n < kItemAnimationRecordCount; ++n) {
    if (!kItemAnimationTable[n].mapScript) continue;
    ++scripted;
    scripts.insert(kItemAnimationTable[n].mapScript);
  }
  // The set keeps a shared script once, so each item that reuses another's script adds one to the
  // difference: the four pairs above give 4, and a fifth sharing item would give 5.
  EXPECT_EQ(scripted - static_cast<int>(scripts.size()), 4);
}

}  // namespace
