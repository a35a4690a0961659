// The screen explorer's proof cases: a small screen drawn straight into the
// console's memories, done right and with one fault built in. Each check
// fires on the screen built to break it and stays quiet on the same screen
// done right, while a colour cycle and a blinking hand run on both.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/proc.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "rules/mapview/map_sprites.h"
#include "rules/unit_table.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/screen_explorer.h"

namespace {

// The faults the small screen can be built with.
enum SmallScreenFault : unsigned {
  kDoneRight = 0,
  kBoxLeftBehind = 1,    // B closes R's box but leaves a cell of it
  kStaleTens = 2,        // the value's tens digit is drawn only when there is one
  kMarkerLeft = 4,       // the cursor's marker is drawn at the new row, the old one kept
  kBlackBox = 8,         // the box is drawn in a bank with no colours
  kSpriteRelinked = 16,  // not a fault: each R links a unit to the next map sprite slot
  // No fault: a bar on the top row only, drawn in a sprite bank whose
  // colour cycles on every row (a highlight the heading row does not show).
  kTopRowBar = 32,
  // No fault: R's box shows a note of sprites whose letters are written
  // into their tiles one every second frame, for longer than a rest, as a
  // help text types itself; its sixth to eighth letters are spaces.
  kTypedNote = 64,
  // No fault: R's box is a process of its own that R opens and R closes
  // again, as a help box is.
  kToggledHelp = 128,
  // No fault: the value is kept in a global record, outside the screen's
  // process, as a screen may keep its cursor.
  kGlobalValue = 256,
  // No fault: R opens a modal box, a child process that holds the screen
  // until R or B closes it, over a note of its own that goes on closing
  // for a while after the box is gone, as a help box slides shut.
  kModalBox = 512,
  // No fault: R opens a modal box; A on it closes it and opens a panel in
  // its place, another modal box; B on the panel closes it and opens the
  // first box again, as a help box gives way to a detail and comes back.
  kSwappedBox = 1024,
  kPanelLeftBehind = 2048,  // B closes the panel but leaves a cell of it
  // No fault: R opens and closes a help box, a process of its own that
  // stands by the cursor's row and glides along when Up or Down move the
  // cursor; it keeps where it glided from.
  kPlacedHelp = 4096,
  kHelpLagsOnDown = 8192,  // a move down leaves the box by the row it left
};
constexpr int kSmallNoteClosingFrames = 30;
uint8_t gSmallGlobalValue = 0;
constexpr int kSmallNoteLetters = 24;
constexpr int kSmallNoteFramesPerLetter = 2;
bool SmallNoteSpace(int letter) { return letter >= 5 && letter <= 7; }

// The screen's state lives in a process's user area, as a screen's does.
struct SmallScreen {
  uint8_t cursor;  // 0..3, Up and Down
  uint8_t value;   // 0..15, Left and Right
  uint8_t box;     // R opens, B closes
  uint16_t held;   // keys held last frame
  uint8_t frames;  // the blink and the cycle
  uint8_t typed;   // frames the note has been typing
};

const ProcCommand kSmallScreenScript[] = {ProcCmdName("small screen"), ProcCmdHalt(), ProcCmdEnd()};
const ProcCommand kSmallHelpScript[] = {ProcCmdName("small help"), ProcCmdHalt(), ProcCmdEnd()};
const ProcCommand kSmallModalScript[] = {ProcCmdName("small modal"), ProcCmdHalt(), ProcCmdEnd()};
const ProcCommand kSmallPanelScript[] = {ProcCmdName("small panel"), ProcCmdHalt(), ProcCmdEnd()};
// The help box that stands by the cursor's row: where it is drawn and
// where it glided from.
struct SmallPlacedHelp {
  int16_t y;
  int16_t fromY;
};
const ProcCommand kSmallPlacedHelpScript[] = {ProcCmdName("small placed help"), ProcCmdHalt(), ProcCmdEnd()};
int SmallRowY(int cursor) { return 8 * (2 + 2 * cursor); }
// Shown at its first halt, closing at its second.
const ProcCommand kSmallNoteScript[] = {ProcCmdName("small note"), ProcCmdHalt(), ProcCmdHalt(),
                                        ProcCmdEnd()};

constexpr uint32_t kSmallMapBase = 0xF800;  // screen block 31
unsigned gSmallFault = kDoneRight;

uint16_t& SmallMapEntry(int x, int y) {
  return ConsoleAddress<uint16_t>(kVramBase + kSmallMapBase)[y * 32 + x];
}

void PutSmallTiles() {
  // Tiles 1-13: a solid colour each (1-13) from bank 0 or the bank asked.
  for (int tile = 1; tile < 14; ++tile) std::memset(ConsoleAddress(kVramBase + 32u * tile), tile * 0x11, 32);
  // Sprite tile 0: a hand in colour 1.
  std::memset(ConsoleAddress(kObjVramBase), 0x11, 32);
  uint16_t* palette = ConsoleAddress<uint16_t>(kPaletteBase);
  for (int c = 1; c < 16; ++c) {
    palette[c] = static_cast<uint16_t>(c * 0x421);         // bank 0: greys
    palette[16 + c] = static_cast<uint16_t>(0x1F);         // bank 1: cycled
    palette[256 + 32 + c] = static_cast<uint16_t>(0x3E0);  // sprite bank 2: the hand
  }
}

SmallScreen* SmallState() {
  Proc* proc = ProcFindByScript(kSmallScreenScript);
  return ProcUserArea<SmallScreen>(proc);
}

void DrawSmallScreen(const SmallScreen& screen) {
  SmallScreen s = screen;
  if (gSmallFault & kGlobalValue) s.value = gSmallGlobalValue;
  // The marker: tile 2 at the cursor's row.
  if (!(gSmallFault & kMarkerLeft))
    for (int row = 0; row < 4; ++row) SmallMapEntry(1, 2 + 2 * row) = 0;
  SmallMapEntry(1, 2 + 2 * s.cursor) = 2;
  // The value: two digits, tiles 4 + digit... drawn as tile 3 + digit % 10.
  if (s.value >= 10)
    SmallMapEntry(10, 2) = 4;
  else if (!(gSmallFault & kStaleTens))
    SmallMapEntry(10, 2) = 0;
  SmallMapEntry(11, 2) = static_cast<uint16_t>(4 + s.value % 10);
  // R's box.
  const uint16_t boxEntry = gSmallFault & kBlackBox ? static_cast<uint16_t>(3 | 5 << 12) : 3;
  for (int y = 8; y < 11; ++y)
    for (int x = 5; x < 10; ++x) {
      const bool leftBehind = (gSmallFault & kBoxLeftBehind) && x == 9 && y == 10;
      if (s.box || ((gSmallFault & kToggledHelp) && ProcFindByScript(kSmallHelpScript)) ||
          ((gSmallFault & (kModalBox | kSwappedBox)) && ProcFindByScript(kSmallModalScript)))
        SmallMapEntry(x, y) = boxEntry;
      else if (!leftBehind)
        SmallMapEntry(x, y) = 0;
    }
  // The panel that takes the box's place.
  for (int x = 12; x < 16; ++x) {
    if (ProcFindByScript(kSmallPanelScript))
      SmallMapEntry(x, 12) = 5;
    else if (!((gSmallFault & kPanelLeftBehind) && x == 15))
      SmallMapEntry(x, 12) = 0;
  }
  // The help box by the cursor's row.
  if (gSmallFault & kPlacedHelp) {
    Proc* help = ProcFindByScript(kSmallPlacedHelpScript);
    for (int y = 0; y < 20; ++y)
      for (int x = 14; x < 18; ++x)
        SmallMapEntry(x, y) =
            help && y == ProcUserArea<SmallPlacedHelp>(help)->y / 8 ? static_cast<uint16_t>(6) : 0;
  }
  // What the screen animates: a colour cycle in bank 1 (a cell at the
  // bottom) and a hand that blinks every eight frames.
  SmallMapEntry(20, 15) = static_cast<uint16_t>(1 | 1 << 12);
  uint16_t* palette = ConsoleAddress<uint16_t>(kPaletteBase);
  palette[17] = static_cast<uint16_t>(s.frames * 0x21 & 0x7FFF);
  uint16_t* oam = ConsoleAddress<uint16_t>(kOamBase);
  oam[0] = static_cast<uint16_t>((20 + 16 * s.cursor) | (s.frames & 8 ? 0x200 : 0));
  oam[1] = 2;
  oam[2] = static_cast<uint16_t>(2 << 12);
  if (gSmallFault & kTypedNote) {
    // Sprites 2.. over tiles 1..: a letter is a tile filled in colour 1.
    for (int letter = 0; letter < kSmallNoteLetters; ++letter) {
      const bool typed =
          s.box && !SmallNoteSpace(letter) && s.typed >= kSmallNoteFramesPerLetter * (letter + 1);
      std::memset(ConsoleAddress(kObjVramBase + 32u * (letter + 1)), typed ? 0x11 : 0, 32);
      uint16_t* sprite = oam + 4 * (2 + letter);
      sprite[0] = static_cast<uint16_t>(s.box ? 120 : 0x200);
      sprite[1] = static_cast<uint16_t>(24 + 8 * letter);
      sprite[2] = static_cast<uint16_t>(2 << 12 | (letter + 1));
    }
  }
  if (gSmallFault & kTopRowBar) {
    static const uint16_t kRamp[] = {0x1F, 0x3F, 0x5F, 0x7F, 0x9F, 0xBF, 0xDF, 0xFF};
    palette[256 + 48 + 1] = kRamp[s.frames / 2 % std::size(kRamp)];
    oam[4] = static_cast<uint16_t>(20 | (s.cursor == 0 ? 0 : 0x200));
    oam[5] = 60;
    oam[6] = static_cast<uint16_t>(3 << 12);
  }
}

bool SmallScreenFrame(uint16_t keys) {
  SmallScreen& s = *SmallState();
  uint16_t pressed = static_cast<uint16_t>(keys & ~s.held);
  s.held = keys;
  if (gSmallFault & kModalBox) {
    if (Proc* note = ProcFindByScript(kSmallNoteScript)) {
      uint8_t& closing = *ProcUserArea<uint8_t>(note);
      if (closing && --closing == 0) EndProcsOfScript(kSmallNoteScript);
    }
    if (ProcFindByScript(kSmallModalScript)) {
      // The screen is held: only the box takes keys.
      if (pressed & (kKeyR | kKeyB)) {
        EndProcsOfScript(kSmallModalScript);
        Proc* note = ProcFindByScript(kSmallNoteScript);
        note->currentCommand = kSmallNoteScript + 2;
        *ProcUserArea<uint8_t>(note) = kSmallNoteClosingFrames;
      }
      ++s.frames;
      DrawSmallScreen(s);
      return true;
    }
    if ((pressed & kKeyR) && !ProcFindByScript(kSmallNoteScript)) {
      Proc* screen = ProcFindByScript(kSmallScreenScript);
      ProcSpawn(kSmallNoteScript, screen);
      ProcSpawnBlocking(kSmallModalScript, screen);
      pressed = static_cast<uint16_t>(pressed & ~kKeyR);
    }
  }
  if (gSmallFault & kSwappedBox) {
    Proc* screen = ProcFindByScript(kSmallScreenScript);
    const bool held = ProcFindByScript(kSmallModalScript) || ProcFindByScript(kSmallPanelScript);
    if (ProcFindByScript(kSmallModalScript)) {
      if (pressed & (kKeyR | kKeyB)) EndProcsOfScript(kSmallModalScript);
      if (pressed & kKeyA) {
        EndProcsOfScript(kSmallModalScript);
        ProcSpawnBlocking(kSmallPanelScript, screen);
      }
    } else if (ProcFindByScript(kSmallPanelScript)) {
      if (pressed & kKeyB) {
        EndProcsOfScript(kSmallPanelScript);
        ProcSpawnBlocking(kSmallModalScript, screen);
      }
    } else if (pressed & kKeyR) {
      ProcSpawnBlocking(kSmallModalScript, screen);
    }
    if (held || (pressed & kKeyR)) {
      ++s.frames;
      DrawSmallScreen(s);
      return true;
    }
  }
  const int cursorBefore = s.cursor;
  if ((pressed & kKeyUp) && s.cursor > 0) --s.cursor;
  if ((pressed & kKeyDown) && s.cursor < 3) ++s.cursor;
  if (gSmallFault & kPlacedHelp) {
    Proc* help = ProcFindByScript(kSmallPlacedHelpScript);
    if (pressed & kKeyR) {
      if (help) {
        EndProcsOfScript(kSmallPlacedHelpScript);
      } else {
        SmallPlacedHelp* box = ProcUserArea<SmallPlacedHelp>(ProcSpawn(kSmallPlacedHelpScript, 0));
        box->y = box->fromY = static_cast<int16_t>(SmallRowY(s.cursor));
      }
      pressed = static_cast<uint16_t>(pressed & ~kKeyR);
    } else if (help && s.cursor != cursorBefore) {
      SmallPlacedHelp* box = ProcUserArea<SmallPlacedHelp>(help);
      const bool lags = (gSmallFault & kHelpLagsOnDown) && s.cursor > cursorBefore;
      box->fromY = box->y;
      box->y = static_cast<int16_t>(SmallRowY(lags ? cursorBefore : s.cursor));
    }
  }
  uint8_t& value = gSmallFault & kGlobalValue ? gSmallGlobalValue : s.value;
  if ((pressed & kKeyLeft) && value > 0) --value;
  if ((pressed & kKeyRight) && value < 15) ++value;
  if ((pressed & kKeyR) && (gSmallFault & kToggledHelp)) {
    if (ProcFindByScript(kSmallHelpScript))
      EndProcsOfScript(kSmallHelpScript);
    else
      ProcSpawn(kSmallHelpScript, 0);
  } else if (pressed & kKeyR) {
    s.box = 1;
    // As a screen that hides a unit and shows it again takes the sprite
    // list's next free slot.
    if (gSmallFault & kSpriteRelinked) {
      static MapSprite slots[2];
      MapUnit& unit = gUnitRecords[1];
      unit.mapSprite = unit.mapSprite == slots ? slots + 1 : slots;
    }
  }
  if (pressed & kKeyB) {
    s.box = 0;
    EndProcsOfScript(kSmallHelpScript);
  }
  s.typed = s.box ? static_cast<uint8_t>(std::min(s.typed + 1, 255)) : 0;
  ++s.frames;
  DrawSmallScreen(s);
  return true;
}

class ScreenExplorerProofTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    ProcSystemInit();
    // A proc's user area starts at zero.
    ProcSpawn(kSmallScreenScript, 0);
    PutSmallTiles();
    Reg16(kRegDisplayControl) = 0x1100 | 0x40;  // mode 0, BG0 and sprites, sprite tiles in one line
    Reg16(kRegBgControl) = static_cast<uint16_t>(31 << 8);
    Reg16(kRegBlendControl) = 0;
    for (int sprite = 1; sprite < 128; ++sprite) ConsoleAddress<uint16_t>(kOamBase)[4 * sprite] = 0x200;
  }

  std::unique_ptr<ScreenExplorer> Explorer(unsigned fault, uint8_t value = 8,
                                           std::vector<ExploreScreen::Held> held = {},
                                           std::vector<ExploreScreen::Placed> placed = {},
                                           std::vector<std::string> keys = {"R", "B", "Up", "Down", "Left",
                                                                            "Right"}) {
    gSmallFault = fault;
    SmallState()->value = value;
    gSmallGlobalValue = value;
    DrawSmallScreen(*SmallState());
    auto explorer = std::make_unique<ScreenExplorer>(
        ExploreRig{SmallScreenFrame, false},
        ExploreScreen{"small screen", {}, nullptr, 20, std::move(keys), std::move(held), std::move(placed)});
    explorer->TakeStart();
    return explorer;
  }
};

