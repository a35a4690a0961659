// The screen checker's reading of texts: each text a line is drawn from,
// glyph by glyph, against the letters the line shows (screen_checker_texts.h).
#include <algorithm>
#include <cstring>
#include <functional>

#include "engine/text/font.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "tests/harness/picture_sources.h"
#include "tests/harness/screen_checker.h"
#include "tests/harness/screen_checker_sprites.h"

namespace {

// A cut held this long without a look that finds its line on the screen
// is let go: the line was never shown.
constexpr int kCutFrames = 120;

// The text from `at` to the end of its line of text.
std::string LineOfText(const char* at) {
  std::string text;
  for (; static_cast<uint8_t>(*at) >= 2; ++at) text += *at;
  return text;
}

// The text as a finding quotes it: its bytes, those without a letter as
// codes.
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte >= 0x20 && byte < 0x7F) {
      out += c;
    } else {
      char code[8];
      std::snprintf(code, sizeof code, "\\x%02X", byte);
      out += code;
    }
  }
  return out + "\"";
}

// The pixels from a glyph's left edge to the end of its ink, within its
// advance.
int InkOf(uint8_t code) {
  const FontGlyph* glyph = FontGlyphFor(code);
  if (!glyph) return 0;
  uint32_t any = 0;
  for (const uint32_t row : glyph->rows) any |= row;
  int extent = 0;
  for (; any; any >>= 2) ++extent;
  return std::min(extent, static_cast<int>(glyph->width));
}

int AdvanceOf(uint8_t code) {
  const FontGlyph* glyph = FontGlyphFor(code);
  return glyph ? glyph->width : 0;
}

// The gap a name keeps before what follows it: kNameFigureGap before a
// figure, a space of the font before words, which would read run on with
// it closer; the checker cannot tell which follows, so it takes the wider.
int NameGap() { return std::max(kNameFigureGap, AdvanceOf(' ')); }

std::string LineName(uintptr_t line) {
  char name[64];
  std::snprintf(name, sizeof name, "text line (font %08X column %d)", static_cast<uint32_t>(line >> 16),
                static_cast<int>(line & 0xFFFF));
  return name;
}

// A pixel of a 4-bit tile in video RAM.
bool TilePixel(uint32_t tileAt, int x, int y) {
  const uint8_t byte = *ConsoleAddress<const uint8_t>(tileAt + static_cast<uint32_t>(4 * y + x / 2));
  return (x & 1 ? byte >> 4 : byte & 15) != 0;
}

bool TileHasPixels(uint32_t tileAt) {
  const uint8_t* at = ConsoleAddress<const uint8_t>(tileAt);
  for (int i = 0; i < 32; ++i)
    if (at[i]) return true;
  return false;
}

// Where a layer shows a tile: the map entry's cell, in the layer's cells.
struct LayerCell {
  int layer = -1;
  int mx = 0, my = 0;
};

int LayerCellsWide(const TextLayer& text) { return text.size & 1 ? 64 : 32; }
int LayerCellsHigh(const TextLayer& text) { return text.size & 2 ? 64 : 32; }

uint16_t EntryAt(const TextLayer& text, int mx, int my) {
  const uint32_t offset = TextLayerCell(text, mx, my);
  return offset + 2 <= kBgVramSize ? *ConsoleAddress<const uint16_t>(kVramBase + offset) : 0;
}

// Whether the windows let a layer show over any pixel of the 8 x 16 box
// from (x0, y0) on the picture.
bool LayerShows(const PictureSources& picture, int layer, int x0, int y0) {
  for (int y = std::max(y0, 0); y < std::min(y0 + 16, kScreenHeight); ++y)
    for (int x = std::max(x0, 0); x < std::min(x0 + 8, kScreenWidth); ++x)
      if (picture.allowed[static_cast<size_t>(y * kScreenWidth + x)] >> layer & 1) return true;
  return false;
}

