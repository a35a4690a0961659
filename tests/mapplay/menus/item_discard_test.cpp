// The inventory-full screen (to the convoy or thrown away, its notice) and
// the item stat window's description, stats and arrows.
#include "mapplay/menus/item_discard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/core/key_state.h"
#include "engine/core/main_loop.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/display/icons.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_layers.h"
#include "engine/text/font.h"
#include "engine/ui/common.h"
#include "engine/ui/menu.h"
#include "engine/ui/window.h"
#include "events/text/dialogue_box.h"
#include "events/text/talk_engine.h"
#include "mapplay/windows/map_popups.h"
#include "port/core/io_registers.h"
#include "rules/action_data.h"
#include "rules/active_unit.h"
#include "rules/battle_unit.h"
#include "rules/convoy.h"
#include "rules/mapview/map_camera.h"
#include "rules/mapview/map_screen_state.h"
#include "screens/convoy.h"
#include "tests/harness/menu_texts.h"
#include "tests/harness/picture_text.h"
#include "tests/harness/readable_font.h"
#include "tests/harness/rules_fixture.h"
#include "tests/harness/ui/interface_test_support.h"

namespace {

// Runs the inventory-full screen and the item stat window in a small built ROM and checks the
// state they leave: the unit's items, the convoy, the action data, the background maps and the
// sprite lists. ItemDiscardTest sets up a unit, a parent process and the key state; its tests open
// the screen with StartItemDiscard and then advance it frame by frame with Frame and Press. The
// two stat window fixtures build on it, one for reading the drawn words, the other for collecting
// the drawn arrows. Cases that loop start the process system again and spawn a new parent before
// opening anything, so that one case's processes do not carry into the next.
constexpr int kUnitId = 1;
constexpr int kNewKind = 6;
constexpr int kReachableChapter = 3;
constexpr int kNoConvoyChapter = 1;
constexpr int kMarkerLayer = 4;
constexpr int kStaffKind = 20;
// The notices' messages and where their frames start.
constexpr int kSentBefore = 25;
constexpr int kSentAfter = 26;
constexpr int kDiscardedBefore = 23;
constexpr int kDiscardedAfter = 72;
constexpr int kSentColumn = 7;
constexpr int kDiscardedColumn = 5;

// This parent does nothing but halt, so it stays alive through a test and its holdCount can still
// be read after the screen under test has ended.
const ProcCommand kItemDiscardHoldingParentScript[] = {
    ProcCmdName("PARENT"),
    ProcCmdHalt(),
    ProcCmdEnd(),
};

// The low byte is the item's kind and the high byte its uses left, here 10: Held(6) is 0x0A06. The
// kind must fit in a byte, or it would run into the uses.
uint16_t Held(int kind) { return static_cast<uint16_t>(kind | 10 << 8); }

// Holds the shared setup and the helpers that press keys and read results back. The order in SetUp
// matters: texts, items and fonts are put into the ROM before Install, and the process system
// starts before the parent is spawned.
class ItemDiscardTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    ProcSystemInit();
    ResetSpriteLists();
    for (int kind = 1; kind <= 10; ++kind) rom_.PutItem(kind, Item(kind, 0, 9, 10, 1));
    PutHelpBoxGraphics(rom_.Builder());
    if (readable_) {
      PutReadableFont(rom_.Builder());
      PutReadableMapWindowTexts(rom_);
      ExtendRomPastTables(rom_.Builder());
    } else {
      PutTestFont(rom_.Builder());
    }
    rom_.SetText(kSentBefore, "Sent");
    rom_.SetText(kSentAfter, "off");
    rom_.SetText(kDiscardedBefore, "Dropped");
    rom_.SetText(kDiscardedAfter, "away");
    rom_.Install();
    InitKeyState(gKeyState);
    InitDefaultFont();
    // The option, action, map screen, convoy and lock states set from here on are globals that
    // outlive a test, so each is put back to a known value before the unit is made.
    ResetMenuOverrides();
    GameOptions() = kOptionSoundEffectsOff;
    gActionData = {};
    gActionData.subject = kUnitId;
    gMapScreenState.ConvoyOverflowItem = 0;
    ClearConvoy();
    logicLock = 0;
    unit_ = PlainUnit(kUnitId);
    unit_->id = kUnitId;
    parent_ = ProcSpawn(kItemDiscardHoldingParentScript, 3);
  }

  // Writes from slot 0 on and leaves the slots after the list as they were, so a shorter list over
  // a full inventory would keep the old tail. The list must not be longer than the unit's item
  // slots.
  void Fill(std::initializer_list<int> kinds) {
    int slot = 0;
    for (int kind : kinds) unit_->items[slot++] = Held(kind);
  }
  // Skips empty slots and drops the uses, so a comparison checks kinds and their order but does
  // not show a gap between two items.
  std::vector<int> Kinds() const {
    std::vector<int> kinds;
    for (uint16_t item : unit_->items) {
      if (item) kinds.push_back(item & 0xFF);
    }
    return kinds;
  }
  static std::vector<int> ConvoyKinds() {
    std::vector<int> kinds;
    for (uint16_t item : gConvoy) {
      if (item) kinds.push_back(item & 0xFF);
    }
    return kinds;
  }

  // Keys are fed before the trees run, so the processes see them in this same frame. Tree 3, which
  // holds the parent, runs ahead of tree 0.
  static void Frame(uint16_t held) {
    FeedKeyState(gKeyState, held);
    ProcRunTree(gProcTreeRoots[3]);
    ProcRunTree(gProcTreeRoots[0]);
  }
  // The empty second frame releases the key, so that a following Press of the same key counts as a
  // new press and not as one held down.
  static void Press(uint16_t key) {
    Frame(key);
    Frame(0);
  }
  static bool DiscardRunning() { return ProcFindByScript(kItemDiscardScript) != nullptr; }
  // The notice the discard ends with, told by its frame's left column on
  // row 8 (8-pixel glyphs, an item named by the empty message 0): "Sent a
  // ... off" starts at column 7, "Dropped a ... away" at column 5; -1: no
  // notice.
  static int NoticeColumn() {
    if (!ProcFindByScript(kMapNoticeScript)) return -1;
    // Row 8 starts at map entry 8 * 32 = 256; the first entry there that is not zero is the
    // frame's left edge.
    for (int column = 0; column < 32; ++column) {
      if (BgMapBuffer(1)[8 * 32 + column]) return column;
    }
    return -1;
  }

  MapUnit* unit_ = nullptr;
  Proc* parent_ = nullptr;
  bool readable_ = false;  // the road's font and words in place of the test font
};

