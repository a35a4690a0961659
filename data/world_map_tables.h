// The world map's program tables: its 29 locations (nodes), their icons, the
// 32 routes between them with their bend points, the two cursor-jump orders,
// the story nodes, the songs and the face placements.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kWorldMapNodeCount = 29;
constexpr int kWorldMapRouteCount = 32;
constexpr int kWorldMapNodeIconCount = 17;
constexpr int kWorldMapUnitSlotCount = 7;
constexpr int kWorldMapSongNodeCount = 28;  // node 28 has no song of its own
constexpr int kStoryNodeCount = 9;
constexpr int kWorldMapFaceSlotCount = 4;

constexpr uint8_t kWorldMapNoChapter = 0xFF;
constexpr uint8_t kWorldMapSpecialNodeKind = 3;  // the only kind code tests
constexpr int kWorldMapRouteColumn3 = 3;         // the story route with its own columns
constexpr uint16_t kWorldMapNodeFlagBit0 = 0x1;  // read by the map-unit movement

// Columns that come in pairs: [0] for every story route but 3, [1] for 3.
constexpr int kOtherRoutesColumn = 0;
constexpr int kRoute3Column = 1;
// Columns that depend on the story-destination mark.
constexpr int kMarkedColumn = 0;
constexpr int kUnmarkedColumn = 1;

// Item ids ended by 0; an empty list means the node has no such shop.
using ShopItemList = const uint16_t*;

struct WorldMapNodeDef {
  uint8_t kind[2];      // [marked, unmarked]
  uint8_t iconKind[2];  // [marked, unmarked]: index into the icon table
  uint8_t chapter[2];   // [other routes, route 3]; 0xFF none
  int16_t eventFlag;    // switches the next-story columns; -1 none
  int8_t nextStory[2];  // [other routes, route 3] while the flag is clear; -1 none
  int8_t nextStoryFlagSet[2];
  uint8_t zero0C[4];
  ShopItemList armory;
  ShopItemList vendor;
  ShopItemList secretShop;
  int16_t x;  // world picture pixels
  int16_t y;
  uint16_t name;  // message id
  uint16_t flags;
};
// The host pointers are twice the console's; the record keeps its 48 bytes
// because the console left a pointer's width of padding after each.
static_assert(sizeof(WorldMapNodeDef) == 48);
static_assert(offsetof(WorldMapNodeDef, eventFlag) == 6);
static_assert(offsetof(WorldMapNodeDef, nextStory) == 8);
static_assert(offsetof(WorldMapNodeDef, nextStoryFlagSet) == 10);
static_assert(offsetof(WorldMapNodeDef, armory) == 16);
static_assert(offsetof(WorldMapNodeDef, vendor) == 24);
static_assert(offsetof(WorldMapNodeDef, secretShop) == 32);
static_assert(offsetof(WorldMapNodeDef, x) == 40);
static_assert(offsetof(WorldMapNodeDef, name) == 44);
static_assert(offsetof(WorldMapNodeDef, flags) == 46);

struct WorldMapNodeIconDef {
  uint16_t tileOffset;  // added to the icon process's tile base
  uint8_t zero02[6];
  const uint16_t* sprite;  // sprite list: one sprite of the box's size
  int8_t anchorX;          // the hot spot from the top-left corner; the node's x, y
  int8_t anchorY;
  uint8_t width;
  uint8_t height;
  int8_t markerX;  // the story-destination marker from the top-left corner
  int8_t markerY;
  uint8_t zero16[2];
};
static_assert(sizeof(WorldMapNodeIconDef) == 24);
static_assert(offsetof(WorldMapNodeIconDef, sprite) == 8);
static_assert(offsetof(WorldMapNodeIconDef, anchorX) == 16);
static_assert(offsetof(WorldMapNodeIconDef, width) == 18);
static_assert(offsetof(WorldMapNodeIconDef, markerX) == 20);

// A bend of a route: its place along the route from node A to node B in
// 1/4096 of its length. A list ends with position -1.
struct WorldMapRoutePoint {
  int32_t position;
  int16_t x;
  int16_t y;
};
static_assert(sizeof(WorldMapRoutePoint) == 8);
constexpr int32_t kWorldMapRoutePointEnd = -1;
constexpr int32_t kWorldMapRouteLength = 4096;

struct WorldMapRouteDef {
  uint32_t lineData;  // ROM address of the route's line data
  uint32_t zero04;
  uint8_t nodeA;
  uint8_t nodeB;
  uint8_t zero0A[6];
  const WorldMapRoutePoint* bends;  // null: a straight route
};
static_assert(sizeof(WorldMapRouteDef) == 24);
static_assert(offsetof(WorldMapRouteDef, nodeA) == 8);
static_assert(offsetof(WorldMapRouteDef, bends) == 16);

struct WorldMapSongEntry {
  uint16_t song[2];  // [other routes, route 3]
};

struct WorldMapFacePlacement {
  uint16_t tileOffset;  // video memory offset of the face's tiles
  uint8_t paletteBank;
};

extern const WorldMapNodeDef kWorldMapNodeTable[kWorldMapNodeCount];
extern const WorldMapNodeIconDef kWorldMapNodeIconTable[kWorldMapNodeIconCount];
extern const WorldMapRouteDef kWorldMapRouteTable[kWorldMapRouteCount];
extern const uint8_t kNodeJumpOrder[2][kWorldMapNodeCount];  // [other routes, route 3]
extern const uint8_t kStoryNodeSet[kStoryNodeCount];
extern const WorldMapSongEntry kWorldMapSongTable[kWorldMapSongNodeCount];
extern const WorldMapFacePlacement kWorldMapFacePlacements[kWorldMapFaceSlotCount];
extern const uint8_t kDefaultWorldMapSlotPaletteTypes[kWorldMapUnitSlotCount];

// Null outside the table.
const WorldMapNodeDef* GetWorldMapNodeDef(int node);
const WorldMapNodeIconDef* GetWorldMapNodeIconDef(int kind);
const WorldMapRouteDef* GetWorldMapRouteDef(int route);
// The icon a node shows with or without the story-destination mark; null
// for a node outside the table.
const WorldMapNodeIconDef* GetWorldMapNodeIcon(int node, bool marked);
// The column of the paired tables for a story route.
inline int WorldMapRouteColumn(int storyRoute) {
  return storyRoute == kWorldMapRouteColumn3 ? kRoute3Column : kOtherRoutesColumn;
}

// Footstep patterns of walking world-map units: over `length` frames of
// walking, the non-zero entries are sounds played at that place of the
// pattern; `offset` is the step-sound queue's offset for a second sound in
// one frame.
constexpr int kWorldMapFootstepPatternCount = 6;
constexpr int kWorldMapFootstepMaxLength = 32;
struct WorldMapFootstepPattern {
  uint8_t length;
  uint8_t offset;
  uint16_t sounds[kWorldMapFootstepMaxLength];
};
// A: any other class; B: heavy walkers; C: the sea crossing (class 80);
// D, E, F: mounted classes.
extern const WorldMapFootstepPattern kWorldMapFootstepPatterns[kWorldMapFootstepPatternCount];