// The cells the picture shows, by layer and tile: where each tile stands
// with the tile after it below (the top tile of a line's column), worked
// out once a look. A line shows where the windows let its layer show over
// any of its pixels: a scrolling list's ring keeps the map of a row gone
// out of its band, pointing at the tiles a new row now draws, where the
// windows hide it; and a line scrolled partly above the picture's top
// shows by its lower rows.
// A map row of a layer as the picture shows it: its top line and the
// horizontal offset it was drawn with.
struct ShownRow {
  int my, y, scrollX;
};

// The layer's rows the picture shows, top to bottom, from the one above its
// first: where the lines showed them, each line drawn with its own offsets.
std::vector<ShownRow> ShownRows(const TextLayer& text) {
  const int high = LayerCellsHigh(text);
  std::vector<ShownRow> rows;
  if (!text.rowsKnown) {
    for (int y0 = -8 - text.scrollY % 8; y0 < kScreenHeight; y0 += 8)
      rows.push_back({((y0 + text.scrollY) / 8 % high + high) % high, y0, text.scrollX});
    return rows;
  }
  for (int my = 0; my < std::min(high, 64); ++my) {
    if (text.rowY[my] != kRowNotShown) {
      rows.push_back({my, text.rowY[my], text.rowScrollX[my]});
    } else {
      // The row above a shown one, where no line shows it.
      const int below = (my + 1) % high;
      if (below < 64 && text.rowY[below] != kRowNotShown && text.rowY[below] - 8 < 0)
        rows.push_back({my, text.rowY[below] - 8, text.rowScrollX[below]});
    }
  }
  std::stable_sort(rows.begin(), rows.end(), [](const ShownRow& a, const ShownRow& b) { return a.y < b.y; });
  return rows;
}

// Where the picture shows the top left of the layer's cell (mx, my): its
// row's place where the lines showed it, or by the layer's offsets; a line
// whose rows cross the layer's bottom edge stands partly above the
// picture's top.
void CellPlace(const TextLayer& text, int mx, int my, int* x, int* y) {
  const int width = 8 * LayerCellsWide(text), high = 8 * LayerCellsHigh(text);
  int scrollX = text.scrollX;
  *y = ((my * 8 - text.scrollY) % high + high) % high;
  if (*y > high - 16) *y -= high;
  if (text.rowsKnown && my < 64) {
    const int below = (my + 1) % (high / 8);
    if (text.rowY[my] != kRowNotShown) {
      *y = text.rowY[my];
      scrollX = text.rowScrollX[my];
    } else if (below < 64 && text.rowY[below] != kRowNotShown) {
      *y = text.rowY[below] - 8;
      scrollX = text.rowScrollX[below];
    }
  }
  *x = ((mx * 8 - scrollX) % width + width) % width;
  if (*x > width - 8) *x -= width;
}

class ShownTiles {
 public:
  explicit ShownTiles(const PictureSources& picture) {
    for (int layer = 0; layer < 4; ++layer) {
      if (!picture.layerDrawn[layer]) continue;
      const TextLayer& text = picture.layers[layer];
      if (text.bpp8) continue;
      charBase_[layer] = text.charBase;
      at_[layer].assign(1024, LayerCell{});
      const int wide = LayerCellsWide(text), high = LayerCellsHigh(text);
      // From the cell row above the picture's first, each cell's top left
      // on the picture, each row where its lines showed it.
      for (const ShownRow& row : ShownRows(text)) {
        const int my = row.my, y0 = row.y;
        for (int x0 = -(row.scrollX % 8); x0 < kScreenWidth; x0 += 8) {
          const int mx = ((x0 + row.scrollX) / 8 % wide + wide) % wide;
          const uint32_t tile = EntryAt(text, mx, my) & 0x3FFu;
          LayerCell& cell = at_[layer][tile];
          if (cell.layer >= 0 || (EntryAt(text, mx, (my + 1) % high) & 0x3FFu) != tile + 1 ||
              !LayerShows(picture, layer, x0, y0))
            continue;
          cell = {layer, mx, my};
        }
      }
    }
  }
  // The cell, if any, that shows the tile at `tileAt`.
  LayerCell Find(uint32_t tileAt) const {
    for (int layer = 0; layer < 4; ++layer) {
      if (at_[layer].empty() || tileAt < kVramBase + charBase_[layer]) continue;
      const uint32_t offset = tileAt - kVramBase - charBase_[layer];
      if (offset % 32 || offset / 32 >= 1024) continue;
      if (at_[layer][offset / 32].layer >= 0) return at_[layer][offset / 32];
    }
    return {};
  }

