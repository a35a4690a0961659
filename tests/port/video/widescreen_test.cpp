/*
 * Checks the widescreen view against a synthetic battle map, both through finished frames and
 * through its single steps: layer matching, the submitted descriptor and sprite tags. A picture
 * test builds the map, draws it into VRAM for a camera, sets the frame width and composes; the
 * pixels are then compared with colours worked out from the map data, not from VRAM. The scene's
 * facts, registers and VRAM are shared by all these steps, so a test that loops over cases redraws
 * or resets what the previous case changed. Sprite tests must also tag entries and commit the tags
 * before composing.
 */
#include "port/video/widescreen.h"

#include <cstring>
#include <vector>

#include "port/video/console_frame.h"
#include "tests/port/video/wide_map_scene.h"

namespace {

constexpr uint32_t kBlack = 0xFF000000u;
// A screen block is 0x800 bytes, so block 14 starts at VRAM offset 0x7000.
constexpr uint32_t kTerrainBlock = kTerrainScreenBlock * 0x800;

// Each channel lies in 1..30, so no scene colour is black and a map pixel cannot pass for a bar.
// Colours repeat after 30 indices.
uint16_t SceneColourOf(int i) { return Rgb15(1 + (i * 7) % 30, 1 + (i * 13) % 30, 1 + (i * 5) % 30); }

class WidescreenTest : public WideMapTest {
 protected:
  // One frame through the view; its width and pixels stay for At().
  void Compose() { pixels_ = ComposeWideFrame(&width_out_); }
  // Valid only after Compose(), whose returned width is also the row stride.
  uint32_t Wide(int x, int line) const { return pixels_[line * width_out_ + x]; }

  // The colour the map shows at map pixel (px, py): the range squares when
  // shown and present, else the terrain.
  uint32_t MapPixel(int px, int py, bool ranges = false) const {
    // Corners count 0 and 1 across the top of the cell, 2 and 3 across the bottom. Map pixel (42,
    // 0) is in cell 2, and 42 / 8 = 5 is odd, so it takes corner 1. Coordinates must not be
    // negative.
    const int cx = px / 16, cy = py / 16, corner = ((py / 8) % 2) * 2 + (px / 8) % 2;
    uint16_t entries[4];
    uint16_t entry = 0;
    if (ranges) {
      RangeEntries(cx, cy, entries);
      entry = entries[corner];
    }
    // Entry 0 means no square here. It is also the value left when ranges are not asked for, so
    // both cases fall through to the terrain.
    if (!entry) {
      TerrainEntries(cx, cy, entries);
      entry = entries[corner];
    }
    const int t = entry & 0x3FF;
    // Bits 10 and 11 mirror the tile within its own 8 pixels: with the horizontal bit set, pixel 2
    // reads tile column 5.
    const int fx = (entry & 0x400) ? 7 - px % 8 : px % 8;
    const int fy = (entry & 0x800) ? 7 - py % 8 : py % 8;
    // The same pattern as the scene's tile pixels. It yields 1..15 and never the transparent index
    // 0; tile 5 at (2, 1) gives 1 + 19 % 15 = 5.
    const int index = 1 + (t * 3 + fx + 2 * fy) % 15;
    // The top four bits select a bank of 16 colours, so an entry of 0x6000 starts at colour 96.
    return PixelOf(SceneColourOf((entry >> 12) * 16 + index));
  }

  // Every column from `first` to `last` - 1 of the listed lines shows the
  // map with the picture's column 0 at map x `viewLeft`.
  void ExpectMapColumns(int first, int last, int leftExtra, int viewLeft, int viewTop, bool ranges = false) {
    for (int line : {0, 1, 77, 159}) {
      for (int c = first; c < last; ++c) {
        SCOPED_TRACE(testing::Message() << "column " << c << ", line " << line);
        // With a left extra of 22 and the view at map x 64, frame column 0 shows map x 42. A
        // failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ(Wide(c, line), MapPixel(viewLeft - leftExtra + c, viewTop + line, ranges));
      }
    }
  }
  void ExpectBlackColumns(int first, int last) {
    for (int line : {0, 80, 159}) {
      for (int c = first; c < last; ++c) {
        SCOPED_TRACE(testing::Message() << "column " << c << ", line " << line);
        ASSERT_EQ(Wide(c, line), kBlack);
      }
    }
  }