struct ExplorerProofCase {
  const char* name;
  unsigned fault;
  const char* check;  // the check that must fire
  const char* keys;   // the shortest keys it names
};

// Each fault found by the check built for it, in the shortest keys; the
// screen done right gives nothing.
const ExplorerProofCase kExplorerProofCases[] = {
    {"a box left behind", kBoxLeftBehind, "coming back", "R, B"},
    {"a stale digit", kStaleTens, "fresh against walked", "Right, Right, Left"},
    {"a marker left at the row before", kMarkerLeft, "coming back", "Down, Up"},
    {"a box drawn in black", kBlackBox, "checker", "R"},
    {"a box left behind by a pair that links a unit's sprite anew", kBoxLeftBehind | kSpriteRelinked,
     "coming back", "R, B"},
};

TEST_F(ScreenExplorerProofTest, EachCheckFiresOnTheScreenBuiltToBreakIt) {
  for (const ExplorerProofCase& proof : kExplorerProofCases) {
    SCOPED_TRACE(proof.name);
    const auto explorer = Explorer(proof.fault);
    explorer->Breadth(3, 1);
    explorer->ReduceAll();
    bool found = false;
    for (const ScreenExplorer::Finding& finding : explorer->Findings()) {
      if (finding.check == proof.check && ScreenExplorer::KeysText(finding.keys) == proof.keys) found = true;
    }
    EXPECT_TRUE(found) << explorer->Report();
  }
}

