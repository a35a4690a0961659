/*
 * Holds the constant records of the world map and the functions that look them up. A row's
 * position is its number, and the tables refer to each other by it: routes, next-story columns,
 * jump orders and the story set name nodes, and a node names its icon. The lookups check the
 * number and return a pointer into the table or null; the icon lookup goes through the node record
 * to the icon record. Nothing is written at run time, so calls need no order, but inserting a row
 * renumbers the rows after it and every reference to them.
 */
#include "data/world_map_tables.h"

#include <array>

#include "engine/ui/common.h"

namespace {

// Just the terminator, so a node without a shop still has a list that can be walked: the pointer
// is not null and the first id read is the end.
constexpr uint16_t kNoShop[] = {0};

// Icon sprites: one piece of the icon box's size at the box's corner.
constexpr uint16_t kIconSprite8x8[] = {1, 0, 0, 0};
// The words are a count of 1, then attributes 0, 1 and 2. Attribute 2 stays 0 because the tile
// comes from the icon record's tileOffset and the tile base.
constexpr uint16_t kIconSprite16x16[] = {1, 0, 1 << kSpriteSizeShift, 0};
constexpr uint16_t kIconSprite32x32[] = {1, 0, 2 << kSpriteSizeShift, 0};
// The size number depends on the shape: 2 means 32 by 32 for a square sprite but 16 by 32 for a
// tall one.
constexpr uint16_t kIconSprite16x32[] = {1, kSpriteShapeTall, 2 << kSpriteSizeShift, 0};

// The shop lists are named after the node whose row uses them. Each must keep its closing 0, since
// no length is stored and a reader would otherwise run on into whatever follows.
constexpr uint16_t kNode2Armory[] = {1, 2, 20, 21, 28, 31, 32, 40, 0};
constexpr uint16_t kNode5Armory[] = {1, 2, 3, 20, 21, 22, 31, 32, 45, 46, 0};
constexpr uint16_t kNode5Vendor[] = {75, 86, 80, 56, 63, 108, 0};
constexpr uint16_t kNode9Armory[] = {3, 5, 20, 22, 28, 31, 32, 38, 40, 45, 46, 51, 0};
constexpr uint16_t kNode9Vendor[] = {56, 57, 63, 64, 69, 75, 76, 88, 105, 108, 109, 111, 112, 0};
constexpr uint16_t kNode11Vendor[] = {57, 58, 64, 69, 70, 75, 76, 80, 108, 110, 111, 0};
// The same ids as kNode9Armory, and the vendor lists of nodes 9 and 15 match too, as do those of
// nodes 11 and 16. They are separate arrays, so a change to one does not reach its twin.
constexpr uint16_t kNode15Armory[] = {3, 5, 20, 22, 28, 31, 32, 38, 40, 45, 46, 51, 0};
constexpr uint16_t kNode15Vendor[] = {56, 57, 63, 64, 69, 75, 76, 88, 105, 108, 109, 111, 112, 0};
constexpr uint16_t kNode16Vendor[] = {57, 58, 64, 69, 70, 75, 76, 80, 108, 110, 111, 0};
constexpr uint16_t kNode18SecretShop[] = {18, 42, 30,  49,  11,  66,  59,  72,  81,  77, 91,
                                          92, 97, 107, 100, 101, 102, 103, 104, 151, 0};
constexpr uint16_t kNode19Vendor[] = {57, 58, 63, 64, 65, 69, 70, 76, 80, 89, 108, 109, 110, 111, 0};
// Differs from kNode18SecretShop in four items: 25 for 11, 73 for 72, 79 for 81 and 99 for 97.
constexpr uint16_t kNode19SecretShop[] = {18, 42, 30,  49,  25,  66,  59,  73,  79,  77, 91,
                                          92, 99, 107, 100, 101, 102, 103, 104, 151, 0};
constexpr uint16_t kNode21Armory[] = {2, 3, 13, 21, 22, 28, 26, 32, 40, 36, 46, 52, 49, 0};
constexpr uint16_t kNode21Vendor[] = {57, 58, 64, 65, 69, 70, 76, 77, 109, 110, 111, 0};
constexpr uint16_t kNode23Armory[] = {4, 7, 13, 18, 23, 26, 30, 33, 36, 42, 47, 49, 51, 52, 0};
constexpr uint16_t kNode23Vendor[] = {57, 58, 64, 65, 69, 70, 76, 77, 80, 108, 109, 111, 110, 0};
constexpr uint16_t kNode23SecretShop[] = {12, 29, 134, 35,  50,  60,  67,  78,  91,  92, 93,
                                          94, 95, 96,  100, 101, 102, 103, 104, 151, 0};

// Only the corners are listed; the ends come from the x, y of nodes A and B. Here the way runs
// from node 0 at (152, 88) left to (128, 88), diagonally to (112, 72), then left to node 1 at (88,
// 72). The corners lie at 1351 / 4096 and 2703 / 4096, about 33% and 66%. Positions rise within
// every list, and moving a node means checking the bends of its routes.
constexpr WorldMapRoutePoint kRoute0Bends[] = {
    {1351, 128, 88}, {2703, 112, 72}, {kWorldMapRoutePointEnd, 0, 0}};
constexpr WorldMapRoutePoint kRoute1Bends[] = {{2990, 120, 104}, {kWorldMapRoutePointEnd, 0, 0}};
// Node 5 stands at y 183 and this bend at 184, so the first leg drops by one pixel over its 32.
// The bend has position 2048, half the scale, although the second leg is only 16 pixels long.
constexpr WorldMapRoutePoint kRoute5Bends[] = {{2048, 184, 184}, {kWorldMapRoutePointEnd, 0, 0}};
constexpr WorldMapRoutePoint kRoute6Bends[] = {{2048, 184, 216}, {kWorldMapRoutePointEnd, 0, 0}};
// The same bend as route 6, because nodes 7 and 8 stand on the same spot, (216, 216), and both
// routes start at node 6.
constexpr WorldMapRoutePoint kRoute7Bends[] = {{2048, 184, 216}, {kWorldMapRoutePointEnd, 0, 0}};
constexpr WorldMapRoutePoint kRoute8Bends[] = {
    {819, 168, 88}, {3276, 200, 56}, {kWorldMapRoutePointEnd, 0, 0}};
constexpr WorldMapRoutePoint kRoute12Bends[] = {
    {1474, 288, 104}, {3563, 312, 128}, {kWorldMapRoutePointEnd, 0, 0}};
constexpr WorldMapRoutePoint kRoute14Bends[] = {{1064, 72, 88}, {kWorldMapRoutePointEnd, 0, 0}};
constexpr WorldMapRoutePoint kRoute15Bends[] = {
    {1638, 72, 192}, {2580, 56, 208}, {3276, 56, 224}, {kWorldMapRoutePointEnd, 0, 0}};
constexpr WorldMapRoutePoint kRoute16Bends[] = {
    {1720, 104, 232}, {2949, 120, 248}, {kWorldMapRoutePointEnd, 0, 0}};
constexpr WorldMapRoutePoint kRoute17Bends[] = {
    {573, 160, 248}, {2293, 176, 264}, {kWorldMapRoutePointEnd, 0, 0}};
constexpr WorldMapRoutePoint kRoute19Bends[] = {
    {983, 288, 264}, {2416, 312, 240}, {kWorldMapRoutePointEnd, 0, 0}};
constexpr WorldMapRoutePoint kRoute20Bends[] = {
    {1187, 240, 216}, {2867, 264, 240}, {kWorldMapRoutePointEnd, 0, 0}};
constexpr WorldMapRoutePoint kRoute21Bends[] = {
    {1884, 256, 200}, {3809, 216, 160}, {kWorldMapRoutePointEnd, 0, 0}};
constexpr WorldMapRoutePoint kRoute23Bends[] = {
    {901, 152, 112}, {3153, 192, 152}, {kWorldMapRoutePointEnd, 0, 0}};
constexpr WorldMapRoutePoint kRoute24Bends[] = {{2457, 360, 200}, {kWorldMapRoutePointEnd, 0, 0}};
// The longest list, with four bends. The third, (344, 72), is exactly where node 24 stands, and
// the fourth is also the single bend of route 31, so both routes share their way from there to
// node 25.
constexpr WorldMapRoutePoint kRoute27Bends[] = {
    {303, 392, 80}, {733, 384, 72}, {2260, 344, 72}, {2871, 344, 88}, {kWorldMapRoutePointEnd, 0, 0}};
constexpr WorldMapRoutePoint kRoute28Bends[] = {{901, 408, 104}, {kWorldMapRoutePointEnd, 0, 0}};
constexpr WorldMapRoutePoint kRoute29Bends[] = {{2048, 392, 40}, {kWorldMapRoutePointEnd, 0, 0}};
constexpr WorldMapRoutePoint kRoute30Bends[] = {
    {942, 248, 56}, {1638, 264, 40}, {kWorldMapRoutePointEnd, 0, 0}};
constexpr WorldMapRoutePoint kRoute31Bends[] = {{1351, 344, 88}, {kWorldMapRoutePointEnd, 0, 0}};

// One node record; the zero bytes stay zero.
constexpr WorldMapNodeDef Node(uint8_t kindMarked, uint8_t kind, uint8_t iconMarked, uint8_t icon,
                               uint8_t chapter, uint8_t chapterRoute3, int16_t eventFlag, int8_t next,
                               int8_t nextRoute3, int8_t nextSet, int8_t nextSetRoute3, ShopItemList armory,
                               ShopItemList vendor, ShopItemList secretShop, int16_t x, int16_t y,
                               uint16_t name, uint16_t flags) {
  // The values are matched to the fields by position, so this order must follow WorldMapNodeDef.
  // Neighbouring arguments fill the two columns of a pair: marked then unmarked for the kinds,
  // other routes then route 3 for the rest. The empty braces set zero0C to 0.
  return {{kindMarked, kind},
          {iconMarked, icon},
          {chapter, chapterRoute3},
          eventFlag,
          {next, nextRoute3},
          {nextSet, nextSetRoute3},
          {},
          armory,
          vendor,
          secretShop,
          x,
          y,
          name,
          flags};
}

}  // namespace

