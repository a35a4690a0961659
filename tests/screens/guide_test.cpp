// The guide: the topic listings built from the unlock flags, the entry
// list, read flags, the listing switch kept in its flag, the message pages
// and the keys that have nothing to act on.
#include "screens/guide.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/key_state.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/graphics/copy.h"
#include "engine/sound/music_control.h"
#include "engine/text/line.h"
#include "engine/ui/common.h"
#include "engine/ui/decorations.h"
#include "engine/ui/window.h"
#include "events/event_flags.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "port/core/video_writes.h"
#include "screens/menu_scroll_bar.h"
#include "tests/harness/encoders.h"
#include "tests/harness/map_play_recorder.h"
#include "tests/harness/readable_font.h"
#include "tests/harness/rules_fixture.h"
#include "tests/harness/screen_driver.h"
#include "tests/harness/ui/interface_test_support.h"

namespace {

// The screen's init and input loop alone, without the map's fades around them.
const ProcCommand kGuideTestScreen[] = {
    ProcCmdName("guide under test"),
    ProcCmdCall(GuideScreenInit),
    ProcCmdSetRoutine(GuideScreenInput),
    ProcCmdEnd(),
};

// A starter for the world-map variant, which runs as a blocking child.
const ProcCommand kGuideTestWorldMapStarter[] = {
    ProcCmdName("guide test world map"),
    ProcCmdHalt(),
    ProcCmdEnd(),
};

constexpr int kGuideTestNineLineEntry = 5;   // group 3, category 0
constexpr int kGuideTestThreeLineEntry = 0;  // group 1, category 0

std::string GuideTestBody(int lines) {
  std::string text;
  for (int n = 0; n < lines; ++n) {
    if (n > 0) text += '\x01';
    text += "L" + std::to_string(n);
  }
  return text;
}

std::vector<int> GuideTestList(const uint8_t* list, int count) {
  return std::vector<int>(list, list + count);
}

class GuideTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    AddSilentSongs(rom.Builder(), {102, 106, 107});
    if (readable_) {
      PutReadableFont(rom.Builder());
    } else {
      PutTestFont(rom.Builder());
    }
    for (int i = 0; i < kGuideEntryCount; ++i) {
      rom.SetText(1493 + i, "T" + std::to_string(i));
      rom.SetText(1549 + i, GuideTestBody(i == kGuideTestNineLineEntry ? 9 : 3));
    }
    for (int id = 1442; id <= 1462; ++id) rom.SetText(id, "N" + std::to_string(id));
    rom.Install();
    SoundInit();
    ProcSystemInit();
    InitKeyState(gKeyState);
    driver.WatchSounds({102, 106, 107});
  }

  static void Unlock(std::initializer_list<int> entries) {
    for (int e : entries) RaiseEventFlag(kGuideEntries[e].unlockFlag);
  }

  void Open() {
    ProcSpawn(kGuideTestScreen, 3);
    driver.Start();
    driver.Frame();
    driver.Frame();
  }

  // One key, then frames for the redraws it starts.
  std::vector<int> Tap(uint16_t key) {
    driver.Clear();
    driver.Frame(key);
    for (int n = 0; n < 8; ++n) driver.Frame();
    return driver.Values(ScreenEvent::kSound);
  }

  RulesRom rom;
  ScreenDriver driver;
  bool readable_ = false;  // the readable font in place of the test font
};

