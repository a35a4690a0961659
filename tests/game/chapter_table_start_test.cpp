// The start-up's fill of the chapter table from the installed ROM, which
// the program runs between installing the ROM and taking the data snapshot.
#include <gtest/gtest.h>

#include <vector>

#include "game/game_entry.h"
#include "rules/chapter_data.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/rules_rom.h"

namespace {

class ChapterTableStartTest : public ConsoleTest {};

TEST_F(ChapterTableStartTest, PreparingTheGameDataFillsTheChapterTable) {
  RulesRom rom;
  ChapterInfo info{};
  const uint32_t data = rom.Builder().Add(std::vector<uint8_t>(8, 0));
  for (int asset = 1; asset <= 6; ++asset) rom.PutChapterAsset(asset, data);
  info.tilesetAsset = 1;
  info.paletteAsset = 2;
  info.tileConfigAsset = 3;
  info.mapAsset = 4;
  info.mapChangesAsset = 5;
  info.eventDataAsset = 6;
  info.weather = 4;
  rom.AddChapter(7, info, "S07");
  rom.Install();
  {
    StderrCapture log;
    PrepareGameData();
  }
  EXPECT_TRUE(IsChapterAvailable(7));
  EXPECT_FALSE(IsChapterAvailable(6));
  EXPECT_STREQ(GetChapterInfo(7)->name, "S07");
  EXPECT_EQ(GetChapterInfo(7)->weather, 4);
}

}  // namespace
