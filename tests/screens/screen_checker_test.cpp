// The screen checker fires on pictures built to break each of its checks,
// and stays quiet on the same pictures done right.
#include "tests/harness/screen_checker.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "battleanim/efx_framework.h"
#include "engine/core/fast_routines.h"
#include "engine/core/interrupts.h"
#include "engine/core/proc.h"
#include "engine/display/anim_sprite.h"
#include "engine/display/icons.h"
#include "engine/display/palette.h"
#include "engine/display/screen_effects.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_buffer.h"
#include "engine/display/sprite_layers.h"
#include "engine/graphics/copy.h"
#include "engine/text/font.h"
#include "engine/text/line.h"
#include "engine/ui/help_box.h"
#include "engine/ui/window.h"
#include "port/core/frame_driver.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "port/core/video_writes.h"
#include "screens/prep_windows.h"
#include "tests/harness/anim_set_writer.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/screen_driver.h"

namespace {

constexpr uint32_t kCheckerTestBgTiles = kVramBase + 0x0000;
constexpr uint32_t kCheckerTestBgMap = kVramBase + 0xF800;  // screen block 31
constexpr int kCheckerTestSpriteTile = 0x100;

class ScreenCheckerTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    ProcSystemInit();
    // Background 0 over block 31 with its tiles at 0, and sprites in one
    // dimension; every bank coloured.
    Reg16(kRegDisplayControl) = 0x1000 | 0x0100 | 0x0040;
    Reg16(kRegBgControl) = 31 << 8;
    for (int color = 0; color < 512; ++color) ConsoleAddress<uint16_t>(kPaletteBase)[color] = 0x1234;
  }

  // A picture's tile, loaded by the load `routine` names.
  static void Load(const char* routine, uint32_t address, uint8_t pixels) {
    std::vector<uint8_t> tile(32, pixels);
    VideoWriterScope writer(routine, 0);
    CopyData(tile.data(), ConsoleAddress<void>(address), 32);
  }
  static void ShowCell(int cell, uint16_t entry) {
    ConsoleAddress<uint16_t>(kCheckerTestBgMap)[cell] = entry;
  }
  static void ShowSprite(int slot, int x, int y, int tile, int bank) {
    uint16_t* oam = ConsoleAddress<uint16_t>(kOamBase) + 4 * slot;
    oam[0] = static_cast<uint16_t>(y & 0xFF);
    oam[1] = static_cast<uint16_t>(x & 0x1FF);
    oam[2] = static_cast<uint16_t>(bank << 12 | tile);
  }
  // The 8 x 8 sprite in `slot` drawn through affine group 0 in a box twice
  // its size, stretched to the box's width and scaled to a quarter of its
  // height: it draws rows 12-19 of its box.
  static void MakeAffine(int slot) {
    uint16_t* oam = ConsoleAddress<uint16_t>(kOamBase);
    oam[4 * slot] = static_cast<uint16_t>(oam[4 * slot] | 0x0100 | 0x0200);
    const uint16_t parameters[4] = {0x80, 0, 0, 0x400};
    for (int k = 0; k < 4; ++k) oam[4 * k + 3] = parameters[k];
  }
  // No sprite shown, an empty map and one background tile loaded by
  // "first".
  static void ClearPictureButOneTile() {
    HideSprites();
    std::memset(ConsoleAddress<void>(kCheckerTestBgMap), 0, 0x800);
    Load("first", kCheckerTestBgTiles + 0x20, 0x11);
  }
  static void HideSprites() {
    for (int slot = 0; slot < 128; ++slot) ConsoleAddress<uint16_t>(kOamBase)[4 * slot] = 0x0200;
  }
  // No sprite shown, the map buffers empty, background 0 showing its map
  // buffer with its tiles from 0 and the default font's columns (at 0x1000)
  // blank.
  static void ClearForTextLines() {
    HideSprites();
    for (int buffer = 0; buffer < 4; ++buffer) std::memset(BgMapBuffer(buffer), 0, 2048);
    Reg16(kRegBgControl) = static_cast<uint16_t>(BgMapBaseOffset(0) / 0x800 << 8);
    std::memset(ConsoleAddress<void>(kVramBase + 0x1000), 0, 64 * kBgColumnBytes);
  }
};

