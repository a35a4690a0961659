// The second screen's views drawn from synthetic snapshots: the map's cell
// size and window, the hit regions each view records, the scaled map, the
// cursor's blink, the army list and golden canvases of whole frames.
#include "desktop/second_screen_views.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "desktop/second_screen.h"
#include "desktop/second_screen_assets.h"
#include "desktop/second_screen_font.h"
#include "desktop/second_screen_input.h"
#include "desktop/second_screen_snapshot.h"
#include "engine/core/proc.h"
#include "rules/mapview/map_sprites.h"
#include "tests/harness/rules_fixture.h"

namespace {

// Colours hold red in the lowest byte, then green, blue and alpha, the order in which Dump takes
// them apart: kFalls is red 0xFA, green 0x5A, blue 0x46.
constexpr uint32_t kBackground = 0xFF1E100E;
constexpr uint32_t kHighlight = 0xFF8C4A3A;
constexpr uint32_t kAccent = 0xFF5AD2FA;
constexpr uint32_t kWhite = 0xFFF8F0F0;
constexpr uint32_t kCursor = 0xFFFFFFFF;
constexpr uint32_t kFalls = 0xFF465AFA;
constexpr uint32_t kEnemyColour = 0xFF646EFF;
// InstallSprites writes three palettes of 16 two-byte colours from this address on, 32 bytes
// apart.
constexpr uint32_t kSpritePalettes = 0x087B13E4;

// The frame count that the drawing code is given as its clock. It stands still unless a test moves
// it, so the cursor's blink gives the same pixels on every run.
uint64_t gSecondScreenViewsNow = 0;
uint64_t SecondScreenViewsTestClock() { return gSecondScreenViewsNow; }

int gAllocations = 0;
// FailingOnceAllocate increments its count before comparing, so the first request is number 1 and
// a value of 0 here lets the requests through to malloc.
int gFailingAllocation = 0;  // the number of the one allocation that fails
void* FailingOnceAllocate(size_t bytes) {
  return ++gAllocations == gFailingAllocation ? nullptr : std::malloc(bytes);
}

// A test fills the snapshot with Map, AddUnit, Hover and Forecast, calls Draw, then reads pixels
// back through At and CountIn and hit regions from gSecondScreenView. Map has to come first, since
// it clears the whole snapshot. The view state, input, sprite table, clock and allocator are
// global, so whatever a test changes there has to be undone in TearDown.
class SecondScreenViewTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    // A failure here is fatal: the test body is skipped, though TearDown still runs.
    ASSERT_TRUE(LoadSecondScreenFont());
    ResetSecondScreenView();
    ResetSecondScreenInput();
    ClearUnitSpriteTextures();
    gSecondScreenViewsNow = 0;
    SetSecondScreenClock(SecondScreenViewsTestClock);
    snapshot_ = std::make_unique<OverlaySnapshot>();
    // Writes through rom_, which comes from the base fixture, so the base SetUp has to run first.
    InstallSprites();
  }

  void TearDown() override {
    // The entries point at graphics in this test's ROM image, so they are wiped before the base
    // fixture is torn down.
    std::memset(gMapSpriteTable, 0, sizeof gMapSpriteTable);
    gMapSpriteTableFound = 0;
    ClearUnitSpriteTextures();
    SetSecondScreenClock(nullptr);
    SetSecondScreenAllocator(nullptr);
    ResetSecondScreenView();
    ResetSecondScreenInput();
    RulesTest::TearDown();
  }

  // Sprite 1: 16 x 16, a ring of colour 1 around colour 2; sprite 2: 16 x 32
  // of colour 1. Sprite 3 has no graphics, so it shows as a square.
  void InstallSprites() {
    // In palette p, colour 1 fills one 5-bit channel: 0x001F (red), 0x03E0 (green) or 0x7C00
    // (blue). Colour 2 is white and the others stay 0, so a drawn pixel tells which palette was
    // used.
    for (int p = 0; p < 3; ++p) {
      for (int i = 0; i < 16; ++i) rom_.Builder().Put16(kSpritePalettes + 32 * p + 2 * i, 0);
      rom_.Builder().Put16(kSpritePalettes + 32 * p + 2, static_cast<uint16_t>(0x001F << (5 * p)));
      rom_.Builder().Put16(kSpritePalettes + 32 * p + 4, 0x7FFF);
    }
    // Three animation frames of four 8 x 8 tiles, 32 bytes a tile at four bits a pixel.
    std::vector<uint8_t> small(3 * 4 * 32, 0);
    for (int f = 0; f < 3; ++f) {
      for (int j = 0; j < 4; ++j) {
        for (int r = 0; r < 8; ++r) {
          for (int c = 0; c < 8; c += 2) {
            // Tiles 0 and 1 are the top half and 2 and 3 the bottom half; x and y are the pixel's
            // place in the whole 16 x 16 frame.
            const int x = 8 * (j % 2) + c, y = 8 * (j / 2) + r;
            // The ring's top edge lies at row 1 + f, one row lower in each frame, so the three
            // frames can be told apart.
            auto index = [&](int px) { return (px == 1 || px == 14 || y == 1 + f || y == 14) ? 1 : 2; };
            // A byte holds two pixels, the left one in its low half. For f = 1, j = 3, r = 2, c =
            // 4 the byte is 32 * 7 + 8 + 2 = 234 and holds pixels 12 and 13 of row 10.
            small[static_cast<size_t>(32 * (4 * f + j) + 4 * r + c / 2)] =
                static_cast<uint8_t>(index(x) | index(x + 1) << 4);
          }
        }
      }
    }
    const uint32_t smallAddress = rom_.AddCompressed(small);
    // Eight tiles a frame make 16 x 32 pixels, and the byte 0x11 is two pixels of colour 1.
    const uint32_t tallAddress = rom_.AddCompressed(std::vector<uint8_t>(3 * 8 * 32, 0x11));
    rom_.Install();
    std::memset(gMapSpriteTable, 0, sizeof gMapSpriteTable);
    gMapSpriteTableFound = 1;
    // The second field picks the shape: 0 for the 16 x 16 sprite, 1 for the 16 x 32 one.
    gMapSpriteTable[1] = {0, 0, ConsoleAddress<const void>(smallAddress)};
    gMapSpriteTable[2] = {0, 1, ConsoleAddress<const void>(tallAddress)};
    gMapSpriteTable[3] = {0, 0, nullptr};
  }

  // A valid snapshot of a width x height map; every cell a checker square
  // with a gradient, so scaling shows.
  OverlaySnapshot& Map(int width, int height) {
    // Clearing the record drops the units, the hovered unit, the forecast and the camera position,
    // so callers set those after this call.
    OverlaySnapshot& s = *snapshot_;
    s = {};
    s.valid = 1;
    std::strcpy(s.chapterTitle, "Ch.3 The Long Ford");
    s.turn = 7;
    s.phaseSide = 0;
    s.gold = 1234;
    s.playerPhaseWaiting = 1;
    s.mapWidth = width;
    s.mapHeight = height;
    picture_.assign(static_cast<size_t>(256) * width * height, 0);
    for (int y = 0; y < 16 * height; ++y) {
      for (int x = 0; x < 16 * width; ++x) {
        // Blue alternates from cell to cell, while red and green climb by 4 a pixel and start
        // again every 64 pixels, which is four cells.
        const uint32_t blue = ((x / 16 + y / 16) % 2) ? 0x90 : 0x30;
        picture_[static_cast<size_t>(y) * 16 * width + x] =
            0xFF000000u | blue << 16 | static_cast<uint32_t>((4 * y) & 0xFF) << 8 | ((4 * x) & 0xFF);
      }
    }
    s.mapPicture = picture_.data();
    // The scaled map is cached by revision. A new number on each call makes the next drawing
    // rebuild it instead of showing the picture of an earlier Map call.
    s.mapRevision = ++revision_;
    // The camera sees 240 pixels at most: 8 columns give 128, while 20 columns would give 320 and
    // are held to 240.
    s.viewWidth = std::min(240, 16 * width);
    std::strcpy(s.terrainName, "Plains");
    return s;
  }

  // Appends a unit and returns its record in the snapshot, so a caller can still set acted, boss
  // or hp on it. The reference names a slot that the next Map call clears.
  OverlayUnitRecord& AddUnit(int id, int side, int x, int y, const char* name, int sprite = 1) {
    OverlaySnapshot& s = *snapshot_;
    OverlayUnitRecord& u = s.units[s.unitCount++];
    u = {};
    u.id = static_cast<uint8_t>(id);
    u.side = static_cast<uint8_t>(side);
    u.x = static_cast<uint8_t>(x);
    u.y = static_cast<uint8_t>(y);
    u.hp = 18;
    u.maxHp = 24;
    // Gives levels 1 to 20: id 1 has level 2, id 130 has level 11.
    u.level = static_cast<uint8_t>(1 + id % 20);
    u.mapSpriteId = static_cast<uint8_t>(sprite);
    // Names longer than the record are cut to it, as the seam stores them.
    const size_t length = std::min(std::strlen(name), sizeof u.name - 1);
    std::memcpy(u.name, name, length);
    u.name[length] = '\0';
    std::strcpy(u.className, "Lancer");
    return u;
  }

  // Copies the unit as it is now, so later changes to its record do not reach the hovered one. It
  // also moves the cursor to the unit's cell, replacing any position set before.
  void Hover(const OverlayUnitRecord& unit) {
    OverlaySnapshot& s = *snapshot_;
    s.hoveredValid = 1;
    s.hovered = unit;
    s.cursorX = unit.x;
    s.cursorY = unit.y;
    s.experience = 42;
    s.power = 9, s.skill = 11, s.speed = 12, s.luck = 5, s.defense = 7, s.resistance = 2;
    s.movement = 5, s.constitution = 8, s.aid = 7;
    std::strcpy(s.statusName, "Sleep");
    s.itemCount = 2;
    s.items[0] = {"Iron Lance", 33, 45, 0, 1};
    s.items[1] = {"Vulnerary", 2, 3, 0, 0};
  }

  // The fields are filled by position, so they must follow the order of the record's declaration.
  // Golden hashes depend on these values.
  void Forecast() {
    OverlaySnapshot& s = *snapshot_;
    s.forecastValid = 1;
    s.forecast[0] = {"Ardent", "Iron Lance", 0, 18, 24, 7, 82, 3, 10, 6, 2, 0};
    s.forecast[1] = {"Brigand", "Steel Axe", 2, 12, 30, 9, 61, 0, 4, 3, 1, 1};
  }

  // Starts from a canvas of zeros, so a pixel that the drawing leaves out reads as 0 and not as
  // the previous frame's colour. The views are 1 for the map, 2 for the unit and 3 for the army.
  void Draw(int height, int view) {
    canvas_.assign(static_cast<size_t>(256) * height, 0);
    height_ = height;
    DrawSecondScreenSnapshot(snapshot_.get(), canvas_.data(), 256, height, view);
  }

  // Does no range check: x must lie in 0 to 255 and y within the height last given to Draw.
  uint32_t At(int x, int y) const { return canvas_[static_cast<size_t>(y) * 256 + x]; }

  // The right and bottom edges are exclusive, so a count can be compared directly with width times
  // height.
  int CountIn(int left, int top, int right, int bottom, uint32_t colour) const {
    int count = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) count += At(x, y) == colour;
    return count;
  }

  std::vector<int> RegionKinds() const {
    std::vector<int> kinds;
    for (int i = 0; i < gSecondScreenView.regionCount; ++i)
      kinds.push_back(gSecondScreenView.regions[i].kind);
    return kinds;
  }

  std::unique_ptr<OverlaySnapshot> snapshot_;
  // The snapshot's mapPicture points into this vector. Tests may overwrite its pixels, but
  // resizing it outside Map would leave that pointer dangling.
  std::vector<uint32_t> picture_;
  std::vector<uint32_t> canvas_;
  int height_ = 0;
  int revision_ = 0;
};

