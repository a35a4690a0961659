// The preparations before a chapter, played headless by injected keys: six
// player units (character 3 fixed in the formation by the ROM's list) and a
// chapter that deploys four, whose opening event issues command 0x3E. In
// Pick Units the player withdraws one unit and deploys another; a fifth and
// the fixed unit are refused. On the map, in formation mode, two swaps go
// through and one onto the fixed unit is refused; the map menu saves into
// slot 1; Start begins the chapter and the event goes on into the first
// turn. The labels of "SALLYCURSOR", "AtMenu" and Pick Units, the sounds,
// the save writes and the units' states and tiles equal the pinned log;
// loading slot 1 and running the preparations again keeps the formation.
//
// To write the log anew after a deliberate change, run the test with
// KVD_UPDATE_GOLDEN=1 and read the difference before committing it.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/display/palette.h"
#include "engine/display/screen_effects.h"
#include "flow/chapter_start.h"
#include "mapplay/battle_map_main.h"
#include "mapplay/camera_glide.h"
#include "mapplay/player_phase.h"
#include "rules/deployment.h"
#include "rules/save/game_slots.h"
#include "rules/save/save_memory.h"
#include "rules/unit_states.h"
#include "screens/pick_units.h"
#include "screens/prep_main_menu.h"
#include "screens/prep_menu_list.h"
#include "screens/prep_unit_list.h"
#include "screens/preparations.h"
#include "screens/save_menu.h"
#include "screens/status_screen.h"
#include "tests/harness/golden.h"
#include "tests/harness/preparations_round.h"
#include "tests/harness/screen_driver.h"
#include "tests/harness/ui/interface_test_support.h"
#include "tests/mapplay/map_play_chapter.h"

namespace {

constexpr int kPrepChapter = 5;

class PreparationsEndToEndTest : public PreparationsRoundTest {
 protected:
  void SetUp() override {
    PreparationsRoundTest::SetUp();
    BuildPreparationsRound(kPrepChapter);
    ReadScreens();
    BootPreparationsRound();
    driver_.WatchScript(kPickUnitsScript, "PickUnits");
    driver_.WatchScript(kSaveSlotPickerScript, "picker");
  }

  static bool StatusTakesKeys() {
    const Proc* status = ProcFindByScript(kStatusScreenScript);
    return status && status->routine && !IsScreenFadeRunning() && !IsBrightnessFadeInRunning();
  }

  static bool CursorTakesKeys() {
    Proc* sally = FindSallyCursor();
    return sally && sally->routine == PrepMapCursorInput && MapCursorSettled();
  }