// A tile a cell or a sprite shows, loaded again by another load while the
// element shows it, or while a sprite was hidden and then came back; the
// same load reloading its own tile, a new map entry for a new picture, a
// cell that showed another entry or a layer hidden while the tile was
// loaded again, is not a fault, nor is a tile the screen's layout shares.
TEST_F(ScreenCheckerTest, ATileOverwrittenWhileShownIsFound) {
  struct Case {
    const char* name;
    bool sprite;
    const char* second;  // the load that writes the tile again
    bool hiddenBetween;  // the element (a cell's layer) hidden while it is written, then shown
    bool newEntry;       // the cell shows the new picture through another entry
    bool otherBetween;   // the cell shows another entry while the tile is written, then its first
    bool shared;         // the tile is in the screen's shared tiles
    bool sameFirst;      // the other load wrote the same picture first, in a frame of its own
    int found;
  };
  const Case cases[] = {
      {"a cell, another load", false, "second", false, false, false, false, false, 1},
      {"a sprite, another load", true, "second", false, false, false, false, false, 1},
      {"a sprite hidden meanwhile, another load", true, "second", true, false, false, false, false, 1},
      // Two loads that draw parts of one tile (gauges meeting in it), each
      // changing it in turn.
      {"a cell, another load that drew the same picture before", false, "second", false, false, false, false,
       true, 0},
      {"a sprite, another load that drew the same picture before", true, "second", false, false, false, false,
       true, 0},
      {"a cell, the same load again", false, "first", false, false, false, false, false, 0},
      {"a cell given a new entry for the new picture", false, "second", false, true, false, false, false, 0},
      {"a cell, tiles shared by the layout", false, "second", false, false, false, true, false, 0},
      {"a cell's layer hidden meanwhile, another load", false, "second", true, false, false, false, false, 0},
      {"a cell showing another entry meanwhile, then its first again", false, "second", false, false, true,
       false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenChecker checker;
    checker.BeginScreen("test");
    if (c.shared) checker.Allow({{"test", kVramBase + 0x20, kVramBase + 0x40, "both pictures' own layout"}});
    HideSprites();
    ShowCell(0, 0);
    const uint32_t tile = c.sprite ? ObjTileAddress(kCheckerTestSpriteTile) : kCheckerTestBgTiles + 0x20;
    Load("first", tile, 0x11);
    if (c.sprite) {
      ShowSprite(0, 16, 16, kCheckerTestSpriteTile, 2);
    } else {
      ShowCell(3, 1);
    }
    checker.AfterFrame();
    if (c.hiddenBetween) {
      if (c.sprite) HideSprites();
      Reg16(kRegDisplayControl) &= static_cast<uint16_t>(c.sprite ? 0xFFFF : ~0x0100);
      checker.AfterFrame();
    }
    if (c.sameFirst) {
      Load(c.second, tile, 0x11);
      checker.AfterFrame();
    }
    if (c.otherBetween) {
      Load("other", kCheckerTestBgTiles + 0x40, 0x33);
      ShowCell(3, 2);
      checker.AfterFrame();
    }
    Load(c.second, tile, 0x22);
    Reg16(kRegDisplayControl) |= 0x0100;
    if (c.sprite) ShowSprite(0, 16, 16, kCheckerTestSpriteTile, 2);
    if (c.newEntry) ShowCell(3, 1 | 0x1000);
    if (c.otherBetween) ShowCell(3, 1);
    checker.AfterFrame();
    EXPECT_EQ(checker.Count(ScreenChecker::kOverwritten), c.found) << checker.Report();
    if (c.found) {
      const std::string report = checker.Report();
      EXPECT_NE(report.find(c.sprite ? "sprite 0" : "BG0 cell (3,0)"), std::string::npos) << report;
      EXPECT_NE(report.find("showed first, now second"), std::string::npos) << report;
    }
  }
}

// Pixels drawn from a bank whose fifteen colours are black, unless the
// screen is darkened on its way to or from black.
TEST_F(ScreenCheckerTest, PixelsDrawnFromABlackBankAreFoundUnlessAFadeRuns) {
  struct Case {
    const char* name;
    bool sprite;
    int blackBank;
    uint16_t blend;  // blend control and brightness
    uint16_t brightness;
    int bankFade;  // 0: none; 1: a palette-bank fade from black runs; 2: it leaves the black bank out
    int found;
    int spriteMode = 0;  // the fourth draws as a regular sprite
  };
  const Case cases[] = {
      {"a cell in a black bank", false, 3, 0, 0, 0, 1},
      {"a sprite in a black bank", true, 5, 0, 0, 0, 1},
      {"a sprite of the fourth mode in a black bank", true, 5, 0, 0, 0, 1, 3},
      {"a cell in another bank", false, 4, 0, 0, 0, 0},
      {"a cell while the screen darkens", false, 3, 0x00C1, 8, 0, 0},
      {"a sprite while its banks fade in from black", true, 5, 0, 0, 1, 0},
      {"a sprite in a bank the bank fade leaves out", true, 5, 0, 0, 2, 1},
      {"a cell in a bank the bank fade leaves out", false, 3, 0, 0, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenChecker checker;
    checker.BeginScreen("test");
    ClearPictureButOneTile();
    Load("first", ObjTileAddress(kCheckerTestSpriteTile), 0x11);
    std::memset(ConsoleAddress<void>(kPaletteBase + (c.sprite ? 0x200u : 0u) + 32u * c.blackBank + 2), 0, 30);
    if (c.sprite) {
      ShowSprite(0, 8, 8, kCheckerTestSpriteTile, 5);
      ConsoleAddress<uint16_t>(kOamBase)[0] |= static_cast<uint16_t>(c.spriteMode << 10);
    } else {
      ShowCell(2, 3 << 12 | 1);
    }
    Reg16(kRegBlendControl) = c.blend;
    Reg16(kRegBlendBrightness) = c.brightness;
    if (c.bankFade) StartBankFadeFromBlackSpeed32(ProcTree(3));
    if (c.bankFade == 2) SetPaletteFadeSteps(c.blackBank + (c.sprite ? kFirstSpritePalette : 0), 1, 0);
    checker.AfterFrame();
    EXPECT_EQ(checker.Count(ScreenChecker::kBlack), c.found) << checker.Report();
    ProcSystemInit();
    for (int color = 0; color < 512; ++color) ConsoleAddress<uint16_t>(kPaletteBase)[color] = 0x1234;
    Reg16(kRegBlendControl) = 0;
  }
}

// A bank faded to black by hand, its colours written a step at a time, is
// not drawn in black while it moves, nor while it is held black after
// stepping down into it or before stepping up out of it; a bank put to
// black in one write and left still is.
TEST_F(ScreenCheckerTest, ABankFadedByHandIsNotDrawnInBlack) {
  struct Case {
    const char* name;
    bool stepsDown;   // stepped down to black over frames, or put to black at once
    int stillFrames;  // frames shown black after it
    bool stepsUp;     // then stepped up out of black
    int found;
  };
  const Case cases[] = {
      {"stepping down to black over frames", true, 0, false, 0},
      {"stepped down to black and held there", true, 12, false, 0},
      {"put to black at once and left still", false, 12, false, 1},
      {"put to black at once, held, then stepped up", false, 12, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenChecker checker;
    checker.BeginScreen("test");
    ClearPictureButOneTile();
    ShowCell(2, 3 << 12 | 1);
    uint16_t* bank = ConsoleAddress<uint16_t>(kPaletteBase + 32u * 3);
    const auto step = [&](int level) {
      for (int color = 1; color < 16; ++color) bank[color] = static_cast<uint16_t>(level * 8);
      checker.AfterFrame();
      checker.AfterFrame();
    };
    for (int frame = 0; frame < 12; ++frame) checker.AfterFrame();
    for (int level = c.stepsDown ? 3 : 0; level >= 0; --level) step(level);
    for (int frame = 0; frame < c.stillFrames; ++frame) checker.AfterFrame();
    if (c.stepsUp) {
      for (int level = 1; level <= 3; ++level) step(level);
    }
    EXPECT_EQ(checker.Count(ScreenChecker::kBlack), c.found) << checker.Report();
    for (int color = 0; color < 512; ++color) ConsoleAddress<uint16_t>(kPaletteBase)[color] = 0x1234;
  }
}

// A map stamped into a layer whose picture's map still fills it while it
// shows (a window in a backdrop's layer) is found; the same map on an empty
// layer, a backdrop replaced whole, a window over another window, and a
// window's cells cleared are not.
TEST_F(ScreenCheckerTest, AMapStampedOverAPicturesMapIsFound) {
  struct Case {
    const char* name;
    uint16_t under;  // the entry the first map fills the layer with
    int underWidth;  // its width and height from the corner; 32: the whole layer
    int underHeight;
    uint16_t over;  // the entry the second map writes
    int overWidth;
    int overHeight;
    int found;
  };
  const Case cases[] = {
      {"a panel stamped into a backdrop", 1, 32, 32, 2, 6, 4, 1},
      {"the same panel on an empty layer", 0, 32, 32, 2, 6, 4, 0},
      {"a backdrop replaced whole by another", 1, 32, 32, 2, 32, 32, 0},
      {"a window drawn over another window", 1, 10, 8, 2, 6, 4, 0},
      {"a backdrop's cells cleared", 1, 32, 32, 0, 6, 4, 0},
  };
  Load("tiles", kCheckerTestBgTiles + 0x20, 0x11);
  Load("tiles", kCheckerTestBgTiles + 0x40, 0x22);
  SetBgMapBase(0, 0xF800);
  const auto stamp = [](const char* writer, uint16_t entry, int width, int height) {
    std::vector<uint8_t> block(2 + 2 * width * height);
    block[0] = static_cast<uint8_t>(width - 1);
    block[1] = static_cast<uint8_t>(height - 1);
    for (int i = 0; i < width * height; ++i) {
      block[2 + 2 * i] = static_cast<uint8_t>(entry);
      block[3 + 2 * i] = static_cast<uint8_t>(entry >> 8);
    }
    VideoWriterScope scope(writer, 0);
    StampTilemapBlock(BgMapBuffer(0), block.data(), 0, 0, 0);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenChecker checker;
    checker.BeginScreen("test");
    HideSprites();
    const auto frame = [&] {
      RequestBgMapUpload(1);
      UploadBgMapsAndPalette();
      checker.AfterFrame();
    };
    {
      VideoWriterScope scope("clear", 0);
      FillBgMap(BgMapBuffer(0), 0);
    }
    frame();
    stamp("backdrop", c.under, c.underWidth, c.underHeight);
    frame();
    stamp("panel", c.over, c.overWidth, c.overHeight);
    frame();
    frame();
    EXPECT_EQ(checker.Count(ScreenChecker::kMapOverwritten), c.found) << checker.Report();
    if (c.found) {
      EXPECT_NE(checker.Report().find("map of panel over map of backdrop: BG0 cell"), std::string::npos)
          << checker.Report();
    }
  }
}

// An element at rest whose pixels never reach the picture: a sprite
// (regular, or affine and scaled in its box) or a layer's picture behind a
// layer opaque over the whole picture, a sprite
// run off the picture edge to edge with the rest of its bar. The same
// pictures in front, a sprite under another sprite or under a small panel,
// and a bar that ends on the picture are seen; an entry the sprite buffer
// hid is no piece of a bar. A tile that an earlier screen's load left as
// the present screen's load writes it again is that load's, seen where the
// rest of its picture shows.
TEST_F(ScreenCheckerTest, AnElementThatNeverShowsIsFound) {
  enum Element {
    kSpriteUnderLayer,
    kAffineSpriteUnderLayer,
    kLoadUnderLayer,
    kLoadUnderShade,
    kSpriteUnderSprite,
    kBarOffThePicture,
    kHiddenUnderABar,
    // Tile 1 by "earlier", then tiles 1 and 3 by "backdrop", tile 1 as
    // "earlier" left it: cell (2,2) shows tile 1 under the cover, cell
    // (3,2) tile 3 where a hole in the cover lets it through, or under the
    // cover too.
    kReloadedTileUnderLayer,
    kReloadedTileAndHoleUnderLayer,
  };
  struct Case {
    const char* name;
    Element element;
    int coverPriority;  // background 1's priority, over the whole picture; 4: a 2 x 2 panel only
    int spriteY;        // the second sprite's y (a bar's next piece or the covering sprite)
    int found;
    const char* mentions;
    // The blend registers darken every layer: 1 held at one level (a map
    // dimmed behind a window), 2 a step deeper on every frame (a fade).
    int darken = 0;
  };
  const Case cases[] = {
      {"a sprite behind a full opaque layer", kSpriteUnderLayer, 0, 0, 1, "sprite 0 at (16,16)"},
      {"the same under a darkening held at one level", kSpriteUnderLayer, 0, 0, 1, "sprite 0 at (16,16)", 1},
      {"the same under a darkening that deepens", kSpriteUnderLayer, 0, 0, 0, "", 2},
      {"the same sprite in front of the layer", kSpriteUnderLayer, 2, 0, 0, ""},
      {"a sprite behind a small panel", kSpriteUnderLayer, 4, 0, 0, ""},
      {"an affine sprite behind a full opaque layer", kAffineSpriteUnderLayer, 0, 0, 1,
       "sprite 0 at (16,16)"},
      {"the same affine sprite in front of the layer", kAffineSpriteUnderLayer, 2, 0, 0, ""},
      {"a load's picture behind a full opaque layer", kLoadUnderLayer, 0, 0, 1,
       "BG0's pixels loaded by first"},
      {"the same picture in front of the layer", kLoadUnderLayer, 2, 0, 0, ""},
      // The layer is the alpha blend's first target at its full weight: a
      // shade that hides the page while it is changed, and cross-fades it.
      {"the same picture under a shade the alpha blend weighs", kLoadUnderShade, 0, 0, 0, ""},
      {"a sprite under another sprite", kSpriteUnderSprite, 4, 16, 0, ""},
      {"a bar's last piece run off the picture", kBarOffThePicture, 4, 160, 1, "off the picture"},
      {"a bar that ends on the picture", kBarOffThePicture, 4, 144, 0, ""},
      // The sprite buffer hides an entry at (0,160), keeping its tile: a
      // hidden entry under a piece at the picture's bottom-left corner.
      {"a hidden sprite under a piece at the bottom-left corner", kHiddenUnderABar, 4, 160, 0, ""},
      {"a tile loaded again as it was by a load whose picture shows", kReloadedTileAndHoleUnderLayer, 0, 0, 0,
       ""},
      {"the same load with nothing of it shown", kReloadedTileUnderLayer, 0, 0, 1,
       "BG0's pixels loaded by backdrop"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HideSprites();
    std::memset(ConsoleAddress<void>(kCheckerTestBgMap), 0, 0x800);
    std::memset(ConsoleAddress<void>(kCheckerTestBgTiles), 0, 0x60);
    std::memset(ConsoleAddress<void>(ObjTileAddress(kCheckerTestSpriteTile)), 0, 0x20);
    if (c.darken) {
      Reg16(kRegBlendControl) = 3 << 6 | 0x1F;
      Reg16(kRegBlendBrightness) = 4;
    }
    ScreenChecker checker;
    checker.BeginScreen("test");
    Load("first", kCheckerTestBgTiles + 0x20, 0x11);
    Load("cover", kCheckerTestBgTiles + 0x40, 0x22);
    Load("sprite", ObjTileAddress(kCheckerTestSpriteTile), 0x33);
    // Background 1 over block 30: the whole picture or a 2 x 2 panel at
    // the sprite's corner.
    uint16_t* cover = ConsoleAddress<uint16_t>(kVramBase + 0xF000);
    for (int cell = 0; cell < 1024; ++cell) {
      const bool panel = cell / 32 >= 2 && cell / 32 < 4 && cell % 32 >= 2 && cell % 32 < 4;
      const bool hole = c.element == kReloadedTileAndHoleUnderLayer && cell == 2 * 32 + 3;
      cover[cell] = (c.coverPriority < 4 || panel) && !hole ? 2 : 0;
    }
    Reg16(kRegBgControl + 2) = static_cast<uint16_t>(30 << 8 | (c.coverPriority & 3));
    Reg16(kRegBgControl) = static_cast<uint16_t>(31 << 8 | (c.coverPriority == 2 ? 0 : 1));
    Reg16(kRegDisplayControl) = 0x1000 | 0x0300 | 0x0040;
    switch (c.element) {
      case kLoadUnderLayer: ShowCell(2 * 32 + 2, 1); break;
      case kLoadUnderShade:
        ShowCell(2 * 32 + 2, 1);
        Reg16(kRegBlendControl) = 1 << 6 | 1 << 1 | 1 << 8;  // alpha: background 1 over background 0
        Reg16(kRegBlendAlpha) = 16;                          // weights 16 and 0
        break;
      case kSpriteUnderLayer: ShowSprite(0, 16, 16, kCheckerTestSpriteTile, 2); break;
      case kAffineSpriteUnderLayer:
        ShowSprite(0, 16, 16, kCheckerTestSpriteTile, 2);
        MakeAffine(0);
        break;
      case kSpriteUnderSprite:
        ShowSprite(0, 16, c.spriteY, kCheckerTestSpriteTile, 2);
        ShowSprite(1, 16, 16, kCheckerTestSpriteTile, 2);
        break;
      case kBarOffThePicture:
        ShowSprite(0, 16, c.spriteY - 8, kCheckerTestSpriteTile, 2);
        ShowSprite(1, 16, c.spriteY, kCheckerTestSpriteTile, 2);
        break;
      case kHiddenUnderABar:
        ShowSprite(0, 0, c.spriteY - 8, kCheckerTestSpriteTile, 2);
        ShowSprite(1, 0, c.spriteY, kCheckerTestSpriteTile, 2);
        break;
      case kReloadedTileUnderLayer:
      case kReloadedTileAndHoleUnderLayer:
        Load("earlier", kCheckerTestBgTiles + 0x20, 0x55);
        checker.AfterFrame();
        Load("backdrop", kCheckerTestBgTiles + 0x20, 0x55);
        Load("backdrop", kCheckerTestBgTiles + 0x60, 0x44);
        ShowCell(2 * 32 + 2, 1);
        ShowCell(2 * 32 + 3, 3);
        break;
    }
    // The sprites in front of every layer but where a case puts them behind.
    for (int slot = 0; slot < 2; ++slot) {
      uint16_t* oam = ConsoleAddress<uint16_t>(kOamBase) + 4 * slot;
      oam[2] = static_cast<uint16_t>(oam[2] | (c.coverPriority == 0 ? 1 : 0) << 10);
    }
    for (int frame = 0; frame < 16; ++frame) {
      if (c.darken) Reg16(kRegBlendBrightness) = static_cast<uint16_t>(c.darken == 1 ? 4 : frame / 2 + 1);
      checker.AfterFrame();
    }
    EXPECT_EQ(checker.Count(ScreenChecker::kUnseen), c.found) << checker.Report();
    if (c.found) {
      EXPECT_NE(checker.Report().find(c.mentions), std::string::npos) << checker.Report();
    }
    Reg16(kRegBgControl) = 31 << 8;
    Reg16(kRegBgControl + 2) = 0;
    Reg16(kRegDisplayControl) = 0x1000 | 0x0100 | 0x0040;
    Reg16(kRegBlendControl) = 0;
    Reg16(kRegBlendAlpha) = 0;
    Reg16(kRegBlendBrightness) = 0;
  }
}

// Two elements in one place, judged by where they are placed and not by
// their pixels: a label under a heading sprite whose tiles are blank, a
// number under an arrow sprite, a number written into the cells a text
// line was put in over its letters; the same pictures with the elements
// apart, a number in a gap the line leaves for it, and the hand or a help
// box over a label, are not.
TEST_F(ScreenCheckerTest, TwoElementsInOnePlaceAreFound) {
  // kLineShifted: the line's own columns put again one or more cells to
  // the left over its cells, without a report, as a page sliding in does.
  // kLineMoved: the same entries written over all of the line's cells as a
  // menu puts back the tiles it saved from under itself, and the line put
  // again four rows lower, as the menu opens there next.
  enum Picture { kLabelUnderSprite, kNumberUnderSprite, kNumberInLine, kLineShifted, kLineMoved };
  struct Case {
    const char* name;
    Picture picture;
    int spriteX, spriteY;    // the sprite's box corner (kLabelUnderSprite, kNumberUnderSprite)
    const char* spriteLoad;  // its tiles' load; "hand": the hand's 16 x 16 box from sprite tile 0
    int numberColumn;        // the number's last digit (kNumberInLine, kNumberUnderSprite)
    bool found;
    const char* mentions;
    // Window 0 over x 0-199 lets the layer through; outside it, only the
    // sprites show.
    bool windowed = false;
  };
  const Case cases[] = {
      {"a label under a heading sprite", kLabelUnderSprite, 16, 8, "heading", 0, true,
       "its box over text line (font 06001000 column 0) on BG0 in (16,8)-(47,"},
      {"the label below the heading sprite", kLabelUnderSprite, 16, 24, "heading", 0, false, ""},
      // The hand, of whatever load: its 16 x 16 box from sprite tile 0.
      {"the hand over the label", kLabelUnderSprite, 16, 8, "hand", 0, false, ""},
      {"a help box over the label", kLabelUnderSprite, 16, 8, "help box", 0, false, ""},
      {"a number under an arrow sprite", kNumberUnderSprite, 226, 8, "arrow", 28, true,
       "its box over a number's glyphs on BG0 in (226,16)-(231,23)"},
      {"the number left of the arrow sprite", kNumberUnderSprite, 226, 8, "arrow", 27, false, ""},
      {"the number under the arrow where the windows keep its layer out", kNumberUnderSprite, 226, 8, "arrow",
       28, false, "", true},
      // The line's two words stand at cells 17-18 and 22-23 of its 17-24,
      // in their top row: the digits' lower halves under them hide none.
      {"a number written over a text line's letters", kNumberInLine, 0, 0, "", 18, true,
       "a number's glyphs on BG0; in the cells of text line (font 06001000 column 0) placed there in "
       "(144,32)-(151,39)"},
      {"a number over the line's second word", kNumberInLine, 0, 0, "", 23, true, "(184,32)-(191,39)"},
      {"a number in the gap the line leaves between its words", kNumberInLine, 0, 0, "", 20, false, ""},
      {"a number in the line's blank cells past its words", kNumberInLine, 0, 0, "", 24, false, ""},
      {"the number right of the line", kNumberInLine, 0, 0, "", 26, false, ""},
      // numberColumn: 0, the line's columns held one cell to the left; 1,
      // sliding to and fro between the checker's looks.
      {"the line's columns held shifted in its cells", kLineShifted, 0, 0, "", 0, true,
       "an unreported map write on BG0; in the cells of text line (font 06001000 column 0) placed there"},
      {"the line's columns sliding through its cells", kLineShifted, 0, 0, "", 1, false, ""},
      {"the line put again elsewhere, its old cells given back", kLineMoved, 0, 0, "", 0, false, ""},
  };
  static const FontGlyph kWide = {nullptr, 'W', 16, {~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u}};
  InstallFastRoutines();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearForTextLines();
    ScreenChecker checker;
    checker.BeginScreen("test");
    InitDefaultFont();
    TextLine line;
    uint16_t* map = BgMapBuffer(0);
    if (c.picture != kNumberUnderSprite) {
      // The label: 4 columns at cell (2,1), or the line's 8 at (17,4),
      // two words with a gap of three cells between them.
      const bool wide = c.picture == kNumberInLine || c.picture == kLineShifted || c.picture == kLineMoved;
      InitTextLine(&line, wide ? 8 : 4);
      DrawGlyphDefault(&line, &kWide);
      if (wide) SetTextCursorX(&line, 40);
      DrawGlyphDefault(&line, &kWide);
      PutTextLineOnMap(&line, map + (wide ? 4 * 32 + 17 : 32 + 2));
    }
    if (c.picture == kNumberUnderSprite || c.picture == kNumberInLine) {
      // A digit as the glyph cache draws one: its tile by the special
      // glyph's load, put on the map with no report, at row 2 or 4.
      const int column = 40;
      const std::vector<uint8_t> digit(kBgColumnBytes, 0x33);
      {
        VideoWriterScope writer("special glyph", column);
        CopyData(digit.data(), ConsoleAddress<void>(kVramBase + 0x1000 + column * kBgColumnBytes),
                 kBgColumnBytes);
      }
      const int row = c.picture == kNumberInLine ? 4 : 2;
      map[row * 32 + c.numberColumn] = static_cast<uint16_t>(0x1000 / 32 + 2 * column);
      map[(row + 1) * 32 + c.numberColumn] = static_cast<uint16_t>(0x1000 / 32 + 2 * column + 1);
    }
    if (c.picture == kLabelUnderSprite || c.picture == kNumberUnderSprite) {
      // A 32 x 16 sprite (16 x 16 for the arrow and the hand) of blank
      // tiles in front of the layer.
      // The heading and the arrow blank, as the test road draws them.
      const bool hand = std::strcmp(c.spriteLoad, "hand") == 0;
      const bool blank = std::strcmp(c.spriteLoad, "help box") != 0;
      Load(c.spriteLoad, ObjTileAddress(hand ? 0 : kCheckerTestSpriteTile), blank ? 0 : 0x44);
      ShowSprite(0, c.spriteX, c.spriteY, hand ? 0 : kCheckerTestSpriteTile, 2);
      uint16_t* oam = ConsoleAddress<uint16_t>(kOamBase);
      const bool square = c.picture == kNumberUnderSprite || hand;
      oam[0] = static_cast<uint16_t>(oam[0] | (square ? 0 : 0x4000));  // wide
      oam[1] = static_cast<uint16_t>(oam[1] | (square ? 0x4000 : 0x8000));
    }
    if (c.windowed) {
      Reg16(kRegDisplayControl) = static_cast<uint16_t>(Reg16(kRegDisplayControl) | kDisplayWindow0);
      Reg16(kRegWindowH) = 200;
      Reg16(kRegWindowV) = 160;
      Reg16(kRegWindowIn) = 0x3F;
      Reg16(kRegWindowOut) = 0x10;
    }
    const uint16_t placed[2] = {map[4 * 32 + 17], map[5 * 32 + 17]};
    for (int frame = 0; frame < 24; ++frame) {
      if (c.picture == kLineShifted && frame > 0) {  // the frames after the put
        const int shift = c.numberColumn && frame / 4 % 2 ? -1 : 1;
        for (int cell = 2; cell < 8; ++cell)  // the first word stays: the line shows
          for (int row = 0; row < 2; ++row)
            map[(4 + row) * 32 + 17 + cell] = static_cast<uint16_t>(placed[row] + 2 * (cell + shift));
      }
      if (c.picture == kLineMoved && frame == 1) {
        for (int cell = 0; cell < 8; ++cell)
          for (int row = 0; row < 2; ++row)
            map[(4 + row) * 32 + 17 + cell] = static_cast<uint16_t>(placed[row] + 2 * (cell + 1));
        PutTextLineOnMap(&line, map + 8 * 32 + 17);
      }
      std::memcpy(ConsoleAddress<void>(kVramBase + static_cast<uint32_t>(BgMapBaseOffset(0))), map, 2048);
      checker.AfterFrame();
    }
    EXPECT_EQ(checker.Count(ScreenChecker::kOverlap), c.found ? 1 : 0) << checker.Report();
    if (c.found) {
      EXPECT_NE(checker.Report().find(c.mentions), std::string::npos) << checker.Report();
    }
    ResetFontTiles();
    Reg16(kRegDisplayControl) = static_cast<uint16_t>(Reg16(kRegDisplayControl) & ~kDisplayWindow0);
  }
  Reg16(kRegBgControl) = 31 << 8;
}

// The words a sprite's box may lie on: a label on background 0 (4 columns
// at cell (2,1), its two glyphs inked over x 16-47, y 8-14) or a label
// written into the tiles of a 32 x 16 sprite at (16,8) (sprite tile 0x200,
// drawn by its own line's columns there).
enum WordsUnder { kWordsOnLayer, kWordsInSprite };
constexpr int kWordsSpriteTile = 0x200;
// The sprite on the words: a badge, or a portrait where a face slot's
// tiles stand.
constexpr int kWordsBadgeTile = 0x300;

class SpritesOnWordsTest : public ScreenCheckerTest {
 protected:
  void SetUp() override {
    ScreenCheckerTest::SetUp();
    InstallFastRoutines();
    Reg16(kRegBgControl) = static_cast<uint16_t>(BgMapBaseOffset(0) / 0x800 << 8);
  }
  // Nothing drawn: each case's loads and glyphs change the tiles, and so
  // are their writers'.
  static void ClearPicture() {
    HideSprites();
    for (int buffer = 0; buffer < 4; ++buffer) std::memset(BgMapBuffer(buffer), 0, 2048);
    std::memset(ConsoleAddress<void>(kVramBase + 0x1000), 0, 64 * kBgColumnBytes);
    std::memset(ConsoleAddress<void>(ObjTileAddress(0)), 0, 32);
    std::memset(ConsoleAddress<void>(ObjTileAddress(kWordsBadgeTile)), 0, 32);
    std::memset(ConsoleAddress<void>(ObjTileAddress(kWordsSpriteTile)), 0, 8 * 32);
  }
  void TearDown() override {
    ResetFontTiles();
    Reg16(kRegBgControl) = 31 << 8;
    Reg16(kRegBgControl + 2) = 0;
    ScreenCheckerTest::TearDown();
  }
  // The label, by a text line of the default font.
  // On a ground, the line's tiles are filled with its background colour
  // first, as a help box's are.
  void WriteWords(WordsUnder under, int row = 1, bool ground = false) {
    static const FontGlyph kWide = {nullptr, 'W', 16, {~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u}};
    InitDefaultFont();
    if (under == kWordsInSprite) gDefaultFont.vramBase = ObjTileAddress(kWordsSpriteTile);
    InitTextLine(&line_, 4);
    if (ground) FillTextLineBackground(&line_);
    DrawGlyphDefault(&line_, &kWide);
    DrawGlyphDefault(&line_, &kWide);
    if (under == kWordsOnLayer) PutTextLineOnMap(&line_, BgMapBuffer(0) + 32 * row + 2);
  }
  // Sprite `slot`, of `width` x `height` (16 x 16 or 32 x 16), its tiles
  // from `tile` drawn at `priority`.
  static void PlaceSprite(int slot, int x, int y, int tile, int width, int priority,
                          bool translucent = false) {
    ShowSprite(slot, x, y, tile, 2);
    uint16_t* oam = ConsoleAddress<uint16_t>(kOamBase) + 4 * slot;
    oam[0] = static_cast<uint16_t>(oam[0] | (width == 32 ? 0x4000 : 0) | (translucent ? 0x0400 : 0));
    oam[1] = static_cast<uint16_t>(oam[1] | (width == 32 ? 0x8000 : 0x4000));
    oam[2] = static_cast<uint16_t>(oam[2] | priority << 10);
  }
  static void ShowWordsSprite(WordsUnder under) {
    if (under == kWordsInSprite) PlaceSprite(1, 16, 8, kWordsSpriteTile, 32, 1);
  }
  static void Frame(ScreenChecker& checker) {
    std::memcpy(ConsoleAddress<void>(kVramBase + static_cast<uint32_t>(BgMapBaseOffset(0))), BgMapBuffer(0),
                2048);
    checker.AfterFrame();
  }
  // An opaque panel on background 1 (priority 1, behind the words and in
  // front of a sprite at priority 2, its map in block 30, its tile past the
  // font's) over the first `columns` columns of the label's row and the row
  // under it.
  static constexpr int kPanelTile = 0x1F0;
  static void ShowPanel(int columns) {
    Reg16(kRegDisplayControl) = static_cast<uint16_t>(Reg16(kRegDisplayControl) & ~0x0200);
    if (columns == 0) return;
    Load("panel", kVramBase + 32 * kPanelTile, 0x55);
    Reg16(kRegBgControl + 2) = static_cast<uint16_t>(30 << 8 | 1);
    uint16_t* map = ConsoleAddress<uint16_t>(kVramBase + 30 * 0x800);
    std::memset(map, 0, 2048);
    for (int row = 1; row <= 2; ++row)
      for (int column = 0; column < columns; ++column) map[32 * row + column] = kPanelTile;
    Reg16(kRegDisplayControl) = static_cast<uint16_t>(Reg16(kRegDisplayControl) | 0x0200);
  }
  // A window skin's tiles from `base` on, as the frame templates name them:
  // the body's fill piece in colour 2, the edge and corner pieces drawn in
  // the frame's colour 1, but for the bottom edge's pieces, whose upper
  // six rows are the body's colour reaching out to the line on their lower
  // two.
  static void LoadWindowTiles(int base) {
    std::vector<uint8_t> tiles(0x80 * 32, 0x11);
    std::fill_n(tiles.begin() + 0x09 * 32, 32, 0x22);
    std::fill_n(tiles.begin() + 0x1B * 32, 24, 0x22);
    const VideoWriterScope load("window tiles", 0);
    CopyData(tiles.data(), ConsoleAddress<void>(kVramBase + 32 * static_cast<uint32_t>(base)), tiles.size());
  }
  TextLine line_;
};

// A proc that stands for a screen that runs: its name is set by the case.
void StayIdle(Proc*) {}
const ProcCommand kRunningScript[] = {ProcCmdSetRoutine(StayIdle), ProcCmdEnd()};

// A sprite's box on words is two in one place in front of them and behind
// them, on a layer and in another sprite; a box beside them is not, and
// neither is a backdrop the screen puts behind its rows on purpose, on that
// screen only and behind the words only, nor a sprite behind the words
// that the opaque panel they stand on hides wherever they are.
TEST_F(SpritesOnWordsTest, ASpritesBoxOnWordsIsFoundInFrontOrBehind) {
  struct Case {
    const char* name;
    WordsUnder under;
    int x, y;
    int priority;  // background 0 is at priority 0; the words' sprite at 1
    const char* load;
    const char* screen;
    bool translucent;
    bool found;
    const char* mentions;
    int panelColumns = 0;           // the opaque panel behind the words (ShowPanel)
    const char* running = nullptr;  // a proc of this name runs meanwhile
    int tile = kWordsBadgeTile;
    const char* earlierLoad = nullptr;  // loaded the same tile before the sprite's own load, the same pixels
    int wordsRow = 1;                   // the label's tile row on background 0
  };
  const Case cases[] = {
      {"a badge in front of the label", kWordsOnLayer, 32, 8, 0, "badge", "test", false, true,
       "its box over text line (font 06001000 column 0) on BG0 in (32,8)-(47,15)"},
      {"a badge behind the label", kWordsOnLayer, 32, 8, 1, "badge", "test", false, true,
       "its box over text line (font 06001000 column 0) on BG0"},
      {"a badge below the label", kWordsOnLayer, 32, 24, 1, "badge", "test", false, false, ""},
      {"a badge in front of a sprite's label", kWordsInSprite, 32, 8, 0, "badge", "test", false, true,
       "its box over text line (font 06014000 column 0) in sprite 1 in (32,8)-(39,23)"},
      {"a badge behind a sprite's label", kWordsInSprite, 32, 8, 2, "badge", "test", false, true,
       "in sprite 1"},
      {"a badge right of a sprite's label", kWordsInSprite, 48, 8, 0, "badge", "test", false, false, ""},
      {"the sell screen's portrait, translucent behind the rows", kWordsOnLayer, 32, 8, 1, "face",
       "sell screen", true, false, "", 0, "Sell Screen"},
      {"the sell screen's portrait in front of the rows", kWordsOnLayer, 32, 8, 0, "face", "sell screen",
       true, true, "(its tiles by face); its box over text line", 0, "Sell Screen"},
      {"the sell screen's portrait behind the rows, not translucent", kWordsOnLayer, 32, 8, 1, "face",
       "sell screen", false, true, "(its tiles by face); its box over text line", 0, "Sell Screen"},
      {"the sell screen's portrait on a walk from the base's Items screen, the sell screen running",
       kWordsOnLayer, 32, 72, 1, "face", "base items", true, false, "", 0, "Sell Screen", kWordsBadgeTile,
       nullptr, 9},
      {"a translucent portrait there on that walk, the sell screen closed", kWordsOnLayer, 32, 72, 1, "face",
       "base items", true, true, "(its tiles by face); its box over text line", 0, nullptr, kWordsBadgeTile,
       nullptr, 9},
      {"a portrait behind the rows of another screen", kWordsOnLayer, 32, 8, 1, "face", "test", true, true,
       "(its tiles by face); its box over text line"},
      {"the Items screen's portrait behind its rows, at its place in the lower half", kWordsOnLayer, 32, 80,
       1, "face", "items", false, false, "", 0, nullptr, kWordsBadgeTile, nullptr, 10},
      {"the same on a walk through the Items screen to the trade", kWordsOnLayer, 32, 80, 1, "face", "trade",
       false, false, "", 0, nullptr, kWordsBadgeTile, nullptr, 10},
      {"the Items screen's portrait at its place on a walk from Pick Units, the Items screen running",
       kWordsOnLayer, 32, 80, 1, "face", "pick units", false, false, "", 0, "Prep Items", kWordsBadgeTile,
       nullptr, 10},
      {"the same portrait on a walk from Pick Units, no Items screen running", kWordsOnLayer, 32, 80, 1,
       "face", "pick units", false, true, "(its tiles by face); its box over text line", 0, nullptr,
       kWordsBadgeTile, nullptr, 10},
      {"a portrait above that place on a walk through the Items screen (the trade's, over its window's "
       "words)",
       kWordsOnLayer, 32, 8, 1, "face", "trade", false, true, "(its tiles by face); its box over text line"},
      {"a badge behind the label's opaque panel", kWordsOnLayer, 32, 8, 2, "badge", "test", false, false, "",
       32},
      {"a badge behind a sprite's label on an opaque panel", kWordsInSprite, 32, 8, 2, "badge", "test", false,
       false, "", 32},
      {"a badge behind the label, the panel ending under the label's last cell", kWordsOnLayer, 32, 8, 2,
       "badge", "test", false, true,
       "its box over text line (font 06001000 column 0) on BG0 in (40,8)-(47,15)", 5},
      {"a badge in front of the label and its panel", kWordsOnLayer, 32, 8, 0, "badge", "test", false, true,
       "its box over text line (font 06001000 column 0) on BG0 in (32,8)-(47,15)", 32},
      // Screens a walk reaches from any start state, known while they run.
      {"the map trade's portrait behind the names, from a map list", kWordsOnLayer, 32, 8, 1, "face",
       "map item list", false, false, "", 0, "TRADE"},
      {"the map trade's portrait, its tile as a banner left it", kWordsOnLayer, 32, 8, 1, "face",
       "map staff list", false, false, "", 0, "TRADE", kWordsBadgeTile, "banner"},
      {"a portrait behind words on a map list, the trade closed", kWordsOnLayer, 32, 8, 1, "face",
       "map item list", false, true, "(its tiles by face); its box over text line"},
      {"the map trade's portrait in front of the names", kWordsOnLayer, 32, 8, 0, "face", "map item list",
       false, true, "(its tiles by face); its box over text line", 0, "TRADE"},
      {"the trade's translucent name plate behind the names", kWordsOnLayer, 32, 8, 1,
       "decompress from StartPageArrows", "map ring list", true, false, "", 0, "TRADE", 0x241},
      {"the trade's name plate drawn opaque", kWordsOnLayer, 32, 8, 1, "decompress from StartPageArrows",
       "map ring list", false, true, "its box over text line", 0, "TRADE", 0x241},
      {"the chapter status' marker behind the turn, from the map menu", kWordsOnLayer, 32, 8, 1,
       "decompress from DecompressRomData", "map menu", false, false, "", 0, "chapter status", 0x198},
      {"the chapter status' marker's tile on the map menu, the status closed", kWordsOnLayer, 32, 8, 1,
       "decompress from DecompressRomData", "map menu", false, true, "its box over text line", 0, nullptr,
       0x198},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearPicture();
    std::memset(ConsoleAddress<void>(ObjTileAddress(c.tile)), 0, 32);
    ScreenChecker checker;
    checker.BeginScreen(c.screen);
    WriteWords(c.under, c.wordsRow);
    ShowWordsSprite(c.under);
    ShowPanel(c.panelColumns);
    if (c.earlierLoad) {
      Load(c.earlierLoad, ObjTileAddress(c.tile), 0x44);
      checker.AfterFrame();
    }
    Load(c.load, ObjTileAddress(c.tile), 0x44);
    PlaceSprite(0, c.x, c.y, c.tile, 16, c.priority, c.translucent);
    Proc* running = nullptr;
    if (c.running) {
      running = ProcSpawn(kRunningScript, 3);
      running->name = c.running;
    }
    for (int frame = 0; frame < 24; ++frame) Frame(checker);
    ProcTerminate(running);
    EXPECT_EQ(checker.Count(ScreenChecker::kOverlap), c.found ? 1 : 0) << checker.Report();
    if (c.found) {
      EXPECT_NE(checker.Report().find(c.mentions), std::string::npos) << checker.Report();
    }
    ResetFontTiles();
  }
}

// Sprites of one picture flying across words one after another (sparks
// drifting over the picture) never rest on them: no finding, on a layer or
// in a sprite, while the same sprite held still there is one.
TEST_F(SpritesOnWordsTest, SpritesFlyingAcrossWordsAreNotAtRest) {
  for (const WordsUnder under : {kWordsOnLayer, kWordsInSprite}) {
    for (const bool flying : {true, false}) {
      SCOPED_TRACE(std::string(under == kWordsOnLayer ? "on a layer" : "in a sprite") +
                   (flying ? ", flying" : ", held still"));
      ClearPicture();
      ScreenChecker checker;
      checker.BeginScreen("test");
      WriteWords(under);
      Load("spark", ObjTileAddress(kWordsBadgeTile), 0x44);
      for (int frame = 0; frame < 48; ++frame) {
        ShowWordsSprite(under);
        // A spark drifts over the label 2 pixels a frame, the next one
        // coming in behind it as it goes.
        PlaceSprite(0, flying ? 20 + frame % 8 * 2 : 24, 8, kWordsBadgeTile, 16, 0);
        Frame(checker);
      }
      EXPECT_EQ(checker.Count(ScreenChecker::kOverlap), flying ? 0 : 1) << checker.Report();
      ResetFontTiles();
    }
  }
}

// A pointer (the hand: 16 x 16 from sprite tile 0, only its top-left 8 x 8
// drawn) held still with its pixels on the label's ink, wobbling or not, is
// found; held still beside the label, its box over the label's first cell
// but its pixels clear of the ink, it is not, nor while it glides across
// the label on its way, nor while it glides back over the label to a place
// beside it that it left a few frames before, nor while a short glide past
// the label keeps it within a wobble's reach of where it began. The help
// browser's hand, drawn only while the help box explains the entry it points
// at, is judged the same. Behind a sprite's label the hand is found while
// it shows around the letters, and not under a ground that hides it (a help
// box's body over the trade's marker left on the row under the box).
TEST_F(SpritesOnWordsTest, APointerHeldStillOnWordsInkIsFound) {
  enum Motion { kStill, kWobbling, kGliding, kReturning, kStepping };
  struct Case {
    const char* name;
    WordsUnder under;
    int x;  // the hand's box at (x, 8)
    Motion motion;
    bool found;
    const char* mentions;
    bool helpOpen = false;  // a help box open far below the label
    int priority = 0;       // the hand's: 2 puts it behind the sprite's label
    bool ground = false;    // the sprite's label on an opaque ground
  };
  const Case cases[] = {
      {"the hand on the label's first letter", kWordsOnLayer, 12, kStill, true,
       "its pixels on the ink of text line (font 06001000 column 0) on BG0 in (16,8)-(19,14) (28 pixels)"},
      {"the hand on the label at its wobble's far end", kWordsOnLayer, 8, kWobbling, true,
       "on the ink of text line (font 06001000 column 0) on BG0"},
      {"the hand beside the label", kWordsOnLayer, 6, kStill, false, ""},
      {"the hand beside the label, wobbling up to it", kWordsOnLayer, 4, kWobbling, false, ""},
      {"the hand gliding across the label", kWordsOnLayer, 0, kGliding, false, ""},
      {"the hand gliding back over the label to its place beside it", kWordsOnLayer, 6, kReturning, false,
       ""},
      {"the hand gliding back to its place on the label", kWordsOnLayer, 12, kReturning, true,
       "on the ink of text line (font 06001000 column 0) on BG0"},
      {"the hand gliding down over the label to below it", kWordsOnLayer, 12, kStepping, false, ""},
      {"the hand on a sprite's label", kWordsInSprite, 12, kStill, true,
       "on the ink of text line (font 06014000 column 0) in sprite 1"},
      {"the hand beside a sprite's label", kWordsInSprite, 6, kStill, false, ""},
      {"the help browser's hand on the label at its wobble's far end", kWordsOnLayer, 8, kWobbling, true,
       "on the ink of text line (font 06001000 column 0) on BG0", true},
      {"the help browser's hand beside the label", kWordsOnLayer, 4, kWobbling, false, "", true},
      {"the hand behind a sprite's label, showing around its letters", kWordsInSprite, 12, kStill, true,
       "on the ink of text line (font 06014000 column 0) in sprite 1", false, 2},
      {"a marker behind a sprite's label on an opaque ground", kWordsInSprite, 20, kStill, false, "", false,
       2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearPicture();
    ScreenChecker checker;
    checker.BeginScreen("test");
    WriteWords(c.under, 1, c.ground);
    Load("hand", ObjTileAddress(0), 0x11);
    if (c.helpOpen) PopUpHelpBoxAt(16, 120, 0);
    for (int frame = 0; frame < 48; ++frame) {
      ShowWordsSprite(c.under);
      // The wobble goes 0-4 pixels right over 32 frames; a glide crosses
      // the picture 6 pixels a frame. A return holds still, leaves for
      // x 100 for eight frames and comes back by way of 5 pixels past its
      // place. A step holds still above the label, stands 6 pixels lower,
      // on its letter, and settles under it.
      const int returning = frame < 16 ? c.x : frame < 24 ? 100 : frame < 28 ? c.x + 5 : c.x;
      const int x = c.motion == kGliding     ? 230 - 6 * frame
                    : c.motion == kWobbling  ? c.x + frame % 32 / 8
                    : c.motion == kReturning ? returning
                                             : c.x;
      const int y = c.motion != kStepping ? 8 : frame < 16 ? 0 : frame < 20 ? 6 : 24;
      PlaceSprite(0, x, y, 0, 16, c.priority);
      Frame(checker);
    }
    ASSERT_EQ(FindHelpBox() != nullptr, c.helpOpen);
    RemoveHelpBox();
    // The ground fills two rows of the line's tiles, past the label's.
    if (c.ground)
      std::memset(ConsoleAddress<void>(ObjTileAddress(kWordsSpriteTile)), 0, 2 * kSpriteTileRowBytes);
    EXPECT_EQ(checker.Count(ScreenChecker::kPointerOnWords), c.found ? 1 : 0) << checker.Report();
    EXPECT_EQ(checker.Count(ScreenChecker::kOverlap), 0) << checker.Report();
    if (c.found) {
      EXPECT_NE(checker.Report().find(c.mentions), std::string::npos) << checker.Report();
    }
    ResetFontTiles();
  }
}

// A marker is known by the load of its tiles' picture. A tile another
// picture's load wrote again as it was (a portrait's blank piece over the
// tab marker sheet's blank tile) is that picture's as well, and the latest
// load names the sprite: a portrait's piece on words is no marker on them.
TEST_F(SpritesOnWordsTest, ASpriteIsAMarkerByTheLatestLoadOfItsTile) {
  constexpr int kTile = 0x2A0;
  struct Case {
    const char* name;
    const char* again;  // the load that writes the tile again as it was
    bool marker;
  };
  const Case cases[] = {
      {"the marker sheet's tile", nullptr, true},
      {"the marker sheet's tile loaded again as it was by a portrait", "face", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearPicture();
    std::memset(ConsoleAddress<void>(ObjTileAddress(kTile)), 0, 32);
    ScreenChecker checker;
    checker.BeginScreen("test");
    WriteWords(kWordsOnLayer);
    Load("LoadItemTabMarkerSprites", ObjTileAddress(kTile), 0x11);
    Frame(checker);
    if (c.again) Load(c.again, ObjTileAddress(kTile), 0x11);
    for (int frame = 0; frame < 48; ++frame) {
      PlaceSprite(0, 12, 8, kTile, 16, 0);
      Frame(checker);
    }
    EXPECT_EQ(checker.Count(ScreenChecker::kPointerOnWords), c.marker ? 1 : 0) << checker.Report();
    ResetFontTiles();
  }
}

// A pointer held still with its pixels behind another sprite's opaque
// pixels (the hand wobbling over a figure drawn in front of it) is found at
// every phase of its wobble, the figure's tiles loaded after the checker
// began, or before it where the figures' sheet lies; the figure behind the
// hand, a see-through figure in front, one clear of the hand, a sprite
// in front whose tiles were there before the checker began outside the
// figures' sheet (a box's, loaded before a walk from a saved state), or a
// sprite of the hand's own sheet's load, is not.
TEST_F(SpritesOnWordsTest, APointerBehindAnotherSpriteIsFound) {
  constexpr int kFigureTile = 0x100;
  struct Case {
    const char* name;
    int figureSlot;  // the hand's is the other of 0 and 1
    int figureX;
    bool translucent;
    bool found;
    bool loadedBefore = false;  // the figure's tiles before the checker began
    bool inSheet = true;        // its tiles where the figures' sheet lies
    const char* load = "figure";
  };
  const Case cases[] = {
      {"a figure in front of the hand", 0, 4, false, true},
      {"a figure from before the checker in front of the hand", 0, 4, false, true, true},
      {"a figure behind the hand", 1, 4, false, false},
      {"a see-through figure in front of the hand", 0, 4, true, false},
      {"a figure in front, clear of the hand", 0, 40, false, false},
      {"a sprite from before the checker in front, outside the figures' sheet", 0, 4, false, false, true,
       false},
      {"a sprite of the hand's own sheet's load in front of it (the map cursor over a marker)", 0, 4, false,
       false, false, true, "hand"},
  };
  static const ProcCommand kScreen[] = {ProcCmdHalt(), ProcCmdEnd()};
  static const ExpectedScreenElements kSheetTable{
      {{"the screen", kScreen, ScreenElementKind::kFigure, 0, "its figure"}}, nullptr, [](int tile) {
        return tile == kFigureTile;
      }};
  static const ExpectedScreenElements kNoSheetTable{
      {{"the screen", kScreen, ScreenElementKind::kFigure, 0, "its figure"}}, nullptr, nullptr};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearPicture();
    if (c.loadedBefore) Load(c.load, ObjTileAddress(kFigureTile), 0x22);
    ScreenChecker checker;
    checker.ExpectElements(c.inSheet ? kSheetTable : kNoSheetTable);
    checker.BeginScreen("test");
    Load("hand", ObjTileAddress(0), 0x11);
    if (!c.loadedBefore) Load(c.load, ObjTileAddress(kFigureTile), 0x22);
    for (int frame = 0; frame < 48; ++frame) {
      // The hand's drawn 8 x 8 wobbles over x 4-14, always on part of the
      // figure's at x 4-11.
      PlaceSprite(1 - c.figureSlot, 4 + frame % 32 / 8, 8, 0, 16, 0);
      PlaceSprite(c.figureSlot, c.figureX, 8, kFigureTile, 16, 2, c.translucent);
      Frame(checker);
    }
    EXPECT_EQ(checker.Count(ScreenChecker::kUnseen), c.found ? 1 : 0) << checker.Report();
    if (c.found) {
      EXPECT_NE(checker.Report().find("of its pixels behind"), std::string::npos) << checker.Report();
    }
    std::memset(ConsoleAddress<void>(ObjTileAddress(kFigureTile)), 0, 32);
  }
}

// Sprites drawn through the sprite layers by the routine `drawer` names,
// one 16 x 16 list at (x, y) from `tile`, into the shown table.
void DrawThrough(const char* drawer, int x, int y, int tile) {
  static const uint16_t kSquare[] = {1, 0x0000, 0x4000, 0};
  ResetSpriteLists();
  {
    const SpriteDrawerScope named(drawer);
    QueueSprite(0, x, y, kSquare, tile);
  }
  FlushSpriteLayer(0);
  UploadSpriteTail();
}

// A pointer, a marker or an arrow is known by the routine that draws it,
// whatever load drew its tiles: a map marker arrow, a page arrow or a
// status marker drawn from a badge's tiles and held still on the label's
// ink is found; the same sprite drawn by a routine that draws no pointer is
// a box over the words, and no pointer. The drawer follows the entries
// into the table shown: a sprite drawn after it in the same entry by an
// unnamed routine is no marker.
TEST_F(SpritesOnWordsTest, APointerIsKnownByTheRoutineThatDrawsIt) {
  struct Case {
    const char* drawer;
    bool pointer;
  };
  const Case cases[] = {
      {"DrawMapMarkerSprite", true}, {"PageArrowsDraw", true}, {"DrawStatusMarkers", true},
      {"DrawUnitFigure", false},     {nullptr, false},
  };
  SplitSpriteBuffer(0);
  UploadSpriteTail();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drawer ? c.drawer : "no drawer named");
    ClearPicture();
    ScreenChecker checker;
    checker.BeginScreen("test");
    WriteWords(kWordsOnLayer);
    Load("badge", ObjTileAddress(kWordsBadgeTile), 0x11);
    for (int frame = 0; frame < 48; ++frame) {
      DrawThrough(c.drawer, 12, 8, kWordsBadgeTile);
      Frame(checker);
    }
    EXPECT_EQ(checker.Count(ScreenChecker::kPointerOnWords), c.pointer ? 1 : 0) << checker.Report();
    EXPECT_EQ(checker.Count(ScreenChecker::kOverlap), c.pointer ? 0 : 1) << checker.Report();
    if (c.pointer) {
      EXPECT_NE(checker.Report().find("its pixels on the ink of text line"), std::string::npos)
          << checker.Report();
    }
    ResetFontTiles();
  }
}

// A pointer or a marker held still with its drawn pixels on another
// element's drawn pixels, in front of them, is found: on a figure, a
// portrait, another routine's marker. Beside them it is not, nor on the
// pieces its own routine draws with it, nor on a portrait a screen puts
// behind its rows on purpose (the Items screen's, its place in the lower
// half), nor on one an opaque panel hides there, nor while the figure under
// it walks.
TEST_F(SpritesOnWordsTest, APointerOnAnotherElementsPixelsIsFound) {
  constexpr int kMarkerTile = kWordsSpriteTile;
  constexpr int kUnderTile = kWordsBadgeTile;  // where the Items screen's portraits lie
  struct Case {
    const char* name;
    const char* load;         // the element's tiles' load
    const char* underDrawer;  // the routine that draws it
    int x, y;                 // the element's place; the marker stands at (12,80)
    bool walking;
    const char* screen;
    bool found;
    const char* mentions;
    int panelColumns = 0;  // an opaque panel in front of the element, not of the marker (ShowPanel)
  };
  const Case cases[] = {
      {"on a portrait behind an opaque panel", "face", nullptr, 16, 8, false, "test", false, "", 32},
      {"on a portrait beside that panel", "face", nullptr, 16, 8, false, "test", true,
       "its pixels on the drawn pixels of a portrait", 1},
      {"on a figure", "map sprite idle frames", nullptr, 16, 80, false, "test", true,
       "its pixels on the drawn pixels of a figure"},
      {"beside a figure", "map sprite idle frames", nullptr, 28, 80, false, "test", false, ""},
      {"on a walking figure", "map sprite idle frames", nullptr, 16, 80, true, "test", false, ""},
      {"on a portrait", "face", nullptr, 16, 80, false, "test", true,
       "its pixels on the drawn pixels of a portrait"},
      {"on the Items screen's portrait behind its rows", "face", nullptr, 16, 80, false, "items", false, ""},
      {"on another routine's marker", "badge", "DrawBlinkingScrollArrow", 16, 80, false, "test", true,
       "its pixels on the drawn pixels of another pointer or marker"},
      {"on a piece its own routine draws", "badge", "DrawMapMarkerSprite", 16, 80, false, "test", false, ""},
      {"on the same picture another routine draws there (a hand on the cursor of the same choice)",
       "LoadMapMarkerGraphics", "DrawBlinkingScrollArrow", 16, 80, false, "test", false, ""},
  };
  SplitSpriteBuffer(0);
  UploadSpriteTail();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearPicture();
    ScreenChecker checker;
    checker.BeginScreen(c.screen);
    Load("LoadMapMarkerGraphics", ObjTileAddress(kMarkerTile), 0x11);
    Load(c.load, ObjTileAddress(kUnderTile), 0x22);
    ShowPanel(c.panelColumns);
    for (int frame = 0; frame < 48; ++frame) {
      ResetSpriteLists();
      const int x = c.walking ? c.x + frame % 16 : c.x;
      {
        const SpriteDrawerScope marker("DrawMapMarkerSprite");
        static const uint16_t kSquare[] = {1, 0x0000, 0x4000, 0};
        QueueSprite(0, 12, c.y, kSquare, kMarkerTile);
      }
      {
        // At priority 2, behind the panel.
        const SpriteDrawerScope under(c.underDrawer);
        static const uint16_t kSquare[] = {1, 0x0000, 0x4000, 2 << 10};
        QueueSprite(1, x, c.y, kSquare, kUnderTile);
      }
      FlushSpriteLayer(0);
      UploadSpriteTail();
      Frame(checker);
    }
    ShowPanel(0);
    EXPECT_EQ(checker.Count(ScreenChecker::kPointerOnWords), c.found ? 1 : 0) << checker.Report();
    if (c.found) {
      EXPECT_NE(checker.Report().find(c.mentions), std::string::npos) << checker.Report();
    }
  }
}

// Two figures' drawn pixels in one place, both held still, are a sprite on
// a sprite: a row's figure over the next row's is found; figures side by
// side, one walking past another, or a figure and a badge are not.
TEST_F(SpritesOnWordsTest, FiguresPiledOnOneAnotherAreFound) {
  constexpr int kFigureA = 0x100;
  constexpr int kFigureB = 0x104;
  struct Case {
    const char* name;
    const char* secondLoad;
    int secondX, secondY;
    bool walking;
    bool found;
  };
  const Case cases[] = {
      {"a figure on the next row's", "map sprite idle frames", 20, 84, false, true},
      {"figures side by side", "map sprite idle frames", 36, 80, false, false},
      {"a figure walking past another", "map sprite idle frames", 20, 84, true, false},
      {"a figure on a badge", "badge", 20, 84, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearPicture();
    ScreenChecker checker;
    checker.BeginScreen("test");
    Load("map sprite idle frames", ObjTileAddress(kFigureA), 0x33);
    Load(c.secondLoad, ObjTileAddress(kFigureB), 0x33);
    for (int frame = 0; frame < 48; ++frame) {
      PlaceSprite(0, 20, 80, kFigureA, 16, 2);
      PlaceSprite(1, c.walking ? c.secondX + frame % 24 : c.secondX, c.secondY, kFigureB, 16, 2);
      Frame(checker);
    }
    EXPECT_EQ(checker.Count(ScreenChecker::kOverlap), c.found ? 1 : 0) << checker.Report();
    if (c.found) {
      EXPECT_NE(checker.Report().find("a figure's drawn pixels on another figure's"), std::string::npos)
          << checker.Report();
    }
    std::memset(ConsoleAddress<void>(ObjTileAddress(kFigureA)), 0, 4 * 32);
    std::memset(ConsoleAddress<void>(ObjTileAddress(kFigureB)), 0, 4 * 32);
  }
}

// The stat gain arrows are drawn frames after the level-up or gain code
// starts them, by the sprite animations (a handle's process, or a battle's
// sub-animation player): they are markers by the routine that started the
// animation. Held still on the label's ink, such an arrow is a pointer on
// its words; one whose animation no marker's routine started is a box over
// the words.
TEST_F(SpritesOnWordsTest, AGainArrowIsKnownByTheRoutineThatStartedItsAnimation) {
  // A handle's animation: one 16 x 16 frame of tile 0, held.
  static const uint16_t kHandleFile[] = {4, 6, 12, 2, 8, 0, 0, 0xFFFF, 1, 0, 0x4000, 0, 0};
  // A sub-animation player's frame list: one 16 x 16 sprite, held.
  constexpr uint32_t kSubAnimList = kEwramBase + 0x3F000;
  constexpr uint32_t kSubAnimFrames = kSubAnimList + 0x100;
  struct Case {
    const char* starter;  // the routine whose scope starts the animation
    bool subAnim;         // a battle's sub-animation player, else a handle's process
    bool marker;
  };
  const Case cases[] = {
      {"DrawStatGainMarker", false, true},
      {"DrawLevelUpStatMarker", false, true},
      {"StartEobjLvup", true, true},
      {nullptr, false, false},
      {nullptr, true, false},
  };
  SplitSpriteBuffer(0);
  UploadSpriteTail();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.starter ? c.starter : "no routine named") +
                 (c.subAnim ? ", sub-animation" : ", handle"));
    ClearPicture();
    ProcSystemInit();
    ResetSpriteAnimPool();
    ScreenChecker checker;
    checker.BeginScreen("test");
    WriteWords(kWordsOnLayer);
    Load("badge", ObjTileAddress(kWordsBadgeTile), 0x11);
    AnimSpriteListWriter().Square(1, 0, 0, 0).WriteTo(kSubAnimList);
    const uint32_t frames[] = {animword::Frame(kSubAnimList, 1), animword::kEnd};
    std::memcpy(ConsoleAddress<void>(kSubAnimFrames), frames, sizeof frames);
    {
      const SpriteDrawerScope starter(c.starter);
      if (c.subAnim)
        StartSubAnimPlayer(12, 8, ConsoleAddress<const uint32_t>(kSubAnimFrames), kSubAnimHoldLast,
                           kWordsBadgeTile, 0, ProcTree(3));
      else
        ASSERT_NE(SpriteAnimStartProc(kHandleFile, 12, 8, kWordsBadgeTile, 0, 0), nullptr);
    }
    for (int frame = 0; frame < 48; ++frame) {
      ResetSpriteLists();
      ProcRunTree(gProcTreeRoots[3]);
      FlushSpriteLayer(0);
      UploadSpriteTail();
      Frame(checker);
    }
    EXPECT_EQ(checker.Count(ScreenChecker::kPointerOnWords), c.marker ? 1 : 0) << checker.Report();
    EXPECT_EQ(checker.Count(ScreenChecker::kOverlap), c.marker ? 0 : 1) << checker.Report();
    if (c.marker) {
      EXPECT_NE(checker.Report().find(std::string("drawn by ") + c.starter), std::string::npos)
          << checker.Report();
    }
    ProcSystemInit();
    ResetFontTiles();
  }
}