TEST_F(ScreenExplorerProofTest, TheScreenDoneRightGivesNothingWhileItsCycleAndHandMove) {
  const auto explorer = Explorer(kDoneRight);
  explorer->Breadth(3, 2);
  explorer->Walk(7, 60, 2);
  EXPECT_EQ(explorer->Report(), "");
  EXPECT_GT(explorer->States(), 20);
}

// A note still typing when a rest's first frames are over is not at rest,
// nor while a space or two are typed: the picture taken then would differ
// from the same state's picture later.
TEST_F(ScreenExplorerProofTest, ANoteThatTypesItselfIsAwaitedNotReported) {
  const auto explorer = Explorer(kTypedNote);
  explorer->Breadth(2, 2);
  EXPECT_EQ(explorer->Report(), "");
}

// A key of a pair that only closes what is open (R closing the help it
// opened) opens nothing for the pair's second key to undo: the box gone
// is no picture that failed to come back.
// So does a key that closes a modal box while what the box leaves goes on
// closing: the box's process gone and nothing new running is a closing.
TEST_F(ScreenExplorerProofTest, APairWhoseFirstKeyOnlyClosesIsNotReported) {
  for (const unsigned fault : {kToggledHelp, kModalBox}) {
    SCOPED_TRACE(fault == kModalBox ? "a modal box" : "a help box");
    const auto explorer = Explorer(fault);
    explorer->Breadth(2, 2);
    EXPECT_EQ(explorer->Report(), "");
  }
}

