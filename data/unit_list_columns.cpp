// The unit list's pages of columns: sort key, heading text (0: an icon),
// x in pixels before the language's adjustment, and the column's help text.
//
// A column is headed, and helped, by the message the status screen gives
// the same figure: its label (the skill's, speed's, luck's, defence's and
// resistance's on the statistics page; the movement's, constitution's,
// aid's, carried unit's, affinity's and status's in its right column; the
// attack's, hit's and avoid's on the items page; the level's and hit
// points' of the level-up box) and its help (the figures' entries, the
// weapon ranks' in the ranks page's order of kinds). The messages that
// follow these in the table are other screens' words, which cannot also
// head a column: the forecast's damage and speed labels (the weapon help's
// might label), the weapon kinds' names, the statuses' names, the
// preparations' descriptions and the Items screen's header. The name
// column's heading is the fixed label's message: the one heading that
// stays while the pages slide.
#include <array>

#include "screens/unit_list.h"

namespace {

constexpr UnitListPageColumn kUnitListNameColumn = {1, 1223, 20, 1767};
constexpr UnitListPageColumn kUnitListSupportsColumn = {31, 1245, 74, 1356};

}  // namespace

const UnitListPageColumn kUnitListColumns[kUnitListPages][kUnitListPageColumns] = {
    // 0: the battle display page of the animation mode
    {kUnitListNameColumn, {2, 1224, 64, 1768}, {14, 1236, 136, 1771}, {32, 1246, 192, 1780}},
    // 1: class, level, experience, hit points
    {kUnitListNameColumn,
     {2, 1224, 68, 1768},
     {3, 1225, 129, 1316},
     {4, 1226, 152, 1317},
     {5, 1227, 176, 1318},
     {6, 1228, 196, 1769}},
    // 2: statistics and affinity
    {kUnitListNameColumn,
     {7, 1229, 64, 1770},
     {8, 1230, 91, 1322},
     {9, 1231, 113, 1323},
     {10, 1232, 136, 1324},
     {11, 1233, 161, 1325},
     {12, 1234, 184, 1326},
     {13, 1235, 203, 1331}},
    // 3: equipment and battle figures
    {kUnitListNameColumn,
     {14, 1236, 80, 1771},
     {15, 1237, 135, 1342},
     {16, 1238, 166, 1343},
     {17, 1239, 200, 1346}},
    // 4: movement, constitution, aid, rescue, status
    {kUnitListNameColumn,
     {18, 1240, 68, 1327},
     {19, 1241, 96, 1328},
     {20, 1242, 123, 1329},
     {22, 1243, 140, 1330},
     {21, 1244, 188, 1772}},
    // 5: weapon ranks, each headed by its weapon icon
    {kUnitListNameColumn,
     {23, 0, 76, 1347},
     {24, 0, 92, 1348},
     {25, 0, 108, 1349},
     {26, 0, 124, 1350},
     {27, 0, 140, 1354},
     {28, 0, 156, 1351},
     {29, 0, 172, 1352},
     {30, 0, 188, 1353}},
    // 6-9: supports, three partners a page
    {kUnitListNameColumn, kUnitListSupportsColumn},
    {kUnitListNameColumn, kUnitListSupportsColumn},
    {kUnitListNameColumn, kUnitListSupportsColumn},
    {kUnitListNameColumn, kUnitListSupportsColumn},
};
static_assert(std::size(kUnitListColumns) == kUnitListPages);
static_assert(std::size(kUnitListColumns[0]) == kUnitListPageColumns);
