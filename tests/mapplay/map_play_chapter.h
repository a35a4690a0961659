// What the map-play end-to-end tests share: the start-up the game runs
// before a chapter, and the unit records a chapter's opening event loads.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "data/rom_table_finder.h"
#include "engine/core/bit_field.h"
#include "engine/core/fast_routines.h"
#include "engine/core/key_state.h"
#include "engine/core/main_loop.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/core/random.h"
#include "engine/display/anim_sprite.h"
#include "engine/display/sprite_layers.h"
#include "engine/sound/music_player.h"
#include "engine/ui/menu.h"
#include "events/event_interpreter.h"
#include "events/event_triggers.h"
#include "mapplay/range_display.h"
#include "port/core/memory_map.h"
#include "rules/chapter_data.h"
#include "rules/flood_fill.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/mapview/move_unit.h"
#include "rules/save/save_memory.h"
#include "rules/unit_create.h"
#include "rules/unit_table.h"
#include "tests/harness/event_script.h"
#include "tests/harness/map/ascii_chapter.h"
#include "tests/harness/map_play_keys.h"
#include "tests/harness/map_play_recorder.h"
#include "tests/harness/range_square_rom.h"
#include "tests/harness/save/faulty_save_ram.h"

// The range squares' frame table, searched for as the program does at start
// (range_square_rom::PutSquares places one); without a single match the
// squares' appear animation has no frames.
inline void FindRangeSquareFrameTable() {
  for (int n = 0; n < kRomTableRowCount; ++n) {
    const RomTableRow& row = kRomTableRows[n];
    if (row.build != BuildRangeSquareFrameTable) continue;
    const RomTableResult found = FindRomTable(row);
    row.build(found.matches == 1 ? ConsoleAddress<const uint8_t>(found.address) : nullptr);
  }
}

// The fast routines, the chapter table and the range squares' frames, sound, save memory, an empty
// process engine and unit table, the options and the random numbers.
inline void BootMapPlayGame() {
  InstallFastRoutines();
  gFastRoutineSlots.movementFill = FillMoveMapFromQueue;
  LoadChapterTable();
  FindRangeSquareFrameTable();
  SoundInit();
  FaultySaveRam::Install();
  InitSaveRamFirstTime();
  ProcSystemInit();
  InitKeyState(gKeyState);
  ResetSpriteAnimPool();
  ResetSpriteLists();
  MoveUnitClearSlots();
  WipeAllUnitRecords();
  GameOptions() = 0;
  logicLock = 0;
  SeedRandom(11);
}

// Appends the record of one unit of `side` at (x, y) to a unit list.
inline void AppendUnitDefinition(std::vector<uint8_t>& list, int character, int unitClass, int side, int x,
                                 int y, const std::vector<int>& items = {}) {
  UnitDefinition definition{};
  definition.character = static_cast<uint8_t>(character);
  definition.unitClass = static_cast<uint8_t>(unitClass);
  WriteBitField(definition.word, 1, 2, static_cast<uint32_t>(side));
  WriteBitField(definition.word, 3, 5, 1);
  WriteBitField(definition.word, 8, 6, static_cast<uint32_t>(x));
  WriteBitField(definition.word, 14, 6, static_cast<uint32_t>(y));
  for (size_t i = 0; i < items.size(); ++i) definition.items[i] = static_cast<uint8_t>(items[i]);
  const auto* raw = reinterpret_cast<const uint8_t*>(&definition);
  list.insert(list.end(), raw, raw + sizeof definition);
}

inline KeyScript TapA() { return KeyScript{}.Tap(kKeyA); }
// Wait and End are the last entries of their menus: Up wraps the hand to
// them from the first.
inline KeyScript LastEntry() { return KeyScript{}.Tap(kKeyUp).Tap(kKeyA); }

// Moves the open menu's hand to the command `itemId` and presses A.
inline KeyScript Pick(int itemId) {
  KeyScript keys;
  const MenuProc* menu = FindMenu();
  if (!menu) return keys;
  for (int i = 0; i < menu->itemCount; ++i) {
    if (menu->items[i]->definition->itemId != itemId) continue;
    for (int n = menu->current; n < i; ++n) keys.Tap(kKeyDown);
    for (int n = menu->current; n > i; --n) keys.Tap(kKeyUp);
    return keys.Tap(kKeyA);
  }
  ADD_FAILURE() << "no command 0x" << std::hex << itemId << " in the open menu";
  return keys;
}

inline bool SelectionRunning() {
  for (const Proc& proc : gProcPool)
    if (ProcIsLive(&proc) && proc.routine == TargetSelectionLoop) return true;
  return false;
}

// Starts the opening event of chapter `chapter`, whose map is loaded.
inline void StartOpeningEvent(int chapter) {
  uint32_t opening;
  std::memcpy(&opening,
              static_cast<const uint8_t*>(GetChapterEventData(chapter)) + kChapterEventOpeningOffset,
              sizeof opening);
  StartEvent(ConsoleAddress<const uint8_t>(opening), kEventKindMap);
}

