// The item and staff menus: when an item counts as usable on the map, the
// help a greyed "use" answers with, the item sub-menu and its discard
// question, the staff callbacks and the two tile picks.
#include "mapplay/menus/item_menus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "data/item_menu_data.h"
#include "data/unit_action_menu_data.h"
#include "engine/core/key_state.h"
#include "engine/core/main_loop.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/display/icons.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_layers.h"
#include "engine/text/font.h"
#include "engine/ui/common.h"
#include "engine/ui/help_box.h"
#include "engine/ui/menu.h"
#include "engine/ui/window.h"
#include "events/event_triggers.h"
#include "events/text/face_slots.h"
#include "mapplay/menus/item_discard.h"
#include "mapplay/menus/target_candidates.h"
#include "mapplay/menus/unit_action_menu.h"
#include "port/core/io_registers.h"
#include "rules/action_data.h"
#include "rules/active_unit.h"
#include "rules/chapter_data.h"
#include "rules/item_effects.h"
#include "rules/item_text.h"
#include "rules/items.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_camera.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/target_lists.h"
#include "rules/unit_actions.h"
#include "rules/unit_table.h"
#include "tests/harness/map/ascii_chapter.h"
#include "tests/harness/readable_font.h"
#include "tests/harness/ui/interface_test_support.h"

namespace {

constexpr int kItemMenusUnit = 1;
constexpr int kBooster = 92;
constexpr int kPromotion = 101;
constexpr int kLordPromotion = 152;
constexpr int kOtherClass = 2;
constexpr uint32_t kPromotionClasses = 0x08FAA1FA;
constexpr uint32_t kLordPromotionClasses = 0x08FAA240;
constexpr uint32_t kScript = 0x08123450;

uint32_t Tile(int x, int y, int kind) { return static_cast<uint32_t>(x | y << 8 | kind << 16); }

const std::vector<std::string> kField = {
    ".....",
    ".A...",
    ".....",
};

class ItemMenusTest : public AsciiChapterTest {
 protected:
  void SetUp() override {
    AsciiChapterTest::SetUp();
    rom_.PutCharacter(2, Character(2, kFootClass));
    rom_.PutCharacter(15, Character(15, kFootClass));
    PutWalkingClass(kOtherClass, 5, FootCosts());
    ItemSheet booster = Item(kBooster, 0, 9, 1, 0);
    booster.statBonuses = rom_.AddStatBonuses({0, 2, 0, 0, 0, 0, 0, 0, 0});
    rom_.PutItem(kBooster, booster);
    rom_.PutItem(kPromotion, Item(kPromotion, 0, 9, 1, 0));
    rom_.PutItem(kLordPromotion, Item(kLordPromotion, 0, 9, 1, 0));
    rom_.PutItem(kItemTorchStaff, Item(kItemTorchStaff, kItemStaff, 4, 5, 0));
    for (int kind : {105, 110, 112, 121}) rom_.PutItem(kind, Item(kind, 0, 9, 1, 0));
    const uint8_t promotion[] = {kFootClass, 0};
    rom_.PutBytes(kPromotionClasses, promotion);
    rom_.PutBytes(kLordPromotionClasses, promotion);
    AddSilentSounds({kSoundConfirm, kSoundCancel, kSoundRefused});
    BuildChapter(kField, {{'A', kItemMenusUnit}});
    gPlayState.fogVision = 0;
    SetActiveUnitPointer(UnitBySlot(kItemMenusUnit));
  }

  // A chest event (flag 50, still clear) on the tile; the cases call it.
 public:
  void PutChestEvent(int x, int y) {
    std::vector<uint8_t> list;
    auto put = [&list](uint32_t w) {
      for (int i = 0; i < 4; ++i) list.push_back(static_cast<uint8_t>(w >> 8 * i));
    };
    for (uint32_t w : {5 | 50u << 16, kScript, Tile(x, y, kLocationChest), 0u}) put(w);
    std::vector<uint8_t> record(kChapterEventDataBytes, 0);
    const uint32_t at = rom_.Builder().Add(list);
    for (int i = 0; i < 4; ++i) record[static_cast<size_t>(8 + i)] = static_cast<uint8_t>(at >> 8 * i);
    rom_.PutChapterAsset(GetChapterInfo(gPlayState.chapter)->eventDataAsset, rom_.Builder().Add(record));
    rom_.Install();
  }

