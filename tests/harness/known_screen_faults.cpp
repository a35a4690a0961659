#include "tests/harness/known_screen_faults.h"

namespace {

const KnownScreenFault kKnownScreenFaults[] = {
    {"", ScreenChecker::kBlack, "BG1 cell (8,0) entry E008; background palette bank 14 all black",
     "the chapter status draws its backdrop's top rows in bank 14, whose colours are not loaded"},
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
