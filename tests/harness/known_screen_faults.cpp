#include "tests/harness/known_screen_faults.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Each row names a fault found but not yet mended, with its reason. Rows
// with no screen match the screen tests, whose findings carry the test's
// name.
const std::vector<KnownScreenFault> kKnownScreenFaults = {
    // Found by the linked battle's walk (two consoles in one program).
    {"link arena's giving up", ScreenChecker::kOverwritten, "now special glyph",
     "the arena battle's give-up question answered no: its text stays on background 0 while the own phase "
     "starts again, and the score panels' digits are drawn into the font tiles it still shows"},
    // Found by the sell screen's walk (the world map's base menu).
    {"sell screen", ScreenChecker::kBlack, "sprite palette bank 13",
     "the sell screen's first frame after its fade-in shows its sprites (and the last screen's sprite "
     "words) in sprite bank 13 while that bank is still black; the bank is loaded a frame later"},
    // Not seen.
    {"main road", ScreenChecker::kUnseen, "from LoadNewGameIntro",
     "kept as written, the check's cover rule: in the introduction's second part the shade on background 3 "
     "lies in front (priority 0) as the alpha blend's first target over the pages on backgrounds 0 and 1, "
     "its weight 0 while a page holds and rising or falling in the cross-fades; the page shows through the "
     "blend, which the check's opaque-layer rule does not look at"},
    // Fades cut short.
    {"", ScreenChecker::kFadeCut, "a bank fade of speed 64 ended after 1 frame",
     "kept as written: the preparations' variant of the chapter status closes with a bank fade to black "
     "started under the screen (not as a blocking child, unlike the map menu's variant), yields once and "
     "ends, which ends the fade with it; the preparations then rebuild their menu and fade it in. No menu "
     "entry starts this variant; the screen tests open it directly"},
    // Glyphs past their lines.
    {"", ScreenChecker::kOutside, "column 121); a glyph drawn at column 127",
     "the status screen's second page draws a text wider than its seven-column line"},
    {"", ScreenChecker::kOutside, "column 165); a glyph drawn at column 167",
     "the preparations' item commands draw a text wider than its line"},
    {"", ScreenChecker::kOutside, "column 235); a glyph drawn at column 259",
     "the unit list draws a text past the font's last column handed out"},
    {"", ScreenChecker::kOutside, "column 10); a glyph drawn at column 16",
     "a map window on the chapter's map draws a text wider than its line"},
    {"", ScreenChecker::kOutside,
     "column 0); a glyph drawn at column 5 puts pixels past the line's columns 0..5",
     "a map window on the road draws a text wider than its six-column line"},
    {"", ScreenChecker::kOutside,
     "column 0); a glyph drawn at column 10 puts pixels past the line's columns 0..11",
     "the chapter status's goal line: a goal text wider than its twelve-column line"},
    // Colours no one sees.
    // The brightness fades scale the palette buffer bank by bank. Where a
    // fixture's palettes hold fewer than eight banks that are not black, a
    // fade moves fewer banks than the check's rule for a fade, and a screen
    // that fades out and in again around a sub-screen reads as a bank whose
    // colours keep coming back: the rows marked "brightness fade" are that.
    {"", ScreenChecker::kUnseenColours, "background palette bank 0;",
     "brightness fade: all colours of bank 0 but the backdrop move only while the file menu, the extras and "
     "the preparations' menu fade out and in. Where only colour 14 moves (the unit list, the sound room, "
     "pick units, the status records): the text colour cycle these screens start for their whole run, "
     "which turns the ink of text colour 4 while no text of that colour is shown"},
    {"", ScreenChecker::kUnseenColours, "background palette bank 1;",
     "brightness fade: on the support viewer's pair view background bank 1 moves only while the viewer "
     "fades out and in around a replay"},
    {"", ScreenChecker::kUnseenColours, "sprite palette bank 5;",
     "brightness fade: sprite bank 5 moves only while the extras and the preparations' menu fade out and "
     "in"},
    {"", ScreenChecker::kUnseenColours, "sprite palette bank 14;",
     "brightness fade: sprite bank 14 moves only while the preparations' menu fades out and in around the "
     "screens it starts"},
    {"", ScreenChecker::kUnseenColours, "sprite palette bank 1;",
     "the support viewer: brightness fade (colours 1-4 move only while it fades out and in); the "
     "preparations' map: colour 14, the menu pointer's bar colour, turned while the road gives no pointer "
     "graphics, so no bar pixel draws it (road data)"},
    {"", ScreenChecker::kUnseenColours, "sprite palette bank 10;",
     "brightness fade on the support viewer's pair view (bank 10 moves only while it fades out and in); the "
     "bonus items' and the viewer list's runs not checked one by one"},
    {"", ScreenChecker::kUnseenColours, "sprite palette bank 11;",
     "brightness fade on the support viewer's pair view and the preparations' menu (bank 11 moves only while "
     "they fade out and in); the promotion: not traced (only colour 3 of the bank turns)"},
    {"", ScreenChecker::kUnseenColours, "sprite palette bank 2;",
     "not traced: after the promotion the item-use screen's sprite bank 2 (colours 1-3 and 9-15) turns "
     "while no shown pixel draws it"},
    {"", ScreenChecker::kUnseenColours, "sprite palette bank 3;",
     "the link arena's lobby and battle turn colours of sprite bank 3 that none of their shown sprites draws "
     "(the arena's cycles and its widgets' banks disagree)"},
    {"", ScreenChecker::kUnseenColours, "background palette bank 6;",
     "road data: the chapter map's palette animation turns colours of background bank 6 that the road's "
     "plain "
     "and forest tiles do not draw"},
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