  // The cursor from its tile to (x, y), then A.
  void PickTile(int x, int y) {
    driver_.Play(CursorPath(gMapScreenState.cursorX, gMapScreenState.cursorY, x, y));
    Tap(kKeyA, 8);
  }
};

TEST_F(PreparationsEndToEndTest, PickUnitsFormationSaveAndStartMatchThePinnedLog) {
  ASSERT_NO_FATAL_FAILURE(RunToAtMenu());
  LogUnits("formed");

  driver_.Note("Pick Units");
  Tap(kKeyA);
  ASSERT_NO_FATAL_FAILURE(
      WaitUntil([] { return ProcFindByScript(kPickUnitsScript) && !IsScreenFadeRunning(); }, "Pick Units"));
  Idle(30);
  Tap(kKeyA);  // the fixed unit: refused
  Tap(kKeyRight);
  Tap(kKeyA);  // withdrawn
  Tap(kKeyDown);
  Tap(kKeyDown);
  Tap(kKeyLeft);
  Tap(kKeyA);  // deployed
  Tap(kKeyRight);
  Tap(kKeyA);  // a fifth: refused
  LogUnits("picked");
  driver_.Note("R: the status pages of the unit under the cursor, Right twice, B back");
  Tap(kKeyR);
  ASSERT_NO_FATAL_FAILURE(WaitUntil(StatusTakesKeys, "the status screen"));
  Idle(30);
  for (int page = 0; page < 2; ++page) {
    Tap(kKeyRight);
    Idle(30);  // the page slides in
  }
  Tap(kKeyB);
  ASSERT_NO_FATAL_FAILURE(WaitUntil(
      [] {
        const Proc* pick = ProcFindByScript(kPickUnitsScript);
        return pick && !ProcFindByScript(kStatusScreenScript) && !IsScreenFadeRunning() &&
               !IsBrightnessFadeInRunning();
      },
      "back in Pick Units"));
  Idle(30);
  Tap(kKeyB);
  ASSERT_NO_FATAL_FAILURE(
      WaitUntil([] { return !ProcFindByScript(kPickUnitsScript) && FindAtMenu() && MenuTakesKeys(); },
                "back in the main menu"));
  Idle(30);

  driver_.Note("to the map");
  Tap(kKeyB);
  ASSERT_NO_FATAL_FAILURE(WaitUntil([] { return !FindAtMenu() && MenuTakesKeys(); }, "the map menu"));
  LogUnits("on the map");
  Tap(kKeyDown);
  Tap(kKeyA);  // formation
  ASSERT_NO_FATAL_FAILURE(WaitUntil(CursorTakesKeys, "the formation cursor"));

  driver_.Note("swap 3,2 with 5,2");
  PickTile(3, 2);
  ASSERT_NO_FATAL_FAILURE(
      WaitUntil([] { return ProcFindByScript(kCameraGlideScript) == nullptr; }, "the target choice"));
  PickTile(5, 2);
  ASSERT_NO_FATAL_FAILURE(WaitUntil(CursorTakesKeys, "the swap"));
  driver_.Note("onto the fixed unit: refused");
  PickTile(4, 2);
  PickTile(2, 2);
  Tap(kKeyB);
  ASSERT_NO_FATAL_FAILURE(WaitUntil(CursorTakesKeys, "the cancelled swap"));
  driver_.Note("swap 4,2 with 3,2");
  PickTile(4, 2);
  PickTile(3, 2);
  ASSERT_NO_FATAL_FAILURE(WaitUntil(CursorTakesKeys, "the second swap"));
  LogUnits("swapped");

  driver_.Note("save into slot 1");
  Tap(kKeyB);
  ASSERT_NO_FATAL_FAILURE(WaitUntil(MenuTakesKeys, "the map menu again"));
  Tap(kKeyDown);
  Tap(kKeyDown);
  Tap(kKeyA);
  ASSERT_NO_FATAL_FAILURE(WaitUntil(
      [] {
        return FindTitleSaveMenu() &&
               SaveMenuStateOf(FindTitleSaveMenu())->screenState == kSaveMenuLabelSlotList;
      },
      "the save-slot picker"));
  Idle(60);
  Tap(kKeyDown);
  Tap(kKeyA);
  Tap(kKeyA);
  ASSERT_NO_FATAL_FAILURE(
      WaitUntil([] { return FindTitleSaveMenu() == nullptr && MenuTakesKeys(); }, "back on the map menu"));
  EXPECT_TRUE(IsSaveBlockValid(1));

  driver_.Note("Start");
  Tap(kKeyStart);
  ASSERT_NO_FATAL_FAILURE(
      WaitUntil([] { return ProcFindByScript(kPlayerPhaseScript) != nullptr; }, "the first turn"));
  LogUnits("first turn");
  driver_.State("turn " + std::to_string(gPlayState.turn) + " phase " + std::to_string(gPlayState.phase));
  ExpectMatchesGolden("screens", "preparations_e2e.log", FoldSaveWrites(driver_.Text(true)));

  // The save keeps the formation: loaded and prepared again, nobody moves.
  const std::string swapped = Units();
  WipeAllUnitRecords();
  gPlayState.flags = 0;
  LoadGame(1);
  EXPECT_TRUE(gPlayState.flags & kPlayFlagFormationMade);
  SaveDeploymentFlags();
  PrepMapStartFormation();
  EXPECT_EQ(Units(), swapped);
}

}  // namespace
