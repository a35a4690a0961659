/*
 * Checks how the map's unit sprites get from picture data to the sprite table. Install builds a
 * test ROM of sprite pictures and classes, from which GetMapSpriteTile loads pictures on demand
 * into three frame buffers, handing out cells through gMapSpriteCache. RefreshUnitSprites turns
 * the units on the grid and some map objects into a sorted list of handles, and MapSpriteDrawTask
 * writes these as sprite entries, with the marks and icons. The other tests cover the idle
 * animation's uploads, the dissolve, the routines that queue single figures on a sprite layer, and
 * the unit under the cursor. Most tests need Install, then MakeMap, then units, then a refresh
 * before drawing.
 */
#include "rules/mapview/map_sprites.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/play_clock.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/display/sprite_buffer.h"
#include "engine/display/sprite_layers.h"
#include "engine/display/vram_queue.h"
#include "events/event_flags.h"
#include "rules/chapter_data.h"
#include "rules/mapview/move_unit.h"
#include "rules/traps.h"
#include "tests/harness/map/battle_map_fixture.h"
#include "tests/harness/map_sprite_rom.h"

namespace {

// An address in the cartridge's range, where the test ROM is mapped, so the table can be read
// through a plain pointer as on the console.
constexpr uint32_t kMapSpritesTableAddress = 0x08200000;

// Sprite ids by size kind in the test table: besides the examples, 20..39
// are 16 x 32 and 40..59 are 32 x 32; the rest are 16 x 16.
constexpr int kSmallA = 1;
constexpr int kSmallB = 2;
constexpr int kTallA = 20;
constexpr int kWideA = 40;

// Classes: class c shows sprite c - 1 for c = 1..107; classes 108..120 show
// the bit-7 ids 128..140; 121 shows id 120 (past the table) and 122 id 210
// (past the cache).
constexpr int ClassOfSprite(int id) { return id < 128 ? id + 1 : id - 128 + 108; }
constexpr int kClassPastTable = 121;
constexpr int kClassPastCache = 122;

// Undoes ClassOfSprite for the ids that have a class of their own, 0 to 106 and 128 to 140: id 20
// is class 21, id 129 is class 109. Ids 107 to 127 have none; ClassOfSprite(107) gives 108, which
// shows sprite 128.
int SpriteOfClass(int klass) {
  if (klass <= 107) return klass - 1;
  if (klass <= 120) return 128 + klass - 108;
  return klass == kClassPastTable ? 120 : 210;
}

// Sprite memory is mapped at its console address, so the tests read and fill it directly.
uint8_t* SpriteVram() { return reinterpret_cast<uint8_t*>(uintptr_t{kMapSpriteVram}); }

// Starts each test with empty processes, sprite layers, transfer queue and sprite table. The ROM
// is not installed here: tests that need pictures call Install themselves.
class MapSpritesTest : public BattleMapTest {
 protected:
  void SetUp() override {
    BattleMapTest::SetUp();
    ProcSystemInit();
    ResetSpriteLists();
    ClearVramTransferQueue();
    SplitSpriteBuffer(0);
    UploadSpriteTail();
    // No chapter marker unless a test places one.
    gPlayState.chapter = 0;
    Chapter0().goalBytes[1] = 255;
  }

  // The record the game reads for chapter 0: the cached copy of a chapter
  // taken as available, as if the start-up had checked it.
  static ChapterInfo& Chapter0() {
    // The record is handed out as read-only; the cast lets a test write the goal bytes of the very
    // copy that the drawing code reads.
    gChapterAvailable[0] = 1;
    return *const_cast<ChapterInfo*>(GetChapterInfo(0));
  }

  void Install() {
    std::array<map_sprite_rom::Record, map_sprite_rom::kRecordCount> records =
        map_sprite_rom::ExampleRecords();
    // The size kinds are 0 for 16 x 16, 1 for 16 x 32 and 2 for 32 x 32. They have to be set
    // before the pictures are added, since a picture's size depends on its kind.
    for (int id = 20; id < 40; ++id) records[static_cast<size_t>(id)].sizeKind = 1;
    for (int id = 40; id < 60; ++id) records[static_cast<size_t>(id)].sizeKind = 2;
    for (int id = 0; id < map_sprite_rom::kRecordCount; ++id) {
      records[static_cast<size_t>(id)].address =
          map_sprite_rom::AddPictures(rom_.Builder(), records[static_cast<size_t>(id)].sizeKind, id);
    }
    map_sprite_rom::PutTable(rom_.Builder(), kMapSpritesTableAddress, records);
    for (int klass = 1; klass <= kClassPastCache; ++klass) {
      ClassSheet sheet = Class(klass);
      sheet.mapSprite = static_cast<uint8_t>(SpriteOfClass(klass));
      rom_.PutClass(klass, sheet);
    }
    rom_.PutCharacter(1, Character(1, 1));
    rom_.PutCharacter(2, Character(2, 1));
    rom_.Install();
    // The table can be read only once the ROM is mapped. The cache is reset after it, so that no
    // cell loaded from another table counts as a hit.
    BuildMapSpriteTable(reinterpret_cast<const uint8_t*>(uintptr_t{kMapSpritesTableAddress}));
    ResetMapSpriteCache();
  }

  // A unit of sprite `sprite` standing on (x, y) of the unit grid.
  MapUnit* UnitAt(int id, int sprite, int x, int y) {
    // The unit needs both its own coordinates and its id in the unit grid, since a refresh gives
    // no sprite to a unit that the grid does not show. Install has to come first, because the
    // class is read from the test ROM.
    MapUnit* unit = PlainUnit(id);
    unit->unitClass = ClassSheetOf(ClassOfSprite(sprite));
    unit->x = static_cast<uint8_t>(x);
    unit->y = static_cast<uint8_t>(y);
    gBattleMapGrids.UnitMap[y][x] = static_cast<uint8_t>(id);
    return unit;
  }

  // The newest composition queued on a layer, or null.
  static const SpriteLayerNode* Queued(int layer) {
    // New nodes go in at the head, so the first one is the latest queued. A node without a sprite
    // list counts as nothing.
    const SpriteLayerNode* node = gSpriteLayers.heads[layer].next;
    return node && node->list ? node : nullptr;
  }

  // The sprite-table entries written since the last reset.
  static std::vector<SpriteEntry> Written() {
    // The write position moves up as entries are added, so the span from the start of the table to
    // it is what was drawn.
    std::vector<SpriteEntry> entries;
    for (const SpriteEntry* e = ShadowSpriteTable(); e < gSpriteWritePosition; ++e) entries.push_back(*e);
    return entries;
  }
  // Uploading the tail also brings the write position back to the start of the table, which is why
  // it serves as the reset.
  static void ResetSpriteTable() { UploadSpriteTail(); }

