// The widescreen view. Each frame it rebuilds the battle map's terrain (and
// range) tile maps from the game's grids, checks that a background layer in
// VRAM shows them, and then renders the frame wider than the console's
// picture: the side columns come from the rebuilt maps and the map sprites.
#include "port/video/widescreen.h"

#include <algorithm>
#include <cstring>

#include "port/core/io_registers.h"
#include "port/video/console_frame.h"

namespace {

constexpr int kConsoleWidth = 240;
constexpr int kMaxFrameWidth = 320;
constexpr int kMaxMapCells = 64;
// Each map cell covers two by two background tiles, so 64 cells need 128 entries along each side
// of the map buffers.
constexpr int kMaxMapEntries = 2 * kMaxMapCells;
constexpr uint32_t kOpaqueBlack = 0xFF000000u;
// A left extra of 0 is a real placement, at the map's left edge, so "not placed" needs a value of
// its own; the accessors report it as 0.
constexpr int kNoLeftExtra = -1;

// Display control and background control bits the view asks for.
constexpr uint16_t kModeMask = 0x0007;
constexpr uint16_t kForcedBlank = 0x0080;
constexpr uint16_t kBg2On = 0x0400;
constexpr uint16_t kBg3On = 0x0800;
constexpr uint16_t kBgSizeMask = 0xC000;
constexpr uint16_t kBg256Colours = 0x0080;

// Palette banks of the terrain: visible cells from 6, cells under fog from 11.
constexpr uint16_t kVisibleBanks = 0x6000;
constexpr uint16_t kFogBanks = 0xB000;
// Range squares: blue where the unit can move, red where it can only reach.
constexpr uint16_t kMoveSquares = 0x4280;
constexpr uint16_t kRangeSquares = 0x5280;
// A red square drawn over something else uses the next four tiles.
constexpr uint16_t kRangeOverSquares = 0x5284;

int gCurrentSpriteTag = kSpriteTagInterface;
int gFrameWidth = kConsoleWidth;
int gLeftExtra = kNoLeftExtra;
uint8_t gPendingTags[kWideSpriteEntries];
uint8_t gPresentedTags[kWideSpriteEntries];

WidescreenMapSource gMapSource = nullptr;
WidescreenDescriptor gDescriptor;
// gDescriptor counts only while this is set; ComposeWideFrame clears it before it looks for the
// map layer.
bool gHasDescriptor = false;

// Rows are packed at twice the map's width, not at kMaxMapEntries. The descriptor's sources point
// into these buffers, so they must keep their contents until the frame is rendered.
uint16_t gTerrainMap[kMaxMapEntries * kMaxMapEntries];
uint16_t gRangeMap[kMaxMapEntries * kMaxMapEntries];
uint32_t gCentredFrame[kPpuLines * kMaxFrameWidth];

uint16_t Io16(uint32_t offset) {
  uint16_t v;
  std::memcpy(&v, GetPpuMemoryBinding().io + offset, sizeof v);
  return v;
}

uint16_t Vram16(uint32_t address) {
  uint16_t v;
  std::memcpy(&v, GetPpuMemoryBinding().vram + address, sizeof v);
  return v;
}

// The facts of a battle map that can be shown, or false.
bool ReadMapFacts(WidescreenMapFacts* facts) {
  *facts = {};
  // The facts are zeroed above, so a grid pointer the source leaves unset is null and fails the
  // test below.
  if (!gMapSource || !gMapSource(facts)) return false;
  return facts->battleMapRunning && facts->tileConfig && facts->metatile && facts->fog && facts->movement &&
         facts->range && facts->width >= 1 && facts->width <= kMaxMapCells && facts->height >= 1 &&
         facts->height <= kMaxMapCells;
}

// A metatile value past the end of the buffer reads as tile 0.
uint16_t TileConfigEntry(const WidescreenMapFacts& facts, uint32_t value, int corner) {
  const uint32_t offset = value * 2 + corner * 2;
  if (offset + 2 > facts.tileConfigBytes) return 0;
  uint16_t entry;
  std::memcpy(&entry, facts.tileConfig + offset, sizeof entry);
  return entry;
}

void BuildTerrainMap(const WidescreenMapFacts& facts) {
  const int columns = 2 * facts.width;
  for (int y = 0; y < facts.height; ++y) {
    const uint16_t* metatiles = facts.metatile[y];
    const uint8_t* fog = facts.fog[y];
    uint16_t* top = gTerrainMap + 2 * y * columns;
    uint16_t* bottom = top + columns;
    for (int x = 0; x < facts.width; ++x) {
      const uint32_t offset = metatiles[x] * 2u;
      uint16_t entries[4] = {0, 0, 0, 0};
      // The four corners are copied at once if they lie wholly inside the buffer. Near its end
      // each is checked alone: with 100 bytes and value 48, the corners at bytes 96 and 98 are
      // read and the other two become 0.
      if (offset + sizeof entries <= facts.tileConfigBytes) {
        std::memcpy(entries, facts.tileConfig + offset, sizeof entries);
      } else {
        for (int corner = 0; corner < 4; ++corner)
          entries[corner] = TileConfigEntry(facts, metatiles[x], corner);
      }
      // The bank is added to the entry's own bank bits, not put in their place: 0x1005 becomes
      // 0x7005 when visible and 0xC005 under fog.
      const uint16_t banks = fog[x] ? kVisibleBanks : kFogBanks;
      top[2 * x] = static_cast<uint16_t>(entries[0] + banks);
      top[2 * x + 1] = static_cast<uint16_t>(entries[1] + banks);
      bottom[2 * x] = static_cast<uint16_t>(entries[2] + banks);
      bottom[2 * x + 1] = static_cast<uint16_t>(entries[3] + banks);
    }
  }
}

void BuildRangeMap(const WidescreenMapFacts& facts) {
  const int columns = 2 * facts.width;
  for (int y = 0; y < facts.height; ++y) {
    const uint8_t* movement = facts.movement[y];
    const uint8_t* range = facts.range[y];
    uint16_t* top = gRangeMap + 2 * y * columns;
    uint16_t* bottom = top + columns;
    for (int x = 0; x < facts.width; ++x) {
      uint16_t base = 0;
      if (movement[x] < 0x80) {
        base = kMoveSquares;
      } else if (range[x] != 0) {
        base = kRangeSquares;
      }
      // A zero step keeps an empty cell at four zero entries; a move square gets 0x4280 and 0x4281
      // above 0x4282 and 0x4283.
      const uint16_t step = base ? 1 : 0;
      top[2 * x] = base;
      top[2 * x + 1] = static_cast<uint16_t>(base + step);
      bottom[2 * x] = static_cast<uint16_t>(base + 2 * step);
      bottom[2 * x + 1] = static_cast<uint16_t>(base + 3 * step);
    }
  }
}

// The value that equals `offset` modulo 256 and lies within -128..127 of
// the camera.
int32_t OriginNear(int32_t offset, int32_t camera) { return offset + ((camera - offset + 128) & ~255); }

// Frame columns of the picture and the map's edges in a wide frame.
struct WidePlacement {
  int leftExtra;
  int mapLeft;   // E1
  int mapRight;  // E2
};

// Works in map pixels until f, the picture's first frame column. With width 320, viewLeft 240 and
// a map 480 wide, the centred 40 would show columns past the map's right edge, so f becomes 320 +
// 240 - 480 = 80. With a map 256 wide and viewLeft 8, f is 8 + 32 = 40 and the map spans columns
// 32 to 288.
WidePlacement PlaceWideFrame(int width, const WidescreenDescriptor& d) {
  const int b = d.viewLeft;
  // The content is widened to take in the whole picture, even where the view runs past the map's
  // edges.
  const int c = std::min(d.contentLeft, b);
  const int e = std::max(d.contentRight, b + kConsoleWidth);
  const int half = (width - kConsoleWidth) / 2;
  int f;
  if (e - c < width) {
    f = (b - c) + (width - (e - c)) / 2;  // the whole map fits: centre it
  } else {
    // Neither start left of the map nor end right of it; the right edge wins.
    f = half;
    if (half > b - c) f = b - c;
    if (half < width + b - e) f = width + b - e;
  }
  WidePlacement p;
  p.leftExtra = std::clamp(f, 0, width - kConsoleWidth);
  p.mapLeft = std::clamp(c - b + p.leftExtra, 0, width);
  // Keeping mapRight at or above mapLeft keeps the black fills in ComposeWideFrame from running
  // backwards.
  p.mapRight = std::max(std::min(e - b + p.leftExtra, width), p.mapLeft);
  return p;
}

void SetWideState(int width, const WidePlacement& p, const WidescreenDescriptor& d) {
  gPpuWide = {};
  gPpuWide.active = true;
  gPpuWide.leftExtra = p.leftExtra;
  for (int bg = 0; bg < 4; ++bg) {
    gPpuWide.sources[bg] = d.source[bg];
    // A background without a matched tile map, such as a range layer that failed its check, is
    // flagged as missing.
    if (!d.source[bg].tileMap) gPpuWide.missingSources |= static_cast<uint8_t>(1 << bg);
  }
  const auto s16 = [](int v) { return static_cast<int16_t>(v); };
  const int lx = p.leftExtra;
  for (int i = 0; i < kWideSpriteEntries; ++i) {
    PpuWidePlacement& placement = gPpuWide.placements[i];
    switch (d.spriteTag[i]) {
      // The second value is the frame's right edge in picture columns: 280 for width 320 and left
      // extra 40. Map and wrapping sprites get the map's edges as bounds, all other tags the
      // picture's own.
      case kSpriteTagMap: placement = {s16(lx), s16(width - lx), s16(p.mapLeft), s16(p.mapRight), 0}; break;
      case kSpriteTagWrapping: placement = {s16(lx), 256, s16(p.mapLeft), s16(p.mapRight), 256}; break;
      default: placement = {s16(lx), s16(kConsoleWidth), s16(lx), s16(lx + kConsoleWidth), 0}; break;
    }
  }
}

void FillBlack(uint32_t* pixels, int stride, int from, int to) {
  for (int line = 0; line < kPpuLines; ++line)
    std::fill(pixels + line * stride + from, pixels + line * stride + to, kOpaqueBlack);
}

// The 240-pixel picture centred between black bars.
uint32_t* CentredFrame(int width) {
  const uint32_t* picture = RenderConsoleFrame(kConsoleWidth);
  // SetFrameWidth keeps the width even, so both bars are equally wide: 40 columns each at 320.
  const int column = (width - kConsoleWidth) / 2;
  for (int line = 0; line < kPpuLines; ++line) {
    std::copy_n(picture + line * kConsoleWidth, kConsoleWidth, gCentredFrame + line * width + column);
  }
  FillBlack(gCentredFrame, width, 0, column);
  FillBlack(gCentredFrame, width, column + kConsoleWidth, width);
  return gCentredFrame;
}

// The sprite-table entries from a console address on, within the table.
struct EntryRange {
  int first, end;
};

EntryRange Entries(uint32_t firstEntry, int count) {
  // Signed 64-bit arithmetic lets an address below the table give a negative index instead of
  // wrapping. At 8 bytes an entry, a start 16 bytes before the table with count 3 gives -2 to 1,
  // clamped to entry 0 alone.
  const int64_t first = (static_cast<int64_t>(firstEntry) - kWideSpriteTableAddress) / 8;
  return {static_cast<int>(std::clamp<int64_t>(first, 0, kWideSpriteEntries)),
          static_cast<int>(std::clamp<int64_t>(first + count, 0, kWideSpriteEntries))};
}

}  // namespace

