// Fixed locations in the console's memories that the game uses by address:
// one constant and one typed accessor each. Pointer-sized cells may sit on
// 4-byte boundaries, so they are read and written byte-wise.
#pragma once

#include <cstdint>

#include "port/core/console_cell.h"
#include "port/core/memory_map.h"
#include "port/video/widescreen.h"

constexpr uint32_t kSoftResetEnableAddress = 0x0300000C;       // 8-bit
constexpr uint32_t kBgMapUploadFlagsAddress = 0x0300000D;      // 8-bit, bit n = background n
constexpr uint32_t kPaletteUploadRequestAddress = 0x0300000E;  // 8-bit, 1 = upload
constexpr uint32_t kIgnoredKeysAddress = 0x03000010;           // 16-bit
constexpr uint32_t kPlayFrameCounterAddress = 0x03000014;      // 32-bit
constexpr uint32_t kEventFaceStringAddress = 0x03000428;       // 6 bytes: an event face control string
constexpr uint32_t kEventFaceMoveStringAddress = 0x03000430;   // 4 bytes: an event face move string
constexpr uint32_t kEventSlotsAddress = 0x030004B8;            // 16 x 32-bit script slots
constexpr uint32_t kEventValueQueueAddress = 0x030004F0;       // 30 x 32-bit, count in slot 13
constexpr uint32_t kRunListAddress = 0x03001C80;               // 10 scripts, 10 flags, count
constexpr uint32_t kRunListBytes = 64;
constexpr uint32_t kSoftResetHappenedAddress = 0x0300001A;               // signed 8-bit
constexpr uint32_t kSecondSpriteWriterAddress = 0x03003080;              // pointer
constexpr uint32_t kAnimRotationCountAddress = 0x0300313C;               // 16-bit
constexpr uint32_t kHBlankHookAAddress = 0x03003144;                     // pointer, 4-byte aligned only
constexpr uint32_t kShadowSpriteTableAddress = kWideSpriteTableAddress;  // 128 entries of 8 bytes
constexpr uint32_t kShadowSpriteTableEnd = 0x03003550;
constexpr uint32_t kHBlankHookBAddress = 0x03003758;           // pointer
constexpr uint32_t kAnimRotationCursorAddress = 0x03004168;    // pointer
constexpr uint32_t kRelaxMoveMapCellSlotAddress = 0x03004970;  // pointer
constexpr uint32_t kSpriteNodeFreeAddress = 0x03004980;        // pointer
// The save menu's per-line table at the start of external RAM, and the
// pointer to it.
constexpr uint32_t kSaveMenuScanlineTablePointerAddress = 0x030049A0;  // pointer
constexpr uint32_t kSaveMenuScanlineTableAddress = kEwramBase;

inline uint8_t& SoftResetEnableFlag() { return *ConsoleAddress<uint8_t>(kSoftResetEnableAddress); }
inline uint8_t& BgMapUploadFlags() { return *ConsoleAddress<uint8_t>(kBgMapUploadFlagsAddress); }
inline uint8_t& PaletteUploadRequest() { return *ConsoleAddress<uint8_t>(kPaletteUploadRequestAddress); }
inline uint16_t& IgnoredKeysMask() { return *ConsoleAddress<uint16_t>(kIgnoredKeysAddress); }
inline uint32_t& PlayFrameCounter() { return *ConsoleAddress<uint32_t>(kPlayFrameCounterAddress); }
inline int8_t& SoftResetHappenedFlag() { return *ConsoleAddress<int8_t>(kSoftResetHappenedAddress); }
inline uint16_t& AnimRotationGroupCount() { return *ConsoleAddress<uint16_t>(kAnimRotationCountAddress); }
inline uint32_t* EventSlots() { return ConsoleAddress<uint32_t>(kEventSlotsAddress); }
inline uint32_t* EventValueQueue() { return ConsoleAddress<uint32_t>(kEventValueQueueAddress); }

