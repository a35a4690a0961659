// The screen explorer's proof cases: a small screen drawn straight into the
// console's memories, done right and with one fault built in. Each check
// fires on the screen built to break it and stays quiet on the same screen
// done right, while a colour cycle and a blinking hand run on both.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/proc.h"
#include "link/link_arena_state.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "rules/mapview/map_screen_state.h"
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
  // No fault: the value lives outside the screen's process, in the map's
  // cursor column as on the chapter's map, or in the link arena's rules
  // byte as on its rules screen.
  kValueInTheMapCursor = 64,
  kValueInTheArenaRules = 128,
};

// The screen's state lives in a process's user area, as a screen's does.
struct SmallScreen {
  uint8_t cursor;  // 0..3, Up and Down
  uint8_t value;   // 0..15, Left and Right
  uint8_t box;     // R opens, B closes
  uint8_t held;    // keys held last frame
  uint8_t frames;  // the blink and the cycle
};

const ProcCommand kSmallScreenScript[] = {ProcCmdName("small screen"), ProcCmdHalt(), ProcCmdEnd()};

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

int SmallValue(const SmallScreen& s) {
  if (gSmallFault & kValueInTheMapCursor) return gMapScreenState.cursorX;
  if (gSmallFault & kValueInTheArenaRules) return gLinkArena.rulesByte;
  return s.value;
}

void SetSmallValue(SmallScreen& s, int value) {
  if (gSmallFault & kValueInTheMapCursor) gMapScreenState.cursorX = static_cast<int16_t>(value);
  if (gSmallFault & kValueInTheArenaRules) gLinkArena.rulesByte = static_cast<uint8_t>(value);
  s.value = static_cast<uint8_t>(value);
}

void DrawSmallScreen(const SmallScreen& s) {
  // The marker: tile 2 at the cursor's row.
  if (!(gSmallFault & kMarkerLeft))
    for (int row = 0; row < 4; ++row) SmallMapEntry(1, 2 + 2 * row) = 0;
  SmallMapEntry(1, 2 + 2 * s.cursor) = 2;
  // The value: two digits, tiles 4 + digit... drawn as tile 3 + digit % 10.
  const int value = SmallValue(s);
  if (value >= 10)
    SmallMapEntry(10, 2) = 4;
  else if (!(gSmallFault & kStaleTens))
    SmallMapEntry(10, 2) = 0;
  SmallMapEntry(11, 2) = static_cast<uint16_t>(4 + value % 10);
  // R's box.
  const uint16_t boxEntry = gSmallFault & kBlackBox ? static_cast<uint16_t>(3 | 5 << 12) : 3;
  for (int y = 8; y < 11; ++y)
    for (int x = 5; x < 10; ++x) {
      const bool leftBehind = (gSmallFault & kBoxLeftBehind) && x == 9 && y == 10;
      if (s.box)
        SmallMapEntry(x, y) = boxEntry;
      else if (!leftBehind)
        SmallMapEntry(x, y) = 0;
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
  const uint16_t pressed = static_cast<uint16_t>(keys & ~s.held);
  s.held = static_cast<uint8_t>(keys);  // the keys below all fit a byte
  if ((pressed & kKeyUp) && s.cursor > 0) --s.cursor;
  if ((pressed & kKeyDown) && s.cursor < 3) ++s.cursor;
  const int value = SmallValue(s);
  if ((pressed & kKeyLeft) && value > 0) SetSmallValue(s, value - 1);
  if ((pressed & kKeyRight) && value < 15) SetSmallValue(s, value + 1);
  // Kept outside, the value leaves the process's area as it began.
  if (gSmallFault & (kValueInTheMapCursor | kValueInTheArenaRules)) s.value = 0;
  if (pressed & kKeyR) {
    s.box = 1;
    // As a screen that hides a unit and shows it again takes the sprite
    // list's next free slot.
    if (gSmallFault & kSpriteRelinked) {
      static MapSprite slots[2];
      MapUnit& unit = gUnitRecords[1];
      unit.mapSprite = unit.mapSprite == slots ? slots + 1 : slots;
    }
  }
  if (pressed & kKeyB) s.box = 0;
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

  std::unique_ptr<ScreenExplorer> Explorer(unsigned fault, uint8_t value = 8) {
    gSmallFault = fault;
    SetSmallValue(*SmallState(), value);
    if (fault & (kValueInTheMapCursor | kValueInTheArenaRules)) SmallState()->value = 0;
    DrawSmallScreen(*SmallState());
    auto explorer = std::make_unique<ScreenExplorer>(
        ExploreRig{SmallScreenFrame, false},
        ExploreScreen{"small screen", {}, nullptr, 20, {"R", "B", "Up", "Down", "Left", "Right"}});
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

// A value kept outside the screen's process, as the map's cursor and the
// arena's rules are, tells its states apart: the same state reached by a
// longer path shows the same picture, and nothing is found.
TEST_F(ScreenExplorerProofTest, AValueKeptOutsideTheProcessTellsStatesApart) {
  for (const unsigned place : {kValueInTheMapCursor, kValueInTheArenaRules}) {
    SCOPED_TRACE(place == kValueInTheMapCursor ? "the map's cursor" : "the arena's rules");
    const auto explorer = Explorer(place);
    explorer->Breadth(3, 2);
    EXPECT_EQ(explorer->Report(), "");
    EXPECT_GT(explorer->States(), 20);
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

}  // namespace