void SetWidescreenMapSource(WidescreenMapSource source) { gMapSource = source; }

uint32_t* ComposeWideFrame(int* width) {
  const int w = gFrameWidth;
  *width = w;
  // Dropping the old descriptor first means that a frame whose map layer isn't found falls back to
  // the centred picture instead of reusing stale sources.
  gHasDescriptor = false;
  if (w == kConsoleWidth) {
    gLeftExtra = kNoLeftExtra;
    return RenderConsoleFrame(kConsoleWidth);
  }
  LocateMapLayerForWidescreen();
  if (!gHasDescriptor) {
    gLeftExtra = kNoLeftExtra;
    return CentredFrame(w);
  }
  const WidePlacement p = PlaceWideFrame(w, gDescriptor);
  gLeftExtra = p.leftExtra;
  SetWideState(w, p, gDescriptor);
  uint32_t* pixels = RenderConsoleFrame(w);
  // The wide state is reset once the frame is rendered, so it doesn't carry over into a later
  // console-width render.
  gPpuWide = {};
  FillBlack(pixels, w, 0, p.mapLeft);
  FillBlack(pixels, w, p.mapRight, w);
  return pixels;
}

void SetFrameWidth(int width) {
  // Clamping comes before rounding: 400 becomes 320 and 255 becomes 254. The lower limit is even,
  // so rounding can't go below it.
  const int w = std::clamp(width, kConsoleWidth, kMaxFrameWidth) & ~1;
  // The old left extra belongs to the old width; keeping it would make WidescreenRightExtra mix
  // the two until the next frame is composed.
  if (w != gFrameWidth) gLeftExtra = kNoLeftExtra;
  gFrameWidth = w;
}

