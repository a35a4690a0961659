#include "engine/ui/help_box.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/fast_routines.h"
#include "engine/core/key_state.h"
#include "engine/core/play_state.h"
#include "engine/text/font.h"
#include "engine/text/line.h"
#include "engine/ui/common.h"
#include "engine/ui/window.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "tests/harness/message_encoder.h"
#include "tests/harness/ui/interface_test_support.h"

namespace {

constexpr uint32_t kHelpVram = 0x06013000;
constexpr int kHelpTile = (kHelpVram - 0x06010000) / 32;  // 384
constexpr int kAttributeBase = 5 * 4096 + kHelpTile;

// Messages: 4 and 20 characters of 8 pixels, two lines, and the line a
// weapon's description may start with.
constexpr int kShortText = 1;
constexpr int kWideText = 2;
constexpr int kTwoLines = 3;
constexpr int kThirdText = 4;
constexpr int kPastTheFrameText =
    5;  // 30 characters: past the 27 columns a line has before the frame's tiles
// Lines as wide as the frame at its widest (192 pixels), a letter wider
// (200), and as wide as a text line's 27 columns (216) with a short line after.
constexpr int kFrameWideText = 6;
constexpr int kLetterPastTheFrameText = 7;
constexpr int kLineWideText = 8;

struct Rect {
  int x, y, width, height;
  bool operator==(const Rect&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rect& r) {
  return out << "{" << r.x << ", " << r.y << ", " << r.width << " x " << r.height << "}";
}

class HelpBoxTest : public InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    InstallFastRoutines();
    PutTestFont(rom);
    PlaceMessageTable(rom, {{kShortText, "ABCD"},
                            {kWideText, "ABCDEFGHIJKLMNOPQRST"},
                            {kTwoLines,
                             "ABC\x01"
                             "ABCDEF"},
                            {kThirdText, "XYZ"},
                            {kPastTheFrameText, "ABCDEFGHIJKLMNOPQRSTUVWXYZABCD"},
                            {kFrameWideText, std::string(24, 'A')},
                            {kLetterPastTheFrameText, std::string(25, 'A')},
                            {kLineWideText, std::string(27, 'A') + "\x01" + "ABC"}});
    // Language 2's help graphics differ from the others'.
    PutHelpBoxGraphics(rom);
    const uint32_t other = rom.Add(EncodeLz77(std::vector<uint8_t>(32, 0x22)));
    for (int row = 0; row < 5; ++row) rom.Put32(0x08A90AE4 + 4 * (5 * row + 2), other);
    ExtendRomPastTables(rom);
    rom.Install();
    sounds.Boot();
    InitKeyState(gKeyState);
    InitDefaultFont();
    LoadHelpBoxGfx(nullptr, -1);
  }

  void Frame(uint16_t held = 0) {
    FeedKeyState(gKeyState, held);
    RunFrame();
  }
  // Frames until the help box is fully open.
  void Open() {
    for (int i = 0; i < kHelpBoxSteps + 1; ++i) Frame();
  }
  static Rect Target(const HelpBoxProc* box) {
    return {box->targetX, box->targetY, box->targetWidth, box->targetHeight};
  }
  static Rect Drawn(const HelpBoxProc* box) { return {box->x, box->y, box->width, box->height}; }
  // Characters typed into text line 0: the first pixel of each column
  // shows the glyph's dot in the body colour.
  static int TypedColumns(int line = 0) {
    int typed = 0;
    for (int column = 0; column < 27; ++column) {
      typed += (*ConsoleAddress(kHelpVram + 64 * 32 * line + 32 * column) & 0xF) == 0xF;
    }
    return typed;
  }

  RomBuilder rom;
  InterfaceSoundProbe sounds{rom};
};

