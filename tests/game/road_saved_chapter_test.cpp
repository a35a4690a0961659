// Every game slot the roads' save writers leave (the cleared games, the
// game with bonus items waiting, the full road's stocked game) loads the
// chapter the slot list names: Continue on it starts that chapter's map,
// not the chapter the world map would choose from a map left blank.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/key_state.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "mapplay/battle_map_main.h"
#include "rules/save/game_slots.h"
#include "screens/save_menu.h"
#include "tests/harness/full_road_data.h"
#include "tests/harness/road_cleared_save.h"
#include "tests/harness/road_walk.h"
#include "tests/harness/save_image_builder.h"

namespace {

struct SavedSlot {
  bool full;
  int slot;
};

class RoadSavedChapterTest : public RoadWalkTest, public ::testing::WithParamInterface<SavedSlot> {
 protected:
  RoadSavedChapterTest() { fullRoad_ = GetParam().full; }

  // What the test ROM tool writes for the road (`--cleared-save`).
  void WriteTheToolsSaves() const {
    SaveImageBuilder image;
    PutTheClearedGame(image, true);
    if (fullRoad_) full_road::PutFullStockedGame();
  }
};

TEST_P(RoadSavedChapterTest, ContinueStartsTheChapterTheSlotNames) {
  const int slot = GetParam().slot;
  ASSERT_NO_FATAL_FAILURE(WriteTheToolsSaves());
  PlayState saved{};
  ASSERT_TRUE(ReadSavedPlayState(slot, &saved)) << "slot " << slot << " holds a game";
  ASSERT_NE(saved.chapter, 0) << "a chapter past the first, so a blank world map would choose another";

  ASSERT_NO_FATAL_FAILURE(ToTheTitle());
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyStart, [] { return FileMenuTakesKeys(kSaveMenuLabelMainList); }, "the file menu"));
  ASSERT_NO_FATAL_FAILURE(Frames(30));
  ASSERT_NO_FATAL_FAILURE(OpenFileEntry(kEntryContinue, "Continue"));
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyDown, [&] { return FileMenu()->slot == slot; }, "slot " + std::to_string(slot)));
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyA, [] { return ProcFindByScript(kBattleMapMainScript) != nullptr; }, "a chapter's map"));
  EXPECT_EQ(gPlayState.chapter, saved.chapter);
}

std::string SlotName(const ::testing::TestParamInfo<SavedSlot>& info) {
  return std::string(info.param.full ? "FullRoad" : "MainRoad") + "Slot" + std::to_string(info.param.slot);
}

INSTANTIATE_TEST_SUITE_P(Roads, RoadSavedChapterTest,
                         ::testing::Values(SavedSlot{false, 0}, SavedSlot{false, 1}, SavedSlot{true, 0},
                                           SavedSlot{true, 1}, SavedSlot{true, 2}),
                         SlotName);

}  // namespace
