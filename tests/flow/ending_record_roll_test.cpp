#include "flow/ending_record_roll.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "engine/core/key_state.h"
#include "engine/core/proc.h"
#include "engine/display/shadows.h"
#include "engine/sound/music_control.h"
#include "engine/sound/records.h"
#include "engine/text/font.h"
#include "engine/text/glyph_cache.h"
#include "engine/text/line.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "rules/chapter_data.h"
#include "rules/save/play_records.h"
#include "tests/harness/map/map_fixture.h"
#include "tests/harness/ui/interface_test_support.h"

namespace {

constexpr int kRowEntries = 64;
constexpr int kTitleTextBase = 400;

constexpr ProcCommand kHoldingParentScript[] = {ProcCmdHalt(), ProcCmdEnd()};

// What a row shows: a text line or a number, each at a column.
struct Piece {
  enum Kind { kLeft, kRight, kUnit, kChapterWord, kNumber } kind;
  int column;
  int color = 0;
  int value = 0;
};
using Row = std::vector<Piece>;

class EndingRecordRollTest : public MapTest {
 protected:
  void SetUp() override {
    MapTest::SetUp();
    AddSilentSounds({86, 70});
    for (int id = 313; id <= 321; ++id) rom_.SetText(id, "Ab");
    // Displayed numbers: chapter c shows c + 5, so that 5 and 10 have two digits.
    for (int chapter : {0, 5, 10, 21, 22, 34, 35}) {
      ChapterInfo info = AddChapterMap(chapter, {});
      info.chapterNumber = static_cast<uint8_t>(2 * (chapter + 5));
      rom_.AddChapter(chapter, info);
      rom_.SetText(kTitleTextBase + chapter, "Cd");
      rom_.Builder().Put16(kRomChapterTextFields + kRomChapterRecordSize * static_cast<uint32_t>(chapter),
                           static_cast<uint16_t>(kTitleTextBase + chapter));
    }
    if (longWords_) {
      PutTestFont(rom_.Builder());  // 8 pixels a glyph: 13 fill a 13-column line
      rom_.SetText(kTitleTextBase + 21, std::string(13, 'T'));
      rom_.SetText(321, std::string(13, 'W'));
    }
    LoadMap(0);
    for (uint32_t& record : gChapterClearRecords) record = 0;
    ProcSystemInit();
    InitKeyState(gKeyState);
    parent_ = ProcSpawn(kHoldingParentScript, 3);
  }

  void Frame(uint16_t held = 0) {
    FeedKeyState(gKeyState, held);
    ProcRunTree(gProcTreeRoots[3]);
    if (gProcTreeRoots[4]) ProcRunTree(gProcTreeRoots[4]);
  }

  static void SetRecords(const std::vector<std::array<int, 2>>& records) {
    for (size_t i = 0; i < records.size(); ++i)
      gChapterClearRecords[i] = static_cast<uint32_t>(records[i][0] | records[i][1] << 7);
  }

  static Proc* Roll() { return ProcFindByScript(kEndingRecordRollScript); }
  static EndingRecordRollState* RollState() { return ProcUserArea<EndingRecordRollState>(Roll()); }

  // Frames until the roll stops adding rows (its state then still lives).
  int ScrollToEnd(uint16_t held = 0) {
    int frames = 0;
    while (RollState()->recordIndex < RollState()->recordCount + 3 && frames < 5000) {
      Frame(held);
      ++frames;
    }
    return frames;
  }

  // The row as the roll's own lines and the number glyphs would make it.
  static std::array<uint16_t, kRowEntries> Expected(int row, const Row& pieces) {
    std::array<uint16_t, kRowEntries> map{};
    EndingRecordRollState* s = RollState();
    for (const Piece& piece : pieces) {
      uint16_t* at = map.data() + piece.column;
      switch (piece.kind) {
        case Piece::kLeft: PutTextLineOnMap(&s->lines[row % 9], at); break;
        case Piece::kRight: PutTextLineOnMap(&s->lines[9 + row % 9], at); break;
        case Piece::kUnit: PutTextLineOnMap(&s->lines[18], at); break;
        case Piece::kChapterWord: PutTextLineOnMap(&s->lines[19], at); break;
        case Piece::kNumber: PrintNumber(at, piece.color, piece.value); break;
      }
    }
    return map;
  }

  static std::array<uint16_t, kRowEntries> Shown(int row) {
    std::array<uint16_t, kRowEntries> map{};
    const uint16_t* at = BgMapBuffer(1) + kRowEntries * (row % 16);  // the map wraps every 16 rows
    std::copy(at, at + kRowEntries, map.begin());
    return map;
  }

