/*
 * Packs the live world-map record into a 34-byte block for save memory and merges such a block
 * back into a live record. Node states, open routes and unit slots shrink to bit fields, and the
 * camera, flags and variant bytes follow at fixed offsets. Writing packs into a stack buffer
 * before one verified write; loading reads the whole buffer first and unpacks only if the read
 * succeeded. Unpacking replaces just the packed bits, so the record passed in must already hold
 * sound values for the rest.
 */
#include "rules/save/world_map_save.h"

#include <cstddef>
#include <cstring>

#include "flow/world_map_graph.h"
#include "port/core/log.h"
#include "rules/save/save_memory.h"

namespace {

// The flags bits the packed form keeps, by pairs: bits 1-2 and bits 4-5.
constexpr uint8_t kFlagsKeptOnUnpack = 0xC9;  // bits 0, 3, 6 and 7
// Slot flags above bit 1 are not packed; unpacking leaves them as the live slot has them.
constexpr uint8_t kSlotFlagsPacked = 0x3;     // unit slot flags bits 0 and 1
constexpr int kPackedNodeMask = 0x3F;         // six bits of node

// Bit 0 is flag bit 0, bits 1-6 the node, bit 7 flag bit 1 and bits 8-15 the id's low byte. Flags
// 3, node 5 and id 0x12 give 1 + 0x0A + 0x80 + 0x1200 = 0x128B.
uint16_t PackUnitSlot(const WorldMapUnitSlot& slot) {
  return static_cast<uint16_t>((slot.flags & 1) | (slot.node & kPackedNodeMask) << 1 |
                               (slot.flags >> 1 & 1) << 7 | (static_cast<uint16_t>(slot.id) & 0xFF) << 8);
}

void UnpackUnitSlot(uint16_t packed, WorldMapUnitSlot* slot) {
  const uint8_t flags = static_cast<uint8_t>((packed & 1) | (packed >> 7 & 1) << 1);
  slot->flags = static_cast<uint8_t>((slot->flags & ~kSlotFlagsPacked) | flags);
  slot->node = static_cast<uint8_t>(packed >> 1 & kPackedNodeMask);
  // The shift brings in zeros, so the id comes back as 0 to 255.
  slot->id = static_cast<int16_t>(packed >> 8);
}

// The set of open routes. A count above the list's 32 places reads as 32,
// and ids of 32 or more have no bit in the set: both come only from
// damaged state and are logged and left out.
uint32_t OpenRouteSet(const WorldMapState& state) {
  int count = state.openRouteCount;
  if (count > kWorldMapOpenRouteCapacity) {
    LogWarning("world map: open-route count %d above %d; %d packed", count, kWorldMapOpenRouteCapacity,
               kWorldMapOpenRouteCapacity);
    count = kWorldMapOpenRouteCapacity;
  }
  uint32_t set = 0;
  for (int i = 0; i < count; ++i) {
    const int route = state.openRoutes[i];
    if (route >= kWorldMapRouteCount) {
      LogWarning("world map: open route %d has no place in the saved set; skipped", route);
      continue;
    }
    // A route listed twice sets the same bit, and the list's order is not kept.
    set |= 1u << route;
  }
  return set;
}

}  // namespace