  // A 16x16 sprite of colour index 1 at entry 0 with the given tag.
  void TaggedSprite(int x, int y, int tag) {
    // Four tiles of 32 bytes make up 16 x 16 pixels at 4 bits each, and 0x11 sets two pixels to
    // index 1.
    std::memset(mem_->vram + 0x10000, 0x11, 4 * 32);
    // X takes the low nine bits, so 500 stands for -12; bit 14 selects the 16 x 16 size.
    Sprite(0, static_cast<uint16_t>(y), static_cast<uint16_t>(x | 1 << 14), 0);
    SetCurrentSpriteTag(tag);
    TagSpriteEntries(kWideSpriteTableAddress, 1);
    // Going back to the interface tag keeps the caller's tag from reaching entries tagged later.
    // The commit then makes the pending tags visible to the compositor.
    SetCurrentSpriteTag(kSpriteTagInterface);
    CommitSpriteTags(kWideSpriteTableAddress, kWideSpriteEntries);
  }
  // Sprite colours follow the 256 background colours in the palette.
  uint32_t SpritePixel() const { return PixelOf(SceneColourOf(256 + 1)); }

  // Points into the buffer returned by the compositor; the fixture does not own it.
  uint32_t* pixels_ = nullptr;
  int width_out_ = 0;
};

// Requests are limited to 240..320 and then lose an odd last column, so 283 gives 282 and 241
// gives 240.
TEST_F(WidescreenTest, SetFrameWidthClampsAndRoundsDownToEven) {
  struct Case {
    int requested, width;
  } cases[] = {{241, 240}, {283, 282}, {400, 320}, {255, 254}, {0, 240}, {-5, 240}, {320, 320}, {284, 284}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.requested);
    SetFrameWidth(c.requested);
    EXPECT_EQ(FrameWidth(), c.width);
  }
}

TEST_F(WidescreenTest, PlacesThePictureAndTheMapEdgesInTheWideFrame) {
  struct Case {
    const char* name;
    int width, cells, cameraX;
    // The extras total the width minus 240 and are split evenly until the map runs out on one
    // side: camera 16 at width 320 leaves 16 on the left and 64 on the right. A map narrower than
    // the frame is centred instead: 18 cells are 288 pixels, so the bars are 16 wide and camera 48
    // puts the picture at 16 + 48 = 64.
    int leftExtra, mapLeft, mapRight;
  } cases[] = {
      {"a 15-cell map is centred", 284, 15, 0, 22, 22, 262},
      {"30 cells, view at the left edge", 284, 30, 0, 0, 0, 284},
      {"30 cells, view at the right edge", 284, 30, 240, 44, 0, 284},
      {"30 cells, view in the middle", 320, 30, 120, 40, 0, 320},
      {"30 cells, view near the left edge", 320, 30, 16, 16, 0, 320},
      {"18 cells are centred at 320", 320, 18, 48, 64, 16, 304},
      {"16 cells just wider than the picture", 284, 16, 16, 30, 14, 270},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BuildMap(c.cells, 12);
    DrawView(c.cameraX, 16);
    SetFrameWidth(c.width);
    Compose();
    ASSERT_EQ(width_out_, c.width);
    EXPECT_EQ(WidescreenLeftExtra(), c.leftExtra);
    EXPECT_EQ(WidescreenRightExtra(), c.width - c.leftExtra - 240);
    // The three ranges together cover every column, so a map edge off by one fails on one side or
    // the other.
    ExpectBlackColumns(0, c.mapLeft);
    ExpectBlackColumns(c.mapRight, c.width);
    ExpectMapColumns(c.mapLeft, c.mapRight, c.leftExtra, c.cameraX, 16);
  }
}

