// The battle map's vertical-blank animation: tile frames copied into the
// background tiles, palette frames cycled through BG palettes 6 onward, the
// standing unit sprites' idle frames and the weather, with a counted lock
// that holds all of it while other screens borrow the display.
#pragma once

#include <cstdint>

#include "engine/core/proc.h"
#include "port/core/memory_map.h"

// The animated background tiles and the first colour of the palette frames.
constexpr uint32_t kMapTileAnimVram = kVramBase + 0xA000;
constexpr int kMapPaletteAnimFirstColor = 96;
constexpr int kBgColorCount = 256;
constexpr uint8_t kMapAnimProcTag = 1;  // shared with the map task; held by the lock

// One tile frame (8 bytes in the ROM); a duration of 0 ends the list.
struct TileFrameEntry {
  uint16_t duration;
  uint16_t size;
  uint32_t tiles;
};
static_assert(sizeof(TileFrameEntry) == 8);

// One palette frame (8 bytes in the ROM); a duration of 0 ends the list.
struct PaletteFrameEntry {
  uint32_t colors;
  uint8_t duration;
  uint8_t count;
  uint8_t firstColor;  // added to kMapPaletteAnimFirstColor
  uint8_t unused;
};
static_assert(sizeof(PaletteFrameEntry) == 8);

// The animation proc's user area: list starts and current entries as ROM
// addresses (0: no list), and the two frame timers.
struct MapTileAnimTask {
  uint32_t tileList;
  uint32_t tileEntry;
  uint32_t paletteList;
  uint32_t paletteEntry;
  uint16_t tileTimer;
  uint16_t paletteTimer;
};

extern const ProcCommand kMapTileAnimScript[];

void StartMapTileAnimations();  // the chapter's lists, the weather, lock count 0
void EndMapTileAnimations();
void LockMapAnimations();    // pauses weather and tile animations (counted)
void UnlockMapAnimations();  // the last unlock restarts them
void StopMapPaletteAnimation();
void RestartMapPaletteAnimation();