// The after-battle popups' icon: its one-sprite list and its two-word
// script, written when the icon is shown (animation scripts name sprite
// lists by console address). It lies after the battle animation buffers.
constexpr uint32_t kBattlePopupIconAnimAddress = 0x02036740;
constexpr uint32_t kBattlePopupIconAnimBytes = 24;

// The movement flood fill's working grid, queues and cost table, the
// external-RAM work buffer shared by the circle window builder and the gauge
// bitmap, and the ROM's sine table.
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

// Scratch area in external RAM: the circle window line table, the gauge
// bitmap and the save-memory block reads. Its largest user is the checksum
// read of a suspend block (8,066 bytes); every user stays within this size.
constexpr int kSharedWorkBufferSize = 8192;
constexpr uint32_t kSharedWorkBufferAddress = 0x02020188;
inline uint8_t* SharedWorkBuffer() { return ConsoleAddress<uint8_t>(kSharedWorkBufferAddress); }

// The battle screen's scaled sprite lists, built each frame where the
// sprite writer can read them: the opening zoom's left and right unit and
// the gauge's draining HP number, kBattleScaledSpriteListBytes each.
constexpr uint32_t kBattleScaledSpriteListsAddress = 0x02036800;
constexpr uint32_t kBattleScaledSpriteListBytes = 0x800;
constexpr int kBattleScaledSpriteLists = 3;
inline uint8_t* BattleScaledSpriteList(int n) {
  return ConsoleAddress<uint8_t>(kBattleScaledSpriteListsAddress +
                                 kBattleScaledSpriteListBytes * static_cast<uint32_t>(n));
}

// The credits roll's section map: the picture of the section being rolled,
// 32 x 32 map entries, from which rows are streamed into BG0 as they near
// the bottom edge.
constexpr uint32_t kCreditsSectionMapAddress = 0x0201C5D4;
constexpr int kCreditsSectionMapEntries = 32 * 32;
inline uint16_t* CreditsSectionMap() { return ConsoleAddress<uint16_t>(kCreditsSectionMapAddress); }

// The opening's use of the same area: four 2 KB pages of tile maps, then the
// words its line hooks and end step share. The hooks read the split and
// dark-band lines that the vertical-blank copier took from the requested
// ones, so a line never changes in the middle of a frame.
constexpr int kOpeningPageBytes = 0x800;
constexpr uint32_t kOpeningPageAddress = kSharedWorkBufferAddress;  // + n x kOpeningPageBytes, n = 0..3
inline int16_t& OpeningWindowRightEdge() { return *ConsoleAddress<int16_t>(0x02022188); }
inline int16_t& OpeningSplitLineRequested() { return *ConsoleAddress<int16_t>(0x0202218A); }
inline int16_t& OpeningDarkLineRequested() { return *ConsoleAddress<int16_t>(0x0202218E); }
inline int16_t& OpeningSplitLine() { return *ConsoleAddress<int16_t>(0x02022190); }
inline int16_t& OpeningDarkLine() { return *ConsoleAddress<int16_t>(0x02022192); }
// Written back into palette entry 0 after every palette load of the opening.
inline uint16_t& OpeningBackdropColor() { return *ConsoleAddress<uint16_t>(0x02022194); }

// The ROM's sine table: 256 signed 16-bit values, 4096 = 1.0, 256 steps per
// turn. The cosine is the same table read 64 entries on.
constexpr int kRomSineEntries = 256;
constexpr uint32_t kRomSineTableAddress = 0x080D80DC;
// A quarter turn into the sine table gives the cosine.
constexpr int kRomCosineOffset = 64;
constexpr uint32_t kRomCosineTableAddress = kRomSineTableAddress + 2 * kRomCosineOffset;
inline const int16_t* RomSineTable() { return ConsoleAddress<const int16_t>(kRomSineTableAddress); }
inline const int16_t* RomCosineTable() { return ConsoleAddress<const int16_t>(kRomCosineTableAddress); }

