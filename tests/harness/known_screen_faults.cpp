#include "tests/harness/known_screen_faults.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Each row names a fault found but not yet mended, with its reason. Rows
// with no screen match the screen tests, whose findings carry the test's
// name.
// The file menu's drawing process turns colour 1 of the slot panels' bank
// every frame: 10 + 2 x the menu's slot (10 for slot 0, 12 for slot 1, as
// New leaves it).
constexpr const char* kFileMenuHighlightCycle =
    "kept as written: the file menu's drawing turns colour 1 of sprite bank 10 + 2 x the chosen slot (the "
    "slot panel's highlight) on every frame it draws, and draws the slot panels only while the slot view "
    "is slid in; the main and extras lists keep the slot view out, so nothing there draws the bank. The "
    "support viewer's and bonus items' walks find it in the extras list before their screens open (the "
    "extra's own screen ends the drawing)";

const std::vector<KnownScreenFault> kKnownScreenFaults = {
    // Fades cut short.
    {"", ScreenChecker::kFadeCut, "a bank fade of speed 64 ended after 1 frame",
     "kept as written: the preparations' variant of the chapter status closes with a bank fade to black "
     "started under the screen (not as a blocking child, unlike the map menu's variant), yields once and "
     "ends, which ends the fade with it; the preparations then rebuild their menu and fade it in. No menu "
     "entry starts this variant; the screen tests open it directly"},
    // Colours no one sees.
    {"", ScreenChecker::kUnseenColours, "background palette bank 0; colour 14 cycles",
     "kept as written: only colour 14 moves, the text colour cycle that the unit list, the sound room, pick "
     "units, the status records, the stores, the items screens and the map's windows start for their whole "
     "run; it turns the ink of text "
     "colour 4 while no text of that colour is shown. The cycle is left running by the screens' own rule: "
     "a second start ends itself while one runs, and nothing ends it while its screen shows"},
    {"", ScreenChecker::kUnseenColours, "sprite palette bank 1; colour 1 cycles",
     "kept as written: the save-file drawing turns colour 1 of sprite bank 1, the chosen main-list row's "
     "frame, every frame, also in the slot view, where the main list has slid off the screen, and in the "
     "save-slot picker, which never shows it; a run that begins there sees the cycle with nothing to draw "
     "it"},
    {"", ScreenChecker::kUnseenColours, "sprite palette bank 10; colour 1 cycles", kFileMenuHighlightCycle},
    {"", ScreenChecker::kUnseenColours, "sprite palette bank 12; colour 1 cycles", kFileMenuHighlightCycle},
    {"", ScreenChecker::kUnseenColours, "sprite palette bank 11; colour 3 cycles",
     "kept as written: the battle scene's HP-bar colour change turns the banks of both bars, the left "
     "bar's (sprite bank 11) and the right bar's, for as long as it runs; the promotion's scene hides the "
     "gauge's left panel, so nothing draws bank 11 (colour 3 is the one that moves)"},
    {"", ScreenChecker::kUnseenColours, "sprite palette bank 2; colours 1-3, 9-15 cycle",
     "kept as written: the level-up box after the promotion loads its arrows' two banks (sprite banks 1 and "
     "2) and turns colours 9-15 of both every fourth frame until the arrows stop; the box starts every "
     "mark in the first bank, the second being for marks whose sprite lists add a bank, and no mark of "
     "the promotion's rising statistics draws it"},
    {"main road", ScreenChecker::kUnseenColours, "sprite palette bank 4; colour 14 cycles",
     "kept as written: the world map's cursor turns colour 14 of sprite bank 4 every fourth frame from its "
     "start, shown or hidden; the new game's pass over the world map is a story scene, which keeps the "
     "cursor hidden"},
    // Two in one place, found by the overlap check on its first runs and
    // not traced or mended yet: each row names the sprite (by its place and
    // first tile) or the cells it means.
    {"", ScreenChecker::kOverlap, "at (0,31) tile 240",
     "not mended: the preparations' panel decoration sprite stands at (0,31) (32 pixels wide) and the "
     "chosen unit's name is written at (8,36), inside its box; the sprite's place is fixed, the name's "
     "place is the screen's own choice"},
    {"", ScreenChecker::kOverlap, "at (168,133) tile 2C0",
     "not mended: the gold indicator sprite (32 x 16 at (168,133)) covers the last digit of the party's "
     "gold, drawn right-aligned to x 199; the sprite's place is fixed, the number's is the screen's"},
    {"", ScreenChecker::kOverlap, "at (104,73) tile 04B",
     "not traced: the store's sprite of tile 0x4B over "
     "a number after an item is taken"},
    {"", ScreenChecker::kOverlap, "at (215,17) tile 2C4",
     "not traced: the status pages' sprites at y 17 "
     "over the number at (216,24)-(231,31)"},
    {"", ScreenChecker::kOverlap, "at (222,17) tile 2D4", "not traced: as the row above"},
    {"", ScreenChecker::kOverlap, "at (228,17) tile 2C6", "not traced: as the row above"},
    {"", ScreenChecker::kOverlap, "tile 198 (its tiles by",
     "not traced: the status screen's sprite at (0,44) (and the chapter status's at (56,44)) of tile 0x198 "
     "over their texts and numbers"},
    {"", ScreenChecker::kOverlap, "at (120,108) tile 3D0",
     "not traced: the status screen's sprite at (120,108) over the number at x 146"},
    {"", ScreenChecker::kOverlap, "tile 018 (its tiles by",
     "not traced: the file menu's moving sprite of tile 0x18 (its cursor, most likely) over the list's "
     "texts"},
    {"", ScreenChecker::kOverlap, "tile 0C0 (its tiles by",
     "not traced: the file menu's Erase prompt's "
     "sprites at y 128 over its texts"},
    {"", ScreenChecker::kOverlap, "tile 0C4 (its tiles by", "not traced: as the row above"},
    {"", ScreenChecker::kOverlap, "tile 0C8 (its tiles by", "not traced: as the row above"},
    {"", ScreenChecker::kOverlap, "at (205,25) tile 002",
     "not traced: the support viewer's map sprite at (205,25) over a number at x 208"},
    {"", ScreenChecker::kOverlap, "(its tiles by text line (font 06014000",
     "not traced: the sound room's random play draws its sprite texts (a line of the sprite font at "
     "0x06014000) over the numbers on background 2"},
    {"", ScreenChecker::kOverlap, "tile 204 (its tiles by", "not traced: as the row above"},
    {"", ScreenChecker::kOverlap, "tile 200 (its tiles by", "not traced: as the row above"},
    {"", ScreenChecker::kOverlap, "tile 208 (its tiles by", "not traced: as the row above"},
    {"", ScreenChecker::kOverlap, "tile 210 (its tiles by", "not traced: as the row above"},
    {"", ScreenChecker::kOverlap, "at (133,132) tile 085",
     "not traced: the sound room's sheet sprite at (133,132) over a number on background 2"},
    {"link arena", ScreenChecker::kOverlap, "(font 06001800 column",
     "not traced: the arena's team list, name entry, practice set-up, rankings and battle result put "
     "sprites over their text lines (the arena's font at 0x06001800)"},
    {"notice box", ScreenChecker::kOverlap, "(font 06001800 column", "not traced: as the link arena's row"},
    {"link arena's practice battle", ScreenChecker::kOverlap, "(font 06001800 column",
     "not traced: as the link arena's row"},
    {"link arena's giving up", ScreenChecker::kOverlap, "(font 06001800 column",
     "not traced: as the link arena's row"},
    {"link arena", ScreenChecker::kOverlap, "at (19,134) tile 180",
     "not traced: the linked battle's sprite text at (19,134) over a number"},
    {"", ScreenChecker::kOverlap, "at (195,147) tile 00B",
     "not traced: the convoy's sprite at (195,147) over the count at the bottom"},
};

}  // namespace