// A window's or a box's frame on the drawn pixels of an indicator, a figure
// or an icon shown with it is two in one place: a box of sprites' bottom
// row on the gold indicator, in front of it or behind, a box's edge on an
// icon, a figure standing on a window frame's edge on a layer. The same
// element clear of the frame, inside the window's body, walking across the
// frame, behind a window opened over it, or a sprite that is none of the
// three, is not.
TEST_F(SpritesOnWordsTest, AFrameOnAnIndicatorFigureOrIconIsFound) {
  constexpr int kElementTile = kWordsBadgeTile;  // 32 x 16: eight tiles in a row (one dimension)
  constexpr int kBoxTiles = 0x380;               // the box's pieces, each opaque
  constexpr int kBoxFillPiece = 5;               // the piece the box's body is filled with
  constexpr int kWindowTileBase = 0x100;         // past the font's columns (0x80-0xFF)
  enum FrameKind { kBoxOfSprites, kWindowFrame };
  struct Case {
    const char* name;
    FrameKind frame;
    const char* drawer;  // the element's
    const char* load;    // its tiles'
    int x, y;            // its place; the frame spans (40,40)-(119,79)
    int priority;
    bool walking;
    const char* found;  // what the finding names; null: none
  };
  const Case cases[] = {
      {"the gold indicator under a box's bottom row", kBoxOfSprites, "GoldIndicatorFrame", "gold indicator",
       56, 72, 3, false, "its frame on the drawn pixels of an indicator"},
      {"the gold indicator over a box's bottom row", kBoxOfSprites, "GoldIndicatorFrame", "gold indicator",
       56, 72, 0, false, "its frame on the drawn pixels of an indicator"},
      {"the gold indicator under the box", kBoxOfSprites, "GoldIndicatorFrame", "gold indicator", 56, 80, 0,
       false, nullptr},
      {"an icon on a box's left edge", kBoxOfSprites, nullptr, "icon", 36, 56, 0, false,
       "its frame on the drawn pixels of an icon"},
      {"a figure half out of a window's frame, in front of it", kWindowFrame, nullptr,
       "map sprite idle frames", 72, 72, 0, false, "its frame on the drawn pixels of a figure"},
      {"a figure half out from under a window opened over it", kWindowFrame, nullptr,
       "map sprite idle frames", 72, 72, 2, false, nullptr},
      {"a figure in the window's body", kWindowFrame, nullptr, "map sprite idle frames", 72, 56, 0, false,
       nullptr},
      {"a figure walking across the frame", kWindowFrame, nullptr, "map sprite idle frames", 72, 72, 0, true,
       nullptr},
      {"a badge on the frame", kWindowFrame, nullptr, "badge", 72, 72, 0, false, nullptr},
  };
  SplitSpriteBuffer(0);
  UploadSpriteTail();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearPicture();
    ScreenChecker checker;
    checker.BeginScreen("test");
    {
      std::vector<uint8_t> tiles(8 * 32, 0x33);
      const VideoWriterScope load(c.load, 0);
      CopyData(tiles.data(), ConsoleAddress<void>(ObjTileAddress(kElementTile)), tiles.size());
    }
    if (c.frame == kBoxOfSprites) {
      // The edge and corner pieces drawn in the frame's colour, the body's
      // fill piece in its own.
      std::vector<uint8_t> tiles(16 * 32, 0x22);
      std::fill_n(tiles.begin() + kBoxFillPiece * 32, 32, 0x11);
      const VideoWriterScope load("LoadPrepFrameSprites", 0);
      CopyData(tiles.data(), ConsoleAddress<void>(ObjTileAddress(kBoxTiles)), tiles.size());
    } else {
      LoadWindowTiles(kWindowTileBase);
      // A window of 10 x 5 cells at (5,5): pixels (40,40)-(119,79).
      PaintMenuFrame(BgMapBuffer(0), 5, 5, 10, 5, kWindowTileBase, 0);
    }
    for (int frame = 0; frame < 48; ++frame) {
      ResetSpriteLists();
      if (c.frame == kBoxOfSprites) DrawSpriteWindowBox(40, 40, 9, 4, 1 << 10 | kBoxTiles);
      {
        const SpriteDrawerScope drawer(c.drawer);
        // 32 x 16 in front of the box (layer 4, drawn before layer 5) at
        // the case's priority.
        static uint16_t list[] = {1, 0x4000, 0x8000, 0};
        list[3] = static_cast<uint16_t>(c.priority << 10);
        QueueSprite(4, c.walking ? c.x + frame % 24 : c.x, c.y, list, kElementTile);
      }
      FlushSpriteLayer(0);
      UploadSpriteTail();
      Frame(checker);
    }
    EXPECT_EQ(checker.Count(ScreenChecker::kOverlap), c.found ? 1 : 0) << checker.Report();
    if (c.found) {
      EXPECT_NE(checker.Report().find(c.found), std::string::npos) << checker.Report();
    }
    std::memset(ConsoleAddress<void>(ObjTileAddress(kElementTile)), 0, 64 * 32);
    std::memset(ConsoleAddress<void>(ObjTileAddress(kBoxTiles)), 0, 16 * 32);
    std::memset(ConsoleAddress<void>(kVramBase + 32 * kWindowTileBase), 0, 0x80 * 32);
  }
}

