// The full road, headless: the main road's game with its content at its
// limits (tests/harness/full_road_data.h), played from power-on by the
// main road's walk through its key stages (the title, the file menu,
// chapter 0's map, the preparations' Pick Units and unit list, chapter 2's
// map under fog, and the extras of a cleared game), with the limits read
// off the presented picture where a reading is simple. What the screens
// make of the wide names is the screen checks' to judge: here the walk
// only has to get through, and the long lists to run past their windows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/key_state.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/display/screen_effects.h"
#include "engine/ui/menu.h"
#include "port/core/memory_map.h"
#include "rules/convoy.h"
#include "rules/unit_table.h"
#include "screens/bonus_items.h"
#include "screens/extras_menu.h"
#include "screens/pick_units.h"
#include "screens/prep_main_menu.h"
#include "screens/prep_menu_list.h"
#include "screens/save_menu.h"
#include "screens/sound_room.h"
#include "screens/support_viewer.h"
#include "screens/unit_list.h"
#include "tests/harness/full_road_data.h"
#include "tests/harness/full_road_rom.h"
#include "tests/harness/map_play_recorder.h"
#include "tests/harness/road_battle_rom.h"
#include "tests/harness/road_walk.h"
#include "tests/harness/save_image_builder.h"

namespace {

using full_road::kJoinerCount;
using full_road::kJoinerNames;

int PlayerUnits() {
  int count = 0;
  for (int slot = 1; slot < 0x40; ++slot) {
    const MapUnit* unit = UnitBySlot(slot);
    count += unit && unit->character && !(unit->state & (kUnitDead | kUnitGone));
  }
  return count;
}

// The save picker's or the file menu's slot list, taking keys.
bool PickerSlotsTakeKeys() {
  Proc* menu = FindTitleSaveMenu();
  if (!menu || !menu->routine || IsBrightnessFadeInRunning()) return false;
  const SaveMenuState* s = SaveMenuStateOf(menu);
  return s->screenState == kSaveMenuLabelSlotList && s->animCounter == 0;
}

class FullRoadTest : public RoadWalkTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    full_road::PutFullRoadContent(rom_);
    rom_.Install();
    stepper_.SetPaced(false);
    setenv("KVD_WARP", "2", 1);
  }

  // How many of the joiners' names the picture shows.
  int JoinersShown() {
    int shown = 0;
    for (const char* name : kJoinerNames) shown += Shows(name);
    return shown;
  }

  // From power-on with the full road's cleared game to the extras list.
  void ToTheExtras() {
    {
      SaveImageBuilder image;
      full_road::PutFullClearedGame(image);
      full_road::PutFullBonusItems(image);
    }
    ASSERT_NO_FATAL_FAILURE(ToTheTitle());
    ASSERT_NO_FATAL_FAILURE(TapUntil(
        kKeyStart, [&] { return FileMenu() != nullptr && Shows("Extra"); }, "the file menu"));
    ASSERT_NO_FATAL_FAILURE(Frames(30));
    ASSERT_NO_FATAL_FAILURE(TapUntil(
        kKeyUp, [&] { return NthEntryBit(FileMenu()->entryBits, FileMenu()->cursor) == kEntryExtras; },
        "Extras chosen"));
    ASSERT_NO_FATAL_FAILURE(TapUntil(
        kKeyA, [&] { return FindExtrasMenu() != nullptr && Shows("Sound") && Shows("Bonds"); },
        "the extras"));
    ASSERT_NO_FATAL_FAILURE(Frames(30));
    // The arena's teams: its save block takes the game's words.
    full_road::PutFullArenaTeams();
  }
  // B until the extra run by `script` has ended and the extras list shows.
  void BackToTheExtras(const ProcCommand* script) {
    ASSERT_NO_FATAL_FAILURE(TapUntil(
        kKeyB, [&] { return ProcFindByScript(script) == nullptr; }, "the extra's end"));
    ASSERT_NO_FATAL_FAILURE(UntilShows("Bonds"));
    ASSERT_NO_FATAL_FAILURE(Frames(40));
  }
};