TEST_F(ItemDiscardTest, AnItemThatFitsIsGivenAndNothingOpens) {
  Fill({1, 2});
  StartItemDiscard(unit_, Held(kNewKind), parent_);
  EXPECT_EQ(Kinds(), (std::vector<int>{1, 2, kNewKind}));
  EXPECT_FALSE(DiscardRunning());
  EXPECT_EQ(parent_->holdCount, 0);
}

// Rows 0 to 4 are the unit's own items and row 5 is the new one. Giving up row 2 of {1, 2, 3, 4,
// 5} closes the gap and puts the new item last, {1, 2, 4, 5, 6}; giving up row 5 leaves the
// inventory as it was. The chapter decides which of the two menus opens.
TEST_F(ItemDiscardTest, TheChosenItemGoesToTheConvoyOrIsThrownAway) {
  struct Case {
    const char* name;
    int chapter;
    int row;
    int answer;  // 0: the convoy menu asks nothing
    std::vector<int> wantItems;
    std::vector<int> wantConvoy;
    int wantGivenAway;
  };
  const Case cases[] = {
      {"to the convoy", kReachableChapter, 2, 0, {1, 2, 4, 5, kNewKind}, {3}, 3},
      {"the new item to the convoy", kReachableChapter, 5, 0, {1, 2, 3, 4, 5}, {kNewKind}, kNewKind},
      {"thrown away", kNoConvoyChapter, 0, 1, {2, 3, 4, 5, kNewKind}, {}, 1},
      {"the new item thrown away", kNoConvoyChapter, 5, 1, {1, 2, 3, 4, 5}, {}, kNewKind},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    ResetFontTiles();
    ClearConvoy();
    parent_ = ProcSpawn(kItemDiscardHoldingParentScript, 3);
    gPlayState.chapter = static_cast<uint8_t>(c.chapter);
    Fill({1, 2, 3, 4, 5});
    StartItemDiscard(unit_, Held(kNewKind), parent_);
    // The hold is counted on the parent as soon as the screen starts and must be back at 0 once
    // the notice has closed, or the parent would stay blocked.
    EXPECT_EQ(parent_->holdCount, 1);
    EXPECT_EQ(ActiveUnit(), unit_);
    EXPECT_EQ(gMapScreenState.PendingNewItem, Held(kNewKind));
    Frame(0);
    MenuProc* menu = FindMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->definition, c.answer ? &ThrowAwayMenu : &ConvoyDiscardMenu);
    // Over the map, its window holds its hand: the frame starts before the
    // hand's box.
    EXPECT_LE(8 * menu->x, HandXBeforeWord(menu->items[0]->column) - kPointingHandReach);
    // The hand starts on row 0, so the number of presses down equals the row wanted.
    for (int i = 0; i < c.row; ++i) Press(kKeyDown);
    Press(kKeyA);
    // Only throwing away asks a question. The slot is already recorded while the question is open;
    // the test then sets the answer and ends the talk itself instead of playing the dialogue
    // through.
    if (c.answer) {
      EXPECT_TRUE(IsTalkRunning());
      EXPECT_EQ(ActionDiscardSlot(), c.row);
      SetDialogueChoice(c.answer);
      EndTalk();
    }
    // A few idle frames let the screen take in the choice and open its notice before the map is
    // read.
    for (int i = 0; i < 4; ++i) Frame(0);
    EXPECT_EQ(NoticeColumn(), c.answer ? kDiscardedColumn : kSentColumn);
    EXPECT_TRUE(DiscardRunning()) << "until the notice closes";
    Press(kKeyA);
    Frame(0);
    EXPECT_FALSE(DiscardRunning());
    EXPECT_EQ(FindMenu(), nullptr);
    EXPECT_EQ(parent_->holdCount, 0);
    EXPECT_EQ(Kinds(), c.wantItems);
    EXPECT_EQ(ConvoyKinds(), c.wantConvoy);
    EXPECT_EQ(ActionDiscardItem() & 0xFF, c.wantGivenAway);
    EXPECT_EQ(ProcFindByScript(kConvoyMapScript), nullptr) << "the convoy had room: no convoy screen";
  }
}

