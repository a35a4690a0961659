// Framed windows, menu-row highlights and clearing of the text layers.
#include <cstdint>

#include "engine/display/shadows.h"
#include "engine/graphics/tilemaps.h"
#include "engine/ui/window.h"
#include "port/core/video_writes.h"

const uint16_t kFrameTemplates[kFrameStyleCount][kFrameTemplateEntries] = {
    {0x1001, 0x1002, 0x1003, 0x1005, 0x1007, 0x1008, 0x1009, 0x100A,  // 0
     0x1006, 0x1009, 0x1009, 0x100A, 0x101A, 0x101B, 0x101B, 0x1021},
    {0x1072, 0x1073, 0x1073, 0x1074, 0x1075, 0x1009, 0x1009, 0x1076,  // 1
     0x1075, 0x1009, 0x1009, 0x1076, 0x1077, 0x1078, 0x1078, 0x1079},
    {0x1001, 0x1002, 0x1003, 0x1005, 0x100C, 0x100D, 0x100E, 0x100F,  // 2
     0x100B, 0x100E, 0x100E, 0x100F, 0x101A, 0x101B, 0x101B, 0x1021},
    {0x1001, 0x1002, 0x1003, 0x1005, 0x1066, 0x1067, 0x1067, 0x1068,  // 3: title band, no top row
     0x1006, 0x1009, 0x1009, 0x100A, 0x101A, 0x101B, 0x101B, 0x1021},
};

namespace {

constexpr int kTitleBandStyle = 3;

// Writes template entries plus a tile base into one map buffer and, for the
// windows of background 1, empties the same cells of background 0.
struct FrameWriter {
  uint16_t* map;
  uint16_t* cleared;  // or null
  uint16_t tileBase;

  void Put(int row, int column, uint16_t entry) const {
    // The console wrote whatever the rectangle named; cells outside the
    // buffer would land in neighbouring memory and are dropped instead.
    const int index = row * kMapBufferWidth + column;
    if (index < 0 || index >= kBgMapEntries) return;
    map[index] = static_cast<uint16_t>(entry + tileBase);
    if (cleared) cleared[index] = 0;
  }
};

// Reports the window's edge cells (its outer ring) to a test's observer of
// video writes, as the window frame `caller` painted: a frame is known by
// them, whatever tiles its entries name.
void NoteFrameRing(const FrameWriter& w, int x, int y, int width, int height, uintptr_t caller) {
  if (!gVideoWriteObserver || width <= 0 || height <= 0) return;
  const auto note = [&](int row, int column) {
    const int index = row * kMapBufferWidth + column;
    // Named so whatever load encloses the painting.
    if (index >= 0 && index < kBgMapEntries)
      gVideoWriteObserver(reinterpret_cast<uintptr_t>(w.map + index), 2, {"window frame", caller});
  };
  for (int c = x; c < x + width; ++c) {
    note(y, c);
    if (height > 1) note(y + height - 1, c);
  }
  for (int r = y + 1; r < y + height - 1; ++r) {
    note(r, x);
    if (width > 1) note(r, x + width - 1);
  }
}

// The writes go in this order so that later ones win on odd sizes. A title
// band frame has no top row: its first band carries the title pieces.
void PaintFrame(const FrameWriter& w, int x, int y, int width, int height, const uint16_t* e,
                bool titleBand) {
  const int right = x + width - 1;
  const int bottom = y + height - 1;
  for (int r = y + 1; r < bottom; r += 2) {
    const bool title = titleBand && r == y + 1;
    const uint16_t upperLeft = title ? e[4] : e[8];
    const uint16_t upperRight = titleBand && !title ? e[11] : e[7];
    const uint16_t upperInner0 = title ? e[5] : titleBand ? e[9] : e[6];
    const uint16_t upperInner1 = title ? e[6] : titleBand ? e[10] : e[6];
    for (int c = x + 1; c < right; c += 2) {
      w.Put(r, c, upperInner0);
      w.Put(r, c + 1, upperInner1);
      w.Put(r + 1, c, e[9]);
      w.Put(r + 1, c + 1, e[10]);
    }
    w.Put(r, x, upperLeft);
    w.Put(r, right, upperRight);
    w.Put(r + 1, x, e[8]);
    w.Put(r + 1, right, e[11]);
  }
  for (int c = x; c + 1 < right; c += 2) {
    if (!titleBand) {
      w.Put(y, c + 1, e[2]);
      w.Put(y, c + 2, e[2]);
    }
    w.Put(bottom, c + 1, e[13]);
    w.Put(bottom, c + 2, e[14]);
  }
  if (!titleBand) {
    w.Put(y, x, e[0]);
    w.Put(y, x + 1, e[1]);
    w.Put(y + 1, x, e[4]);
    w.Put(y + 1, x + 1, e[5]);
    w.Put(y, right, e[3]);
  }
  w.Put(bottom, x, e[12]);
  w.Put(bottom, right, e[15]);
}

}  // namespace

