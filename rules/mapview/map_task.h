// The battle map's per-frame task "MAPTASK": the unit sprites, the map
// scroll and the cloud layer, drawn in the main loop while a chapter's map
// is shown. It carries the map-animation tag, so the map-animation lock
// holds it and a chapter's end takes it down.
#pragma once

#include "engine/core/proc.h"

extern const ProcCommand kMapTaskScript[];  // "MAPTASK"

void StartMapTask();  // in tree 4, unless one runs already
