// The debug menu's program tables: its menus, the chapter select's list,
// the route of each chapter, the weather choices and its strings.
#pragma once

#include <cstdint>

#include "engine/ui/menu.h"

constexpr int kDebugChapterListCount = 60;
constexpr int kDebugRouteTableCount = 63;
constexpr int kDebugWeatherCount = 7;
constexpr int kDebugRouteLabelCount = 4;

extern const uint8_t kDebugChapterList[kDebugChapterListCount];
extern const uint8_t kDebugRouteTable[kDebugRouteTableCount];
extern const uint16_t kDebugWeatherNames[kDebugWeatherCount];
extern const uint8_t kDebugWeatherKinds[kDebugWeatherCount];
extern const char* const kDebugRouteLabels[kDebugRouteLabelCount];

constexpr uint16_t kDebugOffTextId = 2091;
constexpr uint16_t kDebugOnTextId = 2092;
constexpr uint16_t kDebugClearCountTextId = 1690;
constexpr uint16_t kDebugOptionValueNames[3] = {1673, 1674, 1675};

extern const char kDebugBuildStamp[];
extern const char kDebugBuildYear[];
extern const char kDebugStringArgument[];

extern const MenuDef kDebugMainMenu;
extern const MenuDef kDebugMapMenu;
extern const MenuDef kDebugClearFileMenu;
extern const MenuDef kDebugManualSuspendMenu;
extern const MenuDef kDebugOptionBitsMenu;