void PaintMenuFrame(uint16_t* map, int x, int y, int width, int height, int tileBase, int style) {
  const FrameWriter w{map, nullptr, static_cast<uint16_t>(tileBase)};
  PaintFrame(w, x, y, width, height, kFrameTemplates[style & 3], false);
  NoteFrameRing(w, x, y, width, height, KVD_CALLER_ADDRESS);
}

void PaintWindowFrame(int x, int y, int width, int height, int style) {
  const FrameWriter w{BgMapBuffer(1), BgMapBuffer(0), 0};
  PaintFrame(w, x, y, width, height, kFrameTemplates[style & 3], (style & 3) == kTitleBandStyle);
  NoteFrameRing(w, x, y, width, height, KVD_CALLER_ADDRESS);
  SetBgScroll(0, 0, 0);
  SetBgScroll(1, 0, 0);
  RequestBgMapUpload(3);
}

void ClearMapRect(uint16_t* map, int x, int y, int width, int height) {
  const FrameWriter w{map, nullptr, 0};
  for (int r = y; r < y + height; ++r) {
    for (int c = x; c < x + width; ++c) w.Put(r, c, 0);
  }
}

void PaintWindowBody(uint16_t* map, int x, int y, int width, int height, int tileBase) {
  const FrameWriter w{map, nullptr, static_cast<uint16_t>(tileBase)};
  for (int r = y; r < y + height; ++r) {
    for (int c = x; c < x + width; ++c) w.Put(r, c, kWindowFillEntry);
  }
}

void HighlightMenuRow(int layer, int tileBase, int x, int row, int width) {
  const FrameWriter w{BgMapBuffer(layer), nullptr, static_cast<uint16_t>(tileBase)};
  w.Put(row + 1, x, kHighlightLeftEntry);
  for (int c = x + 1; c <= x + width - 2; ++c) w.Put(row + 1, c, kHighlightMiddleEntry);
  w.Put(row + 1, x + width - 1, kHighlightRightEntry);
  RequestOneBgMapUpload(layer);
}

void UnhighlightMenuRow(int layer, int tileBase, int x, int row, int width) {
  const FrameWriter w{BgMapBuffer(layer), nullptr, static_cast<uint16_t>(tileBase)};
  for (int c = x; c < x + width; ++c) w.Put(row + 1, c, kWindowFillEntry);
  RequestOneBgMapUpload(layer);
}

void PaintTitleBar(int x, int row, int width) { HighlightMenuRow(1, 0, x, row, width); }

void ClearWindowRow(int x, int row, int width) { UnhighlightMenuRow(1, 0, x, row, width); }

void ClearTextLayers() {
  FillBgMap(BgMapBuffer(0), 0);
  FillBgMap(BgMapBuffer(1), 0);
  RequestBgMapUpload(3);
}