TEST_F(GuideTest, TopicListsAndEntryListFollowTheUnlockFlags) {
  struct Case {
    const char* name;
    std::vector<int> unlocked;
    std::vector<int> groups;
    std::vector<int> categories;
    std::vector<int> firstGroupEntries;
  };
  const Case cases[] = {
      {"nothing unlocked", {}, {}, {}, {}},
      {"one entry", {4}, {2}, {2}, {4}},
      {"topics ascend, each once", {43, 13, 0, 1, 14}, {1, 3, 8}, {0, 6, 8}, {0, 1}},
      {"a group's entries in table order", {15, 5, 12}, {3}, {0, 2}, {5, 12, 15}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    for (int e : c.unlocked) Unlock({e});
    Open();
    const GuideScreenState& g = gGuideScreen;
    EXPECT_EQ(g.mode, kGuideByGroup);
    EXPECT_EQ(GuideTestList(g.groupList, g.groupCount), c.groups);
    EXPECT_EQ(GuideTestList(g.categoryList, g.categoryCount), c.categories);
    EXPECT_EQ(GuideTestList(g.entryList, g.entryCount), c.firstGroupEntries);
  }
  // Everything unlocked: eleven groups, nine categories.
  SetUp();
  UnlockAllGuideEntries();
  Open();
  EXPECT_EQ(gGuideScreen.groupCount, 11);
  EXPECT_EQ(gGuideScreen.categoryCount, 9);
}

TEST_F(GuideTest, SelectSwapsTheListingKeepsItInItsFlagAndResetsTheCursors) {
  Unlock({0, 5, 18, 25, 43});  // groups 1, 3, 5, 6, 8; categories 0, 3, 4, 8
  Open();
  Tap(kKeyDown);
  Tap(kKeyDown);
  EXPECT_EQ(gGuideScreen.topicCursor, 2);
  EXPECT_EQ(GuideTestList(gGuideScreen.entryList, gGuideScreen.entryCount), std::vector<int>{18});

  EXPECT_EQ(Tap(kKeySelect), std::vector<int>{106});
  EXPECT_EQ(gGuideScreen.mode, kGuideByCategory);
  EXPECT_TRUE(EventFlagIsSet(kGuideListingFlag));
  EXPECT_EQ(gGuideScreen.topicCursor, 0);
  EXPECT_EQ(gGuideScreen.entryCursor, 0);
  EXPECT_EQ(GuideTestList(gGuideScreen.entryList, gGuideScreen.entryCount), (std::vector<int>{0, 5}))
      << "category 0's entries";

  Tap(kKeySelect);
  EXPECT_EQ(gGuideScreen.mode, kGuideByGroup);
  EXPECT_FALSE(EventFlagIsSet(kGuideListingFlag));

  // The flag chooses the listing at the next start.
  RaiseEventFlag(kGuideListingFlag);
  ProcSystemInit();
  Open();
  EXPECT_EQ(gGuideScreen.mode, kGuideByCategory);
  EXPECT_EQ(gGuideScreen.topicCursor, 0);
}

// Select redraws both panes: a first topic with fewer entries than the old
// one leaves nothing of the old titles below its own.
TEST_F(GuideTest, SelectClearsTheEntryRowsTheNewListDoesNotFill) {
  Unlock({0, 1, 3, 5, 14, 15});  // category 0 holds all six; group 1 holds 0 and 1
  RaiseEventFlag(kGuideListingFlag);
  Open();
  ASSERT_EQ(gGuideScreen.entryCount, 6);
  auto entryRow = [](int row) {
    const uint16_t* at = BgMapBuffer(1) + (5 + 2 * row) * 32 + 12;  // the entries from column 12
    std::vector<uint16_t> tiles(at, at + 18);
    tiles.insert(tiles.end(), at + 32, at + 32 + 18);
    return tiles;
  };
  for (int row = 0; row < 6; ++row) EXPECT_NE(entryRow(row), std::vector<uint16_t>(36, 0)) << row;
  Tap(kKeySelect);
  ASSERT_EQ(gGuideScreen.mode, kGuideByGroup);
  ASSERT_EQ(gGuideScreen.entryCount, 2);
  for (int row = 0; row < 2; ++row) EXPECT_NE(entryRow(row), std::vector<uint16_t>(36, 0)) << row;
  for (int row = 2; row < 6; ++row) EXPECT_EQ(entryRow(row), std::vector<uint16_t>(36, 0)) << "row " << row;
}

TEST_F(GuideTest, TopicCursorScrollsThePaneWithoutWrapping) {
  UnlockAllGuideEntries();  // eleven groups
  Open();
  struct Step {
    uint16_t key;
    int cursor;
    int first;
  };
  const Step steps[] = {
      {kKeyUp, 0, 0},    {kKeyDown, 1, 0},  {kKeyDown, 2, 0}, {kKeyDown, 3, 0}, {kKeyDown, 4, 0},
      {kKeyDown, 5, 1},  {kKeyDown, 6, 2},  {kKeyDown, 7, 3}, {kKeyDown, 8, 4}, {kKeyDown, 9, 5},
      {kKeyDown, 10, 5}, {kKeyDown, 10, 5}, {kKeyUp, 9, 5},   {kKeyUp, 8, 5},   {kKeyUp, 7, 5},
      {kKeyUp, 6, 5},    {kKeyUp, 5, 4},
  };
  for (const Step& s : steps) {
    Tap(s.key);
    EXPECT_EQ(gGuideScreen.topicCursor, s.cursor);
    EXPECT_EQ(gGuideScreen.topicFirst, s.first);
  }
  // The entry list follows the topic.
  EXPECT_EQ(gGuideScreen.groupList[gGuideScreen.topicCursor], 6);
  EXPECT_EQ(gGuideScreen.entryCount, 9);
}

TEST_F(GuideTest, OpeningAnEntryRaisesItsReadFlagAtOnce) {
  Unlock({0, 1});
  Open();
  EXPECT_FALSE(AreAllGuideEntriesRead());
  Tap(kKeyA);
  EXPECT_EQ(gGuideScreen.pane, kGuidePaneEntries);
  Tap(kKeyDown);
  EXPECT_EQ(Tap(kKeyA), std::vector<int>{106});
  EXPECT_EQ(gGuideScreen.pane, kGuidePaneMessage);
  EXPECT_TRUE(EventFlagIsSet(kGuideEntries[1].readFlag));
  EXPECT_FALSE(EventFlagIsSet(kGuideEntries[0].readFlag));
  EXPECT_EQ(Tap(kKeyB), std::vector<int>{107});
  EXPECT_EQ(gGuideScreen.pane, kGuidePaneEntries);
  EXPECT_EQ(gGuideScreen.entryCount, 2) << "the list came back";
  Tap(kKeyUp);
  Tap(kKeyA);
  EXPECT_TRUE(AreAllGuideEntriesRead());
}

// While the entries or a message have the cursor, the topic pane's frame
// turns to palette 2 as far as the topics run (x 0-95, up to the message's
// column), and back to palette 1 with the topics: every topic stands on its
// pane's colour.
TEST_F(GuideTest, TheTopicPanesColourCoversEveryTopicsLine) {
  Unlock({0, 1});
  Open();
  const auto palettes = [](int column) {
    std::set<int> found;
    for (int row = 5; row < 17; ++row) found.insert(BgMapBuffer(2)[row * 32 + column] >> 12);
    return found;
  };
  const std::set<int> messageColumn = palettes(12);
  for (const uint16_t key : {kKeyA, kKeyA, kKeyB, kKeyB}) {
    Tap(key);
    const bool lit = gGuideScreen.pane != kGuidePaneTopics;
    SCOPED_TRACE(testing::Message() << "pane " << int{gGuideScreen.pane});
    for (int column = 0; column < 12; ++column)
      EXPECT_EQ(palettes(column), std::set<int>{lit ? 2 : 1}) << "column " << column;
    EXPECT_EQ(palettes(12), messageColumn) << "the message's column keeps its colour";
  }
}

TEST_F(GuideTest, MessagePagesTurnOnlyForBodiesOfFiveLinesOrMore) {
  struct Case {
    const char* name;
    int entry;
    std::vector<uint16_t> keys;
    std::vector<int> firsts;  // the first line after each key
  };
  const Case cases[] = {
      {"nine lines: 0-3, 4-7, 5-8 and back",
       kGuideTestNineLineEntry,
       {kKeyA, kKeyRight, kKeyA, kKeyLeft, kKeyLeft, kKeyLeft},
       {4, 5, 5, 1, 0, 0}},
      {"nine lines: a line at a time", kGuideTestNineLineEntry, {kKeyDown, kKeyDown, kKeyUp}, {1, 2, 1}},
      {"three lines ignore every page key",
       kGuideTestThreeLineEntry,
       {kKeyA, kKeyRight, kKeyDown, kKeyLeft, kKeyUp},
       {0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    Unlock({c.entry});
    Open();
    Tap(kKeyA);
    Tap(kKeyA);
    ASSERT_EQ(gGuideScreen.pane, kGuidePaneMessage);
    EXPECT_EQ(gGuideScreen.lineCount, c.entry == kGuideTestNineLineEntry ? 9 : 3);
    EXPECT_EQ(gGuideScreen.messageFirst, 0);
    for (size_t k = 0; k < c.keys.size(); ++k) {
      Tap(c.keys[k]);
      EXPECT_EQ(gGuideScreen.messageFirst, c.firsts[k]) << "key " << k;
      EXPECT_EQ(gGuideScreen.pane, kGuidePaneMessage);
    }
  }
}

TEST_F(GuideTest, AWithNothingToOpenIsIgnored) {
  // No topic listed: A in the topic pane does nothing.
  Open();
  EXPECT_EQ(Tap(kKeyA), std::vector<int>{});
  EXPECT_EQ(gGuideScreen.pane, kGuidePaneTopics);
  EXPECT_EQ(Tap(kKeySelect), std::vector<int>{106}) << "Select still swaps the empty listing";

  // An empty entry list: A in the entry pane does nothing.
  gGuideScreen.pane = kGuidePaneEntries;
  EXPECT_EQ(Tap(kKeyA), std::vector<int>{});
  EXPECT_EQ(gGuideScreen.pane, kGuidePaneEntries);
  EXPECT_EQ(Tap(kKeyB), std::vector<int>{107});
  EXPECT_EQ(gGuideScreen.pane, kGuidePaneTopics);
  EXPECT_EQ(Tap(kKeyB), std::vector<int>{107});
  EXPECT_EQ(ProcFindByScript(kGuideTestScreen), nullptr) << "B in the topic pane leaves";
}

TEST_F(GuideTest, AllReadIgnoresLockedEntriesAndUnlockAllRaisesEveryUnlockFlag) {
  EXPECT_TRUE(AreAllGuideEntriesRead()) << "nothing unlocked";
  EXPECT_TRUE(AllListedEventFlagsClear());
  RaiseEventFlag(kGuideEntries[3].readFlag);
  Unlock({3});
  EXPECT_TRUE(AreAllGuideEntriesRead()) << "the one unlocked entry is read";
  EXPECT_FALSE(AllListedEventFlagsClear());

  UnlockAllGuideEntries();
  for (int i = 0; i < kGuideEntryCount; ++i) EXPECT_TRUE(EventFlagIsSet(180 + i)) << i;
  EXPECT_FALSE(AreAllGuideEntriesRead());
  for (int i = 0; i < kGuideEntryCount; ++i) RaiseEventFlag(240 + i);
  EXPECT_TRUE(AreAllGuideEntriesRead());
  LowerEventFlag(240 + 55);
  EXPECT_FALSE(AreAllGuideEntriesRead());
}

TEST_F(GuideTest, TheTableListsEveryEntryUnderItsTopics) {
  int perGroup[kGuideGroupCount + 1] = {};
  int perCategory[kGuideCategoryCount] = {};
  for (int i = 0; i < kGuideEntryCount; ++i) {
    const GuideEntry& e = kGuideEntries[i];
    ASSERT_GE(e.group, 1);
    ASSERT_LE(e.group, kGuideGroupCount);
    ASSERT_LT(e.category, kGuideCategoryCount);
    EXPECT_EQ(e.titleId, 1493 + i);
    EXPECT_EQ(e.bodyId, 1549 + i);
    EXPECT_EQ(e.unlockFlag, 180 + i);
    EXPECT_EQ(e.readFlag, 240 + i);
    ++perGroup[e.group];
    ++perCategory[e.category];
  }
  EXPECT_EQ(kGuideEntries[kGuideEntryCount].group, kGuideTableEnd);
  for (int n : perGroup) EXPECT_LE(n, 13);
  for (int n : perCategory) EXPECT_LE(n, 13);
  EXPECT_EQ(perGroup[3], 11);
  EXPECT_EQ(perCategory[8], 3);
}

TEST_F(GuideTest, FromTheWorldMapTheScreenStillFadesInAndOut) {
  Unlock({0});
  Proc* worldMap = ProcSpawn(kGuideTestWorldMapStarter, 3);
  StartGuideScreenFromWorldMap(worldMap);
  driver.Start();
  bool fadedIn = false;
  for (int n = 0; n < 40 && !(fadedIn && !IsScreenFadeRunning()); ++n) {
    driver.Frame();
    fadedIn |= IsScreenFadeRunning() && ProcFindByScript(kGuideWorldMapScript) != nullptr;
  }
  EXPECT_TRUE(fadedIn) << "the screen comes in from black";
  ASSERT_FALSE(IsScreenFadeRunning());
  // The screen ends its parts once the fade to black is done; the test
  // stops before the map's graphics come back, as there is no map here.
  driver.Frame(kKeyB);
  bool fadedOut = false;
  for (int n = 0; n < 4 && !fadedOut && FindMenuScrollBar() != nullptr; ++n) {
    driver.Frame();
    fadedOut = IsScreenFadeRunning();
  }
  ProcTerminate(worldMap);
  EXPECT_TRUE(fadedOut) << "the screen goes to black before it ends";
}

TEST_F(GuideTest, TheTitleAndLabelsShowAndTheSelectHintOnlyOnTheTopics) {
  Unlock({0});
  Open();
  auto labels = [] {
    std::vector<std::vector<int>> found;
    for (const QueuedSprite& q : QueuedInLayer(4))
      if (q.tileBase >> 12 == 2) found.push_back({q.x, q.y, q.tileBase});
    return found;
  };
  driver.Frame();
  const std::vector<std::vector<int>> topics = {{16, 8, 0x2080}, {176, 15, 0x20C0}, {176, 3, 0x20D0}};
  EXPECT_EQ(labels(), topics);
  Tap(kKeyA);
  ASSERT_EQ(gGuideScreen.pane, kGuidePaneEntries);
  const std::vector<std::vector<int>> entries = {{16, 8, 0x2080}, {176, 15, 0x20C0}};
  EXPECT_EQ(labels(), entries);
}

// Every tile the labels show holds its language sheet's picture, after the
// hands' and arrows' graphics are loaded too.
TEST_F(GuideTest, TheLabelsShowTheirSheetsWholeBesideTheHandsGraphics) {
  std::vector<uint8_t> sheets[2] = {std::vector<uint8_t>(0x800), std::vector<uint8_t>(0x800)};
  for (int k = 0; k < 2; ++k)
    for (size_t i = 0; i < sheets[k].size(); ++i)
      sheets[k][i] = static_cast<uint8_t>(0x10 * (k + 1) + i % 13);
  const uint32_t packed[2] = {rom.Builder().Add(EncodeLz77(sheets[0])),
                              rom.Builder().Add(EncodeLz77(sheets[1]))};
  for (uint32_t language = 0; language < 5; ++language) {
    rom.Builder().Put32(0x08B8BE68 + 4 * language, packed[0]);
    rom.Builder().Put32(0x08B8BE7C + 4 * language, packed[1]);
  }
  rom.Builder().PutBytes(kMenuSpriteSheet, EncodeLz77(std::vector<uint8_t>(0x800, 0xEE)));
  rom.Install();
  Unlock({0});
  Open();
  driver.Frame();
  int shown = 0;
  for (const QueuedSprite& q : QueuedInLayer(4)) {
    if (q.tileBase >> 12 != 2) continue;
    for (int piece = 0; piece < q.list[0]; ++piece) {
      const uint16_t* attributes = q.list + 1 + 3 * piece;
      const int rows = (attributes[1] >> kSpriteSizeShift) == 2 ? 2 : 1;
      for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < 4; ++column) {
          const int tile = (q.tileBase & 0x3FF) + attributes[2] + 32 * row + column;
          const int sheet = tile < 192 ? 0 : 1;
          const size_t at = 32u * static_cast<size_t>(tile - (sheet == 0 ? 128 : 192));
          SCOPED_TRACE(tile);
          ASSERT_EQ(
              0, std::memcmp(ConsoleAddress<const uint8_t>(kObjVramBase + 32u * static_cast<uint32_t>(tile)),
                             sheets[sheet].data() + at, 32));
          ++shown;
        }
      }
    }
  }
  EXPECT_GT(shown, 0);
}

TEST_F(GuideTest, AMessageLineScrollsInByOneTileRowAFrame) {
  struct Case {
    const char* name;
    uint16_t key;
    int shift;  // tile rows the old rows move: up is positive
  };
  for (const Case& c : {Case{"down", kKeyDown, 1}, Case{"up", kKeyUp, -1}}) {
    SCOPED_TRACE(c.name);
    SetUp();
    Unlock({kGuideTestNineLineEntry});
    Open();
    Tap(kKeyA);
    Tap(kKeyA);
    if (c.key == kKeyUp) Tap(kKeyDown);
    ASSERT_EQ(gGuideScreen.messageFirst, c.key == kKeyUp ? 1 : 0);
    // The message rows: tile rows 8 to 15, from column 12.
    auto rows = [] {
      std::vector<std::vector<uint16_t>> r;
      for (int row = 8; row <= 15; ++row) {
        const uint16_t* at = BgMapBuffer(1) + row * 32 + 12;
        r.emplace_back(at, at + 18);
      }
      return r;
    };
    const auto before = rows();
    std::vector<int> shifts;  // by frame, the rows shifted by how many tile rows
    for (int n = 0; n < 6; ++n) {
      driver.Frame(n == 0 ? c.key : 0);
      const auto now = rows();
      for (int s = 1; s <= 2; ++s) {
        bool moved = true;
        for (int r = 0; r < 8; ++r) {
          const int from = r + s * c.shift;
          if (from >= 0 && from < 8 && now[r] != before[from]) moved = false;
        }
        if (moved && (shifts.empty() || shifts.back() != s)) shifts.push_back(s);
      }
    }
    EXPECT_EQ(shifts, (std::vector<int>{1, 2})) << "one tile row a frame, two in all";
  }
}

// The message's body stands between its scroll arrows, (144, 56) and
// (144, 128), 16 x 8 each: at the first and the last line scroll of a
// nine-line entry, on every frame of the slide and after it, no map cell
// under either arrow holds ink.
TEST_F(GuideTest, TheMessageBodyStandsBetweenItsScrollArrows) {
  PutReadableFont(rom.Builder());
  // Lines as wide as the pane's 18 columns let them be.
  std::string body;
  for (int n = 0; n < 9; ++n) {
    std::string line = "Line " + std::to_string(n) + " ";
    while (ReadableTextWidth(line + "M") <= 8 * 18) line += 'M';
    body += (n > 0 ? "\x01" : "") + line;
  }
  rom.SetText(1549 + kGuideTestNineLineEntry, body);
  rom.Install();
  Unlock({kGuideTestNineLineEntry});
  Open();
  Tap(kKeyA);
  Tap(kKeyA);
  ASSERT_EQ(gGuideScreen.pane, kGuidePaneMessage);
  const auto inked = [](int column, int row) {
    const uint16_t cell = BgMapBuffer(1)[row * 32 + column];
    const auto* tile = ConsoleAddress<const uint8_t>(kVramBase + static_cast<uint32_t>(BgTileBaseOffset(1)) +
                                                     32u * (cell & 0x3FFu));
    return std::any_of(tile, tile + 32, [](uint8_t b) { return b != 0; });
  };
  // Tile columns 18 and 19; tile rows 7 (y 56-63) and 16 (y 128-135).
  const auto underArrows = [&inked] {
    std::vector<std::string> found;
    for (const int row : {7, 16})
      for (const int column : {18, 19})
        if (inked(column, row)) found.push_back(std::to_string(column) + "," + std::to_string(row));
    return found;
  };
  bool sawInk = false;
  for (int row = 7; row <= 16 && !sawInk; ++row)
    for (int column = 12; column < 30; ++column) sawInk = sawInk || inked(column, row);
  ASSERT_TRUE(sawInk) << "the body reads nothing";
  EXPECT_TRUE(underArrows().empty());
  struct Step {
    const char* name;
    int first;  // the first line after the scroll
  };
  for (const Step step : {Step{"first scroll", 1}, Step{"second", 2}, Step{"third", 3}, Step{"fourth", 4},
                          Step{"last scroll", 5}}) {
    SCOPED_TRACE(step.name);
    driver.Frame(kKeyDown);
    for (int n = 0; n < 8; ++n) {
      EXPECT_EQ(underArrows(), std::vector<std::string>{}) << "frame " << n;
      driver.Frame();
    }
    ASSERT_EQ(gGuideScreen.messageFirst, step.first);
    EXPECT_EQ(underArrows(), std::vector<std::string>{});
  }
}

// A line scrolled back in shows its two tile rows in order: the page is
// what it was before the scroll.
TEST_F(GuideTest, ALineScrolledBackInStandsUpright) {
  Unlock({kGuideTestNineLineEntry});
  Open();
  Tap(kKeyA);
  Tap(kKeyA);
  auto rows = [] {
    std::vector<uint16_t> r;
    for (int row = 8; row <= 15; ++row) {
      const uint16_t* at = BgMapBuffer(1) + row * 32 + 12;
      r.insert(r.end(), at, at + 18);
    }
    return r;
  };
  const std::vector<uint16_t> first = rows();
  Tap(kKeyDown);
  ASSERT_EQ(gGuideScreen.messageFirst, 1);
  ASSERT_NE(rows(), first);
  Tap(kKeyUp);
  ASSERT_EQ(gGuideScreen.messageFirst, 0);
  EXPECT_EQ(rows(), first);
}

TEST_F(GuideTest, TheFrameMapGoingThroughTheScratchAreaLeavesTheWindowSkinWhole) {
  PutReadableWindowSkins(rom.Builder());
  std::vector<uint8_t> frame = {29, 19};
  for (int n = 0; n < 30 * 20; ++n) frame.insert(frame.end(), {5, 0});
  PutCompressed(rom.Builder(), 0x08B908F8, frame);
  rom.Install();
  Open();
  std::vector<uint8_t> skin(0x2000);
  LoadWindowTilesSecondary(skin.data());
  const uint8_t* shown = ConsoleAddress<const uint8_t>(0x06000000);
  EXPECT_TRUE(std::equal(skin.begin(), skin.begin() + 0x400, shown)) << "the skin's tiles in video memory";
  EXPECT_EQ(BgMapBuffer(2)[0], 0x1005) << "the frame";
}

}  // namespace

