// The debug menu: the chapter select's wrap and routes, the completed-game
// count kept in the save header, the rows greyed by the suspend blocks, and
// the new game it starts.
#include "screens/debug_menu.h"

#include <gtest/gtest.h>

#include <vector>

#include "data/debug_menu_tables.h"
#include "engine/core/save_header.h"
#include "events/event_flags.h"
#include "port/core/io_registers.h"
#include "rules/convoy.h"
#include "rules/save/game_slots.h"
#include "rules/save/play_records.h"
#include "rules/save/save_memory.h"
#include "screens/sound_room.h"
#include "tests/harness/rules_fixture.h"
#include "tests/harness/save_image_builder.h"

namespace {

class DebugMenuTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    gDebugMenu = DebugMenuState{};
  }
};

TEST_F(DebugMenuTest, ChapterSelectStepsThroughTheListAndWrapsAtBothEnds) {
  DebugChapterSelectStep(kKeyLeft, 0);
  EXPECT_EQ(gDebugMenu.chapterIndex, 59);
  EXPECT_EQ(kDebugChapterList[gDebugMenu.chapterIndex], 60);
  DebugChapterSelectStep(kKeyRight, 0);
  EXPECT_EQ(gDebugMenu.chapterIndex, 0);

  std::vector<int> visited;
  for (int n = 0; n < kDebugChapterListCount; ++n) {
    DebugChapterSelectStep(kKeyRight, 0);
    visited.push_back(kDebugChapterList[gDebugMenu.chapterIndex]);
  }
  EXPECT_EQ(gDebugMenu.chapterIndex, 0) << "sixty steps come round";
  EXPECT_EQ(visited.front(), 1);
  EXPECT_EQ(visited[4], 6) << "list order, not chapter order";
  EXPECT_EQ(visited[11], 61);
  EXPECT_EQ(visited.back(), 0);
}

TEST_F(DebugMenuTest, RouteComesFromTheTableOrFromTheRKey) {
  struct Case {
    int chapter;
    bool r;
    int route;
  };
  const Case cases[] = {
      {0, false, 1},  {9, true, 1},   {10, false, 2}, {22, false, 2}, {23, false, 3}, {35, true, 3},
      {61, false, 2}, {62, false, 3}, {40, false, 2}, {40, true, 3},  {60, true, 3},  {36, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chapter);
    EXPECT_EQ(DebugChapterRoute(c.chapter, c.r), c.route) << "R " << c.r;
  }
  // Through the select: chapter 40 sits at place 42 of the list.
  gDebugMenu.chapterIndex = 41;
  DebugChapterSelectStep(kKeyRight, kKeyR);
  ASSERT_EQ(kDebugChapterList[gDebugMenu.chapterIndex], 40);
  EXPECT_EQ(gDebugMenu.route, 3);
  DebugChapterSelectStep(0, 0);
  EXPECT_EQ(gDebugMenu.route, 2);
}

TEST_F(DebugMenuTest, CompletedGameCountStaysWithinZeroAndTwelveWithTheHeaderBitInStep) {
  SaveImageBuilder image;
  struct Step {
    uint16_t key;
    int count;
  };
  std::vector<Step> steps = {{kKeyLeft, 0}, {kKeyRight, 1}, {kKeyRight, 2}, {kKeyLeft, 1}, {kKeyLeft, 0}};
  for (int n = 1; n <= 13; ++n) steps.push_back({kKeyRight, n > 12 ? 12 : n});
  steps.push_back({kKeyLeft, 11});
  for (const Step& s : steps) {
    EXPECT_EQ(DebugChangeClearCount(s.key), s.count);
    EXPECT_EQ(CountHeaderClearMarks(), s.count);
    SaveHeader header{};
    ASSERT_TRUE(ReadSaveHeader(&header)) << "written with a valid checksum";
    EXPECT_EQ(header.completionMarks & 1, s.count > 0 ? 1 : 0);
    for (int k = 0; k < 12; ++k) EXPECT_EQ(header.clearMarks[k], k < s.count ? k + 1 : 0) << k;
  }
}

