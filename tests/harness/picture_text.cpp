#include "tests/harness/picture_text.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "port/core/data_areas.h"
#include "port/core/frame_driver.h"
#include "port/video/console_frame.h"
#include "port/video/ppu.h"
#include "tests/harness/readable_font.h"

namespace {

constexpr int kPictureCellRows = 16;   // a text line's rows, as two map rows
constexpr int kPictureGlyphTop = 3;    // the glyphs' top row within them
constexpr int kPictureGlyphRows = 9;   // 7 above the base line, 2 for descenders
constexpr int kPictureLetterRows = 7;  // every glyph but '_' has ink here
constexpr int kPictureLinesApart = 8;  // the closest two lines can sit: one map row
constexpr int kPictureWidth = 240;

constexpr uint16_t RowBits(int first, int count) {
  return static_cast<uint16_t>(((1u << count) - 1) << first);
}
constexpr uint16_t kPictureLetterBits = RowBits(kPictureGlyphTop, kPictureLetterRows);

// Ink that sits wholly above or below a line's letter rows belongs to a line
// beside it (one map row off, in another window): within the cell of this
// one it is left out unless it reads whole as glyphs (an underscore).
void DropNeighbourInk(uint16_t* columns, int width) {
  for (int x = 0; x < width;) {
    if (!columns[x]) {
      ++x;
      continue;
    }
    int end = x;
    uint16_t all = 0;
    while (end < width && columns[end]) all |= columns[end++];
    if (!(all & kPictureLetterBits) &&
        ReadInkColumns(columns + x, end - x).text.find('?') != std::string::npos)
      std::fill(columns + x, columns + end, uint16_t{0});
    x = end;
  }
}

struct Candidate {
  int top;
  InkLineReading reading;
};

}  // namespace

std::vector<PictureTextLine> ReadPictureText(const uint32_t* pixels, int width, int height) {
  std::unordered_set<uint32_t> inkColors;
  for (const uint16_t c : ReadableInkColors()) inkColors.insert(BgrToAbgr(c));
  std::vector<uint8_t> ink(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (size_t i = 0; i < ink.size(); ++i) ink[i] = inkColors.count(pixels[i]) ? 1 : 0;
  auto inkAt = [&](int x, int y) {
    return y >= 0 && y < height &&
           ink[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
  };

  // Every cell top that puts a glyph row on the picture, read as a line; the
  // columns roll down a row at a time.
  std::vector<Candidate> candidates;
  std::vector<uint16_t> rolling(static_cast<size_t>(width), 0);
  const int firstTop = 1 - kPictureGlyphTop - kPictureGlyphRows;
  for (int top = firstTop - kPictureCellRows + 1; top < height - kPictureGlyphTop; ++top) {
    bool any = false;
    for (int x = 0; x < width; ++x) {
      uint16_t& column = rolling[static_cast<size_t>(x)];
      column =
          static_cast<uint16_t>(column >> 1 | inkAt(x, top + kPictureCellRows - 1) << (kPictureCellRows - 1));
      any = any || (column & RowBits(kPictureGlyphTop, kPictureGlyphRows));
    }
    if (top < firstTop || !any) continue;
    std::vector<uint16_t> columns = rolling;
    DropNeighbourInk(columns.data(), width);
    InkLineReading reading = ReadInkColumns(columns.data(), width);
    if (reading.explained) candidates.push_back({top, std::move(reading)});
  }

  // The cell tops that explain the most ink win; a top closer than a map row
  // to a better one is the same ink misaligned.
  std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    return a.reading.explained > b.reading.explained;
  });
  std::vector<PictureTextLine> lines;
  for (Candidate& c : candidates) {
    const bool near = std::any_of(lines.begin(), lines.end(), [&c](const PictureTextLine& l) {
      return std::abs(l.y - c.top) < kPictureLinesApart;
    });
    if (!near) lines.push_back({c.top, std::move(c.reading.text)});
  }
  std::sort(lines.begin(), lines.end(),
            [](const PictureTextLine& a, const PictureTextLine& b) { return a.y < b.y; });
  return lines;
}

std::vector<uint32_t> RenderShownPicture() {
  // The handlers run while the lines are drawn may write registers, palette
  // and state of their own (a line table swapped at the last line): all of
  // it goes back as it was, as if the picture had only been looked at.
  static std::vector<uint8_t> saved;  // kept: a watch reads every frame
  const auto areas = MachineStateAreas();
  size_t size = 0;
  for (const MachineArea& area : areas) size += area.size;
  saved.resize(size);
  uint8_t* to = saved.data();
  for (const MachineArea& area : areas) {
    std::memcpy(to, area.begin, area.size);
    to += area.size;
  }
  BindPpuToConsoleMemory();
  const uint32_t* frame = RenderConsoleFrame(kPictureWidth);
  std::vector<uint32_t> pixels(frame, frame + kPictureWidth * kPpuLines);
  const uint8_t* from = saved.data();
  for (const MachineArea& area : areas) {
    std::memcpy(area.begin, from, area.size);
    from += area.size;
  }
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
