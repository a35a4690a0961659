// The ranking table: its rows' packing and default contents, how a linked
// battle's result enters it, the rankings screen's scrolling and the result
// screen's wait and scroll to the new row.
#include "link/arena_results.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "data/arena_results_tables.h"
#include "engine/core/fast_routines.h"
#include "engine/core/key_state.h"
#include "engine/core/play_clock.h"
#include "engine/display/shadows.h"
#include "engine/graphics/copy.h"
#include "engine/sound/music_player.h"
#include "engine/text/line.h"
#include "link/arena_modes.h"
#include "link/arena_widgets.h"
#include "link/link_arena.h"
#include "link/link_arena_state.h"
#include "link/link_lobby.h"
#include "link/link_packets.h"
#include "port/core/memory_map.h"
#include "rules/save/link_arena_save.h"
#include "rules/save/save_memory.h"
#include "tests/harness/link_arena_texts.h"
#include "tests/harness/map_play_recorder.h"
#include "tests/harness/picture_text.h"
#include "tests/harness/readable_font.h"
#include "tests/harness/road_extras_rom.h"
#include "tests/harness/rules_fixture.h"
#include "tests/harness/save/faulty_save_ram.h"
#include "tests/harness/save_image_builder.h"
#include "tests/harness/screen_driver.h"

namespace {

constexpr ProcCommand kArenaResultsTestParent[] = {ProcCmdName("PARENT"), ProcCmdHalt(), ProcCmdEnd()};

// The default rows as the table gives them: score, placing, teams, rule 2.
struct ArenaResultsDefaultRow {
  uint32_t score;
  int placing;
  int teams;
  bool rule2;
};
const ArenaResultsDefaultRow kArenaResultsDefaults[] = {
    {100, 0, 2, false}, {90, 0, 2, true},  {80, 0, 2, false}, {70, 0, 3, true},  {60, 0, 3, false},
    {50, 1, 3, true},   {40, 1, 4, false}, {30, 1, 4, true},  {20, 1, 4, false}, {10, 1, 4, true},
};

class ArenaResultsTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    AddSilentSongs(rom_.Builder(), {102, 106, 107, 108});
    for (int row = 0; row < kArenaDefaultRankingRows; ++row) {
      rom_.SetText(kArenaDefaultRanking[row].nameTextId, "Team" + std::to_string(row));
    }
    if (readable_) {
      PutReadableFont(rom_.Builder());
      PutLinkArenaTexts(rom_);
      PutLinkArenaRankingGraphics(rom_.Builder());
    }
    rom_.Install();
    SoundInit();
    ProcSystemInit();
    InitKeyState(gKeyState);
    WritePlayFrameCounter(1000);
    std::memset(&gLinkArena, 0, sizeof gLinkArena);
    SetUpLinkArenaFont();
    SaveImageBuilder image;
    FormatSaveRam();
    InitLinkArenaSave();
    ReadLinkArenaRanking(gArenaRanking);
  }

  static std::vector<uint32_t> Scores() {
    std::vector<uint32_t> scores;
    for (const ArenaRankingRow& row : gArenaRanking) scores.push_back(ArenaResultScore(row.result));
    return scores;
  }
  static std::string Name(int row) {
    return std::string(gArenaRanking[row].name, strnlen(gArenaRanking[row].name, 15));
  }

  Proc* Parent() {
    parent = ProcSpawn(kArenaResultsTestParent, ProcTree(3));
    driver.WatchSounds({102, 106, 107, 108});
    return parent;
  }

  Proc* parent = nullptr;
  ScreenDriver driver;
  bool readable_ = false;  // the readable font, the screens' texts and pictures
};

