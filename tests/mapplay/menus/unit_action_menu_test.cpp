// The unit action menu: which commands a unit is offered where it stands,
// what a greyed command answers, the summon command's repair of a fallen
// phantom, the weapon list and the attack selection's wall targets, and the
// take and give hand-overs.
#include "mapplay/menus/unit_action_menu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "data/unit_action_menu_data.h"
#include "engine/core/key_state.h"
#include "engine/core/main_loop.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/display/anim_sprite.h"
#include "engine/display/icons.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_layers.h"
#include "engine/text/font.h"
#include "engine/text/messages.h"
#include "engine/ui/common.h"
#include "engine/ui/help_box.h"
#include "engine/ui/menu.h"
#include "events/event_interpreter.h"
#include "events/event_triggers.h"
#include "mapplay/anims/koido.h"
#include "mapplay/menus/item_menus.h"
#include "mapplay/menus/target_candidates.h"
#include "mapplay/range_display.h"
#include "rules/action_data.h"
#include "rules/active_unit.h"
#include "rules/battle_setup.h"
#include "rules/battle_unit.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_camera.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/mapview/move_unit.h"
#include "rules/movement_ranges.h"
#include "rules/traps.h"
#include "rules/unit_actions.h"
#include "rules/unit_states.h"
#include "rules/unit_table.h"
#include "tests/harness/map/ascii_chapter.h"
#include "tests/harness/ui/interface_test_support.h"
#include "tests/harness/world_map_nodes.h"

namespace {

constexpr int kUsable = kMenuItemUsable;
constexpr int kGreyed = kMenuItemGreyed;
constexpr int kHidden = kMenuItemHidden;

// Command item ids.
constexpr int kSeize = 0x4E;
constexpr int kUnitActionMenuAttack = 0x4F;
constexpr int kBallistaAttack = 0x50;
constexpr int kMount = 0x52;
constexpr int kLeave = 0x53;
constexpr int kSteal = 0x56;
constexpr int kSummon = 0x57;
constexpr int kSecondSummon = 0x58;
constexpr int kTalk = 0x5A;
constexpr int kSupport = 0x5B;
constexpr int kTake = 0x65;
constexpr int kGive = 0x66;
constexpr int kItems = 0x67;
constexpr int kSupply = 0x69;
constexpr int kWait = 0x6B;

// Items.
constexpr int kUnitActionMenuSword = 1;     // range 1
constexpr int kUnitActionMenuBow = 2;       // range 2
constexpr int kUnitActionMenuBallista = 3;  // range 2 to 10, no uses
constexpr int kGem = 4;                     // stealable
constexpr int kRing = 125;                  // its targets: neighbours free of any status
// An item word holds the uses left in its high byte and the kind in its low byte, so 40 << 8 | 1
// is 0x2801: a sword with 40 uses.
constexpr int kUnitActionMenuSwordItem = 40 << 8 | kUnitActionMenuSword;
constexpr int kBowItem = 40 << 8 | kUnitActionMenuBow;
constexpr int kGemItem = 1 << 8 | kGem;
constexpr int kRingItem = 3 << 8 | kRing;

// Classes.
constexpr int kBallistaClass = 2;                // ability 0x80
constexpr int kUnitActionMenuThiefClass = 3;     // ability 0x4
constexpr int kUnitActionMenuSummonerClass = 4;  // ability 0x8000000
constexpr int kLightClass = 5;                   // constitution 1: anyone can carry it
constexpr int kSecondSummonerClass = 0x66;
constexpr int kDancerClass = 6;  // ability 0x10

// Characters.
constexpr int kRouteThreeOwner = 15;
constexpr int kUnitActionMenuSummoner = 24;
constexpr int kUnitActionMenuPhantom = 63;
constexpr int kUnitActionMenuPlainCharacter = 2;  // neither lord nor supply owner
// Support partners of one another: the first with each of the other two,
// and the convoy chapter has a talk event for the first and the second.
constexpr int kSupporter = 30;
constexpr int kTalkingPartner = 31;
constexpr int kQuietPartner = 32;
constexpr int kSupportReady = 80;  // the points at which level C can be raised

constexpr int kConvoyChapter = 3;
constexpr uint32_t kMovingAgain = 0x40;
// Enemy ids count up from here: E is 0x81 and F is 0x82, while the active unit's side uses 1 to 3.
constexpr int kFirstEnemy = 0x81;

using Offers = std::map<int, int>;  // item id -> availability

// Shared fixture. A case runs Reset, then Build, then its own changes to the placed units, and
// only then asks or opens the menu. The sheets put into the ROM image by SetUp outlive a Reset,
// which clears runtime state only.
class UnitActionMenuTest : public AsciiChapterTest {
 protected:
  // The base set-up has to come first because what follows adds sheets to the ROM image.
  // PutTalkEvent comes after the chapters are built, since it looks up chapter 3's event asset,
  // and the closing Reset gives the first case the same start as later ones.
  void SetUp() override {
    AsciiChapterTest::SetUp();
    PutItem(kUnitActionMenuSword, 0x11);
    PutItem(kUnitActionMenuBow, 0x22);
    // The sheet itself gives the ballista 0 uses, so one put on the map has nothing left to fire.
    // That is what greys its attack command, while mounting it stays possible.
    PutItem(kUnitActionMenuBallista, 0x2A, 0);
    ItemSheet gem = Item(kGem, 0, 9, 1, 100);
    rom_.PutItem(kGem, gem);
    rom_.PutItem(kRing, Item(kRing, 0, kWeaponTypeRing, 3, 10));
    PutClassWithAbilities(kBallistaClass, 0x80);
    PutClassWithAbilities(kUnitActionMenuThiefClass, 0x4);
    PutClassWithAbilities(kUnitActionMenuSummonerClass, 0x8000000);
    PutClassWithAbilities(kSecondSummonerClass, 0);
    PutClassWithAbilities(kDancerClass, 0x10);
    ClassSheet light = Class(kLightClass);
    light.constitution = 1;
    rom_.AddClassMoveCosts(light, FootCosts(), FootCosts(), FootCosts());
    rom_.PutClass(kLightClass, light);
    // Cases turn a placed unit into one of these characters by pointing it at the sheet, so each
    // sheet has to exist before a case runs.
    for (int c :
         {kUnitActionMenuPlainCharacter, kRouteThreeOwner, kUnitActionMenuSummoner, kUnitActionMenuPhantom})
      rom_.PutCharacter(c, Character(c, 1));
    // The order of the partners matters: a unit's support points are indexed by the partner's
    // place in this list. For the first supporter, supports[0] belongs to the talking partner and
    // supports[1] to the quiet one.
    PutSupportPartners(kSupporter, {kTalkingPartner, kQuietPartner});
    PutSupportPartners(kTalkingPartner, {kSupporter});
    PutSupportPartners(kQuietPartner, {kSupporter});
    PutHelpBoxGraphics(rom_.Builder());
    BuildMoveUnitSpriteTable(nullptr);
    InitKeyState(gKeyState);
    InitDefaultFont();
    // Chapters 1 to 3 are built first, so that chapter 3, which offers the
    // convoy, exists (its only event a talk) whatever map a case builds
    // later.
    for (int chapter = 1; chapter <= kConvoyChapter; ++chapter) BuildChapter({"."}, {});
    PutTalkEvent(kConvoyChapter, kSupporter, kTalkingPartner);
    Reset();
  }

