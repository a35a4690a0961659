// Where a screen's faces and texts stand on the picture: the boxes of a face
// slot's sprites as the sprite table places them, and the cells of a
// background that show ink, to tell whether a name is written over a face.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "engine/display/shadows.h"
#include "events/text/face_portraits.h"
#include "port/core/memory_map.h"
#include "tests/harness/picture_sources.h"

// A box on the picture: [x0, x1) by [y0, y1).
struct PictureBox {
  int x0, y0, x1, y1;
};

inline bool BoxesMeet(const PictureBox& a, const PictureBox& b) {
  return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

// Portraits put into the face table for a test (no graphics: a face's
// sprites are placed all the same), the table put back at the end.
class ScopedTestPortraits {
 public:
  explicit ScopedTestPortraits(std::vector<int> ids) : ids_(std::move(ids)), found_(gFaceTableFound) {
    static const uint16_t kColours[16] = {};
    for (const int id : ids_) {
      saved_.push_back(gFaceTable[id]);
      gFaceTable[id] = {};
      gFaceTable[id].palette = kColours;
    }
    gFaceTableFound = 1;
  }
  ~ScopedTestPortraits() {
    for (size_t i = 0; i < ids_.size(); ++i) gFaceTable[ids_[i]] = saved_[i];
    gFaceTableFound = found_;
  }
  ScopedTestPortraits(const ScopedTestPortraits&) = delete;
  ScopedTestPortraits& operator=(const ScopedTestPortraits&) = delete;

 private:
  std::vector<int> ids_;
  std::vector<FaceData> saved_;
  int found_;
};

// The boxes of the shown sprites whose first tile lies in [firstTile,
// firstTile + tiles), with what the sprite table holds now.
inline std::vector<PictureBox> ShownSpriteBoxes(int firstTile, int tiles) {
  PictureSources sources;
  ComposePictureSources(&sources);
  const uint16_t* oam = ConsoleAddress<const uint16_t>(kOamBase);
  std::vector<PictureBox> boxes;
  for (int s = 0; s < kPictureSprites; ++s) {
    const PictureSprite& sprite = sources.sprites[s];
    const int tile = oam[4 * s + 2] & 0x3FF;
    if (!sprite.drawn || tile < firstTile || tile >= firstTile + tiles) continue;
    boxes.push_back({sprite.x, sprite.y, sprite.x + sprite.width, sprite.y + sprite.height});
  }
  return boxes;
}

// The first sprite tile of each face slot's sheet in the default layout
// (128 tiles each).
constexpr int kFaceSheetFirstTile[4] = {0x300, 0x280, 0x200, 0x380};
constexpr int kFaceSheetTiles = 128;

// The boxes of the sprites of face slot `slot`'s sheet.
inline std::vector<PictureBox> FaceSlotBoxes(int slot) {
  return ShownSpriteBoxes(kFaceSheetFirstTile[slot], kFaceSheetTiles);
}

// The cells of rows [firstRow, lastRow] of background `bg`'s map buffer
// whose tiles hold ink, as boxes on the picture (the background
// unscrolled).
inline std::vector<PictureBox> InkedCells(int bg, int firstRow, int lastRow) {
  const uint8_t* tiles =
      ConsoleAddress<const uint8_t>(kVramBase + static_cast<uint32_t>(BgTileBaseOffset(bg)));
  std::vector<PictureBox> cells;
  for (int row = firstRow; row <= lastRow; ++row)
    for (int column = 0; column < 30; ++column) {
      const int tile = BgMapBuffer(bg)[row * 32 + column] & 0x3FF;
      if (!tile) continue;
      bool ink = false;
      for (int i = 0; i < 32; ++i) ink = ink || tiles[32 * tile + i] != 0;
      if (ink) cells.push_back({8 * column, 8 * row, 8 * column + 8, 8 * row + 8});
    }
  return cells;
}

// The boxes of the pieces of a composition queued at (x, y) (its list: a
// count, then three attribute words a piece), on the picture as the sprite
// table's wrap-around places them.
inline std::vector<PictureBox> QueuedPieceBoxes(int x, int y, const uint16_t* list) {
  static constexpr int kSizes[3][4][2] = {{{8, 8}, {16, 16}, {32, 32}, {64, 64}},
                                          {{16, 8}, {32, 8}, {32, 16}, {64, 32}},
                                          {{8, 16}, {8, 32}, {16, 32}, {32, 64}}};
  std::vector<PictureBox> boxes;
  for (int piece = 0; piece < list[0]; ++piece) {
    const uint16_t* words = list + 1 + 3 * piece;
    const int shape = words[0] >> 14 & 3;
    if (shape == 3) continue;
    const int* size = kSizes[shape][words[1] >> 14 & 3];
    int px = (x + words[1]) & 0x1FF;
    int py = (y + words[0]) & 0xFF;
    if (px >= 240) px -= 512;
    if (py >= 160) py -= 256;
    boxes.push_back({px, py, px + size[0], py + size[1]});
  }
  return boxes;
}

// How many pixels of the 240 x 160 pictures `a` and `b` differ within the
// boxes (a pixel in two boxes counted once).
inline int PixelsDifferingIn(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b,
                             const std::vector<PictureBox>& boxes) {
  int differing = 0;
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 240; ++x) {
      const size_t at = static_cast<size_t>(y * 240 + x);
      if (a[at] == b[at]) continue;
      for (const PictureBox& box : boxes)
        if (x >= box.x0 && x < box.x1 && y >= box.y0 && y < box.y1) {
          ++differing;
          break;
        }
    }
  return differing;
}

// The boxes of every shown sprite outside the sheets of the face slots
// `slots` (default layout): the hand, the markers, the help hint and the
// like.
inline std::vector<PictureBox> SpriteBoxesBesideFaces(std::initializer_list<int> slots) {
  constexpr int kSpriteTiles = 0x400;
  std::vector<PictureBox> boxes;
  int from = 0;
  for (int tile = 0; tile <= kSpriteTiles; tile += kFaceSheetTiles) {
    bool face = false;
    for (const int slot : slots) face = face || kFaceSheetFirstTile[slot] == tile;
    if (!face && tile < kSpriteTiles) continue;
    for (const PictureBox& box : ShownSpriteBoxes(from, tile - from)) boxes.push_back(box);
    from = tile + kFaceSheetTiles;
  }
  return boxes;
}
