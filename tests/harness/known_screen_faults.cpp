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
    // Found on the chapter's map; not mended yet.
    {"chapter map", ScreenChecker::kBlack, "entry E002; background palette bank 14 all black",
     "the chapter status draws its backdrop's top rows in bank 14, whose colours are not loaded"},
    {"", ScreenChecker::kBlack, "BG1 cell (8,0) entry E008; background palette bank 14 all black",
     "the chapter status draws its backdrop's top rows in bank 14, whose colours are not loaded"},
    // Found by the sweep of the extras; not mended yet.
    {"sound room", ScreenChecker::kBlack, "BG1 cell",
     "Select's random play draws cells of the panel's bottom row in banks whose colours are not loaded"},
    {"link arena", ScreenChecker::kBlack, "BG3 cell (0,",
     "the lobby's bottom layer is drawn in banks 14 and 15, whose colours are not loaded"},
    {"link arena", ScreenChecker::kBlack, "tile 2C0; sprite palette bank 5 all black",
     "the team list's title sprite is drawn in bank 5 before its colours are loaded"},
    {"link arena", ScreenChecker::kBlack, "BG2 cell (0,0) entry 12E2; background palette bank 1 all black",
     "the team list's panel layer is drawn in bank 1 before its colours are loaded"},
    {"link arena", ScreenChecker::kBlack, "tile 39C; sprite palette bank 9 all black",
     "a sprite of the team list is drawn in bank 9 before its colours are loaded"},
    {"link arena", ScreenChecker::kBlack, "BG0 cell (8,",
     "the save's choice draws its slot lines in banks 8 and 9, whose colours are not loaded"},
    {"link arena", ScreenChecker::kBlack, "BG1 cell (5,",
     "the save's choice draws its slot panels in banks 5 and 6, whose colours are not loaded"},
    {"link arena", ScreenChecker::kBlack, "tile 290; sprite palette bank 1 all black",
     "back from the practice setup, a lobby sprite shows for a frame in bank 1 before its colours are "
     "loaded"},
    // Not faults: a cell showed one picture, its entry changed (the layer
    // cleared or redrawn), and the same entry came back over another
    // picture loaded meanwhile. The checker keeps a cell's record across an
    // entry change; these go when it forgets it.
    {"", ScreenChecker::kOverwritten, "BG0 cell (4,2) entry 0080; 1 tile(s) 06001000..06001000 showed ",
     "the practice's battle menu's text and later the map's numbers at the same cell, its entry cleared "
     "between"},
    {"", ScreenChecker::kOverwritten,
     "BG0 cell (16,9) entry 5150; 6 tile(s) 06002A00..06002AA0 showed text line (font 06001800 column 72), "
     "now decompress from SetUpScorePanels",
     "a window's text and later the score panels at the same cell, its entry cleared between"},
    {"", ScreenChecker::kOverwritten,
     "BG2 cell (21,4) entry 00A2; 1 tile(s) 06001440..06001440 showed text line (font 06001000 column 15), "
     "now text line (font 06001000 column 14)",
     "the party item list's line drawn again after its slide, its entry cleared between"},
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
