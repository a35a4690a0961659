#include <gtest/gtest.h>

#include <vector>

#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "rules/chapter_data.h"
#include "screens/prep_menu_list.h"
#include "tests/harness/not_built_recorder.h"
#include "tests/harness/rules_fixture.h"

namespace {

struct PrepHeaderPlace {
  uint8_t shape, glyph;
  int x, y;
};

std::vector<PrepHeaderPlace> PrepHeaderCompose(const PrepHeaderState& state, bool linkArena, int deployed) {
  PrepHeaderSprite out[kPrepHeaderSpriteMax] = {};
  const int count = ComposePrepHeaderSprites(state, linkArena, deployed, out);
  std::vector<PrepHeaderPlace> places;
  for (int i = 0; i < count; ++i) places.push_back({out[i].shape, out[i].glyph, out[i].x, out[i].y});
  return places;
}

bool operator==(const PrepHeaderPlace& a, const PrepHeaderPlace& b) {
  return a.shape == b.shape && a.glyph == b.glyph && a.x == b.x && a.y == b.y;
}

TEST(PrepHeaderSpritesTest, PlacesFollowTheModeTheChapterAndTheBlink) {
  const PrepHeaderPlace title0{kPrepHeaderTitle, 0, 128, 24}, title1{kPrepHeaderTitle, 1, 160, 24},
      title2{kPrepHeaderTitle, 2, 192, 24};
  const PrepHeaderPlace start{kPrepHeaderStartLegend, 0, 20, 140},
      cancel{kPrepHeaderCancelLegend, 0, 100, 140};
  struct Case {
    const char* name;
    PrepHeaderState state;
    bool linkArena;
    int deployed;
    std::vector<PrepHeaderPlace> places;
  };
  const Case cases[] = {
      {"link arena, nobody deployed", {nullptr, 1, 14, 1, 1, 0}, true, 0, {{kPrepHeaderFinal, 0, 116, 32}}},
      {"link arena, a team", {nullptr, 1, 14, 1, 1, 0}, true, 2, {start, {kPrepHeaderFinal, 0, 116, 32}}},
      {"chapter 7, steady legends",
       {nullptr, 1, 14, 1, 1, 0},
       false,
       0,
       {{kPrepHeaderLabel, 1, 160, 8},
        {kPrepHeaderDigit, kPrepHeaderBlankDigit, 208, 8},
        {kPrepHeaderDigit, 7, 216, 8},
        title0,
        title1,
        title2,
        start,
        cancel,
        {kPrepHeaderFinal, 0, 116, 40}}},
      {"blinking, counter bit 2 clear",
       {nullptr, 0, 14, 0, 0, 3},
       false,
       0,
       {title0, title1, title2, {kPrepHeaderFinal, 0, 116, 40}}},
      {"blinking, counter bit 2 set",
       {nullptr, 0, 14, 0, 1, 4},
       false,
       0,
       {title0, title1, title2, start, cancel, {kPrepHeaderFinal, 0, 116, 40}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PrepHeaderCompose(c.state, c.linkArena, c.deployed), c.places);
  }
}

class PrepHeaderProcessTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    const uint16_t metatile[1] = {0};
    for (int chapter = 0; chapter <= 40; ++chapter) rom.AddPlainChapter(chapter, 1, 1, metatile);
    rom.Install();
    LoadChapterTable();
    ProcSystemInit();
  }
  RulesRom rom;
};

TEST_F(PrepHeaderProcessTest, StartTakesTheChapterBlinkClearsAFlagAndEndStopsIt) {
  NotBuiltRecorder notBuilt;
  gChapterTable[38].chapterNumber = 31;
  gPlayState.chapter = 38;
  Proc* parent = ProcSpawn(nullptr, 3);
  StartPrepHeaderSprites(parent);
  const PrepHeaderState* s = GetPrepHeaderState();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->kind, 2) << "chapters 36-45";
  EXPECT_EQ(s->number, 31);
  EXPECT_EQ(s->startSteady, 1);
  EXPECT_EQ(s->cancelSteady, 1);

  BlinkPrepCancelLegend();
  EXPECT_EQ(s->startSteady, 1);
  EXPECT_EQ(s->cancelSteady, 0);
  BlinkPrepStartLegend();
  EXPECT_EQ(s->startSteady, 0);

  StartPrepHeaderSprites(parent);  // a second start replaces the first
  EXPECT_NE(GetPrepHeaderState(), nullptr);
  EXPECT_EQ(GetPrepHeaderState()->startSteady, 1);
  Proc* anim = GetPrepHeaderState()->anim;
  ASSERT_NE(anim, nullptr) << "the animated sprite runs";
  EndPrepHeaderSprites();
  EXPECT_FALSE(ProcIsLive(anim)) << "it ends with the header";
  EXPECT_EQ(GetPrepHeaderState(), nullptr);
  EndPrepHeaderSprites();  // none running: nothing happens
}

}  // namespace