TEST_F(HelpBoxTest, BoxesAreSizedByTheirTextAndKeptOnTheScreen) {
  struct Case {
    const char* name;
    int x, y, text;
    Rect target;
  };
  const Case cases[] = {
      {"below the anchor", 60, 20, kShortText, {60 - 48 / 6 - 16 + 8, 44, 32, 16}},
      {"near the bottom: above it", 200, 140, kShortText, {184, 140 - 16 - 16 + 8, 32, 16}},
      {"near the right edge: against it", 220, 20, kWideText, {232 - 160, 44, 160, 16}},
      {"near the left edge", 10, 20, kWideText, {8, 44, 160, 16}},
      {"two lines", 100, 20, kTwoLines, {100 - 64 / 6 - 16 + 8, 44, 48, 32}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PopUpHelpBox(c.x, c.y, c.text);
    const HelpBoxProc* box = FindHelpBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(Target(box), c.target) << c.name;
    RemoveHelpBox();
  }
}

// The game's side of item boxes, as a test plays it: item values 1..4 take
// the four layouts and every item box shows the short text.
std::vector<std::string> gLayoutCalls;

int KindOfTestItem(int item) { return item - 1; }
void FillTestItemBox(HelpBoxProc* box) {
  box->item = box->helpItem->textId;
  box->textId = kShortText;
}
void LogHeaders(int item, TextLine*) { gLayoutCalls.push_back("headers " + std::to_string(item)); }
void LogValues(int item, TextLine*) { gLayoutCalls.push_back("values " + std::to_string(item)); }
const HelpItem* gBlockedItem;
bool BlockRightFromTheBlockedItem(const HelpItem* from) { return from == gBlockedItem; }

TEST_F(HelpBoxTest, ItemBoxesTakeTheGamesLayoutSizeAndHeaderLines) {
  gHelpBoxHooks = {FillTestItemBox, KindOfTestItem, LogHeaders, LogValues, nullptr};
  GameOptions() = 3 << 5;  // the whole text at once
  struct Case {
    const char* name;
    int item;
    int width, height;  // of the short text's box
    int bodyLine;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"plain", 1, 32, 16, 0, {}},
      {"weapon", 2, 144, 48, 2, {"headers 2", "values 2"}},
      {"staff", 3, 96, 32, 1, {"headers 3", "values 3"}},
      {"save slot", 4, 128, 32, 1, {"headers 4", "values 4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gLayoutCalls.clear();
    PopUpItemHelpBox(100, 20, c.item);
    const HelpBoxProc* box = FindHelpBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->item, c.item);
    EXPECT_EQ(box->targetWidth, c.width);
    EXPECT_EQ(box->targetHeight, c.height);
    for (int frames = 0; gLayoutCalls.empty() && frames < 20; ++frames) Frame();
    if (!c.calls.empty()) {
      EXPECT_EQ(gLayoutCalls, std::vector<std::string>{c.calls[0]}) << "the values come a frame later";
    }
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(gLayoutCalls, c.calls);
    for (int line = 0; line < kHelpTextLineCount; ++line) {
      EXPECT_EQ(TypedColumns(line), line == c.bodyLine ? 4 : 0) << "line " << line;
    }
    RemoveHelpBox();
  }
}

TEST_F(HelpBoxTest, WithoutTheGameAnItemOpensNoBoxAndTheBrowserFollowsEveryLink) {
  HelpItem items[2] = {};
  items[0] = {nullptr, nullptr, nullptr, &items[1], 20, 20, kShortText, nullptr, nullptr};
  items[1] = {nullptr, nullptr, &items[0], nullptr, 120, 20, kWideText, nullptr, nullptr};
  constexpr static ProcCommand kParent[] = {ProcCmdHalt(), ProcCmdEnd()};
  struct Case {
    const char* name;
    HelpBoxHooks hooks;
    const HelpItem* afterRight;
  };
  const Case cases[] = {
      {"without the game", {}, &items[1]},
      {"the game keeps the browser",
       {nullptr, nullptr, nullptr, nullptr, BlockRightFromTheBlockedItem},
       &items[0]},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gHelpBoxHooks = c.hooks;
    gBlockedItem = &items[0];
    PopUpItemHelpBox(100, 20, 2);
    EXPECT_EQ(FindHelpBox(), nullptr);
    Proc* parent = ProcSpawn(kParent, 3);
    StartHelpItemBrowser(&items[0], parent);
    Frame();
    Frame(kKeyRight);
    Frame();
    EXPECT_EQ(LastHelpItemShown(), c.afterRight);
    Frame(kKeyB);
    Frame();
    ProcTerminate(parent);
    RemoveHelpBox();
  }
}

TEST_F(HelpBoxTest, TheBoxGrowsEasedAndShrinksInFiveFrames) {
  PopUpHelpBox(60, 20, kShortText);
  EXPECT_EQ(sounds.Take(), std::vector<int>{}) << "the sound comes with the first frame";
  Frame();
  EXPECT_EQ(sounds.Take(), (std::vector<int>{112}));
  const HelpBoxProc* box = FindHelpBox();
  EXPECT_EQ(Drawn(box), (Rect{60, 20, 32, 16})) << "it grows out of the anchor";
  std::vector<Rect> drawn;
  for (int i = 0; i < kHelpBoxSteps + 2; ++i) {
    Frame();
    drawn.push_back(Drawn(box));
  }
  EXPECT_EQ(drawn[kHelpBoxSteps - 1], Target(box));
  EXPECT_EQ(drawn.back(), Target(box));
  DismissHelpBox();
  int frames = 0;
  while (FindHelpBox() && frames < 20) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(frames, 5);
  EXPECT_EQ(sounds.Take(), (std::vector<int>{113}));
}

TEST_F(HelpBoxTest, AnotherItemGlidesFromTheDrawnRectangle) {
  const HelpItem second = {nullptr, nullptr, nullptr, nullptr, 150, 60, kWideText, nullptr, nullptr};
  PopUpHelpBox(60, 20, kShortText);
  Frame();
  Frame();
  Frame();
  HelpBoxProc* box = FindHelpBox();
  const Rect midway = Drawn(box);
  OpenHelpBoxForItem(&second, 0);
  EXPECT_EQ(FindHelpBox(), box) << "the box is reused";
  EXPECT_EQ((Rect{box->startX, box->startY, box->startWidth, box->startHeight}), midway);
  Frame();
  EXPECT_EQ(Drawn(box), midway);
  Open();
  EXPECT_EQ(Drawn(box), Target(box));
  EXPECT_EQ(LastHelpItemShown(), &second);
}

// A box popped up again while the dismissed one still shrinks opens from
// where it is, with its sound, and stays open; once it has gone a new one
// opens. Each gap is the frames run between the dismissal and the pop-up.
TEST_F(HelpBoxTest, APopUpWhileTheBoxShrinksOpensItAgain) {
  for (int gap = 0; gap <= 5; ++gap) {
    SCOPED_TRACE("gap " + std::to_string(gap));
    PopUpHelpBox(60, 20, kShortText);
    Open();
    DismissHelpBox();
    for (int i = 0; i < gap; ++i) Frame();
    sounds.Take();
    PopUpHelpBox(60, 20, kShortText);
    for (int i = 0; i < kHelpBoxSteps + 4; ++i) Frame();
    const HelpBoxProc* box = FindHelpBox();
    ASSERT_NE(box, nullptr) << "the box stands";
    EXPECT_EQ(Drawn(box), Target(box));
    // A box dismissed and asked for again before a frame ran never began to
    // close: it neither closes nor opens aloud.
    EXPECT_EQ(sounds.Take(), gap == 0 ? std::vector<int>{} : std::vector<int>{112});
    DismissHelpBox();
    for (int i = 0; i < 8; ++i) Frame();
    EXPECT_EQ(FindHelpBox(), nullptr);
  }
}

// A box popped up at a place always starts anew, beside one still
// shrinking: the next dismissal closes it too, whichever came first.
TEST_F(HelpBoxTest, ADismissalClosesABoxPoppedUpBesideAShrinkingOne) {
  for (int gap = 0; gap <= 3; ++gap) {
    SCOPED_TRACE("gap " + std::to_string(gap));
    PopUpHelpBoxAt(40, 40, kShortText);
    Open();
    DismissHelpBox();
    for (int i = 0; i < gap; ++i) Frame();
    PopUpHelpBoxAt(40, 40, kShortText);
    Frame();
    DismissHelpBox();
    for (int i = 0; i < 12; ++i) Frame();
    EXPECT_EQ(FindHelpBox(), nullptr);
  }
}

TEST_F(HelpBoxTest, TheTypewriterFollowsTheTextSpeed) {
  struct Case {
    int speed;
    std::vector<int> typed;  // after each frame from the first typing frame on
  };
  const Case cases[] = {
      {0, {1, 1, 2, 2, 3, 3, 4}},
      {1, {1, 2, 3, 4, 4}},
      {2, {2, 4, 4}},
      {3, {4, 4}},
  };
  for (const Case& c : cases) {
    GameOptions() = static_cast<uint32_t>(c.speed) << 5;
    PopUpHelpBox(60, 20, kShortText);
    // The text process sleeps 6 frames, then draws the headers and starts typing.
    for (int i = 0; i < 8; ++i) Frame();
    EXPECT_EQ(TypedColumns(), 0) << c.speed;
    std::vector<int> typed;
    for (size_t i = 0; i < c.typed.size(); ++i) {
      Frame();
      typed.push_back(TypedColumns());
    }
    EXPECT_EQ(typed, c.typed) << c.speed;
    RemoveHelpBox();
  }
}

// The frame grows to 192 pixels at most, though a text line holds 27
// columns: a line wider than the frame goes on on the next line from its
// first letter that would pass the frame, the box sized for the lines it
// becomes, so that every letter is read whole inside the frame. A line
// that fits keeps its own width and line.
TEST_F(HelpBoxTest, ALineWiderThanTheFrameGoesOnOnTheNextLineInsideIt) {
  struct Case {
    const char* name;
    int text;
    int width, height;  // of the frame
    int typed[3];       // letters on each line
  };
  const Case cases[] = {
      {"as wide as the frame", kFrameWideText, 192, 16, {24, 0, 0}},
      {"a letter wider", kLetterPastTheFrameText, 192, 32, {24, 1, 0}},
      {"as wide as a text line, and a short line", kLineWideText, 192, 48, {24, 3, 3}},
  };
  GameOptions() = 3u << 5;  // the fastest text
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PopUpHelpBox(100, 20, c.text);
    for (int i = 0; i < 20; ++i) Frame();
    const HelpBoxProc* box = FindHelpBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->width, c.width);
    EXPECT_EQ(box->height, c.height);
    for (int line = 0; line < 3; ++line) {
      EXPECT_EQ(TypedColumns(line), c.typed[line]) << "line " << line;
      // Typed from the line's start: its letters lie in its first columns.
      for (int column = c.typed[line]; column < 27; ++column)
        EXPECT_NE(*ConsoleAddress(kHelpVram + 64 * 32 * line + 32 * column) & 0xF, 0xF)
            << "line " << line << ": a letter at column " << column << ", past the frame's " << c.width / 8;
    }
    RemoveHelpBox();
  }
}