  // Gives a character a support list with the partners in the order passed. The list goes into the
  // ROM image first because the sheet stores what AddSupportList returns.
  void PutSupportPartners(int character, std::initializer_list<int> partners) {
    CharacterSupports supports{};
    // partnerCount serves as the write index and ends as the length. Nothing here checks the
    // array's size, so callers must keep the list short enough for CharacterSupports.
    for (int partner : partners) supports.partners[supports.partnerCount++] = static_cast<uint8_t>(partner);
    CharacterSheet sheet = Character(character, 1);
    sheet.supportList = rom_.AddSupportList(supports);
    rom_.PutCharacter(character, sheet);
  }

  // The chapter's event data: a talk list of one entry, `a` to `b`, with
  // a script that is never run (the menu only asks), and no other event.
  void PutTalkEvent(int chapter, int a, int b) {
    constexpr uint32_t kNeverRun = 0x08123450;
    // The third word packs both characters, the first in the low byte and the second in the next:
    // 30 and 31 give 0x1F1E. Both numbers therefore have to fit in a byte.
    const uint32_t entry[] = {3, kNeverRun, static_cast<uint32_t>(a | b << 8), 0, 0};
    const uint32_t talks = rom_.Builder().Add({reinterpret_cast<const uint8_t*>(entry), sizeof entry});
    // One zero word stands for an empty list and is shared by the nine lists that have no events.
    const uint32_t none = rom_.Builder().Add(std::vector<uint8_t>(4, 0));
    std::vector<uint8_t> record(kChapterEventDataBytes, 0);
    // The record opens with ten 4-byte list addresses. Only list 1 gets the talk entry; the other
    // nine point at the empty list, and the rest of the record stays zero.
    for (int list = 0; list < 10; ++list) std::memcpy(&record[4 * list], list == 1 ? &talks : &none, 4);
    // The chapter must already be built, because its info names the asset slot that the record is
    // put into.
    rom_.PutChapterAsset(GetChapterInfo(chapter)->eventDataAsset, rom_.Builder().Add(record));
    rom_.Install();
  }

  // The state one case leaves behind, cleared for the next.
  void Reset() {
    // Dropping the procs clears away menus, slides and range displays that an earlier case may
    // have left running, which FindMenu or ProcFindByScript could otherwise pick up.
    ProcSystemInit();
    ResetSpriteAnimPool();
    ResetSpriteLists();
    MoveUnitClearSlots();
    ResetMenuOverrides();
    GameOptions() = kOptionSoundEffectsOff;
    gPlayState.phase = 0;
    // Route 0 is the default here; the supply cases switch to route 3, where the convoy has a
    // different owner. The chapter is not reset, as Build sets it each time.
    gPlayState.route = 0;
    gPlayState.fogVision = 0;
    gMapScreenState.cameraX = 0;
    gMapScreenState.cameraY = 0;
    // The take and give cases set bit 0 of this, and a leftover bit would hide both commands in
    // the next case.
    gMapScreenState.doneThisTurn = 0;
    gActionData = {};
    // Tests compare the lock with exact values, such as 1 while the reopened menu is up, so it has
    // to start from zero.
    logicLock = 0;
  }

  // Puts a weapon sheet into the ROM image. The range byte holds the least reach in its high
  // nibble and the greatest in its low one: 0x11 is range 1 only, 0x22 is range 2 only, and 0x2A
  // is 2 to 10.
  void PutItem(int kind, int range, int uses = 40) {
    ItemSheet sheet = Item(kind, kItemWeapon, 0, uses, 10);
    sheet.range = static_cast<uint8_t>(range);
    rom_.PutItem(kind, sheet);
  }

  // Puts a class whose only special feature is its ability bits. The foot move costs are added to
  // the sheet before it is stored; the other way round, the stored copy would lack them.
  void PutClassWithAbilities(int number, uint32_t abilities) {
    ClassSheet sheet = Class(number);
    sheet.abilities = abilities;
    rom_.AddClassMoveCosts(sheet, FootCosts(), FootCosts(), FootCosts());
    rom_.PutClass(number, sheet);
  }

  // Builds the map with 'A' the active unit (id 1), 'B' and 'C' allies (2, 3),
  // 'E' an enemy and 'F' a second enemy; the chapter offers the convoy.
  MapUnit* Build(const std::vector<std::string>& rows, int klass = kFootClass,
                 std::vector<uint16_t> items = {}) {
    // C is of the light class so that A or B can carry it, and both enemies hold a gem so that a
    // thief has something to take. The item words passed in go to A alone.
    BuildChapter(rows, {{'A', 1, klass, 1, items},
                        {'B', 2},
                        {'C', 3, kLightClass},
                        {'E', kFirstEnemy, kFootClass, 1, {kGemItem}},
                        {'F', kFirstEnemy + 1, kFootClass, 1, {kGemItem}}});
    // Set after BuildChapter, so the menu sees chapter 3 with its convoy and talk event whichever
    // map was just built.
    gPlayState.chapter = kConvoyChapter;
    ArrangeChapterNodeKind(kStoryNode);
    MapUnit* unit = UnitBySlot(1);
    // The availability functions receive only the menu item and its index, so the unit they judge
    // has to be made the active one beforehand.
    SetActiveUnit(unit);
    return unit;
  }

  // Each command's availability, asked once in menu order as the menu does.
  static Offers Ask() {
    // Walks the menu table up to the entry without an availability function, which ends it. Asking
    // is not free of effects: the summon command can change the phantom's state, so a case should
    // arrange its units before calling this.
    Offers offers;
    int index = 0;
    for (const MenuItemDef* item = kUnitActionMenu.items; item->isAvailable; ++item, ++index)
      offers[item->itemId] = item->isAvailable(item, index);
    return offers;
  }

