// The battle platforms: loaded as two sprite groups (right first, places by
// layout) or drawn into BG2 through the battle background buffer (columns
// by layout, the window by the camera's first side); a missing platform
// (-1) loads and draws nothing; without the platform table nothing is
// drawn; hostile layouts, indexes and video addresses stay inside.
#include "battleanim/battle_platforms.h"

#include <gtest/gtest.h>

#include <vector>

#include "battleanim/battle_anim_setup.h"
#include "battleanim/efx_display.h"
#include "data/battle_platform_table.h"
#include "engine/core/proc.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/display/vram_queue.h"
#include "port/core/memory_map.h"
#include "tests/harness/battle_platform_rom.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/rom_builder.h"

namespace {

// The two sides use different rows so that a tile byte or colour compared with platform_rom::Tiles
// or platform_rom::Colour tells which platform landed in which half of the buffer or which palette
// bank.
constexpr int kPlatformsLeftRow = 7;
constexpr int kPlatformsRightRow = 40;
// Serves twice: as the descriptor's kind, which selects drawing into a background instead of
// sprites, and as the index passed to BgMapBuffer when the result is read back.
constexpr int kPlatformsBg = 2;

class BattlePlatformsTest : public ConsoleTest {
 protected:
  // The table is built from the installed image, so the ROM must be filled and installed first.
  // Tests that loop over cases call this again for each case, which also empties the upload queue
  // so that one case's uploads are not counted in the next.
  void SetUp() override {
    ConsoleTest::SetUp();
    ProcSystemInit();
    platform_rom::PutTable(rom_, kBattlePlatformNames);
    platform_rom::PutMaps(rom_);
    rom_.Install();
    BuildBattlePlatformTable(ConsoleAddress<const uint8_t>(platform_rom::kTableAddress));
    gVramTransferQueue.count = 0;
  }

  // The tile bases lie 0x40 tiles apart, which is 0x40 * 32 = 0x800 bytes, exactly one platform's
  // upload, so the two sides touch without overlapping. The buffer stays null unless a test sets
  // it.
  static BattlePlatformDescriptor Sprites(int layout, int left = kPlatformsLeftRow,
                                          int right = kPlatformsRightRow) {
    BattlePlatformDescriptor d = {};
    d.leftIndex = static_cast<int16_t>(left);
    d.leftPalette = 3;
    d.leftTile = 0x100;
    d.rightIndex = static_cast<int16_t>(right);
    d.rightPalette = 4;
    d.rightTile = 0x140;
    d.layout = static_cast<int16_t>(layout);
    d.kind = kBattlePlatformSprites;
    d.vramBase = kObjVramBase;
    return d;
  }

  // Both sides can name tile 0x280 because their uploads count from different bases: 32 * 0x280 =
  // 0x5000, so the left tiles go to 0x06005800 and the right ones to 0x06005000.
  static BattlePlatformDescriptor Background(int layout, int left = kPlatformsLeftRow,
                                             int right = kPlatformsRightRow) {
    BattlePlatformDescriptor d = {};
    d.leftIndex = static_cast<int16_t>(left);
    d.leftPalette = 4;
    d.leftTile = 0x280;
    d.rightIndex = static_cast<int16_t>(right);
    d.rightPalette = 5;
    d.rightTile = 0x280;
    d.layout = static_cast<int16_t>(layout);
    d.kind = kPlatformsBg;
    return d;
  }

  // The sprite players the platforms started, right then left: x, frame
  // list, loop mode and tile attributes.
  static std::vector<std::vector<int32_t>> SubAnimStarts(const BattlePlatformDescriptor& d) {
    // A side with no live sprite adds no entry, so the size of the result is the number of
    // platforms started. The frame pointer is narrowed to 32 bits to be compared with the list's
    // console address.
    std::vector<std::vector<int32_t>> starts;
    for (Proc* sprite : {d.rightSprite, d.leftSprite}) {
      if (sprite == nullptr || !ProcIsLive(sprite)) continue;
      const SubAnimPlayer* player = ProcUserArea<SubAnimPlayer>(sprite);
      starts.push_back({player->baseX, static_cast<int32_t>(reinterpret_cast<uintptr_t>(player->frames)),
                        player->loopMode, static_cast<int32_t>(player->attr2Base)});
    }
    return starts;
  }