  static MapUnit* Unit() { return UnitBySlot(kItemMenusUnit); }
};

struct UsableCase {
  const char* name;
  int kind;
  std::function<void(ItemMenusTest*, MapUnit*)> setUp;
  bool usable;
};

TEST_F(ItemMenusTest, ItemHasUsableTargetsByKind) {
  auto chestTile = [](MapUnit* unit) { gBattleMapGrids.TerrainMap[unit->y][unit->x] = kTerrainChest; };
  const UsableCase cases[] = {
      {"booster below the cap", kBooster, [](ItemMenusTest*, MapUnit* u) { u->power = 99; }, true},
      {"booster fully capped", kBooster, [](ItemMenusTest*, MapUnit* u) { u->power = 100; }, false},
      {"lord promotion, character 1 at level 1", kLordPromotion, [](ItemMenusTest*, MapUnit*) {}, true},
      {"lord promotion, character 15 at level 1", kLordPromotion,
       [](ItemMenusTest*, MapUnit* u) { u->character = CharacterSheetOf(15); }, true},
      {"lord promotion, other character at level 1", kLordPromotion,
       [](ItemMenusTest*, MapUnit* u) { u->character = CharacterSheetOf(2); }, false},
      {"lord promotion, other character at level 10", kLordPromotion,
       [](ItemMenusTest*, MapUnit* u) {
         u->character = CharacterSheetOf(2);
         u->level = 10;
       },
       true},
      {"lord promotion, character 1, class not listed", kLordPromotion,
       [](ItemMenusTest*, MapUnit* u) {
         u->unitClass = ClassSheetOf(kOtherClass);
         u->level = 20;
       },
       false},
      {"promotion at level 9", kPromotion, [](ItemMenusTest*, MapUnit* u) { u->level = 9; }, false},
      {"promotion at level 10", kPromotion, [](ItemMenusTest*, MapUnit* u) { u->level = 10; }, true},
      {"torch without fog", kItemTorchStaff, [](ItemMenusTest*, MapUnit*) {}, false},
      {"torch with fog", kItemTorchStaff, [](ItemMenusTest*, MapUnit*) { gPlayState.fogVision = 3; }, true},
      {"torch with fog, asleep", kItemTorchStaff,
       [](ItemMenusTest*, MapUnit* u) {
         gPlayState.fogVision = 3;
         u->status = 2;
       },
       false},
      {"110 at counter 6", 110, [](ItemMenusTest*, MapUnit* u) { u->status = 6 << 12; }, true},
      {"110 at counter 7", 110, [](ItemMenusTest*, MapUnit* u) { u->status = 7 << 12; }, false},
      {"112 without fog", 112, [](ItemMenusTest*, MapUnit*) {}, false},
      {"112 with fog, vision bits 3", 112,
       [](ItemMenusTest*, MapUnit* u) {
         gPlayState.fogVision = 3;
         u->status = 3 << 8;
       },
       true},
      {"112 with fog, vision bits 4", 112,
       [](ItemMenusTest*, MapUnit* u) {
         gPlayState.fogVision = 3;
         u->status = 4 << 8;
       },
       false},
      {"105 on plain ground", 105, [](ItemMenusTest*, MapUnit*) {}, false},
      {"105 on a chest without its event", 105, [=](ItemMenusTest*, MapUnit* u) { chestTile(u); }, false},
      {"105 on plain ground with a chest event", 105,
       [](ItemMenusTest* t, MapUnit* u) { t->PutChestEvent(u->x, u->y); }, false},
      {"105 on a chest with its event", 105,
       [=](ItemMenusTest* t, MapUnit* u) {
         t->PutChestEvent(u->x, u->y);
         chestTile(u);
       },
       true},
      {"121 on a chest with its event", 121,
       [=](ItemMenusTest* t, MapUnit* u) {
         t->PutChestEvent(u->x, u->y);
         chestTile(u);
       },
       true},
  };
  for (const UsableCase& c : cases) {
    SCOPED_TRACE(c.name);
    BuildChapter(kField, {{'A', kItemMenusUnit}});
    gPlayState.fogVision = 0;
    Unit()->power = 50;
    c.setUp(this, Unit());
    EXPECT_EQ(ItemHasUsableTargets(Unit(), c.kind), c.usable);
  }
}

TEST_F(ItemMenusTest, UsableOutsideBattleLeavesOutStavesAndMapItems) {
  Unit()->power = 50;
  Unit()->level = 10;
  Unit()->status = 0;
  EXPECT_TRUE(IsItemUsableOutsideBattle(Unit(), kBooster));
  EXPECT_TRUE(IsItemUsableOutsideBattle(Unit(), kPromotion));
  EXPECT_TRUE(IsItemUsableOutsideBattle(Unit(), kItemDarkBooster));
  EXPECT_TRUE(IsItemUsableOutsideBattle(Unit(), kItemLevelReduction));
  EXPECT_FALSE(IsItemUsableOutsideBattle(Unit(), 110));
  gPlayState.fogVision = 3;
  EXPECT_TRUE(ItemHasUsableTargets(Unit(), kItemTorchStaff));
  EXPECT_FALSE(IsItemUsableOutsideBattle(Unit(), kItemTorchStaff));
  Unit()->state |= kUnitBoosted;
  EXPECT_FALSE(IsItemUsableOutsideBattle(Unit(), kItemDarkBooster));
}

TEST_F(ItemMenusTest, GreyedUseHelpTellsALowLevelFromAWrongClass) {
  struct Case {
    const char* name;
    int kind;
    int klass;
    int help;
  };
  const Case cases[] = {
      {"promotion, class listed", kPromotion, kFootClass, kHelpUseLevelTooLow},
      {"promotion, class not listed", kPromotion, kOtherClass, kHelpUseNotNow},
      {"booster", kBooster, kFootClass, kHelpUseNoEffect},
      {"torch", kItemTorchStaff, kFootClass, kHelpUseNoEffect},
      {"chest key", 105, kFootClass, kHelpUseNoChest},
      {"door key", 106, kFootClass, kHelpUseNoDoor},
      {"lock pick without the thief ability", 107, kFootClass, kHelpUseNeedsThief},
      {"lock pick with the thief ability", 107, kOtherClass, kHelpUseNothingToOpen},
      {"level reduction", kItemLevelReduction, kFootClass, kHelpUseLevelTooLowToLose},
      {"anything else", 3, kFootClass, kHelpUseNotNow},
  };
  ClassSheet thief = Class(kOtherClass);
  thief.abilities = 0x8;
  rom_.PutClass(kOtherClass, thief);
  rom_.Install();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Unit()->character = CharacterSheetOf(2);
    Unit()->unitClass = ClassSheetOf(c.klass);
    Unit()->level = 1;
    EXPECT_EQ(UseGreyedHelpText(c.kind), c.help);
  }
}