// The box's frame pictures lie in the last five tiles (27-31) of each tile
// row of its area, beside the text lines' columns: a text wider than the
// 27 columns goes on on the next line, and the frame stays as loaded.
TEST_F(HelpBoxTest, TextWiderThanItsLineLeavesTheFramesTilesAlone) {
  const auto frameTiles = [] {
    std::vector<uint8_t> tiles;
    for (int row = 0; row < 6; ++row) {
      const uint8_t* at = ConsoleAddress<const uint8_t>(kHelpVram + 0x400 * row + 27 * 32);
      tiles.insert(tiles.end(), at, at + 5 * 32);
    }
    return tiles;
  };
  const std::vector<uint8_t> loaded = frameTiles();
  GameOptions() = 3u << 5;  // the fastest text
  PopUpHelpBox(100, 20, kPastTheFrameText);
  for (int i = 0; i < 40; ++i) Frame();
  EXPECT_EQ(TypedColumns(), 24);
  EXPECT_EQ(TypedColumns(1), 6);
  EXPECT_EQ(frameTiles(), loaded);
  RemoveHelpBox();
}

// A screen keeps its own font selected across frames while a help box
// opens over it, types and closes: the box draws into its own lines only
// and gives the screen's font back after each of its steps, so that what
// the screen draws next goes into its own columns, not the default font's.
TEST_F(HelpBoxTest, TheScreensFontStaysSelectedThroughTheBoxsSteps) {
  constexpr uint32_t kDefaultFontVram = kVramBase + 0x1000;
  constexpr uint32_t kScreenFontVram = kVramBase + 0x4000;
  constexpr int kFontBytes = 0x1000;
  const auto blank = [](uint32_t at) {
    const uint8_t* bytes = ConsoleAddress<const uint8_t>(at);
    return std::all_of(bytes, bytes + kFontBytes, [](uint8_t b) { return b == 0; });
  };
  std::memset(ConsoleAddress<uint8_t>(kDefaultFontVram), 0, kFontBytes);
  std::memset(ConsoleAddress<uint8_t>(kScreenFontVram), 0, kFontBytes);
  GlyphFont screen{};
  SetUpGlyphFont(&screen, kScreenFontVram, 0x200, 2);
  TextLine screenLine;
  InitTextLine(&screenLine, 8);
  GameOptions() = 0;  // the slowest text: a step on many frames
  const auto screenFrame = [&](const char* what, int n) {
    Frame();
    EXPECT_EQ(CurrentFont(), &screen) << what << ", frame " << n;
    // The screen's own text, drawn with whatever font is selected.
    ClearTextLine(&screenLine);
    DrawTextString(&screenLine, "AB");
  };
  PopUpHelpBox(60, 20, kTwoLines);
  EXPECT_EQ(CurrentFont(), &screen) << "measured and started";
  for (int n = 0; n < 30; ++n) screenFrame("opening and typing", n);
  EXPECT_EQ(TypedColumns(1), 6) << "the box typed its text";
  DismissHelpBox();
  EXPECT_EQ(CurrentFont(), &screen) << "dismissed";
  for (int n = 0; n < 8; ++n) screenFrame("closing", n);
  EXPECT_EQ(FindHelpBox(), nullptr);
  EXPECT_TRUE(blank(kDefaultFontVram)) << "the screen's text went into the default font's columns";
  EXPECT_FALSE(blank(kScreenFontVram)) << "the screen's text is in its own columns";
  // A text drawn at once in another font gives the screen's back too.
  SelectFont(nullptr);
  TextLine instantLine;
  InitTextLine(&instantLine, 4);
  SelectFont(&screen);
  HelpTextInstant instant = {"AB", &gDefaultFont, {&instantLine}};
  DrawHelpTextInstant(&instant);
  EXPECT_EQ(CurrentFont(), &screen) << "a text drawn at once";
  SelectFont(nullptr);
}