 private:
  std::vector<LayerCell> at_[4];
  uint32_t charBase_[4] = {};
};

}  // namespace

void ScreenChecker::ObserveText(const TextDrawNote& note) {
  if (ScreenChecker* active = ActiveScreenChecker()) active->NoteText(note);
}

void ScreenChecker::NoteText(const TextDrawNote& note) {
  const GlyphFont* font = CurrentFont();
  const uintptr_t line = static_cast<uintptr_t>(font->vramBase) << 16 | note.line->firstColumn;
  auto at = texts_.runs.find(line);
  switch (note.event) {
    case TextDrawEvent::kBegins: {
      TextRun& run = texts_.runs[line];
      run = TextRun{};
      run.text = LineOfText(note.text);
      run.next = note.text;
      run.start = note.text;
      run.startX = note.x;
      run.whole = true;
      run.open = true;
      run.room = note.room;
      // What the line showed before is drawn over or cleared, unless the
      // new text goes after the place of the letter a cut left out (a
      // row's score or label drawn after its name on the name's line).
      texts_.cuts.erase(
          std::remove_if(texts_.cuts.begin(), texts_.cuts.end(),
                         [&](const TextCut& cut) { return cut.line == line && note.x <= cut.x; }),
          texts_.cuts.end());
      return;
    }
    case TextDrawEvent::kGlyph: {
      if (!note.text) {
        // A number's digit ends a text typed on the line.
        if (at != texts_.runs.end() && !at->second.open) texts_.runs.erase(at);
        return;
      }
      // A run goes on only while its own text is where it was read from: a
      // text expanded later into the same buffer may reach the letter after
      // the run's last one on the same line (a help box's text going on on a
      // line an earlier box's text stopped on).
      if (at == texts_.runs.end() || at->second.next != note.text ||
          LineOfText(at->second.start) != at->second.text) {
        // A text typed a letter at a time begins.
        TextRun& run = texts_.runs[line];
        run = TextRun{};
        run.text = LineOfText(note.text);
        run.next = note.text;
        run.start = note.text;
        run.startX = note.x;
        at = texts_.runs.find(line);
      }
      TextRun& run = at->second;
      const int index = run.glyphs++;
      run.next = note.text + 1;
      // A glyph without ink (a space) shows nothing, wherever it went.
      if (note.drawn && InkOf(static_cast<uint8_t>(*note.text)) == 0) return;
      if (note.drawn) {
        if (!run.judged && run.firstLeftOut >= 0) {
          run.judged = true;
          Misread(
              run.text, line, run.firstLeftOut == 0 ? "its first letters left out" : "a letter left out",
              ShowingScreen(),
              run.firstLeftOut == 0
                  ? "its first letter '" + run.text.substr(0, 1) + "' left out, the letters after it drawn"
                  : "letter " + std::to_string(run.firstLeftOut + 1) + " '" +
                        run.text.substr(static_cast<size_t>(run.firstLeftOut), 1) + "' left out, letter " +
                        std::to_string(index + 1) + " drawn after it");
        } else if (!run.judged && run.lastX >= 0 && note.x < run.lastX) {
          run.judged = true;
          Misread(run.text, line, "its glyphs starting again", ShowingScreen(),
                  "its glyphs start again inside the line: letter " + std::to_string(index + 1) + " '" +
                      run.text.substr(static_cast<size_t>(index), 1) + "' at x " + std::to_string(note.x) +
                      ", after letter " + std::to_string(index) + " at x " + std::to_string(run.lastX));
        }
        ++run.drawn;
        run.lastDrawnGlyph = index;
      } else if (run.firstLeftOut < 0) {
        run.firstLeftOut = index;
        run.firstLeftOutX = note.x;
      }
      run.lastX = note.x;
      return;
    }
    case TextDrawEvent::kEnds: {
      if (at == texts_.runs.end() || !at->second.open) return;
      TextRun& run = at->second;
      run.open = false;
      // Only a whole text is judged cut, on a background line (its room
      // shows on the layer it is put on) or on a sprite font's (against its
      // field, where the sprites showing it stand).
      const bool sprite = font->tileAddress == SpriteTextTileAddress;
      if (run.judged || !checking_ || (font->tileAddress != TextLineTileAddress && !sprite) ||
          !note.line->width)
        return;
      // The letter after the cut: the first with ink from where the text
      // stopped or its first glyph left out.
      size_t index = static_cast<size_t>(run.firstLeftOut >= 0 ? run.firstLeftOut : run.glyphs);
      if (index >= run.text.size() || (run.firstLeftOut >= 0 && run.firstLeftOut < run.lastDrawnGlyph))
        return;
      int x = run.firstLeftOut >= 0 ? run.firstLeftOutX : note.x;
      while (index < run.text.size() && InkOf(static_cast<uint8_t>(run.text[index])) == 0)
        x += AdvanceOf(static_cast<uint8_t>(run.text[index++]));
      if (index >= run.text.size() || x < 0) return;
      // A text cut where its next letter would pass its line's end ends
      // where the room the screen gives it ends, unless the layout gives
      // it a field wider than its line: that is judged when a look shows
      // where the line stands.
      const int ink = InkOf(static_cast<uint8_t>(run.text[index]));
      const int lineEnd = 8 * note.line->width;
      const int given = (run.room >= 0 ? std::min(run.startX + run.room, lineEnd) : lineEnd) - run.startX;
      const int column = note.line->firstColumn + note.line->width * note.line->half;
      texts_.cuts.push_back(
          {run.text, static_cast<int>(index), line,
           font->vramBase + static_cast<uint32_t>((sprite ? kSpriteColumnBytes : kBgColumnBytes) * column),
           note.line->width, x, ink, AdvanceOf(static_cast<uint8_t>(run.text[index])) + NameGap(), run.startX,
           given, x + ink <= lineEnd, TextRunWidth(run.text.c_str()), frame_, ShowingScreen(), sprite});
      return;
    }
  }
}

