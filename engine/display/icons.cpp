#include "engine/display/icons.h"

#include "engine/display/palette.h"
#include "engine/display/vram_queue.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "port/core/video_writes.h"

IconCache gIconCache;

namespace {

constexpr uint32_t kIconGraphics = 0x087A39C0;
constexpr uint32_t kIconPalettes = 0x087AA9C0;
constexpr int kIconTopEnd = 768;    // background tile after the last slot's tiles
constexpr int kObjRowBytes = 1024;  // 32 tiles
constexpr int kHalfIconBytes = 64;  // two tiles

const uint8_t* IconGraphics(int icon) {
  return ConsoleAddress<const uint8_t>(kIconGraphics) + icon * kIconBytes;
}

void* BgVram(int tile) { return ConsoleAddress<void>(kVramBase + static_cast<uint32_t>(tile) * 32); }

// The slot holding the icon, loading it first; -1 when it cannot be given one.
int EnsureIconLoaded(int icon) {
  if (icon >= kIconCount) {
    LogWarning("icon %d does not exist", icon);
    return -1;
  }
  if (gIconCache.slotOfIcon[icon] != 0) return gIconCache.slotOfIcon[icon] - 1;
  const int slot = AllocIconSlot(icon);
  // With every slot taken the console went on with slot -1 and copied the
  // icon over the four tiles past the icon area, which belong to other
  // graphics; the icon is refused instead and shows blank.
  if (slot < 0) {
    LogWarning("icon %d: all %d icon slots are in use", icon, kIconSlotCount);
    return -1;
  }
  gIconCache.slotOfIcon[icon] = static_cast<uint8_t>(slot + 1);
  VideoWriterScope writer("icon", 0);
  QueueVramCopy(IconGraphics(icon), BgVram(IconSlotTile(slot + 1)), kIconBytes);
  return slot;
}

}  // namespace

void ResetIconSlots() { gIconCache = {}; }

void ResetIconSlotsAlt() { ResetIconSlots(); }

void LoadIconPalettes(int bank) {
  LoadPaletteData(ConsoleAddress<const void>(kIconPalettes), bank * kPaletteBytes, 2 * kPaletteBytes);
}

void LoadIconPalette(int which, int bank) {
  LoadPaletteData(ConsoleAddress<const uint8_t>(kIconPalettes) + which * kPaletteBytes, bank * kPaletteBytes,
                  kPaletteBytes);
}

int AllocIconSlot(int icon) {
  for (int slot = 0; slot < kIconSlotCount; ++slot) {
    if (gIconCache.iconOfSlot[slot] == 0) {
      gIconCache.iconOfSlot[slot] = static_cast<uint8_t>(icon + 1);
      return slot;
    }
  }
  return -1;
}

// Tells a test's observer of video writes that the icon a screen draws at
// `destination` (null: where its caller puts the tile base) was refused and
// shows blank. The screen's own load names are not taken: the refusal is
// the icon cache's.
void NoteIconRefused(int icon, const void* destination, uint32_t bytes) {
  if (gVideoWriteObserver)
    gVideoWriteObserver(reinterpret_cast<uintptr_t>(destination), bytes,
                        {"icon refused", static_cast<uintptr_t>(icon)});
}

int GetIconTileBase(int icon) {
  const int slot = EnsureIconLoaded(icon);
  if (slot < 0 && icon >= 0) NoteIconRefused(icon, nullptr, 0);
  // Tile 0 is the blank tile every cleared map entry shows.
  return slot < 0 ? 0 : IconSlotTile(slot + 1);
}

void DrawIcon(uint16_t* map, int icon, int tileBase) {
  const int slot = icon < 0 ? -1 : EnsureIconLoaded(icon);
  if (slot < 0) {
    map[0] = map[1] = map[32] = map[33] = 0;
    if (icon >= 0) {
      NoteIconRefused(icon, map, 4);
      NoteIconRefused(icon, map + 32, 4);
    }
    return;
  }
  const int t = tileBase + IconSlotTile(slot + 1);
  map[0] = static_cast<uint16_t>(t);
  map[1] = static_cast<uint16_t>(t + 1);
  map[32] = static_cast<uint16_t>(t + 2);
  map[33] = static_cast<uint16_t>(t + 3);
}

void ReleaseIconSlot(int icon) {
  if (icon < 0 || icon >= kIconCount || gIconCache.slotOfIcon[icon] == 0) return;
  gIconCache.iconOfSlot[gIconCache.slotOfIcon[icon] - 1] = 0;
  gIconCache.slotOfIcon[icon] = 0;
}

void LoadIconToObjVram(int icon, int objTile) {
  uint8_t* top = ConsoleAddress<uint8_t>(kObjVramBase + static_cast<uint32_t>(objTile % 1024) * 32);
  VideoWriterScope writer("icon", 0);
  if (icon < 0) {
    QueueVramFill(0, top, kHalfIconBytes);
    QueueVramFill(0, top + kObjRowBytes, kHalfIconBytes);
    return;
  }
  QueueVramCopy(IconGraphics(icon), top, kHalfIconBytes);
  QueueVramCopy(IconGraphics(icon) + kHalfIconBytes, top + kObjRowBytes, kHalfIconBytes);
}

int CountUsedIconSlots() {
  int used = 0;
  for (const uint8_t icon : gIconCache.iconOfSlot) used += icon != 0;
  return used;
}

int IconSlotTile(int n) { return kIconTopEnd - 4 * n; }
