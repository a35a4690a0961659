// Pictures and words of our own for the screens the map menu opens: the
// unit list's window, row bar, sort and page marks, page headings, column
// headings and the units' and class's names; the options' window, row icons,
// title and the explanation of every value; the guide's title, labels and
// window. Nothing of it comes from a game.
#pragma once

#include "tests/harness/rules_rom.h"

namespace map_menu_lists_rom {

// The units' names are given to characters 1 to `characters`, whose
// records must be in place; `klass` is the class whose name the list shows.
// Call before the menus' shared words are put: the explanations set here
// take the place of their stand-ins.
void PutUnitListAndOptionsPictures(RulesRom& rom, int characters, int klass);

// The guide's title, its listing's label, the Select key's hint and the
// window behind its panes.
void PutGuidePictures(RomBuilder& rom);

}  // namespace map_menu_lists_rom