  // The menu item of `id` in the open action menu, or null.
  static MenuItemProc* ShownItem(int id) {
    // Searches the items the open menu actually holds. A hidden command gets no item there, so
    // null can mean either that no menu is open or that the command is hidden; callers check for
    // it before using the result.
    MenuProc* menu = FindMenu();
    if (!menu) return nullptr;
    for (int i = 0; i < menu->itemCount; ++i) {
      if (menu->items[i]->definition->itemId == id) return menu->items[i];
    }
    return nullptr;
  }
};

// Table test: each case lays out a small map, adjusts the units and compares the commands'
// availability with the expected ones. It asks the table directly, so no menu is opened.
TEST_F(UnitActionMenuTest, EachSituationOffersItsCommands) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    int klass;
    std::vector<uint16_t> items;
    std::function<void(MapUnit*)> arrange;
    Offers expected;    // the commands looked at
    bool othersHidden;  // every other command hidden
  };
  // Swaps the character sheet of one placed unit and leaves its class, items and position as Build
  // set them.
  auto character = [](int id, int number) { UnitBySlot(id)->character = CharacterSheetOf(number); };
  // Fills enemy slots from 0x81 upward with a character and a class, without placing them on the
  // map; the summon limit needs only their number. 40 fills 0x81 to 0xA8 and still allows the
  // second summon, while 41 also fills 0xA9 and hides it.
  auto enemies = [](int count) {
    for (int id = kFirstEnemy; id < kFirstEnemy + count; ++id) {
      MapUnit* unit = UnitBySlot(id);
      unit->character = CharacterSheetOf(1);
      unit->unitClass = ClassSheetOf(1);
    }
  };
  // Makes the rescue through the game's own function, so the carrier and the carried unit both
  // record it.
  auto carry = [](int carrier, int carried) { RescueUnit(UnitBySlot(carrier), UnitBySlot(carried)); };
  const Case cases[] = {
      {"standing beside an enemy with a sword",
       {".....", ".AE..", "....."},
       kFootClass,
       {kUnitActionMenuSwordItem},
       [](MapUnit*) {},
       {{kUnitActionMenuAttack, kUsable}, {kItems, kUsable}, {kSupply, kUsable}, {kWait, kUsable}},
       true},
      {"moving again: only the ballista, the supply and Wait",
       {".....", ".AE..", "....."},
       kBallistaClass,
       {kUnitActionMenuSwordItem},
       [](MapUnit* a) {
         // The ballista stands on A's own tile, which makes Mount available. The moving-again bit
         // hides Attack and Items although an enemy is adjacent and A holds a sword, and
         // othersHidden checks that.
         a->state |= kMovingAgain;
         AddBallistaEntry(a->x, a->y, kUnitActionMenuBallista);
       },
       {{kMount, kUsable}, {kSupply, kUsable}, {kWait, kUsable}},
       true},
      {"moving again on a ballista with no uses left",
       {".....", ".A..E", "....."},
       kBallistaClass,
       {kUnitActionMenuSwordItem},
       [](MapUnit* a) {
         AddBallistaEntry(a->x, a->y, kUnitActionMenuBallista);
         // Both bits are needed: being on the ballista brings up its attack and Leave in place of
         // Mount, and moving again hides the ordinary commands. With no uses left, the attack is
         // greyed and not hidden, so the player can still ask why.
         a->state |= kMovingAgain | kUnitOnBallista;
       },
       {{kBallistaAttack, kGreyed}, {kLeave, kUsable}, {kSupply, kUsable}, {kWait, kUsable}},
       true},
      {"give beside an ally",
       {".....", ".AB..", ".C..."},
       kFootClass,
       {},
       [&](MapUnit*) { carry(1, 3); },
       {{kGive, kUsable}, {kTake, kHidden}},
       false},
      {"give after a take or give this turn",
       {".....", ".AB..", ".C..."},
       kFootClass,
       {},
       [&](MapUnit*) {
         carry(1, 3);
         // Bit 0 marks a take or give already done this turn. The map and the carried unit match
         // the case before, so this bit alone accounts for Give disappearing.
         gMapScreenState.doneThisTurn = 0x1;
       },
       {{kGive, kHidden}, {kTake, kHidden}},
       false},
      {"take from an ally",
       {".....", ".AB..", "...C."},
       kFootClass,
       {},
       [&](MapUnit*) { carry(2, 3); },
       {{kTake, kUsable}, {kGive, kHidden}},
       false},
      {"take after a take or give this turn",
       {".....", ".AB..", "...C."},
       kFootClass,
       {},
       [&](MapUnit*) {
         carry(2, 3);
         // The same bit blocks Take as well, even though B still carries C beside A.
         gMapScreenState.doneThisTurn = 0x1;
       },
       {{kTake, kHidden}, {kGive, kHidden}},
       false},
      {"supply: its owner on route 3 is character 15, the unit is not",
       {".....", "..A..", "....."},
       kFootClass,
       {},
       [](MapUnit*) { gPlayState.route = 3; },
       {{kSupply, kHidden}},
       false},
      {"supply: the owner to the left",
       {".....", ".BA..", "....."},
       kFootClass,
       {},
       [&](MapUnit*) {
         // On route 3 the supply belongs to character 15. A is not that character, so it can use
         // the convoy only from a tile next to the owner; the following cases try the remaining
         // sides.
         gPlayState.route = 3;
         character(2, kRouteThreeOwner);
       },
       {{kSupply, kUsable}},
       false},
      {"supply: the owner above",
       {"..B..", "..A..", "....."},
       kFootClass,
       {},
       [&](MapUnit*) {
         gPlayState.route = 3;
         character(2, kRouteThreeOwner);
       },
       {{kSupply, kUsable}},
       false},
      {"supply: the owner to the right",
       {".....", "..AB.", "....."},
       kFootClass,
       {},
       [&](MapUnit*) {
         gPlayState.route = 3;
         character(2, kRouteThreeOwner);
       },
       {{kSupply, kUsable}},
       false},
      {"supply: the owner below",
       {".....", "..A..", "..B.."},
       kFootClass,
       {},
       [&](MapUnit*) {
         gPlayState.route = 3;
         character(2, kRouteThreeOwner);
       },
       {{kSupply, kUsable}},
       false},
      {"supply: the owner on a corner is too far",
       {".....", "..A..", "...B."},
       kFootClass,
       {},
       [&](MapUnit*) {
         // A is at (2, 1) and B at (3, 2), a distance of 1 + 1 = 2, so a diagonal neighbour does
         // not count as adjacent.
         gPlayState.route = 3;
         character(2, kRouteThreeOwner);
       },
       {{kSupply, kHidden}},
       false},
      {"supply: the unit is the owner",
       {".....", "..A..", "....."},
       kFootClass,
       {},
       [&](MapUnit*) {
         gPlayState.route = 3;
         character(1, kRouteThreeOwner);
       },
       {{kSupply, kUsable}},
       false},
      {"second summon with 40 enemies",
       {".....", "..A..", "....."},
       kSecondSummonerClass,
       {},
       [&](MapUnit*) { enemies(40); },
       {{kSecondSummon, kUsable}},
       false},
      {"second summon with 41 enemies",
       {".....", "..A..", "....."},
       kSecondSummonerClass,
       {},
       [&](MapUnit*) { enemies(41); },
       {{kSecondSummon, kHidden}},
       false},
      {"seize is the route lord's alone",
       {".....", "..A..", "....."},
       kFootClass,
       {},
       [&](MapUnit*) { character(1, kUnitActionMenuPlainCharacter); },
       {{kSeize, kHidden}},
       false},
      {"support beside a partner it has no talk with",
       {".....", ".AB..", "....."},
       kFootClass,
       {},
       [&](MapUnit* a) {
         character(1, kSupporter);
         character(2, kQuietPartner);
         // Index 1 is the quiet partner's place in this character's support list. No talk event
         // names the pair, so Support is not displaced.
         a->supports[1] = kSupportReady;
       },
       {{kSupport, kUsable}, {kTalk, kHidden}},
       false},
      {"a talk with the partner hides Support",
       {".....", ".AB..", "....."},
       kFootClass,
       {},
       [&](MapUnit* a) {
         character(1, kSupporter);
         character(2, kTalkingPartner);
         // Index 0 is the talking partner. The points are high enough for Support, as in the case
         // before, so only the chapter's talk event explains why it is hidden.
         a->supports[0] = kSupportReady;
       },
       {{kTalk, kUsable}, {kSupport, kHidden}},
       false},
      {"steal with room for the item",
       {".....", ".AE..", "....."},
       kUnitActionMenuThiefClass,
       {kUnitActionMenuSwordItem},
       [](MapUnit*) {},
       {{kSteal, kUsable}},
       false},
      {"steal with five items",
       {".....", ".AE..", "....."},
       kUnitActionMenuThiefClass,
       {kUnitActionMenuSwordItem, kUnitActionMenuSwordItem, kUnitActionMenuSwordItem,
        kUnitActionMenuSwordItem, kUnitActionMenuSwordItem},
       [](MapUnit*) {},
       {{kSteal, kGreyed}},
       false},
  };
  // The order inside the loop matters: Reset clears the last case, Build places the units, and
  // arrange can only then change them. The availabilities are read last.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    MapUnit* unit = Build(c.rows, c.klass, c.items);
    c.arrange(unit);
    const Offers offers = Ask();
    for (const auto& [id, state] : c.expected) {
      SCOPED_TRACE(id);
      // at() throws when a command is missing from the menu table, so a wrong id cannot pass as a
      // hidden command.
      EXPECT_EQ(offers.at(id), state);
    }
    if (!c.othersHidden) continue;
    // For cases that claim the full menu, each command not named in the case must be hidden. This
    // catches a command that appears where it should not, which the loop above would miss.
    for (const auto& [id, state] : offers) {
      if (!c.expected.count(id)) {
        EXPECT_EQ(state, kHidden) << "command " << id;
      }
    }
  }
}

