#include "rules/mapview/map_cursor_shapes.h"

namespace {

constexpr uint16_t kCursorHFlip = 0x1000;
constexpr uint16_t kVFlip = 0x2000;

// Four 8 x 8 corners around a 16 x 16 cell, each `out` pixels outward.
struct CornerShape {
  uint16_t list[1 + 4 * 3];
};

constexpr uint16_t Y(int y) { return static_cast<uint16_t>(y & 0xFF); }
constexpr uint16_t X(int x) { return static_cast<uint16_t>(x & 0x1FF); }

constexpr CornerShape Corners(int out) {
  return {{4, Y(-out), X(-out), 0, Y(-out), static_cast<uint16_t>(X(8 + out) | kCursorHFlip), 0, Y(8 + out),
           static_cast<uint16_t>(X(-out) | kVFlip), 0, Y(8 + out),
           static_cast<uint16_t>(X(8 + out) | kCursorHFlip | kVFlip), 0}};
}

// The pulse: the corners stand one pixel out for the second half of the cycle.
constexpr CornerShape kCursorStill = Corners(0);
constexpr CornerShape kCursorIn = Corners(0);
constexpr CornerShape kCursorOut = Corners(1);

// Markers: one 8 x 8 arrow that rises (alternate 0) or falls (alternate 1,
// the arrow upside down) a pixel per frame, from the place its caller gives
// to two pixels above it. The callers give the place the arrow stands at: a
// window's figure or icon it stands beside (the forecast's weapons, the item
// window's figures, the status page's halved ones), so an arrow drawn
// higher would stand on the row above, or off the screen over a window at
// its top; and one drawn further right stands on the figure itself (the
// status page's halved skill of 10 or more under an arrow at x 124-131). Tile 3 is the first the sheet's
// other pictures leave free: the pointing hand takes tiles 0, 1, 32 and 33 (a 16 x 16 sprite at tile 0) and
// the cursor's corner tile 2.
constexpr uint16_t kMapMarkerTile = 3;
struct MarkerShape {
  uint16_t list[4];
};
constexpr MarkerShape Marker(int y, uint16_t flip) {
  return {{1, Y(y), static_cast<uint16_t>(X(0) | flip), kMapMarkerTile}};
}
constexpr MarkerShape kMarkers[2][kMapMarkerFrames] = {
    {Marker(0, 0), Marker(-1, 0), Marker(-2, 0)},
    {Marker(-2, kVFlip), Marker(-1, kVFlip), Marker(0, kVFlip)},
};

constexpr uint16_t kKeyArrow[4] = {1, Y(0), X(0), 0};
// The banner: eight 32 x 16 pieces side by side, tiles 0, 4, 8, 12 twice.
struct BannerShape {
  uint16_t list[1 + kIntroBannerPieces * 3];
};
constexpr uint16_t kWideShape = 0x4000;      // attribute 0
constexpr uint16_t kSize32x16Wide = 0x8000;  // attribute 1
constexpr BannerShape Banner() {
  BannerShape shape{};
  shape.list[0] = kIntroBannerPieces;
  for (int i = 0; i < kIntroBannerPieces; ++i) {
    shape.list[1 + 3 * i] = kWideShape | Y(0);
    shape.list[2 + 3 * i] = static_cast<uint16_t>(kSize32x16Wide | X(32 * i));
    shape.list[3 + 3 * i] = static_cast<uint16_t>(4 * (i % 4));
  }
  return shape;
}
constexpr BannerShape kBanner = Banner();

}  // namespace

const uint16_t* MapCursorStillShape() { return kCursorStill.list; }

const uint16_t* MapCursorFrame(int frame) {
  const int f = frame & (kMapCursorFrames - 1);
  return f < kMapCursorFrames / 2 ? kCursorIn.list : kCursorOut.list;
}

const uint16_t* MapMarkerFrame(int alternate, int frame) {
  const int f = (frame % kMapMarkerFrames + kMapMarkerFrames) % kMapMarkerFrames;
  return kMarkers[alternate ? 1 : 0][f].list;
}

const uint16_t* DialogueKeyArrowShape() { return kKeyArrow; }
const uint16_t* IntroBannerShape() { return kBanner.list; }
namespace {

constexpr uint16_t kSquare16 = 0x4000;  // attribute 1: size 1 of the square shape
constexpr uint16_t kPulsingMarker[] = {1, Y(0), static_cast<uint16_t>(X(0) | kSquare16), 0};

}  // namespace

const uint16_t* PulsingMarkerShape() { return kPulsingMarker; }
