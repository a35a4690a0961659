// The preparations main menu ("AtMenu"): the hub of the preparations before a
// chapter.
#pragma once

#include "engine/core/proc.h"

Proc* StartAtMenu();  // in tree 3
Proc* FindAtMenu();   // null when none runs
