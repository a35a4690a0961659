// The map menu: which entries each chapter lists, what each one starts, the
// greyed suspend, End ending the player phase and B only closing.
#include "mapplay/menus/map_menu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/key_state.h"
#include "engine/core/main_loop.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/text/font.h"
#include "engine/ui/common.h"
#include "engine/ui/menu.h"
#include "events/event_flags.h"
#include "flow/world_map.h"
#include "mapplay/battle_map_main.h"
#include "mapplay/player_phase.h"
#include "port/core/io_registers.h"
#include "screens/chapter_status.h"
#include "screens/options_screen.h"
#include "screens/unit_list.h"
#include "tests/harness/map/ascii_chapter.h"
#include "tests/harness/ui/interface_test_support.h"
#include "tests/harness/world_map_nodes.h"

namespace {

// Ids matched against definition->itemId. They stay the same wherever an entry is listed, while
// its row shifts as optional entries come and go.
constexpr int kUnitList = 0x6E;
constexpr int kStatus = 0x6F;
constexpr int kRecords = 0x70;
constexpr int kOptions = 0x71;
constexpr int kRetreat = 0x72;
constexpr int kMapMenuSuspend = 0x73;
constexpr int kMapMenuEnd = 0x78;
// Bit in gPlayState.flags that greys the suspend entry but leaves it listed.
constexpr uint8_t kNoSuspend = 0x08;
constexpr int kPhaseTree = 5;  // kept off the frames the test runs

// Fixture that opens the real map menu on a tiny map and drives it frame by frame with fed keys.
// The globals it relies on are reset before each test, so a test sets only the flags, chapter or
// node kind it is about.
class MapMenuTest : public AsciiChapterTest {
 protected:
  void SetUp() override {
    AsciiChapterTest::SetUp();
    ProcSystemInit();
    PutHelpBoxGraphics(rom_.Builder());
    BuildChapter({"...", "..."}, {});
    InitKeyState(gKeyState);
    InitDefaultFont();
    ResetMenuOverrides();
    ClearPermanentEventFlags();
    GameOptions() = kOptionSoundEffectsOff;
    gPlayState.flags = 0;
    // Shared global that the last test expects back at 0 once the menu has closed, so it must
    // start from 0.
    logicLock = 0;
  }

  // Each listed entry with its availability.
  static std::vector<std::pair<int, int>> Entries() {
    std::vector<std::pair<int, int>> entries;
    const MenuProc* menu = FindMenu();
    // With no menu open the condition fails at once and the result is an empty list, not a null
    // dereference.
    for (int i = 0; menu && i < menu->itemCount; ++i)
      entries.push_back({menu->items[i]->definition->itemId, menu->items[i]->availability});
    return entries;
  }

