// The fields the screens' layouts give their units', characters' and
// teams' names and their dialogs' words (TextField), where the layouts
// place the lines they stand on; written from the layouts' own words and not
// from the screens' code: the screen checker takes a text's field as its
// room, so that a screen narrowing a name's room (for a gap, for a hand
// shown in other states, for the widest of some other value) shows as a
// name cut short of its field.
#pragma once

#include <vector>

#include "tests/harness/screen_checker_texts.h"

const std::vector<TextField>& TextFieldsTable();
