// A chapter for the preparation screens: a plain map whose player-unit list
// holds `limit` entries, a list of characters fixed for it, player units
// made to order, the interface sounds as silent songs and a screen driver.
#pragma once

#include <cstring>
#include <vector>

#include "engine/core/key_state.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/sound/music_player.h"
#include "flow/world_map.h"
#include "link/link_arena.h"
#include "rules/items.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/unit_create.h"
#include "rules/unit_states.h"
#include "tests/harness/link_arena_texts.h"
#include "tests/harness/map/ascii_chapter.h"
#include "tests/harness/map_play_recorder.h"
#include "tests/harness/menu_texts.h"
#include "tests/harness/readable_font.h"
#include "tests/harness/road_extras_rom.h"
#include "tests/harness/screen_driver.h"
#include "tests/harness/ui/interface_test_support.h"

class PrepScreensTest : public AsciiChapterTest {
 protected:
  static constexpr int kPrepChapter = 1;
  static constexpr int kPrepWeapon = 3;
  static constexpr int kPrepLastCharacter = 50;
  static constexpr uint32_t kPrepForcedList = 0x090A7760;

  // Builds the chapter and installs the ROM; no unit is placed yet.
  void PrepChapter(int limit, const std::vector<int>& fixed = {}) {
    for (int c = 1; c <= kPrepLastCharacter; ++c) rom_.PutCharacter(c, Character(c, 1));
    PutWalkingClass(1, 5, FootCosts());
    rom_.PutItem(kPrepWeapon, Item(kPrepWeapon, kItemWeapon, 0, 40, 10));
    std::vector<uint8_t> list(sizeof(UnitDefinition) * static_cast<size_t>(limit + 1), 0);
    for (int i = 0; i < limit; ++i) list[sizeof(UnitDefinition) * static_cast<size_t>(i)] = 1;
    std::vector<uint8_t> events(64, 0);
    const uint32_t at = rom_.Builder().Add(list);
    for (int n = 0; n < 4; ++n) events[40 + n] = static_cast<uint8_t>(at >> (8 * n));
    std::vector<uint8_t> forced;
    for (int character : fixed) forced.insert(forced.end(), {static_cast<uint8_t>(character), 0, 255, 255});
    forced.insert(forced.end(), {0xFF, 0xFF, 0, 0});
    rom_.PutBytes(kPrepForcedList, forced);
    AddSilentSongs(rom_.Builder(), {101, 102, 106, 107, 108});
    PutHelpBoxGraphics(rom_.Builder());
    PutTestFont(rom_.Builder());
    PutTestFontColours(rom_.Builder());
    if (readScreens_) {
      PutReadableMenuTexts(rom_);
      PutLinkArenaTexts(rom_);
      PutLinkArenaRankingGraphics(rom_.Builder());
      PutLinkArenaWindowGraphics(rom_.Builder());
      PutLinkArenaBlankSpriteSheets(rom_.Builder());
      road_extras_rom::PutLobbyButtonGlows(rom_.Builder());
      PutLinkArenaScorePanels(rom_.Builder());
      PutLinkArenaStandingsBands(rom_.Builder());
      PutReadableFont(rom_.Builder());
      PutReadableWindowSkins(rom_.Builder());
      driver_.WatchText();
    }
    MapPlan plan;
    plan.width = 12;
    plan.height = 10;
    plan.numbers.assign(120, ascii_terrain::kPlain);
    ChapterInfo info = AddChapterMap(kPrepChapter, plan);
    rom_.PutChapterAsset(info.eventDataAsset, rom_.Builder().Add(events));
    rom_.AddChapter(kPrepChapter, info);
    LoadMap(kPrepChapter);
    SoundInit();
    ProcSystemInit();
    InitKeyState(gKeyState);
    WipeAllUnitRecords();
    std::memset(&gMapScreenState, 0, sizeof gMapScreenState);
    gPlayState.chapter = kPrepChapter;
    gPlayState.flags = 0;
    GetWorldMapState().flags = 0;
    driver_.WatchSounds({101, 102, 106, 107, 108});
  }

  // Before PrepChapter: the readable font, window skins, menu and arena texts in
  // place of the test font, and the text of every screen in the driver's
  // log.
  void ReadScreens() { readScreens_ = true; }

  // Player unit `id` of character `character` (default: the id), level 1,
  // carrying a weapon it can wield.
  static MapUnit* PrepUnit(int id, uint32_t state = 0, int character = 0) {
    MapUnit* unit = UnitBySlot(id);
    WipeUnitRecord(unit);
    unit->character = CharacterSheetOf(character ? character : id);
    unit->unitClass = ClassSheetOf(1);
    unit->level = 1;
    unit->maxHp = unit->hp = 20;
    unit->weaponExp[0] = 200;
    unit->items[0] = kPrepWeapon | 30 << 8;
    unit->state = state;
    return unit;
  }

  // For the link arena's battles, before PrepChapter: its map (chapter 58,
  // plain, 15 x 11), text 242, and a class whose units walk like the foot
  // class and earn experience, with the battle animations `anims` names
  // (0: none).
  void PrepLinkArenaBattle(int fighterClass, uint32_t anims = 0) {
    MapPlan plan;
    plan.width = 15;
    plan.height = 11;
    plan.numbers.assign(static_cast<size_t>(plan.width * plan.height), ascii_terrain::kPlain);
    rom_.AddChapter(kLinkArenaChapter, AddChapterMap(kLinkArenaChapter, plan));
    rom_.SetText(242, "----");
    ClassSheet fighter = Class(fighterClass);
    fighter.movement = 5;
    fighter.expFactor = 3;
    fighter.battleAnims = anims;
    rom_.AddClassMoveCosts(fighter, FootCosts(), FootCosts(), FootCosts());
    rom_.PutClass(fighterClass, fighter);
  }

  void Tap(uint16_t keys, int after = 6) { driver_.Play(KeyScript().Tap(keys, after)); }
  std::vector<int> Sounds() {
    std::vector<int> sounds = driver_.Values(ScreenEvent::kSound);
    driver_.Clear();
    return sounds;
  }

  ScreenDriver driver_;
  bool readScreens_ = false;
};
