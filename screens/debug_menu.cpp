/*
 * Opens the debug menus and carries out their rows: picking a chapter, resuming a suspended game,
 * changing weather, fog, clear marks and option bits. StartDebugMenu sets up the frame loop and
 * display and opens the main menu, from which the other menus are reached. For a row, a draw
 * routine paints its text, an idle routine reads the keys and repaints it, and a select routine
 * acts and answers with a MenuAction that tells the menu whether to close. The picked chapter,
 * route, weather and info switch are kept in gDebugMenu between those calls, while fog, option
 * bits and clear count are read back from the game's own data.
 */
#include "screens/debug_menu.h"

#include "data/debug_menu_tables.h"
#include "data/sound_room_songs.h"
#include "engine/core/ewram_data.h"
#include "engine/core/interrupts.h"
#include "engine/core/key_state.h"
#include "engine/core/main_loop.h"
#include "engine/core/play_clock.h"
#include "engine/core/play_state.h"
#include "engine/core/random.h"
#include "engine/core/save_header.h"
#include "engine/display/palette.h"
#include "engine/display/scanline_effects.h"
#include "engine/display/screen_effects.h"
#include "engine/display/shadows.h"
#include "engine/sound/music_control.h"
#include "engine/text/debug_text.h"
#include "engine/text/line.h"
#include "engine/text/messages.h"
#include "engine/ui/window.h"
#include "events/text/dialogue_box.h"
#include "events/text/face_slots.h"
#include "flow/chapter_start.h"
#include "flow/game_controller.h"
#include "flow/world_map.h"
#include "link/team_name_entry.h"
#include "mapplay/map_fade.h"
#include "port/core/firmware.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "rules/chapter_data.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_layers.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/mapview/map_sprites.h"
#include "rules/mapview/weather.h"
#include "rules/save/game_slots.h"
#include "rules/save/play_records.h"
#include "rules/save/save_memory.h"
#include "rules/save/suspend_save.h"
#include "rules/unit_table.h"
#include "screens/save_menu.h"
#include "screens/sound_room.h"

// Outlives the menus that use it. An index may lie outside its table until an idle routine has
// run, so the draw and select routines reduce it modulo the table size before reading.
EWRAM_DATA DebugMenuState gDebugMenu;

namespace {

constexpr MenuAction kDebugAnswerClose = 7;      // close with sound 106
constexpr MenuAction kDebugAnswerRefused = 8;    // sound 107
constexpr MenuAction kDebugAnswerCloseAll = 23;  // close, sound 106, clear the menu layers
// The caller is already closed: a second close would end the menu opened in
// its place.
constexpr MenuAction kDebugAnswerClosedAlready = kDebugAnswerCloseAll & ~kMenuActionClose;
constexpr int kDebugSuspendEntry = 3;        // the suspend block
constexpr int kDebugManualSuspendEntry = 4;  // never valid
constexpr int kDebugMaxClearMarks = 12;
constexpr int kDebugChapterColumn = 7;
constexpr int kDebugChapterRow = 2;
constexpr int kDebugLineSpaces = 20;
constexpr int kDebugLastFixedRouteChapter = 35;
constexpr uint16_t kDebugSleepWakeKeys = 0x300;  // L and R together
// Easily confused with the next constant: this one is compared with GetChapterNodeKind(), while
// the next is the vision DebugFogIdle then sets.
constexpr int kDebugFogNodeKind = 2;
constexpr int kDebugNodeKindFog = 3;
// The backdrop's tiles, clear of the debug font and the menus' text.
constexpr uint32_t kDebugBackdropTiles = kVramBase + 0xB000;

// The fog vision set as the map's events set it: the unit and fog maps
// rebuilt, the map and its units redrawn, and the change faded in from the
// picture before it.
void SetFogVision(int vision) {
  // Must come before fogVision changes: background 2 takes the picture with the old vision,
  // background 3 is drawn below with the new one, and the fade runs between the two.
  RenderMapBg2();
  gPlayState.fogVision = static_cast<uint8_t>(vision);
  RefreshUnitAndFogMaps();
  RefreshUnitSprites();
  RenderMapBg3();
  StartMapFade(0);
}

// Bits 2 and 3 of `layers` choose the background, since the shift binds tighter than the mask. Map
// rows are 32 entries wide, so an item at row 3, column 7 starts at entry 103.
uint16_t* ItemMap(MenuProc* menu, MenuItemProc* item) {
  return BgMapBuffer(menu->layers >> 2 & 3) + item->row * 32 + item->column;
}

// The item's name at x 8 and a value text at x.
void DrawNameAndValue(MenuProc* menu, MenuItemProc* item, int x, int color, const char* value) {
  ClearTextLine(&item->textLine);
  DrawTextAt(&item->textLine, 8, 0, GetMessageText(item->definition->nameId));
  DrawTextAt(&item->textLine, x, color, value);
  PutTextLineOnMap(&item->textLine, ItemMap(menu, item));
}

const char* OnOffText(bool on) { return GetMessageText(on ? kDebugOnTextId : kDebugOffTextId); }

// Writes two map rows: the chapter's name and, under it, the route label. Both are blanked for 20
// cells first, or the end of a longer name would stay behind a shorter one. A chapter without info
// or name leaves the upper row blank.
void DrawChapterLine(uint16_t* map, int chapter, int route) {
  char spaces[kDebugLineSpaces + 1];
  for (int n = 0; n < kDebugLineSpaces; ++n) spaces[n] = ' ';
  spaces[kDebugLineSpaces] = 0;
  FormatDebugChars(map, spaces);
  FormatDebugChars(map + 32, spaces);
  if (const ChapterInfo* info = GetChapterInfo(chapter); info != nullptr && info->name != nullptr)
    FormatDebugChars(map, info->name);
  FormatDebugChars(map + 32, kDebugRouteLabels[route & 3]);
  RequestBgMapUpload(1);
  RequestPaletteUpload();
}

uint16_t* ChapterLineMap() { return BgMapBuffer(0) + kDebugChapterRow * 32 + kDebugChapterColumn; }

}  // namespace