TEST_F(WidescreenTest, ScrolledViewsShowTheSameMapInTheSideColumns) {
  // Cameras between tiles, origins left behind by earlier full redraws.
  struct Case {
    // Camera (37, 21) with origin (0, 0) is already in cell (2, 1), so the layer's scroll carries
    // the whole distance since the redraw.
    int cameraX, cameraY, originX, originY;
  } cases[] = {{100, 3, 6, 0}, {37, 21, 0, 0}, {133, 30, 5, 1}, {200, 32, 12, 2}};
  BuildMap(30, 12, true);
  SetFrameWidth(300);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "camera " << c.cameraX << "," << c.cameraY);
    DrawView(c.cameraX, c.cameraY, c.originX, c.originY);
    Compose();
    const int lx = WidescreenLeftExtra();
    // Zero extras would mean the map was not recognised and the frame fell back to the centred
    // picture.
    ASSERT_GT(lx + WidescreenRightExtra(), 0);
    ExpectMapColumns(0, 300, lx, c.cameraX, c.cameraY);
  }
}

TEST_F(WidescreenTest, TheDescriptorNamesTheMatchedLayersAndTheMapsExtent) {
  BuildMap(30, 12);
  ShowRanges(true);
  DrawView(100, 20, 5, 1);
  SetCurrentSpriteTag(kSpriteTagMap);
  // Entries are 8 bytes long, so this tags entries 3 and 4.
  TagSpriteEntries(kWideSpriteTableAddress + 8 * 3, 2);
  SetCurrentSpriteTag(kSpriteTagInterface);
  CommitSpriteTags(kWideSpriteTableAddress, kWideSpriteEntries);
  // Called directly because composing a frame drops the descriptor, as the end of this test shows.
  LocateMapLayerForWidescreen();
  const WidescreenDescriptor* d = SubmittedWidescreenDescriptor();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->viewLeft, 100);
  EXPECT_EQ(d->contentLeft, 0);
  EXPECT_EQ(d->contentRight, 480);
  // Thirty cells of 16 pixels; the sources below hold two entries per cell each way, hence 60 x
  // 24.
  EXPECT_EQ(d->source[3].width, 60);
  EXPECT_EQ(d->source[3].height, 24);
  EXPECT_EQ(d->source[3].originY, 20);
  // The scroll since the redraw at cell (5, 1): 100 - 80 = 20 across and 20 - 16 = 4 down.
  EXPECT_EQ(d->source[3].referenceH, 20);
  EXPECT_EQ(d->source[3].referenceV, 4);
  EXPECT_NE(d->source[2].tileMap, nullptr);
  EXPECT_NE(d->source[2].tileMap, d->source[3].tileMap);
  EXPECT_EQ(d->source[0].tileMap, nullptr);
  EXPECT_EQ(d->source[1].tileMap, nullptr);
  EXPECT_EQ(d->spriteTag[2], kSpriteTagInterface);
  EXPECT_EQ(d->spriteTag[3], kSpriteTagMap);
  EXPECT_EQ(d->spriteTag[4], kSpriteTagMap);
  EXPECT_EQ(d->spriteTag[5], kSpriteTagInterface);
  // Each frame starts without one.
  Display(1);
  int width = 0;
  // Mode 1 cannot show the map, so no new descriptor replaces the old one and a leftover would be
  // seen.
  ComposeWideFrame(&width);
  EXPECT_EQ(SubmittedWidescreenDescriptor(), nullptr);
}