// An icon written on a layer in front of a window frame's edge on another
// layer is two in one place; one in the window's body is not, nor one whose
// ink lies on the edge cells' pixels in the body's colour, clear of the
// frame's line.
TEST_F(SpritesOnWordsTest, AnIconOnAWindowFramesEdgeIsFound) {
  constexpr int kWindowTileBase = 0x100;  // past the font's columns (0x80-0xFF)
  constexpr int kIconTile = 0x1F8;
  struct Case {
    const char* name;
    int column, row;       // the icon's cell on background 0; the window spans cells (5,5)-(14,9)
    int inkFirst, inkEnd;  // the rows of the icon's tile with ink
    bool found;
  };
  const Case cases[] = {
      {"on the window's bottom edge", 8, 9, 0, 8, true},
      {"in the window's body", 8, 7, 0, 8, false},
      {"its ink on the bottom edge's line", 8, 9, 4, 8, true},
      {"its ink on the bottom edge's cells in the body's colour", 8, 9, 0, 6, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearPicture();
    ScreenChecker checker;
    checker.BeginScreen("test");
    LoadWindowTiles(kWindowTileBase);
    {
      std::vector<uint8_t> tile(32, 0);
      std::fill(tile.begin() + 4 * c.inkFirst, tile.begin() + 4 * c.inkEnd, 0x33);
      const VideoWriterScope writer("icon", 0);
      CopyData(tile.data(), ConsoleAddress<void>(kVramBase + 32 * kIconTile), 32);
    }
    // Background 1, a priority behind background 0, shows its buffer from
    // block 29.
    SetBgMapBase(1, 29 * 0x800);
    Reg16(kRegBgControl + 2) = static_cast<uint16_t>(BgMapBaseOffset(1) / 0x800 << 8 | 1);
    Reg16(kRegDisplayControl) = static_cast<uint16_t>(Reg16(kRegDisplayControl) | 0x0200);
    PaintMenuFrame(BgMapBuffer(1), 5, 5, 10, 5, kWindowTileBase, 0);
    BgMapBuffer(0)[32 * c.row + c.column] = kIconTile;
    for (int frame = 0; frame < 48; ++frame) {
      std::memcpy(ConsoleAddress<void>(kVramBase + static_cast<uint32_t>(BgMapBaseOffset(1))), BgMapBuffer(1),
                  2048);
      Frame(checker);
    }
    Reg16(kRegDisplayControl) = static_cast<uint16_t>(Reg16(kRegDisplayControl) & ~0x0200);
    std::memset(ConsoleAddress<void>(kVramBase + 29 * 0x800), 0, 2048);
    SetBgMapBase(1, 0);
    EXPECT_EQ(checker.Count(ScreenChecker::kOverlap), c.found ? 1 : 0) << checker.Report();
    if (c.found) {
      EXPECT_NE(checker.Report().find("its frame on the drawn pixels of an icon on BG0"), std::string::npos)
          << checker.Report();
    }
    std::memset(ConsoleAddress<void>(kVramBase + 32 * kWindowTileBase), 0, 0x80 * 32);
    std::memset(ConsoleAddress<void>(kVramBase + 32 * kIconTile), 0, 32);
  }
}

// A line hook that raises background 0 by 8 for the picture's lines from 120
// on (below the window) and lowers it by 8 again in the blanking period, as
// a screen does that drops a notice into its frame and scrolls its lower
// part on its own: the lines above 120 are drawn 8 lower than the registers
// the last line leaves show them.
void DropUpperLinesBy8() {
  const int line = Reg16(kRegLineCounter);
  if (line >= 119 && line < kScreenHeight) Reg16(kRegBgOffset + 2) = 0;
  if (line >= kScreenHeight) Reg16(kRegBgOffset + 2) = 0x1F8;
}

// An element is judged where the line shows it: an icon the line hook
// drops from the window frame's top edge into its body is not on the
// frame, and one it drops from above the window onto the top edge is,
// whether the frame is looked at once presented (its lines drawn, the
// registers left as the last line's) or after the blanking period, before
// its lines (their events played).
TEST_F(SpritesOnWordsTest, AnElementIsJudgedWhereItsLineShowsIt) {
  constexpr int kWindowTileBase = 0x100;
  constexpr int kIconTile = 0x1F8;
  struct Case {
    const char* name;
    bool presented;
    int row;  // the icon's map row, drawn a row lower; the window spans rows 5-9
    bool found;
  };
  const Case cases[] = {
      {"presented, dropped from the edge into the body", true, 5, false},
      {"presented, dropped from above onto the edge", true, 4, true},
      {"before its lines, dropped from the edge into the body", false, 5, false},
      {"before its lines, dropped from above onto the edge", false, 4, true},
  };
  BindPpuToConsoleMemory();
  ResetInterruptHandlers();
  Reg16(kRegInterruptMasterEnable) = 1;
  SetHBlankHookA(DropUpperLinesBy8);
  // The enable the shadow holds, straight to the register: no flush runs.
  Reg16(kRegDisplayStatus) = static_cast<uint16_t>(Reg16(kRegDisplayStatus) | kStatusHBlankEnable);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearPicture();
    ScreenChecker checker;
    if (c.presented) checker.FollowPresentedFrames();
    checker.BeginScreen("test");
    LoadWindowTiles(kWindowTileBase);
    Load("icon", kVramBase + 32 * kIconTile, 0x33);
    SetBgMapBase(1, 29 * 0x800);
    Reg16(kRegBgControl + 2) = static_cast<uint16_t>(BgMapBaseOffset(1) / 0x800 << 8 | 1);
    Reg16(kRegDisplayControl) = static_cast<uint16_t>(Reg16(kRegDisplayControl) | 0x0200);
    // Background 0 drawn 8 lower above line 120; the frame's rows 5-9 on
    // lines 40-79.
    Reg16(kRegBgOffset + 2) = 0x1F8;
    PaintMenuFrame(BgMapBuffer(1), 5, 5, 10, 5, kWindowTileBase, 0);
    BgMapBuffer(0)[32 * c.row + 8] = kIconTile;
    for (int frame = 0; frame < 48; ++frame) {
      std::memcpy(ConsoleAddress<void>(kVramBase + static_cast<uint32_t>(BgMapBaseOffset(1))), BgMapBuffer(1),
                  2048);
      if (c.presented) {
        std::memcpy(ConsoleAddress<void>(kVramBase + static_cast<uint32_t>(BgMapBaseOffset(0))),
                    BgMapBuffer(0), 2048);
        Port_RunFrame();
      } else {
        Frame(checker);
      }
    }
    if (c.presented) {
      EXPECT_EQ(Reg16(kRegBgOffset + 2), 0) << "the last line's registers are not the frame's";
    }
    Reg16(kRegDisplayControl) = static_cast<uint16_t>(Reg16(kRegDisplayControl) & ~0x0200);
    Reg16(kRegBgOffset + 2) = 0;
    std::memset(ConsoleAddress<void>(kVramBase + 29 * 0x800), 0, 2048);
    SetBgMapBase(1, 0);
    EXPECT_EQ(checker.Count(ScreenChecker::kOverlap), c.found ? 1 : 0) << checker.Report();
    std::memset(ConsoleAddress<void>(kVramBase + 32 * kWindowTileBase), 0, 0x80 * 32);
    std::memset(ConsoleAddress<void>(kVramBase + 32 * kIconTile), 0, 32);
  }
  SetHBlankHookA(nullptr);
  Reg16(kRegDisplayStatus) = 0;
  Reg16(kRegInterruptMasterEnable) = 0;
  ResetInterruptHandlers();
}

