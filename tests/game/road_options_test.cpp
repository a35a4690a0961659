// The options screen on the main road and on the full road, opened from the
// chapter's map menu and judged by the picture the console composes: the
// moving hand, at rest beside each value a row offers, lies on no pixel of
// the rows' words, on any row, at any value, at any point of its wobble,
// in every language the road has.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <utility>

#include "engine/core/key_state.h"
#include "engine/core/proc.h"
#include "engine/display/screen_effects.h"
#include "engine/text/font.h"
#include "engine/ui/menu.h"
#include "mapplay/menus/map_menu.h"
#include "port/core/memory_map.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_screen_state.h"
#include "screens/options_screen.h"
#include "screens/options_word.h"
#include "tests/harness/picture_sources.h"
#include "tests/harness/road_walk.h"

namespace {

constexpr int kRoadOptionsHandTile = 0;   // the pointing hand's sprite tile
constexpr int kRoadOptionsRowsLayer = 1;  // the rows' icons, names and values
constexpr int kRoadOptionsWobbleFrames = 32;
constexpr int kRoadOptionsGlideFrames = 10;  // the hand halves its way each frame: at rest after these

class RoadOptionsTest : public RoadWalkTest, public ::testing::WithParamInterface<bool> {
 protected:
  RoadOptionsTest() { fullRoad_ = GetParam(); }

  static bool OptionsTakeKeys() {
    const Proc* config = ProcFindByScript(kOptionsMapScript);
    return config && config->routine == OptionsMenuLoop && config->holdCount == 0 &&
           !IsBrightnessFadeInRunning();
  }

  // On the chapter's map: the cursor on a cell no unit stands on, A: the
  // map menu; Down to Options, A until the screen takes keys.
  void OpenOptions() {
    for (int step = 0; step < 8 && gBattleMapGrids.UnitMap[gMapScreenState.cursorY][gMapScreenState.cursorX];
         ++step) {
      ASSERT_NO_FATAL_FAILURE(Tap(step < 4 ? kKeyRight : kKeyDown));
      ASSERT_NO_FATAL_FAILURE(Until(MapIdle, "the cursor settled"));
    }
    const auto entry = [] {
      const MenuProc* menu = FindMenu();
      for (int i = 0; menu && i < menu->itemCount; ++i)
        if (menu->items[i]->definition->onSelect == MapMenuOptions) return i;
      return -1;
    };
    ASSERT_NO_FATAL_FAILURE(TapUntil(
        kKeyA, [&] { return entry() >= 0; }, "the map menu"));
    ASSERT_NO_FATAL_FAILURE(Frames(20));
    ASSERT_NO_FATAL_FAILURE(TapUntil(
        kKeyDown, [&] { return FindMenu()->current == entry(); }, "Options"));
    ASSERT_NO_FATAL_FAILURE(TapUntil(kKeyA, OptionsTakeKeys, "the options"));
  }

  // The places where a hand's pixel lies on a pixel the rows layer shows,
  // over the frames of a whole wobble: by row and value, the columns they
  // span and how many pixels.
  struct Covered {
    int left = 240, right = -1, pixels = 0;
  };
  void HandsOverWords(int row, int value, std::map<std::pair<int, int>, Covered>* found) {
    PictureSources picture;
    for (int frame = 0; frame < kRoadOptionsWobbleFrames; ++frame) {
      ASSERT_NO_FATAL_FAILURE(Frame());
      ComposePictureSources(&picture);
      const uint16_t* oam = ConsoleAddress<const uint16_t>(kOamBase);
      for (int s = 0; s < kPictureSprites; ++s) {
        if (!picture.sprites[s].drawn || (oam[4 * s + 2] & 0x3FF) != kRoadOptionsHandTile) continue;
        for (const int p : SpritePicturePixels(s)) {
          if (picture.layerGranule[kRoadOptionsRowsLayer][p] < 0 ||
              !(picture.allowed[p] >> kRoadOptionsRowsLayer & 1))
            continue;
          Covered& covered = (*found)[{row, value}];
          covered.left = std::min(covered.left, p % kScreenWidth);
          covered.right = std::max(covered.right, p % kScreenWidth);
          ++covered.pixels;
        }
      }
    }
  }
};

// Every row from the top of the list to its bottom (the rows scroll), each
// value it offers from the first to the last, in each language.
TEST_P(RoadOptionsTest, TheHandLiesOnNoWordOfAnyRowAtAnyValue) {
  ASSERT_NO_FATAL_FAILURE(ToThePreparations());
  ASSERT_NO_FATAL_FAILURE(Tap(kKeyStart));
  ASSERT_NO_FATAL_FAILURE(Until(MapIdle, "the chapter's map"));
  ASSERT_NO_FATAL_FAILURE(Frames(30));
  const int languages = fullRoad_ ? kLanguageCount : 4;
  for (int language = 0; language < languages; ++language) {
    SCOPED_TRACE(testing::Message() << "language " << language);
    SetLanguage(static_cast<uint8_t>(language));
    ASSERT_NO_FATAL_FAILURE(OpenOptions());
    std::map<std::pair<int, int>, Covered> found;
    for (int row = 0; row < kOptionRowCount; ++row) {
      if (row > 0) {
        ASSERT_NO_FATAL_FAILURE(Tap(kKeyDown));
      }
      ASSERT_NO_FATAL_FAILURE(Frames(kRoadOptionsGlideFrames));
      ASSERT_EQ(gOptionsScreen.row, row);
      const uint8_t option = kOptionRowOrder[row];
      for (int n = 0; n < 4; ++n) ASSERT_NO_FATAL_FAILURE(Tap(kKeyLeft));
      ASSERT_EQ(GetOptionValue(option), 0);
      for (int value = 0;; ++value) {
        ASSERT_NO_FATAL_FAILURE(Frames(kRoadOptionsGlideFrames));
        ASSERT_NO_FATAL_FAILURE(HandsOverWords(row, value, &found));
        ASSERT_NO_FATAL_FAILURE(Tap(kKeyRight));
        if (static_cast<int>(GetOptionValue(option)) == value) break;  // the row's last value
      }
    }
    std::ostringstream places;
    for (const auto& [at, covered] : found)
      places << "  row " << at.first << " value " << at.second << ": " << covered.pixels << " pixels in x "
             << covered.left << ".." << covered.right << "\n";
    EXPECT_TRUE(found.empty()) << "the hand over the rows' words:\n" << places.str();
    ASSERT_NO_FATAL_FAILURE(TapUntil(kKeyB, MapIdle, "the map again"));
  }
}

INSTANTIATE_TEST_SUITE_P(Roads, RoadOptionsTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "fullroad" : "mainroad");
                         });

}  // namespace
