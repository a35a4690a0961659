// The ROM tables beside the chapter's lists: battle quotes, character
// quotes, the forced and returning character lists, and the chapter's
// trap lists and unit groups.
#include <functional>
#include <vector>

#include "engine/core/play_state.h"
#include "events/event_flags.h"
#include "events/event_quotes.h"
#include "events/event_triggers.h"
#include "flow/world_map.h"
#include "rules/action_data.h"
#include "rules/battle_unit.h"
#include "rules/unit_table.h"
#include "tests/events/event_trigger_fixture.h"
#include "tests/harness/world_map_nodes.h"

namespace {

constexpr uint32_t kScript = 0x08123450;

void Put16(std::vector<uint8_t>& bytes, int value) {
  bytes.push_back(static_cast<uint8_t>(value));
  bytes.push_back(static_cast<uint8_t>(value >> 8));
}
void Put32(std::vector<uint8_t>& bytes, uint32_t value) {
  Put16(bytes, static_cast<int>(value & 0xFFFF));
  Put16(bytes, static_cast<int>(value >> 16));
}

struct BattleQuote {
  int a, b, chapter, flag, text;
  uint32_t script;
};
struct CharacterQuote {
  int character, route, chapter, flag, text;
  uint32_t script;
};

class QuoteTablesTest : public EventTriggerTest {
 protected:
  void SetUp() override {
    EventTriggerTest::SetUp();
    rom_.PutCharacter(7, Character(7, 1));
    rom_.PutClass(1, Class(1));
    rom_.Install();
    gActionData.actionId = 2;
    gStrikeList.entries[0] = 0;
  }

  void PutBattleQuotes(const std::vector<BattleQuote>& quotes) {
    std::vector<uint8_t> bytes;
    for (const BattleQuote& q : quotes) {
      for (int v : {q.a, q.b, q.chapter, q.flag, q.text, 0}) Put16(bytes, v);
      Put32(bytes, q.script);
    }
    Put16(bytes, 0xFFFF);
    rom_.PutBytes(kBattleQuoteTable, bytes);
    rom_.Install();
  }

  void PutCharacterQuotes(const std::vector<CharacterQuote>& quotes) {
    std::vector<uint8_t> bytes;
    for (const CharacterQuote& q : quotes) {
      Put16(bytes, q.character);
      bytes.push_back(static_cast<uint8_t>(q.route));
      bytes.push_back(static_cast<uint8_t>(q.chapter));
      Put16(bytes, q.flag);
      Put16(bytes, q.text);
      Put32(bytes, q.script);
    }
    Put16(bytes, 0xFFFF);
    rom_.PutBytes(kCharacterQuoteTable, bytes);
    rom_.Install();
  }