// An icon a screen draws that the icon cache refuses, every slot taken by
// other icons, shows blank: found once for the icon, naming its cell, however
// often it is drawn again; an icon the cache holds, or a row cleared (no
// icon), is not.
TEST_F(ScreenCheckerTest, AnIconTheScreenDrawsThatShowsBlankIsFound) {
  struct Case {
    const char* name;
    int icon;
    bool found;
  };
  const Case cases[] = {
      {"an icon past the full cache", kIconSlotCount + 8, true},
      {"an icon the cache holds", 5, false},
      {"a row cleared", -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetIconSlots();
    for (int slot = 0; slot < kIconSlotCount; ++slot) {
      gIconCache.iconOfSlot[slot] = static_cast<uint8_t>(slot + 1);
      gIconCache.slotOfIcon[slot] = static_cast<uint8_t>(slot + 1);
    }
    ScreenChecker checker;
    checker.BeginScreen("test");
    for (int frame = 0; frame < 3; ++frame) {
      DrawIcon(BgMapBuffer(0) + 3 * 32 + 2, c.icon, 0);
      checker.AfterFrame();
    }
    EXPECT_EQ(checker.Count(ScreenChecker::kIconBlank), c.found ? 1 : 0) << checker.Report();
    if (c.found) {
      EXPECT_NE(
          checker.Report().find("icon shown blank: icon 40; drawn BG0's map at cell (2,3) with all 32 icon "
                                "slots taken"),
          std::string::npos)
          << checker.Report();
    }
  }
  ResetIconSlots();
}

// Colours cycled that no shown pixel draws are found (in a bank nothing
// shown uses, or in the shown sprite's bank but not the colour it draws),
// and so is a fade ended a frame after it began; the same cycle over the
// colour the shown sprite draws (a regular sprite, or an affine one scaled
// in its box), colour 0 alone turning (see-through, no pixel of a 16-colour
// tile or sprite draws it), the same fade run to its end, a fade that began
// before the checker was made (its start unseen), and brightness fades out
// and in again and again over a palette with only a few banks not black
// (fewer banks move than a fade of the whole palette) are not. A finding
// names the colours that move.
TEST_F(ScreenCheckerTest, ColoursNoOneSeesAndAFadeCutShortAreFound) {
  enum Fade { kNoFade, kFromBlack, kFromBlackCut, kFromBlackCutBefore, kBrightnessOutAndIn };
  struct Case {
    const char* name;
    int cycledBank;   // sprite bank whose colours cycle; -1: none
    int firstColour;  // the first colour cycled (the sprite draws colour 1)
    int lastColour;
    Fade fade;
    ScreenChecker::Kind kind;
    int found;
    const char* mentions;
    bool affine = false;  // the sprite drawn through an affine group, scaled in its box
  };
  const Case cases[] = {
      {"a cycle in a bank nothing shown uses", 7, 1, 15, kNoFade, ScreenChecker::kUnseenColours, 1,
       "sprite palette bank 7; colours 1-15 cycle"},
      {"a cycle in the shown sprite's bank, not its colour", 2, 2, 15, kNoFade, ScreenChecker::kUnseenColours,
       1, "colours 2-15 cycle"},
      {"one colour of a bank nothing shown uses", 7, 14, 14, kNoFade, ScreenChecker::kUnseenColours, 1,
       "colour 14 cycles"},
      {"the same cycle over the colour the sprite draws", 2, 1, 15, kNoFade, ScreenChecker::kUnseenColours, 0,
       ""},
      {"the same cycle over the colour an affine sprite draws", 2, 1, 15, kNoFade,
       ScreenChecker::kUnseenColours, 0, "", true},
      {"a cycle in the affine sprite's bank, not its colour", 2, 2, 15, kNoFade,
       ScreenChecker::kUnseenColours, 1, "colours 2-15 cycle", true},
      {"colour 0 alone of a bank nothing shown uses", 7, 0, 0, kNoFade, ScreenChecker::kUnseenColours, 0, ""},
      {"a fade from black ended after one frame", -1, 1, 15, kFromBlackCut, ScreenChecker::kFadeCut, 1, ""},
      {"the same fade run to its end", -1, 1, 15, kFromBlack, ScreenChecker::kFadeCut, 0, ""},
      {"a fade begun before the checker was made, ended a frame into its watch", -1, 1, 15,
       kFromBlackCutBefore, ScreenChecker::kFadeCut, 0, ""},
      {"brightness fades out and in over two banks, again and again", -1, 1, 15, kBrightnessOutAndIn,
       ScreenChecker::kUnseenColours, 0, ""},
  };
  // Sprite banks 2 (the shown sprite's) and 7 (nothing shown uses it).
  const auto twoBanks = [] {
    std::memset(gPaletteBuffer, 0, sizeof gPaletteBuffer);
    for (int color = 1; color < 16; ++color) {
      gPaletteBuffer[kColorsPerPalette * (kFirstSpritePalette + 2) + color] = 0x1234;
      gPaletteBuffer[kColorsPerPalette * (kFirstSpritePalette + 7) + color] = 0x2345;
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearPictureButOneTile();
    if (c.fade == kFromBlackCutBefore) StartFadeFromBlackAtSpeed(16);
    ScreenChecker checker;
    checker.BeginScreen("test");
    Load("sprite", ObjTileAddress(kCheckerTestSpriteTile), 0x11);
    ShowSprite(0, 16, 16, kCheckerTestSpriteTile, 2);
    if (c.affine) MakeAffine(0);
    if (c.fade == kFromBlack || c.fade == kFromBlackCut) StartFadeFromBlackAtSpeed(16);
    if (c.fade == kBrightnessOutAndIn) twoBanks();
    // Out and in around a sub-screen, then at rest a while: the fades at
    // speed 8 take 16 frames each.
    constexpr int kRound = 48;
    for (int frame = 0; frame < (c.fade == kBrightnessOutAndIn ? 4 * kRound : 96); ++frame) {
      if (c.fade == kBrightnessOutAndIn) {
        if (frame % kRound == 0) StartBrightnessFadeOut(8);
        if (frame % kRound == 20) {
          twoBanks();
          StartBrightnessFadeIn(8);
        }
        ProcRunTree(gProcTreeRoots[4]);
        std::memcpy(ConsoleAddress<uint16_t>(kPaletteBase), gPaletteBuffer, sizeof gPaletteBuffer);
      }
      if (c.cycledBank >= 0) {
        uint16_t* bank =
            ConsoleAddress<uint16_t>(kPaletteBase + 0x200u + 32u * static_cast<uint32_t>(c.cycledBank));
        for (int color = c.firstColour; color <= c.lastColour; ++color)
          bank[color] = static_cast<uint16_t>(0x0421 * ((frame / 2 + color) % 4 + 1));
      }
      if ((c.fade == kFromBlackCut || c.fade == kFromBlackCutBefore) && frame == 1) EndFadesFromBlack();
      ProcRunTree(gProcTreeRoots[3]);
      checker.AfterFrame();
    }
    EXPECT_EQ(checker.Count(c.kind), c.found) << checker.Report();
    EXPECT_NE(checker.Report().find(c.mentions), std::string::npos) << checker.Report();
    ProcSystemInit();
    for (int color = 0; color < 512; ++color) ConsoleAddress<uint16_t>(kPaletteBase)[color] = 0x1234;
    Reg16(kRegBlendControl) = 0;
    Reg16(kRegBlendBrightness) = 0;
  }
}

// Draws a glyph's three columns from the cursor without the engine's cut at
// the line's end, as a screen writing a line's tiles by its own hand may:
// the writes the checker is to catch past a line.
void DrawGlyphUncut(TextLine* line, const FontGlyph* glyph) {
  uint32_t* destination = TextLineTileAddress(line);
  NoteVideoWrite(destination, 3 * kBgColumnBytes, TextLineWriter(line));
  CallDrawGlyphRows(ColorExpansionTable(line->color), destination, glyph->rows, line->cursorX & 7);
  line->cursorX = static_cast<uint8_t>(line->cursorX + glyph->width);
}

// A map write that runs over its buffer's edge, a writer that draws in one
// layer's buffer and besides only in the edge row of the buffer before it
// (its row -1), and a glyph whose pixels land past its line's columns are
// found; the same writes kept inside are not.
TEST_F(ScreenCheckerTest, AWriteOutsideItsBufferOrLineIsFound) {
  enum Write { kOverTheEnd, kRowBefore, kGlyph, kGlyphByAChangedLine, kSecondHalf, kSecondHalfPut };
  struct Case {
    const char* name;
    Write write;
    bool outside;
    const char* mentions;
  };
  const Case cases[] = {
      {"a map write over its buffer's end", kOverTheEnd, true, "run over the buffer's edge"},
      {"the same write inside the buffer", kOverTheEnd, false, ""},
      {"rows of BG2 and its row -1", kRowBefore, true, "its row -1"},
      {"rows of BG2 only", kRowBefore, false, ""},
      {"a glyph past its line into the next line's columns", kGlyph, true, "past the line's columns 0..1"},
      {"the same glyph inside its line", kGlyph, false, ""},
      // The next line drew in its first column earlier in the frame.
      {"a glyph past its line next to a line changed in the frame", kGlyphByAChangedLine, true,
       "past the line's columns 0..1"},
      {"a blank glyph whose write reaches into that line", kGlyphByAChangedLine, false, ""},
      // A double-buffered line of five columns a half (0..9) after the
      // font's columns were handed out again: a line of the screen before
      // began at column 5.
      {"a glyph past a double-buffered line's second half", kSecondHalf, true,
       "past the line's columns 0..9"},
      {"a glyph at the start of its second half", kSecondHalf, false, ""},
      // The same line taking its columns back in the same frame as the
      // reset, its second half put on a window's stage after the glyph.
      {"a glyph past the second half put on a stage", kSecondHalfPut, true, "past the line's columns 0.."},
      {"a glyph at the start of the second half put on a stage", kSecondHalfPut, false, ""},
  };
  static const FontGlyph kWide = {nullptr, 'W', 16, {~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u}};
  static const FontGlyph kBlank = {nullptr, ' ', 8, {}};
  static const FontGlyph kTopRow = {nullptr, '-', 16, {~0u}};
  InstallFastRoutines();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The default font's first columns blank: no case's glyphs left there.
    std::memset(ConsoleAddress<void>(kVramBase + 0x1000), 0, 16 * kBgColumnBytes);
    ScreenChecker checker;
    checker.BeginScreen("test");
    // One writer (one call site) for each case's rows.
    const auto rows = [](std::initializer_list<std::array<int, 3>> writes) {
      for (const auto& [buffer, firstRow, count] : writes) {
        uint16_t* map = BgMapBuffer(buffer) + 32 * firstRow;
        for (int i = 0; i < count; ++i) map[i] = 1;
        KVD_NOTE_MAP_WRITE(map, map + count - 1);
      }
    };
    switch (c.write) {
      case kOverTheEnd: rows({{1, c.outside ? 31 : 30, 40}}); break;
      case kRowBefore: rows({{2, 0, 64}, {c.outside ? 1 : 2, 31, 26}}); break;
      case kGlyph:
      case kGlyphByAChangedLine: {
        const bool changed = c.write == kGlyphByAChangedLine;
        InitDefaultFont();
        TextLine first;
        TextLine second;
        InitTextLine(&first, c.outside || changed ? 2 : 4);
        InitTextLine(&second, 4);
        if (changed) {
          checker.AfterFrame();
          DrawGlyphDefault(&second, &kTopRow);
        }
        SetTextCursorX(&first, 8);
        DrawGlyphUncut(&first, changed && !c.outside ? &kBlank : &kWide);
        break;
      }
      case kSecondHalf:
      case kSecondHalfPut: {
        InitDefaultFont();
        TextLine before;
        TextLine prompt;
        InitTextLine(&before, 5);
        InitTextLine(&prompt, 4);
        checker.AfterFrame();
        ResetFontTiles();
        if (c.write == kSecondHalf) checker.AfterFrame();
        TextLine line{};
        InitDoubleBufferedTextLine(&line, 5);
        line.half = 1;
        SetTextCursorX(&line, c.outside ? 32 : 0);
        DrawGlyphUncut(&line, &kWide);
        if (c.write == kSecondHalfPut) {
          uint16_t stage[64] = {};
          PutTextLineOnMap(&line, stage);
        }
        break;
      }
    }
    checker.AfterFrame();
    EXPECT_EQ(checker.Count(ScreenChecker::kOutside), c.outside ? 1 : 0) << checker.Report();
    if (c.outside) {
      EXPECT_NE(checker.Report().find(c.mentions), std::string::npos) << checker.Report();
    }
    for (int buffer = 0; buffer < 4; ++buffer) std::memset(BgMapBuffer(buffer), 0, 2048);
    ResetFontTiles();
  }
}

// A glyph table for texts of known widths: every letter 6 pixels apart
// with ink over its first 5, a space 4 pixels of no ink.
GlyphTable ReadingGlyphs() {
  static const FontGlyph kLetter = {
      nullptr, 'a', 6, {0, 0, 0x155, 0x155, 0x155, 0x155, 0x155, 0x155, 0x155, 0x155, 0x155, 0x155}};
  static const FontGlyph kSpace = {nullptr, ' ', 4, {}};
  static const std::array<const FontGlyph*, kGlyphTableEntries> kTable = [] {
    std::array<const FontGlyph*, kGlyphTableEntries> table{};
    for (int code = 'A'; code <= 'z'; ++code) table[static_cast<size_t>(code)] = &kLetter;
    for (int code = '0'; code <= '9'; ++code) table[static_cast<size_t>(code)] = &kLetter;
    table[' '] = &kSpace;
    table[kMissingGlyph] = &kLetter;
    return table;
  }();
  return kTable.data();
}

// A text that does not read as its text is found: a name centred in a
// room narrower than itself (the cursor wraps: its first letters are left
// out and the rest start at the line's left), a name whose cursor wraps
// within a full-width line (a letter dropped mid-word), or a name cut short
// of its line's end with room to spare: its next letter fits in the line's
// blank columns and the gap a name keeps after it lies on blank ground, in
// the line or after it (up to the picture's edge, after which nothing
// follows). The same names centred in room enough, cut where a number drawn
// after them begins, cut where the gap would reach a frame's cell or a
// sprite's box after the line (though the sprite's ink starts further in,
// or the sprite stands behind the line's layer), cut at the line's end (the room
// the screen gives a text is its line), a space that wraps to the line's start after the last whole letter
// (it shows nothing), and a text typed a letter at a time that has not reached its end are not. A line is
// judged where the picture shows it: scrolled partly above the picture's top (its cells at the layer's
// bottom), a cut there with blank ground after it is found and one before a sprite is not; and a line whose
// tiles a scrolling list's ring also puts on a row the windows hide is judged at its shown place, before
// its sprite. A finding names what is wrong, the screen that drew the text (as the elements' table names
// it) and the text.
TEST_F(ScreenCheckerTest, ATextThatDoesNotReadAsItsTextIsFound) {
  enum Draw { kCentred, kAt, kWithin, kTyped, kWrapped, kRetyped };
  enum After {
    kBlank,
    kFrame,
    kSprite,
    kInsetFigure,
    kInsetFigureBehind,
    kSpriteAndAHiddenCopy,
    kScreenEnded
  };
  enum Place { kOnRow4, kAcrossTheTop, kAlsoOnAHiddenRow };
  struct Case {
    const char* name;
    int columns;  // the line's; 0: a line without a width
    Draw draw;
    int x;  // kCentred: the room; kAt: the cursor; kWithin: the room
    const char* text;
    int mapColumn;          // where the line is put on row 4
    After after;            // what stands right after the line
    bool numberAt;          // a number drawn into the line after the text, at x 24
    const char* fault;      // what the finding says is wrong; "" when nothing is found
    const char* mentions;   // and the words that tell how
    Place place = kOnRow4;  // where the picture shows the line
  };
  const Case cases[] = {
      {"a name centred in a room narrower than itself", 5, kCentred, 40, "Brisabrisa", 2, kBlank, false,
       "its first letters left out",
       "drawn from \"Brisabrisa\"; its first letter 'B' left out, the letters after it drawn"},
      {"the same name centred in a room as wide as itself", 8, kCentred, 64, "Brisabrisa", 2, kBlank, false,
       "", ""},
      {"a name whose cursor wraps in a full-width line", 32, kWrapped, 240, "Brisa", 0, kBlank, false,
       "a letter left out", "letter 3 'i' left out, letter 4 drawn after it"},
      {"a name from x 250 of a line without a width", 0, kAt, 250, "Brisa", 2, kBlank, false,
       "its glyphs starting again",
       "its glyphs start again inside the line: letter 2 'r' at x 0, after letter 1 at x 250"},
      {"the same name from the line's start", 0, kAt, 0, "Brisa", 2, kBlank, false, "", ""},
      {"a name cut short of its line's blank columns", 5, kWithin, 24, "Brisa", 2, kBlank, false,
       "cut short of its line's end with room to spare",
       "cut before letter 5 'a', though it and the gap a name keeps after it had blank ground at x 24..33 "
       "(the line's 40 pixels"},
      {"the same name given its line's room", 5, kWithin, 40, "Brisa", 2, kBlank, false, "", ""},
      {"the same name cut short, its screen ended before a look showed it", 5, kWithin, 24, "Brisa", 2,
       kScreenEnded, false, "", ""},
      {"the same name cut where a number drawn after it begins", 5, kWithin, 24, "Brisa", 2, kBlank, true, "",
       ""},
      {"a name cut where its gap would reach the frame after its line", 3, kWithin, NameRoomBeforeFigure(3),
       "Brisa", 2, kFrame, false, "", ""},
      {"the same name with blank cells after its line", 3, kWithin, NameRoomBeforeFigure(3), "Brisa", 2,
       kBlank, false, "cut short of its line's end with room to spare",
       "cut before letter 4 's', though it and the gap a name keeps after it had blank ground at x 18..27 "
       "(the line's 24 pixels"},
      {"the same name with a sprite after its line", 3, kWithin, NameRoomBeforeFigure(3), "Brisa", 2, kSprite,
       false, "", ""},
      {"the same name with a figure after its line whose ink starts inside its box", 3, kWithin,
       NameRoomBeforeFigure(3), "Brisa", 2, kInsetFigure, false, "", ""},
      {"the same name with that figure behind its layer", 3, kWithin, NameRoomBeforeFigure(3), "Brisa", 2,
       kInsetFigureBehind, false, "", ""},
      {"the same name with a sprite after its line, its tiles also named by cells a window hides", 3, kWithin,
       NameRoomBeforeFigure(3), "Brisa", 2, kSpriteAndAHiddenCopy, false, "", ""},
      {"the same name with its line at the picture's edge", 3, kWithin, NameRoomBeforeFigure(3), "Brisa", 27,
       kBlank, false, "cut short of its line's end with room to spare",
       "cut before letter 4 's', though it and the gap a name keeps after it had blank ground"},
      {"a name cut at its line's end before blank cells", 3, kAt, 0, "Brisa", 2, kBlank, false, "", ""},
      {"a name whose space after its last whole letter wraps to the line's start", 32, kAt, 240, "Bri ", 0,
       kBlank, false, "", ""},
      {"a name typed up to its third letter", 3, kTyped, 3, "Brisa", 2, kBlank, false, "", ""},
      {"a name typed up to its third letter, then another in its buffer typed on from the line's start", 5,
       kRetyped, 3, "Brisa", 2, kBlank, false, "", ""},
      {"a name cut short with blank cells after its line, scrolled partly above the top", 3, kWithin,
       NameRoomBeforeFigure(3), "Brisa", 2, kBlank, false, "cut short of its line's end with room to spare",
       "cut before letter 4 's'", kAcrossTheTop},
      {"the same name with a sprite after its line", 3, kWithin, NameRoomBeforeFigure(3), "Brisa", 2, kSprite,
       false, "", "", kAcrossTheTop},
      {"the same name on row 4 also on a row the windows hide, a sprite after it on row 4", 3, kWithin,
       NameRoomBeforeFigure(3), "Brisa", 2, kSprite, false, "", "", kAlsoOnAHiddenRow},
  };
  // The screen that draws the texts, as the elements' table names it: a
  // finding names it.
  static const ProcCommand kDrawing[] = {ProcCmdHalt(), ProcCmdEnd()};
  static const ExpectedScreenElements kScreens{
      {{"the drawing screen", kDrawing, ScreenElementKind::kIcon, 0, "nothing"}}, nullptr};
  InstallFastRoutines();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearForTextLines();
    ScreenChecker checker;
    checker.ExpectElements(kScreens);
    checker.BeginScreen("test");
    Proc* drawing = ProcSpawn(kDrawing, 3);
    InitDefaultFont();
    CurrentFont()->glyphs = ReadingGlyphs();
    TextLine line{};
    if (c.columns) {
      InitTextLine(&line, c.columns);
    } else {
      line.firstColumn = 4;  // set up by hand, as the screens that keep the old reach
    }
    uint16_t* map = BgMapBuffer(0);
    switch (c.draw) {
      // Centred by the bare halving, as a screen that does not floor the
      // offset: a text wider than its room wraps the 8-bit cursor.
      case kCentred: DrawTextAt(&line, (c.x - TextWidth(c.text)) / 2, 0, c.text); break;
      case kAt: DrawTextAt(&line, c.x, 0, c.text); break;
      case kWithin: DrawTextWithin(&line, c.text, c.x); break;
      case kTyped:
        for (int letter = 0; letter < c.x; ++letter) DrawNextCharacter(&line, c.text + letter);
        break;
      // Typed up to letter x, then, the line cleared, another text expanded
      // into the same buffer typed on from its letter x at the line's start
      // (a help text going on on the line another stopped on): a text of its
      // own, not the first starting again.
      case kRetyped: {
        char buffer[16] = {};
        std::strncpy(buffer, c.text, sizeof buffer - 1);
        for (int letter = 0; letter < c.x; ++letter) DrawNextCharacter(&line, buffer + letter);
        buffer[0] = 'K';
        ClearTextLine(&line);
        for (int letter = c.x; buffer[letter]; ++letter) DrawNextCharacter(&line, buffer + letter);
        break;
      }
      // A letter at a time from x, the cursor wrapped at 256 by hand as the
      // console's byte cursor did (the drawing now stops it at the line's
      // last place).
      case kWrapped:
        for (int letter = 0, x = c.x; c.text[letter]; ++letter) {
          SetTextCursorX(&line, x % 256);
          DrawNextCharacter(&line, c.text + letter);
          const char one[] = {c.text[letter], 0};
          x += TextWidth(one);
        }
        break;
    }
    if (c.numberAt) DrawNumberAt(&line, 26, 0, 7);
    PutTextLineOnMapClipped(&line, map + 4 * 32 + c.mapColumn, c.columns ? c.columns : 3);
    // Across the top: row 4 scrolled to y -4. Also on a hidden row: its
    // tiles on row 1 too, where only window 0 (y 32 on) shows the layer.
    const int scrollY = c.place == kAcrossTheTop ? 36 : 0;
    Reg16(kRegBgOffset + 2) = static_cast<uint16_t>(scrollY);
    if (c.place == kAlsoOnAHiddenRow) {
      PutTextLineOnMapClipped(&line, map + 1 * 32 + c.mapColumn, c.columns);
      Reg16(kRegDisplayControl) = static_cast<uint16_t>(Reg16(kRegDisplayControl) | kDisplayWindow0);
      Reg16(kRegWindowH) = 240;
      Reg16(kRegWindowV) = 32 << 8 | 160;
      Reg16(kRegWindowIn) = 0x3F;
      Reg16(kRegWindowOut) = 0x3E;
    }
    if (c.after == kFrame) {
      // Tile 0x200, clear of the map buffer's upload at the tiles' start.
      Load("frame", kVramBase + 0x4000, 0x11);
      map[4 * 32 + c.mapColumn + c.columns] = 0x200;
      map[5 * 32 + c.mapColumn + c.columns] = 0x200;
    }
    if (c.after == kSprite || c.after == kSpriteAndAHiddenCopy) {
      Load("figure", ObjTileAddress(kCheckerTestSpriteTile), 0x11);
      ShowSprite(0, 8 * (c.mapColumn + c.columns), 4 * 8 + 4 - scrollY, kCheckerTestSpriteTile, 2);
    }
    if (c.after == kSpriteAndAHiddenCopy) {
      // A row scrolled out of the window, whose cells still name the line's
      // tiles, above the one that shows: blank ground after it.
      for (int n = 0; n < c.columns; ++n) {
        map[1 * 32 + c.mapColumn + n] = map[4 * 32 + c.mapColumn + n];
        map[2 * 32 + c.mapColumn + n] = map[5 * 32 + c.mapColumn + n];
      }
      Reg16(kRegDisplayControl) |= 0x2000;
      Reg16(kRegWindowH) = 0 << 8 | 240;
      Reg16(kRegWindowV) = 32 << 8 | 160;
      Reg16(kRegWindowIn) = 0x3F;
      Reg16(kRegWindowOut) = 0x3E;  // every layer but the text's
    }
    if (c.after == kInsetFigure || c.after == kInsetFigureBehind) {
      // Ink in the box's right half only, past the gap the name keeps.
      uint8_t figure[32] = {};
      for (int row = 0; row < 8; ++row) figure[4 * row + 2] = figure[4 * row + 3] = 0x11;
      VideoWriterScope writer("figure", 0);
      CopyData(figure, ConsoleAddress<void>(ObjTileAddress(kCheckerTestSpriteTile)), 32);
      ShowSprite(0, 8 * (c.mapColumn + c.columns), 4 * 8 + 4, kCheckerTestSpriteTile, 2);
      if (c.after == kInsetFigureBehind) ConsoleAddress<uint16_t>(kOamBase)[2] |= 1 << 10;
    }
    if (c.after == kScreenEnded) {
      ProcTerminate(drawing);  // the next screen's texts may take up the line's tiles
      drawing = nullptr;
    }
    for (int frame = 0; frame < 16; ++frame) {
      std::memcpy(ConsoleAddress<void>(kVramBase + static_cast<uint32_t>(BgMapBaseOffset(0))), map, 2048);
      checker.AfterFrame();
    }
    EXPECT_EQ(checker.Count(ScreenChecker::kMisread), *c.fault ? 1 : 0) << checker.Report();
    if (*c.fault) {
      EXPECT_NE(checker.Report().find(std::string(c.fault) + " on the drawing screen: text line"),
                std::string::npos)
          << checker.Report();
      EXPECT_NE(checker.Report().find(c.mentions), std::string::npos) << checker.Report();
    }
    if (drawing) ProcTerminate(drawing);
    ResetFontTiles();
    Reg16(kRegBgOffset + 2) = 0;
    Reg16(kRegDisplayControl) = static_cast<uint16_t>(Reg16(kRegDisplayControl) & ~kDisplayWindow0);
    std::memset(BgMapBuffer(0), 0, 2048);
  }
  Reg16(kRegBgControl) = 31 << 8;
}