TEST_F(SecondScreenViewTest, CellSizeAndWindowFollowTheMapAndCanvas) {
  struct Case {
    const char* name;
    int mapWidth, mapHeight, canvasHeight;
    int viewLeft, viewTop;
    float cellSize;
    int firstColumn, firstRow, columns, rows;
  };
  // A canvas of height 448 leaves 380 rows for the map, 68 fewer, so 192 leaves 124. A 30 x 20 map
  // then gets min(256 / 30, 124 / 20) = 6.2. For 12 x 8 on 224 the limit is 156 / 8 = 19.5, which
  // drops to 16. A 60 x 40 map would fall below 6, so it is held at 6 and shows 42 x 20 cells.
  const Case cases[] = {
      {"8 x 8 on 256 x 448 is capped at 32", 8, 8, 448, 0, 0, 32, 0, 0, 8, 8},
      {"between 16 and 32 drops to 16", 12, 8, 224, 0, 0, 16, 0, 0, 12, 8},
      {"30 x 20 on 256 x 192 keeps a fraction", 30, 20, 192, 0, 0, 6.2f, 0, 0, 30, 20},
      {"60 x 40 windows at the top left", 60, 40, 192, 0, 0, 6, 0, 0, 42, 20},
      {"60 x 40 windows around the view", 60, 40, 192, 320, 240, 6, 6, 10, 42, 20},
      {"60 x 40 windows at the far corner", 60, 40, 192, 720, 480, 6, 18, 20, 42, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OverlaySnapshot& s = Map(c.mapWidth, c.mapHeight);
    // The camera position is in map pixels. At 320 the middle of a 240-pixel view is column 27.5,
    // and half of 42 columns to its left gives first column 6. At 720 the window stops at 60 - 42
    // = 18.
    s.viewLeft = c.viewLeft;
    s.viewTop = c.viewTop;
    const SecondScreenMapWindow m = SecondScreenMapLayout(s, 256, c.canvasHeight);
    EXPECT_FLOAT_EQ(m.cellSize, c.cellSize);
    EXPECT_EQ(m.firstColumn, c.firstColumn);
    EXPECT_EQ(m.firstRow, c.firstRow);
    EXPECT_EQ(m.columns, c.columns);
    EXPECT_EQ(m.rows, c.rows);
  }
}

TEST_F(SecondScreenViewTest, EachViewRecordsItsRegionsInDrawingOrder) {
  constexpr int K = kRegionKeyButton;
  struct Case {
    const char* name;
    bool valid;
    bool others;
    int view;
    std::vector<int> kinds;
  };
  // The three leading zeros are the view tabs and the six K entries the key buttons, present on
  // every page. The army view lists rows for the chosen faction alone, so the villager adds a tab
  // but no row.
  const Case cases[] = {
      {"idle page", false, false, 1, {0, 0, 0, K, K, K, K, K, K}},
      {"map", true, false, 1, {0, 0, 0, kRegionMap, K, K, K, K, K, K}},
      {"unknown view is the map", true, false, 7, {0, 0, 0, kRegionMap, K, K, K, K, K, K}},
      {"unit", true, false, 2, {0, 0, 0, K, K, K, K, K, K}},
      {"army",
       true,
       false,
       3,
       {0, 0, 0, kRegionFactionTab, kRegionFactionTab, kRegionListScroll, kRegionArmyRow, kRegionArmyRow, K,
        K, K, K, K, K}},
      {"army with others",
       true,
       true,
       3,
       {0, 0, 0, kRegionFactionTab, kRegionFactionTab, kRegionFactionTab, kRegionListScroll, kRegionArmyRow,
        kRegionArmyRow, K, K, K, K, K, K}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OverlaySnapshot& s = Map(8, 8);
    // The units are added even for the idle page: the valid flag by itself decides that nothing of
    // the battle is shown.
    s.valid = c.valid ? 1 : 0;
    AddUnit(1, 0, 2, 3, "Ardent");
    AddUnit(2, 0, 5, 1, "Bryn");
    AddUnit(130, 2, 6, 6, "Brigand");
    if (c.others) AddUnit(70, 1, 7, 7, "Villager");
    Draw(448, c.view);
    EXPECT_EQ(RegionKinds(), c.kinds);
  }

  // The rectangles and values of the last drawing (the army with others).
  const SecondScreenHitRegion* r = gSecondScreenView.regions;
  // In this drawing, entries 0 to 2 are view tabs, 3 to 5 faction tabs, 6 the scroll area, 7 and 8
  // the rows and 9 to 14 the buttons. r and the references below look into the live global array,
  // so they have to be checked before the next Draw.
  EXPECT_EQ(r[1].x, 48);
  EXPECT_EQ(r[1].value, 2);
  EXPECT_EQ(r[7].value, 2) << "a row carries its unit's cell";
  EXPECT_EQ(r[7].secondValue, 3);
  EXPECT_EQ(r[7].y, 35);
  EXPECT_EQ(r[7].h, 14);
  const SecondScreenHitRegion& first = r[9];
  EXPECT_EQ(first.x, 0);
  EXPECT_EQ(first.y, 448 - 22);
  // Six buttons share 256 pixels, which does not divide evenly: the first spans 0 to 42, and the
  // last starts at 5 * 256 / 6 = 213 and takes the remaining 43.
  EXPECT_EQ(first.w, 42);
  EXPECT_EQ(first.h, 22);
  EXPECT_EQ(first.value, 0x002);
  const SecondScreenHitRegion& last = r[14];
  EXPECT_EQ(last.x, 213);
  EXPECT_EQ(last.w, 43);
  EXPECT_EQ(last.value, 0x008);

  // The map's region: an 8 x 8 map at 32 pixels a cell, centred.
  Map(8, 8);
  Draw(448, 1);
  const SecondScreenHitRegion& map = gSecondScreenView.regions[3];
  EXPECT_EQ(map.x, 0);
  // The 256-pixel map is centred in the 380 rows below the 17 of the tab bar: 62 + 17 = 79.
  EXPECT_EQ(map.y, (380 - 256) / 2 + 17);
  EXPECT_EQ(map.w, 256);
  EXPECT_EQ(map.h, 256);
  EXPECT_EQ(gSecondScreenView.mapOriginY, map.y);
  EXPECT_FLOAT_EQ(gSecondScreenView.cellSize, 32);
}

TEST_F(SecondScreenViewTest, RegionsBeyondTheNinetySixthAreNotRecorded) {
  gSecondScreenView.regionCount = 0;
  // The values count up from 0, so finding 95 in the last slot shows that a full list drops new
  // regions and does not overwrite old ones.
  for (int i = 0; i < 100; ++i) AddSecondScreenHitRegion({i, 0, 1, 1, kRegionMap, i, 0});
  EXPECT_EQ(gSecondScreenView.regionCount, kSecondScreenMaxRegions);
  EXPECT_EQ(gSecondScreenView.regions[kSecondScreenMaxRegions - 1].value, kSecondScreenMaxRegions - 1);
}

TEST_F(SecondScreenViewTest, CursorHidesSixteenFramesOfEverySixtyFour) {
  struct Case {
    uint64_t frame;
    bool shown;
  };
  // Frames 0 to 47 of each 64 show the cursor and 48 to 63 hide it. So 111 = 64 + 47 is the last
  // shown frame of the second round and 112 the first hidden one.
  const Case cases[] = {{0, true},  {47, true},  {48, false},  {63, false},
                        {64, true}, {111, true}, {112, false}, {1000 * 64 + 50, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    OverlaySnapshot& s = Map(8, 8);
    s.cursorX = 3;
    s.cursorY = 2;
    // Has to be set before Draw, which picks the blink's phase from it.
    gSecondScreenViewsNow = c.frame;
    Draw(448, 1);
    const int x = gSecondScreenView.mapOriginX + 3 * 32;
    const int y = gSecondScreenView.mapOriginY + 2 * 32;
    EXPECT_EQ(At(x, y) == kCursor, c.shown);
    EXPECT_EQ(At(x + 1, y + 1) == kCursor, c.shown) << "two pixels thick at 32";
    EXPECT_EQ(At(x + 31, y + 31) == kCursor, c.shown);
  }
}

TEST_F(SecondScreenViewTest, ScaledMapAveragesThePictureAndRebuildsOnlyForNewKeys) {
  // 32 x 10 cells on 256 x 192: 8 pixels a cell, so each output pixel
  // averages two columns of alternating black and white.
  OverlaySnapshot& s = Map(32, 10);
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 512; ++x)
      picture_[static_cast<size_t>(y) * 512 + x] = x % 2 ? 0xFFFFFFFFu : 0xFF000000u;
  // A cursor off the map keeps its outline away from the pixel that is checked.
  s.cursorX = -1;
  Draw(192, 1);
  const int ox = gSecondScreenView.mapOriginX;
  const int oy = gSecondScreenView.mapOriginY;
  EXPECT_FLOAT_EQ(gSecondScreenView.cellSize, 8);
  // Black and white average to 127.5, cut down to 0x7F; alpha stays full.
  EXPECT_EQ(At(ox + 100, oy + 40), 0xFF7F7F7Fu);

  // A changed picture under the same revision keeps the cached map...
  std::fill(picture_.begin(), picture_.end(), 0xFF0000FFu);
  Draw(192, 1);
  EXPECT_EQ(At(ox + 100, oy + 40), 0xFF7F7F7Fu);
  // ...and a new revision rebuilds it.
  s.mapRevision = ++revision_;
  Draw(192, 1);
  EXPECT_EQ(At(ox + 100, oy + 40), 0xFF0000FFu);
}

// A failed allocation leaves the map area in the background colour for that
// frame; the next frame builds the map.
TEST_F(SecondScreenViewTest, AFailedAllocationLeavesTheMapToTheNextFrame) {
  struct Case {
    const char* name;
    int failing;
  };
  const Case cases[] = {{"the map's block", 1}, {"the column spans", 2}};
  SetSecondScreenAllocator(FailingOnceAllocate);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the map cached by the previous case, so this drawing has to allocate again.
    ResetSecondScreenView();
    OverlaySnapshot& s = Map(32, 10);
    for (int y = 0; y < 160; ++y)
      for (int x = 0; x < 512; ++x)
        picture_[static_cast<size_t>(y) * 512 + x] = x % 2 ? 0xFFFFFFFFu : 0xFF000000u;
    s.cursorX = -1;
    s.viewWidth = 512;  // the camera sees the whole map: no frame over it
    // Restarting the count just before Draw makes the drawing's own first request number 1.
    gAllocations = 0;
    gFailingAllocation = c.failing;
    Draw(192, 1);
    // The region is recorded even when the map could not be built, and it gives the area to
    // compare: 256 x 80 pixels here.
    const SecondScreenHitRegion* map = nullptr;
    for (int i = 0; i < gSecondScreenView.regionCount; ++i)
      if (gSecondScreenView.regions[i].kind == kRegionMap) map = &gSecondScreenView.regions[i];
    ASSERT_NE(map, nullptr);
    const int area = map->w * map->h;
    EXPECT_EQ(CountIn(map->x, map->y, map->x + map->w, map->y + map->h, kBackground), area);
    // The count runs on from the first drawing and is already past the failing number, so these
    // requests succeed.
    Draw(192, 1);
    EXPECT_EQ(CountIn(map->x, map->y, map->x + map->w, map->y + map->h, 0xFF7F7F7Fu), area);
  }
}

TEST_F(SecondScreenViewTest, UnitsWithoutATextureAreHalfSizeSquares) {
  Map(8, 8);
  AddUnit(130, 2, 1, 1, "Brigand", 3);
  Draw(448, 1);
  const int x = gSecondScreenView.mapOriginX + 32;
  const int y = gSecondScreenView.mapOriginY + 32;
  // Half of a 32-pixel cell is 16, centred with a margin of 8, so the square covers offsets 8 to
  // 23 and offset 24 is outside.
  EXPECT_EQ(CountIn(x, y, x + 32, y + 32, kEnemyColour), 16 * 16);
  EXPECT_EQ(At(x + 8, y + 8), kEnemyColour);
  EXPECT_EQ(At(x + 23, y + 23), kEnemyColour);
  EXPECT_NE(At(x + 24, y + 24), kEnemyColour);
}

TEST_F(SecondScreenViewTest, SpritesStandOnTheCellAndNeverCoverTheTabBar) {
  OverlaySnapshot& s = Map(8, 8);
  // A 16 x 32 sprite at 32 pixels a cell is 64 high: it rises a cell above
  // its own, into the tab bar when it stands on the top row.
  AddUnit(1, 0, 0, 0, "Tall", 2);
  AddUnit(2, 0, 3, 3, "Tall", 2);
  s.cursorX = -1;
  // 324 - 68 leaves 256 rows, exactly eight cells of 32, so no centring gap separates the map from
  // the bar.
  Draw(324, 1);  // 32 pixels a cell and the map right under the tab bar
  const int ox = gSecondScreenView.mapOriginX;
  const int oy = gSecondScreenView.mapOriginY;
  ASSERT_EQ(oy, 17);
  const uint32_t red = OverlayColour(0x001F);
  // Cell (3, 3): 32 x 64 pixels, rising from the cell's bottom edge.
  EXPECT_EQ(At(ox + 96, oy + 96 + 31), red);
  // The sprite fills rows oy + 64 to oy + 127; the checks below look one pixel above its top and
  // one to the right of it.
  EXPECT_EQ(At(ox + 96 + 31, oy + 96 - 32), red);
  EXPECT_NE(At(ox + 96, oy + 96 - 33), red);
  EXPECT_NE(At(ox + 96 + 32, oy + 96 - 32), red);
  EXPECT_EQ(At(ox, 16), red) << "the top row's sprite is cut at the tab bar";
  EXPECT_EQ(CountIn(0, 0, 256, 16, red), 0);

  // A player unit that has acted turns grey; an enemy keeps its colours.
  s.unitCount = 0;
  AddUnit(1, 0, 2, 2, "Done", 1).acted = 1;
  Draw(324, 1);
  EXPECT_EQ(CountIn(ox + 64, oy + 64, ox + 96, oy + 96, red), 0);
  // At two screen pixels to a sprite pixel, offset (2, 28) is sprite pixel (1, 14), a corner of
  // the ring. Equal red, green and blue there mean grey.
  const uint32_t grey = At(ox + 64 + 2, oy + 64 + 28);
  EXPECT_EQ(grey & 0xFF, (grey >> 8) & 0xFF);
  EXPECT_EQ(grey & 0xFF, (grey >> 16) & 0xFF);
}

TEST_F(SecondScreenViewTest, ArmyListTabsFallbackAndScrollLimits) {
  Map(20, 20);
  AddUnit(1, 0, 1, 1, "Ardent the Unyielding");  // longer than the 96-pixel field
  AddUnit(2, 0, 2, 1, "Bryn");
  // Both values are out of reach on purpose: there are no other units to list, and two rows of 14
  // pixels fit without scrolling.
  gSecondScreenView.faction = 2;
  gSecondScreenView.listScroll = 50;
  Draw(224, 3);
  EXPECT_EQ(gSecondScreenView.faction, 0) << "no others: back to the allies";
  EXPECT_EQ(gSecondScreenView.listScroll, 0) << "a short list does not scroll";
  EXPECT_EQ(CountIn(254, 35, 256, 224 - 22, 0xFFA08882u), 0) << "no scroll bar";
  for (int i = 0; i < gSecondScreenView.regionCount; ++i)
    EXPECT_FALSE(gSecondScreenView.regions[i].kind == kRegionFactionTab &&
                 gSecondScreenView.regions[i].value == 2);
  // The long name stops at whole characters within 96 pixels.
  EXPECT_GT(CountIn(12, 38, 108, 46, kWhite), 0);
  // The name field runs from x = 12 to 108, so white beyond it would mean the text overran its 96
  // pixels.
  EXPECT_EQ(CountIn(108, 35, 116, 49, kWhite), 0);

  // A long list scrolls no further than its end and shows a bar.
  for (int i = 0; i < 20; ++i) AddUnit(3 + i, 0, i, 5, "Soldier");
  gSecondScreenView.listScroll = 10000;
  Draw(224, 3);
  const int visible = 224 - 57;
  // The list then has 22 rows of 14 pixels, 308 in all, of which 167 are visible, so scrolling
  // ends at 141.
  EXPECT_EQ(gSecondScreenView.listScroll, 14 * 22 - visible);
  EXPECT_GT(CountIn(254, 35, 256, 35 + visible, 0xFFA08882u), 0);
}

TEST_F(SecondScreenViewTest, ForecastColumnShowsTheFallInRed) {
  Map(8, 8);
  OverlayBattleSide side = {"Ardent", "Iron Lance", 0, 6, 24, 7, 82, 3, 10, 6, 1, 0};
  OverlayBattleSide opponent = {"Brigand", "Steel Axe", 2, 30, 30, 3, 61, 0, 4, 3, 2, 0};
  struct Case {
    const char* name;
    int hp;
    bool falls;
  };
  // The damage is 6: HP 7 would leave 1 and shows no red, while HP 6 leaves nothing.
  const Case cases[] = {{"HP above the damage", 7, false}, {"HP equal to the damage", 6, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    side.hp = c.hp;
    canvas_.assign(256 * 224, kBackground);
    // The column function takes no canvas, so a whole drawing comes first to make canvas_ its
    // target. The fill after it wipes that page while keeping the same storage.
    DrawSecondScreenSnapshot(nullptr, canvas_.data(), 256, 224, 2);
    std::fill(canvas_.begin(), canvas_.end(), kBackground);
    DrawSecondScreenForecastColumn(side, opponent, 4, 30, 120);
    EXPECT_EQ(CountIn(4, 30 + 61, 124, 30 + 69, kFalls) > 0, c.falls);
  }
}

TEST_F(SecondScreenViewTest, HeldKeysLightTheirButtons) {
  Map(8, 8);
  PressSecondScreenKeys(0x001);
  Draw(224, 1);
  const int y = 224 - 10;
  // The second button starts at x = 42, so 44 lies just inside it and 4 inside the first.
  EXPECT_EQ(At(44, y), kAccent) << "A, the second button, is held";
  EXPECT_EQ(At(4, y), kHighlight);
}

TEST_F(SecondScreenViewTest, DrawingTakesItsOwnSnapshotAndKeepsIt) {
  // No battle map runs: the snapshot is not valid and the idle page shows.
  ProcSystemInit();
  ResetOverlaySnapshot();
  std::vector<uint32_t> canvas(256 * 224, 0);
  DrawSecondScreen(canvas.data(), 256, 224, 3);
  // Compares addresses: the view keeps a pointer to the shared snapshot, not a copy of it.
  EXPECT_EQ(gSecondScreenView.snapshot, BuildOverlaySnapshot());
  EXPECT_FALSE(gSecondScreenView.snapshot->valid);
  // View 3 was asked for, yet there are no faction tabs or rows: just the three view tabs and the
  // buttons.
  EXPECT_EQ(gSecondScreenView.regionCount, 3 + kSecondScreenButtonCount);
  EXPECT_EQ(canvas[0], 0xFF4E261Eu) << "the tab bar";
  EXPECT_EQ(canvas[100 * 256 + 4], kBackground);
}

// Whole frames, checked by eye once and pinned by their hash since. Set
// KVD_SECOND_SCREEN_DUMP to a directory to write them as PPM pictures.
uint64_t Fnv(const std::vector<uint32_t>& pixels) {
  // This is 64-bit FNV-1a, fed the bytes of a pixel from the lowest up, so the hash does not
  // depend on the machine's byte order.
  uint64_t h = 0xCBF29CE484222325ull;
  for (uint32_t p : pixels) {
    for (int i = 0; i < 4; ++i) {
      h ^= (p >> (8 * i)) & 0xFF;
      h *= 0x100000001B3ull;
    }
  }
  return h;
}

// Does nothing unless the variable is set. A file that cannot be opened is passed over in silence,
// since the pictures are an aid for the eye and no test result depends on them. Alpha is dropped,
// as PPM has none.
void Dump(const char* name, const std::vector<uint32_t>& pixels, int width, int height) {
  const char* directory = std::getenv("KVD_SECOND_SCREEN_DUMP");
  if (directory == nullptr) return;
  const std::string path = std::string(directory) + "/" + name + ".ppm";
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return;
  std::fprintf(file, "P6\n%d %d\n255\n", width, height);
  for (uint32_t p : pixels) {
    const unsigned char rgb[3] = {static_cast<unsigned char>(p), static_cast<unsigned char>(p >> 8),
                                  static_cast<unsigned char>(p >> 16)};
    std::fwrite(rgb, 1, 3, file);
  }
  std::fclose(file);
}

TEST_F(SecondScreenViewTest, GoldenCanvases) {
  enum Scene { kIdle, kMapWhole, kMapWindowed, kUnitForecast, kUnitStats, kArmyScrolled };
  struct Case {
    const char* name;
    Scene scene;
    int height;
    int view;
    uint64_t hash;
  };
  // The hashes cover all pixels, so a change to the font, the colours, the layout or the fixture's
  // data alters them. A mismatch prints the new hash in hex; look at the dumped picture before
  // replacing a value.
  const Case cases[] = {
      {"idle", kIdle, 224, 1, 0x44FF03D52F87A509ull},
      {"map_whole", kMapWhole, 256, 1, 0x1BAD8563CC6A9FD7ull},
      {"map_windowed", kMapWindowed, 192, 1, 0x69EA19FEB160362Eull},
      {"unit_forecast", kUnitForecast, 256, 2, 0x7F847D2EFDC94450ull},
      {"unit_stats", kUnitStats, 320, 2, 0xD5A4C7A96A9A66C9ull},
      {"army_scrolled", kArmyScrolled, 224, 3, 0x1D0BDAAD4EB840E9ull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the faction, scroll position and cached map that the previous case left behind.
    ResetSecondScreenView();
    gSecondScreenViewsNow = 5;
    OverlaySnapshot& s = Map(c.scene == kMapWindowed ? 60 : 12, c.scene == kMapWindowed ? 40 : 9);
    // The five units take different drawing paths: a plain one, a tall one that has acted, a boss,
    // a wounded one without graphics and one of the other side.
    AddUnit(1, 0, 2, 3, "Ardent");
    AddUnit(2, 0, 4, 3, "Bryn", 2).acted = 1;
    AddUnit(130, 2, 7, 5, "Brigand").boss = 1;
    AddUnit(131, 2, 8, 6, "Raider", 3).hp = 5;
    AddUnit(70, 1, 10, 1, "Villager");
    s.cursorX = 4;
    s.cursorY = 4;
    switch (c.scene) {
      case kIdle: s.valid = 0; break;
      case kMapWhole: Forecast(); break;
      case kMapWindowed:
        s.viewLeft = 320;
        s.viewTop = 240;
        // The window starts at column 6 and row 10, so this unit is inside it, while the five
        // above stand in rows 1 to 6 and are not.
        AddUnit(3, 0, 27, 25, "Cole");
        s.cursorX = 28;
        s.cursorY = 25;
        break;
      case kUnitForecast: Forecast(); break;
      case kUnitStats: Hover(s.units[0]); break;
      case kArmyScrolled:
        // With the two enemies above this makes 16 rows, 224 pixels against 167 visible, so the
        // scroll of 20 stays within its limit of 57. Faction 1 is the enemies' tab, although their
        // units carry side 2.
        for (int i = 0; i < 14; ++i) AddUnit(140 + i, 2, i % 12, 8, "Bandit");
        gSecondScreenView.faction = 1;
        gSecondScreenView.listScroll = 20;
        s.cursorX = 8;
        s.cursorY = 6;
        break;
    }
    Draw(c.height, c.view);
    Dump(c.name, canvas_, 256, c.height);
    EXPECT_EQ(Fnv(canvas_), c.hash) << std::hex << "0x" << Fnv(canvas_);
  }
}

}  // namespace
