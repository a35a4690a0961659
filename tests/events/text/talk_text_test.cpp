// The talk's typing: speeds and bursts, pages, scrolls, pauses, skips,
// resizes and hostile texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/core/play_clock.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/display/sprite_layers.h"
#include "engine/ui/common.h"
#include "events/text/dialogue_box.h"
#include "events/text/dialogue_text.h"
#include "events/text/speech_bubble.h"
#include "events/text/talk_engine.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "rules/mapview/map_cursor_shapes.h"
#include "tests/events/talk_fixture.h"
#include "tests/harness/message_encoder.h"

namespace {

using talk_test::TalkTest;

// The 16 pixel rows of a line's first `columns` columns.
std::vector<uint32_t> LineRows(int line, int columns) {
  // A line owns 64 tiles, two rows of 32: the upper half of column c is tile 64 * line + c and the
  // lower half lies 1024 bytes further on. Each word read is one row of eight 4-bit pixels.
  std::vector<uint32_t> rows;
  for (int c = 0; c < columns; ++c) {
    const uint32_t tile = kTalkDefaultVram + 32u * static_cast<uint32_t>(64 * line + c);
    for (int r = 0; r < 16; ++r)
      rows.push_back(*ConsoleAddress<uint32_t>(tile + (r >= 8 ? 1024 : 0) + 4 * (r & 7)));
  }
  return rows;
}

// Options 0, 1 and 2 print one character every 8, 4 and 1 frames; option 3 prints all 40 in a
// single frame.
TEST_F(TalkTest, TextSpeedOptionsGiveFramesPerCharacter) {
  struct Case {
    int option;
    int perFrame;  // characters in the frame of a print
    int interval;  // frames between prints
  };
  const Case cases[] = {{0, 1, 8}, {1, 1, 4}, {2, 1, 1}, {3, 40, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "option " << c.option);
    EndTalk();
    SetTextSpeed(c.option);
    Start(std::string(40, 'A').c_str());
    FramesUntil([] { return Read() > 0; });
    EXPECT_EQ(Read(), c.perFrame);
    // With the whole text out in one frame there is no second print to time.
    if (c.interval == 0) continue;
    const int frames = FramesUntil([&] { return Read() > c.perFrame; });
    EXPECT_EQ(frames, c.interval);
    EXPECT_EQ(Read(), 2 * c.perFrame);
  }
}

// At 4 pixels a letter, a 200-pixel line holds 50 and three lines hold 150, so the first letter
// and a burst of 128 fit without a scroll that would cut the count short.
TEST_F(TalkTest, KeysPrintABurstOf128Characters) {
  struct Case {
    const char* name;
    uint16_t key;
    int flags;
    int printed;
  };
  const Case cases[] = {
      {"A", kKeyA, 0, 128},
      {"Down", kKeyDown, 0, 128},
      {"Left", kKeyLeft, 0, 128},
      {"B, which also closes", kKeyB, 0, 128},
      {"Start does not hurry", kKeyStart, 0, 0},
      {"nor L", kKeyL, 0, 0},
      {"flag 0x08: no hurry", kKeyA, kTalkNoFastForward, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EndTalk();
    // Narrow letters: a burst keeps within the box's lines, with no scroll.
    Start(std::string(300, 'i').c_str(), c.flags);
    FramesUntil([] { return Read() > 0; });
    // Only what the one frame with the key prints is counted. Without a hurry that frame prints
    // nothing, as the rows expecting 0 show.
    const int before = Read();
    Frame(c.key);
    EXPECT_EQ(Read() - before, c.printed);
  }
}

TEST_F(TalkTest, APageCodeThenTheEndClosesWithoutScrolling) {
  // At this speed typing takes almost no time, so differences between the frame counts come from
  // scrolling.
  SetTextSpeed(3);
  const auto framesToClose = [&](const std::string& text, int flags) {
    EndTalk();
    Start(text.c_str(), flags);
    return FramesUntil([] { return !IsTalkLocked(); });
  };
  // The baseline, with box opening and closing included. A page that scrolls out adds at least 16
  // frames for each line, so one line gives plain + 16 and two give plain + 32.
  const int plain = framesToClose("AB", 0);
  EXPECT_EQ(framesToClose("AB\x02", 0), plain);
  EXPECT_EQ(framesToClose("AB\x02\x01", 0), plain);
  EXPECT_GE(framesToClose("AB\x02\x01"
                          "C",
                          0),
            plain + 16)
      << "a page scrolls out";
  EXPECT_LT(framesToClose("AB\x02\x01"
                          "C",
                          kTalkAltStyle),
            plain + 16)
      << "the alternative style clears at once";
  EXPECT_GE(framesToClose("A\x01"
                          "B\x02\x01"
                          "C",
                          0),
            plain + 32)
      << "two lines scroll out";
}

TEST_F(TalkTest, AFullBoxScrollsUpOneLine) {
  SetTextSpeed(3);
  // Lines in colours 6, 10 and 6, so that each line's pixels differ from its
  // neighbour's.
  Start(
      "A\x01\x80\x21"
      "B\x01\x80\x21"
      "C\x01"
      "D");
  // Ten bytes are A and B, each with its newline and two-byte toggle, then C and its newline. That
  // newline has no fourth line to go to, so the scroll starts here.
  FramesUntil([] { return Read() == 10; });
  const int columns = Text()->widthTiles + 1;
  ASSERT_EQ(columns, 2);
  const std::vector<uint32_t> line0 = LineRows(0, columns);
  const std::vector<uint32_t> line1 = LineRows(1, columns);
  const std::vector<uint32_t> line2 = LineRows(2, columns);
  // If the lines looked alike, the comparisons after the scroll would hold even with nothing
  // moved.
  ASSERT_NE(line0, line1);
  // The scroll takes 16 frames. After 15 the next letter must still be waiting; the frame after
  // that completes the move.
  Frames(15);
  EXPECT_EQ(Read(), 10) << "nothing typed while scrolling";
  Frame();
  EXPECT_EQ(LineRows(0, columns), line1);
  EXPECT_EQ(LineRows(1, columns), line2);
  // 0x44444444 is eight pixels of colour 4, the fill of an emptied line. The last line keeps its
  // index, 2, and only its contents and cursor start afresh.
  EXPECT_EQ(LineRows(2, columns), std::vector<uint32_t>(16 * columns, 0x44444444));
  EXPECT_EQ(Text()->currentLine, 2);
  EXPECT_EQ(gTalk.lines[2].cursorX, 0);
  Frame();
  EXPECT_EQ(Read(), 11);
  EXPECT_NE(LineRows(2, columns), std::vector<uint32_t>(16 * columns, 0x44444444))
      << "D typed on the last line";
}

// A halted talk gives up its lock but goes on running and showing its box. The read count includes
// the codes: "AB" and a two-byte code make 4.
TEST_F(TalkTest, PausesHaltTheTalkUntilItEnds) {
  struct Case {
    const char* name;
    std::string text;
    int flags;
    int read;  // bytes read when halted
  };
  const Case cases[] = {
      {"flag 0x02 at the end", "AB", kTalkPauseAtEnd, 2},
      {"flag 0x02 at a page code before the end", "AB\x02\x01", kTalkPauseAtEnd, 4},
      {"escape 0x80 0x04 in the middle",
       "AB\x80\x04"
       "CD",
       0, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EndTalk();
    SetTextSpeed(3);
    Start(c.text.c_str(), c.flags);
    FramesUntil([] { return !IsTalkLocked(); });
    // The long wait shows that no timer ends the halt, and the frames after B are more than the
    // box would need to shrink.
    Frames(100);
    Frame(kKeyB);
    Frames(30);
    EXPECT_TRUE(IsTalkRunning()) << "B does not close a halted talk";
    EXPECT_FALSE(IsTalkLocked());
    ASSERT_NE(Box(), nullptr);
    EXPECT_EQ(Box()->drawnWidth, Box()->targetWidth) << "still shown";
    EXPECT_EQ(Read(), c.read);
    // Box and text process are gone right after this call, with no frame run in between: ending a
    // talk this way skips the shrinking.
    EndTalk();
    EXPECT_FALSE(IsTalkRunning());
    EXPECT_EQ(Box(), nullptr);
    EXPECT_EQ(TextProc(), nullptr);
  }
}

TEST_F(TalkTest, ANewTalkReplacesAHaltedOne) {
  SetTextSpeed(3);
  Start("AB", kTalkPauseAtEnd);
  FramesUntil([] { return !IsTalkLocked(); });
  Frames(5);
  Start(
      "ABCDEFGH\x01"
      "ABCD");
  // The box is read only after a frame, as the new talk has to replace the old one's box first.
  Frame();
  ASSERT_NE(Box(), nullptr);
  EXPECT_EQ(Box()->targetWidth, 64) << "the new text's box";
  // Also stops if the talk ends, so a text cut short shows as a wrong count. All of it is 8
  // letters, a newline and 4 letters, 13 bytes.
  FramesUntil([] { return Read() == 13 || !IsTalkRunning(); });
  EXPECT_EQ(Read(), 13) << "the new text typed to its end";
  FramesUntil([] { return !IsTalkRunning(); });
  EXPECT_FALSE(IsTalkLocked());
}

// The old box must not release the new talk's lock when it finishes shrinking. Starting 0 to 5
// frames into the shrinking covers its beginning, its middle and the moment it is over.
TEST_F(TalkTest, ANewTalkKeepsItsLockWhileTheOldBoxShrinks) {
  for (int shrinkFrames = 0; shrinkFrames < 6; ++shrinkFrames) {
    SCOPED_TRACE(shrinkFrames);
    EndTalk();
    SetTextSpeed(3);
    Start("AB");
    // A duration of 4 marks the closing box, since an opening one has 12.
    FramesUntil([] { return Box() && Box()->duration == 4; });
    Frames(shrinkFrames);
    Start("ABCD");
    FramesUntil([] { return Read() > 0; });
    EXPECT_TRUE(IsTalkLocked());
    // One lock process, so the two talks neither share a lock that ends early nor leave a second
    // one behind.
    EXPECT_EQ(ProcCountByScript(kTalkLockScript), 1);
  }
}

// Skipping ends the talk and its lock together. Flag 0x02 forbids it as flag 0x80 does, although
// its own purpose is the halt at the end.
TEST_F(TalkTest, BAndStartSkipUnlessAFlagForbids) {
  struct Case {
    const char* name;
    uint16_t key;
    int flags;
    bool closes;
  };
  const Case cases[] = {
      {"B", kKeyB, 0, true},
      {"Start", kKeyStart, 0, true},
      {"A only hurries", kKeyA, 0, false},
      {"flag 0x80", kKeyB, kTalkNoSkip, false},
      {"flag 0x02", kKeyStart, kTalkPauseAtEnd, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EndTalk();
    // Narrow letters: a burst keeps within the box's lines, with no scroll.
    Start(std::string(300, 'i').c_str(), c.flags);
    Frames(3);
    Frame(c.key);
    // Long enough for a skipped box to shrink away, and too short for 300 letters to end by
    // themselves.
    Frames(30);
    EXPECT_EQ(!IsTalkRunning(), c.closes);
    EXPECT_EQ(!IsTalkLocked(), c.closes);
  }
}

// After a resize code the box reaches its new size in two frames, the first halfway: from 16 to
// 128 wide it passes 72, and from 16 to 32 high it passes 24. With the unread escape the box began
// with all three lines, so its height falls from 48 through 40 to 32.
TEST_F(TalkTest, ResizeCodesMoveTheBoxToTheRestOfTheText) {
  struct Case {
    const char* name;
    std::string code;
    int startWidth;           // the box before the code
    std::vector<int> widths;  // the box's target in the two frames after
    std::vector<int> heights;
  };
  const Case cases[] = {
      {"0x12", "\x12", 16, {72, 128}, {24, 32}},
      {"0x14", "\x14", 16, {72, 128}, {24, 32}},
      // Measuring reads past escapes: the box already holds the whole text.
      {"an escape the talk does not read", "\x80\x99", 128, {128, 128}, {40, 32}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EndTalk();
    SetTextSpeed(3);
    const std::string text = "AB" + c.code + "\x01" + "ABCDEFGHIJKLMNOP\x01" + "A";
    // "AB" and the newline are three bytes; the code adds one or two.
    const int after = 3 + static_cast<int>(c.code.size());
    Start(text.c_str());
    FramesUntil([&] { return Read() >= after; });
    ASSERT_NE(Box(), nullptr);
    EXPECT_EQ(Box()->targetWidth, c.startWidth);
    EXPECT_EQ(Read(), after) << "past the code and its newline";
    std::vector<int> widths;
    std::vector<int> heights;
    for (int n = 0; n < 2; ++n) {
      Frame();
      widths.push_back(Box()->targetWidth);
      heights.push_back(Box()->targetHeight);
    }
    EXPECT_EQ(widths, c.widths);
    EXPECT_EQ(heights, c.heights);
    // The text process starts over with the remaining text: 16 letters make 16 columns, there are
    // two lines, and typing resumes on the first.
    EXPECT_EQ(Text()->widthTiles, 16);
    EXPECT_EQ(Text()->lines, 2);
    EXPECT_EQ(Text()->currentLine, 0);
  }
}

// The toggle switches between colours 6 and 10, so an even number of toggles ends at 6. Plain
// talks stay at colour 1.
TEST_F(TalkTest, CharactersTakeTheColourOfTheModeAndToggle) {
  struct Case {
    const char* name;
    std::string text;
    int flags;
    int color;  // of the line after typing
  };
  const Case cases[] = {
      {"normal", "AB", 0, 6},
      {"toggled",
       "A\x80\x21"
       "B",
       0, 10},
      {"toggled back",
       "A\x80\x21"
       "B\x80\x21"
       "C",
       0, 6},
      {"plain ignores the toggle",
       "A\x80\x21"
       "B",
       0x101, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EndTalk();
    SetTextSpeed(3);
    // The halt at the end keeps the lines in place, so that their colour can be read after typing.
    Start(c.text.c_str(), c.flags | kTalkPauseAtEnd);
    FramesUntil([] { return !IsTalkLocked(); });
    EXPECT_EQ(gTalk.lines[0].color, c.color);
  }
}

TEST_F(TalkTest, AMessageIdReadsTheExpandedMessage) {
  PlaceMessageTable(rom_, {{7,
                            "ABCDEFGH\x01"
                            "AB"}});
  rom_.Install();
  StartTalk(40, 20, 7, nullptr);
  Frame();
  ASSERT_NE(Box(), nullptr);
  // The size comes from the message's own text, 8 letters over 2 letters, which shows that the id
  // was looked up and measured like a text passed directly.
  EXPECT_EQ(Box()->targetWidth, 64);
  EXPECT_EQ(Box()->targetHeight, 32);
  SetTextSpeed(3);
  EXPECT_LT(FramesUntil([] { return !IsTalkRunning(); }), 100);
}

// The talk's choice shares its line: its options follow the words before
// them, each past its hand's place, and the box is as wide as that line,
// whatever the other lines; with options as wide as the widest box leaves
// them, the second shows whole inside the box and the box on the screen.
// Options that would run past the widest box after their words start the
// next line, which the box counts, scrolling up from the last line.
TEST_F(TalkTest, TheBoxHoldsItsChoicesOptionsAfterTheWordsOfTheirLine) {
  struct Case {
    const char* name;
    std::string text;
    std::string first, second;
    int line;
    int optionsEnd;  // the line's cursor once both options are drawn
    int height;      // the box's
  };
  const std::string wide(20, 'A');
  // "Yes" and "No" are five letters of 8 pixels, and each option leaves room for its hand.
  const int yesNo = 2 * kDialogueChoiceHandRoom + 5 * 8;
  const Case cases[] = {
      {"the widest options on a line of their own", "A\x01\x18", std::string(9, 'A'), std::string(10, 'A'), 1,
       2 * kDialogueChoiceHandRoom + 19 * 8, 32},
      {"after the words of their line", "ABCD\x18", "Y", "N", 0, 4 * 8 + 2 * kDialogueChoiceHandRoom + 2 * 8,
       16},
      {"past the widest box after the words: the next line", wide + "\x19", "Yes", "No", 1, yesNo, 32},
      {"so from the last line, which scrolls",
       "A\x01"
       "A\x01" +
           wide + "\x18",
       "Yes", "No", 2, yesNo, 64},
  };
  // Keeps the widest pair of options within the columns of the widest box, on which the first case
  // depends.
  static_assert(2 * kDialogueChoiceHandRoom + 19 * 8 <= kTalkMaxWidth + 7);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EndTalk();
    // The two options are read as messages, so each case places its own words under these ids
    // before the talk starts.
    PlaceMessageTable(rom_, {{0x825, c.first}, {0x826, c.second}});
    rom_.Install();
    SetTextSpeed(3);
    Start(c.text.c_str());
    FramesUntil([] { return ProcFindByScript(kBubbleChoiceScript) != nullptr; });
    // FramesUntil can also return because it gave up, so the choice is checked before the lines
    // are read.
    ASSERT_NE(ProcFindByScript(kBubbleChoiceScript), nullptr);
    EXPECT_EQ(gTalk.lines[c.line].cursorX, c.optionsEnd);
    const TalkBoxProc* box = Box();
    ASSERT_NE(box, nullptr);
    // The text shows over the box's columns: (width + 7) / 8 + 1 of them.
    const int inside = 8 * ((box->targetWidth + 7) / 8 + 1);
    EXPECT_GE(inside, c.optionsEnd) << "the second option inside the box";
    EXPECT_EQ(box->targetHeight, c.height);
    // The frame's left column stands 8 pixels before the box's x, and it too must be on the
    // screen.
    EXPECT_GE(box->x - 8, 0);
    EXPECT_LE(box->x + inside, 240);
  }
}

// A word wider than the widest box breaks after its last whole letter
// there: the rest, every letter of it, starts the next line, which the box
// counts, scrolling up from the last line; the key arrow's line measure
// breaks it the same way.
TEST_F(TalkTest, AWordWiderThanTheBoxBreaksAfterItsLastWholeLetter) {
  struct Case {
    const char* name;
    std::string text;
    int lastLine;    // the line the word ends on
    int lastCursor;  // its cursor there
    int height;      // the box's
  };
  static_assert(25 * 8 == kTalkMaxWidth + 8, "25 letters fill the widest line");
  const std::string word(26, 'A');
  const std::string twice(52, 'A');
  const Case cases[] = {
      {"one letter past the widest line", word, 1, 8, 32},
      {"past two lines", twice, 2, 16, 48},
      {"on the last line, which scrolls",
       "A\x01"
       "A\x01" +
           word,
       2, 8, 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EndTalk();
    SetTextSpeed(3);
    Start((c.text + "\x03").c_str());
    // The extra byte is the key wait, which stops the reading there, so the count is exact only if
    // no letter was dropped or read twice.
    FramesUntil([&] { return Read() >= static_cast<int>(c.text.size()) + 1; });
    ASSERT_EQ(Read(), static_cast<int>(c.text.size()) + 1) << "every letter typed";
    for (int line = 0; line < gTalk.lineCount; ++line)
      EXPECT_LE(gTalk.lines[line].cursorX, kTalkMaxWidth + 8) << "line " << line;
    EXPECT_EQ(gTalk.lines[c.lastLine].cursorX, c.lastCursor);
    EXPECT_EQ(Box()->targetHeight, c.height);
  }
  EndTalk();
  SetTextSpeed(3);
  // The first wait measures the line on which the next wait will stand. That line holds the 26th
  // letter alone, so the result is 8 + 2 and not the width of the whole word.
  Start(("AB\x03\x01" + word + "\x03").c_str());
  FramesUntil([] { return Read() >= 3; });
  EXPECT_EQ(Text()->lineWidth, 8 + 2) << "the key arrow after the word's last line";
}

// A line that leaves the key arrow no room before the frame: the arrow
// starts the next line, which the box counts, scrolling up from the last;
// wherever it stands, it is wholly inside the box, never on the frame.
TEST_F(TalkTest, TheKeyArrowOfAFullLineStaysInsideTheBox) {
  struct Case {
    const char* name;
    std::string text;
    int arrowLine;
    int arrowX;  // from the box's corner
  };
  const std::string full(25, 'A');  // the widest line, to its last column
  const Case cases[] = {
      {"a line with room for it", std::string(23, 'A'), 0, 23 * 8 + 2},
      {"a line one letter short of the widest", std::string(24, 'A'), 1, 2},
      {"the widest line", full, 1, 2},
      {"after two new lines, the last line scrolls",
       "A\x01"
       "A\x01" +
           full,
       2, 2},
      // A line of odd width whose box, rounded down to whole columns, would
      // end one column before the arrow's last.
      {"a line one column past whole tiles", "jAAA", 0, 7 + 3 * 8 + 2},
  };
  // 'j' is 7 pixels wide.
  std::vector<uint8_t> glyph(72, 0);
  glyph[5] = 7;
  glyph[8] = 3;
  const uint32_t odd = rom_.Add(glyph);
  // Replaces 'j' in both glyph tables, so the odd width holds whichever one is used, and does so
  // before Install.
  for (const uint32_t table : talk_test::kGlyphTables) rom_.Put32(table + 4 * 'j', odd);
  rom_.Install();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EndTalk();
    SetTextSpeed(3);
    Start((c.text + "\x03").c_str());
    FramesUntil([] { return ProcFindByScript(kDialogueWaitKeyScript) != nullptr; });
    Frames(9);
    const TalkBoxProc* box = Box();
    ASSERT_NE(box, nullptr);
    std::vector<const SpriteLayerNode*> arrows;
    // Counts the arrows on their layer; the assertion below allows one only, so a stale arrow left
    // on the old line would be noticed.
    for (const SpriteLayerNode* node = gSpriteLayers.heads[2].next; node && node->list; node = node->next)
      if (node->list == DialogueKeyArrowShape()) arrows.push_back(node);
    ASSERT_EQ(arrows.size(), 1u);
    // Uses the drawn width, which is never under 32. For "jAAA" a box of 32 would offer 40 pixels,
    // while the arrow ends at 31 + 2 + 8 = 41, so that box has to be a column wider.
    const int inside = 8 * ((std::clamp<int>(box->targetWidth, 32, kTalkMaxWidth) + 7) / 8 + 1);
    EXPECT_EQ(arrows[0]->x - box->x, c.arrowX);
    EXPECT_LE(arrows[0]->x + 8, box->x + inside) << "the arrow inside the frame";
    // Text lines are 16 pixels apart, and the arrow is drawn 8 pixels below the top of its line.
    const int line = (arrows[0]->y - box->y - 8) / 16;
    EXPECT_EQ(line, c.arrowLine);
    EXPECT_LT(line, box->targetHeight / 16) << "on a line the box shows";
  }
}

// A new line right after a wait whose arrow broke its full line onto the
// next: the words after the key stand on the arrow's line, under the full
// line, which stays in place: no empty line, no scroll.
TEST_F(TalkTest, ANewLineAfterAnArrowThatBrokeItsLineLeavesNoEmptyLine) {
  const std::string full(25, 'A');  // the widest line, to its last column
  // Copies the first line's pixels from video memory through the line's own first column, so that
  // the picture before the key can be compared with the one after.
  const auto firstLinePixels = [] {
    std::vector<uint32_t> pixels;
    for (int column = 0; column < 25; ++column) {
      for (int row = 0; row < 16; ++row) {
        const uint32_t tile =
            gTalk.font.vramBase + static_cast<uint32_t>(kSpriteColumnBytes) *
                                      static_cast<uint32_t>(gTalk.lines[0].firstColumn + column);
        pixels.push_back(
            *ConsoleAddress<uint32_t>(tile + (row >= 8 ? static_cast<uint32_t>(kSpriteTileRowBytes) : 0u) +
                                      4u * static_cast<uint32_t>(row & 7)));
      }
    }
    return pixels;
  };
  const std::string text = full + "\x03\x01" + "BBB\x03";
  SetTextSpeed(3);
  Start(text.c_str());
  FramesUntil([] { return ProcFindByScript(kDialogueWaitKeyScript) != nullptr; });
  Frames(9);
  ASSERT_EQ(Box()->targetHeight, 32) << "the full line and the arrow's";
  const std::vector<uint32_t> shown = firstLinePixels();
  Frame(kKeyA);
  FramesUntil([&] { return Read() >= static_cast<int>(text.size()); });
  // Longer than the 16 frames of a scroll, so one started by mistake would have changed the first
  // line by now.
  Frames(20);
  EXPECT_EQ(Text()->currentLine, 1) << "the words after the key on the arrow's line";
  EXPECT_EQ(gTalk.lines[1].cursorX, 3 * 8);
  EXPECT_EQ(firstLinePixels(), shown) << "the full line stays above them";
}

// The talk holds its parent by a count, 1 while it runs, and must give the hold back both when it
// finishes and when EndTalk cuts it off.
TEST_F(TalkTest, AParentWaitsForTheTalkUntilItEndsOrIsEnded) {
  static const ProcCommand kParent[] = {ProcCmdHalt(), ProcCmdEnd()};
  for (const bool endEarly : {false, true}) {
    SCOPED_TRACE(endEarly ? "ended" : "to its end");
    EndTalk();
    Proc* parent = ProcSpawn(kParent, 3);
    // At 8 frames a letter the text needs more than 60 frames, so after 20 the talk is surely
    // still running when it is ended early.
    SetTextSpeed(0);
    StartTalkOnText(0, 0, "ABCDEFGH", parent);
    EXPECT_EQ(parent->holdCount, 1);
    Frames(20);
    if (endEarly) EndTalk();
    FramesUntil([] { return !IsTalkRunning(); });
    EXPECT_EQ(parent->holdCount, 0);
    // The parent's script halts, so it would not end by itself and has to be removed before the
    // next round.
    ProcTerminate(parent);
  }
}

// At a wait the text process stores the width of the line on which the next wait will stand. In
// the first case that is "ABCi", 28 + 2, and neither the longer line before it nor the letter
// after the wait counts.
TEST_F(TalkTest, AKeyWaitMeasuresTheLineOfTheNextWait) {
  struct Case {
    const char* name;
    std::string text;
    int lineWidth;  // the line before the next wait, + 2
  };
  const Case cases[] = {
      {"the words after the last new line",
       "AB\x03\x01"
       "ABCD\x01"
       "ABCi\x03\x01"
       "A",
       30},
      {"a choice past the widest box after its words starts the line",
       "AB\x03\x01" + std::string(20, 'A') + "\x18\x03", 2 * kDialogueChoiceHandRoom + 5 * 8 + 2},
  };
  PlaceMessageTable(rom_, {{0x825, "Yes"}, {0x826, "No"}});
  rom_.Install();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EndTalk();
    SetTextSpeed(3);
    Start(c.text.c_str());
    FramesUntil([] { return Read() >= 3; });
    EXPECT_EQ(Read(), 3) << "the wait stops the frame";
    EXPECT_EQ(Text()->lineWidth, c.lineWidth);
  }
}

// Runs odd texts under many flags, speeds and positions, and checks only limits: the read position
// stays in the text buffer, the line counts stay in range, and EndTalk leaves nothing running or
// locked.
TEST_F(TalkTest, HostileTextsStayInsideTheTalk) {
  std::vector<std::string> texts = {
      "\x80",
      "A\x80",
      "A\x80\x21",
      "\x12\x13\x14\x80\x99\x01\x01",
      std::string(300, '\x01'),
      "\x02\x02\x02\x02\x02"
      "A",
      "\x03\x01\x03\x03"
      "A\x03",
      "\x18\x19\x18",
      std::string(1200, 'A'),
      "A\x01\x12" + std::string(400, 'B') + "\x01\x01\x01\x01\x01\x01\x01",
      "\x04\x05\x06\x07\x80\x25\x80\x21\x80\x21",
  };
  // The fixed seed makes each run use the same texts, so a failure can be repeated by its text
  // number.
  std::mt19937 random(1234);
  for (int n = 0; n < 8; ++n) {
    std::string bytes(200, '\0');
    // The values run from 1 to 255; a zero byte would end the text early when it is passed as a C
    // string.
    for (char& b : bytes) b = static_cast<char>(random() % 255 + 1);
    texts.push_back(bytes);
  }
  // The set with nearly every bit leaves out the halt at the end, which would keep the talk from
  // finishing by itself.
  const int flagSets[] = {0, kTalkAltStyle, kTalkPlain | 0x300, kTalkPlain, 0xFFFF & ~kTalkPauseAtEnd, 0x51};
  uint8_t* below = ConsoleAddress<uint8_t>(0x06010000);
  // A known pattern fills the video memory from the start of the sprite tiles up to the talk's
  // first tile; any write there is seen at the end of the test.
  const std::vector<uint8_t> marks(kTalkDefaultVram - 0x06010000, 0xA5);
  std::copy(marks.begin(), marks.end(), below);
  for (size_t t = 0; t < texts.size(); ++t) {
    for (const int flags : flagSets) {
      SCOPED_TRACE(testing::Message() << "text " << t << " flags 0x" << std::hex << flags);
      EndTalk();
      SetTextSpeed(static_cast<int>(t % 4));
      // The positions range from -20 to 279 across and from -20 to 179 down, so some starts lie
      // off the screen on each side.
      Start(texts[t].c_str(), flags, static_cast<int>(t * 37 % 300) - 20,
            static_cast<int>(t * 53 % 200) - 20);
      // Pressing A every seventh frame gets past key waits. The limit of 400 frames allows for
      // texts that do not finish; EndTalk then stops them.
      for (int f = 0; f < 400 && IsTalkRunning(); ++f) Frame(f % 7 == 0 ? kKeyA : 0);
      EXPECT_LE(gTalk.lineCount, kTalkLineCount);
      // The text process may already have ended, so its fields are checked only while it exists.
      if (Text()) {
        EXPECT_GE(Text()->text, gTalk.text);
        EXPECT_LE(Text()->text, gTalk.text + kTalkTextBytes);
        EXPECT_LE(Text()->lines, gTalk.lineCount);
      }
      EndTalk();
      EXPECT_FALSE(IsTalkRunning());
      EXPECT_FALSE(IsTalkLocked());
    }
  }
  EXPECT_TRUE(std::equal(marks.begin(), marks.end(), below)) << "nothing drawn below the talk's tiles";
}

// The normal style sounds only while typing, with 110. The alternative style has its own sounds
// for opening, typing and closing: 742, 741 and 743.
TEST_F(TalkTest, SoundsFollowTheStyleAndTheSpeed) {
  struct Case {
    const char* name;
    int flags;
    int option;
    bool effectsOff;
    std::vector<int> opening, typing, closing;
  };
  const Case cases[] = {
      {"normal style", 0, 0, false, {}, {110}, {}},
      {"alternative style", kTalkAltStyle, 0, false, {742}, {741}, {743}},
      {"sound effects off", kTalkAltStyle, 0, true, {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EndTalk();
    // The option bit outlives a talk, so each case sets or clears it explicitly.
    GameOptions() =
        c.effectsOff ? GameOptions() | kOptionSoundEffectsOff : GameOptions() & ~kOptionSoundEffectsOff;
    SetTextSpeed(c.option);
    Start("AB", c.flags);
    // Empties the record, so that the next reading holds only the sounds of the first frame.
    TakeSounds();
    Frame();
    EXPECT_EQ(TakeSounds(), c.opening);
    FramesUntil([] { return Read() > 0; });
    EXPECT_EQ(TakeSounds(), c.typing);
    FramesUntil([] { return !IsTalkRunning(); });
    const std::vector<int> rest = TakeSounds();
    std::vector<int> closing;
    for (const int id : rest) {
      // The second letter is still typed during this stretch, so the typing sounds are dropped to
      // leave those of the closing.
      if (id != 110 && id != 741) closing.push_back(id);
    }
    EXPECT_EQ(closing, c.closing);
  }
}

// Option 2 prints a letter on each frame, but the sound plays only when the play clock's counter
// is odd. Six frames in a row cover both cases three times.
TEST_F(TalkTest, AtSpeedOneTheTypingSoundsOnOddFramesOnly) {
  SetTextSpeed(2);
  Start(std::string(40, 'A').c_str());
  FramesUntil([] { return Read() > 0; });
  for (int n = 0; n < 6; ++n) {
    TakeSounds();
    // Read before the frame runs, since that is the value the talk sees. The test advances the
    // counter itself at the end of each round, otherwise its parity would not change.
    const bool odd = ReadPlayFrameCounter() & 1;
    Frame();
    SCOPED_TRACE(n);
    EXPECT_EQ(TakeSounds(), odd ? std::vector<int>{110} : std::vector<int>{});
    TickPlayFrameCounter();
  }
}

}  // namespace