int FrameWidth() { return gFrameWidth; }
int WidescreenLeftExtra() { return gLeftExtra == kNoLeftExtra ? 0 : gLeftExtra; }
int WidescreenRightExtra() {
  return gLeftExtra == kNoLeftExtra ? 0 : gFrameWidth - gLeftExtra - kConsoleWidth;
}

int CurrentSpriteTag() { return gCurrentSpriteTag; }
void SetCurrentSpriteTag(int tag) { gCurrentSpriteTag = tag; }

// Tags wait in gPendingTags until CommitSpriteTags publishes them, so a frame composed in between
// still sees the tags of the sprites last uploaded.
void TagSpriteEntries(uint32_t firstEntry, int count) {
  const EntryRange r = Entries(firstEntry, count);
  for (int i = r.first; i < r.end; ++i) gPendingTags[i] = static_cast<uint8_t>(gCurrentSpriteTag);
}

void CommitSpriteTags(uint32_t firstEntry, int count) {
  const EntryRange r = Entries(firstEntry, count);
  for (int i = r.first; i < r.end; ++i) {
    gPresentedTags[i] = gPendingTags[i];
    // Zero is the interface tag, so an entry that isn't tagged again before the next commit falls
    // back to staying inside the picture.
    gPendingTags[i] = 0;
  }
}