  // The parallel event's script, 0 when none runs.
  static uint32_t ParallelScript() {
    Proc* proc = ProcFindByScript(kParallelEventProcScript);
    return proc ? Address(EventOf(proc)->originScript) : 0;
  }
};

TEST_F(QuoteTablesTest, BattleQuotesMatchPairsOneSideAndTheSkillChapter) {
  PutBattleQuotes({
      {1, 2, 255, 30, 0x100, 0},
      {3, 0, 0, 31, 0, kScript},
      {0, 4, 254, 32, 0x102, 0},
      {5, 6, 9, 33, 0x103, 0},
      {0, 0, 255, 0, 0x104, 0},
  });
  struct Case {
    const char* name;
    int a, b;
    std::function<void()> arrange;
    bool has;
    uint32_t started;  // the parallel script
    int text;          // slot 2 for the fixed text script
    int flag;
  };
  const Case cases[] = {
      {"the pair", 1, 2, [] {}, true, kFixedEventTextScript, 0x100, 30},
      {"the pair the other way", 2, 1, [] {}, true, kFixedEventTextScript, 0x100, 30},
      {"not an attack", 1, 2, [] { gActionData.actionId = 3; }, false, 0, 0, 0},
      {"a spent quote", 1, 2, [] { RaiseEventFlag(30); }, false, 0, 0, 0},
      {"A only: the first character", 3, 9, [] {}, true, kScript, 0, 31},
      {"A only: not as the second", 9, 3, [] {}, false, 0, 0, 0},
      {"B only without the skill strike", 8, 4, [] {}, false, 0, 0, 0},
      {"B only after the skill strike", 8, 4, [] { gStrikeList.entries[0] = kStrikePincer; }, true,
       kFixedEventTextScript, 0x102, 32},
      {"another chapter", 5, 6, [] {}, false, 0, 0, 0},
      {"an entry naming nobody", 0, 0, [] {}, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EndAllEvents();
    ClearChapterEventFlags();
    gActionData.actionId = 2;
    gStrikeList.entries[0] = 0;
    c.arrange();
    EXPECT_EQ(HasBattleQuote(c.a, c.b), c.has);
    RunBattleQuote(c.a, c.b);
    EXPECT_EQ(ParallelScript(), c.started);
    if (c.text) {
      EXPECT_EQ(Slot(kEventSlotArgument), static_cast<uint32_t>(c.text));
    }
    if (c.flag) {
      EXPECT_TRUE(EventFlagIsSet(c.flag));
    }
    EXPECT_FALSE(IsEventRunning()) << "quotes run beside the battle";
  }
}

TEST_F(QuoteTablesTest, CharacterQuotesFollowRouteChapterAndFlag) {
  PutCharacterQuotes({
      {7, 2, 255, 20, 0x200, 0},
      {7, 255, 255, 21, 0, kScript},
      {8, 255, 0, 22, 0, 0},
      {9, 1, 255, kFlagGameLost, 0x202, 0},
  });
  gPlayState.route = 1;
  EXPECT_TRUE(HasCharacterTableEvent(7)) << "the route-2 entry is passed over";
  RunCharacterTableEvent(7);
  EXPECT_EQ(ParallelScript(), kScript);
  EXPECT_TRUE(EventFlagIsSet(21));
  EXPECT_FALSE(EventFlagIsSet(20));
  EndAllEvents();

  gPlayState.route = 2;
  ClearChapterEventFlags();
  RunCharacterTableEvent(7);
  EXPECT_EQ(ParallelScript(), kFixedEventTextScript);
  EXPECT_EQ(Slot(kEventSlotArgument), 0x200u);
  EXPECT_TRUE(EventFlagIsSet(20));
  EndAllEvents();

  // An entry with neither text nor script is spent by the question.
  EXPECT_FALSE(HasCharacterTableEvent(8));
  EXPECT_TRUE(EventFlagIsSet(22));

  // A route-1 quote on flag 101 is the defeat.
  gPlayState.route = 1;
  GameOptions() = 0;
  EXPECT_TRUE(HasCharacterTableEvent(9));
  RunCharacterTableEvent(9);
  EXPECT_TRUE(GameOptions() & kOptionMusicOff);
  EXPECT_TRUE(EventFlagIsSet(kFlagGameLost));
  EXPECT_FALSE(HasCharacterTableEvent(9));
  EXPECT_FALSE(HasCharacterTableEvent(10));
}

TEST_F(QuoteTablesTest, ForcedAndReturningCharacterLists) {
  rom_.PutBytes(kForcedCharacterList,
                std::vector<uint8_t>{3, 0, 255, 255, 4, 0, 1, 255, 5, 0, 255, 0, 0xFF, 0xFF});
  rom_.PutBytes(kLoadCharacterList, std::vector<uint8_t>{6, 9, 0, 12});
  rom_.Install();
  struct Case {
    int character, route;
    bool forced;
  };
  const Case cases[] = {{3, 0, true}, {4, 0, false}, {4, 1, true}, {5, 0, true}, {6, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.character * 10 + c.route);
    gPlayState.route = static_cast<uint8_t>(c.route);
    EXPECT_EQ(IsCharacterForcedForChapter(c.character), c.forced);
  }
  gPlayState.chapter = 1;
  EXPECT_FALSE(IsCharacterForcedForChapter(5)) << "its chapter only";
  gPlayState.chapter = 0;
  EXPECT_TRUE(IsCharacterInLoadList(6));
  EXPECT_TRUE(IsCharacterInLoadList(9));
  EXPECT_FALSE(IsCharacterInLoadList(12)) << "behind the end";
  EXPECT_FALSE(IsCharacterInLoadList(0));
}

TEST_F(QuoteTablesTest, ChapterRecordsByModeAndWorldMapChoice) {
  const uint32_t traps = Rom().Add(std::vector<uint8_t>{1, 2, 3, 0});
  const uint32_t hardTraps = Rom().Add(std::vector<uint8_t>{4, 5, 6, 0});
  std::vector<uint32_t> groups;
  for (int i = 0; i < 8; ++i)
    groups.push_back(
        Rom().Add(std::vector<uint8_t>{static_cast<uint8_t>(i + 1), static_cast<uint8_t>(0x40 + i), 0, 0}));
  std::array<uint32_t, 10> lists{};
  lists[kEventListTraps] = traps;
  lists[kEventListHardModeTraps] = hardTraps;
  SetEventData(lists);
  // The unit groups follow the lists: rewrite the record with them.
  std::vector<uint8_t> record;
  for (uint32_t w : lists) Put32(record, w);
  for (uint32_t g : groups) Put32(record, g);
  Put32(record, 0);
  Put32(record, 0);
  const uint32_t address = Rom().Add(record);
  rom_.PutChapterAsset(GetChapterInfo(0)->eventDataAsset, address);
  rom_.Install();

  gPlayState.flags = 0;
  EXPECT_EQ(Address(GetChapterTrapList()), traps);
  EXPECT_EQ(GetChapterHardModeTrapList(), nullptr);
  EXPECT_EQ(Address(ChapterUnitGroup()), groups[0]);
  gPlayState.flags = 0x40;
  EXPECT_EQ(Address(GetChapterHardModeTrapList()), hardTraps);
  EXPECT_EQ(Address(ChapterUnitGroup()), groups[1]);
  gPlayState.flags = 0;

  WorldMapState& map = GetWorldMapState();
  uint8_t* bytes = reinterpret_cast<uint8_t*>(&map);
  bytes[0x75] = 1;
  bytes[0x73] = 2;
  EXPECT_EQ(Address(ChapterSkirmishUnitGroup()), groups[7]);
  bytes[0x73] = 3;
  EXPECT_EQ(ChapterSkirmishUnitGroup(), nullptr) << "a choice past the third";

  uint8_t classes[3];
  GetChapterWorldMapBytes(0, classes);
  EXPECT_EQ(classes[0], 0x45);
  EXPECT_EQ(classes[1], 0x46);
  EXPECT_EQ(classes[2], 0x47);
}

// Flag 101 is the defeat: away from a story node the chapter's own
// character speaking a flag-101 quote must not end the game, though the
// defeat's song and option still follow.
class NodeKindQuoteTest : public QuoteTablesTest {
 protected:
  void SetUp() override {
    QuoteTablesTest::SetUp();
    // Chapter 4 is a story chapter or a skirmish by its node's mark; 36 a
    // special node's.
    for (const int chapter : {kChapter, kSpecialChapter}) AddChapterMap(chapter, {});
    rom_.Install();
    LoadChapterTable();
  }

  void PlayChapter(int chapter) {
    gPlayState.chapter = static_cast<uint8_t>(chapter);
    info_ = const_cast<ChapterInfo*>(GetChapterInfo(chapter));
  }

  static constexpr int kChapter = 4;
  static constexpr int kSpecialChapter = 36;

  ChapterInfo* info_ = nullptr;
};

TEST_F(NodeKindQuoteTest, ALordsDefeatQuoteOffAStoryNodeLeavesFlag101Clear) {
  PutCharacterQuotes({
      {9, 1, 255, kFlagGameLost, 0x202, 0},  // spoken
      {8, 255, 255, kFlagGameLost, 0, 0},    // spent by the question
  });
  struct Case {
    const char* name;
    uint8_t nodeKind;
    bool speakerIsTheLord;
    bool raised;
  };
  const Case cases[] = {
      {"story node", 0, true, true},
      {"special node", 1, true, false},
      {"skirmish node", 2, true, false},
      {"skirmish node, another speaker", 2, false, true},
  };
  gPlayState.route = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayChapter(c.nodeKind == kSpecialNode ? kSpecialChapter : kChapter);
    ASSERT_TRUE(ArrangeChapterNodeKind(c.nodeKind));

    EndAllEvents();
    ClearPermanentEventFlags();
    GameOptions() = 0;
    info_->goalBytes[0] = c.speakerIsTheLord ? 9 : 5;
    ASSERT_TRUE(HasCharacterTableEvent(9));
    RunCharacterTableEvent(9);
    EXPECT_EQ(ParallelScript(), kFixedEventTextScript);
    EXPECT_TRUE(GameOptions() & kOptionMusicOff);
    EXPECT_EQ(EventFlagIsSet(kFlagGameLost), c.raised);
    EXPECT_EQ(HasCharacterTableEvent(9), !c.raised) << "an unraised flag leaves the quote waiting";

    ClearPermanentEventFlags();
    info_->goalBytes[0] = c.speakerIsTheLord ? 8 : 5;
    EXPECT_FALSE(HasCharacterTableEvent(8));
    EXPECT_EQ(EventFlagIsSet(kFlagGameLost), c.raised);
  }
}

}  // namespace
