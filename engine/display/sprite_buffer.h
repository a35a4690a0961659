// The 128-entry shadow sprite table in internal RAM, split into a head
// uploaded every vertical blank and a tail uploaded after finished frames, and
// the two writers that turn sprite lists into its entries.
#pragma once

#include <cstdint>

#include "engine/core/ram_layout.h"

// Laid out like an entry of the console's sprite attribute memory.
struct SpriteEntry {
  uint16_t attr0;   // y in bits 0-7, mode, shape
  uint16_t attr1;   // x in bits 0-8, flips or rotation group, size
  uint16_t attr2;   // tile, priority, palette
  uint16_t affine;  // rotation parameter: pa, pb, pc or pd of group entry / 4
};
static_assert(sizeof(SpriteEntry) == 8);

constexpr int kSpriteTableEntries = 128;
constexpr uint16_t kHiddenSpriteY = 160;

struct SpriteBufferPart {
  SpriteEntry* source;
  uint32_t destination;  // console address in sprite attribute memory
  int count;
};

inline SpriteEntry* ShadowSpriteTable() { return ConsoleAddress<SpriteEntry>(kShadowSpriteTableAddress); }

// Where PushSpriteListToShadowOam appends; the battle animation's sprite
// writer shares it. Null until the first tail upload.
extern SpriteEntry* gSpriteWritePosition;
// Where PushSpriteListToSecondOam appends; null until the first head upload.
inline constexpr ConsolePointerCell<SpriteEntry> kSecondSpriteWritePosition{kSecondSpriteWriterAddress};
// The battle animation's rotation-group allocator, reset with every tail upload.
inline constexpr ConsolePointerCell<SpriteEntry> kAnimRotationCursor{kAnimRotationCursorAddress};

void SplitSpriteBuffer(int headCount);  // head of n entries, tail of the rest
int GetSpriteHeadCount();
void UploadSpriteHead();                                   // every vertical blank
void UploadSpriteTail();                                   // after a finished frame
void HideAllSpriteEntries(SpriteEntry* first, int count);  // y = 160 in whole groups of 16
void SetSpriteAffine(int group, int pa, int pb, int pc, int pd);
void PushSpriteListToShadowOam(int x, int y, const uint16_t* list, int tileBase);
void PushSpriteListToSecondOam(int x, int y, const uint16_t* list, int tileBase);
