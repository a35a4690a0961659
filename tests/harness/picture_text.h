// Reading the test ROMs' readable font from the picture the renderer makes,
// as a person reads the screen: whatever the layers, windows, scrolls,
// blends and sprites do to it. A pixel is ink only when it shows one of the
// font's ink colours, exactly or dimmed to no less than half; so text
// covered, blended with another layer or faded far reads as nothing, and a
// glyph partly covered, cut or overdrawn reads as '?'.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/harness/readable_font.h"

// One line of text read from a picture: `y` is the top of the line's
// 16-pixel cell (the glyphs' top row is 3 below it), so text on map row r of
// an unscrolled background reads at y = 8 r.
struct PictureTextLine {
  int y;
  std::string text;
};

// Reads a picture of 32-bit pixels in the renderer's output format, `width`
// pixels a row and no padding. Lines are given top to bottom; only lines
// where a glyph reads are given; glyphs further apart than a space are
// joined by one space, and by two when a whole column of glyphs apart.
std::vector<PictureTextLine> ReadPictureText(const uint32_t* pixels, int width, int height);
// Whether a pixel of such a picture is ink, as the reading takes it.
bool IsPictureInk(uint32_t pixel);

// The 240 x 160 picture the console memories show now, for tests that run
// frames without presenting them: the renderer bound to the console, with
// its horizontal-blank and line-match handlers and timed DMA run line by
// line as a presented frame runs them. Every console memory and data area
// the handlers may touch is put back afterwards: reading changes nothing.
std::vector<uint32_t> RenderShownPicture();
// The machine's state copied into `saved` (kept between calls by callers
// that look every frame), and put back from it: a look that runs the
// frame's handlers leaves the machine as it found it.
void KeepMachineState(std::vector<uint8_t>* saved);
void PutMachineStateBack(const std::vector<uint8_t>& saved);
// ReadPictureText of RenderShownPicture.
std::vector<PictureTextLine> ReadShownText();
// The words of a line read from a picture, split at its gaps.
std::vector<std::string> SplitReadWords(const std::string& line);

// Follows the text of the picture from poll to poll. A line is reported once
// it reads the same two polls running, so that text being drawn, moved or
// faded in shows once, as it settles.
class PictureTextWatch {
 public:
  // Takes the lines given (by default what the console shows now) as already
  // reported.
  void Start() { Start(ReadShownText()); }
  void Start(const std::vector<PictureTextLine>& now);
  // "y 24: Items" for a line that reads anew, "y 24 cleared" for one that no
  // longer reads.
  std::vector<std::string> Poll() { return Poll(ReadShownText()); }
  std::vector<std::string> Poll(const std::vector<PictureTextLine>& now);

 private:
  SettledTextLines lines_;  // by y
};
