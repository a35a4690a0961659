// The map menus played headless by injected keys on a small chapter of four
// player units and two enemies: unit 1 attacks through the action menu, the
// weapon list and the target selection (stepping through both candidates),
// with a sword that always hits; unit 2 trades an item to unit 3; unit 3,
// given a sixth item, sends one to the convoy from the discard screen, then
// opens its item list and the first item's commands, answers No to
// discarding it and waits; unit 4 heals
// unit 2 with a staff. The action record is logged whenever it changes, the
// inventories, hit points and convoy at every free-cursor step, so the
// attack's damage and the sword's wear show, and the text each menu and
// window shows once it has settled (every menu is read before its keys);
// the log equals the pinned log in golden/.
//
// To write the log anew after a deliberate change, run the test with
// KVD_UPDATE_GOLDEN=1 and read the difference before committing it.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "data/unit_action_menu_data.h"
#include "engine/core/bit_field.h"
#include "engine/core/key_state.h"
#include "engine/core/main_loop.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/display/anim_sprite.h"
#include "engine/display/sprite_layers.h"
#include "engine/sound/music_player.h"
#include "engine/ui/menu.h"
#include "events/event_interpreter.h"
#include "events/event_triggers.h"
#include "flow/chapter_start.h"
#include "flow/world_map.h"
#include "mapplay/battle_map_main.h"
#include "mapplay/camera_glide.h"
#include "mapplay/menus/item_discard.h"
#include "mapplay/menus/trade_screen.h"
#include "mapplay/player_phase.h"
#include "mapplay/windows/map_popups.h"
#include "mapplay/windows/side_windows.h"
#include "port/core/fresh_state.h"
#include "port/core/memory_map.h"
#include "rules/action_data.h"
#include "rules/convoy.h"
#include "rules/items.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/mapview/move_unit.h"
#include "rules/save/save_memory.h"
#include "rules/unit_create.h"
#include "rules/unit_table.h"
#include "tests/harness/event_script.h"
#include "tests/harness/golden.h"
#include "tests/harness/map/ascii_chapter.h"
#include "tests/harness/map_play_keys.h"
#include "tests/harness/map_play_recorder.h"
#include "tests/harness/menu_texts.h"
#include "tests/harness/readable_font.h"
#include "tests/harness/save/faulty_save_ram.h"
#include "tests/harness/ui/interface_test_support.h"
#include "tests/harness/world_map_nodes.h"
#include "tests/mapplay/map_play_chapter.h"