  // The frame-buffer byte of a sprite's picture, as the test table made it.
  static uint8_t Picture(int id, int frame, int index) {
    // An id with bit 7 shares the pictures of the id without it but shows picture 0 in all three
    // frames: 0x81 is sprite 1 standing still.
    return map_sprite_rom::PictureByte(id & 0x7F, id & 0x80 ? 0 : frame, index);
  }
};

TEST_F(MapSpritesTest, LoadsAllocateSlotsByKindAndRepeatLoadsHitTheCache) {
  Install();
  struct Step {
    int id;
    int tile;
    int small, large;  // counters afterwards
  };
  // Small cells are taken from 63 downward and large ones from 0 upward, a 16 x 32 picture taking
  // 2 and a 32 x 32 one 4. Both count in the same units: large slot 62 covers the two small cells
  // 62 and 63. Slot 32 begins at tile row 4, hence tile 128. At counter 30 a 32 x 32 picture would
  // need columns 30 to 33, so it moves to 32 and leaves 30 and 31 unused.
  const Step steps[] = {
      {kSmallA, 222, 62, 0},         // slot 63: rows 6-7, column 30
      {kSmallA, 222, 62, 0},         // cached
      {kTallA, 0, 62, 2},            // slot 0
      {kWideA, 2, 62, 6},            // slot 2
      {kSmallB, 158, 61, 6},         // slot 62: rows 4-5, column 30
      {0x80 | kSmallA, 220, 60, 6},  // a bit-7 id is a sprite of its own: slot 61
      {kWideA + 1, 6, 60, 10},      {kWideA + 2, 10, 60, 14},
      {kWideA + 3, 14, 60, 18},  // 14..17 fit in the row: slot 14
      {kTallA + 1, 18, 60, 20},     {kTallA + 2, 20, 60, 22},
      {kTallA + 3, 22, 60, 24},     {kTallA + 4, 24, 60, 26},
      {kTallA + 5, 26, 60, 28},     {kTallA + 6, 28, 60, 30},
      {kWideA + 4, 128, 60, 36},     // at 30 the cell would cross the row's end: slot 32
      {kWideA, 2, 60, 36},           // cached
      {0x80 | kTallA, 132, 60, 38},  // slot 36: row 4, column 4
  };
  int loads = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << "id " << s.id);
    // 0xFF marks an id that is not loaded. It has to be read before the call, which fills it in.
    const bool cached = gMapSpriteCache.tileHalf[s.id] != 0xFF;
    EXPECT_EQ(GetMapSpriteTile(s.id), s.tile);
    EXPECT_EQ(gMapSpriteCache.smallCounter, s.small);
    EXPECT_EQ(gMapSpriteCache.largeCounter, s.large);
    if (!cached) ++loads;
    EXPECT_EQ(gMapSpriteCache.loadCount, loads);
  }
}

TEST_F(MapSpritesTest, LoadsLayTheThreeFramesOutLikeSpriteVram) {
  Install();
  struct Case {
    const char* name;
    int id;
    int rows, rowBytes;
  };
  const Case cases[] = {
      {"16x16", kSmallA, 2, 64},
      {"16x32", kTallA, 4, 64},
      {"32x32", kWideA, 4, 128},
      {"16x16 without idle animation", 0x80 | kSmallB, 2, 64},
      {"32x32 without idle animation", 0x80 | (kWideA + 1), 4, 128},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int tile = GetMapSpriteTile(c.id);
    for (int frame = 0; frame < 3; ++frame) {
      for (int row = 0; row < c.rows; ++row) {
        // The buffer is laid out as 32 tiles a row, while the source picture is stored without
        // gaps. Each 8-pixel row of the picture therefore starts a full buffer row further on.
        const uint8_t* at = gMapSpriteFrames[frame] + tile * 32 + row * kMapSpriteRowBytes;
        for (int i = 0; i < c.rowBytes; ++i) {
          ASSERT_EQ(at[i], Picture(c.id, frame, row * c.rowBytes + i)) << "frame " << frame << " row " << row;
        }
      }
    }
  }
}

TEST_F(MapSpritesTest, TheLoadFamilyPlacesSixteenBySixteenPicturesAtTheBottomOfTheirCell) {
  Install();
  // The fill shows which bytes the load touches: cleared ones become 0, and 0x77 must remain below
  // the cell.
  std::memset(gMapSpriteFrames, 0x77, sizeof gMapSpriteFrames);
  EXPECT_EQ(LoadMoveSlotSprite(kSmallA, 1), MapSpriteSlotTile(8));
  // Tile numbers of cells are even, so the cache stores half of them: tile 222 fits in a byte as
  // 111, and 0xFF stays free as the mark for not loaded.
  EXPECT_EQ(gMapSpriteCache.tileHalf[1], MapSpriteSlotTile(8) / 2);
  const int tile = MapSpriteSlotTile(8);
  for (int frame = 0; frame < 3; ++frame) {
    const uint8_t* at = gMapSpriteFrames[frame] + tile * 32;
    EXPECT_EQ(at[0], 0) << "rows 0-1 cleared";
    EXPECT_EQ(at[kMapSpriteRowBytes + 63], 0);
    // The cell is four tile rows high. A 16 x 16 picture fills rows 2 and 3, so its feet stand
    // where those of a 16 x 32 one would.
    EXPECT_EQ(at[2 * kMapSpriteRowBytes], Picture(kSmallA, frame, 0));
    EXPECT_EQ(at[3 * kMapSpriteRowBytes + 63], Picture(kSmallA, frame, 127));
    EXPECT_EQ(at[4 * kMapSpriteRowBytes], 0x77) << "nothing below the cell";
  }
  EXPECT_EQ(LoadClassMapSpriteAt(kWideA, 150, 16), MapSpriteSlotTile(16));
  EXPECT_EQ(gMapSpriteCache.tileHalf[150], MapSpriteSlotTile(16) / 2);
  // Loads into a place chosen by the caller bypass both counters, so the caller decides which
  // cells are overwritten.
  EXPECT_EQ(gMapSpriteCache.largeCounter, 0) << "the counters are the cache's own";
}

TEST_F(MapSpritesTest, EveryCapacityGuardRefusesAndLogsOnce) {
  Install();
  struct Case {
    const char* name;
    std::function<void()> fill;  // brings the cache to the limit
    std::vector<int> refused;    // ids refused afterwards
    const char* logged;          // the guard's one line, on its first case only
  };
  // The order of the rows matters. A guard logs its first refusal and is silent afterwards, so the
  // first row uses up the "no room left" line and the next two must log nothing. With the counters
  // at 60 and 62 a 32 x 32 picture would need cells 60 to 63, of which 63 is taken. With 62 and 61
  // the two sides have met and even a small picture is refused.
  const Case cases[] = {
      {"sixty-four 16x16 cells",
       [] {
         for (int n = 0, id = 60; n < 64; ++id) {
           if (MapSpriteSizeKind(id) == 0 && id != 102) {
             ASSERT_NE(GetMapSpriteTile(id), kMapSpriteTileNone) << id;
             ++n;
           }
         }
       },
       {kSmallA, kTallA, kWideA},
       "no room left"},
      {"a 16x32 column up against the small cells",
       [] {
         gMapSpriteCache.largeCounter = 60;
         gMapSpriteCache.smallCounter = 62;
       },
       {kWideA},
       nullptr},
      {"the small counter at the large one",
       [] {
         gMapSpriteCache.largeCounter = 62;
         gMapSpriteCache.smallCounter = 61;
       },
       {kSmallA, kTallA},
       nullptr},
      {"ids past the cache", [] {}, {208, 210, 255, 1000, -1}, "beyond the cache"},
      {"ids past the table", [] {}, {107, 120, 0x80 | 107, 0x80 | 127}, "beyond the sprite table"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetMapSpriteCache();
    c.fill();
    // The whole cache is compared byte for byte afterwards, so a refusal must not move a counter,
    // mark an id or add to the load count.
    const MapSpriteCache before = gMapSpriteCache;
    // The capture starts after the fill, so that it holds the output of the refused calls alone.
    StderrCapture capture;
    for (const int id : c.refused) {
      SCOPED_TRACE(testing::Message() << "id " << id);
      // Asked twice, since a refusal must not be remembered as a loaded sprite, nor logged a
      // second time.
      EXPECT_EQ(GetMapSpriteTile(id), kMapSpriteTileNone);
      EXPECT_EQ(GetMapSpriteTile(id), kMapSpriteTileNone);
    }
    EXPECT_EQ(std::memcmp(&before, &gMapSpriteCache, sizeof before), 0) << "nothing loaded or counted";
    const std::string log = capture.Take();
    if (c.logged) {
      EXPECT_NE(log.find(c.logged), std::string::npos) << log;
      EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    } else {
      EXPECT_EQ(log, "");
    }
  }
  // Each guard logs only its first case.
  StderrCapture capture;
  ResetMapSpriteCache();
  GetMapSpriteTile(300);
  // -1 is where the small counter stands once its 64 cells, 63 down to 0, have been given out.
  gMapSpriteCache.smallCounter = -1;
  GetMapSpriteTile(kSmallA);
  EXPECT_EQ(capture.Take(), "");
}

TEST_F(MapSpritesTest, UnknownKindsAndAMissingTableLoadNothing) {
  Install();
  // Changes the table already built in memory, since the ROM's own record is not read again by the
  // load.
  gMapSpriteTable[kSmallA].sizeKind = 3;
  EXPECT_EQ(GetMapSpriteTile(kSmallA), kMapSpriteTileNone);
  // Without a table no id can be loaded. The counters still have their starting values, so neither
  // refusal took a cell.
  BuildMapSpriteTable(nullptr);
  EXPECT_EQ(GetMapSpriteTile(kSmallB), kMapSpriteTileNone);
  EXPECT_EQ(gMapSpriteCache.loadCount, 0);
  EXPECT_EQ(gMapSpriteCache.smallCounter, 63);
}

TEST_F(MapSpritesTest, TheIdleCycleUploadsItsFrameOnlyWhereItChanges) {
  struct Case {
    uint32_t counter;
    int frame;  // shown
    bool uploads;
  };
  // A cycle is 72 counts: frame 0 for 32, frame 1 for 4, frame 2 for 32 and frame 1 again for 4.
  // The upload happens on the first count of each stretch, at 0, 32, 36 and 68. Later cycles
  // repeat this, since 72 * 5 + 36 is phase 36 again.
  const Case cases[] = {{0, 0, true},  {31, 0, false},        {32, 1, true}, {35, 1, false},
                        {36, 2, true}, {67, 2, false},        {68, 1, true}, {71, 1, false},
                        {72, 0, true}, {72 * 5 + 36, 2, true}};
  for (int frame = 0; frame < 3; ++frame)
    std::memset(gMapSpriteFrames[frame], 0x10 + frame, kMapSpriteFrameBytes);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "counter " << c.counter);
    WritePlayFrameCounter(c.counter);
    EXPECT_EQ(MapSpriteIdleFrame(MapSpriteIdlePhase()), c.frame);
    // Refilled before each call, so a count on which nothing changes must leave 0xEE in the first
    // and the last byte.
    std::memset(SpriteVram(), 0xEE, kMapSpriteFrameBytes);
    UpdateMapSpriteAnimFrame();
    EXPECT_EQ(SpriteVram()[0], c.uploads ? 0x10 + c.frame : 0xEE);
    EXPECT_EQ(SpriteVram()[kMapSpriteFrameBytes - 1], c.uploads ? 0x10 + c.frame : 0xEE);
    EXPECT_EQ(SpriteVram()[kMapSpriteFrameBytes], 0) << "nothing past the block";

    // Unlike the update, which writes sprite memory at once and on changes only, the sync queues
    // the whole block of the current frame on any count. This brings pictures loaded in the middle
    // of a stretch onto the screen, after which the load count goes back to 0.
    ClearVramTransferQueue();
    gMapSpriteCache.loadCount = 3;
    SyncMapSpriteAnimFrame();
    ASSERT_EQ(gVramTransferQueue.count, 1u);
    EXPECT_EQ(gVramTransferQueue.entries[0].source, reinterpret_cast<uintptr_t>(gMapSpriteFrames[c.frame]));
    EXPECT_EQ(gVramTransferQueue.entries[0].size, kMapSpriteFrameBytes);
    EXPECT_EQ(gMapSpriteCache.loadCount, 0);
  }
}