  // Destinations are kept in 64 bits so that adding an upload's size to one near the top of the
  // 32-bit range cannot wrap round and pass a bounds check.
  static std::vector<uint64_t> Uploads() {
    std::vector<uint64_t> destinations;
    for (uint32_t n = 0; n < gVramTransferQueue.count; ++n) {
      destinations.push_back(gVramTransferQueue.entries[n].destination);
    }
    return destinations;
  }

  // Returns the first transfer queued for exactly this destination, or null if there is none. The
  // pointer refers to the queue itself, so read it before the queue is reused.
  static const VramTransfer* UploadTo(uint32_t destination) {
    for (uint32_t n = 0; n < gVramTransferQueue.count; ++n) {
      if (gVramTransferQueue.entries[n].destination == destination) return &gVramTransferQueue.entries[n];
    }
    return nullptr;
  }

  // Entry n of the tile map k (harness maps) with the side's bank and tile.
  static uint16_t MapEntry(int k, int n, int palette, int tile) {
    // A map holds 5 rows of 15 entries, numbered 0 to 74, so steps of 100 keep the maps' values
    // apart. Map 0, entry 74, bank 4 and tile 0x280 give 74 + 0x4000 + 0x280 = 0x42CA.
    return static_cast<uint16_t>(100 * k + n + (palette << 12) + tile);
  }

