#include "tests/harness/known_screen_faults.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Each row names a fault found and traced but not yet mended, with its
// reason.
const std::vector<KnownScreenFault> kKnownScreenFaults = {
    // Found by the linked battle's walk (two consoles in one program).
    {"link arena", ScreenChecker::kMapOverwritten, "DrawWarpFrame",
     "the arena battle's set-up and the map's return from a status page draw the map into background 2 as "
     "well as 3 (RenderMapBg2); a warp's column is stamped into that copy and background 2 is blended over "
     "the others at 12 and 12, so the whole map brightens while a unit warps, and the warp's clear leaves "
     "background 2 empty"},
    {"link arena's giving up", ScreenChecker::kOverwritten, "now special glyph",
     "the arena battle's give-up question answered no: its text stays on background 0 while the own phase "
     "starts again, and the score panels' digits are drawn into the font tiles it still shows"},
    // Found by the sell screen's walk (the world map's base menu).
    {"sell screen", ScreenChecker::kBlack, "sprite palette bank 13",
     "the sell screen's first frame after its fade-in shows its sprites (and the last screen's sprite "
     "words) in sprite bank 13 while that bank is still black; the bank is loaded a frame later"},
    // Found once the road's status backdrop has a full-size backdrop's
    // tiles: any screen that shows the unit status's weapon-rank page.
    {"", ScreenChecker::kOverwritten, "now gauge",
     "the unit status's gauges are drawn at 0x0600D000 on, inside the backdrop's tiles (decompressed to "
     "0x0600B000; a full-size backdrop runs past 0x0600D000): turning to the page with the gauges "
     "overwrites backdrop tiles the screen shows"},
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