// --- Start and openers.

void StartDebugMenu() {
  // The frame loop and the vertical-blank handler go in before any menu or graphics work that
  // depends on them being run each frame.
  InstallMainLoopRoutine(MainLoopFrame);
  InstallVBlankHandler(VBlankInterruptHandler);
  ReloadMapGraphics();
  InitDebugTextBg(2, 0);
  SetDialogueStringArg(kDebugStringArgument);
  MenuProc* menu = OpenMenuDefault(&kDebugMainMenu);
  // The flag is raised just for the backdrop's start and dropped right after, so the rest of the
  // map code does not see it set from here.
  gMapScreenState.flags |= kMapFlagLinkArena;
  // The backdrop takes the default bank, as the other menus' backdrops do:
  // banks 0 and 1 hold the debug font's colours (colour 2 of bank 0 white)
  // and the menus'.
  StartScrollingBackdrop(menu != nullptr ? menu->proc : nullptr, ConsoleAddress<void>(kDebugBackdropTiles),
                         -1);
  gMapScreenState.flags &= static_cast<uint8_t>(~kMapFlagLinkArena);
  // Rows 18 and 19 are the last two of the 20 tile rows the screen shows.
  uint16_t* map = BgMapBuffer(2);
  FormatDebugChars(map + 18 * 32 + 2, kDebugBuildYear);
  FormatDebugChars(map + 19 * 32 + 2, kDebugBuildStamp);
}

// The old menu is closed and the text layers cleared before the new menu opens; clearing
// afterwards would wipe the new menu's text.
MenuAction DebugOpenMapMenu(MenuProc* menu, MenuItemProc*) {
  CloseMenu(menu);
  ClearTextLayers();
  OpenMenuDefault(&kDebugMapMenu);
  InitDebugTextBg(2, 0);
  return kDebugAnswerClosedAlready;
}

MenuAction DebugOpenManualSuspendMenu(MenuProc*, MenuItemProc*) {
  OpenMenuDefault(&kDebugManualSuspendMenu);
  return kDebugAnswerCloseAll;
}

MenuAction DebugOpenOptionBitsMenu(MenuProc*, MenuItemProc*) {
  OpenMenuDefault(&kDebugOptionBitsMenu);
  return kDebugAnswerCloseAll;
}

// --- The main menu.