TEST_F(HelpBoxTest, FramesAreBuiltFromTextTilesEdgesAndCorners) {
  struct Piece {
    int x, y, tile, shape, size;
    bool operator==(const Piece&) const = default;
  };
  const auto pieces = [] {
    std::vector<Piece> all;
    for (const QueuedSprite& q : QueuedInLayer(0)) {
      all.push_back({q.x, q.y, q.tileBase, ListShape(q.list), ListSize(q.list)});
    }
    return all;
  };
  // 48 x 32: two columns, the second a narrow one of 16 x 16 pieces.
  DrawHelpBoxFrame(40, 60, 48, 32, 0);
  const int b = kAttributeBase;
  EXPECT_EQ(pieces(), (std::vector<Piece>{
                          {72, 76, b + 132, 0, 1}, {72, 76, b + 68, 0, 1}, {72, 60, b + 4, 0, 1},
                          {40, 76, b + 128, 1, 2}, {40, 76, b + 64, 1, 2}, {40, 60, b + 0, 1, 2},
                          {72, 52, b + 27, 1, 0},  {72, 92, b + 59, 1, 0}, {40, 52, b + 27, 1, 1},
                          {40, 92, b + 59, 1, 1},  {32, 76, b + 95, 2, 0}, {88, 76, b + 31, 2, 0},
                          {32, 76, b + 95, 2, 0},  {88, 76, b + 31, 2, 0}, {32, 60, b + 95, 2, 0},
                          {88, 60, b + 31, 2, 0},  {32, 52, b + 91, 0, 0}, {88, 52, b + 92, 0, 0},
                          {32, 92, b + 93, 0, 0},  {88, 92, b + 94, 0, 0}, {40, 49, kHelpTile + 123, 1, 2},
                      }));
  ResetSpriteLists();
  // 40 x 16 without a label: not narrow, but not a multiple of 16.
  DrawHelpBoxFrame(0, 20, 40, 16, 1);
  const std::vector<Piece> odd = pieces();
  EXPECT_EQ(odd.size(), 20u);
  EXPECT_EQ(odd[0], (Piece{8, 20, b + 68, 1, 2}));
  EXPECT_EQ(odd[10], (Piece{32, 20, b + 26, 2, 0}));  // the inner right edge
  EXPECT_EQ(odd.back(), (Piece{32, 36, b + 59, 0, 0}));
}

