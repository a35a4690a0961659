// A preparations round played headless by injected keys: six player units
// (character 3 fixed in the formation by the ROM's list) and a chapter on a
// plain 15 x 10 map that deploys four, whose opening event loads the army
// and issues command 0x3E. The end-to-end tests of the preparation screens
// share it: the chapter's number and the army's items are theirs to choose.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/display/palette.h"
#include "flow/chapter_start.h"
#include "mapplay/camera_glide.h"
#include "rules/unit_states.h"
#include "screens/prep_main_menu.h"
#include "screens/prep_menu_list.h"
#include "screens/preparations.h"
#include "tests/harness/choice_screens_rom.h"
#include "tests/harness/menu_texts.h"
#include "tests/harness/prep_header_rom.h"
#include "tests/harness/readable_font.h"
#include "tests/harness/screen_driver.h"
#include "tests/harness/ui/interface_test_support.h"
#include "tests/mapplay/map_play_chapter.h"

class PreparationsRoundTest : public MapPlayChapterTest {
 protected:
  static constexpr int kRoundPlayerSong = 30;
  static constexpr int kRoundEnemySong = 31;
  static constexpr int kRoundOtherSong = 32;
  static constexpr int kRoundFixedCharacter = 3;
  static constexpr int kRoundWeapon = 3;
  static constexpr int kRoundUnits = 6;
  static constexpr int kRoundNameTexts =
      0xA80;  // character c's name is this text plus c; the weapon's is this
  static constexpr uint32_t kRoundForcedList = 0x090A7760;
  static constexpr int kRoundFrameLimit = 2000;
  static constexpr int kRoundSounds[] = {52, 97, 101, 102, 103, 104, 105, 106, 107, 108};

  // The chapter, the army (unit c of character c carries `items[c - 1]`, or
  // the weapon when none are given) and the interface's sounds and graphics.
  // The ROM is not installed yet: a test may add to it.
  void BuildPreparationsRound(int chapter, const std::vector<std::vector<int>>& items = {}) {
    chapter_ = chapter;
    PutWalkingClass(1, 5, FootCosts());
    for (int c = 1; c <= kRoundUnits; ++c) rom_.PutCharacter(c, Character(c, 1));
    rom_.PutItem(kRoundWeapon, Item(kRoundWeapon, kItemWeapon, 0, 40, 10));
    rom_.PutBytes(kRoundForcedList,
                  std::vector<uint8_t>{kRoundFixedCharacter, 0, 255, 255, 0xFF, 0xFF, 0, 0});
    std::vector<uint8_t> army;
    for (int c = 1; c <= kRoundUnits; ++c) {
      const size_t at = static_cast<size_t>(c - 1);
      AppendUnitDefinition(army, c, 1, 0, c, 8,
                           at < items.size() ? items[at] : std::vector<int>{kRoundWeapon});
    }
    std::vector<uint8_t> deployment;
    for (int i = 0; i < 4; ++i) AppendUnitDefinition(deployment, 1, 1, 0, 2 + i, 2);
    armyList_ = PlaceUnitList(army);
    const uint32_t opening = LoadUnitsAndWait(armyList_).Op(0x3E, 0).End().Place(rom_.Builder());
    BuildRoundChapter(opening, PlaceUnitList(deployment));
    AddSilentSongs(rom_.Builder(), std::vector<int>(std::begin(kRoundSounds), std::end(kRoundSounds)));
    PutHelpBoxGraphics(rom_.Builder());
    PutTestFont(rom_.Builder());
    range_square_rom::PutSquares(rom_.Builder());
  }

  // The readable font, window skins and menu texts in place of the test
  // font, and the text of every screen in the driver's log. Before the ROM
  // is installed.
  void ReadScreens() {
    static const char* const kNames[kRoundUnits] = {"Ash", "Bram", "Cole", "Dara", "Edda", "Finn"};
    for (int c = 1; c <= kRoundUnits; ++c) {
      CharacterSheet sheet = Character(c, 1);
      sheet.nameTextId = static_cast<uint16_t>(kRoundNameTexts + c);
      rom_.PutCharacter(c, sheet);
      rom_.SetText(sheet.nameTextId, kNames[c - 1]);
    }
    ItemSheet weapon = Item(kRoundWeapon, kItemWeapon, 0, 40, 10);
    weapon.nameTextId = kRoundNameTexts;
    rom_.PutItem(kRoundWeapon, weapon);
    rom_.SetText(weapon.nameTextId, "Blade");
    PutReadableMenuTexts(rom_);
    PutReadableFont(rom_.Builder());
    PutReadableWindowSkins(rom_.Builder());
    // The save-slot picker's pictures and labels: the round's chapter shows
    // title 0, an empty slot title 255.
    PutReadableFileMenuLabels(rom_.Builder());
    choice_screens_rom::PutFileMenuPictures(rom_);
    choice_screens_rom::PutSlotTitleImages(rom_.Builder(), {{0, "The round"}, {255, "Empty"}});
    prep_header_rom::PutPrepHeaderPictures(rom_);
    driver_.WatchText();
  }