TEST_F(ItemDiscardTest, EveryRowShowsItsUsesTheNewItemsToo) {
  Fill({1, 2, 3, 4, 5});
  StartItemDiscard(unit_, Held(kNewKind), parent_);
  Frame(0);
  const MenuProc* menu = FindMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->itemCount, 6);
  for (int i = 0; i < menu->itemCount; ++i) {
    SCOPED_TRACE(i);
    const MenuItemProc* row = menu->items[i];
    // Bits 2 and 3 of layers pick the background that holds the text; the row's first entry there
    // is row * 32 + column.
    const uint16_t* map = BgMapBuffer(menu->layers >> 2 & 3) + row->row * 32 + row->column;
    // The uses end eleven columns in, over the name's line: a glyph of
    // their own there, not the line's blank end.
    const uint16_t lineTile = static_cast<uint16_t>(map[2] + 2 * 9);
    EXPECT_NE(map[11], 0);
    EXPECT_NE(map[11], lineTile);
  }
}

// With a convoy, B alone is tried. Without one, A also opens the question and answer 2, no, must
// lead back to the menu. Either way the five items stay and the new one is not taken in.
TEST_F(ItemDiscardTest, NoKeepsTheQuestionsMenuAndBNeverCloses) {
  for (int chapter : {kReachableChapter, kNoConvoyChapter}) {
    SCOPED_TRACE(chapter);
    ProcSystemInit();
    ResetFontTiles();
    parent_ = ProcSpawn(kItemDiscardHoldingParentScript, 3);
    gPlayState.chapter = static_cast<uint8_t>(chapter);
    Fill({1, 2, 3, 4, 5});
    StartItemDiscard(unit_, Held(kNewKind), parent_);
    Frame(0);
    Press(kKeyB);
    Press(kKeyB);
    EXPECT_NE(FindMenu(), nullptr);
    if (chapter == kNoConvoyChapter) {
      Press(kKeyA);
      ASSERT_TRUE(IsTalkRunning());
      SetDialogueChoice(2);
      EndTalk();
      for (int i = 0; i < 4; ++i) Frame(0);
      EXPECT_NE(FindMenu(), nullptr);
    }
    EXPECT_TRUE(DiscardRunning());
    EXPECT_EQ(Kinds(), (std::vector<int>{1, 2, 3, 4, 5}));
  }
}