  Proc* parent_ = nullptr;
  bool longWords_ = false;  // a font, and chapter 21's title and the total's word 13 glyphs long
};

// A record's row: its label pieces, its title, turns and the unit.
Row RecordRow(Row label, int turns) {
  label.push_back({Piece::kRight, 8});
  label.push_back({Piece::kNumber, 23, 2, turns});
  label.push_back({Piece::kUnit, 24});
  return label;
}
Row TotalRow(int turns) { return {{Piece::kRight, 12}, {Piece::kNumber, 23, 2, turns}, {Piece::kUnit, 24}}; }
const Row kBlank = {};

TEST_F(EndingRecordRollTest, RowsListTheRecordsThenTheTotalBetweenBlankRows) {
  struct Case {
    const char* name;
    std::vector<std::array<int, 2>> records;
    std::vector<Row> rows;
  };
  const Row chapter10 = RecordRow({{Piece::kLeft, 3}, {Piece::kNumber, 5, 2, 15}}, 7);
  const std::vector<Case> cases = {
      {"none", {}, {kBlank, TotalRow(0), kBlank}},
      {"joined then side",
       {{21, 3}, {22, 4}, {5, 9}},
       {RecordRow({{Piece::kLeft, 3}}, 7),
        RecordRow({{Piece::kChapterWord, 3}, {Piece::kNumber, 5, 2, 10}, {Piece::kLeft, 6}}, 9), kBlank,
        TotalRow(16), kBlank}},
      {"joined last stands alone",
       {{10, 7}, {34, 5}},
       {chapter10, RecordRow({{Piece::kLeft, 3}}, 5), kBlank, TotalRow(12), kBlank}},
      {"prologue", {{0, 12}}, {RecordRow({{Piece::kLeft, 3}}, 12), kBlank, TotalRow(12), kBlank}},
      {"35 joins the next",
       {{35, 6}, {10, 7}},
       {RecordRow({{Piece::kLeft, 3}}, 13), kBlank, TotalRow(13), kBlank}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    SetRecords(c.records);
    StartEndingRecordRoll(parent_);
    ASSERT_NE(Roll(), nullptr);
    ScrollToEnd();
    EXPECT_EQ(RollState()->rowCounter, c.rows.size());
    for (size_t row = 0; row < c.rows.size(); ++row)
      EXPECT_EQ(Shown(static_cast<int>(row)), Expected(static_cast<int>(row), c.rows[row])) << "row " << row;
    EXPECT_EQ(Shown(static_cast<int>(c.rows.size())), (std::array<uint16_t, kRowEntries>{}))
        << "nothing after";
  }
}

// A full list whose last record would join the next: nothing past the list is read.
TEST_F(EndingRecordRollTest, AFullListEndingInAJoinedChapterStopsAtItsEnd) {
  std::vector<std::array<int, 2>> records(kChapterClearRecordCount, {10, 1});
  records.back() = {21, 2};
  SetRecords(records);
  StartEndingRecordRoll(parent_);
  ScrollToEnd(kKeyA);
  EXPECT_EQ(RollState()->rowCounter, kChapterClearRecordCount + 3);
  const int last = kChapterClearRecordCount - 1;
  EXPECT_EQ(Shown(last), Expected(last, RecordRow({{Piece::kLeft, 3}}, 2)));
  const int total = kChapterClearRecordCount + 1;
  EXPECT_EQ(Shown(total), Expected(total, TotalRow(kChapterClearRecordCount + 1)));
}

// Titles and the total's word that fill their whole line, beside turns of
// the most digits: two joined records of the most turns a record keeps
// (1000), and the total of a full list of them. Every column of the line
// that holds ink shows on the row: the figure never covers a letter.
TEST_F(EndingRecordRollTest, ALongTitleOrTotalWordEndsClearOfTheTurns) {
  constexpr int kMostRecordTurns = 500;
  longWords_ = true;
  SetUp();
  std::vector<std::array<int, 2>> records(kChapterClearRecordCount, {10, kMostRecordTurns});
  records[0] = {21, kMostRecordTurns};
  records[1] = {22, kMostRecordTurns};
  SetRecords(records);
  StartEndingRecordRoll(parent_);
  struct Case {
    const char* what;
    int row;
    int line;
    int column;
    int turns;
    // The word's whole glyphs whose ink ends 5 pixels or more before the
    // figure (kNameFigureGap and a letter's blank column): the test font's
    // glyphs ink fewer than their 8 pixels, so the last one drawn may pass
    // that gap by its blank columns.
    int glyphs;
  };
  const int totalRow = kChapterClearRecordCount;  // the joined pair takes one row
  const Case cases[] = {
      {"a joined pair's title", 0, 9, 8, 2 * kMostRecordTurns, 12},
      {"the total's word", totalRow, 9 + totalRow % 9, 12, kChapterClearRecordCount * kMostRecordTurns, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Looked at as soon as it is drawn: the rows' lines and map rows are
    // used again further down the roll.
    for (int frames = 0; RollState()->rowCounter <= c.row && frames < 5000; ++frames) Frame(kKeyA);
    const TextLine& line = RollState()->lines[c.line];
    const std::array<uint16_t, kRowEntries> shown = Shown(c.row);
    EXPECT_EQ(shown[23], Expected(c.row, {{Piece::kNumber, 23, 2, c.turns}})[23]) << "the turns' last digit";
    int inked = 0;
    for (int k = 0; k < line.width; ++k) {
      const auto* column =
          ConsoleAddress<const uint8_t>(gDefaultFont.vramBase + kBgColumnBytes * (line.firstColumn + k));
      if (std::all_of(column, column + kBgColumnBytes, [](uint8_t b) { return b == 0; })) continue;
      ++inked;
      EXPECT_EQ(shown[c.column + k], CurrentFont()->tileBase + 2 * (line.firstColumn + k)) << "column " << k;
    }
    EXPECT_EQ(inked, c.glyphs);
  }
}

TEST_F(EndingRecordRollTest, AMakesItTwiceAsFastWhileRowsComeOncePer16Pixels) {
  int frames[2] = {};
  for (int withA = 0; withA < 2; ++withA) {
    SCOPED_TRACE(withA);
    SetUp();
    SetRecords({{10, 1}, {5, 2}, {0, 3}, {22, 4}, {21, 5}});
    StartEndingRecordRoll(parent_);
    // The first frame after the fade-in scrolls without A and draws row 0.
    while (RollState()->position == 0) Frame();
    const uint16_t held = withA ? kKeyA : 0;
    int lastRow = RollState()->rowCounter;
    while (frames[withA] < 5000) {
      const int before = RollState()->position;
      Frame(held);
      ++frames[withA];
      if (RollState()->recordIndex >= RollState()->recordCount + 3) break;
      EXPECT_EQ(RollState()->position - before, withA ? 64 : 32);
      const int rows = RollState()->rowCounter;
      if (rows != lastRow) {
        EXPECT_EQ(rows, lastRow + 1);
        EXPECT_EQ(before / 1024, lastRow) << "a row exactly every 16 pixels";
        EXPECT_LT(before % 1024, withA ? 64 : 32);
        lastRow = rows;
      }
    }
    EXPECT_EQ(RollState()->rowCounter, 7);  // 5 records (two joined), blank, total, blank
  }
  EXPECT_NEAR(frames[0], 2 * frames[1], 2);
}

TEST_F(EndingRecordRollTest, RowsShowOnlyInsideTheWindow) {
  StartEndingRecordRoll(parent_);
  Frame();
  Frame();
  const DisplayRegisterShadow& shadow = gDisplayRegisterShadow;
  EXPECT_TRUE(shadow.displayControl & kDisplayWindow0);
  EXPECT_EQ(shadow.windowH[0], 0x00F0);
  EXPECT_EQ(shadow.windowV[0], 0x1888) << "y 24 to 136";
  EXPECT_EQ(shadow.windowIn & 0x3F, 0x1F) << "everything inside";
  EXPECT_EQ(shadow.windowOut & 0x3F, 0x1C) << "only the backdrop outside";
  EXPECT_EQ(GetBgScrollY(1) & 0x1FF, -136 & 0x1FF);
}

TEST_F(EndingRecordRollTest, TheRollEndsAfterItsFadeAndTheParentGoesOn) {
  SetRecords({{10, 1}});
  StartEndingRecordRoll(parent_);
  EXPECT_NE(parent_->holdCount, 0);
  ScrollToEnd();
  int frames = 0;
  while (Roll() && frames < 1000) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(Roll(), nullptr);
  EXPECT_EQ(parent_->holdCount, 0);
  EXPECT_EQ(GetPlayingSongId(), 70) << "the roll's song plays on";
}

// ---- The final screen ----

TEST_F(EndingRecordRollTest, TheFinalScreenWaitsForAOrStartWithItsSong) {
  for (uint16_t key : {kKeyA, kKeyStart}) {
    SCOPED_TRACE(key);
    SetUp();
    StartEndingFinalScreen(parent_);
    for (int frame = 0; frame < 3000; ++frame) Frame(kKeyB | kKeySelect);
    ASSERT_NE(ProcFindByScript(kEndingFinalScreenScript), nullptr) << "it waits for ever";
    EXPECT_EQ(GetPlayingSongId(), 86);
    Frame(key);
    int frames = 1;
    while (ProcFindByScript(kEndingFinalScreenScript) && frames < 1000) {
      Frame();
      ++frames;
    }
    EXPECT_EQ(ProcFindByScript(kEndingFinalScreenScript), nullptr);
    EXPECT_EQ(parent_->holdCount, 0);
    EXPECT_EQ(gDisplayRegisterShadow.blendBrightness, 16) << "left black";
  }
}

TEST_F(EndingRecordRollTest, TheFinalScreenSongFadesIn) {
  // AddSilentSounds gave song 86 player 1, one of the two music players.
  const auto volume = [] { return MusicPlayerTrackRecords(1)[0].volumeAdjust; };
  StartEndingFinalScreen(parent_);
  for (int frame = 0; frame < 32; ++frame) Frame();
  EXPECT_EQ(GetPlayingSongId(), 86);
  const int early = volume();
  for (int frame = 0; frame < 56; ++frame) Frame();
  const int middle = volume();
  for (int frame = 0; frame < 64; ++frame) Frame();
  EXPECT_LT(early, middle);
  EXPECT_LT(middle, volume()) << "a ramp of 112 frames";
}

}  // namespace