const std::vector<SharedTiles> kAllowedScreenOverlaps = {
    // The small portrait is loaded at sprite tile 640 and R's help box puts
    // its graphics at the same place; the screen loads the portrait again
    // when the help box closes.
    {"chapter status", 0x06015000, 0x06015500,
     "the unit panel's small portrait and the help box's graphics both lie at sprite tile 640"},
};

const KnownScreenFault* KnownScreenFaultOf(const ScreenChecker::Finding& finding, const std::string& line,
                                           bool anyScreen) {
  for (const KnownScreenFault& known : kKnownScreenFaults) {
    if ((anyScreen || !*known.screen || finding.screen == known.screen) && finding.kind == known.kind &&
        line.find(known.mentions) != std::string::npos)
      return &known;
  }
  return nullptr;
}

std::string ExpectOnlyKnownScreenFaults(const ScreenChecker& checker, bool anyScreen) {
  std::string report;
  const std::string lines = checker.Report();
  size_t at = 0;
  for (const ScreenChecker::Finding& finding : checker.Findings()) {
    const size_t end = lines.find('\n', at);
    const std::string line = lines.substr(at, end - at);
    at = end + 1;
    const KnownScreenFault* known = KnownScreenFaultOf(finding, line, anyScreen);
    report += "  " + line + (known ? std::string("\n    known: ") + known->fault : "") + "\n";
    EXPECT_NE(known, nullptr) << line;
  }
  return report;
}