// Node 1 shows how the next-story columns work: while flag 136 is clear the story goes on to node
// 2, and once it is set, to node 9, or to 14 on route 3. Rows with event flag -1 repeat the same
// nodes in both pairs, so the choice makes no difference there. From node 19 on the two routes
// share nodes but mostly have their own chapters, such as 15 and 28. The next node need not be a
// neighbour: node 5 can lead back to node 1, and no route joins them directly.
const WorldMapNodeDef kWorldMapNodeTable[kWorldMapNodeCount] = {
    // kind, icon kind (marked, unmarked); chapter, next story node while the
    // flag is clear, once it is set (other routes, route 3); event flag;
    // armory, vendor, secret shop; x, y; name text; flags
    Node(0, 1, 11, 11, 0, 0, 137, 0, 0, 1, 1, kNoShop, kNoShop, kNoShop, 152, 88, 1586, 0),             // 0
    Node(1, 1, 2, 2, 56, 56, 136, 2, 2, 9, 14, kNoShop, kNoShop, kNoShop, 88, 72, 1587, 0),             // 1
    Node(0, 2, 10, 10, 2, 2, -1, 3, 3, 3, 3, kNode2Armory, kNoShop, kNoShop, 120, 120, 1588, 0),        // 2
    Node(0, 2, 11, 11, 3, 3, -1, 4, 4, 4, 4, kNoShop, kNoShop, kNoShop, 120, 152, 1589, 0),             // 3
    Node(0, 2, 15, 15, 4, 4, -1, 5, 5, 5, 5, kNoShop, kNoShop, kNoShop, 152, 152, 1590, 0),             // 4
    Node(0, 1, 10, 10, 6, 6, 136, 6, 6, 1, 1, kNode5Armory, kNode5Vendor, kNoShop, 152, 183, 1591, 0),  // 5
    Node(0, 2, 15, 15, 7, 7, -1, 7, 7, 7, 7, kNoShop, kNoShop, kNoShop, 184, 200, 1592, 0),             // 6
    Node(0, 1, 5, 5, 8, 8, -1, 8, 8, 8, 8, kNoShop, kNoShop, kNoShop, 216, 216, 1593, 0),               // 7
    Node(0, 1, 5, 5, 9, 9, -1, 5, 5, 5, 5, kNoShop, kNoShop, kNoShop, 216, 216, 1594, 0),               // 8
    Node(0, 1, 10, 10, 10, 10, -1, 10, 10, 10, 10, kNode9Armory, kNode9Vendor, kNoShop, 216, 56, 1595,
         1),                                                                                           // 9
    Node(0, 2, 15, 15, 11, 11, -1, 11, 11, 11, 11, kNoShop, kNoShop, kNoShop, 216, 104, 1596, 0),      // 10
    Node(0, 1, 9, 9, 61, 61, -1, 12, 12, 12, 12, kNoShop, kNode11Vendor, kNoShop, 264, 104, 1597, 0),  // 11
    Node(0, 2, 15, 15, 13, 13, -1, 13, 13, 13, 13, kNoShop, kNoShop, kNoShop, 312, 136, 1598, 0),      // 12
    Node(0, 1, 7, 7, 14, 14, -1, 19, 19, 19, 19, kNoShop, kNoShop, kNoShop, 312, 200, 1599, 0),        // 13
    Node(0, 2, 11, 11, 23, 23, -1, 15, 15, 15, 15, kNoShop, kNoShop, kNoShop, 72, 152, 1600, 0),       // 14
    Node(0, 2, 15, 15, 24, 24, -1, 16, 16, 16, 16, kNode15Armory, kNode15Vendor, kNoShop, 72, 232, 1601,
         1),                                                                                             // 15
    Node(0, 1, 10, 10, 62, 62, -1, 17, 17, 17, 17, kNoShop, kNode16Vendor, kNoShop, 152, 248, 1602, 1),  // 16
    Node(0, 2, 15, 15, 26, 26, -1, 18, 18, 18, 18, kNoShop, kNoShop, kNoShop, 200, 264, 1603, 0),        // 17
    Node(0, 1, 8, 8, 27, 27, -1, 19, 19, 19, 19, kNoShop, kNoShop, kNode18SecretShop, 264, 264, 1604,
         0),  // 18
    Node(0, 1, 7, 7, 15, 28, -1, 20, 20, 20, 20, kNoShop, kNode19Vendor, kNode19SecretShop, 312, 200, 1605,
         0),                                                                                     // 19
    Node(0, 1, 6, 6, 16, 29, -1, 21, 21, 21, 21, kNoShop, kNoShop, kNoShop, 216, 152, 1606, 0),  // 20
    Node(0, 2, 15, 15, 17, 30, -1, 22, 22, 22, 22, kNode21Armory, kNode21Vendor, kNoShop, 360, 168, 1607,
         0),                                                                                       // 21
    Node(0, 2, 15, 15, 18, 31, -1, 23, 23, 23, 23, kNoShop, kNoShop, kNoShop, 360, 120, 1608, 0),  // 22
    Node(0, 1, 3, 3, 19, 32, -1, 25, 25, 25, 25, kNode23Armory, kNode23Vendor, kNode23SecretShop, 392, 88,
         1609, 0),  // 23
    Node(0, 2, 15, 15, kWorldMapNoChapter, kWorldMapNoChapter, -1, -1, -1, -1, -1, kNoShop, kNoShop, kNoShop,
         344, 72, 1610, 0),                                                                        // 24
    Node(0, 1, 12, 12, 20, 33, -1, -1, -1, -1, -1, kNoShop, kNoShop, kNoShop, 312, 88, 1611, 0),   // 25
    Node(3, 3, 13, 13, 36, 36, -1, -1, -1, -1, -1, kNoShop, kNoShop, kNoShop, 152, 56, 1612, 0),   // 26
    Node(3, 3, 14, 14, 46, 46, -1, -1, -1, -1, -1, kNoShop, kNoShop, kNoShop, 408, 184, 1613, 0),  // 27
    Node(2, 2, 15, 15, 57, 57, -1, -1, -1, -1, -1, kNoShop, kNoShop, kNoShop, 344, 40, 1614, 1),   // 28
};

