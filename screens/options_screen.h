// The options screen ("E_config"), opened from the map menu.
#pragma once

void StartOptionsScreen();  // in tree 3

struct Proc;
// The world-map variant, a blocking child of the parent.
void StartOptionsScreenFromWorldMap(Proc* parent);
