#include "tests/harness/picture_text.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "port/core/data_areas.h"
#include "port/core/frame_driver.h"
#include "port/video/console_frame.h"
#include "port/video/ppu.h"
#include "tests/harness/readable_font.h"

namespace {

constexpr int kPictureCellRows = 16;   // a text line's rows, as two map rows
constexpr int kPictureGlyphRows = 9;   // 7 above the base line, 2 for descenders
constexpr int kPictureLetterRows = 7;  // every glyph but '_' has ink here
constexpr int kPictureLinesApart = 8;  // the closest two lines can sit: one map row
// Ink that no glyph explains reads as text when at least this many letter
// rows hold some, and the ink above and below the glyphs is at most this
// part of the letter rows' ink.
constexpr int kPictureGarbledRows = 5;
constexpr int kPictureGarbledOutside = 4;
constexpr int kPictureWidth = 240;
constexpr int kPictureColourStep = 8;  // one step of a 5-bit channel on screen

constexpr uint16_t PictureRowBits(int first, int count) {
  return static_cast<uint16_t>(((1u << count) - 1) << first);
}
constexpr uint16_t kPictureLetterBits = PictureRowBits(kReadableGlyphTop, kPictureLetterRows);
constexpr uint16_t kPictureGlyphBits = PictureRowBits(kReadableGlyphTop, kPictureGlyphRows);
// The letter rows below the top one: a line one map row above reaches the
// top letter row with its descenders, never these.
constexpr uint16_t kPictureLowerLetterBits = PictureRowBits(kReadableGlyphTop + 1, kPictureLetterRows - 1);

// Ink that sits wholly above or below a line's letter rows, or above them
// and on their top row only (the descenders of a line one map row up),
// belongs to a line beside it (one map row off, in another window): within
// the cell of this one it is left out unless it reads whole as glyphs (an
// underscore).
void DropNeighbourInk(uint16_t* columns, int width) {
  for (int x = 0; x < width;) {
    if (!columns[x]) {
      ++x;
      continue;
    }
    int end = x;
    uint16_t all = 0;
    while (end < width && columns[end]) all |= columns[end++];
    if (!(all & kPictureLowerLetterBits) &&
        ReadInkColumns(columns + x, end - x).text.find('?') != std::string::npos)
      std::fill(columns + x, columns + end, uint16_t{0});
    x = end;
  }
}

// Whether `pixel` is `ink` dimmed to no less than half.
bool PictureDimmedOf(uint32_t ink, uint32_t pixel) {
  auto channel = [](uint32_t colour, int n) { return static_cast<int>(colour >> (8 * n) & 0xFF); };
  int brightest = 0;
  for (int n = 1; n < 3; ++n) brightest = channel(ink, n) > channel(ink, brightest) ? n : brightest;
  const int full = channel(ink, brightest);
  const int dimmed = channel(pixel, brightest);
  if (full == 0 || dimmed > full || 2 * dimmed < full) return false;
  for (int n = 0; n < 3; ++n) {
    if (std::abs(channel(pixel, n) * full - channel(ink, n) * dimmed) > kPictureColourStep * full)
      return false;
  }
  return true;
}

// A colour of the screen is ink when it is one of the font's ink colours, or
// the brightest of a hue (the greyed text is white dimmed) dimmed by a fade
// to no less than half: dimmed text still reads to a person until it grows
// dark. Blended with anything but black, or dimmed further, it does not.
bool IsInkColor(uint32_t pixel) {
  static const std::vector<uint32_t> inks = [] {
    std::vector<uint32_t> all;
    for (const uint16_t c : ReadableInkColors()) all.push_back(BgrToAbgr(c));
    return all;
  }();
  static const std::vector<uint32_t> hues = [] {
    std::vector<uint32_t> brightest;
    for (const uint32_t ink : inks) {
      const bool dimmer = std::any_of(inks.begin(), inks.end(), [ink](uint32_t other) {
        return other != ink && PictureDimmedOf(other, ink);
      });
      if (!dimmer) brightest.push_back(ink);
    }
    return brightest;
  }();
  return std::find(inks.begin(), inks.end(), pixel) != inks.end() ||
         std::any_of(hues.begin(), hues.end(), [pixel](uint32_t ink) { return PictureDimmedOf(ink, pixel); });
}

struct Candidate {
  int top;
  int letterInk;  // ink pixels in the letter rows
  InkLineReading reading;
};

std::vector<PictureTextLine> ReadPictureTextAnew(const uint32_t* pixels, int width, int height) {
  std::unordered_map<uint32_t, bool> inkColors;
  std::vector<uint8_t> ink(static_cast<size_t>(width) * static_cast<size_t>(height));
  // Runs of one colour are the rule: a pixel like the one before it takes
  // its answer without a look-up.
  for (size_t i = 0; i < ink.size(); ++i) {
    if (i > 0 && pixels[i] == pixels[i - 1]) {
      ink[i] = ink[i - 1];
      continue;
    }
    const auto known = inkColors.find(pixels[i]);
    ink[i] = known != inkColors.end() ? known->second : (inkColors[pixels[i]] = IsInkColor(pixels[i]));
  }
  auto inkAt = [&](int x, int y) {
    return y >= 0 && y < height &&
           ink[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
  };

  // Every cell top that puts a glyph row on the picture, read as a line; the
  // columns roll down a row at a time.
  std::vector<Candidate> candidates;
  std::vector<uint16_t> rolling(static_cast<size_t>(width), 0);
  const int firstTop = 1 - kReadableGlyphTop - kPictureGlyphRows;
  for (int top = firstTop - kPictureCellRows + 1; top < height - kReadableGlyphTop; ++top) {
    bool any = false;
    for (int x = 0; x < width; ++x) {
      uint16_t& column = rolling[static_cast<size_t>(x)];
      column =
          static_cast<uint16_t>(column >> 1 | inkAt(x, top + kPictureCellRows - 1) << (kPictureCellRows - 1));
      any = any || (column & kPictureGlyphBits);
    }
    if (top < firstTop || !any) continue;
    std::vector<uint16_t> columns = rolling;
    DropNeighbourInk(columns.data(), width);
    uint16_t letterRows = 0;
    int letterInk = 0;
    int outside = 0;  // ink above and below the glyphs
    for (const uint16_t column : columns) {
      letterRows |= column & kPictureLetterBits;
      letterInk += std::popcount(static_cast<uint16_t>(column & kPictureLetterBits));
      outside += std::popcount(static_cast<uint16_t>(column & ~kPictureGlyphBits));
    }
    InkLineReading reading = ReadInkColumns(columns.data(), width);
    // Ink that no glyph explains reads as garbled text when it has the shape
    // of a line of text: ink across most letter rows and little above or
    // below them (not a screen flashed white). That is judged only where the
    // whole cell is on the picture: at an edge the rows that would tell are
    // missing.
    const bool wholeCell = top >= 0 && top + kPictureCellRows <= height;
    const bool garbled = wholeCell && std::popcount(letterRows) >= kPictureGarbledRows &&
                         outside * kPictureGarbledOutside <= letterInk;
    if (reading.explained || garbled) candidates.push_back({top, letterInk, std::move(reading)});
  }

  // The cell tops that explain the most ink win; a top closer than a map row
  // to a better one is the same ink misaligned.
  const auto byReading = std::stable_partition(candidates.begin(), candidates.end(),
                                               [](const Candidate& c) { return c.reading.explained > 0; });
  std::stable_sort(candidates.begin(), byReading, [](const Candidate& a, const Candidate& b) {
    return a.reading.explained > b.reading.explained;
  });
  std::vector<PictureTextLine> lines;
  auto take = [&lines](Candidate& c, int apart) {
    const bool near = std::any_of(lines.begin(), lines.end(), [&c, apart](const PictureTextLine& l) {
      return std::abs(l.y - c.top) < apart;
    });
    if (!near) lines.push_back({c.top, std::move(c.reading.text)});
  };
  for (auto c = candidates.begin(); c != byReading; ++c) take(*c, kPictureLinesApart);
  // Then the lines where no glyph reads, well clear of every other line: ink
  // that a person sees as garbled text. The top that holds the most ink in
  // the letter rows wins; among equals, the one on the map-row grid of the
  // line read best (cut glyphs fit several).
  const int grid = lines.empty() ? 0 : (lines.front().y % 8 + 8) % 8;
  std::stable_sort(byReading, candidates.end(), [grid](const Candidate& a, const Candidate& b) {
    if (a.letterInk != b.letterInk) return a.letterInk > b.letterInk;
    return ((a.top % 8 + 8) % 8 == grid) > ((b.top % 8 + 8) % 8 == grid);
  });
  for (auto c = byReading; c != candidates.end(); ++c) take(*c, kPictureCellRows);
  std::sort(lines.begin(), lines.end(),
            [](const PictureTextLine& a, const PictureTextLine& b) { return a.y < b.y; });
  return lines;
}

}  // namespace

bool IsPictureInk(uint32_t pixel) { return IsInkColor(pixel); }

std::vector<PictureTextLine> ReadPictureText(const uint32_t* pixels, int width, int height) {
  // The watches read every frame, and most frames show the picture before
  // them again: the last picture's reading is kept and given back for the
  // same pixels.
  static std::vector<uint32_t> lastPixels;
  static int lastWidth = 0;
  static std::vector<PictureTextLine> lastLines;
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  if (width == lastWidth && count == lastPixels.size() &&
      std::equal(pixels, pixels + count, lastPixels.begin())) {
    return lastLines;
  }
  lastPixels.assign(pixels, pixels + count);
  lastWidth = width;
  lastLines = ReadPictureTextAnew(pixels, width, height);
  return lastLines;
}

void KeepMachineState(std::vector<uint8_t>* saved) {
  const auto areas = MachineStateAreas();
  size_t size = 0;
  for (const MachineArea& area : areas) size += area.size;
  saved->resize(size);
  uint8_t* to = saved->data();
  for (const MachineArea& area : areas) {
    std::memcpy(to, area.begin, area.size);
    to += area.size;
  }
}

void PutMachineStateBack(const std::vector<uint8_t>& saved) {
  const uint8_t* from = saved.data();
  for (const MachineArea& area : MachineStateAreas()) {
    std::memcpy(area.begin, from, area.size);
    from += area.size;
  }
}

std::vector<uint32_t> RenderShownPicture() {
  // The handlers run while the lines are drawn may write registers, palette
  // and state of their own (a line table swapped at the last line): all of
  // it goes back as it was, as if the picture had only been looked at.
  static std::vector<uint8_t> saved;  // kept: a watch reads every frame
  KeepMachineState(&saved);
  BindPpuToConsoleMemory();
  const uint32_t* frame = RenderConsoleFrame(kPictureWidth);
  std::vector<uint32_t> pixels(frame, frame + kPictureWidth * kPpuLines);
  PutMachineStateBack(saved);
  return pixels;
}

std::vector<PictureTextLine> ReadShownText() {
  const std::vector<uint32_t> pixels = RenderShownPicture();
  return ReadPictureText(pixels.data(), kPictureWidth, kPpuLines);
}

namespace {

std::map<int, std::string> LinesByY(const std::vector<PictureTextLine>& lines) {
  std::map<int, std::string> byY;
  for (const PictureTextLine& line : lines) byY[line.y] = line.text;
  return byY;
}

}  // namespace

void PictureTextWatch::Start(const std::vector<PictureTextLine>& now) { lines_.Start(LinesByY(now)); }

std::vector<std::string> PictureTextWatch::Poll(const std::vector<PictureTextLine>& now) {
  return lines_.Poll(LinesByY(now), "y ");
}

std::vector<std::string> SplitReadWords(const std::string& line) {
  std::vector<std::string> words;
  size_t at = 0;
  while ((at = line.find_first_not_of(' ', at)) != std::string::npos) {
    const size_t end = line.find(' ', at);
    words.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
    at = end;
  }
  return words;
}