// With 99 stored, sending row 0 fills the convoy to 100. A count taken again at that point would
// find it full and choose the wrong notice, so the count from the opening has to decide. With 100
// stored the item is thrown away and the convoy stays at 100, which is why both cases expect the
// same final count.
TEST_F(ItemDiscardTest, TheNoticeFollowsTheConvoyCountTakenAtOpening) {
  struct Case {
    const char* name;
    int stored;
    bool sent;
  };
  const Case cases[] = {
      {"99 items: the last place is taken, still sent", 99, true},
      {"100 items: thrown away", 100, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    ResetFontTiles();
    ClearConvoy();
    parent_ = ProcSpawn(kItemDiscardHoldingParentScript, 3);
    for (int i = 0; i < c.stored; ++i) gConvoy[i] = Held(7);
    gPlayState.chapter = kReachableChapter;
    Fill({1, 2, 3, 4, 5});
    StartItemDiscard(unit_, Held(kNewKind), parent_);
    Frame(0);
    EXPECT_EQ(DiscardConvoyCount, c.stored);
    Press(kKeyA);
    if (!c.sent) {
      SetDialogueChoice(1);
      EndTalk();
    }
    for (int i = 0; i < 4; ++i) Frame(0);
    EXPECT_EQ(CountConvoyItems(), 100);
    EXPECT_EQ(NoticeColumn(), c.sent ? kSentColumn : kDiscardedColumn);
    EXPECT_EQ(ActionDiscardItem() & 0xFF, 1);
  }
}

// In the road's font and words: each label reads apart from its figure at
// the figure's most digits (a space or more between them), and each figure
// from the label after it, on both lines.
class ItemStatWindowWordsTest : public ItemDiscardTest {
 protected:
  void SetUp() override {
    // Must be set before the base SetUp, which reads it to choose the font and the words it puts
    // into the ROM.
    readable_ = true;
    ItemDiscardTest::SetUp();
  }
};

TEST_F(ItemStatWindowWordsTest, LabelsReadApartFromThreeDigitFigures) {
  struct Case {
    int might, hit, critical, speed;
    const char* lines[2];  // the attack and critical's, the hit and avoid's
  };
  // The unit's strength, skill and luck are 0: the weapon's own figures,
  // and twice the speed to avoid.
  const Case cases[] = {
      {100, 122, 100, 50, {"Atk 100 Crit 100", "Hit 122 Avo 100"}},
      {99, 99, 99, 49, {"Atk 99 Crit 99", "Hit 99 Avo 98"}},
      {5, 9, 0, 3, {"Atk 5 Crit 0", "Hit 9 Avo 6"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines[1]);
    ItemSheet weapon = Item(9, kItemWeapon, 0, 30, 1);
    weapon.might = static_cast<uint8_t>(c.might);
    weapon.hit = static_cast<uint8_t>(c.hit);
    weapon.critical = static_cast<uint8_t>(c.critical);
    rom_.PutItem(9, weapon);
    // The sheet changes with each case, so the ROM is installed again before the window reads the
    // weapon.
    rom_.Install();
    ResetFontTiles();
    ProcSystemInit();
    parent_ = ProcSpawn(kItemDiscardHoldingParentScript, 3);
    unit_->power = unit_->skill = unit_->luck = 0;
    unit_->speed = static_cast<int8_t>(c.speed);
    Fill({9});
    StartItemStatWindow(parent_, unit_, 15, 10);
    DrawDiscardItemStats(0);
    std::string shown[2];
    for (const ReadTextLine& line :
         ReadMapText(BgMapBuffer(0), 32, ConsoleAddress<const uint8_t>(kVramBase), 0x10000)) {
      // The window starts at row 10 and its two stat lines lie on rows 13 and 15, which become
      // indexes 0 and 1. Words are joined by a single space, so the width of a gap does not
      // matter, only that a label and its figure are read as separate words.
      if (line.row != 13 && line.row != 15) continue;
      std::string& words = shown[(line.row - 13) / 2];
      for (const std::string& word : SplitReadWords(line.text)) words += (words.empty() ? "" : " ") + word;
    }
    EXPECT_EQ(shown[0], c.lines[0]);
    EXPECT_EQ(shown[1], c.lines[1]);
    EndItemStatWindow();
  }
}

class ItemStatWindowTest : public ItemDiscardTest {
 protected:
  // Draws one arrow of each direction to learn its sprite list, so that Arrows can tell them apart
  // by pointer. The lists are cleared again afterwards, so these two are not counted later.
  void SetUp() override {
    ItemDiscardTest::SetUp();
    ResetSpriteLists();
    DrawMapMarkerSprite(0, 0, 0);
    DrawMapMarkerSprite(0, 0, 1);
    // Newest first.
    falling_ = gSpriteLayers.heads[kMarkerLayer].next->list;
    rising_ = gSpriteLayers.heads[kMarkerLayer].next->next->list;
    ResetSpriteLists();
  }

  // The arrows drawn in one frame of the window: (x, y, rising).
  std::vector<std::tuple<int, int, bool>> Arrows() {
    ResetSpriteLists();
    ProcRunTree(gProcTreeRoots[3]);
    std::vector<std::tuple<int, int, bool>> arrows;
    // The next layer's head, without a list, ends the layer's compositions.
    for (const SpriteLayerNode* node = gSpriteLayers.heads[kMarkerLayer].next; node && node->list;
         node = node->next) {
      EXPECT_TRUE(node->list == rising_ || node->list == falling_);
      arrows.emplace_back(node->x, node->y, node->list == rising_);
    }
    std::sort(arrows.begin(), arrows.end());
    return arrows;
  }

  const uint16_t* rising_ = nullptr;
  const uint16_t* falling_ = nullptr;
};

// Attack and hit use the left arrow column, critical and avoid the right; attack and critical are
// on the upper line. Attack 12 against 10 gives a rising arrow at (120 + 51, 80 + 24) = (171,
// 104), and equal values give none. Without an active weapon no arrow is drawn even though the
// values differ.
TEST_F(ItemStatWindowTest, ArrowsCompareTheRowsStatsWithTheBaseline) {
  struct Case {
    const char* name;
    bool weapon;
    int attack, hit, critical, avoid;  // against a baseline of 10 each
    std::vector<std::tuple<int, int, bool>> want;
  };
  // The window at column 15, row 10: arrows at (120 + 51 or 99, 80 + 24 or 40).
  const Case cases[] = {
      {"all equal", true, 10, 10, 10, 10, {}},
      {"attack up, hit down", true, 12, 8, 10, 10, {{171, 104, true}, {171, 120, false}}},
      {"critical up, avoid down", true, 10, 10, 11, 9, {{219, 104, true}, {219, 120, false}}},
      {"no active weapon", false, 12, 8, 11, 9, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    ResetFontTiles();
    parent_ = ProcSpawn(kItemDiscardHoldingParentScript, 3);
    unit_->items[0] = 0;
    if (c.weapon) {
      rom_.PutItem(9, Item(9, kItemWeapon, 0, 30, 1));
      rom_.Install();
      unit_->items[0] = Held(9);
    }
    StartItemStatWindow(parent_, unit_, 15, 10);
    // Written after the window has opened, because opening it sets the baseline itself and would
    // replace these values.
    gBattleTarget.attack = gBattleTarget.hit = gBattleTarget.critical = gBattleTarget.avoid = 10;
    gBattleActor.attack = static_cast<int16_t>(c.attack);
    gBattleActor.hit = static_cast<int16_t>(c.hit);
    gBattleActor.critical = static_cast<int16_t>(c.critical);
    gBattleActor.avoid = static_cast<int16_t>(c.avoid);
    auto want = c.want;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(Arrows(), want);
    EndItemStatWindow();
    EXPECT_EQ(ProcFindByScript(kItemStatWindowScript), nullptr);
  }
}

// Rows 2 to 4 hold kinds 24, 29 and 31, and row 5 is the pending new item, kind 32; none of them
// is a weapon.
TEST_F(ItemStatWindowTest, DescribedKindsResetTheStatsAndWeaponsComputeThem) {
  rom_.PutItem(9, Item(9, kItemWeapon, 0, 30, 1));
  for (int type : {4, 9, 11, 12}) rom_.PutItem(kStaffKind + type, Item(kStaffKind + type, 0, type, 10, 1));
  ItemSheet strong = Item(10, kItemWeapon, 0, 30, 1);
  strong.might = 20;
  rom_.PutItem(10, strong);
  rom_.Install();
  Fill({9, 10, kStaffKind + 4, kStaffKind + 9, kStaffKind + 11});
  gMapScreenState.PendingNewItem = Held(kStaffKind + 12);
  StartItemStatWindow(parent_, unit_, 15, 10);
  const int baseline = gBattleTarget.attack;
  for (int row : {2, 3, 4, 5}) {
    SCOPED_TRACE(row);
    // Moves the attack off the baseline first, so that a row which failed to reset it would show
    // up as a difference of 5 and a rising arrow.
    gBattleActor.attack = static_cast<int16_t>(baseline + 5);
    DrawDiscardItemStats(row);
    EXPECT_EQ(gBattleActor.attack, baseline);
    EXPECT_TRUE(Arrows().empty());
  }
  // This weapon differs from the one in slot 0 only in its might, 20 against 0, so the attack
  // rises by 20 and the other stats draw no arrow. Row 0 then compares the active weapon with
  // itself.
  DrawDiscardItemStats(1);
  EXPECT_EQ(gBattleActor.attack, baseline + 20);
  EXPECT_EQ(Arrows(), (std::vector<std::tuple<int, int, bool>>{{171, 104, true}}));
  DrawDiscardItemStats(0);
  EXPECT_TRUE(Arrows().empty());
}

// A weapon's row shows its kind's icon beside the header (two by two map
// entries at the window's ninth column, in its icon bank), over the text
// line laid under the header; a described item's row shows the line there.
TEST_F(ItemStatWindowTest, AWeaponsKindIconStandsBesideTheHeader) {
  constexpr int kAxe = 2;
  rom_.PutItem(9, Item(9, kItemWeapon, kAxe, 30, 1));
  rom_.PutItem(kStaffKind + 4, Item(kStaffKind + 4, 0, 4, 10, 1));
  rom_.Install();
  Fill({9, kStaffKind + 4});
  StartItemStatWindow(parent_, unit_, 15, 10);
  // One row below the window's top and eight columns in from its left: row 11, column 23. The
  // entries at 32 and 33 are the ones directly below the first two.
  const uint16_t* at = BgMapBuffer(0) + 11 * 32 + 15 + 8;
  DrawDiscardItemStats(0);
  // The top four bits of a map entry select the palette bank, here 3, and the low bits the tile.
  // The icon's four tiles run left to right, then down, hence tile to tile + 3.
  const int tile = 3 << 12 | GetIconTileBase(kWeaponTypeIconBase + kAxe);
  EXPECT_EQ(std::vector<int>({at[0], at[1], at[32], at[33]}),
            std::vector<int>({tile, tile + 1, tile + 2, tile + 3}));
  DrawDiscardItemStats(1);
  EXPECT_NE(at[0], tile);
  EXPECT_NE(at[32], tile + 2);
}

}  // namespace
