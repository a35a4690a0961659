// The unit list's pages of columns: sort key, heading text (0: an icon),
// x in pixels before the language's adjustment, and the column's help text.
#include <array>

#include "screens/unit_list.h"

namespace {

constexpr UnitListPageColumn kUnitListNameColumn = {1, 1253, 20, 1767};
constexpr UnitListPageColumn kUnitListSupportsColumn = {31, 1275, 74, 1386};

}  // namespace

const UnitListPageColumn kUnitListColumns[kUnitListPages][kUnitListPageColumns] = {
    // 0: the battle display page of the animation mode
    {kUnitListNameColumn, {2, 1254, 64, 1768}, {14, 1266, 136, 1771}, {32, 1276, 192, 1780}},
    // 1: class, level, experience, hit points
    {kUnitListNameColumn,
     {2, 1254, 68, 1768},
     {3, 1255, 129, 1346},
     {4, 1256, 152, 1347},
     {5, 1257, 176, 1348},
     {6, 1258, 196, 1769}},
    // 2: statistics and affinity
    {kUnitListNameColumn,
     {7, 1259, 64, 1770},
     {8, 1260, 91, 1352},
     {9, 1261, 113, 1353},
     {10, 1262, 136, 1354},
     {11, 1263, 161, 1355},
     {12, 1264, 184, 1356},
     {13, 1265, 203, 1361}},
    // 3: equipment and battle figures
    {kUnitListNameColumn,
     {14, 1266, 80, 1771},
     {15, 1267, 135, 1372},
     {16, 1268, 166, 1373},
     {17, 1269, 200, 1376}},
    // 4: movement, constitution, aid, rescue, status
    {kUnitListNameColumn,
     {18, 1270, 68, 1357},
     {19, 1271, 96, 1358},
     {20, 1272, 123, 1359},
     {22, 1273, 140, 1360},
     {21, 1274, 188, 1772}},
    // 5: weapon ranks, each headed by its weapon icon
    {kUnitListNameColumn,
     {23, 0, 76, 1377},
     {24, 0, 92, 1378},
     {25, 0, 108, 1379},
     {26, 0, 124, 1380},
     {27, 0, 140, 1384},
     {28, 0, 156, 1381},
     {29, 0, 172, 1382},
     {30, 0, 188, 1383}},
    // 6-9: supports, three partners a page
    {kUnitListNameColumn, kUnitListSupportsColumn},
    {kUnitListNameColumn, kUnitListSupportsColumn},
    {kUnitListNameColumn, kUnitListSupportsColumn},
    {kUnitListNameColumn, kUnitListSupportsColumn},
};
static_assert(std::size(kUnitListColumns) == kUnitListPages);
static_assert(std::size(kUnitListColumns[0]) == kUnitListPageColumns);