// The item list driven by keys, with the sub-menu and the discard question.
class ItemSubMenuTest : public ItemMenusTest {
 protected:
  static constexpr int kPlainItem = 5;   // no use effect, not a weapon
  static constexpr int kLockedItem = 6;  // cannot be discarded

  void SetUp() override {
    ItemMenusTest::SetUp();
    ProcSystemInit();
    rom_.PutItem(kPlainItem, Item(kPlainItem, 0, 9, 3, 0));
    rom_.PutItem(kLockedItem, Item(kLockedItem, 0x10, 9, 3, 0));
    PutHelpBoxGraphics(rom_.Builder());
    PutReadableFont(rom_.Builder());
    rom_.Install();
    InitKeyState(gKeyState);
    InitDefaultFont();
    ResetMenuOverrides();
    GameOptions() = kOptionSoundEffectsOff;
    gActionData = {};
    logicLock = 0;
  }

  static void Frame(uint16_t held) {
    FeedKeyState(gKeyState, held);
    ProcRunTree(gProcTreeRoots[3]);
  }
  static void Press(uint16_t key) {
    Frame(key);
    Frame(0);
  }

  // The running menu of a definition, or null.
  static MenuProc* MenuOf(const MenuDef* definition) {
    MenuProc* first = FindMenu();
    if (!first) return nullptr;
    for (Proc* p = first->proc; p; p = ProcFindNextByScript(first->proc->scriptStart, p)) {
      if (MenuOfProc(p)->definition == definition) return MenuOfProc(p);
    }
    return nullptr;
  }

  static std::vector<uint16_t> Layers() {
    std::vector<uint16_t> tiles(BgMapBuffer(0), BgMapBuffer(0) + 32 * 32);
    tiles.insert(tiles.end(), BgMapBuffer(1), BgMapBuffer(1) + 32 * 32);
    return tiles;
  }

  // The list open with the unit's items and its first item chosen.
  void OpenSubMenu(std::vector<uint16_t> items) {
    for (size_t i = 0; i < kUnitItemSlots; ++i) Unit()->items[i] = i < items.size() ? items[i] : 0;
    OpenItemList(Unit());
    Frame(0);
    Frame(0);
    snapshot_ = Layers();
    Press(kKeyA);
  }

  // Five weapons (kinds from kFirstWeapon) named "A" to "E", each widened
  // to fill the name's room, and the words of the sub-menu and the
  // discard question.
  static constexpr int kFirstWeapon = 40;
  void PutWidestWeapons(int maxUses) {
    for (int i = 0; i < 5; ++i) {
      ItemSheet weapon = Item(kFirstWeapon + i, kItemWeapon, 0, maxUses, 0);
      weapon.nameTextId = static_cast<uint16_t>(0xB10 + i);
      rom_.PutItem(kFirstWeapon + i, weapon);
      rom_.SetText(weapon.nameTextId,
                   ReadableWidened(std::string(1, static_cast<char>('A' + i)), ItemEntryNameRoom()));
    }
    rom_.SetText(0x679, "Equip");
    rom_.SetText(0x67B, "Discard");
    rom_.SetText(0x825, "Yes");
    rom_.SetText(0x826, "No");
    rom_.Install();
  }

  std::vector<uint16_t> snapshot_;
};

TEST_F(ItemSubMenuTest, ClosingTheSubMenuRestoresTheTilesUnderItByteForByte) {
  for (int layer = 0; layer < 2; ++layer) {
    for (int i = 0; i < 32 * 32; ++i) BgMapBuffer(layer)[i] = static_cast<uint16_t>(i * 7 + layer * 3 + 1);
  }
  OpenSubMenu({0x0300 | kPlainItem});
  ASSERT_NE(MenuOf(&kItemSubMenu), nullptr);
  EXPECT_NE(Layers(), snapshot_);
  Press(kKeyB);
  EXPECT_EQ(MenuOf(&kItemSubMenu), nullptr);
  EXPECT_NE(MenuOf(&kItemListMenu), nullptr);
  EXPECT_EQ(Layers(), snapshot_);
}

TEST_F(ItemSubMenuTest, TheDiscardQuestionStartsOnNoAndNoKeepsTheItem) {
  OpenSubMenu({0x0300 | kPlainItem});
  Press(kKeyA);  // discard, the only entry
  MenuProc* question = MenuOf(&kDiscardQuestionMenu);
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(question->current, 1);
  EXPECT_EQ(MenuOf(&kItemSubMenu), nullptr);
  Press(kKeyA);
  EXPECT_EQ(MenuOf(&kDiscardQuestionMenu), nullptr);
  EXPECT_EQ(Unit()->items[0], 0x0300 | kPlainItem);
  EXPECT_NE(MenuOf(&kItemListMenu), nullptr);
}