// Without save memory the rankings start from the same default table.
TEST_F(ArenaResultsTest, DefaultRowsPackAndUnpack) {
  ArenaRankingRow saved[kLinkArenaRankingRows];
  std::memset(saved, 0x6B, sizeof saved);
  ReadLinkArenaRanking(saved);
  SaveRamFaults absent;
  absent.absent = true;
  FaultySaveRam::Install(absent);
  ArenaRankingRow unsaved[kLinkArenaRankingRows];
  std::memset(unsaved, 0x6B, sizeof unsaved);
  ReadLinkArenaRanking(unsaved);
  EXPECT_EQ(std::memcmp(saved, unsaved, sizeof saved), 0);
  for (int row = 0; row < kLinkArenaRankingRows; ++row) {
    SCOPED_TRACE(row);
    const ArenaResultsDefaultRow& want = kArenaResultsDefaults[row];
    const uint32_t word = kArenaDefaultRanking[row].result;
    EXPECT_EQ(ArenaResultScore(word), want.score);
    EXPECT_EQ(ArenaResultPlacing(word), want.placing);
    EXPECT_EQ(ArenaResultTeamsLessOne(word) + 1, want.teams);
    EXPECT_EQ(ArenaResultRule2(word), want.rule2);
    EXPECT_EQ(PackArenaResult(want.placing, want.teams - 1, want.rule2, want.score), word);
    EXPECT_EQ(saved[row].result, word);
    EXPECT_EQ(std::string(saved[row].name), "Team" + std::to_string(row));
  }
  // Each field is masked to its bits.
  EXPECT_EQ(PackArenaResult(7, 7, 3, 1), 0x20u | 0x3u | 0xCu | 0x10u);
}