TEST_F(WidescreenTest, MetatilesPastTheTileConfigurationReadAsTileZero) {
  BuildMap(30, 12);
  DrawView(0, 0);
  // Cells (20, 3) and (21, 3) lie outside the 240-pixel view, so the layer
  // still matches while they name entries past the configuration's end.
  // The configuration ends 4 bytes into the last metatile's entries: its first
  // two entries are read, the others and those of 0xFFFC are tile 0.
  const uint16_t straddling = static_cast<uint16_t>((tileConfig_.size() - 4) / 2);
  // A metatile value is the index of its first 16-bit entry, and metatiles have four entries each,
  // so it must be a multiple of 4.
  ASSERT_EQ(straddling % 4, 0);
  const uint16_t first = 0x0123, second = 0x0234;
  // Written after DrawView, so VRAM keeps the old entries and only the rebuilt map sees the
  // change.
  std::memcpy(tileConfig_.data() + tileConfig_.size() - 4, &first, 2);
  std::memcpy(tileConfig_.data() + tileConfig_.size() - 2, &second, 2);
  metatiles_[3 * 30 + 20] = straddling;
  metatiles_[3 * 30 + 21] = 0xFFFC;
  LocateMapLayerForWidescreen();
  const WidescreenDescriptor* d = SubmittedWidescreenDescriptor();
  ASSERT_NE(d, nullptr);
  const uint16_t* terrain = d->source[3].tileMap;
  // Two entries per cell put cell (20, 3) at columns 40 and 41 of rows 6 and 7.
  const auto at = [&](int column, int row) { return terrain[row * 60 + column]; };
  // The rebuilt entry adds palette bank 6 for a visible cell: 0x0123 becomes 0x6123.
  EXPECT_EQ(at(40, 6), first + 0x6000);
  EXPECT_EQ(at(41, 6), second + 0x6000);
  EXPECT_EQ(at(40, 7), 0x6000);
  EXPECT_EQ(at(41, 7), 0x6000);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(at(42 + k % 2, 6 + k / 2), 0x6000) << k;
}

TEST_F(WidescreenTest, TheWidthOfTheConsoleRendersThePictureAlone) {
  BuildMap(30, 12);
  DrawView(64, 0);
  SetFrameWidth(240);
  Compose();
  EXPECT_EQ(width_out_, 240);
  EXPECT_EQ(WidescreenLeftExtra(), 0);
  EXPECT_EQ(WidescreenRightExtra(), 0);
  ExpectMapColumns(0, 240, 0, 64, 0);
}