// Choosing a greyed command must answer with the cancel sound and a help box that gives the
// reason, keep the menu open and write nothing to the action data.
TEST_F(UnitActionMenuTest, AGreyedCommandShowsItsHelpAndLeavesTheActionAlone) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    int klass;
    std::vector<uint16_t> items;
    std::function<void(MapUnit*)> arrange;
    int id;
    int help;
  };
  const Case cases[] = {
      {"a ballista with no uses",
       {".....", ".A..E", "....."},
       kBallistaClass,
       {},
       [](MapUnit* a) {
         AddBallistaEntry(a->x, a->y, kUnitActionMenuBallista);
         a->state |= kUnitOnBallista;
       },
       kBallistaAttack,
       2106},
      {"stealing with five items",
       {".....", ".AE..", "....."},
       kUnitActionMenuThiefClass,
       {kUnitActionMenuSwordItem, kUnitActionMenuSwordItem, kUnitActionMenuSwordItem,
        kUnitActionMenuSwordItem, kUnitActionMenuSwordItem},
       [](MapUnit*) {},
       kSteal,
       2116},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    MapUnit* unit = Build(c.rows, c.klass, c.items);
    c.arrange(unit);
    // A non-zero pattern makes stray writes visible. Had the action data been cleared, a handler
    // that wrote zeros to it would go unnoticed.
    std::memset(&gActionData, 0x5A, sizeof gActionData);
    OpenActionMenu();
    // The copy is taken after the menu opens, so whatever opening does to the action data is not
    // blamed on the command.
    const ActionData before = gActionData;
    MenuItemProc* item = ShownItem(c.id);
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(item->availability, kGreyed);

    // The handler is called directly, with no menu loop to act on its result. The checks below
    // therefore see only what the handler itself did.
    EXPECT_EQ(item->definition->onSelect(FindMenu(), item), kMenuActionSoundCancel);
    const HelpBoxProc* box = FindHelpBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->textId, c.help);
    EXPECT_EQ(std::memcmp(&gActionData, &before, sizeof before), 0);
    EXPECT_NE(FindMenu(), nullptr);
    CloseAllMenus();
  }
}

