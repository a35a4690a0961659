// The speech bubble over one synthetic glyph set ('A' 8 pixels wide, 'B' 5,
// every other code 4): its flags, blend rows and horizontal-blank hook, the
// fades, a restart, measuring, pauses, the text sprites and hostile texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/fast_routines.h"
#include "engine/core/interrupts.h"
#include "engine/core/key_state.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_layers.h"
#include "engine/text/font.h"
#include "engine/ui/common.h"
#include "events/text/dialogue_box.h"
#include "events/text/dialogue_text.h"
#include "events/text/speech_bubble.h"
#include "port/core/io_registers.h"
#include "rules/mapview/map_cursor_shapes.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/message_encoder.h"
#include "tests/harness/rom_builder.h"

namespace {

constexpr uint32_t kSecondGlyphs = 0x0879B248;

class BubbleTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    InstallFastRoutines();
    ProcSystemInit();
    InitKeyState(gKeyState);
    ResetSpriteLists();
    RomBuilder& rom = rom_;
    rom.Put32(kSecondGlyphs + 4 * 255, 0);
    for (const int code : {static_cast<int>('A'), static_cast<int>('B'), kMissingGlyph}) {
      std::vector<uint8_t> record(72, 0);
      record[5] = code == 'A' ? 8 : code == 'B' ? 5 : 4;
      for (size_t i = 8; i < record.size(); ++i) record[i] = 0x55;  // colour 1 over the whole cell
      rom.Put32(kSecondGlyphs + 4 * static_cast<uint32_t>(code), rom.Add(record));
    }
    PlaceMessageTable(
        rom, {{100, "AB"}, {101, "A\x80\x20"}, {0x825, "A"}, {0x826, "B"}, {0x829, "AA"}, {0x82A, "BB"}});
    rom.Install();
    InitDefaultFont();
    gBubble = {};
    // Speed 0 (one step types the page), no sound.
    GameOptions() = kOptionSoundEffectsOff | 3u << 5;
  }

  void Frame(uint16_t held = 0) {
    FeedKeyState(gKeyState, held);
    ResetSpriteLists();
    ProcRunTree(gProcTreeRoots[3]);
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) Frame();
  }
  // Frames until the bubble has ended; -1 past the limit.
  int FramesToEnd(int limit = 400) {
    for (int n = 1; n <= limit; ++n) {
      Frame();
      if (!IsBubbleRunning()) return n;
    }
    return -1;
  }

  static Proc* Start(const char* text, int x = 3, int y = 18, int width = 20, int height = 4) {
    return StartBubbleTextString(x, y, width, height, text, 0, -1, nullptr);
  }
  static BubbleMainProc* Main() {
    Proc* proc = ProcFindByScript(kBubbleMainScript);
    return proc ? ProcUserArea<BubbleMainProc>(proc) : nullptr;
  }
  static int Cursor(int line) { return gBubble.lines[line].cursorX; }

  RomBuilder rom_;
};

// SetBubbleTextAttr packs its value from bit 10 and keeps the blend rows; a
// start resets the attributes to layer 1. The blend rows frame the box (four
// rows higher with a name plate, modulo 32) and the blend control targets
// the box's layer.
TEST_F(BubbleTest, FlagPacking) {
  gBubble.flags = 0xFFFFFFFF;
  SetBubbleTextAttr(0x5);
  EXPECT_EQ(gBubble.flags, 0x3FFu | 0x1400u);
  SetBubbleTextAttr(0x3FFFFF);
  EXPECT_EQ(gBubble.flags, 0xFFFFFFFFu);

  struct Case {
    const char* name;
    const char* text;
    int y;
    int height;
    bool setAttributes;
    uint32_t attributes;
    uint32_t blendRows;  // bits 0-9
    uint16_t blendControl;
  };
  const Case cases[] = {
      {"layer 1 by default", "A", 18, 4, false, 0, 13 | 19 << 5, 0x3D42},
      {"layer 0", "A", 18, 4, true, 0, 13 | 19 << 5, 0x3E41},
      {"layer 3", "A", 18, 4, true, 0xC000, 13 | 19 << 5, 0x3748},
      {"name plate four rows up",
       "\x80\x23"
       "AB\x01"
       "A",
       18, 4, false, 0, 9 | 19 << 5, 0x3D42},
      {"top row wraps to 31", "A", 2, 2, false, 0, 31 | 3 << 5, 0x3D42},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    Start(c.text, 3, c.y, 20, c.height);
    EXPECT_EQ(gBubble.flags >> 10, 1u << 14) << "a start clears the attributes";
    if (c.setAttributes) SetBubbleTextAttr(c.attributes);
    Frame();
    EXPECT_EQ(gBubble.flags & 0x3FF, c.blendRows);
    EXPECT_EQ(gBubble.blendControl, c.blendControl);
    EXPECT_EQ(kHBlankHookB.Get(), &BubbleHBlank);
  }
}