void DebugMainMenuInit(MenuProc*) {
  RequestBgMapUpload(1);
  SaveBlockInfo info{};
  int left = 20;
  int right = 2;
  // The two face numbers are 20 and 2 unless block 3 can be read and the low four bits of c + (c
  // >> 16) are zero. Then the checksum's two low bytes each give a number from 1 to 100. For
  // 0x0001640F the test sum ends in 0, the left face is 15 + 1 = 16 and the right one 100 % 100 +
  // 1 = 1.
  if (ReadSaveBlockInfo(&info, 3)) {
    const uint32_t c = info.checksum;
    if (((c + (c >> 16)) & 0xF) == 0) {
      left = static_cast<int>((c & 0xFF) % 100 + 1);
      right = static_cast<int>(((c >> 8) & 0xFF) % 100 + 1);
    }
  }
  StartFace(0, left, 32, 80, 259);
  StartFace(1, right, 208, 80, 258);
}

void DebugMainMenuEnd(MenuProc*) {
  EndFaceSlot(0);
  EndFaceSlot(1);
  // Clears the enable bits of the four backgrounds and the sprites. With colour 0 set to black
  // below, the screen stays black until the next screen turns its layers on.
  gDisplayRegisterShadow.displayControl &= static_cast<uint16_t>(~0x1F00);
  gPaletteBuffer[0] = 0;
  RequestPaletteUpload();
}

uint8_t DebugResumeAvailability(const MenuItemDef*, int) {
  return IsSuspendSaveValid(kDebugSuspendEntry) ? kMenuItemUsable : kMenuItemGreyed;
}

uint8_t DebugManualResumeAvailability(const MenuItemDef*, int) {
  return IsSuspendSaveValid(kDebugManualSuspendEntry) ? kMenuItemUsable : kMenuItemGreyed;
}

MenuAction DebugReleaseEntrySelect(MenuProc*, MenuItemProc*) {
  StartGameCtrl();
  return kDebugAnswerClose;
}

MenuAction DebugResumeSelect(MenuProc*, MenuItemProc* item) {
  // A greyed row can still be selected, so the check is repeated here; without it an invalid
  // suspend block would be loaded.
  if (item->availability == kMenuItemGreyed) return kDebugAnswerRefused;
  // The suspended game has to be in memory before the controller restarts and continues from it.
  LoadSuspendedGame(kDebugSuspendEntry);
  RestartGameCtrlAtLabel8();
  return kDebugAnswerCloseAll;
}

MenuAction DebugGreyedSelect(MenuProc*, MenuItemProc*) { return kDebugAnswerRefused; }

MenuAction DebugFileInitSelect(MenuProc*, MenuItemProc*) {
  EndGameCtrlWait();
  RestartGameCtrlAtLabel18();
  return kDebugAnswerCloseAll;
}

// Answers 0, as the idle routines do, so the menu stays open.
MenuAction DebugNoActionSelect(MenuProc*, MenuItemProc*) { return 0; }
MenuAction DebugCloseSelect(MenuProc*, MenuItemProc*) { return kDebugAnswerCloseAll; }
MenuAction DebugCloseCancel(MenuProc*, MenuItemProc*) { return kDebugAnswerCloseAll; }

// --- The map menu.

void DebugMapMenuInit(MenuProc*) {
  gDebugMenu.route = gPlayState.route;
  if (const ChapterInfo* info = GetChapterInfo(0); info != nullptr && info->name != nullptr)
    FormatDebugChars(BgMapBuffer(0) + 3 * 32 + kDebugChapterColumn, info->name);
  RequestBgMapUpload(1);
}

// Chapters up to 35, and 61 and 62, take their route from the table, which must therefore reach
// index 62. For the others R decides: chapter 36 gives 2, or 3 with R held.
int DebugChapterRoute(int chapter, bool rHeld) {
  if (chapter <= kDebugLastFixedRouteChapter || chapter == 61 || chapter == 62)
    return kDebugRouteTable[chapter];
  return rHeld ? 3 : 2;
}

// Moves through the chapter list with wrap-around: Right on the last entry goes to 0, Left on 0 to
// the last. The route is worked out again on every call, so pressing or releasing R changes it
// without moving the cursor.
void DebugChapterSelectStep(uint16_t repeated, uint16_t held) {
  DebugMenuState& d = gDebugMenu;
  if (repeated & kKeyRight)
    d.chapterIndex = static_cast<uint8_t>((d.chapterIndex + 1) % kDebugChapterListCount);
  if (repeated & kKeyLeft)
    d.chapterIndex =
        static_cast<uint8_t>(d.chapterIndex == 0 ? kDebugChapterListCount - 1 : d.chapterIndex - 1);
  // Catches an index that was already out of range; the table read below relies on it.
  if (d.chapterIndex >= kDebugChapterListCount) d.chapterIndex = 0;
  d.route = static_cast<uint8_t>(DebugChapterRoute(kDebugChapterList[d.chapterIndex], (held & kKeyR) != 0));
}