// The map cursor has reached its target and stands on a tile.
inline bool MapCursorSettled() {
  return gMapScreenState.cursorShownX % 16 == 0 && gMapScreenState.cursorShownY % 16 == 0 &&
         gMapScreenState.cursorShownX == gMapScreenState.cursorTargetX &&
         gMapScreenState.cursorShownY == gMapScreenState.cursorTargetY;
}

// The songs a map-play chapter plays at its phases' starts.
struct MapPlaySongs {
  int player;
  int enemy;
  int other;
};

// The battle chapters' layout: two player units (side 0) and two enemies
// (side 2) on a 15 x 10 map, and the strike values their
// opening events queue for the battles to replay.
constexpr int kBattleChapterSword = 1;
constexpr int kBattleChapterLance = 2;

struct BattleChapterPlacement {
  int id;  // the slot the loading gives it
  int character;
  int side;
  int x, y;
  std::vector<int> items;
};
inline const BattleChapterPlacement kBattleChapterUnits[] = {
    {0x01, 1, 0, 2, 3, {kBattleChapterSword}},
    {0x02, 2, 0, 3, 6, {kBattleChapterLance}},
    {0x81, 3, 2, 6, 4, {kBattleChapterLance}},
    {0x82, 4, 2, 12, 7, {}},
};

inline const std::vector<std::string> kBattleChapterMap = {
    "...............",  //
    "..........f....",  //
    "...............",  //
    "......f........",  //
    "...............",  //
    "...............",  //
    "...............",  //
    "......f....f...",  //
    "...............",  //
    "...............",  //
};

// A value of the event value queue that the battle command turns into one
// strike: side (1 the target's), HP change and attributes.
inline uint32_t QueuedBattleStrike(int side, int damage, int attributes) {
  return static_cast<uint32_t>(side) | static_cast<uint32_t>(damage) << 8 |
         static_cast<uint32_t>(attributes) << 16;
}
constexpr int kQueuedStrikeCritical = 0x0001;
constexpr int kQueuedStrikeMiss = 0x0002;
constexpr int kQueuedStrikeEnd = 0xFF;

// An event that loads the units of the list at `units` (PlaceUnitList) and
// waits until they stand where they go; more commands may follow.
inline EventScript LoadUnitsAndWait(uint32_t units) {
  EventScript script;
  script.OpWord(0x2C, 0, {0}, units).Op(0x30, 0);
  return script;
}

// The chapter the map-play end-to-end tests play, built in the ROM.
class MapPlayChapterTest : public AsciiChapterTest {
 protected:
  // The unit records of `list` and the empty record that ends them, in
  // the ROM; returns their address.
  uint32_t PlaceUnitList(std::vector<uint8_t> list) {
    list.resize(list.size() + sizeof(UnitDefinition), 0);
    return rom_.Builder().Add(list);
  }

  // Chapter `chapter`: its map drawn as `rows` (the legend of TerrainOf),
  // event data whose opening event is the script at `opening`, whose
  // ending event does nothing and whose ten trigger lists are empty, no
  // intro song, and the phase songs `songs`, silent and each with a header
  // of its own. Every event ends through an empty epilogue. `edit` may
  // change the chapter's record before it goes into the ROM.
  void AddMapPlayChapter(int chapter, const std::vector<std::string>& rows, uint32_t opening,
                         const MapPlaySongs& songs, void (*edit)(ChapterInfo&) = nullptr) {
    const uint32_t ending = EventScript().End().Place(rom_.Builder());
    const uint32_t emptyList = rom_.Builder().Add(std::vector<uint8_t>(16, 0));
    std::vector<uint8_t> eventData(kChapterEventDataBytes, 0);
    for (int list = 0; list < 10; ++list) std::memcpy(&eventData[4 * list], &emptyList, 4);
    std::memcpy(&eventData[kChapterEventOpeningOffset], &opening, 4);
    std::memcpy(&eventData[kChapterEventEndingOffset], &ending, 4);

    MapPlan plan;
    plan.width = rows.empty() ? 0 : static_cast<int>(rows[0].size());
    plan.height = static_cast<int>(rows.size());
    for (const std::string& row : rows)
      for (char c : row) plan.numbers.push_back(TerrainOf(c));
    plan.eventData = eventData;
    ChapterInfo info = AddChapterMap(chapter, plan);
    info.playerSong = static_cast<uint16_t>(songs.player);
    info.enemySong = static_cast<uint16_t>(songs.enemy);
    info.otherSong = static_cast<uint16_t>(songs.other);
    info.introSong = 0xFFFF;
    if (edit) edit(info);
    rom_.AddChapter(chapter, info);
    AddSilentSongs(rom_.Builder(), {songs.player, songs.enemy, songs.other});
    EventScript().End().PlaceAt(rom_.Builder(), kEventEpilogueScript);
  }
};