TEST_F(WidescreenTest, FramesWithoutTheBattleMapAreCentredBetweenBlackBars) {
  struct Case {
    const char* name;
    void (*change)(WidescreenTest&);
  } cases[] = {
      {"display mode 1", [](WidescreenTest& t) { t.Display(kMapDisplay | 1); }},
      {"display mode 2", [](WidescreenTest& t) { t.Display(kMapDisplay | 2); }},
      {"background 3 off", [](WidescreenTest& t) { t.Display(kMapDisplay & ~(1 << 11)); }},
      {"forced blank", [](WidescreenTest& t) { t.Display(kMapDisplay | 0x80); }},
      {"no map source answer", [](WidescreenTest& t) { t.sourceAnswers_ = false; }},
      {"battle map not running", [](WidescreenTest& t) { t.facts_.battleMapRunning = false; }},
      {"no fog grid", [](WidescreenTest& t) { t.facts_.fog = nullptr; }},
      {"no range grid", [](WidescreenTest& t) { t.facts_.range = nullptr; }},
      {"no movement grid", [](WidescreenTest& t) { t.facts_.movement = nullptr; }},
      {"no metatile map", [](WidescreenTest& t) { t.facts_.metatile = nullptr; }},
      {"a map 65 cells wide", [](WidescreenTest& t) { t.facts_.width = 65; }},
      {"a map 0 cells high", [](WidescreenTest& t) { t.facts_.height = 0; }},
      {"terrain layer with 256-colour tiles",
       [](WidescreenTest& t) { t.BgControl(3, kTerrainControl | 0x80); }},
      {"terrain layer 512 wide", [](WidescreenTest& t) { t.BgControl(3, kTerrainControl | 0x4000); }},
      {"terrain not the map's",
       [](WidescreenTest& t) { std::memset(t.mem_->vram + kTerrainBlock, 0x33, 0x800); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Undoes the previous case's change to the facts, registers or VRAM; otherwise the first frame
    // below would not find the map.
    BuildMap(30, 12);
    Display(kMapDisplay);
    BgControl(3, kTerrainControl);
    sourceAnswers_ = true;
    DrawView(64, 0);
    SetFrameWidth(284);
    Compose();  // a frame with the map first: the left extra is set
    ASSERT_EQ(WidescreenLeftExtra(), 22);
    c.change(*this);
    Compose();
    // The picture still sits 22 columns in, but without a map the extras are reported as 0.
    EXPECT_EQ(WidescreenLeftExtra(), 0);
    EXPECT_EQ(WidescreenRightExtra(), 0);
    // Copied before the console frame is rendered, so the comparison holds even if both renderers
    // share a buffer.
    std::vector<uint32_t> wide(pixels_, pixels_ + 284 * 160);
    const uint32_t* picture = RenderConsoleFrame(240);
    for (int line : {0, 80, 159}) {
      for (int x = 0; x < 284; ++x) {
        const uint32_t expected = x < 22 || x >= 262 ? kBlack : picture[line * 240 + x - 22];
        ASSERT_EQ(wide[line * 284 + x], expected) << "column " << x << ", line " << line;
      }
    }
  }
}

TEST_F(WidescreenTest, AChangedWidthForgetsTheLeftExtra) {
  BuildMap(30, 12);
  DrawView(64, 0);
  SetFrameWidth(284);
  Compose();
  ASSERT_EQ(WidescreenLeftExtra(), 22);
  SetFrameWidth(285);  // the same even width
  EXPECT_EQ(WidescreenLeftExtra(), 22);
  // A new even width invalidates the extras until the next composed frame.
  SetFrameWidth(300);
  EXPECT_EQ(WidescreenLeftExtra(), 0);
  EXPECT_EQ(WidescreenRightExtra(), 0);
}

TEST_F(WidescreenTest, MatchMapLayerAcceptsUpToOneMismatchInTen) {
  // A 5 x 5-cell map seen from its top-left corner: 10 x 10 entries compared.
  BuildMap(5, 5);
  std::vector<uint16_t> expected(10 * 10);
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 5; ++x) {
      uint16_t e[4];
      TerrainEntries(x, y, e);
      // Rows are 10 entries wide, so cell (1, 2) fills 42, 43, 52 and 53.
      expected[2 * y * 10 + 2 * x] = e[0];
      expected[2 * y * 10 + 2 * x + 1] = e[1];
      expected[(2 * y + 1) * 10 + 2 * x] = e[2];
      expected[(2 * y + 1) * 10 + 2 * x + 1] = e[3];
    }
  }
  struct Case {
    int mismatches;
    bool accepted;
  } cases[] = {{0, true}, {9, true}, {10, true}, {11, false}, {30, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mismatches << " of 100 differ");
    DrawView(0, 0);
    for (int i = 0; i < c.mismatches; ++i) {
      // Since 3 and 10 share no factor, ten steps visit ten different columns (0, 3, 6, 9, 2,
      // ...), and each pass damages a new entry. The count of differing entries is therefore
      // exact.
      const int row = i / 10, column = (i * 3) % 10;
      Vram16(kTerrainBlock + (row * 32 + column) * 2, 0x0ABC);
    }
    WidescreenBgSource source{};
    EXPECT_EQ(MatchMapLayer(&source, 3, expected.data(), 10, 10), c.accepted);
    if (c.accepted) {
      // The source refers to the caller's array instead of copying it, so the array must outlive
      // the source.
      EXPECT_EQ(source.tileMap, expected.data());
      EXPECT_EQ(source.width, 10);
      EXPECT_EQ(source.height, 10);
    } else {
      EXPECT_EQ(source.tileMap, nullptr);
    }
  }
  // Nothing compared: the camera is far from the map.
  DrawView(0, 0);
  // The map is only 80 pixels wide, so no entry overlaps the view. Zero mismatches out of zero
  // must not count as a match.
  facts_.cameraX = 2000;
  WidescreenBgSource source{};
  EXPECT_FALSE(MatchMapLayer(&source, 3, expected.data(), 10, 10));
}

TEST_F(WidescreenTest, MatchMapLayerTakesRedSquaresOverOthersAsRedSquares) {
  BuildMap(5, 5);
  // All entries differ from VRAM in tile number but share palette bank 5. The one-in-ten tolerance
  // cannot explain acceptance, and background 3 refuses the same data.
  std::vector<uint16_t> expected(10 * 10, 0x5281);
  std::vector<uint16_t> shown(32 * 32, 0x5285);
  std::memcpy(mem_->vram + kRangeScreenBlock * 0x800, shown.data(), shown.size() * 2);
  std::memcpy(mem_->vram + kTerrainBlock, shown.data(), shown.size() * 2);
  WidescreenBgSource source{};
  EXPECT_TRUE(MatchMapLayer(&source, 2, expected.data(), 10, 10));
  EXPECT_FALSE(MatchMapLayer(&source, 3, expected.data(), 10, 10));
}