TEST_F(MapSpritesTest, HandlesAreSortedByRowAndTheLowerUnitIsDrawnFirst) {
  Install();
  MakeMap(20, 15);
  UnitAt(1, kSmallA, 3, 4);
  UnitAt(2, kTallA, 3, 6);  // same column, lower
  UnitAt(0x81, kWideA, 5, 5);
  gTrapList[0] = {7, 8, kTrapBlocker, {0, 0, 0, 0, 0}};
  RefreshUnitSprites();

  std::vector<int> rows;
  // The list runs from the bottom row of the map to the top. Of two overlapping sprites the
  // hardware shows the one with the earlier entry in front, so the lower unit covers the one
  // behind it.
  for (const MapSprite* h = gMapSpriteHandles.head.next; h; h = h->next) rows.push_back(h->y / 16);
  EXPECT_EQ(rows, (std::vector<int>{8, 6, 5, 4}));
  EXPECT_EQ(gMapSpriteHandles.head.y, kMapSpriteHeadY);
  // A handle keeps the pixel position of the foot cell, 6 * 16 = 96; the shift for taller pictures
  // comes in when it is drawn.
  EXPECT_EQ(UnitBySlot(2)->mapSprite->y, 96);

  ResetSpriteTable();
  MapSpriteDrawTask();
  const std::vector<SpriteEntry> entries = Written();
  ASSERT_EQ(entries.size(), 4u);
  // Blocker (16x16 at its cell), the lower unit (16x32 one cell up), the
  // enemy (32x32 half a cell left), the upper unit.
  EXPECT_EQ(entries[0].attr1 & 0x1FF, 7 * 16);
  EXPECT_EQ(entries[0].attr0 & 0xFF, 8 * 16);
  EXPECT_EQ(entries[1].attr1 & 0x1FF, 3 * 16);
  EXPECT_EQ(entries[1].attr0 & 0xFF, 6 * 16 - 16);
  EXPECT_EQ(entries[1].attr0 & 0xC000, 0x8000) << "tall";
  EXPECT_EQ(entries[1].attr1 & 0xC000, 0x8000) << "size 2";
  EXPECT_EQ(entries[2].attr1 & 0x1FF, 5 * 16 - 8);
  EXPECT_EQ(entries[2].attr0 & 0xFF, 5 * 16 - 16);
  EXPECT_EQ(entries[2].attr0 & 0xC000, 0) << "square";
  EXPECT_EQ(entries[2].attr1 & 0xC000, 0x8000) << "32x32";
  // The tile number counts from the map's block, which begins at sprite tile 128. 0x800 is
  // priority 2 and 0xC000 is palette 12.
  EXPECT_EQ(entries[3].attr2, GetMapSpriteTile(kSmallA) + 128 + 0x800 + 0xC000);
  EXPECT_EQ(entries[3].attr1 & 0xC000, 0x4000) << "16x16";
}

// In the link arena a team stands in neighbouring cells: a figure larger
// than its cell is drawn at half size (affine, the cell figures' group at
// half scale) with its picture in its own foot cell, a 16 x 16 one as
// anywhere; outside the arena the larger ones keep their size.
TEST_F(MapSpritesTest, InTheLinkArenaLargerFiguresStandHalfSizeInTheirFootCells) {
  Install();
  MakeMap(15, 11);
  const int sprites[] = {kSmallA, kWideA, kTallA, kSmallA, kTallA};
  for (int k = 0; k < 5; ++k) UnitAt(1 + k, sprites[k], 5 + k, 9);
  RefreshUnitSprites();
  for (const bool arena : {true, false}) {
    SCOPED_TRACE(arena ? "in the arena" : "on a chapter's map");
    // The flag is set after the handles were built and the same handles are drawn in both passes,
    // so the half size is decided at drawing and not in the refresh.
    if (arena) gMapScreenState.flags |= kMapFlagLinkArena;
    ResetSpriteTable();
    MapSpriteDrawTask();
    gMapScreenState.flags &= static_cast<uint8_t>(~kMapFlagLinkArena);
    const std::vector<SpriteEntry> entries = Written();
    ASSERT_EQ(entries.size(), 5u);
    for (const SpriteEntry& e : entries) {
      // The x of a sprite is the low nine bits of attribute 1 and the y the low eight of attribute
      // 0. The top two bits of these words give shape and size, and bit 8 of attribute 0 marks an
      // affine sprite.
      const int x = e.attr1 & 0x1FF;
      const int y = e.attr0 & 0xFF;
      const bool tall = (e.attr0 & 0xC000) == 0x8000;
      const bool wide = (e.attr0 & 0xC000) == 0 && (e.attr1 & 0xC000) == 0x8000;
      const bool affine = e.attr0 & 0x100;
      SCOPED_TRACE(testing::Message() << "sprite at (" << x << ", " << y << ")");
      EXPECT_EQ(e.attr0 & 0x200, 0) << "not double-sized";
      if (!tall && !wide) {
        EXPECT_FALSE(affine);
        EXPECT_EQ(y, 9 * 16);
        continue;
      }
      EXPECT_EQ(affine, arena);
      // The cell the figure stands on: its box's middle column.
      const int cell = (x + (wide ? 16 : 8)) / 16;
      EXPECT_GE(cell, 5);
      EXPECT_LE(cell, 9);
      if (!arena) {
        EXPECT_EQ(y, 9 * 16 - 16);
        continue;
      }
      EXPECT_EQ((e.attr1 >> 9) & 31, kCellFigureAffineGroup);
      // The box is twice the picture shown about its middle: the picture
      // is the foot cell's width (8 for a tall figure) and its 16 rows.
      EXPECT_EQ(x, wide ? 16 * cell - 8 : 16 * cell);
      // The 32-pixel box starts 8 above the cell, so its middle is at 9 * 16 + 8 and the halved
      // picture covers the rows from 9 * 16 on, 16 of them.
      EXPECT_EQ(y, 9 * 16 - 8);
      const MapFigureBox shown = CellFigureBox(wide ? kMapSprite32x32 : kMapSprite16x32, 16 * cell, 9 * 16);
      EXPECT_EQ(shown.y, 9 * 16);
      EXPECT_EQ(shown.height, 16);
      EXPECT_EQ(shown.x, wide ? 16 * cell : 16 * cell + 4);
      EXPECT_EQ(shown.width, wide ? 16 : 8);
    }
  }
  // The four parameters of an affine group lie in the last word of four successive entries, so
  // group g starts at entry 4 * g. They are fixed-point numbers with 256 for one, so 512 steps two
  // texels for each pixel and halves the picture.
  const SpriteEntry* table = ShadowSpriteTable() + 4 * kCellFigureAffineGroup;
  EXPECT_EQ((std::vector<int>{table[0].affine, table[1].affine, table[2].affine, table[3].affine}),
            (std::vector<int>{512, 0, 0, 512}))
      << "two texels a pixel each way";
}

