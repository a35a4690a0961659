// The world map's state, locations and routes, and the world-map operations
// that the world-map event commands and the event engine drive.
#pragma once

#include <cstddef>
#include <cstdint>

#include "data/world_map_tables.h"
#include "engine/core/random.h"
#include "flow/world_map_portraits.h"
#include "flow/world_map_region_map.h"
#include "flow/world_map_units.h"
#include "port/core/memory_map.h"

struct Proc;

constexpr uint8_t kWorldMapActive = 0x1;          // flags: the world map is shown
constexpr uint8_t kWorldMapFreeRoam = 0x2;        // the story step is over; monsters roam
constexpr uint8_t kWorldMapMinimapShown = 0x4;    // Select toggles it
constexpr uint8_t kWorldMapRegionMapShown = 0x8;  // units follow the region map's camera
constexpr uint8_t kWorldMapLeaveRequestA = 0x40;  // flags: leave once the scene's events end
constexpr uint8_t kWorldMapLeaveRequestB = 0x80;  // the same, with the layers turned off

constexpr uint8_t kWorldMapNodeShown = 0x1;   // node state bits
constexpr uint8_t kWorldMapNodeMarked = 0x2;  // story destination, visited

constexpr uint8_t kWorldMapUnitClassId = 0x2;  // unit slot flags: the id is a class

constexpr int kWorldMapOpenRouteCapacity = 32;

struct WorldMapUnitSlot {
  uint8_t flags;
  uint8_t node;
  int16_t id;  // 0: empty
};
static_assert(sizeof(WorldMapUnitSlot) == 4);

// The world map's record in internal RAM.
struct WorldMapState {
  uint8_t flags;
  int8_t cursorShown;
  int16_t cameraX;
  int16_t cameraY;
  uint8_t unknown06[2];
  int32_t cursorX;  // world pixels × 256
  int32_t cursorY;
  WorldMapUnitSlot units[kWorldMapUnitSlotCount];
  uint8_t unknown2C[4];
  uint8_t nodeStates[kWorldMapNodeCount];
  uint8_t unknown4D[3];
  uint8_t openRoutes[kWorldMapOpenRouteCapacity];
  uint8_t openRouteCount;
  uint8_t targetNode;  // the lord's node when the last story step started
  uint8_t monsterVariants[3];
  uint8_t activeVariantSlot;
  uint8_t nodeMenuChoice;
  uint8_t unknown77;
  RandomState savedRandom;    // saved with game slots
  RandomState monsterRandom;  // the monsters' draws, captured between chapters
  uint8_t unknown84[0x50];
};
static_assert(sizeof(WorldMapState) == 212);
static_assert(offsetof(WorldMapState, cursorShown) == 0x01);
static_assert(offsetof(WorldMapState, cameraX) == 0x02);
static_assert(offsetof(WorldMapState, cameraY) == 0x04);
static_assert(offsetof(WorldMapState, cursorX) == 0x08);
static_assert(offsetof(WorldMapState, cursorY) == 0x0C);
static_assert(offsetof(WorldMapState, units) == 0x10);
static_assert(offsetof(WorldMapState, nodeStates) == 0x30);
static_assert(offsetof(WorldMapState, openRoutes) == 0x50);
static_assert(offsetof(WorldMapState, openRouteCount) == 0x70);
static_assert(offsetof(WorldMapState, targetNode) == 0x71);
static_assert(offsetof(WorldMapState, monsterVariants) == 0x72);
static_assert(offsetof(WorldMapState, activeVariantSlot) == 0x75);
static_assert(offsetof(WorldMapState, nodeMenuChoice) == 0x76);
static_assert(offsetof(WorldMapState, savedRandom) == 0x78);
static_assert(offsetof(WorldMapState, monsterRandom) == 0x7E);

constexpr uint32_t kWorldMapStateAddress = 0x03005290;
inline WorldMapState& GetWorldMapState() { return *ConsoleAddress<WorldMapState>(kWorldMapStateAddress); }

// The packed form in game slots and suspend blocks.
constexpr int kPackedWorldMapBytes = 34;

// The record's new-game form: the lord (character 1) in slot 0 at node 0,
// node 0 the story destination but not shown, no route open, the minimap
// shown in corner 3.
void ResetWorldMapState();
constexpr uint8_t kWorldMapNewGameFlags = 0x34;
constexpr uint8_t kWorldMapNoRoute = 0xFF;  // list entries past the count after a reset

// The open-route list, in opening order, and the graph built from it. Both
// answer true when they changed nothing: adding to a full list, a route
// already open or outside the table; removing from an empty list or a route
// that is not open. A negative route removes the last one.
bool AddOpenRouteAndRebuildGraph(WorldMapState* state, int route);
bool RemoveOpenRoute(WorldMapState* state, int route);

// The random capture that travels in game saves: three 16-bit words.
constexpr int kWorldMapRandomCaptureBytes = 6;
void CopyWorldMapRandomCaptureOut(const WorldMapState* state, uint8_t out[kWorldMapRandomCaptureBytes]);
void CopyWorldMapRandomCaptureIn(WorldMapState* state, const uint8_t in[kWorldMapRandomCaptureBytes]);

// The world-map unit bytes (record +0x72..+0x74) in a save area, and their
// copies out of and into one.
constexpr int kWorldMapUnitByteCount = 3;
void ReadWorldMapUnitBytes(WorldMapState* state, const uint8_t* area);
void WriteWorldMapUnitBytes(const WorldMapState* state, uint8_t* area);

// Nodes and chapters. The chapter columns and story orders follow the
// play state's route; nodes outside 0..28 have no chapter and no next node.
int GetNodeChapter(int node);        // kWorldMapNoChapter: none
int GetNextStoryNode(int node);      // -1: none
int FindNodeOfChapter(int chapter);  // -1: none; a special node's later chapters count as its first
int FindCurrentWorldMapNode(const WorldMapState* state);  // shown and marked; -1: none
int GetChapterOfCurrentNode();                            // -1: none
// The chapter a world-map save goes on with.
int GetNextChapterFromNode(const WorldMapState* state);
// The kinds of chapter node, as GetChapterNodeKind answers.
constexpr int kStoryNode = 0;
constexpr int kSpecialNode = 1;
constexpr int kSkirmishNode = 2;
int GetChapterNodeKind();                // of the play state's chapter
bool IsStoryNodeOfChapter(int chapter);  // a skirmish at one of the nine story nodes
void ClearStoryDestinationMarks();
// The first shown node whose icon box, widened by the margins, holds the
// world point; -1: none.
int FindNodeAtPoint(int x, int y, int marginX, int marginY);
const char* GetNodeName(int node);
int GetNodeJumpOrderEntry(int index);  // -1 outside the order
int DefaultWorldMapSlotPaletteType(int slot);

// Hooks the world-map commands call; they do nothing.
void EmptyEventHookA();
void EmptyEventHookB(int a, int b, int c);
void EmptyEventHookC();
