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

constexpr const char* kFileMenuHighlightCycle =
    "kept as written: the file menu's drawing process cycles colour 1 of sprite bank 10 + 2 x the menu's "
    "slot on every frame it is shown, the slot panels' highlight, also on the main and extras lists, where "
    "no slot panel shows";

const std::vector<KnownScreenFault> kKnownScreenFaults = {
    // The team list's start prompt opens as an affine sprite (group 0, its
    // height scaled in), in the bank its cycle turns, and stays affine; the
    // picture reader leaves affine sprites out, so the prompt's colours are
    // never counted as seen. A gap of the check, not a fault of the screen.
    {"link arena's practice battle", ScreenChecker::kUnseenColours, "sprite palette bank 8;", kAffinePrompt},
    {"link arena's giving up", ScreenChecker::kUnseenColours, "sprite palette bank 8;", kAffinePrompt},
    // Fades cut short.
    {"", ScreenChecker::kFadeCut, "a bank fade of speed 64 ended after 1 frame",
     "kept as written: the preparations' variant of the chapter status closes with a bank fade to black "
     "started under the screen (not as a blocking child, unlike the map menu's variant), yields once and "
     "ends, which ends the fade with it; the preparations then rebuild their menu and fade it in. No menu "
     "entry starts this variant; the screen tests open it directly"},
    // Colours no one sees.
    {"", ScreenChecker::kUnseenColours, "background palette bank 0;",
     "kept as written: only colour 14 moves, the text colour cycle that the unit list, the sound room, pick "
     "units, the status records, the stores, the items screens and the map's windows start for their whole "
     "run; it turns the ink of text "
     "colour 4 while no text of that colour is shown. The cycle is left running by the screens' own rule: "
     "a second start ends itself while one runs, and nothing ends it while its screen shows"},
    {"", ScreenChecker::kUnseenColours, "sprite palette bank 1;",
     "the preparations' map and pick units: colour 14, the menu pointer's bar colour, turned while the road "
     "gives no pointer graphics, so no bar pixel draws it (road data)"},
    // The file menu's drawing process turns colour 1 of the slot panels'
    // bank every frame (10 + 2 x the menu's slot: 10 for slot 0, 12 for
    // slot 1, as New leaves it), also while the main or extras list shows
    // and no panel does.
    {"", ScreenChecker::kUnseenColours, "sprite palette bank 10;", kFileMenuHighlightCycle},
    {"", ScreenChecker::kUnseenColours, "sprite palette bank 12;", kFileMenuHighlightCycle},
    {"", ScreenChecker::kUnseenColours, "sprite palette bank 9;",
     "kept as written: the unit list steps its highlight colour (colour 14 of sprite bank 9) while its rows "
     "are still, also while the hand is in the heading row and the row cursor bar, the one sprite in that "
     "colour, is not drawn; seen when the checker begins with the hand already there"},
    {"", ScreenChecker::kUnseenColours, "sprite palette bank 11;",
     "not traced: after the promotion only colour 3 of sprite bank 11 turns, which no shown pixel draws"},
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
