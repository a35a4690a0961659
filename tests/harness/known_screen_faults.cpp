#include "tests/harness/known_screen_faults.h"

namespace {

const KnownScreenFault kKnownScreenFaults[] = {
    {"items", ScreenChecker::kOverwritten, "LoadPrepFrameSprites at prep_windows.cpp:32, now face",
     "the partner's face is loaded over the frame sprites: the command box is drawn from portrait pixels"},
    {"trade", ScreenChecker::kBlack, "sprite palette bank 14 all black",
     "the trade never loads the help box's colours after its caller's fade"},
    {"item use", ScreenChecker::kOverwritten, "showed gauge",
     "each prompt's text takes new font columns, which run over the gauge tiles"},
    {"class change", ScreenChecker::kOverwritten, "showed gauge",
     "each prompt's text takes new font columns, which run over the gauge tiles"},
    {"item use", ScreenChecker::kSpace, "font columns",
     "the prompt and the result take new text lines on every prompt and never give them back"},
    {"item use", ScreenChecker::kOverwritten, "LoadPrepFrameSprites at prep_windows.cpp:32, now text line",
     "the help box's third text line lies over the prompt box's frame sprites"},
};

}  // namespace

const KnownScreenFault* KnownScreenFaultOf(const ScreenChecker::Finding& finding, const std::string& line,
                                           bool anyScreen) {
  for (const KnownScreenFault& known : kKnownScreenFaults) {
    if ((anyScreen || !*known.screen || finding.screen == known.screen) && finding.kind == known.kind &&
        line.find(known.mentions) != std::string::npos)
      return &known;
  }
  return nullptr;
}