namespace {

constexpr int kMenusE2eChapter = 3;  // one with the convoy
constexpr int kMenusE2ePlayerSong = 30;
constexpr int kMenusE2eEnemySong = 31;
constexpr int kMenusE2eOtherSong = 32;
constexpr int kMenusE2ePlayerSide = 0;
constexpr int kMenusE2eEnemySide = 2;
constexpr int kMenusE2eReadFrames = 12;    // a menu rests this long before its keys
constexpr int kMenusE2eFrameLimit = 3000;  // for any one wait; a stuck chapter fails instead of hanging

constexpr int kMenusE2eNames = 0xA00;      // character c's name is this text plus c
constexpr int kMenusE2eItemNames = 0xA10;  // item k's name is this text plus k

constexpr int kMenusE2eSword = 1;
constexpr int kMenusE2eHealStaff = 75;  // heals an adjacent unit
constexpr int kNewItem = 7;             // the sixth item unit 3 is given
constexpr int kMenusE2eAttack = 0x4F;
constexpr int kMenusE2eStaff = 0x51;
constexpr int kMenusE2eItems = 0x67;
constexpr int kTrade = 0x68;
constexpr int kWaitCommand = 0x6B;

struct MenusE2ePlacement {
  int id;  // the slot the loading gives it
  int character;
  int side;
  int x, y;
  std::vector<int> items;
};
const MenusE2ePlacement kMenusE2eUnits[] = {
    {0x01, 1, kMenusE2ePlayerSide, 2, 3, {kMenusE2eSword}},      //
    {0x02, 2, kMenusE2ePlayerSide, 2, 6, {2}},                   //
    {0x03, 3, kMenusE2ePlayerSide, 3, 6, {3, 4, 5, 6}},          //
    {0x04, 4, kMenusE2ePlayerSide, 6, 7, {kMenusE2eHealStaff}},  //
    {0x81, 5, kMenusE2eEnemySide, 6, 2, {}},                     //
    {0x82, 6, kMenusE2eEnemySide, 6, 4, {}},                     //
};

enum class MenusE2eWait {
  kIdle,         // the player phase's free cursor, settled, the camera still
  kDestination,  // the destination choice
  kMenu,         // a menu open
  kSelection,    // a target selection running
  kTrade,        // the trade screen open
};

// One step of play: a note for the log, a wait, the cursor walked to a
// tile (x < 0: where it is), then keys made when the wait is over (a menu's
// hand is where the game put it only then).
struct MenusE2eStep {
  const char* note;
  MenusE2eWait wait;
  int x, y;
  std::function<KeyScript()> keys;
};

std::vector<MenusE2eStep> Play() {
  return {
      {"select unit 1", MenusE2eWait::kIdle, 2, 3, TapA},
      {"move it between the enemies", MenusE2eWait::kDestination, 6, 3, TapA},
      {"Attack", MenusE2eWait::kMenu, -1, -1, [] { return Pick(kMenusE2eAttack); }},
      {"the sword", MenusE2eWait::kMenu, -1, -1, TapA},
      {"step to the other enemy and back, then A", MenusE2eWait::kSelection, -1, -1,
       [] { return KeyScript{}.Tap(kKeyDown, 4).Tap(kKeyUp, 4).Tap(kKeyA); }},
      {"select unit 2", MenusE2eWait::kIdle, 2, 6, TapA},
      {"stay", MenusE2eWait::kDestination, -1, -1, TapA},
      {"Trade", MenusE2eWait::kMenu, -1, -1, [] { return Pick(kTrade); }},
      {"trade with unit 3", MenusE2eWait::kSelection, -1, -1, TapA},
      {"hand unit 3 the first item and leave", MenusE2eWait::kTrade, -1, -1,
       [] { return KeyScript{}.Idle(30).Tap(kKeyA, 8).Tap(kKeyA, 8).Tap(kKeyB, 8); }},
      {"Wait", MenusE2eWait::kMenu, -1, -1, [] { return Pick(kWaitCommand); }},
      {"unit 3 is given a sixth item", MenusE2eWait::kIdle, -1, -1,
       [] {
         // As a chest or a village would give it: the unit chosen, the
         // hover windows gone.
         EndMapSideWindows();
         StartItemDiscard(UnitBySlot(3), kNewItem | 10 << 8, ProcFindByScript(kPlayerPhaseScript));
         return KeyScript{};
       }},
      {"send its second item to the convoy", MenusE2eWait::kMenu, -1, -1,
       [] { return KeyScript{}.Tap(kKeyDown, 4).Tap(kKeyA).Idle(10).Tap(kKeyA).Idle(2); }},
      {"select unit 3", MenusE2eWait::kIdle, 3, 6, TapA},
      {"stay", MenusE2eWait::kDestination, -1, -1, TapA},
      {"Items", MenusE2eWait::kMenu, -1, -1, [] { return Pick(kMenusE2eItems); }},
      {"the first item's commands", MenusE2eWait::kMenu, -1, -1, TapA},
      {"Discard, and No to its question", MenusE2eWait::kMenu, -1, -1,
       [] { return KeyScript{}.Tap(kKeyDown).Tap(kKeyA).Idle(kMenusE2eReadFrames).Tap(kKeyA); }},
      {"back to the unit's commands", MenusE2eWait::kMenu, -1, -1, [] { return KeyScript{}.Tap(kKeyB); }},
      {"Wait", MenusE2eWait::kMenu, -1, -1, [] { return Pick(kWaitCommand); }},
      {"unit 2 is wounded", MenusE2eWait::kIdle, -1, -1,
       [] {
         UnitBySlot(2)->hp = 9;
         return KeyScript{}.Idle(1);
       }},
      {"select unit 4", MenusE2eWait::kIdle, 6, 7, TapA},
      {"move it below unit 2", MenusE2eWait::kDestination, 2, 7, TapA},
      {"Staff", MenusE2eWait::kMenu, -1, -1, [] { return Pick(kMenusE2eStaff); }},
      {"the staff", MenusE2eWait::kMenu, -1, -1, TapA},
      {"heal unit 2", MenusE2eWait::kSelection, -1, -1, TapA},
  };
}

const ProcCommand kMenusE2eControllerScript[] = {ProcCmdName("CONTROLLER"), ProcCmdHalt(), ProcCmdEnd()};

// The fields of the action record a menu writes.
std::string ActionText() {
  const ActionData& a = gActionData;
  std::ostringstream text;
  text << "action " << int{a.actionId} << " subject " << int{a.subject} << " target " << int{a.target}
       << " slot " << int{a.itemSlot} << " at " << int{a.targetX} << "," << int{a.targetY} << " detail "
       << int{a.targetDetail};
  return text.str();
}

std::string UnitsText() {
  std::ostringstream text;
  for (const MenusE2ePlacement& p : kMenusE2eUnits) {
    const MapUnit* unit = UnitBySlot(p.id);
    text << "unit " << p.id << " hp " << int{unit->hp} << " items";
    for (uint16_t item : unit->items) text << " " << (item & 0xFF) << "x" << (item >> 8);
    text << "\n";
  }
  text << "convoy";
  for (uint16_t item : gConvoy)
    if (item) text << " " << (item & 0xFF) << "x" << (item >> 8);
  text << "\n";
  return text.str();
}

class MenusEndToEndTest : public MapPlayChapterTest {
 protected:
  void SetUp() override {
    MapPlayChapterTest::SetUp();
    PutWalkingClass(kFootClass, 5, FootCosts());
    // Named, so that the menus and windows read.
    static const char* const kUnitNames[] = {"Ash", "Bram", "Cole", "Dara", "Orm", "Vex"};
    for (int character = 1; character <= 6; ++character) {
      CharacterSheet sheet = Character(character, kFootClass);
      sheet.baseHp = 18;
      sheet.nameTextId = static_cast<uint16_t>(kMenusE2eNames + character);
      rom_.SetText(sheet.nameTextId, kUnitNames[character - 1]);
      rom_.PutCharacter(character, sheet);
    }
    ItemSheet sword = Item(kMenusE2eSword, kItemWeapon, 0, 40, 10);
    sword.range = 0x11;
    sword.might = 3;
    sword.hit = 100;  // the attack always lands, so the log shows what it did
    PutNamedItem(sword, "Blade");
    static const char* const kItemNames[] = {"Tonic", "Rope", "Lamp", "Flint", "Bread", "Gem"};
    for (int kind = 2; kind <= kNewItem; ++kind) PutNamedItem(Item(kind, 0, 9, 10, 1), kItemNames[kind - 2]);
    PutNamedItem(Item(kMenusE2eHealStaff, kItemStaff, 4, 5, 0), "Mend");
    PutHelpBoxGraphics(rom_.Builder());
    PutReadableMenuTexts(rom_);
    PutReadableMapWindowTexts(rom_);
    PutReadableFont(rom_.Builder());
    PutReadableWindowSkins(rom_.Builder());
    BuildRom();
    range_square_rom::PutSquares(rom_.Builder());
    rom_.Install();
    BootMapPlayGame();
    recorder_.WatchRangesAndPath();
    recorder_.WatchText();
    for (const MenusE2ePlacement& p : kMenusE2eUnits) recorder_.WatchUnits({p.id});
  }