TEST_F(WidescreenTest, MatchMapLayerMeasuresTheOriginNearTheCamera) {
  struct Case {
    // The origin is drawColumn * 16 + H, moved by multiples of 256 to lie nearest the camera,
    // because the layer repeats every 256 pixels. Column 15 with H 16 gives 256, which becomes 0
    // for camera 0; H 500 at column 0 becomes 500 - 512 = -12.
    int h, drawColumn, cameraX, originX;
  } cases[] = {{16, 15, 256, 256}, {24, 15, 264, 264}, {16, 15, 0, 0}, {100, 2, 130, 132}, {500, 0, 0, -12}};
  BuildMap(32, 10);
  std::vector<uint16_t> zeros(64 * 20, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "H " << c.h << ", camera " << c.cameraX);
    BgOffset(3, static_cast<uint16_t>(c.h), 0);
    facts_.drawOriginX = c.drawColumn;
    facts_.cameraX = c.cameraX;
    WidescreenBgSource source{};
    ASSERT_TRUE(MatchMapLayer(&source, 3, zeros.data(), 64, 20));
    EXPECT_EQ(source.originX, c.originX);
    // The reference keeps the register value itself, 500 included, without reducing it.
    EXPECT_EQ(source.referenceH, c.h);
  }
}

TEST_F(WidescreenTest, RangeSquaresShowInTheSideColumnsWhileShownAndMatching) {
  BuildMap(30, 12);
  SetFrameWidth(284);
  ShowRanges(true);
  DrawView(64, 0);
  Compose();
  ASSERT_EQ(WidescreenLeftExtra(), 22);
  ExpectMapColumns(0, 284, 22, 64, 0, true);

  // Flag set but the squares in VRAM are not the grids': only the terrain
  // reaches the side columns.
  std::memset(mem_->vram + kRangeScreenBlock * 0x800, 0, 0x800);
  Compose();
  ASSERT_EQ(WidescreenLeftExtra(), 22);
  ExpectMapColumns(0, 284, 22, 64, 0, false);

  // Squares drawn but the flag clear: not rebuilt, so not beside the picture.
  ShowRanges(true);
  // Redraws the squares cleared above before the flag is taken away.
  DrawView(64, 0);
  facts_.mapScreenFlags = 0;
  Compose();
  for (int line : {0, 40}) {
    // Column 0 is in the left extra and shows terrain only; column 30 is in the picture, where the
    // console's own layer still draws the squares.
    EXPECT_EQ(Wide(0, line), MapPixel(42, line, false));
    EXPECT_EQ(Wide(30, line), MapPixel(72, line, true));
  }
}

TEST_F(WidescreenTest, FoggedCellsUseTheFogPalettes) {
  BuildMap(30, 12, true);
  SetFrameWidth(320);
  DrawView(120, 0);
  Compose();
  ASSERT_EQ(WidescreenLeftExtra(), 40);
  // Covers map x 80 to 399, so fogged cells are compared in the picture and in both extras.
  ExpectMapColumns(0, 320, 40, 120, 0);
}

