#include "tests/harness/known_screen_faults.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Each row names a fault found but not yet mended, with its reason. Rows
// with no screen match the screen tests, whose findings carry the test's
// name.
constexpr const char* kAffinePrompt =
    "the check's gap: the start prompt that draws bank 8's cycled colour is an affine sprite, which the "
    "picture reader does not read";

const std::vector<KnownScreenFault> kKnownScreenFaults = {
    // The team list's start prompt opens as an affine sprite (group 0, its
    // height scaled in), in the bank its cycle turns, and stays affine; the
    // picture reader leaves affine sprites out, so the prompt's colours are
    // never counted as seen. A gap of the check, not a fault of the screen.
    {"link arena's practice battle", ScreenChecker::kUnseenColours, "sprite palette bank 8;", kAffinePrompt},
    {"link arena's giving up", ScreenChecker::kUnseenColours, "sprite palette bank 8;", kAffinePrompt},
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
    // Glyphs past their lines. Traced: in each of these no glyph passes its
    // line (every draw's cursor plus the glyph's width stays within the
    // line's columns; the words fit the lines the screens size). The check
    // reads them wrongly: a glyph's three-column write takes over the
    // pending writer of a column that another line changed earlier in the
    // same frame, and a double-buffered line is taken to end at a line seen
    // at its second half's column on an earlier screen.
    {"", ScreenChecker::kOutside, "column 121); a glyph drawn at column 127",
     "check reading: the status screen's second page: a glyph in the seven-column line's last column; the "
     "next line's columns changed in the same frame"},
    {"", ScreenChecker::kOutside, "column 165); a glyph drawn at column 167",
     "check reading: the preparations' item commands: the last command's word (23 of its 32 pixels) next to "
     "the header line redrawn in the same frame"},
    {"", ScreenChecker::kOutside, "column 235); a glyph drawn at column 259",
     "check reading: the unit list's 26-column line: its glyphs end within its 208 pixels"},
    {"", ScreenChecker::kOutside, "column 10); a glyph drawn at column 16",
     "check reading: the goal window's eight-column line: its glyphs end within its 64 pixels, next to the "
     "line redrawn in the same frame"},
    {"", ScreenChecker::kOutside,
     "column 0); a glyph drawn at column 5 puts pixels past the line's columns 0..",
     "check reading: the terrain window's double-buffered line (two halves of five columns, 0..9) draws its "
     "second half from column 5, where the file menu's prompt had a line before the font was reset"},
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
