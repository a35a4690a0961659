// The title's file menu's labels on the main road and on the full road, in
// the first text language and the last, judged by the picture the console
// composes: every label the main list, the extras list, the top bar over
// the slots (the entry's, the extra's in the chooser) and the slot picker's
// bar show stands 112 x 16 where its list or bar puts it, and its words,
// which reach its last columns and below its first row of tiles, read whole
// there.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/key_state.h"
#include "engine/core/play_state.h"
#include "engine/text/font.h"
#include "port/core/io_registers.h"
#include "screens/bonus_items.h"
#include "screens/extras_menu.h"
#include "screens/save_menu.h"
#include "tests/harness/main_road_rom.h"
#include "tests/harness/picture_sources.h"
#include "tests/harness/picture_text.h"
#include "tests/harness/readable_font.h"
#include "tests/harness/road_walk.h"
#include "tests/harness/save_image_builder.h"

namespace {

constexpr int kLabelBank = 4;  // the labels' sprite palette
constexpr int kLabelX = 56;    // 8 into the list's frame and the bar
constexpr int kBarLabelY = 8;  // 8 into the bar at the top edge

// A label as the picture shows it: the box its sprites fill and the words
// read within it.
struct ShownLabel {
  int left = 240, top = 160, right = 0, bottom = 0;
  std::string words;
};

// A road and the text language chosen at power-on: the first, and the
// last, whose sheets' table entries stand next to other tables.
struct LabelsRoad {
  bool full;
  int language;
};

class RoadFileMenuLabelsTest : public RoadWalkTest, public ::testing::WithParamInterface<LabelsRoad> {
 protected:
  RoadFileMenuLabelsTest() {
    fullRoad_ = GetParam().full;
    language_ = GetParam().language;
  }

  // The label whose sprites start at row `top`.
  ShownLabel LabelAt(int top) {
    PictureSources sources;
    ComposePictureSources(&sources);
    ShownLabel label;
    for (const PictureSprite& sprite : sources.sprites) {
      if (!sprite.drawn || sprite.bank != kLabelBank || sprite.y != top) continue;
      label.left = std::min(label.left, sprite.x);
      label.top = std::min(label.top, sprite.y);
      label.right = std::max(label.right, sprite.x + sprite.width);
      label.bottom = std::max(label.bottom, sprite.y + sprite.height);
    }
    if (label.right <= label.left || !Picture()) return label;
    std::vector<uint32_t> box(kScreenWidth * kScreenHeight, 0);
    for (int y = label.top; y < std::min(label.bottom, kScreenHeight); ++y)
      for (int x = std::max(label.left, 0); x < std::min(label.right, kScreenWidth); ++x)
        box[static_cast<size_t>(y * kScreenWidth + x)] = Picture()[y * kScreenWidth + x];
    for (const PictureTextLine& line : ReadPictureText(box.data(), kScreenWidth, kScreenHeight))
      label.words += line.text;
    return label;
  }

  void ExpectLabel(int top, const std::string& words, const std::string& where) {
    SCOPED_TRACE(where);
    const ShownLabel label = LabelAt(top);
    EXPECT_EQ(label.left, kLabelX);
    EXPECT_EQ(label.top, top);
    EXPECT_EQ(label.right - label.left, 112);
    EXPECT_EQ(label.bottom - label.top, 16);
    EXPECT_EQ(label.words, words) << Text();
  }