// A key that closes a box and opens another in its place has opened
// something, though a modal box ended: the pair goes on to its second key,
// and a panel that leaves a cell behind when it gives the first box back is
// found; done right, nothing is.
TEST_F(ScreenExplorerProofTest, AKeyThatClosesABoxAndOpensAnotherStillOpensForThePair) {
  for (const bool leftBehind : {false, true}) {
    SCOPED_TRACE(leftBehind ? "the panel leaves a cell behind" : "done right");
    const auto explorer =
        Explorer(kSwappedBox | (leftBehind ? kPanelLeftBehind : 0u), 8, {}, {}, {"R", "A", "B", "Down"});
    explorer->Breadth(1, 2);
    bool cameBack = true;
    for (const ScreenExplorer::Finding& finding : explorer->Findings())
      if (finding.check == "coming back" && ScreenExplorer::KeysText(finding.keys) == "R, A, B")
        cameBack = false;
    EXPECT_EQ(cameBack, !leftBehind) << explorer->Report();
    if (!leftBehind) {
      EXPECT_EQ(explorer->Report(), "");
    }
  }
}

// A help box that a move leaves off its item stands elsewhere than one
// opened afresh on the same row. Where a box stands and where it glided
// from are its screen's doing, not its state: the walked state and the
// fresh one are one state, and their pictures differ.
TEST_F(ScreenExplorerProofTest, AHelpBoxAMoveLeavesOffItsItemDiffersFromOneOpenedThere) {
  const std::vector<ExploreScreen::Placed> placed = {
      {kSmallPlacedHelpScript, offsetof(SmallPlacedHelp, y), sizeof(SmallPlacedHelp)}};
  for (const bool lags : {false, true}) {
    SCOPED_TRACE(lags ? "a move down leaves the box by the row it left" : "done right");
    const auto explorer =
        Explorer(kPlacedHelp | (lags ? kHelpLagsOnDown : 0u), 8, {}, placed, {"R", "Up", "Down"});
    explorer->Breadth(2, 0);
    bool differs = false;
    for (const ScreenExplorer::Finding& finding : explorer->Findings())
      differs = differs || (finding.check == "fresh against walked" &&
                            ScreenExplorer::KeysText(finding.keys) == "Down, R" &&
                            ScreenExplorer::KeysText(finding.freshKeys) == "R, Down");
    EXPECT_EQ(differs, lags) << explorer->Report();
    if (!lags) {
      EXPECT_EQ(explorer->Report(), "");
    }
  }
}