TEST_F(ItemSubMenuTest, TheDiscardQuestionShowsTilesOfItsOwnNotTheItemList) {
  OpenSubMenu({0x0300 | kPlainItem, 0x0300 | kPlainItem});
  const MenuProc* list = MenuOf(&kItemListMenu);
  ASSERT_NE(list, nullptr);
  Press(kKeyA);  // discard, the only entry
  Frame(0);
  const MenuProc* question = MenuOf(&kDiscardQuestionMenu);
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(MenuOf(&kItemSubMenu), nullptr);
  // The tiles each line of the list draws its name into, by entry.
  const auto listLineHolds = [&](int entry) {
    for (int i = 0; i < list->itemCount; ++i) {
      const TextLine& line = list->items[i]->textLine;
      const int first = CurrentFont()->tileBase + 2 * line.firstColumn;
      if (entry >= first && entry < first + 2 * line.width) return true;
    }
    return false;
  };
  for (int i = 0; i < question->itemCount; ++i) {
    SCOPED_TRACE(i);
    const MenuItemProc* answer = question->items[i];
    const uint16_t* map = BgMapBuffer(question->layers >> 2 & 3) + answer->row * 32 + answer->column;
    for (int column = 0; column < answer->textLine.width; ++column) {
      EXPECT_FALSE(listLineHolds(map[column] & 0x3FF)) << "column " << column;
      EXPECT_FALSE(listLineHolds(map[32 + column] & 0x3FF)) << "column " << column;
    }
  }
}

// The sub-menu opens over the list's right part (its frame 9 columns past a
// list item's) and its hand's box starts 14 pixels before the hand: with
// names as wide as their room, which runs a few pixels past that frame, the
// frame cut their last letters and the hand lay on the last letters of the
// name on its row; the discard question's, three columns further right, lay
// on the commands' first letters. While either hand stands at an entry, at
// every phase of its wobble, no letter lies under its box, and the list's
// name on its row shows its first letters and ends on a whole letter before
// it; the other names under the window, the one whose lower half lies on
// its top frame row among them, end on a whole letter before its frame,
// those elsewhere show whole, and every name shows whole again once the
// question is left.
TEST_F(ItemSubMenuTest, TheCommandsHandStandsClearOfTheListsNamesAtEveryPhase) {
  PutWidestWeapons(30);
  std::vector<uint16_t> items;
  for (int i = 0; i < 5; ++i) items.push_back(static_cast<uint16_t>(30 << 8 | (kFirstWeapon + i)));
  InitDefaultFont();
  for (size_t i = 0; i < kUnitItemSlots; ++i) Unit()->items[i] = items[i];
  OpenItemList(Unit());
  Frame(0);
  MenuProc* list = MenuOf(&kItemListMenu);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->itemCount, 5);
  // Each name's ink left of the stat window, whole.
  constexpr int kListRight = 120;
  std::vector<std::vector<int>> whole;
  for (int i = 0; i < list->itemCount; ++i)
    whole.push_back(BgInkColumns(0, list->items[i]->row, 0, kListRight));
  Press(kKeyDown);  // the second item: the sub-menu's rows lie on the second and third names
  Press(kKeyA);
  ASSERT_NE(MenuOf(&kItemSubMenu), nullptr);
  ASSERT_EQ(MenuOf(&kItemSubMenu)->itemCount, 2) << "equip and discard";
  const int frameX = 8 * MenuOf(&kItemSubMenu)->x;
  struct Step {
    const char* state;
    uint16_t key;  // pressed from the step before
    const MenuDef* menu;
    int entry;
  };
  const Step steps[] = {
      {"the hand on equip", 0, &kItemSubMenu, 0},
      {"the hand on discard", kKeyDown, &kItemSubMenu, 1},
      {"the discard question's hand on no", kKeyA, &kDiscardQuestionMenu, 1},
      {"the discard question's hand on yes", kKeyUp, &kDiscardQuestionMenu, 0},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.state);
    if (step.key) Press(step.key);
    for (int frame = 0; frame < 8; ++frame) Frame(0);  // the glide
    const MenuProc* commands = MenuOf(step.menu);
    ASSERT_NE(commands, nullptr);
    ASSERT_EQ(commands->current, step.entry);
    const int command = step.entry;
    const int row = commands->items[command]->row;
    for (int phase = 0; phase < 32; ++phase) {
      ResetSpriteLists();
      Frame(0);
      const std::vector<QueuedSprite> hand = QueuedInLayer(kPointingHandLayer);
      ASSERT_EQ(hand.size(), 1u);
      EXPECT_EQ(BgInkColumns(0, row, hand[0].x, hand[0].x + 16), std::vector<int>{}) << "phase " << phase;
    }
    for (int i = 0; i < list->itemCount; ++i) {
      SCOPED_TRACE(testing::Message() << "name " << i);
      // A name's two rows, the upper one over the window's top frame row
      // too; the commands' words stand past the frame on the rows inside.
      const int itemRow = list->items[i]->row;
      const std::vector<int> shown = BgInkColumns(0, itemRow, 0, itemRow < commands->y ? kListRight : frameX);
      std::vector<int> expected;
      for (const int x : whole[static_cast<size_t>(i)]) {
        if (x < frameX) expected.push_back(x);
      }
      if (itemRow + 1 < commands->y || itemRow >= commands->y + commands->height) {
        EXPECT_EQ(BgInkColumns(0, itemRow, 0, kListRight), whole[static_cast<size_t>(i)]) << "whole";
        continue;
      }
      // Under the window: whole letters before its frame, or before the
      // hand's box on the hand's row.
      const int end = itemRow == row
                          ? commands->items[command]->column * 8 - kPointingHandClearance - kPointingHandReach
                          : frameX;
      ASSERT_FALSE(shown.empty());
      EXPECT_EQ(shown.front(), expected.front()) << "its first letter";
      EXPECT_TRUE(std::equal(shown.begin(), shown.end(), expected.begin())) << "its first letters, whole";
      EXPECT_LT(shown.back(), end);
      EXPECT_GT(shown.back(), end - 12) << "no more letters given up than one";
    }
  }
  Press(kKeyB);
  ASSERT_EQ(MenuOf(&kDiscardQuestionMenu), nullptr);
  for (int i = 0; i < list->itemCount; ++i)
    EXPECT_EQ(BgInkColumns(0, list->items[i]->row, 0, kListRight), whole[static_cast<size_t>(i)])
        << "name " << i << " whole again";
}