TEST_F(DebugMenuTest, ResumeRowsAreGreyedWithoutAValidSuspend) {
  SaveImageBuilder image;
  EXPECT_EQ(DebugResumeAvailability(nullptr, 1), kMenuItemGreyed) << "no suspend";
  EXPECT_EQ(DebugManualResumeAvailability(nullptr, 2), kMenuItemGreyed);
  image.Suspend(SaveSlotPlan{});
  EXPECT_EQ(DebugResumeAvailability(nullptr, 1), kMenuItemUsable) << "a suspend";
  EXPECT_EQ(DebugManualResumeAvailability(nullptr, 2), kMenuItemGreyed) << "always";
  MenuItemProc greyed{};
  greyed.availability = kMenuItemGreyed;
  EXPECT_EQ(DebugResumeSelect(nullptr, &greyed), 8) << "refused, sound 107";
  EXPECT_EQ(DebugGreyedSelect(nullptr, &greyed), 8);
}

// The new-game routine starts from a fresh game, not from the one that runs:
// gold, convoy and permanent flags go, and chapter 1 lands in slot 0.
TEST_F(DebugMenuTest, NewGameForChapter1StartsFromAFreshGame) {
  SaveImageBuilder image;
  gPlayState.gold = 5000;
  gPlayState.chapter = 7;
  gConvoy[0] = 0x0A05;
  RaiseEventFlag(150);

  EXPECT_EQ(DebugNewGameChapter1(), 2);
  EXPECT_EQ(gPlayState.gold, 0u);
  EXPECT_EQ(gConvoy[0], 0);
  EXPECT_FALSE(EventFlagIsSet(150));
  PlayState saved;
  ASSERT_TRUE(ReadSavedPlayState(0, &saved));
  EXPECT_EQ(saved.chapter, 1);
  EXPECT_EQ(saved.slot, 0);
  EXPECT_EQ(saved.gold, 0u);
  uint8_t convoy[kPackedConvoyBytes];
  ASSERT_TRUE(ReadSaveRam(GetSaveBlockAddress(0) + kSlotConvoyOffset, convoy, sizeof convoy));
  EXPECT_EQ(convoy[0], 0) << "the saved convoy is empty";
  uint8_t flags[kPermanentEventFlagsSize];
  ASSERT_TRUE(ReadSaveRam(GetSaveBlockAddress(0) + kSlotPermanentFlagsOffset, flags, sizeof flags));
  EXPECT_FALSE(IsPermanentFlagSetInBuffer(150, flags));
}

TEST_F(DebugMenuTest, SongSelectorStaysWithinTheSoundRoomTable) {
  const int last = CountSoundRoomSongs() - 1;
  struct Case {
    int from;
    uint16_t key;
    int to;
  };
  const Case cases[] = {
      {0, kKeyLeft, 0}, {0, kKeyRight, 1}, {last, kKeyRight, last}, {last, kKeyLeft, last - 1}};
  for (const Case& c : cases) EXPECT_EQ(DebugSongSelectorStep(c.from, c.key), c.to) << c.from;
}

TEST_F(DebugMenuTest, TablesHoldTheirCounts) {
  EXPECT_EQ(std::size(kDebugChapterList), 60u);
  EXPECT_EQ(std::size(kDebugRouteTable), 63u);
  int rows = 0;
  for (const MenuItemDef* item = kDebugMapMenu.items; item->isAvailable != nullptr; ++item) ++rows;
  EXPECT_EQ(rows, 7);
  EXPECT_EQ(kDebugMainMenu.items[1].itemId, 11);
  EXPECT_EQ(kDebugMainMenu.items[2].itemId, 12);
  EXPECT_EQ(kDebugWeatherKinds[4], 4);
  EXPECT_EQ(kDebugWeatherKinds[6], 5);
}

}  // namespace
