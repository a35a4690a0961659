#include "tests/harness/road_cleared_save.h"

#include <cstdint>

#include "engine/core/play_state.h"
#include "engine/core/save_header.h"
#include "rules/save/game_slots.h"
#include "rules/save/save_memory.h"
#include "rules/unit_table.h"
#include "tests/harness/main_road_rom.h"
#include "tests/harness/road_extras_rom.h"
#include "tests/harness/save_image_builder.h"

namespace road_cleared_save {

void PutClearedGame(SaveImageBuilder& image) {
  gPlayState = {};
  gPlayState.chapter = main_road::kNextChapter;
  WipeAllUnitRecords();
  for (int character = 1; character <= 2; ++character) {
    MapUnit* unit = UnitBySlot(character);
    unit->character = CharacterSheetOf(character);
    unit->unitClass = ClassSheetOf(main_road::kFootClass);
    unit->level = 3;
    unit->maxHp = unit->hp = 18;
    unit->power = 14;
    unit->skill = 20;
    unit->weaponExp[0] = 31;
    unit->items[0] = static_cast<uint16_t>(road_extras_rom::kArenaSword | 30 << 8);
  }
  SaveGame(0);
  image.Header([](SaveHeader& header) { header.completionMarks |= 1; });
  for (const int character : {1, 2}) SetCharacterSeenBit(character, nullptr);
  RecordSupportViewed(1, 2, 1);
  // The new game's intro and the three phase songs.
  for (const int song : {3, main_road::kPlayerSong, main_road::kEnemySong, main_road::kOtherSong})
    image.UnlockSong(song);
  gPlayState = {};
  WipeAllUnitRecords();
}

}  // namespace road_cleared_save