// As the Equip/Discard window closes the list comes back: the font's
// columns are given back and the list's old map entries put back, and the
// new list draws its rows a frame later. On no frame may a row show its
// uses without its name (the name's tiles given to other lines, its cells
// cleared): a row shows whole or not at all.
TEST_F(ItemSubMenuTest, NoRowShowsItsUsesWithoutItsNameAsTheWindowCloses) {
  PutWidestWeapons(60);
  struct Case {
    const char* name;
    std::vector<uint16_t> keys;  // pressed from the list; the last one closes the window
    int rows;                    // the list's rows after
  };
  const Case cases[] = {
      {"equip the third", {kKeyDown, kKeyDown, kKeyA, kKeyA}, 5},
      {"discard the first", {kKeyA, kKeyDown, kKeyA, kKeyUp, kKeyA}, 4},
      {"discard the fifth", {kKeyUp, kKeyA, kKeyDown, kKeyA, kKeyUp, kKeyA}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    InitDefaultFont();
    for (int layer = 0; layer < 2; ++layer) std::fill_n(BgMapBuffer(layer), 32 * 32, 0);
    for (int i = 0; i < 5; ++i) Unit()->items[i] = static_cast<uint16_t>((50 + i) << 8 | (kFirstWeapon + i));
    OpenItemList(Unit());
    Frame(0);
    const MenuProc* list = MenuOf(&kItemListMenu);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->itemCount, 5);
    const int column = list->items[0]->column;
    std::vector<int> rows;
    for (int i = 0; i < list->itemCount; ++i) rows.push_back(list->items[i]->row);
    for (size_t k = 0; k + 1 < c.keys.size(); ++k) {
      Press(c.keys[k]);
      for (int frame = 0; frame < 8; ++frame) Frame(0);  // the glide
    }
    ASSERT_NE(MenuOf(&kItemSubMenu) ? MenuOf(&kItemSubMenu) : MenuOf(&kDiscardQuestionMenu), nullptr);
    for (int frame = 0; frame < 4; ++frame) {
      SCOPED_TRACE(testing::Message() << "frame " << frame << " after the window closed");
      Frame(frame == 0 ? c.keys.back() : 0);
      for (const int row : rows) {
        const bool uses = !BgInkColumns(0, row, 8 * (column + 10), 8 * (column + 12)).empty();
        const bool name = !BgInkColumns(0, row, 8 * (column + 2), 8 * (column + 4)).empty();
        EXPECT_TRUE(name || !uses) << "row " << row << ": its uses without its name";
      }
    }
    list = MenuOf(&kItemListMenu);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->itemCount, c.rows);
    for (int i = 0; i < list->itemCount; ++i)
      EXPECT_FALSE(BgInkColumns(0, list->items[i]->row, 8 * (column + 2), 8 * (column + 4)).empty()) << i;
  }
}

TEST_F(ItemSubMenuTest, AnUndiscardableItemAnswersWithHelp) {
  OpenSubMenu({0x0300 | kLockedItem});
  Press(kKeyA);
  EXPECT_EQ(MenuOf(&kDiscardQuestionMenu), nullptr);
  EXPECT_NE(MenuOf(&kItemSubMenu), nullptr);
  EXPECT_EQ(Unit()->items[0], 0x0300 | kLockedItem);
}

TEST_F(ItemSubMenuTest, DiscardingTheLastItemReturnsToTheActionMenu) {
  struct Case {
    const char* name;
    std::vector<uint16_t> items;
    MenuAction result;
    uint16_t left;
    bool actionMenu;
  };
  const Case cases[] = {
      {"the last item", {0x0300 | kPlainItem}, 0x1B, 0, true},
      {"one of two", {0x0300 | kPlainItem, 0x0200 | kLockedItem}, 0x01, 0x0200 | kLockedItem, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    OpenSubMenu(c.items);
    Press(kKeyA);
    MenuProc* question = MenuOf(&kDiscardQuestionMenu);
    ASSERT_NE(question, nullptr);
    MenuItemProc* yes = question->items[0];
    EXPECT_EQ(yes->definition->onSelect(question, yes), c.result);
    EXPECT_EQ(Unit()->items[0], c.left);
    const MenuProc* menu = FindMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->definition == &kUnitActionMenu, c.actionMenu);
    EXPECT_EQ(MenuOf(&kItemListMenu) != nullptr, !c.actionMenu);
  }
}