void PackWorldMapState(const WorldMapState* state, uint8_t out[kPackedWorldMapBytes]) {
  // The fields end at byte 32, so this clear is what gives the last byte a fixed value.
  std::memset(out, 0, kPackedWorldMapBytes);
  uint64_t nodes = 0;
  // Node n takes bits 2n and 2n+1: state 2 at node 3 adds 2 << 6 = 0x80.
  for (int node = 0; node < kWorldMapNodeCount; ++node)
    nodes |= static_cast<uint64_t>(state->nodeStates[node] & 3) << (2 * node);
  std::memcpy(out + kPackedNodeStatesAt, &nodes, sizeof nodes);
  const uint32_t routes = OpenRouteSet(*state);
  std::memcpy(out + kPackedRouteSetAt, &routes, sizeof routes);
  for (int slot = 0; slot < kWorldMapUnitSlotCount; ++slot) {
    const uint16_t packed = PackUnitSlot(state->units[slot]);
    std::memcpy(out + kPackedUnitSlotsAt + 2 * slot, &packed, sizeof packed);
  }
  out[kPackedCameraXAt] = static_cast<uint8_t>(state->cameraX);
  out[kPackedCameraYAt] = static_cast<uint8_t>(state->cameraY);
  // Flags 0x34 (bits 2, 4 and 5) pack to 2 | 3 << 2 = 0x0E.
  out[kPackedStateFlagsAt] = static_cast<uint8_t>((state->flags >> 1 & 3) | (state->flags >> 4 & 3) << 2);
  // The copy below runs on from monsterVariants through activeVariantSlot, so the two must stay
  // adjacent in the record.
  static_assert(offsetof(WorldMapState, activeVariantSlot) ==
                offsetof(WorldMapState, monsterVariants) + kPackedVariantBytes - 1);
  std::memcpy(out + kPackedVariantsAt, state->monsterVariants, kPackedVariantBytes);
}

void UnpackWorldMapBytes(const uint8_t packed[kPackedWorldMapBytes], WorldMapState* state) {
  uint64_t nodes;
  std::memcpy(&nodes, packed + kPackedNodeStatesAt, sizeof nodes);
  for (int node = 0; node < kWorldMapNodeCount; ++node) {
    uint8_t& bits = state->nodeStates[node];
    bits = static_cast<uint8_t>((bits & ~3) | (nodes >> (2 * node) & 3));
  }
  uint32_t routes;
  std::memcpy(&routes, packed + kPackedRouteSetAt, sizeof routes);
  // The list is emptied before the saved routes are added, in ascending id order.
  state->openRouteCount = 0;
  for (int route = 0; route < kWorldMapRouteCount; ++route) {
    if (routes >> route & 1) AddOpenRouteAndRebuildGraph(state, route);
  }
  // Also with no route open, so the graph never keeps the last game's roads.
  RebuildNodeGraphFromState(state);
  for (int slot = 0; slot < kWorldMapUnitSlotCount; ++slot) {
    uint16_t unit;
    std::memcpy(&unit, packed + kPackedUnitSlotsAt + 2 * slot, sizeof unit);
    UnpackUnitSlot(unit, &state->units[slot]);
  }
  std::memcpy(state->monsterVariants, packed + kPackedVariantsAt, kPackedVariantBytes);
  const uint8_t flags = packed[kPackedStateFlagsAt];
  state->flags =
      static_cast<uint8_t>((state->flags & kFlagsKeptOnUnpack) | (flags & 3) << 1 | (flags >> 2 & 3) << 4);
  state->cameraX = packed[kPackedCameraXAt];
  state->cameraY = packed[kPackedCameraYAt];
}

void WriteWorldMapSaveBlock(uint32_t destination, const WorldMapState* state) {
  uint8_t packed[kPackedWorldMapBytes];
  PackWorldMapState(state, packed);
  WriteSaveRamVerified(packed, destination, kPackedWorldMapBytes);
}

void UnpackWorldMapState(uint32_t source, WorldMapState* state) {
  uint8_t packed[kPackedWorldMapBytes];
  // A failed read leaves the live record untouched.
  if (!ReadSaveRam(source, packed, kPackedWorldMapBytes)) return;
  UnpackWorldMapBytes(packed, state);
}

void WriteBlankWorldMapSaveBlock(uint32_t destination) {
  uint8_t packed[kPackedWorldMapBytes] = {};
  // The zero bytes mean node state 0 and no open route; this flags byte unpacks to bits 2, 4 and
  // 5.
  packed[kPackedStateFlagsAt] = kBlankPackedStateFlags;
  WriteSaveRamVerified(packed, destination, kPackedWorldMapBytes);
}

void SaveWorldMapUnitBytes(uint8_t* area) { WriteWorldMapUnitBytes(&GetWorldMapState(), area); }

void LoadWorldMapUnitBytes(const uint8_t* area) { ReadWorldMapUnitBytes(&GetWorldMapState(), area); }