// The hook over every line counter value: the bubble's blend 32 lines before
// the blend start row, the normal values four lines past the end row and
// from line 160 on.
TEST_F(BubbleTest, HBlankOverAllLines) {
  gBubble.flags = 13 | 19 << 5;
  gBubble.blendControl = 0x3D42;
  gBubble.blendWeights = 0x0808;
  gDisplayRegisterShadow.blendControl = 0x00C4;
  gDisplayRegisterShadow.blendAlpha[0] = 3;
  gDisplayRegisterShadow.blendAlpha[1] = 9;
  for (int counter = 0; counter <= 227; ++counter) {
    SCOPED_TRACE(counter);
    Reg16(kRegLineCounter) = static_cast<uint16_t>(counter);
    Reg16(kRegBlendControl) = 0xDEAD;
    Reg16(kRegBlendAlpha) = 0xBEEF;
    BubbleHBlank();
    const int line = counter + 1 > 160 ? 0 : counter + 1;
    uint16_t control = 0xDEAD;
    uint16_t alpha = 0xBEEF;
    if (line == 8 * 13 - 32) {
      control = 0x3D42;
      alpha = 0x0808;
    }
    if (line == 0 || line == 8 * 19 + 4) {
      control = 0x00C4;
      alpha = 0x0903;
    }
    EXPECT_EQ(Reg16(kRegBlendControl), control);
    EXPECT_EQ(Reg16(kRegBlendAlpha), alpha);
  }
}

// The 16-frame fade in, the text, the 16-frame fade out, then the box rows
// cleared and the end.
TEST_F(BubbleTest, SixteenFrameFades) {
  Start("AB");
  std::vector<uint16_t> weights;
  bool textSeen = false;
  int textFrame = 0;
  for (int frame = 1; frame <= 40 && IsBubbleRunning(); ++frame) {
    Frame();
    weights.push_back(gBubble.blendWeights);
    if (!textSeen && Cursor(0) != 0) {
      textSeen = true;
      textFrame = frame;
    }
  }
  ASSERT_GE(weights.size(), 34u);
  for (int level = 1; level <= 15; ++level) {
    SCOPED_TRACE(level);
    EXPECT_EQ(weights[static_cast<size_t>(level - 1)], (0x1000 - 256 * level) | level);
  }
  EXPECT_EQ(weights[15], 0x0110);
  EXPECT_EQ(textFrame, 17) << "the text starts once fully shown";
  for (int level = 15; level >= 0; --level) {
    SCOPED_TRACE(level);
    EXPECT_EQ(weights[static_cast<size_t>(17 + 15 - level)], (0x1000 - 256 * level) | level);
  }
  EXPECT_FALSE(IsBubbleRunning());
  EXPECT_EQ(weights.size(), 35u) << "the box is cleared a frame after the fade, the end a frame later";
  EXPECT_EQ(kHBlankHookB.Get(), nullptr);
  for (int row = 13; row <= 18; ++row) {
    for (int column = 0; column < 32; ++column) EXPECT_EQ(BgMapBuffer(1)[32 * row + column], 0);
  }
}

