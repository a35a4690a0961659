// Icons: 16 x 16 pictures of items, weapon types and other symbols. Icons
// shown on backgrounds share a cache of 32 slots at the top of the background
// tile area; sprite icons are copied straight into OBJ video memory.
#pragma once

#include <cstdint>

constexpr int kIconCount = 224;
constexpr int kIconSlotCount = 32;
constexpr int kIconBytes = 128;
constexpr int kIconPaletteBank = 4;
constexpr int kWeaponTypeIconBase = 112;  // + weapon type

struct IconCache {
  uint8_t slotOfIcon[kIconCount];      // slot + 1; 0 = not loaded
  uint8_t iconOfSlot[kIconSlotCount];  // icon + 1; 0 = free
};

extern IconCache gIconCache;

void ResetIconSlots();                                 // every icon unloaded, every slot free
void ResetIconSlotsAlt();                              // the same
void LoadIconPalettes(int bank);                       // both icon palettes into banks bank and bank + 1
void LoadIconPalette(int which, int bank);             // icon palette 0 or 1 into one bank
int AllocIconSlot(int icon);                           // lowest free slot, or -1
int GetIconTileBase(int icon);                         // loads it if needed; 0 when no slot is free
void DrawIcon(uint16_t* map, int icon, int tileBase);  // 2 x 2 entries; a negative icon clears them
void ReleaseIconSlot(int icon);
void LoadIconToObjVram(int icon, int objTile);  // queued; a negative icon clears the tiles
int CountUsedIconSlots();
int IconSlotTile(int n);  // 768 - 4n