// The elements' table of the cut-name cases: the screen its process
// `drawing` runs, with the texts' `fields`.
ExpectedScreenElements DrawingScreensFields(const ProcCommand* drawing,
                                            const std::vector<TextField>* fields) {
  return {
      {{"the drawing screen", drawing, ScreenElementKind::kIcon, 0, "nothing"}}, nullptr, nullptr, fields};
}

// A text whose line stands where a screen's layout gives a field takes the
// field as its room, not the room the code gave it: a name that fits its
// 40-pixel field, cut at a narrower room or at the end of a narrower line,
// is found though a figure right after the line silences the line's own
// judgement; a word wider than its field cut on the letter that would pass
// the field's end, a name given the whole field, a name cut where the
// field ends at the next element's ink (a number drawn after it), or a
// field of a screen that does not run or of another place on the line, is
// not; a label drawn after the field on the same line leaves the cut to be
// judged. A finding names the text, its field and the room the code gave.
TEST_F(ScreenCheckerTest, ANameCutShortOfItsFieldIsFound) {
  enum Draw { kWithin, kAtLineStart, kCentredIn, kWithinThenLabel };
  struct Case {
    const char* name;
    int columns;  // the line's
    Draw draw;
    int room;  // kWithin: the room the code gives
    const char* text;
    int fieldFrom;         // where the field begins in the line; -1: the table names another screen's
    bool numberAt;         // a number drawn into the line at x 26, the field ending at its ink
    bool figureAfter;      // a figure's box right after the line
    const char* mentions;  // "" when nothing is found
    // Kept by the line's map cell, by the text's place on the picture in
    // the line's 5 tiles, or as centred in 40 pixels.
    TextField::Place place = TextField::kMapCell;
  };
  const Case cases[] = {
      {"a name that fits its field cut at a narrower room", 5, kWithin, 24, "Brisa", 0, false, false,
       "cut short of its field on the drawing screen: text line"},
      {"its finding names the letter, the field and the room given", 5, kWithin, 24, "Brisa", 0, false, false,
       "cut before letter 5 'a' at x 24, whose ink would end at x 29, within the field of a unit's name from "
       "x 0 to x 40 (its line of 5 tiles); the code gave it 24 pixels"},
      {"the same name at the end of a line narrower than its field, a figure after it", 3, kAtLineStart, 0,
       "Brisa", 0, false, true, "the code gave it 24 pixels"},
      {"the same name given its whole field", 5, kWithin, 40, "Brisa", 0, false, false, ""},
      {"the same name cut short, a label drawn after its field on its line", 8, kWithinThenLabel, 24, "Brisa",
       0, false, false, "cut short of its field on the drawing screen: text line"},
      {"a word wider than its field cut where its next letter would pass the field's end", 8, kWithin, 36,
       "Brisabrisa", 0, false, false, ""},
      {"the same word cut sooner", 8, kWithin, 30, "Brisabrisa", 0, false, false,
       "cut before letter 6 'b' at x 30, whose ink would end at x 35"},
      {"a name cut where the field ends at a number's ink", 5, kWithin, 24, "Brisa", 0, true, false, ""},
      {"the same name at a narrower line's end, the field another screen's", 3, kAtLineStart, 0, "Brisa", -1,
       false, false, ""},
      {"the same name begun before the field", 3, kAtLineStart, 0, "Brisa", 4, false, false, ""},
      {"a name at the end of a narrower line placed where the layout gives a line of 5 tiles", 3,
       kAtLineStart, 0, "Brisa", 0, false, false, "within the field of a unit's name from x 0 to x 40",
       TextField::kPicture},
      {"a name centred in a narrower room than the 40 pixels the layout centres it in", 5, kCentredIn, 24,
       "Brisa", 0, false, false, "within the field of a unit's name from x 0 to x 35", TextField::kCentred},
      {"the same name centred in its 40 pixels", 5, kCentredIn, 40, "Brisa", 0, false, false, "",
       TextField::kCentred},
  };
  static const ProcCommand kDrawing[] = {ProcCmdHalt(), ProcCmdEnd()};
  static const ProcCommand kOther[] = {ProcCmdHalt(), ProcCmdEnd()};
  InstallFastRoutines();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearForTextLines();
    // The line goes at column 2 of row 4 on background 0.
    std::vector<TextField> fields = {
        {"the drawing screen", c.fieldFrom < 0 ? kOther : kDrawing, "a unit's name", TextField::kMapCell, 0,
         2, 0, 31, std::max(c.fieldFrom, 0), 40, "its line of 5 tiles", 0, c.numberAt, true}};
    if (c.place != TextField::kMapCell) {
      // The line's top at y 32, its first cell at x 16.
      fields[0].place = c.place;
      fields[0].top = fields[0].bottom = 32;
      fields[0].from = 16;
      fields[0].to = 56;
      fields[0].tiles = 5;
    }
    const ExpectedScreenElements screens = DrawingScreensFields(kDrawing, &fields);
    ScreenChecker checker;
    checker.ExpectElements(screens);
    checker.BeginScreen("test");
    Proc* drawing = ProcSpawn(kDrawing, 3);
    InitDefaultFont();
    CurrentFont()->glyphs = ReadingGlyphs();
    TextLine line{};
    InitTextLine(&line, c.columns);
    if (c.draw == kWithin || c.draw == kWithinThenLabel) {
      DrawTextWithin(&line, c.text, c.room);
      if (c.draw == kWithinThenLabel) DrawTextAt(&line, 48, 0, "No");
    } else if (c.draw == kCentredIn) {
      DrawTextInRoom(&line, 0, c.room, 0, c.text);
    } else {
      DrawTextAt(&line, 0, 0, c.text);
    }
    if (c.numberAt) DrawNumberAt(&line, 26, 0, 7);
    uint16_t* map = BgMapBuffer(0);
    PutTextLineOnMap(&line, map + 4 * 32 + 2);
    if (c.figureAfter) {
      Load("figure", ObjTileAddress(kCheckerTestSpriteTile), 0x11);
      ShowSprite(0, 8 * (2 + c.columns), 4 * 8 + 4, kCheckerTestSpriteTile, 2);
    }
    for (int frame = 0; frame < 4; ++frame) {
      std::memcpy(ConsoleAddress<void>(kVramBase + static_cast<uint32_t>(BgMapBaseOffset(0))), map, 2048);
      checker.AfterFrame();
    }
    EXPECT_EQ(checker.Count(ScreenChecker::kMisread), *c.mentions ? 1 : 0) << checker.Report();
    if (*c.mentions) {
      EXPECT_NE(checker.Report().find(c.mentions), std::string::npos) << checker.Report();
    }
    ProcTerminate(drawing);
    ResetFontTiles();
    HideSprites();
    std::memset(BgMapBuffer(0), 0, 2048);
  }
  Reg16(kRegBgControl) = 31 << 8;
}