  static const ExtrasMenuState* Extras() { return FindExtrasMenu(); }
  static bool ExtrasIn(int state) {
    const ExtrasMenuState* extras = Extras();
    return extras && extras->screenState == state && extras->animCounter == 0;
  }
};

// The cleared game, a second game played to its end whose records take
// bonuses, a bonus waiting and a suspend: the main list offers all six
// entries, the extras list the post-game map and bonus items among others.
TEST_P(RoadFileMenuLabelsTest, TheFileMenusLabelsShowWholeInTheListsAndTheTopBar) {
  {
    SaveImageBuilder image;
    PutTheClearedGame(image);
    image.Slot({.slot = 1,
                .chapter = main_road::kNextChapter,
                .flags = kPlayStateCompleted,
                .characters = {1, 2},
                .permanentFlags = {138}});
    BonusEntryBytes item{1, kBonusKindItem, 1};
    image.Bonus(0, item);
    image.Suspend({.slot = 1, .chapter = main_road::kNextChapter, .characters = {1}});
  }
  ASSERT_NO_FATAL_FAILURE(ToTheTitle());
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyStart, [] { return FileMenuTakesKeys(kSaveMenuLabelMainList); }, "the file menu"));
  ASSERT_NO_FATAL_FAILURE(Frames(30));
  ASSERT_EQ(FileMenu()->entryCount, 6);
  for (int k = 0; k < 6; ++k) {
    const int bit = EntryBitIndex(NthEntryBit(FileMenu()->entryBits, k));
    ExpectLabel(2 + 25 * k + 8, ReadableFileMenuEntryLabel(bit), "main list entry " + std::to_string(k));
  }

  ASSERT_NO_FATAL_FAILURE(OpenFileEntry(kEntryContinue, "Continue"));
  ExpectLabel(kBarLabelY, ReadableFileMenuEntryLabel(EntryBitIndex(kEntryContinue)), "Continue's top bar");
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyB, [] { return FileMenuTakesKeys(kSaveMenuLabelMainList); }, "the file menu again"));

  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyUp, [] { return NthEntryBit(FileMenu()->entryBits, FileMenu()->cursor) == kEntryExtras; },
      "Extras chosen"));
  ASSERT_NO_FATAL_FAILURE(TapUntil(
      kKeyA, [] { return ExtrasIn(kSaveMenuLabelExtrasList); }, "the extras"));
  ASSERT_NO_FATAL_FAILURE(Frames(20));
  const int count = Extras()->extrasCount;
  ASSERT_EQ(Extras()->extrasBits & (kExtraBonusItems | kExtraPostGameMap),
            kExtraBonusItems | kExtraPostGameMap);
  const int top = count == 7 || 12 * count > 60 ? 2 : 68 - 12 * count;
  for (int k = 0; k < count; ++k) {
    const int bit = EntryBitIndex(NthEntryBit(Extras()->extrasBits, k));
    ExpectLabel(top + 25 * k + 8, ReadableFileMenuExtraLabel(bit), "extras list entry " + std::to_string(k));
  }

  // The chooser's bar names the extra chosen, also while the bonus songs'
  // notice shows over it.
  for (const int extra : {kExtraBonusItems, kExtraPostGameMap}) {
    const std::string words = ReadableFileMenuExtraLabel(EntryBitIndex(extra));
    ASSERT_NO_FATAL_FAILURE(OpenExtra(extra));
    ASSERT_NO_FATAL_FAILURE(Until([] { return ExtrasIn(kSaveMenuLabelSlotList); }, "the slot chooser"));
    ASSERT_NO_FATAL_FAILURE(Frames(30));
    ExpectLabel(kBarLabelY, words, "the chooser's top bar");
    ASSERT_NO_FATAL_FAILURE(TapUntil(
        kKeyB, [] { return ExtrasIn(kSaveMenuLabelExtrasList); }, "the extras again"));
  }
}

TEST_P(RoadFileMenuLabelsTest, TheSlotPickersBarShowsItsLabelWhole) {
  ASSERT_NO_FATAL_FAILURE(ToTheSlotPicker());
  ExpectLabel(kBarLabelY, ReadableFileMenuEntryLabel(EntryBitIndex(kEntrySave)), "the picker's top bar");
}

std::string RoadName(const ::testing::TestParamInfo<LabelsRoad>& info) {
  return std::string(info.param.full ? "FullRoad" : "MainRoad") + "Language" +
         std::to_string(info.param.language);
}

INSTANTIATE_TEST_SUITE_P(Roads, RoadFileMenuLabelsTest,
                         ::testing::Values(LabelsRoad{false, 0}, LabelsRoad{true, 0},
                                           LabelsRoad{false, kLanguageCount - 1},
                                           LabelsRoad{true, kLanguageCount - 1}),
                         RoadName);

}  // namespace
