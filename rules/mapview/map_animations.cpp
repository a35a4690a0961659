#include "rules/mapview/map_animations.h"

#include <cstring>

#include "engine/core/interrupts.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "rules/chapter_data.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/mapview/map_sprites.h"
#include "rules/mapview/weather.h"

namespace {

// The copies stop at the end of video RAM: a frame's size is the user's
// ROM data and may say more than fits.
constexpr uint32_t kMapTileAnimRoom = kVramBase + kVramSize - kMapTileAnimVram;

// Each guard speaks once per start of the animations, not once per frame.
constexpr uint8_t kWarnedTileList = 0x01;
constexpr uint8_t kWarnedTileSize = 0x02;
constexpr uint8_t kWarnedPaletteList = 0x04;
constexpr uint8_t kWarnedPaletteColors = 0x08;
uint8_t gMapAnimWarned;

void WarnOnce(uint8_t guard, const char* what, uint32_t address) {
  if (gMapAnimWarned & guard) return;
  gMapAnimWarned |= guard;
  LogWarning("map animation: %s (0x%08X)", what, address);
}

// The chapter's list of the given asset entry: 0 when none or when its
// first entry lies outside the ROM.
uint32_t ChapterAnimList(int asset, uint8_t guard) {
  const uint32_t address = GetChapterAssetAddress(asset);
  if (address == 0) return 0;
  if (!IsRomRange(address, 8)) {
    WarnOnce(guard, "frame list outside the ROM, not animated", address);
    return 0;
  }
  return address;
}

template <typename Entry>
bool ReadFrameEntry(uint32_t address, Entry* entry) {
  if (address == 0 || !IsRomRange(address, sizeof(Entry))) return false;
  std::memcpy(entry, ConsoleAddress<const uint8_t>(address), sizeof(Entry));
  return true;
}

// The entry after `entry`, or the list start after the last one (a list
// that runs out of the ROM before its end marker starts again as well).
template <typename Entry>
uint32_t NextFrameEntry(uint32_t list, uint32_t entry, uint8_t guard) {
  Entry next;
  const uint32_t address = entry + sizeof(Entry);
  if (!ReadFrameEntry(address, &next)) {
    WarnOnce(guard, "frame list runs out of the ROM, started again", address);
    return list;
  }
  return next.duration == 0 ? list : address;
}

void ApplyTileFrame(const TileFrameEntry& entry) {
  uint32_t size = entry.size;
  if (size > kMapTileAnimRoom) {
    WarnOnce(kWarnedTileSize, "tile frame clipped at the end of video RAM", entry.tiles);
    size = kMapTileAnimRoom;
  }
  if (!IsRomRange(entry.tiles, size)) {
    WarnOnce(kWarnedTileList, "tile frame outside the ROM, not copied", entry.tiles);
    return;
  }
  std::memcpy(ConsoleAddress<uint8_t>(kMapTileAnimVram), ConsoleAddress<const uint8_t>(entry.tiles), size);
}

void ApplyPaletteFrame(const PaletteFrameEntry& entry) {
  const int first = kMapPaletteAnimFirstColor + entry.firstColor;
  int count = entry.count;
  if (first + count > kBgColorCount) {
    WarnOnce(kWarnedPaletteColors, "palette frame clipped to the background colours", entry.colors);
    count = first < kBgColorCount ? kBgColorCount - first : 0;
  }
  if (count == 0) return;
  if (!IsRomRange(entry.colors, static_cast<size_t>(count) * 2)) {
    WarnOnce(kWarnedPaletteList, "palette frame outside the ROM, not copied", entry.colors);
    return;
  }
  std::memcpy(&gPaletteBuffer[first], ConsoleAddress<const uint8_t>(entry.colors),
              static_cast<size_t>(count) * 2);
  RequestPaletteUpload();
}

void StepTileFrames(MapTileAnimTask* task) {
  if (task->tileList == 0) return;
  if (task->tileTimer != 0) {
    --task->tileTimer;
    return;
  }
  TileFrameEntry entry;
  if (!ReadFrameEntry(task->tileEntry, &entry) || entry.duration == 0) {
    // Only an empty list gets here: a walk never stops on the end marker.
    task->tileList = 0;
    return;
  }
  ApplyTileFrame(entry);
  task->tileTimer = entry.duration;
  task->tileEntry = NextFrameEntry<TileFrameEntry>(task->tileList, task->tileEntry, kWarnedTileList);
}

void StepPaletteFrames(MapTileAnimTask* task) {
  if (task->paletteList == 0) return;
  if (task->paletteTimer != 0) {
    --task->paletteTimer;
    return;
  }
  PaletteFrameEntry entry;
  if (!ReadFrameEntry(task->paletteEntry, &entry) || entry.duration == 0) {
    task->paletteList = 0;
    return;
  }
  ApplyPaletteFrame(entry);
  task->paletteTimer = entry.duration;
  task->paletteEntry =
      NextFrameEntry<PaletteFrameEntry>(task->paletteList, task->paletteEntry, kWarnedPaletteList);
}

void MapTileAnimFrame(Proc* proc) {
  MapTileAnimTask* task = ProcUserArea<MapTileAnimTask>(proc);
  StepTileFrames(task);
  StepPaletteFrames(task);
  UpdateMapSpriteAnimFrame();
  WeatherParticleTask();
}

void MapTileAnimOnEnd(Proc*) { SetHBlankHookB(nullptr); }

uint32_t ChapterPaletteList() {
  return ChapterAnimList(GetChapterInfo(gPlayState.chapter)->paletteAnimAsset, kWarnedPaletteList);
}

}  // namespace

