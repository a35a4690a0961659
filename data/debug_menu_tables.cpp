// The debug menu's menus and tables.
#include "data/debug_menu_tables.h"

#include <array>

#include "screens/debug_menu.h"

namespace {

// Goes in the fourth field of the confirm row; the other rows have 0 there.
constexpr uint8_t kDebugConfirmColor = 4;

// The callbacks stand in the order availability, draw, select, idle. The menu definitions pass no
// item count, so the empty last entry, all zero and null, marks the end and must stay last.
constexpr MenuItemDef kDebugMainItems[] = {
    {"　リリースエントリ", 76, 0, 0, 10, MenuItemAlwaysUsable, nullptr, DebugReleaseEntrySelect, nullptr,
     nullptr, nullptr},
    {"　どこでも再開", 77, 0, 0, 11, DebugResumeAvailability, nullptr, DebugResumeSelect, nullptr, nullptr,
     nullptr},
    {"　手再開", 78, 0, 0, 12, DebugManualResumeAvailability, nullptr, DebugGreyedSelect, nullptr, nullptr,
     nullptr},
    {"　ファイル初期化", 79, 0, 0, 13, MenuItemAlwaysUsable, nullptr, DebugFileInitSelect, nullptr, nullptr,
     nullptr},
    {},
};

// Rows with a value to change have draw and idle callbacks as well as a select; the last two only
// act when selected. The fifth field jumps from 22 to 24, so it can't be worked out from a row's
// position.
constexpr MenuItemDef kDebugMapItems[] = {
    {"　マップ", 1676, 0, 0, 17, MenuItemAlwaysUsable, DebugChapterDraw, DebugStartChapterSelect,
     DebugChapterIdle, nullptr, nullptr},
    {"　デブ情報", 1677, 0, 0, 18, MenuItemAlwaysUsable, DebugInfoDraw, DebugNoActionSelect, DebugInfoIdle,
     nullptr, nullptr},
    {"　天気", 1678, 0, 0, 19, MenuItemAlwaysUsable, DebugWeatherDraw, DebugNoActionSelect, DebugWeatherIdle,
     nullptr, nullptr},
    {"　索敵", 1679, 0, 0, 20, MenuItemAlwaysUsable, DebugFogDraw, DebugNoActionSelect, DebugFogIdle, nullptr,
     nullptr},
    {"　周回数", 1680, 0, 0, 21, MenuItemAlwaysUsable, DebugClearCountDraw, DebugCloseSelect,
     DebugClearCountIdle, nullptr, nullptr},
    {"　クリアずみ", 1681, 0, 0, 22, MenuItemAlwaysUsable, nullptr, DebugClearFileSelect, nullptr, nullptr,
     nullptr},
    {"　おやすみなさい", 1682, 0, 0, 24, MenuItemAlwaysUsable, nullptr, DebugSleepSelect, nullptr, nullptr,
     nullptr},
    {},
};

// A question laid out as menu rows: the first four are text with no select callback, and only the
// last one acts.
constexpr MenuItemDef kDebugClearFileItems[] = {
    {"ファイルをクリアずみに", 1691, 0, 0, 3, MenuItemAlwaysUsable, nullptr, nullptr, nullptr, nullptr,
     nullptr},
    {"しますか？", 1692, 0, 0, 4, MenuItemAlwaysUsable, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"クリアずみファイルでは", 1693, 0, 0, 5, MenuItemAlwaysUsable, nullptr, nullptr, nullptr, nullptr,
     nullptr},
    {"以後プレイできません", 1694, 0, 0, 6, MenuItemAlwaysUsable, nullptr, nullptr, nullptr, nullptr,
     nullptr},
    {"　　　　　　　　　了解", 1695, 0, kDebugConfirmColor, 7, MenuItemAlwaysUsable, nullptr,
     DebugClearFileConfirmSelect, nullptr, nullptr, nullptr},
    {},
};

constexpr MenuItemDef kDebugManualSuspendItems[] = {
    {"　手中断", 1670, 0, 0, 16, DebugManualResumeAvailability, nullptr, DebugGreyedSelect, nullptr, nullptr,
     nullptr},
    {},
};

// Both rows have a null name and the same callbacks, and differ only in 1671 or 1672 and 8 or 9.
constexpr MenuItemDef kDebugOptionBitsItems[] = {
    {nullptr, 1671, 0, 0, 8, MenuItemAlwaysUsable, DebugOptionBitsDraw, nullptr, DebugOptionBitsIdle, nullptr,
     nullptr},
    {nullptr, 1672, 0, 0, 9, MenuItemAlwaysUsable, DebugOptionBitsDraw, nullptr, DebugOptionBitsIdle, nullptr,
     nullptr},
    {},
};

}  // namespace

