// The dialogue's width pass over one synthetic font: 'A' is 10 pixels wide,
// every other glyph 4.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/fast_routines.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/text/font.h"
#include "events/text/dialogue_box.h"
#include "flow/game_options.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/rom_builder.h"

namespace {

// Base of a table of 4-byte record pointers indexed by character code: the entry of code c is at
// kMainGlyphs + 4 * c.
constexpr uint32_t kMainGlyphs = 0x08798340;

class DialogueWidthTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    InstallFastRoutines();
    ProcSystemInit();
    RomBuilder rom;
    rom.Put32(kMainGlyphs + 4 * 255, 0);
    // Just two codes get a record, and byte 5 of a record is the glyph's width. Letters such as
    // 'B' and '~' have none and measure as the missing glyph, 4 pixels.
    for (int code : {static_cast<int>('A'), kMissingGlyph}) {
      std::vector<uint8_t> record(72, 0);
      record[5] = code == 'A' ? 10 : 4;
      rom.Put32(kMainGlyphs + 4 * static_cast<uint32_t>(code), rom.Add(record));
    }
    rom.Install();
    InitDefaultFont();
    gDialogue = {};
    gDialogue.speaker = kDialogueNoSpeaker;
    gDialogue.boxOwner = -1;
  }
};

// The result is the widest line, not the sum of the lines, and at least 24. A key arrow adds 12
// pixels, a choice 128 and a half space 6. A line may reach 208 pixels, so ten 'A' and a choice
// (100 + 128) take two lines and give 128.
TEST_F(DialogueWidthTest, WidthsOfOneStringTable) {
  struct Case {
    const char* name;
    // Two rows hold a zero byte as an operand. They pass an explicit length (16 and 7), because
    // the constructor would otherwise stop at that zero.
    std::string text;
    // With false, the walk over \x08, three 'A' and \x09 ends at the second speaker code and gives
    // 30. With true it ends at the first, before any glyph, which leaves the minimum of 24.
    bool stopAtFirstChange;
    int speaker;  // and box owner
    int width;
  };
  // Literals are split after an escape because 'A' is a hex digit and would be taken into the
  // escape before it.
  const Case cases[] = {
      {"never below 24", "AA", false, 255, 24},
      {"plain glyphs", "AAA", false, 255, 30},
      {"the widest line",
       "AA\x01"
       "AAAA\x02"
       "A",
       false, 255, 40},
      {"room for the key arrow", "AA\x03", false, 255, 32},
      {"room for a choice", "A\x18", false, 255, 138},
      {"a half space",
       "AA\x81\x40"
       "AA",
       false, 255, 46},
      {"pauses, toggles and priorities add nothing",
       "AA\x04\x07\x16\x17\x1c\x1d"
       "AA",
       false, 255, 40},
      {"ends at the second speaker",
       "\x08"
       "AAA\x09"
       "AAAAA",
       false, 255, 30},
      {"ends at the first speaker when asked",
       "\x08"
       "AAA\x09"
       "AAAAA",
       true, 255, 24},
      {"the first change from the owner is noted",
       "AAA\x09"
       "AAAAA",
       false, 0, 80},
      {"a face and its speakers",
       std::string("\x10\x05\x00\x08\x10\x06\x00\x09"
                   "AAAA\x08"
                   "AAA",
                   16),
       false, 255, 40},
      {"removing the owner's face ends",
       "\x08"
       "AAA\x11"
       "AAAA",
       false, 255, 30},
      {"removing another face does not",
       "\x08\x11"
       "AAAA",
       false, 255, 40},
      {"a new measure point ends",
       "AAA\x12"
       "AAAA",
       false, 255, 30},
      {"unless the walk stops at a change",
       "AAA\x13"
       "AAAA",
       true, 255, 70},
      {"the end of a box ends",
       "AAA\x15"
       "AAAA",
       false, 255, 30},
      {"the colour byte is skipped",
       "AA\x80\x01"
       "AAA",
       false, 255, 40},
      {"colour 0 is an escape too, not the text's end",
       std::string("AA\x80\x00"
                   "AAA",
                   7),
       false, 255, 40},
      {"one-byte escapes leave their code",
       "AAA\x80\x12"
       "AAAA",
       false, 255, 30},
      {"other escapes skip two bytes",
       "AAA\x80\x07"
       "AAAA",
       false, 255, 70},
      {"a face move changes the speaker",
       "\x08"
       "AAA\x80\x0b"
       "AAAA",
       false, 255, 30},
      {"an unknown glyph", "AAAA\x7e", false, 255, 44},
      {"a word wider than the widest box breaks after its last whole letter", std::string(21, 'A'), false,
       255, 200},
      {"a line fills the widest box to its last pixel", std::string(20, 'A') + "~~", false, 255, 208},
      {"and breaks one letter past", std::string(20, 'A') + "~~~", false, 255, 208},
      {"a choice past the widest box starts the next line", std::string(10, 'A') + "\x18", false, 255, 128},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gDialogue.speaker = static_cast<uint8_t>(c.speaker);
    // 255 stays 255 in the unsigned speaker but becomes -1 here, the same owner value that SetUp
    // stores.
    gDialogue.boxOwner = static_cast<int8_t>(c.speaker);
    EXPECT_EQ(MeasureDialogueWidth(c.text.c_str(), c.stopAtFirstChange), c.width);
  }
}

