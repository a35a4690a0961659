// The portraits, figures and icons each screen's layout shows at some
// point, by the process that runs while the screen shows: the screen
// checker finds an element of a screen a whole check reached that no look
// showed (a portrait hidden on every path). A picture a screen hides on
// purpose is a row of the known screen faults, not a gap in this table.
#pragma once

#include "tests/harness/screen_checker_texts.h"

const ExpectedScreenElements& ExpectedScreenElementsTable();