  void PutNamedItem(ItemSheet sheet, const char* name) {
    sheet.nameTextId = static_cast<uint16_t>(kMenusE2eItemNames + sheet.number);
    rom_.SetText(sheet.nameTextId, name);
    rom_.PutItem(sheet.number, sheet);
  }

  void BuildRom() {
    std::vector<uint8_t> list;
    for (const MenusE2ePlacement& p : kMenusE2eUnits) {
      AppendUnitDefinition(list, p.character, kFootClass, p.side, p.x, p.y, p.items);
    }
    const uint32_t units = PlaceUnitList(list);
    const uint32_t opening = LoadUnitsAndWait(units).End().Place(rom_.Builder());
    AddMapPlayChapter(kMenusE2eChapter, std::vector<std::string>(9, std::string(12, '.')), opening,
                      {kMenusE2ePlayerSong, kMenusE2eEnemySong, kMenusE2eOtherSong});
    AddSilentSongs(rom_.Builder(), {101, 103, 104, 105, 106, 107, 108, 115});
  }

  void Frame(uint16_t keys = 0) {
    RunMapPlayFrame(keys);
    recorder_.Poll();
    const std::string action = ActionText();
    if (action != lastAction_) {
      recorder_.Note(action);
      lastAction_ = action;
    }
    const bool notice = ProcFindByScript(kMapNoticeScript) != nullptr;
    if (notice != noticeShown_) recorder_.Note(notice ? "a notice opens" : "the notice closes");
    noticeShown_ = notice;
  }