// Path-driven unit movement: four path buffers of 16 eight-byte points, a
// busy mask (bit n = buffer n), and the bytes one scan over all movement
// controllers shares (result, awaited character, awaited point).
struct EventMovePoint;
constexpr int kEventMovePathBuffers = 4;
constexpr int kEventMovePathPoints = 16;
inline uint8_t& EventMovePathBusyMask() { return *ConsoleAddress<uint8_t>(0x03001A30); }
inline EventMovePoint* EventMovePathBuffer(int n) {
  return ConsoleAddress<EventMovePoint>(0x03001A34 + 128u * static_cast<uint32_t>(n));
}
inline uint8_t& EventMoveScanResult() { return *ConsoleAddress<uint8_t>(0x03001C34); }
inline uint8_t& EventMoveScanCharacter() { return *ConsoleAddress<uint8_t>(0x03001C35); }
inline uint16_t& EventMoveScanPoint() { return *ConsoleAddress<uint16_t>(0x03001C36); }

// The world map's areas in external RAM: the picture's palette map (one
// 4-bit entry per picture tile, 32 bytes a row, 40 rows), the route map (one
// 16-bit map entry per picture tile, 60 by 40), the per-line register
// tables, and one 8,704-byte graphics buffer per unit slot, 0..6. The route
// map and the line tables lie in the free space between the palette map and
// the unit buffers.
struct GmapLineTables;
constexpr uint32_t kWorldMapPaletteMapAddress = 0x020087A0;
constexpr uint32_t kWorldMapPaletteMapSize = 32 * 40;
constexpr uint32_t kWorldMapRouteMapAddress = kWorldMapPaletteMapAddress + kWorldMapPaletteMapSize;
constexpr uint32_t kWorldMapRouteMapSize = 2 * 60 * 40;
constexpr uint32_t kGmapLineTablesAddress = kWorldMapRouteMapAddress + kWorldMapRouteMapSize;
constexpr uint32_t kGmapUnitGfxBuffersAddress = 0x0200AF00;
constexpr uint32_t kGmapUnitGfxBufferSize = 0x2200;
constexpr uint32_t kGmapLineTablesRoom = kGmapUnitGfxBuffersAddress - kGmapLineTablesAddress;
inline uint8_t* WorldMapPaletteMap() { return ConsoleAddress<uint8_t>(kWorldMapPaletteMapAddress); }
inline uint16_t* WorldMapRouteMap() { return ConsoleAddress<uint16_t>(kWorldMapRouteMapAddress); }
inline GmapLineTables& GmapLineTablesArea() {
  return *ConsoleAddress<GmapLineTables>(kGmapLineTablesAddress);
}
inline uint8_t* GmapUnitGfxBufferArea(int slot) {
  return ConsoleAddress<uint8_t>(kGmapUnitGfxBuffersAddress +
                                 kGmapUnitGfxBufferSize * static_cast<uint32_t>(slot));
}

// The world map's two scratch images for the location window and the
// minimap, right after the unit buffers: 32-entry-wide maps of 16-bit
// entries, A (text, shown on BG0) and B (frame, on BG1). The window's 13
// columns start at column 20, so its 13th column is column 0 of the next
// row; each image keeps a spare row below its 20 so the window's lowest
// clears stay inside it.
constexpr int kWorldMapImageColumns = 32;
constexpr int kWorldMapImageRows = 20;
constexpr int kWorldMapImageEntries = kWorldMapImageColumns * (kWorldMapImageRows + 1);
constexpr uint32_t kWorldMapImageBytes = 2 * kWorldMapImageEntries;
constexpr uint32_t kWorldMapTextImageAddress = kGmapUnitGfxBuffersAddress + 7 * kGmapUnitGfxBufferSize;
constexpr uint32_t kWorldMapFrameImageAddress = kWorldMapTextImageAddress + kWorldMapImageBytes;
static_assert(kWorldMapFrameImageAddress + kWorldMapImageBytes <= kCreditsSectionMapAddress);
inline uint16_t* WorldMapTextImage() { return ConsoleAddress<uint16_t>(kWorldMapTextImageAddress); }
inline uint16_t* WorldMapFrameImage() { return ConsoleAddress<uint16_t>(kWorldMapFrameImageAddress); }