// No fade: a text-only bubble and one that starts fully blended type on the
// first frame, the text-only one ends on the next; without the line hook
// the bubble fades as usual but its blend never reaches the registers.
TEST_F(BubbleTest, FadeAndHookAttributes) {
  struct Case {
    const char* name;
    uint32_t flags;
    int typedFrame;
    bool hook;
    uint16_t weights;  // at the end
    int frames;        // to the end
  };
  const Case cases[] = {
      {"no box: no fade, no hook", kBubbleNoBox, 1, false, 0, 2},
      {"no fade-in", kBubbleNoFadeIn, 1, true, 0x1000, 19},
      {"no line hook", kBubbleNoHBlank, 17, false, 0x1000, 35},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    SetHBlankHookB(nullptr);
    gBubble.blendWeights = 0;
    Start("AB");
    SetBubbleTextAttr((c.flags | 1u << kBubbleLayerShift) >> 10);
    int frame = 0;
    while (frame < c.typedFrame) {
      EXPECT_EQ(Cursor(0), 0);
      Frame();
      ++frame;
    }
    EXPECT_EQ(Cursor(0), 13);
    EXPECT_EQ(kHBlankHookB.Get() != nullptr, c.hook);
    EXPECT_EQ(frame + FramesToEnd(), c.frames);
    EXPECT_EQ(gBubble.blendWeights, c.weights);
  }
}

// A second start while the first still fades in replaces only the text: the
// fade goes on from where it was and the new text follows; once shown, a new
// start types the new text at once.
TEST_F(BubbleTest, RestartReplacesTheText) {
  struct Case {
    const char* name;
    int restartAfter;  // frames
    int newTextFrame;  // frame after the first start that types the new text
  };
  const Case cases[] = {
      {"while fading in", 5, 17},
      {"before the first frame", 0, 17},
      {"while the text halts", 20, 21},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    Start("AAAA");
    SetBubbleTextAttr(kBubbleHaltAtEnd >> 10);
    Frames(c.restartAfter);
    const uint16_t before = gBubble.blendWeights;
    Start("B");
    EXPECT_EQ(ProcCountByScript(kBubbleMainScript), 1);
    int typed = 0;
    for (int frame = c.restartAfter + 1; frame <= 40 && typed == 0; ++frame) {
      Frame();
      if (frame == c.restartAfter + 1 && c.restartAfter > 0 && c.restartAfter < 16) {
        EXPECT_EQ(gBubble.blendWeights, BubbleFadeWeights(c.restartAfter + 1)) << "was " << before;
      }
      if (Cursor(0) == 5) typed = frame;
      EXPECT_NE(Cursor(0), 32) << "the old text is never typed after the restart";
    }
    EXPECT_EQ(typed, c.newTextFrame);
  }
}