// Every row names the lower node first, so a search for the route between two nodes must try both
// orders. Bend positions count from node A; for a walk from B to A, take the bends backwards at
// 4096 minus the position, so route 0 then bends first at 4096 - 2703 = 1393. A straight route has
// a null list, not an empty one, so test for null before looking for the end mark.
const WorldMapRouteDef kWorldMapRouteTable[kWorldMapRouteCount] = {
    // line data, zero, node A, node B, zero, bend points
    {0x0911A19C, 0, 0, 1, {}, kRoute0Bends},     // 0
    {0x0911A1D0, 0, 1, 2, {}, kRoute1Bends},     // 1
    {0x0911A208, 0, 2, 3, {}, nullptr},          // 2
    {0x0911A22C, 0, 3, 4, {}, nullptr},          // 3
    {0x0911A244, 0, 4, 5, {}, nullptr},          // 4
    {0x0911A268, 0, 5, 6, {}, kRoute5Bends},     // 5
    {0x0911A28C, 0, 6, 7, {}, kRoute6Bends},     // 6
    {0x0911A2B4, 0, 6, 8, {}, kRoute7Bends},     // 7
    {0x0911A2DC, 0, 0, 9, {}, kRoute8Bends},     // 8
    {0x0911A31C, 0, 0, 26, {}, nullptr},         // 9
    {0x0911A340, 0, 9, 10, {}, nullptr},         // 10
    {0x0911A374, 0, 10, 11, {}, nullptr},        // 11
    {0x0911A394, 0, 11, 12, {}, kRoute12Bends},  // 12
    {0x0911A3CC, 0, 12, 13, {}, nullptr},        // 13
    {0x0911A400, 0, 1, 14, {}, kRoute14Bends},   // 14
    {0x0911A454, 0, 14, 15, {}, kRoute15Bends},  // 15
    {0x0911A4AC, 0, 15, 16, {}, kRoute16Bends},  // 16
    {0x0911A4EC, 0, 16, 17, {}, kRoute17Bends},  // 17
    {0x0911A51C, 0, 17, 18, {}, nullptr},        // 18
    {0x0911A544, 0, 18, 19, {}, kRoute19Bends},  // 19
    {0x0911A594, 0, 8, 18, {}, kRoute20Bends},   // 20
    {0x0911A5C8, 0, 19, 20, {}, kRoute21Bends},  // 21
    {0x0911A620, 0, 12, 19, {}, nullptr},        // 22
    {0x0911A654, 0, 0, 20, {}, kRoute23Bends},   // 23
    {0x0911A6AC, 0, 19, 21, {}, kRoute24Bends},  // 24
    {0x0911A6E4, 0, 21, 22, {}, nullptr},        // 25
    {0x0911A718, 0, 22, 23, {}, nullptr},        // 26
    {0x0911A740, 0, 23, 25, {}, kRoute27Bends},  // 27
    {0x0911A77C, 0, 23, 27, {}, kRoute28Bends},  // 28
    {0x0911A7D4, 0, 23, 28, {}, kRoute29Bends},  // 29
    {0x0911A814, 0, 9, 28, {}, kRoute30Bends},   // 30
    {0x0911A86C, 0, 24, 25, {}, kRoute31Bends},  // 31
};

