// Address lists of the effect data: tables of ROM words the program knows
// by a few of their words only, found at start-up by the ROM table finder
// (one row each) and copied here; all zero without a single match, so the
// layers that read them keep their timing and draw nothing.
#pragma once

#include <cstdint>

#include "data/rom_table_finder.h"

// The five bolt graphics of the lightning layer, which Purge's list
// repeats three times.
constexpr uint32_t kLightningBoltGfx[5] = {0x0885B3B8, 0x0885BC80, 0x0885C3D0, 0x0885CD94, 0x0885D8E8};

// "efxPurgeBG"'s tile maps by frame value.
constexpr int kPurgeBgMapCount = 78;
extern uint32_t gPurgeBgMaps[kPurgeBgMapCount];
extern const RomAddressList kPurgeBgMapList;

// "efxPurgeBG"'s graphics by frame value.
constexpr int kPurgeBgGfxCount = 78;
extern uint32_t gPurgeBgGfx[kPurgeBgGfxCount];
extern const RomAddressList kPurgeBgGfxList;

// "efxLightningBG"'s tile maps.
constexpr int kLightningBgMapCount = 33;
extern uint32_t gLightningBgMaps[kLightningBgMapCount];
extern const RomAddressList kLightningBgMapList;

// The first "efxDevineBG" layer's tile maps.
constexpr int kDevineBgMapCount = 20;
extern uint32_t gDevineBgMaps[kDevineBgMapCount];
extern const RomAddressList kDevineBgMapList;

// The third "efxDevineBG" layer's tile maps.
constexpr int kDevineBg3MapCount = 21;
extern uint32_t gDevineBg3Maps[kDevineBg3MapCount];
extern const RomAddressList kDevineBg3MapList;

// The third "efxDevineBG" layer's graphics.
constexpr int kDevineBg3GfxCount = 21;
extern uint32_t gDevineBg3Gfx[kDevineBg3GfxCount];
extern const RomAddressList kDevineBg3GfxList;

// "efxSuperdruidBG3"'s tile maps.
constexpr int kSuperdruidBgMapCount = 10;
extern uint32_t gSuperdruidBgMaps[kSuperdruidBgMapCount];
extern const RomAddressList kSuperdruidBgMapList;

// "efxSuperdruidBG3"'s graphics.
constexpr int kSuperdruidBgGfxCount = 10;
extern uint32_t gSuperdruidBgGfx[kSuperdruidBgGfxCount];
extern const RomAddressList kSuperdruidBgGfxList;

// The "efxOuraBG" layers' tile maps.
constexpr int kOuraBgMapCount = 28;
extern uint32_t gOuraBgMaps[kOuraBgMapCount];
extern const RomAddressList kOuraBgMapList;

// "efxResireBG"'s tile maps.
constexpr int kResireBgMapCount = 51;
extern uint32_t gResireBgMaps[kResireBgMapCount];
extern const RomAddressList kResireBgMapList;

// The "efxHazymoonBG" layers' tile maps.
constexpr int kHazymoonBgMapCount = 27;
extern uint32_t gHazymoonBgMaps[kHazymoonBgMapCount];
extern const RomAddressList kHazymoonBgMapList;

// The "efxHazymoonBG" layers' graphics.
constexpr int kHazymoonBgGfxCount = 27;
extern uint32_t gHazymoonBgGfx[kHazymoonBgGfxCount];
extern const RomAddressList kHazymoonBgGfxList;

// The first "efxFenrirBG2" layer's tile maps.
constexpr int kFenrirBg2MapCount = 51;
extern uint32_t gFenrirBg2Maps[kFenrirBg2MapCount];
extern const RomAddressList kFenrirBg2MapList;

// The "efxMistyrainBG" layers' tile maps.
constexpr int kMistyrainBgMapCount = 41;
extern uint32_t gMistyrainBgMaps[kMistyrainBgMapCount];
extern const RomAddressList kMistyrainBgMapList;

// "efxStoneBG"'s tile maps.
constexpr int kStoneBgMapCount = 19;
extern uint32_t gStoneBgMaps[kStoneBgMapCount];
extern const RomAddressList kStoneBgMapList;

// "efxStoneBG"'s graphics.
constexpr int kStoneBgGfxCount = 19;
extern uint32_t gStoneBgGfx[kStoneBgGfxCount];
extern const RomAddressList kStoneBgGfxList;

// "efxSongBG"'s tile maps.
constexpr int kSongBgMapCount = 27;
extern uint32_t gSongBgMaps[kSongBgMapCount];
extern const RomAddressList kSongBgMapList;
