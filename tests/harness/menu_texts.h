// Words of the test ROMs' own for the texts the menus and screens show: the
// map and unit menus' commands, the options' names and values, the prompts'
// answers. Each names what the entry does, in English; none is a text of any
// game.
#pragma once

#include <map>
#include <string>

#include "tests/harness/rules_rom.h"

// Message id to text.
const std::map<int, std::string>& ReadableMenuTexts();

// Sets each of them the ROM has no text for yet.
void PutReadableMenuTexts(RulesRom& rom);

// The battle map's windows, pop-ups and notices: the forecast's and the
// target and item stat windows' labels, the halves of the pop-ups and
// notices around their item, the inventory-full screen's messages. Apart
// from the menus' words: the same ids label other screens' own layouts.
const std::map<int, std::string>& ReadableMapWindowTexts();
void PutReadableMapWindowTexts(RulesRom& rom);