// The box's corner is the node's x, y less the anchor, and the marker counts from that corner.
// Node 0 at (152, 88) with icon 11 gives the corner (144, 80) and the marker (154, 82). Width and
// height repeat the size of the sprite, so change them together. The 32-pixel-high icons have
// their anchor at y 24, which leaves 8 pixels of the box below the node.
const WorldMapNodeIconDef kWorldMapNodeIconTable[kWorldMapNodeIconCount] = {
    // tile offset, zero, sprite, anchor x, y, width, height, marker x, y
    {0x80, {}, kIconSprite32x32, 16, 24, 32, 32, 19, 1, {}},   // 0
    {0x84, {}, kIconSprite32x32, 16, 24, 32, 32, 15, 8, {}},   // 1
    {0x88, {}, kIconSprite32x32, 16, 24, 32, 32, 15, 8, {}},   // 2
    {0x88, {}, kIconSprite32x32, 16, 24, 32, 32, 15, 8, {}},   // 3
    {0x88, {}, kIconSprite32x32, 16, 24, 32, 32, 15, 8, {}},   // 4
    {0x92, {}, kIconSprite16x16, 8, 8, 16, 16, 8, 1, {}},      // 5
    {0x9A, {}, kIconSprite32x32, 16, 24, 32, 32, 16, 5, {}},   // 6
    {0x14, {}, kIconSprite32x32, 16, 24, 32, 32, 16, 4, {}},   // 7
    {0x18, {}, kIconSprite32x32, 16, 24, 32, 32, 16, 4, {}},   // 8
    {0x98, {}, kIconSprite16x16, 8, 8, 16, 16, 8, 3, {}},      // 9
    {0xD2, {}, kIconSprite16x16, 8, 8, 16, 16, 6, 2, {}},      // 10
    {0x94, {}, kIconSprite16x16, 8, 8, 16, 16, 10, 2, {}},     // 11
    {0x1C, {}, kIconSprite32x32, 16, 24, 32, 32, 16, 11, {}},  // 12
    {0x90, {}, kIconSprite16x32, 8, 24, 16, 32, 8, 24, {}},    // 13
    {0x8C, {}, kIconSprite32x32, 16, 24, 32, 32, 16, 24, {}},  // 14
    {0xD4, {}, kIconSprite8x8, 4, 4, 8, 8, 4, 4, {}},          // 15
    {0x92, {}, kIconSprite16x16, 8, 8, 16, 16, 8, 8, {}},      // 16
};