// The measured size: widths close at 0x00-0x03 and the choices (0x03 adds
// the arrow's 4 pixels of offset and its 8), heights count 16 a line and restart at a page.
TEST_F(BubbleTest, MeasureTexts) {
  InitSpriteFont(&gBubble.font, 0x06013000, 5);
  SelectFont(nullptr);
  struct Case {
    const char* name;
    std::string text;
    int width;
    int height;
  };
  const Case cases[] = {
      {"one line", "AB", 13, 16},
      {"the widest line",
       "A\x01"
       "AB\x01"
       "B",
       13, 48},
      {"the key arrow", "AAA\x03", 36, 16},
      {"pages restart the height",
       "A\x01"
       "A\x02"
       "B",
       8, 32},
      {"choice adds a line of its options", "A\x18", 2 * kDialogueChoiceHandRoom + 8 + 5, 32},
      {"pauses and smiles are skipped",
       "\x04"
       "A\x16\x17\x07",
       8, 16},
      {"escapes skip two bytes",
       "\x80\x21"
       "A",
       8, 16},
      {"an escape at the end", "A\x80", 8, 16},
      {"other codes are glyphs", "\x1A", 4, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int width = -1;
    int height = -1;
    MeasureBubbleText(c.text.c_str(), &width, &height);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
  }
}

// A message id gives the message's text, with the player's name put in
// when it holds the name code.
TEST_F(BubbleTest, MessageTexts) {
  std::strcpy(gPlayState.playerName, "BB");
  struct Case {
    int id;
    int typedWidth;
  };
  const Case cases[] = {{100, 13}, {101, 18}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    ProcSystemInit();
    StartBubbleText(3, 18, 20, 4, c.id, 0, -1, nullptr);
    SetBubbleTextAttr((kBubbleNoFadeIn | kBubbleHaltAtEnd) >> 10);
    Frame();
    EXPECT_EQ(Cursor(0), c.typedWidth);
  }
}

// Pause codes hold the typing 8, 16, 32 and 128 frames (kept: 128 for 0x07).
TEST_F(BubbleTest, PauseCodes) {
  struct Case {
    char code;
    int frames;
  };
  const Case cases[] = {{'\x04', 8}, {'\x05', 16}, {'\x06', 32}, {'\x07', 128}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frames);
    ProcSystemInit();
    const std::string text = std::string("A") + c.code + "B";
    Start(text.c_str());
    SetBubbleTextAttr(kBubbleNoFadeIn >> 10);
    Frame();
    ASSERT_EQ(Cursor(0), 8);
    int waited = 0;
    while (Cursor(0) == 8 && waited < 200) {
      Frame();
      ++waited;
    }
    EXPECT_EQ(waited, c.frames);
    EXPECT_EQ(Cursor(0), 13);
  }
}