TEST_F(ItemSubMenuTest, StaffCallbacksRecordTheTargetAndTheStaffAction) {
  TargetCandidate candidate{3, 2, 0x42, 0, nullptr, nullptr};
  EXPECT_EQ(StaffUnitChosen(nullptr, &candidate), 0x17);
  EXPECT_EQ(gActionData.target, 0x42);
  EXPECT_EQ(gActionData.actionId, kUnitActionUseItem);
  gActionData = {};
  EXPECT_EQ(StaffTileChosen(nullptr, &candidate), 0x17);
  EXPECT_EQ(gActionData.targetX, 3);
  EXPECT_EQ(gActionData.targetY, 2);
  EXPECT_EQ(gActionData.actionId, kUnitActionUseItem);
}

TEST_F(ItemSubMenuTest, ItemUsesStartByKind) {
  struct Case {
    const char* name;
    int kind;
    int action;
    bool torchPick;
  };
  const Case cases[] = {
      {"a plain item is used at once", kPlainItem, kUnitActionUseItemNoTarget, false},
      {"the self-healing staff needs no target", 79, kUnitActionUseItem, false},
      {"the torch picks a tile", kItemTorchStaff, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    gActionData = {};
    StartItemUse(Unit(), 0x0100 | c.kind);
    EXPECT_EQ(gActionData.actionId, c.action);
    EXPECT_EQ(ProcFindByScript(kTorchTilePickScript) != nullptr, c.torchPick);
  }
}

TEST_F(ItemSubMenuTest, TheStaffListShowsTheTorchOnlyUnderFog) {
  for (int fog : {0, 3}) {
    SCOPED_TRACE(fog);
    ProcSystemInit();
    gPlayState.fogVision = static_cast<uint8_t>(fog);
    Unit()->items[0] = 0x0500 | kItemTorchStaff;
    Unit()->items[1] = 0x0300 | kPlainItem;
    OpenStaffList(Unit());
    const MenuProc* menu = MenuOf(&kStaffListMenu);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->itemCount, fog ? 1 : 0);
    if (fog) {
      EXPECT_EQ(menu->items[0]->definition->itemId, 0x3E);
    }
  }
}

TEST_F(ItemSubMenuTest, TheItemAndStaffListsKeepEachLineInsideTheirWindow) {
  struct Case {
    const char* name;
    void (*open)(MapUnit*);
    const MenuDef* menu;
  };
  const Case cases[] = {
      {"item list", OpenItemList, &kItemListMenu},
      {"staff list", OpenStaffList, &kStaffListMenu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    for (int layer = 0; layer < 2; ++layer) std::fill_n(BgMapBuffer(layer), 32 * 32, 0);
    gPlayState.fogVision = 3;  // the torch has a use
    Unit()->items[0] = 0x0500 | kItemTorchStaff;
    c.open(Unit());
    Frame(0);
    const MenuProc* menu = MenuOf(c.menu);
    ASSERT_NE(menu, nullptr);
    ASSERT_GE(menu->itemCount, 1);
    const MenuItemProc* line = menu->items[0];
    const uint16_t* text = BgMapBuffer(menu->layers >> 2 & 3) + line->row * 32;
    // From the frame's column on only the name's own line may lie there
    // (its blank end): no number.
    const int rightEdge = menu->x + menu->width - 1;
    const int name = line->column + 2;
    EXPECT_NE(text[line->column + 11], 0) << "the uses end eleven columns in";
    for (int column = rightEdge; column < 32; ++column) {
      const uint16_t nameTile = static_cast<uint16_t>(text[name] + 2 * (column - name));
      EXPECT_TRUE(text[column] == 0 || text[column] == nameTile) << "column " << column;
    }
  }
}

// The move range's blue squares cycle their colours through background
// palette 4, the item icons' palette: the item and staff lists, opened from
// the action menu after a move, load the icons' colours again, as the attack
// list does, and start the icons afresh.
TEST_F(ItemSubMenuTest, TheItemAndStaffListsLoadTheIconColours) {
  constexpr uint32_t kIconPalettes = 0x087AA9C0;
  for (uint32_t i = 0; i < 32; ++i)
    rom_.Builder().Put16(kIconPalettes + 2 * i, static_cast<uint16_t>(0x100 + i));
  rom_.Install();
  struct Case {
    const char* name;
    void (*open)(MapUnit*);
  };
  const Case cases[] = {{"item list", OpenItemList}, {"staff list", OpenStaffList}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    std::fill_n(gPaletteBuffer + 16 * kIconPaletteBank, 32, 0x7D65);  // a range colour
    gIconCache.slotOfIcon[1] = 1;  // an icon the squares' tiles have since replaced
    gPlayState.fogVision = 3;      // the torch has a use
    Unit()->items[0] = 0x0500 | kItemTorchStaff;
    c.open(Unit());
    for (int i = 0; i < 32; ++i) EXPECT_EQ(gPaletteBuffer[16 * kIconPaletteBank + i], 0x100 + i) << i;
    EXPECT_EQ(gIconCache.slotOfIcon[1], 0);
    CloseAllMenus();
  }
}

// The repair list of a unit beside the staff's user.
class RepairListTest : public ItemSubMenuTest {
 protected:
  static constexpr int kTarget = 2;
  static constexpr int kLance = 7;      // a weapon of 30 uses
  static constexpr int kHolyLance = 8;  // the same, but never breaks
  static constexpr int kWornLance = 10 << 8 | kLance;
  static constexpr int kFullLance = 30 << 8 | kLance;

  void SetUp() override {
    ItemSubMenuTest::SetUp();
    rom_.PutItem(kLance, Item(kLance, kItemWeapon, 0, 30, 0));
    rom_.PutItem(kHolyLance, Item(kHolyLance, kItemWeapon | kItemUnbreakable, 0, 30, 0));
    rom_.Install();
    BuildChapter({".....", ".AB..", "....."}, {{'A', kItemMenusUnit}, {'B', kTarget}});
    SetActiveUnitPointer(Unit());
    MapUnit* target = UnitBySlot(kTarget);
    const uint16_t items[kUnitItemSlots] = {kWornLance, kFullLance, 10 << 8 | kHolyLance, 3 << 8 | kPlainItem,
                                            0};
    for (int i = 0; i < kUnitItemSlots; ++i) target->items[i] = items[i];
  }

  // Chooses the target in the repair selection; the list it opens.
  MenuProc* ChooseTarget() {
    TargetCandidate candidate{2, 1, kTarget, 0, nullptr, nullptr};
    EXPECT_EQ(RepairTargetSelSelect(nullptr, &candidate), 0x17);
    EXPECT_EQ(gActionData.target, kTarget);
    return MenuOf(&kRepairListMenu);
  }
};

TEST_F(RepairListTest, OnlyWornEquipmentIsRepairedAndTheOthersSayWhyNot) {
  struct Case {
    const char* name;
    int row;
    uint8_t availability;
    MenuAction result;
    int help;  // 0: none
  };
  const Case cases[] = {
      {"a worn weapon", 0, kMenuItemUsable, 0x37, 0},
      {"a weapon with all its uses", 1, kMenuItemGreyed, 0x08, 2104},
      {"an unbreakable weapon", 2, kMenuItemGreyed, 0x08, 2117},
      {"not a weapon or staff", 3, kMenuItemGreyed, 0x08, 2105},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    gActionData = {};
    MenuProc* list = ChooseTarget();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->itemCount, 4);  // the empty slot is hidden
    MenuItemProc* row = list->items[c.row];
    EXPECT_EQ(row->definition->itemId, 0x1A + c.row);
    EXPECT_EQ(row->availability, c.availability);

    EXPECT_EQ(row->definition->onSelect(list, row), c.result);
    if (c.help) {
      ASSERT_NE(FindHelpBox(), nullptr);
      EXPECT_EQ(FindHelpBox()->textId, c.help);
      EXPECT_EQ(gActionData.actionId, kUnitActionNone);
    } else {
      EXPECT_EQ(FindHelpBox(), nullptr);
      EXPECT_EQ(gActionData.actionId, kUnitActionUseItem);
      EXPECT_EQ(gActionData.targetDetail, c.row);
      EXPECT_EQ(gActionData.target, kTarget);
    }
  }
}

