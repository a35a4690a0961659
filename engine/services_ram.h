// Fixed console RAM locations used by the engine services: the movement
// flood fill's working grid, queues and cost table, and the external-RAM work
// buffer shared by the circle window builder and the gauge bitmap.
#pragma once

#include <cstdint>

#include "port/core/memory_map.h"

struct MoveFillQueueEntry;

// Row-pointer handle of the grid the flood fill writes (64-bit pointer).
inline uint8_t**& WorkingMap() { return *ConsoleAddress<uint8_t**>(0x030049B0); }

// The flood fill's two queues of 128 four-byte entries each.
constexpr int kMoveFillQueueEntries = 128;
inline MoveFillQueueEntry* MoveFillQueueA() { return ConsoleAddress<MoveFillQueueEntry>(0x030049C0); }
inline MoveFillQueueEntry* MoveFillQueueB() { return ConsoleAddress<MoveFillQueueEntry>(0x03004C60); }

// Cost of entering each terrain id 0..64 (255: impassable).
constexpr int kTerrainKinds = 65;
inline uint8_t* MoveCostTable() { return ConsoleAddress<uint8_t>(0x03004BC0); }

// Scratch area in external RAM: the circle window line table and the gauge bitmap.
inline uint8_t* SharedWorkBuffer() { return ConsoleAddress<uint8_t>(0x02020188); }

// The ROM's sine table: 256 signed 16-bit values, 4096 = 1.0 (cosine 64 entries on).
inline const int16_t* RomSineTable() { return ConsoleAddress<const int16_t>(0x080D80DC); }