// The new game on a fresh save, without the warp: chapter 0's map with the
// road's two units, each moved and waiting as the main road's walk does;
// the second turn ends the chapter, the save picker saves in slot 0, and
// chapter 2's preparations follow with the whole party and its gold.
TEST_F(FullRoadTest, ChapterZeroPlaysAsOnTheMainRoadAndLeadsToThePreparations) {
  unsetenv("KVD_WARP");
  std::memset(ConsoleAddress<uint8_t>(kSaveRamBase), 0xFF, kSaveRamSize);
  ASSERT_NO_FATAL_FAILURE(ToTheTitle());
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyStart, [] { return FileMenuTakesKeys(kSaveMenuLabelMainList); }, "the file menu"));
  for (int n = 0; n < 3; ++n) {
    ASSERT_NO_FATAL_FAILURE(Frames(90));
    ASSERT_NO_FATAL_FAILURE(Tap(kKeyA));
  }
  ASSERT_NO_FATAL_FAILURE(Until([] { return gPlayState.chapter == 0 && MapIdle(); }, "chapter 0's map"));
  EXPECT_EQ(PlayerUnits(), 2);
  const struct { int fromX, fromY, toX, toY; } moves[] = {{2, 3, 4, 3}, {3, 6, 5, 7}};
  for (const auto& move : moves) {
    ASSERT_NO_FATAL_FAILURE(Until(MapIdle, "the free cursor"));
    ASSERT_NO_FATAL_FAILURE(MapCursorTo(move.fromX, move.fromY));
    ASSERT_NO_FATAL_FAILURE(Tap(kKeyA));
    ASSERT_NO_FATAL_FAILURE(Frames(20));
    ASSERT_NO_FATAL_FAILURE(MapCursorTo(move.toX, move.toY, MapCursorSettled));
    ASSERT_NO_FATAL_FAILURE(Tap(kKeyA));
    ASSERT_NO_FATAL_FAILURE(Until([] { return FindMenu() != nullptr; }, "the unit's commands"));
    ASSERT_NO_FATAL_FAILURE(Frames(20));
    // Wait is the last command: Up wraps the hand there.
    ASSERT_NO_FATAL_FAILURE(Tap(kKeyUp));
    ASSERT_NO_FATAL_FAILURE(Tap(kKeyA));
    ASSERT_NO_FATAL_FAILURE(Frames(30));
  }
  // The save picker: A on slot 0, A on yes.
  for (int n = 0; n < 2; ++n) {
    ASSERT_NO_FATAL_FAILURE(Until([] { return PickerSlotsTakeKeys(); }, "the save picker"));
    ASSERT_NO_FATAL_FAILURE(Tap(kKeyA));
  }
  ASSERT_NO_FATAL_FAILURE(Until(
      [] {
        return FindAtMenu() && ProcScriptLabel(FindAtMenu()) == kAtMenuLabelInput && IsPrepMenuOpen() &&
               !IsBrightnessFadeInRunning();
      },
      "chapter 2's preparations"));
  EXPECT_EQ(gPlayState.chapter, 2);
  EXPECT_EQ(PlayerUnits(), 3 + kJoinerCount);
  EXPECT_EQ(GetPartyGold(), full_road::kFullGold);
}