// B or Start closes the bubble mid-text unless the attributes forbid it.
TEST_F(BubbleTest, SkipKeys) {
  struct Case {
    const char* name;
    uint16_t key;
    uint32_t flags;
    bool closes;
  };
  const Case cases[] = {
      {"B", kKeyB, 0, true},
      {"Start", kKeyStart, 0, true},
      {"A only types", kKeyA, 0, false},
      {"B with skipping off", kKeyB, kBubbleNoSkip, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    Start("A\x04\x04\x04\x04\x04\x04");
    SetBubbleTextAttr((c.flags | kBubbleNoFadeIn | kBubbleHaltAtEnd) >> 10);
    Frames(2);
    Frame(c.key);
    Frame();
    EXPECT_EQ(ProcFindByScript(kBubbleTextScript) == nullptr, c.closes);
    EXPECT_EQ(gBubble.blendWeights, c.closes ? BubbleFadeWeights(15) : 0x0110);
  }
}

// A choice code draws the two options on the next line and waits for its
// answer: A takes the option pointed at, Left and Right move between them, B
// cancels; the answer is the dialogue's choice result.
TEST_F(BubbleTest, Choices) {
  struct Case {
    const char* name;
    const char* text;
    uint32_t flags;
    std::vector<uint16_t> keys;
    int result;
    int secondOptionEnd;  // line 1's cursor after the options are drawn, each past its hand's place
  };
  const Case cases[] = {
      {"first preselected", "A\x18", 0, {kKeyA}, 1, 2 * kDialogueChoiceHandRoom + 8 + 5},
      {"right to the second", "A\x18", 0, {kKeyRight, kKeyA}, 2, 2 * kDialogueChoiceHandRoom + 8 + 5},
      {"second preselected", "A\x19", 0, {kKeyA}, 2, 2 * kDialogueChoiceHandRoom + 8 + 5},
      {"left to the first", "A\x19", 0, {kKeyLeft, kKeyA}, 1, 2 * kDialogueChoiceHandRoom + 8 + 5},
      {"left at the first stays", "A\x18", 0, {kKeyLeft, kKeyA}, 1, 2 * kDialogueChoiceHandRoom + 8 + 5},
      {"B cancels", "A\x18", 0, {kKeyB}, 0, 2 * kDialogueChoiceHandRoom + 8 + 5},
      {"the other option texts",
       "A\x18",
       kBubbleAltChoice,
       {kKeyA},
       1,
       2 * kDialogueChoiceHandRoom + 16 + 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    SetDialogueChoice(-1);
    Start(c.text);
    SetBubbleTextAttr((c.flags | kBubbleNoFadeIn | kBubbleNoSkip | 1u << kBubbleLayerShift) >> 10);
    Frame();
    EXPECT_EQ(Cursor(1), c.secondOptionEnd);
    EXPECT_NE(ProcFindByScript(kBubbleChoiceScript), nullptr);
    Frames(9);
    for (const uint16_t key : c.keys) {
      Frame(key);
      Frame();
    }
    EXPECT_EQ(GetDialogueChoice(), c.result);
    Frames(6);
    EXPECT_EQ(ProcFindByScript(kBubbleChoiceScript), nullptr);
    EXPECT_EQ(ProcFindByScript(kBubbleTextScript), nullptr) << "the text goes on to its end";
  }
}

// A choice after the last row the box shows scrolls the lines one up and
// puts its options on the emptied last row, never on the hidden line below
// the box.
TEST_F(BubbleTest, AChoiceAfterTheLastRowScrollsItsOptionsIntoTheBox) {
  for (const int height : {2, 4}) {
    SCOPED_TRACE(height);
    ProcSystemInit();
    Start(height == 2 ? "A\x18"
                      : "A\x01"
                        "B\x18",
          3, 18, 20, height);
    SetBubbleTextAttr((kBubbleNoFadeIn | kBubbleNoSkip | 1u << kBubbleLayerShift) >> 10);
    for (int n = 0; n < 40 && !ProcFindByScript(kBubbleChoiceScript); ++n) Frame();
    ASSERT_NE(ProcFindByScript(kBubbleChoiceScript), nullptr);
    const BubbleMainProc* b = Main();
    EXPECT_EQ(b->currentLine, height / 2 - 1) << "the last row the box shows";
    EXPECT_EQ(Cursor(height / 2 - 1), 2 * kDialogueChoiceHandRoom + 8 + 5) << "the options on it";
  }
}

// A measured bubble holding a choice is as wide as both options, each past
// its hand's place, whatever its other lines: with options as wide as a
// bubble the screen holds leaves them (28 columns inside the frame), the
// second option shows whole inside the box and the box on the screen.
TEST_F(BubbleTest, AMeasuredBubbleHoldsItsChoicesWidestOptions) {
  const std::string widest(11, 'A');
  static_assert(2 * kDialogueChoiceHandRoom + 2 * 11 * 8 <= 28 * 8);
  PlaceMessageTable(rom_, {{0x825, widest}, {0x826, widest}, {0x829, widest}, {0x82A, widest}});
  rom_.Install();
  for (const uint32_t flags : {0u, kBubbleAltChoice}) {
    SCOPED_TRACE(flags);
    ProcSystemInit();
    Start("A\x18", -1, 18, -1, -1);
    SetBubbleTextAttr((flags | kBubbleNoFadeIn | kBubbleNoSkip | 1u << kBubbleLayerShift) >> 10);
    Frame();
    ASSERT_NE(ProcFindByScript(kBubbleChoiceScript), nullptr);
    const BubbleMainProc* b = Main();
    EXPECT_EQ(Cursor(1), 2 * kDialogueChoiceHandRoom + 2 * 8 * 11);
    EXPECT_GE(8 * b->width, Cursor(1)) << "the second option inside the box";
    EXPECT_GE(b->x - 1, 0) << "the frame's left column on the screen";
    EXPECT_LE(b->x + b->width + 1, 30) << "the frame's right column on the screen";
  }
}

// A measured bubble whose line ends in a key wait holds the arrow after
// the words wholly inside its frame, whatever the line's width.
TEST_F(BubbleTest, TheKeyArrowStandsInsideAMeasuredBubble) {
  for (const std::string words : {"AAA", "AB", "A"}) {
    SCOPED_TRACE(words);
    ProcSystemInit();
    const std::string text = words + "\x03";
    Start(text.c_str(), 3, 18, -1, -1);
    SetBubbleTextAttr((kBubbleNoFadeIn | kBubbleNoSkip | 1u << kBubbleLayerShift) >> 10);
    for (int n = 0; n < 20 && !ProcFindByScript(kDialogueWaitKeyScript); ++n) Frame();
    Frames(9);
    const BubbleMainProc* b = Main();
    ASSERT_NE(b, nullptr);
    std::vector<const SpriteLayerNode*> arrows;
    for (const SpriteLayerNode* node = gSpriteLayers.heads[2].next; node && node->list; node = node->next)
      if (node->list == DialogueKeyArrowShape()) arrows.push_back(node);
    ASSERT_EQ(arrows.size(), 1u);
    EXPECT_EQ(arrows[0]->x, 8 * b->x + Cursor(0) + 4) << "after the words";
    EXPECT_LE(arrows[0]->x + 8, 8 * (b->x + b->width)) << "inside the frame";
  }
}

// A line wider than the screen, measured or given: the box is held so that
// its frame stands wholly on the 30 columns, and the line breaks inside it
// after its last whole letter, losing none; a key arrow with no room left
// after its line's words starts the next line, wholly inside the frame.
TEST_F(BubbleTest, ALineWiderThanTheScreenBreaksInsideTheHeldBubble) {
  struct Case {
    const char* name;
    std::string words;
    int x;
    int width;
    uint32_t flags;
    int boxWidth;
    int firstLine;   // pixels typed on line 0
    int secondLine;  // pixels typed on line 1, where the arrow stands
  };
  const Case cases[] = {
      {"measured, two letters past the widest box", std::string(30, 'A'), -1, -1, 0, 28, 224, 16},
      {"measured, a full line leaves the arrow the next", std::string(28, 'A'), -1, -1, 0, 28, 224, 0},
      {"measured, narrow letters end on the last whole one", std::string(50, 'B'), -1, -1, 0, 28, 44 * 5,
       6 * 5},
      {"given too wide for its anchor", std::string(25, 'A'), 3, 30, 0, 24, 192, 8},
      {"a left box held to its anchor", std::string(30, 'A'), 20, -1, kBubbleBoxLeft, 18, 144, 96},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    const std::string text = c.words + "\x03";
    Start(text.c_str(), c.x, 18, c.width, 4);
    SetBubbleTextAttr((c.flags | kBubbleNoFadeIn | kBubbleNoSkip | 1u << kBubbleLayerShift) >> 10);
    for (int n = 0; n < 20 && !ProcFindByScript(kDialogueWaitKeyScript); ++n) Frame();
    Frames(9);
    const BubbleMainProc* b = Main();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->width, c.boxWidth);
    EXPECT_GE(b->x - 1, 0) << "the frame's left column on the screen";
    EXPECT_LE(b->x + b->width, 29) << "the frame's right column on the screen";
    EXPECT_EQ(Cursor(0), c.firstLine);
    EXPECT_EQ(Cursor(1), c.secondLine);
    EXPECT_EQ(b->height, 4) << "the box holds the broken line";
    std::vector<const SpriteLayerNode*> arrows;
    for (const SpriteLayerNode* node = gSpriteLayers.heads[2].next; node && node->list; node = node->next)
      if (node->list == DialogueKeyArrowShape()) arrows.push_back(node);
    ASSERT_EQ(arrows.size(), 1u);
    EXPECT_EQ(arrows[0]->x, 8 * b->x + c.secondLine + 4) << "after line 1's words";
    EXPECT_EQ(arrows[0]->y, 8 * b->y + 16 + 8) << "on line 1";
    EXPECT_LE(arrows[0]->x + 8, 8 * (b->x + b->width)) << "inside the frame";
  }
}

// A new line right after a key arrow that broke its full line is the line
// the arrow started: the words after the key stand on it, under no empty
// line, and the measure counts no line more.
TEST_F(BubbleTest, ANewLineAfterAnArrowThatBrokeItsLineLeavesNoEmptyLine) {
  const std::string text = std::string(28, 'A') + "\x03\x01" + "B";
  int width = 0;
  int height = 0;
  InitSpriteFont(&gBubble.font, 0x06013000, 5);
  SelectFont(nullptr);
  MeasureBubbleText(text.c_str(), &width, &height);
  EXPECT_EQ(width, 224);
  EXPECT_EQ(height, 32);
  ProcSystemInit();
  Start(text.c_str(), -1, 18, -1, -1);
  SetBubbleTextAttr((kBubbleNoFadeIn | kBubbleNoSkip | kBubbleHaltAtEnd | 1u << kBubbleLayerShift) >> 10);
  for (int n = 0; n < 20 && !ProcFindByScript(kDialogueWaitKeyScript); ++n) Frame();
  Frames(9);
  Frame(kKeyA);
  Frames(3);
  EXPECT_EQ(Cursor(0), 224);
  EXPECT_EQ(Cursor(1), 5) << "B on the line the arrow started";
  EXPECT_EQ(Main()->currentLine, 1);
}

// The text's sprites: 32 x 16 pieces for each four columns and 8 x 16 ones
// for the rest, 64 tiles a row, following the layer's scroll; the high-tile
// attribute adds 1024; the extra line below is never shown.
TEST_F(BubbleTest, TextSprites) {
  struct Case {
    const char* name;
    uint32_t flags;
    int tileAdd;
  };
  const Case cases[] = {{"plain", 0, 0}, {"high tiles", kBubbleHighTiles, 1024}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    StartBubbleTextString(3, 18, 10, 4, "A", 0x06013000, 6, nullptr);
    SetBubbleTextAttr((c.flags | kBubbleHaltAtEnd | 1u << kBubbleLayerShift) >> 10);
    Frame();
    SetBgScroll(1, 5, 7);
    Frame();
    std::vector<std::vector<int>> pieces;
    for (SpriteLayerNode* node = gSpriteLayers.heads[2].next; node && node->list; node = node->next) {
      pieces.push_back({node->x, node->y, node->tileBase, node->list[2] >> 14});
    }
    const int base = 0x6180 + c.tileAdd;
    const int ox = (8 * 5 - 5) & 0x1FF;
    const int oy = (8 * 14 - 7) & 0xFF;
    std::vector<std::vector<int>> expected;
    for (int row = 0; row < 2; ++row) {
      expected.push_back({ox, oy + 16 * row, base + 64 * row, 2});
      expected.push_back({ox + 32, oy + 16 * row, base + 64 * row + 4, 2});
      expected.push_back({ox + 64, oy + 16 * row, base + 64 * row + 8, 0});
      expected.push_back({ox + 72, oy + 16 * row, base + 64 * row + 9, 0});
    }
    std::reverse(pieces.begin(), pieces.end());
    EXPECT_EQ(pieces, expected);
  }
}

// A line break on the last row scrolls every line up a pixel row a frame
// for 16 frames, then types on the emptied row.
TEST_F(BubbleTest, ScrollOnTheLastRow) {
  Start(
      "A\x01"
      "B",
      3, 18, 20, 2);
  SetBubbleTextAttr((kBubbleNoFadeIn | kBubbleHaltAtEnd | 1u << kBubbleLayerShift) >> 10);
  // Set words of line 0's first column: its top tile, then its bottom one.
  auto setWords = [](uint32_t tile) {
    const uint32_t* words = ConsoleAddress<const uint32_t>(tile);
    int count = 0;
    for (int i = 0; i < 8; ++i) count += words[i] != 0;
    return count;
  };
  const uint32_t top = 0x06013000;
  const uint32_t bottom = top + kSpriteTileRowBytes;
  struct Case {
    int frame;
    int topRows;
    int bottomRows;
    int cursor;
  };
  // The cursor goes back to 0 once the scroll is done; B then fills the
  // column again.
  const Case cases[] = {{1, 8, 8, 8},  {2, 8, 7, 8},  {9, 8, 0, 8},
                        {16, 1, 0, 8}, {17, 0, 0, 0}, {18, 8, 8, 5}};
  int frame = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    while (frame < c.frame) {
      Frame();
      ++frame;
    }
    EXPECT_EQ(setWords(top), c.topRows);
    EXPECT_EQ(setWords(bottom), c.bottomRows);
    EXPECT_EQ(Cursor(0), c.cursor);
  }
}