  // Installs the ROM, boots the game's start-up and watches the sounds and
  // the screens of the preparations.
  void BootPreparationsRound() {
    rom_.Install();
    BootMapPlayGame();
    driver_.WatchSounds({52, 97, 101, 102, 103, 104, 105, 106, 107, 108});
    driver_.WatchScript(kSallyCursorScript, "SALLYCURSOR");
    driver_.WatchScript(kAtMenuScript, "AtMenu");
  }

  // The chapter's opening event up to the main menu, ready for keys.
  void RunToAtMenu() {
    Proc* controller = ProcSpawn(kRoundControllerScript, 1);
    gPlayState.chapter = static_cast<uint8_t>(chapter_);
    driver_.Start();
    StartChapter(controller);
    ASSERT_NO_FATAL_FAILURE(WaitUntil([] { return FindAtMenu() && MenuTakesKeys(); }, "the main menu"));
    Idle(60);
  }

  void WaitUntil(const std::function<bool()>& done, const char* what) {
    ASSERT_GE(driver_.RunUntil(done, kRoundFrameLimit), 0) << "still waiting: " << what << "\n"
                                                           << driver_.Text();
  }
  void Tap(uint16_t keys, int after = 6) { driver_.Play(KeyScript().Tap(keys, after)); }
  void Idle(int frames) { driver_.Play(KeyScript().Idle(frames)); }

  // Each player unit: character, tile and whether it is deployed.
  static std::string Units() {
    std::ostringstream out;
    for (int id = 1; id <= kRoundUnits; ++id) {
      const MapUnit* unit = UnitBySlot(id);
      if (!unit->character) continue;
      out << " " << UnitCharacterNumber(unit) << "@" << int{unit->x} << "," << int{unit->y}
          << ((unit->state & kUnitUndeployed) ? "-" : "+");
    }
    return out.str();
  }
  void LogUnits(const std::string& when) { driver_.State(when + ":" + Units()); }

  static bool MenuTakesKeys() {
    return IsPrepMenuOpen() && !IsScreenFadeRunning() && !IsChannelFadeRunning();
  }

  ScreenDriver driver_;
  int chapter_ = 0;
  uint32_t armyList_ = 0;  // the army's unit records in the ROM

 private:
  static constexpr ProcCommand kRoundControllerScript[] = {ProcCmdName("CONTROLLER"), ProcCmdHalt(),
                                                           ProcCmdEnd()};

  // The chapter as the map-play chapters are built, with the player-unit
  // list beside the trigger lists.
  void BuildRoundChapter(uint32_t opening, uint32_t playerUnits) {
    const uint32_t ending = EventScript().End().Place(rom_.Builder());
    const uint32_t emptyList = rom_.Builder().Add(std::vector<uint8_t>(16, 0));
    std::vector<uint8_t> eventData(kChapterEventDataBytes, 0);
    for (int list = 0; list < 10; ++list) std::memcpy(&eventData[4 * list], &emptyList, 4);
    std::memcpy(&eventData[kChapterPlayerGroupOffset], &playerUnits, 4);
    std::memcpy(&eventData[kChapterEventOpeningOffset], &opening, 4);
    std::memcpy(&eventData[kChapterEventEndingOffset], &ending, 4);
    MapPlan plan;
    plan.width = 15;
    plan.height = 10;
    plan.numbers.assign(static_cast<size_t>(plan.width * plan.height), TerrainOf('.'));
    plan.eventData = eventData;
    ChapterInfo info = AddChapterMap(chapter_, plan);
    info.playerSong = kRoundPlayerSong;
    info.enemySong = kRoundEnemySong;
    info.otherSong = kRoundOtherSong;
    info.introSong = 0xFFFF;
    info.chapterNumber = static_cast<uint8_t>(2 * chapter_);
    rom_.AddChapter(chapter_, info);
    AddSilentSongs(rom_.Builder(), {kRoundPlayerSong, kRoundEnemySong, kRoundOtherSong});
    EventScript().End().PlaceAt(rom_.Builder(), kEventEpilogueScript);
  }
};