// A line hook that draws background 0 8 lower from the picture's second
// line on and puts its offset back in the blanking period.
void DropBg0From1() { Reg16(kRegBgOffset + 2) = Reg16(kRegLineCounter) < kScreenHeight ? 0x1F8 : 0; }

// A name is held to the field where the picture shows its line, each line
// drawn with its own offsets: cut at the end of a line narrower than the
// field the layout puts at y 32, where the hook drops a line put at y 24.
TEST_F(ScreenCheckerTest, ANameIsHeldToTheFieldWhereItsLineShows) {
  static const ProcCommand kDrawing[] = {ProcCmdHalt(), ProcCmdEnd()};
  InstallFastRoutines();
  ClearForTextLines();
  std::vector<TextField> fields = {{"the drawing screen", kDrawing, "a unit's name", TextField::kPicture, 0,
                                    0, 32, 32, 16, 56, "its line of 5 tiles", 5, false, true}};
  const ExpectedScreenElements screens = DrawingScreensFields(kDrawing, &fields);
  ResetInterruptHandlers();
  Reg16(kRegInterruptMasterEnable) = 1;
  SetHBlankHookA(DropBg0From1);
  Reg16(kRegDisplayStatus) = static_cast<uint16_t>(Reg16(kRegDisplayStatus) | kStatusHBlankEnable);
  ScreenChecker checker;
  checker.ExpectElements(screens);
  checker.BeginScreen("test");
  Proc* drawing = ProcSpawn(kDrawing, 3);
  InitDefaultFont();
  CurrentFont()->glyphs = ReadingGlyphs();
  TextLine line{};
  InitTextLine(&line, 3);
  DrawTextAt(&line, 0, 0, "Brisa");
  // Its top on map row 3 (y 24), drawn at y 32.
  PutTextLineOnMap(&line, BgMapBuffer(0) + 3 * 32 + 2);
  for (int frame = 0; frame < 4; ++frame) {
    std::memcpy(ConsoleAddress<void>(kVramBase + static_cast<uint32_t>(BgMapBaseOffset(0))), BgMapBuffer(0),
                2048);
    checker.AfterFrame();
  }
  EXPECT_EQ(checker.Count(ScreenChecker::kMisread), 1) << checker.Report();
  EXPECT_NE(checker.Report().find("within the field of a unit's name from x 0 to x 40"), std::string::npos)
      << checker.Report();
  ProcTerminate(drawing);
  SetHBlankHookA(nullptr);
  Reg16(kRegDisplayStatus) = 0;
  Reg16(kRegInterruptMasterEnable) = 0;
  Reg16(kRegBgOffset + 2) = 0;
  ResetInterruptHandlers();
  ResetFontTiles();
  std::memset(BgMapBuffer(0), 0, 2048);
  Reg16(kRegBgControl) = 31 << 8;
}