TEST_F(MapSpritesTest, DrawingSkipsHiddenAndFarHandlesAndShakes) {
  Install();
  MakeMap(40, 30);
  gMapScreenState.cameraX = 160;
  gMapScreenState.cameraY = 96;
  struct Case {
    const char* name;
    int x, y;  // cell
    uint32_t state;
    bool hidden;
    int drawnX;  // screen x, or -1000 for none
    int drawnY;
  };
  // The screen place is 16 times the cell less the camera: cell (12, 8) gives 192 - 160 = 32 and
  // 128 - 96 = 32. The limits include their ends, -16 to 240 across and -32 to 160 down, so a
  // sprite wholly outside the 240 x 160 view but touching it still gets an entry.
  const Case cases[] = {
      {"in view", 12, 8, 0, false, 32, 32},
      {"16 pixels left of the view", 9, 8, 0, false, -16, 32},
      {"17 or more left of the view", 8, 8, 0, false, -1000, 0},
      {"at the right edge", 25, 8, 0, false, 240, 32},
      {"past the right edge", 26, 8, 0, false, -1000, 0},
      {"above by 32", 12, 4, 0, false, 32, -32},
      {"below by 160", 12, 16, 0, false, 32, 160},
      {"below past 160", 12, 17, 0, false, -1000, 0},
      {"hidden", 12, 8, 0, true, -1000, 0},
      {"priority 3", 12, 8, 0x100, false, 32, 32},
      {"shaking", 12, 8, 0x1000000, false, 34, 32},
  };
  WritePlayFrameCounter(2);  // the shake's offset is bit 1 of the counter
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The records and the grid are both cleared for each case, since a unit left from the case
    // before would add an entry of its own.
    WipeAllUnitRecords();
    MakeMap(40, 30);
    MapUnit* unit = UnitAt(1, kSmallA, c.x, c.y);
    unit->state = c.state;
    RefreshUnitSprites();
    if (c.hidden) HideUnitSprite(unit);
    ResetSpriteTable();
    MapSpriteDrawTask();
    const std::vector<SpriteEntry> entries = Written();
    if (c.drawnX == -1000) {
      EXPECT_TRUE(entries.empty());
      continue;
    }
    ASSERT_EQ(entries.size(), 1u);
    // Negative places are stored cut to nine or eight bits: -16 across is 0x1F0.
    EXPECT_EQ(entries[0].attr1 & 0x1FF, c.drawnX & 0x1FF);
    EXPECT_EQ(entries[0].attr0 & 0xFF, c.drawnY & 0xFF);
    // State bit 0x100 puts the sprite on priority 3 in place of the usual 2.
    EXPECT_EQ(entries[0].attr2 & 0xC00, c.state & 0x100 ? 0xC00 : 0x800);
  }
  MapUnit* unit = UnitBySlot(1);
  ShowUnitSprite(unit);
  EXPECT_FALSE(unit->mapSprite->kind & kMapSpriteHidden);
  HideUnitSprite(nullptr);
  EXPECT_FALSE(unit->mapSprite->kind & kMapSpriteHidden) << "no unit: the handles are rebuilt";
}

