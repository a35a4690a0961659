// Pictures and words of our own drawing for the two status screens the
// map menu and the R key open on the main road: the chapter status (its
// labels, its panels with the turn, gold and time's names, the goal,
// the units' names and the panel's dashes and separator) and a unit's
// status screen (its figures' labels, the class's name, a backdrop and a
// frame around the page). Nothing of it comes from a game.
#pragma once

#include <vector>

#include "tests/harness/attract_screen_rom.h"
#include "tests/harness/readable_font.h"
#include "tests/harness/rules_rom.h"

namespace status_screens_rom {

// The names the road's characters 1 to 3 and their class read by.
constexpr const char* kCharacterNames[] = {"Ardan", "Brisa", "Corvo"};
// And their descriptions.
constexpr const char* kCharacterDescriptions[] = {"He leads the party.", "She fights beside him.",
                                                  "He holds the ford."};
constexpr const char* kClassName = "Soldier";

// Chapters `first` and `second`'s goal reads this: short enough for the
// map's goal window, whose line is 64 pixels.
constexpr const char* kGoal = "Rout foes";
// The gem at the middle of the items' icons, in the icons' first palette.
constexpr uint16_t kItemIconGem = Rgb(12, 26, 30);

// Everything above, for characters 1 to 3 of class `footClass` and the
// two chapters given.
void PutStatusScreenPictures(RulesRom& rom, int footClass, int first, int second);
// The chapter status's selection marker, drawn in the colour it pulses.
void PutChapterStatusMarker(RomBuilder& rom);
// The same marker drawn as its two top corners only, which stand clear of
// the panel's words and figures.
void PutChapterStatusMarkerCorners(RomBuilder& rom);
// The marker's picture in its sheet: 64 x 32 from its first tile.
std::vector<SheetPicture> ChapterStatusMarkerPictures();
// The chapter status's frame picture with its words (turn, gold, time).
void PutChapterStatusFrame(RomBuilder& rom);
// A word of that picture as the screen shows it: its first pixel, the top
// row of its letters and its width as drawn.
struct FrameWordPlace {
  const char* word;
  int x;
  int top;
  int width;
};
std::vector<FrameWordPlace> ChapterStatusFrameWords();
// The affinities' and rescue states' icons: a framed "a1" to "a7" and "r1"
// to "r3" (the status screen's pictures hold them: the full road's joiners
// show their affinities in every list).
void PutSymbolIcons(RomBuilder& rom);
// The status pages' title colour rows in hues of their own (the road gives
// the three pages one row alike), so that a page shown with another page's
// row reads apart.
void PutStatusTitleHues(RomBuilder& rom);
// The goal text of one more chapter.
void PutGoal(RulesRom& rom, int chapter);

}  // namespace status_screens_rom