TEST_F(RepairListTest, TheStatWindowOpensAndClosesWithEachList) {
  struct Case {
    const char* name;
    std::function<void()> open;
    const MenuDef* list;
    int unit;
    int column;
    int row;
  };
  const Case cases[] = {
      {"item list", [] { OpenItemList(Unit()); }, &kItemListMenu, kItemMenusUnit, kStatWindowColumn,
       kStatWindowRow},
      {"staff list", [] { OpenStaffList(Unit()); }, &kStaffListMenu, kItemMenusUnit, kStatWindowColumn,
       kStatWindowRow},
      {"weapon list",
       [] {
         MenuItemProc attack{};
         attack.availability = kMenuItemUsable;
         EXPECT_EQ(AttackSelect(nullptr, &attack), 0x17);
       },
       &kWeaponListMenu, kItemMenusUnit, kStatWindowColumn, kStatWindowRow},
      {"repair list", [this] { ChooseTarget(); }, &kRepairListMenu, kTarget, 16, 12},
  };
  Unit()->items[0] = kWornLance;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    // A window left over from another unit's list must not stand in.
    StartItemStatWindow(ProcTree(3), UnitBySlot(kTarget == c.unit ? kItemMenusUnit : kTarget), 3, 3);
    c.open();
    ASSERT_NE(MenuOf(c.list), nullptr);
    Frame(0);
    Proc* window = ProcFindByScript(kItemStatWindowScript);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(ProcFindNextByScript(kItemStatWindowScript, window), nullptr);
    const ItemStatWindowProc* state = ProcUserArea<ItemStatWindowProc>(window);
    EXPECT_EQ(state->unit, UnitBySlot(c.unit));
    EXPECT_EQ(state->column, c.column);
    EXPECT_EQ(state->row, c.row);
    // The list, its words moved in from the screen's left edge for its
    // hand and its frame holding the hand, and its stat window (14 x 8)
    // stand side by side or one under the other, both on the screen.
    const MenuProc* menu = MenuOf(c.list);
    EXPECT_GE(menu->items[0]->column, kMenuFirstColumn + 1);
    EXPECT_GE(menu->x, 0);
    EXPECT_LE(8 * menu->x, HandXBeforeWord(menu->items[0]->column) - kPointingHandReach) << "the hand inside";
    EXPECT_TRUE(menu->x + menu->width <= state->column || menu->y + menu->height <= state->row)
        << "the list " << int{menu->x} << ".." << menu->x + menu->width - 1 << " rows " << int{menu->y}
        << ".." << menu->y + menu->height - 1;
    EXPECT_LE(state->column + 14, 30);
    EXPECT_LE(state->row + 8, 20);

    CloseAllMenus();
    EXPECT_EQ(ProcFindByScript(kItemStatWindowScript), nullptr);
  }
}