// A name on a line of a sprite font, centred as the sound room centres its
// song's name and shown by sprites, is held to its field where the sprites
// show its line: cut in a room narrower than the field it is found, naming
// the field; given the field's room, or shown where no field lies, it is
// not.
TEST_F(ScreenCheckerTest, ASpriteFontNameCutShortOfItsFieldIsFound) {
  struct Case {
    const char* name;
    int room;   // the pixels the code centres the name in
    int lineY;  // where the sprites show the line; the field is at y 32
    const char* mentions;
  };
  const Case cases[] = {
      {"centred in a narrower room than the 40 pixels the layout centres it in", 24, 32,
       "cut short of its field on the drawing screen: text line"},
      {"its finding names the field and the room given", 24, 32,
       "within the field of a song's name from x 0 to x 35 (the 40 pixels it is centred in); the code gave "
       "it "
       "24 pixels"},
      {"centred in its 40 pixels", 40, 32, ""},
      {"the cut line shown where no field lies", 24, 96, ""},
  };
  static const ProcCommand kDrawing[] = {ProcCmdHalt(), ProcCmdEnd()};
  constexpr int kFontTile = 0x200;  // a tile row of its own in the two-dimensional layout
  InstallFastRoutines();
  // Sprites in two dimensions: a line's columns run along a tile row.
  Reg16(kRegDisplayControl) = static_cast<uint16_t>(Reg16(kRegDisplayControl) & ~0x0040);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HideSprites();
    const std::vector<TextField> fields = {{"the drawing screen", kDrawing, "a song's name",
                                            TextField::kCentred, 0, 0, 32, 32, 16, 56,
                                            "the 40 pixels it is centred in", 5, false, true}};
    const ExpectedScreenElements screens = DrawingScreensFields(kDrawing, &fields);
    ScreenChecker checker;
    checker.ExpectElements(screens);
    checker.BeginScreen("test");
    Proc* drawing = ProcSpawn(kDrawing, 3);
    GlyphFont font{};
    InitSpriteFont(&font, ObjTileAddress(kFontTile), 2);
    SelectFont(&font);
    font.glyphs = ReadingGlyphs();
    TextLine line{};
    InitFullWidthTextLine(&line);
    FillTextLine(&line, 0);
    const int offset = std::max(0, CenteringOffset(c.room, "Brisa"));
    SetTextCursorAndColor(&line, offset, 0);
    DrawTextWithin(&line, "Brisa", c.room - offset);
    SelectFont(nullptr);
    // Two 32 x 16 sprites from x 16 show the line's first eight columns.
    for (int k = 0; k < 2; ++k) {
      uint16_t* oam = ConsoleAddress<uint16_t>(kOamBase) + 4 * k;
      oam[0] = static_cast<uint16_t>(0x4000 | c.lineY);
      oam[1] = static_cast<uint16_t>(0x8000 | (16 + 32 * k));
      oam[2] = static_cast<uint16_t>(2 << 12 | (kFontTile + 4 * k));
    }
    for (int frame = 0; frame < 4; ++frame) checker.AfterFrame();
    EXPECT_EQ(checker.Count(ScreenChecker::kMisread), *c.mentions ? 1 : 0) << checker.Report();
    if (*c.mentions) {
      EXPECT_NE(checker.Report().find(c.mentions), std::string::npos) << checker.Report();
    }
    ProcTerminate(drawing);
    ResetFontTiles();
    std::memset(ConsoleAddress<void>(ObjTileAddress(kFontTile)), 0, 64 * 32);
  }
  HideSprites();
  Reg16(kRegDisplayControl) = static_cast<uint16_t>(Reg16(kRegDisplayControl) | 0x0040);
}

// An element a screen's layout shows at some point which no look of the
// whole check showed while the screen ran is found when the check ends: a
// portrait in a face slot hidden on every frame, or shown only while a
// screen it opened runs over it. The portrait shown, shown on one path of
// two (a checker going on from a copy taken before the hidden path), a
// screen held on every frame by a child it waits for (a screen over it
// that the table does not list), a figure whose tiles were in the figure
// sheet before the checker began, a layer's portrait whose tiles were where
// its screen draws it from before the checker began, or a screen that never
// ran, are not; a layer's tile from before that lies elsewhere is no
// portrait. The finding names the screen and the element.
TEST_F(ScreenCheckerTest, AnElementAScreenNeverShowsIsFound) {
  static const ProcCommand kScreen[] = {ProcCmdHalt(), ProcCmdEnd()};
  static const ProcCommand kOpened[] = {ProcCmdYield(), ProcCmdHalt(), ProcCmdEnd()};
  static const ProcCommand kFigureScreen[] = {ProcCmdHalt(), ProcCmdEnd()};
  static const ProcCommand kLayerFaceScreen[] = {ProcCmdHalt(), ProcCmdEnd()};
  constexpr int kFaceTile = 0x300;
  constexpr int kFigureTile = 0x200;
  // The layer's portrait's 16 tiles, and a tile past them.
  constexpr int kLayerFaceTile = 0x100;
  constexpr int kLayerFaceTiles = 16;
  constexpr int kPastLayerFaceTile = kLayerFaceTile + kLayerFaceTiles;
  static const ExpectedScreenElements kTable{
      {{"the screen", kScreen, ScreenElementKind::kSlotFace, 0, "its portrait in face slot 0"},
       {"the screen it opens", kOpened, ScreenElementKind::kFace, 0, "a portrait"},
       {"the figure's screen", kFigureScreen, ScreenElementKind::kFigure, 0, "its figure"},
       {"the portrait's screen", kLayerFaceScreen, ScreenElementKind::kLayerFace, 0,
        "its portrait on a layer", kLayerFaceTile, kLayerFaceTiles}},
      [](int tile, int bank) { return tile >= kFaceTile && tile < kFaceTile + 128 && bank == 2 ? 0 : -1; },
      [](int tile) { return tile >= kFigureTile && tile < kFigureTile + 128; }};
  enum Path {
    kShown,
    kHidden,
    kHiddenThenShownFromACopy,
    kShownUnderAnOpenedScreen,
    kHiddenWhileHeld,
    kFigureFromBefore,
    kLayerPortraitFromBefore,
    kLayerTileElsewhereFromBefore,
    kNeverRan
  };
  struct Case {
    const char* name;
    Path path;
    const char* finds;  // the finding's element; empty: none
  };
  const Case cases[] = {
      {"the portrait shown", kShown, ""},
      {"the portrait hidden on every frame", kHidden, "the screen: its portrait in face slot 0"},
      {"hidden on one path, shown on another from a copy", kHiddenThenShownFromACopy, ""},
      {"shown only while a screen it opened runs", kShownUnderAnOpenedScreen,
       "the screen: its portrait in face slot 0"},
      {"hidden while a child it waits for holds it", kHiddenWhileHeld, ""},
      {"a figure whose tiles were there before the checker", kFigureFromBefore, ""},
      {"a layer's portrait whose tiles were there before the checker", kLayerPortraitFromBefore, ""},
      {"a layer's tile from before the checker past the portrait's", kLayerTileElsewhereFromBefore,
       "the portrait's screen: its portrait on a layer"},
      {"the screen never ran", kNeverRan, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HideSprites();
    std::memset(ConsoleAddress<void>(kCheckerTestBgMap), 0, 0x800);
    Load("face", ObjTileAddress(kFaceTile), 0x11);
    Load("figure", ObjTileAddress(kFigureTile), 0x22);
    Load("face", kVramBase + 32u * kLayerFaceTile, 0x33);
    Load("face", kVramBase + 32u * kPastLayerFaceTile, 0x33);
    ScreenChecker checker;
    checker.ExpectElements(kTable);
    checker.BeginScreen("test");
    const bool figure = c.path == kFigureFromBefore;
    const bool layer = c.path == kLayerPortraitFromBefore || c.path == kLayerTileElsewhereFromBefore;
    if (layer) ShowCell(0, c.path == kLayerPortraitFromBefore ? kLayerFaceTile : kPastLayerFaceTile);
    Proc* screen = c.path == kNeverRan ? nullptr
                                       : ProcSpawn(figure  ? kFigureScreen
                                                   : layer ? kLayerFaceScreen
                                                           : kScreen,
                                                   3);
    if (c.path == kHiddenWhileHeld) ++screen->holdCount;
    Proc* opened = nullptr;
    const auto frames = [&](bool shown) {
      ShowSprite(0, 8, 8, figure ? kFigureTile : kFaceTile, 2);
      if (!shown) ConsoleAddress<uint16_t>(kOamBase)[0] |= 0x0200;
      for (int frame = 0; frame < 16; ++frame) checker.AfterFrame();
    };
    const std::unique_ptr<ScreenChecker> kept = checker.Keep();
    frames(c.path == kShown || c.path == kNeverRan || figure);
    if (c.path == kHiddenThenShownFromACopy) {
      checker.GoOnFrom(*kept);
      frames(true);
    }
    if (c.path == kShownUnderAnOpenedScreen) {
      opened = ProcSpawn(kOpened, screen);
      frames(true);
    }
    checker.EndCheck();
    EXPECT_EQ(checker.Count(ScreenChecker::kNeverShown), *c.finds ? 1 : 0) << checker.Report();
    if (*c.finds) {
      EXPECT_NE(checker.Report().find(std::string("never shown: ") + c.finds), std::string::npos)
          << checker.Report();
    }
    if (opened) ProcTerminate(opened);
    if (screen) {
      screen->holdCount = 0;
      ProcTerminate(screen);
    }
  }
}

// A round trip that keeps the font's columns or a process is found; one
// that gives them back is not.
TEST_F(ScreenCheckerTest, SpaceNotGivenBackAfterARoundTripIsFound) {
  constexpr ProcCommand kIdle[] = {ProcCmdHalt(), ProcCmdEnd()};
  ScreenChecker checker;
  checker.BeginScreen("test");
  InitDefaultFont();
  const ScreenSpace before = ScreenChecker::TakeSpace();
  TextLine line;
  InitTextLine(&line, 4);
  Proc* proc = ProcSpawn(kIdle, 3);
  checker.CheckSpace(before, "a line and a process kept");
  ResetFontTiles();
  ProcTerminate(proc);
  checker.CheckSpace(before, "both given back");
  ASSERT_EQ(checker.Count(ScreenChecker::kSpace), 1) << checker.Report();
  EXPECT_NE(checker.Report().find("after a line and a process kept: font columns 0 -> 4"), std::string::npos)
      << checker.Report();
  EXPECT_NE(checker.Report().find("processes in use"), std::string::npos) << checker.Report();
}

// A screen test's driver fails the test on a finding: here a sprite drawn
// from a black bank, which this suite does not exempt; the same sprite in
// its colours passes.
TEST_F(ScreenCheckerTest, TheScreenDriverFailsItsTestOnAFinding) {
  const auto frames = [] {
    for (int frame = 0; frame < 8; ++frame) ActiveScreenChecker()->AfterFrame();
  };
  HideSprites();
  Load("first", ObjTileAddress(kCheckerTestSpriteTile), 0x11);
  ShowSprite(0, 8, 8, kCheckerTestSpriteTile, 5);
  {
    ScreenDriver driver;
    driver.Start();
    frames();
  }
  std::memset(ConsoleAddress<void>(kPaletteBase + 0x200u + 32u * 5 + 2), 0, 30);
  EXPECT_NONFATAL_FAILURE(
      {
        ScreenDriver driver;
        driver.Start();
        frames();
      },
      "drawn in black: sprite 0 at (8,8)");
}

}  // namespace
