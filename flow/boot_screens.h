// The boot screens the controller shows after the language choice: a first
// screen that waits for a key, then a second one that may be skipped.
#pragma once

#include "engine/core/proc.h"

extern const ProcCommand kBootScreensScript[];  // started as the controller's blocking child