// The availability check has a side effect: when the phantom's record is dead or gone, it clears
// the record's state and then offers the summon. Both the answer and the state left behind are
// checked.
TEST_F(UnitActionMenuTest, SummonRepairsAFallenPhantomAndHidesALiveOne) {
  struct Case {
    const char* name;
    int summoner;
    // A state of 0x4 is the dead case and 0x10008 combines two bits, 0x10000 and 0x8; either must
    // end at 0. A phantom already at 0 counts as alive, which hides the command.
    int phantomState;  // -1: no phantom
    int expected;
    uint32_t stateAfter;
  };
  const Case cases[] = {
      {"a dead phantom is brought back", kUnitActionMenuSummoner, 0x4, kUsable, 0},
      {"an undeployed and gone phantom is brought back", kUnitActionMenuSummoner, 0x10008, kUsable, 0},
      {"a live phantom is already summoned", kUnitActionMenuSummoner, 0, kHidden, 0},
      {"no phantom yet", kUnitActionMenuSummoner, -1, kUsable, 0},
      {"not a summoner", kUnitActionMenuPlainCharacter, -1, kHidden, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    MapUnit* unit = Build({".....", "..A..", "....B"}, kUnitActionMenuSummonerClass);
    unit->character = CharacterSheetOf(c.summoner);
    MapUnit* phantom = UnitBySlot(2);
    if (c.phantomState < 0) {
      // Wiping the slot leaves no phantom in the party, since B's slot is the one the other cases
      // use for it.
      WipeUnitRecord(phantom);
    } else {
      phantom->character = CharacterSheetOf(kUnitActionMenuPhantom);
      phantom->state = static_cast<uint32_t>(c.phantomState);
    }
    // The search has no end check and relies on the summon command being in the table. The item's
    // distance from the table's start is its index, as the menu would pass it.
    const MenuItemDef* item = kUnitActionMenu.items;
    while (item->itemId != kSummon) ++item;

    EXPECT_EQ(SummonAvailability(item, static_cast<int>(item - kUnitActionMenu.items)), c.expected);
    // Without a phantom there is no state to compare, so these cases check only the answer.
    if (c.phantomState >= 0) {
      EXPECT_EQ(phantom->state, c.stateAfter);
    }
  }
}

TEST_F(UnitActionMenuTest, DancingAimsAtTheAlliesThatActedUnlessARingHasTargets) {
  struct Case {
    const char* name;
    std::vector<uint16_t> items;
    int allyStatus;
    bool ringList;
  };
  // B, beside the dancer, has acted; a ring's targets are neighbours free of
  // any status, so a poisoned B is a dance target and no ring target.
  const Case cases[] = {
      {"a ring with no target: B is danced for", {kRingItem}, kStatusPoison, false},
      {"no ring: B is danced for", {}, kStatusPoison, false},
      {"a ring with a status-free neighbour opens the ring list", {kRingItem}, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    Build({".....", ".AB..", "....."}, kDancerClass, c.items);
    MapUnit* ally = UnitBySlot(2);
    // Having acted is what makes B worth dancing for. It holds in the three cases alike, so only
    // the ring and B's status decide which way the command goes.
    ally->state |= kUnitActed;
    ally->status = static_cast<uint16_t>(c.allyStatus);
    OpenActionMenu();
    // 0x55 is the item id of the dance command.
    MenuItemProc* dance = ShownItem(0x55);
    ASSERT_NE(dance, nullptr);
    ASSERT_EQ(dance->availability, kUsable);

    MenuProc* actionMenu = FindMenu();
    // One command leads two ways: with a ring that has a target it opens the ring list, otherwise
    // it goes straight to choosing whom to dance for. The two paths return different results.
    const MenuAction result = dance->definition->onSelect(actionMenu, dance);
    if (c.ringList) {
      EXPECT_EQ(result, 0x17);
      // Closing the action menu first makes sure that FindMenu below finds the ring list and not
      // the menu it was opened from.
      CloseMenu(actionMenu);  // as the result asks
      MenuProc* menu = FindMenu();
      ASSERT_NE(menu, nullptr);
      EXPECT_EQ(menu->definition, &kRingListMenu);
    } else {
      EXPECT_EQ(result, 0x27);
      // B must be the sole candidate, which also shows that the dancer does not aim at itself.
      ASSERT_EQ(GetTargetCandidateCount(), 1);
      EXPECT_EQ(GetTargetCandidate(0)->unitId, 2);
    }
    CloseAllMenus();
  }
}

// After a move the range display has cycled its blue squares through
// background palette 4, the item icons' bank, and its squares' tiles may
// stand where icons were: every list of item lines opened from the action
// menu (and the repair staff's list of the target's items) loads the icons'
// colours into palettes 4 and 5 again and starts the icons afresh, before
// its lines are drawn.
TEST_F(UnitActionMenuTest, EveryListOfItemLinesLoadsTheIconColoursAfterAMove) {
  constexpr uint32_t kUnitActionMenuIconPalettes = 0x087AA9C0;
  constexpr int kStaleIcon = 200;  // an icon none of the lists draws
  // 32 colours of two bytes each fill two palettes of 16. Each value is different, 0x100 to 0x11F,
  // so a load from the wrong offset or into the wrong place shows up.
  for (uint32_t i = 0; i < 32; ++i)
    rom_.Builder().Put16(kUnitActionMenuIconPalettes + 2 * i, static_cast<uint16_t>(0x100 + i));
  rom_.Install();
  // Each case opens its list as its command does and gives the menu that
  // opened, if any.
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    int klass;
    std::vector<uint16_t> items;
    std::function<void(MapUnit*)> open;
  };
  // Builds an opener for a list reached through a command. The command number is captured by value
  // because the returned function outlives this call.
  const auto select = [](int command) {
    return [command](MapUnit*) {
      OpenActionMenu();
      MenuItemProc* item = ShownItem(command);
      ASSERT_NE(item, nullptr) << "command " << command;
      MenuProc* actionMenu = FindMenu();
      item->definition->onSelect(actionMenu, item);
      // Since the handler is called directly, nothing else closes the action menu. It is closed
      // only after the handler ran, as the handler receives it as an argument.
      CloseMenu(actionMenu);
    };
  };
  const Case cases[] = {
      {"item list", {".....", ".A...", "....."}, kFootClass, {kUnitActionMenuSwordItem}, OpenItemList},
      {"staff list", {".....", ".A...", "....."}, kFootClass, {kUnitActionMenuSwordItem}, OpenStaffList},
      {"attack list",
       {".....", ".AE..", "....."},
       kFootClass,
       {kUnitActionMenuSwordItem},
       select(kUnitActionMenuAttack)},
      {"steal list",
       {".....", ".AE..", "....."},
       kUnitActionMenuThiefClass,
       {kUnitActionMenuSwordItem},
       [](MapUnit*) {
         // A candidate starts with its tile, then the unit id and a detail value: here the enemy
         // at (2, 1). The two null pointers are not needed when the handler is called by itself.
         TargetCandidate candidate{2, 1, kFirstEnemy, 0, nullptr, nullptr};
         StealTargetSelSelect(nullptr, &candidate);
       }},
      {"repair list",
       {".....", ".AB..", "....."},
       kFootClass,
       {kUnitActionMenuSwordItem},
       [](MapUnit*) {
         // The sheet gives a new sword 40 uses, so one with 10 left is worn and can be repaired.
         UnitBySlot(2)->items[0] = 10 << 8 | kUnitActionMenuSword;  // worn
         TargetCandidate candidate{2, 1, 2, 0, nullptr, nullptr};
         RepairTargetSelSelect(nullptr, &candidate);
       }},
      {"ring list",
       {".....", ".AB..", "....."},
       kDancerClass,
       {kRingItem},
       [&select](MapUnit*) {
         UnitBySlot(2)->state |= kUnitActed;  // no dance for B: the ring's targets alone
         select(0x55)(nullptr);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    MapUnit* unit = Build(c.rows, c.klass, c.items);
    // Both palettes start with a colour that is not among the 32 expected ones, so the check below
    // passes only if the list really loaded them.
    std::fill_n(gPaletteBuffer + 16 * kIconPaletteBank, 32, 0x7D65);  // a range colour
    // Both tables store their numbers plus one, leaving 0 for none: slot 0 is written as 1 and
    // icon 200 as 201. The two entries have to agree, as they describe the same pairing from
    // either side.
    gIconCache.slotOfIcon[kStaleIcon] = 1;  // an icon the squares' tiles have since replaced
    gIconCache.iconOfSlot[0] = kStaleIcon + 1;
    c.open(unit);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(gPaletteBuffer[16 * kIconPaletteBank + i], 0x100 + i) << i;
    // Zero means the icon has no slot any more. None of the lists draws icon 200, so only a fresh
    // start of the icon cache can have removed it.
    EXPECT_EQ(gIconCache.slotOfIcon[kStaleIcon], 0);
    CloseAllMenus();
  }
}

TEST_F(UnitActionMenuTest, ChoosingAWeaponPutsItFirstAndAimsWithIt) {
  // The bow reaches F two tiles away, the sword E beside the unit.
  MapUnit* unit = Build({"......", ".AEF..", "......"}, kFootClass, {kBowItem, kUnitActionMenuSwordItem});
  // Row 1 of the weapon list stands for item slot 1, which holds the sword, while the bow is first
  // in slot 0.
  const MenuItemDef* swordRow = &kWeaponListMenu.items[1];
  ASSERT_EQ(swordRow->isAvailable(swordRow, 1), kUsable);
  // A bare item with its definition and index is enough here, because the handler is called
  // directly and no menu is open.
  MenuItemProc item{};
  item.definition = swordRow;
  item.index = 1;
  // A value other than 0 beforehand shows that the handler sets the slot itself; after the weapon
  // moves to the front, slot 0 is the right one.
  gActionData.itemSlot = 3;

  EXPECT_EQ(WeaponListSelect(nullptr, &item), 0x27);
  EXPECT_EQ(unit->items[0], kUnitActionMenuSwordItem);
  EXPECT_EQ(unit->items[1], kBowItem);
  EXPECT_EQ(gActionData.itemSlot, 0);
  // A is at (1, 1), E at (2, 1) and F at (3, 1). The sword reaches distance 1, so E is the only
  // candidate; aiming with the bow would have given F instead.
  ASSERT_EQ(GetTargetCandidateCount(), 1);
  EXPECT_EQ(GetTargetCandidate(0)->unitId, kFirstEnemy);
}

TEST_F(UnitActionMenuTest, AWallCandidateIsAimedAtByItsTile) {
  MapUnit* unit = Build({".....", ".A...", "....."}, kFootClass, {kUnitActionMenuSwordItem});
  // Unit id 0 marks a candidate that is no unit, and the last number, 7, is the wall's remaining
  // strength. It has to reach both the action's detail and the battle target's hit points.
  TargetCandidate wall{2, 1, 0, 7, nullptr, nullptr};

  AttackTargetSelSwitchIn(nullptr, &wall);
  EXPECT_EQ(gActionData.targetX, 2);
  EXPECT_EQ(gActionData.targetY, 1);
  EXPECT_EQ(gActionData.targetDetail, 7);
  EXPECT_EQ(gBattleTarget.unit.x, 2);
  EXPECT_EQ(gBattleTarget.unit.y, 1);
  EXPECT_EQ(gBattleTarget.unit.hp, 7);

  // Cleared so that the values checked below come from the selection and are not left over from
  // moving the cursor onto the wall.
  gActionData.targetX = gActionData.targetY = gActionData.targetDetail = 0;
  EXPECT_EQ(AttackTargetSelSelect(nullptr, &wall), 0x17);
  EXPECT_EQ(gActionData.actionId, kUnitActionAttack);
  // The target stays 0 for a wall, so whatever carries out the attack must go by the tile and the
  // detail instead of a unit id.
  EXPECT_EQ(gActionData.target, 0);
  EXPECT_EQ(gActionData.targetX, 2);
  EXPECT_EQ(gActionData.targetY, 1);
  EXPECT_EQ(gActionData.targetDetail, 7);
  EXPECT_EQ(unit->x, 1);
}

TEST_F(UnitActionMenuTest, AttackSelectAndCancelWaitForARunningEvent) {
  Build({".....", ".AE..", "....."}, kFootClass, {kUnitActionMenuSwordItem});
  TargetCandidate enemy{2, 1, kFirstEnemy, 0, nullptr, nullptr};
  // The event proc only has to exist for an event to count as running; its tree is not run in this
  // test.
  ProcSpawn(kMainEventProcScript, 5);
  ASSERT_TRUE(IsEventRunning());

  // While the event runs, both handlers return 0 and change nothing: no action is chosen and no
  // lock is taken. The same selection succeeds below once the event is gone.
  EXPECT_EQ(AttackTargetSelSelect(nullptr, &enemy), 0);
  EXPECT_EQ(AttackTargetSelCancel(nullptr, &enemy), 0);
  EXPECT_EQ(gActionData.actionId, kUnitActionNone);
  EXPECT_EQ(logicLock, 0);

  EndProcsOfScript(kMainEventProcScript);
  EXPECT_EQ(AttackTargetSelSelect(nullptr, &enemy), 0x17);
  EXPECT_EQ(gActionData.actionId, kUnitActionAttack);
  EXPECT_EQ(gActionData.target, kFirstEnemy);
}

// A is the active unit and B the chosen candidate in both cases; only who starts out carrying C
// differs. The hand-over happens at once on selection, along with the slide animation.
TEST_F(UnitActionMenuTest, TakeAndGiveHandTheCarriedUnitOver) {
  struct Case {
    const char* name;
    bool give;
    int giver;
    int taker;
    // The slide runs from giver to taker: giving goes from (1, 1) to (2, 1), to the right, and
    // taking goes from (2, 1) to (1, 1), to the left.
    int direction;
  };
  // A (1) stands at (1, 1), B (2) at (2, 1); C (3) is carried.
  const Case cases[] = {
      {"give to the right", true, 1, 2, kStepRight},
      {"take from the right", false, 2, 1, kStepLeft},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    Build({".....", ".AB..", "...C."});
    MapUnit* giver = UnitBySlot(c.giver);
    MapUnit* taker = UnitBySlot(c.taker);
    MapUnit* carried = UnitBySlot(3);
    // The giver must really be carrying C before the handler runs, as the hand-over moves an
    // existing rescue.
    RescueUnit(giver, carried);
    TargetCandidate other{2, 1, 2, 0, nullptr, nullptr};

    const MenuAction result =
        c.give ? GiveTargetSelSelect(nullptr, &other) : TakeTargetSelSelect(nullptr, &other);

    EXPECT_EQ(result, 0x17);
    EXPECT_EQ(gActionData.actionId, c.give ? kUnitActionGive : kUnitActionTake);
    EXPECT_EQ(gActionData.target, 2);
    EXPECT_FALSE(giver->state & kUnitCarrying);
    EXPECT_TRUE(taker->state & kUnitCarrying);
    // The rescue field works both ways: on the carrier it holds the carried unit's id, and on the
    // carried unit the carrier's. Both must change hands together.
    EXPECT_EQ(taker->rescue, 3);
    EXPECT_EQ(carried->rescue, c.taker);
    // A carried unit shares its carrier's position, so C's coordinates have to jump to the taker
    // even while the slide is still to be shown.
    EXPECT_EQ(carried->x, taker->x);
    EXPECT_EQ(carried->y, taker->y);
    // The slide sets off from the giver's tile towards the taker's.
    Proc* slide = ProcFindByScript(kKoidoDetachedScript);
    ASSERT_NE(slide, nullptr);
    const KoidoState* state = ProcUserArea<KoidoState>(slide);
    EXPECT_EQ(state->unit, carried);
    EXPECT_EQ(state->direction, c.direction);
    EndProcsOfScript(kKoidoDetachedScript);
  }
}

TEST_F(UnitActionMenuTest, TheStealListOffersOnlyTheStealableItems) {
  Build({".....", ".AE..", "....."}, kUnitActionMenuThiefClass, {kUnitActionMenuSwordItem});
  MapUnit* enemy = UnitBySlot(kFirstEnemy);
  // The sword comes first so that the gem's slot, 1, differs from the default 0. That way the item
  // slot checked at the end cannot be right by accident.
  enemy->items[0] = kUnitActionMenuSwordItem;
  enemy->items[1] = kGemItem;
  enemy->items[2] = 0;
  TargetCandidate candidate{2, 1, kFirstEnemy, 0, nullptr, nullptr};

  EXPECT_EQ(StealTargetSelSelect(nullptr, &candidate), 0);
  EXPECT_EQ(gActionData.target, kFirstEnemy);
  MenuProc* menu = FindMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->definition, &kStealListMenu);
  ASSERT_EQ(menu->itemCount, 2);  // the empty slots are hidden
  MenuItemProc* sword = menu->items[0];
  MenuItemProc* gem = menu->items[1];
  EXPECT_EQ(sword->availability, kGreyed);
  EXPECT_EQ(gem->availability, kUsable);

  // An item that cannot be stolen stays in the list but is greyed: choosing it brings up help text
  // 2103 and sets no action.
  EXPECT_EQ(StealListSelect(menu, sword), kMenuActionSoundCancel);
  ASSERT_NE(FindHelpBox(), nullptr);
  EXPECT_EQ(FindHelpBox()->textId, 2103);
  EXPECT_EQ(gActionData.actionId, kUnitActionNone);

  EXPECT_EQ(StealListSelect(menu, gem), 0x17);
  EXPECT_EQ(gActionData.actionId, kUnitActionSteal);
  // The slot is the gem's place in the enemy's inventory, not in the thief's.
  EXPECT_EQ(gActionData.itemSlot, 1);
  CloseAllMenus();
}

TEST_F(UnitActionMenuTest, TheStaffCommandShowsTheReachOfItsUsableStaves) {
  constexpr int kTorch = 86;  // usable under fog
  ItemSheet torch = Item(kTorch, kItemStaff, 4, 5, 0);
  // The range byte 0x12 means a reach of 1 to 2.
  torch.range = 0x12;
  rom_.PutItem(kTorch, torch);
  rom_.Install();
  MapUnit* unit = Build({".......", ".......", ".......", "...A...", ".......", ".......", "......."},
                        kFootClass, {5 << 8 | kTorch});
  // The torch is usable only under fog, so this must be set before the command looks for usable
  // staves; without it there would be no reach to show.
  gPlayState.fogVision = 3;
  MenuItemProc item{};

  StaffSwitchIn(nullptr, &item);
  Proc* display = ProcFindByScript(kRangeDisplayScript);
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(ProcUserArea<RangeDisplayState>(display)->mask, 0x5);
  // A stands at (3, 3) on a 7 by 7 map. Its own tile, at distance 0, is below the least reach; the
  // tiles at distances 1 and 2 are marked, and the one at distance 3 is not.
  EXPECT_EQ(gBattleMapGrids.RangeMap[unit->y][unit->x], 0);
  EXPECT_NE(gBattleMapGrids.RangeMap[unit->y][unit->x + 1], 0);
  EXPECT_NE(gBattleMapGrids.RangeMap[unit->y - 2][unit->x], 0);
  EXPECT_EQ(gBattleMapGrids.RangeMap[unit->y][unit->x + 3], 0);
  // Even the unit's own tile holds 0xFF in the movement map, so no movement squares are shown
  // along with the staff's reach.
  EXPECT_EQ(gBattleMapGrids.MovementMap[unit->y][unit->x], 0xFF);

  StaffSwitchOut(nullptr, &item);
  EXPECT_EQ(ProcFindByScript(kRangeDisplayScript), nullptr);
}

// The attack command shows its red squares while the cursor is on it; the
// display of red squares alone leaves them on background 2 when it ends, so
// leaving the command takes them off too: after Items and B the menu opens
// afresh on Attack, and Wait would otherwise leave them standing.
TEST_F(UnitActionMenuTest, LeavingAttackTakesItsRedSquaresOff) {
  Build({".....", "..AE.", "....."}, kFootClass, {kUnitActionMenuSwordItem});
  // Counts the non-empty entries of background 2's 32 by 32 map, which is where the squares are
  // drawn.
  const auto squares = [] {
    const uint16_t* map = BgMapBuffer(2);
    return std::count_if(map, map + 32 * 32, [](uint16_t entry) { return entry != 0; });
  };
  MenuItemProc item{};
  AttackSwitchIn(nullptr, &item);
  // The display draws its squares as its proc runs, so the tree needs some frames before there is
  // anything to count.
  for (int frame = 0; frame < 2; ++frame) ProcRunTree(gProcTreeRoots[4]);
  // Without this check, the final count of zero would also pass if the squares had never been
  // drawn.
  ASSERT_GT(squares(), 0);
  AttackSwitchOut(nullptr, &item);
  ProcRunTree(gProcTreeRoots[4]);
  EXPECT_EQ(ProcFindByScript(kRangeDisplayScript), nullptr);
  EXPECT_EQ(squares(), 0);
}

TEST_F(UnitActionMenuTest, TheStealListIsHeadedByTheTargetsFrameAndName) {
  constexpr int kActorName = 0x700;
  constexpr int kTargetName = 0x701;
  CharacterSheet actor = Character(kUnitActionMenuPlainCharacter, 1);
  // The thief and its victim get different names, so a header that used the acting unit's name
  // would be caught.
  actor.nameTextId = kActorName;
  rom_.PutCharacter(kUnitActionMenuPlainCharacter, actor);
  CharacterSheet target = Character(kRouteThreeOwner, 1);
  target.nameTextId = kTargetName;
  rom_.PutCharacter(kRouteThreeOwner, target);
  rom_.SetText(kActorName, "Annabel");
  rom_.SetText(kTargetName, "Ro");
  // The first two bytes are the width and height, each less one, followed by 16-bit tile entries
  // with the low byte first: tiles 5 and 6.
  const uint8_t frame[] = {1, 0, 0x05, 0x00, 0x06, 0x00};  // 2 x 1 tiles
  rom_.PutBytes(0x087B6F40, frame);
  rom_.Install();
  Build({".....", ".AE..", "....."}, kUnitActionMenuThiefClass, {kUnitActionMenuSwordItem});
  // The characters are assigned after Build, because Build gives the units its own; the renamed
  // sheets are already installed by then.
  UnitBySlot(1)->character = CharacterSheetOf(kUnitActionMenuPlainCharacter);
  UnitBySlot(kFirstEnemy)->character = CharacterSheetOf(kRouteThreeOwner);
  // Both layers start empty, so each non-zero entry checked below was written by opening the list.
  for (int layer : {0, 1}) FillBgMap(BgMapBuffer(layer), 0);
  TargetCandidate candidate{2, 1, kFirstEnemy, 0, nullptr, nullptr};

  EXPECT_EQ(StealTargetSelSelect(nullptr, &candidate), 0);

  // The frame block goes into the frame layer over the list, on the window
  // tiles.
  EXPECT_EQ(BgMapBuffer(1)[14], 0x1005);
  EXPECT_EQ(BgMapBuffer(1)[15], 0x1006);
  // The name field, 56 pixels at column 19 of rows 1 and 2, holds the
  // target's name, the last text the header read.
  EXPECT_STREQ(gMessageTextArea.decoded, "Ro");
  for (int row = 0; row < 2; ++row) {
    for (int column = 0; column < 7; ++column) {
      SCOPED_TRACE(testing::Message() << "row " << row << " column " << column);
      // 56 pixels are seven tiles of 8. With 32 entries to a row, the field starts at 1 * 32 + 19
      // = 51 and ends at 2 * 32 + 25 = 89.
      EXPECT_NE(BgMapBuffer(0)[(1 + row) * 32 + 19 + column], 0);
    }
  }
  CloseAllMenus();
}

TEST_F(UnitActionMenuTest, BackThroughTheCameraTheUnitStaysClearOfTheHelpBoxBand) {
  // Sixteen rows: the camera may scroll down to 96.
  std::vector<std::string> rows(16, ".....");
  rows[9] = "..A..";
  Build(rows, kFootClass, {kUnitActionMenuSwordItem});
  // Sixteen rows of 16 pixels are 256, and the screen shows 160 of them, which gives the limit of
  // 96.
  SetCameraLimitsForMap(5, 16);
  gMapScreenState.cameraY = 0;
  // The standard margins alone would stop at 144 - 112 = 32.
  ASSERT_TRUE(CameraPositionForTile(2, 9, nullptr, nullptr));

  EXPECT_EQ(CancelToActionMenuWithCamera(nullptr, nullptr), 0x19);
  // The camera needs several frames to travel, and the menu opens only after it arrives. The bound
  // of 60 keeps a menu that never opens from hanging the test.
  for (int frame = 0; frame < 60 && !FindMenu(); ++frame) ProcRunTree(gProcTreeRoots[3]);
  MenuProc* menu = FindMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->definition, &kUnitActionMenu);
  // Row 9 begins at 9 * 16 = 144 pixels. The camera stops at 144 - 96 = 48, so the unit appears 96
  // pixels from the top, 16 higher than the standard margins would leave it.
  EXPECT_EQ(gMapScreenState.cameraY, 144 - 96);
  CloseAllMenus();
  // Closing the menu must bring the lock back to 0; a hold left over from the camera's move would
  // keep the map frozen.
  EXPECT_EQ(logicLock, 0);
}

// Three ways lead back to the action menu, and they differ in the result they hand to the
// selection or list that called them.
TEST_F(UnitActionMenuTest, EveryWayBackReopensTheActionMenu) {
  struct Case {
    const char* name;
    std::function<MenuAction()> back;
    MenuAction result;
  };
  const Case cases[] = {
      {"from a selection", [] { return CancelToActionMenu(nullptr, nullptr); }, 0x19},
      {"from a selection through the camera", [] { return CancelToActionMenuWithCamera(nullptr, nullptr); },
       0x19},
      {"from a list", [] { return CancelToActionMenuFromList(nullptr, nullptr); }, 0x3B},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    Build({".....", "..A..", "....."}, kFootClass, {kUnitActionMenuSwordItem});

    EXPECT_EQ(c.back(), c.result);
    // The menu is opened by a proc and not within the call, so a few frames have to run before it
    // can be found.
    for (int frame = 0; frame < 4; ++frame) ProcRunTree(gProcTreeRoots[3]);
    MenuProc* menu = FindMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->definition, &kUnitActionMenu);
    // Whatever the way back locked while waiting must be released by now, or the count would be 2
    // or more.
    EXPECT_EQ(logicLock, 1);  // the menu's own hold alone
    CloseAllMenus();
  }
}

}  // namespace