TEST_F(DialogueWidthTest, SubstitutedStringsAreMeasuredWithinTheirBuffers) {
  SetDialogueStringArg("AAAA");
  EXPECT_EQ(MeasureDialogueWidth("A\x80\x06", false), 50);

  // A string argument longer than its buffer is cut.
  StderrCapture capture;
  // (Of narrow letters: the cut string keeps within the widest box.)
  const std::string longer(100, 'B');
  SetDialogueStringArg(longer.c_str());
  EXPECT_NE(capture.Take().find("cut"), std::string::npos);
  // One byte of the buffer goes to the terminator, so one letter fewer than its size is measured.
  EXPECT_EQ(MeasureDialogueWidth("\x80\x06", false), 4 * (kDialogueStringArgBytes - 1));

  // The player's name fills its 11 bytes without an end.
  std::memset(gPlayState.playerName, 'A', sizeof gPlayState.playerName);
  // No zero byte ends the name, so the reader has to stop at the array's size: 11 letters of 10
  // pixels.
  EXPECT_EQ(MeasureDialogueWidth("\x80\x20", false), 110);
  // The terminator now follows two letters, with old ones still behind it. The 30 is 20 for the
  // name and 10 for the text after the escape.
  std::strcpy(gPlayState.playerName, "AA");
  EXPECT_EQ(MeasureDialogueWidth("\x80\x20"
                                 "A",
                                 false),
            30);
}

TEST_F(DialogueWidthTest, SettingsAndTheChoiceResult) {
  SetDialogueSpeed(-1);
  EXPECT_EQ(gDialogue.speed, 0);
  SetDialogueSpeed(4);
  EXPECT_EQ(gDialogue.speed, 4);
  SetDialogueFlags(0x04);
  // Flags accumulate: 0x04 and 0x10 combine to 0x14 until they are cleared.
  SetDialogueFlags(0x10);
  EXPECT_EQ(gDialogue.flags, 0x14);
  ClearDialogueFlags();
  EXPECT_EQ(gDialogue.flags, 0);
  SetDialogueChoice(2);
  EXPECT_EQ(GetDialogueChoice(), 2);
  EXPECT_EQ(SkipVetoQuery(), 0);

  const struct {
    uint32_t option;
    int frames;
  } speeds[] = {{0x00, 8}, {0x20, 4}, {0x40, 1}, {0x60, 0}, {0x9F, 8}};
  // Bits 5 and 6 of the option choose the speed. 0x9F sets the other bits of the low byte and
  // still gives 8 frames.
  for (const auto& c : speeds) {
    SCOPED_TRACE(c.option);
    GameOptions() = c.option;
    EXPECT_EQ(GetTextSpeedFrames(), c.frames);
  }
}

}  // namespace