// The warp's way to the preparations: the party of 27 runs past Pick Units'
// window and the unit list's page; the unit list reads the joiners' level
// and HP at their limits; Start leads to chapter 2's map under fog.
TEST_F(FullRoadTest, ThePartyRunsPastPickUnitsAndTheUnitListAndChapterTwoLiesUnderFog) {
  ASSERT_NO_FATAL_FAILURE(ToThePreparations());
  EXPECT_EQ(PlayerUnits(), 3 + kJoinerCount);
  EXPECT_EQ(GetPartyGold(), full_road::kFullGold);

  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyA, [] { return ProcFindByScript(kPickUnitsScript) != nullptr; }, "Pick Units"));
  ASSERT_NO_FATAL_FAILURE(Until([] { return !IsBrightnessFadeInRunning(); }, "the fade-in"));
  ASSERT_NO_FATAL_FAILURE(Frames(40));
  EXPECT_TRUE(Shows(kJoinerNames[0])) << Text();
  EXPECT_FALSE(Shows(kJoinerNames[kJoinerCount - 1])) << "the list runs past its window\n" << Text();
  EXPECT_GT(JoinersShown(), 4) << Text();

  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeySelect, [] { return ProcFindByScript(kUnitListPrepScript) != nullptr; }, "the unit list"));
  ASSERT_NO_FATAL_FAILURE(Until([] { return !IsBrightnessFadeInRunning(); }, "the unit list's fade-in"));
  ASSERT_NO_FATAL_FAILURE(Frames(40));
  EXPECT_TRUE(Shows(kJoinerNames[0])) << Text();
  EXPECT_FALSE(Shows(kJoinerNames[kJoinerCount - 1])) << "the list runs past its page\n" << Text();
  EXPECT_TRUE(Shows("60/60")) << "a joiner's HP at the class's cap\n" << Text();
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyB, [] { return ProcFindByScript(kUnitListPrepScript) == nullptr; }, "the unit list's end"));
  ASSERT_NO_FATAL_FAILURE(Frames(40));
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyB, [] { return ProcFindByScript(kPickUnitsScript) == nullptr; }, "Pick Units' end"));
  ASSERT_NO_FATAL_FAILURE(Frames(60));

  ASSERT_NO_FATAL_FAILURE(Tap(kKeyStart));
  ASSERT_NO_FATAL_FAILURE(Until([] { return gPlayState.chapter == 2 && MapIdle(); }, "chapter 2's map"));
  EXPECT_EQ(gPlayState.fogVision, full_road::kFogVision);
  const MapUnit* ardan = FindUnitByCharacter(road_battle::kArdan);
  ASSERT_NE(ardan, nullptr);
  EXPECT_EQ(ardan->x, 4);
  EXPECT_EQ(ardan->y, 4);
}

// The extras of the full road's cleared game: the support viewer lists
// more characters than its window (a pair opens), the sound room and the
// bonus items open.
TEST_F(FullRoadTest, TheExtrasOfTheClearedGameOpenWithTheirListsFull) {
  ASSERT_NO_FATAL_FAILURE(ToTheExtras());
  ASSERT_NO_FATAL_FAILURE(OpenExtra(kExtraSupportViewer));
  ASSERT_NO_FATAL_FAILURE(
      Until([] { return ProcFindByScript(kSupportListScript) != nullptr; }, "the viewer"));
  ASSERT_NO_FATAL_FAILURE(UntilShows("Done"));
  ASSERT_NO_FATAL_FAILURE(Frames(40));
  // Sixteen or more characters: the window shows six rows of three.
  EXPECT_GE(JoinersShown(), 14) << Text();
  EXPECT_FALSE(Shows(kJoinerNames[kJoinerCount - 1])) << "the list runs past its window\n" << Text();
  ASSERT_NO_FATAL_FAILURE(TapUntilShows(kKeyA, "Pairs"));
  ASSERT_NO_FATAL_FAILURE(Frames(40));
  ASSERT_NO_FATAL_FAILURE(BackToTheExtras(kSupportListScript));

  ASSERT_NO_FATAL_FAILURE(OpenExtra(kExtraSoundRoom));
  ASSERT_NO_FATAL_FAILURE(UntilShows("Done"));
  ASSERT_NO_FATAL_FAILURE(Frames(60));
  ASSERT_NO_FATAL_FAILURE(BackToTheExtras(kSoundRoomScript));

  ASSERT_NO_FATAL_FAILURE(OpenExtra(kExtraBonusItems));
  ASSERT_NO_FATAL_FAILURE(Frames(60));
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyA, [] { return ProcFindByScript(kBonusClaimScript) != nullptr; }, "the bonus items"));
  ASSERT_NO_FATAL_FAILURE(Until([] { return !IsBrightnessFadeInRunning(); }, "the fade-in"));
  ASSERT_NO_FATAL_FAILURE(Frames(40));
  EXPECT_TRUE(Shows("GIFT 10")) << Text();
  EXPECT_FALSE(Shows("GIFT 25")) << "the list runs past its window\n" << Text();
}

}  // namespace
