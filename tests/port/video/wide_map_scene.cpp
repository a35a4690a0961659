/*
 * Builds a synthetic metatile map and offers it in two forms: as facts handed out by a registered
 * callback, and as background maps that DrawView writes to VRAM for one camera position.
 * TerrainEntries and RangeEntries turn a map square into its four tile entries, and DrawView uses
 * them for what it writes. SetUp comes first, then BuildMap, which sizes the arrays and resets the
 * facts. ShowRanges belongs between BuildMap and DrawView, because the first clears its flag and
 * the second reads it.
 */
#include "tests/port/video/wide_map_scene.h"

#include <cstring>

namespace {

// The callback takes no context argument, so it finds the scene here. The pointer is set only
// between SetUp and TearDown.
WideMapTest* gWideMapScene = nullptr;

bool SceneFacts(WidescreenMapFacts* facts) {
  // On failure the caller's facts are left untouched. On success the copy still points into the
  // scene's arrays, so a later BuildMap can leave it stale.
  if (!gWideMapScene || !gWideMapScene->sourceAnswers_) return false;
  *facts = gWideMapScene->facts_;
  return true;
}

// Colours that are never black, so that black columns are the view's own.
uint16_t SceneColour(int i) { return Rgb15(1 + (i * 7) % 30, 1 + (i * 13) % 30, 1 + (i * 5) % 30); }

}  // namespace

void WideMapTest::SetUp() {
  VideoTest::SetUp();
  gWideMapScene = this;
  SetWidescreenMapSource(SceneFacts);
  SetCurrentSpriteTag(kSpriteTagInterface);
  CommitSpriteTags(kWideSpriteTableAddress, kWideSpriteEntries);
  CommitSpriteTags(kWideSpriteTableAddress, kWideSpriteEntries);
  SetFrameWidth(240);
  // 16-colour tiles at 32 KB whose pixels differ along the row and between
  // tiles, and never use colour 0; tile 0 (empty map entries) is clear.
  for (int t = 1; t < 1024; ++t) {
    Tile4At(0x8000 + t * 32, [t](int x, int y) { return 1 + (t * 3 + x + 2 * y) % 15; });
  }
  for (int i = 0; i < 256; ++i) BgColour(i, SceneColour(i));
  // The offset of 256 gives each index a different colour here than in the background palette, so
  // the two cannot be confused.
  for (int i = 0; i < 256; ++i) SpriteColour(i, SceneColour(i + 256));
  Display(kMapDisplay);
  BgControl(3, kTerrainControl);
  BgControl(2, kRangeControl);
}

void WideMapTest::TearDown() {
  // The source, frame width and sprite tags live outside the fixture and would carry over into the
  // next test. The source is removed before the pointer it relies on is cleared.
  SetWidescreenMapSource(nullptr);
  SetFrameWidth(240);
  SetCurrentSpriteTag(kSpriteTagInterface);
  CommitSpriteTags(kWideSpriteTableAddress, kWideSpriteEntries);
  CommitSpriteTags(kWideSpriteTableAddress, kWideSpriteEntries);
  gWideMapScene = nullptr;
  VideoTest::TearDown();
}

void WideMapTest::BuildMap(int w, int h, bool withFog) {
  width_ = w;
  height_ = h;
  // Metatile m: tiles 4m..4m+3, every third one mirrored; metatile 0 (the
  // clear tiles) is not used.
  tileConfig_.assign(0x2000 + kMetatileKinds, 0);
  for (int m = 1; m < kMetatileKinds; ++m) {
    for (int k = 0; k < 4; ++k) {
      // 0x400 is the horizontal flip bit, so m * 4 + k must stay below 1024. The top four bits
      // stay clear for the palette bank added later.
      const uint16_t entry = static_cast<uint16_t>((m * 4 + k) | (m % 3 == 0 ? 0x400 : 0));
      std::memcpy(tileConfig_.data() + m * 8 + k * 2, &entry, 2);
    }
  }
  metatiles_.assign(static_cast<size_t>(w) * (h + 1), 0);
  fog_.assign(static_cast<size_t>(w) * h, 1);
  movement_.assign(static_cast<size_t>(w) * h, 255);
  range_.assign(static_cast<size_t>(w) * h, 0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int i = y * w + x;
      // The stored value is four times the metatile number: square (0, 0) holds 4 for metatile 1,
      // and doubling it gives byte 8 of the tile table.
      metatiles_[i] = static_cast<uint16_t>(4 * (1 + (x * 7 + y * 3) % (kMetatileKinds - 1)));
      if (withFog && (x + y) % 5 == 0) fog_[i] = 0;
      // The movement corner lies inside the larger range corner, so some squares have both and the
      // rest of the 8 x 8 area has range alone.
      if (x < 5 && y < 5) movement_[i] = 3;
      if (x < 8 && y < 8) range_[i] = 1;
    }
  }
  metatileRows_.clear();
  fogRows_.clear();
  movementRows_.clear();
  rangeRows_.clear();
  // Row pointers are taken once the arrays have their final size, since a reallocation would leave
  // them dangling.
  for (int y = 0; y < h; ++y) {
    metatileRows_.push_back(metatiles_.data() + y * w);
    fogRows_.push_back(fog_.data() + y * w);
    movementRows_.push_back(movement_.data() + y * w);
    rangeRows_.push_back(range_.data() + y * w);
  }
  facts_ = {};
  facts_.battleMapRunning = true;
  facts_.width = w;
  facts_.height = h;
  facts_.tileConfig = tileConfig_.data();
  facts_.tileConfigBytes = static_cast<uint32_t>(tileConfig_.size());
  facts_.metatile = metatileRows_.data();
  facts_.fog = fogRows_.data();
  facts_.movement = movementRows_.data();
  facts_.range = rangeRows_.data();
}

