// What the map-play end-to-end tests share: the start-up the game runs
// before a chapter, and the unit records a chapter's opening event loads.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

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
#include "rules/chapter_data.h"
#include "rules/flood_fill.h"
#include "rules/map_screen_state.h"
#include "rules/move_unit.h"
#include "rules/save_memory.h"
#include "rules/unit_create.h"
#include "rules/unit_table.h"
#include "tests/rules/faulty_save_ram.h"

// The fast routines, the chapter table, sound, save memory, an empty
// process engine and unit table, the options and the random numbers.
inline void BootMapPlayGame() {
  InstallFastRoutines();
  gFastRoutineSlots.movementFill = FillMoveMapFromQueue;
  LoadChapterTable();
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

// The map cursor has reached its target and stands on a tile.
inline bool MapCursorSettled() {
  return gMapScreenState.cursorShownX % 16 == 0 && gMapScreenState.cursorShownY % 16 == 0 &&
         gMapScreenState.cursorShownX == gMapScreenState.cursorTargetX &&
         gMapScreenState.cursorShownY == gMapScreenState.cursorTargetY;
}
