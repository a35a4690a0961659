// The item lists' tab arrows in the party item list and the convoy: a
// picture of their own put in the ROM, and the check that each shown arrow
// reads it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/display/palette.h"
#include "engine/ui/decorations.h"
#include "port/core/memory_map.h"
#include "screens/kit/item_tab_list.h"
#include "tests/harness/attract_screen_rom.h"
#include "tests/harness/rom_builder.h"
#include "tests/harness/ui/interface_test_support.h"

// The tab arrows' picture: 12 tiles, each of its own ink, and its colours.
inline std::vector<uint8_t> PutItemTabArrowPicture(RomBuilder& rom) {
  std::vector<uint8_t> tiles(12 * 32);
  for (size_t i = 0; i < tiles.size(); ++i) tiles[i] = static_cast<uint8_t>(0x11 * (1 + i / 32 % 15));
  PutCompressed(rom, kSmallArrowTiles, tiles);
  for (uint32_t i = 1; i < 16; ++i)
    rom.Put16(kInterfaceSpritePalette + 2 * i, static_cast<uint16_t>(Rgb(31, static_cast<int>(i), 9)));
  return tiles;
}

// Each shown tab arrow reads its tiles where its picture was loaded, in the
// bank its colours went to, stands clear of the tabs' letters (y 24-31)
// and the ticker's line (x 48-175, y 16-31), and its 8 pixels lie wholly
// on the picture, nudged outward by a tab change too.
inline void ExpectItemTabArrowsShowTheirPicture(const std::vector<uint8_t>& tiles) {
  const uint16_t* oam = ConsoleAddress<const uint16_t>(kOamBase);
  int arrows = 0;
  for (int n = 0; n < 128; ++n) {
    const uint16_t a0 = oam[4 * n];
    const uint16_t a2 = oam[4 * n + 2];
    if ((a0 & 0x300) == 0x200 || (a0 & 0xFF) >= 160 || (a2 >> 12) != kItemTabArrowsPalette) continue;
    ++arrows;
    const int tile = a2 & 0x3FF;
    EXPECT_GE(tile, kItemTabArrowsVram / 32);
    EXPECT_LT(tile, kItemTabArrowsVram / 32 + 12);
    const uint8_t* vram = ConsoleAddress<const uint8_t>(kObjVramBase + 32u * static_cast<uint32_t>(tile));
    const size_t at = 32u * static_cast<size_t>(tile - kItemTabArrowsVram / 32);
    if (at + 32 <= tiles.size()) {
      EXPECT_TRUE(std::equal(vram, vram + 32, tiles.begin() + static_cast<std::ptrdiff_t>(at)))
          << "tile " << tile;
    }
    EXPECT_GE(a0 & 0xFF, 32) << "below the letters and the ticker";
    const int x = oam[4 * n + 1] & 0x1FF;
    EXPECT_LE(x + 8, 240) << "on the picture";
    EXPECT_LT(x, 240) << "on the picture";
  }
  EXPECT_EQ(arrows, 4) << "two arrows of two pieces";
  for (int i = 1; i < 16; ++i)
    EXPECT_EQ(gPaletteBuffer[(16 + kItemTabArrowsPalette) * 16 + i], Rgb(31, i, 9)) << "colour " << i;
}