// The row shows the chapter line (at its fixed place, over the row) and no
// label of its own.
void DebugChapterDraw(MenuProc*, MenuItemProc*) {
  DrawChapterLine(ChapterLineMap(), kDebugChapterList[gDebugMenu.chapterIndex % kDebugChapterListCount],
                  gDebugMenu.route);
}

void DebugChapterLineAtItem(MenuProc* menu, MenuItemProc* item) {
  DrawChapterLine(ItemMap(menu, item), kDebugChapterList[gDebugMenu.chapterIndex % kDebugChapterListCount],
                  gDebugMenu.route);
}

// The step leaves the index in range, so the table is read here without the modulo the draw
// routines use. The line is repainted on every call, which also shows a route changed by R alone.
MenuAction DebugChapterIdle(MenuProc*, MenuItemProc*) {
  DebugChapterSelectStep(gKeyState->repeated, gKeyState->held);
  DrawChapterLine(ChapterLineMap(), kDebugChapterList[gDebugMenu.chapterIndex], gDebugMenu.route);
  return 0;
}

// Takes the chapter and route last settled by DebugChapterIdle and puts them in the play state in
// place of the current ones.
MenuAction DebugStartChapterSelect(MenuProc*, MenuItemProc*) {
  EndGameCtrlWait();
  gPlayState.chapter = kDebugChapterList[gDebugMenu.chapterIndex % kDebugChapterListCount];
  gPlayState.route = gDebugMenu.route;
  ResetUnitsForNextChapter();
  uint8_t& byte = gPlayState.eventPending[0];  // byte 0x4A of the record
  // Sets the three-bit field in bits 1 to 3 to 2 and keeps the other bits: 0xFF becomes 0xF1 |
  // 0x04 = 0xF5.
  byte = static_cast<uint8_t>((byte & ~0x0E) | 2 << 1);
  return kDebugAnswerCloseAll;
}

void DebugInfoDraw(MenuProc* menu, MenuItemProc* item) {
  DrawNameAndValue(menu, item, 64, 0, OnOffText(gDebugMenu.debugInfo != 0));
}

// A, Left and Right all flip the same switch, since it has just two states.
MenuAction DebugInfoIdle(MenuProc* menu, MenuItemProc* item) {
  if (!(gKeyState->newPresses & (kKeyA | kKeyRight | kKeyLeft))) return 0;
  gDebugMenu.debugInfo ^= 1;
  DebugInfoDraw(menu, item);
  InitDebugTextSprites(-1, 9);
  return 0;
}

void DebugWeatherDraw(MenuProc* menu, MenuItemProc* item) {
  DrawNameAndValue(menu, item, 64, 0,
                   GetMessageText(kDebugWeatherNames[gDebugMenu.weather % kDebugWeatherCount]));
}

// The index wraps at both ends. The row is repainted on every call, but SetWeather runs just on a
// Left or Right press, so resting the cursor here leaves the map's weather alone.
MenuAction DebugWeatherIdle(MenuProc* menu, MenuItemProc* item) {
  DebugMenuState& d = gDebugMenu;
  const uint16_t pressed = gKeyState->newPresses;
  if (pressed & kKeyRight)
    d.weather = static_cast<uint8_t>(d.weather == 0 ? kDebugWeatherCount - 1 : d.weather - 1);
  if (pressed & kKeyLeft) d.weather = static_cast<uint8_t>((d.weather + 1) % kDebugWeatherCount);
  d.weather %= kDebugWeatherCount;
  DebugWeatherDraw(menu, item);
  if (pressed & (kKeyLeft | kKeyRight)) SetWeather(kDebugWeatherKinds[d.weather]);
  return 0;
}

void DebugFogDraw(MenuProc* menu, MenuItemProc* item) {
  DrawNameAndValue(menu, item, 64, 0, OnOffText(gPlayState.fogVision != 0));
}