// The only one of these menus with an end callback next to its init.
const MenuDef kDebugMainMenu = {
    9, 4, 12, 0, 0, kDebugMainItems, DebugMainMenuInit, DebugMainMenuEnd, nullptr, nullptr, nullptr, nullptr};
const MenuDef kDebugMapMenu = {
    1, 1, 15, 0, 0, kDebugMapItems, DebugMapMenuInit, nullptr, nullptr, DebugCloseCancel, nullptr, nullptr};
const MenuDef kDebugClearFileMenu = {
    1, 6, 13, 0, 0, kDebugClearFileItems, nullptr, nullptr, nullptr, DebugCloseCancel, nullptr, nullptr};
const MenuDef kDebugManualSuspendMenu = {
    1, 1, 10, 0, 0, kDebugManualSuspendItems, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
const MenuDef kDebugOptionBitsMenu = {1,       1,       10,      0,       0,       kDebugOptionBitsItems,
                                      nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

// Turns a list position into a chapter number. Position 5 gives chapter 6, ahead of 5; 61 comes
// after 11 and 62 after 24. Chapters 44, 45 and 58 are left out.
const uint8_t kDebugChapterList[kDebugChapterListCount] = {
    0,  1,  2,  3,  4,  6,  5,  7,  8,  9,  10, 11, 61, 12, 13, 14, 15, 16, 17, 18,
    19, 20, 21, 22, 23, 24, 62, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37,
    38, 39, 40, 41, 42, 43, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 59, 60,
};
static_assert(std::size(kDebugChapterList) == 60);

// Chapters 36 to 60 are not read: their route comes from the R key.
const uint8_t kDebugRouteTable[kDebugRouteTableCount] = {
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1,                    // 0-9
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,           // 10-22
    3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3,           // 23-35
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 36-51
    0, 0, 0, 0, 0, 0, 0, 0, 0,                       // 52-60
    2, 3,                                            // 61, 62
};
// Indexed by chapter number, 0 to 62, not by list position: position 12 is chapter 61, whose route
// is 2.
static_assert(std::size(kDebugRouteTable) == 63);

const uint16_t kDebugWeatherNames[kDebugWeatherCount] = {1683, 1684, 1685, 1686, 1687, 1688, 1689};
static_assert(std::size(kDebugWeatherNames) == 7);
// Each of 0 to 6 occurs once but out of order, so a position is not a kind: position 1 is kind 6.
// Going from kind to position takes a search.
const uint8_t kDebugWeatherKinds[kDebugWeatherCount] = {0, 6, 1, 2, 4, 3, 5};
static_assert(std::size(kDebugWeatherKinds) == 7);

// Indexed by route, with the dashes for 0.
const char* const kDebugRouteLabels[kDebugRouteLabelCount] = {"----------", "ROUTE 1", "ROUTE 2", "ROUTE 3"};
static_assert(std::size(kDebugRouteLabels) == 4);

// Fixed text, so a rebuild doesn't change it.
const char kDebugBuildStamp[] = "2005/02/04(FRI) 16:55:40";
const char kDebugBuildYear[] = "_2003";
const char kDebugStringArgument[] = "mou dame po";