// A text that starts with the name escape shows the name centred on a plate
// above the frame; the plate goes when the bubble has faded out.
TEST_F(BubbleTest, NamePlate) {
  Start(
      "\x80\x23"
      "AB\x01"
      "A");
  SetBubbleTextAttr((kBubbleHaltAtEnd | 1u << kBubbleLayerShift) >> 10);
  Frame();
  EXPECT_TRUE(gBubble.flags & kBubbleNamePlate);
  EXPECT_STREQ(gBubble.name, "AB");
  EXPECT_EQ(gBubble.nameLine.cursorX, (48 - 13) / 2 + 13);
  std::vector<std::vector<int>> pieces;
  for (SpriteLayerNode* node = gSpriteLayers.heads[0].next; node && node->list; node = node->next) {
    pieces.push_back({node->x, node->y, node->tileBase, node->list[0]});
  }
  const int ox = 8 * 5;
  const int oy = 8 * 14;
  const std::vector<std::vector<int>> expected = {{ox - 8, oy - 20, 0x23C0, 2},
                                                  {ox - 16, oy - 24, 0x13C8, 6}};
  EXPECT_EQ(pieces, expected);
  // The frame's top row loses its first seven tiles under the plate.
  for (int k = 0; k < 7; ++k) EXPECT_EQ(BgMapBuffer(1)[32 * 13 + 4 + k], 0);
  EXPECT_NE(BgMapBuffer(1)[32 * 13 + 4 + 7], 0);
  EndBubbleText();
  EXPECT_FALSE(IsBubbleRunning());
  EXPECT_EQ(kHBlankHookB.Get(), nullptr);
}

