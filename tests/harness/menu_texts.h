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
