/*
 * Builds a save image by filling the game's global play state and unit records and having the
 * game's own save code write them out. SaveImage installs the ROM first, since the units point at
 * character and class sheets looked up while it is in place. The cleared game goes in next, then
 * any gifts, and the finished bytes are read back last.
 */
#include "tests/harness/road_cleared_save.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/core/play_state.h"
#include "engine/core/save_header.h"
#include "flow/world_map.h"
#include "rules/save/game_slots.h"
#include "rules/save/save_memory.h"
#include "rules/unit_table.h"
#include "screens/bonus_items.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/main_road_rom.h"
#include "tests/harness/road_battle_rom.h"
#include "tests/harness/road_extras_rom.h"
#include "tests/harness/rules_rom.h"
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
    // The shift binds before the or, so the high byte holds 30 and the word is 0x1E00 | the
    // sword's id.
    unit->items[0] = static_cast<uint16_t>(road_extras_rom::kArenaSword | 30 << 8);
  }
  PutChapterAhead();
  // Saves from the globals, so they must be filled before this call and reset only after it.
  SaveGame(0);
  image.Header([](SaveHeader& header) { header.completionMarks |= 1; });
  for (const int character : {1, 2}) SetCharacterSeenBit(character, nullptr);
  RecordSupportViewed(1, 2, 1);
  // The new game's intro and the three phase songs.
  for (const int song : {3, main_road::kPlayerSong, main_road::kEnemySong, main_road::kOtherSong})
    image.UnlockSong(song);
  gPlayState = {};
  WipeAllUnitRecords();
  ResetWorldMapState();
}

void PutBonusItems(SaveImageBuilder& image, int count) {
  image.Slot({.slot = 1,
              .chapter = main_road::kNextChapter,
              .characters = {1, 2},
              .permanentFlags = {138},
              .chapterAhead = true});
  const int kinds[] = {road_battle::kSword, road_battle::kLance, road_battle::kAxe, road_battle::kVulnerary};
  // A count of zero or less adds nothing, and one above kBonusRecordCount stops at the last
  // record.
  for (int n = 0; n < count && n < kBonusRecordCount; ++n) {
    // The four kinds repeat: n = 5 takes kinds[1], the lance. Bytes not listed start at zero.
    BonusEntryBytes item{kBonusStatusNew, kBonusKindItem, static_cast<uint8_t>(kinds[n % 4])};
    char label[kBonusLabelBytes + 1];
    // The text is cut to kBonusLabelBytes characters at most, and the copy leaves out its
    // terminator.
    std::snprintf(label, sizeof label, "GIFT %d", n + 1);
    std::memcpy(&item[3], label, std::strlen(label));
    image.Bonus(n, item);
  }
}

std::vector<uint8_t> SaveImage(int gifts) {
  EnsureConsoleReady();
  RulesRom rom;
  main_road::PutMainRoadContent(rom);
  rom.Install();
  SaveImageBuilder image;
  PutClearedGame(image);
  if (gifts > 0) PutBonusItems(image, gifts);
  return SaveImageBuilder::Image();
}

}  // namespace road_cleared_save