  void WaitUntil(const std::function<bool()>& done, const char* what) {
    for (int frame = 0; !done(); ++frame) {
      ASSERT_LT(frame, kMenusE2eFrameLimit)
          << "still waiting: " << what << " cursor " << int{gMapScreenState.cursorX} << ","
          << int{gMapScreenState.cursorY} << " menu " << (FindMenu() != nullptr) << "\n"
          << recorder_.Text();
      Frame();
    }
  }

  bool Waited(MenusE2eWait wait) const {
    switch (wait) {
      case MenusE2eWait::kIdle:
        return recorder_.PhaseRoutineName() == "idle" && logicLock == 0 && MapCursorSettled() &&
               !ProcFindByScript(kCameraGlideScript);
      case MenusE2eWait::kDestination:
        return recorder_.PhaseRoutineName() == "destination" && MapCursorSettled();
      case MenusE2eWait::kMenu: return FindMenu() != nullptr;
      case MenusE2eWait::kSelection: return SelectionRunning();
      case MenusE2eWait::kTrade: return TradeScreenActive != nullptr;
    }
    return false;
  }

  void PlaySteps(const std::vector<MenusE2eStep>& steps) {
    for (const MenusE2eStep& step : steps) {
      WaitUntil([&] { return Waited(step.wait); }, step.note);
      if (HasFatalFailure()) return;
      if (step.wait == MenusE2eWait::kIdle) recorder_.Note("units\n" + UnitsText());
      recorder_.Note(step.note);
      KeyScript keys;
      if (step.x >= 0) keys = CursorPath(gMapScreenState.cursorX, gMapScreenState.cursorY, step.x, step.y);
      // A menu, selection or screen is read before it is answered: its text
      // settles in the log.
      if (step.wait != MenusE2eWait::kIdle && step.wait != MenusE2eWait::kDestination)
        keys.Idle(kMenusE2eReadFrames);
      keys.Then(step.keys());
      for (const KeyRow& row : keys.Rows())
        for (int n = 0; n < row.frames; ++n) Frame(row.keys);
    }
  }

  MapPlayRecorder recorder_;
  std::string lastAction_;
  bool noticeShown_ = false;
};

TEST_F(MenusEndToEndTest, ActionsThroughTheMenusMatchThePinnedLog) {
  Proc* controller = ProcSpawn(kMenusE2eControllerScript, 1);
  gPlayState.chapter = kMenusE2eChapter;
  ASSERT_TRUE(ArrangeChapterNodeKind(kStoryNode));
  recorder_.Start();
  StartChapter(controller);
  PlaySteps(Play());
  ASSERT_FALSE(HasFatalFailure());
  WaitUntil([&] { return Waited(MenusE2eWait::kIdle); }, "the free cursor after the last action");
  ASSERT_FALSE(HasFatalFailure());
  recorder_.Note("units\n" + UnitsText());
  const std::string log = recorder_.Text();

  ExpectMatchesGolden("mapplay", "menus_e2e.log", log);
}

// The map menu, opened by A on an empty tile of a skirmish (where it offers
// the retreat), its hand walked down every entry, and closed by B.
TEST_F(MenusEndToEndTest, TheMapMenuOfASkirmishMatchesThePinnedLog) {
  Proc* controller = ProcSpawn(kMenusE2eControllerScript, 1);
  gPlayState.chapter = kMenusE2eChapter;
  ASSERT_TRUE(ArrangeChapterNodeKind(kStoryNode));
  StartChapter(controller);
  WaitUntil([&] { return Waited(MenusE2eWait::kIdle); }, "the free cursor");
  ASSERT_FALSE(HasFatalFailure());
  // The chapter's node counts as a skirmish once it is under way (a
  // skirmish would first go through its preparations).
  ASSERT_TRUE(ArrangeChapterNodeKind(kSkirmishNode));
  recorder_.Clear();
  recorder_.Start();
  PlaySteps({
      {"the map menu", MenusE2eWait::kIdle, 0, 0, TapA},
      {"down every entry, then B", MenusE2eWait::kMenu, -1, -1,
       [] {
         KeyScript keys;
         for (int n = 0; n < 6; ++n) keys.Tap(kKeyDown).Idle(kMenusE2eReadFrames);
         return keys.Tap(kKeyB);
       }},
  });
  ASSERT_FALSE(HasFatalFailure());
  WaitUntil([&] { return Waited(MenusE2eWait::kIdle); }, "the free cursor again");
  ASSERT_FALSE(HasFatalFailure());
  ExpectMatchesGolden("mapplay", "menus_e2e_map_menu.log", recorder_.Text());
}

}  // namespace