TEST_F(HelpBoxTest, TheBrowserFollowsTheKeysUntilBOrR) {
  HelpItem items[3] = {};
  items[0] = {nullptr, nullptr, nullptr, &items[1], 20, 20, kShortText, nullptr, nullptr};
  items[1] = {nullptr, &items[2], &items[0], nullptr, 120, 20, kWideText, nullptr, nullptr};
  items[2] = {&items[1], nullptr, nullptr, nullptr, 120, 60, kThirdText, nullptr, nullptr};
  constexpr static ProcCommand kParent[] = {ProcCmdHalt(), ProcCmdEnd()};
  Proc* parent = ProcSpawn(kParent, 3);
  Proc* browser = StartHelpItemBrowserScrolled(&items[0], parent, 1, 0);
  EXPECT_EQ(parent->holdCount, 1);
  Frame();
  EXPECT_EQ(LastHelpItemShown(), &items[0]);
  EXPECT_EQ(FindHelpBox()->startX, 28) << "the scroll offsets move every anchor";
  Frame(kKeyDown | kKeyRight);  // down is tried before right: right alone moves
  Frame();
  EXPECT_EQ(LastHelpItemShown(), &items[1]);
  sounds.Take();
  Frame(kKeyDown);
  Frame();
  EXPECT_EQ(LastHelpItemShown(), &items[2]);
  EXPECT_EQ(sounds.Take(), (std::vector<int>{103}));
  EXPECT_EQ(GetPointingHandX(), 128);
  Frame(kKeyB);
  Frame();
  EXPECT_FALSE(ProcIsLive(browser));
  EXPECT_EQ(parent->holdCount, 0);
  Open();
  EXPECT_EQ(FindHelpBox(), nullptr) << "the box closed with the browser";
}