// Each row holds all 29 nodes once, so stepping through it reaches every node. The rows differ in
// the two branches: the first puts nodes 9 to 12 early and 14 to 18 last, the second the other way
// round. Pick the row with WorldMapRouteColumn, not with the route number itself.
const uint8_t kNodeJumpOrder[2][kWorldMapNodeCount] = {
    {0,  1,  2,  3,  4,  5,  6,  7,  8,  26, 9,  10, 11, 12, 13,
     19, 20, 21, 22, 23, 27, 28, 24, 25, 14, 15, 16, 17, 18},
    {0,  1,  2,  3,  4,  5,  6,  7,  8,  26, 14, 15, 16, 17, 18,
     13, 19, 20, 21, 22, 23, 27, 28, 24, 25, 9,  10, 11, 12},
};

// The same nodes in the same order as kTimeMonsNodeList, kept as a separate copy; an edit to one
// does not change the other.
const uint8_t kStoryNodeSet[kStoryNodeCount] = {4, 6, 10, 12, 15, 17, 21, 22, 28};

// Only nodes 19 and 20, which both branches of the story reach, have songs that depend on the
// route. The table ends at node 27, so node 28 must be turned away before indexing.
const WorldMapSongEntry kWorldMapSongTable[kWorldMapSongNodeCount] = {
    {{4, 4}},   {{4, 4}}, {{4, 4}}, {{4, 4}}, {{4, 4}}, {{4, 4}}, {{4, 4}}, {{4, 4}}, {{4, 4}},  // 0-8
    {{5, 5}},   {{5, 5}}, {{5, 5}}, {{5, 5}}, {{5, 5}},                                          // 9-13
    {{6, 6}},   {{6, 6}}, {{6, 6}}, {{6, 6}}, {{6, 6}},                                          // 14-18
    {{4, 6}},                                                                                    // 19
    {{5, 6}},                                                                                    // 20
    {{7, 7}},   {{7, 7}}, {{7, 7}}, {{7, 7}},                                                    // 21-24
    {{47, 47}},                                                                                  // 25
    {{4, 4}},                                                                                    // 26
    {{0, 0}},                                                                                    // 27
};