TEST_F(ArenaResultsTest, ANewResultGoesBelowEqualScoresAndPushesTheLastRowOut) {
  struct Case {
    const char* name;
    uint32_t score;
    int row;
    std::vector<uint32_t> scores;
  };
  const std::vector<Case> cases = {
      {"above all", 500, 0, {500, 100, 90, 80, 70, 60, 50, 40, 30, 20}},
      {"equal to row 3", 70, 4, {100, 90, 80, 70, 70, 60, 50, 40, 30, 20}},
      {"between rows 8 and 9: row 9 overwritten", 15, 9, {100, 90, 80, 70, 60, 50, 40, 30, 20, 15}},
      {"equal to row 9", 10, -1, {100, 90, 80, 70, 60, 50, 40, 30, 20, 10}},
      {"below all", 0, -1, {100, 90, 80, 70, 60, 50, 40, 30, 20, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReadLinkArenaRanking(gArenaRanking);
    gLinkState->ownId = 2;
    std::strcpy(gLinkArena.teamNames[2], "Ours");
    EXPECT_EQ(TallyArenaResults(1, 2, 1, c.score), c.row);
    EXPECT_EQ(Scores(), c.scores);
    if (c.row < 0) {
      EXPECT_EQ(Name(9), "Team9");
      continue;
    }
    EXPECT_EQ(gArenaRanking[c.row].result, PackArenaResult(1, 2, 1, c.score));
    EXPECT_EQ(Name(c.row), "Ours");
    // The rows below moved down with their names.
    for (int row = c.row + 1; row < kLinkArenaRankingRows; ++row)
      EXPECT_EQ(Name(row), "Team" + std::to_string(row - 1));
  }
}

TEST_F(ArenaResultsTest, ResultScreenTopRowCentresTheRow) {
  const int expected[kLinkArenaRankingRows] = {0, 0, 0, 1, 2, 3, 4, 5, 5, 5};
  for (int row = 0; row < kLinkArenaRankingRows; ++row)
    EXPECT_EQ(ResultScreenTopRow(row), expected[row]) << row;
}

TEST_F(ArenaResultsTest, ResultScreenWaitsSixtyFramesThenScrollsToTheNewRow) {
  struct Case {
    int row;
    int top;
    int scrollFrames;
  };
  for (const Case& c : {Case{3, 1, 32}, Case{8, 5, 0}, Case{0, 0, 40}}) {
    SCOPED_TRACE(c.row);
    ProcSystemInit();
    driver = ScreenDriver{};
    StartBattleResultScreen(c.row, Parent());
    Proc* screen = ProcFindByScript(kBattleResultScript);
    ASSERT_NE(screen, nullptr);
    BattleResultState* s = ProcUserArea<BattleResultState>(screen);
    EXPECT_EQ(s->top, 5);
    EXPECT_EQ(s->target, c.top);
    EXPECT_EQ(GetBgScrollY(1), 280);
    ASSERT_GE(driver.RunUntil([&] { return s->frame > 0; }, 100), 0);
    const int highlightY = FindRankHighlight()->y;
    EXPECT_EQ(highlightY, 16 * c.row - 24);
    // The routine's 60th run is the first that scrolls.
    for (int i = 0; i < 58; ++i) driver.Frame();
    EXPECT_EQ(GetBgScrollY(1), 280) << "still waiting";
    for (int i = 0; i < c.scrollFrames; ++i) driver.Frame();
    EXPECT_EQ(s->top, c.top);
    EXPECT_EQ(GetBgScrollY(1), 280 - 2 * c.scrollFrames);
    EXPECT_EQ(FindRankHighlight()->y, highlightY + 2 * c.scrollFrames);
    // The list stands still after the scroll; A ends the screen.
    for (int i = 0; i < 10; ++i) driver.Frame();
    EXPECT_EQ(GetBgScrollY(1), 280 - 2 * c.scrollFrames);
    EXPECT_EQ(parent->holdCount, 1);
    driver.Frame(kKeyA);
    ASSERT_GE(driver.RunUntil([&] { return parent->holdCount == 0; }, 100), 0);
    EXPECT_EQ(ProcFindByScript(kBattleResultScript), nullptr);
  }
}

TEST_F(ArenaResultsTest, RankingsScrollBySixteenPixelsAndStopAtTopsZeroAndFive) {
  SetArenaFadeBusy();  // as the lobby leaves it
  ProcSpawnBlocking(kResultsScript, Parent());
  Proc* screen = ProcFindByScript(kResultsScript);
  ASSERT_NE(screen, nullptr);
  const ArenaRankingsState* s = ProcUserArea<ArenaRankingsState>(screen);
  ASSERT_GE(driver.RunUntil([] { return !IsArenaFadeBusy(); }, 100), 0);
  EXPECT_EQ(GetBgScrollY(1), 200);
  // Each row's rank numeral and rule-2 icon, two map rows apart, and its
  // text on tiles of its own.
  std::set<uint16_t> textTiles;
  for (int row = 0; row < kLinkArenaRankingRows; ++row) {
    const uint16_t* map = BgMapBuffer(1) + 64 * row;
    EXPECT_EQ(map[3], 0x6000 | (0x80 + 3 * row)) << row;
    EXPECT_EQ(map[20], 0x6000 | (kArenaResultsDefaults[row].rule2 ? 0x7C : 0x78)) << row;
    textTiles.insert(map[6]);
  }
  EXPECT_EQ(textTiles.size(), static_cast<size_t>(kLinkArenaRankingRows));
  driver.Clear();
  // One step: 4 pixels at once, then 4 a frame over three frames.
  driver.Frame(kKeyDown);
  EXPECT_EQ(s->top, 1);
  std::vector<int> scrolls = {GetBgScrollY(1)};
  for (int i = 0; i < 3; ++i) {
    driver.Frame(kKeyDown);
    scrolls.push_back(GetBgScrollY(1));
  }
  EXPECT_EQ(scrolls, (std::vector<int>{204, 208, 212, 216}));
  EXPECT_EQ(s->top, 1) << "no input while the step scrolls";
  driver.Play(KeyScript().Hold(120, kKeyDown));
  EXPECT_EQ(s->top, 5);
  EXPECT_EQ(GetBgScrollY(1), 280);
  EXPECT_EQ(driver.Values(ScreenEvent::kSound), std::vector<int>(5, 102));
  driver.Clear();
  driver.Play(KeyScript().Hold(120, kKeyUp));
  EXPECT_EQ(s->top, 0);
  EXPECT_EQ(GetBgScrollY(1), 200);
  EXPECT_EQ(driver.Values(ScreenEvent::kSound), std::vector<int>(5, 102));
  driver.Clear();
  driver.Play(KeyScript().Tap(kKeyA).Idle(20));
  EXPECT_EQ(parent->holdCount, 1) << "A does nothing";
  driver.Frame(kKeyB);
  EXPECT_EQ(driver.Values(ScreenEvent::kSound), std::vector<int>{107});
  ASSERT_GE(driver.RunUntil([&] { return parent->holdCount == 0; }, 100), 0);
  EXPECT_EQ(ProcFindByScript(kResultsScript), nullptr);
}

// The test ROMs' row words fit their places: the placing ends before the
// team count, the team count before the scroll bar (the row's line stands at
// x 48).
TEST_F(ArenaResultsTest, TheTestRomsRowWordsEndBeforeTheNextAndTheScrollBar) {
  const struct {
    int firstText;
    int x;
    int room;
  } places[] = {{1893, 48 + 128, 48 + 154}, {1897, 48 + 154, 217}};
  for (const auto& place : places) {
    for (int k = 0; k < 4; ++k) {
      const std::string& text = LinkArenaTexts().at(place.firstText + k);
      EXPECT_LE(place.x + ReadableTextWidth(text), place.room) << text;
    }
  }
}

// On the road's pictures the new entry's row shows its highlight: the bank
// whose colours the highlight turns is drawn on the row, and only there,
// while the list waits and after it has scrolled to the row (a sheet that
// left the highlight's band blank turned the colours of a bank that nothing
// on the screen drew).
TEST_F(ArenaResultsTest, TheNewRowShowsItsHighlightOnTheRoadsPictures) {
  PutLinkArenaRankingGraphics(rom_.Builder());
  PutLinkArenaStandingsBands(rom_.Builder());
  road_extras_rom::PutArenaWidgetSheets(rom_.Builder());
  rom_.Install();
  InstallFastRoutines();
  constexpr int kHighlightBank = 16 + 3;
  uint16_t* bank = ConsoleAddress<uint16_t>(kPaletteBase) + 16 * kHighlightBank;
  // The pixels the highlight's bank draws: those that change when its
  // colours do.
  auto highlightRows = [&] {
    const std::vector<uint32_t> before = RenderShownPicture();
    uint16_t kept[16];
    std::copy(bank, bank + 16, kept);
    for (int i = 1; i < 16; ++i) bank[i] = static_cast<uint16_t>(bank[i] ^ 0x7FFF);
    const std::vector<uint32_t> after = RenderShownPicture();
    std::copy(kept, kept + 16, bank);
    std::set<int> rows;
    for (size_t p = 0; p < before.size(); ++p)
      if (before[p] != after[p]) rows.insert(static_cast<int>(p / 240));
    return rows;
  };
  for (const int row : {5, 9}) {
    SCOPED_TRACE(row);
    ProcSystemInit();
    driver = ScreenDriver{};
    StartBattleResultScreen(row, Parent());
    BattleResultState* s = ProcUserArea<BattleResultState>(ProcFindByScript(kBattleResultScript));
    ASSERT_GE(driver.RunUntil([&] { return s->frame > 20; }, 100), 0);
    // Rows stand 16 pixels apart from y 56 for the top row shown.
    for (const char* when : {"waiting", "scrolled"}) {
      SCOPED_TRACE(when);
      const int top = 56 + 16 * (row - s->top);
      const std::set<int> rows = highlightRows();
      ASSERT_FALSE(rows.empty()) << "nothing shows the highlight's colours";
      EXPECT_GE(*rows.begin(), top);
      EXPECT_LT(*rows.rbegin(), top + 16);
      ASSERT_GE(driver.RunUntil([&] { return s->top == s->target; }, 200), 0);
      for (int i = 0; i < 10; ++i) driver.Frame();
    }
  }
}

// The road's rule icons: each letter stands inside its frame with a blank
// row above and below it, so that the frame's edge never joins the letter
// (the order icon's "O" touching its top edge read "U"), and the two icons
// hold different letters.
TEST_F(ArenaResultsTest, TheRoadsRuleIconsHoldTheirLettersInsideTheirFrames) {
  PutLinkArenaRankingGraphics(rom_.Builder());
  rom_.Install();
  InstallFastRoutines();
  std::vector<uint8_t> tiles(32 * (0xC0 - 0x78));  // the icons, then the rank numerals
  DecompressBounded(ConsoleAddress<const void>(*ConsoleAddress<const uint32_t>(kArenaRankingGraphicsTable)),
                    tiles.data(), tiles.size());
  // Icon i's 16 x 16 block: tiles 4 i .. 4 i + 3, two above two.
  auto color = [&](int icon, int x, int y) {
    const int tile = 4 * icon + (y / 8) * 2 + x / 8;
    const uint8_t pair = tiles[static_cast<size_t>(32 * tile + 4 * (y % 8) + x % 8 / 2)];
    return x % 2 ? pair >> 4 : pair & 15;
  };
  std::vector<std::vector<int>> marks;
  for (int icon = 0; icon < 2; ++icon) {
    SCOPED_TRACE(icon);
    // The frame: its top and bottom rows, its left and right columns.
    int top = -1;
    int bottom = -1;
    int right = -1;
    for (int y = 0; y < 16; ++y) {
      int run = 0;
      for (int x = 0; x < 16; ++x) run += color(icon, x, y) != 0 && color(icon, x, y) == color(icon, 0, y);
      if (run >= 10) {
        if (top < 0) top = y;
        bottom = y;
      }
    }
    ASSERT_GE(top, 0);
    for (int x = 15; x >= 0 && right < 0; --x)
      if (color(icon, x, top) != 0) right = x;
    const int frame = color(icon, 0, top);
    std::vector<int> rows;  // the letter's rows inside the frame
    for (int y = top + 1; y < bottom; ++y) {
      int ink = 0;
      for (int x = 1; x < right; ++x) ink |= (color(icon, x, y) == frame) << x;
      rows.push_back(ink);
    }
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(rows.front(), 0) << "a blank row under the frame's top edge";
    EXPECT_EQ(rows.back(), 0) << "a blank row over the frame's bottom edge";
    EXPECT_GE(std::count_if(rows.begin(), rows.end(), [](int r) { return r != 0; }), 5) << "a whole letter";
    // Nothing of the letter outside the frame.
    for (int y = 0; y < top; ++y)
      for (int x = 0; x < 16; ++x) EXPECT_EQ(color(icon, x, y), 0) << x << "," << y;
    rows.erase(std::remove(rows.begin(), rows.end(), 0), rows.end());
    marks.push_back(rows);
  }
  EXPECT_NE(marks[0], marks[1]);
}

}  // namespace

namespace {

// A team's name at its limits beside a score, on both screens that draw
// the table: as wide as the name entry gives it (nine of the widest
// letter), as wide as the stored name's 15 bytes, and one that fits. A
// name's field runs up to its row's score: nine of the widest letters read
// whole beside four digits, the most a battle gives; a wider name ends on
// its last whole letter before the first digit, further on beside a
// shorter score.
class ArenaResultsPictureTest : public ArenaResultsTest {
 protected:
  ArenaResultsPictureTest() { readable_ = true; }
};

TEST_F(ArenaResultsPictureTest, ANameEndsOnAWholeLetterBeforeTheScore) {
  InstallFastRoutines();
  // The row's line from x 4; the score's digits 8 pixels apart leftwards
  // from x 84, the first of four at x 60.
  constexpr int kNameRoomBesideFourDigits = 84 - 8 * 3 - 4;
  constexpr int kNameRoomBesideOneDigit = 84 - 4;
  const std::string nine(9, 'W');
  const std::string fifteen(15, 'M');
  ASSERT_LE(ReadableTextWidth(nine), kNameRoomBesideFourDigits);
  ASSERT_GT(ReadableTextWidth(fifteen), kNameRoomBesideOneDigit);
  struct Case {
    const char* name;
    std::string team;
    uint32_t score;
    std::string shown;
  };
  // The ninth letter's blank column and two more stand before the first
  // digit: too few for the reader's space, so the reading runs on.
  const Case cases[] = {
      {"nine letters", nine, 9999, nine + "9999"},
      {"fifteen bytes", fifteen, 9999, ReadableTextWithin(fifteen, kNameRoomBesideFourDigits) + "9999"},
      {"a short score", nine, 7, nine + " 7"},
      {"fifteen bytes, a short score", fifteen, 7,
       ReadableTextWithin(fifteen, kNameRoomBesideOneDigit) + "7"},
      {"a name that fits", "Alder", 9999, "Alder 9999"},
  };
  for (const bool result : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << (result ? "result screen, " : "rankings, ") << c.name);
      ProcSystemInit();
      driver = ScreenDriver{};
      ReadLinkArenaRanking(gArenaRanking);
      std::memset(gArenaRanking[0].name, 0, sizeof gArenaRanking[0].name);
      std::memcpy(gArenaRanking[0].name, c.team.data(), c.team.size());
      gArenaRanking[0].result = c.score << 5;
      WriteLinkArenaRanking(gArenaRanking);
      if (result) {
        StartBattleResultScreen(0, Parent());
      } else {
        ProcSpawnBlocking(kResultsScript, Parent());
      }
      // The result screen waits and scrolls to the new row.
      for (int i = 0; i < 160; ++i) driver.Frame();
      // Blanks between places read as one space.
      std::vector<std::string> shown;
      for (const PictureTextLine& line : ReadShownText()) shown.push_back(OneSpaced(line.text));
      const auto row = std::find_if(shown.begin(), shown.end(),
                                    [&](const std::string& text) { return text.rfind(c.shown, 0) == 0; });
      EXPECT_NE(row, shown.end()) << testing::PrintToString(shown);
      EndProcsOfScript(result ? kBattleResultScript : kResultsScript);
    }
  }
}

}  // namespace
