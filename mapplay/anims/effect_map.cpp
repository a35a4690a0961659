/*
 * Gives map animations one shared layer, background 2: draw into its buffer, then request the
 * upload. StampRomTilemap only draws, unpacking through the shared work buffer, so its caller must
 * upload.
 */
#include "mapplay/anims/effect_map.h"

#include "engine/core/ram_layout.h"
#include "engine/display/shadows.h"
#include "engine/graphics/copy.h"
#include "port/core/memory_map.h"

uint16_t* EffectMap() { return BgMapBuffer(kEffectBg); }

void UploadEffectMap() { RequestBgMapUpload(1 << kEffectBg); }

void ClearEffectMap() {
  FillBgMap(EffectMap(), 0);
  UploadEffectMap();
}

void StampRomTilemap(uint32_t address, int x, int y) {
  if (address == 0 || !RomData(address, 4)) return;
  Decompress(ConsoleAddress<const uint8_t>(address), SharedWorkBuffer());
  StampTilemapBlock(EffectMap(), SharedWorkBuffer(), x, y, kEffectEntryBase);
}

void ClearEffectBgStep(Proc*) { ClearEffectMap(); }