void ScreenChecker::Misread(const std::string& text, uintptr_t line, const char* fault, const std::string& on,
                            const std::string& why) {
  if (!checking_) return;
  const std::string key = "T|" + screen_ + "|" + on + "|" + text + "|" + fault;
  if (findingOf_.count(key)) return;
  // What is wrong and where first, for the known faults' rows to name.
  Finding& finding = Find(key, kMisread,
                          std::string(fault) + (on.empty() ? "" : " on " + on) + ": " + LineName(line) +
                              " drawn from " + Quoted(text));
  finding.text = why;
}

namespace {

// The colours the layers other than `layer` show in the picture's columns
// [x0, x1) over the 16 rows from `y`, marked in `colours` (one a palette
// colour, the last for the backdrop).
void GroundColours(const PictureSources& picture, int layer, int x0, int x1, int y,
                   std::vector<bool>* colours) {
  colours->assign(513, false);
  for (int sy = std::max(y, 0); sy < std::min(y + 16, kScreenHeight); ++sy) {
    for (int sx = std::max(x0, 0); sx < std::min(x1, kScreenWidth); ++sx) {
      const size_t p = static_cast<size_t>(sy * kScreenWidth + sx);
      bool covered = false;
      for (int other = 0; other < 4; ++other) {
        if (other == layer || !picture.layerDrawn[other] || picture.layerColour[other][p] < 0) continue;
        (*colours)[static_cast<size_t>(picture.layerColour[other][p])] = true;
        covered = true;
      }
      if (!covered) (*colours)[512] = true;
    }
  }
}

// Whether the letter after a cut and the gap after it had blank ground to
// show on, the line shown from cell `first` to cell `last`. Nothing follows
// the picture's edge: there the letter's ink showing whole is room enough.
bool RoomAfterCut(const PictureSources& picture, const ShownTiles& shown, const TextCut& cut,
                  const LayerCell& first, const LayerCell& last,
                  const std::function<bool(int, int, int, int, int)>& spriteInTheWay) {
  const TextLayer& text = picture.layers[last.layer];
  const int high = LayerCellsHigh(text);
  int lineX = 0, lineY = 0;
  CellPlace(text, first.mx, first.my, &lineX, &lineY);
  const int edge = kScreenWidth - lineX;  // the picture's edge, in the line's pixels
  bool groundTaken = false;
  std::vector<bool> ground;  // the colours the other layers show under the line
  for (int c = cut.x / 8; c <= (cut.x + cut.room - 1) / 8; ++c) {
    const int from = std::max(cut.x, 8 * c), to = std::min(cut.x + cut.room, 8 * c + 8);
    if (from >= edge) return from >= cut.x + cut.ink;
    if (c < cut.width) {
      // The line's own column: shown, and blank where the letter and its
      // gap go.
      const uint32_t tileAt = cut.column + static_cast<uint32_t>(kBgColumnBytes * c);
      if (shown.Find(tileAt).layer != last.layer) return false;
      for (int px = from; px < to; ++px)
        for (int y = 0; y < 16; ++y)
          if (TilePixel(tileAt + (y < 8 ? 0 : 32), px - 8 * c, y % 8)) return false;
    } else {
      // A cell after the line: on the picture, blank on the line's layer,
      // and over the ground the line stands on: the other layers show
      // there only colours they show under the line (a window's inside, a
      // backdrop's pattern; not a frame's edge).
      const int mx = last.mx + (c - cut.width + 1);
      if (mx >= LayerCellsWide(text)) return false;
      for (int row = 0; row < 2; ++row)
        if (TileHasPixels(kVramBase + text.charBase +
                          32u * (EntryAt(text, mx, (last.my + row) % high) & 0x3FFu)))
          return false;
      if (!groundTaken) {
        groundTaken = true;
        GroundColours(picture, last.layer, lineX, lineX + 8 * cut.width, lineY, &ground);
      }
      std::vector<bool> cell;
      int sx = 0, sy = 0;
      CellPlace(text, mx, last.my, &sx, &sy);
      GroundColours(picture, last.layer, sx, sx + 8, lineY, &cell);
      for (size_t colour = 0; colour < cell.size(); ++colour)
        if (cell[colour] && !ground[colour]) return false;
    }
    // No sprite there: a figure, an icon or a marker the letter would run
    // into, judged by its box (a figure's ink starts a few pixels into it:
    // a name ending before the box is placed, not cut).
    if (lineX + from < 0) return false;
    const int x1 = lineX + std::min(to, edge) - 1;
    for (int s = 0; s < kPictureSprites; ++s) {
      const PictureSprite& sprite = picture.sprites[s];
      const int y0 = std::max(sprite.y, lineY), y1 = std::min(sprite.y + sprite.height, lineY + 16) - 1;
      if (sprite.x <= x1 && sprite.x + sprite.width > lineX + from && y1 - y0 + 1 >= kOverlapMargin &&
          spriteInTheWay(s, std::max(sprite.x, lineX + from), y0, std::min(sprite.x + sprite.width - 1, x1),
                         y1))
        return false;
    }
    if (to > edge) return edge >= cut.x + cut.ink;
  }
  return true;
}

// Whether the process of `script` runs and has opened none of the screens
// the tables know that run (the unit status Pick Units opens draws its own
// texts where Pick Units' lines stood).
bool ScreenRunsOnTop(const ProcCommand* script, const ExpectedScreenElements& screens) {
  Proc* proc = ProcFindByScript(script);
  if (!proc) return false;
  const auto opened = [&](const ProcCommand* other) {
    if (other == script) return false;
    const Proc* child = ProcFindByScript(other);
    for (const Proc* up = child ? child->parent : nullptr; up && !ProcIsTree(up); up = up->parent)
      if (up == proc) return true;
    return false;
  };
  for (const ExpectedScreenElement& row : screens.rows)
    if (opened(row.script)) return false;
  for (const TextField& row : *screens.textFields)
    if (opened(row.script)) return false;
  return true;
}

// The field the layout gives a text begun at `startX` of a line whose first
// cell shows at `first` (on the picture at `lineX`, `lineY`), and the
// pixel of the line where it ends; null when none.
const TextField* FieldOf(const ExpectedScreenElements& screens, const TextCut& cut, const LayerCell& first,
                         int lineX, int lineY, int* end) {
  const int x = lineX + cut.startX;
  for (const TextField& field : *screens.textFields) {
    if (field.place == TextField::kMapCell) {
      if (field.layer != first.layer || field.column != first.mx || first.my < field.top ||
          first.my > field.bottom || cut.startX < field.from || cut.startX >= field.to)
        continue;
      *end = field.to;
    } else {
      if (x < field.from || x >= field.to || lineY < field.top || lineY > field.bottom) continue;
      if (field.place == TextField::kCentred) {
        *end = cut.startX - std::max(0, (8 * field.tiles - cut.textWidth) / 2) + 8 * field.tiles;
      } else {
        *end = field.tiles ? 8 * field.tiles : field.to - lineX;
      }
    }
    if (ScreenRunsOnTop(field.script, screens)) return &field;
  }
  return nullptr;
}

// The first pixel of the line, from `x` on, that shows ink (the next
// element drawn into it); past the line's end when none.
int NextInkInLine(const TextCut& cut, int x) {
  const int columnBytes = cut.sprite ? kSpriteColumnBytes : kBgColumnBytes;
  const uint32_t lower = cut.sprite ? kSpriteTileRowBytes : 32;
  for (int px = std::max(x, 0); px < 8 * cut.width; ++px) {
    const uint32_t tileAt = cut.column + static_cast<uint32_t>(columnBytes * (px / 8));
    for (int y = 0; y < 16; ++y)
      if (TilePixel(tileAt + (y < 8 ? 0 : lower), px % 8, y % 8)) return px;
  }
  return 8 * cut.width + 1;
}

// Where the picture shows the sprite tile at `column` (a console address):
// the place of its top left pixel in the first drawn sprite whose top tile
// row holds it, by the table's tile mapping; false where no sprite shows it.
bool SpriteShowingColumn(const PictureSources& picture, uint32_t column, int* x, int* y) {
  const int tile = static_cast<int>((column - ObjTileAddress(0)) / 32);
  const uint16_t* oam = ConsoleAddress<const uint16_t>(kOamBase);
  const bool oneDimensional = Reg16(kRegDisplayControl) & 0x40;
  for (int s = 0; s < kPictureSprites; ++s) {
    const PictureSprite& sprite = picture.sprites[s];
    if (!sprite.drawn || sprite.pixels == 0 || (oam[4 * s] & 0x100) || (oam[4 * s + 1] & 0x1000)) continue;
    const int first = oam[4 * s + 2] & 0x3FF;
    const int offset = tile - first;
    if (offset < 0 || offset >= sprite.width / 8) continue;
    if (!oneDimensional && first / 32 != tile / 32) continue;
    *x = sprite.x + 8 * offset;
    *y = sprite.y;
    return true;
  }
  return false;
}

}  // namespace

