#include "link/arena_shapes.h"

#include <array>
#include <initializer_list>

#include "link/arena_frame.h"

namespace {

// Sprite shape (attribute 0 bits 14-15) and size (attribute 1 bits 14-15).
enum PieceForm : uint8_t {
  kSquare8,
  kSquare16,
  kSquare32,
  kWide16x8,
  kWide32x8,
  kWide32x16,
  kWide64x32,
  kTall8x16
};
struct PieceFormBits {
  uint16_t shape;
  uint16_t size;
};
constexpr PieceFormBits kFormBits[] = {
    {0x0000, 0x0000}, {0x0000, 0x4000}, {0x0000, 0x8000}, {0x4000, 0x0000},
    {0x4000, 0x4000}, {0x4000, 0x8000}, {0x4000, 0xC000}, {0x8000, 0x0000},
};

constexpr uint16_t kShapeHFlip = 0x1000;
constexpr uint16_t kShapeVFlip = 0x2000;
constexpr uint16_t kAffine = 0x0100;  // attribute 0; the group in attribute 1 bits 9-13

struct Piece {
  PieceForm form;
  int x;
  int y;
  int tile;
  uint16_t flips = 0;    // kShapeHFlip, kShapeVFlip
  int affineGroup = -1;  // -1: not affine
};

constexpr int kArenaShapeMaxPieces = 8;
struct Composition {
  uint16_t list[1 + 3 * kArenaShapeMaxPieces];
};

constexpr Composition Compose(std::initializer_list<Piece> pieces) {
  Composition c{};
  int n = 0;
  for (const Piece& p : pieces) {
    uint16_t attr0 = static_cast<uint16_t>((p.y & 0xFF) | kFormBits[p.form].shape);
    uint16_t attr1 = static_cast<uint16_t>((p.x & 0x1FF) | kFormBits[p.form].size);
    if (p.affineGroup >= 0) {
      attr0 = static_cast<uint16_t>(attr0 | kAffine);
      attr1 = static_cast<uint16_t>(attr1 | (p.affineGroup & 31) << 9);
    } else {
      attr1 = static_cast<uint16_t>(attr1 | p.flips);
    }
    c.list[1 + 3 * n] = attr0;
    c.list[2 + 3 * n] = attr1;
    c.list[3 + 3 * n] = static_cast<uint16_t>(p.tile);
    ++n;
  }
  c.list[0] = static_cast<uint16_t>(n);
  return c;
}

// Sheets are laid out 32 tiles to a row, as the console's two-dimensional
// sprite mapping reads them.
constexpr int Tile(int column, int row) { return column + 32 * row; }

// The window's attribute names sprite tile 0x340 while its picture is
// unpacked at tile 0x180: its pieces count back to the picture (the sprite
// writer adds the two in 16 bits).
constexpr int kWindowTiles =
    static_cast<int>((kArenaWindowObjVram - kObjVramBase) / 32) - (kArenaWindowAttribute & 0x3FF);

constexpr Composition LobbyButton(int entry) {
  const int base = Tile(8 * (entry % 4), 4 * (entry / 4));
  return Compose({{kSquare32, 0, 0, base}, {kSquare32, 32, 0, base + 4}});
}
constexpr Composition Arrow(int frame, uint16_t flips) {
  return Compose({{kSquare8, 0, 0, Tile(16 + frame, 4), flips}});
}
constexpr Composition ScrollArrow(int frame, uint16_t flips) {
  return Compose({{kSquare8, 0, 0, Tile(4 + frame, 0), flips}});
}
// The frame sheet every arena screen unpacks to the widgets' tile base has
// six rows of 32 tiles; each widget keeps to tiles of its own there:
//   rows 0-1: the scroll bar's pieces and arrows (row 0, columns 0-9), the
//     player labels (10-13), pointer (14-15), the rank highlight's band
//     (16-19), the standings' team piece (20-23), the team marker (24),
//     the arena marker (26-29), the rule
//     bullet (30) and the burst's corner (31);
//   rows 2-3: the action row (0-7), the marked one (8-15), the practice
//     entry (16-23) and its highlight (24-31);
//   rows 4-5: the list frame's strip (row 4, 0-7), the key highlight's left end,
//     middle and right end (8-13), the caret (14, row 5), the name frame's band
//     (16-19) and end (20-21), the button hint (22-25) and the player marker
//     (26).
// Wide frames repeat a 32 x 16 band. The start prompt lies beyond, in the
// pictures the team list unpacks after the sheet.
// The selection burst runs in the lobby only, whose own sheet lies at the
// same base: two rows of four 8 x 4-tile buttons, the opponent counts
// (rows 4-5, columns 8-13) and the arrows (row 4, 16-21). The burst's
// corner takes tile 31 of row 4, clear of all of them.
constexpr int kBurstCorner = Tile(31, 4);
constexpr int kKeyHighlightLeft = Tile(8, 4);
constexpr int kKeyHighlightMiddle = Tile(10, 4);
constexpr int kKeyHighlightRight = Tile(12, 4);

constexpr int kKeyHighlightMostSquares = 4;

constexpr Composition KeyHighlight(int size) {
  // One more 16 x 16 square per size step from the cursor's place on; the
  // ends are the sheet's corners, both on the one square of a single key.
  Composition c{};
  const int squares = size + 1 < kKeyHighlightMostSquares ? size + 1 : kKeyHighlightMostSquares;
  auto put = [&](int n, int x, int tile) {
    c.list[1 + 3 * n] = 0;
    c.list[2 + 3 * n] = static_cast<uint16_t>((x & 0x1FF) | kFormBits[kSquare16].size);
    c.list[3 + 3 * n] = static_cast<uint16_t>(tile);
  };
  for (int i = 0; i < squares; ++i) {
    int x = 16 * i;
    // The widest key: the last square moves out by 8.
    if (i == squares - 1 && size >= kKeyHighlightMostSquares) x += 8;
    put(i, x, i == 0 ? kKeyHighlightLeft : (i == squares - 1 ? kKeyHighlightRight : kKeyHighlightMiddle));
  }
  int n = squares;
  if (squares == 1) put(n++, 0, kKeyHighlightRight);
  c.list[0] = static_cast<uint16_t>(n);
  return c;
}
// A frame of `pieces` copies of one 32 x 16 band side by side.
constexpr Composition Band(int tile, int pieces) {
  Composition c{};
  for (int i = 0; i < pieces && i < kArenaShapeMaxPieces; ++i) {
    c.list[1 + 3 * i] = kFormBits[kWide32x16].shape;
    c.list[2 + 3 * i] = static_cast<uint16_t>((32 * i & 0x1FF) | kFormBits[kWide32x16].size);
    c.list[3 + 3 * i] = static_cast<uint16_t>(tile);
    c.list[0] = static_cast<uint16_t>(i + 1);
  }
  return c;
}
constexpr Composition PlayerLabel(int group) { return Compose({{kWide32x16, 0, 0, Tile(10, 0), 0, group}}); }

constexpr Composition kShapes[] = {
    Compose(
        {{kWide32x16, 0, 0, Tile(0, 0)}, {kWide32x16, 32, 0, Tile(4, 0)}, {kSquare16, 64, 0, Tile(8, 0)}}),
    LobbyButton(0), LobbyButton(1), LobbyButton(2), LobbyButton(3), LobbyButton(4),
    Compose({{kSquare16, 0, 0, Tile(8, 4)}}), Compose({{kSquare16, 0, 0, Tile(10, 4)}}),
    Compose({{kSquare16, 0, 0, Tile(12, 4)}}), Arrow(0, 0), Arrow(1, 0), Arrow(2, 0), Arrow(3, 0),
    Arrow(4, 0), Arrow(5, 0), Arrow(0, kShapeHFlip), Arrow(1, kShapeHFlip), Arrow(2, kShapeHFlip),
    Arrow(3, kShapeHFlip), Arrow(4, kShapeHFlip), Arrow(5, kShapeHFlip),
    Compose({{kSquare8, 0, 0, Tile(0, 0)}}),  // track
    Compose({{kSquare8, 0, 0, Tile(1, 0)}}),  // thumb
    Compose({{kSquare8, 0, 0, Tile(2, 0)}}),  // thumb end
    Compose({{kSquare8, 0, 0, Tile(3, 0)}}),  // top cap
    // The bottom cap is the top one turned over about the track. The bar
    // puts it one line below the top of the track's last piece; the piece
    // stands 7 lines lower, where it meets the track's end as the top cap
    // meets its start (the arrows' places, one line above the top cap and
    // one below the bottom one, mirror each other so already).
    Compose({{kSquare8, 0, 7, Tile(3, 0), kShapeVFlip}}),  // bottom cap
    // The sheet's arrow points up: the up arrow as it stands, the down
    // arrow turned over, both pointing out of the list.
    ScrollArrow(0, 0), ScrollArrow(1, 0), ScrollArrow(2, 0), ScrollArrow(3, 0), ScrollArrow(4, 0),
    ScrollArrow(5, 0), ScrollArrow(0, kShapeVFlip), ScrollArrow(1, kShapeVFlip), ScrollArrow(2, kShapeVFlip),
    ScrollArrow(3, kShapeVFlip), ScrollArrow(4, kShapeVFlip), ScrollArrow(5, kShapeVFlip),
    // The list frame is the team column's top edge: a strip 8 pixels high
    // from its place down to where the first team row shows (y 40), so that
    // it frames the names and stands on none of them.
    Compose({{kWide32x8, 0, 0, Tile(0, 4)}, {kWide32x8, 32, 0, Tile(4, 4)}}),  // list frame
    // An action row is the ground of its label, which the screen writes one
    // text row (8 pixels) above the row's place: the button starts there so
    // that it lies under the whole label and under no other.
    Compose({{kWide32x16, 0, -8, Tile(0, 2)}, {kWide32x16, 32, -8, Tile(4, 2)}}),   // action row
    Compose({{kWide32x16, 0, -8, Tile(8, 2)}, {kWide32x16, 32, -8, Tile(12, 2)}}),  // marked action row
    // A practice entry is the ground of its team's name too, which the
    // screen writes a text row (8 pixels) below the entry's place: the
    // button starts there.
    Compose({{kWide32x16, 0, 8, Tile(16, 2)}, {kWide32x16, 32, 8, Tile(20, 2)}}),  // practice entry
    Compose({{kWide32x16, 0, 8, Tile(24, 2)}, {kWide32x16, 32, 8, Tile(28, 2)}}),  // practice highlight
    // The team marker stands in the 8 pixels before the names' column (tile
    // column 11), level with the marked row: a wider piece stood over the
    // first letters of the team's name.
    Compose({{kTall8x16, 0, 0, Tile(24, 0)}}),                                   // team marker
    Compose({{kWide64x32, 0, 0, Tile(0, 8), 0, 0}}),                             // start prompt
    Compose({{kSquare16, 0, 0, Tile(26, 0)}, {kWide16x8, 16, 4, Tile(28, 0)}}),  // arena marker
    KeyHighlight(0), KeyHighlight(1), KeyHighlight(2), KeyHighlight(3), KeyHighlight(4),
    // The caret is a bar under the next letter's place: only the lower
    // square of its column, so that it stands under the name's line and
    // over none of its letters.
    Compose({{kSquare8, 0, 8, Tile(14, 5)}}),    // caret
    Band(Tile(16, 4), 4),                        // name frame, right part
    Compose({{kSquare16, 0, 0, Tile(20, 4)}}),   // name frame, left end
    Compose({{kWide32x16, 0, 0, Tile(22, 4)}}),  // button hint
    Compose({{kSquare8, 0, 0, Tile(30, 0)}}),    // rule bullet
    Compose({{kSquare8, 0, 0, kBurstCorner}}),   // burst corners
    Compose({{kSquare8, 0, 0, kBurstCorner, kShapeHFlip}}),
    Compose({{kSquare8, 0, 0, kBurstCorner, kShapeVFlip}}),
    Compose({{kSquare8, 0, 0, kBurstCorner, kShapeHFlip | kShapeVFlip}}),
    // A position's marker is a tab in its colour, level with the position's
    // line (a text row, 8 pixels, below the marker's place) and in the 8
    // pixels before the lines' column (tile column 11): a wider piece
    // stood over the first letters of a line.
    Compose({{kTall8x16, 0, 8, Tile(26, 4)}}),  // player marker
    PlayerLabel(0), PlayerLabel(1), PlayerLabel(2), PlayerLabel(3), Compose({{kSquare16, 0, 0, Tile(14, 0)}}),
    Compose({{kSquare16, 0, 0, Tile(14, 0), kShapeHFlip}}), Band(Tile(16, 0), 4),  // rank highlight
    // The dialogs' window, 128 x 32: its upper half from the picture's two
    // tile rows, its lower half the same turned upside down. The picture is
    // also the support viewer's title, which has room for two rows only.
    Compose({{kWide32x16, 0, 0, kWindowTiles + Tile(0, 0)},
             {kWide32x16, 32, 0, kWindowTiles + Tile(4, 0)},
             {kWide32x16, 64, 0, kWindowTiles + Tile(8, 0)},
             {kWide32x16, 96, 0, kWindowTiles + Tile(12, 0)},
             {kWide32x16, 0, 16, kWindowTiles + Tile(0, 0), kShapeVFlip},
             {kWide32x16, 32, 16, kWindowTiles + Tile(4, 0), kShapeVFlip},
             {kWide32x16, 64, 16, kWindowTiles + Tile(8, 0), kShapeVFlip},
             {kWide32x16, 96, 16, kWindowTiles + Tile(12, 0), kShapeVFlip}}),
    // Covered units: a 16 x 16 marker of the arena sprite tiles, in halves.
    Compose({{kWide16x8, 0, 0, Tile(0, 0)}}), Compose({{kWide16x8, 0, 0, Tile(2, 0)}}),
    Compose({{kWide32x16, 0, 0, Tile(20, 0)}}),  // standings team piece
};
static_assert(std::size(kShapes) == kArenaShapeCount);

}  // namespace

const uint16_t* ArenaShapeList(ArenaShape shape) {
  return kShapes[shape < kArenaShapeCount ? shape : kArenaShapeMarker].list;
}

// The burst opens out over its first half and closes again.
const ArenaBurstSpread kArenaBurstSpreads[] = {
    {0, 0},  {2, 2}, {4, 4}, {6, 5}, {8, 6}, {9, 7}, {10, 8}, {10, 8},
    {10, 8}, {9, 7}, {8, 6}, {6, 5}, {4, 4}, {2, 2}, {0, 0},
};
static_assert(std::size(kArenaBurstSpreads) == kArenaBurstFrames);