// Indexed by face slot. Slots 0 and 1 lie 0x1000 apart, as do slots 3 and 2, so tiles running
// further than that from the lower offset would overwrite the neighbouring face. Each slot has its
// own palette bank.
const WorldMapFacePlacement kWorldMapFacePlacements[kWorldMapFaceSlotCount] = {
    {0x6000, 7},
    {0x7000, 8},
    {0x3000, 15},
    {0x2000, 14},
};

// Slot 0 the army's colours, 2 a third set, the rest the enemy's.
const uint8_t kDefaultWorldMapSlotPaletteTypes[kWorldMapUnitSlotCount] = {0, 0, 2, 1, 1, 1, 1};

// The arrays are declared with these sizes: a row too many does not compile, while missing rows at
// the end become zeroed records. Count the rows by the numbers beside them when a size changes.
static_assert(std::size(kWorldMapNodeTable) == kWorldMapNodeCount);
static_assert(std::size(kWorldMapNodeIconTable) == kWorldMapNodeIconCount);
static_assert(std::size(kWorldMapRouteTable) == kWorldMapRouteCount);
static_assert(std::size(kStoryNodeSet) == kStoryNodeCount);
static_assert(std::size(kWorldMapSongTable) == kWorldMapSongNodeCount);
static_assert(std::size(kWorldMapFacePlacements) == kWorldMapFaceSlotCount);