void ScreenChecker::JudgeAgainstField(const TextCut& cut, const TextField& field, int end) {
  // The next element's ink, where the field ends at it, keeps a blank
  // column before it.
  if (field.toNextInk) end = std::min(end, NextInkInLine(cut, cut.x) - 1);
  if (cut.x + cut.ink > end) return;
  Misread(cut.text, cut.line, "cut short of its field", field.screen,
          "cut before letter " + std::to_string(cut.at + 1) + " '" +
              cut.text.substr(static_cast<size_t>(cut.at), 1) + "' at x " + std::to_string(cut.x) +
              ", whose ink would end at x " + std::to_string(cut.x + cut.ink) + ", within the field of " +
              field.text + " from x " + std::to_string(cut.startX) + " to x " + std::to_string(end) + " (" +
              field.origin + "); the code gave it " + std::to_string(cut.given) + " pixels");
}

void ScreenChecker::JudgeCuts() {
  if (texts_.cuts.empty()) return;
  const PictureSources& picture = *picture_;
  const ShownTiles shown(picture);
  std::vector<TextCut> kept;
  const std::string showing = ShowingScreen();
  for (const TextCut& cut : texts_.cuts) {
    // A cut no look showed while the screen that drew it ran is not judged
    // on the next screen, whose own texts may reuse the line's tiles.
    if (cut.on != showing) continue;
    if (cut.sprite) {
      // A sprite font's line is judged against its field, where a sprite
      // shows its first column; until a look shows it, it is kept.
      int lineX = 0, lineY = 0, end = 0;
      if (!SpriteShowingColumn(picture, cut.column, &lineX, &lineY)) {
        if (frame_ - cut.frame < kCutFrames) kept.push_back(cut);
        continue;
      }
      if (!elements_ || !elements_->table || !elements_->table->textFields) continue;
      if (const TextField* field = FieldOf(*elements_->table, cut, LayerCell{}, lineX, lineY, &end))
        JudgeAgainstField(cut, *field, end);
      continue;
    }
    // The line's first column and its last, as a layer shows them.
    const LayerCell first = shown.Find(cut.column);
    if (first.layer >= 0 && elements_ && elements_->table && elements_->table->textFields) {
      int lineX = 0, lineY = 0, end = 0;
      CellPlace(picture.layers[first.layer], first.mx, first.my, &lineX, &lineY);
      if (const TextField* field = FieldOf(*elements_->table, cut, first, lineX, lineY, &end)) {
        JudgeAgainstField(cut, *field, end);
        continue;
      }
    }
    const LayerCell last = shown.Find(cut.column + static_cast<uint32_t>(kBgColumnBytes * (cut.width - 1)));
    if (first.layer >= 0 && !cut.inLine) continue;
    if (first.layer < 0 || last.layer != first.layer) {
      if (frame_ - cut.frame < kCutFrames) kept.push_back(cut);
      continue;
    }
    // A sprite in front of the line's layer, or behind it where the layer
    // does not hide it, unless a backdrop the screen puts behind its words.
    const int layerPriority = picture.layers[last.layer].priority;
    const auto spriteInTheWay = [&](int s, int x0, int y0, int x1, int y1) {
      const PictureSprite& sprite = picture.sprites[s];
      if (!sprite.drawn || sprite.window || sprite.pixels == 0) return false;
      if (sprite.priority <= layerPriority) return true;
      const int tile = ConsoleAddress<const uint16_t>(kOamBase)[4 * s + 2] & 0x3FF;
      const int loadedBy = owner_[static_cast<size_t>(kBgVramSize / 32 + tile)];
      return !BackdropBehindWords(s, loadedBy) && !SpriteHiddenIn(s, x0, y0, x1, y1);
    };
    if (!RoomAfterCut(picture, shown, cut, first, last, spriteInTheWay)) continue;
    Misread(cut.text, cut.line, "cut short of its line's end with room to spare", cut.on,
            "cut before letter " + std::to_string(cut.at + 1) + " '" +
                cut.text.substr(static_cast<size_t>(cut.at), 1) +
                "', though it and the gap a name keeps after it had blank ground at x " +
                std::to_string(cut.x) + ".." + std::to_string(cut.x + cut.room - 1) + " (the line's " +
                std::to_string(8 * cut.width) + " pixels, then the cells after it)");
  }
  texts_.cuts = std::move(kept);
}