int PresentedSpriteTag(int entry) {
  return entry >= 0 && entry < kWideSpriteEntries ? gPresentedTags[entry] : kSpriteTagInterface;
}

void SubmitWidescreenDescriptor(const WidescreenDescriptor& descriptor) {
  gDescriptor = descriptor;
  gHasDescriptor = true;
}

const WidescreenDescriptor* SubmittedWidescreenDescriptor() {
  return gHasDescriptor ? &gDescriptor : nullptr;
}

bool MatchMapLayer(WidescreenBgSource* source, int bg, const uint16_t* expected, int width, int height) {
  WidescreenMapFacts facts;
  if (!ReadMapFacts(&facts)) return false;
  const uint16_t control = Io16(kRegBgControl + 2 * bg);
  // The comparison below assumes a single 32 by 32 screen block of 16-colour tiles, so other
  // layouts are refused.
  if (control & (kBgSizeMask | kBg256Colours)) return false;
  const int32_t h = Io16(kRegBgOffset + 4 * bg) & 511;
  const int32_t v = Io16(kRegBgOffset + 4 * bg + 2) & 511;
  // The scroll is only known modulo the layer's 256 pixels; the camera picks the right repeat.
  // With h 44, draw origin 0 and camera 300, ox is 44 + 256 = 300.
  const int32_t ox = OriginNear(h + 16 * facts.drawOriginX, facts.cameraX);
  const int32_t oy = OriginNear(v + 16 * facts.drawOriginY, facts.cameraY);

  const uint32_t screenBase = ((control >> 8) & 0x1F) * 0x800;
  // Red squares over something else are the same squares.
  const auto same = [bg](uint16_t e) {
    // For example, 0x5286 is compared as 0x5282, the entry BuildRangeMap writes.
    return bg == 2 && (e & ~3) == kRangeOverSquares ? static_cast<uint16_t>(e - 4) : e;
  };
  int compared = 0, mismatches = 0;
  for (int r = 0; r < kPpuLines; r += 8) {
    const int32_t y = oy + r;
    if (y < 0 || y >= height * 8) continue;
    // Rows wrap after 32 tiles of 64 bytes each: v 250 and r 8 give 258 / 8 = 32, which is row 0.
    const uint32_t vramRow = screenBase + (((v + r) / 8) % 32) * 64;
    for (int k = 0; k < kConsoleWidth / 8; ++k) {
      const int32_t x = ox + 8 * k;
      // Positions outside the map aren't counted either way, so a view hanging over an edge is
      // judged by its map part alone.
      if (x < 0 || x >= width * 8) continue;
      const uint16_t shown = Vram16(vramRow + ((h / 8 + k) % 32) * 2);
      ++compared;
      if (same(shown) != same(expected[(y / 8) * width + x / 8])) ++mismatches;
    }
  }
  // Up to a tenth of the compared tiles may differ: 60 of 600 pass, 61 don't. A view with no map
  // tile in it fails, and source stays untouched on every failure.
  if (compared == 0 || 10 * mismatches > compared) return false;
  *source = {expected, width, height, ox, oy, h, v};
  return true;
}

void LocateMapLayerForWidescreen() {
  const uint16_t display = Io16(kRegDisplayControl);
  if ((display & kModeMask) != 0 || (display & kForcedBlank) || !(display & kBg3On)) return;
  WidescreenMapFacts facts;
  if (!ReadMapFacts(&facts)) return;

  WidescreenDescriptor d = {};
  BuildTerrainMap(facts);
  const int columns = 2 * facts.width, rows = 2 * facts.height;
  // Without a terrain match nothing is submitted, and ComposeWideFrame shows the centred picture.
  if (!MatchMapLayer(&d.source[3], 3, gTerrainMap, columns, rows)) return;
  if ((facts.mapScreenFlags & kMapFlagRangeShown) && (display & kBg2On)) {
    BuildRangeMap(facts);
    // The result is ignored on purpose: a failed match leaves source[2] empty, and the frame is
    // still placed by the terrain alone.
    MatchMapLayer(&d.source[2], 2, gRangeMap, columns, rows);
  }
  std::copy_n(gPresentedTags, kWideSpriteEntries, d.spriteTag);
  // The matched origin, not the camera, sets the view, so the side columns line up with what VRAM
  // shows.
  d.viewLeft = d.source[3].originX;
  d.contentLeft = 0;
  d.contentRight = facts.width * 16;
  SubmitWidescreenDescriptor(d);
}