// The two tile picks, driven by keys with the sounds on.
class TilePickTest : public ItemSubMenuTest {
 protected:
  static constexpr int kTarget = 2;

  void SetUp() override {
    ItemSubMenuTest::SetUp();
    BuildChapter({".......", ".A.B...", "......."}, {{'A', kItemMenusUnit}, {'B', kTarget}});
    SetActiveUnitPointer(Unit());
    Unit()->items[0] = 0x0500 | kItemTeleportStaff;
    GameOptions() = 0;
    gActionData = {};
    gActionData.subject = kItemMenusUnit;
    gActionData.target = kTarget;
    logicLock = 0;
    for (int id : {kSoundConfirm, kSoundCancel, kSoundRefused}) TakeSound(id);
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame(0);
  }
};

TEST_F(TilePickTest, TeleportRefusesAnUnmarkedTileAndBReopensTheActionMenu) {
  ProcSpawn(kTeleportTilePickScript, 3);
  Frames(3);
  EXPECT_EQ(logicLock, 1);
  ASSERT_EQ(gMapScreenState.cursorX, 3);  // on the target
  ASSERT_EQ(gBattleMapGrids.MovementMap[1][3], 255);
  Press(kKeyA);
  EXPECT_TRUE(TakeSound(kSoundRefused));
  EXPECT_EQ(gActionData.actionId, 0);
  EXPECT_NE(ProcFindByScript(kTeleportTilePickScript), nullptr);

  Press(kKeyB);
  EXPECT_TRUE(TakeSound(kSoundCancel));
  Frames(40);
  EXPECT_EQ(ProcFindByScript(kTeleportTilePickScript), nullptr);
  const MenuProc* menu = FindMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->definition, &kUnitActionMenu);
  EXPECT_EQ(gMapScreenState.cursorX, 1);
  CloseAllMenus();
  EXPECT_EQ(logicLock, 0);  // the pick's own lock is lowered
  EXPECT_EQ(gActionData.actionId, 0);
}

TEST_F(TilePickTest, CancellingGivesWayToNoOtherScrollAndBringsTheUnitBack) {
  BuildChapter({std::string(40, '.'), ".A.B" + std::string(36, '.'), std::string(40, '.')},
               {{'A', kItemMenusUnit}, {'B', kTarget}});
  SetActiveUnitPointer(Unit());
  Unit()->items[0] = 0x0500 | kItemTeleportStaff;
  gMapScreenState.cameraX = 0;
  ProcSpawn(kTeleportTilePickScript, 3);
  Frames(3);
  ASSERT_NE(ProcFindByScript(kTeleportTilePickScript), nullptr);
  // A scroll towards the far end is still under way when B is pressed.
  ASSERT_TRUE(StartCameraScrollTo(nullptr, 35, 1));
  Frame(0);
  Press(kKeyB);
  Frames(80);
  ASSERT_NE(FindMenu(), nullptr);
  EXPECT_EQ(FindMenu()->definition, &kUnitActionMenu);
  EXPECT_FALSE(CameraPositionForTile(Unit()->x, Unit()->y, nullptr, nullptr));
  EXPECT_EQ(gMapScreenState.cameraX, 0);
  CloseAllMenus();
}

TEST_F(TilePickTest, TeleportSendsTheTargetToAMarkedTile) {
  ProcSpawn(kTeleportTilePickScript, 3);
  Frames(3);
  int markedX = -1;
  for (int x = 0; x < gBattleMapGrids.width && markedX < 0; ++x) {
    if (gBattleMapGrids.MovementMap[1][x] != 255) markedX = x;
  }
  ASSERT_GE(markedX, 0);
  SetCursorTile(markedX, 1);
  Press(kKeyA);
  EXPECT_TRUE(TakeSound(kSoundConfirm));
  EXPECT_EQ(gActionData.actionId, kUnitActionUseItem);
  EXPECT_EQ(gActionData.targetX, markedX);
  EXPECT_EQ(gActionData.targetY, 1);
  Frames(40);
  EXPECT_EQ(ProcFindByScript(kTeleportTilePickScript), nullptr);
  EXPECT_EQ(logicLock, 0);
}

TEST_F(TilePickTest, TheTorchLightsOnlyTilesInsideItsRange) {
  FillMapGrid(gBattleMapGrids.RangeMap, 0);
  gBattleMapGrids.RangeMap[1][4] = 1;
  ProcSpawn(kTorchTilePickScript, 3);
  Frames(3);
  EXPECT_EQ(logicLock, 1);
  for (int x : {2, 5}) {
    SCOPED_TRACE(x);
    SetCursorTile(x, 1);
    Press(kKeyA);
    EXPECT_TRUE(TakeSound(kSoundRefused));
    EXPECT_EQ(gActionData.actionId, 0);
  }
  SetCursorTile(4, 1);
  Press(kKeyA);
  EXPECT_TRUE(TakeSound(kSoundConfirm));
  EXPECT_EQ(gActionData.actionId, kUnitActionUseItem);
  EXPECT_EQ(gActionData.targetX, 4);
  Frames(40);
  EXPECT_EQ(ProcFindByScript(kTorchTilePickScript), nullptr);
  EXPECT_EQ(logicLock, 0);
}

}  // namespace