// The result points into the constant table, so it stays valid for the whole run and must not be
// freed.
const WorldMapNodeDef* GetWorldMapNodeDef(int node) {
  // The lower bound matters as well: the -1 that stands for no next story node can be passed in
  // and gives null instead of a read before the table.
  if (node < 0 || node >= kWorldMapNodeCount) return nullptr;
  return &kWorldMapNodeTable[node];
}

// The argument is an icon kind, 0 to 16, taken from a node's iconKind, not from its kind field.
const WorldMapNodeIconDef* GetWorldMapNodeIconDef(int kind) {
  if (kind < 0 || kind >= kWorldMapNodeIconCount) return nullptr;
  return &kWorldMapNodeIconTable[kind];
}

// A valid record can still have null bends, so a caller has two separate null cases to handle.
const WorldMapRouteDef* GetWorldMapRouteDef(int route) {
  if (route < 0 || route >= kWorldMapRouteCount) return nullptr;
  return &kWorldMapRouteTable[route];
}

const WorldMapNodeIconDef* GetWorldMapNodeIcon(int node, bool marked) {
  const WorldMapNodeDef* def = GetWorldMapNodeDef(node);
  // Leaves before iconKind is read, as there is no record to read it from.
  if (def == nullptr) return nullptr;
  // The mark selects column 0 and its absence column 1, the reverse of the bool's own value, so
  // marked cannot serve as the index. In the present table both columns agree in every row, and
  // the mark does not change the icon.
  return GetWorldMapNodeIconDef(def->iconKind[marked ? kMarkedColumn : kUnmarkedColumn]);
}

// Each pattern lists one entry per frame of its length: 0, or the sound
// played there.
const WorldMapFootstepPattern kWorldMapFootstepPatterns[kWorldMapFootstepPatternCount] = {
    {16, 2, {150, 0, 0, 0, 0, 0, 0, 0, 151, 0, 0, 0, 0, 0, 0, 0}},  // A
    {32, 2, {164, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
             165, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},                            // B
    {24, 1, {783, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 782, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},  // C
    {20, 1, {160, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},                // D
    {20, 1, {166, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},                // E
    {21, 3, {154, 0, 0, 155, 0, 0, 0, 0, 0, 0, 156, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},         // F
};