  RomBuilder rom_;
  // The left platform's unpacked tiles start at 0 and the right one's at 0x1000, 4 KB for each.
  uint8_t buffer_[kBattlePlatformBufferBytes] = {};
};

TEST_F(BattlePlatformsTest, SpritesStartRightThenLeftAtTheLayoutsPlaces) {
  struct Case {
    int layout;
    int rightX;
    uint32_t rightFrames;
    int leftX;
    uint32_t leftFrames;
  };
  const Case cases[] = {
      {0, 168, 0x0880403C, 72, 0x088040BC}, {1, 176, 0x08803F30, 32, 0x08803FBC},
      {2, 176, 0x08803F30, 64, 0x08803FBC}, {3, 128, 0x08803F30, 120, 0x088040BC},
      {4, 168, 0x0880403C, 72, 0x088040BC},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    SetUp();
    BattlePlatformDescriptor d = Sprites(c.layout);
    d.buffer = buffer_;
    LoadBattlePlatforms(&d);
    // The last value is the sprite's attribute 2: the palette bank in the top four bits, 0xC00 for
    // priority 3, then the tile. The right side gives 0x4000 + 0xC00 + 0x140 = 0x4D40, the left
    // 0x3D00.
    const std::vector<std::vector<int32_t>> want = {
        {c.rightX, static_cast<int32_t>(c.rightFrames), 2, 4 << 12 | 0x140 | 0xC00},
        {c.leftX, static_cast<int32_t>(c.leftFrames), 2, 3 << 12 | 0x100 | 0xC00},
    };
    EXPECT_EQ(SubAnimStarts(d), want);
    ASSERT_NE(d.leftSprite, nullptr);
    ASSERT_NE(d.rightSprite, nullptr);
    EXPECT_EQ(d.rightSprite->parent, ProcTree(4)) << "a root of tree 4";

    // The shown half of each platform goes to its tiles; its palette to its bank.
    const bool whole = c.layout == 0 || c.layout == 4;
    // Layouts 0 and 4 upload the first 0x800 bytes of each unpacked platform, the other layouts
    // the second 0x800. The destination is the same either way; only the source moves.
    const VramTransfer* left = UploadTo(kObjVramBase + 32 * 0x100);
    const VramTransfer* right = UploadTo(kObjVramBase + 32 * 0x140);
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(left->size, 0x800);
    EXPECT_EQ(left->source, reinterpret_cast<uintptr_t>(buffer_ + (whole ? 0 : 0x800)));
    EXPECT_EQ(right->source, reinterpret_cast<uintptr_t>(buffer_ + 0x1000 + (whole ? 0 : 0x800)));
    EXPECT_EQ(buffer_[0x10], platform_rom::Tiles(kPlatformsLeftRow)[0x10]);
    // Offset 0x900 lies in the second half, so this holds for layouts 0 and 4 only if the whole
    // platform is unpacked, not just the half that is uploaded.
    EXPECT_EQ(buffer_[0x1000 + 0x900], platform_rom::Tiles(kPlatformsRightRow)[0x900]);
    // Sprite palettes follow the 16 background banks, so colour 5 of sprite bank 3 is entry 19 *
    // 16 + 5 = 309.
    EXPECT_EQ(gPaletteBuffer[(16 + 3) * 16 + 5], platform_rom::Colour(kPlatformsLeftRow, 5));
    EXPECT_EQ(gPaletteBuffer[(16 + 4) * 16 + 5], platform_rom::Colour(kPlatformsRightRow, 5));

    // The left side's coordinates come first: 10 must reach the left sprite's x and 40, the last
    // argument, the right sprite's y.
    SetBattlePlatformPositions(&d, 10, 20, 30, 40);
    EXPECT_EQ(ProcUserArea<SubAnimPlayer>(d.leftSprite)->baseX, 10);
    EXPECT_EQ(ProcUserArea<SubAnimPlayer>(d.rightSprite)->baseY, 40);
    // Ending the platforms clears the descriptor's pointers, so the proc is remembered here to
    // check afterwards that it really ended.
    Proc* leftProc = d.leftSprite;
    EndBattlePlatformProcs(&d);
    EXPECT_FALSE(ProcIsLive(leftProc));
    EXPECT_EQ(d.leftSprite, nullptr);
  }
}

TEST_F(BattlePlatformsTest, AMissingSpritePlatformLoadsAndStartsNothing) {
  struct Case {
    int left, right;
    size_t starts;
    size_t uploads;
  };
  const Case cases[] = {{-1, -1, 0, 0}, {-1, kPlatformsRightRow, 1, 1}, {kPlatformsLeftRow, -1, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.left);
    SetUp();
    BattlePlatformDescriptor d = Sprites(0, c.left, c.right);
    // No buffer is set here, yet each platform that is present must still queue its one upload.
    LoadBattlePlatforms(&d);
    EXPECT_EQ(SubAnimStarts(d).size(), c.starts);
    EXPECT_EQ(Uploads().size(), c.uploads);
    EXPECT_EQ(d.leftSprite != nullptr, c.left >= 0);
    EXPECT_EQ(d.rightSprite != nullptr, c.right >= 0);
    SetBattlePlatformPositions(&d, 1, 2, 3, 4);  // only the started ones move
    // Moving and ending must both accept a descriptor in which one or both sprite pointers are
    // null.
    EndBattlePlatformProcs(&d);
  }
}

// The BG2 window: row 0 shows buffer row 2; the platforms' maps stand at
// buffer row 13, i.e. BG2 row 11. `leftAt`/`rightAt`: the BG2 column of
// each map's first entry, -99 when it lies outside the window.
TEST_F(BattlePlatformsTest, BackgroundPlatformsLandAtTheLayoutsColumnsAndTheCameraWindow) {
  // A column of -99 turns off the position check for that side. A column of -4 means the map
  // starts four columns left of the window, so its entry 4 is the first one visible.
  struct Case {
    int layout;
    int cameraSide;
    int left, right;
    int leftAt, rightAt;
    int maps;  // index of the left map in the harness list (0 or 2)
  };
  const Case cases[] = {
      {0, 0, kPlatformsLeftRow, kPlatformsRightRow, 0, 15, 0},
      {4, 1, kPlatformsLeftRow, kPlatformsRightRow, 0, 15, 0},
      {1, 1, kPlatformsLeftRow, kPlatformsRightRow, -4, 15, 2},
      {1, 0, kPlatformsLeftRow, kPlatformsRightRow, 0, 19, 2},
      {2, 1, kPlatformsLeftRow, kPlatformsRightRow, -99, 15, 2},
      {2, 0, kPlatformsLeftRow, kPlatformsRightRow, 0, -99, 2},
      {3, 0, kPlatformsLeftRow, kPlatformsRightRow, -99, 9, 2},
      {3, 0, kPlatformsLeftRow, -1, 6, -99, 2},
      {3, 0, -1, -1, -99, -99, 2},
      {0, 0, -1, kPlatformsRightRow, -99, 15, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "layout " << c.layout << " camera " << c.cameraSide << " left "
                                    << c.left << " right " << c.right);
    SetUp();
    // The window is chosen while the platforms are drawn, so the distance mode and the initiating
    // side have to be set before the load. In layout 1 the side moves everything by four columns:
    // the right map stands at 15 for side 1 and at 19 for side 0.
    gBattleAnimSetup.state.distanceMode = kDistanceMiddle;
    gBattleAnimSetup.initiatingSide = static_cast<uint16_t>(c.cameraSide);
    BattlePlatformDescriptor d = Background(c.layout, c.left, c.right);
    LoadBattlePlatforms(&d);
    const uint16_t* bg2 = BgMapBuffer(kPlatformsBg);
    int nonZero = 0;
    // Only the 20 rows of 32 entries that the screen's height can show are counted.
    for (int n = 0; n < 32 * 20; ++n) nonZero += bg2[n] != 0;
    const int shown = (c.leftAt > -99 ? 1 : 0) + (c.rightAt > -99 ? 1 : 0);
    if (c.leftAt >= 0) {
      EXPECT_EQ(bg2[11 * 32 + c.leftAt], MapEntry(c.maps, 0, 4, 0x280));
      // Entry 74 is the map's last, 4 * 15 + 14, so finding it four rows down and 14 columns
      // across proves both the row length and the height.
      EXPECT_EQ(bg2[15 * 32 + c.leftAt + 14], MapEntry(c.maps, 74, 4, 0x280));
    }
    if (c.rightAt >= 0) {
      // Only the first entry is checked: from column 19 the map's last column would be 33, beyond
      // the 32 entries of a row.
      EXPECT_EQ(bg2[11 * 32 + c.rightAt], MapEntry(c.maps + 1, 0, 5, 0x280));
    }
    if (c.leftAt == -4) {
      EXPECT_EQ(bg2[11 * 32 + 0], MapEntry(c.maps, 4, 4, 0x280));
    }
    if (shown == 0) {
      EXPECT_EQ(nonZero, 0);
    }
    // Uploads: the left tiles after 0x06000800, the right ones after 0x06000000.
    EXPECT_EQ(UploadTo(0x06000800 + 32 * 0x280) != nullptr, c.left >= 0);
    // The upload depends on the index alone. In layout 2 with side 0 the right map lies outside
    // the window, yet its tiles are still sent.
    EXPECT_EQ(UploadTo(0x06000000 + 32 * 0x280) != nullptr, c.right >= 0);
    if (c.left < 0) {
      EXPECT_EQ(gPaletteBuffer[4 * 16 + 1], 0) << "no palette for a missing platform";
    }
  }
}

TEST_F(BattlePlatformsTest, WithoutTheTableNoPlatformIsDrawnAndItIsLoggedOnce) {
  BuildBattlePlatformTable(nullptr);
  // Capturing starts after the table is dropped, so only the messages of the four loads below are
  // counted.
  StderrCapture capture;
  for (int i = 0; i < 2; ++i) {
    BattlePlatformDescriptor sprites = Sprites(0);
    LoadBattlePlatforms(&sprites);
    EXPECT_EQ(sprites.leftSprite, nullptr);
    BattlePlatformDescriptor bg = Background(0);
    LoadBattlePlatforms(&bg);
    EXPECT_TRUE(SubAnimStarts(sprites).empty());
  }
  EXPECT_TRUE(Uploads().empty());
  const uint16_t* bg2 = BgMapBuffer(kPlatformsBg);
  // An assertion rather than an expectation, so a stray map stops at its first entry instead of
  // reporting up to 640 failures.
  for (int n = 0; n < 32 * 20; ++n) ASSERT_EQ(bg2[n], 0) << n;
  const std::string log = capture.Take();
  // Equal first and last positions mean one occurrence, but also hold when the text is absent, so
  // the next check is needed as well.
  EXPECT_EQ(log.find("platform table"), log.rfind("platform table")) << log;
  EXPECT_NE(log.find("platform table"), std::string::npos) << log;
}

// The piece is harness map 4, whose entries run from 400 to 474; finding those bare values shows
// that no palette bank or tile base was added. A set flag gives column 48 for both indexes tried,
// and indexes 5 and -7 fall back to column 3.
TEST_F(BattlePlatformsTest, TheQuakesPieceGoesToItsColumnUnchanged) {
  struct Case {
    int index;
    int flag;
    int column;
  };
  const Case cases[] = {{0, 0, 33}, {1, 0, 29}, {2, 0, 3},  {3, 0, 3}, {4, 0, 33},
                        {5, 0, 3},  {-7, 0, 3}, {0, 1, 48}, {2, 1, 48}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    // The buffer keeps earlier drawing, so without this a piece from the previous case could
    // satisfy or spoil the checks.
    FillBattleBgBuffer(0);
    DrawPlatformTilemapPiece(c.index, c.flag);
    EXPECT_EQ(gBattleBgBuffer[13 * kBattleBgBufferColumns + c.column], 400);
    EXPECT_EQ(gBattleBgBuffer[17 * kBattleBgBufferColumns + c.column + 14], 474);
    // The column just past the 15 drawn must stay empty.
    EXPECT_EQ(gBattleBgBuffer[13 * kBattleBgBufferColumns + c.column + 15], 0);
  }
}

// Indexes past the table, a layout outside 0-4 and video addresses outside
// video memory: nothing outside is read or written.
TEST_F(BattlePlatformsTest, HostileDescriptorsStayInside) {
  StderrCapture capture;
  BattlePlatformDescriptor far = Sprites(0, 115, 0x7FFF);
  LoadBattlePlatforms(&far);
  EXPECT_TRUE(SubAnimStarts(far).empty());

  BattlePlatformDescriptor layout = Background(9);
  LoadBattlePlatforms(&layout);
  DrawBattlePlatformLayout(&layout);
  layout.layout = -3;
  LoadBattlePlatforms(&layout);
  // The queue has not been reset since the test began, so this covers the bad indexes as well as
  // both bad layouts.
  EXPECT_TRUE(Uploads().empty());

  BattlePlatformDescriptor vram = Sprites(0);
  // With tile 0x7FFF the left address is 0xFFFFF000 + 0xFFFE0 = 0x1000FEFE0, which no longer fits
  // 32 bits; cut down to 32 it would be a small address below video memory.
  vram.vramBase = 0xFFFFF000;
  vram.leftTile = 0x7FFF;
  LoadBattlePlatforms(&vram);
  BattlePlatformDescriptor tail = Sprites(0);
  // The left upload would run from 0x7FE0 to 0x87E0 in the 0x8000 bytes of sprite memory, while
  // the right one, at tile 0x140, still fits.
  tail.leftTile = 0x3FF;  // the last 0x20 bytes of sprite memory: the upload would run past
  LoadBattlePlatforms(&tail);
  for (uint64_t destination : Uploads()) {
    EXPECT_GE(destination, kVramBase);
    EXPECT_LE(destination + 0x800, uint64_t{kVramBase} + kVramSize);
  }
  EndBattlePlatformProcs(&vram);
  EndBattlePlatformProcs(&tail);
  const std::string log = capture.Take();
  EXPECT_NE(log.find("layout"), std::string::npos) << log;
  EXPECT_NE(log.find("outside"), std::string::npos) << log;
}

// A row whose tiles start in the ROM's last word: the table is found (a
// header is there), and loading it reads nothing past the ROM.
TEST_F(BattlePlatformsTest, TilesCutShortByTheRomsEndAreReadNoFurther) {
  constexpr uint32_t kLastWord = 0x08FFFFFC;
  // Overwrites the field right after row 9's name, the address of its tiles.
  rom_.Put32(platform_rom::kTableAddress + 9 * platform_rom::kRowBytes + platform_rom::kNameBytes, kLastWord);
  // Stored low byte first, the word is the type 0x10 followed by the 24-bit unpacked size
  // 0x001000, so the header promises 4096 bytes although the ROM ends right behind it.
  rom_.Put32(kLastWord, 0x00100010);  // LZ77, 4 KB, and nothing after it
  // The fixture installed and scanned the ROM before these changes, so both steps are repeated to
  // make the new row take effect.
  rom_.Install();
  BuildBattlePlatformTable(ConsoleAddress<const uint8_t>(platform_rom::kTableAddress));
  // Makes sure the row was accepted; otherwise the load would skip it as missing and never reach
  // the cut-off data.
  ASSERT_NE(BattlePlatformRow(9), nullptr);
  StderrCapture capture;
  BattlePlatformDescriptor d = Sprites(0, 9, 9);
  d.buffer = buffer_;
  LoadBattlePlatforms(&d);
  EXPECT_EQ(SubAnimStarts(d).size(), 2u) << "shown with what could be unpacked";
  EndBattlePlatformProcs(&d);
  capture.Take();
}

}  // namespace