TEST_F(HelpBoxTest, AModalBoxWaitsForAKeyAndHoldsTheHintIcon) {
  constexpr static ProcCommand kParent[] = {ProcCmdHalt(), ProcCmdEnd()};
  Proc* parent = ProcSpawn(kParent, 3);
  ShowHelpHintIcon(170, 140, 2, parent);
  Frame();
  EXPECT_EQ(QueuedInLayer(0).size(), 2u);
  ShowModalHelpBox(40, 40, kShortText, parent);
  Frame();
  EXPECT_EQ(sounds.Take(), (std::vector<int>{112}));
  Frame();  // the box opens; from the next frame on the icon is held
  Frame();
  const std::vector<QueuedSprite> shown = QueuedInLayer(0);
  EXPECT_FALSE(shown.empty());
  for (const QueuedSprite& q : shown) EXPECT_NE(q.tileBase, 2 * 4096 + 11) << "the hint icon is held";
  for (int i = 0; i < 10; ++i) Frame(kKeyA);  // the first 8 frames do not look at keys
  Frame();
  for (int i = 0; i < 12; ++i) Frame(kKeyL);
  EXPECT_EQ(sounds.Take(), (std::vector<int>{113}));
  EXPECT_EQ(parent->holdCount, 0);
  EXPECT_EQ(FindHelpBox(), nullptr);
  Frame();
  EXPECT_EQ(QueuedInLayer(0).size(), 2u) << "the hint icon shows again";
  HideHelpHintIcon();
}

TEST_F(HelpBoxTest, GraphicsFollowTheLanguage) {
  SetLanguage(2);
  LoadHelpBoxGfx(ConsoleAddress<void>(0x06014000), 9);
  EXPECT_EQ(*ConsoleAddress(0x06014000 + 0x360 + 0x400 * 4), 0x22);
  SetLanguage(7);  // out of range: read as language 0
  LoadHelpBoxGfx(nullptr, 21);
  EXPECT_EQ(*ConsoleAddress(kHelpVram + 0x360), 0x77);
  DrawHelpBoxFrame(0, 20, 32, 16, 1);
  EXPECT_EQ(QueuedInLayer(0)[0].tileBase, 5 * 4096 + kHelpTile + 64) << "palette 21 is palette 5";
}

