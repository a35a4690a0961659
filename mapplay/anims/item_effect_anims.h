// The map animations of staves, magic items and a few weapons: one script
// per item (the weapon animation table names them; items that look alike
// share one), the effect processes they start on background 2, sprites and
// the window, and the set-up and clean-up that every effect shares.
#pragma once

#include <cstdint>

#include "engine/core/proc.h"

struct MapUnit;

extern const ProcCommand kMapItemAnim75[];
extern const ProcCommand kMapItemAnim76[];
extern const ProcCommand kMapItemAnim77[];
extern const ProcCommand kMapItemAnim78[];
extern const ProcCommand kMapItemAnim79[];
extern const ProcCommand kMapItemAnim80[];
extern const ProcCommand kMapItemAnim81[];
extern const ProcCommand kMapItemAnim82[];
extern const ProcCommand kMapItemAnim83[];
extern const ProcCommand kMapItemAnim84[];
extern const ProcCommand kMapItemAnim86[];
extern const ProcCommand kMapItemAnim87[];
extern const ProcCommand kMapItemAnim88[];
extern const ProcCommand kMapItemAnim89[];
extern const ProcCommand kMapItemAnim108[];
extern const ProcCommand kMapItemAnim109[];
extern const ProcCommand kMapItemAnim110[];
extern const ProcCommand kMapItemAnim111[];
extern const ProcCommand kMapItemAnim166[];
extern const ProcCommand kMapItemAnim181[];

// Layers and blending of background 2's effects.
void MapAnimEffectBlendSetup();
// Ends an effect: palette cycles, background 2, blending and windows.
void EndMapAnimEffect();
// The same, after removing the line-by-line window's hook.
void EndMapAnimScanlineEffect();

// Darkening of the map's palettes 6..15 around an item's effect; each runs as
// a blocking child of `parent` (tree 3 when null).
void StartMapDarken(Proc* parent);
void StartMapUndarken(Proc* parent);

// The effect processes' scripts (tree 3), to find them while they run.
extern const ProcCommand kMapEfxFrameSeqScript[];
extern const ProcCommand kMapEfxTripleSquaresScript[];
extern const ProcCommand kMapEfxSheetScript[];
extern const ProcCommand kMapEfxPulseScript[];
extern const ProcCommand kMapEfxColumnScript[];
extern const ProcCommand kMapStarBurstScript[];
extern const ProcCommand kMapEfxCircleFlashScript[];
extern const ProcCommand kMapEfxSpriteBurstScript[];
extern const ProcCommand kMapEfxPillarAScript[];
extern const ProcCommand kMapEfxPillarBScript[];
extern const ProcCommand kMapEfxTripleSpriteScript[];
extern const ProcCommand kMapEfxFrames10Script[];
extern const ProcCommand kMapEfxSpriteAndTilesScript[];
extern const ProcCommand kMapEfxTallSheetScript[];
extern const ProcCommand kMapEfxCircleRevealScript[];

// Frame and step tables of the effects (byte lists ending with 255).
struct MapEfxSeqStep {
  int8_t frame;  // 255 (-1): background 2 cleared
  uint8_t duration;
  uint8_t firstWeight;
  uint8_t unused;
};
constexpr int kMapEfxFrameSeqStepCount = 34;
constexpr int kMapEfxFrameSeqMapCount = 33;
constexpr int kMapEfxFrames10Count = 10;
constexpr int kMapEfxColumnFrameCount = 21;
constexpr int kMapEfxPillarFrameCount = 14;
constexpr int kMapEfxPillarBlendCount = 18;
constexpr int kMapEfxTallFrameCount = 46;
constexpr int kMapEfxSheetFrameCount = 20;
extern const MapEfxSeqStep kMapEfxFrameSeqSteps[kMapEfxFrameSeqStepCount];
extern const uint8_t kMapEfxSheetFrames20[kMapEfxSheetFrameCount + 1];
extern const uint8_t kMapEfxColumnFrames[kMapEfxColumnFrameCount + 1];
// The column's pictures: compressed tiles, colours and 4 x 6-entry frames.
constexpr uint32_t kMapEfxColumnTiles = 0x08A54718;
constexpr uint32_t kMapEfxColumnPalette = 0x08A54978;
constexpr uint32_t kMapEfxColumnSheet = 0x08A54998;
extern const uint8_t kMapEfxPillarFrames[kMapEfxPillarFrameCount + 1];
extern const uint8_t kMapEfxPillarBlend[kMapEfxPillarBlendCount + 1];
extern const uint8_t kMapEfxTallFrames[kMapEfxTallFrameCount + 1];

// Tile-map frames found in the ROM at start-up (0: not found; the effect
// then keeps its timing with empty frames).
extern uint32_t gMapEfxFrameSeqMaps[kMapEfxFrameSeqMapCount];
extern uint32_t gMapEfxFrames10Maps[kMapEfxFrames10Count];
bool MapEfxFrameSeqMapsFingerprint(const uint8_t* records, uint32_t address);
void BuildMapEfxFrameSeqMaps(const uint8_t* records);  // null: no table
bool MapEfxFrames10MapsFingerprint(const uint8_t* records, uint32_t address);
void BuildMapEfxFrames10Maps(const uint8_t* records);  // null: no table

// ROM colours of the item-140 variant of the three squares.
constexpr uint32_t kMapEfxSquaresColors = 0x08A5646C;
constexpr uint32_t kMapEfxSquaresColors140 = 0x08A564AC;
