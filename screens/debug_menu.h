// The debug menu: a developer's menu that starts the game, resumes it or
// re-initialises the file, and a map menu that picks a chapter, the weather,
// the fog, the completed-game count and more. Nothing in the game opens it.
#pragma once

#include <cstdint>

#include "engine/ui/menu.h"

// Where the menu keeps its values (the debug-information flag and the
// weather choice have no home in the game's own data).
struct DebugMenuState {
  uint8_t chapterIndex;  // into the chapter list
  uint8_t route;         // the route a started chapter gets
  uint8_t debugInfo;     // 0 or 1
  uint8_t weather;       // selector 0..6
};
extern DebugMenuState gDebugMenu;

// The debug start: main loop and handlers, backdrop, build stamp and the main menu.
void StartDebugMenu();

// The chapter select's step: Left and Right move through the list with wrap;
// R held sends chapters 36 to 60 on route 3 instead of 2.
void DebugChapterSelectStep(uint16_t repeated, uint16_t held);
int DebugChapterRoute(int chapter, bool rHeld);
// The completed-game count: Left and Right move it within 0..12 and the save
// header is rewritten to hold that many clear marks.
int DebugChangeClearCount(uint16_t repeated);

// Openers nothing calls.
MenuAction DebugOpenMapMenu(MenuProc* menu, MenuItemProc* item);
MenuAction DebugOpenManualSuspendMenu(MenuProc* menu, MenuItemProc* item);
MenuAction DebugOpenOptionBitsMenu(MenuProc* menu, MenuItemProc* item);
MenuAction DebugOpenSaveSlotPicker(MenuProc* menu, MenuItemProc* item);
MenuAction DebugStartTeamNameEntry(MenuProc* menu, MenuItemProc* item);
// New games saved into slot 0, for chapter 1 or the selected chapter and
// route (L held: the difficulty bit); both answer 2.
int DebugNewGameChapter1();
int DebugNewGameSelectedChapter();
// The chapter line drawn at a menu item's place rather than its own.
void DebugChapterLineAtItem(MenuProc* menu, MenuItemProc* item);
// A song selector over the sound room's table, from the playing song.
int DebugSongSelectorStart();
int DebugSongSelectorStep(int index, uint16_t pressed);
const char* DebugSongName(int index);

// Menu callbacks of the tables.
void DebugMainMenuInit(MenuProc* menu);
void DebugMainMenuEnd(MenuProc* menu);
void DebugMapMenuInit(MenuProc* menu);
uint8_t DebugResumeAvailability(const MenuItemDef* item, int index);
uint8_t DebugManualResumeAvailability(const MenuItemDef* item, int index);
MenuAction DebugReleaseEntrySelect(MenuProc* menu, MenuItemProc* item);
MenuAction DebugResumeSelect(MenuProc* menu, MenuItemProc* item);
MenuAction DebugGreyedSelect(MenuProc* menu, MenuItemProc* item);
MenuAction DebugFileInitSelect(MenuProc* menu, MenuItemProc* item);
MenuAction DebugNoActionSelect(MenuProc* menu, MenuItemProc* item);
MenuAction DebugCloseSelect(MenuProc* menu, MenuItemProc* item);
MenuAction DebugCloseCancel(MenuProc* menu, MenuItemProc* item);
void DebugChapterDraw(MenuProc* menu, MenuItemProc* item);
MenuAction DebugChapterIdle(MenuProc* menu, MenuItemProc* item);
MenuAction DebugStartChapterSelect(MenuProc* menu, MenuItemProc* item);
void DebugInfoDraw(MenuProc* menu, MenuItemProc* item);
MenuAction DebugInfoIdle(MenuProc* menu, MenuItemProc* item);
void DebugWeatherDraw(MenuProc* menu, MenuItemProc* item);
MenuAction DebugWeatherIdle(MenuProc* menu, MenuItemProc* item);
void DebugFogDraw(MenuProc* menu, MenuItemProc* item);
MenuAction DebugFogIdle(MenuProc* menu, MenuItemProc* item);
void DebugClearCountDraw(MenuProc* menu, MenuItemProc* item);
MenuAction DebugClearCountIdle(MenuProc* menu, MenuItemProc* item);
MenuAction DebugClearFileSelect(MenuProc* menu, MenuItemProc* item);
MenuAction DebugClearFileConfirmSelect(MenuProc* menu, MenuItemProc* item);
MenuAction DebugSleepSelect(MenuProc* menu, MenuItemProc* item);
void DebugOptionBitsDraw(MenuProc* menu, MenuItemProc* item);
MenuAction DebugOptionBitsIdle(MenuProc* menu, MenuItemProc* item);
