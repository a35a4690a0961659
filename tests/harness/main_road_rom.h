// The synthetic content of the main road, from power-on to the third
// chapter: the boot, title and new-game intro pictures, the game's songs as
// silent ones, the foot soldiers' class with a map sprite and walking
// pictures, and chapters 0, 2 and 3 on the 15 x 10 map of the map-play
// fixtures. The new game crosses the world map before chapter 0: chapter
// 0's story script there leaves at once. Chapter 0's opening loads two player units and one enemy; at
// the start of its second player phase an event ends it and moves on to
// chapter 2 directly (0x2A variant 2). Chapter 2 ends when its foes are
// routed, and chapter 3 follows (tests/harness/road_battle_rom.h tells its
// fights). The map menu's Suspend writes the
// suspend save and goes back to the title. The headless main-road test and the
// ROM of the end-to-end runs both write it, so that what a person sees in
// the window is what the test plays.
// No data of any real cartridge is used.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/text/font.h"
#include "flow/new_game_intro.h"
#include "tests/harness/event_script.h"
#include "tests/harness/road_preparations_rom.h"
#include "tests/harness/rom_builder.h"
#include "tests/harness/rules_rom.h"

namespace main_road {

constexpr int kFirstChapter = 0;
constexpr int kNextChapter = 2;
constexpr int kFootClass = 1;
constexpr int kPlayerSong = 30;
constexpr int kEnemySong = 31;
constexpr int kOtherSong = 32;
constexpr int kEndingTurn = 2;  // chapter 0 ends at this turn's player phase start
constexpr uint32_t kMapSpriteTable = 0x08300000;
constexpr uint32_t kMoveUnitSpriteTable = 0x08300400;  // past the map sprites' 856 bytes
constexpr uint16_t kMapColor = 0x1234;                 // every colour of the chapters' map palette

constexpr int kPlayerSide = 0;
constexpr int kEnemySide = 2;

// A unit a chapter's opening loads: its character (also its place in the
// unit table within its side), side and tile, its level and a foe's two
// computer-player scripts. It carries its character's kit
// (road_battle::Kit).
struct Placement {
  int character;
  int side;
  int x, y;
  int level = 1;
  int actionScript = 0;
  int movementScript = 0;
};
inline constexpr Placement kFirstChapterUnits[] = {
    {1, kPlayerSide, 2, 3},
    {2, kPlayerSide, 3, 6},
    {3, kEnemySide, 12, 7},
};
// Chapter 2's foes: Corvo, worth a level to the one who defeats him, waits
// next to the way; Dorn comes for the player's units. Routing both ends the
// chapter.
constexpr int kCorvoLevel = 10;
inline constexpr Placement kNextChapterUnits[] = {
    {1, kPlayerSide, 4, 4},
    {2, kPlayerSide, 4, 5},
    {3, kEnemySide, 7, 4, kCorvoLevel, 3, 3},
    {4, kEnemySide, 10, 4},
};
// Chapter 3, where the road ends: the two units and one foe.
constexpr int kLastChapter = 3;
inline constexpr Placement kLastChapterUnits[] = {
    {1, kPlayerSide, 2, 4},
    {2, kPlayerSide, 2, 5},
    {4, kEnemySide, 12, 4},
};

// The map every chapter is drawn on ('.' plain, 'f' forest): the map-play
// chapter's, so the road plays where the map-play tests do.
const std::vector<std::string>& MapRows();

// Every song and sound the road plays, silent, each with a header of its own.
const std::vector<int>& Songs();

// The seven pages of each language's new-game intro with their hold times
// (page p of language l shows tiles and a block entry of 0x10 l + p + 1),
// the page, crest and shade pictures and colours.
using IntroHolds = std::array<int, kNewGameIntroPages>;
void PutNewGameIntroPictures(RomBuilder& rom, const std::array<IntroHolds, kLanguageCount>& holds);

// What another road built on this one changes in chapter 2's opening: the
// gold the party receives, and commands run after the recruit joins and
// before the preparations begin (more units joining).
struct OpeningChanges {
  int gold = road_preparations_rom::kGold;
  std::function<void(EventScript&, RomBuilder&)> beforePreparations;
};

// All of it: pictures, songs, class, characters, map sprites, the moving
// units' pictures, the range squares, the menus' texts and the chapters.
void PutMainRoadContent(RulesRom& rom, const OpeningChanges& changes = {});

}  // namespace main_road
