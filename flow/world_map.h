// The world map's state, locations and routes.
#pragma once

#include <cstdint>

// The world-map record in internal RAM; its saved random state is three
// 16-bit words at byte 0x78.
constexpr uint32_t kWorldMapStateAddress = 0x03005290;
constexpr int kWorldMapStateSize = 212;
constexpr int kWorldMapRandomStateOffset = 0x78;
// The packed form in game slots and suspend blocks.
constexpr int kPackedWorldMapBytes = 34;

void ResetWorldMapState();      // the starting world map
int GetChapterOfCurrentNode();  // for the current route; -1 without one
int GetChapterNodeKind();       // 0 story, 1 special, 2 skirmish

// Save-memory destinations and sources (console addresses).
void WriteEmptyWorldMapState(uint32_t destination);
void PackWorldMapState(uint32_t destination);
void UnpackSaveFlagsAndUnit(uint32_t source);
void SaveWorldMapRandomState(uint8_t out[6]);
void LoadWorldMapRandomState(const uint8_t state[6]);
