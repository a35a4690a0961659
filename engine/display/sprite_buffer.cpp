#include "engine/display/sprite_buffer.h"

#include <algorithm>

#include "port/core/firmware.h"
#include "port/core/video_writes.h"
#include "port/video/widescreen.h"

SpriteEntry* gSpriteWritePosition;

namespace {

SpriteBufferPart gSpriteHead;
SpriteBufferPart gSpriteTail;

SpriteEntry* TableEnd() { return ShadowSpriteTable() + kSpriteTableEntries; }

uint32_t ConsoleAddressOf(const SpriteEntry* entry) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(entry));
}

void Upload(const SpriteBufferPart& part) {
  // Before the first split the descriptors are zero: the console's copy would
  // have gone to its read-only firmware area, so nothing happens here.
  if (!part.source) return;
  BiosFastBlockCopy(part.source, ConsoleAddress<void>(part.destination),
                    static_cast<uint32_t>(part.count) * sizeof(SpriteEntry) / 4);
  if (gSpriteDrawObserver)
    gSpriteDrawObserver(ConsoleAddressOf(part.source), part.count, nullptr, part.destination);
  CommitSpriteTags(ConsoleAddressOf(part.source), part.count);
  HideAllSpriteEntries(part.source, part.count);
}

// Appends a list at `position`; the whole list is dropped when it would pass
// the end of the table.
void PushSpriteList(SpriteEntry*& position, int x, int y, const uint16_t* list, int tileBase) {
  if (!position) return;
  const int count = list[0];
  if (position + count > TableEnd()) return;
  if (CurrentSpriteTag() != 0) TagSpriteEntries(ConsoleAddressOf(position), count);
  if (gSpriteDrawObserver) gSpriteDrawObserver(ConsoleAddressOf(position), count, gSpriteDrawer, 0);
  SpriteEntry* entry = position;
  position += count;
  const uint16_t* t = list + 1;
  for (int i = 0; i < count; ++i, ++entry, t += 3) {
    // Kept: y wraps inside 8 bits and x inside 9, while their higher bits are
    // ORed into the attribute flags.
    entry->attr0 = static_cast<uint16_t>(((t[0] | y) & 0xFF00) | ((t[0] + y) & 0xFF));
    entry->attr1 = static_cast<uint16_t>(((t[1] | x) & 0xFE00) | ((t[1] + x) & 0x1FF));
    entry->attr2 = static_cast<uint16_t>(t[2] + tileBase);
  }
}

}  // namespace

void SplitSpriteBuffer(int headCount) {
  SpriteEntry* table = ShadowSpriteTable();
  gSpriteHead = {table, kOamBase, headCount};
  gSpriteTail = {table + headCount, kOamBase + 8u * static_cast<uint32_t>(headCount),
                 kSpriteTableEntries - headCount};
}

int GetSpriteHeadCount() { return gSpriteHead.count; }

void UploadSpriteHead() {
  if (gSpriteHead.count == 0) return;
  Upload(gSpriteHead);
  kSecondSpriteWritePosition.Set(gSpriteHead.source);
}

void UploadSpriteTail() {
  Upload(gSpriteTail);
  gSpriteWritePosition = gSpriteTail.source;
  kAnimRotationCursor.Set(ShadowSpriteTable());
  AnimRotationGroupCount() = 0;
}

void HideAllSpriteEntries(SpriteEntry* first, int count) {
  const int entries = 16 * std::max(1, count / 16);
  for (int i = 0; i < entries; ++i) {
    first[i].attr0 = kHiddenSpriteY;
    first[i].attr1 = 0;
  }
}

void SetSpriteAffine(int group, int pa, int pb, int pc, int pd) {
  SpriteEntry* entries = ShadowSpriteTable() + 4 * group;
  entries[0].affine = static_cast<uint16_t>(pa);
  entries[1].affine = static_cast<uint16_t>(pb);
  entries[2].affine = static_cast<uint16_t>(pc);
  entries[3].affine = static_cast<uint16_t>(pd);
}

void PushSpriteListToShadowOam(int x, int y, const uint16_t* list, int tileBase) {
  PushSpriteList(gSpriteWritePosition, x, y, list, tileBase);
}

void PushSpriteListToSecondOam(int x, int y, const uint16_t* list, int tileBase) {
  // The console's second writer had no bound; it shares the main writer's, so
  // a long list cannot run past the table into the rest of internal RAM.
  SpriteEntry* position = kSecondSpriteWritePosition.Get();
  PushSpriteList(position, x, y, list, tileBase);
  kSecondSpriteWritePosition.Set(position);
}
