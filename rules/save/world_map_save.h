// The world-map record as game slots and suspend blocks keep it: 34 packed
// bytes holding what a later load needs of the 212-byte record.
#pragma once

#include <cstdint>

#include "flow/world_map.h"

// Byte places of the packed form.
constexpr int kPackedNodeStatesAt = 0;   // 64-bit field, two bits a node
constexpr int kPackedRouteSetAt = 8;     // 32-bit set of open route ids
constexpr int kPackedUnitSlotsAt = 12;   // seven 16-bit slots
constexpr int kPackedCameraXAt = 26;     // low byte
constexpr int kPackedCameraYAt = 27;     // low byte
constexpr int kPackedStateFlagsAt = 28;  // flags bits 1-2 and 4-5
constexpr int kPackedVariantsAt = 29;    // record bytes +0x72..+0x75
constexpr int kPackedVariantBytes = 4;

// The packed flags byte of a fresh world map: flags bits 2, 4 and 5.
constexpr uint8_t kBlankPackedStateFlags = 0x0E;

void PackWorldMapState(const WorldMapState* state, uint8_t out[kPackedWorldMapBytes]);
void UnpackWorldMapBytes(const uint8_t packed[kPackedWorldMapBytes], WorldMapState* state);

// Save-memory forms of the two above (console addresses).
void WriteWorldMapSaveBlock(uint32_t destination, const WorldMapState* state);
void UnpackWorldMapState(uint32_t source, WorldMapState* state);  // nothing without save memory
void WriteBlankWorldMapSaveBlock(uint32_t destination);

// The unit bytes of the world map in internal RAM, to and from a save area.
void SaveWorldMapUnitBytes(uint8_t* area);
void LoadWorldMapUnitBytes(const uint8_t* area);