// A value the screen keeps outside its process is part of the state once
// declared: two values are two states, not one state shown two ways.
// Two sprites over two things are two faults, one kept per run each and
// each walk cut down to its own; the same sprite over the same kind of
// thing elsewhere is one.
TEST_F(ScreenExplorerProofTest, TwoInOnePlaceFindingsAreOneFaultBySpriteAndWhatItCovers) {
  const ScreenChecker checker;
  const auto overlap = [](const char* element, const char* text) {
    ScreenChecker::Finding f{};
    f.kind = ScreenChecker::kOverlap;
    f.element = element;
    f.text = text;
    return f;
  };
  const ScreenChecker::Finding tabOverList =
      overlap("sprite 4 at (148,24) tile 280 (its tiles by earlier contents)",
              "its box over text line (font 06001000 column 67) on BG2 in (148,24)-(163,39)");
  const struct {
    const char* name;
    ScreenChecker::Finding other;
    bool same;
  } cases[] = {
      {"the same sprite a tab further, over another line in the same font",
       overlap("sprite 5 at (136,24) tile 280 (its tiles by earlier contents)",
               "its box over text line (font 06001000 column 70) on BG2 in (136,24)-(151,39)"),
       true},
      {"another sprite's tile",
       overlap("sprite 4 at (148,24) tile 00B (its tiles by earlier contents)",
               "its box over text line (font 06001000 column 67) on BG2 in (148,24)-(163,39)"),
       false},
      {"over a number",
       overlap("sprite 4 at (148,24) tile 280 (its tiles by earlier contents)",
               "its box over a number's glyphs on BG2 in (148,24)-(163,39)"),
       false},
      {"over another layer",
       overlap("sprite 4 at (148,24) tile 280 (its tiles by earlier contents)",
               "its box over text line (font 06001000 column 67) on BG0 in (148,24)-(163,39)"),
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExplorerFindingSignature(checker, tabOverList) == ExplorerFindingSignature(checker, c.other),
              c.same);
  }
}