namespace {

// Topics and entry titles at their limits. A topic stands from x 20 in its
// line, its ink as wide as a topic's name may be (72 pixels, its last
// letter's blank column past them), up to x 92, and reads whole whatever
// the hands do: the entries' hand stands after it (its box
// from x 92), the entries' titles from x 112 to the screen's right edge,
// ending before the scroll bar (x 224) only while the entries run past the
// pane and the bar shows; the message from x 96. Texts as wide as their
// lines read whole where nothing stands after them, and end on a whole
// letter before what does.
class GuideTopicsTest : public GuideTest {
 protected:
  GuideTopicsTest() { readable_ = true; }

  static constexpr int kTopicLine = 9 * 8;  // the widest a topic's name's ink may be
  static constexpr int kTitleLine = 18 * 8;
  // A topic whose ink fills its line: its advance passes it by its last
  // letter's blank column.
  static std::string WidestTopic() {
    for (const char* base : {"Map", "Playing", "Maps", "Play", "Mapl"}) {
      const std::string topic = ReadableWidened(base, kTopicLine + 1);
      if (ReadableTextWidth(topic) == kTopicLine + 1) return topic;
    }
    return "";
  }

  // Ink for the hands' first tile and the scroll bar's tiles, which the
  // test ROM leaves blank, in a colour of their palettes: a text ends
  // before them only where they show.
  static void InkTheHandsAndTheBar() {
    VideoWriterScope writer("hands and bar", 0);
    const std::vector<uint8_t> ink(0x400, 0x11);
    CopyData(ink.data(), ConsoleAddress<void>(kObjVramBase), 32);
    CopyData(ink.data(), ConsoleAddress<void>(kObjVramBase + 0x7200), ink.size());
    const uint16_t white[2] = {0, 0x7FFF};
    LoadPaletteData(white, (16 + 0) * 32, sizeof white);
    LoadPaletteData(white, (16 + 1) * 32, sizeof white);
  }
};

TEST_F(GuideTopicsTest, TopicsReadWholeWhateverTheHandsDoAndTitlesEndAtTheScreensEdgeOrTheBar) {
  constexpr int kTopicX = 20;
  constexpr int kTitleX = 112;
  constexpr int kTitleToEdge = 240 - kTitleX;
  constexpr int kTitleBeforeBar = 224 - kTitleX;
  const std::string topic = WidestTopic();
  const std::string title = ReadableWidened("Moving", kTitleLine);
  ASSERT_EQ(ReadableTextWidth(topic), kTopicLine + 1);
  ASSERT_EQ(ReadableTextInField(topic, kTopicLine), topic);
  for (int id = 1442; id <= 1462; ++id) rom.SetText(id, topic);
  for (int e = 0; e <= 15; ++e) rom.SetText(1493 + e, title);
  rom.Install();
  ProcSystemInit();
  // Group 1 lists two entries, group 2 one, group 3 eleven (past the pane).
  Unlock({0, 1, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
  Open();
  InkTheHandsAndTheBar();
  struct Step {
    const char* what;
    uint16_t key;   // 0: as the screen opens
    int titles;     // the rows with a title beside their topic
    int titleRoom;  // the titles' (0: a message shows)
  };
  const Step steps[] = {
      {"the topics have the cursor", 0, 2, kTitleToEdge},
      {"the hand on the first entry", kKeyA, 2, kTitleToEdge},
      {"the hand on the second entry", kKeyDown, 2, kTitleToEdge},
      {"a message shows", kKeyA, 0, 0},
      {"back to the entries", kKeyB, 2, kTitleToEdge},
      {"back to the topics", kKeyB, 2, kTitleToEdge},
      {"a topic of one entry", kKeyDown, 1, kTitleToEdge},
      {"a topic whose entries run past the pane", kKeyDown, 3, kTitleBeforeBar},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.key) Tap(step.key);
    for (int n = 0; n < 8; ++n) driver.Frame();  // the hand's glide
    std::map<int, std::string> rows;
    for (const ReadTextLine& line : ReadBgText(1)) rows[line.row] = OneSpaced(line.text);
    for (int r = 0; r < 3; ++r) {
      const std::string& row = rows[5 + 2 * r];
      EXPECT_EQ(BgInkColumns(1, 5 + 2 * r, 0, kTopicX), std::vector<int>{}) << "topic row " << r;
      if (step.titleRoom == 0) {
        // The message's lines, half a row off the topics' (the reading
        // takes their halves for words), from x 96, a gap after them.
        EXPECT_EQ(BgInkColumns(1, 5 + 2 * r, kTopicX + kTopicLine, 96), std::vector<int>{})
            << "topic row " << r;
        if (r == 0) {
          EXPECT_EQ(row.substr(0, topic.size() + 1), topic + " ") << row;
        }
        continue;
      }
      EXPECT_EQ(row.substr(0, topic.size() + 1), row.size() > topic.size() ? topic + " " : topic)
          << "topic row " << r << ": " << row;
      EXPECT_EQ(BgInkColumns(1, 5 + 2 * r, kTopicX + kTopicLine, kTitleX), std::vector<int>{})
          << "topic row " << r;
      if (r < step.titles) {
        EXPECT_EQ(row, topic + " " + ReadableTextInField(title, step.titleRoom)) << "row " << r;
        EXPECT_EQ(BgInkColumns(1, 5 + 2 * r, kTitleX + step.titleRoom, 240), std::vector<int>{})
            << "row " << r;
      } else {
        EXPECT_EQ(row, topic) << "row " << r;
      }
    }
  }
  EndProcsOfScript(kGuideTestScreen);
}

// With the cursor held down the topics, every frame's picture shows each
// topic whole, the entries beside it cleared and listed anew frames after
// the cursor moves.
TEST_F(GuideTopicsTest, AHeldCursorShowsEveryTopicWholeOnEveryFrame) {
  const std::string topic = WidestTopic();
  for (int id = 1442; id <= 1462; ++id) rom.SetText(id, topic);
  for (int e = 0; e < kGuideEntryCount; ++e) rom.SetText(1493 + e, ReadableWidened("Moving", kTitleLine));
  rom.Install();
  ProcSystemInit();
  // Groups 1 to 8 list 2, 1, 2, 1, 3, 1, 1 and 2 entries: more topics than
  // the pane shows, and rows beside which a title comes and goes.
  Unlock({0, 1, 3, 5, 6, 16, 18, 19, 20, 25, 34, 40, 41});
  Open();
  // The words the picture shows on background 1 from tile column `from`
  // up to `to`, by map row: its map as uploaded, not its buffer.
  const auto shownWords = [](int from, int to) {
    const auto* shown = ConsoleAddress<const uint16_t>(kVramBase + static_cast<uint32_t>(BgMapBaseOffset(1)));
    std::vector<uint16_t> map(shown, shown + 32 * 32);
    for (size_t cell = 0; cell < map.size(); ++cell)
      if (static_cast<int>(cell % 32) < from || static_cast<int>(cell % 32) >= to) map[cell] = 0;
    const int base = BgTileBaseOffset(1);
    std::map<int, std::string> rows;
    for (const ReadTextLine& line :
         ReadMapText(map.data(), 32, ConsoleAddress<const uint8_t>(kVramBase + base),
                     0x10000 - static_cast<size_t>(base))) {
      std::string text = OneSpaced(line.text);
      text.erase(0, text.find_first_not_of(' '));
      text.erase(text.find_last_not_of(' ') + 1);
      rows[line.row] = text;
    }
    return rows;
  };
  // The first move, twelve frames to the key's repeat and six more moves
  // four frames apart, then the last redraw's frames.
  for (int frame = 0; frame < 48; ++frame) {
    driver.Frame(kKeyDown);
    std::map<int, std::string> topics = shownWords(2, 12);
    for (int r = 0; r < kGuideVisibleRows; ++r) {
      EXPECT_EQ(topics[5 + 2 * r], topic)
          << "frame " << frame << ", cursor " << int{gGuideScreen.topicCursor} << ", topic row " << r;
    }
  }
  EXPECT_EQ(gGuideScreen.topicCursor, 7);
  EndProcsOfScript(kGuideTestScreen);
}

// Each hand stands beside the words of the row it points at, never on
// their ink, and wholly on the screen: the topics' moving hand, then, with
// the entries holding the cursor, the topics' still hand and the entries'
// moving one, through every phase of the wobble.
TEST_F(GuideTopicsTest, TheHandsStandBesideTheirRowsWordsAtEveryPhase) {
  for (int id = 1442; id <= 1462; ++id) rom.SetText(id, WidestTopic());
  rom.SetText(1493, ReadableWidened("Moving", kTitleLine));
  rom.Install();
  ProcSystemInit();
  Unlock({0});
  Open();
  InkTheHandsAndTheBar();
  const auto inkUnderHands = [](int layer) {
    std::vector<int> ink;
    for (const QueuedSprite& hand : QueuedInLayer(layer)) {
      for (const int x : BgInkColumns(1, hand.y / 8, hand.x, hand.x + 16)) ink.push_back(x);
      if (hand.x < 0 || hand.x + 16 > 240) ink.push_back(hand.x);  // off the screen
    }
    return ink;
  };
  for (int phase = 0; phase < 32; ++phase) {
    driver.Frame();
    EXPECT_EQ(inkUnderHands(kPointingHandLayer), std::vector<int>{}) << "topics, phase " << phase;
  }
  Tap(kKeyA);
  ASSERT_EQ(gGuideScreen.pane, kGuidePaneEntries);
  for (int phase = 0; phase < 32; ++phase) {
    driver.Frame();
    ASSERT_EQ(QueuedInLayer(kPointingHandLayer).size(), 1u);
    EXPECT_EQ(inkUnderHands(kPointingHandLayer), std::vector<int>{}) << "entries, phase " << phase;
    EXPECT_EQ(inkUnderHands(kStaticPointingHandLayer), std::vector<int>{}) << "still, phase " << phase;
  }
  EndProcsOfScript(kGuideTestScreen);
}

// The entries' moving hand, on every frame of its moves between the panes
// (both ways, from and to rows far apart, the lists past their panes) and
// along the entry list, never stands on a word: its box, pixel by pixel,
// meets no ink of the texts the frame shows.
TEST_F(GuideTopicsTest, TheMovingHandNeverStandsOnWordsOnItsWayBetweenThePanes) {
  for (int id = 1442; id <= 1462; ++id) rom.SetText(id, WidestTopic());
  for (int e = 0; e < kGuideEntryCount; ++e) rom.SetText(1493 + e, ReadableWidened("Moving", kTitleLine));
  rom.Install();
  ProcSystemInit();
  // Groups 1 to 8: group 3 lists eleven entries, more than the pane shows.
  Unlock({0, 1, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18, 19, 20, 25, 34, 40, 41});
  Open();
  InkTheHandsAndTheBar();
  const auto* tiles = ConsoleAddress<const uint8_t>(kVramBase + static_cast<uint32_t>(BgTileBaseOffset(1)));
  const auto inkUnderHand = [&] {
    std::vector<std::string> found;
    for (const QueuedSprite& hand : QueuedInLayer(kPointingHandLayer)) {
      for (const SpritePieceBox& box : QueuedPieceBoxes(hand)) {
        // Background 1 shows only within y 40 to 135.
        for (int y = std::max(box.y0, 40); y < std::min(box.y1, 136); ++y) {
          for (int x = std::max(box.x0, 0); x < std::min(box.x1, 240); ++x) {
            const size_t tile = BgMapBuffer(1)[(y / 8) * 32 + x / 8] & 0x3FF;
            if ((tiles[32 * tile + 4 * static_cast<size_t>(y % 8) + x % 8 / 2] >> (x % 2 * 4) & 15) != 0) {
              found.push_back(std::to_string(x) + "," + std::to_string(y));
              return found;
            }
          }
        }
      }
    }
    return found;
  };
  const uint16_t A = kKeyA, B = kKeyB, D = kKeyDown, U = kKeyUp;
  const uint16_t keys[] = {A, D, B, D, D, A, D, D, D, D, D, D, D, D, B,
                           U, U, A, B, D, D, A, U, U, B, D, D, D, A, B};
  int step = 0;
  for (const uint16_t key : keys) {
    driver.Frame(key);
    for (int frame = 0; frame < 12; ++frame) {
      EXPECT_EQ(inkUnderHand(), std::vector<std::string>{})
          << "key " << step << ", frame " << frame << ", pane " << int{gGuideScreen.pane} << ", topic "
          << int{gGuideScreen.topicCursor} << ", entry " << int{gGuideScreen.entryCursor};
      driver.Frame();
    }
    ++step;
  }
  EndProcsOfScript(kGuideTestScreen);
}

// The message's lines stand as its title does, 2 pixels into the pane past
// the topics' frame (which ends at x 96), and run to the screen's edge: a
// line whose ink takes those 142 pixels reads whole, on the first page, on
// a line scrolled in and on the next page.
TEST_F(GuideTopicsTest, TheMessageLinesStandInsideThePaneAndReadWholeToTheScreensEdge) {
  constexpr int kPaneX = 96;
  constexpr int kLineX = kPaneX + 2;
  constexpr int kLineInk = 240 - kLineX;
  std::vector<std::string> lines;
  std::string body;
  for (int n = 0; n < 9; ++n) {
    lines.push_back(ReadableWidened("Line " + std::to_string(n), kLineInk + 1));
    ASSERT_EQ(ReadableTextWidth(lines.back()), kLineInk + 1) << lines.back();
    body += (n > 0 ? "\x01" : "") + lines.back();
  }
  rom.SetText(1549 + kGuideTestNineLineEntry, body);
  rom.Install();
  ProcSystemInit();
  Unlock({kGuideTestNineLineEntry});
  Open();
  Tap(kKeyA);
  Tap(kKeyA);
  ASSERT_EQ(gGuideScreen.pane, kGuidePaneMessage);
  struct Step {
    const char* what;
    uint16_t key;  // 0: as the message opens
    int first;     // the first line shown
  };
  for (const Step& step : {Step{"the first page", 0, 0}, Step{"a line scrolled in", kKeyDown, 1},
                           Step{"the next page", kKeyA, 5}}) {
    SCOPED_TRACE(step.what);
    if (step.key) Tap(step.key);
    ASSERT_EQ(gGuideScreen.messageFirst, step.first);
    // The body's rows: two tile rows each from tile row 8.
    for (int n = 0; n < 4; ++n) {
      const int row = 8 + 2 * n;
      EXPECT_EQ(BgInkColumns(1, row, kPaneX, kLineX), std::vector<int>{})
          << "line " << n << " at the pane's edge";
      const std::vector<int> ink = BgInkColumns(1, row, kLineX, 240);
      ASSERT_FALSE(ink.empty()) << "line " << n;
      EXPECT_EQ(ink.back(), 239) << "line " << n << " cut short of the screen's edge";
    }
    std::vector<std::string> read;
    for (const ReadTextLine& line : ReadBgText(1))
      if (line.row >= 8) read.push_back(OneSpaced(line.text));
    std::vector<std::string> shown;
    for (int n = 0; n < 4; ++n) shown.push_back(OneSpaced(lines[step.first + n]));
    EXPECT_EQ(read, shown);
  }
  EndProcsOfScript(kGuideTestScreen);
}

}  // namespace
