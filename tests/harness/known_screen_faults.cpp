#include "tests/harness/known_screen_faults.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Each row names a fault found but not yet mended, with its reason. Rows
// with no screen match the screen tests, whose findings carry the test's
// name.
constexpr const char* kAffinePrompt =
    "the check's gap: the start prompt that draws bank 8's cycled colour is an affine sprite, which the "
    "picture "
    "reader does not read";

const std::vector<KnownScreenFault> kKnownScreenFaults = {
    // The team list's start prompt opens as an affine sprite (group 0, its
    // height scaled in), in the bank its cycle turns, and stays affine; the
    // picture reader leaves affine sprites out, so the prompt's colours are
    // never counted as seen. A gap of the check, not a fault of the screen.
    {"link arena's practice battle", ScreenChecker::kUnseenColours, "sprite palette bank 8;", kAffinePrompt},
    {"link arena's giving up", ScreenChecker::kUnseenColours, "sprite palette bank 8;", kAffinePrompt},
    // Found by the sell screen's walk (the world map's base menu).
    {"sell screen", ScreenChecker::kBlack, "sprite palette bank 13",
     "the sell screen's first frame after its fade-in shows its sprites (and the last screen's sprite "
     "words) in sprite bank 13 while that bank is still black; the bank is loaded a frame later"},
    // Not seen.
    {"main road", ScreenChecker::kUnseen, "from LoadNewGameIntro",
     "not traced: the new game's introduction pages put their pictures on backgrounds 0 and 1 behind the "
     "opaque background 3"},
    // Fades cut short.
    {"", ScreenChecker::kFadeCut, "a bank fade of speed 64 ended after 1 frame",
     "the chapter status's close starts its bank fade to black as its own child and ends the next frame, "
     "which ends the fade with it"},
    {"", ScreenChecker::kFadeCut, "a blend fade of speed 16 ended after 1 frame",
     "not traced: a blend fade started from the preparations' menu and the team list's view of a team ends "
     "the frame after it begins"},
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
    {"", ScreenChecker::kUnseenColours, "background palette bank 0;",
     "not traced: background bank 0's colours cycle on the file menu, the extras, the preparations' menu and "
     "the chapter map while no shown pixel draws a colour that moves"},
    {"", ScreenChecker::kUnseenColours, "sprite palette bank 5;",
     "not traced: sprite bank 5's colours cycle under the file menu's and preparations' screen tests while "
     "no "
     "shown pixel draws them"},
    {"", ScreenChecker::kUnseenColours, "sprite palette bank 1;",
     "not traced: sprite bank 1's colours cycle on the support viewer and the preparations' map while no "
     "shown "
     "pixel draws them"},
    {"", ScreenChecker::kUnseenColours, "sprite palette bank 10;",
     "not traced: the file menu's slot panel colours keep turning under the extras' screens, which show no "
     "slot panel"},
    {"", ScreenChecker::kUnseenColours, "sprite palette bank 11;",
     "not traced: sprite bank 11's colours cycle on the support viewer's pair view and the promotion while "
     "no "
     "shown pixel draws them"},
    {"", ScreenChecker::kUnseenColours, "sprite palette bank 2;",
     "not traced: after the promotion the item-use screen's sprite bank 2 cycles while no shown pixel draws "
     "it"},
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