TEST_F(ScreenExplorerProofTest, StateKeptOutsideTheProcessesCountsOnceDeclared) {
  for (const bool declared : {false, true}) {
    SCOPED_TRACE(declared ? "declared" : "not declared");
    std::vector<ExploreScreen::Held> held;
    if (declared) held.push_back({&gSmallGlobalValue, sizeof gSmallGlobalValue});
    const auto explorer = Explorer(kGlobalValue, 8, held);
    explorer->Breadth(2, 0);
    bool fresh = false;
    for (const ScreenExplorer::Finding& finding : explorer->Findings())
      fresh = fresh || finding.check == "fresh against walked";
    EXPECT_EQ(fresh, !declared) << explorer->Report();
  }
}

// A random walk that comes on the fault far into its keys names the
// shortest keys that show it, and the same seed finds the same.
TEST_F(ScreenExplorerProofTest, AWalksFindingIsCutDownAndFoundAgainWithItsSeed) {
  std::string reports[2];
  for (std::string& report : reports) {
    const auto explorer = Explorer(kBoxLeftBehind);
    explorer->Walk(11, 80, 3);
    ASSERT_FALSE(explorer->Findings().empty());
    explorer->ReduceAll();
    for (const ScreenExplorer::Finding& finding : explorer->Findings()) {
      if (finding.check == "coming back") {
        EXPECT_EQ(ScreenExplorer::KeysText(finding.keys), "R, B");
      }
    }
    report = explorer->Report();
  }
  EXPECT_EQ(reports[0], reports[1]);
}

