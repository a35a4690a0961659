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
    // Two in one place that the screens' own layout puts there.
    {"", ScreenChecker::kOverlap, "(its tiles by tile rows from InitForecastWindow",
     "kept as written: the battle forecast's x2 and x4 marks are 16 x 16 sprites that bob round (72, 40) "
     "and (24, 40) of the window, and the acting unit's and the target's damage on row 5 end in columns 8 "
     "and 2 (x 64-71 and 16-23): both places are the window's own, so a mark's box reaches over the units "
     "digit of the damage beside it"},
    // Two in one place, found by the overlap check on its first runs and
    // not traced or mended yet: each row names the sprite (by its place and
    // first tile) or the cells it means.
    // A run that begins with the box already open (the store's start state,
    // in the Take view) finds its tiles loaded before the checker began, so
    // the rows below match whoever loaded them.
    {"", ScreenChecker::kOverlap, ",73) tile 04B (its tiles by ",
     "kept as written: the convoy's Give/Take box is a sprite box given 6 by 5 tiles at (64,33) (6 by 3 at "
     "(64,49) for Take alone), and the box routine draws one tile more each way, so its bottom edge lies "
     "on y 73-80; the unit's first item row stands at y 72, where the hand points at slot 0, so the edge "
     "crosses that row's name and uses"},
    {"", ScreenChecker::kOverlap, ",73) tile 04A (its tiles by ",
     "kept as written: the convoy's Give/Take box's bottom left corner, as the row above"},
    {"", ScreenChecker::kOverlap, "at (215,17) tile 2C4",
     "kept as written: the status screen shows the page number, a separator and the page count as 8 x 16 "
     "sprites at y 17 (x 215, 222 and 228), and the page area's first row stands at y 24 of the screen; "
     "its figures at the right end of that row (the movement's bonus on the statistics page) lie under "
     "the sprites' lower half. Both places are the screen's fixed layout"},
    {"", ScreenChecker::kOverlap, "at (222,17) tile 2D4", "kept as written: as the row above"},
    {"", ScreenChecker::kOverlap, "at (228,17) tile 2C6", "kept as written: as the row above"},
    {"", ScreenChecker::kOverlap, "tile 198 (its tiles by",
     "kept as written: the chapter status's selection marker (64 x 32 at (0,44) for the leader, (56,44) "
     "for the boss) frames the half of the top panel the shown unit belongs to; the marker's two places "
     "and the help places of that panel's entries at (20,43), (76,43) and (36,68) put the turn, the gold "
     "and the goal's lines inside its frame"},
    {"", ScreenChecker::kOverlap, "tile 018 (its tiles by",
     "kept as written: tile 0x18 is the file menu's sparks, up to twenty small sprites that rise from the "
     "bottom edge and fly across the whole picture on paths drawn from random numbers, over every list, "
     "panel and prompt; no place of a text is clear of them"},
    {"", ScreenChecker::kOverlap, "tile 0C0 (its tiles by",
     "kept as written: the file menu's prompt window, 96 x 24 from (44,128) in three pieces (tiles 0xC0, "
     "0xC4 and 0xC8), is the frame around the prompt's two words: they stand inside it on background 0's "
     "row 16, where the pointing hand at (52,136) or (96,136) points at them"},
    {"", ScreenChecker::kOverlap, "tile 0C4 (its tiles by", "kept as written: as the row above"},
    {"", ScreenChecker::kOverlap, "tile 0C8 (its tiles by", "kept as written: as the row above"},
    {"", ScreenChecker::kOverlap, "(its tiles by text line (font 06014000",
     "kept as written: in random play the sound room puts the song's name line as five 32-pixel sprites "
     "at x 36 + 32 i, y 110 (8 x the panel's row + 14), and the elapsed time at (48,132), over the song "
     "grid on background 2, which stays shown, shifted right, while the player bar is out; both places "
     "are the room's own"},
    {"", ScreenChecker::kOverlap, "tile 204 (its tiles by", "kept as written: as the row above"},
    {"", ScreenChecker::kOverlap, "tile 200 (its tiles by", "kept as written: as the row above"},
    {"", ScreenChecker::kOverlap, "tile 208 (its tiles by", "kept as written: as the row above"},
    {"", ScreenChecker::kOverlap, "tile 210 (its tiles by", "kept as written: as the row above"},
    {"", ScreenChecker::kOverlap, "at (133,132) tile 085",
     "kept as written: the sound room's random play moves the song's position marker (sheet tile 0x85) "
     "along the player bar at y 132, x 124 + the elapsed share of 66; the song grid on background 2 "
     "shows under the bar's row"},
    {"", ScreenChecker::kOverlap, "at (19,134) tile 180",
     "kept as written: a team's gained points fly as a sprite from the unit towards its score panel's "
     "figures, the target 8 pixels into the panel (16,136 for the own team's panel at column 1, row 16), in "
     "33 of the flight's 48 steps, so that they stop just short of it over the panel's total, drawn "
     "right-aligned at the panel's column + 4, row + 1; the count then shows in the same cells"},
    {"", ScreenChecker::kOverlap, "at (20,132) tile 180", "kept as written: as the row at (19,134)"},
    {"", ScreenChecker::kOverlap, "at (195,147) tile 00B",
     "kept as written: the convoy's R-help hint icon stands at (195,147), inside the list's window (x "
     "128-223, "
     "y 40-151), whose seventh row (y 136-151) ends with the item's uses right-aligned at the window's right "
     "edge; the icon's lower half lies over that row's tens digit (x 208-215)"},
    {"", ScreenChecker::kOverlap, "at (188,45) tile 262",
     "kept as written: the gold window's label is six 16 x 8 sprites drawn every frame at (172,45), a box "
     "over x 172-219, y 45-60, and the gold amount is printed right-aligned in the two tile rows of six "
     "tiles that end at background 0's tile (27,6), x 176-223, y 48-63; the shops and the arena place "
     "both, so the label's box lies over the amount's digits"},
    {"", ScreenChecker::kOverlap, "at (204,45) tile 264", "kept as written: as the row above"},
    {"", ScreenChecker::kOverlap, "at (172,45) tile 260", "kept as written: as the row above"},
    {"", ScreenChecker::kOverlap, "at (188,53) tile 268", "kept as written: as the row above"},
    {"", ScreenChecker::kOverlap, "at (204,53) tile 26A", "kept as written: as the row above"},
    {"", ScreenChecker::kOverlap, "at (172,53) tile 266", "kept as written: as the row above"},
    {"", ScreenChecker::kOverlap, "at (162,44) tile 380",
     "kept as written: a stat-gain marker draws its flash 18 pixels left of and 4 above its arrow, which "
     "stands at a place the item-use screen is given (x 176 for the left column's stats, 232 for the "
     "right's), so the flash lies on the stat's value, as the level-up box's flash lies on the value it "
     "raises"},
    {"", ScreenChecker::kOverlap, "at (162,52) tile 381", "kept as written: as the row above"},
    {"", ScreenChecker::kOverlap, "at (151,49) tile 384", "kept as written: as the row above"},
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
