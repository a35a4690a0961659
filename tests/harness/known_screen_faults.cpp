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
    // Found on the main road's intros; not faults. The new game intro
    // fades its pages by writing faded colours itself and, as its layout
    // has it, keeps a page that has faded to black shown through the hold
    // before the next; after its last cross-fade it clears every
    // background colour and shows the last page while the shade and the
    // drop shadow stay shown in the cleared banks. The chapter intro fades
    // its picture, its title card and then the map by stepping the bank
    // fades itself, with no fade process the checker sees. Each layer and
    // bank is one finding however many screens draw it, so an entry covers
    // both intros where their banks meet.
    {"main road", ScreenChecker::kBlack, "BG0 cell (2,9) entry 3081; background palette bank 3 all black",
     "the new game intro's page on its layer while its colours are held black between pages"},
    {"main road", ScreenChecker::kBlack, "BG1 cell (0,0) entry F000; background palette bank 15 all black",
     "the new game intro's shade on the first frame of its fade from black; the chapter intro's picture "
     "at the end of its own fade to black"},
    {"main road", ScreenChecker::kBlack, "BG1 cell (2,9) entry E081; background palette bank 14 all black",
     "the new game intro's drop shadow, still shown after every background colour is cleared before the "
     "last page"},
    {"main road", ScreenChecker::kBlack, "BG3 cell (0,0) entry F000; background palette bank 15 all black",
     "the new game intro's shade, still shown after every background colour is cleared before the last "
     "page"},
    {"main road", ScreenChecker::kBlack, "BG3 cell (0,0) entry 6005; background palette bank 6 all black",
     "the chapter intro's map at the start of its own fade from black"},
    {"main road", ScreenChecker::kBlack, "BG0 cell (4,9) entry 5281; background palette bank 5 all black",
     "the chapter intro's title card at the end of its own fade to black"},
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