// The keys a walk reports for the checker's findings, played as a path
// from the start, show them again: after a pair is tried, the walk's
// checker goes on with what it had followed, not afresh. A checker begun
// afresh away from the top row would find the bar's cycling colour used by
// nothing, which the keys played from the start never show.
TEST_F(ScreenExplorerProofTest, AWalksCheckerFindingsAreFoundAgainByTheirKeys) {
  std::vector<ScreenExplorer::Finding> walked;
  {
    const auto explorer = Explorer(kTopRowBar | kBlackBox);
    explorer->Walk(5, 60, 2);
    walked = explorer->Findings();
  }
  bool checked = false;
  for (const ScreenExplorer::Finding& finding : walked) {
    if (finding.check != "checker") continue;
    SCOPED_TRACE(finding.what + "; keys " + ScreenExplorer::KeysText(finding.keys));
    EXPECT_EQ(finding.what.find("colours no one sees"), std::string::npos);
    std::vector<std::string> names;
    for (int key : finding.keys) names.push_back(ExploreKeys()[static_cast<size_t>(key)].name);
    const auto replay = Explorer(kTopRowBar | kBlackBox);
    replay->Path(names);
    bool again = false;
    for (const ScreenExplorer::Finding& found : replay->Findings())
      again = again || (found.check == finding.check && found.signature == finding.signature);
    EXPECT_TRUE(again) << replay->Report();
    checked = true;
  }
  EXPECT_TRUE(checked) << "the walk found no fault of the checker's";
}

// A walk's difference from the first picture of a state comes back when the
// first picture's keys are played before the walk's: the replay a report
// prints for it.
TEST_F(ScreenExplorerProofTest, AWalksFreshFindingIsFoundAgainAfterItsFirstPicturesKeys) {
  // The first seeds whose walk finds one.
  std::vector<ScreenExplorer::Finding> walked;
  for (uint32_t seed = 1; seed <= 8 && walked.empty(); ++seed) {
    const auto explorer = Explorer(kStaleTens);
    explorer->Walk(seed, 40, 0);
    walked = explorer->Findings();
  }
  const auto names = [](const std::vector<int>& keys) {
    std::vector<std::string> out;
    for (int key : keys) out.push_back(ExploreKeys()[static_cast<size_t>(key)].name);
    return out;
  };
  bool checked = false;
  for (const ScreenExplorer::Finding& finding : walked) {
    if (finding.check != "fresh against walked") continue;
    SCOPED_TRACE(finding.what + "; keys " + ScreenExplorer::KeysText(finding.keys));
    ASSERT_FALSE(finding.freshKeys.empty());
    const auto replay = Explorer(kStaleTens);
    replay->Path(names(finding.freshKeys));
    replay->Path(names(finding.keys));
    bool again = false;
    for (const ScreenExplorer::Finding& found : replay->Findings())
      again = again || (found.check == finding.check && found.signature == finding.signature);
    EXPECT_TRUE(again) << replay->Report();
    checked = true;
  }
  EXPECT_TRUE(checked) << "the walk found no difference from a first picture";
}

// Given a time already past, the search, the walks and the cutting down
// play no step: a timed exploration ends when its time is up.
TEST_F(ScreenExplorerProofTest, NothingIsPlayedOnceTheTimeIsUp) {
  const auto explorer = Explorer(kBoxLeftBehind);
  explorer->StopBy(std::chrono::steady_clock::now());
  explorer->Breadth(3, 1);
  explorer->Walk(11, 80, 3);
  explorer->ReduceAll();
  EXPECT_EQ(explorer->Steps(), 0);
  EXPECT_TRUE(explorer->Findings().empty());
}

}  // namespace