TEST_F(WidescreenTest, SpriteTagsDecideWhereASpriteMayBeDrawn) {
  // 30 cells with the view at the right edge: 44 columns on the left.
  BuildMap(30, 12);
  SetFrameWidth(284);
  DrawView(240, 0);
  struct Case {
    const char* name;
    int tag, x;
    // Pairs of first and end columns. X 500 is -12, so the sprite spans 32..48 in the frame; an
    // interface sprite loses everything before the picture's start at 44. X 230 lands at 274, and
    // the wrapping tag adds a copy 256 columns earlier, at 18.
    std::vector<int> spriteColumns;
  } cases[] = {
      {"map sprite left of the picture", kSpriteTagMap, 500, {32, 48}},
      {"interface sprite clipped at the picture", kSpriteTagInterface, 500, {44, 48}},
      {"map sprite in the right extra", kSpriteTagMap, 236, {280, 284}},
      {"interface sprite at the picture's right edge", kSpriteTagInterface, 236, {280, 284}},
      {"wrapping sprite with its copy", kSpriteTagWrapping, 230, {18, 34, 274, 284}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TaggedSprite(c.x, 20, c.tag);
    Compose();
    ASSERT_EQ(WidescreenLeftExtra(), 44);
    for (int x = 0; x < 284; ++x) {
      bool inside = false;
      for (size_t k = 0; k < c.spriteColumns.size(); k += 2)
        inside |= x >= c.spriteColumns[k] && x < c.spriteColumns[k + 1];
      const uint32_t expected = inside ? SpritePixel() : MapPixel(240 - 44 + x, 25);
      ASSERT_EQ(Wide(x, 25), expected) << "column " << x;
    }
  }
}

TEST_F(WidescreenTest, MapSpritesStayOffTheBlackBarsOfANarrowMap) {
  BuildMap(15, 12);
  SetFrameWidth(284);
  DrawView(0, 0);
  TaggedSprite(500, 20, kSpriteTagMap);  // 12 columns left of the picture
  Compose();
  ASSERT_EQ(WidescreenLeftExtra(), 22);
  for (int x = 0; x < 22; ++x) EXPECT_EQ(Wide(x, 25), kBlack) << x;
  // The sprite spans columns 10..26, and only 22 to 25 lie on the map.
  EXPECT_EQ(Wide(22, 25), SpritePixel());
  EXPECT_EQ(Wide(25, 25), SpritePixel());
  EXPECT_EQ(Wide(26, 25), MapPixel(4, 25));
}

TEST_F(WidescreenTest, TagsArePendingUntilTheirEntriesAreUploaded) {
  // A negative entry wraps in unsigned arithmetic to an address below the table, which is how the
  // out-of-table cases are formed.
  const auto address = [](int entry) { return kWideSpriteTableAddress + 8u * static_cast<uint32_t>(entry); };
  SetCurrentSpriteTag(kSpriteTagMap);
  TagSpriteEntries(address(5), 3);
  SetCurrentSpriteTag(kSpriteTagWrapping);
  TagSpriteEntries(address(126), 5);  // only 126 and 127 exist
  TagSpriteEntries(address(-2), 3);   // only entry 0
  SetCurrentSpriteTag(kSpriteTagInterface);
  EXPECT_EQ(PresentedSpriteTag(5), kSpriteTagInterface);

  // Only uploaded entries change: 6 and 7 were tagged together with 5 but stay pending until the
  // second commit.
  CommitSpriteTags(address(0), 6);  // entries 0..5
  EXPECT_EQ(PresentedSpriteTag(0), kSpriteTagWrapping);
  EXPECT_EQ(PresentedSpriteTag(1), kSpriteTagInterface);
  EXPECT_EQ(PresentedSpriteTag(5), kSpriteTagMap);
  EXPECT_EQ(PresentedSpriteTag(6), kSpriteTagInterface);

  CommitSpriteTags(address(6), 122);
  EXPECT_EQ(PresentedSpriteTag(6), kSpriteTagMap);
  EXPECT_EQ(PresentedSpriteTag(7), kSpriteTagMap);
  EXPECT_EQ(PresentedSpriteTag(8), kSpriteTagInterface);
  EXPECT_EQ(PresentedSpriteTag(126), kSpriteTagWrapping);
  EXPECT_EQ(PresentedSpriteTag(127), kSpriteTagWrapping);

  // An upload without new tags presents interface sprites again.
  CommitSpriteTags(address(0), 128);
  for (int i : {0, 5, 7, 127}) EXPECT_EQ(PresentedSpriteTag(i), kSpriteTagInterface) << i;
  // Addresses outside the table change nothing.
  SetCurrentSpriteTag(kSpriteTagMap);
  TagSpriteEntries(address(128), 4);
  TagSpriteEntries(address(-10), 4);
  // The range spans the whole table, so a tag wrongly stored by either call above would show up
  // here.
  CommitSpriteTags(address(-200), 400);
  for (int i = 0; i < 128; ++i) ASSERT_EQ(PresentedSpriteTag(i), kSpriteTagInterface) << i;
}

}  // namespace