TEST_F(MapSpritesTest, PaletteWordsBySideAndState) {
  Install();
  MakeMap(20, 20);
  struct Case {
    const char* name;
    int id;
    uint32_t state;
    int status;
    uint16_t word;
    int index, faction;
  };
  // The top four bits of the word are the palette number, so 0xC000 is 12. A unit that has acted
  // turns to palette 15, and state bit 0x8000000 overrides that with 11. The faction index ignores
  // both and gives the side's own palette, which is why the last two columns differ in those rows.
  const Case cases[] = {
      {"player", 0x01, 0, 0, 0xC000, 12, 12},
      {"other army", 0x41, 0, 0, 0xE000, 14, 14},
      {"enemy", 0x81, 0, 0, 0xD000, 13, 13},
      {"fourth side", 0xC1, 0, 0, 0xB000, 11, 11},
      {"acted", 0x81, kUnitActed, 0, 0xF000, 15, 13},
      {"palette 11 over acted", 0x01, kUnitActed | 0x8000000, 0, 0xB000, 11, 12},
      {"status 11 counts as acted", 0x41, 0, 11, 0xF000, 15, 14},
      {"status 13 counts as acted", 0x01, 0, 13, 0xF000, 15, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WipeAllUnitRecords();
    MakeMap(20, 20);
    MapUnit* unit = UnitAt(c.id, kSmallA, 2, 2);
    unit->state = c.state;
    unit->status = static_cast<uint16_t>(c.status);
    RefreshUnitSprites();
    ASSERT_NE(unit->mapSprite, nullptr);
    EXPECT_EQ(unit->mapSprite->attributes & 0xF000, c.word);
    EXPECT_EQ(unit->mapSprite->attributes & 0x3FF, GetMapSpriteTile(kSmallA) + 128);
    EXPECT_EQ(UnitMapPaletteIndex(unit), c.index);
    EXPECT_EQ(FactionMapPaletteIndex(unit), c.faction);
    // For these statuses the refresh sets the acted bit in the unit itself; the grey palette then
    // follows from the ordinary rule.
    if (c.status) {
      EXPECT_TRUE(unit->state & kUnitActed);
    }
  }
}

TEST_F(MapSpritesTest, UnitsWithoutASpriteGetNoHandle) {
  Install();
  MakeMap(20, 20);
  // Four units each fail one condition: hidden, state bit 0x200, not in the unit grid, and a
  // column off the map. The fifth meets them all and shows that the refresh does hand out handles
  // here.
  MapUnit* hidden = UnitAt(1, kSmallA, 1, 1);
  hidden->state = kUnitHidden;
  MapUnit* noSprite = UnitAt(2, kSmallA, 2, 1);
  noSprite->state = 0x200;
  MapUnit* offGrid = UnitAt(3, kSmallA, 3, 1);
  gBattleMapGrids.UnitMap[1][3] = 0;
  MapUnit* offMap = UnitAt(4, kSmallA, 4, 1);
  offMap->x = 255;
  MapUnit* shown = UnitAt(5, kSmallA, 5, 1);
  // Each unit first gets a stale pointer, so a null afterwards shows that the refresh clears it. A
  // unit skipped without that would go on pointing at a handle now used by another.
  for (MapUnit* unit : {hidden, noSprite, offGrid, offMap, shown}) unit->mapSprite = gMapSpriteHandles.pool;
  RefreshUnitSprites();
  EXPECT_EQ(hidden->mapSprite, nullptr);
  EXPECT_EQ(noSprite->mapSprite, nullptr);
  EXPECT_EQ(offGrid->mapSprite, nullptr);
  EXPECT_EQ(offMap->mapSprite, nullptr);
  EXPECT_NE(shown->mapSprite, nullptr);
  EXPECT_EQ(gMapSpriteHandles.used, 1);
}

TEST_F(MapSpritesTest, MoreUnitsThanHandlesLeaveTheRestUndrawnAndLogOnce) {
  Install();
  MakeMap(30, 20);
  int placed = 0;
  for (int id = 1; id <= 197; ++id) {
    // Not each id names a unit record, so the placed units are counted separately and laid out in
    // rows of 30: number 31 goes to column 1 of row 1.
    if (!UnitBySlot(id)) continue;
    UnitAt(id, kSmallA, placed % 30, placed / 30);
    ++placed;
  }
  // The test means something only if there are more units than handles, so this is checked first.
  ASSERT_GT(placed, kMapSpriteHandleCount);
  StderrCapture capture;
  RefreshUnitSprites();
  // The second refresh starts its count of handles afresh and runs out again, but it must not log
  // again.
  RefreshUnitSprites();
  const std::string log = capture.Take();
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
  EXPECT_EQ(gMapSpriteHandles.used, kMapSpriteHandleCount);
  int withHandle = 0;
  for (int id = 1; id <= 197; ++id) {
    const MapUnit* unit = UnitBySlot(id);
    if (unit && unit->character && unit->mapSprite) ++withHandle;
  }
  EXPECT_EQ(withHandle, kMapSpriteHandleCount);
  gMapScreenState.cameraX = gMapScreenState.cameraY = 0;
  ResetSpriteTable();
  MapSpriteDrawTask();
  // The hardware table has 128 entries. Writing more than that would run past the end of the
  // buffer.
  EXPECT_LE(Written().size(), 128u);
}

TEST_F(MapSpritesTest, BallistaeAndBlockersStandAsMapObjects) {
  Install();
  MakeMap(20, 20);
  gTrapList[0] = {1, 1, kTrapBallista, {54, 0, 0, 0, 0}};
  gTrapList[1] = {2, 2, kTrapBallista, {53, 0, 1, 0, 0}};  // its sixth byte set: not drawn
  gTrapList[2] = {3, 3, kTrapBallista, {60, 0, 0, 0, 0}};  // an unknown item reuses the last word
  gTrapList[3] = {4, 4, kTrapWall, {0, 0, 0, 0, 0}};
  gTrapList[4] = {5, 5, kTrapBlocker, {0, 0, 0, 0, 0}};
  gTrapList[6] = {6, 6, kTrapBlocker, {0, 0, 0, 0, 0}};  // after the end entry
  // Entry 5 was left empty and ends the list, so the blocker in entry 6 must not appear.
  RefreshUnitSprites();
  std::vector<std::pair<int, int>> handles;
  for (const MapSprite* h = gMapSpriteHandles.head.next; h; h = h->next)
    handles.push_back({h->x / 16, h->attributes});
  const int ballista = GetMapSpriteTile(92) + 128 + 0xC000;
  const int blocker = GetMapSpriteTile(102) + 128 + 0xB000;
  // The handles come bottom row first. The unknown item in row 3 carries the same word as the
  // ballista in row 1, and rows 2 and 4 are absent because a ballista with that byte set and a
  // wall get no handle.
  EXPECT_EQ(handles, (std::vector<std::pair<int, int>>{{5, blocker}, {3, ballista}, {1, ballista}}));
  EXPECT_EQ(gMapSpriteHandles.head.next->kind, 0) << "sprite 102 is 16x16";
  EXPECT_EQ(gMapSpriteHandles.head.next->next->kind, 1) << "sprite 91 is 16x32";
}

TEST_F(MapSpritesTest, StatusIconsFollowTheirFrameTablesAndTheBlinkPhase) {
  Install();
  MakeMap(20, 20);
  struct Case {
    const char* name;
    int status;
    uint32_t counter;
    std::vector<uint16_t> tiles;  // attribute 2 of the entries written
    int dx, dy;                   // the first entry's place relative to the unit's cell
  };
  // Each kind has its own pace: a frame lasts 8 counts for kinds 1 and 4, 16 for kind 2 and 4 for
  // kind 3. Kind 2 has seven frames, so 7 << 4 is frame 0 again. Some frames of a table are empty
  // and write no entry. Counter 20 is in the blink phase, which hides kind 5 while kind 4 goes on
  // with frame 20 >> 3 = 2.
  const Case cases[] = {
      {"kind 1, frame 0", 1, 0, {0x1840, 0x1841}, 0, -4},
      {"kind 1, frame 4", 1, 4 << 3, {0x1840}, 2, -8},
      {"kind 1, frame 9 is empty", 1, 9 << 3, {}, 0, 0},
      {"kind 2, frame 3", 2, 3 << 4, {0x184A}, 1, -3},
      {"kind 2 wraps after 7 frames", 2, 7 << 4, {0x1864}, 2, 0},
      {"kind 3, frame 2", 3, 2 << 2, {0x1848}, -2, -6},
      {"kind 3, frame 13 is empty", 3, 13 << 2, {}, 0, 0},
      {"kind 4, frame 1", 4, 1 << 3, {0x1862}, 2, -4},
      {"kind 5", 5, 0, {0x1830, 0x1850}, -1, -5},
      {"kind 8", 8, 0, {0x1830, 0x1850}, -1, -5},
      {"kind 5 in the blink phase", 5, 20, {}, 0, 0},
      {"kind 4 in the blink phase", 4, 20, {0x1844}, 1, -4},
      {"kind 9 has no icon", 9, 0, {}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WipeAllUnitRecords();
    MakeMap(20, 20);
    MapUnit* unit = UnitAt(1, kSmallA, 4, 4);
    unit->status = static_cast<uint16_t>(c.status);
    RefreshUnitSprites();
    WritePlayFrameCounter(c.counter);
    ResetSpriteTable();
    // Draws the icons without the unit sprites, so the entries are the icon's alone.
    DrawUnitStatusMarks();
    const std::vector<SpriteEntry> entries = Written();
    std::vector<uint16_t> tiles;
    for (const SpriteEntry& e : entries) tiles.push_back(e.attr2);
    EXPECT_EQ(tiles, c.tiles);
    if (!entries.empty()) {
      // The unit stands on cell (4, 4), so its corner is at (64, 64) with the camera at 0.
      // Negative offsets may wrap, hence the masks.
      EXPECT_EQ(entries[0].attr1 & 0x1FF, (64 + c.dx) & 0x1FF);
      EXPECT_EQ(entries[0].attr0 & 0xFF, (64 + c.dy) & 0xFF);
    }
  }
}

TEST_F(MapSpritesTest, RescueBossAndProtectedMarksAndTheChapterMarker) {
  Install();
  MakeMap(20, 20);
  Chapter0().goalBytes[0] = 2;  // the protected character
  Chapter0().goalBytes[1] = 255;
  gPlayState.chapter = 0;
  struct Case {
    const char* name;
    int id;
    uint32_t state;
    int character;
    uint32_t classAbilities;
    int carried;  // id of the carried unit
    int mark;     // attribute 2 of the mark, -1 none
  };
  // The rescue mark is tile 3 at priority 2, in the palette of the carried unit's side and not the
  // carrier's: a player carrying an other-army unit gets 0xE000. A carried fourth-side unit adds
  // no palette bits. The boss mark needs both the ability and the enemy side, so a player of the
  // same class gets none.
  const Case cases[] = {
      {"carrying a player unit", 0x01, kUnitCarrying, 1, 0, 0x02, 3 + 0x800 + 0xC000},
      {"carrying an other-army unit", 0x01, kUnitCarrying, 1, 0, 0x42, 3 + 0x800 + 0xE000},
      {"carrying an enemy", 0x81, kUnitCarrying, 1, 0, 0x82, 3 + 0x800 + 0xD000},
      {"carrying a fourth-side unit", 0x01, kUnitCarrying, 1, 0, 0xC2, 3 + 0x800},
      {"an enemy boss", 0x81, 0, 1, kAbilityBoss, 0, 0x810},
      {"a player unit of a boss class", 0x01, 0, 1, kAbilityBoss, 0, -1},
      {"the protected character", 0x01, 0, 2, 0, 0, 0x811},
      {"anyone else", 0x01, 0, 1, 0, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WipeAllUnitRecords();
    MakeMap(20, 20);
    MapUnit* unit = UnitAt(c.id, kSmallA, 4, 4);
    unit->state = c.state;
    unit->character = CharacterSheetOf(c.character);
    if (c.classAbilities) {
      // The sheet in the ROM is not to be changed, so a copy gets the ability. It is static
      // because the unit keeps a pointer to it after this block ends and the drawing below still
      // reads it.
      static ClassSheet boss;
      boss = *unit->unitClass;
      boss.abilities = c.classAbilities;
      unit->unitClass = &boss;
    }
    if (c.carried) {
      MapUnit* carried = PlainUnit(c.carried);
      // The carried unit is hidden, so it gets no handle or mark of its own and the count of one
      // entry holds.
      carried->state = kUnitHidden | kUnitCarried;
      unit->rescue = static_cast<uint8_t>(c.carried);
    }
    RefreshUnitSprites();
    for (const uint32_t counter : {0u, 20u}) {
      SCOPED_TRACE(testing::Message() << "counter " << counter);
      WritePlayFrameCounter(counter);
      ResetSpriteTable();
      DrawUnitStatusMarks();
      const std::vector<SpriteEntry> entries = Written();
      // Counter 20 lies in the blink phase, in which these marks are not drawn.
      if (c.mark < 0 || counter == 20) {
        EXPECT_TRUE(entries.empty());
        continue;
      }
      ASSERT_EQ(entries.size(), 1u);
      EXPECT_EQ(entries[0].attr2, c.mark);
      EXPECT_EQ(entries[0].attr1 & 0x1FF, 64 + 9);
      EXPECT_EQ(entries[0].attr0 & 0xFF, 64 + 7);
    }
  }

  // Event flag 132 stops the marks and icons, not the unit sprites.
  RaiseEventFlag(132);
  ResetSpriteTable();
  MapSpriteDrawTask();
  EXPECT_EQ(Written().size(), 1u);
  // The flag is lowered again, since the marker checks below use the same drawing routine and
  // would see nothing.
  LowerEventFlag(132);

  // The chapter's marker cell: visible, not under fog, not on terrain 34.
  WipeAllUnitRecords();
  RefreshUnitSprites();
  // Goal bytes 1 and 2 are the marker's column and row, so the cell is [3][6] in the grids; 255 as
  // the column means there is no marker.
  Chapter0().goalBytes[1] = 6;
  Chapter0().goalBytes[2] = 3;
  struct Marker {
    const char* name;
    int fog, terrain;
    uint32_t counter;
    bool drawn;
  };
  const Marker markers[] = {{"visible", 1, 1, 0, true},
                            {"under fog", 0, 1, 0, false},
                            {"on terrain 34", 1, 34, 0, false},
                            {"in the blink phase", 1, 1, 20, false}};
  for (const Marker& m : markers) {
    SCOPED_TRACE(m.name);
    gBattleMapGrids.FogMap[3][6] = static_cast<uint8_t>(m.fog);
    gBattleMapGrids.TerrainMap[3][6] = static_cast<uint8_t>(m.terrain);
    WritePlayFrameCounter(m.counter);
    ResetSpriteTable();
    DrawUnitStatusMarks();
    const std::vector<SpriteEntry> entries = Written();
    ASSERT_EQ(entries.size(), m.drawn ? 1u : 0u);
    if (m.drawn) {
      // 0xC00 is priority 3, one behind the unit marks, and 0x51 is the tile.
      EXPECT_EQ(entries[0].attr2, 0xC51);
      EXPECT_EQ(entries[0].attr1 & 0x1FF, 6 * 16 + 4);
      EXPECT_EQ(entries[0].attr0 & 0xFF, 3 * 16 + 7);
    }
  }
}

TEST_F(MapSpritesTest, TheDissolveClearsEveryPixelOfTheSpriteAndNothingElse) {
  Install();
  MakeMap(20, 20);
  struct Case {
    const char* name;
    int sprite;
    int rows, width;
  };
  const Case cases[] = {{"16x16", kSmallA, 2, 2}, {"16x32", kTallA, 4, 2}, {"32x32", kWideA, 4, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetMapSpriteCache();
    // The buffers and sprite memory get different fills, so the checks can tell for each of them
    // that bytes outside the sprite's cell kept their value.
    std::memset(gMapSpriteFrames, 0xFF, sizeof gMapSpriteFrames);
    std::memset(SpriteVram(), 0xAB, kMapSpriteFrameBytes);
    WipeAllUnitRecords();
    MapUnit* unit = UnitAt(1, c.sprite, 2, 2);
    // The picture is loaded after the fill, so the sprite's own tiles now hold its pixels and the
    // rest 0xFF.
    const int tile = GetMapSpriteTile(c.sprite);
    // A tile has 8 x 8 pixels and each step clears one pixel position, so 64 steps empty the
    // sprite. The last one also drops the cache entry; a later request then loads the picture anew
    // and does not return the emptied cell.
    for (int step = 0; step < 64; ++step) BuildMapSpriteFrame(unit, step);
    EXPECT_EQ(gMapSpriteCache.tileHalf[c.sprite], 0xFF) << "forgotten after step 63";
    for (int frame = 0; frame < 3; ++frame) {
      for (int t = 0; t < 256; ++t) {
        // Turns the tile number into a row and column relative to the sprite's first tile. For the
        // 16 x 16 sprite at tile 222, tile 255 is row 7 - 6 = 1 and column 31 - 30 = 1, so it
        // belongs to the sprite; tile 221 is column -1 and does not.
        const int row = t / 32 - tile / 32;
        const int column = t % 32 - tile % 32;
        const bool own = row >= 0 && row < c.rows && column >= 0 && column < c.width;
        for (int b = 0; b < 32; ++b) {
          ASSERT_EQ(gMapSpriteFrames[frame][t * 32 + b], own ? 0 : 0xFF)
              << "frame " << frame << " tile " << t;
          ASSERT_EQ(SpriteVram()[t * 32 + b], own ? 0 : 0xAB) << "VRAM tile " << t;
        }
      }
    }
  }
}

TEST_F(MapSpritesTest, TheDissolveOrderIsAPermutation) {
  bool seen[64] = {};
  // A position listed twice would mean another one never comes up, and that pixel would stay
  // visible after the last step.
  for (const uint8_t p : kMapSpriteDissolveOrder) {
    ASSERT_LT(p, 64);
    EXPECT_FALSE(seen[p]) << int{p};
    seen[p] = true;
  }
}

TEST_F(MapSpritesTest, PutRoutinesPlaceEachSizeByItsFootCell) {
  Install();
  MakeMap(20, 20);
  struct Case {
    const char* name;
    int sprite;
    int x, y;
    bool drawn;
    int drawnX, drawnY;
  };
  // The place asked for is the foot cell. A 16 x 32 picture starts 16 higher, 60 - 16 = 44, and a
  // 32 x 32 one also 8 further left, 50 - 8 = 42. The limits apply to the asked place and include
  // their ends.
  const Case cases[] = {
      {"16x16", kSmallA, 50, 60, true, 50, 60},
      {"16x32", kTallA, 50, 60, true, 50, 44},
      {"32x32", kWideA, 50, 60, true, 42, 44},
      {"left limit", kSmallA, -16, 0, true, -16, 0},
      {"past the left limit", kSmallA, -17, 0, false, 0, 0},
      {"right limit", kSmallA, 240, 160, true, 240, 160},
      {"past the bottom", kSmallA, 0, 161, false, 0, 0},
      {"top limit", kSmallA, 0, -32, true, 0, -32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WipeAllUnitRecords();
    MapUnit* unit = UnitAt(0x41, c.sprite, 1, 1);
    ResetSpriteLists();
    PutUnitSpriteAt(7, c.x, c.y, unit);
    const SpriteLayerNode* node = Queued(7);
    ASSERT_EQ(node != nullptr, c.drawn);
    if (!node) continue;
    EXPECT_EQ(node->x, c.drawnX & 0x1FF);
    EXPECT_EQ(node->y, c.drawnY & 0xFF);
    // Side 0x41 has palette 14, hence 0xE000, at priority 2.
    EXPECT_EQ(node->tileBase, GetMapSpriteTile(c.sprite) + 128 + 0x800 + 0xE000);
  }
  MapUnit* unit = UnitAt(0x41, kTallA, 1, 1);
  unit->state = kUnitActed;
  ResetSpriteLists();
  PutUnitSpriteGrey(3, 10, 20, 0x400, unit);
  ASSERT_NE(Queued(3), nullptr);
  // An acted unit would have palette 15 on the map; this routine keeps the side's 14 and takes its
  // priority bits from the caller.
  EXPECT_EQ(Queued(3)->tileBase, GetMapSpriteTile(kTallA) + 128 + 0x400 + 0xE000)
      << "the side's palette, whatever the state";
  ResetSpriteLists();
  PutClassSpriteAt(3, 10, 20, 0x1234, ClassOfSprite(kWideA));
  // The caller's word is added as it stands, with no palette chosen for the class.
  EXPECT_EQ(Queued(3)->tileBase, GetMapSpriteTile(kWideA) + 128 + 0x1234);
  ResetSpriteLists();
  PutMoveSlotSprite(3, 10, 40, 0x3380, ClassOfSprite(kSmallA), 2);
  ASSERT_NE(Queued(3), nullptr);
  EXPECT_EQ(Queued(3)->tileBase, 0x3380 + MapSpriteSlotTile(4) + 1);
  EXPECT_EQ(Queued(3)->y, 24) << "16x16 drawn as 16x32";
  ResetSpriteLists();
  PutUnitSpriteWindowPair(3, 10, 40, 0, unit);
  // The head holds the node queued last, so the routine's first sprite is the second node. Bits 10
  // and 11 of attribute 0 select the drawing mode.
  const SpriteLayerNode* second = Queued(3);
  ASSERT_NE(second, nullptr);
  ASSERT_NE(second->next, nullptr);
  EXPECT_EQ(second->next->list[1] & 0xC00, 0x400) << "first semi-transparent";
  EXPECT_EQ(second->list[1] & 0xC00, 0x800) << "then a window shape";
  ResetSpriteLists();
  // The place 190 is beyond the limit of 160 that PutUnitSpriteAt keeps, yet the figure is queued.
  // It is set like a 32 x 32 one although the sprite is 16 x 16: 250 - 8 = 242 and 190 - 16 = 174.
  PutClassSpriteClipped(ClassOfSprite(kSmallA), 3, 250, 190, 0x100, true);
  ASSERT_NE(Queued(3), nullptr);
  EXPECT_EQ(Queued(3)->x, 242);
  EXPECT_EQ(Queued(3)->y, 174);
  EXPECT_EQ(Queued(3)->tileBase, 0x100 + 64);
  EXPECT_EQ(Queued(3)->list[1] & 0xC00, 0x400);
}

// A figure held to its cell: the places its picture shows (its box's
// pixels that sample inside the picture through the sprite's affine group,
// or the whole box of a sprite that is not affine) are the cell's 16 x 16
// for the wide figure and the small one, and the middle 8 x 16 for the
// tall one, for the unit's grey routine and the class's alike.
TEST_F(MapSpritesTest, CellFiguresShowWithinTheirFootCell) {
  Install();
  MakeMap(20, 20);
  struct Case {
    const char* name;
    int sprite;
    int x0, y0, x1, y1;  // the shown part, inclusive, for the cell at (50, 60)
  };
  const Case cases[] = {
      {"16x16", kSmallA, 50, 60, 65, 75},
      {"16x32", kTallA, 54, 60, 61, 75},
      {"32x32", kWideA, 50, 60, 65, 75},
  };
  // The hardware's sizes in pixels, by shape (square, wide, tall) and then by size code: shape 2
  // with size 2 is 16 x 32.
  constexpr int kWidths[3][4] = {{8, 16, 32, 64}, {16, 32, 32, 64}, {8, 8, 16, 32}};
  constexpr int kHeights[3][4] = {{8, 16, 32, 64}, {8, 8, 16, 32}, {16, 32, 32, 64}};
  for (const Case& c : cases) {
    for (const bool byClass : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.name << (byClass ? " by class" : " by unit"));
      WipeAllUnitRecords();
      MapUnit* unit = UnitAt(0x41, c.sprite, 1, 1);
      ResetSpriteLists();
      if (byClass) {
        PutClassCellFigure(3, 50, 60, 0x1000, ClassOfSprite(c.sprite));
      } else {
        PutUnitCellFigureGrey(3, 50, 60, 0, unit);
      }
      const SpriteLayerNode* node = Queued(3);
      ASSERT_NE(node, nullptr);
      ASSERT_EQ(node->list[0], 1);
      const int shape = node->list[1] >> 14 & 3, size = node->list[2] >> 14 & 3;
      const int width = kWidths[shape][size], height = kHeights[shape][size];
      const bool affine = node->list[1] & 0x100;
      // The group stands in the sprite's second attribute: the list's, with
      // the place's bits above its x.
      const int group = (node->x >> 9 | node->list[2] >> 9) & 31;
      const SpriteEntry* entries = ShadowSpriteTable() + 4 * group;
      // A sprite that is not affine is treated as one at scale 256, which stands for one texel a
      // pixel, so the same loop serves both.
      const int pa = affine ? static_cast<int16_t>(entries[0].affine) : 256;
      const int pd = affine ? static_cast<int16_t>(entries[3].affine) : 256;
      // With these two at 0 there is no turning or slanting, so x and y can be sampled separately
      // below.
      ASSERT_EQ(affine ? static_cast<int16_t>(entries[1].affine) : 0, 0);
      ASSERT_EQ(affine ? static_cast<int16_t>(entries[2].affine) : 0, 0);
      // Extends the sign of the nine-bit x: 0x1F0 shifted up by 7 is 0xF800, which is -2048 as a
      // signed word and -16 after the division.
      const int boxX = static_cast<int16_t>((node->x & 0x1FF) << 7) / 128;
      const int boxY = static_cast<int8_t>(node->y & 0xFF);
      int x0 = 1000, y0 = 1000, x1 = -1000, y1 = -1000;
      for (int r = 0; r < height; ++r) {
        for (int col = 0; col < width; ++col) {
          // Samples about the middle of the box as the hardware does. For a tall figure 16 wide at
          // scale 512, column 4 gives (4 - 8) * 2 + 8 = 0, column 11 gives 14 and column 12 gives
          // 16, which is outside. Columns 4 to 11 show, so a box at 50 shows 54 to 61.
          const int tx = affine ? ((col - width / 2) * pa >> 8) + width / 2 : col;
          const int ty = affine ? ((r - height / 2) * pd >> 8) + height / 2 : r;
          if (tx < 0 || ty < 0 || tx >= width || ty >= height) continue;
          x0 = std::min(x0, boxX + col);
          y0 = std::min(y0, boxY + r);
          x1 = std::max(x1, boxX + col);
          y1 = std::max(y1, boxY + r);
        }
      }
      EXPECT_EQ(x0, c.x0);
      EXPECT_EQ(y0, c.y0);
      EXPECT_EQ(x1, c.x1);
      EXPECT_EQ(y1, c.y1);
    }
  }
}

TEST_F(MapSpritesTest, TheCursorUnitStandsUpAfterFiveFramesAndSitsDownWhenLeft) {
  Install();
  MakeMap(20, 20);
  MapUnit* unit = UnitAt(1, kSmallA, 4, 4);
  UnitAt(0x81, kSmallA, 6, 4);
  RefreshUnitSprites();
  gMapScreenState.cursorX = 4;
  gMapScreenState.cursorY = 4;
  EXPECT_TRUE(IsSelectableUnitAt(4, 4));
  EXPECT_FALSE(IsSelectableUnitAt(6, 4)) << "an enemy";
  EXPECT_FALSE(IsSelectableUnitAt(5, 4)) << "nobody";
  // Four ticks on the unit are one short of the change. On the fifth the map sprite is hidden, so
  // that it is not drawn together with the moving sprite in its place.
  for (int frame = 0; frame < 4; ++frame) TickCursorUnitIdleAnim();
  EXPECT_FALSE(unit->mapSprite->kind & kMapSpriteHidden);
  TickCursorUnitIdleAnim();
  EXPECT_TRUE(unit->mapSprite->kind & kMapSpriteHidden) << "the moving sprite takes over";
  gMapScreenState.cursorX = 5;
  TickCursorUnitIdleAnim();
  EXPECT_FALSE(unit->mapSprite->kind & kMapSpriteHidden);
  gMapScreenState.cursorX = 4;
  // Coming back after leaving needs five full ticks again; four must not be enough.
  for (int frame = 0; frame < 4; ++frame) TickCursorUnitIdleAnim();
  EXPECT_FALSE(unit->mapSprite->kind & kMapSpriteHidden) << "the count starts again";

  for (const int status : {kStatusSleep, kStatusBerserk}) {
    unit->status = static_cast<uint16_t>(status);
    EXPECT_FALSE(IsSelectableUnitAt(4, 4)) << status;
  }
  // The status is cleared first, so that the acted state alone is the reason for the refusal.
  unit->status = 0;
  unit->state = kUnitActed;
  EXPECT_FALSE(IsSelectableUnitAt(4, 4));
}

// The cursor going from a standing unit straight onto the next: the first
// sits down at once and the second stands up five frames later; leaving
// the second for an empty cell shows both.
TEST_F(MapSpritesTest, TheCursorGoingFromUnitToUnitLeavesEachShown) {
  Install();
  MakeMap(20, 20);
  MapUnit* first = UnitAt(1, kSmallA, 4, 5);
  MapUnit* second = UnitAt(2, kSmallA, 4, 4);
  RefreshUnitSprites();
  auto hidden = [](const MapUnit* unit) { return (unit->mapSprite->kind & kMapSpriteHidden) != 0; };
  // A unit standing up has a moving sprite of its own, found by its unit. Hidden and standing have
  // to change together, or the unit would be shown twice or not at all.
  auto standing = [](const MapUnit* unit) { return MoveUnitFindForUnit(unit) != nullptr; };
  gMapScreenState.cursorX = 4;
  gMapScreenState.cursorY = 5;
  for (int frame = 0; frame < 5; ++frame) TickCursorUnitIdleAnim();
  ASSERT_TRUE(hidden(first));
  ASSERT_TRUE(standing(first));
  gMapScreenState.cursorY = 4;
  TickCursorUnitIdleAnim();
  EXPECT_FALSE(hidden(first)) << "the first sits down";
  EXPECT_FALSE(standing(first));
  // With the tick that sat the first unit down these make five on the second one's cell.
  for (int frame = 0; frame < 4; ++frame) TickCursorUnitIdleAnim();
  EXPECT_TRUE(hidden(second)) << "the second stands up";
  EXPECT_TRUE(standing(second));
  gMapScreenState.cursorX = 5;
  TickCursorUnitIdleAnim();
  EXPECT_FALSE(hidden(first));
  EXPECT_FALSE(hidden(second));
  EXPECT_FALSE(standing(second));
}

// Three units on a synthetic map, drawn through several headless frames:
// the sprite table each frame and the sprite VRAM at the end.
TEST_F(MapSpritesTest, GoldenSpriteTableAndVramOverHeadlessFrames) {
  Install();
  MakeMap(20, 15);
  UnitAt(1, kSmallA, 2, 3);
  UnitAt(0x41, kTallA, 5, 5)->status = 2;
  UnitAt(0x81, kWideA, 9, 7)->state = 0x1000000;
  gMapScreenState.cameraX = 16;
  gMapScreenState.cameraY = 0;
  // Eight frames from 30 cover counters 30 to 37. They cross 32, where the status icon and the
  // idle frame change, and 36, where the idle frame changes again.
  WritePlayFrameCounter(30);
  RefreshUnitSprites();
  // Empties the transfer queue before the first frame, so that what the refresh queued is already
  // in sprite memory.
  RunVramTransferQueue();

  struct Golden {
    uint16_t attr0, attr1, attr2;
  };
  const int small = GetMapSpriteTile(kSmallA) + 128;
  const int tall = GetMapSpriteTile(kTallA) + 128;
  const int wide = GetMapSpriteTile(kWideA) + 128;
  EXPECT_EQ(small, 222 + 128);
  EXPECT_EQ(tall, 0 + 128);
  EXPECT_EQ(wide, 2 + 128);
  for (int frame = 0; frame < 8; ++frame) {
    const uint32_t t = ReadPlayFrameCounter();
    SCOPED_TRACE(testing::Message() << "counter " << t);
    ResetSpriteTable();
    MapSpriteDrawTask();
    UpdateMapSpriteAnimFrame();
    RunVramTransferQueue();
    // The enemy's state bit makes it shake by bit 1 of the counter: 2 pixels at 30 and 31, none at
    // 32 and 33.
    const int shake = static_cast<int>(t & 2);
    // Kind 2 status icon frame (t >> 4) mod 7 of the other-army unit comes
    // first (marks), then the handles from the bottom row up.
    const uint16_t iconY[7] = {0, 0xFF, 0xFE, 0xFD, 0xFC, 0xFB, 0xFA};
    const uint16_t iconX[7] = {0, 0, 0x1FF, 0x1FF, 0x1FE, 0x1FE, 0x1FD};
    // Counters 30 and 31 give icon frame 1, and 32 to 37 give frame 2.
    const int f = static_cast<int>((t >> 4) % 7);
    // With the camera at x 16 the units at columns 5, 9 and 2 are at screen x 64, 128 and 16. The
    // wide one is drawn 8 further left and both larger ones 16 higher. Rows 7, 5 and 3 give the
    // order after the icon.
    const std::vector<Golden> golden = {
        {static_cast<uint16_t>((80 + iconY[f]) & 0xFF),
         static_cast<uint16_t>(((64 + 2 + iconX[f]) & 0x1FF) | (iconX[f] & 0xFE00)),
         static_cast<uint16_t>(f < 3 ? 0x1864 : 0x184A)},
        {static_cast<uint16_t>(112 - 16), static_cast<uint16_t>(0x8000 | (144 - 16 - 8 + shake)),
         static_cast<uint16_t>(wide + 0x800 + 0xD000)},
        {static_cast<uint16_t>(0x8000 | (80 - 16)), static_cast<uint16_t>(0x8000 | 64),
         static_cast<uint16_t>(tall + 0x800 + 0xE000)},
        {48, static_cast<uint16_t>(0x4000 | 16), static_cast<uint16_t>(small + 0x800 + 0xC000)},
    };
    const std::vector<SpriteEntry> entries = Written();
    ASSERT_EQ(entries.size(), golden.size());
    for (size_t i = 0; i < golden.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "entry " << i);
      EXPECT_EQ(entries[i].attr0, golden[i].attr0);
      EXPECT_EQ(entries[i].attr1, golden[i].attr1);
      EXPECT_EQ(entries[i].attr2, golden[i].attr2);
    }
    // The counter is moved on by hand, since the draw and update routines only read it.
    WritePlayFrameCounter(t + 1);
  }
  // Counter 38 (frame C since 36): the idle frame C is in VRAM.
  EXPECT_EQ(std::memcmp(SpriteVram(), gMapSpriteFrames[2], kMapSpriteFrameBytes), 0);
  EXPECT_EQ(SpriteVram()[222 * 32], Picture(kSmallA, 2, 0));
  // The wide sprite starts at tile 2. This is the last byte of its fourth tile row, 127 within the
  // 128 bytes of a row, so the far corner of the picture has arrived too.
  EXPECT_EQ(SpriteVram()[2 * 32 + 3 * kMapSpriteRowBytes + 127], Picture(kWideA, 2, 3 * 128 + 127));
}

}  // namespace
