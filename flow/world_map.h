// The world map's state, locations and routes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/random.h"
#include "port/core/memory_map.h"

constexpr uint8_t kWorldMapActive = 0x1;  // flags: the world map is shown

// The world map's record in internal RAM. Only the fields other subsystems
// touch are named so far.
struct WorldMapState {
  uint8_t flags;
  uint8_t unknown01[0x77];
  RandomState savedRandom;  // saved with game slots
  uint8_t unknown7E[0x56];
};
static_assert(sizeof(WorldMapState) == 212);
static_assert(offsetof(WorldMapState, savedRandom) == 0x78);

constexpr uint32_t kWorldMapStateAddress = 0x03005290;
inline WorldMapState& GetWorldMapState() { return *ConsoleAddress<WorldMapState>(kWorldMapStateAddress); }

// The packed form in game slots and suspend blocks.
constexpr int kPackedWorldMapBytes = 34;

void ResetWorldMapState();      // the starting world map
int GetChapterOfCurrentNode();  // for the current route; -1 without one
int GetChapterNodeKind();       // 0 story, 1 special, 2 skirmish
bool IsWorldMapMainActive();
void RedrawWorldMapRoutes();

// Save-memory destinations and sources (console addresses).
void WriteEmptyWorldMapState(uint32_t destination);
void PackWorldMapState(uint32_t destination);
void UnpackSaveFlagsAndUnit(uint32_t source);
void SaveWorldMapRandomState(uint8_t out[6]);
void LoadWorldMapRandomState(const uint8_t state[6]);