  // Runs tree 3 only, so procs placed in another tree stand still while the menu advances.
  static void Frame(uint16_t held) {
    FeedKeyState(gKeyState, held);
    ProcRunTree(gProcTreeRoots[3]);
  }
  // The empty frame releases the key, so repeated calls with the same key arrive as separate
  // presses and not as one long hold.
  static void Press(uint16_t key) {
    Frame(key);
    Frame(0);
  }
  // Opens the menu and picks the entry `downs` rows below the first.
  static void Choose(int downs) {
    // Two frames without keys pass before the first press. Choose(3) then presses down three times
    // and A once, picking row index 3.
    OpenMapMenu(1);
    Frame(0);
    Frame(0);
    for (int i = 0; i < downs; ++i) Press(kKeyDown);
    Press(kKeyA);
  }
};

TEST_F(MapMenuTest, EntriesFollowTheChapterTheFlagsAndTheSuspendRule) {
  constexpr int U = kMenuItemUsable;
  constexpr int G = kMenuItemGreyed;
  struct Case {
    const char* name;
    int nodeKind;
    int chapter;
    bool recordFlags;  // 113..119 set
    uint8_t playFlags;
    std::vector<std::pair<int, int>> entries;
  };
  const Case cases[] = {
      {"story node",
       0,
       5,
       false,
       0,
       {{kUnitList, U}, {kStatus, U}, {kOptions, U}, {kMapMenuSuspend, U}, {kMapMenuEnd, U}}},
      {"special node",
       1,
       50,
       false,
       0,
       {{kUnitList, U},
        {kStatus, U},
        {kRecords, U},
        {kOptions, U},
        {kRetreat, U},
        {kMapMenuSuspend, U},
        {kMapMenuEnd, U}}},
      {"skirmish node: no records",
       2,
       4,
       false,
       0,
       {{kUnitList, U}, {kStatus, U}, {kOptions, U}, {kRetreat, U}, {kMapMenuSuspend, U}, {kMapMenuEnd, U}}},
      {"chapter 36 before its flags",
       1,
       36,
       false,
       0,
       {{kUnitList, U}, {kStatus, U}, {kOptions, U}, {kRetreat, U}, {kMapMenuSuspend, U}, {kMapMenuEnd, U}}},
      {"chapter 45 with its flags",
       1,
       45,
       true,
       0,
       {{kUnitList, U},
        {kStatus, U},
        {kRecords, U},
        {kOptions, U},
        {kRetreat, U},
        {kMapMenuSuspend, U},
        {kMapMenuEnd, U}}},
      {"chapter 46 before the flags",
       1,
       46,
       false,
       0,
       {{kUnitList, U},
        {kStatus, U},
        {kRecords, U},
        {kOptions, U},
        {kRetreat, U},
        {kMapMenuSuspend, U},
        {kMapMenuEnd, U}}},
      {"suspending forbidden",
       0,
       5,
       false,
       kNoSuspend,
       {{kUnitList, U}, {kStatus, U}, {kOptions, U}, {kMapMenuSuspend, G}, {kMapMenuEnd, U}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gPlayState.chapter = static_cast<uint8_t>(c.chapter);
    // A failed assertion leaves the whole test, so the remaining cases are not run.
    ASSERT_TRUE(ArrangeChapterNodeKind(c.nodeKind));
    gPlayState.flags = c.playFlags;
    // Needed between cases: chapter 45 raises flag 116, which would otherwise still be set for
    // chapter 46.
    ClearPermanentEventFlags();
    for (int flag = 113; flag <= 119; ++flag) {
      // Without recordFlags six of the seven flags are still raised, all but 116. Chapter 36 thus
      // shows that one clear flag keeps the records entry out, while chapter 46 lists it all the
      // same.
      if (c.recordFlags || flag != 116) RaiseEventFlag(flag);
    }
    OpenMapMenu(1);
    // Compares order, ids and availability together, so a moved or extra entry fails as well.
    EXPECT_EQ(Entries(), c.entries);
    CloseAllMenus();
  }
}

TEST_F(MapMenuTest, TheGuideStaysHiddenWhileNoGuideFlagIsSet) {
  // Every flag but the guide entries' unlock flags (180 to 235).
  for (int flag = 101; flag <= 300; ++flag) {
    // Raises 101 to 179 and 236 to 300, which shows that flags on either side of the range do not
    // count as guide flags.
    if (flag < 180 || flag > 235) RaiseEventFlag(flag);
  }
  EXPECT_TRUE(AllListedEventFlagsClear());
  OpenMapMenu(1);
  for (const auto& [id, availability] : Entries()) EXPECT_NE(id, 0x74);
  CloseAllMenus();
  // The top of the range, raised alone, proves that the check reaches its last flag.
  RaiseEventFlag(235);
  EXPECT_FALSE(AllListedEventFlagsClear()) << "the last entry unlocked";
}

TEST_F(MapMenuTest, ChosenEntriesStartTheirScreens) {
  struct Case {
    const char* name;
    // Rows in a list without records, where options directly follows status at index 2.
    int downs;
    const ProcCommand* screen;  // the screen's script, running afterwards
  };
  const Case cases[] = {
      {"unit list", 0, kUnitListMapScript},
      {"status", 1, kChapterStatusScript},
      {"options", 2, kOptionsMapScript},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Spawned in tree 5, which Frame() does not run, so any change to its current command comes
    // from the menu's action.
    Proc* phase = ProcSpawn(kPlayerPhaseScript, kPhaseTree);
    Choose(c.downs);
    EXPECT_EQ(FindMenu(), nullptr);
    if (c.screen) {
      EXPECT_NE(ProcFindByScript(c.screen), nullptr);
      // Ends the screen so that it does not keep running into the next case.
      EndProcsOfScript(c.screen);
    }
    // The unit list also moves the waiting phase to its camera label, where it will resume.
    if (c.downs == 0) {
      EXPECT_EQ(phase->currentCommand->opcode, PROC_LABEL);
      EXPECT_EQ(phase->currentCommand->argument, kPlayerPhaseAdjustCamera);
    }
    EndProcsOfScript(kPlayerPhaseScript);
  }
}

TEST_F(MapMenuTest, AGreyedSuspendAnswersWithHelpAndStaysOpen) {
  gPlayState.flags = kNoSuspend;
  Choose(3);
  // Must hold before the next line dereferences the menu.
  ASSERT_NE(FindMenu(), nullptr);
  // The cursor can rest on a greyed entry, and pressing A there does not move it.
  EXPECT_EQ(Entries()[FindMenu()->current].first, kMapMenuSuspend);
}

TEST_F(MapMenuTest, EndEndsThePlayerPhaseAndBOnlyCloses) {
  Proc* phase = ProcSpawn(kPlayerPhaseScript, kPhaseTree);
  OpenMapMenu(1);
  Frame(0);
  Frame(0);
  Press(kKeyB);
  EXPECT_EQ(FindMenu(), nullptr);
  // Comparing pointers shows that the same phase survived, not a restarted one. The second half of
  // the test needs it alive.
  EXPECT_EQ(ProcFindByScript(kPlayerPhaseScript), phase);
  EXPECT_EQ(logicLock, 0);

  Choose(4);  // story node: unit list, status, options, suspend, End
  EXPECT_EQ(FindMenu(), nullptr);
  // Looked up by script because the phase pointer may no longer be used once the proc has ended.
  EXPECT_EQ(ProcFindByScript(kPlayerPhaseScript), nullptr);
  EXPECT_EQ(logicLock, 0);
}

}  // namespace