MenuAction DebugFogIdle(MenuProc* menu, MenuItemProc* item) {
  // Presses are ignored while a map fade runs, because SetFogVision would start another over the
  // picture still being faded.
  if (!(gKeyState->newPresses & (kKeyA | kKeyRight | kKeyLeft)) || IsMapFadeActive()) return 0;
  // Fog that is on goes to 0. Fog that is off takes the chapter's own vision, or 3 when the node
  // kind is 2, whatever the chapter says.
  int vision = 0;
  if (gPlayState.fogVision == 0) {
    const ChapterInfo* info = GetChapterInfo(gPlayState.chapter);
    vision = info != nullptr ? info->fogVision : 0;
    if (GetChapterNodeKind() == kDebugFogNodeKind) vision = kDebugNodeKindFog;
  }
  SetFogVision(vision);
  DebugFogDraw(menu, item);
  return 0;
}

// Returns the number of clear marks after the keys, held between 0 and 12. On a press the marks
// are not edited but rebuilt as ids 1 to n, so earlier ids are lost: three marks and Right give
// ids 1, 2, 3 and 4. Without a press the save header is not written.
int DebugChangeClearCount(uint16_t repeated) {
  int n = CountHeaderClearMarks();
  if (repeated & kKeyLeft) n = n > 0 ? n - 1 : 0;
  if (repeated & kKeyRight) n = n < kDebugMaxClearMarks ? n + 1 : kDebugMaxClearMarks;
  if (!(repeated & (kKeyLeft | kKeyRight))) return n;
  SaveHeader header{};
  ReadSaveHeader(&header);
  // All marks are zeroed first, since IsNewClearMark looks for a free byte and would otherwise add
  // to the old ones.
  for (uint8_t& mark : header.clearMarks) mark = 0;
  for (int id = 1; id <= n; ++id) IsNewClearMark(&header, id);  // fills the first free byte
  // Bit 0 follows the count: set with at least one mark, cleared with none. The other completion
  // bits are kept.
  header.completionMarks = static_cast<uint8_t>((header.completionMarks & ~1) | (n > 0 ? 1 : 0));
  WriteSaveHeader(&header);
  return n;
}

// The number shown is one more than the marks stored: an empty header shows 1, the maximum of 12
// shows 13.
void DebugClearCountDraw(MenuProc* menu, MenuItemProc* item) {
  ClearTextLine(&item->textLine);
  DrawTextAt(&item->textLine, 8, 0, GetMessageText(item->definition->nameId));
  // The count in the colour of numbers, its last digit at x 64, right
  // before the word at 72.
  DrawNumberAt(&item->textLine, 64, 2, CountHeaderClearMarks() + 1);
  DrawTextAt(&item->textLine, 72, 0, GetMessageText(kDebugClearCountTextId));
  PutTextLineOnMap(&item->textLine, ItemMap(menu, item));
}

MenuAction DebugClearCountIdle(MenuProc* menu, MenuItemProc* item) {
  if (!(gKeyState->repeated & (kKeyLeft | kKeyRight))) return 0;
  DebugChangeClearCount(gKeyState->repeated);
  DebugClearCountDraw(menu, item);
  return 0;
}

MenuAction DebugClearFileSelect(MenuProc*, MenuItemProc*) {
  OpenMenuDefault(&kDebugClearFileMenu);
  return kDebugAnswerClose;
}

// The order matters: the clear is recorded, the flag dropped and the units reset before SaveGame,
// so the file holds the finished state. The reset comes last, as it discards whatever is still
// only in memory, and control does not come back to give an answer.
MenuAction DebugClearFileConfirmSelect(MenuProc*, MenuItemProc*) {
  RecordGameClearInHeader();
  gPlayState.flags &= static_cast<uint8_t>(~0x10);
  ResetUnitsForNextChapter();
  SaveGame(GetLastSaveSlot());
  BiosSoftReset();
}

MenuAction DebugSleepSelect(MenuProc*, MenuItemProc*) {
  EnterSleepMode(kDebugSleepWakeKeys);
  return kDebugAnswerCloseAll;
}

// --- The option-bits menu: rows 8 and 9 hold two-bit fields of the options word.

namespace {

// Item 8 uses bits 23 and 24 of the options word, and any other item bits 25 and 26.
int OptionBitsShift(const MenuItemProc* item) { return item->definition->itemId == 8 ? 23 : 25; }

}  // namespace