const ProcCommand kMapTileAnimScript[] = {
    ProcCmdSetTag(kMapAnimProcTag),
    ProcCmdSetOnEnd(MapTileAnimOnEnd),
    ProcCmdYield(),
    ProcCmdLabel(0),
    ProcCmdCall(MapTileAnimFrame),
    ProcCmdYield(),
    ProcCmdGoto(0),
    ProcCmdEnd(),
};

void StartMapTileAnimations() {
  gMapAnimWarned = 0;
  Proc* proc = ProcSpawn(kMapTileAnimScript, 0);
  if (proc == nullptr) return;
  MapTileAnimTask* task = ProcUserArea<MapTileAnimTask>(proc);
  const ChapterInfo* info = GetChapterInfo(gPlayState.chapter);
  task->tileList = task->tileEntry = ChapterAnimList(info->tileAnimAsset, kWarnedTileList);
  task->paletteList = task->paletteEntry = ChapterPaletteList();
  task->tileTimer = 0;
  task->paletteTimer = 0;
  StartWeatherEffect();
  gMapScreenState.animationLockCount = 0;
}

void EndMapTileAnimations() { ProcTerminateAllByScript(kMapTileAnimScript); }

void LockMapAnimations() {
  if (gMapScreenState.animationLockCount++ != 0) return;
  SetHBlankHookB(nullptr);
  gPaletteBuffer[0] = 0;
  RequestPaletteUpload();
  ProcHoldAllWithTag(kMapAnimProcTag);
}

void UnlockMapAnimations() {
  if (gMapScreenState.animationLockCount == 0) return;
  if (--gMapScreenState.animationLockCount != 0) return;
  ProcReleaseAllWithTag(kMapAnimProcTag);
  if (ProcFindByScript(kMapTileAnimScript) == nullptr) return;
  EndMapTileAnimations();
  StartMapTileAnimations();
}

void StopMapPaletteAnimation() {
  Proc* proc = ProcFindByScript(kMapTileAnimScript);
  if (proc != nullptr) ProcUserArea<MapTileAnimTask>(proc)->paletteList = 0;
}

void RestartMapPaletteAnimation() {
  Proc* proc = ProcFindByScript(kMapTileAnimScript);
  if (proc == nullptr) return;
  MapTileAnimTask* task = ProcUserArea<MapTileAnimTask>(proc);
  task->paletteList = task->paletteEntry = ChapterPaletteList();
}