TEST_F(HelpBoxTest, AMissingGraphicsEntryLoadsNothingAndGoesOn) {
  SetLanguage(1);
  for (int row = 0; row < 5; ++row) rom.Put32(0x08A90AE4 + 4 * (5 * row + 1), 0);
  rom.Install();
  std::memset(ConsoleAddress(kHelpVram + 0x360), 0x5A, 4);
  LoadHelpBoxGfx(nullptr, -1);
  EXPECT_EQ(*ConsoleAddress(kHelpVram + 0x360), 0x5A) << "nothing was written";
}

TEST_F(HelpBoxTest, InstantTextCentresEachLine) {
  SelectFont(nullptr);
  TextLine first;
  TextLine second;
  InitTextLine(&first, 4);
  InitTextLine(&second, 4);
  HelpTextInstant state = {
      "AB\x01\x04"
      "C\x01"
      "DEF",
      &gDefaultFont,
      {&first, &second}};
  DrawHelpTextInstant(&state);
  EXPECT_EQ(first.cursorX, (32 - 16) / 2 + 16);
  EXPECT_EQ(second.cursorX, (32 - 16) / 2 + 8) << "code 4 is measured but not drawn";
}

}  // namespace

namespace {

// A box asked for, dismissed and asked for again within one frame, from
// every state a box can be in (none, growing, open, closing): while the box
// stands the hint icon is held, and once it has closed (dismissed, or
// removed at once) the icon shows again.
TEST_F(HelpBoxTest, AskedDismissedAndAskedAgainInOneFrameTheHintIconComesBack) {
  constexpr static ProcCommand kParent[] = {ProcCmdHalt(), ProcCmdEnd()};
  struct Case {
    const char* name;
    int openFrames;    // -1: no box before; else frames after a first pop-up
    int shrinkFrames;  // -1: not dismissed before; else frames after the dismissal
    bool at;           // asked through PopUpHelpBoxAt
  };
  const Case cases[] = {
      {"no box", -1, -1, false},
      {"no box, at a place", -1, -1, true},
      {"growing", 2, -1, false},
      {"open", kHelpBoxSteps + 1, -1, false},
      {"just dismissed", kHelpBoxSteps + 1, 0, false},
      {"shrinking", kHelpBoxSteps + 1, 2, false},
      {"growing, at a place", 2, -1, true},
      {"open, at a place", kHelpBoxSteps + 1, -1, true},
      {"shrinking, at a place", kHelpBoxSteps + 1, 2, true},
  };
  for (const Case& c : cases) {
    for (const bool removed : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (removed ? ", removed" : ", dismissed"));
      ProcSystemInit();
      Proc* parent = ProcSpawn(kParent, 3);
      ShowHelpHintIcon(170, 140, 2, parent);
      Frame();
      const auto ask = [&c] {
        if (c.at) {
          PopUpHelpBoxAt(40, 40, kShortText);
        } else {
          PopUpHelpBox(40, 40, kShortText);
        }
      };
      if (c.openFrames >= 0) {
        ask();
        for (int i = 0; i < c.openFrames; ++i) Frame();
        if (c.shrinkFrames >= 0) {
          DismissHelpBox();
          for (int i = 0; i < c.shrinkFrames; ++i) Frame();
        }
      }
      ask();
      DismissHelpBox();
      ask();
      for (int i = 0; i < kHelpBoxSteps + 2; ++i) Frame();
      const auto hintShown = [] {
        for (const QueuedSprite& q : QueuedInLayer(0))
          if (q.tileBase == 2 * 4096 + 11) return true;
        return false;
      };
      ASSERT_NE(FindHelpBox(), nullptr);
      EXPECT_FALSE(hintShown()) << "the hint icon shows beside an open box";
      if (removed) {
        RemoveHelpBox();
      } else {
        DismissHelpBox();
      }
      for (int i = 0; i < 12; ++i) Frame();
      EXPECT_EQ(FindHelpBox(), nullptr);
      Frame();
      EXPECT_TRUE(hintShown()) << "the hint icon stays held";
      HideHelpHintIcon();
    }
  }
}

}  // namespace