// Hostile texts end cleanly, each guard with its warning.
TEST_F(BubbleTest, HostileTexts) {
  std::string unended(2000, 'A');
  struct Case {
    const char* name;
    std::string text;
    int width;
    int height;
    const char* warning;
  };
  const Case cases[] = {
      {"escape at the end", "AB\x80", 20, 4, nullptr},
      {"a name with no line break",
       "\x80\x23"
       "AB",
       20, 4, "no plate"},
      {"a long name", "\x80\x23" + std::string(40, 'B') + "\x01" + "A", 20, 4, "cut"},
      {"measured past six lines", "A\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01", -1, -1, "rows high"},
      {"given wider than the screen", std::string(80, 'A'), 40, 4, "tiles wide"},
      {"no end within the buffer", unended, 20, 4, "no end"},
      {"choices past the last line", "A\x18\x18\x18\x18", 20, 2, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    StderrCapture capture;
    StartBubbleTextString(3, 18, c.width, c.height, c.text.c_str(), 0, -1, nullptr);
    int frames = 0;
    while (IsBubbleRunning() && frames < 2000) {
      Frame(frames % 2 ? kKeyA : 0);
      ++frames;
    }
    EXPECT_FALSE(IsBubbleRunning());
    const std::string log = capture.Take();
    if (c.warning) {
      EXPECT_NE(log.find(c.warning), std::string::npos) << log;
    } else {
      EXPECT_EQ(log, "");
    }
    EXPECT_EQ(gBubble.flags & kBubbleNamePlate, 0u);
  }
}

}  // namespace