void DebugOptionBitsDraw(MenuProc* menu, MenuItemProc* item) {
  const int value = static_cast<int>(GameOptions() >> OptionBitsShift(item) & 3);
  ClearTextLine(&item->textLine);
  DrawTextAt(&item->textLine, 4, 0, GetMessageText(item->definition->nameId));
  // The two-bit field can hold 3, but the names run from 0 to 2, so 3 is shown with the last name.
  DrawTextAt(&item->textLine, 30, 2, GetMessageText(kDebugOptionValueNames[value > 2 ? 2 : value]));
  PutTextLineOnMap(&item->textLine, ItemMap(menu, item));
}

// The value stops at 0 and 2 instead of wrapping. The field is cleared before the new value is put
// in, so its neighbours keep their bits: for item 8, Right on value 1 turns bits 23 and 24 from 01
// to 10. A stored 3 stays until a key is pressed, and then becomes 2 in either direction.
MenuAction DebugOptionBitsIdle(MenuProc* menu, MenuItemProc* item) {
  const uint16_t pressed = gKeyState->newPresses;
  const int shift = OptionBitsShift(item);
  int value = static_cast<int>(GameOptions() >> shift & 3);
  if (pressed & kKeyLeft) value = value > 0 ? value - 1 : 0;
  if (pressed & (kKeyRight | kKeyA)) value = value < 2 ? value + 1 : 2;
  GameOptions() = (GameOptions() & ~(3u << shift)) | static_cast<uint32_t>(value) << shift;
  if (pressed & (kKeyLeft | kKeyRight | kKeyA)) DebugOptionBitsDraw(menu, item);
  return 0;
}

// --- Routines nothing calls: the save-slot picker, new games and the song selector.

// Both start in tree 3: the menu closes with their answer, and a child of
// its process would end with it.
MenuAction DebugOpenSaveSlotPicker(MenuProc*, MenuItemProc*) {
  StartSaveSlotPicker(nullptr);
  return kDebugAnswerCloseAll;
}

MenuAction DebugStartTeamNameEntry(MenuProc*, MenuItemProc*) {
  StartTeamNameEntry(nullptr);
  return kDebugAnswerCloseAll;
}

namespace {

constexpr int kDebugNewGameNameId = 588;

// A fresh game in mode 0 (`hardMode` from L held in the selected chapter's
// variant), saved into slot 0 at `chapter`.
int StartDebugNewGame(int chapter, int route, bool hardMode) {
  SeedRandom(static_cast<int>(ReadPlayFrameCounter()));
  WipeAllUnitRecords();
  InitNewGameSave(kNoGameSlot, hardMode, 0, 0);
  CopyToTempStringBuffer(GetMessageText(kDebugNewGameNameId));
  gPlayState.chapter = static_cast<uint8_t>(chapter);
  // A negative route leaves the play state's route as it is; DebugNewGameChapter1 passes -1 for
  // this.
  if (route >= 0) gPlayState.route = static_cast<uint8_t>(route);
  // Saved before the units are reset, with the chapter and route already set, so slot 0 opens at
  // the chosen chapter.
  SaveGame(0);
  ResetUnitsForNextChapter();
  return 2;
}

}  // namespace

int DebugNewGameChapter1() { return StartDebugNewGame(1, -1, false); }

int DebugNewGameSelectedChapter() {
  return StartDebugNewGame(kDebugChapterList[gDebugMenu.chapterIndex % kDebugChapterListCount],
                           gDebugMenu.route, (gKeyState->held & kKeyL) != 0);
}

// Gives the list position of the song now playing, so the selector opens on it, or 0 when that
// song is not in the list.
int DebugSongSelectorStart() {
  const int playing = GetPlayingSongId();
  for (int k = 0; k < CountSoundRoomSongs(); ++k) {
    if (kSoundRoomSongs[k].song == playing) return k;
  }
  return 0;
}

// Stops at both ends of the list. In an empty list `last` is -1, so index 0 does not move.
int DebugSongSelectorStep(int index, uint16_t pressed) {
  const int last = CountSoundRoomSongs() - 1;
  if ((pressed & kKeyLeft) && index > 0) --index;
  if ((pressed & kKeyRight) && index < last) ++index;
  return index;
}

// The index is not checked: it must be a list position such as the two routines above give for a
// list that is not empty.
const char* DebugSongName(int index) {
  return GetMessageText(static_cast<int>(kSoundRoomSongs[index].nameId));
}