void WideMapTest::TerrainEntries(int x, int y, uint16_t out[4]) const {
  const int value = metatiles_[y * width_ + x];
  const uint16_t banks = fog_[y * width_ + x] ? 0x6000 : 0xB000;
  for (int k = 0; k < 4; ++k) {
    uint16_t entry = 0;
    // The limit is the size in the facts, not that of the vector; an entry past it counts as 0 and
    // still gets its bank.
    if (value * 2 + k * 2 + 2 <= static_cast<int>(facts_.tileConfigBytes))
      std::memcpy(&entry, tileConfig_.data() + value * 2 + k * 2, 2);
    out[k] = static_cast<uint16_t>(entry + banks);
  }
}

void WideMapTest::RangeEntries(int x, int y, uint16_t out[4]) const {
  uint16_t base = 0;
  // Movement wins where a square has both.
  if (movement_[y * width_ + x] < 0x80) {
    base = 0x4280;
  } else if (range_[y * width_ + x]) {
    base = 0x5280;
  }
  for (int k = 0; k < 4; ++k) out[k] = base ? static_cast<uint16_t>(base + k) : 0;
}

void WideMapTest::DrawView(int cx, int cy, int ox, int oy) {
  facts_.cameraX = cx;
  facts_.cameraY = cy;
  facts_.drawOriginX = ox;
  facts_.drawOriginY = oy;
  const bool ranges = facts_.mapScreenFlags & kMapFlagRangeShown;
  // The camera is in pixels and the origin in metatiles of 16. Masking wraps negatives: cx 0 with
  // ox 1 gives 496.
  const uint16_t h = static_cast<uint16_t>((cx - 16 * ox) & 511),
                 v = static_cast<uint16_t>((cy - 16 * oy) & 511);
  BgOffset(3, h, v);
  if (ranges) BgOffset(2, h, v);
  for (int my = cy / 16; my < cy / 16 + 16 && my < height_; ++my) {
    for (int mx = cx / 16; mx < cx / 16 + 16 && mx < width_; ++mx) {
      // Adding 16 before the second remainder keeps negatives in range: mx 0 with ox 1 gives 15,
      // so column 30, at pixel 240. A scroll of 496 on a map 256 pixels wide starts there too.
      const int column = 2 * (((mx - ox) % 16 + 16) % 16), row = 2 * (((my - oy) % 16 + 16) % 16);
      uint16_t entries[4];
      TerrainEntries(mx, my, entries);
      const uint32_t terrain = kTerrainScreenBlock * 0x800;
      Vram16(terrain + (row * 32 + column) * 2, entries[0]);
      Vram16(terrain + (row * 32 + column + 1) * 2, entries[1]);
      Vram16(terrain + ((row + 1) * 32 + column) * 2, entries[2]);
      Vram16(terrain + ((row + 1) * 32 + column + 1) * 2, entries[3]);
      if (!ranges) continue;
      RangeEntries(mx, my, entries);
      const uint32_t squares = kRangeScreenBlock * 0x800;
      Vram16(squares + (row * 32 + column) * 2, entries[0]);
      Vram16(squares + (row * 32 + column + 1) * 2, entries[1]);
      Vram16(squares + ((row + 1) * 32 + column) * 2, entries[2]);
      Vram16(squares + ((row + 1) * 32 + column + 1) * 2, entries[3]);
    }
  }
}

void WideMapTest::ShowRanges(bool shown) {
  // The flag and the display register change together, so the facts agree with the layers shown.
  facts_.mapScreenFlags = shown ? kMapFlagRangeShown : 0;
  Display(static_cast<uint16_t>(shown ? kMapDisplay | kBg2Shown : kMapDisplay));
}
